// Certification runs: the checksum options of a run, the master-model comparison, and
// certify and verify runs over a small drawing, their report rows and what they leave in
// the drawing.
#include <gtest/gtest.h>
#include <array>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "batchArgs.h"
#include "common/faultSweep.h"
#include "host/testingCell.h"
#include "host/testingDlg.h"
#include "mdlCallbacks.h"
#include "certify.h"
#include "marker.h"
#include "mdlCell.h"
#include "mdlDimStyle.h"
#include "mdlElement.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxTChar.h"
#include "qxList.h"
#include "reportLog.h"
#include "reportRun.h"
#include "reports/reportFixture.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "wmwrite/wmwriteFixture.h"

namespace certifytest {

// Turns a wide text into a TChar string. The buffer has four units for each character and one more
// that the converter is not told of, so the result ends in a zero even when the converter fills
// all it was given. The return reads up to the first zero, so a zero inside the text would cut it.
std::basic_string<TChar> T(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out.data();
}

/* ---- options ---- */

TEST(CertifyOptions, EachFlagSetsItsOwnBitAndCurrentOptionsFollowTheConfiguration)
{
    QXLIB_CHECKSUMOPTIONS o{};
    // With every argument 1 the result shows which bits the setter can reach: 0 to 17, and 21 on
    // its own.
    watermark_setChecksumFlags(&o, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(0x3FFFFu | 1u << 21, o.flags);
    // Starting from all bits set shows that the setter writes the whole word: bits that no
    // argument controls, such as 31, are cleared as well. The value 2 has a zero low bit, so it
    // counts as off.
    o.flags = 0xFFFFFFFFu;
    watermark_setChecksumFlags(&o, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2);
    EXPECT_EQ(0u, o.flags) << "only the low bit of each argument counts";

    // The settings are global to the test program. This test does not use the CertifyRun fixture,
    // so it keeps a copy of the whole configuration and puts it back at its end.
    const DICTIONARY_SETTINGS_CONFIG saved = gSettings.config;
    const struct
    {
        UInt8               fontNums, fontNames;
        std::vector<UInt32> configured;
        UInt32              flags;
        std::vector<UInt32> ids;
    } cases[] = {
        {0, 0, {}, 0x71, {22224}},
        {1, 0, {}, 0x471, {22224}},
        {0, 1, {7, 9}, 0x871, {7, 9}},
    };
    for (const auto& c : cases)
    {
        gSettings.config.bWatermarksCheckFontNums = c.fontNums;
        gSettings.config.bWatermarksCheckFontNames = c.fontNames;
        gSettings.config.iClearByAttribCount = Int32(c.configured.size());
        std::copy(c.configured.begin(), c.configured.end(), gSettings.config.clearByAttribIds);
        QXLIB_CHECKSUMOPTIONS current{};
        // High bits are set beforehand to show that the current options replace the flags rather
        // than add to them.
        current.flags = 0xFFFF0000u;
        watermark_setCurrentChecksumOptions(&current);
        EXPECT_EQ(c.flags, current.flags);
        EXPECT_EQ(c.ids, std::vector<UInt32>(current.attributeIds, current.attributeIds + current.idCount));
        QXLIB_CHECKSUMOPTIONS flagsOnly{};
        // An id count of 3 that matches none of the configured lists, so a setter that touched the
        // ids would show.
        flagsOnly.idCount = 3;
        watermark_setCurrentChecksumFlags(&flagsOnly);
        EXPECT_EQ(c.flags, flagsOnly.flags);
        EXPECT_EQ(3u, flagsOnly.idCount) << "the flags setter leaves the ids";
    }
    gSettings.config = saved;
}

/* ---- the master comparison ---- */

TEST(MasterComparison, TakesTheFirstRuleThatHolds)
{
    // Four checksums that differ from each other and from the fifth value. The checksum stored in
    // the record then decides by itself which rule can hold, and a rule that compared the wrong
    // one would fail its row.
    const UInt32 A = 0xA0A0A0A0u, B = 0xB0B0B0B0u, C = 0xC0C0C0C0u, D = 0xD0D0D0D0u, other = 0x12345678u;
    const struct
    {
        const char*           name;
        CERTIFY_MASTER_COUNTS m;
        Int32                 n;
        UInt32                s;
        const char*           version;
        int                   changed;
        bool                  accepted;
        UInt32                runFlags;
        std::wstring          note;
    } cases[] = {
        {"counts and checksum match", {10, 10, 0, 0, 0, A, B, C, D}, 10, B, "8.01.69", 0, true, 1, L""},
        {"orphan cells once", {12, 10, 0, 0, 0, A, B, C, D}, 10, D, "8.01.69", 0, true, 1,
         L"Watermark allowed when orphan cell components are checked but not counted\n"},
        {"current exclusion cells", {10, 10, 0, 2, 2, A, B, C, D}, 12, A, "8.01.69", 0, true, 1,
         L"Watermark allowed when checked with currently configured exclusion cells\n"},
        {"current exclusion cells ignored", {10, 10, 2, 1, 3, A, B, C, D}, 12, B, "8.01.69", 0, true, 1,
         L"Watermark allowed when currently configured exclusion cells are ignored\n"},
        {"watermark exclusion cells ignored", {10, 10, 2, 0, 0, A, B, C, D}, 12, C, "8.01.69", 0, true, 1,
         L"Watermark allowed when watermark exclusion cells are ignored\n"},
        {"legacy mismatch is undetermined", {10, 10, 0, 0, 0, A, B, C, D}, 10, other, "8.00.81", 0, true, 3,
         L"\r\nThis watermark was placed with MicroStation V8i or earlier.\r\n"},
        {"legacy mismatch with changed elements", {10, 10, 0, 0, 0, A, B, C, D}, 10, other, "8.00.81", 1, false, 1,
         L""},
        {"current version mismatch", {10, 10, 0, 0, 0, A, B, C, D}, 10, other, "8.01.69", 0, false, 1, L""},
        {"one element gone", {9, 9, 0, 0, 0, A, B, C, D}, 10, B, "8.01.69", 0, false, 1, L""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        wmtest::Record r;
        r->state = 1;
        r->masterElementCount = c.n;
        r->masterChecksum = c.s;
        r->certificationTime = 1700000000u;
        for (int i = 0; c.version[i]; ++i)
            r->productVersion[i] = TChar(c.version[i]);
        std::wstring text;
        // One record serves as both record arguments, so the function reads and marks the same
        // object, and runFlags can be checked on it afterwards.
        EXPECT_EQ(c.accepted, certify_getWatermarkStatusText(true, 0, 1, r.get(), r.get(), &c.m, &text, true, c.changed));
        EXPECT_EQ(c.runFlags, r->runFlags);
        // The note must open the text, hence position 0. An empty note is found at 0 in any text,
        // so for those rows this line proves nothing and the two checks on the accepted flag and
        // the run flags carry the case.
        EXPECT_EQ(0u, text.find(c.note)) << std::string(text.begin(), text.end());
        const bool unmodified = text.find(L"This file is unmodified since certification on:\n ") != std::wstring::npos;
        // Run flags of 3 mean accepted but undetermined: the watermark is not failed, yet the text
        // must not claim that the file is unmodified. That claim belongs to accepted rows with run
        // flags of 1.
        EXPECT_EQ(c.accepted && c.runFlags == 1, unmodified);
        if (c.runFlags == 3)
        {
            EXPECT_NE(std::wstring::npos, text.find(L"This watermark will need to be checked in MicroStation V8i or "
                                                    L"earlier to determine whether the file has been modified."));
        }
    }
}

/* ---- runs over a drawing ---- */

using reporttest::ReportSettings;

/* A drawing of 20 lines, the certify marker "MARKER" and the watermark cell "WMCELL";
   watermark rows go to the report "1". */
class CertifyRun : public wmtest::Watermarks
{
protected:
    // Built from dir, a member of the base class, which is complete before the members of this
    // class are initialised.
    ReportSettings        reportSettings{dir};
    // The ending of the table name matches the report name "1" that SetUp puts in args.cReport.
    // Change one and the other must follow, or the rows that statuses() reads would go elsewhere.
    std::wstring          table = L"Report_Wat_1";
    BATCH_PROCESS_Args    args{};
    UserProfile           user{};
    WATERMARK_CERTIFY_OPTIONS options{};
    QXLIB_CHECKSUMOPTIONS checksum{};
    std::vector<UInt32>   lines;
    // The report text of the latest run; run() empties it first, so nothing of an earlier run can
    // satisfy a search.
    std::wstring          text;
    int                   watermarks = 0, skipped = 0, markers = 0;
    // A bare pointer to settings that a test usually keeps in a local variable. They must live
    // until the last run that uses them, so loops that declare them inside the body set this back
    // to null before the next round.
    const CERTIFY_RUN_SETTINGS* runSettings = nullptr;
    /* what certifyByHand stores: the exclusion-cell list, orphan cells by their components */
    std::wstring          handExclusions;
    /* the levels certifyByHand's walk leaves out */
    std::wstring          handIgnoredLevels;
    // Changes what the record made by certifyByHand says about orphan cells, not how its walk
    // counts them: it is copied into the options just before build2.
    bool                  handCountsOrphans = true;

    void SetUp() override
    {
        // The base class goes first, since the report table and the lines below need its folder
        // and its open drawing.
        wmtest::Watermarks::SetUp();
        gSettings.graphicsMode = false;
        // The document has to exist before the watermark table is created in it, so these two
        // calls keep their order.
        ASSERT_EQ(0, reportXml_initDomRefAndRootNode(32, table.data(), true));
        ASSERT_EQ(0, report_createWatermarkTable(nullptr, table.c_str()));
        qxTChar_fromwcs(args.cReport, L"1", 63);
        std::strcpy(user.cFullNameA, "Ann Smith");
        std::strcpy(user.cCertifyMarkerCellA, "MARKER");
        std::strcpy(user.cWatermarkCellA, "WMCELL");
        // The configuration is set before the checksum options are read from it. With no attribute
        // ids and no font checks the options come out as flags 0x71 and the single id 22224,
        // whatever the settings were before.
        gSettings.config.iClearByAttribCount = 0;
        gSettings.config.bWatermarksCheckFontNums = gSettings.config.bWatermarksCheckFontNames = 0;
        watermark_setCurrentChecksumOptions(&checksum);
        // Twenty upright lines of length 1 at x = 0 to 19. The count of 20 recurs in the expected
        // texts, and lines keeps their file positions so that a test can delete or rewrite a
        // chosen one.
        for (int i = 0; i < 20; ++i)
            lines.push_back(addLine({double(i), 0, 0}, {double(i), 1, 0}));
        // The blocking flag is global, so one left set by an earlier test would reach this one.
        certify_unblockWatermarks();
    }
    void TearDown() override
    {
        // This count and the queued message box answers outlive the fixture object. Answers a test
        // did not use would otherwise be given to the boxes of the next one.
        watermark_numActive = 0;
        hostTesting::clearAnswers();
        wmtest::Watermarks::TearDown();
    }

    /* the loaded tables a run names */
    std::wstring tables = L"ROADS";

    // One certify or verify run over the drawing, with the fixture's members as its settings. It
    // returns the status of certify_processFile: in these tests 0 for a run that went through,
    // even when the watermark failed, and 32768 for one that was stopped or could not finish. The
    // outcome for the watermark itself is in statuses() and text.
    int run(bool place, bool verify = false, QXLIB_LINKEDLISTNODE* changes = nullptr)
    {
        // Filled with zeros, so the loop below stops at once if the run writes no text.
        std::vector<TChar> out(CERTIFY_REPORT_TEXT_CHARS, 0);
        int status = certify_processFile(path.c_str(), nullptr, &args, out.data(), 0, nullptr, &user,
                                         T(tables).c_str(), runSettings, nullptr, place, verify, true, &options, -1,
                                         &checksum, 0, nullptr, changes, &watermarks, &skipped, &markers);
        text.clear();
        for (const TChar* p = out.data(); *p; ++p)
            text += wchar_t(*p);
        return status;
    }
    /* the WaterMark_Status column (the last one) of the rows written so far */
    std::vector<std::wstring> statuses()
    {
        std::vector<std::wstring> out;
        EXPECT_EQ(0, reportXml_exportFile(table.c_str(), reporttest::document(32), false));
        for (const auto& row : reporttest::readRows(dir / "Rep" / (table + L".xml")))
            out.push_back(row.empty() ? L"" : row.back());
        return out;
    }

    /* a cell of one line carrying the given linkages (none: a plain cell) */
    UInt32 addCell(const wchar_t* name, DPoint3d at, const std::vector<std::vector<UInt8>>& linkages = {},
                   bool locked = false, DgnModelRefP into = nullptr)
    {
        // Builds the cell in memory first: a header, one line below it, then the linkages on the
        // header. Nothing reaches the file until the add at the end, and the file position it
        // returns is all the caller keeps.
        MSElement header;
        mdlCell_create(&header, name, nullptr, false);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        MSElement line;
        DPoint3d points[2] = {at, {at.x + 1, at.y + 2, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &line));
        // Brings the header's range and size data into line with the component just appended; this
        // has to come before the cell is written.
        mdlElmdscr_validate(cell, nullptr);
        for (const auto& l : linkages)
            EXPECT_EQ(SUCCESS, mdlElmdscr_appendAttributes(&cell, int(l.size()), l.data()));
        // The lock goes on after the linkages, as the last change before the cell is written.
        if (locked)
        {
            int on = 1;
            mdlElmdscr_setProperties(cell, nullptr, nullptr, nullptr, &on, nullptr, nullptr, nullptr, nullptr);
        }
        // With no model given the cell goes to the active one; a test passes a model to put a cell
        // into a reference's file.
        UInt32 pos = into ? mdlElmdscr_addByModelRef(cell, into) : mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        EXPECT_NE(0u, pos);
        return pos;
    }
    /* the cell DOOR of a line and a text */
    UInt32 addDoor()
    {
        // Two components make the ways of counting differ: the door is one element when cells
        // count once, but gives two simple elements to a checksum.
        MSElement header, line, label;
        mdlCell_create(&header, L"DOOR", nullptr, false);
        MSElementDescr* door = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&door, nullptr, &header));
        DPoint3d points[2] = {{30, 0, 0}, {31, 2, 0}}, at{30, 3, 0};
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
        EXPECT_EQ(SUCCESS, mdlText_create(&label, nullptr, L"Door", &at, nullptr, 0.25, 0.35, 0, 0));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(door, &line));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(door, &label));
        mdlElmdscr_validate(door, nullptr);
        const UInt32 pos = mdlElmdscr_add(door);
        mdlElmdscr_freeAll(&door);
        return pos;
    }
    // A marker with its record: the information for the watermark cell WMCELL is packed into a
    // linkage and put on a cell named MARKER. A cell with the name but no linkage is a different
    // case, which the tests make with a plain addCell.
    UInt32 addMarker(DPoint3d at = {50, 50, 0})
    {
        WATERMARK_MARKER_INFO marker{};
        marker_buildInfo(&marker, TEXT("WMCELL"), TEXT("Ann Smith"), nullptr, nullptr, 0, 0, 0);
        UInt8* data = nullptr;
        int    bytes = 0;
        EXPECT_EQ(0, marker_buildUserLinkage(&marker, &data, &bytes));
        return addCell(L"MARKER", at, {wmtest::take(0, data, bytes)});
    }

    /* Certifies the drawing as a placing run counts it and places the watermark cell by
       hand (placing proper is the watermark cells' work): the walk's slots, the record,
       the cell with its self-hash. tamper changes the record after its digest. */
    /* the certification walk of this drawing with the fixture's settings, not yet run */
    std::unique_ptr<CERTIFY_RUN> newWalk()
    {
        // The root is the model active at this moment, and options and checksum are copied, so a
        // test must open its drawing and set its options before asking for a walk. Whoever runs
        // the walk also calls certify_freeRun on it.
        auto walk = std::make_unique<CERTIFY_RUN>();
        walk->root = mdlModelRef_getActive();
        walk->certifiedFile = path;
        walk->watermarkCell = L"WMCELL";
        walk->markerCell = L"MARKER";
        walk->options = options;
        walk->checksum = checksum;
        return walk;
    }

    // Leaves the drawing with a watermark as of now. Later changes to the lines then count as made
    // after certification. The two hooks differ in when they run: beforeDigest changes a record
    // that stays valid, tamper makes one whose digest no longer fits.
    UInt32 certifyByHand(const wchar_t* cellName = L"WMCELL",
                         std::function<void(WATERMARK_INFO*)> tamper = nullptr,
                         std::function<void(WATERMARK_INFO*)> beforeDigest = nullptr)
    {
        auto walk = newWalk();
        walk->place = true;
        // At certification the configured list is the current one. It keeps its cells out of
        // checksum A, and the same list is stored in the record further down, where a verify run
        // finds it as the stored list.
        walk->currentExclusions = handExclusions;
        walk->ignoredLevels = handIgnoredLevels;
        qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get());
        // Slot 0 is the master model and each further slot is a reference, so even a drawing with
        // no references has one.
        EXPECT_GE(walk->slots, 1);
        std::vector<Int32>  counts;
        std::vector<UInt32> sums;
        // The record takes checksum A, which leaves out the current exclusions. At verification
        // that list is the stored one and is kept out of B, so an unchanged drawing gives a B
        // equal to this A.
        for (int i = 0; i < walk->slots; ++i)
        {
            counts.push_back(walk->slot[i].count);
            sums.push_back(walk->slot[i].checksumA);
        }
        // Counts and sums were copied out above, so the walk can be released before the record is
        // built.
        certify_freeRun(walk.get());
        wmtest::Record r;
        EXPECT_EQ(0, waterMarkInfo_build1(r.get(), counts.data(), sums.data(), TEXT("Ann Smith"), TEXT("ROADS"),
                                          T(handExclusions).c_str(), TEXT(""), int(counts.size()), 1));
        EXPECT_EQ(0, waterMarkInfo_buildExtraInfo(r.get(), 0, 0, nullptr, -1));
        // The digest is taken after this point. An earlier certification time or another product
        // version set here is therefore covered by it, and the watermark does not read as tampered
        // with.
        if (beforeDigest)
            beforeDigest(r.get());
        // A copy, so that the orphan setting goes into this record without changing the options of
        // the later runs.
        WATERMARK_CERTIFY_OPTIONS o = options;
        o.countOrphanCellComps = handCountsOrphans;
        EXPECT_EQ(0, waterMarkInfo_build2(r.get(), &o, checksum.flags));
        EXPECT_EQ(0, waterMarkInfo_buildClearModifyAttribs(r.get(), checksum.attributeIds, int(checksum.idCount)));
        // From here on the digest is fixed, and any byte changed in what it covers makes the
        // watermark fail.
        if (tamper)
            tamper(r.get());
        // Added after the walk, so the watermark cell is not part of its own count. It is locked,
        // as a placed watermark is.
        return addCell(cellName, {100, 100, 0}, wmtest::linkagesOf(r.get()), true);
    }

    /* the record of the watermark at pos as it reads now */
    Int16 stateAt(UInt32 pos)
    {
        // The states these tests meet are 1 for a valid watermark, 2 for one crossed because the
        // drawing or its record changed, and 4 for one failed by conformance errors.
        wmtest::Record r;
        EXPECT_EQ(0, wmtest::readBack(pos, r.get()));
        return r->state;
    }
    /* the position of the only cell named WMCELL */
    UInt32 watermarkPos()
    {
        WATERMARK_INFO* records = nullptr;
        int count = 0;
        watermarkRead_array(&records, &count, mdlModelRef_getActive(), 0);
        // Stays 0 when there is no watermark, which tests use to show that nothing was placed.
        // With several records the last one with a position wins, so after a placing run beside an
        // OLDMARK it is the new WMCELL. Crossing rewrites the cell, so tests ask again instead of
        // keeping an earlier position.
        UInt32 pos = 0;
        for (int i = 0; i < count; ++i)
            pos = records[i].filePos ? records[i].filePos : pos;
        watermarkRead_freeArray(records, count);
        return pos;
    }
    void graphical()
    {
        // SetUp turns graphics mode off. Tests that look at message boxes turn it on, and must do
        // so again after each SetUp of their own.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
    }
    std::vector<std::wstring> boxTexts()
    {
        // Boxes collect over the runs of a test, so a test that expects exactly one after a second
        // run calls clearMessageBoxes in between.
        std::vector<std::wstring> out;
        for (const auto& b : hostTesting::messageBoxes())
            out.push_back(b.text);
        return out;
    }
};

