// Clips made from elements, points against clips, cutting elements at the outline, and the
// centroid of an element's path.
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "common/descrChain.h"
#include "common/tempFolder.h"
#include "host/testingFence.h"
#include "host/testingScan.h"
#include "test_dgn_fixture.h"
#include "mdl.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlMeasure.h"
#include "mdlTcb.h"

namespace {

using Chain = qmtest::DescrChain;

// Returns a new descriptor that the caller owns. The tests pass it straight to a Chain or keep it
// in one.
MSElementDescr* descrOf(const MSElement& el)
{
    MSElementDescr* d = nullptr;
    mdlElmdscr_new(&d, nullptr, &el);
    return d;
}

// Five points make the shape, because the last must repeat the first to close the outline. The
// result belongs to the caller, as with descrOf.
MSElementDescr* square(double x0, double y0, double x1, double y1)
{
    MSElement el;
    DPoint3d pts[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    mdlShape_create(&el, nullptr, pts, 5, 0);
    return descrOf(el);
}

// Two points become a line and any other count a line string, since mdlLine_create takes exactly
// two points and no count. The vector is taken by value, so the create calls get a pointer to
// memory of their own.
MSElementDescr* path(std::vector<DPoint3d> pts)
{
    MSElement el;
    if (pts.size() == 2)
        mdlLine_create(&el, nullptr, pts.data());
    else
        mdlLineString_create(&el, nullptr, pts.data(), int(pts.size()));
    return descrOf(el);
}

/* every piece of a chain as its vertices */
std::vector<std::vector<DPoint3d>> pieces(const MSElementDescr* chain)
{
    std::vector<std::vector<DPoint3d>> all;
    for (const MSElementDescr* d = chain; d; d = d->h.next)
    {
        int n = 0;
        // The first call passes null for the points and yields only the vertex count. The second
        // fills the vector sized from it, so the two calls must stay in this order.
        mdlLinear_extract(nullptr, &n, &d->el, nullptr);
        std::vector<DPoint3d> pts(static_cast<size_t>(n));
        mdlLinear_extract(pts.data(), &n, &d->el, nullptr);
        all.push_back(pts);
    }
    return all;
}

// Each test starts with a new active file, the fence reset, the overlap lock off and an inside
// clip over the square 0..100. The tests change the locks in the global tcb, so both SetUp and
// TearDown put them back.
class ClipCut : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnModelRefP       model = nullptr;
    ClipVectorPtr      clip;

    void SetUp() override
    {
        DgnFileP file = nullptr;
        std::wstring name = (temp.path() / "plan.dgn").wstring();
        // When an ASSERT fails in SetUp, GoogleTest skips the test body but still runs TearDown.
        // The tests can therefore use model and clip without checking them.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, name.c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        hostTesting::resetFence();
        tcb->flags &= ~UInt32(TCB_FLAGS_FENCE_OVERLAP);
        // box ends with SetUp while clip lives on in the fixture, so the clip must not depend on
        // the descriptor it was made from.
        Chain box(square(0, 0, 100, 100));
        clip = ClipVector::CreateFromElement(box.d, model, nullptr, ClipVolumePass_Inside, nullptr, true);
        ASSERT_TRUE(clip.IsValid());
    }

    void TearDown() override
    {
        hostTesting::resetFence();
        // CrossingElementFollowsTheLocks ends its loop with the overlap lock on. Without this line
        // the lock would stay set after the test.
        tcb->flags &= ~UInt32(TCB_FLAGS_FENCE_OVERLAP);
        mdlSystem_closeDesignFile();
    }
};

// An open line string, a null descriptor and a closed shape converted to 3-D each give a null clip
// pointer, not an empty clip.
TEST_F(ClipCut, ClipFromClosedElementsOnly)
{
    EXPECT_FALSE(clip->IsOutside());
    Chain open(path({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}));
    EXPECT_TRUE(ClipVector::CreateFromElement(open.d, model, nullptr, ClipVolumePass_Inside, nullptr, true).IsNull());
    EXPECT_TRUE(ClipVector::CreateFromElement(nullptr, model, nullptr, ClipVolumePass_Inside, nullptr, true).IsNull());

    Chain box(square(0, 0, 100, 100));
    MSElementDescr* solid = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_convertTo3D(&solid, box.d, model));
    // hold takes over the descriptor that the conversion made, and solid stays usable as a plain
    // pointer to it until the test ends.
    Chain hold(solid);
    EXPECT_TRUE(ClipVector::CreateFromElement(solid, model, nullptr, ClipVolumePass_Inside, nullptr, true).IsNull());
}

// A point on the outline is inside for an inside clip and for an outside clip alike, so the two
// answers are not simple opposites. The point x = 100 passes both, while x = 100.001 is already
// outside, so any tolerance must be smaller than 0.001.
TEST_F(ClipCut, PointInsideCountsTheOutlineForBothSides)
{
    // The same outline with the flag set to true, which turns the clip into an outside clip.
    ClipVectorPtr outside = new ClipVector(clip->GetPoints(), true);
    struct Case { DPoint3d p; bool in, out; } cases[] = {
        {{50, 50, 0}, true, false},
        {{100, 50, 7}, true, true},       /* on the outline; z takes no part */
        {{100.001, 50, 0}, false, true},
        {{-1, -1, 0}, false, true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.in, clip->PointInside(c.p)) << c.p.x;
        EXPECT_EQ(c.out, outside->PointInside(c.p)) << c.p.x;
    }
}

