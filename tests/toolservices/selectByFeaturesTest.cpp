// Selecting, in each model, the elements that match the features chosen in a tree.
#include <cstdarg>
#include <algorithm>
#include "featureEdit.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "host/testingScan.h"
#include "mdlSelect.h"
#include "qxDgnFile.h"
#include "tests/common/conformRunFixture.h"
#include "tools.h"

namespace toolservicesselect {

// Adds to the base fixture's drawing two more kerb lines, a second centre line and a text node, so
// that a feature has several elements to find. The members hold their positions for comparison
// with the selection.
class SelectByFeatures : public conformenginetest::CommandsRun
{
public:
    UInt32 kerb2 = 0, kerb3 = 0, centre2 = 0, labelInNode = 0;

    void SetUp() override
    {
        CommandsRun::SetUp();
        // An ASSERT that fails in the base class returns only from the base SetUp. Without this
        // check the lines below would go on with a drawing that was not fully set up.
        if (HasFatalFailure())
            return;
        kerb2 = addLine(kerb, 3, 2, 9000);
        kerb3 = addLine(kerb, 3, 2, 12000);
        centre2 = addLine(cl, 0, 0, 4000);
        labelInNode = addTextNode(L"Side St");
        // Fence clipping is turned off and old marks in the feature tree are cleared, so only what
        // a test chooses itself decides the result.
        gSettings.dialog.conform.iClipFence = 0;
        featureListBox_clearSelections(gSettings.featureForest);
    }

    // a text node holding one text as the fixture's labels are made
    UInt32 addTextNode(const wchar_t* chars)
    {
        // The text is first added as usual, then read into a local copy and deleted. The copy goes
        // into the new node, so the drawing holds this text only inside the node.
        const UInt32 single = addText(chars, text);
        MSElement    label;
        EXPECT_EQ(SUCCESS, mdlElement_read(&label, model, single));
        EXPECT_EQ(SUCCESS, mdlElement_deleteByModelRef(single, model));
        MSElement node;
        DPoint3d  at{5, 5, 0};
        EXPECT_EQ(SUCCESS, mdlTextNode_create(&node, nullptr, &at, nullptr, 0, 1.5));
        mdlElement_setProperties(&node, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* dscr = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&dscr, nullptr, &node));
        mdlElmdscr_appendElement(dscr, &label);
        const UInt32 pos = mdlElmdscr_add(dscr);
        mdlElmdscr_freeAll(&dscr);
        return pos;
    }

    static int run(DgnModelRefP model, TOOLS_SELECTBYFEATURES* context)
    {
        return callWithArgs(model, context);
    }
    // The tested function takes a va_list, which only a variadic function can make. Since such
    // arguments are not type-checked, run accepts nothing but a context pointer and passes it on.
    static int callWithArgs(DgnModelRefP model, ...)
    {
        va_list args;
        va_start(args, model);
        const int status = toolsDisplay_modifyFuncByModel(model, args);
        va_end(args);
        return status;
    }

    std::vector<UInt32> selection() const
    {
        std::vector<UInt32> out;
        for (const auto& [m, pos] : hostTesting::selection())
            out.push_back(pos);
        // Sorted by position, so tests don't depend on the order of selecting. Expected lists must
        // be in ascending order too.
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(SelectByFeatures, TheChosenFeaturesElementsAreSelectedAndUnselected)
{
    featureNamed("Kerb")->iFlags |= QXFEATURE_FLAG_Selected;
    featureNamed("Centre Line")->iFlags |= QXFEATURE_FLAG_Selected;
    Int32                  components = 0;
    TOOLS_SELECTBYFEATURES context{gSettings.featureForest, true, &components, nullptr};
    EXPECT_EQ(0, run(model, &context));
    std::vector<UInt32> five = {kerbLine, centreLine, kerb2, kerb3, centre2};
    std::sort(five.begin(), five.end());
    EXPECT_EQ(five, selection());
    EXPECT_EQ(0, components);
    EXPECT_EQ(nullptr, context.borderClips);

    // The same context with select turned off takes the elements out again, so one function serves
    // both directions.
    context.select = false;
    EXPECT_EQ(0, run(model, &context));
    EXPECT_TRUE(selection().empty());

    // only the chosen features count: nothing chosen, nothing selected
    featureListBox_clearSelections(gSettings.featureForest);
    context.select = true;
    EXPECT_EQ(0, run(model, &context));
    EXPECT_TRUE(selection().empty());

    TOOLS_SELECTBYFEATURES noRoot{nullptr, true, nullptr, nullptr};
    EXPECT_EQ(QX_ERROR, run(model, nullptr));
    EXPECT_EQ(QX_ERROR, run(model, &noRoot));
}

TEST_F(SelectByFeatures, ATextOfATextNodeCountsOneComplexComponent)
{
    // The label that stands alone adds nothing to the count; only the text inside the node does,
    // which gives 1. What gets selected is the node's position.
    gSettings.config.bCheckComplexComponents = 1;
    QXLIB_SYMBOLOGYFEATURE* labels = featureNamed("Label");
    labels->dialog.checks.iElmTypes[TEXT_NODE_ELM] = 1;   // the scan visits text nodes too
    labels->iFlags |= QXFEATURE_FLAG_Selected;
    Int32                  components = 0;
    TOOLS_SELECTBYFEATURES context{gSettings.featureForest, true, &components, nullptr};
    EXPECT_EQ(0, run(model, &context));
    EXPECT_EQ(1, components);
    EXPECT_EQ((std::vector<UInt32>{label, labelInNode}), selection());
}

TEST_F(SelectByFeatures, ElementsWhollyOutsideTheBorderAreasAreLeftAlone)
{
    // one border area about the start of the drawing: the first kerb line crosses it
    QXP_Clip_Array_Struct borders{};
    QXP_Clip_Array_Entry* area = qxClip_addEntry(&borders);
    ASSERT_NE(nullptr, area);
    area->clip = new ClipVector({{-10, -10, 0}, {200, -10, 0}, {200, 200, 0}, {-10, 200, 0}, {-10, -10, 0}}, false);
    TOOLS_SELECTBYFEATURES context{gSettings.featureForest, true, nullptr, &borders};
    // Goes directly to the scan for one feature. The callback gets its context through the
    // differences field, so that field must point to a TOOLS_SELECTBYFEATURES here.
    FEATURE_MATCHSCAN_ARGS scan{};
    scan.model = model;
    scan.differences = &context;
    scan.callback = toolsDisplay_selectElementCallback;
    EXPECT_EQ(0, featureFunc_addFeatureToSelectionSet(featureNamed("Kerb"), &scan));
    EXPECT_EQ((std::vector<UInt32>{kerbLine}), selection());

    // Without border areas there is no limit, and all three kerb lines are selected. The first was
    // selected already and still appears only once.
    context.borderClips = nullptr;
    EXPECT_EQ(0, featureFunc_addFeatureToSelectionSet(featureNamed("Kerb"), &scan));
    std::vector<UInt32> all = {kerbLine, kerb2, kerb3};
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, selection());
    qxClip_freeClipArray(&borders);
}

} // namespace toolservicesselect
