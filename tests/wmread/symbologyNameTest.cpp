// Watermark and marker cells as the element reader names and flags them.
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include "comSymbRead.h"
#include "mdlElmdscr.h"
#include "wmread/wmreadFixture.h"

namespace {

using wmtest::Linkage;
using wmtest::Watermarks;

TEST_F(Watermarks, TheElementReaderNamesWatermarksAndMarkers)
{
    Linkage marker(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, 421);
    marker.str("WMARK").str("Ann Smith").str("").str("").u16(0x19);
    struct Case
    {
        const char*                     what;
        std::vector<std::vector<UInt8>> linkages;
        const char*                     typeName;
        Int32                           flags;   // of QXSYMB_CELL_MARKER and QXSYMB_CELL_WATERMARK
    };
    const Case cases[] = {
        {"plain cell", {}, "Graphic Cell", 0},
        {"marker", {marker.done()}, "Marker Cell", QXSYMB_CELL_MARKER},
        {"watermark", {wmtest::infoLinkage(420).done()}, "Watermark", QXSYMB_CELL_WATERMARK},
        {"watermark of an unsupported version", {wmtest::infoLinkage(422).done()}, "Graphic Cell", 0},
    };
    DgnModelRefP model = mdlModelRef_getActive();
    /* a scan reads the linkages from the element in hand, elsewhere from the file */
    for (bool inScan : {false, true})
        for (const Case& c : cases)
        {
            const UInt32    pos = addCell(c.linkages);
            MSElementDescr* d = nullptr;
            ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model, false, nullptr)) << c.what;
            auto out = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
            {
                std::optional<ComSymbScanScope> scan;
                if (inScan)
                    scan.emplace();
                qxSymb_readFromElement(d, &d->el, pos, model, out.get());
            }
            mdlElmdscr_freeAll(&d);
            EXPECT_STREQ(c.typeName, out->cElementTypeNameA) << c.what << (inScan ? " in a scan" : "");
            EXPECT_EQ(c.flags, out->iCellFlags & (QXSYMB_CELL_MARKER | QXSYMB_CELL_WATERMARK))
                << c.what << (inScan ? " in a scan" : "");
            EXPECT_STREQ("WMARK", out->cCellNameA) << c.what;
        }
}

/* outside a scan a caller may pass an edited copy: the cell as stored is what is typed */
TEST_F(Watermarks, OutsideAScanTheStoredCellIsTyped)
{
    DgnModelRefP    model = mdlModelRef_getActive();
    const UInt32    pos = addCell({wmtest::infoLinkage(420).done()});
    MSElementDescr* d = nullptr;
    ASSERT_NE(0u, mdlElmdscr_read(&d, pos, model, false, nullptr));
    auto copy = std::make_unique<MSElement>();
    mdlCell_create(copy.get(), L"WMARK", nullptr, false);   // the same cell without its linkage
    auto out = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    qxSymb_readFromElement(d, copy.get(), pos, model, out.get());
    mdlElmdscr_freeAll(&d);
    EXPECT_STREQ("Watermark", out->cElementTypeNameA);
    EXPECT_EQ(QXSYMB_CELL_WATERMARK, out->iCellFlags & (QXSYMB_CELL_MARKER | QXSYMB_CELL_WATERMARK));
}

} // namespace
