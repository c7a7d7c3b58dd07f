// Log tests: each test has its own log folder (QUILLMARSH_LOG_FILE_DIR), fresh log
// settings, and leaves no section of the general log open.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <gtest/gtest.h>
#include "comLog.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "common/tempFolder.h"

namespace qmlog {

namespace fs = std::filesystem;

inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Every time text ("Wed Jan 02 02:03:55 1980") as "T" (compiled once, in the common test
// library: a regular expression costs each test folder's compilation seconds).
std::string untimed(const std::string& text);

inline std::wstring wide(const std::string& s) { return hostTesting::fromUtf8(s); }

// Text of the build's character as UTF-8.
inline std::string utf8(const TChar* text)
{
#if QX_WIDE_TEXT
    return hostTesting::toUtf8(text);
#else
    return text;
#endif
}

// A log folder of the test's own, fresh log settings and variables; no section of the
// general log left open afterwards.
class LogFolder
{
protected:
    std::optional<qmtest::TempFolder> temp;
    fs::path                          folder;

    void openLogFolder()
    {
        temp.emplace("log");   // apart from a drawing's or database's folder of the same test
        folder = temp->path() / "Log Files";
        hostTesting::resetCfgVars();
        define(L"QUILLMARSH_LOG_FILE_DIR", wide(folder.string()));
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
    }

    void closeLogFolder()
    {
        while (comLog_endLog(TEXT("left open"), 0) == 0)
        {
        }
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        hostTesting::resetCfgVars();
        temp.reset();
    }

    static void define(const std::wstring& name, const std::wstring& value)
    {
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name.c_str(), value.c_str(), 6));
    }

    fs::path general() const { return folder / "General.log"; }
};

class LogTest : public ::testing::Test, protected LogFolder
{
protected:
    void SetUp() override { openLogFolder(); }
    void TearDown() override { closeLogFolder(); }
};

} // namespace qmlog
