// Scan criteria: level filters from codes, names, exclusions and masks, element types,
// start positions, the property-bit test and the added tests.
#include <functional>
#include "qxLevel.h"
#include "scanFixture.h"

using namespace scantest;

namespace {

using Positions = std::vector<UInt32>;

// Creates scan criteria in different ways, runs them over the fixture's small drawing and compares
// the file positions found, in drawing order. Most tests go through two helpers: item fills in the
// arguments that rarely change, and scanOnce runs the criteria and frees them. The drawing has a
// line on each of four levels, a cell and a line with a linkage, and some tests add or alter an
// element before they scan. The last test lets an iterator with a callback collect the elements
// instead.
class ScanCriteriaTest : public ScanDrawing
{
protected:
    // The mask stays with the caller, who has to free it after the criteria have been used. Left
    // at their defaults, the last arguments mean no start position, no restriction on types and
    // elements with property bit 128 left out.
    ScanCriteria* item(const wchar_t* codes, const wchar_t* names, const wchar_t* excluded, BitMask* mask,
                       unsigned start = 0, QXSCAN_ElementTypeFunc types = nullptr, bool keep128 = false)
    {
        return qxScan_createScanItem(model, codes, names, excluded, mask, start, types, false,
                                     QXSTRING_WILDCARD_Simple, keep128);
    }

    // Uses the criteria up: the pointer comes in by value, so the caller's copy is not cleared and
    // must not be used again. The positions are collected before the criteria are freed.
    Positions scanOnce(ScanCriteria* criteria)
    {
        Positions out = positions(criteria);
        EXPECT_EQ(0, qxScan_destroyScanItem(&criteria));
        EXPECT_EQ(nullptr, criteria);
        return out;
    }

