// The client configuration: the check's paths into it, the file it writes, the program
// folder and version helpers, and the restart prompts.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "admin.h"
#include "comLog.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "serverConfig.h"
#include "serverSetup.h"
#include "winShell.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace clientconfigtest {

namespace fs = std::filesystem;

std::string readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string platformName()
{
    wchar_t wide[300];
    qxTChar_towcs(wide, qxMisc_getMSFormatString(false), 299);
    return hostTesting::toUtf8(wide);
}

std::string narrow(const wchar_t* text)
{
    return hostTesting::toUtf8(text);
}

// A server installation of version 80169 and a client folder under a test home.
class ClientConfig : public ::testing::Test
{
protected:
    qmtest::TempFolder          temp{"clientconfig"};
    fs::path                    server = temp.path() / "Server";
    fs::path                    home = temp.path() / "home";
    fs::path                    logs = temp.path() / "Log Files";
    DICTIONARY_SETTINGS_INSTALL savedInstall = gSettings.dialog.install;
    DICTIONARY_SETTINGS_LOG     savedLog = gSettings.log;
    Int32                       savedAutoStart = gSettings.login.AutoStart;
    std::optional<std::string>  appData;

    void SetUp() override
    {
        static MdlDescP app = [] {
            MdlDescP a = hostTesting::attachApplication(L"CLIENTCONFIGTEST", &mdlAppResources);
            hostTesting::setCurrentApplication(a);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
            return a;
        }();
        hostTesting::setCurrentApplication(app);
        if (const char* v = std::getenv("APPDATA"))
            appData = v;
        resetState();

        fs::path bin = server / "bin" / platformName() / "80169";
        fs::create_directories(bin);
        fs::create_directories(server / "Config");
        for (const char* file : {"Quillmarsh.ma", "Quillmarsh.dll", "Quillmarsh.rsc"})
            std::ofstream(bin / file) << file;
        // the administration file before and after the client's file names it
        std::ofstream(server / "Config" / "Global Configuration.cfg") << "QM_ADMIN_READ = 0\n";
        std::ofstream(server / "Config" / (platformName() + ".cfg")) << "QM_ADMIN_READ = 1\n";
        std::ofstream(server / "Config" / "Version.cfg") << "_QUILLMARSH_SERVER_VERSION = 80169\n";
    }
    void TearDown() override
    {
        while (comLog_endLog(TEXT("left open"), 0) == 0)
        {
        }
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        hostTesting::setSpecialFolder(CSIDL_APPDATA, "");
        if (appData)
            setenv("APPDATA", appData->c_str(), 1);
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        gSettings.dialog.install = savedInstall;
        gSettings.log = savedLog;
        gSettings.login.AutoStart = savedAutoStart;
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = false;
    }
    // between the cases of one table
    void resetState()
    {
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        hostTesting::setSpecialFolder(CSIDL_APPDATA, home.string());
        define(L"QUILLMARSH_LOG_FILE_DIR", logs.wstring() + L"/");
        define(L"QUILLMARSH_CURRENT_PLATFORM", hostTesting::fromUtf8(platformName()), CFGVAR_LEVEL_Application);
        gSettings.dialog.install = DICTIONARY_SETTINGS_INSTALL{};
        gSettings.dialog.install.iClientInstall = 1;
        gSettings.iNonGraphical = 0;
        gSettings.graphicsMode = true;
    }

