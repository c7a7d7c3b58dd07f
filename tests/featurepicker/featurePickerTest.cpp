// The feature picker driven as a user drives it, over the ROADS and BUILDINGS tables:
// when OK may be pressed, what a run leaves flagged for the caller, and what it puts back.
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "command.h"
#include "common/roadsAndBuildings.h"
#include "dialog.h"
#include "dialogResources.h"
#include "featureListBox.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "toolsFeature.h"

// Opens the feature picker as a modal dialog and acts on it from a scripted step. A test passes
// its step to pick, which queues it and then calls the picker; the step runs while the dialog is
// open and ends it by OK, cancel or a double-click. What was chosen comes back as Selected flags
// on the features, with the filter text and mode in the caller's buffers, so those are checked
// after pick returns. The picker works on global settings, which the fixture replaces in SetUp and
// restores in TearDown.
extern "C" const MdlResourceTable mdlAppResources;

namespace {

using foresttest::Feature;
using foresttest::Forest;

class FeaturePicker : public ::testing::Test
{
protected:
    // Shared by the whole suite. SetUpTestSuite attaches it once and skips the work if it is
    // already set, for instance when the tests are repeated in one process.
    static inline MdlDescP app = nullptr;
    Forest   forest;
    // The saved values are member initialisers, so they are read when the fixture is constructed,
    // before SetUp replaces the globals.
    Feature* savedForest = gSettings.featureForest;
    Int32    savedFilter = gSettings.dialog.draft.iActiveFilter;
    bool     graphics = gSettings.graphicsMode;
    Int32    nonGraphical = gSettings.iNonGraphical;

    static void SetUpTestSuite()
    {
        if (!app)
        {
            app = hostTesting::attachApplication(L"FEATUREPICKERTEST", &mdlAppResources);
            mainHooks_publishHooks();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        // The forest must be built before its head is handed to the settings on the next line.
        roadsandbuildings::build(forest);
        gSettings.featureForest = forest.head;
        gSettings.dialog.draft.iActiveFilter = FEATURELIST_FILTER_Name;
        // The picker opens only when a user could answer it; the non-graphical run below sets
        // iNonGraphical to 1 and gets QX_ERROR.
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
    }
    void TearDown() override
    {
        // Drops steps that were queued but never ran, as happens when the picker refuses to open.
        // Otherwise they would still be waiting in the next test.
        hostTesting::clearScript();
        gSettings.featureForest = savedForest;
        gSettings.dialog.draft.iActiveFilter = savedFilter;
        gSettings.graphicsMode = graphics;
        gSettings.iNonGraphical = nonGraphical;
    }

    // Returns the first feature with this exact name, or null. The callback can't capture
    // anything, so the name and the result slot travel through the void pointer; it returns 0
    // throughout, which lets the walk go on, and the check on the slot keeps the first hit.
    Feature* find(const char* name) const
    {
        Feature* hit = nullptr;
        std::pair<const char*, Feature**> want(name, &hit);
        featureTable_modifyFeatureList(forest.head, [](Feature* node, void* data) {
            auto* want = static_cast<std::pair<const char*, Feature**>*>(data);
            if (!*want->second && std::strcmp(node->dialog.cNameA, want->first) == 0)
                *want->second = node;
            return 0;
        }, &want);
        return hit;
    }
    static RawItemHdr* listBox(MSDialog* db)
    {
        return mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0)->rawItemP;
    }
    // Compares feature pointers, not names. A result of -1 means the feature isn't listed, which
    // the tests use to show that a filter or a closed group hides it.
    static int rowOf(RawItemHdr* box, const Feature* feature)
    {
        const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
        for (int r = 0; r < rows; ++r)
            if (featureListBox_getFeatureByRow(box, r) == feature)
                return r;
        return -1;
    }
    static bool okEnabled(MSDialog* db)
    {
        return mdlDialog_itemGetEnabledState(db, mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, ITEMID_OK, 0)->itemIndex);
    }
    static std::wstring title(MSDialog* db)
    {
        MSWChar text[128] = {};
        mdlWindow_titleGet(text, 128, db);
        return text;
    }
    // a picker of the whole forest with these flags; the step runs while it is open
    int pick(bool features, bool groups, bool one, std::function<void(MSDialog*)> step,
             MSWChar* filterText = nullptr, int* filterMode = nullptr, Feature* root = nullptr)
    {
        // Must be queued before the call below, which doesn't return until the dialog has closed.
        hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, std::move(step));
        // With a null root the picker shows gSettings.featureForest; a given root takes its place
        // while the dialog is open.
        return toolsFeature_selectFeature(root, nullptr, features, groups, one, FEATURELIST_MODE_Editor, nullptr,
                                          nullptr, filterText, filterMode, true, true, true);
    }
};

