// The Tools toolbox: the display tool, the Pellowin switch-off, display modes, hiding
// unused features, the Find dialog's border sheets, the pattern tester and raising dialogs.
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "conformCommands.h"
#include "featureCreate.h"
#include "featureListBox.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mainHooks.h"
#include "mainSettingsDescr.h"
#include "mainCommandTable.h"
#include "mainUtility.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlListModel.h"
#include "featureForest.h"
#include "mdlSelect.h"
#include "mdlView.h"
#include "qxDialogMsgBox.h"
#include "tests/common/conformRunFixture.h"
#include "toolsHide.h"
#include "toolsLocate.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "dialogResources.h"
#include "qxStringDynamic.h"
#include "users.h"
#include "comSymbRead.h"
#include "toolsDialog.h"
#include "toolsDisplay.h"
#include "toolsToolbox.h"

namespace toolstoolboxtest {

// Runs the toolbox commands against a small editor dialog, a published settings structure and a
// drawing with a few known elements. The Toolbox fixture attaches the application once, draws a
// second kerb line and closes the dialogs after each test; Borders, HideMode and LevelPickers
// build on it with border sheets, text nodes and list helpers. A typical test fills and selects
// rows in the editor's list, sends a command, runs the host's queue where the command only queued
// its work, and then reads the settings, the display set, the selection or the logs. Modal pickers
// are served by a step pushed before the call that opens them.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {6, 6, 200, 100}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 38820, {6, 110, 20, 14}, L"Filter", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, 38852, {6, 110, 20, 14}, L"Filter off", nullptr, 0, 0, 0, nullptr, 0},
};
// The last number is the count of kEditorItems and has to change when an item is added there.
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 220, 130}, kEditorItems, 3};
// The id 901 is written out again in resources(), in TearDown and in the tests that open this
// dialog, so a new number has to go into all of them.
const DialogBoxRsc kPlain = {901, L"Plain", 0, 0, {0, 0, 100, 60}, nullptr, 0};
// This dialog is made exactly like kPlain; it becomes dockable when the test that uses it calls
// mdlWindow_setDockable.
const DialogBoxRsc kDockable = {902, L"Dockable", 0, 0, {0, 0, 100, 60}, nullptr, 0};

const MdlResourceTable* resources()
{
    // The list is built once and lives as long as the program, because the table below points into
    // its storage. Nothing may be added to it after the table is made.
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), toolsToolbox_resources, toolsToolbox_resources + toolsToolbox_resourceCount);
        all.insert(all.end(), toolsDialog_resources, toolsDialog_resources + toolsDialog_resourceCount);
        all.insert(all.end(), conformCommands_resources, conformCommands_resources + conformCommands_resourceCount);
        all.insert(all.end(), conformDialog_resources, conformDialog_resources + conformDialog_resourceCount);
        all.insert(all.end(), dialogResources_entries, dialogResources_entries + dialogResources_entryCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        all.insert(all.end(), mainCommandTable_resources, mainCommandTable_resources + mainCommandTable_resourceCount);
        // The three dialogs defined above follow the application's own tables, and each entry
        // gives its address and size, so they too need static storage.
        all.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        all.push_back({RTYPE_DialogBox, 901, &kPlain, sizeof kPlain});
        all.push_back({RTYPE_DialogBox, 902, &kDockable, sizeof kDockable});
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Extends the conform fixture with an attached application, a second kerb line and known toolbox
// settings. It is the base of the other fixtures here, so a change to what it draws shifts the
// counts they expect.
class Toolbox : public conformenginetest::CommandsRun
{
public:
    // File position of the second kerb line. Together with the base fixture's kerbLine it gives
    // the two elements that the Kerb tests count on.
    UInt32 kerb2 = 0;

    static void SetUpTestSuite()
    {
        // The test framework calls this once for each suite, and the derived fixtures inherit it,
        // so the application must not be attached again when a later suite starts.
        if (app)
            return;
        app = hostTesting::attachApplication(L"TOOLSTOOLBOXTEST", resources());
        // The application is made current before the hooks, commands and variables are published,
        // so that they are registered for it.
        hostTesting::setCurrentApplication(app);
        mainHooks_publishHooks();
        mainUtility_publishCommands();
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // Dialog items refer to settings by name, so the structure has to be published before a
        // dialog that shows its fields is opened.
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
    }

    void SetUp() override
    {
        CommandsRun::SetUp();
        if (HasFatalFailure())
            return;
        // The line is placed at 9000, with the level and symbology of Kerb, so that the feature
        // has more than one element to show, select or walk through.
        kerb2 = addLine(kerb, 3, 2, 9000);
        // gSettings is global and keeps what an earlier test stored, so the scan limits, the
        // reference option and the single-click options are put back to a known start.
        gSettings.dialog.conform.iClipFence = 0;
        gSettings.dialog.conform.iWindow = 0;
        gSettings.dialog.tools.iDisplayIncludeReferences = 0;
        gSettings.dialog.draft.biShowSingleClickHelp = false;
        gSettings.dialog.draft.biSingleClickActivate = 0;
        hostTesting::clearKeyins();
    }

    void TearDown() override
    {
        // the editor's own hook frees its list; this stand-in editor has none
        ListModel* rows = nullptr;
        // The rows can be reached through the open editor alone, so their pointer is fetched
        // before the loop below closes it.
        if (MSDialog* editor = mdlDialog_find(FTEDIALOG_ID, nullptr))
            rows = mdlDialog_listBoxGetListModelP(
                mdlDialog_itemGetByTypeAndId(editor, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0)->rawItemP);
        for (Int32 id : {FTEDIALOG_ID, TOOLSTOOLBOX_DIALOGID_Display, TOOLSTOOLBOX_DIALOGID_Find, TOOLSDIALOG_ID, 901,
                         902})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlDialog_closeCommandQueue(db);
        hostTesting::closeViewWindows();
        // The dialogs were closed through the command queue, so the closing happens here. The rows
        // are freed afterwards, when no list box shows them any more.
        hostTesting::runQueue();
        mdlDisplaySet_clear();
        if (rows)
            mdlListModel_destroy(rows, true);
        CommandsRun::TearDown();
    }

    // the editor open with its list filled and the Kerb row selected
    RawItemHdr* editorWithKerb()
    {
        MSDialog* db = mdlDialog_open(0, FTEDIALOG_ID);
        EXPECT_NE(nullptr, db);
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0)->rawItemP;
        // The list is filled from the forest first, since a row can't be selected by its feature
        // before it exists.
        featureListBox_update(gSettings.featureForest, list, 0, FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL, nullptr,
                              0, false, false, true, false);
        // The display and find tools take their features from the selected rows, so this selection
        // is what makes the tests work on the kerb lines.
        EXPECT_EQ(0, featureListBox_selectRowByFeature(gSettings.featureForest, featureNamed("Kerb"), false, true, 0,
                                                       false));
        return list;
    }

    // The positions are sorted because the order in which elements joined the selection doesn't
    // matter. Expected lists have to be sorted as well.
    static std::vector<UInt32> selection()
    {
        std::vector<UInt32> out;
        for (const auto& [m, pos] : hostTesting::selection())
            out.push_back(pos);
        std::sort(out.begin(), out.end());
        return out;
    }

    static bool displaySetFlag()
    {
        // The flag is read from view 0, so what the other views show isn't covered by this helper.
        ViewFlags flags;
        EXPECT_EQ(SUCCESS, mdlView_getFlags(&flags, 0));
        return (flags.words[0] & TOOLSDISPLAY_VIEWFLAG_DISPLAYSET) != 0;
    }

    // Boxes are picked by id, so a text that appears in a box of another kind is not found here
    // and the list comes back empty.
    static std::vector<std::wstring> boxes(int id)
    {
        std::vector<std::wstring> out;
        for (const auto& box : hostTesting::messageBoxes())
            if (box.id == id)
                out.push_back(box.text);
        return out;
    }

    // The result points at the events in the host's own log, so it has to be used before the log
    // is cleared or grows.
    static std::vector<const hostTesting::HostEvent*> eventsOf(hostTesting::HostEvent::Kind kind)
    {
        std::vector<const hostTesting::HostEvent*> out;
        for (const auto& e : hostTesting::events())
            if (e.kind == kind)
                out.push_back(&e);
        return out;
    }
};

