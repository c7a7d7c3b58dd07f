// Which elements the product checks at all: types, orphan cells, watermark and marker
// cells, associative regions and third-party linkages.
#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include "featureElmTypes.h"
#include "host/testingRegion.h"
#include "mdlElmdscr.h"
#include "wmread/wmreadFixture.h"

namespace {

using wmtest::Linkage;
using wmtest::Watermarks;

// Runs the product's element filter over tables of elements and settings and compares its yes or
// no with the expected answer. Cells are added to the model and read back through the helper,
// because the filter also gets a position and its watermark test depends on it; lines and text are
// built in memory and go in with position 0. The first test starts each row from default settings
// and applies one change, while the second places associative regions in the file and varies the
// pattern setting.
class Supported : public Watermarks
{
protected:
    /* the header of the element at the position */
    std::unique_ptr<MSElement> at(UInt32 pos)
    {
        auto el = std::make_unique<MSElement>();
        // A function that returns a value cannot use the ASSERT macros, so a failed read is
        // reported here and the element is still handed back.
        EXPECT_EQ(SUCCESS, mdlElement_read(el.get(), mdlModelRef_getActive(), pos));
        return el;
    }
};

TEST_F(Supported, ElementsTheProductChecks)
{
    UInt32 plain = addCell({});
    UInt32 orphan = addCell({}, L"");
    UInt32 watermark = addCell({Linkage::legacy(421).u32(0).done()});
    UInt32 triforma = addCell({dgntest::userLinkage(48904, 2, 0)});
    auto line = elmtest::lineAt(0);
    auto lineTriforma = elmtest::lineAt(0);
    std::vector<UInt8> tri = dgntest::userLinkage(20343, 2, 0);
    mdlElement_appendAttributes(lineTriforma.get(), int(tri.size()), tri.data());
    auto text = elmtest::recordOf(17);

    struct Case
    {
        const char*                what;
        const MSElement*           el;
        // The watermark cell is passed once with position 0 and once with its own. The first is
        // supported although the element carries the linkage, so the position is what lets the
        // filter recognise a stored watermark.
        unsigned                   pos;
        bool                       checkWatermarks, refuseOrphans;
        // Called after the defaults are in place, so a row states just its own deviation from
        // them.
        std::function<void()>      settings;
        bool                       expected;
    };
    auto none = [] {};
    // The rows keep raw pointers into these owners, which therefore have to live until the loop
    // has finished.
    std::unique_ptr<MSElement> plainEl = at(plain), orphanEl = at(orphan), wmEl = at(watermark), triEl = at(triforma);
    Case cases[] = {
        {"line", line.get(), 0, true, false, none, true},
        {"line whose type left the slots", line.get(), 0, true, false,
         [] { for (Int32& t : gSettings.supportedElementTypes) if (t == 3) t = 0; }, false},
        {"text", text.get(), 0, true, false, none, true},
        {"cell header without slot 2", plainEl.get(), plain, true, false,
         [] { for (Int32& t : gSettings.supportedElementTypes) if (t == 2) t = 0; }, true},
        {"orphan cell of a scan", orphanEl.get(), orphan, true, false, none, true},
        {"orphan cell refused", orphanEl.get(), orphan, true, true, none, false},
        {"watermark at position 0", wmEl.get(), 0, true, false, none, true},
        {"watermark at its position", wmEl.get(), watermark, true, false, none, false},
        {"watermark without the watermark test", wmEl.get(), watermark, false, false, none, true},
        {"watermark checked like other cells", wmEl.get(), watermark, true, false,
         [] { gSettings.config.bWatermarksConform = 1; }, true},
        {"signature 48904 without Triforma", triEl.get(), triforma, true, false, none, false},
        {"signature 48904 with Triforma", triEl.get(), triforma, true, false,
         [] { gSettings.config.bCheckTriforma = 1; }, true},
        {"line of signature 20343", lineTriforma.get(), 0, true, false, none, false},
        {"null element", nullptr, 0, true, false, none, false},
    };
    for (const Case& c : cases)
    {
        // The record is copied before the row's change and put back after the check, so a type
        // cleared for one row cannot alter the answer of the next.
        DICTIONARY_SETTINGS before = gSettings;
        gSettings.config.bCheckTriforma = gSettings.config.bWatermarksConform = 0;
        // The whole list is refilled because rows clear entries by value. With 3 turned into 0 a
        // line is no longer supported, while a cell header still is after 2 has been cleared.
        std::copy(std::begin(gDefaultSupportedElementTypes), std::end(gDefaultSupportedElementTypes),
                  gSettings.supportedElementTypes);
        c.settings();
        EXPECT_EQ(c.expected, qxSymb_elmIsSupported(const_cast<MSElement*>(c.el), c.checkWatermarks, c.pos,
                                                    mdlModelRef_getActive(), c.refuseOrphans))
            << c.what;
        gSettings = before;
    }
}

TEST_F(Supported, AssociativeRegionCellsOnlyWithPatterns)
{
    /* regions placed in the file and read back: the orphan rule takes an unnamed one first */
    auto line = elmtest::lineAt(0);
    MSElementDescr* boundary = nullptr;
    ASSERT_EQ(SUCCESS, mdlElmdscr_new(&boundary, nullptr, line.get()));
    RegionParams params{RegionType_Flood, REGIONFLAG_ASSOCIATIVE, 0.5};
    UInt32 named = 0, unnamed = 0;
    // Here pos points at named or unnamed, so the file positions remain after the region
    // descriptors have been freed.
    for (auto [name, pos] : {std::pair{L"AREA", &named}, std::pair{L"", &unnamed}})
    {
        MSElementDescr* region = nullptr;
        ASSERT_EQ(SUCCESS, hostTesting::makeAssocRegion(&region, params, nullptr, boundary, name));
        *pos = mdlElmdscr_add(region);
        mdlElmdscr_freeAll(&region);
        ASSERT_NE(0u, *pos);
    }
    // Both regions are made from this one boundary, so it is released after the loop and not
    // inside it.
    mdlElmdscr_freeAll(&boundary);
    std::unique_ptr<MSElement> namedEl = at(named), unnamedEl = at(unnamed);
    struct Case
    {
        const char*      what;
        const MSElement* el;
        UInt32           pos;
        // With patterns off the named region is refused but the unnamed one passes, because the
        // orphan rule settles unnamed cells before the pattern rule is reached. For the same
        // reason refuseOrphans turns the unnamed region away even with patterns on.
        int              patterns;
        bool             refuseOrphans, expected;
    } cases[] = {
        {"named region, patterns off", namedEl.get(), named, 0, false, false},
        {"named region, patterns on", namedEl.get(), named, 1, false, true},
        {"unnamed region, patterns off", unnamedEl.get(), unnamed, 0, false, true},
        {"unnamed region, orphans refused", unnamedEl.get(), unnamed, 1, true, false},
    };
    for (const Case& c : cases)
    {
        // Nothing is restored in this loop: every row sets the flag anew, and the fixture's
        // TearDown puts the whole settings record back.
        gSettings.config.bCheckPatterns = c.patterns;
        EXPECT_EQ(c.expected, qxSymb_elmIsSupported(const_cast<MSElement*>(c.el), true, c.pos,
                                                    mdlModelRef_getActive(), c.refuseOrphans))
            << c.what;
    }
}

} // namespace
