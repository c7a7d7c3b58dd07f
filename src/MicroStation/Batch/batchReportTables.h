/* The report tables of a batch run: the run's information row and the tables it fills. */
#pragma once
#include <cwchar>

/* Characters the action-date buffer of batch_createReportTables holds. */
#define BATCH_ACTION_DATE_SIZE 64

/* Writes the run's information row (in the native information file or the database
   table) and creates the design-files table and the chosen tables of the report (its
   internal name), with their report documents. Over an existing database report, only
   its owner (by the current user's name, report_currentUserName), an administrator or a
   report job's built-in user the installation allows may go on (asked first in a
   graphical run unless quiet or the prompt is off); the old design-files table is dropped
   then. In the database the tables of earlier runs that this run does not fill are
   dropped too. While the report's run stages its tables (report_beginTableStaging) the
   stored report is left as it is: the tables are made under their staged names and the
   information row (with the table, when it has none, and the older column's drop) is
   handed to report_stageInfoRow for the commit. actionDate (may be
   null) receives the time text of the row, which report_updateInfoTable takes at the end
   of the run. Returns 0; QX_ERROR for a null report, another storage mode, a refused or
   cancelled overwrite; else the failed save's, query's, creation's or insert's status
   (each logged). */
int batch_createReportTables(const wchar_t* report, wchar_t* actionDate, bool errorSummary, bool featureSummary,
                             bool allErrors, bool watermarks, bool searchReplace, bool matchList, bool matchSummary,
                             bool quiet);

/* Why the last batch_createReportTables failed, as the end of a sentence ("it belongs to
   user 'jo'"); empty after a success and after an overwrite the user cancelled. */
const wchar_t* batch_reportTablesFailure();
