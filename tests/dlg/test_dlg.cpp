// Tab pages, choosers, user preferences, dialogs, windows and views over an application
// attached in process.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "host/testingScan.h"
#include "mdl.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlView.h"
#include "qxDialog.h"
#include "qxDialogWindows.h"
#include "qxMisc.h"
#include "qxTextStyle.h"
#include "qxTabPage.h"
#include "qxUserPref.h"
#include "qxView.h"
#include "qxWindow.h"
#include "common/tempFolder.h"

namespace {


/* ---- an application with a tab-page dialog ---- */

const DialogItemRsc kItems[] = {
    {RTYPE_TabPageList, 20, {0, 0, 200, 150}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_TabPage, 5, {0, 20, 200, 130}, L"General", nullptr, 0, 0, 0, nullptr, 20},
    {RTYPE_TabPage, 6, {0, 20, 200, 130}, L"Text", nullptr, 0, 0, 0, nullptr, 20},
    {RTYPE_TabPage, 7, {0, 20, 200, 130}, L"Notes", nullptr, 0, 0, 0, nullptr, 20},
    {RTYPE_MLText, 30, {10, 30, 120, 40}, L"Remarks", nullptr, 0, 0, 0, nullptr, 7},
    {RTYPE_Text, 31, {20, 30, 80, 12}, L"Name", nullptr, 0, 0, 0, nullptr, 5},
    {RTYPE_ScrollBar, 32, {150, 30, 10, 60}, nullptr, nullptr, 0, 0, 0, nullptr, 5},
    {RTYPE_GroupBox, 40, {0, 0, 10, 10}, L"Frame", nullptr, 0, 0, 0, nullptr, 0},
};
// The 8 is the number of rows in kItems and has to change with them. The last column of a row ties
// it to its owner: the pages to list 20, item 30 to page 7, items 31 and 32 to page 5, while 0
// marks the list and the group box as belonging to none.
const DialogBoxRsc kPages = {500, L"Site settings", 0, 0, {0, 0, 220, 180}, kItems, 8};
// A dialog without items, for the tests that need just a window and a title.
const DialogBoxRsc kOther = {501, L"Layer report", 0, 0, {0, 0, 100, 100}, nullptr, 0};
// Dialogs are opened by these ids, 500 for the tab pages and 501 for the plain one. The 2 in the
// table below counts these entries.
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 500, &kPages, sizeof kPages},
                                     {RTYPE_DialogBox, 501, &kOther, sizeof kOther}};
const MdlResourceTable kResources = {kEntries, 2};

// Attaches a new application with the dialogs above for each test and sends the user preferences
// to a file in the test's own folder, so saved values never carry over from one test to another.
class DialogUtilities : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = hostTesting::attachApplication(L"DLGUTIL", &kResources);
        hostTesting::defineCfgVar(L"MS_USERPREF", (dir / "userpref.rsc").wstring().c_str(), 6);
    }
    void TearDown() override
    {
        // Unloads the application, then empties the queued answers, configuration variables and
        // drawing records, which belong to the host and would otherwise be seen by the next test.
        hostTesting::unloadApplication(app, 0);
        hostTesting::clearScript();
        hostTesting::resetCfgVars();
        hostTesting::clearDockRecords();
        hostTesting::clearPictureDrawings();
    }
    qmtest::TempFolder    temp;   // one per test: ctest runs the tests of this program side by side
    // Initialised from temp, so it must stay declared after it.
    std::filesystem::path dir = temp.path();
    MdlDescP app = nullptr;
};

/* ---- tab pages ---- */

