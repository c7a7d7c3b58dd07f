// The Drafting dialogs' hooks: the layout a drag leads to, the docked extent, closing
// dialogs, list-box activation, re-attaching a torn-off group and the diagnostic trace.
#include <filesystem>
#include <regex>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/itemMessage.h"
#include "host/testingDlg.h"
#include "draftHooksFixture.h"

namespace drafthookstest {

class DraftHooks : public DraftFixture
{
protected:
    static bool listShown(MSDialog* db)
    {
        return mdlDialog_itemIsVisible(db, listBox(db)->itemP->itemIndex);
    }
    static int heightOf(MSDialog* db)
    {
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        return extent.corner.y - extent.origin.y + 1;
    }
    static void buttonOnList(MSDialog* db, int clicks, UInt32 qualifiers)
    {
        DialogItemMessage m = qmtest::itemMessage(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, DITEM_MESSAGE_BUTTON);
        m.u.button.buttonNumber = DATAPNT_BUTTON;
        m.u.button.buttonTrans = BUTTONTRANS_UP;
        m.u.button.clicked = clicks;
        m.u.button.qualifierMask = qualifiers;
        draftHooks_listBox(&m);
    }
};

// Shorter than the parts' minimum: the list box goes first, then the toolbox; taller: the
// toolbox comes back before the list box. Font height 14: menu bar 28, toolbox 31, list 41
// dialog units, two pixels each.
TEST_F(DraftHooks, DragDecidesWhichPartsFit)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    const DRAFT_DIALOG_SETTINGS& s = gSettings.dialog.draft.dialog[0];
    struct Step
    {
        int  height;          // dragged to, pixels
        bool toolBox, list;   // afterwards
        int  setHeight;       // the height the hook hands back
    } steps[] = {
        {150, true, false, 118},   // rounded to 168, under menu bar + toolbox + list (200)
        {80, false, false, 56},    // under menu bar + toolbox (118)
        {130, true, false, 130},   // the toolbox fits again, the list (200) not yet
        {300, true, true, 300},
    };
    for (const Step& step : steps)
    {
        ASSERT_TRUE(hostTesting::moveWindow(400, 1200, step.height));
        EXPECT_EQ(step.toolBox, s.iToolBox != 0) << step.height;
        EXPECT_EQ(step.list, s.iListBox != 0) << step.height;
        EXPECT_EQ(step.list, listShown(db)) << step.height;
        EXPECT_EQ(step.setHeight, heightOf(db)) << step.height;
        EXPECT_EQ(step.setHeight, s.iWinHeight) << step.height;
        EXPECT_EQ(1, s.iMenuBar);
    }
    EXPECT_EQ(db, gSettings.dialog.draft.pDialog);
}

// The docked extent is the menu bar's width by one and a half font heights, flag 2; docked
// at the top with the reorder switch on, the dialogs are brought to the front.
TEST_F(DraftHooks, DockedExtentAnswer)
{
    MSDialog* db = openDraft(401, 1);
    ASSERT_NE(nullptr, db);
    gSettings.dialog.draft.dialog[1].iMenuBarWidth = 640;
    gSettings.config.bToolsReorderAllWindows = 1;
    struct Case
    {
        int  position, dockState;
        bool toFront;
    } cases[] = {{3, WINDOW_DOCKSTATE_DOCKED, true}, {4, WINDOW_DOCKSTATE_FLOATING, false}, {1, WINDOW_DOCKSTATE_DOCKED, false}};
    for (const Case& c : cases)
    {
        hostTesting::setDockState(db, c.dockState);
        hostTesting::clearEvents();
        DialogMessage m{};
        m.messageType = DIALOG_MESSAGE_DOCKEDEXTENT;
        m.db = db;
        m.dialogId = 401;
        m.u.dockedExtent.dockPosition = c.position;
        draftHooks_dialog(&m);
        EXPECT_TRUE(m.msgUnderstood);
        EXPECT_EQ(640, m.u.dockedExtent.dockExtentX);
        EXPECT_EQ(21, m.u.dockedExtent.dockExtentY);
        EXPECT_EQ(2, m.u.dockedExtent.extentFlag);
        EXPECT_EQ(c.toFront, queued(DRAFTHOOKS_CMD_DialogsToFront)) << c.position;
        EXPECT_EQ(1, gSettings.dialog.draft.iActiveArrayIndex);
        // across the top or bottom it shares no tab; elsewhere it may
        EXPECT_EQ(c.position != 3 && c.position != 4, mdlWindow_isTabDockable(db)) << c.position;
    }
    hostTesting::setDockState(db, WINDOW_DOCKSTATE_FLOATING);
}

