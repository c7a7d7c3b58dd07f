// Outside programs through a temporary batch file: the file left behind, the key-in and
// launcher routes, the program look-up of a command line and the explorer.
#include <algorithm>
#include "launchFixture.h"
#include "mdlInput.h"
#include "winBase.h"
#include "qxMisc.h"

namespace {

using Argv = std::vector<std::string>;

// The batch file is still there after the launch, so a test can compare its text with the argument
// vectors recorded for it.
struct RunTest : LaunchTest
{
    /* The batch file of the last launcher request: its lines. */
    std::string lastBatch(std::string* path = nullptr)
    {
        // ASSERT cannot be used in a function that returns a value, so the failure is noted here
        // and the test below keeps back() away from an empty list.
        EXPECT_FALSE(hostTesting::launches().empty());
        if (hostTesting::launches().empty())
            return std::string();
        std::wstring file = hostTesting::launches().back().file;
        // Fits requests of the launcher route, whose file is a bare path. A key-in's file carries
        // its quotes and could not be opened like this.
        std::string native(file.begin(), file.end());
        if (path)
            *path = native;
        return read(native);
    }
};

// The third argument asks to wait and the fourth picks the key-in route; with both false the
// request goes straight to the launcher.
TEST_F(RunTest, LauncherRouteLeavesTheBatchFileAndRunsItsLine)
{
    std::string app = program("bin/app");
    ASSERT_EQ(0, qxMisc_startExternalApplication(T(app).c_str(), T("one \"two three\"").c_str(), false, false, 0));
    std::string bat;
    // The first line switches echoing off, the second is the command with its arguments as they
    // were given.
    EXPECT_EQ("@echo off\n" + app + " one \"two three\"\n", lastBatch(&bat));
    const hostTesting::LaunchRecord& r = hostTesting::launches().back();
    EXPECT_EQ(L"open", r.origin);
    // The folder is the one SetUp put into TEMP.
    EXPECT_EQ((dir / "tmp").string(), std::filesystem::path(bat).parent_path().string());
    EXPECT_EQ(".BAT", std::filesystem::path(bat).extension().string());
    EXPECT_EQ(L"", r.parameters);
    EXPECT_EQ(0, r.show);
    // The commands are those of the batch file's lines and not the start of the batch file itself,
    // so "two three" is already one argument.
    EXPECT_EQ(std::vector<Argv>{Argv({app, "one", "two three"})}, r.commands);
    EXPECT_TRUE(hostTesting::keyins().empty());

    // no arguments: the command alone; a missing program in the batch is passed over
    ASSERT_EQ(0, qxMisc_runExecutable(T("no-such-program-anywhere").c_str(), nullptr, false));
    EXPECT_EQ("@echo off\nno-such-program-anywhere\n", lastBatch());
    EXPECT_TRUE(hostTesting::launches().back().commands.empty());
    EXPECT_EQ(32768, qxMisc_startExternalApplication(nullptr, nullptr, false, false, 0));
}

// Waiting sends the key-in synchronised, so its launch is on record when the call returns. Without
// waiting the key-in is queued, and the launch follows when the queue runs.
TEST_F(RunTest, KeyinRouteIsSynchronisedWhenWaitingAndQueuedOtherwise)
{
    std::string app = program("bin/app");
    ASSERT_EQ(0, qxMisc_startExternalApplication(T(app).c_str(), T("w").c_str(), true, true, 0));
    ASSERT_EQ(1u, hostTesting::keyins().size());
    // This reference and the one to the launch point into the host's lists, so they are read
    // before the next call adds to those lists.
    const hostTesting::KeyinRecord& sent = hostTesting::keyins()[0];
    EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, sent.kind);
    ASSERT_EQ(1u, hostTesting::launches().size());   // ran before the call returned
    const hostTesting::LaunchRecord& dos = hostTesting::launches()[0];
    EXPECT_EQ(L"DOS", dos.origin);
    // The recorded file includes its quotes, so the key-in is the word DOS, a blank and that same
    // text.
    EXPECT_EQ(L"DOS " + dos.file, sent.keyin);
    EXPECT_EQ(L'"', dos.file.front());
    EXPECT_EQ(std::vector<Argv>{Argv({app, "w"})}, dos.commands);

