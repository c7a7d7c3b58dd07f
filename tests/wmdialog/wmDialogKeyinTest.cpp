// The watermark key-ins and dialogs driven as a user would: finding and reading watermarks
// into the information dialog, the locate, the toolbox, the rights of the removal and
// blocking key-ins, the checking flags, verifying and showing the changes.
#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>
#include "host/testingTool.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlCExpr.h"
#include "mdlElmdscr.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "menu.h"
#include "qxDialogMsgBox.h"
#include "users.h"
#include "watermark.h"
#include "watermarkDialog.h"
#include "watermarkRead.h"
#include "wmwrite/wmwriteFixture.h"

namespace wmdialogkeyin {

constexpr UInt64 kToolsLocate = 0x0311010000000000ULL;
constexpr UInt64 kFindFirst = 0x031E050000000000ULL;
const std::string kCertifyPrivilege = "WARNING: You do not currently have the required 'Certify' privilege.";

// Narrows each character by itself, so only ASCII text comes through unchanged; that is enough for
// the messages compared here.
std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

// Drives the key-ins in an attached application, on top of the watermark fixture. Key-ins report
// through shared state: watermarkDialog_state, gSettings, the host's event list and its message
// boxes. SetUp puts that state to a known start, and a test clears the events or boxes again just
// before the step it wants to judge.
class Keyins : public wmtest::Watermarks
{
protected:
    // Shared by the suite's tests, since the application is attached once and not per test.
    static inline MdlDescP app = nullptr;

    static void SetUpTestSuite()
    {
        // Suite set-up runs again when the tests are repeated in one process; the pointer is still
        // set then, and the hooks and the settings variable are not published twice.
        if (app)
            return;
        app = hostTesting::attachApplication(L"WMDIALOGTEST", &mdlAppResources);
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }

    // The base fixture comes first, then the application and the logged-in user. The events are
    // cleared last, so that nothing recorded during set-up can be taken for the effect of a
    // key-in.
    void SetUp() override
    {
        wmtest::Watermarks::SetUp();
        hostTesting::setCurrentApplication(app);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.login.WatermarkToolbox = 0;
        // Both rights are granted by default; the test of the rights replaces them row by row.
        gSettings.currentUser.iRights = USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify;
        watermarkDialog_state = {};
        mainHooks_setBlockUpdateWatermarksFromHooks(false);
        hostTesting::clearEvents();
    }

    // Undoes what a test may leave behind, even one that stopped at a failed assertion: the
    // running command first, then open dialogs, scripted answers and the global flags. The base
    // fixture is torn down last, after the dialogs that show its watermarks are closed.
    void TearDown() override
    {
        mdlState_startDefaultCommand();
        // A test may have closed its dialog already, so each one is looked up before it is closed.
        for (Int32 id : {WATERMARK_DIALOGID_Info, WATERMARK_DIALOGID_Toolbox})
            if (mdlDialog_find(id, nullptr))
                hostTesting::closeDialog(id, ACTIONBUTTON_CANCEL);
        hostTesting::clearAnswers();
        hostTesting::clearScript();
        mainHooks_setBlockUpdateWatermarksFromHooks(false);
        watermarkDialog_state = {};
        wmtest::Watermarks::TearDown();
    }

    // Looks through all events since the last clearEvents, so a match from an earlier step counts
    // too unless the test clears them first.
    static bool queued(UInt64 command)
    {
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == command)
                return true;
        return false;
    }

    static std::vector<std::string> boxTexts()
    {
        std::vector<std::string> out;
        for (const auto& b : hostTesting::messageBoxes())
            out.push_back(narrow(b.text));
        return out;
    }

    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test; the rest of a box's text is free to vary.
    static bool boxStartsWith(const std::string& head)
    {
        for (const std::string& t : boxTexts())
            if (t.rfind(head, 0) == 0)
                return true;
        return false;
    }

    /* the cell at pos read, changed and written back in place; its new position */
    static UInt32 setLocked(UInt32 pos, bool locked)
    {
        MSElementDescr* cell = nullptr;
        EXPECT_NE(0u, mdlElmdscr_read(&cell, pos, mdlModelRef_getActive(), 0, nullptr));
        int value = locked;
        // The null arguments leave the other properties as they are; only the lock is given a
        // value.
        mdlElmdscr_setProperties(cell, nullptr, nullptr, nullptr, &value, nullptr, nullptr, nullptr, nullptr);
        // The rewritten cell may get another file position, so callers must go on with the
        // returned one and not with the position they passed in.
        UInt32 at = mdlElmdscr_rewrite(cell, nullptr, pos);
        mdlElmdscr_freeAll(&cell);
        return at;
    }

