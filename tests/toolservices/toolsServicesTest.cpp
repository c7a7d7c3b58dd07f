// The tools' process-wide services: clip tests and the global fence clip, showing the
// selection set by flashing it, and zooming a view to elements.
#include <algorithm>
#include <string>
#include <vector>
#include "host/testing.h"
#include "host/testingDlg.h"
#include "host/testingElm.h"
#include "host/testingElmGeom.h"
#include "host/testingFence.h"
#include "host/testingScan.h"
#include "host/test_dgn_fixture.h"
#include "mdlFence.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlTcb.h"
#include "tools.h"
#include "toolsFence.h"

namespace toolservices {

// The first corner is repeated at the end to close the outline, and all points lie at height 0.
ClipVectorPtr square(double low, double high)
{
    return new ClipVector({{low, low, 0}, {high, low, 0}, {high, high, 0}, {low, high, 0}, {low, low, 0}}, false);
}

class ToolServices : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::resetFence();
        hostTesting::clearSelection();
        hostTesting::clearEvents();
        hostTesting::clearElementDrawings();
        hostTesting::clearViewRecords();
    }
    void TearDown() override
    {
        // The global clip and the selection outlive a test, so both are dropped here, the
        // selection while the fixture's models are still there. The first test counts on finding
        // no global clip.
        tools_freeGlobalFenceClip();
        hostTesting::resetFence();
        mdlSelect_freeAll();
        DgnFixture::TearDown();
    }

    MSElementDescr* read(UInt32 pos, DgnModelRefP model = nullptr)
    {
        // Stays null if the read fails, so callers check it. They also own the descriptor and free
        // it with mdlElmdscr_freeAll.
        MSElementDescr* dscr = nullptr;
        mdlElmdscr_read(&dscr, pos, model ? model : model3d, 0, nullptr);
        return dscr;
    }

    // the message-centre entries of the temporary message: brief and detail
    static std::vector<std::pair<std::wstring, std::wstring>> temporaryMessages()
    {
        std::vector<std::pair<std::wstring, std::wstring>> out;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre && e.number == OUTPUTMESSAGE_PRIORITY_Temporary)
                out.emplace_back(e.text, e.detail);
        return out;
    }
};

