// The discipline manager: its key-ins (opening by mode, the gates, saving, the settings
// dialog, editing and exploring a discipline's files, importing a discipline folder) and
// its dialogs and hooks (the list and its buttons, the storage radios, Cancel with unsaved
// changes, the new-discipline combo, the focus help, the border-model combo).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/itemMessage.h"
#include "common/tempFolder.h"
#include "comConfig.h"
#include "disciplineCmd.h"
#include "disciplineDialog.h"
#include "disciplineFile.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxDialogMsgBox.h"
#include "users.h"

// The tests call the manager's key-ins and hooks directly and watch their effect through a
// scripted host. Before each test the fixture builds a folder tree, points the configuration
// variables at it and fills the global gSettings with a login. A test queues its modal steps and
// answers first, since the key-in consumes them while it runs, and then reads the recorded events,
// the message boxes, the list rows and gSettings. Because gSettings is shared, the fixture keeps
// copies of the parts it changes and puts them back afterwards.
extern "C" const MdlResourceTable mdlAppResources;

namespace disciplinemgrtest {

namespace fs = std::filesystem;

// Expected when a configuration file or the preferences editor is started; the text sent with it
// is the quoted command line.
constexpr UInt64 CMD_RUN_PROGRAM = 0x0306000000000000ULL;
// Expected when a folder or a File DSN is explored; the text sent with it is the path, without
// quotes.
constexpr UInt64 CMD_OPEN_FOLDER = 0x030F070000000000ULL;
// Expected after a double click on a list row, with an empty text.
constexpr UInt64 CMD_SETTINGS = 0x03150A0000000000ULL;

// A standard "Main" with the native disciplines Roads (two tables, Roads.cfg) and Rail,
// the File DSN Sea, and the reporting discipline Weekly.
class DisciplineMgr : public ::testing::Test
{
protected:
    // Shared by the tests of the suite, so the application is attached once and each SetUp only
    // makes it current again.
    static inline MdlDescP app = nullptr;
    // Declared before the paths below because members are initialised in the order of their
    // declaration, and the paths are built from it.
    qmtest::TempFolder     temp;
    fs::path               standards = temp / "server" / "Standards";
    fs::path               disciplines = standards / "Main" / "Disciplines";
    fs::path               reports = standards / "Main" / "Reports";
    fs::path               dsn = temp / "dsn";
    fs::path               reportDsn = temp / "reportdsn";
    fs::path               adminCfg = temp / "server" / "Quillmarsh.cfg";
    // These copies are taken when the fixture is constructed, before SetUp overwrites gSettings.
    // They are not taken again when a test calls TearDown and SetUp itself, so they keep the
    // values from before the test.
    DICTIONARY_SETTINGS_LOGIN login = gSettings.login;
    UserProfile               user = gSettings.currentUser;
    DICTIONARY_SETTINGS_REPORT report = gSettings.dialog.report;
    DICTIONARY_SETTINGS_PROMPTS prompts = gSettings.dialog.prompts;
    bool                       graphics = gSettings.graphicsMode;

    // GoogleTest runs this again when the suite is repeated in one process; the null check keeps
    // the application from being attached twice.
    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"DISCIPLINEMGRTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Publishing gSettings lets dialog items reach its fields by name. That is why a test
            // can set a radio button and then read the result from gSettings.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    // The order matters: the files come first, then the variables that point at them, then the
    // reading of those variables into gSettings.config, and last the login and the user.
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        fs::create_directories(disciplines / "Roads");
        fs::create_directories(disciplines / "Rail");
        fs::create_directories(reports / "Weekly");
        fs::create_directories(dsn);
        fs::create_directories(reportDsn);
        std::ofstream(disciplines / "Roads" / "Kerbs.DICT") << "x";
        std::ofstream(disciplines / "Roads" / "Signs.DICT") << "x";
        // Roads has a configuration file and Rail has none. The test that creates a missing file
        // depends on Rail.cfg not being here.
        std::ofstream(disciplines / "Roads.cfg") << "_QUILLMARSH_X = 1\n";
        std::ofstream(dsn / "Sea.dsn") << "[ODBC]\n";
        // This line is looked for again in a newly created Rail.cfg, to show that the new file was
        // copied from this one.
        std::ofstream(adminCfg) << "_QUILLMARSH_DEFAULT = 1\n";

        hostTesting::resetCfgVars();
        // Folder variables get a closing slash by default, so the disciplines folder is defined as
        // ".../Main/Disciplines/". The configuration file passes an empty tail, because a slash
        // would spoil a file path.
        auto define = [](const wchar_t* name, const fs::path& value, const wchar_t* tail = L"/") {
            hostTesting::defineCfgVar(name, (value.wstring() + tail).c_str(), CFGVAR_LEVEL_User);
        };
        define(L"QUILLMARSH_SERVER_DIR", temp / "server");
        define(L"QUILLMARSH_STANDARDS_DIR", standards);
        define(L"_QUILLMARSH_DISCIPLINES_DIR", disciplines);
        define(L"_QUILLMARSH_REPORT_DISCIPLINES_DIR", reports);
        define(L"_QUILLMARSH_FILEDSN_DIR", dsn);
        define(L"_QUILLMARSH_REPORT_FILEDSN_DIR", reportDsn);
        define(L"_QUILLMARSH_CONFIG_FILE", adminCfg, L"");
        define(L"QUILLMARSH_SERVER_BIN_PATH", temp / "server" / "bin");
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (temp / "log").wstring().c_str(), CFGVAR_LEVEL_User);
        // What an earlier read left is freed before the structure is emptied; emptying it first
        // would lose what there is to free. The read then sees the variables defined above.
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        comConfig_getVariables(&gSettings);
        // Set after the read, so that these values hold whatever the read stored there.
        gSettings.config.bDisciplinesEnabled = 1;
        gSettings.config.bDatabasesEnabled = 1;

