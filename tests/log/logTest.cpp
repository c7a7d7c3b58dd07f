// The general log in sections, its size limit and debug level, and secondary logs.
#include <algorithm>
#include <cstdlib>
#include <string>
#include "logFixture.h"
#include "qxTChar.h"

using namespace qmlog;

namespace {

// A section's level decides only about its banners: begun at level 1 under debug level 0, it still
// opens the file, takes messages and has to be ended, so the file holds just the one message that
// passed.
TEST_F(LogTest, SectionAboveTheDebugLevelOpensTheFileWithoutBanners)
{
    gSettings.log.iDebugLevel = 0;
    ASSERT_EQ(0, comLog_beginLog(TEXT("Quiet"), 1));
    EXPECT_TRUE(fs::exists(general()));
    EXPECT_EQ(0, comLog_message(true, 0, TEXT("step %d of %s"), 1, TEXT("load")));
    // A message above the debug level is dropped, and the caller learns of it through 32768
    // instead of 0.
    EXPECT_EQ(32768, comLog_message(true, 1, TEXT("detail")));
    EXPECT_EQ(32768, comLog_message(true, 0, nullptr));
    EXPECT_EQ(0, comLog_endLog(TEXT("Quiet"), 1));
    // the file is closed: nothing more reaches it
    EXPECT_EQ(32768, comLog_message(true, 0, TEXT("after")));
    // Ending with no section open gives 32768; the fixture's closeLogFolder loops on endLog until
    // it gets a nonzero result, so it relies on this to stop.
    EXPECT_EQ(32768, comLog_endLog(TEXT("Quiet"), 1));
    EXPECT_EQ("T> step 1 of load\n", untimed(readFile(general())));
    // the path is resolved from the folder variable and kept
    std::wstring path = gSettings.log.cLogFileW;
    // The kept path may mix both separators, so they are made alike before the comparison.
    std::replace(path.begin(), path.end(), L'\\', L'/');
    EXPECT_EQ(wide(general().string()), path);
}

// Sections behave like a stack in one file: beginning B writes the interruption line before its
// own banner, and ending B writes the resuming line and leaves the file open for A. Only the
// outermost end closes it.
TEST_F(LogTest, NestedSectionInterruptsAndResumesTheOuterOne)
{
    gSettings.log.iDebugLevel = 2;
    ASSERT_EQ(0, comLog_beginLog(TEXT("A"), 0));
    EXPECT_EQ(0, comLog_message(true, 2, TEXT("in A")));
    ASSERT_EQ(0, comLog_beginLog(TEXT("B"), 1));
    EXPECT_EQ(0, comLog_message(true, 0, TEXT("in B")));
    EXPECT_EQ(0, comLog_endLog(TEXT("B"), 1));
    EXPECT_EQ(0, comLog_message(true, 0, TEXT("A again")));   // still open after B
    EXPECT_EQ(0, comLog_endLog(TEXT("A"), 0));
    EXPECT_EQ(32768, comLog_message(true, 0, TEXT("closed")));
    EXPECT_EQ("T> ***** Begin log 'A' *****\n"
              "T> in A\n"
              "T> *** Log file interrupted by 'B'\n"
              "T> ***** Begin log 'B' *****\n"
              "T> in B\n"
              "\nT> ***** End log 'B' *****\n\n"
              "\nT> *** Resuming previous log\n"
              "T> A again\n"
              "\nT> ***** End log 'A' *****\n\n",
              untimed(readFile(general())));
}

// With B at level 2 under debug level 0, the interruption and resuming lines vanish together with
// B's banners, so A's two banners stand next to each other.
TEST_F(LogTest, NestedBannersFollowTheDebugLevelToo)
{
    gSettings.log.iDebugLevel = 0;
    ASSERT_EQ(0, comLog_beginLog(TEXT("A"), 0));
    ASSERT_EQ(0, comLog_beginLog(TEXT("B"), 2));
    EXPECT_EQ(0, comLog_endLog(TEXT("B"), 2));
    EXPECT_EQ(0, comLog_endLog(TEXT("A"), 0));
    EXPECT_EQ("T> ***** Begin log 'A' *****\n\nT> ***** End log 'A' *****\n\n", untimed(readFile(general())));
}

TEST_F(LogTest, LogPastTheSizeLimitRestartsAtTheNextFirstSection)
{
    // The limit itself is still allowed and one byte more is not: with "1" (KB) a file of 1024
    // bytes is kept and one of 1025 is emptied.
    struct Case { const wchar_t* maxSize; uintmax_t size; bool emptied; } cases[] = {
        {nullptr, 10240u * 1024, false},   // the default limit, 10240 KB
        {nullptr, 10240u * 1024 + 1, true},
        {L"1", 1024, false},
        {L"1", 1025, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.maxSize ? "1 KB, " : "default, ") << c.size << " bytes");
        hostTesting::resetCfgVars();
        define(L"QUILLMARSH_LOG_FILE_DIR", wide(folder.string()));
        define(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", L"2");
        if (c.maxSize)
            define(L"QUILLMARSH_LOG_FILE_MAXSIZE", c.maxSize);
        // Zeroed settings make sure that the limit and level checked below come from this round's
        // variables and not from the round before.
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        fs::create_directories(folder);
        writeFile(general(), "old\n");
        // Growing the four-byte file pads it with zero bytes, so "old" stays at its start as the
        // mark of a file that was kept.
        fs::resize_file(general(), c.size);

        ASSERT_EQ(0, comLog_beginLog(TEXT("S"), 0));
        // the limit and the debug level are read when the file is found present
        EXPECT_EQ(c.maxSize ? 1024u : 10240u * 1024, gSettings.log.ulMaxSize);
        EXPECT_EQ(2, gSettings.log.iDebugLevel);
        // a nested section does not reopen the file
        ASSERT_EQ(0, comLog_beginLog(TEXT("Inner"), 0));
        // In the 1024-byte case the banner of S has already pushed the file past its limit, so a
        // second size check at Inner would empty it and lose "old".
        EXPECT_EQ(0, comLog_endLog(TEXT("Inner"), 0));
        EXPECT_EQ(0, comLog_endLog(TEXT("S"), 0));
        std::string text = readFile(general());
        // An emptied file must begin with the banner of S; a kept one must have grown and still
        // begin with the old text.
        if (c.emptied)
            EXPECT_EQ(0u, untimed(text).find("T> ***** Begin log 'S' *****\n"));
        else
            EXPECT_TRUE(text.size() > c.size && text.compare(0, 4, "old\n") == 0) << text.size();
    }
}

// Without the time, a message gets neither prefix nor line end, so the caller supplies the line
// break itself, as the second call does. The section's level 2 is above the debug level 1, which
// keeps banners out of the compared text.
TEST_F(LogTest, MessageWithoutTimeContinuesTheLine)
{
    gSettings.log.iDebugLevel = 1;
    ASSERT_EQ(0, comLog_beginLog(TEXT("S"), 2));
    EXPECT_EQ(0, comLog_message(false, 0, TEXT("Checking %s..."), TEXT("tables")));
    EXPECT_EQ(0, comLog_message(false, 1, TEXT(" done (%d)\n"), 3));
    EXPECT_EQ(0, comLog_message(true, 0, TEXT("next")));
    EXPECT_EQ(0, comLog_endLog(TEXT("S"), 2));
    EXPECT_EQ("Checking tables... done (3)\nT> next\n", untimed(readFile(general())));
}

TEST_F(LogTest, LongFormatIsWholeInTheGeneralLogAndCutInASecondaryLog)
{
    gSettings.log.iDebugLevel = 0;
    std::basic_string<TChar> longFormat(5000, TEXT('x'));
    ASSERT_EQ(0, comLog_beginLog(TEXT("S"), 1));
    EXPECT_EQ(0, comLog_message(false, 0, longFormat.c_str()));
    EXPECT_EQ(0, comLog_endLog(TEXT("S"), 1));
    // Comparing inside EXPECT_TRUE makes a mismatch print the size instead of two texts of
    // thousands of characters.
    EXPECT_TRUE(readFile(general()) == std::string(5000, 'x')) << readFile(general()).size();

    gSettings.log.iDebugLevel = 2;
    FILE* trace = comLog_openLogFile(2, TEXT("trace"));
    ASSERT_NE(nullptr, trace);
    comLog_printAtLevel(trace, 2, longFormat.c_str());
    // The cut applies to each text on its own: this one must follow directly after the 4096
    // characters kept from the 5000.
    comLog_printAtLevel(trace, 2, TEXT("|%d|"), 7);
    comLog_printAtLevel(nullptr, 0, TEXT("ignored"));
    // flushed after every text
    EXPECT_NE(std::string::npos, readFile(folder / "trace.log").find(std::string(4096, 'x') + "|7|"));
    // Together with the check above, this fixes the cut at exactly 4096: that many characters are
    // found in a row, one more is not.
    EXPECT_EQ(std::string::npos, readFile(folder / "trace.log").find(std::string(4097, 'x')));
    // Closing takes the address of the stream so that it can set it to null, which makes the
    // repeated close below harmless.
    comLog_closeLogFile(&trace);
    EXPECT_EQ(nullptr, trace);
    comLog_closeLogFile(&trace);   // nothing for a null stream
    comLog_closeLogFile(nullptr);
    EXPECT_TRUE("\n*********** Open trace at level 2: T ************\n" + std::string(4096, 'x') +
                    "|7|\n*********** Close log: T ************\n" ==
                untimed(readFile(folder / "trace.log")));
}

TEST_F(LogTest, SecondaryLogOpensOnlyWithinTheDebugLevel)
{
    gSettings.log.iDebugLevel = 1;
    // A refused log must not leave an empty file behind either, hence the check for the file as
    // well as for the null stream.
    EXPECT_EQ(nullptr, comLog_openLogFile(2, TEXT("hash")));
    EXPECT_FALSE(fs::exists(folder / "hash.log"));
    FILE* log = comLog_openLogFile(1, TEXT("hash"));
    ASSERT_NE(nullptr, log);
    comLog_printAtLevel(log, 2, TEXT("too detailed"));
    // This call takes no level, so its text is written to any open log, while the text at level 2
    // above is dropped under debug level 1.
    comLog_print(log, TEXT("always %s"), TEXT("written"));
    comLog_closeLogFile(&log);
    std::string text = untimed(readFile(folder / "hash.log"));
    EXPECT_EQ(std::string::npos, text.find("too detailed"));
    EXPECT_NE(std::string::npos, text.find("at level 1: T ****"));
    EXPECT_NE(std::string::npos, text.find("always written"));

    // a null name stands for the general log's file name in the log folder
    log = comLog_openLogFile(0, nullptr);
    ASSERT_NE(nullptr, log);
    comLog_closeLogFile(&log);
    text = readFile(general());
    std::replace(text.begin(), text.end(), '\\', '/');   // the variable's value may hold either separator
    EXPECT_NE(std::string::npos, text.find("Open " + general().string() + " at level 0"));
}

TEST_F(LogTest, SecondaryLogThatCannotOpenIsReportedOnTheConsole)
{
    gSettings.log.iDebugLevel = 2;
    fs::create_directories(folder / "busy.log");   // a folder where the file should be
    // Only the opening is captured, so the expected output holds the message of this one failure.
    testing::internal::CaptureStdout();
    FILE* log = comLog_openLogFile(0, TEXT("busy"));
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(nullptr, log);
    EXPECT_EQ("Failed to open log file: '" + (folder / "busy.log").string() +
                  "'\nCheck local user file write permissions.\n",
              out);
    // Level 0 is within the debug level, so the 32768 here comes from the file that cannot be
    // opened.
    EXPECT_EQ(32768, comLog_appendToNamedLog(TEXT("busy"), 0, true, TEXT("lost")));
}

// Any folder in the name is discarded, with either separator, and ".log" is added only when the
// name has no extension: "C:\Other\hash.dat" becomes hash.dat in the log folder. No section is
// begun first, so building a name has to find the log folder by itself.
TEST_F(LogTest, LogNamesLieInTheLogFolder)
{
    struct Case { const TChar* name; const char* file; } cases[] = {
        {TEXT("trace"), "trace.log"},
        {TEXT("trace.txt"), "trace.txt"},
        {TEXT("/elsewhere/sub/trace"), "trace.log"},
        {TEXT("C:\\Other\\hash.dat"), "hash.dat"},
    };
    for (const Case& c : cases)
    {
        TChar out[MAXFILELENGTH];
        ASSERT_EQ(0, comLog_buildLogFileName(out, c.name));
        EXPECT_EQ((folder / c.file).string(), utf8(out));
    }
    TChar out[MAXFILELENGTH];
    EXPECT_EQ(32768, comLog_buildLogFileName(out, nullptr));
    EXPECT_EQ(32768, comLog_buildLogFileName(nullptr, TEXT("x")));
}

TEST_F(LogTest, NamedLogGetsOneTextPerCall)
{
    gSettings.log.iDebugLevel = 0;
    EXPECT_EQ(0, comLog_appendToNamedLog(TEXT("rename"), 0, true, TEXT("renamed %s"), TEXT("a.dgn")));
    // "rename" and "rename.log" lead to the same file, and this call adds to what the first one
    // wrote. The missing line end after "plain" shows that a text without the time is written as
    // it stands.
    EXPECT_EQ(0, comLog_appendToNamedLog(TEXT("rename.log"), 0, false, TEXT("plain")));
    EXPECT_EQ(32768, comLog_appendToNamedLog(TEXT("rename"), 1, true, TEXT("too detailed")));
    EXPECT_EQ(32768, comLog_appendToNamedLog(nullptr, 0, true, TEXT("x")));
    EXPECT_EQ("T> renamed a.dgn\nplain", untimed(readFile(folder / "rename.log")));
}

TEST_F(LogTest, FolderIsMadeWhenMissing)
{
    // Guarantees the starting point: neither the folder nor a log exists, so beginning the section
    // has to make both.
    fs::remove_all(folder);
    gSettings.log.iDebugLevel = 0;
    ASSERT_EQ(0, comLog_beginLog(TEXT("S"), 0));
    EXPECT_EQ(0, comLog_endLog(TEXT("S"), 0));
    EXPECT_TRUE(fs::exists(general()));
    EXPECT_EQ(wide(folder.string()), std::wstring(gSettings.log.cLogDirW));
}

TEST_F(LogTest, WithoutVariablesTheLogLiesInTheApplicationDataFolder)
{
    hostTesting::resetCfgVars();
    const char* old = std::getenv("APPDATA");
    // The value is copied because setenv may invalidate the pointer that getenv returned.
    std::string saved = old ? old : "";
    // Pointing APPDATA into the test's temporary folder keeps the log out of the real user's data
    // and lets TearDown remove it.
    setenv("APPDATA", folder.parent_path().c_str(), 1);
    gSettings.log.iDebugLevel = 0;
    int status = comLog_beginLog(TEXT("S"), 0);
    comLog_endLog(TEXT("S"), 0);
    // The variable is restored before the status is asserted, since a failing ASSERT leaves the
    // test at once and would pass the changed value on to later tests.
    setenv("APPDATA", saved.c_str(), 1);
    ASSERT_EQ(0, status);
    fs::path expected = folder.parent_path() / "Olvenna Software" / "Quillmarsh Client" / "Log Files" / "General.log";
    EXPECT_NE(std::string::npos, readFile(expected).find("Begin log 'S'"));
}

} // namespace
