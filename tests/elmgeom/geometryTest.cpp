// Ranges, corners, centroids, points in areas and transforms of descriptors.
#include <cmath>
#include "elmGeomFixture.h"
#include "mdlMeasure.h"
#include "mdlTcb.h"
#include "qxElmGeometry.h"
#include "qxTypes.h"

using namespace elmgeom;

namespace {

void expectPoint(DPoint3d want, DPoint3d got, double tolerance = 1e-9)
{
    EXPECT_NEAR(want.x, got.x, tolerance);
    EXPECT_NEAR(want.y, got.y, tolerance);
    EXPECT_NEAR(want.z, got.z, tolerance);
}

/* a text of four 10 x 20 characters at the origin, whose stored range is set apart from
   its box so the test sees which one counts */
MSElementDescr* textAt(DPoint3d origin)
{
    Element e;
    EXPECT_EQ(SUCCESS, mdlText_create(e.get(), nullptr, L"ABCD", &origin, nullptr, 10.0, 20.0, 1, 0));
    e->hdr.dhdr.range = {{-7, -7, -7}, {-3, -3, -3}};
    return descr(e.get());
}

/* a C open to the right: the 100 x 100 square less x 20..100, y 20..80 */
MSElementDescr* cShape()
{
    return shape({{0, 0, 0}, {100, 0, 0}, {100, 20, 0}, {20, 20, 0}, {20, 80, 0}, {100, 80, 0}, {100, 100, 0},
                  {0, 100, 0}, {0, 0, 0}});
}

/* a square of 100 with a square hole of 20 in its middle, as one grouped hole */
MSElementDescr* squareWithHole()
{
    MSElementDescr* out = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_createShapeWithHoles(&out, square(0, 0, 100), square(40, 40, 20)));
    return out;
}

} // namespace

TEST(ElmRange, UnitesTheVisibleGraphicElementsOfTheChain)
{
    Chain chain(line({0, 0, 0}, {10, 5, 0}));
    chain.append(square(-20, 30, 5));
    Element app;   /* a non-graphic record adds nothing */
    ASSERT_EQ(SUCCESS, mdlElement_createApplication(app.get(), 0x4EFF, "data", 4, 20));
    chain.append(descr(app.get()));
    DRange3d r;
    EXPECT_EQ(QX_SUCCESS, qxElm_getRange(chain.d, &r, nullptr, false));
    expectPoint({-20, 0, 0}, r.low);
    expectPoint({10, 35, 0}, r.high);
}

TEST(ElmRange, NothingToUniteIs32768)
{
    DRange3d r;
    EXPECT_EQ(QX_ERROR, qxElm_getRange(nullptr, &r, nullptr, false));
    Element app;
    ASSERT_EQ(SUCCESS, mdlElement_createApplication(app.get(), 0x4EFF, "data", 4, 20));
    Chain chain(descr(app.get()));
    EXPECT_EQ(QX_ERROR, qxElm_getRange(chain.d, &r, nullptr, false));
    EXPECT_EQ(QX_ERROR, qxElm_getRange(chain.d, nullptr, nullptr, false));
}

TEST(ElmRange, TextCountsByItsBoxUnlessTheBoxLeavesTheDesignPlane)
{
    struct { DPoint3d origin; DRange3d want; } cases[] = {
        {{100, 200, 0}, {{100, 200, 0}, {140, 220, 0}}},                 /* the box */
        {{2147483647.0 - 30, 0, 0}, {{-7, -7, -7}, {-3, -3, -3}}},        /* runs past x: the stored range */
        {{0, -2147483648.0 - 1, 0}, {{-7, -7, -7}, {-3, -3, -3}}},        /* starts below y */
    };
    for (auto& c : cases)
    {
        Chain chain(textAt(c.origin));
        DRange3d r;
        EXPECT_EQ(QX_SUCCESS, qxElm_getRange(chain.d, &r, nullptr, false));
        expectPoint(c.want.low, r.low);
        expectPoint(c.want.high, r.high);
    }
}

