/* The simple match count of a candidate: one match or one mismatch per checked attribute,
   for score methods 0 and 1. */
#include <cctype>
#include <cmath>
#include <cstring>
#include <cwchar>
#include "comSymbCellCache.h"
#include "comSymbDimRules.h"
#include "comSymbMatchScore.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxMath.h"
#include "qxStringArray.h"
#include "qxStringMatch.h"
#include "toolsServices.h"

// Counts, for one candidate and one element, how many checked attributes agree and how many
// differ, and stores both totals in the candidate's score. The entry point at the end rejects
// unsuitable candidates, gathers the feature's settings, the element's record and the active
// scales and tolerances in one read-only context, and passes it with a running counter through a
// chain of counting functions. The common attributes come first, then the groups that belong to
// the feature's kind. An attribute whose switch is off normally adds nothing, so candidates can
// end with different totals. Near values add to both sides, which pulls the percentage towards one
// half.
#define NAME_LIST_WILDCARDS 3      /* model lists, text, font and dimension style names */
#define ANGLE_NEAR          0.25   /* degrees: an X or Y angle this close counts both ways */
// An absolute difference, taken after the required scale has been multiplied by the drawing scale.
#define CELL_SCALE_NEAR     0.1
#define TEXT_SIZE_NEAR      0.05   /* share of the required size */
// A share of the element's own line spacing, not of the required one.
#define LINE_SPACING_NEAR   0.25
#define SLANT_NEAR          0.1
#define HATCH_ANGLE_NEAR    0.01
// A matching text string adds two matches, while a failing one adds a single mismatch.
#define TEXT_STRING_MATCHES 2

using Checks = QXLIB_SYMBOLOGYCHECKS;
using Record = QXLIB_ELEMENTSYMBOLOGY;
using Feature = QXLIB_SYMBOLOGYDIALOG;

namespace {

// The running totals of one comparison. A weighting is added on top of the basic one, so weighting
// 0 counts once and weighting 2 counts three times, on whichever side the result falls. With one
// match of weighting 2 and one plain miss the totals are 3 and 1, which score method 1 shows as
// 75%.
struct Count
{
    int matches = 0, mismatches = 0;
    void match(int w = 0) { matches += w + 1; }
    void miss(int w = 0) { mismatches += w + 1; }
    // For a value that is near but not equal: the total grows by two and the matches by one.
    void both() { ++matches, ++mismatches; }
    void by(bool ok, int w = 0) { ok ? match(w) : miss(w); }
};

/* What every comparison of one member shares. */
struct Context
{
    // Both records are held by reference, so a context must not outlive the candidate's settings
    // or the element's record.
    const Feature& f;
    const Record&  e;
    double         scale, tolerance, errorScale;
    const wchar_t* multiScales;
    bool           allowRanges;
    DgnModelRefP   model;
};

}

// The sizes are deduced from the arrays themselves, so a plain pointer does not compile here and
// the lengths passed on cannot disagree with the buffers.
template <size_t N, size_t M>
static void wide(wchar_t (&out)[N], const char (&field)[M])
{
    symbText_fromField(out, N, field, M);
}

// The extra count for an attribute, which Count adds to its basic one. The index is not checked,
// so pass only the QXWEIGHTING_ constants.
static int weighting(int which)
{
    return gSettings.config.weighting[which];
}

/* the full size test: tolerance, error scale, drawing scale, multi-scales and range */
static bool sizeMatches(const Context& x, double value, double reference, const wchar_t* range, double scale,
                        const wchar_t* multiScales)
{
    // Drawing scale and multi-scales are parameters, although the context holds both, because some
    // callers must switch them off by passing 1.0 and null.
    return comSymb_matchTwoDoublesInRangeWithMultiScale(value, reference, range, scale, multiScales, x.tolerance,
                                                        x.errorScale, nullptr, false, nullptr, x.model);
}

// Takes neither drawing scale nor range: for values that are already in the same terms, such as an
// element's X scale against its Y scale.
static bool toleranceMatches(const Context& x, double a, double b)
{
    return comSymb_matchTwoDoublesByModel(a, b, x.tolerance, x.errorScale, x.model, nullptr, nullptr, false);
}

