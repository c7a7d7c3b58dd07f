// Temporary folders and names (across processes), shortest paths, copies and deletes of
// files and folder trees, the retry prompts and the waits on the manual clock.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include "common/faultSweep.h"
#include "streams/streamFixture.h"
#include "host/testing.h"
#include "mdlSystem.h"
#include "qxTChar.h"
#include "qxFile.h"
#include "qxFileTemp.h"
#include "winCrt.h"

namespace fs = std::filesystem;

namespace {

// Wrapping a TChar buffer in this type lets EXPECT_EQ compare the characters. Two bare TChar
// arrays would be compared by address.
typedef std::basic_string<TChar> TString;

// Widens one byte at a time, so it suits ASCII text only; a UTF-8 sequence would become several
// wrong characters. The test with accented names converts through qxTChar_fromwcs instead.
TString tstr(const std::string& text)
{
    TString out;
    // Reading each byte as unsigned char keeps values above 127 from turning negative before they
    // are cast to a possibly wider TChar.
    for (unsigned char c : text)
        out += static_cast<TChar>(c);
    return out;
}

// The reverse of tstr: each character is cut to eight bits, so the text must be ASCII for the
// result to be right. It must also be non-null and end with a zero.
std::string narrow(const TChar* text)
{
    std::string out;
    for (; *text; text++)
        out += static_cast<char>(*text);
    return out;
}

// Drive Q: is the test's folder; TEMP names its "tmp" subfolder.
struct TempFiles : DriveQTest
{
    // The base SetUp runs first because the steps after it build on dir. Answers and recorded
    // boxes are cleared so that a test can count its boxes from zero and is not served an answer
    // queued earlier.
    void SetUp() override
    {
        DriveQTest::SetUp();
        fs::create_directories(dir / "tmp");
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", L"Q:/tmp", CFGVAR_LEVEL_User));
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }
    // Observers installed by the tests may hold references to a test's local variables, so they
    // are dropped here even if the test ended early at a failed ASSERT. The clock, answers and
    // variables are process-wide and would otherwise carry over to the next test.
    void TearDown() override
    {
        hostTesting::setPauseObserver(nullptr);
        hostTesting::setMessageBoxObserver(nullptr);
        hostTesting::useRealClock();
        hostTesting::clearAnswers();
        hostTesting::resetCfgVars();
        DriveQTest::TearDown();
    }
    // Takes a path relative to the root of Q:, makes its missing parent folders and replaces an
    // existing file's content. Binary mode keeps the bytes exactly as given.
    void make(const std::string& rel, const std::string& content = "x")
    {
        fs::create_directories((dir / rel).parent_path());
        // The unnamed stream is closed at the end of this statement, so the content is in the file
        // when make returns.
        std::ofstream(dir / rel, std::ios::binary) << content;
    }
    // True for folders as well as files; tests that care about the difference ask is_regular_file
    // or is_directory.
    bool has(const std::string& rel) { return fs::exists(dir / rel); }
    // Folder iteration has no defined order, so the callers use only how many names there are and
    // test single names with has.
    std::vector<std::string> tempNames()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir / "tmp"))
            names.push_back(e.path().filename().string());
        return names;
    }
};

// Builds the name for one number of the series, with leading zeros: 7 gives "_QX_007.tmp".
std::string tempName(int n)
{
    char name[32];
    std::snprintf(name, sizeof name, "_QX_%03d.tmp", n);
    return name;
}

// A child process that claims names and reports them through a pipe. Children start
// together when the go pipe closes.
struct Claimer
{
    pid_t pid;
    // The read end of the child's result pipe. finish reads it to its end and closes it, so a
    // Claimer can be finished only once.
    int   results;
};

// Forks a child that waits on the go pipe, then claims the given number of names. The caller must
// close both its ends of go after the last fork and then call finish for each Claimer, or the
// children keep waiting or stay uncollected.
Claimer startClaimer(int names, const int (&go)[2])
{
    int out[2];
    EXPECT_EQ(0, pipe(out));
    pid_t pid = fork();
    if (pid == 0)
    {
        close(out[0]);
        // The child has its own copy of the write end. Left open, it would keep the read below
        // from ever meeting the end of the pipe.
        close(go[1]);
        char byte;
        // No byte is ever written to go. The read blocks until the last write end closes, then
        // returns 0 and ends the loop, which releases the children together.
        while (read(go[0], &byte, 1) > 0) {}
        for (int i = 0; i < names; i++)
        {
            TChar name[MAXFILELENGTH];
            int status = qxFile_getTemporaryFilename(name, nullptr, nullptr);
            // One line per claim, status first, such as "0 Q:/tmp/_QX_004.tmp". finish splits at
            // the line ends, and the test takes the name from the third character on.
            std::string line = std::to_string(status) + " " + narrow(name) + "\n";
            if (write(out[1], line.data(), line.size()) < 0)
                break;
        }
        // _exit skips the exit handlers and the flushing of stdio buffers copied from the parent,
        // so the child neither prints the parent's pending output again nor goes on into the rest
        // of the test.
        _exit(0);
    }
    // The parent must drop its copy of the write end; otherwise the read in finish would not see
    // the end of the pipe after the child has exited.
    close(out[1]);
    return {pid, out[0]};
}

