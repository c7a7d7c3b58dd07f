/* Plane geometry over the host's points and ranges. Angles are in radians; only x and y
   take part in the plane tests. A segment is a DRange3d: low the start, high the end. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* the reset value of outer limits: low corner at +2^56, high corner at -2^56 */
#define QXVEC_OUTER_LIMIT 72057594037927936.0

bool   qxVec_DpointIsNull(const DPoint3d* point);
/* direction of start to end in 0 to 2 pi; pi / 2 for equal points */
double qxVec_angleOfLine(const DPoint3d* start, const DPoint3d* end);
/* counter-clockwise angle from vertex-first to vertex-third, in (0, 2 pi]: equal
   directions give 2 pi; the bisector's direction when asked */
double qxVec_calcAngleBetweenPoints(const DPoint3d* first, const DPoint3d* vertex, const DPoint3d* third,
                                    double* bisector);
int    qxVec_convertTo3D(DPoint3d* out, const DPoint2d* in, int count, double z);
int    qxVec_getMidPoint(DPoint3d* out, const DPoint3d* a, const DPoint3d* b);
/* reset: the range becomes the outer limits; with another range: merged into it */
int    qxVec_getOuterLimits(DRange3d* range, const DRange3d* other, bool reset);
/* 1 when any of the six values is within 0.0001 of its reset value */
int    qxVec_isOuterLimits(const DRange3d* range);
/* 1 counter-clockwise, -1 clockwise; collinear: -1 when c lies behind a, 1 beyond b, 0
   between a and b (or at b) */
int    qxVec_isCCW(const DPoint3d* a, const DPoint3d* b, const DPoint3d* c);
bool   qxVec_linesIntersect(DPoint3d* intersection, const DRange3d* segment1, const DRange3d* segment2);
bool   qxVec_pointOnVec(const DPoint3d* point, const DRange3d* segment);
bool   qxVec_rangeInsideRange(const DRange3d* inner, const DRange3d* outer, bool unused);
/* to the nearest multiple of 60, halves up, in integer arithmetic */
int    qxVec_roundAngleToSeconds(Int32* angle);
int    qxVec_roundDpointToUOR(DPoint3d* point);
void   qxVec_scalePt(DPoint3d* point, double factor);