template <size_t N, size_t M>
static bool stylesMatch(const char (&a)[N], const char (&b)[M])
{
    wchar_t wa[N], wb[M];
    wide(wa, a);
    wide(wb, b);
    return comSymbMatch_matchStyles(wa, wb);
}

/* required name, optional range list, element name; names compared without case */
template <size_t N, size_t R>
static bool nameOrRange(const char (&required)[N], const char (&range)[R], const char (&element)[N], bool useRanges)
{
    // wrange is filled only when ranges are in use. Otherwise it stays uninitialised, and null
    // must be passed in its place, as the call below does.
    wchar_t wr[N], wrange[R], we[N];
    wide(wr, required);
    wide(we, element);
    if (useRanges)
        wide(wrange, range);
    return comSymb_matchStringOrRangeString(wr, useRanges ? wrange : nullptr, we, NAME_LIST_WILDCARDS, useRanges, false,
                                            nullptr);
}

/* ---- 4. common attributes ---- */

/* a colour or weight in the feature's range list, while ranges are allowed */
static bool numberInRange(const Context& x, Int32 on, const char (&field)[256],
                          bool (*matches)(const char*, size_t, unsigned), unsigned value)
{
    // The run's setting and the feature's own range switch must both be on before the list is
    // read. The field is a reference to an array, so sizeof gives its full 256 bytes and not the
    // size of a pointer.
    return x.allowRanges && on && matches(field, sizeof field, value);
}

// Colour, weight, style and level carry configured weightings; the other attributes here count
// once. Equality is tested first and the range list can only widen it, so a value outside the
// range still matches when it equals the required one.
static void commonCounts(Count& n, const Context& x)
{
    const Checks& c = x.f.checks;
    const Record& r = x.f.required;
    const Record& e = x.e;
    if (c.iColour)
        n.by(e.iColour == r.iColour ||
                 numberInRange(x, c.iColourRange, x.f.cColourRangeA, comSymb_matchColourInRangeField, e.iColour),
             weighting(QXWEIGHTING_COLOUR));
    if (c.iWeight)
        n.by(e.iWeight == r.iWeight ||
                 numberInRange(x, c.iWeightRange, x.f.cWeightRangeA, comSymb_matchWeightInRangeField, e.iWeight),
             weighting(QXWEIGHTING_WEIGHT));
    if (c.iStyle)
    {
        // Each buffer has one wide character for every byte of its field.
        wchar_t own[sizeof e.cLineStyleA], style[sizeof r.cLineStyleA];
        wide(own, e.cLineStyleA);
        wide(style, r.cLineStyleA);
        bool ok = comSymbMatch_matchStyles(own, style);
        if (!ok && x.allowRanges && c.iStyleRange)
            ok = comSymb_matchStyleInRangeField(x.f.cStyleRangeA, sizeof x.f.cStyleRangeA, own);
        n.by(ok, weighting(QXWEIGHTING_STYLE));
        // Judged by the element's own style, and independent of the result above: an element with
        // the wrong custom style still has its scale counted.
        if (c.iLineStyleScale && qxSymb_isCustomLineStyle(own))
        {
            // Without the by-drawing-scale setting the two scales are compared as they stand, with
            // factor 1.0 and no multi-scales.
            const bool byScale = r.iLineStyleScaleByDrawingScale != 0;
            n.by(sizeMatches(x, e.dLineStyleScale, r.dLineStyleScale, nullptr, byScale ? x.scale : 1.0,
                             byScale ? x.multiScales : nullptr));
        }
    }
    if (c.iLevel)
    {
        // Level names are compared without case, and the range list is consulted only after that
        // comparison fails.
        bool ok = qxStringMatch_cmpNoCaseA(e.cLevelNameA, r.cLevelNameA) == 0;
        if (!ok && x.allowRanges && c.iLevelRange)
            ok = comSymb_matchLevelInRangeField(x.f.cLevelRangeA, sizeof x.f.cLevelRangeA, e.cLevelNameA,
                                                sizeof e.cLevelNameA, x.model);
        n.by(ok, weighting(QXWEIGHTING_LEVEL_NAME));
    }
    if (c.iModelName)
    {
        // The required field holds a list of model names, and the element's model has to be in it.
        wchar_t name[sizeof e.cModelNameA], list[sizeof r.cModelNameA];
        wide(name, e.cModelNameA);
        wide(list, r.cModelNameA);
        n.by(qxDgnFile_isFileNameModelNameInList(name, list, NAME_LIST_WILDCARDS));
    }
    // This switch compares the attribute id alone; the contents have their own switch and are
    // counted separately.
    if (c.iUserData)
        n.by(e.iAttributeId == r.iAttributeId);
    if (c.iUserDataContents)
        n.by(comSymb_matchUserDataContents(r.cUserData, r.iUserDataLength, e.cUserData, e.iUserDataLength,
                                           r.iUserDataMatchMode, nullptr));
}

