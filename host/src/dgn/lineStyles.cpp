/* Named line styles: the line-style table of a design file and of the DGN libraries. */
#include <cstring>
#include <cwctype>
#include "core/hostUtil.h"
#include "dgn/namedTables.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"
#include "mdlElement.h"

namespace dgn {

static bool sameNoCase(const std::wstring& a, const MSWChar* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    // Both strings must end together, so a mere prefix is not a match: "dash" against "dashed"
    // stops at i = 4 with 'e' left over.
    return i == a.size() && !b[i];
}

const TableEntry* findNamedEntry(DgnFile* file, int table, const MSWChar* name)
{
    // The table must be known to exist before it is indexed, since indexing a standard map with a
    // missing key would insert an empty table.
    if (!file || !name || !file->tables.count(table))
        return nullptr;
    for (const TableEntry& e : file->tables[table])
        if (sameNoCase(e.name, name))
            return &e;
    return nullptr;
}

const TableEntry* findNumberedEntry(DgnFile* file, int table, UInt32 id)
{
    if (!file || !file->tables.count(table))
        return nullptr;
    for (const TableEntry& e : file->tables[table])
        if (e.id == id)
            return &e;
    return nullptr;
}

namespace {
// Carries the search through the untyped data pointer of mdlDgnLib_traverse; it lives on the
// caller's stack for the length of that call.
struct LibrarySearch
{
    TableEntry*    out;
    int            table;
    const MSWChar* name;
};

int searchLibrary(const MSWChar* path, void* data)
{
    auto* s = static_cast<LibrarySearch*>(data);
    DgnFileP lib = nullptr;
    // A library that cannot be opened counts as a miss and does not fail the search.
    if (mdlDgnFileObj_open(&lib, path, true) != SUCCESS)
        return 0;
    const TableEntry* e = findNamedEntry(lib, s->table, s->name);
    // The entry belongs to the library's table, so it is copied out before the library is freed.
    // After that, e serves only as a found flag.
    if (e)
        *s->out = *e;
    mdlDgnFileObj_free(&lib);
    return e ? 1 : 0;
}
} // namespace

bool findNamedEntryInLibraries(TableEntry* out, int table, const MSWChar* name)
{
    LibrarySearch s{out, table, name};
    // 1 is what searchLibrary returns for a hit; on a miss *out is left as it was.
    return mdlDgnLib_traverse(1, searchLibrary, &s) == 1;
}

} // namespace dgn

using namespace dgn;

const MSWChar* LineStyleManager::GetNameFromNumber(Int32 number, DgnFileP file)
{
    // Negative numbers are refused before the cast, which would turn -1 into 4294967295 and look
    // that up. The returned pointer refers to the string inside the table entry, so callers copy
    // it if they need it longer.
    const TableEntry* e = number < 0 ? nullptr : findNumberedEntry(file, DGNTABLE_LineStyle, UInt32(number));
    return e ? e->name.c_str() : nullptr;
}

StatusInt mdlLineStyle_nameFromNumber(MSWChar* name, int size, Int32 style, DgnModelRefP model)
{
    if (!name || size <= 0)
        return MDLERR_BADARG;
    // Set first so that a failed lookup leaves an empty name and not old text.
    name[0] = 0;
    DgnModel* m = modelOf(model);
    const MSWChar* found = m ? LineStyleManager::GetNameFromNumber(style, m->file) : nullptr;
    if (!found)
        return MDLERR_BADARG;
    std::wcsncpy(name, found, size_t(size) - 1);
    name[size - 1] = 0;
    return SUCCESS;
}

// A single digit from 0 to 7 is answered without any table, so "3" gives number 3 even with no
// model. Other names, "8" and "03" among them, are looked up in the model's file, then in the
// libraries if option is 1.
StatusInt mdlLineStyle_nameQuery(LineStyleNameInfo* info, const MSWChar* name, DgnModelRefP model, int option)
{
    if (!info || !name)
        return MDLERR_BADARG;
    /* the standard styles are named by their digit */
    if (name[0] >= L'0' && name[0] <= L'7' && !name[1])
    {
        *info = {Int32(name[0] - L'0'), 0, {name[0], 0}};
        return SUCCESS;
    }
    DgnModel* m = modelOf(model);
    // Declared at this level because e may point to it until the end of the function.
    TableEntry found;
    const TableEntry* e = findNamedEntry(m ? m->file : nullptr, DGNTABLE_LineStyle, name);
    bool fromLibrary = false;
    // Libraries are searched only after the file has missed, so the file's own style wins. The
    // comma joins both assignments into the one statement that the if governs.
    if (!e && option == 1 && findNamedEntryInLibraries(&found, DGNTABLE_LineStyle, name))
        e = &found, fromLibrary = true;
    if (!e)
        return MDLERR_NOTFOUND;
    // For a library hit this is the id from the library's table, and fromLibrary tells the caller
    // so.
    info->number = Int32(e->id);
    info->fromLibrary = fromLibrary ? 1 : 0;
    hostUtil::copyOut(info->name, MAX_LINESTYLE_NAME_LENGTH + 1, e->name);
    return SUCCESS;
}

