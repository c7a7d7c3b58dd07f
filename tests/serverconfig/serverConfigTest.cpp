// The administration configuration read at start-up, and the names of the client's and
// the server's configuration files.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "comLog.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "serverConfig.h"
#include "serverSetup.h"

namespace {

namespace fs = std::filesystem;

// Checks how the names of the server's and client's configuration files are built, and how the
// administration files are read into configuration variables. The path tests define variables,
// call the function on a prefilled buffer and compare code and text. The reading tests write files
// to a temporary folder, call serverConfig_readAdminConfig and compare its result with the step
// counter, the log, the message boxes and the settings. The log is opened in SetUp and ended by
// numberedLines, which therefore has to come after the read. Variables, boxes and gSettings are
// shared by the process, so the fixtures reset what they use.
void defineUser(const wchar_t* name, const std::wstring& value)
{
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value.c_str(), CFGVAR_LEVEL_User));
}

// Gives a marker text for a variable that cannot be read, so that a missing one differs from one
// defined as empty.
std::wstring cfgValue(const wchar_t* name)
{
    WString v;
    return mdlSystem_getCfgVar(&v, name) == SUCCESS ? std::wstring(v) : L"<undefined>";
}

struct ServerSetupPaths : ::testing::Test
{
    void SetUp() override { hostTesting::resetCfgVars(); }
    void TearDown() override { hostTesting::resetCfgVars(); }
};

TEST_F(ServerSetupPaths, ServerConfigFileNamesTheVariableOnlyWhileItIsDefined)
{
    const std::string longName(300, 'n');
    // "/srv/Config\" takes 12 characters and ".cfg" 4, so a name of SERVERSETUP_MAX_PATH - 16
    // fills the path to exactly the maximum.
    const std::string fitting(SERVERSETUP_MAX_PATH - 16, 'n');   // 255 with its folder
    const std::string over = fitting + "n";
    struct Case
    {
        bool        defined;
        const char* dir;
        const char* name;
        // Empty stands for failure: the call must return QX_ERROR and leave an empty string.
        std::string expected;
    } cases[] = {
        {true, "/srv/qm/", "Version", "$(QUILLMARSH_SERVER_DIR)Config\\Version.cfg"},
        {false, "/srv/qm/", "Version", "/srv/qm/Config\\Version.cfg"},
        {false, "/srv/qm/", "Global Configuration", "/srv/qm/Config\\Global Configuration.cfg"},
        {false, nullptr, "Version", "Config\\Version.cfg"},
        // a path that fits exactly is whole; one character more names no file, never a cut one
        {false, "/srv/", fitting.c_str(), "/srv/Config\\" + fitting + ".cfg"},
        {false, "/srv/", over.c_str(), ""},
        {false, "/srv/", longName.c_str(), ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected.substr(0, 40));
        hostTesting::resetCfgVars();
        // The value /elsewhere/ appears in no expected path: while the variable is defined, the
        // result holds the reference $(QUILLMARSH_SERVER_DIR) itself, and the folder argument is
        // not used.
        if (c.defined)
            defineUser(L"QUILLMARSH_SERVER_DIR", L"/elsewhere/");
        // One element more than the longest path, for the terminator. The filler text shows that a
        // failing call empties the buffer and does not just leave it alone.
        char out[SERVERSETUP_MAX_PATH + 1] = "unchanged";
        EXPECT_EQ(c.expected.empty() ? QX_ERROR : 0,
                  serverSetup_getDefaultServerConfigFile(out, SERVERSETUP_SERVER_DIR_VAR, c.dir, c.name));
        EXPECT_EQ(c.expected, out);
    }
}

