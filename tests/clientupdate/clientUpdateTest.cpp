// Client program-file updates from the server, the host application file's rewrite and the
// server version upgrade.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "admin.h"
#include "comLog.h"
#include "common/faultSweep.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "serverConfig.h"
#include "serverSetup.h"

// Drives the update, upgrade and settings code against a throwaway server and client folder and
// checks the files, variables, log text and recorded host events it leaves. A shared fixture
// writes those folders, defines the configuration variables and opens a log section; its settings
// live in the global gSettings, which it saves and puts back. Table tests call TearDown and SetUp
// again for a fresh case, and delete the files SetUp does not rewrite. Answers and modal dialog
// steps have to be queued before the call that asks for them. Log checks close the section first,
// so they come after the calls they examine.
extern "C" const MdlResourceTable mdlAppResources;

namespace clientupdatetest {

namespace fs = std::filesystem;

// Kept in sorted order, the order filesIn returns, since the tests compare a copied folder's
// listing with these same three names.
const char* const kProgramFiles[] = {"1.dll", "2.dll", "Quillmarsh.ma"};

// Reads in binary so that comparisons are byte for byte. A file that cannot be opened gives an
// empty string, so a test that must tell a missing file from an empty one has to ask fs::exists as
// well.
std::string slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The limit passed is one less than the zero-filled buffer's size, which leaves room for the
// terminator.
std::wstring qxTCharWide(const TChar* text)
{
    WChar wide[256] = L"";
    qxTChar_towcs(wide, text, 255);
    return wide;
}

// A missing folder and an empty one both give an empty list. The names are sorted because a
// directory iterator promises no order, and subfolders are listed along with files.
std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    if (fs::is_directory(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A server folder with two installed versions' configuration and the program files of
// 80169, and a client folder below a test home.
class ClientUpdate : public ::testing::Test
{
protected:
    // Must stay the first member: the paths below are built from it in declaration order, and it
    // is destroyed after them.
    qmtest::TempFolder          temp{"clientupdate"};
    // blanks in both, as in the default client folder
    fs::path                    server = temp / "Server Share";
    fs::path                    client = temp / "home" / "t" / "Quillmarsh Client";
    fs::path                    logs = temp / "logs";
    fs::path                    serverBin = server / "bin" / "P" / "80169";
    fs::path                    clientConfig = client / "Config" / "P.cfg";
    fs::path                    versionFile = server / "Config" / "Version.cfg";
    // These three copies are taken when the fixture is constructed, before SetUp changes the
    // globals. A test that runs TearDown and SetUp several times therefore still puts back the
    // values from before the test.
    DICTIONARY_SETTINGS_INSTALL install = gSettings.dialog.install;
    DICTIONARY_SETTINGS_LOG     log = gSettings.log;
    bool                        graphics = gSettings.graphicsMode;

    // Table tests call this again for each case. It truncates and rewrites the files it names, but
    // does not empty the client's bin folder, the log folder or anything a test added, so the
    // caller removes those between TearDown and this call.
    void SetUp() override
    {
        // The static initialiser runs once per process, so the application is attached and its
        // hooks are published a single time. Later calls only make the same application current
        // again.
        static MdlDescP app = [] {
            MdlDescP a = hostTesting::attachApplication(L"CLIENTUPDATETEST", &mdlAppResources);
            hostTesting::setCurrentApplication(a);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Makes the global reachable by name from the expressions that dialog items evaluate.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
            return a;
        }();
        hostTesting::setCurrentApplication(app);
        // Variables, queued answers, scripted dialog steps and recorded events are global. They
        // are cleared before anything is defined, so that an earlier case cannot answer this one's
        // questions or add to its events.
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearEvents();
        hostTesting::clearScript();

        // The folders come first because an output stream does not create the folders above its
        // file.
        fs::create_directories(serverBin);
        fs::create_directories(server / "Config");
        fs::create_directories(logs);
        fs::create_directories(clientConfig.parent_path());
        // Each file holds its own name, so a copy with the right name but another file's content
        // would show up in a comparison.
        for (const char* name : kProgramFiles)
            std::ofstream(serverBin / name) << "program " << name << "\n";
        std::ofstream(server / "Config" / "Global Configuration.cfg") << "# administration\n";
        std::ofstream(versionFile) << "_QUILLMARSH_SERVER_VERSION = 80169\n";
        // The client file starts one version behind the server's 80169. A case that ends with
        // 80169 here has had the line rewritten, and one that ends with 80168 has not.
        std::ofstream(clientConfig) << "QUILLMARSH_CHECK_SERVER_UPDATES = 1\n_QUILLMARSH_CLIENT_VERSION = 80168\n";

        // Defined before the log section is opened further down, so that the log goes to the
        // folder logText reads. The client version is not defined here; tests that need one call
        // clientVersion.
        define(L"QUILLMARSH_LOG_FILE_DIR", logs.wstring() + L"/");
        define(L"QUILLMARSH_SERVER_DIR", server.wstring() + L"/");
        define(L"QUILLMARSH_CLIENT_DIR", client.wstring() + L"/");
        define(L"QUILLMARSH_CURRENT_PLATFORM", L"P");
        define(L"QUILLMARSH_SERVER_BIN_PATH", serverBin.wstring() + L"/");
        define(L"_QUILLMARSH_SERVER_VERSION", L"80169");

        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.log.iDebugLevel = 2;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        DICTIONARY_SETTINGS_INSTALL& in = gSettings.dialog.install;
        in = DICTIONARY_SETTINGS_INSTALL{};
        // Client install with both update checks on is the starting point; a test switches off
        // what it wants to see skipped, after SetUp has returned.
        in.iClientInstall = 1;
        in.bCheckClientUpdates = true;
        in.bCheckServerUpdates = true;
        // The size limit cuts an overlong temporary path instead of writing past the array. The
        // trailing slash matches the folder variables defined above.
        std::snprintf(in.cClientDirA, sizeof in.cClientDirA, "%s/", client.string().c_str());
        std::snprintf(in.cServerDirA, sizeof in.cServerDirA, "%s/", server.string().c_str());
        // Opened last, once the settings and the log folder are in place. logText closes this
        // section by the same name.
        comLog_beginLog(TEXT("Start-up"), 0);
    }
    void TearDown() override
    {
        // A test may stop with sections still open, so they are ended one by one until the call no
        // longer returns 0. Otherwise the next SetUp would open its section inside an old one.
        while (comLog_endLog(TEXT("left open"), 0) == 0)
        {
        }
        // The file has to be closed before gSettings.log is overwritten below, because that
        // assignment drops the only pointer to it used here. Tests also delete the log folder
        // straight after TearDown.
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        gSettings.dialog.install = install;
        gSettings.log = log;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = 0;
    }

    // A failed ASSERT in a helper ends the helper only. The test is marked as failed but carries
    // on with the variable undefined.
    static void define(const wchar_t* name, const std::wstring& value, int level = CFGVAR_LEVEL_User,
                       bool locked = false)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), level, locked));
    }
    // Sets the version and the matching program folder together, so that the two agree: "80168"
    // gives the path client/bin/P/80168/. The folder itself is not created, since whether it
    // exists is what several cases vary.
    void clientVersion(const char* version)
    {
        define(L"_QUILLMARSH_CLIENT_VERSION", hostTesting::fromUtf8(version));
        define(L"QUILLMARSH_CLIENT_BIN_PATH", (client / "bin" / "P" / version).wstring() + L"/");
    }
    // ends the start-up section, which holds the numbered lines
    std::string logText() const
    {
        // Ending the section changes the log although the method is const. Tests call this several
        // times in a row, for the check and again for its failure message; the later calls find
        // the section already ended and just read the files.
        comLog_endLog(TEXT("Start-up"), 0);
        std::string text;
        // The files are joined in whatever order the iterator gives, so a search should stay
        // within one file's text and not rely on the order between files.
        for (const auto& entry : fs::directory_iterator(logs))
            text += slurp(entry.path());
        return text;
    }
    // A plain substring search, so a case can give just the telling part of a line. An empty
    // string is found in any log, which lets a table row say that it expects no particular line.
    bool logged(const std::string& line) const { return logText().find(line) != std::string::npos; }
    // Returns a marker for an undefined variable so that it differs from one defined as empty. In
    // that case the level is left untouched, which is why callers start it at -99, a value they
    // never expect.
    static std::wstring variable(const wchar_t* name, int* level = nullptr)
    {
        WString value;
        if (mdlSystem_getCfgVar(&value, name) != SUCCESS)
            return L"<undefined>";
        if (level)
            mdlSystem_getCfgVarLevel(level, name);
        return value.c_str();
    }
    static void choose(int choice)
    {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [choice](MSDialog*) {
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + choice,
                                      L"1");
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
        });
    }
    // Looks at the events recorded since the last SetUp, which clears them, so an earlier case's
    // dialog is not counted.
    static bool radioBoxOpened()
    {
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::DialogOpened && e.number == QXLIB_DIALOGID_MsgBoxRadio)
                return true;
        return false;
    }
    // The host application file below _USTN_APPL (defined here), the server's
    // networked-workspace file it includes (made here) and the text a rewrite gives it.
    struct ApplFile
    {
        fs::path    file, networked;
        std::string rewritten;
    };
    // Has to run after SetUp, whose reset drops the _USTN_APPL defined here. The application file
    // itself is not created: each test decides whether an old one exists.
    ApplFile hostApplicationFile()
    {
        const fs::path appl = temp / "appl";
        fs::create_directories(appl);
        define(L"_USTN_APPL", appl.wstring() + L"/", CFGVAR_LEVEL_Predefined);
        std::string format = hostTesting::toUtf8(qxTCharWide(qxMisc_getMSFormatString(true)));
        // The settings file's name cannot be a constant because it carries the host's format
        // string. Blanks become underscores, so a format "A B" gives "..._for_A_B.cfg".
        std::replace(format.begin(), format.end(), ' ', '_');
        // The variable reference and the backslash are literal text: the expected file holds the
        // unexpanded reference, while the path of the real file below is built from the server
        // folder.
        const std::string included = "$(QUILLMARSH_SERVER_DIR)Config\\Networked_Workspace_Settings_for_" + format + ".cfg";
        ApplFile out = {appl / "Quillmarsh.cfg", server / "Config" / ("Networked_Workspace_Settings_for_" + format + ".cfg"),
                        "#\n"
                        "# Include the template client configuration file located on the server, if it is found.\n"
                        "#\n"
                        "%if !defined (QUILLMARSH_SERVER_DIR)\n"
                        "\t%if exists (" + included + ")\n"
                        "\t\t%include " + included + "\n"
                        "\t%endif\n"
                        "%endif\n"};
        // Without this file the application file is not rewritten, as the "networked file missing"
        // case further down shows, so its content matters less than its presence.
        std::ofstream(out.networked) << "# n\n";
        return out;
    }
    // Gives number and argument in the order queued since the last SetUp, so comparing the whole
    // list also proves that nothing else was queued.
    static std::vector<std::pair<UInt64, std::wstring>> queuedCommands()
    {
        std::vector<std::pair<UInt64, std::wstring>> queued;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued)
                queued.emplace_back(e.number, e.text);
        return queued;
    }
};