TEST_F(DialogUtilities, ActivePageByIndexAndById)
{
    MSDialog* db = mdlDialog_open(0, 500);
    ASSERT_NE(nullptr, db);
    // Indexes count from 0 in the order of the resource: 0 is page 5, 1 is page 6 and 2 is page 7.
    // The id and the index are therefore checked against each other here.
    ASSERT_EQ(0, qxTabPage_setActiveTabPageByIndex(db, 20, 2));
    EXPECT_EQ(2, qxTabPage_getActiveTabPageIndex(db, 20));
    EXPECT_EQ(7, qxTabPage_getActiveTabPageId(db, 20));
    EXPECT_TRUE(qxTabPage_isActive(db, 20, 7));
    EXPECT_FALSE(qxTabPage_isActive(db, 20, 5));

    ASSERT_EQ(0, qxTabPage_setActiveTabPageById(db, 20, 5));
    EXPECT_EQ(0, qxTabPage_getActiveTabPageIndex(db, 20));
    ASSERT_EQ(0, qxTabPage_setActiveTabPageById(db, 20, 7));
    EXPECT_EQ(2, qxTabPage_getActiveTabPageIndex(db, 20));
    EXPECT_EQ(7, qxTabPage_getActiveTabPageId(db, 20));

    // missing dialog, list or page: nothing changes
    const struct { MSDialog* db; Int32 list; Int32 page; int index; } bad[] = {
        {nullptr, 20, 7, 2}, {db, 21, 7, 2}, {db, 20, 8, 3},
    };
    for (const auto& c : bad)
    {
        // Every row is tried by id and by index. In the last one the page id 8 and the index 3 are
        // both just past the end of the three pages.
        EXPECT_EQ(QX_ERROR, qxTabPage_setActiveTabPageById(c.db, c.list, c.page));
        EXPECT_EQ(QX_ERROR, qxTabPage_setActiveTabPageByIndex(c.db, c.list, c.index));
    }
    EXPECT_EQ(2, qxTabPage_getActiveTabPageIndex(db, 20));
    // A failed index query gives -1, since 0 is a valid index, whereas a failed id query gives 0.
    EXPECT_EQ(-1, qxTabPage_getActiveTabPageIndex(db, 21));
    EXPECT_EQ(0, qxTabPage_getActiveTabPageId(nullptr, 20));
    mdlWindow_close(db, 2);
}

TEST_F(DialogUtilities, ItemsOnAPage)
{
    MSDialog* db = mdlDialog_open(0, 500);
    ASSERT_NE(nullptr, db);
    DialogItem* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, 20, 0);
    // Pages are fetched by position in the list, not by id, so index 2 yields the page with id 7.
    DialogItem* notes = qxTabPage_listGetPageByIndex(list, 2);
    DialogItem* general = qxTabPage_listGetPageByIndex(list, 0);
    ASSERT_NE(nullptr, notes);
    EXPECT_EQ(7, notes->id);
    EXPECT_EQ(nullptr, qxTabPage_listGetPageByIndex(nullptr, 0));

    // an item belongs to its own page only
    EXPECT_NE(nullptr, qxTabPage_itemGetByTypeAndId(notes, RTYPE_MLText, 30));
    EXPECT_EQ(nullptr, qxTabPage_itemGetByTypeAndId(general, RTYPE_MLText, 30));
    EXPECT_EQ(nullptr, qxTabPage_itemGetByTypeAndId(nullptr, RTYPE_MLText, 30));

    ASSERT_EQ(0, qxTabPage_setMLText(notes, 30, TEXT("two\nlines")));
    WChar text[64] = L"";
    DialogItem* ml = mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, 30, 0);
    mdlDialog_itemGetValue(nullptr, nullptr, text, db, ml->itemIndex, 64);
    EXPECT_EQ(std::wstring(L"two\nlines"), text);
    // Item 30 exists in the dialog but sits on the Notes page, so going through General has to
    // fail.
    EXPECT_EQ(QX_ERROR, qxTabPage_setMLText(general, 30, TEXT("x")));
    EXPECT_EQ(QX_ERROR, qxTabPage_setMLText(notes, 30, nullptr));

    // a text item starts one dialog unit in (font 14 < 16: two); given parts replace
    const Int16 width = 60;
    // A null pointer keeps the present value, so only the width is given. The position still moves
    // by the inset: 20 + 2 = 22 and 30 + 2 = 32, while the height stays 12.
    ASSERT_EQ(0, qxTabPage_itemMoveAndResize(general, 31, RTYPE_Text, nullptr, nullptr, &width, nullptr));
    const Sextent& e = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 31, 0)->extent;
    EXPECT_EQ(22, e.x);
    EXPECT_EQ(32, e.y);
    EXPECT_EQ(60, e.width);
    EXPECT_EQ(12, e.height);
    // a scroll bar is shown again after the change
    const Int16 y = 40;
    ASSERT_EQ(0, qxTabPage_itemMoveAndResize(general, 32, RTYPE_ScrollBar, nullptr, &y, nullptr, nullptr));
    DialogItem* bar = mdlDialog_itemGetByTypeAndId(db, RTYPE_ScrollBar, 32, 0);
    EXPECT_EQ(40, bar->extent.y);
    EXPECT_TRUE(mdlDialog_itemIsVisible(db, bar->itemIndex));
    // Item 31 belongs to General, so the call through Notes fails even though the dialog has the
    // item.
    EXPECT_EQ(QX_ERROR, qxTabPage_itemMoveAndResize(notes, 31, RTYPE_Text, nullptr, &y, nullptr, nullptr));
    mdlWindow_close(db, 2);
}

