/* Multi-set symbology: the level, colour, weight, line style and hiding of several
   selected features set at once through dialog 55. */
#pragma once
#include "qxTypes.h"

struct QXLIB_SYMBOLOGYDIALOG;

/* The byte flags the dialog's items bind to by index: rows shown, values that differ
   among the selected features, and the administrator's change marks. */
#define FTE_MULTISET_FLAG_COUNT 36
typedef UInt8 FTE_MULTISET_FLAGS[FTE_MULTISET_FLAG_COUNT];

/* Runs dialog 55 modally over the working copy; after OK the working copy goes into
   settings and the dialog's flags back into flags. 0 after OK, else QX_ERROR. Not
   available in this version: logs so and gives QX_ERROR. */
int fteSet_getSymbology(QXLIB_SYMBOLOGYDIALOG* settings, FTE_MULTISET_FLAGS flags);

struct QXLIB_SYMBOLOGYFEATURE;
/* For the features of the editor's selected rows: runs the set-symbology dialog with the
   sections the switches show and applies what the user sets. 0 when applied; QX_ERROR when
   no row is selected or the dialog is cancelled. Not available in this version: logs so
   and gives QX_ERROR. */
int fteSet_multiSetSymbology(QXLIB_SYMBOLOGYFEATURE* forest, FTE_MULTISET_FLAGS switches);

/* ---- owned by the multi-set dialog; declared here until it lands ---- */
struct MSDialog;
/* Refreshes dialog 55's items for the working copy and the flags. 0; 32768 for a missing
   argument. */
int fteSet_updateItems(MSDialog* dialog, QXLIB_SYMBOLOGYDIALOG* settings, FTE_MULTISET_FLAGS flags);
