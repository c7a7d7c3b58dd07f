// The report index: numbers handed out and kept in the native index file (under its lock
// file) and in the Reports_Table of every driver, lookups, updates and deletions.
#include "db/dbFixture.h"
#include <algorithm>
#include "qxDB.h"
#include "qxFileLock.h"
#include "reportNames.h"
#include "reportFixture.h"

using namespace reporttest;

namespace {

// Member order matters: settings takes its folder from temp, and as members are destroyed in
// reverse, the documents are released and the settings restored before the folder goes. rep is the
// folder ReportSettings makes for the discipline "Rep".
class ReportIndexNative : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    ReportSettings     settings{temp.path()};
    fs::path           rep = temp.path() / "Rep";

    /* adds the report and writes its information file, as a run does */
    long add(const wchar_t* name, int number)
    {
        // The functions under test take non-const wchar_t*, so literals are copied into strings
        // whose data() can be passed.
        std::wstring n = name, user = L"jo", date = L"Mon Jan  1 10:00:00 2024";
        EXPECT_EQ(0, reportsTable_addEntry(n.data(), user.data(), date.data(), number));
        long stored = -1;
        // The number is read back because callers may pass 0 or -1 and leave the choice to the
        // index; the information file must carry the number really stored.
        EXPECT_EQ(0, reportsTable_getReportNumber(&stored, n.data()));
        writeFile(rep / ("Report_Inf_" + std::to_string(stored) + ".xml"), "<ECSchema/>");
        // Checked after each append: the lock file must not outlive the call.
        EXPECT_FALSE(fs::exists(rep / "Reports_Table.lock"));
        return stored;
    }
    // Returns -7 on failure, a value no test stores, so a missing report cannot be mistaken for a
    // number or for the -1 of the next-number call.
    long lookup(const wchar_t* name)
    {
        std::wstring n = name;
        long number = -7;
        return reportsTable_getReportNumber(&number, n.data()) == 0 ? number : -7;
    }
};

TEST_F(ReportIndexNative, NumbersAreNeverReusedWhileAReportsFilesExist)
{
    fs::remove_all(rep);   // a new reporting discipline: its folder is made with the index
    EXPECT_EQ(-1, reportsTable_getNextReportNumber(false));   // no index yet
    EXPECT_EQ(-7, lookup(L"Roads"));
    // Both 0 and -1 ask for the next free number, so the three reports get 1, 2 and 3.
    EXPECT_EQ(1, add(L"Roads", 0));
    EXPECT_EQ(2, add(L"Rail", -1));
    EXPECT_EQ(3, add(L"Kerbs", 0));
    EXPECT_EQ(4, reportsTable_getNextReportNumber(false));

    std::wstring rail = L"Rail", kerbs = L"Kerbs";
    EXPECT_EQ(0, reportTables_deleteEntry(rail.data()));
    EXPECT_EQ(-7, lookup(L"Rail"));
    // Rail's row 2 is gone, but Kerbs still holds 3, so the next number is 4 and the gap is not
    // filled.
    EXPECT_EQ(4, reportsTable_getNextReportNumber(true));
    EXPECT_EQ(0, reportTables_deleteEntry(kerbs.data()));
    EXPECT_EQ(4, reportsTable_getNextReportNumber(false));   // Report_Inf_2 and _3 are still there
    fs::remove(rep / "Report_Inf_3.xml");
    fs::remove(rep / "Report_Inf_2.xml");
    // With both files gone, Roads with number 1 is all that is left, so 2 is free again. Before,
    // the index alone would already have given 2; the information files held it at 4.
    EXPECT_EQ(2, reportsTable_getNextReportNumber(false));

    EXPECT_EQ(9, add(L"Nine", 9));   // the number given is kept
    // The next number follows the highest one, 9, although 2 to 8 are unused.
    EXPECT_EQ(10, reportsTable_getNextReportNumber(false));
    EXPECT_EQ(1, lookup(L"Roads"));
    EXPECT_EQ(-7, lookup(L"roads"));   // names match exactly

    // The search text fixes the order of the elements and their indentation, not just the values,
    // so a change in how the file is laid out fails here.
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
    // Number 2 belongs to Rail. The call still returns 0, so its status does not tell whether an
    // entry matched; the file has to be read to see that nothing changed.
    EXPECT_EQ(0, reportsTable_updateEntry(roads.data(), user.data(), date.data(), 2));   // wrong number: unchanged
    EXPECT_EQ(std::string::npos, readFile(rep / "Reports_Table.xml").find("ann"));
    EXPECT_EQ(0, reportsTable_updateEntry(roads.data(), user.data(), date.data(), 1));
    std::string text = readFile(rep / "Reports_Table.xml");
    EXPECT_NE(std::string::npos, text.find("<User_Name>ann</User_Name>\n      <Action_Date>d2</Action_Date>\n"
                                           "      <Report_Name>Roads</Report_Name>"))
        << text;
    // Roads now carries ann, so the jo found here is Rail's: the update left the other row alone.
    EXPECT_EQ(1u, text.find("<User_Name>jo</User_Name>") != std::string::npos ? 1u : 0u);
}

