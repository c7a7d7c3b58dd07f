/* Test hooks of the stand-in host for view colours. Only tests call these. */
#pragma once
#include "mdlColor.h"

namespace hostTesting {

/* The background colour of view 0..7 (resetViews restores the default); false outside. */
bool setViewBackground(int view, const RgbColorDef& rgb);

} // namespace hostTesting
