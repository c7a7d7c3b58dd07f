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

/* The hatch types of mdlPattern_addAssociative */
#define PATTERN_HATCHTYPE_HATCH      0
#define PATTERN_HATCHTYPE_CROSSHATCH 1
#define PATTERN_HATCHTYPE_AREA       2

/* Removes the index-th pattern of the descriptor's element, or every pattern for index -1.
   SUCCESS; MDLERR_BADARG for a null descriptor or an index below -1, MDLERR_NOTFOUND when
   there was no such pattern (nothing changed). */
StatusInt mdlPattern_deleteAssociative(MSElementDescr** dscr, int index);
/* Appends the pattern (its modifiers, fields and orientation as given) to the descriptor's
   element, after any it has. The element must be one a pattern can fill: a cell header, a
   shape, a complex shape, an ellipse or a closed B-spline curve. SUCCESS; MDLERR_BADARG for
   a null argument, a hatch type other than PATTERN_HATCHTYPE_* or a cell name of more than
   one linkage holds, MDLERR_BADELEMENT for an element that cannot be filled,
   MDLERR_ELEMENTTOOLARGE when the element has no room. */
StatusInt mdlPattern_addAssociative(MSElementDescr** dscr, const PatternParams* params, int hatchType);
