// The installed-version record after a login: a database table on every driver, and a
// discipline folder's file.
#include <cstring>
#include <fstream>
#include "db/dbFixture.h"
#include "ftmTQV.h"
#include "mainSettings.h"
#include "mdlOutput.h"

using namespace qmdb;

namespace {

// Copies the global login and settings when built and puts them back when destroyed, which also
// happens when a failed ASSERT leaves a test early. It must therefore be built before a test
// changes gSettings: as a fixture member it is ready before SetUp runs, and the plain TEST
// declares it first.
struct TqvSettings
{
    DICTIONARY_SETTINGS_LOGIN login = gSettings.login;
    bool graphics = gSettings.graphicsMode;
    UInt8 warnMajor = gSettings.config.bWarnMajorUpgrade, warnMinor = gSettings.config.bWarnMinorUpgrade;
    ~TqvSettings()
    {
        gSettings.login = login;
        gSettings.graphicsMode = graphics;
        gSettings.config.bWarnMajorUpgrade = warnMajor;
        gSettings.config.bWarnMinorUpgrade = warnMinor;
        // The disciplines folder has no saved copy: it is emptied, so a path into a deleted
        // temporary folder does not outlive the test.
        gSettings.config.cDisciplinesDirW[0] = 0;
    }
};

// The apostrophe in the name is deliberate: it has to survive the SQL text and the XML attribute.
// All other fields are zero, so the rights passed in are the only ones the user has; 1 includes
// the right 0x1, 2 does not.
UserProfile tqvUser(UInt32 rights)
{
    UserProfile u{};
    std::strcpy(u.cFullNameA, "Ann O'Brien");
    u.iRights = rights;
    return u;
}

// Keeps the order of the events. Callers compare the whole list or its size, so an unexpected
// extra entry fails a test just as a lacking one does.
std::vector<std::wstring> centreEntries()
{
    std::vector<std::wstring> out;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::MessageCentre)
            out.push_back(e.text);
    return out;
}

// The record table has a unique name in each test. The tested function gets that name in UTF-8
// without quotes, while the SQL written here uses the quoted form.
class InstalledVersionTable : public DbTest
{
protected:
    TqvSettings saved;
    // Must stay above quotedName, whose initialiser reads it: members are initialised in the order
    // of declaration.
    std::string name = hostTesting::toUtf8(uniqueName(L"TQV_Version"));
    std::wstring quotedName = L"\"" + hostTesting::fromUtf8(name) + L"\"";

    void SetUp() override
    {
        DbTest::SetUp();
        // No real login takes place: these two fields are what sends the function to the database
        // instead of the discipline folder.
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        gSettings.login.bDatabaseConnected = true;
        gSettings.graphicsMode = true;
        gSettings.config.bWarnMajorUpgrade = 0;
        gSettings.config.bWarnMinorUpgrade = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
        // Registered before the table exists, because in some tests it is the function under test
        // that creates it.
        tables.push_back(quotedName);
    }

    /* an existing record with these versions in rows 1, 2, ... (no MS_Version column when old) */
    void existing(const std::vector<std::wstring>& versions, bool old = false)
    {
        exec(L"CREATE TABLE " + quotedName + L" (Report_Number INTEGER, User_Name VARCHAR(255), Action_Date VARCHAR(255), "
             L"Installed_Version VARCHAR(255)" + (old ? L"" : L", MS_Version VARCHAR(255)") + L");");
        int n = 0;
        // The INSERT names its columns, so it fits both the old and the new layout; the columns
        // left out stay NULL. Versions {8.01.20, 8.01.60} become rows 1 and 2.
        for (const std::wstring& v : versions)
            exec(L"INSERT INTO " + quotedName + L" (Report_Number, Installed_Version) VALUES (" + std::to_wstring(++n) +
                 L", '" + v + L"');");
    }

    // The result is ignored on purpose: before the first case there is no table to drop.
    void dropRecord() { qxDBWin_processSQLW((L"DROP TABLE " + quotedName + L";").c_str()); }

    /* Report_Number:Installed_Version of every row */
    std::vector<std::wstring> recorded()
    {
        // Sorted by number, since SQL promises no row order of its own. A record upgraded once
        // reads {"1:8.00.50", "2:8.01.69"}.
        std::vector<std::wstring> out;
        for (const auto& r : rows(L"SELECT Report_Number, Installed_Version FROM " + quotedName +
                                  L" ORDER BY Report_Number;"))
            out.push_back(r[0] + L":" + r[1]);
        return out;
    }
};

