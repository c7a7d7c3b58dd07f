// The stand-in's area properties and element intersections that centroids rely on.
#include <cmath>
#include "elmGeomFixture.h"
#include "mdlIntersect.h"
#include "mdlMeasure.h"

using namespace elmgeom;

// Builds small elements in memory and checks measured perimeter, area and centroid, then the
// points where two elements meet. The first test measures a plain square before the same square
// with a hole, so the hole's share shows as a difference. The second runs a table of element pairs
// through one loop, then tries a full output array and an element kind that is refused.
TEST(AreaProperties, SolidsHolesAndOpenElements)
{
    MSElementDescr* holed = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_createShapeWithHoles(&holed, square(0, 0, 100), square(10, 10, 20)));
    Chain h(holed);
    Chain s(square(0, 0, 100));
    double perimeter = 0, area = 0;
    DPoint3d c{};
    ASSERT_EQ(SUCCESS, mdlMeasure_areaProperties(&perimeter, &area, &c, s.d, 1.0));
    EXPECT_DOUBLE_EQ(400, perimeter);
    EXPECT_DOUBLE_EQ(10000, area);
    ASSERT_EQ(SUCCESS, mdlMeasure_areaProperties(&perimeter, &area, &c, h.d, 1.0));
    // The hole's edge is added and its area taken off: 400 + 4 * 20 = 480 and 10000 - 20 * 20 =
    // 9600.
    EXPECT_DOUBLE_EQ(480, perimeter);
    EXPECT_DOUBLE_EQ(9600, area);
    /* the hole pulls the centroid away from its corner */
    EXPECT_NEAR((10000 * 50.0 - 400 * 20.0) / 9600, c.x, 1e-9);
    EXPECT_NEAR(c.x, c.y, 1e-9);
    Chain open(line({0, 0, 0}, {10, 0, 0}));
    EXPECT_EQ(MDLERR_BADARG, mdlMeasure_areaProperties(&perimeter, &area, &c, open.d, 1.0));
    // All points lie on one line, so the area is 0 and there is nothing to divide the centroid by.
    Chain flat(shape({{0, 0, 0}, {10, 0, 0}, {20, 0, 0}, {0, 0, 0}}));
    EXPECT_EQ(MDLERR_BADARG, mdlMeasure_areaProperties(nullptr, nullptr, &c, flat.d, 1.0));
}

TEST(Intersections, CrossingsInOutlineOrder)
{
    Chain s(square(0, 0, 10));
    Element arc;
    DPoint3d centre{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlArc_create(arc.get(), nullptr, &centre, 10, 10, nullptr, 0, 3.14159265358979323846));
    Chain a(descr(arc.get()));
    struct { MSElementDescr* first; MSElementDescr* second; int count; DPoint3d p0; double tolerance; } cases[] = {
        /* through the corner (10,10) and the opposite one: each vertex once */
        {s.d, line({-5, -5, 0}, {15, 15, 0}), 2, {0, 0, 0}, 1e-9},
        {line({-20, 5, 0}, {20, 5, 0}), s.d, 2, {0, 5, 0}, 1e-9},
        /* the half circle met by y = 5: x = +-8.66 within the stroke's tolerance */
        {line({-20, 5, 0}, {20, 5, 0}), a.d, 2, {-std::sqrt(75.0), 5, 0}, 0.2},
        {line({20, 20, 0}, {30, 20, 0}), s.d, 0, {0, 0, 0}, 0},
    };
    for (auto& c : cases)
    {
        DPoint3d p1[20], p2[20];
        int n = mdlIntersect_allBetweenElms(p1, p2, 20, c.first, c.second, nullptr, 0.1);
        EXPECT_EQ(c.count, n);
        if (n > 0)
        {
            EXPECT_NEAR(c.p0.x, p1[0].x, c.tolerance);
            EXPECT_NEAR(c.p0.y, p1[0].y, c.tolerance);
            EXPECT_NEAR(p1[0].x, p2[0].x, 1e-6);
        }
        // Lines built for a single row are freed here. s.d must be spared, because later rows and
        // the calls after the loop still use it.
        if (c.first != s.d)
            mdlElmdscr_freeAll(&c.first);
        if (c.second != s.d && c.second != a.d)
            mdlElmdscr_freeAll(&c.second);
    }
    DPoint3d one[1];
    Chain l(line({-20, 5, 0}, {20, 5, 0}));
    // This line crosses the square twice, but the array has room for one point, so the count stops
    // at 1. The second point array may be null.
    EXPECT_EQ(1, mdlIntersect_allBetweenElms(one, nullptr, 1, l.d, s.d, nullptr, 1.0));
    Chain text(record(BSPLINE_SURFACE_ELM));
    EXPECT_EQ(MDLERR_BADARG, mdlIntersect_allBetweenElms(one, nullptr, 1, l.d, text.d, nullptr, 1.0));
}
