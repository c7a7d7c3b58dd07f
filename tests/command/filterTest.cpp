// The clear-filter key-in acts on the dialog that last had the focus.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include "commandFixture.h"
#include "common/forestFixture.h"
#include "dialog.h"
#include "draftDialog.h"
#include "featureListBox.h"
#include "mdlListModel.h"

namespace commandtest {

namespace filter {

// a Drafting dialog that tracks the focus, with its list and its filter text
const DialogItemRsc kItems[] = {
    {RTYPE_ListBox, 36807, {5, 20, 200, 60}, L"Features", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Text, 36657, {5, 5, 100, 12}, L"Filter", "gSettings.dialog.draft.cActiveFilterStringA", 0, 0, 0, nullptr, 0},
};
const Int32 kDraftId = DRAFTDIALOG_FIRST_ID + 1, kOtherId = 7201;
// Both dialogs carry the focus hook, so opening the second one moves the last focus away from the
// Drafting dialog. Their order matters to kEntries, which takes their addresses by index.
const DialogBoxRsc kBoxes[] = {
    {kDraftId, L"Drafting", HOOKID_TrackFocus, 0, {0, 0, 300, 200}, kItems, 2},
    {kOtherId, L"Elsewhere", HOOKID_TrackFocus, 0, {0, 0, 100, 100}, nullptr, 0},
};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, kDraftId, &kBoxes[0], sizeof kBoxes[0]},
                                     {RTYPE_DialogBox, kOtherId, &kBoxes[1], sizeof kBoxes[1]}};
const MdlResourceTable kResources = {kEntries, 2};

// Reads the names through the list's model, the way the dialog shows them. A list without a model
// gives no names, and a row that maps to no feature is skipped.
std::vector<std::string> shown(MSDialog* db)
{
    RawItemHdr* box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 36807, 0)->rawItemP;
    std::vector<std::string> names;
    ListModel* model = mdlDialog_listBoxGetListModelP(box);
    for (int row = 0; model && row < mdlListModel_getRowCount(model); ++row)
        if (QXLIB_SYMBOLOGYFEATURE* f = featureListBox_getFeatureByRow(box, row))
            names.push_back(f->dialog.cNameA);
    return names;
}

} // namespace filter

// The filter text lives in three places: the active filter string, the dialog's slot and the text
// item on screen. Each case fills them, runs the key-in and checks that all three were emptied or
// that all three were kept.
TEST_F(Command, ClearingTheFilterOfADraftingDialogShowsItsWholeListAgain)
{
    // The two dialogs come from an application of their own, which needs its own hooks and its own
    // published gSettings, because the text item reaches its string through that name. It is
    // attached once, and each case makes it current again.
    static MdlDescP app = [] {
        MdlDescP a = hostTesting::attachApplication(L"CLEARFILTERTEST", &filter::kResources);
        hostTesting::setCurrentApplication(a);
        EXPECT_EQ(SUCCESS, mainHooks_publishHooks());
        SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
        mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        return a;
    }();
    foresttest::Forest forest;
    QXLIB_SYMBOLOGYFEATURE* roads = forest.table("ROADS");
    foresttest::Forest::add(roads, "Kerb");
    foresttest::Forest::add(roads, "Lamp");
    forest.renumber();
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // The cases overwrite slot 3 and the active filter, which the fixture does not save, so the
    // whole structure is copied here and put back after the loop.
    const DICTIONARY_SETTINGS_DRAFT kept = draft;
    struct Case
    {
        const char* name;
        Int32       focused;       // the dialog that had the focus last
        bool        holdsSlot;     // the Drafting dialog is in a settings slot
        const char* typed;         // the filter text
        // Expected true just where three things hold together: the Drafting dialog had the focus
        // last, it is in a slot, and the filter text is not empty. The other cases each break one
        // of them.
        bool        cleared;
    } cases[] = {
        {"the Drafting dialog", filter::kDraftId, true, "Kerb", true},
        {"no filter typed", filter::kDraftId, true, "", false},
        {"a dialog of no slot", filter::kDraftId, false, "Kerb", false},
        {"another dialog focused", filter::kOtherId, true, "Kerb", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        hostTesting::setCurrentApplication(app);
        MSDialog* db = mdlDialog_open(0, filter::kDraftId);
        ASSERT_NE(nullptr, db);
        // Opened after the Drafting dialog so that it takes the focus from it.
        MSDialog* other = c.focused == filter::kOtherId ? mdlDialog_open(0, filter::kOtherId) : nullptr;
        ASSERT_EQ(c.focused, dialog_getLastFocusDialogId());
        DRAFT_DIALOG_SETTINGS& slot = draft.dialog[3];
        slot = DRAFT_DIALOG_SETTINGS{};
        // A slot names its dialog by the pointer stored as an integer. Zero leaves the open dialog
        // without a slot.
        slot.runDialog = c.holdsSlot ? static_cast<UInt64>(reinterpret_cast<uintptr_t>(db)) : 0;
        slot.runData = static_cast<UInt64>(reinterpret_cast<uintptr_t>(forest.head));
        slot.iListBox = 1;
        slot.iActiveFilter = 1;   // by name
        // With every type and flag let through, the name filter alone decides which rows are
        // listed.
        slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = FEATURELIST_MASK_ALL;
        std::strcpy(slot.cStringFilterA, c.typed);
        std::strcpy(draft.cActiveFilterStringA, c.typed);
        // Brings the typed text into the text item, which is read back after the key-in.
        mdlDialog_itemsSynch(db);
        if (c.holdsSlot)
            draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
        if (c.cleared)
        {
            // Lamp has to be missing before the key-in runs, or finding it afterwards would prove
            // nothing.
            std::vector<std::string> names = filter::shown(db);
            ASSERT_EQ(names.end(), std::find(names.begin(), names.end(), "Lamp"));   // filtered out
        }

        command_clearFilter(L"");

        EXPECT_EQ(c.cleared ? "" : c.typed, std::string(draft.cActiveFilterStringA));
        EXPECT_EQ(c.cleared ? "" : c.typed, std::string(slot.cStringFilterA));
        // Read from the dialog item and not from gSettings, so this also shows that the dialog was
        // brought up to date.
        std::wstring text;
        hostTesting::getItemValue(&text, filter::kDraftId, RTYPE_Text, 36657);
        EXPECT_EQ(c.cleared ? L"" : hostTesting::fromUtf8(c.typed), text);
        if (c.cleared)
        {
            std::vector<std::string> names = filter::shown(db);
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Lamp"));
        }
        // The list lets go of its model before the model is destroyed, so that closing the dialog
        // does not meet a freed one.
        if (ListModel* model = mdlDialog_listBoxGetListModelP(
                mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 36807, 0)->rawItemP))
        {
            mdlDialog_listBoxSetListModelP(mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, 36807, 0)->rawItemP,
                                           nullptr, 1);
            mdlListModel_destroy(model, true);
        }
        if (other)
            mdlDialog_closeCommandQueue(other);
        mdlDialog_closeCommandQueue(db);
        // The remembered focus is dropped so that the next case starts without the id of a dialog
        // that is now closed.
        dialog_forgetFocusDialog(c.focused);
    }
    draft = kept;
}

} // namespace commandtest