TEST_F(CertifyRun, AnUnchangedDrawingVerifiesAndReportsItsCounts)
{
    certifyByHand();
    EXPECT_EQ(0, run(false, true));
    EXPECT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses());
    EXPECT_EQ(1, watermarks);
    EXPECT_EQ(0, markers);
    EXPECT_NE(std::wstring::npos, text.find(L"This file is unmodified since certification on:\n "));
    // The drawing now holds 21 elements, but the watermark cell is not counted, neither when it
    // was certified nor here.
    EXPECT_NE(std::wstring::npos, text.find(L"Master elements scanned: 20 (20 certified)\n"));
    EXPECT_NE(std::wstring::npos, text.find(L"Total found watermarks: 1\n\n"));
    EXPECT_FALSE(certify_isWatermarkBlocked());
}

/* Each cell is counted against the exclusion lists by its own name, in any case, however
   often a name comes again and in whatever order. */
TEST_F(CertifyRun, ExclusionListsCountEachCellByItsOwnName)
{
    // Eight cells under four names, with case and order mixed. DOOR_1 comes three times, DOOR 2
    // twice, WINDOW twice and SINK once.
    const wchar_t* names[] = {L"DOOR_1", L"WINDOW", L"door_1", L"DOOR 2", L"SINK", L"WINDOW", L"DOOR_1", L"Door 2"};
    std::vector<UInt32> positions;
    for (size_t i = 0; i < std::size(names); ++i)
        positions.push_back(addCell(names[i], {double(10 * i), 0, 0}));
    auto walk = newWalk();
    // The quotes hold together a name with a space in it; without them the list would depend on
    // how a blank is read.
    walk->storedExclusions = L"DOOR_1,\"DOOR 2\"";
    walk->currentExclusions = L"window";
    qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get());
    ASSERT_GE(walk->slots, 1);
    // The stored list takes cells 0, 2, 3, 6 and 7, the current list cells 1 and 5. No cell is on
    // both lists, so the number matching either is 5 + 2 = 7, and SINK is in none of the three.
    EXPECT_EQ(5, walk->slot[0].excludedStored);
    EXPECT_EQ(2, walk->slot[0].matchingCurrent);
    EXPECT_EQ(7, walk->slot[0].matchingAny);
    // The positions are kept in file order, cell by cell. A name that comes again gets its own
    // entry, which a count per name could not show.
    EXPECT_EQ((std::vector<UInt32>{positions[0], positions[2], positions[3], positions[6], positions[7]}),
              std::vector<UInt32>(walk->excludedPos, walk->excludedPos + walk->excludedPosCount));
    EXPECT_EQ((std::vector<UInt32>{positions[1], positions[5]}),
              std::vector<UInt32>(walk->matchingPos, walk->matchingPos + walk->matchingPosCount));
    certify_freeRun(walk.get());
}

