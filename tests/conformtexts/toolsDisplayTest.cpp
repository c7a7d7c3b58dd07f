// The tools' display helpers: the zoom margin, the display-set view flag and flash timers.
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "host/testingElmGeom.h"
#include "mainSettings.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "mdlView.h"
#include "toolsDisplay.h"

namespace {

// Positive percentages follow 100 / percentage - 1, so 50 gives 1.0, 25 gives 3.0 and 200 gives
// -0.5. Zero and negative input has to come back as 1.0, the same as for 50, so no caller meets a
// division by zero.
TEST(ZoomFactor, MarginByPercentage)
{
    const struct
    {
        double percentage, factor;
    } cases[] = {{50, 1.0}, {100, 0.0}, {25, 3.0}, {200, -0.5}, {0, 1.0}, {-10, 1.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.factor, toolsDisplay_getZoomFactor(c.percentage)) << c.percentage;
}

class ToolsDisplay : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    DgnFileP           file = nullptr;
    UInt32             linePos = 0;

    // The design file has to be active before mdlElement_add, which takes no model of its own. The
    // recorders are cleared last, so that only what the tested call draws or updates is counted.
    void SetUp() override
    {
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "plan.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        MSElement el;
        DPoint3d  pts[2] = {{0, 0, 0}, {10, 10, 0}};
        mdlLine_create(&el, nullptr, pts);
        linePos = mdlElement_add(&el);
        ASSERT_NE(0u, linePos);
        hostTesting::clearElementDrawings();
        hostTesting::clearViewRecords();
    }
    void TearDown() override
    {
        mdlSelect_freeAll();
        mdlSystem_closeDesignFile();
    }

    // Reads the ID afresh from the element at linePos and frees the descriptor it was given. It
    // needs the element to be still in the file.
    UInt64 lineId()
    {
        MSElementDescr* d = nullptr;
        mdlElmdscr_read(&d, linePos, mdlModelRef_getActive(), 0, nullptr);
        UInt64 id = mdlElement_getID(&d->el);
        mdlElmdscr_freeAll(&d);
        return id;
    }
};

void tick(void*, int) {}

TEST_F(ToolsDisplay, CancelTimerStopsItAndRedrawsTheElementNormally)
{
    int handle = 0;
    ASSERT_EQ(SUCCESS, mdlSystem_setTimerFunction(&handle, 20, tick, nullptr, true));
    ASSERT_GT(handle, 0);
    // Counted while the test's timer runs, so the later check for one less holds whatever other
    // timers exist.
    const size_t running = hostTesting::runningTimers();

    EXPECT_EQ(0, toolsDisplay_cancelTimer(&handle, lineId(), mdlModelRef_getActive()));
    EXPECT_EQ(0, handle);
    EXPECT_EQ(running - 1, hostTesting::runningTimers());
    ASSERT_EQ(1u, hostTesting::elementDisplays().size());
    EXPECT_EQ(DRAW_MODE_Normal, hostTesting::elementDisplays()[0].drawMode);
    EXPECT_EQ(lineId(), hostTesting::elementDisplays()[0].id);

    // no timer, and the element gone: nothing drawn
    hostTesting::clearElementDrawings();
    // Taken before the delete, because lineId reads the element itself.
    const UInt64 id = lineId();
    ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(linePos, mdlModelRef_getActive()));
    EXPECT_EQ(0, toolsDisplay_cancelTimer(&handle, id, mdlModelRef_getActive()));
    EXPECT_EQ(0, toolsDisplay_cancelTimer(nullptr, 0, nullptr));
    EXPECT_TRUE(hostTesting::elementDisplays().empty());
}

TEST_F(ToolsDisplay, ClearDisplaySetDropsTheViewFlagAndTheSelection)
{
    const int view = 1;
    ASSERT_EQ(SUCCESS, mdlView_turnOn(view));
    ViewFlags flags{};
    ASSERT_EQ(SUCCESS, mdlView_getFlags(&flags, view));
    // The extra bit 1u is a witness: clearing the display set must leave it standing.
    flags.words[0] |= TOOLSDISPLAY_VIEWFLAG_DISPLAYSET | 1u;
    ASSERT_EQ(SUCCESS, mdlView_setFlags(&flags, view));
    // The conform view is 0 and the cleared view is 1, so the update counts below tell which of
    // the two was refreshed.
    gSettings.dialog.conform.iWindow = 0;
    ASSERT_EQ(SUCCESS, mdlView_turnOn(0));
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(linePos, nullptr, false));
    ASSERT_EQ(1, mdlDisplaySet_addSelectionSet());

    // With both switches false the flag and the display set still go, but the selection stays and
    // no view is updated.
    toolsDisplay_clearDisplaySet(view, false, false);
    ASSERT_EQ(SUCCESS, mdlView_getFlags(&flags, view));
    EXPECT_EQ(1u, flags.words[0]);   // other flags kept
    EXPECT_EQ(0, mdlDisplaySet_getCount());
    EXPECT_TRUE(mdlSelect_isElementSelected(linePos, nullptr));
    EXPECT_EQ(0, hostTesting::viewRecord(0).updates);

    toolsDisplay_clearDisplaySet(view, true, true);
    EXPECT_FALSE(mdlSelect_isElementSelected(linePos, nullptr));
    EXPECT_EQ(1, hostTesting::viewRecord(0).updates);   // the conform view, not the cleared one
    EXPECT_EQ(0, hostTesting::viewRecord(view).updates);
}

} // namespace
