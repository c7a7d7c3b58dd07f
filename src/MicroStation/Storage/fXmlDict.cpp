/* XML dictionaries: writing a table as an XML document and importing one into the forest. */
#include "fXmlDict.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>
#include <vector>
#include "errorMsg.h"
#include "fDict.h"
#include "fDictTree.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fileDictNames.h"
#include "ftm.h"
#include "ftmIO.h"
#include "fteDialogAccess.h"
#include "fteTagValues.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialog.h"
#include "qxFileTemp.h"
#include "qxList.h"
#include "qxTextFont.h"
#include "qxXMLDomElement.h"
#include "toolsServices.h"
#include "winBase.h"
#include "winCrt.h"
#include "winUser.h"

// Root element name. The writer creates the document under it, and the importer treats a root of
// another name as no schema at all.
#define FXMLDICT_SCHEMA      L"ECSchema"
#define FXMLDICT_CHECKSUM    L"CRCchecksum"
#define FXMLDICT_ATTR_CRC    L"CRC"
// Limit for showing a completion bar. The comparison is strictly greater, so a header announcing
// 50 features opens none and one announcing 51 does, and then only in graphics mode.
#define FXMLDICT_BAR_ROWS    50
/* room of a folder node's attribute texts */
#define FXMLDICT_ATTR_CHARS  511
#define FXMLDICT_CAPTION_CRC L"Loading Xml Dictionary."
/* nodes named in the message about nodes left out */
#define FXMLDICT_REFUSED_NAMED 20

