/* XML report rows and key/value lists. */
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "WString.h"
#include "mdlHeap.h"
#include "qxMSWChar.h"
#include "qxTChar.h"
#include "qxXMLDomElement.h"
#include "qxFile.h"
#include "qxXMLTools.h"
#include "winCrt.h"
// Turns the child elements of an XML row into database-style column arrays, and keeps a growable
// list of text pairs that can be saved to and loaded from a small XML file. Rows are filled
// against a template: the arrays are allocated first, then children are matched by name. The typed
// add functions turn their value into wide text and end in one append helper, which owns all
// growth of the list. Export checks the keys before it creates a document, and import feeds what
// it reads through the same add functions. A list has to be initialised before its first pair and
// destroyed after use.
static const int kNameChars = 256;
// The first size tried for a value; longer texts take the slower paths in appendElement and
// appendAttributes.
static const int kValueChars = 1024;

/*---- rows ----*/

int qxXMLTools_allocateSQLDataT(MS_sqlda* row)
{
    // numColumns must be set by the caller beforehand, as it sizes the arrays. Their old pointers
    // are overwritten without being freed, so the row must not still own any.
    if (!row || row->numColumns <= 0)
        return QX_ERROR;
    size_t n = static_cast<size_t>(row->numColumns);
    row->name = static_cast<MSWChar**>(dlmSystem_mdlCalloc(n, 8));
    row->value = static_cast<MSWChar**>(dlmSystem_mdlCalloc(n, 8));
    row->type = static_cast<Int16*>(dlmSystem_mdlCalloc(n, 8));
    row->length = static_cast<Int16*>(dlmSystem_mdlCalloc(n, 8));
    row->scale = static_cast<Int16*>(dlmSystem_mdlCalloc(n, 8));
    row->precision = static_cast<Int16*>(dlmSystem_mdlCalloc(n, 8));
    row->isNullable = static_cast<Int16*>(dlmSystem_mdlCalloc(n, 8));
    if (row->name && row->value && row->type && row->length && row->scale && row->precision && row->isNullable)
        return 0;
    // Some arrays may exist and others not. The zero fill makes the unset entries null, and the
    // free function checks name and value before it indexes them.
    qxXMLTools_freeSQLDataT(row);
    return QX_ERROR;
}

int qxXMLTools_freeSQLDataT(MS_sqlda* row)
{
    if (!row)
        return QX_ERROR;
    // The texts go first, because they are reached through the arrays released below.
    for (int i = 0; i < row->numColumns; i++)
    {
        if (row->name)
            dlmSystem_mdlFree(row->name[i]);
        if (row->value)
            dlmSystem_mdlFree(row->value[i]);
    }
    void* arrays[] = {row->name, row->value, row->type, row->length, row->scale, row->precision, row->isNullable};
    for (void* a : arrays)
        dlmSystem_mdlFree(a);
    // Clearing also resets numColumns, so it must be set again before the row is allocated anew.
    std::memset(row, 0, sizeof *row);
    return 0;
}

