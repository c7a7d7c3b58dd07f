// Two Drafting dialogs (400, 401) with the list box and filter text the hooks serve, built
// here since the add-in's own Drafting dialogs come with the menu builder; a small forest;
// the add-in's hooks, commands and dialog 103 attached.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "dialogListBox.h"
#include "draftDropdown.h"
#include "draftHooks.h"
#include "draftState.h"
#include "featureListBox.h"
#include "host/testing.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"

// Builds the setting the hook tests run in: dialog resources, a small feature tree and clean
// drafting settings. The resource table joins the application's own entries with the dialogs and
// menus defined here, and the application is attached with it once per process. SetUp saves the
// global drafting settings, resets them and points them at a fresh forest, and TearDown closes the
// dialogs, drains the command queue and puts the saved values back. In between, tests open dialogs
// through openDraft and read the outcome from the settings, the list rows and the host's recorded
// key-ins and events.
extern "C" const MdlResourceTable mdlAppResources;

namespace drafthookstest {

using foresttest::Feature;
using foresttest::Forest;

constexpr Int32 kMenuBarId = 33404;
// Both dialogs share this array, so a new item also means raising the count of 4 in each. The
// rectangles matter to the right-button test: its point (225, 45) must fall on the Locate button
// and (50, 80) in the list box.
const DialogItemRsc kDraftItems[] = {
    {RTYPE_Text, DRAFTHOOKS_ITEM_FilterText, {6, 6, 100, 12}, L"Filter", nullptr, DRAFTHOOKS_HOOK_Text, 0, 0, nullptr, 0},
    {RTYPE_ListBox, DRAFTDIALOG_LISTBOX, {6, 40, 200, 120}, nullptr, nullptr, DRAFTHOOKS_HOOK_ListBox, 0, 0, nullptr, 0},
    {RTYPE_MenuBar, kMenuBarId, {0, 0, 300, 14}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 38821, {220, 40, 20, 14}, L"Locate", nullptr, 0, 0, 0, nullptr, 0},
};
// the right button's pop-up menus
const MenuItemRsc kPopupItems[] = {{1, L"Item", 0}};
const PulldownMenuRsc kPopupList = {DRAFTHOOKS_POPUP_List, L"List", kPopupItems, 1};
const PulldownMenuRsc kPopupToolbox = {DRAFTHOOKS_POPUP_Toolbox, L"Toolbox", kPopupItems, 1};
const PulldownMenuRsc kPopupEmpty = {DRAFTHOOKS_POPUP_Empty, L"Empty", kPopupItems, 1};
const DialogBoxRsc kDraft400 = {400, L"Drafting Menu", DRAFTHOOKS_HOOK_Dialog, 0, {0, 0, 300, 200}, kDraftItems, 4};
const DialogBoxRsc kDraft401 = {401, L"Drafting Menu", DRAFTHOOKS_HOOK_Dialog, 0, {0, 0, 300, 200}, kDraftItems, 4};

// Starts from a copy of the application's table and changes only that copy, so mdlAppResources
// stays as it is.
inline const std::vector<MdlResourceEntry>& resources()
{
    // Static because the table handed to the host keeps a bare pointer into this vector; a local
    // one would leave it dangling.
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        // Without this, 400 and 401 could each appear twice in the table under the same type and
        // id.
        std::erase_if(v, [](const MdlResourceEntry& e) { return e.type == RTYPE_DialogBox && (e.id == 400 || e.id == 401); });
        v.push_back({RTYPE_DialogBox, 400, &kDraft400, sizeof kDraft400});
        v.push_back({RTYPE_DialogBox, 401, &kDraft401, sizeof kDraft401});
        // A pop-up is added only where the application has none with that id, so its own menus
        // win, unlike dialogs 400 and 401, which are always replaced.
        for (const PulldownMenuRsc* menu : {&kPopupList, &kPopupToolbox, &kPopupEmpty})
            if (std::none_of(v.begin(), v.end(), [menu](const MdlResourceEntry& e) { return e.type == RTYPE_PopupMenu && e.id == menu->id; }))
                v.push_back({RTYPE_PopupMenu, menu->id, menu, sizeof *menu});
        return v;
    }();
    return all;
}

