/* The product's database layer over OlvennaLib's one ODBC connection: attaching a data
   source by name or through a File DSN found along a search path, cursors, rows and
   statements, descriptions, connect-string parameters and error texts; File DSN files.
   Text is wide in every build; rows are wide MS_sqlda records that OlvennaLib fills and
   qxDB_freeSQLDADescriptor frees.
   Status values: attach, cursor opening, statements and table descriptions pass the
   maker library's status through (0, a negative ODBC code, or 32768); fetch gives 0 for
   a row and 1 for none; the rest give 0 or 32768. */
#pragma once
#include "mdlSql.h"
#include "mdlStringList.h"
#include "qxTypes.h"
#include "qxDBTable.h"
#include "qxDBWin.h"

extern "C" {

/* Attach: name is a data-source name, or the base name of a File DSN when searchPath
   is given. The 8-bit form's name buffer holds 256 characters and receives the active
   name when the attach changed it (a rewritten File DSN). The open session is closed
   first; when the attach fails, it is opened again. */
int   qxDB_attachDatabase(const WChar* name, const WChar* searchPath);
int   qxDB_attachDatabaseA(char* name, const char* searchPath);
void  qxDB_disconnectDatabase(void);
bool  qxDB_isConnected(void);

/* Active database; outputs hold 256 characters (512 for the error text). */
int   qxDB_getActiveFileDSNPath(WChar* out);
int   qxDB_getActiveDatabase(WChar* out);
int   qxDB_getActiveDatabaseA(char* out);
bool  qxDB_isDBActive(const WChar* name);
bool  qxDB_isReadable(WChar* error);

/* Completed connect string and one of its parameters (sizes in characters). */
int   qxDB_getConnectString(WChar* out, int size);
int   qxDB_getDSNParameterA(WChar* out, const WChar* key, int size);
int   qxDB_getDatabaseDriverName(WChar* out, int size);
/* The name of the active database system as its driver reports it ("SQLite",
   "PostgreSQL"; size characters with the terminator); QX_ERROR without a connection. */
int   qxDB_getDBMSName(WChar* out, int size);
/* The active driver's identifier quote character; QX_ERROR when there is none. */
int   qxDB_getIdentifierQuote(WChar* quote);

/* The name between the driver's identifier quotes with a quote inside doubled; out holds
   2 * the name's length + 3 characters. QX_ERROR for a null or empty name, one holding a
   control character, or a driver that quotes nothing. */
int   qxDB_quoteIdentifier(WChar* out, const WChar* name);

/* Transactions on the one connection (autocommit off between begin and commit or roll
   back): the maker library's status. Whether the driver undoes CREATE and DROP TABLE with
   a roll back. */
int   qxDB_beginTransaction(void);
int   qxDB_commitTransaction(void);
int   qxDB_rollbackTransaction(void);
bool  qxDB_supportsDDLInTransaction(void);

/* Cursors, rows and statements. */
int   qxDB_openCursorWithID(UInt16* id, const WChar* select);
int   qxDB_fetchRowByID(MS_sqldaW* row, UInt16 id);
int   qxDB_closeCursorByID(UInt16 id);
int   qxDB_freeSQLDADescriptor(MS_sqldaW* row);
int   qxDB_processSQL(const WChar* sql);

/* Prepared statements (the maker library's, values in marker order): prepare a statement
   with '?' markers once, run it for many rows, free it. Prepare and execute give 0 or the
   maker library's status, whose text is recorded as for qxDB_processSQL; free gives
   QX_ERROR for an id that is not prepared. */
typedef QXDBWIN_VALUE QXDB_VALUE;
int   qxDB_prepareStatement(UInt16* id, const WChar* sql);
int   qxDB_executeStatement(UInt16 id, const QXDB_VALUE* values, int count);
int   qxDB_freeStatement(UInt16 id);

/* Descriptions: a new host string list of the table names (6 info fields); the
   columns of a table. */
int   qxDB_describeDatabase(StringListP* list);
int   qxDB_describeTable(MS_sqldaW* columns, const WChar* table);
bool  qxDB_findTable(const WChar* table);

/* Error texts: the heading, plus the server's text for positive statuses. */
int   qxDB_getErrorText(WChar* out, const WChar* heading, int size, int status);
int   qxDB_showError(const WChar* heading, int status);
/* The driver's own text recorded for any status (size characters with the terminator);
   empty when there is none. */
int   qxDB_getDriverErrorText(WChar* out, int size, int status);
int   qxDB_initialiseDBDrivers(const WChar* text);

/* Appends the table's column names (those occurring in filter, when one is given). */
int   qxStringList_createFromDBTable(StringListP list, const WChar* filter, const WChar* table);

/* File DSN files: key=value lines, keys ignoring case; "#" starts a comment only at a
   line's start; a value is the rest of its line, or a quoted text. */
int   qxDB_findFileDSN(WChar* path, const WChar* name, const WChar* searchPath);
/* 0 with the value in out; 32768 without the file or key, or for a value longer than
   size - 1 characters (out then untouched). */
int   qxDB_getKeyValueFromFileDSN(WChar* out, const WChar* key, const WChar* path, int size, bool lastWins);
/* Replaces every line of the key (appends one when missing and asked), the other lines kept
   byte for byte, written beside the file and put in its place. 0; 32768 for a missing
   argument, a key of 512 or a value of 1536 characters or more, a value holding a line
   break, an unreadable file, an
   empty file with nothing to add, or a failed write (the file then as it was). */
int   qxDB_setKeyValueInFileDSN(bool* found, const WChar* path, const WChar* key, const WChar* value, bool appendIfMissing);
/* Asks where to put a copy of oldPath for driver; newPath and connect (which receives
   "DSN=" and the new path) hold MAXFILELENGTH characters: a chosen path "DSN=" and it do
   not fit whole is refused (32768, proceed false, nothing copied or rewritten). */
int   qxDB_rewriteFileDSNDriver(bool* proceed, WChar* newPath, const WChar* oldPath, WChar* connect,
                                const WChar* searchPath, const WChar* driver);

}