TEST_F(ToolServices, ClipArraysAndTheGlobalFenceClip)
{
    const UInt32 inner = addLine({10, 10, 0}, {20, 20, 0});
    MSElementDescr* line = read(inner);
    ASSERT_NE(nullptr, line);
    const ClipVectorPtr around = square(0, 50), elsewhere = square(100, 200);
    const ClipVectorPtr pair[] = {around, elsewhere};
    const ClipVectorPtr withGap[] = {around, nullptr};
    struct Case
    {
        const char*          what;
        const ClipVectorPtr* clips;
        int                  count;
        bool                 inside;
    };
    // An element has to be inside every clip of the array: the line from 10 to 20 is within 0 to
    // 50 but not within 100 to 200, so the pair rejects it. With no clips there is nothing to
    // fail, and the answer is true.
    const Case cases[] = {
        {"no array", nullptr, 2, true},
        {"no clips", pair, 0, true},
        {"inside the first, outside the second", pair, 2, false},
        {"a null clip is passed over", withGap, 2, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, tools_isElemInsideClipArray(line, c.clips, c.count, false, model3d)) << c.what;
    EXPECT_TRUE(tools_isElemInsideClipArray(nullptr, pair, 2, false, model3d));

    // the global fence clip follows the fence and its mode
    EXPECT_TRUE(tools_isElemInsideGlobalFenceClip(line));   // none yet
    // With no fence the call fails and leaves no clip behind, so later tests against the global
    // clip still answer true.
    EXPECT_EQ(QX_ERROR, tools_getGlobalFenceClip(TOOLSFENCE_MODE_INSIDE));   // no fence
    EXPECT_FALSE(tools_getGlobalFenceClipDescrP().IsValid());
    MSElement shape;
    DPoint3d  corners[5] = {{0, 0, 0}, {50, 0, 0}, {50, 50, 0}, {0, 50, 0}, {0, 0, 0}};
    ASSERT_EQ(SUCCESS, mdlShape_create(&shape, nullptr, corners, 5, 0));
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
    EXPECT_EQ(0, tools_getGlobalFenceClip(TOOLSFENCE_MODE_INSIDE));
    EXPECT_TRUE(tools_isElemInsideGlobalFenceClip(line));
    // Asking again with another mode replaces the stored clip. The fence is the same, yet the line
    // that was inside now counts as outside.
    EXPECT_EQ(0, tools_getGlobalFenceClip(TOOLSFENCE_MODE_VOID));
    EXPECT_FALSE(tools_isElemInsideGlobalFenceClip(line));
    ClipVectorPtr held = tools_getGlobalFenceClipDescrP();
    EXPECT_TRUE(held.IsValid() && held->IsOutside());
    EXPECT_EQ(0, tools_freeGlobalFenceClip());
    EXPECT_TRUE(tools_isElemInsideGlobalFenceClip(line));
    EXPECT_TRUE(held.IsValid());   // a caller's reference outlives the global one

    // An empty pointer and a null address are both errors. When there is a clip, the call also
    // empties the caller's pointer, as checked with held.
    ClipVectorPtr nothing;
    EXPECT_EQ(QX_ERROR, tools_freeFenceClip(&nothing));
    EXPECT_EQ(QX_ERROR, tools_freeFenceClip(nullptr));
    EXPECT_EQ(0, tools_freeFenceClip(&held));
    EXPECT_FALSE(held.IsValid());
    mdlElmdscr_freeAll(&line);
}

TEST_F(ToolServices, AThreeDimensionalTextInsideTheFenceIsInside)
{
    MSElement text;
    // The text sits at height 15 while the clip outlines are drawn at 0. Only its place in plan
    // may count: 20,20 is within 0 to 100 and not within 200 to 300.
    DPoint3d  at{20, 20, 15};
    ASSERT_EQ(SUCCESS, mdlText_create(&text, nullptr, L"North", &at, nullptr, 5, 5, 0, 0));
    ASSERT_TRUE(mdlElement_is3D(&text));
    const UInt32 pos = mdlElement_addByModelRef(&text, model3d);
    MSElementDescr* dscr = read(pos);
    ASSERT_NE(nullptr, dscr);
    const ClipVectorPtr fence[] = {square(0, 100)};
    EXPECT_TRUE(tools_isElemInsideClipArray(dscr, fence, 1, false, model3d));
    const ClipVectorPtr away[] = {square(200, 300)};
    EXPECT_FALSE(tools_isElemInsideClipArray(dscr, away, 1, false, model3d));
    mdlElmdscr_freeAll(&dscr);
}

TEST_F(ToolServices, ShowBySelectionFlashesAndRestoresTheSelection)
{
    const UInt32 first = addLine({0, 0, 0}, {100, 0, 0});
    const UInt32 second = addLine({0, 50, 0}, {100, 50, 0});
    // Compared without sorting, so the restored selection must also have the order in which the
    // elements were added.
    const std::vector<std::pair<DgnModelRefP, UInt32>> both = {{model3d, first}, {model3d, second}};
    // Timers are counted against this starting number, as the host may have others running.
    const size_t idle = hostTesting::runningTimers();

    // nothing selected: nothing to show
    EXPECT_EQ(QX_ERROR, tools_showBySelection(false, 50, 100, 0, 3));
    EXPECT_EQ(idle, hostTesting::runningTimers());

    struct Case
    {
        int              ticks;
        std::vector<int> hilitedBeforeTheEnd;   // elements highlighted after each earlier tick
    };
    // Zero ticks and one tick both end at the first timer period. With three, both lines are
    // highlighted after the first, neither after the second, and the third ends the flash and
    // brings the selection back.
    for (const Case& c : {Case{0, {}}, Case{1, {}}, Case{3, {2, 0}}})
    {
        SCOPED_TRACE(c.ticks);
        ASSERT_EQ(SUCCESS, mdlSelect_addElement(first, model3d, false));
        ASSERT_EQ(SUCCESS, mdlSelect_addElement(second, model3d, false));
        EXPECT_EQ(0, tools_showBySelection(false, 50, 100, 0, c.ticks));
        // The selection is emptied as soon as the flash starts and stays empty until the last
        // tick, so code that runs meanwhile can't rely on it.
        EXPECT_TRUE(hostTesting::selection().empty());
        EXPECT_EQ(idle + 1, hostTesting::runningTimers());
        for (int hilited : c.hilitedBeforeTheEnd)
        {
            hostTesting::advanceClock(TOOLS_SHOWBYSELECTION_PERIOD);
            EXPECT_EQ(size_t(hilited), hostTesting::hilitedElements().size());
            EXPECT_TRUE(hostTesting::selection().empty());
        }
        // Drops the drawings of the earlier ticks, so that the count of two below is one normal
        // drawing per element from the last tick alone.
        hostTesting::clearElementDrawings();
        hostTesting::advanceClock(TOOLS_SHOWBYSELECTION_PERIOD);
        EXPECT_EQ(both, hostTesting::selection());
        EXPECT_EQ(idle, hostTesting::runningTimers());
        // drawn normally at the end
        const auto& drawn = hostTesting::elementDisplays();
        EXPECT_EQ(2, std::count_if(drawn.begin(), drawn.end(),
                                   [](const hostTesting::ElementDisplay& d) { return d.drawMode == DRAW_MODE_Normal; }));
        mdlSelect_freeAll();
    }

    // with zoom the view is fitted to the elements first
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(first, model3d, false));
    hostTesting::clearViewRecords();
    EXPECT_EQ(0, tools_showBySelection(true, 50, 100, 3, 0));
    // The fit is checked before the clock moves, which shows that it happens in the call itself
    // and not on a timer tick.
    EXPECT_EQ(1, hostTesting::viewRecord(3).fits);
    hostTesting::advanceClock(TOOLS_SHOWBYSELECTION_PERIOD);
    EXPECT_EQ((std::vector<std::pair<DgnModelRefP, UInt32>>{{model3d, first}}), hostTesting::selection());
}

