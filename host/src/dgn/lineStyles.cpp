/* Named line styles: the line-style table of a design file and of the DGN libraries. */
#include <cwctype>
#include "core/hostUtil.h"
#include "dgn/namedTables.h"
#include "mdlLineStyle.h"
#include "mdlModelRef.h"

namespace dgn {

static bool sameNoCase(const std::wstring& a, const MSWChar* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(a[i]) != std::towlower(b[i]))
            return false;
    return i == a.size() && !b[i];
}

const TableEntry* findNamedEntry(DgnFile* file, int table, const MSWChar* name)
{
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
    if (mdlDgnFileObj_open(&lib, path, true) != SUCCESS)
        return 0;
    const TableEntry* e = findNamedEntry(lib, s->table, s->name);
    if (e)
        *s->out = *e;
    mdlDgnFileObj_free(&lib);
    return e ? 1 : 0;
}
} // namespace

bool findNamedEntryInLibraries(TableEntry* out, int table, const MSWChar* name)
{
    LibrarySearch s{out, table, name};
    return mdlDgnLib_traverse(1, searchLibrary, &s) == 1;
}

} // namespace dgn

using namespace dgn;

const MSWChar* LineStyleManager::GetNameFromNumber(Int32 number, DgnFileP file)
{
    const TableEntry* e = number < 0 ? nullptr : findNumberedEntry(file, DGNTABLE_LineStyle, UInt32(number));
    return e ? e->name.c_str() : nullptr;
}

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
    TableEntry found;
    const TableEntry* e = findNamedEntry(m ? m->file : nullptr, DGNTABLE_LineStyle, name);
    bool fromLibrary = false;
    if (!e && option == 1 && findNamedEntryInLibraries(&found, DGNTABLE_LineStyle, name))
        e = &found, fromLibrary = true;
    if (!e)
        return MDLERR_NOTFOUND;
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
    if (st == SUCCESS)
        *number = info.number;
    return st;
}
