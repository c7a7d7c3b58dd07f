// The conform tool's draft-by-ranges prompt (dialog 65): which feature it serves, how it is
// preset from the stopped element, the checks of typed sizes and cell scales, the hints,
// the shown sizes at a drawing scale and the pickers limited to a feature's ranges.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "conformByRanges.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainSettingsDescr.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxComboBox.h"
#include "qxDialogMsgBox.h"
#include "draftByRanges.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "flatList.h"
#include "featureRecord.h"
#include "fteDialogAccess.h"
#include "fteSymbologyPickers.h"
#include "mdlLevel.h"
#include "tests/common/forestFixture.h"

namespace conformbyrangestest {

using foresttest::Forest;

/* the editor's four pickers, enough for the rebuild by level */
#define PICKER(id) {RTYPE_ComboBox, (id), {10, 10, 80, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0}
const DialogItemRsc kEditorItems[] = {PICKER(38007), PICKER(38008), PICKER(38009), PICKER(38010)};
// The last number is the count of items and must follow the array above.
const DialogBoxRsc  kEditorDialog = {FTEDIALOG_ID, L"Editor", 0, 0, {0, 0, 200, 100}, kEditorItems, 4};

// Joins the resource lists of the message box, the prompt, the conform dialog and the main
// settings with the small editor dialog, and returns one table for the test application.
const MdlResourceTable* resources()
{
    // Filled once, at the first call. The table below keeps a pointer into this vector, so it is
    // static and must not grow afterwards.
    static std::vector<MdlResourceEntry> entries = [] {
        std::vector<MdlResourceEntry> all(QXLIB_DIALOG_msgBoxResources,
                                          QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
        all.insert(all.end(), conformByRanges_resources, conformByRanges_resources + conformByRanges_resourceCount);
        all.insert(all.end(), conformDialog_resources, conformDialog_resources + conformDialog_resourceCount);
        all.insert(all.end(), mainSettings_resources, mainSettings_resources + mainSettings_resourceCount);
        all.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditorDialog, sizeof kEditorDialog});
        return all;
    }();
    // Has to come after the entries, whose address and count it takes when it is initialised.
    static MdlResourceTable table = {entries.data(), int(entries.size())};
    return &table;
}

// Gives each test a new design file, a forest with one by-ranges text feature and clean prompt
// settings. Tests change the feature and the global record directly, then open the prompt or call
// its hooks and look at the record, the shown fields and the message boxes.
class ByRanges : public ::testing::Test
{
protected:
    // Shared by the whole suite: the application is attached once, and each test only makes it
    // current again.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder     temp;
    Forest                 forest;
    QXLIB_SYMBOLOGYFEATURE* served = nullptr;
    DICTIONARY_SETTINGS_CONFORM     savedConform{};
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale{};
    ConformPositionS                savedPosition{};
    QXLIB_SYMBOLOGYFEATURE*         savedForest = nullptr;
    UInt8                           savedSwitch = 0;
    // Units of resolution per master unit of the active model. The feature and the element state
    // text sizes in master units and the prompt's record holds them in units of resolution, so
    // expected record values are multiplied by this.
    double                          uors = 1;

