// Path lists: elements stroked into paths and paths made into line strings, shapes,
// complex chains and shapes with holes, on an active drawing.
#include <cmath>
#include <memory>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "qxPath.h"
#include "qxTypes.h"

namespace {

// Returns the vertices of the stroked element as a vector that owns its storage. A failed stroke
// gives an empty vector, so a caller comparing sizes sees 0 points.
std::vector<DPoint3d> strokeOf(const MSElementDescr* d)
{
    DPoint3d* pts = nullptr;
    int n = 0;
    if (mdlElmdscr_stroke(&pts, &n, d, 0.01) != SUCCESS)
        return {};
    std::vector<DPoint3d> v(pts, pts + n);
    // The stroke buffer belongs to the host heap, so it goes back through the host's free call,
    // and only after the vector has copied it.
    dlmSystem_mdlFree(pts);
    return v;
}

/* a path list of one path holding the points (copied to the host heap) */
void setPath(QXPATH_LIST* list, const std::vector<DPoint3d>& pts)
{
    // Each call appends, so repeated calls build a list of several paths. The count goes up first
    // because both the new size and the index depend on it: the third call makes it 3 and fills
    // paths[2].
    list->numPaths = list->numPaths + 1;
    list->paths = static_cast<QXPATH*>(dlmSystem_mdlRealloc(list->paths, list->numPaths * sizeof(QXPATH)));
    // Taken after the reallocation, which may have moved the array.
    QXPATH& p = list->paths[list->numPaths - 1];
    p.numPoints = int(pts.size());
    p.points = static_cast<DPoint3d*>(dlmSystem_mdlMalloc(pts.size() * sizeof(DPoint3d)));
    std::copy(pts.begin(), pts.end(), p.points);
}

// Corners run counter-clockwise from the lower left and the first is not repeated, so the path is
// still open: square(2, 2, 3) gives (2,2), (5,2), (5,5), (2,5).
std::vector<DPoint3d> square(double x0, double y0, double size)
{
    return {{x0, y0, 0}, {x0 + size, y0, 0}, {x0 + size, y0 + size, 0}, {x0, y0 + size, 0}};
}

// The caller owns the returned descriptor and releases it with mdlElmdscr_freeAll. EXPECT is used
// because ASSERT can only return from a void function.
MSElementDescr* dscrOf(const MSElement& el)
{
    MSElementDescr* d = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
    return d;
}

class PathLists : public dgntest::DgnFixture
{
protected:
    QXPATH_LIST list;
    // Holds the element a test made last. A test that makes several frees each before the next,
    // since the pointer is overwritten, and TearDown frees the final one.
    MSElementDescr* made = nullptr;
    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        qxPath_initPathList(&list);
    }
    void TearDown() override
    {
        qxPath_cleanUpPathList(&list);
        mdlElmdscr_freeAll(&made);
        dgntest::DgnFixture::TearDown();
    }
};

