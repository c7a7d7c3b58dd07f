/* The Drafting dialogs, their item list and their menus. */
#include "draftDialogResources.h"
#include "dialogListBox.h"
#include "draftDialog.h"

namespace {

// Holds the constant tables the Drafting dialogs are built from and the code that puts their Tools
// menu into a menu bar. One item list serves all thirty dialogs, and the same menu item arrays
// feed both the Tools menu and the pop-ups. draftDialog_resources gathers the tables by type and
// id with pointers to them, so they must stay in static storage.
// draftDialogResources_insertToolsMenu works on a live menu bar instead and reads the Tools menu
// and its sub-menus straight from the tables.
#define DDR_ITEM(type, id, x, y, w, h, label, access, hook) \
    {(type), (id), {(x), (y), (w), (h)}, (label), (access), (hook), 0, 0, nullptr, 0}
// Buttons start at 0, 0 with a fixed size of 16 by 16, and carry neither an access string nor a
// hook.
#define DDR_BUTTON(id, label) DDR_ITEM(RTYPE_PushButton, id, 0, 0, 16, 16, label, nullptr, 0)

// The order matters: positions 0 to 4 coincide with the filter mode's bits, name 1, description 2,
// both together 3 and level 4. An entry put in between would shift the meaning of those after it.
// The null ends the list.
const MSWChar* const kDdrFilterModes[] = {L"Off", L"Name", L"Description", L"Name and description", L"Level",
                                          nullptr};

/* Positions come from draftDialog_resize; the extents here are the items' sizes. */
const DialogItemRsc kDdrItems[] = {
    DDR_ITEM(RTYPE_MenuBar, DRAFTDIALOG_ITEM_MenuBar, 0, 0, 180, 12, nullptr, nullptr, 0),
    DDR_ITEM(RTYPE_MenuBar, DRAFTDIALOG_ITEM_PopupList, 0, 0, 0, 0, nullptr, nullptr, 0),
    DDR_ITEM(RTYPE_MenuBar, DRAFTDIALOG_ITEM_PopupToolBox, 0, 0, 0, 0, nullptr, nullptr, 0),
    DDR_ITEM(RTYPE_MenuBar, DRAFTDIALOG_ITEM_PopupElsewhere, 0, 0, 0, 0, nullptr, nullptr, 0),
    DDR_BUTTON(DRAFTDIALOG_ITEM_Locate, L"Locate feature"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_Filter, L"Filter by selection"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_FilterOff, L"Filter off"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ToolsPopup, L"Tools"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ToolsMenu, L"Tools menu"),
    DDR_ITEM(RTYPE_GroupBox, DRAFTDIALOG_ITEM_TypeGroup, 0, 0, 80, 24, nullptr, nullptr, 0),
    DDR_BUTTON(39950, L"Only Cell features"),
    DDR_BUTTON(39960, L"Cell filter off"),
    DDR_BUTTON(39951, L"Only Linear features"),
    DDR_BUTTON(39961, L"Linear filter off"),
    DDR_BUTTON(39954, L"Only Text features"),
    DDR_BUTTON(39964, L"Text filter off"),
    DDR_BUTTON(39953, L"Only Dimension features"),
    DDR_BUTTON(39963, L"Dimension filter off"),
    DDR_ITEM(RTYPE_GroupBox, DRAFTDIALOG_ITEM_TearOffGroup, 0, 0, 62, 24, nullptr, nullptr, 0),
    DDR_BUTTON(DRAFTDIALOG_ITEM_TearOff, L"Tear off group"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ReAttach, L"Re-attach group"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_Hide, L"Hide in short menu"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_Show, L"Show in short menu"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_AllGroups, L"Open or close all groups"),
    DDR_ITEM(RTYPE_GroupBox, DRAFTDIALOG_ITEM_InterfaceGroup, 0, 0, 80, 24, nullptr, nullptr, 0),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ListBoxOn, L"List box shown"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ListBoxOff, L"List box hidden"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ToolBoxOn, L"Toolbox shown"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ToolBoxOff, L"Toolbox hidden"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_MenuBarOn, L"Menu bar shown"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_MenuBarOff, L"Menu bar hidden"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ToolsMenuOn, L"Tools menu shown"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_ToolsMenuOff, L"Tools menu hidden"),
    DDR_ITEM(RTYPE_GroupBox, DRAFTDIALOG_ITEM_MenuSizeGroup, 0, 0, 62, 24, nullptr, nullptr, 0),
    DDR_BUTTON(DRAFTDIALOG_ITEM_MenuType, L"Full menu"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_MenuTypeOff, L"Short menu"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_MenusAcross, L"Menus across"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_MenusAcrossOff, L"Menus cascading"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_FitWidth, L"Fit width"),
    DDR_ITEM(RTYPE_GroupBox, DRAFTDIALOG_ITEM_StringGroup, 0, 0, 86, 24, nullptr, nullptr, 0),
    {RTYPE_OptionButton, DRAFTDIALOG_ITEM_FilterMode, {0, 0, 20, 12}, nullptr, "gSettings.dialog.draft.iActiveFilter",
     DRAFTDIALOG_HOOKID_Text, 0, 0, kDdrFilterModes, 0},
    DDR_ITEM(RTYPE_Text, DRAFTDIALOG_ITEM_FilterText, 0, 0, 34, 12, nullptr,
             "gSettings.dialog.draft.cActiveFilterStringA", DRAFTDIALOG_HOOKID_Text),
    DDR_BUTTON(DRAFTDIALOG_ITEM_FilterClear, L"Clear filter"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_Collapse, L"Short toolbox"),
    DDR_BUTTON(DRAFTDIALOG_ITEM_Expand, L"Full toolbox"),
    DDR_ITEM(RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0, 0, 160, 36, nullptr, nullptr, DRAFTDIALOG_HOOKID_ListBox),
    DDR_ITEM(RTYPE_Tree, DRAFTDIALOG_ITEM_Tree, 0, 0, 160, 36, nullptr, nullptr, DRAFTDIALOG_HOOKID_Tree),
};
// The count follows the array, so an added item needs no other change here. The array's order is
// also the index order of draftDialogResources_getListItem.
const DialogItemListRsc kDdrItemList = {kDdrItems, int(sizeof kDdrItems / sizeof kDdrItems[0])};

