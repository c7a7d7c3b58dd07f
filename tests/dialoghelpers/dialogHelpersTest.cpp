// The shared dialog helpers: pickers hand their value through the bound settings field and
// back only on OK, level-range texts by mode, list-box columns sharing a new width, the
// browsers' start folders, the About picture's file and the focus tracker.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "common/forestFixture.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "draftDialog.h"
#include "featureListBox.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingDlg.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxStringDynamic.h"
#include "qxTypes.h"

namespace dialoghelperstest {

namespace fs = std::filesystem;

// The ids here belong to this test alone, while the editor and Drafting boxes below reuse the
// product's own ids. Any new id must differ from those in kBoxes, since resources() drops an
// application dialog whose id matches one of them.
const Int32 kListDialog = 7101;    // a list box 36806 at (10, 20)
const Int32 kAboutDialog = 7102;   // the About picture item
// The two tracked dialogs carry the focus hook and kUntracked carries none. kUntracked also has no
// items, so the resize test uses it as a dialog without a list box.
const Int32 kTrackedA = 7103, kTrackedB = 7104, kUntracked = 7105;
const Int32 kPictureItem = 7110;

// The left edge at 10 enters the resize test's figures: a dialog of width 246 leaves the list 246
// - 22 = 224 units, that is 10 on the left and 12 on the right.
const DialogItemRsc kListItems[] = {
    {RTYPE_ListBox, DIALOG_DEFAULT_LISTBOX, {10, 20, 100, 48}, L"Rows", nullptr, 0, 0, 0, nullptr, 0}};
const DialogItemRsc kAboutItems[] = {
    {RTYPE_Generic, kPictureItem, {0, 0, 3, 2}, nullptr, nullptr, HOOKID_AboutPicture, 0, 0, nullptr, 0}};
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 60}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogItemRsc kDraftItems[] = {
    {RTYPE_ListBox, DRAFTDIALOG_LISTBOX, {5, 5, 200, 60}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
// The number that closes each row is the count of the item array before it and must change with
// that array. The boxes with no items pass a null array and 0.
const DialogBoxRsc kBoxes[] = {
    {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1},
    {DRAFTDIALOG_FIRST_ID, L"Drafting", 0, 0, {0, 0, 300, 200}, kDraftItems, 1},
    {kListDialog, L"List", 0, 0, {0, 0, 400, 300}, kListItems, 1},
    {kAboutDialog, L"About", HOOKID_AboutDialog, 0, {0, 0, 100, 100}, kAboutItems, 1},
    {kTrackedA, L"Tracked A", HOOKID_TrackFocus, 0, {0, 0, 100, 100}, nullptr, 0},
    {kTrackedB, L"Tracked B", HOOKID_TrackFocus, 0, {0, 0, 100, 100}, nullptr, 0},
    {kUntracked, L"Untracked", 0, 0, {0, 0, 100, 100}, nullptr, 0},
};

// Builds the resource table on the first call and hands out the same one afterwards. The table
// points into the static vector, and the vector's dialog entries point at kBoxes, so nothing may
// be added to the vector once the table exists: a reallocation would leave the table with a
// dangling pointer.
const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        // The copy leaves the application's own table as it is. Entries of other types stay even
        // if their id equals one in kBoxes, because the filter tests the type before the id.
        std::vector<MdlResourceEntry> all(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        /* these stand-ins replace the product's dialogs of the same ids */
        std::erase_if(all, [](const MdlResourceEntry& e) {
            return e.type == RTYPE_DialogBox &&
                   std::any_of(std::begin(kBoxes), std::end(kBoxes), [&e](const DialogBoxRsc& box) { return box.id == e.id; });
        });
        for (const DialogBoxRsc& box : kBoxes)
            all.push_back({RTYPE_DialogBox, box.id, &box, sizeof box});
        return all;
    }();
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

/* a 3 x 2 RGB PNG */
const unsigned char kPng[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x03,
    0x00, 0x00, 0x00, 0x02, 0x08, 0x02, 0x00, 0x00, 0x00, 0x12, 0x16, 0xf1, 0x4d, 0x00, 0x00, 0x00, 0x17, 0x49, 0x44, 0x41,
    0x54, 0x78, 0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xc0, 0x00, 0xc1, 0x5c, 0x22, 0x72, 0x1a, 0x46, 0x36, 0x6e, 0x01, 0x51, 0x00,
    0x33, 0x59, 0x04, 0xc0, 0xe4, 0x24, 0x98, 0xcb, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
/* the start of a JPEG, which the stand-in does not decode */
const unsigned char kJpeg[] = {0xff, 0xd8, 0xff, 0xe0, 0x00, 0x10, 0x4a, 0x46, 0x49, 0x46, 0x00};

class DialogHelpers : public ::testing::Test
{
protected:
    // googletest calls this once for each suite that uses the fixture, so it runs for
    // DialogHelpers and again for LevelStrings. The static app pointer makes the second call
    // return at once, and the application is attached and its hooks are published a single time.
    static void SetUpTestSuite()
    {
        if (app)
            return;
        app = hostTesting::attachApplication(L"DIALOGHELPERSTEST", resources());
        ASSERT_EQ(SUCCESS, mainHooks_publishHooks());
        // Dialog items reach their settings through expressions that name gSettings. The variable
        // has to be published in a symbol set visible to dialog boxes before a test opens a
        // picker, or the item texts would have no field to read or write.
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
    }
    // Configuration variables, queued dialog steps and recorded drawings live in the host and
    // outlast a test, so each test starts by resetting them.
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::resetCfgVars();
        hostTesting::clearScript();
        hostTesting::clearPictureDrawings();
    }
    // Closes whichever dialog is first until none is left. Asking for index 0 again each time
    // works because a closed dialog drops out of the list; counting an index upwards would skip
    // dialogs as the rest move down.
    void TearDown() override
    {
        while (MSDialog* db = mdlDialog_getByIndex(0))
            mdlWindow_close(db, 0);
        hostTesting::clearScript();
        hostTesting::resetCfgVars();
    }

    // Shared by both suites, and also the mark that the set-up has been done. The temp folder
    // below is an ordinary member, so each test gets its own.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder temp;
};

/* ---- the pickers ---- */

struct RangePicker
{
    const char* name;
    // The arguments are the text buffer, which serves as input and output, the buffer's size in
    // bytes, and an int that this test passes as 4 or 0.
    int (*pick)(char*, size_t, int);
    Int32 dialog;
    Int32 textItem;
    char* field;
};

// Runs the same checks on the three pickers, which differ in their function, dialog and text item.
// The picker's name is added to each failure message, since a line number alone would not tell
// which pass of the loop failed.
TEST_F(DialogHelpers, RangePickersCutTheirInputAndTheCallersCopy)
{
    DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
    const RangePicker pickers[] = {
        {"colours", dialog_getColourRanges, DIALOGID_ColourRanges, COLOURRANGES_ITEM_Text, p.cColourRangesA},
        {"weights", dialog_getWeightRanges, DIALOGID_WeightRanges, WEIGHTRANGES_ITEM_Text, p.cWeightRangesA},
        {"styles", dialog_getStyleRanges, DIALOGID_StyleRanges, STYLERANGES_ITEM_Text, p.cStyleRangesA},
    };
    for (const RangePicker& picker : pickers)
    {
        // 600 characters go in as 511; what comes back fits the caller's 100
        std::string given(600, '1');
        // The buffer really holds 601 bytes, although the picker is told 100. The size therefore
        // limits what is written back, not what is read: 511 characters reach the dialog, and of
        // the 511 typed there 99 and a terminator return.
        std::vector<char> ranges(given.begin(), given.end());
        ranges.push_back(0);
        std::wstring shown;
        // A step has to be queued before the call that opens the dialog, because the picker does
        // not return until its dialog is closed. The step runs inside that call, so capturing
        // locals by reference is sound.
        hostTesting::pushModalStep(picker.dialog, [&](MSDialog*) {
            hostTesting::getItemValue(&shown, picker.dialog, RTYPE_Text, picker.textItem);
            hostTesting::setItemValue(picker.dialog, RTYPE_Text, picker.textItem, std::wstring(511, L'2'));
            hostTesting::closeDialog(picker.dialog, ACTIONBUTTON_OK);
        });
        ASSERT_EQ(QX_SUCCESS, picker.pick(ranges.data(), 100, 4)) << picker.name;
        EXPECT_EQ(std::wstring(511, L'1'), shown) << picker.name;
        EXPECT_EQ(std::string(99, '2'), ranges.data()) << picker.name;

        // a cancel keeps the caller's text, whatever was typed
        hostTesting::pushModalStep(picker.dialog, [&](MSDialog*) {
            hostTesting::setItemValue(picker.dialog, RTYPE_Text, picker.textItem, L"3-4");
            hostTesting::closeDialog(picker.dialog, ACTIONBUTTON_CANCEL);
        });
        // The size passed here is the true size of the array. A refused result must leave the
        // three characters alone even though "3-4" would have fitted.
        char kept[16] = "1,2";
        EXPECT_EQ(QX_ERROR, picker.pick(kept, sizeof kept, 0)) << picker.name;
        EXPECT_STREQ("1,2", kept) << picker.name;
        EXPECT_EQ(QX_ERROR, picker.pick(nullptr, 10, 0)) << picker.name;
    }
}

// A wide choice of colours in the list is compacted from all its numbers, not from a cut list.
TEST_F(DialogHelpers, AWideColourChoiceKeepsEveryColour)
{
    // The step picks rows in two blocks and leaves out row 201, so the expected text has exactly
    // one gap. An assertion that fails in here leaves the lambda only, not the test.
    hostTesting::pushModalStep(DIALOGID_ColourRanges, [](MSDialog* db) {
        ASSERT_TRUE(hostTesting::selectRow(DIALOGID_ColourRanges, RTYPE_ListBox, COLOURRANGES_ITEM_List, 0));
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, COLOURRANGES_ITEM_List, 0)->rawItemP;
        // The sixth argument selects the cells, and with false as the last one earlier selections
        // stay: rows 0-200 are still chosen after the second call adds 202-255.
        mdlDialog_listBoxSelectCells(list, 0, 200, 0, 0, true, false);
        mdlDialog_listBoxSelectCells(list, 202, 255, 0, 0, true, false);
        hostTesting::closeDialog(DIALOGID_ColourRanges, ACTIONBUTTON_OK);
    });
    // Written out one by one, the 255 chosen numbers take 655 digits and 254 commas, 909
    // characters, which is more than this buffer holds. The compacted form needs 13.
    char ranges[512] = "";
    ASSERT_EQ(QX_SUCCESS, dialog_getColourRanges(ranges, sizeof ranges, 0));
    EXPECT_STREQ("0-200,202-255", ranges);
}

TEST_F(DialogHelpers, LevelMapComesBackOnlyOnOk)
{
    // One buffer serves both calls. The first replaces "1-3" with the typed names, and the second,
    // which is cancelled, must leave those names and not bring back the older text.
    MSWChar levels[512] = L"1-3";
    hostTesting::pushModalStep(DIALOGID_LevelMap, [](MSDialog*) {
        hostTesting::setItemValue(DIALOGID_LevelMap, RTYPE_Text, LEVELMAP_ITEM_Text, L"Walls,Doors");
        hostTesting::closeDialog(DIALOGID_LevelMap, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, dialog_getLevelMap(levels, 1));
    EXPECT_STREQ(L"Walls,Doors", levels);
    EXPECT_EQ(QX_ERROR, dialog_getLevelMap(levels, 1));   // no step: the dialog cancels
    EXPECT_STREQ(L"Walls,Doors", levels);
}

/* ---- level-range texts ---- */

class LevelStrings : public DialogHelpers
{
protected:
    // Gives each test a new design file with three levels of known code and visibility. The base
    // set-up comes first because it makes the application current, and the model can be fetched
    // only after the file has been made active.
    void SetUp() override
    {
        DialogHelpers::SetUp();
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "levels.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        // the new file's own levels are hidden in the active view, so that only these show
        LevelIterator* it = mdlLevelIterator_create(model);
        for (LevelId id = mdlLevelIterator_getFirst(it); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(it))
            ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model, tcb->lstvw, id, false));
        mdlLevelIterator_free(&it);
        // Walls (10) and Doors (11) are shown and Text (5) is hidden. The displayed levels
        // therefore read "10-11", while a range that covers code 5 also counts Text.
        for (auto [name, code, shown] : {std::tuple{L"Walls", 10u, true}, {L"Doors", 11u, true}, {L"Text", 5u, false}})
        {
            LevelId id = 0;
            ASSERT_EQ(SUCCESS, mdlLevel_create(model, name, code, &id));
            ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model, tcb->lstvw, id, shown));
        }
    }
    // Closes the design file before the base class closes the dialogs and resets the host. The
    // file and model members must not be used after this.
    void TearDown() override
    {
        mdlSystem_closeDesignFile();
        DialogHelpers::TearDown();
    }
    DgnFileP     file = nullptr;
    DgnModelRefP model = nullptr;
};

