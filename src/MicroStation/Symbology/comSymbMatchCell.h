/* Cell attributes of a feature against an element's symbology: name, kind, annotation,
   scales, the library definition and its checksums, tags and enter-data fields. */
#pragma once
#include "DgnPlatform.h"
#include "comSymbKept.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* The twelve arguments of the whole comparison. True when every checked cell attribute
   matches, and for a null feature or element. elementCellName, when given, is the
   element's cell-name field as comSymbKept_field gives it (for scores of many features). */
bool comSymbMatch_cell(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                       double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                       bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                       DgnModelRefP model, const ComSymbKeptText* elementCellName = nullptr);

/* Required enter-data fields ("n=value" items) against the element's, case-sensitively at
   the wildcard level; the numbers of differing fields go to the list (may be null). */
bool comSymbMatch_dataFields(const wchar_t* required, const wchar_t* element, wchar_t** differences, bool stopAtFirst,
                             int wildcardLevel);
