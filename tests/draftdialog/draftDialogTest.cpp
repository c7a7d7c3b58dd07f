// The Drafting dialogs: which dialogs a forest opens, the menus built into them and their
// limits, and the per-dialog slot rules (type filter marks and listing, toolbox width,
// dialog height).
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "draftDialog.h"
#include "draftHooks.h"
#include "draftDialogResources.h"
#include "dialogListBox.h"
#include "featureListBox.h"
#include "featureTypes.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"

namespace draftdialogtest {

using foresttest::Feature;
using foresttest::Forest;

// Joins the Drafting dialogs' resources and those of the message boxes in one array, because an
// application is attached with a single table. The table points into the vector of the same
// object, so a copy would still point at the entries of the original.
struct Resources
{
    std::vector<MdlResourceEntry> entries;
    MdlResourceTable              table{};
    Resources()
    {
        entries.assign(draftDialog_resources, draftDialog_resources + draftDialog_resourceCount);
        entries.insert(entries.end(), QXLIB_DIALOG_msgBoxResources,
                       QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        // Filled last, because the insert above may move the entries to new memory and leave an
        // earlier pointer stale.
        table = {entries.data(), static_cast<int>(entries.size())};
    }
};

// Gives a slot the state the tests start from: each main part shown, the locate, type and string
// tool groups on, and the mask bits all set so that nothing is filtered. The slot is emptied
// first, so members not named here are zero, among them the tree, the short toolbar and menus
// across.
void setSlotDefaults(DRAFT_DIALOG_SETTINGS& slot)
{
    slot = DRAFT_DIALOG_SETTINGS{};
    slot.iMenuBar = slot.iToolsMenu = slot.iListBox = slot.iToolBox = slot.iSymbology = 1;
    slot.iDockHeight = 31;
    slot.iWinWidth = 180;
    slot.iWinHeight = 16;
    slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0xFFFFFFFF;
    slot.iLocateFilterTools = slot.iFeatureTypeFilterTools = slot.iStringFilterTools = 1;
}

// Finds a menu bar item of an open dialog, or null when the dialog or the item is missing. The
// popup list is a menu bar item too, so tests pass its id to check the same menus in both places.
RawItemHdr* menuBarOf(Int32 dialogId, Int32 itemId = DRAFTDIALOG_ITEM_MenuBar)
{
    MSDialog* db = mdlDialog_find(dialogId, nullptr);
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MenuBar, itemId, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

// the labels of the bar's pull-downs, in bar order
std::vector<std::wstring> pulldowns(Int32 dialogId)
{
    std::vector<std::wstring> labels;
    for (MenuRef* menu : hostTesting::menuBarMenus(menuBarOf(dialogId), false))
        labels.push_back(hostTesting::menuLabel(menu));
    return labels;
}

// Gives the first pull-down with exactly this label, or null. Tests also use the null to show that
// a group has no menu in a dialog.
MenuRef* pulldown(Int32 dialogId, const std::wstring& label)
{
    for (MenuRef* menu : hostTesting::menuBarMenus(menuBarOf(dialogId), false))
        if (hostTesting::menuLabel(menu) == label)
            return menu;
    return nullptr;
}

// Copies the information of each item in menu order, so the index in the result is also the item's
// position in the menu. The menu itself is not checked for null here.
std::vector<TextPDMItemInfo> itemsOf(MenuRef* menu)
{
    std::vector<TextPDMItemInfo> items(static_cast<size_t>(mdlDialog_menuGetItemCount(menu)));
    for (int i = 0; i < static_cast<int>(items.size()); ++i)
        mdlDialog_textPDMItemGetInfo(menu, i, &items[static_cast<size_t>(i)]);
    return items;
}

// Follows an item to the menu it opens. Submenus are looked up by id in the whole bar, so this
// works for a nested group's menu as well as for a pull-down's edit entry.
MenuRef* subMenu(Int32 dialogId, const TextPDMItemInfo& item)
{
    return mdlDialog_menuBarFindMenu(menuBarOf(dialogId), RTYPE_PulldownMenu, item.subMenuId);
}

// A separator comes back as the label "-", which is why the expected lists below contain it.
std::vector<std::wstring> labelsOf(MenuRef* menu)
{
    std::vector<std::wstring> labels;
    for (const TextPDMItemInfo& item : itemsOf(menu))
        labels.push_back(item.label);
    return labels;
}

// Picks the recorded message boxes with one id, so that a count isn't disturbed by boxes of
// another kind. The pointers lead into the host's records and must be used before those are
// cleared.
std::vector<const hostTesting::MessageBoxRecord*> boxes(int id)
{
    std::vector<const hostTesting::MessageBoxRecord*> found;
    for (const auto& box : hostTesting::messageBoxes())
        if (box.id == id)
            found.push_back(&box);
    return found;
}

// the tree rows fill through the Drafting dialog's own tree hook
const DialogHookInfo kHooks[] = {{DRAFTDIALOG_HOOKID_Tree, reinterpret_cast<PFDialogHook>(draftHooks_tree)}};

// Opens real Drafting dialogs in the test host and keeps the global settings unchanged from test
// to test. Tests that run several cases call TearDown and SetUp themselves at the end of each one.
// The closing SetUp is needed even after the last case, because the framework calls TearDown once
// more and that restores from the saved copies.
class DraftDialogTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (app)
            return;
        // Static, because the attached application keeps using the table after this function has
        // returned.
        static Resources resources;
        app = hostTesting::attachApplication(L"DRAFTDIALOGTEST", &resources.table);
        hostTesting::setCurrentApplication(app);
        mdlDialog_hookPublish(1, kHooks);
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // Saved before the loop below overwrites the slots with the test defaults.
        saved = gSettings.dialog.draft;
        savedGraphics = gSettings.graphicsMode;
        savedNonGraphical = gSettings.iNonGraphical;
        savedIgnoreLimit = gSettings.config.bDraftIgnoreSubmenuLimit;
        for (DRAFT_DIALOG_SETTINGS& slot : gSettings.dialog.draft.dialog)
            setSlotDefaults(slot);
        gSettings.dialog.draft.iActiveMenuType = 1;
        gSettings.dialog.draft.iActiveMenuPlacement = 0;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        // The submenu limit is enforced unless a case switches it off, whatever the configuration
        // held before.
        gSettings.config.bDraftIgnoreSubmenuLimit = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearEvents();
    }
    void TearDown() override
    {
        qxDialogMsgBox_closeAll();
        // Takes the dialog at index 0 until none is left, as closing one moves the others up.
        // Counting an index upwards would skip dialogs.
        while (MSDialog* db = mdlDialog_getByIndex(0))
            mdlWindow_close(db, 0);
        // Runs what the test or the closing dialogs queued, so that no command is carried out in
        // the next test.
        hostTesting::runQueue();
        hostTesting::clearEvents();
        hostTesting::clearAnswers();
        // The lines from here undo the host settings that single tests change: screen size, font
        // height and the forced load failure.
        hostTesting::setScreenSize(0, 1920, 1080);
        hostTesting::setDialogFontHeight(0);
        hostTesting::failItemLoads(-1);
        // The settings go back only after the dialogs are closed and the queue has run, so
        // whatever those steps write into the slots is overwritten.
        gSettings.dialog.draft = saved;
        gSettings.config.bDraftIgnoreSubmenuLimit = savedIgnoreLimit;
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
        hostTesting::clearMessageBoxes();
    }
    // Walks the id range upwards, so the result is in ascending order and can be compared with a
    // plain list.
    static std::vector<Int32> openDrafting()
    {
        std::vector<Int32> ids;
        for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
            if (mdlDialog_find(id, nullptr))
                ids.push_back(id);
        return ids;
    }