// Collects a child's lines and its exit status. It reads to the end of the pipe before waiting: a
// child blocked on a full pipe would not exit, and a wait placed first would then hang.
std::vector<std::string> finish(const Claimer& c)
{
    std::string all;
    char buffer[4096];
    ssize_t n;
    while ((n = read(c.results, buffer, sizeof buffer)) > 0)
        all.append(buffer, static_cast<size_t>(n));
    close(c.results);
    int status = 0;
    waitpid(c.pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::vector<std::string> lines;
    // Cuts at each line end, so "0 a\n0 b\n" gives two entries. Text after the last line end, as
    // from a child that died while writing, is dropped.
    for (size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(all.substr(at, end - at));
    return lines;
}

// The rows share one folder state and their order matters: each successful call leaves its file
// behind, so the second row gets 002 only because the first took 001. Numbering starts again at
// 000 for another extension or folder.
TEST_F(TempFiles, TemporaryNameSkipsTakenOnesAndIsClaimedPrivately)
{
    make("tmp/_QX_000.tmp");
    make("tpl/readme.txt");
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMT_TEMPLATE", L"Q:/tpl", CFGVAR_LEVEL_User));
    struct Case
    {
        const char* pathTemplate;
        const char* extension;
        const char* expected;
    } cases[] = {
        {nullptr, nullptr, "Q:/tmp/_QX_001.tmp"},                // 000 taken
        {nullptr, nullptr, "Q:/tmp/_QX_002.tmp"},                // 001 is claimed by the call before
        {nullptr, "dat", "Q:/tmp/_QX_000.dat"},
        {"$(QMT_TEMPLATE)/form.csv", nullptr, "Q:/tpl/_QX_000.csv"},   // the template's extension
        {"$(QMT_TEMPLATE)/form", nullptr, "Q:/tpl/_QX_000"},
        {"$(QMT_TEMPLATE)/form.csv", "log", "Q:/tpl/_QX_000.log"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        TChar out[MAXFILELENGTH];
        // The strings made by tstr live until the end of the full statement, so the pointers
        // passed here stay valid during the call.
        ASSERT_EQ(0, qxFile_getTemporaryFilename(out, c.pathTemplate ? tstr(c.pathTemplate).c_str() : nullptr,
                                                 c.extension ? tstr(c.extension).c_str() : nullptr));
        EXPECT_EQ(tstr(c.expected), TString(out));
        // Dropping the three characters of "Q:/" leaves the path below dir, where the host file
        // system can be asked directly.
        fs::path made = dir / narrow(out).substr(3);
        // The claim is the file itself: the call must have created it, empty and with access for
        // its owner alone, not merely found a free name.
        ASSERT_TRUE(fs::is_regular_file(made));
        EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(made).permissions());
        EXPECT_EQ(0u, fs::file_size(made));
    }

    char outA[256];
    ASSERT_EQ(0, qxFile_getTemporaryFilenameA(outA, nullptr, "a"));
    EXPECT_STREQ("Q:/tmp/_QX_000.a", outA);
    WChar outW[256];
    // The template is written with backslashes and the name comes back with forward slashes. With
    // no extension argument, the "w" is taken from the template.
    ASSERT_EQ(0, qxFile_getTemporaryFilenameW(outW, L"Q:\\tpl\\x.w", nullptr));
    EXPECT_STREQ(L"Q:/tpl/_QX_000.w", outW);
    EXPECT_EQ(32768, qxFile_getTemporaryFilename(nullptr, nullptr, nullptr));
    // The leading 'x' makes the later comparison with an empty string meaningful: it shows that a
    // refused call emptied the buffer and did not just leave it untouched.
    TChar out[MAXFILELENGTH] = {TChar('x'), 0};
    EXPECT_EQ(32768, qxFile_getTemporaryFilename(out, tstr("Q:/missing/x.tmp").c_str(), nullptr));
    EXPECT_EQ(TString(), TString(out));
}

// A name is given whole or not at all: a template is split up to 256 characters (longer
// ones were cut to 255 by the 8-bit and wide forms, or gave no folder at all and a name in
// the current folder), and the whole name must fit MAXFILELENGTH - 1 characters.
TEST_F(TempFiles, ATemporaryNameIsWholeOrRefusedAndNotClaimed)
{
    // Pads head to exactly the wanted length. A slash goes in at positions 100, 200 and so on, so
    // no folder name grows beyond 99 added characters and the file system's limit for a single
    // name is not met before the limit under test.
    auto longFolder = [](const std::string& head, size_t length) {
        std::string folder = head;
        while (folder.size() < length)
            folder += folder.size() % 100 == 0 ? '/' : 'a';
        return folder;
    };
    // Counts what lies directly in a Q: folder, giving 0 when the folder does not exist instead of
    // throwing.
    auto entries = [this](const std::string& folder) {
        return fs::exists(dir / folder.substr(3)) ? std::distance(fs::directory_iterator(dir / folder.substr(3)), {}) : 0;
    };
    for (size_t templateLength : {size_t(256), size_t(257)})
    {
        SCOPED_TRACE(templateLength);
        const bool fits = templateLength <= 256;
        // "/form.tmp" has 9 characters, so folders of 247 and 248 characters give templates of
        // exactly 256 and 257, one on each side of the limit.
        const std::string folder = longFolder("Q:/t" + std::to_string(templateLength), templateLength - 9);
        const std::string pathTemplate = folder + "/form.tmp";
        ASSERT_EQ(templateLength, pathTemplate.size());
        fs::create_directories(dir / folder.substr(3));

        TChar out[MAXFILELENGTH] = {TChar('x'), 0};
        EXPECT_EQ(fits ? 0 : 32768, qxFile_getTemporaryFilename(out, tstr(pathTemplate).c_str(), nullptr));
        EXPECT_EQ(fits ? tstr(folder + "/_QX_000.tmp") : TString(), TString(out));
        WChar outW[MAXFILELENGTH] = {L'x', 0};
        const std::wstring templateW(pathTemplate.begin(), pathTemplate.end());
        // This claim and the 8-bit one below use extensions of their own, so each of the three
        // forms can get number 000 in the same folder.
        EXPECT_EQ(fits ? 0 : 32768, qxFile_getTemporaryFilenameW(outW, templateW.c_str(), L"w"));
        const std::string expectedW = folder + "/_QX_000.w";
        EXPECT_EQ(fits ? std::wstring(expectedW.begin(), expectedW.end()) : std::wstring(), std::wstring(outW));
        char outA[MAXFILELENGTH] = "x";
        EXPECT_EQ(fits ? 0 : 32768, qxFile_getTemporaryFilenameA(outA, pathTemplate.c_str(), "a"));
        EXPECT_EQ(fits ? folder + "/_QX_000.a" : std::string(), std::string(outA));
        // Three claims, one for each character form, or none at all: a refused template must not
        // leave a file in the folder it names.
        EXPECT_EQ(fits ? 3 : 0, entries(folder));
        // A relative path here means the process's current folder, where a name would land if the
        // folder part of the template were lost.
        EXPECT_FALSE(fs::exists("_QX_000.tmp")) << "nothing claimed in the current folder";
    }
    // the temporary folder: "<TEMP>/_QX_000.tmp" is its length + 12 characters
    for (size_t tempLength : {size_t(1011), size_t(1012)})
    {
        SCOPED_TRACE(tempLength);
        // The last character of the buffer is kept for the closing zero. 1011 + 12 = 1023 is the
        // longest name that fits a buffer of 1024, and 1012 + 12 = 1024 is one too many.
        const bool fits = tempLength + 12 <= MAXFILELENGTH - 1;
        const std::string folder = longFolder("Q:/v" + std::to_string(tempLength), tempLength);
        fs::create_directories(dir / folder.substr(3));
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", std::wstring(folder.begin(), folder.end()).c_str(),
                                                     CFGVAR_LEVEL_User));
        TChar out[MAXFILELENGTH] = {TChar('x'), 0};
        EXPECT_EQ(fits ? 0 : 32768, qxFile_getTemporaryFilename(out, nullptr, nullptr));
        EXPECT_EQ(fits ? tstr(folder + "/_QX_000.tmp") : TString(), TString(out));
        EXPECT_EQ(fits ? 1 : 0, entries(folder)) << "a refused name is not left claimed";
    }
    // the temporary folder with a file name: whole or refused
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", L"Q:/tmp", CFGVAR_LEVEL_User));
    // "Q:/tmp/" has 7 characters, which leaves 1016 for the name and 1023 in all; the call after
    // next adds one more and must be refused. The last argument is false because common file
    // systems could not create a single name this long.
    const std::string name(1023 - std::string("Q:/tmp/").size(), 'n');
    TChar out[MAXFILELENGTH];
    EXPECT_EQ(0, qxFile_getTempFolder(out, tstr(name).c_str(), nullptr, false));
    EXPECT_EQ(tstr("Q:/tmp/" + name), TString(out));
    EXPECT_EQ(32768, qxFile_getTempFolder(out, tstr(name + "n").c_str(), nullptr, false));
    EXPECT_EQ(TString(), TString(out));
}