// The dialogs differ only in their id. Their own item pointer is null with a count of 0, because
// the items are kept once, in the shared list under DRAFTDIALOG_ITEMLIST.
#define DDR_DIALOG(n) {(n), L"Drafting", DRAFTDIALOG_HOOKID_Dialog, 0, {0, 0, 180, 120}, nullptr, 0}
// The entry at index i must be dialog 400 + i, since the resource table pairs the two by that sum:
// index 7 is registered as dialog 407.
const DialogBoxRsc kDdrDialogs[] = {
    DDR_DIALOG(400), DDR_DIALOG(401), DDR_DIALOG(402), DDR_DIALOG(403), DDR_DIALOG(404), DDR_DIALOG(405),
    DDR_DIALOG(406), DDR_DIALOG(407), DDR_DIALOG(408), DDR_DIALOG(409), DDR_DIALOG(410), DDR_DIALOG(411),
    DDR_DIALOG(412), DDR_DIALOG(413), DDR_DIALOG(414), DDR_DIALOG(415), DDR_DIALOG(416), DDR_DIALOG(417),
    DDR_DIALOG(418), DDR_DIALOG(419), DDR_DIALOG(420), DDR_DIALOG(421), DDR_DIALOG(422), DDR_DIALOG(423),
    DDR_DIALOG(424), DDR_DIALOG(425), DDR_DIALOG(426), DDR_DIALOG(427), DDR_DIALOG(428), DDR_DIALOG(429),
};
// 429 - 400 + 1 gives 30 entries. This catches a missing or extra dialog when the id range
// changes, but not entries in the wrong order.
static_assert(sizeof kDdrDialogs / sizeof kDdrDialogs[0] == DRAFTDIALOG_LAST_ID - DRAFTDIALOG_FIRST_ID + 1);

