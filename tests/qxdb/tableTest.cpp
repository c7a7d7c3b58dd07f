// Table statements against every driver: creation from a column description, clearing,
// dropping, renaming through copy and drop, copying, inserting and counting rows, and
// names that are refused before any statement is sent.
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "../db/dbFixture.h"
#include "qxDB.h"
#include "common/qxDBWinHooks.h"
#include "sqlRow.h"

using namespace qmdb;

namespace {

// Adds to DbTest what the table tests share: names that are cleaned up afterwards, a row count,
// and a comparison of error messages by their start.
class TableStatements : public DbTest
{
protected:
    /* A new table name, dropped after the test. */
    std::wstring name(const wchar_t* stem)
    {
        std::wstring t = uniqueName(stem);
        // The name is listed before a table exists, so a test that creates the table and then
        // stops at a failed ASSERT still has it dropped.
        tables.push_back(t);
        return t;
    }

    // Counts with a SELECT of its own, so the result does not depend on qxDB_getNumTableRows,
    // which is itself under test. No result row gives 0, so a missing table looks like an empty
    // one; tests for which that matters check qxDB_findTable first.
    size_t countOf(const std::wstring& t)
    {
        auto r = rows(L"SELECT COUNT(*) FROM " + t + L";");
        return r.empty() ? 0 : std::stoul(r[0][0]);
    }

    static std::string text(const wchar_t* s) { return hostTesting::toUtf8(s); }

    /* The error's first characters, as long as the expected message. */
    static std::wstring head(const wchar_t* error, const std::wstring& expected)
    {
        // Text that depends on the driver may follow the fixed part of a message, so only the
        // fixed part is compared. A shorter message is returned whole and then fails the
        // comparison.
        return std::wstring(error).substr(0, expected.size());
    }
};

TEST_P(TableStatements, CreateWritesTheTypedColumnsWithCommasOnlyBetweenThem)
{
    // In the second case the first and last columns have type -4 and are left out of the
    // statement, so neither a leading nor a trailing comma may remain. Nullable 0 adds NOT NULL,
    // and the precision goes into the type where it takes one: 10 for type 2 gives NUMERIC(10,0).
    struct Case { std::vector<SqlCol> cols; std::wstring columns; } cases[] = {
        {{{L"a", 4, nullptr, 10, 0}, {L"b", 12, nullptr, 50}, {L"c", -1, nullptr, 0}},
         L"a INTEGER NOT NULL,b VARCHAR(50),c TEXT"},
        {{{L"z", -4}, {L"d", 91}, {L"ts", 93}, {L"w", -9, nullptr, 20}, {L"wc", -8, nullptr, 3},
          {L"v", 12, nullptr, 300}, {L"n", 2, nullptr, 10}, {L"f", 8}, {L"k", 5, nullptr, 5, 0}, {L"y", -4}},
         L"d DATE,ts TIMESTAMP,w VARCHAR(20),wc CHAR(3),v VARCHAR(300),n NUMERIC(10,0),f DOUBLE PRECISION,"
         L"k SMALLINT NOT NULL"},
    };
    for (const Case& c : cases)
    {
        std::wstring t = name(L"Made");
        SqlRow cols({});
        // SqlRow takes only an initializer list, so a vector is filled in by hand. The count must
        // be set before the allocation, which gets nothing but the descriptor to size its arrays
        // from.
        cols.d.numColumns = static_cast<Int16>(c.cols.size());
        qxDBWin_allocateSQLDW(&cols.d);
        for (size_t i = 0; i < c.cols.size(); ++i)
        {
            // Names are heap copies, as in SqlRow, because its destructor frees the descriptor.
            cols.d.name[i] = wcsdup(c.cols[i].name);
            cols.d.type[i] = c.cols[i].type;
            cols.d.precision[i] = c.cols[i].precision;
            cols.d.isNullable[i] = c.cols[i].nullable;
        }
        wchar_t error[512] = L"";
        ASSERT_EQ(0, qxDB_createTableFromSqlData(t.c_str(), &cols.d, error)) << text(error);
        EXPECT_TRUE(qxDB_findTable(t.c_str()));

        // a second creation fails and shows the statement it sent
        EXPECT_NE(0, qxDB_createTableFromSqlData(t.c_str(), &cols.d, error));
        std::wstring expected = L"Error:  Couldn't create the table '" + t + L"' using the SQL statement:\n 'CREATE TABLE " +
                                t + L" (" + c.columns + L")'";
        EXPECT_EQ(expected, head(error, expected));
    }
}

TEST_P(TableStatements, ACreatedTableCanBeCreatedAgainFromItsDescription)
{
    // the driver's own codes: SQLite's TEXT is LONGVARCHAR, PostgreSQL's Unicode driver
    // reports wide characters, both report ODBC 3 timestamps
    std::wstring from = table(L"Src", L"id INTEGER NOT NULL, name VARCHAR(40), note TEXT, stamp TIMESTAMP");
    MS_sqldaW d{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&d, from.c_str()));
    std::wstring to = name(L"Dst");
    wchar_t error[512] = L"";
    EXPECT_EQ(0, qxDB_createTableFromSqlData(to.c_str(), &d, error)) << text(error);
    qxDBWin_freeSQLDADescriptorW(&d);

