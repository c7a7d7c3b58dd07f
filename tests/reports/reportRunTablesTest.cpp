// A run's report tables and information row: created in both stores, a rerun over an
// existing report (owner, another user), the older information table, and the counts
// written back to the run's own row at the end.
#include <cstdio>
#include "batchReportTables.h"
#include "db/dbFixture.h"
#include <cwctype>
#include "disciplineFile.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "reportFixture.h"
#include "users.h"

using namespace reporttest;

namespace
{

// Puts a user name and rights into the global settings for the length of a scope. The destructor
// puts both back, also when an ASSERT leaves the test early, so a later test does not run as this
// one's user.
struct RunUser
{
    char savedUser[sizeof gSettings.login.User];
    // The initialiser runs before the constructor body, so this holds the rights from before set()
    // overwrites them.
    UInt32 savedRights = gSettings.currentUser.iRights;
    RunUser(const char* user, UInt32 rights)
    {
        std::memcpy(savedUser, gSettings.login.User, sizeof savedUser);
        set(user, rights);
    }
    // A test may call this again to change user midway. The saved values are not touched, so the
    // destructor still goes back to the state before the first user. A name too long for the
    // buffer is cut and stays terminated.
    void set(const char* user, UInt32 rights)
    {
        std::snprintf(gSettings.login.User, sizeof gSettings.login.User, "%s", user);
        gSettings.currentUser.iRights = rights;
    }
    ~RunUser()
    {
        std::memcpy(gSettings.login.User, savedUser, sizeof savedUser);
        gSettings.currentUser.iRights = savedRights;
    }
};

TEST(ReportRunTablesNative, FirstRunCreatesLaterRunsRewrite)
{
    qmtest::TempFolder temp;
    ReportSettings settings(temp.path());
    RunUser user("O'Brien", 0);
    gSettings.dialog.report.iDesignFileNameOpt = 2;
    // The run writes its time text here. After the loop it holds the second run's text, which is
    // compared with that run's row and then passed on with the counts.
    wchar_t date[BATCH_ACTION_DATE_SIZE] = L"";
    // Run 1 finds no report 7 and must add a Created row. Run 2 finds it and must add a Rewritten
    // row below, keeping the first.
    for (int run = 1; run <= 2; ++run)
        ASSERT_EQ(0, batch_createReportTables(L"7", date, false, false, false, true, true, true, true, false));
    auto rows = readRows(temp.path() / "Rep" / "Report_Inf_7.xml");
    ASSERT_EQ(2u, rows.size());
    // Report_Number, User_Name, Action_Date, Scan_Type, Action, Num_Errors, Num_Passed
    EXPECT_EQ(L"1", rows[0][0]);
    EXPECT_EQ(L"Created", rows[0][4]);
    EXPECT_EQ(L"2", rows[1][0]);
    EXPECT_EQ(L"O'Brien", rows[1][1]);
    EXPECT_EQ(date, rows[1][2]);
    EXPECT_EQ(L"Rewritten", rows[1][4]);

    // the fixed tables carry the name columns in their documents
    for (const wchar_t* name : {L"Report_Wat_7", L"Report_Sch_7", L"Report_MtL_7", L"Report_MtS_7"})
    {
        ASSERT_EQ(0, reportXml_exportFile(name,
                                          document(name[8] == L'W'    ? 32
                                                   : name[8] == L'S'  ? 64
                                                   : name[10] == L'L' ? 128
                                                                      : 256),
                                          false));
        auto columns = templateColumns(temp.path() / "Rep" / (std::wstring(name) + L".xml"));
        // An ASSERT, because columns[1] and columns[2] are read next and would be out of range in
        // a shorter list.
        ASSERT_GE(columns.size(), 3u) << hostTesting::toUtf8(name);
        EXPECT_EQ(L"Model_Name", columns[1].name);
        EXPECT_EQ(L"Reference_Logical_Name", columns[2].name);
    }

    // the counts go to the run's row; the user's apostrophe stays single
    EXPECT_EQ(0, report_updateInfoTable(const_cast<wchar_t*>(L"7"), const_cast<wchar_t*>(L"Roads"), date,
                                        const_cast<wchar_t*>(L"O'Brien"), 3, 4));
    // Read again, since rows still holds the table from before the update. By the column order
    // above, 5 is Num_Errors (3) and 6 is Num_Passed (4), and row 1 is the second run's.
    rows = readRows(temp.path() / "Rep" / "Report_Inf_7.xml");
    EXPECT_EQ(L"3", rows.at(1).at(5));
    EXPECT_EQ(L"4", rows.at(1).at(6));
    long number = 0;
    // The update was also given the name Roads, so looking that name up must now lead back to
    // report 7.
    EXPECT_EQ(0, reportsTable_getReportNumber(&number, const_cast<wchar_t*>(L"Roads")));
    EXPECT_EQ(7, number);
}

// Gives each test its own report name, so its tables cannot meet those of another test in the same
// database.
class ReportRunTablesDb : public qmdb::DbTest
{
protected:
    std::unique_ptr<ReportSettings> settings;
    std::unique_ptr<MessageLog> messages;
    std::wstring report;

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on.
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = std::make_unique<ReportSettings>(folder);
        messages = std::make_unique<MessageLog>(folder / "messages.log");
        gSettings.dialog.report.iType = 0;
        report = qmdb::uniqueName(L"r");
        for (int kind : kAllKinds)
            tables.push_back(L"\"" + name(kind) + L"\"");
    }
    void TearDown() override
    {
        // The log and the settings were built on the folder after the base SetUp, so they go
        // before the base TearDown. Resetting an empty pointer does nothing, which covers a SetUp
        // that returned early.
        messages.reset();
        settings.reset();
        DbTest::TearDown();
    }
    // Asks the report code itself for the name, so the tests look for the tables where the runs
    // put them.
    std::wstring name(int kind)
    {
        wchar_t table[REPORT_TABLE_NAME_SIZE];
        report_getReportName(table, report.c_str(), kind);
        return table;
    }
    /* the table as plain SQL names it */
    std::wstring q(int kind) { return name(kind); }
};

