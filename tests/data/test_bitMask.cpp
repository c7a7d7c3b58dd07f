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

// The text is whole or refused: cut at the buffer, "1,11" became "1,1", another set of bits.
TEST_F(BitMasks, TextFormIsWholeOrRefused)
{
    BitMaskP m = maskOf({0, 1, 2, 4});
    BitMaskP apart = maskOf({0, 10});
    struct Case
    {
        BitMaskP     mask;
        UInt32       base;
        int          size;
        int          status;
        std::wstring text;
    } cases[] = {
        {m, 1, 64, 0, L"1-3,5"},
        {m, 0, 64, 0, L"0-2,4"},
        {m, 1, 6, 0, L"1-3,5"},      // fits exactly
        {m, 1, 5, QX_ERROR, L""},    // one over
        {m, 1, 4, QX_ERROR, L""},
        {apart, 1, 5, 0, L"1,11"},
        {apart, 1, 4, QX_ERROR, L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text + L" in " + std::to_wstring(c.size));
        WChar buffer[64] = L"unchanged";
        EXPECT_EQ(c.status, qxBitMask_getAsString(buffer, c.size, c.mask, c.base));
        EXPECT_EQ(c.text, buffer);
    }
    mdlBitMask_free(&apart);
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
