// Lock files between processes: a child process takes, holds, releases or abandons the
// lock and answers through a pipe, so every step is in a known order.
#include <cerrno>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "winBase.h"
#include "winCrt.h"
#include "qxTChar.h"
#include "qxFile.h"

namespace fs = std::filesystem;

namespace {

typedef std::basic_string<TChar> TString;

// A process of its own that takes the lock of a file when told and then obeys: 'd'
// releases the lock, 'q' ends the process without releasing (as a crashed run does).
class Holder
{
public:
    // go: a pipe the child reads one byte from before it asks for the lock (-1: at once).
    void start(const TString& path, const TString& user, int go = -1)
    {
        int command[2], answer[2];
        ASSERT_EQ(0, pipe(command));
        ASSERT_EQ(0, pipe(answer));
        pid = fork();
        ASSERT_NE(-1, pid);
        if (pid == 0)
        {
            ::close(command[1]);
            ::close(answer[0]);
            char c = 0;
            if (go >= 0 && ::read(go, &c, 1) != 1)
                _exit(2);
            FILE* lock = qxFile_createLockFile(path.c_str(), user.c_str(), TEXT("ws-child"), false);
            c = lock ? 'y' : 'n';
            if (::write(answer[1], &c, 1) != 1)
                _exit(2);
            while (::read(command[0], &c, 1) == 1 && c != 'q')
            {
                c = qxFile_deleteLockFile(&lock, path.c_str()) == 0 && !lock ? 'y' : 'n';
                if (::write(answer[1], &c, 1) != 1)
                    _exit(2);
            }
            _exit(0);
        }
        ::close(command[0]);
        ::close(answer[1]);
        commandFd = command[1];
        answerFd = answer[0];
    }
    // The child's answer; 0 when it gives none within 30 s (a hung child fails the test).
    char answer()
    {
        pollfd p = {answerFd, POLLIN, 0};
        char c = 0;
        return ::poll(&p, 1, 30000) == 1 && ::read(answerFd, &c, 1) == 1 ? c : 0;
    }
    char release()
    {
        send('d');
        return answer();
    }
    // Ends the child; the lock, when it still has it, stays behind unheld.
    void quit()
    {
        if (pid <= 0)
            return;
        send('q');
        int status = 0;
        waitpid(pid, &status, 0);
        ::close(commandFd);
        ::close(answerFd);
        pid = -1;
    }
    ~Holder() { quit(); }

private:
    void send(char c) { ASSERT_EQ(1, ::write(commandFd, &c, 1)); }
    pid_t pid = -1;
    int   commandFd = -1, answerFd = -1;
};

struct LockFiles : DriveQTest
{
    void SetUp() override
    {
        DriveQTest::SetUp();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        hostTesting::setMessageBoxObserver(nullptr);
        hostTesting::clearAnswers();
        DriveQTest::TearDown();
    }
    std::vector<int> boxIds()
    {
        std::vector<int> ids;
        for (const auto& box : hostTesting::messageBoxes())
            ids.push_back(box.id);
        return ids;
    }
};

const TString kFile = TEXT("Q:\\std\\roads.dict");

TEST_F(LockFiles, NoLockFileThenTakenReadAndReleased)
{
    fs::create_directories(dir / "std");
    WChar user[1024] = L"untouched", computer[1024] = L"untouched", date[1024] = L"untouched";
    EXPECT_EQ(QXFILE_LOCKFILE_None, qxFile_checkLockFile(kFile.c_str(), user, computer, date));
    EXPECT_EQ(QXFILE_LOCKFILE_None, qxFile_checkLockFile(nullptr, user, computer, date));
    EXPECT_STREQ(L"untouched", user);
    EXPECT_EQ(nullptr, qxFile_createLockFile(nullptr, TEXT("ann"), TEXT("ws-1"), false));

    FILE* lock = qxFile_createLockFile(kFile.c_str(), nullptr, TEXT("ws-1"), false);
    ASSERT_NE(nullptr, lock);
    // the extension is replaced by "lock"; the date is the time text of now
    std::string text = bytes("std/roads.lock");
    ASSERT_EQ(0u, text.find("USER=<UNKNOWN>\nCOMPUTER=ws-1\nDATE="));
    EXPECT_EQ(24u, text.size() - text.rfind('=') - 1);
    EXPECT_EQ(std::string::npos, text.find('\n', text.rfind('=')));

    // held by this very process: readable, but not free
    EXPECT_EQ(QXFILE_LOCKFILE_Locked, qxFile_checkLockFile(kFile.c_str(), user, computer, date));
    EXPECT_STREQ(L"<UNKNOWN>", user);
    EXPECT_STREQ(L"ws-1", computer);
    EXPECT_EQ(24u, wcslen(date));
    EXPECT_EQ(nullptr, qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), false));

    EXPECT_EQ(0, qxFile_deleteLockFile(&lock, kFile.c_str()));
    EXPECT_EQ(nullptr, lock);
    EXPECT_FALSE(fs::exists(dir / "std/roads.lock"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(LockFiles, WindowsPathLocksBesideTheFile)
{
    fs::create_directories(dir / "std");
    hostTesting::mapDrive(L'C', dir.string());
    FILE* lock = qxFile_createLockFile(TEXT("C:\\std\\roads.dict"), TEXT("ann"), TEXT("ws-1"), false);
    ASSERT_NE(nullptr, lock);
    EXPECT_TRUE(fs::exists(dir / "std/roads.lock"));
    EXPECT_EQ(std::vector<std::string>{"roads.lock"}, [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "std"))
            names.push_back(e.path().filename().string());
        return names;
    }());
    EXPECT_EQ(0, qxFile_deleteLockFile(&lock, TEXT("C:\\std\\roads.dict")));
    hostTesting::mapDrive(L'C', "");
}

