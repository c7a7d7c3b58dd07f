// The editor's row commands: deleting with feature chains, emptying a table, merging,
// inserting and removing duplicates.
#include "fteCommandsFixture.h"
#include "host/testingDgn.h"
#include "host/testingScan.h"
#include "mdl.h"
#include "mdlParams.h"

namespace ftecommandstest {

using FteRows = FteCommands;

// Kerb Return's post-place chain names ROADS.Kerbs.Kerb, so deleting Kerb raises a choice question
// first. The cases answer it with 0, 1 and 2, then check the tree, the chain, the boxes shown and
// the tables marked as modified.
TEST_F(FteRows, DeletingAFeatureAnotherChainsTo)
{
    struct Case
    {
        const char*  what;
        int          choice;
        const char*  shape;
        const char*  chain;     // Kerb Return's post-place chain afterwards
        std::wstring summary;   // empty: no summary
    } const cases[] = {
        {"don't delete this feature", 0, "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)",
         "ROADS.Kerbs.Kerb",
         L"Features skipped due to dependency chains: 1\nFeatures with dependency chains removed: 0\n"},
        {"delete and remove the chain", 1, "ROADS(Kerbs(Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", "",
         L"Features skipped due to dependency chains: 0\nFeatures with dependency chains removed: 1\n"
         L"Features deleted: 1\n"},
        {"abort", 2, "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)",
         "ROADS.Kerbs.Kerb", L""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Choice 1 really removes Kerb and empties the chain, so each case loads the tables
        // afresh. The editor is closed and opened again after the load so that it works on the new
        // features.
        load();
        closeEditor();
        openEditor();
        hostTesting::clearMessageBoxes();
        select({"Kerb"});
        // The question is asked inside fte_deleteRows, so its answer has to be queued before the
        // call.
        hostTesting::pushChoiceAnswer(c.choice);
        fte_deleteRows(L"");
        EXPECT_EQ(c.shape, shape());
        EXPECT_STREQ(c.chain, find("Kerb Return")->dialog.cPostPlaceA);
        const auto& boxes = hostTesting::messageBoxes();
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(L"Quillmarsh Delete Feature", boxes[0].title);
        // The choice question is box 0 in each case, and a summary adds one more: 1 box after an
        // abort, 2 after the other answers.
        EXPECT_EQ(c.summary.empty() ? 1u : 2u, boxes.size());
        // The size is tested again because a failed EXPECT does not stop the test, and boxes[1]
        // would then be read past the end.
        if (!c.summary.empty() && boxes.size() == 2)
        {
            EXPECT_EQ(-97, boxes[1].id);
            EXPECT_EQ(1, boxes[1].icon);
            EXPECT_EQ(c.summary, boxes[1].text);
        }
        // Skipping the feature still brings up a summary but changes nothing, so ROADS is marked
        // for choice 1 alone.
        EXPECT_EQ(c.choice == 1 ? "ROADS" : "", modifiedTables());
    }
}

// The selection mixes a group with one of its own children and a table root with one of its
// features. Kerb goes along with its group although it was not selected, while BUILDINGS stays and
// loses Door only.
TEST_F(FteRows, DeletingAGroupTakesItsSelectedMembersAndKeepsTableRoots)
{
    // rows below the group point at features the group's delete frees
    select({"Kerbs", "Kerb Dashed", "BUILDINGS", "Door"});
    // No answer is queued, so the deletion relies on the test host's default reply to the
    // confirmation.
    fte_deleteRows(L"");
    EXPECT_EQ("ROADS(Centre Line,Kerb Return),BUILDINGS(Label)", shape());
    EXPECT_EQ(find("BUILDINGS"), table(2)->pRoot);
    EXPECT_EQ("ROADS,BUILDINGS", modifiedTables());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size()) << "the non-empty group is confirmed, no summary";
    EXPECT_EQ(MSGBOX_OKCANCEL_TOGGLE_1304, hostTesting::messageBoxes()[0].id);
}

// With two tables loaded the command must refuse and leave the tree as it was. The second half
// takes BUILDINGS out by hand and expects ROADS to be emptied.
TEST_F(FteRows, DeleteAllRowsOnlyEmptiesASingleTable)
{
    const std::string both = shape();
    fte_deleteAllRows(L"");
    EXPECT_EQ(both, shape());
    EXPECT_EQ((std::vector<std::wstring>{
                  L"The 'Delete All Rows' command is disabled when multiple tables are loaded.\n\nUse 'Delete "
                  L"Selected Rows' instead, or open each table for editing individually."}),
              boxTexts());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);