/* ---- choosers ---- */

TEST_F(DialogUtilities, FolderChooserAndChooserWithTheCallersRecord)
{
    // In the row without an answer nothing is queued for the chooser; the call then reports an
    // error and must leave the caller's buffer as it was.
    const struct { const WChar* answer; int status; const WChar* out; } folders[] = {
        {L"/projects/roads", 0, L"/projects/roads"},
        {nullptr, QX_ERROR, L"unchanged"},
    };
    for (const auto& c : folders)
    {
        if (c.answer)
            hostTesting::pushFileAnswer(c.answer);
        // Filled anew in each pass, so that a buffer the chooser did not touch can be told from
        // one it wrote.
        WChar out[MAXFILELENGTH] = L"unchanged";
        EXPECT_EQ(c.status, qxDialog_requestSingleDir(out, L"/projects", L"Folder", 0));
        EXPECT_EQ(std::wstring(c.out), out);
    }

    hostTesting::pushFileAnswer(L"/data/b.dgn");
    FileOpenParams params{};
    params.openFlags = 16;
    params.defaultFilter = L"*.dgn";
    params.title = L"Open";
    WChar out[MAXFILELENGTH] = L"";
    EXPECT_EQ(0, qxDialog_fileOpenWithParams(out, L"a.dgn", &params));
    EXPECT_EQ(std::wstring(L"/data/b.dgn"), out);
    // The default file reaches the chooser from the argument, although the record passed in
    // carries none.
    EXPECT_EQ(L"a.dgn", hostTesting::lastFileChooser().defaultFile);
    EXPECT_EQ(nullptr, params.defaultFile);   // the caller's record stays as it was
    hostTesting::pushFileAnswer(L"/data/c.dgn");
    // Both names may be null; the call still succeeds, it just has nowhere to put the result.
    EXPECT_EQ(0, qxDialog_fileOpenWithParams(nullptr, nullptr, &params));

    // with a folder: the remembered folder (4128 and an id) wins over the caller's
    hostTesting::pushFileAnswer(L"/data/d.dgn");
    EXPECT_EQ(0, qxDialog_requestSingleFileWithDir(out, nullptr, L"*.dgn", L"/start", L"Pick", false, 0));
    EXPECT_EQ(L"/start", hostTesting::lastFileChooser().defaultDir);
    EXPECT_EQ(16, hostTesting::lastFileChooser().flags);
    // Stores a folder under id 91, the id the next call passes. The call before it had remembering
    // switched off and so used the caller's /start.
    ASSERT_EQ(0, qxUserPref_SaveStringUserPrefResource("/remembered/", 64, 91));
    hostTesting::pushFileAnswer(L"/data/e.dgn");
    EXPECT_EQ(0, qxDialog_requestSingleFileWithDir(out, nullptr, L"*.dgn", L"/start", L"Pick", true, 91));
    EXPECT_EQ(L"/remembered/", hostTesting::lastFileChooser().defaultDir);
    EXPECT_EQ(4128, hostTesting::lastFileChooser().flags);
}

/* ---- user preferences ---- */

