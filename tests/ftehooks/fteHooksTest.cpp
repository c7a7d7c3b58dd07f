// The feature table editor's hooks, called as the host calls them: the table locks taken
// when the editor opens and released when it closes (another process holding a table),
// the feature list's keys, double click and balloons, the VORNEL status entry, and the
// line-style picker kept in line with a level.
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "common/itemMessage.h"
#include "common/roadsAndBuildings.h"
#include "common/tempFolder.h"
#include "draftHooks.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fteCommands.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteHooks.h"
#include "fteResources.h"
#include "fteSymbologyPickers.h"
#include "fileDict.h"
#include "ftmDialog.h"
#include "toolsServices.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "host/testingText.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxComboBox.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxTChar.h"
#include "users.h"

// Calls the editor's hooks with messages built by hand and checks what they leave behind: lock
// files, dialog state, queued commands, balloons, menu marks and list contents. Most of the work
// goes through the FteHooks fixture, which puts a small forest and its table list into the global
// settings, opens the editor over them and restores the settings afterwards. Locks held by another
// user come from a forked process. The later groups open small dialogs of their own, declared as
// resource tables, for the pickers, the style combo boxes, the tab pages and the filter controls.
extern "C" const MdlResourceTable mdlAppResources;

namespace ftehookstest {

using foresttest::Feature;
using foresttest::Forest;
namespace fs = std::filesystem;

// Another process that takes the lock of a file and holds it until told to end.
class OtherUser
{
public:
    // Forks a child that creates the lock file, reports y or n, and then waits. Returns true once
    // the child has said it holds the lock, so the caller can rely on the table being taken from
    // that point on.
    bool take(const fs::path& dictionary)
    {
        // One pipe carries orders to the child, the other its answer back; index 0 is the reading
        // end and index 1 the writing end. Both sides close the ends they do not use.
        int command[2], answer[2];
        if (pipe(command) != 0 || pipe(answer) != 0)
            return false;
        pid = fork();
        if (pid == 0)
        {
            ::close(command[1]);
            ::close(answer[0]);
            // Leaves four elements for each byte of the path and one for the terminator: a path of
            // 20 bytes gets 81 elements, of which 80 are offered to the conversion.
            std::vector<TChar> path(dictionary.string().size() * 4 + 1);
            qxTChar_frommbs(path.data(), dictionary.string().c_str(), path.size() - 1);
            FILE* lock = qxFile_createLockFile(path.data(), TEXT("bob"), TEXT("ws-bob"), false);
            char c = lock ? 'y' : 'n';
            // Ends with _exit, as the child is a copy of the test program and must not run its
            // exit handlers or go on with the tests.
            if (::write(answer[1], &c, 1) != 1)
                _exit(2);
            // Blocks until a q arrives. The read also ends when the parent's end of the pipe is
            // gone, so the child does not outlive a test program that stops early.
            while (::read(command[0], &c, 1) == 1 && c != 'q')
            {
            }
            _exit(0);   // the lock stays with the process until it ends
        }
        ::close(command[0]);
        ::close(answer[1]);
        commandFd = command[1];
        answerFd = answer[0];
        // Waits at most 30 seconds for the answer, so a child stuck on the lock fails the test and
        // does not hang it. If the fork failed, no writer is left on the pipe, the read finds its
        // end and take returns false.
        pollfd p = {answerFd, POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, 30000) == 1 && ::read(answerFd, &c, 1) == 1 && c == 'y';
    }
    // Tells the child to finish, or kills it if the order cannot be written, and then waits for
    // it. The wait matters: after it the process is gone, and a following case can take the same
    // lock anew.
    ~OtherUser()
    {
        if (pid <= 0)
            return;
        const char q = 'q';
        if (::write(commandFd, &q, 1) != 1)
            kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(commandFd);
        ::close(answerFd);
    }

private:
    // Stays -1 until a fork, which lets the destructor return at once for an object that never
    // took a lock.
    pid_t pid = -1;
    int   commandFd = -1, answerFd = -1;
};

// Holds a forest, its table list and an open editor for one test. The saved members below copy the
// global settings while the fixture is constructed, which is before SetUp changes them.
class FteHooks : public ::testing::Test
{
protected:
    // One application for the whole suite, since it is attached once and not per test.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder temp;
    // Takes its value from temp, so it has to stay declared after it.
    fs::path dir = temp.path();
    std::unique_ptr<Forest> forest;
    MSDialog* editor = nullptr;

    Feature*              savedForest = gSettings.featureForest;
    QXLIB_LINKEDLISTNODE* savedList = gSettings.tableList;
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    UInt32 savedRights = gSettings.currentUser.iRights;
    bool   savedGraphics = gSettings.graphicsMode;
    Int32  savedNonGraphical = gSettings.iNonGraphical;
    DICTIONARY_SETTINGS_FTE savedFte = gSettings.dialog.fte;
    DICTIONARY_SETTINGS_FTM_SELECTED savedSelected = gSettings.dialog.ftm.selected;

    // The check for null is needed because the derived VORNEL fixture is a suite of its own: the
    // framework calls this function again for it, and both share the one static app.
    static void SetUpTestSuite()
    {
        if (!app)
            app = hostTesting::attachApplication(L"FTEHOOKSTEST", &mdlAppResources);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.User, "ann");
        // This right, together with the dictionary storage type above, is what lets the hooks lock
        // tables; the test without locks takes away one of the two at a time.
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINE_DICT_DIR", dir.wstring().c_str(), CFGVAR_LEVEL_User);
        // The editor opens over the tables of the global settings, so they have to be in place
        // before the dialog.
        load();
        // Passing a pointer sets the read-only state and passing null asks for it, so this clears
        // what an earlier test may have left.
        UInt8 off = 0;
        fteDialog_openedReadOnly(&off);
        editor = mdlDialog_open(0, FTEDIALOG_ID);
        ASSERT_NE(nullptr, editor);
        fteResources_insertMenus(editor);
        // From here the queues start empty, so the boxes, answers and events a test finds do not
        // stem from opening the editor.
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearEvents();
        hostTesting::clearBalloonsAndFills();
    }
    // Closes the editor the way the host does, with the list destroyed first and then the hook
    // that releases the locks. A test may already have lost its editor, in which case that part is
    // skipped.
    void TearDown() override
    {
        if (MSDialog* open = fteDialog_getDBP())
        {
            send(DITEM_MESSAGE_DESTROY);
            if (FEATURE_TABLE_INFO* roads = table(1))   // no question about changes on the way out
                roads->biModified = 0;
            if (FEATURE_TABLE_INFO* buildings = table(2))
                buildings->biModified = 0;
            DialogMessage close = dialogMessage(DIALOG_MESSAGE_BEFOREDESTROY);
            fteHooks_dialog(&close);
            mdlWindow_close(open, 0);
        }
        file_freeForestCopy();
        // Comes before the saved settings are put back, because it works on the global forest and
        // table list: with the old values in place it would destroy the list that belonged there
        // before the test.
        unload();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::resetCfgVars();
        gSettings.featureForest = savedForest;
        gSettings.tableList = savedList;
        gSettings.login = savedLogin;
        gSettings.currentUser.iRights = savedRights;
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
        gSettings.dialog.fte = savedFte;
        gSettings.dialog.ftm.selected = savedSelected;
        UInt8 off = 0;
        fteDialog_openedReadOnly(&off);
    }

