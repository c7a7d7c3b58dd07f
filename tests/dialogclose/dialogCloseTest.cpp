// Closing the product's windows together: which dialogs each flag reaches, which option
// dialogs stay with the editor's working copy, the Drafting dialogs one by one, and the
// product menu taken off the command window.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "dialogClose.h"
#include "draftDialog.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "menu.h"
#include "newHisto.h"
#include "qxDialogMsgBox.h"

namespace dialogclosetest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// Opens groups of dialogs in a test host, calls one of the product's closing functions and
// compares the ids that can still be found with the expected set. Resources builds a bare dialog
// for each listed id, and the CloseWindows fixture attaches them once as an application shared by
// its tests. Two hooks observe or disturb the closing: one counts synchronise messages in a global
// map, the other calls the Drafting close from inside a dialog's own hook. The tests steer the
// product through the globals gSettings and symbologyDialog, so these are reset or restored, and
// windows left open are closed between tests.
const long kCountingHook = 0x7d01;   // option dialogs count their synchronisations
const long kDraftHook = 0x7d02;      // a Drafting dialog that closes them all from its own hook

// The ids in this and the next four lists get a dialog resource from Resources, so an id added to
// a list can be opened without further work. Keep an id in one list only, or it gets two
// resources.
const std::vector<Int32> kOptionDialogs = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 15, 48};
const std::vector<Int32> kSecondaryDialogs = {82, 38, 39, 41, 46, 40};
const std::vector<Int32> kMainDialogs = {1, 30, 32, 34, 21, 23, 58};
// The group that closeDraft closes. The test that calls draftDialog_close directly works with 400,
// 401 and 429 only.
const std::vector<Int32> kDraftDialogs = {400, 401, 429, 100};
const std::vector<Int32> kOtherDialogs = {31, 64};   // the Tools toolbox and the feature picker stay

// Counts per dialog id. A dialog never synchronised reads as 0, because operator[] adds the
// missing entry.
std::map<Int32, int> synchronised;

// Counts synchronise messages and reports others as not understood, which leaves them to the
// host's default handling.
void countingHook(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    if (m->messageType == DITEM_MESSAGE_SYNCHRONIZE)
        ++synchronised[m->dialogId];
    else
        m->msgUnderstood = false;
}

// On a user message, calls draftDialog_close(nullptr) while this dialog's hook is still running,
// so the dialog is asked to close in the middle of its own message. A test triggers it with
// mdlDialog_hookDialogSendUserMsg.
void draftHook(void* message)
{
    auto* m = static_cast<DialogMessage*>(message);
    if (m->messageType == DIALOG_MESSAGE_USER)
        draftDialog_close(nullptr);
    else
        m->msgUnderstood = false;
}

const DialogHookInfo kHooks[] = {{kCountingHook, countingHook}, {kDraftHook, draftHook}};

// The list box is the one openEditor fills with the forest and selects a row in.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 4 * HOST_LIST_ROW_HEIGHT}, L"Features", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Tree, FTEDIALOG_TREE, {5, 80, 200, 60}, L"Tree", nullptr, 0, 0, 0, nullptr, 0}};
// A single item carrying the counting hook, so a dialog's count isn't multiplied by its number of
// items.
const DialogItemRsc kOptionItems[] = {
    {RTYPE_Text, 35000, {5, 5, 100, 12}, L"Value", nullptr, kCountingHook, 0, 0, nullptr, 0}};

// one resource per dialog; the product's message boxes too
struct Resources
{
    // Each member points into the one before it: boxes hold the titles' characters, entries hold
    // the addresses of boxes, and the table holds the entries' array. The object therefore has to
    // stay in place and outlive the application's use of the table.
    std::vector<std::wstring>     titles;
    std::vector<DialogBoxRsc>     dialogs;
    std::vector<MdlResourceEntry> entries;
    MdlResourceTable              table{};

