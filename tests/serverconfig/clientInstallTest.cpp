// The client installation check at start-up: the configured client's log lines, the
// question, and the default folders of an installation.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comLog.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "serverConfig.h"
#include "serverSetup.h"
#include "winShell.h"

namespace {

namespace fs = std::filesystem;

const wchar_t* const kQuestionBox =
    L"Quillmarsh client has not been configured for this installation of MicroStation.\nDo it now?";
// the message log keeps a message on one line
const char* const kQuestionLogged =
    "Quillmarsh client has not been configured for this installation of MicroStation. Do it now?";
const char* const kServerPathLogged = "The 'Quillmarsh Server Path' is incorrect.";

// Values may refer to other variables as $(NAME). The fatal assertion only leaves this helper:
// after a failure the test that called it carries on.
void defineInstallVar(const wchar_t* name, const std::string& value)
{
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, hostTesting::fromUtf8(value).c_str(), CFGVAR_LEVEL_User));
}

std::string readWhole(const fs::path& path)
{
    // A file that cannot be opened reads as an empty string, so searching a log that was never
    // written finds nothing and does not fail by itself.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class ClientInstall : public ::testing::Test
{
protected:
    qmtest::TempFolder temp{"clientinstall"};
    fs::path           logs = temp.path() / "Log Files";

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        // The folder has to be known before comLog_beginLog below, and the log settings are
        // emptied first so that nothing from an earlier test is reused.
        defineInstallVar(L"QUILLMARSH_LOG_FILE_DIR", logs.string());
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.dialog.install = DICTIONARY_SETTINGS_INSTALL{};
        comLog_beginLog(TEXT("Start-up"), 0);
    }
    void TearDown() override
    {
        // Ends every log still open, however deeply nested; the first result other than zero means
        // that none is left. A test that has already ended its log is therefore no problem.
        while (comLog_endLog(TEXT("left open"), 0) == 0)
        {
        }
        // Closed before the settings are overwritten, since the only pointer to the open file
        // would be lost with them.
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = false;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
    }

    // the general log's numbered lines without their times
    std::vector<std::string> numberedLines()
    {
        // Ends the log opened in SetUp before reading its file, so this comes after the check
        // under test, whose lines would otherwise miss the log.
        comLog_endLog(TEXT("Start-up"), 0);
        std::ifstream            in(logs / "General.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            // A line counts when it has "> " and, further on, ") ". From "...> 7) *** A" the part
            // "7) *** A" is kept; headings and other lines without both marks are dropped.
            size_t at = line.find("> ");
            if (at != std::string::npos && line.find(") ", at) != std::string::npos)
                lines.push_back(line.substr(at + 2));
        }
        return lines;
    }
    std::string messageLog() const
    {
        // Text may still sit in the stream's buffer while the log is open, and the separate read
        // of the file would miss it.
        if (gSettings.log.pMessageLog)
            std::fflush(gSettings.log.pMessageLog);
        return readWhole(logs / "Error Messages.log");
    }
};

