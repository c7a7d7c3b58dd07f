// The stand-in's element patterns, rotations by angles and queued data points.
#include <cmath>
#include <cwchar>
#include <string>
#include <gtest/gtest.h>
#include "elmTypesFixture.h"
#include "host/testing.h"
#include "host/testingInput.h"
#include "host/testingRegion.h"
#include "mdlInput.h"
#include "mdlView.h"

using namespace elmtypes;

namespace {

// Patterns are numbered from 0 in the order they were added. The two get different names and
// values so that a mix-up between them shows.
TEST(HostPatterns, PatternsOfAnElementByNumber)
{
    auto shape = element(6);
    // Without a pattern, number 0 is already not found. The null output is accepted, so a caller
    // can test for a pattern without reading it.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(nullptr, shape.get(), nullptr, 0));

    /* an unrelated linkage before the patterns is stepped over */
    addAttribute(shape.get(), 22062);
    // The values test the storage: style -2 has to keep its sign, and the cell id 0x123456789
    // needs 33 bits, so cutting it to 32 would lose the leading 1.
    PatternParams first = pattern(L"BRICK"), second = pattern(L"TILE");
    first.color = 3;
    first.style = -2;
    first.holeStyle = 1;
    first.cellId = 0x123456789ULL;
    second.weight = 7;
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(shape.get(), first));
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(shape.get(), second));

    PatternParams out{};
    ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative(&out, shape.get(), nullptr, 0));
    EXPECT_STREQ(L"BRICK", out.cellName);
    EXPECT_EQ(3u, out.color);
    EXPECT_EQ(-2, out.style);
    EXPECT_EQ(1, out.holeStyle);
    EXPECT_EQ(0x123456789ULL, out.cellId);
    EXPECT_EQ(0x20u, out.modifiers);
    ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative(&out, shape.get(), nullptr, 1));
    EXPECT_STREQ(L"TILE", out.cellName);
    EXPECT_EQ(7u, out.weight);
    // Number 2 is one past the last pattern, so it is merely not found, while -1 or a null element
    // is a bad argument.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(&out, shape.get(), nullptr, 2));
    EXPECT_EQ(SUCCESS, mdlPattern_extractAssociative(nullptr, shape.get(), nullptr, 1));
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_extractAssociative(&out, shape.get(), nullptr, -1));
    EXPECT_EQ(MDLERR_BADARG, mdlPattern_extractAssociative(&out, nullptr, nullptr, 0));
}

// Tries names at and beyond the limit, a null element and an altered linkage.
TEST(HostPatterns, BadPatternsAreRefused)
{
    auto shape = element(6);
    PatternParams tooLong = pattern();
    // Fills the name with letters and writes no terminator after them, and addPattern has to
    // refuse it.
    for (int i = 0; i < PATTERN_CELLNAME_CHARS; ++i)
        tooLong.cellName[i] = L'a';
    EXPECT_EQ(MDLERR_BADARG, hostTesting::addPattern(shape.get(), tooLong));
    /* one linkage holds 256 words: head, the fixed part and a name of at most 234 units */
    auto wide = element(6);
    PatternParams longest = pattern();
    // wmemset writes letters only. The name ends after 234 of them because pattern() left the next
    // unit zero.
    std::wmemset(longest.cellName, L'b', 234);
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(wide.get(), longest));
    PatternParams out{};
    ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative(&out, wide.get(), nullptr, 0));
    EXPECT_EQ(std::wstring(234, L'b'), out.cellName);
    // 234 units fill the linkage to exactly 256 words, so the 235th letter set next no longer
    // fits.
    EXPECT_EQ(256, mdlLinkage_getWords(mdlLinkage_find(wide.get(), LINKAGEID_Pattern)));
    longest.cellName[234] = L'b';
    EXPECT_EQ(MDLERR_BADARG, hostTesting::addPattern(wide.get(), longest));
    EXPECT_EQ(MDLERR_BADARG, hostTesting::addPattern(nullptr, pattern()));

    /* a pattern linkage of another version is no pattern */
    ASSERT_EQ(SUCCESS, hostTesting::addPattern(shape.get(), pattern(L"X")));
    const UInt8* link = reinterpret_cast<const UInt8*>(mdlLinkage_find(shape.get(), LINKAGEID_Pattern));
    ASSERT_NE(nullptr, link);
    // Writes through the found pointer straight into the element. The linkage keeps its id, and
    // the refused pattern above was not added, so this is the shape's one pattern and number 0
    // must now find nothing.
    const_cast<UInt8*>(link)[4] = 9;
    EXPECT_EQ(MDLERR_NOTFOUND, mdlPattern_extractAssociative(nullptr, shape.get(), nullptr, 0));
}

// One call takes a pattern number and the other does not. On a region with a single pattern both
// must read the same one.
TEST(HostPatterns, RegionPatternReadEitherWay)
{
    auto line = element(3);
    Dscr boundary(single(line.get()));
    RegionParams params{RegionType_Flood, REGIONFLAG_ASSOCIATIVE, 0.5};
    PatternParams p = pattern(L"SAND");
    MSElementDescr* region = nullptr;
    ASSERT_EQ(SUCCESS, hostTesting::makeAssocRegion(&region, params, &p, boundary.d));
    // Wrapped as soon as the region exists, so that a later ASSERT leaving the test early does not
    // strand the descriptor.
    Dscr owned(region);
    PatternParams a{}, b{};
    ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative2(&a, &region->el, nullptr));
    ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative(&b, &region->el, nullptr, 0));
    EXPECT_STREQ(L"SAND", a.cellName);
    EXPECT_STREQ(L"SAND", b.cellName);
}

