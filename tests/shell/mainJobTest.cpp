// The README's main job: the conform check of the example drawings prints what
// examples/conform.expected holds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <gtest/gtest.h>
#include "common/tempFolder.h"

namespace {

TEST(MainJob, ConformCheckOfTheExamplesPrintsTheStoredText)
{
    namespace fs = std::filesystem;
    const fs::path     root = fs::path(QM_TEST_SOURCE_DIR) / ".." / "..";
    qmtest::TempFolder out;
    const std::string  cmd = "bash '" + (root / "scripts" / "conform-examples.sh").string() + "' '" +
                            fs::path(QM_RUNNER_PATH).parent_path().string() + "' '" + out.path().string() + "'";
    FILE*       p = popen(cmd.c_str(), "r");   // the stop messages; the runner's reasons go to stderr
    std::string printed;
    char        buf[512];
    while (p && fgets(buf, sizeof buf, p))
        printed += buf;
    const int status = p ? pclose(p) : -1;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << printed;
    std::stringstream expected;
    expected << std::ifstream(root / "examples" / "conform.expected").rdbuf();
    EXPECT_EQ(expected.str(), printed);
}

} // namespace
