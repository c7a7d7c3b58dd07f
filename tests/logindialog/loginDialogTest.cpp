// The login dialog driven as a user drives it (names, password, standards and discipline
// combos), the password kept out of every trace, and the product toolbox its key-in shows
// for the current user's rights.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/itemMessage.h"
#include "common/tempFolder.h"
#include "users/usersFileLines.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "mainUtility.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlParse.h"
#include "mdlStringList.h"
#include "qxConfig.h"
#include "qxList.h"
#include "server.h"
#include "users.h"

// Drives the login dialog and the product toolbox through a simulated host, then checks what they
// leave in the global gSettings, in the dialog items and in the host's event record. The fixture
// builds a temporary server, standards, disciplines and DSN folder, points configuration variables
// at them, and puts the saved settings back at the end. A test sets login fields or rights in
// gSettings, opens the dialog or runs the key-in, and acts on items by dialog id, type and item
// id. Events pile up until they are cleared, so a test clears them just before the action whose
// queued commands it compares.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

namespace fs = std::filesystem;
using hostTesting::HostEvent;
using usersfile::Row;

// These are matched against the number of a CommandQueued event. The tests compare whole vectors,
// so an extra or repeated command fails just as an absent one does.
constexpr UInt64 CMD_STANDARD_NEW = 0x0325010000000000ULL;
constexpr UInt64 CMD_STANDARD_EMPTY = 0x0325060000000000ULL;
constexpr UInt64 CMD_DISCIPLINES_MANAGE = 0x0315010000000000ULL;
constexpr UInt64 CMD_REORDER_WINDOWS = 0x03111a0000000000ULL;

// The number after the encoded password is the length of the plain text, 6 for "secret"; a row
// with another password needs its own length. Bob and Sue differ in the right to store the
// password, which the clearing update test relies on.
const Row kBob{"bob", "Bob Smith", qxMath_encodeAString("secret"), 6, USERS_RIGHT_Conform};
const Row kSue{"sue", "Sue Store", qxMath_encodeAString("secret"), 6, USERS_RIGHT_Conform | USERS_RIGHT_StorePassword};
// Group rows have no password, hence the two zeros, and carry the Group right. Their names are
// what the name combo offers when the workspace names no groups.
const Row kCheckers{"Checkers", "Checking Group", 0, 0, USERS_RIGHT_Conform | USERS_RIGHT_Group};
const Row kDrafters{"Drafters", "Drafting Group", 0, 0, USERS_RIGHT_Drafting | USERS_RIGHT_Group};

// One character in gives one character out, with '?' for whatever lies outside ASCII, so an ASCII
// password in the text can still be found by a plain search.
std::string narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// The member initialisers copy the global settings before SetUp overwrites them, and TearDown
// writes those copies back. A test that changes a setting without a copy here has to restore it
// itself, as the log test does.
class LoginDialog : public ::testing::Test
{
protected:
    // Shared by the whole suite and never unloaded here. Tests that attach an application of their
    // own make this one current again before they end.
    static inline MdlDescP app = nullptr;
    // Declared before the paths because members are initialised in declaration order and the paths
    // are built from it.
    qmtest::TempFolder temp{"logindialog"};
    fs::path           server = temp.path() / "server", standards = temp.path() / "Standards";
    fs::path           disciplines = temp.path() / "Disciplines", logs = temp.path() / "Log Files";
    DICTIONARY_SETTINGS_LOGIN  login = gSettings.login;
    DICTIONARY_SETTINGS_CONFIG config = gSettings.config;
    UserProfile                user = gSettings.currentUser;
    Int32                      toolboxSetting = gSettings.dialog.tools.iQuillmarshToolbox;
    // Set by openLogin and used by the item helpers below. It keeps its old value after a test
    // closes the window, so TearDown asks whether it is still valid before closing it.
    MSDialog*                  db = nullptr;

    // GoogleTest runs this again for each repetition of the suite in one process; the null check
    // keeps the application from being attached twice.
    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"LOGINDIALOGTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Publishes the address of the global object itself, so what the dialog reads and
            // writes under this name is what the tests look at.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    // The variables and folders come first because writeUsers reads the password file back into
    // gSettings. The login and configuration fields are set after that read, so the tests start
    // from the values written here.
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        SetUpVariables();
        fs::create_directories(standards / "Main");
        fs::create_directories(standards / "Rail");
        fs::create_directories(disciplines / "Roads");
        fs::create_directories(temp.path() / "dsn");
        // The file's stem is the name under which the discipline combo offers this database,
        // "ReportsDB", next to the folder "Roads".
        std::ofstream(temp.path() / "dsn" / "ReportsDB.dsn")
            << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (temp.path() / "reports.db").string() << "\n";
        writeUsers({kBob, kSue, kCheckers, kDrafters});