// ---- client updates ----

TEST_F(ClientUpdate, ClientProgramFilesFollowTheServerVersion)
{
    // The rows separate two triggers. In the first the versions match but the client's folder is
    // missing, so files are copied and the configuration stays at 80168. In the last the folder
    // exists but 80168 differs from 80169, so files are copied and the line is rewritten. When the
    // destination already holds files, nothing is copied and only the configuration moves on.
    // QX_ERROR here also covers "nothing to do" and "skipped".
    struct Case
    {
        const char* name;
        const char* clientVersion;
        bool        clientBinExists;
        bool        destinationHoldsFile;   // the client's 80169 folder already holds a file
        bool        autoUpdate;
        int         result;
        const char* logLine;
        bool        copied;                 // the server's three files are in the client's 80169 folder
        const char* configVersion;          // the client version in the client configuration file
    } cases[] = {
        {"missing folder, auto-update on", "80169", false, false, true, 0, "Files successfully copied from '", true,
         "80168"},
        {"versions match", "80169", true, false, true, QX_ERROR, ") Server and client version match v80169.", false,
         "80168"},
        {"destination holds files", "80168", true, true, true, 0, "Destination files exist in '", false, "80169"},
        {"auto-update off, versions differ", "80168", false, false, false, QX_ERROR, "Client update skipped", false,
         "80168"},
        {"differing version, auto-update on", "80168", true, false, true, 0, "Config file successfully updated to "
                                                                             "version '80169'",
         true, "80169"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The log file must be closed before its folder is removed, and SetUp must run after the
        // removal to make the folder again. The client's bin folder goes too, or one case's copied
        // files would be the next one's "destination holds files".
        TearDown();
        fs::remove_all(client / "bin");
        fs::remove_all(logs);
        SetUp();
        // Comes after SetUp, whose reset of the variables would otherwise undo it; the same holds
        // for the update switch below.
        clientVersion(c.clientVersion);
        gSettings.dialog.install.bCheckClientUpdates = c.autoUpdate;
        fs::path clientBin = client / "bin" / "P" / c.clientVersion;
        fs::path destination = client / "bin" / "P" / "80169";
        if (c.clientBinExists)
            fs::create_directories(clientBin);
        if (c.destinationHoldsFile)
        {
            // The name is not among the server's three files, so a copy into this folder would
            // show as extra names beside it.
            fs::create_directories(destination);
            std::ofstream(destination / "old.dll") << "old";
        }

        Int32 step = 1;
        EXPECT_EQ(c.result, serverSetup_checkForUpdates(false, &step));
        EXPECT_TRUE(logged(c.logLine)) << logText();
        if (c.copied)
        {
            // The exact list proves that all three arrived and nothing else did; the content
            // comparison then shows that a file was really copied and not just created.
            EXPECT_EQ((std::vector<std::string>{"1.dll", "2.dll", "Quillmarsh.ma"}), filesIn(destination));
            EXPECT_EQ(slurp(serverBin / "Quillmarsh.ma"), slurp(destination / "Quillmarsh.ma"));
        }
        else
            EXPECT_EQ(c.destinationHoldsFile ? std::vector<std::string>{"old.dll"} : std::vector<std::string>{},
                      filesIn(destination));
        EXPECT_NE(std::string::npos,
                  slurp(clientConfig).find(std::string("_QUILLMARSH_CLIENT_VERSION = ") + c.configVersion))
            << slurp(clientConfig);
        // No folder of this name may be left behind, whichever way the case went.
        EXPECT_FALSE(fs::exists(client / "bin" / "P" / "80169.copying"));
    }
}

// One unreadable file out of three must undo the whole copy. The first call runs with 2.dll held
// and has to fail; the second runs after its release and has to deliver all three files.
TEST_F(ClientUpdate, ACopyThatFailsPartWayLeavesNothingAndTheNextUpdateCopiesAll)
{
    // graphical: the user cancels the copy's question; non-graphical: nobody answers, and
    // the copy gives up instead of asking for ever
    for (bool graphical : {true, false})
    {
        SCOPED_TRACE(graphical ? "graphical" : "non-graphical");
        TearDown();
        fs::remove_all(client / "bin");
        fs::remove_all(logs);
        SetUp();
        gSettings.graphicsMode = graphical;
        gSettings.iNonGraphical = graphical ? 0 : 1;
        // The client version equals the server's, so the missing client folder is the sole reason
        // to copy. An empty folder left by the failed copy would turn the second call into
        // "versions match", which returns QX_ERROR and copies nothing.
        clientVersion("80169");
        std::wstring held = (serverBin / "2.dll").wstring();
        hostTesting::setFileHeld(held, true);
        if (graphical)
            hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // the copy's question after the held file
        Int32 step = 1;
        EXPECT_NE(0, serverSetup_checkForUpdates(false, &step));
        // Released before any check, so that the second update can read the file and a failed
        // expectation does not leave it held.
        hostTesting::setFileHeld(held, false);
        fs::path destination = client / "bin" / "P" / "80169";
        // This list is empty for a missing folder too, so the result of the second call below is
        // what shows that the retry was not blocked.
        EXPECT_TRUE(filesIn(destination).empty());
        EXPECT_FALSE(fs::exists(client / "bin" / "P" / "80169.copying"));
        EXPECT_TRUE(logged("File copy failed to copy any files from '")) << logText();
        EXPECT_TRUE(logged("WARNING: Update unsuccessful"));

        EXPECT_EQ(0, serverSetup_checkForUpdates(false, &step));
        EXPECT_EQ((std::vector<std::string>{"1.dll", "2.dll", "Quillmarsh.ma"}), filesIn(destination));
        gSettings.iNonGraphical = 0;
    }
}

// Either program path being null is refused with QX_ERROR and a warning of its own in the log. The
// warnings are checked at the very end because reading the log closes the section they are written
// to.
TEST_F(ClientUpdate, UpdateArgumentsAndPathsAreChecked)
{
    std::wstring bin = serverBin.wstring() + L"/", config = clientConfig.wstring();
    EXPECT_EQ(QX_ERROR, serverSetup_updateAppFiles(nullptr, L"/c/bin/P/1/", config.c_str(), 1));
    EXPECT_EQ(QX_ERROR, serverSetup_updateAppFiles(bin.c_str(), nullptr, config.c_str(), 1));
    // An existing server folder without a bin folder below it, to show that existence alone is not
    // enough for a server path.
    fs::create_directories(server / "nobin");
    struct Case
    {
        std::wstring clientDir;
        std::wstring serverDir;   // empty: none given
        int          result;
    } cases[] = {
        {client.wstring(), L"", 0},
        {client.wstring() + L"/", server.wstring() + L"/", 0},
        {client.wstring(), (server / "nobin").wstring(), QX_ERROR},
        {(client / "missing").wstring(), L"", QX_ERROR},
        {(clientConfig).wstring(), L"", QX_ERROR},   // a file is not a folder
    };
    // The client folder exists because SetUp made the Config folder below it. A trailing slash
    // makes no difference, and an empty server entry is passed as null, which means that only the
    // client folder is judged.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, serverSetup_verifyPaths(c.clientDir.c_str(), c.serverDir.empty() ? nullptr
                                                                                              : c.serverDir.c_str()))
            << hostTesting::toUtf8(c.clientDir) << " " << hostTesting::toUtf8(c.serverDir);
    EXPECT_TRUE(logged("WARNING: server binary path was undefined"));
    EXPECT_TRUE(logged("WARNING: client binary path was undefined"));
}

