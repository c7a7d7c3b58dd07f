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

/* Rewrites the element at filePos of the active model (a component: its whole complex
   element through the conform writer) with the feature, scaled by the drawing scale when
   applyDrawingScale; the caller's feature is left as it was. elementId, when it differs from
   the element's own, names the element meant. newPos gets a changed position, *position the
   second position when both are given; processed and result (may be null) get whether it
   was written and the writer's result flag; inOut (may be null) is handed to the writer and
   back. The conform run's position is left as it was found. The rewritten element's file
   position, 0 when nothing was written. */
UInt32 toolsSet_setElementByFeature(QXLIB_SYMBOLOGYDIALOG* feature, QXLIB_ELEMENTSYMBOLOGY* element,
                                    bool applyDrawingScale, double scale, UInt32* position, UInt32 filePos,
                                    UInt64 elementId, UInt32* newPos, UInt32* secondPos, bool interactive,
                                    int fixRangesMode, bool* processed, UInt8 noLevelCreation, UInt8* inOut,
                                    UInt8 option, UInt8* result);
