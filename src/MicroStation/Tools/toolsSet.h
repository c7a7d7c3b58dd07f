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

/* gSettings.dialog.feature.iSettingsMode */
#define TOOLSSET_MODE_ActiveFromFeature  0
#define TOOLSSET_MODE_FeatureFromActive  1
#define TOOLSSET_MODE_FeatureFromElement 2
#define TOOLSSET_MODE_ElementFromFeature 3

#define TOOLSSET_CMD_Set 0x0311080000000000ULL

/* The Set tools: the key-in starts the tool of iSettingsMode (the default command without
   the Feature Table Editor); the other four set the mode and queue it. */
void cmd_quillmarsh_tools_set(const MSWChar* unparsed);
void cmd_quillmarsh_tools_set_activefromfeature(const MSWChar* unparsed);
void cmd_quillmarsh_tools_set_featurefromactive(const MSWChar* unparsed);
void cmd_quillmarsh_tools_set_featurefromelement(const MSWChar* unparsed);
void cmd_quillmarsh_tools_set_elementfromfeature(const MSWChar* unparsed);

/* The locate function of modes 2 and 3: the element's symbology into the selected features,
   or the first selected feature onto the element. 0; QX_ERROR to stop. */
int toolsSet_elementAndFeature(QXLIB_SYMBOLOGYFEATURE* forest, UInt32 filePos, DgnModelRefP model, bool single);