TEST_F(ClientUpdate, NoServerProgramFolderMeansNothingToDo)
{
    mdlSystem_deleteCfgVar(L"QUILLMARSH_SERVER_BIN_PATH");
    // The versions differ, which would normally start a copy, so the undefined server program path
    // is what stops it. The null step pointer is accepted on this route.
    clientVersion("80168");
    EXPECT_EQ(QX_ERROR, serverSetup_checkForUpdates(true, nullptr));
    EXPECT_FALSE(fs::exists(client / "bin"));
}

// ---- server upgrade ----

TEST_F(ClientUpdate, TheServerIniAsksForTheUpgradeOnlyWithAutoPatchOne)
{
    // The value has to be 1 and has to stand in the Installer section: the same key under another
    // section does not count, and neither does 0 or a missing file.
    struct Case
    {
        const char* ini;   // null: no INI file
        bool        autoPatch;
    } cases[] = {
        {nullptr, false},
        {"[Installer]\nAutoPatchServer=1\n", true},
        {"[Installer]\nAutoPatchServer=0\n", false},
        {"[Other]\nAutoPatchServer=1\n", false},
    };
    for (const Case& c : cases)
    {
        // Removed for each case so that the row without an INI file cannot find the one from an
        // earlier row. Removing a file that is not there is not an error.
        fs::remove(server / "Config" / "MicroStation.INI");
        if (c.ini)
            std::ofstream(server / "Config" / "MicroStation.INI") << c.ini;
        EXPECT_EQ(c.autoPatch, serverConfig_isAutoPatchServer())
            << (c.ini ? c.ini : "none");
    }
}