    static void define(const wchar_t* name, const std::wstring& value, int level = CFGVAR_LEVEL_User,
                       bool locked = false)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), level, locked));
    }
    static std::optional<std::wstring> variable(const wchar_t* name)
    {
        WString value;
        if (mdlSystem_getCfgVar(&value, name) != SUCCESS)
            return std::nullopt;
        return std::wstring(value.c_str());
    }
    fs::path defaultClient() const { return home / "Olvenna Software" / "Quillmarsh Client"; }
    fs::path clientConfigFile(const fs::path& client) const
    {
        return client / "Config" / (platformName() + ".cfg");
    }
    // the dialog warns by itself when it finds no program folder to list
    static bool fromTheDialog(const hostTesting::MessageBoxRecord& b)
    {
        return b.text.rfind(L"WARNING: Could not find any binary files", 0) == 0;
    }
    // the box of that id, if one was shown
    static const hostTesting::MessageBoxRecord* box(int id)
    {
        for (const auto& b : hostTesting::messageBoxes())
            if (b.id == id && !fromTheDialog(b))
                return &b;
        return nullptr;
    }
    static std::vector<int> boxIds()
    {
        std::vector<int> ids;
        for (const auto& b : hostTesting::messageBoxes())
            if (!fromTheDialog(b))
                ids.push_back(b.id);
        return ids;
    }
    // the boxes of the configuration itself, not of the program-file update it ends with
    static std::vector<int> configureBoxIds()
    {
        std::vector<int> ids;
        for (const auto& b : hostTesting::messageBoxes())
            if (b.id == -13 || b.id == -112 || b.id == -120)
                ids.push_back(b.id);
        return ids;
    }
    std::string messageLog() const
    {
        if (gSettings.log.pMessageLog)
            std::fflush(gSettings.log.pMessageLog);
        return readWhole(logs / "Error Messages.log");
    }
};

// ---- check and configure ----

TEST_F(ClientConfig, CheckAsksOrConfiguresAndStopsWhereItMust)
{
    const std::wstring kQuestion =
        L"Quillmarsh client has not been configured for this installation of MicroStation.\nDo it now?";
    struct Case
    {
        const char*                    what;
        std::function<void()>  arrange;
        std::optional<int>             answer;   // the first box's answer
        int                            expected;
        std::vector<int>               boxes;    // every box, in order
        int                            dialogs;  // times dialog 47 opened
        bool                           written;
    } cases[] = {
        {"a quiet server, no client program folder: configured silently",
         [this] { define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/"); }, {}, SUCCESS, {}, 0,
         true},
        {"nothing defined, declined", [] {}, ACTIONBUTTON_CANCEL, QX_ERROR, {-13}, 0, false},
        {"a server folder without the application file: the dialog follows",
         [this] {
             fs::create_directories(temp.path() / "Empty");
             define(L"QUILLMARSH_SERVER_DIR", (temp.path() / "Empty").wstring() + L"/");
         },
         {}, QX_ERROR, {-120}, 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetState();
        fs::remove_all(defaultClient());
        c.arrange();
        if (c.answer)
            hostTesting::pushAnswer(*c.answer);
        int dialogs = 0;
        // the dialog is closed with Cancel: the configuration ends there
        hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [&dialogs](MSDialog*) {
            ++dialogs;
            hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_CANCEL);
        });

        Int32 step = 1;
        EXPECT_EQ(c.expected, serverConfig_checkForClientInstall(nullptr, &step));
        EXPECT_EQ(c.boxes, configureBoxIds());
        if (const auto* question = box(-13))
        {
            EXPECT_EQ(kQuestion, question->text);
        }
        EXPECT_EQ(c.dialogs, dialogs);
        EXPECT_EQ(c.written, fs::exists(clientConfigFile(defaultClient())));
    }
}

TEST_F(ClientConfig, AServerWithoutTheApplicationFileAfterTheDialogEndsAtThePrompts)
{
    fs::create_directories(temp.path() / "Empty");
    define(L"QUILLMARSH_SERVER_DIR", (temp.path() / "Empty").wstring() + L"/");
    int dialogs = 0;
    hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [&dialogs](MSDialog*) {
        ++dialogs;
        hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_OK);
    });
    EXPECT_EQ(SUCCESS, serverConfig_configure(false));
    EXPECT_EQ(1, dialogs);   // not opened again
    ASSERT_EQ(std::vector<int>{-120}, boxIds());
    const std::string appFile = (temp.path() / "Empty").string() + "/bin/" + platformName() + "/Quillmarsh.ma";
    EXPECT_EQ(L"The 'Quillmarsh Server Path' is incorrect. Quillmarsh Server is not installed in this directory:\n\n '" +
                  (temp.path() / "Empty").wstring() + L"/'\n\nNote: You will get this error message if the file:\n'" +
                  hostTesting::fromUtf8(appFile) + L"'\ncan not be found.",
              box(-120)->text);
    EXPECT_EQ(MSGBOX_ICON_CRITICAL, box(-120)->icon);
    EXPECT_FALSE(fs::exists(clientConfigFile(defaultClient())));

    // a silent run without anybody to answer the dialog ends there
    resetState();
    define(L"QUILLMARSH_SERVER_DIR", (temp.path() / "Empty").wstring() + L"/");
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
    dialogs = 0;
    hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [&dialogs](MSDialog*) {
        ++dialogs;
        hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_OK);
    });
    EXPECT_EQ(QX_ERROR, serverConfig_configure(true));
    EXPECT_EQ(0, dialogs);
    EXPECT_NE(std::string::npos, messageLog().find("The 'Quillmarsh Server Path' is incorrect.")) << messageLog();
}

