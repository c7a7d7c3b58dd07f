/* The Drafting menu's dialogs, host dialogs 400 to 429. */
#pragma once
#include "mdlDialog.h"
#include "qxFeature.h"

#define DRAFTDIALOG_FIRST_ID 400
#define DRAFTDIALOG_LAST_ID  429

/* The open Drafting dialog of the lowest id, or null. */
MSDialog* draftDialog_firstOpen();
/* The current Drafting dialog; when there is none and search is set, the first open one
   (400 to 429); else null. No dialog is current until the Drafting menus track one. */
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

/* ---- layout and feature-dependent items ---- */
struct DRAFT_DIALOG_SETTINGS;
struct TreeNode;
/* Docking mode, menu marks and enablement of the dialog. 0. */
int draftDialog_update(MSDialog* db);
/* Enables and labels the items that depend on the feature (null: none) picked in the
   dialog. 0. */
int draftDialog_updateByFeature(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* feature, int menuType, int selectionCount);
/* draftDialog_updateByFeature for the first selected feature. 0. */
int draftDialog_updateListBoxItems(MSDialog* db);
/* Lays out the toolbox and the list and, with setSize, sizes the dialog. 0. */
int draftDialog_resize(MSDialog* db, int width, int height, bool setSize);
/* The toolbox's width (dialog units) for the slot's switches; 0 without toolbox. */
int draftDialog_getToolBoxWidth(const DRAFT_DIALOG_SETTINGS* slot);
/* Adds the rows of the node's feature's children to the tree. 0. */
int draftDialog_fillTreeNode(MSDialog* db, TreeNode* node);
