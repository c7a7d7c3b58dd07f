// Configuration files read for one variable's assignments (levels, locks, operators,
// several matching files, includes), and listings of the defined variables.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "msConfiguration.h"
#include "qxStringDynamic.h"
#include "qxConfig.h"
#include "common/tempFolder.h"

namespace fs = std::filesystem;
using TString = std::basic_string<TChar>;

namespace {

TString T(const std::string& s) { return TString(s.begin(), s.end()); }
std::string narrow(const TChar* s) { return s ? std::string(s, s + std::char_traits<TChar>::length(s)) : "<null>"; }

std::string slurp(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Found
{
    int         status = 0;
    std::string value;
    char        op = 0;
    std::string file;
    int         current = 0;
    int         best = 0;
    bool        locked = false;
};

struct CfgFile : ::testing::Test
{
    qmtest::TempFolder temp;
    fs::path           dir = temp.path();

    void TearDown() override { hostTesting::resetCfgVars(); }

    void write(const std::string& relative, const std::string& text)
    {
        fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
    }

    // the search of QMVAR from both levels at start, with its outputs as text
    static Found find(const std::string& spec, int level, bool follow = true, const TChar* name = TEXT("QMVAR"))
    {
        Found f;
        TChar* value = nullptr;
        TChar op = 0;
        TChar file[MAXFILELENGTH + 1] = {};
        f.current = f.best = level;
        TString s = T(spec);
        f.status = qxConfig_findVariable(name, &value, &op, file, &f.current, &f.best, &f.locked, follow,
                                         spec.empty() ? nullptr : s.c_str());
        f.value = value ? narrow(value) : "";
        f.op = static_cast<char>(op);
        f.file = narrow(file);
        qxStringDynamic_free(&value);
        return f;
    }
};

std::string backslashed(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return path;
}

} // namespace

TEST_F(CfgFile, LinesLevelsLocksAndOperators)
{
    struct Case
    {
        const char* text;
        int         level;
        int         status;
        const char* value;
        char        op;
        int         best;
    } cases[] = {
        // a lock of the variable before its assignment keeps it out
        {"%lock QMVAR\nQMVAR = a\n", 6, 32768, "", 0, 6},
        {"%LOCK OTHER\nQMVAR = a\n", 6, 0, "a", '=', 6},
        {"QMVAR = a\n%lock QMVAR\nQMVAR = b\n", 6, 0, "a", '=', 6},
        // a lower level is ignored, a higher one taken and kept as the best
        {"%level 2\nQMVAR = a\n", 6, 32768, "", 0, 6},
        {"QMVAR = a\n%Level 1\nQMVAR = b\n", 2, 0, "a", '=', 2},
        {"%levelling 5\nQMVAR = a\n%level 1\nQMVAR > b\n", 2, 0, "a", '=', 5},
        {"%level 4\nQMVAR = a\n%level 5\nQMVAR > b\n", 2, 0, "a;b", '>', 5},
        // the five operators
        {"QMVAR = a\nQMVAR > b\nQMVAR < c\n", 6, 0, "c;a;b", '<', 6},
        {"QMVAR = a\nQMVAR : x\n", 6, 0, "a x", ':', 6},
        {"QMVAR = a\nQMVAR + y\n", 6, 0, "a y", '+', 6},
        {"QMVAR : x\n", 6, 0, "x", ':', 6},
        {"QMVAR + y\n", 6, 0, "y", '+', 6},
        {"QMVAR < c\n", 6, 0, "c", '<', 6},
        {"QMVAR > a\nQMVAR = z\n", 6, 0, "z", '=', 6},
        // comments, blanks and tabs, names of the same case only, lines without operator
        {"  QMVAR\t=\t a b  # not this\n# QMVAR = z\n   #QMVAR = y\n", 6, 0, "a b", '=', 6},
        {"qmvar = a\nQMVAR2 = b\nQMVAR\nXQMVAR = c\n", 6, 32768, "", 0, 6},
        {"QMVAR = a=b\n", 6, 0, "a=b", '=', 6},
        // "${" macros are expanded, "$(" ones are not
        {"QMVAR = ${QMTEST_ROOT}/x\nQMVAR > $(QMTEST_ROOT)\n", 6, 0, "/r/x;$(QMTEST_ROOT)", '>', 6},
    };
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMTEST_ROOT", L"/r", CFGVAR_LEVEL_User, false));
    write("lines.cfg", "");
    const std::string path = (dir / "lines.cfg").string();
    for (const Case& c : cases)
    {
        write("lines.cfg", c.text);
        Found f = find(path, c.level);
        EXPECT_EQ(c.status, f.status) << c.text;
        EXPECT_EQ(c.value, f.value) << c.text;
        EXPECT_EQ(c.op, f.op) << c.text;
        EXPECT_EQ(c.best, f.best) << c.text;
        EXPECT_EQ(c.status == 0 ? backslashed(path) : "", f.file) << c.text;
    }
    write("lines.cfg", "%lock QMVAR\n");
    EXPECT_TRUE(find(path, 6).locked);

    // a variable locked by the caller is not assigned at all
    write("lines.cfg", "QMVAR = a\n");
    TChar* value = nullptr;
    int current = 6, best = 6;
    bool isLocked = true;
    TString spec = T(path);
    EXPECT_EQ(32768, qxConfig_findVariable(TEXT("QMVAR"), &value, nullptr, nullptr, &current, &best, &isLocked, true,
                                           spec.c_str()));
    EXPECT_EQ(nullptr, value);
}

TEST_F(CfgFile, MissingArgumentsAndFiles)
{
    write("one.cfg", "QMVAR = a\n");
    TString spec = T((dir / "one.cfg").string());
    TChar* value = nullptr;
    int current = 6, best = 6;
    bool locked = false;
    EXPECT_EQ(32768, qxConfig_findVariable(nullptr, &value, nullptr, nullptr, &current, &best, &locked, true, spec.c_str()));
    EXPECT_EQ(32768, qxConfig_findVariable(TEXT("QMVAR"), nullptr, nullptr, nullptr, &current, &best, &locked, true, spec.c_str()));
    EXPECT_EQ(32768, qxConfig_findVariable(TEXT("QMVAR"), &value, nullptr, nullptr, nullptr, &best, &locked, true, spec.c_str()));
    EXPECT_EQ(32768, qxConfig_findVariable(TEXT("QMVAR"), &value, nullptr, nullptr, &current, nullptr, &locked, true, spec.c_str()));
    EXPECT_EQ(32768, qxConfig_findVariable(TEXT("QMVAR"), &value, nullptr, nullptr, &current, &best, nullptr, true, spec.c_str()));
    EXPECT_EQ(nullptr, value);
    // the optional outputs may be left out
    EXPECT_EQ(0, qxConfig_findVariable(TEXT("QMVAR"), &value, nullptr, nullptr, &current, &best, &locked, true, spec.c_str()));
    EXPECT_EQ("a", narrow(value));
    qxStringDynamic_free(&value);

    Found missing = find((dir / "absent.cfg").string(), 6);
    EXPECT_EQ(32768, missing.status);
    EXPECT_EQ("", missing.value);

    // an include that cannot be read leaves what came before and after
    write("partial.cfg", "QMVAR = a\n%include absent.cfg\nQMVAR > b\n");
    Found partial = find((dir / "partial.cfg").string(), 6);
    EXPECT_EQ(0, partial.status);
    EXPECT_EQ("a;b", partial.value);
}

TEST_F(CfgFile, MatchingFilesAreReadLastToFirst)
{
    write("site/a1.cfg", "QMVAR > one\nQMSET = first\n");
    write("site/a2.cfg", "QMVAR > two\nQMSET = second\n");
    write("site/a3.cfg", "QMVAR > three\nQMSET = third\n");
    write("site/b1.cfg", "QMVAR > other\n");
    const std::string spec = (dir / "site" / "a*.cfg").string();

    Found appended = find(spec, 3);
    EXPECT_EQ(0, appended.status);
    EXPECT_EQ("three;two;one", appended.value);

    // at equal levels the first file is applied last and wins; its path is reported
    Found set = find(spec, 3, true, TEXT("QMSET"));
    EXPECT_EQ(0, set.status);
    EXPECT_EQ("first", set.value);
    EXPECT_EQ(backslashed((dir / "site" / "a1.cfg").string()), set.file);

    // a pattern written with forward slashes and a macro
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMTEST_SITE", hostTesting::fromUtf8((dir / "site").string() + "/").c_str(),
                                                 CFGVAR_LEVEL_User, false));
    EXPECT_EQ("three;two;one", find("$(QMTEST_SITE)a?.cfg", 3).value);
    EXPECT_EQ(32768, find((dir / "site" / "z*.cfg").string(), 3).status);
}

