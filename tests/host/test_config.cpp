// Configuration variables: levels, locks, macro expansion, iteration and file rewriting.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "msConfiguration.h"
#include "common/tempFolder.h"

namespace {

// Exercises the configuration-variable store: definitions at different levels, locks, macro
// expansion, iteration, and the rewriting and processing of cfg files. The fixture resets the
// store before and after each test, so neither values nor locks carry over. Tests put definitions
// in, mostly with mdlSystem_defineCfgVar, and read them back as wide strings through the fixture's
// helpers, which turn a failing status into a marker text. The file tests write small cfg files
// into a temporary folder, close them, and hand their paths to the host as wide text. Tests that
// run a table of files reset the store again for each row.
struct ConfigTest : ::testing::Test
{
    void SetUp() override { hostTesting::resetCfgVars(); }
    void TearDown() override { hostTesting::resetCfgVars(); }

    // Any status but SUCCESS becomes "<undefined>", so one string comparison tells a missing
    // variable from a wrong value. The value is the stored text, with its macros unexpanded.
    static std::wstring value(const wchar_t* name)
    {
        WString v;
        return mdlSystem_getCfgVar(&v, name) == SUCCESS ? std::wstring(v) : L"<undefined>";
    }
    // A failed expansion becomes "<error>", which keeps it apart from a macro that properly
    // expands to an empty string. With flag 0 just ${NAME} is expanded, with flag 1 $(NAME) as
    // well.
    static std::wstring expand(const wchar_t* text, int flag)
    {
        WString out;
        StatusInt st = msMacro_expandMacroExpression(&out, text, flag);
        return st == SUCCESS ? std::wstring(out) : L"<error>";
    }
};

TEST_F(ConfigTest, HigherLevelWinsAndLevelIsReported)
{
    // The winner is defined between the two others, so a store that kept simply the first or the
    // last definition would fail here.
    ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"QM_A", L"workspace", CFGVAR_LEVEL_WorkSpace));
    ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"QM_A", L"user", CFGVAR_LEVEL_User));
    ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"QM_A", L"application", CFGVAR_LEVEL_Application));
    EXPECT_EQ(L"user", value(L"QM_A"));
    // -99 is a marker: the success below has to overwrite it, and the failing query further down
    // has to leave it alone.
    int level = -99;
    EXPECT_EQ(SUCCESS, mdlSystem_getCfgVarLevel(&level, L"QM_A"));
    EXPECT_EQ(CFGVAR_LEVEL_User, level);

    // A null result pointer is allowed when just the status is wanted, as a test for existence.
    EXPECT_EQ(MDLERR_NOSUCHVARIABLE, mdlSystem_getCfgVar(nullptr, L"QM_UNDEFINED"));
    level = -99;
    EXPECT_NE(SUCCESS, mdlSystem_getCfgVarLevel(&level, L"QM_UNDEFINED"));
    EXPECT_EQ(-99, level);
}

TEST_F(ConfigTest, EnvironmentIsLevelMinusOneAndYieldsToDefinitions)
{
    setenv("QM_TEST_ENV", "from-env", 1);
    int level = 0;
    EXPECT_EQ(L"from-env", value(L"QM_TEST_ENV"));
    EXPECT_EQ(SUCCESS, mdlSystem_getCfgVarLevel(&level, L"QM_TEST_ENV"));
    EXPECT_EQ(CFGVAR_LEVEL_SysEnv, level);
    // a predefined value lies below the environment
    mdlSystem_defineCfgVar(L"QM_TEST_ENV", L"predefined", CFGVAR_LEVEL_Predefined);
    EXPECT_EQ(L"from-env", value(L"QM_TEST_ENV"));
    // With this the order is complete: a predefined value loses to the environment, and the
    // environment loses to a System definition.
    mdlSystem_defineCfgVar(L"QM_TEST_ENV", L"system", CFGVAR_LEVEL_System);
    EXPECT_EQ(L"system", value(L"QM_TEST_ENV"));
    // The environment belongs to the whole process, so the variable would otherwise still be set
    // in later tests. The checks above are EXPECTs, which go on after a failure, so this line is
    // still reached.
    unsetenv("QM_TEST_ENV");
}

TEST_F(ConfigTest, LockedVariableRefusesRedefinitionAndDeletion)
{
    // The testing call is used because it defines and locks in one step. The refused redefinition
    // below is made at another level, which shows that the lock guards the name and not just the
    // one definition.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QM_LOCKED", L"fixed", CFGVAR_LEVEL_Organization, true));
    EXPECT_EQ(MDLERR_CFGVARLOCKED, mdlSystem_defineCfgVar(L"QM_LOCKED", L"changed", CFGVAR_LEVEL_User));
    EXPECT_EQ(MDLERR_CFGVARLOCKED, mdlSystem_deleteCfgVar(L"QM_LOCKED"));
    EXPECT_EQ(L"fixed", value(L"QM_LOCKED"));

    // The counterpart without a lock: the same delete call succeeds, so the refusal above is due
    // to the lock.
    mdlSystem_defineCfgVar(L"QM_FREE", L"x", CFGVAR_LEVEL_User);
    EXPECT_EQ(SUCCESS, mdlSystem_deleteCfgVar(L"QM_FREE"));
    EXPECT_EQ(L"<undefined>", value(L"QM_FREE"));
}