    static MdlDescP app;
    DICTIONARY_SETTINGS_DRAFT saved{};
    decltype(gSettings.graphicsMode) savedGraphics{};
    decltype(gSettings.iNonGraphical) savedNonGraphical{};
    decltype(gSettings.config.bDraftIgnoreSubmenuLimit) savedIgnoreLimit{};
    Forest forest;
};
MdlDescP DraftDialogTest::app = nullptr;

// ---- opening ----------------------------------------------------------------------------

TEST_F(DraftDialogTest, WithoutARootNothingOpensAndTheUserIsTold)
{
    EXPECT_EQ(QX_ERROR, draftDialog_open(nullptr));
    EXPECT_TRUE(openDrafting().empty());
    // An assertion that stops the test, since the lines below index the first box.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(MSGBOX_OK_97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"The Drafting menu is empty.", hostTesting::messageBoxes()[0].text);
    EXPECT_EQ(MSGBOX_ICON_INFORMATION, hostTesting::messageBoxes()[0].icon);
}

// Torn-off groups get dialogs of their own in walk order; the forest's dialog goes when it
// is left without menus, and its slot is free again.
TEST_F(DraftDialogTest, TornOffGroupsOpenDialogsOfTheirOwn)
{
    struct Case
    {
        bool                kerbsTorn, signsTorn;
        std::vector<Int32>  open;
        // With both groups torn off the first open dialog is 401, so the menus expected there are
        // those of the Kerbs dialog, not of the forest's.
        std::vector<std::wstring> firstMenus;   // the menus of the first open dialog
    } cases[] = {
        {false, false, {400}, {L"Tools", L"Kerbs", L"Signs"}},
        {true, false, {400, 401}, {L"Tools", L"Signs"}},
        {true, true, {401, 402}, {L"Tools", L"Kerbs"}},
    };
    for (const Case& c : cases)
    {
        Forest local;
        Feature* roads = local.table("ROADS");
        Feature* kerbs = Forest::group(roads, "Kerbs");
        Forest::add(kerbs, "Kerb");
        Feature* signs = Forest::group(roads, "Signs");
        Forest::add(signs, "Stop", 0, QXFEATURE_TYPE_Cell);
        if (c.kerbsTorn)
            kerbs->iFlags |= QXFEATURE_FLAG_SeparateMenu;
        if (c.signsTorn)
            signs->iFlags |= QXFEATURE_FLAG_SeparateMenu;
        // Done when the tree and its flags are complete, before the dialogs are built from it.
        local.renumber();

        SCOPED_TRACE(testing::Message() << c.kerbsTorn << c.signsTorn);
        EXPECT_EQ(QX_SUCCESS, draftDialog_open(local.head));
        EXPECT_EQ(c.open, openDrafting());
        EXPECT_EQ(c.firstMenus, pulldowns(c.open[0]));
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        // slots follow the build order: the forest first, then each torn-off group
        for (Int32 id : c.open)
        {
            MSDialog* db = mdlDialog_find(id, nullptr);
            // The slot follows from the dialog id: 401 less the first id, 400, is slot 1. The
            // settings must be the very entry in the global array, so the next line compares
            // addresses.
            EXPECT_EQ(id - DRAFTDIALOG_FIRST_ID, draftDialog_getSlotIndex(db));
            EXPECT_EQ(draftDialog_getSettings(db), &gSettings.dialog.draft.dialog[id - DRAFTDIALOG_FIRST_ID]);
        }
        // Only the case with both groups torn off gets here: dialog 400 had no group menus left
        // and closed, and its slot must no longer name a dialog.
        if (c.open[0] != 400)
        {
            EXPECT_EQ(0u, gSettings.dialog.draft.dialog[0].runDialog);
        }
        // Closes the dialogs while the local forest still exists; it is destroyed at the end of
        // this pass, and the dialogs were built from its features.
        TearDown();
        SetUp();
    }
}

// Two dialogs come from one table: 401 for the torn-off Kerbs group and 400 for the rest. Both are
// titled ROADS, the first because that is the group's parent. The test opens the forest twice to
// show that the number of dialogs does not grow.
TEST_F(DraftDialogTest, ATornOffGroupsDialogIsTitledByItsParentAndShowsTheGroup)
{
    Feature* roads = forest.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    Forest::add(kerbs, "Kerb");
    Forest::add(kerbs, "Lip");
    kerbs->iFlags |= QXFEATURE_FLAG_SeparateMenu;
    Forest::add(Forest::group(roads, "Signs"), "Stop");
    forest.renumber();

    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MSWChar title[64] = L"";
    mdlWindow_titleGet(title, 63, mdlDialog_find(401, nullptr));
    EXPECT_STREQ(L"ROADS", title);
    mdlWindow_titleGet(title, 63, mdlDialog_find(400, nullptr));
    EXPECT_STREQ(L"ROADS", title);
    // opening again rebuilds the open dialogs rather than adding to them
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    EXPECT_EQ((std::vector<Int32>{400, 401}), openDrafting());
    EXPECT_EQ((std::vector<std::wstring>{L"Tools", L"Kerbs"}), pulldowns(401));
    MenuRef* menu = pulldown(401, L"Kerbs");
    ASSERT_NE(nullptr, menu);
    EXPECT_EQ((std::vector<std::wstring>{L"Kerb", L"Lip", L"-", L"Edit Group 'Kerbs'"}), labelsOf(menu));
    // the group is torn off: its tear-off entry is marked
    MenuRef* edit = subMenu(401, itemsOf(menu)[3]);
    // Index 3 is the edit entry behind the two features and the separator. In the menus read here
    // a mark of 2 means marked and 1 means unmarked.
    ASSERT_NE(nullptr, edit);
    EXPECT_EQ(2, itemsOf(edit)[0].mark);
    // The group has moved, not been copied, so the forest's own dialog has no pull-down for it.
    EXPECT_EQ(nullptr, pulldown(400, L"Kerbs"));
}

// The thirty-first dialog is refused with one warning; the dialogs made stay.
TEST_F(DraftDialogTest, TheThirtyFirstDialogIsRefused)
{
    Feature* roads = forest.table("ROADS");
    // The forest itself takes the first of the 30 dialogs, so G0 to G28 take the other 29 and G29
    // is the one refused. G30 is not tried with a second warning.
    for (int i = 0; i < 31; ++i)
    {
        std::string name = "G" + std::to_string(i);
        Feature* g = Forest::group(roads, name.c_str());
        g->iFlags |= QXFEATURE_FLAG_SeparateMenu;
        Forest::add(g, "F");
    }
    forest.renumber();

    EXPECT_EQ(QX_ERROR, draftDialog_open(forest.head));
    std::vector<Int32> open = openDrafting();
    // 400 (the forest, without menus) went; 401 to 429 hold G0 to G28
    ASSERT_EQ(29u, open.size());
    EXPECT_EQ(401, open.front());
    EXPECT_EQ(429, open.back());
    auto warnings = boxes(MSGBOX_OK_119);
    ASSERT_EQ(1u, warnings.size());
    // Searching backwards from position 0 can only match at the start, so this tests the beginning
    // of the text and leaves the rest of the message open.
    EXPECT_EQ(0u, warnings[0]->text.rfind(L"ERROR: No more Quillmarsh Draft dialogs can be open. The maximum number "
                                          L"allowed in this version is 30.", 0));
    EXPECT_EQ(MSGBOX_ICON_WARNING, warnings[0]->icon);
}

// Two menus a group, below 1999: 1000 groups fit in one dialog, the next one brings the
// limit warning (naming 999) once and nothing after it gets a menu.
TEST_F(DraftDialogTest, TheSubMenuLimitStopsTheWalkOnce)
{
    struct Case
    {
        int  groups;
        bool ignoreLimit;
        int  menus;   // group pull-downs built
        int  warnings;
    } cases[] = {{1000, false, 1000, 0}, {1002, false, 1000, 1}, {1002, true, 1002, 0}};
    // 1002 groups go past the limit: 1000 get a menu and the last is G999. With the limit ignored,
    // the same forest gets all 1002 and ends with G1001.
    for (const Case& c : cases)
    {
        Forest local;
        Feature* roads = local.table("ROADS");
        for (int i = 0; i < c.groups; ++i)
            Forest::add(Forest::group(roads, ("G" + std::to_string(i)).c_str()), "F");
        local.renumber();
        gSettings.config.bDraftIgnoreSubmenuLimit = c.ignoreLimit;

        SCOPED_TRACE(testing::Message() << c.groups << " groups, ignore " << c.ignoreLimit);
        EXPECT_EQ(c.warnings ? QX_ERROR : QX_SUCCESS, draftDialog_open(local.head));
        std::vector<std::wstring> menus = pulldowns(400);
        ASSERT_FALSE(menus.empty());
        EXPECT_EQ(L"Tools", menus.front());
        // The Tools menu stands in front of the groups and is not one of them, hence the one less.
        EXPECT_EQ(c.menus, static_cast<int>(menus.size()) - 1);
        EXPECT_EQ(L"G" + std::to_wstring(c.menus - 1), menus.back());
        auto limits = boxes(MSGBOX_OK_120);
        ASSERT_EQ(static_cast<size_t>(c.warnings), limits.size());
        if (c.warnings)
        {
            EXPECT_NE(std::wstring::npos, limits[0]->text.find(L"exceeded the limitation of 999 sub-menus per dialog"));
        }
        TearDown();
        SetUp();
    }
}

// Each group menu ends with its edit sub-menu: tear off, dropdown (toggled at the top,
// converted when nested) and hide, marked by the group's flags and carrying its id.
TEST_F(DraftDialogTest, GroupMenusEndWithTheirEditSubMenu)
{
    Feature* roads = forest.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    // This flag is what marks the "Hide group" entry of Kerbs below; the inner group does not have
    // it, so its entry stays unmarked.
    kerbs->iFlags |= QXFEATURE_FLAG_HiddenInShortMenu;
    Forest::add(kerbs, "Kerb");
    Feature* inner = Forest::group(kerbs, "Inner");
    // Only the group is flagged as a dropdown and its member is not, so it still cascades as a
    // menu. When the members carry the flag too, it shrinks to a single item, as the test after
    // this one shows.
    inner->iFlags |= QXFEATURE_FLAG_Dropdown;
    Forest::add(inner, "Lip");
    forest.renumber();

    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MenuRef* menu = pulldown(400, L"Kerbs");
    ASSERT_NE(nullptr, menu);
    std::vector<TextPDMItemInfo> items = itemsOf(menu);
    ASSERT_EQ((std::vector<std::wstring>{L"Kerb", L"Inner", L"-", L"Edit Group 'Kerbs'"}), labelsOf(menu));
    EXPECT_TRUE(items[2].separator);

    struct Expected
    {
        const wchar_t* label;
        UInt64         command;
        int            mark;
    };
    // A lambda without a result, as a fatal assertion may only be used where nothing is returned.
    // A wrong count leaves the lambda before the loop can index past the expected entries, but the
    // test goes on.
    auto checkEdit = [](MenuRef* edit, const std::vector<Expected>& expected, int groupId) {
        std::vector<TextPDMItemInfo> entries = itemsOf(edit);
        ASSERT_EQ(expected.size(), entries.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            SCOPED_TRACE(i);
            EXPECT_STREQ(expected[i].label, entries[i].label);
            EXPECT_EQ(expected[i].command, entries[i].cmdNumber);
            EXPECT_EQ(expected[i].mark, entries[i].mark);
            // The three entries share their command numbers with those of other groups, so the
            // value is what tells one group from another.
            EXPECT_EQ(groupId, entries[i].value);
            EXPECT_EQ(DRAFTDIALOG_HOOKID_Pulldown, entries[i].hookId);
        }
    };
    MenuRef* kerbsEdit = subMenu(400, items[3]);
    ASSERT_NE(nullptr, kerbsEdit);
    checkEdit(kerbsEdit,
              {{L"Tear off 'Kerbs'", 0x031b100000000000ULL, 1},
               {L"Toggle Dropdown", 0x031b1c0300000000ULL, 1},
               {L"Hide group 'Kerbs'", 0x031b0e0000000000ULL, 2}},
              kerbs->iId);

    // the nested group cascades from its parent's menu, with its own edit sub-menu
    EXPECT_EQ(inner->iId, items[1].value);
    MenuRef* innerMenu = subMenu(400, items[1]);
    // Checked before its items are read, because the helpers ask the menu for its item count
    // straight away.
    ASSERT_NE(nullptr, innerMenu);
    ASSERT_EQ((std::vector<std::wstring>{L"Lip", L"-", L"Edit Group 'Inner'"}), labelsOf(innerMenu));
    checkEdit(subMenu(400, itemsOf(innerMenu)[2]),
              {{L"Tear off 'Inner'", 0x031b100000000000ULL, 1},
               {L"Convert to Dropdown", 0x031b1c0300000000ULL, 2},
               {L"Hide group 'Inner'", 0x031b0e0000000000ULL, 1}},
              inner->iId);
}

// A nested group whose members all belong to its dropdown is one item opening it; a top
// one keeps its pull-down with the edit entries alone.
TEST_F(DraftDialogTest, WholeDropdownGroupsShowNoMembers)
{
    Feature* roads = forest.table("ROADS");
    // Group and member both carry the dropdown flag here and in Edges below. The two differ only
    // in depth: Lights sits at the top, Edges inside Kerbs.
    Feature* top = Forest::add(roads, "Lights", QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Dropdown);
    Forest::add(top, "Lamp", QXFEATURE_FLAG_Dropdown);
    Feature* kerbs = Forest::group(roads, "Kerbs");
    Feature* nested = Forest::add(kerbs, "Edges", QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Dropdown);
    Forest::add(nested, "Edge", QXFEATURE_FLAG_Dropdown);
    forest.renumber();

    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    EXPECT_EQ((std::vector<std::wstring>{L"-", L"Edit Group 'Lights'"}), labelsOf(pulldown(400, L"Lights")));
    std::vector<TextPDMItemInfo> items = itemsOf(pulldown(400, L"Kerbs"));
    // The nested group itself, the separator and the edit entry of Kerbs. The member "Edge" must
    // not show up.
    ASSERT_EQ(3u, items.size());
    EXPECT_STREQ(L"Edges", items[0].label);
    // No submenu: the item opens the dropdown, which is found through the group id in its value.
    EXPECT_EQ(0, items[0].subMenuId);
    EXPECT_EQ(DRAFTDIALOG_ICON_Dropdown, items[0].iconId);
    EXPECT_EQ(nested->iId, items[0].value);
}

// Feature items carry their id, key-in text and type icon; the description is appended
// only when asked and present.
TEST_F(DraftDialogTest, FeatureItemsAppendTheirDescriptionWhenAsked)
{
    struct Case
    {
        int         append;
        const char* description;
        const wchar_t* label;
    } cases[] = {{1, "Kerb line", L"Kerb | Kerb line"}, {0, "Kerb line", L"Kerb"}, {1, "", L"Kerb"}};
    for (const Case& c : cases)
    {
        Forest local;
        Feature* kerbs = Forest::group(local.table("ROADS"), "Kerbs");
        // The group has a description as well, so the lookup of its pull-down by the bare label
        // "Kerbs" fails if the feature switch is applied to groups.
        std::strcpy(kerbs->dialog.cDescrA, "Kerb group");
        Feature* kerb = Forest::add(kerbs, "Kerb");
        std::strcpy(kerb->dialog.cDescrA, c.description);
        std::strcpy(kerb->dialog.cKeyinA, "lv=Kerb;place line");
        local.renumber();
        gSettings.dialog.draft.dialog[0].iMenuAppendToFeature = c.append;

        SCOPED_TRACE(c.label);
        ASSERT_EQ(QX_SUCCESS, draftDialog_open(local.head));
        // groups append theirs only by their own switch
        MenuRef* menu = pulldown(400, L"Kerbs");
        ASSERT_NE(nullptr, menu);
        TextPDMItemInfo item = itemsOf(menu)[0];
        EXPECT_STREQ(c.label, item.label);
        EXPECT_STREQ(L"lv=Kerb;place line", item.commandString);
        EXPECT_EQ(kerb->iId, item.value);
        // The feature is added without a type and is expected to show the icon of a linear one.
        EXPECT_EQ(feature_getIconByType(0, QXFEATURE_TYPE_Linear, false, false), item.iconId);
        EXPECT_EQ(DRAFTDIALOG_HOOKID_Pulldown, item.hookId);
        TearDown();
        SetUp();
    }
}

// Makes the load of list item 2 fail and compares the whole error text. The type and id in the
// expected message are read from the resource list itself, so the test keeps working when the list
// is reordered.
TEST_F(DraftDialogTest, AFailedItemLoadIsReportedWithItsPlace)
{
    Forest::add(Forest::group(forest.table("ROADS"), "Kerbs"), "Kerb");
    forest.renumber();
    hostTesting::failItemLoads(2);

    draftDialog_open(forest.head);
    auto errors = boxes(MSGBOX_OK_97);
    ASSERT_EQ(1u, errors.size());
    UInt32 type = 0;
    Int32 id = 0;
    ASSERT_TRUE(draftDialogResources_getListItem(2, &type, &id));
    EXPECT_EQ(L"ERROR: Couldn't load item 2 (type " + std::to_wstring(static_cast<int>(type)) + L", ID: " +
                  std::to_wstring(id) + L") of the Drafting Menu.\n\nPlease ensure Quillmarsh is up to date.",
              errors[0]->text);
}

// With menus across, a torn-off group's nested groups sit on the bar beside it instead of
// cascading from it.
TEST_F(DraftDialogTest, MenusAcrossPutsNestedGroupsOnTheBar)
{
    Feature* roads = forest.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    kerbs->iFlags |= QXFEATURE_FLAG_SeparateMenu;
    Forest::add(kerbs, "Kerb");
    Forest::add(Forest::group(kerbs, "Inner"), "Lip");
    Forest::add(Forest::group(roads, "Signs"), "Stop");
    forest.renumber();
    for (int across : {0, 1})
    {
        // Kerbs is the only torn-off group, so it has dialog 401 and slot 1. The option is set
        // before opening because the menus are arranged while the dialog is built.
        gSettings.dialog.draft.dialog[1].iMenusAcross = across;
        ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
        std::vector<std::wstring> expected = {L"Tools", L"Kerbs"};
        if (across)
            expected.push_back(L"Inner");
        EXPECT_EQ(expected, pulldowns(401)) << across;
        std::vector<std::wstring> kerbsItems = labelsOf(pulldown(401, L"Kerbs"));
        // With the menus across, Inner leaves the Kerbs menu for the bar, so four items become
        // three.
        EXPECT_EQ(across ? 3u : 4u, kerbsItems.size()) << across;   // Kerb, [Inner,] -, Edit Group
        TearDown();
        SetUp();
    }
}

// A menu bar narrower than the screen sets the docked extent and widens the dialog; a
// wider one shrinks the dialog to the screen and warns, switching menus across off.
TEST_F(DraftDialogTest, AMenuBarWiderThanTheScreenWarns)
{
    Feature* roads = forest.table("ROADS");
    Forest::add(Forest::group(roads, "Kerbs"), "Kerb");
    Forest::add(Forest::group(roads, "Signs"), "Stop");
    forest.renumber();
    struct Case
    {
        int            screenWidth, menusAcross;
        const wchar_t* tail;   // null: no warning
    } cases[] = {
        {1920, 0, nullptr},
        {100, 0, L"\n\nUse the arrow keys to navigate menus that are not displayed."},
        {100, 1, L"\n\nThe 'Menus Across' option has been disabled to ensure all menus are visible."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.screenWidth * 10 + c.menusAcross);
        hostTesting::setScreenSize(0, c.screenWidth, 1080);
        DRAFT_DIALOG_SETTINGS& slot = gSettings.dialog.draft.dialog[0];
        slot.iMenusAcross = c.menusAcross;
        // Narrower than the menu bar needs, so the first case can show that the dialog is widened.
        slot.iWinWidth = 10;
        ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
        MSDialog* db = mdlDialog_find(400, nullptr);
        // "WW" and "Tools", then each label and one and a half spacers
        int spacer = mdlDialog_fontStringWidth(db, L"WW");
        // Labels are measured in the dialog's own font, so the expected width follows the host.
        // Each group adds one and a half spacers, rounded down before the two are added: a spacer
        // of 15 gives 22 for each group and 44 together, not 45.
        int width = spacer + mdlDialog_fontStringWidth(db, L"Tools") + mdlDialog_fontStringWidth(db, L"Kerbs") +
                    mdlDialog_fontStringWidth(db, L"Signs") + 2 * (spacer * 3 / 2);
        // Collects the queued command numbers in the order they were queued. SetUp cleared the
        // events, so they belong to this case alone.
        std::vector<UInt64> queued;
        for (const auto& event : hostTesting::events())
            if (event.kind == hostTesting::HostEvent::CommandQueued)
                queued.push_back(event.number);
        auto warnings = boxes(MSGBOX_OK_119);
        if (!c.tail)
        {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(width, slot.iMenuBarWidth);
            EXPECT_EQ(width, slot.iWinWidth);
            EXPECT_TRUE(queued.empty());
        }
        else
        {
            ASSERT_EQ(1u, warnings.size());
            EXPECT_EQ(std::wstring(L"WARNING: The drafting menu is wider than the screen.") + c.tail, warnings[0]->text);
            // One less than the screen width: on a screen of 100 the dialog becomes 99 wide.
            EXPECT_EQ(c.screenWidth - 1, slot.iWinWidth);
            EXPECT_EQ(0, slot.iMenusAcross);
            // With menus across on, the option is switched off and the menus must be built again
            // before the width is fitted, so the order of the two commands matters. With it off
            // there is nothing to rebuild and nothing is queued.
            std::vector<UInt64> expected;
            if (c.menusAcross)
                expected = {DRAFTDIALOG_CMD_Rebuild, DRAFTDIALOG_CMD_FitWidth};
            EXPECT_EQ(expected, queued);
        }
        TearDown();
        SetUp();
    }
}

// ---- slot rules ---------------------------------------------------------------------------

TEST_F(DraftDialogTest, AccessorsIgnoreWhatIsNoDraftingSlot)
{
    // A null dialog or slot gives a neutral result, -1, null or 0, so callers can ask about a
    // window that is no Drafting dialog.
    EXPECT_EQ(-1, draftDialog_getSlotIndex(nullptr));
    EXPECT_EQ(nullptr, draftDialog_getSettings(nullptr));
    EXPECT_EQ(0u, draftDialog_checkFeatureTypeMask(nullptr, QXFEATURE_TYPE_Cell));
    DRAFT_DIALOG_SETTINGS& slot = gSettings.dialog.draft.dialog[3];
    // Type numbers outside the valid range, above it or negative, leave the mask as it was instead
    // of touching some other bit.
    draftDialog_setFeatureTypeMask(&slot, 11, false);
    draftDialog_setFeatureTypeMask(&slot, -1, false);
    EXPECT_EQ(0xFFFFFFFFu, slot.ulFeatureTypeMask);
    draftDialog_setFeatureTypeMask(&slot, QXFEATURE_TYPE_AnyElement, false);
    EXPECT_EQ(0u, draftDialog_checkFeatureTypeMask(&slot, QXFEATURE_TYPE_AnyElement));
}

// All type bits: no mark, every type listed. Clearing a type's bit from there lists that
// type's features only (groups still pass) and marks it; clearing another adds it.
TEST_F(DraftDialogTest, TheTypeMaskMarksAndFiltersTheList)
{
    Feature* roads = forest.table("ROADS");
    Forest::add(roads, "Kerb", 0, QXFEATURE_TYPE_Linear);
    Forest::add(roads, "Pole", 0, QXFEATURE_TYPE_Cell);
    Forest::add(roads, "Name", 0, QXFEATURE_TYPE_Text);
    Feature* signs = Forest::group(roads, "Signs");
    Forest::add(signs, "Stop", 0, QXFEATURE_TYPE_Cell);
    Forest::add(signs, "Width", 0, QXFEATURE_TYPE_Dimension);
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MSDialog* db = mdlDialog_find(400, nullptr);
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    ASSERT_NE(nullptr, slot);

    // The steps build on one another, because the slot keeps its mask between them. Clearing the
    // cell bit from the full mask leaves Pole and Stop listed; clearing the linear bit after that
    // brings Kerb back beside them.
    struct Step
    {
        int                      clearType;   // -1: none
        std::vector<Int32>       marked;
        std::vector<std::string> listed;
    } steps[] = {
        {-1, {}, {"Kerb", "Pole", "Name", "Stop", "Width"}},
        {QXFEATURE_TYPE_Cell, {DRAFTDIALOG_MENUITEM_TypeCell}, {"Pole", "Stop"}},
        {QXFEATURE_TYPE_Linear, {DRAFTDIALOG_MENUITEM_TypeCell, DRAFTDIALOG_MENUITEM_TypeLinear}, {"Kerb", "Pole", "Stop"}},
    };
    const Int32 typeItems[] = {DRAFTDIALOG_MENUITEM_TypeCell, DRAFTDIALOG_MENUITEM_TypeLinear,
                               DRAFTDIALOG_MENUITEM_TypeText, DRAFTDIALOG_MENUITEM_TypeDimension};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.clearType);
        // The first step passes -1 and leaves the mask full, to check the unfiltered state.
        if (step.clearType >= 0)
            draftDialog_setFeatureTypeMask(slot, step.clearType, false);
        // Changing the mask alone shows nothing. This call brings the menu marks up to date and
        // the next one the rows of the list.
        draftDialog_update(db);
        draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
        // The Show menu exists in the menu bar and in the popup list, and the marks must agree in
        // both.
        for (Int32 barId : {DRAFTDIALOG_ITEM_MenuBar, DRAFTDIALOG_ITEM_PopupList})
        {
            MenuRef* show = mdlDialog_menuBarFindMenu(menuBarOf(400, barId), RTYPE_PulldownMenu, DRAFTDIALOG_MENU_Show);
            ASSERT_NE(nullptr, show);
            for (Int32 item : typeItems)
            {
                bool marked = std::find(step.marked.begin(), step.marked.end(), item) != step.marked.end();
                EXPECT_EQ(marked ? 2 : 1, mdlDialog_textPDMItemGetMark(show, mdlDialog_menuBarFindItem(show, item)))
                    << item << " in bar " << barId;
            }
        }
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;
        std::vector<std::string> listed;
        // Skips group rows and rows without a feature, so the expected names are those of features
        // only.
        for (int row = 0; row < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)); ++row)
            if (Feature* f = featureListBox_getFeatureByRow(list, row); f && !(f->iFlags & QXFEATURE_FLAG_Group))
                listed.push_back(f->dialog.cNameA);
        EXPECT_EQ(step.listed, listed);
        // groups pass the type filter whatever their members
        EXPECT_TRUE(featureListBox_isFeatureShown(signs, &gSettings.currentUser, false, 0, slot->ulFeatureFlagMask,
                                                  slot->ulFeatureTypeMask, nullptr, 0, false, 0,
                                                  FEATURELIST_MODE_Draft));
    }
    // the list box's hook owns its model; none is published here
    RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;
    ListModel* model = mdlDialog_listBoxGetListModelP(list);
    // Takes the model out of the list before it is destroyed, so that closing the dialog in
    // TearDown does not reach freed memory.
    mdlDialog_listBoxSetListModelP(list, nullptr, 1);
    mdlListModel_destroy(model, true);
}

