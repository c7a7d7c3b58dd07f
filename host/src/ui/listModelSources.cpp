/* Lists the host fills from a design file: tag sets, text styles, fonts, dimension
   styles, and the level-list synchronisation of symbology list models. */
#include <algorithm>
#include <cwchar>
#include <string>
#include <vector>
#include "mdlColor.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "../dgn/dgnInternal.h"

using namespace dgn;

namespace {

// A null model falls back to the active one, so callers may pass null to mean the current design.
DgnFile* fileOf(DgnModelRefP model)
{
    return mdlModelRef_getDgnFile(model ? model : mdlModelRef_getActive());
}

// A name already in out is skipped, so calls for several files merge into one list where the first
// appearance decides the place: A, B in out and a table holding B, C give A, B, C. The comparison
// is exact, so names that differ in case both stay.
void tableNames(std::vector<std::wstring>& out, DgnFile* file, int table)
{
    // The count test also keeps the lookup below from creating an empty table in the file.
    if (!file || !file->tables.count(table))
        return;
    for (const TableEntry& e : file->tables[table])
        if (std::find(out.begin(), out.end(), e.name) == out.end())
            out.push_back(e.name);
}

// Context passed through the traversal's void pointer; out belongs to the caller and must outlive
// the traversal.
struct LibraryNames
{
    std::vector<std::wstring>* out;
    int                        table;
};

// Returns 0 whether or not the library opens, so one that cannot be opened simply adds no names.
int addLibraryNames(const MSWChar* path, void* data)
{
    auto* s = static_cast<LibraryNames*>(data);
    DgnFileP lib = nullptr;
    if (mdlDgnFileObj_open(&lib, path, true) != SUCCESS)
        return 0;
    // The names are copied into out, which is why the library can be freed straight after.
    tableNames(*s->out, lib, s->table);
    mdlDgnFileObj_free(&lib);
    return 0;
}

/* kind 2 (and the V8i hosts' 3) adds the DGN libraries' names after the file's own */
std::vector<std::wstring> styleNames(DgnFile* file, int table, int kind)
{
    std::vector<std::wstring> names;
    tableNames(names, file, table);
    if (kind & 2)
    {
        LibraryNames s{&names, table};
        mdlDgnLib_traverse(1, addLibraryNames, &s);
    }
    return names;
}

// insertMember makes the slot and reports its index, which setMember then needs to fill in the
// text.
StringList* toStringList(const std::vector<std::wstring>& names)
{
    StringList* list = mdlStringList_create(0, 1);
    for (const std::wstring& n : names)
    {
        long index = 0;
        mdlStringList_insertMember(&index, list, -1, 1);
        mdlStringList_setMember(list, index, n.c_str(), nullptr);
    }
    return list;
}

ListRow* appendRow(ListModel* model)
{
    ListRow* row = mdlListRow_create(model);
    mdlListModel_addRow(model, row);
    return row;
}

} // namespace

// Kind 0 keeps the libraries out, so the list holds the file's own tag sets. Null means there is
// no file; a file without tag sets gives a list with no members.
StringList* mdlTagSet_getNameList(DgnModelRefP model)
{
    DgnFile* file = fileOf(model);
    return file ? toStringList(styleNames(file, DGNTABLE_TagSet, 0)) : nullptr;
}

StringList* mdlTextStyle_getNameList(DgnModelRefP model, int kind)
{
    DgnFile* file = fileOf(model);
    return file ? toStringList(styleNames(file, DGNTABLE_TextStyle, kind)) : nullptr;
}

// A file without a font table still yields a model, just one with no rows.
ListModel* mdlFont_createNameListModel(DgnModelRefP model, int numColumns)
{
    DgnFile* file = fileOf(model);
    ListModel* list = file ? mdlListModel_create(numColumns) : nullptr;
    if (!list || !file->tables.count(DGNTABLE_Font))
        return list;
    for (const TableEntry& e : file->tables[DGNTABLE_Font])
    {
        ListRow* row = appendRow(list);
        mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), e.name.c_str(), true);
        // The second column is optional: the font number is stored when the row has a cell for it.
        if (ListCell* number = mdlListRow_getCellAtIndex(row, 1))
            mdlListCell_setLongValue(number, long(e.id));
    }
    return list;
}

ListModel* mdlDimStyle_createListModel(DgnModelRefP model, int kind, int options)
{
    DgnFile* file = fileOf(model);
    if (!file)
        return nullptr;
    std::vector<std::wstring> names = styleNames(file, DGNTABLE_DimStyle, kind);
    // Sorting mixes library names in with the file's own; otherwise the file's come first. Strings
    // compare by character value, so "Zeta" goes before "alpha".
    if (options & DIMSTYLE_LIST_SORTED)
        std::stable_sort(names.begin(), names.end());
    ListModel* list = mdlListModel_create(1);
    for (const std::wstring& n : names)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(appendRow(list), 0);
        mdlListCell_setStringValue(cell, n.c_str(), true);
        UInt32 id = 0;
        // The id is looked up in this file, so a style known just from a library has none and its
        // info field is left unset.
        if ((options & DIMSTYLE_LIST_ID_IN_INFO) && mdlDgnFileObj_findTableEntry(&id, file, DGNTABLE_DimStyle, n.c_str()) == SUCCESS)
            mdlListCell_setInfoField(cell, 0, Int32(id));
    }
    return list;
}