TEST_F(ServerSetupPaths, ClientConfigFileIsExpandedBelowTheClientFolder)
{
    const std::string longDir = "/" + std::string(299, 'd');
    const std::wstring longWide(longDir.begin(), longDir.end());
    // "/Config\Linux64.cfg" adds 19 characters to the slash and SERVERSETUP_MAX_PATH - 20 letters
    // here, which again makes exactly the maximum.
    const std::string fitting = "/" + std::string(SERVERSETUP_MAX_PATH - 20, 'd');   // 255 with its file
    const std::string over = fitting + "d";
    struct Case
    {
        const wchar_t* clientVariable;   // null: undefined
        // A folder without a closing separator gets a slash, so /opt/client becomes
        // /opt/client/Config\Linux64.cfg. One that ends in a slash or a backslash is used as it
        // stands.
        const char*    clientDir;        // null: the variable
        std::string    expected;
    } cases[] = {
        {L"/home/u/client/", nullptr, "/home/u/client/Config\\Linux64.cfg"},
        {nullptr, "/opt/client", "/opt/client/Config\\Linux64.cfg"},
        {nullptr, "/opt/client/", "/opt/client/Config\\Linux64.cfg"},
        {L"/home/u/client/", "/opt/client\\", "/opt/client\\Config\\Linux64.cfg"},   // the argument wins
        {nullptr, nullptr, "Config\\Linux64.cfg"},                                     // undefined: expands to nothing
        // a path that fits exactly is whole; one character more names no file
        {nullptr, fitting.c_str(), fitting + "/Config\\Linux64.cfg"},
        {nullptr, over.c_str(), ""},
        {nullptr, longDir.c_str(), ""},
        {longWide.c_str(), nullptr, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected.substr(0, 40));
        hostTesting::resetCfgVars();
        defineUser(L"QUILLMARSH_CURRENT_PLATFORM", L"Linux64");
        if (c.clientVariable)
            defineUser(L"QUILLMARSH_CLIENT_DIR", c.clientVariable);
        char out[SERVERSETUP_MAX_PATH + 1] = "unchanged";
        EXPECT_EQ(c.expected.empty() ? QX_ERROR : 0, serverSetup_getClientConfigFile(out, c.clientDir));
        EXPECT_EQ(c.expected, out);
    }
}

// Gives each test its own folder, an open log and cleared settings.
// MissingFilesAndFailuresAreLoggedAndShown calls TearDown and SetUp again between its cases, so
// both have to work when repeated within one test.
class AdminConfig : public ::testing::Test
{
protected:
    qmtest::TempFolder temp{"adminconfig"};
    fs::path           dir = temp.path();
    std::wstring       config = (dir / "Global Configuration.cfg").wstring();
    std::wstring       version = (dir / "Version.cfg").wstring();
    std::wstring       templ = (dir / "Bentley_Platforms_Template.cfg").wstring();

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        defineUser(L"QUILLMARSH_LOG_FILE_DIR", (dir / "Log Files").wstring());
        defineUser(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", L"2");
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        // Zero differs from the 250 in the test files, so this field shows whether the variables
        // were read again.
        gSettings.config.dMaxErrorScale = 0;
        gSettings.graphicsMode = true;   // boxes are shown, not only logged
        comLog_beginLog(TEXT("Admin"), 0);
        gSettings.log.iDebugLevel = 2;
    }
    void TearDown() override
    {
        // Ends logs until the call reports that none is left. A test that used numberedLines has
        // already ended its log, while one that stopped early has not.
        while (comLog_endLog(TEXT("left open"), 0) == 0)
        {
        }
        comConfig_freeVariables(&gSettings);
        gSettings.graphicsMode = false;
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
    }

    static void write(const std::wstring& path, const std::string& text)
    {
        // Binary mode keeps the line ends as given, and the temporary stream closes at the end of
        // the statement, so the text is in the file before it is read.
        std::ofstream(fs::path(path), std::ios::binary) << text;
    }
    // the log's numbered lines from the first one on, without their times
    std::vector<std::string> numberedLines()
    {
        // Ends the log before its file is read, so lines written after this call are not part of
        // the result.
        comLog_endLog(TEXT("Admin"), 0);
        std::ifstream           in(dir / "Log Files" / "General.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
        {
            // Keeps what follows the first "> " if a ") " comes after it: a line ending in "> 4)
            // Found config file 'x'" gives "4) Found config file 'x'". Lines without a number are
            // left out.
            size_t at = line.find("> ");
            if (at != std::string::npos && line.find(") ", at) != std::string::npos)
                lines.push_back(line.substr(at + 2));
        }
        return lines;
    }
    std::vector<std::wstring> boxTexts() const
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(std::to_wstring(box.id) + L" " + box.text);
        return texts;
    }
    // Cuts each wide character to one char, which is right for ASCII text only; the paths compared
    // here must be ASCII too.
    static std::string narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }
};

