// Logging in: the profile check, the native discipline or the database the login opens,
// the first users of an installation, built-in batch users, the auto-login of scripted
// starts, the login dialog's loop and the first login's timer.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "db/dbFixture.h"
#include "dialogResources.h"
#include "users/usersFileLines.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "cmdFtm.h"
#include "conformCommands.h"
#include "conformGlobal.h"
#include "login.h"
#include "loginDialog.h"
#include "mainHooks.h"
#include "mainUtility.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlParse.h"
#include "mdlSystem.h"
#include "passwordVerifier.h"
#include "qxConfig.h"
#include "qxDB.h"
#include "qxList.h"
#include "qxTChar.h"
#include "server.h"
#include "toolsMessages.h"
#include "users.h"

// Drives the login through its routine, its dialog and its key-ins against a temporary server
// folder, with a test host that records message boxes, queued commands and timers. The Login
// fixture writes a small users file, reads it into gSettings.usersList and sets gSettings to a
// logged-out state. A test then fills gSettings.login with prepare and calls logIn, the auto-login
// command or the connect dialog, and reads the outcome from gSettings, the configuration
// variables, the recorded events and the message log. The session is global state, so tests that
// log in repeatedly disconnect in between. A derived fixture repeats the database login for each
// driver.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

namespace fs = std::filesystem;
using hostTesting::HostEvent;
using namespace usersfile;

// Compared with the numbers of the recorded CommandQueued events. The tests compare the whole list
// that queued() returns, so a command too many fails them just as a missing one does.
constexpr UInt64 CMD_CONNECT = 0x0314010000000000ULL;
constexpr UInt64 CMD_USERS = 0x0314050000000000ULL;
constexpr UInt64 CMD_DATABASE_EDIT = 0x0314080000000000ULL;
constexpr UInt64 CMD_TOOLBOX = 0x031a010000000000ULL;

// Expected alike for a login name that does not match and for a wrong password, so the box does
// not tell the user which of the two was wrong.
const std::wstring kLoginNotLoggedOn = L"The Quillmarsh Server could not log you on.\n\nPlease check your login name and "
                                  L"password, or contact your System Administrator if this message recurs.";
// Takes the place of the general refusal when the password is empty and groups are not allowed.
const std::wstring kLoginEmptyPassword = L"The Quillmarsh Server could not log you on: the password field is empty.";

// The rows of the users file and logIn both go through this, so a test can name its passwords in
// plain text and the stored and the sent value still match.
UInt32 loginHash(const char* text)
{
    return qxMath_encodeAString(text);
}

// The ordinary user: he carries no lock right, so a refusal in his cases comes from the name, the
// password or the target and not from his profile.
const Row kLoginBob{"bob", "Bob Smith", loginHash("secret"), 6, USERS_RIGHT_Conform};
// The lock needs both the right and the list. 'ReportsDB' is in neither entry of the list, which
// the locked cases rely on.
const Row kLoginLee{"lee", "Lee Locked", loginHash("secret"), 6, USERS_RIGHT_Conform | USERS_RIGHT_LockDisciplines,
               "Roads,Rail"};
// A group's row holds hash 0, the same value logIn sends for an empty password; the login accepts
// it where bUsersAllowGroups is on.
const Row kLoginGroup{"Checkers", "Checking Group", 0, 0, USERS_RIGHT_Conform | USERS_RIGHT_Group};

// A character of 128 or more becomes one '?', so the result suits test output, log text and plain
// ASCII paths, but not text that has to be turned back.
std::string loginNarrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

// Returns a marker text for a variable that is not defined, so a test can tell "undefined" from
// "defined but empty".
std::wstring loginCfgVar(const wchar_t* name)
{
    WString v;
    return mdlSystem_getCfgVar(&v, name) == SUCCESS ? std::wstring(v) : L"<undefined>";
}

// The login works on the global gSettings, so the fixture copies the parts it changes, overwrites
// them in SetUp and puts the copies back in TearDown. A test may therefore change login, config
// and currentUser freely.
class Login : public ::testing::Test
{
protected:
    // Attached once and kept for the whole run. LoginDatabase derives from this class and runs
    // SetUpTestSuite again for its own suite; the null check there keeps the application from
    // being attached twice.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp{"login"};
    fs::path               server = temp.path() / "server", disciplines = temp.path() / "Disciplines";
    fs::path               messageLog = temp.path() / "messages.log";
    std::wstring           dsnPath;
    // These copies are taken when the fixture object is built, before SetUp runs, so they hold the
    // values from before the test. GoogleTest builds a new object for each test.
    DICTIONARY_SETTINGS_LOGIN  login = gSettings.login;
    DICTIONARY_SETTINGS_CONFIG config = gSettings.config;
    UserProfile                user = gSettings.currentUser;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"LOGINTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Publishing the structure in a symbol set for dialog boxes lets dialog items reach
            // the fields of gSettings by name, which the tests that type into the login dialog
            // need.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        // The key-in test makes an application of its own current and may end early on a failed
        // assertion, so each test selects the shared one again.
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        // The variables are defined after the reset, which would drop them, and before writeUsers,
        // whose read finds the users file through the server folder. The trailing slash is part of
        // the folder's value.
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", (temp.path() / "Log Files").wstring().c_str(), 6);
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", (server.wstring() + L"/").c_str(), 6);
        // Example exists as a discipline folder, ReportsDB only as a File DSN. The cases use these
        // two names to steer a login to a folder or to a database.
        fs::create_directories(disciplines / "Example");
        fs::create_directories(temp.path() / "dsn");
        std::ofstream(temp.path() / "dsn" / "ReportsDB.dsn")
            << "[ODBC]\nDRIVER=SQLite3\nDatabase=" << (temp.path() / "reports.db").string() << "\n";
        dsnPath = (temp.path() / "dsn").wstring() + L"/*.dsn";
        writeUsers({kLoginBob, kLoginLee, kLoginGroup});

