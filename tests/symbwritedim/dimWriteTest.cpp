// Writing a dimension feature onto a dimension: the working style's properties and mask,
// the remembered dimension scale, the rebuilt element and its failures.
#include <cstring>
#include <cwchar>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "comSymbWriteDim.h"
#include "host/testing.h"
#include "host/testingDim.h"
#include "host/testingText.h"
#include "mdlDialog.h"
#include "mdlDim.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlTextStyle.h"
#include "qxDialogMsgBox.h"
#include "qxDim.h"
#include "tests/common/unitsFixture.h"
#include "tests/host/test_dgn_fixture.h"

namespace dimwrite {

// Handed over when the application is attached, so that the message boxes can find their dialog
// definitions.
const MdlResourceTable kResources = {QXLIB_DIALOG_msgBoxResources, QXLIB_DIALOG_msgBoxResourceCount};
// Shared by all tests of the suite and attached once.
MdlDescP               app = nullptr;

// The status of a failed property step and of comSymb_writeDimByDimStyle. comSymb_writeDimension
// does not pass it on: it answers 0 when nothing was made.
constexpr int NOT_DONE = 32768;

// An active drawing at 1000 units per master unit, with the named style "Civil", a zeroed
// Dimension feature "F" and the element as read.
class DimWriting : public dgntest::DgnFixture
{
protected:
    // Made with make_unique and no arguments, so both structures start zeroed: no property is
    // checked until a test turns it on.
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>  feature = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::unique_ptr<QXLIB_ELEMENTSYMBOLOGY> elm = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    QXLIB_SYMBOLOGYWRITE request{};
    DimensionStylePtr    civil;
    // Owned by the fixture. Tests that write several times free it after each case, and TearDown
    // frees what the last one left.
    MSElementDescr*      out = nullptr;
    wchar_t              message[512] = L"";

    static void SetUpTestSuite()
    {
        // The suite may be set up more than once in one run; the test on app keeps the application
        // from being attached twice.
        if (!app)
            app = hostTesting::attachApplication(L"DIMWRITETEST", &kResources);
    }

    void SetUp() override
    {
        DgnFixture::SetUp();
        unitstest::setUnits(1000);
        hostTesting::resetDimensionStyles();
        hostTesting::clearMessageBoxes();
        hostTesting::clearScript();
        // The scale lives outside the request and the feature, so it has to be reset or the order
        // of the tests would change their results.
        comSymbWrite_resetDimScale();
        std::strcpy(feature->cNameA, "F");
        feature->iType = QXFEATURE_TYPE_Dimension;
        request.pFeature = feature.get();
        request.pElementSymbology = elm.get();
        // Starts at 1, so a failure shows by the writer setting it to 0.
        request.bWritten = 1;
        civil = DimensionStyle::Create(L"Civil", file);
        // The named style has arrowhead 3; tests that require 2 or 5 therefore always ask for a
        // change.
        civil->SetIntegerProp(3, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
        ASSERT_EQ(SUCCESS, civil->Add());
    }

    void TearDown() override
    {
        // Open boxes are closed before the script and the record of boxes are cleared, and the
        // descriptor goes before the base fixture takes the drawing down.
        qxDialogMsgBox_closeAll();
        hostTesting::clearScript();
        hostTesting::clearMessageBoxes();
        mdlElmdscr_freeAll(&out);
        hostTesting::resetDimensionStyles();
        DgnFixture::TearDown();
    }

    // A dimension with points 1000 apart along x, which is one master unit each. The style id is
    // split into its low and high 16 bits: 0x00010002 is passed as 2 and 1.
    static MSElement dimension(UInt32 styleId, int points = 3)
    {
        MSElement el;
        std::vector<DPoint3d> pts;
        for (int i = 0; i < points; ++i)
            pts.push_back({1000.0 * i, 0, 0});
        EXPECT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(styleId),
                                         UInt16(styleId >> 16), pts.data(), points));
        return el;
    }

    // The three styles are the one being filled, the named current one and the element's own.
    // Tests pass null for those a case does without; the message text ends up in the fixture's
    // buffer.
    int props(DimensionStyle* working, DimensionStyle* named, DimensionStyle* elementStyle, DimStylePropMask* mask)
    {
        return comSymbWrite_setDimStyleProps(working, named, elementStyle, feature.get(), model3d, mask, message,
                                             &request);
    }

    int write(MSElement* dim)
    {
        bool made = false;
        int status = comSymb_writeDimension(dim, nullptr, &out, &made, feature.get(), model3d, &request, false);
        // The status and the flag must agree on every call: 20 goes with a dimension made, and
        // every other status with none.
        EXPECT_EQ(status == 20, made);
        return status;
    }

    // Only the low 16 bits of the style link are read, so comparing with a full id holds for ids
    // below 65536.
    static UInt32 linkOf(const MSElement& el) { return UInt32(el.bytes[104]) | UInt32(el.bytes[105]) << 8; }

