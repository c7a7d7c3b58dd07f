// Text matching against a feature, the text-style property groups and their override flags.
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbMatchScore.h"
#include "comSymbMatchText.h"
#include "host/test_dgn_fixture.h"
#include "host/testingText.h"
#include "mainSettings.h"
#include "mdlTextStyle.h"
#include "qxDgnFile.h"

namespace {

// The id under which SetUp stores the style named STD; the parameter tests look the style up by
// it.
constexpr UInt32 STYLE_ID = 5;

// The common baseline: the stored style, the element and the feature's requirement all start from
// it, so a fresh fixture agrees everywhere and a test changes only what it is about. Flags and
// override words stay zero through the value initialisation.
TextParamWide styleParams()
{
    TextParamWide p{};
    p.font = 3;
    p.font2 = 7;
    p.just = 2;
    p.color = 4;
    p.lineSpacing = 5000;   // storage units: half a master unit
    p.underlineOffset = 0.5;
    p.overlineOffset = 0.25;
    p.underline[0] = 1;
    p.overline[2] = 2;
    p.further[1] = 6;
    p.offsetPairs[1][0] = 0.125;
    p.distances[0] = 0.75;
    return p;
}

// Gives each test a design file holding one text style, plus a feature and an element that agree
// with it. All checks are switched off, so a test turns on the ones it wants and breaks the
// agreement in one place.
class TextMatch : public dgntest::DgnFixture
{
protected:
    // Copy of the global settings. Tests change weightings and switches in gSettings.config, which
    // would otherwise leak into the tests that follow.
    DICTIONARY_SETTINGS_CONFIG saved{};
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> element = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();

    void SetUp() override
    {
        // The base comes first, because the style entry below is added to the file it provides.
        DgnFixture::SetUp();
        saved = gSettings.config;
        // The size is in storage units, at 10000 to the master unit: 2.0 wide and 3.0 high.
        std::vector<UInt8> entry = hostTesting::textStyleEntry(styleParams(), 20000, 30000);
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, STYLE_ID, L"STD", entry.data(),
                                                       UInt32(entry.size())));
        std::memset(feature.get(), 0, sizeof *feature);
        std::memset(element.get(), 0, sizeof *element);
        feature->iType = QXFEATURE_TYPE_Text;
        QXLIB_ELEMENTSYMBOLOGY& e = *element;
        e.iElementType = 17;
        std::strcpy(e.cTextStyleA, "STD");
        std::strcpy(e.cFontNameA, "Arial");
        std::strcpy(e.cTextA, "ABC");
        e.dTextWidth = e.dTextHeight = 2.0;
        e.dLineSpacing = 0.5;
        e.textParams = styleParams();
        // Copied last, once the element is complete, so that the requirement equals it in all
        // fields.
        feature->required = e;
    }
    void TearDown() override
    {
        gSettings.config = saved;
        DgnFixture::TearDown();
    }
};

// One row: a change to the fresh fixture and the outcome comSymbMatch_text must give for it.
struct TextCase
{
    const char*                                                             name;
    std::function<void(QXLIB_SYMBOLOGYDIALOG&, QXLIB_ELEMENTSYMBOLOGY&)>    setup;
    bool                                                                    result;
    std::wstring                                                            differences;   // a prefix
    // The check field that must be set to 1 in the returned flags. With nullptr no field is looked
    // at.
    Int32 QXLIB_SYMBOLOGYCHECKS::*                                          flag;
    int                                                                     matches, mismatches, score;
};

