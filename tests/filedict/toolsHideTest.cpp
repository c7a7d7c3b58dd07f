// Switching the hiding of unused features off refills the open feature lists.
#include <gtest/gtest.h>
#include <cstdint>
#include "common/forestFixture.h"
#include "dialogListBox.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "toolsHide.h"

namespace toolshidetest {

using foresttest::Feature;
using foresttest::Forest;

// The single list box is four rows high. The test dialog needs no other item, because the tests
// look the box up by its type and id.
const DialogItemRsc kDraftItems[] = {{RTYPE_ListBox, DRAFTDIALOG_LISTBOX, {5, 5, 200, 4 * HOST_LIST_ROW_HEIGHT},
                                      L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kDraft = {400, L"Drafting", 0, 0, {0, 0, 300, 200}, kDraftItems, 1};
const MdlResourceEntry kEntries[] = {{RTYPE_DialogBox, 400, &kDraft, sizeof kDraft}};
const MdlResourceTable kResources = {kEntries, 1};

// The settings are global, so the drafting slot and the forest pointer are copied by the member
// initialisers, which run before SetUp overwrites them. TearDown writes both back.
struct HideUnused : ::testing::Test
{
    MdlDescP app = hostTesting::attachApplication(L"TOOLSHIDETEST", &kResources);
    Forest forest;
    Feature *kerb = nullptr, *lamp = nullptr;
    DRAFT_DIALOG_SETTINGS savedSlot = gSettings.dialog.draft.dialog[0];
    QXLIB_SYMBOLOGYFEATURE* savedForest = gSettings.featureForest;

    void SetUp() override
    {
        Feature* roads = forest.table("ROADS");
        // Both features start out marked as not found, so the tests can tell a switch that merely
        // went off from one that also refilled the list and cleared the marks.
        kerb = Forest::add(roads, "Kerb", QXFEATURE_FLAG_NotFound);
        lamp = Forest::add(roads, "Lamp", QXFEATURE_FLAG_NotFound);
        forest.renumber();
        gSettings.featureForest = forest.head;
        gSettings.dialog.draft.dialog[0] = DRAFT_DIALOG_SETTINGS{};
        gSettings.dialog.draft.dialog[0].ulFeatureTypeMask = FEATURELIST_MASK_ALL;
        gSettings.dialog.draft.dialog[0].ulFeatureFlagMask = FEATURELIST_MASK_ALL;
        gSettings.dialog.tools.display.HideUnusedFeatures = 1;
    }
    void TearDown() override
    {
        // The slot holds a dialog when the test stored one there; after the test without a list it
        // is still zero and there is nothing to close.
        if (MSDialog* db = reinterpret_cast<MSDialog*>(uintptr_t(gSettings.dialog.draft.dialog[0].runDialog)))
        {
            RawItemHdr* box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;
            // The model is fetched while the box still points to it, then detached and destroyed.
            // Destroying it first would leave the box holding a dangling pointer.
            ListModel* model = mdlDialog_listBoxGetListModelP(box);
            mdlDialog_listBoxSetListModelP(box, nullptr, 1);
            mdlListModel_destroy(model, true);
            mdlWindow_close(db, 0);
        }
        gSettings.dialog.draft.dialog[0] = savedSlot;
        gSettings.featureForest = savedForest;
        gSettings.dialog.tools.display.HideUnusedFeatures = 0;
        hostTesting::unloadApplication(app, 0);
    }
};

TEST_F(HideUnused, WithoutAFeatureListOnlyTheSwitchGoesOff)
{
    // SetUp zeroed the slot, so no list is registered. The call still succeeds and clears the
    // switch, but Kerb keeps its mark.
    EXPECT_EQ(0, toolsHide_unusedOff());
    EXPECT_EQ(0, gSettings.dialog.tools.display.HideUnusedFeatures);
    EXPECT_TRUE(featureFunc_checkFlag(kerb, QXFEATURE_FLAG_NotFound));
}

TEST_F(HideUnused, AnOpenDraftingListIsRefilledWithTheMarksCleared)
{
    MSDialog* draft = mdlDialog_open(0, 400);
    DRAFT_DIALOG_SETTINGS& slot = gSettings.dialog.draft.dialog[0];
    // The slot keeps pointers as 64-bit integers, and TearDown reverses these casts. Once the
    // handle is stored, TearDown closes the dialog even if an assertion ends the test early.
    slot.runDialog = static_cast<UInt64>(reinterpret_cast<uintptr_t>(draft));
    slot.runData = static_cast<UInt64>(reinterpret_cast<uintptr_t>(gSettings.featureForest));
    slot.iListBox = 1;
    RawItemHdr* box = mdlDialog_itemGetByTypeAndId(draft, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0)->rawItemP;

    EXPECT_EQ(0, toolsHide_unusedOff());
    EXPECT_EQ(0, gSettings.dialog.tools.display.HideUnusedFeatures);
    for (Feature* f : {kerb, lamp})
        EXPECT_FALSE(featureFunc_checkFlag(f, QXFEATURE_FLAG_NotFound)) << f->dialog.cNameA;
    ListModel* model = mdlDialog_listBoxGetListModelP(box);
    ASSERT_NE(nullptr, model);
    // Kerb and Lamp account for two rows. The check is a lower bound, so further rows, such as one
    // for the table, do not fail it.
    EXPECT_LE(2, mdlListModel_getRowCount(model));
}

} // namespace toolshidetest
