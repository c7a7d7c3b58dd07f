// A feature's settings applied to the host's active settings, read back from them, and the
// active settings compared with a feature; the settings no key-in carries.
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "draftFeature.h"
#include "featureActiveSettings.h"
#include "featureTypes.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingDim.h"
#include "host/testingScan.h"
#include "log/logFixture.h"
#include "mainSettings.h"
#include "mdlDimStyle.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlTcb.h"
#include "qxDim.h"
#include "qxParams.h"
#include "qxStringDynamic.h"

namespace activesettings_test {

using Feature = QXLIB_SYMBOLOGYFEATURE;

// Drives the code between features and the host's active settings in both directions. A test
// builds a feature, switches on the checks it needs, applies it and reads the host's parameters,
// or sets the host first and reads it into a feature or compares it with one. Host parameters and
// dimension styles outlive a test, so the fixture resets them before and after each. Commands sent
// to the host are counted from its event list by number, and this constant is the number looked
// for there.
constexpr UInt64 kWatchSymbologyOn = 0x031d020000000000ULL;

/* An active file at 1000 units of resolution per master unit with an active dimension
   style, the levels "Walls" and "Dims", fresh active parameters and a log folder. */
class ActiveSettings : public dgntest::DgnFixture, protected qmlog::LogFolder
{
protected:
    LevelId walls = 0, dims = 0;

    void SetUp() override
    {
        DgnFixture::SetUp();
        openLogFolder();
        hostTesting::resetActiveParams();
        hostTesting::resetDimensionStyles();
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // gSettings is global, so the drawing scale and the supported element types get known
        // values before each test.
        gSettings.dialog.tools.drawingScale = DICTIONARY_SETTINGS_DRAWINGSCALE{};
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                    sizeof gSettings.supportedElementTypes);
        ModelInfo info;
        // The info is read before it is changed, so the fields not touched here are written back
        // as they were.
        ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, model3d));
        // One unit of resolution per sub unit and 1000 sub units per master unit: a length of 2.5
        // master units becomes 2500.
        info.uorPerSub = 1;
        info.subPerMaster = 1000;
        ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(model3d, &info));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 10, &walls));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Dims", 11, &dims));
        DimensionStylePtr style = DimensionStyle::Create(L"Active", file);
        ASSERT_EQ(SUCCESS, style->Add());
        ASSERT_EQ(SUCCESS, style->SetActive());
    }

    void TearDown() override
    {
        // The base fixture was set up first and is taken down last, after the resets and the log
        // folder.
        hostTesting::resetActiveParams();
        hostTesting::resetDimensionStyles();
        closeLogFolder();
        DgnFixture::TearDown();
    }

    static std::unique_ptr<Feature> feature(int type)
    {
        // A test switches on just the checks it is about. The name 'Probe' is what the failure
        // line in the log is searched for.
        auto f = std::make_unique<Feature>();
        f->dialog.iType = type;
        f->dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        std::strcpy(f->dialog.cNameA, "Probe");
        return f;
    }

    static double param(int number)
    {
        // The start value of -1 makes a reading that failed stand out in the comparison as well.
        double v = -1;
        EXPECT_EQ(0, qxParams_getActiveDouble(&v, number)) << number;
        return v;
    }

    static std::wstring text(int number)
    {
        WChar v[600] = L"";
        EXPECT_EQ(0, qxParams_getActiveWChar(v, 512, number)) << number;
        return v;
    }

    static size_t queued(UInt64 command)
    {
        // Each comparison adds 0 or 1, so an event of another kind that happens to carry the same
        // number is not counted.
        size_t n = 0;
        for (const auto& e : hostTesting::events())
            n += e.kind == hostTesting::HostEvent::CommandQueued && e.number == command;
        return n;
    }
};

