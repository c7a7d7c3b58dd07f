// Prepared statements: values bound to a statement prepared once are stored as the same
// values written out as literals would be, and a statement's failures are reported.
#include <string>
#include <vector>
#include "dbFixture.h"

using namespace qmdb;

namespace {

// Wraps a string as a bound value without copying it: v.text points at the caller's characters,
// which must live until the statement has run. The length counts characters without the
// terminator, so an empty string has length 0 and differs from null() by its type alone.
QXDBWIN_VALUE text(const wchar_t* t)
{
    QXDBWIN_VALUE v{};
    v.type = QXDBWIN_VALUE_Text;
    v.text = t;
    v.length = std::wcslen(t);
    return v;
}
QXDBWIN_VALUE integer(Int64 i)
{
    QXDBWIN_VALUE v{};
    v.type = QXDBWIN_VALUE_Integer;
    v.integer = i;
    return v;
}
QXDBWIN_VALUE real(double d)
{
    QXDBWIN_VALUE v{};
    v.type = QXDBWIN_VALUE_Real;
    v.real = d;
    return v;
}
// Only the type is set; as in the other helpers, the members that do not belong to the type stay
// zero.
QXDBWIN_VALUE null()
{
    QXDBWIN_VALUE v{};
    v.type = QXDBWIN_VALUE_Null;
    return v;
}

class Prepared : public DbTest
{
protected:
    void TearDown() override
    {
        // A test can stop at a failed ASSERT while the failure hook is still armed. It is reset
        // before DbTest::TearDown, so that statements run during the cleanup do not meet it.
        qxDBWin_testFailStatement(nullptr, 0);
        DbTest::TearDown();
    }
};

TEST_P(Prepared, BoundValuesAreStoredAsTheirLiterals)
{
    if (GetParam() == Driver::PgAnsi)
        GTEST_SKIP() << "the ANSI driver takes no wide-character values";
    // Column b takes the bound integers 0 and 1. In PostgreSQL, BIT is a bit-string type that does
    // not accept integers, hence SMALLINT there.
    const std::wstring t = table(L"prep", std::wstring(L"k INTEGER, t VARCHAR(255), i INTEGER, f FLOAT, b ") +
                                              (isPg() ? L"SMALLINT" : L"BIT") + L", big BIGINT, ft FLOAT");
    // One row given in two forms: literals is the text that follows the key in an INSERT, and
    // bound holds the same six values in the same column order.
    struct Case
    {
        const wchar_t*             literals;
        std::vector<QXDBWIN_VALUE> bound;
        bool                       sqliteOnly;
    };
    // The cases cover the edges of each kind: a quote inside text, empty text beside NULL, a
    // trailing carriage return, and integers too wide for 32 bits, 1099511627776 being 2 to the
    // 40th and 9223372036854775807 the largest Int64.
    const Case cases[] = {
        {L"'O''Brien', 7, 1000.000, 1, 1099511627776, 2.500", {text(L"O'Brien"), integer(7), real(1000.0), integer(1),
                                                               integer(1099511627776LL), real(2.5)}, false},
        {L"'', -5, 0.125, 0, -1, 0.333", {text(L""), integer(-5), real(0.125), integer(0), integer(-1), real(0.333)},
         false},
        {L"NULL, NULL, NULL, NULL, NULL, NULL", {null(), null(), null(), null(), null(), null()}, false},
        {L"'Zürich\r', 2147483647, -12.345, 1, 9223372036854775807, 1.000",
         {text(L"Zürich\r"), integer(2147483647), real(-12.345), integer(1), integer(INT64_MAX), real(1.0)}, false},
        // a number given as text to a FLOAT column, as the match list gives coordinates
        {L"'x', 3, 1.5, 0, 3, '4.250'", {text(L"x"), integer(3), real(1.5), integer(0), integer(3), text(L"4.250")},
         true},
    };
    // The statement is prepared once, outside the loop, so the later cases also show that values
    // from an earlier run do not linger, for instance when the row of NULLs follows a full one.
    UInt16 id = 0;
    ASSERT_EQ(0, qxDBWin_prepareStatementW(&id, (L"INSERT INTO " + t +
                                                 L" (k, t, i, f, b, big, ft) VALUES (?, ?, ?, ?, ?, ?, ?);")
                                                    .c_str()))
        << errorText(QXDBWIN_ERROR);
    int k = 0;
    for (const Case& c : cases)
    {
        if (c.sqliteOnly && isPg())
            continue;
        SCOPED_TRACE(hostTesting::toUtf8(c.literals));
        // Each case takes two keys, the even one for the literal row and the next for the bound
        // row: 2 and 3, then 4 and 5. Key 99 further down stays clear of them.
        k += 2;
        exec(L"INSERT INTO " + t + L" (k, t, i, f, b, big, ft) VALUES (" + std::to_wstring(k) + L", " + c.literals +
             L");");
        // The key is bound first and the six values follow, which makes seven for the seven
        // markers.
        std::vector<QXDBWIN_VALUE> values{integer(k + 1)};
        values.insert(values.end(), c.bound.begin(), c.bound.end());
        int status = qxDBWin_executeStatement(id, values.data(), static_cast<int>(values.size()));
        ASSERT_EQ(0, status) << errorText(status);
        const std::wstring select = L"SELECT t, i, f, b, big, ft FROM " + t + L" WHERE k = ";
        auto written = rows(select + std::to_wstring(k) + L";"), bound = rows(select + std::to_wstring(k + 1) + L";");
        // Without this check, two empty results would compare equal and the case would pass with
        // nothing stored.
        ASSERT_EQ(1u, written.size());
        EXPECT_EQ(written, bound);
    }
    // a character beyond the 16-bit plane goes as its surrogate pair and reads back whole
    if (!isPg())
    {
        const QXDBWIN_VALUE clef[] = {integer(99), text(L"clef \U0001D11E"), null(), null(), null(), null(), null()};
        ASSERT_EQ(0, qxDBWin_executeStatement(id, clef, 7));
        EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"clef \U0001D11E"}}),
                  rows(L"SELECT t FROM " + t + L" WHERE k = 99;"));
    }
    EXPECT_EQ(1, qxDBWin_freeStatement(id));
}