    static void SetUpTestSuite()
    {
        // The suite's set-up can run more than once in a process, for example with repeated runs;
        // the application and its published variables must then not be set up again.
        if (app)
            return;
        app = hostTesting::attachApplication(L"CONFORMBYRANGESTEST", resources());
        hostTesting::setCurrentApplication(app);
        mainHooks_publishHooks();
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        // Publishes the settings by name, so that dialog items can reach their fields through
        // expressions.
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
    }

    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // Only the parts of the global settings that these tests change are saved. A test that
        // changes another part has to restore it itself or add it here and in TearDown.
        savedConform = gSettings.dialog.conform;
        savedScale = gSettings.dialog.tools.drawingScale;
        savedPosition = gSettings.conformRun.position;
        savedForest = gSettings.featureForest;
        savedSwitch = gSettings.config.bDraftByRanges;
        hostTesting::clearMessageBoxes();
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "ranges.dgn").wstring().c_str(), false));
        // The file must be active before the next line asks the active model for its units.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        uors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());

        served = Forest::add(forest.table("ROADS"), "Label", 0, QXFEATURE_TYPE_Text);
        served->dialog.checks.iDraftByRanges = 1;
        // This assigns the ids, so it has to run before the served feature's id is stored below.
        forest.renumber();
        // The global now points into this fixture's forest, so TearDown must put the old pointer
        // back before the fixture is destroyed.
        gSettings.featureForest = forest.head;
        gSettings.config.bDraftByRanges = 1;
        gSettings.dialog.conform.ulByRangesFeatureId = served->iId;
        gSettings.dialog.conform.byRanges = DICTIONARY_SETTINGS_BYRANGES{};
        // At scale 1 shown and actual sizes are the same, so tests that do not deal with scale can
        // compare plain values.
        gSettings.dialog.conform.byRanges.dCurrentScale = 1;
        gSettings.dialog.conform.elementSymbology = QXLIB_ELEMENTSYMBOLOGY{};
        gSettings.dialog.conform.chooseCell.iApplyDrawingScale = 1;
        gSettings.dialog.tools.drawingScale.UseScale = 0;
        gSettings.dialog.tools.drawingScale.MultiScale = 0;
        gSettings.conformRun.position = ConformPositionS{};
    }

    void TearDown() override
    {
        // The prompt is closed while the test's settings are still in place, since its items work
        // on that record. It is absent in tests that call the hooks alone.
        if (MSDialog* db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr))
            mdlDialog_closeCommandQueue(db);
        qxDialogMsgBox_closeAll();
        hostTesting::clearMessageBoxes();
        gSettings.dialog.conform = savedConform;
        gSettings.dialog.tools.drawingScale = savedScale;
        gSettings.conformRun.position = savedPosition;
        gSettings.featureForest = savedForest;
        gSettings.config.bDraftByRanges = savedSwitch;
    }

    QXLIB_SYMBOLOGYDIALOG& feature() { return served->dialog; }
    DICTIONARY_SETTINGS_BYRANGES& record() { return gSettings.dialog.conform.byRanges; }

    /* the prompt opened on an unmatched element with that symbology */
    MSDialog* openOn(const QXLIB_ELEMENTSYMBOLOGY& element)
    {
        // Symbology and position are set before opening, because the prompt takes its preset from
        // them while it opens. A position of 0 means that no unmatched element is at hand.
        gSettings.dialog.conform.elementSymbology = element;
        gSettings.conformRun.position.unmatchedFilePos = 1;
        return mdlDialog_open(0, CONFORM_DIALOGID_ByRanges);
    }
    // Opens the prompt with the position left at 0, so no stopped element takes part in the
    // preset.
    MSDialog* open() { return mdlDialog_open(0, CONFORM_DIALOGID_ByRanges); }

    // Enters a value through the dialog item, so that the item's checks run; writing to the record
    // directly goes round them, and some tests do that on purpose.
    void type(UInt32 itemType, Int32 item, const std::wstring& value)
    {
        ASSERT_TRUE(hostTesting::setItemValue(CONFORM_DIALOGID_ByRanges, itemType, item, value));
    }
    // Reads what the text field displays, which can differ from the record when a correction was
    // not redrawn. The text stays empty if nothing is delivered.
    std::wstring shown(Int32 item)
    {
        std::wstring value;
        hostTesting::getItemValue(&value, CONFORM_DIALOGID_ByRanges, RTYPE_Text, item);
        return value;
    }
    std::vector<hostTesting::MessageBoxRecord> boxes() { return hostTesting::messageBoxes(); }
};

// The sizes are in master units and all other fields are zero.
QXLIB_ELEMENTSYMBOLOGY textElement(double height, double width)
{
    QXLIB_ELEMENTSYMBOLOGY el{};
    el.iElementType = TEXT_ELM;
    el.dTextHeight = height;
    el.dTextWidth = width;
    return el;
}