        // Zeroing also leaves the password, its asterisks and the logged-in flag empty, so a test
        // starts logged out.
        std::memset(&gSettings.login, 0, sizeof gSettings.login);
        gSettings.login.User[0] = 0;
        std::strcpy(gSettings.login.cStandardA, "Main");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        std::wcscpy(c.cStandardsDirW, standards.wstring().c_str());
        c.cFileDsnDirP = nullptr;   // read again by the dialog; freed in TearDown
        c.cLockStandardNameA[0] = c.cLockDisciplineNameA[0] = 0;
        c.bUsersAllowGroups = 0;
        c.cUsersCurrentGroupA[0] = 0;
        // With both on, the discipline combo lists the folder first and the DSN second; tests that
        // pick by row number depend on that.
        c.bDisciplinesEnabled = c.bDatabasesEnabled = 1;
        c.bToolsReorderAllWindows = 0;
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.toolboxDialogId = 0;
        gSettings.watermarkCommentA[0] = 0;
        std::wcscpy(gSettings.productName, L"Quillmarsh");
        // Cleared last, so nothing recorded during the set-up counts in a test.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    // Commands still waiting are run first, while the test's folders and settings are in place.
    // Windows are closed next, and the saved settings come back after that.
    void TearDown() override
    {
        hostTesting::runQueue();
        if (db && mdlWindow_isValid(db))
            mdlWindow_close(db, 0);
        // A toolbox opened by a test is not held in db, so each known id is looked up and closed
        // if it is open.
        for (Int32 id : loginDialog_toolboxIds)
            if (MSDialog* open = mdlDialog_find(id, nullptr))
                mdlWindow_close(open, 0);
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::setUIArea(0, nullptr);
        hostTesting::clearEvents();
        qxList_destroy(&gSettings.usersList);
        // This has to come before config is restored, which overwrites the pointer. Comparing it
        // with the saved one keeps the text that belongs to the saved settings from being freed.
        if (gSettings.config.cFileDsnDirP != config.cFileDsnDirP)
            qxConfig_free(gSettings.config.cFileDsnDirP);
        gSettings.login = login;
        gSettings.config = config;
        gSettings.currentUser = user;
        gSettings.dialog.tools.iQuillmarshToolbox = toolboxSetting;
        // The toolbox id and the two graphics fields have no saved copy; they go to fixed values
        // instead.
        gSettings.toolboxDialogId = 0;
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 1;
        hostTesting::resetCfgVars();
    }

    // Kept apart from SetUp because resetCfgVars drops these definitions too. A test that resets
    // the variables between cases must call this again before it opens the dialog.
    void SetUpVariables()
    {
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", logs.wstring().c_str(), 6);
        // The values differ in form: the server folder ends in a slash and the DSN entry is a file
        // pattern, while the log and disciplines folders are plain paths.
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", (server.wstring() + L"/").c_str(), 6);
        hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR", disciplines.wstring().c_str(), 6);
        hostTesting::defineCfgVar(L"_QUILLMARSH_FILEDSN_DIR", ((temp.path() / "dsn").wstring() + L"/*.dsn").c_str(), 6);
    }
    // Opening the stream truncates the file, so the rows replace the earlier users instead of
    // adding to them. A failed ASSERT in here leaves this helper but not the test that called it.
    void writeUsers(const std::vector<Row>& rows)
    {
        fs::create_directories(server / "Users");
        std::ofstream file(server / "Users" / "Quillmarsh.pwl");
        for (const Row& r : rows)
            file << usersfile::lineOf(r) << "\n";
        // Closed before the read, since lines still in the stream's buffer would not be in the
        // file yet.
        file.close();
        ASSERT_EQ(QX_SUCCESS, users_readConfigDefinedPasswordFile(&gSettings));
    }
    // Replaces db without closing the window it pointed to, so a test closes one dialog before it
    // opens the next.
    MSDialog* openLogin()
    {
        db = mdlDialog_open(0, LOGINDIALOG_ID);
        return db;
    }
    // Finds an item of the open dialog by type and id. The helpers below use the result without a
    // null check, so they must be asked about items the dialog has; the host takes the item's
    // index, not its id, for visibility and state.
    DialogItem* item(UInt32 type, Int32 id) const { return mdlDialog_itemGetByTypeAndId(db, type, id, 0); }
    bool visible(UInt32 type, Int32 id) const { return mdlDialog_itemIsVisible(db, item(type, id)->itemIndex); }
    bool enabled(UInt32 type, Int32 id) const { return mdlDialog_itemGetEnabledState(db, item(type, id)->itemIndex); }
    bool okEnabled() const { return enabled(RTYPE_PushButton, LOGINDIALOG_ITEM_OK); }
    ListModel* comboModel(Int32 id) const
    {
        return mdlDialog_comboBoxGetListModelP(item(RTYPE_ComboBox, id)->rawItemP);
    }
    // Reads the first column of each row in display order. A combo without a list model gives an
    // empty vector, the same as a model without rows.
    std::vector<std::wstring> comboNames(Int32 id) const
    {
        std::vector<std::wstring> names;
        ListModel* model = comboModel(id);
        for (int i = 0; model && i < mdlListModel_getRowCount(model); ++i)
            names.push_back(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, i), 0)));
        return names;
    }
    int comboRow(Int32 id, const std::wstring& name) const
    {
        std::vector<std::wstring> names = comboNames(id);
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == name)
                return int(i);
        return -1;
    }
    // Keeps the order of the events and any repeats, from the last clearEvents on.
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> out;
        for (const HostEvent& e : hostTesting::events())
            if (e.kind == HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
    // Asks for each known toolbox id whether a dialog is open. Comparing the result with a single
    // id therefore also proves that the toolbox shown before has gone.
    static std::vector<Int32> openToolboxes()
    {
        std::vector<Int32> open;
        for (Int32 id : loginDialog_toolboxIds)
            if (mdlDialog_find(id, nullptr))
                open.push_back(id);
        return open;
    }
};

// ---- the login dialog ----

