/*
 * Builds rotation matrices from directions and applies them to points. Both builders normalise
 * difference vectors, take cross products for the missing axes and write the three axes as rows
 * only when all steps have worked. A degenerate case returns 0 with the matrix untouched, so the
 * caller should fill it beforehand.
 */
#include <cmath>
#include "mdlGeometry.h"
#include "mdlView.h"
#include "qxRMatrix.h"
#include "qxTypes.h"

static DPoint3d minus(const DPoint3d& a, const DPoint3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

static DPoint3d cross(const DPoint3d& a, const DPoint3d& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

/* v scaled to length 1; false (v kept) when it is shorter than the host's tolerance */
static bool normalize(DPoint3d& v)
{
    double length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length < fc_epsilon)
        return false;
    v = {v.x / length, v.y / length, v.z / length};
    return true;
}

static void setRows(RotMatrix* out, const DPoint3d& x, const DPoint3d& y, const DPoint3d& z)
{
    const DPoint3d* rows[3] = {&x, &y, &z};
    for (int i = 0; i < 3; ++i)
    {
        out->form3d[i][0] = rows[i]->x;
        out->form3d[i][1] = rows[i]->y;
        out->form3d[i][2] = rows[i]->z;
    }
}

int qxRMatrix_from3Pts(RotMatrix* out, const DPoint3d* origin, const DPoint3d* pointOnX, const DPoint3d* pointInPlane)
{
    if (!out || !origin || !pointOnX || !pointInPlane)
        return QX_ERROR;
    DPoint3d x = minus(*pointOnX, *origin), v = minus(*pointInPlane, *origin);
    if (!normalize(x) || !normalize(v))
        return QX_SUCCESS;
    // Both vectors have length 1, so the length of z is the sine of the angle between them and the
    // tolerance tests the angle, whatever the distances.
    DPoint3d z = cross(x, v);
    if (!normalize(z))
        return QX_SUCCESS;
    // z cross x already has length 1. Origin (0,0,0), (2,0,0) and (1,1,0) give x = (1,0,0), z =
    // (0,0,1) and y = (0,1,0).
    setRows(out, x, cross(z, x), z);
    return QX_SUCCESS;
}

int qxRMatrix_from2PtsAndView(RotMatrix* out, const DPoint3d* start, const DPoint3d* end, int view)
{
    if (!out || !start || !end)
        return QX_ERROR;
    RotMatrix viewRotation;
    DPoint3d x = minus(*end, *start);
    if (!normalize(x) || mdlRMatrix_fromView(&viewRotation, view, true) != SUCCESS)
        return QX_SUCCESS;
    // The third row is the view's z axis.
    DPoint3d w{viewRotation.form3d[2][0], viewRotation.form3d[2][1], viewRotation.form3d[2][2]};
    DPoint3d y = cross(w, x);
    if (!normalize(y))
        return QX_SUCCESS;
    setRows(out, x, y, cross(x, y));
    return QX_SUCCESS;
}

static void multiply(DPoint3d* point, const RotMatrix* matrix, bool transpose)
{
    if (!point || !matrix)
        return;
    // Copied first, because the sums need the old coordinates while the point is replaced.
    const double in[3] = {point->x, point->y, point->z};
    double out[3];
    for (int i = 0; i < 3; ++i)
    {
        out[i] = 0;
        for (int j = 0; j < 3; ++j)
            out[i] += (transpose ? matrix->form3d[j][i] : matrix->form3d[i][j]) * in[j];
    }
    *point = {out[0], out[1], out[2]};
}

void qxRMatrix_rotatePoint(DPoint3d* point, const RotMatrix* matrix)
{
    multiply(point, matrix, false);
}

void qxRMatrix_unrotatePoint(DPoint3d* point, const RotMatrix* matrix)
{
    multiply(point, matrix, true);
}