TEST_F(ByRanges, ServesTheNamedFeatureOnlyWhenItDraftsByRangesAndTheSwitchIsOn)
{
    // The first case has all three conditions met, and each of the others takes away exactly one.
    struct Case
    {
        const char* what;
        UInt8       configured;
        Int32       draftByRanges;
        bool        knownId;
        bool        expected;
    } cases[] = {
        {"drafts by ranges", 1, 1, true, true},
        {"switch off", 0, 1, true, false},
        {"feature without the switch", 1, 0, true, false},
        {"no feature of that id", 1, 1, false, false},
    };
    for (const Case& c : cases)
    {
        gSettings.config.bDraftByRanges = c.configured;
        feature().checks.iDraftByRanges = c.draftByRanges;
        // 9999 stands for an id that no feature of this small forest has.
        gSettings.dialog.conform.ulByRangesFeatureId = c.knownId ? served->iId : 9999;
        EXPECT_EQ(c.expected, conformByRangesHooks_isFeatureConformByRanges()) << c.what;
    }
    auto copy = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    std::strcpy(copy->cNameA, "untouched");
    // After the last case the id is still the unknown one. The call then returns 0 and leaves the
    // copy as it was, so a status of 0 alone does not tell that a feature was delivered.
    EXPECT_EQ(0, conformByRangesHooks_getActiveFeature(copy.get()));
    EXPECT_STREQ("untouched", copy->cNameA);
    EXPECT_EQ(QX_ERROR, conformByRangesHooks_getActiveFeature(nullptr));
}

TEST_F(ByRanges, WithTheConformDialogOpenTheSelectedCandidateIsServed)
{
    QXLIB_SYMBOLOGYFEATURE* plain = Forest::add(served->pParent, "Plain", 0, QXFEATURE_TYPE_Text);
    // The added feature needs an id of its own, because the rows are found by id further down.
    forest.renumber();
    gSettings.dialog.conform.elementSymbology.iElementType = TEXT_ELM;
    gSettings.conformRun.position.unmatchedFilePos = 1;
    // The candidates and the unmatched position must be in place before the dialog opens and the
    // matches are shown.
    gSettings.conformRun.candidateList = flatList_createKeptList(forest.head, -1);
    ASSERT_NE(nullptr, mdlDialog_open(0, CONFORMDIALOG_ID));
    conform_showMatches();
    ListModel* list = nullptr;
    ASSERT_EQ(0, conformDialog_getMatchesPtrs(nullptr, nullptr, &list));
    // Finds a feature's row by the id kept in the first cell's info field, so the test does not
    // depend on the order of the list. A feature that is not listed gives -1, which selects no
    // row.
    auto rowOf = [&](const QXLIB_SYMBOLOGYFEATURE* feature) {
        for (int i = 0; i < mdlListModel_getRowCount(list); ++i)
        {
            Int32 id = 0;
            mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0), 0, &id);
            if (id == feature->iId)
                return i;
        }
        return -1;
    };
    // Status and by-ranges answer are separate: the other candidate is delivered with status 0,
    // yet it does not draft by ranges. Without a selected row or an unmatched element there is no
    // feature at all, and the status is an error.
    struct Case
    {
        const char* what;
        int         row;
        UInt32      unmatched;
        int         status;
        bool        byRanges;
    } cases[] = {
        {"the by-ranges candidate", rowOf(served), 1, 0, true},
        {"another candidate", rowOf(plain), 1, 0, false},
        {"no row selected", -1, 1, QX_ERROR, false},
        {"no unmatched element", rowOf(served), 0, QX_ERROR, false},
    };
    gSettings.dialog.conform.ulByRangesFeatureId = served->iId;   // not consulted while the dialog is open
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The row is selected while an unmatched element exists, and the case's own position is
        // set only afterwards. So the selection runs alike in all cases and only the two queries
        // see a position of 0.
        gSettings.conformRun.position.unmatchedFilePos = 1;
        ASSERT_TRUE(hostTesting::selectRow(CONFORMDIALOG_ID, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, c.row));
        gSettings.conformRun.position.unmatchedFilePos = c.unmatched;
        auto copy = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
        EXPECT_EQ(c.status, conformByRangesHooks_getActiveFeature(copy.get()));
        EXPECT_EQ(c.byRanges, conformByRangesHooks_isFeatureConformByRanges());
    }
    // TearDown closes only the prompt, so this test closes the conform dialog itself, and does so
    // before it destroys the candidate list behind it.
    gSettings.conformRun.position.unmatchedFilePos = 0;
    mdlDialog_closeCommandQueue(conformDialog_get());
    flatList_destroyList(&gSettings.conformRun.candidateList);
}

