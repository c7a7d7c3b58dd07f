/* The conform engine: walks a model against the loaded feature tables, stops at each element
   that matches no feature, ranks the candidates and shows the element; every conform command
   continues the run from the position kept in gSettings.conformRun. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "mdlScan.h"
#include "mainSettings.h"
#include "qxConformContext.h"
#include "qxTypes.h"
#include "scan.h"

struct ListModel;

/* Clears the run's state, prepares tracking and runs conform_findNextError interactively on
   the model. 0, or the database error of creating the tracking table. */
int conform_start(DgnModelRefP model);

/* Runs the model-wide checks when the run is at its start, then scans to the next unmatched
   element and shows it. position may be null; levels (may be null) is a numeric range or level
   names. 0, or QX_ERROR when a model-wide check stopped the run. */
int conform_findNextError(QXLIB_SYMBOLOGYFEATURE* features, DgnModelRefP model, ConformPositionS* position,
                          const WChar* levels, bool interactive);

/* Runs the scan from position->resumeFilePos to the next stop or the end; at the end resets
   the position and (interactive) shows the summary. The context is the scan's user data.
   Always 0. */
int conform_getNextUnmatched(ScanCriteria* criteria, ConformPositionS* position, DgnModelRefP model,
                             QXP_Clip_Array_Struct* clipArray, bool interactive);

/* The scan's callback over a sibling chain; userData is a ConformGetNextErrorS. 0 = go on,
   QX_ERROR = stop at the unmatched element. */
int conformCallback_elmDscr(MSElementDescr* dscr, void* userData, ScanCriteria* criteria);

/* Resets the open Conform dialog for new tables (tableNames: 8-bit list, may be null).
   Always 0. */
int conform_initialise(const char* tableNames);

/* True when every component of the cell matches a feature (or is passed over), at the
   drawing scale given (null: unscaled); the first unmatched component's id goes to outId
   (may be null). */
bool conform_matchCellComponents(MSElementDescr* cell, DgnModelRefP model, UInt32 filePos,
                                 QXLIB_SYMBOLOGYFEATURE* features, bool allowRanges, double errorTolerance,
                                 double errorScale, const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale,
                                 ScanStatisticsS* stats, UInt64* outId);

/* Runs the callback over the cells of the model that match a temporary Cell feature of that
   name and library (wide, may be null); the byte, pointer and int go to the callback. */
int conform_processCells(const WChar* cellName, const WChar* cellLibrary, bool libraryChecksum,
                         bool includeSharedCells, UInt8 callbackByte, ScanFeatureFunc callback, DgnModelRefP model,
                         void* callbackPointer, bool useFence, bool useRefClip, bool handedOn, bool spare,
                         int callbackInt);

/* The change-all command's host modify callback (ModifyFunc) over the components of one
   complex element; request is its QXLIB_SYMBOLOGYWRITE, whose element id names the unmatched
   component. From that component on, every component of its symbology gets the request's
   feature. MODIFY_STATUS_ABORT without a current unmatched element or on a confirmed abort,
   else the write's status (0 when nothing was written). */
int conform_writeSymOnMatch(MSElement* element, void* request, DgnModelRefP model, MSElementDescr* dscr,
                            MSElementDescr** outDscr);

/* Re-validates and rewrites a complex element of the active model after a change. Always 0. */
int conform_validateWrittenElm(MSElement* element, UInt32 filePos);

/* The list model of drawing scales for the Conform dialog's scale combo box (the caller
   frees it). */
ListModel* conform_buildActiveScaleListModel(void);

/* Stores the position of the first supported element into the UInt32 named by the first
   extra argument and stops (QX_ERROR); 0 with skip set or without descriptor or variable. */
int conform_firstSupportedCallback(MSElementDescr** dscr, UInt32 filePos, DgnModelRefP model, bool skip,
                                   int spare, ...);

/* The run's scan-border areas (clipBorder_findAll with the border-sheet configuration),
   collected once per run and shared by every resume and the model-wide checks; null when
   the configuration asks for none or none was found. Dropped by conform_start,
   conform_initialise and conform_dropBorderAreas. */
QXP_Clip_Array_Struct* conform_getBorderAreas(DgnModelRefP model);
void conform_dropBorderAreas(void);
/* How often the areas were collected since the process began. */
int  conform_borderCollections(void);
