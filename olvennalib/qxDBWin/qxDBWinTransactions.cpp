/* Transactions on the one connection, the driver's transaction capability, and the test
   hooks that make a statement fail or hide that capability. */
#include <string>
#include "qxDBWinInternal.h"

namespace {

struct ForcedFailure
{
    std::wstring text;
    int          remaining = 0;
};

ForcedFailure gForced;
int           gDDLCapable = -1;   /* -1: ask the driver */

int setAutocommit(SQLHDBC dbc, bool on)
{
    SQLULEN value = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
    SQLRETURN rc = SQLSetConnectAttrW(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(value), 0);
    return SQL_SUCCEEDED(rc) ? 0 : dbw_recordOdbc(SQL_HANDLE_DBC, dbc, rc);
}

int endTransaction(SQLSMALLINT completion)
{
    DbwConnection& c = dbw_connection();
    if (c.dbc == SQL_NULL_HDBC || !c.inTransaction)
    {
        dbw_record(QXDBWIN_KEY_ERROR, c.dbc == SQL_NULL_HDBC ? L"No database is connected." : L"No transaction is open.");
        return QXDBWIN_ERROR;
    }
    int status = 0;
    SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, c.dbc, completion);
    if (!SQL_SUCCEEDED(rc))
        status = dbw_recordOdbc(SQL_HANDLE_DBC, c.dbc, rc);
    /* a failed commit leaves the work undone; either way the connection goes back to autocommit */
    if (!SQL_SUCCEEDED(rc) && completion == SQL_COMMIT)
        SQLEndTran(SQL_HANDLE_DBC, c.dbc, SQL_ROLLBACK);
    c.inTransaction = false;
    int reset = setAutocommit(c.dbc, true);
    return status != 0 ? status : reset;
}

} // namespace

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
    return SQL_SUCCEEDED(rc) && capable == SQL_TC_ALL ? 1 : 0;
}

/* Test hooks, declared by the tests that use them. */
extern "C" void qxDBWinTesting_failStatement(const wchar_t* text, int occurrence)
{
    gForced.text = text ? text : L"";
    gForced.remaining = text && *text ? occurrence : 0;
}

extern "C" void qxDBWinTesting_setDDLInTransaction(int capable)
{
    gDDLCapable = capable < 0 ? -1 : (capable ? 1 : 0);
}