    /* the scale prompt answered with a value and the toggle, OK or Cancel */
    static void answerScale(const std::wstring& value, bool apply, bool ok, std::wstring* shown = nullptr)
    {
        // Queued before the call that opens the prompt, and run once it is open. The lambda copies
        // its values, but shown is a pointer, so that string must still exist when the step runs.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxText, [=](MSDialog*) {
            // Read before the new value is typed, so it holds what the prompt offered by itself.
            if (shown)
                hostTesting::getItemValue(shown, QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField);
            std::string error;
            EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField,
                                                  value, &error)) << error;
            EXPECT_TRUE(hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxText, RTYPE_ToggleButton,
                                                  QXLIB_ITEMID_MsgBoxToggle1, apply ? L"1" : L"0", &error)) << error;
            // The fields are filled in before Cancel too, so a cancelled prompt holds a usable
            // answer that must be ignored.
            EXPECT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxText,
                                                 ok ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel, &error)) << error;
        });
    }
};

TEST_F(DimWriting, WithoutANamedStyleEveryCheckedPropertyIsWrittenAndMarked)
{
    QXLIB_SYMBOLOGYCHECKS&  c = feature->checks;
    QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    c.iDimTextHeight = 1, r.dDimTextHeight = 2.5;
    c.iDimTextFrame = 1, r.iDimTextFrame = 2;
    c.iDimJustification = 1, r.iDimTextJustification = 3;
    c.iDimTextOrient = 1, r.iDimTextOrientation = QXSYMB_DIMTEXT_HORIZONTAL;
    c.iDimLeftMargin = 1, r.dDimTextMargin = 0.5;
    c.iDimExtensionLines = 1, r.bDimExtensionLines = 1;
    c.iDimExtOffset = 1, r.dDimExtensionOffset = 0.25;
    c.iDimStackOffset = 1, r.dDimStackOffset = 4.0;
    c.iDimArrowHead = 1, r.iDimArrowhead = 2;
    c.iDimTerminatorFit = 1, r.iDimTerminatorOrientation = 1;
    c.iDimTextColour = 1, r.iDimTextColour = 6;
    c.iDimExtWeight = 1, r.iDimExtensionWeight = 3;
    c.iDimTextWeight = 1, r.iDimTextWeight = 2;
    // The two terminators take different routes: the origin is a character in a font, the arrow is
    // a cell known by its name.
    c.iDimSymOrigin = 1, r.dimOriginSymbol = {QXSYMB_TERM_SYMBOL, 'A', {}, 5, ""};
    c.iDimSymArrow = 1, r.dimArrowSymbol = {QXSYMB_TERM_CELL, 0, {}, 0, "ARROWX"};
    r.bDimSymbolUniformScale = 1;

    DimensionStylePtr   working = DimensionStyle::Create(L"dimStylePtr", file);
    DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
    // Neither a named nor an element style is given, so there is nothing to compare the written
    // values with.
    ASSERT_EQ(0, props(working.get(), nullptr, nullptr, mask.get()));

    double height = 0, stack = 0, margin = 0;
    // The height goes through the model's units: 2.5 * 1000 = 2500.
    EXPECT_EQ(SUCCESS, working->GetDistanceProp(height, DIMSTYLE_PROP_Text_Height_DISTANCE, mdlModelRef_getDgnModel(model3d)));
    EXPECT_DOUBLE_EQ(2500, height);   // storage units
    // Read without a model, so the stored number comes back as it is: 4.0 and not 4000.
    EXPECT_EQ(SUCCESS, working->GetDistanceProp(stack, DIMSTYLE_PROP_General_StackOffset_DISTANCE, nullptr));
    EXPECT_DOUBLE_EQ(4.0, stack);     // the required value is already in the model's units
    EXPECT_EQ(SUCCESS, working->GetDoubleProp(margin, DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE));
    EXPECT_DOUBLE_EQ(0.5, margin);
    WString cell;
    EXPECT_EQ(SUCCESS, working->GetStringProp(cell, DIMSTYLE_PROP_Terminator_ArrowCellName_MSWCHAR));
    EXPECT_EQ(L"ARROWX", std::wstring(cell.c_str()));
    UInt16 ch = 0;
    EXPECT_EQ(SUCCESS, working->GetCharProp(ch, DIMSTYLE_PROP_Terminator_OriginChar_CHAR));
    EXPECT_EQ(UInt16('A'), ch);
    bool uniform = false, ownWeight = false;
    EXPECT_EQ(SUCCESS, working->GetBooleanProp(uniform, DIMSTYLE_PROP_Terminator_UniformCellScale_BOOLINT));
    EXPECT_TRUE(uniform);
    // The flag is set in the style although the mask does not mark it, as the table below expects.
    EXPECT_EQ(SUCCESS, working->GetBooleanProp(ownWeight, DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT));
    EXPECT_TRUE(ownWeight);

    // without a named current style every written value is an override; the text weight,
    // the arrow's type and the uniform scale never are
    struct Bit { DimStyleProp prop; bool set; };
    // The last two rows are properties this feature does not check; they guard against marking too
    // much.
    const Bit bits[] = {
        {DIMSTYLE_PROP_Text_Height_DISTANCE, true},           {DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT, true},
        {DIMSTYLE_PROP_Text_FrameType_INTEGER, true},         {DIMSTYLE_PROP_Text_Justification_INTEGER, true},
        {DIMSTYLE_PROP_Text_Horizontal_BOOLINT, true},        {DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE, true},
        {DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT, true},  {DIMSTYLE_PROP_ExtensionLine_Offset_DOUBLE, true},
        {DIMSTYLE_PROP_General_StackOffset_DISTANCE, true},   {DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER, true},
        {DIMSTYLE_PROP_General_FitOption_INTEGER, true},      {DIMSTYLE_PROP_Text_Color_COLOR, true},
        {DIMSTYLE_PROP_Text_OverrideColor_BOOLINT, true},     {DIMSTYLE_PROP_ExtensionLine_Weight_WEIGHT, true},
        {DIMSTYLE_PROP_ExtensionLine_OverrideWeight_BOOLINT, true},
        {DIMSTYLE_PROP_Terminator_OriginType_INTEGER, true},  {DIMSTYLE_PROP_Terminator_OriginChar_CHAR, true},
        {DIMSTYLE_PROP_Terminator_OriginFont_FONT, true},     {DIMSTYLE_PROP_Terminator_ArrowCellName_MSWCHAR, true},
        {DIMSTYLE_PROP_Terminator_ArrowType_INTEGER, false},  {DIMSTYLE_PROP_Text_Weight_WEIGHT, false},
        {DIMSTYLE_PROP_Text_OverrideWeight_BOOLINT, false},   {DIMSTYLE_PROP_Terminator_UniformCellScale_BOOLINT, false},
        {DIMSTYLE_PROP_Text_Width_DISTANCE, false},           {DIMSTYLE_PROP_MLNote_FrameType_INTEGER, false},
    };
    for (const Bit& b : bits)
        EXPECT_EQ(b.set, mask->GetPropertyBit(b.prop)) << int(b.prop);

    // with a named current style holding the same values nothing differs from it
    DimStylePropMaskPtr again = DimStylePropMask::CreatePropMask();
    // The working style goes through a second time, already holding the values from the first
    // pass, but now with a named style and a fresh mask.
    ASSERT_EQ(0, props(working.get(), civil.get(), nullptr, again.get()));
    for (DimStyleProp p : {DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT, DIMSTYLE_PROP_Text_FrameType_INTEGER,
                           DIMSTYLE_PROP_Text_HorizontalMargin_DOUBLE, DIMSTYLE_PROP_Terminator_OriginChar_CHAR,
                           DIMSTYLE_PROP_ExtensionLine_OverrideWeight_BOOLINT})
        EXPECT_FALSE(again->GetPropertyBit(p)) << int(p);
    // The variable is used again here for the text height's override flag, which comes out false
    // once a named style is given.
    EXPECT_EQ(SUCCESS, working->GetBooleanProp(ownWeight, DIMSTYLE_PROP_Text_OverrideHeight_BOOLINT));
    EXPECT_FALSE(ownWeight);
}

