#include <cassert>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comLog.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlHeap.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "qxXMLDomElement.h"
#include "settingsXml.h"
#include "users.h"
#include "winBase.h"
#include "winCrt.h"

#define SETTINGS_FILE_NAME   TEXT("Quillmarsh.xml")
#define CLIENT_DIR_VAR       TEXT("QUILLMARSH_CLIENT_DIR")
#define SETTINGS_DIR_VAR     TEXT("QUILLMARSH_SETTINGS_DIR")
#define PLATFORM_VAR         TEXT("QUILLMARSH_CURRENT_PLATFORM")
#define SETTINGS_FOLDER_SIZE 512
#define PLATFORM_SIZE        256

static bool isSeparator(TChar c)
{
    return c == TEXT('/') || c == TEXT('\\');
}

/* The client folder is defined with its final separator and the default adds another; the
   folder maker takes each separator as one level, so a run of them becomes one '/'. A
   leading pair (a network share) stays. */
static void joinDoubledSeparators(TChar* folder)
{
    TChar* out = folder;
    for (const TChar* in = folder; *in; ++in)
    {
        if (isSeparator(*in) && in - folder >= 2 && isSeparator(in[-1]))
            continue;
        *out++ = isSeparator(*in) ? TEXT('/') : *in;
    }
    *out = 0;
}

int settingsXml_buildPath(MSWChar* path)
{
    if (!path)
        return QX_ERROR;
    path[0] = 0;
    TChar value[SETTINGS_FOLDER_SIZE];
    if (qxConfig_getCfgVar(value, CLIENT_DIR_VAR, SETTINGS_FOLDER_SIZE) != SUCCESS)
        return QX_ERROR;

    /* the default keeps the variable's reference; the expansion below resolves it */
    std::basic_string<TChar> folder = std::basic_string<TChar>(TEXT("$(")) + CLIENT_DIR_VAR + TEXT(")/Settings Files");
    TChar platform[PLATFORM_SIZE];
    if (qxConfig_getCfgVar(platform, PLATFORM_VAR, PLATFORM_SIZE) == SUCCESS)
    {
        TChar workspace[256];
        qxTChar_fromwcs(workspace, gSettings.workspaceName, 255);
        workspace[255] = 0;
        folder += std::basic_string<TChar>(TEXT("/")) + platform + TEXT("/");
        if (workspace[0])
            folder += std::basic_string<TChar>(workspace) + TEXT("/");
    }
    /* a folder too long is refused, never cut into another folder's name; the buffer one
       longer than the limit tells a value that reached it */
    if (folder.size() >= SETTINGS_FOLDER_SIZE)
        return QX_ERROR;
    TChar expanded[SETTINGS_FOLDER_SIZE + 1];
    if (qxConfig_getExpandedWithDefault(expanded, SETTINGS_DIR_VAR, folder.c_str(), nullptr, CFGVAR_LEVEL_User, false,
                                        false, false, SETTINGS_FOLDER_SIZE) != 0 ||
        qxTChar_strlen(expanded) >= SETTINGS_FOLDER_SIZE)
        return QX_ERROR;
    joinDoubledSeparators(expanded);
    /* a path the caller cannot be given makes no folder */
    TChar full[MAXFILELENGTH];
    qxFile_buildName(full, nullptr, expanded, SETTINGS_FILE_NAME, nullptr);
    if (qxTChar_strlen(full) >= SETTINGSXML_PATH_SIZE)
        return QX_ERROR;
    /* the file may hold the user's password hash: a folder made here is the user's alone */
    MSWChar folderW[SETTINGS_FOLDER_SIZE];
    qxTChar_towcs(folderW, expanded, SETTINGS_FOLDER_SIZE - 1);
    bool made = _waccess(folderW, 0) != 0;
    if (qxFile_ensurePathExists(expanded, true) != 0)
        return QX_ERROR;
    if (made)
        _wchmod(folderW, _S_IREAD | _S_IWRITE);
    qxTChar_towcs(path, full, SETTINGSXML_PATH_SIZE - 1);
    return 0;
}

const MSWChar* settingsXml_formatPoint(const DPoint3d* point)
{
    static MSWChar text[3 * 330];   /* room for three of the widest doubles */
    assert(point);
    swprintf(text, sizeof text / sizeof text[0], L"%f,%f,%f", point->x, point->y, point->z);
    return text;
}