TEST_F(ClientInstall, ConfiguredClientLogsItsFoldersAndVersions)
{
    defineInstallVar(L"QM_ROOT", "/data/qm/");
    // Refers to QM_ROOT and is itself referred to by the program folder, so that path has to be
    // expanded twice: to $(QM_ROOT)client/bin/... and then to /data/qm/client/bin/...
    defineInstallVar(L"QUILLMARSH_CLIENT_DIR", "$(QM_ROOT)client/");
    defineInstallVar(L"QUILLMARSH_SERVER_DIR", "/srv/qm/");
    defineInstallVar(L"QUILLMARSH_CLIENT_BIN_PATH", "$(QUILLMARSH_CLIENT_DIR)bin/Linux64/8/");
    defineInstallVar(L"_QUILLMARSH_SERVER_VERSION", "8");
    gSettings.graphicsMode = true;

    // The six lines take the numbers 7 to 12, and the counter comes back as 13, the next free one.
    Int32 step = 7;
    EXPECT_EQ(SUCCESS, serverConfig_checkForClientInstall(nullptr, &step));
    EXPECT_EQ(13, step);
    EXPECT_EQ((std::vector<std::string>{"7) *** _QUILLMARSH_SERVER_VERSION = 8",
                                        "8) *** _QUILLMARSH_CLIENT_VERSION = ",   // undefined: nothing
                                        "9) *** QUILLMARSH_CLIENT_DIR = /data/qm/client/",
                                        "10) *** QUILLMARSH_SERVER_DIR = /srv/qm/",
                                        "11) *** QUILLMARSH_CLIENT_BIN_PATH = /data/qm/client/bin/Linux64/8/",
                                        "12) *** No reconfiguration required"}),
              numberedLines());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // The settings receive the expanded paths, not the text with the references in it.
    const DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
    EXPECT_STREQ("/data/qm/client/", install.cClientDirA);
    EXPECT_STREQ("/srv/qm/", install.cServerDirA);
    EXPECT_STREQ("/data/qm/client/bin/Linux64/8/", install.cClientBinPathA);
}

TEST_F(ClientInstall, UpdateSwitchesAreOnUnlessSetOff)
{
    struct Case
    {
        const char* client;   // null: undefined
        const char* server;
        bool        checkClient, checkServer;
    } cases[] = {
        {nullptr, nullptr, true, true},
        {"0", nullptr, false, true},
        {"1", "0", true, false},
        {"", "no", true, true},   // only a leading '0' is off
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.client ? c.client : "-") + " / " + (c.server ? c.server : "-"));
        hostTesting::resetCfgVars();
        // With all three folders defined the client counts as configured, so the check succeeds
        // and the switches are the only thing that varies.
        for (const char* name : {"QUILLMARSH_CLIENT_DIR", "QUILLMARSH_SERVER_DIR", "QUILLMARSH_CLIENT_BIN_PATH"})
            defineInstallVar(hostTesting::fromUtf8(name).c_str(), "/x/");
        if (c.client)
            defineInstallVar(L"QUILLMARSH_CHECK_CLIENT_UPDATES", c.client);
        if (c.server)
            defineInstallVar(L"QUILLMARSH_CHECK_SERVER_UPDATES", c.server);
        // Preset to the opposite of what is expected, so a check that left a switch untouched
        // would fail.
        gSettings.dialog.install.bCheckClientUpdates = !c.checkClient;
        gSettings.dialog.install.bCheckServerUpdates = !c.checkServer;
        // The step counter is optional: null is accepted here.
        EXPECT_EQ(SUCCESS, serverConfig_checkForClientInstall(nullptr, nullptr));
        EXPECT_EQ(c.checkClient, gSettings.dialog.install.bCheckClientUpdates);
        EXPECT_EQ(c.checkServer, gSettings.dialog.install.bCheckServerUpdates);
    }
}

