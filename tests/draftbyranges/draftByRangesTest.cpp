// The Drafting menu's draft-by-ranges dialog (dialog 101): how it is set up for the active
// feature, the sizes typed into it, the scale box, the hints and the choices it applies.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "draftByRanges.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "qxParams.h"
#include "tests/common/forestFixture.h"

namespace draftbyrangestest {

using foresttest::Forest;

// Joins the message box, by-ranges dialog and main settings resources into one table for the host.
// Both the vector and the table are function statics, so the returned pointer stays valid after
// the call and later calls return the same table.
const MdlResourceTable* resources()
{
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), draftByRanges_resources, draftByRanges_resources + draftByRanges_resourceCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        return all;
    }();
    // Points into the storage of entries, so it has to be built after that vector, and the vector
    // must not grow afterwards or the pointer would dangle.
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Runs each test against the process-wide gSettings with one Text feature active. Tests shape the
// feature through feature() and the dialog's values through record(), then call open(). SetUp
// saves the settings it overwrites and TearDown puts them back, so a further gSettings field
// changed by a test must be added to both.
class DraftByRanges : public ::testing::Test
{
protected:
    // Shared by the whole suite: the application is attached once, and SetUp only makes it current
    // again.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    Forest                 forest;
    QXLIB_SYMBOLOGYFEATURE* active = nullptr;
    DICTIONARY_SETTINGS_DRAFT        savedDraft{};
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale{};
    // Only the pointer is saved; the forest it refers to stays with its owner.
    QXLIB_SYMBOLOGYFEATURE*          savedForest = nullptr;
    UInt8                            savedSwitch = 0;
    // Units of resolution per master unit. The record holds text sizes in these units, while the
    // feature's ranges, its required sizes and the key-ins use master units, hence the many
    // factors of uors below.
    double                           uors = 1;