// Each action works on the two kerb lines of the selected row. Action 0 limits the view to them, 1
// and 3 select them, 4 adds them to the selection and 5 takes them out of it.
TEST_F(Toolbox, DisplayActionsShowHideAndSelectTheChosenFeaturesElements)
{
    editorWithKerb();
    std::vector<UInt32> kerbs = {kerbLine, kerb2};
    std::sort(kerbs.begin(), kerbs.end());
    struct Case
    {
        int                 action;
        std::vector<UInt32> selectedBefore;
        std::vector<UInt32> selectedAfter;
        int                 shown;   // elements in the display set
        bool                flag;
    };
    // The order of the first two cases matters. Action 0 leaves two elements in the display set
    // and the view flag on, and action 1 then expects neither, so it has to clear what the first
    // one showed.
    const Case cases[] = {
        {0, {}, {}, 2, true},                       // only the kerbs shown
        {1, {}, kerbs, 0, false},                   // select
        {3, {}, kerbs, 0, false},                   // select, as 1
        {4, {centreLine}, {}, 0, false},            // add to the selection (filled below)
        {5, {kerbLine, kerb2, centreLine}, {centreLine}, 0, false},   // remove them
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.action);
        // Each case starts from its own selection, as the previous action may have left the kerb
        // lines selected.
        hostTesting::clearSelection();
        for (UInt32 pos : c.selectedBefore)
            mdlSelect_addElement(pos, model, false);
        gSettings.dialog.tools.iDisplayAction = c.action;
        cmd_quillmarsh_tools_display(L"");
        std::vector<UInt32> expected = c.selectedAfter;
        if (c.action == 4)
        {
            // Adding must keep what was selected before, so the centre line stays beside the
            // kerbs. The list is sorted to compare with selection().
            expected = {kerbLine, kerb2, centreLine};
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(expected, selection());
        EXPECT_EQ(c.shown, mdlDisplaySet_getCount());
        EXPECT_EQ(c.flag, displaySetFlag());
    }
}

// Follows one life of the tool: started twice, ended by closing its dialog, then started again and
// ended by the key-in. The two ways of ending must not set each other off.
TEST_F(Toolbox, DisplayToolStartsWithHelpOnceAndEndsWithoutClosingItsDialogTwice)
{
    editorWithKerb();
    // The help is switched on after the fixture switched it off, and single click is active, which
    // together bring up the text. The second start must not repeat it.
    gSettings.dialog.draft.biShowSingleClickHelp = true;
    gSettings.dialog.draft.biSingleClickActivate = 1;
    cmd_quillmarsh_tools_display_start(L"");
    cmd_quillmarsh_tools_display_start(L"");
    EXPECT_EQ((std::vector<std::wstring>{TOOLSTOOLBOX_SINGLECLICK_HELP}), boxes(MSGBOX_OK_97));
    EXPECT_EQ(1, gSettings.dialog.tools.iFindFilterToolActive);
    MSDialog* editor = mdlDialog_find(FTEDIALOG_ID, nullptr);
    auto visible = [editor](Int32 id) {
        return mdlDialog_itemIsVisible(editor, mdlDialog_itemGetByTypeAndId(editor, RTYPE_PushButton, id, 0)->itemIndex);
    };
    // While the tool is active, the Filter off button takes the place of the Filter button; ending
    // the tool swaps them back.
    EXPECT_FALSE(visible(38820));
    EXPECT_TRUE(visible(38852));
    ASSERT_NE(nullptr, mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Display, nullptr));

    // the dialog closed by the user ends the tool once, with "1"
    hostTesting::clearEvents();
    // Closing the dialog queues the end command, so the queue has to run before its events can be
    // counted.
    ASSERT_TRUE(hostTesting::closeDialog(TOOLSTOOLBOX_DIALOGID_Display, ACTIONBUTTON_CANCEL));
    hostTesting::runQueue();
    int ends = 0;
    for (const auto* e : eventsOf(hostTesting::HostEvent::CommandRun))
        if (e->number == TOOLSTOOLBOX_CMD_DisplayEnd)
        {
            ++ends;
            // The argument 1 tells the end command that the dialog is already closing. Typed
            // without an argument, the same command closes the dialog itself, as the last part
            // shows.
            EXPECT_EQ(L"1", e->text);
        }
    EXPECT_EQ(1, ends);
    // A second close event would mean that the end command had closed the dialog once more.
    EXPECT_EQ(1u, eventsOf(hostTesting::HostEvent::DialogClosed).size());
    EXPECT_EQ(0, gSettings.dialog.tools.iFindFilterToolActive);
    EXPECT_TRUE(visible(38820));
    EXPECT_FALSE(visible(38852));

    // the end key-in typed closes the dialog
    cmd_quillmarsh_tools_display_start(L"");
    cmd_quillmarsh_tools_display_end(L"");
    // The end command leaves the closing to the queue, so the dialog is looked up after the queue
    // has run.
    hostTesting::runQueue();
    EXPECT_EQ(nullptr, mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Display, nullptr));
}

// The status is 0 when Pellowin is not loaded, when its mode is off, or when the mode has been
// switched off here. It is 32768 when the variable is undefined, or when the mode is on and
// switching off isn't allowed.
TEST_F(Toolbox, PellowinIsSwitchedOffOrWarnedAbout)
{
    struct Case
    {
        bool         loaded;
        const wchar_t* wysiwyg;   // null: undefined
        bool         switchOff;
        int          status;
        bool         sentOff;
    };
    const Case cases[] = {
        {false, L"1", true, 0, false},
        {true, nullptr, true, 32768, false},
        {true, L"0", true, 0, false},
        {true, L"1", false, 32768, false},
        {true, L"1", true, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.loaded << " " << (c.wysiwyg ? c.wysiwyg : L"-") << " " << c.switchOff);
        // A variable defined by an earlier case would otherwise still be there in the case that
        // needs it undefined.
        hostTesting::resetCfgVars();
        hostTesting::clearEvents();
        hostTesting::clearKeyins();
        MdlDescP pellowin = nullptr;
        if (c.loaded)
        {
            // Attaching makes the new application current, so the test's own one is set back
            // before the check runs.
            pellowin = hostTesting::attachApplication(L"PELLOWIN", nullptr);
            hostTesting::setCurrentApplication(app);
        }
        if (c.wysiwyg)
            hostTesting::defineCfgVar(L"_PELLOWIN_WYSIWYG", c.wysiwyg, CFGVAR_LEVEL_User);
        EXPECT_EQ(c.status, toolsDisplay_checkForPellowin(c.switchOff));
        // The key-in is searched for among all that were sent, so others beside it would not
        // disturb the result.
        bool sent = false;
        for (const auto& k : hostTesting::keyins())
            sent = sent || k.keyin == L"WYSIWYG OFF";
        EXPECT_EQ(c.sentOff, sent);
        const auto centre = eventsOf(hostTesting::HostEvent::MessageCentre);
        // The user is told once when the mode was actually switched off; in the other four cases
        // the message centre has to stay empty.
        EXPECT_EQ(c.sentOff ? 1u : 0u, centre.size());
        if (c.sentOff && !centre.empty())
        {
            EXPECT_EQ(L"Quillmarsh has deactivated Pellowin's WYSIWYG mode", centre[0]->text);
        }
        // Being loaded is what the check looks for, so the application is unloaded before the next
        // case. The current application is then set again.
        if (pellowin)
            hostTesting::unloadApplication(pellowin, 0);
        hostTesting::setCurrentApplication(app);
    }
}

