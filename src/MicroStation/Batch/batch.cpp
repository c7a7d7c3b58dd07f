/* Batch runs over the batch design-file list. */
#include "batch.h"
#include "mainUtility.h"

int batch_runUnattended(const MSWChar* /*jobFile*/)
{
    mainUtility_logNotAvailable(TEXT("batch_runUnattended"));
    return QX_ERROR;
}

int batch_report_generate(bool /*quiet*/)
{
    mainUtility_logNotAvailable(TEXT("batch_report_generate"));
    return QX_ERROR;
}
