// Merging one feature into another: ranged attributes widen or stop checking, other
// attributes stop checking where the two disagree, switches and tag lists add up.
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include "comSymbMatchScore.h"
#include "featureMerge.h"
#include "host/test_dgn_fixture.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "qxFeature.h"

namespace featuremergetest {

using Dialog = QXLIB_SYMBOLOGYDIALOG;
using Checks = QXLIB_SYMBOLOGYCHECKS;

// Each test sets up two feature descriptions, merges other into target and reads the outcome from
// target. A check field says whether an attribute is compared, the matching required field holds
// its value, and the range texts sit directly in the dialog.
class FeatureMerge : public dgntest::DgnFixture
{
protected:
    // The two dialogs keep their addresses for the whole test, since tests assign new contents to
    // *target and *other and never reset the pointers. Pointers into their fields therefore stay
    // valid.
    std::unique_ptr<Dialog> target = std::make_unique<Dialog>();
    std::unique_ptr<Dialog> other = std::make_unique<Dialog>();

    void SetUp() override
    {
        DgnFixture::SetUp();
        // gSettings is global, so the switch is put back here before a test can be affected by a
        // value another one left.
        gSettings.config.bCheckShapesAsLinear = 0;
        *target = Dialog{};
        *other = Dialog{};
        target->iType = other->iType = QXFEATURE_TYPE_Linear;
    }
    // A merge only weighs two values against each other where both features check the attribute,
    // so most tests start by switching it on in both. The check fields come in two widths and a
    // member pointer of one type does not convert to the other, hence the two overloads.
    void both(Int32 Checks::*check)
    {
        target->checks.*check = 1;
        other->checks.*check = 1;
    }
    void both(UInt8 Checks::*check)
    {
        target->checks.*check = 1;
        other->checks.*check = 1;
    }
    // Returns the merge's own status: 0 when it went through, 32768 when the features were
    // refused.
    int merge(bool allowRanges = true) { return featureMerge_mergeTwoFeatures(target.get(), other.get(), allowRanges); }
};

// Widens character by character, which is right for plain ASCII only. That is enough for the
// colour ranges, made of digits, commas and dashes.
static std::wstring wideOf(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// The same pair of colours, 3 and 5, is merged twice: with ranges allowed the check survives and
// gains a range, without them the check is switched off and no range is written.
TEST_F(FeatureMerge, DifferentColourWidensIntoARangeOrDropsTheCheck)
{
    both(&Checks::iColour);
    target->required.iColour = 3;
    other->required.iColour = 5;
    ASSERT_EQ(0, merge(true));
    EXPECT_EQ(3u, target->required.iColour);   // the required value stays
    EXPECT_EQ(1, target->checks.iColour);
    EXPECT_EQ(1, target->checks.iColourRange);
    EXPECT_TRUE(comSymb_matchColourInRangeString(wideOf(target->cColourRangeA).c_str(), 5));
    // 4 lies between the two colours but was in neither feature, so the range must list 5 itself
    // and not span 3 to 5.
    EXPECT_FALSE(comSymb_matchColourInRangeString(wideOf(target->cColourRangeA).c_str(), 4));

    *target = Dialog{};
    target->iType = QXFEATURE_TYPE_Linear;
    both(&Checks::iColour);
    target->required.iColour = 3;
    // Only target was cleared above, so other still checks colour 5 from the first half.
    ASSERT_EQ(0, merge(false));
    EXPECT_EQ(0, target->checks.iColour);
    EXPECT_EQ(0, target->checks.iColourRange);
    EXPECT_STREQ("", target->cColourRangeA);
}

// In each row the required colours are 3 and 5. The other's value 5 is added to the text the
// target already has, then the numbers are sorted and neighbours joined: "1,2,3" plus 5 gives
// "1-3,5". The target's own 3 is not added, as the third row shows with a result of just "5".
TEST_F(FeatureMerge, RangeStringsAreGatheredAndTakeTheOthersRangeOnlyWhenSwitchedOn)
{
    struct Case
    {
        const char* targetRange;
        const char* otherRange;
        // With 1 the other's range text is taken in too, so 5, 6 and 7-9 join into "5-9". With 0
        // its "7-9" is ignored even though the text is there.
        Int32       otherRangeOn;
        const char* expected;
    } cases[] = {
        {"1,2,3", "", 0, "1-3,5"},
        {"", "7-9,6", 1, "5-9"},
        {"", "7-9", 0, "5"},
        {"BG,4", "", 0, "4-5, BG"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.targetRange);
        *target = Dialog{};
        target->iType = QXFEATURE_TYPE_Linear;
        both(&Checks::iColour);
        target->required.iColour = 3;
        other->required.iColour = 5;
        std::strcpy(target->cColourRangeA, c.targetRange);
        std::strcpy(other->cColourRangeA, c.otherRange);
        // The other dialog is not cleared between rows, so its switch and its text have to be
        // written every round.
        other->checks.iColourRange = c.otherRangeOn;
        ASSERT_EQ(0, merge());
        EXPECT_STREQ(c.expected, target->cColourRangeA);
    }
}

// Widths 2.5 and 2.5004 are 0.0004 apart and count as equal, so nothing is added to the range.
// Heights 2.5 and 3.25 really differ, and the other's height goes into the range.
TEST_F(FeatureMerge, SizesCompareWithinTheirTolerance)
{
    both(&Checks::iTextWidth);
    target->required.dTextWidth = 2.5;
    other->required.dTextWidth = 2.5004;
    std::strcpy(target->cTextWidthRangeA, "1.0");
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.iTextWidth);
    EXPECT_EQ(0, target->checks.iTextWidthRange);
    // An old range text is left as it was when the values agree, and its switch stays off.
    EXPECT_STREQ("1.0", target->cTextWidthRangeA);

    both(&Checks::iTextHeight);
    target->required.dTextHeight = 2.5;
    other->required.dTextHeight = 3.25;
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.iTextHeightRange);
    // The text is read back as a number so that the test does not depend on how many decimals the
    // merge writes.
    EXPECT_DOUBLE_EQ(3.25, std::atof(target->cTextHeightRangeA));
    EXPECT_DOUBLE_EQ(2.5, target->required.dTextHeight);
}