    static void SetUpTestSuite()
    {
        // The suite set-up can run more than once in a process, for example with gtest_repeat, and
        // the application must not be attached twice.
        if (app)
            return;
        app = hostTesting::attachApplication(L"DRAFTBYRANGESTEST", resources());
        hostTesting::setCurrentApplication(app);
        mainHooks_publishHooks();
        // The dialog's items reach their values through expressions on this published name, so it
        // has to be in place before a dialog is opened.
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // Saved ahead of the assertions below: gtest still calls TearDown when SetUp fails, and it
        // would otherwise write empty values into gSettings. The copy of draft includes byRanges
        // and chooseCell.
        savedDraft = gSettings.dialog.draft;
        savedScale = gSettings.dialog.tools.drawingScale;
        savedForest = gSettings.featureForest;
        savedSwitch = gSettings.config.bDraftByRanges;
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "ranges.dgn").wstring().c_str(), false));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        // Read only once the new file is active, because the factor belongs to the active model.
        uors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());

        active = Forest::add(forest.table("ROADS"), "Label", 0, QXFEATURE_TYPE_Text);
        active->dialog.checks.iDraftByRanges = 1;
        forest.renumber();
        gSettings.featureForest = forest.head;
        gSettings.config.bDraftByRanges = 1;
        // Taken after forest.renumber(), so the stored id is the one the feature ends up with.
        gSettings.dialog.draft.iActiveFeatureID = active->iId;
        gSettings.dialog.draft.iActiveCmdType = 0;
        // Starts from an all-zero record, so no size, hint or name from an earlier test can
        // satisfy an expectation.
        gSettings.dialog.draft.byRanges = DICTIONARY_SETTINGS_DRAFT_BYRANGES{};
        gSettings.dialog.draft.chooseCell.iApplyDrawingScale = 0;
        gSettings.dialog.tools.drawingScale.UseScale = 0;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        clear();
    }

    void TearDown() override
    {
        // The dialogs are closed while the test's feature and settings are still in place; after
        // that the old values return. featureForest must be restored here, since the forest member
        // is destroyed with the fixture and the global pointer would dangle.
        draftByRangesHooks_close();
        qxDialogMsgBox_closeAll();
        clear();
        gSettings.dialog.draft = savedDraft;
        gSettings.dialog.tools.drawingScale = savedScale;
        gSettings.featureForest = savedForest;
        gSettings.config.bDraftByRanges = savedSwitch;
    }

    // Empties the three host logs the tests read: message boxes, key-ins and events.
    static void clear()
    {
        hostTesting::clearMessageBoxes();
        hostTesting::clearKeyins();
        hostTesting::clearEvents();
    }

    QXLIB_SYMBOLOGYDIALOG&              feature() { return active->dialog; }
    DICTIONARY_SETTINGS_DRAFT_BYRANGES& record() { return gSettings.dialog.draft.byRanges; }

    // Closes a dialog left from a previous case, so loops get a fresh set-up each time. The logs
    // are cleared after opening, so later checks count only what the test itself causes. The
    // result may be null, and callers check it.
    MSDialog* open()
    {
        draftByRangesHooks_close();
        MSDialog* db = mdlDialog_open(0, DRAFT_DIALOGID_ByRanges);
        clear();
        return db;
    }

    // Compares ids only, not item types, and returns the first match or -1 if there is none.
    // visible() and enabled() pass that result straight on.
    static int indexOf(MSDialog* db, Int32 id)
    {
        for (int i = 0; i < mdlDialog_itemGetCount(db); ++i)
            if (mdlDialog_itemGetByIndex(db, i)->id == id)
                return i;
        return -1;
    }
    static bool visible(MSDialog* db, Int32 id) { return mdlDialog_itemIsVisible(db, indexOf(db, id)); }
    static bool enabled(MSDialog* db, Int32 id) { return mdlDialog_itemGetEnabledState(db, indexOf(db, id)); }
    static std::pair<int, int> size(MSDialog* db)
    {
        // The extent's corners are inclusive, hence the + 1: an origin of 0 and a corner of 239
        // span 240 pixels, which are then converted to dialog coordinates.
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        return {mdlDialog_toDCoord(db, int(extent.corner.x - extent.origin.x + 1)),
                mdlDialog_toDCoord(db, int(extent.corner.y - extent.origin.y + 1))};
    }

    // Enters a value as a user would, in units of resolution for text sizes. A failed assertion
    // here leaves only this helper, and the calling test carries on.
    void type(Int32 item, const std::wstring& value)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(DRAFT_DIALOGID_ByRanges, RTYPE_Text, item, value, &error)) << error;
    }
    // Keeps only the statement texts, in the order sent, so comparing the whole vector checks
    // content, count and order together.
    static std::vector<std::wstring> sent()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::KeyinRecord& k : hostTesting::keyins())
            out.push_back(k.keyin);
        return out;
    }
    static const std::vector<hostTesting::MessageBoxRecord>& boxes() { return hostTesting::messageBoxes(); }
};