TEST_P(ReportRunTablesDb, RerunsByTheOwnerAndByAnotherUser)
{
    RunUser user("jo", 0);
    gSettings.dialog.report.iDesignFileNameOpt = 3;
    ASSERT_EQ(0, batch_createReportTables(report.c_str(), nullptr, true, false, false, true, true, true, true, true));
    // Only the first entry spells out std::pair. The list's type is deduced from it, and the bare
    // braces after it convert to that type.
    for (const auto& [kind, column] :
         {std::pair{32, L"WaterMark_Status"}, {64, L"Num_Features"}, {128, L"FilePos"}, {256, L"Num_Features"}})
        exec(L"INSERT INTO " + q(kind) + L" (Design_File, Model_Name, Reference_Logical_Name, " + column +
             L") VALUES ('a', 'b', 'c', '1');");
    // A marker row: the rerun must clear it from the design table.
    exec(L"INSERT INTO " + q(16) + L" (Design_File) VALUES ('old');");

    // the owner, quiet: the old design rows go, a second row is added
    user.set("JO", 0);
    ASSERT_EQ(0,
              batch_createReportTables(report.c_str(), nullptr, false, false, false, false, false, false, false, true));
    EXPECT_TRUE(rows(L"SELECT * FROM " + q(16) + L";").empty());
    // Owner jo reruns as JO without any rights, so ownership has to ignore case, while each row
    // keeps the name as its run had it.
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1", L"jo", L"Created"}, {L"2", L"JO", L"Rewritten"}}),
              rows(L"SELECT Report_Number, User_Name, Action FROM " + q(1) + L" ORDER BY Report_Number;"));

    // another user without the administrator right may not
    gSettings.iNonGraphical = 1;
    user.set("ann", 0);
    EXPECT_EQ(32768,
              batch_createReportTables(report.c_str(), nullptr, false, false, false, false, false, false, false, true));
    EXPECT_NE(std::string::npos,
              messages->text().find("ERROR: Current user 'ann' can not overwrite existing report '" +
                                    hostTesting::toUtf8(report) +
                                    "'. Only an administrator can overwrite a report that doesn't belong to them."))
        << messages->text();
    // The refused run must leave no trace: still the two rows of jo and JO.
    EXPECT_EQ(2u, rows(L"SELECT * FROM " + q(1) + L";").size());
    // an administrator may
    user.set("ann", USERS_RIGHT_Administrator);
    // Same name as in the refused run, so only the right makes the difference. The third row shows
    // the run was recorded.
    EXPECT_EQ(0,
              batch_createReportTables(report.c_str(), nullptr, false, false, false, false, false, false, false, true));
    EXPECT_EQ(3u, rows(L"SELECT * FROM " + q(1) + L";").size());
}

TEST_P(ReportRunTablesDb, AnOlderInformationTableTakesTheShortRow)
{
    RunUser user("jo", USERS_RIGHT_Administrator);
    // the owner query needs Report_Number; no User_Name, no Scan_Type; made by a quoted
    // statement, as earlier versions made it
    exec(L"CREATE TABLE \"" + name(1) + L"\"" +
         L" (Report_Number INTEGER, \"User\" VARCHAR(255), Action_Date VARCHAR(255), "
         L"Action VARCHAR(255), Number_Errors INTEGER);");
    exec(L"INSERT INTO \"" + name(1) + L"\" (Report_Number, \"User\", Action) VALUES (1, 'jo', 'Created');");
    ASSERT_EQ(0,
              batch_createReportTables(report.c_str(), nullptr, false, false, false, false, false, false, false, true));
    // Sorting by Action puts Created before Rewritten, so the check does not depend on the number
    // the new row gets.
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"jo", L"Created"}, {L"jo", L"Rewritten"}}),
              rows(L"SELECT \"User\", Action FROM \"" + name(1) + L"\" ORDER BY Action;"));
}

