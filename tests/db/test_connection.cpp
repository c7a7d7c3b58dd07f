// The one connection, numbered cursors, descriptors and recorded error texts, on every driver.
#include <cstring>
#include <functional>
#include <vector>
#include <cwchar>
#include "dbFixture.h"
#include "common/tempFolder.h"

using namespace qmdb;

namespace {

// Gives each test a table of two rows, the second with a null name, and a way to open a cursor
// over them.
class Cursors : public DbTest
{
protected:
    std::wstring t;
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a failed assertion in the base SetUp only leaves that function, so this check
        // keeps the table from being created without a connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        t = table(L"cur", L"id INTEGER, name VARCHAR(20)");
        exec(L"INSERT INTO " + t + L" (id, name) VALUES (1, 'one');");
        exec(L"INSERT INTO " + t + L" (id, name) VALUES (2, NULL);");
    }
    // The rows are ordered by id, so the first fetch gives row 1 and the second the row with the
    // null.
    UInt16 open()
    {
        UInt16 id = 0;
        EXPECT_EQ(0, qxDBWin_openCursorWithIDW(&id, (L"SELECT id, name FROM " + t + L" ORDER BY id;").c_str()));
        return id;
    }
};

TEST_P(Cursors, IdsAreReusedLastClosedFirstAndAtMostThreeAreOpen)
{
    // Read before the flag is set on the next line; the exact ids 1, 2 and 3 can be expected only
    // if no earlier test opened a cursor.
    bool fresh = !cursorsUsedBefore();
    cursorsUsedBefore() = true;
    UInt16 a = open(), b = open(), c = open();
    if (fresh)   // the library hands out 1 first; later ids depend on what ran before
    {
        EXPECT_EQ(1, a);
        EXPECT_EQ(2, b);
        EXPECT_EQ(3, c);
    }
    EXPECT_TRUE(a != b && b != c && a != c);

    UInt16 d = 0;
    // The fourth open is refused with 32768 and writes no id. Calls made without a connection
    // return the same code, so it does not tell the two causes apart.
    EXPECT_EQ(32768, qxDBWin_openCursorWithIDW(&d, (L"SELECT id FROM " + t + L";").c_str()));
    EXPECT_EQ(0, d);
    for (UInt16 id : {a, b, c})   // a refused fourth leaves the three usable
    {
        MS_sqldaW row{};
        EXPECT_EQ(1, qxDBWin_fetchRowByIDW(&row, id));
        EXPECT_STREQ(L"1", row.value[0]);
        qxDBWin_freeSQLDADescriptorW(&row);
    }

    // With ids 1, 2 and 3, closing 2 and opening gives 2 again, and the same goes for 1. Then 2
    // and 3 are closed in that order, and the next open gives 3.
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(b));
    EXPECT_EQ(b, open());
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(a));
    EXPECT_EQ(a, open());
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(b));
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(c));
    EXPECT_EQ(c, open());
    // The id b is free as well but is not handed out: in a fresh process the new id is 4 and not
    // 2.
    UInt16 next = open();
    EXPECT_GT(next, c);   // counts up from the highest id handed out
    if (fresh)
    {
        EXPECT_EQ(4, next);
    }
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(a));
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(c));
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(next));
    // A second close of the same id reports 0.
    EXPECT_EQ(0, qxDBWin_closeCursorWithID(next));
}

TEST_P(Cursors, RowsComeAsTextNullAsEmptyAndTheDescriptorIsRefilled)
{
    cursorsUsedBefore() = true;
    UInt16 id = open();
    // A fetch frees what the descriptor holds before it fills it, so the first one must start from
    // a zeroed descriptor.
    MS_sqldaW row{};
    ASSERT_EQ(1, qxDBWin_fetchRowByIDW(&row, id));
    ASSERT_EQ(2, row.numColumns);
    EXPECT_STREQ(L"id", row.name[0]);
    EXPECT_STREQ(L"one", row.value[1]);
    EXPECT_EQ(0, row.length[1]);
    // The declared width of VARCHAR(20) is given as the precision, while the length stays 0.
    EXPECT_EQ(20, row.precision[1]);

    ASSERT_EQ(1, qxDBWin_fetchRowByIDW(&row, id));   // the same descriptor again: freed, refilled
    EXPECT_STREQ(L"2", row.value[0]);
    // A null arrives as an empty string and not as a null pointer, so the text alone does not tell
    // a null from an empty name.
    ASSERT_NE(nullptr, row.value[1]);
    EXPECT_STREQ(L"", row.value[1]);

    // A shallow copy that shares its pointers with row, so it must not be freed. Equal bytes show
    // that the fetch past the end replaced no pointer, and reading the value afterwards shows the
    // old row is still held.
    MS_sqldaW before = row;
    EXPECT_EQ(0, qxDBWin_fetchRowByIDW(&row, id));   // past the end: untouched, still open
    EXPECT_EQ(0, std::memcmp(&before, &row, sizeof row));
    EXPECT_STREQ(L"2", row.value[0]);
    qxDBWin_freeSQLDADescriptorW(&row);
    EXPECT_EQ(0, row.numColumns);
    EXPECT_EQ(nullptr, row.name);
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(id));
    // A closed id gives the same 0 as the end of the rows.
    EXPECT_EQ(0, qxDBWin_fetchRowByIDW(&row, id));
}

