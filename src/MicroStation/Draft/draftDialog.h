/* The Drafting menu's dialogs, host dialogs 400 to 429. */
#pragma once
#include "mdlDialog.h"
#include "qxFeature.h"

struct DRAFT_DIALOG_SETTINGS;
struct TreeNode;
struct TreeModel;

#define DRAFTDIALOG_FIRST_ID 400
#define DRAFTDIALOG_LAST_ID  429
/* the item list every Drafting dialog is built from */
#define DRAFTDIALOG_ITEMLIST 56510

/* Items of a Drafting dialog. */
#define DRAFTDIALOG_ITEM_MenuBar        33404
#define DRAFTDIALOG_ITEM_Tree           57001
#define DRAFTDIALOG_ITEM_PopupList      33632   /* over the list box or tree */
#define DRAFTDIALOG_ITEM_PopupToolBox   33633   /* over toolbox buttons */
#define DRAFTDIALOG_ITEM_PopupElsewhere 33634
/* toolbox: the locate and filter row */
#define DRAFTDIALOG_ITEM_Locate        38821
#define DRAFTDIALOG_ITEM_Filter        38820
#define DRAFTDIALOG_ITEM_FilterOff     38852
#define DRAFTDIALOG_ITEM_ToolsPopup    55003
#define DRAFTDIALOG_ITEM_ToolsMenu     39904
#define DRAFTDIALOG_ITEM_Collapse      39920
#define DRAFTDIALOG_ITEM_Expand        39919
/* toolbox groups: their boxes, then their buttons as (on, off) pairs sharing one place */
#define DRAFTDIALOG_ITEM_TypeGroup      40341
#define DRAFTDIALOG_ITEM_TearOffGroup   40320
#define DRAFTDIALOG_ITEM_InterfaceGroup 40312
#define DRAFTDIALOG_ITEM_MenuSizeGroup  40316
#define DRAFTDIALOG_ITEM_StringGroup    40342
#define DRAFTDIALOG_ITEM_TearOff        39916
#define DRAFTDIALOG_ITEM_ReAttach       39929
#define DRAFTDIALOG_ITEM_Hide           39917
#define DRAFTDIALOG_ITEM_Show           39930
#define DRAFTDIALOG_ITEM_AllGroups      39918
#define DRAFTDIALOG_ITEM_MenuType       39911
#define DRAFTDIALOG_ITEM_MenuTypeOff    39926
#define DRAFTDIALOG_ITEM_MenusAcross    39912
#define DRAFTDIALOG_ITEM_MenusAcrossOff 39927
#define DRAFTDIALOG_ITEM_FitWidth       39914
#define DRAFTDIALOG_ITEM_ListBoxOn      39908
#define DRAFTDIALOG_ITEM_ListBoxOff     39923
#define DRAFTDIALOG_ITEM_ToolBoxOn      39909
#define DRAFTDIALOG_ITEM_ToolBoxOff     39924
#define DRAFTDIALOG_ITEM_MenuBarOn      39910
#define DRAFTDIALOG_ITEM_MenuBarOff     39925
#define DRAFTDIALOG_ITEM_ToolsMenuOn    39913
#define DRAFTDIALOG_ITEM_ToolsMenuOff   39928
#define DRAFTDIALOG_ITEM_FilterMode     55000
#define DRAFTDIALOG_ITEM_FilterText     36657
#define DRAFTDIALOG_ITEM_FilterClear    39966

/* Menus: the product's Tools menu in front of the group menus, its sub-menus, and the
   items that carry marks. */