    MS_sqldaW made{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&made, to.c_str()));
    // Only the number of columns is compared, since the type codes reported depend on the driver.
    EXPECT_EQ(4, made.numColumns);
    qxDBWin_freeSQLDADescriptorW(&made);
}

TEST_P(TableStatements, RenameFallsBackToCopyAndDrop)
{
    std::wstring old = table(L"Old", L"id INTEGER, name VARCHAR(20)");
    exec(L"INSERT INTO " + old + L" VALUES (1, 'a');");
    exec(L"INSERT INTO " + old + L" VALUES (2, 'b');");
    std::wstring renamed = name(L"New");
    wchar_t error[512] = L"";
    // The new name comes first and the old one second. qxDB_copyTable has the same order,
    // destination before source.
    ASSERT_EQ(0, qxDB_renameTable(renamed.c_str(), old.c_str(), nullptr, error)) << text(error);
    EXPECT_FALSE(qxDB_findTable(old.c_str()));
    // Together with the missing old table, the two rows show that both steps ran: the copy and
    // then the drop.
    EXPECT_EQ(2u, countOf(renamed));
}

TEST_P(TableStatements, ARenameOntoAnExistingTableChangesNeither)
{
    std::wstring from = table(L"From", L"id INTEGER, name VARCHAR(20)");
    exec(L"INSERT INTO " + from + L" VALUES (1, 'a');");
    exec(L"INSERT INTO " + from + L" VALUES (2, 'b');");
    std::wstring onto = table(L"Onto", L"id INTEGER, name VARCHAR(20)");
    exec(L"INSERT INTO " + onto + L" VALUES (9, 'z');");
    wchar_t error[512] = L"";
    EXPECT_EQ(QX_ERROR, qxDB_renameTable(onto.c_str(), from.c_str(), nullptr, error));
    std::wstring expected = L"Error:  Couldn't rename table '" + from + L"' to '" + onto + L"'";
    EXPECT_EQ(expected, head(error, expected));
    ASSERT_TRUE(qxDB_findTable(from.c_str()));
    EXPECT_EQ(2u, countOf(from));
    // The row counts differ on purpose: rows added to the target would make 3, and a replaced
    // target would have 2.
    EXPECT_EQ(1u, countOf(onto));
}

TEST_P(TableStatements, ARenameWhoseCopyCannotCountKeepsTheOldTable)
{
    std::wstring old = table(L"Keep", L"id INTEGER");
    exec(L"INSERT INTO " + old + L" VALUES (1);");
    std::wstring renamed = name(L"Lost");

    // every cursor in use: the copy cannot count the rows it would move
    std::vector<UInt16> ids;
    for (int i = 0; i < 3; ++i)
    {
        UInt16 id = 0;
        ASSERT_EQ(0, qxDB_openCursorWithID(&id, (L"SELECT id FROM " + old + L";").c_str()));
        ids.push_back(id);
    }
    cursorsUsedBefore() = true;
    wchar_t error[512] = L"";
    // The status is kept and checked only after the cursors are closed, because the checks below
    // send queries of their own.
    int status = qxDB_renameTable(renamed.c_str(), old.c_str(), nullptr, error);
    for (UInt16 id : ids)
        qxDB_closeCursorByID(id);

    EXPECT_NE(0, status);
    std::wstring expected = L"Error:  Couldn't rename table '" + old + L"' to '" + renamed + L"'";
    EXPECT_EQ(expected, head(error, expected));
    // The copy creates the new table first and then fails to count the source rows. The rename
    // must stop there: dropping the old table at that point would lose its row, as nothing has
    // been moved yet.
    EXPECT_TRUE(qxDB_findTable(renamed.c_str()));   // made, then no count
    ASSERT_TRUE(qxDB_findTable(old.c_str()));
    EXPECT_EQ(1u, countOf(old));
}