// Existence is asked of the whole path: a path past 255 characters was cut and the answer
// given for another file.
TEST_F(TempFiles, ExistenceIsAskedOfTheWholePath)
{
    std::string folder = "Q:/e";
    while (folder.size() < 290)
        folder += folder.size() % 100 == 0 ? '/' : 'a';
    fs::create_directories(dir / folder.substr(3));
    const std::string present = folder + "/present.txt", absent = folder + "/absent.txt";
    make(present.substr(3));
    // Makes the decoy. The path is cut inside its last folder name, since the folder alone has 290
    // characters, so this is a file with a shorter name next to that folder. A cut path would find
    // it and wrongly report absent.txt as present.
    make(absent.substr(3, 255 - 3));   // what a cut to 255 characters would have named
    struct Case
    {
        // The third row asks for the decoy by its own 255 characters and must find it, which
        // proves that the decoy is there to mislead the second row.
        std::string path;
        bool        exists;
    } cases[] = {{present, true}, {absent, false}, {absent.substr(0, 255), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.size());
        EXPECT_EQ(c.exists, qxFile_existsA(c.path.c_str()));
        EXPECT_EQ(c.exists, qxFile_existsW(std::wstring(c.path.begin(), c.path.end()).c_str()));
    }
}

// A path past the 256 characters a path is split in has no folder part: a delete or copy
// through it took the current folder's file of that name.
TEST_F(TempFiles, DeletesAndCopiesRefuseAPathTheyCannotSplit)
{
    // The folder has 260 characters and "/victim.txt" adds 11, so the full path is 271 characters
    // and past the limit, while each folder name in it stays short enough to create.
    std::string folder = "Q:/s";
    while (folder.size() < 260)
        folder += folder.size() % 100 == 0 ? '/' : 'a';
    make(folder.substr(3) + "/victim.txt", "far");
    // Has the same file name as the far file but different content, so the checks can tell which
    // of the two a call touched.
    make("here/victim.txt", "current");
    make("source.txt", "new");
    const fs::path saved = fs::current_path();
    // A path that lost its folder part would be resolved against the current folder, so the test
    // moves to where the decoy lies.
    fs::current_path(dir / "here");
    struct Case
    {
        const char*          name;
        std::function<int()> call;
    } cases[] = {
        {"delete", [&] { return qxFile_remove(tstr(folder + "/victim.txt").c_str(), 0, false, nullptr, nullptr); }},
        {"copy onto", [&] { return qxFile_copy(tstr(folder + "/victim.txt").c_str(), tstr("Q:/source.txt").c_str(), 0, false); }},
        {"copy from", [&] { return qxFile_copy(tstr("Q:/out.txt").c_str(), tstr(folder + "/victim.txt").c_str(), 0, false); }},
    };
    // Reads a whole file; a missing one gives an empty string, so the comparisons below also fail
    // when a file was deleted.
    auto text = [](const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // All three calls must refuse and change nothing: the near and the far victim keep their
        // content and no out.txt appears.
        EXPECT_EQ(32768, c.call());
        EXPECT_EQ("current", text(dir / "here/victim.txt"));
        EXPECT_EQ("far", text(dir / (folder.substr(3) + "/victim.txt")));
        EXPECT_FALSE(fs::exists(dir / "out.txt"));
    }
    // The current folder belongs to the whole process. The checks above are EXPECTs, which carry
    // on after a failure, so a failed check does not skip this step.
    fs::current_path(saved);
}

