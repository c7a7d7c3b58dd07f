/* Dimension, note and hatch matching, terminator symbols and flipped justification. */
#include <algorithm>
#include <cstdarg>
#include <cwchar>
#include "comSymbDiff.h"
#include "comSymbDimRules.h"
#include "comSymbMatchDim.h"
#include "comSymbMatchScore.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mdlCnv.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxMath.h"
#include "qxString.h"
#include "qxStringMatch.h"

// Compares the dimension, note and hatch attributes a feature requires with those of one element,
// producing a yes or no plus optional difference texts, flags and a score. The two large entry
// points gather these outputs in one Outcome and pass it through small check helpers, each run
// only when its switch in the feature is set. A helper returns true when the comparison must stop,
// not when the values match, and the entry point then returns false at once. If nothing stops it,
// every remaining check runs and the entry point returns the match state gathered in the Outcome.
// The order of the checks therefore decides the order of the difference texts and which difference
// is met first.
#define VALUE_TEXT       64     /* a colour, weight or distance as text */
#define NO_PARTIAL       SYMB_NO_PARTIAL
#define WILDCARD_LEVEL   3
#define DIMTYPE_NOTE     53
#define HATCH_ANGLE_TOL  0.01

using Checks = QXLIB_SYMBOLOGYCHECKS;
using Record = QXLIB_ELEMENTSYMBOLOGY;
using Outcome = SymbOutcome;

namespace {

/* An 8-bit (Windows-1252) record field as wide text, on the stack. */
template <size_t N>
struct FieldW
{
    /* written terminated by set(): zeroing all of it first cost more than the comparison */
    wchar_t text[N];

    // Makes an unset buffer a valid empty string, so that it can be declared first and filled
    // later, as the range buffer in comSymbMatch_dim is.
    FieldW() { text[0] = 0; }
    explicit FieldW(const char (&field)[N]) { set(field); }
    // Refills the whole buffer, so one object can serve several fields in turn; any pointer to the
    // earlier text then sees the new one.
    void set(const char (&field)[N])
    {
#if QX_WIDE_TEXT
        qxData_textFromCp1252Field(text, N, field, N);
#else
        // The extra byte holds the terminator: a field of 64 characters gets 193 bytes here. The
        // euro sign, for instance, is one byte in the code page and three in UTF-8.
        char multi[N * 3 + 1];   /* every code-page character fits in three bytes */
        qxData_textFromCp1252Field(multi, sizeof multi, field, N);
        mdlCnv_convertMultibyteToUnicode(multi, -1, text, int(N));
#endif
    }
};

}

// Read from the settings at each call, so a changed weighting applies from the next comparison on.
static int weighting(int which)
{
    return gSettings.config.weighting[which];
}

/* A setting that matches only when equal and has no partial score. */
template <class Flag>
static bool choiceCheck(Outcome& o, bool equal, Flag Checks::*flag, const wchar_t* label, const wchar_t* value)
{
    // A match is counted with weight 0 and full points, and the false result lets the caller go on
    // to its next check.
    if (equal)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    // The required value goes into the text, so the reader learns what was expected rather than
    // what the element has.
    return symbDiffers(o, flag, 0, NO_PARTIAL, L"%ls (%ls)", label, value);
}

// Compares the colour numbers exactly. The level colours do not affect whether they match; they
// only feed the partial score of a difference. The weight w is likewise used only for a
// difference, since a match is counted with 0.
template <class Flag>
static bool colourCheck(Outcome& o, UInt32 required, UInt32 element, Flag Checks::*flag, int w,
                        const wchar_t* label, UInt32 requiredLevelColour, UInt32 elementLevelColour)
{
    if (required == element)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    // The text is built only after a mismatch, which keeps the common case of equal values cheap.
    wchar_t value[VALUE_TEXT] = {0};
    qxSymb_getColourAsString(value, int(required));
    int partial = comSymbMatch_getColourScore(required, element, requiredLevelColour, elementLevelColour, true);
    return symbDiffers(o, flag, w, partial, L"%ls (%ls)", label, value);
}

/* hatchLevels: the pattern weight's partial, with the level weights; else over 0 to 32 */
template <class Flag>
static bool weightCheck(Outcome& o, UInt32 required, UInt32 element, Flag Checks::*flag, int w,
                        const wchar_t* label, const UInt32* hatchLevels)
{
    if (required == element)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    wchar_t value[VALUE_TEXT] = {0};
    qxSymb_getWeightAsString(value, int(required));
    // The two entries of hatchLevels are the required level's weight, then the element level's, in
    // the order comSymbMatch_hatch fills them. Dimension weights pass null and so take the other
    // score.
    int partial = hatchLevels ? comSymbMatch_getWeightScore(required, element, hatchLevels[0], hatchLevels[1])
                              : comSymbMatch_getUIntScore(required, element, 32);
    return symbDiffers(o, flag, w, partial, L"%ls (%ls)", label, value);
}