TEST_F(ClientInstall, UnconfiguredClientIsAskedForOrConfiguredSilently)
{
    // Decides whether a message can appear as a box or only in the message log.
    enum Run { Graphical, NonGraphical };
    struct Case
    {
        const char*        what;
        // Which of the three folder variables are defined. One missing is enough for the client to
        // count as unconfigured.
        bool               client, server, binPath;
        // It matters only while the server folder is defined: "1" asks, "0" or undefined stays
        // quiet. Without a server folder the question comes even with "0".
        const char*        showMessage;   // _QUILLMARSH_SERVER_SHOWMSG_NOCLIENT, null: undefined
        Run                run;
        // Empty means that no answer is queued. In a graphical run the box's default then counts
        // as acceptance, as the case "no server folder: always asked" expects.
        std::optional<int> answer;        // none: the box's default
        // asked is true even if the question reaches only the log; configured means that the check
        // went on to the configuration, whether or not that succeeded.
        bool               asked, configured;
    } cases[] = {
        {"no client program folder, the server quiet", true, true, false, nullptr, Graphical, {}, false, true},
        {"no client folder, the server quiet", false, true, true, "0", Graphical, {}, false, true},
        {"the server asks, declined", true, true, false, "1", Graphical, ACTIONBUTTON_CANCEL, true, false},
        {"the server asks, accepted", false, true, false, "1", Graphical, ACTIONBUTTON_OK, true, true},
        {"no server folder: always asked", true, false, true, nullptr, Graphical, {}, true, true},
        {"no server folder, declined", false, false, false, "0", Graphical, ACTIONBUTTON_CANCEL, true, false},
        {"no server folder, nobody to answer", true, false, true, nullptr, NonGraphical, {}, true, false},
        {"a quiet server, nobody to answer", false, true, true, nullptr, NonGraphical, {}, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Run by hand to give each case new settings, boxes and logs. Together with the calls
        // gtest makes around the test, every SetUp is still matched by one TearDown.
        TearDown();
        // Has to stand between the two calls: the message log is closed by then and the new log
        // not yet begun. Old text would satisfy the searches of a later case.
        fs::remove_all(logs);
        SetUp();
        if (c.client)
            defineInstallVar(L"QUILLMARSH_CLIENT_DIR", "/x/client/");
        if (c.server)
            defineInstallVar(L"QUILLMARSH_SERVER_DIR", "/x/server/");
        if (c.binPath)
            defineInstallVar(L"QUILLMARSH_CLIENT_BIN_PATH", "/x/client/bin/");
        if (c.showMessage)
            defineInstallVar(L"_QUILLMARSH_SERVER_SHOWMSG_NOCLIENT", c.showMessage);
        gSettings.graphicsMode = c.run == Graphical;
        gSettings.iNonGraphical = c.run == NonGraphical;
        if (c.answer)
            hostTesting::pushAnswer(*c.answer);

        Int32 step = 3;
        // the server folder holds no installation, so every path that is not declined ends in
        // the configuration's failure: a silent one (server folder defined) after its message
        // about the server folder, the others at the dialog, which cannot open here
        EXPECT_EQ(QX_ERROR, serverConfig_checkForClientInstall(nullptr, &step));
        // No step is used up and no line numbered, unlike with a configured client, so a caller
        // can go on counting from the same number.
        EXPECT_EQ(3, step);
        EXPECT_TRUE(numberedLines().empty());

        const auto&      boxes = hostTesting::messageBoxes();
        const bool       shown = c.asked && c.run == Graphical;
        std::vector<int> ids;
        for (const auto& b : boxes)
            ids.push_back(b.id);
        std::vector<int> expected;
        // The ids are compared in the order of appearance. "The server asks, accepted" expects -13
        // for the question and then -120 for the server folder; "no server folder: always asked"
        // expects -13 alone, because its configuration goes to the dialog.
        if (shown)
            expected.push_back(-13);
        const bool silentlyConfigured = c.configured && c.server;
        if (silentlyConfigured && c.run == Graphical)
            expected.push_back(-120);
        // Fatal, because boxes[0] is read next and would not exist if the question had not
        // appeared.
        ASSERT_EQ(expected, ids);
        if (shown)
        {
            EXPECT_EQ(MSGBOX_ICON_QUESTION, boxes[0].icon);
            EXPECT_EQ(std::wstring(kQuestionBox), boxes[0].text);
        }
        if (c.run == NonGraphical)
        {
            // Without graphics the complaint about the server path goes to the message log instead
            // of a box. Comparing with == also proves that it is absent when no silent
            // configuration ran.
            EXPECT_EQ(silentlyConfigured, messageLog().find(kServerPathLogged) != std::string::npos) << messageLog();
        }
        // a non-graphical run records the question and takes the failure answer
        const bool logged = c.asked && c.run == NonGraphical;
        EXPECT_EQ(logged, messageLog().find(kQuestionLogged) != std::string::npos) << messageLog();
    }
}

class InstallDefaultFolders : public ::testing::Test
{
protected:
    qmtest::TempFolder temp{"installdefaults"};
    // The slash and 300 letters are longer than the 260 characters of MAX_PATH.
    std::string        tooLong = "/" + std::string(300, 'f');   // the host cannot report it
    std::optional<std::string> appData;

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        // The client folder test removes this environment variable for the whole process, so its
        // value is kept here and put back in TearDown. If it was not set there is nothing to
        // restore.
        if (const char* v = std::getenv("APPDATA"))
            appData = v;
    }
    void TearDown() override
    {
        for (int csidl : {CSIDL_APPDATA, CSIDL_COMMON_APPDATA, CSIDL_PROGRAM_FILES})
            hostTesting::setSpecialFolder(csidl, "");
        if (appData)
            setenv("APPDATA", appData->c_str(), 1);
        hostTesting::resetCfgVars();
    }
    static std::string narrow(const wchar_t* text) { return hostTesting::toUtf8(text); }
};

