// The Conform dialog's hooks: its layout for a window size, the minimum sizes a drag snaps
// to, the sash, a double click on a row, and the end of the run when the dialog closes after
// features were suggested.
#include "conformDialog.h"
#include "dialog.h"
#include "featureTables.h"
#include "ftmdialog/ftmFixture.h"
#include "mdlListModel.h"
#include "toolsSuggestFeature.h"

// found by argument lookup from the test macros
inline bool operator==(const Sextent& a, const Sextent& b)
{
    // The test macros compare whole extents through this operator, so a check on a Sextent fails
    // when any one of position, width or height differs.
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

namespace conformhookstest {

using namespace ftmtest;


// Puts the dialog settings into a known state for each test: no stored size, preview off, no
// features added. Tests that need another state must write it before calling open(), because
// creation reads the settings.
class ConformHooks : public ManagerFixture
{
protected:
    // Copied while the fixture object is built, before SetUp runs, so it holds the values from
    // before the test touched them.
    DICTIONARY_SETTINGS_CONFORM savedConform = gSettings.dialog.conform;

    void SetUp() override
    {
        ManagerFixture::SetUp();
        // A zero width stands for "nothing stored" and makes creation choose its default size.
        // Without this reset, a size stored by one test would decide the window of the next.
        gSettings.dialog.conform.iLastWinWidth = gSettings.dialog.conform.iLastWinHeight = 0;
        gSettings.dialog.conform.diffs.iLastWinWidth = gSettings.dialog.conform.diffs.iLastWinHeight = 0;
        gSettings.dialog.conform.display.iDisplayPreview = false;
        gSettings.config.bFeaturesShowSuggested = 0;
        // conformRun is not part of the saved conform struct, so this flag is reset by hand here
        // and again in TearDown.
        gSettings.conformRun.bFeaturesAdded = false;
    }
    void TearDown() override
    {
        ManagerFixture::TearDown();
        // Restored after the base teardown, so that whatever that step may write to these settings
        // is overwritten too.
        gSettings.dialog.conform = savedConform;
        gSettings.conformRun.bFeaturesAdded = false;
    }
    // Uses EXPECT rather than ASSERT because a fatal assertion needs a function returning void. A
    // failed open is reported, but the null pointer still goes back to the caller.
    static MSDialog* open(Int32 id = CONFORMDIALOG_ID)
    {
        MSDialog* db = mdlDialog_open(0, id);
        EXPECT_NE(nullptr, db);
        return db;
    }
    // Finds items by type and id in the dialog itself; the items on a tab page are looked up
    // through their page instead. A missing item is reported with its id and gives an all-zero
    // extent, so the test goes on to its other checks.
    static Sextent extentOf(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        EXPECT_NE(nullptr, item) << id;
        return item ? item->extent : Sextent{};
    }
    // Gives the window's size in pixels. The corner is the last pixel inside the window, hence the
    // added one: an origin of 0 and a corner of 683 make a width of 684.
    static std::pair<int, int> size(MSDialog* db)
    {
        BSIRect e{};
        mdlWindow_extentGet(&e, db);
        return {e.corner.x - e.origin.x + 1, e.corner.y - e.origin.y + 1};
    }
    // The item must exist, since the lookup's result is used without a check.
    static bool visible(MSDialog* db, UInt32 type, Int32 id)
    {
        return mdlDialog_itemIsVisible(db, mdlDialog_itemGetByTypeAndId(db, type, id, 0)->itemIndex);
    }
};

// sizes in dialog units: pixels are twice as many
TEST_F(ConformHooks, CreationDefaultsTheStoredSizeAndAppliesTheMinimums)
{
    // A stored width of zero discards the stored height as well: in the second row 900 gives way
    // to 768, while the third row keeps it. In the last row 900 is raised to 936 pixels, or 468
    // units, which is exactly the sum of the two sash limits checked below, 264 and 204.
    struct Case { bool preview; int storedW, storedH; std::pair<int, int> pixels; } cases[] = {
        {true, 0, 0, {684, 1008}},      // 240 by 480 pixels are below the minimums
        {false, 0, 900, {684, 768}},
        {false, 800, 900, {800, 900}},
        {true, 800, 900, {800, 936}},   // 450 units pass the first minimum, not the drag's
    };
    for (const Case& c : cases)
    {
        gSettings.dialog.conform.display.iDisplayPreview = c.preview;
        gSettings.dialog.conform.iLastWinWidth = c.storedW;
        gSettings.dialog.conform.iLastWinHeight = c.storedH;
        MSDialog* db = open();
        EXPECT_EQ(c.pixels, size(db)) << c.preview << " " << c.storedW;
        // Creation writes the size it settled on back to the settings, so the stored pair must
        // match the window and not the values put in above.
        EXPECT_EQ(c.pixels, std::make_pair(gSettings.dialog.conform.iLastWinWidth, gSettings.dialog.conform.iLastWinHeight));
        // The mask leaves the other attributes free to vary, but all three of its bits must be
        // set.
        EXPECT_EQ(0x10048u, mdlDialog_attributesGet(db) & 0x10048u);
        // Both limits are distances in units, but from opposite edges: the sash may not go higher
        // than 264 from the top, nor come closer than 204 to the bottom. The sash test below
        // clamps to the same two numbers.
        EXPECT_EQ(264, gSettings.dialog.conform.iSashMinHeight);
        EXPECT_EQ(204, gSettings.dialog.conform.iSashMaxHeight);
        mdlWindow_close(db, 0);
    }
}

TEST_F(ConformHooks, ADragBelowTheMinimumSnapsBack)
{
    // Width and height snap separately for each dialog, and for the main one the least height also
    // depends on the preview: 936 pixels with it, 696 without. Sizes above the minimum pass
    // unchanged.
    struct Case { Int32 dialog; bool preview; int dragW, dragH, corners; std::pair<int, int> pixels; } cases[] = {
        {CONFORMDIALOG_ID, true, 100, 100, 0, {516, 936}},
        {CONFORMDIALOG_ID, false, 100, 100, 0, {516, 696}},
        {CONFORMDIALOG_ID, false, 900, 1000, 0, {900, 1000}},
        {CONFORMDIALOG_ID, false, 100, 100, 4, {100, 100}},   // that corner value is left to the host
        {CONFORMDIALOG_ID_Differences, false, 100, 100, 0, {480, 576}},
        {CONFORMDIALOG_ID_Differences, false, 700, 800, 0, {700, 800}},
    };
    for (const Case& c : cases)
    {
        gSettings.dialog.conform.display.iDisplayPreview = c.preview;
        MSDialog* db = open(c.dialog);
        ASSERT_TRUE(hostTesting::moveWindow(c.dialog, c.dragW, c.dragH, c.corners));
        EXPECT_EQ(c.pixels, size(db)) << c.dialog << " " << c.preview << " " << c.dragW;
        // With the corner value 4 only the window's own size is checked, not what the settings
        // hold.
        if (c.corners != 4)
        {
            const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
            // The two dialogs store their sizes in separate fields, so the one to compare depends
            // on the dialog dragged.
            const bool diffs = c.dialog == CONFORMDIALOG_ID_Differences;
            EXPECT_EQ(c.pixels.first, diffs ? conform.diffs.iLastWinWidth : conform.iLastWinWidth);
            EXPECT_EQ(c.pixels.second, diffs ? conform.diffs.iLastWinHeight : conform.iLastWinHeight);
        }
        mdlWindow_close(db, 0);
    }
}

TEST_F(ConformHooks, TheListAndTheRowUnderItFollowTheWidth)
{
    // As the list narrows, the row gives up space in steps. From 300 to 270 only the filter
    // shrinks, from 42 to 12. At 250 the label is emptied and everything moves left by 66 (78 to
    // 12, 156 to 90, 204 to 138), which lets the filter grow to 58. At 200 the combo is hidden and
    // both option buttons move left by another 78.
    struct Case
    {
        int  listWidth;
        bool combo;
        int  comboX;
        const wchar_t* label;
        int  first, second, filterWidth;
    } cases[] = {
        {300, true, 78, L"Current Scale:", 156, 204, 42},
        {270, true, 78, L"Current Scale:", 156, 204, 12},
        {250, true, 12, L"", 90, 138, 58},
        {222, true, 12, L"", 90, 138, 30},
        {200, false, 12, L"", 12, 60, 80},
    };
    MSDialog* db = open();
    for (const Case& c : cases)
    {
        // Works back from the wanted list width to the window's: the list takes all but 96 units.
        // A list of 300 needs 396 units, passed to the resize as 792 pixels.
        const int w = c.listWidth + 96;
        conformDialog_resize(db, 2 * w, 2 * 600);
        const Sextent list = extentOf(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches);
        EXPECT_EQ(c.listWidth, list.width);
        // The height is cut down to whole rows: 342 / 13.8 is 24.8, so 24 rows.
        EXPECT_EQ(24 * HOST_LIST_ROW_HEIGHT, list.height);   // (600 - 258) / 13.8 rows
        RawItemHdr* raw = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0)->rawItemP;
        // The second column keeps its 54 units and the first takes the rest, so a list of 300 has
        // columns of 246 and 54.
        EXPECT_EQ(c.listWidth - 54, mdlDialog_listBoxGetColumnWidth(raw, 0));
        EXPECT_EQ(54, mdlDialog_listBoxGetColumnWidth(raw, 1));

        DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0);
        EXPECT_EQ(c.combo, visible(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo)) << c.listWidth;
        EXPECT_EQ(c.comboX, combo->extent.x) << c.listWidth;
        // The label is emptied in the item itself, so widening the window again has to put the
        // text back.
        EXPECT_STREQ(c.label, combo->rawItemP->labelP) << c.listWidth;
        EXPECT_EQ(c.first, extentOf(db, RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListOptions).x) << c.listWidth;
        EXPECT_EQ(c.second, extentOf(db, RTYPE_OptionButton, CONFORMDIALOG_ITEM_ListShow).x) << c.listWidth;
        const Sextent filter = extentOf(db, RTYPE_Text, CONFORMDIALOG_ITEM_Filter);
        EXPECT_EQ(c.second + 42, filter.x) << c.listWidth;
        EXPECT_EQ(c.filterWidth, filter.width) << c.listWidth;
        // The clear button starts exactly where the filter ends and so moves with every change of
        // the filter's width.
        EXPECT_EQ(filter.x + filter.width, extentOf(db, RTYPE_IconCmd, CONFORMDIALOG_ITEM_FilterClear).x);

        EXPECT_EQ(w - 96, extentOf(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message).width);
        for (Int32 id : {CONFORMDIALOG_ITEM_Start, CONFORMDIALOG_ITEM_Change, CONFORMDIALOG_ITEM_Zoom})
            EXPECT_EQ(w - 84, extentOf(db, RTYPE_PushButton, id).x) << id;
        const Sextent summary = extentOf(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Difference);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments. The cast is needed because braces do not allow a run-time int to be narrowed
        // to the 16-bit field.
        EXPECT_EQ((Sextent{6, 600 - 66, Int16(w - 12), 4 * HOST_DIALOG_FONT_HEIGHT}),
                  summary) << summary.x << "," << summary.y << "," << summary.width << "," << summary.height;
    }
    // a window below the minimum counts as the minimum
    conformDialog_resize(db, 100, 100);
    // The floor for this direct call is 258 pixels, not the 516 a drag snaps to. That is 129
    // units, and 96 less leaves a list of 33.
    EXPECT_EQ(258 / 2 - 96, extentOf(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches).width);
}