// The slots are local and belong to no dialog, so the width must come from the switches alone.
// Turning on the tear-off, interface and menu size groups takes it from 342 to 576, which is 234
// more. The short toolbar needs 156 although the same groups are switched on as in the defaults.
TEST_F(DraftDialogTest, ToolBoxWidthFollowsItsGroups)
{
    struct Case
    {
        const char* name;
        int         locate, type, tearOff, face, size, strings, shortBar;
        int         width;
    } cases[] = {
        {"defaults", 1, 1, 0, 0, 0, 1, 0, 342},
        {"all groups", 1, 1, 1, 1, 1, 1, 0, 576},
        {"type filter alone", 0, 1, 0, 0, 0, 0, 0, 108},
        {"locate row alone", 1, 0, 0, 0, 0, 0, 0, 126},
        {"short toolbar", 1, 1, 0, 0, 0, 1, 1, 156},
    };
    for (const Case& c : cases)
    {
        DRAFT_DIALOG_SETTINGS slot;
        setSlotDefaults(slot);
        slot.iLocateFilterTools = c.locate;
        slot.iFeatureTypeFilterTools = c.type;
        slot.iTearOffHideTools = c.tearOff;
        slot.iInterfaceTools = c.face;
        slot.iMenuSizeTools = c.size;
        slot.iStringFilterTools = c.strings;
        slot.iShortToolBar = c.shortBar;
        EXPECT_EQ(c.width, draftDialog_getToolBoxWidth(&slot)) << c.name;
        // With the toolbox off, the width is 0 whatever its groups say.
        slot.iToolBox = 0;
        EXPECT_EQ(0, draftDialog_getToolBoxWidth(&slot)) << c.name;
    }
}

