// Watermark cells as drawing elements: placing one from the cell library with its
// linkages, the transient cell, reading one back, the update after edits, and removing
// watermarks or their crosses.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "certify.h"
#include "host/testingCell.h"
#include "host/testingDlg.h"
#include "mdlCallbacks.h"
#include "mdlScan.h"
#include "mdlTcb.h"
#include "mdlText.h"
#include "qxCell.h"
#include "qxTime.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "wmwrite/wmwriteFixture.h"

namespace wmcellstest {

namespace fs = std::filesystem;
using wmtest::Record;

// Command numbers are compared as whole 64-bit values with the CommandQueued events: the first is
// expected after all watermarks are removed, the second after an update with the host state bit
// set.
constexpr UInt64 kUpdateAll = 0x031E080000000000ULL;
constexpr UInt64 kHostAfterUpdate = 0x0643020000000000ULL;

/* the sub-types of the element's watermark linkages (id 20223), in stored order */
std::vector<int> subTypesAt(UInt32 pos)
{
    // An element that cannot be read gives the same empty list as one without linkages, so a test
    // that expects sub-types fails in either case.
    MSElement el;
    std::vector<int> out;
    if (mdlElement_read(&el, mdlModelRef_getActive(), pos) != SUCCESS)
        return out;
    std::vector<UInt8> attributes(sizeof(MSElement));
    int bytes = 0;
    mdlElement_extractAttributes(&bytes, attributes.data(), &el);
    // The loop needs eight bytes left, which covers the highest byte read below, l[5]. A shorter
    // remainder is ignored.
    for (int at = 0; at + 8 <= bytes;)
    {
        const UInt8* l = attributes.data() + at;
        // The first byte counts the 16-bit words that follow the first one. A value of 7 gives 8
        // words, so the step is 16 bytes. The sum is at least 1, so the loop moves forward even on
        // a zero byte.
        int words = (l[0] & 0xFF) + 1;
        if ((l[2] | l[3] << 8) == WATERMARK_LINKAGE_ID)
            out.push_back(l[4] | l[5] << 8);
        at += words * 2;
    }
    return out;
}

/* the cells of the active model in file order */
std::vector<UInt32> cellsOfActiveModel()
{
    std::vector<UInt32> out;
    ScanCriteriaP criteria = mdlScanCriteria_create();
    mdlScanCriteria_setModel(criteria, mdlModelRef_getActive());
    mdlScanCriteria_addSingleElementTypeTest(criteria, CELL_HEADER_ELM);
    mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
    // The buffer takes one position per call, so BUFF_FULL means there is more to fetch. The last
    // call can still deliver a cell with another status, which is why the result is stored before
    // the status is tested.
    for (;;)
    {
        UInt32 pos = 0, at = 0;
        int got = 1;
        int st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
        if (got > 0)
            out.push_back(pos);
        if (st != BUFF_FULL)
            break;
    }
    mdlScanCriteria_free(criteria);
    return out;
}

// Fixture that gives each test a fresh cell library and matching settings on top of the base
// fixture's drawing. The tests mostly place a cell with placeAt and then inspect the file through
// the position it returns.
class Cells : public wmtest::Watermarks
{
protected:
    // This initializer runs when the fixture is constructed, ahead of SetUp, so dir must already
    // have its value by then.
    fs::path cells = dir / "cells";

    void SetUp() override
    {
        wmtest::Watermarks::SetUp();
        fs::create_directories(cells);
        // The library is named below by its bare file name, so this variable has to lead the
        // search to the folder.
        hostTesting::defineCfgVar(L"MS_CELL", cells.wstring().c_str(), CFGVAR_LEVEL_User);
        writeLibrary(cells / "wm.cel");
        std::strcpy(gSettings.currentUser.cWatermarkCellLibA, "wm.cel");
        // The setting is in upper case while the library cell holds "{date}", so the year only
        // appears in a placed cell if the match ignores case.
        std::strcpy(gSettings.config.cReplaceTextDateStringA, "{DATE}");
        std::strcpy(gSettings.config.cReplaceTextDateFormatA, "%Y");
        gSettings.log.iDebugLevel = 1;
        // generalLog reads General.log from this same folder.
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", dir.wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        // The transient set, the active count, the update block and the host flag are globals that
        // outlive the fixture object. Without this reset they would leak into the next test.
        watermark_destroyTransientElmDescr(&watermark_transient);
        watermark_numActive = 0;
        watermark_unblockWatermarkUpdateAll();
        tcb->flags &= ~TCB_FLAGS_HOSTSTATE;
        hostTesting::closeCellLibraries();
        hostTesting::resetCfgVars();
        wmtest::Watermarks::TearDown();
    }

