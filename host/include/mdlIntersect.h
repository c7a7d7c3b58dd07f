/* Intersections between elements. */
#pragma once
#include "DgnPlatform.h"

/* The points where two elements cross in x and y as a view of that rotation sees them (null:
   the top view): lines, line strings, shapes, complex chains and shapes, arcs and ellipses,
   their curves followed within the tolerance (mdlElmdscr_stroke). points1 receives each
   point on the first element, points2 (may be null) the same place on the second; at most
   maxPoints, in the order of the first element's outline; a crossing at a shared vertex
   counts once. The number found, or MDLERR_BADARG (negative) for a null argument or an
   element of another type. */
int mdlIntersect_allBetweenElms(DPoint3d* points1, DPoint3d* points2, int maxPoints, const MSElementDescr* element1,
                                const MSElementDescr* element2, const RotMatrix* rotation, double tolerance);