// Menu bar one and a half font heights of the slot's own dialog, toolbox 37, list 41.
TEST_F(DraftDialogTest, DialogHeightAddsTheShownParts)
{
    Forest::add(Forest::group(forest.table("ROADS"), "Kerbs"), "Kerb");
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(mdlDialog_find(400, nullptr));
    ASSERT_NE(nullptr, slot);
    // A font height of 8 gives a menu bar of 12, and with 37 and 41 that makes 90; a height of 14
    // gives 21 and so 99. The last case sets 0, which returns the host to its own font height: 62
    // less the list's 41 is 21, the menu bar for a height of 14.
    struct Case
    {
        int fontHeight, menuBar, toolBox, listBox;
        int height;
    } cases[] = {{8, 1, 1, 1, 90}, {8, 0, 1, 1, 78}, {8, 1, 0, 0, 12}, {14, 1, 1, 1, 99}, {0, 1, 0, 1, 62}};
    for (const Case& c : cases)
    {
        // The font is changed while the dialog is open, so the height must be measured at each
        // call and not remembered from opening.
        hostTesting::setDialogFontHeight(c.fontHeight);
        slot->iMenuBar = c.menuBar;
        slot->iToolBox = c.toolBox;
        slot->iListBox = c.listBox;
        EXPECT_EQ(c.height, draftDialog_getDialogHeight(slot)) << c.fontHeight << c.menuBar << c.toolBox << c.listBox;
    }
    // a slot without a dialog has no font to measure the menu bar by
    DRAFT_DIALOG_SETTINGS closed;
    setSlotDefaults(closed);
    // Only the toolbox and the list count, 37 and 41, although the menu bar is switched on in this
    // slot.
    EXPECT_EQ(78, draftDialog_getDialogHeight(&closed));
}

