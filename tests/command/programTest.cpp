// Scripts, programs and the unload key-in.
#include "commandFixture.h"

namespace {

using commandtest::Command;
namespace fs = std::filesystem;

class Programs : public Command
{
protected:
    // The space in the name makes the expected key-in depend on correct quoting.
    fs::path scripts = dir / "my scripts";

    void SetUp() override
    {
        // The base resets the configuration variables, so the defines below have to come after it.
        Command::SetUp();
        fs::create_directories(scripts);
        std::ofstream(scripts / "tidy.bat") << "@echo off\n";
        define(L"_QUILLMARSH_SCRIPTS_DIR", scripts.wstring() + L"/");
        define(L"TEMP", dir.wstring(), CFGVAR_LEVEL_User);   // the batch files stay in the test's folder
        // Launches are noted and not carried out, which lets the tests look at what would have
        // run.
        hostTesting::setLaunchRecordOnly(true);
        hostTesting::setLaunchRecording(true);
    }
    void TearDown() override
    {
        // The launch modes belong to the host, not to gSettings, so they are switched off here and
        // not by the base.
        hostTesting::setLaunchRecording(false);
        hostTesting::setLaunchRecordOnly(false);
        Command::TearDown();
    }
};

// A script name is sent only if it names a file in the scripts folder and has nothing that could
// start a second command. A quote, a semicolon or a line break gets the same warning as a missing
// file.
TEST_F(Programs, ScriptIsSentAsOneQuotedProgramOrRefused)
{
    // The percent sign marks where the script's name goes.
    const std::wstring notFound = L"WARNING: Could not find script file:\n '%' to launch.\n\nCheck that the "
                                  L"configuration variable 'Quillmarsh_SCRIPTS' has been set correctly, and that the "
                                  L"file exists in this directory.";
    struct Case
    {
        const wchar_t* argument;
        bool           sent;
    } cases[] = {
        {L"tidy.bat", true},
        {L"  tidy.bat ", true},
        {L"missing.bat", false},
        {L"tidy.bat\" & rm -rf x \"", false},   // a quote could end the quoted word
        {L"tidy.bat;x", false},
        {L"tidy.bat\nDOS x", false},
        {L"", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.argument));
        // Cleared for each case, so the counts below belong to one argument.
        hostTesting::clearKeyins();
        hostTesting::clearMessageBoxes();
        command_runScript(c.argument);
        if (c.sent)
        {
            ASSERT_EQ(1u, hostTesting::keyins().size());
            // The blanks around "  tidy.bat " are gone, and the full path stands in one pair of
            // quotes.
            EXPECT_EQ(L"DOS \"" + (scripts / "tidy.bat").wstring() + L"\"", hostTesting::keyins()[0].keyin);
            EXPECT_EQ(1, hostTesting::keyins()[0].literal);
            EXPECT_TRUE(boxes().empty());
        }
        else
        {
            EXPECT_TRUE(hostTesting::keyins().empty());
            std::wstring name = c.argument;
            // The warning drops leading blanks from the name. For an empty argument nothing is
            // found, the erase covers the whole empty string, and the name stays empty.
            name.erase(0, name.find_first_not_of(L" \t"));
            std::wstring expected = notFound;
            expected.replace(expected.find(L'%'), 1, name);
            EXPECT_EQ(std::vector<std::wstring>{expected}, boxes(MSGBOX_OK_119));
        }
    }
    // the sent key-in runs the script
    hostTesting::runQueue();
    // The queue also held the key-ins of the two good cases, so their launches are cleared before
    // the single one is counted.
    hostTesting::clearLaunches();
    command_runScript(L"tidy.bat");
    hostTesting::runQueue();
    ASSERT_EQ(1u, hostTesting::launches().size());
    EXPECT_EQ(0u, hostTesting::launches()[0].error);
}

// The path is shown without quotes and without -x, and no launch is recorded.
TEST_F(Programs, RunProgramReportsAMissingProgram)
{
    command_runProgram(L"\"/no/such/tool\" -x");
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Couldn't run program:\n '/no/such/tool'\n\nThe file path could not "
                                        L"be found."},
              boxes(MSGBOX_OK_97));
    EXPECT_TRUE(hostTesting::launches().empty());
}