const MSWChar* settingsXml_formatIntPair(const Int32 pair[2])
{
    static MSWChar text[32];
    assert(pair);
    swprintf(text, sizeof text / sizeof text[0], L"%d,%d", pair[0], pair[1]);
    return text;
}

/* The text of part n (from 0) of a comma list, or null when there are fewer parts. */
static const MSWChar* listPart(const MSWChar* text, int n)
{
    for (; text && n > 0; --n)
    {
        text = wcschr(text, L',');
        if (text)
            ++text;
    }
    return text;
}

void settingsXml_parsePoint(DPoint3d* point, const MSWChar* text)
{
    assert(point);
    double* parts[] = {&point->x, &point->y, &point->z};
    for (int i = 0; i < 3; ++i)
    {
        const MSWChar* part = listPart(text, i);
        *parts[i] = part ? wcstod(part, nullptr) : 0.0;
    }
}

void settingsXml_parseIntPair(Int32 pair[2], const MSWChar* text)
{
    assert(pair);
    for (int i = 0; i < 2; ++i)
    {
        const MSWChar* part = listPart(text, i);
        pair[i] = part ? Int32(wcstol(part, nullptr, 10)) : 0;
    }
}

/* ---- typed attributes -------------------------------------------------------------- */

static std::wstring attributeName(const char* name, int index)
{
    std::wstring wide(name, name + std::strlen(name));
    if (index >= 0)
        wide += L"_" + std::to_wstring(index);
    return wide;
}

static int naturalSize(int type)
{
    switch (type)
    {
    case XMLDATATYPE_INT32:
    case XMLDATATYPE_UINT32:  return 4;
    case XMLDATATYPE_DOUBLE:
    case XMLDATATYPE_TIME64:  return 8;
    case XMLDATATYPE_BOOLEAN: return 1;
    default:                  return 0;
    }
}

bool settingsXml_getIndexedAttribute(XmlNodeRef element, int type, const char* name, int index, void* buffer,
                                     int size)
{
    assert(element && name && buffer);
    const std::wstring full = attributeName(name, index);
    if (type == XMLDATATYPE_STRING || type == XMLDATATYPE_WIDESTRING)
    {
        if (size <= 0)
            return false;
        std::vector<MSWChar> wide(size_t(size), 0);
        int chars = size - 1;
        if (mdlXMLDomElement_getAttribute(wide.data(), &chars, element, full.c_str(), XMLDATATYPE_WIDESTRING) != SUCCESS)
            return false;
        wide[size_t(chars)] = 0;
        /* one byte a character: a cut never splits one */
        if (type == XMLDATATYPE_STRING)
            qxData_wideToCp1252Field(static_cast<char*>(buffer), size_t(size), wide.data());
        else
            std::wmemcpy(static_cast<MSWChar*>(buffer), wide.data(), size_t(chars) + 1);
        return true;
    }
    if (size == 0)
        size = naturalSize(type);
    return mdlXMLDomElement_getAttribute(buffer, &size, element, full.c_str(), type) == SUCCESS;
}

bool settingsXml_getAttribute(XmlNodeRef element, int type, const char* name, void* buffer, int size)
{
    return settingsXml_getIndexedAttribute(element, type, name, -1, buffer, size);
}

int settingsXml_addIndexedAttribute(XmlNodeRef element, int type, const char* name, int index, const void* value)
{
    assert(element && name && value);
    const std::wstring full = attributeName(name, index);
    if (type == XMLDATATYPE_STRING)
    {
        const char* text = static_cast<const char*>(value);
        size_t bytes = std::strlen(text) + 1;
        std::vector<MSWChar> wide(bytes);
        qxData_wideFromCp1252Field(wide.data(), bytes, text, bytes);
        return mdlXMLDomElement_addAttribute(element, full.c_str(), XMLDATATYPE_WIDESTRING, wide.data()) == SUCCESS
                   ? 0 : QX_ERROR;
    }
    return mdlXMLDomElement_addAttribute(element, full.c_str(), type, value) == SUCCESS ? 0 : QX_ERROR;
}

/* ---- the table walk ---------------------------------------------------------------- */

/* the ImportDialog arrays: values carried in one attribute */
#define INT_ARRAY_SIZE 40