namespace fxmldict_ {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Owns one XML document for the length of a scope. The handle stays null when creation fails, so
// users test dom before working with it. Copying is deleted because two owners would free the same
// document twice.
struct Dom
{
    XmlDomRef dom = nullptr;
    Dom() { mdlXMLDom_create(&dom); }
    ~Dom() { mdlXMLDom_free(dom); }
    Dom(const Dom&) = delete;
    Dom& operator=(const Dom&) = delete;
};

// Owns one node handle and releases it on every way out of a scope, early returns included.
// Declare it after the Dom it belongs to: locals are destroyed in reverse order, so the node then
// goes before its document.
struct Node
{
    XmlNodeRef node = nullptr;
    Node() = default;
    explicit Node(XmlNodeRef n) : node(n) {}
    ~Node() { mdlXMLDomNode_free(node); }
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
};

// Column names in the order in which ftmIO_buildRowLines delivers its lines; the writers pair
// names and lines by index alone. Indexes 3, 4 and 5 are Type, Id and ParentId, which the
// separator branch relies on, so a reordering here must be matched there.
const wchar_t* const kColumnNames[FTMIO_COLUMNS] = {
    L"Feature",       L"Description",  L"Flags",      L"Type",       L"Id",         L"ParentId",   L"Match_Types",
    L"Special_Flags", L"ElmType_Info", L"Extra_Info", L"UserKeyin1", L"UserKeyin2", L"UserKeyin3", L"UserKeyin4"};
/* the row column after which the writer puts XMLExtraInfo */
const int kExtraInfoColumn = 9;
/* a group's attributes are the row's first six columns */
const int kGroupColumns = 6;

// Widens a fixed-size char field. strnlen bounds the read by the field's size, so a text that
// fills the whole field without a terminator is still read correctly, and the std::string copy
// supplies the terminator the conversion needs.
std::wstring fieldText(const char* field, size_t size)
{
    return fileDict_wideName(std::string(field, strnlen(field, size)).c_str());
}

/* The checksum of a wide text as the stored format has it: over its UTF-16LE units. */
UInt32 checksumOf(const std::wstring& text)
{
    // The text is unfolded into bytes first, low byte before high byte, so the result depends
    // neither on the width of wchar_t nor on the machine's byte order.
    std::vector<unsigned char> bytes;
    bytes.reserve(2 * text.size());
    auto unit = [&bytes](UInt32 u) {
        bytes.push_back(static_cast<unsigned char>(u));
        bytes.push_back(static_cast<unsigned char>(u >> 8));
    };
    for (wchar_t c : text)
    {
        const UInt32 code = static_cast<UInt32>(c);
        // Only a 32-bit wchar_t can get here; with 16-bit units the surrogates are already
        // separate characters and take the else branch. Example: U+1F600 less 0x10000 is 0xF600,
        // which gives the units 0xD83D and 0xDE00 and so the bytes 3D D8 00 DE.
        if (code > 0xFFFF)
        {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
        else
            unit(code);
    }
    return qxMath_calcCRC32(0, bytes.data(), bytes.size());
}

// Adds a child element with a text value and drops the handle again at return; the result only
// tells whether the element was made. Callers that need to add below the new element call the
// library function themselves and keep the node.
bool addElement(XmlNodeRef parent, XmlDomRef dom, const char* name, const std::wstring& value)
{
    Node child(qxXMLDomElement_addElementMSWCharP(name, value.c_str(), parent, dom));
    return child.node != nullptr;
}

// The library function takes a narrow element name, so the wide one is converted first. The buffer
// holds 63 characters, ample for the plain ASCII names in kColumnNames.
bool addElement(XmlNodeRef parent, XmlDomRef dom, const wchar_t* name, const std::wstring& value)
{
    char name8[64];
    std::snprintf(name8, sizeof name8, "%ls", name);
    return addElement(parent, dom, name8, value);
}

std::wstring decimal(long value)
{
    return std::to_wstring(value);
}

/* ---- writing ---- */

bool isTextKind(int type)
{
    return type == QXFEATURE_TYPE_Text || type == QXFEATURE_TYPE_Dimension || type == QXFEATURE_TYPE_Note;
}


/* The Extra_Info settings again as elements, for readers of the document; the import
   reads Extra_Info. */
void writeExtraInfo(XmlNodeRef parent, XmlDomRef dom, const Feature* feature)
{
    const QXLIB_SYMBOLOGYDIALOG&  d = feature->dialog;
    const QXLIB_SYMBOLOGYCHECKS&  c = d.checks;
    const QXLIB_ELEMENTSYMBOLOGY& r = d.required;
    Node info(qxXMLDomElement_addElementMSWCharP("XMLExtraInfo", L"", parent, dom));
    if (!info.node)
        return;
    Node range(qxXMLDomElement_addElementMSWCharP("Range", L"", info.node, dom));
    // Writes one stretch of the key table. Each entry names a check member, which decides whether
    // the key is written, and a value member, which holds its text; textOnly entries are further
    // limited to text, dimension and note features.
    auto ranges = [&](size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
        {
            const FtmIORangeKey& k = ftmIO_rangeKeys[i];
            if (c.*(k.check) && (!k.textOnly || isTextKind(d.iType)))
                addElement(range.node, dom, k.key, fieldText(d.*(k.value), 256));
        }
    };
    // The table is written in two stretches so that scalelock lands between the cell keys and the
    // rest. It is a switch without a text of its own and therefore has no entry in the key table.
    ranges(0, FTMIO_RANGE_KEYS_CELL);
    if (c.biScaleLock && (d.iType == QXFEATURE_TYPE_Cell || isTextKind(d.iType)))
        addElement(range.node, dom, "scalelock", L"1");
    ranges(FTMIO_RANGE_KEYS_CELL, FTMIO_RANGE_KEYS);
    if (c.iDraftByRanges)
        addElement(range.node, dom, "DraftByRanges", L"1");
    // Written without a condition, so Range holds at least this element even when no range is
    // checked.
    addElement(range.node, dom, "regex", decimal(d.iRangeWildcardLevel));
    if (c.iTextFont && r.cFontNameA[0])
        addElement(range.node, dom, "ft", fieldText(r.cFontNameA, sizeof r.cFontNameA));

    Node props(qxXMLDomElement_addElementMSWCharP("Properties", L"", info.node, dom));
    if (c.iTextFont && r.cFontNameA[0])
    {
        const std::wstring name = fieldText(r.cFontNameA, sizeof r.cFontNameA);
        // The group can only be asked for by font number, so the name is resolved first and the
        // second call is skipped when that fails. A font that cannot be resolved simply gets no
        // ftgp element; its name has already been written under Range.
        int number = -1, group = 0;
        // only a font the active model already knows: writing must not add one
        if (qxText_getFontNumFromNameAndModel(&number, name.c_str(), -1, mdlModelRef_getActive(), false, false) ==
                QX_SUCCESS &&
            qxText_getFontGroupByNumber(&group, number) == QX_SUCCESS)
            addElement(props.node, dom, "ftgp", decimal(group));
    }
    if (c.iMaxSize)
    {
        // One limit, two meanings: biMaxSizeByMemory selects both the value and the element name,
        // and the two choices must stay in step. The format drops the decimals, so 250.0 becomes
        // 250.
        wchar_t limit[64];
        std::swprintf(limit, std::size(limit), L"%.0lf", c.biMaxSizeByMemory ? r.dMemorySizeKB : r.dComponentCount);
        addElement(props.node, dom, c.biMaxSizeByMemory ? "maxsize" : "maxcomps", limit);
    }
    // A negative order means none was set, and the whole CustomKeyinOrder element is then absent;
    // 0 is a valid order and is written.
    if (d.iCustomKeyinOrder >= 0)
    {
        Node order(qxXMLDomElement_addElementMSWCharP("CustomKeyinOrder", L"", info.node, dom));
        addElement(order.node, dom, "cko", decimal(d.iCustomKeyinOrder));
    }
    // Tags appears only when at least one of the six tag checks is on. Its regex element follows
    // that same condition, unlike the one under Range. A new tag check has to be added to this
    // test as well, or it would be lost when set alone.
    if (c.biTagCount || c.biTagSets || c.biTags || c.biTagSymbology || c.biTagMacro || c.biTagValues)
    {
        Node tags(qxXMLDomElement_addElementMSWCharP("Tags", L"", info.node, dom));
        if (c.biTagCount)
        {
            // The operator text and the count are joined without a space into a single value. op
            // has room for two characters and the terminator.
            wchar_t op[3] = L"", count[64];
            fteDialog_getCompareOperatorString(op, r.iTagSetCountOperator);
            std::swprintf(count, std::size(count), L"%ls%.0lf", op, r.dTagSetCount);
            addElement(tags.node, dom, "num", count);
        }
        if (c.biTagSets)
            addElement(tags.node, dom, "set", fieldText(r.cTagSetsA, sizeof r.cTagSetsA));
        if (c.biTags)
            addElement(tags.node, dom, "def", fieldText(r.cTagNamesA, sizeof r.cTagNamesA));
        if (c.biTagSymbology)
            addElement(tags.node, dom, "sym", fieldText(r.cTagSymbologyA, sizeof r.cTagSymbologyA));
        if (c.biTagMacro)
            addElement(tags.node, dom, "macro", fieldText(r.cTagMacroA, sizeof r.cTagMacroA));
        if (c.biTagValues)
            addElement(tags.node, dom, "values", fieldText(r.cTagValuesA, sizeof r.cTagValuesA));
        addElement(tags.node, dom, "regex", decimal(d.iTagWildcardLevel));
    }
}

// The one test for omission, shared by countWritten and fXmlDict_writeNode so that the number in
// the header agrees with the nodes in the document.
bool isLeftOut(const Feature* feature)
{
    return (feature->iFlags & QXFEATURE_FLAG_Flagged) != 0;
}

// Counts a sibling chain and everything below it. A flagged feature adds nothing itself but its
// children still count: a plain A holding a flagged B that holds a plain C gives 1 + 0 + 1 = 2. An
// empty chain gives 0.
int countWritten(const Feature* first)
{
    int count = 0;
    for (const Feature* f = first; f; f = f->pNext)
        count += (isLeftOut(f) ? 0 : 1) + countWritten(f->pFirstChild);
    return count;
}

// Checksum of the schema element as the DOM serialises it. Both saving and importing call it while
// no checksum element is in the tree, which is what makes the two values comparable. crc is left
// untouched on failure.
bool schemaText(XmlNodeRef schema, UInt32& crc)
{
    std::wstring text;
    if (!fXmlDict_getNodeXmlText(schema, text))
        return false;
    crc = checksumOf(text);
    return true;
}

// The distinction steers fXmlDict_saveTable: NotWritten leads to the retry question, while
// NotBuilt gives up at once.
enum class SaveResult
{
    Saved,
    NotBuilt,      /* the document could not be made */
    NotWritten,    /* the file could not be written or put in place */
};

/* The document of the table; false without memory. */
bool buildDocument(XmlDomRef dom, const FEATURE_TABLE_INFO* info)
{
    Node schema;
    if (mdlXMLDom_createElement(&schema.node, dom, FXMLDICT_SCHEMA) != SUCCESS)
        return false;
    mdlXMLDomElement_addAttribute(schema.node, L"schemaName", XMLDATATYPE_WIDESTRING, L"Quillmarsh XML Dictionary");
    mdlXMLDomElement_addAttribute(schema.node, L"nameSpacePrefix", XMLDATATYPE_WIDESTRING, L"QM");
    mdlXMLDomElement_addAttribute(schema.node, L"version", XMLDATATYPE_WIDESTRING, L"1.0");
    mdlXMLDom_setRootElement(dom, schema.node);
    fXmlDict_writeHeader(schema.node, dom, info);
    if (info->pRoot)
        return fXmlDict_writeNode(schema.node, dom, info->pRoot);
    // A table without a root still gets an empty FeatureTable element, because the import refuses
    // a document that has none.
    Node table;
    mdlXMLDom_createElement(&table.node, dom, L"FeatureTable");
    return table.node && mdlXMLDomElement_appendChild(schema.node, table.node) == SUCCESS;
}

// Both passes of a save go through here, so the file that is loaded for the checksum and the final
// file are written with the same encoding and options.
bool saveDictDocument(XmlDomRef dom, const wchar_t* path)
{
    return mdlXMLDom_save(dom, XMLDOM_SAVE_FILE, path, nullptr, nullptr, L"utf-8", false, true, false) == SUCCESS;
}

/* The document, then its checksum, written to a new file beside path that then replaces
   it: a save that fails part-way leaves the old file as it was. */
SaveResult saveBeside(const FEATURE_TABLE_INFO* info, const wchar_t* path)
{
    WChar temporary[MAXFILELENGTH] = {};
    if (qxFile_getTemporaryBesideW(temporary, path) != QX_SUCCESS || !temporary[0])
        return SaveResult::NotWritten;
    SaveResult result = SaveResult::NotWritten;
    {
        // The inner block ends the life of the built document before the file is loaded again
        // below, so the two trees are not held in memory together.
        Dom doc;
        if (!doc.dom || !buildDocument(doc.dom, info))
            result = SaveResult::NotBuilt;
        else if (saveDictDocument(doc.dom, temporary))
            result = SaveResult::Saved;
    }
    if (result == SaveResult::Saved)
    {
        // the checksum covers the text the reader will see: the saved file as loaded again
        Dom doc;
        Node schema, checksum;
        UInt32 crc = 0;
        // The steps depend on each other and the chain stops at the first failure: load, find the
        // root, compute the checksum, and only then create the element that will carry it. The
        // element is appended after the computation, so it is not part of its own checksum.
        if (!doc.dom || mdlXMLDom_load(doc.dom, temporary) != SUCCESS ||
            mdlXMLDom_getRootElement(&schema.node, doc.dom) != SUCCESS || !schemaText(schema.node, crc) ||
            mdlXMLDom_createElement(&checksum.node, doc.dom, FXMLDICT_CHECKSUM) != SUCCESS)
            result = SaveResult::NotWritten;
        else
        {
            mdlXMLDomElement_addAttribute(checksum.node, FXMLDICT_ATTR_CRC, XMLDATATYPE_UINT32, &crc);
            mdlXMLDomElement_appendChild(schema.node, checksum.node);
            // path is touched only by the replacement, which is reached only after the second save
            // succeeded.
            if (!saveDictDocument(doc.dom, temporary) || qxFile_replaceWithTemporaryW(path, temporary, false) != 0)
                result = SaveResult::NotWritten;
        }
    }
    // After a success the temporary file has taken the place of path. On every other outcome it
    // may be left over, so it is removed; there may be none yet when the document was not built,
    // hence the ignored result.
    if (result != SaveResult::Saved)
        _wremove(temporary);
    return result;
}

/* ---- reading ---- */

/* Import messages: Windows message boxes, which a non-graphical run cannot answer, so there
   they go to the message log. */
void tell(const wchar_t* text, const wchar_t* caption)
{
    if (gSettings.iNonGraphical)
        errorMsg_logMessageV(-119, 3, false, TEXT("%ls"), text);
    else
        MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONWARNING);
}

// Accepts a null element and answers false, which lets importFile pass on a missing schema without
// testing it each time. child should be empty on entry, since its handle is overwritten without
// being freed.
bool childByName(Node& child, XmlNodeRef element, const wchar_t* name)
{
    return element && qxXMLDomElement_getChildByName(&child.node, name, element) == QX_SUCCESS && child.node;
}

std::wstring nodeName(XmlNodeRef node)
{
    wchar_t name[128] = L"";
    int room = int(std::size(name)) - 1;
    if (mdlXMLDomNode_getName(name, &room, node) != SUCCESS)
        return std::wstring();
    return std::wstring(name, size_t(room > 0 ? room : 0)).c_str();
}

/* A row of the given columns (the texts stay the caller's) through the row codec into the
   import; the feature attached, or null for a refused row. */
Feature* attachRow(FTMIO_IMPORT* rows, const std::vector<std::wstring>& names, const std::vector<std::wstring>& values)
{
    // names and values run in parallel and must have equal length. The row refers to the caller's
    // strings, so both vectors have to outlive the import call, and the row is released only after
    // that call. A node that yielded no columns is refused here.
    MS_sqlda row{};
    if (!rows || names.empty() || fDict_allocSqlData(&row, int(names.size())) != QX_SUCCESS)
        return nullptr;
    for (size_t i = 0; i < names.size(); ++i)
        fDict_setSqlString(&row, names[i].c_str(), values[i].c_str(), int(i));
    Feature* attached = ftmIO_importRow(rows, &row, nullptr);
    fDict_freeSqlData(&row, false);
    return attached;
}

// An absent attribute and an empty one both come back as an empty text; present is the only way to
// tell them apart. Going through c_str() cuts the text at its first terminator whatever size was
// reported.
std::wstring attributeText(XmlNodeRef element, const wchar_t* name, bool* present = nullptr)
{
    std::wstring value(FXMLDICT_ATTR_CHARS, L'\0');
    int size = FXMLDICT_ATTR_CHARS;
    const bool found =
        mdlXMLDomElement_getAttribute(value.data(), &size, element, name, XMLDATATYPE_WIDESTRING) == SUCCESS;
    if (present)
        *present = found;
    value.resize(found ? size_t(size > 0 ? size : 0) : 0);
    return value.c_str();
}

std::wstring childText(XmlNodeRef element, const wchar_t* name)
{
    Node child;
    std::wstring value;
    if (childByName(child, element, name))
        xmlToolsGetNodeValueSafe(child.node, value);
    return value;
}

/* How a node left out is named to the user: its kind, its feature name and its id. */
std::wstring describeNode(XmlNodeRef element, bool folder)
{
    // The two kinds keep their columns in different places, folders as attributes and features as
    // child elements. Example: a folder named Walls with id 7 reads: folder 'Walls' (Id 7). A part
    // that is missing or empty is dropped from the text.
    const std::wstring name = folder ? attributeText(element, L"Feature") : childText(element, L"Feature");
    const std::wstring id = folder ? attributeText(element, L"Id") : childText(element, L"Id");
    std::wstring text = folder ? L"folder" : L"feature";
    if (!name.empty())
        text += L" '" + name + L"'";
    if (!id.empty())
        text += L" (Id " + id + L")";
    return text;
}

/* Levels between the feature and the root of its tree. */
int depthOf(const Feature* feature)
{
    // A child of the root has depth 1. The walk stops once the count passes the limit, so anything
    // deeper reports 101, which is all the caller's comparison needs, and the cost per feature
    // stays bounded.
    int depth = 0;
    for (const Feature* f = feature; f && f->pParent && depth <= FXMLDICT_MAX_DEPTH; f = f->pParent)
        ++depth;
    return depth;
}

UInt32 storedChecksum(XmlNodeRef element)
{
    char text[64] = "";
    int size = int(sizeof text);
    if (qxXMLDomElement_getAttribCharString(text, &size, element, FXMLDICT_ATTR_CRC) != QX_SUCCESS)
        return 0;
    // The base is chosen explicitly so that leading zeros do not turn a decimal value into octal:
    // 0x1F gives 31, 31 gives 31 and 010 gives 10. A missing attribute counts as 0.
    const bool hex = (text[0] == '0' && (text[1] == 'x' || text[1] == 'X'));
    return UInt32(std::strtoul(text, nullptr, hex ? 16 : 10));
}

void checkChecksum(XmlNodeRef schema)
{
    Node stored;
    // A null schema, from a root of the wrong name, ends here too, so such a file is first told to
    // lack its checksum and then, by importFile, to lack its header.
    if (!childByName(stored, schema, FXMLDICT_CHECKSUM))
    {
        tell(L"Missing CRC.", FXMLDICT_CAPTION_CRC);
        return;
    }
    const UInt32 expected = storedChecksum(stored.node);
    // The stored value must be read before this, and the element must be gone before the text is
    // taken, because the checksum was computed on a schema without it. The handle remains owned by
    // stored and is freed at the end of the function.
    mdlXMLDomNode_removeChild(schema, stored.node);
    UInt32 actual = 0;
    if (!schemaText(schema, actual) || actual != expected)
        tell(L"CRC checksum mismatch.", FXMLDICT_CAPTION_CRC);
}

/* Names the nodes left out, the first FXMLDICT_REFUSED_NAMED of them. */
void tellRefused(const std::vector<std::wstring>& refused)
{
    if (refused.empty())
        return;
    // With 23 refused nodes the message lists 20 and ends with "... and 3 more."; with exactly 20
    // there is no closing line.
    std::wstring text = L"These nodes of the dictionary xml file could not be imported:";
    for (size_t i = 0; i < refused.size() && i < FXMLDICT_REFUSED_NAMED; ++i)
        text += L"\n" + refused[i];
    if (refused.size() > FXMLDICT_REFUSED_NAMED)
        text += L"\n... and " + std::to_wstring(refused.size() - FXMLDICT_REFUSED_NAMED) + L" more.";
    tell(text.c_str(), FXMLDICT_CAPTION_CRC);
}

// Splits at the last separator of either kind, so C:\dicts/a.xml gives a.xml. A path without a
// separator is returned whole.
std::wstring fileNameOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

// Gives an empty text when no folder is configured; inFolder then returns the bare file name.
std::wstring dictFolder()
{
    WChar folder[MAXDIRLENGTH] = {};
    /* a value longer than the buffer is not taken (the reader logs it) */
    if (qxConfig_getStringW(L"_QUILLMARSH_DICT_DIR", folder, MAXDIRLENGTH - 1) != QX_SUCCESS)
        folder[0] = 0;
    return folder;
}

std::wstring inFolder(std::wstring folder, const std::wstring& name)
{
    if (!folder.empty() && folder.back() != L'/' && folder.back() != L'\\')
        folder += L'/';
    return folder + name;
}

bool importFile(const std::wstring& path)
{
    Dom doc;
    if (!doc.dom || mdlXMLDom_load(doc.dom, path.c_str()) != SUCCESS)
    {
        tell(L"Selected file is not valid dictionary xml file.", L"Error");
        return false;
    }
    Node schema;
    // A root of another name is released and treated as missing. std::exchange clears the member
    // before the free, so the destructor does not release the same handle again; the lookups below
    // then fail on the null schema and produce the message.
    if (mdlXMLDom_getRootElement(&schema.node, doc.dom) != SUCCESS || nodeName(schema.node) != FXMLDICT_SCHEMA)
        mdlXMLDomNode_free(std::exchange(schema.node, nullptr));
    checkChecksum(schema.node);
    Node header, table;
    if (!childByName(header, schema.node, L"Header"))
    {
        tell(L"Missing header information in dictionary xml file.", L"Error");
        return false;
    }
    if (!childByName(table, schema.node, L"FeatureTable"))
    {
        tell(L"Missing feature table node in dictionary xml file.", L"Error");
        return false;
    }
    int features = 0;
    // Only the count is wanted, for the progress display. Without one it is -1, which opens no bar
    // and is raised to 0 for the progress total, so a missing count does not hinder the import.
    fXmlDict_readHeader(header.node, nullptr, &features, nullptr, 0);
    MSDialog* bar = nullptr;
    if (gSettings.graphicsMode && features > FXMLDICT_BAR_ROWS)
        bar = mdlDialog_completionBarOpen((L"Importing Feature Table '" + fileNameOf(path) + L"'").c_str());
    ftmIO_startProgress(features > 0 ? features : 0, bar);
    // Features are read into a tree of their own and reach the forest only at the paste below.
    // That is why a file that nests too deeply can be given up halfway with the forest unchanged.
    fdict_::LoadTree tree(fileNameOf(path));
    Feature* last = nullptr;
    std::vector<std::wstring> refused;
    if (tree.root && tree.rows && fXmlDict_readNode(table.node, tree.rows, &last, &refused) != QX_SUCCESS)
    {
        // The progress display is closed before the message is shown; each way out after
        // ftmIO_startProgress has to end it.
        ftmIO_endProgress();
        tell((L"The dictionary xml file nests features more than " + std::to_wstring(FXMLDICT_MAX_DEPTH) +
              L" levels deep. Nothing was imported.")
                 .c_str(),
             L"Error");
        return false;
    }
    // what was read is imported even when a later node, the last one too, was left out
    if (last && gSettings.featureForest)
    {
        Feature* anchor = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
        tree.finish();
        Feature* chain = tree.root->pFirstChild;
        // The features now belong to the pasted chain, so the temporary root lets go of them
        // before tree goes out of scope.
        tree.root->pFirstChild = nullptr;
        // Without a selected feature the anchor id is 0, which pastes at the start of the forest.
        feature_pasteChainById(gSettings.featureForest, chain, anchor ? anchor->iId : 0, 12, true);
        featureTable_initialise();
        featureTable_setModifiedByFeature(gSettings.tableList, gSettings.featureForest, true);
    }
    ftmIO_endProgress();
    tellRefused(refused);
    return last && gSettings.featureForest;
}

} // namespace fxmldict_

