/* Merging two features (the editor's "merge selected"): the target keeps its required
   values and only widens what it accepts. */
#include "featureMerge.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <string>
#include "comSymbMatchDim.h"
#include "comSymbMatchScore.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "fteTagValues.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxLevel.h"
#include "qxMath.h"
#include "qxData.h"
#include "qxStringArray.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"

using Dialog = QXLIB_SYMBOLOGYDIALOG;
using Checks = QXLIB_SYMBOLOGYCHECKS;
using Record = QXLIB_ELEMENTSYMBOLOGY;

// Widens one feature's settings in place towards what a second, read-only feature accepts. After
// the type test, attributes with a range string go through Ranged::merge, which appends the
// other's differing value or clears the check, while the remaining ones go through dropWhen, which
// can only clear it. Element type, draft and annotation switches are then taken over where the
// other has them on, and tag sets and tag pairs are united as comma lists. The comparisons read
// the target's current checks, so a check cleared by one step counts as off in the next.
#define MERGE_RANGE_CHARS      255   /* characters a range or tag list keeps */
#define MERGE_MODEL_WILDCARDS  3
#define MERGE_TAGSET_CHARS     32
#define MERGE_TAG_CHARS        31
// The ten low bits. A difference in a higher bit of the flags is masked out, so the target keeps
// its own setting there.
#define MERGE_TEXTSTYLE_BITS   0x3FF

/* How a range string is tidied after values were appended. */
enum RangeForm
{
    // Used for names (levels, fonts, text and dimension styles): the members keep their order, and
    // nothing is sorted or gathered.
    RANGE_AS_APPENDED,
    RANGE_INTEGERS,   /* numbers 0..high gathered into ranges, other members once each */
    RANGE_DECIMALS,   /* sorted decimal ranges */
};

// N is deduced from the output array, so the limit passed on cannot disagree with the buffer.
// Callers declare the buffer one longer than the field's bytes, which leaves room for the
// terminator when a field is full.
template <size_t N>
static void toWide(wchar_t (&out)[N], const char* field, size_t bytes)
{
    symbText_fromField(out, N, field, bytes);
}

static bool textsDiffer(const char* a, const char* b)
{
    return qxStringMatch_cmpNoCaseA(a, b) != 0;
}

// The library call answers whether the two values are equal within the tolerance, hence the
// negation.
static bool differ(double a, double b, double tolerance)
{
    return !qxMath_compareDoubles(a, b, tolerance);
}

// The parameters are references to whole arrays, so sizeof yields 64. As plain pointers they would
// yield the pointer size and cut the names.
static bool stylesDiffer(const char (&a)[64], const char (&b)[64])
{
    wchar_t wa[65], wb[65];
    toWide(wa, a, sizeof a);
    toWide(wb, b, sizeof b);
    return !comSymbMatch_matchStyles(wa, wb);
}

// An empty name and the QXSYMB_STYLE_NONE text both stand for "no style".
static bool isNoStyle(const char* name)
{
    return !*name || qxStringMatch_cmpNoCaseA(name, QXSYMB_STYLE_NONE) == 0;
}

// A plain text comparison would report "" against QXSYMB_STYLE_NONE as a difference and widen the
// range for nothing, so two names that both mean no style count as equal.
static bool styleNamesDiffer(const char* a, const char* b)
{
    return textsDiffer(a, b) && !(isNoStyle(a) && isNoStyle(b));
}

/* cuts the list at its last "," so that it fits, never inside a member */
template <typename Text>
static void cutList(Text& list, size_t max)
{
    if (list.size() <= max)
        return;
    // The search starts at index max, not max - 1, because a comma at that place leaves exactly
    // max characters. With max 5, "ab,cd,ef" becomes "ab,cd"; with max 4 it becomes "ab". A list
    // whose first member is already too long becomes empty.
    size_t comma = list.rfind(typename Text::value_type(','), max);
    list.resize(comma == Text::npos ? 0 : comma);
}

static void appendMember(std::string& list, const char* item)
{
    // An empty item would leave a stray comma in the list, so it is skipped.
    if (!*item)
        return;
    if (!list.empty())
        list += ',';
    list += item;
}

/* Appends the other's value (and its own range when it has one switched on) to the range,
   then tidies the range. False, with the range left as it was, when the widened range does
   not fit: a range cut short would no longer hold the merged values. */
