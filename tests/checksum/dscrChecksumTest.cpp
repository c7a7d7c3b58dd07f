// Descriptor checksums: complex headers, associative regions by their pattern, point cells,
// the level names of a cell, their hash-log lines; the region test and the region's record
// through the text form.
#include <cstdio>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "host/testingRegion.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "qxElm.h"
#include "qxMath.h"

namespace {

namespace fs = std::filesystem;

// The search resumes one character after each hit, not after its end, so overlapping hits count
// too: "aa" is found twice in "aaa".
size_t countOf(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1))
        ++n;
    return n;
}

// Binary mode keeps the bytes as stored, which the comparison of two text forms relies on. A file
// that cannot be opened gives an empty string.
std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Options other than the flags stay zero, so tests that differ in their sums differ only through
// the flags they pass.
QXLIB_CHECKSUMOPTIONS optionsOf(UInt32 flags)
{
    QXLIB_CHECKSUMOPTIONS o = {};
    o.flags = flags;
    return o;
}

// The caller owns the descriptor returned. The symbology defaults matter only to tests that
// compare sums with and without it; the others can leave them out.
MSElementDescr* lineDscr(DPoint3d a, DPoint3d b, UInt32 colour = 3, UInt32 weight = 2, Int32 style = 1)
{
    MSElement el;
    DPoint3d pts[2] = {a, b};
    mdlLine_create(&el, nullptr, pts);
    mdlElement_setSymbology(&el, &colour, &weight, &style);
    MSElementDescr* d = nullptr;
    // EXPECT and not ASSERT: the ASSERT macros return without a value, so they cannot stand in a
    // function that returns a pointer. After a failure the null pointer goes back to the caller.
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
    return d;
}

// A closed square of side 10 with its lower left corner at x, y. The fifth point repeats the
// first, as a shape has to end where it starts.
MSElementDescr* squareDscr(double x, double y)
{
    MSElement el;
    DPoint3d pts[5] = {{x, y, 0}, {x + 10, y, 0}, {x + 10, y + 10, 0}, {x, y + 10, 0}, {x, y, 0}};
    mdlShape_create(&el, nullptr, pts, 5, 0);
    MSElementDescr* d = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &el));
    return d;
}

/* a cell over the components (taken over), its header on the level given */
MSElementDescr* cellOf(const wchar_t* name, bool pointCell, std::vector<MSElementDescr*> parts,
                       LevelId headerLevel = LEVEL_DEFAULT_LEVEL_ID)
{
    // The header level is a parameter because the level-name tests pass LEVEL_NULL_ID: the header
    // then adds no name of its own and only the components are seen.
    MSElement hdr;
    DPoint3d origin{0, 0, 0};
    mdlCell_create(&hdr, name, &origin, pointCell);
    mdlElement_setProperties(&hdr, &headerLevel, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    MSElementDescr* cell = nullptr;
    EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &hdr));
    // The order of the vector becomes the order of the components, and so the order in which they
    // enter a sum. From here the cell owns them; a part must not also go to keep(), or it would be
    // freed twice.
    for (MSElementDescr* p : parts)
        mdlElmdscr_appendDscr(cell, p);
    // Validated once, after the last component is in, so that the header is brought up to date for
    // the full set.
    mdlElmdscr_validate(cell, nullptr);
    return cell;
}

PatternParams pattern(const wchar_t* name, ElementId cellId, UInt32 modifiers, Int32 minLine, Int32 maxLine,
                      UInt32 colour, UInt32 weight, Int32 style, Int16 hole)
{
    // Zeroing first does two jobs: fields not set below are 0, and the name stays terminated when
    // wcsncpy fills all the characters it is allowed.
    PatternParams p = {};
    std::wcsncpy(p.cellName, name, PATTERN_CELLNAME_CHARS - 1);
    p.cellId = cellId;
    p.modifiers = modifiers;
    p.minLine = minLine;
    p.maxLine = maxLine;
    p.color = colour;
    p.weight = weight;
    p.style = style;
    p.holeStyle = hole;
    return p;
}

