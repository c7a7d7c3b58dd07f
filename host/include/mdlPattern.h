/* Area patterns (hatches) kept on elements.

   A pattern is a pattern linkage (LINKAGEID_Pattern, laid out as in mdlRegion.h) on the
   element that it fills: an associative region, a named cell or a closed shape. An element
   may carry several; they are numbered from 0 in linkage order. */
#pragma once
#include "mdlRegion.h"

/* The index-th pattern of the element: SUCCESS and its parameters (params may be null to
   test for one); MDLERR_BADARG for a null element or a negative index, MDLERR_NOTFOUND
   when the element has no sound pattern linkage of that number. The parameters live on
   the element, so the model only names where it lies. */
StatusInt mdlPattern_extractAssociative(PatternParams* params, const MSElement* el, DgnModelRefP model, int index);
