/* The Conform dialog (dialog 30): the window of an interactive conform run. The message
   text, the matches list of candidates or fix choices, and the refresh every conform command
   calls after it changed the run's state. */
#pragma once
#include "DgnPlatform.h"
#include "mdlDialog.h"
#include "qxFeature.h"
#include "qxTypes.h"

#define CONFORMDIALOG_ID                 30
#define CONFORMDIALOG_ITEM_Matches       36803   /* list box: candidates or fix choices */
#define CONFORMDIALOG_ITEM_Message       40400   /* multi-line text: description, prompts, results */
#define CONFORMDIALOG_ITEM_Difference    40403   /* multi-line text: difference summary */
#define CONFORMDIALOG_ITEM_ScaleCombo    38121

/* dialog 30, or null when it is not open */
MSDialog* conformDialog_get(void);
/* The dialog, its matches list item and list model (each out may be null). 0, or QX_ERROR
   when the dialog or the list item is missing. */
int conformDialog_getMatchesPtrs(MSDialog** dialog, DialogItem** listItem, ListModel** listModel);
/* Sets the message text and synchronises the dialog; nothing for null text or a closed
   dialog. */
void conformDialog_displayMLText(const WChar* text);
/* "Press <Start> to begin.\n\n<run description>". */
void conformDialog_initialiseMLText(void);
/* Gives the element-as-feature the candidate's check switches, so that both descriptions
   list the same attributes. */
void conformDialog_setTogglesByFeature(QXLIB_SYMBOLOGYDIALOG* elementFeature, const QXLIB_SYMBOLOGYDIALOG* candidate);
/* The refresh every conform command calls after changing the run's state; nothing while the
   dialog is closed. */
void conformDialog_updateDialog(void);