#define DRAFTDIALOG_MENU_Tools     33543
#define DRAFTDIALOG_MENU_Show      33558
#define DRAFTDIALOG_MENU_ToolBox   33559
#define DRAFTDIALOG_MENU_Menus     33560
#define DRAFTDIALOG_MENU_Interface 33537
#define DRAFTDIALOG_MENUITEM_TearOff        33606
#define DRAFTDIALOG_MENUITEM_Hide           33607
#define DRAFTDIALOG_MENUITEM_SetDropdown    33622
#define DRAFTDIALOG_MENUITEM_Dropdown       33623
#define DRAFTDIALOG_MENUITEM_DockingPrompt  33757
#define DRAFTDIALOG_MENUITEM_ListBox        33660
#define DRAFTDIALOG_MENUITEM_ToolBox        33661
#define DRAFTDIALOG_MENUITEM_MenuBar        33662
#define DRAFTDIALOG_MENUITEM_Symbology      33663
#define DRAFTDIALOG_MENUITEM_ToolsMenu      33670
#define DRAFTDIALOG_MENUITEM_EmptyGroups    33754
#define DRAFTDIALOG_MENUITEM_TypeCell       33760
#define DRAFTDIALOG_MENUITEM_TypeLinear     33761
#define DRAFTDIALOG_MENUITEM_TypeText       33763
#define DRAFTDIALOG_MENUITEM_TypeDimension  33764
#define DRAFTDIALOG_MENUITEM_TypeTools      33753
#define DRAFTDIALOG_MENUITEM_LocateTools    33750
#define DRAFTDIALOG_MENUITEM_MenuSizeTools  33751
#define DRAFTDIALOG_MENUITEM_TearOffTools   33752
#define DRAFTDIALOG_MENUITEM_InterfaceTools 33755
#define DRAFTDIALOG_MENUITEM_StringTools    33756
#define DRAFTDIALOG_MENUITEM_AppendFeature  33770
#define DRAFTDIALOG_MENUITEM_AppendGroup    33771
#define DRAFTDIALOG_MENUITEM_DockTop        33664
#define DRAFTDIALOG_MENUITEM_DockBottom     33665
#define DRAFTDIALOG_MENUITEM_RestoreHeight  33666
#define DRAFTDIALOG_MENUITEM_NETDockable    33671
#define DRAFTDIALOG_MENUITEM_Tabs           33672
#define DRAFTDIALOG_MENUITEM_Tree           33673
#define DRAFTDIALOG_MENUITEM_FitWidth       33604

/* Hook ids of the Drafting dialogs and their items (the hooks are the dialog hooks'). */
#define DRAFTDIALOG_HOOKID_Dialog   0xa041
#define DRAFTDIALOG_HOOKID_ListBox  0xa040
#define DRAFTDIALOG_HOOKID_Tree     0xa144
#define DRAFTDIALOG_HOOKID_Pulldown 0xa03f
#define DRAFTDIALOG_HOOKID_Text     0xa07b

/* Commands the menus and builds queue. */
#define DRAFTDIALOG_CMD_Rebuild        0x031b0a0000000000ULL
#define DRAFTDIALOG_CMD_FitWidth       0x031b0d0000000000ULL
#define DRAFTDIALOG_CMD_ToggleHide     0x031b0e0000000000ULL
#define DRAFTDIALOG_CMD_ToggleTearOff  0x031b100000000000ULL
#define DRAFTDIALOG_CMD_ToggleDropdown 0x031b1c0300000000ULL
#define DRAFTDIALOG_CMD_ToggleNETDock  0x031b150000000000ULL
#define DRAFTDIALOG_CMD_DialogsToFront 0x03111a0000000000ULL

/* Menu building: the first menu id and search id each Drafting menu bar numbers from,
   and the menus one dialog may hold (two a group: its pull-down and its edit sub-menu). */
#define DRAFTDIALOG_FIRST_MENUID   41023
#define DRAFTDIALOG_FIRST_SEARCHID 1000
#define DRAFTDIALOG_MAX_MENUS      1999
/* the width a Drafting dialog asks for docked at the top or bottom, pixels */
#define DRAFTDIALOG_DOCK_WIDTH     800
/* the icon of an item that opens a dropdown group */
#define DRAFTDIALOG_ICON_Dropdown  39180

/* What one dialog's menus are built into while its forest is walked. */
struct DRAFT_MENU_CONTEXT
{
    MSDialog*   db;
    RawItemHdr* menuBar;
    Int32       nextMenuId;    /* from DRAFTDIALOG_FIRST_MENUID */
    Int32       nextSearchId;  /* from DRAFTDIALOG_FIRST_SEARCHID */
    int         menuCount;     /* two a group */
    int         menuBarWidth;  /* pixels: the pull-downs' labels and their spacing */
};

