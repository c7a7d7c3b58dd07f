/*
 * Builds a folder name from the running test, the optional tag and the process id, makes that
 * folder empty, and later removes it from the process that made it.
 */
#include "tempFolder.h"
#include <cstdlib>
#include <system_error>
#include <unistd.h>
#include <gtest/gtest.h>

namespace qmtest {

TempFolder::TempFolder(const std::string& tag, const std::filesystem::path& under)
{
    namespace fs = std::filesystem;
    const char* base = std::getenv("QM_TEST_TMP");
    fs::path root = !under.empty() ? under : base && *base ? fs::path(base) : fs::temp_directory_path();
    std::string name = "qm";
    if (const auto* info = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("_") + info->test_suite_name() + "_" + info->name();
    if (!tag.empty())
        name += "_" + tag;
    name += "_" + std::to_string(::getpid());
    for (char& c : name)
        if (c == '/')
            c = '_';   // parameterised tests
    dir = root / name;
    owner = ::getpid();
    std::error_code ec;
    // Clears what an earlier process with the same id left behind; a failure here is ignored,
    // while create_directories throws on one.
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    if (::getpid() == owner)
        std::filesystem::remove_all(dir, ec);
}

} // namespace qmtest