// Mode 0 builds the text from the displayed levels, mode 1 takes every level, and mode 2 keeps the
// given text and counts the levels it matches. Another mode is refused.
TEST_F(LevelStrings, EachModeGivesItsTextAndCounts)
{
    // Far exists for the long-range case. It is hidden so that it does not turn up in the text for
    // displayed levels, which must stay "10-11".
    LevelId far = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Far", 150, &far));
    ASSERT_EQ(SUCCESS, mdlView_setLevelDisplay(model, tcb->lstvw, far, false));
    // The total is counted here and not written as a constant, because a new design file brings
    // levels of its own besides the four made by the test.
    int existing = 0;
    {
        LevelIterator* it = mdlLevelIterator_create(model);
        for (LevelId id = mdlLevelIterator_getFirst(it); id != LEVEL_NULL_ID; id = mdlLevelIterator_getNext(it))
            ++existing;
        mdlLevelIterator_free(&it);
    }
    ASSERT_GE(existing, 3);
    struct Case
    {
        const char*    what;
        int            mode;
        const MSWChar* text;
        const MSWChar* expected;   // null: any text, all levels selected
        int            selected;
    };
    // In "5,Doors,99" the number 5 finds Text and the name finds Doors, while 99 finds nothing, so
    // 2 are selected and the text still comes back whole. In "1-200" the first 100 numbers reach
    // codes 5, 10 and 11, which gives 3; Far at 150 is not reached.
    const Case cases[] = {
        {"displayed in the active view", 0, nullptr, L"10-11", 2},
        {"all levels", 1, nullptr, nullptr, existing},
        {"the text as given", 2, L"5,Doors,99", L"5,Doors,99", 2},
        // the check reads 100 items and stops: code 150 lies past them
        {"a long range", 2, L"1-200", L"1-200", 3},
    };
    for (const Case& c : cases)
    {
        MSWChar out[64] = L"";
        // Starting from -1, which is no possible count, shows up a call that succeeds without
        // filling in the counts.
        int selected = -1, total = -1;
        ASSERT_EQ(QX_SUCCESS, dialog_levelStringSetByMode(model, out, c.mode, c.text, 64, &selected, &total)) << c.what;
        if (c.expected)
        {
            EXPECT_STREQ(c.expected, out) << c.what;
        }
        EXPECT_EQ(c.selected, selected) << c.what;
        EXPECT_EQ(existing, total) << c.what;
        // the counts are optional
        EXPECT_EQ(QX_SUCCESS, dialog_levelStringSetByMode(model, out, c.mode, c.text, 64, nullptr, nullptr)) << c.what;
    }
    // Mode 3 is unknown, so the call must fail before it writes: the buffer keeps its text. The
    // last check passes no output buffer with a valid mode, which is an error as well.
    MSWChar untouched[8] = L"keep";
    EXPECT_EQ(QX_ERROR, dialog_levelStringSetByMode(model, untouched, 3, L"1", 8, nullptr, nullptr));
    EXPECT_STREQ(L"keep", untouched);
    EXPECT_EQ(QX_ERROR, dialog_levelStringSetByMode(model, nullptr, 1, nullptr, 8, nullptr, nullptr));
}