    // one table, nothing changed yet: no question, an empty table of the same name
    closeEditor();
    forest->head = gSettings.featureForest;
    Feature* buildings = gSettings.featureForest->pNext;
    // BUILDINGS is cut out of the sibling chain before it is freed; otherwise ROADS would keep a
    // pointer to a released feature.
    gSettings.featureForest->pNext = nullptr;
    Forest::freeList(buildings);
    // The table list entry has to go too, so that list and forest agree on one table and no entry
    // points at the freed root.
    qxList_deleteMemberByIndex(gSettings.tableList, 1, 2);
    openEditor();
    hostTesting::clearMessageBoxes();
    fte_deleteAllRows(L"");
    EXPECT_EQ("ROADS", shape());
    ASSERT_EQ(1, qxList_getSize(gSettings.tableList));
    EXPECT_EQ(gSettings.featureForest, table(1)->pRoot);
    EXPECT_EQ("ROADS", modifiedTables());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

// The first selected row that is not a group becomes the target, and the other rows are merged
// into it if their types fit. A merged row disappears from the tree, while one of another type
// stays where it was.
TEST_F(FteRows, MergingSelectedRows)
{
    struct Case
    {
        const char*               what;
        std::vector<std::string>  rows;
        int                       answer;   // to the merge question
        // Boxes in the order they appear. In the last case 4 rows are selected, so the question
        // speaks of 4 - 1 = 3 features with the group counted in. The result then reports 1 merged
        // (Centre Line) and 1 skipped (Door), and leaves the group out.
        std::vector<std::wstring> texts;
        const char*               shape;
        // A cancelled question, too few rows and a merge in which nothing fitted all give
        // QX_ERROR. One merged feature is enough for QX_SUCCESS, even if others were skipped.
        int                       status;
    } const cases[] = {
        {"a cell, then a text", {"Door", "Label"}, ACTIONBUTTON_OK,
         {L"Merge the selected feature into feature\n 'BUILDINGS.Door'?",
          L"No rows were merged, as the two selected features have incompatible feature types."},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", QX_ERROR},
        {"one row", {"Kerb"}, ACTIONBUTTON_OK, {L"At least two rows need to be selected in the list-box."},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", QX_ERROR},
        {"two lines, cancelled", {"Kerb", "Kerb Dashed"}, ACTIONBUTTON_CANCEL,
         {L"Merge the selected feature into feature\n 'ROADS.Kerbs.Kerb'?"},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", QX_ERROR},
        {"two lines", {"Kerb", "Kerb Dashed"}, ACTIONBUTTON_OK,
         {L"Merge the selected feature into feature\n 'ROADS.Kerbs.Kerb'?", L"Successfully merged 1 features."},
         "ROADS(Kerbs(Kerb),Centre Line,Kerb Return),BUILDINGS(Door,Label)", QX_SUCCESS},
        {"a group is passed over", {"Kerbs", "Kerb", "Centre Line", "Door"}, ACTIONBUTTON_OK,
         {L"Merge the selected 3 features into feature:\n 'ROADS.Kerbs.Kerb'?",
          L"Successfully merged 1 features.\nSkipped merge of the following 1 features due to incompatible "
          L"types:\n 'BUILDINGS.Door'"},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Kerb Return),BUILDINGS(Door,Label)", QX_SUCCESS},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        load();
        closeEditor();
        openEditor();
        hostTesting::clearMessageBoxes();
        select(c.rows);
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(c.status, fte_mergeSelectedFeatures(gSettings.featureForest, gSettings.tableList, true));
        // The one-row case ends without the merge question, so an answer left in the queue is
        // dropped here before it can reach the next case.
        hostTesting::clearAnswers();
        EXPECT_EQ(c.texts, boxTexts());
        EXPECT_EQ(c.shape, shape());
        // Both successful cases merge into Kerb, so one expected name serves them. A new case with
        // another target needs its own.
        if (c.status == QX_SUCCESS)
        {
            EXPECT_EQ((std::vector<std::string>{"Kerb"}), selectedNames()) << "the target again";
        }
    }
}

// Where a new row lands depends on the selection: a selected group takes it as its last child, any
// other feature gets it as the next sibling. The inserts also show which source fills the new
// feature, the host's active settings or the working copy.
TEST_F(FteRows, InsertingFeaturesAndGroups)
{
    // an active drawing whose active colour is 6
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "drawing.dgn").wstring().c_str(), true));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    hostTesting::resetActiveParams();
    EXPECT_EQ(SUCCESS, ActiveParams::SetValue(UInt32(6), ACTIVEPARAM_COLOR));
    select({"Kerbs"});
    fte_insertFeature(L"");
    // Kerbs starts with two children, Kerb and Kerb Dashed, so the third one is the inserted
    // feature.
    Feature* inGroup = find("Kerbs")->pFirstChild->pNext->pNext;
    ASSERT_NE(nullptr, inGroup);
    EXPECT_EQ(QXFEATURE_FLAG_AutoNamed, inGroup->iFlags);
    EXPECT_EQ(6u, inGroup->dialog.required.iColour) << "the host's active colour";
    EXPECT_STRNE("Working", inGroup->dialog.cNameA);
    EXPECT_EQ((std::vector<std::string>{inGroup->dialog.cNameA}), selectedNames());

    // the working copy as the panel holds it when the insert runs (each command's update
    // reloads it from the selection)
    select({"Centre Line"});
    // Clearing the whole struct first means that only the type, name and colour set below can
    // reach the new feature.
    std::memset(&symbologyDialog, 0, sizeof symbologyDialog);
    symbologyDialog.iType = QXFEATURE_TYPE_Linear;
    std::strcpy(symbologyDialog.cNameA, "Working");
    // Colour 2 differs from the host's active 6, so the check on the inserted feature tells which
    // of the two was used.
    symbologyDialog.required.iColour = 2;
    fte_insertFeature(L"");
    Feature* after = find("Centre Line")->pNext;
    EXPECT_STREQ("Working", after->dialog.cNameA) << "the working copy, not auto-named like the feature";
    EXPECT_EQ(0u, after->iFlags);
    EXPECT_EQ(2u, after->dialog.required.iColour);

    select({"Door"});
    fte_insertGroup(L"");
    Feature* group = find("Door")->pNext;
    EXPECT_EQ(QXFEATURE_FLAG_Group | QXFEATURE_FLAG_AutoNamed, group->iFlags);
    EXPECT_STREQ("Untitled Group", group->dialog.cNameA);
    // The first two inserts went into ROADS and the group went in after Door, so both tables are
    // marked.
    EXPECT_EQ("ROADS,BUILDINGS", modifiedTables());
    hostTesting::resetActiveParams();
    mdlSystem_closeDesignFile();
}

// Copying flags Door as a clipboard feature. Removing duplicates must leave the tree as it was,
// and the flag is gone afterwards.
TEST_F(FteRows, RemovingDuplicatesLeavesTheClipboardsFeatures)
{
    select({"Door"});
    fte_copyRows(L"");
    // The number of questions is not part of the test, so plenty of No answers are queued and the
    // unused ones are cleared after the command.
    for (int i = 0; i < 32; ++i)
        hostTesting::pushAnswer(ACTIONBUTTON_NO);
    fte_removeDuplicateFeatures(L"");
    hostTesting::clearAnswers();
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", shape());
    EXPECT_TRUE(flaggedNames().empty());
}

} // namespace ftecommandstest