TEST_P(ReportRunTablesDb, CountsGoToTheRunsOwnRow)
{
    // Reports_Table has a fixed name, unlike the tables named after the unique report, so the lock
    // is held for the whole test.
    qmdb::ServerTableLock lock("Reports_Table");
    RunUser user("O'Brien", USERS_RIGHT_Administrator);
    // two runs with the same user and time text: each run's counts reach its own row only
    wchar_t first[BATCH_ACTION_DATE_SIZE], second[BATCH_ACTION_DATE_SIZE];
    ASSERT_EQ(0,
              batch_createReportTables(report.c_str(), first, false, false, false, false, false, false, false, true));
    ASSERT_EQ(0,
              batch_createReportTables(report.c_str(), second, false, false, false, false, false, false, false, true));
    // Now both rows agree in user and time text, and a match on those two alone would hit both.
    // The counts must still reach only the later run's row, number 2.
    exec(L"UPDATE " + q(1) + L" SET Action_Date = 'same';");
    // Writable arrays, because the function takes non-const wchar_t pointers.
    wchar_t same[] = L"same", user_[] = L"O'Brien";
    std::wstring reportName = qmdb::uniqueName(L"name");
    EXPECT_EQ(0, report_updateInfoTable(report.data(), reportName.data(), same, user_, 5, 6));
    auto stored = rows(L"SELECT Report_Number, Num_Errors, Num_Passed FROM " + q(1) + L" ORDER BY Report_Number;");
    ASSERT_EQ(2u, stored.size());
    EXPECT_NE(L"5", stored[0][1]);
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"5", L"6"}), stored[1]);
}

TEST_P(ReportRunTablesDb, CountsForARunWithoutItsRowAreAFailure)
{
    qmdb::ServerTableLock lock("Reports_Table");
    RunUser user("jo", 0);
    wchar_t date[BATCH_ACTION_DATE_SIZE];
    ASSERT_EQ(0, batch_createReportTables(report.c_str(), date, false, false, false, false, false, false, false, true));
    // In SQL an UPDATE that matches no row is not an error, so the function has to notice by other
    // means that nothing was written.
    exec(L"DELETE FROM " + q(1) + L";");
    wchar_t jo[] = L"jo";
    std::wstring reportName = qmdb::uniqueName(L"name");
    EXPECT_NE(0, report_updateInfoTable(report.data(), reportName.data(), date, jo, 5, 6));
    EXPECT_NE(std::string::npos, messages->text().find("ERROR: Couldn't update Report Info table '" +
                                                       hostTesting::toUtf8(report) + "': it has no row of this run."))
        << messages->text();
}

// An information table made by a plain statement (another client's, its name as the server
// keeps it) is the report's: its owner decides, a rerun adds its row there, and no second
// table of that name in another case is made beside it.
std::wstring lower(std::wstring text)
{
    // Works on the by-value copy, so the caller's string keeps its case.
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

TEST_P(ReportRunTablesDb, AnInformationTableMadeByAPlainStatementIsTheReports)
{
    exec(L"CREATE TABLE " + name(1) +
         L" (Report_Number INTEGER, User_Name VARCHAR(255), Action VARCHAR(255), Action_Date VARCHAR(255), "
         L"Scan_Type VARCHAR(255), Num_Passed INTEGER, Num_Errors INTEGER);");
    exec(L"INSERT INTO " + name(1) + L" (Report_Number, User_Name, Action) VALUES (1, 'jo', 'Created');");
    gSettings.iNonGraphical = 1;
    RunUser user("ann", 0);
    // The order matters: ann is refused and the table stays at 1 row, then the owner jo adds the
    // second. Had ann's run added a row, jo's count would be 3.
    const struct
    {
        const char* user;
        int         status;
        size_t      rows;
    } cases[] = {{"ann", 32768, 1}, {"jo", 0, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user);
        user.set(c.user, 0);
        EXPECT_EQ(c.status, batch_createReportTables(report.c_str(), nullptr, false, false, false, false, false, false,
                                                     false, true));
        EXPECT_EQ(c.rows, rows(L"SELECT * FROM " + name(1) + L";").size());
    }
    // one table of each name, whatever case the server keeps
    StringListP listed = nullptr;
    ASSERT_EQ(0, qxDB_describeDatabase(&listed));
    for (int kind : {REPORT_TABLE_Info, REPORT_TABLE_Design})
    {
        int same = 0;
        for (long i = 0; i < mdlStringList_size(listed); ++i)
        {
            MSWChar* table = nullptr;
            mdlStringList_getMember(&table, nullptr, listed, i);
            // Names are compared without case, so a second table differing only in case gives 2
            // and a missing one gives 0. The null check comes first because a wstring cannot be
            // built from a null pointer.
            same += table && lower(table) == lower(name(kind));
        }
        EXPECT_EQ(1, same) << hostTesting::toUtf8(name(kind));
    }
    // The checks in the loop are EXPECTs, which do not leave the test, so the list is freed even
    // when one fails.
    mdlStringList_destroy(listed);
    EXPECT_TRUE(rows(L"SELECT * FROM " + name(REPORT_TABLE_Design) + L";").empty()) << "plain SQL finds it";
}

// Runs each TEST_P above once for every driver in the list, with the label as part of the test's
// name.
INSTANTIATE_TEST_SUITE_P(Drivers, ReportRunTablesDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