TEST_F(TextMatch, EachCheckCountsAndReportsItsOutcome)
{
    using C = QXLIB_SYMBOLOGYCHECKS;
    // In these rows an exact match is worth 100 and a match through the range 99, while a mismatch
    // adds whatever likeness is left, down to 0. A weighting of n makes an outcome count n + 1
    // times.
    const TextCase cases[] = {
        {"both styles no-style words, weighted", [](auto& f, auto& e) {
             f.checks.iTextStyle = 1;
             // An empty name and the words "Style (none)" both stand for no style and so match
             // each other. Weighting 2 turns the single match into 3, with a score of 300.
             f.required.cTextStyleA[0] = 0;
             std::strcpy(e.cTextStyleA, "Style (none)");
             gSettings.config.weighting[QXWEIGHTING_TEXTSTYLE] = 2;
         }, true, L"", nullptr, 3, 0, 300},
        {"equal names, style missing", [](auto& f, auto& e) {
             f.checks.iTextStyle = 1;
             // The names differ only in case and match for 100. The style is then not found in the
             // file, which adds a mismatch without any score.
             std::strcpy(f.required.cTextStyleA, "missing");
             std::strcpy(e.cTextStyleA, "MISSING");
         }, false, L"Textstyle read error", &C::iTextStyleOverrides, 1, 1, 100},
        {"equal names, mask 0", [](auto& f, auto&) { f.checks.iTextStyle = 1; }, true, L"", nullptr, 2, 0, 200},
        {"underline offset differs without any override", [](auto& f, auto& e) {
             f.checks.iTextStyle = 1;
             // 0x80 covers both underline and overline. The offset has no override flag and so
             // counts, while overline still agrees: one of two gives 50, on top of 100 for the
             // name.
             f.required.iTextStyleDifferences = 0x80;
             e.textParams.underlineOffset = 0.7;
         }, false, L"Style override (underline)", &C::iTextStyleOverrides, 1, 1, 150},
        {"non-node agrees in both spacing groups", [](auto& f, auto& e) {
             f.checks.iTextStyle = 1;
             // 0x204 selects line spacing (0x4) and its type (0x200). Both differ and carry their
             // override flags, but the element is no text node, so the groups pass.
             f.required.iTextStyleDifferences = 0x204;
             e.textParams.lineSpacing = 9999;
             e.textParams.flags |= 0x800000;
             e.textParams.overrides[0] = 0x20;
             e.textParams.overrides[2] = 0x100;
         }, true, L"", nullptr, 2, 0, 200},
        {"text node differs in both spacing groups", [](auto& f, auto& e) {
             f.checks.iTextStyle = 1;
             f.required.iTextStyleDifferences = 0x204;
             // The same values as in the row before, but as a text node both groups count. None of
             // the two agrees, so only the 100 for the name remains.
             e.bTextNode = 1;
             e.textParams.lineSpacing = 9999;
             e.textParams.flags |= 0x800000;
             e.textParams.overrides[0] = 0x20;
             e.textParams.overrides[2] = 0x100;
         }, false, L"Style override (Line Spacing, line-spacing type)", &C::iLineSpacing, 1, 1, 100},
        {"other style name", [](auto& f, auto& e) {
             f.checks.iTextStyle = 1;
             std::strcpy(e.cTextStyleA, "OTHER");
         }, false, L"Text style (STD)", &C::iTextStyle, 0, 1, comSymbMatch_getStringScore(L"STD", L"OTHER", false)},
        {"other style name accepted by the range", [](auto& f, auto& e) {
             f.checks.iTextStyle = f.checks.iTextStyleRange = 1;
             // The range is a comma-separated list with wildcards, and "OTH*" accepts the name.
             // There is one match instead of two, as the comparison with the style itself is not
             // counted.
             std::strcpy(f.cTextStyleRangeA, "OTH*,X");
             std::strcpy(e.cTextStyleA, "OTHER");
         }, true, L"", nullptr, 1, 0, 99},
        {"element line spacing 0", [](auto& f, auto& e) {
             f.checks.iLineSpacing = 1;
             f.required.dLineSpacing = 1.0;
             f.required.iLineSpacingType = 1;
             // A line spacing of 0 on the element drops the whole check: neither the value nor the
             // differing type counts.
             e.dLineSpacing = 0;
         }, true, L"", nullptr, 0, 0, 0},
        {"line-spacing type differs", [](auto& f, auto& e) {
             f.checks.iLineSpacing = 1;
             // The spacing values agree and score 100; the differing type adds a mismatch worth
             // nothing.
             f.required.iLineSpacingType = 1;
             e.iLineSpacingType = 0;
         }, false, L"Spacing type (", &C::iLineSpacing, 1, 1, 100},
        {"font not overridable", [](auto& f, auto& e) {
             f.checks.iTextStyle = f.checks.iTextFont = 1;
             // With the font group 0x1 in the mask, the style comparison covers the font through
             // textParams, which is unchanged. The differing font name then adds neither a match
             // nor a mismatch.
             f.required.iTextStyleDifferences = 0x1;
             std::strcpy(e.cFontNameA, "Times");
         }, true, L"", nullptr, 2, 0, 200},
        {"font differs", [](auto& f, auto& e) {
             f.checks.iTextFont = 1;
             std::strcpy(e.cFontNameA, "Arialx");
         }, false, L"Font (Arial)", &C::iTextFont, 0, 1, comSymbMatch_getStringScore(L"Arial", L"Arialx", false)},
        {"negative width allowed", [](auto& f, auto& e) {
             f.checks.iTextWidth = 1;
             // With the switch on, only the magnitude matters, so -2.0 matches 2.0. The next row
             // turns it off, and the same value fails.
             e.dTextWidth = -2.0;
             gSettings.config.bAllowNegativeTextSize = 1;
         }, true, L"", nullptr, 1, 0, 100},
        {"negative width not allowed", [](auto& f, auto& e) {
             f.checks.iTextWidth = 1;
             e.dTextWidth = -2.0;
             gSettings.config.bAllowNegativeTextSize = 0;
         }, false, L"Text width (", &C::iTextWidth, 0, 1, 99},
        {"height weighted", [](auto& f, auto& e) {
             f.checks.iTextHeight = 1;
             e.dTextHeight = 3.0;
             // 2.0 against 3.0 scores 66, and weighting 1 counts the mismatch twice.
             gSettings.config.weighting[QXWEIGHTING_TEXTHEIGHT] = 1;
         }, false, L"Text height (", &C::iTextHeight, 0, 2, 2 * 66},
        {"override colour required off, element on", [](auto& f, auto& e) {
             f.checks.iTextColour = 1;
             // The switch itself is compared first. Here it differs, which is the mismatch, so the
             // report says "none" and not a colour number.
             e.iTextColourDiffers = 1;
             e.iTextColour = 9;
         }, false, L"Override colour (none)", &C::iTextColour, 1, 1, 100},
        {"override colour on both, colours differ", [](auto& f, auto& e) {
             f.checks.iTextColour = 1;
             // Both switches are on, which gives the match and its 100; the colours are then
             // compared and add their own partial score.
             f.required.iTextColourDiffers = e.iTextColourDiffers = 1;
             f.required.iTextColour = 3;
             e.iTextColour = 9;
         }, false, L"Override colour (3)", &C::iTextColour, 1, 1, 100 + comSymbMatch_getColourScore(3, 9, 1, 1, true)},
        {"string misses with the match switch on", [](auto& f, auto& e) {
             f.checks.iTextString = f.checks.iTextMatch = 1;
             f.iTextWildcardLevel = 1;
             // The report shows the text behind the backtick, not the pattern X* that stands
             // before it.
             std::strcpy(f.required.cTextA, "X*`ABCDE");
             std::strcpy(e.cTextA, "ABCDEFGHIJ");
         }, false, L"String (ABCDE...)", &C::iTextString, 0, 1, 50},
        {"string misses with the match switch off", [](auto& f, auto& e) {
             // With iTextMatch off the miss is still counted and scored, but it neither fails the
             // element nor shows up in the report.
             f.checks.iTextString = 1;
             f.iTextWildcardLevel = 1;
             std::strcpy(f.required.cTextA, "X*`ABCDE");
             std::strcpy(e.cTextA, "ABCDEFGHIJ");
         }, true, L"", nullptr, 0, 1, 50},
        {"wrong case while the pattern matched", [](auto& f, auto& e) {
             f.checks.iTextString = f.checks.iTextCase = 1;
             f.iTextCase = QXFEATURE_TEXTCASE_Upper;
             f.iTextWildcardLevel = 1;
             // The text is lower case where upper case is required, yet the case check counts as a
             // match because the pattern matched. The next row shows the same check failing on its
             // own.
             std::strcpy(f.required.cTextA, "abc*");
             std::strcpy(e.cTextA, "abcd");
         }, true, L"", nullptr, 2, 0, 200},
        {"wrong case alone", [](auto& f, auto& e) {
             f.checks.iTextCase = 1;
             f.iTextCase = QXFEATURE_TEXTCASE_Upper;
             std::strcpy(e.cTextA, "abc");
         }, false, L"String Case: 'UPPER-CASE'", &C::iTextCase, 0, 1, 99},
        {"slant within 0.1", [](auto& f, auto& e) {
             f.checks.iTextSlant = 1;
             f.required.dSlant = 10.0;
             // A difference of 0.05 is below the limit, and the check then counts nothing, not
             // even a match.
             e.dSlant = 10.05;
         }, true, L"", nullptr, 0, 0, 0},
        {"slant differs", [](auto& f, auto& e) {
             f.checks.iTextSlant = 1;
             f.required.dSlant = 10.0;
             // The score is the ratio of the smaller to the larger value: 10.0 / 12.5 gives 80.
             e.dSlant = 12.5;
         }, false, L"Slant (10.0)", &C::iTextSlant, 0, 1, 80},
        {"upside down at -100", [](auto& f, auto& e) {
             f.checks.iFlipText = 1;
             // -100 is brought to 260 degrees, which lies between 90 and 270. The two limits
             // themselves are not upside down, as the next rows show.
             e.dAngleZ = -100;
         }, false, L"Upside down (260\u00b0)", &C::iFlipText, 0, 1, 96},
        {"90 is not upside down", [](auto& f, auto& e) { f.checks.iFlipText = 1; e.dAngleZ = 90; }, true, L"", nullptr, 1, 0, 100},
        {"270 is not upside down", [](auto& f, auto& e) { f.checks.iFlipText = 1; e.dAngleZ = 270; }, true, L"", nullptr, 1, 0, 100},
        {"note skips colour, string, case and slant", [](auto& f, auto& e) {
             // Colour, string, case and slant are all set to fail, but a note ignores them. Only
             // the upside-down check is left, so there is one mismatch.
             f.iType = QXFEATURE_TYPE_Note;
             f.checks.iTextColour = f.checks.iTextString = f.checks.iTextMatch = f.checks.iTextCase = 1;
             f.checks.iTextSlant = f.checks.iFlipText = 1;
             f.iTextCase = QXFEATURE_TEXTCASE_Upper;
             std::strcpy(f.required.cTextA, "X*");
             e.iTextColourDiffers = 1;
             std::strcpy(e.cTextA, "abc");
             e.dSlant = 30;
             e.dAngleZ = 260;
         }, false, L"Upside down (260\u00b0)", &C::iFlipText, 0, 1, 96},
    };
    for (const TextCase& c : cases)
    {
        // The framework has already run SetUp once, so the cycle begins with TearDown. Each case
        // gets fresh structures, settings and a fresh file, and the last SetUp is undone by the
        // framework's own TearDown.
        TearDown();
        SetUp();
        c.setup(*feature, *element);
        wchar_t* differences = nullptr;
        QXLIB_SYMBOLOGYCHECKS flags{};
        QXLIB_MATCHSCORE score{};
        // The false after the flags keeps the function going past the first difference, so that
        // all selected checks are counted.
        bool result = comSymbMatch_text(feature.get(), element.get(), 1.0, 1.0, 0.0, nullptr, &differences, true,
                                        &flags, false, &score, model3d, 1, 1);
        std::wstring shown = differences ? differences : L"";
        EXPECT_EQ(c.result, result) << c.name;
        // rfind with position 0 can only match at the start, which makes this a prefix test.
        EXPECT_EQ(0u, shown.rfind(c.differences, 0)) << c.name << ": " << std::string(shown.begin(), shown.end());
        // An empty prefix fits any text, so a report where none is expected needs this extra
        // check.
        if (c.differences.empty())
        {
            EXPECT_TRUE(shown.empty()) << c.name;
        }
        if (c.flag)
        {
            EXPECT_EQ(1, flags.*c.flag) << c.name;
        }
        EXPECT_EQ(c.matches, score.iMatches) << c.name;
        EXPECT_EQ(c.mismatches, score.iMismatches) << c.name;
        EXPECT_EQ(c.score, score.iScore) << c.name;
        // The difference text belongs to the caller and must be released with this function.
        dlmSystem_mdlFree(differences);
    }
}

