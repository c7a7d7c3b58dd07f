/* Hooks of the message boxes. */
#pragma once
#include "qxDialogMsgBox.h"

/* Moves, widens and hides the box's items to fit this box's texts, then sizes the
   dialog. Called once per opening, after the message is in its item. 0, or 0x8000 for a
   null dialog or state. */
int qxDialogMsgBoxHooks_layoutItems(MSDialog* db, const MSWChar* message, bool showToggle, bool modal,
                                    const QXLIB_DIALOG_MsgBoxState* state);

/* Publishes the four hooks the first time it is called. */
void qxDialogMsgBoxHooks_install();
void qxDialogMsgBoxHooks_msgBox(DialogMessage* message);
void qxDialogMsgBoxHooks_msgBoxItems(DialogItemMessage* message);
void qxDialogMsgBoxHooks_msgBoxListBox(DialogItemMessage* message);
void qxDialogMsgBoxHooks_msgBoxTree(DialogItemMessage* message);