TEST_F(LockFiles, HeldByAnotherProcess)
{
    fs::create_directories(dir / "std");
    Holder other;
    other.start(kFile, TEXT("bob"));
    ASSERT_EQ('y', other.answer());
    const std::string held = bytes("std/roads.lock");

    WChar user[1024] = L"", computer[1024] = L"", date[1024] = L"";
    EXPECT_EQ(QXFILE_LOCKFILE_Locked, qxFile_checkLockFile(kFile.c_str(), user, computer, date));
    EXPECT_STREQ(L"bob", user);
    EXPECT_STREQ(L"ws-child", computer);

    // not interactive: null at once, nothing asked, nothing touched
    EXPECT_EQ(nullptr, qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // what another process's hold refuses: writing, appending, removing; "w" must not empty it first
    EXPECT_EQ(nullptr, _wfopen(L"Q:/std/roads.lock", L"a"));
    EXPECT_EQ(EACCES, errno);
    EXPECT_EQ(nullptr, _wfopen(L"Q:/std/roads.lock", L"w"));
    EXPECT_EQ(nullptr, _wfsopen(L"Q:/std/roads.lock", L"a", _SH_DENYWR));
    EXPECT_EQ(EACCES, errno);
    EXPECT_EQ(-1, _wremove(L"Q:/std/roads.lock"));
    EXPECT_EQ(EACCES, errno);
    EXPECT_EQ(held, bytes("std/roads.lock"));
    FILE* reader = _wfopen(L"Q:/std/roads.lock", L"r");
    EXPECT_NE(nullptr, reader);
    if (reader)
        fclose(reader);

    // interactive: asks until Cancel
    hostTesting::pushAnswer(3);
    hostTesting::pushAnswer(3);
    hostTesting::pushAnswer(4);
    EXPECT_EQ(nullptr, qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), true));
    ASSERT_EQ((std::vector<int>{-112, -112, -112}), boxIds());
    EXPECT_EQ(L"WARNING: The file:\n 'Q:\\std\\roads.dict'\nis currently locked by another user.\n\nDo you wish to retry?",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(2, hostTesting::messageBoxes()[0].icon);

    // a release by anyone but the holder fails and asks; Cancel leaves it
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(4);
    EXPECT_EQ(32768, qxFile_deleteLockFile(nullptr, kFile.c_str()));
    ASSERT_EQ((std::vector<int>{-112}), boxIds());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"The lock file:\n 'Q:/std/roads.lock'\ncould not be deleted."));
    EXPECT_EQ(held, bytes("std/roads.lock"));

    // interactive again, and the holder releases while the box is shown: OK takes the lock
    hostTesting::clearMessageBoxes();
    char released = 0;
    hostTesting::setMessageBoxObserver([&](const hostTesting::MessageBoxRecord&) {
        if (!released)
            released = other.release();
    });
    hostTesting::pushAnswer(3);
    FILE* lock = qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), true);
    EXPECT_EQ('y', released);
    ASSERT_NE(nullptr, lock);
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(0u, bytes("std/roads.lock").find("USER=ann\nCOMPUTER=ws-1\n"));
    EXPECT_EQ(0, qxFile_deleteLockFile(&lock, kFile.c_str()));
}