// Styles are compared by comSymbMatch_matchStyles and not as plain strings, so both names are
// converted to wide text before the outcome is known. The level styles serve only the partial
// score.
template <class Flag>
static bool styleCheck(Outcome& o, const char (&required)[64], const char (&element)[64], Flag Checks::*flag, int w,
                       const wchar_t* label, const wchar_t* requiredLevelStyle, const wchar_t* elementLevelStyle)
{
    FieldW<64> r(required), e(element);
    // The element comes first here but second in the score call below. Both arguments have the
    // same type, so the compiler would not notice an exchange.
    if (comSymbMatch_matchStyles(e.text, r.text))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    int partial = comSymbMatch_getLineStyleScore(r.text, e.text, requiredLevelStyle, elementLevelStyle);
    return symbDiffers(o, flag, w, partial, L"%ls (%ls)", label, r.text);
}

/* The tolerance comparison of two lengths; the text shows what the comparison wrote. */
template <class Flag>
static bool lengthCheck(Outcome& o, double element, double required, double tolerance, double errorScale,
                        DgnModelRefP model, Flag Checks::*flag, const wchar_t* label)
{
    wchar_t text[QXMATH_COMPARE_TEXT] = {0};
    int     partial = 0;
    // The element's length is the first value and the required one the second, the reverse of the
    // order in colourCheck and weightCheck. Both are doubles, so take care when adding a call.
    if (comSymb_matchTwoDoublesByModel(element, required, tolerance, errorScale, model, text, &partial, false))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    return symbDiffers(o, flag, 0, partial, L"%ls (%ls)", label, text);
}

/* The full size test with drawing scale, multi-scales and an optional range list. */
template <class Flag>
static bool sizeCheck(Outcome& o, double element, double required, const wchar_t* range, double scale,
                      const wchar_t* multiScales, double tolerance, double errorScale, bool inStorageUnits,
                      DgnModelRefP model, Flag Checks::*flag, int w, const wchar_t* label)
{
    wchar_t text[QXMATH_COMPARE_TEXT] = {0};
    int     partial = 0;
    // Element and required value are passed on in this order, and the text shows the second of
    // them. A null range means that no range list takes part, as for hatches. Unlike lengthCheck,
    // this check also counts a match with the weight w.
    if (comSymb_matchTwoDoublesInRangeWithMultiScale(element, required, range, scale, multiScales, tolerance,
                                                     errorScale, text, inStorageUnits, &partial, model))
    {
        symbCountMatch(o, w, 100);
        return false;
    }
    return symbDiffers(o, flag, w, partial, L"%ls (%ls)", label, text);
}

/* A size's range list as wide text when ranges are in use for it, else null. */
static const wchar_t* sizeRange(FieldW<256>& buffer, const char (&field)[256], bool ranged)
{
    // Null tells sizeCheck to compare with the single required value. Otherwise the result points
    // into the caller's buffer, which must outlive its use and must not be refilled before then.
    if (!ranged)
        return nullptr;
    buffer.set(field);
    return buffer.text;
}

/* Two 8-bit names equal without regard to case; the difference text shows the required one. */
template <size_t N, class Flag>
static bool nameCheck(Outcome& o, const char (&required)[N], const char (&element)[N], Flag Checks::*flag,
                      const wchar_t* label)
{
    // The 8-bit fields are compared as they stand, and conversion to wide text waits until a
    // difference has to be scored and shown.
    if (qxStringMatch_cmpNoCaseA(required, element) == 0)
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    FieldW<N> r(required), e(element);
    return symbDiffers(o, flag, 0, comSymbMatch_getStringScore(r.text, e.text, false), L"%ls (%ls)", label, r.text);
}

/* A distance in storage units as the active model writes it in master units. */
static void uorsText(wchar_t* out, double uors)
{
#if QX_WIDE_TEXT
    qxString_fromUors(out, uors, false, 3);
#else
    // The out buffer must hold at least VALUE_TEXT characters, because the conversion is told that
    // it may write that many.
    TChar units[VALUE_TEXT] = {0};
    qxString_fromUors(units, uors, false, 3);
    mdlCnv_convertMultibyteToUnicode(units, -1, out, VALUE_TEXT);
#endif
}

