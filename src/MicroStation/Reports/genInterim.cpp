/* Interim entries of the report options and exports, until their modules land. */
#include "mainUtility.h"
#include "reportExport.h"
#include "reportOpts.h"

int reportOpts_insertCustomCommands(ListModel*, const TChar*, REPORT_CUSTOM_Command*, Int32*, int)
{
    mainUtility_logNotAvailable(TEXT("reportOpts_insertCustomCommands"));
    return QX_ERROR;
}

void reportOpts_disableUndefinedColumns()
{
    mainUtility_logNotAvailable(TEXT("reportOpts_disableUndefinedColumns"));
}

int reportFile_exportReports(DICTIONARY_SETTINGS*)
{
    mainUtility_logNotAvailable(TEXT("reportFile_exportReports"));
    return QX_ERROR;
}