// Level, text style and line style names are equal when they differ in case only, and "Style
// (none)" equals an empty text style name. Any other difference puts the other's name into the
// range while the check stays on.
TEST_F(FeatureMerge, NamesDifferOnlyBeyondCaseAndNoStyle)
{
    struct Case
    {
        Int32 Checks::*check;
        Int32 Checks::*rangeOn;
        char (Dialog::*range)[256];
        // mine and theirs point straight into the required values of target and other, so the loop
        // can write the names without knowing which attribute a row is about.
        char* mine;
        char* theirs;
        const char* a;
        const char* b;
        const char* expected;   // null: no difference
    } cases[] = {
        {&Checks::iLevel, &Checks::iLevelRange, &Dialog::cLevelRangeA, target->required.cLevelNameA,
         other->required.cLevelNameA, "Walls", "WALLS", nullptr},
        {&Checks::iLevel, &Checks::iLevelRange, &Dialog::cLevelRangeA, target->required.cLevelNameA,
         other->required.cLevelNameA, "Walls", "Doors", "Doors"},
        {&Checks::iTextStyle, &Checks::iTextStyleRange, &Dialog::cTextStyleRangeA, target->required.cTextStyleA,
         other->required.cTextStyleA, "Style (none)", "", nullptr},
        {&Checks::iTextStyle, &Checks::iTextStyleRange, &Dialog::cTextStyleRangeA, target->required.cTextStyleA,
         other->required.cTextStyleA, "Style (none)", "Notes", "Notes"},
        {&Checks::iStyle, &Checks::iStyleRange, &Dialog::cStyleRangeA, target->required.cLineStyleA,
         other->required.cLineStyleA, "ByLevel", "bylevel", nullptr},
        {&Checks::iStyle, &Checks::iStyleRange, &Dialog::cStyleRangeA, target->required.cLineStyleA,
         other->required.cLineStyleA, "2", "0", "0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        // Only the checks and the row's range are cleared. Names left by earlier rows do no harm
        // because their checks are off by then.
        target->checks = Checks{};
        other->checks = Checks{};
        std::memset(target.get()->*c.range, 0, 256);
        both(c.check);
        std::strcpy(c.mine, c.a);
        std::strcpy(c.theirs, c.b);
        ASSERT_EQ(0, merge());
        EXPECT_EQ(1, target->checks.*c.check);
        EXPECT_EQ(c.expected ? 1 : 0, target->checks.*c.rangeOn);
        EXPECT_STREQ(c.expected ? c.expected : "", target.get()->*c.range);
    }
}

// A range with no room for the other feature's value stops being checked rather than
// keep a cut list that no longer holds the merged values: a level range of 250 characters
// and a colour range of single colours that tidy to no shorter.
TEST_F(FeatureMerge, ARangeWithoutRoomForTheOthersValueStopsTheCheck)
{
    std::string levels;
    // Every name is 9 characters and costs 10 with its comma, so the loop ends with 25 names and
    // 249 characters. The 25 characters of A_LEVEL_OUTSIDE_THE_RANGE plus a comma would make 275,
    // too many for a 256-byte field.
    for (int i = 0; levels.size() + 10 <= 250; ++i)
        levels += (levels.empty() ? "" : ",") + std::string("LEVEL") + std::to_string(1000 + i);
    std::string colours;
    // Only even colours are used, so no two are neighbours and tidying cannot join them into
    // shorter runs. The list ends at 152 with 252 characters, and ",251" would bring it to 256,
    // leaving no place for the terminating zero.
    for (int c = 0;; c += 2)
    {
        const std::string longer = colours + (colours.empty() ? "" : ",") + std::to_string(c);
        if (longer.size() > 254)
            break;
        colours = longer;
    }
    const struct
    {
        Int32 Checks::*check;
        Int32 Checks::*rangeOn;
        char (Dialog::*range)[256];
        std::string     full;
    } cases[] = {
        {&Checks::iLevel, &Checks::iLevelRange, &Dialog::cLevelRangeA, levels},
        {&Checks::iColour, &Checks::iColourRange, &Dialog::cColourRangeA, colours},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.full.substr(0, 20));
        *target = Dialog{};
        target->iType = QXFEATURE_TYPE_Linear;
        both(c.check);
        target->checks.*c.rangeOn = 1;
        std::strcpy(target.get()->*c.range, c.full.c_str());
        // Level names and colours are set in both rounds, but only the attribute switched on by
        // the row's check is under test.
        std::strcpy(target->required.cLevelNameA, "Walls");
        std::strcpy(other->required.cLevelNameA, "A_LEVEL_OUTSIDE_THE_RANGE");
        target->required.iColour = 0;
        other->required.iColour = 251;
        ASSERT_EQ(0, merge());
        EXPECT_EQ(0, target->checks.*c.check);
        // The old list must come through whole: a failed addition switches the check off but
        // leaves no partly written text behind.
        EXPECT_EQ(c.full, std::string(target.get()->*c.range));
    }
}