// Which name item shows, and what the group combo offers.
TEST_F(LoginDialog, GroupsShowTheNameComboWithTheWorkspaceGroupsOrEveryGroupProfile)
{
    // The workspace names are offered as they stand: "a;b" gives two members although no profile
    // is called a or b. With an empty setting the two group profiles are offered, and the
    // individuals bob and sue stay out.
    struct Case
    {
        const char*               what;
        bool                      groups;
        const char*               workspaceGroups;
        std::vector<std::wstring> offered;   // the name combo's members when it shows
    } cases[] = {
        {"workspace groups", true, "a;b", {L"a", L"b"}},
        {"no workspace groups", true, "", {L"Checkers", L"Drafters"}},
        {"groups not allowed", false, "a;b", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.config.bUsersAllowGroups = c.groups;
        std::strcpy(gSettings.config.cUsersCurrentGroupA, c.workspaceGroups);
        ASSERT_NE(nullptr, openLogin());
        // The name text item and the name combo take turns: exactly one of them shows, depending
        // on whether groups are allowed.
        EXPECT_EQ(!c.groups, visible(RTYPE_Text, LOGINDIALOG_ITEM_User));
        EXPECT_EQ(c.groups, visible(RTYPE_ComboBox, LOGINDIALOG_ITEM_Group));
        // This combo is read through its string list, while the standard and discipline combos are
        // read through a list model. If there is no list the loop does not run and members stays
        // empty, as the last case expects.
        StringList* list = mdlDialog_comboBoxGetStrListP(item(RTYPE_ComboBox, LOGINDIALOG_ITEM_Group)->rawItemP);
        std::vector<std::wstring> members;
        for (long i = 0; list && i < mdlStringList_size(list); ++i)
        {
            MSWChar* text = nullptr;
            mdlStringList_getMember(&text, nullptr, list, i);
            members.push_back(text);
        }
        EXPECT_EQ(c.offered, members);
        mdlWindow_close(db, 0);
    }
}

// The name typed decides whether a password is asked for and when OK may be pressed.
TEST_F(LoginDialog, TheNameTypedDecidesThePasswordItemAndOK)
{
    // a group login typed key by key into the name combo: no password, OK at once
    gSettings.config.bUsersAllowGroups = 1;
    // The setting holds the groups separated by semicolons, and both names also exist as group
    // profiles in the password file.
    std::strcpy(gSettings.config.cUsersCurrentGroupA, "Checkers;Drafters");
    ASSERT_NE(nullptr, openLogin());
    // Each key goes to the item separately, so the dialog passes through partial names such as
    // "Check" before the full one; the state is checked after the last key.
    for (wchar_t key : std::wstring(L"Checkers"))
        ASSERT_TRUE(hostTesting::typeKey(LOGINDIALOG_ID, RTYPE_ComboBox, LOGINDIALOG_ITEM_Group, key));
    EXPECT_STREQ("Checkers", gSettings.login.User);
    EXPECT_FALSE(visible(RTYPE_Text, LOGINDIALOG_ITEM_Password));
    EXPECT_FALSE(visible(RTYPE_ToggleButton, LOGINDIALOG_ITEM_StorePassword));
    EXPECT_TRUE(okEnabled());
    EXPECT_STREQ("", gSettings.login.Password);
    // Closed here so that the next openLogin builds the dialog afresh with groups switched off.
    mdlWindow_close(db, 0);

    // an individual login without groups: OK waits for the password
    gSettings.config.bUsersAllowGroups = 0;
    ASSERT_NE(nullptr, openLogin());
    // Puts the whole name in at once, unlike the key-by-key entry above. It names an individual,
    // so the password item appears and takes the focus.
    ASSERT_TRUE(hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_User, L"bob"));
    EXPECT_TRUE(visible(RTYPE_Text, LOGINDIALOG_ITEM_Password));
    EXPECT_EQ(item(RTYPE_Text, LOGINDIALOG_ITEM_Password)->itemIndex, mdlDialog_focusItemIndexGet(db));
    EXPECT_FALSE(okEnabled());
    ASSERT_TRUE(hostTesting::typeKey(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, L's'));
    // One character is enough for OK: "s" is not bob's password, yet the button is enabled, so the
    // password is not compared with the profile at this point.
    EXPECT_TRUE(okEnabled());
    EXPECT_STREQ("s", gSettings.login.Password);
}

// One asterisk a keystroke, never more than 31; the password item shows and records only
// asterisks while the login keeps what was typed.
TEST_F(LoginDialog, KeystrokesAddAsterisksAndThePasswordItemShowsNoText)
{
    ASSERT_NE(nullptr, openLogin());
    for (int i = 0; i < 3; ++i)
        hostTesting::typeKey(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, L"abc"[i]);
    EXPECT_STREQ("***", gSettings.login.DummyPassword);
    EXPECT_STREQ("abc", gSettings.login.Password);
    std::wstring shown;
    ASSERT_TRUE(hostTesting::getItemValue(&shown, LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password));
    EXPECT_EQ(L"***", shown);
    // With the three keys above this makes 43 keystrokes, well past the limit of 31 asterisks.
    for (int i = 0; i < 40; ++i)
        hostTesting::typeKey(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, L'x');
    EXPECT_EQ(std::string(31, '*'), gSettings.login.DummyPassword);
}

