/* Elements of the host's XML documents. */
#include <cstdio>
#include <string>
#include "WString.h"
#include "mdlHeap.h"
#include "qxMSWChar.h"
#include "qxXMLDomElement.h"
// The longest child name that can match in the lookup by name.
static const int kNameChars = 256;

// The callers check name for null before they come here. The result is a copy, so it outlives the
// local WString.
static std::wstring wideName(const char* name)
{
    WString wide;
    wide.AssignA(name);
    return wide.c_str();
}

// The value is set before the element is appended, so a refused value leaves the parent untouched.
// On success the caller holds the returned reference and releases it with mdlXMLDomNode_free, as
// the replace function below does.
XmlNodeRef qxXMLDomElement_addElementMSWCharP(const char* name, const MSWChar* value, XmlNodeRef parent, XmlDomRef dom)
{
    if (!name || !value || !parent || !dom)
        return nullptr;
    XmlNodeRef element = nullptr;
    if (mdlXMLDom_createElement(&element, dom, wideName(name).c_str()) != SUCCESS)
        return nullptr;
    if (mdlXMLDomNode_setValue(element, value) != SUCCESS || mdlXMLDomElement_appendChild(parent, element) != SUCCESS)
    {
        mdlXMLDomNode_free(element);
        return nullptr;
    }
    return element;
}

XmlNodeRef qxXMLDomElement_addElementQXTCharP(const char* name, const TChar* text, XmlNodeRef parent, XmlDomRef dom)
{
    // The widened copy serves only the call below and is freed whether or not the element was
    // made.
    MSWChar* copy = qxMSWChar_tcsDup(text);
    XmlNodeRef element = qxXMLDomElement_addElementMSWCharP(name, copy, parent, dom);
    dlmSystem_mdlFree(copy);
    return element;
}

XmlNodeRef qxXMLDomElement_addElementCharP(const char* name, const char* text, XmlNodeRef parent, XmlDomRef dom)
{
    MSWChar* wide = qxMSWChar_mbsDup(text);
    XmlNodeRef element = qxXMLDomElement_addElementMSWCharP(name, wide, parent, dom);
    dlmSystem_mdlFree(wide);
    return element;
}

XmlNodeRef qxXMLDomElement_addElementDouble(const char* name, double value, XmlNodeRef parent, XmlDomRef dom)
{
    // %lf writes six decimals: 2.5 becomes 2.500000, and 0.0000001 becomes 0.000000. The largest
    // double has 309 digits before the point, so 512 characters are enough.
    MSWChar text[512];
    std::swprintf(text, 512, L"%lf", value);
    return qxXMLDomElement_addElementMSWCharP(name, text, parent, dom);
}

XmlNodeRef qxXMLDomElement_addElementInt32(const char* name, int value, XmlNodeRef parent, XmlDomRef dom)
{
    // The longest value, -2147483648, takes 11 characters and the terminator.
    MSWChar text[16];
    std::swprintf(text, 16, L"%d", value);
    return qxXMLDomElement_addElementMSWCharP(name, text, parent, dom);
}

XmlNodeRef qxXMLDomElement_addElementInt64(const char* name, Int64 value, XmlNodeRef parent, XmlDomRef dom)
{
    // The longest value takes 20 characters with its sign, and the terminator.
    MSWChar text[32];
    std::swprintf(text, 32, L"%lld", static_cast<long long>(value));
    return qxXMLDomElement_addElementMSWCharP(name, text, parent, dom);
}

// Sets the value of the first child with that name in place, or appends a new element when the
// lookup gives none. The reference from either way is released here, so the caller gets a status
// and nothing to free.
int qxXMLDomElement_replaceElementMSWCharP(const char* name, const MSWChar* value, XmlNodeRef parent, XmlDomRef dom)
{
    if (!name || !value || !parent || !dom)
        return QX_ERROR;
    XmlNodeRef element = nullptr;
    if (qxXMLDomElement_getChildByName(&element, wideName(name).c_str(), parent) != 0)
        element = qxXMLDomElement_addElementMSWCharP(name, value, parent, dom);
    else if (mdlXMLDomNode_setValue(element, value) != SUCCESS)
    {
        mdlXMLDomNode_free(element);
        return QX_ERROR;
    }
    // Only a failed add leaves element null here.
    if (!element)
        return QX_ERROR;
    mdlXMLDomNode_free(element);
    return 0;
}

int qxXMLDomElement_replaceElementQXTCharP(const char* name, const TChar* text, XmlNodeRef parent, XmlDomRef dom)
{
    MSWChar* copy = qxMSWChar_tcsDup(text);
    int status = qxXMLDomElement_replaceElementMSWCharP(name, copy, parent, dom);
    dlmSystem_mdlFree(copy);
    return status;
}

int qxXMLDomElement_replaceElementInt32(const char* name, int value, XmlNodeRef parent, XmlDomRef dom)
{
    MSWChar text[16];
    std::swprintf(text, 16, L"%ld", static_cast<long>(value));
    return qxXMLDomElement_replaceElementMSWCharP(name, text, parent, dom);
}

int qxXMLDomElement_addAttribute(XmlNodeRef element, int type, const char* name, const void* value)
{
    if (!element || !name || !value)
        return QX_ERROR;
    // flag is declared outside the block because value still points to it in the host call. A
    // boolean is read as one byte and brought to 0 or 1, so a byte of 5 is passed as 1; for other
    // types value goes on as it came.
    unsigned char flag;
    if (type == XMLDATATYPE_BOOLEAN)
    {
        flag = *static_cast<const unsigned char*>(value) ? 1 : 0;
        value = &flag;
    }
    return mdlXMLDomElement_addAttribute(element, wideName(name).c_str(), type, value);
}

