// Applications, command tables, key-ins, the command-number queue and the runner, through
// a small application loaded as the host loads one.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "mdl.h"
#include "common/commandOutput.h"
#include "common/tempFolder.h"

namespace {

using hostTesting::HostEvent;

/* What the test application reported since the last clear, in order. */
std::vector<std::wstring> said()
{
    std::vector<std::wstring> out;
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == HostEvent::Message)
            out.push_back(e.text);
    return out;
}

// Returns copies, so a result stays usable after clearEvents.
std::vector<HostEvent> eventsOf(HostEvent::Kind kind)
{
    std::vector<HostEvent> out;
    for (const HostEvent& e : hostTesting::events())
        if (e.kind == kind)
            out.push_back(e);
    return out;
}

// Loads the test application afresh for each test and unloads it afterwards, so no test sees the
// variables, queue or command table another one left.
class TestApp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before loading, because what the application reports while it loads is part of
        // what the first test checks.
        hostTesting::clearEvents();
        hostTesting::LoadResult r = hostTesting::loadApplication(QM_TESTAPP_PATH, {L"MS_DGNAPPS"});
        // A fatal failure here makes gtest skip the test body but still run TearDown, so the tests
        // can rely on app being set.
        ASSERT_EQ(SUCCESS, r.status) << r.error;
        ASSERT_EQ(0, r.mainResult);
        app = r.app;
    }
    void TearDown() override
    {
        // Unloading comes first because it reports events of its own, such as "unloading:0", which
        // the clearing below then removes.
        hostTesting::unloadApplications();
        hostTesting::clearEvents();
        hostTesting::clearScript();
    }
    MdlDescP app = nullptr;
};

TEST_F(TestApp, WhatMdlMainQueuesRunsAfterItReturns)
{
    // The loader has already run the queue: the message of the queued command is there, and
    // nothing is left pending.
    EXPECT_EQ(std::vector<std::wstring>{L"x:loaded"}, said());
    EXPECT_EQ(0u, hostTesting::pendingQueue());
    EXPECT_EQ(app, mdlSystem_findMdlDesc(L"qmtestapp"));   // task ids ignore case
    EXPECT_EQ(nullptr, mdlSystem_findMdlDesc(L"Kestrand"));
    VersionNumber v{};
    ASSERT_EQ(SUCCESS, mdlSystem_getMdlAppVersionNumber(app, &v));
    EXPECT_EQ(4, v.subMinor);
    // Differs from the loaded version in the last number, which is the one read back below to show
    // that the change was kept.
    VersionNumber newer{1, 2, 3, 5};
    EXPECT_EQ(SUCCESS, mdlSystem_setMdlAppVersionNumber(app, &newer));
    mdlSystem_getMdlAppVersionNumber(app, &v);
    EXPECT_EQ(5, v.subMinor);
}

TEST_F(TestApp, KeyinsReachTheHandlerOfTheirNumberWithTheRestAsText)
{
    // A null handled means that no handler may run. CONFORM and CONFIGURE share CONF, so "confo"
    // is enough for the first while "CON" is ambiguous. In the same way "sta" picks START over
    // STOP. The text after the matched words reaches the handler with its inner blanks kept, as in
    // "now  please".
    struct Case { const wchar_t* keyin; const wchar_t* handled; HostEvent::Kind kind; const wchar_t* why; } cases[] = {
        {L"QUILLMARSH X arg", L"x:arg", HostEvent::KeyinRun, L""},
        {L"quil confo sta  now  please", L"start:now  please", HostEvent::KeyinRun, L""},  // unique prefixes
        {L"QUILLMARSH CONFO extra words", L"conform:extra words", HostEvent::KeyinRun, L""},  // a word that is no child starts the text
        {L"QUILLMARSH CONFORM", L"conform:", HostEvent::KeyinRun, L""},
        {L"QUILLMARSH CON start", nullptr, HostEvent::KeyinUnknown, L"ambiguous"},          // CONFORM or CONFIGURE
        {L"QUILLMARSH CONFORM ST", nullptr, HostEvent::KeyinUnknown, L"ambiguous"},         // START or STOP
        {L"QUILLMARSH CONFORM STOP", nullptr, HostEvent::KeyinUnknown, L"unknown"},         // words without a handler
        {L"active level \"Roads\"", nullptr, HostEvent::KeyinHost, L""},                   // the host's own: recorded
    };
    for (const auto& c : cases)
    {
        hostTesting::clearEvents();
        hostTesting::typeKeyin(c.keyin);
        auto s = said();
        if (c.handled)
            EXPECT_EQ(std::vector<std::wstring>{c.handled}, s) << hostTesting::toUtf8(c.keyin);
        else
            EXPECT_TRUE(s.empty()) << hostTesting::toUtf8(c.keyin);
        auto kind = eventsOf(c.kind);
        // Fatal, because the next line reads the first element.
        ASSERT_EQ(1u, kind.size()) << hostTesting::toUtf8(c.keyin);
        // Compares just as many characters as why has, so the detail may say more, and an empty
        // why accepts any detail.
        EXPECT_EQ(c.why, kind[0].detail.substr(0, wcslen(c.why)));
    }
    hostTesting::clearEvents();
    hostTesting::typeKeyin(L"QUILLMARSH X a");
    ASSERT_EQ(1u, eventsOf(HostEvent::KeyinRun).size());
    EXPECT_EQ(0x0303000000000000ULL, eventsOf(HostEvent::KeyinRun)[0].number);
}