// Runs the same upgrade from 80169 to 80170 twice, the second time with an external configuration
// file named by a variable. SetUp puts the server and client files back to their starting text in
// between, so each run has something to rewrite.
TEST_F(ClientUpdate, TheUpgradeRewritesTheVersionFiles)
{
    fs::path external = temp / "project" / "external.cfg";
    struct Case
    {
        const char* name;
        bool        externalFile;
    } cases[] = {{"server and client files", false}, {"and the external file", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        fs::remove_all(logs);
        SetUp();
        clientVersion("80169");
        fs::create_directories(client / "bin" / "P" / "80169");
        if (c.externalFile)
        {
            fs::create_directories(external.parent_path());
            std::ofstream(external) << "_QUILLMARSH_SERVER_VERSION = 80169\n";
            // Defining this variable is what brings the file into the upgrade. The first case
            // leaves it undefined.
            define(L"_QUILLMARSH_EXTERNAL_CONFIG_FILE", external.wstring());
        }
        // This buffer is both input and output: on success it holds the new version, as the string
        // comparison below checks.
        char current[64] = "80169";
        EXPECT_EQ(0, serverConfig_upgradeServerVersion(current, "80170", false, false));
        EXPECT_STREQ("80170", current);
        EXPECT_EQ("_QUILLMARSH_SERVER_VERSION = 80170\n", slurp(versionFile));
        // SetUp writes no server version line to the client file, so finding one here means that
        // the upgrade added it.
        EXPECT_NE(std::string::npos, slurp(clientConfig).find("_QUILLMARSH_SERVER_VERSION = 80170"));
        int level = -99;
        // The variable must change in the running session as well as in the files, and stay at the
        // user level it was defined at.
        EXPECT_EQ(L"80170", variable(L"_QUILLMARSH_SERVER_VERSION", &level));
        EXPECT_EQ(CFGVAR_LEVEL_User, level);
        EXPECT_TRUE(gSettings.dialog.install.bClientVersionChanged);
        if (c.externalFile)
        {
            EXPECT_EQ("_QUILLMARSH_SERVER_VERSION = 80170\n", slurp(external));
            EXPECT_TRUE(logged("External Config file '" + external.string() + "' update to 80170 successful."));
        }
        // the section is closed under the name it was opened with
        EXPECT_TRUE(logged("***** Begin log 'Update Server Version' *****"));
        EXPECT_TRUE(logged("***** End log 'Update Server Version' *****")) << logText();
    }
}

TEST_F(ClientUpdate, ALockedVersionAboveTheUserFilesIsLeftToTheUser)
{
    // The leading comment line lets the test see that a rewrite changes the version line and keeps
    // the rest of the user's file.
    fs::path userCfg = temp / "user.ucf";
    std::ofstream(userCfg) << "# user\n_QUILLMARSH_SERVER_VERSION = 80169\n";
    define(L"_USTN_USERCFG", userCfg.wstring(), CFGVAR_LEVEL_System);
    clientVersion("80169");

    // at the user level: the user's file is offered and rewritten on the first choice
    mdlSystem_deleteCfgVar(L"_QUILLMARSH_SERVER_VERSION");
    // The variable is deleted above and defined again because SetUp had defined it unlocked. The
    // lock is what makes the upgrade ask about the user's file.
    define(L"_QUILLMARSH_SERVER_VERSION", L"80169", CFGVAR_LEVEL_User, true);
    std::wstring title, message;
    // The step runs inside the upgrade call below and copies the dialog's texts while it is open.
    // It presses OK without setting a radio button, which takes the first choice, the rewrite.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
        title = QXLIB_DIALOG_msgBoxState.title;
        message = QXLIB_DIALOG_msgBoxState.message;
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
    });
    char current[64] = "80169";
    EXPECT_EQ(0, serverConfig_upgradeServerVersion(current, "80170", false, false));
    EXPECT_EQ(L"Configuration File Options", title);
    EXPECT_EQ(L"WARNING: The configuration variable '_QUILLMARSH_SERVER_VERSION' is currently set at the User level "
              L"in configuration file:\n\n '" + userCfg.wstring() +
                  L"'\n\nThe variable will need to be set in order to work for this workspace user. What do you wish "
                  L"to do?",
              message);
    EXPECT_EQ("# user\n_QUILLMARSH_SERVER_VERSION = 80170\n", slurp(userCfg));
    EXPECT_TRUE(logged("Server version variable detected at level 6."));
    EXPECT_TRUE(logged("User Config file '" + userCfg.string() + "' update to 80170 successful."));
    // The user's file was rewritten, so nothing is left to do by hand. The second half expects the
    // opposite.
    EXPECT_FALSE(gSettings.dialog.install.bManualUpdatePending);

    // at level 4 nothing can be rewritten: the user is told to do it by hand
    hostTesting::resetCfgVars();
    SetUp();
    clientVersion("80169");
    mdlSystem_deleteCfgVar(L"_QUILLMARSH_SERVER_VERSION");
    // Same locked variable, but at a level above which no file is offered for rewriting. No dialog
    // step is queued, so this route has to manage with a plain warning box.
    define(L"_QUILLMARSH_SERVER_VERSION", L"80169", CFGVAR_LEVEL_WorkSet, true);
    hostTesting::clearMessageBoxes();
    // The first upgrade left 80170 in the buffer, so it needs the old version again to make the
    // second one a real change.
    std::strcpy(current, "80169");
    // Still returns 0: having to edit a file by hand is reported through the pending flag, the
    // warning and the log, not as a failure.
    EXPECT_EQ(0, serverConfig_upgradeServerVersion(current, "80170", false, false));
    EXPECT_TRUE(gSettings.dialog.install.bManualUpdatePending);
    bool warned = false;
    // Other boxes may have been shown as well, so it is enough that one has both this number and
    // this exact text.
    for (const auto& box : hostTesting::messageBoxes())
        warned = warned || (box.id == -119 &&
                            box.text == L"WARNING: The configuration variable '_QUILLMARSH_SERVER_VERSION' is currently "
                                        L"set at the WorkSet level. You will need to open the configuration file "
                                        L"manually and set the version using a text editor.");
    EXPECT_TRUE(warned);
    EXPECT_TRUE(logged("User has to upgrade Server version 80170 manually"));
}