/* a region over a square at x, y (and a line beside it) */
MSElementDescr* regionOf(const PatternParams* pat, double x = 0, double y = 0)
{
    // The boundary is a chain of two elements, the square and then its diagonal. A region
    // therefore takes three records in a model, its header and these two, which the text form test
    // counts on.
    MSElementDescr* boundary = squareDscr(x, y);
    mdlElmdscr_addToChain(boundary, lineDscr({x, y, 0}, {x + 10, y + 10, 0}));
    RegionParams params{RegionType_Flood, REGIONFLAG_ASSOCIATIVE, 0.5};
    MSElementDescr* region = nullptr;
    // A null pattern is passed on as it is and gives a region without one.
    EXPECT_EQ(SUCCESS, hostTesting::makeAssocRegion(&region, params, pat, boundary));
    // The boundary chain is still this function's to free once the region has been made; only the
    // region goes to the caller.
    mdlElmdscr_freeAll(&boundary);
    return region;
}

/* The expected sum of a text as the stored format takes it: its UTF-16LE units, of which
   only the first n bytes for n characters. */
UInt32 crcOfFirstBytes(UInt32 seed, const std::wstring& text)
{
    // Two bytes are stored for each character but only text.size() bytes are summed. For the 9
    // characters of "770000000" that is 9 of 18 bytes: "7700" in full and the low byte of the
    // fifth character. Characters further on count only through the length.
    std::vector<UInt8> units;
    for (wchar_t c : text)
    {
        // Low byte first, then the high one. Bits above the sixteenth of a wider wchar_t are
        // dropped, which is enough for the plain text used here.
        units.push_back(UInt8(c));
        units.push_back(UInt8(c >> 8));
    }
    return qxMath_calcCRC32(seed, units.data(), text.size());
}

// Gives each test a model from the base fixture and a list of descriptors to free. Tests build
// descriptors with the helpers above, hand them to keep(), and compare the checksum of a walk with
// one put together by hand from its parts.
class DscrChecksum : public dgntest::DgnFixture
{
protected:
    std::vector<MSElementDescr*> owned;

    void TearDown() override
    {
        // Taken by reference because freeing needs the address of the pointer. It runs after a
        // failed ASSERT as well, and before the base class does its own tear-down.
        for (MSElementDescr*& d : owned)
            mdlElmdscr_freeAll(&d);
        dgntest::DgnFixture::TearDown();
    }

    // Returns its argument so that it can be wrapped around the call that creates the descriptor.
    // Pass only the top of a tree, and only once: its components are freed with it.
    MSElementDescr* keep(MSElementDescr* d)
    {
        owned.push_back(d);
        return d;
    }

    // The seed is the value the sum starts from, and the result is the sum after the walk. The
    // returned status is dropped; tests that care about it call the library function themselves.
    UInt32 sumOf(MSElementDescr* d, bool whole, UInt32 flags, UInt32 seed = 0, FILE* log = nullptr)
    {
        QXLIB_CHECKSUMOPTIONS o = optionsOf(flags);
        UInt32 sum = seed;
        qxMath_addCheckSumForElmDescr(d, model3d, whole, &sum, &o, QXMATH_CHECKSUM_CRC32, log);
        return sum;
    }

    /* the components' element checksums chained in order */
    UInt32 componentSum(const MSElementDescr* header, bool whole, UInt32 flags, UInt32 seed = 0)
    {
        QXLIB_CHECKSUMOPTIONS o = optionsOf(flags);
        UInt32 sum = seed;
        // Only the direct components are visited, by their next links, and the header is left out.
        // Each result is the seed of the next element, so equality with sumOf() shows that the
        // header added nothing.
        for (const MSElementDescr* c = header->h.firstElem; c; c = c->h.next)
            qxMath_addCheckSumForElement(&c->el, &sum, whole, &o, QXMATH_CHECKSUM_CRC32, model3d, nullptr);
        return sum;
    }