TEST_F(ActiveSettings, TextWidthInMasterUnitsBecomesUnitsOfResolutionAndBack)
{
    auto f = feature(QXFEATURE_TYPE_Text);
    f->dialog.checks.iTextWidth = 1;
    f->dialog.required.dTextWidth = 2.5;
    // With the scale flag off the conversion is the unit change alone: 2.5 * 1000 = 2500.
    EXPECT_EQ(0, featureSettings_setActive(&f->dialog, false, 1.0));
    EXPECT_DOUBLE_EQ(2500, param(ACTIVEPARAM_TEXTWIDTH));

    // A second, fresh feature takes the reading, so its 2.5 must have come from the host's 2500
    // and not from the value typed above.
    auto back = feature(QXFEATURE_TYPE_Text);
    feature_getActiveSettings(back.get(), false, 17);
    EXPECT_DOUBLE_EQ(2.5, back->dialog.required.dTextWidth);
}

/* Applying with the drafting scale multiplies the lengths it governs and nothing else. */
TEST_F(ActiveSettings, DraftingScaleDoublesLengthsButNotCellScalesAnglesOrHatchSpacings)
{
    auto f = feature(QXFEATURE_TYPE_Text);
    // Both are references into the feature, so the assignments below fill the very feature that is
    // applied twice.
    QXLIB_SYMBOLOGYCHECKS& c = f->dialog.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = f->dialog.required;
    c.iTextWidth = c.iTextHeight = c.iLineSpacing = 1;
    r.dTextWidth = 1.5, r.dTextHeight = 2, r.dLineSpacing = 0.5;
    c.iDimStackOffset = c.iDimExtOffset = c.iDimExtExtension = 1;
    r.dDimStackOffset = 3, r.dDimExtensionOffset = 0.25, r.dDimExtensionExtend = 0.125;
    c.iDimTermWidth = c.iDimTermHeight = c.iDimMinLeader = 1;
    r.dDimTerminatorWidth = 0.5, r.dDimTerminatorHeight = 0.25, r.dDimTerminatorMinLeader = 1;
    c.iDimLeftMargin = c.iDimLowerMargin = c.iDimTextWidth = c.iDimTextHeight = 1;
    r.dDimTextMargin = 0.5, r.dDimTextVerticalMargin = 0.75, r.dDimTextWidth = 2, r.dDimTextHeight = 3;
    c.iCellXScale = 1;
    f->dialog.iCellKind = QXFEATURE_CELLKIND_Active;
    r.scale = DPoint3d{3, 3, 3};
    c.iAngle = 1;
    r.dAngleZ = 30;
    c.biHatchSpacing = c.biHatchAngle = 1;
    // A plain hatch is chosen so that spacing and angle reach the host; with a linear pattern both
    // would be 0, as the next test shows.
    r.biHatchType = QXSYMB_HATCH_HATCH;
    r.dHatchSpacing = 0.5, r.dHatchAngle = 45;

    // Each row pairs a getter with the ratio expected between the second and the first
    // application: 2 for a length the drafting scale governs, 1 for a value it must leave alone.
    struct Reading
    {
        const char* what;
        std::function<double()> read;
        double ratio;
    } readings[] = {
        {"text width", [] { return param(ACTIVEPARAM_TEXTWIDTH); }, 2},
        {"text height", [] { return param(ACTIVEPARAM_TEXTHEIGHT); }, 2},
        {"line spacing", [] { return param(ACTIVEPARAM_LINESPACING); }, 2},
        {"stack offset", [] { return qxDim_getActiveStackOffset(); }, 2},
        {"extension offset", [] { return qxDim_getActiveExtOffset(); }, 2},
        {"extension extent", [] { return qxDim_getActiveExtExtent(); }, 2},
        {"terminator width", [] { return qxDim_getActiveTermWidth(); }, 2},
        {"terminator height", [] { return qxDim_getActiveTermHeight(); }, 2},
        {"minimum leader", [] { return qxDim_getActiveTermMinLeader(); }, 2},
        {"horizontal margin", [] { return qxDim_getActiveTextHorizontalMargin(); }, 2},
        {"vertical margin", [] { return qxDim_getActiveTextVerticalMargin(); }, 2},
        {"dimension text width", [] { double v = 0; qxDim_getActiveTextWidth(&v, false); return v; }, 2},
        {"dimension text height", [] { double v = 0; qxDim_getActiveTextHeight(&v, false); return v; }, 2},
        {"cell scale", [] { DPoint3d s{}; qxParams_getActiveDPoint3d(&s, ACTIVEPARAM_SCALE); return s.x; }, 1},
        {"angle", [] { return param(ACTIVEPARAM_ANGLE); }, 1},
        {"hatch spacing", [] { double v = 0; mdlParams_getActivePatternDeltas(&v, nullptr); return v; }, 1},
        {"hatch angle", [] { double v = 0; mdlParams_getActivePatternAngles(&v, nullptr); return v; }, 1},
    };
    // without an active text style the line-spacing type is refused; the lengths are set
    featureSettings_setActive(&f->dialog, false, 2.0);   // the factor needs applyScale
    // The base is read back, not computed, so the rows need not know the unit each getter answers
    // in. Text width, for example, is 1500 here and 3000 after the second application.
    std::vector<double> plain;
    for (const auto& reading : readings)
        plain.push_back(reading.read());
    featureSettings_setActive(&f->dialog, true, 2.0);
    for (size_t i = 0; i < std::size(readings); ++i)
    {
        // A getter that gave 0 both times would satisfy any ratio, so a zero base is refused
        // first.
        EXPECT_NE(0.0, plain[i]) << readings[i].what;
        EXPECT_DOUBLE_EQ(plain[i] * readings[i].ratio, readings[i].read()) << readings[i].what;
    }
    // Index 15 is the hatch spacing row, 0.5 * 1000, and index 16 the hatch angle row, 45 degrees.
    // A row added or moved above them shifts both indices.
    EXPECT_DOUBLE_EQ(500, plain[15]);                  // spacing in units of resolution
    EXPECT_NEAR(M_PI / 4, plain[16], 1e-12);           // angles in radians
}