    /* "WMCELL": a line and the date placeholder in lower case; "WMTRANS": a line alone */
    static void writeLibrary(const fs::path& path)
    {
        // A failing ASSERT leaves only this function; SetUp carries on, and the tests then fail
        // when they try to place a cell.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        // In a cell library each cell is a model of its own, so the loop creates one model per
        // name and adds the elements to it.
        for (const wchar_t* name : {L"WMCELL", L"WMTRANS"})
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            MSElement el;
            DPoint3d pts[2] = {{0, 0, 0}, {10, 5, 0}};
            ASSERT_EQ(SUCCESS, mdlLine_create(&el, nullptr, pts));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
            // Only WMCELL goes on to receive the text, which leaves WMTRANS with a single line.
            if (std::wcscmp(name, L"WMCELL") != 0)
                continue;
            TextSizeParam size{};
            size.width = size.height = 1;
            TextParamWide params{};
            DPoint3d origin = {1, 1, 0};
            ASSERT_EQ(SUCCESS, mdlText_create(&el, nullptr, L"{date}", &origin, nullptr, &size, &params, nullptr, ref));
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    /* a certification record placed at origin; its position (0 when placing failed) */
    UInt32 placeAt(DPoint3d origin, WATERMARK_INFO* info, WChar* designFile = nullptr, double scale = 1)
    {
        // Placing reports a status and not a position, so the new cell is found as the first
        // position that was not in the list beforehand. A placement that reports success but adds
        // no cell also gives 0.
        std::vector<UInt32> before = cellsOfActiveModel();
        if (watermark_placeWaterMark(designFile, TEXT("WMCELL"), TEXT("WMTRANS"), &origin, scale, info, false,
                                     nullptr) != 0)
            return 0;
        std::vector<UInt32> after = cellsOfActiveModel();
        for (UInt32 pos : after)
            if (std::find(before.begin(), before.end(), pos) == before.end())
                return pos;
        return 0;
    }

    // Walks the direct components of the cell only, in stored order; text inside a nested cell
    // would not be listed.
    std::vector<std::wstring> componentTexts(UInt32 pos)
    {
        std::vector<std::wstring> out;
        MSElementDescr* cell = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr));
        for (MSElementDescr* c = cell ? cell->h.firstElem : nullptr; c; c = c->h.next)
            if (c->el.ehdr.type == TEXT_ELM)
            {
                wchar_t text[256] = L"";
                mdlText_extractStringsFromDscr(text, 255, c);
                out.push_back(text);
            }
        mdlElmdscr_freeAll(&cell);
        return out;
    }