    LevelId level(const wchar_t* name, UInt32 code)
    {
        // The id stays 0 if the level cannot be created, besides the test failure reported by the
        // next line.
        LevelId id = 0;
        EXPECT_EQ(SUCCESS, mdlLevel_create(model3d, name, code, &id));
        return id;
    }
};

// biClearSymbology is not among these flags, so colour, weight and style count unless a test adds
// it.
const UInt32 kKeepAll = biMatchLevel | biMatchUnique | biMatchLocked | biMatchFontNum;

// The two lines differ in place and in colour, so swapping them must show in the sum.
TEST_F(DscrChecksum, ComplexChainHeaderAddsNothingItsComponentsCountInOrder)
{
    MSElement hdr;
    ASSERT_EQ(SUCCESS, mdlComplexChain_createHeader(&hdr, false, 0));
    MSElementDescr* chain = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&chain, nullptr, &hdr));
    keep(chain);
    mdlElmdscr_appendDscr(chain, lineDscr({0, 0, 0}, {10, 0, 0}, 3));
    mdlElmdscr_appendDscr(chain, lineDscr({10, 0, 0}, {10, 10, 0}, 4));
    mdlElmdscr_validate(chain, model3d);

    for (bool whole : {false, true})
    {
        SCOPED_TRACE(whole ? "whole element" : "reduced");
        // A start value other than 0 shows that the walk carries on from the sum it is given
        // instead of starting afresh.
        UInt32 sum = 0x1234;
        QXLIB_CHECKSUMOPTIONS o = optionsOf(kKeepAll);
        EXPECT_EQ(0, qxMath_addCheckSumForElmDescr(chain, model3d, whole, &sum, &o, QXMATH_CHECKSUM_CRC32, nullptr));
        EXPECT_EQ(componentSum(chain, whole, kKeepAll, 0x1234), sum);
    }
    /* the order counts: the components the other way round give another sum */
    MSElementDescr* first = chain->h.firstElem;
    // The reversed sum is built element by element from the same seed and flags, so the order is
    // the only difference from the walk.
    MSElementDescr* second = first->h.next;
    QXLIB_CHECKSUMOPTIONS o = optionsOf(kKeepAll);
    UInt32 reversed = 0x1234;
    qxMath_addCheckSumForElement(&second->el, &reversed, false, &o, QXMATH_CHECKSUM_CRC32, model3d, nullptr);
    qxMath_addCheckSumForElement(&first->el, &reversed, false, &o, QXMATH_CHECKSUM_CRC32, model3d, nullptr);
    EXPECT_NE(reversed, sumOf(chain, false, kKeepAll, 0x1234));
}

// Both entry points refuse a null descriptor and a null sum. The start value 7 shows at the end
// that the refused calls which did receive a sum left it alone.
TEST_F(DscrChecksum, MissingDescriptorOrChecksumIsRefused)
{
    MSElementDescr* line = keep(lineDscr({0, 0, 0}, {1, 0, 0}));
    QXLIB_CHECKSUMOPTIONS o = optionsOf(kKeepAll);
    UInt32 sum = 7;
    EXPECT_EQ(QX_ERROR, qxMath_addCheckSumForElmDescr(nullptr, model3d, false, &sum, &o, 0, nullptr));
    EXPECT_EQ(QX_ERROR, qxMath_addCheckSumForElmDescr(line, model3d, false, nullptr, &o, 0, nullptr));
    EXPECT_EQ(QX_ERROR, qxMath_addChecksumForCellLevels(nullptr, model3d, &sum, nullptr));
    EXPECT_EQ(QX_ERROR, qxMath_addChecksumForCellLevels(line, model3d, nullptr, nullptr));
    EXPECT_EQ(7u, sum);
}

/* ---- associative regions ---- */

struct RegionCase
{
    // One pattern with the text it must be turned into before hashing; the label names the case in
    // a failure message.
    const char*   what;
    PatternParams pat;
    std::wstring  text;   /* what the pattern is hashed as */
};

