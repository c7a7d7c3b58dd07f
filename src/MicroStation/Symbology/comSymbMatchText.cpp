/* Text matching and the text-style property groups. */
#include "comSymbMatchText.h"
#include <cctype>
#include <cmath>
#include <cstring>
#include <cwchar>
#include "comSymbDiff.h"
#include "comSymbMatchScore.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "mdlTextStyle.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxStringArray.h"
#include "qxStringMatch.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "qxTextStyle.h"

namespace {
/* switches of the 32-bit flag word */
constexpr UInt32 FLAG_OVERLINE         = 0x1;
constexpr UInt32 FLAG_BOLD             = 0x8000;
constexpr UInt32 FLAG_UNDERLINE_2      = 0x10000;
constexpr UInt32 FLAG_OVERLINE_2       = 0x20000;
constexpr UInt32 FLAG_OVERRIDES        = 0x40000;
constexpr UInt32 FLAG_JUST             = 0x100000;
constexpr UInt32 FLAG_COLOUR           = 0x200000;
constexpr UInt32 FLAG_CHARSPACING      = 0x400000;
// The two bits together hold one number from 0 to 3, so they are compared and copied as a unit;
// lineSpacingType shifts them down when the number itself is needed.
constexpr UInt32 FLAG_LINESPACINGTYPE  = 0x1800000;   /* bits 23 and 24 */
constexpr int    LINESPACINGTYPE_SHIFT = 23;
constexpr UInt32 FLAG_MISC_COMPARED    = 0x18000000;  /* bits 27 and 28 */
// Takes in the two bits of FLAG_MISC_COMPARED and eleven more. Copying the misc group therefore
// carries over switches that the misc comparator does not look at.
constexpr UInt32 FLAG_MISC_COPIED      = 0x7E | 0x80000 | 0x7E000000;   /* bits 1-6, 19, 25-30 */
// Joins FLAG_OVERLINE, FLAG_UNDERLINE_2 and FLAG_OVERLINE_2. The remaining switch of the group,
// FLAG2_UNDERLINE, sits in the second flag word and has to be copied separately.
constexpr UInt32 FLAG_UNDERLINE_COPIED = 0x30001;

/* switches of the 16-bit second flag word */
constexpr UInt16 FLAG2_CHARSPACING     = 0x1;
constexpr UInt16 FLAG2_CHARSPACING_2   = 0x2;
constexpr UInt16 FLAG2_UNDERLINE       = 0x4;
constexpr UInt16 FLAG2_SLANT           = 0x8;
constexpr UInt16 FLAG2_MISC_COMPARED   = 0x800;
// Only bit 11 of these is also compared, through FLAG2_MISC_COMPARED.
constexpr UInt16 FLAG2_MISC_COPIED     = 0x930;        /* bits 4, 5, 8, 11 */
constexpr UInt16 FLAG2_FONTSTYLE_A     = 0x2000;
constexpr UInt16 FLAG2_FONTSTYLE_B     = 0x1000;
// Equals FLAG2_SLANT, FLAG2_FONTSTYLE_A and FLAG2_FONTSTYLE_B together, because the slant group
// covers the font style switches too.
constexpr UInt16 FLAG2_SLANT_COPIED    = 0x3008;
constexpr UInt16 FLAG2_STYLEID         = 0x8000;

/* every override flag of a group, by word */
struct GroupOverrides
{
    Int32  group;
    UInt16 words[3];
};
// No bit appears in two rows, so clearing one group's flags leaves the overrides of the other
// groups alone. A new row must keep to that. Some bits listed here are not tested by any
// comparator below, but they are still set and cleared with their group.
constexpr GroupOverrides GROUP_OVERRIDES[] = {
    {COMSYMB_TEXTSTYLE_FONT, {0x0003, 0, 0}},
    {COMSYMB_TEXTSTYLE_SIZE, {0x000C, 0, 0}},
    {COMSYMB_TEXTSTYLE_LINESPACING, {0x0020, 0, 0}},
    {COMSYMB_TEXTSTYLE_COLOUR, {0, 0, 0x0050}},
    {COMSYMB_TEXTSTYLE_SLANT, {0x8010, 0x0007, 0}},
    {COMSYMB_TEXTSTYLE_CHARSPACING, {0x0040, 0x0008, 0x0820}},
    {COMSYMB_TEXTSTYLE_JUST, {0x0600, 0, 0x0080}},
    {COMSYMB_TEXTSTYLE_UNDERLINE, {0x6180, 0xFC00, 0x000C}},
    {COMSYMB_TEXTSTYLE_MISC, {0x1000, 0x03F0, 0x0603}},
    {COMSYMB_TEXTSTYLE_LINESPACINGTYPE, {0, 0, 0x0100}},
};

/* A parameter with an override flag agrees unless the element overrides it with another value. */
template <class T> bool agrees(const TextParamWide* element, int word, UInt16 flag, T style, T own)
{
    // When the flag is clear the element's own value is ignored, since the style governs that
    // parameter; two different values then still count as agreement.
    return !(element->overrides[word] & flag) || style == own;
}

// Serves the cases where one flag guards several comparisons or a distance with a tolerance, which
// the exact test in agrees cannot express.
bool overridden(const TextParamWide* element, int word, UInt16 flag)
{
    return (element->overrides[word] & flag) != 0;
}

// The element's value goes first and the style's second, and the comparators keep to this order.
bool sameDistance(double element, double style, double errorScale, double tolerance, DgnModelRefP model)
{
    return comSymb_matchTwoDoublesByModel(element, style, tolerance, errorScale, model, nullptr, nullptr, false);
}

// Flags of 0x1000000 have only bit 24 set, which gives type 2; both bits set give 3, the type
// whose spacing is not converted between units.
int lineSpacingType(const TextParamWide* params)
{
    return int((params->flags & FLAG_LINESPACINGTYPE) >> LINESPACINGTYPE_SHIFT);
}

// Bits outside the given set keep their old value, and inside it a clear source bit also clears
// the target. With to 0x8001, from 0x2 and bits 0x8000 the result is 0x1. The 16-bit overload
// casts back because the operands are promoted to int.
void copyBits(UInt32& to, UInt32 from, UInt32 bits) { to = (to & ~bits) | (from & bits); }
void copyBits(UInt16& to, UInt16 from, UInt16 bits) { to = UInt16((to & ~bits) | (from & bits)); }

/* The outcome bookkeeping of one comparison. */
struct Outcome
{
    wchar_t**               differences;
    QXLIB_SYMBOLOGYCHECKS*  flags;
    // Makes mismatch ask its caller to end the comparison at the first failure.
    bool                    stopAtFirst;
    QXLIB_MATCHSCORE*       score;
    // Starts true and is only ever lowered, so one failed check decides the outcome whatever
    // passes afterwards.
    bool                    result = true;