// Pellowin is loaded but its variable is missing, the case in which the check can't tell the mode
// and returns 32768. Starting the tool turns that status into a warning box.
TEST_F(Toolbox, StartingTheDisplayToolWarnsAboutPellowinWithoutItsVariable)
{
    MdlDescP pellowin = hostTesting::attachApplication(L"PELLOWIN", nullptr);
    hostTesting::setCurrentApplication(app);
    hostTesting::resetCfgVars();
    cmd_quillmarsh_tools_display_start(L"");
    EXPECT_EQ((std::vector<std::wstring>{TOOLSTOOLBOX_PELLOWIN_WARNING}), boxes(MSGBOX_OK_119));
    // If it stayed loaded, the tests that follow would get the warning as well whenever they start
    // the display tool.
    hostTesting::unloadApplication(pellowin, 0);
    hostTesting::setCurrentApplication(app);
}

// Exactly one of the three flags may be set after each key-in, and iDisplayMode has to agree with
// it: 0 for flash, 1 for highlight and 2 for select.
TEST_F(Toolbox, DisplayModesAndTheSelectionSetScan)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    conform.iSelectionSet = 0;
    cmd_quillmarsh_tools_displaymode_highlight(L"");
    EXPECT_TRUE(conform.bHighlight && !conform.bSelect && !conform.bFlash);
    EXPECT_EQ(1, conform.iDisplayMode);
    cmd_quillmarsh_tools_displaymode_flash(L"");
    EXPECT_TRUE(!conform.bHighlight && !conform.bSelect && conform.bFlash);
    EXPECT_EQ(0, conform.iDisplayMode);
    // The question of the selection-set scan must not come up for highlight and flash, nor while
    // the scan is off.
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // Select mode would change the very selection that this scan reads, so the command tells the
    // user, turns the scan off and still switches to select.
    conform.iSelectionSet = 1;
    cmd_quillmarsh_tools_displaymode_select(L"");
    EXPECT_EQ((std::vector<std::wstring>{L"The Display mode  'Select'  is not compatible with the Scan By Selection "
                                         L"Set option in the Scan Criteria Setting dialog. The Scan By Selection mode "
                                         L"will now be disabled."}),
              boxes(MSGBOX_OK_97));
    EXPECT_EQ(0, conform.iSelectionSet);
    EXPECT_TRUE(!conform.bHighlight && conform.bSelect && !conform.bFlash);
    EXPECT_EQ(2, conform.iDisplayMode);
}

// Hiding flags each feature without an element in the drawing and leaves its row out of the list.
// Switching off has to clear the flags and bring back every row.
TEST_F(Toolbox, UnusedFeaturesLeaveTheListsAndComeBack)
{
    RawItemHdr* list = editorWithKerb();
    const int   allRows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list));
    auto        flagged = [] {
        int count = 0;
        // The walk over the forest is used for counting only; the callback changes no feature and
        // adds to the count passed through the pointer.
        featureTable_modifyFeatureList(gSettings.featureForest, [](QXLIB_SYMBOLOGYFEATURE* f, void* n) {
            if (f->iFlags & QXFEATURE_FLAG_NotFound)
                ++*static_cast<int*>(n);
            return 0;
        }, &count);
        return count;
    };
    EXPECT_EQ(0, toolsHide_unusedOn());
    EXPECT_EQ(1, gSettings.dialog.tools.display.HideUnusedFeatures);
    EXPECT_EQ(0u, featureNamed("Kerb")->iFlags & QXFEATURE_FLAG_NotFound);   // drawn in the fixture
    const int unused = flagged();
    EXPECT_GT(unused, 0);
    // The list has lost exactly as many rows as there are flagged features, so no row disappears
    // without its flag.
    EXPECT_EQ(allRows - unused, mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)));

    cmd_quillmarsh_tools_hideunused_off(L"");
    EXPECT_EQ(0, gSettings.dialog.tools.display.HideUnusedFeatures);
    EXPECT_EQ(0, flagged());
    EXPECT_EQ(allRows, mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)));
}

// Adds a Plot feature for closed shapes on level FOO and names it as the border sheet, then opens
// the Find dialog. The base drawing already holds one such shape, so navigation starts with a
// single sheet until addSheets brings two more.
class Borders : public Toolbox
{
public:
    // File positions of the added sheets, zero until addSheets is called.
    UInt32 sheet2 = 0, sheet3 = 0;

    void SetUp() override
    {
        Toolbox::SetUp();
        if (HasFatalFailure())
            return;
        auto plot = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        std::strcpy(plot->cNameA, "Plot");
        std::strcpy(plot->cDescrA, "Plot boundary");
        plot->iType = QXFEATURE_TYPE_Shape;
        // The feature matches by element type and level: a shape on FOO is a sheet, whatever its
        // other symbology.
        plot->checks.iElmTypes[SHAPE_ELM] = 1;
        plot->checks.iLevel = 1;
        std::strcpy(plot->required.cLevelNameA, "FOO");
        QXLIB_SYMBOLOGYFEATURE* root = gSettings.featureForest;
        // The tables are the roots of the forest, linked through pNext. The loop stops at the last
        // one, BUILDINGS, which is why the setting below calls the feature BUILDINGS.Plot.
        while (root->pNext)
            root = root->pNext;
        ASSERT_NE(nullptr, feature_addNewUnderFeature(gSettings.featureForest, plot.get(), root, 0));
        // The new feature came in after the list ids were given out, so they are assigned again to
        // include it.
        featureTable_addListIds(gSettings.featureForest);
        // The setting keeps the pointer, which is fine for a literal because it lives as long as
        // the program. The text must not be written to through it.
        gSettings.config.cBorderSheetsPlotShapeP = const_cast<TChar*>(TEXT("BUILDINGS.Plot"));
        mdlDialog_open(0, TOOLSTOOLBOX_DIALOGID_Find);
    }

    // Kept out of SetUp so that a test can also run with the one sheet of the base drawing. The
    // sheets are added in the order in which navigation is expected to reach them.
    void addSheets()
    {
        sheet2 = addShapeAt(200);
        sheet3 = addShapeAt(400);
    }

    UInt32 addShapeAt(double x)
    {
        MSElement el;
        // A square of 100 by 100; the fifth point repeats the first to close it.
        DPoint3d  pts[5] = {{x, 0, 0}, {x + 100, 0, 0}, {x + 100, 100, 0}, {x, 100, 0}, {x, 0, 0}};
        mdlShape_create(&el, nullptr, pts, 5, 0);
        mdlElement_setProperties(&el, &foo, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        return mdlElement_addByModelRef(&el, model);
    }

    // The four buttons share one id, so they can't be looked up by it and are collected by index.
    // The result follows the item order: first, previous, next, last.
    static std::vector<bool> buttons()
    {
        MSDialog*         db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Find, nullptr);
        std::vector<bool> out;
        for (int i = 0; i < mdlDialog_itemGetCount(db); ++i)
        {
            DialogItem* item = mdlDialog_itemGetByIndex(db, i);
            if (item->id == TOOLSTOOLBOX_ITEM_BorderButtons)
                out.push_back(mdlDialog_itemGetEnabledState(db, i));
        }
        return out;
    }
};

