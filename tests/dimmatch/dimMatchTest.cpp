// Dimension, note and hatch matching, terminator symbols and flipped justification.
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "comSymbMatchDim.h"
#include "tests/common/matchFixture.h"
#include "comSymbMatchScore.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"

namespace {

namespace fs = std::filesystem;

using matchtest::Outcome;

// The defaults ask for a plain comparison: no ranges, no early stop and no tolerance.
struct Options
{
    bool   useRanges = false;
    bool   stop = false;
    // In storage units, so a test working in master units multiplies by qxDgnFile_getUors().
    double tolerance = 0;
    double errorScale = 0;
};

// A zeroed feature and element in an active drawing; weightings 0 unless a test sets them.
class Matching : public matchtest::MatchDrawing
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, as the next line already writes to the feature. Tests for
        // hatches and notes replace the type afterwards.
        MatchDrawing::SetUp();
        feature->iType = QXFEATURE_TYPE_Dimension;
    }

    // Runs the dimension matcher once through collect(), which supplies the list, flags and score
    // and returns them with the answer as one Outcome. Each call therefore gives a separate
    // result, while the feature, element, checks and weightings stay as the test left them.
    Outcome dim(const Options& options = {})
    {
        return matchtest::collect([&](wchar_t** list, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score) {
            return comSymbMatch_dim(feature.get(), element.get(), 1.0, options.tolerance, options.errorScale, nullptr,
                                    list, options.useRanges, flags, options.stop, score, model, 0, 0, L"", L"");
        });
    }
    // The hatch counterpart of dim(), with the same options and the same kind of result.
    Outcome hatch(const Options& options = {})
    {
        return matchtest::collect([&](wchar_t** list, QXLIB_SYMBOLOGYCHECKS* flags, QXLIB_MATCHSCORE* score) {
            return comSymbMatch_hatch(feature.get(), element.get(), 1.0, options.tolerance, options.errorScale, nullptr,
                                      list, options.useRanges, flags, options.stop, score, model, 0, 0, 0, 0, L"",
                                      L"");
        });
    }
};

TEST_F(Matching, DimensionStyleNamesRangesAndWeighting)
{
    checks.iDimStyle = 1;
    struct C
    {
        const char*    required;
        const char*    element;
        const char*    range;   // null: no range test
        int            weighting;
        bool           match;
        int            matches, mismatches;
        const wchar_t* text;
    };
    // An empty element name equals "Style (none)", and letter case is ignored. With weighting w a
    // comparison counts w + 1 times, so weighting 2 gives 3 matches or 3 mismatches.
    const C cases[] = {
        {"Style (none)", "", nullptr, 0, true, 1, 0, L""},
        {"std", "STD", nullptr, 0, true, 1, 0, L""},
        {"STD", "OTHER", nullptr, 2, false, 0, 3, L"Dimension style (STD)"},
        {"STD", "OTHER", "OTH*", 2, true, 3, 0, L""},   // a range hit counts as exact
        {"STD", "OTHER", "X*", 0, false, 0, 1, L"Dimension style (STD)"},
        {"<NONE>", "OTHER", nullptr, 0, false, 0, 1, L"Dimension style (none)"},
    };
    for (const C& c : cases)
    {
        std::strcpy(required.cDimStyleA, c.required);
        std::strcpy(elm.cDimStyleA, c.element);
        // Cleared when the row has no range, so that the pattern of an earlier row can't linger.
        std::strcpy(feature->cDimStyleRangeA, c.range ? c.range : "");
        checks.iDimStyleRange = c.range != nullptr;
        gSettings.config.weighting[QXWEIGHTING_DIMENSIONSTYLE] = (signed char)c.weighting;
        Options options;
        // Ranges are allowed for every row; whether one is tried then depends on the check set
        // from the row above.
        options.useRanges = true;
        Outcome out = dim(options);
        SCOPED_TRACE(std::string(c.required) + " / " + c.element);
        EXPECT_EQ(c.match, out.match);
        EXPECT_EQ(c.matches, out.score.iMatches);
        EXPECT_EQ(c.mismatches, out.score.iMismatches);
        EXPECT_EQ(c.text, out.text);
        // A flag of 1 marks a difference, not a check that was made.
        EXPECT_EQ(c.match ? 0 : 1, out.flags.iDimStyle);
        if (c.match)
        {
            // Each counted match is worth 100, so the range hit with weighting 2 scores 300, the
            // same as an equal name would.
            EXPECT_EQ(100 * c.matches, out.score.iScore);
        }
    }
    // a difference scores its partial times the weighting plus one
    std::strcpy(required.cDimStyleA, "STD");
    // Differs from the required name in the last letter only, to leave a partial score above zero.
    // The last row of the table has already switched the range check off.
    std::strcpy(elm.cDimStyleA, "STX");
    gSettings.config.weighting[QXWEIGHTING_DIMENSIONSTYLE] = 2;
    Outcome out = dim();
    EXPECT_EQ(3 * comSymbMatch_getStringScore(L"STD", L"STX", false), out.score.iScore);
    // Without this the equality above could hold with zero on both sides.
    EXPECT_GT(out.score.iScore, 0);
}