TEST_F(ReportIndexNative, MissingIndexHeldLockAndUnknownMode)
{
    std::wstring name = L"Roads", user = L"jo", date = L"d";
    // Without an index file, update and delete fail with 32768, unlike an update that finds the
    // file but no matching entry, which returns 0.
    EXPECT_EQ(32768, reportsTable_updateEntry(name.data(), user.data(), date.data(), 1));
    EXPECT_EQ(32768, reportTables_deleteEntry(name.data()));

    // another program holds the index: nothing is written
    const fs::path indexFile = rep / "Reports_Table.xml";
    const std::basic_string<TChar> index = indexFile.string<TChar>();
    // The lock is taken for user ann while the login user is jo, so the append below meets
    // somebody else's lock.
    FILE* held = qxFile_createLockFile(index.c_str(), TEXT("ann"), nullptr, false);
    ASSERT_NE(nullptr, held);
    EXPECT_EQ(32768, reportsTable_addEntry(name.data(), user.data(), date.data(), 0));
    EXPECT_FALSE(fs::exists(indexFile));
    qxFile_deleteLockFile(&held, index.c_str());
    // The same call succeeds once the lock is released, which shows that the lock was what stopped
    // it.
    EXPECT_EQ(0, reportsTable_addEntry(name.data(), user.data(), date.data(), 0));

    // Type 2 is neither the database (0) nor the native files (1). The next-number call reports
    // this with -1, the others with 32768.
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
    // Held by pointer because it can be built only after the base SetUp, whose folder it uses.
    std::unique_ptr<ReportSettings> settings;
    std::unique_ptr<qmdb::ServerTableLock> lock;   // held until the tables are dropped
    void SetUp() override
    {
        // the index's table names are fixed: the server drivers' runs take turns
        if (GetParam() != qmdb::Driver::SQLite)
            lock = std::make_unique<qmdb::ServerTableLock>("Reports_Table");
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function alone, so it has to
        // be asked for here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = std::make_unique<ReportSettings>(folder);
        // Overrides the native type 1 that ReportSettings has just set; must stay after its
        // construction.
        gSettings.dialog.report.iType = 0;
        // Together with the loop below this lists 19 tables: the index, and nine kinds for each of
        // the two report numbers.
        tables.push_back(L"\"Reports_Table\"");
        // every table of reports 1 and 2: another run's report of that number (the example
        // report job's) must not be left without its information table
        for (int number : {1, 2})
            for (int kind : kAllKinds)
            {
                wchar_t table[REPORT_TABLE_NAME_SIZE];
                report_getReportName(table, std::to_wstring(number).c_str(), kind);
                tables.push_back(L"\"" + std::wstring(table) + L"\"");
            }
        // a table left by an earlier run on a shared server, by either statement
        for (const std::wstring& t : tables)
            qmdb::dropEitherSpelling(t);
    }
    void TearDown() override
    {
        // The documents and settings go while the base's folder and connection still exist. After
        // an early return from SetUp the pointer is null and reset does nothing. The server lock
        // is not released here but with the fixture object, after the base TearDown.
        settings.reset();
        DbTest::TearDown();
    }
    // Not part of SetUp, so that tests can first see what happens without the table.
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
    // The index is still empty; the mere existence of an information table takes its number, so
    // the next is 2, and 3 after the second table.
    exec(L"CREATE TABLE \"Report_Inf_1\" (Report_Number INTEGER);");
    EXPECT_EQ(2, reportsTable_getNextReportNumber(true));
    exec(L"CREATE TABLE \"Report_Inf_2\" (Report_Number INTEGER);");
    EXPECT_EQ(3, reportsTable_getNextReportNumber(false));

    std::wstring user = L"O'Brien", date = L"Mon Jan  1 10:00:00 2024";
    // Index 254 is the 255th character, the last one kept. Doubling the quote first would give 301
    // characters, and a cut at 255 would split the pair and leave a lone quote that breaks the SQL
    // text.
    std::wstring longName(300, L'x');
    longName[254] = L'\'';   // cut to 255 before the quote is doubled
    EXPECT_EQ(0, reportsTable_addEntry(name.data(), user.data(), date.data(), 7));
    EXPECT_EQ(0, reportsTable_addEntry(longName.data(), user.data(), date.data(), 8));
    // One above the highest stored number, 8; the unused 3 to 6 are not handed out.
    EXPECT_EQ(9, reportsTable_getNextReportNumber(false));
    EXPECT_EQ(0, reportsTable_getReportNumber(&number, name.data()));
    EXPECT_EQ(7, number);
    std::wstring unknown = L"Rail";
    EXPECT_EQ(32768, reportsTable_getReportNumber(&number, unknown.data()));
    auto stored = rows(L"SELECT Report_Number, Report_Name, User_Name, Action_Date FROM \"Reports_Table\" "
                       L"ORDER BY Report_Number;");
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ((std::vector<std::wstring>{L"7", L"Roads", L"O'Brien", L"Mon Jan  1 10:00:00 2024"}), stored[0]);
    // The stored name ends in a single quote: the doubling was for the statement and must not
    // reach the data.
    EXPECT_EQ(longName.substr(0, 255), stored[1][1]);

    std::wstring ann = L"ann", d2 = L"d2";
    EXPECT_EQ(0, reportsTable_updateEntry(name.data(), ann.data(), d2.data(), 7));
    // Number 8 belongs to the long name, so name and number together match no row. The status is 0
    // all the same, and the query below shows that Roads kept ann and d2.
    EXPECT_EQ(0, reportsTable_updateEntry(name.data(), user.data(), user.data(), 8));   // no such entry
    EXPECT_EQ((std::vector<std::wstring>{L"ann", L"d2"}),
              rows(L"SELECT User_Name, Action_Date FROM \"Reports_Table\" WHERE Report_Number = 7;").at(0));

    EXPECT_EQ(0, reportTables_deleteEntry(name.data()));
    EXPECT_EQ(32768, reportsTable_getReportNumber(&number, name.data()));
    // Deletion goes by name, and the entry with the long name stays.
    EXPECT_EQ(1u, rows(L"SELECT Report_Number FROM \"Reports_Table\";").size());
}