        gSettings.login = DICTIONARY_SETTINGS_LOGIN{};
        std::strcpy(gSettings.login.User, "ann");
        std::strcpy(gSettings.login.cStandardA, "Main");
        // Rail is the discipline logged in to. The manager selects its row on opening, and
        // deleting or renaming it is what makes the login reconnect.
        std::strcpy(gSettings.login.Discipline, "Rail");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser = UserProfile{};
        std::strcpy(gSettings.currentUser.cFullNameA, "Ann Lee");
        // Without this right the manage key-in opens no dialog, so nearly every test here depends
        // on it.
        gSettings.currentUser.iRights = USERS_RIGHT_Administrator;
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "Weekly");
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        disciplineDialog_setDefaults();
        // Drops whatever the preparation itself recorded, so that a test counts only its own
        // boxes, events and answers.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    // Also called in the middle of a test that runs several cases, so it must leave a state from
    // which SetUp can start again.
    void TearDown() override
    {
        // The dialogs a test left open are closed, the two opened from the manager before the
        // manager itself. 23 is the dialog that appears after a conversion. One that is not open
        // is not found and is passed over.
        for (Int32 id : {DISCIPLINEDIALOG_ID_New, DISCIPLINEDIALOG_ID_Settings, DISCIPLINEDIALOG_ID_Manager, 23})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlDialog_closeCommandQueue(db);
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearEvents();
        // Commands still waiting run here, while the settings they may read are in place, and not
        // in the next test.
        hostTesting::runQueue();
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};
        gSettings.login = login;
        gSettings.currentUser = user;
        gSettings.dialog.report = report;
        gSettings.dialog.prompts = prompts;
        // No copy is kept of this part; it is emptied so that an edited name or mode does not
        // reach the next test.
        gSettings.dialog.disciplines = DICTIONARY_SETTINGS_DISCIPLINES{};
        gSettings.graphicsMode = graphics;
        hostTesting::resetCfgVars();
    }

    // Asked for afresh at each use, because a key-in may close the manager and open another, which
    // would leave a stored pointer stale. It is null while no manager is open.
    static MSDialog* manager() { return disciplineDialog_getManagerDialogP(); }
    // Gives null for a null dialog and for an item the dialog does not hold, instead of following
    // a null pointer.
    static RawItemHdr* raw(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
        return item ? item->rawItemP : nullptr;
    }
    // One text for each row, in the order of the rows. A null model gives an empty result.
    static std::vector<std::wstring> names(ListModel* model, int column = 0)
    {
        std::vector<std::wstring> out;
        for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
        {
            const MSWChar* text =
                mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), column));
            // A cell without text still adds an entry, so that the position in the result stays
            // equal to the row number; rowOf relies on this.
            out.push_back(text ? text : L"");
        }
        return out;
    }
    // The rows come in the list's own order. Tests that care only about the contents sort them
    // before comparing.
    static std::vector<std::wstring> listed()
    {
        return names(mdlDialog_listBoxGetListModelP(raw(manager(), RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List)));
    }
    static int rowOf(const std::wstring& name)
    {
        const auto all = listed();
        for (size_t i = 0; i < all.size(); ++i)
            if (all[i] == name)
                return int(i);
        // The same value tells selectRow to clear the selection, so a caller must check for it
        // before selecting; openManagerOn does.
        return -1;
    }
    // An item that is missing fails the test as well as giving false. Otherwise a check that a
    // button is disabled would pass when the button is not there at all.
    static bool enabled(MSDialog* db, UInt32 type, Int32 id)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        EXPECT_NE(nullptr, item) << id;
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    }
    // The texts of the boxes since the last clearMessageBoxes, in the order they were shown.
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
    struct Sent
    {
        UInt64       number;
        std::wstring text;
        // Lets a test compare a whole list of sent commands, so that an extra, missing or
        // misplaced one fails.
        bool operator==(const Sent&) const = default;
    };
    // Picks the queued commands out of the recorded events. They add up until clearEvents, so a
    // test clears first when it wants the effect of one step alone.
    static std::vector<Sent> queued()
    {
        std::vector<Sent> out;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                out.push_back({e.number, e.text});
        return out;
    }
    static int count(hostTesting::HostEvent::Kind kind, Int32 dialogId)
    {
        int n = 0;
        // Each match adds one, as true counts as 1 in the sum. For dialog events the number is the
        // dialog's id.
        for (const auto& e : hostTesting::events())
            n += e.kind == kind && Int32(e.number) == dialogId;
        return n;
    }
    // Opens the manager for the native and database disciplines and selects the named row. It
    // returns nothing because the ASSERT macros need a void function. The events are cleared last,
    // so that those of opening and selecting are not taken for the test's own.
    void openManagerOn(const wchar_t* row)
    {
        cmd_quillmarsh_disciplines_manage(L"");
        ASSERT_NE(nullptr, manager());
        ASSERT_GE(rowOf(row), 0);
        ASSERT_TRUE(hostTesting::selectRow(DISCIPLINEDIALOG_ID_Manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List,
                                           rowOf(row)));
        hostTesting::clearEvents();
    }
};

// ---- opening the manager ----

TEST_F(DisciplineMgr, TheArgumentREPORTAloneOpensTheReportingDisciplines)
{
    struct Case
    {
        const wchar_t*            argument;
        int                       mode;
        std::vector<std::wstring> rows;
    };
    // The argument is compared with its case: "REPORT" gives mode 1 and only Weekly, while
    // "report" gives mode 0 and the same three rows as no argument.
    const Case cases[] = {
        {L"REPORT", 1, {L"Weekly"}},
        {L"report", 0, {L"Roads", L"Rail", L"Sea"}},
        {L"", 0, {L"Roads", L"Rail", L"Sea"}},
    };
    for (const Case& c : cases)
    {
        cmd_quillmarsh_disciplines_manage(c.argument);
        ASSERT_NE(nullptr, manager()) << hostTesting::toUtf8(c.argument);
        EXPECT_EQ(c.mode, gSettings.dialog.disciplines.iMode);
        auto rows = listed();
        // Both sides are sorted, since the order of the rows is not part of what is promised here.
        std::sort(rows.begin(), rows.end());
        auto expected = c.rows;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, rows) << hostTesting::toUtf8(c.argument);
        MSWChar title[256] = L"";
        mdlWindow_titleGet(title, 256, manager());
        EXPECT_STREQ(L"Manage Disciplines for 'Main' standard", title);
        // Closed after each case, because a manager already open in the wanted mode would be kept
        // and the next case would not test an opening.
        mdlDialog_closeCommandQueue(manager());
    }
}