TEST_P(Cursors, EightBitFormsReadTheSameRows)
{
    cursorsUsedBefore() = true;
    UInt16 id = 0;
    ASSERT_EQ(0, qxDBWin_openCursorWithIDA(&id, hostTesting::toUtf8(L"SELECT id, name FROM " + t + L" ORDER BY id;").c_str()));
    // The 8-bit descriptor has its own fetch and free functions, but the cursor id is closed by
    // the same call as in the wide form.
    MS_sqldaA row{};
    ASSERT_EQ(1, qxDBWin_fetchRowByIDA(&row, id));
    EXPECT_STREQ("name", row.name[1]);
    EXPECT_STREQ("one", row.value[1]);
    ASSERT_EQ(1, qxDBWin_fetchRowByIDA(&row, id));
    EXPECT_STREQ("", row.value[1]);
    EXPECT_EQ(0, qxDBWin_fetchRowByIDA(&row, id));
    qxDBWin_freeSQLDADescriptorA(&row);
    EXPECT_EQ(1, qxDBWin_closeCursorWithID(id));
}

TEST_P(Cursors, DisconnectKeepsOpenIdsTakenUntilClosed)
{
    cursorsUsedBefore() = true;
    UInt16 a = open(), b = open();
    // Both cursors are still open at this point.
    qxDBWin_disconnectDatabase();
    EXPECT_EQ(0, qxDBWin_isConnected());
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    MS_sqldaW row{};
    EXPECT_EQ(0, qxDBWin_fetchRowByIDW(&row, a));   // its rows went with the connection
    UInt16 c = open();
    // The ids a and b stay taken although their rows are gone, so the new cursor gets neither.
    EXPECT_TRUE(c != a && c != b);
    UInt16 d = 0;
    // The two stale cursors also count towards the limit of three, so a program that reconnects
    // has to close its old ids to get them back.
    EXPECT_EQ(32768, qxDBWin_openCursorWithIDW(&d, (L"SELECT id FROM " + t + L";").c_str()));
    for (UInt16 id : {a, b, c})
        EXPECT_EQ(1, qxDBWin_closeCursorWithID(id));
}

TEST_P(Cursors, DriverErrorsAreRecordedWithTheStatement)
{
    const wchar_t* bad = L"SELEC nothing FROM nowhere";
    int status = qxDBWin_processSQLW(bad);
    // Errors from the driver are negative, unlike the library's own 32768.
    ASSERT_LT(status, 0);
    std::string text = errorText(status);
    size_t at = text.find("\nSource SQL statement: 'SELEC nothing FROM nowhere'\n");
    ASSERT_NE(std::string::npos, at) << text;
    EXPECT_GT(at, 5u) << "the driver's message comes first: " << text;
    EXPECT_NE(std::string::npos, text.find("State:"));

    UInt16 id = 0;
    EXPECT_LT(qxDBWin_openCursorWithIDW(&id, (L"SELECT missing_column FROM " + t + L";").c_str()), 0);

    wchar_t composed[512];
    // Looks up the first error after the failed open. The line about the server's message appears
    // because a text is recorded for this status; for an unknown code the composed text ends after
    // the statement.
    qxDBWin_getSQLErrorTextW(composed, L"Heading", bad, status);
    std::wstring c = composed;
    EXPECT_EQ(0u, c.find(L"Heading\nThe following SQL statement could not be processed:\n\nSELEC nothing FROM nowhere\n"
                         L"The database server returned the following error message:\n\n"));
}