TEST_F(DialogUtilities, IntegersUnderTheirIds)
{
    // Id 1 is written twice with another id in between: the later value 99 must replace 42, and id
    // 2 must keep its -7.
    const struct { int id; int value; } saved[] = {{1, 42}, {2, -7}, {1, 99}};
    for (const auto& c : saved)
        ASSERT_EQ(0, qxUserPref_SaveIntUserPrefResource(c.value, c.id));
    int out = 5;
    EXPECT_EQ(0, qxUserPref_LoadIntUserPrefResource(&out, 1));
    EXPECT_EQ(99, out);
    EXPECT_EQ(0, qxUserPref_LoadIntUserPrefResource(&out, 2));
    EXPECT_EQ(-7, out);
    // Set back to 5 so that the failed load of id 3, which was never saved, can be seen to leave
    // the variable alone.
    out = 5;
    EXPECT_EQ(QX_ERROR, qxUserPref_LoadIntUserPrefResource(&out, 3));
    EXPECT_EQ(5, out);
}

TEST_F(DialogUtilities, StringsGrowKeepTheirSizeAndFitTheBuffer)
{
    // The rows share one id and each overwrites the one before, so their order matters: the block
    // grows from 3 to 9 bytes, is reused for a shorter text, and is then cut. With a size of 4,
    // three characters and the terminator are kept.
    const struct { const char* text; size_t size; const char* loaded; } cases[] = {
        {"ab", 3, "ab"},
        {"abcdefgh", 9, "abcdefgh"},   // longer than the stored block: the block grows
        {"xy", 3, "xy"},               // shorter: no rest of the longer text
        {"abcdefgh", 4, "abc"},        // at most size bytes, the terminator included
    };
    for (const auto& c : cases)
    {
        ASSERT_EQ(0, qxUserPref_SaveStringUserPrefResource(c.text, c.size, 12)) << c.text;
        char buffer[32];
        // The filler makes a missing terminator show up, since the comparison would run on into
        // the z's.
        std::memset(buffer, 'z', sizeof buffer);
        ASSERT_EQ(0, qxUserPref_LoadStringUserPrefResource(buffer, sizeof buffer, 12));
        EXPECT_STREQ(c.loaded, buffer);
    }
    // Here the limit is the reader's: the stored text is longer, and a buffer of 4 takes "lon" and
    // the terminator.
    char small[4] = "qqq";
    ASSERT_EQ(0, qxUserPref_SaveStringUserPrefResource("longer text", 32, 13));
    ASSERT_EQ(0, qxUserPref_LoadStringUserPrefResource(small, sizeof small, 13));
    EXPECT_STREQ("lon", small);
    EXPECT_EQ(QX_ERROR, qxUserPref_LoadStringUserPrefResource(small, sizeof small, 14));
}

/* ---- dialogs ---- */

TEST_F(DialogUtilities, CloseReopenAndFindByTitle)
{
    // With true, a dialog that is not open stays closed and null comes back; with false, as below,
    // it is opened regardless.
    EXPECT_EQ(nullptr, qxDialog_reopen(500, true));
    EXPECT_EQ(nullptr, mdlDialog_find(500, nullptr));
    EXPECT_EQ(QX_ERROR, qxDialog_close(500));

    MSDialog* first = qxDialog_reopen(500, false);
    ASSERT_NE(nullptr, first);
    // The event log is not cleared, so the closings are counted before and after and the
    // difference is compared.
    size_t closedBefore = 0;
    for (const auto& e : hostTesting::events())
        closedBefore += e.kind == hostTesting::HostEvent::DialogClosed;
    MSDialog* again = qxDialog_reopen(500, true);
    ASSERT_NE(nullptr, again);
    size_t closedAfter = 0;
    for (const auto& e : hostTesting::events())
        closedAfter += e.kind == hostTesting::HostEvent::DialogClosed;
    EXPECT_EQ(closedBefore + 1, closedAfter);   // it was closed before it opened again
    // Opened after dialog 500, so two titles are available to the search.
    MSDialog* report = mdlDialog_open(0, 501);

    // At level None the star is an ordinary character, so "Layer*" finds nothing. "[LS]*" fits
    // both "Layer report" and "Site settings", which makes the result depend on the search order.
    const struct { const TChar* pattern; QXSTRING_WILDCARD_Level level; MSDialog* found; } cases[] = {
        {TEXT("Layer report"), QXSTRING_WILDCARD_None, report},
        {TEXT("*settings"), QXSTRING_WILDCARD_Simple, again},
        {TEXT("*SETTINGS"), QXSTRING_WILDCARD_Simple, nullptr},   // case counts
        {TEXT("Layer*"), QXSTRING_WILDCARD_None, nullptr},
        {TEXT("[LS]*"), QXSTRING_WILDCARD_Sets, again},         // the first in the host's order
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.found, qxDialog_findByTitle(c.pattern, c.level)) << c.pattern;

    EXPECT_EQ(0, qxDialog_close(500));
    // The pointer is used here just to ask whether its window still exists; it must not be read
    // once the dialog is closed.
    EXPECT_FALSE(qxWindow_isValid(again));
    EXPECT_TRUE(qxWindow_isValid(report));
    // Syncing depends on the tool settings dialog being open: it fails now and succeeds after the
    // dialog is opened below.
    EXPECT_EQ(QX_ERROR, qxDialog_syncToolSettings());
    ASSERT_NE(nullptr, mdlDialog_open(0, DIALOGID_ToolSettings));
    EXPECT_EQ(0, qxDialog_syncToolSettings());
    qxDialog_close(DIALOGID_ToolSettings);
    qxDialog_close(501);
}