TEST_F(Matching, WithoutExtensionLinesTheirAttributesAreNotCompared)
{
    checks.iDimExtensionLines = checks.iDimExtColour = checks.iDimExtWeight = checks.iDimExtStyle = 1;
    checks.iDimExtOffset = checks.iDimExtExtension = checks.iDimMinLeader = 1;
    elm.dDimTextHeight = elm.dDimTextWidth = 1;
    required.iDimExtensionColour = 3;
    required.iDimExtensionWeight = 4;
    // The extension style is held as text, unlike colour and weight, so it is set with a string on
    // both sides.
    std::strcpy(required.cDimExtensionStyleA, "2");
    std::strcpy(elm.cDimExtensionStyleA, "0");
    required.dDimExtensionOffset = required.dDimExtensionExtend = required.dDimTerminatorMinLeader = 5;

    // Both switches are still 0 here. Every required attribute already differs from the element's,
    // yet none may be counted.
    Outcome off = dim();
    EXPECT_TRUE(off.match) << off.text;
    EXPECT_EQ(1, off.score.iMatches);   // the extension-line switch itself
    EXPECT_EQ(0, off.score.iMismatches);

    // With the lines on at both sides the switch itself still matches, and the six attributes
    // behind it now differ: colour 3, weight 4, style 2 and the three distances of 5.
    required.bDimExtensionLines = elm.bDimExtensionLines = 1;
    Outcome on = dim();
    EXPECT_FALSE(on.match);
    EXPECT_EQ(1, on.score.iMatches);
    EXPECT_EQ(6, on.score.iMismatches);
    for (Int32 flag : {on.flags.iDimExtColour, on.flags.iDimExtWeight, on.flags.iDimExtStyle, on.flags.iDimExtOffset,
                       on.flags.iDimExtExtension, on.flags.iDimMinLeader})
        EXPECT_EQ(1, flag);
    EXPECT_NE(std::wstring::npos, on.text.find(L"Extension line weight (4)")) << on.text;
    EXPECT_NE(std::wstring::npos, on.text.find(L"Extension style (2)")) << on.text;

    // only the element's lines decide: a feature asking for them differs once
    elm.bDimExtensionLines = 0;
    Outcome asked = dim();
    EXPECT_EQ(L"Extension lines (on)", asked.text);
    EXPECT_EQ(1, asked.score.iMismatches);
}

