// Reading the users file: which lines become profiles, what the rights word implies, and
// the statuses and questions around files that are missing, held or tampered with.
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include "log/logFixture.h"
#include "streams/streamFixture.h"
#include "users/usersFileLines.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxList.h"
#include "users.h"

namespace {

using namespace usersfile;

// Only the first occurrence changes, and the check values in the line stay as they were, which is
// what makes an edited line fail. The text must occur in the line: otherwise find returns npos and
// replace throws std::out_of_range.
std::string replaced(std::string line, const std::string& from, const std::string& to)
{
    line.replace(line.find(from), from.size(), to);
    return line;
}

const Row kAnn{"ann", "Ann Lee", 0x12345678, 6, USERS_RIGHT_Report};
const Row kBob{"bob", "Bob Hale", 0, 0, USERS_RIGHT_Conform};

// The tests read into the fixture's own list, except those for the configured file, which fill
// gSettings.usersList. A file written as "users.pwl" is the one the code under test opens as
// Q:/users.pwl.
struct UsersFile : DriveQTest
{
    QXLIB_LINKEDLISTNODE* list = nullptr;

    void SetUp() override
    {
        DriveQTest::SetUp();
        // These two settings together stand for an interactive session, in which the reader may
        // show its boxes. The retry test switches both.
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = true;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        list = qxList_create(sizeof(UserProfile), 0, 0, 0);
    }
    void TearDown() override
    {
        qxList_destroy(&list);
        qxList_destroy(&gSettings.usersList);
        hostTesting::setMessageBoxObserver(nullptr);
        // A test that stops at an ASSERT may leave the file held or an observer installed, so both
        // are cleared here before the base class takes its drive down.
        hostTesting::setFileHeld(L"Q:/users.pwl", false);
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = false;
        DriveQTest::TearDown();
    }
    // Each line gets its own line feed, so an empty vector writes an empty file, and a caller that
    // wants CR LF adds the "\r" itself.
    void writeLines(const std::vector<std::string>& lines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        write("users.pwl", text);
    }
    // List members are counted from 1. The configured file test also passes a null list here and
    // expects no names from it.
    static std::vector<std::string> logins(QXLIB_LINKEDLISTNODE* users)
    {
        std::vector<std::string> out;
        for (int i = 1; i <= qxList_getSize(users); ++i)
            out.push_back(static_cast<UserProfile*>(qxList_getMemberByIndex(users, i))->cLoginA);
        return out;
    }
    // The index starts at 1 and the result is dereferenced unchecked, so callers assert the size
    // of the list first.
    const UserProfile& user(int index) { return *static_cast<UserProfile*>(qxList_getMemberByIndex(list, index)); }
};

TEST_F(UsersFile, FilesGiveTheirUsersSortedAndSkipWhatFailsItsChecks)
{
    // The text names bob, so in every case that expects a box the broken line has to be bob's.
    const std::wstring tamperBox = L"WARNING: The file:\n 'Q:/users.pwl'\nhas been tampered with or corrupted.\n\n"
                                   L"The user with login name 'bob' has not been imported.";
    // Each edit breaks one check. A changed full name no longer matches field 4, changed rights no
    // longer match field 14, a changed signature cell fails field 18, and a 1 in place of the
    // constant 0 fails field 21. In the sort case 'Z' (0x5A) comes before 'a' (0x61), hence Ann,
    // Zoe, ann.
    struct Case
    {
        const char*              name;
        std::vector<std::string> lines;
        std::vector<std::string> logins;
        // Ids of the message boxes in the order they appear; an empty list means that no box may
        // be shown.
        std::vector<int>         boxes;
    } cases[] = {
        {"two valid lines, sorted by login", {lineOf(kBob), lineOf(kAnn)}, {"ann", "bob"}, {}},
        {"the sort is by byte value", {lineOf(Row{"ann"}), lineOf(Row{"Zoe"}), lineOf(Row{"Ann"})},
         {"Ann", "Zoe", "ann"}, {}},
        {"a full name edited by hand", {lineOf(kAnn), replaced(lineOf(kBob), "Bob Hale", "Rob Hale")}, {"ann"}, {-119}},
        {"rights raised by hand (first check value)",
         {replaced(lineOf(kBob), ";8;", ";9;"), lineOf(kAnn)}, {"ann"}, {-119}},
        {"a signature cell edited by hand",
         {lineOf(kAnn), replaced(lineOf(Row{"bob", "", 0, 0, 0, "", "", "", "", "", "", "m", "sig", "lib"}), ";sig;",
                                 ";sgn;")},
         {"ann"}, {-119}},
        {"the constant of the third piece changed",
         {replaced(lineOf(Row{"bob", "", 0, 0, 0, "", "", "", "", "", "", "m"}), ";0;" + signedHash("0"),
                   ";1;" + signedHash("0")),
          lineOf(kAnn)},
         {"ann"},
         {-119}},
        {"empty lines hold no user", {"", lineOf(kAnn), "", "", lineOf(kBob), ""}, {"ann", "bob"}, {}},
        // cut inside the first piece, the line would pass the short form's checks
        {"a line of fewer than 13 fields",
         {lineOf(kAnn), "bob;" + hashText("bob") + ";Bob Hale;" + hashText("Bob Hale") + ";0;0;9;;;;"}, {"ann"},
         {-119}},
        {"lines ended by CR LF", {lineOf(kAnn) + "\r", lineOf(kBob) + "\r"}, {"ann", "bob"}, {}},
        {"an empty file", {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The list and the recorded boxes are shared by all cases, so both are emptied before each
        // read.
        qxList_deleteAllMembers(list);
        hostTesting::clearMessageBoxes();
        writeLines(c.lines);
        // The status is 0 even when a line is dropped: a tampered line costs its own user and a
        // box, not the whole read.
        EXPECT_EQ(0, users_readPasswordFile(list, L"Q:/users.pwl"));
        EXPECT_EQ(c.logins, logins(list));
        std::vector<int> boxes;
        for (const auto& box : hostTesting::messageBoxes())
        {
            boxes.push_back(box.id);
            EXPECT_EQ(tamperBox, box.text);
            EXPECT_EQ(4, box.icon);
        }
        // The ids are compared as a whole after the loop, because the loop alone would pass if an
        // expected box never appeared.
        EXPECT_EQ(c.boxes, boxes);
    }
}

// The tamper line of the log is written for a failed second or third piece alone: a line
// that fails its first piece, one cut inside it too, shows its box without it.
struct UsersFileLog : UsersFile, qmlog::LogFolder
{
    // The drive is set up before the log folder is opened, and TearDown goes the opposite way.
    void SetUp() override
    {
        UsersFile::SetUp();
        openLogFolder();
    }
    void TearDown() override
    {
        closeLogFolder();
        UsersFile::TearDown();
    }
};

TEST_F(UsersFileLog, OnlyTheLaterPiecesLogTheTamperLine)
{
    // The signature fields are filled so that an edit can land in the second piece while the check
    // value of the first thirteen fields still holds.
    const Row signer{"bob", "", 0, 0, 0, "", "", "", "", "", "", "m", "sig", "lib"};
    struct Case
    {
        const char* what;
        std::string line;
        // Expected number of tamper lines in the log, not a yes or no, so a line logged twice
        // fails as well.
        int         logged;
    } cases[] = {
        {"a full name edited by hand", replaced(lineOf(kBob), "Bob Hale", "Rob Hale"), 0},
        {"a line cut inside its first piece", "bob;" + hashText("bob") + ";Bob Hale;" + hashText("Bob Hale") + ";0;0;9;;;;",
         0},
        {"a signature cell edited by hand", replaced(lineOf(signer), ";sig;", ";sgn;"), 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        qxList_deleteAllMembers(list);
        hostTesting::clearMessageBoxes();
        // The log of the previous case is removed, so the count below covers this read alone.
        std::filesystem::remove(general());
        // The valid line stands beside the broken one to show that the other user is still
        // imported.
        writeLines({lineOf(kAnn), c.line});
        ASSERT_EQ(0, comLog_beginLog(TEXT("Users"), 0));
        EXPECT_EQ(0, users_readPasswordFile(list, L"Q:/users.pwl"));
        // The log is ended before its file is read back below.
        ASSERT_EQ(0, comLog_endLog(TEXT("Users"), 0));
        EXPECT_EQ(std::vector<std::string>{"ann"}, logins(list));
        // One box is expected in every case, whether or not the tamper line is logged.
        EXPECT_EQ(1u, hostTesting::messageBoxes().size());
        const std::string log = qmlog::readFile(general());
        int logged = 0;
        // Each search starts one character after the previous hit, so every occurrence is counted
        // once and the loop ends at npos.
        for (size_t at = log.find("has been tampered, skipping user"); at != std::string::npos;
             at = log.find("has been tampered, skipping user", at + 1))
            ++logged;
        EXPECT_EQ(c.logged, logged) << log;
    }
}

TEST_F(UsersFile, AProfileReadsBackWithWhatItsRightsImply)
{
    // The password hash and the rights word both have their top bit set. The file holds the hash
    // as a negative number and the rights as an unsigned one, and both must come back unchanged.
    Row admin{"root", "Ada Root", 0x9ABCDEF0, 9, USERS_RIGHT_Administrator | 0x80000000u, "Roads", "Rep", "cm", "wm",
              "T1,T2", "C:/cells/a.cel", "sm", "sc", "C:/cells/s.cel", "", "Std1"};
    // The copy keeps the same disciplines, tables and standards but has the lock rights, so any
    // difference in how those lists read back comes from the rights word.
    Row locked = admin;
    locked.login = "lock";
    locked.rights = USERS_RIGHT_LockDisciplines | USERS_RIGHT_LockFeatureTables | USERS_RIGHT_LockStandard;
    // an old short line: nothing after field 13, and fields 12 and 13 empty
    std::string shortLine = "old;" + hashText("old") + ";Old Timer;" + hashText("Old Timer") + ";-5;3;16;;db;;;;";
    // The file order is root, lock, old. Sorting by login makes it lock, old, root, which are
    // users 1, 2 and 3 below.
    writeLines({lineOf(admin), lineOf(locked), shortLine});

    ASSERT_EQ(0, users_readPasswordFile(list, L"Q:/users.pwl"));
    ASSERT_EQ(3, qxList_getSize(list));

    const UserProfile& l = user(1);
    EXPECT_STREQ("lock", l.cLoginA);
    EXPECT_EQ(locked.rights, l.iRights);
    EXPECT_STREQ("Roads", l.cDisciplinesA);
    EXPECT_STREQ("T1,T2", l.cLockedTablesA);
    EXPECT_STREQ("Std1", l.cStandardsA);

    const UserProfile& o = user(2);
    EXPECT_STREQ("Old Timer", o.cFullNameA);
    // The line holds -5, which is 0xFFFFFFFB as an unsigned 32-bit value.
    EXPECT_EQ(0xFFFFFFFBu, o.iPasswordHash);
    EXPECT_EQ(3u, o.ulPasswordLength);
    EXPECT_STREQ("db", o.cReportDatabaseA);
    // The short line ends at field 13, so the signature fields have no text to read and stay
    // empty.
    EXPECT_STREQ("", o.cSignatureCellA);

    const UserProfile& r = user(3);
    EXPECT_STREQ("Ada Root", r.cFullNameA);
    // above 0x7FFFFFFF: the hash is written negative, the rights word unsigned
    EXPECT_EQ(0x9ABCDEF0u, r.iPasswordHash);
    // The file has one password hash field, and the confirmation hash is expected to hold the same
    // value.
    EXPECT_EQ(0x9ABCDEF0u, r.iConfirmHash);
    EXPECT_EQ(9u, r.ulPasswordLength);
    // The administrator right brings its implied rights with it, although the line names only the
    // administrator bit and the top bit.
    EXPECT_EQ(0x80000000u | USERS_RIGHT_Administrator | USERS_RIGHTS_AdministratorImplied, r.iRights);
    // lists without their lock bits mean nothing and are dropped
    EXPECT_STREQ("", r.cDisciplinesA);
    EXPECT_STREQ("", r.cLockedTablesA);
    EXPECT_STREQ("", r.cStandardsA);
    // The report database and the cell names do not depend on a lock right, so they survive where
    // the three lists above are dropped.
    EXPECT_STREQ("Rep", r.cReportDatabaseA);
    EXPECT_STREQ("C:/cells/a.cel", r.cWatermarkCellLibA);
    EXPECT_STREQ("sc", r.cSignatureCellA);
    EXPECT_STREQ("C:/cells/s.cel", r.cSignatureCellLibA);
}

TEST_F(UsersFile, AFieldLongerThanItsWidthIsCut)
{
    // The buffers keep 63 and 127 characters of the 80 and 200. The check values in the line cover
    // the full text, so the names have to be checked before they are cut, or the line would be
    // refused.
    Row longName{std::string(80, 'x'), std::string(200, 'n')};
    writeLines({lineOf(longName)});
    ASSERT_EQ(0, users_readPasswordFile(list, L"Q:/users.pwl"));
    ASSERT_EQ(1, qxList_getSize(list));
    EXPECT_EQ(std::string(63, 'x'), user(1).cLoginA);
    EXPECT_EQ(std::string(127, 'n'), user(1).cFullNameA);
}

TEST_F(UsersFile, AFileThatCannotBeOpenedAsksToRetryOnlyWhereSomeoneCanAnswer)
{
    writeLines({lineOf(kAnn)});
    const std::wstring question = L"WARNING: Couldn't read the user profile file:\n 'Q:/users.pwl'\n\n"
                                  L"The file may be being written to by another user. Retry ?";
    // Answers are used up in order, one for each box. With freedOnRetry the file is released while
    // the box is showing, so OK finds it readable and the queued Cancel stays unused. Without it,
    // OK meets the held file again, a second box appears and Cancel ends the read with 32768. In
    // the non-graphical case no box appears, so the file is never released.
    struct Case
    {
        const char*      name;
        bool             nonGraphical;
        std::vector<int> answers;
        bool             freedOnRetry;
        int              status;
        size_t           users, boxes;
    } cases[] = {
        {"Cancel gives up", false, {ACTIONBUTTON_CANCEL}, false, 32768, 0, 1},
        {"OK retries until freed", false, {ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL}, true, 0, 1, 1},
        {"OK retries, held again: asked again", false, {ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL}, false, 32768, 0, 2},
        {"non-graphical: one attempt, no box", true, {ACTIONBUTTON_OK, ACTIONBUTTON_OK}, true, 32768, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        qxList_deleteAllMembers(list);
        // The case that succeeds after OK leaves its Cancel in the queue, where it would answer
        // the first question of the next case.
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        gSettings.iNonGraphical = c.nonGraphical ? 1 : 0;
        gSettings.graphicsMode = !c.nonGraphical;
        // The file is held anew for each case, since the observer may have released it in the one
        // before.
        hostTesting::setFileHeld(L"Q:/users.pwl", true);
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        bool freed = c.freedOnRetry;
        // The observer runs when a box is recorded, which is the only moment between two attempts
        // at which the test can release the file. The flag is captured by value, so the observer
        // keeps no reference to the loop's case.
        hostTesting::setMessageBoxObserver([freed](const hostTesting::MessageBoxRecord&) {
            if (freed)
                hostTesting::setFileHeld(L"Q:/users.pwl", false);
        });
        EXPECT_EQ(c.status, users_readPasswordFile(list, L"Q:/users.pwl"));
        EXPECT_EQ(c.users, size_t(qxList_getSize(list)));
        // The count is asserted because the loop below would pass without checking anything if no
        // box had been shown.
        ASSERT_EQ(c.boxes, hostTesting::messageBoxes().size());
        for (const auto& box : hostTesting::messageBoxes())
        {
            EXPECT_EQ(-112, box.id);
            EXPECT_EQ(2, box.icon);
            EXPECT_EQ(question, box.text);
        }
        hostTesting::setMessageBoxObserver(nullptr);
    }
}

TEST_F(UsersFile, NullArgumentsAreRefused)
{
    // The file exists and is valid, so the refusals below can come only from the null arguments.
    writeLines({lineOf(kAnn)});
    EXPECT_EQ(32768, users_readPasswordFile(nullptr, L"Q:/users.pwl"));
    EXPECT_EQ(32768, users_readPasswordFile(list, nullptr));
    EXPECT_EQ(0, qxList_getSize(list));
    EXPECT_EQ(32768, users_readConfigDefinedPasswordFile(nullptr));

    bool swap = true;
    // Each of the three calls leaves out a different one of the first three arguments: the swap
    // flag, the first member or the second.
    EXPECT_EQ(32768, usersFunc_sortUsersList(nullptr, list, list, nullptr));
    EXPECT_EQ(32768, usersFunc_sortUsersList(&swap, nullptr, list, nullptr));
    EXPECT_EQ(32768, usersFunc_sortUsersList(&swap, list, nullptr, nullptr));
}

// The configured file replaces the settings record's list; no file leaves it null.
TEST_F(UsersFile, TheConfiguredFileFillsTheSettingsList)
{
    // The folder is made once and stays for all cases; only the users file inside it is removed
    // between them.
    std::filesystem::create_directories(dir / "srv/Users");
    // Bob is written first, so the expected order ann, bob also shows that the configured read
    // sorts.
    const std::string two = lineOf(kBob) + "\n" + lineOf(kAnn) + "\n";
    struct Case
    {
        const char*           name;
        // Runs after the variables and files have been reset, so each case defines everything it
        // needs itself.
        std::function<void()> arrange;
        int                   status;
        // Whether the settings hold a list after the read. It is false only where no file exists;
        // an empty file, one with every line dropped and one that cannot be opened all leave an
        // empty list.
        bool                  listMade;
        std::vector<std::string> logins;
        // Tells apart the two failures that share the status 32768: a file that is absent and one
        // that cannot be read.
        UsersFileKind         kind;
        // Last and with a default, so the cases that drop no line can leave it out.
        int                   dropped = 0;
    } cases[] = {
        {"the variable names the file",
         [&] {
             write("users.pwl", two);
             hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", CFGVAR_LEVEL_User);
         },
         0, true, {"ann", "bob"}, USERS_FILE_Read},
        {"the variable names a missing file",
         [] { hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/none.pwl", CFGVAR_LEVEL_User); }, 32768,
         false, {}, USERS_FILE_Absent},
        {"every line dropped",
         [&] {
             // The line has its full 13 fields, but 1 and 2 stand where the check values of the
             // two names belong. It is dropped for its checks, giving 0 kept and 1 dropped.
             write("users.pwl", "bob;1;Bob;2;0;0;8;;;;;;\n");
             hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", CFGVAR_LEVEL_User);
         },
         0, true, {}, USERS_FILE_Read, 1},
        {"an empty file",
         [&] {
             write("users.pwl", "");
             hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", CFGVAR_LEVEL_User);
         },
         0, true, {}, USERS_FILE_Read},
        {"the server folder's file when the variable is undefined",
         [&] {
             write("srv/Users/Quillmarsh.pwl", lineOf(kAnn) + "\n");
             hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", L"Q:/srv/", CFGVAR_LEVEL_Application);
         },
         0, true, {"ann"}, USERS_FILE_Read},
        {"no file in the server folder",
         [] { hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", L"Q:/srv/", CFGVAR_LEVEL_Application); }, 32768,
         false, {}, USERS_FILE_Absent},
        {"a file that cannot be opened: an empty list",
         [&] {
             write("users.pwl", two);
             hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", L"Q:/users.pwl", CFGVAR_LEVEL_User);
             hostTesting::setFileHeld(L"Q:/users.pwl", true);
             // Cancel answers the retry question, so the read gives up after one attempt.
             hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
         },
         32768, true, {}, USERS_FILE_Unreadable},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without the reset, a users file variable from an earlier case would still be defined in
        // the cases that rely on the server folder.
        hostTesting::resetCfgVars();
        hostTesting::clearAnswers();
        std::filesystem::remove(dir / "users.pwl");
        std::filesystem::remove(dir / "srv/Users/Quillmarsh.pwl");
        // a list from an earlier read must not survive
        gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
        // The named user makes a surviving list show up: "stale" would appear among the logins, or
        // the pointer would not be null where no file exists.
        UserProfile stale{};
        std::strcpy(stale.cLoginA, "stale");
        qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &stale);
        c.arrange();

        EXPECT_EQ(c.status, users_readConfigDefinedPasswordFile(&gSettings));
        EXPECT_EQ(c.listMade, gSettings.usersList != nullptr);
        EXPECT_EQ(c.logins, logins(gSettings.usersList));
        EXPECT_EQ(c.kind, users_getFileState()->kind);
        // The kept count must agree with the list itself, so it is taken from the expected logins
        // rather than written out for each case.
        EXPECT_EQ(int(c.logins.size()), users_getFileState()->kept);
        EXPECT_EQ(c.dropped, users_getFileState()->dropped);
        hostTesting::setFileHeld(L"Q:/users.pwl", false);
        qxList_destroy(&gSettings.usersList);
    }
}

} // namespace

namespace {

TEST_F(UsersFile, AServerFolderTooLongForTheUsersFileNamesNone)
{
    // "<server>/Users/Quillmarsh.pwl" in 1023 characters: a server folder of 1002 fits
    for (size_t length : {size_t(1002), size_t(1003)})
    {
        SCOPED_TRACE(length);
        std::wstring server = L"Q:";
        // A slash at every hundredth position keeps each folder name below 100 characters. Neither
        // length ends on a slash, so the one added to the variable below is the only separator
        // before "Users".
        while (server.size() < length)
            server += server.size() % 100 == 0 ? L'/' : L'a';
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", (server + L"/").c_str(), CFGVAR_LEVEL_Application);
        WChar path[MAXFILELENGTH];
        users_getConfiguredFilePath(path, MAXFILELENGTH);
        EXPECT_EQ(length == 1002 ? server + L"/Users/Quillmarsh.pwl" : std::wstring(), std::wstring(path));
    }
    // a users file variable longer than its buffer names no file: neither its cut name nor the
    // default file in the server folder
    for (size_t length : {size_t(1023), size_t(1024)})
    {
        SCOPED_TRACE(length);
        hostTesting::resetCfgVars();
        // The server folder is defined as well, so falling back to its default file would show up
        // as a path where an empty one is expected.
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", L"Q:/srv/", CFGVAR_LEVEL_Application);
        // "Q:/" takes 3 characters and the rest is filled up, so the value is exactly as long as
        // the case says.
        const std::wstring value = L"Q:/" + std::wstring(length - 3, L'u');
        hostTesting::defineCfgVar(L"_QUILLMARSH_USERS_FILE", value.c_str(), CFGVAR_LEVEL_Application);
        // Twice the usual size, so that the room the caller offers cannot be the reason why the
        // longer value is refused.
        WChar path[2 * MAXFILELENGTH];
        users_getConfiguredFilePath(path, std::size(path));
        EXPECT_EQ(length == 1023 ? value : std::wstring(), std::wstring(path));
    }
    // the caller's own field: the whole path or nothing
    hostTesting::resetCfgVars();
    hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", L"Q:/srv/", CFGVAR_LEVEL_Application);
    // "Q:/srv/Users/Quillmarsh.pwl" has 27 characters. With its terminator it just fits into 28,
    // while a field of 27 is one short and must come back empty rather than hold a cut path.
    WChar exact[28], under[27];
    users_getConfiguredFilePath(exact, std::size(exact));
    users_getConfiguredFilePath(under, std::size(under));
    EXPECT_EQ(std::wstring(L"Q:/srv/Users/Quillmarsh.pwl"), exact);
    EXPECT_EQ(std::wstring(), under);
}

} // namespace
