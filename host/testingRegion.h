/* Test hooks for associative regions. Only tests and the runner call these. */
#pragma once
#include "mdlRegion.h"

namespace hostTesting {

/* A new associative region: a cell header named cellName (none by default) carrying the
   region linkage and, when pattern is given, the pattern linkage, over copies of the
   boundary chain (every descriptor of it, in order) as its components, counted and ranged.
   SUCCESS, or MDLERR_BADARG for a null output, no boundary or a pattern whose linkage
   cannot hold its cell name (235 characters or more). */
StatusInt makeAssocRegion(MSElementDescr** out, const RegionParams& params, const PatternParams* pattern,
                          const MSElementDescr* boundaries, const MSWChar* cellName = L"");

} // namespace hostTesting