// The running version is 8.01.69 throughout. An older revision is followed by a new row without a
// question, an older minor or major version only after OK, and a newer one gets no row. With
// 8.01.20 and 8.01.60 recorded, the new row is number 3.
TEST_P(InstalledVersionTable, TheRunningVersionIsComparedWithTheLastRecorded)
{
    struct Case
    {
        const char* what;
        std::vector<std::wstring> before;
        UInt32 rights;
        // These flags govern just the box about a newer version, each for its own level: 8.02.10
        // is reported with warnMinor alone but not with warnMajor alone. The upgrade question
        // comes even with both off.
        bool warnMajor, warnMinor;
        int answer;   // to the upgrade question, or 0
        std::vector<std::wstring> after;
        int box;      // the box shown, or 0
        // Searched for as a part of the box's text; null leaves the text unchecked.
        const wchar_t* boxText;
        const wchar_t* centre;
    } const cases[] = {
        {"same version", {L"8.01.69"}, 1, true, true, 0, {L"1:8.01.69"}, 0, nullptr, nullptr},
        {"a revision", {L"8.01.20", L"8.01.60"}, 1, false, false, 0, {L"1:8.01.20", L"2:8.01.60", L"3:8.01.69"}, 0,
         nullptr, L"Quillmarsh has updated the current database to version 8.01.69"},
        {"a minor upgrade, OK", {L"8.00.50"}, 1, false, false, ACTIONBUTTON_OK, {L"1:8.00.50", L"2:8.01.69"}, -100,
         L"New version: v8.01.69\nOld version: v8.00.50", nullptr},
        {"a minor upgrade, Cancel", {L"8.00.50"}, 1, false, false, ACTIONBUTTON_CANCEL, {L"1:8.00.50"}, -100, nullptr,
         nullptr},
        {"a newer minor used", {L"8.02.10"}, 1, false, true, 0, {L"1:8.02.10"}, -97,
         L"A newer minor version of Quillmarsh (v8.02.10) than the current one (v8.01.69)", nullptr},
        {"a newer minor used, no warning", {L"8.02.10"}, 1, true, false, 0, {L"1:8.02.10"}, 0, nullptr, nullptr},
        {"a newer major used", {L"9.0.0"}, 1, true, false, 0, {L"1:9.0.0"}, -97, L"A newer major version", nullptr},
        {"a major upgrade from a short version", {L"7"}, 1, false, false, ACTIONBUTTON_OK, {L"1:7", L"2:8.01.69"}, -100,
         nullptr, nullptr},
        {"no right 0x1", {L"8.00.50"}, 2, true, true, ACTIONBUTTON_OK, {L"1:8.00.50"}, 0, nullptr, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        dropRecord();
        existing(c.before);
        gSettings.config.bWarnMajorUpgrade = c.warnMajor;
        gSettings.config.bWarnMinorUpgrade = c.warnMinor;
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // An answer that no question takes up, as in the case without the right 0x1, would
        // otherwise be given to a later question.
        hostTesting::clearAnswers();
        if (c.answer)
            hostTesting::pushAnswer(c.answer);
        UserProfile user = tqvUser(c.rights);

        EXPECT_EQ(0, ftm_updateTQVVersionTable(name.c_str(), &user));
        EXPECT_EQ(c.after, recorded());
        const auto& boxes = hostTesting::messageBoxes();
        // An ASSERT, because boxes[0] is read below and does not exist when the count is wrong.
        ASSERT_EQ(c.box ? 1u : 0u, boxes.size());
        if (c.box)
        {
            EXPECT_EQ(c.box, boxes[0].id);
            if (c.boxText)
            {
                EXPECT_NE(std::wstring::npos, boxes[0].text.find(c.boxText)) << hostTesting::toUtf8(boxes[0].text);
            }
        }
        EXPECT_EQ(c.centre ? std::vector<std::wstring>{c.centre} : std::vector<std::wstring>{}, centreEntries());
    }
}

// First there is no table, so the function creates it and writes row 1; the second call must add
// nothing. Then a table without MS_Version has to gain that column before its new row can be
// written.
TEST_P(InstalledVersionTable, ANewDatabaseGetsRowOneAndAnOldTableItsHostVersionColumn)
{
    UserProfile user = tqvUser(1);
    ASSERT_EQ(0, ftm_updateTQVVersionTable(name.c_str(), &user))
        << (hostTesting::messageBoxes().empty() ? "" : hostTesting::toUtf8(hostTesting::messageBoxes()[0].text));
    ASSERT_EQ(0, ftm_updateTQVVersionTable(name.c_str(), &user));   // the next login finds its own version
    auto r = rows(L"SELECT Report_Number, User_Name, Installed_Version, MS_Version, Action_Date FROM " + quotedName + L";");
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(L"1", r[0][0]);
    EXPECT_EQ(L"Ann O'Brien", r[0][1]);
    EXPECT_EQ(L"8.01.69", r[0][2]);
    // The host's version differs between installations, so only its shape is checked: a 'v' and
    // three dots, as in v1.2.3.4.
    EXPECT_EQ(L'v', r[0][3][0]);
    EXPECT_EQ(3, std::count(r[0][3].begin(), r[0][3].end(), L'.'));
    EXPECT_EQ(24u, r[0][4].size());   // the C library's time text without its line break
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_TRUE(centreEntries().empty());

    dropRecord();
    // True selects the layout without MS_Version. The SELECT below names that column, so it also
    // proves that the column was added.
    existing({L"8.01.60"}, true);
    ASSERT_EQ(0, ftm_updateTQVVersionTable(name.c_str(), &user));
    r = rows(L"SELECT Report_Number, Installed_Version, MS_Version FROM " + quotedName + L" ORDER BY Report_Number;");
    ASSERT_EQ(2u, r.size());
    EXPECT_EQ(L"8.01.69", r[1][1]);
    EXPECT_EQ(L'v', r[1][2][0]);
}

TEST_P(InstalledVersionTable, WithoutALoginOrATableNothingIsRecorded)
{
    UserProfile user = tqvUser(1);
    // Makes the driver fail the CREATE TABLE. The hook is switched off straight after the call, so
    // that it cannot disturb later statements.
    qxDBWin_testFailStatement(L"CREATE TABLE", 1);
    EXPECT_EQ(32768, ftm_updateTQVVersionTable(name.c_str(), &user));
    qxDBWin_testFailStatement(nullptr, 0);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(4, hostTesting::messageBoxes()[0].icon);
    // Position 0 means that the text has to begin with this, not merely contain it.
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"ERROR: Couldn't create table '" +
                                                            hostTesting::fromUtf8(name) + L"' using SQL:\n'CREATE TABLE "));
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"test hook"));   // the driver's text
    EXPECT_EQ(0, qxDBWin_findTableW(quotedName.c_str()));

    // The driver is still connected, as the table lookup below shows; the login flag alone must
    // stop the function before it creates anything.
    gSettings.login.bDatabaseConnected = false;
    EXPECT_EQ(32768, ftm_updateTQVVersionTable(name.c_str(), &user));
    EXPECT_EQ(0, qxDBWin_findTableW(quotedName.c_str()));
}