TEST_F(LockFiles, NonGraphicalRunAsksOnceAndGivesUp)
{
    fs::create_directories(dir / "std");
    fs::create_directories(dir / "log");
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", L"Q:/log", CFGVAR_LEVEL_User));
    Holder other;
    other.start(kFile, TEXT("bob"));
    ASSERT_EQ('y', other.answer());
    gSettings.iNonGraphical = 1;
    struct Case
    {
        const char*           name;
        std::function<bool()> failsAsItShould;
    } cases[] = {
        {"wait for the lock", [] { return qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), true) == nullptr; }},
        {"release another's lock", [] { return qxFile_deleteLockFile(nullptr, kFile.c_str()) == 32768; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearMessageBoxes();
        for (int answer : {3, 3, 3, 4})   // always "retry": the run must not keep asking
            hostTesting::pushAnswer(answer);
        EXPECT_TRUE(c.failsAsItShould());
        EXPECT_EQ((std::vector<int>{-112}), boxIds());
        hostTesting::clearAnswers();
    }
    gSettings.iNonGraphical = 0;
    if (gSettings.log.pMessageLog)
        std::fclose(gSettings.log.pMessageLog);
    gSettings.log.pMessageLog = nullptr;
    hostTesting::resetCfgVars();
    const std::string log = bytes("log/Error Messages.log");
    EXPECT_NE(std::string::npos, log.find("given up: WARNING: The file:  'Q:\\std\\roads.dict' is currently locked")) << log;
    EXPECT_NE(std::string::npos, log.find("given up: WARNING: The lock file:  'Q:/std/roads.lock' could not be deleted.")) << log;
    EXPECT_EQ('y', other.release());
}

TEST_F(LockFiles, LeftBehindIsTakenOverSilently)
{
    fs::create_directories(dir / "std");
    struct Case
    {
        const char* name;
        bool        crashedRun;   // left by a process that ended holding it, else written by hand
    } cases[] = {{"written", false}, {"crashed", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::clearMessageBoxes();
        if (c.crashedRun)
        {
            Holder run;
            run.start(kFile, TEXT("bob"));
            ASSERT_EQ('y', run.answer());
        }
        else
            write("std/roads.lock", "USER=bob\nCOMPUTER=ws-child\nDATE=Wed Jan 02 02:03:55 1980");
        ASSERT_TRUE(fs::exists(dir / "std/roads.lock"));

        WChar user[1024] = L"", computer[1024] = L"", date[1024] = L"";
        EXPECT_EQ(QXFILE_LOCKFILE_Free, qxFile_checkLockFile(kFile.c_str(), user, computer, date));
        EXPECT_STREQ(L"bob", user);
        EXPECT_STREQ(L"ws-child", computer);
        if (!c.crashedRun)
        {
            EXPECT_STREQ(L"Wed Jan 02 02:03:55 1980", date);
        }

        FILE* lock = qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), false);
        ASSERT_NE(nullptr, lock);
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        EXPECT_EQ(0u, bytes("std/roads.lock").find("USER=ann\n"));
        EXPECT_EQ(0, qxFile_deleteLockFile(&lock, kFile.c_str()));
    }
}

// A lock file another user's crashed run left behind: this user may not write it (Windows
// answers "access denied", not a sharing violation), so it is free and taken over by name.
TEST_F(LockFiles, AnotherUsersLeftBehindLockIsTakenOver)
{
    fs::create_directories(dir / "std");
    fs::permissions(dir / "std", fs::perms::all);
    {
        Holder run;
        run.start(kFile, TEXT("bob"));
        ASSERT_EQ('y', run.answer());
    }
    ASSERT_TRUE(fs::exists(dir / "std/roads.lock"));
    // the taking run: another user when the tests run as root, else the same user facing a
    // file it may not write
    bool root = geteuid() == 0;
    if (!root)
        fs::permissions(dir / "std/roads.lock", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0)
    {
        if (root && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(9);
        WChar user[1024] = L"", computer[1024] = L"", date[1024] = L"";
        if (qxFile_checkLockFile(kFile.c_str(), user, computer, date) != QXFILE_LOCKFILE_Free)
            _exit(1);
        FILE* lock = qxFile_createLockFile(kFile.c_str(), TEXT("ann"), TEXT("ws-1"), false);
        if (!lock)
            _exit(2);
        if (!hostTesting::messageBoxes().empty())
            _exit(3);
        _exit(qxFile_deleteLockFile(&lock, kFile.c_str()) == 0 ? 0 : 4);
    }
    int status = -1;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status)) << "1: read as locked, 2: not taken, 3: asked, 4: not released, 9: no other user";
    EXPECT_FALSE(fs::exists(dir / "std/roads.lock"));

    // a sharing violation still reads as held
    Holder other;
    other.start(kFile, TEXT("bob"));
    ASSERT_EQ('y', other.answer());
    EXPECT_EQ(nullptr, _wfopen(L"Q:/std/roads.lock", L"a"));
    EXPECT_EQ(DWORD(ERROR_SHARING_VIOLATION), GetLastError());
    EXPECT_EQ(QXFILE_LOCKFILE_Locked, qxFile_checkLockFile(kFile.c_str(), nullptr, nullptr, nullptr));
}