        // Zeroing clears the session flags, AutoLogin and the user name, so each test starts
        // logged out and has to switch on what it needs. "Main", set next, is the standard that
        // the expected messages name.
        std::memset(&gSettings.login, 0, sizeof gSettings.login);
        std::strcpy(gSettings.login.cStandardA, "Main");
        std::wcscpy(gSettings.config.cDisciplinesDirW, disciplines.wstring().c_str());
        gSettings.config.bUsersAllowGroups = 0;
        gSettings.config.cUsersCurrentGroupA[0] = 0;
        gSettings.config.iWindowsAuthentication = 0;
        gSettings.config.bDisciplinesEnabled = gSettings.config.bDatabasesEnabled = 1;
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        // A mark for "the user that was there before": a refused login must leave it in place, and
        // the tests look for it.
        std::strcpy(gSettings.currentUser.cLoginA, "nobody");
        setGraphical(true);
        gSettings.log.pMessageLog = std::fopen(messageLog.c_str(), "a+");
        gSettings.jobUserReport = gSettings.jobUserCertify = gSettings.jobUserSigning = false;
        std::wcscpy(gSettings.productName, L"Quillmarsh");
        login_initialise();
        users_setVerifierIterations(1000);   // the default's strength is not what these tests check
        // Cleared last, so that nothing recorded during the setup counts in a test's own
        // expectations.
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // Unused dialog steps and answers go first, so that the commands run from the queue next
        // cannot take them up. The queue runs while the test's settings and folders still stand.
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::runQueue();
        users_setVerifierIterations(USERS_VERIFIER_DefaultIterations);
        // The SQLite file lies in the temporary folder, so the connection is closed while the
        // fixture still owns that folder.
        qxDB_disconnectDatabase();
        qxList_destroy(&gSettings.usersList);
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        // Closed and cleared together, so nothing can write to a closed file once the test is
        // over.
        gSettings.log.pMessageLog = nullptr;
        gSettings.login = login;
        // A list made by useFileDsnPath belongs to the test and is freed here; an unchanged
        // pointer is the one from before and stays. This has to come before the next assignment,
        // which overwrites the pointer to the test's list.
        if (gSettings.config.cFileDsnDirP != config.cFileDsnDirP)
            qxConfig_free(gSettings.config.cFileDsnDirP);
        gSettings.config = config;
        gSettings.currentUser = user;
        gSettings.jobUserReport = gSettings.jobUserCertify = gSettings.jobUserSigning = false;
        setGraphical(false);
        hostTesting::useRealClock();
        hostTesting::resetCfgVars();
    }

    // The File DSN search path as the configuration gives it; the login dialog reads it again.
    void useFileDsnPath()
    {
        hostTesting::defineCfgVar(L"_QUILLMARSH_FILEDSN_DIR", dsnPath.c_str(), 6);
        // logIn passes dsnPath as an argument, but the dialog and the auto-login take none, so
        // their tests that open a database call this first.
        gSettings.config.cFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
    }
    // Two fields hold the same fact in opposite senses; setting them together keeps them from
    // contradicting each other.
    static void setGraphical(bool graphical)
    {
        gSettings.graphicsMode = graphical;
        gSettings.iNonGraphical = graphical ? 0 : 1;
    }
    void writeUsers(const std::vector<Row>& rows)
    {
        fs::create_directories(server / "Users");
        std::ofstream file(server / "Users" / "Quillmarsh.pwl");
        for (const Row& r : rows)
            file << lineOf(r) << "\n";
        // The rows may still be in the stream's buffer, so the file is closed before the reader
        // opens it.
        file.close();
        ASSERT_EQ(QX_SUCCESS, users_readConfigDefinedPasswordFile(&gSettings));
    }
    // Type 1 looks for a discipline folder first and may fall back to a File DSN of that name;
    // type 0 goes to the database. A successful login overwrites Type with the mode it ended in,
    // so it has to be set again before a login of another kind.
    void prepare(const char* discipline, int type, const char* database = "")
    {
        std::strcpy(gSettings.login.Discipline, discipline);
        std::strcpy(gSettings.login.cDatabaseNameA, database);
        gSettings.login.Type = type;
    }
    // Calls the login routine without the dialog. It sends a hash, and 0 instead of the hash of an
    // empty text when there is no password. The false flags mean that no job's built-in user is
    // asked for.
    int logIn(const char* name, const char* password)
    {
        return users_login(name, password[0] ? loginHash(password) : 0, gSettings.login.cDatabaseNameA,
                           gSettings.login.Discipline, dsnPath.c_str(), false, false, false,
                           gSettings.config.bUsersAllowGroups != 0);
    }
    // Keeps the order of the recorded events, so back() is the last line the user was given.
    // back() needs at least one entry, so tests that may find none check for empty first.
    static std::vector<std::wstring> messageCentre()
    {
        std::vector<std::wstring> out;
        for (const HostEvent& e : hostTesting::events())
            if (e.kind == HostEvent::MessageCentre)
                out.push_back(e.text);
        return out;
    }
    static std::vector<UInt64> queued()
    {
        std::vector<UInt64> out;
        for (const HostEvent& e : hostTesting::events())
            if (e.kind == HostEvent::CommandQueued)
                out.push_back(e.number);
        return out;
    }
    static int opened(Int32 dialogId)
    {
        int n = 0;
        // The events keep their number in a field that also holds 64-bit command numbers;
        // narrowing it to Int32 lets it match a dialog id, a negative one included.
        for (const HostEvent& e : hostTesting::events())
            n += e.kind == HostEvent::DialogOpened && Int32(e.number) == dialogId;
        return n;
    }
    std::string loggedMessages()
    {
        // The log is still open in gSettings and buffered; without the flush the second stream
        // could miss the latest lines. The result is the whole log, so a caller interested in one
        // step notes the size beforehand.
        std::fflush(gSettings.log.pMessageLog);
        std::stringstream text;
        text << std::ifstream(messageLog).rdbuf();
        return text.str();
    }
};