static bool widenRange(char (&range)[256], const char* value, const char* otherRange, RangeForm form, int high)
{
    // strnlen stops at the end of the array, so a range that fills all 256 bytes without a
    // terminator is still read within its bounds.
    std::string list(range, strnlen(range, sizeof range));
    appendMember(list, value);
    if (otherRange)
        appendMember(list, otherRange);
    /* room for the list before it is tidied */
    char work[1024] = {0};
    // ">=" keeps one byte of the zeroed buffer as the terminator that the formatting calls and the
    // assign below depend on.
    if (list.size() >= sizeof work)
        return false;
    std::memcpy(work, list.data(), list.size());
    // Both formatters rewrite the list in place and are told the size of the buffer.
    // RANGE_AS_APPENDED matches neither branch and passes through untouched.
    if (form == RANGE_INTEGERS)
        qxStringFixed_listFormatAlphaNumericRangeA(work, 0, high, true, false, int(sizeof work));
    else if (form == RANGE_DECIMALS)
        qxStringFixed_listFormatDoubleRangeA(work, false, sizeof work);
    list.assign(work);
    // The length is tested only now because tidying can shorten the list: single numbers that
    // adjoin are gathered into one range. Testing before would refuse lists that fit in the end.
    if (list.size() > MERGE_RANGE_CHARS)
        return false;
    // Clearing the whole field first removes the tail of a longer old range. With at most 255
    // characters copied, the last byte stays zero and ends the string.
    std::memset(range, 0, sizeof range);
    std::memcpy(range, list.data(), list.size());
    return true;
}

namespace {

/* One ranged attribute of the merge: its check, range switch and range string. */
struct Ranged
{
    Dialog&       target;
    const Dialog& other;
    bool          allowRanges;

    // Handles one attribute, named by pointers to its members, so the same steps serve every
    // ranged attribute. The caller has already made sure that both features check it, and works
    // out "differs" itself because each kind of value is compared in its own way. The required
    // value is never written here.
    void merge(Int32 Checks::*check, Int32 Checks::*rangeOn, char (Dialog::*range)[256], bool differs,
               const char* value, RangeForm form, int high = 0) const
    {
        if (!differs)
            return;
        // Without ranges a single required value cannot stand for two different ones, so the check
        // goes and the range string stays as it was.
        if (!allowRanges)
        {
            target.checks.*check = 0;
            return;
        }
        // The other's range string counts only while its switch is 1; with the switch off, the
        // text left in that field is ignored and only the value is appended.
        const char* otherRange = other.checks.*rangeOn == 1 ? other.*range : nullptr;
        if (!widenRange(target.*range, value, otherRange, form, high))
        {
            /* no range holds both: the attribute is no longer checked */
            target.checks.*check = 0;
            return;
        }
        // Switched on only after the range was written, so a failed widening does not turn on a
        // range that lacks the other's value.
        target.checks.*rangeOn = 1;
    }
};

}

// There are two overloads because Checks holds Int32 and UInt8 flags, and a pointer to a member of
// one type does not convert to the other.
static bool bothCheck(const Dialog& t, const Dialog& o, Int32 Checks::*check)
{
    return t.checks.*check && o.checks.*check;
}

static bool bothCheck(const Dialog& t, const Dialog& o, UInt8 Checks::*check)
{
    return t.checks.*check && o.checks.*check;
}

// Five decimals, so 2.5 is written as "2.50000". That is finer than the 0.001 at which two sizes
// count as different, so a differing value stays distinct in its range.
static void fixedText(char (&out)[64], double value)
{
    std::snprintf(out, sizeof out, "%.5lf", value);
}

