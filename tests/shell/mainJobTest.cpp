// The README's main job: the conform check of the example drawings prints what
// examples/conform.expected holds, and the report job over them lists the files
// examples/report.expected holds.
#include <filesystem>
#include <cstdlib>
#include <map>
#include <regex>
#include <set>
#include <vector>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "common/commandOutput.h"
#include "common/serverTableLock.h"
#include "common/tempFolder.h"

namespace {

TEST(MainJob, ConformCheckOfTheExamplesPrintsTheStoredText)
{
    namespace fs = std::filesystem;
    const fs::path     root = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";
    qmtest::TempFolder out;
    const std::string  cmd = "bash '" + (root / "scripts" / "conform-examples.sh").string() + "' '" +
                            fs::path(QM_RUNNER_PATH).parent_path().string() + "' '" + out.path().string() + "'";
    int               status = -1;
    const std::string printed = qmtest::commandOutput(cmd, &status);   // the runner's reasons go to stderr
    EXPECT_EQ(0, status) << printed;
    std::stringstream expected;
    expected << std::ifstream(root / "examples" / "conform.expected").rdbuf();
    EXPECT_EQ(expected.str(), printed);
}

// Into a SQLite database always; into the PostgreSQL server too when the test command
// started one. The server keeps earlier runs' information rows, so there the information
// files' counts are not compared.
TEST(MainJob, ReportJobOfTheExamplesListsTheStoredFiles)
{
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";
    std::stringstream stored;
    stored << std::ifstream(root / "examples" / "report.expected").rdbuf();
    auto lines = [](const std::string& text, bool server) {
        std::string out, line;
        std::istringstream in(text);
        for (bool first = true; std::getline(in, line); first = false)
            if (!(server && (first || line.find("Report_Inf_") != std::string::npos)))
                out += line + "\n";
        return out;
    };
    for (bool server : {false, true})
    {
        if (server && !std::getenv("QM_PG_HOST"))
            continue;
        SCOPED_TRACE(server ? "PostgreSQL" : "SQLite");
        // the job's report names its tables and the index's
        std::unique_ptr<qmdb::ServerTableLock> lock;
        if (server)
            lock = std::make_unique<qmdb::ServerTableLock>("Reports_Table");
        qmtest::TempFolder out;
        const std::string  cmd = "bash '" + (root / "scripts" / "report-examples.sh").string() + "' --strict " +
                                (server ? "--pg '" : "'") + fs::path(QM_RUNNER_PATH).parent_path().string() + "' '" +
                                out.path().string() + "'";
        int         status = -1;
        std::string printed = qmtest::commandOutput(cmd, &status);
        EXPECT_EQ(0, status) << printed;
        for (size_t at; (at = printed.find(out.path().string())) != std::string::npos;)
            printed.replace(at, out.path().string().size(), "<OUT>");
        EXPECT_EQ(lines(stored.str(), server), lines(printed, server));
    }
}

} // namespace

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";

