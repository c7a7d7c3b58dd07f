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

/* Replaces the report dialog's design-file list by the one model (the list is destroyed
   and built again from the model). The status of fetching the dialog's items when the
   report dialog is not open, else the list builder's status. */
int report_replaceWithModel(DgnModelRefP model);

/* Model-index callback of a batch run (qxDgnFile_processModels): the further arguments are
   two int pointers, the design-model count and the sheet-model count (either may be
   null). A model of type 0 adds one to the first, type 1 to the second; other types add
   nothing. Always 0. */
struct ModelIndexItem;
int reportLog_countModelTypes(const ModelIndexItem* item, DgnModelRefP model, va_list args);

/* A member of the certification's element lists: an element's file position and model. */
struct REPORT_LIST_ELEMENT
{
    UInt32       filePos;
    DgnModelRefP model;
};

/* List callbacks of the certification over REPORT_LIST_ELEMENT members (qxList
   process-with-arguments form); both always return 0.
   tallyAdditions: arguments int* counter, UInt32 filePos, DgnModelRefP model; a member of
   that model beyond that position adds one.
   tallyMatchingModel: arguments int* counter, DgnModelRefP model, Int64* earliest, Int64*
   latest (either time may be null); a member of that model adds one and, with a time
   pointer, its element's last-modified time (seconds since 1970) lowers the earliest
   (when 0 or later) and raises the latest (when 0 or earlier). */
int reportFunc_tallyAdditions(void* member, va_list args);
int reportFunc_tallyMatchingModel(void* member, va_list args);

/* Cuts a comma-separated text (double quotes group a member) to its first member, in
   place. QX_ERROR for a null or empty text or when no member is found, else 0. */
int reportFunc_filterModelsFromPath(wchar_t* text);

/* A process-wide pointer slot: with set the slot takes *value, else *value receives it.
   Always 0; QX_ERROR for a null value. */
int reportFunc_getOrSetGlobalSettings(void** value, bool set);