    // Adding one to the weight lets a weight of 0 still count once. With weight 2 and the default
    // points, iMatches grows by 3 and iScore by 300. Callers pass 99 points when a value was found
    // through a range rather than by equality.
    void matched(int weight, int points = 100)
    {
        if (score)
        {
            score->iMatches += weight + 1;
            score->iScore += points * (weight + 1);
        }
    }
    // Raises the mismatch count and adds the partial score, but leaves the result and the flags
    // alone. Callers can thus score a disagreement without failing the comparison, as the string
    // check does when iTextMatch is off.
    void counted(int weight, int partial)
    {
        if (score)
        {
            score->iMismatches += weight + 1;
            score->iScore += partial * (weight + 1);
        }
    }
    /* flag and text, then the stop (true), then the counts */
    template <class F> bool mismatch(F QXLIB_SYMBOLOGYCHECKS::*flag, const wchar_t* text, int partial, int weight = 0)
    {
        result = false;
        if (flags)
            flags->*flag = 1;
        if (text)
            appendDifference(differences, text);
        // The stop comes before the counting, so a comparison that ends at its first failure does
        // not put that failure into the score.
        if (stopAtFirst)
            return true;
        counted(weight, partial);
        return false;
    }
};

/* an 8-bit record field as wide text */
template <size_t N> void wide(wchar_t (&out)[N], const char* field, size_t fieldBytes)
{
    // The output size is deduced from the array, so callers must pass a real array and not a
    // pointer.
    symbText_fromField(out, N, field, fieldBytes);
}

/* The parts of the style-property check: one check each, labels of the disagreeing ones. */
struct PropertyTally
{
    QXLIB_SYMBOLOGYCHECKS* flags;
    // Set when the caller wants nothing but the verdict; the first disagreeing part then ends the
    // check without building labels.
    bool                   firstEnds;
    // Together with agreeing this yields the percentage reported at the end, so each part must
    // pass through part exactly once.
    int                    examined = 0;
    int                    agreeing = 0;
    bool                   differs = false;
    // Holds the disagreeing labels joined by commas. The fourteen labels in use need 133
    // characters even when all of them disagree; longer or additional labels have to stay within
    // this size.
    wchar_t                labels[256] = {0};

    /* false when the check ends here */
    bool part(bool agree, const wchar_t* label, Int32 QXLIB_SYMBOLOGYCHECKS::*flag = nullptr)
    {
        ++examined;
        if (agree)
        {
            ++agreeing;
            return true;
        }
        differs = true;
        if (firstEnds)
            return false;
        // The new label is written at the current end of the list, and an empty list gets no
        // leading comma.
        size_t n = std::wcslen(labels);
        std::swprintf(labels + n, std::size(labels) - n, n ? L", %ls" : L"%ls", label);
        // The group's own flag is raised here only for parts that name one; the caller raises
        // iTextStyleOverrides once for all parts.
        if (flag && flags)
            flags->*flag = 1;
        return true;
    }
};

} // namespace

/*----------------------------------------------------------------------------------
  Group comparators
----------------------------------------------------------------------------------*/
bool comSymbMatch_textParamsUnderline(const TextParamWide* S, const TextParamWide* E, double errorScale,
                                      double tolerance, DgnModelRefP model)
{
    // Without both parameter sets there is nothing to agree on, so the group comparators report
    // false, which their callers treat as a disagreement.
    if (!S || !E)
        return false;
    // Each switch and value counts only if the element overrides it, each under its own flag. The
    // offset has no such test and is compared in every case, within the tolerance.
    return agrees(E, 0, 0x2000, S->flags2 & FLAG2_UNDERLINE, E->flags2 & FLAG2_UNDERLINE) &&
           agrees(E, 2, 0x8, S->flags & FLAG_UNDERLINE_2, E->flags & FLAG_UNDERLINE_2) &&
           agrees(E, 1, 0x1000, S->underline[0], E->underline[0]) &&
           agrees(E, 1, 0x400, S->underline[1], E->underline[1]) &&
           agrees(E, 1, 0x800, S->underline[2], E->underline[2]) &&
           sameDistance(E->underlineOffset, S->underlineOffset, errorScale, tolerance, model);
}

bool comSymbMatch_textParamsOverline(const TextParamWide* S, const TextParamWide* E, double errorScale,
                                     double tolerance, DgnModelRefP model)
{
    if (!S || !E)
        return false;
    // Works like the underline comparator with its own flags, but both overline switches are in
    // the 32-bit word, whereas one of the underline switches is in flags2.
    return agrees(E, 0, 0x4000, S->flags & FLAG_OVERLINE, E->flags & FLAG_OVERLINE) &&
           agrees(E, 2, 0x4, S->flags & FLAG_OVERLINE_2, E->flags & FLAG_OVERLINE_2) &&
           agrees(E, 1, 0x8000, S->overline[0], E->overline[0]) &&
           agrees(E, 1, 0x2000, S->overline[1], E->overline[1]) &&
           agrees(E, 1, 0x4000, S->overline[2], E->overline[2]) &&
           sameDistance(E->overlineOffset, S->overlineOffset, errorScale, tolerance, model);
}

// The tolerance arguments stay unnamed because both values must be exactly equal once they are
// overridden.
bool comSymbMatch_textParamsJust(const TextParamWide* S, const TextParamWide* E, double, double, DgnModelRefP)
{
    if (!S || !E)
        return false;
    return agrees(E, 0, 0x200, S->just, E->just) && agrees(E, 2, 0x80, S->flags & FLAG_JUST, E->flags & FLAG_JUST);
}