void fXmlDict_writeFeature(XmlNodeRef element, XmlDomRef dom, const QXLIB_SYMBOLOGYFEATURE* feature)
{
    using namespace fxmldict_;
    if (!element || !dom || !feature)
        return;
    std::vector<std::string> lines;
    ftmIO_buildRowLines(feature, lines);
    // A row that does not have the full set of columns is not written, since names and lines are
    // paired by index. The element then stays empty, but fXmlDict_writeNode still appends it and
    // goes on to its children.
    if (lines.size() != FTMIO_COLUMNS)
        return;
    if (feature_isGroup(feature))
    {
        for (int i = 0; i < fxmldict_::kGroupColumns; ++i)
            mdlXMLDomElement_addAttribute(element, fxmldict_::kColumnNames[i], XMLDATATYPE_WIDESTRING,
                                          fileDict_wideName(lines[size_t(i)].c_str()).c_str());
        return;
    }
    if (feature->dialog.iType == QXFEATURE_TYPE_Separator)
    {
        for (int i : {3, 4, 5})
            addElement(element, dom, fxmldict_::kColumnNames[i], fileDict_wideName(lines[size_t(i)].c_str()));
        return;
    }
    for (int i = 0; i < FTMIO_COLUMNS; ++i)
    {
        addElement(element, dom, fxmldict_::kColumnNames[i], fileDict_wideName(lines[size_t(i)].c_str()));
        if (i == fxmldict_::kExtraInfoColumn)
            writeExtraInfo(element, dom, feature);
    }
}