TEST_F(ConformHooks, ThePreviewPageSitsBelowTheSashWhichTheDragMoves)
{
    // All three settings must be in place before open(). The size, 400 by 600 units, is above the
    // minimums, so the numbers below follow from it directly.
    gSettings.dialog.conform.display.iDisplayPreview = true;
    gSettings.dialog.conform.iLastWinWidth = 2 * 400;
    gSettings.dialog.conform.iLastWinHeight = 2 * 600;
    MSDialog* db = open();
    // the resource's sash (242) is above the top limit
    EXPECT_EQ(264, extentOf(db, RTYPE_Generic, CONFORMDIALOG_ITEM_Sash).y);
    // With the preview on, the list's height comes from the sash and not from the window: (264 -
    // 174) / 13.8 is 6.5, so 6 rows.
    EXPECT_EQ(6 * HOST_LIST_ROW_HEIGHT, extentOf(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches).height);
    const Sextent pages = extentOf(db, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList);
    EXPECT_EQ((Sextent{6, 264 + 9, 388, 600 - 264 - 72}), pages);
    EXPECT_TRUE(visible(db, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList));

    // previews by page: m = page height - 48, the texts get 0, m - 12 or m / 2 - 12
    const int m = (600 - 264 - 72 - 20) - 48, half = (400 - 24) / 2 - 6;
    // Here m is 124 and half is 182. The first page gives its preview 100 and the text nothing.
    // The second keeps 12 for the preview and has 112 / 13.8, so 8 rows of text. The third has 124
    // - 50 - 24 = 50 for the preview and 50 / 13.8, so 3 rows.
    struct Page { Int32 id; int previewHeight, textRows; } pagesCases[] = {
        {CONFORMDIALOG_PAGE_First, m - 24, 0},
        {CONFORMDIALOG_PAGE_Second, 12, int((m - 12) / 13.8)},
        {CONFORMDIALOG_PAGE_Third, m - (m / 2 - 12) - 24, int((m / 2 - 12) / 13.8)},
    };
    for (const Page& p : pagesCases)
    {
        DialogItem* page = mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPage, p.id, 0);
        // The same item ids occur on every page, so each lookup has to start from the page and not
        // from the dialog.
        DialogItem* left = mdlDialog_tabPageItemGetByTypeAndId(page, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement);
        DialogItem* right = mdlDialog_tabPageItemGetByTypeAndId(page, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange);
        DialogItem* text = mdlDialog_tabPageItemGetByTypeAndId(page, RTYPE_MLText, CONFORMDIALOG_ITEM_ElementText);
        DialogItem* frame = mdlDialog_tabPageItemGetByTypeAndId(page, RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterR);
        ASSERT_TRUE(left && right && text && frame);
        EXPECT_EQ(p.previewHeight, left->extent.height) << p.id;
        EXPECT_EQ(half - 26, right->extent.width) << p.id;
        EXPECT_EQ(half + 24, frame->extent.x) << p.id;
        EXPECT_EQ(p.textRows * HOST_DIALOG_FONT_HEIGHT, text->extent.height) << p.id;
    }

    // each release sets the stored size with one pixel more, and the layout follows the sash
    int stored = gSettings.dialog.conform.iLastWinHeight;
    // The three targets cover a free move and both limits. At 300 the sash stays where it was
    // dropped. At 500 the stored height is 1202 pixels, so h is 601 and the sash stops at 601 -
    // 204 = 397. At 100 it stops at 264.
    for (int to : {300, 500, 100})
    {
        ASSERT_TRUE(hostTesting::dragSash(CONFORMDIALOG_ID, CONFORMDIALOG_ITEM_Sash, to));
        EXPECT_EQ(++stored, gSettings.dialog.conform.iLastWinHeight);
        const int h = stored / 2, sash = std::max(std::min(to, h - 204), 264);
        EXPECT_EQ(sash, extentOf(db, RTYPE_Generic, CONFORMDIALOG_ITEM_Sash).y) << to;
        // For the three drops this gives 9, 16 and 6 rows: 126, 223 and 90 units divided by 13.8
        // and cut to whole rows.
        EXPECT_EQ(int((sash - 174) / 13.8) * HOST_LIST_ROW_HEIGHT,
                  extentOf(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches).height) << to;
        EXPECT_EQ(h - sash - 72, extentOf(db, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList).height) << to;
    }
}