TEST_F(Programs, RunProgramWaitRunsBeforeItReturns)
{
    fs::path tool = dir / "bin" / "tool";
    fs::create_directories(tool.parent_path());
    std::ofstream(tool) << "#!/bin/true\n";
    // The file needs the owner's execute right to count as a program.
    fs::permissions(tool, fs::perms::owner_all);
    command_runProgramWait((L"\"" + tool.wstring() + L"\" a").c_str());
    ASSERT_EQ(1u, hostTesting::launches().size());   // no queue run needed
    // A launch holds a list of commands, each a list of words. Here it is one command with two
    // words, the path and "a".
    EXPECT_EQ((std::vector<std::vector<std::string>>{{tool.string(), "a"}}), hostTesting::launches()[0].commands);
    EXPECT_TRUE(boxes().empty());
}

TEST_F(Command, UnloadQueuesTheHostUnloadOfThisApplication)
{
    // the application the settings name; a stand-in of its own, so that running the queue
    // unloads it and not the application the later tests of this program use
    MdlDescP unloaded = hostTesting::attachApplication(L"QUILLMARSHUNLOADED", nullptr);
    ASSERT_NE(nullptr, unloaded);
    hostTesting::setCurrentApplication(unloaded);
    // The unload key-in takes the application from this name and not from the one that is current.
    std::swprintf(gSettings.appTaskId, 64, L"QUILLMARSHUNLOADED");
    command_unload(L"");
    // The events are searched before the queue is run, since the key-in just queues the unload.
    bool queued = false;
    for (const auto& e : hostTesting::events())
        queued |= e.kind == hostTesting::HostEvent::CommandQueued && e.number == CMD_MDL_UNLOAD &&
                  e.detail == L"QUILLMARSHUNLOADED";
    EXPECT_TRUE(queued);
    hostTesting::runQueue();
    // The usual name is put back because the fixture's TearDown does not restore it.
    std::swprintf(gSettings.appTaskId, 64, L"QUILLMARSH");
    hostTesting::clearEvents();
}

} // namespace