TEST_F(CfgFile, IncludesAreFollowedOnlyWithTheFlag)
{
    write("main.cfg", "QMVAR = main\n%include sub/inner.cfg\nQMVAR > after\n");
    write("sub/inner.cfg", "QMVAR > inner\n%INCLUDE   deeper.cfg   # from its own folder\n");
    write("sub/deeper.cfg", "QMVAR > deeper\n%level 6\n");
    // decoys where a search from the current folder would look
    write("elsewhere/sub/inner.cfg", "QMVAR > decoy\n");
    write("elsewhere/deeper.cfg", "QMVAR > decoy\n");
    write("deeper.cfg", "QMVAR > decoy\n");

    const fs::path before = fs::current_path();
    fs::current_path(dir / "elsewhere");
    Found followed = find((dir / "main.cfg").string(), 2, true);
    Found ignored = find((dir / "main.cfg").string(), 2, false);
    const fs::path during = fs::current_path();
    fs::current_path(before);

    EXPECT_EQ(0, followed.status);
    EXPECT_EQ("main;inner;deeper;after", followed.value);
    EXPECT_EQ(6, followed.current);   // the included file's level goes on in the including one
    EXPECT_EQ(backslashed((dir / "main.cfg").string()), followed.file);
    EXPECT_EQ(0, ignored.status);
    EXPECT_EQ("main;after", ignored.value);
    EXPECT_EQ(dir / "elsewhere", during);   // the current folder is left as it was

    // an included file alone supplies the assignment: the status comes from it
    write("only.cfg", "%include sub/deeper.cfg\n");
    EXPECT_EQ(0, find((dir / "only.cfg").string(), 2, true).status);
    EXPECT_EQ(32768, find((dir / "only.cfg").string(), 2, false).status);
}

