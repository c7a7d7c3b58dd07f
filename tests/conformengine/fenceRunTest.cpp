// Runs limited by the fence, in a 2-D and in a 3-D model: only the elements the fence holds
// are checked.
#include <tuple>
#include "tests/common/conformRunFixture.h"
#include "host/testingFence.h"
#include "mdlFence.h"
#include "mdlTcb.h"
#include "toolsFence.h"

namespace conformenginetest {

// (3-D model, fence overlap mode)
class FenceRuns : public EngineRun, public ::testing::WithParamInterface<std::tuple<bool, bool>>
{
public:
    // Read while the fixture is being constructed, before the test body can switch models, and put
    // back in TearDown.
    UInt32 savedFlags = tcb->flags;

    void TearDown() override
    {
        hostTesting::resetFence();
        tcb->flags = savedFlags;
        EngineRun::TearDown();
    }
};

TEST_P(FenceRuns, OnlyTheElementsInTheFenceAreChecked)
{
    const auto [threeD, overlap] = GetParam();
    if (!threeD)
    {
        // The fixture starts in its 3-D model. The member is then set to the newly active model,
        // because drawing, reading and the run all go through it.
        ASSERT_EQ(SUCCESS, mdlModelRef_activateAndDisplay(model2d));
        model = mdlModelRef_getActive();
    }
    // each line is 1000 long from its x; none matches a feature
    const UInt32 inside = addLine(kerb, 3, 4, 0);
    const UInt32 crossing = addLine(kerb, 3, 4, 1500);
    addLine(kerb, 3, 4, 5000);
    MSElement written;
    ASSERT_EQ(SUCCESS, mdlElement_read(&written, model, inside));
    // Confirms that the lines really have the dimension this case is about.
    ASSERT_EQ(threeD, mdlElement_is3D(&written));

    MSElement fence;
    // The fence ends at x 2000. The lines span 0 to 1000, 1500 to 2500 and 5000 to 6000: one
    // inside, one crossing, one outside.
    DPoint3d  pts[5] = {{-10, -10, 0}, {2000, -10, 0}, {2000, 10, 0}, {-10, 10, 0}, {-10, -10, 0}};
    ASSERT_EQ(SUCCESS, mdlShape_create(&fence, nullptr, pts, 5, 0));
    ASSERT_EQ(SUCCESS, mdlFence_fromShape(&fence));
    gSettings.dialog.conform.iClipFence = 1;
    gSettings.dialog.feature.iFenceMode = overlap ? TOOLSFENCE_MODE_OVERLAP : TOOLSFENCE_MODE_INSIDE;

    // The inner line is expected in both modes; the crossing one is added for overlap only, after
    // it, as it was drawn later.
    std::vector<UInt64> expected{idAt(inside)};
    if (overlap)
        expected.push_back(idAt(crossing));
    EXPECT_EQ(expected, runToEnd());
    EXPECT_EQ(L"End of Fence scan.\n\n" + std::to_wstring(expected.size()) +
                  L" unmatched feature(s)\n0 changed\n0 ignored\n",
              message());
    EXPECT_EQ(int(expected.size()), count(SCAN_STAT_UNMATCHED));
}

// Two booleans combine to four tests, named from both values, such as TwoDInside.
INSTANTIATE_TEST_SUITE_P(Models, FenceRuns, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "ThreeD" : "TwoD") +
                                    (std::get<1>(info.param) ? "Overlap" : "Inside");
                         });

} // namespace conformenginetest