TEST_F(ConfigTest, MacroExpansion)
{
    mdlSystem_defineCfgVar(L"A", L"alpha", CFGVAR_LEVEL_User);
    mdlSystem_defineCfgVar(L"DIR", L"${A}/sub/", CFGVAR_LEVEL_User);   // stored raw, expanded on use
    mdlSystem_defineCfgVar(L"LOOP", L"$(LOOP)x", CFGVAR_LEVEL_User);
    EXPECT_EQ(L"${A}/sub/", value(L"DIR"));

    // Expansion repeats on what a variable yields: "${DIR}f.txt" becomes "${A}/sub/f.txt" and then
    // "alpha/sub/f.txt". LOOP yields itself again, so it has to end in an error instead of running
    // on. Text that forms no complete macro, such as "$(A" or "$5", is not an error and comes back
    // unchanged.
    struct Case { const wchar_t* text; int flag; const wchar_t* expected; } cases[] = {
        {L"${A}", 0, L"alpha"},
        {L"$(A)", 0, L"$(A)"},               // parentheses only with the flag
        {L"$(A)", 1, L"alpha"},
        {L"x${UNDEFINED}y", 0, L"xy"},       // an undefined variable expands to nothing
        {L"$(UNDEFINED)", 1, L""},
        {L"${DIR}f.txt", 0, L"alpha/sub/f.txt"},
        {L"$(A", 1, L"$(A"},                 // no closer: copied as written
        {L"cost $5", 1, L"cost $5"},
        {L"$(LOOP)", 1, L"<error>"},         // refers to itself
        {L"", 1, L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, expand(c.text, c.flag)) << "text '" << hostTesting::toUtf8(c.text) << "' flag " << c.flag;
}

TEST_F(ConfigTest, IterationReportsValueLevelAndLock)
{
    struct Seen { std::wstring value; int level; bool locked; };
    // Copies each report into a map by name, so the strings need not outlive the callback. If a
    // name were reported twice, the later report would replace the earlier one.
    struct Collector : IConfigVariableIteratorDelegate
    {
        std::map<std::wstring, Seen> seen;
        void EachConfigVariable(const MSWChar* name, const MSWChar* value, ConfigurationVariableLevel level, bool locked) override
        {
            seen[name] = Seen{value, level, locked};
        }
    } collector;
    // Two definitions of one name: the iteration has to report the winning one, "one" at WorkSet
    // level. QM_IT_TWO refers to it and has to arrive as the raw macro text.
    mdlSystem_defineCfgVar(L"QM_IT_ONE", L"1", CFGVAR_LEVEL_Application);
    mdlSystem_defineCfgVar(L"QM_IT_ONE", L"one", CFGVAR_LEVEL_WorkSet);
    hostTesting::defineCfgVar(L"QM_IT_TWO", L"$(QM_IT_ONE)", CFGVAR_LEVEL_Role, true);
    ConfigurationManager::IterateThroughVariables(&collector);

    // Presence is asserted first because operator[] on the map would insert a blank entry for a
    // missing name and hide the real failure.
    ASSERT_TRUE(collector.seen.count(L"QM_IT_ONE"));
    EXPECT_EQ(L"one", collector.seen[L"QM_IT_ONE"].value);
    EXPECT_EQ(CFGVAR_LEVEL_WorkSet, collector.seen[L"QM_IT_ONE"].level);
    EXPECT_FALSE(collector.seen[L"QM_IT_ONE"].locked);
    ASSERT_TRUE(collector.seen.count(L"QM_IT_TWO"));
    EXPECT_EQ(L"$(QM_IT_ONE)", collector.seen[L"QM_IT_TWO"].value);
    EXPECT_EQ(CFGVAR_LEVEL_Role, collector.seen[L"QM_IT_TWO"].level);
    EXPECT_TRUE(collector.seen[L"QM_IT_TWO"].locked);
    EXPECT_TRUE(collector.seen.count(L"PATH"));   // the environment is listed too
}

TEST_F(ConfigTest, WorkspaceNamesComeFromTheirVariables)
{
    mdlSystem_defineCfgVar(L"_USTN_WORKSPACENAME", L"Roads", CFGVAR_LEVEL_WorkSpace);
    mdlSystem_defineCfgVar(L"_USTN_WORKSETNAME", L"A12", CFGVAR_LEVEL_WorkSet);
    EXPECT_EQ(L"Roads", std::wstring(MSWorkSpaceManager::GetManager().GetActiveWorkSpaceName()));
    EXPECT_EQ(L"A12", std::wstring(MSWorkSpaceManager::GetManager().GetActiveWorkSetName()));
}

TEST_F(ConfigTest, RewriteReplacesOneDefinitionLineAndKeepsTheRest)
{
    qmtest::TempFolder dir;
    auto               file = dir / "client.cfg";
    {
        // Binary mode keeps the line ends exactly as written here, and the inner scope closes the
        // file before it is rewritten.
        std::ofstream o(file, std::ios::binary);
        // QM_SERVER_DIR begins with the name being rewritten and must not match it, and the second
        // QM_SERVER line shows that just the first definition is replaced.
        o << "# client settings\r\nQM_SERVER = old\r\n  QM_SERVER_DIR > /x/\r\nQM_SERVER = second\r\n";
    }
    std::wstring wfile = hostTesting::fromUtf8(file.string());
    ASSERT_EQ(SUCCESS, mdlSystem_rewriteCfgVarFile(wfile.c_str(), L"QM_SERVER", L"C:\\new"));
    ASSERT_EQ(SUCCESS, mdlSystem_rewriteCfgVarFile(wfile.c_str(), L"QM_NEW", L"1"));
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The replaced line keeps its CR LF. QM_NEW had no line to replace, so it was added at the
    // end, with a bare LF.
    EXPECT_EQ("# client settings\r\nQM_SERVER = C:\\new\r\n  QM_SERVER_DIR > /x/\r\nQM_SERVER = second\r\nQM_NEW = 1\n", text);

    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlSystem_rewriteCfgVarFile((wfile + L".missing").c_str(), L"QM_SERVER", L"x"));
}

} // namespace