// A save's new content takes the old file's permissions; a new file those of a file the
// process creates, or its owner's alone when asked.
TEST_F(TempFiles, ReplacingKeepsTheFilesPermissions)
{
    // The mask can be read only by setting it, so it is set to 0 for a moment and put back at
    // once. The new-file row needs it: a mask of 022 gives 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    const auto mode = [](const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; };
    struct Case
    {
        const char* what;
        // The permissions in octal of the file to be replaced. Where there is one, its permissions
        // win even over a request for privacy, as the fourth row shows.
        int         before;   // -1: no file
        // Passed on to the replace call; it changes the result only in the rows that have no old
        // file.
        bool        privateWhenNew;
        int         after;
    } cases[] = {
        {"a shared file", 0644, false, 0644},
        {"a group's file", 0640, false, 0640},
        {"a private file", 0600, false, 0600},
        {"a shared file holding secrets", 0644, true, 0644},
        {"a new file", -1, false, int(0666 & ~mask)},
        {"a new file holding secrets", -1, true, 0600},
    };
    const fs::path path = dir / "tpl" / "table.dict";
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Clears the result of the row before. The two rows without an old file come last and rely
        // on the tpl folder that the earlier rows made, because a claim in a missing folder is
        // refused.
        fs::remove(path);
        if (c.before >= 0)
        {
            make("tpl/table.dict", "old");
            // Set explicitly after the file is made, since its first permissions depend on the
            // process's mask.
            fs::permissions(path, fs::perms(c.before));
        }
        WChar temporary[MAXFILELENGTH];
        ASSERT_EQ(0, qxFile_getTemporaryBesideW(temporary, L"Q:/tpl/table.dict"));
        // "Q:/tpl/" has 7 characters, so the rest is the bare file name. The stream is closed at
        // the end of the statement, which puts the content in the file before the replace call
        // takes it.
        std::ofstream(dir / "tpl" / hostTesting::toUtf8(std::wstring(temporary).substr(7))) << "new";
        EXPECT_EQ(0, qxFile_replaceWithTemporaryW(L"Q:/tpl/table.dict", temporary, c.privateWhenNew));
        EXPECT_EQ(fs::perms(c.after), mode(path));
        std::ifstream in(path);
        EXPECT_EQ("new", std::string(std::istreambuf_iterator<char>(in), {}));
        // Only the target may remain: the temporary must have become the file, not been copied and
        // left beside it.
        EXPECT_EQ(std::vector<std::string>{"table.dict"}, [&] {
            std::vector<std::string> names;
            for (const auto& e : fs::directory_iterator(dir / "tpl"))
                names.push_back(e.path().filename().string());
            return names;
        }());
    }
    // a temporary that is gone leaves an old file as it was and makes no new one
    EXPECT_EQ(QX_ERROR, qxFile_replaceWithTemporaryW(L"Q:/tpl/table.dict", L"Q:/tpl/_QX_009.tmp", false));
    // The target still exists after the failed replace, so it is not removed before the temporary
    // is known to be usable.
    EXPECT_TRUE(has("tpl/table.dict"));
    EXPECT_EQ(QX_ERROR, qxFile_replaceWithTemporaryW(L"Q:/tpl/other.dict", L"Q:/tpl/_QX_009.tmp", false));
    EXPECT_FALSE(has("tpl/other.dict"));
}

// The id of a process that has ended: collected by its parent, or not yet.
pid_t endedProcess(bool collected)
{
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    // Once collected, the child no longer appears in the process table. Uncollected, it keeps its
    // entry as a zombie, so a check that only asks whether the id exists would take it for
    // running.
    if (collected)
    {
        int status = 0;
        waitpid(child, &status, 0);
        return child;
    }
    // Waits at most 500 times 2 ms, about a second. The id is returned even if the zombie state
    // was not seen by then.
    for (int i = 0; i < 500; i++)   // until it is a zombie
    {
        std::ifstream in("/proc/" + std::to_string(child) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), {});
        // The line reads like "123 (name) Z 1". The name may itself hold blanks or brackets, so
        // the state is found from the last closing bracket, two characters further on.
        size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z')
            break;
        usleep(2000);
    }
    // This child is still uncollected; the caller has to call waitpid for it when done.
    return child;
}

[[maybe_unused]] std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A name beside a file says whose it is; the next claim for that file deletes those of
// processes of this computer that have ended, and no other file.
TEST_F(TempFiles, ANameBesideAFileRemovesOnlyWhatEndedProcessesLeft)
{
    fs::create_directories(dir / "tpl");
    WChar first[MAXFILELENGTH];
    ASSERT_EQ(0, qxFile_getTemporaryBesideW(first, L"Q:/tpl/table.dict"));
    const std::string self = std::to_string(getpid());
    const std::string claimed = hostTesting::toUtf8(first);
    // The form is the file's own name, ".~qx", the process id, a dash, a number counted within the
    // process, the computer and ".tmp". This is the process's first claim for this file, hence
    // number 0.
    const std::string start = "Q:/tpl/table.dict.~qx" + self + "-0.";
    ASSERT_EQ(start, claimed.substr(0, start.size()));
    ASSERT_EQ(".tmp", claimed.substr(claimed.size() - 4));
    // What lies between the known start and the 4 characters of ".tmp". Taking it from a real
    // claim lets the rows below name this computer without knowing how that part is formed.
    const std::string computer = claimed.substr(start.size(), claimed.size() - start.size() - 4);
    ASSERT_FALSE(computer.empty());
    EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write,
              fs::status(dir / "tpl" / claimed.substr(7)).permissions() & fs::perms::mask);

    const std::string ended = std::to_string(endedProcess(true));
    // Left uncollected on purpose until the second claim has been checked.
    const pid_t zombie = endedProcess(false);
    // The parent of the test process serves as another process that is running for certain.
    const std::string running = std::to_string(getppid());
    struct Case
    {
        const char* what;
        std::string name;
        bool        removed;
    } cases[] = {
        {"an ended process's", "table.dict.~qx" + ended + "-0." + computer + ".tmp", true},
        {"an ended process's second", "table.dict.~qx" + ended + "-7." + computer + ".tmp", true},
        {"an ended process not yet collected", "table.dict.~qx" + std::to_string(zombie) + "-0." + computer + ".tmp",
         true},
        {"a running process's", "table.dict.~qx" + running + "-0." + computer + ".tmp", false},
        {"this process's own", "table.dict.~qx" + self + "-5." + computer + ".tmp", false},
        {"another computer's", "table.dict.~qx" + ended + "-0.elsewhere.tmp", false},
        {"beside another file", "other.dict.~qx" + ended + "-0." + computer + ".tmp", false},
        {"beside a file whose name it ends", "le.dict.~qx" + ended + "-0." + computer + ".tmp", false},
        {"without its number", "table.dict.~qx" + ended + "." + computer + ".tmp", false},
        {"with more after it", "table.dict.~qx" + ended + "-0." + computer + ".tmp.bak", false},
        {"the table itself", "table.dict", false},
        {"a temporary of the other kind", "_QX_001.tmp", false},
    };
    // The files must be there before the second claim, because it is that call which does the
    // clearing.
    for (const Case& c : cases)
        make("tpl/" + c.name, "left");
    WChar second[MAXFILELENGTH];
    ASSERT_EQ(0, qxFile_getTemporaryBesideW(second, L"Q:/tpl/table.dict"));
    // The number goes up with each claim of this process, so the second is -1 and the TChar form
    // further down gets -2.
    EXPECT_EQ("Q:/tpl/table.dict.~qx" + self + "-1." + computer + ".tmp", hostTesting::toUtf8(second));
    for (const Case& c : cases)
        EXPECT_EQ(!c.removed, has("tpl/" + c.name)) << c.what;
    int status = 0;
    // Collects the zombie only now; done before the second claim, its row would merely repeat the
    // case of a collected process.
    waitpid(zombie, &status, 0);

    // the 8-bit form; a path without a name has no name beside it
    TChar out[MAXFILELENGTH] = {TChar('x'), 0};
    ASSERT_EQ(0, qxFile_getTemporaryBeside(out, tstr("Q:/tpl/table.dict").c_str()));
    EXPECT_EQ("Q:/tpl/table.dict.~qx" + self + "-2." + computer + ".tmp", narrow(out));
    // The path ends in a slash, so it names no file to be beside. The call is refused and must
    // also empty the buffer, which still holds the name from the claim before.
    EXPECT_EQ(32768, qxFile_getTemporaryBeside(out, tstr("Q:/tpl/").c_str()));
    EXPECT_EQ(TString(), TString(out));
    EXPECT_EQ(32768, qxFile_getTemporaryBesideW(first, L"Q:/missing/table.dict"));
}

