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