// Starting at the first of three sheets, the steps go to each end and past the last one. A further
// next there has to stay on sheet 3 rather than wrap round.
TEST_F(Borders, NavigationThroughThreeSheets)
{
    addSheets();
    const DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    struct Step
    {
        void (*command)(const MSWChar*);
        const char*       shown;
        std::vector<bool> buttons;   // first, previous, next, last
    };
    const Step steps[] = {
        {cmd_quillmarsh_tools_border_first, "1 of 3", {false, false, true, true}},
        {cmd_quillmarsh_tools_border_next, "2 of 3", {true, true, true, true}},
        {cmd_quillmarsh_tools_border_last, "3 of 3", {true, true, false, false}},
        {cmd_quillmarsh_tools_border_next, "3 of 3", {true, true, false, false}},
        {cmd_quillmarsh_tools_border_previous, "2 of 3", {true, true, true, true}},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.shown);
        s.command(L"");
        EXPECT_STREQ(s.shown, find.cDisplayStringA);
        // At the first sheet the two backward buttons are disabled, at the last the two forward
        // ones, and in the middle all four are usable.
        EXPECT_EQ(s.buttons, buttons());
        EXPECT_EQ(3, find.iTotalFeatureCount);
    }
    EXPECT_STREQ("Plot", find.cFeatureNameA);
    EXPECT_STREQ("Plot boundary", find.cFeatureDescriptionA);
    EXPECT_STREQ("BUILDINGS", find.cFeatureGroupsA);
    std::wstring text;
    ASSERT_TRUE(hostTesting::getItemValue(&text, TOOLSTOOLBOX_DIALOGID_Find, RTYPE_MLText,
                                          CONFORMCOMMANDS_ITEM_BorderText));
    EXPECT_EQ(0u, text.find(L"Model: "));
    // The last step was a previous from sheet 3, so the text has to carry the id of the second
    // sheet.
    EXPECT_NE(std::wstring::npos, text.find(L"Element ID: " + std::to_wstring(idAt(sheet2))));
    EXPECT_NE(std::wstring::npos, text.find(L"Found "));
}

// The commands are tested above; this test covers the link from each button to its own key-in.
TEST_F(Borders, NavigationButtonsSendTheirKeyins)
{
    addSheets();
    MSDialog* db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Find, nullptr);
    ASSERT_NE(nullptr, db);
    std::vector<int> indexes;   // first, previous, next, last
    for (int i = 0; i < mdlDialog_itemGetCount(db); ++i)
        if (mdlDialog_itemGetByIndex(db, i)->id == TOOLSTOOLBOX_ITEM_BorderButtons)
            indexes.push_back(i);
    ASSERT_EQ(4u, indexes.size());
    struct Press
    {
        int         button;
        const char* shown;
    };
    // The order is chosen so that each press changes the sheet: last gives 3, first 1, next 2 and
    // previous 1. A button without effect or with a wrong key-in would show in the text.
    const Press presses[] = {{3, "3 of 3"}, {0, "1 of 3"}, {2, "2 of 3"}, {1, "1 of 3"}};
    for (const Press& p : presses)
    {
        SCOPED_TRACE(p.button);
        ASSERT_EQ(SUCCESS, mdlDialog_pushButtonPress(db, indexes[p.button]));
        // A press only queues the key-in, so the display string changes when the queue has run.
        hostTesting::runQueue();
        EXPECT_STREQ(p.shown, gSettings.dialog.feature.find.cDisplayStringA);
    }
}

// With one sheet each command ends where it began. The stored index counts from 0, while the text
// shown to the user counts from 1.
TEST_F(Borders, OneSheetKeepsEveryMoveOnIt)
{
    const DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    for (auto command : {cmd_quillmarsh_tools_border_first, cmd_quillmarsh_tools_border_next,
                         cmd_quillmarsh_tools_border_last, cmd_quillmarsh_tools_border_previous})
    {
        command(L"");
        EXPECT_EQ(0, find.iCurrentFeatureCount);
        EXPECT_STREQ("1 of 1", find.cDisplayStringA);
        EXPECT_EQ((std::vector<bool>{false, false, false, false}), buttons());
    }
}

TEST_F(Borders, ExpandAndShrinkOnlyWithTheFocusSizeTheDialog)
{
    MSDialog* db = mdlDialog_find(TOOLSTOOLBOX_DIALOGID_Find, nullptr);
    ASSERT_NE(nullptr, db);
    // The size commands act on the Find dialog only while it has the focus, so it is brought to
    // the front first.
    mdlWindow_show(db);
    auto size = [db] {
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // Both corners belong to the window, so one is added to their difference to get the size.
        // It is then converted from pixels to dialog units.
        return std::pair<int, int>(mdlDialog_toDCoord(db, extent.corner.x - extent.origin.x + 1),
                                   mdlDialog_toDCoord(db, extent.corner.y - extent.origin.y + 1));
    };
    cmd_quillmarsh_tools_find_shrink(L"");
    EXPECT_FALSE(gSettings.dialog.feature.find.biExpanded);
    // The width stays at 330 in both states; shrinking and expanding move the height between 108
    // and 264.
    EXPECT_EQ(std::make_pair(330, 108), size());
    cmd_quillmarsh_tools_find_expand(L"");
    EXPECT_TRUE(gSettings.dialog.feature.find.biExpanded);
    EXPECT_EQ(std::make_pair(330, 264), size());

    // another dialog has the focus: nothing changes
    mdlWindow_show(mdlDialog_open(0, 901));
    cmd_quillmarsh_tools_find_shrink(L"");
    EXPECT_TRUE(gSettings.dialog.feature.find.biExpanded);
}

// Each case fills in the tester's items as a user would, runs the test and reads the result text.
// The hints have to be there whatever the outcome.
TEST_F(Toolbox, PatternTesterPassesFailsOrShowsTheCompilersError)
{
    cmd_quillmarsh_tools_patterntest(L"");
    ASSERT_NE(nullptr, mdlDialog_find(DIALOGID_ToolSettings, nullptr));
    struct Case
    {
        int          level;
        const wchar_t* pattern;
        const wchar_t* text;
        const char*  result;   // null: the compiler's error text
    };
    // Level 1 treats the pattern as wildcards, levels 4 and 5 as a regular expression. The open
    // bracket is a group that is not closed, so it can't be compiled and the result holds an error
    // text.
    const Case cases[] = {
        {1, L"A*", L"ABC", "Pass"},
        {1, L"A*", L"XBC", "Fail"},
        {1, L"a*", L"ABC", "Pass"},   // wildcards ignore case
        {4, L"(", L"ABC", nullptr},
        {4, L"^a", L"ABC", "Fail"},   // expressions do not
        {5, L"^A.C$", L"ABC", "Pass"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern);
        // The level is set before the rest because changing it clears the result, as the end of
        // this test shows.
        ASSERT_TRUE(hostTesting::setItemValue(DIALOGID_ToolSettings, RTYPE_OptionButton, TOOLSTOOLBOX_ITEM_PatternLevel,
                                              std::to_wstring(c.level)));
        ASSERT_TRUE(hostTesting::setItemValue(DIALOGID_ToolSettings, RTYPE_MLText, TOOLSTOOLBOX_ITEM_Pattern, c.pattern));
        ASSERT_TRUE(hostTesting::setItemValue(DIALOGID_ToolSettings, RTYPE_MLText, TOOLSTOOLBOX_ITEM_PatternText, c.text));
        cmd_quillmarsh_tools_patterntest_run(L"");
        const std::string result = gSettings.dialog.tools.regex.Result;
        if (c.result)
            EXPECT_EQ(c.result, result);
        else
        {
            // The exact error text is left open; it just has to be there and differ from both
            // verdicts.
            EXPECT_NE("Fail", result);
            EXPECT_NE("Pass", result);
            EXPECT_FALSE(result.empty());
        }
        std::wstring hints;
        ASSERT_TRUE(hostTesting::getItemValue(&hints, DIALOGID_ToolSettings, RTYPE_MLText, TOOLSTOOLBOX_ITEM_PatternHints));
        EXPECT_FALSE(hints.empty());
    }
    // a change of level clears the result
    ASSERT_TRUE(hostTesting::setItemValue(DIALOGID_ToolSettings, RTYPE_OptionButton, TOOLSTOOLBOX_ITEM_PatternLevel,
                                          L"2"));
    EXPECT_STREQ("", gSettings.dialog.tools.regex.Result);
}