// Each case changes the feature's type and scale mode, opens the dialog and checks its size and
// the items shown. The two cell cases start with iApplyDrawingScale at the opposite of the
// expected value, so passing needs the set-up to write it: mode 1 turns 1 into 0, mode 0 turns 0
// into 1.
TEST_F(DraftByRanges, TheDialogIsSetUpForTheActiveFeaturesType)
{
    struct Case
    {
        const char* what;
        int         type;
        Int32       scaleMode;
        Int32       applyBefore;
        int         width, height;
        Int32       apply;      // iApplyDrawingScale after
        bool        scaleBox;   // scale box and show-actual-size toggle shown
        bool        font;
    } cases[] = {
        {"text", QXFEATURE_TYPE_Text, 0, 0, 240, 240, 0, true, true},
        {"cell without the drawing scale", QXFEATURE_TYPE_Cell, 1, 1, 240, 156, 0, false, false},
        {"cell at the drawing scale", QXFEATURE_TYPE_Cell, 0, 0, 240, 204, 1, true, false},
        {"linear", QXFEATURE_TYPE_Linear, 0, 0, 222, 90, 0, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        feature().iType = c.type;
        feature().required.iDraftScaleMode = c.scaleMode;
        gSettings.dialog.draft.chooseCell.iApplyDrawingScale = c.applyBefore;
        // Switched on before each opening, so the 0 expected for the cell without the drawing
        // scale can only come from the set-up clearing it.
        record().iShowActualSize = 1;
        MSDialog* db = open();
        ASSERT_NE(nullptr, db);
        // Needs the open dialog: with it closed the same call returns QX_ERROR, as a later test
        // shows.
        EXPECT_EQ(0, draftByRangesHooks_initialiseFeature());
        EXPECT_EQ(std::make_pair(c.width, c.height), size(db));
        EXPECT_EQ(c.apply, gSettings.dialog.draft.chooseCell.iApplyDrawingScale);
        EXPECT_EQ(c.scaleBox, visible(db, DRAFT_BYRANGES_ITEM_Scale));
        EXPECT_EQ(c.scaleBox, visible(db, DRAFT_BYRANGES_ITEM_ShowActualSize));
        EXPECT_EQ(c.font, visible(db, DRAFT_BYRANGES_ITEM_Font));
        if (c.type == QXFEATURE_TYPE_Cell && c.scaleMode == 1)
        {
            EXPECT_EQ(0, record().iShowActualSize);
        }
    }
}

TEST_F(DraftByRanges, APickerIsEnabledOnlyWhenTheFeatureHasAnAllowedListForIt)
{
    // Colour alone gets both the range flag and a list; the other five pickers have neither and
    // must stay disabled.
    feature().checks.iColourRange = 1;
    std::strcpy(feature().cColourRangeA, "1-3");
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);
    EXPECT_TRUE(enabled(db, DRAFT_BYRANGES_ITEM_Colour));
    for (Int32 id : {DRAFT_BYRANGES_ITEM_Level, DRAFT_BYRANGES_ITEM_Style, DRAFT_BYRANGES_ITEM_Weight,
                     DRAFT_BYRANGES_ITEM_TextStyle, DRAFT_BYRANGES_ITEM_Font})
        EXPECT_FALSE(enabled(db, id)) << id;
}

TEST_F(DraftByRanges, NothingIsSetUpWithoutTheDialogOrAnActiveFeature)
{
    EXPECT_EQ(QX_ERROR, draftByRangesHooks_initialiseFeature());   // dialog closed
    ASSERT_NE(nullptr, open());
    // No feature in the forest has this id, so the lookup fails although the dialog is open.
    gSettings.dialog.draft.iActiveFeatureID = 9999;
    // A marker value: if either failing call below wrote a level name before giving up, the last
    // check would catch it.
    std::strcpy(record().cLevelNameA, "untouched");
    EXPECT_EQ(QX_ERROR, draftByRangesHooks_initialiseFeature());
    EXPECT_EQ(QX_ERROR, draftByRangesHooks_rebuildV8SymbologyByLevel(mdlModelRef_getActive(), nullptr, 0, "x"));
    EXPECT_STREQ("untouched", record().cLevelNameA);
}