namespace {

using commandtest::Command;

class HostDebug : public Command
{
protected:
    // the command line offered, the prompt then closed with the button
    std::wstring offered(Int32 button)
    {
        // Stays empty if the prompt does not open, so an empty result means that no line was
        // offered.
        std::wstring shown;
        // The step has to be pushed before the key-in, because the prompt is modal and the key-in
        // does not return until it is closed. The text is read before the button is pressed.
        hostTesting::pushModalStep(DIALOGID_TextPrompt, [&](MSDialog*) {
            shown = gSettings.dialog.textPrompt.cText;
            std::string error;
            EXPECT_TRUE(hostTesting::pressButton(DIALOGID_TextPrompt, button, &error)) << error;
        });
        command_launchHostDebug(L"");
        // Removes a step that was not used. It refers to local variables here and must not outlive
        // this call.
        hostTesting::clearScript();
        return shown;
    }
};

// Each part of the line depends on the variables defined. Without a product name the program is
// ustation.exe, or draft.exe when _MSDRAFT is set. The -wr switch appears where the workspace root
// differs from the installed one, /ws/ against /r/ws/, and is left out where both are /ws/.
// Projects outside the workspace are given by their file, as in -wp"/p/x.pcf".
TEST_F(HostDebug, CommandLineFollowsTheSessionsWorkspace)
{
    using Defines = std::vector<std::pair<const wchar_t*, const wchar_t*>>;
    struct Case
    {
        const char*  what;
        Defines      defines;
        std::wstring line;
    } cases[] = {
        {"the product's program, the workspace names",
         {{L"_ROOTDIR", L"/opt/host/"}, {L"_USTN_PRODUCT_FILEBASENAME", L"microstation"},
          {L"_USTN_PROJECTNAME", L"Roads"}, {L"_USTN_USERNAME", L"jo"}},
         L"\"/opt/host/microstation.exe\" -wpRoads -wujo"},
        {"no product name: draft only without the host's variable",
         {{L"_ROOTDIR", L"/opt/host/"}, {L"_MSDRAFT", L"1"}}, L"\"/opt/host/draft.exe\""},
        {"a configuration file wins; a user file outside the user folder",
         {{L"_ROOTDIR", L"/r/"}, {L"MS_CONFIG", L"/c/ms.cfg"}, {L"_USTN_PROJECTSROOT", L"/elsewhere/"},
          {L"_USTN_PROJECTCFG", L"/elsewhere/p.cfg"}, {L"_USTN_PROJECTNAME", L"P"}, {L"_USTN_USER", L"/ws/users/"},
          {L"_USTN_USERCFG", L"/home/jo/jo.ucf"}},
         L"\"/r/ustation.exe\" -wc\"/c/ms.cfg\" -wpP -wu\"/home/jo/jo.ucf\""},
        {"a moved workspace root",
         {{L"_ROOTDIR", L"/r/"}, {L"_USTN_WORKSPACEROOT", L"/ws/"}, {L"_USTN_INSTALLED_WORKSPACEROOT", L"/r/ws/"}},
         L"\"/r/ustation.exe\" -wr\"/ws/\""},
        {"projects outside the workspace",
         {{L"_ROOTDIR", L"/r/"}, {L"_USTN_WORKSPACEROOT", L"/ws/"}, {L"_USTN_INSTALLED_WORKSPACEROOT", L"/ws/"},
          {L"_USTN_PROJECTSROOT", L"/p/"}, {L"_USTN_PROJECTCFG", L"/p/x.pcf"}},
         L"\"/r/ustation.exe\" -wp\"/p/x.pcf\""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A variable left from the case before would add switches to this line.
        hostTesting::resetCfgVars();
        for (const auto& [name, value] : c.defines)
            define(name, value);
        // Cancel closes the prompt without running anything, so the paths need not exist.
        EXPECT_EQ(c.line, offered(ITEMID_Cancel));
    }
    EXPECT_TRUE(boxes().empty());
}

// OK goes on to run the line. With just the root defined the program is ustation.exe in that
// folder, and the warning names it in full.
TEST_F(HostDebug, AMissingHostProgramEndsWithTheRunWarning)
{
    define(L"_ROOTDIR", L"/no/such/host/");
    offered(ITEMID_OK);
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Couldn't run program:\n '/no/such/host/ustation.exe'\n\nThe file "
                                        L"path could not be found."},
              boxes(MSGBOX_OK_97));
}

// The line is offered whole up to the 511 characters the prompt takes; a longer one is
// neither offered cut nor run, and a non-graphical run is not kept waiting for it.
TEST_F(HostDebug, ALineLongerThanThePromptTakesIsRefusedNotCut)
{
    struct Case
    {
        const char* what;
        size_t      rootLength;   // the line is this and 14 more: the quotes and "ustation.exe"
        bool        nonGraphical;
        bool        offeredWhole;
        size_t      warnings;
    } cases[] = {
        {"511 characters", 497, false, true, 0},
        {"512 characters", 498, false, false, 1},
        {"512 characters, non-graphical", 498, true, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearLaunches();
        // The fixture's TearDown sets this back, so the last case does not affect later tests.
        gSettings.iNonGraphical = c.nonGraphical;
        // Two slashes and the rest "d": a length of 497 gives 495 of them.
        const std::wstring root = L"/" + std::wstring(c.rootLength - 2, L'd') + L"/";
        define(L"_ROOTDIR", root);
        const std::wstring line = L"\"" + root + L"ustation.exe\"";
        // Guards the sum the cases rest on: 497 + 14 = 511 fits, and 498 + 14 = 512 is one too
        // many.
        ASSERT_EQ(c.rootLength + 14, line.size());
        // A refused line gives an empty string here, because the prompt is not opened at all.
        EXPECT_EQ(c.offeredWhole ? line : L"", offered(ITEMID_OK));
        EXPECT_EQ(c.warnings, boxes(MSGBOX_OK_119).size());
        // The run warning has to be absent too, since it would show that a run was tried. The
        // 511-character case does go on to run, so it is not checked here.
        if (!c.offeredWhole)
        {
            EXPECT_TRUE(hostTesting::launches().empty());
            EXPECT_TRUE(boxes(MSGBOX_OK_97).empty()) << "nothing run";
        }
    }
}

} // namespace

