// The drafting key-ins that change the current Drafting dialog's layout and filters.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "draftCmd.h"
#include "draftDialog.h"
#include "draftDialogResources.h"
#include "dialogListBox.h"
#include "draftHooks.h"
#include "featureListBox.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mainSettings.h"
#include "qxDialogMsgBox.h"
#include "qxFeatureTable.h"
#include "qxList.h"

namespace draftcmddialogtest {

using foresttest::Feature;
using foresttest::Forest;

// Joins the dialog's resources and the message boxes' into one table. The table points into the
// vector, so it is filled in after the last insert, and the object must stay in place for as long
// as the application uses it.
struct Resources
{
    std::vector<MdlResourceEntry> entries;
    MdlResourceTable              table{};
    Resources()
    {
        entries.assign(draftDialog_resources, draftDialog_resources + draftDialog_resourceCount);
        entries.insert(entries.end(), QXLIB_DIALOG_msgBoxResources,
                       QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        table = {entries.data(), static_cast<int>(entries.size())};
    }
};

// the list and tree hooks fill their items and free their models with the dialog
const DialogHookInfo kHooks[] = {{DRAFTDIALOG_HOOKID_ListBox, reinterpret_cast<PFDialogHook>(draftHooks_listBox)},
                                 {DRAFTDIALOG_HOOKID_Tree, reinterpret_cast<PFDialogHook>(draftHooks_tree)}};

// The tests compare these texts whole with the recorded message boxes, so a change of wording or
// punctuation in a handler must be repeated here.
const MSWChar kMenuBarRefused[] = L"You can not turn the Menu Bar OFF unless either the List Box or the Tool Bar is ON.";
const MSWChar kToolBoxRefused[] = L"You can not turn the Tool Bar OFF unless either the Menu Bar or the List Box is ON.";
const MSWChar kListBoxRefused[] = L"You can not turn the List Box OFF unless either the Menu Bar or the Tool Bar is ON.";
const MSWChar kMenuBarNote[] = L"Note: The Menu Bar will no longer be visible, but the Tools Menu can still be accessed "
                               L"by right-clicking on the List Box.";

// Opens a real Drafting dialog on a small forest for each test. The handlers take no dialog
// argument: they find it through the global pDialog, and their effects are read from the settings
// slot, the recorded message boxes and the queued events.
class DraftCmdDialog : public ::testing::Test
{
protected:
    // Attaches the application once and keeps it for later tests. The resources are static because
    // the application goes on using their table after this method returns.
    static void SetUpTestSuite()
    {
        if (app)
            return;
        static Resources resources;
        app = hostTesting::attachApplication(L"DRAFTCMDDIALOGTEST", &resources.table);
        hostTesting::setCurrentApplication(app);
        // The hooks must be published before SetUp opens a dialog, or its list and tree would have
        // nothing to fill them. The count has to match kHooks.
        mdlDialog_hookPublish(2, kHooks);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // The copies are taken before anything below changes the globals, so TearDown can put back
        // the values from before the test.
        saved = gSettings.dialog.draft;
        savedGraphics = gSettings.graphicsMode;
        // Every slot gets the same known layout, so it does not matter which one the new dialog is
        // given: all parts shown and all filter bits set.
        for (DRAFT_DIALOG_SETTINGS& s : gSettings.dialog.draft.dialog)
        {
            s = DRAFT_DIALOG_SETTINGS{};
            s.iMenuBar = s.iToolsMenu = s.iListBox = s.iToolBox = s.iSymbology = 1;
            s.iDockHeight = 31;
            s.iWinWidth = 180;
            s.iWinHeight = 300;
            s.ulFeatureTypeMask = s.ulFeatureFlagMask = 0xFFFFFFFF;
        }
        gSettings.dialog.draft.iActiveMenuType = 1;
        gSettings.graphicsMode = true;
        // The forest is one table, ROADS, with a group Kerbs that holds the feature Kerb. It is
        // renumbered once complete and before the dialog is opened on it.
        Feature* roads = forest.table("ROADS");
        Forest::add(Forest::group(roads, "Kerbs"), "Kerb");
        forest.renumber();
        ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
        db = mdlDialog_find(DRAFTDIALOG_FIRST_ID, nullptr);
        ASSERT_TRUE(db);
        gSettings.dialog.draft.pDialog = db;
        // This points at the live settings, not at a copy, so a test sees what a handler writes
        // without fetching it again.
        slot = draftDialog_getSettings(db);
        ASSERT_TRUE(slot);
        // Opening the dialog may itself leave messages and events. They are dropped last, so a
        // test counts only what its own calls cause.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
    }
    // Closes the windows and runs what is still queued before the settings go back, so that
    // nothing done while closing can overwrite the restored values.
    void TearDown() override
    {
        qxDialogMsgBox_closeAll();
        // Index 0 is asked for again each time because closing a window moves the next one to the
        // front; the loop ends when none is left.
        while (MSDialog* open = mdlDialog_getByIndex(0))
            mdlWindow_close(open, 0);
        hostTesting::runQueue();
        hostTesting::clearEvents();
        gSettings.dialog.draft = saved;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::clearMessageBoxes();
    }
    // Returns the numbers of the queued commands in the order they were queued and leaves out
    // events of other kinds.
    std::vector<UInt64> queued()
    {
        std::vector<UInt64> numbers;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                numbers.push_back(e.number);
        return numbers;
    }