TEST_F(ConformHooks, ClosingKeepsTheFilterTextOnlyWhenAskedAndForgetsTheFocus)
{
    // The draft settings are not among those the fixture saves, so this test keeps its own copy
    // and puts it back at the end.
    DICTIONARY_SETTINGS_DRAFT saved = gSettings.dialog.draft;
    for (int keep : {0, 1})
    {
        gSettings.dialog.draft.iSaveFilterString = keep;
        std::strcpy(gSettings.dialog.conform.filter.cFeatureStringA, "kerb");
        MSDialog* db = open();
        EXPECT_EQ(CONFORMDIALOG_ID, dialog_getLastFocusDialogId());
        mdlWindow_close(db, 0);
        EXPECT_STREQ(keep ? "kerb" : "", gSettings.dialog.conform.filter.cFeatureStringA) << keep;
        // The focus id is cleared on closing for both values of the setting; only the filter text
        // depends on it.
        EXPECT_EQ(0, dialog_getLastFocusDialogId());
    }
    gSettings.dialog.draft = saved;
}

TEST_F(ConformHooks, ThePageListShowsTheStoredPage)
{
    gSettings.dialog.conform.display.iDisplayPreview = true;
    // The stored number is a zero-based index, and the page list reports the same number as text.
    gSettings.dialog.conform.display.iLastTabPage = 2;
    MSDialog* db = open();
    std::wstring page;
    ASSERT_TRUE(hostTesting::getItemValue(&page, CONFORMDIALOG_ID, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList));
    EXPECT_EQ(L"2", page);
    // the user's choice is kept for the next time
    ASSERT_TRUE(hostTesting::setItemValue(CONFORMDIALOG_ID, RTYPE_TabPageList, CONFORMDIALOG_ITEM_PageList, L"0"));
    // Checked only after the close, so closing must not put back the page the dialog was opened
    // with.
    mdlWindow_close(db, 0);
    EXPECT_EQ(0, gSettings.dialog.conform.display.iLastTabPage);
}