// A whole login through the dialog leaves the typed password in no log, box or trace.
TEST_F(LoginDialog, ALoginThroughTheDialogWritesThePasswordNowhere)
{
    // Eight characters: this length is used for the profile's row and for the asterisks looked for
    // later. The text is unusual enough not to turn up in a log by chance.
    const std::string password = "s3cretPw";
    // every log line written, to files of this test
    const DICTIONARY_SETTINGS_LOG log = gSettings.log;
    // The folder has to exist before fopen below can create the message log in it.
    fs::create_directories(logs);
    std::wcscpy(gSettings.log.cLogFileW, (logs / "General.log").wstring().c_str());
    gSettings.log.iDebugLevel = 2;
    gSettings.log.pMessageLog = std::fopen((logs / "messages.log").c_str(), "a+");
    // Replaces the fixture's users with one bob whose password is the text searched for, so the
    // login can succeed with it.
    writeUsers({{"bob", "Bob Smith", qxMath_encodeAString(password.c_str()), 8, USERS_RIGHT_Conform}});
    // Pushed before the dialog is opened, because the call that opens it returns only after the
    // login is over; the step does the typing and presses OK meanwhile. It captures by reference,
    // which holds because password outlives that call.
    hostTesting::pushModalStep(LOGINDIALOG_ID, [&](MSDialog*) {
        hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_User, L"bob");
        for (char key : password)
            hostTesting::typeKey(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, wchar_t(key));
        // Has an item text printed while the password is in the dialog. A failed ASSERT here
        // leaves just this step, so OK would not be pressed.
        ASSERT_TRUE(hostTesting::runScriptText("print 20 dTxt 36212\n", "trace", nullptr));
        hostTesting::pressButton(LOGINDIALOG_ID, LOGINDIALOG_ITEM_OK);
    });
    ASSERT_EQ(QX_SUCCESS, server_openConnectDialog());
    EXPECT_TRUE(gSettings.login.bDisciplineLoggedIn);

    bool printed = false;
    for (const HostEvent& e : hostTesting::events())
    {
        // Text and detail are searched together. The space between them keeps the end of one and
        // the start of the other from forming a match, since the password has no space.
        EXPECT_EQ(std::string::npos, narrow(e.text + L" " + e.detail).find(password)) << hostTesting::describe(e);
        printed = printed || (e.kind == HostEvent::ItemText && e.text == std::wstring(password.size(), L'*'));
    }
    // Requires an item text of eight asterisks among the events. Without it the search above could
    // pass simply because nothing had been printed.
    EXPECT_TRUE(printed);
    // Disconnected while the logs are still set up, so whatever this writes is searched as well.
    server_disconnectDatabase();
    // Closing flushes the stream, so the search below sees the whole message log. The handle is
    // closed before the saved log settings replace it.
    std::fclose(gSettings.log.pMessageLog);
    gSettings.log = log;
    // An empty log would make the search below pass without proving anything.
    EXPECT_TRUE(fs::file_size(logs / "General.log") > 0);
    for (const auto& entry : fs::recursive_directory_iterator(logs))
    {
        std::stringstream text;
        text << std::ifstream(entry.path()).rdbuf();
        EXPECT_EQ(std::string::npos, text.str().find(password)) << entry.path();
    }
}

// The profile's locks choose the discipline and the standard, and narrow the discipline combo.
TEST_F(LoginDialog, TheProfilesLocksChooseTheDisciplineAndStandard)
{
    // Lee has both locks and starts from Roads and Main, so a lock that is not applied shows at
    // once: the login has to move to ReportsDB, the first name in the list, and to Rail.
    Row lee{"lee", "Lee Locked", qxMath_encodeAString("secret"), 6,
            USERS_RIGHT_Conform | USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockStandard, "ReportsDB,Roads"};
    lee.standards = "Rail";
    Row ann{"ann", "Ann One", qxMath_encodeAString("secret"), 6, USERS_RIGHT_Conform | USERS_RIGHT_LockDisciplines,
            "Roads"};
    writeUsers({kBob, lee, ann});
    struct Case
    {
        // Bob has no locks in his profile. He appears once with the configuration variable, where
        // Roads alone is offered, and once without it, where both disciplines are.
        const char*               login;
        const char*               lockVariable;   // QUILLMARSH_LOCK_DISCIPLINE_NAME, or null
        const char*               discipline;
        int                       type;
        const char*               standard;
        std::vector<std::wstring> offered;
    } cases[] = {
        {"lee", nullptr, "ReportsDB", STORAGE_MODE_DATABASE, "Rail", {L"ReportsDB"}},
        {"ann", nullptr, "Roads", STORAGE_MODE_DICTIONARY, "Main", {L"Roads", L"ReportsDB"}},
        {"bob", "Roads", "Roads", STORAGE_MODE_DICTIONARY, "Main", {L"Roads"}},
        {"bob", nullptr, "Roads", STORAGE_MODE_DICTIONARY, "Main", {L"Roads", L"ReportsDB"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.login) + (c.lockVariable ? " with the lock variable" : ""));
        // Each case starts from the same login. Lee's locks leave Rail and ReportsDB behind, which
        // would otherwise carry over into ann's case.
        gSettings.login.User[0] = 0;
        std::strcpy(gSettings.login.cStandardA, "Main");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.config.cLockDisciplineNameA[0] = 0;
        if (c.lockVariable)
            hostTesting::defineCfgVar(L"QUILLMARSH_LOCK_DISCIPLINE_NAME", L"Roads", 6);
        ASSERT_NE(nullptr, openLogin());
        ASSERT_TRUE(hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_User,
                                              std::wstring(c.login, c.login + std::strlen(c.login))));
        EXPECT_STREQ(c.discipline, gSettings.login.Discipline);
        EXPECT_EQ(c.type, gSettings.login.Type);
        // The database name is compared just for a database login; for a folder discipline the
        // test makes no claim about that field.
        if (c.type == STORAGE_MODE_DATABASE)
        {
            EXPECT_STREQ(c.discipline, gSettings.login.cDatabaseNameA);
        }
        EXPECT_STREQ(c.standard, gSettings.login.cStandardA);
        EXPECT_EQ(c.offered, comboNames(LOGINDIALOG_ITEM_Discipline));
        mdlWindow_close(db, 0);
        // Drops the lock variable before the next case. The folder variables go with it, so they
        // are defined again.
        hostTesting::resetCfgVars();
        SetUpVariables();
    }
}