bool comSymbMatch_textParamsCharSpacing(const TextParamWide* S, const TextParamWide* E, double errorScale,
                                        double tolerance, DgnModelRefP model)
{
    if (!S || !E)
        return false;
    // One override flag covers both the distance and its switch, so either of them differing is
    // enough to fail. The second spacing and the two remaining switches have flags of their own.
    if (overridden(E, 0, 0x40) &&
        (!sameDistance(E->charSpacing, S->charSpacing, errorScale, tolerance, model) ||
         (S->flags2 & FLAG2_CHARSPACING) != (E->flags2 & FLAG2_CHARSPACING)))
        return false;
    if (overridden(E, 2, 0x20) && !sameDistance(E->spacing2, S->spacing2, errorScale, tolerance, model))
        return false;
    return agrees(E, 2, 0x800, S->flags & FLAG_CHARSPACING, E->flags & FLAG_CHARSPACING) &&
           agrees(E, 1, 0x8, S->flags2 & FLAG2_CHARSPACING_2, E->flags2 & FLAG2_CHARSPACING_2);
}

bool comSymbMatch_textParamsSlant(const TextParamWide* S, const TextParamWide* E, double errorScale, double tolerance,
                                  DgnModelRefP model)
{
    if (!S || !E)
        return false;
    // Without the override flag neither the slant value nor its switch is looked at; with it, both
    // have to agree.
    return !overridden(E, 0, 0x10) || (sameDistance(E->slant, S->slant, errorScale, tolerance, model) &&
                                       (S->flags2 & FLAG2_SLANT) == (E->flags2 & FLAG2_SLANT));
}

bool comSymbMatch_textParamsBold(const TextParamWide* S, const TextParamWide* E, double, double, DgnModelRefP)
{
    if (!S || !E)
        return false;
    return agrees(E, 1, 0x1, S->flags & FLAG_BOLD, E->flags & FLAG_BOLD);
}

bool comSymbMatch_textParamsFontStyle(const TextParamWide* S, const TextParamWide* E, double, double, DgnModelRefP)
{
    if (!S || !E)
        return false;
    return agrees(E, 1, 0x2, S->flags2 & FLAG2_FONTSTYLE_A, E->flags2 & FLAG2_FONTSTYLE_A) &&
           agrees(E, 1, 0x4, S->flags2 & FLAG2_FONTSTYLE_B, E->flags2 & FLAG2_FONTSTYLE_B);
}

bool comSymbMatch_textParamsLineSpacing(const TextParamWide* S, const TextParamWide* E, double factor,
                                        double errorScale, double tolerance, DgnModelRefP model)
{
    if (!S || !E)
        return false;
    // The factor brings the style's spacing into the element's units before comparing. A style
    // spacing of 2.5 with a factor of 1000 is checked against 2500 on the element. Callers whose
    // values share a unit pass 1.
    return !overridden(E, 0, 0x20) || sameDistance(E->lineSpacing, factor * S->lineSpacing, errorScale, tolerance, model);
}

bool comSymbMatch_textParamsLineSpacingType(const TextParamWide* S, const TextParamWide* E, double, double,
                                            DgnModelRefP)
{
    if (!S || !E)
        return false;
    return agrees(E, 2, 0x100, S->flags & FLAG_LINESPACINGTYPE, E->flags & FLAG_LINESPACINGTYPE);
}

// Either side may supply the size record: the property check passes the style's size with the
// element's value, and the mask search passes the element's size with the style's value. A null
// record counts as a disagreement.
bool comSymbMatch_textSizeWidth(const TextSizeParam* size, double value, double errorScale, double tolerance,
                                DgnModelRefP model)
{
    return size && sameDistance(value, size->width, errorScale, tolerance, model);
}

bool comSymbMatch_textSizeHeight(const TextSizeParam* size, double value, double errorScale, double tolerance,
                                 DgnModelRefP model)
{
    return size && sameDistance(value, size->height, errorScale, tolerance, model);
}

bool comSymbMatch_textParamsColour(const TextParamWide* S, const TextParamWide* E, UInt32 colour, double, double,
                                   DgnModelRefP)
{
    if (!S || !E)
        return false;
    // The colour handed in, not S->color, is what E->color is held against, and only when the
    // element overrides it.
    if (!agrees(E, 2, 0x10, colour, E->color))
        return false;
    // The switch is tested in one direction only. If the style has it clear, the group agrees
    // whatever the element holds; if the style has it set, an overriding element must have it set
    // as well.
    return !(S->flags & FLAG_COLOUR) || agrees(E, 2, 0x40, S->flags & FLAG_COLOUR, E->flags & FLAG_COLOUR);
}

bool comSymbMatch_textParamsFont(const TextParamWide* S, const TextParamWide* E, double, double, DgnModelRefP)
{
    if (!S || !E)
        return false;
    return agrees(E, 0, 0x1, S->font, E->font) && agrees(E, 0, 0x2, S->font2, E->font2);
}

bool comSymbMatch_textParamsMisc(const TextParamWide* S, const TextParamWide* E, double errorScale, double tolerance,
                                 DgnModelRefP model)
{
    if (!S || !E)
        return false;
    // These switches are compared before any override flag is consulted, so a difference here
    // fails the group even on an element without overrides.
    if ((S->flags2 & FLAG2_MISC_COMPARED) != (E->flags2 & FLAG2_MISC_COMPARED) ||
        (S->flags & FLAG_MISC_COMPARED) != (E->flags & FLAG_MISC_COMPARED))
        return false;
    if (!agrees(E, 1, 0x100, S->further[0], E->further[0]) || !agrees(E, 1, 0x80, S->further[1], E->further[1]) ||
        !agrees(E, 1, 0x20, S->further[2], E->further[2]) || !agrees(E, 1, 0x40, S->further[3], E->further[3]))
        return false;
    // Both numbers of a pair share one override flag, and the pair agrees only if each number
    // does.
    auto samePair = [&](int i) {
        return sameDistance(E->offsetPairs[i][0], S->offsetPairs[i][0], errorScale, tolerance, model) &&
               sameDistance(E->offsetPairs[i][1], S->offsetPairs[i][1], errorScale, tolerance, model);
    };
    // The flags of the two pairs lie in different override words, so the pair index cannot be used
    // to find the flag.
    if ((overridden(E, 2, 0x1) && !samePair(0)) || (overridden(E, 1, 0x200) && !samePair(1)))
        return false;
    // The two distances are compared without an override test, as the underline and overline
    // offsets are.
    return sameDistance(E->distances[0], S->distances[0], errorScale, tolerance, model) &&
           sameDistance(E->distances[1], S->distances[1], errorScale, tolerance, model);
}