TEST(ElmRange, AnUnreadableTextStopsTheWalkWithItsStatus)
{
    Chain chain(line({0, 0, 0}, {1, 1, 0}));
    MSElementDescr* text = textAt({0, 0, 0});
    text->el.bytes[110] = 0xFF;   /* more characters than the record holds */
    chain.append(text);
    chain.append(line({50, 50, 0}, {60, 60, 0}));
    DRange3d r;
    int st = qxElm_getRange(chain.d, &r, nullptr, false);
    EXPECT_NE(QX_SUCCESS, st);
    EXPECT_NE(QX_ERROR, st);
    expectPoint({1, 1, 0}, r.high);   /* nothing after it was united */
}

TEST(ElmRange, ATextWithoutExtentCountsByItsStoredRange)
{
    Element e;
    DPoint3d origin{50, 60, 0};
    ASSERT_EQ(SUCCESS, mdlText_create(e.get(), nullptr, L"", &origin, nullptr, 10.0, 0.0, 1, 0));
    e->hdr.dhdr.range = {{1, 2, 3}, {4, 5, 6}};
    Chain chain(descr(e.get()));
    DRange3d r;
    EXPECT_EQ(QX_SUCCESS, qxElm_getRange(chain.d, &r, nullptr, false));
    expectPoint({1, 2, 3}, r.low);
    expectPoint({4, 5, 6}, r.high);
}

TEST(ElmCorners, ACellIsRangedFromItsComponentsFirst)
{
    Chain chain(cell({square(10, 20, 5), line({-5, 0, 0}, {0, 40, 0})}));
    /* move a component: the header's stored range is stale until revalidated */
    chain.d->h.firstElem->el.hdr.dhdr.range.low.x = -50;
    DPoint3d low, high;
    EXPECT_EQ(QX_SUCCESS, qxElm_getLow(chain.d, &low));
    EXPECT_EQ(QX_SUCCESS, qxElm_getHigh(chain.d, &high));
    expectPoint({-50, 0, 0}, low);
    expectPoint({15, 40, 0}, high);
    /* an element alone is read as stored */
    EXPECT_EQ(QX_SUCCESS, qxElm_getLow(&chain.d->h.firstElem->el, &low));
    expectPoint({-50, 20, 0}, low);
    EXPECT_EQ(QX_ERROR, qxElm_getLow(static_cast<MSElementDescr*>(nullptr), &low));
    EXPECT_EQ(QX_ERROR, qxElm_getHigh(&chain.d->el, nullptr));
}

TEST(ElmCentroid, CShapeMovesXMidwayBetweenTheFirstTwoCrossings)
{
    Chain c(cShape());
    DPoint3d centroid;
    EXPECT_EQ(QX_SUCCESS, qxElm_getCentroid(&centroid, c.d));
    /* the area centroid (40.77, 50) lies in the opening; the line y = 50 crosses x 0 and 20 */
    expectPoint({10, 50, 0}, centroid, 1e-6);
}

TEST(ElmCentroid, ClosedElementsGiveTheirAreaCentroid)
{
    Element ellipse;
    DPoint3d centre{300, -40, 0};
    ASSERT_EQ(SUCCESS, mdlEllipse_create(ellipse.get(), nullptr, &centre, 50, 20, nullptr, 0));
    struct { MSElementDescr* d; DPoint3d want; double tolerance; } cases[] = {
        {square(10, 10, 40), {30, 30, 0}, 1e-9},
        {descr(ellipse.get()), centre, 1e-6},
        {squareWithHole(), {0, 0, 0}, 0},   /* a grouped hole is no closed element */
    };
    for (auto& c : cases)
    {
        Chain owner(c.d);
        DPoint3d centroid{};
        int st = qxElm_getCentroid(&centroid, c.d);
        if (c.tolerance == 0)
        {
            EXPECT_EQ(QX_ERROR, st);
            continue;
        }
        EXPECT_EQ(QX_SUCCESS, st);
        expectPoint(c.want, centroid, c.tolerance);
    }
}