TEST_F(DisciplineMgr, OpeningInTheOtherModeReopensAndInTheSameModeKeepsTheDialog)
{
    cmd_quillmarsh_disciplines_manage(L"");
    ASSERT_NE(nullptr, manager());
    // the login's discipline is the one selected
    EXPECT_TRUE(mdlDialog_listBoxCellIsSelected(raw(manager(), RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List),
                                                rowOf(L"Rail"), 0));
    // Forgets the first opening, so the zeros below speak for the second call alone. As that call
    // records neither kind of event, the ones after "REPORT" belong to the third.
    hostTesting::clearEvents();

    cmd_quillmarsh_disciplines_manage(L"");
    EXPECT_EQ(0, count(hostTesting::HostEvent::DialogClosed, DISCIPLINEDIALOG_ID_Manager));
    EXPECT_EQ(0, count(hostTesting::HostEvent::DialogOpened, DISCIPLINEDIALOG_ID_Manager));

    cmd_quillmarsh_disciplines_manage(L"REPORT");
    EXPECT_EQ(1, count(hostTesting::HostEvent::DialogClosed, DISCIPLINEDIALOG_ID_Manager));
    EXPECT_EQ(1, count(hostTesting::HostEvent::DialogOpened, DISCIPLINEDIALOG_ID_Manager));
    EXPECT_EQ(std::vector<std::wstring>{L"Weekly"}, listed());
}

TEST_F(DisciplineMgr, ANonAdministratorIsToldTheMissingPrivilege)
{
    // The right is taken away before the key-in, which must then open nothing and show exactly one
    // box.
    gSettings.currentUser.iRights = USERS_RIGHT_Report;
    cmd_quillmarsh_disciplines_manage(L"");
    EXPECT_EQ(nullptr, manager());
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_NE(std::wstring::npos, boxTexts()[0].find(L"'Administrator' privilege"));
}

// Saving the discipline settings is not provided, so the manager stays open.
TEST_F(DisciplineMgr, SaveLeavesTheManagerOpenAndCloseClosesIt)
{
    cmd_quillmarsh_disciplines_manage(L"");
    cmd_quillmarsh_disciplines_save(L"");
    EXPECT_NE(nullptr, manager());
    cmd_quillmarsh_disciplines_close(L"");
    EXPECT_EQ(nullptr, manager());
}

// ---- the list and its buttons ----

TEST_F(DisciplineMgr, ADoubleClickOpensTheSettingsAndASingleClickOnlyUpdatesTheButtons)
{
    cmd_quillmarsh_disciplines_manage(L"");
    // nothing selected: the row buttons wait for a row
    ASSERT_TRUE(hostTesting::selectRow(DISCIPLINEDIALOG_ID_Manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, -1));
    // These three work on a row and are disabled without one, while New needs none and stays
    // enabled. The selection had to be cleared first, because opening the manager selects the
    // login's discipline.
    for (Int32 id : {DISCIPLINEDIALOG_ITEM_Delete, DISCIPLINEDIALOG_ITEM_Rename, DISCIPLINEDIALOG_ITEM_Settings})
        EXPECT_FALSE(enabled(manager(), RTYPE_PushButton, id)) << id;
    EXPECT_TRUE(enabled(manager(), RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_New));
    hostTesting::clearEvents();

    // A single click: it enables the row buttons and queues nothing.
    ASSERT_TRUE(hostTesting::selectRow(DISCIPLINEDIALOG_ID_Manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List,
                                       rowOf(L"Roads")));
    EXPECT_TRUE(queued().empty());
    for (Int32 id : {DISCIPLINEDIALOG_ITEM_Delete, DISCIPLINEDIALOG_ITEM_Rename, DISCIPLINEDIALOG_ITEM_Settings})
        EXPECT_TRUE(enabled(manager(), RTYPE_PushButton, id)) << id;

    // The last argument makes this a double click. As the single click queued nothing, the one
    // command found below comes from here.
    ASSERT_TRUE(hostTesting::selectRow(DISCIPLINEDIALOG_ID_Manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List,
                                       rowOf(L"Roads"), true));
    EXPECT_EQ((std::vector<Sent>{{CMD_SETTINGS, L""}}), queued());
}

// The new discipline starts as a copy of the selected one, else of the default configuration.
TEST_F(DisciplineMgr, NewProposesACopyOfTheSelectedDiscipline)
{
    // Rail exists already, so the proposed name is "Rail (2)" and the source is "Rail". The
    // proposal can still be read from gSettings after the key-in has returned.
    openManagerOn(L"Rail");
    cmd_quillmarsh_disciplines_new(L"");
    EXPECT_STREQ("Rail (2)", gSettings.dialog.disciplines.cEditNameA);
    EXPECT_STREQ("Rail", gSettings.dialog.disciplines.cEditCopyFromA);

    // With no row selected there is nothing to copy, so the name stays empty and the source falls
    // back to the default configuration.
    ASSERT_TRUE(hostTesting::selectRow(DISCIPLINEDIALOG_ID_Manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, -1));
    cmd_quillmarsh_disciplines_new(L"");
    EXPECT_STREQ("", gSettings.dialog.disciplines.cEditNameA);
    EXPECT_STREQ("<Default Configuration>", gSettings.dialog.disciplines.cEditCopyFromA);
    // nothing was made, so the list is as it was
    auto rows = listed();
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ((std::vector<std::wstring>{L"Rail", L"Roads", L"Sea"}), rows);
}