// An element that does not touch the outline is not cut. One output gets a copy equal to the
// source over its full mdlElement_size, and the other output stays null.
TEST_F(ClipCut, ElementOnOneSideGoesWhole)
{
    Chain in(path({{10, 10, 0}, {20, 20, 0}}));
    Chain out(path({{200, 10, 0}, {300, 20, 0}}));
    struct Case { const MSElementDescr* d; bool toInside; } cases[] = {{in.d, true}, {out.d, false}};
    for (const Case& c : cases)
    {
        // Declared inside the loop so that each case starts with empty outputs; the null check
        // below relies on that.
        Chain inside, outside;
        ASSERT_EQ(SUCCESS, mdlClip_element(&inside.d, &outside.d, c.d, model, clip.get(), 0));
        const MSElementDescr* whole = c.toInside ? inside.d : outside.d;
        ASSERT_NE(nullptr, whole);
        EXPECT_EQ(nullptr, c.toInside ? outside.d : inside.d);
        EXPECT_EQ(0, std::memcmp(&whole->el, &c.d->el, mdlElement_size(&c.d->el)));
    }
}

TEST_F(ClipCut, CrossingElementFollowsTheLocks)
{
    /* without the clip lock the overlap lock decides where the whole element goes */
    Chain across(path({{50, 50, 0}, {150, 50, 0}}));
    for (bool overlap : {false, true})
    {
        // Only the overlap bit is changed, as tcb->flags holds other settings too.
        tcb->flags = overlap ? tcb->flags | TCB_FLAGS_FENCE_OVERLAP : tcb->flags & ~UInt32(TCB_FLAGS_FENCE_OVERLAP);
        Chain inside, outside;
        ASSERT_EQ(SUCCESS, mdlClip_element(&inside.d, &outside.d, across.d, model, clip.get(), 0));
        // The line from x = 50 to x = 150 crosses the outline at 100. With the overlap lock off it
        // goes whole to the outside, with the lock on whole to the inside, and never to both.
        EXPECT_EQ(overlap, inside.d != nullptr);
        EXPECT_EQ(!overlap, outside.d != nullptr);
    }

    /* with it a line string is cut at the outline: in, out, back in */
    tcb->fenceFlags |= TCB_FENCE_CLIP;
    // The path leaves through (100, 50) and returns through (100, 80). That gives the inside
    // pieces (50,50)-(100,50) and (100,80)-(50,80), and one outside piece with four vertices:
    // (100,50), (150,50), (150,80), (100,80).
    Chain zigzag(path({{50, 50, 0}, {150, 50, 0}, {150, 80, 0}, {50, 80, 0}}));
    UInt32 red = 3;
    // A colour is set so that the check below can tell whether the cut pieces carry the symbology
    // of their source.
    mdlElement_setSymbology(&zigzag.d->el, &red, nullptr, nullptr);
    Chain inside, outside;
    ASSERT_EQ(SUCCESS, mdlClip_element(&inside.d, &outside.d, zigzag.d, model, clip.get(), 0));
    auto in = pieces(inside.d), out = pieces(outside.d);
    ASSERT_EQ(2u, in.size());
    ASSERT_EQ(1u, out.size());
    ASSERT_EQ(2u, in[0].size());
    EXPECT_DOUBLE_EQ(100, in[0][1].x);
    ASSERT_EQ(4u, out[0].size());
    EXPECT_DOUBLE_EQ(100, out[0][0].x);
    EXPECT_DOUBLE_EQ(150, out[0][1].x);
    EXPECT_DOUBLE_EQ(100, out[0][3].x);
    EXPECT_DOUBLE_EQ(50, in[1].back().x);
    UInt32 colour = 0, pieceColour = 0;
    mdlElement_getSymbology(&colour, nullptr, nullptr, &zigzag.d->el);
    mdlElement_getSymbology(&pieceColour, nullptr, nullptr, &inside.d->el);
    EXPECT_EQ(colour, pieceColour);

    /* an outside clip swaps the sides */
    ClipVectorPtr outsideClip = new ClipVector(clip->GetPoints(), true);
    // The same zigzag now gives one piece inside and two outside, the reverse of the counts above.
    Chain in2, out2;
    ASSERT_EQ(SUCCESS, mdlClip_element(&in2.d, &out2.d, zigzag.d, model, outsideClip.get(), 0));
    EXPECT_EQ(1u, pieces(in2.d).size());
    EXPECT_EQ(2u, pieces(out2.d).size());

    /* a crossing shape cannot be cut here */
    Chain big(square(50, 50, 150, 150));
    Chain bi, bo;
    EXPECT_EQ(MDLERR_BADELEMENT, mdlClip_element(&bi.d, &bo.d, big.d, model, clip.get(), 0));
    EXPECT_EQ(nullptr, bi.d);
    EXPECT_EQ(nullptr, bo.d);
    EXPECT_EQ(MDLERR_BADARG, mdlClip_element(&bi.d, &bo.d, big.d, model, nullptr, 0));
}