TEST_F(ClientConfig, AnUpdateSwitchSetAboveTheApplicationLevelIsWarnedAbout)
{
    struct Case
    {
        int         level;
        const char* value;
        bool        warned;
    } cases[] = {
        {CFGVAR_LEVEL_WorkSpace, "0", true},      // the dialog's switch is on
        {CFGVAR_LEVEL_WorkSpace, "1", false},     // the same value
        {CFGVAR_LEVEL_Application, "0", false},   // the client's own file sets it
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.level) + " " + c.value);
        resetState();
        define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/");
        define(L"QUILLMARSH_CHECK_CLIENT_UPDATES", hostTesting::fromUtf8(c.value), c.level);
        gSettings.dialog.install.bCheckClientUpdates = true;
        // the warning makes the configuration ask: the dialog opens and is confirmed
        hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [](MSDialog*) {
            hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_OK);
        });
        EXPECT_EQ(SUCCESS, serverConfig_configure(false));
        ASSERT_EQ(c.warned, box(-119) != nullptr);
        if (c.warned)
        {
            EXPECT_EQ(L"WARNING: The 'Automatically Update Local' toggle cannot be permanently turned On, as it is "
                      L"currently set to Off at level 3 (Project) in one of your configuration files.\n\nTo make "
                      L"this change permanent (i.e. persist after restarting MicroStation), you will need to revisit "
                      L"your configuration and see where the variable 'QUILLMARSH_CHECK_CLIENT_UPDATES = 0' is being "
                      L"set.",
                      box(-119)->text);
            EXPECT_EQ(MSGBOX_ICON_WARNING, box(-119)->icon);
        }
    }
}

TEST_F(ClientConfig, AClientFolderThatCannotBeMadeFailsWithoutWaiting)
{
    // tests run as root: a folder under a plain file cannot be made
    std::ofstream(temp.path() / "plain") << "x";
    define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/");
    define(L"QUILLMARSH_CLIENT_DIR", (temp.path() / "plain" / "Client").wstring() + L"/");
    gSettings.graphicsMode = false;
    gSettings.iNonGraphical = 1;
    EXPECT_EQ(QX_ERROR, serverConfig_configure(true));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_NE(std::string::npos, messageLog().find("WARNING: Could not create local directory:")) << messageLog();

    // graphical: asked again until Cancel
    resetState();
    define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/");
    define(L"QUILLMARSH_CLIENT_DIR", (temp.path() / "plain" / "Client").wstring() + L"/");
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    EXPECT_EQ(QX_ERROR, serverConfig_configure(true));
    EXPECT_EQ((std::vector<int>{-112, -112}), boxIds());
}