TEST_F(FeaturePicker, OkOnlyForASelectionThePickerAllows)
{
    // a row whose feature is not in the forest: it must be skipped, not read as a group
    QXLIB_SYMBOLOGYFEATURE stray{};
    // Makes a wrong reading visible: in the case of the stray row plus Kerb, counting the stray
    // would give two rows and a group that isn't allowed, and OK would be disabled. Skipped, it
    // leaves one feature and OK is enabled.
    stray.iFlags = QXFEATURE_FLAG_Group;
    struct Case
    {
        const char*              what;
        bool                     features, groups, one;
        std::vector<const char*> rows;   // "?" is the stray row
        bool                     ok;
    } const cases[] = {
        {"none selected", true, true, false, {}, false},
        {"one feature", true, false, true, {"Kerb"}, true},
        {"two features, one-selection", true, false, true, {"Kerb", "Door"}, false},
        {"two features, many", true, false, false, {"Kerb", "Door"}, true},
        {"a group, groups not allowed", true, false, false, {"Kerbs"}, false},
        {"a feature and a group, groups not allowed", true, false, false, {"Kerb", "Kerbs"}, false},
        {"a group, groups only", false, true, true, {"Kerbs"}, true},
        {"a feature, features not allowed", false, true, false, {"Kerbs", "Door"}, false},
        {"missing row skipped, one-selection", true, false, true, {"?", "Kerb"}, true},
        {"missing row alone", true, true, false, {"?"}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        bool ran = false;
        pick(c.features, c.groups, c.one, [&](MSDialog* db) {
            ran = true;
            RawItemHdr* box = listBox(db);
            int         strayRow = -1;
            for (const char* name : c.rows)
            {
                int row = -1;
                if (std::strcmp(name, "?") == 0)
                {
                    // The stray has no row of its own, so it borrows the one showing Centre Line.
                    // The row number is kept so that the real feature can be put back.
                    strayRow = row = rowOf(box, find("Centre Line"));
                    featureListBox_setRowFeature(box, row, &stray);
                }
                else
                    row = rowOf(box, find(name));
                ASSERT_GE(row, 0) << name;
                mdlDialog_listBoxSelectCells(box, row, row, 0, INT_MAX, true, false);
            }
            // Selecting cells directly doesn't pass through the dialog's hook as a click does, so
            // the OK state has to be brought up to date by hand.
            toolsDialog_updateFeatureSelect(db, box);
            EXPECT_EQ(c.ok, okEnabled(db));
            // Clears the selection and then gives the borrowed row its feature back, so the dialog
            // doesn't close with the list still pointing at a local variable.
            mdlDialog_listBoxSelectCells(box, 0, INT_MAX, 0, INT_MAX, false, false);
            if (strayRow >= 0)
                featureListBox_setRowFeature(box, strayRow, find("Centre Line"));
            hostTesting::closeDialog(TOOLSFEATURE_DIALOGID, ACTIONBUTTON_CANCEL);
        });
        // Without this, a picker that never opened would pass, since the checks above sit inside
        // the step.
        EXPECT_TRUE(ran);
    }
}

TEST_F(FeaturePicker, ChosenFeaturesAreFlaggedForTheCallerToWalk)
{
    // Differs from the mode passed in, so the checks can tell the picker's own mode from the
    // restored one.
    gSettings.dialog.draft.iActiveFilter = FEATURELIST_FILTER_Description;
    int mode = FEATURELIST_FILTER_Name | FEATURELIST_FILTER_Level;
    std::wstring shownTitle;
    ASSERT_EQ(0, pick(true, false, false, [&](MSDialog* db) {
        shownTitle = title(db);
        EXPECT_EQ(mode, gSettings.dialog.draft.iActiveFilter) << "the picker's filter mode while open";
        RawItemHdr* box = listBox(db);
        // the user's click goes through the hook: one feature enables OK
        ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox,
                                           rowOf(box, find("Kerb"))));
        EXPECT_TRUE(okEnabled(db));
        const int door = rowOf(box, find("Door"));
        // Door joins Kerb in the selection. The picker was opened for many features, so OK accepts
        // both.
        mdlDialog_listBoxSelectCells(box, door, door, 0, INT_MAX, true, false);
        ASSERT_TRUE(hostTesting::pressButton(TOOLSFEATURE_DIALOGID, ITEMID_OK));
    }, nullptr, &mode));
    EXPECT_EQ(L"Select Features", shownTitle);
    EXPECT_EQ(FEATURELIST_FILTER_Description, gSettings.dialog.draft.iActiveFilter) << "put back";
    EXPECT_EQ(FEATURELIST_FILTER_Name | FEATURELIST_FILTER_Level, mode);

    QXLIB_SYMBOLOGYDIALOG settings{};
    std::vector<std::string> walked;
    // Each call returns the first feature still flagged, so the loop must clear Selected to get on
    // to the next. Settings are passed only while walked is empty, which is why they describe Kerb
    // and not Door.
    while (Feature* f = toolsFeature_getNextSelected(walked.empty() ? &settings : nullptr, forest.head))
    {
        walked.push_back(f->dialog.cNameA);
        f->iFlags &= ~QXFEATURE_FLAG_Selected;
    }
    EXPECT_EQ((std::vector<std::string>{"Kerb", "Door"}), walked);
    EXPECT_STREQ("Kerb", settings.cNameA);
    EXPECT_STREQ("KERB", settings.required.cLevelNameA);
    // A null forest is accepted and yields no feature.
    EXPECT_EQ(nullptr, toolsFeature_getNextSelected(nullptr, nullptr));
}