TEST_P(Cursors, ConnectionTextsAndDriverName)
{
    wchar_t attach[256] = L"", completed[1024] = L"";
    EXPECT_EQ(1, qxDBWin_getActiveDatabaseW(attach, completed));
    EXPECT_EQ(connect, attach);
    EXPECT_STRNE(L"", completed);
    // The connect string is the completed text cut to 255 characters.
    EXPECT_EQ(std::wstring(completed).substr(0, 255), qxDBWin_getConnectStringW());
    wchar_t quote = 0;
    ASSERT_EQ(0, qxDBWin_getIdentifierQuoteW(&quote));
    EXPECT_EQ(L'"', quote);
    char driver[256] = "";
    if (isPg())
    {
        const char* name = GetParam() == Driver::PgAnsi ? "PostgreSQL ANSI" : "PostgreSQL Unicode";
        EXPECT_NE(nullptr, std::wcsstr(completed, wide(name).c_str()));
        ASSERT_EQ(0, qxDBWin_getDriverName(driver));
        EXPECT_NE(nullptr, std::strstr(driver, name));
        // The answer is 1 for the ANSI driver only. A 0 therefore does not mean that the server is
        // something other than PostgreSQL.
        EXPECT_EQ(GetParam() == Driver::PgAnsi ? 1 : 0, qxDBWin_driverIsPostgreSQL());
    }
    qxDBWin_disconnectDatabase();
    EXPECT_EQ(0, qxDBWin_getActiveDatabaseW(attach, completed));
    // Without a connection the two calls that return a status give 32768, while the yes or no
    // questions give 0.
    EXPECT_EQ(32768, qxDBWin_getDriverName(driver));
    EXPECT_EQ(0, qxDBWin_driverIsPostgreSQL());
    EXPECT_EQ(32768, qxDBWin_getIdentifierQuoteW(&quote));
}

TEST_P(Cursors, WideTextRoundTrips)
{
    exec(L"INSERT INTO " + t + L" (id, name) VALUES (3, 'Straße ☃');");
    // rows marks the cursor flag itself, so this test does not have to.
    auto r = rows(L"SELECT name FROM " + t + L" WHERE id = 3;");
    ASSERT_EQ(1u, r.size());
    EXPECT_EQ(L"Straße ☃", r[0][0]);
}

// Texts of any length come in through statements and names; what is recorded stays within
// 1023 characters, so a 1024-character buffer always holds it.
TEST_P(Cursors, RecordedTextsAreKeptWithinTheirBuffer)
{
    // The semicolon gets the name refused, and the length takes the message past the limit.
    const std::wstring longName = L"t;" + std::wstring(4100, L'n');
    const std::wstring longSql = L"SELEC " + std::wstring(4100, L'x');
    // The driver's wording differs, so the second case expects an empty start, which matches any
    // text.
    struct Case { const char* what; std::function<int()> run; std::wstring start; } cases[] = {
        {"refused name", [&] { return qxDBWin_dropTableW(longName.c_str(), nullptr); }, L"The name 't;nnn"},
        {"long statement", [&] { return qxDBWin_processSQLW(longSql.c_str()); }, L""},
    };
    for (const Case& c : cases)
    {
        int status = c.run();
        ASSERT_NE(0, status) << c.what;
        std::vector<wchar_t> text(8192, L'#');
        ASSERT_EQ(1, qxDBWin_getErrorTextW(text.data(), status)) << c.what;
        std::wstring recorded = text.data();
        EXPECT_LE(recorded.size(), 1023u) << c.what;
        EXPECT_EQ(0u, recorded.find(c.start)) << c.what;

        wchar_t cut[17];
        // A guard just behind the 16 characters the call is told about. It must survive, with 15
        // characters and the terminator in front of it.
        cut[16] = L'#';
        ASSERT_EQ(1, qxDBWin_getErrorTextSizedW(cut, 16, status)) << c.what;
        EXPECT_EQ(recorded.substr(0, 15), cut) << c.what;
        EXPECT_EQ(L'#', cut[16]) << c.what;
    }
    wchar_t untouched[4] = L"abc";
    // Neither an unknown code nor a size of 0 may write anything; the check on "abc" covers both
    // calls.
    EXPECT_EQ(0, qxDBWin_getErrorTextSizedW(untouched, 4, 424242));
    EXPECT_EQ(0, qxDBWin_getErrorTextSizedW(untouched, 0, 0));
    EXPECT_STREQ(L"abc", untouched);
}

// The suite runs once per driver, with the label in place of an index in the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, Cursors, QM_DB_DRIVERS, driverLabel);