/* "%d" in the access takes the slot, then the inner index. */
static std::string accessOf(const char* variable, const SettingsXmlElement& element,
                            const SettingsXmlAttribute& attribute, int slot, int inner)
{
    std::string pattern = std::string(variable) + ".";
    if (!(attribute.flags & SETTINGSXML_FROM_TOP) && element.record && *element.record)
        pattern += std::string(element.record) + ".";
    pattern += attribute.field ? attribute.field : attribute.name;
    std::string access;
    int used = 0;
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        if (pattern.compare(i, 2, "%d") == 0)
        {
            access += std::to_string(used++ == 0 && element.slots ? slot : inner);
            ++i;
        }
        else
            access += pattern[i];
    }
    return access;
}

static bool resolvesAs(const std::string& access, int type)
{
    CExprResult r{};
    return mdlCExpression_getValue(nullptr, &r, access.c_str(), VISIBILITY_DIALOG_BOX) == SUCCESS && r.type == type;
}

static bool isInt32(int type)
{
    return type == CEXPR_TYPE_INT || type == CEXPR_TYPE_UINT;
}

/* An array of exactly n int32 values. */
static bool isInt32Array(const std::string& access, int n)
{
    CExprResult r{};
    return resolvesAs(access + " [ " + std::to_string(n - 1) + " ]", CEXPR_TYPE_INT) &&
           mdlCExpression_getValue(nullptr, &r, (access + " [ " + std::to_string(n) + " ]").c_str(),
                                   VISIBILITY_DIALOG_BOX) == CEXPR_ERR_INDEX;
}

static bool isScalar(const std::string& access)
{
    CExprResult r{};
    return mdlCExpression_getValue(nullptr, &r, (access + " [ 0 ]").c_str(), VISIBILITY_DIALOG_BOX) != SUCCESS;
}

int settingsXml_locateField(CExprResult* field, const char* variable, const SettingsXmlElement& element,
                            const SettingsXmlAttribute& attribute, int slot, int inner)
{
    assert(field && variable);
    const std::string access = accessOf(variable, element, attribute, slot, inner);
    *field = CExprResult{};
    /* a record or an array has no value of its own but still a place */
    StatusInt status = mdlCExpression_getValue(nullptr, field, access.c_str(), VISIBILITY_DIALOG_BOX);
    if (status != SUCCESS && !(status == CEXPR_ERR_TYPE && field->address))
        return CEXPR_ERR_UNKNOWN;
    const unsigned flags = attribute.flags;
    bool fits = false;
    if (flags & SETTINGSXML_POINT)
        fits = attribute.type == XMLDATATYPE_WIDESTRING && field->type == CEXPR_TYPE_RECORD &&
               resolvesAs(access + ".x", CEXPR_TYPE_DOUBLE) && resolvesAs(access + ".y", CEXPR_TYPE_DOUBLE) &&
               resolvesAs(access + ".z", CEXPR_TYPE_DOUBLE);
    else if (flags & SETTINGSXML_INT_PAIR)
        fits = attribute.type == XMLDATATYPE_WIDESTRING && isInt32Array(access, 2);
    else if (flags & SETTINGSXML_INT_ARRAY)
        fits = attribute.type == XMLDATATYPE_INT32 && isInt32Array(access, INT_ARRAY_SIZE);
    else if (flags & SETTINGSXML_HEAP_TEXT)
        fits = attribute.type == XMLDATATYPE_STRING && field->type == CEXPR_TYPE_POINTER;
    else
        switch (attribute.type)
        {
        case XMLDATATYPE_STRING:
            fits = field->type == CEXPR_TYPE_CHAR && field->count > 1;
            break;
        case XMLDATATYPE_WIDESTRING:
            fits = (field->type == CEXPR_TYPE_CHAR || field->type == CEXPR_TYPE_WCHAR) && field->count > 1;
            break;
        case XMLDATATYPE_INT32:
            fits = ((flags & SETTINGSXML_INT16) ? field->type == CEXPR_TYPE_SHORT : isInt32(field->type)) &&
                   isScalar(access);
            break;
        case XMLDATATYPE_UINT32:  fits = field->type == CEXPR_TYPE_UINT && isScalar(access); break;
        case XMLDATATYPE_DOUBLE:  fits = field->type == CEXPR_TYPE_DOUBLE && isScalar(access); break;
        case XMLDATATYPE_BOOLEAN: fits = field->type == CEXPR_TYPE_BOOL && isScalar(access); break;
        case XMLDATATYPE_TIME64:  fits = field->type == CEXPR_TYPE_INT64 && isScalar(access); break;
        default:                  break;
        }
    return fits ? 0 : CEXPR_ERR_TYPE;
}