/* ---- 5. angles ---- */

static void angleCounts(Count& n, const Context& x)
{
    // X and Y have three outcomes. With 10 degrees required, an element at 10 is a match, one at
    // 10.2 counts on both sides, and one at 10.25 is a miss because the limit itself is excluded.
    const Checks& c = x.f.checks;
    const Record& r = x.f.required;
    const Record& e = x.e;
    const double  xy[2][2] = {{r.dAngleX, e.dAngleX}, {r.dAngleY, e.dAngleY}};
    const Int32   on[2] = {c.iXAngle, c.iYAngle};
    for (int i = 0; i < 2; ++i)
    {
        if (!on[i])
            continue;
        const double d = std::fabs(xy[i][0] - xy[i][1]);
        if (d == 0)
            n.match();
        else if (d < ANGLE_NEAR)
            n.both();
        else
            n.miss();
    }
    // Z has no middle outcome: below the limit it is a full match.
    if (c.iAngle)
        n.by(std::fabs(r.dAngleZ - e.dAngleZ) < ANGLE_NEAR);
    // Looks at the element only, as there is no required value. Angles strictly between 90 and 270
    // degrees are a mismatch, while exactly 90 and exactly 270 still match.
    if (c.iFlipText)
        n.by(!(e.dAngleZ > 90 && e.dAngleZ < 270));
}

/* ---- 6. cells ---- */

static void libraryCounts(Count& n, const Context& x)
{
    // Compares the element with the definition of its cell in the required library. The lookup
    // uses the element's cell name, not the required one.
    const Checks& c = x.f.checks;
    const Record& r = x.f.required;
    const Record& e = x.e;
    wchar_t       library[sizeof r.cCellLibraryA], name[sizeof e.cCellNameA];
    wide(library, r.cCellLibraryA);
    wide(name, e.cCellNameA);
    int    libraryFound = 0, cellFound = 0;
    UInt32 geometry = 0, levels = 0, fields = 0, components = 0;
    double date = 0;
    // The lookup must both return 0 and report the cell as found; only then are the output values
    // used. The data field count is requested only when it is checked, by passing null otherwise.
    const bool found = comSymbMatch_findCellInLibraryCached(library, name, nullptr, &libraryFound, &cellFound, &geometry,
                                                            &levels, &date, c.iDataFieldCount ? &fields : nullptr,
                                                            &components, false, false, true, true) == 0 &&
                       cellFound;
    // Without a definition the library check fails, but the checks that depend on it cannot be
    // decided and count on both sides. With library, geometry checksum and date checked, that
    // makes 2 matches and 3 mismatches.
    if (!found)
    {
        if (c.iCellLibrary)
            n.miss();
        for (Int32 on : {c.iCellLibraryChecksum, c.iCellLevelChecksum, c.iCellLibraryDate, c.iDataFieldCount})
            if (on)
                n.both();
        return;
    }
    if (c.iCellLibrary)
    {
        n.match();
        // The cell was found by name, so the name's weight is earned here when the name itself is
        // not checked. With a name weighting of 2 the library check then gives 1 + 3 = 4 matches.
        // When the name is checked, cellCounts has already counted it.
        if (!c.iCellName)
            n.match(weighting(QXWEIGHTING_CELL_NAME));
    }
    if (c.iCellLibraryChecksum)
        n.by(geometry == e.iCellGeometryChecksum);
    if (c.iCellLevelChecksum)
        n.by(levels == e.iCellLevelChecksum);
    if (c.iCellLibraryDate)
        n.by(!(date > e.dLastModified));   /* a newer library definition differs */
    if (c.iDataFieldCount)
        n.by(Int32(fields) == e.iCellDataFieldCount);
    // Has no switch of its own: it counts whenever both numbers are known, and compares the
    // library with the required record rather than with the element.
    if (components > 0 && r.iCellComponentCount > 0)
        n.by(Int32(components) == r.iCellComponentCount);
}

