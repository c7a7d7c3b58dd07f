// The README's main job: the conform check of the example drawings prints what
// examples/conform.expected holds.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <gtest/gtest.h>
#include "common/commandOutput.h"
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
