/* Rotation matrices built from angles. */
#include <cmath>
#include "mdlView.h"

void mdlRMatrix_getIdentity(RotMatrix* out)
{
    if (!out)
        return;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out->form3d[i][j] = i == j ? 1.0 : 0.0;
}

/* a = m a, for the rotation about one axis (0 x, 1 y, 2 z) */
static void turn(RotMatrix* a, int axis, double angle)
{
    if (angle == 0.0)
        return;
    double c = std::cos(angle), s = std::sin(angle);
    int i = (axis + 1) % 3, j = (axis + 2) % 3;   /* the plane the axis turns */
    for (int col = 0; col < 3; ++col)
    {
        double u = a->form3d[i][col], v = a->form3d[j][col];
        a->form3d[i][col] = c * u - s * v;
        a->form3d[j][col] = s * u + c * v;
    }
}

void mdlRMatrix_rotate(RotMatrix* out, const RotMatrix* in, double xrot, double yrot, double zrot)
{
    if (!out)
        return;
    RotMatrix m;
    if (in)
        m = *in;
    else
        mdlRMatrix_getIdentity(&m);
    turn(&m, 0, xrot);
    turn(&m, 1, yrot);
    turn(&m, 2, zrot);
    *out = m;
}

bool mdlRMatrix_isXRotationYRotationZRotationScale(const RotMatrix* matrix, double* xrot, double* yrot, double* zrot,
                                                   double* scale)
{
    if (!matrix)
        return false;
    const double (*m)[3] = matrix->form3d;
    /* columns of s R are orthogonal and all of length s */
    double len[3];
    for (int c = 0; c < 3; ++c)
        len[c] = std::sqrt(m[0][c] * m[0][c] + m[1][c] * m[1][c] + m[2][c] * m[2][c]);
    double s = len[0];
    const double tol = 1.0e-9;
    if (s <= tol)
        return false;
    for (int c = 1; c < 3; ++c)
        if (std::fabs(len[c] - s) > tol * s)
            return false;
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
        {
            double dot = m[0][a] * m[0][b] + m[1][a] * m[1][b] + m[2][a] * m[2][b];
            if (std::fabs(dot) > tol * s * s)
                return false;
        }
    double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
               + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    if (det <= 0.0)   /* a mirror is no rotation */
        return false;

    double r[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r[i][j] = m[i][j] / s;
    /* R = Rz Ry Rx: r[2][0] = -sin y, r[2][1] = cos y sin x, r[2][2] = cos y cos x,
       r[1][0] = sin z cos y, r[0][0] = cos z cos y */
    double sy = -r[2][0];
    if (sy > 1.0)
        sy = 1.0;
    if (sy < -1.0)
        sy = -1.0;
    double x, y, z;
    double cy = std::sqrt(r[2][1] * r[2][1] + r[2][2] * r[2][2]);
    if (cy > 1.0e-12)
    {
        y = std::atan2(sy, cy);
        x = std::atan2(r[2][1], r[2][2]);
        z = std::atan2(r[1][0], r[0][0]);
    }
    else
    {
        /* y at +-90 degrees: x and z turn about the same axis, so all of it goes to z */
        y = sy > 0.0 ? M_PI / 2.0 : -M_PI / 2.0;
        x = 0.0;
        z = std::atan2(-r[0][1], r[1][1]);
    }
    if (xrot)
        *xrot = x;
    if (yrot)
        *yrot = y;
    if (zrot)
        *zrot = z;
    if (scale)
        *scale = s;
    return true;
}
