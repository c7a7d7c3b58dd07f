/* Find by feature: the next element of a model, from a file position, that matches one
   feature. A find resumes at the position of the outermost element it found last (the host
   delivers that element again) and skips what it found before by the last found id and
   component offset, which the caller hands back in the next call. */
#pragma once
#include <cstdarg>
#include <string>
#include "DgnPlatform.h"
#include "mdlScan.h"
#include "qxConformContext.h"

/* Zeroes the context and fills it for a find: the model's first and last graphic positions,
   the caller's resume and found-position variables, the end position, the last found id and
   component offset, the switches, tolerance and error scale, the feature and the symbology
   record (null: the callback's own). With useFence and a fence defined, the fence's clip.
   The reference-boundary and border switches add no area (none is kept by a find).
   QX_ERROR for no context, else 0. */
int conformFind_setActiveSearchParams(ConformGetNextErrorS* context, DgnModelRefP model,
                                      QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_ELEMENTSYMBOLOGY* symbology,
                                      UInt32* resumePos, UInt32 endPos, UInt32* foundPos, UInt64 lastFoundId,
                                      UInt32 lastComponentOffset, bool ranges, bool useFence, bool refBoundary,
                                      bool border, bool selectionFilter, bool selectionInvert, bool completionBar,
                                      double tolerance, double errorScale);
/* Runs the iterator from *resumePos (0: the start) with the host's extended abort on. 11 when
   it stopped at a match (*resumePos is then the found outermost element's position), 10 at
   the end of the model, else the host's status; 0 without an iterator. */
int conformFind_elmByFeature(ScanCriteria* iterator, UInt32* resumePos, DgnModelRefP model);
/* Whether the last conformFind_elmByFeature ended because the user confirmed the abort
   question. */
bool conformFind_aborted();
/* The element callback of a find; userData is the context. QX_ERROR when an element matched
   (the scan stops), else 0. */
int conformFind_scanCallbackFunc(MSElementDescr* dscr, void* userData, ScanCriteria* criteria);
/* Component walk of a complex header (qxElm_modifyElementDescrV), args: the context.
   QX_ERROR when the component matches (found id stored). */
int conformFind_componentCallback(MSElementDescr* dscr, DgnModelRefP model, MSElementDescr* first, va_list args);
/* The id of the next element from *resumePos that matches the feature, 0 when none (also for
   a null or group feature). On a match *resumePos and *currentPos get the outermost element's
   position, *lastFoundId the id and *componentOffset its offset inside that element.
   headerPos is not written. */
UInt64 conformFind_byFeature(QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_ELEMENTSYMBOLOGY* symbology, DgnModelRefP model,
                             UInt32* resumePos, UInt32 endPos, UInt32* currentPos, UInt32* headerPos,
                             UInt64* lastFoundId, UInt32* componentOffset, bool ranges, bool useFence,
                             bool refBoundary, bool border, bool selectionFilter, bool selectionInvert,
                             bool completionBar, bool includeLastFound, double tolerance, double errorScale);

/* The level names a find of the feature keeps to ("" for all levels): the required level
   name when the feature checks its level; with ranges and a level range, the range itself
   when it names levels (a numeric range is left to the match). */
std::wstring conformFind_levelFilter(const QXLIB_SYMBOLOGYFEATURE* feature, bool ranges);
/* An 8-bit (Windows-1252) record field as wide text. */
std::wstring conformFind_wideOfField(const char* field, size_t bytes);

/* Find by selection: finds and (interactive) shows the next element of the active model,
   from startPos (0: the start), that matches the feature: the one given; else, with either
   selected switch, the feature selected in the feature tables; else, with fromReport, the
   row selected in the View Report dialog, whose design file is opened when it is not the
   active one. *lastFoundId and *componentOffset (may be null) are read with a start position
   and get the found element's. With skipConforming, elements that also match a loaded
   feature are skipped or shown as the user chooses. The run state's position holds the
   element found (resume, current and header positions). *foundFromReport (may be null) is set
   for an element the report row named. 0 when an element was found, else QX_ERROR. */
int conformFind_bySelection(UInt32 startPos, UInt32 endPos, UInt64* lastFoundId, UInt32* componentOffset,
                            bool ranges, bool useFence, bool refBoundary, bool border, bool selectionFilter,
                            bool selectionInvert, bool selectedFeature, bool selectedFeatureToo, bool fromReport,
                            bool interactive, bool* foundFromReport, bool progress, int* reportRow,
                            QXLIB_SYMBOLOGYFEATURE* feature, double tolerance, double errorScale,
                            bool skipConforming, bool includeLastFound);

/* A report row's design file as it lies on disk (file in and out): a shortened path
   ("...") is searched for, a relative one is looked for under MS_DEF, then _DGNDIR. False
   when none is found. */
bool conformFind_locateDesignFile(std::wstring* file);