TEST(ErrorTexts, LookupAndComposition)
{
    wchar_t buffer[64] = L"untouched";
    EXPECT_EQ(0, qxDBWin_getErrorTextW(buffer, 424242));
    EXPECT_STREQ(L"untouched", buffer);

    wchar_t out[512];
    // Composing succeeds even for a code with nothing recorded; the parts that are missing are
    // left out.
    EXPECT_EQ(1, qxDBWin_getSQLErrorTextW(out, L"Only a heading", nullptr, 424242));
    EXPECT_STREQ(L"Only a heading\n", out);
    wcscpy(out, L"Own heading");   // the heading may be the output itself
    // The heading must be read before the output is written, or it would be lost.
    qxDBWin_getSQLErrorTextW(out, out, nullptr, 424242);
    EXPECT_STREQ(L"Own heading\n", out);

    std::wstring longSql(2000, L'x');
    qxDBWin_getSQLErrorTextW(out, nullptr, longSql.c_str(), 424242);
    // 2000 characters are cut to 511 and a terminator, so callers have to provide a buffer of 512
    // unless they know the text to be shorter.
    EXPECT_EQ(511u, std::wcslen(out));
    EXPECT_EQ(1, qxDBWin_getSQLErrorTextW(nullptr, L"h", nullptr, 0));

    char a[128];
    qxDBWin_getSQLErrorTextA(a, "Heading", "SELECT 1", 424242);
    // The result is 8 + 53 + 9 = 70 characters, which fits the 128 of the buffer.
    EXPECT_STREQ("Heading\nThe following SQL statement could not be processed:\n\nSELECT 1\n", a);
}

TEST(ErrorTexts, NothingWorksWithoutAConnection)
{
    // The connection belongs to the whole process, so one left by an earlier test has to go first.
    qxDBWin_disconnectDatabase();
    UInt16 id = 0;
    EXPECT_EQ(32768, qxDBWin_processSQLW(L"SELECT 1"));
    EXPECT_EQ(32768, qxDBWin_openCursorWithIDW(&id, L"SELECT 1"));
    MS_sqldaW row{};
    EXPECT_EQ(32768, qxDBWin_describeTableW(&row, L"t"));
    // Calls that look something up answer 0 for not found, so a missing connection looks the same
    // as a missing table.
    EXPECT_EQ(0, qxDBWin_findTableW(L"t"));
    wchar_t** names = nullptr;
    int count = 0;
    EXPECT_EQ(0, qxDBWin_describeDatabaseW(&names, &count));
    EXPECT_EQ(0, qxDBWin_isConnected());
    wchar_t text[256];
    EXPECT_EQ(1, qxDBWin_getErrorTextW(text, 0));
}

TEST(ErrorTexts, FailedAttachGivesTheDriverManagersCode)
{
    int status = qxDBWin_attachDatabaseW(L"DRIVER={No Such Driver};PWD=secret;");
    // The failure comes from below the library, so the code is negative and its text can be looked
    // up although no connection was made.
    EXPECT_LT(status, 0);
    EXPECT_EQ(0, qxDBWin_isConnected());
    wchar_t text[2048] = L"";
    EXPECT_EQ(1, qxDBWin_getErrorTextW(text, status));
    EXPECT_STRNE(L"", text);
}

TEST(DataSourceDialog, OpenDBTakesTheChosenDataSourceOrTheCancel)
{
    qmtest::TempFolder temp;
    const fs::path&    dir = temp.path();
    qxDBWin_disconnectDatabase();
    // Drops answers left over from earlier tests. The count of dialogs is compared with its
    // starting value, as it may not be 0 here.
    hostTesting::clearDataSourceAnswers();
    int shown = hostTesting::dataSourceDialogCount();

    // An empty answer stands for the user's cancel; the dialog still counts as shown.
    hostTesting::pushDataSourceAnswer(std::nullopt);
    EXPECT_EQ(0, OpenDB());
    EXPECT_EQ(0, qxDBWin_isConnected());

    hostTesting::pushDataSourceAnswer(sqliteConnect(dir / "dialog.db"));
    EXPECT_EQ(1, OpenDB());
    EXPECT_EQ(1, qxDBWin_isConnected());
    EXPECT_EQ(shown + 2, hostTesting::dataSourceDialogCount());
    wchar_t attach[256] = L"x";
    qxDBWin_getActiveDatabaseW(attach, nullptr);
    EXPECT_STREQ(L"", attach);   // a dialog open keeps no attach text
    EXPECT_EQ(0, qxDBWin_processSQLW(L"CREATE TABLE t (a INTEGER);"));

    // the dialog forced through the option bits, proposing the caller's text
    hostTesting::pushDataSourceAnswer(sqliteConnect(dir / "dialog.db"));
    EXPECT_EQ(0, qxDBWin_attachDatabaseExtW(L"DSN=proposed", 16));
    // The table made through the first dialog is found, so the connection came from the dialog's
    // answer and not from the proposed text. It was created as t, so the lookup ignores case.
    EXPECT_EQ(1, qxDBWin_findTableW(L"T"));
    // Closes the database before its temporary folder goes out of scope.
    qxDBWin_disconnectDatabase();
}

} // namespace