TEST_F(ConformHooks, TheDifferencesWindowSharesItsWidthBetweenTheHalves)
{
    MSDialog* db = open(CONFORMDIALOG_ID_Differences);
    EXPECT_EQ(std::make_pair(600, 768), size(db));   // 300 by 384 units when nothing was stored
    conformDiffsHooks_resize(db, 2 * 400, 2 * 500);
    // The halves are 182 units wide: 400 - 24 is 376, half of that is 188, less 6. The left frame
    // then runs from 6 to 188 and the right one starts at 206.
    const int half = (400 - 24) / 2 - 6;
    EXPECT_EQ((Sextent{6, 6, Int16(half), 500 - 78}), extentOf(db, RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterL));
    EXPECT_EQ(half + 24, extentOf(db, RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterR).x);
    const Sextent inner = extentOf(db, RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerL);
    EXPECT_EQ(500 - 222, inner.height);
    EXPECT_EQ(inner.y + 3, extentOf(db, RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement).y);
    // The text is placed from the bottom of the outer frame, 108 units above it: 6 + 422 - 108 =
    // 320.
    EXPECT_EQ(6 + 500 - 78 - 108, extentOf(db, RTYPE_MLText, CONFORMDIALOG_ITEM_CandidateText).y);
    EXPECT_EQ((Sextent{12, 6 + 500 - 78 + 36, 400 - 24, 54}), extentOf(db, RTYPE_MLText, CONFORMDIALOG_ITEM_DiffText));
}