    /* a plain cell over one line, unlocked; name null: an orphan cell */
    static UInt32 addPlainCell(const wchar_t* name)
    {
        MSElement header, line;
        mdlCell_create(&header, name, nullptr, false);
        MSElementDescr* cell = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&cell, nullptr, &header));
        DPoint3d points[2] = {{0, 0, 0}, {1, 1, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
        EXPECT_EQ(SUCCESS, mdlElmdscr_appendElement(cell, &line));
        // Done after the line is appended, so that the header is brought into line with the
        // finished cell before it is added to the file.
        mdlElmdscr_validate(cell, nullptr);
        UInt32 pos = mdlElmdscr_add(cell);
        mdlElmdscr_freeAll(&cell);
        return pos;
    }

    // Adds a short diagonal from (x, 0) to (x + 1, 1). Different x values keep the lines of one
    // test apart.
    static UInt32 addLine(double x)
    {
        MSElement line;
        DPoint3d points[2] = {{x, 0, 0}, {x + 1, 1, 0}};
        EXPECT_EQ(SUCCESS, mdlLine_create(&line, nullptr, points));
        return mdlElement_add(&line);
    }

    static std::string status() { return watermarkDialog_state.status; }
};

TEST_F(Keyins, FindFirstAndNextWalkTheWatermarksOfTheActiveModel)
{
    cmd_quillmarsh_watermark_findnext(nullptr);   /* nothing shown: nothing happens */
    EXPECT_EQ(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Info, nullptr));

    const UInt32 first = wmtest::placeCertified();
    // An ordinary element between the two watermarks, which the search for the next one has to
    // pass over.
    addLine(20);
    const UInt32 second = wmtest::placeCertified();
    cmd_quillmarsh_watermark_findfirst(nullptr);
    ASSERT_NE(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Info, nullptr));
    EXPECT_EQ(first, watermarkDialog_state.filePos);
    EXPECT_EQ("OK", status());
    std::wstring kind, info;
    ASSERT_TRUE(hostTesting::getItemValue(&kind, WATERMARK_DIALOGID_Info, RTYPE_Text, WATERMARK_ITEMID_Kind));
    // A result of 0 means that the text begins with this; the version number after the v is left
    // open.
    EXPECT_EQ(0u, kind.find(L"Certification Stamp from Quillmarsh v"));
    ASSERT_TRUE(hostTesting::getItemValue(&info, WATERMARK_DIALOGID_Info, RTYPE_MLText, WATERMARK_ITEMID_Information));
    EXPECT_NE(std::wstring::npos, info.find(L"attached reference models.\n")) << narrow(info);

    cmd_quillmarsh_watermark_findnext(nullptr);
    EXPECT_EQ(second, watermarkDialog_state.filePos);
    cmd_quillmarsh_watermark_findnext(nullptr);   /* no further watermark: the last stays shown */
    EXPECT_EQ(second, watermarkDialog_state.filePos);

    hostTesting::closeDialog(WATERMARK_DIALOGID_Info, ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_watermark_findnext(nullptr);   /* the dialog closed: nothing */
    EXPECT_EQ(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Info, nullptr));
}

// The key-in does not locate anything itself: it sets the locate mode and queues the tools'
// command, and these two effects are what is checked.
TEST_F(Keyins, ReadWatermarkStartsTheToolsLocate)
{
    cmd_quillmarsh_watermark_readwatermark(nullptr);
    EXPECT_EQ(4, gSettings.dialog.feature.iLocateMode);
    EXPECT_TRUE(queued(kToolsLocate));
}