// Follows one text through the picker. Numbers are turned into names before the dialog shows them,
// the step reduces the choice to Walls, and the caller's string is replaced on OK or left as given
// on cancel.
TEST_F(LevelStrings, LevelNamesPickerTurnsNumbersIntoNamesAndHandsBackTheChoice)
{
    LevelId textId = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_getIdFromName(&textId, model, LEVEL_NULL_ID, L"Text"));
    LevelId byCode = 0;
    // A number is tried as a level code first and as an id only if no level has that code. Were
    // the id of Text also a code, the id case would show another level's name, so this condition
    // is checked before the cases run.
    ASSERT_NE(SUCCESS, mdlFileLevelCache_getIdFromCode(&byCode, mdlModelRef_getDgnFile(model), textId, false))
        << "the id of Text must be no level code for the id case";
    const std::wstring textIdText = std::to_wstring(textId);
    struct Case
    {
        const char*    what;
        const MSWChar* given;
        std::wstring   shown;
    };
    const Case cases[] = {
        {"codes of the model", L"10-11", L"Walls,Doors"},
        {"ids when no level has that code", textIdText.c_str(), L"Text"},
        {"names stay", L"Doors,Text", L"Doors,Text"},
    };
    // The step compares these four bytes with the copy in the settings, which shows that the
    // options reach the dialog unchanged and in the same order.
    const UInt8 options[4] = {4, 1, 0, 1};
    for (const Case& c : cases)
    {
        // The string is a heap string reached through its pointer, because the picker may replace
        // it with one of another length. It starts as null, and the test frees it after each use.
        MSWChar* levels = nullptr;
        qxStringDynamic_addW(&levels, c.given);
        std::wstring shown;
        int rowCount = 0;
        hostTesting::pushModalStep(DIALOGID_LevelNames, [&](MSDialog* db) {
            DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
            // The text is copied while the dialog is open, so the later check does not depend on
            // the settings string still being there. The test for null is needed because a
            // std::wstring must not be built from a null pointer.
            shown = p.pLevelNames ? p.pLevelNames : L"(none)";
            EXPECT_EQ(model, p.pLevelModel);
            EXPECT_EQ(0, std::memcmp(options, p.levelListOptions, 4));
            // the user keeps Walls alone
            RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, LEVELNAMES_ITEM_List, 0)->rawItemP;
            ListModel*  rows = mdlDialog_listBoxGetListModelP(list);
            rowCount = mdlListModel_getRowCount(rows);
            // Visits each row and sets its state explicitly: Walls is selected and the others are
            // cleared. This gives one selected row whatever the picker had preselected, as the
            // last argument leaves the other rows alone.
            for (int row = 0; row < rowCount; ++row)
            {
                const MSWChar* name =
                    mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(rows, row), 0));
                mdlDialog_listBoxSelectCells(list, row, row, 0, 0, name && std::wstring(name) == L"Walls", false);
            }
            hostTesting::closeDialog(DIALOGID_LevelNames, ACTIONBUTTON_OK);
        });
        // The selected count must be 1, for Walls, and the total must equal the rows seen in the
        // list. That is at least 3, since hidden levels such as Text are listed too.
        int selected = -1, total = -1;
        ASSERT_EQ(QX_SUCCESS, dialog_getLevelNames(&levels, model, options, &selected, &total)) << c.what;
        EXPECT_EQ(c.shown, shown) << c.what;
        EXPECT_STREQ(L"Walls", levels) << c.what;
        EXPECT_EQ(1, selected) << c.what;
        EXPECT_EQ(rowCount, total) << c.what;
        EXPECT_GE(rowCount, 3) << c.what;

        // cancelled: the caller's text as it was, numbers and all
        qxStringDynamic_freeW(&levels);
        // The string is freed first so that it holds the given text and nothing else. No step is
        // queued for the next call, so the dialog cancels and "10-11" must come back as "10-11",
        // not as the names.
        qxStringDynamic_addW(&levels, c.given);
        EXPECT_EQ(QX_ERROR, dialog_getLevelNames(&levels, model, options, nullptr, nullptr)) << c.what;
        EXPECT_STREQ(c.given, levels) << c.what;
        qxStringDynamic_freeW(&levels);
    }
}