bool fXmlDict_writeNode(XmlNodeRef parent, XmlDomRef dom, const QXLIB_SYMBOLOGYFEATURE* feature)
{
    using namespace fxmldict_;
    if (!parent || !dom || !feature)
        return false;
    const bool root = feature->pParent == nullptr;
    // The root is exempt from the flag test, as the document needs its FeatureTable element. For
    // another flagged feature the children are written straight into parent, in order, at the
    // point where it would have stood.
    if (!root && isLeftOut(feature))
    {
        for (const Feature* child = feature->pFirstChild; child; child = child->pNext)
            if (!fXmlDict_writeNode(parent, dom, child))
                return false;
        return true;
    }
    Node node;
    mdlXMLDom_createElement(&node.node, dom,
                            root ? L"FeatureTable" : feature_isGroup(feature) ? L"FolderNode" : L"FeatureNode");
    if (!node.node)
        return false;
    fXmlDict_writeFeature(node.node, dom, feature);
    if (mdlXMLDomElement_appendChild(parent, node.node) != SUCCESS)
        return false;
    // The root is not stepped, just as the header's NumberOfFeatures does not include it.
    if (!root)
        ftmIO_stepProgress();
    for (const Feature* child = feature->pFirstChild; child; child = child->pNext)
        if (!fXmlDict_writeNode(node.node, dom, child))
            return false;
    return true;
}

