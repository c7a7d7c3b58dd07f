// Dragging a window and a sash, choosing a page, pressing a button from a hook, a dialog's
// attribute word and a list's sort column.
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdl.h"

namespace {

// Two hook functions write what they receive into one global log, and each test drives the host
// and compares the log or the dialog's own state with fixed numbers. Dialog 300 names hook 40 and
// three of its items name hook 41, the ids under which the hooks are published. The hooks are free
// functions and reach only globals, so SetUp resets the log and the minimum before it attaches the
// application and opens the dialog.
struct MovingLog
{
    std::vector<int> dialogMessages;
    // Corner value 0 and page 0 could be real reports, so -1 marks that nothing has arrived yet.
    int              resizeCorners = -1, resizeWidth = 0, sashStart = -1, sashEnd = -1, pageReported = -1;
} movingLog;
int movingMinimum = 0;   // the width the hook raises a drag to; 0: WINDOWMOVING not handled

void movingDialogHook(void* msg)
{
    auto* m = static_cast<DialogMessage*>(msg);
    movingLog.dialogMessages.push_back(m->messageType);
    if (m->messageType == DIALOG_MESSAGE_WINDOWMOVING && movingMinimum)
    {
        // With a minimum of 400, a drag to 150 becomes 400 and a drag to 500 stays 500.
        m->u.windowMoving.newWidth = std::max(m->u.windowMoving.newWidth, movingMinimum);
        m->u.windowMoving.handled = true;
    }
    else if (m->messageType == DIALOG_MESSAGE_RESIZE)
    {
        movingLog.resizeCorners = m->u.resize.whichCorners;
        // The corner is inclusive: origin 0 and corner 399 make a width of 400.
        movingLog.resizeWidth = m->u.resize.newContent.corner.x - m->u.resize.newContent.origin.x + 1;
    }
}

// One hook serves the list, the sash and the page list. The item id decides which union member is
// read, since a BUTTON message carries sash data from item 2 and click data from item 1. Whatever
// no branch takes is handed back with msgUnderstood cleared.
void movingItemHook(void* msg)
{
    auto* m = static_cast<DialogItemMessage*>(msg);
    if (m->messageType == DITEM_MESSAGE_BUTTON && m->dialogItemP->id == 2)
        movingLog.sashStart = m->u.sash.start, movingLog.sashEnd = m->u.sash.end;
    else if (m->messageType == DITEM_MESSAGE_SETSTATE && m->dialogItemP->id == 4)
        movingLog.pageReported = m->u.value.value.value.lVal;
    else if (m->messageType == DITEM_MESSAGE_BUTTON && m->dialogItemP->id == 1 && m->u.button.clicked == 2)
        mdlDialog_pushButtonPress(m->db, mdlDialog_itemGetByTypeAndId(m->db, RTYPE_PushButton, 3, 0)->itemIndex);
    else
        m->msgUnderstood = false;
}

// The sash starts with its top at 70, the value its test expects as the start. Both pages end in
// 4, the id of their page list.
const DialogItemRsc kMovingItems[] = {
    {RTYPE_ListBox, 1, {5, 5, 100, 60}, nullptr, nullptr, 41, 0, 0, nullptr, 0},
    {RTYPE_Generic, 2, {5, 70, 100, 4}, nullptr, nullptr, 41, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 3, {5, 80, 40, 14}, L"Go", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_TabPageList, 4, {110, 5, 80, 80}, nullptr, nullptr, 41, 0, 5, nullptr, 0},
    {RTYPE_TabPage, 5, {0, 20, 80, 60}, L"One", nullptr, 0, 0, 0, nullptr, 4},
    {RTYPE_TabPage, 6, {0, 20, 80, 60}, L"Two", nullptr, 0, 0, 0, nullptr, 4},
};
// The 0x8 is the attribute word the last test reads back, and the final 6 must match the number of
// items above.
const DialogBoxRsc     kMovingDialog = {300, L"Moving", 40, 0x8, {0, 0, 200, 100}, kMovingItems, 6};
const MdlResourceEntry kMovingEntries[] = {{RTYPE_DialogBox, 300, &kMovingDialog, sizeof kMovingDialog}};
const MdlResourceTable kMovingResources = {kMovingEntries, 1};
const DialogHookInfo   kMovingHooks[] = {{40, movingDialogHook}, {41, movingItemHook}};

class WindowMoving : public ::testing::Test
{
protected:
    void SetUp() override
    {
        movingLog = {};
        movingMinimum = 0;
        hostTesting::clearEvents();
        app = hostTesting::attachApplication(L"MOVETEST", &kMovingResources);
        // A fatal failure in SetUp skips the test body, but TearDown still runs.
        ASSERT_EQ(SUCCESS, mdlDialog_hookPublish(2, kMovingHooks));
        db = mdlDialog_open(0, 300);
        ASSERT_NE(nullptr, db);
    }
    void TearDown() override
    {
        hostTesting::unloadApplication(app, 0);
        hostTesting::clearEvents();
    }
    int width()
    {
        BSIRect e{};
        mdlWindow_extentGet(&e, db);
        return e.corner.x - e.origin.x + 1;
    }
    MdlDescP  app = nullptr;
    MSDialog* db = nullptr;
};

TEST_F(WindowMoving, TheHookMayHandBackAnAdjustedSize)
{
    // The first case leaves the message unhandled, the second has the hook raise the width, and
    // the third has it handled with the width unchanged.
    struct Case { int minimum, dragTo, expected; } cases[] = {{0, 150, 150}, {400, 150, 400}, {400, 500, 500}};
    for (const Case& c : cases)
    {
        movingMinimum = c.minimum;
        ASSERT_TRUE(hostTesting::moveWindow(300, c.dragTo, 300, 2));
        EXPECT_EQ(c.expected, width()) << c.minimum << " " << c.dragTo;
        EXPECT_EQ(c.expected, movingLog.resizeWidth);
        EXPECT_EQ(2, movingLog.resizeCorners);
    }
    // No dialog 301 has been opened, so there is nothing to move.
    EXPECT_FALSE(hostTesting::moveWindow(301, 10, 10));

    // a size set by a call goes the same way, with the corner value 0
    BSIRect e{{0, 0}, {99, 99}};
    // The rectangle asks for 100 (0 to 99), but movingMinimum is still 400 from the last case, so
    // the hook raises this size too.
    ASSERT_EQ(SUCCESS, mdlWindow_extentSet(db, &e));
    EXPECT_EQ(400, width());
    EXPECT_EQ(0, movingLog.resizeCorners);
}

TEST_F(WindowMoving, ASashReleaseReportsItsTopBeforeAndAfter)
{
    ASSERT_TRUE(hostTesting::dragSash(300, 2, 90));
    EXPECT_EQ(70, movingLog.sashStart);
    EXPECT_EQ(90, movingLog.sashEnd);
    EXPECT_EQ(90, mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, 2, 0)->extent.y);
}

