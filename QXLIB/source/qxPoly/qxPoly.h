/* Point in polygon. */
#pragma once
#include "DgnPlatform.h"

/* true when the point lies inside the polygon in x and y; the vertices are given closed
   (the last repeats the first); a point on an edge is outside */
bool qxPoly_pointInPolygon(const DPoint3d* point, int count, const DPoint3d* vertices);
