/* The dimension attribute rules that the match and the simple count share: which lengths
   are compared, what they are measured in and when they apply, and which switches and
   values make up the extension-line and terminator symbology. */
#pragma once
#include "qxFeature.h"
#include "qxSymbology.h"

/* What a dimension length is multiplied by before the tolerance comparison: lengths kept
   in text heights or text widths are compared as the distances they stand for. */
enum SymbDimBasis
{
    SYMBDIM_BY_TEXT_HEIGHT,
    SYMBDIM_BY_TEXT_WIDTH
};

/* Where the match looks at a length among its other checks (the count has no order). */
enum SymbDimPlace
{
    SYMBDIM_WITH_EXTENSION_LINES,   /* after the extension-line symbology */
    SYMBDIM_WITH_TERMINATORS,       /* after the arrowhead */
    SYMBDIM_WITH_TEXT               /* after the text placement */
};

struct SymbDimLength
{
    Int32 QXLIB_SYMBOLOGYCHECKS::*   check;
    double QXLIB_ELEMENTSYMBOLOGY::* value;
    SymbDimBasis                     basis;
    SymbDimPlace                     place;
    bool                             extensionLinesOnly;   /* not compared on a dimension without them */
    bool                             activeModel;          /* compared in the active model, not the given one */
    const wchar_t*                   label;
};

/* Colour, weight and line style of the extension lines or of the terminators. */
struct SymbDimLineSymbology
{
    Int32 QXLIB_SYMBOLOGYCHECKS::* colourSwitch;
    Int32 QXLIB_SYMBOLOGYCHECKS::* weightSwitch;
    Int32 QXLIB_SYMBOLOGYCHECKS::* styleSwitch;
    UInt32 QXLIB_ELEMENTSYMBOLOGY::* colour;
    UInt32 QXLIB_ELEMENTSYMBOLOGY::* weight;
    char (QXLIB_ELEMENTSYMBOLOGY::*style)[64];
    bool           extensionLinesOnly;
    const wchar_t* colourLabel;
    const wchar_t* weightLabel;
    const wchar_t* styleLabel;
};

#define SYMBDIM_LENGTHS 7
extern const SymbDimLength        comSymbDim_lengths[SYMBDIM_LENGTHS];
extern const SymbDimLineSymbology comSymbDim_extensionLines;
extern const SymbDimLineSymbology comSymbDim_terminators;

/* true when the element is compared on an attribute that needs extension lines only if
   it has them */
static inline bool comSymbDim_applies(bool extensionLinesOnly, const QXLIB_ELEMENTSYMBOLOGY& element)
{
    return !extensionLinesOnly || element.bDimExtensionLines;
}

/* the length of record (the element's or the feature's required values) as compared for
   the element: its value times the element's text height or width */
double comSymbDim_lengthOf(const SymbDimLength& rule, const QXLIB_ELEMENTSYMBOLOGY& record,
                           const QXLIB_ELEMENTSYMBOLOGY& element);