// What succeeds is listed at once; the login leaves a discipline deleted or renamed under it
// (disconnect, the new name, connect) through key-ins that run after the command.
TEST_F(DisciplineMgr, NewDeleteAndRenameRebuildTheListAndMoveTheLogin)
{
    enum Command { New, Delete, Rename };
    const struct
    {
        const char*               name;
        Command                   command;
        const wchar_t*            row;
        const char*               typed;       // the new name (null: the prompt is cancelled)
        std::vector<std::wstring> rows;        // listed after, sorted
        bool                      reconnects;
        const char*               discipline;  // the login's after
    } cases[] = {
        {"deleting the logged-in discipline", Delete, L"Rail", nullptr, {L"Roads", L"Sea"}, true, ""},
        {"deleting another", Delete, L"Roads", nullptr, {L"Rail", L"Sea"}, false, "Rail"},
        {"renaming the logged-in discipline", Rename, L"Rail", "Tram", {L"Roads", L"Sea", L"Tram"}, true, "Tram"},
        {"renaming another", Rename, L"Roads", "Lanes", {L"Lanes", L"Rail", L"Sea"}, false, "Rail"},
        {"renaming cancelled", Rename, L"Rail", nullptr, {L"Rail", L"Roads", L"Sea"}, false, "Rail"},
        {"a new copy of the selected", New, L"Roads", "Canals", {L"Canals", L"Rail", L"Roads", L"Sea"}, false, "Rail"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each case needs the original folders, since the one before may have deleted or renamed
        // some. TearDown closes the dialogs first, the tree is then removed, and SetUp builds it
        // again. The first round undoes GoogleTest's own SetUp, and GoogleTest's own TearDown
        // follows the last.
        TearDown();
        fs::remove_all(temp.path());
        SetUp();
        openManagerOn(c.row);
        if (c.command == Rename)
        {
            const std::wstring typed = c.typed ? hostTesting::fromUtf8(c.typed) : L"";
            // Queued before the key-in because the prompt is modal: the step runs while the key-in
            // is waiting. A null name in the table becomes an empty text and a press on Cancel.
            hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [typed, ok = c.typed != nullptr](MSDialog*) {
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, typed);
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText, ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel);
            });
            cmd_quillmarsh_disciplines_rename(L"");
        }
        else if (c.command == New)
        {
            hostTesting::pushModalStep(DISCIPLINEFILE_DIALOGID_New, [typed = std::string(c.typed)](MSDialog*) {
                // The name is written straight into the field behind the dialog rather than typed
                // into its text item; snprintf cuts it to the size of the field.
                std::snprintf(gSettings.dialog.disciplines.cEditNameA, sizeof gSettings.dialog.disciplines.cEditNameA,
                              "%s", typed.c_str());
                hostTesting::closeDialog(DISCIPLINEFILE_DIALOGID_New, ACTIONBUTTON_OK);
            });
            cmd_quillmarsh_disciplines_new(L"");
        }
        else
            cmd_quillmarsh_disciplines_delete(L"");

        auto rows = listed();
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(c.rows, rows);
        std::vector<UInt64> commands;
        for (const Sent& sent : queued())
            commands.push_back(sent.number);
        // The order counts: the login must leave the old discipline before it connects to the new
        // one. When another discipline is changed, no command at all may be queued.
        const std::vector<UInt64> reconnect = {DISCIPLINECMD_Disconnect, DISCIPLINECMD_Connect};
        EXPECT_EQ(c.reconnects ? reconnect : std::vector<UInt64>(), commands);
        // Read as soon as the key-in has returned. Renaming Rail to Tram leaves "Tram" here, and
        // deleting Rail leaves an empty name.
        EXPECT_STREQ(c.discipline, gSettings.login.Discipline);
    }
}

TEST_F(DisciplineMgr, OnlyAnAdministratorMayUseTheListAndItsButtons)
{
    openManagerOn(L"Rail");
    // The right is withdrawn only after the manager is open, because the key-in would refuse to
    // open it. The update must then disable the items, the list and New included, even though a
    // row is selected.
    gSettings.currentUser.iRights = USERS_RIGHT_Report;
    disciplineDialog_updateMgr(manager());
    for (Int32 id : {DISCIPLINEDIALOG_ITEM_New, DISCIPLINEDIALOG_ITEM_Delete, DISCIPLINEDIALOG_ITEM_Rename,
                     DISCIPLINEDIALOG_ITEM_Settings})
        EXPECT_FALSE(enabled(manager(), RTYPE_PushButton, id)) << id;
    EXPECT_FALSE(enabled(manager(), RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List));
}

TEST_F(DisciplineMgr, RefreshingListsANewDisciplineAndKeepsTheSelectedRow)
{
    openManagerOn(L"Sea");
    // The number Sea has before the refresh. The check below looks at this same row number, while
    // Lake has only to be somewhere in the list.
    const int row = rowOf(L"Sea");
    std::ofstream(dsn / "Lake.dsn") << "[ODBC]\n";
    EXPECT_EQ(0, disciplineDialog_refreshManager());
    EXPECT_GE(rowOf(L"Lake"), 0);
    EXPECT_TRUE(
        mdlDialog_listBoxCellIsSelected(raw(manager(), RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List), row, 0));

    // Without an open manager there is nothing to refresh, and the call says so with its error
    // value.
    mdlDialog_closeCommandQueue(manager());
    EXPECT_EQ(QX_ERROR, disciplineDialog_refreshManager());
}

TEST_F(DisciplineMgr, TheMenuToggleShowsTheCreateConfigurationPrompt)
{
    cmd_quillmarsh_disciplines_manage(L"");
    RawItemHdr* bar = raw(manager(), RTYPE_MenuBar, DISCIPLINEDIALOG_ITEM_MenuBar);
    MenuRef*    menu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, DISCIPLINEDIALOG_MENU_Options);
    ASSERT_NE(nullptr, menu);
    const int entry = mdlDialog_menuBarFindItem(menu, DISCIPLINEDIALOG_MENU_CreateCfg);
    // The mark follows the flag: 1 gives mark 2 and 0 gives mark 1. Trying both shows that the
    // update also changes a mark back.
    for (Int32 disabled : {1, 0})
    {
        gSettings.dialog.prompts.disabled.iCreateNewDisciplineConfig = disabled;
        disciplineDialog_updateMgr(manager());
        EXPECT_EQ(disabled ? 2 : 1, mdlDialog_textPDMItemGetMark(menu, entry));
    }
}

// ---- the settings dialog ----

