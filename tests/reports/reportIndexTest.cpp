// The report index: numbers handed out and kept in the native index file (under its lock
// file) and in the Reports_Table of every driver, lookups, updates and deletions.
#include "db/dbFixture.h"
#include "qxFileLock.h"
#include "reportFixture.h"

using namespace reporttest;

namespace {

class ReportIndexNative : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    ReportSettings     settings{temp.path()};
    fs::path           rep = temp.path() / "Rep";

    /* adds the report and writes its information file, as a run does */
    long add(const wchar_t* name, int number)
    {
        std::wstring n = name, user = L"jo", date = L"Mon Jan  1 10:00:00 2024";
        EXPECT_EQ(0, reportsTable_addEntry(n.data(), user.data(), date.data(), number));
        long stored = -1;
        EXPECT_EQ(0, reportsTable_getReportNumber(&stored, n.data()));
        writeFile(rep / ("Report_Inf_" + std::to_string(stored) + ".xml"), "<ECSchema/>");
        return stored;
    }
    long lookup(const wchar_t* name)
    {
        std::wstring n = name;
        long number = -7;
        return reportsTable_getReportNumber(&number, n.data()) == 0 ? number : -7;
    }
};

TEST_F(ReportIndexNative, NumbersAreNeverReusedWhileAReportsFilesExist)
{
    EXPECT_EQ(-1, reportsTable_getNextReportNumber(false));   // no index yet
    EXPECT_EQ(-7, lookup(L"Roads"));
    EXPECT_EQ(1, add(L"Roads", 0));
    EXPECT_EQ(2, add(L"Rail", -1));
    EXPECT_EQ(3, add(L"Kerbs", 0));
    EXPECT_EQ(4, reportsTable_getNextReportNumber(false));

    std::wstring rail = L"Rail", kerbs = L"Kerbs";
    EXPECT_EQ(0, reportTables_deleteEntry(rail.data()));
    EXPECT_EQ(-7, lookup(L"Rail"));
    EXPECT_EQ(4, reportsTable_getNextReportNumber(true));
    EXPECT_EQ(0, reportTables_deleteEntry(kerbs.data()));
    EXPECT_EQ(4, reportsTable_getNextReportNumber(false));   // Report_Inf_2 and _3 are still there
    fs::remove(rep / "Report_Inf_3.xml");
    fs::remove(rep / "Report_Inf_2.xml");
    EXPECT_EQ(2, reportsTable_getNextReportNumber(false));

    EXPECT_EQ(9, add(L"Nine", 9));   // the number given is kept
    EXPECT_EQ(10, reportsTable_getNextReportNumber(false));
    EXPECT_EQ(1, lookup(L"Roads"));
    EXPECT_EQ(-7, lookup(L"roads"));   // names match exactly

    std::string text = readFile(rep / "Reports_Table.xml");
    EXPECT_NE(std::string::npos, text.find("<Row>\n      <Report_Number>1</Report_Number>\n      <User_Name>jo</User_Name>"
                                           "\n      <Action_Date>Mon Jan  1 10:00:00 2024</Action_Date>\n"
                                           "      <Report_Name>Roads</Report_Name>"))
        << text;
    EXPECT_EQ(std::string::npos, text.find("ColumnNames"));
    EXPECT_FALSE(fs::exists(rep / "Reports_Table.lock"));
}

TEST_F(ReportIndexNative, UpdateChangesTheEntryOfNameAndNumber)
{
    add(L"Roads", 0);
    add(L"Rail", 0);
    std::wstring roads = L"Roads", user = L"ann", date = L"d2";
    EXPECT_EQ(0, reportsTable_updateEntry(roads.data(), user.data(), date.data(), 2));   // wrong number: unchanged
    EXPECT_EQ(std::string::npos, readFile(rep / "Reports_Table.xml").find("ann"));
    EXPECT_EQ(0, reportsTable_updateEntry(roads.data(), user.data(), date.data(), 1));
    std::string text = readFile(rep / "Reports_Table.xml");
    EXPECT_NE(std::string::npos, text.find("<User_Name>ann</User_Name>\n      <Action_Date>d2</Action_Date>\n"
                                           "      <Report_Name>Roads</Report_Name>"))
        << text;
    EXPECT_EQ(1u, text.find("<User_Name>jo</User_Name>") != std::string::npos ? 1u : 0u);
}

TEST_F(ReportIndexNative, MissingIndexHeldLockAndUnknownMode)
{
    std::wstring name = L"Roads", user = L"jo", date = L"d";
    EXPECT_EQ(32768, reportsTable_updateEntry(name.data(), user.data(), date.data(), 1));
    EXPECT_EQ(32768, reportTables_deleteEntry(name.data()));

    // another program holds the index: nothing is written
    const fs::path indexFile = rep / "Reports_Table.xml";
    const std::basic_string<TChar> index = indexFile.string<TChar>();
    FILE* held = qxFile_createLockFile(index.c_str(), TEXT("ann"), nullptr, false);
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(32768, reportsTable_addEntry(name.data(), user.data(), date.data(), 0));
    EXPECT_FALSE(fs::exists(indexFile));
    qxFile_deleteLockFile(&held, index.c_str());
    EXPECT_EQ(0, reportsTable_addEntry(name.data(), user.data(), date.data(), 0));

    gSettings.dialog.report.iType = 2;
    long number = 0;
    EXPECT_EQ(32768, reportsTable_addEntry(name.data(), user.data(), date.data(), 0));
    EXPECT_EQ(32768, reportsTable_getReportNumber(&number, name.data()));
    EXPECT_EQ(-1, reportsTable_getNextReportNumber(false));
    EXPECT_EQ(32768, reportTables_deleteEntry(name.data()));
}

