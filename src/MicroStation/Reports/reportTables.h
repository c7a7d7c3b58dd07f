/* Report tables: their kinds and names, the column lists of each kind and the creators
   that build a kind's "CREATE TABLE" statement and its ColumnNames element. */
#pragma once
#include <cwchar>
#include <string>

struct REPORT_CUSTOM_Command;

/* Table kinds, one bit each. */
enum REPORT_TABLE_Type
{
    REPORT_TABLE_Info           = 1,
    REPORT_TABLE_AllErrors      = 2,
    REPORT_TABLE_ErrorSummary   = 4,
    REPORT_TABLE_FeatureSummary = 8,
    REPORT_TABLE_Design         = 16,
    REPORT_TABLE_Watermarks     = 32,
    REPORT_TABLE_SearchReplace  = 64,
    REPORT_TABLE_MatchList      = 128,
    REPORT_TABLE_MatchSummary   = 256,
};

/* Characters a report table name needs: the longest prefix and a decimal internal name. */
#define REPORT_TABLE_NAME_SIZE 280

/* Writes the table name of a kind with the internal name into out (at least
   REPORT_TABLE_NAME_SIZE characters; a longer internal name is cut). QX_ERROR for a null
   argument or a value that is none of the nine kinds. */
int report_getReportName(wchar_t* out, const wchar_t* internalName, int kind);

/* The creators append the kind's "CREATE TABLE" statement to *sql (a growing string; null
   in native XML mode: no statement) and add the kind's ColumnNames element to the kind's
   open report document, when one is open. Optional columns follow the report settings;
   the name columns follow gSettings.dialog.report.iDesignFileNameOpt. tableName goes into
   the statement as given (the caller quotes it for the driver). On PostgreSQL BIT columns
   are made SMALLINT and Element_ID BIGINT, which hold the integers the rows carry. 0, or
   QX_ERROR for a null table name, a custom-check column name the driver cannot quote, or
   an out-of-memory append. */
int report_createDesignTable(wchar_t** sql, const wchar_t* tableName);
int report_createDetailedErrorTable(wchar_t** sql, const wchar_t* tableName);
int report_createErrorSummaryTable(wchar_t** sql, const wchar_t* tableName);
int report_createFeatureSummaryTable(wchar_t** sql, const wchar_t* tableName);
/* The fixed kinds: these build only the ColumnNames element; their database form is the
   report_fixedTableSQL statement. */
int report_createWatermarkTable(wchar_t** sql, const wchar_t* tableName);
int report_createSearchReplaceTable(wchar_t** sql, const wchar_t* tableName);
int report_createMatchListTable(wchar_t** sql, const wchar_t* tableName);
int report_createMatchSummaryTable(wchar_t** sql, const wchar_t* tableName);

/* Appends the fixed "CREATE TABLE" statement of kind 32, 64, 128 or 256 (with the name
   columns when the settings ask for them) to *sql. QX_ERROR for a null argument or
   another kind. */
int report_fixedTableSQL(wchar_t** sql, const wchar_t* tableName, int kind);

/* A custom check's column name: its name with each of " .*&%(){}!^-+=/\\" made '_' and
   line breaks removed (unquoted). */
std::wstring report_customColumnName(const REPORT_CUSTOM_Command& check);

/* The information row of the run about to start: its report number, found again by
   report_updateInfoTable (batch table creation records it). */
void report_setInfoRowNumber(const wchar_t* internalName, long number);

/* A database run's tables built beside the stored report's and put in place with its
   information row, so that the stored report stays whole until the run's is. Begin:
   drops the staged tables an interrupted run of the report left (they never became a
   report), then, until the run commits or is abandoned, report_sqlTableName names each
   table of the report but the information table as its staged table ("~" and the
   table's name). Batch table creation then makes the staged tables and hands the
   information row's statements to report_stageInfoRow instead of running them;
   report_updateInfoTable commits. Abandon: drops the staged tables, leaving the stored
   report as it was. Staged: whether the internal name's run stages its tables. */
void report_beginTableStaging(const wchar_t* internalName);
void report_abandonTableStaging();
bool report_tablesStaged(const wchar_t* internalName);

/* A staged run's information row, written at its commit: create (when not empty) makes
   the information table; tolerated (when not empty) may fail without failing the commit;
   row writes the row, whose report number is number (0 for a form without one). */
struct ReportStagedInfo
{
    std::wstring create;
    std::wstring tolerated;
    std::wstring row;
    long         number = 0;
};
void report_stageInfoRow(const ReportStagedInfo& info);

/* Writes the counts of a finished run into its information row (native file and, in
   database mode, the table), then records the report in the report index: the entry of
   the name is updated, or one is added with the internal name's number (when numeric,
   else the next free one). The row is the one of the run's report number when batch
   table creation recorded one for this internal name, else the one of the date and user.
   A staged database run (report_beginTableStaging) commits here, in one transaction where
   the driver undoes table changes: the earlier run's tables are dropped, the staged ones
   take their names, the information row is written with the counts and the index
   updated (made when there is none); any failure rolls it all back, drops the staged
   tables, logs an ERROR naming the table and returns its status, the stored report as it
   was. Returns the write's status: the file update's in native mode, the database
   update's in database mode (its failure logged after the older column names were tried
   too), then in native mode the index file's (and a staged run's); QX_ERROR for a null
   argument. */
int report_updateInfoTable(wchar_t* internalName, wchar_t* reportName, wchar_t* actionDate, wchar_t* userName,
                           int numErrors, int numPassed);

/* The report cache file, "report.xml" in the report's folder of the per-user cache (the
   cache folder of the store, then the report name). Create starts it afresh: the four
   cache times set to now, nine empty row masks, the model-modified flag cleared; the
   save's status, QX_ERROR when the path or the document cannot be made. Destroy writes each
   mask that exists into its attribute as range text (rows from 1) and frees it, then saves
   the file; QX_ERROR when the path or the document cannot be made, the load's status when
   the file cannot be read, else the save's status. */
int reportCache_create(wchar_t* reportName, wchar_t* databaseName, wchar_t* userName);
int reportCache_destroy(wchar_t* reportName, wchar_t* databaseName, wchar_t* userName);

/* printf-style wide text of any length (statements, messages); empty when the format
   cannot be applied. */
std::wstring report_format(const wchar_t* format, ...);

/* The user a report run stores and checks ownership by: the current user's name (a
   report job's built-in user sets it), else the login's. */
std::wstring report_currentUserName();

/* A report table's name as the statements on the attached database write it. On a
   server that folds unquoted names (PostgreSQL) the tables are those plain SQL finds:
   a table that exists in any case is named as the server keeps it (quoted only when
   the server kept a name plain SQL cannot write), a new one as an unquoted statement
   makes it (quoted only when it is not a plain identifier). Elsewhere the name quoted
   as before. Looks the table up on each call on such a server. Empty for an empty name
   or one the driver cannot quote. */
std::wstring report_sqlTableName(const wchar_t* name);
