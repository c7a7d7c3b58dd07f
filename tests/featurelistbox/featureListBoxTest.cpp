// Feature lists in the editor's and the Drafting dialogs' list boxes and trees: which rows a
// forest gives, their indents, icons and colours, selections both ways, scrolling to a
// feature, and the shell's lookups of the list a tool works on.
#include <gtest/gtest.h>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>
#include "common/forestFixture.h"
#include "dialogListBox.h"
#include "draftDialog.h"
#include "draftDialogAccess.h"
#include "featureEdit.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdl.h"
#include "mdlColor.h"
#include "mdlListModel.h"

namespace featurelistboxtest {

using foresttest::Feature;
using foresttest::Forest;

// The editor (dialog 1) and one Drafting dialog (400); both lists show four rows.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 4 * HOST_LIST_ROW_HEIGHT}, L"Features", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Tree, FTEDIALOG_TREE, {5, 80, 200, 60}, L"Tree", nullptr, 0, 0, 0, nullptr, 0}};
// Every Drafting dialog below shares this item array, so one pair of item ids finds the list box
// or the tree in whichever of them is open.
const DialogItemRsc kDraftItems[] = {
    {RTYPE_ListBox, DRAFTDIALOG_LISTBOX, {5, 5, 200, 4 * HOST_LIST_ROW_HEIGHT}, L"Features", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Tree, DRAFTDIALOG_TREE, {5, 80, 200, 60}, L"Tree", nullptr, 0, 0, 0, nullptr, 0}};
// The trailing 2 is the number of items in the array and must be kept in step with it.
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 2};
const DialogBoxRsc kDraft = {400, L"Drafting", 0, 0, {0, 0, 300, 200}, kDraftItems, 2};
// further Drafting dialogs, the last of the range among them
const DialogBoxRsc kDraft401 = {401, L"Drafting", 0, 0, {0, 0, 300, 200}, kDraftItems, 2};
const DialogBoxRsc kDraft429 = {429, L"Drafting", 0, 0, {0, 0, 300, 200}, kDraftItems, 2};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor},
                                     {RTYPE_DialogBox, 400, &kDraft, sizeof kDraft},
                                     {RTYPE_DialogBox, 401, &kDraft401, sizeof kDraft401},
                                     {RTYPE_DialogBox, 429, &kDraft429, sizeof kDraft429}};
// The count must match the entries above; a dialog number that is not listed there has no resource
// to open from.
const MdlResourceTable kResources = {kEntries, 4};

// Searches depth first, looking inside a feature before going on to its next sibling, and returns
// the first match. An empty list gives null, which also ends the recursion. Names are compared
// exactly, so the sample forest keeps them unique.
Feature* named(Feature* list, const char* name)
{
    for (Feature* f = list; f; f = f->pNext)
    {
        if (std::strcmp(f->dialog.cNameA, name) == 0)
            return f;
        if (Feature* inside = named(f->pFirstChild, name))
            return inside;
    }
    return nullptr;
}

// ROADS: Kerb, Signs (closed: Stop text, Yield), a separator, Lamp (cell);
// BUILDINGS: Walls (open: Brick).
std::unique_ptr<Forest> sampleForest()
{
    // The order of the calls is the order of the rows. Later tests count on it: BUILDINGS is the
    // root after ROADS, and numbering in this order from 0 gives Kerb 1 and Brick 9.
    auto forest = std::make_unique<Forest>();
    Feature* roads = forest->table("ROADS");
    Forest::add(roads, "Kerb");
    Feature* signs = Forest::add(roads, "Signs", QXFEATURE_FLAG_Group);
    Forest::add(signs, "Stop", 0, QXFEATURE_TYPE_Text);
    Forest::add(signs, "Yield");
    Forest::add(roads, "sep", 0, QXFEATURE_TYPE_Separator);
    Forest::add(roads, "Lamp", 0, QXFEATURE_TYPE_Cell);
    Feature* buildings = forest->table("BUILDINGS");
    Forest::add(Forest::group(buildings, "Walls"), "Brick");
    forest->renumber();
    return forest;
}