int qxXMLTools_fillSQLDataFromNode(MS_sqlda* row, const MS_sqlda* templateRow, XmlNodeRef* currentRow,
                                   XmlNodeListRef rows, XmlDomRef /*dom*/)
{
    if (!row || !templateRow || !currentRow || !*currentRow || !rows)
        return 1;
    int result = 1;
    // Set before the allocation, which reads the column count from the row itself.
    row->numColumns = templateRow->numColumns;
    /* a template without columns reads nothing, but the row is still passed, or a reader
       asking for the next row would be handed the same one for ever */
    if (templateRow->name && qxXMLTools_allocateSQLDataT(row) == 0)
    {
        XmlNodeListRef columns = nullptr;
        if (mdlXMLDomNode_getChildNodes(&columns, *currentRow) == SUCCESS)
        {
            XmlNodeRef column = nullptr;
            while (mdlXMLDomNodeList_getNextNode(&column, columns) == SUCCESS)
            {
                // One place more than the length offered to the host, so the terminator fits even
                // after a name of 256 characters.
                MSWChar name[kNameChars + 1];
                int length = kNameChars;
                if (mdlXMLDomNode_getName(name, &length, column) == SUCCESS)
                {
                    name[length] = 0;
                    for (int i = 0; i < templateRow->numColumns; i++)
                    {
                        if (!templateRow->name[i] || std::wcscmp(templateRow->name[i], name) != 0)
                            continue;
                        // A second child of the same name replaces the first, whose copies are
                        // released here.
                        dlmSystem_mdlFree(row->name[i]);
                        dlmSystem_mdlFree(row->value[i]);
                        row->name[i] = dlmSystem_wcsdup(name);
                        row->value[i] = nullptr;
                        // An empty element leaves the value null, yet the column still counts as
                        // filled and the result becomes 0.
                        qxXMLDomElement_getValueMSWCharP(&row->value[i], column);
                        row->type[i] = templateRow->type ? templateRow->type[i] : 0;
                        row->length[i] = row->scale[i] = row->precision[i] = 0;
                        result = 0;
                        // The first matching template column takes the child, so if a template
                        // lists a name twice, the later column stays null.
                        break;
                    }
                }
                mdlXMLDomNode_free(column);
            }
            mdlXMLDomNodeList_free(columns);
        }
    }
    // Runs whatever happened above, even when the allocation failed, so a loop over the rows moves
    // on. The pointer is cleared before the next fetch and therefore stays null when the host has
    // no further node.
    mdlXMLDomNode_free(*currentRow);
    *currentRow = nullptr;
    mdlXMLDomNodeList_getNextNode(currentRow, rows);
    return result;
}

// Several XML types share one database type, so the mapping loses detail: 8 gives 4, and 4 maps
// back to 3.
int qxXMLTools_getDBTypeFromXmlType(int xmlType)
{
    switch (xmlType)
    {
    case 3: case 4: case 6: case 8: case 9: return 4;
    case 5:                                 return 2;
    case 7:                                 return 3;
    default:                                return 1;
    }
}

// Types 1 to 4 survive the trip there and back, for example 2 to 5 to 2. Type 6 does not: it gives
// 6, which comes back as 4.
int qxXMLTools_getXmlTypeFromDBType(int dbType)
{
    switch (dbType)
    {
    case 1:  return 2;
    case 2:  return 5;
    case 3:  return 7;
    case 4:  return 3;
    case 6:  return 6;
    default: return 1;
    }
}

/*---- key/value lists ----*/

void qxXMLTools_initKeyValues(QXLIB_XMLKeyValues* list)
{
    // The zeroes matter: appendPair passes these pointers to the reallocation and takes its index
    // from count.
    if (list)
        std::memset(list, 0, sizeof *list);
}

/* Grows the arrays by one and takes ownership of value (freed on failure). */
static int appendPair(QXLIB_XMLKeyValues* list, const char* key, MSWChar* value)
{
    if (!list || !key)
    {
        dlmSystem_mdlFree(value);
        return QX_ERROR;
    }
    // With two pairs stored, n is 3 and the new pair goes to index 2.
    size_t n = static_cast<size_t>(list->count) + 1;
    UInt32* types = static_cast<UInt32*>(dlmSystem_mdlRealloc(list->types, n * sizeof *types));
    // Each moved array is stored at once, since the old block is gone after a successful
    // reallocation. If a later step fails, the arrays are merely longer than count says and the
    // list stays valid.
    if (types)
        list->types = types;
    MSWChar** keys = types ? static_cast<MSWChar**>(dlmSystem_mdlRealloc(list->keys, n * sizeof *keys)) : nullptr;
    if (keys)
        list->keys = keys;
    MSWChar** values = keys ? static_cast<MSWChar**>(dlmSystem_mdlRealloc(list->values, n * sizeof *values)) : nullptr;
    if (values)
        list->values = values;
    MSWChar* keyCopy = values ? qxMSWChar_mbsDup(key) : nullptr;
    if (!keyCopy)
    {
        dlmSystem_mdlFree(value);
        return QX_ERROR;
    }
    list->types[n - 1] = XMLDATATYPE_WIDESTRING;
    list->keys[n - 1] = keyCopy;
    list->values[n - 1] = value;
    // Raised last, so a pair is counted once all three of its entries are set.
    list->count = n;
    return 0;
}

