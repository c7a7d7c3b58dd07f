// Level bit masks: their text form and the change between level codes and level ids.
#include <string>
#include "dataFixture.h"
#include "qxBitMask.h"

namespace {

BitMaskP maskOf(std::initializer_list<UInt32> bits)
{
    BitMaskP m = nullptr;
    mdlBitMask_create(&m, false);
    for (UInt32 b : bits)
        mdlBitMask_setBit(m, b, true);
    return m;
}

std::wstring text(BitMaskCP m, UInt32 base, int size = 64)
{
    WChar buffer[64] = L"unchanged";
    qxBitMask_getAsString(buffer, size, m, base);
    return buffer;
}

class BitMasks : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        LevelId id;
        // ids 65, 66, 67 with codes that do not follow them; "Default" is id 64, code 0
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Walls", 10, &id));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Roads", 3, &id));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Doors", 7, &id));
    }
};

TEST_F(BitMasks, TextFormIsCutToTheBuffer)
{
    BitMaskP m = maskOf({0, 1, 2, 4});
    EXPECT_EQ(L"1-3,5", text(m, 1));
    EXPECT_EQ(L"0-2,4", text(m, 0));
    EXPECT_EQ(L"1-3", text(m, 1, 4));
    WChar buffer[8] = L"kept";
    EXPECT_EQ(QX_ERROR, qxBitMask_getAsString(nullptr, 8, m, 1));
    EXPECT_EQ(QX_ERROR, qxBitMask_getAsString(buffer, 0, m, 1));
    EXPECT_EQ(std::wstring(L"kept"), buffer);
    EXPECT_NE(SUCCESS, qxBitMask_getAsString(buffer, 8, nullptr, 1));
    mdlBitMask_free(&m);
}

TEST_F(BitMasks, CodesAndIdsConvertBothWays)
{
    // code 50 has no level and is dropped
    BitMaskP m = maskOf({0, 3, 10, 50});
    BitMaskP original = m;
    ASSERT_EQ(0, qxBitMask_levelCodesToLevelIds(&m, model3d));
    EXPECT_NE(original, m);   // the caller's mask was replaced
    EXPECT_EQ(L"64-66", text(m, 1));
    ASSERT_EQ(0, qxBitMask_levelIdsToLevelCodes(&m, model3d));
    EXPECT_EQ(L"0,3,10", text(m, 0));
    mdlBitMask_free(&m);

    BitMaskP empty = maskOf({});
    ASSERT_EQ(0, qxBitMask_levelCodesToLevelIds(&empty, model3d));
    EXPECT_FALSE(mdlBitMask_anyBitSet(empty));
    ASSERT_EQ(0, qxBitMask_levelIdsToLevelCodes(&empty, model3d));
    EXPECT_FALSE(mdlBitMask_anyBitSet(empty));
    mdlBitMask_free(&empty);

    BitMaskP none = nullptr;
    EXPECT_EQ(QX_ERROR, qxBitMask_levelCodesToLevelIds(&none, model3d));
    EXPECT_EQ(QX_ERROR, qxBitMask_levelIdsToLevelCodes(nullptr, model3d));
}

} // namespace