// Gives each test a fresh sample forest and default settings, and opens dialogs only on request.
// It keeps hold of every dialog, tree and palette a test hands over, so that TearDown can release
// them in a fixed order.
class FeatureList : public ::testing::Test
{
public:   // the case tables' set-ups reach the forest
    void SetUp() override
    {
        // The application brings the dialog resources, so it must be attached before a test opens
        // a dialog.
        app = hostTesting::attachApplication(L"FEATURELISTTEST", &kResources);
        resetSettings();
        forest = sampleForest();
    }
    // Releases things from the outside in: list models and windows first, then the trees those
    // windows showed, then the palette. The settings are reset after that, because resetting
    // clears the palette pointer that is needed to destroy it.
    void TearDown() override
    {
        // The two single dialogs join the list so that one loop closes them all; either may still
        // be null when the test did not open it.
        drafts.push_back(editor);
        drafts.push_back(draft);
        for (MSDialog* db : drafts)
            if (db)
            {
                destroyModels(db);
                mdlWindow_close(db, 0);
            }
        for (TreeModel* t : trees)
            mdlTreeModel_destroy(t);
        if (gSettings.colourPalette)
            mdlColorPal_destroy(gSettings.colourPalette);
        resetSettings();
        hostTesting::clearMessageBoxes();
        hostTesting::unloadApplication(app, 0);
    }
    // Puts back the settings the list code reads. The palette and forest pointers are only set to
    // null here, not freed; TearDown destroys the palette beforehand, and the forest belongs to
    // the fixture.
    static void resetSettings()
    {
        gSettings.colourPalette = nullptr;
        gSettings.currentUser = UserProfile{};
        gSettings.config.bFeaturesShowHidden = 0;
        // Value 1 selects the full Drafting menu; the short menu cases set it to 0.
        gSettings.dialog.draft.iActiveMenuType = 1;
        for (DRAFT_DIALOG_SETTINGS& slot : gSettings.dialog.draft.dialog)
        {
            slot = DRAFT_DIALOG_SETTINGS{};
            // The masks are set after the slot is cleared, or the clearing would wipe them. The
            // all value makes a slot filter nothing until a test narrows it.
            slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = FEATURELIST_MASK_ALL;
        }
        gSettings.dialog.pLastToolDialog = nullptr;
        gSettings.dialog.fte.filter = DICTIONARY_SETTINGS_FTE_FILTER{};
        gSettings.featureForest = nullptr;
        gSettings.graphicsMode = false;
    }
    // Tries both list box ids because the caller does not say which kind of dialog it passes; an
    // id the dialog lacks is skipped.
    static void destroyModels(MSDialog* db)
    {
        for (Int32 id : {FTEDIALOG_LISTBOX, DRAFTDIALOG_LISTBOX})
            if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, id, 0))
            {
                ListModel* model = mdlDialog_listBoxGetListModelP(item->rawItemP);
                // The model is detached before it is destroyed, so the list box never points at a
                // freed model while its window is still open.
                mdlDialog_listBoxSetListModelP(item->rawItemP, nullptr, 1);
                mdlListModel_destroy(model, true);
            }
    }
    // Opens dialog 1 and keeps it for TearDown. The list box starts without rows until a test
    // fills it.
    RawItemHdr* openEditor()
    {
        editor = mdlDialog_open(0, FTEDIALOG_ID);
        return mdlDialog_itemGetByTypeAndId(editor, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0)->rawItemP;
    }
    // a Drafting dialog in the slot
    RawItemHdr* openDraft(int slot)
    {
        // Number 400 is opened whichever slot is asked for, since a dialog belongs to a slot
        // through the pointer stored in runDialog, not through its number. The fixture remembers
        // one such dialog, so a test should call this once and use openDraftInSlot for more.
        draft = mdlDialog_open(0, 400);
        gSettings.dialog.draft.dialog[slot].runDialog = static_cast<UInt64>(reinterpret_cast<uintptr_t>(draft));
        return mdlDialog_itemGetByTypeAndId(draft, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;
    }
    // Drafting dialog number id, live in the slot with its list box shown over root
    RawItemHdr* openDraftInSlot(Int32 id, int slot, Feature* root)
    {
        // Unlike openDraft this fills in everything a list refresh reads from a slot: the dialog,
        // its number, the root to list and the switch that says the list box is in use. A null
        // root is allowed and leaves the slot with nothing to list.
        MSDialog* db = mdlDialog_open(0, id);
        drafts.push_back(db);
        DRAFT_DIALOG_SETTINGS& s = gSettings.dialog.draft.dialog[slot];
        s.runDialog = static_cast<UInt64>(reinterpret_cast<uintptr_t>(db));
        s.runItem = id;
        s.runData = static_cast<UInt64>(reinterpret_cast<uintptr_t>(root));
        s.iListBox = 1;
        return mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;
    }
    // Valid only after openDraft, since it looks in the dialog that call stored.
    RawItemHdr* draftTree() { return mdlDialog_itemGetByTypeAndId(draft, RTYPE_Tree, DRAFTDIALOG_TREE, 0)->rawItemP; }
    void fill(RawItemHdr* box, int mode = FEATURELIST_MODE_Editor)
    {
        // The plain fill used by most tests: no filter, separate menus and groups kept, ids left
        // as they are, dropdown contents not forced. A failed assertion here leaves only this
        // helper, so the calling test still runs on.
        ASSERT_EQ(0, featureListBox_update(forest->head, box, mode, FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL, nullptr,
                                           0, true, true, false, false));
    }
    Feature* f(const char* name) { return named(forest->head, name); }
    // Collects the selected row numbers in ascending order by asking for the next selection until
    // none is found.
    static std::vector<int> selectedRows(RawItemHdr* box)
    {
        std::vector<int> rows;
        bool found = false;
        // Starting past the last column of row -1 makes the search begin at row 0.
        int row = -1, col = INT_MAX;
        while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, box) == SUCCESS && found)
        {
            rows.push_back(row);
            // Moving the column past the end again makes the next search start on the following
            // row, so a row is listed once.
            col = INT_MAX;
        }
        return rows;
    }
    static int topRow(RawItemHdr* box)
    {
        // Stays at -1 if the call writes nothing, which cannot be mistaken for a real row.
        int top = -1;
        mdlDialog_listBoxGetDisplayRange(&top, nullptr, nullptr, nullptr, box);
        return top;
    }
    static void selectRow(RawItemHdr* box, int row)
    {
        // The row is added to those already selected; tests that select two rows one after the
        // other depend on this.
        ASSERT_EQ(SUCCESS, mdlDialog_listBoxSelectCells(box, row, row, 0, 0, true, false));
    }

    MdlDescP                app = nullptr;
    MSDialog*               editor = nullptr;
    MSDialog*               draft = nullptr;
    std::vector<MSDialog*>  drafts;   // closed afterwards
    // Rows and tree nodes carry plain pointers into this forest, so a list has to be refilled
    // after the forest is replaced.
    std::unique_ptr<Forest> forest;
    // Tree models made by a test go in here, as closing the window that shows them does not count
    // as releasing them.
    std::vector<TreeModel*> trees;
};

// "<pixel indent>:<text>" a row
std::vector<std::string> rowsOf(RawItemHdr* box)
{
    // One level of indent is 32 pixels, so Kerb below a root reads 32:Kerb and Brick, inside a
    // group, 64:Brick. A separator reads 0:- whatever its depth.
    std::vector<std::string> rows;
    ListModel* model = mdlDialog_listBoxGetListModelP(box);
    for (int r = 0; r < mdlListModel_getRowCount(model); ++r)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), 0);
        rows.push_back(std::to_string(mdlListCell_getPixelIndent(cell)) + ":" +
                       hostTesting::toUtf8(mdlListCell_getDisplayText(cell)));
    }
    return rows;
}

int iconOf(RawItemHdr* box, int row)
{
    // The id starts at 0, so a cell without an icon gives 0. The icon type is fetched because the
    // call returns it, but it is not compared.
    UInt32 type = 0;
    Int32 id = 0;
    mdlListCell_getIcon(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(mdlDialog_listBoxGetListModelP(box), row), 0),
                        &type, &id);
    return id;
}

// ---- which rows a forest gives ----------------------------------------------------------

struct RowsCase
{
    const char*                          name;
    // Receives the fixture, so that a case can change features by name as well as the global
    // settings.
    std::function<void(FeatureList&)>    setup;
    int                                  mode;
    // The two masks work in opposite ways. A narrowed flag mask keeps only features carrying the
    // flag, while a bit in a narrowed type mask leaves that type out: the bit for linear features
    // removes Kerb, Yield and Brick. The all value filters nothing in either.
    UInt32                               flagMask, typeMask;
    const char*                          filter;
    // Bits that say which texts the filter string is compared with; 0 goes with a null filter.
    int                                  fields;
    // These do not sit side by side in the call: the update takes the renumber switch between
    // keepGroups and dropdownContents.
    bool                                 separateMenus, keepGroups, dropdownContents;
    std::vector<std::string>             rows;
};

const UInt32 ALL = FEATURELIST_MASK_ALL;
// For cases that run on the untouched sample forest.
void none(FeatureList&) {}