/* ---- small helpers ---- */

TEST_F(DialogHelpers, NoListBoxRowNamesWhatTheRowIsFor)
{
    // The argument is placed between "row" and the full stop. With null the phrase and the space
    // before it both drop out, so the text reads "row." and not "row .".
    const std::pair<const MSWChar*, std::wstring> cases[] = {
        {L"to edit", L"Please select a listbox row to edit. before continuing."},
        {nullptr, L"Please select a listbox row. before continuing."},
    };
    for (const auto& [what, expected] : cases)
    {
        // Clearing inside the loop keeps the first case's message out of the second case's count.
        // Other kinds of event may be recorded as well, hence the filter on MessageBox.
        hostTesting::clearEvents();
        dialog_noListBoxRow(what);
        std::vector<std::wstring> boxes;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageBox)
                boxes.push_back(e.text);
        ASSERT_EQ(1u, boxes.size());
        EXPECT_EQ(expected, boxes[0]);
    }
}

// The search goes by a fixed order of dialogs, not by which was opened first. With none of them
// open the result is null.
TEST_F(DialogHelpers, LevelListOfTheFirstOpenLevelDialog)
{
    EXPECT_EQ(nullptr, dialog_getListBoxFromLevelList());
    // Weights is opened before colours on purpose: if the helper took the oldest dialog, the next
    // check would find the weight list. The level map is opened last and still wins over both.
    MSDialog* weights = mdlDialog_open(0, DIALOGID_WeightRanges);
    MSDialog* colours = mdlDialog_open(0, DIALOGID_ColourRanges);
    ASSERT_TRUE(weights && colours);
    // the colour dialog comes before the weight dialog whichever opened first
    EXPECT_EQ(mdlDialog_itemGetByTypeAndId(colours, RTYPE_ListBox, COLOURRANGES_ITEM_List, 0)->rawItemP,
              dialog_getListBoxFromLevelList());
    MSDialog* levelMap = mdlDialog_open(0, DIALOGID_LevelMap);
    EXPECT_EQ(mdlDialog_itemGetByTypeAndId(levelMap, RTYPE_ListBox, LEVELMAP_ITEM_List, 0)->rawItemP,
              dialog_getListBoxFromLevelList());
}

