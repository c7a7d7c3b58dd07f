/* Report row writers: element and result rows of the report tables. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_ELEMENTSYMBOLOGY;
struct QXLIB_LINKEDLISTNODE;

/* Table kinds of an element or result row. */
#define REPORTLOG_KIND_IndividualErrors 2
#define REPORTLOG_KIND_ErrorSummary     4

/* Writes one row of the kind for the report (symbology null for a result row). Not
   available in this version: logs so and gives QX_ERROR. */
int reportLog_unmatchedFeature(void* report, const TChar* designFile, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                               const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                               const TChar* name, const TChar* newSymbology, int count, const TChar* description,
                               const TChar* secondText, int kind);

/* Before a list of gSettings.dialog.report.iNumEntries entries is written to the report:
   in a graphical run, unless the prompt is switched off, at _QUILLMARSH_REPORT_MAXLOGGABLE
   entries or more the user is asked whether to go on ("Do not show me again." switches
   the prompt off). 0 to write the list, QX_ERROR when the user declines. A non-graphical
   run writes every list. */
int report_checkMaxLoggable(QXLIB_LINKEDLISTNODE* list, const wchar_t* reportName);
