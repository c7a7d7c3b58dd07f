/* The element-scan driver: the one loop that visits a model's elements outside the conform
   engine's own scan, the element types a scan asks the host for, the loop over the elements
   matching one feature, and the scan statistics. Statuses: 0 success, QX_ERROR
   failure, unless said otherwise. */
#pragma once
#include <cstdarg>
#include <string>
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "mdlScan.h"
#include "mdlTypes.h"
#include "qxClip.h"
#include "qxFeature.h"

struct ScanStatisticsS;
struct DICTIONARY_SETTINGS;
struct QXLIB_SYMBOLOGYFEATURE;

/* Slots of the supported-type list (22 entries, see gDefaultSupportedElementTypes) that
   belong to each checked class. */
#define SCAN_SLOT_CELLS          1
#define SCAN_SLOT_TAGS           14
#define SCAN_SLOT_SHAREDCELLDEF  15
#define SCAN_SLOT_3D_FIRST       16
#define SCAN_SLOT_COUNT          22

/* Counters of ScanStatisticsS by index. */
#define SCAN_STAT_UNMATCHED   0
#define SCAN_STAT_CHANGED     1
#define SCAN_STAT_SYMBWRITTEN 2
#define SCAN_STAT_COMPLEXCHANGED 3   /* complex elements rewritten through a component */
#define SCAN_STAT_IGNORED     4
#define SCAN_STAT_ADDED       5
#define SCAN_STAT_MATCHED     6
#define SCAN_STAT_DROPPED     7
#define SCAN_STAT_DELETED     8
#define SCAN_STAT_ERRORS      9
#define SCAN_STAT_SCANNED     11
#define SCAN_STAT_FOUND       12
#define SCAN_STAT_IMPORTED    13
#define SCAN_STAT_EXPORTED    14
#define SCAN_STAT_FILES       15
#define SCAN_STAT_SKIPPED     16
#define SCAN_STAT_OUTSIDEPERIOD 21

/* The element callback of scan_processAllElements. dscr: the driver's descriptor variable;
   the callback may put another descriptor there (the driver frees whatever it holds after
   the call). inside: in one of the clip array's areas, or true without an array.
   headerPos: the position of the complex element the element belongs to (its own for a
   header), 0 otherwise. args: the caller's arguments behind the progress text. A non-zero
   result stops the scan. */
typedef int (*ScanElementFunc)(MSElementDescr** dscr, UInt32 filePos, UInt64 elementId, DgnModelRefP model,
                               bool inside, UInt32 headerPos, va_list args);
/* The feature callback of scan_processMatchingFeatures: the feature, the matching element
   (the component with the found id), its id, the model, 0, then the caller's arguments. */
typedef int (*ScanFeatureFunc)(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                               DgnModelRefP model, int unused, va_list args);
typedef int (*ScanTypeFunc)(ScanCriteria* criteria, DgnModelRefP model);

/* Visits the model's elements from start (0: the first) to end (0: the end of the model),
   with a completion bar of its own when none is open, the abort question before and after
   each read, and a stop at a corrupt element (reported in the message centre). Elements whose
   invisible bit (0x80 of byte 40) is set are skipped with their components; with a fence
   clip, elements outside it; with a border clip (and noClip clear), elements wholly outside
   it; with selectionFilter, unselected elements (selected ones with selectionInvert).
   levelNames: empty or null for all levels. progressText: "%d" takes the percent; null for
   none. The two clips are the driver's from the call on. Returns the last callback result;
   0 when none ran; QX_ERROR when the scan could not be made. */
int scan_processAllElements(ScanElementFunc callback, const wchar_t* levelNames, UInt32 start, UInt32 end,
                            bool returnComponents, ScanTypeFunc typeFunc, DgnModelRefP model, int selectionFilter,
                            int selectionInvert, ClipVectorPtr&& fenceClip, ClipVectorPtr&& borderClip,
                            QXP_Clip_Array_Struct* clipArray, void* spare, bool noClip,
                            const wchar_t* progressText, ...);