TEST_F(DraftByRanges, TypedSizesAreCheckedResetWhenRefusedAndSent)
{
    struct Case
    {
        const char*    what;
        int            type;
        const char*    range;     // allowed heights; null: none
        bool           scaleLock;
        double         typed;     // master units
        int            box;       // 0: accepted
        const wchar_t* message;   // the box's text, or its beginning when it ends with "\n"
        double         field;     // the height field afterwards, master units
        std::vector<std::wstring> keyins;   // the statements sent
    } cases[] = {
        {"outside the allowed list", QXFEATURE_TYPE_Text, "2.5,3.5", false, 3, -119,
         L"The text height '3' is not within the allowed range of:\n", 2.5, {L"th=2.500000"}},
        {"not the single required height", QXFEATURE_TYPE_Text, nullptr, false, 3, -97,
         L"The entered text height '3' does not match the required height of '2.5'.", 2.5, {L"th=2.500000"}},
        {"accepted with the scale lock", QXFEATURE_TYPE_Text, "2.5,3.5", true, 3.5, 0, nullptr, 3.5,
         {L"tw=3.500000", L"th=3.500000"}},
        {"a dimension's text height", QXFEATURE_TYPE_Dimension, "2.5,3.5", false, 3.5, 0, nullptr, 3.5,
         {L"dimension text height 3.500000"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        QXLIB_SYMBOLOGYDIALOG& f = feature();
        f.iType = c.type;
        // Replaces all the flags so none carries over from the previous case. That also clears
        // iDraftByRanges, which therefore has to be set again.
        f.checks = QXLIB_SYMBOLOGYCHECKS{};
        f.checks.iDraftByRanges = 1;
        // Both the text and the dimension flag are set, as is the required height for both below,
        // so one body serves either feature type.
        f.checks.iTextHeight = f.checks.iDimTextHeight = 1;
        f.checks.iTextHeightRange = c.range != nullptr;
        f.checks.biScaleLock = c.range == nullptr;   // the field is open without a list
        std::snprintf(f.cTextHeightRangeA, sizeof f.cTextHeightRangeA, "%s", c.range ? c.range : "");
        f.required.dTextHeight = f.required.dDimTextHeight = 2.5;
        ASSERT_NE(nullptr, open());
        // Set after open(), so nothing the dialog's set-up writes to the record can replace it.
        record().iScaleLock = c.scaleLock;
        clear();
        type(DRAFT_BYRANGES_ITEM_TextHeight, std::to_wstring(c.typed * uors));
        EXPECT_NEAR(c.field * uors, record().dTextHeight, 1e-6);
        if (c.scaleLock)
        {
            EXPECT_DOUBLE_EQ(record().dTextHeight, record().dTextWidth);
        }
        EXPECT_EQ(c.keyins, sent());
        // Accepted sizes must raise no box, and there is no message left to compare.
        if (!c.box)
        {
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        // Stops the test on any other count, since the lines below index the first box.
        ASSERT_EQ(1u, boxes().size());
        EXPECT_EQ(c.box, boxes()[0].id);
        const std::wstring expected = c.message;
        // A message ending in a line break is only the start of the box's text, so it must be
        // found at position 0; other messages must match completely.
        if (expected.back() == L'\n')
            EXPECT_EQ(0u, boxes()[0].text.find(expected)) << boxes()[0].text;
        else
            EXPECT_EQ(expected, boxes()[0].text);
    }
}

// The feature requires a scale of 1 and 2 is typed. The box quotes the typed value with six
// decimals and the allowed one with three, the field returns to 1, and a single key-in carries the
// corrected scale.
TEST_F(DraftByRanges, ACellScaleOutsideTheRequiredOneIsRefusedAndTheScalesSent)
{
    feature().iType = QXFEATURE_TYPE_Cell;
    feature().required.iDraftScaleMode = 1;
    feature().checks.iCellXScale = 1;
    feature().checks.biScaleLock = 1;
    feature().required.scale = {1, 1, 1};
    ASSERT_NE(nullptr, open());
    type(DRAFT_BYRANGES_ITEM_CellScaleX, L"2");
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-97, boxes()[0].id);
    EXPECT_EQ(L"The cell X scale '2.000000' is not within the allowed range of '1.000'.", boxes()[0].text);
    EXPECT_DOUBLE_EQ(1.0, record().cellScalePtS.x);
    ASSERT_EQ(1u, sent().size());
    // Looks only for the number, so the wording of the scale statement is left open.
    EXPECT_NE(std::wstring::npos, sent()[0].find(L"1.000000")) << sent()[0];
}

// Required sizes are multiplied by the current drawing scale. Height 2 shows as 200 at the active
// scale 100; choosing row 0, scale 50, gives height 2 x 50 = 100 and width 1 x 50 = 50.
TEST_F(DraftByRanges, TheScaleBoxListsTheMultiScalesAndAChosenScaleRescalesTheSizes)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    // The drawing scale, the list of scales and the show-actual-size toggle are all set before
    // open(), because the scale box is filled and the first sizes are worked out while the dialog
    // is set up.
    ds.UseScale = 1;
    ds.ActiveScale = 100;
    ds.MultiScale = 1;
    std::strcpy(ds.MultiScales, "50, 100");
    feature().checks.iTextHeight = feature().checks.iTextWidth = 1;
    feature().required.dTextHeight = 2;
    feature().required.dTextWidth = 1;
    record().iShowActualSize = 1;
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);
    ListModel* list = mdlDialog_comboBoxGetListModelP(
        mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Scale, 0)->rawItemP);
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(2, mdlListModel_getRowCount(list));
    const wchar_t* shown[2] = {L"50", L"100 (Active)"};
    for (int row = 0; row < 2; ++row)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, row), 0);
        EXPECT_STREQ(shown[row], mdlListCell_getDisplayText(cell));
        // The row of the active scale is told apart by its font as well as by its text; other rows
        // keep font 0.
        EXPECT_EQ(row == 1 ? 3 : 0, mdlListCell_getFont(cell));
        UInt32 iconType = 0;
        Int32  icon = 0;
        mdlListCell_getIcon(cell, &iconType, &icon);
        EXPECT_EQ(DRAFT_BYRANGES_ICON_Scale, icon);
    }
    // shown at the active scale 100
    EXPECT_NEAR(200 * uors, record().dTextHeight, 1e-6);
    std::string error;
    // Row 0 is the 50 entry, so this moves away from the active scale and forces a recalculation.
    ASSERT_TRUE(hostTesting::selectRow(DRAFT_DIALOGID_ByRanges, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Scale, 0, false,
                                       &error))
        << error;
    EXPECT_DOUBLE_EQ(50, record().dCurrentScale);
    EXPECT_NEAR(100 * uors, record().dTextHeight, 1e-6);
    EXPECT_NEAR(50 * uors, record().dTextWidth, 1e-6);
    // sent at 1 / 100 in one key-in: the sender multiplies by the drawing scale again
    EXPECT_EQ((std::vector<std::wstring>{L"tw=50.000000", L"th=100.000000"}), sent());
}