int qxXMLTools_addKeyValueWcsString(QXLIB_XMLKeyValues* list, const char* key, const WChar* text)
{
    // A null text still adds the key, with a null value; the export leaves such a pair out.
    return appendPair(list, key, text ? dlmSystem_wcsdup(text) : nullptr);
}

int qxXMLTools_addKeyValueMbsString(QXLIB_XMLKeyValues* list, const char* key, const char* text)
{
    return appendPair(list, key, qxMSWChar_mbsDup(text));
}

int qxXMLTools_addKeyValueQXTCharString(QXLIB_XMLKeyValues* list, const char* key, const TChar* text)
{
    return appendPair(list, key, qxMSWChar_tcsDup(text));
}

int qxXMLTools_addKeyValueInt32(QXLIB_XMLKeyValues* list, const char* key, Int32 value)
{
    // The longest text, -2147483648, takes 11 characters and the terminator.
    MSWChar text[16];
    std::swprintf(text, 16, L"%d", value);
    return qxXMLTools_addKeyValueWcsString(list, key, text);
}

int qxXMLTools_addKeyValueInt64(QXLIB_XMLKeyValues* list, const char* key, Int64 value)
{
    // The longest 64-bit value takes 20 characters with its sign, plus the terminator.
    MSWChar text[32];
    std::swprintf(text, 32, L"%lld", static_cast<long long>(value));
    return qxXMLTools_addKeyValueWcsString(list, key, text);
}

int qxXMLTools_addKeyValueDouble(QXLIB_XMLKeyValues* list, const char* key, double value)
{
    // The largest double has 309 digits before the point; sign, point, five decimals and
    // terminator bring that to 317. Values are rounded to five decimals, so 2.5 becomes 2.50000
    // and 0.000001 becomes 0.00000.
    MSWChar text[512];
    std::swprintf(text, 512, L"%.5lf", value);
    return qxXMLTools_addKeyValueWcsString(list, key, text);
}

int qxXMLTools_destroyKeyValues(QXLIB_XMLKeyValues* list)
{
    if (!list)
        return QX_ERROR;
    for (UInt64 i = 0; i < list->count; i++)
    {
        dlmSystem_mdlFree(list->keys[i]);
        dlmSystem_mdlFree(list->values[i]);
    }
    dlmSystem_mdlFree(list->types);
    dlmSystem_mdlFree(list->keys);
    dlmSystem_mdlFree(list->values);
    // Leaves count 0 and null pointers, so the list can be filled again without another
    // initialisation.
    qxXMLTools_initKeyValues(list);
    return 0;
}

// Copies the path into a string that frees itself, so callers can use it within an expression; a
// failed conversion gives an empty path.
static std::wstring widePath(const TChar* path)
{
    MSWChar* wide = qxMSWChar_tcsDup(path);
    std::wstring out = wide ? wide : L"";
    dlmSystem_mdlFree(wide);
    return out;
}

/* A name an XML reader takes as an attribute name without a namespace (XML 1.0 Name,
   without ':'), short enough for the import to read back whole. */