// The centroid is that of the path, not of an enclosed area: each segment's midpoint is weighted
// by its length and the sum divided by the total. For the L this gives x = (30*15 + 10*30) / 40 =
// 18.75 and y = 10*5 / 40 = 1.25.
TEST_F(ClipCut, LinearCentroidWeighsSegmentsByLength)
{
    struct Case { MSElementDescr* d; double length, x, y; } cases[] = {
        {square(0, 0, 1000, 1000), 4000, 500, 500},
        /* an L: the long leg pulls the centroid */
        {path({{0, 0, 0}, {30, 0, 0}, {30, 10, 0}}), 40, (30 * 15 + 10 * 30) / 40.0, (10 * 5) / 40.0},
    };
    for (Case& c : cases)
    {
        // The table holds plain pointers, so hold takes over the descriptor for the length of this
        // pass.
        Chain hold(c.d);
        double length = 0;
        DPoint3d centroid{};
        ASSERT_EQ(SUCCESS, mdlMeasure_linearProperties(&length, &centroid, c.d, 0.1));
        EXPECT_DOUBLE_EQ(c.length, length);
        EXPECT_DOUBLE_EQ(c.x, centroid.x);
        EXPECT_DOUBLE_EQ(c.y, centroid.y);
    }
    // Two equal points give a total length of zero, which could not serve as the divisor of the
    // weighted mean.
    Chain dot(path({{5, 5, 0}, {5, 5, 0}}));
    EXPECT_EQ(MDLERR_BADARG, mdlMeasure_linearProperties(nullptr, nullptr, dot.d, 0.1));
    EXPECT_EQ(MDLERR_BADARG, mdlMeasure_linearProperties(nullptr, nullptr, nullptr, 0.1));
}


/* The fence's clip in a 3-D model: an element is inside as the fence's view shows it. */
class ClipInView : public dgntest::DgnFixture
{
protected:
    void TearDown() override
    {
        // The test sets up views through hostTesting::setView, so they are reset before the base
        // fixture takes down the rest.
        hostTesting::resetViews();
        DgnFixture::TearDown();
    }
};

// Each case compares a line with an outline as the chosen view projects both. In the front view
// the line (10,500,10)-(90,-500,90) appears as (10,10)-(90,90) and lies inside, although its y
// values run far beyond 100.
TEST_F(ClipInView, ThreeDimensionalElementsAreTestedAsTheViewShowsThem)
{
    const RotMatrix top{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const RotMatrix front{{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}};   // view x = world x, view y = world z
    const std::vector<DPoint3d> flat = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}, {0, 0, 0}};
    // This outline stands in the x-z plane, so the front view shows it as a square. The flat
    // outline would collapse to a line in that view, which is why the last case proves that a 2-D
    // element is tested without the view.
    const std::vector<DPoint3d> upright = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}, {0, 0, 0}};
    struct Case
    {
        const char*                  what;
        const RotMatrix*             rotation;   // null: the view is closed
        const std::vector<DPoint3d>* outline;
        DPoint3d                     a, b;
        bool                         flatten;    // tested as a 2-D record
        // The two results are separate: a crossing element is not inside but reports overlap, and
        // an element wholly inside reports no overlap.
        bool                         inside, overlap;
    } cases[] = {
        {"top: inside at any height", &top, &flat, {10, 10, -500}, {90, 90, 800}, false, true, false},
        {"top: outside", &top, &flat, {200, 10, 0}, {300, 10, 0}, false, false, false},
        {"top: crossing", &top, &flat, {50, 50, 5}, {150, 50, 5}, false, false, true},
        {"front: x and z count, y does not", &front, &upright, {10, 500, 10}, {90, -500, 90}, false, true, false},
        {"front: above the outline", &front, &upright, {10, 0, 200}, {90, 0, 300}, false, false, false},
        {"closed view: from the top", nullptr, &flat, {10, 10, 50}, {20, 20, 60}, false, true, false},
        {"a 2-D element ignores the view", &front, &flat, {10, 10, 0}, {20, 20, 0}, true, true, false},
    };
    const int view = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(hostTesting::setView(view, c.rotation != nullptr, c.rotation, nullptr));
        MSElement el;
        DPoint3d ends[2] = {c.a, c.b};
        ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, ends));
        Chain line(descrOf(el));
        ASSERT_TRUE(mdlElement_is3D(&line.d->el));
        Chain flatLine;
        if (c.flatten)
        {
            ASSERT_EQ(SUCCESS, mdlElmdscr_convertTo2D(&flatLine.d, line.d, model3d));
        }
        ClipVector clip(*c.outline, false);
        // Starts as the opposite of the expected value, so a call that never writes its output
        // fails the check.
        bool overlap = !c.overlap;
        EXPECT_EQ(c.inside, mdlClip_isElemInside(&overlap, c.flatten ? flatLine.d : line.d, &clip, view, false));
        EXPECT_EQ(c.overlap, overlap);
    }
}

} // namespace