TEST_F(DraftByRanges, HintsShowTheRangeAtTheFactorAndCutALongOne)
{
    std::strcpy(feature().cTextHeightRangeA, "1-2");
    std::strcpy(feature().cCellXScaleRangeA,
                "1.125-1.25, 2.125-2.25, 3.125-3.25, 4.125-4.25, 5.125-5.25, 6.125-6.25");
    // Works on the feature and the record alone, so no dialog is opened here.
    draftByRanges_updateHintsByScale(&feature(), 2.0);
    const std::string height = record().cTextHeightHintA, cut = record().cCellScaleXHintA;
    EXPECT_EQ('(', height.front());
    EXPECT_NE(std::string::npos, height.find('4')) << height;   // 2 at factor 2
    EXPECT_EQ(')', height.back());
    // Guards the substr call below: on a text shorter than four characters the unsigned
    // subtraction would wrap round.
    ASSERT_GT(cut.size(), 5u);
    EXPECT_EQ("...)", cut.substr(cut.size() - 4)) << cut;
    // Five characters are the opening bracket and the closing "...)", leaving at most 56 of the
    // list itself. The list as entered has 70 characters, six ranges of 10 and five separators of
    // 2, so it has to be cut.
    EXPECT_LE(cut.size() - 5, 56u) << cut;
    EXPECT_STREQ("", record().cCellScaleYHintA);   // no range, no hint
}