TEST_F(ConformHooks, ADoubleClickOnARowPressesChange)
{
    MSDialog* db = open();
    DialogItem* change = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, CONFORMDIALOG_ITEM_Change, 0);
    // Gives the Change button a number of its own, by which presses() picks its command out of all
    // the events logged.
    const UInt64 command = 0x0102030000000000ULL;
    mdlDialog_pushButtonSetInfo(change->rawItemP, command, 0, false);
    ListModel* model = nullptr;
    // The rows must go into the dialog's own model, so it is fetched here; the two results not
    // needed are passed as null.
    ASSERT_EQ(QX_SUCCESS, conformDialog_getMatchesPtrs(nullptr, nullptr, &model));
    for (int i = 0; i < 2; ++i)
        mdlListModel_addRow(model, mdlListRow_create(model));
    RawItemHdr* raw = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0)->rawItemP;
    // The list box has to be told that the model's row count changed before a row can be selected
    // in it.
    mdlDialog_listBoxNRowsChangedRedraw(raw, false);
    EXPECT_EQ(0, mdlDialog_listBoxGetSortColumn(raw));

    // Counts the queued commands that carry the button's number. Nothing resets the count between
    // clicks, so the final 1 covers both the single and the double click.
    auto presses = [&] {
        int n = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::CommandQueued && e.number == command;
        return n;
    };
    hostTesting::clearEvents();
    // A plain click marks the candidate as changed but queues no command. The extra true in the
    // later call makes it a double click.
    ASSERT_TRUE(hostTesting::selectRow(CONFORMDIALOG_ID, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0));
    EXPECT_EQ(0, presses());
    EXPECT_TRUE(gSettings.conformRun.bCandidateChanged);
    ASSERT_TRUE(hostTesting::selectRow(CONFORMDIALOG_ID, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 1, true));
    EXPECT_EQ(1, presses());
}