// ROADS: Kerbs (group) with Kerb ("place line"), a separator and Special (group) with Drop
// kerb ("place smartline"); Signs ("place cell") at the top.
class DraftFixture : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP app = nullptr;
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        // GoogleTest calls this once for each suite, so the check keeps a second suite built on
        // this fixture from attaching and publishing again.
        if (!app)
        {
            table = {resources().data(), int(resources().size())};
            app = hostTesting::attachApplication(L"DRAFTHOOKSTEST", &table);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
        }
    }
    void SetUp() override
    {
        openLogFolder();
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        hostTesting::clearKeyins();
        // A full copy, so a test may change any drafting field; the reorder switch lies outside
        // this structure and is saved by itself.
        savedDraft = new DICTIONARY_SETTINGS_DRAFT(gSettings.dialog.draft);
        savedForest = gSettings.featureForest;
        savedReorder = gSettings.config.bToolsReorderAllWindows;
        DICTIONARY_SETTINGS_DRAFT& d = gSettings.dialog.draft;
        d.pDialog = nullptr;
        d.iActiveArrayIndex = 0;
        d.iActiveFeatureID = -1;
        d.biSingleClickActivate = 0;
        d.dropDown = DICTIONARY_SETTINGS_DRAFT_DROPDOWN{};
        // Every slot starts with all parts shown and all mask bits set, so a part or row missing
        // later is due to what the test did.
        for (DRAFT_DIALOG_SETTINGS& s : d.dialog)
        {
            s = DRAFT_DIALOG_SETTINGS{};
            s.iMenuBar = s.iToolBox = s.iListBox = 1;
            s.iLocateFilterTools = s.iFeatureTypeFilterTools = s.iStringFilterTools = 1;
            s.ulFeatureTypeMask = s.ulFeatureFlagMask = 0xFFFFFFFFu;
        }

        roads = forest.table("ROADS");
        kerbs = Forest::group(roads, "Kerbs");
        kerb = Forest::add(kerbs, "Kerb");
        std::strcpy(kerb->dialog.cKeyinA, "place line");
        Forest::add(kerbs, "-", 0, QXFEATURE_TYPE_Separator);
        special = Forest::group(kerbs, "Special");
        dropKerb = Forest::add(special, "Drop kerb");
        std::strcpy(dropKerb->dialog.cKeyinA, "place smartline");
        signs = Forest::add(roads, "Signs", 0, QXFEATURE_TYPE_Cell);
        std::strcpy(signs->dialog.cKeyinA, "place cell");
        // Runs once the tree is complete, since tests pass iId values to menu items and compare
        // them with the active feature.
        forest.renumber();
        gSettings.featureForest = forest.head;
    }
    void TearDown() override
    {
        // Closing comes first, while the settings and forest that the close hooks may use are
        // still the test's own.
        for (Int32 id : {DRAFTDROPDOWN_DIALOGID, 401, 400})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        // Commands a test left queued, such as a menu rebuild, run here rather than in the next
        // test, and before the forest is swapped back.
        hostTesting::runQueue();
        // The forest member is destroyed after TearDown, so the global pointer must let go of it
        // here.
        gSettings.featureForest = savedForest;
        gSettings.dialog.draft = *savedDraft;
        delete savedDraft;
        gSettings.config.bToolsReorderAllWindows = savedReorder;
        draft_state = DRAFT_STATE{};
        closeLogFolder();
    }

    // opens a Drafting dialog in the slot, showing root (null: the forest)
    MSDialog* openDraft(Int32 id, int slot, Feature* root = nullptr)
    {
        // Root, id and active slot are set before the open, so hooks running during creation
        // already find them. The dialog pointer can only follow afterwards, and is left alone if
        // the open fails.
        DRAFT_DIALOG_SETTINGS& s = gSettings.dialog.draft.dialog[slot];
        s.runData = UInt64(reinterpret_cast<uintptr_t>(root ? root : forest.head));
        s.runItem = id;
        gSettings.dialog.draft.iActiveArrayIndex = slot;
        MSDialog* db = mdlDialog_open(0, id);
        if (db)
            s.runDialog = UInt64(reinterpret_cast<uintptr_t>(db));
        return db;
    }
    static RawItemHdr* listBox(MSDialog* db)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0);
        return item ? item->rawItemP : nullptr;
    }
    // Walks the rows until the list returns no feature, so -1 means the feature has no row at
    // present: with the filter "kerb", signs gives -1 while kerb still has a row.
    static int rowOf(RawItemHdr* box, const Feature* f)
    {
        for (int row = 0; featureListBox_getFeatureByRow(box, row); ++row)
            if (featureListBox_getFeatureByRow(box, row) == f)
                return row;
        return -1;
    }
    static std::vector<std::wstring> sentKeyins()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::KeyinRecord& k : hostTesting::keyins())
            out.push_back(k.keyin);
        return out;
    }
    // Tells that the command was queued since the last clearEvents, not that it has run.
    static bool queued(UInt64 number)
    {
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == number)
                return true;
        return false;
    }

    Forest  forest;
    Feature *roads = nullptr, *kerbs = nullptr, *kerb = nullptr, *special = nullptr, *dropKerb = nullptr,
            *signs = nullptr;
    // Owned by the fixture between SetUp and TearDown, which copies it back before deleting it.
    DICTIONARY_SETTINGS_DRAFT* savedDraft = nullptr;
    Feature* savedForest = nullptr;
    UInt8 savedReorder = 0;
};

} // namespace drafthookstest