TEST_F(InstallDefaultFolders, ClientFolderFallsBackThroughTheUsersFolders)
{
    struct Case
    {
        // Each case takes away one more source, which fixes their order: the user's folder,
        // APPDATA, the all-users folder, ALLUSERSPROFILE and at last a fixed path. The first case
        // defines APPDATA as well, to show that the host's answer wins over it.
        const char* what;
        bool        userFolder;   // the host reports the user's folder
        const char* appDataVar;   // null: undefined
        bool        allUsersFolder;
        // The value in the table ends in a backslash, and "Application Data" follows it directly,
        // so a backslash is accepted as the separator and no slash is added.
        const char* allUsersVar;
        std::string expected;
    } cases[] = {
        {"the user's folder", true, "/env/appdata", true, nullptr, "/home/u/.config/Olvenna Software/Quillmarsh Client/"},
        {"APPDATA", false, "/env/appdata", true, nullptr, "/env/appdata/Olvenna Software/Quillmarsh Client/"},
        {"the all-users folder", false, nullptr, true, nullptr, "/usr/share/Olvenna Software/Quillmarsh Client/"},
        {"ALLUSERSPROFILE", false, nullptr, false, "/all\\",
         "/all\\Application Data/Olvenna Software/Quillmarsh Client/"},
        {"nothing known", false, nullptr, false, nullptr,
         "C:/Documents and Settings/All Users/Application Data/Olvenna Software/Quillmarsh Client/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::resetCfgVars();
        // Removed so that a value from the machine running the test cannot stand in for the one in
        // the table.
        unsetenv("APPDATA");
        hostTesting::setSpecialFolder(CSIDL_APPDATA, c.userFolder ? "/home/u/.config" : tooLong);
        hostTesting::setSpecialFolder(CSIDL_COMMON_APPDATA, c.allUsersFolder ? "/usr/share" : tooLong);
        if (c.appDataVar)
            defineInstallVar(L"APPDATA", c.appDataVar);
        if (c.allUsersVar)
            defineInstallVar(L"ALLUSERSPROFILE", c.allUsersVar);
        // Filled beforehand, so a call that reported success without writing a path would be
        // noticed.
        wchar_t client[MAX_PATH] = L"unchanged";
        EXPECT_EQ(0, serverSetup_getDefaultClientPath(client, MAX_PATH));
        EXPECT_EQ(c.expected, narrow(client));
    }
}

TEST_F(InstallDefaultFolders, ProductAndServerFolders)
{
    struct Case
    {
        // The host's folder comes first, then the variable, then a fixed path. One value ends in a
        // slash and the other does not, yet each result has a single separator there.
        const char* programFiles;      // null: the host cannot report it
        const char* programFilesVar;
        std::string expected;
    } cases[] = {
        {"/opt", "/env/programs", "/opt/Olvenna Software/Quillmarsh/"},
        {nullptr, "/env/programs/", "/env/programs/Olvenna Software/Quillmarsh/"},
        {nullptr, nullptr, "C:/Program Files/Olvenna Software/Quillmarsh/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        hostTesting::resetCfgVars();
        hostTesting::setSpecialFolder(CSIDL_PROGRAM_FILES, c.programFiles ? c.programFiles : tooLong);
        if (c.programFilesVar)
            defineInstallVar(L"ProgramFiles", c.programFilesVar);
        wchar_t product[MAX_PATH], server[MAX_PATH];
        EXPECT_EQ(0, serverSetup_getDefaultQuillmarshPath(product, MAX_PATH));
        EXPECT_EQ(c.expected, narrow(product));
        // the server folder is the product folder; a separator is added only when missing
        EXPECT_EQ(0, serverSetup_getDefaultServerPath(server, product, MAX_PATH));
        EXPECT_EQ(c.expected, narrow(server));
    }
    wchar_t server[MAX_PATH];
    serverSetup_getDefaultServerPath(server, L"/srv/qm", MAX_PATH);
    EXPECT_EQ("/srv/qm/", narrow(server));
    // A closing backslash counts as a separator too, so no slash is added after it.
    serverSetup_getDefaultServerPath(server, L"X:\\qm\\", MAX_PATH);
    EXPECT_EQ("X:\\qm\\", narrow(server));
    // cut to the buffer
    serverSetup_getDefaultServerPath(server, L"/srv/qm", 6);
    // The size of 6 includes the terminating null, which leaves five characters: "/srv/qm/" is cut
    // to "/srv/".
    EXPECT_EQ("/srv/", narrow(server));
}

} // namespace

namespace {

TEST(ClientFiles, AFileIsNewerByDateThenTimeOrWhenItsSizeDiffers)
{
    // The braces zero every other field, so two infos differ only in date, time and size.
    auto info = [](UInt32 date, UInt32 time, UInt32 size) {
        findfileinfo f{};
        f.date = date;
        f.time = time;
        f.size = size;
        return f;
    };
    // Day, month and year are packed with the year in the highest bits, so comparing the plain
    // numbers puts dates in order. The shifts bind tighter than the bars: day1 is 1 May 2024, and
    // day2 is greater by one.
    const UInt32 day1 = 1 | 5 << 8 | 2024 << 16, day2 = 2 | 5 << 8 | 2024 << 16;
    // Packed the same way with the hour highest: 9:30 gives 597504 and 18:00 gives 1179648, so the
    // evening is greater despite its smaller minutes.
    const UInt32 morning = 0 | 30 << 8 | 9 << 16, evening = 0 | 0 << 8 | 18 << 16;
    struct Case
    {
        const char*  name;
        // The question is whether a is newer than b. The date decides before the time, so an
        // evening on the earlier day loses to a morning on the later one, while a different size
        // is enough even if a is older.
        findfileinfo a, b;
        bool         newer;
    } cases[] = {
        {"later day", info(day2, morning, 10), info(day1, evening, 10), true},
        {"earlier day, later time", info(day1, evening, 10), info(day2, morning, 10), false},
        {"same day, later time", info(day1, evening, 10), info(day1, morning, 10), true},
        {"the same file", info(day1, morning, 10), info(day1, morning, 10), false},
        {"older but another size", info(day1, morning, 11), info(day2, evening, 10), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.newer, serverSetup_compareFileInfo(&c.a, &c.b)) << c.name;
    findfileinfo f = info(day1, morning, 10);
    // With either side missing there is nothing to compare, and the answer is false.
    EXPECT_FALSE(serverSetup_compareFileInfo(&f, nullptr));
    EXPECT_FALSE(serverSetup_compareFileInfo(nullptr, &f));
}

} // namespace