TEST_F(DscrChecksum, RegionCountsByItsPatternTextOnly)
{
    // The text is the cell name, or the cell id when that is not 0, followed without separators by
    // modifiers, minLine, maxLine, colour, weight, style and hole style. The first case reads as
    // 33, 1, 3, 4, 2, 0, 1. Style is written unsigned, so -1 becomes 4294967295, while the line
    // numbers and the hole style keep their sign.
    const RegionCase cases[] = {
        {"named cell, '%' kept as it is", pattern(L"Brick%s%n%%", 0, 33, 1, 3, 4, 2, 0, 1), L"Brick%s%n%%33134201"},
        {"cell by id, name ignored", pattern(L"Ignored", 77, 0, 0, 0, 0, 0, 0, 0), L"770000000"},
        {"negative values", pattern(L"X", 0, 1, -1, -2, 255, 31, -1, -2), L"X1-1-225531" L"4294967295-2"},
    };
    for (const RegionCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        MSElementDescr* region = keep(regionOf(&c.pat));
        // The expected value has no share from the square or the line, so it also proves that the
        // reduced walk does not go into the boundaries.
        EXPECT_EQ(crcOfFirstBytes(0xABCD, c.text), sumOf(region, false, kKeepAll, 0xABCD));
    }
}

// Two regions with the same pattern, one shifted by 500, 250. Under the reduced rule only the
// pattern counts and the sums agree.
TEST_F(DscrChecksum, MovingARegionBoundaryChangesOnlyTheWholeElementSum)
{
    PatternParams pat = pattern(L"ANSI31", 0, 0, 0, 0, 1, 0, 0, 0);
    MSElementDescr* here = keep(regionOf(&pat, 0, 0));
    MSElementDescr* moved = keep(regionOf(&pat, 500, 250));
    EXPECT_EQ(sumOf(here, false, kKeepAll), sumOf(moved, false, kKeepAll));
    /* whole elements walk into the boundaries, which differ */
    EXPECT_NE(sumOf(here, true, kKeepAll), sumOf(moved, true, kKeepAll));
    // For whole elements it is the other way round: the sum is that of the boundaries alone,
    // without the pattern text.
    EXPECT_EQ(componentSum(here, true, kKeepAll), sumOf(here, true, kKeepAll));
}

// Each case has one reason to add nothing, and the call still reports success: doing nothing is
// not an error here, even for a null element.
TEST_F(DscrChecksum, RegionChecksumAddsNothingWithoutPatternFlagsOrReducedRule)
{
    PatternParams pat = pattern(L"ANSI31", 0, 0, 0, 0, 1, 0, 0, 0);
    MSElementDescr* region = keep(regionOf(&pat));
    MSElementDescr* bare = keep(regionOf(nullptr));
    MSElementDescr* plainCell = keep(cellOf(L"PLAIN", false, {lineDscr({0, 0, 0}, {1, 1, 0})}));
    UInt32 flags = kKeepAll;
    // The flags are a pointer so that a case can pass none at all, which is different from passing
    // flags of 0.
    struct Case { const char* what; const MSElement* el; bool whole; const UInt32* flags; };
    const Case cases[] = {
        {"whole element asked for", &region->el, true, &flags},
        {"no flags", &region->el, false, nullptr},
        {"region without a pattern", &bare->el, false, &flags},
        {"a plain cell", &plainCell->el, false, &flags},
        {"no element", nullptr, false, &flags},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        UInt32 sum = 0x55;
        EXPECT_EQ(0, qxMath_addChecksumForAssociativeRegion(c.el, &sum, c.whole, c.flags, QXMATH_CHECKSUM_CRC32));
        EXPECT_EQ(0x55u, sum);
    }
    /* the walk over a region without a pattern skips its boundaries too */
    EXPECT_EQ(0x55u, sumOf(bare, false, kKeepAll, 0x55));
}