TEST_F(ActiveSettings, LinearPatternSetsItsCellAndScaleButNoSpacingOrAngle)
{
    auto f = feature(QXFEATURE_TYPE_Hatch);
    QXLIB_SYMBOLOGYCHECKS& c = f->dialog.checks;
    QXLIB_ELEMENTSYMBOLOGY& r = f->dialog.required;
    r.biHatchType = QXSYMB_HATCH_LINEARPATTERN;
    // The checks for spacing and angle are on, so the zeros expected below come from the pattern
    // type and not from a check left off.
    c.biHatchSpacing = c.biHatchAngle = c.biPatternCell = c.biPatternScale = 1;
    r.dHatchSpacing = r.dHatchSpacing2 = 2;
    r.dHatchAngle = r.dHatchAngle2 = 30;
    std::strcpy(r.cPatternCellA, "BRICK");
    r.dPatternScale = 4;
    EXPECT_EQ(0, featureSettings_setActive(&f->dialog, false, 1.0));

    // Starting at -1 tells a 0 the host reported from an output nobody wrote.
    double d1 = -1, d2 = -1, a1 = -1, a2 = -1;
    mdlParams_getActivePatternDeltas(&d1, &d2);
    mdlParams_getActivePatternAngles(&a1, &a2);
    EXPECT_EQ(0, d1);
    EXPECT_EQ(0, d2);
    EXPECT_EQ(0, a1);
    EXPECT_EQ(0, a2);
    EXPECT_EQ(L"BRICK", text(ACTIVEPARAM_PATTERNCELL));
    EXPECT_DOUBLE_EQ(4, mdlParams_getActivePatternScale());
}