// A start-up's clearing of a whole folder: what ended processes of this computer left
// beside any of its files goes; nothing else does.
TEST_F(TempFiles, AFolderLosesOnlyTheNamesBesideThatEndedProcessesLeft)
{
    fs::create_directories(dir / "own");
    WChar claimed[MAXFILELENGTH];
    ASSERT_EQ(0, qxFile_getTemporaryBesideW(claimed, L"Q:/own/settings.xml"));
    const std::string self = std::to_string(getpid());
    const std::string text = hostTesting::toUtf8(claimed);
    const std::string start = "Q:/own/settings.xml.~qx" + self + "-0.";
    ASSERT_EQ(start, text.substr(0, start.size()));
    // The computer's part of the name, cut out between the start and the closing ".tmp" of a real
    // claim.
    const std::string computer = text.substr(start.size(), text.size() - start.size() - 4);
    const std::string ended = std::to_string(endedProcess(true));
    const std::string running = std::to_string(getppid());
    struct Case
    {
        std::string name;
        bool        removed;
    } cases[] = {
        {"table.dict.~qx" + ended + "-0." + computer + ".tmp", true},
        {"users.dat.~qx" + ended + "-3." + computer + ".tmp", true},
        {"a.b.~qx1.~qx" + ended + "-0." + computer + ".tmp", true},   // a name that holds the mark itself
        {"table.dict.~qx" + running + "-0." + computer + ".tmp", false},
        {"table.dict.~qx" + self + "-4." + computer + ".tmp", false},
        {"table.dict.~qx" + ended + "-0.elsewhere.tmp", false},
        {".~qx" + ended + "-0." + computer + ".tmp", false},   // beside no file
        {"table.dict.~qx" + ended + "." + computer + ".tmp", false},
        {"table.dict.~qx" + ended + "-0." + computer + ".tmp.bak", false},
        {"table.dict", false},
        {"_QX_001.tmp", false},
    };
    for (const Case& c : cases)
        make("own/" + c.name, "left");
    // A folder whose name fits the pattern of an ended process exactly. It must survive, as only
    // files are to be deleted.
    fs::create_directories(dir / "own" / ("sub.~qx" + ended + "-0." + computer + ".tmp"));
    // The second round uses backslashes and a trailing one. Nothing is made again in between, so
    // it also shows that a folder already cleared still gives 0 and loses nothing more.
    for (const wchar_t* folder : {L"Q:/own", L"Q:\\own\\"})
    {
        EXPECT_EQ(0, qxFile_removeTemporariesLeftBehindW(folder));
        for (const Case& c : cases)
            EXPECT_EQ(!c.removed, has("own/" + c.name)) << c.name;
        EXPECT_TRUE(fs::is_directory(dir / "own" / ("sub.~qx" + ended + "-0." + computer + ".tmp")));
        EXPECT_TRUE(has(text.substr(3)));   // this process's claim in use
    }
    // No folder given is an error, while a folder that does not exist has simply nothing to clear
    // and gives 0.
    EXPECT_EQ(QX_ERROR, qxFile_removeTemporariesLeftBehindW(L""));
    EXPECT_EQ(QX_ERROR, qxFile_removeTemporariesLeftBehindW(nullptr));
    EXPECT_EQ(0, qxFile_removeTemporariesLeftBehindW(L"Q:/missing"));
}

// A save through a name beside, of a file that is new and of one that exists, swept over
// every injected failure and interruption: the file is never empty or part-written, and
// what an interrupted save left beside goes at the next save.
TEST_F(TempFiles, ASaveBesideSurvivesItsFailureAndItsInterruption)
{
    const fs::path folder = dir / "tpl";
    fs::create_directories(folder);
    // One save in the order a caller must keep: claim a name beside the file, write the content
    // there, then let it replace the file. It returns true only if the replacement succeeded.
    const auto save = [&] {
        WChar temporary[MAXFILELENGTH];
        if (qxFile_getTemporaryBesideW(temporary, L"Q:/tpl/table.dict") != 0)
            return false;
        std::ofstream(folder / hostTesting::toUtf8(std::wstring(temporary).substr(7))) << "new";
        if (qxFile_replaceWithTemporaryW(L"Q:/tpl/table.dict", temporary, false) == 0)
            return true;
        // A save that fails but goes on running takes its own temporary away. Only an interrupted
        // one leaves its name behind, for a later claim to clear.
        _wremove(temporary);
        return false;
    };
    const std::vector<fs::path> watched = {folder};
    // Both jobs run the same save and differ only in the starting state: no table.dict at all, or
    // one that holds "old".
    qmtest::SweepJob jobs[] = {
        {"a new file", watched, [&] { qmtest::restore(watched, {}); }, save},
        {"over the old file", watched, [&] { qmtest::restore(watched, {{(folder / "table.dict").string(), "old"}}); },
         save},
    };
    for (qmtest::SweepJob& job : jobs)
        EXPECT_GT(qmtest::sweep(job), 1u);
}