static void cellCounts(Count& n, const Context& x)
{
    const Checks& c = x.f.checks;
    const Record& r = x.f.required;
    const Record& e = x.e;
    // Unlike level and font names, cell names are compared with case. The length limit keeps the
    // comparison inside the fields even when a name fills its field without a terminator.
    if (c.iCellName)
        n.by(std::strncmp(r.cCellNameA, e.cCellNameA, sizeof e.cCellNameA) == 0, weighting(QXWEIGHTING_CELL_NAME));
    const Int32 on[3] = {c.iCellXScale, c.iCellYScale, c.iCellZScale};
    const double required[3] = {r.scale.x, r.scale.y, r.scale.z}, own[3] = {e.scale.x, e.scale.y, e.scale.z};
    for (int i = 0; i < 3; ++i)
    {
        if (!on[i])
            continue;
        // The required scale is multiplied by the drawing scale first. With 1 required at drawing
        // scale 50, an element at 50 matches, one at 50.05 counts on both sides and one at 50.2 is
        // a miss.
        const double d = std::fabs(required[i] * x.scale - own[i]);
        if (d == 0)
            n.match();
        else if (d <= CELL_SCALE_NEAR)
            n.both();
        else
            n.miss();
    }
    // The lock asks only whether the element's own X and Y scales agree, and it needs both of
    // their switches on.
    if (c.biScaleLock && c.iCellXScale && c.iCellYScale)
        n.by(toleranceMatches(x, e.scale.x, e.scale.y));
    if (c.iCellType)
        n.by(r.iGraphicCell == e.iGraphicCell);
    // The library lookup is made only when cell caching is configured and at least one check needs
    // its result.
    if (gSettings.config.bCellCaching &&
        (c.iCellLibrary || c.iCellLibraryChecksum || c.iCellLevelChecksum || c.iCellLibraryDate || c.iDataFieldCount))
        libraryCounts(n, x);
}

/* ---- 7. text ---- */

/* A text or dimension text size: equal to the scaled required size, or within the full
   size test; else a mismatch, and a match as well when it is within 5 percent. */
static void sizeCount(Count& n, const Context& x, double own, double required, const char (&rangeA)[256], bool useRange)
{
    // The required size at the drawing scale. When it is zero or less, both the shortcut below and
    // the nearness test, which divides by it, are skipped and the full size test decides alone.
    const double w = required * x.scale;
    if (w > 0 && own == w)
    {
        n.match();
        return;
    }
    wchar_t range[256];
    if (useRange)
        wide(range, rangeA);
    if (sizeMatches(x, own, required, useRange ? range : nullptr, x.scale, x.multiScales))
    {
        n.match();
        return;
    }
    // A failed size is always a mismatch and may earn a match as well. With 2.5 required at scale
    // 100, w is 250: a size of 240 is off by 0.04 and counts on both sides, while 230 is off by
    // 0.08 and is only a miss.
    n.miss();
    if (w > 0 && std::fabs(w - own) / w < TEXT_SIZE_NEAR)
        n.match();
}

static void textStyleCount(Count& n, const Context& x)
{
    n.by(nameOrRange(x.f.required.cTextStyleA, x.f.cTextStyleRangeA, x.e.cTextStyleA, x.f.checks.iTextStyleRange != 0),
         weighting(QXWEIGHTING_TEXTSTYLE));
}

// True when converting each character to the wanted case changes nothing, so digits and spaces fit
// either case and an empty text passes. Every value but Upper is treated as lower; the caller
// filters out the others.
static bool caseMatches(const char* text, int wanted)
{
    for (const char* p = text; *p; ++p)
    {
        // The conversion functions are undefined for negative values other than EOF, which a plain
        // char above 127 can be.
        const int ch = static_cast<unsigned char>(*p);
        if (ch != (wanted == QXFEATURE_TEXTCASE_Upper ? std::toupper(ch) : std::tolower(ch)))
            return false;
    }
    return true;
}

