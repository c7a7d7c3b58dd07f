// The stand-in's dimension-style additions the dimension writer stands on: units definitions
// and the text style kept in the table's bytes, overrides and per-point extension lines.
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include "host/testingText.h"
#include "mdlDim.h"
#include "mdlElmdscr.h"
#include "mdlTextStyle.h"
#include "tests/host/test_dgn_fixture.h"

namespace dimstylehost {

// Adds nothing to the host fixture; it only gives these tests a group of their own.
class DimStyleAdditions : public dgntest::DgnFixture
{
};

TEST_F(DimStyleAdditions, UnitsAndTextStyleSurviveTheTable)
{
    TextParamWide params{};
    std::vector<UInt8> bytes = hostTesting::textStyleEntry(params, 1, 1);
    // The entry with id 4 must be in the table before the style refers to it; an id that is not
    // there is refused, as the 9 further down shows.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_TextStyle, 4, L"T4", bytes.data(), UInt32(bytes.size())));

    DimensionStylePtr style = DimensionStyle::Create(L"Units", file);
    // The two units differ only in the denominator, so 1000 read back in the second shows that
    // they were not swapped.
    const UnitDefinition master{2, 1.0, 1.0}, sub{2, 1.0, 1000.0};
    ASSERT_EQ(SUCCESS, style->SetUnitsProp(master, sub, DIMSTYLE_PROP_Value_Units_UNITS));
    std::shared_ptr<DgnTextStyle> text = DgnTextStyle::Create(L"T4", file);
    ASSERT_NE(nullptr, text);
    // The id is set by hand to that of the table entry, which ties this object to it.
    text->SetID(4);
    ASSERT_EQ(SUCCESS, style->SetTextStyleProp(*text, DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE));
    ASSERT_EQ(SUCCESS, style->Add());

    // The style is fetched again by name, so the values compared come from what Add stored and not
    // from the object filled above.
    DimensionStylePtr back = DimensionStyle::GetByName(L"Units", file);
    ASSERT_NE(nullptr, back);
    UnitDefinition m, s;
    ASSERT_EQ(SUCCESS, back->GetUnitsProp(m, s, DIMSTYLE_PROP_Value_Units_UNITS));
    EXPECT_EQ(2, m.system);
    EXPECT_DOUBLE_EQ(1000.0, s.denominator);
    UInt32 id = 0;
    EXPECT_EQ(SUCCESS, back->GetTextStyleProp(id, DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE));
    EXPECT_EQ(4u, id);

    // each only through its own calls; both take mask bits
    EXPECT_EQ(DIMSTYLE_STATUS_BadKind, back->SetUnitsProp(master, sub, DIMSTYLE_PROP_General_DimensionScale_DOUBLE));
    EXPECT_EQ(DIMSTYLE_STATUS_BadKind, back->SetIntegerProp(1, DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE));
    EXPECT_EQ(MDLERR_NOTFOUND, back->SetTextStyleProp(9u, DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE));
    // A property that was never set answers "not held", which callers can tell apart from a
    // property of the wrong kind.
    DimensionStylePtr empty = DimensionStyle::Create(L"Empty", file);
    EXPECT_EQ(DIMSTYLE_STATUS_NotHeld, empty->GetUnitsProp(m, s, DIMSTYLE_PROP_Value_Units_UNITS));
    DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
    EXPECT_EQ(SUCCESS, mask->SetPropertyBit(DIMSTYLE_PROP_Value_Units_UNITS, true));
    EXPECT_EQ(SUCCESS, mask->SetPropertyBit(DIMSTYLE_PROP_Text_TextStyle_TEXTSTYLE, true));
}

TEST_F(DimStyleAdditions, OverridesAndExtensionLinesKeptWithTheDimension)
{
    MSElement dim;
    DPoint3d pts[3] = {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlDim_create(&dim, nullptr, int(DimensionType::SizeArrow), 0, 0, pts, 3));
    MSElementDescr* d = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &dim));
    // The size before any override; taking the overrides off again must bring the element back to
    // exactly this.
    const int bare = mdlElement_size(&d->el);

    DimStylePropMaskPtr mask = DimStylePropMask::CreatePropMask();
    mask->SetPropertyBit(DIMSTYLE_PROP_Text_Height_DISTANCE, true);
    mask->SetPropertyBit(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER, true);
    // The call gets the address of the descriptor pointer, because storing the overrides changes
    // the element's size.
    ASSERT_EQ(SUCCESS, mdlDim_setOverrides(&d, mask.get()));
    DimStylePropMaskPtr read = DimStylePropMask::CreatePropMask();
    ASSERT_EQ(SUCCESS, mdlDim_getOverrides(read.get(), &d->el));
    EXPECT_TRUE(read->GetPropertyBit(DIMSTYLE_PROP_Text_Height_DISTANCE));
    EXPECT_TRUE(read->GetPropertyBit(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER));
    EXPECT_FALSE(read->GetPropertyBit(DIMSTYLE_PROP_Text_Width_DISTANCE));
    // A null mask removes the stored overrides altogether.
    ASSERT_EQ(SUCCESS, mdlDim_setOverrides(&d, nullptr));
    EXPECT_EQ(bare, mdlElement_size(&d->el));

    // one point, then every point; a point past the last is refused
    bool on = false;
    // A point without a setting of its own is reported as not found, which is different from
    // switched off.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlDim_getExtensionLine(&on, &d->el, 1));
    ASSERT_EQ(SUCCESS, mdlDim_setExtensionLine(&d, 1, true));
    EXPECT_EQ(SUCCESS, mdlDim_getExtensionLine(&on, &d->el, 1));
    EXPECT_TRUE(on);
    // Setting point 1 gives point 0 no setting.
    EXPECT_EQ(MDLERR_NOTFOUND, mdlDim_getExtensionLine(&on, &d->el, 0));
    // Point -1 stands for all points. Off is stored as a setting too, so the reads below succeed
    // with false.
    ASSERT_EQ(SUCCESS, mdlDim_setExtensionLine(&d, -1, false));
    for (int point = 0; point < 3; ++point)
    {
        // Starts at the opposite value, so a read that succeeds without writing its result is
        // noticed.
        on = true;
        EXPECT_EQ(SUCCESS, mdlDim_getExtensionLine(&on, &d->el, point));
        EXPECT_FALSE(on);
    }
    // Three points are numbered 0 to 2, so 3 is the first one refused; of the negative numbers
    // tried, -1 is taken and -2 is not.
    EXPECT_EQ(MDLERR_BADARG, mdlDim_setExtensionLine(&d, 3, true));
    EXPECT_EQ(MDLERR_BADARG, mdlDim_setExtensionLine(&d, -2, true));
    mdlElmdscr_freeAll(&d);

    // An element that is not a dimension is refused by both setters.
    MSElement line;
    DPoint3d ends[2] = {{0, 0, 0}, {1, 0, 0}};
    mdlLine_create(&line, nullptr, ends);
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&d, nullptr, &line));
    EXPECT_EQ(MDLERR_BADARG, mdlDim_setOverrides(&d, mask.get()));
    EXPECT_EQ(MDLERR_BADARG, mdlDim_setExtensionLine(&d, 0, true));
    mdlElmdscr_freeAll(&d);
}

} // namespace dimstylehost