// One run of the locate command gets four data points in turn. Locked and orphan cells are passed
// over without a status. An unlocked watermark is shown with its position, and an unlocked named
// cell that is no watermark is reported as such.
TEST_F(Keyins, LocateShowsOnlyUnlockedNamedCellsAndStartsAgain)
{
    const UInt32 locked = wmtest::placeCertified();
    // Unlocking rewrites the cell, so the position is taken from setLocked and not from the
    // placing call.
    const UInt32 unlocked = setLocked(wmtest::placeCertified(), false);
    const UInt32 plain = addPlainCell(L"PLAIN");
    const UInt32 orphan = addPlainCell(nullptr);
    watermarkRead_locate();
    struct Case
    {
        UInt32      pos;
        UInt32      shown;   /* the dialog's watermark position */
        const char* status;
    } cases[] = {
        {locked, 0, ""},
        {orphan, 0, ""},
        {unlocked, unlocked, "OK"},
        {plain, 0, "NOT A WATERMARK"},   /* the command started again after the first */
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pos);
        // Emptied before each data point, so position 0 and an empty status mean that this point
        // showed nothing, not that an older result was kept.
        watermarkDialog_state = {};
        hostTesting::setCursor(c.pos);
        hostTesting::dataPoint();
        EXPECT_EQ(c.shown, watermarkDialog_state.filePos);
        EXPECT_EQ(c.status, status());
    }
    // The plain cell leaves the watermark position at 0, yet the dialog still describes it: its
    // model text holds the position of the cell that was picked.
    std::wstring model;
    ASSERT_TRUE(hostTesting::getItemValue(&model, WATERMARK_DIALOGID_Info, RTYPE_Text, WATERMARK_ITEMID_Model));
    EXPECT_NE(std::wstring::npos, model.find(L"Pos = " + std::to_wstring(plain))) << narrow(model);
}

// Each row places a watermark, crosses it out and runs one key-in under the row's rights. Certify
// alone, PlaceCertifyMarkers alone and no right at all are each refused with the privilege
// warning; the rows with both rights act and show no such warning.
TEST_F(Keyins, RemovingAndBlockingNeedTheCertifyRight)
{
    struct Case
    {
        const char* name;
        void (*keyin)(const MSWChar*);
        UInt32 rights;
        bool   acts;
    } cases[] = {
        {"remove all, no right", cmd_quillmarsh_watermark_removeall, USERS_RIGHT_Certify, false},
        {"block, no right", cmd_quillmarsh_watermark_blockinvalidation, USERS_RIGHT_PlaceCertifyMarkers, false},
        {"remove crosses, no right", cmd_quillmarsh_watermark_removeinvalidation, 0, false},
        {"block", cmd_quillmarsh_watermark_blockinvalidation, USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify,
         true},
        {"remove all", cmd_quillmarsh_watermark_removeall, USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearMessageBoxes();
        // The blocking flag is global and would otherwise carry over from the row before, hiding
        // whether this key-in set it.
        mainHooks_setBlockUpdateWatermarksFromHooks(false);
        const UInt32 pos = wmtest::placeCertified();
        // Passed by address, because crossing out may move the cell; the later reads use this
        // value and not pos.
        UInt32 crossed = pos;
        ASSERT_EQ(0, watermark_rejectWaterMark(&crossed, nullptr, 0, nullptr, 2));
        gSettings.currentUser.iRights = c.rights;
        c.keyin(nullptr);
        // The warning and the action exclude each other: a refused row must show the box, an
        // acting row must not.
        EXPECT_EQ(!c.acts, boxStartsWith(kCertifyPrivilege));
        if (c.keyin == cmd_quillmarsh_watermark_blockinvalidation)
            EXPECT_EQ(c.acts, mainHooks_checkBlockUpdateWatermarksFromHooks());
        else
        {
            wmtest::Record w;
            // Reading returns 0 when a watermark is found at the position, so a refused removal
            // leaves it readable and a completed one does not.
            const bool present = watermark_readAtFilePos(w.get(), crossed, mdlModelRef_getActive(), nullptr) == 0;
            EXPECT_EQ(!c.acts, present);
            if (present)   /* the cross is still the cell's last component */
            {
                MSElementDescr* cell = nullptr;
                mdlElmdscr_read(&cell, crossed, mdlModelRef_getActive(), 0, nullptr);
                MSElementDescr* last = cell->h.firstElem;
                // Components are chained through next; following the chain to its end gives the
                // last one. A line there means that the cross has not been taken off.
                while (last && last->h.next)
                    last = last->h.next;
                EXPECT_EQ(LINE_ELM, last ? last->el.ehdr.type : 0);
                mdlElmdscr_freeAll(&cell);
            }
        }
    }
}

// Follows the toolbox flag, the menu mark and the dialog through each form of the argument: 0
// switches off, 1 switches on, and null or blanks toggle. The mark is 1 while the flag is off and
// 2 while it is on.
TEST_F(Keyins, ToolboxOpensOnlyWhileLoggedInAndFollowsItsFlag)
{
    /* the product menu with the toolbox entry, whose mark follows the flag */
    std::filesystem::path menuFile = dir / "own.menu";
    std::ofstream(menuFile) << "Toolbox,QUILLMARSH DIALOG WATERMARKING\n";
    std::snprintf(gSettings.config.cMenuNameA, sizeof gSettings.config.cMenuNameA, "~Quillmarsh");
    std::swprintf(gSettings.appTaskId, 64, L"WMDIALOGTEST");
    mdlDialog_menuBarGetCmdWinMenuBar();
    ASSERT_EQ(QX_SUCCESS, menu_loadMenu(menuFile.c_str(), (dir / "none.menu").c_str(), "QUILLMARSH_MENU_FILE"));
    // Takes the menu out again when the test is left, including by a failed ASSERT, which returns
    // from the middle of the function.
    struct RemoveMenu
    {
        ~RemoveMenu() { menu_removeMainMenu(MENUID_Quillmarsh); }
    } removeMenu;
    // Looks the menu up anew on each call; -1 stands for a missing menu and so cannot be confused
    // with the marks 1 and 2.
    auto mark = [] {
        MenuRef* menu =
            mdlDialog_menuBarFindMenu(mdlDialog_menuBarGetCmdWinMenuBar(), RTYPE_PulldownMenu, MENUID_Quillmarsh);
        return menu ? mdlDialog_textPDMItemGetMark(menu, 0) : -1;
    };
    ASSERT_EQ(1, mark());

    cmd_quillmarsh_dialog_watermarking(L"0");   /* closed already: stays closed */
    EXPECT_EQ(0, gSettings.login.WatermarkToolbox);
    EXPECT_EQ(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Toolbox, nullptr));

    cmd_quillmarsh_dialog_watermarking(nullptr);   /* toggles on */
    EXPECT_EQ(1, gSettings.login.WatermarkToolbox);
    EXPECT_EQ(2, mark());
    MSDialog* db = mdlDialog_find(WATERMARK_DIALOGID_Toolbox, nullptr);
    ASSERT_NE(nullptr, db);
    BSIRect extent{};
    // For a dockable window the size is taken from its docking parent, otherwise from the dialog
    // window itself.
    mdlWindow_extentGet(&extent, mdlWindow_isDockable(db) ? mdlWindow_getDockingParent(db) : db);
    // Both corners belong to the extent, hence the added 1: an origin of 0 and a corner of 179
    // make a width of 180.
    EXPECT_EQ(180, extent.corner.x - extent.origin.x + 1);
    EXPECT_EQ(60, extent.corner.y - extent.origin.y + 1);
    bool organised = false;
    for (const auto& e : hostTesting::events())
        organised |= e.kind == hostTesting::HostEvent::AreaOrganized;
    EXPECT_TRUE(organised);

    cmd_quillmarsh_dialog_watermarking(L"  ");   /* blanks: toggles off */
    EXPECT_EQ(0, gSettings.login.WatermarkToolbox);
    EXPECT_EQ(1, mark());
    EXPECT_EQ(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Toolbox, nullptr));

    // Flag and dialog part here: without a login the key-in still sets the flag and the menu mark,
    // but no dialog may appear.
    gSettings.login.bDisciplineLoggedIn = false;
    cmd_quillmarsh_dialog_watermarking(L"1");   /* the flag is set, the dialog waits for a login */
    EXPECT_EQ(1, gSettings.login.WatermarkToolbox);
    EXPECT_EQ(2, mark());
    EXPECT_EQ(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Toolbox, nullptr));
}