static void stringCount(Count& n, const Context& x)
{
    const Feature& f = x.f;
    // One character more than the field holds, for the terminator.
    TChar          required[sizeof f.required.cTextA + 1], own[sizeof x.e.cTextA + 1];
    // The capacity is given in characters, as a TChar can be wider than a byte.
    qxData_textFromCp1252Field(required, sizeof required / sizeof *required, f.required.cTextA, sizeof f.required.cTextA);
    qxData_textFromCp1252Field(own, sizeof own / sizeof *own, x.e.cTextA, sizeof x.e.cTextA);
    int     count = 0;
    TChar** patterns = qxStringArray_fromStringAsList(required, &count, TEXT(" "), TEXT(" "), TEXT("`"), TEXT("\""), false);
    bool    matched = false;
    // When there are no patterns or the matching itself fails, the text counts on neither side.
    // Only a completed comparison adds to the totals.
    if (patterns && qxStringArray_matchWithWildcards(&matched, nullptr, own, patterns, count, f.iTextWildcardLevel,
                                                     f.checks.iTextCase && f.iTextCase != 0) == QX_SUCCESS)
    {
        if (matched)
            n.matches += TEXT_STRING_MATCHES;
        else
            n.miss();
    }
    qxStringArray_free(&patterns, count);
}

// elementType is the element's own type, which can differ from the feature kind that led here; the
// scale lock below depends on it.
static void textCounts(Count& n, const Context& x, int elementType)
{
    const Feature& f = x.f;
    const Checks&  c = f.checks;
    const Record&  r = f.required;
    const Record&  e = x.e;
    // One answer gates width, height and the scale lock of text and note elements; the lock of a
    // dimension element does not ask for it.
    const bool     sizes = comSymb_allowTextSize(&f);
    if (c.iTextStyle)
        textStyleCount(n, x);
    // One switch gives two counts: the flag for a differing text colour, and the colour itself.
    if (c.iTextColour)
    {
        n.by(e.iTextColourDiffers == r.iTextColourDiffers);
        n.by(e.iTextColour == r.iTextColour);
    }
    // A plain comparison without case comes first, so the wildcard and range test runs only when
    // the names differ.
    if (c.iTextFont && comSymb_allowTextFont(&f))
        n.by(qxStringMatch_cmpNoCaseA(e.cFontNameA, r.cFontNameA) == 0 ||
             nameOrRange(r.cFontNameA, f.cFontRangeA, e.cFontNameA, c.iFontRange != 0));
    if (sizes && c.iTextWidth)
        sizeCount(n, x, e.dTextWidth, r.dTextWidth, f.cTextWidthRangeA, x.allowRanges && c.iTextWidthRange);
    if (sizes && c.iTextHeight)
        sizeCount(n, x, e.dTextHeight, r.dTextHeight, f.cTextHeightRangeA, x.allowRanges && c.iTextHeightRange);
    // The lock compares the element's height with its own width and uses no required size. Which
    // pair of fields is read depends on the element's type.
    if (c.biScaleLock)
    {
        if (elementType == QXFEATURE_TYPE_Text && sizes)
            n.by(sizeMatches(x, e.dTextHeight, e.dTextWidth, nullptr, x.scale, nullptr));
        else if (elementType == QXFEATURE_TYPE_Dimension || (elementType == QXFEATURE_TYPE_Note && sizes))
            n.by(sizeMatches(x, e.dDimTextHeight, e.dDimTextWidth, nullptr, x.scale, nullptr));
    }
    if (c.iLineSpacing)
    {
        // An element without positive spacing is left out, which also keeps the division below
        // valid. With an element spacing of 5, a required 4 is off by 0.2 and counts on both
        // sides; a required 3 is off by 0.4 and is a miss.
        if (comSymb_allowTextSpacing(&f) && e.dLineSpacing > 0)
        {
            const double ratio = std::fabs(r.dLineSpacing - e.dLineSpacing) / e.dLineSpacing;
            if (ratio == 0)
                n.match();
            else if (ratio < LINE_SPACING_NEAR)
                n.both();
            else
                n.miss();
        }
        // Shares the line spacing switch but is counted on its own, even when the spacing above
        // was left out.
        if (comSymb_allowTextSpacingType(&f))
            n.by(e.iLineSpacingType == r.iLineSpacingType);
    }
    if (c.iTextSlant && comSymb_allowTextSlant(&f))
        n.by(std::fabs(r.dSlant - e.dSlant) < SLANT_NEAR);
    if (c.iTextString)
        stringCount(n, x);
    // An element with empty text has no case to judge and counts on neither side. A setting other
    // than upper or lower accepts any text.
    if (c.iTextCase && e.cTextA[0])
    {
        const int wanted = f.iTextCase;
        n.by((wanted != QXFEATURE_TEXTCASE_Upper && wanted != QXFEATURE_TEXTCASE_Lower) || caseMatches(e.cTextA, wanted));
    }
}