TEST_F(DialogUtilities, ItemByTypeAndGroupBoxAroundAnItem)
{
    MSDialog* db = mdlDialog_open(0, 500);
    ASSERT_NE(nullptr, db);
    DialogItem* page = qxDialog_itemFindByType(db, RTYPE_TabPage, 0);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(5, page->id);
    // The search includes its start index, so continuing after a hit needs itemIndex + 1; starting
    // at the same index would return page 5 again.
    EXPECT_EQ(6, qxDialog_itemFindByType(db, RTYPE_TabPage, page->itemIndex + 1)->id);
    EXPECT_EQ(nullptr, qxDialog_itemFindByType(db, RTYPE_Tree, 0));

    // the item's rectangle (20,30)-(99,41) grown by (4, 2), in dialog coordinates
    const Point2d margin{4, 2};
    ASSERT_EQ(0, qxDialog_drawGroupBoxAroundItem(db, nullptr, RTYPE_Text, 31, 40, &margin));
    // Growing gives the pixels (16,28)-(103,43), which is 88 by 16 with both edges counted. A
    // dialog unit is two pixels here, so the box is at 8, 14 and measures 44 by 8.
    const Sextent& box = mdlDialog_itemGetByTypeAndId(db, RTYPE_GroupBox, 40, 0)->extent;
    EXPECT_EQ(8, box.x);
    EXPECT_EQ(14, box.y);
    EXPECT_EQ(44, box.width);
    EXPECT_EQ(8, box.height);
    // A missing item is no error, the call simply succeeds, whereas a missing dialog is reported.
    EXPECT_EQ(0, qxDialog_drawGroupBoxAroundItem(db, nullptr, RTYPE_Text, 99, 40, &margin));
    EXPECT_EQ(QX_ERROR, qxDialog_drawGroupBoxAroundItem(nullptr, nullptr, RTYPE_Text, 31, 40, &margin));
    mdlWindow_close(db, 2);
}

TEST_F(DialogUtilities, LockIconDrawing)
{
    MSDialog* db = mdlDialog_open(0, 500);
    ASSERT_NE(nullptr, db);
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, 31, 0);   // (20,30)-(99,41)
    MSColorDescr palette[11];
    for (int i = 0; i < 11; ++i)
        palette[i] = {.paletteIndex = i};
    const IconRsc open{8, 8, nullptr, 0}, closed{6, 6, nullptr, 0};
    // The icon's size shows which one was drawn: locked gives the 6 by 6 closed icon, unlocked the
    // 8 by 8 open one. With a frame, the icon ends 2 short of the right edge (99 - 2 = 97) and is
    // centred in the 12 rows: (12 - 6) / 2 = 3 puts the closed one at y 33. Without a frame it
    // starts at the item's corner. When not visible, a rectangle is drawn in place of the icon.
    const struct { bool locked, visible, highlighted, framed; std::vector<std::wstring> calls; } cases[] = {
        {true, true, false, true, {L"line style 0", L"frame 20,30 99,41", L"icon 92,33 97,38"}},
        {false, true, true, true, {L"line style 0", L"frame 20,30 99,41", L"icon 90,32 97,39"}},
        {false, true, false, false, {L"icon 20,30 27,37"}},
        {true, false, false, true, {L"line style -1", L"frame 20,30 99,41", L"rectangle 20,30 99,41"}},
    };
    for (const auto& c : cases)
    {
        // Opening the dialog and the previous case leave events behind, so the log is emptied for
        // each drawing.
        hostTesting::clearEvents();
        ASSERT_EQ(0, qxDialog_drawLock(db, palette, &open, &closed, item, c.locked, c.visible, c.highlighted, c.framed));
        std::vector<std::wstring> calls;
        // Other kinds of events are skipped; the order of the drawing calls is kept and compared
        // as well.
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::Drawing)
                calls.push_back(e.text + L" " + e.detail);
        EXPECT_EQ(c.calls, calls);
    }
    EXPECT_EQ(QX_ERROR, qxDialog_drawLock(db, nullptr, &open, &closed, item, false, true, false, false));
    EXPECT_EQ(QX_ERROR, qxDialog_drawLock(db, palette, &open, &closed, nullptr, false, true, false, false));
    mdlWindow_close(db, 2);
}