// With SHA-1 the result takes the place of the five words; with CRC32 the old value is the seed.
TEST_F(DscrChecksum, RegionDigestReplacesTheFiveWordsAndOtherKindsAddNothing)
{
    PatternParams pat = pattern(L"ANSI31", 0, 2, 0, 0, 1, 0, 0, 0);
    MSElementDescr* region = keep(regionOf(&pat));
    UInt32 flags = kKeepAll;
    const std::wstring text = L"ANSI312001000";
    std::vector<UInt8> units;
    for (wchar_t c : text)
        units.push_back(UInt8(c)), units.push_back(0);
    // As with the CRC, 13 bytes are hashed for 13 characters: the six of the name in full and the
    // low byte of the modifiers digit.
    UInt32 expected[5] = {};
    qxMath_calcSHA1(expected, units.data(), text.size(), false);

    // Start values other than 0, so that a digest mixed with them would differ from the expected
    // one.
    UInt32 words[5] = {1, 2, 3, 4, 5};
    EXPECT_EQ(0, qxMath_addChecksumForAssociativeRegion(&region->el, words, false, &flags, QXMATH_CHECKSUM_SHA1));
    EXPECT_EQ(std::vector<UInt32>(expected, expected + 5), std::vector<UInt32>(words, words + 5));

    UInt32 other[5] = {1, 2, 3, 4, 5};
    // Checksum kind 2 is handled neither as a CRC nor as SHA-1 by this call, so the words must
    // come out as they went in.
    qxMath_addChecksumForAssociativeRegion(&region->el, other, false, &flags, 2);
    EXPECT_EQ(std::vector<UInt32>({1, 2, 3, 4, 5}), std::vector<UInt32>(other, other + 5));
}

/* ---- point cells ---- */

TEST_F(DscrChecksum, PointCellComponentsLoseSymbologyOnlyUnderTheReducedRule)
{
    // Both cells have the same name and the same lines, with symbology differing between the
    // lines. The point cell flag alone decides whether that symbology counts.
    MSElementDescr* point = keep(cellOf(L"PT", true, {lineDscr({0, 0, 0}, {1, 0, 0}, 5, 3, 2),
                                                      lineDscr({0, 0, 0}, {0, 1, 0}, 6, 1, 4)}));
    MSElementDescr* normal = keep(cellOf(L"PT", false, {lineDscr({0, 0, 0}, {1, 0, 0}, 5, 3, 2),
                                                        lineDscr({0, 0, 0}, {0, 1, 0}, 6, 1, 4)}));
    struct Case { const char* what; MSElementDescr* cell; bool whole; UInt32 componentFlags; };
    // componentFlags are the flags for the expected sum only; the walk is always given kKeepAll.
    // The first case thus shows that the walk itself adds biClearSymbology for the components of a
    // point cell.
    const Case cases[] = {
        {"point cell, reduced", point, false, kKeepAll | biClearSymbology},
        {"point cell, whole element", point, true, kKeepAll},
        {"normal cell, reduced", normal, false, kKeepAll},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(componentSum(c.cell, c.whole, c.componentFlags, 9), sumOf(c.cell, c.whole, kKeepAll, 9));
    }
    /* and the symbology does count where it is kept */
    EXPECT_NE(componentSum(point, false, kKeepAll, 9), sumOf(point, false, kKeepAll, 9));
}

/* ---- several sums at once ---- */

// The walk feeds several sums as it feeds one: a cell with components, a point cell and a
// region, which count in their own ways under the reduced rule, under both rules.
TEST_F(DscrChecksum, SeveralSumsAtOnceAreEachWhatAWalkOfItsOwnGives)
{
    PatternParams pat = pattern(L"ANSI31", 0, 2, 0, 0, 1, 0, 0, 0);
    // One of each kind that the reduced rule treats differently; shared state between the sums
    // would show in at least one of them if it depended on the kind.
    const struct
    {
        const char*     what;
        MSElementDescr* dscr;
    } cases[] = {
        {"cell", keep(cellOf(L"DOOR", false, {lineDscr({0, 0, 0}, {1, 0, 0}), squareDscr(5, 5)}))},
        {"point cell", keep(cellOf(L"PT", true, {lineDscr({0, 0, 0}, {1, 0, 0}, 5, 3, 2)}))},
        {"region", keep(regionOf(&pat))},
    };
    for (const auto& c : cases)
        for (bool whole : {false, true})
        {
            SCOPED_TRACE(std::string(c.what) + (whole ? ", whole element" : ", reduced"));
            const QXLIB_CHECKSUMOPTIONS o = optionsOf(kKeepAll);
            // Three different start values, so that sums mixed up or seeded from one another would
            // be noticed. The second vector is copied before the first is changed.
            std::vector<UInt32> alone = {0, 1, 0xFFFFFFFF}, together = alone;
            for (UInt32& a : alone)
                qxMath_addCheckSumForElmDescr(c.dscr, model3d, whole, &a, &o, QXMATH_CHECKSUM_CRC32, nullptr);
            // The pointers go into the vector's own storage, which must not be resized before the
            // comparison.
            UInt32* sums[] = {&together[0], &together[1], &together[2]};
            qxMath_addCheckSumsForElmDescr(c.dscr, model3d, whole, sums, 3, &o, QXMATH_CHECKSUM_CRC32);
            EXPECT_EQ(alone, together);
        }
}