/* A cell named as the watermark cell, in any case, but without its records stays out of
   the checksums however often and wherever its name comes again; the other cells and a cell
   named as the marker without its record count, as the lines do. */
TEST_F(CertifyRun, CellsNamedAsTheWatermarkCellStayOutWhereverTheirNameComesAgain)
{
    const wchar_t* names[] = {L"WINDOW", L"wmcell", L"WINDOW", L"WMCELL", L"MARKER", L"WmCell", L"SINK", L"wmcell"};
    for (size_t i = 0; i < std::size(names); ++i)
        addCell(names[i], {double(10 * i), 0, 0});
    auto walk = newWalk();
    // Placing matters here: this is the walk whose counts would go into a new watermark.
    walk->place = true;
    qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get());
    ASSERT_GE(walk->slots, 1);
    // Four of the eight cells are spellings of WMCELL and stay out; the two WINDOW cells, MARKER
    // and SINK are added to the 20 lines. Each cell holds a single line, so counting it once or by
    // its components both give 24.
    EXPECT_EQ(20 + 4, walk->slot[0].count);
    EXPECT_EQ(20 + 4, walk->slot[0].countCellsOnce);
    certify_freeRun(walk.get());
}

TEST_F(CertifyRun, FontNameCheckingVerifiesWithTheOptionsItWasCertifiedWith)
{
    // Set before certifyByHand, which uses these options for its walk and its record; run() then
    // passes the same ones. Certifying with one set and verifying with another is not what this
    // test covers.
    checksum.flags |= biMatchFontName;
    certifyByHand();
    EXPECT_EQ(0, run(false, true));
    EXPECT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses());
}

TEST_F(CertifyRun, AChangedMasterModelFailsAndCrossesTheWatermark)
{
    // Each row changes the drawing after certification or the record after its digest, never both.
    // In the third row a line is rewritten and the count stays 20, so the checksum alone must find
    // it. In the last row the drawing is untouched.
    const struct
    {
        const char*                        name;
        std::function<void()>              change;
        std::function<void(WATERMARK_INFO*)> tamper;
        std::wstring                       status;
        Int16                              state;
        std::wstring                       detail;
    } cases[] = {
        {"one deleted", [this] { mdlElement_deleteByModelRef(lines[3], mdlModelRef_getActive()); }, nullptr,
         L"FAILED: 1 ELEMENT(s) DELETED FROM MASTER FILE", 2, L"1 element was deleted from the master model\n"},
        {"two added",
         [this] {
             addLine({0, 5, 0}, {1, 5, 0});
             addLine({0, 6, 0}, {1, 6, 0});
         },
         nullptr, L"FAILED: 2 ELEMENT(s) ADDED TO MASTER FILE", 2, L"2 elements were added to the master model\n"},
        {"one moved",
         [this] {
             MSElement el;
             DPoint3d  points[2] = {{7, 7, 0}, {8, 9, 0}};
             mdlLine_create(&el, nullptr, points);
             mdlElement_rewriteByModelRef(&el, lines[5], mdlModelRef_getActive());
         },
         nullptr, L"FAILED: MASTER FILE MODIFIED", 2, L""},
        {"digest byte changed", nullptr, [](WATERMARK_INFO* w) { w->digest[0] ^= 0x5A; },
         L"FAILED: TAMPERED WATERMARK", 2, L"Watermark has been tampered with"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The framework has already called SetUp once for the first row, and calls TearDown once
        // after the last. Closing first and opening again keeps the calls in pairs and gives each
        // row a fresh drawing and an empty report.
        TearDown();
        SetUp();
        certifyByHand(L"WMCELL", c.tamper);
        if (c.change)
            c.change();
        EXPECT_EQ(0, run(false, true));
        EXPECT_EQ(std::vector<std::wstring>{c.status}, statuses());
        // The position is looked up again because the run has rewritten the cell with its cross.
        EXPECT_EQ(c.state, stateAt(watermarkPos()));
        EXPECT_NE(std::wstring::npos, text.find(c.detail));
        EXPECT_FALSE(certify_isWatermarkBlocked());
        // the crossed watermark stays failed at the next check, and is not crossed again
        EXPECT_EQ(0, run(false, true));
        std::vector<std::wstring> rows = statuses();
        EXPECT_EQ(2u, rows.size());
        // EXPECT_EQ does not end the test, so this guard keeps the index in range when the row
        // count is wrong.
        if (rows.size() == 2)
        {
            EXPECT_EQ(0u, rows[1].find(L"FAILED: "));
        }
    }
}

TEST_F(CertifyRun, ElementsChangedSinceCertificationGoToTheChangeList)
{
    // certified a minute before the lines were drawn: every line counts as changed since
    certifyByHand(L"WMCELL", nullptr, [](WATERMARK_INFO* w) { w->certificationTime -= 60; });
    QXLIB_LINKEDLISTNODE* changes = qxList_create(sizeof(REPORT_LIST_ELEMENT), 0, 0, 0);
    ASSERT_NE(nullptr, changes);
    EXPECT_EQ(0, run(false, true, changes));
    EXPECT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses()) << "a change list alone fails nothing";
    DgnModelRefP active = mdlModelRef_getActive();
    Int64 first = 0, last = 0;
    // The list holds an entry for each of the 20 lines. The first and last change times come back
    // through the pointers; lines drawn within one second may share a time, so first may equal
    // last.
    EXPECT_EQ(20, certify_countModelChanges(changes, active, &first, &last));
    EXPECT_GT(first, 0);
    EXPECT_LE(first, last);
    // lines[10] is the eleventh line, and indexes 11 to 19 are the 9 that come after it.
    EXPECT_EQ(9, certify_countAdditions(changes, active, lines[10])) << "the lines after the eleventh";
    // Changes are kept per model, so another model has none. A null list counts as empty, and the
    // two time pointers may be null.
    EXPECT_EQ(0, certify_countModelChanges(changes, model2d, nullptr, nullptr));
    EXPECT_EQ(0, certify_countModelChanges(nullptr, active, nullptr, nullptr));
    qxList_destroy(&changes);
}