static std::string slotName(const SettingsXmlElement& element, const SettingsXmlAttribute& attribute, int slot)
{
    std::string name = attribute.name;
    if (element.slots)
        name += "_" + std::to_string(slot);
    return name;
}

static bool locate(CExprResult* field, const SettingsXmlContext& context, const SettingsXmlElement& element,
                   const SettingsXmlAttribute& attribute, int slot, int inner)
{
    if (settingsXml_locateField(field, context.variable, element, attribute, slot, inner) == 0)
        return true;
    assert(!"a settings attribute whose field the record does not describe");
    return false;
}

static std::wstring joinInt32s(const Int32* values, int n)
{
    std::wstring text;
    for (int i = 0; i < n; ++i)
        text += (i ? L"," : L"") + std::to_wstring(values[i]);
    return text;
}

/* As many leading values as the list holds, each part read as the pairs' parts are. */
static void parseInt32s(Int32* values, int n, const MSWChar* text)
{
    for (int i = 0; i < n && text; ++i)
    {
        values[i] = Int32(wcstol(text, nullptr, 10));
        text = wcschr(text, L',');
        if (text)
            ++text;
    }
}

/* Runs step for each place of an attribute (once, or once per inner index) with its
   field, its name and its inner index (-1 for none). False when a field does not resolve
   or a step fails. */
template <class Step>
static bool forEachPlace(const SettingsXmlElement& element, const SettingsXmlAttribute& attribute, int slot,
                         const SettingsXmlContext& context, Step step)
{
    const std::string name = slotName(element, attribute, slot);
    for (int inner = 0; inner < (attribute.inner ? attribute.inner : 1); ++inner)
    {
        CExprResult field{};
        if (!locate(&field, context, element, attribute, slot, inner) ||
            !step(field, name.c_str(), attribute.inner ? inner : -1))
            return false;
    }
    return true;
}

static int writeValue(XmlNodeRef node, const SettingsXmlAttribute& attribute, const CExprResult& field,
                      const char* name, int index, const SettingsXmlContext& context)
{
    const unsigned flags = attribute.flags;
    if (flags & SETTINGSXML_PASSWORD_HASH)
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_UINT32, name, index, &context.passwordHash);
    if (flags & SETTINGSXML_POINT)
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_WIDESTRING, name, index,
                                               settingsXml_formatPoint(static_cast<const DPoint3d*>(field.address)));
    if (flags & SETTINGSXML_INT_PAIR)
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_WIDESTRING, name, index,
                                               settingsXml_formatIntPair(static_cast<const Int32*>(field.address)));
    if (flags & SETTINGSXML_INT_ARRAY)
    {
        const std::wstring list = joinInt32s(static_cast<const Int32*>(field.address), INT_ARRAY_SIZE);
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_WIDESTRING, name, index, list.c_str());
    }
    if (flags & SETTINGSXML_HEAP_TEXT)
    {
        /* the list is kept short in place, whole entries only */
        char* list = *static_cast<char**>(field.address);
        if (list)
            qxStringTruncate_atRightSeparatorAExt(list, nullptr, '\n', SETTINGSXML_HEAP_TEXT_CHARS, "\"");
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_STRING, name, index, list ? list : "");
    }
    if (flags & SETTINGSXML_INT16)
    {
        const Int32 wide = *static_cast<const Int16*>(field.address);
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_INT32, name, index, &wide);
    }
    if (field.type == CEXPR_TYPE_CHAR)
    {
        const char* bytes = static_cast<const char*>(field.address);
        const std::string text(bytes, strnlen(bytes, field.count));
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_STRING, name, index, text.c_str());
    }
    if (field.type == CEXPR_TYPE_WCHAR)
    {
        const MSWChar* chars = static_cast<const MSWChar*>(field.address);
        const std::wstring text(chars, wcsnlen(chars, field.count));
        return settingsXml_addIndexedAttribute(node, XMLDATATYPE_WIDESTRING, name, index, text.c_str());
    }
    return settingsXml_addIndexedAttribute(node, attribute.type, name, index, field.address);
}

static bool writeAttribute(XmlNodeRef node, const SettingsXmlElement& element, const SettingsXmlAttribute& attribute,
                           int slot, const SettingsXmlContext& context)
{
    if (attribute.flags & SETTINGSXML_READ_ONLY)
        return true;
    if ((attribute.flags & SETTINGSXML_LOGIN_SECRET) && !context.writeLoginSecrets)
        return true;
    return forEachPlace(element, attribute, slot, context, [&](const CExprResult& field, const char* name, int index) {
        return writeValue(node, attribute, field, name, index, context) == 0;
    });
}