// Of a plain dialog, a dockable one and a view window, the command may raise the first alone. The
// other two keep their order to each other.
TEST_F(Toolbox, OnlyPlainDialogsAreBroughtToTheFront)
{
    MSDialog* plain = mdlDialog_open(0, 901);
    MSDialog* dockable = mdlDialog_open(0, 902);
    ASSERT_TRUE(plain && dockable);
    mdlWindow_setDockable(dockable, true);
    MSWindow* view = hostTesting::openViewWindow(0);
    // Other windows may be open as well, so the walk keeps just the three of this test, in the
    // host's order.
    auto order = [&] {
        std::vector<MSWindow*> out;
        for (MSWindow* w = mdlWindow_getNext(nullptr); w; w = mdlWindow_getNext(w))
            if (w == plain || w == dockable || w == view)
                out.push_back(w);
        return out;
    };
    ASSERT_EQ((std::vector<MSWindow*>{plain, dockable, view}), order());
    cmd_quillmarsh_tools_dialogstofront(L"");
    // The front window comes last in this walk: plain moves from the first place to the last and
    // the other two move up.
    EXPECT_EQ((std::vector<MSWindow*>{dockable, view, plain}), order());
    EXPECT_FALSE(mdlWindow_isDialogBox(view));
}

} // namespace toolstoolboxtest