    // A log that does not exist yields an empty string, so a search in it simply finds nothing.
    std::string generalLog() const
    {
        std::ifstream in(dir / "General.log", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // Keeps the order in which the commands were queued, and other kinds of event are skipped.
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> out;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
};

TEST_F(Cells, APlacedWatermarkCarriesItsLinkagesInOrderAndVerifies)
{
    Record w;
    wmtest::fillCertification(w.get());
    // The "?" shows whether the call wrote to the buffer: success must replace it with the design
    // file's path.
    WChar placedIn[256] = L"?";
    UInt32 pos = placeAt({100, 50, 0}, w.get(), placedIn, 2);
    ASSERT_NE(0u, pos);
    EXPECT_EQ(path, placedIn);
    EXPECT_FALSE(certify_isWatermarkBlocked());

    // The comparison covers order as well as content, so a linkage that is added, dropped or moved
    // in the placed cell fails here.
    EXPECT_EQ((std::vector<int>{13, 14, 15, 20, 21, 22, 23, 24, 19}), subTypesAt(pos));
    MSElement el;
    ASSERT_EQ(SUCCESS, mdlElement_read(&el, mdlModelRef_getActive(), pos));
    int locked = 0;
    mdlElement_getProperties(nullptr, nullptr, nullptr, &locked, nullptr, nullptr, nullptr, nullptr, &el);
    EXPECT_TRUE(locked);
    DPoint3d origin{}, scale{};
    WChar name[64] = L"";
    mdlCell_extract(&origin, nullptr, nullptr, &scale, name, 64, &el);
    EXPECT_EQ(std::wstring(L"WMCELL"), name);
    EXPECT_DOUBLE_EQ(100, origin.x);
    EXPECT_DOUBLE_EQ(2, scale.x);

    /* the placeholder was replaced before the self-hash was taken: the cell reads untampered */
    struct tm now{};
    qxTime_buildTimeStruct(&now, nullptr, nullptr, nullptr, nullptr, nullptr, true);
    // tm_year counts from 1900, so 125 becomes "2025", which is what the "%Y" format from SetUp
    // produces. The line component is not listed, hence one string.
    EXPECT_EQ(std::vector<std::wstring>{std::to_wstring(1900 + now.tm_year)}, componentTexts(pos));
    Record r;
    // Starts at -1 so that the 0 expected below must have come from readBack.
    int hashStatus = -1;
    ASSERT_EQ(0, wmtest::readBack(pos, r.get(), &hashStatus));
    EXPECT_EQ(0, hashStatus);
    EXPECT_EQ(0, r->tampered);
    EXPECT_EQ(1, r->state);
    EXPECT_EQ(L"Ann Smith", wmtest::W(r->user));
}

TEST_F(Cells, APlacementThatCannotBeCompletedLeavesNoCell)
{
    struct Case
    {
        const char* what;
        void (*spoil)(WATERMARK_INFO*);
        const char* library;
    } cases[] = {
        /* 511 level characters take the excluded-levels linkage past its 512 bytes */
        {"a linkage the builder refuses",
         [](WATERMARK_INFO* info) {
             // The vector holds 511 letters and a terminator in the last place.
             std::vector<TChar> levels(512, TEXT('L'));
             levels[511] = 0;
             waterMarkInfo_buildLevelExceptions(info, levels.data());
         },
         "wm.cel"},
        {"no library holds the cell", [](WATERMARK_INFO*) {}, "elsewhere.cel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::strcpy(gSettings.currentUser.cWatermarkCellLibA, c.library);
        // A library left open from the previous round could still supply the cell, so it is closed
        // before the next name is tried.
        hostTesting::closeCellLibraries();
        // Deleting the file means that no library in the search folder holds the cell. The first
        // case needs wm.cel, so this case has to come after it.
        if (std::strcmp(c.library, "wm.cel") != 0)
            fs::remove(cells / "wm.cel");
        Record w;
        wmtest::fillCertification(w.get());
        c.spoil(w.get());
        std::vector<UInt32> before = cellsOfActiveModel();
        DPoint3d origin = {0, 0, 0};
        WChar placedIn[256] = L"?";
        EXPECT_NE(0, watermark_placeWaterMark(placedIn, TEXT("WMCELL"), TEXT("WMTRANS"), &origin, 1, w.get(), false,
                                              nullptr));
        // The buffer started as "?", so an empty string shows that a failed placement clears the
        // name it would have returned.
        EXPECT_EQ(std::wstring(), placedIn);
        EXPECT_EQ(before, cellsOfActiveModel());
        // The failure paths must also release the watermark block, or later work on watermarks
        // would stay held up.
        EXPECT_FALSE(certify_isWatermarkBlocked());
    }
}

/* an application that lets new elements in but refuses every rewrite */
int refuseRewrites(int action, DgnModelRefP, UInt32, MSElementDescr*, MSElementDescr*, MSElementDescr**)
{
    // Adding the cell is let through, but writing it back with its linkages is a replace and gets
    // cancelled. That makes placement fail after the cell is already in the file.
    return action == ELMDSCR_TO_FILE_REPLACE ? ELMDSCR_TO_FILE_CANCEL : ELMDSCR_TO_FILE_PROCEED;
}

TEST_F(Cells, ACellThatCannotTakeItsLinkagesIsDeletedAgain)
{
    MdlDescP app = hostTesting::attachApplication(L"REFUSER", nullptr);
    SystemCallback::SetElmDscrToFileFunction(refuseRewrites);
    Record w;
    wmtest::fillCertification(w.get());
    DPoint3d origin = {0, 0, 0};
    // EXPECT and not ASSERT, so that a failure here still reaches the unload below and the
    // refusing callback does not stay attached.
    EXPECT_NE(0, watermark_placeWaterMark(nullptr, TEXT("WMCELL"), TEXT("WMTRANS"), &origin, 1, w.get(), false,
                                          nullptr));
    hostTesting::unloadApplication(app, 0);
    EXPECT_TRUE(cellsOfActiveModel().empty());
    EXPECT_FALSE(certify_isWatermarkBlocked());
}

TEST_F(Cells, ATransientRecordPlacesTheTransientCell)
{
    Record w;
    wmtest::fillCertification(w.get());
    w->optionWord |= 0x10;
    // The option word was changed after the record was filled, so the digest is built again from
    // the final contents.
    waterMarkInfo_buildDigest(w.get());
    UInt32 pos = placeAt({0, 0, 0}, w.get());
    ASSERT_NE(0u, pos);
    char name[256] = "";
    Record r;
    ASSERT_EQ(0, watermark_readAtFilePos(r.get(), pos, mdlModelRef_getActive(), name));
    EXPECT_STREQ("WMTRANS", name);
}

TEST_F(Cells, TheTransientCellIsDrawnOverThePlacedOneInAllViews)
{
    Record w;
    wmtest::fillCertification(w.get());
    UInt32 pos = placeAt({40, 20, 0}, w.get());
    ASSERT_NE(0u, pos);
    MSElement placed;
    ASSERT_EQ(SUCCESS, mdlElement_read(&placed, mdlModelRef_getActive(), pos));

    TransDescrP set = nullptr;
    // The placed element supplies the position: the cell drawn on screen must appear at its
    // origin, 40, 20.
    ASSERT_EQ(0, watermark_createTransientElmDescr(&set, w.get(), &placed, TEXT("wm.cel"), TEXT("WMTRANS")));
    ASSERT_NE(nullptr, set);
    ASSERT_EQ(1u, hostTesting::transientElementCount(set));
    int mask = 0;
    const MSElementDescr* shown = hostTesting::transientElement(set, 0, &mask);
    EXPECT_EQ(TRANSIENT_ALL_VIEWS, mask);
    DPoint3d origin{};
    WChar name[64] = L"";
    mdlCell_extract(&origin, nullptr, nullptr, nullptr, name, 64, &shown->el);
    EXPECT_EQ(std::wstring(L"WMTRANS"), name);
    EXPECT_DOUBLE_EQ(40, origin.x);
    EXPECT_DOUBLE_EQ(20, origin.y);
    EXPECT_TRUE(hostTesting::transientShown(set));

    // The set already holds one element. An attempt with an unknown cell name must report failure
    // and leave that element in place, neither emptying the set nor adding to it.
    EXPECT_NE(0, watermark_createTransientElmDescr(&set, w.get(), &placed, TEXT("wm.cel"), TEXT("NOSUCH")));
    EXPECT_EQ(1u, hostTesting::transientElementCount(set));
    watermark_destroyTransientElmDescr(&set);
    EXPECT_EQ(nullptr, set);
}

TEST_F(Cells, ATransientWatermarkOfAUserWithoutProfileShowsNoTransientCell)
{
    Record w;
    wmtest::fillCertification(w.get());
    w->optionWord |= 0x10;
    waterMarkInfo_buildDigest(w.get());
    ASSERT_NE(0u, placeAt({0, 0, 0}, w.get()));
    gSettings.usersList = nullptr;   // "Ann Smith" has no profile

    /* a set left from before the refresh goes off the screen */
    watermark_transient = hostTesting::makeTransient();
    // Counted after the old set is made, so "sets - 1" at the end means that it was destroyed and
    // no new one took its place.
    size_t sets = hostTesting::transientCount();
    ASSERT_EQ(0, watermarkRead_findValidWatermarks());
    EXPECT_EQ(1, watermark_numActive);
    // The watermark still counts as active and transient; only the drawing of its cell is left
    // out.
    EXPECT_TRUE(watermark_activeSettings.transient);
    EXPECT_EQ(nullptr, watermark_transient);
    EXPECT_EQ(sets - 1, hostTesting::transientCount());
}

TEST_F(Cells, ReadingAtAPositionNeedsAWatermarkCell)
{
    Record w;
    wmtest::fillCertification(w.get());
    UInt32 watermark = placeAt({0, 0, 0}, w.get());
    ASSERT_NE(0u, watermark);
    UInt32 line = addLine({0, 0, 0}, {1, 1, 0});
    UInt32 plainCell = addCell({}, L"PLAIN");
    struct Case
    {
        const char* what;
        UInt32      pos;
        int         status;
        // The expected name is empty for each refused position, since the buffer starts empty and
        // a failed read must not leave a name in it.
        const char* name;
    } cases[] = {
        {"position 0", 0, QX_ERROR, ""},
        {"a line", line, QX_ERROR, ""},
        {"a cell without a record", plainCell, QX_ERROR, ""},
        {"past the end", 9999, QX_ERROR, ""},
        {"a watermark", watermark, 0, "WMCELL"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Record r;
        char name[256] = "";
        EXPECT_EQ(c.status, watermark_readAtFilePos(r.get(), c.pos, mdlModelRef_getActive(), name));
        EXPECT_STREQ(c.name, name);
        if (c.status == 0)
        {
            EXPECT_EQ(1, r->state);
        }
    }
}

TEST_F(Cells, UpdatingAllRefreshesOrChecksAndClearsItsBlock)
{
    Record w;
    wmtest::fillCertification(w.get());
    ASSERT_NE(0u, placeAt({0, 0, 0}, w.get()));
    struct Case
    {
        const char* what;
        bool        blocked, instant, hostState;
        bool        refreshed;
        // Each row gives the starting state, then whether a full refresh is expected or only the
        // modification check, then the commands that must be queued.
        std::vector<UInt64> queued;
    } cases[] = {
        {"watermarks blocked", true, true, false, true, {}},
        {"instant invalidation off", false, false, false, true, {}},
        {"host state bit", true, true, true, true, {kHostAfterUpdate}},
        // last: the check finds the drawing unlike the made-up record and crosses the watermark
        {"instant invalidation on", false, true, false, false, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log and the events are cleared each round so that the searches below see the output
        // of this case alone.
        fs::remove(dir / "General.log");
        hostTesting::clearEvents();
        // Zeroed so that a count of 1 afterwards can only come from a refresh in this round; the
        // check alone leaves it at 0.
        watermark_numActive = 0;
        if (c.blocked)
            certify_blockWatermarks();
        gSettings.config.bWatermarksInstantInvalidate = c.instant;
        if (c.hostState)
            tcb->flags |= TCB_FLAGS_HOSTSTATE;
        // Set on purpose before the call, so that the test can show that the update clears the
        // block itself on each path.
        watermark_blockWatermarkUpdateAll();

        watermark_updateAll();
        // Both states are put back here because the next case sets only what it needs and would
        // otherwise inherit them.
        certify_unblockWatermarks();
        tcb->flags &= ~TCB_FLAGS_HOSTSTATE;

        EXPECT_FALSE(watermark_checkWatermarkUpdateAllBlocked());
        EXPECT_EQ(c.refreshed ? 1 : 0, watermark_numActive);
        std::string log = generalLog();
        // Exactly one of the two messages may appear: the first belongs to a refresh, the second
        // to the modification check.
        EXPECT_EQ(c.refreshed, log.find("...Found 1 valid watermarks in '") != std::string::npos) << log;
        EXPECT_EQ(!c.refreshed, log.find("*** Starting Check file modified for '") != std::string::npos) << log;
        EXPECT_EQ(c.queued, queued());
    }

}

TEST_F(Cells, RemovingAllWatermarksIsUndoneInOneStep)
{
    Record w;
    wmtest::fillCertification(w.get());
    UInt32 a = placeAt({0, 0, 0}, w.get()), b = placeAt({50, 0, 0}, w.get());
    ASSERT_NE(0u, a);
    ASSERT_NE(0u, b);
    UInt32 plain = addCell({}, L"PLAIN");
    // Separates the placements from the removal, so the single undo below brings back both
    // watermarks without also taking back their placing.
    mdlUndo_mark();
    hostTesting::clearEvents();

    EXPECT_EQ(2, watermark_removeAllWatermarks());
    EXPECT_FALSE(certify_isWatermarkBlocked());
    // The cell without a watermark record must survive the removal.
    EXPECT_EQ(std::vector<UInt32>{plain}, cellsOfActiveModel());
    bool told = false;
    for (const auto& e : hostTesting::events())
        told |= e.kind == hostTesting::HostEvent::MessageCentre &&
                e.text == L"Removed 2 watermark cells from the active model";
    EXPECT_TRUE(told);
    EXPECT_EQ(std::vector<UInt64>{kUpdateAll}, queued());

    ASSERT_EQ(SUCCESS, mdlUndo_undo());
    // The count of 2 shows that the restored cells still read as valid watermarks, not merely that
    // two cells are back.
    EXPECT_EQ(0, watermarkRead_findValidWatermarks());
    EXPECT_EQ(2, watermark_numActive);
}

TEST_F(Cells, ARemovedCrossComesBackAtTheNextRefresh)
{
    Record w;
    wmtest::fillCertification(w.get());
    UInt32 valid = placeAt({0, 0, 0}, w.get()), crossed = placeAt({50, 0, 0}, w.get());
    ASSERT_EQ(0, watermark_rejectWaterMark(&crossed, nullptr, 0, nullptr, 2));
    // Counts the direct line components. The library cell has one line and the cross adds one, so
    // a crossed cell gives 2 and one without a cross gives 1.
    auto lines = [](UInt32 pos) {
        int n = 0;
        MSElementDescr* cell = nullptr;
        mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr);
        for (MSElementDescr* c = cell ? cell->h.firstElem : nullptr; c; c = c->h.next)
            n += c->el.ehdr.type == LINE_ELM;
        mdlElmdscr_freeAll(&cell);
        return n;
    };
    ASSERT_EQ(2, lines(crossed));

    EXPECT_EQ(1, watermark_removeInvalidationCrosses());   // the valid one has no cross
    EXPECT_EQ(1, lines(valid));
    std::vector<UInt32> all = cellsOfActiveModel();
    ASSERT_EQ(2u, all.size());
    // Rewriting a cell can move it in the file, so the old position is not relied on. With two
    // cells present, the crossed one is whichever is not at the valid one's position.
    crossed = all[0] == valid ? all[1] : all[0];
    EXPECT_EQ(1, lines(crossed));
    Record r;
    // Starts at 0 so that the nonzero value expected below must come from readBack.
    int hashStatus = 0;
    ASSERT_EQ(0, wmtest::readBack(crossed, r.get(), &hashStatus));
    // Taking the cross away does not make the watermark valid again: the record keeps state 2 and
    // the self-hash no longer matches.
    EXPECT_EQ(2, r->state);
    EXPECT_NE(0, hashStatus);

    // The refresh draws the missing cross again, which brings the line count back to 2, and counts
    // only the valid watermark as active.
    EXPECT_EQ(0, watermarkRead_findValidWatermarks());
    all = cellsOfActiveModel();
    crossed = all[0] == valid ? all[1] : all[0];
    EXPECT_EQ(2, lines(crossed));
    EXPECT_EQ(1, watermark_numActive);
}

TEST_F(Cells, TheCrossTextFollowsTheRecordsTrueScaleBit)
{
    // A factor other than 1 is needed, or the two text heights would be equal whether or not the
    // bit was respected.
    gSettings.dialog.tools.drawingScale.ActiveScale = 4;
    const DPoint3d at = {0, 0, 0};
    double heights[2] = {};
    for (int trueScale = 0; trueScale < 2; ++trueScale)
    {
        Record w;
        wmtest::fillCertification(w.get());
        if (trueScale)
            w->optionWord |= 0x20;
        waterMarkInfo_buildDigest(w.get());
        UInt32 pos = placeAt({100.0 * trueScale, 0, 0}, w.get());
        ASSERT_NE(0u, pos);
        ASSERT_EQ(0, watermark_rejectWaterMark(&pos, &at, 1.0, TEXT("VOID"), 2));
        MSElementDescr* cell = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr));
        // The cross text is expected as the last component of the cell, so the chain is followed
        // to its end and the type is checked before the size is read.
        MSElementDescr* last = cell->h.firstElem;
        while (last->h.next)
            last = last->h.next;
        ASSERT_EQ(TEXT_ELM, last->el.ehdr.type);
        TextSizeParam size{};
        mdlText_extract(nullptr, nullptr, nullptr, nullptr, &size, nullptr, nullptr, &last->el);
        heights[trueScale] = size.height;
        mdlElmdscr_freeAll(&cell);
    }
    // If both heights were zero the comparison below would pass without proving anything.
    EXPECT_GT(heights[0], 0);
    // With the bit clear the text has height h; with it set the height is multiplied by the active
    // scale, giving 4h.
    EXPECT_DOUBLE_EQ(4 * heights[0], heights[1]);
}

} // namespace wmcellstest
