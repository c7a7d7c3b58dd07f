// The nearest entry of a design file's colour table.
#include "mdlColorTable.h"
#include "test_dgn_fixture.h"

namespace {

using dgntest::DgnFixture;

TEST_F(DgnFixture, ClosestIndexIsTheNearestEntryBelowTheBackground)
{
    RgbColorDef table[256];
    for (int i = 0; i < 256; ++i)
        table[i] = {UInt8(i), UInt8(i), UInt8(i)};
    table[9] = {200, 10, 10};
    table[255] = {201, 10, 10};
    ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(table, L"grey"));
    const struct
    {
        RgbColorDef rgb;
        Int32       index;
    } cases[] = {
        {{40, 40, 40}, 40},     // exact
        {{9, 9, 9}, 8},         // entry 9 is red now: grey 8 and grey 10 are as near, the lower wins
        {{201, 10, 10}, 9},     // the background matches exactly but is never chosen
        {{255, 255, 255}, 254},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.index, mdlColor_findClosestIndex(&c.rgb, model3d)) << int(c.rgb.red);
    RgbColorDef any{};
    EXPECT_EQ(-1, mdlColor_findClosestIndex(nullptr, model3d));
    EXPECT_EQ(-1, mdlColor_findClosestIndex(&any, nullptr));
}

} // namespace