namespace toolstoolboxtest {

// Adds text nodes to the drawing for the tests of complex elements. A node is built as a
// descriptor with the node as its header and one text inside.
class HideMode : public Toolbox
{
public:
    // a text node holding one text, as the fixture's labels are made
    UInt32 addTextNode(const wchar_t* chars)
    {
        // The text is first drawn as an element of its own, because that gives it the usual level
        // and symbology, and is then read back as the node's component.
        const UInt32 single = addText(chars, text);
        MSElement    label;
        EXPECT_EQ(SUCCESS, mdlElement_read(&label, model, single));
        // The loose text has to go once it has been read, or it would match the Label feature
        // beside the node and disturb the count.
        EXPECT_EQ(SUCCESS, mdlElement_deleteByModelRef(single, model));
        MSElement node;
        DPoint3d  at{5, 5, 0};
        EXPECT_EQ(SUCCESS, mdlTextNode_create(&node, nullptr, &at, nullptr, 0, 1.5));
        mdlElement_setProperties(&node, &text, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        MSElementDescr* dscr = nullptr;
        EXPECT_EQ(SUCCESS, mdlElmdscr_new(&dscr, nullptr, &node));
        mdlElmdscr_appendElement(dscr, &label);
        const UInt32 pos = mdlElmdscr_add(dscr);
        // The descriptor is this function's own and is freed after it has been added; the returned
        // position refers to the copy in the file.
        mdlElmdscr_freeAll(&dscr);
        return pos;
    }
};

// The matches go into the display set and the view flag comes on. Whether they also end up
// selected depends on the Conform dialog's select mode, so both settings of it are tried.
TEST_F(HideMode, OnlyTheMatchesAreShown)
{
    gSettings.dialog.conform.bSelect = false;
    EXPECT_EQ(0, toolsHide_showMatchingFeatures(featureNamed("Kerb"), model, false, 0));
    EXPECT_EQ(2, mdlDisplaySet_getCount());
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(displaySetFlag());
    EXPECT_TRUE(eventsOf(hostTesting::HostEvent::MessageCentre).empty());

    // with select on the matches stay selected
    toolsDisplay_clearDisplaySet(0, true, false);
    gSettings.dialog.conform.bSelect = true;
    toolsHide_showMatchingFeatures(featureNamed("Kerb"), model, false, 0);
    std::vector<UInt32> kerbs = {kerbLine, kerb2};
    std::sort(kerbs.begin(), kerbs.end());
    EXPECT_EQ(kerbs, selection());
}

// The text inside a text node matches Label but can't be put on display apart from its node. Such
// components are counted, and the count goes into a single warning.
TEST_F(HideMode, ComponentsThatCannotBeShownAreCounted)
{
    gSettings.config.bCheckComplexComponents = 1;
    QXLIB_SYMBOLOGYFEATURE* labels = featureNamed("Label");
    // Label is made to accept text nodes too, so that the search goes into the complex element at
    // all.
    labels->dialog.checks.iElmTypes[TEXT_NODE_ELM] = 1;
    const wchar_t* const expected[] = {L"One component element cannot be displayed by Quillmarsh",
                                       L"2 component elements cannot be displayed by Quillmarsh"};
    // Each pass adds one more node and leaves the earlier one in the drawing, so the first pass
    // reports one component and the second two, which covers both wordings.
    for (const wchar_t* brief : expected)
    {
        SCOPED_TRACE(brief);
        addTextNode(L"Side St");
        hostTesting::clearEvents();
        toolsDisplay_clearDisplaySet(0, true, false);
        toolsHide_showMatchingFeatures(labels, model, false, 0);
        const auto centre = eventsOf(hostTesting::HostEvent::MessageCentre);
        ASSERT_EQ(1u, centre.size());
        EXPECT_EQ(brief, centre[0]->text);
        EXPECT_EQ(UInt64(OUTPUTMESSAGE_PRIORITY_Warning), centre[0]->number);
        EXPECT_EQ(OUTPUTMESSAGE_ALERT_Balloon, centre[0]->value);
    }
}

// The first toggle shows what matches the element in the Conform dialog, and the second brings the
// whole drawing back. iHideMode holds which of the two comes next.
TEST_F(HideMode, TogglingShowsTheShownElementsMatchesAndBack)
{
    // the Conform dialog shows the first kerb line
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    MSElementDescr*              dscr = nullptr;
    ASSERT_TRUE(mdlElmdscr_read(&dscr, kerbLine, model, 0, nullptr));
    // The symbology is read from the element the way the dialog would have it, since the toggle
    // works from this record and not from the feature list.
    ASSERT_EQ(QX_SUCCESS, qxSymb_readFromElement(dscr, &dscr->el, kerbLine, model, &conform.elementSymbology));
    mdlElmdscr_freeAll(&dscr);
    conform.iHideMode = 0;
    conform.bSelect = false;
    // An element is selected beforehand to show that switching on also empties the selection.
    mdlSelect_addElement(centreLine, model, false);

    EXPECT_EQ(0, toolsHide_toggle());
    EXPECT_EQ(1, conform.iHideMode);
    EXPECT_EQ(2, mdlDisplaySet_getCount());   // the two thin kerb lines
    EXPECT_TRUE(displaySetFlag());
    EXPECT_TRUE(selection().empty());

    EXPECT_EQ(0, toolsHide_toggle());
    EXPECT_EQ(0, conform.iHideMode);
    EXPECT_EQ(0, mdlDisplaySet_getCount());
    EXPECT_FALSE(displaySetFlag());
}

// A user without the edit right can choose just the tables listed in the user's settings. The
// rows, their state and the stored text are all read while the picker is open.
TEST_F(Toolbox, FeatureTablePickerLocksRowsAndStoresTheChoice)
{
    DICTIONARY_SETTINGS_PICKERS& picker = gSettings.dialog.pickers;
    gSettings.currentUser.iRights = 0;   // cannot edit the standard
    // The name is in small letters while the row says BUILDINGS, so the comparison has to ignore
    // case. For this user it is the listed table whose row is enabled.
    std::strcpy(gSettings.currentUser.cLockedTablesA, "buildings");
    MSWChar* tables = nullptr;
    qxStringDynamic_addW(&tables, L"ROADS");
    std::vector<std::wstring> names;
    std::vector<bool>         enabled, selected;
    // The picker is modal and returns after it has been closed, so the step that works in it is
    // pushed before the call. What it captures by reference is still alive then.
    hostTesting::pushModalStep(DIALOGID_FeatureTables, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, FEATURETABLES_ITEM_List, 0)->rawItemP;
        StringList* rows = mdlDialog_listBoxGetStrListP(list);
        for (long row = 0; rows && row < mdlStringList_size(rows); ++row)
        {
            MSWChar* name = nullptr;
            mdlStringList_getMember(&name, nullptr, rows, row);
            names.push_back(name);
            enabled.push_back(mdlDialog_listBoxCellIsEnabled(list, int(row), 0));
            selected.push_back(mdlDialog_listBoxCellIsSelected(list, int(row), 0));
        }
        const int buildings = int(std::find(names.begin(), names.end(), L"BUILDINGS") - names.begin());
        const int roads = int(std::find(names.begin(), names.end(), L"ROADS") - names.begin());
        ASSERT_TRUE(hostTesting::selectRow(DIALOGID_FeatureTables, RTYPE_ListBox, FEATURETABLES_ITEM_List, buildings));
        // selectRow acts like a click and drops the earlier selection, so ROADS, which was
        // selected on opening, has to be added again.
        mdlDialog_listBoxSelectCells(list, roads, roads, 0, 0, true, false);
        hostTesting::closeDialog(DIALOGID_FeatureTables, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, dialog_browseForFeatureTables(&tables, gSettings.config.cDisciplinesDirW, 1, L"Example",
                                                        L"Tables"));
    // The loop below would pass without checking anything if the list were empty, so at least the
    // two tables have to be there.
    ASSERT_GE(names.size(), 2u);
    for (size_t i = 0; i < names.size(); ++i)
    {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(names[i] == L"BUILDINGS", bool(enabled[i]));
        EXPECT_EQ(names[i] == L"ROADS", bool(selected[i]));
    }
    EXPECT_STREQ(L"BUILDINGS,ROADS", tables);   // in the rows' order
    // The picker's own copy of the choice must not outlive the dialog; the result is the caller's
    // string, freed below.
    EXPECT_EQ(nullptr, picker.pFeatureTables);
    qxStringDynamic_freeW(&tables);
}

TEST_F(Toolbox, FeatureTablePickerDoubleClickPressesOk)
{
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    MSWChar* tables = nullptr;
    hostTesting::pushModalStep(DIALOGID_FeatureTables, [](MSDialog*) {
        // The last argument makes it a double click. The step doesn't close the dialog itself, so
        // the call returns only if the double click presses OK.
        hostTesting::selectRow(DIALOGID_FeatureTables, RTYPE_ListBox, FEATURETABLES_ITEM_List, 0, true);
    });
    ASSERT_EQ(QX_SUCCESS, dialog_browseForFeatureTables(&tables, gSettings.config.cDisciplinesDirW, 1, L"Example",
                                                        L"Tables"));
    EXPECT_NE(nullptr, tables);
    qxStringDynamic_freeW(&tables);
}

// The colour, weight and style lists share one form: the text is turned into selected rows on
// opening, and the rows are turned back into text on OK.
TEST_F(Toolbox, RangePickerListsShowAndStoreRanges)
{
    struct Case
    {
        int (*pick)(char*, size_t, int);
        Int32            dialog, list;
        const char*      before;
        int              shownRow;
        std::vector<int> chosen;
        const char*      after;
    };
    // Neighbouring rows are joined: 1, 2, 3 and 5 become 1-3,5. The row shown on opening lies
    // inside a range of the old text, such as 200 in 200-201, or is a single value like 7.
    const Case cases[] = {
        {dialog_getColourRanges, DIALOGID_ColourRanges, COLOURRANGES_ITEM_List, "7,200-201", 200, {1, 2, 3, 5},
         "1-3,5"},
        {dialog_getWeightRanges, DIALOGID_WeightRanges, WEIGHTRANGES_ITEM_List, "0-2", 1, {4, 30, 31}, "4,30-31"},
        {dialog_getStyleRanges, DIALOGID_StyleRanges, STYLERANGES_ITEM_List, "7", 7, {0, 1, 2, 6}, "0-2,6"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.after);
        char ranges[512];
        std::strcpy(ranges, c.before);
        bool shown = false;
        hostTesting::pushModalStep(c.dialog, [&](MSDialog* db) {
            RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, c.list, 0)->rawItemP;
            shown = mdlDialog_listBoxCellIsSelected(list, c.shownRow, 0);
            // The first row is clicked, which replaces the old selection; the others are added to
            // it. That is why nothing of the old text is left in the result.
            ASSERT_TRUE(hostTesting::selectRow(c.dialog, RTYPE_ListBox, c.list, c.chosen[0]));
            for (int row : c.chosen)
                mdlDialog_listBoxSelectCells(list, row, row, 0, 0, true, false);
            hostTesting::closeDialog(c.dialog, ACTIONBUTTON_OK);
        });
        ASSERT_EQ(QX_SUCCESS, c.pick(ranges, sizeof ranges, 0));
        EXPECT_TRUE(shown);
        EXPECT_STREQ(c.after, ranges);
    }
}

// The walk visits both kerb lines in file order and then gives 0 when there is no further one.
// Another first starts again from the beginning.
TEST_F(Toolbox, FindFirstAndNextWalkTheChosenFeaturesElements)
{
    editorWithKerb();
    // Find takes its features from the dialog used last, so the editor with the selected Kerb row
    // is named as that dialog.
    gSettings.dialog.pLastToolDialog = mdlDialog_find(FTEDIALOG_ID, nullptr);
    gSettings.dialog.prompts.disabled.iDisplayConformingElms = 1;   // no conforming prompts
    gSettings.dialog.viewReport.biDontShowConformingElms = false;
    std::vector<UInt32> found;
    auto step = [&](void (*command)(const MSWChar*)) {
        command(L"");
        // The position left behind by each command is recorded, with 0 standing for no element
        // found.
        found.push_back(gSettings.conformRun.position.unmatchedFilePos);
    };
    EXPECT_EQ(0, toolsFind_initialise());
    step(cmd_quillmarsh_tools_find_first);
    step(cmd_quillmarsh_tools_find_next);
    step(cmd_quillmarsh_tools_find_next);
    EXPECT_EQ((std::vector<UInt32>{kerbLine, kerb2, 0}), found);
    step(cmd_quillmarsh_tools_find_first);   // from the start again
    EXPECT_EQ(kerbLine, found.back());
    // The editor is closed in TearDown, while the settings remain, so the pointer is cleared here
    // to keep a later test from following it.
    gSettings.dialog.pLastToolDialog = nullptr;
}


// Covers the Tools dialog on its own, without the editor. Its toggle and the key-in have to reach
// the same setting and refill the same list.
TEST_F(Toolbox, ToolsDialogOpensOnceAndItsListFollowsHidingUnusedFeatures)
{
    cmd_quillmarsh_dialog_tools(L"");
    MSDialog* tools = toolsDialog_getDialogP();
    ASSERT_NE(nullptr, tools);
    RawItemHdr* list = toolsDialog_getListBoxP();
    ASSERT_NE(nullptr, list);
    const int allRows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list));
    EXPECT_GT(allRows, 0);

    // a second key-in raises the open dialog instead of opening another
    mdlDialog_open(0, 901);
    // The plain dialog has to be in front now, or finding the Tools dialog there afterwards would
    // prove nothing.
    ASSERT_NE(tools, hostTesting::frontWindow());
    cmd_quillmarsh_dialog_tools(L"");
    EXPECT_EQ(tools, toolsDialog_getDialogP());
    EXPECT_EQ(tools, hostTesting::frontWindow());

    // no editor or Drafting list: the Tools list alone is enough to hide and show again
    ASSERT_EQ(nullptr, dialog_getFTEorDraftListBox(nullptr));
    ASSERT_TRUE(hostTesting::setItemValue(TOOLSDIALOG_ID, RTYPE_ToggleButton, TOOLSDIALOG_ITEM_HideUnused, L"1"));
    EXPECT_EQ(1, gSettings.dialog.tools.display.HideUnusedFeatures);
    EXPECT_EQ(0u, featureNamed("Kerb")->iFlags & QXFEATURE_FLAG_NotFound);
    const int shown = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list));
    // Some rows have to go and some have to stay, since the drawing has elements for part of the
    // features.
    EXPECT_LT(shown, allRows);
    EXPECT_GT(shown, 0);
    cmd_quillmarsh_tools_hideunused_off(L"");
    EXPECT_EQ(allRows, mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(list)));
    std::wstring value;
    // The key-in changed the setting from outside the dialog, so the toggle has to be brought up
    // to date as well.
    ASSERT_TRUE(hostTesting::getItemValue(&value, TOOLSDIALOG_ID, RTYPE_ToggleButton, TOOLSDIALOG_ITEM_HideUnused));
    EXPECT_EQ(L"0", value);
}

