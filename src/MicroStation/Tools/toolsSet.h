/* Writing a feature onto an element descriptor through the element-symbology writer. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* The status of the host's descriptor modify. elementId is not used; done (may be null) is
   set on success; inOut (may be null) is handed to the writer as its chosen-cell byte. */
int toolsSet_setElmdscrByFeature(MSElementDescr** descr, UInt64 elementId, DgnModelRefP model,
                                 QXLIB_SYMBOLOGYDIALOG* feature, QXLIB_ELEMENTSYMBOLOGY* element,
                                 bool applyDrawingScale, double scale, bool interactive, int fixRangesMode,
                                 bool* done, UInt8 noLevelCreation, UInt8* inOut);