TEST_P(ReportIndexDb, AFailedAppendIsReportedWithTheStatement)
{
    // Boxes from earlier tests would otherwise be searched too.
    hostTesting::clearMessageBoxes();
    // ReportSettings turned non-graphical mode on and will restore this setting; graphicsMode is
    // outside what it saves, so the test keeps that value itself.
    gSettings.iNonGraphical = 0;
    const bool graphics = gSettings.graphicsMode;
    gSettings.graphicsMode = true;
    std::wstring name = L"Roads", user = L"jo", date = L"d";
    // no Reports_Table: the insert fails and the user is asked
    int status = reportsTable_addEntry(name.data(), user.data(), date.data(), 3);
    EXPECT_NE(0, status);
    bool logged = false;
    // find() == 0 demands that the box begins with this text; the rest of the statement is left
    // open. On PostgreSQL the table name is expected without quotes, on the other drivers with
    // them.
    for (const auto& box : hostTesting::messageBoxes())
        logged = logged || box.text.find(std::wstring(L"ERROR: Couldn't append to report table 'Reports_Table' using "
                                                      L"SQL:\n'INSERT INTO ") +
                                         (isPg() ? L"Reports_Table" : L"\"Reports_Table\"")) == 0;
    gSettings.graphicsMode = graphics;
    EXPECT_TRUE(logged);
    hostTesting::clearMessageBoxes();
}