TEST_F(Matching, DimensionScaleWithinTheErrorScale)
{
    checks.biDimScale = 1;
    required.dDimScale = 4;
    elm.dDimScale = 2;
    Options options;
    options.errorScale = 1;   // within 0.01
    Outcome out = dim(options);
    EXPECT_FALSE(out.match);
    EXPECT_EQ(L"Dimension scale (4.00)", out.text);
    EXPECT_EQ(1, out.score.iMismatches);
    // The partial score is the smaller scale as a percentage of the larger: 2 against 4 gives 50.
    EXPECT_EQ(50, out.score.iScore);
    EXPECT_EQ(1, out.flags.biDimScale);

    // Off by 0.005, inside the allowed 0.01; the 4.02 below is off by 0.02 and fails.
    elm.dDimScale = 4.005;
    EXPECT_TRUE(dim(options).match);
    elm.dDimScale = 4.02;
    EXPECT_FALSE(dim(options).match);
}

TEST_F(Matching, TerminatorSizesScaleWithTheTextHeight)
{
    checks.iDimTermWidth = 1;
    // The widths differ by 0.05 and are multiples of the text height. At height 1 the difference
    // stays under the tolerance of 0.1, at height 10 it grows to 0.5 and fails. A height of 0 must
    // match too.
    required.dDimTerminatorWidth = 1.05;
    elm.dDimTerminatorWidth = 1.0;
    Options options;
    options.tolerance = 0.1 * qxDgnFile_getUors();   // a tenth of a master unit
    struct C
    {
        double height;
        bool   match;
    };
    for (const C& c : {C{1, true}, C{10, false}, C{0, true}})
    {
        elm.dDimTextHeight = c.height;
        Outcome out = dim(options);
        EXPECT_EQ(c.match, out.match) << c.height << ": " << out.text;
        EXPECT_EQ(c.match ? 0 : 1, out.flags.iDimTermWidth);
        if (!c.match)
        {
            // rfind() with position 0 tests for a prefix. The number after the bracket is left
            // open.
            EXPECT_EQ(0u, out.text.rfind(L"Terminator width (", 0)) << out.text;
        }
    }
}

TEST_F(Matching, ChoiceTextsNameTheRequiredValue)
{
    struct C
    {
        // Member pointers let one loop drive a different check and field per row. The same check
        // pointer also picks the flag to inspect, as checks and flags share one type.
        Int32 QXLIB_SYMBOLOGYCHECKS::*check;
        Int32 QXLIB_ELEMENTSYMBOLOGY::*field;
        int                           value;
        const wchar_t*                text;
    };
    using K = QXLIB_SYMBOLOGYCHECKS;
    using R = QXLIB_ELEMENTSYMBOLOGY;
    // Values without a name of their own, such as location 7 or -1, appear as the plain number
    // instead of failing.
    const C cases[] = {
        {&K::iDimTextLocation, &R::iDimTextLocation, 0, L"Location (In Line)"},
        {&K::iDimTextLocation, &R::iDimTextLocation, 3, L"Location (Top Left)"},
        {&K::iDimTextLocation, &R::iDimTextLocation, 7, L"Location (7)"},
        {&K::iDimTextLocation, &R::iDimTextLocation, -1, L"Location (-1)"},
        {&K::iDimTextOrient, &R::iDimTextOrientation, 1, L"Orientation (Above)"},
        {&K::iDimTextOrient, &R::iDimTextOrientation, 5, L"Orientation (Horizontal)"},
        {&K::iDimJustification, &R::iDimTextJustification, 2, L"Justification (Centre > Left)"},
        {&K::iDimJustification, &R::iDimTextJustification, 4, L"Justification (Centre > Right)"},
        {&K::iDimJustification, &R::iDimTextJustification, 0, L"Justification (Right)"},
        {&K::iDimTextFrame, &R::iDimTextFrame, 0, L"Text frame (none)"},
        {&K::iDimTextFrame, &R::iDimTextFrame, 2, L"Text frame (Capsule)"},
        {&K::iDimArrowHead, &R::iDimArrowhead, 1, L"Terminator arrowhead (Closed)"},
        {&K::iDimArrowHead, &R::iDimArrowhead, 2, L"Terminator arrowhead (filled)"},
    };
    for (const C& c : cases)
    {
        // Only the check of this row may be on, otherwise the mismatch count of 1 and the exact
        // text would not hold.
        checks = QXLIB_SYMBOLOGYCHECKS{};
        checks.*c.check = 1;
        required.*c.field = c.value;
        // One more than required always differs, also for -1, where the element gets 0.
        elm.*c.field = c.value + 1;
        Outcome out = dim();
        EXPECT_FALSE(out.match) << c.text;
        EXPECT_EQ(c.text, out.text);
        EXPECT_EQ(1, out.flags.*c.check) << c.text;
        EXPECT_EQ(1, out.score.iMismatches) << c.text;
        EXPECT_EQ(0, out.score.iScore) << c.text;   // no partial score
        elm.*c.field = c.value;
        EXPECT_TRUE(dim().match) << c.text;
        // Puts both records back to zero so that no value is carried into the next row.
        required.*c.field = elm.*c.field = 0;
    }
}