TEST_F(CfgFile, IncludeCyclesEnd)
{
    write("self.cfg", "QMVAR > a\n%include self.cfg\nQMVAR > b\n");
    write("ping.cfg", "%include pong.cfg\nQMVAR > ping\n");
    write("pong.cfg", "QMVAR > pong\n%include ./../" + dir.filename().string() + "/ping.cfg\n");
    write("all/x.cfg", "QMVAR > x\n%include *.cfg\n");
    write("all/y.cfg", "QMVAR > y\n");
    struct Case
    {
        const char* file;
        const char* value;
    } cases[] = {
        {"self.cfg", "a;b"},
        {"ping.cfg", "pong;ping"},
        {"all/x.cfg", "x;y"},   // every match of the pattern but the file being read
    };
    for (const Case& c : cases)
    {
        Found f = find((dir / c.file).string(), 6);
        EXPECT_EQ(0, f.status) << c.file;
        EXPECT_EQ(c.value, f.value) << c.file;
    }
    // the same file may still be read again once its reading has ended
    write("twice.cfg", "%include y.cfg\n%include y.cfg\n");
    write("y.cfg", "QMVAR > y\n");
    EXPECT_EQ("y;y", find((dir / "twice.cfg").string(), 6).value);
}

TEST_F(CfgFile, IncludeWorkIsBoundedInDepthAndReads)
{
    // a chain of 40 files, each including the next; the last assigns
    for (int i = 1; i <= 40; ++i)
        write("chain/c" + std::to_string(i) + ".cfg",
              i < 40 ? "%include c" + std::to_string(i + 1) + ".cfg\n" : "QMVAR = deep\n");
    // ten files that each include all of them: about e * 10! reads without a bound
    for (int i = 0; i < 10; ++i)
        write("mesh/m" + std::to_string(i) + ".cfg", "%include *.cfg\nQMVAR = m" + std::to_string(i) + "\n");
    struct { const char* file; int status; const char* value; } cases[] = {
        {"chain/c9.cfg", 0, "deep"},        // 32 files deep
        {"chain/c8.cfg", 32768, ""},        // 33: cut
        {"mesh/m0.cfg", 0, "m0"},
    };
    for (auto& c : cases)
    {
        Found f = find((dir / c.file).string(), 6);
        EXPECT_EQ(c.status, f.status) << c.file;
        EXPECT_EQ(c.value, f.value) << c.file;
    }
}