    Resources()
    {
        // The history graph's id is in none of the five lists, so it is added here.
        std::vector<Int32> ids = {NEWHISTO_DIALOGID};
        for (const auto* list : {&kOptionDialogs, &kSecondaryDialogs, &kMainDialogs, &kDraftDialogs, &kOtherDialogs})
            ids.insert(ids.end(), list->begin(), list->end());
        // Boxes keep c_str() pointers into titles while it is still growing. Without the reserve,
        // a reallocation could move the strings and leave those pointers dangling.
        titles.reserve(ids.size());
        dialogs.reserve(ids.size());
        for (Int32 id : ids)
        {
            titles.push_back(L"Dialog " + std::to_wstring(id));
            DialogBoxRsc box = {id, titles.back().c_str(), 0, 0, {0, 0, 300, 200}, nullptr, 0};
            // The editor gets its list and tree, option dialogs the counted item, and Drafting
            // dialogs in the id range the re-entrant hook; the others stay empty, since only their
            // being open matters.
            if (id == FTEDIALOG_ID)
                box.items = kEditorItems, box.numItems = 2;
            else if (std::count(kOptionDialogs.begin(), kOptionDialogs.end(), id))
                box.items = kOptionItems, box.numItems = 1;
            else if (id >= DRAFTDIALOG_FIRST_ID && id <= DRAFTDIALOG_LAST_ID)
                box.hookId = kDraftHook;
            dialogs.push_back(box);
        }
        // Addresses are taken only once dialogs is complete, so no later push_back can move the
        // boxes.
        for (const DialogBoxRsc& box : dialogs)
            entries.push_back({RTYPE_DialogBox, box.id, &box, sizeof box});
        entries.insert(entries.end(), QXLIB_DIALOG_msgBoxResources,
                       QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        // Set last, because inserting entries can move the array that data() returns.
        table = {entries.data(), static_cast<int>(entries.size())};
    }
};

std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The message boxes publish their hooks once per process, so the application stays.
class CloseWindows : public ::testing::Test
{
protected:
    // ROADS: Kerb (linear), Signs (open group: Stop, text)
    CloseWindows()
    {
        Feature* roads = forest.table("ROADS");
        Forest::add(roads, "Kerb", 0, QXFEATURE_TYPE_Linear);
        Forest::add(Forest::group(roads, "Signs"), "Stop", 0, QXFEATURE_TYPE_Text);
        forest.renumber();
        // The global borrows the forest, which the fixture owns; TearDown clears it before the
        // fixture and its forest are destroyed.
        gSettings.featureForest = forest.head;   // the forest the editor lists
    }
    static void SetUpTestSuite()
    {
        // Still set when the suite is run again in the same process, so hooks and resources are
        // not registered twice.
        if (app)
            return;
        // Static, so the table and the strings behind it are still there for the tests that run
        // after this function returns.
        static Resources resources;
        app = hostTesting::attachApplication(L"DIALOGCLOSETEST", &resources.table);
        // The count must match the number of entries in kHooks.
        mdlDialog_hookPublish(2, kHooks);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        // Sends the log directory to this test's temporary folder. It has to follow the reset,
        // which would otherwise drop the definition.
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", temp.path().wstring().c_str(), 6));
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        symbologyDialog = QXLIB_SYMBOLOGYDIALOG{};
        synchronised.clear();
    }
    void TearDown() override
    {
        // Windows go first, while the setting still points at the forest that the editor lists.
        closeEverything();
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.featureForest = nullptr;
        hostTesting::resetCfgVars();
    }
    static void closeEverything()
    {
        // The editor's list model is taken off the list box before it is destroyed, so the box
        // never refers to a freed model while its window closes.
        if (MSDialog* editor = fteDialog_getDBP())
        {
            RawItemHdr* list = fteDialog_getListBoxP();
            ListModel* model = mdlDialog_listBoxGetListModelP(list);
            mdlDialog_listBoxSetListModelP(list, nullptr, 1);
            mdlListModel_destroy(model, true);
            mdlWindow_close(editor, 0);
        }
        qxDialogMsgBox_closeAll();
        // Asks for index 0 again on each pass, because closing a dialog changes the list. The loop
        // ends only when no dialog is left, so a dialog that refuses to close would keep it
        // running.
        while (MSDialog* db = mdlDialog_getByIndex(0))
            mdlWindow_close(db, 0);
    }