// Merges the attributes that own a range string. The references r and s look into the two
// features, so r shows changes made to the target's required record during the merge. Colour and
// weight are numbers and must be turned into text first; names are passed on as they are, and
// sizes are printed as decimals.
static void rangedAttributes(Dialog& t, const Dialog& o, bool allowRanges)
{
    const Ranged ranged{t, o, allowRanges};
    const Record& r = t.required;
    const Record& s = o.required;
    char value[512];
    wchar_t wide[64];

    // The values are compared before the conversion, so the text is made only when it will be
    // used; that is why "differs" is passed as true.
    if (bothCheck(t, o, &Checks::iColour) && r.iColour != s.iColour)
    {
        qxSymb_getColourAsString(wide, int(s.iColour));
        symbText_toField(value, sizeof value, wide);
        ranged.merge(&Checks::iColour, &Checks::iColourRange, &Dialog::cColourRangeA, true, value, RANGE_INTEGERS, 256);
    }
    if (bothCheck(t, o, &Checks::iWeight) && r.iWeight != s.iWeight)
    {
        /* a ByLevel weight is shown with the weight of the target's level */
        wchar_t level[sizeof r.cLevelNameA + 1];
        toWide(level, r.cLevelNameA, sizeof r.cLevelNameA);
        unsigned levelId = 0;
        DgnModelRefP model = mdlModelRef_getActive();
        // A failed lookup, for instance of a level the active model does not have, must not leave
        // a half-set id behind, so the id is put back to 0.
        if (qxLevel_getIdFromName(&levelId, level, model, false, false) != 0)
            levelId = 0;
        qxSymb_getWeightAsMSString(wide, s.iWeight, levelId, model);
        symbText_toField(value, sizeof value, wide);
        ranged.merge(&Checks::iWeight, &Checks::iWeightRange, &Dialog::cWeightRangeA, true, value, RANGE_INTEGERS, 31);
    }
    // Line styles are tidied as integers up to 7, and a named style stays in the list as another
    // member.
    if (bothCheck(t, o, &Checks::iStyle))
        ranged.merge(&Checks::iStyle, &Checks::iStyleRange, &Dialog::cStyleRangeA,
                     stylesDiffer(r.cLineStyleA, s.cLineStyleA), s.cLineStyleA, RANGE_INTEGERS, 7);
    if (bothCheck(t, o, &Checks::iLevel))
        ranged.merge(&Checks::iLevel, &Checks::iLevelRange, &Dialog::cLevelRangeA,
                     textsDiffer(r.cLevelNameA, s.cLevelNameA), s.cLevelNameA, RANGE_AS_APPENDED);
    if (bothCheck(t, o, &Checks::iTextFont))
        ranged.merge(&Checks::iTextFont, &Checks::iFontRange, &Dialog::cFontRangeA,
                     textsDiffer(r.cFontNameA, s.cFontNameA), s.cFontNameA, RANGE_AS_APPENDED);

    char number[64];
    // The sizes differ only in their members and values, so a table drives one loop. To add a
    // size, add a row with the check, range switch and range string of the same attribute; the
    // compiler cannot notice a mismatched row.
    const struct
    {
        Int32 Checks::*check;
        Int32 Checks::*rangeOn;
        char (Dialog::*range)[256];
        double mine, theirs;
    } sizes[] = {
        {&Checks::iTextWidth, &Checks::iTextWidthRange, &Dialog::cTextWidthRangeA, r.dTextWidth, s.dTextWidth},
        {&Checks::iTextHeight, &Checks::iTextHeightRange, &Dialog::cTextHeightRangeA, r.dTextHeight, s.dTextHeight},
        {&Checks::iCellXScale, &Checks::iCellXScaleRange, &Dialog::cCellXScaleRangeA, r.scale.x, s.scale.x},
        {&Checks::iCellYScale, &Checks::iCellYScaleRange, &Dialog::cCellYScaleRangeA, r.scale.y, s.scale.y},
        {&Checks::iCellZScale, &Checks::iCellZScaleRange, &Dialog::cCellZScaleRangeA, r.scale.z, s.scale.z},
    };
    for (const auto& size : sizes)
    {
        if (!bothCheck(t, o, size.check))
            continue;
        fixedText(number, size.theirs);
        // Example: a height of 2.5 against 3 appends "3.00000" to the target's range, whereas 2.5
        // against 2.5004 lies within the tolerance and changes nothing.
        ranged.merge(size.check, size.rangeOn, size.range, differ(size.mine, size.theirs, 0.001), number,
                     RANGE_DECIMALS);
    }

    // The test stands outside the merge call because the merge may clear the check, and the flags
    // below must be adjusted in that case too.
    if (bothCheck(t, o, &Checks::iTextStyle))
    {
        ranged.merge(&Checks::iTextStyle, &Checks::iTextStyleRange, &Dialog::cTextStyleRangeA,
                     styleNamesDiffer(r.cTextStyleA, s.cTextStyleA), s.cTextStyleA, RANGE_AS_APPENDED);
        /* only the property groups both take from their style stay required */
        t.required.iTextStyleDifferences &= ~((r.iTextStyleDifferences ^ s.iTextStyleDifferences) & MERGE_TEXTSTYLE_BITS);
    }
    if (bothCheck(t, o, &Checks::iDimStyle))
        ranged.merge(&Checks::iDimStyle, &Checks::iDimStyleRange, &Dialog::cDimStyleRangeA,
                     styleNamesDiffer(r.cDimStyleA, s.cDimStyleA), s.cDimStyleA, RANGE_AS_APPENDED);
}

