/* Shared state and helpers of the qxDBWin sources; not for callers of the library. */
#pragma once
#include <map>
#include <string>
#include <vector>
#include <sql.h>
#include <sqlext.h>
#include "qxDBWin.h"

/* Shared between the library's own sources only: not exported from the shared build. */
#pragma GCC visibility push(hidden)

/* Keys the error texts of failures that are not ODBC errors are recorded under. */
#define QXDBWIN_KEY_OTHER    0
#define QXDBWIN_KEY_ERROR    QXDBWIN_ERROR
/* What an error buffer of the wide functions receives at most, terminator excluded. */
#define QXDBWIN_ERRORBUF_CHARS 511
/* A recorded error text is kept to this many characters, so a 1024-character buffer holds it. */
#define QXDBWIN_ERRORTEXT_CHARS 1023

struct DbwColumn
{
    std::wstring name;
    Int16        type;
    Int16        scale;
    Int16        precision;
    Int16        nullable;
};

/* An open result: the statement and whether it is past its last row. */
struct DbwResult
{
    SQLHSTMT               stmt = SQL_NULL_HSTMT;
    bool                   atEnd = true;
    std::vector<DbwColumn> columns;
};

/* A prepared statement and the buffers its markers are bound to. */
struct DbwPrepared
{
    SQLHSTMT                           stmt = SQL_NULL_HSTMT;
    std::wstring                       sql;
    std::vector<std::vector<SQLWCHAR>> texts;
    std::vector<SQLLEN>                indicators;
    std::vector<Int64>                 integers;
    std::vector<double>                reals;
};

struct DbwConnection
{
    SQLHENV                    env = SQL_NULL_HENV;
    SQLHDBC                    dbc = SQL_NULL_HDBC;
    std::map<UInt16, DbwResult> cursors;
    std::map<UInt16, DbwPrepared> prepared;
    UInt16                     nextPreparedId = 1;
    UInt16                     reuseId = 1;
    UInt16                     highestId = 1;
    std::wstring               attachText;
    std::wstring               driverName;
    std::wstring               completed;   /* the connect string the driver manager completed */
    std::map<int, std::wstring> errors;
    std::vector<SQLWCHAR>      valueBuffer; /* reused by every value read */
    std::vector<char>          narrowBuffer;
    std::wstring               valueText;
    bool                       narrowData = false;   /* the driver gives no wide characters */
    bool                       inTransaction = false; /* autocommit is off until commit or roll back */
    ~DbwConnection();
};

DbwConnection& dbw_connection();

/* Text at the boundaries: SQLWCHAR is UTF-16; 8-bit text is the host's code page. */
std::vector<SQLWCHAR> dbw_toSql(const std::wstring& text);
std::wstring          dbw_fromSql(const SQLWCHAR* text, size_t length);
void                  dbw_fromSql(const SQLWCHAR* text, size_t length, std::wstring& out);   /* reuses out */
std::wstring          dbw_fromA(const char* text);
std::string           dbw_toA(const std::wstring& text);
char*                 dbw_dupA(const std::wstring& text);
wchar_t*              dbw_dupW(const std::wstring& text);

/* Error texts, each cut to QXDBWIN_ERRORTEXT_CHARS. */
void dbw_record(int status, const std::wstring& text);
/* Records the diagnostics of handle under rc (with the statement when given); returns rc. */
int  dbw_recordOdbc(SQLSMALLINT handleType, SQLHANDLE handle, SQLRETURN rc, const std::wstring* sql = nullptr);
/* Copies at most QXDBWIN_ERRORBUF_CHARS characters into a caller's error buffer. */
void dbw_setError(wchar_t* error, const std::wstring& text);
void dbw_setErrorA(char* error, const std::wstring& text);
/* Connect string with the values of PWD= and Password= shown as "*****". */
std::wstring dbw_maskPasswords(const wchar_t* connect);
/* A table or column name that may go into a statement as it is; else records why under
   32768 and gives false. */
bool dbw_checkIdentifier(const wchar_t* name);

/* Statements and results. A new statement of the connection: 0, or the failing status
   (no connection recorded under otherKey). */
int  dbw_newStatement(SQLHSTMT* stmt, int otherKey);
int  dbw_execute(const std::wstring& sql);
/* Opens a result positioned on its first row; other failures are recorded under otherKey. */
int  dbw_openResult(DbwResult& result, const std::wstring& sql, bool forwardOnly, int otherKey);
void dbw_closeResult(DbwResult& result);
/* A column of the current row as text, "" for NULL; 0 or the recorded ODBC status. */
int  dbw_readText(SQLHSTMT stmt, SQLUSMALLINT column, std::wstring& value);
/* Fills a descriptor from the result's current row; values of a result past its end stay null. */
bool dbw_fillRow(MS_sqldaW* row, DbwResult& result);
bool dbw_fillRow(MS_sqldaA* row, DbwResult& result);
int  dbw_openCursor(UInt16* id, const std::wstring& sql, bool forwardOnly);

/* Frees every prepared statement (their ids become unknown). */
void dbw_freePrepared(DbwConnection& c);

/* Ends an open transaction with a roll back before the connection goes. */
void dbw_endTransactionForDisconnect(DbwConnection& c);
/* The failure the test hook asks for on this statement: 0, or the status recorded for it. */
int  dbw_forcedFailure(const std::wstring& sql);

/* The spreadsheet target of a copy (qxDBWinWorkbook.cpp): true when the connect string
   names the Excel driver; the rows (count of them, or the one descriptor of an empty
   table) written as the named sheet of the workbook its DBQ names. 0 or QXDBWIN_ERROR
   with the reason in error. */
bool dbw_isWorkbookConnect(const wchar_t* connect);
int  dbw_writeWorkbookSheet(const wchar_t* connect, const wchar_t* sheetName, MS_sqldaW* rows, int count,
                            wchar_t* error);

/* Driver tests used by table creation. */
bool dbw_driverContains(const wchar_t* const* texts);

#pragma GCC visibility pop
