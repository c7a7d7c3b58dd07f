/* Test hooks for area patterns. Only tests and the runner call these. */
#pragma once
#include "mdlPattern.h"

namespace hostTesting {

/* Appends a pattern linkage holding the parameters to the element (after any it has).
   SUCCESS; MDLERR_BADARG for a null element or a pattern cell name of 512 characters or
   more, MDLERR_BADELEMENT when the element has no room for it. */
StatusInt addPattern(MSElement* el, const PatternParams& pattern);

} // namespace hostTesting