/* Hash logs go to the folder given while this lives. */
class HashLogsIn
{
    // Keeps apart a TMPDIR that was not set from one set to an empty text; the destructor removes
    // the first and restores the second.
    bool        had = false;
    std::string saved;

public:
    explicit HashLogsIn(const std::filesystem::path& dir)
    {
        // The value is copied before setenv, which may invalidate the pointer from getenv.
        if (const char* t = std::getenv("TMPDIR"))
            had = true, saved = t;
        setenv("TMPDIR", dir.c_str(), 1);
    }
    // Runs when the scope ends, also when an ASSERT leaves the test early, so the changed TMPDIR
    // does not reach later tests.
    ~HashLogsIn()
    {
        if (had)
            setenv("TMPDIR", saved.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
};

TEST_F(CertifyRun, HashLogsAreWrittenAtDiagnosticLevelTwoOnly)
{
    HashLogsIn logsHere(dir);
    certifyByHand();
    // Picks out the files by the start of their name, since the test folder also holds the drawing
    // and the reports, and returns their contents.
    auto hashLogs = [&] {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            if (e.path().filename().string().rfind("Hash_Certify_", 0) == 0)
                out.push_back(reporttest::readFile(e.path()));
        return out;
    };
    gSettings.log.iDebugLevel = 0;
    EXPECT_EQ(0, run(false, true));
    EXPECT_TRUE(hashLogs().empty());
    // The same verify run with nothing changed but the level, so the one log found afterwards
    // comes from this run.
    gSettings.log.iDebugLevel = 2;
    EXPECT_EQ(0, run(false, true));
    std::vector<std::string> logs = hashLogs();
    ASSERT_EQ(1u, logs.size());
    EXPECT_NE(std::string::npos, logs[0].find("Processing DGN/model: '")) << logs[0];
    EXPECT_NE(std::string::npos, logs[0].find("Checksum at filepos "));
}

TEST_F(CertifyRun, AnAbortedCheckInvalidatesNothing)
{
    const UInt32 pos = certifyByHand();
    // Without the abort this deletion would fail the watermark and cross it, as the test of the
    // changed master shows. A check that stopped halfway must not draw that conclusion, so the
    // state has to stay 1.
    mdlElement_deleteByModelRef(lines[0], mdlModelRef_getActive());
    hostTesting::raiseAbort(true);
    EXPECT_EQ(32768, run(false, true));
    // Lowered before anything else is read, so that the calls below do not meet the abort.
    hostTesting::raiseAbort(false);
    EXPECT_EQ(std::vector<std::wstring>{L"USER ABORTED"}, statuses());
    EXPECT_EQ(1, stateAt(pos));
    EXPECT_NE(std::wstring::npos, text.find(L"USER ABORTED"));
    EXPECT_FALSE(certify_isWatermarkBlocked());
}

TEST_F(CertifyRun, AMarkerWithoutItsRecordCountsOnlyWhenInvalidMarkersAreAllowed)
{
    // The name of the marker without the linkage that addMarker would give it.
    addCell(L"MARKER", {60, 60, 0});
    const struct
    {
        UInt8                     allow;
        int                       markers;
        std::vector<std::wstring> rows;
    } cases[] = {
        {0, 0, {L"MISSING MARKER CELL"}},
        {1, 1, {L"INVALID MARKER CELL 'MARKER'", L"NO WATERMARK"}},
    };
    // Number of rows seen so far. The report keeps growing, so each round compares the rows after
    // this point with its own.
    size_t written = 0;
    for (const auto& c : cases)
    {
        gSettings.config.bWatermarksAllowInvalidMarkers = c.allow;
        EXPECT_EQ(0, run(false, true));
        EXPECT_EQ(c.markers, markers);
        std::vector<std::wstring> rows = statuses();
        // The range below starts at written, so a shorter list must end the test here.
        ASSERT_GE(rows.size(), written);
        EXPECT_EQ(c.rows, std::vector<std::wstring>(rows.begin() + long(written), rows.end())) << int(c.allow);
        written = rows.size();
    }
}

TEST_F(CertifyRun, ConformanceErrorsFailTheWatermarkWithBothDiagonals)
{
    const UInt32 pos = certifyByHand();
    // The errors come from the run's arguments, not from the drawing, which is unchanged and would
    // otherwise verify.
    args.iNumErrors = 3;
    gSettings.config.bWatermarksConform = 0;
    EXPECT_EQ(0, run(false, true));
    EXPECT_EQ(std::vector<std::wstring>{L"FAILED: ERRORS FOUND"}, statuses());
    EXPECT_EQ(1, stateAt(pos)) << "without the conform setting the watermark stays";
    gSettings.config.bWatermarksConform = 1;
    EXPECT_EQ(0, run(false, true));
    // State 4 and not 2: a watermark failed by errors is told apart from one failed by a changed
    // drawing. The first run left the cell alone; this one has rewritten it, hence the fresh look
    // for its position.
    EXPECT_EQ(4, stateAt(watermarkPos()));
}

TEST_F(CertifyRun, MissingCellsAreReported)
{
    // no watermark cell in any library: nothing is placed, and no marker either
    graphical();
    // Both rows are expected: the run reports the missing watermark cell and still goes on to look
    // for markers. The message box speaks of the cell alone.
    EXPECT_EQ(0, run(true));
    EXPECT_EQ((std::vector<std::wstring>{L"MISSING WATERMARK LIB CELL", L"MISSING MARKER CELL"}), statuses());
    std::vector<std::wstring> boxes = boxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"ERROR: Certification failure - the WaterMark cell 'WMCELL' could not be found in any cell libraries "
              L"defined by 'MS_CELLLIST'.\n\nPlease check that you have the correct cell library installed.",
              boxes[0]);
    EXPECT_FALSE(certify_isWatermarkBlocked());

    // a library named for the run that is not there is named as the reason
    const std::string lib = (dir / "nowhere.cel").string();
    std::snprintf(user.cWatermarkCellLibA, sizeof user.cWatermarkCellLibA, "%s", lib.c_str());
    // Drops the box of the first run, so that exactly one is counted again.
    hostTesting::clearMessageBoxes();
    // With a library named for the run the message has to name that file, as the advice about
    // MS_CELLLIST would send the user to the wrong place.
    EXPECT_EQ(0, run(true));
    boxes = boxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ(L"ERROR: Certification failure - the WaterMark cell library '" + hostTesting::fromUtf8(lib) +
                  L"' does not exist, so the WaterMark cell 'WMCELL' could not be found.\n\nPlease check the cell "
                  L"library named for the run (WaterMarkCellLibrary).",
              boxes[0]);
}

TEST_F(CertifyRun, AFileThatCannotBeOpenedIsMissing)
{
    const std::wstring gone = (dir / "gone.dgn").wstring();
    // Values no run would give here, so zeros afterwards prove that the counts are cleared even
    // though no drawing was opened.
    int counts[3] = {7, 7, 7};
    // Called directly, since run() uses the drawing's own path. This also covers a call with no
    // text buffer, no loaded tables and no run settings.
    EXPECT_EQ(0, certify_processFile(gone.c_str(), nullptr, &args, nullptr, 0, nullptr, &user, nullptr, nullptr, nullptr,
                                     false, true, true, &options, -1, &checksum, 0, nullptr, nullptr, &counts[0],
                                     &counts[1], &counts[2]));
    EXPECT_EQ(std::vector<std::wstring>{L"MISSING DGN"}, statuses());
    EXPECT_EQ((std::vector<int>{0, 0, 0}), std::vector<int>(counts, counts + 3));
    EXPECT_TRUE(qxDgnFile_isActive(path.c_str(), nullptr)) << "the drawing stays active";
}

TEST_F(CertifyRun, VerifyingFindsMarkersWithoutWatermark)
{
    // A complete marker and no watermark, as in a drawing that was prepared but not certified.
    addMarker();
    EXPECT_EQ(0, run(false, true));
    EXPECT_EQ(std::vector<std::wstring>{L"NO WATERMARK"}, statuses());
    EXPECT_EQ(1, markers);
    // a marker of another name only
    std::strcpy(user.cCertifyMarkerCellA, "SIGNHERE");
    EXPECT_EQ(0, run(false, true));
    std::vector<std::wstring> rows = statuses();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(L"MISSING MARKER CELL 'SIGNHERE'", rows[1]);
}

/* A library holding the cell WMCELL, attached through the user's profile. */
class CertifyPlacing : public CertifyRun
{
protected:
    void SetUp() override
    {
        // Drawing, user and report come first, because the library path is written into the user's
        // profile at the end.
        CertifyRun::SetUp();
        const std::filesystem::path lib = dir / "marks.cel";
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, lib.wstring().c_str(), true));
        ModelId id = 0;
        // In a cell library each cell is a model, so the model's name is the name the run looks
        // for.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, L"WMCELL", MODELTYPE_Normal, true, true));
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
        addLine({0, 0, 0}, {10, 5, 0}, LEVEL_DEFAULT_LEVEL_ID, ref);
        // Saved before it is freed: the run opens the library from disk and would not find a model
        // that was never written.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
        std::snprintf(user.cWatermarkCellLibA, sizeof user.cWatermarkCellLibA, "%s", lib.string().c_str());
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the library opened by a run is closed before the
        // drawing and its folder are given up.
        hostTesting::closeCellLibraries();
        CertifyRun::TearDown();
    }
    bool markerStillThere(UInt32 pos)
    {
        MSElementDescr* cell = nullptr;
        // Being readable is not enough. After a run the position may hold another kind of element
        // or a deleted one, so the type and the deletion mark are checked too. The order of the
        // tests keeps a failed read from being followed through a null pointer.
        bool there = mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr) && cell &&
                     cell->el.ehdr.type == CELL_HEADER_ELM &&
                     !(cell->h.elementRef && elementRef_isDeleted(cell->h.elementRef));
        mdlElmdscr_freeAll(&cell);
        return there;
    }
};

TEST_F(CertifyPlacing, ACertifyRunWithErrorsPlacesNothing)
{
    const UInt32 marker = addMarker();
    // One error is enough. The marker is found and counted, but neither replaced nor removed.
    args.iNumErrors = 1;
    EXPECT_EQ(0, run(true));
    EXPECT_EQ(std::vector<std::wstring>{L"FAILED: ERRORS FOUND"}, statuses());
    EXPECT_TRUE(markerStillThere(marker));
    EXPECT_EQ(1, markers);
    // a valid watermark fails with the drawing, the conform setting off or not
    gSettings.config.bWatermarksConform = 0;
    // Now there is a valid watermark beside the marker. A verify run with the conform setting off
    // leaves such a watermark at state 1; a certify run must bring it to state 4.
    certifyByHand();
    EXPECT_EQ(0, run(true));
    std::vector<std::wstring> rows = statuses();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(L"FAILED: ERRORS FOUND", rows[1]);
    EXPECT_EQ(4, stateAt(watermarkPos()));
    EXPECT_TRUE(markerStillThere(marker));
}

/* the watermark cell found in a library of MS_CELLLIST whose path is long: found all the same */
TEST_F(CertifyRun, AWatermarkCellInAStandardLibraryOnALongPathIsFound)
{
    // Two folder names of 150 and 120 characters: each is short enough for a single name on common
    // file systems, while the path as a whole passes 270 characters. A fixed buffer for shorter
    // paths would cut it and miss the library.
    const std::filesystem::path folder = dir / std::wstring(150, L'w') / std::wstring(120, L'm');
    std::filesystem::create_directories(folder);
    const std::filesystem::path lib = folder / "marks.cel";
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, lib.wstring().c_str(), true));
    ModelId id = 0;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, L"WMCELL", MODELTYPE_Normal, true, true));
    DgnModelRefP ref = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
    addLine({0, 0, 0}, {10, 5, 0}, LEVEL_DEFAULT_LEVEL_ID, ref);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    mdlDgnFileObj_free(&f);
    // The folder and the file name come from two variables. The slash at the end of MS_CELL lets
    // the name from MS_CELLLIST be joined straight on to it.
    hostTesting::defineCfgVar(L"MS_CELL", (folder.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"MS_CELLLIST", L"marks.cel", CFGVAR_LEVEL_User);

    // The marker gives the run a place for the watermark, so the check at the end shows that the
    // cell was not just found but placed.
    addMarker();
    graphical();
    EXPECT_EQ(0, run(true));
    // The rows are searched for the one message that matters here rather than compared as a whole.
    for (const std::wstring& row : statuses())
        EXPECT_EQ(std::wstring::npos, row.find(L"MISSING WATERMARK LIB CELL")) << std::string(row.begin(), row.end());
    EXPECT_TRUE(boxTexts().empty());
    EXPECT_NE(0u, watermarkPos());
    // Configuration variables are global: a list left behind would let later tests find a cell
    // that should be missing.
    mdlSystem_deleteCfgVar(L"MS_CELLLIST");
    hostTesting::closeCellLibraries();
}

/* the sub-types of the cell's watermark linkages, in stored order */
std::vector<int> watermarkSubTypes(UInt32 pos)
{
    MSElement        el;
    std::vector<int> out;
    // An element that cannot be read gives an empty list, which then fails the comparison in the
    // test.
    if (mdlElement_read(&el, mdlModelRef_getActive(), pos) != SUCCESS)
        return out;
    // The attributes are a part of the element, so a buffer as large as the element can hold them
    // all.
    std::vector<UInt8> attributes(sizeof(MSElement));
    int                bytes = 0;
    mdlElement_extractAttributes(&bytes, attributes.data(), &el);
    // Walks from linkage to linkage. The first byte holds the number of 16-bit words after the
    // first, so a value of 3 means (3 + 1) * 2 = 8 bytes to the next header. The id is in bytes 2
    // and 3 and the sub-type in bytes 4 and 5, low byte first. The condition stops the loop when
    // fewer than 8 bytes are left.
    for (int at = 0; at + 8 <= bytes;)
    {
        const UInt8* l = attributes.data() + at;
        if ((l[2] | l[3] << 8) == WATERMARK_LINKAGE_ID)
            out.push_back(l[4] | l[5] << 8);
        at += ((l[0] & 0xFF) + 1) * 2;
    }
    return out;
}

// The main road: the marker gives way to a locked watermark cell from the library, which an
// unchanged drawing verifies and a changed one fails.
TEST_F(CertifyPlacing, ACertifiedDrawingVerifiesUntilItChanges)
{
    const UInt32 marker = addMarker();
    // ASSERT and not EXPECT, since nothing below makes sense without a placed watermark.
    ASSERT_EQ(0, run(true)) << text;
    EXPECT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses());
    EXPECT_FALSE(markerStillThere(marker));
    const UInt32 placed = watermarkPos();
    ASSERT_NE(0u, placed);
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, mdlModelRef_getActive(), placed));
    // The lock is read from the element as stored, not from the descriptor that placed it.
    int locked = 0;
    mdlElement_getProperties(nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr, &el);
    EXPECT_TRUE(locked);
    // The order is part of what is checked: 19 comes after the others although its number is not
    // the highest.
    EXPECT_EQ((std::vector<int>{13, 14, 15, 20, 21, 22, 23, 24, 19}), watermarkSubTypes(placed));
    EXPECT_EQ(1, stateAt(placed));

    ASSERT_EQ(0, run(false, true)) << text;
    EXPECT_EQ(L"CERTIFIED", statuses().back());
    EXPECT_NE(std::wstring::npos, text.find(L"This file is unmodified since certification on:\n")) << text;

    // One line is taken away after the verify run that passed, so the failure comes from this
    // change alone.
    mdlElement_deleteByModelRef(lines[3], mdlModelRef_getActive());
    run(false, true);
    EXPECT_EQ(L"FAILED: 1 ELEMENT(s) DELETED FROM MASTER FILE", statuses().back());
    EXPECT_EQ(2, stateAt(watermarkPos()));   // crossed, and rewritten with its cross
}