std::string readFile(const fs::path& path)
{
    std::stringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

/* The README's tested blocks in order: the marker "<!-- README test: KIND ARGUMENT -->"
   and the code block after it. */
struct ReadmeBlock
{
    std::string kind, argument, text;
};

std::vector<ReadmeBlock> readmeBlocks(const std::string& readme)
{
    std::vector<ReadmeBlock> blocks;
    const std::string        marker = "<!-- README test: ";
    for (size_t at = readme.find(marker); at != std::string::npos; at = readme.find(marker, at + 1))
    {
        const size_t head = at + marker.size(), end = readme.find(" -->", head);
        const std::string words = readme.substr(head, end - head);
        const size_t blank = words.find(' ');
        const size_t open = readme.find("```\n", end);
        const size_t close = open == std::string::npos ? open : readme.find("\n```", open + 4);
        blocks.push_back({words.substr(0, blank), blank == std::string::npos ? "" : words.substr(blank + 1),
                          close == std::string::npos ? "" : readme.substr(open + 4, close - open - 3)});
    }
    return blocks;
}

/* Runs a README block with bash in folder as a user would after "export QM=<this
   repository>"; the scripts find the test's runner through QM_BIN and put their
   temporary folders below the test's. Standard output; stderr into *err. */
std::string runAsShown(const fs::path& folder, const std::string& text, std::string* err, int* status)
{
    fs::create_directories(folder / "tmp");
    std::ofstream(folder / "shown.sh") << text;
    const std::string cmd = "cd '" + folder.string() + "' && QM='" + fs::canonical(kRoot).string() + "' QM_BIN='" +
                            fs::path(QM_RUNNER_PATH).parent_path().string() + "' TMPDIR='" + (folder / "tmp").string() +
                            "' bash shown.sh 2>stderr";
    std::string out = qmtest::commandOutput(cmd, status);
    *err = readFile(folder / "stderr");
    return out;
}

/* check-drawing.sh with the test's runner and output folder, run in folder: stdout, stderr. */
std::string checkDrawing(const fs::path& folder, const std::string& arguments, std::string* err, int* status)
{
    const std::string cmd = "cd '" + folder.string() + "' && bash '" + (kRoot / "scripts" / "check-drawing.sh").string() +
                            "' --bin '" + fs::path(QM_RUNNER_PATH).parent_path().string() + "' --out '" +
                            (folder / "out").string() + "' " + arguments + " 2>'" + (folder / "stderr").string() + "'";
    std::string out = qmtest::commandOutput(cmd, status);
    *err = readFile(folder / "stderr");
    return out;
}

// Every command the README shows a user, run exactly as shown in one folder, in the
// README's order (a table written by hand, a drawing in the text form, the check, a report
// job and its run, the certify and verify runs), prints what the README shows: the README
// cannot go stale.
TEST(MainJob, TheReadmeOwnStandardExampleChecksAsShown)
{
    const std::string readme = readFile(kRoot / "README.md");
    const std::vector<ReadmeBlock> blocks = readmeBlocks(readme);
    qmtest::TempFolder temp;
    std::map<std::string, std::string> printed;
    std::set<std::string> commands, outputs;
    for (const ReadmeBlock& b : blocks)
    {
        SCOPED_TRACE(b.kind + " " + b.argument);
        ASSERT_FALSE(b.text.empty()) << "a README test marker without its block";
        if (b.kind == "file")
            std::ofstream(temp / b.argument) << b.text;
        else if (b.kind == "run" || b.kind == "command")
        {
            std::string err;
            int         status = -1;
            std::string out = runAsShown(temp.path(), b.text, &err, &status);
            ASSERT_EQ(0, status) << b.text << "\n" << err;
            if (b.kind == "command")
            {
                printed[b.argument] = out;
                commands.insert(b.argument);
            }
        }
        else if (b.kind == "output")
        {
            outputs.insert(b.argument);
            ASSERT_TRUE(printed.count(b.argument)) << "an output before its command";
            EXPECT_EQ(b.text, printed[b.argument]);
        }
        else
            ADD_FAILURE() << "unknown README test marker";
    }
    EXPECT_EQ((std::set<std::string>{"certify", "check", "report"}), commands);
    EXPECT_EQ(commands, outputs);

    // a script command the README shows in a code block is one of the blocks run above
    std::set<std::string> run;
    for (const ReadmeBlock& b : blocks)
        if (b.kind == "run" || b.kind == "command")
            run.insert(b.text);
    for (size_t open = readme.find("\n```\n"); open != std::string::npos;)
    {
        const size_t close = readme.find("\n```\n", open + 5);
        if (close == std::string::npos)
            break;
        const std::string text = readme.substr(open + 5, close - open - 4);
        if (text.find("\"$QM\"/scripts/") != std::string::npos)
        {
            EXPECT_TRUE(run.count(text)) << "not run by this test:\n" << text;
        }
        open = readme.find("\n```\n", close + 5);
    }
}

// Every script the README names can be run as the README writes it ("$QM"/scripts/NAME):
// executable on disk and in git.
TEST(MainJob, EveryScriptTheReadmeNamesIsExecutable)
{
    const std::string readme = readFile(kRoot / "README.md");
    std::set<std::string> named;
    const std::regex script("scripts/([A-Za-z0-9_-]+\\.sh)");
    for (auto it = std::sregex_iterator(readme.begin(), readme.end(), script); it != std::sregex_iterator(); ++it)
        named.insert((*it)[1]);
    for (const char* name : {"check-drawing.sh", "report-drawings.sh", "certify-drawings.sh"})
        EXPECT_TRUE(named.count(name)) << name;
    const bool inGit = fs::exists(kRoot / ".git");
    for (const std::string& name : named)
    {
        SCOPED_TRACE(name);
        const fs::path path = kRoot / "scripts" / name;
        ASSERT_TRUE(fs::exists(path));
        EXPECT_NE(fs::perms::none, fs::status(path).permissions() & fs::perms::owner_exec);
        if (inGit)
        {
            int status = -1;
            const std::string mode = qmtest::commandOutput("git -C '" + kRoot.string() + "' ls-files -s -- 'scripts/" + name + "'", &status);
            EXPECT_EQ(0u, mode.find("100755 ")) << mode;
        }
    }
}
/* The README's own standard and drawing in folder: mystd/Mine/WALLS.dict, walls.dgn.txt. */
void writeReadmeStandard(const fs::path& folder)
{
    for (const ReadmeBlock& b : readmeBlocks(readFile(kRoot / "README.md")))
        if (b.kind == "run" && b.argument == "table")
        {
            std::string err;
            int         status = -1;
            runAsShown(folder, b.text, &err, &status);
            ASSERT_EQ(0, status) << err;
        }
        else if (b.kind == "file" && b.argument == "walls.dgn.txt")
            std::ofstream(folder / b.argument) << b.text;
}

/* A copy of the README's table as discipline folder/NAME/WALLS.dict with one change. */
void writeChangedTable(const fs::path& folder, const std::string& name, const std::string& from, const std::string& to)
{
    std::string table = readFile(folder / "mystd" / "Mine" / "WALLS.dict");
    const size_t at = table.find(from);
    ASSERT_NE(std::string::npos, at) << from;
    table.replace(at, from.size(), to);
    fs::create_directories(folder / name / "Mine");
    std::ofstream(folder / name / "Mine" / "WALLS.dict", std::ios::binary) << table;
}

// A table that does not load is not a run against no features: the check fails, says
// which file (the user's, not the run's copy) and why, and prints no listing that could
// pass for a result. A table the discipline does not hold is refused before the run.
TEST(MainJob, ACheckWhoseTableDoesNotLoadFailsWithTheReason)
{
    qmtest::TempFolder temp;
    writeReadmeStandard(temp.path());
    const std::string user = fs::canonical(temp.path()).string();
    // one row more than the file holds; a product version's banner without its checksum
    writeChangedTable(temp.path(), "short", std::string("\016\000\000\000\003\000\000\000", 8),
                      std::string("\016\000\000\000\004\000\000\000", 8));
    writeChangedTable(temp.path(), "unsigned", "Version 4.00.16", "Version 8.01.69");
    struct Case
    {
        const char* arguments;
        int         status;
        std::string said;
    } cases[] = {
        {"short/Mine WALLS walls.dgn.txt", 1, "'" + user + "/short/Mine/WALLS.dict' appears to be corrupt"},
        {"unsigned/Mine WALLS walls.dgn.txt", 1, "'" + user + "/unsigned/Mine/WALLS.dict'  has not been certified"},
        {"mystd/Mine PIPE walls.dgn.txt", 2, "holds no table 'PIPE' (no file 'PIPE.dict')\ncheck-drawing: its tables: WALLS\n"},
        {"mystd/Mine walls walls.dgn.txt", 2, "holds no table 'walls'"},
        {"mystd/Mine WALLS.dict walls.dgn.txt", 2, "name the table without its extension ('WALLS', not 'WALLS.dict')"},
        {"mystd/Mine WALLS, walls.dgn.txt", 2, "an empty table name in 'WALLS,'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.arguments);
        std::string err;
        int         status = -1;
        fs::remove_all(temp / "out");
        const std::string out = checkDrawing(temp.path(), c.arguments, &err, &status);
        EXPECT_EQ(c.status, status) << err;
        EXPECT_NE(std::string::npos, err.find(c.said)) << err;
        EXPECT_EQ(std::string::npos, err.find("install/Disciplines")) << err;
        EXPECT_EQ(std::string::npos, err.find('\\')) << err;
        EXPECT_EQ(c.status == 1 ? "== walls.dgn.txt\n" : "", out);
    }
}

// A table that loads with rows it could not read as written is still a table: the check
// runs against it as the product loads it, prints its listing and exits 0, and names each
// loosened row on standard error in the user's folder.
TEST(MainJob, ACheckAgainstALooselyReadTableNamesItsRowsAndStillChecks)
{
    qmtest::TempFolder temp;
    writeReadmeStandard(temp.path());
    const std::string user = fs::canonical(temp.path()).string();
    writeChangedTable(temp.path(), "loose", "lv=WALLS;co=4;place shape;", "lvl=WALLS;co=4;place shape;");
    std::string err;
    int         status = -1;
    const std::string out = checkDrawing(temp.path(), "loose/Mine WALLS walls.dgn.txt", &err, &status);
    EXPECT_EQ(0, status) << err;
    EXPECT_NE(std::string::npos, err.find("WARNING: Feature table 'WALLS' was loaded from")) << err;
    EXPECT_NE(std::string::npos, err.find("was loaded from '" + user + "/loose/Mine/WALLS.dict'")) << err;
    EXPECT_NE(std::string::npos, err.find("lvl")) << err;
    EXPECT_EQ(std::string::npos, err.find("install/Disciplines")) << err;
    EXPECT_NE(std::string::npos, out.find("Unmatched Linear Feature:")) << out;
    EXPECT_NE(std::string::npos, out.find("Element ID: 3")) << out;
}

// The check's own wrong uses and a drawing that is not there: --help prints the whole usage;
// an --out holding the user's files (the drawing itself, an install folder of theirs) is
// refused before anything is written; a drawing missing among several is said, the others
// are checked and summed, and the check exits 2.
TEST(MainJob, TheCheckScriptRefusesWhatItCannotDoSafelyAndChecksTheRest)
{
    qmtest::TempFolder temp;
    writeReadmeStandard(temp.path());
    const std::string script = (kRoot / "scripts" / "check-drawing.sh").string();
    auto run = [&](const std::string& arguments, std::string* err, int* status) {
        return runAsShown(temp.path(), "\"$QM\"/scripts/check-drawing.sh " + arguments + "\n", err, status);
    };
    std::string err;
    int         status = -1;

    std::string out = run("--help", &err, &status);
    EXPECT_EQ(0, status);
    EXPECT_EQ("", err);
    EXPECT_EQ(0u, out.find("usage: scripts/check-drawing.sh [--bin DIR]")) << out;
    EXPECT_NE(std::string::npos, out.find("a table the\ndiscipline does not hold, or a drawing that was not checked.\n")) << out;
    out = run("mystd/Mine WALLS", &err, &status);
    EXPECT_EQ(2, status);
    EXPECT_EQ("", out);
    EXPECT_NE(std::string::npos, err.find("Exit status 0 when every check ran to its end")) << err;

    // the user's own files in --out stay as they were
    const std::string drawing = readFile(temp / "walls.dgn.txt");
    fs::create_directories(temp / "mine" / "install");
    std::ofstream(temp / "mine" / "install" / "keep") << "the user's\n";
    for (const char* out : {".", "mine"})
    {
        SCOPED_TRACE(out);
        EXPECT_EQ("", run(std::string("--out ") + out + " mystd/Mine WALLS walls.dgn.txt", &err, &status));
        EXPECT_EQ(2, status);
        EXPECT_NE(std::string::npos, err.find("holds files this script did not make")) << err;
    }
    EXPECT_EQ(drawing, readFile(temp / "walls.dgn.txt"));
    EXPECT_EQ("the user's\n", readFile(temp / "mine" / "install" / "keep"));
    EXPECT_FALSE(fs::exists(temp / "walls.dgn"));

    // a missing drawing and a folder among others; an earlier check's --out is used again
    for (int round = 0; round < 2; ++round)
    {
        out = run("--out again mystd/Mine WALLS nothere.dgn walls.dgn.txt mystd", &err, &status);
        EXPECT_EQ(2, status) << err;
        EXPECT_NE(std::string::npos, err.find("cannot open 'nothere.dgn': no such file")) << err;
        EXPECT_NE(std::string::npos, err.find("cannot open 'mystd': it is a folder, not a drawing")) << err;
        EXPECT_NE(std::string::npos, err.find("1 of 3 drawing(s) checked")) << err;
        EXPECT_NE(std::string::npos, out.find("== mystd\n==\nAll drawings: 3 element(s) checked, 2 matched, 1 unmatched")) << out;
    }

    // a successful check says where its folder is
    out = run("mystd/Mine WALLS walls.dgn.txt", &err, &status);
    EXPECT_EQ(0, status) << err;
    const std::string said = "check-drawing: the run's folder (installation, logs, traces): ";
    const size_t      at = err.find(said + fs::canonical(temp / "tmp").string() + "/check-drawing.");
    ASSERT_NE(std::string::npos, at) << err;
    // that folder is the script's own: it may be named again
    const std::string folder = err.substr(at + said.size(), err.find('\n', at) - at - said.size());
    run("--out '" + folder + "' mystd/Mine WALLS walls.dgn.txt", &err, &status);
    EXPECT_EQ(0, status) << err;
}

// What the scripts must not do and what they must say: a run writes only into its own
// output folder (one that cannot be made is refused, never replaced by "/"), deletes only
// what earlier runs of the same script wrote there, takes nothing from inside it and
// holds it alone; a script found through a link runs; a reason names what is wrong.
TEST(MainJob, TheScriptsKeepToTheirFolderAndSayWhy)
{
    qmtest::TempFolder temp;
    writeReadmeStandard(temp.path());
    for (const ReadmeBlock& b : readmeBlocks(readFile(kRoot / "README.md")))
        if (b.kind == "file" && b.argument == "walls.repjob")
            std::ofstream(temp / b.argument) << b.text;
    const std::string check = "\"$QM\"/scripts/check-drawing.sh ";
    const std::string report = "\"$QM\"/scripts/report-drawings.sh ";
    const std::string certify = "E=\"$QM\"/examples/certify; \"$QM\"/scripts/certify-drawings.sh --out nosuch --with \"$E\"/survey.dgn.txt "
                                "--cells \"$E\"/stamps.cel.txt \"$QM\"/examples/standard/Example ";
    const struct
    {
        const char* name;
        std::string setup, command;
        int         status;
        std::string said, after;   // after: a shell test that holds once the command ran
    } cases[] = {
        {"an --out that cannot be made", "touch afile", check + "--out afile/out mystd/Mine WALLS walls.dgn.txt", 2,
         "cannot make --out 'afile/out': Not a directory", "test ! -e install && test ! -e walls.dgn && test -f afile"},
        {"a user's file in an earlier run's folder", check + "--out used mystd/Mine WALLS walls.dgn.txt && echo mine >used/notes.txt",
         check + "--out used mystd/Mine WALLS walls.dgn.txt", 2,
         "--out 'used' holds files this script did not make ('notes.txt')",
         "grep -qx mine used/notes.txt && test -d used/install"},
        {"a drawing inside --out", check + "--out inside mystd/Mine WALLS walls.dgn.txt",
         check + "--out inside mystd/Mine WALLS inside/walls.dgn", 2, "the drawing 'inside/walls.dgn' lies inside --out 'inside'",
         "test -s inside/walls.dgn"},
        {"another script's folder", report + "--out myreport mystd/Mine walls.repjob walls.dgn.txt",
         check + "--out myreport mystd/Mine WALLS walls.dgn.txt", 2, "--out 'myreport' holds the files of report-drawings",
         "test -s myreport/report.db && test -s myreport/output/csv/Report_All_Walls.csv"},
        {"a folder in use", check + "--out busy mystd/Mine WALLS walls.dgn.txt",
         "flock busy/.quillmarsh-run " + check + "--out busy mystd/Mine WALLS walls.dgn.txt", 2,
         "--out 'busy' is in use by another run", "test -s busy/walls.dgn"},
        {"an earlier run's own folder is used again", check + "--out again mystd/Mine WALLS walls.dgn.txt",
         check + "--out again mystd/Mine WALLS walls.dgn.txt", 0, "", "test -s again/walls.dgn"},
        {"a script found through a link", "ln -s \"$QM\"/scripts/check-drawing.sh qm-check",
         "./qm-check --out linked mystd/Mine WALLS walls.dgn.txt", 0, "", "test -s linked/walls.dgn"},
        {"a discipline folder named outside ASCII", "mkdir -p std/R\u00e9seau && cp mystd/Mine/WALLS.dict std/R\u00e9seau/",
         check + "--out accented std/R\u00e9seau WALLS walls.dgn.txt", 0, "", "true"},
        {"a file given as the discipline folder", "", check + "walls.dgn.txt WALLS walls.dgn.txt", 2,
         "the discipline folder 'walls.dgn.txt' is a file, not a folder", "true"},
        {"two drawings of one name", "mkdir -p a b && cp walls.dgn.txt a/plan.dgn.txt && cp walls.dgn.txt b/plan.dgn.txt",
         check + "--out twice mystd/Mine WALLS a/plan.dgn.txt b/plan.dgn.txt", 2,
         "'b/plan.dgn.txt' and 'a/plan.dgn.txt' are both called 'plan.dgn' here", "true"},
        {"a drawing cut short", "\"$QM_BIN\"/qmhost convert walls.dgn.txt whole.dgn && head -c 3000 whole.dgn >cut.dgn",
         check + "--out cut mystd/Mine WALLS cut.dgn", 2, "cut.dgn': the file is damaged or cut short", "true"},
        {"an element on a level the drawing lacks", "sed 's/ level=65 id=3 / level=99 id=3 /' walls.dgn.txt >nolevel.dgn.txt",
         check + "--out nolevel mystd/Mine WALLS nolevel.dgn.txt", 2,
         "nolevel.dgn.txt:10: an element on level 99, which the level table does not hold", "true"},
        {"a job naming another discipline", "sed 's/= Mine/= Other/' walls.repjob >other.repjob",
         report + "--out other mystd/Mine other.repjob walls.dgn.txt", 2,
         "the job names the discipline 'Other' (FeatureDiscipline), but the discipline given is 'Mine'", "test ! -e other/report.db"},
        {"a job naming a table the discipline lacks", "sed 's/= WALLS/= WALS/' walls.repjob >wals.repjob",
         report + "--out wals mystd/Mine wals.repjob walls.dgn.txt", 2, "holds no table 'WALS' (no file 'WALS.dict')",
         "test ! -e wals/report.db"},
        {"a drawing named outside ASCII in a job", "cp walls.dgn.txt 'plan \u00e9 1.dgn.txt'",
         report + "--out accentedjob mystd/Mine walls.repjob 'plan \u00e9 1.dgn.txt'", 0, "",
         "test -s accentedjob/output/csv/Report_Dgn_Walls.csv"},
        {"a drawing without the marker to certify at",
         "sed 's/TargetCell = CERTMARK/TargetCell = NOMARK/' \"$QM\"/examples/certify/certify.repjob.in >nomark.repjob.in",
         "E=\"$QM\"/examples/certify; \"$QM\"/scripts/certify-drawings.sh --out nomark --with \"$E\"/survey.dgn.txt "
         "--cells \"$E\"/stamps.cel.txt \"$QM\"/examples/standard/Example nomark.repjob.in \"$E\"/plan.dgn.txt", 1,
         "was not certified: it holds no marker cell 'NOMARK'", "true"},
        {"a watermark cell not in the job's library",
         "sed 's/WaterMarkCell = CERTIFIED/WaterMarkCell = NOSUCH/' \"$QM\"/examples/certify/certify.repjob.in >nosuch.repjob.in",
         certify + "nosuch.repjob.in \"$E\"/plan.dgn.txt", 2,
         "the job's WaterMarkCell 'NOSUCH' is not a cell of its WaterMarkCellLibrary", "true"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string err;
        int         status = -1;
        if (!c.setup.empty())
        {
            runAsShown(temp.path(), "{ " + c.setup + "\n} >/dev/null\n", &err, &status);
            ASSERT_EQ(0, status) << err;
        }
        runAsShown(temp.path(), c.command + "\n", &err, &status);
        EXPECT_EQ(c.status, status) << err;
        if (!c.said.empty())
            EXPECT_NE(std::string::npos, err.find(c.said)) << err;
        EXPECT_EQ(std::string::npos, err.find("libgsf")) << err;
        EXPECT_EQ(std::string::npos, err.find("mkdir:")) << err;
        std::string afterErr;
        runAsShown(temp.path(), c.after + "\n", &afterErr, &status);
        EXPECT_EQ(0, status) << c.after;
    }
    EXPECT_FALSE(fs::exists("/.quillmarsh-run") && fs::last_write_time("/.quillmarsh-run") >= fs::last_write_time(temp / "afile"));
}

// A report run that did not do all its work fails, its reason on stderr: a drawing of the
// job that is missing (skipped), an output folder that cannot be written.
TEST(MainJob, AReportOfOnesOwnDrawingsThatDidNotDoItsWorkFails)
{
    qmtest::TempFolder temp;
    writeReadmeStandard(temp.path());
    std::string job;
    for (const ReadmeBlock& b : readmeBlocks(readFile(kRoot / "README.md")))
        if (b.kind == "file" && b.argument == "walls.repjob")
            job = b.text;
    ASSERT_FALSE(job.empty());
    std::ofstream(temp / "missing.repjob") << job << "DGN = @DRAWINGS@/walls.dgn, Default ? <ALL>\n"
                                           << "DGN = @DRAWINGS@/nothere.dgn, Default ? <ALL>\n";
    const std::string user = fs::canonical(temp.path()).string();
    std::ofstream(temp / "notdgn.repjob") << job << "DGN = " << user << "/walls.dgn.txt, Default ? <ALL>\n";
    std::string unwritable = job;
    unwritable.replace(unwritable.find("@OUTPUT@/text"), 13, "/proc/no-such-folder/text");
    std::ofstream(temp / "unwritable.repjob") << unwritable;
    const struct
    {
        const char* job;
        std::string said, notSaid, printed;
    } cases[] = {
        {"missing", "the add-in logged: WARNING: Couldn't locate design file: '" + user + "/missing/drawings/nothere.dgn",
         "cannot be reported on", "Number of files conformed = 0 of 1 Number of files not checked = 1 "},
        // found, but no design file: said once, as such
        {"notdgn", "WARNING: '" + user + "/walls.dgn.txt' defined in Report Job file cannot be reported on.",
         "Couldn't locate design file", "  (no files written)\n"},
        {"unwritable",
         "the add-in logged: ERROR: Couldn't write in the output folder '/proc/no-such-folder/text/': the text and CSV "
         "export(s) of the table 'Report_",
         "Couldn't overwrite temporary file", "Report database: unwritable/report.db\nOutput folder: unwritable/output\n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.job);
        std::string err;
        int         status = -1;
        const std::string out =
            runAsShown(temp.path(),
                       std::string("\"$QM\"/scripts/report-drawings.sh --out ") + c.job + " mystd/Mine " + c.job +
                           ".repjob walls.dgn.txt\n",
                       &err, &status);
        EXPECT_NE(std::string::npos, out.find(c.printed)) << out;
        EXPECT_EQ(1, status) << err;
        EXPECT_NE(std::string::npos, err.find(c.said)) << err;
        EXPECT_EQ(std::string::npos, err.find(c.notSaid)) << err;
        EXPECT_NE(std::string::npos, err.find("report-drawings: the report run failed (exit status 1)")) << err;
    }
}

// ./run.sh shows the package installer's log only when the installation failed, and says
// that the first build takes a while before it starts. The installer and the build are
// stand-ins here: every package reads as missing, and the build stops the script.
TEST(MainJob, RunShowsTheInstallerLogOnlyWhenItFails)
{
    qmtest::TempFolder temp;
    fs::create_directories(temp / "bin");
    auto stub = [&](const char* name, const std::string& body) {
        std::ofstream(temp / "bin" / name) << "#!/bin/sh\n" << body << "\n";
        fs::permissions(temp / "bin" / name, fs::perms::owner_all);
    };
    stub("dpkg-query", "exit 1");
    stub("sudo", "exec \"$@\"");
    stub("cmake", "echo cmake \"$@\"; exit 3");
    for (bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "installer fails" : "installer succeeds");
        stub("apt-get", std::string("echo installer chatter; exit ") + (fails ? "100" : "0"));
        int status = -1;
        const std::string out = qmtest::commandOutput("PATH='" + (temp / "bin").string() + "':\"$PATH\" TMPDIR='" +
                                                          temp.path().string() + "' bash '" + (kRoot / "run.sh").string() +
                                                          "' 2>&1",
                                                      &status);
        EXPECT_NE(0, status) << out;
        EXPECT_EQ(fails, out.find("installer chatter") != std::string::npos) << out;
        EXPECT_EQ(fails, out.find("installing the packages failed") != std::string::npos) << out;
        EXPECT_EQ(!fails, out.find("(the first build takes several minutes)\n") != std::string::npos) << out;
    }
}

// A clone moved after it was built: CMake would refuse the build folder in its own words;
// ./run.sh says what to do before building.
TEST(MainJob, RunSaysToDeleteTheBuildFolderOfAMovedClone)
{
    qmtest::TempFolder temp;
    fs::create_directories(temp / "clone" / "scripts");
    fs::create_directories(temp / "clone" / "build" / "MSConnect");
    fs::copy_file(kRoot / "run.sh", temp / "clone" / "run.sh");
    std::ofstream(temp / "clone" / "scripts" / "setup-deps.sh") << "exit 0\n";
    std::ofstream(temp / "clone" / "build" / "MSConnect" / "CMakeCache.txt")
        << "CMAKE_HOME_DIRECTORY:INTERNAL=" << (temp / "elsewhere").string() << "\n";
    int status = -1;
    const std::string out = qmtest::commandOutput("bash '" + (temp / "clone" / "run.sh").string() + "' 2>&1", &status);
    EXPECT_EQ(1, status) << out;
    EXPECT_NE(std::string::npos, out.find("delete its build/ folder (rm -rf build)")) << out;
    EXPECT_EQ(std::string::npos, out.find("Building the default flavour")) << out;
}

} // namespace