    // Builds the forest and gives each of its roots an entry in the table list with name and root.
    // Inserting after index -1 adds at the end, so the list keeps the order of the roots.
    void load()
    {
        forest = std::make_unique<Forest>();
        roadsandbuildings::build(*forest);
        gSettings.featureForest = forest->head;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        for (Feature* root = forest->head; root; root = root->pNext)
        {
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, root->dialog.cNameA);
            info.pRoot = root;
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
    }
    // The Forest object owns the features, but the editor works on the global pointer and may have
    // exchanged what it points to. Clearing the global afterwards leaves no pointer to freed
    // features. A second call finds no forest and returns.
    void unload()
    {
        if (!forest)
            return;
        forest->head = gSettings.featureForest;   // a restore may have put another forest in place
        forest.reset();
        gSettings.featureForest = nullptr;
        qxList_destroy(&gSettings.tableList);
    }
    // Members count from 1: here 1 is ROADS and 2 is BUILDINGS.
    static FEATURE_TABLE_INFO* table(int index)
    {
        return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, index));
    }

    // The message starts as zeros, so the cancel flag of a closing is false until the hook sets
    // it.
    DialogMessage dialogMessage(int type)
    {
        DialogMessage m{};
        m.messageType = type;
        m.db = editor;
        m.dialogId = FTEDIALOG_ID;
        m.msgUnderstood = true;
        return m;
    }
    // the editor's opening as its hook sees it
    void openSteps()
    {
        DialogMessage init = dialogMessage(DIALOG_MESSAGE_INIT);
        fteHooks_dialog(&init);
        // The hook may close the dialog when the user declines the read-only mode; the fixture's
        // pointer is then dropped so that no test uses a closed window.
        if (!fteDialog_getDBP())
            editor = nullptr;
    }
    DialogItemMessage listMessage(int type)
    {
        return qmtest::itemMessage(editor, RTYPE_ListBox, FTEDIALOG_LISTBOX, type);
    }
    // Returns the message after the hook has seen it, so a caller can check what was changed in
    // it.
    DialogItemMessage send(int type)
    {
        DialogItemMessage m = listMessage(type);
        fteHooks_listBox(&m);
        return m;
    }
    fs::path lockOf(const char* name) const { return dir / (std::string(name) + ".lock"); }
    // A file that cannot be opened gives an empty string, which then fails the search for the
    // expected text.
    static std::string read(const fs::path& path)
    {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Recognises the warning by its title, because a question about trying the lock again may have
    // been shown as well. Null means the warning did not appear.
    static const hostTesting::MessageBoxRecord* lockedBox()
    {
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            if (box.title == L"Feature Table Locked")
                return &box;
        return nullptr;
    }
    // the row of the named feature in the editor's list
    int rowOf(const char* name)
    {
        RawItemHdr* box = fteDialog_getListBoxP();
        ListModel* model = mdlDialog_listBoxGetListModelP(box);
        for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
            if (std::strcmp(featureListBox_getFeatureByRow(box, row)->dialog.cNameA, name) == 0)
                return row;
        return -1;
    }
    // The first call clears the selection over the widest range of rows and columns, the second
    // selects the one row. Without the clearing, an earlier selection would stay part of it.
    void selectOnly(int row)
    {
        RawItemHdr* box = fteDialog_getListBoxP();
        mdlDialog_listBoxSelectCells(box, 0, INT_MAX, 0, INT_MAX, false, false);
        mdlDialog_listBoxSelectCells(box, row, row, 0, INT_MAX, true, false);
    }
    // Collects the numbers of the queued commands in order. The hooks queue a command and do not
    // run it, so this is where the effect of a key or click shows.
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
};

// ---- locks ----

TEST_F(FteHooks, OpeningLocksEveryTableAndClosingReleasesThem)
{
    openSteps();
    ASSERT_NE(nullptr, editor);
    for (const char* name : {"ROADS", "BUILDINGS"})
    {
        const std::string text = read(lockOf(name));
        EXPECT_NE(std::string::npos, text.find("USER=ann")) << name;
        EXPECT_NE(std::string::npos, text.find("COMPUTER=")) << name;
        EXPECT_NE(std::string::npos, text.find("DATE=")) << name;
    }
    EXPECT_NE(nullptr, table(1)->pLockFile);
    EXPECT_NE(nullptr, table(2)->pLockFile);
    EXPECT_FALSE(fteDialog_openedReadOnly(nullptr));
    EXPECT_EQ(nullptr, lockedBox());

    // held: another process finds the table locked
    std::vector<TChar> roads(lockOf("ROADS").replace_extension("dict").string().size() * 4 + 1);
    qxTChar_frommbs(roads.data(), lockOf("ROADS").replace_extension("dict").string().c_str(), roads.size() - 1);
    // The check runs in a second process to see the lock as another user would. The child reports
    // through its exit code, 0 for locked, since an expectation that failed in there would not
    // reach this process.
    pid_t child = fork();
    if (child == 0)
        _exit(qxFile_checkLockFile(roads.data(), nullptr, nullptr, nullptr) == QXFILE_LOCKFILE_Locked ? 0 : 1);
    int status = -1;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    DialogMessage close = dialogMessage(DIALOG_MESSAGE_BEFOREDESTROY);
    fteHooks_dialog(&close);
    EXPECT_FALSE(close.u.beforeDestroy.cancel);
    EXPECT_FALSE(fs::exists(lockOf("ROADS")));
    EXPECT_FALSE(fs::exists(lockOf("BUILDINGS")));
    EXPECT_EQ(nullptr, table(1)->pLockFile);
}

