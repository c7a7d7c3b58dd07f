/* The per-model work of the Batch Process pages: the Commands page's action on each design
   file, the Search/Replace page's search, change and export, the report lists it fills, and
   opening the export in a spreadsheet. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"
#include "qxTypes.h"
#include "batchArgs.h"

struct ListModel;
struct QXLIB_LINKEDLISTNODE;
struct QXTextFile;
struct ScanStatisticsS;

/* Calls func with the model and the address of the first variable argument, the row's
   BATCH_MODEL_CONTEXT pointer. func's result; QX_ERROR for a null func. */
int commandFunc_callProcessFunctionV(BATCH_ProcessModelFunc func, DgnModelRefP model, ...);

/* The Batch Process command's per-model function: the page's work on the model, then the
   design-file row of the batch report. A search run's rows are written once the drawing is
   saved. 0, or QX_ERROR when the drawing could not be saved (its changes are then neither
   counted as changed nor given rows), the reporting database cannot be attached, or the
   user aborted. */
int commandFunc_processModelsFunc(DgnModelRefP model, BATCH_PROCESS_Args** args);

/* The Commands page's action (gSettings.dialog.batchProcess.commands.iCommandType with the
   text cCommandFileA) on the active model. Always 0. */
int commandFunc_processModelAction(DgnModelRefP model, ...);

/* The Search/Replace page's work on one model: every element matching the search record
   from the start to the end position the model had when the pass began, each changed or
   exported once; the three report lists are written at the end. errors and passed (may be
   null) get statistics counters 9 and 14; abort (may be null) is set when the user aborts.
   Always 0. */
int commandFunc_searchReplaceModel(DgnModelRefP model, const TChar* reportName, const TChar* userReportName,
                                   int* errorCounter, UInt32* errors, UInt32* passed, bool* abort,
                                   const WChar* designFile, const WChar* levels, QXTextFile* outputFile,
                                   ScanStatisticsS* statistics);

/* The change of one element (descriptor element, its symbology record, at filePos) with the
   replacement record: substitutions from the list (column 1 search, column 2 replace; the
   first row that replaces decides; a row with "0" in column 0 is switched off, column 3
   holds its wildcard level and column 4 "0" for a match ignoring case, the page's level and
   a case-sensitive match where they are empty), or turning text into bilingual text; then, unless in
   preview, the replacement written onto the element. A changed element counts in
   substitutionCounter and adds one entry to each of the three lists. A substituted string
   longer than the record's field leaves the element as it is, is logged and counts in
   errorCounter (QX_ERROR). QX_ERROR for a null element, symbology or replacement, or when
   nothing was replaced; else 0. */
int commandFunc_searchReplaceElement(MSElementDescr* element, QXLIB_ELEMENTSYMBOLOGY* symbology,
                                     QXLIB_SYMBOLOGYDIALOG* replacement, UInt32 filePos, UInt32* resumePos,
                                     UInt32* currentPos, UInt32* headerPos, DgnModelRefP model,
                                     ListModel* substitutions, int wildcardLevel, int* substitutionCounter,
                                     int* ignoredCounter, int* errorCounter, bool substitutionsOn, int searchMatch,
                                     int replaceMatch, int searchAction, int replaceAction, bool preview,
                                     int fixRangesMode, QXLIB_LINKEDLISTNODE* searchReplaceList,
                                     QXLIB_LINKEDLISTNODE* matchSummaryList, QXLIB_LINKEDLISTNODE* matchList,
                                     const WChar* searchFeatureText);

/* Writes one entry list into its report table (kind REPORT_TABLE_*), with a completion bar
   titled by progressFormat ("%d" the entry count) in a graphical run. 0; QX_ERROR for a
   null list, user report name or format, when the user declines a long list, or when the
   report name or design-file text is longer than a row holds (the rows refused, see
   report_setWriterContext). */
int commandFunc_logFeatureList(QXLIB_LINKEDLISTNODE* list, const TChar* reportName, const TChar* userReportName,
                               const WChar* designFile, int kind, DgnModelRefP model, const TChar* progressFormat);

/* Copies the spreadsheet template to the output file's name with the extension "xls" and
   queues the open-with-its-program command with the quoted name. 0, the copy's failure
   status after Cancel, or QX_ERROR for a missing name or template. */
int commandFunc_openXLSFileFromSeed(const WChar* outputFile, const WChar* templateFile);

/* Puts a double quote before and after text in place (text holds capacity characters).
   QX_ERROR, text unchanged, when it would not fit or text holds a double quote. */
int commandFunc_quoteString(WChar* text, size_t capacity);

/* The element of model with the same element id as element; null for a null element or
   model, or when none has it. */
ElementRefP commandFunc_findElementById(const MSElement* element, DgnModelRefP model);