// The stored master count takes every element that takes part, a cell matching the
// exclusion list too; the stored checksum runs over the simple elements in file order, a
// cell by its components, leaving out the excluded cell and the excluded level; the list
// is stored as configured.
TEST_F(CertifyPlacing, TheStoredMasterCountAndChecksumAreThoseOfTheElementsThatTakePart)
{
    DgnModelRefP active = mdlModelRef_getActive();
    LevelId hidden = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(active, L"Hidden", 30, &hidden));
    // The configuration holds a bare pointer to writable text, so the text needs storage that
    // lasts as long as the pointer is set.
    static TChar hiddenLevels[] = TEXT("Hidden");
    gSettings.config.cWatermarkLevelExclusionsP = hiddenLevels;
    static TChar title[] = TEXT("TITLE");
    // The first member is the list of exclusion cells, and the other two stay unset in this test.
    const CERTIFY_RUN_SETTINGS exclusions{title, nullptr, nullptr};
    runSettings = &exclusions;

    // Each addition tests one rule. The door has two components, the title block is on the
    // exclusion list, the line lies on the excluded level, and the marker gives the watermark its
    // place.
    const UInt32 doorPos = addDoor();
    ASSERT_NE(0u, doorPos);
    MSElementDescr* door = nullptr;
    addCell(L"TITLE", {40, 0, 0});
    addLine({0, 9, 0}, {5, 9, 0}, hidden);
    addMarker();

    ASSERT_EQ(0, run(true)) << text;
    ASSERT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses());
    wmtest::Record stored;
    ASSERT_EQ(0, wmtest::readBack(watermarkPos(), stored.get()));

    // by hand: the 20 lines, the door's line and text; the door and the title block count once
    UInt32 sum = 0;
    MSElement el;
    for (UInt32 pos : lines)
    {
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, active, pos));
        qxMath_addCheckSumForElement(&el, &sum, true, &checksum, QXMATH_CHECKSUM_CRC32, active, nullptr);
    }
    ASSERT_TRUE(mdlElmdscr_read(&door, doorPos, active, 0, nullptr));
    int components = 0;
    // Goes along the components below the header. The header itself adds nothing to the checksum,
    // and the counter confirms that the door has a line and a text.
    for (MSElementDescr* c = door->h.firstElem; c; c = c->h.next, ++components)
        qxMath_addCheckSumForElement(&c->el, &sum, true, &checksum, QXMATH_CHECKSUM_CRC32, active, nullptr);
    mdlElmdscr_freeAll(&door);
    EXPECT_EQ(2, components);
    // Count and checksum each cover 22 things, but not the same ones. The count is 20 lines, the
    // door and the title block; the checksum takes 20 lines and the door's 2 components. The line
    // on the level Hidden is in neither.
    EXPECT_EQ(22, stored->masterElementCount);
    EXPECT_EQ(sum, stored->masterChecksum);
    // A fixed value besides the one just computed. If the element checksum itself changed, both
    // sides of the comparison above would move together and still agree; this line would not.
    EXPECT_EQ(0x265A83D3u, sum) << "stored watermarks hold this value for this drawing";
    EXPECT_EQ(L"TITLE", wmtest::W(stored->excludedCells));
    EXPECT_EQ(L"Hidden", wmtest::W(stored->excludedLevels));

    ASSERT_EQ(0, run(false, true)) << text;
    EXPECT_EQ(L"CERTIFIED", statuses().back()) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"Master elements scanned: 22 (22 certified)\n")) << text;
    // The title block is in the 22 scanned and is reported again here as the one excluded.
    EXPECT_NE(std::wstring::npos, text.find(L"Master elements excluded from certification: 1\n")) << text;
}

// The configured ignored levels stay out of the scan whatever the watermark's version: a
// watermark placed before ignored-level lists were stored still verifies an unchanged
// drawing with a line on such a level.
TEST_F(CertifyRun, IgnoredLevelsStayOutOfTheScanForWatermarksOfEveryVersion)
{
    LevelId scratch = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"SCRATCH", 40, &scratch));
    // A twenty-first line, which the expected count of 20 must not include.
    addLine({0, 8, 0}, {4, 8, 0}, scratch);
    static TChar ignored[] = TEXT("SCRATCH");
    TChar* const configured = gSettings.config.cCheckIgnoredLevelsP;
    // The list is given three times: to the configuration here, to the run settings below, and to
    // certifyByHand through handIgnoredLevels. Certifying and verifying must leave out the same
    // line.
    gSettings.config.cCheckIgnoredLevelsP = ignored;
    const CERTIFY_RUN_SETTINGS settings{nullptr, ignored, nullptr};
    handIgnoredLevels = L"SCRATCH";
    for (const char* version : {"7.1.20", "8.0.1"})
    {
        SCOPED_TRACE(version);
        watermark_numActive = 0;
        // Deletes the watermark of the round before. watermarkPos gives 0 when none is left, which
        // ends the loop, so each round verifies one watermark of its own version.
        for (UInt32 pos = watermarkPos(); pos; pos = watermarkPos())
            mdlElement_deleteByModelRef(pos, mdlModelRef_getActive());
        certifyByHand(L"WMCELL", nullptr, [version](WATERMARK_INFO* w) {
            // The bound takes in the terminator, so a shorter version does not keep the tail of
            // the text it replaces. It is written before the digest, so the record stays valid.
            for (size_t i = 0; i <= std::strlen(version); ++i)
                w->productVersion[i] = TChar(version[i]);
        });
        // The settings are handed over from here on; certifyByHand does not read them and used its
        // own copy of the list.
        runSettings = &settings;
        EXPECT_EQ(0, run(false, true)) << std::string(text.begin(), text.end());
        EXPECT_EQ(L"CERTIFIED", statuses().back()) << std::string(text.begin(), text.end());
        EXPECT_NE(std::wstring::npos, text.find(L"Master elements scanned: 20 (20 certified)\n"));
    }
    // Puts back the pointer found at the start, so the global configuration no longer refers to
    // this test's list.
    gSettings.config.cCheckIgnoredLevelsP = configured;
    runSettings = nullptr;
}

// The exclusion-cell list is stored whole or the drawing is not certified: a list the
// watermark's field holds certifies and verifies; a longer one is refused, naming its
// variable, with nothing placed.
TEST_F(CertifyPlacing, AnExclusionListTheWatermarkCannotHoldIsRefused)
{
    // "XCELL01,XCELL02,..." of the given length, ending with ",NORTH_ARROW"
    const auto list = [](size_t length) {
        std::wstring out;
        for (int i = 1; out.size() + 8 + 12 <= length; ++i)
            out += (out.empty() ? L"" : L",") + std::wstring(i < 10 ? L"XCELL0" : L"XCELL") + std::to_wstring(i);
        out.append(length - 12 - out.size(), L'X');   // the last name made longer
        return out + L",NORTH_ARROW";
    };
    // 254 is the longest list that is stored, and 255 the first that is refused. The last row lies
    // further beyond the limit.
    const struct
    {
        size_t       length;
        std::wstring status;
    } cases[] = {{254, L"CERTIFIED"}, {255, L"EXCLUSION CELL LIST TOO LONG"}, {262, L"EXCLUSION CELL LIST TOO LONG"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.length);
        TearDown();
        SetUp();
        const std::basic_string<TChar> exclusions = T(list(c.length));
        // Makes sure that the conversion kept the length, since the test stands or falls by a
        // single character.
        ASSERT_EQ(c.length, exclusions.size());
        const CERTIFY_RUN_SETTINGS settings{exclusions.c_str(), nullptr, nullptr};
        runSettings = &settings;
        // A cell with the last name on the list. If the end of the list were cut off, this cell
        // would be treated as an ordinary one, so the verify run below depends on the whole text.
        addCell(L"NORTH_ARROW", {60, 0, 0});
        addMarker();
        graphical();   // the refusal is shown
        hostTesting::clearMessageBoxes();
        // The returned status is not looked at; the row and the watermark's presence decide both
        // kinds of case.
        run(true);
        EXPECT_EQ(c.status, statuses().front()) << std::string(text.begin(), text.end());
        if (c.status == L"CERTIFIED")
        {
            wmtest::Record stored;
            ASSERT_EQ(0, wmtest::readBack(watermarkPos(), stored.get()));
            // The stored text is compared in full, not by its length.
            EXPECT_EQ(list(c.length), wmtest::W(stored->excludedCells));
            ASSERT_EQ(0, run(false, true));
            EXPECT_EQ(L"CERTIFIED", statuses().back()) << std::string(text.begin(), text.end());
        }
        else
        {
            EXPECT_EQ(0u, watermarkPos());
            const std::vector<std::wstring> boxes = boxTexts();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::wstring::npos, boxes[0].find(L"_QUILLMARSH_WATERMARK_CELL_EXCLUSIONS")) << boxes[0];
        }
        // settings ends with this round, so the pointer must not be left on it.
        runSettings = nullptr;
    }
}

// The level and reference lists a watermark keeps are stored whole or the drawing is not
// certified: a list its linkage holds is stored as configured; a longer one is refused,
// naming its variable, with nothing placed.
TEST_F(CertifyPlacing, LevelAndReferenceListsTheWatermarkCannotHoldAreRefused)
{
    // "LIST001,LIST002,..." of the given length
    const auto list = [](size_t length) {
        std::wstring out;
        for (int i = 1; out.size() + 8 <= length; ++i)
            out += (out.empty() ? L"" : L",") + std::wstring(L"LIST") + std::wstring(i < 10 ? L"00" : i < 100 ? L"0" : L"") +
                   std::to_wstring(i);
        return out.append(length - out.size(), L'X');   // the last name made longer
    };
    using Field = TChar(WATERMARK_INFO::*)[512];
    // Pointers to members let one loop serve the three lists: one picks the setting that is
    // filled, the other the field of the record where the text must turn up.
    const struct
    {
        TChar* DICTIONARY_SETTINGS_CONFIG::* configured;
        Field                                stored;
        const wchar_t*                       variable;
        const wchar_t*                       refused;
    } lists[] = {
        {&DICTIONARY_SETTINGS_CONFIG::cWatermarkLevelExclusionsP, &WATERMARK_INFO::excludedLevels,
         L"_QUILLMARSH_WATERMARK_LEVEL_EXCLUSIONS", L"EXCLUDED LEVEL LIST TOO LONG"},
        {&DICTIONARY_SETTINGS_CONFIG::cCheckIgnoredLevelsP, &WATERMARK_INFO::ignoredLevels,
         L"_QUILLMARSH_CHECK_IGNORED_LEVELS", L"IGNORED LEVEL LIST TOO LONG"},
        {&DICTIONARY_SETTINGS_CONFIG::cReportIgnoredRefFilesP, &WATERMARK_INFO::excludedRefFiles,
         L"_QUILLMARSH_REPORT_IGNORED_REFFILES", L"IGNORED REFERENCE FILE LIST TOO LONG"},
    };
    for (const auto& l : lists)
        for (size_t length : {size_t(503), size_t(504)})
        {
            SCOPED_TRACE(testing::PrintToString(std::wstring(l.variable)) + " " + std::to_string(length));
            TearDown();
            SetUp();
            std::basic_string<TChar> configured = T(list(length));
            ASSERT_EQ(length, configured.size());
            // The setting points into a string local to this round. It is put back straight after
            // the run, before any ASSERT could leave the test with the pointer still set.
            TChar* const saved = gSettings.config.*l.configured;
            gSettings.config.*l.configured = configured.data();
            addMarker();
            graphical();   // the refusal is shown
            hostTesting::clearMessageBoxes();
            run(true);
            gSettings.config.*l.configured = saved;
            // The record's field has 512 places, yet the longest list that is certified has 503
            // characters: the limit tested is the lower one.
            if (length == 503)
            {
                EXPECT_EQ(L"CERTIFIED", statuses().front()) << std::string(text.begin(), text.end());
                wmtest::Record stored;
                ASSERT_EQ(0, wmtest::readBack(watermarkPos(), stored.get()));
                EXPECT_EQ(list(length), wmtest::W(stored.get()->*l.stored));
                continue;
            }
            EXPECT_EQ(l.refused, statuses().front()) << std::string(text.begin(), text.end());
            EXPECT_EQ(0u, watermarkPos());
            // One box, and it must name the variable, so that the user knows which of the three
            // lists to shorten.
            const std::vector<std::wstring> boxes = boxTexts();
            ASSERT_EQ(1u, boxes.size());
            EXPECT_NE(std::wstring::npos, boxes[0].find(l.variable)) << boxes[0];
        }
}