/* ---- level names of a cell ---- */

TEST_F(DscrChecksum, CellLevelNamesChainAsUtf16InWalkOrder)
{
    LevelId a = level(L"A", 10), b = level(L"B", 11);
    // The header is on the null level, so the first name in the sum is that of the first
    // component.
    MSElementDescr* cell = keep(cellOf(L"LV", false, {lineDscr({0, 0, 0}, {1, 0, 0}), lineDscr({0, 0, 0}, {0, 1, 0})},
                                       LEVEL_NULL_ID));
    // The levels are set on the components inside the finished cell, through its links.
    mdlElement_setProperties(&cell->h.firstElem->el, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    mdlElement_setProperties(&cell->h.firstElem->h.next->el, &b, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr);
    // "A" and "B" in UTF-16LE, without a terminator or a separator. Both bytes of each character
    // count here, unlike in the pattern text. One CRC over the four bytes equals the two names
    // chained, since each result seeds the next.
    const UInt8 bytes[] = {0x41, 0x00, 0x42, 0x00};
    UInt32 sum = 0;
    EXPECT_EQ(0, qxMath_addChecksumForCellLevels(cell, model3d, &sum, nullptr));
    EXPECT_EQ(qxMath_calcCRC32(0, bytes, sizeof bytes), sum);
}

// Three elements that must be passed over for different reasons. The first two are put on the
// named level A, so that their kind and not a missing level is what keeps them out.
TEST_F(DscrChecksum, LevelZeroNonGraphicAndKnotElementsAddNothing)
{
    LevelId a = level(L"A", 10);
    MSElement el;
    const UInt8 data[4] = {1, 2, 3, 4};
    mdlElement_createApplication(&el, 0x1234, data, sizeof data, a);
    MSElementDescr* nonGraphic = nullptr;
    mdlElmdscr_new(&nonGraphic, nullptr, &el);
    // The element buffer can be used again because the descriptor made above holds its own copy.
    mdlElement_createRecord(&el, BSPLINE_KNOT_ELM, true, true);
    mdlElement_setProperties(&el, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    MSElementDescr* knot = nullptr;
    mdlElmdscr_new(&knot, nullptr, &el);
    LevelId zero = LEVEL_NULL_ID;
    MSElementDescr* onZero = lineDscr({0, 0, 0}, {1, 0, 0});
    mdlElement_setProperties(&onZero->el, &zero, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    struct Case { const char* what; MSElementDescr* part; };
    const Case cases[] = {{"non-graphic", nonGraphic}, {"type 26", knot}, {"level 0", onZero}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cell takes the part over, so only the cell is kept. Its header is on the null level
        // and adds no name either; the sum must stay at its start value.
        MSElementDescr* cell = keep(cellOf(L"N", false, {c.part}, LEVEL_NULL_ID));
        UInt32 sum = 0xFEED;
        EXPECT_EQ(0, qxMath_addChecksumForCellLevels(cell, model3d, &sum, nullptr));
        EXPECT_EQ(0xFEEDu, sum);
    }
}

/* ---- hash log ---- */

TEST_F(DscrChecksum, HashLogShowsTheWalkAndChangesNoChecksum)
{
    LevelId a = level(L"A", 10);
    PatternParams pat = pattern(L"ANSI31", 0, 0, 0, 0, 1, 0, 0, 0);
    // One component for each outcome of the level lookup: the line gets an existing level, the
    // region an id that the model does not know.
    MSElementDescr* door = keep(cellOf(L"DOOR", false, {lineDscr({0, 0, 0}, {1, 0, 0}), regionOf(&pat)}, LEVEL_NULL_ID));
    mdlElement_setProperties(&door->h.firstElem->el, &a, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    const UInt32 unknownLevel = 4321;
    mdlElement_setProperties(&door->h.firstElem->h.next->el, &unknownLevel, nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr);
    // The log names the file position, so the cell is added to the model and read back; the
    // descriptor read is the one walked.
    UInt32 pos = mdlElmdscr_addByModelRef(door, model3d);
    ASSERT_NE(0u, pos);
    MSElementDescr* stored = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&stored, pos, model3d, 0, nullptr));
    keep(stored);

    fs::path logPath = dir / "hash.log";
    FILE* log = std::fopen(logPath.c_str(), "w");
    ASSERT_NE(nullptr, log);
    UInt32 logged = sumOf(stored, false, kKeepAll, 0, log);
    // All bits set, which reads as -1 when printed as a signed number; the expected text "checksum
    // = -1" is this start value.
    UInt32 levels = 0xFFFFFFFF;
    qxMath_addChecksumForCellLevels(stored, model3d, &levels, log);
    // Closed before the file is read back, otherwise buffered lines could be missing from the
    // text.
    std::fclose(log);
    // The same walk without a log must give the same sum.
    EXPECT_EQ(sumOf(stored, false, kKeepAll), logged);

    const std::string text = slurp(logPath);
    char levelLine[64];
    // The id is padded with zeros to five digits, as 4321 becomes 04321 in the line for the
    // unknown level.
    std::snprintf(levelLine, sizeof levelLine, "type = 03, uiLevel = %05d (A), checksum = ", int(a));
    const std::string expected[] = {
        "\n***********Start of Hash Log for ElemDescr of type 2 at filepos " + std::to_string(pos) + " ************\n",
        "Elm_hdr size = 32 bytes. Disp_hdr size = 72. Total Header size = 104 bytes\n",
        "Cell name: 'DOOR'\n",
        "Cell name: ''\n",   /* the region, which has no name */
        "\n***********End of Hash Log for ElemDescr of type 2 at filepos " + std::to_string(pos) + " ************\n",
        "\n*********** Cell checksum at ",
        "checksum = -1\n",
        levelLine,
        ", unique ID: " + std::to_string(a) + "\n",
        "type = 02, uiLevel = 04321 (LEVEL NOT FOUND!!!), checksum = ",
    };
    // Each text is looked for anywhere in the log; the order is checked separately below.
    for (const std::string& line : expected)
        EXPECT_NE(std::string::npos, text.find(line)) << line;
    /* the start line comes first, the end line after the element lines */
    EXPECT_LT(text.find("Start of Hash Log"), text.find("Cell name: 'DOOR'"));
    EXPECT_LT(text.find("Cell name: ''"), text.find("End of Hash Log"));
    EXPECT_EQ(2u, countOf(text, "', ElmDSP = "));
}

/* ---- the region test ---- */

TEST_F(DscrChecksum, AssociativeRegionIsAReadableRegionCell)
{
    PatternParams pat = pattern(L"ANSI31", 0, 0, 0, 0, 1, 0, 0, 0);
    MSElementDescr* region = keep(regionOf(&pat));
    MSElementDescr* damaged = keep(regionOf(&pat));
    /* a region linkage of a version this host cannot read */
    auto* link = const_cast<LinkageHeader*>(mdlLinkage_find(&damaged->el, LINKAGEID_AssocRegion));
    ASSERT_NE(nullptr, link);
    // Written straight into the element held by the descriptor, so the handler and the region test
    // below both see the changed linkage.
    reinterpret_cast<UInt8*>(link)[4] = 2;
    MSElementDescr* plainCell = keep(cellOf(L"PLAIN", false, {lineDscr({0, 0, 0}, {1, 1, 0})}));
    MSElementDescr* line = keep(lineDscr({0, 0, 0}, {1, 1, 0}));

    struct Case { const char* what; const MSElement* el; bool region; };
    // Being handled as a region is not enough: the parameters must be readable too, which is what
    // the second case separates from the first. A null element is answered with false.
    const Case cases[] = {
        {"a region", &region->el, true},
        {"a region whose parameters cannot be read", &damaged->el, false},
        {"a plain cell", &plainCell->el, false},
        {"a line", &line->el, false},
        {"nothing", nullptr, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.region, qxElm_isAssociativeRegion(c.el, model3d));
    }
    /* the damaged one is still owned by the region handler: only its parameters fail */
    EXPECT_NE(nullptr, dynamic_cast<IAssocRegionQuery*>(&mdlElement_getHandler(&damaged->el)));
    // The cast is made on a pointer, so a handler without the interface gives null instead of an
    // exception.
    EXPECT_EQ(nullptr, dynamic_cast<IAssocRegionQuery*>(&mdlElement_getHandler(&plainCell->el)));
}

TEST_F(DscrChecksum, RegionKeepsItsRecordThroughTheTextForm)
{
    // Values that a text form could easily spoil: a percent sign, quotes and a space in the name,
    // negative numbers, and the largest 32-bit signed style.
    PatternParams pat = pattern(L"Brick%d \"quoted\"", 0, 33, -1, 3, 4, 2, 0x7FFFFFFF, -3);
    MSElementDescr* region = keep(regionOf(&pat, 20, 30));
    UInt32 pos = mdlElmdscr_addByModelRef(region, model3d);
    ASSERT_NE(0u, pos);
    std::vector<std::vector<UInt8>> before;
    // The records follow each other from pos on. Their bytes are taken before anything is written,
    // to be compared with the file read back.
    for (UInt32 p = pos; p < pos + 3; ++p)   /* the header and its two boundaries */
        before.push_back(dgntest::recordAt(model3d, p));

    std::string error;
    const std::string text1 = (dir / "a.dgn.txt").string(), text2 = (dir / "b.dgn.txt").string();
    ASSERT_EQ(SUCCESS, hostTesting::writeDgnText(file, text1, &error)) << error;
    DgnFileP back = nullptr;
    ASSERT_EQ(SUCCESS, hostTesting::readDgnText(&back, text1, dgntest::wide(dir / "back.dgn"), &error)) << error;
    ASSERT_EQ(SUCCESS, hostTesting::writeDgnText(back, text2, &error)) << error;
    // Written, read and written again: equal texts show that nothing the text holds changes on the
    // way. What the text might leave out is caught by the byte comparison below.
    EXPECT_EQ(slurp(text1), slurp(text2));

    DgnModelRefP backModel = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&backModel, back, 0));
    // The positions must survive too, since record i is expected at pos + i in the new file.
    for (UInt32 i = 0; i < before.size(); ++i)
        EXPECT_EQ(before[i], dgntest::recordAt(backModel, pos + i)) << "record " << pos + i;
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, backModel, pos));
    EXPECT_TRUE(qxElm_isAssociativeRegion(&el, backModel));
    PatternParams read = {};
    // Extracting the pattern shows that the record is usable and not only equal in its bytes.
    ASSERT_EQ(SUCCESS, mdlPattern_extractAssociative2(&read, &el, backModel));
    EXPECT_STREQ(pat.cellName, read.cellName);
    EXPECT_EQ(-1, read.minLine);
    EXPECT_EQ(0x7FFFFFFF, read.style);
    EXPECT_EQ(-3, read.holeStyle);
    // The file read back was opened by this test, so it is freed here, after the last use of its
    // model.
    mdlDgnFileObj_free(&back);
}

} // namespace