// The three toggles behave as one choice. Turning one on has to turn the other two off, in the
// settings and in the dialog.
TEST_F(Toolbox, ToolsDialogModeTogglesKeepOneDisplayMode)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    conform.iSelectionSet = 0;
    cmd_quillmarsh_tools_displaymode_flash(L"");
    cmd_quillmarsh_dialog_tools(L"");
    struct Case
    {
        Int32 toggle;
        bool  flash, highlight, select;
        int   mode;
    };
    // Flash is active at the start, so each case turns on a toggle that is off at that moment; the
    // last one returns to flash.
    const Case cases[] = {
        {TOOLSDIALOG_ITEM_Highlight, false, true, false, 1},
        {TOOLSDIALOG_ITEM_Select, false, false, true, 2},
        {TOOLSDIALOG_ITEM_Flash, true, false, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.toggle);
        ASSERT_TRUE(hostTesting::setItemValue(TOOLSDIALOG_ID, RTYPE_ToggleButton, c.toggle, L"1"));
        EXPECT_EQ(c.flash, bool(conform.bFlash));
        EXPECT_EQ(c.highlight, bool(conform.bHighlight));
        EXPECT_EQ(c.select, bool(conform.bSelect));
        EXPECT_EQ(c.mode, conform.iDisplayMode);
        for (Int32 other : {TOOLSDIALOG_ITEM_Flash, TOOLSDIALOG_ITEM_Highlight, TOOLSDIALOG_ITEM_Select})
        {
            std::wstring value;
            ASSERT_TRUE(hostTesting::getItemValue(&value, TOOLSDIALOG_ID, RTYPE_ToggleButton, other));
            EXPECT_EQ(other == c.toggle ? L"1" : L"0", value) << other;
        }
    }

    // a selection-set scan leaves the select mode disabled from the dialog's opening on
    mdlDialog_closeCommandQueue(toolsDialog_getDialogP());
    conform.iSelectionSet = 1;
    cmd_quillmarsh_dialog_tools(L"");
    MSDialog* tools = toolsDialog_getDialogP();
    ASSERT_NE(nullptr, tools);
    EXPECT_FALSE(mdlDialog_itemGetEnabledState(
        tools, mdlDialog_itemGetByTypeAndId(tools, RTYPE_ToggleButton, TOOLSDIALOG_ITEM_Select, 0)->itemIndex));
    // The settings outlive the test, so the scan option is switched off again by hand.
    conform.iSelectionSet = 0;
}

// Adds two helpers for the modal pickers: rowNames reads the rows of a list and rowOf finds one by
// name.
class LevelPickers : public Toolbox
{
public:
    static std::vector<std::wstring> rowNames(RawItemHdr* list, std::vector<bool>* selected = nullptr,
                                              int column = 0)
    {
        std::vector<std::wstring> out;
        ListModel*                rows = mdlDialog_listBoxGetListModelP(list);
        for (int row = 0; rows && row < mdlListModel_getRowCount(rows); ++row)
        {
            // The first column is read by its value and the others by the text they display. A
            // cell without text gives an empty string, so the result keeps one entry for each row.
            ListCell*      cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(rows, row), column);
            const MSWChar* text = column == 0 ? mdlListCell_getStringValue(cell) : mdlListCell_getDisplayText(cell);
            out.push_back(text ? text : L"");
            if (selected)
                selected->push_back(mdlDialog_listBoxCellIsSelected(list, row, 0));
        }
        return out;
    }

    // A name that isn't there gives names.size(), one past the last row, so callers compare with
    // the size before they use the result as a row.
    static int rowOf(const std::vector<std::wstring>& names, const wchar_t* name)
    {
        return int(std::find(names.begin(), names.end(), name) - names.begin());
    }
};

// The first part selects from names, adds a row and checks text, counts and marks. The second
// closes the picker untouched and expects the text to come back as it was.
TEST_F(LevelPickers, LevelNamesListShowsTheModelsLevelsAndStoresTheChoice)
{
    LevelId spare = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"SPARE", 20, &spare));   // nothing drawn on it
    MSWChar* levels = nullptr;
    // The text has small letters and a blank after the comma, and both names still have to find
    // their rows.
    qxStringDynamic_addW(&levels, L"kerb, CL");
    const UInt8 markUsed[4] = {0, 0, 0, 1};
    std::vector<std::wstring> names, marks;
    std::vector<bool>         selected;
    hostTesting::pushModalStep(DIALOGID_LevelNames, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, LEVELNAMES_ITEM_List, 0)->rawItemP;
        names = rowNames(list, &selected);
        marks = rowNames(list, nullptr, 3);
        const int doors = rowOf(names, L"DOORS");
        ASSERT_LT(doors, int(names.size()));
        // The row is added without a click, so KERB and CL, selected on opening, stay selected.
        mdlDialog_listBoxSelectCells(list, doors, doors, 0, 0, true, false);
        hostTesting::closeDialog(DIALOGID_LevelNames, ACTIONBUTTON_OK);
    });
    // The counts start at -1, a value the picker can't return, so an output left unset would be
    // noticed.
    int chosen = -1, total = -1;
    ASSERT_EQ(QX_SUCCESS, dialog_getLevelNames(&levels, model, markUsed, &chosen, &total));
    for (const wchar_t* name : {L"KERB", L"CL", L"DOORS", L"TEXT", L"FOO", L"SPARE"})
        EXPECT_LT(rowOf(names, name), int(names.size())) << name;
    for (size_t row = 0; row < names.size(); ++row)
        EXPECT_EQ(names[row] == L"KERB" || names[row] == L"CL", bool(selected[row])) << names[row];
    EXPECT_EQ(L" ", marks[rowOf(names, L"KERB")]);   // drawn on in the fixture
    EXPECT_EQ(L"", marks[rowOf(names, L"SPARE")]);
    EXPECT_STREQ(L"KERB,CL,DOORS", levels);             // in the rows' order
    EXPECT_EQ(3, chosen);
    EXPECT_EQ(int(names.size()), total);
    EXPECT_EQ(rowOf(names, L"KERB"), gSettings.dialog.pickers.iLevelFirstSelected);

    // closed unchanged: a pattern no row holds stays
    qxStringDynamic_freeW(&levels);
    qxStringDynamic_addW(&levels, L"D*,TEXT");
    hostTesting::pushModalStep(DIALOGID_LevelNames,
                               [](MSDialog*) { hostTesting::closeDialog(DIALOGID_LevelNames, ACTIONBUTTON_OK); });
    ASSERT_EQ(QX_SUCCESS, dialog_getLevelNames(&levels, model, nullptr, &chosen, &total));
    EXPECT_STREQ(L"D*,TEXT", levels);
    // D* is not taken as a pattern by this list and selects no row, so TEXT alone is counted
    // although the text names two entries.
    EXPECT_EQ(1, chosen);
    qxStringDynamic_freeW(&levels);
}