TEST_F(ActiveSettings, CellNameIsReadFromTheParameterOfTheCellKind)
{
    // Each parameter gets a different name, so a reading from the wrong one shows at once. The
    // typed kind is expected to read the same parameter as the active kind.
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_CELLNAME, L"ACTIVE"));
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_POINTCELL, L"POINT"));
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_TERMINATOR, L"TERM"));
    ASSERT_TRUE(hostTesting::setActiveParam(ACTIVEPARAM_PATTERNCELL, L"PATTERN"));
    const struct
    {
        int kind;
        const char* name;
    } cases[] = {
        {QXFEATURE_CELLKIND_Active, "ACTIVE"}, {QXFEATURE_CELLKIND_Pattern, "PATTERN"},
        {QXFEATURE_CELLKIND_Point, "POINT"},   {QXFEATURE_CELLKIND_Terminator, "TERM"},
        {QXFEATURE_CELLKIND_Typed, "ACTIVE"},
    };
    for (const auto& k : cases)
    {
        auto f = feature(QXFEATURE_TYPE_Cell);
        f->dialog.iCellKind = k.kind;
        feature_getActiveSettings(f.get(), true, 2);
        EXPECT_STREQ(k.name, f->dialog.required.cCellNameA) << k.kind;
    }
}

TEST_F(ActiveSettings, PatternAndTerminatorCellScalesTravelOneComponentAtATime)
{
    auto f = feature(QXFEATURE_TYPE_Cell);
    // This is the one check switched on here, yet name and angle are expected in the host too: for
    // a terminator cell they travel with the scale.
    f->dialog.checks.iCellXScale = 1;
    f->dialog.iCellKind = QXFEATURE_CELLKIND_Terminator;
    f->dialog.required.scale = DPoint3d{2, 3, 4};
    f->dialog.required.dAngleZ = 10;
    std::strcpy(f->dialog.required.cCellNameA, "ARROW");
    EXPECT_EQ(0, featureSettings_setActive(&f->dialog, true, 5.0));   // cell scales are never multiplied
    EXPECT_EQ(L"ARROW", text(ACTIVEPARAM_TERMINATOR));
    EXPECT_DOUBLE_EQ(4, param(ACTIVEPARAM_TERMINATORSCALE));   // the last component stays
    EXPECT_DOUBLE_EQ(10, param(ACTIVEPARAM_ANGLE));

    auto back = feature(QXFEATURE_TYPE_Cell);
    back->dialog.iCellKind = QXFEATURE_CELLKIND_Terminator;
    feature_getActiveSettings(back.get(), false, 2);
    EXPECT_STREQ("ARROW", back->dialog.required.cCellNameA);
    // The host holds a single number for this scale, so x and z both come back as 4 and the 2 and
    // 3 are not recovered.
    EXPECT_DOUBLE_EQ(4, back->dialog.required.scale.x);
    EXPECT_DOUBLE_EQ(4, back->dialog.required.scale.z);
}

TEST_F(ActiveSettings, RefusedActiveCellWarnsWithItsName)
{
    // The host refuses this one parameter with a chosen status, and the apply call must return
    // that same status besides showing the warning.
    hostTesting::refuseActiveParam(ACTIVEPARAM_CELLNAME, MDLERR_BADARG);
    auto f = feature(QXFEATURE_TYPE_Cell);
    f->dialog.checks.iCellName = 1;
    std::strcpy(f->dialog.required.cCellNameA, "X");
    EXPECT_EQ(MDLERR_BADARG, featureSettings_setActive(&f->dialog, false, 1.0));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: Couldn't set the active cell to:\n 'X'.\n\nThis cell could not be found.",
              hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
}