// The configuration file takes '#' as a comment, "$(" as a variable and a line break as an
// entry's end: a server or client folder holding one is refused before anything is
// written, rather than written and read back as another folder.
TEST_F(ClientConfig, AFolderTheConfigurationCannotHoldIsRefused)
{
    struct Case
    {
        const char* what;
        std::string server, client;   // empty: the test's server, the default client folder
        const char* label;
    } cases[] = {
        {"'#' in the server folder", "Server #1", "", "Quillmarsh Server Path"},
        {"'$(' in the server folder", "Server $(X)", "", "Quillmarsh Server Path"},
        {"a line break in the server folder", "Server\nTwo", "", "Quillmarsh Server Path"},
        {"'#' in the client folder", "", "Client #2", "Quillmarsh Client Path"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetState();
        fs::path folder = server;
        if (!c.server.empty())
        {
            folder = temp.path() / c.server;
            fs::remove_all(folder);
            fs::copy(server, folder, fs::copy_options::recursive);
        }
        define(L"QUILLMARSH_SERVER_DIR", folder.wstring() + L"/");
        if (!c.client.empty())
            define(L"QUILLMARSH_CLIENT_DIR", (temp.path() / c.client).wstring() + L"/");
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 1;
        EXPECT_EQ(QX_ERROR, serverConfig_configure(true));
        EXPECT_FALSE(fs::exists(clientConfigFile(defaultClient())));
        EXPECT_FALSE(fs::exists(clientConfigFile(temp.path() / "Client #2")));
        EXPECT_NE(std::string::npos, messageLog().find(std::string("The '") + c.label +
                                                       "' cannot be written to the client configuration file"))
            << messageLog();
    }

    // graphical: the dialog comes again, to choose another folder
    resetState();
    const fs::path hashed = temp.path() / "Server #1";
    define(L"QUILLMARSH_SERVER_DIR", hashed.wstring() + L"/");
    int dialogs = 0;
    hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [&dialogs](MSDialog*) {
        ++dialogs;
        hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_OK);
    });
    hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [&dialogs](MSDialog*) {
        ++dialogs;
        hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_CANCEL);
    });
    EXPECT_EQ(QX_ERROR, serverConfig_configure(false));
    EXPECT_EQ(2, dialogs);
    ASSERT_EQ(std::vector<int>{-120}, boxIds());
    EXPECT_EQ(L"The 'Quillmarsh Server Path' cannot be written to the client configuration file:\n\n '" +
                  hashed.wstring() + L"/'\n\nholds '#', which the configuration file would not read back as "
                  L"written. Please choose a folder without it.",
              box(-120)->text);
    EXPECT_FALSE(fs::exists(clientConfigFile(defaultClient())));
}

// ---- the client configuration file ----

std::string expectedClientFile(const std::string& clientLine, const std::string& serverFolder)
{
    const std::string rule = std::string(93, '#');
    std::string text;
    auto add = [&text](const std::string& entry) { text += entry + "\n"; };
    add(rule + "\r\n#");
    add("#   Quillmarsh client configuration file.");
    add("#\xA0\xA0 Created automatically by Quillmarsh : Version 8.01.69 MicroStation   (English)");
    add("#   on TIME\r\n#");
    add("#\xA0\xA0 Note: Comments are preceded by the hash '#' symbol.\r\n#");
    add("#   WARNING: This file should not normally be edited. Changes to the settings in this file should be done to "
        "the included file from the user directory, or through the 'Configure' option on the Login dialog in "
        "Quillmarsh.\r\n#");
    add(rule);
    add("\r\n#\r\n# This sets the install directory of Quillmarsh Client locally.\r\n#");
    add(clientLine);
    add("\r\n#\r\n# This sets the install directory of Quillmarsh Server on the network.\r\n#");
    add("QUILLMARSH_SERVER_DIR = " + serverFolder);
    add("\r\n#\r\n# This option defines whether to check for new versions of Quillmarsh located on the server.\r\n# If "
        "this option is ON then administrators who login will be prompted to upgrade to the newer version. If it is "
        "OFF then the administrator will not be prompted.\r\n#");
    add("QUILLMARSH_CHECK_SERVER_UPDATES = 1");
    add("\r\n#\r\n# This option defines whether to download the latest version of the software locally from the "
        "server.\r\n# If this option is OFF then a different version of Quillmarsh may be used for the local "
        "computer.\r\n#");
    add("QUILLMARSH_CHECK_CLIENT_UPDATES = 0");
    add("\r\n#\r\n# This sets the location of the administration config file.\r\n#");
    add("_QUILLMARSH_CONFIG_FILE = $(QUILLMARSH_SERVER_DIR)Config/$(QUILLMARSH_CURRENT_PLATFORM).cfg");
    add("\r\n#\r\n# This sets the location of the dictionary cache directory.\r\n#");
    add("QUILLMARSH_CACHE_DIR = $(QUILLMARSH_CLIENT_DIR)Cache/$(QUILLMARSH_CURRENT_PLATFORM)/");
    add("\r\n#\r\n# This defines the output log file used when in batch reporting (MSBATCH) mode.\r\n#");
    add("QUILLMARSH_LOG_FILE = $(QUILLMARSH_CLIENT_DIR)Log Files/General.log");
    add("\r\n#\r\n# This defines the output log file directory used in trouble-shooting.\r\n#");
    add("QUILLMARSH_LOG_FILE_DIR = $(QUILLMARSH_CLIENT_DIR)Log Files/");
    add("\r\n#\r\n# This sets the location of the resource file for dialog settings\r\n#");
    add("QUILLMARSH_SETTINGS_DIR = $(QUILLMARSH_CLIENT_DIR)Settings Files/$(QUILLMARSH_CURRENT_PLATFORM)/");
    add("\r\n#\r\n# This sets the location of the 'Quillmarsh' menu file.\r\n#");
    add("QUILLMARSH_MENU_FILE = $(QUILLMARSH_SERVER_DIR)Menus/$(QUILLMARSH_CURRENT_PLATFORM).menu");
    add("\r\n#\r\n# Defines the current server version to load. This is overridden by the server configuration file, "
        "and is thus only used to initiate the correct version to load at startup.");
    add("_QUILLMARSH_SERVER_VERSION = 80169");
    add("\r\n#\r\n# This sets the current version of Quillmarsh that we are on.\r\n# This version is used to define the "
        "directory name used to locate the executable files.");
    add("_QUILLMARSH_CLIENT_VERSION = 80160");
    add("\r\n#\r\n# This points to the directory containing the executable files locally\r\n#");
    add("QUILLMARSH_CLIENT_BIN_PATH = "
        "$(QUILLMARSH_CLIENT_DIR)bin/$(QUILLMARSH_CURRENT_PLATFORM)/$(_QUILLMARSH_CLIENT_VERSION)/\r\n");
    return text;
}

