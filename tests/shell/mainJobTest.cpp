// The README's main job: the conform check of the example drawings prints what
// examples/conform.expected holds, and the report job over them lists the files
// examples/report.expected holds.
#include <filesystem>
#include <cstdlib>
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

/* The code block after the README's marker "<!-- README test: NAME" (the rest of the
   marker's line is the block's argument). */
std::string readmeBlock(const std::string& readme, const std::string& name)
{
    const std::string marker = "<!-- README test: " + name;
    size_t at = readme.find(marker);
    if (at == std::string::npos)
        return {};
    size_t open = readme.find("```\n", at);
    size_t close = open == std::string::npos ? open : readme.find("\n```", open + 4);
    return close == std::string::npos ? std::string() : readme.substr(open + 4, close - open - 3);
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

// The README's own-standard example (a table written by hand, a drawing in the text form
// and the check command) prints what the README shows: the README cannot go stale.
TEST(MainJob, TheReadmeOwnStandardExampleChecksAsShown)
{
    const std::string readme = readFile(kRoot / "README.md");
    const std::string table = readmeBlock(readme, "table"), drawing = readmeBlock(readme, "drawing walls.dgn.txt"),
                      check = readmeBlock(readme, "check"), shown = readmeBlock(readme, "output");
    ASSERT_FALSE(table.empty() || drawing.empty() || check.empty() || shown.empty()) << "README markers missing";
    const std::string command = "\"$QM\"/scripts/check-drawing.sh ";
    ASSERT_EQ(0u, check.find(command)) << check;

    qmtest::TempFolder temp;
    std::ofstream(temp / "make-table.sh") << table;
    int status = -1;
    qmtest::commandOutput("cd '" + temp.path().string() + "' && bash make-table.sh", &status);
    ASSERT_EQ(0, status);
    std::ofstream(temp / "walls.dgn.txt") << drawing;
    std::string err;
    std::string printed = checkDrawing(temp.path(), check.substr(command.size(), check.find('\n') - command.size()), &err, &status);
    EXPECT_EQ(0, status) << err;
    EXPECT_EQ(shown, printed) << err;
}

// A table that does not load is not a run against no features: the check fails and says why.
TEST(MainJob, ACheckWhoseTableDoesNotLoadFailsWithTheReason)
{
    qmtest::TempFolder temp;
    std::string        err;
    int                status = -1;
    const std::string  discipline = (kRoot / "examples" / "standard" / "Example").string();
    checkDrawing(temp.path(), "'" + discipline + "' ROADS,NOSUCH '" + (kRoot / "examples" / "mainroad.dgn.txt").string() + "'",
                 &err, &status);
    EXPECT_EQ(1, status) << err;
    EXPECT_NE(std::string::npos, err.find("the add-in logged: ERROR: Couldn't find Feature Dictionary")) << err;
    EXPECT_NE(std::string::npos, err.find("NOSUCH.dict")) << err;
}

} // namespace
