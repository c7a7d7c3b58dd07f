/* Interim bodies of the batch per-model actions and the bilingual import. */
#include "batch.h"
#include "mainUtility.h"

int commandFunc_processModelsFunc(DgnModelRefP /*model*/, BATCH_PROCESS_Args** /*context*/)
{
    mainUtility_logNotAvailable(TEXT("commandFunc_processModelsFunc"));
    return QX_ERROR;
}

int commandFunc_openXLSFileFromSeed(const WChar* /*outputFile*/, const WChar* /*templateFile*/)
{
    mainUtility_logNotAvailable(TEXT("commandFunc_openXLSFileFromSeed"));
    return QX_ERROR;
}

int batch_importBilingualText(const WChar* /*inputFile*/, const WChar* /*databaseName*/,
                              const WChar* /*fileDsnDirs*/, ScanStatisticsS* /*statistics*/)
{
    mainUtility_logNotAvailable(TEXT("batch_importBilingualText"));
    return QX_ERROR;
}