// The Tools menu follows the selection: group commands for one group, hide in the full
// menu only, the dropdown command also for several rows; the hide item names what it does.
TEST_F(DraftDialogTest, ToolsMenuFollowsTheSelectedFeature)
{
    Feature* roads = forest.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    // The group is already hidden, so its hide command offers to show it again.
    kerbs->iFlags |= QXFEATURE_FLAG_HiddenInShortMenu;
    Feature* kerb = Forest::add(kerbs, "Kerb");
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MSDialog* db = mdlDialog_find(400, nullptr);
    // Each case is a feature, the number of selected rows and the menu type. Kerb alone can be
    // hidden with menu type 1 but not with 0. Two selected rows leave only the dropdown command
    // enabled, and without a selection none of the three is.
    struct Case
    {
        Feature*       feature;
        int            selections, menuType;
        bool           tearOff, hide, dropdown;
        const wchar_t* hideLabel;
    } cases[] = {
        {kerbs, 1, 1, true, true, true, L"~Show Group"},
        {kerb, 1, 1, false, true, false, L"~Hide Feature"},
        {kerb, 1, 0, false, false, false, L"~Hide Feature"},
        {kerb, 2, 1, false, false, true, L"~Hide Feature"},
        {nullptr, 0, 1, false, false, false, L"~Hide Feature"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << (c.feature ? c.feature->dialog.cNameA : "none") << c.selections
                                        << c.menuType);
        draftDialog_updateByFeature(db, c.feature, c.menuType, c.selections);
        // The same commands sit in the menu bar and in the popup list; both must be updated, or
        // the popup would offer what the bar refuses.
        for (Int32 barId : {DRAFTDIALOG_ITEM_MenuBar, DRAFTDIALOG_ITEM_PopupList})
        {
            MenuRef* tools = mdlDialog_menuBarFindMenu(menuBarOf(400, barId), RTYPE_PulldownMenu, DRAFTDIALOG_MENU_Tools);
            ASSERT_NE(nullptr, tools);
            auto enabled = [tools](Int32 id) {
                return hostTesting::menuItemIsEnabled(tools, mdlDialog_menuBarFindItem(tools, id));
            };
            EXPECT_EQ(c.tearOff, enabled(DRAFTDIALOG_MENUITEM_TearOff));
            EXPECT_EQ(c.hide, enabled(DRAFTDIALOG_MENUITEM_Hide));
            EXPECT_EQ(c.dropdown, enabled(DRAFTDIALOG_MENUITEM_Dropdown));
            TextPDMItemInfo info{};
            mdlDialog_textPDMItemGetInfo(tools, mdlDialog_menuBarFindItem(tools, DRAFTDIALOG_MENUITEM_Hide), &info);
            EXPECT_STREQ(c.hideLabel, info.label);
        }
        // The flag is set only for the single selected group that is already hidden, in step with
        // the "Show Group" label.
        EXPECT_EQ(c.feature == kerbs && c.selections == 1, gSettings.dialog.draft.iActiveFeatureHide != 0);
    }
}