// Here, unlike in the level names list, a pattern does select rows: DO* shows DOORS. Once the user
// changes a row, the text is written again from the rows and the pattern is gone.
TEST_F(LevelPickers, LevelMapAppliesNamesToTheDisplayMaskAndReadsItBack)
{
    struct Case
    {
        const wchar_t*            before;
        std::vector<std::wstring> shown;    // rows selected on opening
        std::vector<std::wstring> toggle;   // rows the user flips
        const wchar_t*            after;
    };
    // In the first case KERB is flipped off and TEXT on, which leaves DOORS,TEXT. The second flips
    // nothing and keeps its pattern, whose small letters still match TEXT.
    const Case cases[] = {
        {L"KERB,DO*", {L"KERB", L"DOORS"}, {L"KERB", L"TEXT"}, L"DOORS,TEXT"},
        {L"t?xt", {L"TEXT"}, {}, L"t?xt"},   // unchanged: the stored text stays
        {L"", {}, {L"FOO"}, L"FOO"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.before);
        MSWChar levels[512];
        std::wcscpy(levels, c.before);
        std::vector<std::wstring> shown;
        hostTesting::pushModalStep(DIALOGID_LevelMap, [&](MSDialog* db) {
            RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, LEVELMAP_ITEM_List, 0)->rawItemP;
            std::vector<bool> selected;
            const std::vector<std::wstring> names = rowNames(list, &selected);
            for (size_t row = 0; row < names.size(); ++row)
                if (selected[row])
                    shown.push_back(names[row]);
            for (const std::wstring& name : c.toggle)
            {
                const int row = rowOf(names, name.c_str());
                ASSERT_LT(row, int(names.size()));
                // The new state is the opposite of the one read on opening, so a name listed twice
                // in one case would not flip back.
                mdlDialog_listBoxSelectCells(list, row, row, 0, 0, !selected[row], false);
            }
            hostTesting::closeDialog(DIALOGID_LevelMap, ACTIONBUTTON_OK);
        });
        ASSERT_EQ(QX_SUCCESS, dialog_getLevelMap(levels, 0));
        EXPECT_EQ(c.shown, shown);
        EXPECT_STREQ(c.after, levels);
        EXPECT_EQ(nullptr, gSettings.dialog.pickers.pLevelMask);   // freed with the list
    }
}

// The list has the standard styles 0 to 7 and after them the named styles of the file the level
// belongs to. The old text 1,4 has to select exactly these two rows.
TEST_F(LevelPickers, StyleListHoldsTheLevelModelsStylesAndStoresStandardRanges)
{
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 12, L"DASHY", nullptr, 0));
    char ranges[512] = "1,4";
    std::vector<std::wstring> rows;
    std::vector<bool>         selected;
    hostTesting::pushModalStep(DIALOGID_StyleRanges, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, STYLERANGES_ITEM_List, 0)->rawItemP;
        // Inside this step the name model means the list's rows and hides the fixture's design
        // model.
        ListModel*  model = mdlDialog_listBoxGetListModelP(list);
        for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
        {
            rows.push_back(mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), 0)));
            selected.push_back(mdlDialog_listBoxCellIsSelected(list, row, 0));
        }
        // the named style counts for nothing in the ranges
        ASSERT_TRUE(hostTesting::selectRow(DIALOGID_StyleRanges, RTYPE_ListBox, STYLERANGES_ITEM_List, 2));
        for (int row : {3, 8})
            mdlDialog_listBoxSelectCells(list, row, row, 0, 0, true, false);
        hostTesting::closeDialog(DIALOGID_StyleRanges, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, dialog_getStyleRanges(ranges, sizeof ranges, int(kerb)));   // the mode names the level
    EXPECT_EQ((std::vector<std::wstring>{L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"DASHY"}), rows);
    EXPECT_EQ((std::vector<bool>{false, true, false, false, true, false, false, false, false}), selected);
    EXPECT_STREQ("2-3", ranges);
}

// The level exists in an attached file alone, so its styles have to come from there. Both files
// get a named style, and the one that appears tells which file was read.
TEST_F(LevelPickers, StyleListOfALevelOnlyAReferenceHoldsShowsThatFilesStyles)
{
    DgnFileP refFile = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&refFile, (dir / "styles.dgn").wstring().c_str(), false));
    DgnModelRefP refRoot = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&refRoot, refFile, 0));
    LevelId refLevel = 0;
    // Levels are created until one has an id that the drawing doesn't know, with 50 attempts at
    // most. The fatal check after the loop covers the case that none was found.
    for (int n = 0; n < 50 && (refLevel == 0 || mdlLevel_isValid(model, refLevel) == SUCCESS); ++n)
        ASSERT_EQ(SUCCESS, mdlLevel_create(refRoot, (L"R" + std::to_wstring(n)).c_str(), 300 + n, &refLevel));
    ASSERT_NE(SUCCESS, mdlLevel_isValid(model, refLevel)) << "the level must be the reference's alone";
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(refFile, DGNTABLE_LineStyle, 21, L"REFDASH", nullptr, 0));
    // The style has to be on disk and the file object released before the drawing attaches the
    // file by its name.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(refFile));
    mdlDgnFileObj_free(&refFile);
    DgnModelRefP ref = nullptr;
    ASSERT_EQ(SUCCESS, mdlRefFile_attach(&ref, model, L"styles.dgn", nullptr, L"Styles", nullptr, 1.0, 0));
    // DASHY would stand in the same row 8 if the list took the drawing's styles, so a wrong choice
    // of file can't go unnoticed.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_LineStyle, 12, L"DASHY", nullptr, 0));

    std::wstring lastRow;
    hostTesting::pushModalStep(DIALOGID_StyleRanges, [&](MSDialog* db) {
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, STYLERANGES_ITEM_List, 0)->rawItemP;
        ListModel*  rows = mdlDialog_listBoxGetListModelP(list);
        // Nine rows are required before the last one is read: the eight standard styles and the
        // one from the reference.
        ASSERT_EQ(9, mdlListModel_getRowCount(rows));
        lastRow = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(rows, 8), 0));
        hostTesting::closeDialog(DIALOGID_StyleRanges, ACTIONBUTTON_CANCEL);
    });
    char ranges[512] = "";
    // The step cancels, because here just the content of the list matters; a cancelled picker
    // reports an error.
    EXPECT_EQ(QX_ERROR, dialog_getStyleRanges(ranges, sizeof ranges, int(refLevel)));
    EXPECT_EQ(L"REFDASH", lastRow);   // not the drawing's DASHY
}

// Find keeps the dialog it was started from and the one before it. A dialog that has been closed
// must not stay in either place, since its pointer would no longer lead to a window.
TEST_F(Toolbox, FindRemembersItsStartDialogsUntilTheyClose)
{
    const DICTIONARY_SETTINGS_FEATURE_FIND& find = gSettings.dialog.feature.find;
    RawItemHdr* list = editorWithKerb();
    MSDialog*   editor = mdlDialog_find(FTEDIALOG_ID, nullptr);
    // With no last dialog recorded, Find has to fall back on the open editor and its list.
    gSettings.dialog.pLastToolDialog = nullptr;
    EXPECT_EQ(0, toolsFind_initialise());
    EXPECT_EQ(editor, find.pStartDialog);   // the editor's list
    EXPECT_EQ(nullptr, find.pPreviousStartDialog);

    MSDialog* plain = mdlDialog_open(0, 901);
    gSettings.dialog.pLastToolDialog = plain;
    EXPECT_EQ(0, toolsFind_initialise());
    EXPECT_EQ(plain, find.pStartDialog);
    // A start from another dialog moves the earlier one to the second place instead of losing it.
    EXPECT_EQ(editor, find.pPreviousStartDialog);

    // closing a dialog: the next tool start forgets it
    ListModel* rows = mdlDialog_listBoxGetListModelP(list);
    mdlDialog_closeCommandQueue(editor);
    hostTesting::runQueue();
    mdlListModel_destroy(rows, true);
    // Identify is used here as any tool start would be; what counts is that it drops the closed
    // editor and leaves the plain dialog, which is still open.
    toolsLocate_identify();
    EXPECT_EQ(plain, find.pStartDialog);
    EXPECT_EQ(nullptr, find.pPreviousStartDialog);
    EXPECT_EQ(plain, gSettings.dialog.pLastToolDialog);

    mdlDialog_closeCommandQueue(plain);
    hostTesting::runQueue();
    toolsLocate_identify();
    // After the second dialog is closed too, both the start dialog and the last tool dialog have
    // to be empty.
    EXPECT_EQ(nullptr, find.pStartDialog);
    EXPECT_EQ(nullptr, gSettings.dialog.pLastToolDialog);
}

} // namespace toolstoolboxtest