TEST_F(Matching, NoteFeaturesSkipPlacementAndCompareTheNotesFrameOfType53)
{
    checks.iDimTextOrient = checks.iDimTextLocation = checks.iDimJustification = checks.iDimTextFrame = 1;
    checks.iDimNotesFrame = 1;
    // All four placement values are 1 against the element's 0, so each one that is compared adds a
    // mismatch.
    required.iDimTextOrientation = required.iDimTextLocation = required.iDimTextJustification = 1;
    required.iDimTextFrame = 1;
    required.iDimNotesFrame = 2;
    elm.iDimNotesFrame = 1;

    struct C
    {
        int  type, dimType, noOverrides;
        bool match;
        int  counted;
    };
    // A note compares its frame only for type 53 without the no-overrides mark: 2 against 1, one
    // mismatch. With that mark, or with type 1, nothing is counted and the note matches. A
    // dimension counts its four placement values and leaves the notes frame out, even for type 53.
    for (const C& c : {C{QXFEATURE_TYPE_Note, 53, 0, false, 1}, C{QXFEATURE_TYPE_Note, 53, 1, true, 0},
                       C{QXFEATURE_TYPE_Note, 1, 0, true, 0}, C{QXFEATURE_TYPE_Dimension, 53, 0, false, 4}})
    {
        feature->iType = c.type;
        elm.iDimType = c.dimType;
        elm.bDimNoTextOverrides = UInt8(c.noOverrides);
        Outcome out = dim();
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.dimType << "/" << c.noOverrides);
        EXPECT_EQ(c.match, out.match) << out.text;
        EXPECT_EQ(c.counted, out.score.iMatches + out.score.iMismatches);
        // Both sides are conditions, so this also demands that the flag stays clear in the other
        // three rows.
        EXPECT_EQ(c.type == QXFEATURE_TYPE_Note && !c.match, out.flags.iDimNotesFrame == 1);
        if (c.type == QXFEATURE_TYPE_Note && !c.match)
        {
            EXPECT_EQ(0u, out.text.rfind(L"Notes text frame (", 0)) << out.text;
        }
    }
}