/* The Tools menu: the selected feature's commands, then the settings sub-menus. */
const MenuItemRsc kDdrToolsItems[] = {
    {DRAFTDIALOG_MENUITEM_TearOff, L"~Tear off Group", DRAFTDIALOG_CMD_ToggleTearOff},
    {DRAFTDIALOG_MENUITEM_Hide, L"~Hide Feature", DRAFTDIALOG_CMD_ToggleHide},
    {DRAFTDIALOG_MENUITEM_Dropdown, L"Toggle ~Dropdown", DRAFTDIALOG_CMD_ToggleDropdown},
    {DRAFTDIALOG_MENUITEM_FitWidth, L"~Fit Width", DRAFTDIALOG_CMD_FitWidth},
    {DRAFTDIALOG_MENUITEM_DockingPrompt, L"Show Docking ~Prompt", 0x031b120000000000ULL},
};
// Used twice, as the Show sub-menu and as the pop-up opened elsewhere in the dialog, so an edit
// here changes both.
const MenuItemRsc kDdrShowItems[] = {
    {DRAFTDIALOG_MENUITEM_MenuBar, L"~Menu Bar", 0x031b020000000000ULL},
    {DRAFTDIALOG_MENUITEM_ToolBox, L"~Toolbox", 0x031b050000000000ULL},
    {DRAFTDIALOG_MENUITEM_Symbology, L"~Symbology", 0x031b060000000000ULL},
    {DRAFTDIALOG_MENUITEM_ListBox, L"~List Box", 0x031b180300000000ULL},
    {DRAFTDIALOG_MENUITEM_ToolsMenu, L"T~ools Menu", 0x031b190500000000ULL},
    {DRAFTDIALOG_MENUITEM_EmptyGroups, L"Show ~Empty Groups", 0x031b1a0500000000ULL},
    {DRAFTDIALOG_MENUITEM_TypeCell, L"Hide ~Cell Features", 0x031b1a0800000000ULL},
    {DRAFTDIALOG_MENUITEM_TypeLinear, L"Hide L~inear Features", 0x031b1a0900000000ULL},
    {DRAFTDIALOG_MENUITEM_TypeText, L"Hide Te~xt Features", 0x031b1a0c00000000ULL},
    {DRAFTDIALOG_MENUITEM_TypeDimension, L"Hide ~Dimension Features", 0x031b1a0b00000000ULL},
};
// Also used twice, as the Toolbox sub-menu and as the toolbox pop-up.
const MenuItemRsc kDdrToolBoxItems[] = {
    {DRAFTDIALOG_MENUITEM_TypeTools, L"~Feature Type Filter", 0x031b1a0400000000ULL},
    {DRAFTDIALOG_MENUITEM_LocateTools, L"~Locate and Filter", 0x031b1a0100000000ULL},
    {DRAFTDIALOG_MENUITEM_MenuSizeTools, L"~Menu Size", 0x031b1a0200000000ULL},
    {DRAFTDIALOG_MENUITEM_TearOffTools, L"~Tear-off and Hide", 0x031b1a0300000000ULL},
    {DRAFTDIALOG_MENUITEM_InterfaceTools, L"~Interface", 0x031b1a0600000000ULL},
    {DRAFTDIALOG_MENUITEM_StringTools, L"~String Filter", 0x031b1a0700000000ULL},
};
// Reached through the Tools menu only; no pop-up uses these entries or the interface entries
// below.
const MenuItemRsc kDdrMenusItems[] = {
    {DRAFTDIALOG_MENUITEM_AppendFeature, L"Append Description to ~Features", 0x031b1b0100000000ULL},
    {DRAFTDIALOG_MENUITEM_AppendGroup, L"Append Description to ~Groups", 0x031b1b0200000000ULL},
};
const MenuItemRsc kDdrInterfaceItems[] = {
    {DRAFTDIALOG_MENUITEM_DockTop, L"Dock at ~Top", 0x031b190100000000ULL},
    {DRAFTDIALOG_MENUITEM_DockBottom, L"Dock at ~Bottom", 0x031b190200000000ULL},
    {DRAFTDIALOG_MENUITEM_RestoreHeight, L"~Restore Docked Height", 0x031b190400000000ULL},
    {DRAFTDIALOG_MENUITEM_NETDockable, L".~NET Dockable", DRAFTDIALOG_CMD_ToggleNETDock},
    {DRAFTDIALOG_MENUITEM_Tabs, L"T~abs", 0x031b160000000000ULL},
    {DRAFTDIALOG_MENUITEM_Tree, L"Tr~ee", 0x031b170000000000ULL},
};

// The count comes from sizeof, so items must be the array itself; a pointer would compile and give
// a wrong count.
#define DDR_MENU(id, label, items) {(id), (label), (items), int(sizeof(items) / sizeof((items)[0]))}
// Kept apart from the sub-menus because it goes into the bar as a menu of its own, while they hang
// below it as cascades.
const PulldownMenuRsc kDdrTools = DDR_MENU(DRAFTDIALOG_MENU_Tools, L"Tools", kDdrToolsItems);
// The cascades appear in the Tools menu in this order, after its own commands.
const PulldownMenuRsc kDdrSubMenus[] = {
    DDR_MENU(DRAFTDIALOG_MENU_Show, L"Show", kDdrShowItems),
    DDR_MENU(DRAFTDIALOG_MENU_ToolBox, L"Toolbox", kDdrToolBoxItems),
    DDR_MENU(DRAFTDIALOG_MENU_Menus, L"Menus", kDdrMenusItems),
    DDR_MENU(DRAFTDIALOG_MENU_Interface, L"Interface", kDdrInterfaceItems),
};
/* the pop-ups the dialog hook opens: the feature commands over the list, the settings elsewhere */
const PulldownMenuRsc kDdrPopups[] = {
    DDR_MENU(DRAFTDIALOG_ITEM_PopupList, L"Tools", kDdrToolsItems),
    DDR_MENU(DRAFTDIALOG_ITEM_PopupToolBox, L"Toolbox", kDdrToolBoxItems),
    DDR_MENU(DRAFTDIALOG_ITEM_PopupElsewhere, L"Show", kDdrShowItems),
};
#undef DDR_MENU

} // namespace

