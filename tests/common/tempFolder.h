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
    // (out of line: nearly every test folder includes this, and its compilation is the build's)
    explicit TempFolder(const std::string& tag = "", const std::filesystem::path& under = {});
    ~TempFolder();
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