// gtest pairs suites with parameters when the run starts, so the ReportIndexDb test further down
// also runs once per driver.
INSTANTIATE_TEST_SUITE_P(Drivers, ReportIndexDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace

/* Lists of reports ------------------------------------------------------------------- */

namespace {

// One list row as plain values, so whole lists can be compared with a single EXPECT_EQ.
struct Entry
{
    std::wstring name, user, date;
    long         number;
    bool operator==(const Entry& o) const
    {
        return name == o.name && user == o.user && date == o.date && number == o.number;
    }
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << hostTesting::toUtf8(e.name) << "|" << hostTesting::toUtf8(e.user) << "|"
               << hostTesting::toUtf8(e.date) << "|" << e.number;
}

// Turns a list model into values that outlive it, so the model can be destroyed before the
// comparison. A null model gives an empty vector.
std::vector<Entry> entries(ListModel* model)
{
    std::vector<Entry> out;
    for (int i = 0; model && i < mdlListModel_getRowCount(model); ++i)
    {
        ListRow* row = mdlListModel_getRowAtIndex(model, i);
        Int32 number = 0;
        // The report number is not a text column: it sits in info field 0 of the name cell, while
        // cells 0 to 2 hold name, user and date.
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(row, 0), 0, &number);
        auto text = [&](int c) {
            const MSWChar* t = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, c));
            // A cell without text and one with empty text both come out as an empty string.
            return std::wstring(t ? t : L"");
        };
        out.push_back({text(0), text(1), text(2), number});
    }
    return out;
}

// The caller owns the model and must destroy it. EXPECT is used since ASSERT cannot appear in a
// function that returns a value.
ListModel* model(const std::vector<Entry>& rows)
{
    ListModel* m = reportNames_createModel();
    for (const Entry& e : rows)
        EXPECT_EQ(0, reportNames_addEntry(m, e.name.c_str(), e.user.c_str(), e.date.c_str(), e.number));
    return m;
}

} // namespace

TEST(ReportNames, EntriesByName)
{
    ListModel* m = model({{L"Roads", L"jo", L"d1", 3}, {L"Rail", L"ann", L"d2", 5}});
    wchar_t user[256], date[256];
    long number = 0;
    EXPECT_EQ(0, reportNames_getEntryByName(m, L"Rail", user, date, &number));
    EXPECT_STREQ(L"ann", user);
    EXPECT_EQ(5, number);
    // Each output may be null when the caller just wants to know whether the name exists.
    EXPECT_EQ(0, reportNames_getEntryByName(m, L"Roads", nullptr, nullptr, nullptr));
    EXPECT_EQ(32768, reportNames_getEntryByName(m, L"roads", user, date, &number));
    // User, date and number are replaced; the name and the row's place in the list stay, as the
    // comparison below shows.
    EXPECT_EQ(0, reportNames_updateEntryByName(m, L"Roads", L"bo", L"d9", 4));
    EXPECT_EQ(32768, reportNames_updateEntryByName(m, L"Kerbs", L"bo", L"d9", 4));
    EXPECT_EQ((std::vector<Entry>{{L"Roads", L"bo", L"d9", 4}, {L"Rail", L"ann", L"d2", 5}}), entries(m));
    // A null user is refused, whereas an empty one is accepted, as the index file test below
    // relies on.
    EXPECT_EQ(32768, reportNames_addEntry(m, L"x", nullptr, L"d", 1));
    EXPECT_EQ(32768, reportNames_addEntry(nullptr, L"x", L"u", L"d", 1));
    mdlListModel_destroy(m, true);
}

TEST_F(ReportIndexNative, ListsFromTheIndexFile)
{
    ListModel* names = nullptr;
    wchar_t database[] = L"Rep";
    // Even with the failing status a model is handed back, so the caller has to destroy it on this
    // path too.
    EXPECT_EQ(32768, reportsTable_getReportsTable(&names, database));   // no file: an empty list
    ASSERT_NE(nullptr, names);
    EXPECT_TRUE(entries(names).empty());
    mdlListModel_destroy(names, true);

    ListModel* given = model({{L"Roads", L"jo", L"d1", 3}, {L"Rail", L"", L"d2", 5}});
    EXPECT_EQ(0, reportsTable_createReportsTable(given, database));
    mdlListModel_destroy(given, true);
    // rows without a date or with a negative number are not listed
    writeFile(rep / "Reports_Table.xml",
              readFile(rep / "Reports_Table.xml")
                  .replace(readFile(rep / "Reports_Table.xml").find("</AllRows>"), 10,
                           "<Row><Report_Number>6</Report_Number><Report_Name>NoDate</Report_Name></Row>"
                           "<Row><Report_Number>-1</Report_Number><Report_Name>Neg</Report_Name>"
                           "<Action_Date>d</Action_Date></Row></AllRows>"));
    ASSERT_EQ(0, reportsTable_getReportsTable(&names, database));
    // The file now holds four rows. NoDate lacks its date and Neg has number -1, so two remain;
    // Rail is listed although its user is empty.
    EXPECT_EQ((std::vector<Entry>{{L"Roads", L"jo", L"d1", 3}, {L"Rail", L"", L"d2", 5}}), entries(names));
    mdlListModel_destroy(names, true);

    wchar_t prefix[] = L"Report_Inf_";
    ListModel* rebuilt = reportTables_getFromInfoFiles(database, prefix);
    ASSERT_NE(nullptr, rebuilt);
    // This test wrote no Report_Inf_ files, so the result is an empty list, not null; null is what
    // missing arguments give in the database test.
    EXPECT_TRUE(entries(rebuilt).empty());
    mdlListModel_destroy(rebuilt, true);
}