/* The open Drafting dialog of the lowest id, or null. */
MSDialog* draftDialog_firstOpen();
/* The current Drafting dialog (the one that last heard a message, gSettings.dialog.draft.
   pDialog, while it is open); when there is none and search is set, the first open one
   (400 to 429); else null. */
MSDialog* draftDialog_get(bool search);
/* A given window: stops any conform run (its display, the selection kept) and closes the
   window. Without a window: closes the open Drafting dialogs one after another until none
   is left or one stays open (a dialog that is busy in its own hook closes only afterwards). */
void draftDialog_close(MSDialog* window);

/* The settings slot (0 to DRAFT_DIALOG_SLOTS - 1) that holds the open dialog; -1 for none. */
int draftDialog_getSlot(const MSDialog* db);

/* What draftDialog_process calls for an open Drafting dialog: the dialog, its dialog
   number and the walk's feature, value and user data. Non-zero stops the walk. */
typedef int (*DraftDialogProcessFunc)(MSDialog* db, int dialogNumber, QXLIB_SYMBOLOGYFEATURE* feature, int value,
                                      void* userData);
/* Calls the callback for each open dialog 400 to 429 in turn until one returns non-zero.
   That result, 0 when every call gave 0, QX_ERROR when no Drafting dialog is open or there is
   no callback. */
int draftDialog_process(DraftDialogProcessFunc callback, QXLIB_SYMBOLOGYFEATURE* feature, int value, void* userData);
/* When the dialog's slot shows its list box, refills list box 36807 from root (the slot's
   own root when null) with the slot's flag filter, type mask, filter string and mode and
   its show-empty-groups switch, keeping the selection and top row. The dialog number, value
   and user data are not read: the function is a DraftDialogProcessFunc, so one walk
   refreshes every Drafting dialog. Always 0, so that such a walk never stops early;
   nothing happens for a dialog that holds no slot. */
int draftDialog_refreshListBox(MSDialog* db, int dialogNumber, QXLIB_SYMBOLOGYFEATURE* root, int value,
                               void* userData);

/* ---- slot access: a slot index outside 0-29, or a dialog that is no open Drafting
   dialog, gives null, 0 or -1 ---- */
/* The slot whose open dialog this is, or -1 (the same as draftDialog_getSlot). */
int                    draftDialog_getSlotIndex(const MSDialog* db);
DRAFT_DIALOG_SETTINGS* draftDialog_getSettings(const MSDialog* db);
/* The slot of the current Drafting dialog, or null. */
DRAFT_DIALOG_SETTINGS* draftDialog_getCurrentSettings();
/* The bit of the feature type in the slot's type mask; 0 for a null slot. */
UInt32 draftDialog_checkFeatureTypeMask(const DRAFT_DIALOG_SETTINGS* slot, int featureType);
/* Sets or clears that bit; types outside 0-10 and a null slot are ignored. */
void   draftDialog_setFeatureTypeMask(DRAFT_DIALOG_SETTINGS* slot, int featureType, bool on);
/* Hidden in a Drafting menu: hidden in drafting (or drafting and conform), or, in the
   short menu, hidden in the short menu. */
bool   draft_isFeatureHidden(const QXLIB_SYMBOLOGYFEATURE* feature, bool shortMenu);

/* ---- opening and building ---- */
/* Builds the Drafting dialogs from the forest: dialog 400 and slot 0 for the forest, one
   further dialog for each torn-off group in walk order. 0; QX_ERROR when there is no root
   (a box says the menu is empty), or a build step failed (a box says why; the dialogs
   made stay). */
int draftDialog_open(QXLIB_SYMBOLOGYFEATURE* root);
/* Walks root's members into the menu context; without a context, a new Drafting dialog
   numbered *dialogNumber in slot *slot is made for root first (both counters advance)
   and finished after the walk. 0 or QX_ERROR; any failure stops the walk. */