// The user's full name is stored whole in the watermark or the drawing is not certified:
// a cut name would name another user.
TEST_F(CertifyPlacing, AUserNameTheWatermarkCannotHoldIsRefused)
{
    // The name that SetUp gives the user, kept to be put back after the last round.
    const std::string saved = user.cFullNameA;
    for (size_t length : {size_t(63), size_t(64)})
    {
        SCOPED_TRACE(length);
        TearDown();
        SetUp();
        const std::string name(length, 'u');
        // Written after SetUp, which sets the name to its usual value each time and would undo it.
        std::strcpy(user.cFullNameA, name.c_str());
        addMarker();
        graphical();   // the refusal is shown
        hostTesting::clearMessageBoxes();
        run(true);
        if (length == 63)
        {
            // The name of 63 characters comes back whole, so a limit set one too low would fail
            // here just as one set too high fails at 64.
            EXPECT_EQ(L"CERTIFIED", statuses().front()) << std::string(text.begin(), text.end());
            wmtest::Record stored;
            ASSERT_EQ(0, wmtest::readBack(watermarkPos(), stored.get()));
            EXPECT_EQ(std::wstring(name.begin(), name.end()), wmtest::W(stored->user));
            continue;
        }
        EXPECT_EQ(L"USER NAME TOO LONG", statuses().front()) << std::string(text.begin(), text.end());
        EXPECT_EQ(0u, watermarkPos());
        const std::vector<std::wstring> boxes = boxTexts();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::wstring::npos, boxes[0].find(L"user's full name is 64 characters long")) << boxes[0];
    }
    std::strcpy(user.cFullNameA, saved.c_str());
}

// The loaded tables are stored whole in the watermark or the drawing is not certified: a
// list cut to the record's field would differ from a later run's tables.
TEST_F(CertifyPlacing, LoadedTablesTheWatermarkCannotHoldAreRefused)
{
    // The record holds 255 characters, and 256 must be refused.
    for (size_t length : {size_t(255), size_t(256)})
    {
        SCOPED_TRACE(length);
        TearDown();
        SetUp();
        // The 6 characters of ",ROADS" are taken off the row of letters T, so the whole is as long
        // as the round asks. A real table name at the end would be the first thing lost in a cut
        // text.
        tables = std::wstring(length - 6, L'T') + L",ROADS";
        addMarker();
        graphical();   // the refusal is shown
        hostTesting::clearMessageBoxes();
        run(true);
        if (length == 255)
        {
            EXPECT_EQ(L"CERTIFIED", statuses().front()) << std::string(text.begin(), text.end());
            wmtest::Record stored;
            ASSERT_EQ(0, wmtest::readBack(watermarkPos(), stored.get()));
            EXPECT_EQ(tables, wmtest::W(stored->featureTables));
            continue;
        }
        EXPECT_EQ(L"FEATURE TABLE LIST TOO LONG", statuses().front()) << std::string(text.begin(), text.end());
        EXPECT_EQ(0u, watermarkPos());
        const std::vector<std::wstring> boxes = boxTexts();
        ASSERT_EQ(1u, boxes.size());
        EXPECT_NE(std::wstring::npos, boxes[0].find(L"feature tables are 256 characters long")) << boxes[0];
    }
    // Back to the single table that the other runs use.
    tables = L"ROADS";
}

// The cells an existing valid watermark leaves out are added to the stored list, which
// keeps the configured list's form.
TEST_F(CertifyPlacing, TheStoredExclusionListGainsTheCellsOfValidWatermarks)
{
    // The watermark called OLDMARK is certified with NORTH left out, although the run below is
    // configured with TITLE alone. NORTH can therefore come from nowhere but the record of
    // OLDMARK.
    handExclusions = L"NORTH";
    certifyByHand(L"OLDMARK");
    static TChar title[] = TEXT("TITLE");
    const CERTIFY_RUN_SETTINGS exclusions{title, nullptr, nullptr};
    runSettings = &exclusions;
    addMarker();
    ASSERT_EQ(0, run(true)) << text;
    // The old watermark is skipped, as it does not go by the name of this run's watermark cell,
    // but its exclusion list is still taken over.
    EXPECT_EQ((std::vector<std::wstring>{L"CERTIFIED", L"WATERMARK OLDMARK SKIPPED"}), statuses());
    wmtest::Record stored;
    ASSERT_EQ(0, wmtest::readBack(watermarkPos(), stored.get()));
    EXPECT_EQ(L"WMCELL", wmtest::W(stored->cellName));
    // The configured names come first, and the added one follows after a comma with no blank.
    EXPECT_EQ(L"TITLE,NORTH", wmtest::W(stored->excludedCells));
}

// The watermark placed or crossed is lost with a drawing that cannot be saved: the run
// fails, its row says so alone, and an ERROR names the drawing (a run without a person
// then ends with a failure).
TEST_F(CertifyPlacing, ADrawingThatCannotBeSavedFailsTheRun)
{
    // Both ways in which a run has something to save: a new watermark in the first row, a
    // watermark to be crossed in the second. The function before brings the drawing into that
    // state.
    const struct
    {
        const char*           name;
        bool                  place;
        std::function<void()> before;
    } cases[] = {
        {"certify", true, [this] { addMarker(); }},
        {"verify a changed drawing",
         false,
         [this] {
             certifyByHand();
             mdlElement_deleteByModelRef(lines[3], mdlModelRef_getActive());
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        c.before();
        // a folder where the drawing's file was: the new file cannot be renamed over it
        std::filesystem::remove(path);
        std::filesystem::create_directory(path);
        // Opened for each row, so the message found in it belongs to this run.
        reporttest::MessageLog log(dir / "messages.log");
        // The second argument is the opposite of the first, so a row either places or verifies.
        EXPECT_EQ(32768, run(c.place, !c.place)) << text;
        EXPECT_EQ(std::vector<std::wstring>{L"ERROR SAVING DGN"}, statuses());
        EXPECT_NE(std::string::npos, log.text().find("ERROR: The design file '" + hostTesting::toUtf8(path) +
                                                     "' could not be saved: its watermarks were not kept."))
            << log.text();
        EXPECT_FALSE(certify_isWatermarkBlocked());
        // The empty folder is taken away again, so that TearDown and the next SetUp find the path
        // free.
        std::filesystem::remove(path);
    }
}

/* A certify run and the verify run after it, swept over the stand-in's injected faults: the
   drawing is saved with its watermark or left as it was, a run whose save fails says so,
   and a run ended at any call leaves the old drawing or the certified one. */
TEST_F(CertifyPlacing, CertifyAndVerifySurviveEveryFailureAndInterruption)
{
    addMarker();
    // The marker has to be in the file on disk, because the snapshot is taken from the file and
    // each attempt of the sweep starts from it.
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    mdlSystem_closeDesignFile();
    const std::vector<std::filesystem::path> watched = {std::filesystem::path(path)};
    const qmtest::Snapshot found = qmtest::snapshot(watched, false);
    reporttest::MessageLog log(dir / "messages.log");   // open before any call is counted
    qmtest::SweepJob job{
        "certify then verify", watched,
        [&] {
            // The drawing is closed before its file is put back, then opened again, so that no
            // state in memory from the attempt before is carried over. The report is started
            // afresh for the same reason.
            mdlSystem_closeDesignFile();
            qmtest::restore(watched, found);
            ASSERT_EQ(QX_SUCCESS, qxDgnFile_openDesignAndModel(path.c_str(), nullptr));
            ASSERT_EQ(0, reportXml_initDomRefAndRootNode(32, table.data(), true));
            ASSERT_EQ(0, report_createWatermarkTable(nullptr, table.c_str()));
        },
        [&] { return run(true) == 0 && run(false, true) == 0; }};
    job.kinds = hostTesting::FaultFiles;
    /* a watermark's records hold the second it was made, and digests over it: two runs
       differ there by the clock alone. Each record's header (where it is, how long) stays. */
    job.masked = [](const std::string& bytes) {
        // Works on a copy of the same length, so positions in the masked text and in the file
        // agree.
        std::string out = bytes;
        for (size_t at = 0; at + 4 <= out.size(); ++at)
        {
            // Looks at every byte offset, since the linkages are sought in the raw file without
            // reading its structure. A header counts when the user bit is set, the id is that of a
            // watermark and the length given fits in the bytes left.
            const UInt16 wtf = UInt16(UInt8(out[at]) | UInt8(out[at + 1]) << 8);
            const UInt16 id = UInt16(UInt8(out[at + 2]) | UInt8(out[at + 3]) << 8);
            const size_t length = (size_t(wtf & 0xFF) + 1) * 2;
            if ((wtf & LINKAGE_USER_BIT) && id == WATERMARK_LINKAGE_ID && at + length <= out.size())
            {
                // The first 4 bytes, with length and id, stay. For a first byte of 3 the linkage
                // has 8 bytes, so 4 are cleared. The step of 7 and the loop's own 1 then lead to
                // the byte after it, and cleared data is not searched again.
                std::memset(out.data() + at + 4, 0, length - 4);
                at += length - 1;
            }
        }
        return out;
    };
    qmtest::sweep(job);
    // the last run's drawing is certified and its verify row says so
    EXPECT_NE(0u, watermarkPos());
    EXPECT_EQ(L"CERTIFIED", statuses().back());
}

/* the marker that another application takes away (or turns into a chain) when the first
   new element is written; 0: none */
UInt32 g_takenMarker = 0;
// Chooses between the two ways in which the marker is lost: false deletes it, true puts a chain in
// its place.
bool   g_markerBecomesLine = false;
// Called before elements are written. It acts at the first append while a marker is noted, and
// lets that append and everything else go through, so the run itself is not hindered.
int takeMarkerAway(int action, DgnModelRefP model, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    if (action != ELMDSCR_TO_FILE_APPEND || !g_takenMarker)
        return ELMDSCR_TO_FILE_PROCEED;
    const UInt32 pos = g_takenMarker;
    // Cleared before the file is touched, so that the change happens once even if the calls below
    // lead back into this function.
    g_takenMarker = 0;
    if (!g_markerBecomesLine)
    {
        EXPECT_EQ(SUCCESS, mdlElement_deleteByModelRef(pos, model));
        return ELMDSCR_TO_FILE_PROCEED;
    }
    /* a chain of one line in the cell's place: a header and a component, as the cell was */
    MSElement header, line;
    DPoint3d  points[2] = {{0, 0, 0}, {1, 1, 0}};
    mdlComplexChain_createHeader(&header, 0);
    mdlLine_create(&line, nullptr, points);
    MSElementDescr* d = nullptr;
    mdlElmdscr_new(&d, nullptr, &header);
    mdlElmdscr_appendElement(d, &line);
    mdlElmdscr_validate(d, nullptr);
    // Written to the same position, as the check on the returned value confirms. The run then
    // finds an element where it noted the marker, but not a cell.
    EXPECT_EQ(pos, mdlElmdscr_rewriteByModelRef(d, nullptr, pos, model));
    mdlElmdscr_freeAll(&d);
    return ELMDSCR_TO_FILE_PROCEED;
}

// No watermark goes where a marker's place can no longer be known.
TEST_F(CertifyPlacing, AMarkerThatCannotBeReadGetsNoWatermark)
{
    // Deleting the marker and turning it into something else fail at different steps, so each has
    // its own message.
    const struct
    {
        bool         becomesLine;
        std::wstring status;
    } cases[] = {{false, L"ERROR READING CELL"}, {true, L"ERROR EXTRACTING CELL"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.status.begin(), c.status.end()));
        TearDown();
        SetUp();
        // The first marker keeps the run busy long enough: writing its watermark is the append
        // that sets off the loss of the second. That is why a CERTIFIED row stands before the
        // error.
        addMarker({50, 50, 0});
        g_takenMarker = addMarker({80, 50, 0});
        g_markerBecomesLine = c.becomesLine;
        // The callback is set for an application of its own, which is unloaded right after the
        // run, so it takes no part in the checks or in the next round.
        MdlDescP other = hostTesting::attachApplication(L"OTHER", nullptr);
        SystemCallback::SetElmDscrToFileFunction(takeMarkerAway);
        const int status = run(true);
        hostTesting::unloadApplication(other, 0);
        // Cleared here as well, in case the run ended before it wrote anything and the callback
        // never used it.
        g_takenMarker = 0;
        EXPECT_EQ(32768, status);
        EXPECT_EQ((std::vector<std::wstring>{L"MULTIPLE MARKER CELLS", L"CERTIFIED", c.status}), statuses());
        EXPECT_FALSE(certify_isWatermarkBlocked());
    }
}

/* an application that lets new elements in but refuses every rewrite */
int refuseRewrites(int action, DgnModelRefP, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    return action == ELMDSCR_TO_FILE_REPLACE ? ELMDSCR_TO_FILE_CANCEL : ELMDSCR_TO_FILE_PROCEED;
}

TEST_F(CertifyPlacing, AFailedPlacementKeepsTheMarkerAndClearsTheBlockingFlag)
{
    const UInt32 marker = addMarker();
    MdlDescP refuser = hostTesting::attachApplication(L"REFUSER", nullptr);
    // New elements are let through, so the watermark cell gets into the drawing; what fails is the
    // rewriting that placing also needs. The marker must outlive this, or the drawing would lose
    // the place for its watermark.
    SystemCallback::SetElmDscrToFileFunction(refuseRewrites);
    const int status = run(true);
    hostTesting::unloadApplication(refuser, 0);
    EXPECT_EQ(32768, status);
    EXPECT_EQ(std::vector<std::wstring>{L"ERROR PLACING WATERMARK"}, statuses());
    EXPECT_TRUE(markerStillThere(marker));
    EXPECT_FALSE(certify_isWatermarkBlocked());
}

TEST_F(CertifyPlacing, SeveralMarkersAreConfirmedFirst)
{
    const UInt32 first = addMarker({50, 50, 0}), second = addMarker({80, 50, 0});
    graphical();
    // The answer is queued before the run, which takes it when its question comes up.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, run(true));
    EXPECT_EQ(std::vector<std::wstring>{L"USER CANCELLED CERTIFY"}, statuses());
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"Multiple Marker Cells Found", hostTesting::messageBoxes().back().title);
    EXPECT_EQ(0u, hostTesting::messageBoxes().back().text.find(L"There are 2 matching marker cells found"));
    // Cancelling must leave both markers, not just the one that was next in turn.
    EXPECT_TRUE(markerStillThere(first));
    EXPECT_TRUE(markerStillThere(second));
    // confirmed: a watermark at each marker
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    EXPECT_EQ(0, run(true));
    std::vector<std::wstring> rows = statuses();
    // The first row is left out of the comparison: it is the one from the cancelled run.
    EXPECT_EQ((std::vector<std::wstring>{L"MULTIPLE MARKER CELLS", L"CERTIFIED", L"CERTIFIED"}),
              std::vector<std::wstring>(rows.begin() + 1, rows.end()));
    EXPECT_FALSE(markerStillThere(first));
    EXPECT_FALSE(markerStillThere(second));
}