// Calls the dialog hook directly with hand-made messages. The create message must be answered with
// an interest in docked extents; the docked-extent messages are then tried with two dock
// positions.
TEST_F(Keyins, ToolboxHookAsksForDockingAndReordersWhenDockedAtTopOrBottom)
{
    gSettings.config.bToolsReorderAllWindows = 1;
    DialogMessage create{};
    create.messageType = DIALOG_MESSAGE_CREATE;
    watermarkHooks_toolboxDialog(&create);
    EXPECT_TRUE(create.msgUnderstood);
    EXPECT_NE(0u, create.u.create.interests & DIALOG_INTEREST_DockedExtent);

    cmd_quillmarsh_dialog_watermarking(L"1");
    MSDialog* db = mdlDialog_find(WATERMARK_DIALOGID_Toolbox, nullptr);
    ASSERT_NE(nullptr, db);
    for (int position : {1, 3})
    {
        // Opening the toolbox and the previous position may have recorded events; only those of
        // this message should count.
        hostTesting::clearEvents();
        hostTesting::setDockState(db, WINDOW_DOCKSTATE_DOCKED);
        DialogMessage docked{};
        docked.messageType = DIALOG_MESSAGE_DOCKEDEXTENT;
        docked.db = db;
        docked.u.dockedExtent.dockPosition = position;
        watermarkHooks_toolboxDialog(&docked);
        // Of the two positions tried, 3 must queue the reordering command and 1 must not.
        EXPECT_EQ(position == 3, queued(0x03111A0000000000ULL)) << position;
    }
}