TEST_P(Prepared, FailuresAndLifetime)
{
    const std::wstring t = table(L"prepf", L"k INTEGER NOT NULL, n FLOAT");
    const std::wstring insert = L"INSERT INTO " + t + L" (k, n) VALUES (?, ?);";
    UInt16 id = 0;
    ASSERT_EQ(0, qxDBWin_prepareStatementW(&id, insert.c_str()));
    // The column k is NOT NULL, so the row of nulls is refused by the database, not by a check of
    // the values. No text is bound here, so the ANSI driver can run this test too.
    const QXDBWIN_VALUE good[] = {integer(1), real(0.5)}, refused[] = {null(), null()};

    // a refused row reports the driver's text with the statement; the next run goes on
    int status = qxDBWin_executeStatement(id, refused, 2);
    EXPECT_NE(0, status);
    // Finding the table name in the message shows that the statement was included with the
    // driver's text.
    EXPECT_NE(std::string::npos, errorText(status).find(hostTesting::toUtf8(t))) << errorText(status);
    EXPECT_EQ(0, qxDBWin_executeStatement(id, good, 2));

    // the failure hook reaches prepared runs as it reaches written-out statements
    qxDBWin_testFailStatement(t.c_str(), 1);
    // The hook was set with a count of 1: the first run fails and the one after it goes through.
    EXPECT_NE(0, qxDBWin_executeStatement(id, good, 2));
    EXPECT_EQ(0, qxDBWin_executeStatement(id, good, 2));
    // The two rows come from the good run before the hook and the one after it; the refused run
    // and the failed run left nothing behind.
    EXPECT_EQ(2u, rows(L"SELECT k FROM " + t + L";").size());

    // values missing, an unknown type, an id never given or freed
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_executeStatement(id, nullptr, 2));
    // A copy of a good value with only the type changed, so nothing but the unknown type can cause
    // the refusal.
    QXDBWIN_VALUE odd = good[0];
    odd.type = 99;
    const QXDBWIN_VALUE withOdd[] = {odd, good[1]};
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_executeStatement(id, withOdd, 2));
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_executeStatement(static_cast<UInt16>(id + 100), good, 2));
    // Freeing returns 1 for a live statement and 0 for one already freed, so a second call is
    // harmless.
    EXPECT_EQ(1, qxDBWin_freeStatement(id));
    EXPECT_EQ(0, qxDBWin_freeStatement(id));
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_executeStatement(id, good, 2));

    // statements die with the connection
    ASSERT_EQ(0, qxDBWin_prepareStatementW(&id, insert.c_str()));
    // The id is not freed before the connection goes. After the new attach it must be refused and
    // not run on the new connection, which the unchanged row count confirms.
    qxDBWin_disconnectDatabase();
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_executeStatement(id, good, 2));
    EXPECT_EQ(2u, rows(L"SELECT k FROM " + t + L";").size());

    // at most QXDBWIN_PREPARED_MAX at a time
    std::vector<UInt16> ids(QXDBWIN_PREPARED_MAX);
    // All QXDBWIN_PREPARED_MAX prepares must succeed, although the statement lost with the old
    // connection was not freed. This shows that it no longer takes up a place.
    for (UInt16& each : ids)
        ASSERT_EQ(0, qxDBWin_prepareStatementW(&each, insert.c_str()));
    UInt16 extra = 0;
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_prepareStatementW(&extra, insert.c_str()));
    // The places are given back first, so that the last prepare cannot fail merely because the
    // limit is reached.
    for (UInt16 each : ids)
        qxDBWin_freeStatement(each);
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_prepareStatementW(&extra, L""));
}