/* drops the target's check when both check the attribute and the condition holds */
template <typename Flag>
static void dropWhen(Dialog& t, const Dialog& o, Flag Checks::*check, bool condition)
{
    // An attribute checked by only one of the two is left as it is. Arguments are evaluated before
    // the call, so callers with a costly comparison test bothCheck themselves first.
    if (condition && bothCheck(t, o, check))
        t.checks.*check = 0;
}

// Brings a negative angle into the same turn as its positive twin: -90 becomes 270, so the two
// compare as equal.
static double positiveAngle(double angle)
{
    return angle < 0 ? angle + 360 : angle;
}

static bool anglesDiffer(double a, double b)
{
    return differ(positiveAngle(a), positiveAngle(b), 0.01);
}

/* the other's required text fails the target's patterns ("`"-separated alternatives, as
   the matcher reads them); a pattern error keeps the check */
static bool textFailsPattern(const Dialog& t, const Dialog& o)
{
    // One character more than the field gives a full field room for its terminator.
    TChar pattern[sizeof t.required.cTextA + 1], text[sizeof o.required.cTextA + 1];
    qxData_textFromCp1252Field(pattern, std::size(pattern), t.required.cTextA, sizeof t.required.cTextA);
    qxData_textFromCp1252Field(text, std::size(text), o.required.cTextA, sizeof o.required.cTextA);
    int count = 0;
    TChar** patterns = qxStringArray_fromStringAsList(pattern, &count, TEXT(" "), TEXT(" "), TEXT("`"), TEXT("\""), false);
    // No pattern list means nothing was proved to fail, so the caller keeps the check.
    if (!patterns)
        return false;
    bool matched = false;
    // Case counts only when the target checks it and asks for it. This reads the target's
    // iTextCase check, so the function has to run before that check can be dropped.
    const bool caseSensitive = t.checks.iTextCase && t.iTextCase != 0;
    // Two things must hold for a failure: the matcher ran without error, and it found no match. An
    // error alone gives false.
    const bool fails = qxStringArray_matchWithWildcards(&matched, nullptr, text, patterns, count, t.iTextWildcardLevel,
                                                        caseSensitive) == QX_SUCCESS &&
                       !matched;
    qxStringArray_free(&patterns, count);
    return fails;
}

// The target's hatch type decides which values mean anything: spacing and angle for line hatches,
// cell and scale for patterns. A difference in a value that the type does not use must not cost
// the target its check.
static void hatchAttributes(Dialog& t, const Dialog& o)
{
    const Record& r = t.required;
    const Record& s = o.required;
    const bool firstSpacing = differ(r.dHatchSpacing, s.dHatchSpacing, 0.001);
    // Covers the first spacing as well, so a case that uses both lines needs just this one flag;
    // eitherAngle works the same way.
    const bool eitherSpacing = firstSpacing || differ(r.dHatchSpacing2, s.dHatchSpacing2, 0.001);
    const bool firstAngle = anglesDiffer(r.dHatchAngle, s.dHatchAngle);
    const bool eitherAngle = firstAngle || anglesDiffer(r.dHatchAngle2, s.dHatchAngle2);
    const bool cell = textsDiffer(r.cPatternCellA, s.cPatternCellA);
    const bool scale = differ(r.dPatternScale, s.dPatternScale, 0.001);
    switch (r.biHatchType)
    {
    case QXSYMB_HATCH_HATCH:
        dropWhen(t, o, &Checks::biHatchSpacing, firstSpacing);
        dropWhen(t, o, &Checks::biHatchAngle, firstAngle);
        break;
    // A crosshatch has two sets of lines, so a difference in either set drops the check they
    // share.
    case QXSYMB_HATCH_CROSSHATCH:
        dropWhen(t, o, &Checks::biHatchSpacing, eitherSpacing);
        dropWhen(t, o, &Checks::biHatchAngle, eitherAngle);
        break;
    case QXSYMB_HATCH_AREAPATTERN:
        dropWhen(t, o, &Checks::biHatchSpacing, eitherSpacing);
        dropWhen(t, o, &Checks::biHatchAngle, firstAngle);
        dropWhen(t, o, &Checks::biPatternCell, cell);
        dropWhen(t, o, &Checks::biPatternScale, scale);
        break;
    case QXSYMB_HATCH_LINEARPATTERN:
        dropWhen(t, o, &Checks::biPatternCell, cell);
        dropWhen(t, o, &Checks::biPatternScale, scale);
        break;
    default:
        break;
    }
    // Colour, weight and style are compared whatever the hatch type is, so they stand outside the
    // switch.
    dropWhen(t, o, &Checks::biHatchColour, r.iPatternColour != s.iPatternColour);
    dropWhen(t, o, &Checks::biHatchWeight, r.iPatternWeight != s.iPatternWeight);
    dropWhen(t, o, &Checks::biHatchStyle, stylesDiffer(r.cPatternStyleA, s.cPatternStyleA));
}