TEST_F(FteHooks, ATableAnotherUserHoldsOpensTheEditorReadOnly)
{
    struct Case { bool suppressed; bool boxShown; } cases[] = {{false, true}, {true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.suppressed ? "warning suppressed" : "warning shown");
        // Lives for one pass of the loop, so its destructor frees ROADS before the next pass takes
        // it again.
        OtherUser bob;
        ASSERT_TRUE(bob.take(dir / "ROADS.dict"));
        gSettings.dialog.fte.bSuppressLockWarning = c.suppressed;
        UInt8 off = 0;
        fteDialog_openedReadOnly(&off);
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // no retry of the held lock
        hostTesting::pushAnswer(ACTIONBUTTON_OK);
        openSteps();
        ASSERT_NE(nullptr, editor);
        EXPECT_TRUE(fteDialog_openedReadOnly(nullptr));
        EXPECT_FALSE(tools_allowFeatureEdit());
        const hostTesting::MessageBoxRecord* box = lockedBox();
        // The two cases differ in the warning box alone. With the warning suppressed the editor
        // still ends up read-only.
        ASSERT_EQ(c.boxShown, box != nullptr);
        if (box)
        {
            EXPECT_EQ(L"WARNING: Could not get an exclusive lock for table 'ROADS'.\n\nThis probably means another "
                      L"user is currently editing the table. The Feature Table Editor will now open in read-only "
                      L"mode.",
                      box->text);
        }
        EXPECT_EQ(nullptr, table(1)->pLockFile);
        EXPECT_NE(nullptr, table(2)->pLockFile);   // the later table is still locked

        // a refresh of the manager with its own read-only option off keeps the editor read-only
        gSettings.dialog.ftm.biOpenReadOnly = 0;
        ftmDialog_updateDialog(nullptr, false);
        EXPECT_TRUE(fteDialog_openedReadOnly(nullptr));

        // Releases the lock on BUILDINGS that this pass obtained, so the next pass starts without
        // one.
        DialogMessage close = dialogMessage(DIALOG_MESSAGE_BEFOREDESTROY);
        fteHooks_dialog(&close);
        EXPECT_FALSE(fs::exists(lockOf("BUILDINGS")));
    }
}

TEST_F(FteHooks, CancelOnALockedTableLeavesNoLockBehind)
{
    OtherUser bob;
    // Bob holds the second table, so ROADS has already been locked when the refusal comes. This is
    // what makes the test show that a lock taken earlier is given back.
    ASSERT_TRUE(bob.take(dir / "BUILDINGS.dict"));
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // no retry
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // do not open read-only
    openSteps();
    EXPECT_EQ(nullptr, fteDialog_getDBP());
    EXPECT_NE(nullptr, lockedBox());
    EXPECT_FALSE(fs::exists(lockOf("ROADS")));
    EXPECT_EQ(nullptr, table(1)->pLockFile);
    EXPECT_EQ(nullptr, table(2)->pLockFile);
}

TEST_F(FteHooks, ClosingWaitsForTheChangesToBeSettled)
{
    openSteps();
    ASSERT_NE(nullptr, editor);
    // Keeps a copy of the forest as it was, for the later answer No to go back to.
    ASSERT_EQ(QX_SUCCESS, file_keepForestCopy());
    // An unsaved change in one table is enough to bring up the question on closing.
    table(1)->biModified = 1;

    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    DialogMessage cancelled = dialogMessage(DIALOG_MESSAGE_BEFOREDESTROY);
    fteHooks_dialog(&cancelled);
    // Cancel is passed to the host through this flag. The editor stays open, so both tables must
    // remain locked for further editing.
    EXPECT_TRUE(cancelled.u.beforeDestroy.cancel);
    EXPECT_TRUE(fs::exists(lockOf("ROADS")));
    EXPECT_TRUE(fs::exists(lockOf("BUILDINGS")));
    EXPECT_NE(nullptr, table(1)->pLockFile);

    // the host keeps a dialog whose hook cancels its closing
    gSettings.dialog.fte.iLastWinWidth = 0;
    // No gives up the changes, so this time closing goes ahead and the locks go.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    DialogMessage discarded = dialogMessage(DIALOG_MESSAGE_BEFOREDESTROY);
    fteHooks_dialog(&discarded);
    EXPECT_FALSE(discarded.u.beforeDestroy.cancel);
    EXPECT_FALSE(fs::exists(lockOf("ROADS")));
    EXPECT_FALSE(fs::exists(lockOf("BUILDINGS")));
}

TEST_F(FteHooks, NoLocksOutsideTheDictionaryFolderOrWithoutTheRight)
{
    // Each case takes away one of the two conditions and keeps the other: first the storage is a
    // database, then the right to edit is missing.
    struct Case { Int32 storage; UInt32 rights; } cases[] = {
        {STORAGE_MODE_DATABASE, USERS_RIGHT_EditStandard},
        {STORAGE_MODE_DICTIONARY, 0},
    };
    for (const Case& c : cases)
    {
        gSettings.login.Type = c.storage;
        gSettings.currentUser.iRights = c.rights;
        openSteps();
        ASSERT_NE(nullptr, editor);
        EXPECT_FALSE(fs::exists(lockOf("ROADS"))) << c.storage << " " << c.rights;
        EXPECT_EQ(nullptr, table(1)->pLockFile);
    }
}

TEST_F(FteHooks, AResizeBelowTheSmallestSizeIsRaisedAndKept)
{
    // The smallest size is 372 by 420 in dialog units and is converted to pixels, because the
    // window message carries pixels.
    const int minW = mdlDialog_toPixels(editor, 372), minH = mdlDialog_toPixels(editor, 420);
    // Width and height are raised independently: a request of minW + 50 by 5 keeps its width and
    // gets minH as height. With kind 4 the 10 by 10 passes unchanged and is not remembered.
    struct Case { int width, height, kind; int wantW, wantH; bool stored; } cases[] = {
        {10, 10, 0, minW, minH, true},
        {minW + 50, 5, 0, minW + 50, minH, true},
        {minW + 7, minH + 9, 0, minW + 7, minH + 9, true},
        {10, 10, 4, 10, 10, false},   // a resize without a new layout is left alone
    };
    for (const Case& c : cases)
    {
        // No case asks for -1, so finding it afterwards proves that nothing was stored.
        gSettings.dialog.fte.iLastWinWidth = gSettings.dialog.fte.iLastWinHeight = -1;
        DialogMessage m = dialogMessage(DIALOG_MESSAGE_WINDOWMOVING);
        m.u.windowMoving.newWidth = c.width;
        m.u.windowMoving.newHeight = c.height;
        m.u.windowMoving.whichCorners = c.kind;
        fteHooks_dialog(&m);
        EXPECT_EQ(c.wantW, m.u.windowMoving.newWidth) << c.width;
        EXPECT_EQ(c.wantH, m.u.windowMoving.newHeight) << c.height;
        EXPECT_EQ(c.stored ? c.wantW : -1, gSettings.dialog.fte.iLastWinWidth);
        EXPECT_EQ(c.stored ? c.wantH : -1, gSettings.dialog.fte.iLastWinHeight);
    }
}

// ---- the feature list ----