    ASSERT_EQ(0, qxMisc_startExternalApplication(T(app).c_str(), T("q").c_str(), false, true, 0));
    ASSERT_EQ(2u, hostTesting::keyins().size());
    EXPECT_EQ(hostTesting::KeyinRecord::Queued, hostTesting::keyins()[1].kind);
    EXPECT_EQ(1u, hostTesting::launches().size());   // waits in the queue
    hostTesting::runQueue();
    ASSERT_EQ(2u, hostTesting::launches().size());
    EXPECT_EQ(std::vector<Argv>{Argv({app, "q"})}, hostTesting::launches()[1].commands);
}

// There is no argument for the route here: asking to wait is enough to go through the key-in, as
// the origin DOS shows.
TEST_F(RunTest, WaitingRunGoesThroughTheSynchronisedKeyin)
{
    std::string app = program("bin/app");
    ASSERT_EQ(0, qxMisc_runExecutable(T(app).c_str(), T("w").c_str(), true));
    ASSERT_EQ(1u, hostTesting::keyins().size());
    EXPECT_EQ(hostTesting::KeyinRecord::Synchronized, hostTesting::keyins()[0].kind);
    ASSERT_EQ(1u, hostTesting::launches().size());   // ended before the call returned
    EXPECT_EQ(L"DOS", hostTesting::launches()[0].origin);
    EXPECT_EQ(std::vector<Argv>{Argv({app, "w"})}, hostTesting::launches()[0].commands);
}