/* The text attributes' room: the field's width, or less where the attribute reads less. */
static int textRoom(const SettingsXmlAttribute& attribute, size_t fieldChars)
{
    size_t room = fieldChars;
    if (attribute.readChars > 0 && size_t(attribute.readChars) + 1 < room)
        room = size_t(attribute.readChars) + 1;
    return int(room);
}

/* The attribute into its field; true when the element held it. A heap text is replaced
   by a new copy, empty when the element lacks it. */
static bool readValue(XmlNodeRef node, const SettingsXmlAttribute& attribute, const CExprResult& field,
                      const char* name, int index)
{
    const unsigned flags = attribute.flags;
    if (flags & (SETTINGSXML_POINT | SETTINGSXML_INT_PAIR | SETTINGSXML_INT_ARRAY))
    {
        MSWChar text[INT_ARRAY_SIZE * 12 + 1];
        if (!settingsXml_getIndexedAttribute(node, XMLDATATYPE_WIDESTRING, name, index, text,
                                             int(sizeof text / sizeof text[0])))
            return false;
        if (flags & SETTINGSXML_POINT)
            settingsXml_parsePoint(static_cast<DPoint3d*>(field.address), text);
        else if (flags & SETTINGSXML_INT_PAIR)
            settingsXml_parseIntPair(static_cast<Int32*>(field.address), text);
        else
            parseInt32s(static_cast<Int32*>(field.address), INT_ARRAY_SIZE, text);
        return true;
    }
    if (flags & SETTINGSXML_HEAP_TEXT)
    {
        char text[SETTINGSXML_HEAP_TEXT_CHARS + 1] = "";
        bool got = settingsXml_getIndexedAttribute(node, XMLDATATYPE_STRING, name, index, text,
                                                   textRoom(attribute, sizeof text));
        char* copy = static_cast<char*>(dlmSystem_mdlMalloc(std::strlen(text) + 1));
        if (copy)
        {
            std::strcpy(copy, text);
            char** held = static_cast<char**>(field.address);
            dlmSystem_mdlFree(*held);
            *held = copy;
        }
        return got;
    }
    if (flags & SETTINGSXML_INT16)
    {
        Int32 wide = 0;
        if (!settingsXml_getIndexedAttribute(node, XMLDATATYPE_INT32, name, index, &wide, 0))
            return false;
        *static_cast<Int16*>(field.address) = Int16(UInt16(UInt32(wide) & 0xFFFF));
        return true;
    }
    if (field.type == CEXPR_TYPE_CHAR)
        return settingsXml_getIndexedAttribute(node, XMLDATATYPE_STRING, name, index, field.address,
                                               textRoom(attribute, field.count));
    if (field.type == CEXPR_TYPE_WCHAR)
        return settingsXml_getIndexedAttribute(node, XMLDATATYPE_WIDESTRING, name, index, field.address,
                                               textRoom(attribute, field.count));
    return settingsXml_getIndexedAttribute(node, attribute.type, name, index, field.address, 0);
}

/* node null: the element is missing and every field keeps its value. */
static bool readAttribute(XmlNodeRef node, const SettingsXmlElement& element, const SettingsXmlAttribute& attribute,
                          int slot, const SettingsXmlContext& context, bool* present)
{
    *present = false;
    if (attribute.flags & SETTINGSXML_WRITE_ONLY)
        return true;
    if ((attribute.flags & SETTINGSXML_USER_AUTOLOGIN) && !context.readUserAutoLogin)
        return true;
    return forEachPlace(element, attribute, slot, context, [&](const CExprResult& field, const char* name, int index) {
        *present = node && readValue(node, attribute, field, name, index);
        return true;
    });
}

static std::wstring lastPart(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    return std::wstring(name, name + std::strlen(name));
}

