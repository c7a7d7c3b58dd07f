// Dropdown groups: the dropdown commands over a group's subtree and a list-box selection,
// and dialog 103: its levels, its size, and drafting the remembered leaf.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "draftHooksFixture.h"
#include "featureForest.h"

namespace drafthookstest {

class Dropdown : public DraftFixture
{
protected:
    void runCommand(UInt64 number, const std::wstring& argument)
    {
        hostTesting::clearEvents();
        ASSERT_EQ(SUCCESS, mdlDialog_cmdNumberQueue(false, number, argument.c_str(), nullptr));
        hostTesting::runQueue();
    }
    std::vector<bool> dropdownFlags(std::initializer_list<Feature*> features)
    {
        std::vector<bool> out;
        for (Feature* f : features)
            out.push_back((f->iFlags & QXFEATURE_FLAG_Dropdown) != 0);
        return out;
    }
    static MSDialog* dropdownDialog() { return mdlDialog_find(DRAFTDROPDOWN_DIALOGID, nullptr); }
    static RawItemHdr* level(int n)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(dropdownDialog(), RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + n, 0);
        return item ? item->rawItemP : nullptr;
    }
    static bool draftAgainEnabled()
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(dropdownDialog(), RTYPE_PushButton, DRAFTDROPDOWN_ITEM_DraftAgain, 0);
        return item && mdlDialog_itemGetEnabledState(dropdownDialog(), item->itemIndex);
    }
    int shownLevels()
    {
        int n = 0;
        for (int i = 0; i < DRAFTDROPDOWN_LEVELS; ++i)
            n += level(i) && mdlDialog_itemIsVisible(dropdownDialog(), level(i)->itemP->itemIndex);
        return n;
    }
};

// The commands by id reach the nested group and its member; the menus are rebuilt each time.
TEST_F(Dropdown, CommandsWithAnIdChangeTheWholeSubtree)
{
    const std::wstring id = std::to_wstring(kerbs->iId);
    struct Case
    {
        UInt64            command;
        std::vector<bool> flags;   // Kerbs, Kerb, Special, Drop kerb, Signs
    } cases[] = {
        {DRAFTDROPDOWN_CMD_Set, {true, true, true, true, false}},
        {DRAFTDROPDOWN_CMD_Clear, {false, false, false, false, false}},
        {DRAFTDROPDOWN_CMD_Toggle, {true, true, true, true, false}},
        {DRAFTDROPDOWN_CMD_Toggle, {false, false, false, false, false}},
    };
    for (const Case& c : cases)
    {
        runCommand(c.command, id);
        EXPECT_EQ(c.flags, dropdownFlags({kerbs, kerb, special, dropKerb, signs})) << std::hex << c.command;
        EXPECT_TRUE(queued(DRAFTDROPDOWN_CMD_RebuildMenus));
    }
    // an id without a feature changes nothing and still rebuilds
    runCommand(DRAFTDROPDOWN_CMD_Set, L"999");
    EXPECT_EQ((std::vector<bool>{false, false, false, false, false}), dropdownFlags({kerbs, kerb, special, dropKerb, signs}));
    EXPECT_TRUE(queued(DRAFTDROPDOWN_CMD_RebuildMenus));
}

// Without an id every selected row of the current Drafting dialog is changed and deselected.
TEST_F(Dropdown, CommandWithoutIdTakesTheListSelection)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    gSettings.dialog.draft.pDialog = db;
    RawItemHdr* box = listBox(db);
    int rowSpecial = rowOf(box, special), rowSigns = rowOf(box, signs);
    ASSERT_GE(rowSpecial, 0);
    ASSERT_GE(rowSigns, 0);
    mdlDialog_listBoxSelectCells(box, rowSpecial, rowSpecial, 0, 0, true, false);
    mdlDialog_listBoxSelectCells(box, rowSigns, rowSigns, 0, 0, true, false);

    // the handler alone: the rebuild it queues would build the dialog and its list again
    hostTesting::clearEvents();
    draftCmd_setDropdown(L"");
    EXPECT_TRUE(queued(DRAFTDROPDOWN_CMD_RebuildMenus));
    EXPECT_EQ((std::vector<bool>{false, false, true, true, true}), dropdownFlags({kerbs, kerb, special, dropKerb, signs}));
    EXPECT_FALSE(mdlDialog_listBoxCellIsSelected(box, rowSpecial, 0));
    EXPECT_FALSE(mdlDialog_listBoxCellIsSelected(box, rowSigns, 0));
}