// A weight of 0xFFFFFFFF means by level, so the range shows the weight of a level in front of
// "ByLevel". The level looked up is the one named in the target, here Walls with weight 4, which
// has to exist in the model first. The target's own weight of 2 plays no part in the text.
TEST_F(FeatureMerge, ByLevelWeightIsShownWithTheTargetLevelsWeight)
{
    LevelId walls = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 10, &walls));
    const UInt32 levelWeight = 4;
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, walls, nullptr, nullptr, &levelWeight));
    both(&Checks::iWeight);
    std::strcpy(target->required.cLevelNameA, "Walls");
    target->required.iWeight = 2;
    other->required.iWeight = 0xFFFFFFFFu;
    ASSERT_EQ(0, merge());
    EXPECT_STREQ("(4) ByLevel", target->cWeightRangeA);
}

TEST_F(FeatureMerge, IncompatibleOrMissingFeaturesChangeNothing)
{
    other->iType = QXFEATURE_TYPE_Text;
    both(&Checks::iColour);
    // When both features check the level checksum, a merge always drops that check. Together with
    // the differing colours this would show up in the comparison below if the merge touched the
    // target before testing the types.
    both(&Checks::iCellLevelChecksum);
    other->required.iColour = 7;
    const Dialog before = *target;
    EXPECT_EQ(32768, merge());
    EXPECT_EQ(0, std::memcmp(&before, target.get(), sizeof before));
    EXPECT_EQ(32768, featureMerge_mergeTwoFeatures(nullptr, other.get(), true));
    EXPECT_EQ(32768, featureMerge_mergeTwoFeatures(target.get(), nullptr, true));

    // shapes pass as linear only with the switch on
    other->iType = QXFEATURE_TYPE_Shape;
    EXPECT_EQ(32768, merge());
    gSettings.config.bCheckShapesAsLinear = 1;
    EXPECT_EQ(0, merge());
    // gSettings outlives this test, so the switch is turned off again for whatever runs next.
    gSettings.config.bCheckShapesAsLinear = 0;
}

