/* Test hooks of the stand-in's dimensions. Only tests and the runner call these; product
   code never does. */
#pragma once
#include <string>
#include "DgnPlatform.h"

namespace hostTesting {

/* Appends the stored text of one segment and part of a dimension element, in that font
   (mdlDim_getTextDescr gives it back as a text element). MDLERR_BADARG for an element that
   is no readable dimension or a text longer than one linkage holds (249 characters). */
StatusInt addDimensionSegmentText(MSElement* dim, int segment, int part, UInt32 font, const std::wstring& text);

/* Forgets the active dimension style and every file's current dimension settings. */
void resetDimensionStyles();

} // namespace hostTesting