// Four children claim ten names each at the same moment. A set finds any name given twice, and 40
// names must be both reported and present in the folder.
TEST_F(TempFiles, ProcessesAskingAtOnceGetDifferentNames)
{
    int go[2];
    ASSERT_EQ(0, pipe(go));
    std::vector<Claimer> children;
    for (int i = 0; i < 4; i++)
        children.push_back(startClaimer(10, go));
    close(go[0]);
    close(go[1]);   // all start now
    std::set<std::string> names;
    // The children are read one after the other. Ten short lines fit easily into a pipe, so those
    // not yet read do not block while they wait.
    for (const Claimer& c : children)
        for (const std::string& line : finish(c))
        {
            ASSERT_EQ('0', line[0]) << line;
            // Skips the status digit and the blank; insert reports false in second when the name
            // was already there.
            EXPECT_TRUE(names.insert(line.substr(2)).second) << "given twice: " << line;
        }
    EXPECT_EQ(40u, names.size());
    EXPECT_EQ(40u, tempNames().size());
}

TEST_F(TempFiles, WhenAllAreTakenOnlyOwnUnusedNamesAreFreed)
{
    // another process holds all hundred: nothing is deleted, nothing is given
    int go[2];
    ASSERT_EQ(0, pipe(go));
    // A hundred claims use up the whole series from 000 to 099.
    Claimer other = startClaimer(100, go);
    close(go[0]);
    close(go[1]);
    // finish returns only after the child has exited, so its process is gone from here on; its
    // names must nevertheless count as taken.
    ASSERT_EQ(100u, finish(other).size());
    TChar out[MAXFILELENGTH] = {TChar('x'), 0};
    EXPECT_EQ(32768, qxFile_getTemporaryFilename(out, nullptr, nullptr));
    EXPECT_EQ(TString(), TString(out));
    EXPECT_EQ(100u, tempNames().size());

    // half are the other process's, half this one's, and this one still uses 050
    for (int n = 50; n < 100; n++)
        fs::remove(dir / "tmp" / tempName(n));
    // The other process's 000 to 049 remain, so this process is given 050 to 099 in turn and the
    // series is full again.
    for (int n = 50; n < 100; n++)
        ASSERT_EQ(0, qxFile_getTemporaryFilename(out, nullptr, nullptr));
    EXPECT_EQ(tstr("Q:/tmp/_QX_099.tmp"), TString(out));
    FILE* inUse = qxFile_fopen(tstr("Q:/tmp/_QX_050.tmp").c_str(), TEXT("w"));
    ASSERT_NE(nullptr, inUse);
    // With the series full, the call frees this process's claims that are not open, 051 to 099,
    // and gives out the lowest of them. 050 is open and must be kept.
    ASSERT_EQ(0, qxFile_getTemporaryFilename(out, nullptr, nullptr));
    EXPECT_EQ(tstr("Q:/tmp/_QX_051.tmp"), TString(out));
    qxFile_fclose(inUse);
    std::vector<std::string> left = tempNames();
    // 50 names of the other process, the open 050 and the new 051 make 52.
    EXPECT_EQ(52u, left.size());
    for (int n = 0; n < 52; n++)
        EXPECT_TRUE(has("tmp/" + tempName(n))) << tempName(n);
}

TEST_F(TempFiles, TempFolderAndShortestPath)
{
    TChar out[MAXFILELENGTH];
    // Without a file name or subfolder the result is the folder itself with a slash at its end.
    ASSERT_EQ(0, qxFile_getTempFolder(out, nullptr, nullptr, true));
    EXPECT_EQ(tstr("Q:/tmp/"), TString(out));
    // With true as the last argument the subfolder and the file are really made; the call with
    // false only builds the path.
    ASSERT_EQ(0, qxFile_getTempFolder(out, TEXT("made.txt"), TEXT("new"), true));
    EXPECT_EQ(tstr("Q:/tmp/new/made.txt"), TString(out));
    EXPECT_TRUE(fs::is_regular_file(dir / "tmp/new/made.txt"));
    ASSERT_EQ(0, qxFile_getTempFolder(out, TEXT("later.txt"), nullptr, false));
    EXPECT_FALSE(has("tmp/later.txt"));
    EXPECT_EQ(32768, qxFile_getTempFolder(nullptr, nullptr, nullptr, false));

    make("lib/a/doors.cel");
    make("lib/b/walls.cel");
    make("elsewhere/walls.cel");
    // Two folders separated by a semicolon, one with a closing slash and one with backslashes, so
    // the search has to cope with both spellings.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMT_CELL", L"Q:/lib/a/;Q:\\lib\\b", CFGVAR_LEVEL_User));
    struct Case
    {
        const char* full;
        const char* search;
        // 32768 means that no search folder holds the file; the output is then the full path as it
        // was given, not an empty string.
        int status;
        const char* expected;
    } cases[] = {
        {"Q:/lib/b/walls.cel", "$(QMT_CELL)", 0, "walls.cel"},
        {"q:\\LIB\\A\\doors.cel", "$(QMT_CELL)", 0, "doors.cel"},   // the folder's case and separators differ
        {"Q:/elsewhere/walls.cel", "$(QMT_CELL)", 32768, "Q:/elsewhere/walls.cel"},
        {"Q:/lib/b/walls.cel", nullptr, 32768, "Q:/lib/b/walls.cel"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.full);
        EXPECT_EQ(c.status, qxFile_getShortestPath(out, tstr(c.full).c_str(), c.search ? tstr(c.search).c_str() : nullptr));
        EXPECT_EQ(tstr(c.expected), TString(out));
    }
    EXPECT_EQ(32768, qxFile_getShortestPath(out, nullptr, TEXT("x")));
}