TEST_F(FteHooks, ControlKeysQueueCopyCutAndPaste)
{
    // Has the hook set up the list before the keys are sent to it.
    send(DITEM_MESSAGE_CREATE);
    // The hook goes by the key code modulo 32: a plain c is 99, which leaves 3, the same as
    // Ctrl+C. In the same way 24 stands for X and 22 for V. Codes that mean nothing to the list
    // are reported as not understood and queue no command.
    struct Case { int key; bool understood; std::vector<UInt64> commands; } cases[] = {
        {3, true, {FTECOMMANDS_CMD_CopyRows}},
        {24, true, {FTECOMMANDS_CMD_CutRows}},
        {22, true, {FTECOMMANDS_CMD_PasteRows}},
        {'c', true, {FTECOMMANDS_CMD_CopyRows}},   // the code modulo 32
        {1, false, {}},
        {26, false, {}},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearEvents();
        DialogItemMessage m = listMessage(DITEM_MESSAGE_KEYPRESS);
        m.u.keystroke.keystroke = c.key;
        fteHooks_listBox(&m);
        EXPECT_EQ(c.understood, m.msgUnderstood) << c.key;
        EXPECT_EQ(c.commands, queued()) << c.key;
    }
}

TEST_F(FteHooks, DoubleClickOpensAGroupOrTheFeaturesOptions)
{
    send(DITEM_MESSAGE_CREATE);
    const int kerbs = rowOf("Kerbs");
    ASSERT_GE(kerbs, 0);
    Feature* group = featureListBox_getFeatureByRow(fteDialog_getListBoxP(), kerbs);
    // Kept for comparison, so the test holds whether the group starts open or closed; the double
    // click has to change the flag either way.
    const UInt32 before = group->iFlags & QXFEATURE_FLAG_FolderOpen;
    selectOnly(kerbs);
    DialogItemMessage click = listMessage(DITEM_MESSAGE_BUTTON);
    // The hook is given the release of the button together with a click count of 2. The same
    // message serves all three clicks of the test.
    click.u.button.buttonTrans = BUTTONTRANS_UP;
    click.u.button.clicked = 2;
    fteHooks_listBox(&click);
    EXPECT_NE(before, group->iFlags & QXFEATURE_FLAG_FolderOpen);
    EXPECT_TRUE(queued().empty());

    // Looked up after the group was toggled, since opening or closing a group shifts the rows
    // below it.
    const int centre = rowOf("Centre Line");
    ASSERT_GE(centre, 0);
    selectOnly(centre);
    fteHooks_listBox(&click);
    EXPECT_EQ(std::vector<UInt64>{FTECOMMANDS_CMD_ShowOptions}, queued());

    // a single click does nothing
    hostTesting::clearEvents();
    click.u.button.clicked = 1;
    fteHooks_listBox(&click);
    EXPECT_TRUE(queued().empty());
}

TEST_F(FteHooks, BalloonsShowThePathAndTheDescriptionByMode)
{
    send(DITEM_MESSAGE_CREATE);
    Feature* kerb = nullptr;
    const int kerbs = rowOf("Kerbs");
    ASSERT_GE(kerbs, 0);
    // Kerb sits inside the group Kerbs and has no row while that is closed. Setting the flag alone
    // does not rebuild the list, so it is destroyed and created again below before Kerb's row is
    // looked up.
    featureListBox_getFeatureByRow(fteDialog_getListBoxP(), kerbs)->iFlags |= QXFEATURE_FLAG_FolderOpen;
    send(DITEM_MESSAGE_DESTROY);
    send(DITEM_MESSAGE_CREATE);
    const int row = rowOf("Kerb");
    ASSERT_GE(row, 0);
    kerb = featureListBox_getFeatureByRow(fteDialog_getListBoxP(), row);

    // Mode 0 shows nothing, 1 the path, 2 the path while a filter text is set, and 3 the path with
    // the description. A description that is empty or merely repeats the name adds no second line.
    struct Case { Int16 mode; const char* filter; const char* description; const wchar_t* text; } cases[] = {
        {0, "", "Kerb line", nullptr},
        {2, "", "Kerb line", nullptr},                          // only while filtering
        {2, "Ke", "Kerb line", L"Full Path: ROADS.Kerbs.Kerb"},
        {1, "", "Kerb line", L"Full Path: ROADS.Kerbs.Kerb"},
        {3, "", "Kerb line", L"Full Path: ROADS.Kerbs.Kerb\nDescription: Kerb line"},
        {3, "", "Kerb", L"Full Path: ROADS.Kerbs.Kerb"},         // a description equal to the name
        {3, "", "", L"Full Path: ROADS.Kerbs.Kerb"},
    };
    for (const Case& c : cases)
    {
        // Each case must find its own balloon and not that of the case before.
        hostTesting::clearBalloonsAndFills();
        gSettings.dialog.fte.balloon.sListRowMode = c.mode;
        std::strcpy(gSettings.dialog.fte.filter.cStringFilterA, c.filter);
        // Written straight into the feature. The forest belongs to this test and goes with it, so
        // the text need not be put back.
        std::strcpy(kerb->dialog.cDescrA, c.description);
        DialogItemMessage m = listMessage(DITEM_MESSAGE_BALLOON);
        m.u.balloon.row = row;
        fteHooks_listBox(&m);
        // A null text in the case stands for no balloon at all, which is different from an empty
        // one.
        if (!c.text)
            EXPECT_TRUE(hostTesting::balloons().empty()) << c.mode << " '" << c.filter << "'";
        else
        {
            ASSERT_EQ(1u, hostTesting::balloons().size()) << c.mode;
            EXPECT_EQ(c.text, hostTesting::balloons()[0].text);
        }
    }
}

// ---- the VORNEL status entry ----

class FteHooksVORNEL : public FteHooks
{
protected:
    void SetUp() override
    {
        FteHooks::SetUp();
        freshMenu();
    }
    // the menu the entry goes into, without the entry
    void freshMenu()
    {
        // Puts an empty menu with the expected id on the menu bar, after deleting the one from the
        // case before. The entry counts of the tests depend on this clean start.
        static const PulldownMenuRsc table = {FTEHOOKS_MENU_VORNEL, L"VORNEL", nullptr, 0};
        if (menu())
            mdlDialog_menuBarDeleteMenu(bar(), RTYPE_PulldownMenu, FTEHOOKS_MENU_VORNEL);
        ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar(), &table, -1));
    }
    RawItemHdr* bar()
    {
        return mdlDialog_itemGetByTypeAndId(editor, RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, 0)->rawItemP;
    }
    MenuRef* menu() { return mdlDialog_menuBarFindMenu(bar(), RTYPE_PulldownMenu, FTEHOOKS_MENU_VORNEL); }
    // Gives the position in the menu, or -1 while the entry is missing.
    int entry() { return mdlDialog_menuBarFindItem(menu(), FTEHOOKS_MENUITEM_VORNELStatus); }
};

