// Fence modes over the host's fence locks, the fence as a clip, and which models are
// border sheets.
#include <filesystem>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testingFence.h"
#include "mdl.h"
#include "mdlElement.h"
#include "mdlFence.h"
#include "mdlModelRef.h"
#include "mdlTcb.h"
#include "toolsDrawingScale.h"
#include "toolsFence.h"

namespace {

// Checks how fence modes 0 to 3 map onto two host lock bits, how a fence becomes a clip vector,
// and which model references a border sheet list matches. The fence tests work on the global tcb,
// so the fixture resets the fence before and after each test and puts the saved flags back. The
// border sheet test stands apart and builds its own design files in a temporary folder.
class FenceModes : public ::testing::Test
{
protected:
    // Initialised while the fixture is constructed, before SetUp, so it holds the flags from
    // before the reset.
    UInt32 savedFlags = tcb->flags;

    void SetUp() override { hostTesting::resetFence(); }
    void TearDown() override
    {
        hostTesting::resetFence();
        tcb->flags = savedFlags;
    }
};

TEST_F(FenceModes, ModesWriteAndReadTheLocks)
{
    // The low bit of the mode is overlap and the next one outside, so 2 gives outside alone. 7 and
    // -1 have both bits set and read back as 3.
    struct Case
    {
        int  mode;
        bool overlap, outside;
        int  readBack;
    } cases[] = {
        {0, false, false, 0}, {1, true, false, 1}, {2, false, true, 2}, {3, true, true, 3},
        {7, true, true, 3},   {-1, true, true, 3},
    };
    for (const Case& c : cases)
    {
        // Set again in each pass, because the end of the previous pass cleared it.
        tcb->fenceFlags |= TCB_FENCE_CLIP;
        EXPECT_EQ(0, tools_setActiveFenceMode(c.mode));
        EXPECT_EQ(c.overlap, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) != 0) << c.mode;
        EXPECT_EQ(c.outside, (tcb->fenceFlags & TCB_FENCE_OUTSIDE) != 0) << c.mode;
        /* the clip lock is left alone, and while it is on the mode reads as inside */
        EXPECT_TRUE(tcb->fenceFlags & TCB_FENCE_CLIP);
        EXPECT_EQ(0, tools_getActiveFenceMode()) << c.mode;
        tcb->fenceFlags &= ~UInt32(TCB_FENCE_CLIP);
        EXPECT_EQ(c.readBack, tools_getActiveFenceMode()) << c.mode;
    }
}

TEST_F(FenceModes, FenceClipFollowsTheMode)
{
    // Without a fence both calls give a null pointer, so a caller has to test the result before
    // using it.
    EXPECT_TRUE(tools_getFenceClip().IsNull());
    EXPECT_TRUE(toolsFence_getClipByMode(2).IsNull());

    MSElement shape;
    DPoint3d pts[5] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    mdlShape_create(&shape, nullptr, pts, 5, 0);
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&shape));
    for (int mode : {0, 1, 2, 3})
    {
        ClipVectorPtr clip = toolsFence_getClipByMode(mode);
        ASSERT_TRUE(clip.IsValid());
        EXPECT_EQ(mode >= 2, clip->IsOutside()) << mode;
        // Asking for a clip by mode also leaves that mode active.
        EXPECT_EQ(mode, tools_getActiveFenceMode());
        // The point lies in the middle of the square: modes 0 and 1 keep it, modes 2 and 3 cut it
        // out.
        EXPECT_EQ(mode < 2, clip->PointInside({5, 5, 0})) << mode;
    }
}

TEST(BorderSheetModels, ListNamesTheSheetByFileOrModel)
{
    qmtest::TempFolder temp;
    DgnFileP f = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (temp.path() / "A1-sheet.dgn").wstring().c_str(), false));
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
    mdlDgnFileObj_free(&f);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, (temp.path() / "plan.dgn").wstring().c_str(), false));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(f, 0));
    DgnModelRefP plan = mdlModelRef_getActive();
    DgnModelRefP sheet = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&sheet, plan, L"A1-sheet.dgn", nullptr, L"Sheet", nullptr, 1.0, 0));

    struct Case
    {
        const TChar* list;
        // Expected answers for the attached sheet and for the active plan. Semicolons part the
        // entries, quotes are allowed, case is ignored, and a name after a comma must match the
        // model too.
        bool         sheet, plan;
    } cases[] = {
        {TEXT("A1-sheet.dgn"), true, false},
        {TEXT("a?-*.dgn"), true, false},
        {TEXT("other.dgn; \"A1-sheet.dgn\""), true, false},
        {TEXT("A1-sheet.dgn,Default"), true, false},
        {TEXT("A1-sheet.dgn,Layout"), false, false},
        {TEXT("*.dgn"), true, true},
        {TEXT(""), false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.sheet, toolsDrawingScale_isBorderRefByModel(sheet, c.list)) << (c.list ? c.list : TEXT("null"));
        EXPECT_EQ(c.plan, toolsDrawingScale_isBorderRefByModel(plan, c.list)) << (c.list ? c.list : TEXT("null"));
    }
    EXPECT_FALSE(toolsDrawingScale_isBorderRefByModel(nullptr, TEXT("*.dgn")));
    mdlSystem_closeDesignFile();
}

} // namespace