TEST_F(Matching, TerminatorSymbols)
{
    // Builds a symbol from zeroed memory. In the rows below type 0 is the default, 1 a character
    // with its font and 2 a named cell, and only the fields of that type are compared.
    auto symbol = [](int type, char ch, int font, const char* cell) {
        QXLIB_TERMINATORSYMBOL s{};
        s.iType = type;
        s.cChar = ch;
        s.iFont = font;
        std::strcpy(s.cCellNameA, cell);
        return s;
    };
    struct C
    {
        QXLIB_TERMINATORSYMBOL required, element;
        const wchar_t*         text;   // null: they match
    };
    // At most one text comes out per symbol. A different type is reported by the required type's
    // name, and where both character and font differ only the character is named.
    const C cases[] = {
        {symbol(2, 0, 0, "ARROW1"), symbol(2, 0, 0, "arrow1"), nullptr},
        {symbol(2, 0, 0, "ARROW1"), symbol(1, 'A', 3, ""), L"Terminator arrow (Cell)"},
        {symbol(1, 'A', 3, ""), symbol(2, 0, 0, "ARROW1"), L"Terminator arrow (Symbol)"},
        {symbol(0, 0, 0, ""), symbol(1, 0, 0, ""), L"Terminator arrow (Default)"},
        {symbol(1, 'A', 3, ""), symbol(1, 'A', 4, ""), L"Terminator arrow (font 3)"},
        {symbol(1, 'A', 3, ""), symbol(1, 'B', 4, ""), L"Terminator arrow character"},
        {symbol(2, 0, 0, "ARROW1"), symbol(2, 0, 0, "ARROW2"), L"Terminator arrow (cell 'ARROW1')"},
        {symbol(0, 'A', 3, "X"), symbol(0, 'B', 4, "Y"), nullptr},   // defaults carry nothing else
    };
    for (const C& c : cases)
    {
        wchar_t* list = nullptr;
        int      flag = 0;
        bool     match = comSymbMatch_dimensionSymbol(&c.required, &c.element, L"arrow", &list, &flag);
        EXPECT_EQ(c.text == nullptr, match) << (c.text ? c.text : L"match");
        EXPECT_EQ(c.text ? c.text : L"", std::wstring(list ? list : L""));
        EXPECT_EQ(c.text ? 1 : 0, flag);
        // The matcher allocates the text, and the caller has to free it in each round.
        qxStringDynamic_freeW(&list);
        // feature merging passes neither name, list nor flag
        EXPECT_EQ(match, comSymbMatch_dimensionSymbol(&c.required, &c.element, nullptr, nullptr, nullptr));
    }
    QXLIB_TERMINATORSYMBOL s = symbol(1, 'A', 3, "");
    // A missing symbol on either side counts as a match, since there is nothing to compare.
    EXPECT_TRUE(comSymbMatch_dimensionSymbol(&s, nullptr, L"arrow", nullptr, nullptr));
    EXPECT_TRUE(comSymbMatch_dimensionSymbol(nullptr, &s, L"arrow", nullptr, nullptr));

    // within the dimension matcher: the symbol scaling first, then the switched symbols
    checks.iDimSymArrow = checks.iDimSymDot = 1;
    // The scaling has no check set here, yet the element's 0 is reported as a difference ahead of
    // the arrow.
    required.bDimSymbolUniformScale = 1;
    required.dimArrowSymbol = symbol(2, 0, 0, "ARROW1");
    elm.dimArrowSymbol = symbol(1, 'A', 3, "");
    // Differs from the element's zeroed symbol, so a clear stroke flag below shows that the check
    // was respected.
    required.dimStrokeSymbol = symbol(1, 'Z', 9, "");   // not switched on
    Outcome out = dim();
    EXPECT_FALSE(out.match);
    EXPECT_EQ(L"Terminator cell scale, Terminator arrow (Cell)", out.text);
    EXPECT_EQ(1, out.score.iMatches);      // the dot
    EXPECT_EQ(2, out.score.iMismatches);
    // All of it comes from the dot, which is zeroed on both sides and matches. The scaling and
    // arrow differences add no partial score.
    EXPECT_EQ(100, out.score.iScore);
    EXPECT_EQ(1, out.flags.iDimSymArrow);
    EXPECT_EQ(0, out.flags.iDimSymDot);
    EXPECT_EQ(0, out.flags.iDimSymStroke);
}