TEST_F(TextMatch, StopAtFirstDifferenceAndNullArguments)
{
    // Both checks would fail. With stopping switched on, only the slant, which is examined first,
    // may appear in the text.
    feature->checks.iTextSlant = feature->checks.iFlipText = 1;
    element->dSlant = 30;
    element->dAngleZ = 180;
    wchar_t* differences = nullptr;
    QXLIB_MATCHSCORE score{};
    EXPECT_FALSE(comSymbMatch_text(feature.get(), element.get(), 1, 1, 0, nullptr, &differences, false, nullptr, true,
                                   &score, model3d, 1, 1));
    EXPECT_STREQ(L"Slant (0.0)", differences);
    EXPECT_EQ(0, score.iMismatches);   // the stop comes before the counts
    dlmSystem_mdlFree(differences);

    // a read error counts before it stops
    feature->checks.iTextSlant = 0;
    // Neither name is in the file's style table, so the equal names lead to the read error.
    // Differences and flags are passed as null here, which the function accepts.
    feature->checks.iTextStyle = 1;
    std::strcpy(feature->required.cTextStyleA, "Gone");
    std::strcpy(element->cTextStyleA, "Gone");
    score = {};
    EXPECT_FALSE(comSymbMatch_text(feature.get(), element.get(), 1, 1, 0, nullptr, nullptr, false, nullptr, true,
                                   &score, model3d, 1, 1));
    EXPECT_EQ(1, score.iMismatches);

    // With no feature or no element there is nothing to compare, and the answer is a match.
    EXPECT_TRUE(comSymbMatch_text(nullptr, element.get(), 1, 1, 0, nullptr, nullptr, false, nullptr, true, &score,
                                  model3d, 1, 1));
    EXPECT_TRUE(comSymbMatch_text(feature.get(), nullptr, 1, 1, 0, nullptr, nullptr, false, nullptr, true, &score,
                                  model3d, 1, 1));
}