/* The smaller scale in percent of the larger; 0 when the larger is not positive. */
static int scaleShare(double a, double b)
{
    // Taking the smaller over the larger makes the result the same whichever value is the required
    // one: 50 against 100 and 100 against 50 both give 50.
    double low = std::min(a, b), high = std::max(a, b);
    if (!(high > 0))
        return 0;
    double share = low * 100 / high;
    // The fraction is cut off, not rounded, so 1 against 3 gives 33. A negative smaller value,
    // such as -1 against 2, gives 0 instead of a negative score.
    return share > 0 ? int(share) : 0;
}

// Turns a stored number into its name. A negative number, or one at or past count, gives the text
// in other, so callers use that both for the last named choice and for unexpected values.
static const wchar_t* pick(int value, const wchar_t* const* names, int count, const wchar_t* other)
{
    return value >= 0 && value < count ? names[value] : other;
}

/* ---- dimensions and notes ---- */

/* A style name that differs from the required one: accepted by the feature's range list
   (when ranged) with rangePoints, else a difference. */
static bool styleNameDiffers(Outcome& o, const wchar_t* required, const wchar_t* element, bool requiredNone,
                             const char (&rangeField)[256], bool ranged, int rangePoints, Int32 Checks::*flag, int w,
                             const wchar_t* label)
{
    int partial = 0;
    // The range list replaces the single name once ranges are in use: the partial score then comes
    // from the list comparison, and the required name serves only for the text.
    if (ranged)
    {
        FieldW<256> range(rangeField);
        if (comSymb_matchStringInRangeString(range.text, element, WILDCARD_LEVEL, false, &partial))
        {
            // A range hit is a match whatever rangePoints says; the points only lower its share of
            // the score.
            symbCountMatch(o, w, rangePoints);
            return false;
        }
    }
    else
        partial = comSymbMatch_getStringScore(required, element, false);
    // When no style is required, the word none is printed in place of the stored name.
    if (requiredNone)
        return symbDiffers(o, flag, w, partial, L"%ls (none)", label);
    return symbDiffers(o, flag, w, partial, L"%ls (%ls)", label, required);
}

/* The dimension style: both without a style or equal names match; a range hit counts in full. */
static bool dimStyleCheck(Outcome& o, const QXLIB_SYMBOLOGYDIALOG& feature, const Record& e, bool useRanges)
{
    const Record& r = feature.required;
    int           w = weighting(QXWEIGHTING_DIMENSIONSTYLE);
    FieldW<128>   required(r.cDimStyleA), element(e.cDimStyleA);
    bool          requiredNone = comSymb_dimStyleIsNone(required.text);
    // The test for no style on both sides comes first because two fields can both mean that
    // without holding the same text. Names that differ only in case also match here.
    if ((requiredNone && comSymb_dimStyleIsNone(element.text)) || qxStringMatch_cmpNoCaseA(r.cDimStyleA, e.cDimStyleA) == 0)
    {
        symbCountMatch(o, w, 100);
        return false;
    }
    // Ranges need both the caller's useRanges and the feature's own range switch. If either is
    // off, the names are scored against each other.
    return styleNameDiffers(o, required.text, element.text, requiredNone, feature.cDimStyleRangeA,
                            useRanges && feature.checks.iDimStyleRange, 100, &Checks::iDimStyle, w, L"Dimension style");
}

/* The dimension's text style: both without a style or equal names match; a range hit is a
   near match. */
static bool dimTextStyleCheck(Outcome& o, const QXLIB_SYMBOLOGYDIALOG& feature, const Record& e, bool useRanges)
{
    const Record& r = feature.required;
    int           w = weighting(QXWEIGHTING_TEXTSTYLE);
    bool          requiredNone = comSymb_textStyleIsNoneA(r.cTextStyleA);
    // This test works on the 8-bit fields, so the two 512-character conversions below are made
    // only when the styles differ.
    if ((requiredNone && comSymb_textStyleIsNoneA(e.cTextStyleA)) ||
        qxStringMatch_cmpNoCaseA(r.cTextStyleA, e.cTextStyleA) == 0)
    {
        symbCountMatch(o, w, 100);
        return false;
    }
    FieldW<512> required(r.cTextStyleA), element(e.cTextStyleA);
    // A range hit is worth 99 points here against 100 for an equal name, so between two features
    // that both match, the one naming the style exactly can score higher.
    return styleNameDiffers(o, required.text, element.text, requiredNone, feature.cTextStyleRangeA,
                            useRanges && feature.checks.iTextStyleRange, 99, &Checks::iTextStyle, w, L"Dim text style");
}