TEST_F(FeatureList, RowsFollowModeFlagsAndFilters)
{
    // Stop and Yield are missing because Signs is closed, while Brick shows because Walls is open.
    const std::vector<std::string> all = {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "32:Lamp",
                                          "0:BUILDINGS", "32:Walls", "64:Brick"};
    // Builds a set-up that adds one flag to a named feature. The inner lambda copies the name
    // pointer and the flag, so it stays usable after this call returns; the feature is looked up
    // only when the case runs, in the forest of that case.
    auto withFlag = [](const char* name, UInt32 flag) {
        return [=](FeatureList& t) { t.f(name)->iFlags |= flag; };
    };
    // With groups not kept, a filter reaches into closed groups and lists just the matches, still
    // at their own indent, so ST finds Stop inside Signs. With groups kept, the groups stay as
    // rows and a closed one goes on hiding its match. Upper and lower case make no difference.
    const std::vector<RowsCase> cases = {
        {"every mode lists the forest", none, 2, ALL, ALL, nullptr, 0, true, true, false, all},
        {"filter flattens closed groups", none, 2, ALL, ALL, "ST", FEATURELIST_FILTER_Name, true, false, false,
         {"64:Stop"}},
        {"filter keeping groups leaves closed groups closed", none, 2, ALL, ALL, "st", FEATURELIST_FILTER_Name, true,
         true, false, {"0:ROADS", "32:Signs", "0:BUILDINGS", "32:Walls"}},
        {"filter on the description", [](FeatureList& t) { std::strcpy(t.f("Brick")->dialog.cDescrA, "red BRICK wall"); },
         2, ALL, ALL, "brick w", FEATURELIST_FILTER_Description, true, false, false, {"64:Brick"}},
        {"filter on the parent's level", [](FeatureList& t) {
             // The level is put on the group and not on Brick, so Brick can match only through its
             // parent; Walls is not listed because groups are not kept here.
             std::strcpy(t.f("Walls")->dialog.required.cLevelNameA, "B-WALL");
         }, 2, ALL, ALL, "b-wall", FEATURELIST_FILTER_ParentLevel, true, false, false, {"64:Brick"}},
        {"not found, mode 1", withFlag("Lamp", QXFEATURE_FLAG_NotFound), 1, ALL, ALL, nullptr, 0, true, true, false,
         {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"not found, mode 2", withFlag("Lamp", QXFEATURE_FLAG_NotFound), 2, ALL, ALL, nullptr, 0, true, true, false,
         {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"not found, mode 3", withFlag("Lamp", QXFEATURE_FLAG_NotFound), 3, ALL, ALL, nullptr, 0, true, true, false,
         {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"editor hides draft-and-conform hidden", withFlag("Kerb", QXFEATURE_FLAG_HiddenInDraftAndConform), 2, ALL,
         ALL, nullptr, 0, true, true, false,
         {"0:ROADS", "32:Signs", "0:-", "32:Lamp", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"editor shows it to a user with right 0x2", [](FeatureList& t) {
             t.f("Kerb")->iFlags |= QXFEATURE_FLAG_HiddenInDraftAndConform;
             // Bit 0x2 of the user's rights is enough to bring the hidden row back, without the
             // show-hidden setting.
             gSettings.currentUser.iRights = 0x2;
         }, 2, ALL, ALL, nullptr, 0, true, true, false, all},
        {"editor shows it with show-hidden on", [](FeatureList& t) {
             t.f("Kerb")->iFlags |= QXFEATURE_FLAG_HiddenInDraftAndConform;
             gSettings.config.bFeaturesShowHidden = 1;
         }, 2, ALL, ALL, nullptr, 0, true, true, false, all},
        {"conform list shows draft-hidden", withFlag("Kerb", QXFEATURE_FLAG_HiddenInDraft), 3, ALL, ALL, nullptr, 0,
         true, true, false, all},
        {"Drafting menu hides draft-hidden", withFlag("Kerb", QXFEATURE_FLAG_HiddenInDraft), 1, ALL, ALL, nullptr, 0,
         true, true, false, {"0:ROADS", "32:Signs", "0:-", "32:Lamp", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"full menu shows short-menu hidden", withFlag("Kerb", QXFEATURE_FLAG_HiddenInShortMenu), 1, ALL, ALL, nullptr,
         0, true, true, false, all},
        {"short menu hides it", [](FeatureList& t) {
             t.f("Kerb")->iFlags |= QXFEATURE_FLAG_HiddenInShortMenu;
             // The same flag as in the case before; only the switch from the full to the short
             // menu takes Kerb out.
             gSettings.dialog.draft.iActiveMenuType = 0;
         }, 1, ALL, ALL, nullptr, 0, true, true, false,
         {"0:ROADS", "32:Signs", "0:-", "32:Lamp", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"type mask flattens and keeps groups out", none, 2, ALL, 1u << QXFEATURE_TYPE_Linear, nullptr, 0, true, false,
         false, {"64:Stop", "0:-", "32:Lamp"}},
        {"flag mask", withFlag("Kerb", QXFEATURE_FLAG_Flagged), 2, QXFEATURE_FLAG_Flagged, ALL, nullptr, 0, true,
         true, false, {"32:Kerb"}},
        {"separate menus left out", withFlag("Signs", QXFEATURE_FLAG_SeparateMenu), 2, ALL, ALL, nullptr, 0, false,
         true, false, {"0:ROADS", "32:Kerb", "0:-", "32:Lamp", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"dropdown group of dropdown contents hides them", [](FeatureList& t) {
             // Signs is open here, yet the expected rows are those of the closed group, because
             // everything inside it is marked as dropdown.
             t.f("Signs")->iFlags |= QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_FolderOpen;
             t.f("Stop")->iFlags |= QXFEATURE_FLAG_Dropdown;
             t.f("Yield")->iFlags |= QXFEATURE_FLAG_Dropdown;
         }, 2, ALL, ALL, nullptr, 0, true, true, false, all},
        {"unless dropdown contents are shown", [](FeatureList& t) {
             // The same flags as before; only the last switch differs, and it brings Stop and
             // Yield back.
             t.f("Signs")->iFlags |= QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_FolderOpen;
             t.f("Stop")->iFlags |= QXFEATURE_FLAG_Dropdown;
             t.f("Yield")->iFlags |= QXFEATURE_FLAG_Dropdown;
         }, 2, ALL, ALL, nullptr, 0, true, true, true,
         {"0:ROADS", "32:Kerb", "32:Signs", "64:Stop", "64:Yield", "0:-", "32:Lamp", "0:BUILDINGS", "32:Walls",
          "64:Brick"}},
        {"dropdown group with one ordinary feature shows it", [](FeatureList& t) {
             // Yield is left without the dropdown flag, and one such feature is enough to show the
             // whole content of the group, Stop included.
             t.f("Signs")->iFlags |= QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_FolderOpen;
             t.f("Stop")->iFlags |= QXFEATURE_FLAG_Dropdown;
         }, 2, ALL, ALL, nullptr, 0, true, true, false,
         {"0:ROADS", "32:Kerb", "32:Signs", "64:Stop", "64:Yield", "0:-", "32:Lamp", "0:BUILDINGS", "32:Walls",
          "64:Brick"}},
    };
    // One list box serves all cases, so each update also has to clear away the rows of the case
    // before.
    RawItemHdr* box = openEditor();
    for (const RowsCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        resetSettings();
        // This frees the previous forest while the list still holds pointers into it, so the rows
        // must not be read again before the update below. The case's set-up comes last because it
        // changes both the new forest and the reset settings.
        forest = sampleForest();
        c.setup(*this);
        ASSERT_EQ(0, featureListBox_update(forest->head, box, c.mode, c.flagMask, c.typeMask, c.filter, c.fields,
                                           c.separateMenus, c.keepGroups, false, c.dropdownContents));
        EXPECT_EQ(c.rows, rowsOf(box));
    }
}

TEST_F(FeatureList, SeparatorRowCarriesItsFeatureWithoutIconOrIndent)
{
    RawItemHdr* box = openEditor();
    fill(box);
    // The rows after a plain fill are ROADS, Kerb, Signs, the separator, Lamp, BUILDINGS, Walls
    // and Brick, numbered 0 to 7; the row numbers in the tests below refer to this order.
    EXPECT_EQ(f("sep"), featureListBox_getFeatureByRow(box, 3));
    EXPECT_EQ(0, iconOf(box, 3));
    EXPECT_EQ(f("Kerb"), featureListBox_getFeatureByRow(box, 1));
    EXPECT_EQ(38801, iconOf(box, 1));
    EXPECT_EQ(39155, iconOf(box, 0));   // an open table root
    EXPECT_EQ(-6801, iconOf(box, 2));   // a closed group
    // A row past the end gives null when read, and 32768 when a feature is to be stored in it.
    EXPECT_EQ(nullptr, featureListBox_getFeatureByRow(box, 99));
    // Storing a feature changes what the row stands for, so row 4, built for Lamp, answers with
    // Brick afterwards.
    EXPECT_EQ(0, featureListBox_setRowFeature(box, 4, f("Brick")));
    EXPECT_EQ(f("Brick"), featureListBox_getFeatureByRow(box, 4));
    EXPECT_EQ(32768, featureListBox_setRowFeature(box, 99, f("Brick")));
}

TEST_F(FeatureList, DropdownIconBecomesAFolderWhenOneFeatureIsOrdinary)
{
    RawItemHdr* box = openEditor();
    // The group and both of its features are marked as dropdown, which gives the group the
    // dropdown icon.
    f("Signs")->iFlags |= QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_FolderOpen;
    f("Stop")->iFlags |= QXFEATURE_FLAG_Dropdown;
    f("Yield")->iFlags |= QXFEATURE_FLAG_Dropdown;
    fill(box);
    EXPECT_EQ(39180, iconOf(box, 2));
    f("Yield")->iFlags &= ~QXFEATURE_FLAG_Dropdown;
    // Icons are chosen when the rows are built, so a changed flag shows only after another fill.
    fill(box);
    EXPECT_EQ(-6802, iconOf(box, 2));
}

TEST_F(FeatureList, RowColoursComeFromThePaletteWhenThereIsOne)
{
    RawItemHdr* box = openEditor();
    f("Kerb")->iFlags |= QXFEATURE_FLAG_HiddenInDraft | QXFEATURE_FLAG_Flagged;   // hidden wins
    f("Lamp")->iFlags |= QXFEATURE_FLAG_Temporary;
    f("Signs")->iFlags |= QXFEATURE_FLAG_SeparateMenu;
    f("Walls")->iFlags |= QXFEATURE_FLAG_Flagged;
    fill(box);
    // Gives the palette index of a row's text, or -1 when the cell has no colour of its own.
    auto colour = [&](int row) {
        MSColorDescr c{};
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(mdlDialog_listBoxGetListModelP(box), row), 0);
        return mdlListCell_getTextColor(cell, &c) == SUCCESS ? c.paletteIndex : -1;
    };
    EXPECT_EQ(-1, colour(0)) << "no palette, no colours";

    gSettings.colourPalette = mdlColorPal_create(256);
    // Colours are also set while the rows are built, hence the second fill. Table roots get 1,
    // Kerb gets 5 for hidden instead of the 4 for flagged, Signs gets 14, and Lamp and Walls get
    // 4. The separator and the plain Brick keep none.
    fill(box);
    // ROADS, Kerb, Signs, -, Lamp, BUILDINGS, Walls, Brick
    EXPECT_EQ((std::vector<int>{1, 5, 14, -1, 4, 1, 4, -1}),
              (std::vector<int>{colour(0), colour(1), colour(2), colour(3), colour(4), colour(5), colour(6), colour(7)}));
}

TEST_F(FeatureList, UpdateReplacesTheModelAndRenumbersWhenAsked)
{
    RawItemHdr* box = openEditor();
    // A missing forest and a missing list box are both refused with 32768.
    EXPECT_EQ(32768, featureListBox_update(nullptr, box, 2, ALL, ALL, nullptr, 0, true, true, false, false));
    EXPECT_EQ(32768, featureListBox_update(forest->head, nullptr, 2, ALL, ALL, nullptr, 0, true, true, false, false));
    // A wrong id is planted so that the renumbering can be seen. The plain fill does not renumber;
    // the update below does, through its third switch.
    f("Brick")->iId = 77;
    fill(box);
    ListModel* first = mdlDialog_listBoxGetListModelP(box);
    EXPECT_EQ(0, featureListBox_update(forest->head, box, 2, ALL, ALL, nullptr, 0, true, true, true, false));
    EXPECT_NE(first, mdlDialog_listBoxGetListModelP(box));
    // Ids count from 0 through all features, whether they are shown or not: ROADS 0, Kerb 1, Signs
    // 2, Stop 3, Yield 4, the separator 5, Lamp 6, BUILDINGS 7, Walls 8, Brick 9.
    EXPECT_EQ(9, f("Brick")->iId);
}

// ---- selections ---------------------------------------------------------------------------

TEST_F(FeatureList, SelectionsGoToTheFeaturesWithOrWithoutDescendants)
{
    RawItemHdr* box = openEditor();
    fill(box);
    // Kerb carries the flag although its row is not selected, which shows whether a call clears
    // old flags before it sets new ones.
    f("Kerb")->iFlags |= QXFEATURE_FLAG_Selected;
    selectRow(box, 2);   // Signs
    selectRow(box, 4);   // Lamp
    // Lists the flagged features in this fixed order, not in the order they were selected.
    auto selected = [&] {
        std::vector<std::string> names;
        for (const char* n : {"Kerb", "Signs", "Stop", "Yield", "Lamp", "Brick"})
            if (f(n)->iFlags & QXFEATURE_FLAG_Selected)
                names.push_back(n);
        return names;
    };
    // With both switches off, the selected rows add their flags to what is there, so Kerb keeps
    // its own. With both on, Kerb loses it, and Stop and Yield are flagged along with Signs
    // although they have no rows.
    EXPECT_EQ(0, featureListBox_getSelections(forest->head, box, false, false));
    EXPECT_EQ((std::vector<std::string>{"Kerb", "Signs", "Lamp"}), selected());
    EXPECT_EQ(0, featureListBox_getSelections(forest->head, box, true, true));
    EXPECT_EQ((std::vector<std::string>{"Signs", "Stop", "Yield", "Lamp"}), selected());
    // This clears the flags in the forest and takes no list box.
    EXPECT_EQ(0, featureListBox_clearSelections(forest->head));
    EXPECT_TRUE(selected().empty());
    EXPECT_EQ(32768, featureListBox_getSelections(forest->head, nullptr, true, true));
}

TEST_F(FeatureList, SetSelectionsAfterAMoveReselectsTheMovedFeatures)
{
    RawItemHdr* box = openEditor();
    fill(box);
    selectRow(box, 0);
    // The row selected beforehand is dropped even though the call reports 32768 because no feature
    // is flagged.
    EXPECT_EQ(32768, featureListBox_setSelections(forest->head, box, true)) << "nothing carries the flag";
    EXPECT_TRUE(selectedRows(box).empty());

    // The flags travel with the features through the move, which is how their new rows can be
    // found afterwards.
    f("Lamp")->iFlags |= QXFEATURE_FLAG_Selected;
    f("Brick")->iFlags |= QXFEATURE_FLAG_Selected;
    ASSERT_EQ(0, feature_moveFeature(forest->head, f("Lamp"), f("Kerb"), FEATURE_PASTE_BEFORE));
    // Walls is a group, and the beside flag puts Brick next to it rather than inside it, so its
    // indent goes from 64 to 32.
    ASSERT_EQ(0, feature_moveFeature(forest->head, f("Brick"), f("Walls"), FEATURE_PASTE_BESIDE | FEATURE_PASTE_BEFORE));
    fill(box);
    ASSERT_EQ((std::vector<std::string>{"0:ROADS", "32:Lamp", "32:Kerb", "32:Signs", "0:-", "0:BUILDINGS",
                                        "32:Brick", "32:Walls"}),
              rowsOf(box));
    // Row 3, Signs, is selected only to be replaced: the result holds rows 1 and 6, where Lamp and
    // Brick have moved to.
    selectRow(box, 3);
    EXPECT_EQ(0, featureListBox_setSelections(forest->head, box, true));
    EXPECT_EQ((std::vector<int>{1, 6}), selectedRows(box));
}

TEST_F(FeatureList, SelectedIdsOfAListBoxWalkTheSelectedRows)
{
    RawItemHdr* box = openEditor();
    fill(box);
    MSWChar name[FEATURELIST_NAME_CHARS] = L"x";
    FEATURE_LISTROWINFO info{};
    int row = 5;
    // With nothing selected the id is -1 and the feature is null.
    EXPECT_EQ(-1, featureListBox_getSelectedId(box, name, &info, &row));
    EXPECT_EQ(nullptr, featureListBox_getSelectedFeature(box, forest->head));

    // The rows are selected from the bottom up, yet the walk below returns Kerb first, because it
    // goes by row number.
    selectRow(box, 7);   // Brick
    selectRow(box, 1);   // Kerb
    EXPECT_EQ(f("Kerb")->iId, featureListBox_getSelectedId(box, name, &info, &row));
    EXPECT_EQ(1, row);
    EXPECT_STREQ(L"Kerb", name);
    // The forest may be null here, since the row itself carries its feature.
    EXPECT_EQ(f("Kerb"), featureListBox_getSelectedFeature(box, nullptr));

    // The search goes on after the row passed in and then moves that variable to the row it found,
    // so the same variable must be handed from call to call.
    EXPECT_EQ(f("Brick")->iId, featureListBox_getNextSelectedId(box, name, &info, &row));
    EXPECT_EQ(7, row);
    EXPECT_STREQ(L"Brick", name);
    EXPECT_EQ(0u, info.reserved);
    EXPECT_EQ(38801, info.iIconId);
    // The indent is given in levels here: 2 for Brick, whose row is indented by 64 pixels.
    EXPECT_EQ(2, info.iIndent);
    EXPECT_EQ(f("Brick")->iFlags, info.iFlags);
    EXPECT_EQ(f("Brick")->iId, info.iId);
    // The name and the row details may be left out; -1 marks the end of the selection.
    EXPECT_EQ(-1, featureListBox_getNextSelectedId(box, nullptr, nullptr, &row));
}

TEST_F(FeatureList, SelectedIdsOfATreeComeFromItsNodes)
{
    openDraft(0);
    TreeModel* tree = mdlTreeModel_create(1);
    trees.push_back(tree);
    TreeNode* loaded = mdlTreeNode_addChild(mdlTreeModel_getRootNode(tree), true);   // no feature: id in info 0
    mdlListCell_setDisplayText(mdlTreeNode_getCellAtIndex(loaded, 0), L"Loaded Tables");
    mdlListCell_setInfoField(mdlTreeNode_getCellAtIndex(loaded, 0), 0, 4242);
    // The node has to be expanded for its children to count as rows: Loaded Tables is row 0, Kerb
    // 1 and Lamp 2.
    mdlTreeNode_expand(loaded, true);
    for (const char* n : {"Kerb", "Lamp"})
    {
        TreeNode* node = mdlTreeNode_addChild(loaded, false);
        // A node is tied to its feature by the pointer stored as the cell's 64-bit value. The node
        // above has none, so its id comes from the info field instead.
        mdlListCell_setInt64Value(mdlTreeNode_getCellAtIndex(node, 0), static_cast<Int64>(reinterpret_cast<intptr_t>(f(n))));
        // The text differs from the feature's name on purpose, to show below which of the two is
        // returned.
        mdlListCell_setDisplayText(mdlTreeNode_getCellAtIndex(node, 0), L"shown text");
    }
    RawItemHdr* item = draftTree();
    ASSERT_EQ(SUCCESS, mdlDialog_treeSetTreeModelP(item, tree));
    EXPECT_EQ(nullptr, featureListBox_getSelectedFeature(item, nullptr));

    ASSERT_EQ(SUCCESS, mdlDialog_treeSelectCells(item, 2, 2, 0, 0, true, false));   // Lamp
    EXPECT_EQ(f("Lamp"), featureListBox_getSelectedFeature(item, nullptr));
    MSWChar name[FEATURELIST_NAME_CHARS];
    int row = -1;
    EXPECT_EQ(f("Lamp")->iId, featureListBox_getSelectedId(item, name, nullptr, &row));
    EXPECT_STREQ(L"Lamp", name) << "a tree gives the feature's own name";
    EXPECT_EQ(2, row);

    // Row 0 joins the selected Lamp, so the first id is now the 4242 of the node without a
    // feature, and the next one is Lamp's.
    ASSERT_EQ(SUCCESS, mdlDialog_treeSelectCells(item, 0, 0, 0, 0, true, false));
    EXPECT_EQ(4242, featureListBox_getSelectedId(item, name, nullptr, &row));
    EXPECT_EQ(f("Lamp")->iId, featureListBox_getNextSelectedId(item, nullptr, nullptr, &row));
}

// ---- selecting a feature's row -------------------------------------------------------------

TEST_F(FeatureList, SelectingInAClosedGroupOpensItAndScrollsTheRowIntoView)
{
    RawItemHdr* box = openEditor();
    Feature* signs = f("Signs");
    signs->iFlags |= QXFEATURE_FLAG_Group;
    // The assignment turns Stop into a group without the open flag, so reaching Octagon means
    // opening two levels.
    f("Stop")->iFlags = QXFEATURE_FLAG_Group;   // a closed group inside a closed group
    Forest::add(f("Stop"), "Octagon");
    forest->renumber();
    fill(box);
    // Both groups are closed, so the added feature does not change the usual eight rows.
    ASSERT_EQ(8u, rowsOf(box).size());

    // Opening the groups adds Stop, Octagon and Yield, so the list has to be rebuilt before
    // Octagon has a row to select.
    ASSERT_EQ(0, featureListBox_selectRowByFeature(forest->head, f("Octagon"), false, true, 1, true));
    EXPECT_TRUE(signs->iFlags & QXFEATURE_FLAG_FolderOpen);
    EXPECT_TRUE(f("Stop")->iFlags & QXFEATURE_FLAG_FolderOpen);
    // ROADS Kerb Signs Stop Octagon Yield - Lamp BUILDINGS Walls Brick
    EXPECT_EQ(11u, rowsOf(box).size());
    EXPECT_EQ((std::vector<int>{4}), selectedRows(box));
    // The box shows four rows, so rows 1 to 4 are the nearest range that includes row 4.
    EXPECT_EQ(1, topRow(box)) << "scrolled just far enough to show it last";

    // With the second switch off the earlier selection stays. Row 10 is brought in as the last of
    // rows 7 to 10.
    ASSERT_EQ(0, featureListBox_selectRowByFeature(forest->head, f("Brick"), false, false, 1, true));
    EXPECT_EQ((std::vector<int>{4, 10}), selectedRows(box));
    EXPECT_EQ(7, topRow(box));
    ASSERT_EQ(0, featureListBox_selectRowByFeature(forest->head, f("Kerb"), false, true, 1, true));
    EXPECT_EQ((std::vector<int>{1}), selectedRows(box));
    EXPECT_EQ(1, topRow(box)) << "above the range: to the top";
    // Plain scrolling from rows 1 to 4 would have stopped at top row 2; the first switch puts row
    // 5 itself at the top.
    ASSERT_EQ(0, featureListBox_selectRowByFeature(forest->head, f("Yield"), true, true, 1, true));
    EXPECT_EQ(5, topRow(box)) << "put at top";

    // A feature marked as not found gets no row, so there is nothing to select and the call
    // returns 32768.
    f("Lamp")->iFlags |= QXFEATURE_FLAG_NotFound;
    fill(box);
    EXPECT_EQ(32768, featureListBox_selectRowByFeature(forest->head, f("Lamp"), false, true, 1, true));
}

TEST_F(FeatureList, SelectingInADraftingMenuRebuildsWithItsSlotFilters)
{
    EXPECT_EQ(32768, featureListBox_selectRowByFeature(forest->head, f("Kerb"), false, true, 1, true))
        << "no list box";
    RawItemHdr* box = openDraft(0);
    // The mask is stored in the slot, while the fill below passes its own open masks. Stop can
    // therefore vanish only if the selection rebuilds the list with the slot's settings, which
    // leaves Yield at row 3.
    gSettings.dialog.draft.dialog[0].ulFeatureTypeMask = 1u << QXFEATURE_TYPE_Text;
    fill(box, FEATURELIST_MODE_Draft);
    ASSERT_EQ(0, featureListBox_selectRowByFeature(forest->head, f("Yield"), false, true, 1, true));
    EXPECT_EQ((std::vector<std::string>{"0:ROADS", "32:Kerb", "32:Signs", "64:Yield", "0:-", "32:Lamp", "0:BUILDINGS",
                                        "32:Walls", "64:Brick"}),
              rowsOf(box))
        << "the slot's type mask left the text out";
    EXPECT_EQ((std::vector<int>{3}), selectedRows(box));
}

// ---- the shell's lists ---------------------------------------------------------------------

TEST_F(FeatureList, EditorListComesBeforeTheDraftingMenus)
{
    // The start value is neither a result nor a slot in use, so the checks show that the call
    // writes it even when it finds no list.
    int slot = 7;
    EXPECT_EQ(nullptr, dialog_getFTEorDraftListBox(&slot));
    EXPECT_EQ(-1, slot);
    EXPECT_EQ(nullptr, fteDialog_getDBP());
    EXPECT_EQ(nullptr, fteDialog_getListBoxP());

    RawItemHdr* draftBox = openDraft(3);
    EXPECT_EQ(draftBox, dialog_getFTEorDraftListBox(&slot));
    EXPECT_EQ(3, slot);

    // Opening the editor changes the answer although the Drafting dialog stays open. The slot
    // number tells the lists apart: -2 for the editor, 0 or more for a Drafting slot, -1 for none.
    RawItemHdr* editorBox = openEditor();
    EXPECT_EQ(editor, fteDialog_getDBP());
    EXPECT_EQ(editorBox, fteDialog_getListBoxP());
    EXPECT_EQ(editorBox, dialog_getFTEorDraftListBox(&slot));
    EXPECT_EQ(-2, slot);
    // The slot pointer may be null when the caller needs only the list.
    EXPECT_EQ(editorBox, dialog_getFTEorDraftListBox(nullptr));
}

TEST_F(FeatureList, LastToolListFollowsTheRecordedDialog)
{
    int slot = 7;
    EXPECT_EQ(nullptr, dialog_getLastToolRawItemP(&slot));
    EXPECT_EQ(-1, slot);

    RawItemHdr* draftBox = openDraft(2);
    RawItemHdr* editorBox = openEditor();
    // The editor is open as well, but here the recorded dialog decides and not the editor-first
    // order of the other lookup.
    gSettings.dialog.pLastToolDialog = draft;
    EXPECT_EQ(draftBox, dialog_getLastToolRawItemP(&slot));
    EXPECT_EQ(2, slot);
    // For a slot that uses a tree, the same call returns the tree item in place of the list box.
    gSettings.dialog.draft.dialog[2].iUseTree = 1;
    EXPECT_EQ(draftTree(), dialog_getLastToolRawItemP(&slot));
    gSettings.dialog.pLastToolDialog = editor;
    EXPECT_EQ(editorBox, dialog_getLastToolRawItemP(&slot));
    EXPECT_EQ(-2, slot);
}

TEST_F(FeatureList, RefreshKeepsTheSelectedFeaturesAndTheTopRow)
{
    RawItemHdr* box = openEditor();
    fill(box);   // ROADS Kerb Signs - Lamp BUILDINGS Walls Brick
    selectRow(box, 4);
    selectRow(box, 7);
    mdlDialog_listBoxSetTopRow(box, 3);
    // Opening Signs puts Stop and Yield in at rows 3 and 4, so Lamp moves from 4 to 6 and Brick
    // from 7 to 9.
    f("Signs")->iFlags |= QXFEATURE_FLAG_FolderOpen;
    ASSERT_EQ(0, dialog_refreshFeatureListBox(box, forest->head, 2, ALL, ALL, nullptr, 0, true, true, false, false));
    EXPECT_EQ(10u, rowsOf(box).size());
    EXPECT_EQ((std::vector<int>{6, 9}), selectedRows(box)) << "Lamp and Brick moved down two rows";
    // The top row is kept by its number, not by its feature: row 3 was the separator and is now
    // Stop.
    EXPECT_EQ(3, topRow(box));
    EXPECT_EQ(32768, dialog_refreshFeatureListBox(nullptr, forest->head, 2, ALL, ALL, nullptr, 0, true, true, false,
                                                  false));
}

// ---- the Drafting dialogs' walk and list refresh ----------------------------------------------

struct Visits
{
    Int32                    stopAt = 0;   // the dialog number that answers
    int                      answer = 0;
    // This vector and the three below grow together, so the same index in each describes one
    // visit.
    std::vector<Int32>       numbers;
    std::vector<MSDialog*>   dialogs;
    std::vector<Feature*>    features;
    std::vector<int>         values;
};

// Stands in for the work done on each dialog. It notes its arguments and returns 0 to let the walk
// go on, or the chosen answer at the chosen dialog to end it.
int recordVisit(MSDialog* db, int number, Feature* feature, int value, void* userData)
{
    auto* v = static_cast<Visits*>(userData);
    v->numbers.push_back(number);
    v->dialogs.push_back(db);
    v->features.push_back(feature);
    v->values.push_back(value);
    return number == v->stopAt ? v->answer : 0;
}

TEST_F(FeatureList, ProcessWalksTheOpenDraftingDialogsUntilOneAnswers)
{
    struct Case
    {
        const char*        label;
        // The dialogs are opened out of order on purpose, so that the expected visits prove an
        // order by number and not by opening.
        std::vector<Int32> open;
        Int32              stopAt;
        int                answer;
        std::vector<Int32> visited;
        // The last callback answer becomes the result of the walk; with no dialog open it is
        // 32768.
        int                result;
    } const cases[] = {
        {"none open", {}, 0, 0, {}, 32768},
        {"in number order", {429, 401, 400}, 0, 0, {400, 401, 429}, 0},
        {"an answer stops the walk", {429, 401, 400}, 401, 7, {400, 401}, 7},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::vector<MSDialog*> opened;
        // These dialogs are not entered in a slot, so the walk has to find them by their numbers.
        for (Int32 id : c.open)
            opened.push_back(mdlDialog_open(0, id));
        Visits visits;
        visits.stopAt = c.stopAt;
        visits.answer = c.answer;
        Feature* kerb = f("Kerb");
        EXPECT_EQ(c.result, draftDialog_process(recordVisit, kerb, 5, &visits));
        EXPECT_EQ(c.visited, visits.numbers);
        for (size_t i = 0; i < visits.numbers.size(); ++i)
        {
            EXPECT_EQ(mdlDialog_find(visits.numbers[i], nullptr), visits.dialogs[i]);
            EXPECT_EQ(kerb, visits.features[i]);
            EXPECT_EQ(5, visits.values[i]);
        }
        // Closed within the case, as the next one counts on finding only its own dialogs open.
        for (MSDialog* db : opened)
            mdlWindow_close(db, 0);
    }
    EXPECT_EQ(32768, draftDialog_process(nullptr, nullptr, 0, nullptr));
}

TEST_F(FeatureList, RefreshListBoxFillsFromTheSlotWithItsOwnFilters)
{
    const std::vector<std::string> all = {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "32:Lamp",
                                          "0:BUILDINGS", "32:Walls", "64:Brick"};
    struct Case
    {
        const char*                       label;
        // Changes the slot alone, since the refresh takes its filters from there and not from its
        // arguments.
        std::function<void(DRAFT_DIALOG_SETTINGS&)> setup;
        bool                              buildingsOnly;   // the caller names the root
        std::vector<std::string>          rows;
    } const cases[] = {
        {"the slot's root, nothing filtered", [](DRAFT_DIALOG_SETTINGS&) {}, false, all},
        {"the caller's root", [](DRAFT_DIALOG_SETTINGS&) {}, true, {"0:BUILDINGS", "32:Walls", "64:Brick"}},
        {"filter string and mode", [](DRAFT_DIALOG_SETTINGS& s) {
             // The string filters only together with the mode set on the next line; a string
             // without a mode lists everything.
             std::strcpy(s.cStringFilterA, "st");
             s.iActiveFilter = FEATURELIST_FILTER_Name;
         }, false, {"64:Stop"}},
        {"filter string without a mode", [](DRAFT_DIALOG_SETTINGS& s) { std::strcpy(s.cStringFilterA, "st"); },
         false, all},
        {"empty groups shown", [](DRAFT_DIALOG_SETTINGS& s) {
             std::strcpy(s.cStringFilterA, "st");
             s.iActiveFilter = FEATURELIST_FILTER_Name;
             // This switch keeps the groups as rows, so the closed Signs is listed but its match
             // Stop is not.
             s.iShowEmptyGroups = 1;
         }, false, {"0:ROADS", "32:Signs", "0:BUILDINGS", "32:Walls"}},
        {"type mask leaves the cell out", [](DRAFT_DIALOG_SETTINGS& s) {
             s.ulFeatureTypeMask = 1u << QXFEATURE_TYPE_Cell;
             s.iShowEmptyGroups = 1;
         }, false, {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "0:BUILDINGS", "32:Walls", "64:Brick"}},
        // the list keeps the previous case's rows
        {"list box off", [](DRAFT_DIALOG_SETTINGS& s) {
             // With the list box switched off the call still returns 0 but leaves the rows alone,
             // so the brick filter has no effect. The expected rows are those of the case just
             // before, which ties this case to its place in the table.
             s.iListBox = 0;
             std::strcpy(s.cStringFilterA, "brick");
             s.iActiveFilter = FEATURELIST_FILTER_Name;
         }, false, {"0:ROADS", "32:Kerb", "32:Signs", "0:-", "0:BUILDINGS", "32:Walls", "64:Brick"}},
    };
    RawItemHdr* box = openDraftInSlot(429, 4, forest->head);
    MSDialog* db = drafts.back();
    // Keeps the slot as the opening left it, with its dialog, number and root, without which the
    // refresh would have nothing to work on.
    const DRAFT_DIALOG_SETTINGS live = gSettings.dialog.draft.dialog[4];
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Each case starts from that copy, so filters of earlier cases do not pile up.
        gSettings.dialog.draft.dialog[4] = live;
        c.setup(gSettings.dialog.draft.dialog[4]);
        // A null root makes the refresh use the one stored in the slot; otherwise the caller's
        // root is listed, here BUILDINGS, the second table.
        EXPECT_EQ(0, draftDialog_refreshListBox(db, 429, c.buildingsOnly ? forest->head->pNext : nullptr, 0, nullptr));
        EXPECT_EQ(c.rows, rowsOf(box));
    }
}

TEST_F(FeatureList, OneWalkRefreshesEveryDraftingList)
{
    // slot 0 has no root to fill from; the walk still reaches slot 1
    RawItemHdr* first = openDraftInSlot(400, 0, nullptr);
    RawItemHdr* second = openDraftInSlot(401, 1, forest->head);
    // Only the second slot is filtered, so its single row also shows that each list is filled with
    // the settings of its own slot.
    std::strcpy(gSettings.dialog.draft.dialog[1].cStringFilterA, "brick");
    gSettings.dialog.draft.dialog[1].iActiveFilter = FEATURELIST_FILTER_Name;
    RawItemHdr* editorBox = openEditor();   // not a Drafting list

    // The refresh has the signature the walk expects and returns 0 for the slot without a root;
    // any other value would end the walk before dialog 401.
    EXPECT_EQ(0, draftDialog_process(draftDialog_refreshListBox, nullptr, 0, nullptr));
    EXPECT_TRUE(rowsOf(first).empty());
    EXPECT_EQ((std::vector<std::string>{"64:Brick"}), rowsOf(second));
    EXPECT_TRUE(rowsOf(editorBox).empty());
    EXPECT_EQ(0, draftDialog_refreshListBox(editor, 1, forest->head, 0, nullptr)) << "no slot: nothing to do";
    EXPECT_TRUE(rowsOf(editorBox).empty());
}

// its title names the tables a load wrote (the table loads' tests)
TEST_F(FeatureList, InitialiseRefillsTheEditorWithItsFilter)
{
    // The call takes no forest as an argument and reads this one; it still belongs to the fixture,
    // which clears the pointer again in TearDown.
    gSettings.featureForest = forest->head;
    EXPECT_EQ(32768, featureTable_initialise()) << "editor closed";

    RawItemHdr* box = openEditor();
    std::strcpy(gSettings.dialog.fte.filter.cStringFilterA, "kerb");
    gSettings.dialog.fte.filter.iFilterType = FEATURELIST_FILTER_Name;
    EXPECT_EQ(0, featureTable_initialise());
    // Groups are kept here, open or closed, even when nothing in them matches; the filter takes
    // out Lamp, Brick and the separator.
    EXPECT_EQ((std::vector<std::string>{"0:ROADS", "32:Kerb", "32:Signs", "0:BUILDINGS", "32:Walls"}), rowsOf(box));
}

TEST_F(FeatureList, SelectedFeatureOfTheLastToolNeedsAFeatureNotAGroup)
{
    gSettings.graphicsMode = true;
    RawItemHdr* box = openEditor();
    fill(box);
    gSettings.dialog.pLastToolDialog = editor;
    EXPECT_EQ(nullptr, featureTable_getSelectedFeature(forest->head));
    // The messages pile up through the test, so the second refusal is looked for at index 1.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"No feature selected.", hostTesting::messageBoxes()[0].text);

    selectRow(box, 2);   // Signs
    EXPECT_EQ(nullptr, featureTable_getSelectedFeature(forest->head));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    EXPECT_EQ(1, hostTesting::messageBoxes()[1].icon);
    EXPECT_EQ(L"The currently selected feature is a group. Groups can not be used with the Find Tool, since they do "
              L"not correlate with actual design file elements.",
              hostTesting::messageBoxes()[1].text);

    // Takes the selection off all eight rows first; otherwise Signs at row 2 would come before
    // Lamp and be refused again.
    mdlDialog_listBoxSelectCells(box, 0, 7, 0, 0, false, false);
    selectRow(box, 4);
    EXPECT_EQ(f("Lamp"), featureTable_getSelectedFeature(forest->head));
    // The count is unchanged, so a successful lookup shows no message.
    EXPECT_EQ(2u, hostTesting::messageBoxes().size());

    // a Drafting dialog showing a tree
    openDraft(1);
    gSettings.dialog.draft.dialog[1].iUseTree = 1;
    // Lamp is still selected in the open editor, so getting Brick below proves that the recorded
    // dialog's tree was asked.
    gSettings.dialog.pLastToolDialog = draft;
    TreeModel* tree = mdlTreeModel_create(1);
    trees.push_back(tree);
    TreeNode* node = mdlTreeNode_addChild(mdlTreeModel_getRootNode(tree), false);
    mdlListCell_setInt64Value(mdlTreeNode_getCellAtIndex(node, 0), static_cast<Int64>(reinterpret_cast<intptr_t>(f("Brick"))));
    mdlDialog_treeSetTreeModelP(draftTree(), tree);
    mdlDialog_treeSelectCells(draftTree(), 0, 0, 0, 0, true, false);
    EXPECT_EQ(f("Brick"), featureTable_getSelectedFeature(forest->head));
}

TEST_F(FeatureList, CreateFromSelectionsCopiesTheSelectedRowsFeatures)
{
    gSettings.featureForest = forest->head;
    RawItemHdr* box = openEditor();
    fill(box);
    Feature* target = featureTable_createList(L"COPY");
    // The new list is not part of the fixture's forest, so it needs an owner of its own that frees
    // it when the test ends.
    std::unique_ptr<Feature, void (*)(Feature*)> owner(target, [](Feature* t) { Forest::freeList(t); });
    // With no row selected the call gives 32768 and adds nothing to the target.
    EXPECT_EQ(32768, featureTable_createFromSelections(target, nullptr, box));
    EXPECT_EQ(nullptr, target->pFirstChild);

    f("Brick")->iFlags |= QXFEATURE_FLAG_Selected;   // stale: not in the list's selection
    // Lamp is selected before Kerb, but the copies come out in row order. Brick, which has the
    // flag but no selected row, is not copied.
    selectRow(box, 4);   // Lamp
    selectRow(box, 1);   // Kerb
    EXPECT_EQ(0, featureTable_createFromSelections(target, nullptr, box));
    EXPECT_EQ("COPY(Kerb,Lamp)", foresttest::chainShape(target));
    // A successful copy also clears the selection in the list box.
    EXPECT_TRUE(selectedRows(box).empty());
}

TEST(FeatureFilter, MatchesOnlyTheFieldsAsked)
{
    Forest forest;
    Feature* kerb = Forest::add(forest.table("ROADS"), "Kerb");
    std::strcpy(kerb->dialog.required.cLevelNameA, "R-KERB-EDGE");
    // The filter matches a part of the text and ignores case, so kerb-e is found in R-KERB-EDGE.
    // The name Kerb does not contain it, and the next check fails for that reason.
    EXPECT_TRUE(feature_matchFilterString(kerb, "kerb-e", FEATURELIST_FILTER_Level));
    EXPECT_FALSE(feature_matchFilterString(kerb, "kerb-e", FEATURELIST_FILTER_Name | FEATURELIST_FILTER_Description));
    EXPECT_TRUE(feature_matchFilterString(kerb, "ER", FEATURELIST_FILTER_Name));
    // An empty string matches nothing here, so a caller that wants every feature must not ask this
    // function with one.
    EXPECT_FALSE(feature_matchFilterString(kerb, "", FEATURELIST_FILTER_Name));
    EXPECT_FALSE(feature_matchFilterString(nullptr, "kerb", FEATURELIST_FILTER_Name));
    EXPECT_FALSE(feature_matchFilterString(kerb, "kerb", FEATURELIST_FILTER_ParentLevel)) << "the root has no level";
}

TEST(DraftDialogAccess, SlotsOutsideTheRangeGiveNothing)
{
    // This test runs without the fixture, so it saves the slot itself. It uses only checks that
    // continue after a failure, so the restoring lines further down are still reached.
    DRAFT_DIALOG_SETTINGS saved = gSettings.dialog.draft.dialog[29];
    gSettings.dialog.draft.dialog[29].iActiveFilter = 5;
    gSettings.dialog.draft.dialog[29].cStringFilterA[0] = 0;
    // The masks are returned as pointers into the settings, so whatever a caller writes through
    // them changes the slot.
    EXPECT_EQ(&gSettings.dialog.draft.dialog[29].ulFeatureFlagMask, draftDialog_getFlagFilterP(29));
    EXPECT_EQ(&gSettings.dialog.draft.dialog[29].ulFeatureTypeMask, draftDialog_getFeatureTypeMaskP(29));
    // An empty filter comes back as null and not as an empty string, although the mode beside it
    // is still reported.
    EXPECT_EQ(nullptr, draftDialog_getFilterString(29)) << "empty";
    EXPECT_EQ(5, draftDialog_getFilterMode(29));
    std::strcpy(gSettings.dialog.draft.dialog[29].cStringFilterA, "kerb");
    EXPECT_STREQ("kerb", draftDialog_getFilterString(29));
    // These are the nearest numbers on either side of the valid slots 0 to 29. The pointers come
    // back null and the mode 0, the value that asks for no field.
    for (int bad : {-1, 30})
    {
        EXPECT_EQ(nullptr, draftDialog_getFlagFilterP(bad));
        EXPECT_EQ(nullptr, draftDialog_getFeatureTypeMaskP(bad));
        EXPECT_EQ(nullptr, draftDialog_getFilterString(bad));
        EXPECT_EQ(0, draftDialog_getFilterMode(bad));
    }
    gSettings.dialog.draft.dialog[29] = saved;
    Int32 menuType = gSettings.dialog.draft.iActiveMenuType;
    gSettings.dialog.draft.iActiveMenuType = 0;
    // Menu type 0, the one that hides short-menu features in the list tests, counts as the draft
    // menu type; 1 does not.
    EXPECT_TRUE(draftDialog_isDraftMenuType());
    gSettings.dialog.draft.iActiveMenuType = 1;
    EXPECT_FALSE(draftDialog_isDraftMenuType());
    gSettings.dialog.draft.iActiveMenuType = menuType;
}

}  // namespace featurelistboxtest