// Covers three pickers in turn: a colour chosen through the host, then a text style and a level
// passed to the hook by hand. For these two the hook takes the choice from the names in the
// record, so the test writes the name first and selects no row.
TEST_F(DraftByRanges, ChoicesGoToTheActiveSettings)
{
    DgnModelRefP model = mdlModelRef_getActive();
    LevelId      road = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Road", 10, &road));
    feature().checks.iColourRange = feature().checks.iLevelRange = feature().checks.iTextStyleRange = 1;
    std::strcpy(feature().cColourRangeA, "1-5");
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);

    record().iColour = 3;
    std::string error;
    ListModel* colours = mdlDialog_comboBoxGetListModelP(
        mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Colour, 0)->rawItemP);
    ASSERT_NE(nullptr, colours);
    // Searches by text because the row's position depends on the other entries. It stays -1 if no
    // row starts with 3, which the assertion then reports.
    int row = -1;
    for (int i = 0; i < mdlListModel_getRowCount(colours); ++i)
        if (std::wstring(mdlListCell_getDisplayText(
                mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(colours, i), 0))).find(L"3") == 0)
            row = i;
    ASSERT_GE(row, 0);
    ASSERT_TRUE(hostTesting::selectRow(DRAFT_DIALOGID_ByRanges, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Colour, row,
                                       false, &error))
        << error;
    // The choice has to arrive twice: as the active colour and as a queued command carrying the
    // colour as text.
    unsigned colour = 0;
    qxParams_getActiveUInteger(&colour, ACTIVEPARAM_COLOR);
    EXPECT_EQ(3u, colour);
    bool queued = false;
    for (const hostTesting::HostEvent& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued && e.number == DRAFT_BYRANGES_CMD_TextColour)
        {
            queued = true;
            EXPECT_EQ(L"3", e.text);
        }
    EXPECT_TRUE(queued);

    // a text style while a drafting command runs: nothing is applied or sent
    clear();
    gSettings.dialog.draft.iActiveCmdType = 1;
    // Stands in for the message the dialog sends on a changed selection; reallyChanged marks it as
    // a real change. The same message is reused below with other settings.
    DialogItemMessage message{};
    DialogItem*       item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_TextStyle, 0);
    message.messageType = DITEM_MESSAGE_STATECHANGED;
    message.db = db;
    message.dialogItemP = item;
    message.u.stateChanged.reallyChanged = 1;
    std::strcpy(record().cTextStyleNameA, "Notes");
    draftByRangesHooks_comboBox(&message);
    EXPECT_TRUE(sent().empty());

    // without one: the rest of the feature's key-in after its text-style statement, then the shown sizes
    gSettings.dialog.draft.iActiveCmdType = 0;
    // The first statement, up to the semicolon, is left out of what is sent, and th=2 follows
    // unchanged. The record's sizes come after it, 3 and 1.5 master units, so the shown height
    // overrides the 2 from the feature's key-in.
    std::strcpy(feature().cKeyinA, "textstyle active Notes;\nth=2");
    record().dTextHeight = 3 * uors;
    record().dTextWidth = 1.5 * uors;
    draftByRangesHooks_comboBox(&message);
    EXPECT_EQ((std::vector<std::wstring>{L"th=2", L"th=3.000000", L"tw=1.500000"}), sent());
    clear();

    // a level: made active
    std::strcpy(record().cDisplayLevelNameA, "Road");
    message.dialogItemP = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Level, 0);
    draftByRangesHooks_comboBox(&message);
    EXPECT_STREQ("Road", record().cLevelNameA);
    unsigned level = 0;
    qxParams_getActiveUInteger(&level, ACTIVEPARAM_LEVEL);
    EXPECT_EQ(unsigned(road), level);
}

