/* Scans of a model's elements. */
#pragma once
#include "DgnPlatform.h"

#define END_OF_DGN 10     /* the scan reached the end of the model */
#define BUFF_FULL  11     /* the position buffer was filled; call again for more */

#define MSSCANCRIT_RETURN_FILEPOS     1
#define MSSCANCRIT_ITERATE_ELMDSCR    6

typedef int (*PFScanElemDscrCallback)(MSElementDescr* dscr, void* userData, ScanCriteriaP criteria);

ScanCriteriaP mdlScanCriteria_create();
StatusInt mdlScanCriteria_free(ScanCriteriaP criteria);
StatusInt mdlScanCriteria_setModel(ScanCriteriaP criteria, DgnModelRefP model);
DgnModelRefP mdlScanCriteria_getModel(ScanCriteriaP criteria);
/* element types: cleared = every type passes */
StatusInt mdlScanCriteria_setElementTypeTest(ScanCriteriaP criteria, const UInt16* typeMask, int bytes);
StatusInt mdlScanCriteria_clearElementTypeTest(ScanCriteriaP criteria);
StatusInt mdlScanCriteria_addSingleElementTypeTest(ScanCriteriaP criteria, int type);
StatusInt mdlScanCriteria_setDrawnElements(ScanCriteriaP criteria);        /* graphic elements only */
/* an id mask (bit id - 1); owned masks are freed with the criteria */
StatusInt mdlScanCriteria_setLevelTest(ScanCriteriaP criteria, BitMaskP mask, bool owned);
StatusInt mdlScanCriteria_setStartFilePos(ScanCriteriaP criteria, UInt32 filePos);
UInt32    mdlScanCriteria_getFilePos(ScanCriteriaP criteria);             /* where the next step starts */
/* passes elements whose (properties & mask) == (value & mask) */
StatusInt mdlScanCriteria_setPropertiesTest(ScanCriteriaP criteria, UInt16 value, UInt16 mask);
StatusInt mdlScanCriteria_setGraphicGroupTest(ScanCriteriaP criteria, UInt32 group);
StatusInt mdlScanCriteria_setTimeTest(ScanCriteriaP criteria, double startMs, double endMs);
/* the attribute test: elements carrying a linkage with one of the ids */
struct ExtendedAttrBuf
{
    UInt32 count;
    UInt16 linkageIds[16];
};
StatusInt mdlScanCriteria_setAttributeTest(ScanCriteriaP criteria, const ExtendedAttrBuf* attrs, int, int);
StatusInt mdlScanCriteria_setReturnType(ScanCriteriaP criteria, int returnType, int oneElementOnly, bool nestCells);
StatusInt mdlScanCriteria_setElmDscrCallback(ScanCriteriaP criteria, PFScanElemDscrCallback callback, void* userData);
/* Cell headers (type 2) pass only when their name is cellName, ignoring case; other
   elements are not affected. Null or empty clears the test. */
StatusInt mdlScanCriteria_setCellNameTest(ScanCriteriaP criteria, const MSWChar* cellName);
/* with the test on, each step asks mdlSystem_extendedAbortRequested and stops with MDLERR_SCANABORTED */
StatusInt mdlScanCriteria_setExtendedAbortTest(ScanCriteriaP criteria, bool on);
/* one scan step. Return type 1: positions into buffer (*bufferSize in: capacity, out: count),
   BUFF_FULL or END_OF_DGN. Return type 6: every element to the callback; END_OF_DGN, or the
   callback's non-zero result. MDLERR_BADELEMENT for a corrupt record (position in *filePos),
   MDLERR_SCANABORTED on an abort request. */
int       mdlScanCriteria_scan(ScanCriteriaP criteria, UInt32* buffer, int* bufferSize, UInt32* filePos);