/* Each parameter of a group, changed on the element: ignored unless the element carries its
   override flag; (always) parameters have no flag and always count. */
TEST_F(TextMatch, GroupParametersCountOnlyWhenTheElementOverridesThem)
{
    using P = TextParamWide;
    using Cmp = std::function<bool(const P&, const P&)>;
    DgnModelRefP m = model3d;
    // Turns the group functions with the common signature into a two-argument comparison of style
    // and element, so the table can treat them alike. Both f and m are captured by value, since
    // the returned function outlives the call.
    auto g = [m](bool (*f)(const P*, const P*, double, double, DgnModelRefP)) {
        return Cmp([f, m](const P& s, const P& e) { return f(&s, &e, 0, 0.5, m); });
    };
    const Cmp under = g(comSymbMatch_textParamsUnderline), over = g(comSymbMatch_textParamsOverline),
              just = g(comSymbMatch_textParamsJust), spacing = g(comSymbMatch_textParamsCharSpacing),
              slant = g(comSymbMatch_textParamsSlant), bold = g(comSymbMatch_textParamsBold),
              fontStyle = g(comSymbMatch_textParamsFontStyle), lsType = g(comSymbMatch_textParamsLineSpacingType),
              font = g(comSymbMatch_textParamsFont), misc = g(comSymbMatch_textParamsMisc);
    // Line spacing and colour take one extra argument and need their own wrappers. The 4 passed
    // for the colour equals the colour in styleParams.
    const Cmp lineSpacing = [m](const P& s, const P& e) { return comSymbMatch_textParamsLineSpacing(&s, &e, 1, 0, 0.5, m); };
    const Cmp colour = [m](const P& s, const P& e) { return comSymbMatch_textParamsColour(&s, &e, 4, 0, 0.5, m); };
    // A change to one parameter and the override flag that makes it count: word is the index into
    // overrides, and flag is the bit within that word.
    struct Case
    {
        const char*             what;
        Cmp                     cmp;
        std::function<void(P&)> change;
        int                     word;   // -1: always compared
        UInt16                  flag;
    };
    // Some parameters share a flag, such as slant and its switch with 0x10 in word 0. Most integer
    // values and bits are changed by XOR, which gives a different value whatever the baseline
    // holds.
    const Case cases[] = {
        {"underline switch", under, [](P& p) { p.flags2 ^= 0x4; }, 0, 0x2000},
        {"underline flag-word switch", under, [](P& p) { p.flags ^= 0x10000; }, 2, 0x8},
        {"underline value 1", under, [](P& p) { p.underline[0] ^= 1; }, 1, 0x1000},
        {"underline value 2", under, [](P& p) { p.underline[1] ^= 1; }, 1, 0x400},
        {"underline value 3", under, [](P& p) { p.underline[2] ^= 1; }, 1, 0x800},
        {"underline offset", under, [](P& p) { p.underlineOffset += 1; }, -1, 0},
        {"overline switch", over, [](P& p) { p.flags ^= 0x1; }, 0, 0x4000},
        {"overline flag-word switch", over, [](P& p) { p.flags ^= 0x20000; }, 2, 0x4},
        {"overline value 1", over, [](P& p) { p.overline[0] ^= 1; }, 1, 0x8000},
        {"overline value 2", over, [](P& p) { p.overline[1] ^= 1; }, 1, 0x2000},
        {"overline value 3", over, [](P& p) { p.overline[2] ^= 1; }, 1, 0x4000},
        {"overline offset", over, [](P& p) { p.overlineOffset += 1; }, -1, 0},
        {"justification", just, [](P& p) { p.just = 7; }, 0, 0x200},
        {"justification switch", just, [](P& p) { p.flags ^= 0x100000; }, 2, 0x80},
        {"character spacing", spacing, [](P& p) { p.charSpacing += 1; }, 0, 0x40},
        {"character spacing bit", spacing, [](P& p) { p.flags2 ^= 0x1; }, 0, 0x40},
        {"second spacing", spacing, [](P& p) { p.spacing2 += 1; }, 2, 0x20},
        {"spacing switch", spacing, [](P& p) { p.flags ^= 0x400000; }, 2, 0x800},
        {"second spacing bit", spacing, [](P& p) { p.flags2 ^= 0x2; }, 1, 0x8},
        {"slant", slant, [](P& p) { p.slant += 1; }, 0, 0x10},
        {"slant switch", slant, [](P& p) { p.flags2 ^= 0x8; }, 0, 0x10},
        {"bold", bold, [](P& p) { p.flags ^= 0x8000; }, 1, 0x1},
        {"font style a", fontStyle, [](P& p) { p.flags2 ^= 0x2000; }, 1, 0x2},
        {"font style b", fontStyle, [](P& p) { p.flags2 ^= 0x1000; }, 1, 0x4},
        {"line spacing", lineSpacing, [](P& p) { p.lineSpacing += 1; }, 0, 0x20},
        {"line-spacing type", lsType, [](P& p) { p.flags ^= 0x1000000; }, 2, 0x100},
        {"colour", colour, [](P& p) { p.color = 9; }, 2, 0x10},
        {"font", font, [](P& p) { p.font = 9; }, 0, 0x1},
        {"second font", font, [](P& p) { p.font2 = 9; }, 0, 0x2},
        {"further value 1", misc, [](P& p) { p.further[0] ^= 1; }, 1, 0x100},
        {"further value 2", misc, [](P& p) { p.further[1] ^= 1; }, 1, 0x80},
        {"further value 3", misc, [](P& p) { p.further[2] ^= 1; }, 1, 0x20},
        {"further value 4", misc, [](P& p) { p.further[3] ^= 1; }, 1, 0x40},
        {"first offset pair", misc, [](P& p) { p.offsetPairs[0][1] += 1; }, 2, 0x1},
        {"second offset pair", misc, [](P& p) { p.offsetPairs[1][0] += 1; }, 1, 0x200},
        {"misc second-word bit", misc, [](P& p) { p.flags2 ^= 0x800; }, -1, 0},
        {"misc flag-word bits", misc, [](P& p) { p.flags ^= 0x8000000; }, -1, 0},
        {"further distance", misc, [](P& p) { p.distances[1] += 1; }, -1, 0},
    };
    const P style = styleParams();
    for (const Case& c : cases)
    {
        P element = style;
        c.change(element);
        if (c.word < 0)
        {
            // No flag is set on the element, and the difference must still be seen.
            EXPECT_FALSE(c.cmp(style, element)) << c.what;
            continue;
        }
        EXPECT_TRUE(c.cmp(style, element)) << c.what << " without its override flag";
        // Assigns the whole word, so this flag is the only one set and the difference cannot be
        // noticed through another.
        element.overrides[c.word] = c.flag;
        EXPECT_FALSE(c.cmp(style, element)) << c.what << " with its override flag";
        P same = style;
        // The flag alone is no difference: an override that repeats the style's value still
        // agrees.
        same.overrides[c.word] = c.flag;
        EXPECT_TRUE(c.cmp(style, same)) << c.what << " overridden with the style's value";
    }
    // with the style's colour switch set, the switches must agree too
    P s = style, e = style;
    // The style now has the switch 0x200000 and the element has not, so the comparison fails
    // although the colours are equal. Once it is cleared below, both are off and agree again.
    s.flags |= 0x200000;
    e.overrides[2] = 0x40;
    EXPECT_FALSE(comSymbMatch_textParamsColour(&s, &e, 4, 0, 0.5, nullptr));
    s.flags &= ~0x200000u;
    EXPECT_TRUE(comSymbMatch_textParamsColour(&s, &e, 4, 0, 0.5, nullptr));
}

