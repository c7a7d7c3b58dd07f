/* The feature table editor's dialog, its menus and the sort options dialog. */
#include "fteResources.h"
#include "featureTables.h"
#include "fteCommands.h"
#include "dialogResources.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteHooks.h"

namespace {

#define FTERSC_HOST_LIST_ROWS 24

#define FTE_DRAFT "gSettings.dialog.fte.draft."
#define FTE_SYM   "symbologyDialog."
const MSWChar* const kFteTypeNames[] = {L"Cell",   L"Linear", L"Shape",     L"Text",  L"Command",      L"Separator",
                                        L"Dimension", L"Note", L"Hatch", L"3D Object", L"Any Element", nullptr};
const MSWChar* const kFteHideModes[] = {L"In short menu", L"In all draft menus", L"In draft and conform", nullptr};
const MSWChar* const kFteFilterModes[] = {L"Name", L"Description", L"Level", nullptr};

/* laid out for the smallest size; the resize moves everything to its place */
const DialogItemRsc kFteEditorItems[] = {
    {RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, {0, 0, 360, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MenuBar, FTEDIALOG_ITEM_PopupMenuBar, {0, 0, 0, 0}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Insert, {6, 14, 16, 16}, L"Insert feature", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_InsertGroup, {28, 14, 16, 16}, L"Insert group", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Cut, {50, 14, 16, 16}, L"Cut", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Delete, {72, 14, 16, 16}, L"Delete", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Copy, {94, 14, 16, 16}, L"Copy", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Paste, {116, 14, 16, 16}, L"Paste", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Undo, {138, 14, 16, 16}, L"Undo all changes", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_SelectBy, {160, 14, 16, 16}, L"Select by features", nullptr, 0, 0, 0, nullptr,
     0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_SelectByStop, {160, 14, 16, 16}, L"Stop selecting by features", nullptr, 0,
     0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Sort, {182, 14, 16, 16}, L"Sort", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, FTEDIALOG_ITEM_FilterBox, {204, 12, 150, 30}, L"Filter", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, FTEDIALOG_ITEM_FilterMode, {210, 28, 28, 12}, nullptr,
     "gSettings.dialog.fte.filter.iFilterType", 0, 0, 0, kFteFilterModes, 0},
    {RTYPE_Text, FTEDIALOG_ITEM_FilterText, {240, 28, 90, 12}, nullptr, "gSettings.dialog.fte.filter.cStringFilterA",
     FTEHOOKS_HOOK_Text, 0, 0, nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_FilterClear, {333, 28, 12, 12}, L"Clear filter", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {6, 46, 320, 12 * FTERSC_HOST_LIST_ROWS}, L"Features", nullptr,
     FTEHOOKS_HOOK_ListBox, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, FTEDIALOG_ITEM_MoveButtons, {348, 46, 18, 60}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, FTEDIALOG_ITEM_PanelBox, {6, 340, 360, 160}, L"Feature", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, FTEDIALOG_ITEM_Name, {60, 352, 264, 12}, L"Name:", FTE_SYM "cNameA", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, FTEDIALOG_ITEM_Description, {60, 370, 264, 12}, L"Description:", FTE_SYM "cDescrA", 0, 0, 0,
     nullptr, 0},
    {RTYPE_IconCmd, FTEDIALOG_ITEM_Options, {330, 352, 16, 16}, L"Feature options", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Type, {60, 388, 120, 12}, L"Type:", FTE_SYM "iType", 0, 0, 0, kFteTypeNames,
     0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_LevelCheck, {12, 406, 44, 12}, L"Level", FTE_SYM "checks.iLevel", 0, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Level, {60, 406, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0,
     nullptr, 0},
    {RTYPE_Text, FTEDIALOG_ITEM_LevelNumber, {264, 406, 40, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_ColourCheck, {12, 424, 44, 12}, L"Colour", FTE_SYM "checks.iColour", 0, 0,
     0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Colour, {60, 424, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0,
     nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_StyleCheck, {12, 442, 44, 12}, L"Style", FTE_SYM "checks.iStyle", 0, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Style, {60, 442, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0,
     nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_WeightCheck, {12, 460, 44, 12}, L"Weight", FTE_SYM "checks.iWeight", 0, 0,
     0, nullptr, 0},
    {RTYPE_ComboBox, FTEDIALOG_ITEM_Weight, {60, 460, 200, 12}, nullptr, nullptr, FTEHOOKS_HOOK_ComboBox, 0, 0,
     nullptr, 0},
    {RTYPE_GroupBox, FTEDIALOG_ITEM_DraftBox, {6, 496, 360, 30}, L"Drafting", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_SeparateMenu, {12, 508, 90, 12}, L"Separate menu", FTE_DRAFT "iSeparateMenu",
     0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_Hide, {106, 508, 40, 12}, L"Hide", FTE_DRAFT "iHide", 0, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, FTEDIALOG_ITEM_HideMode, {150, 508, 110, 12}, nullptr, FTE_DRAFT "iHiddenMode", 0, 0, 0,
     kFteHideModes, 0},
    {RTYPE_ToggleButton, FTEDIALOG_ITEM_Dropdown, {264, 508, 90, 12}, L"Drop-down", "gSettings.dialog.fte.iDropdown",
     0, 0, 0, nullptr, 0},
    {RTYPE_MLText, FTEDIALOG_ITEM_Hint, {6, 535, 360, 36}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

const DialogBoxRsc kFteEditor = {FTEDIALOG_ID, L"Feature Table Editor", FTEHOOKS_HOOK_Dialog, 0, {0, 0, 372, 580},
                                 kFteEditorItems, int(sizeof kFteEditorItems / sizeof kFteEditorItems[0])};

#undef FTE_SYM
#undef FTE_DRAFT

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
    {33677, L"Insert ~Feature", FTECOMMANDS_CMD_InsertFeature},
    {33689, L"Insert ~Group", FTECOMMANDS_CMD_InsertGroup},
    {33674, L"Cu~t", FTECOMMANDS_CMD_CutRows},
    {33675, L"~Copy", FTECOMMANDS_CMD_CopyRows},
    {33676, L"~Paste", FTECOMMANDS_CMD_PasteRows},
    {33678, L"~Delete Selected Rows", FTECOMMANDS_CMD_DeleteRows},
    {33690, L"Delete ~All Rows", FTECOMMANDS_CMD_DeleteAllRows},
    {33684, L"~Merge Selected Rows", FTECOMMANDS_CMD_MergeRows},
    {33717, L"~Sort...", FTECOMMANDS_CMD_SortRows},
    {33687, L"~Undo All Changes", FTECOMMANDS_CMD_UndoAll},
};
const MenuItemRsc kFteMoveItems[] = {
    {33681, L"Move ~Up", FTECOMMANDS_CMD_MoveUp},
    {33682, L"Move Do~wn", FTECOMMANDS_CMD_MoveDown},
    {33679, L"Move to T~op", FTECOMMANDS_CMD_MoveTop},
    {33680, L"Move to ~Bottom", FTECOMMANDS_CMD_MoveBottom},
};
const MenuItemRsc kFteTableItems[] = {
    {33540, L"~Save as Dictionaries...", FTECOMMANDS_CMD_ExportDictionaries},
    {33541, L"Save ~Selection as Dictionary...", FTECOMMANDS_CMD_ExportSelection},
    {33542, L"Export as ~XML Dictionaries...", FTECOMMANDS_CMD_ExportXmlDictionaries},
    {33543, L"~Import XML Dictionary...", FTECOMMANDS_CMD_ImportXmlDictionary},
    {33544, L"~Export All Tables", FTECOMMANDS_CMD_ExportAllTables},
};
const MenuItemRsc kFteToolsItems[] = {
    {33711, L"~Remove Duplicate Features", FTECOMMANDS_CMD_RemoveDuplicates},
};
const MenuItemRsc kFteOptionsItems[] = {
    {FTEDIALOG_MENUITEM_CellLevelCheck, L"Do not check ~cell levels", FTECOMMANDS_CMD_ToggleCellLevelCheck},
    {FTEDIALOG_MENUITEM_MergePrompt, L"Do not ask to ~merge dictionaries", FTECOMMANDS_CMD_ToggleMergePrompt},
};
const MenuItemRsc kFteViewItems[] = {
    {33685, L"Feature ~Options...", FTECOMMANDS_CMD_ShowOptions},
};
const MenuItemRsc kFteReportItems[] = {
    {33686, L"~HTML Report...", FTECOMMANDS_CMD_ExportHTMLReport},
};
/* the pop-up menu: the same entries as the edit menu */
const MenuItemRsc kFteRowsItems[] = {
    {33674, L"Cu~t", FTECOMMANDS_CMD_CutRows},
    {33675, L"~Copy", FTECOMMANDS_CMD_CopyRows},
    {33676, L"~Paste", FTECOMMANDS_CMD_PasteRows},
    {33677, L"Insert ~Feature", FTECOMMANDS_CMD_InsertFeature},
    {33689, L"Insert ~Group", FTECOMMANDS_CMD_InsertGroup},
    {33678, L"~Delete", FTECOMMANDS_CMD_DeleteRows},
    {33684, L"~Merge Selected Rows", FTECOMMANDS_CMD_MergeRows},
    {33717, L"~Sort...", FTECOMMANDS_CMD_SortRows},
};

#define FTERSC_MENU(id, label, items) {(id), (label), (items), int(sizeof(items) / sizeof((items)[0]))}
const PulldownMenuRsc kFteMenus[] = {
    FTERSC_MENU(FTEDIALOG_MENU_Table, L"~Table", kFteTableItems),
    FTERSC_MENU(FTEDIALOG_MENU_Edit, L"~Edit", kFteEditItems),
    FTERSC_MENU(FTEDIALOG_MENU_Move, L"~Move", kFteMoveItems),
    FTERSC_MENU(FTEDIALOG_MENU_View, L"~View", kFteViewItems),
    FTERSC_MENU(FTEDIALOG_MENU_Tools, L"T~ools", kFteToolsItems),
    FTERSC_MENU(FTEDIALOG_MENU_Options, L"~Options", kFteOptionsItems),
    FTERSC_MENU(FTEDIALOG_MENU_Report, L"~Report", kFteReportItems),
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
    for (Int32 id : {FTEDIALOG_MENU_Table, FTEDIALOG_MENU_Edit, FTEDIALOG_MENU_Move, FTEDIALOG_MENU_Tools,
                     FTEDIALOG_MENU_Options})
        mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, id);
    for (const PulldownMenuRsc& menu : kFtePopupMenus)
        mdlDialog_menuBarDeleteMenu(popup, RTYPE_PulldownMenu, menu.id);
    return QX_SUCCESS;
}