TEST_P(TableStatements, CopyRowsAndReportAFailedCopy)
{
    std::wstring from = table(L"CpFrom", L"id INTEGER, name VARCHAR(20)");
    // The doubled quote is SQL for a single one, so the stored value is it's. A copy that loses or
    // doubles the quote shows up in the check below.
    exec(L"INSERT INTO " + from + L" VALUES (1, 'it''s');");
    std::wstring to = name(L"CpTo");
    wchar_t error[512] = L"";
    ASSERT_EQ(0, qxDB_copyTable(to.c_str(), from.c_str(), nullptr, error)) << text(error);
    auto copied = rows(L"SELECT id, name FROM " + to + L";");
    ASSERT_EQ(1u, copied.size());
    EXPECT_EQ(L"it's", copied[0][1]);

    // This name comes from uniqueName and not from name(), as no table is ever made under it.
    std::wstring missing = uniqueName(L"Gone");
    EXPECT_NE(0, qxDB_copyTable(to.c_str(), missing.c_str(), nullptr, error));
    std::wstring expected = L"Error:  Couldn't copy table '" + missing + L"' to '" + to + L"'";
    EXPECT_EQ(expected, head(error, expected));
    EXPECT_EQ(32768, qxDB_copyTable(nullptr, from.c_str(), nullptr, error));
}

TEST_P(TableStatements, RowsAreCountedInsertedAndDeleted)
{
    std::wstring t = table(L"Rows", L"id INTEGER, name VARCHAR(20)");
    EXPECT_EQ(0, qxDB_getNumTableRows(t.c_str()));
    // -1 stands for a count that could not be made, for a missing table or a null name, so that 0
    // can mean an empty table.
    EXPECT_EQ(-1, qxDB_getNumTableRows(uniqueName(L"Missing").c_str()));
    EXPECT_EQ(-1, qxDB_getNumTableRows(nullptr));

    for (const wchar_t* id : {L"1", L"2", L"3"})
    {
        // The id goes in as a bare number and the name as a quoted literal, so each insert also
        // passes a quote through the value list.
        SqlRow row({{L"id", 4, id}, {L"name", 12, L"n'm"}});
        wchar_t error[512] = L"";
        ASSERT_EQ(0, qxDB_insertRowBySqlData(&row.d, t.c_str(), error)) << text(error);
    }
    EXPECT_EQ(3, qxDB_getNumTableRows(t.c_str()));

    wchar_t error[512] = L"";
    // The clause is passed with its WHERE keyword. A null clause, as in the next delete, removes
    // all the rows.
    EXPECT_EQ(0, qxDB_deleteTable(t.c_str(), L"WHERE id = 2", error)) << text(error);
    EXPECT_EQ(2, qxDB_getNumTableRows(t.c_str()));
    EXPECT_EQ(0, qxDB_deleteTable(t.c_str(), nullptr, error)) << text(error);   // "DELETE FROM t ;"
    EXPECT_EQ(0, qxDB_getNumTableRows(t.c_str()));

    std::wstring missing = uniqueName(L"NoRows");
    EXPECT_NE(0, qxDB_deleteTable(missing.c_str(), nullptr, error));
    EXPECT_EQ(L"Error:  Couldn't clear table '" + missing + L"'", std::wstring(error));   // an ODBC error: no server text

    SqlRow empty({});
    // A descriptor without columns is refused like a null one, because there is nothing to insert.
    EXPECT_EQ(32768, qxDB_insertRowBySqlData(&empty.d, t.c_str(), error));
    EXPECT_EQ(32768, qxDB_insertRowBySqlData(nullptr, t.c_str(), error));
    EXPECT_EQ(32768, qxDB_deleteTable(nullptr, nullptr, error));
}