/* A text attribute into a buffer of *size characters with the terminator. */
template <typename C>
static int readText(C* buffer, int* size, XmlNodeRef element, const MSWChar* name, int type)
{
    if (!buffer || !size || *size <= 0 || !element || !name)
        return QX_ERROR;
    // One character is held back for the terminator. With *size 10 the host is offered 9; when it
    // reports 3 read, the terminator goes to index 3 and *size becomes 3. On failure *size keeps
    // its value.
    int read = *size - 1;
    int status = mdlXMLDomElement_getAttribute(buffer, &read, element, name, type);
    if (status != SUCCESS)
        return status;
    buffer[read] = 0;
    *size = read;
    return 0;
}

static int getAttribute(void* buffer, int* size, XmlNodeRef element, const char* name, int type, bool sizeByValue)
{
    if (!buffer || !size || !element || !name)
        return QX_ERROR;
    std::wstring wide = wideName(name);
    // Both text types go through readText and so come back terminated. Other types go straight to
    // the host, which takes the size by value or through the pointer as sizeByValue says.
    if (type == XMLDATATYPE_STRING)
        return readText(static_cast<char*>(buffer), size, element, wide.c_str(), type);
    if (type == XMLDATATYPE_WIDESTRING)
        return readText(static_cast<MSWChar*>(buffer), size, element, wide.c_str(), type);
    return sizeByValue ? mdlXMLDomElement_getAttributeExt(buffer, *size, element, wide.c_str(), type)
                       : mdlXMLDomElement_getAttribute(buffer, size, element, wide.c_str(), type);
}

int qxXMLDomElement_getAttrib(void* buffer, int* size, XmlNodeRef element, const char* name, int type)
{
    return getAttribute(buffer, size, element, name, type, false);
}

int qxXMLDomElement_getAttribExt(void* buffer, int size, XmlNodeRef element, const char* name, int type)
{
    // size is this function's own copy, so the length that readText writes back does not reach the
    // caller.
    return getAttribute(buffer, &size, element, name, type, true);
}

int qxXMLDomElement_getAttribQXTString(TChar* buffer, int* size, XmlNodeRef element, const char* name)
{
#if QX_WIDE_TEXT
    return qxXMLDomElement_getAttrib(buffer, size, element, name, XMLDATATYPE_WIDESTRING);
#else
    // The size is checked before it is used for the allocation below; element and name are checked
    // further down the call.
    if (!buffer || !size || *size <= 0)
        return QX_ERROR;
    std::wstring wide(static_cast<size_t>(*size), L'\0');
    int read = *size;
    int status = qxXMLDomElement_getAttrib(wide.data(), &read, element, name, XMLDATATYPE_WIDESTRING);
    if (status != 0)
        return status;
    // The converted count includes the terminator, which is taken off so that *size holds the text
    // length, as in the wide build. A conversion that yields nothing gives *size 0 and still
    // returns 0.
    int converted = qxMSWChar_toMonoN(buffer, wide.c_str(), *size);
    *size = converted > 0 ? converted - 1 : 0;
    return 0;
#endif
}

int qxXMLDomElement_getAttribCharString(char* buffer, int* size, XmlNodeRef element, const MSWChar* name)
{
    // The name is wide already, so this goes to readText without the widening step.
    return readText(buffer, size, element, name, XMLDATATYPE_STRING);
}

int qxXMLDomElement_getChildByName(XmlNodeRef* child, const MSWChar* name, XmlNodeRef element)
{
    if (!child || !name || !element)
        return QX_ERROR;
    *child = nullptr;
    XmlNodeListRef children = nullptr;
    if (mdlXMLDomNode_getChildNodes(&children, element) != SUCCESS)
        return QX_ERROR;
    XmlNodeRef node = nullptr;
    // *child is tested first, so no further node is fetched after a match. The matching node's
    // reference passes to the caller, who must free it; each node that does not match is freed in
    // the loop.
    while (!*child && mdlXMLDomNodeList_getNextNode(&node, children) == SUCCESS)
    {
        MSWChar nodeName[kNameChars + 1];
        int length = kNameChars + 1;
        // The comparison uses the reported length and is case-sensitive. A name longer than 256
        // characters is passed over.
        if (mdlXMLDomNode_getName(nodeName, &length, node) == SUCCESS && length <= kNameChars &&
            std::wstring(nodeName, static_cast<size_t>(length)) == name)
            *child = node;
        else
            mdlXMLDomNode_free(node);
    }
    mdlXMLDomNodeList_free(children);
    return *child ? 0 : QX_ERROR;
}

int qxXMLDomElement_getValueMSWCharP(MSWChar** value, XmlNodeRef element)
{
    if (!value || !element)
        return QX_ERROR;
    // The first call has no buffer and only asks for the length, which sizes the allocation for
    // the second.
    int length = 0;
    int status = mdlXMLDomNode_getValue(nullptr, &length, element);
    if (status != SUCCESS)
        return status;
    // An empty value counts as success but leaves *value untouched, so the caller should set it to
    // null beforehand.
    if (length <= 0)
        return 0;
    MSWChar* text = static_cast<MSWChar*>(dlmSystem_mdlMalloc((static_cast<size_t>(length) + 1) * sizeof(MSWChar)));
    if (!text)
        return QX_ERROR;
    int room = length + 1;
    status = mdlXMLDomNode_getValue(text, &room, element);
    if (status != SUCCESS)
    {
        dlmSystem_mdlFree(text);
        return status;
    }
    // room went in as the buffer's capacity and comes back as the place for the terminator. The
    // text now belongs to the caller, who frees it with dlmSystem_mdlFree.
    text[room] = 0;
    *value = text;
    return 0;
}