TEST_F(CertifyPlacing, DifferingSettingsOfAnExistingWatermarkStopPlacing)
{
    // The old watermark is certified with references checked, and the run that follows has them
    // off. That one difference is what the message must name.
    options.references = true;
    certifyByHand(L"OLDMARK");
    options.references = false;
    const UInt32 marker = addMarker();
    gSettings.config.bCertifyNoDifferingStgs = 1;
    graphical();
    // The run returns 0 although nothing was placed; the refusal shows in the row, the box and the
    // marker that is still there.
    EXPECT_EQ(0, run(true));
    EXPECT_EQ(std::vector<std::wstring>{L"DIFFERING WATERMARK SETTINGS"}, statuses());
    std::vector<std::wstring> boxes = boxTexts();
    ASSERT_EQ(1u, boxes.size());
    EXPECT_NE(std::wstring::npos, boxes[0].find(L"WARNING: The current certify settings for checking of Reference "
                                                L"File Data does not match"));
    EXPECT_NE(std::wstring::npos,
              boxes[0].find(L"Certification cannot continue as it will invalidate the existing watermarks."));
    EXPECT_TRUE(markerStillThere(marker));
}

// Another valid watermark in the drawing is compared setting by setting: the same settings
// let placing go on, marker cells left out by only one of them stop it.
TEST_F(CertifyPlacing, TheMarkerCellSettingOfAnExistingWatermarkIsCompared)
{
    struct Case
    {
        bool                      oldLeftOut, nowLeftOut;
        std::vector<std::wstring> statuses;
    } cases[] = {
        {false, false, {L"CERTIFIED", L"WATERMARK OLDMARK SKIPPED"}},
        {true, true, {L"CERTIFIED", L"WATERMARK OLDMARK SKIPPED"}},
        {true, false, {L"DIFFERING WATERMARK SETTINGS"}},
        {false, true, {L"DIFFERING WATERMARK SETTINGS"}},
    };
    gSettings.config.bCertifyNoDifferingStgs = 1;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.oldLeftOut << " " << c.nowLeftOut);
        TearDown();
        SetUp();
        // Set again after the rebuild, so the setting does not depend on whether SetUp or TearDown
        // touches the configuration.
        gSettings.config.bCertifyNoDifferingStgs = 1;
        options.markersLeftOut = c.oldLeftOut;
        certifyByHand(L"OLDMARK");
        // Changed after the old watermark is made and before the run, so the two can differ.
        options.markersLeftOut = c.nowLeftOut;
        addMarker();
        run(true);
        EXPECT_EQ(c.statuses, statuses()) << text;
    }
}

TEST_F(CertifyPlacing, MoreThan255ReferencesStopTheWalkAndAsk)
{
    const std::filesystem::path other = dir / "other.dgn";
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, other.wstring().c_str(), true));
    // An empty drawing is enough: the limit concerns the number of references, not what is in
    // them.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    mdlDgnFileObj_free(&f);
    // 300 attachments of one file, told apart by their logical names "0" to "299".
    for (int i = 0; i < 300; ++i)
    {
        DgnModelRefP ref = nullptr;
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), other.wstring().c_str(), nullptr,
                                             std::to_wstring(i).c_str(), nullptr, 1.0, 0));
    }
    addMarker();
    graphical();
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(32768, run(true));
    // The limit is reported as a row of its own before the user is asked, so it stays in the
    // report whatever the answer.
    EXPECT_EQ((std::vector<std::wstring>{L"EXCEEDED 255 REFS LIMITATION", L"USER CANCELLED CERTIFY"}), statuses());
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(L"Exceeded Reference File Limitation", hostTesting::messageBoxes().back().title);
    EXPECT_FALSE(certify_isWatermarkBlocked());

    // the walk itself: the master and the first 255 references
    auto walk = std::make_unique<CERTIFY_RUN>();
    walk->root = mdlModelRef_getActive();
    walk->certifiedFile = path;
    // A result other than 0 means the walk was ended early. The 256 slots are the master model and
    // 255 references, with limitReached set to tell this from a drawing that has exactly that
    // many.
    EXPECT_NE(0, qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get()));
    EXPECT_EQ(256, walk->slots);
    EXPECT_TRUE(walk->limitReached);
    certify_freeRun(walk.get());
}

} // namespace certifytest

namespace certifytest {

/* A reference "ref.dgn" of five lines attached to the drawing; references are checked. */
class CertifyReferences : public CertifyRun
{
protected:
    // The current attachment; replaceReference and the tests that exchange the file store the new
    // one here, so that a later detach acts on the right one.
    DgnModelRefP ref = nullptr;
    std::vector<UInt32> refLines;

    /* a design file of n lines (the last one moved up with moveLast), with an attachment of
       nested when given */
    void writeFile(const std::filesystem::path& p, int n, const std::filesystem::path& nested = {},
                   bool moveLast = false)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, p.wstring().c_str(), true));
        DgnModelRefP m = nullptr;
        // Id 0 loads the model that the new file was created with.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&m, f, 0));
        for (int i = 0; i < n; ++i)
        {
            // Lines run from y = 3 to 4, the moved one from 7 to 8. The number of elements stays
            // n, so such a file can be told from the other by its checksum alone.
            const double y = moveLast && i == n - 1 ? 7 : 3;
            addLine({double(i), y, 0}, {double(i), y + 1, 0}, LEVEL_DEFAULT_LEVEL_ID, m);
        }
        if (!nested.empty())
        {
            DgnModelRefP inner = nullptr;
            ASSERT_EQ(SUCCESS, mdlRefFile_attach(&inner, m, nested.wstring().c_str(), nullptr, L"inner", nullptr, 1.0, 0));
        }
        // Attaching goes by the path, so the file has to be on disk, with its lines, before the
        // handle is freed.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    void SetUp() override
    {
        CertifyRun::SetUp();
        // Set after the base class's SetUp and before a test certifies, so that both the record
        // and the runs include the references.
        options.references = true;
        writeFile(dir / "ref.dgn", 5);
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), (dir / "ref.dgn").wstring().c_str(),
                                             nullptr, L"ref", nullptr, 1.0, 0));
    }
    /* the same lines with the last one moved, attached in the reference's place */
    void replaceReference()
    {
        // Detached first, so the drawing still has a single reference with the logical name "ref"
        // afterwards. The change is then a modified reference and not an added one.
        ASSERT_EQ(SUCCESS, mdlRefFile_detach(ref));
        writeFile(dir / "ref2.dgn", 5, {}, true);
        ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), (dir / "ref2.dgn").wstring().c_str(),
                                             nullptr, L"ref", nullptr, 1.0, 0));
    }
    int slotsOfWalk(int depth)
    {
        auto walk = std::make_unique<CERTIFY_RUN>();
        walk->root = mdlModelRef_getActive();
        walk->certifiedFile = path;
        // The depth is given to the walk directly, without a run and its options in between.
        walk->nestingDepth = depth;
        walk->options.references = true;
        qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get());
        certify_freeRun(walk.get());
        // Read after certify_freeRun, so that call must leave the number of slots as it is.
        return walk->slots;
    }
};

