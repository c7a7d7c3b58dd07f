/* Batch runs over the batch design-file list. */
#pragma once
#include "batchReport.h"

/* ---- the per-model actions of the Batch Process pages and the bilingual import (declared
   here for the Batch Process command; interim bodies in batchcmdInterim.cpp) ---- */
#include "batchArgs.h"

/* The per-model function of the Batch Process command: 0, or QX_ERROR to end the batch. */
int commandFunc_processModelsFunc(DgnModelRefP model, BATCH_PROCESS_Args** context);
/* Copies the spreadsheet template beside the output file and opens it. */
int commandFunc_openXLSFileFromSeed(const WChar* outputFile, const WChar* templateFile);
/* Places the bilingual texts of an input file. 0 when the last record was placed. */
int batch_importBilingualText(const WChar* inputFile, const WChar* databaseName, const WChar* fileDsnDirs,
                              ScanStatisticsS* statistics);
/* The substitution list; made on first use when create is set, else null until then. */
struct ListModel;
ListModel* substDialog_getListModel(bool create);