// The rows share one fixture, so the loop itself puts back the user, the boxes and the events
// before each login and ends the session after it. Otherwise a row could pass on what the row
// before it left.
TEST_F(Login, OpensTheDisciplineOrTheDatabaseOfACheckedProfile)
{
    enum Session { None, Discipline, Database };
    struct Case
    {
        const char*  what;
        const char*  login;
        const char*  password;
        const char*  discipline;
        int          type;
        int          status;
        Session      session;
        int          boxId;            // the first box shown, 0 for none
        std::wstring boxText;          // its text, or its head when it ends in "..."
        std::wstring message;          // the message centre's last entry
    } cases[] = {
        {"right password", "bob", "secret", "Example", 1, QX_SUCCESS, Discipline, 0, L"",
         L"Bob Smith logged into discipline: 'Example'"},
        {"login in another case", "BOB", "secret", "Example", 1, QX_ERROR, None, -97, kLoginNotLoggedOn, L""},
        {"wrong password", "bob", "guess", "Example", 1, QX_ERROR, None, -97, kLoginNotLoggedOn, L""},
        {"empty password without groups", "bob", "", "Example", 1, QX_ERROR, None, -97, kLoginEmptyPassword, L""},
        {"no folder, a File DSN of that name", "bob", "secret", "ReportsDB", 1, QX_SUCCESS, Database, -119,
         L"WARNING: The discipline named 'ReportsDB' could not be found in the standard 'Main'.\n\nSearch path:...",
         L"Bob Smith connected to database: 'ReportsDB'"},
        {"a database that does not attach", "bob", "secret", "NoSuchDB", 0, QX_ERROR, None, -120,
         L"WARNING: The requested File DSN: \n 'NoSuchDB'\ncould not be located...",
         L"Connection to database 'NoSuchDB' failed."},
        {"locked user, a database outside the lock", "lee", "secret", "ReportsDB", 0, QX_ERROR, None, -97,
         L"ERROR: The discipline 'ReportsDB' is not available for the current user.\n\nThe allowed disciplines are: "
         L"'Roads,Rail'",
         L""},
        // refused as a folder discipline, so never let in through the File DSN of that name
        {"locked user, a folder discipline outside the lock", "lee", "secret", "ReportsDB", 1, QX_ERROR, None, -97,
         L"ERROR: The discipline 'ReportsDB' is not available...", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        prepare(c.discipline, c.type);
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        std::strcpy(gSettings.currentUser.cLoginA, "nobody");
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();

        EXPECT_EQ(c.status, logIn(c.login, c.password));

        // Both flags are checked in each row, so a database session also proves that no discipline
        // counts as logged in, and a refusal that neither does.
        EXPECT_EQ(c.session == Discipline, gSettings.login.bDisciplineLoggedIn);
        EXPECT_EQ(c.session == Database, gSettings.login.bDatabaseConnected);
        const auto& boxes = hostTesting::messageBoxes();
        if (c.boxId == 0)
        {
            EXPECT_TRUE(boxes.empty()) << boxes.size() << " boxes, the first " << (boxes.empty() ? 0 : boxes[0].id) << ": "
                                       << (boxes.empty() ? std::string() : loginNarrow(boxes[0].text));
        }
        else
        {
            ASSERT_FALSE(boxes.empty());
            EXPECT_EQ(c.boxId, boxes[0].id);
            const std::wstring& want = c.boxText;
            // A text ending in "..." is compared by its head only, because what follows depends on
            // the run, such as the search path. For "ERROR: ... is not available..." the three
            // dots are dropped and the rest must stand at position 0. Other texts must match in
            // full.
            if (want.size() > 3 && want.compare(want.size() - 3, 3, L"...") == 0)
            {
                EXPECT_EQ(0u, boxes[0].text.find(want.substr(0, want.size() - 3)));
            }
            else
            {
                EXPECT_EQ(want, boxes[0].text);
            }
            // the profile check's messages come with the information icon
            if (c.boxId == -97 && c.login[0] != 'l')
            {
                // The rows of 'lee' share the id -97 but show the discipline lock's message, so
                // the test on the first letter of the login leaves them out.
                EXPECT_EQ(1, boxes[0].icon);
            }
        }
        std::vector<std::wstring> centre = messageCentre();
        // A refusal of the profile leaves the message centre empty, but a database that does not
        // attach still writes a line there. So a failed row may carry a message, and an empty
        // expectation covers "no entry".
        EXPECT_EQ(c.message, centre.empty() ? L"" : centre.back());
        if (c.session == None)
        {
            // a failed login leaves the user that was there
            EXPECT_STREQ("nobody", gSettings.currentUser.cLoginA);
            EXPECT_EQ(L"<undefined>", loginCfgVar(L"QUILLMARSH_CURRENT_USER"));
        }
        else
        {
            // The rows that succeed all log in as 'bob', so the name can be fixed here.
            EXPECT_STREQ("bob", gSettings.currentUser.cLoginA);
            EXPECT_EQ(L"bob", loginCfgVar(L"QUILLMARSH_CURRENT_USER"));
            // Checked against the session and not against the row's type: the File DSN row asks
            // with type 1 and must end in database mode.
            EXPECT_EQ(c.session == Database ? STORAGE_MODE_DATABASE : STORAGE_MODE_DICTIONARY, gSettings.login.Type);
        }
        if (c.session == Discipline)
        {
            // SetUp made the folder empty, so the version file can only come from the login.
            EXPECT_TRUE(fs::exists(disciplines / "Example" / "TQV_Version.xml"));
        }
        if (c.session == Database)
        {
            EXPECT_EQ(L"ReportsDB", loginCfgVar(L"QUILLMARSH_CURRENT_DATABASE"));
        }
        // Called after refused rows too, so the next row starts without a session whatever this
        // one did.
        server_disconnectDatabase();
    }
}

// A graphical login counts the user's new messages and offers to open the mailbox.
TEST_F(Login, AGraphicalLoginOffersTheNewMessages)
{
    prepare("Example", 1);
    QXLIB_LINKEDLISTNODE* inbox = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
    // Two of the three messages are new, so the box has to say 2. The read one shows that the
    // status is looked at and not just the length of the inbox.
    for (Int32 status : {TOOLS_MESSAGE_STATUS_New, TOOLS_MESSAGE_STATUS_Read, TOOLS_MESSAGE_STATUS_New})
    {
        TOOLS_MESSAGE m{};
        std::strcpy(m.from, "ann");
        std::strcpy(m.text, "hello");
        m.status = status;
        qxList_insertAfterMemberIndex(inbox, -1, 1, &m);
    }
    ASSERT_EQ(0, toolsMessages_exportAllMessages(inbox, TOOLS_MAILBOX_Inbox, L"bob"));
    qxList_destroy(&inbox);

    // The question comes up inside logIn, so its answer has to be waiting before the call.
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    ASSERT_EQ(QX_SUCCESS, logIn("bob", "secret"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"You have 2 new messages in your Inbox.\n\nWould you like to view your messages now?",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(std::vector<UInt64>{0x031a080000000000ULL}, queued());
    server_disconnectDatabase();

    // a batch run asks nobody
    setGraphical(false);
    hostTesting::clearMessageBoxes();
    hostTesting::clearEvents();
    // The same user and the same inbox as above, so the run mode is what makes the difference.
    ASSERT_EQ(QX_SUCCESS, logIn("bob", "secret"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(queued().empty());
    server_disconnectDatabase();
}

TEST_F(Login, WithoutADatabaseNameOffersToCreateADataSource)
{
    prepare("", 0);
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    // Answering yes only queues the command that edits data sources. The login at hand still ends
    // in an error, because it has no source to connect to.
    EXPECT_EQ(QX_ERROR, logIn("bob", "secret"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"ERROR: Please enter an ODBC data source name"));
    EXPECT_EQ(std::vector<UInt64>{CMD_DATABASE_EDIT}, queued());
    EXPECT_FALSE(loginDialog_loggedIn());
}

TEST_F(Login, TheFirstOfTwoEqualLoginsDecides)
{
    Row first = kLoginBob, second = kLoginBob;
    first.fullName = "First Bob";
    second.fullName = "Second Bob";
    second.passwordHash = loginHash("other");
    // The list is built by hand in place of the one read from the file, so that both entries are
    // in it whatever the reader does with equal logins.
    qxList_destroy(&gSettings.usersList);
    gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
    for (const Row* r : {&first, &second})
    {
        UserProfile p{};
        std::strcpy(p.cLoginA, r->login.c_str());
        std::strcpy(p.cFullNameA, r->fullName.c_str());
        p.iPasswordHash = p.iConfirmHash = r->passwordHash;
        p.iRights = r->rights;
        qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &p);
    }
    prepare("ReportsDB", 0);
    // "other" is the second entry's password. The refusal shows that the search stops at the first
    // 'bob' and does not try a later entry whose hash would match.
    EXPECT_EQ(QX_ERROR, logIn("bob", "other"));
    EXPECT_EQ(QX_SUCCESS, logIn("bob", "secret"));
    EXPECT_STREQ("First Bob", gSettings.currentUser.cFullNameA);
}

// Only a graphical run without any users file makes the first administrator.
TEST_F(Login, NoUsersGrantAdministrationOnlyWithoutAUsersFileInAGraphicalRun)
{
    // Held is a file that has the row of 'bob' in it but cannot be opened. It must count as "there
    // are users", just as the empty file does, and so must not lead to a first administrator.
    enum File { Missing, Empty, Held };
    struct Case
    {
        const char* what;
        File        file;
        bool        graphical;
        bool        administrator;
        int         boxId;
    } cases[] = {
        {"no file, graphical", Missing, true, true, -120},
        {"no file, non-graphical", Missing, false, false, 0},
        {"an empty file", Empty, true, false, -97},
        {"a file that cannot be read", Held, true, false, -97},
    };
    const fs::path file = server / "Users" / "Quillmarsh.pwl";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The row before may have left a file behind, so each row starts without one and Missing
        // needs no further step.
        fs::remove(file);
        if (c.file != Missing)
            std::ofstream(file) << (c.file == Held ? lineOf(kLoginBob) + "\n" : "");
        hostTesting::setFileHeld(file.wstring(), c.file == Held);
        // Pushed in each row, although only the held file asks. clearAnswers drops what is left,
        // so that it cannot answer a box of the login that follows.
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // the retry question of the held file
        // The result is not checked, as some rows make the read fail on purpose; what matters is
        // the state it leaves for the login.
        users_readConfigDefinedPasswordFile(&gSettings);
        hostTesting::setFileHeld(file.wstring(), false);
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        setGraphical(c.graphical);
        // The first row grants the administrator right, so the rights are cleared before each
        // login; what is found afterwards comes from this one.
        gSettings.currentUser.iRights = 0;
        prepare("Example", 1);

        // The login is refused in all rows. Where the administrator right is granted, it comes
        // with the queued users command and not with a session: the first user still has to be
        // created.
        EXPECT_EQ(QX_ERROR, logIn("bob", "secret"));

        EXPECT_EQ(c.administrator, (gSettings.currentUser.iRights & USERS_RIGHT_Administrator) != 0);
        EXPECT_EQ(c.administrator ? std::vector<UInt64>{CMD_USERS} : std::vector<UInt64>{}, queued());
        const auto& boxes = hostTesting::messageBoxes();
        if (c.boxId == 0)
        {
            EXPECT_TRUE(boxes.empty());
        }
        else
        {
            ASSERT_EQ(1u, boxes.size());
            EXPECT_EQ(c.boxId, boxes[0].id);
            EXPECT_EQ(0u, boxes[0].text.find(c.boxId == -120 ? L"No users have been created" : kLoginNotLoggedOn.c_str()));
        }
        if (!c.graphical)
        {
            EXPECT_NE(std::string::npos, loggedMessages().find("No users have been created"));
        }
        EXPECT_FALSE(loginDialog_loggedIn());
    }
}

// A report job's built-in user skips the list only where the installation allows it and
// no person is there to type a password. It logs in with a profile of its own: its name,
// the job's cells and only its own rights, nothing of whoever was logged in before.
TEST_F(Login, BuiltInBatchUsersNeedTheirSwitchAndANonGraphicalRun)
{
    // The job's cells decide on these rights, not the built-in user's name: "API Report" with the
    // cells gets all three, while "API Certify" without them gets only the report right.
    constexpr UInt32 kCertifyRights = USERS_RIGHT_Report | USERS_RIGHT_PlaceCertifyMarkers | USERS_RIGHT_Certify;
    struct Case
    {
        const char*    what;
        bool           graphical;
        const wchar_t* allow;
        bool           certify, cells;
        int            status;
        const char*    name;   // null: the profile before stays
        UInt32         rights;
    } cases[] = {
        {"switch undefined", false, nullptr, false, false, QX_ERROR, nullptr, 0},
        {"switch off", false, L"0", false, false, QX_ERROR, nullptr, 0},
        // words that mean off are off, an empty value too: password-less users stay out
        {"switch false", false, L"false", false, false, QX_ERROR, nullptr, 0},
        {"switch empty", false, L"", false, false, QX_ERROR, nullptr, 0},
        {"switch TRUE", false, L"TRUE", false, false, QX_SUCCESS, "API Report", USERS_RIGHT_Report},
        {"switch on, graphical", true, L"1", false, false, QX_ERROR, nullptr, 0},
        {"switch on, non-graphical", false, L"1", false, false, QX_SUCCESS, "API Report", USERS_RIGHT_Report},
        {"with the certification cells", false, L"1", false, true, QX_SUCCESS, "API Report", kCertifyRights},
        {"certifying, with the cells", false, L"1", true, true, QX_SUCCESS, "API Certify", kCertifyRights},
        {"certifying, without the cells", false, L"1", true, false, QX_SUCCESS, "API Certify", USERS_RIGHT_Report},
    };
    // an administrator was logged in before
    UserProfile admin{};
    std::strcpy(admin.cLoginA, "ann");
    std::strcpy(admin.cFullNameA, "Ann Admin");
    // The name, the rights and the standards all differ from those of a built-in user, so anything
    // carried over from the administrator shows in the checks below.
    admin.iRights = USERS_RIGHT_Administrator | USERS_RIGHTS_AdministratorImplied | USERS_RIGHT_Conform |
                    USERS_RIGHT_LockStandard;
    std::strcpy(admin.cStandardsA, "Main");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The reset drops the switch of the row before. A null allow then leaves it undefined,
        // while L"" defines it with an empty value, which is a case of its own.
        hostTesting::resetCfgVars();
        if (c.allow)
            hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS", c.allow, 6);
        setGraphical(c.graphical);
        // The profile is both input and output: it goes in as the earlier session left it and
        // comes out as the built-in user's. After an error it must still be the administrator's.
        UserProfile out = admin;
        if (c.cells)
        {
            // the job's cells
            std::strcpy(out.cWatermarkCellLibA, "marks.cel");
            std::strcpy(out.cCertifyMarkerCellA, "CERT");
            std::strcpy(out.cWatermarkCellA, "WMARK");
        }
        // The login name passed is "API Report" in the certifying rows as well. The two job flags
        // choose the user, which is why those rows expect "API Certify".
        EXPECT_EQ(c.status, users_getUserProfile(gSettings.usersList, &out, L"API Report", 0, !c.certify, c.certify,
                                                 false, false));
        EXPECT_STREQ(c.name ? c.name : "ann", out.cLoginA);
        EXPECT_STREQ(c.name ? c.name : "Ann Admin", out.cFullNameA);
        EXPECT_EQ(c.name ? c.rights : admin.iRights, out.iRights);
        EXPECT_STREQ(c.name ? "" : "Main", out.cStandardsA);
        EXPECT_STREQ(c.cells ? "WMARK" : "", out.cWatermarkCellA);
    }

    // the whole login: the message centre and the configuration name the built-in user
    hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS", L"1", 6);
    setGraphical(false);
    useFileDsnPath();
    prepare("ReportsDB", 0);
    gSettings.currentUser = admin;
    gSettings.currentUser.iRights &= ~USERS_RIGHT_LockStandard;
    hostTesting::clearEvents();
    // 'ann' is passed as the login name, but the report flag after the search path is set, so the
    // session has to be the built-in user's.
    ASSERT_EQ(QX_SUCCESS, users_login("ann", 0, "ReportsDB", "ReportsDB", dsnPath.c_str(), true, false, false, false));
    const std::vector<std::wstring> centre = messageCentre();
    EXPECT_EQ(L"API Report connected to database: 'ReportsDB'", centre.empty() ? L"" : centre.back());
    EXPECT_EQ(UInt32(USERS_RIGHT_Report), gSettings.currentUser.iRights);
    EXPECT_EQ(L"API Report", loginCfgVar(L"QUILLMARSH_CURRENT_USER"));
    server_disconnectDatabase();
}

TEST_F(Login, AutoLoginOfABatchRunReportsWhatIsMissingOrWhatToRun)
{
    setGraphical(false);
    gSettings.login.AutoLogin = 1;
    // SetUp left the user name empty and the stored hash 0. With an empty discipline as well, all
    // three settings are missing, and a single message has to list them together.
    prepare("", 1);
    cmd_quillmarsh_database_autologin(L"");
    EXPECT_NE(std::string::npos,
              loggedMessages().find("ERROR: The following settings need to be revised: User Name Password "
                                    "Discipline.  Please set this before attempting to run Quillmarsh in batch mode "
                                    "again."))
        << loggedMessages();
    EXPECT_FALSE(loginDialog_loggedIn());

    // a graphical run asks through the login dialog instead
    setGraphical(true);
    hostTesting::clearEvents();
    cmd_quillmarsh_database_autologin(L"");
    EXPECT_EQ(std::vector<UInt64>{CMD_CONNECT}, queued());

    // logged in, but no job to run: the usage text
    setGraphical(false);
    std::strcpy(gSettings.login.User, "bob");
    // The auto-login takes its hash from the current user's profile, since nobody is there to type
    // a password.
    gSettings.currentUser.iPasswordHash = loginHash("secret");
    prepare("ReportsDB", 0);
    useFileDsnPath();
    ::testing::internal::CaptureStdout();
    cmd_quillmarsh_database_autologin(L"");
    // The two texts go different ways: the missing job is reported in the message log, while the
    // usage text goes to standard output and is therefore captured.
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(gSettings.login.bDatabaseConnected);
    EXPECT_NE(std::string::npos, loggedMessages().find("ERROR: No report job specified."));
    EXPECT_EQ(0u, printed.find("Quillmarsh : Version 8.01.69 MicroStation   (English) batch mode.\n\n")) << printed;
    EXPECT_NE(std::string::npos,
              printed.find("\nCERTIFY           - Certifies design files that are 100% correct. Default: FALSE.\n"))
        << printed;
    EXPECT_NE(std::string::npos, printed.find("MSBATCH QUILLMARSH JC:\\temp\\test.repjob LC:\\temp\\test.log CERTIFY"));
}

// A workspace that names the group logs its member in without a password: the example
// installation's check runs this way.
TEST_F(Login, AutoLoginOfAWorkspaceGroupSendsNoPassword)
{
    setGraphical(true);
    gSettings.login.AutoLogin = 1;
    gSettings.config.bUsersAllowGroups = 1;
    std::strcpy(gSettings.config.cUsersCurrentGroupA, "Checkers");
    std::strcpy(gSettings.login.User, "Checkers");
    prepare("Example", 1);
    // The stored hash is still 0 here. The login goes through because groups are allowed and the
    // workspace's group and the login name are both "Checkers".
    cmd_quillmarsh_database_autologin(L"");
    EXPECT_TRUE(gSettings.login.bDisciplineLoggedIn);
    EXPECT_STREQ("Checkers", gSettings.currentUser.cLoginA);
    EXPECT_EQ(std::vector<UInt64>{CMD_TOOLBOX}, queued());
    server_disconnectDatabase();

    // a member the workspace does not name needs a stored password
    std::strcpy(gSettings.config.cUsersCurrentGroupA, "Others");
    // The login above replaced the current user, so the hash is set to 0 again. The name is the
    // same as before, but the workspace now names another group, so the run has to fall back to
    // the login dialog.
    gSettings.currentUser.iPasswordHash = 0;
    hostTesting::clearEvents();
    cmd_quillmarsh_database_autologin(L"");
    EXPECT_FALSE(loginDialog_loggedIn());
    EXPECT_EQ(std::vector<UInt64>{CMD_CONNECT}, queued());
}

// A batch run's job names cells for the user before the auto-login reads the profile: the
// cells the job gave stay, the profile fills the others; a graphical login takes the profile.
TEST_F(Login, AutoLoginOfABatchRunKeepsTheCellsItsJobNamed)
{
    Row group = kLoginGroup;
    group.marker = "PROFILE_MARKER";
    // The profile names a marker, a watermark and a signature cell but no cell library, so the
    // checks can tell a field it fills from one where it has nothing to give.
    group.watermark = "PROFILE_WATERMARK";
    group.sigCell = "PROFILE_SIGNATURE";
    writeUsers({group});
    gSettings.login.AutoLogin = 1;
    gSettings.config.bUsersAllowGroups = 1;
    std::strcpy(gSettings.config.cUsersCurrentGroupA, "Checkers");
    for (bool graphical : {false, true})
    {
        SCOPED_TRACE(graphical ? "graphical" : "batch");
        setGraphical(graphical);
        // Clears what the round before took from the profile, so that only the two fields set next
        // count as given by the job.
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        std::strcpy(gSettings.currentUser.cCertifyMarkerCellA, "JOB_MARKER");
        std::strcpy(gSettings.currentUser.cWatermarkCellLibA, "/jobs/stamps.cel");
        std::strcpy(gSettings.login.User, "Checkers");
        prepare("Example", 1);
        cmd_quillmarsh_database_autologin(L"");
        ASSERT_TRUE(gSettings.login.bDisciplineLoggedIn);
        const UserProfile& u = gSettings.currentUser;
        // In the batch round the marker was given, so "JOB_MARKER" stays; the watermark cell was
        // empty, so "PROFILE_WATERMARK" fills it.
        EXPECT_STREQ(graphical ? "PROFILE_MARKER" : "JOB_MARKER", u.cCertifyMarkerCellA);
        // A graphical login takes the profile as it is, even its empty library, so the job's path
        // has to go.
        EXPECT_STREQ(graphical ? "" : "/jobs/stamps.cel", u.cWatermarkCellLibA);
        EXPECT_STREQ("PROFILE_WATERMARK", u.cWatermarkCellA);
        EXPECT_STREQ("PROFILE_SIGNATURE", u.cSignatureCellA);
        // The rights come from the profile in both rounds; only the cells can be given by a job.
        EXPECT_EQ(UInt32(USERS_RIGHT_Conform | USERS_RIGHT_Group), u.iRights);
        server_disconnectDatabase();
    }
}

// The message centre names a group, which has no full name, by its login.
TEST_F(Login, TheMessageCentreNamesAGroupByItsLogin)
{
    Row group = kLoginGroup;
    // With the full name empty, the line has to fall back on the login name; the fixture's group
    // has a full name and would not show this.
    group.fullName = "";
    writeUsers({group});
    gSettings.config.bUsersAllowGroups = 1;
    useFileDsnPath();
    struct Case
    {
        const char*  discipline;
        int          type;
        std::wstring line;
    } cases[] = {
        {"Example", 1, L"Checkers logged into discipline: 'Example'"},
        {"ReportsDB", 0, L"Checkers connected to database: 'ReportsDB'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.discipline);
        prepare(c.discipline, c.type);
        hostTesting::clearEvents();
        ASSERT_EQ(QX_SUCCESS, logIn("Checkers", ""));
        const std::vector<std::wstring> centre = messageCentre();
        EXPECT_EQ(c.line, centre.empty() ? L"" : centre.back());
        server_disconnectDatabase();
    }
}

// A standard lock holds in the login itself, whether the login comes from the routine or
// from the auto-login key-in; only the standards the profile names open.
TEST_F(Login, AStandardLockRefusesOtherStandards)
{
    Row ann{"ann", "Ann Other", loginHash("secret"), 6, USERS_RIGHT_Conform | USERS_RIGHT_LockStandard};
    // The space after the comma is not part of the second name, and case does not count: the row
    // with "third" has to open although the list says "Other, Third".
    ann.standards = "Other, Third";
    writeUsers({ann});
    const std::wstring refused =
        L"ERROR: The standard 'Main' is not available for the current user.\n\nThe allowed standards are: "
        L"'Other, Third'";
    struct Case
    {
        const char* what;
        const char* standard;
        bool        autoLogin;
        bool        in;
    } cases[] = {
        {"the routine, another standard", "Main", false, false},
        {"the routine, a locked standard in another case", "third", false, true},
        {"the auto-login, another standard", "Main", true, false},
        {"the auto-login, the locked standard", "Other", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The auto-login rows run as batch runs, so their refusal is looked for in the message
        // log, and the routine's in a message box.
        setGraphical(!c.autoLogin);
        prepare("Example", 1);
        std::strcpy(gSettings.login.cStandardA, c.standard);
        std::memset(&gSettings.currentUser, 0, sizeof gSettings.currentUser);
        std::strcpy(gSettings.currentUser.cLoginA, "nobody");
        hostTesting::clearMessageBoxes();
        if (c.autoLogin)
        {
            gSettings.login.AutoLogin = 1;
            std::strcpy(gSettings.login.User, "ann");
            // Set after the memset above, which would wipe it.
            gSettings.currentUser.iPasswordHash = loginHash("secret");
            ::testing::internal::CaptureStdout();
            // A batch login that succeeds without a job prints the usage text. The capture around
            // the call keeps it out of the test's output, and the text is dropped.
            cmd_quillmarsh_database_autologin(L"");
            ::testing::internal::GetCapturedStdout();
        }
        else
        {
            EXPECT_EQ(c.in ? QX_SUCCESS : QX_ERROR, logIn("ann", "secret"));
        }
        // Refused rows must not open the discipline at all, even though the folder exists and the
        // password is right; the standard alone stops them.
        EXPECT_EQ(c.in, gSettings.login.bDisciplineLoggedIn);
        if (c.in)
        {
            EXPECT_STREQ("ann", gSettings.currentUser.cLoginA);
        }
        else
        {
            EXPECT_STREQ("nobody", gSettings.currentUser.cLoginA);
            EXPECT_EQ(L"<undefined>", loginCfgVar(L"QUILLMARSH_CURRENT_USER"));
            if (c.autoLogin)
            {
                EXPECT_NE(std::string::npos, loggedMessages().find("ERROR: The standard 'Main' is not available"));
            }
            else
            {
                const auto& boxes = hostTesting::messageBoxes();
                ASSERT_FALSE(boxes.empty());
                EXPECT_EQ(refused, boxes[0].text);
            }
        }
        server_disconnectDatabase();
    }
}

TEST_F(Login, TheDialogLoopLogsInRetriesAndDisconnects)
{
    prepare("ReportsDB", 0);
    useFileDsnPath();
    std::strcpy(gSettings.config.cLockStandardNameA, "Main");   // no standards wizard
    auto typeAndPress = [](const wchar_t* name, const wchar_t* password, Int32 button) {
        // Queues what the user does in one showing of the dialog. The steps are used in order, one
        // for each opening, so a test queues as many as it expects the dialog to appear. They must
        // be queued before the call that opens it, as that call returns only when the dialog loop
        // is over.
        hostTesting::pushModalStep(LOGINDIALOG_ID, [=](MSDialog*) {
            hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_User, name);
            hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, password);
            hostTesting::pressButton(LOGINDIALOG_ID, button);
        });
    };
    // a wrong password shows the dialog again; the right one logs in
    typeAndPress(L"bob", L"guess", LOGINDIALOG_ITEM_OK);
    typeAndPress(L"bob", L"secret", LOGINDIALOG_ITEM_OK);
    // One call covers both showings: the refusal of "guess" brings the dialog up again within the
    // same loop, and the second step ends it with a login.
    EXPECT_EQ(QX_SUCCESS, server_openConnectDialog());
    EXPECT_EQ(2, opened(LOGINDIALOG_ID));
    EXPECT_TRUE(gSettings.login.bDatabaseConnected);
    EXPECT_STREQ("", gSettings.login.Password);   // not kept without StorePassword
    EXPECT_EQ(std::vector<UInt64>{CMD_TOOLBOX}, queued());

    // disconnect logs out and offers the login again; cancelled, nobody is logged in
    hostTesting::clearEvents();
    typeAndPress(L"bob", L"", LOGINDIALOG_ITEM_Disconnect);
    typeAndPress(L"bob", L"", ITEMID_Cancel);
    // The call reports how the loop ended. Disconnect alone does not end it, and the cancel that
    // follows makes it an error.
    EXPECT_EQ(QX_ERROR, server_openConnectDialog());
    EXPECT_EQ(2, opened(LOGINDIALOG_ID));
    EXPECT_FALSE(loginDialog_loggedIn());
    // The request to show the dialog again must be used up by the second showing and not outlive
    // the cancel.
    EXPECT_FALSE(login_isReopenRequested());
}

// The users file's hash takes other passwords for "secret"; a typed login checks the salted
// verifier kept beside the file where a password was set. A login never makes or replaces
// one: a user without a verifier, or with a damaged one, logs in as the hash allows, and
// the stored-hash auto-login is the hash's alone.
TEST_F(Login, ATypedPasswordMustMatchTheUsersVerifier)
{
    // The tests run with the 1000 iterations that SetUp sets, so the default is checked here as a
    // constant.
    ASSERT_GE(USERS_VERIFIER_DefaultIterations, 100000);
    ASSERT_EQ(loginHash("secret"), loginHash("decret"));   // what the verifier is for
    // The test rests on these equal hashes. A change of the hash that parted them has to stop it
    // here, since the refusals below would then prove nothing about the verifier.
    ASSERT_EQ(loginHash("secret"), loginHash("7GTTVV"));
    ASSERT_EQ(loginHash("secret"), loginHash("FVErtG"));
    const Row kim{"kim", "Kim Other", loginHash("secret"), 6, USERS_RIGHT_Conform};
    writeUsers({kLoginBob, kim});
    prepare("ReportsDB", 0);
    useFileDsnPath();
    std::strcpy(gSettings.config.cLockStandardNameA, "Main");
    const fs::path verifiers = server / "Users" / "Quillmarsh.pwv";
    // Plays one typed login from start to end and leaves nobody logged in, so the calls can follow
    // one another. It returns true only when the dialog reported success and a session was there.
    auto typedLogin = [](const wchar_t* name, const wchar_t* password) {
        hostTesting::pushModalStep(LOGINDIALOG_ID, [=](MSDialog*) {
            hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_User, name);
            hostTesting::setItemValue(LOGINDIALOG_ID, RTYPE_Text, LOGINDIALOG_ITEM_Password, password);
            hostTesting::pressButton(LOGINDIALOG_ID, LOGINDIALOG_ITEM_OK);
        });
        // refused: the dialog comes again and is cancelled
        hostTesting::pushModalStep(LOGINDIALOG_ID, [](MSDialog*) { hostTesting::pressButton(LOGINDIALOG_ID, ITEMID_Cancel); });
        const int status = server_openConnectDialog();
        // After a login at the first attempt the cancel step is still waiting; left there, it
        // would cancel the next call's dialog.
        hostTesting::clearScript();
        // Read before the disconnect, which ends the session.
        const bool in = loginDialog_loggedIn();
        server_disconnectDatabase();
        return status == QX_SUCCESS && in;
    };
    // Reads the file anew on each call and in binary mode, so two results compare byte for byte. A
    // missing file gives an empty text.
    auto fileText = [&verifiers] {
        std::stringstream text;
        text << std::ifstream(verifiers, std::ios::binary).rdbuf();
        return text.str();
    };

    // no verifier yet: a colliding password logs in and does not become the user's
    EXPECT_TRUE(typedLogin(L"bob", L"decret"));
    EXPECT_FALSE(fs::exists(verifiers));
    EXPECT_TRUE(typedLogin(L"bob", L"secret"));
    EXPECT_FALSE(fs::exists(verifiers));

    // a damaged entry is not replaced by a login either
    { std::ofstream(verifiers, std::ios::binary) << "bob;" << loginHash("secret") << ";1000;zz;zz\n"; }
    // The last two fields of the entry hold zz, which is not hexadecimal, so no verifier can be
    // read from it.
    const std::string damaged = fileText();
    EXPECT_TRUE(typedLogin(L"bob", L"decret"));
    EXPECT_TRUE(typedLogin(L"bob", L"secret"));
    EXPECT_EQ(damaged, fileText());
    // The next part needs the file to be made from nothing, as it also checks the permissions of a
    // first file.
    fs::remove(verifiers);

    // where the password was set: only it logs in, and logging in changes nothing
    ASSERT_EQ(0, users_readConfigDefinedPasswordFile(&gSettings));
    const UserProfile* bob = users_getProfileFromLoginName(gSettings.usersList, L"bob");
    ASSERT_NE(nullptr, bob);
    // Stands for setting a password: this call writes the entry, which no login above did. The
    // 1000 in the text below is the iteration count from SetUp.
    ASSERT_EQ(QX_SUCCESS, users_keepVerifier(bob, "secret"));
    const std::string kept = fileText();
    EXPECT_EQ(0u, kept.find("bob;" + std::to_string(loginHash("secret")) + ";1000;")) << kept;
    // The sample text has "1" where the hash goes, so one is taken off and the hash's own digits
    // are added. Then come 32 characters, a semicolon, 64 characters and the line end: a hash of
    // ten digits gives 10 + 10 + 98 = 118.
    EXPECT_EQ(std::string("bob;1;1000;").size() + std::to_string(loginHash("secret")).size() - 1 + 32 + 1 + 64 + 1,
              kept.size())
        << kept;
    // a first verifier file is its owner's alone: it holds what a password guess is checked against
    const fs::perms others = fs::perms::group_all | fs::perms::others_all;
    EXPECT_EQ(fs::perms::none, fs::status(verifiers).permissions() & others);
    for (const wchar_t* other : {L"decret", L"7GTTVV", L"FVErtG"})
    {
        SCOPED_TRACE(loginNarrow(other));
        EXPECT_FALSE(typedLogin(L"bob", other));
    }
    EXPECT_TRUE(typedLogin(L"bob", L"secret"));
    EXPECT_EQ(kept, fileText());

    // a user without a verifier: as the stored hash allows
    EXPECT_TRUE(typedLogin(L"kim", L"decret"));
    EXPECT_EQ(kept, fileText());
    // the stored-hash auto-login is the hash's alone
    setGraphical(true);
    gSettings.login.AutoLogin = 1;
    std::strcpy(gSettings.login.User, "bob");
    // "decret" has the same hash as "secret", and the auto-login has nothing but the hash to send,
    // so there is no typed password to hold against the verifier.
    gSettings.currentUser.iPasswordHash = loginHash("decret");
    cmd_quillmarsh_database_autologin(L"");
    EXPECT_TRUE(gSettings.login.bDatabaseConnected);
    server_disconnectDatabase();

    // a password changed where no verifier is kept (another client): the old one no longer
    // holds, and the new one gets none from a login
    Row changed = kLoginBob;
    // The kept entry names the hash of "secret", which is no longer the one in the users file, so
    // it does not stand in the way of "another". "secret" itself now fails on the file's hash.
    changed.passwordHash = loginHash("another");
    writeUsers({changed, kim});
    EXPECT_TRUE(typedLogin(L"bob", L"another"));
    EXPECT_EQ(kept, fileText());
    EXPECT_FALSE(typedLogin(L"bob", L"secret"));
}

// Without a login the table load and the conform run refuse, even where a discipline lock
// opened the discipline; a batch run asks nothing and names the login it lacks.
TEST_F(Login, TheTableLoadAndTheConformRunNeedALogin)
{
    setGraphical(false);
    WChar configured[MAXFILELENGTH];
    users_getConfiguredFilePath(configured, MAXFILELENGTH);   // the file the reader reads
    const std::string users = loginNarrow(configured);
    // The expected messages quote the path the reader uses, so the test first makes sure that it
    // is the file it writes and removes below.
    ASSERT_EQ(fs::path(users), server / "Users" / "Quillmarsh.pwl");
    struct Case
    {
        const char* what;
        bool        usersFile;
        const char* user;
        std::string why;
    } cases[] = {
        {"no users file", false, "Checkers",
         "the users file '" + users + "' does not exist, so user 'Checkers' cannot log in"},
        {"a user the file lacks", true, "ghost", "the users file '" + users + "' holds no user 'ghost'"},
        {"a user whose login failed", true, "bob", "the login of user 'bob' failed (see the messages before)"},
        {"no login name", true, "", "no login name is set"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        if (c.usersFile)
            writeUsers({kLoginBob});
        else
        {
            fs::remove(server / "Users" / "Quillmarsh.pwl");
            // The list in memory still holds the users read before, so the file is read again
            // after its removal to bring the two in line.
            users_readConfigDefinedPasswordFile(&gSettings);
        }
        std::strcpy(gSettings.login.User, c.user);
        // The log grows over all rows; the size noted here lets the checks look only at the lines
        // this row adds.
        const size_t before = loggedMessages().size();
        cmd_quillmarsh_ftm_load(L"ROADS");
        cmd_quillmarsh_conform_start(L"");
        // Neither command may have begun its work: no table list was loaded and the conform run
        // was not marked as started.
        EXPECT_EQ(nullptr, gSettings.tableList);
        EXPECT_EQ(0, gSettings.conformRun.checkFlags[CONFORMCHECK_Started]);
        const std::string logged = loggedMessages().substr(before);
        const std::string want = "ERROR: No user is logged in: " + c.why + ".";
        size_t first = logged.find(want);
        EXPECT_NE(std::string::npos, first) << logged;
        // The search goes on after the first hit, so the message has to be there twice, once from
        // each command; a single refusal cannot count for both.
        EXPECT_NE(std::string::npos, logged.find(want, first + 1)) << "the conform run's refusal";
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
    }
}

// The key-ins reach the login through the add-in's command table and handlers.
TEST_F(Login, TheKeyinsLogInAndOut)
{
    // The command table and its handlers go into an application of their own, so the one the other
    // tests share stays without them.
    MdlDescP keyins = hostTesting::attachApplication(L"LOGINKEYINS", &mdlAppResources);
    hostTesting::setCurrentApplication(keyins);
    ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
    ASSERT_EQ(SUCCESS, mainUtility_publishCommands());
    useFileDsnPath();
    std::strcpy(gSettings.config.cLockStandardNameA, "Main");
    std::strcpy(gSettings.login.User, "bob");
    gSettings.currentUser.iPasswordHash = loginHash("secret");
    prepare("ReportsDB", 0);

    // the auto-login does nothing while it is off
    hostTesting::typeKeyin(L"QUILLMARSH DATABASE AUTOLOGIN");
    // The user, the hash and the data source are all in place, so AutoLogin being 0 is what keeps
    // the key-in from logging in.
    EXPECT_FALSE(loginDialog_loggedIn());
    gSettings.login.AutoLogin = 1;
    hostTesting::typeKeyin(L"QUILLMARSH DATABASE AUTOLOGIN");
    EXPECT_TRUE(gSettings.login.bDatabaseConnected);

    hostTesting::typeKeyin(L"QUILLMARSH DATABASE DISCONNECT");
    EXPECT_FALSE(loginDialog_loggedIn());
    EXPECT_FALSE(qxDB_isConnected());

    hostTesting::clearEvents();
    hostTesting::pushModalStep(LOGINDIALOG_ID, [](MSDialog*) { hostTesting::pressButton(LOGINDIALOG_ID, ITEMID_Cancel); });
    hostTesting::typeKeyin(L"QUILLMARSH DATABASE CONNECT");
    EXPECT_EQ(1, opened(LOGINDIALOG_ID));
    EXPECT_FALSE(loginDialog_loggedIn());
    // The events were cleared before the last key-in, so this checks that one; the earlier key-ins
    // have shown by their effect that they were known.
    for (const HostEvent& e : hostTesting::events())
        EXPECT_NE(HostEvent::KeyinUnknown, e.kind) << loginNarrow(e.text);

    hostTesting::unloadApplication(keyins, 0);
    // The application just unloaded must not stay the current one.
    hostTesting::setCurrentApplication(app);
}

// The discipline update timer starts with the first login since load, whatever follows.
TEST_F(Login, OnlyTheFirstLoginStartsTheOneShotTimer)
{
#if QM_HOST_V8I
    const size_t started = 0;   // these builds have no discipline update
#else
    const size_t started = 1;
#endif
    hostTesting::setTicks(1000);
    hostTesting::advanceClock(1000);   // the timers of earlier tests' logins end first
    // Timers are counted against this number and not against zero, so one that runs for another
    // reason does not disturb the checks.
    const size_t before = hostTesting::runningTimers();
    prepare("ReportsDB", 0);
    ASSERT_EQ(QX_SUCCESS, logIn("bob", "secret"));
    EXPECT_EQ(before + started, hostTesting::runningTimers());
    server_disconnectDatabase();
    ASSERT_EQ(QX_SUCCESS, logIn("bob", "secret"));
    // The second login must not add a timer of its own, although the session in between was ended.
    EXPECT_EQ(before + started, hostTesting::runningTimers());

    // without an update address the callback only ends the timer
    hostTesting::advanceClock(59);
    EXPECT_EQ(before + started, hostTesting::runningTimers());
    hostTesting::advanceClock(1);
    EXPECT_EQ(before, hostTesting::runningTimers());
    server_disconnectDatabase();
}

} // namespace

namespace {

// A database login on each driver: the File DSN attached, the version record made, the
// session ended by the logout.
class LoginDatabase : public Login, public ::testing::WithParamInterface<qmdb::Driver>
{
protected:
    // The base SetUp goes first, because it makes the folder and the users file this one builds
    // on. A skip or failure here leaves out the test's body, but TearDown still runs and puts the
    // settings back.
    void SetUp() override
    {
        Login::SetUp();
        // SQLite needs no server, so only the other drivers ask for a connection text; an empty
        // one means that no server is configured.
        if (GetParam() != qmdb::Driver::SQLite && qmdb::pgConnect(GetParam()).empty())
        {
            // Turns the skip into a failure, so a run that is meant to cover PostgreSQL cannot
            // pass without its server.
            if (qmdb::env("QM_PG_REQUIRED") && std::string(qmdb::env("QM_PG_REQUIRED")) == "1")
                FAIL() << "QM_PG_REQUIRED=1 but QM_PG_HOST is not set";
            GTEST_SKIP() << "no PostgreSQL server (QM_PG_HOST unset)";
        }
        // Writes over the File DSN of the base SetUp under the same name, so the test logs in to
        // "ReportsDB" whatever the driver.
        std::ofstream(temp.path() / "dsn" / "ReportsDB.dsn") << qmdb::fileDsnText(GetParam(), temp.path() / "reports.db");
    }
};

TEST_P(LoginDatabase, ConnectsRecordsTheVersionAndLogsOut)
{
    // The table's name is fixed, so tests on one server cannot each use a table of their own. The
    // lock is held until the test ends, which takes in the drops below.
    const qmdb::ServerTableLock lock("TQV_Version");   // the login names the table itself
    prepare("ReportsDB", 0);
    ASSERT_EQ(QX_SUCCESS, logIn("bob", "secret")) << loginNarrow(hostTesting::messageBoxes().empty()
                                                                     ? std::wstring()
                                                                     : hostTesting::messageBoxes()[0].text);
    EXPECT_TRUE(gSettings.login.bDatabaseConnected);
    EXPECT_EQ(STORAGE_MODE_DATABASE, gSettings.login.Type);
    EXPECT_EQ(L"Bob Smith connected to database: 'ReportsDB'", messageCentre().back());
    EXPECT_TRUE(qxDB_findTable(L"TQV_Version"));
    // the server keeps what a test makes
    qxDB_processSQL(L"DROP TABLE \"TQV_Version\";");
    // PostgreSQL folds an unquoted name to lower case, so the quoted and the unquoted name are two
    // different tables there. Both are dropped, and the results are not checked, as one of them
    // may not exist.
    qxDB_processSQL(L"DROP TABLE TQV_Version;");

    server_disconnectDatabase();
    EXPECT_FALSE(qxDB_isConnected());
    EXPECT_FALSE(loginDialog_loggedIn());
    // The logout has to take back both variables that the login defined, so nothing in the
    // configuration still names the ended session.
    EXPECT_EQ(L"<undefined>", loginCfgVar(L"QUILLMARSH_CURRENT_DATABASE"));
    EXPECT_EQ(L"<undefined>", loginCfgVar(L"QUILLMARSH_CURRENT_USER"));
}

INSTANTIATE_TEST_SUITE_P(Drivers, LoginDatabase, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