TEST_F(AdminConfig, BothFilesAreProcessedAtTheirLevelsAndTheVariablesReread)
{
    // Each file defines a variable that the other does not, so the levels checked below show that
    // the administration file goes in at application level and the version file at user level.
    write(config, "# administration\n_QUILLMARSH_MAX_ERRORSCALE = 250\nQM_ADMIN_ONLY = yes\n");
    write(version, "_QUILLMARSH_SERVER_VERSION = 8.0.1.69\n");
    // Numbering goes on from the caller's value: three lines take 4, 5 and 6, and 7 is left as the
    // next free number.
    Int32 step = 4;
    ASSERT_EQ(0, serverConfig_readAdminConfig(config.c_str(), version.c_str(), templ.c_str(), &step));

    EXPECT_EQ(L"yes", cfgValue(L"QM_ADMIN_ONLY"));
    int level = -9;
    mdlSystem_getCfgVarLevel(&level, L"QM_ADMIN_ONLY");
    EXPECT_EQ(CFGVAR_LEVEL_Application, level);
    mdlSystem_getCfgVarLevel(&level, L"_QUILLMARSH_SERVER_VERSION");
    EXPECT_EQ(CFGVAR_LEVEL_User, level);
    EXPECT_EQ(250.0, gSettings.config.dMaxErrorScale);   // read again from the new definitions
    EXPECT_EQ(7, step);
    EXPECT_EQ((std::vector<std::string>{"4) Found config file '" + narrow(config) + "'",
                                        "5) Found version config file '" + narrow(version) + "'",
                                        "6) Version currently set to: 8.0.1.69"}),
              numberedLines());
    EXPECT_TRUE(boxTexts().empty());
}

