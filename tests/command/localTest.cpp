// Programs run from a local copy and the fence toggle.
#include <chrono>
#include <cstdio>
#include <cstring>
#include "commandFixture.h"
#include "conformDialog.h"
#include "mdlFence.h"
#include "mdlOutput.h"
#include "qxData.h"
#include "common/utf8Path.h"

namespace {

using commandtest::Command;
namespace fs = std::filesystem;

class LocalCopy : public Command
{
protected:
    // The folder name has a space, so the command line works only if the path stays quoted.
    fs::path program = dir / "server bin" / "tool.exe";
    // The expected place is the cache folder, then the version, the discipline and Launch. Version
    // {8, 0, 1, 69} gives "8.0" from its first two numbers, and the discipline comes from the
    // login.
    fs::path copy = dir / "cache" / "8.0" / "Roads" / "Launch" / "tool.exe";
    VersionNumber version = gSettings.appVersion;

    void SetUp() override
    {
        // The base runs first because it resets the configuration variables; anything defined
        // before it would be lost.
        Command::SetUp();
        fs::create_directories(program.parent_path());
        std::ofstream(program) << "v1";
        define(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring() + L"/");
        gSettings.appVersion = {8, 0, 1, 69};
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.Discipline, "Roads");
        hostTesting::setLaunchRecordOnly(true);
        define(L"TEMP", dir.wstring(), CFGVAR_LEVEL_User);
    }
    void TearDown() override
    {
        // Key-ins still queued are run while launches are just recorded, so the order of these two
        // lines must stay. The application version is restored here because the base fixture saves
        // only the login and the other settings it lists.
        hostTesting::runQueue();
        hostTesting::setLaunchRecordOnly(false);
        gSettings.appVersion = version;
        Command::TearDown();
    }
    // the run-program key-ins queued since the last call
    static std::vector<std::wstring> queuedRuns()
    {
        std::vector<std::wstring> runs;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == COMMAND_NUMBER_RunProgram)
                runs.push_back(e.text);
        // Drops events of every kind, so a test that needs others has to read them before this
        // call.
        hostTesting::clearEvents();
        return runs;
    }
};

// The program is copied on the first run, left alone while its time matches the copy's, and copied
// again once it is an hour newer. The queued line is the same on the first two runs.
TEST_F(LocalCopy, CopiedOnceWhileTheProgramIsUnchanged)
{
    const std::wstring line = L"\"" + program.wstring() + L"\" -a \"b c\"";
    // Just the program's path is exchanged for the copy's; the arguments keep their quotes.
    const std::wstring run = L"\"" + copy.wstring() + L"\" -a \"b c\"";
    command_runLocalCopy(line.c_str());
    EXPECT_EQ(std::vector<std::wstring>{run}, queuedRuns());
    ASSERT_EQ("v1", read(copy));

    // the copy is marked; an unchanged program leaves it
    std::ofstream(copy) << "v0";
    // Writing "v0" gave the copy a new time, so it is set back to the program's. If "v0" is still
    // there after the key-in, nothing was copied.
    fs::last_write_time(copy, fs::last_write_time(program));
    command_runLocalCopy(line.c_str());
    EXPECT_EQ(std::vector<std::wstring>{run}, queuedRuns());
    EXPECT_EQ("v0", read(copy));

    // a newer program is copied again
    fs::last_write_time(program, fs::last_write_time(copy) + std::chrono::hours(1));
    command_runLocalCopy(line.c_str());
    EXPECT_EQ("v1", read(copy));
    EXPECT_TRUE(boxes().empty());
}

// The login's 8-bit fields are Windows-1252: the copy goes under the discipline's own folder.
TEST_F(LocalCopy, ADisciplineOutsideAsciiKeepsItsName)
{
    // The second name is split into two literals because a hex escape would otherwise take the
    // following "e" as one more digit.
    for (const char* discipline : {"R\xe9seau", "Gr\xf6\xdf" "e"})
    {
        std::snprintf(gSettings.login.Discipline, sizeof gSettings.login.Discipline, "%s", discipline);
        WChar wide[64];
        // Builds the expected folder from the same bytes: 0xE9 becomes the single character
        // U+00E9.
        qxData_wideFromCp1252Field(wide, 64, discipline, std::strlen(discipline));
        const std::wstring local = (dir / "cache" / "8.0").wstring() + L"/" + wide + L"/Launch/tool.exe";
        command_runLocalCopy((L"\"" + program.wstring() + L"\"").c_str());
        EXPECT_EQ(std::vector<std::wstring>{L"\"" + local + L"\""}, queuedRuns());
        EXPECT_EQ("v1", read(qmtest::utf8Path(local)));
    }
}

// Nothing is queued, and the copy's folder is not created either, so the program is looked for
// before the cache is touched.
TEST_F(LocalCopy, AMissingProgramIsReported)
{
    const std::wstring missing = (dir / "no" / "tool.exe").wstring();
    command_runLocalCopy((L"\"" + missing + L"\" x").c_str());
    // The warning names the path without its quotes and without the argument x.
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Couldn't run program:\n '" + missing +
                                        L"'\n\nThe file path could not be found."},
              boxes(MSGBOX_OK_97));
    EXPECT_TRUE(queuedRuns().empty());
    EXPECT_FALSE(fs::exists(copy.parent_path()));
}

// The warning appears when clipping is on and no fence is left. A present fence sends one empty
// message, which blanks the earlier text, and with clipping off nothing is sent.
TEST_F(Command, FenceToggleTellsTheClippingFenceWasCleared)
{
    struct Case
    {
        const char*  what;
        bool         fence;
        int          clipFence;
        std::vector<std::wstring> temporary;
    } cases[] = {
        {"no fence, clipping on", false, 1, {L"WARNING: the clipping fence has been cleared."}},
        {"no fence, clipping off", false, 0, {}},
        {"a fence: the message cleared", true, 1, {L""}},
    };
    const Int32 clip = gSettings.dialog.conform.iClipFence;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        mdlFence_clear(false);
        if (c.fence)
        {
            MSElement shape;
            // The fifth point repeats the first, which closes the square.
            DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
            ASSERT_EQ(SUCCESS, mdlShape_create(&shape, nullptr, pts, 5, 0));
            ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
        }
        gSettings.dialog.conform.iClipFence = c.clipFence;
        // Cleared after the fence is set up, so that messages from the setup are not counted as
        // the key-in's.
        hostTesting::clearEvents();
        cmd_quillmarsh_setfencetoggle(L"");
        std::vector<std::wstring> temporary;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre && e.number == OUTPUTMESSAGE_PRIORITY_Temporary)
                temporary.push_back(e.text);
        EXPECT_EQ(c.temporary, temporary);
    }
    mdlFence_clear(false);
    // The fixture does not save this setting, so the test restores it.
    gSettings.dialog.conform.iClipFence = clip;
}

} // namespace