TEST_F(ClientUpdate, TheOtherChoicesForALockedUserVersionLeaveTheFileToTheUser)
{
    // The folder name contains a blank on purpose of the table below: the edit command's argument
    // is quoted, while the explorer command gets the bare path.
    fs::path userCfg = temp / "user files" / "user.ucf";
    struct Case
    {
        const char* name;
        int         choice;        // -1: Cancel
        UInt64      command;       // 0: none queued
        std::wstring argument;
        bool        manual;        // the host must be restarted
        bool        note;          // the external-file note is shown
    } cases[] = {
        {"edit", 1, 0x0306000000000000ULL, L"\"" + userCfg.wstring() + L"\"", true, false},
        {"explorer", 2, 0x030F070000000000ULL, userCfg.wstring(), true, true},
        {"cancel", -1, 0, L"", false, true},
    };
    // For all three choices the upgrade returns 0 and the user's file keeps 80169. They differ in
    // the queued command, the pending flag and the note: cancelling queues nothing and leaves the
    // flag clear, yet still shows the note.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        fs::create_directories(userCfg.parent_path());
        std::ofstream(userCfg) << "_QUILLMARSH_SERVER_VERSION = 80169\n";
        define(L"_USTN_USERCFG", userCfg.wstring(), CFGVAR_LEVEL_System);
        clientVersion("80169");
        mdlSystem_deleteCfgVar(L"_QUILLMARSH_SERVER_VERSION");
        define(L"_QUILLMARSH_SERVER_VERSION", L"80169", CFGVAR_LEVEL_User, true);
        // Capturing the case by reference is fine because the step runs during the upgrade call of
        // the same loop pass.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
            if (c.choice >= 0)
            {
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton,
                                          QXLIB_ITEMID_MsgBoxRadio1 + c.choice, L"1");
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
            }
            else
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel);
        });
        char current[64] = "80169";
        EXPECT_EQ(0, serverConfig_upgradeServerVersion(current, "80170", false, false));
        EXPECT_EQ("_QUILLMARSH_SERVER_VERSION = 80169\n", slurp(userCfg));
        auto queued = queuedCommands();
        if (c.command)
            EXPECT_EQ((std::vector<std::pair<UInt64, std::wstring>>{{c.command, c.argument}}), queued);
        else
            EXPECT_TRUE(queued.empty());
        EXPECT_EQ(c.manual, gSettings.dialog.install.bManualUpdatePending);
        bool noted = false;
        for (const auto& box : hostTesting::messageBoxes())
            noted = noted || box.text.find(L"NOTE: To automatically update an external configuration file") == 0;
        EXPECT_EQ(c.note, noted);
    }
}