// Neighbouring runs share a point: indices 0-100, 100-200 and 200-249 give 101, 101 and 50 points.
// That totals 252, and the two shared points counted once bring it back to 250.
TEST_F(PathLists, LongOpenPathBecomesAContinuousChainOfRuns)
{
    std::vector<DPoint3d> pts;
    for (int i = 0; i < 250; ++i)
        pts.push_back({double(i), double(i % 7), 0});
    setPath(&list, pts);
    MSElement templ;
    UInt32 colour = 5;
    // The template's own geometry plays no part in the result. Only its colour is looked for, on
    // every component of the chain.
    DPoint3d two[2] = {{0, 0, 0}, {1, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlLine_create(&templ, nullptr, two));
    mdlElement_setSymbology(&templ, &colour, nullptr, nullptr);

    ASSERT_EQ(0, qxPath_createElemFromPathList(&made, &templ, &list, false));
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(CMPLX_STRING_ELM, mdlElement_getType(&made->el));
    std::vector<int> sizes;
    DPoint3d lastEnd{};
    for (MSElementDescr* c = made->h.firstElem; c; c = c->h.next)
    {
        EXPECT_EQ(LINE_STRING_ELM, mdlElement_getType(&c->el));
        UInt32 got = 0;
        mdlElement_getSymbology(&got, nullptr, nullptr, &c->el);
        EXPECT_EQ(colour, got);
        std::vector<DPoint3d> v = strokeOf(c);
        if (!sizes.empty())
        {
            // each run starts where the one before ended
            EXPECT_EQ(lastEnd.x, v.front().x);
            EXPECT_EQ(lastEnd.y, v.front().y);
        }
        sizes.push_back(int(v.size()));
        lastEnd = v.back();
    }
    EXPECT_EQ((std::vector<int>{101, 101, 50}), sizes);
    // x equals the point's index, so 249 proves that the last run reaches the end of the path.
    EXPECT_EQ(249, lastEnd.x);
    // the whole chain strokes back to the path
    EXPECT_EQ(250u, strokeOf(made).size());
    // The call returns the new element's file position, and 0 means that nothing was written.
    EXPECT_NE(0u, mdlElmdscr_add(made));
}

TEST_F(PathLists, ShortPathsAndClosing)
{
    // closed: the first point is appended to the path, and a shape is made
    setPath(&list, square(0, 0, 10));
    // Closing changes the list itself: 4 points become 5, and the open call further down starts
    // from those 5. No template is needed here.
    ASSERT_EQ(0, qxPath_createElemFromPathList(&made, nullptr, &list, true));
    EXPECT_EQ(SHAPE_ELM, mdlElement_getType(&made->el));
    EXPECT_EQ(5, list.paths[0].numPoints);
    EXPECT_EQ(0, list.paths[0].points[4].x);
    EXPECT_EQ(5, qxPath_fullPathSize(&list));
    mdlElmdscr_freeAll(&made);
    // open: a line string of the same points
    ASSERT_EQ(0, qxPath_createElemFromPathList(&made, nullptr, &list, false));
    EXPECT_EQ(LINE_STRING_ELM, mdlElement_getType(&made->el));
    mdlElmdscr_freeAll(&made);
    // Empties the list so that the next setPath starts again at paths[0]; otherwise the valid
    // square would still be there and an element would be made.
    qxPath_cleanUpPathList(&list);

    // too few points: nothing made, the out pointer untouched
    MSElementDescr* untouched = reinterpret_cast<MSElementDescr*>(0x1);
    // The ends already coincide, so closing adds nothing and just two distinct points remain,
    // which enclose no area.
    setPath(&list, {{0, 0, 0}, {1, 0, 0}, {0, 0, 0}});   // already closed: 3 points
    EXPECT_EQ(QX_ERROR, qxPath_createElemFromPathList(&untouched, nullptr, &list, true));
    qxPath_cleanUpPathList(&list);
    setPath(&list, {{0, 0, 0}});
    EXPECT_EQ(QX_ERROR, qxPath_createElemFromPathList(&untouched, nullptr, &list, false));
    EXPECT_EQ(reinterpret_cast<MSElementDescr*>(0x1), untouched);
    qxPath_cleanUpPathList(&list);
    EXPECT_EQ(QX_ERROR, qxPath_createElemFromPathList(&untouched, nullptr, &list, false));

    // a long closed path becomes a complex shape
    std::vector<DPoint3d> ring;
    // The last angle is 149 * 0.04 = 5.96, short of a full turn at 6.28, so the ring is still
    // open. Closing it gives 151 points, more than one run of 101 can hold.
    for (int i = 0; i < 150; ++i)
        ring.push_back({std::cos(i * 0.04), std::sin(i * 0.04), 0});
    setPath(&list, ring);
    ASSERT_EQ(0, qxPath_createElemFromPathList(&made, nullptr, &list, true));
    EXPECT_EQ(CMPLX_SHAPE_ELM, mdlElement_getType(&made->el));
    EXPECT_EQ(151u, strokeOf(made).size());
}

TEST_F(PathLists, TwoPathsMakeAShapeWithAHoleAndReadBack)
{
    setPath(&list, square(0, 0, 10));
    setPath(&list, square(2, 2, 3));
    // Closing gives three points with two distinct, as in the refused case above, but here the
    // other paths still succeed and the call returns 0.
    setPath(&list, {{0, 0, 0}, {1, 1, 0}});   // cannot be closed: left out
    ASSERT_EQ(0, qxPath_createElemFromPathList(&made, nullptr, &list, true));
    EXPECT_TRUE(mdlElmdscr_isGroupedHole(made));
    int components = 0;
    for (MSElementDescr* c = made->h.firstElem; c; c = c->h.next)
        ++components;
    EXPECT_EQ(2, components);

    // the grouped hole strokes back into one path per component
    QXPATH_LIST back;
    qxPath_initPathList(&back);
    ASSERT_EQ(0, qxPath_buildPathListFromElmDescr(made, &back, 0.01));
    ASSERT_EQ(2, back.numPaths);
    EXPECT_EQ(5, back.paths[0].numPoints);
    // The hole starts at x = 2, which shows that component order and starting corner survive the
    // round trip.
    EXPECT_EQ(2, back.paths[1].points[0].x);
    EXPECT_EQ(10, qxPath_fullPathSize(&back));
    qxPath_cleanUpPathList(&back);
    EXPECT_EQ(0, back.numPaths);
    EXPECT_EQ(nullptr, back.paths);
}

// Builds append to the fixture's list: the arc becomes paths[0], the ellipse paths[1], and the
// refused text leaves the count at 2.
TEST_F(PathLists, BuildingStrokesCurvesAndRefusesOthers)
{
    auto el = std::make_unique<MSElement>();
    DPoint3d centre{5, 5, 0};
    ASSERT_EQ(SUCCESS, mdlArc_create(el.get(), nullptr, &centre, 2, 2, nullptr, 0, 3.14159265358979323846 / 2));
    MSElementDescr* arc = dscrOf(*el);
    ASSERT_EQ(0, qxPath_buildPathListFromElmDescr(arc, &list, 0.001));
    // This reference points into the list's array, so it must not be used after the next build,
    // which adds a path and may move the array.
    const QXPATH& p = list.paths[0];
    // With radius 2 and tolerance 0.001 a chord may span about 0.063 radians, so a quarter turn
    // needs about 25 chords, well above this bound.
    ASSERT_GT(p.numPoints, 10);
    // The sweep runs from angle 0 to a quarter turn around (5,5), so it starts at (7,5) and ends
    // at (5,7).
    EXPECT_NEAR(7, p.points[0].x, 1e-9);
    EXPECT_NEAR(7, p.points[p.numPoints - 1].y, 1e-9);
    for (int i = 0; i < p.numPoints; ++i)
        EXPECT_NEAR(2, std::hypot(p.points[i].x - 5, p.points[i].y - 5), 1e-9);
    // the chord never strays from the arc by more than the tolerance
    DPoint3d mid{(p.points[0].x + p.points[1].x) / 2, (p.points[0].y + p.points[1].y) / 2, 0};
    // A chord is farthest from its arc at the middle, so radius minus the midpoint's distance from
    // the centre is the largest error.
    EXPECT_LE(2 - std::hypot(mid.x - 5, mid.y - 5), 0.001);
    mdlElmdscr_freeAll(&arc);

    ASSERT_EQ(SUCCESS, mdlEllipse_create(el.get(), nullptr, &centre, 3, 1, nullptr, 0));
    MSElementDescr* ellipse = dscrOf(*el);
    ASSERT_EQ(0, qxPath_buildPathListFromElmDescr(ellipse, &list, 0.01));
    ASSERT_EQ(2, list.numPaths);
    const QXPATH& e = list.paths[1];
    // Compared exactly, not within a tolerance: the last point has to repeat the first one's x.
    EXPECT_EQ(e.points[0].x, e.points[e.numPoints - 1].x);   // closed
    EXPECT_NEAR(8, e.points[0].x, 1e-9);
    mdlElmdscr_freeAll(&ellipse);

    DPoint3d origin{0, 0, 0};
    ASSERT_EQ(SUCCESS, mdlText_create(el.get(), nullptr, L"A", &origin, nullptr, 1, 1, 1, 0));
    MSElementDescr* text = dscrOf(*el);
    EXPECT_EQ(QX_ERROR, qxPath_buildPathListFromElmDescr(text, &list, 0.01));
    EXPECT_EQ(2, list.numPaths);
    mdlElmdscr_freeAll(&text);
    EXPECT_EQ(QX_ERROR, qxPath_buildPathListFromElmDescr(nullptr, &list, 0.01));
}

} // namespace