TEST_F(DisciplineMgr, TheStorageRadiosSwitchTheButtonsAndEnableOK)
{
    // Sea is a File DSN, so its settings open with database storage and a switch to native is a
    // real change.
    openManagerOn(L"Sea");
    struct Seen
    {
        // Each value whose check could pass by accident is covered by others: okBefore starts
        // true, folder and ok start false, and the checks want the opposite. A step that never
        // runs therefore fails the test.
        bool okBefore = true, dsn = false, sources = false, folder = false, ok = false;
        std::wstring title;
    } seen;
    // The states are read inside the step, because the dialog is closed by the time the key-in
    // returns.
    hostTesting::pushModalStep(DISCIPLINEDIALOG_ID_Settings, [&seen](MSDialog* db) {
        seen.okBefore = enabled(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_OK);
        MSWChar title[256] = L"";
        mdlWindow_titleGet(title, 256, db);
        seen.title = title;
        // Choosing native storage turns off the two File DSN buttons, turns on the folder button
        // and enables OK, since there is now something to save.
        hostTesting::setItemValue(DISCIPLINEDIALOG_ID_Settings, RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_Native, L"1");
        seen.dsn = enabled(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_ExploreDsn);
        seen.sources = enabled(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_DataSources);
        seen.folder = enabled(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_ExploreDir);
        seen.ok = enabled(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_OK);
        hostTesting::closeDialog(DISCIPLINEDIALOG_ID_Settings, ACTIONBUTTON_CANCEL);
    });
    cmd_quillmarsh_disciplines_edit(L"");
    EXPECT_EQ(L"Settings for Discipline: 'Sea'", seen.title);
    EXPECT_FALSE(seen.okBefore);
    EXPECT_FALSE(seen.dsn);
    EXPECT_FALSE(seen.sources);
    EXPECT_TRUE(seen.folder);
    EXPECT_TRUE(seen.ok);
    // The chosen storage stays in gSettings even though the dialog was left with Cancel.
    EXPECT_EQ(1, gSettings.dialog.disciplines.iEditStorageType);
}

TEST_F(DisciplineMgr, TheModeRadiosSwitchTheManagersList)
{
    openManagerOn(L"Sea");
    std::vector<std::wstring> reporting;
    bool                      dsnAtOpen = false;
    hostTesting::pushModalStep(DISCIPLINEDIALOG_ID_Settings, [&](MSDialog* db) {
        dsnAtOpen = enabled(db, RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_ExploreDsn);
        hostTesting::setItemValue(DISCIPLINEDIALOG_ID_Settings, RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_ModeReports,
                                  L"1");
        // Read while the settings dialog is still open, which shows that the radio switches the
        // manager's list at once and does not wait for OK.
        reporting = listed();
        hostTesting::closeDialog(DISCIPLINEDIALOG_ID_Settings, ACTIONBUTTON_CANCEL);
    });
    cmd_quillmarsh_disciplines_edit(L"");
    EXPECT_TRUE(dsnAtOpen) << "a database discipline opens with its File DSN buttons";
    EXPECT_EQ(std::vector<std::wstring>{L"Weekly"}, reporting);
    EXPECT_EQ(1, gSettings.dialog.disciplines.iMode);
}

TEST_F(DisciplineMgr, CancelWithChangesAsksAndItsCancelKeepsTheDialog)
{
    openManagerOn(L"Roads");
    struct Case
    {
        bool modified;
        int  answer;       // to the save question
        bool stillOpen;
        size_t boxes;
    };
    // Without changes the dialog closes and asks nothing. With changes one question comes up:
    // Cancel keeps the dialog open and No closes it without saving.
    const Case cases[] = {
        {false, 0, false, 0},
        {true, ACTIONBUTTON_CANCEL, true, 1},
        {true, ACTIONBUTTON_NO, false, 1},
    };
    for (const Case& c : cases)
    {
        hostTesting::clearMessageBoxes();
        bool open = false;
        hostTesting::pushModalStep(DISCIPLINEDIALOG_ID_Settings, [&](MSDialog*) {
            // Set inside the step and not before the key-in, which clears this flag when it
            // starts.
            gSettings.dialog.disciplines.bEditModified = c.modified;
            // The unchanged case expects no question, so no answer is queued that would be left
            // for the next case.
            if (c.answer)
                hostTesting::pushAnswer(c.answer);
            hostTesting::pressButton(DISCIPLINEDIALOG_ID_Settings, DISCIPLINEDIALOG_ITEM_Cancel);
            // Tells whether the Cancel button closed the dialog. If it is still open the step must
            // close it, or the modal dialog would have no end.
            open = disciplineDialog_getDialogP() != nullptr;
            if (open)
                hostTesting::closeDialog(DISCIPLINEDIALOG_ID_Settings, ACTIONBUTTON_CANCEL);
        });
        cmd_quillmarsh_disciplines_edit(L"");
        EXPECT_EQ(c.stillOpen, open) << c.answer;
        ASSERT_EQ(c.boxes, boxTexts().size());
        if (c.boxes)
        {
            EXPECT_EQ(L"Do you wish to save the changes before closing the window?", boxTexts()[0]);
            EXPECT_EQ(-113, hostTesting::messageBoxes()[0].id);
        }
    }
}