TEST(ElmCentroid, OpenElementGivesTheMiddleOfItsRangeAnd32768)
{
    Chain l(line({0, 0, 0}, {10, 20, 4}));
    DPoint3d centroid;
    EXPECT_EQ(QX_ERROR, qxElm_getCentroid(&centroid, l.d));
    expectPoint({5, 10, 2}, centroid);
    EXPECT_EQ(QX_ERROR, qxElm_getCentroid(nullptr, l.d));
}

TEST(ElmPointInArea, ClosedElementsAndGroupedHoles)
{
    Chain holed(squareWithHole());
    Chain c(cShape());
    Chain open(line({0, 0, 0}, {100, 100, 0}));
    struct { MSElementDescr* d; DPoint3d point; bool inside; } cases[] = {
        {holed.d, {10, 10, 0}, true},     /* in the solid */
        {holed.d, {50, 50, 0}, false},    /* in the hole */
        {holed.d, {150, 50, 0}, false},   /* outside */
        {c.d, {10, 50, 0}, true},
        {c.d, {50, 50, 0}, false},        /* in the C's opening */
        {open.d, {50, 50, 0}, false},     /* an open element has no area */
    };
    for (auto& k : cases)
        EXPECT_EQ(k.inside, qxElm_pointInArea(&k.point, k.d)) << k.point.x << "," << k.point.y;
    EXPECT_FALSE(qxElm_pointInArea(nullptr, c.d));
}

TEST(ElmTransform, MovesEveryElementOfTheChain)
{
    Chain chain(line({0, 0, 0}, {10, 0, 0}));
    chain.append(cell({square(0, 0, 10)}));
    /* a quarter turn about z, then 100 along x */
    Transform t{{{0, -1, 0, 100}, {1, 0, 0, 0}, {0, 0, 1, 0}}};
    EXPECT_EQ(SUCCESS, qxElm_transform(&chain.d, &t));
    DPoint3d* pts = nullptr;
    int n = 0;
    ASSERT_EQ(SUCCESS, mdlElmdscr_stroke(&pts, &n, chain.d, 0));
    ASSERT_EQ(2, n);
    expectPoint({100, 0, 0}, pts[0]);
    expectPoint({100, 10, 0}, pts[1]);
    dlmSystem_mdlFree(pts);
    DRange3d r = rangeOf(&chain.d->h.next->h.firstElem->el);
    expectPoint({90, 0, 0}, r.low);
    expectPoint({100, 10, 0}, r.high);
    EXPECT_EQ(QX_SUCCESS, qxElm_transform(nullptr, &t));
    EXPECT_EQ(QX_SUCCESS, qxElm_transform(&chain.d, nullptr));
}

TEST(ElmTransform, SizesScaleWithTheTransform)
{
    Element e;
    DPoint3d centre{10, 0, 0};
    ASSERT_EQ(SUCCESS, mdlEllipse_create(e.get(), nullptr, &centre, 5, 3, nullptr, 0));
    Chain chain(descr(e.get()));
    double after = 0;
    Transform twice{{{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}}};
    ASSERT_EQ(SUCCESS, qxElm_transform(&chain.d, &twice));
    DPoint3d c;
    ASSERT_EQ(SUCCESS, mdlMeasure_areaProperties(nullptr, &after, &c, chain.d, 0.01));
    EXPECT_NEAR(M_PI * 10 * 6, after, 1e-2 * after);   /* both axes doubled, within the chords */
    expectPoint({20, 0, 0}, c, 1e-6);
    expectPoint({10, -6, 0}, rangeOf(&chain.d->el).low);
}

TEST(ElmTransform, ATypeThatCannotMoveChangesNothing)
{
    Chain chain(line({0, 0, 0}, {10, 0, 0}));
    chain.append(record(BSPLINE_SURFACE_ELM));
    Transform t{{{1, 0, 0, 5}, {0, 1, 0, 5}, {0, 0, 1, 0}}};
    EXPECT_EQ(MDLERR_BADELEMENT, qxElm_transform(&chain.d, &t));
    expectPoint({0, 0, 0}, rangeOf(&chain.d->el).low);
}