// Compares the dimension settings one by one. Lengths use a small tolerance, names ignore case,
// line styles go through the style matcher, and codes must be equal.
static void dimensionAttributes(Dialog& t, const Dialog& o)
{
    const Record& r = t.required;
    const Record& s = o.required;
    dropWhen(t, o, &Checks::iDimStackOffset, differ(r.dDimStackOffset, s.dDimStackOffset, 0.01));
    dropWhen(t, o, &Checks::iDimExtensionLines, r.bDimExtensionLines != s.bDimExtensionLines);
    // The look of extension lines matters only if the target requires them; without them,
    // differing colours or offsets leave the checks alone.
    if (r.bDimExtensionLines)
    {
        dropWhen(t, o, &Checks::iDimExtColour, r.iDimExtensionColour != s.iDimExtensionColour);
        dropWhen(t, o, &Checks::iDimExtWeight, r.iDimExtensionWeight != s.iDimExtensionWeight);
        dropWhen(t, o, &Checks::iDimExtStyle, stylesDiffer(r.cDimExtensionStyleA, s.cDimExtensionStyleA));
        dropWhen(t, o, &Checks::iDimExtOffset, differ(r.dDimExtensionOffset, s.dDimExtensionOffset, 0.001));
        dropWhen(t, o, &Checks::iDimExtExtension, differ(r.dDimExtensionExtend, s.dDimExtensionExtend, 0.001));
    }
    dropWhen(t, o, &Checks::iDimTerminatorFit, r.iDimTerminatorOrientation != s.iDimTerminatorOrientation);
    dropWhen(t, o, &Checks::iDimArrowHead, r.iDimArrowhead != s.iDimArrowhead);
    dropWhen(t, o, &Checks::iDimTermWidth, differ(r.dDimTerminatorWidth, s.dDimTerminatorWidth, 0.001));
    dropWhen(t, o, &Checks::iDimTermHeight, differ(r.dDimTerminatorHeight, s.dDimTerminatorHeight, 0.001));
    dropWhen(t, o, &Checks::iDimMinLeader, differ(r.dDimTerminatorMinLeader, s.dDimTerminatorMinLeader, 0.001));
    dropWhen(t, o, &Checks::iDimTermColour, r.iDimTerminatorColour != s.iDimTerminatorColour);
    dropWhen(t, o, &Checks::iDimTermWeight, r.iDimTerminatorWeight != s.iDimTerminatorWeight);
    dropWhen(t, o, &Checks::iDimTermStyle, stylesDiffer(r.cDimTerminatorStyleA, s.cDimTerminatorStyleA));
    // The rows hold references, so the symbol structures are not copied. They stay valid because
    // both records outlive the loop.
    const struct
    {
        Int32 Checks::*check;
        const QXLIB_TERMINATORSYMBOL &mine, &theirs;
    } symbols[] = {{&Checks::iDimSymArrow, r.dimArrowSymbol, s.dimArrowSymbol},
                   {&Checks::iDimSymStroke, r.dimStrokeSymbol, s.dimStrokeSymbol},
                   {&Checks::iDimSymOrigin, r.dimOriginSymbol, s.dimOriginSymbol},
                   {&Checks::iDimSymDot, r.dimDotSymbol, s.dimDotSymbol},
                   {&Checks::iDimSymNote, r.dimNoteSymbol, s.dimNoteSymbol}};
    // The outer bothCheck avoids a symbol comparison whose result dropWhen would discard. The
    // match result is negated because dropWhen wants to know about a difference.
    for (const auto& symbol : symbols)
        if (bothCheck(t, o, symbol.check))
            dropWhen(t, o, symbol.check,
                     !comSymbMatch_dimensionSymbol(&symbol.mine, &symbol.theirs, nullptr, nullptr, nullptr));
    dropWhen(t, o, &Checks::iDimTextOrient, r.iDimTextOrientation != s.iDimTextOrientation);
    dropWhen(t, o, &Checks::iDimJustification, r.iDimTextJustification != s.iDimTextJustification);
    dropWhen(t, o, &Checks::iDimTextFrame, r.iDimTextFrame != s.iDimTextFrame);
    dropWhen(t, o, &Checks::iDimNotesFrame, r.iDimNotesFrame != s.iDimNotesFrame);
    dropWhen(t, o, &Checks::iDimLeftMargin, differ(r.dDimTextMargin, s.dDimTextMargin, 0.001));
    dropWhen(t, o, &Checks::iDimLowerMargin, differ(r.dDimTextVerticalMargin, s.dDimTextVerticalMargin, 0.001));
    dropWhen(t, o, &Checks::iDimTextFont, textsDiffer(r.cDimTextFontA, s.cDimTextFontA));
    dropWhen(t, o, &Checks::iDimTextColour, r.iDimTextColour != s.iDimTextColour);
    dropWhen(t, o, &Checks::iDimTextWeight, r.iDimTextWeight != s.iDimTextWeight);
    dropWhen(t, o, &Checks::iDimTextWidth, differ(r.dDimTextWidth, s.dDimTextWidth, 0.001));
    dropWhen(t, o, &Checks::iDimTextHeight, differ(r.dDimTextHeight, s.dDimTextHeight, 0.001));
    dropWhen(t, o, &Checks::iDimTextLocation, r.iDimTextLocation != s.iDimTextLocation);
}

