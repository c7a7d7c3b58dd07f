/* Report exports: each report table of a finished run written as a padded text file, a
   CSV file and a copy of its XML report file into the output folders of the report
   options, and the design-file, error and feature-summary tables copied into the sheets
   of a spreadsheet workbook (".xlsx").

   Text and CSV are 8-bit text in the host's code page. A CSV value holding ',' or '"' is
   quoted with its quotes doubled. The text export pads each column to the largest of 8,
   its name and every CSV value of it (quotes counted), four blanks apart; a numeric value
   (digits and '.', an optional leading '-') is right-aligned, anything else left-aligned.
   Rows come from the stored query of the table (database mode; "<TABLE>" becomes the
   table's quoted name, and the query must then be one SELECT statement) or from the
   AllRows of the table's native XML report file (native mode).
   Statuses: QX_SUCCESS (0) or QX_ERROR unless said otherwise. */
#pragma once
#include <cwchar>
#include "mainSettings.h"

/* Exports the nine report tables of the settings' report with its switches and folders
   (gSettings.dialog.report in practice): output folders that are on and named are made
   first. QX_ERROR, with nothing written and no folder made, when none of the three
   outputs is on; QX_ERROR as well when a table failed (it was reported; the others are
   still exported). */
int reportFile_exportReports(const DICTIONARY_SETTINGS_REPORT* settings);

/* Exports one table: the output paths are baseName with "txt", "csv" or "xml" in the
   folder of each output that is on and named (configuration variables expanded). In
   database mode the table must exist in the active (reporting) database, else it is
   skipped (0; QX_ERROR without a connection); the query is the stored query with every "<TABLE>" replaced by the quoted
   table name, at most maxQuery characters. A query that is longer, or that is not one
   SELECT statement (a ';' outside quotes other than a final one), is refused with the
   query-failure message and the table skipped (QX_ERROR). Native mode uses no query.
   Another store kind skips the table (QX_ERROR). */
int reportFile_exportTable(const wchar_t* tableName, const wchar_t* baseName, const wchar_t* textDir,
                           const wchar_t* csvDir, const wchar_t* xmlDir, const wchar_t* query, bool doText, bool doCsv,
                           bool doXml, int maxQuery, bool withColumnNames);

/* Writes the output files of one table; a null or empty path is not written. The rows go
   through a work file (the text path, else the CSV path, with the extension "tmp") that
   becomes the CSV file; with only an XML path no rows are read. A table whose rows cannot
   be read is reported and its text and CSV files written without rows (QX_ERROR). The XML
   path receives the table's native XML report file saved again as UTF-8. QX_ERROR without
   any path, when the work file cannot be written, or when an output fails. */
int reportFile_writeTableFiles(const wchar_t* query, const wchar_t* textPath, const wchar_t* csvPath,
                               const wchar_t* xmlPath, const wchar_t* tableName, bool withColumnNames);

/* Copies the report table of the kind (reportName is the internal name) from the source
   connection into the target connection as sheetName; a failure is logged as a database
   error naming the workbook. The copy's status. */
int reportFile_copyTableToSheet(const wchar_t* workbook, const wchar_t* sourceConnect, const wchar_t* reportName,
                                int kind, const wchar_t* targetConnect, const wchar_t* sheetName);

/* The spreadsheet export of the current report (database mode only) into the workbook at
   path (null or empty: asked). A path holding ';', '{' or '}' cannot go into the
   connection and is refused as a file that cannot be written (Yes: again, No: another
   path, Cancel: stop). The sheets are written into a workbook beside it, renamed over it
   only when every sheet is in: a failure leaves the old workbook as it was. The reporting
   database is attached again afterwards; after success the workbook is opened in its
   program. 0, QX_ERROR, the status of a failed copy,
   or that of a connection template that cannot be used. */
int reportFile_exportToXLS(const wchar_t* path);