// Each row switches one check on in both features, lets its lambda fill in the values and then
// looks at whether the target still has the check. Rows come in pairs where there is a limit:
// angles 10 and 10.2 are within 0.25 degrees and keep the check, 10 and 10.3 are not and lose it.
TEST_F(FeatureMerge, ChecksDroppedWhereTheFeaturesDisagree)
{
    struct Case
    {
        const char* name;
        // Changes only what the row is about. Everything else is zero in both features and so
        // agrees, which pins the result on the values set here.
        void (*set)(Dialog& t, Dialog& o);
        Int32 Checks::*check;
        bool dropped;
    } cases[] = {
        {"level checksum always", [](Dialog& t, Dialog& o) { t.required.iCellLevelChecksum = o.required.iCellLevelChecksum = 9; },
         &Checks::iCellLevelChecksum, true},
        {"data fields always", [](Dialog&, Dialog&) {}, &Checks::iDataFields, true},
        {"cell names ignore case", [](Dialog& t, Dialog& o) { std::strcpy(t.required.cCellNameA, "DOOR"); std::strcpy(o.required.cCellNameA, "door"); },
         &Checks::iCellName, false},
        {"angles within a quarter degree", [](Dialog& t, Dialog& o) { t.required.dAngleZ = 10; o.required.dAngleZ = 10.2; },
         &Checks::iAngle, false},
        {"angles further apart", [](Dialog& t, Dialog& o) { t.required.dAngleZ = 10; o.required.dAngleZ = 10.3; },
         &Checks::iAngle, true},
        {"line spacing type", [](Dialog& t, Dialog& o) { t.required.iLineSpacingType = 1; o.required.iLineSpacingType = 3; },
         &Checks::iLineSpacing, true},
        {"text colour switch", [](Dialog& t, Dialog& o) { t.required.iTextColourDiffers = 1; t.required.iTextColour = o.required.iTextColour = 4; },
         &Checks::iTextColour, true},
        {"text colour unused when not differing", [](Dialog& t, Dialog& o) { t.required.iTextColour = 1; o.required.iTextColour = 4; },
         &Checks::iTextColour, false},
        {"stack offset within 0.01", [](Dialog& t, Dialog& o) { t.required.dDimStackOffset = 1; o.required.dDimStackOffset = 1.008; },
         &Checks::iDimStackOffset, false},
        {"annotation flag", [](Dialog& t, Dialog&) { t.required.iCellFlags = QXSYMB_CELL_ANNOTATION; },
         &Checks::iAnnotationCell, true},
        {"maximum size below the other's", [](Dialog& t, Dialog& o) { t.required.dComponentCount = 10; o.required.dComponentCount = 20; },
         &Checks::iMaxSize, true},
        {"maximum size above the other's", [](Dialog& t, Dialog& o) { t.required.dComponentCount = 20; o.required.dComponentCount = 10; },
         &Checks::iMaxSize, false},
        {"maximum size by memory", [](Dialog& t, Dialog& o) { t.checks.biMaxSizeByMemory = 1; t.required.dComponentCount = 20; o.required.dComponentCount = 10;
                                                              // The counts of 20 and 10 would keep the check, as
                                                              // in the row before. It is dropped because the
                                                              // switch makes the memory sizes count instead, and
                                                              // the target's 1 is below the other's 2.
                                                              t.required.dMemorySizeKB = 1; o.required.dMemorySizeKB = 2; },
         &Checks::iMaxSize, true},
        {"user data by the target's mode", [](Dialog& t, Dialog& o) {
             // The target's mode and length decide: only its 2 bytes "AB" are looked for at the
             // start of the other's "ABCD". The data is copied without a terminating zero, so the
             // length field has to be set along with it.
             t.required.iUserDataMatchMode = QXSYMB_USERDATA_STARTSWITH;
             std::memcpy(t.required.cUserData, "AB", 2); t.required.iUserDataLength = 2;
             std::memcpy(o.required.cUserData, "ABCD", 4); o.required.iUserDataLength = 4; },
         &Checks::iUserDataContents, false},
        {"user data not starting alike", [](Dialog& t, Dialog& o) {
             // "AB" does occur in "XABC", but not at the start, so the check goes.
             t.required.iUserDataMatchMode = QXSYMB_USERDATA_STARTSWITH;
             std::memcpy(t.required.cUserData, "AB", 2); t.required.iUserDataLength = 2;
             std::memcpy(o.required.cUserData, "XABC", 4); o.required.iUserDataLength = 4; },
         &Checks::iUserDataContents, true},
        {"model in the target's list", [](Dialog& t, Dialog& o) { std::strcpy(t.required.cModelNameA, "site*.dgn"); std::strcpy(o.required.cModelNameA, "site2.dgn"); },
         &Checks::iModelName, false},
        {"model outside the target's list", [](Dialog& t, Dialog& o) { std::strcpy(t.required.cModelNameA, "site*.dgn"); std::strcpy(o.required.cModelNameA, "road.dgn"); },
         &Checks::iModelName, true},
        {"text matching the pattern", [](Dialog& t, Dialog& o) { t.iTextWildcardLevel = 1; std::strcpy(t.required.cTextA, "AB*"); std::strcpy(o.required.cTextA, "ABC"); },
         &Checks::iTextString, false},
        {"text outside the pattern", [](Dialog& t, Dialog& o) { t.iTextWildcardLevel = 1; std::strcpy(t.required.cTextA, "AB*"); std::strcpy(o.required.cTextA, "XY"); },
         &Checks::iTextString, true},
        {"text matching one of the alternatives", [](Dialog& t, Dialog& o) { t.iTextWildcardLevel = 1; std::strcpy(t.required.cTextA, "AB*`CD*"); std::strcpy(o.required.cTextA, "CDX"); },
         &Checks::iTextString, false},
        {"text match switches differ", [](Dialog& t, Dialog& o) { t.checks.iTextMatch = 1; std::strcpy(t.required.cTextA, "AB"); std::strcpy(o.required.cTextA, "AB"); },
         &Checks::iTextString, true},
        {"slant within 0.1", [](Dialog& t, Dialog& o) { t.required.dSlant = 15; o.required.dSlant = 15.05; },
         &Checks::iTextSlant, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        *target = Dialog{};
        *other = Dialog{};
        target->iType = other->iType = QXFEATURE_TYPE_Linear;
        both(c.check);
        // Runs after both() because some rows also change switches in checks, such as iTextMatch
        // on the target alone.
        c.set(*target, *other);
        ASSERT_EQ(0, merge());
        EXPECT_EQ(c.dropped ? 0 : 1, target->checks.*c.check);
    }
    // a check only the target has is never dropped
    *target = Dialog{};
    *other = Dialog{};
    target->iType = other->iType = QXFEATURE_TYPE_Linear;
    // The level checksum is the strictest choice here, since it is dropped whenever both features
    // check it, even with equal values.
    target->checks.iCellLevelChecksum = 1;
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.iCellLevelChecksum);
}