// The tree's rows: the tables under "Loaded Tables", each group filled at once while
// nothing filters, else left for its first expansion.
TEST_F(DraftDialogTest, TreeRowsFillAtOnceOrWhenExpanded)
{
    Feature* roads = forest.table("ROADS");
    Forest::add(roads, "Kerb");
    Feature* signs = Forest::group(roads, "Signs");
    Forest::add(signs, "Stop", 0, QXFEATURE_TYPE_Cell);
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MSDialog* db = mdlDialog_find(400, nullptr);
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    // Reads the text of a child of the given node, not of the node itself. A row without display
    // text gives an empty string.
    auto text = [](TreeNode* node, int index) {
        const MSWChar* t = mdlListCell_getDisplayText(mdlTreeNode_getCellAtIndex(mdlTreeNode_getChildAtIndex(node, index), 0));
        return std::wstring(t ? t : L"");
    };
    // Reads the marker that says whether a row's children have been added. The value starts at -1,
    // so a row that carries no marker fails the test instead of passing as unfilled.
    auto filled = [](TreeNode* node) {
        Int32 value = -1;
        mdlListCell_getInfoField(mdlTreeNode_getCellAtIndex(node, 0), DRAFTDIALOG_TREE_INFO_Filled, &value);
        return value;
    };
    for (bool filtering : {false, true})
    {
        SCOPED_TRACE(filtering);
        // The filter switch is on in both rounds, so the text is what decides whether rows are
        // filtered.
        std::strcpy(slot->cStringFilterA, filtering ? "Stop" : "");
        slot->iActiveFilter = 1;
        // The test builds its own model. The dialog passed along with it supplies the slot whose
        // filter applies.
        TreeModel* model = mdlTreeModel_create(1);
        TreeNode* top = draftDialog_addTreeRoot(model, forest.head);
        ASSERT_NE(nullptr, top);
        EXPECT_EQ(L"Loaded Tables", text(mdlTreeModel_getRootNode(model), 0));
        draftDialog_fillTreeNode(db, top);
        ASSERT_EQ(1, mdlTreeNode_getChildCount(top));
        EXPECT_EQ(L"ROADS", text(top, 0));
        TreeNode* roadsRow = mdlTreeNode_getChildAtIndex(top, 0);
        if (!filtering)
        {
            EXPECT_EQ(1, filled(roadsRow));
            ASSERT_EQ(2, mdlTreeNode_getChildCount(roadsRow));
            EXPECT_EQ(L"Kerb", text(roadsRow, 0));
            // The child of Signs is there already, so filling went on below the table without an
            // expansion.
            EXPECT_EQ(L"Stop", text(mdlTreeNode_getChildAtIndex(roadsRow, 1), 0));
        }
        else
        {
            EXPECT_EQ(0, filled(roadsRow));
            EXPECT_EQ(0, mdlTreeNode_getChildCount(roadsRow));
            // expanding it adds the rows that pass the filter, its groups again left for later
            draftDialog_fillTreeNode(db, roadsRow);
            // Kerb doesn't match the filter and is left out. Signs doesn't contain "Stop" in its
            // own name either, but it is a group and must stay, or the matching feature below it
            // could not be reached.
            ASSERT_EQ(1, mdlTreeNode_getChildCount(roadsRow));
            EXPECT_EQ(L"Signs", text(roadsRow, 0));
            EXPECT_EQ(0, filled(mdlTreeNode_getChildAtIndex(roadsRow, 0)));
        }
        mdlTreeModel_destroy(model);
    }
}