    BitMask* idMask(std::initializer_list<LevelId> ids)
    {
        BitMask* mask = nullptr;
        mdlBitMask_create(&mask, false);
        // Level ids start at 1 and mask bits at 0, so level 4 is bit 3. The caller frees the mask.
        for (LevelId id : ids)
            mdlBitMask_setBit(mask, id - 1, true);
        return mask;
    }
};

TEST_F(ScanCriteriaTest, LevelFiltersScanExactlyTheirLevels)
{
    const UInt32 D = onLevel[0], W = onLevel[1], T = onLevel[2], R = onLevel[3];
    struct Case
    {
        const wchar_t* codes;
        const wchar_t* names;
        const wchar_t* excluded;
        Positions expect;
    };
    // The cell lies on WALLS and the linked line on TEXT, so they come and go with those levels:
    // excluding WALLS and TEXT leaves D and R. The pattern *OO* matches both DOORS and ROOF, and
    // the exclusion then takes DOORS away again.
    const Case cases[] = {
        {nullptr, nullptr, nullptr, {D, W, T, R, cell, linked}},
        {L"", L"", L"", {D, W, T, R, cell, linked}},
        /* an exclusion naming no level keeps every level, the hidden ROOF too */
        {nullptr, nullptr, L"NOSUCH*", {D, W, T, R, cell, linked}},
        {nullptr, nullptr, L"WALLS,TEXT", {D, R}},
        {L"1-3", nullptr, L"WALLS", {D, T, linked}},
        {L"1-3", nullptr, nullptr, {D, W, T, cell, linked}},
        {nullptr, L"DOORS,ROOF", nullptr, {D, R}},
        {nullptr, L"*OO*", L"DOORS", {R}},
        /* codes win over names */
        {L"4", L"DOORS", nullptr, {R}},
        /* lists naming no level include nothing */
        {L"77", nullptr, nullptr, {}},
        {nullptr, L"NOSUCH", nullptr, {}},
    };
    for (const Case& k : cases)
    {
        ScanCriteria* criteria = item(k.codes, k.names, k.excluded, nullptr);
        // A list that names no level still gives criteria, which then find nothing; a null here
        // would mean that creating them failed.
        ASSERT_NE(nullptr, criteria);
        EXPECT_EQ(k.expect, scanOnce(criteria))
            << (k.codes ? k.codes : L"-") << " / " << (k.names ? k.names : L"-") << " / "
            << (k.excluded ? k.excluded : L"-");
    }
}

TEST_F(ScanCriteriaTest, WithoutAnyLevelListEvenUnknownLevelsPass)
{
    // Level 900 is not defined in the drawing. The line is added last, so when it is found it
    // stands at the end of the result.
    UInt32 stray = addLine(900);
    ScanCriteria* none = item(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(stray, scanOnce(none).back());
    // Any exclusion, even one that matches nothing, turns the filter into a list of the defined
    // levels. The stray line drops out of it while the hidden ROOF stays in.
    ScanCriteria* excluding = item(nullptr, nullptr, L"NOSUCH", nullptr);
    Positions seen = scanOnce(excluding);
    EXPECT_EQ(onLevel[3], seen[3]);
    EXPECT_NE(stray, seen.back());
}

TEST_F(ScanCriteriaTest, ACallersMaskIsBorrowedAndCombinedWithTheExclusion)
{
    BitMask* mask = idMask({roof, walls});
    // The mask wins over the names: the line on DOORS is not found although the list asks for it.
    ScanCriteria* borrowed = item(nullptr, L"DOORS", nullptr, mask);
    EXPECT_EQ((Positions{onLevel[1], onLevel[3], cell}), scanOnce(borrowed));
    // The exclusion has to work on a copy. Clearing WALLS in the mask itself would change what the
    // caller sees, which the bit checks below would show.
    ScanCriteria* combined = item(nullptr, nullptr, L"WALLS", mask);
    EXPECT_EQ((Positions{onLevel[3]}), scanOnce(combined));
    /* both criteria are freed; the mask is the caller's and unchanged */
    EXPECT_TRUE(mdlBitMask_testBit(mask, roof - 1));
    EXPECT_TRUE(mdlBitMask_testBit(mask, walls - 1));
    EXPECT_FALSE(mdlBitMask_testBit(mask, doors - 1));
    mdlBitMask_free(&mask);
}

int linesOnly(ScanCriteria* criteria, DgnModelRefP) { return qxScan_addElementTypeToScan(criteria, nullptr, LINE_ELM); }
// Returns 1 where linesOnly returns 0, and that is the whole difference between them. After adding
// its types, a type function asks with a nonzero result for drawn elements only.
int drawnLines(ScanCriteria* criteria, DgnModelRefP model) { return linesOnly(criteria, model) == 0; }

TEST_F(ScanCriteriaTest, TheTypeFunctionAddsTypesAndMayKeepOnlyDrawnElements)
{
    UInt32 plain = addLine(doors);
    UInt8* rec = hostTesting::recordBytes(model, plain);
    // The shift by 8 moves the flag from the upper half of its 16-bit word down to a single byte,
    // and byte 3 of the record is where that half is stored.
    rec[3] &= ~(ELMHDR_GRAPHIC >> 8);    // the record no longer counts as drawn
    const Positions lines{onLevel[0], onLevel[1], onLevel[2], onLevel[3], linked};
    EXPECT_EQ((Positions{onLevel[0], onLevel[1], onLevel[2], onLevel[3], cell, linked, plain}),
              scanOnce(item(nullptr, nullptr, nullptr, nullptr, 0, nullptr)));
    Positions withPlain = lines;
    withPlain.push_back(plain);
    EXPECT_EQ(withPlain, scanOnce(item(nullptr, nullptr, nullptr, nullptr, 0, linesOnly)));
    EXPECT_EQ(lines, scanOnce(item(nullptr, nullptr, nullptr, nullptr, 0, drawnLines)));
}

TEST_F(ScanCriteriaTest, PropertyBit128IsLeftOutUnlessKept)
{
    // The invisible element lies on DOORS and carries the bit, so the two scans differ by exactly
    // that one position.
    Positions kept = scanOnce(item(nullptr, L"DOORS", nullptr, nullptr, 0, nullptr, true));
    EXPECT_EQ((Positions{onLevel[0], invisible}), kept);
    EXPECT_EQ((Positions{onLevel[0]}), scanOnce(item(nullptr, L"DOORS", nullptr, nullptr)));
}

TEST_F(ScanCriteriaTest, StartPositionsAreTakenAsTheHostReadsThem)
{
    // The start is inclusive: the line at the given position is found, and the two before it are
    // not.
    ScanCriteria* criteria = item(nullptr, nullptr, nullptr, nullptr, onLevel[2]);
    EXPECT_EQ((Positions{onLevel[2], onLevel[3], cell, linked}), scanOnce(criteria));
    /* a component reads as its cell */
    criteria = item(nullptr, nullptr, nullptr, nullptr, component);
    // The criteria are only inspected and not scanned, so they are freed here and not by scanOnce.
    EXPECT_EQ(cell, mdlScanCriteria_getFilePos(criteria));
    qxScan_destroyScanItem(&criteria);
    /* an unreadable position is set as it is */
    criteria = item(nullptr, nullptr, nullptr, nullptr, 9999);
    EXPECT_EQ(9999u, mdlScanCriteria_getFilePos(criteria));
    EXPECT_EQ(Positions{}, scanOnce(criteria));
}

TEST_F(ScanCriteriaTest, InitialisingAtAPosition)
{
    // One set of criteria goes through all the calls below, so every step starts from the position
    // the last successful one left.
    ScanCriteria* criteria = item(nullptr, nullptr, nullptr, nullptr);
    unsigned at = 1;
    EXPECT_EQ(0, qxScan_initialiseAtFilePos(criteria, model, &at));   // already there
    // The position is passed in and out: a component is replaced by the start of its cell, both in
    // the variable and in the criteria.
    at = component;
    EXPECT_EQ(0, qxScan_initialiseAtFilePos(criteria, model, &at));
    EXPECT_EQ(cell, at);
    EXPECT_EQ(cell, mdlScanCriteria_getFilePos(criteria));
    at = 9999;
    // A failed call changes neither the variable nor the criteria, so the scan at the end still
    // starts at the cell.
    EXPECT_EQ(QX_ERROR, qxScan_initialiseAtFilePos(criteria, model, &at));
    EXPECT_EQ(9999u, at);
    EXPECT_EQ(cell, mdlScanCriteria_getFilePos(criteria));
    EXPECT_EQ(QX_ERROR, qxScan_initialiseAtFilePos(criteria, model, nullptr));
    EXPECT_EQ(QX_ERROR, qxScan_initialiseAtFilePos(nullptr, model, &at));
    EXPECT_EQ((Positions{cell, linked}), scanOnce(criteria));
}

TEST_F(ScanCriteriaTest, MissingCriteriaOrModel)
{
    ScanCriteria* none = nullptr;
    EXPECT_EQ(QX_ERROR, qxScan_destroyScanItem(&none));
    EXPECT_EQ(QX_ERROR, qxScan_destroyScanItem(nullptr));
    // Without a model no criteria are made, and the caller gets null.
    EXPECT_EQ(nullptr, qxScan_createScanItem(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, false,
                                             QXSTRING_WILDCARD_Simple, false));
    unsigned buffer = 0, at = 0;
    int count = 1;
    // Scanning without criteria returns 0, unlike the functions that add a test, which report
    // QX_ERROR.
    EXPECT_EQ(0, qxScan_scanByScanItem(nullptr, &buffer, sizeof buffer, &count, &at));
    ExtendedAttrBuf attrs{1, {kLinkageId}};
    EXPECT_EQ(QX_ERROR, qxScan_addAttributeTest(nullptr, model, &attrs));
    EXPECT_EQ(QX_ERROR, qxScan_addGraphicGroupTest(nullptr, model, 1));
    EXPECT_EQ(QX_ERROR, qxScan_addElementTypeToScan(nullptr, model, LINE_ELM));
    EXPECT_EQ(QX_ERROR, qxScan_addPeriodTest(nullptr, model, 3, 2000, 1, 1, 0, 0, 0));
}

TEST_F(ScanCriteriaTest, AddedTestsNarrowTheScan)
{
    std::memcpy(hostTesting::recordBytes(model, onLevel[1]) + 32, "\x07\0\0\0", 4);   // graphic group 7
    // Milliseconds since the start of 1970: 7305 days of 86,400 seconds come to 631,152,000
    // seconds, the first moment of 1990. Written into two records, it puts them before the limit
    // of the period case.
    const double in1990 = 631152000000.0;
    for (UInt32 pos : {onLevel[0], linked})
        std::memcpy(hostTesting::recordBytes(model, pos) + 24, &in1990, 8);
    struct Case
    {
        const char* name;
        std::function<int(ScanCriteria*)> add;
        Positions expect;
    };
    const Case cases[] = {
        {"attribute", [&](ScanCriteria* c) {
             // The list gives its count first and then the ids.
             ExtendedAttrBuf attrs{2, {0x1111, kLinkageId}};
             return qxScan_addAttributeTest(c, nullptr, &attrs);
         }, {linked}},
        {"graphic group", [](ScanCriteria* c) { return qxScan_addGraphicGroupTest(c, nullptr, 7); }, {onLevel[1]}},
        {"type", [](ScanCriteria* c) { return qxScan_addElementTypeToScan(c, nullptr, CELL_HEADER_ELM); }, {cell}},
        /* everything until the end of 1 Jan 2000 */
        {"period", [&](ScanCriteria* c) { return qxScan_addPeriodTest(c, model, 3, 2000, 1, 1, 0, 0, 0); },
         {onLevel[0], linked}},
    };
    for (const Case& k : cases)
    {
        // Each case gets fresh criteria, because an added test stays with them and would narrow
        // the next scan as well.
        ScanCriteria* criteria = item(nullptr, nullptr, nullptr, nullptr);
        EXPECT_EQ(0, k.add(criteria)) << k.name;
        EXPECT_EQ(k.expect, scanOnce(criteria)) << k.name;
    }
    ScanCriteria* criteria = item(nullptr, nullptr, nullptr, nullptr);
    // An unknown period kind and a missing attribute list are refused. No scan follows, so the
    // criteria are freed by hand.
    EXPECT_EQ(QX_ERROR, qxScan_addPeriodTest(criteria, model, 99, 2000, 1, 1, 0, 0, 0));
    EXPECT_EQ(QX_ERROR, qxScan_addAttributeTest(criteria, model, nullptr));
    qxScan_destroyScanItem(&criteria);
}

TEST_F(ScanCriteriaTest, TheIteratorHandsWholeElementsToItsCallback)
{
    // Reaches the callback as an untyped pointer, so it has to live until the scan has ended.
    struct Seen
    {
        std::vector<int> types;
        int components = 0;
    } seen;
    ScanCriteria* criteria = qxScan_createScanElmDSPIterator(
        model, nullptr, L"WALLS", nullptr, nullptr, 0, nullptr, QXSTRING_WILDCARD_Simple, false,
        [](MSElementDescr* d, void* user, ScanCriteriaP) {
            auto* s = static_cast<Seen*>(user);
            s->types.push_back(mdlElement_getType(&d->el));
            // The components hang below their header as a linked list, from firstElem along next.
            // A plain line has none, so the count comes from the cell alone.
            for (MSElementDescr* k = d->h.firstElem; k; k = k->h.next)
                ++s->components;
            return 0;
        },
        &seen);
    ASSERT_NE(nullptr, criteria);
    // The buffers are null because the elements go to the callback. It returns 0 each time and the
    // scan carries on, until END_OF_DGN reports that the drawing is finished.
    EXPECT_EQ(END_OF_DGN, mdlScanCriteria_scan(criteria, nullptr, nullptr, nullptr));
    // The components are not handed over as elements of their own: the callback sees the line and
    // the cell, and the two components only inside the cell.
    EXPECT_EQ((std::vector<int>{LINE_ELM, CELL_HEADER_ELM}), seen.types);
    EXPECT_EQ(2, seen.components);
    qxScan_destroyScanItem(&criteria);
}

} // namespace
