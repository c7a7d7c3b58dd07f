/* Transactions on the one connection, the driver's transaction capability, and the test
   hooks that make a statement fail or hide that capability. */
#include <string>
#include "qxDBWinInternal.h"
#include "winOdbc.h"

namespace {

// A pending refusal of a statement that contains text; remaining counts the matches left up to and
// including the one that fails, and 0 means nothing is armed.
struct ForcedFailure
{
    std::wstring text;
    int          remaining = 0;
};

ForcedFailure gForced;
int           gDDLCapable = -1;   /* -1: ask the driver */

int setAutocommit(SQLHDBC dbc, bool on)
{
    // The attribute is an integer, so its value travels in the pointer argument itself and the
    // length is not used.
    SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    SQLRETURN rc = SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0);
    return SQL_SUCCEEDED(rc) ? 0 : dbw_recordOdbc(SQL_HANDLE_DBC, dbc, rc);
}

// Needs an open transaction. Whatever the outcome, the transaction counts as closed afterwards, so
// a caller whose commit failed has to begin a new one.
int endTransaction(SQLSMALLINT completion)
{
    DbwConnection& c = dbw_connection();
    if (c.dbc == SQL_NULL_HDBC || !c.inTransaction)
    {
        dbw_record(QXDBWIN_KEY_ERROR, c.dbc == SQL_NULL_HDBC ? L"No database is connected." : L"No transaction is open.");
        return QXDBWIN_ERROR;
    }
    int status = 0;
    SQLRETURN rc;
    if (completion == SQL_COMMIT && winOdbc_failStatement(L"COMMIT"))
    {
        // The driver is not asked to commit here; the error code makes the rollback below discard
        // the work.
        rc = SQL_ERROR;
        dbw_record(SQL_ERROR, L"The commit failed: the disk is full.\n");
        status = SQL_ERROR;
    }
    else if (!SQL_SUCCEEDED(rc = SQLEndTran(SQL_HANDLE_DBC, c.dbc, completion)))
        status = dbw_recordOdbc(SQL_HANDLE_DBC, c.dbc, rc);
    /* a failed commit leaves the work undone; either way the connection goes back to autocommit */
    if (!SQL_SUCCEEDED(rc) && completion == SQL_COMMIT)
        SQLEndTran(SQL_HANDLE_DBC, c.dbc, SQL_ROLLBACK);
    c.inTransaction = false;
    int reset = setAutocommit(c.dbc, true);
    // The error of the commit or rollback wins; a failure to restore autocommit is reported only
    // when that step succeeded.
    return status != 0 ? status : reset;
}

} // namespace

// Rolls back without reporting a failure and leaves autocommit off, unlike endTransaction.
void dbw_endTransactionForDisconnect(DbwConnection& c)
{
    if (!c.inTransaction || c.dbc == SQL_NULL_HDBC)
    {
        c.inTransaction = false;
        return;
    }
    SQLEndTran(SQL_HANDLE_DBC, c.dbc, SQL_ROLLBACK);
    c.inTransaction = false;
}

int dbw_forcedFailure(const std::wstring& sql)
{
    if (winOdbc_failStatement(sql.c_str()))
    {
        dbw_record(SQL_ERROR, L"The statement failed: the disk is full.\nSource SQL statement: '" + sql + L"'\n");
        return SQL_ERROR;
    }
    // The order matters: only a statement containing the text lowers the count. With remaining 2,
    // the first match makes it 1 and passes, the second makes it 0 and fails, and later ones pass.
    if (gForced.remaining <= 0 || sql.find(gForced.text) == std::wstring::npos || --gForced.remaining > 0)
        return 0;
    gForced.text.clear();
    dbw_record(SQL_ERROR, L"The statement was refused by the test hook.\nSource SQL statement: '" + sql + L"'\n");
    return SQL_ERROR;
}

extern "C" int qxDBWin_beginTransaction(void)
{
    DbwConnection& c = dbw_connection();
    if (c.dbc == SQL_NULL_HDBC || c.inTransaction)
    {
        dbw_record(QXDBWIN_KEY_ERROR, c.dbc == SQL_NULL_HDBC ? L"No database is connected." : L"A transaction is already open.");
        return QXDBWIN_ERROR;
    }
    int status = setAutocommit(c.dbc, false);
    // Set only once autocommit is off, so a failed begin leaves no transaction to end.
    if (status == 0)
        c.inTransaction = true;
    return status;
}

extern "C" int qxDBWin_commitTransaction(void)
{
    return endTransaction(SQL_COMMIT);
}

extern "C" int qxDBWin_rollbackTransaction(void)
{
    return endTransaction(SQL_ROLLBACK);
}

extern "C" int qxDBWin_inTransaction(void)
{
    return dbw_connection().inTransaction ? 1 : 0;
}

extern "C" int qxDBWin_supportsDDLInTransaction(void)
{
    DbwConnection& c = dbw_connection();
    if (c.dbc == SQL_NULL_HDBC)
        return 0;
    if (gDDLCapable >= 0)
        return gDDLCapable;
    SQLUSMALLINT capable = SQL_TC_NONE;
    SQLRETURN rc = SQLGetInfoW(c.dbc, SQL_TXN_CAPABLE, &capable, sizeof capable, nullptr);
    // Only a driver that allows DDL and DML mixed in one transaction counts; one that commits at
    // or ignores DDL gives 0, as does a failed query.
    return SQL_SUCCEEDED(rc) && capable == SQL_TC_ALL ? 1 : 0;
}

extern "C" void qxDBWin_testFailStatement(const wchar_t* text, int occurrence)
{
    gForced.text = text ? text : L"";
    // A null or empty text disarms the hook.
    gForced.remaining = text && *text ? occurrence : 0;
}

extern "C" void qxDBWin_testSetDDLInTransaction(int capable)
{
    // Any negative value hands the question back to the driver; 5, for example, is stored as 1.
    gDDLCapable = capable < 0 ? -1 : (capable ? 1 : 0);
}