TEST_F(TestApp, QueuedNumbersRunAfterTheHandlerInOrderAndSynchronizedKeyinsAtOnce)
{
    hostTesting::clearEvents();
    hostTesting::typeKeyin(L"QUILLMARSH QUEUE go");
    // The handler reports "queue:go" before the numbers it queued run, so they wait until it has
    // returned, and they run in the order they were queued.
    EXPECT_EQ((std::vector<std::wstring>{L"queue:go", L"x:first", L"x:second"}), said());

    hostTesting::clearEvents();
    hostTesting::typeKeyin(L"QUILLMARSH SYNC");
    // ";" splits the key-in, but not inside quotes
    EXPECT_EQ((std::vector<std::wstring>{L"x:now", L"x:\"a;b\"", L"sync done"}), said());

    // a key-in sent from outside any command waits for the queue
    hostTesting::clearEvents();
    // Sent first but run second: INPUTQ_HEAD puts the later key-in in front of the one added at
    // the end of the queue.
    mdlInput_sendKeyin(L"QUILLMARSH X later", 0, INPUTQ_EOQ, nullptr);
    mdlInput_sendKeyin(L"QUILLMARSH X sooner", 0, INPUTQ_HEAD, nullptr);
    // Nothing may run on sending; both key-ins stay pending until runQueue.
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(2u, hostTesting::pendingQueue());
    hostTesting::runQueue();
    EXPECT_EQ((std::vector<std::wstring>{L"x:sooner", L"x:later"}), said());
}

TEST_F(TestApp, CommandsToATaskAndTheFullKeyinOfANumber)
{
    hostTesting::clearEvents();
    EXPECT_EQ(SUCCESS, mdlInput_sendCommand(0x0303000000000000ULL, L"QUIET", INPUTQ_EOQ, L"QmTestApp", 0));
    // A task that is not loaded is refused at the call itself. Nothing is queued for it, so
    // runQueue gives the one message of the line above.
    EXPECT_EQ(MDLERR_NOTLOADED, mdlInput_sendCommand(0x0303000000000000ULL, L"QUIET", INPUTQ_EOQ, L"Kestrand", 0));
    hostTesting::runQueue();
    EXPECT_EQ(std::vector<std::wstring>{L"x:QUIET"}, said());

    MSWChar full[64];
    // Goes the other way from a key-in: the number is looked up in the task's command table and
    // its words are written out, followed by a blank and the given text.
    ASSERT_EQ(SUCCESS, mdlParse_reconstructFullKeyin(full, 64, L"QmTestApp", 0x0301010000000000ULL, L"now"));
    EXPECT_STREQ(L"QUILLMARSH CONFORM START now", full);
    // The size 12 includes the terminating null, which leaves eleven characters: the ten of
    // QUILLMARSH and the blank after it.
    ASSERT_EQ(SUCCESS, mdlParse_reconstructFullKeyin(full, 12, L"QmTestApp", 0x0303000000000000ULL, nullptr));
    EXPECT_STREQ(L"QUILLMARSH ", full);   // cut to the buffer
    // No entry of the table has this number, so there are no words to rebuild.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlParse_reconstructFullKeyin(full, 64, L"QmTestApp", 0x0399000000000000ULL, nullptr));
}