TEST_F(FeaturePicker, CancelAndNonGraphicalRunsAnswerFailure)
{
    Feature* kerb = find("Kerb");
    Forest other;
    Feature* lone = Forest::add(other.table("OTHER"), "Lone");
    other.renumber();
    lone->iFlags |= QXFEATURE_FLAG_Selected;   // left from an earlier pick: cleared on opening
    gSettings.dialog.draft.iActiveFilter = FEATURELIST_FILTER_Description;
    int          mode = FEATURELIST_FILTER_Name;
    std::wstring shownTitle;
    bool         sawOther = false;
    EXPECT_EQ(QX_ERROR, pick(false, true, true, [&](MSDialog* db) {
        shownTitle = title(db);
        // Both halves are needed: Lone must be listed and Kerb must not, or the two forests could
        // be shown together.
        sawOther = rowOf(listBox(db), lone) >= 0 && rowOf(listBox(db), kerb) < 0;
        hostTesting::closeDialog(TOOLSFEATURE_DIALOGID, ACTIONBUTTON_CANCEL);
    }, nullptr, &mode, other.head));
    EXPECT_EQ(L"Select a Group", shownTitle);
    EXPECT_TRUE(sawOther) << "the given root replaces the forest while open";
    EXPECT_EQ(forest.head, gSettings.featureForest);
    EXPECT_EQ(FEATURELIST_FILTER_Description, gSettings.dialog.draft.iActiveFilter);
    EXPECT_EQ(FEATURELIST_FILTER_Name, mode) << "only OK hands the mode back";
    // Lone was flagged before the picker opened, so null here shows that the old flag was cleared
    // and that cancelling set no new one.
    EXPECT_EQ(nullptr, toolsFeature_getNextSelected(nullptr, other.head));

    gSettings.iNonGraphical = 1;
    bool opened = false;
    // The step is queued but must not run; opened stays false and TearDown discards the step.
    EXPECT_EQ(QX_ERROR, pick(true, true, false, [&](MSDialog*) { opened = true; }));
    EXPECT_FALSE(opened) << "nobody could answer it";
}

TEST_F(FeaturePicker, DoubleClickOpensGroupsAndChoosesFeatures)
{
    Feature* kerbs = find("Kerbs");
    ASSERT_EQ(0, pick(true, false, true, [&](MSDialog* db) {
        RawItemHdr* box = listBox(db);
        // The final true makes this a double-click. Kerbs starts open, so the click closes it,
        // even though groups can't be chosen in this run.
        ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox,
                                           rowOf(box, kerbs), true));
        EXPECT_FALSE(kerbs->iFlags & QXFEATURE_FLAG_FolderOpen);
        EXPECT_LT(rowOf(box, find("Kerb")), 0) << "the closed group's children leave the list";
        EXPECT_TRUE(mdlWindow_isValid(db)) << "a group does not choose";
        // The row of Label is looked up again, because closing Kerbs removed rows from the list.
        // Double-clicking a feature accepts it and ends the picker without OK being pressed.
        ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox,
                                           rowOf(box, find("Label")), true));
    }));
    EXPECT_EQ(find("Label"), toolsFeature_getNextSelected(nullptr, forest.head));
}