    // A failed ASSERT leaves only this helper: the remaining ids stay closed and the calling test
    // goes on.
    static void open(const std::vector<Int32>& ids)
    {
        for (Int32 id : ids)
            ASSERT_NE(nullptr, mdlDialog_open(0, id)) << id;
    }
    // Returns the subset of ids with an open dialog. As a set, it compares without regard to order
    // and prints the differing ids on failure.
    static std::set<Int32> openOf(const std::vector<Int32>& ids)
    {
        std::set<Int32> found;
        for (Int32 id : ids)
            if (mdlDialog_find(id, nullptr))
                found.insert(id);
        return found;
    }
    // the editor listing the forest with the named feature selected (none: nothing selected)
    void openEditor(const char* selected)
    {
        MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
        ASSERT_NE(nullptr, editor);
        RawItemHdr* list = fteDialog_getListBoxP();
        ASSERT_EQ(0, featureListBox_update(forest.head, list, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                           FEATURELIST_MASK_ALL, nullptr, 0, false, true, false, false));
        ListModel* model = mdlDialog_listBoxGetListModelP(list);
        bool found = false;
        // A null name skips the loop altogether. The loop doesn't stop at a match, so if two rows
        // had the same name the last would count; the names in this forest are unique.
        for (int row = 0; selected && row < mdlListModel_getRowCount(model); ++row)
        {
            Feature* f = featureListBox_getFeatureByRow(list, row);
            if (f && std::string(f->dialog.cNameA) == selected)
                found = mdlDialog_listBoxSelectCells(list, row, row, 0, 0, true, false) == SUCCESS;
        }
        // Holds in both directions: a given name must have been found and selected, and without a
        // name found must still be false.
        ASSERT_EQ(selected != nullptr, found);
    }
    // dialog 15 belongs to a working copy whose text style has components; without them
    // the editor's update closes it
    static void giveStyleComponents()
    {
        symbologyDialog.checks.iTextStyle = 1;
        std::strcpy(symbologyDialog.required.cTextStyleA, "STD");
        symbologyDialog.required.iTextStyleDifferences = 1;
    }
    std::string generalLog() const { return slurp(temp.path() / "General.log"); }
    static size_t count(const std::string& text, const std::string& what)
    {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    static inline MdlDescP app = nullptr;
    qmtest::TempFolder temp;
    Forest forest;
};

struct FlagCase
{
    bool closeMain, closeDraft;
};

TEST_F(CloseWindows, EachFlagReachesItsDialogs)
{
    const std::set<Int32> main(kMainDialogs.begin(), kMainDialogs.end());
    const std::set<Int32> draft(kDraftDialogs.begin(), kDraftDialogs.end());
    const std::set<Int32> others(kOtherDialogs.begin(), kOtherDialogs.end());
    // All four combinations are tried. Everything is opened afresh in each round, and
    // closeEverything at the end removes what the flags left open, so no dialog is opened twice.
    for (FlagCase c : {FlagCase{false, false}, FlagCase{true, false}, FlagCase{false, true}, FlagCase{true, true}})
    {
        SCOPED_TRACE(std::string("main ") + (c.closeMain ? "on" : "off") + ", draft " + (c.closeDraft ? "on" : "off"));
        open(kOptionDialogs);
        open(kSecondaryDialogs);
        open(kMainDialogs);
        open(kDraftDialogs);
        open(kOtherDialogs);
        open({NEWHISTO_DIALOGID});
        ASSERT_NE(nullptr, qxDialogMsgBox_nonModal(L"Note", L"Open", nullptr, nullptr, nullptr, nullptr, 0));

        dialog_closeAllWindows(c.closeMain, c.closeDraft);

        // Option and secondary dialogs, the history graph and the non-modal message box close
        // whatever the flags are; only the main and Drafting groups depend on them.
        EXPECT_EQ(std::set<Int32>{}, openOf(kOptionDialogs));
        EXPECT_EQ(std::set<Int32>{}, openOf(kSecondaryDialogs));
        EXPECT_EQ(std::set<Int32>{}, openOf({NEWHISTO_DIALOGID}));
        EXPECT_EQ(nullptr, qxDialogMsgBox_findNonModal());
        EXPECT_EQ(c.closeMain ? std::set<Int32>{} : main, openOf(kMainDialogs));
        EXPECT_EQ(c.closeDraft ? std::set<Int32>{} : draft, openOf(kDraftDialogs));
        EXPECT_EQ(others, openOf(kOtherDialogs));
        closeEverything();
    }
}

struct KeepCase
{
    const char*      what;
    bool             keep;
    bool             editor;
    const char*      selected;   // in the editor's list; null: nothing
    int              type;       // the working copy's
    // Option dialogs expected to remain open; an empty set means that the call closes them all.
    std::set<Int32>  stay;
};

TEST_F(CloseWindows, OptionDialogsOfTheWorkingCopyStay)
{
    // Text and note share 15 but keep 3 and 6 respectively. The later cases show what else is
    // needed besides the type: the flag, an open editor, and a selected row that is neither a
    // group nor a table root.
    const KeepCase cases[] = {
        {"a text feature keeps its two", true, true, "Stop", QXFEATURE_TYPE_Text, {3, 15}},
        {"a note shares the text-style dialog", true, true, "Stop", QXFEATURE_TYPE_Note, {6, 15}},
        {"a linear feature", true, true, "Kerb", QXFEATURE_TYPE_Linear, {4, 8}},
        {"a hatch", true, true, "Kerb", QXFEATURE_TYPE_Hatch, {5, 10}},
        {"a dimension", true, true, "Kerb", QXFEATURE_TYPE_Dimension, {48}},
        {"a separator has none", true, true, "Kerb", QXFEATURE_TYPE_Separator, {}},
        {"a group selected", true, true, "Signs", QXFEATURE_TYPE_Text, {}},
        {"a table root selected", true, true, "ROADS", QXFEATURE_TYPE_Text, {}},
        {"nothing selected", true, true, nullptr, QXFEATURE_TYPE_Text, {}},
        {"the editor closed", true, false, nullptr, QXFEATURE_TYPE_Text, {}},
        {"without the flag all close", false, true, "Stop", QXFEATURE_TYPE_Text, {}},
    };
    for (const KeepCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.editor)
            openEditor(c.selected);
        open(kOptionDialogs);
        // The type is set by hand after the editor is filled, so it need not match the selected
        // row: "Stop" is a text feature but also serves the note case, and "Kerb" the hatch and
        // dimension cases.
        symbologyDialog.iType = c.type;
        giveStyleComponents();
        // Cleared after the dialogs are opened, so only synchronisations caused by the call below
        // are counted.
        synchronised.clear();

        dialog_closeOptionWindows(c.keep);

        // For the first case, twelve option dialogs were open, ten close, and 3 and 15 stay.
        EXPECT_EQ(c.stay, openOf(kOptionDialogs));
        for (Int32 id : c.stay)   // showing the options again synchronises them again
            EXPECT_LE(1, synchronised[id]) << id;
        closeEverything();
    }
}

TEST_F(CloseWindows, EditorShowsItsOptionsAgainOnlyAfterClosingOthers)
{
    // showing the options sets the key-in tools to the editor's
    Int32& tools = gSettings.dialog.feature.keyin.iKeyinTools;
    const Int32 savedTools = tools;
    openEditor("Stop");
    symbologyDialog.iType = QXFEATURE_TYPE_Text;
    giveStyleComponents();

    // Zero serves as a marker: showing the options sets the value to 5, so an unchanged 0 proves
    // that they weren't shown.
    tools = 0;
    open({3, 15});
    dialog_closeOptionWindows(true);   // nothing else was open
    EXPECT_EQ(0, tools);

    // 2 and 4 don't belong to a text working copy. They are closed, and that makes the editor show
    // its options again while 3 and 15 stay.
    open({2, 4});
    dialog_closeOptionWindows(true);
    EXPECT_EQ(5, tools);
    EXPECT_EQ((std::set<Int32>{3, 15}), openOf(kOptionDialogs));

    tools = 0;
    open({2});
    dialog_closeOptionWindows(false);   // closing everything is no reason to show them
    EXPECT_EQ(0, tools);
    tools = savedTools;
}

TEST_F(CloseWindows, DraftingDialogsCloseUntilOneRefuses)
{
    const std::vector<Int32> drafting = {400, 401, 429};
    open(drafting);
    draftDialog_close(nullptr);
    EXPECT_EQ(std::set<Int32>{}, openOf(drafting));

    // 400 is busy in its own hook: it stays until the hook returns, and the loop gives up
    open({400, 401});
    MSDialog* busy = mdlDialog_find(400, nullptr);
    // The message reaches draftHook, which runs the closing loop from inside dialog 400's own
    // hook.
    mdlDialog_hookDialogSendUserMsg(busy, 1, nullptr);
    // 401 is still open, so the loop stopped at 400 instead of moving on to the next dialog; 400
    // itself is gone because its close took effect once the hook had returned.
    EXPECT_EQ(std::set<Int32>{401}, openOf(drafting));

    // a given window ends the conform run's stop and closes alone
    open({429});
    const ConformPositionS savedPosition = gSettings.conformRun.position;
    gSettings.conformRun.position = ConformPositionS{};
    // Arbitrary non-zero values, so that the zeros checked below can only come from the close.
    gSettings.conformRun.position.unmatchedFilePos = 7;
    gSettings.conformRun.position.unmatchedElementId = 70;
    // If 401 weren't open, find would pass null and close the whole group; the check for 429 below
    // would then fail.
    draftDialog_close(mdlDialog_find(401, nullptr));
    EXPECT_EQ(std::set<Int32>{429}, openOf(drafting));
    EXPECT_EQ(0u, gSettings.conformRun.position.unmatchedFilePos);
    EXPECT_EQ(0u, gSettings.conformRun.position.unmatchedElementId);
    gSettings.conformRun.position = savedPosition;
    draftDialog_close(nullptr);
}

TEST_F(CloseWindows, HistoryGraphClosesWhenOpen)
{
    newHisto_closeDialog();   // nothing open: nothing happens
    // 31 is a bystander: its staying open shows that only the graph is closed.
    open({NEWHISTO_DIALOGID, 31});
    newHisto_closeDialog();
    EXPECT_EQ(std::set<Int32>{31}, openOf({NEWHISTO_DIALOGID, 31}));
}

TEST_F(CloseWindows, ProductMenuLeavesTheCommandWindow)
{
    // without a command window nothing happens, and none is made
    ASSERT_EQ(nullptr, mdlDialog_find(DIALOGID_CommandWindow, nullptr));
    menu_removeMainMenu(MENUID_Quillmarsh);
    EXPECT_EQ(nullptr, mdlDialog_find(DIALOGID_CommandWindow, nullptr));

    RawItemHdr* bar = mdlDialog_menuBarGetCmdWinMenuBar();
    ASSERT_NE(nullptr, bar);
    const PulldownMenuRsc product = {MENUID_Quillmarsh, L"Quillmarsh", nullptr, 0};
    // A second menu on the same bar shows that removal goes by id and leaves the neighbour in
    // place.
    const PulldownMenuRsc other = {33526, L"Other", nullptr, 0};
    ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar, &product, -1));
    ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar, &other, -1));

    menu_removeMainMenu(MENUID_Quillmarsh);
    EXPECT_EQ(nullptr, mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, MENUID_Quillmarsh));
    EXPECT_NE(nullptr, mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, 33526));

    menu_removeMainMenu(MENUID_Quillmarsh);   // already gone
    // Takes the test's own remaining menu off the bar again, so that nothing it inserted is left
    // there.
    mdlDialog_menuBarDeleteMenu(bar, RTYPE_PulldownMenu, 33526);
}

} // namespace dialogclosetest
