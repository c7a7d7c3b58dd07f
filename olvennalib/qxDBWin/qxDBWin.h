/* OlvennaLib's one ODBC database connection: attach, SQL, numbered cursors, table
   catalogue and table operations, driver tests and data-source files.
   Status values: 0 success; a negative ODBC return code for an ODBC error (its text is
   recorded under that code); 32768 for any other failure. Fetch, close, search, lookup
   and test functions give 1 for success or yes and 0 otherwise.
   Suffix A: 8-bit text, W: wide text, T: the build's text character. */
#pragma once
#include "mdlSql.h"
#include "mdlTypes.h"
#include "ovStatus.h"

#define QXDBWIN_ERROR OV_ERROR

/* Open option bits of attachDatabaseExtW. */
#define QXDBWIN_OPEN_READONLY     2
#define QXDBWIN_OPEN_NODIALOG     8
#define QXDBWIN_OPEN_FORCEDIALOG  16

#if QX_WIDE_TEXT
typedef wchar_t QXDBWIN_TCHAR;
#else
typedef char QXDBWIN_TCHAR;
#endif

extern "C" {

/* Connection. */
int   qxDBWin_attachDatabaseA(const char* connect);
int   qxDBWin_attachDatabaseW(const wchar_t* connect);
int   qxDBWin_attachDatabaseExtW(const wchar_t* connect, unsigned int options);
int   OpenDB(void);
void  qxDBWin_disconnectDatabase(void);
int   qxDBWin_isConnected(void);
/* attach: 256 characters or null; completed: 1024 characters or null */
int   qxDBWin_getActiveDatabaseA(char* attach, char* completed);
int   qxDBWin_getActiveDatabaseW(wchar_t* attach, wchar_t* completed);
/* a library buffer of 256 characters, overwritten by the next call */
const char*    qxDBWin_getConnectStringA(void);
const wchar_t* qxDBWin_getConnectStringW(void);

/* Cursors: at most 3 open at a time. */
int   qxDBWin_openCursorWithIDA(UInt16* id, const char* select);
int   qxDBWin_openCursorWithIDW(UInt16* id, const wchar_t* select);
int   qxDBWin_openCursorWithIDT(UInt16* id, const QXDBWIN_TCHAR* select);
int   qxDBWin_fetchRowByIDA(MS_sqldaA* row, UInt16 id);
int   qxDBWin_fetchRowByIDW(MS_sqldaW* row, UInt16 id);
int   qxDBWin_closeCursorWithID(UInt16 id);

/* Descriptors and string arrays of this library (C runtime heap). */
void  qxDBWin_allocateSQLDA(MS_sqldaA* row);
void  qxDBWin_allocateSQLDW(MS_sqldaW* row);
void  qxDBWin_freeSQLDADescriptorA(MS_sqldaA* row);
void  qxDBWin_freeSQLDADescriptorW(MS_sqldaW* row);
void  qxDBWin_freeStringsArrayA(char** texts, int count);
void  qxDBWin_freeStringsArrayW(wchar_t** texts, int count);

/* Statements without rows. */
int   qxDBWin_processSQLA(const char* sql);
int   qxDBWin_processSQLW(const wchar_t* sql);

/* Prepared statements: a statement with '?' markers prepared once and run many times with
   values bound to its markers, in marker order. At most QXDBWIN_PREPARED_MAX are prepared
   at a time; each lives until freed or until the connection goes (an id of a gone
   statement is refused). Prepare and execute give 0, the ODBC status (its text recorded
   under it, with the statement) or QXDBWIN_ERROR; free gives 1 when the id was prepared.
   A text value is the value as stored (no quotes, nothing doubled), length characters
   long; it is bound as wide characters, which a driver without wide characters (the
   ANSI PostgreSQL driver) refuses when the statement runs. */
#define QXDBWIN_PREPARED_MAX 16
#define QXDBWIN_VALUE_Null    0
#define QXDBWIN_VALUE_Text    1
#define QXDBWIN_VALUE_Integer 2
#define QXDBWIN_VALUE_Real    3
typedef struct QXDBWIN_VALUE
{
    int            type;
    const wchar_t* text;
    size_t         length;
    Int64          integer;
    double         real;
} QXDBWIN_VALUE;
int   qxDBWin_prepareStatementW(UInt16* id, const wchar_t* sql);
int   qxDBWin_executeStatement(UInt16 id, const QXDBWIN_VALUE* values, int count);
int   qxDBWin_freeStatement(UInt16 id);

/* Error texts recorded per status code, at most 1023 characters each, so a wide buffer of
   1024 holds any. The sized form copies at most size - 1 characters. */
int   qxDBWin_getErrorTextA(char* text, int status);
int   qxDBWin_getErrorTextW(wchar_t* text, int status);
int   qxDBWin_getErrorTextSizedW(wchar_t* text, int size, int status);
/* The wide form writes at most 511 characters; heading may be the output itself. */
int   qxDBWin_getSQLErrorTextA(char* text, const char* heading, const char* sql, int status);
int   qxDBWin_getSQLErrorTextW(wchar_t* text, const wchar_t* heading, const wchar_t* sql, int status);

/* Catalogue and tables. Wide error buffers receive at most 511 characters. */
int   qxDBWin_describeDatabaseA(char*** tables, int* count);
int   qxDBWin_describeDatabaseW(wchar_t*** tables, int* count);
int   qxDBWin_describeTableA(MS_sqldaA* columns, const char* table);
int   qxDBWin_describeTableW(MS_sqldaW* columns, const wchar_t* table);
/* 1 when the catalogue lists the table (a name quoted whole is looked up without its quotes). */
int   qxDBWin_findTableA(const char* table);
int   qxDBWin_findTableW(const wchar_t* table);
int   qxDBWin_createTableFromSqlData(const wchar_t* table, MS_sqldaW* columns, const wchar_t* longTextType, wchar_t* error);
int   qxDBWin_createTableW(const wchar_t* table, const wchar_t* likeTable, const wchar_t* longTextType, wchar_t* error);
int   qxDBWin_createTableA(const char* table, const char* likeTable, const char* longTextType, char* error);
int   qxDBWin_dropTableW(const wchar_t* table, wchar_t* error);
int   qxDBWin_copyTableW(const wchar_t* toTable, const wchar_t* fromTable, const wchar_t* longTextType, wchar_t* error);
int   qxDBWin_copyTable(const char* toTable, const char* fromTable, const char* longTextType, char* error);
/* Copies a table of one data source into another; the connection is left on the target.
   A target naming the Excel driver writes the table as the sheet toTable of the ".xlsx"
   workbook its DBQ names (column names in row 1, numeric columns as numbers); the
   workbook is complete when the copy returns, and a later copy into it adds or replaces
   its sheet (the connection is then left on the source). A workbook this library did not
   write in this process is not extended (QXDBWIN_ERROR). */
int   qxDBWin_copyTableExtW(const wchar_t* fromConnect, const wchar_t* fromTable, const wchar_t* toConnect,
                            const wchar_t* toTable, const wchar_t* longTextType, wchar_t* error);
int   qxDBWin_readEntireTable(const wchar_t* table, MS_sqldaW** rows, int* count, wchar_t* error);
int   qxDBWin_writeEntireTable(const wchar_t* table, MS_sqldaW* rows, int count, const wchar_t* longTextType, wchar_t* error);
int   qxDBWin_freeEntireTable(MS_sqldaW* rows, int count);
/* 1 when the name may go into a statement as a table or column name as it is (letters,
   digits, '_', '#', '$' in dot-separated parts, or one name quoted whole); else 0, with
   the reason recorded under 32768. */
int   qxDBWin_checkIdentifierW(const wchar_t* name);
/* out must hold twice the text's length plus one */
int   qxDBWin_escapeStringA(char* out, const char* text);
int   qxDBWin_escapeStringW(wchar_t* out, const wchar_t* text);

/* Driver tests on the connection's driver name: 1 yes, 0 no. */
int   qxDBWin_driverIsAS400(void);
int   qxDBWin_driverIsDBase(void);
int   qxDBWin_driverIsInformix(void);
int   qxDBWin_driverIsMSAccess(void);
int   qxDBWin_driverIsMSExcel(void);
int   qxDBWin_driverIsMSParadox(void);
int   qxDBWin_driverIsMSSQL(void);
int   qxDBWin_driverIsMSText(void);
int   qxDBWin_driverIsMySQL(void);
int   qxDBWin_driverIsOracle(void);
int   qxDBWin_driverIsPostgreSQL(void);
int   qxDBWin_driverIsSybase(void);
int   qxDBWin_driverIsVisualFoxPro(void);
int   qxDBWin_getDriverName(char* name);
/* The name of the database system the connection's driver reports (SQL_DBMS_NAME), at most
   size - 1 characters; 0, or QX_ERROR without a connection or an answer. */
int   qxDBWin_getDBMSNameW(wchar_t* name, int size);
/* The character the connection's driver quotes identifiers with (SQL_IDENTIFIER_QUOTE_CHAR);
   0 with it in *quote, QX_ERROR without a connection or when the driver quotes none. */
int   qxDBWin_getIdentifierQuoteW(wchar_t* quote);

/* Transactions on the one connection. Begin turns autocommit off; commit and roll back end
   the transaction (SQLEndTran) and turn autocommit on again; a disconnect rolls an open one
   back. 0, the ODBC status, or QXDBWIN_ERROR without a connection, for a second begin, or for an
   end without a begin. */
int   qxDBWin_beginTransaction(void);
int   qxDBWin_commitTransaction(void);
int   qxDBWin_rollbackTransaction(void);
int   qxDBWin_inTransaction(void);
/* 1 when the driver takes CREATE and DROP TABLE inside a transaction and undoes them with
   its roll back (SQL_TXN_CAPABLE is SQL_TC_ALL); 0 otherwise or without a connection. */
int   qxDBWin_supportsDDLInTransaction(void);

/* Test hooks: the occurrence-th statement from now (1: the next) whose text contains text
   fails, as a driver's refusal would, with status -1 and its text recorded; null text
   clears it. A capability of 0 or 1 replaces the driver's DDL-in-transaction answer,
   -1 asks the driver again. */
void  qxDBWin_testFailStatement(const wchar_t* text, int occurrence);
void  qxDBWin_testSetDDLInTransaction(int capable);

/* Data-source files: 0 done, 1 not (also for a connect string that does not fit in size,
   the buffer then empty, and for a File DSN not written whole, the old one then kept). */
int   qxDBWin_createJetConnectStr(wchar_t* connect, int size, const wchar_t* templateFile, const wchar_t* database);
int   qxDBWin_createJetFileDSN(wchar_t* connect, const wchar_t* templateFile, const wchar_t* dsnLocation, const wchar_t* database);
/* Runs the ODBC data-source administrator, offering defaultFolder (or null) as the default
   File DSN folder for the run and working in workingFolder (or null); the process's
   current folder is restored afterwards. A failing administrator's message is shown in a
   box. The Windows status of the registry steps (0 success). */
int   qxDBWin_openCressmereA(const char* defaultFolder, const char* workingFolder, void* parent);
int   qxDBWin_openCressmereW(const wchar_t* defaultFolder, const wchar_t* workingFolder, void* parent);

}