TEST_F(TempFiles, CopiesFilesAndPatterns)
{
    make("src/a.dgn", "plan a");
    make("src/b.dgn", "plan b");
    make("src/notes.txt");
    fs::create_directories(dir / "out");
    struct Case
    {
        const char* destination;
        const char* source;
        // made does not count every new folder: made/deep is two levels but adds 1, and fresh,
        // named with a trailing slash, adds 0.
        int copied, made;
        std::vector<const char*> expected;
    } cases[] = {
        {"Q:/out/", "Q:/src/a.dgn", 1, 0, {"out/a.dgn"}},                     // keeps its name
        {"Q:\\out", "Q:\\src\\b.dgn", 1, 0, {"out/b.dgn"}},
        {"Q:/made/deep/copy.dgn", "Q:/src/a.dgn", 1, 1, {"made/deep/copy.dgn"}},   // folder made
        {"Q:/fresh/", "Q:/src/a.dgn", 1, 0, {"fresh/a.dgn"}},
        {"Q:/all/", "Q:/src/*.dgn", 2, 0, {"all/a.dgn", "all/b.dgn"}},
    };
    fs::create_directories(dir / "all");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.destination);
        int copied = 0, made = 0, cancelled = 0;
        EXPECT_EQ(0, qxFile_copyExt(tstr(c.destination).c_str(), tstr(c.source).c_str(), 0, false, &copied, &made, &cancelled));
        EXPECT_EQ(c.copied, copied);
        EXPECT_EQ(c.made, made);
        EXPECT_EQ(0, cancelled);
        for (const char* rel : c.expected)
            EXPECT_TRUE(has(rel)) << rel;
    }
    EXPECT_EQ("plan b", bytes("out/b.dgn"));
    EXPECT_FALSE(has("all/notes.txt"));

    // the drive of a stored Windows path
    fs::create_directories(dir / "pick");
    // C: is pointed at the same folder as Q:, so src made above can also be reached through a C:
    // path.
    hostTesting::mapDrive(L'C', dir.string());
    EXPECT_EQ(0, qxFile_copy(TEXT("C:\\pick\\"), TEXT("C:/src/*.dgn"), 0, false));
    hostTesting::mapDrive(L'C', "");
    EXPECT_TRUE(has("pick/a.dgn") && has("pick/b.dgn"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(TempFiles, FolderTreeCopiesAndDeletesWithCounters)
{
    make("tree/a.txt");
    make("tree/sub/b.txt");
    make("tree/sub/deeper/c.txt");
    fs::create_directories(dir / "tree/empty");
    fs::create_directories(dir / "dest");

    int copied = 0, made = 0, cancelled = 0;
    // The 2 takes the folder with everything below it. The folder itself arrives inside the
    // destination, as dest/tree, because dest already exists.
    EXPECT_EQ(0, qxFile_copyExt(TEXT("Q:/dest"), TEXT("Q:/tree"), 2, false, &copied, &made, &cancelled));
    EXPECT_EQ(3, copied);
    EXPECT_EQ(4, made);   // tree, sub, deeper, empty
    for (const char* rel : {"dest/tree/a.txt", "dest/tree/sub/b.txt", "dest/tree/sub/deeper/c.txt", "dest/tree/empty"})
        EXPECT_TRUE(has(rel)) << rel;

    int files = 0, folders = 0;
    EXPECT_EQ(0, qxFile_remove(TEXT("Q:/dest/tree"), 2, false, &files, &folders));
    EXPECT_EQ(3, files);
    // The same four folders that the copy made, so the named folder is deleted and counted along
    // with its contents.
    EXPECT_EQ(4, folders);
    EXPECT_FALSE(has("dest/tree"));
    EXPECT_TRUE(has("dest"));

    files = folders = 0;
    // With 0 only files directly in the folder are matched: b.txt goes, and c.txt one level deeper
    // stays.
    EXPECT_EQ(0, qxFile_remove(TEXT("Q:/tree/sub/*.txt"), 0, false, &files, &folders));
    EXPECT_EQ(1, files);
    EXPECT_TRUE(has("tree/sub/deeper/c.txt"));
    // A pattern that matches nothing is reported as a failure, not as zero files deleted.
    EXPECT_EQ(32768, qxFile_remove(TEXT("Q:/tree/none*.txt"), 0, false, nullptr, nullptr));
    EXPECT_EQ(32768, qxFile_remove(nullptr, 0, false, nullptr, nullptr));
}

TEST_F(TempFiles, MissingSourceAndLockedFilesAsk)
{
    // a missing source: a box only when interactive
    EXPECT_EQ(32768, qxFile_copy(TEXT("Q:/out/"), TEXT("Q:/none/*.dgn"), 0, false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(32768, qxFile_copy(TEXT("Q:/out/"), TEXT("Q:/none/*.dgn"), 0, true));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"WARNING: Couldn't find source files for copy operation:\n\n 'Q:/none/*.dgn'",
              hostTesting::messageBoxes()[0].text);

    // a locked destination: asked again until Cancel, which ends the copy
    make("src/a.dgn", "new");
    make("src/b.dgn", "new");
    make("out/a.dgn", "old");
    hostTesting::setFileHeld(L"Q:/out/a.dgn", true);
    hostTesting::clearMessageBoxes();
    // 3 asks for another try and 4 cancels, so two retries and the cancel show three boxes.
    for (int answer : {3, 3, 4})
        hostTesting::pushAnswer(answer);
    int copied = 0, made = 0, cancelled = 0;
    EXPECT_EQ(32768, qxFile_copyExt(TEXT("Q:/out/"), TEXT("Q:/src/*.dgn"), 0, true, &copied, &made, &cancelled));
    EXPECT_EQ(1, cancelled);
    EXPECT_EQ(0, copied);
    // b.dgn is not held and could have been copied, so its absence shows that the cancel stopped
    // the whole pattern and not just the one file.
    EXPECT_FALSE(has("out/b.dgn"));   // the copy ended at the cancel
    ASSERT_EQ(3u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-100, hostTesting::messageBoxes()[2].id);
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[2].text.find(L"'Q:/src/a.dgn'\nto this location:\n 'Q:/out/a.dgn'"));

    // not interactive: no box, the next entry is still copied
    hostTesting::clearMessageBoxes();
    copied = cancelled = 0;
    // a.dgn is still held and is passed over without a word. The call even returns 0, so only the
    // count of 1 tells that one of the two files was not copied.
    EXPECT_EQ(0, qxFile_copyExt(TEXT("Q:/out/"), TEXT("Q:/src/*.dgn"), 0, false, &copied, &made, &cancelled));
    EXPECT_EQ(1, copied);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // freed while the box is shown: the retry copies it
    hostTesting::setMessageBoxObserver([](const hostTesting::MessageBoxRecord&) {
        hostTesting::setFileHeld(L"Q:/out/a.dgn", false);
    });
    copied = 0;
    EXPECT_EQ(0, qxFile_copyExt(TEXT("Q:/out/a.dgn"), TEXT("Q:/src/a.dgn"), 0, true, &copied, &made, &cancelled));
    EXPECT_EQ(1, copied);
    EXPECT_EQ("new", bytes("out/a.dgn"));

    // a delete that fails asks until Cancel
    hostTesting::setMessageBoxObserver(nullptr);
    hostTesting::setFileHeld(L"Q:/out/b.dgn", true);
    hostTesting::clearMessageBoxes();
    hostTesting::pushAnswer(3);
    hostTesting::pushAnswer(4);
    int files = 0;
    EXPECT_EQ(32768, qxFile_remove(TEXT("Q:/out/b.dgn"), 0, true, &files, nullptr));
    EXPECT_EQ(0, files);
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    // Without prompting, the failed delete returns at once with the same status that a cancel
    // gives.
    EXPECT_EQ(32768, qxFile_remove(TEXT("Q:/out/b.dgn"), 0, false, &files, nullptr));
    hostTesting::setFileHeld(L"Q:/out/b.dgn", false);
    EXPECT_TRUE(has("out/b.dgn"));
}

TEST_F(TempFiles, RetryOpenNamesTheFile)
{
    make("out/report.txt");
    // The file exists but is held, so opening it for writing fails until the hold is lifted.
    hostTesting::setFileHeld(L"Q:/out/report.txt", true);
    hostTesting::pushAnswer(3);
    hostTesting::pushAnswer(4);
    // One retry and one cancel: two boxes, then a null stream.
    EXPECT_EQ(nullptr, qxFile_fopenWithRetry(TEXT("Q:/out/report.txt"), TEXT("w")));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[1];
    EXPECT_EQ(-13, box.id);
    EXPECT_EQ(3, box.icon);
    EXPECT_EQ(0u, box.text.find(L"WARNING: Couldn't write to output file:\n 'Q:/out/report.txt'\n\n"));

    hostTesting::setMessageBoxObserver([](const hostTesting::MessageBoxRecord&) {
        hostTesting::setFileHeld(L"Q:/out/report.txt", false);
    });
    FILE* stream = qxFile_fopenWithRetry(TEXT("Q:/out/report.txt"), TEXT("w"));
    ASSERT_NE(nullptr, stream);
    qxFile_fclose(stream);
    // The list was not cleared in between, so this is the two boxes of the first call and one of
    // the second.
    EXPECT_EQ(3u, hostTesting::messageBoxes().size());
    EXPECT_EQ(nullptr, qxFile_fopenWithRetry(nullptr, TEXT("w")));
}

TEST_F(TempFiles, WaitsOnTheManualClock)
{
    struct Case
    {
        const char* what;
        UInt32 actAt;    // the tick at which the file is made or changed; 0: never
        bool change;
        int status;
        // Counted from the start at 1000. The upper bound leaves 12 ticks beyond the event or the
        // time limit, as the wait looks again only at intervals.
        UInt32 lowest, highest;   // where the clock stops
    } cases[] = {
        {"made at 30", 30, false, 0, 30, 42},
        {"never made", 0, false, 32768, 100, 112},
        {"changed at 30", 30, true, 0, 30, 42},
        {"never changed", 0, true, 32768, 100, 112},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(dir / "wait.txt");
        if (c.change)
            make("wait.txt", "before");
        // Each row starts from the same tick, so that the fixed time in the observer and the
        // difference taken after the wait hold for every row.
        hostTesting::setTicks(1000);
        bool done = false;
        // Acts at the first pause that has reached the row's tick; done keeps later pauses from
        // writing again.
        hostTesting::setPauseObserver([&](UInt32 ticks) {
            if (c.actAt && !done && ticks >= 1000 + c.actAt)
            {
                // Append mode serves both kinds of row: it creates a missing file, and it makes an
                // existing one longer.
                std::ofstream(dir / "wait.txt", std::ios::app) << "after";
                done = true;
            }
        });
        int status = c.change ? qxFile_waitForChange(TEXT("Q:/wait.txt"), 100) : qxFile_waitForCreation(TEXT("Q:/wait.txt"), 100);
        EXPECT_EQ(c.status, status);
        UInt32 waited = mdlSystem_getTicks() - 1000;
        EXPECT_GE(waited, c.lowest);
        EXPECT_LE(waited, c.highest);
        // The observer refers to done and c, which belong to this turn of the loop, so it must not
        // outlast it.
        hostTesting::setPauseObserver(nullptr);
    }
    EXPECT_EQ(32768, qxFile_waitForCreation(nullptr, 10));
    EXPECT_EQ(32768, qxFile_waitForChange(nullptr, 10));
}

// The watched path holds 255 characters: a longer one cut there watched another file and
// reported that file's change.
TEST_F(TempFiles, AWatchedPathLongerThanTheWatchHoldsIsRefused)
{
    // 3 + 248 + 4 = 255, the longest path that is accepted.
    const std::wstring name = std::wstring(248, L'w') + L".txt";   // "Q:/" and it: 255 characters
    // 255 characters, and more bytes than that as 8-bit text
    const std::wstring accented = std::wstring(100, L'\u00e9') + L"/" + std::wstring(147, L'w') + L".txt";
    struct Case
    {
        std::wstring path;      // below Q:/
        // In the second row this is the watched path without its last character, exactly what a
        // cut to 255 would leave. A wait that cut the path would see this change and report
        // success.
        std::wstring changed;   // the file that changes
        int          status;
        // Zero for both in the refused row: the clock may not move at all, so the refusal has to
        // come before the first pause.
        UInt32       lowest, highest;
    } cases[] = {
        {name, name, 0, 30, 42},
        {name + L"x", name, 32768, 0, 0},   // refused at once
        {accented, accented, 0, 30, 42},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path.size());
        const fs::path changed = dir / hostTesting::toUtf8(c.changed);   // the file system takes UTF-8 bytes
        fs::create_directories(changed.parent_path());
        std::ofstream(changed, std::ios::binary) << "before";
        hostTesting::setTicks(1000);
        bool done = false;
        hostTesting::setPauseObserver([&](UInt32 ticks) {
            // 30 ticks after the start, which is the lowest value allowed in the rows that
            // succeed.
            if (!done && ticks >= 1030)
            {
                std::ofstream(changed, std::ios::app) << "after";
                done = true;
            }
        });
        const std::wstring wide = L"Q:/" + c.path;
        // Leaves room for four 8-bit units per character and a closing zero. The conversion
        // returns the length it used, and the string is then cut to that.
        TString path(wide.size() * 4 + 1, 0);
        path.resize(qxTChar_fromwcs(path.data(), wide.c_str(), path.size() - 1));
        EXPECT_EQ(c.status, qxFile_waitForChange(path.c_str(), 100));
        UInt32 waited = mdlSystem_getTicks() - 1000;
        EXPECT_GE(waited, c.lowest);
        EXPECT_LE(waited, c.highest);
        hostTesting::setPauseObserver(nullptr);
    }
}

} // namespace
