/* Report row writers: element and result rows of the report tables. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_ELEMENTSYMBOLOGY;

/* Table kinds of an element or result row. */
#define REPORTLOG_KIND_IndividualErrors 2
#define REPORTLOG_KIND_ErrorSummary     4

/* Writes one row of the kind for the report (symbology null for a result row). Not
   available in this version: logs so and gives QX_ERROR. */
int reportLog_unmatchedFeature(void* report, const TChar* designFile, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                               const void* searchMarker, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                               const TChar* name, const TChar* newSymbology, int count, const TChar* description,
                               const TChar* secondText, int kind);