// Justification values are not weighed at all: with both sides checking it the target loses the
// check although the values are equal. The last row shows that the other's check is not carried
// over to a target without one.
TEST_F(FeatureMerge, JustificationDroppedWheneverTheOtherChecksIt)
{
    const struct
    {
        Int32 mine, theirs, expected;
    } cases[] = {{1, 1, 0}, {1, 0, 1}, {0, 1, 0}};
    for (const auto& c : cases)
    {
        target->checks.iTextJust = c.mine;
        other->checks.iTextJust = c.theirs;
        ASSERT_EQ(0, merge());
        EXPECT_EQ(c.expected, target->checks.iTextJust) << c.mine << "/" << c.theirs;
    }
}

// Three merges run on the same target, each building on the one before. Only the target's hatch
// type is changed between them, so it alone decides which values are compared.
TEST_F(FeatureMerge, HatchComparesByTheTargetsKind)
{
    target->iType = other->iType = QXFEATURE_TYPE_Hatch;
    both(&Checks::biHatchAngle);
    both(&Checks::biHatchSpacing);
    // -10 and 350 are a full turn apart and mean the same direction, so the angle check must
    // survive.
    target->required.dHatchAngle = -10;
    other->required.dHatchAngle = 350;
    target->required.dHatchAngle2 = 10;   // only a crosshatch compares the second angle
    target->required.dHatchSpacing = other->required.dHatchSpacing = 2;
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.biHatchAngle);
    EXPECT_EQ(1, target->checks.biHatchSpacing);

    // The second angles, 10 and 0, now count as well, and their difference drops the angle check.
    // The spacings still agree.
    target->required.biHatchType = QXSYMB_HATCH_CROSSHATCH;
    ASSERT_EQ(0, merge());
    EXPECT_EQ(0, target->checks.biHatchAngle);
    EXPECT_EQ(1, target->checks.biHatchSpacing);

    both(&Checks::biPatternCell);
    target->required.biHatchType = QXSYMB_HATCH_LINEARPATTERN;
    std::strcpy(target->required.cPatternCellA, "BRICK");
    std::strcpy(other->required.cPatternCellA, "brick");
    other->required.dHatchSpacing = 5;   // spacing is not compared for a linear pattern
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.biPatternCell);
    EXPECT_EQ(1, target->checks.biHatchSpacing);
}

