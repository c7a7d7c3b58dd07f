/* The level list of dialogs: one row per level name over a model and, when asked, its
   references; levels in use are shown in font 3 with the used mark. */
#include <cwchar>
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxLevel.h"

static const int   kUsedFont = 3;
static const Int32 kUsedIcon = -77;

// State of one list build. The model changes with each reference visited, while the list and the
// row count carry on across them.
struct LevelListContext
{
    ListModel*   list;
    DgnModelRefP model;
    int          nameColumn, codeColumn, descriptionColumn, markColumn;   /* -1: absent */
    int          columns;
    bool         markUsed;
    int          rows;
};

// Gives a cell the look of a level in use; the mark cell also gets the icon, with a blank as its
// text.
static void markCell(ListCell* cell, bool isMark)
{
    if (!cell)
        return;
    mdlListCell_setFont(cell, kUsedFont);
    if (isMark)
    {
        mdlListCell_setIcon(cell, RTYPE_Icon, kUsedIcon, mdlSystem_getCurrMdlDesc());
        mdlListCell_setDisplayText(cell, L" ");
    }
}

static void markRow(LevelListContext& ctx, ListRow* row)
{
    for (int c = 0; c < ctx.columns; ++c)
        markCell(mdlListRow_getCellAtIndex(row, c), c == ctx.markColumn);
}

// Compares exactly, case included, and scans from the first row, so a build's cost grows with the
// square of the number of names.
static int findName(const LevelListContext& ctx, const wchar_t* name)
{
    for (int r = 0, n = mdlListModel_getRowCount(ctx.list); r < n; ++r)
    {
        const MSWChar* have = mdlListCell_getStringValue(
            mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(ctx.list, r), ctx.nameColumn));
        if (have && wcscmp(have, name) == 0)
            return r;
    }
    return -1;
}

static void addLevel(LevelListContext& ctx, LevelId id)
{
    wchar_t name[512], description[512];
    qxLevel_getNameFromId(name, id, ctx.model, true, true);
    bool used = false;
    if (ctx.markUsed)
        mdlLevel_isUsed(&used, ctx.model, id);
    // Levels of the same name share one row. If "Walls" is in the root and in a reference, the row
    // keeps the code and description of the model visited first; in a list with a mark column, use
    // in a later model still marks it.
    int existing = findName(ctx, name);
    if (existing >= 0)
    {
        if (used && ctx.markColumn >= 0)
            markRow(ctx, mdlListModel_getRowAtIndex(ctx.list, existing));
        return;
    }
    // The row joins the list after its cells are filled, so the name search meets finished rows
    // only. A level whose row cannot be created is skipped.
    ListRow* row = mdlListRow_create(ctx.list);
    if (!row)
        return;
    ListCell* cell = mdlListRow_getCellAtIndex(row, ctx.nameColumn);
    mdlListCell_setStringValue(cell, name, true);
    if (used)
        markCell(cell, false);
    if (ctx.codeColumn >= 0)
    {
        UInt32 code = 0;
        wchar_t text[16];
        mdlLevel_getCode(&code, ctx.model, id);
        swprintf(text, 16, L"%u", code);
        cell = mdlListRow_getCellAtIndex(row, ctx.codeColumn);
        mdlListCell_setDisplayText(cell, text);
        // The number is stored beside its text, so the code can be read back without parsing.
        mdlListCell_setLongValue(cell, long(code));
        if (used)
            markCell(cell, false);
    }
    if (ctx.descriptionColumn >= 0)
    {
        // A failed lookup may leave the buffer unset, so it is emptied before the cell takes it.
        if (mdlLevel_getDescription(description, 512, ctx.model, id) != SUCCESS)
            description[0] = 0;
        cell = mdlListRow_getCellAtIndex(row, ctx.descriptionColumn);
        mdlListCell_setStringValue(cell, description, true);
        if (used)
            markCell(cell, false);
    }
    if (ctx.markColumn >= 0)
    {
        cell = mdlListRow_getCellAtIndex(row, ctx.markColumn);
        if (used)
            markCell(cell, true);
        else
            mdlListCell_setDisplayText(cell, L"");
    }
    mdlListModel_addRow(ctx.list, row);
    ++ctx.rows;
}

ListModel* qxLevel_createLevelList(DgnModelRefP model, int columns, bool includeLibrary, bool includeReferences,
                                   bool markUsed, int* rows)
{
    if (rows)
        *rows = 0;
    if (columns < 1)
        return nullptr;
    // Values follow the field order of the struct. The model stays null until the loop below sets
    // it, before the first level is added.
    LevelListContext ctx{mdlListModel_create(columns), nullptr, 0, -1, -1, -1, columns, markUsed, 0};
    if (!ctx.list)
        return nullptr;
    if (columns == 2)
        ctx.descriptionColumn = 1;
    else if (columns >= 3)
        ctx.codeColumn = 1, ctx.descriptionColumn = 2;
    // Exactly four: a wider list has code and description columns but no mark column.
    if (columns == 4)
        ctx.markColumn = 3;
    ModelRefIteratorP it = nullptr;
    int kind = includeReferences ? MRITERATE_RootAndChildRefs : MRITERATE_Root;
    // If the iterator cannot be created, the caller gets an empty list and 0 rows, not null.
    if (mdlModelRefIterator_create(&it, model, kind, -1) == SUCCESS && it)
    {
        for (DgnModelRefP ref = mdlModelRefIterator_getFirst(it); ref; ref = mdlModelRefIterator_getNext(it))
        {
            LevelIterator* levels = mdlLevelIterator_create(ref);
            if (!levels)
                continue;
            if (includeLibrary)
            {
                // Set before the first level is fetched, so the whole walk covers library levels
                // too.
                mdlLevelIterator_setIncludeLibraryLevels(levels, true);
                mdlLevelIterator_setIterateType(levels, LEVEL_ITERATE_TYPE_ALL_LEVELS);
            }
            // addLevel looks up names, codes and use in this model; an id must be read against the
            // model it came from.
            ctx.model = ref;
            // The walk of a model ends at the null id or at the first id the host does not accept
            // as valid.
            for (LevelId id = mdlLevelIterator_getFirst(levels);
                 id != LEVEL_NULL_ID && mdlLevel_isValid(ref, id) == SUCCESS; id = mdlLevelIterator_getNext(levels))
                addLevel(ctx, id);
            mdlLevelIterator_free(&levels);
        }
        mdlModelRefIterator_free(&it);
    }
    // Counts the rows added, so a name found in three models counts once.
    if (rows)
        *rows = ctx.rows;
    // The list is not freed here; it passes to the caller.
    return ctx.list;
}
