/* The Conform dialog's hide mode, and hiding the features that the drawing does not use. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"

/* Switches the hiding off; when the editor or a Drafting dialog shows a feature list, the
   forest's not-found marks are cleared and those lists are filled again. 0, or the first
   failing refresh's status. */
int toolsHide_unusedOff();
/* Switches the hiding on; when the editor or a Drafting dialog shows a feature list, the
   features the active model does not use are marked not found and the lists filled again
   without them. 0. */
int toolsHide_unusedOn();

/* Selects the model's elements that match the feature (fence and reference clipping as the
   Conform options say), tells in the message centre how many complex components cannot be
   shown, puts the selection into the display set (emptying the selection unless bSelect)
   and has the view show only the display set. 0. */
int toolsHide_showMatchingFeatures(QXLIB_SYMBOLOGYFEATURE* feature, DgnModelRefP model, bool allowRanges, int view);
/* Flips the Conform dialog's hide mode: on, the view shows only the elements matching the
   symbology of the element the dialog shows; off, the display set goes. That element is
   shown again and the dialog refreshed. 0. */
int toolsHide_toggle();
/* With flag 0 the tools display is reset (the selection kept); the first argument is not
   read. 0. */
int toolsHide_clearHideMode(int ignored, int flag);
void cmd_quillmarsh_conform_hide(const MSWChar* unparsed);