TEST_F(DialogHelpers, TextFileFillsTheListBox)
{
    const fs::path file = temp.path() / "rows.txt";
    // The comment line must not become a row, so three lines give two rows and Doors is row 1,
    // counted from 0. The comma passed to the import splits each line into the two columns.
    std::ofstream(file) << "# comment\nWalls,10\nDoors,11\n";
    MSDialog* db = mdlDialog_open(0, kListDialog);
    RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DIALOG_DEFAULT_LISTBOX, 0)->rawItemP;
    // The model is made by the test and attached before the import, which adds its rows to the
    // list's model. Its two columns match the two fields of a line.
    ListModel* model = mdlListModel_create(2);
    mdlDialog_listBoxSetListModelP(list, model, 2);
    ASSERT_EQ(QX_SUCCESS, dialog_listBoxImportTextFile(file.wstring().c_str(), list, L",", nullptr, true));
    ASSERT_EQ(2, mdlListModel_getRowCount(model));
    EXPECT_STREQ(L"Doors", mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, 1), 0)));
    EXPECT_EQ(QX_ERROR, dialog_listBoxImportTextFile((temp.path() / "none.txt").wstring().c_str(), list, L",",
                                                     nullptr, true));
    // The list lets go of the model before the model is destroyed. The dialog stays open until
    // TearDown, and its list must not point at freed memory until then.
    mdlDialog_listBoxSetListModelP(list, nullptr, 1);
    mdlListModel_destroy(model, true);
}

/* ---- list-box columns ---- */

struct ResizeCase
{
    const char*                        what;
    int                                width;     // dialog units: the list is width - 22 wide
    // A heading is set for each entry, counted from column 0, so the list may be empty or give one
    // text for each column.
    std::vector<std::wstring>          headings;  // empty: none
    std::vector<std::vector<std::wstring>> rows;
    // The resulting widths in column order. The length of this vector is also taken as the number
    // of columns, so each entry in rows must have at least that many cells.
    std::vector<int>                   expected;
};

// Text widths: 6 units a lower-case letter, so n letters want 6n + 12 with the margin.
TEST_F(DialogHelpers, ResizedListShareColumnWidthsByWhatTheyWant)
{
    // With 6n + 12 these texts want 36, 24, 48, 132 and 252 units, in the order they are declared.
    const std::wstring a4 = L"aaaa", a2 = L"aa", a6 = L"aaaaaa", a20(20, L'a'), a40(40, L'a');
    // A column that wants less than its share keeps what it wants and gives up the rest. In the
    // second case 36 is the mean of 24 and 48, and 200 - 36 - 132 = 32 is left, 16 for each
    // column. In the third the narrow column gives up 64, so the other gets 164 of the 252 it
    // wants. In the heading case the first column keeps 62, more than the 18 its cell wants, and
    // the other gets 138.
    const ResizeCase cases[] = {
        // the width to share is 246 - 10 - 12 - 24 = 200, 100 a column
        {"both fit their shares: equal shares", 246, {}, {{a4, a4}, {a4, a4}}, {100, 100}},
        {"the narrow one gives what the wide one wants, the rest is spread", 246, {},
         {{a2, a20}, {a6, a20}}, {36 + 16, 132 + 16}},
        {"the wide one gets no more than is given", 246, {}, {{a4, a40}}, {36, 100 + 64}},
        {"a heading wider than the cells counts", 246, {L"Description", L""}, {{L"a", a40}}, {62, 138}},
        // 303 to share, 101 a column: 71 given to two, 35 each, the odd one is not split
        {"shares are whole units", 349, {}, {{L"aaa", a40, a40}}, {30, 136, 136}},
    };
    for (const ResizeCase& c : cases)
    {
        MSDialog* db = mdlDialog_open(0, kListDialog);
        ASSERT_NE(nullptr, db) << c.what;
        RawItemHdr* list = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DIALOG_DEFAULT_LISTBOX, 0)->rawItemP;
        const long columns = long(c.expected.size());
        // The string list is flat and filled row by row: the cell at row r and column col has
        // index r * columns + col. With 2 columns the first cell of row 1 is member 2.
        StringListP strings = mdlStringList_create(long(c.rows.size()) * columns, 0);
        for (size_t r = 0; r < c.rows.size(); ++r)
            for (long col = 0; col < columns; ++col)
                mdlStringList_setMember(strings, long(r) * columns + col, c.rows[r][size_t(col)].c_str(), nullptr);
        ASSERT_EQ(SUCCESS, mdlDialog_listBoxSetStrListP(list, strings, int(columns))) << c.what;
        for (size_t h = 0; h < c.headings.size(); ++h)
            mdlDialog_listBoxSetColumnTitle(list, int(h), c.headings[h].c_str());

        // 4 rows of 1.17 x 28 pixels below the item's top at 40 pixels
        ASSERT_EQ(QX_SUCCESS, dialog_resizeListBox(db, nullptr, c.width, 40 + 4 * 33)) << c.what;
        std::vector<int> widths;
        for (long col = 0; col < columns; ++col)
            widths.push_back(mdlDialog_listBoxGetColumnWidth(list, int(col)));
        EXPECT_EQ(c.expected, widths) << c.what;
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DIALOG_DEFAULT_LISTBOX, 0);
        EXPECT_EQ(c.width - 22, item->extent.width) << c.what;
        EXPECT_EQ(4 * HOST_LIST_ROW_HEIGHT, item->extent.height) << c.what;

        // Detach, destroy, then close: the list must not hold the strings when they are freed, and
        // the next case opens the dialog again with no widths left over from this one.
        mdlDialog_listBoxSetStrListP(list, nullptr, 1);
        mdlStringList_destroy(strings);
        mdlWindow_close(db, 0);
    }
    EXPECT_EQ(QX_ERROR, dialog_resizeListBox(nullptr, nullptr, 200, 200));
    MSDialog* other = mdlDialog_open(0, kUntracked);
    EXPECT_EQ(QX_ERROR, dialog_resizeListBox(other, nullptr, 200, 200));   // no list box 36806
}