// Logged in, the dialog only offers to disconnect (and to configure, with the right).
TEST_F(LoginDialog, LoggedInOnlyDisconnectAndConfigureAreOffered)
{
    writeUsers({kBob, {"cat", "Cat Config", qxMath_encodeAString("secret"), 6, USERS_RIGHT_Conform | USERS_RIGHT_Configure}});
    // Cat appears both logged in and logged out because the right to configure is not enough by
    // itself: the button is enabled for her only while logged in.
    struct Case
    {
        const char* login;
        bool        loggedIn;
        bool        configure;
    } cases[] = {{"bob", false, false}, {"bob", true, false}, {"cat", true, true}, {"cat", false, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.login) + (c.loggedIn ? " logged in" : " logged out"));
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        std::strcpy(gSettings.login.User, c.login);
        // Neither profile has the right to store a password, so opening the dialog has to empty
        // this field in all four cases.
        std::strcpy(gSettings.login.Password, "secret");
        ASSERT_NE(nullptr, openLogin());
        // a password the profile may not store is gone; OK waits for one typed again
        EXPECT_STREQ("", gSettings.login.Password);
        EXPECT_FALSE(okEnabled());
        // Typing is tried just when logged out, because the password item is disabled during a
        // login and OK stays disabled with it.
        if (!c.loggedIn)
        {
            hostTesting::typeKey(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, L'x');
            EXPECT_TRUE(okEnabled());
        }
        EXPECT_EQ(c.loggedIn, enabled(RTYPE_PushButton, LOGINDIALOG_ITEM_Disconnect));
        // The default button moves with the state: Disconnect while logged in, OK otherwise. Both
        // are checked, so two defaults at once would fail.
        EXPECT_EQ(c.loggedIn, hostTesting::pushButtonIsDefault(item(RTYPE_PushButton, LOGINDIALOG_ITEM_Disconnect)->rawItemP));
        EXPECT_EQ(!c.loggedIn, hostTesting::pushButtonIsDefault(item(RTYPE_PushButton, LOGINDIALOG_ITEM_OK)->rawItemP));
        for (Int32 id : {LOGINDIALOG_ITEM_Standard, LOGINDIALOG_ITEM_Discipline})
            EXPECT_EQ(!c.loggedIn, enabled(RTYPE_ComboBox, id)) << id;
        EXPECT_EQ(!c.loggedIn, enabled(RTYPE_Text, LOGINDIALOG_ITEM_User));
        EXPECT_EQ(!c.loggedIn, enabled(RTYPE_Text, LOGINDIALOG_ITEM_Password));
        EXPECT_EQ(c.loggedIn, enabled(RTYPE_IconCmd, LOGINDIALOG_ITEM_LoggedInIcon));
        EXPECT_EQ(c.configure, enabled(RTYPE_PushButton, LOGINDIALOG_ITEM_Configure));
        mdlWindow_close(db, 0);
    }
}

// A profile without the right to store its password loses it, with the stored hash, when
// the dialog is updated with clearing; one with the right keeps both.
TEST_F(LoginDialog, AProfileThatMayNotStoreThePasswordLosesItOnAClearingUpdate)
{
    struct Case
    {
        const char* login;
        bool        kept;
    } cases[] = {{"bob", false}, {"sue", true}};
    // One dialog serves both cases. The update is called directly, so the fields can be filled
    // behind the dialog's back.
    ASSERT_NE(nullptr, openLogin());
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.login);
        DICTIONARY_SETTINGS_LOGIN& l = gSettings.login;
        // The fields are filled again for each case, since bob's update empties them before sue's
        // turn.
        std::strcpy(l.User, c.login);
        std::strcpy(l.Password, "secret");
        std::strcpy(l.DummyPassword, "******");
        l.StorePassword = 1;
        // The value just has to differ from 0, so that clearing it can be seen.
        gSettings.currentUser.iPasswordHash = 1234;
        loginDialog_update(db, true, false);
        EXPECT_EQ(c.kept, l.StorePassword == 1);
        EXPECT_STREQ(c.kept ? "secret" : "", l.Password);
        EXPECT_STREQ(c.kept ? "******" : "", l.DummyPassword);
        EXPECT_EQ(c.kept ? 1234u : 0u, gSettings.currentUser.iPasswordHash);
        EXPECT_EQ(c.kept, enabled(RTYPE_ToggleButton, LOGINDIALOG_ITEM_StorePassword));
    }
}