bool settingsXml_writeElements(XmlDomRef dom, XmlNodeRef root, const SettingsXmlElement* elements, int count,
                               const SettingsXmlContext& context)
{
    assert(dom && root && elements);
    struct Made { std::string path; XmlNodeRef node; };
    std::vector<Made> made;
    bool ok = true;
    for (int k = 0; k < count && ok; ++k)
    {
        const SettingsXmlElement& element = elements[k];
        if (element.flags & SETTINGSXML_READ_ONLY)
            continue;
        XmlNodeRef node = nullptr;
        if (mdlXMLDom_createElement(&node, dom, lastPart(element.path).c_str()) != SUCCESS)
        {
            ok = false;
            break;
        }
        made.push_back({element.path, node});
        for (int slot = 0; slot < (element.slots ? element.slots : 1) && ok; ++slot)
            for (int a = 0; a < element.count && ok; ++a)
                ok = writeAttribute(node, element, element.attributes[a], slot, context);
        /* the parent is the element named by the path's prefix, else the root */
        const std::string path = element.path;
        const size_t slash = path.rfind('/');
        XmlNodeRef parent = root;
        for (const Made& m : made)
            if (slash != std::string::npos && m.path == path.substr(0, slash))
                parent = m.node;
        if (ok && mdlXMLDomElement_appendChild(parent, node) != SUCCESS)
            ok = false;
    }
    for (const Made& m : made)
        mdlXMLDomNode_free(m.node);
    return ok;
}

/* The element at a path below root, or null (the caller frees it). */
static XmlNodeRef findElement(XmlNodeRef root, const char* path)
{
    XmlNodeRef at = nullptr;
    const char* part = path;
    while (part && *part)
    {
        const char* slash = std::strchr(part, '/');
        const std::wstring name(part, slash ? slash : part + std::strlen(part));
        XmlNodeRef child = nullptr;
        int status = qxXMLDomElement_getChildByName(&child, name.c_str(), at ? at : root);
        if (at)
            mdlXMLDomNode_free(at);
        if (status != 0)
            return nullptr;
        at = child;
        part = slash ? slash + 1 : nullptr;
    }
    return at;
}

bool settingsXml_readElements(XmlNodeRef root, const SettingsXmlElement* elements, int count,
                              const SettingsXmlContext& context, bool* lastRead)
{
    assert(root && elements && lastRead);
    *lastRead = false;
    for (int k = 0; k < count; ++k)
    {
        const SettingsXmlElement& element = elements[k];
        if (!element.count)
            continue;
        XmlNodeRef node = findElement(root, element.path);
        bool ok = true;
        for (int slot = 0; slot < (element.slots ? element.slots : 1) && ok; ++slot)
            for (int a = 0; a < element.count && ok; ++a)
            {
                bool present = false;
                ok = readAttribute(node, element, element.attributes[a], slot, context, &present);
                if (!(element.attributes[a].flags & SETTINGSXML_WRITE_ONLY))
                    *lastRead = present;
            }
        if (node)
            mdlXMLDomNode_free(node);
        if (!ok)
            return false;
    }
    return true;
}

/* ---- the file ---------------------------------------------------------------------- */

#define SETTINGS_VARIABLE        "gSettings"
#define ROOT_NAME                L"ECSchema"
#define CHECKSUM_NAME            L"CRCchecksum"
#define CHECKSUM_ATTRIBUTE       "CRC"
#define AUTOLOGIN_USERDEFINED_VAR TEXT("_QUILLMARSH_AUTOLOGIN_USERDEFINED")
#define RIGHT_STORE_PASSWORD     0x200u
#define WARNING_ICON             3
#define MESSAGE_BOX_WARNING      (-97)

/* CRC-32 (from 0) of the root's XML text as UTF-16 code units, low byte first. */
static bool rootChecksum(XmlNodeRef root, UInt32* crc)
{
    int chars = 0;
    if (mdlXMLDomNode_getXmlText(nullptr, &chars, root) != SUCCESS)
        return false;
    std::vector<MSWChar> text(size_t(chars) + 1);
    if (mdlXMLDomNode_getXmlText(text.data(), &chars, root) != SUCCESS)
        return false;
    std::vector<UInt8> bytes;
    bytes.reserve(size_t(chars) * 2);
    auto unit = [&bytes](UInt32 u) {
        bytes.push_back(UInt8(u & 0xFF));
        bytes.push_back(UInt8((u >> 8) & 0xFF));
    };
    for (int i = 0; i < chars; ++i)
    {
        UInt32 c = UInt32(text[size_t(i)]);
        if (c > 0xFFFF)
        {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        }
        else
            unit(c);
    }
    *crc = qxMath_calcCRC32(0, bytes.data(), bytes.size());
    return true;
}