TEST(TextStyleGroups, OverrideWordsFromAMask)
{
    struct Case
    {
        Int32  mask;
        bool   on;
        UInt16 words[3];
    };
    // A mask bit can reach into several words: 0x1 sets just the two font flags in word 0, while
    // 0x80 sets underline and overline flags in all three.
    const Case cases[] = {
        {0x1, true, {0x0003, 0, 0}},
        {0x80, true, {0x6180, 0xFC00, 0x000C}},
        {0x8 | 0x200, true, {0, 0, 0x0150}},
        {0x10 | 0x20 | 0x40, true, {0x8650, 0x000F, 0x08A0}},
        {0x100 | 0x2 | 0x4, true, {0x102C, 0x03F0, 0x0603}},
        {0x3FF, false, {0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        // Filled with non-zero values to prove that the words are overwritten, not merged: a word
        // without a selected group must come out as 0, and with on false all three do.
        UInt16 words[3] = {0x1111, 0x2222, 0x3333};
        EXPECT_EQ(0, comSymb_setTextOverridesFromMask(words, c.mask, c.on));
        EXPECT_EQ(c.words[0], words[0]) << c.mask;
        EXPECT_EQ(c.words[1], words[1]) << c.mask;
        EXPECT_EQ(c.words[2], words[2]) << c.mask;
    }
    // A null array is accepted and reported as success.
    EXPECT_EQ(0, comSymb_setTextOverridesFromMask(nullptr, 1, true));
}

TEST(TextStyleGroups, CopyingGroupsFromAStyle)
{
    TextParamWide style{};
    // The fields hold values that differ from each other, so a value copied into the wrong field
    // would show.
    style.font = 1, style.font2 = 2, style.just = 3, style.color = 4;
    style.slant = 0.5, style.slantValue = 0.6, style.lineSpacing = 7, style.charSpacing = 8, style.spacing2 = 9;
    style.underlineOffset = 10, style.overlineOffset = 11, style.underline[2] = 12, style.overline[0] = 13;
    style.further[3] = 14, style.offsetPairs[1][1] = 15, style.distances[0] = 16, style.miscValue = 17;
    // All bits except 0x40000, the override switch. The element has that bit instead, which shows
    // where the result takes it from.
    style.flags = 0xFFFFFFFFu & ~0x40000u;
    style.flags2 = 0xFFFF;
    TextSizeParam styleSize{3, 4, 0, {}};

    TextParamWide e{};
    e.flags = 0x40000;
    // The element starts with the override flags of all ten groups set, so the copy has something
    // to clear.
    comSymb_setTextOverridesFromMask(e.overrides, 0x3FF, true);
    TextSizeParam size{};
    EXPECT_EQ(0, comSymb_copyTextStyleProperties(&e, &size, 0x3FF, &style, &styleSize));
    TextParamWide expected = style;
    // A copied group takes the style's values and no longer overrides them, so its flags are
    // cleared.
    std::memset(expected.overrides, 0, sizeof expected.overrides);
    expected.textStyleId = 0;
    // only the listed bits travel
    expected.flags = 0x1 | 0x7E | 0x8000 | 0x30000 | 0x80000 | 0x100000 | 0x200000 | 0x400000 | 0x1800000 | 0x7E000000;
    expected.flags2 = 0x3008 | 0x3 | 0x4 | 0x930;
    // Compares the complete structure, so a field or bit copied by mistake fails as well as one
    // left out.
    EXPECT_EQ(0, std::memcmp(&expected, &e, sizeof e));
    EXPECT_EQ(3, size.width);
    EXPECT_EQ(4, size.height);

    // one group: its flags cleared, the others kept, so the override switch stays
    TextParamWide one{};
    one.flags = 0x40000;
    // 0x41 sets the flags of the font group (0x1) and the justification group (0x40). Only the
    // second is copied next.
    comSymb_setTextOverridesFromMask(one.overrides, 0x41, true);
    comSymb_copyTextStyleProperties(&one, nullptr, 0x40, &style, nullptr);
    EXPECT_EQ(3, one.just);
    EXPECT_EQ(0u, one.font);
    EXPECT_EQ(0x0003, one.overrides[0]);
    EXPECT_EQ(0, one.overrides[2]);
    // 0x40000 stays because the font flags 0x0003 are still set; 0x100000 is the justification
    // switch taken over from the style.
    EXPECT_EQ(0x40000u | 0x100000u, one.flags);
    // no style: flags only
    comSymb_copyTextStyleProperties(&one, nullptr, 0x1, nullptr, nullptr);
    EXPECT_EQ(0, one.overrides[0]);
    EXPECT_EQ(0u, one.font);
    // Clearing the font flags removed the last override, so 0x40000 is dropped. The justification
    // switch copied earlier is not touched.
    EXPECT_EQ(0x100000u, one.flags);

    // Style id 0 is refused with 32768, the same answer as for null parameters.
    EXPECT_EQ(32768, comSymb_setTextParamsStyleId(&one, 0));
    EXPECT_EQ(32768, comSymb_setTextParamsStyleId(nullptr, 5));
    EXPECT_EQ(0, comSymb_setTextParamsStyleId(&one, 5));
    EXPECT_EQ(5u, one.textStyleId);
    // Setting the id also sets this bit in flags2.
    EXPECT_EQ(0x8000, one.flags2 & 0x8000);
}

TEST_F(TextMatch, StyleParametersAndSize)
{
    TextParamWide p{};
    TextSizeParam size{};
    EXPECT_EQ(32768, comSymbMatch_getTextStyleParams(&p, &size, 0, false, true, model3d));
    // The mode is set to 1 even though the call failed on style id 0.
    EXPECT_EQ(1, size.mode);
    EXPECT_EQ(32768, comSymbMatch_getTextStyleParams(nullptr, &size, STYLE_ID, false, true, model3d));
    // A valid id that is not in the table gets its own error code, different from the one for bad
    // arguments.
    EXPECT_EQ(MDLERR_NOTFOUND, comSymbMatch_getTextStyleParams(&p, &size, 77, false, true, model3d));

    // With the fifth argument true, lengths come back in master units: 20000 becomes 2.0 and the
    // line spacing 5000 becomes 0.5. With false, below, they stay in storage units.
    ASSERT_EQ(0, comSymbMatch_getTextStyleParams(&p, &size, STYLE_ID, false, true, model3d));
    EXPECT_DOUBLE_EQ(2.0, size.width);
    EXPECT_DOUBLE_EQ(3.0, size.height);
    EXPECT_DOUBLE_EQ(0.5, p.lineSpacing);
    EXPECT_EQ(3u, p.font);
    ASSERT_EQ(0, comSymbMatch_getTextStyleParams(&p, &size, STYLE_ID, false, false, model3d));
    EXPECT_DOUBLE_EQ(20000, size.width);
    EXPECT_DOUBLE_EQ(5000, p.lineSpacing);

    // a zero size is one master unit; a type-3 spacing stays as stored
    TextParamWide byScale = styleParams();
    // Setting both bits of 0x1800000 gives spacing type 3.
    byScale.flags |= 0x1800000;
    std::vector<UInt8> entry = hostTesting::textStyleEntry(byScale, 0, 0);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 6, L"Scaled", entry.data(), UInt32(entry.size())));
    ASSERT_EQ(0, comSymbMatch_getTextStyleParams(&p, &size, 6, true, false, model3d));
    // In storage units, one master unit is the model's units per master unit, so the expected
    // value is taken from the model and not written as a number.
    EXPECT_DOUBLE_EQ(qxDgnFile_getUorsByModelRef(model3d), size.width);
    ASSERT_EQ(0, comSymbMatch_getTextStyleParams(&p, &size, 6, true, true, model3d));
    EXPECT_DOUBLE_EQ(1.0, size.height);
    // Stays 5000 although conversion was asked for, where the first style gave 0.5 for the same
    // stored value.
    EXPECT_DOUBLE_EQ(5000, p.lineSpacing);
}