// The picker copies its arguments to the settings, opens its dialog and on OK gives the caller the
// string found there. The step checks the first half and plays the user for the second.
TEST_F(DialogHelpers, FeatureTablePickerByStoreKind)
{
    MSWChar* tables = nullptr;
    qxStringDynamic_addW(&tables, L"ROADS");
    hostTesting::pushModalStep(DIALOGID_FeatureTables, [](MSDialog*) {
        DICTIONARY_SETTINGS_PICKERS& p = gSettings.dialog.pickers;
        EXPECT_STREQ(L"ROADS", p.pFeatureTables);
        EXPECT_EQ(1, p.iTableStoreKind);
        EXPECT_STREQ(L"/standards/civil", p.cTableStore);
        EXPECT_STREQ(L"Civil", p.cTableDiscipline);
        // The step replaces the settings string as the dialog would. The old text is freed before
        // the new one is set, so that "ROADS" does not leak or remain in front of it.
        qxStringDynamic_freeW(&p.pFeatureTables);
        qxStringDynamic_addW(&p.pFeatureTables, L"ROADS,RAIL");
        hostTesting::closeDialog(DIALOGID_FeatureTables, ACTIONBUTTON_OK);
    });
    ASSERT_EQ(QX_SUCCESS, dialog_browseForFeatureTables(&tables, L"/standards/civil", 1, L"Civil", L"Tables"));
    EXPECT_STREQ(L"ROADS,RAIL", tables);

    // an unknown kind, and a database that does not attach, never open the picker
    hostTesting::clearEvents();
    EXPECT_EQ(QX_ERROR, dialog_browseForFeatureTables(&tables, L"/standards/civil", 2, L"Civil", L"Tables"));
    // The failed attach is only required not to succeed, without a particular error code. Events
    // were cleared after the successful call, so a recorded opening of the picker could come only
    // from these two calls.
    int st = dialog_browseForFeatureTables(&tables, L"QM_NO_SUCH_DATA_SOURCE", 0, nullptr, L"Tables");
    EXPECT_NE(QX_SUCCESS, st);
    for (const hostTesting::HostEvent& e : hostTesting::events())
        EXPECT_FALSE(e.kind == hostTesting::HostEvent::DialogOpened && e.number == UInt64(DIALOGID_FeatureTables));
    EXPECT_STREQ(L"ROADS,RAIL", tables);
    qxStringDynamic_freeW(&tables);
}

// The picker works out true scale before the dialog opens and hands the final value back in the
// same structure. Each case checks both ends, in the dialog's settings and in the caller's
// structure.
TEST_F(DialogHelpers, CellSelectorTrueScaleFollowsTheDrawingScaleMode)
{
    struct Case
    {
        int  mode;
        bool callersTrueScale;
        int  shown;
    };
    // Mode 0 shows 1 although the caller passed false, and mode 1 shows 0 although the caller
    // passed true. Mode 2 takes the caller's value, so it is tried with both.
    const Case cases[] = {{0, false, 1}, {1, true, 0}, {2, true, 1}, {2, false, 0}};
    for (const Case& c : cases)
    {
        MSWChar name[512] = L"DOOR", library[256] = L"site.cel";
        /* the name can be typed only when any cell may be chosen */
        DIALOG_CELLSELECTION s{name, library, true, true, true, true, false, c.mode, c.callersTrueScale, false, nullptr};
        // The settings hold the cell name as narrow text and the caller's buffers are wide, so the
        // name is converted on the way in and again on the way out.
        DICTIONARY_SETTINGS_CHOOSECELL& cc = gSettings.dialog.conform.chooseCell;
        int shown = -1;
        DPoint3d scale{};
        hostTesting::pushModalStep(DIALOGID_ChooseCell, [&](MSDialog*) {
            shown = cc.iTrueScale;
            scale = cc.scaleS;
            EXPECT_STREQ("DOOR", cc.cCellNameA);
            EXPECT_EQ(1, cc.presets.iAllowAnyLib);
            EXPECT_EQ(0, cc.presets.iAllowZScale);
            hostTesting::setItemValue(DIALOGID_ChooseCell, RTYPE_Text, CHOOSECELL_ITEM_CellName, L"WINDOW");
            hostTesting::closeDialog(DIALOGID_ChooseCell, ACTIONBUTTON_OK);
        });
        ASSERT_EQ(QX_SUCCESS, dialog_getCellFromSelector(&s)) << c.mode;
        EXPECT_EQ(c.shown, shown) << c.mode;
        EXPECT_EQ(c.shown != 0, s.trueScale) << c.mode;
        EXPECT_TRUE(scale.x == 1 && scale.y == 1 && scale.z == 1) << c.mode;   // none given
        EXPECT_STREQ(L"WINDOW", name) << c.mode;
    }
    // This call queues no step, so the dialog closes without OK. The caller now supplies a scale,
    // and neither it nor the name may change.
    MSWChar name[512] = L"DOOR", library[256] = L"";
    DPoint3d scale = {2, 3, 4};
    DIALOG_CELLSELECTION s{name, library, true, true, true, true, true, 2, false, false, &scale};
    EXPECT_EQ(QX_ERROR, dialog_getCellFromSelector(&s));   // closed without OK
    EXPECT_STREQ(L"DOOR", name);
    EXPECT_EQ(2.0, scale.x);
}