/* Calls the callback for every element of the model that matches the feature, from the
   model's first graphic element. With otherFeatures and excludeOtherMatches, elements that
   also match a feature of that list are passed over. 0 when no callback stopped the scan,
   else its result; QX_ERROR for a null feature or when the scan could not be made. */
int scan_processMatchingFeatures(QXLIB_SYMBOLOGYFEATURE* feature, DgnModelRefP model, void* spare, bool useFence,
                                 bool useRefClip, bool unused, bool allowRanges, int selectionFilter,
                                 int selectionInvert, void* spare2, ScanFeatureFunc callback,
                                 QXLIB_SYMBOLOGYFEATURE* otherFeatures, bool excludeOtherMatches, ...);

/* ---- element types of a scan ---- */
/* The conform scan's setter: types 2 and 34 and those of the Conform dialog's scan-type
   toggles. 0 when a toggle is on, else the host's result of clearing the type test. */
int scan_setLastSavedElementTypes(ScanCriteria* criteria, DgnModelRefP model);
/* The feature's element types (its per-type switches, else its feature type's); the host's
   result. */
int scan_setElementsByFeature(ScanCriteria* criteria, DgnModelRefP model, QXLIB_SYMBOLOGYFEATURE* feature);
/* Adds the element types of a feature type (QXFEATURE_TYPE_*). 0 when a type was added;
   QX_ERROR for Command, Separator, unknown types and null criteria. */
int scan_addFeatureTypeElements(ScanCriteria* criteria, DgnModelRefP model, int featureType, bool shapesAsLinear);
/* Bit t-1 of mask for each element type t (1 to 111) whose switch is on in elmTypes; the
   mask (bytes long) is cleared first. 0 when a bit was set, else QX_ERROR. */
int scan_buildTypeMaskFromFeature(UInt8* mask, int bytes, const Int32* elmTypes);
/* All drawn types and shared cell definitions (34), without the raster types 87 and 88. */
int scan_setAllElementsExceptRaster(ScanCriteria* criteria);
/* All drawn types and shared cell definitions (34). */
int scan_setAllElementsPlusSharedCellDefs(ScanCriteria* criteria);
/* Cell headers (2) only. */
int scan_setNormalCellsOnly(ScanCriteria* criteria, DgnModelRefP model);
/* Keeps a copy of the feature's settings for scan_setByGlobalDialog; nothing for null. */
void scan_setGlobalDialog(QXLIB_SYMBOLOGYFEATURE* feature);
/* The element types switched on in the kept settings, then type 2; QX_ERROR for null criteria. */
int scan_setByGlobalDialog(ScanCriteria* criteria, DgnModelRefP model);

/* Clears to 0 the slots of the list whose class is switched off: cells the 2nd; text the
   3rd, 4th, 14th and 15th; tags the 15th; shared cell definitions the 16th; 3D objects the
   17th to 22nd. The list holds 22 entries. Always 0. */
int scan_disableElmSearchTypes(Int32* types, bool checkCells, bool checkText, bool checkTags, bool checkSharedCellDefs,
                               bool check3dObjects);
/* The names of _QUILLMARSH_CHECK_IGNORED_LEVELS as wide text ("" for none). */
std::wstring scan_ignoredLevelNames();
/* True for host model types 0, 1 and 3. */
bool scan_modelTypeSupported(unsigned modelType);
/* The first scan-period window of the settings' conform period in whole seconds; either
   output may be null. Always 0 (nothing written for null settings). */
int scanPeriod_getTimes(const DICTIONARY_SETTINGS* settings, Int32* start, Int32* end);

/* ---- statistics ---- */
/* All counters 0; QX_ERROR for null. */
int scan_clearStats(ScanStatisticsS* stats);
/* Adds the source's counters 0, 1, 4 to 9 and 11 to 14 to the target's; QX_ERROR for null. */
int scan_addStats(ScanStatisticsS* target, const ScanStatisticsS* source);
/* The summary of the counters in message box -119 ("ERROR: Nothing was processed." when
   nothing counts); the scanned line also at 0 when alwaysShowScanned. QX_ERROR for null. */
int scan_showStats(const ScanStatisticsS* stats, bool alwaysShowScanned);