TEST_F(FeaturePicker, FilterTextNarrowsTheListAndComesBackOnOk)
{
    // Serves as both input and output: it sets the first filter and receives the final text on OK.
    // The extra element is for the terminator.
    MSWChar filter[TOOLSFEATURE_FILTER_CHARS + 1] = L"Kerb";
    int     mode = FEATURELIST_FILTER_Name;
    bool    clearEnabled = false;
    ASSERT_EQ(0, pick(true, false, true, [&](MSDialog* db) {
        RawItemHdr* box = listBox(db);
        // The filter "Kerb" also matches the longer name Kerb Dashed, so a name need not equal the
        // text.
        EXPECT_GE(rowOf(box, find("Kerb Dashed")), 0);
        EXPECT_LT(rowOf(box, find("Door")), 0);
        // Typing replaces the old filter instead of adding to it: Kerb Dashed leaves the list and
        // Door appears.
        ASSERT_TRUE(hostTesting::setItemValue(TOOLSFEATURE_DIALOGID, RTYPE_Text, TOOLSFEATURE_ITEM_FilterText, L"Door"));
        EXPECT_LT(rowOf(box, find("Kerb Dashed")), 0);
        const int door = rowOf(box, find("Door"));
        ASSERT_GE(door, 0);
        clearEnabled = mdlDialog_itemGetEnabledState(
            db, mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, TOOLSFEATURE_ITEM_ClearFilter, 0)->itemIndex);
        ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, door));
        ASSERT_TRUE(hostTesting::pressButton(TOOLSFEATURE_DIALOGID, ITEMID_OK));
    }, filter, &mode));
    EXPECT_STREQ(L"Door", filter);
    EXPECT_TRUE(clearEnabled);
    EXPECT_EQ(find("Door"), toolsFeature_getNextSelected(nullptr, forest.head));
}

TEST_F(FeaturePicker, ClearingTheFilterShowsTheWholeListAgain)
{
    struct Case
    {
        const char* what;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*clear)();
    };
    const Case cases[] = {
        {"the clear-filter key-in", [] { command_clearFilter(L""); }},
        {"the clear button", [] { hostTesting::pressButton(TOOLSFEATURE_DIALOGID, TOOLSFEATURE_ITEM_ClearFilter); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared inside the loop because OK writes the cleared text back; the second case needs
        // "Door" again.
        MSWChar filter[TOOLSFEATURE_FILTER_CHARS + 1] = L"Door";
        bool    ran = false;
        pick(true, false, false, [&](MSDialog* db) {
            ran = true;
            RawItemHdr* box = listBox(db);
            const int   clear =
                mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, TOOLSFEATURE_ITEM_ClearFilter, 0)->itemIndex;
            // The key-in is given no dialog handle, so the picker is first confirmed as the dialog
            // that last had focus.
            ASSERT_EQ(TOOLSFEATURE_DIALOGID, dialog_getLastFocusDialogId());
            EXPECT_LT(rowOf(box, find("Kerb")), 0);
            EXPECT_TRUE(mdlDialog_itemGetEnabledState(db, clear));

            c.clear();
            // Kerb was hidden by the filter and Door was not; seeing both shows the list was
            // refilled and not just filtered differently.
            EXPECT_GE(rowOf(box, find("Kerb")), 0);
            EXPECT_GE(rowOf(box, find("Door")), 0);
            EXPECT_FALSE(mdlDialog_itemGetEnabledState(db, clear));
            // A starting value that can't pass: if the item were not read, the comparison with the
            // empty string would fail.
            std::wstring text = L"unread";
            hostTesting::getItemValue(&text, TOOLSFEATURE_DIALOGID, RTYPE_Text, TOOLSFEATURE_ITEM_FilterText);
            EXPECT_EQ(L"", text);
            // OK needs a selected feature, and only OK returns the filter text to the buffer, so
            // one is chosen before the button is pressed.
            ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox,
                                               rowOf(box, find("Kerb"))));
            ASSERT_TRUE(hostTesting::pressButton(TOOLSFEATURE_DIALOGID, ITEMID_OK));
        }, filter);
        EXPECT_TRUE(ran);
        EXPECT_STREQ(L"", filter) << "the cleared filter comes back";
        EXPECT_NE(TOOLSFEATURE_DIALOGID, dialog_getLastFocusDialogId()) << "a closed picker is forgotten";
        // OK left Kerb flagged as selected; clearing it keeps the first case from affecting the
        // second.
        featureListBox_clearSelections(forest.head);
    }
}

} // namespace