TEST_F(AdminConfig, MissingFilesAndFailuresAreLoggedAndShown)
{
    const std::string parseBox = "-119 WARNING: Error parsing administration file:";
    const std::string missingBox = "-119 WARNING: Could not locate administration file:";
    struct Case
    {
        const char*              what;
        const char*              configText;    // null: no file
        const char*              versionText;
        const char*              templateText;
        // The administration file decides the result. A version file that is missing or cannot be
        // parsed is logged and still gives 0, while a bad administration file returns its own
        // error code.
        int                      result;
        std::vector<std::string> lines;         // with C, V and T for the three paths
        std::string              box;           // the start of the one box, or empty
        // False where the call fails. The unreadable administration file sets 250 before its bad
        // line, yet the setting must stay at 0.
        bool                     reread;
    } cases[] = {
        {"version file missing", "_QUILLMARSH_MAX_ERRORSCALE = 250\n", nullptr, nullptr, 0,
         {"1) Found config file 'C'", "2) Could not find version config file 'V'"}, "", true},
        {"version not set", "_QUILLMARSH_MAX_ERRORSCALE = 250\n", "# nothing\n", nullptr, 0,
         {"1) Found config file 'C'", "2) Found version config file 'V'", "3) WARNING: Version is not currently set."},
         "", true},
        {"version file unreadable: its own code, the variables still read", "_QUILLMARSH_MAX_ERRORSCALE = 250\n",
         "%lock _QUILLMARSH_SERVER_VERSION\n_QUILLMARSH_SERVER_VERSION = 9\n", nullptr, 0,
         {"1) Found config file 'C'", "2) Found version config file 'V'",
          "3) WARNING: Error " + std::to_string(MDLERR_CFGVARLOCKED) + " processing version config file: V"},
         "", true},
        {"administration file unreadable", "_QUILLMARSH_MAX_ERRORSCALE = 250\nno definition here\n",
         "_QUILLMARSH_SERVER_VERSION = 9\n", nullptr, MDLERR_BADARG,
         {"1) Found config file 'C'",
          "2) WARNING: Error " + std::to_string(MDLERR_BADARG) + " processing config file: C",
          "3) Found version config file 'V'", "4) Version currently set to: 9"},
         parseBox, false},
        {"neither file", nullptr, "_QUILLMARSH_SERVER_VERSION = 9\n", nullptr, QX_ERROR,
         {"1) WARNING: Could not find either config file 'C' nor template config file 'T'"}, missingBox, false},
        {"template copied", nullptr, nullptr, "_QUILLMARSH_MAX_ERRORSCALE = 250\n", 0,
         {"1) Found template config file 'T'", "2) Could not find version config file 'V'"}, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Ends the open log before the folder that holds it is removed; SetUp then starts a new
        // log in the new folder, numbered from the start.
        TearDown();
        fs::remove_all(dir);
        fs::create_directories(dir);
        SetUp();
        auto place = [](const std::wstring& path, const char* text) {
            if (text)
                write(path, text);
        };
        place(config, c.configText);
        place(version, c.versionText);
        place(templ, c.templateText);

        Int32 step = 1;
        EXPECT_EQ(c.result, serverConfig_readAdminConfig(config.c_str(), version.c_str(), templ.c_str(), &step));
        std::vector<std::string> expected;
        for (std::string line : c.lines)
        {
            // The quotes are part of the mark, so the C of "Could" is not taken for a path.
            for (auto [mark, path] : {std::pair{"'C'", config}, {"'V'", version}, {"'T'", templ}})
                if (size_t at = line.find(mark); at != std::string::npos)
                    line.replace(at, 3, "'" + narrow(path) + "'");
            // The processing errors end in a bare path, so the mark is looked for at the end of
            // the line and just its last letter is replaced.
            for (auto [mark, path] : {std::pair{": C", config}, {": V", version}})
                if (line.size() > 3 && line.compare(line.size() - 3, 3, mark) == 0)
                    line.replace(line.size() - 1, 1, narrow(path));
            expected.push_back(line);
        }
        EXPECT_EQ(expected, numberedLines());
        EXPECT_EQ(int(c.lines.size()) + 1, step);
        std::vector<std::wstring> boxes = boxTexts();
        if (c.box.empty())
        {
            EXPECT_TRUE(boxes.empty());
        }
        else
        {
            EXPECT_EQ(1u, boxes.size());
            std::string first = boxes.empty() ? "" : narrow(boxes[0]);
            EXPECT_EQ(0u, first.rfind(c.box, 0)) << first;
        }
        EXPECT_EQ(c.reread ? 250.0 : 0.0, gSettings.config.dMaxErrorScale);
        // a copied template stays as the administration file
        EXPECT_EQ(c.result == 0 || c.configText, fs::is_regular_file(fs::path(config)));
    }
}

TEST_F(AdminConfig, TemplateThatCannotBeCopiedIsReportedAsMissing)
{
    write(templ, "QM_X = 1\n");
    // The parent folder does not exist, so the copy fails although the template was found and
    // logged. The read stops there and does not fall back on the template itself, which is why
    // QM_X stays undefined.
    std::wstring unwritable = (dir / "no such folder" / "Global Configuration.cfg").wstring();
    Int32        step = 1;
    EXPECT_EQ(QX_ERROR, serverConfig_readAdminConfig(unwritable.c_str(), version.c_str(), templ.c_str(), &step));
    EXPECT_EQ((std::vector<std::string>{"1) Found template config file '" + narrow(templ) + "'"}), numberedLines());
    ASSERT_EQ(1u, boxTexts().size());
    EXPECT_EQ(0u, narrow(boxTexts()[0]).rfind("-119 WARNING: Could not locate administration file:", 0));
    EXPECT_EQ(L"<undefined>", cfgValue(L"QM_X"));
}

// At level 0 the two "Found" lines are not written and use up no number, so the version line gets
// the caller's 3 and the counter ends at 4.
TEST_F(AdminConfig, LinesBelowTheDebugLevelTakeNoNumber)
{
    write(config, "QM_X = 1\n");
    write(version, "_QUILLMARSH_SERVER_VERSION = 8\n");
    defineUser(L"_QUILLMARSH_LOG_FILE_DEBUGLEVEL", L"0");
    gSettings.log.iDebugLevel = 0;
    Int32 step = 3;
    ASSERT_EQ(0, serverConfig_readAdminConfig(config.c_str(), version.c_str(), templ.c_str(), &step));
    EXPECT_EQ((std::vector<std::string>{"3) Version currently set to: 8"}), numberedLines());
    EXPECT_EQ(4, step);
}

TEST_F(AdminConfig, NullFileOrCounter)
{
    write(config, "QM_X = 1\n");
    EXPECT_EQ(QX_ERROR, serverConfig_readAdminConfig(nullptr, version.c_str(), templ.c_str(), nullptr));
    EXPECT_EQ(QX_ERROR, serverConfig_readAdminConfig(config.c_str(), nullptr, templ.c_str(), nullptr));
    EXPECT_EQ(QX_ERROR, serverConfig_readAdminConfig(config.c_str(), version.c_str(), nullptr, nullptr));
    // The administration file exists and would define QM_X, so this shows that a null path is
    // refused before that file is processed.
    EXPECT_EQ(L"<undefined>", cfgValue(L"QM_X"));
    // without a counter the files are still read, and nothing is numbered
    EXPECT_EQ(0, serverConfig_readAdminConfig(config.c_str(), version.c_str(), templ.c_str(), nullptr));
    EXPECT_EQ(L"1", cfgValue(L"QM_X"));
    EXPECT_TRUE(numberedLines().empty());
}

} // namespace