/*----------------------------------------------------------------------------------
  The element against its style
----------------------------------------------------------------------------------*/
bool comSymbMatch_textStyleProperties(Int32 mask, const QXLIB_ELEMENTSYMBOLOGY* element, const TextParamWide* S,
                                      const TextSizeParam* styleSize, const TextParamWide* E, wchar_t** differences,
                                      QXLIB_SYMBOLOGYCHECKS* flags, double errorScale, double tolerance,
                                      DgnModelRefP model, int* partial)
{
    // Set before the early return, so a call with an empty mask or a null input reports full
    // agreement in the score as well as in the result.
    if (partial)
        *partial = 100;
    if (!mask || !element || !S || !E)
        return true;
    // Stopping at the first disagreement is allowed only if differences, flags and partial are all
    // null. Any of these outputs needs the remaining groups to be examined too.
    PropertyTally t{flags, !differences && !flags && !partial};
    const double es = errorScale, tol = tolerance;
    // Line spacing matters only on text nodes. On other elements the two line spacing parts are
    // still examined but count as agreeing, which raises the percentage.
    const bool node = element->bTextNode != 0;

    if (mask & COMSYMB_TEXTSTYLE_UNDERLINE)
    {
        if (!t.part(comSymbMatch_textParamsUnderline(S, E, es, tol, model), L"underline") ||
            !t.part(comSymbMatch_textParamsOverline(S, E, es, tol, model), L"overline"))
            return false;
    }
    if ((mask & COMSYMB_TEXTSTYLE_JUST) && !t.part(comSymbMatch_textParamsJust(S, E, es, tol, model), L"just"))
        return false;
    if ((mask & COMSYMB_TEXTSTYLE_CHARSPACING) &&
        !t.part(comSymbMatch_textParamsCharSpacing(S, E, es, tol, model), L"char spacing"))
        return false;
    if (mask & COMSYMB_TEXTSTYLE_SLANT)
    {
        if (!t.part(comSymbMatch_textParamsSlant(S, E, es, tol, model), L"slant") ||
            !t.part(comSymbMatch_textParamsBold(S, E, es, tol, model), L"bold") ||
            !t.part(comSymbMatch_textParamsFontStyle(S, E, es, tol, model), L"font style"))
            return false;
    }
    if (mask & COMSYMB_TEXTSTYLE_LINESPACING)
    {
        /* the style's spacing came in master units, unless it goes by the scale */
        double factor = lineSpacingType(S) == 3 ? 1 : qxDgnFile_getUors();
        if (!t.part(!node || comSymbMatch_textParamsLineSpacing(S, E, factor, es, tol, model), L"Line Spacing",
                    &QXLIB_SYMBOLOGYCHECKS::iLineSpacing))
            return false;
    }
    if ((mask & COMSYMB_TEXTSTYLE_LINESPACINGTYPE) &&
        !t.part(!node || comSymbMatch_textParamsLineSpacingType(S, E, es, tol, model), L"line-spacing type"))
        return false;
    // Width and height count as two parts. Without a style size the group is skipped and does not
    // enter the percentage.
    if ((mask & COMSYMB_TEXTSTYLE_SIZE) && styleSize)
    {
        if (!t.part(comSymbMatch_textSizeWidth(styleSize, element->dTextWidth, es, tol, model), L"width",
                    &QXLIB_SYMBOLOGYCHECKS::iTextWidth) ||
            !t.part(comSymbMatch_textSizeHeight(styleSize, element->dTextHeight, es, tol, model), L"height",
                    &QXLIB_SYMBOLOGYCHECKS::iTextHeight))
            return false;
    }
    if ((mask & COMSYMB_TEXTSTYLE_COLOUR) &&
        !t.part(comSymbMatch_textParamsColour(S, E, element->iColour, es, tol, model), L"colour",
                &QXLIB_SYMBOLOGYCHECKS::iTextColour))
        return false;
    if ((mask & COMSYMB_TEXTSTYLE_FONT) &&
        !t.part(comSymbMatch_textParamsFont(S, E, es, tol, model), L"font", &QXLIB_SYMBOLOGYCHECKS::iTextFont))
        return false;
    if ((mask & COMSYMB_TEXTSTYLE_MISC) && !t.part(comSymbMatch_textParamsMisc(S, E, es, tol, model), L"misc."))
        return false;

    if (t.differs)
    {
        if (flags)
            flags->iTextStyleOverrides = 1;
        if (t.labels[0])
        {
            // Large enough for the wrapper text around a completely filled label list.
            wchar_t text[300];
            std::swprintf(text, std::size(text), L"Style override (%ls)", t.labels);
            appendDifference(differences, text);
        }
    }
    // Integer division rounds down. With the font and size groups requested and only the width
    // differing, two of three parts agree and the score is 66. If no part was examined the preset
    // 100 stays.
    if (partial && t.examined)
        *partial = 100 * t.agreeing / t.examined;
    return !t.differs;
}