// The index serves twice, for the resource id and for the array element, which keeps the two in
// step.
#define DDR_DIALOG_ENTRY(i) {RTYPE_DialogBox, 400 + (i), &kDdrDialogs[i], sizeof(DialogBoxRsc)}
// The pop-ups are registered under the ids of the empty menu bar items in kDdrItems, and their
// indexes into kDdrPopups must follow that array's order.
const MdlResourceEntry draftDialog_resources[] = {
    {RTYPE_DItemList, DRAFTDIALOG_ITEMLIST, &kDdrItemList, sizeof kDdrItemList},
    {RTYPE_PopupMenu, DRAFTDIALOG_ITEM_PopupList, &kDdrPopups[0], sizeof(PulldownMenuRsc)},
    {RTYPE_PopupMenu, DRAFTDIALOG_ITEM_PopupToolBox, &kDdrPopups[1], sizeof(PulldownMenuRsc)},
    {RTYPE_PopupMenu, DRAFTDIALOG_ITEM_PopupElsewhere, &kDdrPopups[2], sizeof(PulldownMenuRsc)},
    DDR_DIALOG_ENTRY(0),  DDR_DIALOG_ENTRY(1),  DDR_DIALOG_ENTRY(2),  DDR_DIALOG_ENTRY(3),  DDR_DIALOG_ENTRY(4),
    DDR_DIALOG_ENTRY(5),  DDR_DIALOG_ENTRY(6),  DDR_DIALOG_ENTRY(7),  DDR_DIALOG_ENTRY(8),  DDR_DIALOG_ENTRY(9),
    DDR_DIALOG_ENTRY(10), DDR_DIALOG_ENTRY(11), DDR_DIALOG_ENTRY(12), DDR_DIALOG_ENTRY(13), DDR_DIALOG_ENTRY(14),
    DDR_DIALOG_ENTRY(15), DDR_DIALOG_ENTRY(16), DDR_DIALOG_ENTRY(17), DDR_DIALOG_ENTRY(18), DDR_DIALOG_ENTRY(19),
    DDR_DIALOG_ENTRY(20), DDR_DIALOG_ENTRY(21), DDR_DIALOG_ENTRY(22), DDR_DIALOG_ENTRY(23), DDR_DIALOG_ENTRY(24),
    DDR_DIALOG_ENTRY(25), DDR_DIALOG_ENTRY(26), DDR_DIALOG_ENTRY(27), DDR_DIALOG_ENTRY(28), DDR_DIALOG_ENTRY(29),
};
#undef DDR_DIALOG_ENTRY
// Must stay in this file, where the array's size is known; the header declares the array without
// one.
const int draftDialog_resourceCount = int(sizeof draftDialog_resources / sizeof draftDialog_resources[0]);

// Can be called again for the same bar: the Tools menu is built only when the bar does not have it
// yet, and the result is looked up in either case.
MenuRef* draftDialogResources_insertToolsMenu(RawItemHdr* menuBar)
{
    if (!menuBar)
        return nullptr;
    if (!mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, kDdrTools.id))
    {
        // Position 0 puts the menu in front of those already there. If this fails, no sub-menu is
        // added.
        if (mdlDialog_menuBarInsertMenu(menuBar, &kDdrTools, 0) != SUCCESS)
            return nullptr;
        MenuRef* tools = mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, kDdrTools.id);
        for (const PulldownMenuRsc& sub : kDdrSubMenus)
        {
            // A sub-menu the bar already holds is skipped together with its cascade entry, so it
            // gets no second one.
            if (mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, sub.id))
                continue;
            // The sub-menu goes into the bar before the entry that refers to it by id.
            mdlDialog_menuBarInsertSubMenu(menuBar, &sub);
            // Zeroed first, so that the fields not set here do not hold leftovers from the stack.
            TextPDMItemInsert item{};
            item.label = sub.label;
            item.subMenuId = sub.id;
            // Position -1 appends, which places the cascades behind the five commands of
            // kDdrToolsItems.
            mdlDialog_textPDMItemIns(tools, -1, &item);
        }
    }
    return mdlDialog_menuBarFindMenu(menuBar, RTYPE_PulldownMenu, kDdrTools.id);
}

// Lets a caller walk the item list by counting up from 0 until the result is false. Either output
// may be null when it is not wanted, and both stay untouched when the index is out of range.
bool draftDialogResources_getListItem(int index, UInt32* type, Int32* id)
{
    if (index < 0 || index >= kDdrItemList.numItems)
        return false;
    if (type)
        *type = kDdrItemList.items[index].type;
    if (id)
        *id = kDdrItemList.items[index].id;
    return true;
}