TEST_F(ClientUpdate, CancellingARewriteFailsTheUpgrade)
{
    // a version file below a plain file cannot be written, even by root
    std::ofstream(temp / "plain") << "x";
    // Moves the server folder to a plain file, so the version file's path would need folders below
    // something that is not a folder. The real Version.cfg made by SetUp is not involved.
    define(L"QUILLMARSH_SERVER_DIR", (temp / "plain").wstring() + L"/");
    clientVersion("80169");
    // Queued before the call, to answer the question that follows the failed write. Cancelling is
    // what turns the failed write into a failed upgrade.
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    char current[64] = "80169";
    EXPECT_EQ(QX_ERROR, serverConfig_upgradeServerVersion(current, "80170", false, false));
    EXPECT_TRUE(logged("Config file update to 80170 failed: could not rewrite file: '"));
    bool asked = false;
    for (const auto& box : hostTesting::messageBoxes())
        asked = asked || (box.id == -112 &&
                          box.text.find(L"Warning: couldn't write to the server global configuration file:") == 0);
    EXPECT_TRUE(asked);
    // A null current version is refused with an error before it could be compared or written to.
    EXPECT_EQ(QX_ERROR, serverConfig_upgradeServerVersion(nullptr, "1", false, false));
}

// ---- the host application file and the check for a newer server version ----
// They need the application file's name and the highest installed version, whose interim
// entries report failure here: enable them when those helpers are in.