INSTANTIATE_TEST_SUITE_P(Drivers, InstalledVersionTable, QM_DB_DRIVERS, driverLabel);

// A discipline login keeps the record in TQV_Version.xml beside the feature tables.
TEST(InstalledVersionFile, TheFirstLoginCreatesTheFileAndANewerProductAppendsARow)
{
    // This test has no fixture to restore the settings, so it holds its own copy.
    TqvSettings saved;
    qmtest::TempFolder temp;
    fs::create_directories(temp.path() / "Roads");
    std::wcscpy(gSettings.config.cDisciplinesDirW, temp.path().wstring().c_str());
    std::strcpy(gSettings.login.Discipline, "Roads");
    gSettings.login.Type = STORAGE_MODE_DICTIONARY;
    gSettings.login.bDisciplineLoggedIn = true;
    gSettings.graphicsMode = true;
    hostTesting::clearMessageBoxes();
    hostTesting::clearEvents();
    const fs::path file = temp.path() / "Roads" / "TQV_Version.xml";
    // Opens the file anew on each call and so sees what the last login wrote; a file that is not
    // there reads as empty text.
    auto read = [&] {
        std::ifstream in(file);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    };
    UserProfile user = tqvUser(1);

    ASSERT_EQ(0, ftm_updateTQVVersionTable("TQV_Version", &user));
    std::string text = read();
    // The space after the name limits the match to Row elements that carry attributes.
    EXPECT_EQ(1u, count(text, "<Row "));
    EXPECT_NE(std::string::npos, text.find("<PlatformVersions"));
    EXPECT_NE(std::string::npos, text.find("Report_Number=\"1\""));
    // Stops before the apostrophe, which XML may write as an entity.
    EXPECT_NE(std::string::npos, text.find("User_Name=\"Ann O"));
    ASSERT_EQ(0, ftm_updateTQVVersionTable("TQV_Version", &user));
    EXPECT_EQ(text, read());   // the same version again: nothing changes

    // last used with an earlier revision: the newer product appends its Row
    std::string older = text;
    // Both versions have 7 characters, so the rest of the file stays as it was. If the version
    // were not there, replace would throw and the test would fail.
    older.replace(older.find("8.01.69"), 7, "8.01.60");
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // next login reads it.
    std::ofstream(file) << older;
    ASSERT_EQ(0, ftm_updateTQVVersionTable("TQV_Version", &user));
    text = read();
    EXPECT_EQ(2u, count(text, "<Row "));
    EXPECT_NE(std::string::npos, text.find("Report_Number=\"2\""));
    // The events were cleared once at the start, so this counts all three logins: only the one
    // that found an older revision made an entry.
    EXPECT_EQ(1u, centreEntries().size());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

} // namespace