/* ---- windows ---- */

TEST_F(DialogUtilities, TitlesAndRedocking)
{
    MSDialog* db = mdlDialog_open(0, 501);
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(0, qxWindow_titleSet(db, L"Levels"));
    // Room for four characters and the terminator, so "Levels" comes back as "Leve" and the call
    // still succeeds.
    WChar title[5] = L"";
    EXPECT_EQ(0, qxWindow_titleGet(title, 5, db));
    EXPECT_EQ(std::wstring(L"Leve"), title);
    EXPECT_EQ(QX_ERROR, qxWindow_titleGet(title, 0, db));
    EXPECT_EQ(QX_ERROR, qxWindow_titleSet(db, nullptr));

    // Redocking needs a docked window: a floating one is refused and no docking call is recorded.
    EXPECT_EQ(QX_ERROR, qxWindow_redock(db, 3));   // floating
    EXPECT_TRUE(hostTesting::dockRecords().empty());
    hostTesting::dockWindow(db, 4);
    ASSERT_EQ(0, qxWindow_redock(db, 3));
    const auto& log = hostTesting::dockRecords();
    // Redocking is done in two steps, out of the dock and in again. The position 4 is carried over
    // from before, and the priority is the 3 passed in.
    ASSERT_EQ(2u, log.size());
    EXPECT_FALSE(log[0].docked);
    EXPECT_TRUE(log[1].docked);
    EXPECT_EQ(4, log[1].position);
    EXPECT_EQ(3, log[1].priority);
    EXPECT_EQ(WINDOW_DOCKSTATE_DOCKED, mdlWindow_dockStateGet(db));
    mdlWindow_close(db, 2);
}

TEST_F(DialogUtilities, PictureDrawnInGreyThroughTheGamma)
{
    MSDialog* db = mdlDialog_open(0, 501);
    ASSERT_NE(nullptr, db);
    // two pixels a row, two rows: planes of red, green and blue per row
    const UInt8 rgb[] = {255, 0, /**/ 255, 0, /**/ 255, 0,
                         0, 0, /**/ 255, 0, /**/ 0, 0};
    const Point2d size{2, 2};
    const BSIRect rect{{10, 10}, {11, 11}};
    const BSIRect clip{{10, 10}, {10, 11}};
    // White and black do not change with the gamma, but the green's grey does: at 2.0 it is the
    // square root of 150/255, about 0.767, and 0.767 * 255 rounds to 196.
    const struct { double gamma; UInt8 white; UInt8 green; } cases[] = {{1.0, 255, 150}, {2.0, 255, 196}};
    for (const auto& c : cases)
    {
        hostTesting::clearPictureDrawings();
        ASSERT_EQ(0, qxWindow_drawRGBSeparateAsGreyScale(db, &rect, rgb, &size, 0, 0, &clip, c.gamma));
        ASSERT_EQ(1u, hostTesting::pictureDrawings().size());
        const auto& d = hostTesting::pictureDrawings()[0];
        // The row length counts the pixels of one plane, not the 6 bytes that a row occupies.
        EXPECT_EQ(2, d.rowLength);
        EXPECT_TRUE(d.clipped);
        EXPECT_EQ(10, d.clip.corner.x);
        // The grey value is repeated in the red, green and blue plane of its row, so the layout of
        // the input is kept.
        const std::vector<UInt8> want = {c.white, 0, c.white, 0, c.white, 0, c.green, 0, c.green, 0, c.green, 0};
        EXPECT_EQ(want, d.pixels) << c.gamma;
    }
    EXPECT_EQ(QX_ERROR, qxWindow_drawRGBSeparateAsGreyScale(db, &rect, nullptr, &size, 0, 0, &clip, 1.0));
    mdlWindow_close(db, 2);
}