TEST_F(FteHooksVORNEL, TheEntryIsAddedForALoggedInEditorMarkedByTheTable)
{
    // A mark of 2 belongs to a table with the flag set and 1 to a table without it. The -1 is no
    // mark; it says that no entry may appear, because the login or the right is missing.
    struct Case { bool login; UInt32 rights; Int32 vornel; int mark; } cases[] = {
        {true, USERS_RIGHT_EditStandard, 1, 2},
        {true, USERS_RIGHT_EditStandard, 0, 1},
        {false, USERS_RIGHT_EditStandard, 1, -1},
        {true, 0, 1, -1},
    };
    for (const Case& c : cases)
    {
        freshMenu();
        gSettings.login.bDisciplineLoggedIn = c.login;
        gSettings.currentUser.iRights = c.rights;
        gSettings.dialog.ftm.selected.iIsVORNEL = c.vornel;
        const int items = mdlDialog_menuGetItemCount(menu());
        fteHooks_insertVORNELStatusMenuItem();
        if (c.mark < 0)
        {
            EXPECT_EQ(-1, entry());
            EXPECT_EQ(items, mdlDialog_menuGetItemCount(menu()));
            continue;
        }
        ASSERT_GE(entry(), 0);
        // Two more items, as a separator goes in along with the entry.
        EXPECT_EQ(items + 2, mdlDialog_menuGetItemCount(menu()));
        EXPECT_EQ(c.mark, mdlDialog_textPDMItemGetMark(menu(), entry()));
        // A repeated call must find the existing entry and leave the count alone, or reopening
        // would pile up entries.
        fteHooks_insertVORNELStatusMenuItem();   // once only
        EXPECT_EQ(items + 2, mdlDialog_menuGetItemCount(menu()));
    }
}

TEST_F(FteHooksVORNEL, ChoosingTheEntryTogglesTheSelectedTable)
{
    // The menu is there but has no entry, which is reported as not found and not as success.
    EXPECT_EQ(MDLERR_NOTFOUND, fteHooks_processVORNELMenu());   // no entry yet
    fteHooks_insertVORNELStatusMenuItem();
    ASSERT_GE(entry(), 0);
    DICTIONARY_SETTINGS_FTM_SELECTED& selected = gSettings.dialog.ftm.selected;
    selected.iIsVORNEL = 0;
    // Cleared so that the check further down shows the choice itself marking the table as changed.
    selected.biModified = false;
    EXPECT_EQ(QX_SUCCESS, fteHooks_processVORNELMenu());
    EXPECT_EQ(1, selected.iIsVORNEL);
    // Flag, text and menu mark are three copies of one state, and the test follows them through
    // both directions of the toggle.
    EXPECT_STREQ("VORNEL=True", selected.cIsVORNELA);
    EXPECT_EQ(2, mdlDialog_textPDMItemGetMark(menu(), entry()));
    EXPECT_TRUE(selected.biModified);
    EXPECT_EQ(QX_SUCCESS, fteHooks_processVORNELMenu());
    EXPECT_EQ(0, selected.iIsVORNEL);
    EXPECT_STREQ("VORNEL=False", selected.cIsVORNELA);
    EXPECT_EQ(1, mdlDialog_textPDMItemGetMark(menu(), entry()));

    // without a login nothing changes
    selected.biModified = false;
    gSettings.login.bDisciplineLoggedIn = false;
    // Without a login the call still reports success, so the caller cannot tell from the result
    // that the table was left as it was.
    EXPECT_EQ(QX_SUCCESS, fteHooks_processVORNELMenu());
    EXPECT_EQ(0, selected.iIsVORNEL);
    EXPECT_FALSE(selected.biModified);
}

// ---- the line-style picker by level ----

const DialogItemRsc kPickerItems[] = {{RTYPE_ComboBox, 38010, {5, 5, 120, 20}, L"Style", nullptr, 0, 0, 0, nullptr, 0}};
// A dialog with a single combo box. It points to the item array, so both stay at namespace scope,
// and the count at the end has to follow the array's length.
const DialogBoxRsc kPickerDialog = {321, L"Pickers", 0, 0, {0, 0, 200, 100}, kPickerItems, 1};
const MdlResourceEntry kPickerEntries[] = {{RTYPE_DialogBox, 321, &kPickerDialog, sizeof kPickerDialog}};
const MdlResourceTable kPickerResources = {kPickerEntries, 1};

// Opens the one-item dialog over a drawing with three levels: one with the numbered style 2, one
// with the named style Fence and one with a very long style name. The list of the combo box is
// left to the tests, since one of them needs the picker without it.
class StylePicker : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        app = hostTesting::attachApplication(L"FTEPICKERTEST", &kPickerResources);
        db = mdlDialog_open(0, 321);
        ASSERT_NE(nullptr, db);
        combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, 38010, 0)->rawItemP;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 100, L"Fence", nullptr, 0));
        addLevel(L"Dotted", 13, 2);
        addLevel(L"Boundary", 14, 100);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 101,
                                                       (L"Kerb-" + std::wstring(50, L'k')).c_str(), nullptr, 0));
        addLevel(L"LongStyle", 15, 101);
    }
    void TearDown() override
    {
        // The call takes the dialog and the model, so it has to come before the window is closed
        // and the drawing is torn down.
        qxComboBox_setListModel(db, combo, model3d, 0, false, 1, nullptr);
        mdlWindow_close(db, 0);
        hostTesting::unloadApplication(app, 0);
        DgnFixture::TearDown();
    }
    // Creates a level and sets its symbology in one go. Colour and weight are the same for each
    // level, because the tests compare line styles only.
    void addLevel(const wchar_t* name, UInt32 code, Int32 style)
    {
        LevelId id = 0;
        UInt32 colour = 1, weight = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, name, code, &id));
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, id, &colour, &style, &weight));
    }
    // the level's style the ByLevel row carries (the line-style field)
    Int32 byLevelStyle()
    {
        ListModel* m = mdlDialog_comboBoxGetListModelP(combo);
        // A value that is neither a style nor the -1 used in the cases, so a picker without a list
        // cannot pass for a correct one.
        Int32 shown = -99;
        if (m)
            mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(m, 0), 0), 1, &shown);
        return shown;
    }
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    RawItemHdr* combo = nullptr;
};