/* The walk finds fields through the published record; unpublished, there is nothing to
   read into or write from. */
static bool recordPublished()
{
    CExprResult record{};
    mdlCExpression_getValue(nullptr, &record, SETTINGS_VARIABLE, VISIBILITY_DIALOG_BOX);
    return record.type == CEXPR_TYPE_RECORD && record.address == &gSettings;
}

static bool saveDocument(XmlDomRef dom, const MSWChar* path)
{
    return mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, path, nullptr, nullptr, L"UTF-8", false, true, false) == SUCCESS;
}

static SettingsXmlContext writeContext()
{
    SettingsXmlContext context = {SETTINGS_VARIABLE, false, 0, false};
    context.writeLoginSecrets = loginDialog_loggedIn() && (gSettings.currentUser.iRights & RIGHT_STORE_PASSWORD) &&
                                gSettings.login.StorePassword != 0;
    char typed[sizeof gSettings.login.Password + 1] = "";
    std::memcpy(typed, gSettings.login.Password, sizeof gSettings.login.Password);
    context.passwordHash = typed[0] ? qxMath_encodeAString(typed) : gSettings.currentUser.iPasswordHash;
    std::memset(typed, 0, sizeof typed);
    return context;
}

int settingsXml_write(const MSWChar* path)
{
    assert(path);
    XmlDomRef dom = nullptr;
    XmlNodeRef root = nullptr;
    if (!recordPublished() || mdlXMLDom_create(&dom) != SUCCESS)
        return QX_ERROR;
    bool ok = mdlXMLDom_createElement(&root, dom, ROOT_NAME) == SUCCESS;
    if (ok)
    {
        mdlXMLDomElement_addAttribute(root, L"schemaName", XMLDATATYPE_WIDESTRING, L"Quillmarsh Settings");
        mdlXMLDomElement_addAttribute(root, L"nameSpacePrefix", XMLDATATYPE_WIDESTRING, L"QM");
        mdlXMLDomElement_addAttribute(root, L"version", XMLDATATYPE_WIDESTRING, L"1.0");
        ok = mdlXMLDom_setRootElement(dom, root) == SUCCESS &&
             settingsXml_writeElements(dom, root, settingsXml_elements, settingsXml_elementCount, writeContext()) &&
             saveDocument(dom, path);
    }
    if (root)
        mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    if (!ok)
        return QX_ERROR;

    /* the checksum covers the document as it reads back from the file */
    dom = nullptr;
    root = nullptr;
    XmlNodeRef checksum = nullptr;
    UInt32 crc = 0;
    ok = mdlXMLDom_create(&dom) == SUCCESS && mdlXMLDom_load(dom, path) == SUCCESS &&
         mdlXMLDom_getRootElement(&root, dom) == SUCCESS && rootChecksum(root, &crc) &&
         mdlXMLDom_createElement(&checksum, dom, CHECKSUM_NAME) == SUCCESS;
    if (ok)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%u", crc);
        ok = settingsXml_addIndexedAttribute(checksum, XMLDATATYPE_STRING, CHECKSUM_ATTRIBUTE, -1, text) == 0 &&
             mdlXMLDomElement_appendChild(root, checksum) == SUCCESS && saveDocument(dom, path);
    }
    if (checksum)
        mdlXMLDomNode_free(checksum);
    if (root)
        mdlXMLDomNode_free(root);
    if (dom)
        mdlXMLDom_free(dom);
    return ok ? 0 : QX_ERROR;
}

/* Whether the user may set automatic login; the answer goes to the configuration block. */
static bool userMayAutoLogin()
{
    bool userDefined = false;
    if (qxConfig_getBoolean(AUTOLOGIN_USERDEFINED_VAR, &userDefined) != 0)
        userDefined = false;
    gSettings.config.bAutoLoginUserDefined = userDefined ? 1 : 0;
    return userDefined;
}

/* False when the document does not match its checksum; a missing checksum is reported and
   passes. The checksum element is gone afterwards. */
