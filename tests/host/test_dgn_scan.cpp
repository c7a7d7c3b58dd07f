// Scans: each test of the criteria selects exactly the expected elements.
#include "host/testing.h"
#include "test_dgn_fixture.h"

using namespace dgntest;

namespace {

// Builds one model holding a known mix of elements, then runs scans over it and compares the
// positions, types and statuses they give. Setup records each position as it adds the element, so
// expected lists are written in file order. Tests take a fresh criteria object from criteria(),
// narrow it, and either drain it through positions() or call the scan directly with a buffer or
// callback. The criteria object keeps the scan's place between calls, and each test frees its own.
class DgnScan : public DgnFixture
{
protected:
    LevelId walls = 0, doors = 0;
    std::vector<UInt32> lines, shapes, texts;
    UInt32 hidden = 0, cell = 0, deleted = 0;

    void SetUp() override
    {
        DgnFixture::SetUp();
        mdlLevel_create(model3d, L"Walls", LEVEL_NULL_CODE, &walls);
        mdlLevel_create(model3d, L"Doors", LEVEL_NULL_CODE, &doors);
        MSElement el;
        // Only the middle line goes on the doors level, which is what lets the combined type and
        // level case single it out.
        for (int i = 0; i < 3; ++i)
            lines.push_back(addLine({0, 0, 0}, {double(i), 1, 0}, i == 1 ? doors : walls));
        DPoint3d pts[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        for (int i = 0; i < 2; ++i)
        {
            mdlShape_create(&el, nullptr, pts, 3, 0);
            mdlElement_setProperties(&el, &doors, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
            if (i == 1)
            {
                // Only the second shape gets the linkage, so the attribute case can tell two
                // otherwise equal shapes apart.
                std::vector<UInt8> link = userLinkage(0x5A5A, 2, 0);
                mdlElement_appendAttributes(&el, int(link.size()), link.data());
            }
            shapes.push_back(mdlElement_add(&el));
        }
        DPoint3d o{0, 0, 0};
        mdlText_create(&el, nullptr, L"T", &o, nullptr, 1, 1, 0, 0);
        texts.push_back(mdlElement_add(&el));
        mdlLine_create(&el, nullptr, pts);
        // Set in the header before the add, so the stored record carries the bit.
        el.hdr.dhdr.props |= ELMPROP_INVISIBLE;
        hidden = mdlElement_add(&el);
        MSElementDescr* d = nullptr;
        mdlCell_create(&el, L"C", &o, false);
        // The descriptor starts from the cell header and takes the same line twice, giving the two
        // components counted later.
        mdlElmdscr_new(&d, nullptr, &el);
        mdlLine_create(&el, nullptr, pts);
        mdlElmdscr_appendElement(d, &el);
        mdlElmdscr_appendElement(d, &el);
        cell = mdlElmdscr_add(d);
        // Adding the descriptor to the file doesn't release it, so it is freed here.
        mdlElmdscr_freeAll(&d);
        deleted = addLine({0, 0, 0}, {9, 9, 9});
        // Added and then deleted, so a scan has to pass over it; no expected list names it.
        mdlElement_undoableDelete(nullptr, deleted, false);
        /* stamp known times: element k at k seconds */
        UInt32 n = mdlElement_getFilePos(FILEPOS_EOF, nullptr);
        for (UInt32 p = 1; p < n; ++p)
        {
            double t = 1000.0 * p;
            // The time is an 8-byte double at offset 24 of the stored record, overwritten in
            // place. Position 3 gets 3000.0, so time ranges can be written as thousands of
            // positions.
            std::memcpy(hostTesting::recordBytes(model3d, p) + 24, &t, 8);
        }
    }

    /* positions delivered one at a time, with the statuses seen */
    std::vector<UInt32> positions(ScanCriteriaP c, std::vector<int>* statuses = nullptr)
    {
        std::vector<UInt32> out;
        for (;;)
        {
            UInt32 buf[1], pos = 0;
            // Size goes in as the buffer's capacity and comes back as the number delivered, so it
            // must be reset on every pass.
            int size = 1;
            int st = mdlScanCriteria_scan(c, buf, &size, &pos);
            if (statuses)
                statuses->push_back(st);
            // Copied before the status is looked at, because the call that ends the scan may also
            // deliver elements.
            for (int i = 0; i < size; ++i)
                out.push_back(buf[i]);
            // A full buffer means call again to carry on; any other status, an error included,
            // ends the loop with what was gathered so far.
            if (st != BUFF_FULL)
                return out;
        }
    }

    ScanCriteriaP criteria()
    {
        ScanCriteriaP c = mdlScanCriteria_create();
        mdlScanCriteria_setModel(c, model3d);
        mdlScanCriteria_setReturnType(c, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        return c;
    }
};

TEST_F(DgnScan, EachTestSelectsExactlyItsElements)
{
    using V = std::vector<UInt32>;
    // The cell stands for its components, which never appear by themselves.
    V all = {lines[0], lines[1], lines[2], shapes[0], shapes[1], texts[0], hidden, cell};
    struct Case
    {
        const char* name;
        std::function<void(ScanCriteriaP)> set;
        V expect;
    };
    BitMaskP doorsMask = nullptr;
    mdlBitMask_create(&doorsMask, false);
    // Level ids count from 1 and mask bits from 0, so level 5 would be bit 4.
    mdlBitMask_setBit(doorsMask, doors - 1, true);
    // The time range includes both ends: 2000 to 4000 must yield the three elements stamped 2000,
    // 3000 and 4000. A cell name test restricts cells only, so the name X drops the cell and keeps
    // everything else.
    std::vector<Case> cases = {
        {"no test", [](ScanCriteriaP) {}, all},
        {"type", [](ScanCriteriaP c) { mdlScanCriteria_addSingleElementTypeTest(c, SHAPE_ELM); }, {shapes[0], shapes[1]}},
        {"types", [](ScanCriteriaP c) {
             // Type tests add up: the second call widens the set and doesn't replace the first
             // type.
             mdlScanCriteria_addSingleElementTypeTest(c, TEXT_ELM);
             mdlScanCriteria_addSingleElementTypeTest(c, CELL_HEADER_ELM);
         }, {texts[0], cell}},
        {"level", [&](ScanCriteriaP c) { mdlScanCriteria_setLevelTest(c, doorsMask, false); }, {lines[1], shapes[0], shapes[1]}},
        {"properties", [](ScanCriteriaP c) { mdlScanCriteria_setPropertiesTest(c, 0, ELMPROP_INVISIBLE); },
         {lines[0], lines[1], lines[2], shapes[0], shapes[1], texts[0], cell}},
        {"time", [](ScanCriteriaP c) { mdlScanCriteria_setTimeTest(c, 2000, 4000); }, {lines[1], lines[2], shapes[0]}},
        {"attribute", [](ScanCriteriaP c) {
             // Two ids are listed and the shape carries just one of them, so a single match is
             // enough.
             ExtendedAttrBuf attrs{2, {0x1111, 0x5A5A}};
             mdlScanCriteria_setAttributeTest(c, &attrs, 0, 0);
         }, {shapes[1]}},
        {"start", [&](ScanCriteriaP c) { mdlScanCriteria_setStartFilePos(c, texts[0]); }, {texts[0], hidden, cell}},
        {"type and level", [&](ScanCriteriaP c) {
             // Tests of different kinds must all hold: the shapes on that level fail by type, the
             // other lines by level.
             mdlScanCriteria_addSingleElementTypeTest(c, LINE_ELM);
             mdlScanCriteria_setLevelTest(c, doorsMask, false);
         }, {lines[1]}},
        {"type mask of lines and texts, across its words", [](ScanCriteriaP c) {
             // Type t is bit t - 1, with 16 bits to a word. A line, type 3, is bit 2 of the first
             // word; a text, type 17, is bit 0 of the second.
             UInt16 mask[2] = {1u << (LINE_ELM - 1), 1u << (TEXT_ELM - 1 - 16)};
             mdlScanCriteria_setElementTypeTest(c, mask, 4);
         }, {lines[0], lines[1], lines[2], texts[0], hidden}},
        {"the same mask cut to its first two bytes", [](ScanCriteriaP c) {
             UInt16 mask[2] = {1u << (LINE_ELM - 1), 1u << (TEXT_ELM - 1 - 16)};
             // The length is in bytes, so 2 keeps only the first word and the text drops out.
             mdlScanCriteria_setElementTypeTest(c, mask, 2);
         }, {lines[0], lines[1], lines[2], hidden}},
        {"full 32-byte type mask", [](ScanCriteriaP c) {
             std::vector<UInt16> mask(16, 0xFFFF);
             mdlScanCriteria_setElementTypeTest(c, mask.data(), 32);
         }, all},
        {"cell name, any case", [](ScanCriteriaP c) { mdlScanCriteria_setCellNameTest(c, L"c"); }, all},
        {"other cell name", [](ScanCriteriaP c) { mdlScanCriteria_setCellNameTest(c, L"X"); },
         {lines[0], lines[1], lines[2], shapes[0], shapes[1], texts[0], hidden}},
    };
    for (Case& k : cases)
    {
        // New criteria for every case, since tests set on one object accumulate.
        ScanCriteriaP c = criteria();
        k.set(c);
        EXPECT_EQ(k.expect, positions(c)) << k.name;
        mdlScanCriteria_free(c);
    }
    EXPECT_TRUE(mdlBitMask_testBit(doorsMask, doors - 1));   // a borrowed mask survives
    mdlBitMask_free(&doorsMask);
}

TEST_F(DgnScan, PositionStepsReturnElevenWhileDeliveringAndTenAtTheEnd)
{
    ScanCriteriaP c = criteria();
    mdlScanCriteria_addSingleElementTypeTest(c, SHAPE_ELM);
    std::vector<int> statuses;
    EXPECT_EQ((std::vector<UInt32>{shapes[0], shapes[1]}), positions(c, &statuses));
    // With room for one position, each shape fills the buffer; a third call finds nothing more and
    // reports the end.
    EXPECT_EQ((std::vector<int>{BUFF_FULL, BUFF_FULL, END_OF_DGN}), statuses);
    // The scan has run to its end, so the start is moved back to the first position before using
    // the criteria again.
    mdlScanCriteria_setStartFilePos(c, 1);
    UInt32 buf[8], pos = 0;
    int size = 8;
    // The buffer has room to spare, so one call both delivers the two shapes and reports the end.
    EXPECT_EQ(END_OF_DGN, mdlScanCriteria_scan(c, buf, &size, &pos));
    EXPECT_EQ(2, size);
    mdlScanCriteria_free(c);
}

TEST_F(DgnScan, DescriptorScansHandOverWholeComplexElements)
{
    ScanCriteriaP c = criteria();
    mdlScanCriteria_setReturnType(c, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
    struct Seen { std::vector<int> types; int components = 0; } seen;
    mdlScanCriteria_setElmDscrCallback(c, [](MSElementDescr* d, void* u, ScanCriteriaP) {
        auto* s = static_cast<Seen*>(u);
        s->types.push_back(mdlElement_getType(&d->el));
        // Walks the direct children only; elements without components add nothing to the count.
        for (MSElementDescr* k = d->h.firstElem; k; k = k->h.next)
            ++s->components;
        return 0;
    }, &seen);
    // Results go through the callback, so no buffer, size or position is passed.
    EXPECT_EQ(END_OF_DGN, mdlScanCriteria_scan(c, nullptr, nullptr, nullptr));
    // Three lines, two shapes, the text, the invisible line and the cell header. The cell's own
    // lines are missing because they arrive inside its descriptor.
    EXPECT_EQ((std::vector<int>{3, 3, 3, 6, 6, 17, 3, 2}), seen.types);
    EXPECT_EQ(2, seen.components);

    /* a non-zero callback result stops the scan and is returned */
    mdlScanCriteria_setStartFilePos(c, 1);
    int calls = 0;
    mdlScanCriteria_setElmDscrCallback(c, [](MSElementDescr*, void* u, ScanCriteriaP) {
        // Returns 0 for the first element and 32768 for the second, so the count of 2 below shows
        // that no third was handed over.
        return ++*static_cast<int*>(u) == 2 ? 32768 : 0;
    }, &calls);
    EXPECT_EQ(32768, mdlScanCriteria_scan(c, nullptr, nullptr, nullptr));
    EXPECT_EQ(2, calls);
    mdlScanCriteria_free(c);
}

TEST_F(DgnScan, AnAbortBeforeTheFirstElementDeliversNothingAndSaysSo)
{
    ScanCriteriaP c = criteria();
    mdlScanCriteria_setExtendedAbortTest(c, true);
    hostTesting::raiseAbort(true);
    UInt32 buf[4], pos = 0;
    int size = 4;
    EXPECT_EQ(MDLERR_SCANABORTED, mdlScanCriteria_scan(c, buf, &size, &pos));
    // The capacity of 4 must be overwritten, or a caller would read unset entries.
    EXPECT_EQ(0, size);
    /* the request was reported once; the scan goes on from where it stood */
    EXPECT_EQ(lines[0], positions(c).front());
    mdlScanCriteria_free(c);
    // The request is raised on the host, not on the criteria, so freeing them doesn't lower it.
    hostTesting::raiseAbort(false);
}

TEST_F(DgnScan, ACorruptRecordIsReportedByTheScan)
{
    UInt8* rec = hostTesting::recordBytes(model3d, shapes[0]);
    rec[8] = 0xFF;                                  // attribute offset far past the end
    ScanCriteriaP c = criteria();
    UInt32 buf[16], pos = 0;
    // Room for more than the model holds, so the scan can only stop early because of the damaged
    // record.
    int size = 16;
    EXPECT_EQ(MDLERR_BADELEMENT, mdlScanCriteria_scan(c, buf, &size, &pos));
    // On this error the position output names the bad record, not the last one delivered.
    EXPECT_EQ(shapes[0], pos);
    EXPECT_EQ(3, size);                             // the lines before it were delivered
    EXPECT_NE(std::string::npos, hostTesting::dgnLastError().find("position " + std::to_string(shapes[0])));
    mdlScanCriteria_free(c);
}

} // namespace