/* ---- 9. hatches ---- */

static double positiveAngle(double angle)
{
    // Lets -45 and 315 compare as the same angle. Only one turn is added, which is enough for
    // angles from -360 upwards.
    return angle < 0 ? angle + 360 : angle;
}

static bool isPattern(UInt8 hatchType)
{
    return hatchType == QXSYMB_HATCH_AREAPATTERN || hatchType == QXSYMB_HATCH_LINEARPATTERN;
}

static void hatchCounts(Count& n, const Context& x)
{
    const Checks& c = x.f.checks;
    const Record& r = x.f.required;
    const Record& e = x.e;
    // The element's modifier bits tell which pattern values it carries. A checked attribute whose
    // bit is missing is skipped, not counted as a mismatch.
    const int     m = e.iPatternModifiers;
    const bool    patterns = isPattern(r.biHatchType) && isPattern(e.biHatchType);
    if (c.biHatchSpacing && (m & QXSYMB_PATMOD_SPACE1))
    {
        n.by(sizeMatches(x, r.dHatchSpacing, e.dHatchSpacing, nullptr, x.scale, x.multiScales));
        // The second spacing depends on the required type as well as on the element's bit; the
        // second angle further down is compared for a cross hatch only.
        if ((r.biHatchType == QXSYMB_HATCH_CROSSHATCH || r.biHatchType == QXSYMB_HATCH_AREAPATTERN) &&
            (m & QXSYMB_PATMOD_SPACE2))
            n.by(sizeMatches(x, r.dHatchSpacing2, e.dHatchSpacing2, nullptr, x.scale, x.multiScales));
    }
    if (c.biHatchAngle && (m & QXSYMB_PATMOD_ANGLE1))
    {
        n.by(qxMath_compareDoubles(positiveAngle(r.dHatchAngle), positiveAngle(e.dHatchAngle), HATCH_ANGLE_NEAR));
        if (r.biHatchType == QXSYMB_HATCH_CROSSHATCH && (m & QXSYMB_PATMOD_ANGLE2))
            n.by(qxMath_compareDoubles(positiveAngle(r.dHatchAngle2), positiveAngle(e.dHatchAngle2), HATCH_ANGLE_NEAR));
    }
    // The pattern cell has no switch: its name counts whenever both sides are patterns.
    if (patterns)
        n.by(qxStringMatch_cmpNoCaseA(r.cPatternCellA, e.cPatternCellA) == 0);
    if (c.biPatternScale && (m & QXSYMB_PATMOD_SCALE) && patterns)
        n.by(sizeMatches(x, r.dPatternScale, e.dPatternScale, nullptr, x.scale, x.multiScales));
    if (c.biHatchColour && (m & QXSYMB_PATMOD_COLOUR))
        n.by(r.iPatternColour == e.iPatternColour);
    if (c.biHatchWeight && (m & QXSYMB_PATMOD_WEIGHT))
        n.by(r.iPatternWeight == e.iPatternWeight);
    if (c.biHatchStyle && (m & QXSYMB_PATMOD_STYLE))
        n.by(stylesMatch(r.cPatternStyleA, e.cPatternStyleA));
}

/* ---- 10. dimensions ---- */

static void symbolCount(Count& n, const QXLIB_TERMINATORSYMBOL& r, const QXLIB_TERMINATORSYMBOL& e)
{
    // Different types end the comparison with one miss, since the remaining fields have meaning
    // only within the same type. Two font symbols with the same character but different fonts give
    // 2 matches and 1 mismatch.
    if (r.iType != e.iType)
    {
        n.miss();
        return;
    }
    n.match();
    if (r.iType == QXSYMB_TERM_SYMBOL)
    {
        n.by(r.cChar == e.cChar);
        n.by(r.iFont == e.iFont);
    }
    else if (r.iType == QXSYMB_TERM_CELL)
        n.by(qxStringMatch_cmpNoCaseA(r.cCellNameA, e.cCellNameA) == 0);
}

