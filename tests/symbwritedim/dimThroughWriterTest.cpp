// A dimension feature written the way the callers write it: through the host's modify call
// with the element-modify callback, only what differs.
#include <cstring>
#include <gtest/gtest.h>
#include "comSymbWriteDim.h"
#include "host/testingDim.h"
#include "mdlDim.h"
#include "tests/symbwrite/writerFixture.h"

namespace dimthroughwriter {

// Places dimensions with the style Civil in the 3D model and sends them through the writer, with a
// feature set up to apply to dimension elements.
class DimThroughWriter : public symbwritetest::WriterFixture
{
protected:
    DimensionStylePtr civil;

    void SetUp() override
    {
        WriterFixture::SetUp();
        hostTesting::resetDimensionStyles();
        // The dimension scale is remembered from one write to the next, so a value left by an
        // earlier test would otherwise reach this one.
        comSymbWrite_resetDimScale();
        civil = DimensionStyle::Create(L"Civil", file);
        // Arrowhead 3 differs from the 5 the feature asks for, so there is something to write even
        // when colour and weight already match.
        civil->SetIntegerProp(3, DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER);
        ASSERT_EQ(SUCCESS, civil->Add());
        feature->iType = QXFEATURE_TYPE_Dimension;
        checks.iElmTypes[DIMENSION_ELM] = 1;
        request.iWriteMode = 1;
    }

    UInt32 addDimension(UInt32 colour, UInt32 weight)
    {
        MSElement el;
        DPoint3d pts[3] = {{0, 0, 0}, {1000, 0, 0}, {2000, 0, 0}};
        // The high half of the style id is passed as 0, which holds for ids below 65536.
        EXPECT_EQ(SUCCESS, mdlDim_create(&el, nullptr, int(DimensionType::SizeArrow), UInt16(civil->GetID()), 0, pts, 3));
        Int32 style = 0;
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        return mdlElement_addByModelRef(&el, model3d);
    }
};

TEST_F(DimThroughWriter, OnlyWhatDiffersAfterTheRebuild)
{
    checks.iColour = checks.iWeight = checks.iDimArrowHead = 1;
    required.iColour = 3;
    required.iWeight = 1;
    required.iDimArrowhead = 5;
    // In the third row colour and weight are already right, so only the arrowhead can bring about
    // the write.
    struct Case { UInt32 colour, weight; UInt32 colourAfter, weightAfter; } cases[] = {
        {5, 1, 3, 1},   // the colour differs: written
        {3, 4, 3, 1},   // the weight differs: written
        {3, 1, 3, 1},   // only the dimension's own settings differ
    };
    for (const Case& k : cases)
    {
        UInt32 pos = addDimension(k.colour, k.weight);
        // The id is taken before the write and used for finding the element afterwards, so the
        // check does not depend on its file position staying the same.
        ElementId id = idAt(pos);
        request.bWritten = 0;
        EXPECT_EQ(20, writeAt(pos));
        EXPECT_EQ(1, request.bWritten);
        symbwritetest::Look look = lookOf(id);
        EXPECT_EQ(k.colourAfter, look.colour);
        EXPECT_EQ(k.weightAfter, look.weight);
        MSElement el;
        ASSERT_TRUE(readById(&el, id));
        EXPECT_EQ(DIMENSION_ELM, mdlElement_getType(&el));
        DimStylePropMaskPtr overrides = DimStylePropMask::CreatePropMask();
        ASSERT_EQ(SUCCESS, mdlDim_getOverrides(overrides.get(), &el));
        EXPECT_TRUE(overrides->GetPropertyBit(DIMSTYLE_PROP_Terminator_Arrowhead_INTEGER));
    }
    EXPECT_TRUE(boxes().empty());
}

} // namespace dimthroughwriter