TEST_F(ClientConfig, TheClientFileIsWrittenWholeAndProcessed)
{
    // the server folder with the other separator
    std::string serverTyped = server.string() + "/";
    std::replace(serverTyped.begin(), serverTyped.end(), '/', '\\');
    std::string upperDefault = defaultClient().string() + "/";
    std::transform(upperDefault.begin() + static_cast<long>(home.string().size()), upperDefault.end(),
                   upperDefault.begin() + static_cast<long>(home.string().size()),
                   [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    const fs::path other = temp.path() / "Other Client";
    struct Case
    {
        const char* what;
        std::string clientFolder;
        fs::path    file;
        std::string clientLine;
    } cases[] = {
        {"the default client folder in another case", upperDefault,
         clientConfigFile(fs::path(upperDefault.substr(0, upperDefault.size() - 1))),
         "QUILLMARSH_CLIENT_DIR = $(APPDATA)/Olvenna Software/Quillmarsh Client/"},
        {"another client folder", other.string(), clientConfigFile(other),
         "QUILLMARSH_CLIENT_DIR = " + other.string() + "/"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        resetState();
        define(L"QUILLMARSH_SERVER_DIR", hostTesting::fromUtf8(serverTyped));
        define(L"QUILLMARSH_CLIENT_DIR", hostTesting::fromUtf8(c.clientFolder));
        define(L"QUILLMARSH_CHECK_CLIENT_UPDATES", L"0", CFGVAR_LEVEL_Application);
        define(L"_QUILLMARSH_CLIENT_VERSION", L"80160");
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 1;
        gSettings.dialog.install.bCheckClientUpdates = false;
        gSettings.dialog.install.bCheckServerUpdates = true;
        std::ofstream(server / "Config" / "Version.cfg") << "_QUILLMARSH_SERVER_VERSION = 80169\n";

        EXPECT_EQ(SUCCESS, serverConfig_configure(true));
        std::string written = readWhole(c.file);
        written = std::regex_replace(written, std::regex("#   on [^\r\n]*\r\n"), "#   on TIME\r\n");
        EXPECT_EQ(expectedClientFile(c.clientLine, server.string() + "/"), written);
        EXPECT_FALSE(fs::exists(c.file.string() + ".new"));

        // the host has read it: its variables are defined, the client version at the user level
        EXPECT_EQ(L"$(QUILLMARSH_CLIENT_DIR)Settings Files/$(QUILLMARSH_CURRENT_PLATFORM)/",
                  variable(L"QUILLMARSH_SETTINGS_DIR").value_or(L"-"));
        EXPECT_TRUE(variable(L"QUILLMARSH_CACHE_DIR"));
        int level = -5;
        EXPECT_EQ(SUCCESS, mdlSystem_getCfgVarLevel(&level, L"_QUILLMARSH_CLIENT_VERSION"));
        EXPECT_EQ(CFGVAR_LEVEL_User, level);
        // the administration file was read after it
        EXPECT_EQ(L"1", variable(L"QM_ADMIN_READ").value_or(L"-"));
    }
}

// ---- helpers ----

TEST_F(ClientConfig, VersionNamesComeFromTheVariableThePathOrTheHighestFolder)
{
    const fs::path versions = temp.path() / "versions";
    const fs::path none = temp.path() / "none";
    for (const char* name : {"8", "10", "9a", "readme"})
        fs::create_directories(versions / name);
    for (const char* name : {"0", "beta"})
        fs::create_directories(none / name);
    std::ofstream(versions / "12") << "a file, not a version";

    wchar_t out[SERVERSETUP_MAX_VALUE + 1];
    EXPECT_EQ(QX_SUCCESS, serverSetup_getHighestVersionName(out, versions.wstring().c_str()));
    EXPECT_EQ("10", narrow(out));
    EXPECT_EQ(QX_ERROR, serverSetup_getHighestVersionName(out, none.wstring().c_str()));
    EXPECT_EQ(QX_ERROR, serverSetup_getHighestVersionName(out, (temp.path() / "missing").wstring().c_str()));

    struct PathCase
    {
        const wchar_t* binPath;
        int            status;
        const char*    version;
    } paths[] = {
        {L"/s/bin/P/80169/", QX_SUCCESS, "80169"},
        {L"C:\\s\\bin\\P\\80170", QX_SUCCESS, "80170"},
        {L"/", QX_ERROR, ""},
    };
    for (const PathCase& c : paths)
    {
        EXPECT_EQ(c.status, serverSetup_getDefaultVersionNameFromBinPath(out, c.binPath)) << narrow(c.binPath);
        EXPECT_EQ(c.version, narrow(out));
    }

    // the variable first, then the program folder, then the highest version folder
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultVersionName(out, L"QM_VERSION", L"/s/bin/P/7/", nullptr));
    EXPECT_EQ("7", narrow(out));
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultVersionName(out, L"QM_VERSION", nullptr, versions.wstring().c_str()));
    EXPECT_EQ("10", narrow(out));
    EXPECT_EQ(QX_ERROR, serverSetup_getDefaultVersionName(out, L"QM_VERSION", nullptr, nullptr));
    define(L"QM_VERSION", L"80169");
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultVersionName(out, L"QM_VERSION", L"/s/bin/P/7/", nullptr));
    EXPECT_EQ("80169", narrow(out));
}