// Members without the flag are not offered: the dialog opens empty and nothing is drafted.
TEST_F(Dropdown, GroupWhoseMembersLackTheFlagOpensEmpty)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    kerbs->iFlags |= QXFEATURE_FLAG_Dropdown;
    hostTesting::clearEvents();

    EXPECT_EQ(QX_SUCCESS, draftDropdown_draft(db, kerbs, &gSettings.dialog.draft.dialog[0]));
    ASSERT_NE(nullptr, dropdownDialog());
    EXPECT_EQ(0, mdlDialog_optionButtonGetItemCount(level(0)));
    EXPECT_EQ(0, shownLevels());
    EXPECT_FALSE(draftAgainEnabled());
    EXPECT_TRUE(sentKeyins().empty());
    bool defaultCommand = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        defaultCommand = defaultCommand || (e.kind == hostTesting::HostEvent::KeyinHost && e.text == L"choose element");
    EXPECT_TRUE(defaultCommand);
}

// Choosing a leaf drafts it; picking the group again drafts the same leaf at once, and the
// draft-again command repeats it.
TEST_F(Dropdown, RemembersTheLeafChosen)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    draftDropdown_setFlag(kerbs, DRAFTDROPDOWN_Set, true);
    ASSERT_EQ(QX_SUCCESS, draftDropdown_draft(db, kerbs, &gSettings.dialog.draft.dialog[0]));
    EXPECT_TRUE(sentKeyins().empty());   // nothing remembered yet
    EXPECT_EQ(2, mdlDialog_optionButtonGetItemCount(level(0)));   // Kerb and Special, no separator

    std::string error;
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTDROPDOWN_DIALOGID, RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel,
                                          L"Kerb", &error)) << error;
    EXPECT_EQ(std::vector<std::wstring>{L"place line"}, sentKeyins());
    EXPECT_TRUE(draftAgainEnabled());
    EXPECT_EQ(kerb->iId, gSettings.dialog.draft.iActiveFeatureID);

    ASSERT_TRUE(draftDropdown_closeDialog());
    hostTesting::clearKeyins();
    ASSERT_EQ(QX_SUCCESS, draftDropdown_draft(db, kerbs, &gSettings.dialog.draft.dialog[0]));
    EXPECT_EQ(std::vector<std::wstring>{L"place line"}, sentKeyins());
    EXPECT_TRUE(draftAgainEnabled());

    hostTesting::clearKeyins();
    runCommand(DRAFTDROPDOWN_CMD_DraftAgain, L"");
    EXPECT_EQ(std::vector<std::wstring>{L"place line"}, sentKeyins());
    // without the dialog there is nothing to draft again
    ASSERT_TRUE(draftDropdown_closeDialog());
    EXPECT_EQ(QX_ERROR, draftDropdown_draftCurrent());
}