// A row left unfilled gets its children when the user expands it in the dialog's tree.
TEST_F(DraftDialogTest, ExpandingAnUnfilledRowFillsIt)
{
    Feature* roads = forest.table("ROADS");
    Forest::add(roads, "Kerb");
    Forest::add(Forest::group(roads, "Signs"), "Stop", 0, QXFEATURE_TYPE_Cell);
    forest.renumber();
    // Set before opening, so that the dialog starts with the tree in place of the list.
    gSettings.dialog.draft.dialog[0].iUseTree = 1;
    std::strcpy(gSettings.dialog.draft.dialog[0].cStringFilterA, "Stop");
    gSettings.dialog.draft.dialog[0].iActiveFilter = 1;
    // the dialog's items take the slot's filter from the global one as they start
    std::strcpy(gSettings.dialog.draft.cActiveFilterStringA, "Stop");
    gSettings.dialog.draft.iActiveFilter = 1;
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MSDialog* db = mdlDialog_find(400, nullptr);
    RawItemHdr* tree = mdlDialog_itemGetByTypeAndId(db, RTYPE_Tree, DRAFTDIALOG_ITEM_Tree, 0)->rawItemP;
    TreeModel* model = mdlTreeModel_create(1);
    TreeNode* top = draftDialog_addTreeRoot(model, forest.head);
    draftDialog_fillTreeNode(db, top);
    // Opens the top row so that ROADS is displayed; a row has to be displayed before it can be
    // expanded by its index.
    mdlTreeNode_expand(top, true);
    ASSERT_EQ(SUCCESS, mdlDialog_treeSetTreeModelP(tree, model));
    ASSERT_EQ(2, mdlTreeModel_getDisplayedRowCount(model));   // "Loaded Tables", ROADS

    std::string error;
    // Rows count from 0, so 1 is ROADS. It has no children yet, and the third displayed row can
    // only come from the tree's hook filling it in answer to the expansion.
    ASSERT_TRUE(hostTesting::expandTreeRow(400, DRAFTDIALOG_ITEM_Tree, 1, &error)) << error;
    ASSERT_EQ(3, mdlTreeModel_getDisplayedRowCount(model));
    const MSWChar* text = mdlListCell_getDisplayText(mdlTreeNode_getCellAtIndex(mdlTreeModel_getDisplayedNodeAtIndex(model, 2), 0));
    EXPECT_STREQ(L"Signs", text);
    // There is no row 9, and the host reports that with false.
    EXPECT_FALSE(hostTesting::expandTreeRow(400, DRAFTDIALOG_ITEM_Tree, 9, &error));

    // The model was made by the test, so it is taken out of the tree first and destroyed
    // afterwards; the dialog is still open and must not keep a pointer to it.
    mdlDialog_treeSetTreeModelP(tree, nullptr);
    mdlTreeModel_destroy(model);
}

// Looks through the dialog's items by id alone, whatever their type. An id that the dialog doesn't
// have counts as not visible.
bool visible(MSDialog* db, Int32 id)
{
    DialogItem* item = nullptr;
    for (int i = 0; i < mdlDialog_itemGetCount(db); ++i)
        if (mdlDialog_itemGetByIndex(db, i)->id == id)
            item = mdlDialog_itemGetByIndex(db, i);
    return item && mdlDialog_itemIsVisible(db, item->itemIndex);
}

