/* Scans of a model's elements: criteria built from level codes, level names, excluded level
   names or a mask, element types and a start position; an element-descriptor iterator, and
   a position scan read one element at a time by qxScan_processElementsV.
   Criteria belong to the caller and are freed with qxScan_destroyScanItem. A level mask
   passed in stays the caller's and must outlive the criteria. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "mdlScan.h"
#include "qxStringMatchWildcards.h"
#include "qxTypes.h"

/* Adds the element-type tests; a non-zero result limits the scan to drawn elements. */
typedef int (*QXSCAN_ElementTypeFunc)(ScanCriteria* criteria, DgnModelRefP model);
/* Called by the driver per element: 0 goes on, anything else stops the scan and becomes its
   result. The descriptor is the driver's. */
typedef int (*QXSCAN_ElementFunc)(MSElementDescr* dscr, unsigned filePos, DgnModelRefP model, va_list args);

/* Criteria handing element descriptors to the callback; null when none can be made. */
ScanCriteria* qxScan_createScanElmDSPIterator(DgnModelRefP model, const wchar_t* levelCodes, const wchar_t* levelNames,
                                              const wchar_t* excludedLevelNames, BitMask* levelMask,
                                              unsigned startPosition, QXSCAN_ElementTypeFunc typeFunc,
                                              QXSTRING_WILDCARD_Level wildcardLevel, bool keepPropertyBit128,
                                              PFScanElemDscrCallback callback, void* userData);
/* Criteria returning file positions; null when none can be made. */
ScanCriteria* qxScan_createScanItem(DgnModelRefP model, const wchar_t* levelCodes, const wchar_t* levelNames,
                                    const wchar_t* excludedLevelNames, BitMask* levelMask, unsigned startPosition,
                                    QXSCAN_ElementTypeFunc typeFunc, bool returnFlag,
                                    QXSTRING_WILDCARD_Level wildcardLevel, bool keepPropertyBit128);
/* Frees the criteria and nulls the pointer: the host's status. */
int qxScan_destroyScanItem(ScanCriteria** criteria);
/* 0 when the criteria already stand at *position; else the element there is read and its
   position becomes *position and the start (the host's status), or QX_ERROR when it cannot
   be read (nothing changes). */
int qxScan_initialiseAtFilePos(ScanCriteria* criteria, DgnModelRefP model, unsigned* position);
/* One host scan step: 11 positions delivered (buffer full), 10 at the end, else an error;
   0 for null criteria. bufferBytes is not used. */
int qxScan_scanByScanItem(ScanCriteria* criteria, unsigned* buffer, int bufferBytes, int* bufferSize,
                          unsigned* position);
/* Reads the scan's elements one by one (in master units) and hands each to func with the
   arguments after showProgress. 0 at the end of the model; QX_ERROR when an element could
   not be read (logged); else the last result of func, or QX_ERROR when func never ran. */
int qxScan_processElementsV(ScanCriteria* criteria, QXSCAN_ElementFunc func, bool allowAbort, bool showProgress,
                            ...);

/* Tests added to existing criteria: the host's status, QX_ERROR for missing criteria. */
int qxScan_addElementTypeToScan(ScanCriteria* criteria, DgnModelRefP model, int type);
int qxScan_addAttributeTest(ScanCriteria* criteria, DgnModelRefP model, ExtendedAttrBuf* attributes);
int qxScan_addGraphicGroupTest(ScanCriteria* criteria, DgnModelRefP model, int group);
/* the period of qxTime_getPeriodFromSettings as the time test */
int qxScan_addPeriodTest(ScanCriteria* criteria, DgnModelRefP model, int mode, int year, int month, int day, int hour,
                         int minute, int second);