TEST_F(ByRanges, ACellWithoutZScaleIsPresetWithItsXScale)
{
    feature().iType = QXFEATURE_TYPE_Cell;
    QXLIB_ELEMENTSYMBOLOGY cell{};
    cell.iElementType = CELL_HEADER_ELM;
    // A Z scale of 0 stands for a cell without one. The preset must take 2 from X and not 3 from
    // Y, which is why the two differ.
    cell.scale = {2.0, 3.0, 0.0};
    ASSERT_NE(nullptr, openOn(cell));
    EXPECT_DOUBLE_EQ(2.0, record().cellScalePtS.x);
    EXPECT_DOUBLE_EQ(3.0, record().cellScalePtS.y);
    EXPECT_DOUBLE_EQ(2.0, record().cellScalePtS.z);
    EXPECT_EQ(0, record().iShowActualSize);
}

TEST_F(ByRanges, TheElementsWrongValuesTakeTheFeaturesRequiredOnes)
{
    // Only the height is checked, and without a range, so 2.5 is the one value allowed. The
    // element's height of 1 is replaced by it, while its unchecked width of 1 is kept.
    feature().checks.iTextHeight = 1;
    feature().required.dTextHeight = 2.5;
    ASSERT_NE(nullptr, openOn(textElement(1.0, 1.0)));
    EXPECT_DOUBLE_EQ(2.5 * uors, record().dTextHeight);
    EXPECT_DOUBLE_EQ(1.0 * uors, record().dTextWidth);
}