TEST_P(ReportIndexDb, ListsFromReportsTableAndFromInformationTables)
{
    ListModel* given = model({{L"Roads", L"O'Brien", L"d1", 3}, {L"Rail", L"ann", L"d2", 5}});
    EXPECT_EQ(0, reportsTable_createReportsTable(given, nullptr));
    // The second call must leave two rows, not four.
    EXPECT_EQ(0, reportsTable_createReportsTable(given, nullptr));   // made again, not doubled
    mdlListModel_destroy(given, true);
    ListModel* names = nullptr;
    ASSERT_EQ(0, reportsTable_getReportsTable(&names, nullptr));
    EXPECT_EQ((std::vector<Entry>{{L"Roads", L"O'Brien", L"d1", 3}, {L"Rail", L"ann", L"d2", 5}}), entries(names));
    mdlListModel_destroy(names, true);

    for (const wchar_t* table : {L"\"Report_Inf_1\"", L"\"Report_Inf_2\""})
        exec(std::wstring(L"CREATE TABLE ") + table + L" (Report_Number INTEGER, User_Name VARCHAR(255), "
             L"Action VARCHAR(255), Action_Date VARCHAR(255));");
    // Report 1 gets two rows with different users and dates, so the result shows which of them the
    // rebuilt list takes.
    exec(L"INSERT INTO \"Report_Inf_1\" VALUES (1, 'jo', 'Created', 'd1');");
    exec(L"INSERT INTO \"Report_Inf_1\" VALUES (2, 'O''Brien', 'Rewritten', 'd3');");
    exec(L"INSERT INTO \"Report_Inf_2\" VALUES (1, 'ann', 'Created', 'd2');");
    // the report database through its File DSN, which names the same database
    writeFile(folder / "RepDb.dsn", qmdb::fileDsnText(GetParam(), folder / "test.db"));
    std::basic_string<TChar> dsnDir = folder.string<TChar>();
    // The setting is a raw pointer that ReportSettings does not save. It points into dsnDir while
    // the lists are rebuilt, so dsnDir must live until the old value is back.
    TChar* savedDsnDir = gSettings.config.cReportFileDsnDirP;
    gSettings.config.cReportFileDsnDirP = dsnDir.data();
    // The prefix is in lower case while the tables are named Report_Inf_: the match must ignore
    // case.
    wchar_t prefix[] = L"report_inf_", database[] = L"RepDb";
    EXPECT_EQ(nullptr, reportTables_getFromInfoFiles(nullptr, prefix));
    EXPECT_EQ(nullptr, reportTables_getFromInfoFiles(database, nullptr));
    ListModel* rebuilt = reportTables_getFromInfoFiles(database, prefix);
    // Restored before the ASSERT, which may leave the test and would otherwise let the setting
    // point into a destroyed string.
    gSettings.config.cReportFileDsnDirP = savedDsnDir;
    ASSERT_NE(nullptr, rebuilt);
    std::vector<Entry> got = entries(rebuilt);
    mdlListModel_destroy(rebuilt, true);
    // The name is what follows the prefix, "1" or "2", and the number is -1. User and date come
    // from the row with the highest Report_Number: for table 1 that is row 2, O'Brien and d3, not
    // jo and d1.
    std::vector<Entry> want{{L"1", L"O'Brien", L"d3", -1}, {L"2", L"ann", L"d2", -1}};
    // A shared server may hold information tables of other runs, so just the two made here are
    // compared, sorted by name because the order of the list is not part of the test.
    std::vector<Entry> mine;
    for (const Entry& e : got)
        if (e.name == L"1" || e.name == L"2")
            mine.push_back(e);
    std::sort(mine.begin(), mine.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    EXPECT_EQ(want, mine);
}
