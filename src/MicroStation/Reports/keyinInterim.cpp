/* Entry points of report job files and exports that this version does not provide yet. */
#include "repFile.h"
#include "reportExport.h"
#include "mainUtility.h"

int repFile_saveReportJobFileAs(const MSWChar* /*path*/)
{
    mainUtility_logNotAvailable(TEXT("repFile_saveReportJobFileAs"));
    return QX_ERROR;
}

int reportFile_exportToXLS(const MSWChar* /*path*/)
{
    mainUtility_logNotAvailable(TEXT("reportFile_exportToXLS"));
    return QX_ERROR;
}