namespace ftecommandstest {

// Sorting orders siblings within their parent and leaves groups and table roots in place. With
// "selected only" just the children of selected rows are reordered: Kerbs' two lines swap, while
// Door has no children, yet BUILDINGS is still marked.
TEST_F(FteRows, SortingAsTheSortDialogSays)
{
    struct Case
    {
        const char*              what;
        int                      action;   // the sort dialog's end
        int                      method;
        int                      selectedOnly;
        std::vector<std::string> rows;
        const char*              shape;
        const char*              modified;
    } const cases[] = {
        {"cancelled", ACTIONBUTTON_CANCEL, FEATURETABLE_SORT_Description, 0, {},
         "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", ""},
        {"the selected group only", ACTIONBUTTON_OK, FEATURETABLE_SORT_Description, 1, {"Kerbs", "Door"},
         "ROADS(Kerbs(Kerb Dashed,Kerb),Centre Line,Kerb Return),BUILDINGS(Door,Label)", "ROADS,BUILDINGS"},
        {"everything", ACTIONBUTTON_OK, FEATURETABLE_SORT_Description, 0, {},
         "ROADS(Kerbs(Kerb Dashed,Kerb),Kerb Return,Centre Line),BUILDINGS(Label,Door)", "ROADS,BUILDINGS"},
    };
    // The sort options are global settings, so they are kept here and put back after the last
    // case.
    const DICTIONARY_SETTINGS_FTE_SORT saved = gSettings.dialog.fte.sort;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        load();
        closeEditor();
        openEditor();
        // Each pair of siblings gets its letters in reverse, b before a, d before c and f before
        // e, so a sort by description has to swap all three pairs.
        const std::pair<const char*, const char*> descriptions[] = {
            {"Kerb", "b"}, {"Kerb Dashed", "a"}, {"Centre Line", "d"}, {"Kerb Return", "c"}, {"Door", "f"},
            {"Label", "e"}};
        for (const auto& [name, description] : descriptions)
            std::strcpy(find(name)->dialog.cDescrA, description);
        gSettings.dialog.fte.sort.iSortMethod = c.method;
        gSettings.dialog.fte.sort.iSelectedOnly = c.selectedOnly;
        select(c.rows);
        bool shown = false;
        // The step runs while the modal sort dialog is open and ends it with the case's action, so
        // it must be queued before the command. The flag shows that the dialog came up even when
        // nothing is sorted.
        hostTesting::pushModalStep(FTESORT_DIALOGID, [&](MSDialog*) {
            shown = true;
            hostTesting::closeDialog(FTESORT_DIALOGID, c.action);
        });
        fte_sortRows(L"");
        EXPECT_TRUE(shown);
        EXPECT_EQ(c.shape, shape());
        EXPECT_EQ(c.modified, modifiedTables());
    }
    gSettings.dialog.fte.sort = saved;
}

// Runs copy and paste as typed text instead of direct calls, which covers the command table as
// well. With Door selected, the copy of Kerb lands right after it.
TEST_F(FteRows, TypedKeyinsReachTheCommands)
{
    ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
    select({"Kerb"});
    hostTesting::typeKeyin(L"QUILLMARSH FTE COPY");
    // A typed key-in only waits in the queue; the command runs here, so the flags can't be checked
    // earlier.
    hostTesting::runQueue();
    EXPECT_EQ((std::vector<std::string>{"Kerb"}), flaggedNames());
    select({"Door"});
    hostTesting::typeKeyin(L"QUILLMARSH FTE PASTE");
    hostTesting::runQueue();
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Kerb,Label)", shape());
}

} // namespace ftecommandstest
