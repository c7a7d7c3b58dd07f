// A temporary folder holding the temporary files, the user's configuration folder and
// small programs; the launcher records instead of starting unless a test says otherwise.
#pragma once
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "host/testingLaunch.h"
#include "mdlSystem.h"
#include "qxTypes.h"
#include "common/tempFolder.h"

// The test texts follow TChar, whatever its width.
typedef std::basic_string<TChar> TString;

// Turns each byte into one character with no decoding, so it suits ASCII text; a multibyte
// sequence would come out as several characters.
inline TString T(const std::string& text)
{
    TString out;
    // The unsigned type keeps bytes from 0x80 up positive: 0xE7 gives 231, where a signed char
    // would give -25.
    for (unsigned char c : text)
        out += static_cast<TChar>(c);
    return out;
}

inline std::wstring W(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The text must be non-null and terminated; a character wider than a byte loses its upper bits.
inline std::string N(const TChar* text)
{
    std::string out;
    for (; *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Recording, host variables and XDG_CONFIG_HOME are shared by the whole process, so they are set
// before a test and put back after it. A derived fixture that overrides SetUp or TearDown has to
// call these too.
struct LaunchTest : ::testing::Test
{
    qmtest::TempFolder    temp;
    // Has to stay below temp: members are initialised in order of declaration, and this one reads
    // temp.
    std::filesystem::path dir = temp.path();
    std::string           savedConfig;
    // Tells an unset variable from one set to an empty text, so TearDown knows whether to restore
    // or to unset.
    bool                  hadConfig = false;

    void SetUp() override
    {
        std::filesystem::create_directories(dir / "tmp");
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", W((dir / "tmp").string()).c_str(), CFGVAR_LEVEL_User));
        if (const char* c = getenv("XDG_CONFIG_HOME"))
        {
            hadConfig = true;
            // Copied, because the setenv below may invalidate the pointer from getenv.
            savedConfig = c;
        }
        setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
        hostTesting::setLaunchRecordOnly(true);
        hostTesting::setLaunchRecording(true);
        // Records left by an earlier test in the same process would upset the counts.
        hostTesting::clearLaunches();
        hostTesting::clearKeyins();
        hostTesting::clearMails();
    }
    void TearDown() override
    {
        hostTesting::setLaunchRecordOnly(false);
        hostTesting::setLaunchRecording(false);
        hostTesting::clearMails();
        hostTesting::setMailSystemInstalled(true);
        hostTesting::resetCfgVars();
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }
    /* An executable file (never started while recording). */
    std::string program(const std::string& name)
    {
        std::filesystem::path p = dir / name;
        // The name may carry folders, as in "my bin/app".
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p) << "#!/bin/true\n";
        std::filesystem::permissions(p, std::filesystem::perms::owner_all);
        return p.string();
    }
    static std::string read(const std::string& path)
    {
        // Binary mode keeps CR LF pairs as stored, which the mail tests search for. A file that
        // cannot be opened reads as empty text.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    static bool waitForFile(const std::filesystem::path& p)
    {
        // Tries up to 500 times with pauses of 10 ms, about five seconds, because a program that
        // was really started runs on after the call returns.
        for (int i = 0; i < 500 && !std::filesystem::exists(p); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return std::filesystem::exists(p);
    }
};
