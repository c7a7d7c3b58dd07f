/* Table statements: create a table from a column description, clear, drop, drop a
   column, rename (or copy and drop), copy, insert one row, count rows. Text is wide.
   Table and column names must be plain or wholly quoted SQL names: any other is refused
   with 32768 before a statement is built. On failure, an error buffer (512 characters)
   receives the function's message, with the server's text for positive statuses. */
#pragma once
#include "mdlSql.h"
#include "qxTypes.h"

extern "C" {

int qxDB_createTableFromSqlData(const WChar* table, const MS_sqldaW* columns, WChar* error);
/* condition is appended as it is, after one blank ("DELETE FROM t ;" when null) */
int qxDB_deleteTable(const WChar* table, const WChar* condition, WChar* error);
int qxDB_dropColumnFromTable(const WChar* table, const WChar* column, WChar* error);
int qxDB_dropTable(const WChar* table, WChar* error);
/* RENAME TABLE, else a copy under the new name and, when that made the new table, the old
   one dropped; 32768 and nothing changed when a table of the new name exists already */
int qxDB_renameTable(const WChar* newName, const WChar* oldName, const WChar* longTextType, WChar* error);
int qxDB_copyTable(const WChar* toTable, const WChar* fromTable, const WChar* longTextType, WChar* error);
int qxDB_insertRowBySqlData(const MS_sqldaW* row, const WChar* table, WChar* error);
/* -1 when the rows cannot be counted */
int qxDB_getNumTableRows(const WChar* table);

}