TEST_F(ToolServices, AnElementDeletedWhileFlashingEndsTheFlash)
{
    const UInt32 kept = addLine({0, 0, 0}, {100, 0, 0});
    const UInt32 gone = addLine({0, 50, 0}, {100, 50, 0});
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(kept, model3d, false));
    ASSERT_EQ(SUCCESS, mdlSelect_addElement(gone, model3d, false));
    const size_t idle = hostTesting::runningTimers();
    // Ten ticks are asked for, so the timer stopping at the second one can only come from the
    // deleted element.
    ASSERT_EQ(0, tools_showBySelection(false, 50, 100, 0, 10));
    hostTesting::advanceClock(TOOLS_SHOWBYSELECTION_PERIOD);
    EXPECT_EQ(idle + 1, hostTesting::runningTimers());

    ASSERT_EQ(SUCCESS, mdlElement_deleteByModelRef(gone, model3d));
    const int clearedBefore = hostTesting::hiliteClearCount();
    hostTesting::advanceClock(TOOLS_SHOWBYSELECTION_PERIOD);
    EXPECT_EQ(idle, hostTesting::runningTimers());
    EXPECT_GT(hostTesting::hiliteClearCount(), clearedBefore);   // no highlight left behind
    // The element that still exists is selected again, and the deleted one is left out.
    EXPECT_EQ((std::vector<std::pair<DgnModelRefP, UInt32>>{{model3d, kept}}), hostTesting::selection());
}

TEST_F(ToolServices, ZoomToElementsTellsWhenTheRangeIsBelowTheThreshold)
{
    // A line whose two ends are the same point gives an element with a range of zero.
    const UInt32 point = addLine({30, 30, 0}, {30, 30, 0}, LEVEL_DEFAULT_LEVEL_ID, model2d);
    const UInt32 small = addLine({0, 0, 0}, {40, 0, 0}, LEVEL_DEFAULT_LEVEL_ID, model2d);
    const UInt32 large = addLine({0, 0, 0}, {1000, 0, 0}, LEVEL_DEFAULT_LEVEL_ID, model2d);
    struct Case
    {
        const char*  what;
        UInt32       pos;
        std::wstring brief, detail;
    };
    // The threshold is the 100 passed as the last argument. A range of 40 is below it and gets the
    // long text, a range of 0 has its own wording, and 1000 passes. Even then one temporary
    // message is sent, with both its texts empty.
    const Case cases[] = {
        {"zero size", point, L"Element is at the minimum zoom threshhold.", L"The current element has zero size."},
        {"below the threshold", small, L"Element is at the minimum zoom threshhold.",
         L"The currently located element has a range of 40 UORs, which is smaller than the Quillmarsh's current "
         L"minimum zoom threshold (100 UORs). To see the element closer, decrease the minimum zoom threshold in the "
         L"Display Options window."},
        {"large", large, L"", L""},
    };
    const int view = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearEvents();
        hostTesting::clearViewRecords();
        const UInt32       positions[] = {c.pos};
        const DgnModelRefP models[] = {model2d};
        EXPECT_EQ(0, tools_zoomToElements(view, positions, models, 1, 50, 100));
        EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{c.brief, c.detail}}), temporaryMessages());
        // The view is fitted once in each case, so the message is only a notice and doesn't stop
        // the zoom.
        EXPECT_EQ(1, hostTesting::viewRecord(view).fits);
    }
    // the union of the ranges: the point lies within the large line's
    const UInt32       positions[] = {point, large, 0};
    // The third position is 0 and doesn't make the call fail. The point alone would be reported as
    // having zero size, but joined with the line of 1000 the range is above the threshold.
    const DgnModelRefP models[] = {model2d, model2d, model2d};
    hostTesting::clearEvents();
    EXPECT_EQ(0, tools_zoomToElements(view, positions, models, 3, 50, 100));
    EXPECT_EQ((std::vector<std::pair<std::wstring, std::wstring>>{{L"", L""}}), temporaryMessages());
    EXPECT_EQ(QX_ERROR, tools_zoomToElements(view, nullptr, models, 1, 50, 100));
}

} // namespace toolservices
