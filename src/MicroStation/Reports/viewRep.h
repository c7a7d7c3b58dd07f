/* The View Report dialog: the rows the user selected in it. */
#pragma once
#include <cwchar>
#include "qxFeature.h"

/* Reads the next selected row after *rowIndex (-1: the first) of the View Report dialog:
   its feature (or record, filled from the row's columns), the element's file position or id,
   the error text, the row's design file, model and reference, and the three symbology flags.
   0 when a row was read, else QX_ERROR. Without a selected row the row under the last
   remembered list point is read; without that "No report entry selected." is shown. */
int viewRep_getSelectedFromReport(QXLIB_SYMBOLOGYFEATURE** feature, QXLIB_SYMBOLOGYFEATURE* record, int* filePos,
                                  Int64* elementId, wchar_t* nameText, wchar_t* designFile, wchar_t* modelName,
                                  wchar_t* referenceName, bool* hasSymbology, bool* symbologyGiven,
                                  bool* fromColumns, int* rowIndex);

/* Redraws the View Report dialog's icons for the active model. Always QX_ERROR for now. */
int viewRep_updateAllIcons();

/* ---- Called by the View Report actions; interim until the dialog's own module lands ---- */
struct MSDialog;
/* Shows or hides the SQL row, lays out and sets the menu marks. */
void viewrep_updateDialog(MSDialog* dialog);