// The extension colours 1 and 2 differ from the start, but they are ignored until the target's
// bDimExtensionLines is set. The other's flag stays 0 throughout, so the target's is the one that
// counts. Arrow cell names ignore case.
TEST_F(FeatureMerge, DimensionExtensionsComparedOnlyWhileTheTargetHasThem)
{
    target->iType = other->iType = QXFEATURE_TYPE_Dimension;
    both(&Checks::iDimExtColour);
    both(&Checks::iDimSymArrow);
    target->required.iDimExtensionColour = 1;
    other->required.iDimExtensionColour = 2;
    target->required.dimArrowSymbol.iType = other->required.dimArrowSymbol.iType = QXSYMB_TERM_CELL;
    std::strcpy(target->required.dimArrowSymbol.cCellNameA, "ARROW");
    std::strcpy(other->required.dimArrowSymbol.cCellNameA, "arrow");
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.iDimExtColour);
    EXPECT_EQ(1, target->checks.iDimSymArrow);

    target->required.bDimExtensionLines = 1;
    std::strcpy(other->required.dimArrowSymbol.cCellNameA, "DOT");
    ASSERT_EQ(0, merge());
    EXPECT_EQ(0, target->checks.iDimExtColour);
    EXPECT_EQ(0, target->checks.iDimSymArrow);
}