// What picking in the discipline combo does to the login's discipline, type and database.
TEST_F(LoginDialog, PickingADisciplineSetsItsTypeAndEditKeepsThePreviousOne)
{
    ASSERT_NE(nullptr, openLogin());
    // Fixes the row numbers used below: 0 is the folder and 1 the DSN.
    ASSERT_EQ((std::vector<std::wstring>{L"Roads", L"ReportsDB"}), comboNames(LOGINDIALOG_ITEM_Discipline));

    // a File DSN: the database login
    ASSERT_TRUE(hostTesting::selectRow(LOGINDIALOG_ID, RTYPE_ComboBox, LOGINDIALOG_ITEM_Discipline, 1));
    EXPECT_STREQ("ReportsDB", gSettings.login.Discipline);
    EXPECT_EQ(STORAGE_MODE_DATABASE, gSettings.login.Type);
    // The DSN's name goes into two fields, the discipline and the database name, and the type
    // changes with them.
    EXPECT_STREQ("ReportsDB", gSettings.login.cDatabaseNameA);

    // back to the native folder, then "[Edit...]" as the first row: the folder stays chosen
    ASSERT_TRUE(hostTesting::selectRow(LOGINDIALOG_ID, RTYPE_ComboBox, LOGINDIALOG_ITEM_Discipline, 0));
    EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.login.Type);
    ListModel* model = comboModel(LOGINDIALOG_ITEM_Discipline);
    // The dialog as opened has no such row, so one is inserted by hand. Afterwards row 0 is
    // "[Edit...]", row 1 Roads and row 2 ReportsDB.
    ListRow*   edit = mdlListRow_create(model);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(edit, 0), L"[Edit...]", true);
    mdlListModel_insertRow(model, edit, 0);
    hostTesting::clearEvents();
    ASSERT_TRUE(hostTesting::selectRow(LOGINDIALOG_ID, RTYPE_ComboBox, LOGINDIALOG_ITEM_Discipline, 0));
    // The picker's text must not become the discipline. The login keeps Roads, and the pick shows
    // up as a queued command instead.
    EXPECT_STREQ("Roads", gSettings.login.Discipline);
    EXPECT_EQ(STORAGE_MODE_DICTIONARY, gSettings.login.Type);
    EXPECT_EQ(std::vector<UInt64>{CMD_DISCIPLINES_MANAGE}, queued());
}

// The standards combo: the pickers above the standards, what picking "[New...]" starts,
// and the wizard for a server without standards.
TEST_F(LoginDialog, TheStandardsComboOffersThePickersOrStartsTheWizard)
{
    ASSERT_NE(nullptr, openLogin());
    EXPECT_EQ((std::vector<std::wstring>{L"Main", L"Rail"}), comboNames(LOGINDIALOG_ITEM_Standard));
    int standardRows = 0;
    // The two true arguments put both pickers above the standards. The count returned covers the
    // standards alone: 2, although the combo then has 4 rows.
    ASSERT_EQ(QX_SUCCESS, loginDialog_buildStandardsCombo(db, nullptr, true, true, &standardRows));
    EXPECT_EQ(2, standardRows);
    EXPECT_EQ((std::vector<std::wstring>{L"[Edit...]", L"[New...]", L"Main", L"Rail"}),
              comboNames(LOGINDIALOG_ITEM_Standard));
    hostTesting::clearEvents();
    // Row 1 is "[New...]", below "[Edit...]".
    ASSERT_TRUE(hostTesting::selectRow(LOGINDIALOG_ID, RTYPE_ComboBox, LOGINDIALOG_ITEM_Standard, 1));
    EXPECT_EQ(std::vector<UInt64>{CMD_STANDARD_NEW}, queued());
    mdlWindow_close(db, 0);

    // a server without standards
    fs::remove_all(standards);
    hostTesting::clearEvents();
    ASSERT_NE(nullptr, openLogin());
    EXPECT_TRUE(comboNames(LOGINDIALOG_ITEM_Standard).empty());
    // Opening the dialog is enough to queue this command; no row is picked.
    EXPECT_EQ(std::vector<UInt64>{CMD_STANDARD_EMPTY}, queued());
    // Without a dialog there is no combo to fill, so the call reports an error; the row count may
    // be null.
    EXPECT_EQ(QX_ERROR, loginDialog_buildStandardsCombo(nullptr, nullptr, false, false, nullptr));
}