TEST_F(ConformHooks, ChoosingAScaleSavesIt)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE saved = gSettings.dialog.tools.drawingScale;
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    scale.MultiScale = 0;
    // The scales are a comma-separated list and fill the combo when the dialog opens: two entries
    // give two rows, and row 1 is 100.
    std::strcpy(scale.cActiveScale, "50,100");
    MSDialog* db = open();
    RawItemHdr* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0)->rawItemP;
    ASSERT_NE(nullptr, mdlDialog_comboBoxGetListModelP(combo));
    EXPECT_EQ(2, mdlListModel_getRowCount(mdlDialog_comboBoxGetListModelP(combo)));
    ASSERT_TRUE(hostTesting::selectRow(CONFORMDIALOG_ID, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 1));
    EXPECT_EQ(100.0, scale.ActiveScale);
    mdlWindow_close(db, 0);
    gSettings.dialog.tools.drawingScale = saved;
}

// Adds a filled-in suggestion and a loaded ROADS table to the dialog fixture, with helpers that
// walk the feature tree by first child and next sibling.
class Suggestions : public ConformHooks
{
protected:
    CONFORM_SUGGESTION record{};
    QXLIB_SYMBOLOGYDIALOG* settings = nullptr;

    void SetUp() override
    {
        ConformHooks::SetUp();
        loadRoads();
        std::wcscpy(record.name, L"Wide kerb");
        std::wcscpy(record.description, L"a kerb for buses");
        std::wcscpy(record.tableName, L"ROADS");
        std::wcscpy(record.modelName, L"site.dgn, Default");
        std::wcscpy(record.loginName, L"jo");
        std::wcscpy(record.fullName, L"Jo Smith");
        // The test keeps ownership: file() passes this one object on every call and TearDown
        // deletes it, so filing a suggestion must not free it.
        settings = new QXLIB_SYMBOLOGYDIALOG{};
        settings->iType = QXFEATURE_TYPE_Linear;
    }
    void TearDown() override
    {
        delete settings;
        ConformHooks::TearDown();
    }
    int file() { return conformDialog_addSuggestedFeature(&record, &gSettings.tableList, L"", &gSettings.featureForest, settings); }
    // Searches direct children only and returns null for a null parent, so lookups can be chained
    // and a missing level simply ends in null.
    static Feature* child(Feature* parent, const char* name)
    {
        for (Feature* f = parent ? parent->pFirstChild : nullptr; f; f = f->pNext)
            if (std::strcmp(f->dialog.cNameA, name) == 0)
                return f;
        return nullptr;
    }
    // Counts every level below the parent, so a group left behind at any depth shows up as a
    // difference.
    static int descendants(Feature* parent)
    {
        int n = 0;
        for (Feature* f = parent ? parent->pFirstChild : nullptr; f; f = f->pNext)
            n += 1 + descendants(f);
        return n;
    }
    // Searches all levels, for names whose depth in the tree differs from case to case.
    static bool holds(Feature* parent, const char* name)
    {
        for (Feature* f = parent ? parent->pFirstChild : nullptr; f; f = f->pNext)
            if (std::strcmp(f->dialog.cNameA, name) == 0 || holds(f, name))
                return true;
        return false;
    }
    static int children(Feature* parent)
    {
        int n = 0;
        for (Feature* f = parent ? parent->pFirstChild : nullptr; f; f = f->pNext)
            ++n;
        return n;
    }
};

