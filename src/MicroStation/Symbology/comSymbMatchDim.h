/* Dimension, note and hatch attributes of a feature against an element's symbology, and
   the justification of half-turned text. The matchers keep the bookkeeping of the whole
   comparison: difference texts, difference flags, weighted score, stop at the first
   difference; a null list, flag block or score is not written. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"

/* The first twelve arguments are those of the whole comparison; the level colours and
   line-style names only feed partial scores. True when every checked attribute matches,
   and for a null feature or element. */
bool comSymbMatch_dim(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                      double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                      bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                      DgnModelRefP model, UInt32 requiredLevelColour, UInt32 elementLevelColour,
                      const wchar_t* requiredLevelStyle, const wchar_t* elementLevelStyle);

/* Only what the element's pattern carries (iPatternModifiers) is compared. */
bool comSymbMatch_hatch(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                        double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                        bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                        DgnModelRefP model, UInt32 requiredLevelColour, UInt32 elementLevelColour,
                        UInt32 requiredLevelWeight, UInt32 elementLevelWeight, const wchar_t* requiredLevelStyle,
                        const wchar_t* elementLevelStyle);

/* One terminator symbol: kind, then character and font or cell name (without regard to
   case). A difference sets *flag to 1 and appends its text when both the list and the
   terminator name are given. True when either symbol is null. */
bool comSymbMatch_dimensionSymbol(const QXLIB_TERMINATORSYMBOL* required, const QXLIB_TERMINATORSYMBOL* element,
                                  const wchar_t* name, wchar_t** differences, int* flag);

/* The justification of the same text turned by half a turn; unlisted values unchanged. */
int comSymb_getFlippedJustification(int justification);