// Choosing a group at a level opens the next level with that group's members.
TEST_F(Dropdown, ChoosingAGroupFillsTheNextLevel)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    draftDropdown_setFlag(kerbs, DRAFTDROPDOWN_Set, true);
    ASSERT_EQ(QX_SUCCESS, draftDropdown_draft(db, kerbs, &gSettings.dialog.draft.dialog[0]));
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTDROPDOWN_DIALOGID, RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel,
                                          L"Special"));
    EXPECT_EQ(2, shownLevels());
    ASSERT_EQ(1, mdlDialog_optionButtonGetItemCount(level(1)));
    EXPECT_TRUE(sentKeyins().empty());
    EXPECT_FALSE(draftAgainEnabled());
    ASSERT_TRUE(hostTesting::setItemValue(DRAFTDROPDOWN_DIALOGID, RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 1,
                                          L"Drop kerb"));
    EXPECT_EQ(std::vector<std::wstring>{L"place smartline"}, sentKeyins());
    EXPECT_EQ(special->iId, gSettings.dialog.draft.dropDown.iOptionsA[0]);
    EXPECT_EQ(dropKerb->iId, gSettings.dialog.draft.dropDown.iOptionsA[1]);
}

// Nine nested levels: eight option buttons, and the path ends before any leaf.
TEST_F(Dropdown, NineLevelsOfferEight)
{
    Feature* g = Forest::group(roads, "L0");
    Feature* top = g;
    std::vector<Feature*> chain{g};
    for (int i = 1; i < 9; ++i)
        chain.push_back(g = Forest::group(g, ("L" + std::to_string(i)).c_str()));
    Forest::add(g, "Leaf");
    forest.renumber();
    draftDropdown_setFlag(top, DRAFTDROPDOWN_Set, true);
    for (int i = 0; i < DRAFTDROPDOWN_LEVELS; ++i)
        gSettings.dialog.draft.dropDown.iOptionsA[i] = chain[size_t(i) + 1]->iId;

    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(QX_SUCCESS, draftDropdown_draft(db, top, &gSettings.dialog.draft.dialog[0]));
    EXPECT_EQ(DRAFTDROPDOWN_LEVELS, shownLevels());
    EXPECT_EQ(nullptr, draftDropdown_getLastChild(top->pFirstChild, 0));
    EXPECT_TRUE(sentKeyins().empty());
}

// The dialog is sized to the widest level: 100 dialog units wide, two levels shown.
TEST_F(Dropdown, DialogSizedToTheWidestLevel)
{
    // 16 + 10 x 12 pixels = 68 dialog units, plus 32
    Feature* wide = Forest::group(kerbs, "Kabcdefghkn");
    Feature* inner = Forest::add(wide, "Ab");
    std::strcpy(inner->dialog.cKeyinA, "place line");   // drafting a leaf without a key-in fails
    forest.renumber();
    draftDropdown_setFlag(kerbs, DRAFTDROPDOWN_Set, true);
    gSettings.dialog.draft.dropDown.iOptionsA[0] = wide->iId;
    gSettings.dialog.draft.dropDown.iOptionsA[1] = inner->iId;

    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    ASSERT_EQ(QX_SUCCESS, draftDropdown_draft(db, kerbs, &gSettings.dialog.draft.dialog[0]));
    EXPECT_EQ(2, shownLevels());
    BSIRect extent{};
    ASSERT_EQ(SUCCESS, mdlWindow_extentGet(&extent, dropdownDialog()));
    EXPECT_EQ(124, mdlDialog_toDCoord(dropdownDialog(), extent.corner.x - extent.origin.x + 1));
    EXPECT_EQ(96, mdlDialog_toDCoord(dropdownDialog(), extent.corner.y - extent.origin.y + 1));
    EXPECT_EQ(100, level(0)->itemP->extent.width);

    // the user's drag keeps at least 150 by 72
    ASSERT_TRUE(hostTesting::moveWindow(DRAFTDROPDOWN_DIALOGID, 40, 40));
    ASSERT_EQ(SUCCESS, mdlWindow_extentGet(&extent, dropdownDialog()));
    EXPECT_EQ(150, mdlDialog_toDCoord(dropdownDialog(), extent.corner.x - extent.origin.x + 1));
    EXPECT_EQ(72, mdlDialog_toDCoord(dropdownDialog(), extent.corner.y - extent.origin.y + 1));
}

} // namespace drafthookstest
