/* Rotation inverses and transforms (3 x 3 linear part and a translation column). */
#pragma once
#include "DgnPlatform.h"

/* The inverse of a rotation (any invertible 3 x 3 matrix); false and out the identity for a
   singular one or a null argument. out may be in. */
bool mdlRMatrix_getInverse(RotMatrix* out, const RotMatrix* in);

/* Transforms map a point p to M p + t. The operations below act after the transform given
   (out = operation o in) about the coordinate origin; out may be in. */
void mdlTMatrix_getIdentity(Transform* out);
void mdlTMatrix_rotateByRMatrix(Transform* out, const Transform* in, const RotMatrix* rotation);
void mdlTMatrix_scale(Transform* out, const Transform* in, double xScale, double yScale, double zScale);
/* Keeps the linear part and makes it act about the point: t = origin - M origin. */
void mdlTMatrix_setOrigin(Transform* transform, const DPoint3d* origin);
/* M p + t */
void mdlTMatrix_transformPoint(DPoint3d* point, const Transform* transform);