TEST_F(Matching, DimensionTextStyleRangeIsANearMatch)
{
    checks.iTextStyle = checks.iTextStyleRange = 1;
    std::strcpy(required.cTextStyleA, "Notes");
    std::strcpy(elm.cTextStyleA, "Notes-2");
    std::strcpy(feature->cTextStyleRangeA, "Notes*");
    gSettings.config.weighting[QXWEIGHTING_TEXTSTYLE] = 1;
    Options ranges;
    ranges.useRanges = true;
    Outcome near = dim(ranges);
    EXPECT_TRUE(near.match);
    EXPECT_EQ(2, near.score.iMatches);
    // A range hit is worth 99 here and not 100, counted twice for weighting 1. The dimension style
    // differs: its range hit scores as an exact match.
    EXPECT_EQ(198, near.score.iScore);

    // The range check and pattern are still set, but with useRanges off they are ignored and the
    // names are compared directly.
    Outcome plain = dim();
    EXPECT_FALSE(plain.match);
    EXPECT_EQ(L"Dim text style (Notes)", plain.text);
    EXPECT_EQ(2, plain.score.iMismatches);

    // "None" and "Style (none)" both stand for no style, so they match although the strings
    // differ.
    std::strcpy(required.cTextStyleA, "None");
    std::strcpy(elm.cTextStyleA, "Style (none)");
    EXPECT_TRUE(dim().match);
    std::strcpy(elm.cTextStyleA, "Notes");
    // The text shows the required side in its normal form, "(none)", whatever spelling the feature
    // used.
    EXPECT_EQ(L"Dim text style (none)", dim().text);
}

TEST_F(Matching, DimensionTextHeightIsWeightedAndMayMatchItsRange)
{
    checks.iDimTextHeight = checks.iTextHeightRange = 1;
    required.dDimTextHeight = 2;
    // Outside the required height of 2 but inside the range 2.4 to 2.6, so the outcome depends on
    // whether ranges are used.
    elm.dDimTextHeight = 2.5;
    std::strcpy(feature->cTextHeightRangeA, "2.4-2.6");
    gSettings.config.weighting[QXWEIGHTING_TEXTHEIGHT] = 1;
    Options ranges;
    ranges.useRanges = true;
    Outcome inRange = dim(ranges);
    EXPECT_TRUE(inRange.match);
    // Weighting 1 makes a single range hit count as two matches.
    EXPECT_EQ(2, inRange.score.iMatches);

    // Same data without ranges: the height difference now decides, and the flag and text are those
    // of a normal mismatch.
    Outcome plain = dim();
    EXPECT_FALSE(plain.match);
    EXPECT_EQ(L"Text height (2.000)", plain.text);
    EXPECT_EQ(2, plain.score.iMismatches);
    EXPECT_EQ(2 * 80, plain.score.iScore);   // 2 against 2.5, twice
    EXPECT_EQ(1, plain.flags.iDimTextHeight);
}

TEST_F(Matching, StopAtFirstLeavesTheScoreAndLaterChecksAlone)
{
    checks.iDimStyle = checks.biDimScale = 1;
    std::strcpy(required.cDimStyleA, "A");
    std::strcpy(elm.cDimStyleA, "B");
    required.dDimScale = 2;
    elm.dDimScale = 1;
    Options stop;
    stop.stop = true;
    // The style is compared before the scale, so the call returns at the style. Its text and flag
    // are already written by then, but the score is not touched.
    Outcome first = dim(stop);
    EXPECT_FALSE(first.match);
    EXPECT_EQ(L"Dimension style (A)", first.text);
    EXPECT_EQ(1, first.flags.iDimStyle);
    EXPECT_EQ(0, first.flags.biDimScale);
    EXPECT_EQ(0, first.score.iMismatches);
    EXPECT_EQ(0, first.score.iScore);

    // Without the stop both differences are listed in the order they are compared, joined by a
    // comma and a space, and both are counted.
    Outcome all = dim();
    EXPECT_EQ(L"Dimension style (A), Dimension scale (2.00)", all.text);
    EXPECT_EQ(2, all.score.iMismatches);
}

