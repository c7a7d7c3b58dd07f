// Transactions on the one connection, the driver's DDL capability and the statement fault hook.
#include <string>
#include "dbFixture.h"
#include "common/qxDBWinHooks.h"

using namespace qmdb;

namespace {

// Runs each transaction test once per driver in QM_DB_DRIVERS, against a table that SetUp creates
// with the single row (1, 'one'). The calls take no connection handle, so the transaction state
// belongs to the one open connection, and a test that disconnects has to attach again before it
// can count rows. Success is 0, misuse is 32768 and a statement failed by the hook gives -1. The
// hook settings outlive a test as well, so TearDown resets them.
class Transactions : public DbTest
{
protected:
    std::wstring t;
    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure inside the base SetUp returns from that function alone, so it
        // has to be looked for here before any SQL is sent.
        if (IsSkipped() || HasFatalFailure())
            return;
        t = table(L"tx", L"id INTEGER, name VARCHAR(10)");
        exec(L"INSERT INTO " + t + L" (id, name) VALUES (1, 'one');");
    }
    void TearDown() override
    {
        qxDBWinTesting_failStatement(nullptr, 0);
        qxDBWinTesting_setDDLInTransaction(-1);
        DbTest::TearDown();
    }
    size_t count(const std::wstring& table) { return rows(L"SELECT * FROM " + table + L";").size(); }
};

TEST_P(Transactions, CommitKeepsAndRollBackUndoesRowsAndTables)
{
    // both drivers undo DDL with the transaction; the export relies on it where it is said
    ASSERT_EQ(1, qxDBWin_supportsDDLInTransaction());
    const std::wstring created = uniqueName(L"txnew");
    tables.push_back(created);
    // The roll back case must come first: it leaves the old table in place for the second pass,
    // while the commit case drops it for good.
    struct Case { bool commit; size_t rows; bool createdExists; bool oldExists; } cases[] = {
        {false, 1, false, true},
        {true, 2, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.commit ? "commit" : "roll back");
        ASSERT_EQ(0, qxDBWin_beginTransaction());
        EXPECT_EQ(1, qxDBWin_inTransaction());
        exec(L"INSERT INTO " + t + L" (id, name) VALUES (2, 'two');");
        exec(L"CREATE TABLE " + created + L" (id INTEGER);");
        exec(L"DROP TABLE " + t + L";");
        EXPECT_EQ(0, c.commit ? qxDBWin_commitTransaction() : qxDBWin_rollbackTransaction());
        EXPECT_EQ(0, qxDBWin_inTransaction());
        EXPECT_EQ(c.createdExists, qxDBWin_findTableW(created.c_str()) == 1);
        EXPECT_EQ(c.oldExists, qxDBWin_findTableW(t.c_str()) == 1);
        if (c.oldExists)
        {
            EXPECT_EQ(c.rows, count(t));
        }
    }
    // autocommit is back: a statement after the transaction stays without a commit
    exec(L"INSERT INTO " + created + L" (id) VALUES (7);");
    // A row still waiting for a commit would be lost with the connection, so finding it after a
    // new attach shows that it was committed on its own.
    qxDBWin_disconnectDatabase();
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    EXPECT_EQ(1u, count(created));
}

TEST_P(Transactions, MisuseIsRefusedAndADisconnectRollsBack)
{
    EXPECT_EQ(32768, qxDBWin_commitTransaction());
    EXPECT_EQ(32768, qxDBWin_rollbackTransaction());
    ASSERT_EQ(0, qxDBWin_beginTransaction());
    // Transactions do not nest: the second begin is refused and the first one stays open for the
    // delete below.
    EXPECT_EQ(32768, qxDBWin_beginTransaction());
    exec(L"DELETE FROM " + t + L";");
    qxDBWin_disconnectDatabase();
    EXPECT_EQ(0, qxDBWin_inTransaction());
    // Without a connection a begin is refused with the same status as a nested one.
    EXPECT_EQ(32768, qxDBWin_beginTransaction());
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    EXPECT_EQ(1u, count(t));
}

TEST_P(Transactions, AFailedStatementIsUndoneWithTheRest)
{
    ASSERT_EQ(0, qxDBWin_beginTransaction());
    exec(L"INSERT INTO " + t + L" (id, name) VALUES (2, 'two');");
    // PostgreSQL refuses the long value itself; SQLite takes any length
    const std::wstring tooLong = L"INSERT INTO " + t + L" (id, name) VALUES (3, 'far too long for ten');";
    if (!isPg())
        qxDBWinTesting_failStatement(L"far too long", 1);
    // The status is compared with 0 alone, because the failure comes from the server for one
    // driver and from the hook for the other.
    EXPECT_NE(0, qxDBWin_processSQLW(tooLong.c_str()));
    EXPECT_EQ(0, qxDBWin_rollbackTransaction());
    EXPECT_EQ(1u, count(t));
}

TEST_P(Transactions, TheHookFailsOnlyTheChosenOccurrenceAndTheCapabilityCanBeHidden)
{
    // Counts matching statements: the insert of 4 does not match, the first insert of 5 passes,
    // the second fails and the third passes again.
    qxDBWinTesting_failStatement(L"VALUES (5", 2);
    const std::wstring insert = L"INSERT INTO " + t + L" (id) VALUES (5);";
    EXPECT_EQ(0, qxDBWin_processSQLW((L"INSERT INTO " + t + L" (id) VALUES (4);").c_str()));
    EXPECT_EQ(0, qxDBWin_processSQLW(insert.c_str()));
    EXPECT_EQ(-1, qxDBWin_processSQLW(insert.c_str()));
    EXPECT_NE(std::string::npos, errorText(-1).find("VALUES (5)"));
    EXPECT_EQ(0, qxDBWin_processSQLW(insert.c_str()));
    // The row from SetUp, the 4 and two of the three 5s.
    EXPECT_EQ(4u, count(t));

    qxDBWinTesting_setDDLInTransaction(0);
    EXPECT_EQ(0, qxDBWin_supportsDDLInTransaction());
    // -1 hands the answer back to the driver, while 0 above forces a no.
    qxDBWinTesting_setDDLInTransaction(-1);
    EXPECT_EQ(1, qxDBWin_supportsDDLInTransaction());
}

INSTANTIATE_TEST_SUITE_P(Drivers, Transactions, QM_DB_DRIVERS, driverLabel);

} // namespace