/* Database index ---------------------------------------------------------------------- */

class ReportIndexDb : public qmdb::DbTest
{
protected:
    std::unique_ptr<ReportSettings> settings;
    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = std::make_unique<ReportSettings>(folder);
        gSettings.dialog.report.iType = 0;
        tables.push_back(L"\"Reports_Table\"");
        tables.push_back(L"\"Report_Inf_1\"");
        tables.push_back(L"\"Report_Inf_2\"");
        // a table left by an earlier run on a shared server
        for (const std::wstring& t : tables)
            qxDBWin_processSQLW((L"DROP TABLE " + t + L";").c_str());
    }
    void TearDown() override
    {
        settings.reset();
        DbTest::TearDown();
    }
    void createIndex()
    {
        exec(L"CREATE TABLE \"Reports_Table\" (Report_Number INTEGER, Report_Name VARCHAR(255), "
             L"User_Name VARCHAR(255), Action_Date VARCHAR(255));");
    }
};

TEST_P(ReportIndexDb, NextNumbersAndLookups)
{
    std::wstring name = L"Roads";
    long number = -7;
    EXPECT_EQ(-1, reportsTable_getNextReportNumber(false));   // no Reports_Table
    EXPECT_EQ(32768, reportsTable_getReportNumber(&number, name.data()));
    createIndex();
    EXPECT_EQ(1, reportsTable_getNextReportNumber(false));
    exec(L"CREATE TABLE \"Report_Inf_1\" (Report_Number INTEGER);");
    EXPECT_EQ(2, reportsTable_getNextReportNumber(true));
    exec(L"CREATE TABLE \"Report_Inf_2\" (Report_Number INTEGER);");
    EXPECT_EQ(3, reportsTable_getNextReportNumber(false));

    std::wstring user = L"O'Brien", date = L"Mon Jan  1 10:00:00 2024";
    std::wstring longName(300, L'x');
    longName[254] = L'\'';   // cut to 255 before the quote is doubled
    EXPECT_EQ(0, reportsTable_addEntry(name.data(), user.data(), date.data(), 7));
    EXPECT_EQ(0, reportsTable_addEntry(longName.data(), user.data(), date.data(), 8));
    EXPECT_EQ(9, reportsTable_getNextReportNumber(false));
    EXPECT_EQ(0, reportsTable_getReportNumber(&number, name.data()));
    EXPECT_EQ(7, number);
    std::wstring unknown = L"Rail";
    EXPECT_EQ(32768, reportsTable_getReportNumber(&number, unknown.data()));
    auto stored = rows(L"SELECT Report_Number, Report_Name, User_Name, Action_Date FROM \"Reports_Table\" "
                       L"ORDER BY Report_Number;");
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ((std::vector<std::wstring>{L"7", L"Roads", L"O'Brien", L"Mon Jan  1 10:00:00 2024"}), stored[0]);
    EXPECT_EQ(longName.substr(0, 255), stored[1][1]);

    std::wstring ann = L"ann", d2 = L"d2";
    EXPECT_EQ(0, reportsTable_updateEntry(name.data(), ann.data(), d2.data(), 7));
    EXPECT_EQ(0, reportsTable_updateEntry(name.data(), user.data(), user.data(), 8));   // no such entry
    EXPECT_EQ((std::vector<std::wstring>{L"ann", L"d2"}),
              rows(L"SELECT User_Name, Action_Date FROM \"Reports_Table\" WHERE Report_Number = 7;").at(0));

    EXPECT_EQ(0, reportTables_deleteEntry(name.data()));
    EXPECT_EQ(32768, reportsTable_getReportNumber(&number, name.data()));
    EXPECT_EQ(1u, rows(L"SELECT Report_Number FROM \"Reports_Table\";").size());
}

TEST_P(ReportIndexDb, AFailedAppendIsReportedWithTheStatement)
{
    hostTesting::clearMessageBoxes();
    gSettings.iNonGraphical = 0;
    const bool graphics = gSettings.graphicsMode;
    gSettings.graphicsMode = true;
    std::wstring name = L"Roads", user = L"jo", date = L"d";
    // no Reports_Table: the insert fails and the user is asked
    int status = reportsTable_addEntry(name.data(), user.data(), date.data(), 3);
    EXPECT_NE(0, status);
    bool logged = false;
    for (const auto& box : hostTesting::messageBoxes())
        logged = logged || box.text.find(L"ERROR: Couldn't append to report table 'Reports_Table' using SQL:\n'INSERT "
                                         L"INTO \"Reports_Table\"") == 0;
    gSettings.graphicsMode = graphics;
    EXPECT_TRUE(logged);
    hostTesting::clearMessageBoxes();
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReportIndexDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