TEST_F(ClientConfig, ProgramFoldersBelowTheServerAndTheClient)
{
    const std::string platformBin = server.string() + "/bin/" + platformName() + "/";
    wchar_t out[SERVERSETUP_MAX_VALUE + 1];

    // the highest version folder, then the version variable
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultServerBinPath(out, server.wstring().c_str()));
    EXPECT_EQ(platformBin + "80169/", narrow(out));
    define(L"_QUILLMARSH_SERVER_VERSION", L"80170");
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultServerBinPath(out, (server.wstring() + L"/").c_str()));
    EXPECT_EQ(platformBin + "80170/", narrow(out));

    // a program folder set by hand that exists is taken as it is
    define(L"QUILLMARSH_SERVER_BIN_PATH", (temp.path() / "handmade").wstring());
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultServerBinPath(out, server.wstring().c_str()));   // missing
    fs::create_directories(temp.path() / "handmade");
    EXPECT_EQ(QX_ERROR, serverSetup_getDefaultServerBinPath(out, server.wstring().c_str()));
    EXPECT_EQ((temp.path() / "handmade").string(), narrow(out));

    // a client without versions: the platform folder alone
    const fs::path client = temp.path() / "client";
    EXPECT_EQ(QX_ERROR, serverSetup_getDefaultClientBinPath(out, client.wstring().c_str()));
    EXPECT_EQ(client.string() + "/bin/" + platformName() + "/", narrow(out));
    fs::create_directories(client / "bin" / platformName() / "80168");
    EXPECT_EQ(QX_SUCCESS, serverSetup_getDefaultClientBinPath(out, client.wstring().c_str()));
    EXPECT_EQ(client.string() + "/bin/" + platformName() + "/80168/", narrow(out));
}