TEST_P(Prepared, AMissingTableIsReported)
{
    // SQLite refuses at once; a driver that prepares on the server may wait for the run
    UInt16 id = 0;
    int status = qxDBWin_prepareStatementW(&id, (L"INSERT INTO " + uniqueName(L"none") + L" (k) VALUES (?);").c_str());
    if (status == 0)
    {
        const QXDBWIN_VALUE one[] = {integer(1)};
        status = qxDBWin_executeStatement(id, one, 1);
        // The result of freeing is not stored, so status still belongs to the failed run. Its
        // error text is read afterwards and must outlast the statement.
        qxDBWin_freeStatement(id);
    }
    EXPECT_NE(0, status);
    EXPECT_FALSE(errorText(status).empty());
}

TEST_P(Prepared, TheDatabaseSystemIsNamed)
{
    wchar_t name[64] = L"";
    ASSERT_EQ(0, qxDBWin_getDBMSNameW(name, 64));
    EXPECT_STREQ(isPg() ? L"PostgreSQL" : L"SQLite", name);
    // The size includes the terminator, so 4 leaves room for three characters. A name that is cut
    // still returns 0, so a caller cannot tell from the status that it is incomplete.
    wchar_t cut[4] = L"";
    ASSERT_EQ(0, qxDBWin_getDBMSNameW(cut, 4));
    EXPECT_STREQ(isPg() ? L"Pos" : L"SQL", cut);
    qxDBWin_disconnectDatabase();
    EXPECT_EQ(QXDBWIN_ERROR, qxDBWin_getDBMSNameW(name, 64));
}

// Runs each Prepared test once for every driver in QM_DB_DRIVERS; driverLabel supplies the name
// shown for the driver.
INSTANTIATE_TEST_SUITE_P(Drivers, Prepared, QM_DB_DRIVERS, driverLabel);

} // namespace
