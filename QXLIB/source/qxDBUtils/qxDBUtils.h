/* SQL text helpers: texts made safe for a quoted SQL literal, table names cleaned and
   made unique in the active database, numbers read and formatted with a decimal point
   whatever the user's locale, column values of a row picked by column name, and the
   column and value lists of an INSERT. Text is wide unless the name ends in A; rows are
   wide MS_sqlda records. Status values: 0 success, 32768 failure. */
#pragma once
#include <cstddef>
#include "mdlSql.h"
#include "qxTypes.h"

/* Quote doubling for text between single quotes; line feeds are dropped. The N forms
   take at most n characters of text and write at most n (out holds n + 1); a doubled
   quote is never cut in half. convertString uses n = twice the text's length. out may be
   text itself. */
int qxDBUtils_convertString(WChar* out, const WChar* text);
int qxDBUtils_convertStringN(WChar* out, const WChar* text, size_t n);
int qxDBUtils_convertStringNA(char* out, const char* text, size_t n);
/* \" back to ", at most n characters (out holds n + 1); unconvertString uses the text's
   length + 1. Quote doubling is not undone. */
int qxDBUtils_unconvertString(WChar* out, const WChar* text);
int qxDBUtils_unconvertStringN(WChar* out, const WChar* text, size_t n);
int qxDBUtils_unconvertStringNA(char* out, const char* text, size_t n);

/* In place: each of . * & % ( ) { } ! ^ - + = / \ becomes '#', single quotes go, blanks
   become '_', a result longer than 32 characters is cut to 31. */
int qxDBUtils_convertTableName(WChar* name);
int qxDBUtils_convertTableNameA(char* name);
/* The cleaned name, with "_0", "_1"... appended (or written over its end at 31
   characters) until no table of that name exists; out holds 32 characters and may be
   name itself. */
int qxDBUtils_convertUniqueTableName(WChar* out, const WChar* name);

/* Numbers with a decimal point, whatever the process's numeric locale. */
double qxDBUtils_atof(const WChar* text);
/* Formats into out, at most size characters (out holds size + 1). */
int qxDBUtils_formatString(WChar* out, size_t size, const WChar* format, ...);
/* Appends the formatted text to a growing string. */
int qxDBUtils_formatStringP(WChar** handle, const WChar* format, ...);

/* Columns are found by name ignoring case; the first match wins. */
WChar* qxDBUtils_getSqlColumnDataP(const MS_sqldaW* row, const WChar* column);
int    qxDBUtils_findSqlColumnName(const MS_sqldaW* row, const WChar* column);
/* out must hold the value; an empty out and 32768 when the column is missing */
int    qxDBUtils_getSqlColumnString(const MS_sqldaW* row, const WChar* column, WChar* out);
int    qxDBUtils_getSqlColumnStringA(const MS_sqldaW* row, const char* column, char* out);
/* 0 when the column is missing */
Int32  qxDBUtils_getSqlColumnInt(const MS_sqldaW* row, const WChar* column);
double qxDBUtils_getSqlColumnDouble(const MS_sqldaW* row, const WChar* column);
/* 0 and out set when the value exists and is not empty; else 32768, out untouched */
int    qxDBUtils_copySqlColumnString(const MS_sqldaW* row, const WChar* column, WChar* out);
int    qxDBUtils_copySqlColumnInt(const MS_sqldaW* row, const WChar* column, Int32* out);
int    qxDBUtils_copySqlColumnDouble(const MS_sqldaW* row, const WChar* column, double* out);

/* INSERT lists as new growing strings (null for a null or empty row), freed with
   qxDBUtils_freeList. Values: character columns quoted with quotes doubled; numeric
   columns as they are when they hold a number, "0" when empty; anything else quoted. */
WChar* qxDBUtils_getColumnNamesList(const MS_sqldaW* row);
WChar* qxDBUtils_getColumnValuesList(const MS_sqldaW* row);
int    qxDBUtils_freeList(WChar** list);
