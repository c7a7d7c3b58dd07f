// The checksum options a certify run hands on: each of the nineteen flags in its place,
// the attribute ids copied and counted.
#include <array>
#include "qxMathElmChecksum.h"
#include "watermark.h"

namespace {

// Spreads the array over the nineteen separate parameters, so that a test can set a flag by its
// index.
int setFlags(QXLIB_CHECKSUMOPTIONS* options, const UInt32* ids, int count, const std::array<int, 19>& f)
{
    return watermark_setChecksumOptions(options, ids, count, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9],
                                        f[10], f[11], f[12], f[13], f[14], f[15], f[16], f[17], f[18]);
}

TEST(BatchChecksumOptions, EachFlagSetsItsOwnBitFromItsLowBit)
{
    // In the order of the parameters: entry i is the bit that argument i has to set.
    const UInt32 bits[19] = {biMatchLevel,          biMatchUnique,      biMatchModifyDate,
                             biMatchDependencies,   biDontChecksumArchive, biFullTextLength,
                             biMatchLocked,         biMatchBSplineLevel, biIgnoreTags,
                             biMatchEDFCount,       biMatchFontNum,     biMatchFontName,
                             biClearSymbology,      biClearCoords,      biClearCustomLineStyle,
                             biClearCustomLineStyleName, biClearSolidHole, biDimHdrOnly,
                             biClearModTimeOnAllDepLinks};
    for (int i = 0; i < 19; ++i)
    {
        std::array<int, 19> flags{};
        flags[i] = 1;
        QXLIB_CHECKSUMOPTIONS options;
        // Starts with all bits on, so the comparison also shows that the call overwrites the old
        // flags and does not merge into them.
        options.flags = 0xffffffffu;
        ASSERT_EQ(0, setFlags(&options, nullptr, 0, flags));
        EXPECT_EQ(bits[i], options.flags) << "flag " << i;
        // The value 2 has its low bit clear, so the flag counts as off although it is not zero.
        flags[i] = 2;   // only the low bit counts
        setFlags(&options, nullptr, 0, flags);
        EXPECT_EQ(0u, options.flags) << "flag " << i;
    }
}

TEST(BatchChecksumOptions, IdsAreCopiedUpToWhatTheOptionsHold)
{
    // Two more than the options hold, to go past the limit.
    UInt32 ids[QXLIB_CHECKSUM_MAX_IDS + 2];
    for (UInt32 i = 0; i < QXLIB_CHECKSUM_MAX_IDS + 2; ++i)
        ids[i] = 22224 + i;
    QXLIB_CHECKSUMOPTIONS options;
    // A leftover in the first slot beyond the two ids copied next.
    options.attributeIds[2] = 7;
    ASSERT_EQ(0, setFlags(&options, ids, 2, {}));
    EXPECT_EQ(2u, options.idCount);
    EXPECT_EQ(22225u, options.attributeIds[1]);
    EXPECT_EQ(0u, options.attributeIds[2]);   // the rest is zeroed
    // Too many ids are not an error: the count is cut to the maximum and the call still returns 0.
    ASSERT_EQ(0, setFlags(&options, ids, QXLIB_CHECKSUM_MAX_IDS + 2, {}));
    EXPECT_EQ(UInt32(QXLIB_CHECKSUM_MAX_IDS), options.idCount);
    EXPECT_EQ(QX_ERROR, setFlags(nullptr, ids, 1, {}));
}

} // namespace