// Handles the attributes that have no range string, so a difference can only end the check. The
// order matters in one place: the text pattern is judged before the check on text case can be
// dropped.
static void otherAttributes(Dialog& t, const Dialog& o)
{
    const Record& r = t.required;
    const Record& s = o.required;
    // The colour value counts only when both texts have a colour of their own. With both flags 0,
    // colours 3 and 5 are no difference; with both flags 1 they are.
    dropWhen(t, o, &Checks::iTextColour,
             r.iTextColourDiffers != s.iTextColourDiffers || (r.iTextColourDiffers && r.iTextColour != s.iTextColour));
    dropWhen(t, o, &Checks::iCellName, textsDiffer(r.cCellNameA, s.cCellNameA));
    dropWhen(t, o, &Checks::iFill, r.iFilled != s.iFilled);
    dropWhen(t, o, &Checks::iFillColour, r.iFillColour != s.iFillColour);
    dropWhen(t, o, &Checks::iLineSpacing,
             differ(r.dLineSpacing, s.dLineSpacing, 0.001) || r.iLineSpacingType != s.iLineSpacingType);
    dropWhen(t, o, &Checks::iXAngle, differ(r.dAngleX, s.dAngleX, 0.25));
    dropWhen(t, o, &Checks::iYAngle, differ(r.dAngleY, s.dAngleY, 0.25));
    dropWhen(t, o, &Checks::iAngle, differ(r.dAngleZ, s.dAngleZ, 0.25));
    dropWhen(t, o, &Checks::iCellType, r.iGraphicCell != s.iGraphicCell);
    dropWhen(t, o, &Checks::iCellLibrary, textsDiffer(r.cCellLibraryA, s.cCellLibraryA));
    /* what these check depends on one cell definition: no common value */
    for (Int32 Checks::*always : {&Checks::iCellLevelChecksum, &Checks::iCellLibraryDate, &Checks::iCellLibraryChecksum,
                                  &Checks::iIgnoreItemTypes, &Checks::iCellTags, &Checks::iDataFieldCount,
                                  &Checks::iDataFields})
        dropWhen(t, o, always, true);
    // A different match mode is enough to drop the check, and the patterns are then not tried.
    // This must come before the iTextCase line below, since the pattern test reads that check to
    // decide about case.
    if (bothCheck(t, o, &Checks::iTextString))
        dropWhen(t, o, &Checks::iTextString, t.checks.iTextMatch != o.checks.iTextMatch || textFailsPattern(t, o));
    dropWhen(t, o, &Checks::iTextCase, t.iTextCase != o.iTextCase);
    // Justification is not compared: as soon as the other feature checks it, the target stops
    // doing so.
    if (o.checks.iTextJust)
        t.checks.iTextJust = 0;
    dropWhen(t, o, &Checks::iTextSlant, differ(r.dSlant, s.dSlant, 0.1));
    // The mask leaves just the annotation bit, so differences in other cell flags do not count.
    dropWhen(t, o, &Checks::iAnnotationCell, ((r.iCellFlags ^ s.iCellFlags) & QXSYMB_CELL_ANNOTATION) != 0);

    dimensionAttributes(t, o);
    hatchAttributes(t, o);

    dropWhen(t, o, &Checks::iClass, r.iClass != s.iClass);
    dropWhen(t, o, &Checks::iLineStyleScale, differ(r.dLineStyleScale, s.dLineStyleScale, 0.001));
    dropWhen(t, o, &Checks::iUserData, r.iAttributeId != s.iAttributeId);
    // The contents are compared in the target's match mode, and only when both check them.
    if (bothCheck(t, o, &Checks::iUserDataContents))
        dropWhen(t, o, &Checks::iUserDataContents,
                 !comSymb_matchUserDataContents(r.cUserData, r.iUserDataLength, s.cUserData, s.iUserDataLength,
                                                r.iUserDataMatchMode, nullptr));
    dropWhen(t, o, &Checks::iGraphicGroup, r.iGraphicGroup != s.iGraphicGroup);
    // The target's field is read as a list of names with wildcards, and the other's as one name
    // looked up in it. A different text therefore keeps the check as long as the target's list
    // covers it.
    if (bothCheck(t, o, &Checks::iModelName))
    {
        wchar_t list[sizeof r.cModelNameA + 1], name[sizeof s.cModelNameA + 1];
        toWide(list, r.cModelNameA, sizeof r.cModelNameA);
        toWide(name, s.cModelNameA, sizeof s.cModelNameA);
        dropWhen(t, o, &Checks::iModelName, !qxDgnFile_isFileNameModelNameInList(name, list, MERGE_MODEL_WILDCARDS));
    }
    // The limit is an upper bound, so only a target that allows less than the other is too strict:
    // 100 against 250 drops the check, 250 against 100 keeps it. The target's own switch decides
    // whether memory or component count is compared, for both sides.
    if (bothCheck(t, o, &Checks::iMaxSize))
    {
        const bool memory = t.checks.biMaxSizeByMemory != 0;
        const double mine = memory ? r.dMemorySizeKB : r.dComponentCount;
        const double theirs = memory ? s.dMemorySizeKB : s.dComponentCount;
        dropWhen(t, o, &Checks::iMaxSize, mine < theirs);
    }
    // The counts are doubles, and a gap below one whole set is taken as equal: 3 and 3.5 agree, 3
    // and 4 do not.
    dropWhen(t, o, &Checks::biTagCount,
             r.iTagSetCountOperator != s.iTagSetCountOperator || std::fabs(r.dTagSetCount - s.dTagSetCount) >= 1);
    dropWhen(t, o, &Checks::biTagSymbology, textsDiffer(r.cTagSymbologyA, s.cTagSymbologyA));
    dropWhen(t, o, &Checks::biTagMacro, textsDiffer(r.cTagMacroA, s.cTagMacroA));
    dropWhen(t, o, &Checks::biTagValues, textsDiffer(r.cTagValuesA, s.cTagValuesA));
}