StatusInt mdlLineStyle_numberFromName(Int32* number, const MSWChar* name, DgnModelRefP model, bool searchLibraries)
{
    if (!number || !name)
        return MDLERR_BADARG;
    LineStyleNameInfo info;
    StatusInt st = mdlLineStyle_nameQuery(&info, name, model, searchLibraries ? 1 : 0);
    // The caller's number changes only on success, which mdlElement_setLineStyle relies on when it
    // passes in its default.
    if (st == SUCCESS)
        *number = info.number;
    return st;
}

StatusInt mdlLineStyle_extractParams(LineStyleParams* params, const MSElement* el)
{
    if (!params || !el)
        return MDLERR_BADARG;
    *params = LineStyleParams{};
    const LinkageHeader* h = mdlLinkage_find(el, LINKAGEID_LineStyleParams);
    // An element without the linkage, or with one under 8 words (16 bytes), is not an error: the
    // caller gets default params.
    if (!h || mdlLinkage_getWords(h) < 8)
        return SUCCESS;
    // The payload starts after 4 header bytes: modifiers in bytes 4 to 7, scale in bytes 8 to 15,
    // as mdlElement_setLineStyle writes them. memcpy avoids any demand on alignment.
    const UInt8* p = reinterpret_cast<const UInt8*>(h) + 4;
    std::memcpy(&params->modifiers, p, 4);
    std::memcpy(&params->scale, p + 4, 8);
    return SUCCESS;
}

// Either output may be null. A style without a name of its own gives an empty name with SUCCESS,
// so callers must test name[0].
StatusInt mdlElement_getLineStyle(MSWChar* name, LineStyleParams* params, const MSElement* el, DgnModelRefP model)
{
    if (!el)
        return MDLERR_BADARG;
    if (params)
        mdlLineStyle_extractParams(params, el);
    if (!name)
        return SUCCESS;
    name[0] = 0;
    Int32 style = 0;
    if (mdlElement_getSymbology(nullptr, nullptr, &style, el) != SUCCESS || style == STYLE_BYLEVEL ||
        style == STYLE_BYCELL || style < 0)
        return SUCCESS;
    // Styles 0 to 7 are named by their digit, so 5 becomes "5", which mdlLineStyle_nameQuery turns
    // back into 5.
    if (style <= 7)
    {
        name[0] = MSWChar(L'0' + style);
        name[1] = 0;
        return SUCCESS;
    }
    const MSWChar* custom =
        LineStyleManager::GetNameFromNumber(style, mdlModelRef_getDgnFile(model ? model : mdlModelRef_getActive()));
    if (custom)
    {
        size_t i = 0;
        for (; custom[i] && i < MAX_LINESTYLE_NAME_LENGTH; ++i)
            name[i] = custom[i];
        // i can reach MAX_LINESTYLE_NAME_LENGTH, so the caller's buffer needs one character more
        // than that.
        name[i] = 0;
    }
    return SUCCESS;
}

StatusInt mdlElement_setLineStyle(MSElement* el, DgnModelRefP model, Int32 styleNumber, const MSWChar* name,
                                  const LineStyleParams* params)
{
    if (!el)
        return MDLERR_BADARG;
    // A non-empty name overrides styleNumber. It is resolved before the element is touched, so an
    // unknown name leaves the element unchanged.
    Int32 number = styleNumber;
    if (name && *name &&
        mdlLineStyle_numberFromName(&number, name, model ? model : mdlModelRef_getActive(), true) != SUCCESS)
        return MDLERR_NOTFOUND;
    mdlElement_setSymbology(el, nullptr, nullptr, &number);
    // The old params go before the early return below, so a style set without modifiers does not
    // inherit the previous style's scale.
    mdlLinkage_deleteFromElement(el, LINKAGEID_LineStyleParams);
    if (!params || !params->modifiers)
        return SUCCESS;
    UInt8 linkage[16] = {};
    auto* h = reinterpret_cast<LinkageHeader*>(linkage);
    h->primaryID = LINKAGEID_LineStyleParams;
    // 8 words of 2 bytes match the 16-byte buffer and are the least that
    // mdlLineStyle_extractParams accepts.
    mdlLinkage_setWords(h, 8);
    std::memcpy(linkage + 4, &params->modifiers, 4);
    std::memcpy(linkage + 8, &params->scale, 8);
    return mdlElement_appendAttributes(el, int(sizeof linkage), linkage);
}