// The host's key-in runs one quoted program and nothing else.
TEST_F(RunTest, DosKeyinRunsOnlyOneQuotedProgram)
{
    // The blank in the path makes the unquoted row differ from the quoted one by more than its
    // quotes.
    std::string app = program("my bin/app");
    std::string quoted = "\"" + app + "\"";
    // The tail is what gets typed after "DOS ". Blanks around the quoted program are accepted; an
    // empty pair of quotes, a third quote or text behind the closing quote is refused.
    struct Case
    {
        std::string tail;
        bool        runs;
    } cases[] = {
        {quoted, true},
        {"  " + quoted + " ", true},
        {app, false},                                   // unquoted
        {quoted + " -x", false},                        // arguments after it
        {quoted + " & rm x", false},
        {"\"" + app + "\" \"" + app + "\"", false},     // two programs
        {"\"a\"b\"", false},
        {"\"\"", false},
        {"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tail);
        hostTesting::clearLaunches();
        hostTesting::typeKeyin(L"DOS " + W(c.tail));
        // A refused key-in leaves a record too, with an error and no commands, so both branches
        // below have one to look at.
        ASSERT_EQ(1u, hostTesting::launches().size());
        const hostTesting::LaunchRecord& r = hostTesting::launches()[0];
        EXPECT_EQ(L"DOS", r.origin);
        if (c.runs)
        {
            EXPECT_EQ(0u, r.error);
            EXPECT_EQ(std::vector<Argv>{Argv({app})}, r.commands);
        }
        else
        {
            EXPECT_EQ(unsigned(ERROR_INVALID_PARAMETER), r.error);
            EXPECT_TRUE(r.commands.empty());
        }
    }
}

// The blank is in the batch file's own path here, not in the program's. The same program and
// argument have to come out of both routes.
TEST_F(RunTest, BatchFileInAFolderWithBlanksRunsByEitherRoute)
{
    std::string app = program("bin/app");
    std::filesystem::create_directories(dir / "my temp");
    // Replaces the value set in SetUp, so the batch file is written to the folder with the blank.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", W((dir / "my temp").string()).c_str(), CFGVAR_LEVEL_User));
    struct Case
    {
        const char* route;
        bool        throughKeyin;
        const wchar_t* origin;
    } cases[] = {{"launcher", false, L"open"}, {"key-in", true, L"DOS"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.route);
        hostTesting::clearLaunches();
        hostTesting::clearKeyins();
        ASSERT_EQ(0, qxMisc_startExternalApplication(T(app).c_str(), T("x").c_str(), false, c.throughKeyin, 0));
        // The key-in row does not wait, so its launch is still in the queue; the launcher row has
        // already made its request.
        hostTesting::runQueue();
        ASSERT_EQ(1u, hostTesting::launches().size());
        const hostTesting::LaunchRecord& r = hostTesting::launches()[0];
        EXPECT_EQ(c.origin, r.origin);
        // Holds for a bare path with no quotes as well as for a path in one pair.
        EXPECT_EQ(0u, std::count(r.file.begin(), r.file.end(), L'"') % 2);
        EXPECT_EQ(std::vector<Argv>{Argv({app, "x"})}, r.commands);
        EXPECT_EQ(0u, r.error);
        if (c.throughKeyin)
        {
            ASSERT_EQ(1u, hostTesting::keyins().size());
            EXPECT_EQ(L"DOS " + r.file, hostTesting::keyins()[0].keyin);
            // Position 0 means that the text starts with the quote and the new folder; a text not
            // found would give npos and fail.
            EXPECT_EQ(0u, r.file.find(L"\"" + W((dir / "my temp").string()) + L"/"));
        }
    }
}

// The first token of the line is expanded and looked up before anything is written. The batch file
// then gets the full path: "$(QM_TOOLS)/app" with -v becomes the quoted path of "my bin/app" with
// -v.
TEST_F(RunTest, RunProgramLooksTheProgramUpFirst)
{
    std::string app = program("my bin/app");
    hostTesting::defineCfgVar(L"QM_TOOLS", W((dir / "my bin").string()).c_str(), CFGVAR_LEVEL_User);
    TChar message[1024];

    // Emptied, so that the empty text expected below means that success wrote no warning.
    message[0] = 0;
    ASSERT_EQ(0, qxMisc_runProgram(T("\"$(QM_TOOLS)/app\" -v").c_str(), false, message));
    EXPECT_EQ("@echo off\n\"" + app + "\" -v\n", lastBatch());
    EXPECT_EQ(std::vector<Argv>{Argv({app, "-v"})}, hostTesting::launches().back().commands);
    EXPECT_EQ("", N(message));

    // The second field is the program as the warning names it, without quotes or arguments.
    struct Case
    {
        std::string line, program;
    } missing[] = {
        {"nosuchprog --x", "nosuchprog"},
        {"\"" + (dir / "no such" / "tool").string() + "\" a b", (dir / "no such" / "tool").string()},
    };
    // Drops the launch of the successful run, so the empty list below proves that a failed look-up
    // starts nothing.
    hostTesting::clearLaunches();
    for (const Case& c : missing)
    {
        EXPECT_NE(0, qxMisc_runProgram(T(c.line).c_str(), true, message));
        EXPECT_EQ("WARNING: Couldn't run program:\n '" + c.program + "'\n\nThe file path could not be found.", N(message));
    }
    // The buffer for the message may be null; the failure still comes back as the result.
    EXPECT_NE(0, qxMisc_runProgram(T("nosuchprog").c_str(), false, nullptr));
    EXPECT_TRUE(hostTesting::launches().empty());
    EXPECT_EQ(32768, qxMisc_runProgram(T("").c_str(), false, message));
    EXPECT_EQ(32768, qxMisc_runProgram(nullptr, false, message));
}

// Three folder names of 100 letters carry the path past 300 characters, and the program still has
// to be found and started.
TEST_F(RunTest, RunProgramFindsAProgramWhosePathIsLongerThanAShortToken)
{
    // the lookup reads the same whole first token that the batch file starts
    const std::string folders = std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
    // The bare token ends at the first blank, the quoted one at its closing quote, so both ways of
    // reading it are covered.
    for (const std::string& quote : {std::string(), std::string("\"")})
    {
        SCOPED_TRACE(quote);
        const std::string app = program(folders + "/app");
        // Guards the test's premise: 300 letters, two slashes and "/app" make 306 characters even
        // before the temporary folder is added.
        ASSERT_GT(app.size(), 300u);
        TChar message[1024];
        message[0] = 0;
        hostTesting::clearLaunches();
        EXPECT_EQ(0, qxMisc_runProgram(T(quote + app + quote + " -v").c_str(), false, message));
        EXPECT_EQ("", N(message));
        ASSERT_EQ(1u, hostTesting::launches().size());
        EXPECT_EQ(std::vector<Argv>{Argv({app, "-v"})}, hostTesting::launches()[0].commands);
    }
    // a long path that names nothing is reported whole
    const std::string missing = (dir / folders / "none").string();
    TChar message[1024];
    hostTesting::clearLaunches();
    EXPECT_NE(0, qxMisc_runProgram(T(missing + " -v").c_str(), false, message));
    EXPECT_EQ("WARNING: Couldn't run program:\n '" + missing + "'\n\nThe file path could not be found.", N(message));
    EXPECT_TRUE(hostTesting::launches().empty());
}

// The program is found, but TEMP names a folder that was not created, so the failure comes after
// the look-up. Its warning quotes the whole command instead of the program alone.
TEST_F(RunTest, ALongLineThatFailsToStartKeepsItsWarningInTheCallersBuffer)
{
    // the warning field holds 1024 characters with the terminator, whatever the line's length
    std::string app = program("my bin/app");
    hostTesting::defineCfgVar(L"QM_TOOLS", W((dir / "my bin").string()).c_str(), CFGVAR_LEVEL_User);
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", W((dir / "no temp").string()).c_str(), CFGVAR_LEVEL_User));
    // Ten letters leave the warning far below its limit; 1100 exceed the field of 1024 on their
    // own.
    for (size_t arguments : {size_t(10), size_t(1100)})
    {
        SCOPED_TRACE(arguments);
        // One character more than the field, so that the last one can show a write beyond it.
        TChar message[1025];
        for (TChar& c : message)
            c = TChar('#');
        EXPECT_NE(0, qxMisc_runProgram(T("\"$(QM_TOOLS)/app\" " + std::string(arguments, 'a')).c_str(), false,
                                       message));
        EXPECT_EQ(TChar('#'), message[1024]) << "nothing written past the caller's field";
        const std::string text = N(message);
        // Ten letters are compared because both lengths have at least that many; position 0 means
        // that the warning starts with this text.
        EXPECT_EQ(0u, text.find("WARNING: Command:\n '\"" + app + "\" aaaaaaaaaa"));
        // 1023 characters and the terminator fill the field of 1024.
        EXPECT_LE(text.size(), 1023u);
    }
}

// A folder is opened itself, a file is selected in its folder, and an empty path names nothing.
// The "&" in the file's name stays inside the quotes and must not split the batch line in two.
TEST_F(RunTest, ExplorerOnFolderFileOrNothingWithThePathQuoted)
{
    std::filesystem::create_directories(dir / "a folder");
    std::ofstream(dir / "a folder" / "x & y.txt") << "x";
    std::string folder = (dir / "a folder").string();
    std::string file = (dir / "a folder" / "x & y.txt").string();
    // The expected folder for an empty path is HOME, or "/" when HOME is unset or empty.
    const char* home = getenv("HOME");
    struct Case
    {
        std::string path, line;
        Argv        argv;
    } cases[] = {
        {folder, "explorer \"" + folder + "\"", {"xdg-open", folder}},
        {file, "explorer /E,/SELECT,\"" + file + "\"", {"xdg-open", folder}},
        {"", "explorer", {"xdg-open", home && *home ? home : "/"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        hostTesting::clearLaunches();
        ASSERT_EQ(0, qxMisc_openInExplorer(T(c.path).c_str()));
        EXPECT_EQ("@echo off\n" + c.line + "\n", lastBatch());
        // For a file the command opens the folder that holds it, since the selection is part of
        // the explorer line alone.
        EXPECT_EQ(std::vector<Argv>{c.argv}, hostTesting::launches().back().commands);
    }
    hostTesting::clearLaunches();
    // A null path is taken like an empty one and makes a launch.
    EXPECT_EQ(0, qxMisc_openInExplorer(nullptr));
    // A quote inside the path would end the quoted part early, so the call gives 32768 and makes
    // no launch. The one launch counted below is that of the null path.
    EXPECT_EQ(32768, qxMisc_openInExplorer(T(folder + "\" & rm x \"").c_str()));
    EXPECT_EQ(1u, hostTesting::launches().size());
}

TEST_F(RunTest, RealRunsThroughBatchFileAndKeyin)
{
    hostTesting::setLaunchRecordOnly(false);
    // touch creates the file it is given, so a marker with its full name shows that the program
    // ran and that the blanks came through whole.
    std::filesystem::path byLauncher = dir / "by launcher", byKeyin = dir / "by key-in";
    ASSERT_EQ(0, qxMisc_runExecutable(T("touch").c_str(), T("\"" + byLauncher.string() + "\"").c_str(), false));
    // This route does not wait for the program, so the marker is polled for.
    EXPECT_TRUE(waitForFile(byLauncher));
    // a synchronised key-in returns once the program has ended
    ASSERT_EQ(0, qxMisc_startExternalApplication(T("touch").c_str(), T("\"" + byKeyin.string() + "\"").c_str(), true, true, 0));
    // One look is enough on this route, because the call has waited for touch to end.
    EXPECT_TRUE(std::filesystem::exists(byKeyin));
}

} // namespace