/* ---- tag lists (comma lists, double quotes grouping) ---- */

static void appendQuoted(std::wstring& list, const wchar_t* item)
{
    if (!list.empty())
        list += L',';
    // A name with a comma is put in quotes, or it would be read back as two members: a,b is stored
    // as "a,b" with its quotes.
    if (std::wcschr(item, L','))
        (list += L'"') += item, list += L'"';
    else
        list += item;
}

// Adds the other's set names that the target lacks, in their order. It works on wide copies and
// writes the field back once at the end.
static void mergeTagSets(Dialog& t, const Dialog& o)
{
    wchar_t mine[sizeof t.required.cTagSetsA + 1], theirs[sizeof o.required.cTagSetsA + 1];
    toWide(mine, t.required.cTagSetsA, sizeof t.required.cTagSetsA);
    toWide(theirs, o.required.cTagSetsA, sizeof o.required.cTagSetsA);
    std::wstring list(mine);
    wchar_t name[MERGE_RANGE_CHARS + 1], member[MERGE_RANGE_CHARS + 1];
    for (const wchar_t* p = theirs; qxStringToken_nextListMember(&p, name, MERGE_RANGE_CHARS, L",");)
    {
        if (!*name)
            continue;
        // The search runs over the list as grown so far, so a name given twice by the other
        // feature is added once. The comparison is exact, including case.
        bool found = false;
        for (const wchar_t* q = list.c_str();
             !found && qxStringToken_nextListMember(&q, member, MERGE_RANGE_CHARS, L",");)
            found = std::wcscmp(member, name) == 0;
        if (found)
            continue;
        // The name is tried on a copy because quotes and comma add to its length; the real list is
        // replaced only when the result fits.
        std::wstring longer = list;
        appendQuoted(longer, name);
        if (longer.size() > MERGE_RANGE_CHARS)
            break;   /* the list is full: no name is cut */
        list = longer;
    }
    symbText_toField(t.required.cTagSetsA, sizeof t.required.cTagSetsA, list.c_str());
}