// The layout shows each part by its switch and sizes the dialog to at least the parts'
// height: menu bar, the toolbox row (icons 28 high and 6 apart) and the list.
TEST_F(DraftDialogTest, ResizeShowsThePartsAndKeepsTheirHeight)
{
    Forest::add(Forest::group(forest.table("ROADS"), "Kerbs"), "Kerb");
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    MSDialog* db = mdlDialog_find(400, nullptr);
    DRAFT_DIALOG_SETTINGS* slot = draftDialog_getSettings(db);
    struct Case
    {
        const char* name;
        int         shortBar, tree, toolBox, height;
        std::vector<Int32> shown, hidden;
        // The height expected, in dialog units, whereas the height asked for is in pixels. The
        // last case asks for 400 and expects 200 units, so a unit is two pixels here. The parts of
        // the first two cases add up to 102 units, 6 + 21 + 34 + 41, which is more than the 100
        // pixels asked for, so the parts decide.
        int         neededUnits;
    } cases[] = {
        {"defaults", 0, 0, 1, 100,
         {DRAFTDIALOG_ITEM_TypeGroup, DRAFTDIALOG_ITEM_StringGroup, DRAFTDIALOG_ITEM_Collapse, DRAFTDIALOG_LISTBOX},
         {DRAFTDIALOG_ITEM_TearOffGroup, DRAFTDIALOG_ITEM_Expand, DRAFTDIALOG_ITEM_Tree}, 6 + 21 + 34 + 41},
        {"short toolbar, tree", 1, 1, 1, 100,
         {DRAFTDIALOG_ITEM_Locate, DRAFTDIALOG_ITEM_Expand, DRAFTDIALOG_ITEM_Tree},
         {DRAFTDIALOG_ITEM_TypeGroup, DRAFTDIALOG_ITEM_Collapse, DRAFTDIALOG_LISTBOX}, 6 + 21 + 34 + 41},
        {"no toolbox, taller asked", 0, 0, 0, 400, {DRAFTDIALOG_LISTBOX},
         {DRAFTDIALOG_ITEM_Locate, DRAFTDIALOG_ITEM_TypeGroup, DRAFTDIALOG_ITEM_Collapse, DRAFTDIALOG_ITEM_Expand},
         200},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        slot->iShortToolBar = c.shortBar;
        slot->iUseTree = c.tree;
        slot->iToolBox = c.toolBox;
        draftDialog_resize(db, 300, c.height, true);
        for (Int32 id : c.shown)
            EXPECT_TRUE(visible(db, id)) << id;
        for (Int32 id : c.hidden)
            EXPECT_FALSE(visible(db, id)) << id;
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // The corners of the extent both belong to the window, so its size is their difference
        // plus one.
        EXPECT_EQ(300, extent.corner.x - extent.origin.x + 1);
        EXPECT_EQ(mdlDialog_toPixels(db, c.neededUnits), extent.corner.y - extent.origin.y + 1);
    }
}

// Docked Drafting dialogs dock again where they were, asking for the width 800; floating
// ones stay as they are.
TEST_F(DraftDialogTest, RedockingKeepsEachDialogsPosition)
{
    Feature* roads = forest.table("ROADS");
    Feature* kerbs = Forest::group(roads, "Kerbs");
    kerbs->iFlags |= QXFEATURE_FLAG_SeparateMenu;
    Forest::add(kerbs, "Kerb");
    Forest::add(Forest::group(roads, "Signs"), "Stop");
    // The call returns the new feature Lamp, so the flag is set on its parent, the Lights group,
    // which then gets dialog 402.
    Forest::add(Forest::group(roads, "Lights"), "Lamp")->pParent->iFlags |= QXFEATURE_FLAG_SeparateMenu;
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, draftDialog_open(forest.head));
    ASSERT_EQ((std::vector<Int32>{400, 401, 402}), openDrafting());
    // Two of the three dialogs are docked, at different positions, and 401 is left floating
    // between them. A mix-up of positions or an extra docking would therefore show.
    hostTesting::dockWindow(mdlDialog_find(400, nullptr), 4);
    hostTesting::dockWindow(mdlDialog_find(402, nullptr), 3);
    // Forgets the two dockings made by the test itself, so only those of the call below are
    // counted.
    hostTesting::clearDockRecords();

    draftDialog_redockWindows(DRAFTDIALOG_FIRST_ID, DRAFT_DIALOG_SLOTS);
    std::vector<std::pair<Int32, int>> docks;
    // Only records of a docking are compared; the host may also record a window being released.
    for (const auto& record : hostTesting::dockRecords())
        if (record.docked)
        {
            docks.push_back({mdlDialog_getDialogId(record.window), record.position});
            EXPECT_EQ(DRAFTDIALOG_DOCK_WIDTH, record.width);
        }
    EXPECT_EQ((std::vector<std::pair<Int32, int>>{{400, 4}, {402, 3}}), docks);
    EXPECT_EQ(WINDOW_DOCKSTATE_FLOATING, mdlWindow_dockStateGet(mdlDialog_find(401, nullptr)));
    hostTesting::clearDockRecords();
}

// The docking prompt: legacy keeps the menu bar alone, tabbed the list and toolbox; the
// dialog switch is queued by the flag's choice, and the check box decides whether it is
// asked again.
TEST_F(DraftDialogTest, TheDockingPromptSetsTheParts)
{
    struct Case
    {
        bool   askAgain;
        // 0 is the legacy choice and 1 the tabbed one. The dialog switch is queued when the flag
        // is true with the first or false with the second, so both values are tried with each
        // choice.
        int    choice;   // -1: the preset
        bool   flag, keepAsking;
        int    menuBar, listBox, toolBox;
        bool   queued;
    } cases[] = {
        {true, 0, true, true, 1, 0, 0, true},
        {true, 0, false, false, 1, 0, 0, false},
        {true, 1, false, true, 0, 1, 1, true},
        {true, 1, true, true, 0, 1, 1, false},
        {false, 0, true, false, 1, 1, 1, false},   // not asked: nothing changes
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.askAgain << c.choice << c.flag);
        DRAFT_DIALOG_SETTINGS slot;
        setSlotDefaults(slot);
        gSettings.dialog.draft.docking.biPromptShowAgain = c.askAgain;
        // Both answers are queued before the prompt opens. In the last case it does not open, and
        // TearDown discards them.
        hostTesting::pushChoiceAnswer(c.choice);
        hostTesting::pushToggleAnswer(c.keepAsking);
        draftDialog_promptDockingMode(&slot, c.flag);
        EXPECT_EQ(c.menuBar, slot.iMenuBar);
        EXPECT_EQ(c.listBox, slot.iListBox);
        EXPECT_EQ(c.toolBox, slot.iToolBox);
        // The symbology part goes off with either choice; it keeps its default of 1 only when the
        // user isn't asked.
        EXPECT_EQ(c.askAgain ? 0 : 1, slot.iSymbology);
        // In the case without a prompt the expected value equals the one set beforehand, so this
        // also shows that the setting was left alone.
        EXPECT_EQ(c.keepAsking, gSettings.dialog.draft.docking.biPromptShowAgain);
        size_t queued = 0;
        // Adds 1 for each event that is this very command, so a second queueing would be noticed
        // as well.
        for (const auto& event : hostTesting::events())
            queued += event.kind == hostTesting::HostEvent::CommandQueued && event.number == DRAFTDIALOG_CMD_ToggleNETDock;
        EXPECT_EQ(c.queued ? 1u : 0u, queued);
        if (c.askAgain)
        {
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(L"Quillmarsh Draft .NET Docking", hostTesting::messageBoxes()[0].title);
        }
        else
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        TearDown();
        SetUp();
    }
}

} // namespace draftdialogtest