static bool checksumHolds(XmlNodeRef root)
{
    XmlNodeRef checksum = nullptr;
    if (qxXMLDomElement_getChildByName(&checksum, CHECKSUM_NAME, root) != 0)
    {
        qxDialog_openMessageBox(MESSAGE_BOX_WARNING, L"WARNING: Settings XML File is missing required values. (CRC)",
                                WARNING_ICON);
        return true;
    }
    char text[64] = "";
    settingsXml_getAttribute(checksum, XMLDATATYPE_STRING, CHECKSUM_ATTRIBUTE, text, sizeof text);
    const UInt32 stored = UInt32(std::strtoul(text, nullptr, 0));
    mdlXMLDomNode_removeChild(root, checksum);
    mdlXMLDomNode_free(checksum);
    UInt32 crc = 0;
    if (rootChecksum(root, &crc) && crc == stored)
        return true;
    qxDialog_openMessageBox(MESSAGE_BOX_WARNING,
                            L"WARNING: Couldn't load settings file.\nSource: CRC checksum mismatch.\n\n"
                            L"Settings will use default values.",
                            WARNING_ICON);
    return false;
}

static bool isRootElement(XmlNodeRef root)
{
    MSWChar name[16];
    int chars = 15;
    if (mdlXMLDomNode_getName(name, &chars, root) != SUCCESS)
        return false;
    name[chars] = 0;
    return std::wcscmp(name, ROOT_NAME) == 0;
}

bool settingsXml_read(const MSWChar* path)
{
    assert(path);
    XmlDomRef dom = nullptr;
    if (!recordPublished() || mdlXMLDom_create(&dom) != SUCCESS)
        return false;
    XmlNodeRef root = nullptr;
    if (mdlXMLDom_load(dom, path) != SUCCESS)
    {
        mdlXMLDom_free(dom);
        return false;
    }
    bool lastRead = false;
    if (mdlXMLDom_getRootElement(&root, dom) != SUCCESS || !isRootElement(root))
        qxDialog_openMessageBox(MESSAGE_BOX_WARNING, L"WARNING: Settings XML File is missing required values. (CRC)",
                                WARNING_ICON);
    else if (checksumHolds(root))
    {
        SettingsXmlContext context = {SETTINGS_VARIABLE, false, 0, userMayAutoLogin()};
        settingsXml_readElements(root, settingsXml_elements, settingsXml_elementCount, context, &lastRead);
    }
    if (root)
        mdlXMLDomNode_free(root);
    mdlXMLDom_free(dom);
    return lastRead;
}

/* A numbered start-up line; no counter, no line. */
static void logLoadStep(Int32* step, const TChar* format, const TChar* text = nullptr)
{
    if (!step)
        return;
    comLog_message(true, 0, format, *step, text);
    ++*step;
}

int main_loadSettingsFile(Int32* step)
{
    MSWChar path[SETTINGSXML_PATH_SIZE];
    if (settingsXml_buildPath(path) != 0)
        return QX_ERROR;
    if (_waccess(path, 0) != 0)
    {
        if (!step)
            return 0;
        TChar shown[SETTINGSXML_PATH_SIZE];
        qxTChar_fromwcs(shown, path, SETTINGSXML_PATH_SIZE);
        logLoadStep(step, TEXT("%d) XML settings file not found at '%s'. Using default settings."), shown);
        return QX_ERROR;
    }
    if (!settingsXml_read(path))
    {
        logLoadStep(step, TEXT("%d) Error found in XML settings file. Some settings will be ignored."));
        return QX_ERROR;
    }
    return 0;
}

int main_saveSettingsFile()
{
    MSWChar path[SETTINGSXML_PATH_SIZE];
    if (settingsXml_buildPath(path) != 0)
        return QX_ERROR;
    /* a user who may not keep the password leaves none of it behind; the built-in job
       users keep theirs */
    if (loginDialog_loggedIn() && !(gSettings.currentUser.iRights & RIGHT_STORE_PASSWORD) && !gSettings.jobUserReport &&
        !gSettings.jobUserCertify && !gSettings.jobUserSigning)
    {
        std::memset(gSettings.login.Password, 0, sizeof gSettings.login.Password);
        gSettings.currentUser.iPasswordHash = 0;
        std::memset(gSettings.login.DummyPassword, 0, sizeof gSettings.login.DummyPassword);
    }
    if (users_isSaveSettingsBlocked())
        return QX_ERROR;
    /* the old file stays until the new one is complete; the claimed name is the owner's alone */
    WChar temporary[MAXFILELENGTH];
    if (qxFile_getTemporaryBesideW(temporary, path) != 0)
        return QX_ERROR;
    if (settingsXml_write(temporary) != 0 || qxFile_replaceWithTemporaryW(path, temporary, true) != 0)
    {
        _wremove(temporary);
        return QX_ERROR;
    }
    return 0;
}
