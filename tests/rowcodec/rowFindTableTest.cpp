// Whether a feature table exists in the store logged in: the discipline folder's files in
// the native store; nothing without a login, nor for a name that would leave the folder.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include "../common/tempFolder.h"
#include "../streams/streamFixture.h"
#include "ftmIO.h"
#include "host/testing.h"
#include "mainSettings.h"

namespace rowfindtabletest {

// Checks ftmIO_findTable against a small folder tree on drive Q: that is built anew for each test.
// The fixture saves the login, creates the files, points the disciplines folder and the login at
// them, and puts everything back afterwards. The tests then vary the name, the kind of file and
// the login state, and compare the yes or no that comes back.
std::string slurp(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Q:/Standards/Roads with Kerbs.dict and Walls.xml
struct FindTable : DriveQTest
{
    // Set when the fixture is constructed, which is before SetUp changes the login, so TearDown
    // gets the real earlier state.
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    qmtest::TempFolder        logs{"logs"};

    void SetUp() override
    {
        DriveQTest::SetUp();
        std::filesystem::create_directories(dir / "Standards/Roads");
        write("Standards/Roads/Kerbs.dict", "");
        write("Standards/Roads/Walls.xml", "");
        // This file lies one level above Roads, where ../Outside would lead. It has to exist, or
        // the cases with a path in the name would be false merely because there was nothing to
        // find.
        write("Standards/Outside.dict", "");
        std::wcscpy(gSettings.config.cDisciplinesDirW, L"Q:\\Standards");
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.login.bDisciplineLoggedIn = true;
        hostTesting::resetCfgVars();
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", logs.path().wstring().c_str(), 6));
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
    }
    void TearDown() override
    {
        gSettings.login = savedLogin;
        gSettings.config.cDisciplinesDirW[0] = 0;
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        hostTesting::resetCfgVars();
        DriveQTest::TearDown();
    }
};

TEST_F(FindTable, NativeStoreLooksInTheDisciplineFolder)
{
    // Kerbs exists only as .dict and Walls only as .xml, so each name is found with one value of
    // the flag and refused with the other.
    struct Case
    {
        const char* name;
        bool        dictionary;
        bool        found;
    } const cases[] = {
        {"Kerbs", true, true},   {"Kerbs", false, false},       {"Walls", false, true},
        {"Walls", true, false},  {"Missing", true, false},      {"../Outside", true, false},
        {"..\\Outside", true, false}, {"", true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + (c.dictionary ? ".dict" : ".xml"));
        EXPECT_EQ(c.found, ftmIO_findTable(c.name, c.dictionary));
    }
    EXPECT_FALSE(ftmIO_findTable(nullptr, true));

    // The same name was found a moment ago; the login flag is all that has changed.
    gSettings.login.bDisciplineLoggedIn = false;
    EXPECT_FALSE(ftmIO_findTable("Kerbs", true));
}

TEST_F(FindTable, DatabaseStoreNeedsAConnection)
{
    // The discipline login and Kerbs.dict are still in place, so a lookup that fell back to the
    // files would find it and fail here.
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    gSettings.login.bDatabaseConnected = false;
    EXPECT_FALSE(ftmIO_findTable("Kerbs", true));
    EXPECT_FALSE(ftmIO_findTable("Kerbs", false));
}

} // namespace rowfindtabletest
