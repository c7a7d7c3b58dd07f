// The level-list key-ins over the first open level dialog.
#include "commandFixture.h"
#include "dialogResources.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlTcb.h"
#include "qxLevel.h"

namespace {

using commandtest::Command;

TEST_F(Command, LevelListSelectsAllNoneOrTheOthers)
{
    MSDialog* db = mdlDialog_open(0, DIALOGID_LevelMap);
    ASSERT_NE(nullptr, db);
    RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, LEVELMAP_ITEM_List, 0)->rawItemP;
    // three rows of the test's own in place of the levels the list's hook shows
    ListModel* levels = mdlDialog_listBoxGetListModelP(list);
    // Three rows give a fixed count, whatever levels the open file has. The dialog's own model is
    // kept in levels so that it can be put back.
    ListModel* model = mdlListModel_create(1);
    for (int i = 0; i < 3; ++i)
        mdlListModel_addRow(model, mdlListRow_create(model));
    mdlDialog_listBoxSetListModelP(list, model, 1);
    // Gives one character per row, a star for a selected one, so "*.*" means that rows 0 and 2 are
    // selected.
    auto selected = [&] {
        std::string rows;
        for (int row = 0; row < 3; ++row)
            rows += mdlDialog_listBoxCellIsSelected(list, row, 0) ? '*' : '.';
        return rows;
    };
    // Starting from the middle row alone makes the inverted result differ from both all and none.
    // The later key-ins then start from what the previous one left.
    mdlDialog_listBoxSelectCells(list, 1, 1, 0, 0, true, false);
    command_levelListSelectInvert(L"");
    EXPECT_EQ("*.*", selected());
    command_levelListSelectAll(L"");
    EXPECT_EQ("***", selected());
    command_levelListSelectNone(L"");
    EXPECT_EQ("...", selected());
    // The dialog gets its own model back before it closes, and the test's model is destroyed last,
    // when the list no longer uses it.
    mdlDialog_listBoxSetListModelP(list, levels, 1);
    mdlDialog_closeCommandQueue(db);
    mdlListModel_destroy(model, true);
}

TEST_F(Command, LevelMapTakesTheLevelsShownInTheActiveView)
{
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "levels.dgn").wstring().c_str(), false));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    DgnModelRefP model = mdlModelRef_getActive();
    // The levels already in the new file are hidden first, so that of all the levels just the ones
    // shown below can be listed.
    LevelIterator* it = mdlLevelIterator_create(model);
    for (LevelId id = mdlLevelIterator_getFirst(it); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(it))
        ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model, tcb->lstvw, id, false));
    mdlLevelIterator_free(&it);
    // Text is created but hidden. It has to be missing from the list, while Walls and Doors make a
    // count of 2.
    for (auto [name, code, shown] : {std::tuple{L"Walls", 10u, true}, {L"Doors", 11u, true}, {L"Text", 5u, false}})
    {
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, name, code, &id));
        ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model, tcb->lstvw, id, shown));
    }
    // Emptied so that the names found afterwards come from the key-in.
    gSettings.dialog.pickers.cLevelMap[0] = 0;
    command_levelListFromView(L"");
    // names, as the level dialog reads its text
    EXPECT_STREQ(L"Walls,Doors", gSettings.dialog.pickers.cLevelMap);
    EXPECT_EQ(2, gSettings.dialog.pickers.iLevelsSelected);
    // The names are turned back into level ids to show that the list can be read again as the same
    // levels, with the hidden one left out.
    BitMask* ids = nullptr;
    ASSERT_EQ(SUCCESS, mdlBitMask_create(&ids, false));
    qxLevel_buildIDMaskFromNames(gSettings.dialog.pickers.cLevelMap, ids, model, QXSTRING_WILDCARD_Extended);
    for (auto [name, shown] : {std::pair{L"Walls", true}, {L"Doors", true}, {L"Text", false}})
    {
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&id, model, 0, name));
        // Bits count from 0 and level ids from 1, so level 1 is bit 0.
        EXPECT_EQ(shown, mdlBitMask_testBit(ids, id - 1)) << name;
    }
    mdlBitMask_free(&ids);
    mdlSystem_closeDesignFile();
}

} // namespace