TEST_F(StylePicker, AByLevelStyleFollowsTheLevel)
{
    // The shown member is the style that row 0 must carry, and row is the selected row, -1 for
    // none. For the long name the sum is 55 characters, 9 for the ending with its two spaces and
    // one terminator: 65, one more than the 64 bytes of the buffer, so the name is shortened and
    // the ending stays whole.
    struct Case { const char* level; const char* style; Int32 shown; const char* text; int row; } cases[] = {
        {"Dotted", "ByLevel", 2, "(2) ByLevel", 0},
        {"Boundary", "ByLevel", 100, "Fence  ByLevel", 0},
        {"Boundary", "(2) ByLevel", 100, "Fence  ByLevel", 0},   // an older ByLevel text
        {"Dotted", "3", 2, "3", -1},                             // a fixed style stays, the list follows
        {"Nowhere", "ByLevel", -1, "(0) ByLevel", 0},            // -1: the list stays as built
        // a 55-character style name gives way to the word ByLevel
        {"LongStyle", "ByLevel", 101, "Kerb-kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk  ByLevel", 0},
    };
    for (const Case& c : cases)
    {
        // Built again for each case, as the call under test changes the style stored in row 0.
        ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, QXCOMBOBOX_LINESTYLES, true, 1, nullptr));
        // The level Nowhere does not exist, so for it the row has to keep the value it had right
        // after building.
        const Int32 built = byLevelStyle();
        char style[64] = {};
        std::strcpy(style, c.style);
        EXPECT_EQ(QX_SUCCESS, fteHooks_synchLineStyleByLevel(combo, style, c.level, model3d)) << c.level;
        EXPECT_EQ(c.shown < 0 ? built : c.shown, byLevelStyle()) << c.level;
        EXPECT_STREQ(c.text, style) << c.level;
        EXPECT_EQ(c.row, mdlDialog_comboBoxGetIndex(combo)) << c.level;
    }
}

TEST_F(StylePicker, MissingArgumentsOrAListlessPickerAreRefused)
{
    char style[64] = "ByLevel";
    // SetUp leaves the picker without a list, and this call has to come before the next line gives
    // it one.
    EXPECT_EQ(QX_ERROR, fteHooks_synchLineStyleByLevel(combo, style, "Dotted", model3d));   // no list yet
    EXPECT_STREQ("ByLevel", style);
    ASSERT_EQ(0, qxComboBox_setListModel(db, combo, model3d, QXCOMBOBOX_LINESTYLES, true, 1, nullptr));
    // From here the list is present and one argument at a time is null, so each refusal can be
    // traced to that argument. The style text must survive all of them.
    EXPECT_EQ(QX_ERROR, fteHooks_synchLineStyleByLevel(nullptr, style, "Dotted", model3d));
    EXPECT_EQ(QX_ERROR, fteHooks_synchLineStyleByLevel(combo, nullptr, "Dotted", model3d));
    EXPECT_EQ(QX_ERROR, fteHooks_synchLineStyleByLevel(combo, style, nullptr, model3d));
    EXPECT_EQ(QX_ERROR, fteHooks_synchLineStyleByLevel(combo, style, "Dotted", nullptr));
    EXPECT_STREQ("ByLevel", style);
}

} // namespace ftehookstest

namespace ftehookstest {

// ---- the text and dimension style combo boxes ----

const DialogItemRsc kStyleItems[] = {
    {RTYPE_ComboBox, 38012, {5, 5, 120, 20}, L"Text style", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38013, {5, 30, 120, 20}, L"Dimension style", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38008, {5, 55, 120, 20}, L"Colour", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, 38111, {5, 80, 120, 20}, L"Design and model", nullptr, 0, 0, 0, nullptr, 0},
};
// The item count is computed from the array, so adding a combo box above needs no change here.
const DialogBoxRsc kStyleDialog = {322, L"Styles", 0, 0, {0, 0, 200, 110}, kStyleItems,
                                   int(sizeof kStyleItems / sizeof kStyleItems[0])};
const MdlResourceEntry kStyleEntries[] = {{RTYPE_DialogBox, 322, &kStyleDialog, sizeof kStyleDialog}};
const MdlResourceTable kStyleResources = {kStyleEntries, 1};

// Opens a dialog with the four combo boxes and sends their messages to the shared hook, which
// tells them apart by item id. What the hook reads and writes is the global symbologyDialog.
class StyleCombos : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        app = hostTesting::attachApplication(L"FTESTYLETEST", &kStyleResources);
        db = mdlDialog_open(0, 322);
        ASSERT_NE(nullptr, db);
    }
    void TearDown() override
    {
        // Put back before the window closes and whether or not the test passed.
        symbologyDialog = *saved;
        mdlWindow_close(db, 0);
        hostTesting::unloadApplication(app, 0);
        DgnFixture::TearDown();
    }
    DialogItemMessage send(Int32 id, int type)
    {
        DialogItemMessage m = qmtest::itemMessage(db, RTYPE_ComboBox, id, type);
        fteHooks_comboBox(&m);
        return m;
    }
    void choose(Int32 id)
    {
        DialogItemMessage m = qmtest::itemMessage(db, RTYPE_ComboBox, id, DITEM_MESSAGE_STATECHANGED);
        // Marks the message as a real change by the user; choose is the helper for a selection,
        // and send for messages that carry no extra data.
        m.u.stateChanged.reallyChanged = 1;
        fteHooks_comboBox(&m);
        EXPECT_TRUE(m.msgUnderstood);
    }
    MdlDescP app = nullptr;
    MSDialog* db = nullptr;
    // Copied while the fixture is constructed, so it holds the global values from before the test.
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> saved = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(symbologyDialog);
};

TEST_F(StyleCombos, ATextStyleSuppliesTheTextValues)
{
    TextParamWide params{};
    params.lineSpacing = 500;
    // An entry with width 2000, height 3000 and, through params, a line spacing of 500; the
    // expected values below are these three numbers after conversion.
    const std::vector<UInt8> entry = hostTesting::textStyleEntry(params, 2000, 3000);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 5, L"STD", entry.data(),
                                                   int(entry.size())));
    const double uors = mdlModelRef_getUorPerMaster(model3d);
    ASSERT_GT(uors, 0);
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    // The name is found without regard to case, so std reads STD. The last two must leave the
    // feature's text values as they are.
    struct Case { const char* style; bool read; } cases[] = {{"STD", true}, {"std", true}, {"none", false},
                                                               {"Missing", false}};
    for (const Case& c : cases)
    {
        std::strcpy(r.cTextStyleA, c.style);
        // No style gives -1, so the value shows afterwards whether the hook wrote anything.
        r.dTextWidth = r.dTextHeight = r.dLineSpacing = -1;
        r.iColour = 6;
        r.iTextColour = 9;
        r.iTextColourDiffers = 1;
        choose(38012);
        if (!c.read)
        {
            EXPECT_EQ(-1, r.dTextWidth) << c.style;
            EXPECT_EQ(1, r.iTextColourDiffers) << c.style;
            continue;
        }
        // Width and height are multiplied by the units per master unit, while the line spacing is
        // divided by them. With 1000 units the results would be 2000000, 3000000 and 0.5.
        EXPECT_DOUBLE_EQ(2000 * uors, r.dTextWidth) << c.style;
        EXPECT_DOUBLE_EQ(3000 * uors, r.dTextHeight) << c.style;
        EXPECT_DOUBLE_EQ(500 / uors, r.dLineSpacing) << c.style;
        EXPECT_EQ(0, r.dSlant) << c.style;
        // a style without a colour of its own: the override is the required colour
        EXPECT_EQ(0, r.iTextColourDiffers) << c.style;
        EXPECT_EQ(6, r.iTextColour) << c.style;
    }
}