// Switches are united: an element type or the annotation scale is on afterwards if either feature
// had it on.
TEST_F(FeatureMerge, SwitchesAndStyleDifferencesCombine)
{
    target->checks.iElmTypes[4] = 1;
    other->checks.iElmTypes[3] = 1;
    other->checks.iAnnotationScale = 1;
    both(&Checks::iTextStyle);
    target->required.iTextStyleDifferences = 0x403;
    other->required.iTextStyleDifferences = 0x001;
    ASSERT_EQ(0, merge());
    EXPECT_EQ(1, target->checks.iElmTypes[3]);
    EXPECT_EQ(1, target->checks.iElmTypes[4]);
    EXPECT_EQ(1, target->checks.iAnnotationScale);
    // Bit 0x001 is set in both and stays, 0x002 is only in the target and goes, yet 0x400 stays
    // although only the target has it. A plain AND would give 0x001 and a plain OR 0x403.
    EXPECT_EQ(0x401, target->required.iTextStyleDifferences);
}

// The target's entries keep their order and the other's new ones follow, with duplicates left out.
// Tag names are read in pairs of set and tag, so "S,t1,S,t2" holds two entries. <ALL> on either
// side swallows the list, while <NONE> gives way to whatever the other side has.
TEST_F(FeatureMerge, TagListsAreUnited)
{
    both(&Checks::biTagSets);
    both(&Checks::biTags);
    struct Case
    {
        // A quoted name such as "X,Y" is one entry, and its comma does not split it.
        const char *mySets, *theirSets, *expectedSets;
        const char *myTags, *theirTags, *expectedTags;
    } cases[] = {
        {"A,B", "B,C,A", "A,B,C", "S,t1", "S,t1,S,t2", "S,t1,S,t2"},
        {"A", "\"X,Y\"", "A,\"X,Y\"", "S,t1", "<ALL>", "<ALL>"},
        {"", "A", "A", "<ALL>", "S,t1", "<ALL>"},
        {"A", "", "A", "S,t1", "<NONE>", "S,t1"},
        {"A", "A", "A", "<NONE>", "S,t2", "S,t2"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.mySets) + " / " + c.myTags);
        std::strcpy(target->required.cTagSetsA, c.mySets);
        std::strcpy(other->required.cTagSetsA, c.theirSets);
        std::strcpy(target->required.cTagNamesA, c.myTags);
        std::strcpy(other->required.cTagNamesA, c.theirTags);
        ASSERT_EQ(0, merge());
        EXPECT_STREQ(c.expectedSets, target->required.cTagSetsA);
        EXPECT_STREQ(c.expectedTags, target->required.cTagNamesA);
    }
}

// The target's 20 pairs take 189 characters and the other's 10 pairs take 99, so with the joining
// comma the union would need 289. The limit is 255, and the tail has to be left off without
// leaving a dangling comma.
TEST_F(FeatureMerge, LongTagListIsCutAtAComma)
{
    both(&Checks::biTags);
    std::string mine, theirs;
    for (int i = 0; i < 20; ++i)
        mine += (i ? "," : "") + std::string("SET") + std::to_string(i) + ",TAG";
    for (int i = 20; i < 30; ++i)
        theirs += (i > 20 ? "," : "") + std::string("SET") + std::to_string(i) + ",TAG";
    std::strcpy(target->required.cTagNamesA, mine.c_str());
    std::strcpy(other->required.cTagNamesA, theirs.c_str());
    ASSERT_EQ(0, merge());
    const std::string merged = target->required.cTagNamesA;
    EXPECT_LE(merged.size(), 255u);
    // Searching backwards from position 0 can only match at the very start, so this tests for a
    // prefix.
    EXPECT_EQ(0u, merged.rfind(mine, 0));              // the target's own pairs stay first
    EXPECT_NE(',', merged.back());
    // The first added pair needs only 10 more characters and fits, which shows that the other's
    // list is shortened and not discarded.
    EXPECT_NE(std::string::npos, merged.find("SET20,TAG"));
}

} // namespace featuremergetest