// Undocking and the docking state give the dialog the tab-dockability of its slot's switch.
TEST_F(DraftHooks, TabDockabilityFollowsTheSlotOnUndockAndDockingState)
{
    MSDialog* db = openDraft(401, 1);
    ASSERT_NE(nullptr, db);
    for (int dockable : {0, 1})
    {
        SCOPED_TRACE(dockable);
        gSettings.dialog.draft.dialog[1].iNETDockable = dockable;
        DialogMessage m{};
        m.db = db;
        m.dialogId = 401;
        mdlWindow_setTabDockable(db, false);
        m.messageType = DIALOG_MESSAGE_BEFOREUNDOCK;
        draftHooks_dialog(&m);
        EXPECT_EQ(dockable != 0, mdlWindow_isTabDockable(db));   // undocking only ever allows tabs

        mdlWindow_setTabDockable(db, !dockable);
        m.messageType = DIALOG_MESSAGE_DOCKINGSTATE;
        m.u.dockingState.state = 1;
        draftHooks_dialog(&m);
        EXPECT_EQ(!dockable, mdlWindow_isTabDockable(db));   // only state 2 applies the switch
        m.u.dockingState.state = 2;
        draftHooks_dialog(&m);
        EXPECT_EQ(dockable != 0, mdlWindow_isTabDockable(db));
    }
}

// The dropdown dialog closes with the last Drafting dialog, not before; a closed dialog's
// slot and the current dialog are forgotten.
TEST_F(DraftHooks, LastDraftingDialogClosesTheDropdown)
{
    MSDialog* first = openDraft(400, 0);
    MSDialog* second = openDraft(401, 1);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    gSettings.dialog.draft.iActiveFeatureID = kerbs->iId;
    ASSERT_NE(nullptr, mdlDialog_open(0, DRAFTDROPDOWN_DIALOGID));
    ASSERT_EQ(second, gSettings.dialog.draft.pDialog);

    mdlWindow_close(second, 0);
    EXPECT_NE(nullptr, mdlDialog_find(DRAFTDROPDOWN_DIALOGID, nullptr));
    EXPECT_EQ(0u, gSettings.dialog.draft.dialog[1].runDialog);
    EXPECT_EQ(nullptr, gSettings.dialog.draft.pDialog);

    mdlWindow_close(first, 0);
    EXPECT_EQ(nullptr, mdlDialog_find(DRAFTDROPDOWN_DIALOGID, nullptr));
    EXPECT_EQ(0u, gSettings.dialog.draft.dialog[0].runDialog);
}

// Which clicks on a selected feature draft it, and whether the selection stays.
TEST_F(DraftHooks, ListActivation)
{
    struct Case
    {
        int    singleClick, clicks;
        UInt32 qualifiers;
        bool   drafted, stillSelected;
    } cases[] = {
        {1, 1, 0, true, false},
        {1, 1, 4, false, true},   // a modifier key selects only
        {0, 1, 0, false, true},
        {0, 2, 0, true, true},
    };
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    RawItemHdr* box = listBox(db);
    int row = rowOf(box, kerb);
    ASSERT_GE(row, 0);
    for (const Case& c : cases)
    {
        gSettings.dialog.draft.biSingleClickActivate = c.singleClick;
        ASSERT_TRUE(hostTesting::selectRow(400, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, row));
        hostTesting::clearKeyins();
        gSettings.dialog.draft.iActiveFeatureID = -1;
        buttonOnList(db, c.clicks, c.qualifiers);
        EXPECT_EQ(c.drafted ? std::vector<std::wstring>{L"place line"} : std::vector<std::wstring>{}, sentKeyins())
            << c.singleClick << c.clicks << c.qualifiers;
        EXPECT_EQ(c.stillSelected, mdlDialog_listBoxCellIsSelected(box, row, 0));
    }
    // a group opens or closes instead
    int groupRow = rowOf(box, special);
    ASSERT_GE(groupRow, 0);
    ASSERT_TRUE(hostTesting::selectRow(400, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, groupRow));
    hostTesting::clearKeyins();
    buttonOnList(db, 2, 0);
    EXPECT_FALSE(special->iFlags & QXFEATURE_FLAG_FolderOpen);
    EXPECT_TRUE(sentKeyins().empty());
}