TEST_F(TextMatch, MaskOfAgreeingGroups)
{
    const TextParamWide style = styleParams();
    // Set to the size passed to the call, and the colour to that of the style, so that these two
    // groups agree as well.
    element->textSize = TextSizeParam{20000, 30000, 0, {}};
    element->iColour = 4;
    Int32 mask = 0;
    EXPECT_EQ(0, comSymbMatch_getTextStyleMask(&mask, element.get(), &style, 20000, 30000, 0, 1, model3d));
    EXPECT_EQ(0x3FF & ~0x204, mask);   // not a node: no spacing groups
    element->bTextNode = 1;
    // Reset before the call, so bits from the call before cannot make this one pass.
    mask = 0;
    comSymbMatch_getTextStyleMask(&mask, element.get(), &style, 20000, 30000, 0, 1, model3d);
    EXPECT_EQ(0x3FF, mask);

    // The font counts because its override flag is set, and the size needs no flag. One differing
    // dimension is enough to lose the size group, so bits 0x1 and 0x2 go and 0x3FC remains.
    element->textParams.overrides[0] = 0x1;
    element->textParams.font = 9;
    element->textSize.height = 1;
    mask = 0;
    comSymbMatch_getTextStyleMask(&mask, element.get(), &style, 20000, 30000, 0, 1, model3d);
    EXPECT_EQ(0x3FF & ~0x3, mask);

    // nothing agrees
    element->textParams.underlineOffset = element->textParams.overlineOffset = 9;
    // All override flags are set, so each changed value below counts. The font and the height are
    // still different from the step before.
    element->textParams.overrides[0] = 0xFFFF;
    element->textParams.overrides[1] = 0xFFFF;
    element->textParams.overrides[2] = 0xFFFF;
    element->textParams.just = 9, element->textParams.charSpacing = 9, element->textParams.slant = 9;
    element->textParams.lineSpacing = 1, element->textParams.flags = 0x800000 | 0x8000000;
    element->iColour = 1;
    mask = 0;
    // When no group agrees the call returns 32768 and leaves the mask at 0; a null element gives
    // the same code.
    EXPECT_EQ(32768, comSymbMatch_getTextStyleMask(&mask, element.get(), &style, 20000, 30000, 0, 1, model3d));
    EXPECT_EQ(0, mask);
    EXPECT_EQ(32768, comSymbMatch_getTextStyleMask(&mask, nullptr, &style, 1, 1, 0, 1, model3d));
}

