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