/* The symbol scaling, then each terminator symbol whose switch is set. */
static bool terminatorSymbolsCheck(Outcome& o, const QXLIB_SYMBOLOGYCHECKS& c, const Record& r, const Record& e)
{
    // Each row ties a switch to the record member it governs and to the name shown, so another
    // symbol needs only another row. The same switch member also selects the flag to set in the
    // output.
    struct Symbol
    {
        Int32 Checks::*                 check;
        QXLIB_TERMINATORSYMBOL Record::*symbol;
        const wchar_t*                  name;
    };
    static const Symbol symbols[] = {
        {&Checks::iDimSymArrow, &Record::dimArrowSymbol, L"arrow"},
        {&Checks::iDimSymOrigin, &Record::dimOriginSymbol, L"origin"},
        {&Checks::iDimSymStroke, &Record::dimStrokeSymbol, L"stroke"},
        {&Checks::iDimSymDot, &Record::dimDotSymbol, L"dot"},
        {&Checks::iDimSymNote, &Record::dimNoteSymbol, L"note"},
    };
    bool any = false;
    for (const Symbol& s : symbols)
        any = any || c.*s.check;
    // The symbol scaling has no switch of its own. It is compared only if at least one symbol is
    // checked, and leaving here keeps it out of the score otherwise.
    if (!any)
        return false;
    if (r.bDimSymbolUniformScale == e.bDimSymbolUniformScale)
        symbCountMatch(o, 0, 100);
    else if (symbDiffers<Int32>(o, nullptr, 0, NO_PARTIAL, L"Terminator cell scale"))
        return true;
    for (const Symbol& s : symbols)
    {
        if (!(c.*s.check))
            continue;
        // The flags are optional, so the member's address is formed only when there is a structure
        // to point into; comSymbMatch_dimensionSymbol accepts null.
        int* flag = o.flags ? &(o.flags->*s.check) : nullptr;
        if (comSymbMatch_dimensionSymbol(&(r.*s.symbol), &(e.*s.symbol), s.name, o.differences, flag))
        {
            symbCountMatch(o, 0, 100);
            continue;
        }
        // comSymbMatch_dimensionSymbol writes the text and the flag but knows nothing of the
        // Outcome, so the match state, the early stop and the mismatch count are kept here instead
        // of through symbDiffers.
        o.match = false;
        if (o.stopAtFirst)
            return true;
        if (o.score)
            o.score->iMismatches += 1;
    }
    return false;
}

/* The level symbology that feeds the partial scores. */
struct LevelSymbology
{
    UInt32         requiredColour, elementColour;
    const wchar_t* requiredStyle;
    const wchar_t* elementStyle;
};

// One routine serves both the extension lines and the terminators; p names the record members,
// switches and labels to use. When p does not apply to the element, nothing is compared or
// counted.
static bool lineSymbologyCheck(Outcome& o, const QXLIB_SYMBOLOGYCHECKS& c, const Record& r, const Record& e,
                               const SymbDimLineSymbology& p, const LevelSymbology& levels)
{
    if (!comSymbDim_applies(p.extensionLinesOnly, e))
        return false;
    // The chain relies on short-circuit evaluation: a switch that is off skips its check, and the
    // first check that returns true ends the chain, so colour, weight and style keep this order in
    // the difference texts.
    return (c.*p.colourSwitch && colourCheck(o, r.*p.colour, e.*p.colour, p.colourSwitch, 0, p.colourLabel,
                                            levels.requiredColour, levels.elementColour)) ||
           (c.*p.weightSwitch && weightCheck(o, r.*p.weight, e.*p.weight, p.weightSwitch, 0, p.weightLabel, nullptr)) ||
           (c.*p.styleSwitch && styleCheck(o, r.*p.style, e.*p.style, p.styleSwitch, 0, p.styleLabel,
                                          levels.requiredStyle, levels.elementStyle));
}

/* The shared length rules shown at one place among the checks. */
static bool lengthChecks(Outcome& o, const QXLIB_SYMBOLOGYCHECKS& c, const Record& r, const Record& e,
                         SymbDimPlace place, double tolerance, double errorScale, DgnModelRefP model)
{
    // Walks the whole shared table and picks the rules of one place, so table order is also the
    // order of checking within that place. comSymbMatch_dim calls this once for each of three
    // places.
    for (const SymbDimLength& rule : comSymbDim_lengths)
        if (rule.place == place && c.*rule.check && comSymbDim_applies(rule.extensionLinesOnly, e) &&
            lengthCheck(o, comSymbDim_lengthOf(rule, e, e), comSymbDim_lengthOf(rule, r, e), tolerance, errorScale,
                        rule.activeModel ? mdlModelRef_getActive() : model, rule.check, rule.label))
            return true;
    return false;
}

