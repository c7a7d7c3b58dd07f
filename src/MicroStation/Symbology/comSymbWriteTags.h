/* What the callers of the writer do after the host has rewritten an element: add the
   feature's user-data linkage and bring the element's tags in line with the feature. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* The element's file position after the change (unchanged when nothing was done, 0 when the
   rewrite failed); message (may be null, 1024 characters) the reason nothing was done, else
   empty. */
UInt32 comSymb_writeApplyAttribsToHeader(UInt32 filePos, DgnModelRefP model, QXLIB_SYMBOLOGYDIALOG* feature,
                                         bool* changed, wchar_t* message);

/* Replaces the descriptor's linkages of the feature's attribute id by the feature's user
   data. The host's status of the append; 32768 for a missing argument. */
int comSymb_writeAttribsToElmDSP(QXLIB_SYMBOLOGYDIALOG* feature, MSElementDescr** descr, bool notCellHeader);

/* The element's file position after the change (filePos when nothing was rewritten);
   message (may be null, else 1024 characters) the reason the feature's tags are not met. */
UInt32 comSymbWrite_applyTagsToHeader(UInt32 filePos, DgnModelRefP model, QXLIB_SYMBOLOGYDIALOG* feature,
                                      QXLIB_ELEMENTSYMBOLOGY* element, bool* cancelled, bool quiet, bool interactive,
                                      wchar_t* message);

/* The tag mode last chosen in the Tag Options box since loading (0 before any answer). */
int comSymbWrite_getRememberedTagMode();
void comSymbWrite_setRememberedTagMode(int mode);