TEST_F(StyleCombos, TheColourComboShowsAndReadsBackTheColour)
{
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    r.cLevelNameA[0] = 0;
    send(38008, DITEM_MESSAGE_CREATE);
    for (UInt32 colour : {5u, 12u})
    {
        // Set in the feature first; synchronizing then has to carry it to the combo box, the
        // opposite way to the choice tested further down.
        r.iColour = colour;
        EXPECT_TRUE(send(38008, DITEM_MESSAGE_SYNCHRONIZE).msgUnderstood);
        int shown = -1;
        qxDialog_itemGetValueInt(&shown, db, 38008, RTYPE_ComboBox);
        EXPECT_EQ(int(colour), shown);
    }

    // the user's choice comes back with its RGB
    RgbColorDef table[256] = {};
    ASSERT_EQ(SUCCESS, mdlColor_getColorTable(table, model3d));
    RawItemHdr* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, 38008, 0)->rawItemP;
    ListModel* rows = mdlDialog_comboBoxGetListModelP(combo);
    ASSERT_NE(nullptr, rows);
    int nine = -1;
    // Searches for colour 9 by the value in the cell, because the row number need not equal the
    // colour number. The loop stops at the first hit.
    for (int row = 0; nine < 0 && row < mdlListModel_getRowCount(rows); ++row)
    {
        long value = -1;
        mdlListCell_getLongValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(rows, row), 0), &value);
        if (value == 9)
            nine = row;
    }
    ASSERT_GE(nine, 0);
    mdlDialog_comboBoxSetIndex(combo, nine, false);
    // Overwritten with 1 so that the components checked below must come from the choice.
    r.rgbColour[0] = r.rgbColour[1] = r.rgbColour[2] = 1;
    choose(38008);
    EXPECT_EQ(9u, r.iColour);
    EXPECT_EQ(table[9].red, r.rgbColour[0]);
    EXPECT_EQ(table[9].green, r.rgbColour[1]);
    EXPECT_EQ(table[9].blue, r.rgbColour[2]);
    send(38008, DITEM_MESSAGE_DESTROY);
}

TEST_F(StyleCombos, TheDesignAndModelComboListsTheModels)
{
    char* name = symbologyDialog.required.cModelNameA;
    // An empty name lets the creation fill in the active file and model, which the check for the
    // file name relies on.
    name[0] = 0;
    EXPECT_TRUE(send(38111, DITEM_MESSAGE_CREATE).msgUnderstood);
    RawItemHdr* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, 38111, 0)->rawItemP;
    ListModel* models = mdlDialog_comboBoxGetListModelP(combo);
    ASSERT_NE(nullptr, models);
    std::vector<std::wstring> rows;
    for (int row = 0; row < mdlListModel_getRowCount(models); ++row)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(models, row), 0);
        rows.push_back(mdlListCell_getStringValue(cell));
    }
    EXPECT_EQ((std::vector<std::wstring>{L"Default", L"Plan"}), rows);
    EXPECT_NE(nullptr, std::strstr(name, "drawing.dgn")) << name;   // the active file and model
    EXPECT_TRUE(send(38111, DITEM_MESSAGE_DESTROY).msgUnderstood);
    // Destroying the item must also take the list off the combo box, so the creation that follows
    // builds a new one.
    EXPECT_EQ(nullptr, mdlDialog_comboBoxGetListModelP(combo));

    // a name the feature has stays
    std::strcpy(name, ",Plan");
    send(38111, DITEM_MESSAGE_CREATE);
    EXPECT_STREQ(",Plan", name);
    send(38111, DITEM_MESSAGE_DESTROY);
}

TEST_F(StyleCombos, NoDimensionStyleIsStoredAsStyleNone)
{
    QXLIB_ELEMENTSYMBOLOGY& r = symbologyDialog.required;
    // An empty name and the text for no style have to end up as the same stored text, so later
    // code has one form to compare with.
    for (const char* name : {"", "Style (none)"})
    {
        std::strcpy(r.cDimStyleA, name);
        choose(38013);
        EXPECT_STREQ("Style (none)", r.cDimStyleA) << "'" << name << "'";
    }
}

} // namespace ftehookstest

namespace ftehookstest {

// ---- the option dialogs' tab pages ----

TEST(FteHooksTabPages, EachOptionDialogKeepsItsLastPage)
{
    const DICTIONARY_SETTINGS_FTE saved = gSettings.dialog.fte;
    // Dialogs 4 and 8 share one setting. Dialog 99 has none; its request must still be marked as
    // handled, but no value is checked.
    struct Case { Int32 dialog; Int32* kept; } cases[] = {
        {2, &gSettings.dialog.fte.iLastCellTabPage},   {3, &gSettings.dialog.fte.iLastTextTabPage},
        {4, &gSettings.dialog.fte.iLastLinearTabPage}, {8, &gSettings.dialog.fte.iLastLinearTabPage},
        {48, &gSettings.dialog.fte.iLastDimTabPage},   {99, nullptr},
    };
    auto message = [](Int32 dialog, int type) {
        DialogItemMessage m{};
        m.messageType = type;
        m.dialogId = dialog;
        m.itemIndex = -1;
        m.msgUnderstood = true;
        return m;
    };
    for (const Case& c : cases)
    {
        gSettings.dialog.fte = saved;
        // Zero differs from the page 3 that is set below, so a setting left untouched is noticed.
        if (c.kept)
            *c.kept = 0;
        DialogItemMessage init = message(c.dialog, DITEM_MESSAGE_INIT);
        fteHooks_tabPageList(&init);
        DialogItemMessage set = message(c.dialog, DITEM_MESSAGE_SETSTATE);
        set.u.value.value.formatType = FMT_LONG;
        set.u.value.value.value.lVal = 3;
        fteHooks_tabPageList(&set);
        DialogItemMessage get = message(c.dialog, DITEM_MESSAGE_GETSTATE);
        fteHooks_tabPageList(&get);
        EXPECT_TRUE(get.u.value.hookHandled) << c.dialog;
        if (c.kept)
        {
            EXPECT_EQ(3, *c.kept) << c.dialog;
            EXPECT_EQ(3, get.u.value.value.value.lVal) << c.dialog;
        }
        // once the pages are gone a value set is not kept
        DialogItemMessage destroy = message(c.dialog, DITEM_MESSAGE_DESTROY);
        fteHooks_tabPageList(&destroy);
        // Reuses the earlier message with page 1. A 3 that is still there shows that the value
        // sent after the destroy was ignored.
        set.u.value.value.value.lVal = 1;
        fteHooks_tabPageList(&set);
        if (c.kept)
        {
            EXPECT_EQ(3, *c.kept) << c.dialog;
        }
    }
    gSettings.dialog.fte = saved;
}

} // namespace ftehookstest