TEST_F(ByRanges, TypedSizesOutsideWhatTheFeatureAllowsAreRefusedAndReset)
{
    ASSERT_NE(nullptr, open());
    // Each case sets up one size with its range and required value, types a number and tells what
    // remains. With the list "1, 3" and 5 typed, box 137 appears with the ranges joined by "or",
    // and the height falls back to the required 1; 2.5 within "1-3" stays.
    struct Case
    {
        const char*    what;
        int            type;
        Int32          item;
        const char*    range;      // null: a single required value
        double         required;
        const wchar_t* typed;
        int            box;        // 0: accepted
        const wchar_t* start;
        const wchar_t* contains;
        double         reset;      // the value it is reset to (record's units), or the typed one
    } cases[] = {
        {"text height outside a list of ranges", QXFEATURE_TYPE_Text, CONFORM_BYRANGES_ITEM_TextHeight, "1, 3", 1.0,
         L"5", 137, L"The text height '", L" or\n ", 1.0},
        {"text height inside its range", QXFEATURE_TYPE_Text, CONFORM_BYRANGES_ITEM_TextHeight, "1-3", 1.0, L"2.5", 0,
         nullptr, nullptr, 2.5},
        {"text width outside its range", QXFEATURE_TYPE_Text, CONFORM_BYRANGES_ITEM_TextWidth, "2-3", 2.0, L"5", 137,
         L"The text width '", L"' is not within the allowed range of:\n ", 2.0},
        {"a note on a linear element takes any size", QXFEATURE_TYPE_Note, CONFORM_BYRANGES_ITEM_TextHeight, "1-3",
         2.0, L"7", 0, nullptr, nullptr, 7.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        QXLIB_SYMBOLOGYDIALOG& f = feature();
        f.iType = c.type;
        // Clearing the checks also clears the by-ranges switch, so it is set again; without it the
        // prompt would no longer serve this feature.
        f.checks = QXLIB_SYMBOLOGYCHECKS{};
        f.checks.iDraftByRanges = 1;
        // Chooses between the height and the width fields in all the lines that follow.
        const bool height = c.item == CONFORM_BYRANGES_ITEM_TextHeight;
        (height ? f.checks.iTextHeight : f.checks.iTextWidth) = 1;
        (height ? f.checks.iTextHeightRange : f.checks.iTextWidthRange) = c.range != nullptr;
        std::snprintf(height ? f.cTextHeightRangeA : f.cTextWidthRangeA, 256, "%s", c.range ? c.range : "");
        (height ? f.required.dTextHeight : f.required.dTextWidth) = c.required;
        // A linear element matters for the note case alone: there 7 is accepted although the range
        // is 1-3.
        gSettings.dialog.conform.elementSymbology.iElementType = LINE_ELM;
        // The prompt stays open for all cases, so it has to take over the changed feature before a
        // value is typed.
        conformByRangesHooks_initializeFeature();
        // The field expects units of resolution, so the number is scaled first. The conversion to
        // text keeps six decimals, hence the tolerance in the comparison below.
        type(RTYPE_Text, c.item, std::to_wstring(c.typed ? std::wcstod(c.typed, nullptr) * uors : 0));
        const double value = height ? record().dTextHeight : record().dTextWidth;
        EXPECT_NEAR(c.reset * uors, value, 1e-6);
        if (!c.box)
        {
            EXPECT_TRUE(boxes().empty());
            continue;
        }
        // Fatal, because the checks below read the first box.
        ASSERT_EQ(1u, boxes().size());
        EXPECT_EQ(c.box, boxes()[0].id);
        // Position 0 means that the text starts with the expected words.
        EXPECT_EQ(0u, boxes()[0].text.find(c.start)) << boxes()[0].text;
        EXPECT_NE(std::wstring::npos, boxes()[0].text.find(c.contains)) << boxes()[0].text;
    }
}

TEST_F(ByRanges, ACellScaleOutsideItsRangeIsRefusedAndResetAtTheCurrentScale)
{
    feature().iType = QXFEATURE_TYPE_Cell;
    // Both are needed: the first says that the X scale is checked, the second that it is checked
    // against the range text and not only the required value.
    feature().checks.iCellXScale = feature().checks.iCellXScaleRange = 1;
    std::strcpy(feature().cCellXScaleRangeA, "1-2");
    feature().required.scale = {1.5, 1.5, 1.5};
    ASSERT_NE(nullptr, open());
    // 3 lies outside 1-2, so it is refused and the required 1.5 takes its place, in the record and
    // in the field.
    type(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleX, L"3");
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(-97, boxes()[0].id);
    EXPECT_EQ(0u, boxes()[0].text.find(L"The cell X scale '3.000000' is not within the allowed range of '"))
        << boxes()[0].text;
    // The refused value contains no 2, so the digit can only come from the range in the text.
    EXPECT_NE(std::wstring::npos, boxes()[0].text.find(L"2")) << boxes()[0].text;
    EXPECT_DOUBLE_EQ(1.5, record().cellScalePtS.x);
    EXPECT_EQ(L"1.500000", shown(CONFORM_BYRANGES_ITEM_CellScaleX));

    // at scale 2 the same range reads 2-4, and 3 is kept
    hostTesting::clearMessageBoxes();
    // The range is multiplied by the current scale, not the typed value divided in the record: 3
    // is kept as 3.
    record().dCurrentScale = 2;
    type(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleX, L"3");
    EXPECT_TRUE(boxes().empty());
    EXPECT_DOUBLE_EQ(3.0, record().cellScalePtS.x);
}

TEST_F(ByRanges, TheScaleLockCarriesACorrectedSizeToItsPartners)
{
    feature().checks.iTextHeight = feature().checks.iTextHeightRange = 1;
    std::strcpy(feature().cTextHeightRangeA, "1-3");
    feature().required.dTextHeight = 2.0;
    ASSERT_NE(nullptr, open());
    // With the lock on, a change of one size is carried over to its partners: height and width for
    // text, X, Y and Z for cells.
    record().iScaleLock = 1;
    // A width far from every expected result, so that equality afterwards proves it was carried
    // over.
    record().dTextWidth = 9 * uors;
    // 5 is outside 1-3, so the height is corrected to 2 first and the width then follows the
    // corrected value, not the typed one. Only one box appears for the pair.
    type(RTYPE_Text, CONFORM_BYRANGES_ITEM_TextHeight, std::to_wstring(5 * uors));
    EXPECT_EQ(1u, boxes().size());
    EXPECT_DOUBLE_EQ(2.0 * uors, record().dTextHeight);
    EXPECT_DOUBLE_EQ(2.0 * uors, record().dTextWidth);

    hostTesting::clearMessageBoxes();
    feature().iType = QXFEATURE_TYPE_Cell;
    feature().checks.iCellYScale = feature().checks.iCellYScaleRange = 1;
    std::strcpy(feature().cCellYScaleRangeA, "1-2");
    // The feature has just become a cell while the prompt is open, so the hook is run again; the
    // lock set above still holds afterwards.
    conformByRangesHooks_initializeFeature();
    // 1.25 lies within 1-2, so it is accepted and X and Z take it too, including the text shown in
    // the X field.
    type(RTYPE_Text, CONFORM_BYRANGES_ITEM_CellScaleY, L"1.25");
    EXPECT_TRUE(boxes().empty());
    EXPECT_DOUBLE_EQ(1.25, record().cellScalePtS.x);
    EXPECT_DOUBLE_EQ(1.25, record().cellScalePtS.y);
    EXPECT_DOUBLE_EQ(1.25, record().cellScalePtS.z);
    EXPECT_EQ(L"1.250000", shown(CONFORM_BYRANGES_ITEM_CellScaleX));
}

TEST_F(ByRanges, ANewScaleRechecksTheSizesAgainstASingleRequiredValue)
{
    gSettings.dialog.tools.drawingScale.UseScale = 1;
    gSettings.dialog.tools.drawingScale.ActiveScale = 1;
    std::strcpy(gSettings.dialog.tools.drawingScale.cActiveScale, "1");
    // No range switch is set, so the height must equal the required 2 and the message is the one
    // for a single value.
    feature().checks.iTextHeight = 1;
    feature().required.dTextHeight = 2.0;
    ASSERT_NE(nullptr, open());
    // Written straight to the record, so the wrong height is not refused before the scale changes.
    record().dTextHeight = 5 * uors;
    // Must differ from the scale in the list's first row, so that choosing that row is a real
    // change.
    record().dCurrentScale = 3;
    std::string error;
    // Choosing scale 1 rechecks the sizes: 5 does not match 2, box 159 reports it and the height
    // goes back to 2.
    ASSERT_TRUE(hostTesting::selectRow(CONFORM_DIALOGID_ByRanges, RTYPE_ComboBox, CONFORM_BYRANGES_ITEM_Scale, 0, false, &error)) << error;
    EXPECT_DOUBLE_EQ(1.0, record().dCurrentScale);
    ASSERT_EQ(1u, boxes().size());
    EXPECT_EQ(159, boxes()[0].id);
    EXPECT_EQ(0u, boxes()[0].text.find(L"The entered text height '")) << boxes()[0].text;
    EXPECT_NE(std::wstring::npos, boxes()[0].text.find(L"' does not match the required height of '"))
        << boxes()[0].text;
    EXPECT_EQ(L'.', boxes()[0].text.back()) << boxes()[0].text;
    EXPECT_DOUBLE_EQ(2.0 * uors, record().dTextHeight);
}

TEST_F(ByRanges, HintsShowTheRangesAtTheScaleAndCutALongOneAtAComma)
{
    std::strcpy(feature().cCellXScaleRangeA, "1-2");
    std::strcpy(feature().cCellYScaleRangeA,
                "1.125-1.25, 2.125-2.25, 3.125-3.25, 4.125-4.25, 5.125-5.25, 6.125-6.25");
    // Called directly with no prompt open; the hints are written to the global record.
    conformByRanges_updateHintsByScale(&feature(), 2.0);
    const std::string x = record().cCellScaleXHintA, y = record().cCellScaleYHintA;
    EXPECT_EQ('(', x.front());
    EXPECT_NE(std::string::npos, x.find('4')) << x;   // 2 at scale 2
    EXPECT_EQ(")", x.substr(x.size() - 1));
    // Fatal, since the subtraction in the next line would wrap round for a shorter text.
    ASSERT_GT(y.size(), 4u);
    EXPECT_EQ("...)", y.substr(y.size() - 4)) << y;
    // At most 56 characters of the ranges are kept, and the opening bracket with the closing
    // "...)" adds five.
    EXPECT_LE(y.size(), 56u + 5u) << y;
    // Takes off the bracket in front and the four characters at the end. What remains must end
    // with a range, not with the comma at which it was cut.
    const std::string cut = y.substr(1, y.size() - 5);
    EXPECT_NE(',', cut.back()) << y;
    // The feature has no range for the text height, and its hint is then an empty pair of
    // brackets.
    EXPECT_EQ("()", std::string(record().cTextHeightHintA));
}

TEST_F(ByRanges, ShowingActualSizesScalesEveryShownSizeByTheCurrentScale)
{
    gSettings.dialog.tools.drawingScale.UseScale = 1;
    gSettings.dialog.tools.drawingScale.ActiveScale = 2;
    ASSERT_NE(nullptr, open());
    // The prompt takes the active scale over when it opens. Fatal, because all numbers below rest
    // on a factor of 2.
    ASSERT_DOUBLE_EQ(2.0, record().dCurrentScale);
    record().dTextHeight = 10;
    record().dTextWidth = 20;
    record().cellScalePtS = {1, 2, 3};
    // Switching on multiplies the stored values themselves: 10 becomes 20 and a Z scale of 3
    // becomes 6. Switching off divides them by the same scale, so the starting values return.
    type(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ShowActualSize, L"1");
    EXPECT_DOUBLE_EQ(20, record().dTextHeight);
    EXPECT_DOUBLE_EQ(40, record().dTextWidth);
    EXPECT_DOUBLE_EQ(2, record().cellScalePtS.x);
    EXPECT_DOUBLE_EQ(6, record().cellScalePtS.z);
    type(RTYPE_ToggleButton, CONFORM_BYRANGES_ITEM_ShowActualSize, L"0");
    EXPECT_DOUBLE_EQ(10, record().dTextHeight);
    EXPECT_DOUBLE_EQ(20, record().dTextWidth);
    EXPECT_DOUBLE_EQ(3, record().cellScalePtS.z);
}

TEST_F(ByRanges, AnAlternativeScaleOtherThanTheEffectiveOneShowsActualSizesAtTheNextPreset)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    ds.UseScale = 1;
    ds.ActiveScale = 1;
    ds.MultiScale = 1;
    std::strcpy(ds.MultiScales, "1, 2, 4");
    ASSERT_NE(nullptr, openOn(textElement(1, 1)));
    // The list allows 1, 2 and 4 and the effective scale is 1. A chosen 2 is listed and differs,
    // so it is kept and actual sizes are switched on; 3 is not listed and falls back to 1; 1 is
    // the effective scale itself, so the switch is off.
    struct Case
    {
        double chosen, kept;
        Int32  actual;
    } cases[] = {{2, 2, 1}, {3, 1, 0}, {1, 1, 0}};
    for (const Case& c : cases)
    {
        record().dCurrentScale = c.chosen;
        // The choice is evaluated at the next preset and not when the record is written, so the
        // hook is called for each case.
        conformByRangesHooks_initializeFeature();
        EXPECT_DOUBLE_EQ(c.kept, record().dCurrentScale) << c.chosen;
        EXPECT_EQ(c.actual, record().iShowActualSize) << c.chosen;
    }
}