TEST_F(Keyins, ViewFlagsListsTheShownWatermarksFlags)
{
    cmd_quillmarsh_watermark_viewflags(nullptr);   /* nothing shown */
    // The title is filled in when a box is raised, so an empty one shows that the key-in stopped
    // before opening the list.
    EXPECT_EQ(0, QXLIB_DIALOG_msgBoxState.title[0] ? 1 : 0);

    wmtest::placeCertified();
    cmd_quillmarsh_watermark_findfirst(nullptr);
    // Stays at -1 if the modal step does not run or finds no list, so a missing list cannot pass
    // for an empty one.
    int rows = -1;
    // The step runs while the list box is open, and the rows are counted there, through the
    // captured reference, because the key-in returns only after the box has ended.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&rows](MSDialog*) {
        rows = QXLIB_DIALOG_msgBoxState.listModel ? mdlListModel_getRowCount(QXLIB_DIALOG_msgBoxState.listModel) : -1;
    });
    cmd_quillmarsh_watermark_viewflags(nullptr);
    EXPECT_EQ(std::wstring(L"Watermark Checking Flags"), QXLIB_DIALOG_msgBoxState.title);
    EXPECT_EQ(26, rows);
    ASSERT_NE(nullptr, QXLIB_DIALOG_msgBoxState.columnWidths);
    EXPECT_EQ(24, QXLIB_DIALOG_msgBoxState.columnWidths[0]);
    EXPECT_EQ(240, QXLIB_DIALOG_msgBoxState.columnWidths[1]);
}

// Three situations in turn: no watermark shown gives a non-zero result; a single one closes the
// dialog and queues the find-first command to show it afresh; two give a note in a message box and
// queue nothing.
TEST_F(Keyins, VerifyingShowsOneAgainOrNotesThatThereAreSeveral)
{
    EXPECT_NE(0, watermarkRead_verifyWatermark());   /* nothing shown */

    wmtest::placeCertified();
    cmd_quillmarsh_watermark_findfirst(nullptr);
    // Cleared after the direct find-first call, so the command found below can only come from the
    // verification.
    hostTesting::clearEvents();
    watermarkRead_verifyWatermark();
    EXPECT_EQ(nullptr, mdlDialog_find(WATERMARK_DIALOGID_Info, nullptr));
    EXPECT_TRUE(queued(kFindFirst));

    addLine(30);
    wmtest::placeCertified();
    cmd_quillmarsh_watermark_findfirst(nullptr);
    hostTesting::clearEvents();
    hostTesting::clearMessageBoxes();
    watermarkRead_verifyWatermark();
    EXPECT_FALSE(queued(kFindFirst));
    EXPECT_TRUE(boxStartsWith("NOTE: There are 2 Watermark cells in this design file. Each watermark has been "
                              "verified, but they can only be reviewed individually."));
}

TEST_F(Keyins, ShowChangesOffersToSelectTheChangedElements)
{
    wmtest::placeCertified();
    watermarkRead_findValidWatermarks();
    // Added after the watermark was placed, so these two lines are the changes that the key-in
    // should offer.
    const UInt32 a = addLine(40), b = addLine(50);
    cmd_quillmarsh_watermark_findfirst(nullptr);
    // Must be set up before the key-in, which waits in the radio box until this step confirms it.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        hostTesting::closeDialog(QXLIB_DIALOGID_MsgBoxRadio, ACTIONBUTTON_OK);
    });
    cmd_quillmarsh_watermark_showchanges(nullptr);
    EXPECT_EQ(std::wstring(L"Watermark Information"), QXLIB_DIALOG_msgBoxState.title);
    ASSERT_NE(nullptr, QXLIB_DIALOG_msgBoxState.message);
    hostTesting::advanceClock(200);   /* the flash ends and gives the selection back */
    UInt32*       positions = nullptr;
    DgnModelRefP* models = nullptr;
    int           count = 0;
    mdlSelect_returnPositions(&positions, &models, &count);
    // Copied before the arrays are freed; both arrays were allocated by the call above and belong
    // to the caller.
    std::vector<UInt32> selected(positions, positions + count);
    dlmSystem_mdlFree(positions);
    dlmSystem_mdlFree(models);
    EXPECT_EQ((std::vector<UInt32>{a, b}), selected);
}

} // namespace wmdialogkeyin