TEST_F(CfgFile, DefaultFileIsTheHostsLocalConfiguration)
{
    // the host predefines its own folder
    TChar folder[MAXFILELENGTH + 1] = {};
    int level = 0;
    ASSERT_EQ(0, qxConfig_getCfgVar(folder, TEXT("MSDIR"), MAXFILELENGTH));
    ASSERT_EQ(0, qxConfig_getCfgVarLevel(&level, TEXT("MSDIR")));
    EXPECT_EQ(CFGVAR_LEVEL_Predefined, level);
    std::string msdir = narrow(folder);
    ASSERT_FALSE(msdir.empty());
    EXPECT_EQ('/', msdir.back());
    EXPECT_TRUE(fs::is_directory(msdir)) << msdir;

    write("install/config/mslocal.cfg", "QMVAR = local\n");
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MSDIR", hostTesting::fromUtf8((dir / "install").string() + "/").c_str(),
                                                 CFGVAR_LEVEL_User, false));
    Found f = find("", 0);
    EXPECT_EQ(0, f.status);
    EXPECT_EQ("local", f.value);
    EXPECT_EQ(backslashed((dir / "install" / "config" / "mslocal.cfg").string()), f.file);
}

TEST_F(CfgFile, ListingOfMatchingVariables)
{
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMLIST_A", L"1", CFGVAR_LEVEL_WorkSpace, false));
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMLIST_B", L"${QMLIST_A}2", CFGVAR_LEVEL_User, true));
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMLIST_SKIP", L"x", CFGVAR_LEVEL_User, false));
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QMLISTX", L"y", CFGVAR_LEVEL_User, false));
    const std::string out = (dir / "list.txt").string();
    TString path = T(out);

    auto line = [](const char* number, const char* name, const char* level, const char* lock, const char* value) {
        char buffer[256];
        std::snprintf(buffer, sizeof buffer, "%s%-50s %s%s= %s\n", number, name, level, lock, value);
        return std::string(buffer);
    };
    // numbered from 0, with the level name and the locked marker, values as stored
    ASSERT_EQ(0, qxConfig_outputSubset(path.c_str(), TEXT("qmlist_*"), TEXT("*SKIP"), 1, true, true, true));
    EXPECT_EQ(line("    0)  ", "QMLIST_A", ": WorkSpace          ", "          ", "1") +
                  line("    1)  ", "QMLIST_B", ": User               ", "<Locked>  ", "${QMLIST_A}2"),
              slurp(out));

    // plain names and values in the host's order; no exclusion; a bracketed set at level 3
    ASSERT_EQ(0, qxConfig_outputSubset(path.c_str(), TEXT("QMLIST[_,X]*"), nullptr, 3, false, false, false));
    EXPECT_EQ(line("", "QMLISTX", "", "", "y") + line("", "QMLIST_A", "", "", "1") +
                  line("", "QMLIST_B", "", "", "${QMLIST_A}2") + line("", "QMLIST_SKIP", "", "", "x"),
              slurp(out));
    ASSERT_EQ(0, qxConfig_outputSubset(path.c_str(), TEXT("MSDIR"), TEXT(""), 1, false, true, false));
    EXPECT_EQ(0u, slurp(out).find(line("", "MSDIR", ": Predefined         ", "", "").substr(0, 72)));

    // no match leaves an empty file; refusals create nothing
    ASSERT_EQ(0, qxConfig_outputSubset(path.c_str(), TEXT("QMNONE*"), nullptr, 1, true, true, true));
    EXPECT_EQ("", slurp(out));
    const std::string unmade = (dir / "missing" / "list.txt").string();
    TString unmadePath = T(unmade);
    EXPECT_EQ(32768, qxConfig_outputSubset(nullptr, TEXT("*"), nullptr, 1, true, true, true));
    EXPECT_EQ(32768, qxConfig_outputSubset(path.c_str(), nullptr, nullptr, 1, true, true, true));
    EXPECT_EQ(32768, qxConfig_outputSubset(unmadePath.c_str(), TEXT("*"), nullptr, 1, true, true, true));
    EXPECT_FALSE(fs::exists(unmade));
}