TEST_P(TableStatements, ColumnsAndTablesAreDropped)
{
    std::wstring t = table(L"Drop", L"id INTEGER, extra VARCHAR(10)");
    wchar_t error[512] = L"";
    ASSERT_EQ(0, qxDB_dropColumnFromTable(t.c_str(), L"extra", error)) << text(error);
    MS_sqldaW d{};
    ASSERT_EQ(0, qxDBWin_describeTableW(&d, t.c_str()));
    // One of the two columns is left, which shows that the table was changed and not just that the
    // call returned 0.
    EXPECT_EQ(1, d.numColumns);
    qxDBWin_freeSQLDADescriptorW(&d);

    // The same column is dropped a second time. It no longer exists, so the driver's failure has
    // to come back as a status and a message naming both column and table.
    EXPECT_NE(0, qxDB_dropColumnFromTable(t.c_str(), L"extra", error));
    EXPECT_EQ(L"Error:  Couldn't drop column 'extra' from table '" + t + L"'", std::wstring(error));

    ASSERT_EQ(0, qxDB_dropTable(t.c_str(), error)) << text(error);
    EXPECT_FALSE(qxDB_findTable(t.c_str()));
    EXPECT_NE(0, qxDB_dropTable(t.c_str(), error));
    EXPECT_EQ(L"Error:  Couldn't drop table '" + t + L"'", std::wstring(error));
    EXPECT_EQ(32768, qxDB_dropColumnFromTable(t.c_str(), nullptr, error));
}

TEST_P(TableStatements, NamesThatAreNotSqlNamesAreRefusedBeforeAnyStatement)
{
    std::wstring victim = table(L"Victim", L"id INTEGER");
    exec(L"INSERT INTO " + victim + L" VALUES (1);");
    // The name starts with a real table and goes on to drop it, so a statement that got through
    // could remove the victim. The checks at the end of the test would show that.
    const std::wstring bad = victim + L"; DROP TABLE " + victim;
    const wchar_t* b = bad.c_str();
    const wchar_t* v = victim.c_str();
    SqlRow row({{L"id", 4, L"1"}});
    // Each call below gets exactly one bad name, either a table or a column, with good names for
    // the rest. A refusal can therefore come only from the name being tried.
    SqlRow badColumn({{L"id) VALUES (1); DROP TABLE x; --", 4, L"1"}});
    SqlRow cols({{L"a", 4}});
    wchar_t error[512];
    struct Call { const char* what; std::function<int()> run; } calls[] = {
        {"create", [&] { return qxDB_createTableFromSqlData(b, &cols.d, error); }},
        {"create column", [&] { return qxDB_createTableFromSqlData(uniqueName(L"C").c_str(), &badColumn.d, error); }},
        {"delete", [&] { return qxDB_deleteTable(b, nullptr, error); }},
        {"drop", [&] { return qxDB_dropTable(b, error); }},
        {"drop column", [&] { return qxDB_dropColumnFromTable(v, L"id; DROP TABLE x", error); }},
        {"rename", [&] { return qxDB_renameTable(b, v, nullptr, error); }},
        {"copy", [&] { return qxDB_copyTable(b, v, nullptr, error); }},
        {"insert", [&] { return qxDB_insertRowBySqlData(&row.d, b, error); }},
        {"insert column", [&] { return qxDB_insertRowBySqlData(&badColumn.d, v, error); }},
    };
    for (const Call& c : calls)
    {
        // All calls share one buffer. Without this reset, the message of an earlier call could
        // satisfy the search below for a call that wrote nothing.
        error[0] = 0;
        EXPECT_EQ(32768, c.run()) << c.what;
        EXPECT_NE(std::wstring::npos, std::wstring(error).find(L"is not a table or column name")) << c.what << ": "
                                                                                                   << text(error);
    }
    // This call has no error buffer, so a refused name shows only as -1, the same as a missing
    // table.
    EXPECT_EQ(-1, qxDB_getNumTableRows(b));
    ASSERT_TRUE(qxDB_findTable(v));
    EXPECT_EQ(1u, countOf(victim));
}