TEST_F(DimWriting, SizesAreGivenAtTheAnnotationScale)
{
    feature->checks.iDimTextHeight = 1;
    feature->required.dDimTextHeight = 2.5;
    // The height of 2.5 is 2500 storage units, divided by the scale in force: 2500 / 50 = 50, 2500
    // / 10 = 250, 2500 / 4 = 625. The style's own scale goes before the element's, even when it is
    // 0: the second row stays at 2500 although the element's 10 is on.
    struct Case
    {
        const char* what;
        bool        styleScale;
        double      styleValue;
        int         featureOn, elementOn;
        double      elementScale;
        double      uors;
    } cases[] = {
        {"the style's annotation scale", true, 50, 0, 0, 10, 50},
        {"a style scale of 0 divides nothing", true, 0, 0, 1, 10, 2500},
        {"the element's scale when it is on", false, 50, 0, 1, 10, 250},
        {"the element's scale when the feature asks for it", false, 0, 1, 0, 4, 625},
        {"no scale on", false, 0, 0, 0, 10, 2500},
    };
    for (const Case& k : cases)
    {
        DimensionStylePtr working = DimensionStyle::Create(L"dimStylePtr", file);
        // Set before the properties are written, because the writer looks at the working style
        // itself to decide on the scale.
        working->SetBooleanProp(k.styleScale, DIMSTYLE_PROP_Placement_UseStyleAnnotationScale_BOOLINT);
        working->SetDoubleProp(k.styleValue, DIMSTYLE_PROP_Placement_AnnotationScale_DOUBLE);
        // Either switch is enough to bring in the element's scale; the feature gives only the
        // wish, the number comes from the element in both cases.
        feature->required.iAnnotationScaleOn = k.featureOn;
        elm->iAnnotationScaleOn = k.elementOn;
        elm->dAnnotationScale = k.elementScale;
        // The mask may be null; the values are then written without marking any.
        ASSERT_EQ(0, props(working.get(), nullptr, nullptr, nullptr)) << k.what;
        double height = 0;
        EXPECT_EQ(SUCCESS, working->GetDistanceProp(height, DIMSTYLE_PROP_Text_Height_DISTANCE,
                                                    mdlModelRef_getDgnModel(model3d)));
        EXPECT_DOUBLE_EQ(k.uors, height) << k.what;
    }
}