TEST_F(ByRanges, PickersKeepOnlyWhatTheFeatureAllows)
{
    feature().checks.iColourRange = 1;
    std::strcpy(feature().cColourRangeA, "1-3");
    // The required value is offered in addition to the range: 1-3 with 5 gives the rows 1, 2, 3
    // and 5.
    feature().required.iColour = 5;
    // The weight's range switch is not set here, and its range text limits the picker all the
    // same. ByLevel is accepted as a word within the list.
    std::strcpy(feature().cWeightRangeA, "ByLevel, 2");
    feature().required.iWeight = 7;
    ASSERT_NE(nullptr, open());
    // Collects the display texts of a picker's rows. A missing picker or list gives no rows, so
    // the comparison fails instead of the test crashing.
    auto rows = [](Int32 item) {
        MSDialog*   db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr);
        DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, item, 0);
        ListModel*  list = combo ? mdlDialog_comboBoxGetListModelP(combo->rawItemP) : nullptr;
        std::vector<std::wstring> out;
        for (int i = 0; list && i < mdlListModel_getRowCount(list); ++i)
        {
            ListCell*      cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(list, i), 0);
            const MSWChar* text = mdlListCell_getDisplayText(cell);
            out.push_back(text ? text : L"");
        }
        return out;
    };
    EXPECT_EQ((std::vector<std::wstring>{L"1", L"2", L"3", L"5"}), rows(CONFORM_BYRANGES_ITEM_Colour));
    EXPECT_EQ((std::vector<std::wstring>{L"ByLevel", L"2", L"7"}), rows(CONFORM_BYRANGES_ITEM_Weight));

    MSDialog* db = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr);
    EXPECT_EQ(QX_ERROR, draftByRangesHooks_filterV8SymbologyPickers(db, CONFORM_BYRANGES_ITEM_Colour,
                                                                    QXCOMBOBOX_FILLS, &feature(), ""));
}