// One function serves several line groups: p holds pointers to members that select the switches
// and the fields to compare. The same pointer is applied to both records, so the two sides are
// always the same field.
static void lineSymbologyCount(Count& n, const Checks& c, const Record& r, const Record& e,
                               const SymbDimLineSymbology& p)
{
    if (!comSymbDim_applies(p.extensionLinesOnly, e))
        return;
    if (c.*p.colourSwitch)
        n.by(e.*p.colour == r.*p.colour);
    if (c.*p.weightSwitch)
        n.by(e.*p.weight == r.*p.weight);
    if (c.*p.styleSwitch)
        n.by(stylesMatch(e.*p.style, r.*p.style));
}

// Most attributes here count once and must be equal. The style names carry weightings, lengths and
// scales allow a tolerance, and text sizes go through the same steps as those of text elements.
static void dimensionCounts(Count& n, const Context& x)
{
    const Feature& f = x.f;
    const Checks&  c = f.checks;
    const Record&  r = f.required;
    const Record&  e = x.e;
    if (c.iDimStyle)
        n.by(nameOrRange(r.cDimStyleA, f.cDimStyleRangeA, e.cDimStyleA, c.iDimStyleRange != 0),
             weighting(QXWEIGHTING_DIMENSIONSTYLE));
    if (c.iTextStyle)
        textStyleCount(n, x);
    if (c.iDimStackOffset)
        n.by(comSymb_matchTwoDoublesWithMultiscale(e.dDimStackOffset, r.dDimStackOffset, x.multiScales, x.tolerance,
                                                   x.errorScale, x.model, x.scale, nullptr, false));
    // One switch gives two counts: whether an annotation scale is set, and its value.
    if (c.iDimAnnotationScale)
    {
        n.by(e.bDimAnnotationScale == r.bDimAnnotationScale);
        n.by(toleranceMatches(x, e.dDimAnnotationScale, r.dDimAnnotationScale));
    }
    if (c.iDimExtensionLines)
        n.by(e.bDimExtensionLines == r.bDimExtensionLines);
    if (c.iDimTerminatorFit)
        n.by(e.iDimTerminatorOrientation == r.iDimTerminatorOrientation);
    if (c.iDimArrowHead)
        n.by(e.iDimArrowhead == r.iDimArrowhead);
    // Both lengths are worked out with the element's record as the last argument, so that required
    // and own value rest on the same basis.
    for (const SymbDimLength& rule : comSymbDim_lengths)
        if (c.*rule.check && comSymbDim_applies(rule.extensionLinesOnly, e))
            n.by(toleranceMatches(x, comSymbDim_lengthOf(rule, e, e), comSymbDim_lengthOf(rule, r, e)));
    for (const SymbDimLineSymbology* p : {&comSymbDim_extensionLines, &comSymbDim_terminators})
        lineSymbologyCount(n, c, r, e, *p);
    // Pairs each switch with its two symbols. The members are references, so the symbols are not
    // copied, and the required one must come first in every row.
    const struct
    {
        Int32 on;
        const QXLIB_TERMINATORSYMBOL &required, &own;
    } symbols[] = {{c.iDimSymArrow, r.dimArrowSymbol, e.dimArrowSymbol},
                   {c.iDimSymOrigin, r.dimOriginSymbol, e.dimOriginSymbol},
                   {c.iDimSymStroke, r.dimStrokeSymbol, e.dimStrokeSymbol},
                   {c.iDimSymDot, r.dimDotSymbol, e.dimDotSymbol},
                   {c.iDimSymNote, r.dimNoteSymbol, e.dimNoteSymbol}};
    bool anySymbol = false;
    for (const auto& s : symbols)
        if (s.on)
        {
            anySymbol = true;
            symbolCount(n, s.required, s.own);
        }
    // Counted once however many symbols are checked, and not at all when none is.
    if (anySymbol)
        n.by(e.bDimSymbolUniformScale == r.bDimSymbolUniformScale);
    if (c.iDimTextColour)
        n.by(e.iDimTextColour == r.iDimTextColour);
    if (c.iDimTextWeight)
        n.by(e.iDimTextWeight == r.iDimTextWeight);
    if (c.iDimTextOrient)
        n.by(e.iDimTextOrientation == r.iDimTextOrientation);
    if (c.iDimTextLocation)
        n.by(e.iDimTextLocation == r.iDimTextLocation);
    if (c.iDimJustification)
        n.by(e.iDimTextJustification == r.iDimTextJustification);
    if (c.iDimTextFrame)
        n.by(e.iDimTextFrame == r.iDimTextFrame);
    if (c.iDimTextFont)
        n.by(qxStringMatch_cmpNoCaseA(e.cDimTextFontA, r.cDimTextFontA) == 0);
    // Dimension text has its own switches and sizes but shares the range fields and range switches
    // of ordinary text.
    if (c.iDimTextWidth)
        sizeCount(n, x, e.dDimTextWidth, r.dDimTextWidth, f.cTextWidthRangeA, x.allowRanges && c.iTextWidthRange);
    if (c.iDimTextHeight)
        sizeCount(n, x, e.dDimTextHeight, r.dDimTextHeight, f.cTextHeightRangeA, x.allowRanges && c.iTextHeightRange);
}