TEST_F(TestApp, TheUnloadNumberQueuedToItsTaskUnloadsIt)
{
    hostTesting::clearEvents();
    hostTesting::typeKeyin(L"QUILLMARSH UNLOAD");
    // typeKeyin also runs what the command queued, so the application is already gone when it
    // returns.
    EXPECT_EQ(std::vector<std::wstring>{L"unloading:0"}, said());
    EXPECT_EQ(nullptr, mdlSystem_findMdlDesc(L"QmTestApp"));
    ASSERT_EQ(1u, eventsOf(HostEvent::Unloaded).size());
    // its command table went with it
    hostTesting::clearEvents();
    // With the table gone the first word is unknown to the parser, so the key-in is recorded as
    // the host's own. While the table was loaded, a wrong word below QUILLMARSH gave KeyinUnknown
    // instead.
    hostTesting::typeKeyin(L"QUILLMARSH X a");
    EXPECT_EQ(1u, eventsOf(HostEvent::KeyinHost).size());
}

TEST_F(TestApp, ExitUnloadsTheApplicationsAndEndsWithTheStatus)
{
    int status = -1;
    // With a handler set, the exit is reported here and the test process goes on. The lambda
    // refers to the local status, so it has to be removed before the test returns.
    hostTesting::setExitHandler([&](int s) { status = s; });
    hostTesting::clearEvents();
    hostTesting::typeKeyin(L"QUILLMARSH EXIT 3");
    hostTesting::setExitHandler(nullptr);
    EXPECT_EQ(3, status);
    // The order shows that the application is unloaded during the exit call, and that its command
    // then still runs on to its last message once the handler has returned.
    EXPECT_EQ((std::vector<std::wstring>{L"unloading:0", L"after exit"}), said());
    EXPECT_EQ(nullptr, mdlSystem_findMdlDesc(L"QmTestApp"));
    ASSERT_EQ(1u, eventsOf(HostEvent::Exit).size());
    EXPECT_EQ(3, eventsOf(HostEvent::Exit)[0].value);
}

TEST(CommandTables, WordsAndNumbersMustAgree)
{
    // Each non-zero byte from the top of a number stands for one word. Here 03, 01, 01 make three
    // levels, but there are two words.
    const CmdTableEntry tooFewWords[] = {{0x0301010000000000ULL, L"ROOT ONE"}};
    // The two entries differ only in case, so they are the same words with two different numbers.
    const CmdTableEntry oneWordTwoNumbers[] = {{0x0301000000000000ULL, L"ROOT ONE"}, {0x0302000000000000ULL, L"ROOT one"}};
    // The second byte is zero while the third is not, so a level is missing in the middle.
    const CmdTableEntry gapInNumber[] = {{0x0300010000000000ULL, L"ROOT ONE"}};
    const CmdTableEntry good[] = {{0x0301000000000000ULL, L"ROOT ONE"}, {0x0302000000000000ULL, L"ROOT TWO"}};
    // The last value of each table is its number of entries and must match the array it points to.
    const CmdTableRsc tables[] = {{L"BAD1", tooFewWords, 1}, {L"BAD2", oneWordTwoNumbers, 2}, {L"BAD3", gapInNumber, 1}, {L"GOOD", good, 2}};
    const MdlResourceEntry entries[] = {{RTYPE_CommandTable, 1, &tables[0], 0}, {RTYPE_CommandTable, 2, &tables[1], 0},
                                        {RTYPE_CommandTable, 3, &tables[2], 0}, {RTYPE_CommandTable, 4, &tables[3], 0}};
    const MdlResourceTable rsc{entries, 4};
    // The tables are locals of this test and stay alive until the application is unloaded at its
    // end.
    MdlDescP app = hostTesting::attachApplication(L"TABLES", &rsc);
    EXPECT_EQ(MDLERR_BADARG, mdlParse_loadCommandTable(L"BAD1"));
    EXPECT_EQ(MDLERR_BADARG, mdlParse_loadCommandTable(L"BAD2"));
    EXPECT_EQ(MDLERR_BADARG, mdlParse_loadCommandTable(L"BAD3"));
    EXPECT_EQ(MDLERR_NOTFOUND, mdlParse_loadCommandTable(L"MISSING"));
    // Found as GOOD, so table names ignore case. The refused tables before it do not stand in its
    // way.
    EXPECT_EQ(SUCCESS, mdlParse_loadCommandTable(L"good"));

    // Static, so that the lambda below can use it without a capture; a lambda that captures cannot
    // become a plain function pointer.
    static int runs = 0;
    // The entry with a null handler and number 0 ends the array, which is passed without a length.
    const MdlCommandNumber numbers[] = {{[](const MSWChar*) { ++runs; }, 0x0301000000000000ULL}, {nullptr, 0}};
    EXPECT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(numbers));
    EXPECT_EQ(MDLERR_BADARG, mdlSystem_registerCommandNumbers(numbers));   // a number twice
    // "o" fits ONE but not TWO, so the prefix is unique. The handler runs once, although its
    // registration was tried twice.
    hostTesting::typeKeyin(L"root o");
    EXPECT_EQ(1, runs);
    hostTesting::unloadApplication(app, 0);
}

