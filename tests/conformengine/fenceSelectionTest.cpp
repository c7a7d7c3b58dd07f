// A fence run with the selection filter on checks only what is inside the fence and passes
// the filter (selected, or unselected with invert).
#include "host/testingFence.h"
#include "mdlFence.h"
#include "mdlSelect.h"
#include "tests/common/conformRunFixture.h"

namespace conformenginetest {

// Runs the engine over three lines with the fence and the selection filter both on. SetUp draws
// the lines, then the fence around two of them; the test sets the invert flag and selection afresh
// before each run, and TearDown clears both.
class FenceAndSelection : public EngineRun
{
public:
    UInt32 insideSelected = 0, insideUnselected = 0, outsideSelected = 0;

    void SetUp() override
    {
        EngineRun::SetUp();
        // A fatal failure in the base SetUp ends only that function, so this one must return by
        // itself.
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model2d));
        model = model2d;
        // three FOO lines, which no feature matches
        insideSelected = addLine(foo, 1, 1, 0);
        insideUnselected = addLine(foo, 1, 1, 2000);
        outsideSelected = addLine(foo, 1, 1, 20000);
        MSElement fence;
        // The last point repeats the first to close the rectangle; offsets 0 and 2000 lie within
        // its 5000 limit, 20000 beyond.
        DPoint3d  pts[5] = {{-10, -10, 0}, {5000, -10, 0}, {5000, 10, 0}, {-10, 10, 0}, {-10, -10, 0}};
        mdlShape_create(&fence, nullptr, pts, 5, 0);
        ASSERT_EQ(SUCCESS, mdlFence_fromShape(&fence));
        gSettings.dialog.conform.iClipFence = 1;
        gSettings.dialog.conform.iSelectionSet = 1;
    }
    void TearDown() override
    {
        hostTesting::resetFence();
        hostTesting::clearSelection();
        EngineRun::TearDown();
    }
};

TEST_F(FenceAndSelection, BothLimitTheRun)
{
    const struct
    {
        Int32                   invert;
        UInt32 FenceAndSelection::*stop;
    } cases[] = {{0, &FenceAndSelection::insideSelected}, {1, &FenceAndSelection::insideUnselected}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.invert ? "unselected ones" : "selected ones");
        gSettings.dialog.conform.iSelectionSetInvert = c.invert;
        hostTesting::clearSelection();   // a stop selects its element
        // With invert 0 both pass the selection and the fence drops the one at 20000; with invert
        // 1 only the line at 2000 passes both.
        for (UInt32 at : {insideSelected, outsideSelected})
            ASSERT_EQ(SUCCESS, mdlSelect_addElement(at, model, false));
        EXPECT_EQ(std::vector<UInt64>{idAt(this->*c.stop)}, runToEnd());
        EXPECT_EQ(L"End of selection.\n\n1 unmatched feature(s)\n0 changed\n0 ignored\n", message());
    }
}

} // namespace conformenginetest
