/* Report row writers: element and result rows of the report tables, certification rows,
   and the question before a large list is written. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_ELEMENTSYMBOLOGY;
struct QXLIB_LINKEDLISTNODE;
struct WATERMARK_INFO;
struct BATCH_PROCESS_Args;

/* Table kinds of an element or result row. */
#define REPORTLOG_KIND_IndividualErrors 2
#define REPORTLOG_KIND_ErrorSummary     4

/* Writes one row of kind 2, 4, 8, 64, 128 or 256 of the report (its internal name) for
   the design-file text: as a Row of the kind's open report document and, in database
   mode, as an INSERT. symbology null makes a result row, which needs a name. Optional
   columns follow the report settings. Returns QX_ERROR for a null report; in native mode
   0; in database mode the insert's status (QX_ERROR when the row has no statement). A
   rejected insert is logged with its statement and the driver's text. */
int reportLog_unmatchedFeature(const TChar* report, const TChar* designFile, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                               const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                               const TChar* name, const TChar* newSymbology, int count, const TChar* description,
                               const TChar* secondText, int kind);

/* reportLog_unmatchedFeature for a symbology the caller names by a key (0: none): while a
   symbology's texts are kept (a model's rows, reportLog_beginSymbologyTexts), the rows given
   one key must show symbologies that differ at most in their place (position, user origin,
   range, header with its id, time), and its texts are built for the first of them alone. */
int reportLog_unmatchedFeatureNamed(const TChar* report, const TChar* designFile,
                                    const QXLIB_ELEMENTSYMBOLOGY* symbology, UInt64 symbologyKey,
                                    const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                                    const TChar* name, const TChar* newSymbology, int count,
                                    const TChar* description, const TChar* secondText, int kind);

/* Writes the design-file row (Report_Dgn) of a model checked for the args' design file:
   the design-file columns the settings ask for, then each enabled custom check (its
   key-in is run and its result or message read from _QUILLMARSH_REPORT_CUSTOM_RESULT or
   _QUILLMARSH_REPORT_CUSTOM_MESSAGE; a check giving neither stores NULL). A result that
   misses every required-value template counts an error and writes "FAILED DESIGN FILE
   TEST" rows; an unusable template writes "INVALID REQUIRED VALUE FOR COMMAND '%s'
   TEMPLATE %d" rows, counting templates from 1. Master_Units is the model's sub units per
   master unit and Sub_Units its storage units per sub unit, each rounded to a whole
   number. Returns 0, the status of reading a reference's scale (no row then), or the
   insert's status; QX_ERROR for null args. */
int report_logDesignFile(BATCH_PROCESS_Args* args, DgnModelRefP model, DgnModelRefP master, double drawingScale,
                         const wchar_t* scaleText, unsigned missingRefs);

/* Sets Num_Missing_Refs of the args' design-file row to the args' missing count: in the
   database table (QX_ERROR with the failure logged when the update is refused) and in
   the cached design-files document, whose row keeps the count it was written with
   otherwise. QX_ERROR for null args. */
int reportLog_updateMissingRefs(BATCH_PROCESS_Args* args);

/* Writes a watermark row (Report_Wat) of the report; the watermark record may be null
   (then now, the login's user and the loaded tables). QX_ERROR for a null report, design
   file or status; else the XML row's status in native mode, the insert's in database
   mode. */
int report_logCertification(const wchar_t* report, const wchar_t* designFile, const wchar_t* status,
                            const WATERMARK_INFO* watermark);

/* The rows of one model go into one transaction (database mode): begin before the
   model's first row, end after its last. A rejected row inside it is undone alone (a
   savepoint per row where the driver's failed statement would spoil the transaction),
   so the model's other rows are kept. Inside, on SQLite, each table's INSERT is prepared
   once and run with the row's values bound (the table stores what the written-out
   statement would). In both modes the texts of a symbology met before in the model are
   built once. Both give the driver's status (0 in native mode). */
int reportLog_beginModelRows(void);
int reportLog_endModelRows(void);

/* The first report table a database row could not be stored in (an INSERT, an update of
   the missing references, a model's commit) since the last clear; null when every row
   was stored. A run whose rows were not all stored is not a report. */
void           reportLog_clearFailures(void);
const wchar_t* reportLog_failedTable(void);

/* Outside a model's rows, the texts of a symbology met before are built once from begin to
   end as well: for a writer of many rows of one model under unchanged settings. begin is
   false, and changes nothing, while they are kept already (the end is then not the
   caller's). */
bool reportLog_beginSymbologyTexts(void);
void reportLog_endSymbologyTexts(void);

/* Before a list of gSettings.dialog.report.iNumEntries entries is written to the report:
   in a graphical run, unless the prompt is switched off, at _QUILLMARSH_REPORT_MAXLOGGABLE
   entries or more the user is asked whether to go on ("Do not show me again." switches
   the prompt off). 0 to write the list, QX_ERROR when the user declines. A non-graphical
   run writes every list. */
int report_checkMaxLoggable(QXLIB_LINKEDLISTNODE* list, const wchar_t* reportName);