/* The first failure is the result even when later settings succeed, and each is logged. */
TEST_F(ActiveSettings, FailedLevelThenSuccessesGivesTheLevelStatusAndALogLine)
{
    gSettings.log.iDebugLevel = 0;
    ASSERT_EQ(0, comLog_beginLog(TEXT("Apply"), 0));
    auto f = feature(QXFEATURE_TYPE_Linear);
    f->dialog.checks.iLevel = f->dialog.checks.iColour = f->dialog.checks.iWeight = 1;
    // SetUp made only 'Walls' and 'Dims', so the level fails while colour and weight can still be
    // set.
    std::strcpy(f->dialog.required.cLevelNameA, "Missing");
    f->dialog.required.iColour = 5;
    f->dialog.required.iWeight = 2;
    const int status = featureSettings_setActive(&f->dialog, false, 1.0);
    ASSERT_EQ(0, comLog_endLog(TEXT("Apply"), 0));

    EXPECT_NE(0, status);
    // Asking the host for the same missing level again gives the status to expect, which keeps its
    // number out of the test.
    EXPECT_EQ(mdlLevel_setActiveByName(model3d, L"Missing"), status);
    unsigned colour = 0;
    qxParams_getActiveUInteger(&colour, ACTIVEPARAM_COLOR);
    EXPECT_EQ(5u, colour);   // the settings after the failure were still made
    const std::string log = qmlog::readFile(general());
    EXPECT_NE(std::string::npos, log.find("Feature 'Probe': the active level could not be set")) << log;
    // A colour line here would mean that a setting which succeeded was logged as a failure.
    EXPECT_EQ(std::string::npos, log.find("colour could not")) << log;

    // The same feature without the level check gives 0, so the status above came from the level
    // alone.
    f->dialog.checks.iLevel = 0;
    EXPECT_EQ(0, featureSettings_setActive(&f->dialog, false, 1.0));
}

TEST_F(ActiveSettings, GraphicGroupIsTheHostsActiveGroup)
{
    auto f = feature(QXFEATURE_TYPE_Linear);
    f->dialog.checks.iGraphicGroup = 1;
    f->dialog.required.iGraphicGroup = 7;
    EXPECT_EQ(0, featureSettings_setActive(&f->dialog, false, 1.0));
    EXPECT_EQ(7u, mdlParams_getActiveGraphicGroup());
    // Moving the host on from 7 to 8 shows that the reading asks the host and does not return the
    // number applied before.
    mdlParams_advanceGraphicGroup();
    auto back = feature(QXFEATURE_TYPE_Linear);
    feature_getActiveSettings(back.get(), false, 3);
    EXPECT_EQ(8u, back->dialog.required.iGraphicGroup);
}

/* A dimension's level and style come from the dimension settings; others from the
   active level and style. */
TEST_F(ActiveSettings, DimensionSymbologyComesFromTheDimensionSettings)
{
    // General and dimension settings get different values, level 'Walls' against 'Dims', style 2
    // against 5 and colour 4 against 9, so each reading tells where it came from.
    UInt32 active = walls;
    ASSERT_EQ(0, qxParams_setActiveUInteger(active, ACTIVEPARAM_LEVEL));
    ASSERT_EQ(0, qxParams_setActiveInteger(2, ACTIVEPARAM_LINESTYLE));
    ASSERT_EQ(0, qxParams_setActiveUInteger(4, ACTIVEPARAM_COLOR));
    qxDim_setActiveDimLevel(dims, true);
    qxDim_setActiveDimLineStyle(5, true);
    // The second argument is the override flag. Colour is set without it, so its value 9 is still
    // read but its check stays 0, while level and style get a check of 1.
    qxDim_setActiveDimColour(9, false);

    auto dim = feature(QXFEATURE_TYPE_Dimension);
    EXPECT_EQ(0, feature_getActiveSettings(dim.get(), true, 33));
    EXPECT_STREQ("Dims", dim->dialog.required.cLevelNameA);
    EXPECT_STREQ("5", dim->dialog.required.cLineStyleA);
    EXPECT_EQ(9u, dim->dialog.required.iColour);
    EXPECT_EQ(1, dim->dialog.checks.iLevel);
    EXPECT_EQ(1, dim->dialog.checks.iStyle);
    EXPECT_EQ(0, dim->dialog.checks.iColour);   // no override

    auto line = feature(QXFEATURE_TYPE_Linear);
    EXPECT_EQ(0, feature_getActiveSettings(line.get(), true, 3));
    EXPECT_STREQ("Walls", line->dialog.required.cLevelNameA);
    EXPECT_STREQ("2", line->dialog.required.cLineStyleA);
    EXPECT_EQ(4u, line->dialog.required.iColour);
}