TEST_F(ClientConfig, FilesNamedAfterTheServerAndTheHost)
{
    char file[SERVERSETUP_MAX_PATH + 1];
    EXPECT_EQ(0, serverSetup_getDefaultServerMenuFile(file, SERVERSETUP_SERVER_DIR_VAR, "/srv/", "MicroStation"));
    EXPECT_STREQ("/srv/Menus\\MicroStation.menu", file);
    define(L"QUILLMARSH_SERVER_DIR", L"/x/");
    EXPECT_EQ(0, serverSetup_getDefaultServerMenuFile(file, SERVERSETUP_SERVER_DIR_VAR, "/srv/", "MicroStation"));
    EXPECT_STREQ("$(QUILLMARSH_SERVER_DIR)Menus\\MicroStation.menu", file);

    wchar_t appl[SERVERSETUP_MAX_PATH + 1];
    define(L"_USTN_APPL", L"/ws/appl/");
    EXPECT_EQ(0, serverSetup_getApplConfigFile(appl));
    EXPECT_EQ("/ws/appl/Quillmarsh.cfg", narrow(appl));
}

TEST(HostFiles, AQuotedStringStaysOneArgument)
{
    struct Case
    {
        const wchar_t* text;
        int            room;
        StatusInt      status;
        const wchar_t* expected;
    } cases[] = {
        {L"C:\\Program Files\\a.cfg", 64, SUCCESS, L"\"C:\\Program Files\\a.cfg\""},
        {L"say \"hi\"", 64, SUCCESS, L"\"say \"\"hi\"\"\""},
        {L"", 3, SUCCESS, L"\"\""},
        {L"abcd", 6, MDLERR_BADARG, L"abcd"},   // no room for the terminator: unchanged
    };
    for (const Case& c : cases)
    {
        wchar_t buffer[64];
        std::wcscpy(buffer, c.text);
        EXPECT_EQ(c.status, mdlFile_quoteString(buffer, c.room)) << narrow(c.text);
        EXPECT_EQ(std::wstring(c.expected), buffer);
    }
    EXPECT_EQ(MDLERR_BADARG, mdlFile_quoteString(nullptr, 10));
}

TEST(HostFiles, WorkspaceFoldersArePredefinedAndCanBeOverridden)
{
    hostTesting::resetCfgVars();
    for (const wchar_t* name : {L"_USTN_APPL", L"_USTN_SITE", L"_USTN_PROJECTDATA"})
    {
        WString value;
        int     level = 0;
        ASSERT_EQ(SUCCESS, mdlSystem_getCfgVar(&value, name)) << narrow(name);
        EXPECT_EQ(0u, std::wstring(value.c_str()).find(hostTesting::fromUtf8(hostTesting::hostConfigFolder())));
        EXPECT_EQ(SUCCESS, mdlSystem_getCfgVarLevel(&level, name));
        EXPECT_EQ(CFGVAR_LEVEL_Predefined, level);
    }
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_USTN_APPL", L"/mine/", CFGVAR_LEVEL_User));
    WString value;
    mdlSystem_getCfgVar(&value, L"_USTN_APPL");
    EXPECT_EQ(L"/mine/", std::wstring(value.c_str()));
    hostTesting::resetCfgVars();
}

// ---- dialog and restart prompts ----