/* The placement of the dimension text: orientation, location, justification, frames. */
static bool textPlacementCheck(Outcome& o, const QXLIB_SYMBOLOGYDIALOG& feature, const Record& e, bool note)
{
    static const wchar_t* const orientations[] = {L"In Line", L"Above"};
    static const wchar_t* const locations[] = {L"In Line", L"Above", L"Outside", L"Top Left"};
    static const wchar_t* const frames[] = {L"none", L"Box"};
    const QXLIB_SYMBOLOGYCHECKS& c = feature.checks;
    const Record&                r = feature.required;
    // Orientation, location, justification and text frame are skipped for a note feature, while
    // the terminator symbols below are checked for notes too.
    if (!note && c.iDimTextOrient &&
        choiceCheck(o, r.iDimTextOrientation == e.iDimTextOrientation, &Checks::iDimTextOrient, L"Orientation",
                    pick(r.iDimTextOrientation, orientations, 2, L"Horizontal")))
        return true;
    // Placed between orientation and location, so terminator texts appear there in the difference
    // list.
    if (terminatorSymbolsCheck(o, c, r, e))
        return true;
    if (!note && c.iDimTextLocation)
    {
        /* a location the list does not name is shown as its number */
        wchar_t number[16];
        // Sixteen characters hold any 32-bit number with its sign and terminator. The text is made
        // beforehand because pick only returns a pointer: location 3 shows as Top Left, while 7
        // shows as 7.
        std::swprintf(number, 16, L"%d", int(r.iDimTextLocation));
        if (choiceCheck(o, r.iDimTextLocation == e.iDimTextLocation, &Checks::iDimTextLocation, L"Location",
                        pick(r.iDimTextLocation, locations, 4, number)))
            return true;
    }
    if (!note && c.iDimJustification)
    {
        // The stored numbers are not consecutive, so they are named one by one instead of through
        // pick. Any value other than 1, 2 or 4 is shown as Right, but the comparison itself uses
        // the raw numbers.
        int            j = r.iDimTextJustification;
        const wchar_t* name = j == 1 ? L"Left" : j == 2 ? L"Centre > Left" : j == 4 ? L"Centre > Right" : L"Right";
        if (choiceCheck(o, j == e.iDimTextJustification, &Checks::iDimJustification, L"Justification", name))
            return true;
    }
    if (!note && c.iDimTextFrame &&
        choiceCheck(o, r.iDimTextFrame == e.iDimTextFrame, &Checks::iDimTextFrame, L"Text frame",
                    pick(r.iDimTextFrame, frames, 2, L"Capsule")))
        return true;
    // The feature being a note is not enough: the element must be a dimension of the note type and
    // have its no-overrides mark clear. Otherwise the frame is neither a match nor a difference.
    if (note && c.iDimNotesFrame && e.iDimType == DIMTYPE_NOTE && !e.bDimNoTextOverrides)
    {
        wchar_t name[VALUE_TEXT] = {0};
        comSymb_getMLTextFrameNameFromNum(name, r.iDimNotesFrame);
        if (choiceCheck(o, r.iDimNotesFrame == e.iDimNotesFrame, &Checks::iDimNotesFrame, L"Notes text frame", name))
            return true;
    }
    return false;
}