// Turns a point by angles given in degrees. The rotation takes radians, hence the factor, and a
// null source matrix means starting from no rotation. The matrix multiplies the point as a column,
// row by row.
DPoint3d turned(double x, double y, double z, DPoint3d p)
{
    RotMatrix m;
    mdlRMatrix_rotate(&m, nullptr, x * M_PI / 180, y * M_PI / 180, z * M_PI / 180);
    return {m.form3d[0][0] * p.x + m.form3d[0][1] * p.y + m.form3d[0][2] * p.z,
            m.form3d[1][0] * p.x + m.form3d[1][1] * p.y + m.form3d[1][2] * p.z,
            m.form3d[2][0] * p.x + m.form3d[2][1] * p.y + m.form3d[2][2] * p.z};
}

// The first three rows fix the direction of turn about one axis, and the last two fix the order of
// the axes.
TEST(HostRotation, AnglesTurnAboutXThenYThenZ)
{
    struct Case { double x, y, z; DPoint3d in, out; };
    // In the fourth row, turning about z first would send (0,1,0) to (-1,0,0), which x leaves
    // alone. In the last row, z first would leave (0,0,1) in place and y would then give (1,0,0).
    // Neither matches the expected point, so a wrong order fails.
    const Case cases[] = {
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        /* x first: y goes to z, which z then leaves alone */
        {90, 0, 90, {0, 1, 0}, {0, 0, 1}},
        /* y first: z goes to x, which z then turns to y */
        {0, 90, 90, {0, 0, 1}, {0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        DPoint3d r = turned(c.x, c.y, c.z, c.in);
        // The tolerance is needed because M_PI is rounded, so the cosine of 90 degrees is tiny but
        // not exactly zero.
        EXPECT_NEAR(c.out.x, r.x, 1e-12) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(c.out.y, r.y, 1e-12) << c.x << "," << c.y << "," << c.z;
        EXPECT_NEAR(c.out.z, r.z, 1e-12) << c.x << "," << c.y << "," << c.z;
    }

    /* a given matrix is turned further, in place */
    RotMatrix m;
    mdlRMatrix_rotate(&m, nullptr, 0, 0, M_PI / 2);
    // Source and target are the same matrix, so the result must not be spoiled by writing while
    // reading. Two quarter turns make 180 degrees: -1 on the x and y diagonal, 1 on z.
    mdlRMatrix_rotate(&m, &m, 0, 0, M_PI / 2);
    EXPECT_NEAR(-1, m.form3d[0][0], 1e-12);
    EXPECT_NEAR(-1, m.form3d[1][1], 1e-12);
    EXPECT_NEAR(1, m.form3d[2][2], 1e-12);
}

// Points and key-ins are kept in separate lists. The keyinsBefore count in a point tells how the
// two were interleaved.
TEST(HostInput, DataPointsRecordedInOrderWithTheKeyins)
{
    // The recorded lists are shared by the whole test program, so both are emptied here and again
    // at the end. Leftover key-ins would raise the counts checked below.
    hostTesting::clearKeyins();
    hostTesting::clearDataPoints();
    DPoint3d a{1, 2, 3}, b{4, 5, 6};
    EXPECT_EQ(SUCCESS, mdlInput_sendDataPoint(&a, 2, 0, INPUTQ_EOQ));
    mdlInput_sendKeyin(L"active angle pt2", 0, INPUTQ_EOQ, nullptr);
    // Sent to the head of the queue, yet still recorded second: the list follows the order of the
    // calls and keeps the queue position as a field.
    EXPECT_EQ(SUCCESS, mdlInput_sendDataPoint(&b, 0, 0, INPUTQ_HEAD));
    EXPECT_EQ(MDLERR_BADARG, mdlInput_sendDataPoint(nullptr, 0, 0, INPUTQ_EOQ));
    // View 8 is refused, as is a null point above. Neither refused call leaves an entry, so the
    // list holds two points.
    EXPECT_EQ(MDLERR_BADARG, mdlInput_sendDataPoint(&a, 8, 0, INPUTQ_EOQ));
    const auto& points = hostTesting::dataPoints();
    // Stops the test on a wrong count, as the lines below index both entries.
    ASSERT_EQ(2u, points.size());
    EXPECT_EQ(0u, points[0].keyinsBefore);
    EXPECT_EQ(2, points[0].view);
    EXPECT_DOUBLE_EQ(3, points[0].point.z);
    EXPECT_EQ(1u, points[1].keyinsBefore);
    EXPECT_EQ(INPUTQ_HEAD, points[1].position);
    EXPECT_DOUBLE_EQ(4, points[1].point.x);
    hostTesting::clearKeyins();
    hostTesting::clearDataPoints();
    EXPECT_TRUE(hostTesting::dataPoints().empty());
}

} // namespace