/* Runs the runner on the test application with a script; its output and exit status. */
std::string runScriptThroughRunner(const std::filesystem::path& script, const std::string& options, int* status)
{
    // Error output is merged into the returned text, and --verbose adds the trace lines that
    // callers look for, those starting with "qmhost: ". The log goes next to the script, into the
    // caller's temporary folder.
    return qmtest::commandOutput(std::string(QM_RUNNER_PATH) + " --verbose --log " + (script.parent_path() / "trace").string() +
                                     " --app " + QM_TESTAPP_PATH + " " + options + " --answers " + script.string() + " 2>&1",
                                 status);
}

/* The runner's standard output and error apart, and its exit status. */
struct RunnerResult
{
    std::string out, err;
    // Stays at -1, which no case expects, until the command has run and filled it in.
    int         status = -1;
};

RunnerResult runRunner(const qmtest::TempFolder& temp, const std::string& arguments)
{
    RunnerResult r;
    // Error output goes to a file in the temporary folder, since commandOutput returns a single
    // text. It is read back once the command has ended.
    const std::string err = (temp / "stderr").string();
    r.out = qmtest::commandOutput(std::string(QM_RUNNER_PATH) + " --app " + QM_TESTAPP_PATH + " --log " +
                                      (temp / "trace").string() + " " + arguments + " 2>" + err,
                                  &r.status);
    std::stringstream text;
    text << std::ifstream(err).rdbuf();
    r.err = text.str();
    return r;
}