namespace {

// Status and value are checked separately, because a file that fails part way keeps what it
// defined before the failing line.
struct ProcessCase
{
    const char*    text;
    const wchar_t* name;
    const wchar_t* expected;   // the raw value after processing, or "<undefined>"
    StatusInt      status;
};

TEST_F(ConfigTest, ProcessedFileDefinesAtItsLevel)
{
    // ">" appends and "<" prepends with a semicolon, so a then b gives "a;b" or "b;a"; ":" defines
    // a name just when it has no value yet. In the nested row the inner %else belongs to the inner
    // %ifdef and stays skipped because the outer condition is false. A malformed line stops the
    // file: QM_P before it stays, QM_Q after it is not defined.
    const ProcessCase cases[] = {
        {"QM_P = a\r\n", L"QM_P", L"a", SUCCESS},
        {"  QM_P=a b  # comment\n", L"QM_P", L"a b", SUCCESS},
        {"QM_P = a\nQM_P > b\n", L"QM_P", L"a;b", SUCCESS},
        {"QM_P = a\nQM_P < b\n", L"QM_P", L"b;a", SUCCESS},
        {"QM_P > b\n", L"QM_P", L"b", SUCCESS},
        {"QM_P = a\nQM_P : b\n", L"QM_P", L"a", SUCCESS},
        {"QM_P : b\n", L"QM_P", L"b", SUCCESS},
        {"QM_P = $(QM_DIR)x/\n", L"QM_P", L"$(QM_DIR)x/", SUCCESS},
        {"QM_P = a\n%undef QM_P\n", L"QM_P", L"<undefined>", SUCCESS},
        {"%ifdef QM_NONE\nQM_P = a\n%else\nQM_P = b\n%endif\n", L"QM_P", L"b", SUCCESS},
        {"%ifndef QM_NONE\nQM_P = a\n%endif\n", L"QM_P", L"a", SUCCESS},
        {"%ifdef QM_NONE\n%ifdef QM_NONE\n%else\nQM_P = a\n%endif\n%endif\n", L"QM_P", L"<undefined>", SUCCESS},
        {"%ifdef QM_NONE\nQM_P = a\n", L"QM_P", L"<undefined>", MDLERR_BADARG},
        {"QM_P = a\nnot a definition\nQM_Q = b\n", L"QM_P", L"a", MDLERR_BADARG},
        {"QM_P = a\nnot a definition\nQM_Q = b\n", L"QM_Q", L"<undefined>", MDLERR_BADARG},
        {"QM_P = a\n%lock QM_P\nQM_P = b\n", L"QM_P", L"a", MDLERR_CFGVARLOCKED},
        {"%bogus\n", L"QM_P", L"<undefined>", MDLERR_BADARG},
    };
    qmtest::TempFolder dir;
    auto               file = dir / "case.cfg";
    std::wstring       wfile = hostTesting::fromUtf8(file.string());
    for (const ProcessCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        // The rows share variable names. Without the reset, the value locked by the %lock row
        // would still be there when the "%bogus" row expects QM_P to be undefined.
        hostTesting::resetCfgVars();
        {
            std::ofstream o(file, std::ios::binary | std::ios::trunc);
            o << c.text;
        }
        EXPECT_EQ(c.status, mdlSystem_processCfgVarFile(wfile.c_str(), CFGVAR_LEVEL_Organization));
        EXPECT_EQ(c.expected, value(c.name));
    }
}

TEST_F(ConfigTest, LockQueryTellsWhatAProcessedFileLocked)
{
    // The lock belongs to the name, so it can come before any definition. An empty or null name is
    // answered with false even while another name is locked.
    const struct
    {
        const char*    text;
        const wchar_t* name;
        bool           locked;
    } cases[] = {
        {"QM_L = a\n%lock QM_L\n", L"QM_L", true},
        {"%lock QM_L\n", L"QM_L", true},   // locked before any definition
        {"QM_L = a\n", L"QM_L", false},
        {"QM_L = a\n%lock QM_OTHER\n", L"QM_L", false},
        {"%lock QM_L\n", L"", false},
        {"%lock QM_L\n", nullptr, false},
    };
    qmtest::TempFolder dir;
    auto               file = dir / "lock.cfg";
    std::wstring       wfile = hostTesting::fromUtf8(file.string());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        hostTesting::resetCfgVars();
        {
            std::ofstream o(file, std::ios::binary | std::ios::trunc);
            o << c.text;
        }
        ASSERT_EQ(SUCCESS, mdlSystem_processCfgVarFile(wfile.c_str(), CFGVAR_LEVEL_Organization));
        EXPECT_EQ(c.locked, mdlSystem_isCfgVarLocked(c.name));
    }
    // a lock taken off is no longer reported
    hostTesting::lockCfgVar(L"QM_L", false);
    // The table's last row locked QM_L and the store has not been reset since, so there was a lock
    // to take off. Keep a row that locks QM_L last, or this check proves nothing.
    EXPECT_FALSE(mdlSystem_isCfgVarLocked(L"QM_L"));
}