// OK with a database discipline changed to native asks to convert it; the outcome is told,
// and the manager gives way to the administration dialog.
TEST_F(DisciplineMgr, ChangingADatabaseToNativeOffersTheConversion)
{
    struct Case
    {
        int  answer;   // to the conversion question
        bool converted;
    };
    // The refused conversion runs first and leaves the manager open, so the second round selects
    // Sea again in that same dialog. The accepted one closes the manager.
    for (const Case& c : {Case{ACTIONBUTTON_CANCEL, false}, Case{ACTIONBUTTON_OK, true}})
    {
        openManagerOn(L"Sea");
        hostTesting::clearMessageBoxes();
        hostTesting::pushModalStep(DISCIPLINEDIALOG_ID_Settings, [](MSDialog*) {
            hostTesting::setItemValue(DISCIPLINEDIALOG_ID_Settings, RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_Native,
                                      L"1");
            hostTesting::pressButton(DISCIPLINEDIALOG_ID_Settings, DISCIPLINEDIALOG_ITEM_OK);
        });
        // Both the step and this answer have to be queued before the key-in, as the question
        // appears while the step is pressing OK.
        hostTesting::pushAnswer(c.answer);
        cmd_quillmarsh_disciplines_edit(L"");
        const auto texts = boxTexts();
        // Stops the test before the texts are indexed. A refusal shows the question alone; an
        // accepted conversion shows the question, the reason it failed and the outcome.
        ASSERT_EQ(c.converted ? 3u : 1u, texts.size()) << c.answer;
        EXPECT_EQ(L"This will convert from the ODBC database 'Sea' to a Quillmarsh Native Data Store located at "
                  L"path:\n '" + (disciplines / "Sea").wstring() + L"'\n\nDo you wish to continue?",
                  texts[0]);
        // The manager closes and dialog 23 opens only when the user agrees, and then even if the
        // conversion itself does not complete.
        EXPECT_EQ(c.converted, manager() == nullptr);
        EXPECT_EQ(c.converted, mdlDialog_find(23, nullptr) != nullptr);
        if (c.converted)
        {
            // no database lies behind this File DSN, so the conversion cannot complete
            EXPECT_EQ(0u, texts[1].rfind(L"ERROR: Couldn't attach to database:", 0)) << texts[1];
            EXPECT_EQ(L"Unable to complete conversion of ODBC database 'Sea'", texts[2]);
            mdlDialog_closeCommandQueue(mdlDialog_find(23, nullptr));
        }
    }
}

TEST_F(DisciplineMgr, TheSettingsKeyInOpensNothingForReportingDisciplines)
{
    cmd_quillmarsh_disciplines_manage(L"REPORT");
    ASSERT_TRUE(hostTesting::selectRow(DISCIPLINEDIALOG_ID_Manager, RTYPE_ListBox, DISCIPLINEDIALOG_ITEM_List, 0));
    hostTesting::clearEvents();
    // Set to 1 on purpose: finding 0 afterwards shows that the key-in clears the flag even when it
    // opens no dialog.
    gSettings.dialog.disciplines.bEditModified = 1;
    cmd_quillmarsh_disciplines_edit(L"");
    EXPECT_EQ(0, count(hostTesting::HostEvent::DialogOpened, DISCIPLINEDIALOG_ID_Settings));
    EXPECT_EQ(0, gSettings.dialog.disciplines.bEditModified);
}

TEST_F(DisciplineMgr, FocusShowsTheItemsDescription)
{
    // Opened directly and not through the key-in, so the call returns with the dialog open and the
    // test can send messages to its items.
    MSDialog* db = mdlDialog_open(0, DISCIPLINEDIALOG_ID_Settings);
    ASSERT_NE(nullptr, db);
    struct Case
    {
        UInt32         type;
        Int32          item;
        const wchar_t* start;
    };
    const Case cases[] = {
        {RTYPE_RadioButton, DISCIPLINEDIALOG_ITEM_Native, L"Defines the Discipline storage as a Native datastore."},
        {RTYPE_PushButton, DISCIPLINEDIALOG_ITEM_OK, L"Saves any changes made to the Discipline"},
        {RTYPE_Text, DISCIPLINEDIALOG_ITEM_Name, L"Unknown dialog item."},
    };
    for (const Case& c : cases)
    {
        // The focus message is built by hand and given straight to the hook, which writes the
        // description into the help item. An item it has no description for gets the "Unknown
        // dialog item." text.
        DialogItemMessage m = qmtest::itemMessage(db, c.type, c.item, DITEM_MESSAGE_FOCUSIN);
        disciplineHooks_generic(&m);
        std::wstring help;
        hostTesting::getItemValue(&help, DISCIPLINEDIALOG_ID_Settings, RTYPE_MLText, DISCIPLINEDIALOG_ITEM_Help);
        // Position 0 means that the help begins with the expected words; what follows them is not
        // checked.
        EXPECT_EQ(0u, help.find(c.start)) << hostTesting::toUtf8(help);
    }
}

TEST_F(DisciplineMgr, ABorderFileOfNoCADFormatIsReported)
{
    const fs::path text = temp / "x.txt";
    std::ofstream(text) << "not a drawing\n";
    std::snprintf(gSettings.dialog.disciplines.cEditBorderFileA, MAXFILELENGTH, "%s", text.string().c_str());
    MSDialog* db = mdlDialog_open(0, DISCIPLINEDIALOG_ID_Settings);
    ASSERT_NE(nullptr, db);
    for (Int32 kind : {0, 1})
    {
        // Cleared in each round, so that neither a box shown on opening nor the one from the round
        // before is counted. Both border kinds must give the same warning and the error value.
        hostTesting::clearMessageBoxes();
        gSettings.dialog.disciplines.iEditBorderKind = kind;
        EXPECT_EQ(QX_ERROR, disciplineDialog_updateCells(raw(db, RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_BorderModel)));
        ASSERT_EQ(1u, boxTexts().size());
        EXPECT_EQ(L"WARNING: CAD File not in a recognised format:\n'" + text.wstring() + L"'.", boxTexts()[0]);
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    }
}

// ---- the new-discipline dialog ----

TEST_F(DisciplineMgr, TheCopyFromComboOffersTheDefaultConfigurationOnlyForFeatureTables)
{
    for (int mode : {0, 1})
    {
        // The mode has to be set before the dialog opens, since it decides whether the combo is
        // shown. In mode 1 the combo still exists but is hidden.
        disciplineDialog_initManager(mode);
        MSDialog* db = mdlDialog_open(0, DISCIPLINEDIALOG_ID_New);
        ASSERT_NE(nullptr, db);
        DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DISCIPLINEDIALOG_ITEM_CopyFrom, 0);
        ASSERT_NE(nullptr, combo);
        EXPECT_EQ(mode == 0, mdlDialog_itemIsVisible(db, combo->itemIndex)) << mode;
        if (mode == 0)
        {
            const auto rows = names(mdlDialog_comboBoxGetListModelP(combo->rawItemP));
            // The default configuration comes first, followed by the three disciplines Roads, Rail
            // and Sea.
            ASSERT_EQ(4u, rows.size());
            EXPECT_EQ(L"<Default Configuration>", rows[0]);
        }
        mdlDialog_closeCommandQueue(db);
    }
}