// The user closing a torn-off group's dialog attaches the group again; a program closing it
// does not.
TEST_F(DraftHooks, UserClosingTornOffDialogReattaches)
{
    for (bool byUser : {true, false})
    {
        kerbs->iFlags |= QXFEATURE_FLAG_SeparateMenu;
        MSDialog* db = openDraft(401, 1, special);
        ASSERT_NE(nullptr, db);
        hostTesting::clearEvents();
        if (byUser)
            ASSERT_TRUE(hostTesting::closeDialog(401, ACTIONBUTTON_CANCEL));
        else
            mdlWindow_close(db, 0);
        EXPECT_EQ(byUser, !(kerbs->iFlags & QXFEATURE_FLAG_SeparateMenu)) << byUser;
        EXPECT_EQ(byUser, queued(DRAFTHOOKS_CMD_RebuildMenus)) << byUser;
    }
}

// At debug level 2 each traced message is one "time> text <time" line of "Draft Dialog.log".
TEST_F(DraftHooks, TraceAtDebugLevelTwo)
{
    for (int debugLevel : {0, 2})
    {
        gSettings.log.iDebugLevel = debugLevel;
        MSDialog* db = openDraft(400, 0);
        ASSERT_NE(nullptr, db);
        ASSERT_TRUE(hostTesting::moveWindow(400, 1200, 300));
        mdlWindow_close(db, 0);
        std::filesystem::path log = folder / "Draft Dialog.log";
        if (debugLevel < 2)
        {
            EXPECT_FALSE(std::filesystem::exists(log));
            continue;
        }
        std::string text = qmlog::readFile(log);
        EXPECT_NE(std::string::npos, text.find("> Dialog msg RESIZE")) << text;
        std::regex line("[^\\n]*[0-9]{2}:[0-9]{2}:[0-9]{2}[^\\n]*> Dialog msg RESIZE[^\\n]* <[^\\n]*[0-9]{2}:[0-9]{2}:[0-9]{2}[^\\n]*\\n");
        EXPECT_TRUE(std::regex_search(text, line)) << text;
    }
}

} // namespace drafthookstest

