// The maker library's launcher over the stand-in's shell: which file is asked for with
// which parameters, the argument vectors that follow, errors, and path quoting.
#include <cstring>
#include "launchFixture.h"
#include "ovLaunch.h"
#include "winShellExec.h"

namespace {

using Argv = std::vector<std::string>;

// Adds the current folder to the state that is put back, since one test moves it.
struct LauncherTest : LaunchTest
{
    std::filesystem::path savedCwd;
    void SetUp() override
    {
        LaunchTest::SetUp();
        savedCwd = std::filesystem::current_path();
    }
    void TearDown() override
    {
        // The current folder belongs to the process; without this a later test would start inside
        // this test's temporary folder.
        std::filesystem::current_path(savedCwd);
        LaunchTest::TearDown();
    }
};

// Without console the program itself is the file and the arguments pass through unchanged. With
// console the file is cmd.exe and the program moves into the parameters, after /C, or after /K
// when wait is set too.
TEST_F(LauncherTest, FlagsChooseFileAndParametersAndNothingRunsFromTheCurrentFolder)
{
    std::string app = program("bin/app");
    // a program planted in the current folder under the waiting helper's name
    program("cwd/runwait.exe");
    // From here a look-up in the current folder would find the planted program. The row with wait
    // but no console still expects the app as its file.
    std::filesystem::current_path(dir / "cwd");
    std::wstring wapp = W(app);

    // The rows pair the flags and arguments with the request and the argument vector expected from
    // them. Null arguments behind cmd.exe still leave a blank after the program, as in "/C app ",
    // and a pair of quotes with nothing inside arrives as an empty last argument.
    struct Case
    {
        int            console, wait;
        const wchar_t* arguments;
        std::wstring   file, parameters;
        int            show;
        Argv           argv;
    } cases[] = {
        {0, 0, L"-a \"b c\"  d", wapp, L"-a \"b c\"  d", SW_HIDE, {app, "-a", "b c", "d"}},
        {0, 0, nullptr, wapp, L"", SW_HIDE, {app}},
        {1, 0, L"-a \"b c\"", L"cmd.exe", L"/C " + wapp + L" -a \"b c\"", SW_SHOWNORMAL, {app, "-a", "b c"}},
        {1, 0, nullptr, L"cmd.exe", L"/C " + wapp + L" ", SW_SHOWNORMAL, {app}},
        {1, 1, L"x", L"cmd.exe", L"/K " + wapp + L" x", SW_SHOWNORMAL, {app, "x"}},
        {0, 1, L"x \"\"", wapp, L"x \"\"", SW_HIDE, {app, "x", ""}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameters);
        // Record 0 below has to be the one of this row.
        hostTesting::clearLaunches();
        // Filled beforehand, so that a write to the buffer on success would show at the end of the
        // loop.
        wchar_t error[256] = L"untouched";
        EXPECT_EQ(0, qxFile_launchApplication(wapp.c_str(), c.arguments, c.console, c.wait, 0, nullptr, error));
        ASSERT_EQ(1u, hostTesting::launches().size());
        const hostTesting::LaunchRecord& r = hostTesting::launches()[0];
        EXPECT_EQ(c.file, r.file);
        EXPECT_EQ(c.parameters, r.parameters);
        EXPECT_EQ(c.show, r.show);
        // One launch has to give exactly one argument vector, with the quotes gone and "b c" in
        // one piece.
        EXPECT_EQ(std::vector<Argv>{c.argv}, r.commands);
        EXPECT_STREQ(L"untouched", error);
    }
}

// Bare, the path "my bin/app" would fall into two words on the cmd.exe line. The launcher is
// expected to quote the path itself, and wait changes nothing but /C into /K.
TEST_F(LauncherTest, ConsoleLineQuotesAProgramPathWithBlanks)
{
    std::string app = program("my bin/app");
    std::wstring wapp = W(app);
    struct Case
    {
        int            wait;
        std::wstring   parameters;
    } cases[] = {
        {0, L"/C \"" + wapp + L"\" -a \"b c\""},
        {1, L"/K \"" + wapp + L"\" -a \"b c\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.parameters);
        hostTesting::clearLaunches();
        EXPECT_EQ(0, qxFile_launchApplication(wapp.c_str(), L"-a \"b c\"", 1, c.wait, 0, nullptr, nullptr));
        ASSERT_EQ(1u, hostTesting::launches().size());
        EXPECT_EQ(c.parameters, hostTesting::launches()[0].parameters);
        // The quoted path comes back as one argument without its quotes, so the vector has three
        // entries and not four.
        EXPECT_EQ(std::vector<Argv>{Argv({app, "-a", "b c"})}, hostTesting::launches()[0].commands);
    }
}

// The code 2 comes back with or without a buffer for the text, and the text ends in CR LF. A null
// program name gives 32768 instead.
TEST_F(LauncherTest, MissingProgramGivesFileNotFoundWithTheSystemText)
{
    std::string missing = (dir / "no" / "such.exe").string();
    wchar_t error[256] = L"";
    EXPECT_EQ(2, qxFile_launchApplication(W(missing).c_str(), L"a", 0, 0, 0, nullptr, error));
    EXPECT_STREQ(L"The system cannot find the file specified.\r\n", error);
    // no buffer: the code alone
    EXPECT_EQ(2, qxFile_launchApplication(L"no-such-program-anywhere", nullptr, 0, 1, 0, nullptr, nullptr));
    // Failed requests are recorded as well, but with no commands.
    ASSERT_EQ(2u, hostTesting::launches().size());
    EXPECT_TRUE(hostTesting::launches()[0].commands.empty());
    EXPECT_EQ(32768, qxFile_launchApplication(nullptr, L"a", 0, 0, 0, nullptr, error));
}

// A long run keeps no requests: they are kept only while a test has recording on.
TEST_F(LauncherTest, RequestsAreKeptOnlyWhileRecording)
{
    std::wstring missing = W((dir / "no" / "such.exe").string());
    // A missing program gives the same result on each call, so the number of kept records is the
    // one thing that varies in this test.
    auto launch = [&] { return qxFile_launchApplication(missing.c_str(), nullptr, 0, 0, 0, nullptr, nullptr); };
    EXPECT_EQ(2, launch());
    ASSERT_EQ(1u, hostTesting::launches().size());

    // Recording and record-only are separate switches: the latter stays on, so nothing would be
    // started here either.
    hostTesting::setLaunchRecording(false);
    EXPECT_TRUE(hostTesting::launches().empty());   // switching off drops them
    EXPECT_EQ(2, launch());   // same outcome, nothing kept
    EXPECT_TRUE(hostTesting::launches().empty());

    hostTesting::setLaunchRecording(true);
    EXPECT_EQ(2, launch());
    EXPECT_EQ(1u, hostTesting::launches().size());
}

// Calls the shell function directly, without the launcher. One structure serves three requests,
// with the verb or the file changed in between.
TEST_F(LauncherTest, ShellRefusesOtherVerbsAndOpensDocumentsAndFolders)
{
    std::ofstream(dir / "notes.txt") << "n";
    SHELLEXECUTEINFOW info{};
    // The Windows interface requires the structure's size to be filled in before the call.
    info.cbSize = sizeof info;
    // The structure holds just a pointer to the characters, so this string has to outlive the
    // calls that use it.
    std::wstring doc = W((dir / "notes.txt").string());
    info.lpFile = doc.c_str();
    info.lpVerb = L"print";
    EXPECT_FALSE(ShellExecuteExW(&info));
    // Read straight after the refusal, because a later call may replace the last error.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_ASSOCIATION), GetLastError());

    info.lpVerb = L"open";
    ASSERT_TRUE(ShellExecuteExW(&info));
    std::wstring folder = W(dir.string());
    info.lpFile = folder.c_str();
    ASSERT_TRUE(ShellExecuteExW(&info));
    // The refused print request is record 0, which makes the document record 1 and the folder
    // record 2.
    ASSERT_EQ(3u, hostTesting::launches().size());
    EXPECT_EQ(std::vector<Argv>{Argv({"xdg-open", (dir / "notes.txt").string()})}, hostTesting::launches()[1].commands);
    EXPECT_EQ(std::vector<Argv>{Argv({"xdg-open", dir.string()})}, hostTesting::launches()[2].commands);
}

// With perComponent set, quotes go round the single parts that hold blanks; without it, round the
// whole path, and a path with no blanks stays bare. The rows also expect a trailing backslash to
// go, the leading pair of a server path to stay, and quotes inside the path to be dropped before
// new ones are added.
TEST_F(LauncherTest, QuotePath)
{
    struct Case
    {
        const char* path;
        int         perComponent;
        const char* expected;
    } cases[] = {
        {"C:\\Program Files\\app.exe", 1, "C:\\\"Program Files\"\\app.exe"},
        {"\\\\server\\my share\\x.txt", 1, "\\\\server\\\"my share\"\\x.txt"},
        {"C:\\dir\\", 1, "C:\\dir"},
        {"C:\\plain\\app.exe", 0, "C:\\plain\\app.exe"},
        {"C:\\my \"odd\" dir\\a.exe", 0, "\"C:\\my odd dir\\a.exe\""},
    };
    for (const Case& c : cases)
    {
        char out[512];
        EXPECT_EQ(0, qxFile_quotePathA(out, c.path, c.perComponent)) << c.path;
        EXPECT_STREQ(c.expected, out);
    }
    // Source and target may be the same buffer. The result grows from 8 to 10 characters, so the
    // buffer needs room for the added quotes.
    char inPlace[64] = "C:\\a b\\c";
    EXPECT_EQ(0, qxFile_quotePathA(inPlace, inPlace, 0));
    EXPECT_STREQ("\"C:\\a b\\c\"", inPlace);
    char out[8];
    EXPECT_EQ(32768, qxFile_quotePathA(out, "", 0));
    EXPECT_EQ(32768, qxFile_quotePathA(out, nullptr, 1));
    EXPECT_EQ(32768, qxFile_quotePathA(nullptr, "a", 1));

    // the wide form keeps the whole-path rule and its room
    wchar_t wide[16];
    EXPECT_EQ(0, qxFile_quotePathW(wide, 16, L"C:\\a b\\c"));
    EXPECT_STREQ(L"\"C:\\a b\\c\"", wide);
    EXPECT_EQ(0, qxFile_quotePathW(wide, 16, L"C:\\plain"));
    EXPECT_STREQ(L"C:\\plain", wide);
    // Room for 9 would hold the bare path, 8 characters and a terminator, but the quoted form
    // needs 11, so the call is refused.
    EXPECT_EQ(32768, qxFile_quotePathW(wide, 9, L"C:\\a b\\c"));
    EXPECT_EQ(32768, qxFile_quotePathW(wide, 16, L""));
    EXPECT_EQ(32768, qxFile_quotePathW(nullptr, 16, L"a"));
}

TEST_F(LauncherTest, RealSpawnStartsTheProgramWithItsArguments)
{
    // Recording stays on, so the started program and the record of it can both be checked.
    hostTesting::setLaunchRecordOnly(false);
    std::filesystem::path marker = dir / "touched by launcher";
    // The marker's name holds blanks; the quotes keep it one argument, otherwise touch would
    // create three files.
    std::wstring args = L"\"" + W(marker.string()) + L"\"";
    ASSERT_EQ(0, qxFile_launchApplication(L"touch", args.c_str(), 0, 0, 0, nullptr, nullptr));
    EXPECT_TRUE(waitForFile(marker));
    ASSERT_EQ(1u, hostTesting::launches().size());
    // Entry 0 of the vector is the program, so the marker is entry 1.
    EXPECT_EQ(marker.string(), hostTesting::launches()[0].commands.at(0).at(1));
}

} // namespace