TEST_F(ActiveSettings, NullAndGroupFeatures)
{
    // Without a feature both calls return 32768, while the comparison, which returns a bool, gives
    // false.
    EXPECT_EQ(32768, featureSettings_setActive(nullptr, false, 1.0));
    EXPECT_EQ(32768, feature_getActiveSettings(nullptr, true, 0));
    EXPECT_FALSE(featureSettings_compareActiveWithFeature(nullptr, nullptr, 0, nullptr, false, nullptr, nullptr));
    auto group = feature(QXFEATURE_TYPE_Linear);
    // For a group feature the reading succeeds without filling anything in, so the level name put
    // here must still be there.
    group->iFlags = QXFEATURE_FLAG_Group;
    std::strcpy(group->dialog.required.cLevelNameA, "Kept");
    EXPECT_EQ(0, feature_getActiveSettings(group.get(), true, 3));
    EXPECT_STREQ("Kept", group->dialog.required.cLevelNameA);
}

/* ---- comparing ---- */

TEST_F(ActiveSettings, CompareLeavesOutWhatTheActiveSettingsCannotShow)
{
    ASSERT_EQ(0, qxParams_setActiveUInteger(3, ACTIVEPARAM_COLOR));
    auto f = feature(QXFEATURE_TYPE_Text);
    f->dialog.checks.iColour = 1;
    f->dialog.required.iColour = 3;
    f->dialog.checks.iTextString = 1;
    std::strcpy(f->dialog.required.cTextA, "ABC");
    // The helper that builds the feature does not fill the element type mask, so it is set before
    // comparing.
    featureDefaults_setElmTypeMask(&f->dialog, f->dialog.iType, false);
    QXLIB_SYMBOLOGYCHECKS differences;
    // All bits are set beforehand, so the zeros expected below must have been written by the
    // comparison.
    std::memset(&differences, 0xff, sizeof differences);
    wchar_t* text = nullptr;
    EXPECT_TRUE(featureSettings_compareActiveWithFeature(f.get(), nullptr, 0, nullptr, false, &differences, &text));
    EXPECT_EQ(1, f->dialog.checks.iTextString);   // the feature itself keeps its check
    EXPECT_EQ(0, differences.iColour);
    EXPECT_EQ(0, differences.iTextString);
    qxStringDynamic_freeW(&text);
}

TEST_F(ActiveSettings, CompareReportsADifferingColour)
{
    ASSERT_EQ(0, qxParams_setActiveUInteger(7, ACTIVEPARAM_COLOR));
    auto f = feature(QXFEATURE_TYPE_Linear);
    f->dialog.checks.iColour = 1;
    f->dialog.required.iColour = 3;
    featureDefaults_setElmTypeMask(&f->dialog, f->dialog.iType, false);
    QXLIB_SYMBOLOGYCHECKS differences;
    wchar_t* text = nullptr;
    // The host has 7 and the feature 3: the result is false, the colour flag is set, and the text
    // quotes the feature's 3.
    EXPECT_FALSE(featureSettings_compareActiveWithFeature(f.get(), nullptr, 0, nullptr, false, &differences, &text));
    EXPECT_EQ(1, differences.iColour);
    ASSERT_NE(nullptr, text);
    EXPECT_NE(nullptr, std::wcsstr(text, L"Colour (3)")) << text;
    // The comparison hands the text over to its caller, who has to free it.
    qxStringDynamic_freeW(&text);
}

/* ---- settings no key-in carries ---- */