// Levels A, B and C have codes 10, 11 and 13, so the range 10-12 admits A and B and drops C. A has
// colour 3 and B colour 4, which lets the test see which level the ByLevel row follows.
TEST_F(DraftByRanges, PickersKeepWhatTheFeatureAllowsAndFollowTheChosenLevel)
{
    DgnModelRefP model = mdlModelRef_getActive();
    LevelId      a = 0, b = 0, c = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"A", 10, &a));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"B", 11, &b));
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"C", 13, &c));
    UInt32 three = 3, four = 4;
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model, a, &three, nullptr, nullptr));
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model, b, &four, nullptr, nullptr));
    QXLIB_SYMBOLOGYDIALOG& f = feature();
    f.checks.iLevelRange = f.checks.iColourRange = 1;
    std::strcpy(f.cLevelRangeA, "10-12");   // codes, not names
    std::strcpy(f.required.cLevelNameA, "A");
    std::strcpy(f.cColourRangeA, "1-3");
    // All bits set is the ByLevel colour, so the feature asks for the level's own colour and not a
    // numbered one.
    f.required.iColour = UInt32(-1);
    MSDialog* db = open();
    ASSERT_NE(nullptr, db);
    // Fetches the list model again on each call, so rows read after a rebuild come from the
    // picker's present list.
    auto listOf = [&](Int32 id) {
        return mdlDialog_comboBoxGetListModelP(mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0)->rawItemP);
    };
    auto rows = [&](Int32 id) {
        std::vector<std::wstring> out;
        ListModel* list = listOf(id);
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
        {
            ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0);
            const MSWChar* text = mdlListCell_getDisplayText(cell);
            // Cells without a display text are read through their string value instead.
            out.push_back(text && *text ? text : mdlListCell_getStringValue(cell));
        }
        return out;
    };
    // Reads the colour kept in info field 0 of the first row, which is the ByLevel row; -1 remains
    // if the field is not filled.
    auto byLevelColour = [&] {
        Int32 shown = -1;
        mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(listOf(DRAFT_BYRANGES_ITEM_Colour), 0), 0), 0,
                                 &shown);
        return shown;
    };
    const std::vector<std::wstring> levels = rows(DRAFT_BYRANGES_ITEM_Level);
    EXPECT_NE(levels.end(), std::find(levels.begin(), levels.end(), L"A"));
    EXPECT_NE(levels.end(), std::find(levels.begin(), levels.end(), L"B"));
    EXPECT_EQ(levels.end(), std::find(levels.begin(), levels.end(), L"C"));
    const std::vector<std::wstring> colours = rows(DRAFT_BYRANGES_ITEM_Colour);
    // The range 1-3 gives three rows, and the ByLevel row makes four.
    ASSERT_EQ(4u, colours.size()) << hostTesting::toUtf8(colours.empty() ? L"" : colours[0]);
    EXPECT_EQ(3, byLevelColour());   // the ByLevel row stays and shows level A's colour

    // choosing level B rebuilds the by-level colour picker for it
    std::strcpy(record().cDisplayLevelNameA, "B");
    DialogItemMessage message{};
    message.messageType = DITEM_MESSAGE_STATECHANGED;
    message.db = db;
    message.dialogItemP = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, DRAFT_BYRANGES_ITEM_Level, 0);
    message.u.stateChanged.reallyChanged = 1;
    draftByRangesHooks_comboBox(&message);
    EXPECT_STREQ("B", record().cLevelNameA);
    EXPECT_EQ(4u, rows(DRAFT_BYRANGES_ITEM_Colour).size());
    // Level B's colour 4 lies outside the allowed 1-3, yet the ByLevel row shows it: the range
    // limits the numbered rows, not the level's own colour.
    EXPECT_EQ(4, byLevelColour());
}

} // namespace draftbyrangestest
