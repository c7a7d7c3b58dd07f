/* The report run over design files and models: the per-model checks, the run's entry,
   the prompt switch and small tally callbacks. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxTypes.h"
#include "batchArgs.h"

/* Applies the report's watermark settings and runs the batch report generation. */
void report_generate(int mode);

/* The per-model function of a report run: model-wide checks, the element scan and the
   model's design-file row. 0, the scan's status, or QX_ERROR when the user aborted. */
int report_processModelsFunc(DgnModelRefP model, BATCH_PROCESS_Args** args);

/* 0 switches the suppression of the host's prompts off, 1 on, 2 only asks. */
bool report_blockMSPrompts(int mode);

struct ModelIndexItem;
/* Model walk callback: a model of type 0 adds one to the design count, type 1 to the sheet
   count (the two int pointers of args; a null one counts nothing). Always 0. */
int reportLog_countModelTypes(const ModelIndexItem* item, DgnModelRefP model, va_list args);