TEST_F(Suggestions, FiledUnderUserModelAndTable)
{
    EXPECT_EQ(QX_ERROR, conformDialog_addSuggestedFeature(nullptr, &gSettings.tableList, L"", &gSettings.featureForest, settings));
    ASSERT_EQ(QX_SUCCESS, file());
    Feature* table = featureTable_getSuggestionTable(gSettings.featureForest);
    // The user group's name is the login followed by the full name in parentheses.
    Feature* user = child(table, "jo (Jo Smith)");
    Feature* model = child(user, "site.dgn, Default");
    Feature* location = child(model, "ROADS");
    Feature* feature = child(location, "Wide kerb");
    ASSERT_TRUE(user && model && location && feature);
    // The flags are compared whole, so a group may carry no others. The feature itself must have
    // none.
    for (Feature* group : {user, model, location})
        EXPECT_EQ(UInt32(QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen), group->iFlags) << group->dialog.cNameA;
    EXPECT_EQ(0u, feature->iFlags);
    EXPECT_STREQ("a kerb for buses", feature->dialog.cDescrA);

    // a second one reuses the groups
    std::wcscpy(record.name, L"Narrow kerb");
    gSettings.conformRun.bFeaturesAdded = true;   // the table loaded is the one added to
    ASSERT_EQ(QX_SUCCESS, file());
    // There is still one user group under the table, while the location now holds both features.
    EXPECT_EQ(1, children(table));
    EXPECT_EQ(2, children(location));

    // without a login the user group is left out
    record.loginName[0] = L'\0';
    ASSERT_EQ(QX_SUCCESS, file());
    // The model group now sits directly under the suggestion table, beside the user group. This
    // feature is therefore separate from the one of the same name filed before.
    EXPECT_TRUE(child(child(child(table, "site.dgn, Default"), "ROADS"), "Narrow kerb"));
}