    static MdlDescP app;
    DICTIONARY_SETTINGS_DRAFT saved{};
    decltype(gSettings.graphicsMode) savedGraphics{};
    Forest forest;
    MSDialog* db = nullptr;
    DRAFT_DIALOG_SETTINGS* slot = nullptr;
};
MdlDescP DraftCmdDialog::app = nullptr;

// Off and on are not mirror images: off takes 18 pixels, while on gives back those 18 and twelve
// dialog units more. From a height of 300 the dialog goes to 282, then to 300 plus the pixels of
// twelve units.
TEST_F(DraftCmdDialog, MenuBarOffAndOnAgainLeavesTheHeightTwelveUnitsLarger)
{
    const int before = slot->iWinHeight;
    draftCmd_toggleMenuBar(nullptr);
    EXPECT_EQ(0, slot->iMenuBar);
    EXPECT_EQ(before - 18, slot->iWinHeight);
    draftCmd_toggleMenuBar(nullptr);
    EXPECT_EQ(1, slot->iMenuBar);
    EXPECT_EQ(before + mdlDialog_toPixels(db, 12), slot->iWinHeight);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // the toolbox stays, so no note
    // each change refits the dialog
    const std::vector<UInt64> refits(2, DRAFTDIALOG_CMD_FitWidth);
    // The commands are only queued here, not run, so the heights checked above are the handler's
    // own work, without the refit.
    EXPECT_EQ(refits, queued());
}

// Each case leaves a single part on and calls that part's toggle. The refusal must keep the part
// and the size, and show exactly one box with the text for that part.
TEST_F(DraftCmdDialog, APartIsNotSwitchedOffWhenItIsTheLastOneShown)
{
    struct Case
    {
        void (*handler)(const MSWChar*);
        Int32 DRAFT_DIALOG_SETTINGS::*part;
        const MSWChar* text;
    } cases[] = {
        {draftCmd_toggleMenuBar, &DRAFT_DIALOG_SETTINGS::iMenuBar, kMenuBarRefused},
        {draftCmd_toggleToolBox, &DRAFT_DIALOG_SETTINGS::iToolBox, kToolBoxRefused},
        {draftCmd_toggleListBox, &DRAFT_DIALOG_SETTINGS::iListBox, kListBoxRefused},
    };
    for (const Case& c : cases)
    {
        slot->iMenuBar = slot->iToolBox = slot->iListBox = 0;
        // The pointer to member lets one loop set and check a different field for each handler.
        slot->*c.part = 1;
        const DRAFT_DIALOG_SETTINGS before = *slot;
        hostTesting::clearMessageBoxes();
        c.handler(nullptr);
        SCOPED_TRACE(hostTesting::toUtf8(c.text));
        EXPECT_EQ(1, slot->*c.part);
        EXPECT_EQ(before.iWinHeight, slot->iWinHeight);
        EXPECT_EQ(before.iWinWidth, slot->iWinWidth);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(c.text, hostTesting::messageBoxes()[0].text);
    }
}

// The list box is still on from SetUp, so the menu bar may go. With the toolbox hidden the user is
// told how to reach the Tools menu; the earlier test, with the toolbox shown, expects no note.
TEST_F(DraftCmdDialog, MenuBarOffWithoutToolboxTellsWhereTheToolsMenuWent)
{
    slot->iToolBox = 0;
    draftCmd_toggleMenuBar(nullptr);
    EXPECT_EQ(0, slot->iMenuBar);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(MSGBOX_OK_97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(kMenuBarNote, hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(MSGBOX_ICON_INFORMATION, hostTesting::messageBoxes()[0].icon);
}

TEST_F(DraftCmdDialog, TypeFiltersToggleTheirOwnBit)
{
    // The bits do not follow the order of the handlers, and 5 is not among them. The dimension
    // toggle, bit 6, turns 0xFFFFFFFF into 0xFFFFFFBF and back; comparing the whole mask shows
    // that no other bit moved.
    const struct { void (*handler)(const MSWChar*); int bit; } cases[] = {
        {draftCmd_toggleTypeCell, 0},      {draftCmd_toggleTypeLinear, 1}, {draftCmd_toggleTypeShape, 2},
        {draftCmd_toggleTypeDimension, 6}, {draftCmd_toggleTypeText, 3},   {draftCmd_toggleTypeCommand, 4},
    };
    for (const auto& c : cases)
    {
        slot->ulFeatureTypeMask = 0xFFFFFFFF;
        c.handler(nullptr);
        EXPECT_EQ(0xFFFFFFFF & ~(1u << c.bit), slot->ulFeatureTypeMask) << c.bit;
        c.handler(nullptr);
        EXPECT_EQ(0xFFFFFFFFu, slot->ulFeatureTypeMask) << c.bit;
    }
}

TEST_F(DraftCmdDialog, WithoutACurrentDraftingDialogNothingChanges)
{
    // The dialog stays open and its slot stays valid, so a handler that found it by some other way
    // than pDialog would show up in the comparison below.
    gSettings.dialog.draft.pDialog = nullptr;
    const DRAFT_DIALOG_SETTINGS before = *slot;
    for (auto handler : {draftCmd_toggleMenuBar, draftCmd_toggleToolBox, draftCmd_toggleListBox,
                         draftCmd_toggleTypeDimension, draftCmd_toggleSymbology, draftCmd_fitWidth,
                         draftCmd_toggleMenusAcross, draftCmd_toggleAllGroups})
        handler(nullptr);
    // Comparing the whole structure catches a change to any field, not just the one a handler is
    // meant to switch.
    EXPECT_EQ(0, std::memcmp(&before, slot, sizeof before));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(queued().empty());
}

TEST_F(DraftCmdDialog, FitWidthTakesTheWidestPartPlusThirtyUnits)
{
    slot->iListBox = 0;   // no rows to measure
    // A hidden part counts as zero however wide it is: in the last case the menu bar's 5000 is
    // ignored and the toolbox decides. In the third, the menu bar alone gives 300 plus the pixels
    // of 30 units.
    struct Case { int toolBox, menuBar, menuBarWidth; } cases[] = {{1, 1, 20}, {1, 1, 5000}, {0, 1, 300}, {1, 0, 5000}};
    for (const Case& c : cases)
    {
        slot->iToolBox = c.toolBox;
        slot->iMenuBar = c.menuBar;
        slot->iMenuBarWidth = c.menuBarWidth;
        // The toolbox width is in dialog units and must be converted before the two are compared;
        // the menu bar width is already in pixels.
        const int toolBox = c.toolBox ? mdlDialog_toPixels(db, draftDialog_getToolBoxWidth(slot)) : 0;
        const int menuBar = c.menuBar ? c.menuBarWidth : 0;
        draftCmd_fitWidth(nullptr);
        EXPECT_EQ(std::max(toolBox, menuBar) + mdlDialog_toPixels(db, 30), slot->iWinWidth)
            << c.toolBox << c.menuBar << c.menuBarWidth;
    }
}

// The flag flips at once and the command is queued for the new state: going from 1 to 0 queues the
// first number below, going back to 1 the second.
TEST_F(DraftCmdDialog, AllGroupsQueueTheOppositeOfTheirState)
{
    gSettings.dialog.draft.toggles.iAllGroupsOpen = 1;
    draftCmd_toggleAllGroups(nullptr);
    EXPECT_EQ(0, gSettings.dialog.draft.toggles.iAllGroupsOpen);
    draftCmd_toggleAllGroups(nullptr);
    EXPECT_EQ(1, gSettings.dialog.draft.toggles.iAllGroupsOpen);
    const std::vector<UInt64> expected = {0x0319060000000000ULL, 0x0319070000000000ULL};
    EXPECT_EQ(expected, queued());
}

// A table whose cache copy cannot be written asks whether to go on; Cancel stops before
// the next table.
TEST_F(DraftCmdDialog, AFailedCacheSaveAsksWhetherToGoOn)
{
    // The test puts its own table list and forest in the globals, so the old pointers are kept to
    // be put back at the end.
    QXLIB_LINKEDLISTNODE* savedTables = gSettings.tableList;
    QXLIB_SYMBOLOGYFEATURE* savedForest = gSettings.featureForest;
    gSettings.featureForest = forest.head;
    QXLIB_LINKEDLISTNODE* tables = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    for (const char* name : {"SIGNS", "KERBS"})
    {
        FEATURE_TABLE_INFO info{};   // no root and no loaded table of the name: the save fails
        std::strcpy(info.cShortNameA, name);
        // Inserting after the current last member appends, which keeps SIGNS ahead of KERBS; the
        // text expected below depends on that order.
        qxList_insertAfterMemberIndex(tables, qxList_getSize(tables), 1, &info);
    }
    gSettings.tableList = tables;
    // Cancel at SIGNS ends the run after one question. OK goes on to KERBS, which fails in the
    // same way and asks a second time.
    struct Case { int answer; size_t asked; } cases[] = {{ACTIONBUTTON_CANCEL, 1}, {ACTIONBUTTON_OK, 2}};
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        // Each failing table shows two boxes, so the answers are queued in pairs, enough for both
        // tables. After a Cancel the second pair is left over, which is why the answers are
        // cleared at the start of each case.
        for (int i = 0; i < 2; ++i)
        {
            hostTesting::pushAnswer(ACTIONBUTTON_OK);   // "no feature table data"
            hostTesting::pushAnswer(c.answer);
        }
        draftCmd_saveTableSettings(nullptr);
        // Only the question whether to continue is counted; the box about missing table data has
        // another id and is passed over.
        std::vector<std::wstring> asked;
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == MSGBOX_OKCANCEL_13)
            {
                asked.push_back(box.text);
                EXPECT_EQ(MSGBOX_ICON_CRITICAL, box.icon);
            }
        ASSERT_EQ(c.asked, asked.size()) << c.answer;
        EXPECT_EQ(L"WARNING: Couldn't save settings for table 'SIGNS'\n\nContinue with save settings?.", asked[0]);
    }
    hostTesting::clearAnswers();
    // The globals get their old pointers back before the test's list is destroyed, so they never
    // point at freed nodes.
    gSettings.tableList = savedTables;
    gSettings.featureForest = savedForest;
    qxList_destroy(&tables);
}

// Hiding a selected group gives its members the group's new state; a feature alone changes
// only itself.
TEST_F(DraftCmdDialog, HidingTheSelectedGroupHidesItsMembers)
{
    // The rows are built first, because the selection below looks features up by their row.
    draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0);
    ASSERT_TRUE(item);
    // Walks the rows until one has no feature and selects the first whose name matches. Returns
    // that feature, or null if the name is not listed.
    auto select = [&](const char* name) {
        for (int row = 0; QXLIB_SYMBOLOGYFEATURE* f = featureListBox_getFeatureByRow(item->rawItemP, row); ++row)
            if (std::strcmp(f->dialog.cNameA, name) == 0)
            {
                // The old selection is cleared first, so the toggle finds just the one row
                // selected.
                mdlDialog_listBoxSelectCells(item->rawItemP, -1, -1, -1, -1, false, false);
                mdlDialog_listBoxSelectCells(item->rawItemP, row, row, 0, 0, true, false);
                return f;
            }
        return static_cast<QXLIB_SYMBOLOGYFEATURE*>(nullptr);
    };
    QXLIB_SYMBOLOGYFEATURE* kerbs = select("Kerbs");
    ASSERT_TRUE(kerbs);
    // Only the group is selected; its child is watched to see that the new state is passed down.
    QXLIB_SYMBOLOGYFEATURE* kerb = kerbs->pFirstChild;
    draftCmd_toggleHideFeature(nullptr);
    EXPECT_TRUE(kerbs->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
    EXPECT_TRUE(kerb->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
    draftCmd_toggleHideFeature(nullptr);
    EXPECT_FALSE(kerbs->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
    EXPECT_FALSE(kerb->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
    // without the list box nothing is selected to change
    slot->iListBox = 0;
    // The flag was clear before this call, so finding it still clear shows that the toggle did
    // nothing.
    draftCmd_toggleHideFeature(nullptr);
    EXPECT_FALSE(kerbs->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
}

// Switching the toolbox or the list box on in a floating dialog makes room for it.
TEST_F(DraftCmdDialog, PartsSwitchedOnMakeRoom)
{
    slot->iToolBox = 0;
    // A width of 10 is too narrow for the toolbox, so the handler has to widen the dialog.
    slot->iWinWidth = 10;
    const int height = slot->iWinHeight;
    draftCmd_toggleToolBox(nullptr);
    EXPECT_EQ(1, slot->iToolBox);
    EXPECT_EQ(height + mdlDialog_toPixels(db, 37), slot->iWinHeight);
    // The 18 is added in pixels, after the toolbox width has been converted from dialog units.
    EXPECT_EQ(mdlDialog_toPixels(db, draftDialog_getToolBoxWidth(slot)) + 18, slot->iWinWidth);

    slot->iListBox = 0;
    draftCmd_toggleListBox(nullptr);
    EXPECT_EQ(1, slot->iListBox);
    // The copy with the list box off gives the height of the other parts alone. If that were 40
    // units, switching the list on would give the pixels of 100 units and switching it off the
    // pixels of 40. Unlike the toolbox, which adds to the present height, the list box sets the
    // height afresh.
    DRAFT_DIALOG_SETTINGS parts = *slot;
    parts.iListBox = 0;
    EXPECT_EQ(mdlDialog_toPixels(db, draftDialog_getDialogHeight(&parts) + 60), slot->iWinHeight);
    draftCmd_toggleListBox(nullptr);
    EXPECT_EQ(0, slot->iListBox);
    EXPECT_EQ(mdlDialog_toPixels(db, draftDialog_getDialogHeight(&parts)), slot->iWinHeight);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The dock key-ins dock at their edge, move a dialog docked at the other edge, and float
// one docked at their own; each ends with the dialog sized to the slot.
TEST_F(DraftCmdDialog, DockKeyinsToggleTheirEdge)
{
    // A move from one edge to the other takes two steps, an undock and then a dock, so those cases
    // expect two records. Docking from floating, or floating from the handler's own edge, takes
    // one.
    struct Case
    {
        void (*handler)(const MSWChar*);
        int dockedAt;   // 0: floating
        std::vector<std::pair<bool, int>> records;   // (docked, position) in order
        int after;
    } cases[] = {
        {draftCmd_toggleDock3, 0, {{true, 3}}, 3},
        {draftCmd_toggleDock3, 4, {{false, 0}, {true, 3}}, 3},
        {draftCmd_toggleDock3, 3, {{false, 0}}, 0},
        {draftCmd_toggleDock4, 0, {{true, 4}}, 4},
        {draftCmd_toggleDock4, 3, {{false, 0}, {true, 4}}, 4},
        {draftCmd_toggleDock4, 4, {{false, 0}}, 0},
    };
    for (const Case& c : cases)
    {
        const Point2d corner{0, 0};
        // The cases share one dialog, so it is floated again before each is put in its starting
        // position.
        if (mdlWindow_dockPositionGet(db))
            mdlWindow_undock(db, &corner);
        if (c.dockedAt)
            hostTesting::dockWindow(db, c.dockedAt);
        // Cleared after the set-up moves, so that only the handler's own docking is recorded.
        hostTesting::clearDockRecords();
        c.handler(nullptr);
        std::vector<std::pair<bool, int>> records;
        for (const hostTesting::DockRecord& r : hostTesting::dockRecords())
        {
            // The position is taken only from dock records; an undock is entered as 0 to match the
            // table.
            records.push_back({r.docked, r.docked ? r.position : 0});
            if (r.docked)
            {
                EXPECT_EQ(DRAFTDIALOG_DOCK_WIDTH, r.width);
            }
        }
        EXPECT_EQ(c.records, records) << c.dockedAt;
        EXPECT_EQ(c.after, mdlWindow_dockPositionGet(db)) << c.dockedAt;
    }
}

TEST_F(DraftCmdDialog, RestoringTheDockHeightTakesTheLastOneDragged)
{
    // The two heights differ, so the slot can only reach 57 by taking the active height. Without a
    // current dialog the later 90 must not reach it.
    gSettings.dialog.draft.iActiveDockHeight = 57;
    slot->iDockHeight = 31;
    draftCmd_restoreDockHeight(nullptr);
    EXPECT_EQ(57, slot->iDockHeight);
    gSettings.dialog.draft.pDialog = nullptr;   // no current Drafting dialog: nothing
    gSettings.dialog.draft.iActiveDockHeight = 90;
    draftCmd_restoreDockHeight(nullptr);
    EXPECT_EQ(57, slot->iDockHeight);
}

TEST_F(DraftCmdDialog, TheDockableKeyinFloatsTheDialogInTheMiddleOfTheScreen)
{
    // The dialog starts docked, so the toggle has something to undock, and the record of that
    // undock gives the place it was floated to.
    hostTesting::dockWindow(db, 3);
    hostTesting::clearDockRecords();
    int sw = 0, sh = 0;
    mdlWindow_screenSizeGet(&sw, &sh, 0);
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // The corners are inclusive, hence the added 1: from 0 to 179 is a width of 180.
    const int w = extent.corner.x - extent.origin.x + 1, h = extent.corner.y - extent.origin.y + 1;
    const Int32 dockable = slot->iNETDockable;
    draftCmd_toggleNETDockable(nullptr);   // (the rebuild that follows makes the dialog afresh)
    // The slot belongs to the settings, so it can still be read after the rebuild, whereas db may
    // no longer be the open dialog.
    EXPECT_EQ(!dockable, slot->iNETDockable);
    // The rebuild may add records of its own, so at least one is asked for and only the first is
    // examined.
    ASSERT_LE(1u, hostTesting::dockRecords().size());
    const hostTesting::DockRecord undock = hostTesting::dockRecords()[0];
    EXPECT_FALSE(undock.docked);
    // The tolerance of 1 allows for whole-pixel halving: a dialog 180 wide on a screen 1025 wide
    // can start at 422, with its middle at 512 rather than 512.5.
    EXPECT_NEAR(sw / 2.0, undock.origin.x + w / 2.0, 1);
    EXPECT_NEAR(sh / 2.0, undock.origin.y + h / 2.0, 1);
}

// Switching the Tools menu off says where the settings went only when the list box or
// the toolbox is hidden.
TEST_F(DraftCmdDialog, ToolsMenuOffTellsWhereTheSettingsWentWhenAPartIsHidden)
{
    // The note needs both a menu that was on and a hidden part. The last case hides both parts but
    // switches the menu on, so nothing is said.
    struct Case
    {
        int listBox, toolBox, toolsMenu;
        bool note;
    } cases[] = {{1, 1, 1, false}, {0, 1, 1, true}, {1, 0, 1, true}, {0, 0, 0, false}};
    // A failed ASSERT returns from the test at once, so the forest is put back by a destructor
    // instead of by a last statement.
    struct RestoreForest
    {
        QXLIB_SYMBOLOGYFEATURE* saved = gSettings.featureForest;
        ~RestoreForest() { gSettings.featureForest = saved; }
    } restore;
    gSettings.featureForest = forest.head;   // the rebuild makes the dialog again from it
    for (const Case& c : cases)
    {
        // the rebuild after each toggle makes the dialog afresh
        db = mdlDialog_find(DRAFTDIALOG_FIRST_ID, nullptr);
        ASSERT_TRUE(db);
        // Both the current dialog and the slot are looked up anew for each case, since the
        // pointers from the case before may belong to a dialog that has been closed.
        gSettings.dialog.draft.pDialog = db;
        slot = draftDialog_getSettings(db);
        ASSERT_TRUE(slot);
        slot->iListBox = c.listBox;
        slot->iToolBox = c.toolBox;
        slot->iToolsMenu = c.toolsMenu;
        hostTesting::clearMessageBoxes();
        draftCmd_toggleToolsMenu(nullptr);
        EXPECT_EQ(!c.toolsMenu, slot->iToolsMenu);
        std::vector<hostTesting::MessageBoxRecord> notes;
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == MSGBOX_OK_119)
                notes.push_back(box);
        ASSERT_EQ(c.note ? 1u : 0u, notes.size()) << c.listBox << c.toolBox << c.toolsMenu;
        if (!c.note)
            continue;
        EXPECT_EQ(MSGBOX_ICON_INFORMATION, notes[0].icon);
        // A find result of 0 means that the text begins with this sentence; what follows it is
        // left unchecked.
        EXPECT_EQ(0u, notes[0].text.find(L"Note: The Tools Menu will no longer be visible"));
    }
}

} // namespace draftcmddialogtest