/* ---- views ---- */

class Views : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        // The base class sets up first, then the views and their records are reset, so the counts
        // in the tests start from zero. TearDown goes the other way round.
        DgnFixture::SetUp();
        hostTesting::resetViews();
        hostTesting::clearViewRecords();
    }
    void TearDown() override
    {
        hostTesting::resetViews();
        DgnFixture::TearDown();
    }
    // Builds a line element in memory without adding it to the model, which is enough for the
    // calls that take an element.
    MSElement line(DPoint3d a, DPoint3d b)
    {
        MSElement el;
        DPoint3d pts[2] = {a, b};
        mdlLine_create(&el, nullptr, pts);
        return el;
    }
};

TEST_F(Views, ElementZoomStatusesAndFits)
{
    // The status tells how the area was found: 2 for an element without extent, 1 for a diagonal
    // below the minimum, otherwise what the area call returns. The second line has the diagonal
    // sqrt(0.09 + 0.16) = 0.5, the third has 50.
    const struct { DPoint3d a, b; double minimum; int status; } cases[] = {
        {{5, 5, 0}, {5, 5, 0}, 1, 2},            // a point
        {{0, 0, 0}, {0.3, 0.4, 0}, 1, 1},        // diagonal 0.5 below the minimum
        {{0, 0, 0}, {30, 40, 0}, 1, QX_ERROR},   // the area's own result
    };
    // The view's record is not cleared between the rows, so its fit and update counts rise by one
    // each time, also for the rows whose status is not 0.
    int fits = 0;
    for (const auto& c : cases)
    {
        MSElement el = line(c.a, c.b);
        EXPECT_EQ(c.status, qxView_windowElement(&el, 0.5, c.minimum, 0, 0));
        hostTesting::ViewRecord r = hostTesting::viewRecord(0);
        EXPECT_EQ(++fits, r.fits);
        EXPECT_EQ(fits, r.updates);
        EXPECT_EQ(FITVIEW_NOMARGIN, r.fitOptions);
    }
    // the last area: each side moved by half the size outwards, centred on the line
    hostTesting::ViewRecord r = hostTesting::viewRecord(0);
    // The line is 30 by 40 and the zoom 0.5, so each side moves out by 15 in x and 20 in y: 0 to
    // 30 becomes -15 to 45, 0 to 40 becomes -20 to 60.
    EXPECT_DOUBLE_EQ(-15, r.fitRange.low.x);
    EXPECT_DOUBLE_EQ(45, r.fitRange.high.x);
    EXPECT_DOUBLE_EQ(-20, r.fitRange.low.y);
    EXPECT_DOUBLE_EQ(60, r.fitRange.high.y);
    EXPECT_DOUBLE_EQ(15, r.centre.x);
    EXPECT_DOUBLE_EQ(20, r.centre.y);
}

TEST_F(Views, AreaKeepsMinimumSizesAndTheDesignPlanesDepth)
{
    DPoint3d low{10, 10, 0}, high{10, 10, 0};
    EXPECT_EQ(QX_ERROR, qxView_windowArea(&low, &high, -3, 0, 1));   // zoom 1, minimum 1
    hostTesting::ViewRecord r = hostTesting::viewRecord(1);
    // The empty area is first widened to the minimum of 1, from 10 to 11, then each side moves out
    // by zoom 1 times that size, giving 9 to 12 around 10.5.
    EXPECT_DOUBLE_EQ(9, r.fitRange.low.x);
    EXPECT_DOUBLE_EQ(12, r.fitRange.high.x);
    EXPECT_DOUBLE_EQ(10.5, r.centre.x);
    DPoint3d planeLow{}, planeHigh{};
    qxMisc_getDesignPlane(&planeLow, &planeHigh);
    // The smaller and the larger z are picked because the two plane corners need not come in
    // order. The fitted range has to enclose the plane's whole depth, although the area itself is
    // flat.
    EXPECT_LE(r.fitRange.low.z, std::fmin(planeLow.z, planeHigh.z));
    EXPECT_GE(r.fitRange.high.z, std::fmax(planeLow.z, planeHigh.z));
}