static bool isStartChar(wchar_t c)
{
    // The gaps between ranges are deliberate limits: 0xD7 and 0xF7 are the multiplication and
    // division signs, and 0x37E is the Greek question mark.
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, hyphen and dot are accepted after the first character, so a1 passes and 1a does not.
static bool isNameChar(wchar_t c)
{
    return isStartChar(c) || c == L'-' || c == L'.' || (c >= L'0' && c <= L'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

static bool isReadableKey(const MSWChar* key)
{
    // An empty key fails here too, as its terminator is no start character.
    if (!key || !isStartChar(static_cast<wchar_t>(key[0])))
        return false;
    size_t length = 1;
    for (const MSWChar* c = key + 1; *c; ++c, ++length)
        if (!isNameChar(static_cast<wchar_t>(*c)))
            return false;
    // Matches the name buffer of the import: 256 characters pass, 257 do not.
    return length <= static_cast<size_t>(kNameChars);
}

/* Every key an attribute name, and each once: a repeated attribute keeps one value. */
static bool keysExportable(const QXLIB_XMLKeyValues* list)
{
    for (UInt64 i = 0; i < list->count; i++)
    {
        // The export skips pairs lacking a key or value, so they can neither be invalid nor count
        // as duplicates.
        if (!list->keys[i] || !list->values[i])
            continue;
        if (!isReadableKey(list->keys[i]))
            return false;
        // Compares with each earlier pair, so the cost grows with the square of the count: 100
        // pairs need up to 4950 comparisons.
        for (UInt64 j = 0; j < i; j++)
            if (list->keys[j] && list->values[j] && std::wcscmp(list->keys[j], list->keys[i]) == 0)
                return false;
    }
    return true;
}

int qxXMLTools_exportKeyValueList(const QXLIB_XMLKeyValues* list, const TChar* path)
{
    if (!list || !path || !*path)
        return QX_ERROR;
    // Checked before anything is created, so a refused list leaves the existing file untouched.
    if (!keysExportable(list))
        return QX_ERROR;
    XmlDomRef dom = nullptr;
    int status = mdlXMLDom_create(&dom);
    if (status != SUCCESS)
        return status;
    XmlNodeRef report = nullptr, rows = nullptr;
    status = mdlXMLDom_createElement(&report, dom, L"Report");
    // From here each step runs while status is still SUCCESS, so the first failure is what the
    // caller gets and control still reaches the cleanup at the end.
    if (status == SUCCESS)
        status = mdlXMLDom_setRootElement(dom, report);
    if (status == SUCCESS)
        status = mdlXMLDom_createElement(&rows, dom, L"Rows");
    if (status == SUCCESS)
        status = mdlXMLDomElement_appendChild(report, rows);
    for (UInt64 i = 0; status == SUCCESS && i < list->count; i++)
        if (list->keys[i] && list->values[i])
            status = mdlXMLDomElement_addAttribute(rows, list->keys[i], static_cast<int>(list->types[i]), list->values[i]);
    // For a target list.xml the new file is list.xml.new in the same folder.
    const std::wstring target = widePath(path), fresh = target + L".new";
    /* written beside and renamed over: a failed save leaves the old file */
    if (status == SUCCESS)
        status = mdlXMLDom_save(dom, 0, fresh.c_str(), nullptr, nullptr, L"UTF-8", false, true, true);
    if (status == SUCCESS && qxFile_renameOverW(fresh.c_str(), target.c_str()) != 0)
        status = QX_ERROR;
    // Covers a failed save and a failed rename, so no partial file is left beside the target.
    if (status != SUCCESS)
        _wremove(fresh.c_str());
    // Both handles are released here although the elements were attached to the document, and
    // before the document itself goes.
    mdlXMLDomNode_free(rows);
    mdlXMLDomNode_free(report);
    mdlXMLDom_free(dom);
    return status;
}

static std::string narrow(const MSWChar* text)
{
    AString bytes(text);
    // The result is copied into the returned string before the temporary bytes are destroyed.
    return bytes.c_str();
}

/* The text of an element, in 1024 characters or, when longer, its whole length. */
static int appendElement(QXLIB_XMLKeyValues* list, XmlNodeRef element, const std::string& key)
{
    int full = 0;
    // A null buffer asks for the length alone. Texts up to 1024 characters then use the stack;
    // longer ones, or a failed query, go through the heap copy below.
    if (mdlXMLDomNode_getValue(nullptr, &full, element) == SUCCESS && full <= kValueChars)
    {
        MSWChar value[kValueChars + 1];
        int length = kValueChars + 1;
        mdlXMLDomNode_getValue(value, &length, element);
        value[length] = 0;
        return qxXMLTools_addKeyValueWcsString(list, key.c_str(), value);
    }
    MSWChar* whole = nullptr;
    qxXMLDomElement_getValueMSWCharP(&whole, element);
    // An empty element becomes a pair with an empty text, not a null value, so a later export
    // still writes it. The list makes its own copy, so whole is freed here.
    int status = qxXMLTools_addKeyValueWcsString(list, key.c_str(), whole ? whole : L"");
    dlmSystem_mdlFree(whole);
    return status;
}

/* The export's form: every attribute of "Rows" is a pair. */
static void appendAttributes(QXLIB_XMLKeyValues* list, XmlNodeRef rows)
{
    int count = mdlXMLDomElement_getNumAttributes(rows);
    for (int i = 0; i < count; i++)
    {
        MSWChar name[kNameChars + 1];
        int length = kNameChars;
        if (mdlXMLDomElement_getAttributeName(name, &length, rows, i) != SUCCESS)
            continue;
        name[length] = 0;
        std::wstring value;
        /* the value's length is not asked for: read into a growing buffer */
        for (int room = kValueChars;; room *= 2)
        {
            value.assign(static_cast<size_t>(room), L'\0');
            int read = room;
            // A failed read leaves this attribute out and goes on with the next one.
            if (mdlXMLDomElement_getAttribute(value.data(), &read, rows, name, XMLDATATYPE_WIDESTRING) != SUCCESS)
                break;
            // A read that fills the whole room may have been cut short, so it is repeated with
            // double the room. A value of 1500 characters fills 1024, then fits in 2048 and is
            // trimmed to 1500.
            if (read < room)
            {
                value.resize(static_cast<size_t>(read));
                qxXMLTools_addKeyValueWcsString(list, narrow(name).c_str(), value.c_str());
                break;
            }
        }
    }
}

// Pairs are added behind those already in the list, and repeated names are not merged, so the list
// must be initialised and may hold duplicates afterwards.
int qxXMLTools_importKeyValueList(QXLIB_XMLKeyValues* list, const TChar* path)
{
    if (!list || !path || !*path)
        return QX_ERROR;
    XmlDomRef dom = nullptr;
    int status = mdlXMLDom_create(&dom);
    if (status != SUCCESS)
        return status;
    // This status is what the caller gets. A loaded document without a readable root still returns
    // success and adds no pairs.
    status = mdlXMLDom_load(dom, widePath(path).c_str());
    XmlNodeRef root = nullptr;
    XmlNodeListRef children = nullptr;
    if (status == SUCCESS && mdlXMLDom_getRootElement(&root, dom) == SUCCESS &&
        mdlXMLDomNode_getChildNodes(&children, root) == SUCCESS)
    {
        XmlNodeRef child = nullptr;
        while (mdlXMLDomNodeList_getNextNode(&child, children) == SUCCESS)
        {
            MSWChar name[kNameChars + 1];
            int length = kNameChars;
            if (!mdlXMLDomNode_hasChildNodes(child) && mdlXMLDomNode_getName(name, &length, child) == SUCCESS)
            {
                name[length] = 0;
                // A Rows element without attributes is treated like any other child and gives one
                // pair named Rows.
                if (std::wcscmp(name, L"Rows") == 0 && mdlXMLDomElement_getNumAttributes(child) > 0)
                    appendAttributes(list, child);
                else
                    appendElement(list, child, narrow(name));
            }
            // Freed for skipped children too, before the loop fetches the next handle into the
            // same variable.
            mdlXMLDomNode_free(child);
        }
        mdlXMLDomNodeList_free(children);
    }
    mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    return status;
}