TEST_F(CertifyReferences, ReferenceChangesFailTheWatermark)
{
    certifyByHand();
    EXPECT_EQ(0, run(false, true));
    EXPECT_EQ(std::vector<std::wstring>{L"CERTIFIED"}, statuses());
    // The five lines of the reference are counted apart from the 20 of the master model.
    EXPECT_NE(std::wstring::npos, text.find(L"Number of reference elements scanned: 5 (5 certified)\n"));

    // The watermark has a count for one reference and the walk now finds none, which is reported
    // as detached and not as modified.
    ASSERT_EQ(SUCCESS, mdlRefFile_detach(ref));
    EXPECT_EQ(0, run(false, true));
    std::vector<std::wstring> rows = statuses();
    ASSERT_EQ(2u, rows.size());
    EXPECT_EQ(L"FAILED: 1 REF(s) DETACHED", rows[1]);
    EXPECT_EQ(2, stateAt(watermarkPos()));
}

TEST_F(CertifyReferences, AModifiedReferenceElementFailsTheWatermark)
{
    certifyByHand();
    // the same lines with one moved, attached in its place
    ASSERT_EQ(SUCCESS, mdlRefFile_detach(ref));
    // The new file has five lines as well, so the counts agree and the checksum has to show the
    // difference.
    writeFile(dir / "ref2.dgn", 5, {}, true);
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), (dir / "ref2.dgn").wstring().c_str(), nullptr,
                                         L"ref", nullptr, 1.0, 0));
    EXPECT_EQ(0, run(false, true));
    EXPECT_EQ(std::vector<std::wstring>{L"FAILED: ONE OR MORE REFS MODIFIED"}, statuses());
}

// The verification details name what was scanned, left out and changed, in the master
// model and the references.
TEST_F(CertifyReferences, TheVerificationReportNamesWhatWasCountedAndWhatChanged)
{
    static TChar title[] = TEXT("TITLE");
    const CERTIFY_RUN_SETTINGS titleExcluded{title, nullptr, nullptr};
    // Per row: before prepares the drawing ahead of certifying, certified changes the record
    // before its digest, and after changes the drawing once it is certified. The line is then
    // sought in the text of the last of the runs.
    const struct
    {
        const char*                          name;
        std::function<void()>                before, after;
        std::function<void(WATERMARK_INFO*)> certified;
        bool                                 changeList;
        int                                  runs;
        std::wstring                         status, line;
    } cases[] = {
        {"orphan cells not counted", [this] { handCountsOrphans = false; }, nullptr, nullptr, false, 1, L"CERTIFIED",
         L"Number of reference elements scanned excl. orphan cells: 5 (5 certified)\n"},
        {"excluded cell in a reference",
         [&] {
             // the reference's lines and a title block the list leaves out
             ASSERT_EQ(SUCCESS, mdlRefFile_detach(ref));
             DgnFileP f = nullptr;
             ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (dir / "titled.dgn").wstring().c_str(), true));
             DgnModelRefP m = nullptr;
             ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&m, f, 0));
             for (int i = 0; i < 5; ++i)
                 addLine({double(i), 3, 0}, {double(i), 4, 0}, LEVEL_DEFAULT_LEVEL_ID, m);
             // Five lines and this title block make the 6 elements scanned. The block is on the
             // list stored in the watermark and on the current one, hence 1 excluded and 1
             // matching.
             addCell(L"TITLE", {9, 9, 0}, {}, false, m);
             ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
             mdlDgnFileObj_free(&f);
             ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), (dir / "titled.dgn").wstring().c_str(),
                                                  nullptr, L"ref", nullptr, 1.0, 0));
             // The same list goes into the record and into the run. With just one of them set the
             // stored and the current exclusions would differ, which is another case.
             handExclusions = L"TITLE";
             runSettings = &titleExcluded;
         },
         nullptr, nullptr, false, 1, L"CERTIFIED",
         L"Number of reference elements scanned: 6 (6 certified)\nNumber of reference elements excluded from "
         L"certification: 1\nNumber of reference elements matching current exclusion cell list: 1\n"},
        {"reference elements changed since", nullptr, [this] { replaceReference(); },
         [](WATERMARK_INFO* w) { w->certificationTime -= 60; }, true, 1, L"FAILED: ONE OR MORE REFS MODIFIED",
         L"Watermark invalidated by 5 element modifications to reference files\n"},
        {"reference modified, no change list", nullptr, [this] { replaceReference(); }, nullptr, false, 1,
         L"FAILED: ONE OR MORE REFS MODIFIED", L"Watermark invalidated by modifications to reference files\n"},
        {"master changed", nullptr, [this] { mdlElement_deleteByModelRef(lines[3], mdlModelRef_getActive()); },
         nullptr, false, 1, L"FAILED: 1 ELEMENT(s) DELETED FROM MASTER FILE", L"This watermark has been invalidated\n"},
        {"undisplayed references left out, on a line of its own", nullptr, nullptr, nullptr, false, 1, L"CERTIFIED",
         L"Reference files not displayed are ignored\n"},
        {"master changed, crossed earlier", nullptr,
         [this] { mdlElement_deleteByModelRef(lines[3], mdlModelRef_getActive()); }, nullptr, false, 2,
         L"FAILED: 1 ELEMENT(s) DELETED FROM MASTER FILE", L"This watermark was invalidated on:\n "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // SetUp does not touch these three members, so what an earlier row set in them would carry
        // over.
        handCountsOrphans = true;
        handExclusions.clear();
        runSettings = nullptr;
        if (c.before)
            c.before();
        // The hook goes in as beforeDigest, so a certification time set back by 60 seconds does
        // not read as tampering.
        certifyByHand(L"WMCELL", nullptr, c.certified);
        if (c.after)
            c.after();
        // Made when the row asks for it, since the text differs: with a list the changed elements
        // are numbered, without one the text just says that there were changes.
        QXLIB_LINKEDLISTNODE* changes = c.changeList ? qxList_create(sizeof(REPORT_LIST_ELEMENT), 0, 0, 0) : nullptr;
        // Two runs let the second meet a watermark already crossed by the first, whose text gives
        // the time of the crossing.
        for (int i = 0; i < c.runs; ++i)
            EXPECT_EQ(0, run(false, true, changes));
        if (changes)
            qxList_destroy(&changes);
        EXPECT_EQ(c.status, statuses().back());
        EXPECT_NE(std::wstring::npos, text.find(c.line)) << std::string(text.begin(), text.end());
    }
    runSettings = nullptr;
}

// A placing run prepares each element once for checksums A to D: each sum is what a walk
// feeding it alone gives (a hash log makes the walk feed B on its own, and A goes alone
// without C and D), over every kind of element, in the master model and a reference, with
// cells that the lists keep out of A only or out of B only.
TEST_F(CertifyReferences, ChecksumsTakenTogetherAreThoseTakenOneByOne)
{
    DgnModelRefP active = mdlModelRef_getActive();
    // The dimension below refers to its style by id, so the style has to be in the file first.
    DimensionStylePtr style = DimensionStyle::Create(L"Dims", mdlModelRef_getDgnFile(active));
    ASSERT_EQ(SUCCESS, style->Add());
    auto addElement = [](MSElement& el) { EXPECT_NE(0u, mdlElement_add(&el)); };
    const struct
    {
        const char*           what;
        std::function<void()> place;
    } elements[] = {
        {"shape",
         [&] {
             MSElement el;
             // Five points for four corners: the last repeats the first and closes the shape.
             DPoint3d pts[5] = {{0, 5, 0}, {4, 5, 0}, {4, 9, 0}, {0, 9, 0}, {0, 5, 0}};
             mdlShape_create(&el, nullptr, pts, 5, 0);
             addElement(el);
         }},
        {"text",
         [&] {
             MSElement el;
             DPoint3d at{6, 6, 0};
             ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"Main St", &at, nullptr, 0.25, 0.35, 0, 0));
             addElement(el);
         }},
        {"dimension",
         [&] {
             MSElement el;
             DPoint3d pts[2] = {{0, 12, 0}, {10, 12, 0}};
             ASSERT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(style->GetID()), 0,
                                              pts, 2));
             addElement(el);
         }},
        {"cell of a line and a text, out of A", [&] { EXPECT_NE(0u, addDoor()); }},
        {"cell, out of B", [&] { addCell(L"TITLE", {40, 0, 0}); }},
        {"cell", [&] { addCell(L"WINDOW", {50, 0, 0}); }},
    };
    for (const auto& e : elements)
    {
        SCOPED_TRACE(e.what);
        e.place();
    }

    // Runs one walk and returns the four checksums of each slot. DOOR is on the current list and
    // so stays out of A; TITLE is on the stored list and stays out of B. WINDOW is on neither.
    auto sums = [&](bool withCD) {
        auto walk = newWalk();
        walk->place = true;
        walk->withCD = withCD;
        walk->options.references = true;
        walk->currentExclusions = L"DOOR";
        walk->storedExclusions = L"TITLE";
        qxDgnFile_processRefModels(certify_checksumModelFunc, walk->root, 5, walk.get());
        std::vector<std::array<UInt32, 4>> out;
        for (int i = 0; i < walk->slots; ++i)
            out.push_back({walk->slot[i].checksumA, walk->slot[i].checksumB, walk->slot[i].checksumC,
                           walk->slot[i].checksumD});
        certify_freeRun(walk.get());
        return out;
    };
    gSettings.log.iDebugLevel = 0;
    const std::vector<std::array<UInt32, 4>> together = sums(true);
    // Made before the level is raised, so the log of the second walk lands in the test folder.
    HashLogsIn logsHere(dir);
    gSettings.log.iDebugLevel = 2;
    const std::vector<std::array<UInt32, 4>> alone = sums(false);
    gSettings.log.iDebugLevel = 0;

    // One slot for the master model and one for the reference. The sizes must agree before the
    // slots are compared by index.
    ASSERT_EQ(2u, together.size());
    ASSERT_EQ(together.size(), alone.size());
    for (size_t slot = 0; slot < together.size(); ++slot)
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        // The second walk takes no C and D, so there is nothing of the same name to hold them
        // against. In this drawing C must come out as A does and D as B does, so they are compared
        // with those.
        EXPECT_EQ(alone[slot][0], together[slot][0]);
        EXPECT_EQ(alone[slot][1], together[slot][1]);
        EXPECT_EQ(alone[slot][0], together[slot][2]);
        EXPECT_EQ(alone[slot][1], together[slot][3]);
    }
    // Were A and B equal, a walk that mixed them up would pass all the checks above.
    EXPECT_NE(together[0][0], together[0][1]) << "the lists keep different cells out of A and B";
}

TEST_F(CertifyReferences, NestedReferencesFollowTheNestingDepth)
{
    ASSERT_EQ(SUCCESS, mdlRefFile_detach(ref));
    // The inner file comes first, because writing the outer one attaches it.
    writeFile(dir / "inner.dgn", 2);
    writeFile(dir / "outer.dgn", 3, dir / "inner.dgn");
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, mdlModelRef_getActive(), (dir / "outer.dgn").wstring().c_str(),
                                         nullptr, L"outer", nullptr, 1.0, 0));
    gSettings.config.bWatermarksRecursiveRefs = 1;
    const struct
    {
        int depth, slots;
    } cases[] = {{-1, 3}, {0, 2}, {1, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(c.slots, slotsOfWalk(c.depth)) << "depth " << c.depth;
    gSettings.config.bWatermarksRecursiveRefs = 0;
    // The setting goes before the depth: with it off, even -1 gives just the master and the outer
    // file.
    EXPECT_EQ(2, slotsOfWalk(-1)) << "a reference's own references are left out";
}

} // namespace certifytest
