// The example drawing of the README's main job is the main road of the end-to-end run, in
// the design-file text form. To write examples/mainroad.dgn.txt again, run from the build
// folder:
//   bin/conformengine_tests --gtest_also_run_disabled_tests --gtest_filter=ExampleStandardRun.DISABLED_WriteExampleDrawing
#include "tests/common/conformRunFixture.h"

namespace conformenginetest {

TEST_F(ExampleStandardRun, DISABLED_WriteExampleDrawing)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    addLine(kerb, 3, 4);
    addDoor();
    addText(L"Main St", text);
    addShape(foo);
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(file));
    std::string error;
    ASSERT_EQ(0, hostTesting::convertDesignFile(fs::path(path).string(), (kStandard / ".." / "mainroad.dgn.txt").string(), &error))
        << error;
}

} // namespace conformenginetest
