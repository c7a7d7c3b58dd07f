/* The feature table editor's hooks and the menus they serve. */
#pragma once
#include "mdlTypes.h"

struct DialogMessage;
struct DialogItemMessage;

/* Hook ids the editor's resources name. */
#define FTEHOOKS_HOOK_Dialog            0xa029   /* the editor, dialog 1 */
#define FTEHOOKS_HOOK_ListBox           0xa02c   /* the feature list 36800 */
#define FTEHOOKS_HOOK_ComboBox          0xa02d   /* the symbology combo boxes */
#define FTEHOOKS_HOOK_TabPageList       0xa07a   /* each option dialog's tab pages */
#define FTEHOOKS_HOOK_Text              0xa088   /* the filter text 36434 */
#define FTEHOOKS_HOOK_SelectButton      0xa04a   /* push buttons 34065 and 34066 */
#define FTEHOOKS_HOOK_StateChanged      0xa048   /* items that re-synchronise the level pickers */
#define FTEHOOKS_HOOK_SetDialog         0xa057   /* the multi-set symbology dialog */
#define FTEHOOKS_HOOK_TextStyleAdvanced 0xa044   /* the advanced text-style item */
#define FTEHOOKS_HOOK_Items             0xa02a   /* the option items and the lock icons */

/* the VORNEL status entry of the editor's menu and its place */
#define FTEHOOKS_MENU_VORNEL            33520
#define FTEHOOKS_MENUITEM_VORNELStatus  33716

/* What a drag from the editor's list carries, as the application data of a data object of
   the list's clipboard format: the selected cells and the list they come from. */
struct FTE_DRAG_CELL
{
    int row, col;
};
struct FTE_DRAG_RECORD
{
    FTE_DRAG_CELL* cells;
    int            count;
    Int32          sourceDialogId, sourceItemId;
};

void fteHooks_dialog(DialogMessage* message);
void fteHooks_listBox(DialogItemMessage* message);
void fteHooks_comboBox(DialogItemMessage* message);
void fteHooks_tabPageList(DialogItemMessage* message);
void fteHooks_text(DialogItemMessage* message);
void fteHooks_selectButton(DialogItemMessage* message);
void fteHooks_stateChanged(DialogItemMessage* message);
void fteHooks_setDialog(DialogMessage* message);
void fteHooks_textStyleAdvanced(DialogItemMessage* message);
/* The option items of the editor, its option dialogs, dialog 96 and the multi-set dialog,
   and the lock icons 40660, 40661, 40667, 40675 and 40676: creation, drawing and toggling
   of the locks, the key-in text, spin boxes, focus help, and each real state change, after
   which the working copy is committed or the dialog showing it refreshed. */
void fteHooks_items(DialogItemMessage* message);

/* Toggles the VORNEL status of the table selected in the Feature Table Manager (its text,
   the entry's mark and its modified flag) for a logged-in user who may edit. 0; the
   host's status when the editor's menu has no VORNEL status entry. */
int fteHooks_processVORNELMenu();
/* Appends a separator and the "~VORNEL Status" entry to the editor's menu 33520, marked
   when the selected table is VORNEL; only for a logged-in user who may edit, while the
   editor is open with that menu. */
void fteHooks_insertVORNELStatusMenuItem();
