/* The report's element scan of one model and its in-memory report lists. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "qxFeature.h"
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;

/* Texts of a list entry: the name is 8-bit (Windows-1252, at most 254 characters), the
   description and the second text wide (at most 255 characters); longer ones are refused. */
#define REPORT_LIST_NAME_SIZE 255
#define REPORT_LIST_TEXT_SIZE 256

struct REPORT_PackedSymbology;

/* What sets one element's symbology record apart from another's alike: its place, its
   header (with its id) and its time. */
struct REPORT_ElementPlace
{
    DPoint3d origin, userOrigin, rangeLow, rangeHigh;
    UInt8    elmHeader[32];
    double   dLastModified;
};

/* One entry of a report list (a utility-library list of these fixed-size members; destroy
   it with report_destroyList). An entry of a grouping kind keeps the feature made of the
   element's symbology, which later elements are compared with; an entry of a kind that
   always adds (individual errors, match list) keeps only the symbology its row shows,
   packed and shared by the entries whose symbologies differ only in their places.
   Texts are null when empty. count is 1 when added and grows with every element grouped
   into the entry. */
struct REPORT_LIST_Entry
{
    QXLIB_SYMBOLOGYFEATURE*       feature;   /* grouping kinds, else null */
    const REPORT_PackedSymbology* packed;    /* the kinds that always add, else null */
    REPORT_ElementPlace           place;     /* of a packed symbology */
    char*                         cNameA;    /* 8-bit, at most REPORT_LIST_NAME_SIZE - 1 */
    WChar*                        description;
    WChar*                        secondText;
    UInt32                        filePos;
    Int32                         count;
    UInt64                        elementId;
    DgnModelRefP                  model;
};

/* The symbology an entry's row shows; the record it is unpacked into is the caller's and
   must stay alive while the result is used. */
const QXLIB_ELEMENTSYMBOLOGY* report_entrySymbology(const REPORT_LIST_Entry* entry, QXLIB_ELEMENTSYMBOLOGY* scratch);

/* Frees a list of REPORT_LIST_Entry members and what they hold; *list becomes null. */
void report_destroyList(QXLIB_LINKEDLISTNODE** list);

/* What report_logFeatureFunc writes every entry of one list with: the report's internal
   name, the design-file text, the table kind (REPORT_TABLE_*) and the model. */
struct REPORT_WRITER_Context
{
    WChar        report[256];
    WChar        designFile[256];
    int          kind;
    DgnModelRefP model;
};

/* Fills the context's report name and design-file text (either may be null: empty), each
   whole. QX_ERROR when either is longer than its field: the list's rows would carry it cut,
   so they are refused (counted as errors of the run, the value logged). */
int report_setWriterContext(REPORT_WRITER_Context* context, const WChar* report, const WChar* designFile, int rows);

/* Walks the model's elements with the conform engine and records every stop in the report
   lists that are on (individual errors, error summary, feature summary), then writes them
   as rows of the report (its internal name; reportName is the name shown). fileErrors,
   numErrors and numPassed are the design file's counters (any may be null). fenceClip and
   refClip (may be null) restrict the scan; clipByBorder keeps it to the plot shapes; abort
   (may be null) is set when the user aborts. designFile is the row's text written to
   every row, levels its level string; listPosition and listCount show the progress.
   0, or QX_ERROR after an abort. */
int report_scanModel(DgnModelRefP model, const TChar* report, const TChar* reportName, int* fileErrors,
                     UInt32* numErrors, UInt32* numPassed, ClipVectorPtr fenceClip, ClipVectorPtr refClip,
                     bool clipByBorder, bool* abort, const WChar* designFile, const WChar* levels, int listPosition,
                     int listCount);

/* Adds the element (its symbology, may be null) to the list as an entry of the kind, or
   counts it in the first entry it matches: kinds 2 (individual errors) and 128 (match list)
   always add; the other kinds compare the element with each entry in order, at the drawing
   scale when useScale, with the summary's grouping tolerance. name (8-bit), description and
   secondText may be null. QX_ERROR for a null list or when memory runs out, else 0; also
   QX_ERROR, nothing added, for a name or text longer than its report column: that row is
   refused, counted as an error of the run (SCAN_STAT_ERRORS) and its value logged. */
int report_addFeatureToList(QXLIB_LINKEDLISTNODE* list, const QXLIB_ELEMENTSYMBOLOGY* symbology, const char* name,
                            UInt32 filePos, UInt64 elementId, DgnModelRefP model, int count, int kind, bool useScale,
                            double scale, const WChar* description, const WChar* secondText);

/* List-walk callback (QXLIST_ProcessFunc) writing one REPORT_LIST_Entry as a row with a
   REPORT_WRITER_Context: moves the completion bar by the entries written of
   gSettings.dialog.report.iNumEntries (started afresh while bResetCounter is set), then
   asks "Abort writing the %s report ?" when the user asked to abort. The row writer's
   status; QX_ERROR after a confirmed abort; 0 for a null entry or context. */
int report_logFeatureFunc(void* entry, void* context);
