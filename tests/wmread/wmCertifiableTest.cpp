// Which elements take part in a watermark's checksums.
#include <gtest/gtest.h>
#include "mdlLevel.h"
#include "mdlSystem.h"
#include "watermarkRead.h"
#include "wmreadFixture.h"

namespace wmcertifiabletest {

// Runs the certifiability test over bare elements built in memory and over cells stored in the
// active model, and compares the answers with tables. A bare element needs just a type and a
// level, which decide together with the four option flags. Cells are added and read back by
// position, because their name and their linkages count as well. For cells the stored-element form
// gets the same arguments as the plain form and must give the same answer.
class Certifiable : public wmtest::Watermarks
{
protected:
    /* an element of the type on the level, as its header says; nothing else is read */
    static MSElement element(int type, LevelId level = 1)
    {
        MSElement el;
        // A local MSElement starts with undefined contents, so without this the header fields
        // other than type and level would hold leftovers from the stack.
        std::memset(&el, 0, sizeof el);
        el.ehdr.type = type;
        mdlElement_setProperties(&el, &level, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return el;
    }
    static bool certifiable(const MSElement& el, bool design, bool refs, bool frames, bool attachments)
    {
        // Position 0 goes with an element that was not added to the model. The last two arguments,
        // the level filters, are null here, so the type, the level and the four flags are what the
        // table tests.
        return watermarkRead_elmIsCertifiable(&el, 0, mdlModelRef_getActive(), design, refs, frames, attachments,
                                              TEXT("WMARK"), TEXT("MARKER"), nullptr, nullptr, nullptr);
    }
};

TEST_F(Certifiable, TypesTakePartAsTheirOptionSays)
{
    struct Case
    {
        int     type;
        LevelId level;
        // The expected answers stand in the order of the five calls below. Group data counts with
        // refs on level 9 and with design on level 3, and type 96 counts with design on level 1
        // but not on level 5, so the type alone does not settle the answer.
        bool    plain, design, refs, frames, attachments;   // with no option, and each option alone
    } cases[] = {
        {LINE_ELM, 1, true, true, true, true, true},
        {GROUP_DATA_ELM, 9, false, false, true, false, false},
        {GROUP_DATA_ELM, 3, false, true, false, false, false},
        {100, 1, false, false, true, false, false},
        {10, 1, false, true, false, false, false},
        {SHAREDCELL_DEF_ELM, 1, true, true, true, true, true},
        {66, 1, false, false, false, false, false},
        {90, 1, false, false, false, false, true},
        {93, 1, false, false, false, true, false},
        {96, 1, false, true, false, false, false},
        {96, 5, false, false, false, false, false},
        {DGNSTORE_HDR, 1, false, false, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " level " << c.level);
        MSElement el = element(c.type, c.level);
        EXPECT_EQ(c.plain, certifiable(el, false, false, false, false));
        EXPECT_EQ(c.design, certifiable(el, true, false, false, false));
        EXPECT_EQ(c.refs, certifiable(el, false, true, false, false));
        EXPECT_EQ(c.frames, certifiable(el, false, false, true, false));
        EXPECT_EQ(c.attachments, certifiable(el, false, false, false, true));
    }
}

TEST_F(Certifiable, WatermarkAndMarkerCellsAndExcludedLevelsStayOut)
{
    LevelId hidden = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"Hidden", 20, &hidden));
    MSElement el = element(LINE_ELM, hidden);
    // The same line is accepted below when the filter names another level, so the two refusals
    // come from the level name: here matched in full, then through the pattern Hid*.
    EXPECT_FALSE(watermarkRead_elmIsCertifiable(&el, 0, model3d, false, false, false, false, nullptr, nullptr,
                                                nullptr, TEXT("Hidden"), nullptr));
    EXPECT_FALSE(watermarkRead_elmIsCertifiable(&el, 0, model3d, false, false, false, false, nullptr, nullptr,
                                                nullptr, nullptr, TEXT("Hid*")));
    EXPECT_TRUE(watermarkRead_elmIsCertifiable(&el, 0, model3d, false, false, false, false, nullptr, nullptr,
                                               nullptr, TEXT("Other"), nullptr));

    wmtest::Linkage marker(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_MARKER, 421);
    marker.str("WMARK").str("Ann Smith").str("").str("").u16(0x19);
    // One row puts this foreign linkage in front of the marker record, so a search that looked no
    // further than the first linkage would miss the marker.
    const std::vector<UInt8> other = wmtest::Linkage(0x1234, 1, 2).u32(0).done();
    struct Case
    {
        const wchar_t*                  name;
        std::vector<std::vector<UInt8>> linkages;
        bool                            certifiable;
    } cases[] = {
        {L"TREE", {}, true},
        {L"TREE", {other}, true},    // another application's linkage
        {L"wmark", {}, false},       // the watermark cell in another case
        {L"MARKER", {}, false},
        {L"TREE", {wmtest::infoLinkage(420).done()}, false},   // a cell carrying a watermark record
        {L"TREE", {other, marker.done()}, false},              // or a marker record
        {L"TREE", {wmtest::Linkage::legacy(421).u32(5).done()}, false},
    };
    // the configured names as written, and through configuration variables
    ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"QM_TEST_WMCELL", L"WMARK", CFGVAR_LEVEL_User));
    // This variable holds just a part of the name: ${QM_TEST_MARK}ER becomes MARK followed by ER,
    // which is MARKER. The watermark name uses round brackets, so both ways of writing a variable
    // are covered.
    ASSERT_EQ(SUCCESS, mdlSystem_defineCfgVar(L"QM_TEST_MARK", L"MARK", CFGVAR_LEVEL_User));
    const TChar* configured[][2] = {{TEXT("WMARK"), TEXT("MARKER")},
                                    {TEXT("$(QM_TEST_WMCELL)"), TEXT("${QM_TEST_MARK}ER")}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(c.name));
        UInt32 pos = addCell(c.linkages, c.name);
        MSElementDescr* dscr = nullptr;
        ASSERT_NE(0u, mdlElmdscr_read(&dscr, pos, model3d, false, nullptr));
        for (const auto& names : configured)
        {
            // With the four options off a TREE cell without linkages is accepted, so a refusal in
            // this loop comes from the name or from a record in the linkages. Both spellings of
            // the configured names must lead to the same answer.
            EXPECT_EQ(c.certifiable, watermarkRead_elmIsCertifiable(&dscr->el, pos, model3d, false, false, false,
                                                                    false, names[0], names[1], nullptr, nullptr,
                                                                    nullptr));
            /* the scan's form reads the records from the cell in hand: the same answer */
            EXPECT_EQ(c.certifiable,
                      watermarkRead_storedElmIsCertifiable(&dscr->el, pos, model3d, false, false, false, false,
                                                           names[0], names[1], nullptr, nullptr, nullptr));
        }
        mdlElmdscr_freeAll(&dscr);
    }
    // The fixture's TearDown puts back gSettings but knows nothing of these variables, so the test
    // removes them itself.
    mdlSystem_deleteCfgVar(L"QM_TEST_WMCELL");
    mdlSystem_deleteCfgVar(L"QM_TEST_MARK");
}

} // namespace wmcertifiabletest