TEST_F(TextMatch, StylePropertiesPartialScoreAndQuickExit)
{
    TextParamWide style = styleParams();
    // The element is 2.0 by 2.0, so the width agrees and the height does not.
    TextSizeParam size{2.0, 9.0, 0, {}};
    element->iColour = 4;
    int partial = -1;
    QXLIB_SYMBOLOGYCHECKS flags{};
    wchar_t* differences = nullptr;
    // size: width agrees, height not; font agrees: 2 of 3
    EXPECT_FALSE(comSymbMatch_textStyleProperties(0x3, element.get(), &style, &size, &element->textParams,
                                                  &differences, &flags, 0, 1, model3d, &partial));
    // Mask 0x3 leads to three comparisons, as width and height count separately: 2 * 100 / 3 is
    // cut to 66.
    EXPECT_EQ(66, partial);
    EXPECT_EQ(1, flags.iTextHeight);
    EXPECT_EQ(0, flags.iTextWidth);
    // The general override flag is set together with the one for the height, while the width flag
    // stays 0.
    EXPECT_EQ(1, flags.iTextStyleOverrides);
    EXPECT_STREQ(L"Style override (height)", differences);
    dlmSystem_mdlFree(differences);
    // without a style size the size group is not examined
    EXPECT_TRUE(comSymbMatch_textStyleProperties(0x3, element.get(), &style, nullptr, &element->textParams, nullptr,
                                                 nullptr, 0, 1, model3d, &partial));
    // Only the font is left to compare, and it agrees.
    EXPECT_EQ(100, partial);
    // The partial score may be null; the height difference still decides the result.
    EXPECT_FALSE(comSymbMatch_textStyleProperties(0x3, element.get(), &style, &size, &element->textParams, nullptr,
                                                  nullptr, 0, 1, model3d, nullptr));
    // Without a style nothing can differ: the result is true with a full score, although the size
    // passed in does not fit.
    EXPECT_TRUE(comSymbMatch_textStyleProperties(0x3, element.get(), nullptr, &size, &element->textParams, nullptr,
                                                 nullptr, 0, 1, model3d, &partial));
    EXPECT_EQ(100, partial);
}

} // namespace