namespace {

using Exports = Programs;

// Exports is another name for Programs, so launches are recorded here as well and opening the file
// starts no real program.
TEST_F(Exports, MatchingVariablesGoToTheChosenFileWhichIsOpened)
{
    define(L"QMX_ONE", L"1");
    define(L"qmx_two", L"2");
    // Has QMX in its name but does not begin with it, so the pattern QMX_* must leave it out.
    define(L"OTHER_QMX", L"3");
    const fs::path out = dir / "out.cfg";
    // The answer is pushed first, because the key-in asks for the file while it runs.
    hostTesting::pushFileAnswer(out.wstring());
    command_exportConfiguration(L"QMX_*");
    const std::string text = read(out);
    EXPECT_NE(std::string::npos, text.find("QMX_ONE")) << text;
    EXPECT_NE(std::string::npos, text.find("qmx_two")) << text;   // the pattern ignores case
    EXPECT_EQ(std::string::npos, text.find("OTHER_QMX")) << text;
    EXPECT_EQ(L"Export Current Configuration", hostTesting::lastFileChooser().title);
    ASSERT_EQ(1u, hostTesting::launches().size());   // opened
    ASSERT_EQ(1u, hostTesting::launches()[0].commands.size());
    // The exported file is the last word of the command that opens it, whatever program comes
    // before it.
    EXPECT_EQ(out.string(), hostTesting::launches()[0].commands[0].back());

    // cancelled: nothing written
    hostTesting::clearLaunches();
    // The first export's file is removed, so that if it exists after the second call the key-in
    // must have written it. The empty answer below means the chooser was cancelled.
    fs::remove(out);
    hostTesting::pushFileAnswer(L"");
    command_exportConfiguration(L"");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_TRUE(hostTesting::launches().empty());
}

} // namespace

namespace {

// The line does not go into the key-in itself. It is expanded, written to a batch file, and the
// key-in names that file.
TEST_F(Programs, ExternalLaunchRunsTheExpandedLineThroughABatchFile)
{
    define(L"QMX_TOOLS", (dir / "my tools").wstring());
    command_launchExternal(L"\"$(QMX_TOOLS)/tool\" -x");
    ASSERT_EQ(1u, hostTesting::keyins().size());
    const std::wstring keyin = hostTesting::keyins()[0].keyin;
    ASSERT_EQ(0u, keyin.find(L"DOS \""));
    // Cuts the path out of the key-in: 5 characters for DOS, the blank and the opening quote, and
    // one for the closing quote, 6 in all.
    const fs::path batch = keyin.substr(5, keyin.size() - 6);
    // The batch file goes to the folder that TEMP names, which the fixture set to the test's own.
    EXPECT_EQ(dir, batch.parent_path());
    // The variable is replaced by its value, while the quotes and -x stay as typed.
    EXPECT_EQ("@echo off\n\"" + (dir / "my tools").string() + "/tool\" -x\n", read(batch));
}

} // namespace

namespace {

// A key-in's line is taken whole, however long: 1023 characters was where it used to be cut
// (and its copy written one past the buffer), so another command ran.
TEST_F(Programs, AnExternalLaunchRunsItsWholeLine)
{
    define(L"QMX_TOOLS", (dir / "my tools").wstring());
    // The lengths are those of the line as typed, before the variable is expanded: at the old
    // limit, one past it and far beyond it.
    for (size_t length : {size_t(1023), size_t(1024), size_t(3000)})
    {
        SCOPED_TRACE(length);
        hostTesting::clearKeyins();
        const std::wstring head = L"\"$(QMX_TOOLS)/tool\" ";
        // The z marks the end, so a line that lost its last character would be noticed. The head
        // has 20 characters, so a length of 1023 takes 1002 times "a" and the z.
        const std::wstring line = head + std::wstring(length - head.size() - 1, L'a') + L"z";
        command_launchExternal(line.c_str());
        ASSERT_EQ(1u, hostTesting::keyins().size());
        const std::wstring keyin = hostTesting::keyins()[0].keyin;
        const fs::path batch = keyin.substr(5, keyin.size() - 6);
        EXPECT_EQ("@echo off\n\"" + (dir / "my tools").string() + "/tool\" " + std::string(length - head.size() - 1, 'a') +
                      "z\n",
                  read(batch));
    }
}

} // namespace