bool comSymbMatch_dim(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                      double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                      bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                      DgnModelRefP model, UInt32 requiredLevelColour, UInt32 elementLevelColour,
                      const wchar_t* requiredLevelStyle, const wchar_t* elementLevelStyle)
{
    // With nothing to compare the answer is a match, and the differences, flags and score stay
    // untouched.
    if (!feature || !element)
        return true;
    Outcome                      o{differences, flags, stopAtFirst, score};
    const QXLIB_SYMBOLOGYCHECKS& c = feature->checks;
    const Record&                r = feature->required;
    const Record&                e = *element;
    const bool                   note = feature->iType == QXFEATURE_TYPE_Note;
    const LevelSymbology         levels{requiredLevelColour, elementLevelColour, requiredLevelStyle, elementLevelStyle};

    if (c.iDimStyle && dimStyleCheck(o, *feature, e, useRanges))
        return false;
    // The check is skipped only when neither side uses an annotation scale. If the element alone
    // has one, it is held against the model's effective scale: an element at 50 in a model at 50
    // matches although the feature names no scale.
    if (c.iDimAnnotationScale && (r.bDimAnnotationScale || e.bDimAnnotationScale))
    {
        double required = r.bDimAnnotationScale ? r.dDimAnnotationScale : mdlModelRef_getEffectiveAnnotationScale(model);
        if (lengthCheck(o, e.dDimAnnotationScale, required, tolerance, errorScale, model, &Checks::iDimAnnotationScale,
                        L"Annotation scale"))
            return false;
    }
    if (c.iDimStackOffset)
    {
        int partial = 0;
        if (comSymb_matchTwoDoublesWithMultiscale(e.dDimStackOffset, r.dDimStackOffset, multiScales, tolerance,
                                                  errorScale, model, scale, &partial, false))
            symbCountMatch(o, 0, 100);
        else
        {
            // This comparison returns no text, so the required offset is formatted separately, and
            // only after it has failed.
            wchar_t offset[VALUE_TEXT] = {0};
            uorsText(offset, r.dDimStackOffset);
            if (symbDiffers(o, &Checks::iDimStackOffset, 0, partial, L"Stack offset (%ls)", offset))
                return false;
        }
    }
    if (c.iDimExtensionLines &&
        choiceCheck(o, r.bDimExtensionLines == e.bDimExtensionLines, &Checks::iDimExtensionLines, L"Extension lines",
                    r.bDimExtensionLines ? L"on" : L"off"))
        return false;
    // These calls are joined by a logical or, so a stop in the line symbology also prevents the
    // length checks from adding texts.
    if (lineSymbologyCheck(o, c, r, e, comSymbDim_extensionLines, levels) ||
        lengthChecks(o, c, r, e, SYMBDIM_WITH_EXTENSION_LINES, tolerance, errorScale, model))
        return false;
    if (c.iDimArrowHead)
    {
        static const wchar_t* const arrowheads[] = {L"Open", L"Closed"};
        if (choiceCheck(o, r.iDimArrowhead == e.iDimArrowhead, &Checks::iDimArrowHead, L"Terminator arrowhead",
                        pick(r.iDimArrowhead, arrowheads, 2, L"filled")))
            return false;
    }
    if (lengthChecks(o, c, r, e, SYMBDIM_WITH_TERMINATORS, tolerance, errorScale, model) ||
        lineSymbologyCheck(o, c, r, e, comSymbDim_terminators, levels) || textPlacementCheck(o, *feature, e, note) ||
        lengthChecks(o, c, r, e, SYMBDIM_WITH_TEXT, tolerance, errorScale, model))
        return false;
    if (c.iDimTextFont && nameCheck(o, r.cDimTextFontA, e.cDimTextFontA, &Checks::iDimTextFont, L"Font"))
        return false;
    if (c.iTextStyle && dimTextStyleCheck(o, *feature, e, useRanges))
        return false;
    if (c.iDimTextColour && colourCheck(o, r.iDimTextColour, e.iDimTextColour, &Checks::iDimTextColour, 0,
                                        L"Text colour", requiredLevelColour, elementLevelColour))
        return false;
    if (c.iDimTextWeight &&
        weightCheck(o, r.iDimTextWeight, e.iDimTextWeight, &Checks::iDimTextWeight, 0, L"Text weight", nullptr))
        return false;
    // One buffer serves both the width and the height. That works because sizeCheck has finished
    // with the width's list before sizeRange fills in the height's.
    FieldW<256> range;
    if (c.iDimTextWidth &&
        sizeCheck(o, e.dDimTextWidth, r.dDimTextWidth,
                  sizeRange(range, feature->cTextWidthRangeA, useRanges && c.iTextWidthRange), scale, multiScales,
                  tolerance, errorScale, false, model, &Checks::iDimTextWidth, 0, L"Text width"))
        return false;
    if (c.iDimTextHeight &&
        sizeCheck(o, e.dDimTextHeight, r.dDimTextHeight,
                  sizeRange(range, feature->cTextHeightRangeA, useRanges && c.iTextHeightRange), scale, multiScales,
                  tolerance, errorScale, false, model, &Checks::iDimTextHeight, weighting(QXWEIGHTING_TEXTHEIGHT),
                  L"Text height"))
        return false;
    if (c.biScaleLock)
    {
        int partial = 0;
        // Both values come from the element: its text width is tested against its own height, and
        // the feature contributes only the switch. A width of 3 with a height of 3 matches
        // whatever sizes the feature requires.
        if (comSymb_matchTwoDoublesByModel(e.dDimTextWidth, e.dDimTextHeight, tolerance, errorScale, model, nullptr,
                                           &partial, false))
            symbCountMatch(o, 0, 100);
        else if (symbDiffers(o, &Checks::biScaleLock, 0, partial, L"Non-proportional text size"))
            return false;
    }
    if (c.biDimScale)
    {
        // errorScale is taken as a percentage here, so a value of 1 gives a tolerance of 0.01. On
        // a difference scaleShare supplies the partial score: a scale of 25 against a required 100
        // scores 25.
        if (qxMath_compareDoubles(e.dDimScale, r.dDimScale, errorScale / 100))
            symbCountMatch(o, 0, 100);
        else if (symbDiffers(o, &Checks::biDimScale, 0, scaleShare(e.dDimScale, r.dDimScale), L"Dimension scale (%.2lf)",
                         r.dDimScale))
            return false;
    }
    // Differences that did not stop the run are remembered in the Outcome, so reaching this point
    // does not by itself mean a match.
    return o.match;
}