TEST_F(ByRanges, TheEditorsByLevelPickersAreRebuiltForTheLevel)
{
    DgnModelRefP model = mdlModelRef_getActive();
    LevelId      kerb = 0;
    ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"KERB", 10, &kerb));
    UInt32 colour = 3;
    // Only the colour is set; the null arguments leave the level's style and weight alone.
    ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model, kerb, &colour, nullptr, nullptr));
    unsigned level = kerb;
    // The editor is not open yet, so there are no pickers to rebuild and the call fails.
    EXPECT_EQ(QX_ERROR, fteHooks_syncV8SymbologyByLevel(model, &level, true));

    MSDialog* db = mdlDialog_open(0, FTEDIALOG_ID);
    ASSERT_NE(nullptr, db);
    // Returns the list model of one of the editor's pickers, which is null until a rebuild has
    // given it one.
    auto listOf = [&](Int32 id) {
        return mdlDialog_comboBoxGetListModelP(mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, id, 0)->rawItemP);
    };
    const QXLIB_SYMBOLOGYDIALOG savedCopy = symbologyDialog;
    // All bits set is the ByLevel colour. Style and weight get fixed values instead, so a change
    // of level has no effect on their pickers.
    symbologyDialog.required.iColour = UInt32(-1);
    std::strcpy(symbologyDialog.required.cLineStyleA, "2");
    symbologyDialog.required.iWeight = 4;
    EXPECT_EQ(0, fteHooks_syncV8SymbologyByLevel(model, &level, true));
    EXPECT_NE(nullptr, listOf(38007));
    ListModel* colours = listOf(38008);
    ASSERT_NE(nullptr, colours);
    Int32 shown = -1;
    // The first row is the ByLevel entry, and its info field holds the colour number it stands for
    // at this level.
    ASSERT_EQ(SUCCESS,
              mdlListCell_getInfoField(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(colours, 0), 0), 0, &shown));
    EXPECT_EQ(3, shown);   // ByLevel shows the level's colour
    EXPECT_EQ(nullptr, listOf(38009));   // fixed weight and style: left alone
    EXPECT_EQ(nullptr, listOf(38010));
    // The editor's record is global, so it is restored for the tests that run later.
    symbologyDialog = savedCopy;
    // the editor's hook frees its pickers when it closes; this stand-in dialog has none
    for (Int32 id : {38007, 38008, 38009, 38010})
        fteHooks_buildV8SymbologyPickers(db, id, nullptr, model, QXCOMBOBOX_COLOURS, false, 1, nullptr);
    mdlDialog_closeCommandQueue(db);
}

} // namespace conformbyrangestest