TEST_F(WindowMoving, APageChosenIsReportedToTheListsHook)
{
    // The text "1" reaches the hook as the number 1 in lVal.
    ASSERT_TRUE(hostTesting::setItemValue(300, RTYPE_TabPageList, 4, L"1"));
    EXPECT_EQ(1, movingLog.pageReported);
}

TEST_F(WindowMoving, AHookPressesAButtonAsAClickDoes)
{
    DialogItem* button = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, 3, 0);
    // This gives the button the command number that is looked for among the events below.
    mdlDialog_pushButtonSetInfo(button->rawItemP, 0x0102030000000000ULL, 0, false);
    ListModel* model = mdlListModel_create(1);
    mdlListModel_addRow(model, mdlListRow_create(model));
    RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 1, 0)->rawItemP;
    mdlDialog_listBoxSetListModelP(list, model, 1);
    // The test never presses the button itself: movingItemHook does so when the list reports
    // clicked as 2.
    ASSERT_TRUE(hostTesting::selectRow(300, RTYPE_ListBox, 1, 0, true));
    bool queued = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        queued |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == 0x0102030000000000ULL;
    EXPECT_TRUE(queued);
    // The index is valid but belongs to a list box, which cannot be pressed.
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_pushButtonPress(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 1, 0)->itemIndex));
    // The list lets go of the model first, so it is not left pointing at a destroyed one.
    mdlDialog_listBoxSetListModelP(list, nullptr, 1);
    mdlListModel_destroy(model, true);
}

TEST_F(WindowMoving, AttributesStartFromTheResourceAndSortColumnsAreKept)
{
    EXPECT_EQ(0x8u, mdlDialog_attributesGet(db));
    // Bit 0x8 is already part of 0x10048, so the OR leaves exactly 0x10048.
    EXPECT_EQ(SUCCESS, mdlDialog_attributesSet(db, 0x10048 | mdlDialog_attributesGet(db)));
    EXPECT_EQ(0x10048u, mdlDialog_attributesGet(db));

    RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 1, 0)->rawItemP;
    EXPECT_EQ(-1, mdlDialog_listBoxGetSortColumn(list));
    EXPECT_EQ(SUCCESS, mdlDialog_listBoxSetSortColumn(list, 0));
    EXPECT_EQ(0, mdlDialog_listBoxGetSortColumn(list));
    // Column 1 is refused on this list, and below, even column 0 is refused on an item that is no
    // list box.
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_listBoxSetSortColumn(list, 1));
    RawItemHdr* sash = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, 2, 0)->rawItemP;
    EXPECT_EQ(MDLERR_BADARG, mdlDialog_listBoxSetSortColumn(sash, 0));
}

} // namespace