// A refused name of any length: the message quotes only its start and fits the caller's buffer.
TEST_P(TableStatements, LongRefusedNamesFitTheErrorBuffer)
{
    // The semicolon makes the name unacceptable, and with 4106 characters it is far longer than
    // any buffer used here.
    const std::wstring longName = L"Plans;" + std::wstring(4100, L'x');
    const std::wstring other = table(L"Other", L"id INTEGER");
    const wchar_t* n = longName.c_str();
    struct Call { const char* what; std::function<int(wchar_t*)> run; } calls[] = {
        {"drop", [&](wchar_t* e) { return qxDB_dropTable(n, e); }},
        {"delete", [&](wchar_t* e) { return qxDB_deleteTable(n, nullptr, e); }},
        {"drop column", [&](wchar_t* e) { return qxDB_dropColumnFromTable(other.c_str(), n, e); }},
        {"copy", [&](wchar_t* e) { return qxDB_copyTable(n, other.c_str(), nullptr, e); }},
    };
    for (const Call& c : calls)
    {
        wchar_t error[513];
        // The calls may use places 0 to 511, like callers with a buffer of 512. The mark stands
        // just behind them and has to survive, and a length of at most 511 leaves room for the
        // terminator.
        error[512] = L'#';
        EXPECT_EQ(32768, c.run(error)) << c.what;
        EXPECT_EQ(L'#', error[512]) << c.what;
        std::wstring e = error;
        EXPECT_LE(e.size(), 511u) << c.what;
        EXPECT_EQ(0u, e.find(L"Error:  Couldn't ")) << c.what << ": " << text(error);
    }
    wchar_t shown[1024] = L"";
    // The detail for code 32768 comes from the last refusal in the loop, so this has to follow it.
    // The whole name would not fit in 1024 characters, hence the check for a shortened one ending
    // in dots.
    qxDB_getErrorText(shown, nullptr, 1024, 32768);
    std::wstring s = shown;
    EXPECT_NE(std::wstring::npos, s.find(L"The name 'Plans;xxx")) << text(shown);
    EXPECT_NE(std::wstring::npos, s.find(L"...' is not a table or column name")) << text(shown);
}

// Runs each test of the suite once for every driver in QM_DB_DRIVERS, with driverLabel giving the
// names of the runs.
INSTANTIATE_TEST_SUITE_P(Drivers, TableStatements, QM_DB_DRIVERS, driverLabel);

// Long texts take the type of the driver family the connect string names. SQLite takes
// any type name, so each statement runs there under another driver's name.
using DriverFamilies = TableStatements;

TEST_P(DriverFamilies, LongTextsTakeTheFamilysType)
{
    // The two Access cases show that length decides there: 255 is still VARCHAR(255), while 300
    // becomes MEMO, which takes no length. The names come with and without braces, and both forms
    // must be recognised.
    struct Case { const wchar_t* driver; Int16 precision; const wchar_t* type; } cases[] = {
        {L"Microsoft Access Driver (*.mdb, *.accdb)", 300, L"MEMO"},
        {L"{Microsoft Access Driver (*.mdb)}", 255, L"VARCHAR(255)"},
        {L"{SQL Server}", 300, L"TEXT(300)"},
        {L"SQL Native Client", 300, L"TEXT(300)"},
        {L"MySQL ODBC 8.0 Unicode Driver", 300, L"LONGTEXT(300)"},
        {L"Oracle in OraClient11g", 300, L"VARCHAR2(300)"},
        {L"INFORMIX 3.30 32 BIT", 300, L"LVARCHAR(300)"},
        {L"PostgreSQL Unicode", 300, L"VARCHAR(300)"},
    };
    for (const Case& c : cases)
    {
        // The string has to be set before the table is created, as the type is chosen from it.
        // DriverId stands before DRIVER, so a search that accepts any key beginning with "driver"
        // would find 25 instead of the driver's name.
        qxDBWinTesting_setCompletedConnectString((std::wstring(L"DriverId=25;DRIVER=") + c.driver + L";DBQ=x").c_str());
        std::wstring t = name(L"Fam");
        SqlRow cols({{L"v", 12, nullptr, c.precision}});
        wchar_t error[512] = L"";
        ASSERT_EQ(0, qxDB_createTableFromSqlData(t.c_str(), &cols.d, error)) << text(error);
        // The table now exists, so this call fails, and its message is how the test gets to see
        // the column type that was sent.
        EXPECT_NE(0, qxDB_createTableFromSqlData(t.c_str(), &cols.d, error));
        std::wstring expected = L"Error:  Couldn't create the table '" + t + L"' using the SQL statement:\n 'CREATE TABLE " +
                                t + L" (v " + c.type + L")'";
        EXPECT_EQ(expected, head(error, expected)) << text(c.driver);
    }
}

// The alias gives these tests a suite name of their own, so they share the fixture of
// TableStatements but run with SQLite alone.
INSTANTIATE_TEST_SUITE_P(SQLite, DriverFamilies, ::testing::Values(Driver::SQLite), driverLabel);

} // namespace