// The reader keeps the minimum leader relative to the text's proportions; what the writer
// sets reads back as the feature's value, first with the text sizes, then alone on the text
// as it was read.
TEST_F(DimWriting, TheMinimumLeaderReadsBackAsWritten)
{
    // Wider than high, higher than wide and square, so a writer that relates the leader to the
    // wrong one of the two sizes fails in at least one case.
    struct Case
    {
        double width, height;
    } cases[] = {{4, 2}, {2, 4}, {3, 3}};
    for (const Case& k : cases)
    {
        // Adds the sizes to the message of a failure inside the loop, where the checks themselves
        // do not tell the cases apart.
        SCOPED_TRACE(testing::Message() << k.width << " by " << k.height);
        DimensionStylePtr working = DimensionStyle::Create(L"dimStylePtr", file);
        // In the first pass the text sizes are written together with the leader, so it must be
        // related to the new sizes and not to those of the element.
        feature->checks.iDimTextWidth = feature->checks.iDimTextHeight = feature->checks.iDimMinLeader = 1;
        feature->required.dDimTextWidth = k.width;
        feature->required.dDimTextHeight = k.height;
        feature->required.dDimTerminatorMinLeader = 3;
        ASSERT_EQ(0, props(working.get(), nullptr, nullptr, nullptr));
        auto back = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        // The reader does the reverse calculation, so the test does not need to know in what form
        // the style keeps the leader.
        ASSERT_EQ(0, comSymb_readFromDimStyle(back.get(), working.get(), model3d, comSymb_readModelUnits(model3d),
                                              nullptr));
        EXPECT_NEAR(k.width, back->dDimTextWidth, 1e-9);
        EXPECT_NEAR(3.0, back->dDimTerminatorMinLeader, 1e-9);

        *elm = *back;
        // The second pass checks the leader alone. The required sizes are zeroed, so the writer
        // has to take the proportions from the element as read; working with the zeros could not
        // give 5 back.
        feature->checks.iDimTextWidth = feature->checks.iDimTextHeight = 0;
        feature->required.dDimTextWidth = feature->required.dDimTextHeight = 0;
        feature->required.dDimTerminatorMinLeader = 5;
        ASSERT_EQ(0, props(working.get(), nullptr, nullptr, nullptr));
        ASSERT_EQ(0, comSymb_readFromDimStyle(back.get(), working.get(), model3d, comSymb_readModelUnits(model3d),
                                              nullptr));
        EXPECT_NEAR(5.0, back->dDimTerminatorMinLeader, 1e-9);
    }
}

TEST_F(DimWriting, TerminatorOverridesFollowWhatTheElementWillLookLike)
{
    QXLIB_SYMBOLOGYCHECKS&  c = feature->checks;
    QXLIB_ELEMENTSYMBOLOGY& r = feature->required;
    // The terminator's own three values stay the same in all cases; only what they are compared
    // with changes.
    c.iDimTermColour = c.iDimTermWeight = c.iDimTermStyle = 1;
    r.iDimTerminatorColour = 4;
    r.iDimTerminatorWeight = 2;
    std::strcpy(r.cDimTerminatorStyleA, "0");
    // An override is on when the terminator's value differs from what the element will have after
    // the write: the required value if that property is checked, else the element's own. In the
    // second row the required colour 5 differs from the terminator's 4, so it is on although the
    // element has 4. In the last row the element's 5 decides, although the unused required colour
    // is 4.
    struct Case
    {
        const char* what;
        int         checkColour, checkWeight, checkStyle;
        UInt32      reqColour, elmColour, reqWeight, elmWeight;
        const char *reqStyle, *elmStyle;
        bool        colour, weight, style;
    } cases[] = {
        {"the required values", 1, 1, 1, 4, 9, 2, 9, "0", "3", false, false, false},
        {"required values that differ", 1, 1, 1, 5, 4, 3, 2, "2", "0", true, true, true},
        {"the element's own values", 0, 0, 0, 5, 4, 3, 2, "2", "0", false, false, false},
        {"the element's values that differ", 0, 0, 0, 4, 5, 2, 3, "0", "1", true, true, true},
    };
    for (const Case& k : cases)
    {
        c.iColour = k.checkColour, c.iWeight = k.checkWeight, c.iStyle = k.checkStyle;
        r.iColour = k.reqColour, elm->iColour = k.elmColour;
        r.iWeight = k.reqWeight, elm->iWeight = k.elmWeight;
        std::strcpy(r.cLineStyleA, k.reqStyle);
        std::strcpy(elm->cLineStyleA, k.elmStyle);
        DimensionStylePtr   working = DimensionStyle::Create(L"dimStylePtr", file);
        DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
        ASSERT_EQ(0, props(working.get(), nullptr, nullptr, mask.get()));
        // Each flag starts at the opposite of what is expected, so a property the writer never set
        // fails the check.
        bool colour = !k.colour, weight = !k.weight, style = !k.style;
        working->GetBooleanProp(colour, DIMSTYLE_PROP_Terminator_OverrideColor_BOOLINT);
        working->GetBooleanProp(weight, DIMSTYLE_PROP_Terminator_OverrideWeight_BOOLINT);
        working->GetBooleanProp(style, DIMSTYLE_PROP_Terminator_OverrideLineStyle_BOOLINT);
        EXPECT_EQ(k.colour, colour) << k.what;
        EXPECT_EQ(k.weight, weight) << k.what;
        EXPECT_EQ(k.style, style) << k.what;
        UInt32 termColour = 0;
        // The terminator's colour is written whether or not its override is on.
        EXPECT_EQ(SUCCESS, working->GetColorProp(termColour, DIMSTYLE_PROP_Terminator_Color_COLOR));
        EXPECT_EQ(4u, termColour);
        // None of these is marked in the mask, not even where the override flag is on.
        for (DimStyleProp p : {DIMSTYLE_PROP_Terminator_OverrideColor_BOOLINT, DIMSTYLE_PROP_Terminator_Color_COLOR,
                               DIMSTYLE_PROP_Terminator_Weight_WEIGHT, DIMSTYLE_PROP_Terminator_LineStyle_LINESTYLE})
            EXPECT_FALSE(mask->GetPropertyBit(p)) << k.what;
    }
}