// The groups and the feature are named by the whole names or not made: a name a feature
// cannot hold (254 characters) refuses the suggestion before anything is made.
TEST_F(Suggestions, ANameLongerThanAFeatureHoldsIsRefusedWithNothingMade)
{
    struct Case
    {
        const char* label;
        WChar*      field;
        // For the user the limit applies to the composed name: 250 characters of login and the 4
        // of " (x)" make 254, which still fits.
        size_t      extra;   // characters the name adds to the field's text (the user's " (x)")
    };
    const Case cases[] = {
        {"the model", record.modelName, 0},
        {"the table", record.tableName, 0},
        {"the feature", record.name, 0},
        {"the user", record.loginName, 4},
    };
    std::wcscpy(record.fullName, L"x");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Put back after both lengths, so that only one name is long at a time and a refusal can
        // be put down to that field.
        const std::wstring saved = c.field;
        for (size_t length : {size_t(254), size_t(255)})
        {
            SCOPED_TRACE(length);
            std::wcscpy(c.field, std::wstring(length - c.extra, L'n').c_str());
            std::string expected(length - c.extra, 'n');
            if (c.extra)
                expected += " (x)";
            // The suggestion table may not exist yet on the first pass, which counts as nothing
            // made.
            Feature* before = featureTable_getSuggestionTable(gSettings.featureForest);
            const int made = before ? descendants(before) : 0;
            const int status = file();
            Feature* table = featureTable_getSuggestionTable(gSettings.featureForest);
            if (length == 254)
            {
                EXPECT_EQ(QX_SUCCESS, status);
                EXPECT_TRUE(holds(table, expected.c_str()));
            }
            else
            {
                EXPECT_EQ(QX_ERROR, status);
                // An unchanged count also rules out groups made for the shorter names before the
                // long one was reached.
                EXPECT_EQ(made, table ? descendants(table) : 0);
            }
        }
        std::wcscpy(c.field, saved.c_str());
    }
}

TEST_F(Suggestions, ClosingAsksToExportAndNoDropsOnlyTheSuggestions)
{
    // a Yes whose export fails (no suggest right) drops them as a No does
    struct Case { int answer; UInt32 rights; bool exported; } cases[] = {
        {ACTIONBUTTON_NO, USERS_RIGHT_SuggestFeature, false},
        {ACTIONBUTTON_YES, 0, false},
        {ACTIONBUTTON_YES, USERS_RIGHT_SuggestFeature, true},
    };
    for (const Case& c : cases)
    {
        gSettings.currentUser.iRights = c.rights;
        // Each pass ends by destroying the forest and the table list, so from the second pass on
        // the table has to be loaded again.
        if (!gSettings.featureForest)
            loadRoads();
        // an earlier edit of ROADS in the editor
        Feature* kerb = gSettings.featureForest->pFirstChild;
        std::strcpy(kerb->dialog.cNameA, "Kerb edited");
        // The mark is set before the suggestion is filed, so finding it after the close shows that
        // dropping suggestions leaves it alone.
        featureTable_setModifiedAllTables(gSettings.tableList, true);

        MSDialog* db = open();
        ASSERT_EQ(QX_SUCCESS, file());
        // Set by hand because the suggestion is filed directly here; it is what makes the close
        // ask its question.
        gSettings.conformRun.bFeaturesAdded = true;
        hostTesting::clearMessageBoxes();
        // The answer must be queued before the close, because the question is put during that
        // call.
        hostTesting::pushAnswer(c.answer);
        mdlWindow_close(db, 0);

        // Exactly one box is expected, so a failed export must not raise a second one.
        ASSERT_EQ(1u, hostTesting::messageBoxes().size()) << c.answer << " " << c.rights;
        EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(L"Do you wish to export the added features to the database?", hostTesting::messageBoxes()[0].text);
        EXPECT_FALSE(gSettings.conformRun.bFeaturesAdded);
        // ROADS keeps the edit and its mark whatever the answer
        ASSERT_TRUE(gSettings.featureForest);
        EXPECT_STREQ("ROADS", gSettings.featureForest->dialog.cNameA);
        EXPECT_STREQ("Kerb edited", gSettings.featureForest->pFirstChild->dialog.cNameA);
        EXPECT_TRUE(featureTable_areAnyModified(gSettings.tableList));
        Feature* suggestions = featureTable_getSuggestionTable(gSettings.featureForest);
        EXPECT_EQ(c.exported, suggestions != nullptr) << c.answer << " " << c.rights;

        // what the store holds
        Feature* stored = toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false);
        EXPECT_EQ(c.exported, stored != nullptr && child(stored, "jo (Jo Smith)") != nullptr) << c.answer << " " << c.rights;
        // Both structures go together, and the pointer must end up null for the reload at the top
        // of the loop to happen.
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
    }
}

} // namespace conformhookstest