void fXmlDict_writeHeader(XmlNodeRef schema, XmlDomRef dom, const FEATURE_TABLE_INFO* info)
{
    using namespace fxmldict_;
    if (!schema || !dom || !info)
        return;
    Node header(qxXMLDomElement_addElementMSWCharP("Header", L"", schema, dom));
    if (!header.node)
        return;
    wchar_t type[256];
    std::swprintf(type, std::size(type), L"Quillmarsh V%d %s;", FDICT_FORMAT, FDICT_BANNER);
    addElement(header.node, dom, "Type", type);
    // Counting starts at the root's first child, so the number covers the nodes below FeatureTable
    // and not the table itself. The import uses it as its progress total.
    addElement(header.node, dom, "NumberOfFeatures",
               decimal(info->pRoot ? countWritten(info->pRoot->pFirstChild) : 0));
    addElement(header.node, dom, "NumberOfDBColumns", decimal(FTMIO_COLUMNS));
    addElement(header.node, dom, "Description", fieldText(info->cDescrA, sizeof info->cDescrA));
    addElement(header.node, dom, "Created", fieldText(info->cCreatedA, sizeof info->cCreatedA));
    addElement(header.node, dom, "Modified", fieldText(info->cModifiedA, sizeof info->cModifiedA));
    addElement(header.node, dom, "CompanyName", fieldText(gSettings.companyName, sizeof gSettings.companyName));
    addElement(header.node, dom, "DictVersion", fieldText(info->cVersionA, sizeof info->cVersionA));
    const std::string vornel(info->cIsVORNELA, strnlen(info->cIsVORNELA, sizeof info->cIsVORNELA));
    addElement(header.node, dom, "AdditionalFlags",
               fDict_isVornelText(vornel.c_str()) ? L"VORNEL=True\n" : L"VORNEL=False");
}