TEST_F(DimWriting, TheRememberedDimensionScale)
{
    DimensionStylePtr scaled = DimensionStyle::Create(L"Scaled", file);
    scaled->SetDoubleProp(2.0, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
    // Does one run on a new working style and returns its status with the scale found there. The
    // -1 stays when the style holds no scale, so "none written" can be told from 1.0.
    auto scaleAfter = [&](bool interactive, bool silent, DimensionStyle* elementStyle) {
        request.bInteractive = interactive;
        request.bSilent = silent;
        DimensionStylePtr working = DimensionStyle::Create(L"dimStylePtr", file);
        int status = props(working.get(), nullptr, elementStyle, nullptr);
        double scale = -1;
        working->GetDoubleProp(scale, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
        return std::make_pair(status, scale);
    };

    // first since loading, not interactive, not silent: the remembered 1.0
    EXPECT_EQ(std::make_pair(0, 1.0), scaleAfter(false, false, scaled.get()));
    // silent runs take the element's scale, which then serves the next
    EXPECT_EQ(std::make_pair(0, 2.0), scaleAfter(false, true, scaled.get()));
    // The element's scale is not looked at here: this run, neither silent nor interactive, takes
    // the 2.0 that the silent run left behind.
    EXPECT_EQ(std::make_pair(0, 2.0), scaleAfter(false, false, scaled.get()));
    // an element at 1.0 resets it
    DimensionStylePtr plain = DimensionStyle::Create(L"Plain", file);
    plain->SetDoubleProp(1.0, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
    EXPECT_EQ(std::make_pair(0, 1.0), scaleAfter(false, true, plain.get()));
    // The element has 2.0, but the remembered 1.0 is what gets written.
    EXPECT_EQ(std::make_pair(0, 1.0), scaleAfter(false, false, scaled.get()));
    // an element style without a scale writes none
    DimensionStylePtr none = DimensionStyle::Create(L"None", file);
    // Interactive, yet nothing is asked: without a scale on the element there is no question to
    // put.
    EXPECT_EQ(std::make_pair(0, -1.0), scaleAfter(true, false, none.get()));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // asked: the answer (its absolute value) with the toggle on serves the later ones
    std::wstring shown;
    // The prompt offers the element's own 2.0, and the sign of the answer is dropped: -3 becomes
    // 3.
    answerScale(L"-3", true, true, &shown);
    EXPECT_EQ(std::make_pair(0, 3.0), scaleAfter(true, false, scaled.get()));
    EXPECT_EQ(L"2.000000", shown);
    // No answer is queued for this run; it uses the remembered 3.0 without asking.
    EXPECT_EQ(std::make_pair(0, 3.0), scaleAfter(false, false, scaled.get()));
    // the toggle off: 1.0 from then on, even for silent runs
    answerScale(L"5", false, true);
    // With the toggle off the typed 5 is thrown away and 1.0 is used.
    EXPECT_EQ(std::make_pair(0, 1.0), scaleAfter(true, false, scaled.get()));
    // A silent run took the element's 2.0 earlier on; after the toggle was turned off it no longer
    // does.
    EXPECT_EQ(std::make_pair(0, 1.0), scaleAfter(false, true, scaled.get()));

    // Cancel fails, yet the steps go on and write the remembered scale
    comSymbWrite_resetDimScale();
    // Puts the remembered scale back to its state after loading. The cancelled 7 must not replace
    // it: the run fails, but 1.0 is still what ends up in the style.
    answerScale(L"7", true, false);
    EXPECT_EQ(std::make_pair(NOT_DONE, 1.0), scaleAfter(true, false, scaled.get()));
    EXPECT_STREQ(L"Change All operation aborted by user.", message);
}

TEST_F(DimWriting, TheDimensionScaleIsMarkedOnlyWhereItDiffersFromTheNamedStyle)
{
    DimensionStylePtr scaled = DimensionStyle::Create(L"Scaled", file);
    // These settings sit only on the element's style and are not checked in the feature, so
    // finding them in the working style shows they were carried over.
    scaled->SetDoubleProp(2.0, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
    scaled->SetBooleanProp(true, DIMSTYLE_PROP_Placement_UseReferenceScale_BOOLINT);
    scaled->SetBooleanProp(false, DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT);
    scaled->SetIntegerProp(2, DIMSTYLE_PROP_General_Alignment_INTEGER);
    scaled->SetBooleanProp(false, DIMSTYLE_PROP_Value_UseWorkingUnits_BOOLINT);
    const UnitDefinition master{2, 1.0, 1.0}, sub{2, 1.0, 1000.0};
    scaled->SetUnitsProp(master, sub, DIMSTYLE_PROP_Value_Units_UNITS);
    // A silent run takes the element's scale of 2.0 without a prompt, so no answer has to be
    // queued.
    request.bSilent = 1;
    // Without a named style the scale counts as an override. Civil was made without setting a
    // scale, and compared with it the 2.0 is not marked.
    struct Case { DimensionStyle* named; bool marked; } cases[] = {{nullptr, true}, {civil.get(), false}};
    for (const Case& k : cases)
    {
        DimensionStylePtr   working = DimensionStyle::Create(L"dimStylePtr", file);
        DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
        ASSERT_EQ(0, props(working.get(), k.named, scaled.get(), mask.get()));
        EXPECT_EQ(k.marked, mask->GetPropertyBit(DIMSTYLE_PROP_General_DimensionScale_DOUBLE));
        // carried from the element: reference scale (marked, it is on), extension lines
        // (not marked, off), alignment and units
        EXPECT_TRUE(mask->GetPropertyBit(DIMSTYLE_PROP_Placement_UseReferenceScale_BOOLINT));
        EXPECT_FALSE(mask->GetPropertyBit(DIMSTYLE_PROP_ExtensionLine_ShowAny_BOOLINT));
        int alignment = 0;
        EXPECT_EQ(SUCCESS, working->GetIntegerProp(alignment, DIMSTYLE_PROP_General_Alignment_INTEGER));
        EXPECT_EQ(2, alignment);
        UnitDefinition m, s;
        // Units are carried over as a pair; the sub unit's 1000 is the number that tells them from
        // default values.
        ASSERT_EQ(SUCCESS, working->GetUnitsProp(m, s, DIMSTYLE_PROP_Value_Units_UNITS));
        EXPECT_DOUBLE_EQ(1000.0, s.denominator);
    }
}

TEST_F(DimWriting, TextStyles)
{
    TextParamWide params{};
    std::vector<UInt8> bytes = hostTesting::textStyleEntry(params, 1, 1);
    // Only style 7 is put in the table. T1 is left out on purpose, for the failing case.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 7, L"T7", bytes.data(), UInt32(bytes.size())));
    feature->checks.iTextStyle = 1;
    // The mark follows the change, not the check: T7 over 0 changes the id and is marked, T7 over
    // 7 changes nothing and is not. "Style (none)" takes 7 back to 0 and is marked, while "<NONE>"
    // over 0 has nothing to do. The unknown T1 fails and leaves the 7 that was there.
    struct Case { const char* name; UInt32 before; int status; UInt32 id; bool marked; } cases[] = {
        {"T7", 0, 0, 7, true},
        {"T7", 7, 0, 7, false},
        {"Style (none)", 7, 0, 0, true},
        {"<NONE>", 0, 0, 0, false},
        {"T1", 7, NOT_DONE, 7, false},
    };
    for (const Case& k : cases)
    {
        std::strcpy(feature->required.cTextStyleA, k.name);
        DimensionStylePtr working = DimensionStyle::Create(L"dimStylePtr", file);
        // Sets the state before the write, so each case decides for itself whether the feature
        // brings a change.
        working->SetTextStyleProp(k.before, DIMSTYLE_PROP_Text_TextStyleID_INTEGER);
        DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
        EXPECT_EQ(k.status, props(working.get(), nullptr, nullptr, mask.get())) << k.name;
        // Starts at a number that no case expects, so a read that leaves it alone is noticed.
        UInt32 id = 99;
        EXPECT_EQ(SUCCESS, working->GetTextStyleProp(id, DIMSTYLE_PROP_Text_TextStyleID_INTEGER));
        EXPECT_EQ(k.id, id) << k.name;
        EXPECT_EQ(k.marked, mask->GetPropertyBit(DIMSTYLE_PROP_Text_TextStyleID_INTEGER)) << k.name;
    }
    // The buffer still holds this text after the loop because the failing case is the last one; a
    // case added behind it could overwrite it.
    EXPECT_STREQ(L"WARNING: text style 'T1' is not defined in this model. The feature 'F' could not be applied.",
                 message);
}

TEST_F(DimWriting, RebuildingTheDimension)
{
    DimensionStylePtr arch = DimensionStyle::Create(L"Arch", file);
    arch->SetIntegerProp(1, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
    ASSERT_EQ(SUCCESS, arch->Add());
    // Arrowhead 5 differs from Civil's 3 and from Arch's 1, so it has to be an override whichever
    // style the new dimension ends up with.
    feature->checks.iDimArrowHead = 1;
    feature->required.iDimArrowhead = 5;
    // Unchecked, the new dimension keeps the link to Civil; with the style taken off the link is
    // 0. The third case asks for "arch" and must find "Arch", so the name is matched without
    // regard to case.
    struct Case
    {
        const char* what;
        int         checkStyle;
        const char* style;
        UInt32      link;      // of the new dimension
        bool        arrowMarked;
    } cases[] = {
        {"the dimension's own style, unchecked", 0, "", civil->GetID(), true},
        {"the style taken off", 1, "Style (none)", 0, true},
        {"a named style", 1, "arch", arch->GetID(), true},
    };
    for (const Case& k : cases)
    {
        feature->checks.iDimStyle = k.checkStyle;
        std::strcpy(feature->required.cDimStyleA, k.style);
        MSElement dim = dimension(civil->GetID());
        // an old override goes: the new one holds only what this write marks
        MSElementDescr* old = nullptr;
        ASSERT_EQ(SUCCESS, mdlElmdscr_new(&old, nullptr, &dim));
        DimStylePropMaskPtr stale = DimStylePropMask::CreatePropMask();
        // The feature does not check the text colour, so this bit could reach the new dimension
        // only by being copied from the old one.
        stale->SetPropertyBit(DIMSTYLE_PROP_Text_Color_COLOR, true);
        ASSERT_EQ(SUCCESS, mdlDim_setOverrides(&old, stale.get()));
        request.bWritten = 1;
        bool made = false;
        // The element passed is the one inside the old descriptor, so that descriptor has to live
        // until the call is over.
        ASSERT_EQ(20, comSymb_writeDimension(&old->el, old, &out, &made, feature.get(), model3d, &request, false))
            << k.what;
        EXPECT_TRUE(made);
        // Freed before the result is looked at: the new dimension must stand on its own and not
        // point into the old one.
        mdlElmdscr_freeAll(&old);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(k.link, linkOf(out->el)) << k.what;
        DimStylePropMaskPtr overrides = DimStylePropMask::CreatePropMask();
        ASSERT_EQ(SUCCESS, mdlDim_getOverrides(overrides.get(), &out->el));
        EXPECT_EQ(k.arrowMarked, overrides->GetPropertyBit(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER)) << k.what;
        EXPECT_FALSE(overrides->GetPropertyBit(DIMSTYLE_PROP_Text_Color_COLOR)) << k.what;
        EXPECT_EQ(1, request.bWritten);
        // Frees the result, so the next case does not write over a descriptor still in use.
        mdlElmdscr_freeAll(&out);
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(DimWriting, ExtensionLinesAreSwitchedAtPointZeroAndEveryPoint)
{
    feature->checks.iDimExtensionLines = 1;
    // The points are switched only where the required value differs from the element's. In the
    // last case both are on, so no point gets a setting of its own.
    struct Case { bool required, element, switched; } cases[] = {{true, false, true}, {false, true, true}, {true, true, false}};
    for (const Case& k : cases)
    {
        feature->required.bDimExtensionLines = k.required;
        // The writer compares with the element as read, not with the dimension's own bytes, so the
        // state before the write is set here.
        elm->bDimExtensionLines = k.element;
        MSElement dim = dimension(civil->GetID());
        ASSERT_EQ(20, write(&dim));
        for (int point = 0; point < 3; ++point)
        {
            // Starts opposite to the required value, so the check below proves that the read
            // filled it in.
            bool on = !k.required;
            EXPECT_EQ(k.switched ? SUCCESS : MDLERR_NOTFOUND, mdlDim_getExtensionLine(&on, &out->el, point));
            if (k.switched)
            {
                EXPECT_EQ(k.required, on) << point;
            }
        }
        mdlElmdscr_freeAll(&out);
    }
}

TEST_F(DimWriting, FailuresLeaveNoDimensionAndSayWhyWhenInteractive)
{
    DimensionStylePtr scaled = DimensionStyle::Create(L"Scaled", file);
    scaled->SetDoubleProp(2.0, DIMSTYLE_PROP_General_DimensionScale_DOUBLE);
    // Added to the file, because the dimension reaches this style through its id and not through
    // the object.
    ASSERT_EQ(SUCCESS, scaled->Add());
    // Each case sets off one failure. A missing dimension style shows no box even when
    // interactive, and a missing text style shows one only when interactive.
    struct Case
    {
        const char*    what;
        bool           interactive;
        const char*    textStyle;   // checked when set
        const char*    dimStyle;    // checked when set
        bool           cancelScale;
        const wchar_t* box;         // null: none
    } cases[] = {
        {"a text style the model lacks", true, "T1", nullptr, false,
         L"WARNING: text style 'T1' is not defined in this model. The feature 'F' could not be applied."},
        {"the same, not interactive", false, "T1", nullptr, false, nullptr},
        {"a named dimension style the file lacks", true, nullptr, "NOSUCH", false, nullptr},
        {"the scale prompt cancelled", true, nullptr, nullptr, true, L"Change All operation aborted by user."},
    };
    for (const Case& k : cases)
    {
        hostTesting::clearMessageBoxes();
        // Each case starts with no scale answered, so the prompt does come up in the last one.
        comSymbWrite_resetDimScale();
        request.bInteractive = k.interactive;
        request.bWritten = 1;
        feature->checks.iTextStyle = k.textStyle != nullptr;
        std::strcpy(feature->required.cTextStyleA, k.textStyle ? k.textStyle : "");
        feature->checks.iDimStyle = k.dimStyle != nullptr;
        std::strcpy(feature->required.cDimStyleA, k.dimStyle ? k.dimStyle : "");
        // Queued for this case only; an answer left unused would stay in the script for a later
        // prompt.
        if (k.cancelScale)
            answerScale(L"3", true, false);
        // Only Scaled carries a dimension scale other than 1, which is what brings up the prompt;
        // the other cases use Civil and are not asked.
        MSElement dim = dimension(k.cancelScale ? scaled->GetID() : civil->GetID());
        EXPECT_EQ(0, write(&dim)) << k.what;
        EXPECT_EQ(nullptr, out) << k.what;
        EXPECT_EQ(0, request.bWritten) << k.what;
        const auto& boxes = hostTesting::messageBoxes();
        // An assertion, not an expectation: the lines below read the first box and must not run
        // when there is none.
        ASSERT_EQ(k.box ? 1u : 0u, boxes.size()) << k.what;
        if (k.box)
        {
            EXPECT_EQ(-97, boxes[0].id);
            EXPECT_EQ(k.box, boxes[0].text);
            EXPECT_EQ(MSGBOX_ICON_WARNING, boxes[0].icon);
        }
    }
    bool made = false;
    MSElement dim = dimension(civil->GetID());
    // Without a feature the outer call answers 0, while the inner one reports its failure status;
    // neither sets the flag.
    EXPECT_EQ(0, comSymb_writeDimension(&dim, nullptr, &out, &made, nullptr, model3d, &request, false));
    EXPECT_EQ(NOT_DONE, comSymb_writeDimByDimStyle(&dim, nullptr, &out, &made, nullptr, model3d, &request, false));
    EXPECT_FALSE(made);
}

// The host refuses the style when the element has no room for the font it must keep: the
// write fails instead of passing off the unstyled copy as the rebuilt dimension.
TEST_F(DimWriting, AnApplyTheHostRefusesLeavesNoDimension)
{
    // The style now has a font of its own, which the host must store with the dimension when the
    // style is applied. That extra data is what will not fit.
    civil->SetBooleanProp(true, DIMSTYLE_PROP_Text_Font_BOOLINT);
    civil->SetFontProp(3, DIMSTYLE_PROP_General_Font_FONT);
    // Stores the changed style in the file's table, where the writer will find it through the
    // dimension's link.
    ASSERT_EQ(SUCCESS, civil->Replace());
    auto full = std::make_unique<MSElement>(dimension(civil->GetID()));
    // The bytes still free before the element reaches its largest size.
    auto room = [&] { return MAX_ELEMENT_SIZE - int(mdlElement_size(full.get())); };
    // Turns a byte count into a text length at two bytes a character, with 14 bytes set aside: 512
    // gives 512 / 2 - 7 = 249 characters, and 249 * 2 + 14 = 512.
    auto fill = [&](int bytes) {   // one stored segment text of that many bytes
        ASSERT_EQ(SUCCESS, hostTesting::addDimensionSegmentText(full.get(), 0, 4, 0, std::wstring(bytes / 2 - 7, L'x')));
    };
    // Stops once 532 bytes or fewer are free, so a whole block is not put in where it would leave
    // too little for the last text.
    while (room() > 4 + 512 + 16)
        fill(512);
    // With more than 516 bytes free the last text would be longer than 512, so a half block goes
    // in first.
    if (room() - 4 > 512)
        fill(256);
    fill(room() - 4);
    // Makes sure the element really is full; with more room the style could be applied and the
    // test would prove nothing.
    ASSERT_LT(room(), 12);
    feature->checks.iDimArrowHead = 1;
    feature->required.iDimArrowhead = 5;
    request.bInteractive = 1;
    EXPECT_EQ(0, write(full.get()));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, request.bWritten);
    const auto& boxes = hostTesting::messageBoxes();
    ASSERT_EQ(1u, boxes.size());
    // The host's status has no text of its own, so it reaches the user as a number in the general
    // message.
    EXPECT_EQ(L"Unknown internal error code: " + std::to_wstring(MDLERR_ELEMENTTOOLARGE), boxes[0].text);

    // the wrapper still answers 0 whatever the host says
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, full.get()));
    // The two calls meet the same refusal on the same descriptor. The plain one hides it behind 0,
    // so code that has to know whether the style was applied must use the Status form; that one
    // also reports a null style, with an error of its own.
    EXPECT_EQ(0, qxDim_applyDimensionStyle(&d, civil.get(), model3d));
    EXPECT_EQ(MDLERR_ELEMENTTOOLARGE, qxDim_applyDimensionStyleStatus(&d, civil.get(), nullptr, model3d));
    EXPECT_EQ(QX_ERROR, qxDim_applyDimensionStyleStatus(&d, nullptr, nullptr, model3d));
    mdlElmdscr_freeAll(&d);
}

} // namespace dimwrite