namespace ftehookstest {

// ---- the filter-mode buttons of the editor and of the Conform dialog ----

const DialogItemRsc kModeEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 120, 100}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, 36434, {5, 110, 120, 12}, L"Filter", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 35373, {5, 125, 60, 12}, L"Name", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 39966, {130, 110, 20, 12}, L"Clear", nullptr, 0, 0, 0, nullptr, 0},
};
const DialogItemRsc kModeConformItems[] = {
    {RTYPE_Text, 36605, {5, 5, 120, 12}, L"Filter", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, 35373, {5, 20, 60, 12}, L"Name", nullptr, 0, 0, 0, nullptr, 0},
};
// Uses the editor's dialog id with just the four items that the filter code touches, so the hooks
// meet an editor without its full resource. The Conform dialog below is reduced in the same way,
// and both tests of the filter share these tables.
const DialogBoxRsc kModeEditor = {FTEDIALOG_ID, L"Editor", 0, 0, {0, 0, 200, 150}, kModeEditorItems, 4};
const DialogBoxRsc kModeConform = {30, L"Conform", 0, 0, {0, 0, 200, 60}, kModeConformItems, 2};
const MdlResourceEntry kModeEntries[] = {{RTYPE_DialogBox, FTEDIALOG_ID, &kModeEditor, sizeof kModeEditor},
                                         {RTYPE_DialogBox, 30, &kModeConform, sizeof kModeConform}};
const MdlResourceTable kModeResources = {kModeEntries, 2};

TEST(FteHooksFilterMode, TheEditorTakesTheModeAndTheConformDialogEnablesItsFilter)
{
    const DICTIONARY_SETTINGS_FTE_FILTER savedFilter = gSettings.dialog.fte.filter;
    const Int32 savedMode = gSettings.dialog.draft.iActiveFilter;
    const bool  savedOn = gSettings.dialog.conform.filter.biOn;
    MdlDescP app = hostTesting::attachApplication(L"FTEMODETEST", &kModeResources);
    hostTesting::setCurrentApplication(app);
    MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
    MSDialog* conform = mdlDialog_open(0, 30);
    ASSERT_NE(nullptr, editor);
    ASSERT_NE(nullptr, conform);
    // Sends the same toggle button for both dialogs. The hook can tell them apart only by the
    // dialog the message comes from, and that is what this test is about.
    auto change = [](MSDialog* db) {
        DialogItemMessage m = qmtest::itemMessage(db, RTYPE_ToggleButton, 35373, DITEM_MESSAGE_STATECHANGED);
        m.u.stateChanged.reallyChanged = 1;
        draftHooks_textHook(&m);
    };
    auto enabled = [](MSDialog* db, Int32 id) {
        return mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, id, 0)->itemIndex);
    };
    // The editor's text field needs a mode other than 0. The field of the Conform dialog needs its
    // own filter switched on as well, so mode 3 with that filter off enables the first and not the
    // second.
    struct Case { Int32 mode; bool conformFilterOn; bool editorText; bool conformText; } cases[] = {
        {2, true, true, true}, {0, true, false, false}, {3, false, true, false},
    };
    for (const Case& c : cases)
    {
        gSettings.dialog.draft.iActiveFilter = c.mode;
        gSettings.dialog.conform.filter.biOn = c.conformFilterOn;
        // Set to -1 before each of the two changes: the editor's has to replace it with the mode,
        // the Conform dialog's has to leave it.
        gSettings.dialog.fte.filter.iFilterType = -1;
        change(editor);
        EXPECT_EQ(c.mode, gSettings.dialog.fte.filter.iFilterType) << c.mode;
        EXPECT_EQ(c.editorText, enabled(editor, 36434)) << c.mode;
        gSettings.dialog.fte.filter.iFilterType = -1;
        change(conform);
        EXPECT_EQ(-1, gSettings.dialog.fte.filter.iFilterType) << c.mode;   // the editor's own stays
        EXPECT_EQ(c.conformText, enabled(conform, 36605)) << c.mode;
    }
    mdlWindow_close(conform, 0);
    mdlWindow_close(editor, 0);
    hostTesting::unloadApplication(app, 0);
    gSettings.dialog.fte.filter = savedFilter;
    gSettings.dialog.draft.iActiveFilter = savedMode;
    gSettings.dialog.conform.filter.biOn = savedOn;
}

} // namespace ftehookstest

namespace ftehookstest {

// The other direction from the test above: synchronizing the filter text copies the editor's
// filter type to the active mode and enables the field by it, and a change of the text then sets
// the state of the clear button.
TEST(FteHooksFilterText, TheFilterTextFollowsTheModeAndTheClearIconTheString)
{
    const DICTIONARY_SETTINGS_FTE_FILTER savedFilter = gSettings.dialog.fte.filter;
    const Int32 savedMode = gSettings.dialog.draft.iActiveFilter;
    MdlDescP app = hostTesting::attachApplication(L"FTETEXTTEST", &kModeResources);
    hostTesting::setCurrentApplication(app);
    MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
    ASSERT_NE(nullptr, editor);
    auto enabled = [editor](UInt32 type, Int32 id) {
        return mdlDialog_itemGetEnabledState(editor, mdlDialog_itemGetByTypeAndId(editor, type, id, 0)->itemIndex);
    };
    // The two controls go by different values. Type 0 disables the text field even with Kerb in
    // it, while the clear button stays on because there is a string to clear; an empty string
    // turns that around.
    struct Case { Int32 type; const char* text; bool textOn; bool clearOn; } cases[] = {
        {2, "Kerb", true, true}, {0, "Kerb", false, true}, {1, "", true, false},
    };
    for (const Case& c : cases)
    {
        gSettings.dialog.fte.filter.iFilterType = c.type;
        std::strcpy(gSettings.dialog.fte.filter.cStringFilterA, c.text);
        // No case uses -1, so the type found afterwards was put there by the synchronize message.
        gSettings.dialog.draft.iActiveFilter = -1;
        DialogItemMessage synch = qmtest::itemMessage(editor, RTYPE_Text, 36434, DITEM_MESSAGE_SYNCHRONIZE);
        fteHooks_text(&synch);
        EXPECT_EQ(c.type, gSettings.dialog.draft.iActiveFilter) << c.type;
        EXPECT_EQ(c.textOn, enabled(RTYPE_Text, 36434)) << c.type;
        DialogItemMessage changed = qmtest::itemMessage(editor, RTYPE_Text, 36434, DITEM_MESSAGE_STATECHANGED);
        changed.u.stateChanged.reallyChanged = 1;
        fteHooks_text(&changed);
        EXPECT_EQ(c.clearOn, enabled(RTYPE_PushButton, 39966)) << "'" << c.text << "'";
    }
    mdlWindow_close(editor, 0);
    hostTesting::unloadApplication(app, 0);
    gSettings.dialog.fte.filter = savedFilter;
    gSettings.dialog.draft.iActiveFilter = savedMode;
}

} // namespace ftehookstest
