/* The feature table editor's dialog, its menus and the sort options dialog. */
#include "fteResources.h"
#include "featureTables.h"
#include "fteCommands.h"
#include "dialogResources.h"
#include "fteDialogAccess.h"

namespace {

#define FTERSC_HOST_LIST_ROWS 24

const DialogItemRsc kFteEditorItems[] = {
    {RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, {0, 0, 360, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MenuBar, FTEDIALOG_ITEM_PopupMenuBar, {0, 0, 0, 0}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {6, 18, 220, 12 * FTERSC_HOST_LIST_ROWS}, L"Features", nullptr, 0, 0, 0,
     nullptr, 0},
    {RTYPE_Text, FTEDIALOG_ITEM_Name, {232, 18, 122, 12}, L"Name:", "symbologyDialog.cNameA", 0, 0, 0, nullptr, 0},
};

const DialogBoxRsc kFteEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 360, 320}, kFteEditorItems,
                                 int(sizeof kFteEditorItems / sizeof kFteEditorItems[0])};

#define SORT "gSettings.dialog.fte.sort."
/* the radio values are the sort keys themselves */
const DialogItemRsc kFteSortItems[] = {
    {RTYPE_RadioButton, FTESORT_ITEM_ByName, {6, 6, 140, 12}, L"By name", SORT "iSortMethod", 0, 0,
     FEATURETABLE_SORT_Name, nullptr, 0},
    {RTYPE_RadioButton, FTESORT_ITEM_ByType, {6, 20, 140, 12}, L"By feature type", SORT "iSortMethod", 0, 0,
     FEATURETABLE_SORT_Type, nullptr, 0},
    {RTYPE_RadioButton, FTESORT_ITEM_ByLevel, {6, 34, 140, 12}, L"By level name", SORT "iSortMethod", 0, 0,
     FEATURETABLE_SORT_LevelName, nullptr, 0},
    {RTYPE_RadioButton, FTESORT_ITEM_ByDescription, {6, 48, 140, 12}, L"By description", SORT "iSortMethod", 0, 0,
     FEATURETABLE_SORT_Description, nullptr, 0},
    {RTYPE_ToggleButton, FTESORT_ITEM_SelectedOnly, {6, 66, 140, 12}, L"Selected rows only", SORT "iSelectedOnly",
     0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {10, 86, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {80, 86, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};
#undef SORT

const DialogBoxRsc kFteSort = {FTESORT_DIALOGID, L"Sort Features", 0, 0, {0, 0, 152, 106}, kFteSortItems,
                               int(sizeof kFteSortItems / sizeof kFteSortItems[0])};

const MenuItemRsc kFteEditItems[] = {
    {33520, L"Insert ~Feature", FTECOMMANDS_CMD_InsertFeature},
    {33521, L"Insert ~Group", FTECOMMANDS_CMD_InsertGroup},
    {33522, L"~Delete Selected Rows", FTECOMMANDS_CMD_DeleteRows},
    {33523, L"Delete ~All Rows", FTECOMMANDS_CMD_DeleteAllRows},
    {33524, L"Cu~t", FTECOMMANDS_CMD_CutRows},
    {33525, L"~Copy", FTECOMMANDS_CMD_CopyRows},
    {33526, L"~Paste", FTECOMMANDS_CMD_PasteRows},
    {33527, L"~Merge Selected Rows", FTECOMMANDS_CMD_MergeRows},
    {33528, L"Move ~Up", FTECOMMANDS_CMD_MoveUp},
    {33529, L"Move Do~wn", FTECOMMANDS_CMD_MoveDown},
    {33530, L"Move to T~op", FTECOMMANDS_CMD_MoveTop},
    {33531, L"Move to ~Bottom", FTECOMMANDS_CMD_MoveBottom},
    {33532, L"~Sort...", FTECOMMANDS_CMD_SortRows},
    {33533, L"~Remove Duplicate Features", FTECOMMANDS_CMD_RemoveDuplicates},
    {33534, L"~Undo All Changes", FTECOMMANDS_CMD_UndoAll},
};
const MenuItemRsc kFteTableItems[] = {
    {33540, L"~Save as Dictionaries...", FTECOMMANDS_CMD_ExportDictionaries},
    {33541, L"Save ~Selection as Dictionary...", FTECOMMANDS_CMD_ExportSelection},
    {33542, L"Export as ~XML Dictionaries...", FTECOMMANDS_CMD_ExportXmlDictionaries},
    {33543, L"~Import XML Dictionary...", FTECOMMANDS_CMD_ImportXmlDictionary},
    {33544, L"~Export All Tables", FTECOMMANDS_CMD_ExportAllTables},
};
const MenuItemRsc kFteOptionsItems[] = {
    {FTEDIALOG_MENUITEM_MergePrompt, L"Do not ask to ~merge dictionaries", FTECOMMANDS_CMD_ToggleMergePrompt},
    {FTEDIALOG_MENUITEM_CellLevelCheck, L"Do not check ~cell levels", FTECOMMANDS_CMD_ToggleCellLevelCheck},
};
const MenuItemRsc kFteViewItems[] = {
    {33550, L"Feature ~Options...", FTECOMMANDS_CMD_ShowOptions},
    {33551, L"~HTML Report...", FTECOMMANDS_CMD_ExportHTMLReport},
};
const MenuItemRsc kFteRowsItems[] = {
    {33640, L"Cu~t", FTECOMMANDS_CMD_CutRows},
    {33641, L"~Copy", FTECOMMANDS_CMD_CopyRows},
    {33642, L"~Paste", FTECOMMANDS_CMD_PasteRows},
    {33643, L"Insert ~Feature", FTECOMMANDS_CMD_InsertFeature},
    {33644, L"Insert ~Group", FTECOMMANDS_CMD_InsertGroup},
    {33645, L"~Delete", FTECOMMANDS_CMD_DeleteRows},
};

#define FTERSC_MENU(id, label, items) {(id), (label), (items), int(sizeof(items) / sizeof((items)[0]))}
const PulldownMenuRsc kFteMenus[] = {
    FTERSC_MENU(FTEDIALOG_MENU_Edit, L"~Edit", kFteEditItems),
    FTERSC_MENU(FTEDIALOG_MENU_Table, L"~Table", kFteTableItems),
    FTERSC_MENU(FTEDIALOG_MENU_View, L"~View", kFteViewItems),
    FTERSC_MENU(FTEDIALOG_MENU_Options, L"~Options", kFteOptionsItems),
};
const PulldownMenuRsc kFtePopupMenus[] = {
    FTERSC_MENU(FTEDIALOG_MENU_Rows, L"Rows", kFteRowsItems),
};
#undef FTERSC_MENU

RawItemHdr* fteRscMenuBar(MSDialog* editor, Int32 id)
{
    DialogItem* item = editor ? mdlDialog_itemGetByTypeAndId(editor, RTYPE_MenuBar, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

void fteRscInsertAll(RawItemHdr* bar, const PulldownMenuRsc* menus, int count)
{
    for (int i = 0; i < count; ++i)
        if (!mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menus[i].id))
            mdlDialog_menuBarInsertMenu(bar, &menus[i], -1);
}

} // namespace

const MdlResourceEntry fteResources_entries[] = {
    {RTYPE_DialogBox, FTEDIALOG_ID, &kFteEditor, sizeof(DialogBoxRsc)},
    {RTYPE_DialogBox, FTESORT_DIALOGID, &kFteSort, sizeof(DialogBoxRsc)},
};
const int fteResources_entryCount = int(sizeof fteResources_entries / sizeof fteResources_entries[0]);

int fteResources_insertMenus(MSDialog* editor)
{
    RawItemHdr* bar = fteRscMenuBar(editor, FTEDIALOG_ITEM_MenuBar);
    RawItemHdr* popup = fteRscMenuBar(editor, FTEDIALOG_ITEM_PopupMenuBar);
    if (!bar || !popup)
        return QX_ERROR;
    fteRscInsertAll(bar, kFteMenus, int(sizeof kFteMenus / sizeof kFteMenus[0]));
    fteRscInsertAll(popup, kFtePopupMenus, int(sizeof kFtePopupMenus / sizeof kFtePopupMenus[0]));
    return QX_SUCCESS;
}

int fteResources_removeEditMenus(MSDialog* editor)
{
    RawItemHdr* bar = fteRscMenuBar(editor, FTEDIALOG_ITEM_MenuBar);
    RawItemHdr* popup = fteRscMenuBar(editor, FTEDIALOG_ITEM_PopupMenuBar);
    if (!bar || !popup)
        return QX_ERROR;
    for (Int32 id : {FTEDIALOG_MENU_Edit, FTEDIALOG_MENU_Table, FTEDIALOG_MENU_Options})
        mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, id);
    for (const PulldownMenuRsc& menu : kFtePopupMenus)
        mdlDialog_menuBarDeleteMenu(popup, RTYPE_PulldownMenu, menu.id);
    return QX_SUCCESS;
}
