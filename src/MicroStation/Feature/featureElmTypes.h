/* Which elements are checked and scanned, the match-type string of a feature's element
   types, the text overrides a feature allows, cell checks, the drawing scale and the
   matching tolerance. Statuses: 0 success, 0x8000 failure or a missing argument. */
#pragma once
#include "DgnPlatform.h"
#include "featureTypes.h"
#include "qxFeature.h"

/* ---- element tests ---- */
/* Whether the current scan's kinds (gSettings...scanType) cover the element. */
bool qxSymb_elmIsScannedFor(MSElementDescr* element, unsigned filePosition, DgnModelRefP model);
/* Whether the product checks the element at all: a cell header or one of the supported
   types; orphan cells unless refused; watermark and marker cells (checkWatermarks, at a
   real position) and associative regions only when configured; third-party elements only
   when their application is checked. */
bool qxSymb_elmIsSupported(MSElement* element, bool checkWatermarks, unsigned filePosition, DgnModelRefP model,
                           bool refuseOrphanCells);
/* The same for a caller that has told already whether the element is an orphan cell
   (qxElm_isOrphanCell): a scan asks both of every cell. */
bool comSymb_elmIsSupportedOrphan(MSElement* element, bool orphan, bool checkWatermarks, unsigned filePosition,
                                  DgnModelRefP model, bool refuseOrphanCells);
/* qxSymb_elmIsScannedFor and comSymb_elmIsSupportedOrphan from the element's facts
   (featureTypes.h); a stored element's watermark linkages are read in place. */
bool comSymb_elmIsScannedForFacts(const ComSymbElementFacts& facts, DgnModelRefP model);
bool comSymb_elmIsSupportedFacts(const ComSymbElementFacts& facts, bool checkWatermarks, unsigned filePosition,
                                 DgnModelRefP model, bool refuseOrphanCells);
/* False for null and for a shared cell definition. */
bool comSymb_elmIsSelectable(MSElement* element);

/* ---- match types: element types 1 to 110 as a range text ("2,6-7,35") ---- */
/* Sets the settings' element-type switches from the text, keeping only the types the
   feature type allows; a shared cell (35) brings its definition (34). */
int  comSymb_buildMatchTypesFromString(const wchar_t* text, QXLIB_SYMBOLOGYDIALOG* dialog);
/* The range text of the switches that are on; 0x8000 when none is (out gets ""). */
int  comSymb_buildMatchTypesString(wchar_t* out, const QXLIB_SYMBOLOGYDIALOG* dialog);

