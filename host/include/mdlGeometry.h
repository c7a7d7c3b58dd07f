/* Plane geometry of the host: constants, segment intersection, point in polygon. */
#pragma once
#include "DgnPlatform.h"

constexpr double msGeomConst_pi      = 3.14159265358979323846;
constexpr double msGeomConst_piOver2 = 1.57079632679489661923;
constexpr double msGeomConst_2pi     = 6.28318530717958647692;

struct DSegment3d { DPoint3d point[2]; };

/* The intersection of the lines through two segments, in x and y; z follows the first
   segment. ERROR for parallel lines or a segment of no length. */
StatusInt mdlVec_intersect(DPoint3d* intersection, const DSegment3d* segment1, const DSegment3d* segment2);
/* The distance between two points in space. */
double    mdlVec_distance(const DPoint3d* a, const DPoint3d* b);

/* Where a point lies against a polygon in x and y (the last vertex may repeat the first):
   1 inside, 0 on an edge (within the tolerance), -1 outside or for fewer than 3 vertices. */
int mdlPolygon_pointInsideXY(const DPoint3d* point, const DPoint3d* vertices, int count, double tolerance);

/* The host's tolerance for vector lengths: shorter vectors count as zero. */
constexpr double fc_epsilon = 1.0e-5;