TEST_F(ActiveSettings, HatchOptionsAndOwnColourGoToTheHostWithoutAQueuedCommand)
{
    tcb->lockFlags = 1u << 25;                     // cleared: option bit 2 is off
    tcb->extLockFlags = (1u << 9) | (1u << 18);    // 9 cleared by the colour, 18 by option bit 1
    auto f = feature(QXFEATURE_TYPE_Hatch);
    // Option bits 0 and 3 are on, 1 and 2 off. The lock flags must end with bits 28 and 29 set and
    // 25 cleared, and both extended bits must be gone.
    f->dialog.iHatchFlags = 0x1 | 0x8;
    f->dialog.checks.biHatchColour = 1;
    f->dialog.required.iPatternColour = 6;
    EXPECT_EQ(0, draft_setNonKeyinSettings(&f->dialog));
    EXPECT_EQ((1u << 28) | (1u << 29), tcb->lockFlags);
    EXPECT_EQ(0u, tcb->extLockFlags);
    unsigned colour = 0;
    qxParams_getActiveUInteger(&colour, ACTIVEPARAM_COLOR);
    EXPECT_EQ(6u, colour);
    EXPECT_EQ(0u, queued(kWatchSymbologyOn));

    // a linear pattern leaves the host alone
    tcb->lockFlags = 0;
    // The flags start at 0 and the colour changes to 2, so any write would show. The host must
    // keep 0 and the earlier colour 6.
    f->dialog.required.biHatchType = QXSYMB_HATCH_LINEARPATTERN;
    f->dialog.required.iPatternColour = 2;
    EXPECT_EQ(0, draft_setNonKeyinSettings(&f->dialog));
    EXPECT_EQ(0u, tcb->lockFlags);
    qxParams_getActiveUInteger(&colour, ACTIVEPARAM_COLOR);
    EXPECT_EQ(6u, colour);
}

TEST_F(ActiveSettings, FixedUserDataQueuesTheSymbologyWatch)
{
    // The first row is the one that queues the command. Each later row changes a single value of
    // it, the match mode, the contents check or the type, so each condition is shown to be needed
    // by itself.
    const struct
    {
        int data, contents, type, mode;
        size_t expected;
    } cases[] = {
        {1, 1, 3, QXSYMB_USERDATA_EQUALS, 1},
        {1, 1, 3, QXSYMB_USERDATA_CONTAINS, 0},
        {1, 0, 3, QXSYMB_USERDATA_EQUALS, 0},
        {1, 1, 0, QXSYMB_USERDATA_EQUALS, 0},
    };
    for (const auto& k : cases)
    {
        // Events add up from case to case, so the list is emptied before each count.
        hostTesting::clearEvents();
        auto f = feature(QXFEATURE_TYPE_Linear);
        f->dialog.checks.iUserData = k.data;
        f->dialog.checks.iUserDataContents = k.contents;
        f->dialog.iUserDataType = k.type;
        f->dialog.required.iUserDataMatchMode = k.mode;
        EXPECT_EQ(0, draft_setNonKeyinSettings(&f->dialog));
        EXPECT_EQ(k.expected, queued(kWatchSymbologyOn)) << k.data << k.contents << k.type << k.mode;
    }
    // No feature means nothing to set and gives 0 here, unlike featureSettings_setActive, which
    // returns 32768.
    EXPECT_EQ(0, draft_setNonKeyinSettings(nullptr));
}

TEST_F(ActiveSettings, ApplyingAHatchFeatureEndsWithItsNonKeyinSettings)
{
    auto f = feature(QXFEATURE_TYPE_Hatch);
    f->dialog.checks.biHatchColour = 1;
    f->dialog.required.iPatternColour = 11;
    // The apply call itself must reach the step the tests above call directly; colour 11 in the
    // host is the sign that it did.
    EXPECT_EQ(0, featureSettings_setActive(&f->dialog, false, 1.0));
    unsigned colour = 0;
    qxParams_getActiveUInteger(&colour, ACTIVEPARAM_COLOR);
    EXPECT_EQ(11u, colour);
    EXPECT_EQ(0u, queued(kWatchSymbologyOn));
}

} // namespace activesettings_test
