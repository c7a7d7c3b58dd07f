// A test's own temporary folder: under $QM_TEST_TMP (else the system's temporary folder),
// named after the running test and the process, made empty on construction and removed
// with everything in it on destruction. As a fixture member it lives from before SetUp
// until after TearDown. A child process forked from the test leaves the folder alone.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <system_error>
#include <unistd.h>

namespace qmtest {

class TempFolder
{
public:
    // tag: set apart two folders of one test; under: another parent folder, for a test of
    // what the machine's temporary folder holds
    explicit TempFolder(const std::string& tag = "", const std::filesystem::path& under = {})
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
        fs::remove_all(dir, ec);
        fs::create_directories(dir);
    }
    ~TempFolder()
    {
        std::error_code ec;
        if (::getpid() == owner)
            std::filesystem::remove_all(dir, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return dir; }
    operator const std::filesystem::path&() const { return dir; }
    std::filesystem::path operator/(const std::filesystem::path& rest) const { return dir / rest; }

private:
    std::filesystem::path dir;
    pid_t                 owner;
};

} // namespace qmtest