int flatListFunc_getMatchScore(QXLIB_FLATFEATURE* member, const QXLIB_ELEMENTSYMBOLOGY* element)
{
    if (!member || !member->dialog || !element)
        return 0;
    const Feature& f = *member->dialog;
    const int      elementType = feature_getFeatureTypeBySym(element);
    // Cleared before the group and type tests, so a candidate rejected for this element does not
    // keep the score of the previous one.
    member->score = QXLIB_MATCHSCORE{};
    if ((member->iFlags & QXFEATURE_FLAG_Group) ||
        !feature_typesAreCompatible(f.iType, elementType, gSettings.config.bCheckShapesAsLinear != 0))
        return 0;

    DgnModelRefP   model = mdlModelRef_getActive();
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(nullptr, &multiScales);
    // The values are assigned in the order of Context's members. The three doubles in a row would
    // compile in any order, so keep scale, tolerance and error scale as declared.
    const Context x{f,
                    *element,
                    toolsDrawingScale_getEffective(),
                    comSymb_getGlobalErrorUors(),
                    tools_getErrorScale(model),
                    multiScales,
                    gSettings.dialog.conform.scanType.iAllowRanges != 0,
                    model};
    // Must stay a named local: it has to live until the cell checks further down have made their
    // library lookup.
    ComSymbLookupRound round(member->iLookupRound);   /* the cell libraries searched once a list */
    Count n;
    const int t = element->iElementType;
    // Counted for each candidate that gets this far, without a switch, so the total is never
    // empty. The bounds are tested before the table is read, and a type outside it is a mismatch.
    n.by(t >= 0 && t < QXFEATURE_ELMTYPES && f.checks.iElmTypes[t]);
    commonCounts(n, x);

    /* an Any Element feature is checked as the kind of its element */
    const int  kind = f.iType == QXFEATURE_TYPE_AnyElement ? elementType : f.iType;
    const bool linearOrShape = kind == QXFEATURE_TYPE_Linear || kind == QXFEATURE_TYPE_Shape;
    // From here the kind decides which groups are added. A kind with no branch below keeps only
    // the element type and common counts.
    if (kind == QXFEATURE_TYPE_Cell || kind == QXFEATURE_TYPE_Text)
        angleCounts(n, x);
    if (kind == QXFEATURE_TYPE_Cell)
        cellCounts(n, x);
    if (kind == QXFEATURE_TYPE_Text)
        textCounts(n, x, elementType);
    if (linearOrShape)
    {
        if (f.checks.iFill)
            n.by(element->iFilled == f.required.iFilled);
        if (f.checks.iFillColour)
            n.by(element->iFillColour == f.required.iFillColour);
    }
    if (kind == QXFEATURE_TYPE_Hatch)
        hatchCounts(n, x);
    if (kind == QXFEATURE_TYPE_Dimension)
        dimensionCounts(n, x);

    // The totals reach the member only here. With 3 matches and 1 mismatch, flatList_formatScore
    // gives 03 for method 0 and 75% for method 1.
    member->score.iMatches = n.matches;
    member->score.iMismatches = n.mismatches;
    member->score.iScore = 0;
    return 0;
}