QXLIB_SYMBOLOGYFEATURE* fXmlDict_readFolderNode(XmlNodeRef element, FTMIO_IMPORT* rows)
{
    using namespace fxmldict_;
    if (!element || !rows)
        return nullptr;
    std::vector<std::wstring> names, values;
    for (int i = 0; i < fxmldict_::kGroupColumns; ++i)
    {
        bool present = false;
        std::wstring value = attributeText(element, fxmldict_::kColumnNames[i], &present);
        // An empty attribute is accepted; only an absent one refuses the folder. All six are
        // collected before anything is attached, so a refusal here leaves the import untouched.
        if (!present)
            return nullptr;
        names.push_back(fxmldict_::kColumnNames[i]);
        values.push_back(value);
    }
    return attachRow(rows, names, values);
}

QXLIB_SYMBOLOGYFEATURE* fXmlDict_readFeatureNode(XmlNodeRef element, FTMIO_IMPORT* rows)
{
    using namespace fxmldict_;
    if (!element || !rows)
        return nullptr;
    std::vector<std::wstring> names, values;
    XmlNodeListRef list = nullptr;
    if (mdlXMLDomNode_getChildNodes(&list, element) == SUCCESS)
    {
        XmlNodeRef child = nullptr;
        while (mdlXMLDomNodeList_getNextNode(&child, list) == SUCCESS)
        {
            // Takes over the handle at once, so the continue below releases it as well.
            Node column(child);
            const std::wstring name = nodeName(child);
            if (name.empty() || name == L"XMLExtraInfo")
                continue;
            // an empty element is an empty column: the writer writes an empty element type
            // list so, and the row reader tells an empty Match_Types from a missing one
            std::wstring value;
            // The result is ignored on purpose: false also stands for an empty value, and value
            // has been cleared by then, so the column is stored empty.
            xmlToolsGetNodeValueSafe(child, value);
            names.push_back(name);
            values.push_back(value);
        }
        mdlXMLDomNodeList_free(list);
    }
    return attachRow(rows, names, values);
}

