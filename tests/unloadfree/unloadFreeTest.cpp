// What the unload frees besides the settings record's own members: the transient watermark
// set, the cell selector's preview images and the street-light definitions.
#include <cstring>
#include <gtest/gtest.h>
#include "draftChooseCell.h"
#include "draftCmd.h"
#include "host/testingDlg.h"
#include "mainSettings.h"
#include "mdlHeap.h"
#include "watermark.h"

namespace {

TEST(TransientWatermarks, DestroyErasesFreesAndClearsTheHandle)
{
    TransDescrP set = hostTesting::makeTransient();
    size_t      live = hostTesting::transientCount();
    size_t      erases = hostTesting::transientEraseCalls().size();

    watermark_destroyTransientElmDescr(&set);

    EXPECT_EQ(nullptr, set);
    EXPECT_EQ(live - 1, hostTesting::transientCount());
    ASSERT_EQ(erases + 1, hostTesting::transientEraseCalls().size());
    EXPECT_TRUE(hostTesting::transientEraseCalls().back().second);   // off every view

    // nothing to destroy: the host is not called
    watermark_destroyTransientElmDescr(&set);
    watermark_destroyTransientElmDescr(nullptr);
    EXPECT_EQ(live - 1, hostTesting::transientCount());
    EXPECT_EQ(erases + 1, hostTesting::transientEraseCalls().size());
}

/* an image of the size, its first byte marking it */
UInt8* image(const Point2d& size, UInt8 mark)
{
    UInt8* rgb = static_cast<UInt8*>(dlmSystem_mdlCalloc(size_t(size.x) * size_t(size.y) * 3, 1));
    rgb[0] = mark;
    return rgb;
}

struct PreviewImages : ::testing::Test
{
    Int32& listed = gSettings.dialog.draft.chooseCell.iNumCells;
    Int32  listedBefore = listed;
    Point2d size{4, 4};

    void TearDown() override
    {
        draftChooseCell_freeAllImages();
        listed = listedBefore;
    }
};

TEST_F(PreviewImages, ImagesMadeAreFreedAndTheArrayStartsAgain)
{
    listed = 3;
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_setImage(0, image(size, 1), &size));
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_setImage(2, image(size, 3), &size));
    // a cell drawn again replaces its image; the old one is freed (the sanitizer run sees a leak)
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_setImage(0, image(size, 10), &size));
    ASSERT_NE(nullptr, draftChooseCell_getImage(0));
    EXPECT_EQ(10, draftChooseCell_getImage(0)->rgb[0]);
    EXPECT_EQ(nullptr, draftChooseCell_getImage(1));
    EXPECT_EQ(3, draftChooseCell_getImage(2)->rgb[0]);

    draftChooseCell_freeAllImages();
    for (int cell = 0; cell < 3; ++cell)
        EXPECT_EQ(nullptr, draftChooseCell_getImage(cell)) << cell;

    // the next list gets an array of its own size
    listed = 5;
    ASSERT_EQ(QX_SUCCESS, draftChooseCell_setImage(4, image(size, 5), &size));
    EXPECT_EQ(5, draftChooseCell_getImage(4)->rgb[0]);
    draftChooseCell_freeAllImages();
    draftChooseCell_freeAllImages();   // nothing left to free
}

TEST_F(PreviewImages, RefusedImagesStayTheCallers)
{
    Point2d empty{4, 0};
    const struct
    {
        const char*    what;
        int            listedCells;
        int            cell;
        bool           buffer;
        const Point2d* size;
    } cases[] = {
        {"no list", 0, 0, true, &size},
        {"before the first cell", 2, -1, true, &size},
        {"past the last cell", 2, 2, true, &size},
        {"no buffer", 2, 0, false, &size},
        {"no size", 2, 0, true, nullptr},
        {"an empty size", 2, 0, true, &empty},
    };
    for (const auto& c : cases)
    {
        listed = c.listedCells;
        UInt8* rgb = c.buffer ? image(size, 1) : nullptr;
        EXPECT_EQ(QX_ERROR, draftChooseCell_setImage(c.cell, rgb, c.size)) << c.what;
        EXPECT_EQ(nullptr, draftChooseCell_getImage(c.cell)) << c.what;
        dlmSystem_mdlFree(rgb);
    }
}

template <typename T>
T* heapArray(int count)
{
    return static_cast<T*>(dlmSystem_mdlCalloc(size_t(count), sizeof(T)));
}

TEST(StreetLightDefinitions, FreeingReleasesTheArraysAndZeroesTheRecord)
{
    ZRT_DECSL_Defs& defs = *draftCmd_getURDSLDec();
    defs.pColours = heapArray<ZRT_DECSL_Colours>(2);
    defs.iNumColours = 2;
    defs.pComponents = heapArray<ZRT_DECSL_Component>(3);
    defs.iNumComponents = 3;
    defs.pPBL = heapArray<ZRT_DECSL_PBL>(1);
    defs.iNumPBL = 1;
    defs.textStandard.dHeight = defs.textStandard.dWidth = 2.5;
    defs.textStandard.level = 12;
    defs.cellStandard.iWeight = 3;

    draftCmd_freeURDSLDec();

    ZRT_DECSL_Defs zero;
    std::memset(&zero, 0, sizeof zero);
    EXPECT_EQ(0, std::memcmp(&zero, &defs, sizeof defs));
    // the street-light tool reads them again when it finds them empty; freeing twice is harmless
    draftCmd_freeURDSLDec();
    EXPECT_EQ(0, std::memcmp(&zero, &defs, sizeof defs));
}

} // namespace
