// Every test program runs with the locale the host sets: UTF-8 character handling,
// "C" numbers and times.
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
std::string gOwnTemp;

void removeOwnTemp()
{
    std::error_code ignored;
    std::filesystem::remove_all(gOwnTemp, ignored);
}

// Programs the product launches leave their "_QX_nnn" files in the temporary folder on
// purpose and only a hundred such names exist, so test programs running side by side (or
// left over from earlier runs) would use them up: each program gets a folder of its own.
void useOwnTempFolder()
{
    std::error_code             error;
    const std::filesystem::path machineTemp = std::filesystem::temp_directory_path(error);
    std::string                 pattern     = (machineTemp / "qm-test-XXXXXX").string();
    if (error || !mkdtemp(pattern.data()))
        return;
    gOwnTemp = pattern;
    // the machine's folder stays what tests share (locks between test programs, C:\temp)
    setenv("TMPDIR", machineTemp.c_str(), 0);
    setenv("TEMP", gOwnTemp.c_str(), 1);
    setenv("TMP", gOwnTemp.c_str(), 1);
    std::atexit(removeOwnTemp);
}
}

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "C");
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "C.utf8");
    useOwnTempFolder();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