int fXmlDict_readNode(XmlNodeRef table, FTMIO_IMPORT* rows, QXLIB_SYMBOLOGYFEATURE** last,
                      std::vector<std::wstring>* refused)
{
    using namespace fxmldict_;
    if (last)
        *last = nullptr;
    if (!table || !rows)
        return QX_ERROR;
    // the open child lists from the table down to the folder being read: a file may nest
    // folders far deeper than the stack would allow recursion
    std::vector<XmlNodeListRef> open;
    auto descend = [&open](XmlNodeRef element) {
        XmlNodeListRef list = nullptr;
        if (mdlXMLDomNode_getChildNodes(&list, element) == SUCCESS)
            open.push_back(list);
    };
    descend(table);
    int status = QX_SUCCESS;
    while (!open.empty() && status == QX_SUCCESS)
    {
        XmlNodeRef child = nullptr;
        // A list keeps its own position. When the innermost one is used up it is freed and
        // dropped, and the next turn carries on in the enclosing folder right after the finished
        // one: a folder F holding A, followed by B, is read as F, A, B.
        if (mdlXMLDomNodeList_getNextNode(&child, open.back()) != SUCCESS)
        {
            mdlXMLDomNodeList_free(open.back());
            open.pop_back();
            continue;
        }
        Node node(child);
        const std::wstring name = nodeName(child);
        const bool folder = name == L"FolderNode";
        // Other elements are passed over silently. They are neither reported as refused nor
        // stepped, since the header did not count them.
        if (!folder && name != L"FeatureNode")
            continue;
        Feature* read = folder ? fXmlDict_readFolderNode(child, rows) : fXmlDict_readFeatureNode(child, rows);
        // Refused nodes are stepped too, because they are part of the announced total.
        ftmIO_stepProgress();
        if (!read && refused)
            refused->push_back(describeNode(child, folder));
        // The status ends the loop and *last keeps the feature before this one. What was attached
        // so far stays in the import, so the caller has to discard the tree on QX_ERROR.
        if (read && depthOf(read) > FXMLDICT_MAX_DEPTH)
            status = QX_ERROR;
        else if (read && last)
            *last = read;
        // A refused folder is opened all the same, so its children are still tried and reported
        // one by one.
        if (folder)
            descend(child);
    }
    // Has something to free only when the depth limit stopped the reading; otherwise the loop has
    // already emptied the stack.
    for (XmlNodeListRef list : open)
        mdlXMLDomNodeList_free(list);
    return status;
}

bool fXmlDict_readHeader(XmlNodeRef header, int version[3], int* featureCount, wchar_t* companyName,
                         int companyChars)
{
    using namespace fxmldict_;
    // Every output gets its default before the first return, so a caller may read them even when
    // the result is false.
    if (version)
        version[0] = version[1] = version[2] = 0;
    if (featureCount)
        *featureCount = -1;
    if (companyName && companyChars > 0)
        companyName[0] = L'\0';
    if (!header)
        return false;
    const std::wstring type = childText(header, L"Type");
    const size_t at = type.find(L"Version ");
    int numbers[3] = {0, 0, 0};
    // The 8 skips the characters of "Version ". One number is enough to succeed and the others
    // stay 0: a text with Version 3.1 gives 3, 1, 0.
    const bool versioned =
        at != std::wstring::npos &&
        std::swscanf(type.c_str() + at + 8, L"%d.%d.%d", &numbers[0], &numbers[1], &numbers[2]) >= 1;
    if (version)
        std::copy(std::begin(numbers), std::end(numbers), version);
    Node count;
    std::wstring text;
    if (featureCount && childByName(count, header, L"NumberOfFeatures") && xmlToolsGetNodeValueSafe(count.node, text))
        *featureCount = int(std::wcstol(text.c_str(), nullptr, 10));
    if (companyName && companyChars > 0)
    {
        const std::wstring company = childText(header, L"CompanyName");
        // wcsncpy adds no terminator when the name fills the space, so the last character is set
        // separately.
        std::wcsncpy(companyName, company.c_str(), size_t(companyChars - 1));
        companyName[companyChars - 1] = L'\0';
    }
    return versioned;
}