// Both find no lock file, or the same left-behind one, and claim at once: exactly one wins,
// and the lock file names the winner.
TEST_F(LockFiles, TwoProcessesAtOnceExactlyOneGetsTheLock)
{
    fs::create_directories(dir / "std");
    for (int round = 0; round < 24; round++)
    {
        SCOPED_TRACE(round);
        if (round % 2)
            write("std/roads.lock", "USER=gone\nCOMPUTER=ws-0\nDATE=Wed Jan 02 02:03:55 1980");
        int go[2];
        ASSERT_EQ(0, pipe(go));
        Holder a, b;
        a.start(kFile, TEXT("ann"), go[0]);
        b.start(kFile, TEXT("bob"), go[0]);
        ASSERT_EQ(2, ::write(go[1], "gg", 2));
        char wonA = a.answer(), wonB = b.answer();
        ::close(go[0]);
        ::close(go[1]);
        ASSERT_TRUE((wonA == 'y') != (wonB == 'y')) << wonA << wonB;
        EXPECT_EQ(0u, bytes("std/roads.lock").find(wonA == 'y' ? "USER=ann\n" : "USER=bob\n"));
        EXPECT_EQ('y', (wonA == 'y' ? a : b).release());
        EXPECT_FALSE(fs::exists(dir / "std/roads.lock"));
    }
}

TEST_F(LockFiles, ReleaseWithoutLockFileStillClosesTheStream)
{
    write("other.txt", "x");
    FILE* stream = _wfopen(L"Q:/other.txt", L"r+");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(-1, _wremove(L"Q:/other.txt"));   // open here
    EXPECT_EQ(32768, qxFile_deleteLockFile(&stream, kFile.c_str()));
    EXPECT_EQ(nullptr, stream);
    EXPECT_EQ(0, _wremove(L"Q:/other.txt"));    // closed
    EXPECT_EQ(32768, qxFile_deleteLockFile(nullptr, nullptr));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

} // namespace

// A path the name parts cannot hold whole (over 256 characters, or a file name of 256)
// has no lock to take: refused, never a lock another file shares, such as ".lock" in the
// current folder. Paths the parts hold keep their lock names.
TEST_F(LockFiles, PathsTooLongForTheNamePartsAreRefused)
{
    auto t = [](const std::string& s) { return TString(s.begin(), s.end()); };
    const std::string d100(100, 'd');
    struct Case
    {
        const char* what;
        TString     path;
        std::string folder;   // made before, relative to the drive
        std::string lock;     // the lock file, relative to the drive; empty: refused
    };
    const Case cases[] = {
        {"plain", TEXT("Q:\\std\\roads.dict"), "std", "std/roads.lock"},
        {"no extension", TEXT("Q:/std/roads"), "std", "std/roads.lock"},
        {"several dots", TEXT("Q:/std/roads.v2.dict"), "std", "std/roads.v2.lock"},
        {"256 characters", t("Q:/std/" + std::string(244, 'n') + ".dict"), "std",
         "std/" + std::string(244, 'n') + ".lock"},
        {"257 characters", t("Q:/" + d100 + "/" + d100 + "/" + std::string(47, 'r') + ".dict"), d100 + "/" + d100, ""},
        {"file name of 256 characters", t(std::string(256, 'n')), "", ""},
    };
    fs::create_directories(dir / "cwd");
    const fs::path was = fs::current_path();
    fs::current_path(dir / "cwd");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const bool refused = c.lock.empty();
        fs::create_directories(dir / c.folder);
        hostTesting::clearMessageBoxes();
        EXPECT_EQ(refused ? QXFILE_LOCKFILE_Locked : QXFILE_LOCKFILE_None,
                  qxFile_checkLockFile(c.path.c_str(), nullptr, nullptr, nullptr));
        FILE* lock = qxFile_createLockFile(c.path.c_str(), TEXT("ann"), TEXT("ws-1"), true);
        EXPECT_EQ(refused, lock == nullptr);
        EXPECT_EQ(refused ? 1u : 0u, hostTesting::messageBoxes().size());
        if (!refused)
        {
            EXPECT_TRUE(fs::exists(dir / c.lock));
            EXPECT_EQ(QXFILE_LOCKFILE_Locked, qxFile_checkLockFile(c.path.c_str(), nullptr, nullptr, nullptr));
        }
        EXPECT_TRUE(fs::is_empty(dir / "cwd")) << "nothing in the current folder";
        EXPECT_EQ(refused ? 32768 : 0, qxFile_deleteLockFile(&lock, c.path.c_str()));
        EXPECT_EQ(nullptr, lock);
        if (!refused)
            EXPECT_FALSE(fs::exists(dir / c.lock));
    }
    fs::current_path(was);
}