StatusInt mdlLevelList_synchListModel(MSDialog* dialog, ListModel* model, DgnModelRefP modelRef, LevelId level, int attribute)
{
    // Attribute 2 (colour) goes to info field 0, 8 (style) to 1, 4 (weight) to 2 and 0x10 to 3.
    // Other values give -1 and are rejected below.
    int field = attribute == 2 ? 0 : attribute == 8 ? 1 : attribute == 4 ? 2 : attribute == 0x10 ? 3 : -1;
    if (!dialog || !model || field < 0)
        return MDLERR_BADARG;
    Int32 value = 0;
    // The null level is not an error: it leaves the value at 0.
    if (level != LEVEL_NULL_ID)
    {
        const LevelEntry* e = findLevel(fileOf(modelRef), level);
        if (!e)
            return MDLERR_NOTFOUND;
        // For attribute 4 on a level of weight 5, field is 2 and value 5. Field 3 takes nothing
        // from the level and stores 0.
        value = field == 0 ? Int32(e->color) : field == 1 ? e->style : field == 2 ? Int32(e->weight) : 0;
    }
    /* the ByLevel row stays the combo's -1; it shows the level's value as the real host
       draws it, here the attribute's info field */
    ListRow* row = mdlListModel_getRowCount(model) ? mdlListModel_getRowAtIndex(model, 0) : appendRow(model);
    ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
    // An existing first row becomes the ByLevel row whatever it held. One info field is written
    // per call, so calls for colour, style and weight build up side by side in the same cell.
    mdlListCell_setLongValue(cell, -1);
    mdlListCell_setDisplayText(cell, L"ByLevel");
    return mdlListCell_setInfoField(cell, field, value);
}

/* ---- level lists: the rows of symbology combo boxes ---------------------------------- */

namespace {

ListRow* appendTextRow(ListModel* model, const std::wstring& text, long value)
{
    ListRow* row = appendRow(model);
    ListCell* cell = mdlListRow_getCellAtIndex(row, 0);
    mdlListCell_setDisplayText(cell, text.c_str());
    mdlListCell_setLongValue(cell, value);
    return row;
}

/* ByLevel and ByCell when asked, then the numbers 0 to last */
void appendNumberRows(ListModel* model, int last, bool byLevelAndCell)
{
    // The negative values keep these two rows distinct from the numbered ones, whose value equals
    // their number.
    if (byLevelAndCell)
    {
        appendTextRow(model, L"ByLevel", -1);
        appendTextRow(model, L"ByCell", -2);
    }
    for (int i = 0; i <= last; ++i)
        appendTextRow(model, std::to_wstring(i), i);
}

} // namespace

// Rows are appended to those the model already has. The model is checked before the file, so a bad
// one returns MDLERR_BADARG even when there is no design file.
StatusInt mdlLevelList_populateListModel(ListModel* model, DgnModelRefP modelRef, int attribute, UInt32 options,
                                         UInt32 flags)
{
    (void)options;
    DgnFile* file = fileOf(modelRef);
    if (!model || mdlListModel_getColumnCount(model) < 1)
        return MDLERR_BADARG;
    if (!file)
        return MDLERR_NOMODEL;
    switch (attribute)
    {
    case LEVELLIST_NAMES:
        for (const LevelEntry& e : file->levels)
        {
            ListCell* cell = mdlListRow_getCellAtIndex(appendRow(model), 0);
            mdlListCell_setStringValue(cell, e.name.c_str(), true);
            mdlListCell_setInfoField(cell, 0, Int32(e.id));
        }
        return SUCCESS;
    case LEVELLIST_COLORS:
    case LEVELLIST_FILLS:
        // Makes 258 rows: ByLevel, ByCell and the indices 0 to 255.
        appendNumberRows(model, 255, true);
        if (flags & LEVELLIST_WITH_TRUECOLORS)
            for (size_t i = 0; i < file->extColors.size(); ++i)
            {
                const ExtendedColor& c = file->extColors[i];
                // Book colours get no row but still count in i, so values remain positions in
                // extColors: if entry 0 is from a book, entry 1 is the first row and carries
                // COLOR_EXTENDED_BASE + 1.
                if (!c.book.empty())
                    continue;
                wchar_t text[32];
                swprintf(text, 32, L"(%d,%d,%d)", c.rgb[0], c.rgb[1], c.rgb[2]);
                appendTextRow(model, text, long(COLOR_EXTENDED_BASE + i));
            }
        return SUCCESS;
    case LEVELLIST_LINESTYLES:
        // Numbers 0 to 7 without ByLevel or ByCell, then the file's named styles carrying their
        // table ids.
        appendNumberRows(model, 7, false);
        if (file->tables.count(DGNTABLE_LineStyle))
            for (const TableEntry& e : file->tables[DGNTABLE_LineStyle])
                appendTextRow(model, e.name, long(e.id));
        return SUCCESS;
    case LEVELLIST_WEIGHTS:
        appendNumberRows(model, 31, true);
        return SUCCESS;
    default:
        return MDLERR_BADARG;
    }
}
