/* The feature table editor's resources: dialog 1 with its feature list, toolbar, filter,
   menus and lower panel, and the sort options (dialog 52); the option dialogs are in
   fteOptionResources. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"

#define FTEDIALOG_ITEM_MenuBar      33401
#define FTEDIALOG_ITEM_PopupMenuBar 33631
#define FTEDIALOG_ITEM_Name         36207
/* the menus a user who may not edit does not get */
#define FTEDIALOG_MENU_Table        33510
#define FTEDIALOG_MENU_Edit         33511
#define FTEDIALOG_MENU_Move         33532
#define FTEDIALOG_MENU_Tools        33541
#define FTEDIALOG_MENU_Options      33570
/* the menus everyone gets */
#define FTEDIALOG_MENU_Report       33520   /* also holds the VORNEL status entry */
#define FTEDIALOG_MENU_View         33554
#define FTEDIALOG_MENU_Siblings     33547   /* not in the resource: its entries follow the rules when present */
#define FTEDIALOG_MENU_Rows         33533   /* of the pop-up menu bar */
/* the check marks of the options menu */
#define FTEDIALOG_MENUITEM_CellLevelCheck 33718
#define FTEDIALOG_MENUITEM_MergePrompt    33719
/* the host's common icon size in pixels */
#define FTEDIALOG_ICON_PIXELS       23

#define FTESORT_DIALOGID           52
#define FTESORT_ITEM_ByName        36251
#define FTESORT_ITEM_ByType        36252
#define FTESORT_ITEM_ByLevel       36253
#define FTESORT_ITEM_ByDescription 36254
#define FTESORT_ITEM_SelectedOnly  36255

extern const MdlResourceEntry fteResources_entries[];
extern const int              fteResources_entryCount;

/* Puts the editor's menus into its two menu bars (a menu already there stays). 0;
   QX_ERROR without the dialog or its menu bars. */
int fteResources_insertMenus(MSDialog* editor);
/* Takes the edit menus (33510, 33511, 33532, 33541, 33570) out of the menu bar and every menu out of the
   pop-up menu bar. 0; QX_ERROR without the dialog or its menu bars. */
int fteResources_removeEditMenus(MSDialog* editor);