/* ---- browsers ---- */

TEST_F(DialogHelpers, CellLibraryBrowserStartsInTheCellFolderOrAtTheCurrentValue)
{
    const std::wstring root = temp.path().wstring() + L"/";
    // ROOT ends in a slash, so "$(ROOT)cells/" expands to a proper folder. MS_CELL names two
    // folders, and the browser is expected to start in the first.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"ROOT", root.c_str(), 6));
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_CELL", L"$(ROOT)cells/;$(ROOT)more/", 6));

    MSWChar out[MAXFILELENGTH] = L"";
    hostTesting::pushFileAnswer(root + L"cells/site.cel");
    ASSERT_EQ(QX_SUCCESS, dialog_browseForCellLibrary(out, false));
    EXPECT_EQ(root + L"cells/site.cel", out);
    const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
    EXPECT_EQ(root + L"cells/", chooser.defaultDir);
    EXPECT_EQ(L"Find Cell Library", chooser.title);
    EXPECT_EQ(L"*.cel", chooser.defaultFilter);
    EXPECT_EQ(-107, chooser.dialogId);

    // a current value in a variable starts at its expanded folder
    std::wcscpy(out, L"$(ROOT)lib/old.cel");
    // An empty answer stands for the user cancelling the file dialog. The start folder can still
    // be checked, because the request is recorded whether or not a file is chosen.
    hostTesting::pushFileAnswer(L"");
    EXPECT_EQ(QX_ERROR, dialog_browseForCellLibrary(out, false));
    EXPECT_EQ(root + L"lib/", hostTesting::lastFileChooser().defaultDir);
    EXPECT_STREQ(L"$(ROOT)lib/old.cel", out);   // cancelled: unchanged
    EXPECT_EQ(QX_ERROR, dialog_browseForCellLibrary(nullptr, false));
}

// The short form is the bare file name. It is given only when it is asked for and the chosen file
// lies in the folder passed in, since a bare name from elsewhere would lose its location.
TEST_F(DialogHelpers, DesignFileBrowserShortensOnlyFilesOfTheGivenFolder)
{
    const fs::path folder = temp.path() / "drawings", elsewhere = temp.path() / "other";
    fs::create_directories(folder);
    fs::create_directories(elsewhere);
    std::ofstream(folder / "a.dgn").put('x');
    std::ofstream(elsewhere / "b.dgn").put('x');
    struct Case
    {
        const char*  what;
        bool         shortName;
        std::wstring answer, expected;
    };
    const Case cases[] = {
        {"in the folder, short", true, (folder / "a.dgn").wstring(), L"a.dgn"},
        {"in the folder, full", false, (folder / "a.dgn").wstring(), (folder / "a.dgn").wstring()},
        {"elsewhere stays full", true, (elsewhere / "b.dgn").wstring(), (elsewhere / "b.dgn").wstring()},
    };
    for (const Case& c : cases)
    {
        MSWChar out[MAXFILELENGTH] = L"";
        hostTesting::pushFileAnswer(c.answer);
        ASSERT_EQ(QX_SUCCESS, dialog_browseForDGNFile(out, folder.wstring().c_str(), c.shortName)) << c.what;
        EXPECT_EQ(c.expected, out) << c.what;
        EXPECT_EQ(folder.wstring(), hostTesting::lastFileChooser().defaultDir) << c.what;
        EXPECT_EQ(-106, hostTesting::lastFileChooser().dialogId) << c.what;
    }
}

/* ---- refreshing every feature list ---- */

std::vector<std::string> namesIn(RawItemHdr* box)
{
    // Collects the names in row order. Rows without a feature behind them are passed over, so the
    // result can be shorter than the list.
    std::vector<std::string> names;
    for (int row = 0; row < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box)); ++row)
        if (QXLIB_SYMBOLOGYFEATURE* f = featureListBox_getFeatureByRow(box, row))
            names.push_back(f->dialog.cNameA);
    return names;
}