TEST_F(ClientUpdate, TheHostApplicationFileIncludesTheServerSettings)
{
    fs::path appl = temp / "appl";
    fs::create_directories(appl);
    define(L"_USTN_APPL", appl.wstring() + L"/", CFGVAR_LEVEL_Predefined);
    fs::path applFile = appl / "Quillmarsh.cfg";
    std::string format = hostTesting::toUtf8(qxTCharWide(qxMisc_getMSFormatString(true)));
    std::replace(format.begin(), format.end(), ' ', '_');
    std::string networked = "$(QUILLMARSH_SERVER_DIR)Config\\Networked_Workspace_Settings_for_" + format + ".cfg";
    const std::string rewritten = "#\n"
                                  "# Include the template client configuration file located on the server, if it is "
                                  "found.\n"
                                  "#\n"
                                  "%if !defined (QUILLMARSH_SERVER_DIR)\n"
                                  "\t%if exists (" + networked + ")\n"
                                  "\t\t%include " + networked + "\n"
                                  "\t%endif\n"
                                  "%endif\n";
    const std::string old = "# old\n";
    // The limit lies between the first two rows: client version 60499 has its file rewritten,
    // 60500 keeps the old text. A missing file is not created while the client folder is defined,
    // and without the server's networked file the old text stays and the log says why.
    struct Case
    {
        const char* name;
        const char* clientVersion;   // null: undefined
        bool        applExists, networkedExists;
        std::string expected;        // empty: the file stays missing
        const char* logLine;
    } cases[] = {
        {"old client version", "60499", true, true, rewritten, ") Application config file at '"},
        {"new client version", "60500", true, true, old, ". Current client version is version: 60500."},
        {"missing, folders defined", nullptr, false, true, "", ""},
        {"networked file missing", "60499", true, false, old, "could not be located. Configuration file '"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        // SetUp knows nothing of these two files, so they are removed here and made again only
        // when the row asks for them.
        fs::remove(applFile);
        fs::remove(server / "Config" / ("Networked_Workspace_Settings_for_" + format + ".cfg"));
        fs::remove_all(logs);
        SetUp();
        // Repeated for each case because SetUp resets all variables.
        define(L"_USTN_APPL", appl.wstring() + L"/", CFGVAR_LEVEL_Predefined);
        if (c.clientVersion)
            define(L"_QUILLMARSH_CLIENT_VERSION", hostTesting::fromUtf8(c.clientVersion));
        if (c.applExists)
            std::ofstream(applFile) << old;
        if (c.networkedExists)
            std::ofstream(server / "Config" / ("Networked_Workspace_Settings_for_" + format + ".cfg")) << "# n\n";
        Int32 step = 1;
        // The result is ignored because it reports on the program files, which these rows do not
        // set up; the application file is judged by its content.
        serverSetup_checkForUpdates(false, &step);
        EXPECT_EQ(c.expected, fs::exists(applFile) ? slurp(applFile) : std::string());
        EXPECT_TRUE(logged(c.logLine)) << logText();
    }
}

// An application folder whose file name reaches past the longest path: the file is not
// named at all, so the file its cut name would be is left alone.
TEST_F(ClientUpdate, AnApplicationFileNameTooLongIsRefusedNotCut)
{
    const std::wstring tail = L"/Quillmarsh.cfg";
    const std::wstring base = (temp / "").wstring();
    // The padding makes the whole name one character longer than the limit. With a limit of 260
    // and a base of 40, the 15 characters of the tail leave 261 - 15 - 40 = 206 letters, and 40 +
    // 206 + 15 = 261. The base has to be short enough for this unsigned subtraction not to wrap.
    const fs::path appl = base + std::wstring(SERVERSETUP_MAX_PATH + 1 - tail.size() - base.size(), L'a');
    fs::create_directories(appl);
    const std::wstring whole = appl.wstring() + tail;
    // Fatal on purpose, since the cut name below is only right when the length is exactly one over
    // the limit.
    ASSERT_EQ(size_t(SERVERSETUP_MAX_PATH + 1), whole.size());
    const fs::path cutName = whole.substr(0, SERVERSETUP_MAX_PATH);   // ".../Quillmarsh.cf"
    std::ofstream(cutName) << "# someone else's\n";
    std::string format = hostTesting::toUtf8(qxTCharWide(qxMisc_getMSFormatString(true)));
    std::replace(format.begin(), format.end(), ' ', '_');
    std::ofstream(server / "Config" / ("Networked_Workspace_Settings_for_" + format + ".cfg")) << "# n\n";
    define(L"_USTN_APPL", appl.wstring() + L"/", CFGVAR_LEVEL_Predefined);
    // An old client version and the networked file above make a rewrite due, so the name's length
    // is the one thing that can prevent it.
    define(L"_QUILLMARSH_CLIENT_VERSION", L"60499");

    // Starts non-empty so that the check below proves that the function cleared the buffer on
    // failure and did not merely leave it alone.
    wchar_t name[SERVERSETUP_MAX_PATH + 1] = L"x";
    EXPECT_EQ(QX_ERROR, serverSetup_getApplConfigFile(name));
    EXPECT_STREQ(L"", name);
    Int32 step = 1;
    serverSetup_checkForUpdates(false, &step);
    EXPECT_EQ("# someone else's\n", slurp(cutName));
    EXPECT_FALSE(fs::exists(whole));
    EXPECT_TRUE(logged("cannot be named")) << logText();
}

// A rewrite over an old host application file keeps that file's permissions (it may be
// shared by the computer's users), a new file gets those any new file there has; nothing is
// left beside it.
TEST_F(ClientUpdate, TheHostApplicationFileKeepsItsPermissions)
{
    // The mask can only be read by setting it, so it is set to 0 and put back at once. No file may
    // be created between the two calls, or it would get wider permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case
    {
        const char* what;
        int         before;   // -1: no file (then written only while the client folder is undefined)
        int         after;
    } cases[] = {
        {"a shared file", 0664, 0664},
        {"a group's file", 0640, 0640},
        {"a new file", -1, int(0666 & ~mask)},
    };
    // The loop below does not call SetUp again, so this one definition of the application folder
    // serves all three cases.
    const ApplFile appl = hostApplicationFile();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Defined anew in each pass because the case without a file deletes it.
        define(L"QUILLMARSH_CLIENT_DIR", client.wstring() + L"/");
        fs::remove(appl.file);
        if (c.before >= 0)
        {
            std::ofstream(appl.file) << "# old\n";
            // Set explicitly because the stream creates the file under the process mask: with a
            // mask of 022, asking for 0664 at creation would give 0644.
            fs::permissions(appl.file, fs::perms(c.before));
        }
        else
            mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
        Int32 step = 1;
        serverSetup_checkForUpdates(false, &step);
        EXPECT_EQ(appl.rewritten, slurp(appl.file));
        // The file type is left out by the mask. For the new file, a process mask of 022 gives
        // 0666 & ~022 = 0644.
        EXPECT_EQ(fs::perms(c.after), fs::status(appl.file).permissions() & fs::perms::mask);
        // The application file has to be alone in its folder, so a temporary file left by the
        // rewrite would fail this.
        EXPECT_EQ((std::vector<std::string>{"Quillmarsh.cfg"}), filesIn(appl.file.parent_path()));
    }
}

// A rewrite of the host application file that fails at its create, its write or its rename
// is logged as an error naming the file, which stays as it was with nothing beside it.
TEST_F(ClientUpdate, AFailedRewriteOfTheHostApplicationFileIsLoggedAndChangesNothing)
{
    const struct
    {
        const char*        what;
        unsigned           kind;
        hostTesting::Fault fault;
    } cases[] = {
        {"create", hostTesting::FaultCreate, hostTesting::Fault::AccessDenied},
        {"write", hostTesting::FaultWrite, hostTesting::Fault::DiskFull},
        {"rename", hostTesting::FaultRename, hostTesting::Fault::Sharing},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        TearDown();
        fs::remove_all(logs);
        SetUp();
        // Called after SetUp in each pass, because the reset there drops the application folder's
        // variable and the networked file is needed for a rewrite to be tried at all.
        const ApplFile appl = hostApplicationFile();
        std::ofstream(appl.file) << "# old\n";
        // Armed after the old file is written and disarmed before the results are read, so that
        // the fault falls within the start-up check and not on the test's own files.
        hostTesting::armFaults(1, c.fault, c.kind);
        Int32 step = 1;
        serverSetup_checkForUpdates(false, &step);
        hostTesting::disarmFaults();
        EXPECT_EQ("# old\n", slurp(appl.file));
        EXPECT_EQ((std::vector<std::string>{"Quillmarsh.cfg"}), filesIn(appl.file.parent_path()));
        EXPECT_TRUE(logged(") ERROR: Application config file '" + appl.file.string() + "' could not be written."))
            << logText();
    }
}