TEST(Runner, WhatCannotBeUsedIsSaidBeforeTheAddinStarts)
{
    namespace fs = std::filesystem;
    qmtest::TempFolder temp;
    const std::string  dir = temp.path().string();
    // Opened and closed at once, which leaves a file of zero bytes.
    std::ofstream(temp / "empty.dgn");
    std::ofstream(temp / "random.dgn", std::ios::binary) << std::string("\x51\x9a\x03 random bytes, no design file");
    // The length is given because the data holds zero bytes, at the first of which a plain C
    // string would end.
    std::ofstream(temp / "v7.dgn", std::ios::binary) << std::string("\x08\x09\xfe\x02\x00\x00\x00\x00", 8);
    // the compound signature, then nothing a compound file needs
    std::ofstream(temp / "cut.dgn", std::ios::binary) << std::string("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8) << std::string(500, '\0');
    std::ofstream(temp / "road.dgn.txt") << "# design file in text form\ndgn-text 1\n";
    std::ofstream(temp / "late-fault") << "keyin QUILLMARSH X\nopen 100\nprint 100 dTxt oops\n";
    fs::create_directory(temp / "folder");
    // said is looked for anywhere in the error output, so it can be just the telling part of a
    // longer message. Status 2 marks a run that could not start, in contrast to the 1 of a run
    // that failed.
    struct Case { std::string args; int status; std::string said; } cases[] = {
        {dir + "/missing.dgn", 2, "cannot open design file '" },
        {dir + "/folder", 2, "it is a folder, not a design file"},
        {dir + "/empty.dgn", 2, "the file is empty"},
        {dir + "/random.dgn", 2, "not a design file of the stand-in's forms"},
        {dir + "/v7.dgn", 2, "a V7 design file of the CAD host: the stand-in opens only its own design files"},
        {dir + "/cut.dgn", 2, "the file is damaged or cut short"},
        {dir + "/road.dgn.txt", 2, "a design file in the text form: make it a design file first (qmhost convert"},
        {dir + "/empty.dgn " + dir + "/v7.dgn", 2, "more than one design file given"},
        {"--bogus", 2, "unknown option '--bogus'\nusage: qmhost"},
        {"-k", 2, "-k needs a key-in"},
        {"--answers " + dir + "/folder", 2, "cannot read script '" + dir + "/folder': it is a folder"},
        {"--answers " + dir + "/none", 2, "cannot read script '" + dir + "/none': No such file"},
        // a bad step is found when the script is read, not when it is reached
        {"--answers " + dir + "/late-fault", 2, "late-fault:3: bad item id 'oops'"},
    };
    for (const Case& c : cases)
    {
        RunnerResult r = runRunner(temp, c.args);
        EXPECT_EQ(c.status, r.status) << c.args << "\n" << r.err;
        EXPECT_NE(std::string::npos, r.err.find(c.said)) << c.args << "\n" << r.err;
        EXPECT_EQ(std::string::npos, r.out.find("loading")) << c.args << ": the add-in must not start\n" << r.out;
    }
    // Help that was asked for goes to standard output with status 0, whereas the usage text after
    // an unknown option goes to standard error with status 2.
    RunnerResult help = runRunner(temp, "--help");
    EXPECT_EQ(0, help.status);
    EXPECT_NE(std::string::npos, help.out.find("usage: qmhost [--app LIBRARY] [--strict]")) << help.out;
    EXPECT_EQ("", help.err);
}

TEST(Runner, UnknownKeyinsAreSaidAndFailAStrictRunAndTheTraceGoesToItsLog)
{
    qmtest::TempFolder temp;
    std::ofstream(temp / "steps") << "keyin QUILLMARSH NOSUCH THING\n";
    // The same script runs twice. The key-in is reported both times, but it changes the exit
    // status from 0 to 1 only under --strict.
    for (const char* strict : {"", "--strict "})
    {
        RunnerResult r = runRunner(temp, std::string(strict) + "--answers " + (temp / "steps").string());
        EXPECT_EQ(*strict ? 1 : 0, r.status) << r.err;
        EXPECT_NE(std::string::npos, r.err.find("key-in \"QUILLMARSH NOSUCH THING\" refused")) << r.err;
        // the trace stays in its log unless asked for
        EXPECT_EQ(std::string::npos, r.out.find("qmhost: ")) << r.out;
        // Read from the log file named by runRunner, to show that the lines missing from standard
        // output were written there.
        std::stringstream trace;
        trace << std::ifstream(temp / "trace").rdbuf();
        EXPECT_NE(std::string::npos, trace.str().find("qmhost: MdlMain(")) << trace.str();
    }
}

TEST(Runner, ReplaysAnAnswersScriptAndPrintsWhatTheHostShowed)
{
    qmtest::TempFolder temp;   // the runner reads the script while the test waits
    auto               script = temp / "answers";
    // The answers must come before the steps that need them: "yes" is kept for the box ASK opens,
    // and the modal block for dialog 100, which MODAL opens. The block types hello into item 1001
    // and presses 1003, and the last step then finds hello in the variable.
    std::ofstream(script) << "# answers first, then steps\n"
                             "yes\n"
                             "modal 100\n"
                             "  set 100 dTxt 1001 hello\n"
                             "  press 100 1003\n"
                             "end\n"
                             "keyin QUILLMARSH ASK\n"
                             "keyin QUILLMARSH MODAL\n"
                             "expect testData.cName hello\n";
    int status = -1;
    std::string out = runScriptThroughRunner(script, "", &status);
    // A zero status covers the expect step too, since a failed one ends with 1, as the second
    // script shows.
    EXPECT_EQ(0, status) << out;
    for (const char* line : {"message box -121 \"Proceed?\" -> Yes\n", "message \"ask:6\"\n", "dialog 100 \"Test dialog\" opened modal\n",
                             "dialog 100 closed with OK\n", "message \"modal:0:3\"\n", "message \"unloading:0\"\n"})
        EXPECT_NE(std::string::npos, out.find(line)) << line << "\n" << out;

    // Opening the file again empties it. The runner is a new process, so the variable is back at
    // 'start' and no longer hello. The 2 in the message is the script line of the failing step.
    std::ofstream(script) << "keyin QUILLMARSH X\nexpect testData.cName nothing\n";
    out = runScriptThroughRunner(script, "", &status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find(":2: testData.cName is 'start', expected 'nothing'")) << out;
}

TEST(Runner, ScriptSetsVariablesPrintsItemsAndRepeatsUntilATextShows)
{
    qmtest::TempFolder temp;
    auto               script = temp / "steps";
    // Traced: the flag starts at 1 and the item reads "start". The first COUNT makes the flag 2
    // and the text "round 2"; the second makes it 3 and the text "done". That contains the awaited
    // "do", so the loop ends after two of its five rounds. The second repeat finds its text at
    // once, runs no round and leaves the flag at 3.
    std::ofstream(script) << "assign testData.iFlag 1\n"
                             "open 100\n"
                             "print 100 dTxt 1001\n"
                             "repeat 5 100 dTxt 1001 do\n"
                             "  keyin QUILLMARSH COUNT\n"
                             "  print 100 dTxt 1001\n"
                             "end\n"
                             "expect testData.iFlag 3\n"
                             "# already there: the block does not run\n"
                             "repeat 5 100 dTxt 1001 done\n"
                             "  keyin QUILLMARSH COUNT\n"
                             "end\n"
                             "expect testData.iFlag 3\n";
    int status = -1;
    std::string out = runScriptThroughRunner(script, "", &status);
    EXPECT_EQ(0, status) << out;
    // printed texts stand alone on their lines; rounds 2 and 3 only, as the flag started at 1
    EXPECT_NE(std::string::npos, out.find("\nstart\nqmhost: key-in \"QUILLMARSH COUNT\"")) << out;
    EXPECT_NE(std::string::npos, out.find("\nround 2\nqmhost: key-in \"QUILLMARSH COUNT\"")) << out;
    EXPECT_NE(std::string::npos, out.find("\ndone\n")) << out;
    EXPECT_EQ(std::string::npos, out.find("round 1")) << out;

    // In the first script the flag is not set beforehand, so one COUNT gives "round 1" and the
    // limit of one round is used up. The error names the line of the repeat, not of its end. A
    // missing end belongs to the script as a whole, so that message has no line number.
    struct Bad { const char* script; const char* error; } bad[] = {
        {"open 100\nrepeat 1 100 dTxt 1001 done\n  keyin QUILLMARSH COUNT\nend\n", ":2: item 1001 still reads 'round 1' after 1 round(s)"},
        {"open 100\nprint 100 dTxt 1009\n", ":2: dialog 100 has no item dTxt 1009"},
        {"assign testData.nothing 1\n", ":1: cannot set 'testData.nothing'"},
        {"repeat 5 100 dTxt 1001 done\nkeyin QUILLMARSH COUNT\n", ": 'repeat' without 'end'"},
    };
    for (const Bad& b : bad)
    {
        std::ofstream(script) << b.script;
        out = runScriptThroughRunner(script, "", &status);
        // Checks only that the run fails, not with which status, since a script can be refused on
        // reading or fail at a step.
        EXPECT_NE(0, status) << b.script;
        EXPECT_NE(std::string::npos, out.find(b.error)) << b.script << "\n" << out;
    }
}

TEST(Runner, BoxesNoScriptStepAnsweredAreMarkedAndFailAStrictRun)
{
    qmtest::TempFolder temp;
    auto               script = temp / "steps";
    // Neither script holds an answer, so the box takes its default and the dialog is cancelled.
    // The mark in brackets tells these apart from scripted answers in the output.
    struct Case { const char* script; const char* marked; } cases[] = {
        {"keyin QUILLMARSH ASK\n", "message box -121 \"Proceed?\" -> Yes (default)\n"},
        {"keyin QUILLMARSH MODAL\n", "dialog 100 closed with Cancel (unscripted)\n"},
    };
    for (const Case& c : cases)
    {
        std::ofstream(script) << c.script;
        // Both runs count the open box; only the strict one turns it into a failure.
        for (const char* options : {"", "--strict"})
        {
            int status = -1;
            std::string out = runScriptThroughRunner(script, options, &status);
            EXPECT_NE(std::string::npos, out.find(c.marked)) << out;
            EXPECT_NE(std::string::npos, out.find("1 box(es) not answered by the script")) << out;
            EXPECT_EQ(*options ? 1 : 0, status) << c.script << options << "\n" << out;
        }
    }
    // answered by the script, a strict run passes
    std::ofstream(script) << "yes\nmodal 100\n  press 100 1003\nend\nkeyin QUILLMARSH ASK\nkeyin QUILLMARSH MODAL\n";
    int status = -1;
    // Both answers stand ahead of both key-ins in this script, so each box finds its own, and the
    // count of unanswered boxes is zero.
    std::string out = runScriptThroughRunner(script, "--strict", &status);
    EXPECT_EQ(0, status) << out;
    EXPECT_NE(std::string::npos, out.find("0 box(es) not answered by the script")) << out;
}

// What the add-in reports as an error (an error box, a message-log line starting "ERROR" or
// "FATAL") fails every run: something was not done. A warning fails a strict run only, and
// a box the script answered is part of the run.
TEST(Runner, AnErrorTheAddinReportsFailsEveryRunAWarningAStrictOne)
{
    qmtest::TempFolder temp;
    // The folder is passed to the LOG command in front of the "|", and the message follows it.
    const std::string  logs = temp.path().string();
    // plain and strict are the exit statuses expected without and with --strict. The kind of box
    // is not decided by the TELL number alone: 3 counts as an error or as a warning depending on
    // how its text starts, while 4 is an error with any text. A scripted "ok" or "logged" step
    // takes the report out of the count, and "logged" needs just the beginning of the line.
    struct Case
    {
        std::string steps;
        int         plain, strict;
        const char* said;
    } cases[] = {
        {"keyin QUILLMARSH TELL 3 ERROR: nothing was written\n", 1, 1, "box -119: ERROR: nothing was written"},
        {"keyin QUILLMARSH TELL 4 it did not work\n", 1, 1, "an error box -119: it did not work"},
        {"keyin QUILLMARSH TELL 3 WARNING: a drawing was skipped\n", 0, 1, "a warning box -119: WARNING: a drawing"},
        {"ok\nkeyin QUILLMARSH TELL 1 All done\n", 0, 0, nullptr},
        {"ok\nkeyin QUILLMARSH TELL 3 ERROR: asked and answered\n", 0, 0, nullptr},
        {"keyin QUILLMARSH LOG " + logs + "|ERROR: Couldn't open report job\n", 1, 1,
         "the add-in logged: ERROR: Couldn't open report job"},
        {"keyin QUILLMARSH LOG " + logs + "|FATAL: out of memory\n", 1, 1, "the add-in logged: FATAL: out of memory"},
        {"keyin QUILLMARSH LOG " + logs + "|WARNING: Couldn't locate design file\n", 0, 1,
         "the add-in logged: WARNING: Couldn't locate design file"},
        {"logged ERROR: expected\nkeyin QUILLMARSH LOG " + logs + "|ERROR: expected here\n", 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.steps);
        // Closed at the end of the statement, so the full script is on disk before the two runs
        // below read it.
        std::ofstream(temp / "steps") << c.steps;
        for (bool strict : {false, true})
        {
            RunnerResult r = runRunner(temp, std::string(strict ? "--strict " : "") + "--answers " + (temp / "steps").string());
            EXPECT_EQ(strict ? c.strict : c.plain, r.status) << r.err;
            // A null said marks the cases whose report was expected by the script, where the exit
            // status is all there is to check.
            if (c.said)
            {
                EXPECT_NE(std::string::npos, r.err.find(c.said)) << r.err;
            }
        }
    }
}

} // namespace