TEST_F(Matching, NullRecordsMatchWithoutCounting)
{
    checks.iDimStyle = checks.biHatchAngle = 1;
    QXLIB_MATCHSCORE score{};
    // One call lacks the feature and the next lacks the element. Both share one score record, so a
    // count from either would show in the sum below.
    EXPECT_TRUE(comSymbMatch_dim(nullptr, element.get(), 1, 0, 0, nullptr, nullptr, false, nullptr, false, &score, model,
                                 0, 0, nullptr, nullptr));
    EXPECT_TRUE(comSymbMatch_hatch(feature.get(), nullptr, 1, 0, 0, nullptr, nullptr, false, nullptr, false, &score,
                                   model, 0, 0, 0, 0, nullptr, nullptr));
    EXPECT_EQ(0, score.iMatches + score.iMismatches + score.iScore);
    // and a call without list, flags or score still answers
    std::strcpy(required.cDimStyleA, "A");
    // The element's style name is still empty, so "A" differs and the answer is false even with
    // nowhere to report it.
    EXPECT_FALSE(comSymbMatch_dim(feature.get(), element.get(), 1, 0, 0, nullptr, nullptr, false, nullptr, false,
                                  nullptr, model, 0, 0, nullptr, nullptr));
}

TEST_F(Matching, HatchComparesWhatThePatternCarries)
{
    feature->iType = QXFEATURE_TYPE_Hatch;
    checks.biHatchSpacing = checks.biHatchAngle = 1;
    struct C
    {
        // The feature type is used for both records in the loop, while the modifiers go to the
        // element alone.
        int            featureType, modifiers;
        double         angle, elementAngle, angle2, elementAngle2;
        double         spacing2, elementSpacing2;
        bool           match;
        int            counted;
        const wchar_t* text;
    };
    // The modifiers decide what is compared. As the rows show, 0x2 admits the first angle, 0x4 the
    // second spacing and 0x8 the second angle, each only where the type has such a value. None of
    // them holds 0x1, so the first spacing is never counted although its check is on.
    const C cases[] = {
        // no angle modifier: the differing angle is not looked at
        {0, 0x0, 30, 40, 0, 0, 0, 0, true, 0, L""},
        {0, 0x2, -90, 270, 0, 0, 0, 0, true, 1, L""},
        {0, 0x2, 30, 40, 0, 0, 0, 0, false, 1, L"Hatch angle (30\u00B0)"},
        {0, 0x2, 30.1256, 40, 0, 0, 0, 0, false, 1, L"Hatch angle (30.126\u00B0)"},
        // cross-hatch: the second angle too
        {1, 0xA, 30, 30, 60, 70, 0, 0, false, 2, L"Hatch angle (60\u00B0)"},
        {1, 0xE, 30, 30, 60, 60, 2, 3, false, 3, L"Cross-hatch spacing (3.000)"},
        // pattern cell: the second spacing as column spacing, never the second angle
        {2, 0xE, 30, 30, 60, 70, 2, 3, false, 2, L"Column spacing (3.000)"},
        // plain hatch: neither second value
        {0, 0xE, 30, 30, 60, 70, 2, 3, true, 1, L""},
        // area pattern: a differing second angle is not compared
        {QXSYMB_HATCH_AREAPATTERN, 0xA, 30, 30, 60, 70, 0, 0, true, 1, L""},
    };
    for (const C& c : cases)
    {
        required.biHatchType = elm.biHatchType = UInt8(c.featureType);
        elm.iPatternModifiers = c.modifiers;
        required.dHatchAngle = c.angle;
        elm.dHatchAngle = c.elementAngle;
        required.dHatchAngle2 = c.angle2;
        elm.dHatchAngle2 = c.elementAngle2;
        required.dHatchSpacing2 = c.spacing2;
        elm.dHatchSpacing2 = c.elementSpacing2;
        Outcome out = hatch();
        SCOPED_TRACE(testing::Message() << "type " << c.featureType << " modifiers " << c.modifiers);
        EXPECT_EQ(c.match, out.match);
        EXPECT_EQ(c.text, out.text);
        // Counting matches and mismatches together shows how many values were looked at, which the
        // answer alone can't tell.
        EXPECT_EQ(c.counted, out.score.iMatches + out.score.iMismatches);
    }

    // the first spacing shows the element's value; its name follows the feature's kind
    elm.iPatternModifiers = 0x1;
    required.dHatchSpacing = 2;
    elm.dHatchSpacing = 5;
    required.biHatchType = elm.biHatchType = 0;
    Outcome spacing = hatch();
    EXPECT_EQ(L"Hatch spacing (5.000)", spacing.text);
    EXPECT_EQ(1, spacing.flags.biHatchSpacing);
    // Just the feature's type changes; the element stays a plain hatch, and still the name becomes
    // "Row spacing".
    required.biHatchType = 2;
    EXPECT_EQ(L"Row spacing (5.000)", hatch().text);
}