/* ---- what a text or note feature may override (false for null and other types) ---- */
bool comSymb_allowTextFont(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_allowTextSize(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_allowTextSlant(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_allowTextSpacing(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_allowTextSpacingType(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_allowColourOverride(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_isTextStyleDefined(const QXLIB_SYMBOLOGYDIALOG* dialog);
bool comSymb_isDimStyleDefined(const QXLIB_SYMBOLOGYDIALOG* dialog);

/* ---- cells ---- */
/* 0 when the library attaches and holds the cell; attachedPath (may be null) gets the
   attached file. */
int  comSymb_checkCellExistsInLibrary(wchar_t* attachedPath, const wchar_t* library, const wchar_t* cellName,
                                      const wchar_t* libraryDirectory, bool extendedAttach, bool warn);
/* False when two libraries of MS_CELLLIST share a file name in different folders; each
   such path is appended once to *duplicates (a growing string, a path a line) when given. */
bool comSymb_checkCellListIsUnique(wchar_t** duplicates);
/* Whether a cell is scaled by the drawing scale when checked (drafted). */
bool comSymb_checkScaleCellByDrawingScale(const QXLIB_ELEMENTSYMBOLOGY* required, bool annotationCell);
bool comSymb_draftScaleCellByDrawingScale(const QXLIB_ELEMENTSYMBOLOGY* required, bool annotationCell);

/* ---- drawing scale and tolerance ---- */
/* Scales the required sizes by the scale (multiply) or its inverse; true when a cell
   scale or line-style scale changed. A scale of 0 counts as 1. */
bool   qxSymb_applyDrawingScale(QXLIB_ELEMENTSYMBOLOGY* required, double scale, bool multiply, bool annotationCell,
                                bool draft);
/* The active drawing scale (1.0 unless used) and the multi-scale list (null unless used;
   one static buffer). Either output may be null. */
void   comSymb_getActiveScale(double* scale, const wchar_t** multiScales);
double comSymb_getGlobalErrorUors();
/* Sets the host's active angle from rotations about x, y and z (degrees). */
void   comSymb_setActiveAngle3D(double xAngle, double yAngle, double zAngle);

/* ---- the first matching feature ---- */
/* The first feature of the forest from first, in walk order, that matches the element
   (feature_matchBySymbology: groups, commands and separators never do; stop at the first
   difference), compared at scale when applyScale (else 1.0) with the model-name template
   only when useModelNameTemplate; null when none does. */
QXLIB_SYMBOLOGYFEATURE* qxSymb_findMatchingFeatureExt(QXLIB_SYMBOLOGYFEATURE* first,
                                                      const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                                                      bool applyScale, double scale, double toleranceUors,
                                                      double errorScale, bool useModelNameTemplate,
                                                      const wchar_t* modelNameTemplate, DgnModelRefP model);

struct DICTIONARY_SETTINGS_DRAWINGSCALE;
/* qxSymb_findMatchingFeatureExt at a drawing scale (the active one when drawingScale is
   null): its scale while UseScale is on, and its allowed alternative scales while the
   MultiScale switch is on. Every first-match search of a checked element goes through it. */
QXLIB_SYMBOLOGYFEATURE* comSymb_findMatchingFeatureAtScale(QXLIB_SYMBOLOGYFEATURE* first,
                                                           const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                                                           double toleranceUors, double errorScale,
                                                           DgnModelRefP model,
                                                           const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale = nullptr);

/* Whether the first-match search from first (with the same useRanges and model) may compare
   the element's cell checksums: false only when the scope's list for its type and level
   holds no feature that checks one; true outside a forest scope or with caching off. */
bool comSymb_firstMatchMayCompareCellChecksums(QXLIB_SYMBOLOGYFEATURE* first, const QXLIB_ELEMENTSYMBOLOGY* element,
                                               bool useRanges, DgnModelRefP model);

/* While a forest scope is open (and answers are kept, comSymb_setMatchCaching), the search
   visits, in the same walk order, only the features that check the element's type and
   whose level check its level passes, and passes over those whose colour, weight or
   numbered style differs from the element's without reading them, and takes a linear or
   shape feature that checks nothing more as matched on the same answers
   (comSymb_digestAnswer); the range and cell-name answers of the features it compares are kept by field. An
   element whose type, level and cell names and digest key (comSymb_makeDigestKey) are those of one met before
   starts at that one's first candidate: the first feature that neither its digest nor its cell name turned
   down; a cell feature whose comparison reads no more than that key holds (comSymb_digestKeyDecides) and
   that matched such an element is taken for every element of its key. The lists are made on first use and
   dropped, with the answers, at the outermost scope's end. Open one around a scan in which neither the
   forest nor the levels (names, codes) change. */
void comSymb_beginForestScope();
void comSymb_endForestScope();
/* A scope whose lists and answers may outlive it: opened (outermost) with a key, the
   caller's account of whatever else they rest on (bytes compared), it takes up what the
   last outermost scope kept (comSymb_keepForestIndex) when that scope had the same key and
   no feature of any forest was made, freed, moved or rewritten since it opened
   (feature_getForestGeneration); the lists of level ranges that ask the level table are
   made again. Anything else kept is dropped when an outermost scope opens. */
void comSymb_beginForestScopeKeyed(const void* key, size_t bytes);
/* Called in a keyed outermost scope: its end keeps what it made rather than dropping it. */
void comSymb_keepForestIndex();
/* Drops what the last scope kept (outside any scope): a level table or the active model
   changed, which the lists of level names may rest on. */
void comSymb_dropKeptForestIndex();
/* 0 outside a forest scope; else a number that differs for each outermost scope but for
   one that took up what the last one kept, which has that one's number: what was worked
   out of the forest under a number holds while it stays. */
unsigned comSymb_getForestScopeSerial();
/* In a forest scope: a number that holds while the starts known so far hold (see above), 0
   outside one. The search's answer then rests only on what the start key reads of the
   record (type, level and cell names, digest key) besides the search's own arguments. */
UInt32 comSymb_getStartsEpoch();
/* That number when the last search in the scope was answered by a known start alone (no
   comparison of the record), else 0. */
UInt32 comSymb_lastAnswerByStartKey();
class ComSymbForestScope
{
public:
    ComSymbForestScope() { comSymb_beginForestScope(); }
    ComSymbForestScope(const void* key, size_t bytes) { comSymb_beginForestScopeKeyed(key, bytes); }
    ~ComSymbForestScope() { comSymb_endForestScope(); }
    ComSymbForestScope(const ComSymbForestScope&) = delete;
    ComSymbForestScope& operator=(const ComSymbForestScope&) = delete;
};
