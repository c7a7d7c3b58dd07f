/* Rotation matrices from points and views. A matrix's rows are its x, y and z axes. */
#pragma once
#include "DgnPlatform.h"

/* x towards pointOnX, y in the plane of the three points, z = x cross y. 0; the matrix is
   left as it was when the points coincide or lie on one line. */
int  qxRMatrix_from3Pts(RotMatrix* out, const DPoint3d* origin, const DPoint3d* pointOnX,
                        const DPoint3d* pointInPlane);
/* x from start to end, y square to x and the view's z axis, z = x cross y. 0; the matrix is
   left as it was for coincident points, an x along the view's z axis or a closed view. */
int  qxRMatrix_from2PtsAndView(RotMatrix* out, const DPoint3d* start, const DPoint3d* end, int view);
/* point = matrix x point; unrotate applies the transpose. Nothing for a null argument. */
void qxRMatrix_rotatePoint(DPoint3d* point, const RotMatrix* matrix);
void qxRMatrix_unrotatePoint(DPoint3d* point, const RotMatrix* matrix);
