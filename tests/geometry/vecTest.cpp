// Plane geometry: directions, the counter-clockwise test and what is built on it, ranges,
// rounding, point in polygon.
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include "mdl.h"
#include "qxPoly.h"
#include "qxVec.h"

namespace {

constexpr double pi = 3.14159265358979323846;

// Angles run counter-clockwise from the positive x axis, from 0 up to but not including a full
// turn, so (-1,-1) gives 5 * pi / 4 rather than a negative angle. A line of zero length gives pi /
// 2, and z is ignored: (2,0,5) gives 0.
TEST(Vectors, DirectionOfALineInEachQuadrant)
{
    const DPoint3d o{0, 0, 0};
    struct { DPoint3d end; double angle; } cases[] = {
        {{1, 1, 0}, pi / 4},      {{-1, 1, 0}, 3 * pi / 4}, {{-1, -1, 0}, 5 * pi / 4},
        {{1, -1, 0}, 7 * pi / 4}, {{0, -1, 0}, 3 * pi / 2}, {{0, 0, 0}, pi / 2},
        {{-2, 0, 0}, pi},         {{2, 0, 5}, 0},           {{1, std::sqrt(3.0), 0}, pi / 3},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.angle, qxVec_angleOfLine(&o, &c.end), 1e-12) << c.end.x << "," << c.end.y;
}

// The angle is swept from the first point's direction to the last one's, so argument order
// matters: east to north is a quarter turn, north to east three quarters.
TEST(Vectors, AngleAtAVertexRunsCounterClockwise)
{
    const DPoint3d v{0, 0, 0}, east{1, 0, 0}, north{0, 1, 0};
    // Starts at a value no direction can have, so the check proves that the call wrote it. The
    // bisector is itself a direction, halfway through the sweep.
    double bisector = -1;
    EXPECT_NEAR(pi / 2, qxVec_calcAngleBetweenPoints(&east, &v, &north, &bisector), 1e-12);
    EXPECT_NEAR(pi / 4, bisector, 1e-12);
    EXPECT_NEAR(3 * pi / 2, qxVec_calcAngleBetweenPoints(&north, &v, &east, nullptr), 1e-12);
    // equal directions give a full turn, not 0
    EXPECT_NEAR(2 * pi, qxVec_calcAngleBetweenPoints(&east, &v, &east, nullptr), 1e-12);
}

TEST(Vectors, CounterClockwiseTest)
{
    // Off the line, the sign of the cross product decides: c = (1,1) gives 1 and (1,-1) gives -1.
    // On the line, 0 is kept for points within the segment, ends included; beyond b counts as 1
    // and behind a as -1.
    struct { DPoint3d a, b, c; int expected; } cases[] = {
        {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, 1},    // collinear, c beyond b
        {{0, 0, 0}, {2, 0, 0}, {1, 0, 0}, 0},    // collinear, c between
        {{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, 0},    // c at b
        {{0, 0, 0}, {1, 0, 0}, {-1, 0, 0}, -1},  // collinear, c behind a
        {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, 1},
        {{0, 0, 0}, {1, 0, 0}, {1, -1, 0}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, qxVec_isCCW(&c.a, &c.b, &c.c)) << c.c.x << "," << c.c.y;
}

TEST(Vectors, SegmentsIntersectAndPointsLieOnThem)
{
    // The ranges serve as segments here, with low and high as the two ends and not as minimum and
    // maximum: s2 runs downwards from y = 2 to y = 0.
    const DRange3d s1{{0, 0, 0}, {2, 2, 0}}, s2{{0, 2, 0}, {2, 0, 0}}, apart{{3, 0, 0}, {4, 1, 0}};
    DPoint3d at{9, 9, 9};
    EXPECT_TRUE(qxVec_linesIntersect(&at, &s1, &s2));
    EXPECT_NEAR(1, at.x, 1e-12);
    EXPECT_NEAR(1, at.y, 1e-12);
    // Without an out point the call only answers whether the segments meet.
    EXPECT_FALSE(qxVec_linesIntersect(nullptr, &s1, &apart));
    // touching collinear segments meet, but no single point can be computed for them
    const DRange3d on{{2, 2, 0}, {3, 3, 0}};
    EXPECT_TRUE(qxVec_linesIntersect(nullptr, &s1, &on));
    EXPECT_FALSE(qxVec_linesIntersect(&at, &s1, &on));

    const DRange3d seg{{0, 0, 0}, {4, 2, 2}};
    // The test works in all three dimensions and stops at the ends. (6,3,3) is on the line but at
    // 1.5 times its length, and (2,1,3) fits in x and y while the segment has z = 1 there.
    struct { DPoint3d p; bool on; } points[] = {
        {{0, 0, 0}, true}, {{2, 1, 1}, true}, {{4, 2, 2}, true},
        {{6, 3, 3}, false}, {{-2, -1, -1}, false}, {{2, 1.5, 1}, false}, {{2, 1, 3}, false},
    };
    for (const auto& c : points)
        EXPECT_EQ(c.on, qxVec_pointOnVec(&c.p, &seg)) << c.p.x << "," << c.p.y << "," << c.p.z;
}

TEST(Vectors, OuterLimitsAndRanges)
{
    DRange3d r;
    // Puts r into the reset state, which the first real range then replaces instead of extending.
    // The two failing calls below must leave that state alone, or r would not equal a afterwards.
    ASSERT_EQ(0, qxVec_getOuterLimits(&r, nullptr, true));
    EXPECT_EQ(1, qxVec_isOuterLimits(&r));
    EXPECT_EQ(QX_ERROR, qxVec_getOuterLimits(&r, nullptr, false));
    EXPECT_EQ(QX_ERROR, qxVec_getOuterLimits(nullptr, &r, true));
    const DRange3d a{{1, 2, 3}, {4, 5, 6}}, b{{0, 3, 3}, {5, 4, 7}};
    ASSERT_EQ(0, qxVec_getOuterLimits(&r, &a, false));
    // A bytewise comparison works because the range is six doubles with no padding between them.
    EXPECT_EQ(0, std::memcmp(&r, &a, sizeof r));
    EXPECT_EQ(0, qxVec_isOuterLimits(&r));
    // Extends r to the union of a and b: low x is min(1, 0) = 0, low y min(2, 3) = 2, high x
    // max(4, 5) = 5 and high z max(6, 7) = 7.
    ASSERT_EQ(0, qxVec_getOuterLimits(&r, &b, false));
    EXPECT_EQ(0, r.low.x);
    EXPECT_EQ(2, r.low.y);
    EXPECT_EQ(5, r.high.x);
    EXPECT_EQ(7, r.high.z);
    DRange3d partial = a;
    // One coordinate with this value is enough for the range to count as outer limits, even with
    // the other five ordinary.
    partial.high.x = -72057594037927936.0;
    EXPECT_EQ(1, qxVec_isOuterLimits(&partial));

    // z takes no part: inner lies at z = 5 and outer at z = 0. The comparison is strict, so
    // touching fails by sharing low x = 0, while across fails because 11 is beyond 10.
    const DRange3d outer{{0, 0, 0}, {10, 10, 0}}, inner{{1, 1, 5}, {9, 9, 5}}, across{{5, 5, 0}, {11, 5, 0}};
    const DRange3d touching{{0, 1, 0}, {9, 9, 0}};
    EXPECT_TRUE(qxVec_rangeInsideRange(&inner, &outer, false));
    EXPECT_FALSE(qxVec_rangeInsideRange(&across, &outer, false));
    EXPECT_FALSE(qxVec_rangeInsideRange(&touching, &outer, false));
}

TEST(Vectors, Rounding)
{
    // The results follow from adding 30 and dividing by 60 as integers, truncating towards zero:
    // 89 + 30 = 119 gives 60, 90 + 30 = 120 gives 120, and -40 + 30 = -10 gives 0.
    struct { Int32 in, out; } angles[] = {{89, 60}, {90, 120}, {-40, 0}, {-90, -60}, {0, 0}, {3600, 3600}};
    for (const auto& c : angles)
    {
        Int32 v = c.in;
        EXPECT_EQ(0, qxVec_roundAngleToSeconds(&v));
        EXPECT_EQ(c.out, v) << c.in;
    }
    // Halves round away from zero here, so 1.5 becomes 2 and -1.5 becomes -2.
    DPoint3d p{1.5, -1.5, 2.49};
    qxVec_roundDpointToUOR(&p);
    EXPECT_EQ(2, p.x);
    EXPECT_EQ(-2, p.y);
    EXPECT_EQ(2, p.z);
    // Scales in place, so p is (5,-5,5) from here on and the midpoint's x is (5 + 1) / 2 = 3.
    qxVec_scalePt(&p, 2.5);
    EXPECT_EQ(5, p.x);
    DPoint3d mid, one{1, 1, 1}, zero{0, 0, 0}, tiny{0, 0, 1e-300};
    EXPECT_EQ(0, qxVec_getMidPoint(&mid, &p, &one));
    EXPECT_EQ(3, mid.x);
    EXPECT_EQ(QX_ERROR, qxVec_getMidPoint(&mid, nullptr, &p));
    EXPECT_TRUE(qxVec_DpointIsNull(&zero));
    // The comparison with zero is exact, with no tolerance. A null pointer is not a null point
    // either and gives false.
    EXPECT_FALSE(qxVec_DpointIsNull(&tiny));
    EXPECT_FALSE(qxVec_DpointIsNull(nullptr));
    const DPoint2d flat[2] = {{1, 2}, {3, 4}};
    DPoint3d raised[2];
    // Every point gets the same z, here 7, and a count of 0 is an error rather than an empty
    // success.
    EXPECT_EQ(0, qxVec_convertTo3D(raised, flat, 2, 7));
    EXPECT_EQ(4, raised[1].y);
    EXPECT_EQ(7, raised[1].z);
    EXPECT_EQ(QX_ERROR, qxVec_convertTo3D(raised, flat, 0, 7));
}

TEST(Polygons, PointInPolygon)
{
    // The first point is repeated at the end and included in the count. Points on the boundary
    // count as outside.
    const DPoint3d square[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    // a notch whose bottom runs along y = 1: the ray from (0.5, 1) passes along it
    const DPoint3d notch[9] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {3, 2, 0}, {3, 1, 0},
                               {2, 1, 0}, {2, 2, 0}, {0, 2, 0}, {0, 0, 0}};
    // From (0.5,1) the ray meets both notch walls at their lower ends and then the right side at x
    // = 4. The walls must be counted alike, both or neither, giving 3 or 1 crossings; counting
    // just one would give an even number and report outside.
    struct { const DPoint3d* poly; int n; DPoint3d p; bool inside; } cases[] = {
        {square, 5, {0.5, 0.5, 0}, true},
        {square, 5, {1.5, 0.5, 0}, false},
        {square, 5, {0.5, 0, 0}, false},     // on the bottom edge
        {square, 5, {0.5, 1, 0}, false},     // on the top edge
        {square, 5, {-0.5, 0.5, 0}, false},
        {square, 5, {0.5, 2, 0}, false},     // above it
        {notch, 9, {0.5, 1, 0}, true},       // the ray runs along the notch's bottom
        {notch, 9, {2.5, 1.5, 0}, false},    // inside the notch
        {notch, 9, {2.5, 1, 0}, false},      // on the notch's bottom
        {notch, 9, {3.5, 1.5, 0}, true},
        {notch, 9, {1, 0.5, 0}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, qxPoly_pointInPolygon(&c.p, c.n, c.poly)) << c.p.x << "," << c.p.y;
    // A polygon without area has no inside, even for a point on its line.
    const DPoint3d flat[3] = {{0, 1, 0}, {2, 1, 0}, {0, 1, 0}}, onFlat{1, 1, 0};
    EXPECT_FALSE(qxPoly_pointInPolygon(&onFlat, 3, flat));
}

// Pins down how the host's own geometry calls behave. The lines cross at (1,0), halfway along a,
// so z is half of 4 even though b lies at z = 0.
TEST(HostGeometry, IntersectionAndPolygonTest)
{
    DSegment3d a{{{0, 0, 0}, {2, 0, 4}}}, b{{{1, -1, 0}, {1, 1, 0}}}, c{{{0, 1, 0}, {5, 1, 0}}};
    DPoint3d at;
    ASSERT_EQ(SUCCESS, mdlVec_intersect(&at, &a, &b));
    EXPECT_DOUBLE_EQ(1, at.x);
    EXPECT_DOUBLE_EQ(0, at.y);
    EXPECT_DOUBLE_EQ(2, at.z);   // z follows the first segment
    EXPECT_NE(SUCCESS, mdlVec_intersect(&at, &a, &c));   // parallel
    // The corners are given without repeating the first, unlike the polygons for
    // qxPoly_pointInPolygon.
    const DPoint3d box[4] = {{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}};
    const DPoint3d in{1, 1, 0}, edge{2, 1, 0}, near{2.05, 1, 0}, out{3, 1, 0};
    // The result has three values: 1 inside, 0 on the boundary and -1 outside. The last argument
    // widens the boundary: near is 0.05 from the edge, so it is on it with 0.1 and outside with 0.
    EXPECT_EQ(1, mdlPolygon_pointInsideXY(&in, box, 4, 0));
    EXPECT_EQ(0, mdlPolygon_pointInsideXY(&edge, box, 4, 0));
    EXPECT_EQ(0, mdlPolygon_pointInsideXY(&near, box, 4, 0.1));
    EXPECT_EQ(-1, mdlPolygon_pointInsideXY(&near, box, 4, 0));
    EXPECT_EQ(-1, mdlPolygon_pointInsideXY(&out, box, 4, 0));
}

} // namespace