bool xmlToolsGetNodeValueSafe(XmlNodeRef node, std::wstring& value)
{
    value.clear();
    // Asks for the length with a null buffer first, then fetches the text into a buffer with one
    // more character for the terminator. An empty value gives false just as a missing one does, so
    // callers that accept empty texts look at value instead.
    int length = 0;
    if (!node || mdlXMLDomNode_getValue(nullptr, &length, node) != SUCCESS || length <= 0)
        return false;
    std::wstring text(size_t(length) + 1, L'\0');
    int room = length + 1;
    if (mdlXMLDomNode_getValue(text.data(), &room, node) != SUCCESS)
        return false;
    value = text.c_str();
    return !value.empty();
}

bool fXmlDict_getNodeXmlText(XmlNodeRef node, std::wstring& text)
{
    text.clear();
    int length = 0;
    if (!node || mdlXMLDomNode_getXmlText(nullptr, &length, node) != SUCCESS || length <= 0)
        return false;
    std::wstring buffer(size_t(length) + 1, L'\0');
    int room = length + 1;
    if (mdlXMLDomNode_getXmlText(buffer.data(), &room, node) != SUCCESS)
        return false;
    text = buffer.c_str();
    return true;
}

bool fXmlDict_saveTable(const FEATURE_TABLE_INFO* info, const wchar_t* path)
{
    using namespace fxmldict_;
    if (!info || !path || !path[0])
        return false;
    int asked = 0;
    for (;;)
    {
        // Each attempt starts over with a new temporary file and a newly built document; nothing
        // is carried across except asked, which the question keeps between its calls.
        const SaveResult result = saveBeside(info, path);
        if (result == SaveResult::Saved)
            return true;
        if (result == SaveResult::NotBuilt || fileDict_askSaveRetry(&asked, path) == 4)
            return false;
    }
}

bool fXmlDict_saveTableList(QXLIB_LINKEDLISTNODE* list, const wchar_t* folder)
{
    using namespace fxmldict_;
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit() || !list)
        return true;
    const std::wstring target = folder ? std::wstring(folder) : dictFolder();
    const int count = qxList_getSize(list);
    for (int i = 1; i <= count; ++i)   // 0 is the list's head
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
        if (!info)
            continue;
        const std::wstring name = fieldText(info->cShortNameA, sizeof info->cShortNameA);
        // A copy, so that a root found by name is used for this save only and the record in the
        // list is not changed. The mark below is therefore set through info, not through the copy.
        FEATURE_TABLE_INFO table = *info;
        if (!table.pRoot)
            table.pRoot = ftm_findFeatureListByTableName(list, name.c_str());
        if (!table.pRoot)
        {
            errorMsg_logMessage(TEXT("Couldn't save dictionary file: the current feature table is empty."), -97, 3,
                                false);
            continue;
        }
        // a table not written stays marked, so it is offered for export again
        if (fXmlDict_saveTable(&table, inFolder(target, name + L".xml").c_str()))
            featureTable_setModifiedByTable(info, false);
    }
    return true;
}

bool fXmlDict_exportTables()
{
    using namespace fxmldict_;
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit() || !fteDialog_getDBP())
        return true;
    const int count = gSettings.tableList ? qxList_getSize(gSettings.tableList) : 0;
    if (count <= 0)
    {
        errorMsg_logMessage(TEXT("No feature tables are currently loaded"), -97, 3, false);
        return true;
    }
    const std::wstring folder = dictFolder();
    if (count == 1)
    {
        auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, 1));
        WChar path[MAXFILELENGTH] = {};
        const std::wstring proposed =
            inFolder(folder, fieldText(info->cShortNameA, sizeof info->cShortNameA) + L".xml");
        // The buffer starts zeroed and at most MAXFILELENGTH - 1 characters are copied, so a long
        // proposal is cut but still terminated.
        std::wcsncpy(path, proposed.c_str(), MAXFILELENGTH - 1);
        FileOpenParams params{};
        params.defaultFile = L"*.xml";
        params.defaultFilter = L"*.xml";
        params.filterList = L"*.xml,XML File [*.xml],";
        // Points into folder, which must stay alive until the dialog has returned.
        params.defaultDir = folder.c_str();
        params.title = L"Specify XML file...";
        if (qxDialog_requestSingleFileExt(path, &params) == QX_SUCCESS)
            fXmlDict_saveTable(info, path);
        return true;
    }
    WChar chosen[MAXFILELENGTH] = {};
    if (qxDialog_requestSingleDir(chosen, folder.c_str(), L"Quillmarsh Dictionary Output Directory", 0) == QX_SUCCESS)
        fXmlDict_saveTableList(gSettings.tableList, chosen);
    return true;
}

bool fXmlDict_importDictionary()
{
    using namespace fxmldict_;
    if (!loginDialog_loggedIn() || !tools_allowFeatureEdit())
        return false;
    WChar path[MAXFILELENGTH] = {};
    // The temporary from dictFolder() lives until the whole call has finished, so its pointer is
    // valid for the dialog. Cancelling counts as nothing imported.
    if (qxDialog_requestSingleFileWithDir(path, L"*.xml", L"*.xml,Feature Xml Dictionary [*.xml]", dictFolder().c_str(),
                                          L"Import Quillmarsh Dictionary File", false, 0) != QX_SUCCESS)
        return false;
    return importFile(path);
}
