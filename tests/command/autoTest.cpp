// The auto-start and auto-login toggles.
#include "commandFixture.h"
#include "host/testingWin.h"

namespace {

using commandtest::Command;
namespace fs = std::filesystem;

// Runs the auto-start and auto-login toggles with prepared message box answers and checks the
// boxes shown, the configuration variables and the settings. Auto-start is kept in two places: a
// marker file whose presence turns it off, and the host's start-up list, which is changed only
// when the marker could be. An answer has to be pushed before the command that asks for it.
// Auto-login is a single setting, guarded by a workspace variable.
const char* const kMarkerLine =
    "# The presence of this file indicates that Auto-Start of Quillmarsh has been disabled for this user.";

// Builds on the command fixture by pointing the client folder at the test folder and naming the
// platform. The marker's file name starts with that platform value, so the two have to agree.
class AutoStart : public Command
{
protected:
    fs::path marker = dir / "Config" / "MicroStation Startup.cfg";

    void SetUp() override
    {
        Command::SetUp();
        // An output stream does not create missing folders, and some tests write the marker
        // themselves.
        fs::create_directories(marker.parent_path());
        define(L"QUILLMARSH_CLIENT_DIR", dir.wstring() + L"/");
        define(L"QUILLMARSH_CURRENT_CAD_PLATFORM", L"MicroStation");
    }
};

TEST_F(AutoStart, QuietTurnsItOffWithoutAnyBox)
{
    // The product name is matched without regard to case. Removing it leaves the separator after
    // OTHER in place.
    define(L"_USTN_FIRSTDGNFILE", L"OTHER;quillmarsh;");
    define(L"_USTN_NEWDGNFILE", L"Quillmarsh");
    command_toggleAutoStart(L"QUIET");
    EXPECT_TRUE(boxes().empty());
    EXPECT_EQ(std::string(kMarkerLine) + "\n", read(marker));
    EXPECT_EQ(L"OTHER;", value(L"_USTN_FIRSTDGNFILE"));
    EXPECT_EQ(L"", value(L"_USTN_NEWDGNFILE"));
}

TEST_F(AutoStart, AskedOnAndOffThroughTheMarkerFileAndTheStartList)
{
    // on, asked: No leaves everything
    define(L"_USTN_FIRSTDGNFILE", L"QUILLMARSH");
    // The answer waits for the question the next command asks. No must leave both the marker and
    // the list as they were.
    hostTesting::pushAnswer(ACTIONBUTTON_NO);
    command_toggleAutoStart(L"");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(L"QUILLMARSH", value(L"_USTN_FIRSTDGNFILE"));

    // Yes: the marker, the list without the product and the manual-loading box
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    command_toggleAutoStart(L"");
    EXPECT_EQ(std::string(kMarkerLine) + "\n", read(marker));
    EXPECT_EQ(L"", value(L"_USTN_FIRSTDGNFILE"));
    ASSERT_EQ(1u, boxes(MSGBOX_OK_119).size());
    EXPECT_EQ(L"Quillmarsh will now require manual loading via keyin:\n\nMDL LOAD QUILLMARSH\n\nor through the "
              L"'Utilities > MDL Applications' dialog box.",
              boxes(MSGBOX_OK_119)[0]);

    // off again: Yes deletes the marker and puts the product back on the list
    hostTesting::clearMessageBoxes();
    // Another entry is put on the list so that the test shows the product being appended after a
    // separator, not written over what is there.
    define(L"_USTN_FIRSTDGNFILE", L"OTHER");
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    command_toggleAutoStart(L"");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(L"OTHER;QUILLMARSH", value(L"_USTN_FIRSTDGNFILE"));
    EXPECT_EQ(std::vector<std::wstring>{L"Quillmarsh will now start automatically in every workspace."},
              boxes(MSGBOX_OK_97));
}

// the marker decides the next start: when it cannot be changed nothing else is, and the
// user is told whether asked or quiet
TEST_F(AutoStart, AMarkerThatCannotBeChangedChangesNothing)
{
    struct Case
    {
        const char*  what;
        const wchar_t* list;
        bool         markerThere;
        const wchar_t* argument;
        std::wstring box;
    } cases[] = {
        {"turning off", L"OTHER;QUILLMARSH", false, L"Q",
         L"Auto-Start could not be turned off: the file '" + marker.wstring() + L"' could not be written."},
        {"turning on", L"OTHER", true, L"",
         L"Auto-Start could not be turned on: the file '" + marker.wstring() + L"' could not be deleted."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        // Clears whatever stands at the marker path, file or folder, so each case starts from the
        // same state.
        fs::remove_all(marker);
        define(L"_USTN_FIRSTDGNFILE", c.list);
        // There are two ways to make the change fail: an existing marker is held so that it cannot
        // be deleted, and a folder of the same name keeps the marker from being written.
        if (c.markerThere)
            std::ofstream(marker) << kMarkerLine << "\n";
        else
            fs::create_directories(marker);   // a folder where the marker should be written
        hostTesting::setFileHeld(marker.wstring(), c.markerThere);
        if (c.markerThere)   // turning on always asks
            hostTesting::pushAnswer(ACTIONBUTTON_YES);
        command_toggleAutoStart(c.argument);
        // The hold is released before the marker is removed at the end of the pass.
        hostTesting::setFileHeld(marker.wstring(), false);
        EXPECT_EQ(std::vector<std::wstring>{c.box}, boxes(MSGBOX_OK_97));
        EXPECT_EQ(c.list, value(L"_USTN_FIRSTDGNFILE"));
        // A folder is not a regular file, so for the turning off case this shows that no marker
        // was written.
        EXPECT_EQ(c.markerThere, fs::is_regular_file(marker));
        fs::remove_all(marker);
    }
}

// the host's start-up list is extended whole
TEST_F(AutoStart, TurningOnKeepsALongStartupList)
{
    std::wstring others;
    for (int i = 0; i < 40; ++i)
        others += (i ? L";" : L"") + std::wstring(L"SurveyApplication") + std::to_wstring(i);
    // The 40 names come to 789 characters: 10 of 18, 30 of 19 and 39 separators. The check makes
    // sure that the list stays long if the names are changed.
    ASSERT_GT(others.size(), 600u);
    define(L"_USTN_FIRSTDGNFILE", others);
    std::ofstream(marker) << kMarkerLine << "\n";
    hostTesting::pushAnswer(ACTIONBUTTON_YES);
    command_toggleAutoStart(L"");
    EXPECT_FALSE(fs::exists(marker));
    EXPECT_EQ(others + L";QUILLMARSH", value(L"_USTN_FIRSTDGNFILE"));
}

// The command refuses when the list variable is locked, is set at the WorkSet level, or there is
// no client folder. Each refusal leaves the marker and the list alone, and no answer is pushed
// because no question is expected.
TEST_F(AutoStart, TheWorkspaceDecidesWhenItLocksOrSetsTheList)
{
    struct Case
    {
        const char*  what;
        int          level;
        bool         locked;
        bool         clientDir;
        std::wstring box;
    } cases[] = {
        {"locked", CFGVAR_LEVEL_Application, true, true,
         L"Auto-Start has been locked by the active workspace.\nTo change this setting, you will need to edit the "
         L"variable: '_USTN_FIRSTDGNFILE' in your workspace configuration files."},
        {"set by the workset", CFGVAR_LEVEL_WorkSet, false, true,
         L"Auto-Start has been set by the active workspace at the WorkSet level.\nTo change this setting, you will "
         L"need to edit the variable: '_USTN_FIRSTDGNFILE' in your workspace configuration files."},
        {"no client folder", CFGVAR_LEVEL_Application, false, false,
         L"Auto-Start has been set by the active workspace at the Application level.\nTo change this setting, you "
         L"will need to edit the variable: '_USTN_FIRSTDGNFILE' in your workspace configuration files."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // This also drops the client folder that SetUp defined, so it is defined again only for
        // the cases that want it.
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        if (c.clientDir)
            define(L"QUILLMARSH_CLIENT_DIR", dir.wstring() + L"/");
        define(L"_USTN_FIRSTDGNFILE", L"QUILLMARSH", c.level, c.locked);
        command_toggleAutoStart(L"");
        EXPECT_EQ(std::vector<std::wstring>{c.box}, boxes(MSGBOX_OK_97));
        EXPECT_FALSE(fs::exists(marker));
        EXPECT_EQ(L"QUILLMARSH", value(L"_USTN_FIRSTDGNFILE"));
        // quiet: the same refusal without the box
        hostTesting::clearMessageBoxes();
        command_toggleAutoStart(L"Q");
        // Unlike a marker that cannot be changed, which is reported even when quiet, a refusal by
        // the workspace stays silent here.
        EXPECT_TRUE(boxes().empty());
    }
}

// Uses the plain command fixture, since auto-login has no marker file.
TEST_F(Command, AutoLoginFollowsTheWorkspaceSwitch)
{
    gSettings.login.bDisciplineLoggedIn = true;
    struct Case
    {
        const char*  what;
        const wchar_t* userDefined;
        UInt32       rights;
        // The setting before, the button pressed and the setting after. An answer of 0 means that
        // no question is expected, because the workspace switch is off and only a notice appears.
        int          before, answer, after;
        std::wstring box;
    } cases[] = {
        {"switch off", L"0", 0, 1, 0, 1, L"The Auto-Login toggle has been disabled in the current workspace."},
        {"switch off, administrator", L"0", USERS_RIGHT_Administrator, 0, 0, 0,
         L"The Auto-Login toggle has been disabled in the current workspace.\n\nModify the workspace variable "
         L"'_QUILLMARSH_AUTOLOGIN_USERDEFINED' to enable this option."},
        {"on, turned off", L"1", 0, 1, ACTIONBUTTON_YES, 0,
         L"Quillmarsh is currently set to login to the database automatically.\nDo you wish to turn Auto-Login "
         L"'OFF' ?"},
        {"off, kept", L"1", 0, 0, ACTIONBUTTON_NO, 0,
         L"Quillmarsh is currently set for manual login.\nDo you wish to turn Auto-Login 'ON' so that the database "
         L"is connected to automatically ?"},
        {"off, turned on", L"1", 0, 0, ACTIONBUTTON_YES, 1,
         L"Quillmarsh is currently set for manual login.\nDo you wish to turn Auto-Login 'ON' so that the database "
         L"is connected to automatically ?"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        define(L"_QUILLMARSH_AUTOLOGIN_USERDEFINED", c.userDefined);
        // The rights change only the text of the notice: an administrator is also told which
        // variable to modify, but the setting stays as it was.
        gSettings.currentUser.iRights = c.rights;
        gSettings.login.AutoLogin = c.before;
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        command_toggleAutoLogin(L"");
        // The boxes are read without a filter by kind, so an extra box of another kind would fail
        // the case as well.
        EXPECT_EQ(std::vector<std::wstring>{c.box}, boxes());
        EXPECT_EQ(c.after, gSettings.login.AutoLogin);
    }
}

} // namespace