namespace drafthookstest {

// A pick in the menu bar: a feature's item drafts it; a group's edit items toggle its flags
// and rebuild the menus.
TEST_F(DraftHooks, MenuBarPicks)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    constexpr Int32 kMenu = 7001;
    // the test's own pull-down; a queued rebuild runs and builds the dialog again without it
    auto build = [&] {
        MSDialog* open = nullptr;
        for (Int32 id = 400; !open && id < 430; ++id)
            open = mdlDialog_find(id, nullptr);
        ASSERT_NE(nullptr, open);
        RawItemHdr* bar = mdlDialog_itemGetByTypeAndId(open, RTYPE_MenuBar, kMenuBarId, 0)->rawItemP;
        if (mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, kMenu))
            return;
        const PulldownMenuRsc pulldown = {kMenu, L"Kerbs", nullptr, 0};
        ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar, &pulldown, -1));
        MenuRef* menu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, kMenu);
        ASSERT_NE(nullptr, menu);
        auto add = [&](Int32 searchId, const MSWChar* label, const MSWChar* keyin, Int32 arg, Int32 icon) {
            TextPDMItemInsert item{};
            item.label = label;
            item.searchId = searchId;
            item.hookId = DRAFTHOOKS_HOOK_Pulldown;
            item.itemArg = arg;
            item.commandString = keyin;
            item.iconId = icon;
            ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(menu, -1, &item));
        };
        add(1, L"Kerb", L"place line", kerb->iId, 0);
        add(2, L"Tear off 'Kerbs'", nullptr, kerbs->iId, 39916);
        add(3, L"Hide group 'Kerbs'", nullptr, kerbs->iId, 39917);
        add(4, L"Convert to Dropdown", nullptr, kerbs->iId, 39180);
    };

    struct Case
    {
        Int32                     searchId;
        std::vector<std::wstring> keyins;
        UInt32                    kerbsFlags;   // of separate menu, short-menu hidden and dropdown
        bool                      rebuilt;
    } cases[] = {
        {1, {L"place line"}, 0, false},
        {2, {}, QXFEATURE_FLAG_SeparateMenu, true},
        {3, {}, QXFEATURE_FLAG_SeparateMenu | QXFEATURE_FLAG_HiddenInShortMenu, true},
        {4, {}, QXFEATURE_FLAG_SeparateMenu | QXFEATURE_FLAG_HiddenInShortMenu | QXFEATURE_FLAG_Dropdown, true},
        {2, {}, QXFEATURE_FLAG_HiddenInShortMenu | QXFEATURE_FLAG_Dropdown, true},
    };
    const UInt32 watched = QXFEATURE_FLAG_SeparateMenu | QXFEATURE_FLAG_HiddenInShortMenu | QXFEATURE_FLAG_Dropdown;
    for (const Case& c : cases)
    {
        build();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
        std::string error;
        ASSERT_TRUE(hostTesting::chooseMenuItem(kMenu, c.searchId, &error)) << error;
        EXPECT_EQ(c.keyins, sentKeyins()) << c.searchId;
        EXPECT_EQ(c.kerbsFlags, kerbs->iFlags & watched) << c.searchId;
        EXPECT_EQ(c.rebuilt, queued(DRAFTHOOKS_CMD_RebuildMenus)) << c.searchId;
    }
    // the dropdown item converts the members too
    EXPECT_TRUE(kerb->iFlags & QXFEATURE_FLAG_Dropdown);
    // the group picked last is the active feature
    EXPECT_EQ(kerbs->iId, gSettings.dialog.draft.iActiveFeatureID);
}

// A feature's item names the active feature and key-in whole or drafts nothing: a label
// or key-in longer than the drafting settings hold is refused, the active ones kept.
TEST_F(DraftHooks, AMenuItemTooLongForTheActiveFeatureDraftsNothing)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    constexpr Int32 kMenu = 7002;
    const size_t nameMax = sizeof gSettings.dialog.draft.cActiveFeatureNameA - 1;
    const size_t keyinMax = sizeof gSettings.dialog.draft.cActiveKeyinA - 1;
    const std::wstring keyinHead = L"place line ";
    struct Case
    {
        const char* label;
        size_t      nameLength, keyinLength;
        bool        drafted;
    } cases[] = {
        {"a name and key-in the settings hold", nameMax, keyinMax, true},
        {"a name one over", nameMax + 1, 20, false},
        {"a key-in one over", 20, keyinMax + 1, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        MSDialog* open = nullptr;
        for (Int32 id = 400; !open && id < 430; ++id)
            open = mdlDialog_find(id, nullptr);
        ASSERT_NE(nullptr, open);
        RawItemHdr* bar = mdlDialog_itemGetByTypeAndId(open, RTYPE_MenuBar, kMenuBarId, 0)->rawItemP;
        MenuRef* menu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, kMenu);
        if (!menu)
        {
            const PulldownMenuRsc pulldown = {kMenu, L"Long", nullptr, 0};
            ASSERT_EQ(SUCCESS, mdlDialog_menuBarInsertMenu(bar, &pulldown, -1));
            menu = mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, kMenu);
        }
        ASSERT_NE(nullptr, menu);
        const std::wstring label(c.nameLength, L'n');
        const std::wstring keyin = keyinHead + std::wstring(c.keyinLength - keyinHead.size(), L'k');
        TextPDMItemInsert item{};
        item.label = label.c_str();
        item.searchId = int(&c - cases) + 1;
        item.hookId = DRAFTHOOKS_HOOK_Pulldown;
        item.itemArg = kerb->iId;
        item.commandString = keyin.c_str();
        ASSERT_EQ(SUCCESS, mdlDialog_textPDMItemIns(menu, -1, &item));

        std::strcpy(gSettings.dialog.draft.cActiveFeatureNameA, "before");
        std::strcpy(gSettings.dialog.draft.cActiveKeyinA, "before");
        hostTesting::clearKeyins();
        std::string error;
        ASSERT_TRUE(hostTesting::chooseMenuItem(kMenu, item.searchId, &error)) << error;
        if (c.drafted)
        {
            EXPECT_EQ(std::string(label.begin(), label.end()), gSettings.dialog.draft.cActiveFeatureNameA);
            EXPECT_EQ(std::string(keyin.begin(), keyin.end()), gSettings.dialog.draft.cActiveKeyinA);
        }
        else
        {
            EXPECT_STREQ("before", gSettings.dialog.draft.cActiveFeatureNameA);
            EXPECT_STREQ("before", gSettings.dialog.draft.cActiveKeyinA);
            EXPECT_TRUE(sentKeyins().empty());
        }
    }
}

} // namespace drafthookstest