TEST_F(Views, RotationThroughTheTransformStackAndClosedViewsSwitchedOn)
{
    const RotMatrix side{{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}};
    // View 2 starts switched off, with the rotation already set.
    hostTesting::setView(2, false, &side, nullptr);
    MSElement el = line({0, 0, 0}, {10, 0, 0});
    qxView_windowElement(&el, 0, 1, 2, 0);
    EXPECT_EQ(1, hostTesting::viewRecord(2).turnedOn);
    EXPECT_TRUE(mdlView_isActive(2));
    RotMatrix out{};
    EXPECT_EQ(0, qxView_getRMatrix(&out, 2));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(side.form3d[i][j], out.form3d[i][j]);
    // the line lies on the view's y axis once rotated
    hostTesting::ViewRecord r = hostTesting::viewRecord(2);
    // The matrix takes the end point (10, 0, 0) to (0, -10, 0), so the range runs from -10 to 0 in
    // y. The zoom is 0, so nothing is added to the sides.
    EXPECT_DOUBLE_EQ(-10, r.fitRange.low.y);
    EXPECT_DOUBLE_EQ(0, r.fitRange.high.y);
}

TEST_F(Views, DescriptorsRefsAndAllModels)
{
    // The diagonal is 0.5 again, below the minimum of 1 passed in the calls that follow, hence
    // their status 1.
    UInt32 pos = addLine({0, 0, 0}, {0.3, 0.4, 0});
    MSElementDescr* dscr = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&dscr, pos, model3d, 0, nullptr));
    EXPECT_EQ(1, qxView_windowElmDescrP(dscr, 0, 1, 0, model3d));
    // The descriptor was allocated by the read and has to be freed here; the line stays in the
    // model and is found again by its file position.
    mdlElmdscr_freeAll(&dscr);
    ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model3d), pos, true);
    ASSERT_NE(nullptr, ref);
    EXPECT_EQ(1, qxView_windowElemRef(ref, 0, 1, 0, 0));
    EXPECT_EQ(QX_ERROR, qxView_windowElemRef(nullptr, 0, 1, 0, 0));
    // One update comes from the descriptor and one from the element reference; the call with a
    // null reference added none.
    EXPECT_EQ(2, hostTesting::viewRecord(0).updates);

    EXPECT_EQ(0, qxView_fitAllModels(3));
    EXPECT_EQ(1, hostTesting::viewRecord(3).fitModels);
    hostTesting::setView(4, false, nullptr, nullptr);
    // Unlike the zoom to an element, fitting the models does not accept a view that is switched
    // off.
    EXPECT_NE(0, qxView_fitAllModels(4));
}

TEST_F(Views, TextStyleIdByName)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"Notes", nullptr, 0));
    // Upper and lower case are treated alike. An unknown name and a null one both give 0, so that
    // value means no style was found.
    const struct { const WChar* name; UInt32 id; } cases[] = {{L"Notes", 4}, {L"NOTES", 4}, {L"Titles", 0}, {nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.id, qxTextStyle_getIdByName(c.name, nullptr, false)) << (c.name ? c.name : L"(null)");
}

TEST(Transients, EraseReachesTheHost)
{
    TransDescr* t = hostTesting::makeTransient();
    EXPECT_EQ(0, qxTransient_eraseDisplay(t, true));
    EXPECT_FALSE(hostTesting::transientShown(t));
    // Stops the test before back() is called on an empty list. The second member is the flag
    // passed to the erase call, which must reach the host unchanged.
    ASSERT_FALSE(hostTesting::transientEraseCalls().empty());
    EXPECT_TRUE(hostTesting::transientEraseCalls().back().second);
}

} // namespace
