/* Measuring closed elements. */
#pragma once
#include "DgnPlatform.h"

/* The perimeter, area and area centroid (in x and y, z of the outline's first point) of a
   closed element, its outline stroked within the tolerance (mdlElmdscr_stroke); a grouped
   hole is its solid less its holes (perimeter of them all). Outputs may be null.
   MDLERR_BADARG for a null descriptor, an element that is not closed or whose outline
   cannot be stroked, and for an outline of no area. */
StatusInt mdlMeasure_areaProperties(double* perimeter, double* area, DPoint3d* centroid, const MSElementDescr* dscr,
                                    double tolerance);
/* The length and the centroid of the element's path (each segment weighted by its
   length), stroked within the tolerance (mdlElmdscr_stroke; a closed element's path
   includes its closing segment). Outputs may be null. MDLERR_BADARG for a null
   descriptor, an element that cannot be stroked and a path of no length. */
StatusInt mdlMeasure_linearProperties(double* length, DPoint3d* centroid, const MSElementDescr* dscr,
                                      double tolerance);
