// Reading the watermarks of a model into one array.
#include <gtest/gtest.h>
#include "watermarkRead.h"
#include "wmreadFixture.h"

namespace wmarraytest {
using WatermarkArray = wmtest::Watermarks;
} // namespace wmarraytest

using wmarraytest::WatermarkArray;


// Checks that an array read of a model's watermarks fails with a null array and a zero count while
// the model holds none, and otherwise returns at most eight records in the order the cells were
// added. A filled array goes back through watermarkRead_freeArray.
TEST_F(WatermarkArray, HoldsTheReadableCellsUpToEight)
{
    WATERMARK_INFO* records = nullptr;
    int count = -1;
    EXPECT_NE(0, watermarkRead_array(&records, &count, model3d, 0));
    EXPECT_EQ(nullptr, records);
    EXPECT_EQ(0, count);

    addCell({});   // a plain cell is no watermark
    for (UInt16 i = 0; i < 9; ++i)
    {
        wmtest::Linkage info(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_INFO, 420);
        // Nine cells get the times 1700000000 to 1700000008, so the cell with i = 8 is the one
        // left out.
        info.u32(i).u32(0).u32(1700000000 + i).str("Ann").str("Roads").u16(1).u16(0).u16(1).u32(0).str("PC1");
        info.u32(0).u32(0);
        addCell({info.done()});
    }
    ASSERT_EQ(0, watermarkRead_array(&records, &count, model3d, 0));
    ASSERT_EQ(8, count);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(1700000000u + UInt32(i), records[i].certificationTime);
    watermarkRead_freeArray(records, count);
}