// Reports at most one difference, the first found in the order type, character, font, cell name.
// Null on either side counts as equal. The name is optional: without it nothing is added to the
// list, though the flag and the result still tell of the difference.
bool comSymbMatch_dimensionSymbol(const QXLIB_TERMINATORSYMBOL* required, const QXLIB_TERMINATORSYMBOL* element,
                                  const wchar_t* name, wchar_t** differences, int* flag)
{
    if (!required || !element)
        return true;
    static const wchar_t* const kinds[] = {L"Default", L"Symbol"};
    wchar_t                     item[SYMB_DIFFERENCE_MAX];
    const size_t                size = sizeof item / sizeof item[0];
    const wchar_t*              n = name ? name : L"";
    // Once this test is passed both types are equal, so the branches below need to look only at
    // the required one. Character and font matter only for a symbol, the cell name only for a
    // cell, and two symbols of any other type are equal without further tests.
    if (required->iType != element->iType)
        std::swprintf(item, size, L"Terminator %ls (%ls)", n, pick(required->iType, kinds, 2, L"Cell"));
    else if (required->iType == QXSYMB_TERM_SYMBOL && required->cChar != element->cChar)
        std::swprintf(item, size, L"Terminator %ls character", n);
    else if (required->iType == QXSYMB_TERM_SYMBOL && required->iFont != element->iFont)
        std::swprintf(item, size, L"Terminator %ls (font %d)", n, int(required->iFont));
    else if (required->iType == QXSYMB_TERM_CELL && qxStringMatch_cmpNoCaseA(required->cCellNameA, element->cCellNameA))
    {
        FieldW<512> cell(required->cCellNameA);
        std::swprintf(item, size, L"Terminator %ls (cell '%ls')", n, cell.text);
    }
    else
        return true;
    if (differences && name)
        appendDifference(differences, item);
    // The flag is only ever set, never cleared, so the caller has to start it at 0.
    if (flag)
        *flag = 1;
    return false;
}

/* ---- hatches and patterns ---- */

static bool isPatternType(int type)
{
    return type == QXSYMB_HATCH_AREAPATTERN || type == QXSYMB_HATCH_LINEARPATTERN;
}

/* Angles equal within a hundredth of a degree, a negative angle taken a turn up. */
static bool hatchAngleCheck(Outcome& o, double required, double element)
{
    // Puts -45 and 315 on the same footing: both become 315 and match. One turn is added at most,
    // so -400 becomes -40.
    double r = required < 0 ? required + 360 : required;
    double e = element < 0 ? element + 360 : element;
    if (qxMath_compareDoubles(r, e, HATCH_ANGLE_TOL))
    {
        symbCountMatch(o, 0, 100);
        return false;
    }
    wchar_t angle[384] = {0};
    // The text shows the required angle as stored, -45 for instance, while the score below uses
    // the values after the turn was added.
    qxMath_formatDoubleAsString(angle, required, 0, 3);
    return symbDiffers(o, &Checks::biHatchAngle, 0, comSymbMatch_getDoubleScore(r, e), L"Hatch angle (%ls\u00B0)", angle);
}