// The sign-drawing dialog shares the item hook: its comment goes to the watermark's comment
// field and its user-name item gets the text attributes 4.
TEST_F(LoginDialog, TheSignDrawingCommentFillsTheWatermarkComment)
{
    // Builds a small dialog with two text items bound to the same item hook. The first reuses the
    // login dialog's user id, so the hook meets a known item id inside another dialog.
    static const DialogItemRsc items[] = {
        {RTYPE_Text, LOGINDIALOG_ITEM_User, {6, 6, 100, 12}, L"User:", nullptr, LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
        {RTYPE_Text, SIGNDIALOG_ITEM_Comment, {6, 22, 100, 12}, L"Comment:", nullptr, LOGINDIALOG_HOOK_Items, 0, 0,
         nullptr, 0},
    };
    static const DialogBoxRsc box = {SIGNDIALOG_ID, L"Sign Drawing", 0, 0, {0, 0, 120, 40}, items, 2};
    static const MdlResourceEntry entries[] = {{RTYPE_DialogBox, SIGNDIALOG_ID, &box, sizeof box}};
    static const MdlResourceTable table = {entries, 1};
    MdlDescP sign = hostTesting::attachApplication(L"LOGINDIALOGSIGN", &table);
    // Done after the new application is attached and before its dialog is opened, because the
    // items refer to their hook by id.
    mainHooks_publishHooks();
    MSDialog* dialog = mdlDialog_open(0, SIGNDIALOG_ID);
    ASSERT_NE(nullptr, dialog);

    UInt16 attributes = 0;
    RawItemHdr* userItem = mdlDialog_itemGetByTypeAndId(dialog, RTYPE_Text, LOGINDIALOG_ITEM_User, 0)->rawItemP;
    ASSERT_EQ(SUCCESS, mdlDialog_textGetInfo(nullptr, &attributes, nullptr, userItem));
    EXPECT_EQ(4, attributes);

    // The message is built by hand and passed straight to the hook, so this checks the hook alone
    // and not the way the host delivers a new value.
    DialogItemMessage m = qmtest::itemMessage(dialog, RTYPE_Text, SIGNDIALOG_ITEM_Comment, DITEM_MESSAGE_SETSTATE);
    m.u.value.value.formatType = FMT_WSTRING;
    m.u.value.value.value.wStr = L"Checked by Bob";
    loginHooks_items(&m);
    EXPECT_TRUE(m.msgUnderstood);
    // The comment arrives as wide text and is kept in a char field, so it has been converted on
    // the way.
    EXPECT_STREQ("Checked by Bob", gSettings.watermarkCommentA);

    // TearDown knows just the login dialog and the toolboxes, so this dialog and its application
    // are removed here. Making app current again leaves the next test with the fixture's
    // application.
    mdlWindow_close(dialog, 0);
    hostTesting::unloadApplication(sign, 0);
    hostTesting::setCurrentApplication(app);
}

// ---- the toolbox ----

// The toolbox each combination of rights opens, and the logout closing it.
TEST_F(LoginDialog, TheToolboxFollowsTheRights)
{
    // Even a user with no rights gets a toolbox, 200. The right to view a standard is enough for
    // 201.
    struct Case
    {
        const char* what;
        UInt32      rights;
        Int32       toolbox;
    } cases[] = {
        {"none", 0, 200},
        {"S C R D and administrator",
         USERS_RIGHT_EditStandard | USERS_RIGHT_Conform | USERS_RIGHT_Report | USERS_RIGHT_Drafting |
             USERS_RIGHT_Administrator,
         233},
        {"C R D without M", USERS_RIGHT_Conform | USERS_RIGHT_Report | USERS_RIGHT_Drafting, 212},
        {"S only (viewing)", USERS_RIGHT_ViewStandard, 201},
        {"user manager alone", USERS_RIGHT_UserManager, 242},
    };
    // Logged out, the key-in would offer the login first instead of opening a toolbox.
    gSettings.login.bDisciplineLoggedIn = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        gSettings.currentUser.iRights = c.rights;
        // The toolbox of the previous case is still open at this point, so each call after the
        // first also has to replace one toolbox with another.
        cmd_quillmarsh_dialog_toolbox(L"1");
        EXPECT_EQ(std::vector<Int32>{c.toolbox}, openToolboxes());
        EXPECT_EQ(c.toolbox, gSettings.toolboxDialogId);
        // The name is the product name set in SetUp, the same for each toolbox id.
        EXPECT_EQ(L"Quillmarsh", hostTesting::cacheName(mdlDialog_find(c.toolbox, nullptr)));
    }
    server_disconnectDatabase();
    EXPECT_TRUE(openToolboxes().empty());
    EXPECT_EQ(0, gSettings.toolboxDialogId);
}

// The key-in's text against the setting it finds and the toolbox left open.
TEST_F(LoginDialog, TheToolboxKeyinSwitchesTogglesOrReshows)
{
    // "abc" is not a number and acts like "0". "-1" leaves the setting alone and shows or hides to
    // match it, and an empty text flips it: from 0 to 1, or from 1 to 0.
    struct Case
    {
        const wchar_t* text;
        Int32          before;
        Int32          after;
    } cases[] = {
        {L"abc", 1, 0}, {L"0", 1, 0}, {L"1", 0, 1}, {L"-1", 1, 1}, {L"-1", 0, 0}, {L"", 0, 1}, {L"", 1, 0},
    };
    gSettings.login.bDisciplineLoggedIn = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(narrow(std::wstring(L"'") + c.text + L"' from " + std::to_wstring(c.before)));
        // the toolbox of other rights is open; the key-in shows the one for today's rights
        gSettings.currentUser.iRights = 0;
        gSettings.dialog.tools.iQuillmarshToolbox = 1;
        cmd_quillmarsh_dialog_toolbox(L"1");
        // Written directly, so the setting can be 0 while toolbox 200 is still open. "-1" from 0
        // then has to close that window and leave the setting at 0.
        gSettings.dialog.tools.iQuillmarshToolbox = c.before;
        gSettings.currentUser.iRights = USERS_RIGHT_Conform;
        hostTesting::clearEvents();
        cmd_quillmarsh_dialog_toolbox(c.text);
        EXPECT_EQ(c.after, gSettings.dialog.tools.iQuillmarshToolbox);
        // 209 belongs to the Conform right alone. Toolbox 200, opened for no rights, has to be
        // gone in each case, including those that end with the setting off.
        EXPECT_EQ(c.after ? std::vector<Int32>{209} : std::vector<Int32>{}, openToolboxes());
        bool organised = false;
        for (const HostEvent& e : hostTesting::events())
            organised = organised || e.kind == HostEvent::AreaOrganized;
        // The window area is arranged again whether the toolbox was shown or closed.
        EXPECT_TRUE(organised);
    }

    // logged out, the login is offered first; cancelled, nothing opens
    gSettings.login.bDisciplineLoggedIn = false;
    gSettings.dialog.tools.iQuillmarshToolbox = 1;
    cmd_quillmarsh_dialog_toolbox(L"0");
    std::strcpy(gSettings.config.cLockStandardNameA, "Main");
    // Pushed before the key-in, which opens the login and waits for it; this step cancels it.
    hostTesting::pushModalStep(LOGINDIALOG_ID, [](MSDialog*) { hostTesting::closeDialog(LOGINDIALOG_ID, ACTIONBUTTON_CANCEL); });
    cmd_quillmarsh_dialog_toolbox(L"1");
    EXPECT_TRUE(openToolboxes().empty());
    // The setting stays on although the cancelled login kept the toolbox from opening.
    EXPECT_EQ(1, gSettings.dialog.tools.iQuillmarshToolbox);
}