namespace drafthookstest {

// A changed filter text of a Drafting dialog: its slot takes the typed string and mode and
// the list shows only what passes (groups always do).
TEST_F(DraftHooks, FilterTextRefillsTheList)
{
    // the filter text opens enabled only with a filter mode
    std::strcpy(gSettings.dialog.draft.cActiveFilterStringA, "kerb");
    gSettings.dialog.draft.iActiveFilter = FEATURELIST_FILTER_Name;
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    RawItemHdr* box = listBox(db);
    ASSERT_GE(rowOf(box, signs), 0);

    ASSERT_TRUE(hostTesting::setItemValue(400, RTYPE_Text, DRAFTHOOKS_ITEM_FilterText, L"kerb"));
    const DRAFT_DIALOG_SETTINGS& s = gSettings.dialog.draft.dialog[0];
    EXPECT_STREQ("kerb", s.cStringFilterA);
    EXPECT_EQ(FEATURELIST_FILTER_Name, s.iActiveFilter);
    EXPECT_EQ(-1, rowOf(box, signs));
    EXPECT_GE(rowOf(box, kerb), 0);
    EXPECT_GE(rowOf(box, dropKerb), 0);
    DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, DRAFTHOOKS_ITEM_FilterText, 0);
    EXPECT_TRUE(mdlDialog_itemGetEnabledState(db, text->itemIndex));

    // filtering off: everything again, the text disabled
    gSettings.dialog.draft.iActiveFilter = 0;
    ASSERT_TRUE(hostTesting::setItemValue(400, RTYPE_Text, DRAFTHOOKS_ITEM_FilterText, L""));
    EXPECT_GE(rowOf(box, signs), 0);
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, text->itemIndex));
}

} // namespace drafthookstest

namespace drafthookstest {

// The right button opens the pop-up of what lies under the pointer.
TEST_F(DraftHooks, RightButtonPopups)
{
    MSDialog* db = openDraft(400, 0);
    ASSERT_NE(nullptr, db);
    struct Case
    {
        Point2d pt;
        Int32   menu;   // 0: none
    } cases[] = {
        {{50, 80}, DRAFTHOOKS_POPUP_List},
        {{225, 45}, DRAFTHOOKS_POPUP_Toolbox},
        {{250, 180}, DRAFTHOOKS_POPUP_Empty},
        {{250, 5}, 0},   // the menu bar
    };
    for (const Case& c : cases)
    {
        hostTesting::clearEvents();
        ASSERT_TRUE(hostTesting::releaseRightButton(400, c.pt));
        Int32 opened = 0;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::PopupMenu)
                opened = Int32(e.value);
        EXPECT_EQ(c.menu, opened) << c.pt.x << "," << c.pt.y;
    }
}

} // namespace drafthookstest
