// Rotation matrices from three points and from two points and a view; rotating points.
#include <cmath>
#include <gtest/gtest.h>
#include "host/testingScan.h"
#include "mdlView.h"
#include "qxRMatrix.h"
#include "qxTypes.h"

namespace {

// Builds rotation matrices from points and views and compares their rows, which are the x, y and z
// axes, with axes worked out by hand. Where the input fixes no plane the functions still return 0
// and leave the matrix alone. Each case therefore starts from this matrix of nines, which is no
// rotation, and a surviving nine in every place means nothing was written.
const RotMatrix kUntouched{{{9, 9, 9}, {9, 9, 9}, {9, 9, 9}}};

// Takes the axes in the order x, y, z. The small tolerance allows for rounding in the square roots
// and divisions.
void expectRows(const RotMatrix& m, std::initializer_list<DPoint3d> rows, const char* name)
{
    int i = 0;
    for (const DPoint3d& r : rows)
    {
        EXPECT_NEAR(r.x, m.form3d[i][0], 1e-12) << name << " row " << i;
        EXPECT_NEAR(r.y, m.form3d[i][1], 1e-12) << name << " row " << i;
        EXPECT_NEAR(r.z, m.form3d[i][2], 1e-12) << name << " row " << i;
        ++i;
    }
}

// Compares exactly, since the nines are copied and not calculated.
bool untouched(const RotMatrix& m)
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (m.form3d[i][j] != 9)
                return false;
    return true;
}

TEST(RMatrix, FromThreePoints)
{
    // Used by the tilted case: x is (2, 2, 0) scaled to length 1, so (h, h, 0). Crossing it with
    // (0, 0, 4) gives the direction (h, -h, 0) for z, and z crossed with x gives (0, 0, 1) for y.
    const double h = std::sqrt(0.5);
    struct Case
    {
        const char* name;
        DPoint3d origin, onX, inPlane;
        bool changes;
        DPoint3d x, y, z;
    };
    const Case cases[] = {
        {"plan", {1, 1, 0}, {5, 1, 0}, {3, 7, 0}, true, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"tilted", {0, 0, 0}, {2, 2, 0}, {0, 0, 4}, true, {h, h, 0}, {0, 0, 1}, {h, -h, 0}},
        {"pointOnX at the origin", {1, 2, 3}, {1, 2, 3}, {0, 9, 0}, false, {}, {}, {}},
        {"pointInPlane at the origin", {1, 2, 3}, {4, 2, 3}, {1, 2, 3}, false, {}, {}, {}},
        {"collinear", {0, 0, 0}, {1, 1, 1}, {-3, -3, -3}, false, {}, {}, {}},
    };
    for (const Case& k : cases)
    {
        RotMatrix m = kUntouched;
        // The status is 0 for the degenerate cases too, so a caller has to look at the matrix to
        // learn whether it was set.
        EXPECT_EQ(0, qxRMatrix_from3Pts(&m, &k.origin, &k.onX, &k.inPlane)) << k.name;
        if (k.changes)
            expectRows(m, {k.x, k.y, k.z}, k.name);
        else
            EXPECT_TRUE(untouched(m)) << k.name;
    }
}

TEST(RMatrix, FromTwoPointsAndAView)
{
    hostTesting::resetViews();
    /* view 2 looks along x: its z axis is (1, 0, 0) */
    RotMatrix side{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
    hostTesting::setView(2, true, &side, nullptr);
    hostTesting::setView(6, false, nullptr, nullptr);
    struct Case
    {
        const char* name;
        DPoint3d start, end;
        int view;
        bool changes;
        DPoint3d x, y, z;
    };
    const Case cases[] = {
        {"top view", {0, 0, 0}, {0, 3, 0}, 0, true, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}},
        {"side view", {1, 1, 1}, {1, 1, 5}, 2, true, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {"coincident points", {1, 1, 1}, {1, 1, 1}, 0, false, {}, {}, {}},
        {"along the view's axis", {0, 0, 0}, {0, 0, 2}, 0, false, {}, {}, {}},
        {"closed view", {0, 0, 0}, {1, 0, 0}, 6, false, {}, {}, {}},
    };
    for (const Case& k : cases)
    {
        RotMatrix m = kUntouched;
        EXPECT_EQ(0, qxRMatrix_from2PtsAndView(&m, &k.start, &k.end, k.view)) << k.name;
        if (k.changes)
            expectRows(m, {k.x, k.y, k.z}, k.name);
        else
            EXPECT_TRUE(untouched(m)) << k.name;
    }
    // Views are shared by the process; later tests expect them in their initial state.
    hostTesting::resetViews();
}

TEST(RMatrix, RotateAndUnrotate)
{
    RotMatrix m = kUntouched;
    // The rows come out as (0, 1, 0), (-1, 0, 0) and (0, 0, 1). Rotating takes the product of each
    // row with the point, so (1, 2, 3) becomes (2, -1, 3), and unrotating brings it back.
    DPoint3d o{0, 0, 0}, onX{0, 2, 0}, inPlane{-1, 0, 0};
    ASSERT_EQ(0, qxRMatrix_from3Pts(&m, &o, &onX, &inPlane));    // x to y, y to -x
    DPoint3d p{1, 2, 3};
    qxRMatrix_rotatePoint(&p, &m);
    EXPECT_NEAR(2, p.x, 1e-12);
    EXPECT_NEAR(-1, p.y, 1e-12);
    EXPECT_NEAR(3, p.z, 1e-12);
    qxRMatrix_unrotatePoint(&p, &m);
    EXPECT_NEAR(1, p.x, 1e-12);
    EXPECT_NEAR(2, p.y, 1e-12);
    EXPECT_NEAR(3, p.z, 1e-12);
    // Without a matrix the point stays as it is, and without a point the call does nothing.
    qxRMatrix_rotatePoint(&p, nullptr);
    qxRMatrix_unrotatePoint(nullptr, &m);
    EXPECT_EQ(1, p.x);
    EXPECT_EQ(QX_ERROR, qxRMatrix_from3Pts(nullptr, &o, &onX, &inPlane));
}

} // namespace