TEST_F(DialogHelpers, RefreshAllReachesTheEditorAndEachDraftingList)
{
    // The forest is local to the test, but its head is put into the global settings. The settings
    // must be set back to null at the end, or they would point at features that no longer exist.
    foresttest::Forest forest;
    QXLIB_SYMBOLOGYFEATURE* roads = forest.table("ROADS");
    foresttest::Forest::add(roads, "Kerb");
    forest.renumber();
    gSettings.featureForest = forest.head;
    // An empty filter takes out whatever filter the settings held before, so that it cannot hide
    // the new feature in the editor's list.
    gSettings.dialog.fte.filter = DICTIONARY_SETTINGS_FTE_FILTER{};

    MSDialog* editor = mdlDialog_open(0, FTEDIALOG_ID);
    MSDialog* draft = mdlDialog_open(0, DRAFTDIALOG_FIRST_ID);
    ASSERT_TRUE(editor && draft);
    DRAFT_DIALOG_SETTINGS& slot = gSettings.dialog.draft.dialog[0];
    // The slot belongs to the global settings, which outlast the test, so its old contents are
    // kept here and put back at the end.
    const DRAFT_DIALOG_SETTINGS kept = slot;
    // The refresh finds a Drafting list through its slot, so the slot is filled in by hand as if
    // the dialog had been run. The pointers are stored as 64-bit integers, and the full masks let
    // features of each type and flag through.
    slot.runDialog = static_cast<UInt64>(reinterpret_cast<uintptr_t>(draft));
    slot.runItem = DRAFTDIALOG_FIRST_ID;
    slot.runData = static_cast<UInt64>(reinterpret_cast<uintptr_t>(forest.head));
    slot.iListBox = 1;
    slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = FEATURELIST_MASK_ALL;
    RawItemHdr* editorBox = fteDialog_getListBoxP();
    RawItemHdr* draftBox = mdlDialog_itemGetByTypeAndId(draft, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;

    // a feature added since the lists were filled shows in both
    ASSERT_EQ(QX_SUCCESS, dialog_refreshAllFeatureListBoxes());
    // Lamp is added after the first refresh has filled the lists. Finding it in both afterwards
    // shows that the second refresh rebuilt them and did not merely redraw old rows.
    foresttest::Forest::add(roads, "Lamp");
    forest.renumber();
    ASSERT_EQ(QX_SUCCESS, dialog_refreshAllFeatureListBoxes());
    for (RawItemHdr* box : {editorBox, draftBox})
    {
        std::vector<std::string> names = namesIn(box);
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Lamp")) << (box == editorBox ? "editor" : "Drafting");
        // The models made by the refresh are detached and destroyed here, while the dialogs are
        // still open and the forest is still alive.
        ListModel* model = mdlDialog_listBoxGetListModelP(box);
        mdlDialog_listBoxSetListModelP(box, nullptr, 1);
        mdlListModel_destroy(model, true);
    }
    slot = kept;
    gSettings.featureForest = nullptr;
}

/* ---- the About picture and the focus tracker ---- */

TEST_F(DialogHelpers, AboutPictureFallsBackToTheShorterNameOnlyWhenTheFirstIsMissing)
{
    const fs::path docs = temp.path() / "docs", extras = docs / "HTMLExtras";
    const fs::path first = extras / "About Quillmarsh for MicroStation.jpg", second = extras / "Quillmarsh About.jpg";
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_QUILLMARSH_DOCS_DIR", (docs.wstring() + L"/").c_str(), 6));
    auto write = [](const fs::path& path, const unsigned char* data, size_t size) {
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
    };
    struct Case
    {
        const char*          what;
        const unsigned char* firstData;   // null: missing
        size_t               firstSize;
        const unsigned char* secondData;
        size_t               secondSize;
        bool                 drawn;
    };
    const Case cases[] = {
        {"first missing: the second is drawn", nullptr, 0, kPng, sizeof kPng, true},
        {"first present: it is chosen", kPng, sizeof kPng, nullptr, 0, true},
        // a JPEG is not decoded here, so a chosen first file draws nothing
        {"first present as JPEG: no fallback", kJpeg, sizeof kJpeg, kPng, sizeof kPng, false},
        {"neither present", nullptr, 0, nullptr, 0, false},
    };
    for (const Case& c : cases)
    {
        // The folder is emptied for each case, so a picture written for an earlier one cannot be
        // found by a later one.
        fs::remove_all(extras);
        fs::create_directories(extras);
        if (c.firstData)
            write(first, c.firstData, c.firstSize);
        if (c.secondData)
            write(second, c.secondData, c.secondSize);
        MSDialog* db = mdlDialog_open(0, kAboutDialog);
        ASSERT_NE(nullptr, db) << c.what;
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, kPictureItem, 0);
        // Opening the dialog may itself draw the item. Clearing the record here makes the count
        // below cover the one explicit draw.
        hostTesting::clearPictureDrawings();
        mdlDialog_itemDrawEx(db, item->itemIndex, 0);
        ASSERT_EQ(c.drawn ? 1u : 0u, hostTesting::pictureDrawings().size()) << c.what;
        if (c.drawn)
        {
            // kept after the first drawing while the item lives
            fs::remove_all(extras);
            mdlDialog_itemDrawEx(db, item->itemIndex, 0);
            EXPECT_EQ(2u, hostTesting::pictureDrawings().size()) << c.what;
            EXPECT_EQ(hostTesting::pictureDrawings()[0].pixels, hostTesting::pictureDrawings()[1].pixels) << c.what;
        }
        mdlWindow_close(db, 0);
    }
    // closing freed the picture: with the files gone nothing is drawn again
    MSDialog* db = mdlDialog_open(0, kAboutDialog);
    hostTesting::clearPictureDrawings();
    mdlDialog_itemDrawEx(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, kPictureItem, 0)->itemIndex, 0);
    EXPECT_TRUE(hostTesting::pictureDrawings().empty());
}

// Opening a dialog gives it the focus. A dialog without the hook takes the focus unnoticed, so the
// id stays at kTrackedA until kTrackedB opens; all three remain open until TearDown.
TEST_F(DialogHelpers, FocusTrackerRemembersOnlyDialogsCarryingItsHook)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, kTrackedA));
    EXPECT_EQ(kTrackedA, dialog_getLastFocusDialogId());
    ASSERT_NE(nullptr, mdlDialog_open(0, kUntracked));
    EXPECT_EQ(kTrackedA, dialog_getLastFocusDialogId());
    ASSERT_NE(nullptr, mdlDialog_open(0, kTrackedB));
    EXPECT_EQ(kTrackedB, dialog_getLastFocusDialogId());
}

} // namespace dialoghelperstest