static void mergeTags(Dialog& t, const Dialog& o)
{
    wchar_t mine[sizeof t.required.cTagNamesA + 1], theirs[sizeof o.required.cTagNamesA + 1];
    toWide(mine, t.required.cTagNamesA, sizeof t.required.cTagNamesA);
    toWide(theirs, o.required.cTagNamesA, sizeof o.required.cTagNamesA);
    // Three cases need no change: both lists are the same, the target already takes all tags, or
    // the other has none to add.
    if (std::wcscmp(mine, theirs) == 0 || std::wcscmp(mine, L"<ALL>") == 0 || std::wcscmp(theirs, L"<NONE>") == 0)
        return;
    std::wstring list;
    if (std::wcscmp(theirs, L"<ALL>") == 0)
        list = L"<ALL>";
    else
    {
        /* "<NONE>" holds no pair: the other's pairs replace it */
        if (std::wcscmp(mine, L"<NONE>") != 0)
            list = mine;
        wchar_t set[MERGE_TAGSET_CHARS + 1], tag[MERGE_TAG_CHARS + 1];
        // The list alternates set and tag, so each round takes two members and both reads advance
        // the same pointer.
        for (const wchar_t* p = theirs; qxStringToken_nextListMember(&p, set, MERGE_TAGSET_CHARS, L",");)
        {
            // A set name without a tag after it forms no pair and ends the reading.
            if (!qxStringToken_nextListMember(&p, tag, MERGE_TAG_CHARS, L","))
                break;
            // The lookup is done on the list being built, so a repeated pair is added once.
            if (fteDialog_findTagPairIndex(set, tag, list.c_str()) >= 0)
                continue;
            appendQuoted(list, set);
            appendQuoted(list, tag);
        }
        cutList(list, MERGE_RANGE_CHARS);
    }
    symbText_toField(t.required.cTagNamesA, sizeof t.required.cTagNamesA, list.c_str());
}

int featureMerge_mergeTwoFeatures(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* other, bool allowRanges)
{
    // Tested before anything is written, so a refused merge leaves the target as it was.
    if (!target || !other ||
        !feature_typesAreCompatible(target->iType, other->iType, gSettings.config.bCheckShapesAsLinear != 0))
        return QX_ERROR;
    Dialog& t = *target;
    const Dialog& o = *other;

    // allowRanges reaches only this step; the tag lists further down are united whatever its
    // value.
    rangedAttributes(t, o, allowRanges);
    otherAttributes(t, o);

    /* switches that only add what the target accepts */
    for (int i = 0; i < QXFEATURE_ELMTYPES; ++i)
        if (o.checks.iElmTypes[i])
            t.checks.iElmTypes[i] = o.checks.iElmTypes[i];
    for (Int32 Checks::*added : {&Checks::iDraftByRanges, &Checks::iAnnotationScaleLock, &Checks::iAnnotationScale})
        if (o.checks.*added)
            t.checks.*added = o.checks.*added;

    // Tag sets and tag pairs are separate lists with separate checks. A list checked by just one
    // of the features is not merged.
    if (bothCheck(t, o, &Checks::biTagSets))
        mergeTagSets(t, o);
    if (bothCheck(t, o, &Checks::biTags))
        mergeTags(t, o);
    return QX_SUCCESS;
}