TEST_F(ConfigTest, ProcessedDefinitionTakesTheGivenLevelAndIncludesFollow)
{
    qmtest::TempFolder dir;
    {
        std::ofstream o(dir / "inner.cfg", std::ios::binary);
        o << "QM_INNER = from inner\n";
    }
    {
        std::ofstream o(dir / "outer.cfg", std::ios::binary);
        o << "%include $(QM_CFGDIR)inner.cfg\nQM_OUTER = 1\n";
    }
    // Ends in a slash because outer.cfg joins $(QM_CFGDIR) directly to "inner.cfg". It must be
    // defined before the processing, which expands the include path.
    mdlSystem_defineCfgVar(L"QM_CFGDIR", hostTesting::fromUtf8(dir.path().string() + "/").c_str(), CFGVAR_LEVEL_System);
    mdlSystem_defineCfgVar(L"QM_OUTER", L"user", CFGVAR_LEVEL_User);
    std::wstring outer = hostTesting::fromUtf8((dir / "outer.cfg").string());
    ASSERT_EQ(SUCCESS, mdlSystem_processCfgVarFile(outer.c_str(), CFGVAR_LEVEL_Application));
    EXPECT_EQ(L"from inner", value(L"QM_INNER"));
    EXPECT_EQ(L"user", value(L"QM_OUTER"));   // the user's definition still wins
    int level = -99;
    mdlSystem_getCfgVarLevel(&level, L"QM_INNER");
    // The included file has no level of its own: it takes the one given for outer.cfg.
    EXPECT_EQ(CFGVAR_LEVEL_Application, level);
}

TEST_F(ConfigTest, ProcessingAMissingOrUnreadableFileFails)
{
    qmtest::TempFolder dir;
    // A folder does exist, so it must be reported as unreadable and not as missing.
    std::filesystem::create_directory(dir / "folder.cfg");
    std::wstring missing = hostTesting::fromUtf8((dir / "missing.cfg").string());
    std::wstring folder = hostTesting::fromUtf8((dir / "folder.cfg").string());
    EXPECT_EQ(MDLERR_NOSUCHFILE, mdlSystem_processCfgVarFile(missing.c_str(), CFGVAR_LEVEL_User));
    EXPECT_EQ(MDLERR_ACCESSVIOLATION, mdlSystem_processCfgVarFile(folder.c_str(), CFGVAR_LEVEL_User));
    EXPECT_EQ(MDLERR_BADARG, mdlSystem_processCfgVarFile(nullptr, CFGVAR_LEVEL_User));
}

} // namespace