int draftDialog_buildMenus(QXLIB_SYMBOLOGYFEATURE* root, int* dialogNumber, int* slot, DRAFT_MENU_CONTEXT* context);
/* Makes the host dialog of that number for root in the slot and loads its items; fills
   context when menus go into its menu bar (context->db stays null otherwise). The
   dialog, or null when the numbers are used up (box -119) or the host refused it; an
   item that does not load ends the loading with a box and leaves the dialog as it is. */
MSDialog* draftDialog_createDraftDialog(QXLIB_SYMBOLOGYFEATURE* root, int dialogNumber, int slot,
                                        DRAFT_MENU_CONTEXT* context);
/* One feature into the menu context: an item of the current pull-down for a feature; a
   pull-down of the bar (topLevel) or a cascade of current for a group, which then gets
   its separator and edit sub-menu. *groupMenu receives the group's menu (null when it is
   no group or a dropdown item). 0, or QX_ERROR when the menus are used up (box -120,
   unless the limit is switched off) or the host refused an entry. */
int draftDialog_buildMenuBar(DRAFT_MENU_CONTEXT* context, QXLIB_SYMBOLOGYFEATURE* feature, MenuRef* current,
                             bool topLevel, MenuRef** groupMenu);

/* ---- marks, enabling, layout ---- */
/* Tab-dockability, the marks of the Tools menu's sub-menus in the menu bar and pop-up
   33632, the docking prompt's mark in every Drafting dialog, the feature-dependent items;
   the global filter mode takes the slot's. */
void draftDialog_update(MSDialog* db);
/* Enables and labels what depends on the selected feature (null: none) and the number
   of selected rows, for the menu type (1 full, 0 short). */
void draftDialog_updateByFeature(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* feature, int menuType, int selections);
/* draftDialog_updateByFeature with the first selected feature and the selection count. */
void draftDialog_updateListBoxItems(MSDialog* db);
/* The first selected feature under root: the selected row's feature of list box 36807,
   or of tree 57001 in tree mode; *count (may be null) receives the number selected. */
QXLIB_SYMBOLOGYFEATURE* draftDialog_getFirstSelectedFeature(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* root, int* count);
/* Menu bar 1.5 font heights, toolbox 37, list box 41 (dialog units); 0 for a null slot. */
int draftDialog_getDialogHeight(const DRAFT_DIALOG_SETTINGS* slot);
/* The toolbox's width in dialog units from its switched-on groups; 0 without toolbox. */
int draftDialog_getToolBoxWidth(const DRAFT_DIALOG_SETTINGS* slot);
/* Places the toolbox's items and the list box or tree, shows each part by its switch and
   with setSize sizes the dialog: the given width and at least the needed height (no size
   given, width 0: its own width plus 1), unless it is docked as a tabbed pane. */
void draftDialog_resize(MSDialog* db, int width, int height, bool setSize);
/* Re-docks each open dialog of the numbers first to first + count - 1 at its dock
   position with the host width 800. */
void draftDialog_redockWindows(int firstNumber, int count);
/* The docking prompt's mark (item 33757 of the Tools menu, menu bar and pop-up). */
void draftDialog_updateDockingPrompt(MSDialog* db);
/* Asks for legacy or tabbed docking when the prompt is to be shown again; flag: queue the
   dialog switch for the legacy choice. */
void draftDialog_promptDockingMode(DRAFT_DIALOG_SETTINGS* slot, bool flag);
/* Tree rows hold their feature in info field 0 (64-bit) of cell 0 and whether their
   children were added in info field 1. */
#define DRAFTDIALOG_TREE_INFO_Filled 1
/* Adds the root row "Loaded Tables" holding the forest to the model; the row, or null. */
TreeNode* draftDialog_addTreeRoot(TreeModel* model, QXLIB_SYMBOLOGYFEATURE* forest);
/* Adds a row for each child of the node's feature (the tables for the root row) that a
   feature list of the dialog's slot shows, and marks the node filled. Groups' rows are
   filled at once when the slot shows empty groups, or has no filter string and every type
   listed; else each is filled when first expanded. */
void draftDialog_fillTreeNode(MSDialog* db, TreeNode* node);