TEST_F(Matching, PatternCellScaleAndSymbology)
{
    feature->iType = QXFEATURE_TYPE_Hatch;
    checks.biPatternCell = checks.biHatchColour = 1;
    // The two modifiers together let both the cell name and the colour take part.
    elm.iPatternModifiers = 0x20 | 0x200;
    std::strcpy(required.cPatternCellA, "BRICK");
    // A different letter case, which must not keep the cell names from matching.
    std::strcpy(elm.cPatternCellA, "brick");
    required.iPatternColour = elm.iPatternColour = 4;
    gSettings.config.weighting[QXWEIGHTING_COLOUR] = 2;

    struct C
    {
        int  featureType, elementType;
        bool cellCompared;
    };
    // The cell is compared when the element is of type 2 and the feature of type 2 or 3. In the
    // other rows the colour alone is counted.
    for (const C& c : {C{2, 2, true}, C{3, 2, true}, C{2, 1, false}, C{0, 0, false}})
    {
        required.biHatchType = UInt8(c.featureType);
        elm.biHatchType = UInt8(c.elementType);
        Outcome out = hatch();
        EXPECT_TRUE(out.match);
        // the colour's weighting does not count on a match
        EXPECT_EQ(c.cellCompared ? 2 : 1, out.score.iMatches) << c.featureType << "/" << c.elementType;
    }

    // The last row left both types at 0, where the cell would be skipped.
    required.biHatchType = elm.biHatchType = 2;
    std::strcpy(elm.cPatternCellA, "STONE");
    elm.iPatternColour = 5;
    Outcome out = hatch();
    EXPECT_FALSE(out.match);
    // Only the start is checked, so the way the colour itself is written stays open.
    EXPECT_EQ(0u, out.text.rfind(L"Pattern cell (BRICK), Pattern colour (", 0)) << out.text;
    EXPECT_EQ(1, out.flags.biPatternCell);
    EXPECT_EQ(1, out.flags.biHatchColour);
    EXPECT_EQ(1 + 3, out.score.iMismatches);   // the colour counts its weighting plus one

    // the pattern scale only for patterns, compared in storage units
    checks = QXLIB_SYMBOLOGYCHECKS{};
    checks.biPatternScale = 1;
    elm.iPatternModifiers = 0x10;
    double uors = qxDgnFile_getUors();
    // Both scales are multiplied by the storage units per master unit, and the text divides them
    // out again: 3 * uors is shown as 3, the element's value.
    required.dPatternScale = 2 * uors;
    elm.dPatternScale = 3 * uors;
    Outcome scale = hatch();
    EXPECT_FALSE(scale.match);
    EXPECT_EQ(0u, scale.text.rfind(L"Pattern scale (3", 0)) << scale.text;
    // The scales still differ and the modifier is still set, but a plain hatch has no pattern to
    // scale, so the element's type alone turns this into a match.
    elm.biHatchType = 0;
    EXPECT_TRUE(hatch().match);
}

TEST(FlippedJustification, HalfATurn)
{
    // Pairs of a justification and its flipped value. 7 turns into itself, while 3 and -1 come
    // back unchanged. Turning twice need not lead back to the start: 20 gives 6, but 6 gives 8.
    const int table[][2] = {{0, 14},  {1, 13}, {2, 12}, {6, 8},   {7, 7},   {8, 6},  {12, 2},
                            {13, 0}, {14, 0}, {16, 24}, {20, 6}, {24, 16}, {3, 3}, {-1, -1}};
    for (const auto& t : table)
        EXPECT_EQ(t[1], comSymb_getFlippedJustification(t[0])) << t[0];
}

}