TEST_F(DisciplineMgr, TheNewDialogsOKWaitsForAName)
{
    disciplineDialog_initManager(0);
    MSDialog* db = mdlDialog_open(0, DISCIPLINEDIALOG_ID_New);
    ASSERT_NE(nullptr, db);
    // A name comes first and then an empty one, so the button is seen to be enabled and disabled
    // again.
    for (const wchar_t* name : {L"Canals", L""})
    {
        hostTesting::setItemValue(DISCIPLINEDIALOG_ID_New, RTYPE_Text, DISCIPLINEDIALOG_ITEM_Name, name);
        // The hook is given the keystroke message by hand, so that it looks at the new text and
        // sets the button as it would during typing.
        DialogItemMessage m = qmtest::itemMessage(db, RTYPE_Text, DISCIPLINEDIALOG_ITEM_Name, DITEM_MESSAGE_KEYSTROKE);
        disciplineHooks_generic(&m);
        EXPECT_EQ(name[0] != 0, enabled(db, RTYPE_PushButton, -3)) << hostTesting::toUtf8(name);
    }
}

// ---- editing and exploring a discipline's files ----

TEST_F(DisciplineMgr, EditingAMissingConfigurationFileCreatesItFromTheAdministrationFile)
{
    // The key-in takes the discipline from this field, so neither the manager nor the settings
    // dialog has to be open.
    std::strcpy(gSettings.dialog.disciplines.cEditNameA, "Rail");
    const fs::path cfg = disciplines / "Rail.cfg";

    // Refusing leaves no file and starts no editor; a warning about the file follows the question,
    // which makes two boxes.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    cmd_quillmarsh_disciplines_edit_cfgfile(L"");
    EXPECT_FALSE(fs::exists(cfg));
    EXPECT_TRUE(queued().empty());
    ASSERT_EQ(2u, boxTexts().size());
    EXPECT_EQ(L"No existing configuration file has been found for discipline: 'Rail'\n\nDo you wish to create one now?",
              boxTexts()[0]);
    EXPECT_EQ(0u, boxTexts()[1].find(L"WARNING: The config file:\n '"));

    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    cmd_quillmarsh_disciplines_edit_cfgfile(L"");
    ASSERT_TRUE(fs::exists(cfg));
    std::ifstream in(cfg);
    std::string   line;
    std::getline(in, line);
    // The first line equals the one SetUp wrote to the administration file, so the new file is a
    // copy and not an empty one.
    EXPECT_EQ("_QUILLMARSH_DEFAULT = 1", line);
    const auto sent = queued();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(CMD_RUN_PROGRAM, sent[0].number);
    // The quotes keep a path that holds spaces together as one argument.
    EXPECT_EQ(L"\"" + (disciplines / "Rail.cfg").wstring() + L"\"", sent[0].text);
}

TEST_F(DisciplineMgr, ThePreferencesEditorGetsFourQuotedParts)
{
    std::strcpy(gSettings.dialog.disciplines.cEditNameA, "Roads");
    cmd_quillmarsh_profile_editdisciplineconfig(L"");
    const auto sent = queued();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(CMD_RUN_PROGRAM, sent[0].number);
    const std::wstring& line = sent[0].text;
    EXPECT_EQ(0u, line.find(L"\"" + (temp / "server").wstring() + L"/bin")) << hostTesting::toUtf8(line);
    // The parts are the program, the default file, the discipline's own file and the user's full
    // name, each in its own quotes because "Ann Lee", like a path, may hold a space. What stands
    // between "/bin" and the program's name is not checked.
    const std::wstring tail = L"Preferences.exe\" \"DEFAULT:" + adminCfg.wstring() + L"\" \"CURRENT:" +
                              (disciplines / "Roads.cfg").wstring() + L"\" \"USER:Ann Lee\"";
    // Needed before the subtraction below: the sizes are unsigned, so a line shorter than the tail
    // would wrap to a huge position and substr would throw.
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(tail, line.substr(line.size() - tail.size()));
}

TEST_F(DisciplineMgr, AnEditedNameThatIsNoFileNameReachesNoFile)
{
    for (const char* name : {"..", "../x", ""})
    {
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        std::strcpy(gSettings.dialog.disciplines.cEditNameA, name);
        // An OK is kept ready although no question is expected. If one did come up it would be
        // accepted, and the box, the command or the file would give it away.
        hostTesting::pushAnswer(ACTIONBUTTON_OK);
        cmd_quillmarsh_disciplines_edit_cfgfile(L"");
        EXPECT_TRUE(boxTexts().empty()) << name;
        EXPECT_TRUE(queued().empty()) << name;
        // The answer was not used and would otherwise be taken by a later question.
        hostTesting::clearAnswers();
    }
    EXPECT_FALSE(fs::exists(standards / "Main" / "..cfg"));
    // An empty name with the extension added would give this file.
    EXPECT_FALSE(fs::exists(disciplines / ".cfg"));
}

TEST_F(DisciplineMgr, ExploringTheFileDsnFindsItIgnoringCase)
{
    MSDialog* db = mdlDialog_open(0, DISCIPLINEDIALOG_ID_Settings);
    ASSERT_NE(nullptr, db);
    hostTesting::clearEvents();
    struct Case
    {
        const char* name;
        bool        found;
    };
    // The file on disk is Sea.dsn. "SEA" still finds it, and the path sent keeps the case of the
    // name as it was given.
    for (const Case& c : {Case{"SEA", true}, Case{"Lake", false}})
    {
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        std::strcpy(gSettings.dialog.disciplines.cEditNameA, c.name);
        cmd_quillmarsh_disciplines_edit_exploredsn(L"");
        const auto sent = queued();
        ASSERT_EQ(1u, sent.size()) << c.name;
        EXPECT_EQ(CMD_OPEN_FOLDER, sent[0].number);
        if (c.found)
        {
            EXPECT_EQ(dsn.wstring() + L"/SEA.dsn", sent[0].text) << "the host finds it in any case";
            EXPECT_TRUE(boxTexts().empty());
        }
        else
        {
            // When the File DSN is not found a folder is opened all the same, the server's program
            // folder, and one warning names the variable to look at.
            EXPECT_EQ((temp / "server" / "bin").wstring() + L"/", sent[0].text);
            ASSERT_EQ(1u, boxTexts().size());
            EXPECT_NE(std::wstring::npos, boxTexts()[0].find(L"'_QUILLMARSH_FILEDSN_DIR'"));
        }
    }
}