TEST_F(ClientConfig, TheDialogsVersionItemsFollowTheLocalClientSwitch)
{
    struct Case
    {
        Int32       useLocal;
        bool        checkClient;
        bool        versionItems, changeButton;
        bool        checkAfter;
        const char* clientAfter;
    } cases[] = {
        {1, true, true, false, true, "80169"},    // updated automatically: the server's version
        {1, false, true, true, false, "80160"},   // chosen by hand
        {0, true, false, false, false, "80169"},  // no local copy: nothing to choose
    };
    MSDialog* db = mdlDialog_open(0, ADMIN_DIALOGID_ClientSettings);
    ASSERT_NE(nullptr, db);
    auto enabled = [db](Int32 id) {
        const int count = mdlDialog_itemGetCount(db);
        for (int i = 0; i < count; ++i)
            if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
                return mdlDialog_itemGetEnabledState(db, i);
        ADD_FAILURE() << "no item " << id;
        return false;
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.useLocal) + std::to_string(c.checkClient));
        DICTIONARY_SETTINGS_INSTALL& install = gSettings.dialog.install;
        install.iClientInstall = c.useLocal;
        install.bCheckClientUpdates = c.checkClient;
        std::strcpy(install.cServerVersionA, "80169");
        std::strcpy(install.cClientVersionA, "80160");
        serverConfig_updateDialog(db);
        EXPECT_EQ(c.versionItems, enabled(36438));
        EXPECT_EQ(c.versionItems, enabled(35586));
        EXPECT_EQ(c.changeButton, enabled(34451));
        EXPECT_EQ(c.checkAfter, install.bCheckClientUpdates);
        EXPECT_STREQ(c.clientAfter, install.cClientVersionA);
    }
    mdlDialog_closeCommandQueue(db);
    serverConfig_updateDialog(nullptr);   // nothing
}

TEST_F(ClientConfig, RestartPromptsAfterTheConfiguration)
{
    EXPECT_FALSE(serverConfig_restartQXPRequiredMsgBox());
    ASSERT_EQ(std::vector<int>{-119}, boxIds());
    EXPECT_EQ(L"Quillmarsh has been updated.\n\nThe new version will load the next time MicroStation is started.",
              box(-119)->text);
    EXPECT_EQ(MSGBOX_ICON_INFORMATION, box(-119)->icon);

    struct Case
    {
        int  answer;
        bool expected;
    } answers[] = {{ACTIONBUTTON_YES, true}, {ACTIONBUTTON_NO, false}};
    for (const Case& c : answers)
    {
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(c.expected, serverConfig_restartMSRequiredMsgBox());
        ASSERT_EQ(std::vector<int>{-97}, boxIds());
        EXPECT_EQ(L"The changes to Quillmarsh will not take effect until MicroStation is restarted.", box(-97)->text);
    }

    // after a configuration that ends at the prompts: Yes unloads and clears its flag; the
    // update notice keeps its flag for the run
    fs::create_directories(temp.path() / "Empty");
    struct Flow
    {
        int  answer;
        int  expected;
        bool pendingAfter;
    } flows[] = {{ACTIONBUTTON_YES, SERVERCONFIG_UNLOAD_SCHEDULED, false}, {ACTIONBUTTON_NO, SUCCESS, true}};
    for (const Flow& f : flows)
    {
        resetState();
        define(L"QUILLMARSH_SERVER_DIR", (temp.path() / "Empty").wstring() + L"/");
        hostTesting::pushModalStep(ADMIN_DIALOGID_ClientSettings, [](MSDialog*) {
            hostTesting::closeDialog(ADMIN_DIALOGID_ClientSettings, ACTIONBUTTON_OK);
        });
        gSettings.dialog.install.bManualUpdatePending = true;
        gSettings.dialog.install.bClientVersionChanged = true;
        hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the dialog's own warning
        hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the server path box
        hostTesting::pushAnswer(f.answer);
        EXPECT_EQ(f.expected, serverConfig_configure(false));
        EXPECT_EQ((std::vector<int>{-120, -97, -119}), boxIds());
        EXPECT_EQ(f.pendingAfter, gSettings.dialog.install.bManualUpdatePending);
        EXPECT_TRUE(gSettings.dialog.install.bClientVersionChanged);
    }
}

} // namespace clientconfigtest
