/* The hooks of the Drafting dialogs (400 to 429): the current dialog and slot, picks in
   the list box, tree and menu bar, the layout the user drags a dialog to, docking, the
   filter text, and the diagnostic trace "Draft Dialog.log" at debug level 2. */
#pragma once
#include "mdlDialog.h"

#define DRAFTHOOKS_HOOK_Dialog   0xa041
#define DRAFTHOOKS_HOOK_ListBox  0xa040
#define DRAFTHOOKS_HOOK_Tree     0xa144
#define DRAFTHOOKS_HOOK_Pulldown 0xa03f
#define DRAFTHOOKS_HOOK_Text     0xa07b

/* attributes every Drafting dialog asks of the host (docking and resizing) */
#define DRAFTHOOKS_DIALOG_ATTRIBUTES 0x78248

/* the pop-up menus of a right click: over the list or tree, a toolbox button, nothing */
#define DRAFTHOOKS_POPUP_List    33632
#define DRAFTHOOKS_POPUP_Toolbox 33633
#define DRAFTHOOKS_POPUP_Empty   33634

/* items of a Drafting dialog the hooks use */
#define DRAFTHOOKS_ITEM_FilterText 36657
#define DRAFTHOOKS_ITEM_FilterModeFirst 35372   /* 35372 to 35375, and 35300 */
#define DRAFTHOOKS_ITEM_FilterModeLast  35375
#define DRAFTHOOKS_ITEM_FilterMode      35300
/* the filter texts of the editor and of the Conform dialog (30) that the mode buttons enable */
#define DRAFTHOOKS_ITEM_EditorFilterText  36434
#define DRAFTHOOKS_DIALOG_Conform         30
#define DRAFTHOOKS_ITEM_ConformFilterText 36605

#define DRAFTHOOKS_CMD_RebuildMenus     0x031B0A0000000000ULL
#define DRAFTHOOKS_CMD_DialogsToFront   0x03111A0000000000ULL

void draftHooks_dialog(DialogMessage* message);
void draftHooks_listBox(DialogItemMessage* message);
void draftHooks_tree(DialogItemMessage* message);
void draftHooks_pulldownButton(DialogItemMessage* message);
void draftHooks_textHook(DialogItemMessage* message);

/* ---- the bilingual text settings in the host's Tool Settings dialog ---- */
#define DRAFTHOOKS_HOOK_EnterTextCombo 0xa06c
void draftHooks_enterTextCombo(DialogItemMessage* message);