bool comSymbMatch_hatch(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                        double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                        bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                        DgnModelRefP model, UInt32 requiredLevelColour, UInt32 elementLevelColour,
                        UInt32 requiredLevelWeight, UInt32 elementLevelWeight, const wchar_t* requiredLevelStyle,
                        const wchar_t* elementLevelStyle)
{
    (void)useRanges;   /* hatches have no range strings */
    if (!feature || !element)
        return true;
    Outcome                      o{differences, flags, stopAtFirst, score};
    const QXLIB_SYMBOLOGYCHECKS& c = feature->checks;
    const Record&                r = feature->required;
    const Record&                e = *element;
    // The modifier bits come from the element and say which pattern values it carries. A property
    // whose bit is clear is skipped, giving neither a match nor a difference, even if the feature
    // has it switched on.
    const int                    m = e.iPatternModifiers;
    const bool                   patternCell = r.biHatchType == QXSYMB_HATCH_AREAPATTERN;
    // Cell and scale are compared only if both sides are area or linear patterns. The types just
    // choose which checks run and are not themselves compared here.
    const bool                   patterns = isPatternType(r.biHatchType) && isPatternType(e.biHatchType);

    /* the feature's value is tested against the element's, so a failed test shows the element's */
    if (c.biHatchSpacing && (m & QXSYMB_PATMOD_SPACE1) &&
        sizeCheck(o, r.dHatchSpacing, e.dHatchSpacing, nullptr, scale, multiScales, tolerance, errorScale, false,
                  model, &Checks::biHatchSpacing, 0, patternCell ? L"Row spacing" : L"Hatch spacing"))
        return false;
    // The second spacing shares switch and flag with the first, so a set flag does not tell which
    // of the two differed; only the label does. The required type decides whether it is looked at.
    if (c.biHatchSpacing && (r.biHatchType == QXSYMB_HATCH_CROSSHATCH || patternCell) && (m & QXSYMB_PATMOD_SPACE2) &&
        sizeCheck(o, r.dHatchSpacing2, e.dHatchSpacing2, nullptr, scale, multiScales, tolerance, errorScale, false,
                  model, &Checks::biHatchSpacing, 0, patternCell ? L"Column spacing" : L"Cross-hatch spacing"))
        return false;
    if (c.biHatchAngle && (m & QXSYMB_PATMOD_ANGLE1) && hatchAngleCheck(o, r.dHatchAngle, e.dHatchAngle))
        return false;
    // The second angle is checked for a required cross-hatch only, whereas the second spacing
    // above also applies to area patterns.
    if (c.biHatchAngle && r.biHatchType == QXSYMB_HATCH_CROSSHATCH && (m & QXSYMB_PATMOD_ANGLE2) &&
        hatchAngleCheck(o, r.dHatchAngle2, e.dHatchAngle2))
        return false;
    if (c.biPatternCell && (m & QXSYMB_PATMOD_CELL) && patterns &&
        nameCheck(o, r.cPatternCellA, e.cPatternCellA, &Checks::biPatternCell, L"Pattern cell"))
        return false;
    if (c.biPatternScale && (m & QXSYMB_PATMOD_SCALE) && patterns &&
        sizeCheck(o, r.dPatternScale, e.dPatternScale, nullptr, scale, multiScales, tolerance, errorScale, true, model,
                  &Checks::biPatternScale, 0, L"Pattern scale"))
        return false;
    /* the weightings count only against a difference */
    if (c.biHatchColour && (m & QXSYMB_PATMOD_COLOUR) &&
        colourCheck(o, r.iPatternColour, e.iPatternColour, &Checks::biHatchColour, weighting(QXWEIGHTING_COLOUR),
                    L"Pattern colour", requiredLevelColour, elementLevelColour))
        return false;
    // Required first, then element, as weightCheck reads them by index.
    const UInt32 levelWeights[] = {requiredLevelWeight, elementLevelWeight};
    if (c.biHatchWeight && (m & QXSYMB_PATMOD_WEIGHT) &&
        weightCheck(o, r.iPatternWeight, e.iPatternWeight, &Checks::biHatchWeight, weighting(QXWEIGHTING_WEIGHT),
                    L"Pattern weight", levelWeights))
        return false;
    if (c.biHatchStyle && (m & QXSYMB_PATMOD_STYLE) &&
        styleCheck(o, r.cPatternStyleA, e.cPatternStyleA, &Checks::biHatchStyle, weighting(QXWEIGHTING_STYLE),
                   L"Pattern style", requiredLevelStyle, elementLevelStyle))
        return false;
    return o.match;
}

/* ---- text turned by half a turn ---- */

int comSymb_getFlippedJustification(int justification)
{
    // Each row is read from left to right only: 0 gives 14, 6 gives 8 and 16 gives 24.
    static const int flips[][2] = {{0, 14},  {1, 13}, {2, 12}, {6, 8},   {7, 7},   {8, 6},
                                   {12, 2}, {13, 0}, {14, 0}, {16, 24}, {20, 6}, {24, 16}};
    for (const auto& f : flips)
        if (f[0] == justification)
            return f[1];
    // A value without a row, such as 5, comes back unchanged, so callers need not test for one
    // beforehand.
    return justification;
}