TEST_F(DisciplineMgr, ExploringTheDisciplineFolderNeedsItToExist)
{
    MSDialog* db = mdlDialog_open(0, DISCIPLINEDIALOG_ID_Settings);
    ASSERT_NE(nullptr, db);
    // The configuration file stays that of Roads for both names, so the difference between the two
    // rounds comes from the discipline's folder alone: Roads has one and Canals has none.
    std::snprintf(gSettings.dialog.disciplines.cEditCfgFileA, MAXFILELENGTH, "%s",
                  (disciplines / "Roads.cfg").string().c_str());
    for (const char* name : {"Roads", "Canals"})
    {
        hostTesting::clearEvents();
        hostTesting::clearMessageBoxes();
        std::strcpy(gSettings.dialog.disciplines.cEditNameA, name);
        cmd_quillmarsh_disciplines_edit_explore(L"");
        const bool exists = std::string(name) == "Roads";
        EXPECT_EQ(exists ? 1u : 0u, queued().size()) << name;
        EXPECT_EQ(exists ? 0u : 1u, boxTexts().size()) << name;
        if (!exists && !boxTexts().empty())
        {
            EXPECT_EQ(0u, boxTexts()[0].find(L"WARNING: Couldn't find discipline path:\n '"));
        }
    }
}

// ---- importing a discipline folder ----

TEST_F(DisciplineMgr, ImportingAFolderCopiesItsTreeAndConfiguration)
{
    const fs::path old = temp / "old";
    fs::create_directories(old / "Canals" / "sub");
    std::ofstream(old / "Canals" / "Locks.DICT") << "x";
    std::ofstream(old / "Canals" / "sub" / "Weirs.DICT") << "x";
    // The configuration file lies beside the discipline folder and not in it, and the import must
    // still bring it along. With the two tables, one of them in a subfolder, the message counts 2
    // dictionary files and 1 configuration file.
    std::ofstream(old / "Canals.cfg") << "_QUILLMARSH_Y = 1\n";
    cmd_quillmarsh_disciplines_manage(L"");
    // Takes the place of the user's choice in the file chooser, so it must be queued before the
    // key-in.
    hostTesting::pushFileAnswer((old / "Canals").wstring());
    cmd_quillmarsh_disciplines_import_folder(L"");
    EXPECT_EQ(-28042, hostTesting::lastFileChooser().dialogId);
    // The chooser starts in the standards folder, with the closing slash that the variable holds.
    EXPECT_EQ(standards.wstring() + L"/", hostTesting::lastFileChooser().defaultDir);
    EXPECT_TRUE(fs::exists(disciplines / "Canals" / "sub" / "Weirs.DICT"));
    EXPECT_TRUE(fs::exists(disciplines / "Canals.cfg"));
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ(0u, boxTexts()[0].find(L"Quillmarsh successfully imported discipline:\n 'Canals'.\n\nImported dictionary "
                                     L"files: 2\nImported configuration files: 1\n"))
        << hostTesting::toUtf8(boxTexts()[0]);
    EXPECT_GE(rowOf(L"Canals"), 0) << "the manager lists it";
}

// A folder inside the standards folder, or one holding it (the import would copy the
// destination into itself), is not imported; the folders are compared in any case and by
// whole names.
TEST_F(DisciplineMgr, AFolderNestedWithTheStandardsFolderIsNotImported)
{
    struct Case
    {
        const char*  what;
        std::wstring chosen;
        bool         imported;
    };
    std::wstring inside = (standards / "OTHER" / "Disciplines" / "Docks").wstring();
    // Changes only the case of one part of the path, 9 being the length of "Standards". A
    // comparison that minds the case would take the folder for one outside.
    inside.replace(inside.find(L"Standards"), 9, L"STANDARDS");
    // The accepted case has to stay last, because it creates Disciplines/Docks, which the refused
    // cases check to be absent. "Standards2" begins with the same nine letters as "Standards", so
    // a comparison of the bare beginnings would wrongly refuse it.
    const std::vector<Case> cases = {
        {"inside the standards folder, in another case", inside, false},
        {"the folder holding the standards folder", (temp / "server").wstring(), false},
        {"the standards folder", standards.wstring() + L"/", false},
        {"the disciplines folder", disciplines.wstring(), false},
        {"a folder beside it whose name begins alike", (temp / "server" / "Standards2" / "Docks").wstring(), true},
    };
    fs::create_directories(standards / "OTHER" / "Disciplines" / "Docks");
    fs::create_directories(temp / "server" / "Standards2" / "Docks");
    std::ofstream(temp / "server" / "Standards2" / "Docks" / "Quays.DICT") << "x";
    cmd_quillmarsh_disciplines_manage(L"");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        hostTesting::pushFileAnswer(c.chosen);
        cmd_quillmarsh_disciplines_import_folder(L"");
        // Each choice ends in exactly one box, either the success or the refusal, and this check
        // protects the indexing that follows.
        ASSERT_EQ(1u, boxTexts().size());
        if (c.imported)
        {
            EXPECT_TRUE(fs::is_directory(disciplines / "Docks"));
            EXPECT_EQ(0u, boxTexts()[0].find(L"Quillmarsh successfully imported discipline:"));
            continue;
        }
        EXPECT_EQ(0u, boxTexts()[0].find(L"ERROR: Cannot import Discipline from:\n '"));
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(MSGBOX_ICON_CRITICAL, hostTesting::messageBoxes()[0].icon);
        // These are the last parts of the refused paths, the names under which a copy would have
        // appeared among the disciplines.
        EXPECT_FALSE(fs::exists(disciplines / "Docks"));
        EXPECT_FALSE(fs::exists(disciplines / "server"));
        EXPECT_FALSE(fs::exists(disciplines / "Standards"));
        EXPECT_FALSE(fs::exists(disciplines / "Disciplines"));
    }
}

} // namespace disciplinemgrtest