// Works the other way round from the property check: instead of testing the groups of a given
// mask, it finds the groups on which the element already agrees with the style and adds them to
// the mask.
int comSymbMatch_getTextStyleMask(Int32* mask, const QXLIB_ELEMENTSYMBOLOGY* element, const TextParamWide* S,
                                  double styleWidth, double styleHeight, double errorScale, double tolerance,
                                  DgnModelRefP model)
{
    if (!mask || !element || !S)
        return QX_ERROR;
    const TextParamWide* E = &element->textParams;
    const double es = errorScale, tol = tolerance;
    Int32 found = 0;
    // A group gets its bit only if each of its comparators agrees, so an overline difference alone
    // keeps the underline bit out.
    if (comSymbMatch_textParamsUnderline(S, E, es, tol, model) && comSymbMatch_textParamsOverline(S, E, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_UNDERLINE;
    if (comSymbMatch_textParamsJust(S, E, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_JUST;
    if (comSymbMatch_textParamsCharSpacing(S, E, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_CHARSPACING;
    if (comSymbMatch_textParamsSlant(S, E, es, tol, model) && comSymbMatch_textParamsBold(S, E, es, tol, model) &&
        comSymbMatch_textParamsFontStyle(S, E, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_SLANT;
    // Other elements never get the two line spacing bits, unlike in the property check, where
    // those groups pass for them. The factor of 1 requires the style's spacing to be in the
    // element's units already.
    if (element->bTextNode)
    {
        if (comSymbMatch_textParamsLineSpacing(S, E, 1, es, tol, model))
            found |= COMSYMB_TEXTSTYLE_LINESPACING;
        if (comSymbMatch_textParamsLineSpacingType(S, E, es, tol, model))
            found |= COMSYMB_TEXTSTYLE_LINESPACINGTYPE;
    }
    if (comSymbMatch_textSizeWidth(&element->textSize, styleWidth, es, tol, model) &&
        comSymbMatch_textSizeHeight(&element->textSize, styleHeight, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_SIZE;
    if (comSymbMatch_textParamsColour(S, E, element->iColour, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_COLOUR;
    if (comSymbMatch_textParamsFont(S, E, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_FONT;
    if (comSymbMatch_textParamsMisc(S, E, es, tol, model))
        found |= COMSYMB_TEXTSTYLE_MISC;
    *mask |= found;
    // The bits are added, so what the caller had in the mask survives. The status reflects only
    // the groups found in this call, even if the mask already held others.
    return found ? QX_SUCCESS : QX_ERROR;
}

int comSymbMatch_getTextStyleParams(TextParamWide* params, TextSizeParam* size, UInt32 styleId, bool textNode,
                                    bool toMasterUnits, DgnModelRefP model)
{
    if (!params || !size)
        return QX_ERROR;
    // Written before the id is checked, so the mode is set even when the call fails; width and
    // height are filled only on success.
    size->mode = 1;
    // An id of 0 stands for no style and is refused, just as comSymbMatch_setTextParamsStyleId's
    // counterpart below refuses to store it.
    if (!styleId)
        return QX_ERROR;
    double width = 0, height = 0;
    UInt16 unused = 0;
    int status = mdlTextStyle_getTextParamWideFromStyle(params, &width, &height, &unused, styleId, model, textNode);
    if (status != SUCCESS)
        return status;
    double uors = qxDgnFile_getUorsByModelRef(model);
    // A zero size is replaced by one master unit. With 1000 units per master unit, a width of 0
    // becomes 1000, and then 1 if master units were asked for.
    if (width == 0)
        width = uors;
    if (height == 0)
        height = uors;
    // The test on uors avoids a division by zero; without a usable factor the values stay in
    // storage units.
    if (toMasterUnits && uors > 0)
    {
        width /= uors;
        height /= uors;
        // Type 3 spacing goes by the scale and is not a length in storage units, so dividing it
        // would spoil it. The line spacing check depends on this exception.
        if (lineSpacingType(params) != 3)
            params->lineSpacing /= uors;
    }
    size->width = width;
    size->height = height;
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Writing
----------------------------------------------------------------------------------*/
int comSymb_setTextOverridesFromMask(UInt16* overrides, Int32 mask, bool on)
{
    if (!overrides)
        return QX_SUCCESS;
    // The words are cleared first, so earlier overrides never survive the call. Switching off, or
    // passing a mask without known groups, leaves all three at zero.
    overrides[0] = overrides[1] = overrides[2] = 0;
    if (!on)
        return QX_SUCCESS;
    // The flags of the chosen groups accumulate by word: the font group's 0x0003 and the size
    // group's 0x000C make 0x000F in the first word. FLAG_OVERRIDES lies outside these words and is
    // not touched.
    for (const GroupOverrides& g : GROUP_OVERRIDES)
        if (mask & g.group)
            for (int w = 0; w < 3; ++w)
                overrides[w] |= g.words[w];
    return QX_SUCCESS;
}

int comSymb_copyTextStyleProperties(TextParamWide* E, TextSizeParam* elementSize, Int32 mask, const TextParamWide* S,
                                    const TextSizeParam* styleSize)
{
    if (!E || !mask)
        return QX_SUCCESS;
    // Overrides of the chosen groups are released even if no style is given, so a null S means
    // release without copying. With 0x0023 in the first word, the font group leaves 0x0020 and the
    // line spacing override stands.
    for (const GroupOverrides& g : GROUP_OVERRIDES)
        if (mask & g.group)
            for (int w = 0; w < 3; ++w)
                E->overrides[w] = UInt16(E->overrides[w] & ~g.words[w]);
    if (S)
    {
        if (mask & COMSYMB_TEXTSTYLE_FONT)
        {
            E->font = S->font;
            E->font2 = S->font2;
        }
        // The size lives outside the text parameters, so it is copied only if both size records
        // are supplied; the size override flags are cleared either way.
        if ((mask & COMSYMB_TEXTSTYLE_SIZE) && elementSize && styleSize)
        {
            elementSize->width = styleSize->width;
            elementSize->height = styleSize->height;
        }
        if (mask & COMSYMB_TEXTSTYLE_LINESPACING)
            E->lineSpacing = S->lineSpacing;
        if (mask & COMSYMB_TEXTSTYLE_COLOUR)
        {
            E->color = S->color;
            copyBits(E->flags, S->flags, FLAG_COLOUR);
        }
        // Bold and the font style switches travel with the slant, just as the slant group is made
        // up of those three comparisons.
        if (mask & COMSYMB_TEXTSTYLE_SLANT)
        {
            E->slant = S->slant;
            E->slantValue = S->slantValue;
            copyBits(E->flags2, S->flags2, FLAG2_SLANT_COPIED);
            copyBits(E->flags, S->flags, FLAG_BOLD);
        }
        if (mask & COMSYMB_TEXTSTYLE_CHARSPACING)
        {
            E->charSpacing = S->charSpacing;
            E->spacing2 = S->spacing2;
            copyBits(E->flags2, S->flags2, UInt16(FLAG2_CHARSPACING | FLAG2_CHARSPACING_2));
            copyBits(E->flags, S->flags, FLAG_CHARSPACING);
        }
        if (mask & COMSYMB_TEXTSTYLE_JUST)
        {
            E->just = S->just;
            copyBits(E->flags, S->flags, FLAG_JUST);
        }
        // The underline bit stands for the overline as well, so both sets of values and switches
        // have to be copied together.
        if (mask & COMSYMB_TEXTSTYLE_UNDERLINE)
        {
            E->underlineOffset = S->underlineOffset;
            E->overlineOffset = S->overlineOffset;
            std::memcpy(E->underline, S->underline, sizeof E->underline);
            std::memcpy(E->overline, S->overline, sizeof E->overline);
            copyBits(E->flags2, S->flags2, FLAG2_UNDERLINE);
            copyBits(E->flags, S->flags, FLAG_UNDERLINE_COPIED);
        }
        if (mask & COMSYMB_TEXTSTYLE_MISC)
        {
            std::memcpy(E->further, S->further, sizeof E->further);
            std::memcpy(E->offsetPairs, S->offsetPairs, sizeof E->offsetPairs);
            std::memcpy(E->distances, S->distances, sizeof E->distances);
            E->miscValue = S->miscValue;
            copyBits(E->flags2, S->flags2, FLAG2_MISC_COPIED);
            copyBits(E->flags, S->flags, FLAG_MISC_COPIED);
        }
        if (mask & COMSYMB_TEXTSTYLE_LINESPACINGTYPE)
            copyBits(E->flags, S->flags, FLAG_LINESPACINGTYPE);
    }
    // The general switch goes off only when no override of any group is left. Groups outside the
    // mask may still hold some, so it cannot be cleared along with the chosen flags.
    if (!E->overrides[0] && !E->overrides[1] && !E->overrides[2])
        E->flags &= ~FLAG_OVERRIDES;
    return QX_SUCCESS;
}

int comSymb_setTextParamsStyleId(TextParamWide* params, UInt32 styleId)
{
    if (!params || !styleId)
        return QX_ERROR;
    params->textStyleId = styleId;
    // The id and its switch are set together. The style's values are not copied here; that is the
    // work of comSymb_copyTextStyleProperties.
    params->flags2 |= FLAG2_STYLEID;
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Text matching
----------------------------------------------------------------------------------*/
namespace {

/* step 2: the text style by name, then (equal names) its locked property groups */
bool matchTextStyle(Outcome& o, const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                    bool useRanges, double tolerance, double errorScale, DgnModelRefP model)
{
    // The return value tells the caller whether to stop, not whether the style matched; the
    // verdict is kept in the outcome. The other match helpers follow the same convention.
    const QXLIB_ELEMENTSYMBOLOGY& req = feature->required;
    const int w = gSettings.config.weighting[QXWEIGHTING_TEXTSTYLE];
    const bool requiredNone = comSymb_textStyleIsNoneA(req.cTextStyleA);
    // An element without a style satisfies a requirement for none, and there are no properties
    // left to compare.
    if (requiredNone && comSymb_textStyleIsNoneA(element->cTextStyleA))
    {
        o.matched(w);
        return false;
    }
    wchar_t required[512], own[512];
    wide(required, req.cTextStyleA, sizeof req.cTextStyleA);
    wide(own, element->cTextStyleA, sizeof element->cTextStyleA);
    if (qxStringMatch_cmpNoCaseA(req.cTextStyleA, element->cTextStyleA) == 0)
    {
        // The name is scored here with the configured weight, and the properties follow as a
        // separate check of weight 0. With weight 2, an equal name and a property score of 66 give
        // three matches, one mismatch and 366 points.
        o.matched(w);
        if (requiredNone)
            return false;
        TextParamWide style{};
        TextSizeParam size{};
        UInt32 id = qxTextStyle_getIdByName(required, model, true);
        // Element type 7 is a text node. The sizes are requested in master units, the unit the
        // property check expects for the style.
        if (comSymbMatch_getTextStyleParams(&style, &size, id, element->iElementType == 7, true, model) != QX_SUCCESS)
        {
            // A style that cannot be read fails the comparison although its name agreed. The
            // failure is counted before the stop is decided, unlike in mismatch.
            o.result = false;
            if (o.flags)
                o.flags->iTextStyleOverrides = 1;
            appendDifference(o.differences, L"Textstyle read error");
            o.counted(0, 0);
            return o.stopAtFirst;
        }
        int partial = 100;
        // The mask of required groups decides what is checked; a mask of 0 passes at once and
        // still scores a match.
        if (comSymbMatch_textStyleProperties(req.iTextStyleDifferences, element, &style, &size, &element->textParams,
                                             o.differences, o.flags, errorScale, tolerance, model, &partial))
        {
            o.matched(0);
            return false;
        }
        o.result = false;
        o.counted(0, partial);
        return o.stopAtFirst;
    }
    int partial = 0;
    // With an active range, the range test also supplies the partial score for a miss; the plain
    // string score is used only if no range applies.
    if (useRanges && feature->checks.iTextStyleRange)
    {
        wchar_t range[256];
        wide(range, feature->cTextStyleRangeA, sizeof feature->cTextStyleRangeA);
        if (comSymb_matchStringInRangeString(range, own, 3, false, &partial))
        {
            // A style found through the range earns 99 points, so an element with exactly the
            // required name still ranks above it.
            o.matched(w, 99);
            return false;
        }
    }
    else
        partial = comSymbMatch_getStringScore(required, own, false);
    wchar_t text[560];
    if (requiredNone)
        std::swprintf(text, std::size(text), L"Text style (none)");
    else
        std::swprintf(text, std::size(text), L"Text style (%ls)", required);
    return o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iTextStyle, text, partial, w);
}

/* step 3 */
bool matchFont(Outcome& o, const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, bool note,
               bool useRanges)
{
    // Notes take the required font from the dimension text field, while the element's font is read
    // from the same field in both cases.
    const char* requiredA = note ? feature->required.cDimTextFontA : feature->required.cFontNameA;
    if (qxStringMatch_cmpNoCaseA(requiredA, element->cFontNameA) == 0)
    {
        o.matched(0);
        return false;
    }
    wchar_t required[256], own[256];
    wide(required, requiredA, 256);
    wide(own, element->cFontNameA, sizeof element->cFontNameA);
    int partial = 0;
    // Notes never use the font range and are always scored against the single required name.
    if (!note && useRanges && feature->checks.iFontRange)
    {
        wchar_t range[256];
        wide(range, feature->cFontRangeA, sizeof feature->cFontRangeA);
        if (comSymb_matchStringInRangeString(range, own, 3, false, &partial))
        {
            o.matched(0, 99);
            return false;
        }
    }
    else
        partial = comSymbMatch_getStringScore(required, own, false);
    wchar_t text[300];
    std::swprintf(text, std::size(text), L"Font (%ls)", required);
    return o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iTextFont, text, partial);
}

/* steps 5 and 6: one size, element and required in storage units */
bool matchSize(Outcome& o, double own, double required, const char* rangeA, bool useRange, double scale,
               const wchar_t* multiScales, double tolerance, double errorScale, DgnModelRefP model,
               Int32 QXLIB_SYMBOLOGYCHECKS::*flag, const wchar_t* label, int weight)
{
    // The sign is dropped only on the element's side, so a height of -2.5 can satisfy a required
    // 2.5 when the setting allows it.
    if (gSettings.config.bAllowNegativeTextSize)
        own = std::fabs(own);
    wchar_t range[256];
    if (useRange)
        wide(range, rangeA, 256);
    wchar_t value[64] = {0};
    int partial = 0;
    // The range buffer is filled only when ranges are used, hence the null pointer otherwise. The
    // readable value is requested only if the caller collects differences.
    if (comSymb_matchTwoDoublesInRangeWithMultiScale(own, required, useRange ? range : nullptr, scale, multiScales,
                                                     tolerance, errorScale, o.differences ? value : nullptr, true,
                                                     &partial, model))
    {
        o.matched(weight);
        return false;
    }
    wchar_t text[128];
    std::swprintf(text, std::size(text), L"%ls (%ls)", label, value);
    return o.mismatch(flag, text, partial, weight);
}

/* step 9: the best score of the element's text against the patterns */
int bestPatternScore(TChar* const* patterns, int count, const wchar_t* own)
{
    // Starting at 0 gives a defined score when the list is empty or holds only null entries, which
    // are skipped.
    int best = 0;
    for (int i = 0; i < count; ++i)
    {
        if (!patterns[i])
            continue;
        wchar_t pattern[1024];
        // Makes the buffer a valid empty string before the conversion, whose limit leaves room for
        // the terminator.
        pattern[0] = 0;
        qxTChar_towcs(pattern, patterns[i], std::size(pattern) - 1);
        int s = comSymbMatch_getStringScore(pattern, own, false);
        if (s > best)
            best = s;
    }
    return best;
}

} // namespace

// Runs the enabled checks in a fixed order over one shared outcome. Without stopAtFirst a failed
// check does not prevent the later ones, so differences, flags and score cover them all. A null
// feature or element counts as a match.
bool comSymbMatch_text(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                       double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                       bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                       DgnModelRefP model, UInt32 requiredLevelColour, UInt32 elementLevelColour)
{
    if (!feature || !element)
        return true;
    const QXLIB_SYMBOLOGYCHECKS& on = feature->checks;
    const QXLIB_ELEMENTSYMBOLOGY& req = feature->required;
    const bool note = feature->iType == QXFEATURE_TYPE_Note;
    // Distances on both sides are multiplied by this factor before they go to the matchers, so
    // both arrive in storage units.
    const double K = qxDgnFile_getUorsByModelRef(model);
    Outcome o{differences, flags, stopAtFirst, score};
    wchar_t text[600];

    if (on.iTextStyle && matchTextStyle(o, feature, element, useRanges, tolerance, errorScale, model))
        return false;

    // The conditional operator binds more loosely than the and, so comSymb_allowTextFont is asked
    // only for features that are not notes.
    if ((note ? on.iDimTextFont : on.iTextFont && comSymb_allowTextFont(feature)) &&
        matchFont(o, feature, element, note, useRanges))
        return false;

    // An element without a positive line spacing skips both the spacing and the type check, and
    // neither enters the score.
    if (on.iLineSpacing && element->dLineSpacing > 0)
    {
        if (comSymb_allowTextSpacing(feature))
        {
            double required = K * req.dLineSpacing;
            // A type 3 requirement is relative to the scale. With 1000 units, a spacing of 0.5 and
            // a scale of 2, the required value is 250. The test for zero prevents a division by
            // zero.
            if (req.iLineSpacingType == 3 && scale != 0)
                required /= scale;
            int partial = 0;
            if (comSymb_matchTwoDoublesWithMultiscale(K * element->dLineSpacing, required, multiScales, tolerance,
                                                      errorScale, model, scale, &partial, true))
                o.matched(0);
            else
            {
                std::swprintf(text, std::size(text), L"Spacing (%.3lf)", req.dLineSpacing);
                if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iLineSpacing, text, partial))
                    return false;
            }
        }
        // The type must be equal, so a miss scores 0. It shares the line spacing flag with the
        // distance check, and the difference text tells them apart.
        if (comSymb_allowTextSpacingType(feature))
        {
            if (req.iLineSpacingType == element->iLineSpacingType)
                o.matched(0);
            else
            {
                wchar_t name[64] = {0};
                comSymbName_getLineSpaceNameFromType(name, req.iLineSpacingType);
                std::swprintf(text, std::size(text), L"Spacing type (%ls)", name);
                if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iLineSpacing, text, 0))
                    return false;
            }
        }
    }

    // Notes bring their own switches and required sizes. Only the height carries a configured
    // weight; the width is always counted once.
    if (comSymb_allowTextSize(feature))
    {
        if ((note ? on.iDimTextWidth : on.iTextWidth) &&
            matchSize(o, K * element->dTextWidth, K * (note ? req.dDimTextWidth : req.dTextWidth),
                      feature->cTextWidthRangeA, useRanges && on.iTextWidthRange, scale, multiScales, tolerance,
                      errorScale, model, &QXLIB_SYMBOLOGYCHECKS::iTextWidth, L"Text width", 0))
            return false;
        if ((note ? on.iDimTextHeight : on.iTextHeight) &&
            matchSize(o, K * element->dTextHeight, K * (note ? req.dDimTextHeight : req.dTextHeight),
                      feature->cTextHeightRangeA, useRanges && on.iTextHeightRange, scale, multiScales, tolerance,
                      errorScale, model, &QXLIB_SYMBOLOGYCHECKS::iTextHeight, L"Text height",
                      gSettings.config.weighting[QXWEIGHTING_TEXTHEIGHT]))
            return false;
    }

    // Compares the element's width with its own height, so no required size is involved and the
    // check works without one.
    if (on.biScaleLock)
    {
        double width = K * (note ? element->dDimTextWidth : element->dTextWidth);
        double height = K * (note ? element->dDimTextHeight : element->dTextHeight);
        int partial = 0;
        if (comSymb_matchTwoDoublesByModel(width, height, tolerance, errorScale, model, nullptr, &partial, true))
            o.matched(0);
        else if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::biScaleLock, L"Non-proportional text size", partial))
            return false;
    }

    if (on.iTextColour && !note)
    {
        // Whether an override exists and which colour it has are two checks. If none is wanted but
        // the element has one, the first scores 0 and the second counts as a match, giving 100
        // points over two checks.
        if (req.iTextColourDiffers == element->iTextColourDiffers)
            o.matched(0);
        else if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iTextColour,
                            req.iTextColourDiffers == 0 ? L"Override colour (none)" : nullptr, 0))
            return false;
        if (req.iTextColourDiffers == 0 || req.iTextColour == element->iTextColour)
            o.matched(0);
        else
        {
            wchar_t colour[64] = {0};
            qxSymb_getColourAsString(colour, req.iTextColour);
            std::swprintf(text, std::size(text), L"Override colour (%ls)", colour);
            int partial = comSymbMatch_getColourScore(unsigned(req.iTextColour), unsigned(element->iTextColour),
                                                      requiredLevelColour, elementLevelColour, true);
            if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iTextColour, text, partial))
                return false;
        }
    }

    // Remembered for the case check further down, which accepts text that has already matched a
    // pattern.
    bool stringMatched = false;
    wchar_t own[256];
    wide(own, element->cTextA, sizeof element->cTextA);
    if (on.iTextString && !note)
    {
        TChar required[257], ownT[257];
        qxData_textFromCp1252Field(required, std::size(required), req.cTextA, sizeof req.cTextA);
        qxData_textFromCp1252Field(ownT, std::size(ownT), element->cTextA, sizeof element->cTextA);
        int count = 0;
        TChar** patterns =
            qxStringArray_fromStringAsList(required, &count, TEXT(" "), TEXT(" "), TEXT("`"), TEXT("\""), false);
        bool matched = false;
        // If the patterns cannot be built or the matching itself fails, the check leaves no trace:
        // neither a match nor a mismatch is counted.
        if (patterns &&
            qxStringArray_matchWithWildcards(&matched, nullptr, ownT, patterns, count, feature->iTextWildcardLevel,
                                             on.iTextCase && feature->iTextCase != 0) == QX_SUCCESS)
        {
            stringMatched = matched;
            if (matched)
                o.matched(0);
            else
            {
                bool stop = false;
                // Only this switch turns a miss into a failure. With it off, the text merely
                // lowers the score, which is why the steps of mismatch are written out here.
                if (on.iTextMatch)
                {
                    TChar shortT[16] = {0};
                    wchar_t shortW[16] = {0};
                    // The difference shows a shortened form of the element's own text, not the
                    // required pattern.
                    qxStringTruncate_right(shortT, ownT, nullptr, 8);
                    qxTChar_towcs(shortW, shortT, std::size(shortW) - 1);
                    std::swprintf(text, std::size(text), L"String (%ls)", shortW);
                    o.result = false;
                    if (flags)
                        flags->iTextString = 1;
                    appendDifference(differences, text);
                    stop = stopAtFirst;
                }
                // The best score among the patterns is used, so an element close to one
                // alternative is not marked down for the others.
                if (!stop)
                    o.counted(0, bestPatternScore(patterns, count, own));
                if (stop)
                {
                    // The pattern list belongs to this block, so the early return has to free it
                    // just as the normal path does.
                    qxStringArray_free(&patterns, count);
                    return false;
                }
            }
        }
        qxStringArray_free(&patterns, count);
    }

    if (on.iTextCase && !note && element->cTextA[0])
    {
        const int wanted = feature->iTextCase;
        // Other values of the text case ask for neither form, so nothing is checked or counted for
        // them.
        if (wanted == QXFEATURE_TEXTCASE_Upper || wanted == QXFEATURE_TEXTCASE_Lower)
        {
            char converted[sizeof element->cTextA];
            size_t i = 0;
            // The bound keeps one byte free for the terminator, even if the field is filled to its
            // end.
            for (; i + 1 < sizeof converted && element->cTextA[i]; ++i)
            {
                // Characters above 127 may be negative as plain char, and passing a negative value
                // to toupper or tolower is undefined.
                unsigned char c = static_cast<unsigned char>(element->cTextA[i]);
                converted[i] = char(wanted == QXFEATURE_TEXTCASE_Upper ? std::toupper(c) : std::tolower(c));
            }
            converted[i] = 0;
            if (std::strncmp(converted, element->cTextA, sizeof converted) != 0)
            {
                // A pattern match outranks the case rule. With upper case wanted, "Valve" differs
                // from "VALVE"; it passes if the string check matched and fails otherwise.
                if (stringMatched)
                    o.matched(0);
                else
                {
                    wchar_t convertedW[256];
                    wide(convertedW, converted, sizeof converted);
                    std::swprintf(text, std::size(text), L"String Case: '%ls'",
                                  wanted == QXFEATURE_TEXTCASE_Upper ? L"UPPER-CASE" : L"lower-case");
                    if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iTextCase, text,
                                   comSymbMatch_getStringScore(own, convertedW, true)))
                        return false;
                }
            }
        }
    }

    if (on.iTextSlant && !note)
    {
        // There are three outcomes: equal slants score a match, a gap above 0.1 is a mismatch, and
        // a smaller gap passes without entering the score. A slant of 15.05 against 15 falls in
        // the last group.
        if (req.dSlant == element->dSlant)
            o.matched(0);
        else if (std::fabs(req.dSlant - element->dSlant) > 0.1)
        {
            std::swprintf(text, std::size(text), L"Slant (%.1lf)", req.dSlant);
            if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iTextSlant, text,
                           comSymbMatch_getDoubleScore(req.dSlant, element->dSlant)))
                return false;
        }
    }

    if (on.iFlipText)
    {
        // Shifts negative angles by a full turn so that one interval describes upside-down text:
        // -100 becomes 260 and is reported. Exactly 90 and 270 still count as readable.
        double a = element->dAngleZ < 0 ? element->dAngleZ + 360 : element->dAngleZ;
        if (a > 90 && a < 270)
        {
            std::swprintf(text, std::size(text), L"Upside down (%.0lf\u00b0)", a);
            // The score is taken against the limit on the same side, so 100 is measured from 90
            // and 260 from 270, and text just past a limit loses least.
            if (o.mismatch(&QXLIB_SYMBOLOGYCHECKS::iFlipText, text, comSymbMatch_getDoubleScore(a < 180 ? 90 : 270, a)))
                return false;
        }
        else
            o.matched(0);
    }
    // Reached when no check asked to stop; earlier failures that were only recorded still make the
    // result false.
    return o.result;
}