// The rewrite swept over the stand-in's injected faults, over an old file and as a new one:
// the new file whole, or the old one byte for byte (or none) with nothing beside it; ended
// at each call, the next start finds old or new and leaves nothing beside. The start-up
// reports a failed rewrite only in its log (checked above), so a run counts as done when
// the file holds the new text.
TEST_F(ClientUpdate, EveryWriteOfTheHostApplicationFileSurvivesItsFailureAndItsInterruption)
{
    const ApplFile appl = hostApplicationFile();
    // Only the application folder is watched, so changes to the logs or the client folder do not
    // count as leftovers of the rewrite.
    const std::vector<fs::path> watched = {appl.file.parent_path()};
    // Existence is checked first because slurp returns an empty string for a missing file.
    // Anything but the complete new text counts as not done.
    const auto rewrite = [&] {
        Int32 step = 1;
        serverSetup_checkForUpdates(false, &step);
        return fs::exists(appl.file) && slurp(appl.file) == appl.rewritten;
    };
    qmtest::SweepJob jobs[] = {
        {"over an old file", watched,
         [&] {
             // The preparation puts back the variable that the other job deletes and resets the
             // folder to the single old file, so each run starts from the same state.
             define(L"QUILLMARSH_CLIENT_DIR", client.wstring() + L"/");
             qmtest::restore(watched, {{appl.file.string(), "# old\n"}});
         },
         rewrite},
        {"a new file", watched,
         [&] {
             // With the client folder undefined a missing application file is written, which is
             // the route this job needs; the watched folder starts empty.
             mdlSystem_deleteCfgVar(L"QUILLMARSH_CLIENT_DIR");
             qmtest::restore(watched, {});
         },
         rewrite},
    };
    for (qmtest::SweepJob& job : jobs)
        EXPECT_GT(qmtest::sweep(job), 1u);
}

TEST_F(ClientUpdate, ANewerServerVersionIsOfferedToTheAdministrator)
{
    fs::create_directories(server / "bin" / "P" / "80170");
    // Choosing the upgrade only queues it, so the result is 1 but the version file still says
    // 80169. "Not now" switches the check off as a variable and leaves the file at 1, while
    // "never" writes 0 to the client file as well. Cancelling changes neither, so the question can
    // come again.
    struct Case
    {
        const char* name;
        int         choice;           // -1: Cancel
        int         result;
        bool        upgradeQueued;
        bool        definedOff;       // QUILLMARSH_CHECK_SERVER_UPDATES "0" at level 1
        bool        writtenOff;       // ... and in the client configuration file
    } cases[] = {
        {"upgrade now", 0, 1, true, false, false},
        {"not now", 1, 0, false, true, false},
        {"never", 2, 0, false, true, true},
        {"cancelled", -1, 0, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // The presence of this folder is what makes 80170 an installed version; nothing else names
        // it.
        fs::create_directories(server / "bin" / "P" / "80170");
        std::wstring title;
        if (c.choice >= 0)
            hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
                title = QXLIB_DIALOG_msgBoxState.title;
                hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton,
                                          QXLIB_ITEMID_MsgBoxRadio1 + c.choice, L"1");
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxOK);
            });
        else
            hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [&](MSDialog*) {
                // The title is captured on this route too, so the check below proves that the
                // question was shown even when it is cancelled.
                title = QXLIB_DIALOG_msgBoxState.title;
                hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio, QXLIB_ITEMID_MsgBoxCancel);
            });
        EXPECT_EQ(c.result, serverConfig_checkForNewerServerVersions());
        EXPECT_EQ(L"Server Upgrade Available", title);
        EXPECT_STREQ("80169", gSettings.dialog.install.cServerVersionA);
        EXPECT_STREQ("80170", gSettings.dialog.install.cNewServerVersionA);
        auto queued = queuedCommands();
        // Compares two truth values: the row that upgrades must have queued exactly this one
        // command with argument "1", and the others must not have.
        EXPECT_EQ(c.upgradeQueued, (queued == std::vector<std::pair<UInt64, std::wstring>>{{0x0319090000000000ULL,
                                                                                            L"1"}}));
        int level = -99;
        std::wstring value = variable(L"QUILLMARSH_CHECK_SERVER_UPDATES", &level);
        // Both value and level have to match, because a "0" at another level would not be the one
        // set by the answer.
        EXPECT_EQ(c.definedOff, value == L"0" && level == CFGVAR_LEVEL_Application);
        EXPECT_EQ(c.writtenOff, slurp(clientConfig).find("QUILLMARSH_CHECK_SERVER_UPDATES = 0") != std::string::npos);
        EXPECT_EQ("_QUILLMARSH_SERVER_VERSION = 80169\n", slurp(versionFile));
    }
}

TEST_F(ClientUpdate, TheServerIniUpgradesWithoutAsking)
{
    fs::create_directories(server / "bin" / "P" / "80170");
    clientVersion("80169");
    fs::create_directories(client / "bin" / "P" / "80169");
    std::ofstream(server / "Config" / "MicroStation.INI") << "[Installer]\nAutoPatchServer=1\n";
    // Returns 1 as the accepted offer does, but here the version file is rewritten within the call
    // and no question or box appears.
    EXPECT_EQ(1, serverConfig_checkForNewerServerVersions());
    EXPECT_FALSE(radioBoxOpened());
    EXPECT_EQ("_QUILLMARSH_SERVER_VERSION = 80170\n", slurp(versionFile));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());   // no restart prompt

    // switched off: no question, nothing changes
    TearDown();
    SetUp();
    // SetUp does not remove the INI file, which would upgrade without asking. The 80170 folder is
    // still there and the version file is back at 80169, so the variable below is the one reason
    // for the result 0.
    fs::remove(server / "Config" / "MicroStation.INI");
    define(L"QUILLMARSH_CHECK_SERVER_UPDATES", L"0");
    EXPECT_EQ(0, serverConfig_checkForNewerServerVersions());
    EXPECT_FALSE(radioBoxOpened());
}

} // namespace clientupdatetest