// The key-in reaches the toolbox through the add-in's command table.
TEST_F(LoginDialog, TheToolboxKeyinIsTyped)
{
    // A second application with the same resources is made current, so the command table and the
    // commands are loaded for it.
    MdlDescP keyins = hostTesting::attachApplication(L"LOGINDIALOGKEYINS", &mdlAppResources);
    hostTesting::setCurrentApplication(keyins);
    mainHooks_publishHooks();
    // The command table is loaded before the commands are published, and both before the first
    // key-in is typed.
    ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
    ASSERT_EQ(SUCCESS, mainUtility_publishCommands());
    gSettings.login.bDisciplineLoggedIn = true;
    gSettings.currentUser.iRights = USERS_RIGHT_Report;
    hostTesting::typeKeyin(L"QUILLMARSH DIALOG TOOLBOX 1");
    EXPECT_EQ(std::vector<Int32>{213}, openToolboxes());
    // Without an argument the key-in toggles, so the setting goes from 1 to 0 and the toolbox
    // closes.
    hostTesting::typeKeyin(L"QUILLMARSH DIALOG TOOLBOX");
    EXPECT_TRUE(openToolboxes().empty());
    EXPECT_EQ(0, gSettings.dialog.tools.iQuillmarshToolbox);
    hostTesting::unloadApplication(keyins, 0);
    hostTesting::setCurrentApplication(app);
}

// A screen with almost no room for windows gets a toolbox of a usable size.
TEST_F(LoginDialog, ATinyUIAreaGivesTheToolboxAUsableSize)
{
    gSettings.login.bDisciplineLoggedIn = true;
    gSettings.currentUser.iRights = USERS_RIGHT_Conform;
    struct Case
    {
        // Corners are inclusive: {0, 0} to {9, 9} is an area of 10 by 10, and {1919, 1079} ends
        // one of 1920 by 1080.
        BSIRect area;
        bool    resized;
    } cases[] = {{{{0, 0}, {9, 9}}, true}, {{{0, 0}, {1919, 1079}}, false}};
    for (const Case& c : cases)
    {
        // The area must be set before the key-in, which sizes the toolbox. TearDown passes null to
        // remove it again.
        hostTesting::setUIArea(0, &c.area);
        cmd_quillmarsh_dialog_toolbox(L"1");
        MSDialog* toolbox = mdlDialog_find(209, nullptr);
        ASSERT_NE(nullptr, toolbox);
        BSIRect extent{};
        mdlWindow_extentGet(&extent, toolbox);
        // Adding 1 gives the size from inclusive corners, so x from 0 to 299 is a width of 300.
        // The large area has to give something other than 300 by 60.
        EXPECT_EQ(c.resized, extent.corner.x - extent.origin.x + 1 == 300 && extent.corner.y - extent.origin.y + 1 == 60);
    }
}

// Docked at the top or bottom, the toolbox reorders the product's windows when asked to.
TEST_F(LoginDialog, DockingTheToolboxAtTheTopOrBottomReordersTheWindows)
{
    // Positions 3 and 4 queue the reordering and position 1 does not; the last case repeats
    // position 3 with the setting off.
    struct Case
    {
        int  position;
        bool reorder;
        bool queued;
    } cases[] = {{3, true, true}, {4, true, true}, {1, true, false}, {3, false, false}};
    gSettings.login.bDisciplineLoggedIn = true;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.position) + (c.reorder ? " reorder" : ""));
        gSettings.config.bToolsReorderAllWindows = c.reorder;
        hostTesting::clearEvents();
        cmd_quillmarsh_dialog_toolbox(L"1");
        // the key-in itself reorders too when asked to
        EXPECT_EQ(c.reorder ? std::vector<UInt64>{CMD_REORDER_WINDOWS} : std::vector<UInt64>{}, queued());
        MSDialog* toolbox = mdlDialog_find(gSettings.toolboxDialogId, nullptr);
        ASSERT_NE(nullptr, toolbox);
        // Drops the command queued by the key-in, so that the next check counts just what docking
        // adds.
        hostTesting::clearEvents();
        hostTesting::dockWindow(toolbox, c.position);
        EXPECT_EQ(c.queued ? std::vector<UInt64>{CMD_REORDER_WINDOWS} : std::vector<UInt64>{}, queued());
    }
}

} // namespace
