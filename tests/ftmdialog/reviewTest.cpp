// The review of suggested features over the native store: the suggestions flattened from
// the tree, each decision carried out on the loaded tables with the suggester told, the
// emptied groups going with a suggestion, the version raised by an export, and the way in.
#include <cstring>
#include <string>
#include <vector>
#include "conformChangeCriteria.h"
#include "conformCommands.h"
#include "dialogResources.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "ftm.h"
#include "ftmFixture.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "toolsFeature.h"
#include "toolsMessages.h"
#include "toolsSuggestFeature.h"
#include "users.h"

namespace ftmtest {

// Narrows by converting one wchar_t to one char at a time, with no code page involved, so it holds
// for plain ASCII literals such as the locations compared below.
static std::string suggestNarrowForTest(const wchar_t* text)
{
    return std::string(text, text + std::wcslen(text));
}

// Shared ground for the review tests. The loaded state lives in the global gSettings, the store's
// side in files under disciplines, and the flattened suggestions in list. A usual test calls
// loadRoadsWithKerbs, then writeSuggestions, then review, and after that works on members by their
// 1-based index.
class Review : public ManagerFixture
{
protected:
    // Null until an import fills it, and destroyed in TearDown. Tests that go through the dialog
    // leave it null, because the dialog keeps a list of its own, reached by
    // toolsSuggestFeature_getReviewList.
    QXLIB_LINKEDLISTNODE* list = nullptr;

    // The base runs first so that the values set here are the ones a test starts with. Both rights
    // are granted; a test about a missing right assigns iRights again itself.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        gSettings.config.bFeaturesShowSuggested = 0;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard | USERS_RIGHT_SuggestFeature;
    }
    void TearDown() override
    {
        // Released before the base tears down the rest. A test that never filled the list arrives
        // here with a null pointer.
        qxList_destroy(&list);
        ManagerFixture::TearDown();
    }

    // ROADS loaded with its group Kerbs (one feature) and written to the store alike
    void loadRoadsWithKerbs()
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, "ROADS");
        std::strcpy(info.cVersionA, "1.0");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        info.pRoot = featureTable_createList(L"ROADS");
        Forest::add(Forest::group(info.pRoot, "Kerbs"), "Kerb1");
        // The ids are given once the tree is complete; a feature added after this call would not
        // have been covered by it.
        featureTable_addListIds(info.pRoot);
        // The forest and the ROADS record share this one root. Both globals are overwritten
        // without releasing what they held, so a test that loads more than once must destroy the
        // forest and the table list between rounds.
        gSettings.featureForest = info.pRoot;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
    }

    // the store's suggestion table: (user group, design file, location, feature name)
    void writeSuggestions(const std::vector<std::vector<const char*>>& rows)
    {
        // Builds the tree apart from gSettings and saves it, so the suggestions exist in the store
        // but are not loaded until something reads them. Each row must have four strings, since
        // they are indexed without a check.
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, "Suggested_Features");
        std::strcpy(info.cVersionA, "0.0");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        info.pRoot = written.table("Suggested_Features");
        for (const auto& r : rows)
        {
            // Each level is looked up before it is created, so rows with the same user, file or
            // location share groups. Two rows for ann, site.dgn and ROADS.Kerbs naming Kerb2 and
            // Kerb3 give one chain of three groups with two features at its end.
            Feature* user = findChild(info.pRoot, r[0]) ? findChild(info.pRoot, r[0]) : Forest::group(info.pRoot, r[0]);
            Feature* file = findChild(user, r[1]) ? findChild(user, r[1]) : Forest::group(user, r[1]);
            Feature* where = findChild(file, r[2]) ? findChild(file, r[2]) : Forest::group(file, r[2]);
            Forest::add(where, r[3]);
        }
        featureTable_addListIds(info.pRoot);
        // A failed assertion here leaves this helper but not the calling test, which goes on to
        // its next statement. The path is the same one that storeHoldsSuggestions looks for.
        ASSERT_EQ(0, fDict_saveDictionary(&info, (disciplines / "Roads" / "Suggested_Features.dict").wstring().c_str(),
                                          "Acme", FDICT_FORMAT));
    }
    // Looks at direct children alone, by exact name, and returns the first match or null. The
    // parent is dereferenced at once, so in nested calls each inner lookup has to succeed.
    static Feature* findChild(Feature* parent, const char* name)
    {
        for (Feature* f = parent->pFirstChild; f; f = f->pNext)
            if (std::strcmp(f->dialog.cNameA, name) == 0)
                return f;
        return nullptr;
    }
    // the suggestions read again, flattened
    void review()
    {
        // Brings the suggestion table into the forest and the table list when it is not there yet,
        // which is why suggestions() and record() can find it afterwards.
        Feature* root = toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false);
        ASSERT_TRUE(root);
        // The previous flattening is released first, since the import is handed the address of the
        // same pointer.
        qxList_destroy(&list);
        ASSERT_EQ(0, toolsSuggestFeature_importTableToLinkedList(&list, root));
    }
    // Indexes start at 1, so row i of a list model or of an expected table belongs to member(i +
    // 1).
    SUGGESTED_FEATURE_INFO* member(int i) const
    {
        return static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(list, i));
    }
    // Sets the decision and carries it out in one step, without the dialog. The call may change
    // iAction again: a cancelled accept comes back as SUGGEST_ACTION_None, so read it from the
    // member afterwards.
    int process(int i, int action)
    {
        member(i)->iAction = action;
        return toolsSuggestFeature_processEntry(member(i), &gSettings.featureForest, &gSettings.tableList);
    }
    // Gives the names in sibling order, so comparisons check order as well as content. A null
    // parent gives an empty result, which makes a missing group show up as a mismatch instead of a
    // crash.
    static std::vector<std::string> children(const Feature* parent)
    {
        std::vector<std::string> names;
        for (Feature* f = parent ? parent->pFirstChild : nullptr; f; f = f->pNext)
            names.push_back(f->dialog.cNameA);
        return names;
    }
    static Feature* suggestions() { return featureTable_getSuggestionTable(gSettings.featureForest); }
    // Null when no loaded table has that name. Tests use this to tell whether a table is loaded,
    // and dereference the result where it must be.
    static FEATURE_TABLE_INFO* record(const wchar_t* name) { return ftm_findTableByName(gSettings.tableList, name); }
    // Reads the mailbox of one login. The import status is not looked at, so a failed read and an
    // empty inbox both give an empty vector if no messages were added.
    static std::vector<std::string> inbox(const wchar_t* login)
    {
        std::vector<std::string> texts;
        QXLIB_LINKEDLISTNODE* box = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
        toolsMessages_importAllMessages(box, login, TOOLS_MAILBOX_Inbox);
        // The texts are taken as std::string, so they stay valid after the box is destroyed below.
        for (int i = 1; i <= qxList_getSize(box); ++i)
            texts.push_back(static_cast<TOOLS_MESSAGE*>(qxList_getMemberByIndex(box, i))->text);
        qxList_destroy(&box);
        return texts;
    }
};

TEST_F(Review, SuggestionsAreFlattenedWithTheirPlaceInTheTree)
{
    Feature* root = written.table("Suggested_Features");
    // Placed straight under the root, this feature has no user, design-file or location group
    // above it, so the import has to fall back to its placeholder texts and an empty location.
    Forest::add(root, "Loose");
    Forest::add(Forest::group(Forest::group(Forest::group(root, "ann (Ann Lee)"), "site.dgn, Default"), "ROADS.Kerbs"),
                "Kerb2");
    ASSERT_EQ(0, toolsSuggestFeature_importTableToLinkedList(&list, root));
    ASSERT_EQ(2, qxList_getSize(list));
    // The user group's name is taken apart: from "ann (Ann Lee)" the login is "ann" and the full
    // name is the part in parentheses. The location and design file are the group names unchanged.
    const struct
    {
        const char *name, *location, *file, *login, *fullName;
    } expected[] = {
        {"Loose", "", "Unknown Design File", "Unknown", "Unknown User"},
        {"Kerb2", "ROADS.Kerbs", "site.dgn, Default", "ann", "Ann Lee"},
    };
    for (int i = 0; i < 2; ++i)
    {
        const SUGGESTED_FEATURE_INFO* s = member(i + 1);
        EXPECT_STREQ(expected[i].name, s->cNameA);
        EXPECT_STREQ(expected[i].location, s->cLocationA);
        EXPECT_STREQ(expected[i].file, s->cDesignFileA);
        EXPECT_STREQ(expected[i].login, s->cLoginA);
        EXPECT_STREQ(expected[i].fullName, s->cFullNameA);
        EXPECT_EQ(SUGGEST_ACTION_None, s->iAction);
        EXPECT_TRUE(s->pFeature);
    }

    // an empty table still gives a list, empty
    qxList_destroy(&list);
    // An empty table is reported as QX_ERROR even though the list is created, so a caller cannot
    // take the status to mean that the pointer is still null.
    EXPECT_EQ(QX_ERROR, toolsSuggestFeature_importTableToLinkedList(&list, written.table("Suggested_Features")));
    ASSERT_TRUE(list);
    EXPECT_EQ(0, qxList_getSize(list));
}

TEST_F(Review, AcceptAddsUnderTheLocationRemovesTheEmptiedGroupsAndTellsTheSuggester)
{
    loadRoadsWithKerbs();
    writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"}});
    review();
    ASSERT_EQ(0, process(1, SUGGEST_ACTION_Accept));
    Feature* kerbs = feature_getByFullName(gSettings.featureForest, TEXT("ROADS.Kerbs"), true, false);
    ASSERT_TRUE(kerbs);
    // The accepted feature goes behind the existing ones of the group.
    EXPECT_EQ((std::vector<std::string>{"Kerb1", "Kerb2"}), children(kerbs));
    // Both tables changed, the destination by gaining a feature and the suggestion table by losing
    // one, so both records must be marked or one of the changes could go unsaved.
    EXPECT_TRUE(record(L"ROADS")->biModified);
    EXPECT_TRUE(record(L"Suggested_Features")->biModified);
    // the location, design-file and user groups were left empty and went too
    EXPECT_TRUE(children(suggestions()).empty());
    // The message goes to the login part of the user group, "ann", and names the feature, the
    // design file and the full path it was added to.
    EXPECT_EQ((std::vector<std::string>{
                  "The suggested feature named 'Kerb2' from the design file:\n 'site.dgn, Default'\nhas been approved by "
                  "the administrator and added to the feature table path:\n 'ROADS.Kerbs'"}),
              inbox(L"ann"));
}

TEST_F(Review, RejectRemovesOnlyWhatItEmpties)
{
    loadRoadsWithKerbs();
    writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"},
                      {"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb3"},
                      {"ann (Ann Lee)", "other.dgn, Default", "ROADS", "Lamp"}});
    review();
    ASSERT_EQ(0, process(1, SUGGEST_ACTION_Reject));
    // This pointer is used again after the second rejection. It stays good because the user group
    // still holds the other.dgn branch and so is not removed.
    Feature* user = findChild(suggestions(), "ann (Ann Lee)");
    ASSERT_TRUE(user);
    EXPECT_EQ((std::vector<std::string>{"Kerb3"}),
              children(findChild(findChild(user, "site.dgn, Default"), "ROADS.Kerbs")));
    // Processing an entry does not take it out of the list, so index 2 is still Kerb3 and index 3
    // still Lamp after the first rejection.
    ASSERT_EQ(0, process(2, SUGGEST_ACTION_Reject));
    // the design file's group went with its last suggestion; the user keeps his other one
    EXPECT_EQ((std::vector<std::string>{"other.dgn, Default"}), children(user));
    // A rejection must leave the destination table alone: Kerbs still has just the feature it was
    // loaded with.
    EXPECT_EQ((std::vector<std::string>{"Kerb1"}), children(findChild(gSettings.featureForest, "Kerbs")));
    const std::vector<std::string> told = inbox(L"ann");
    // One message for each of the two rejections, in the order they were carried out, so told[0]
    // is about Kerb2.
    ASSERT_EQ(2u, told.size());
    EXPECT_EQ("The suggested feature named 'Kerb2' from the design file:\n 'site.dgn, Default'\nhas been rejected by "
              "the administrator.",
              told[0]);
    // an undecided suggestion is left as it is
    EXPECT_EQ(0, process(3, SUGGEST_ACTION_None));
    EXPECT_EQ((std::vector<std::string>{"other.dgn, Default"}), children(user));
}

TEST_F(Review, AMissingGroupAsksWhereToAdd)
{
    // OK puts the feature directly under the ROADS root, since the table exists and just the group
    // Nowhere does not. Cancel adds nothing, sets the decision back to None and keeps the
    // suggestion, so one user group is left under the suggestion table.
    const struct
    {
        int                      answer;
        std::vector<std::string> rootChildren;
        int                      action;
        size_t                   left;
    } cases[] = {
        {ACTIONBUTTON_OK, {"Kerbs", "Kerb2"}, SUGGEST_ACTION_Accept, 0},
        {ACTIONBUTTON_CANCEL, {"Kerbs"}, SUGGEST_ACTION_None, 1},
    };
    for (const auto& c : cases)
    {
        loadRoadsWithKerbs();
        writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Nowhere", "Kerb2"}});
        review();
        hostTesting::clearMessageBoxes();
        // The answer must be queued before the decision is processed, because the warning opens
        // inside that call.
        hostTesting::pushAnswer(c.answer);
        EXPECT_EQ(0, process(1, SUGGEST_ACTION_Accept));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        // Finding the text at position 0 checks that the message begins this way and leaves its
        // remainder open.
        EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"WARNING: Couldn't find destination group:\n\n "
                                                                L"'ROADS.Nowhere'\n\nPress 'OK' to add the feature"));
        EXPECT_EQ(c.rootChildren, children(gSettings.featureForest));
        EXPECT_EQ(c.action, member(1)->iAction);
        EXPECT_EQ(c.left, children(suggestions()).size());
        // Everything the case loaded is released here, since the next round of loadRoadsWithKerbs
        // assigns the globals anew.
        qxList_destroy(&list);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
    }
}

TEST_F(Review, TheListShowsEachDecisionTableNameAndSuggester)
{
    loadRoadsWithKerbs();
    writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"},
                      {"bo", "site.dgn, Default", "BUILDINGS", "Door"},
                      {"ann (Ann Lee)", "site.dgn, Default", "ROADS", "Lamp"}});
    // the suggestion table is not loaded yet: it is read and put behind ROADS; the rows
    // follow the tree (ann's two, then bo's)
    ListModel* model = mdlListModel_create(4);
    // One call fills the model's rows and the linked list in the same order, which is what lets
    // row i be paired with member(i + 1) below.
    ASSERT_EQ(0, toolsSuggestFeature_importTableToListModel(model, &gSettings.featureForest, &list));
    ASSERT_TRUE(suggestions());
    EXPECT_EQ(gSettings.featureForest->pNext, suggestions());
    ASSERT_EQ(3, mdlListModel_getRowCount(model));
    // Written in the order Kerb2, Door, Lamp but flattened user by user, the members are Kerb2,
    // Lamp, Door. Member 2 is therefore ann's Lamp and member 3 is bo's Door.
    member(2)->iAction = SUGGEST_ACTION_Accept;
    member(3)->iAction = SUGGEST_ACTION_Reject;
    // The table column shows the location up to its first dot, so "ROADS.Kerbs" gives ROADS and
    // "BUILDINGS" stays whole. The user group "bo" has no part in parentheses, so its full name is
    // empty.
    const struct
    {
        const wchar_t *action, *table, *name, *fullName;
        Int32          icon;
    } expected[] = {
        {L"", L"ROADS", L"Kerb2", L"Ann Lee", SUGGEST_ICON_None},
        {L"Accept", L"ROADS", L"Lamp", L"Ann Lee", SUGGEST_ICON_Accept},
        {L"Reject", L"BUILDINGS", L"Door", L"", SUGGEST_ICON_Reject},
    };
    for (int i = 0; i < 3; ++i)
    {
        ListRow* row = mdlListModel_getRowAtIndex(model, i);
        // The decisions were set on the members after the model was filled, so each row is written
        // again from its member before its cells are read.
        ASSERT_EQ(0, toolsSuggestFeature_setListModelRow(row, member(i + 1)));
        const auto text = [&](int column) {
            return std::wstring(mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, column)));
        };
        EXPECT_EQ(expected[i].action, text(0));
        EXPECT_EQ(expected[i].table, text(1));
        EXPECT_EQ(expected[i].name, text(2));
        EXPECT_EQ(expected[i].fullName, text(3));
        UInt32 type = 0;
        Int32  icon = 0;
        mdlListCell_getIcon(mdlListRow_getCellAtIndex(row, 0), &type, &icon);
        EXPECT_EQ(expected[i].icon, icon);
    }
    mdlListModel_destroy(model, true);

    // the destination table of a suggestion is read when it is not loaded
    writeTable("BUILDINGS");
    EXPECT_EQ(nullptr, record(L"BUILDINGS"));
    // The table to read comes from the member's location, here "BUILDINGS". Just the forest is
    // passed in, yet the record must also turn up in gSettings.tableList.
    EXPECT_EQ(0, toolsSuggestFeature_loadTableForLinkedListNode(member(3), &gSettings.featureForest));
    ASSERT_TRUE(record(L"BUILDINGS"));
    EXPECT_TRUE(record(L"BUILDINGS")->pRoot);
}

TEST_F(Review, ExportRaisesTheMinorVersion)
{
    loadRoadsWithKerbs();
    writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"}});
    review();
    EXPECT_STREQ("0.0", record(L"Suggested_Features")->cVersionA);
    // The loaded record's version goes up by one minor step at each export, from 0.0 to 0.1 to
    // 0.2, even though nothing was changed between the two calls.
    EXPECT_EQ(0, toolsSuggestFeature_exportSuggestions(gSettings.featureForest));
    EXPECT_STREQ("0.1", record(L"Suggested_Features")->cVersionA);
    EXPECT_EQ(0, toolsSuggestFeature_exportSuggestions(gSettings.featureForest));
    EXPECT_STREQ("0.2", record(L"Suggested_Features")->cVersionA);

    // without the suggest right nothing is written
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    // Lacking the right is not an error to the caller: the status is 0 as for a real export, and
    // the unchanged version is what tells the two apart.
    EXPECT_EQ(0, toolsSuggestFeature_exportSuggestions(gSettings.featureForest));
    EXPECT_STREQ("0.2", record(L"Suggested_Features")->cVersionA);
}

TEST_F(Review, TheWayInChecksTheRightAndTheTable)
{
    // without the right to edit the standard: refused, and 0
    gSettings.currentUser.iRights = USERS_RIGHT_SuggestFeature;
    // A refusal gives 0 while a missing suggestion table gives QX_ERROR, so the status by itself
    // does not say that a review took place.
    EXPECT_EQ(0, toolsSuggestFeature_openReview());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"Edit Feature Table"));

    // no suggestion table in the store
    hostTesting::clearMessageBoxes();
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    EXPECT_EQ(QX_ERROR, toolsSuggestFeature_openReview());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"There are no outstanding suggested features to review.", hostTesting::messageBoxes()[0].text);
}

// The review dialog driven as a user would: decisions per row, then OK or Cancel.
class ReviewDialog : public Review
{
protected:
    // Null when the dialog has no such item. The helpers that use it pass the result straight on,
    // so they need the open review dialog.
    static RawItemHdr* listBox(MSDialog* db)
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, SUGGEST_ITEM_List, 0);
        return item ? item->rawItemP : nullptr;
    }
    // Starting from -1 for row and column makes the search begin before the first cell. The result
    // is -1 when nothing is selected.
    static int selectedRow(MSDialog* db)
    {
        bool found = false;
        int  row = -1, col = -1;
        mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox(db));
        return found ? row : -1;
    }
    static std::wstring item(UInt32 type, Int32 id)
    {
        std::wstring value;
        hostTesting::getItemValue(&value, SUGGEST_DIALOGID_Review, type, id);
        return value;
    }
    // Reads column 0, the decision, from the model behind the list box, so it shows what the
    // dialog wrote to the row and not just what the member holds. The row must exist.
    static std::wstring actionText(MSDialog* db, int row)
    {
        ListModel* model = mdlDialog_listBoxGetListModelP(listBox(db));
        return mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, row), 0));
    }
    static bool storeHoldsSuggestions()
    {
        return fs::exists(fs::path(disciplinesOf()) / "Roads" / "Suggested_Features.dict");
    }
    // Holds a copy of the fixture's disciplines path, so that the static storeHoldsSuggestions can
    // use it without an object. SetUp renews it for each test.
    static fs::path& disciplinesOf()
    {
        static fs::path path;
        return path;
    }
    void SetUp() override
    {
        // The copy below is taken after the base has run, so it matches the folder this test works
        // with.
        Review::SetUp();
        disciplinesOf() = disciplines;
    }
};

TEST_F(ReviewDialog, DecisionsMoveDownTheListAndOkCarriesThemOut)
{
    const struct
    {
        std::vector<Int32> buttons;          // pressed in turn from row 0
        std::vector<int>   selectionAfter;   // the row selected after each press
        bool               tableLeft;        // the suggestion table still in the store and the list
        std::vector<std::string> kerbs;      // ROADS.Kerbs afterwards
    } cases[] = {
        // the last row's decision leaves the selection there; all decided empties the table
        {{SUGGEST_ITEM_Accept, SUGGEST_ITEM_Reject}, {1, 1}, false, {"Kerb1", "Kerb2"}},
        // a decision taken back by Clear; one left undecided keeps the table
        {{SUGGEST_ITEM_Accept, SUGGEST_ITEM_Clear}, {1, 1}, true, {"Kerb1", "Kerb2"}},
        {{SUGGEST_ITEM_Clear, SUGGEST_ITEM_Reject}, {1, 1}, true, {"Kerb1"}},
    };
    for (const auto& c : cases)
    {
        loadRoadsWithKerbs();
        writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"},
                          {"bo", "site.dgn, Default", "ROADS.Kerbs", "Lamp"}});
        std::vector<int> selection;
        // The step is queued now and runs while toolsSuggestFeature_openReview has the dialog
        // open. It captures by reference, which works because the case and the selection vector
        // outlive that call.
        hostTesting::pushModalStep(SUGGEST_DIALOGID_Review, [&](MSDialog* db) {
            // row 0 is selected and shown when the dialog opens
            EXPECT_EQ(0, selectedRow(db));
            EXPECT_EQ(L"Kerb2", item(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestName));
            EXPECT_EQ(L"ROADS.Kerbs", item(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestLocation));
            // Each press acts on the selected row and then moves the selection down, and Clear
            // moves it as Accept does. From row 0 the first press leads to row 1, the last one,
            // where the second press stays.
            for (Int32 button : c.buttons)
            {
                EXPECT_TRUE(hostTesting::pressButton(SUGGEST_DIALOGID_Review, button));
                selection.push_back(selectedRow(db));
            }
            EXPECT_EQ(L"Lamp", item(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestName));
            hostTesting::closeDialog(SUGGEST_DIALOGID_Review, ACTIONBUTTON_OK);
        });
        const int status = toolsSuggestFeature_openReview();
        EXPECT_EQ(c.selectionAfter, selection);
        EXPECT_EQ(0, status);
        // With both rows decided the suggestion table is emptied, and it must go from the store
        // and from the loaded list together. One undecided row keeps it in both.
        EXPECT_EQ(c.tableLeft, storeHoldsSuggestions());
        EXPECT_EQ(c.tableLeft, record(L"Suggested_Features") != nullptr);
        EXPECT_EQ(c.kerbs, children(feature_getByFullName(gSettings.featureForest, TEXT("ROADS.Kerbs"), true, false)));
        // The review list exists just while the dialog is open, so steps that need its members
        // read them before closing.
        EXPECT_EQ(nullptr, toolsSuggestFeature_getReviewList());
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        hostTesting::clearMessageBoxes();
    }
}

TEST_F(ReviewDialog, AcceptNeedsALoadedDestinationTable)
{
    // An empty location and an unknown table are both refused, the latter named by the part before
    // the dot, NOPE. A bare table name such as ROADS is enough, meaning the table's root.
    const struct
    {
        const wchar_t* location;
        std::wstring   box;   // empty: accepted
    } cases[] = {
        {L"", L"No feature table group has been defined for the current feature."},
        {L"NOPE.Kerbs", L"WARNING: Couldn't open destination feature table 'NOPE'."},
        {L"ROADS", L""},
    };
    for (const auto& c : cases)
    {
        loadRoadsWithKerbs();
        writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"},
                          {"bo", "site.dgn, Default", "ROADS.Kerbs", "Lamp"}});
        hostTesting::clearMessageBoxes();
        std::wstring action;
        std::string  location;
        hostTesting::pushModalStep(SUGGEST_DIALOGID_Review, [&](MSDialog* db) {
            // Row 0 is selected on opening, so the typed text replaces Kerb2's location, and the
            // Accept that follows is judged by the new value.
            EXPECT_TRUE(hostTesting::setItemValue(SUGGEST_DIALOGID_Review, RTYPE_Text,
                                                  CONFORMCOMMANDS_ITEM_SuggestLocation, c.location));
            EXPECT_TRUE(hostTesting::pressButton(SUGGEST_DIALOGID_Review, SUGGEST_ITEM_Accept));
            // The row and the member are copied out here because neither the dialog nor its list
            // can be reached once it has closed.
            action = actionText(db, 0);
            location = static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(toolsSuggestFeature_getReviewList(), 1))
                           ->cLocationA;
            hostTesting::closeDialog(SUGGEST_DIALOGID_Review, ACTIONBUTTON_CANCEL);
        });
        // Leaving by Cancel is reported as QX_ERROR, also when a row had been accepted.
        EXPECT_EQ(QX_ERROR, toolsSuggestFeature_openReview());
        // the edited location reached the member either way
        EXPECT_EQ(suggestNarrowForTest(c.location), location);
        if (c.box.empty())
        {
            EXPECT_EQ(L"Accept", action);
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        }
        else
        {
            EXPECT_EQ(L"", action);
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            // Both refusals end in the same advice, so the cases hold just the differing first
            // sentence.
            EXPECT_EQ(c.box + L"\n\nMake sure that the 'Location' text field is set to a valid feature group to add "
                              L"the new feature into.",
                      hostTesting::messageBoxes()[0].text);
        }
        // Cancel carries nothing out
        EXPECT_TRUE(storeHoldsSuggestions());
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
    }
}

TEST_F(ReviewDialog, TheLocationIsPickedFromTheLoadedGroups)
{
    loadRoadsWithKerbs();
    writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS", "Kerb2"}});
    // Taken before the dialog opens and compared by address in the picker, so the review must work
    // on this loaded tree and not on a fresh copy of it.
    Feature* kerbs = findChild(gSettings.featureForest, "Kerbs");
    std::wstring shown;
    hostTesting::pushModalStep(SUGGEST_DIALOGID_Review, [&](MSDialog*) {
        // The picker's step is queued inside the review's step, before the button is pressed: the
        // press opens the picker, and it returns after the picker has been closed.
        hostTesting::pushModalStep(TOOLSFEATURE_DIALOGID, [&](MSDialog* picker) {
            RawItemHdr* box = mdlDialog_itemGetByTypeAndId(picker, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0)->rawItemP;
            // Stays -1 if the group is not among the picker's rows, and the selection asserted
            // below is then expected to fail.
            int row = -1;
            for (int r = 0; r < mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box)); ++r)
                if (featureListBox_getFeatureByRow(box, r) == kerbs)
                    row = r;
            ASSERT_TRUE(hostTesting::selectRow(TOOLSFEATURE_DIALOGID, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, row));
            ASSERT_TRUE(hostTesting::pressButton(TOOLSFEATURE_DIALOGID, ITEMID_OK));
        });
        EXPECT_TRUE(hostTesting::pressButton(SUGGEST_DIALOGID_Review, SUGGEST_ITEM_PickLocation));
        shown = item(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestLocation);
        EXPECT_TRUE(hostTesting::pressButton(SUGGEST_DIALOGID_Review, SUGGEST_ITEM_Accept));
        hostTesting::closeDialog(SUGGEST_DIALOGID_Review, ACTIONBUTTON_OK);
    });
    EXPECT_EQ(0, toolsSuggestFeature_openReview());
    EXPECT_EQ(L"ROADS.Kerbs", shown);
    // accepted into the picked group, not the one it was suggested for
    EXPECT_EQ((std::vector<std::string>{"Kerbs"}), children(gSettings.featureForest));
    EXPECT_EQ((std::vector<std::string>{"Kerb1", "Kerb2"}), children(findChild(gSettings.featureForest, "Kerbs")));
}

TEST_F(ReviewDialog, AConfirmedSymbologyNamesTheFeatureUnlessTheUserTypedAName)
{
    // the untyped case first: the typed-name flag lives for the process
    const struct
    {
        const wchar_t* typed;   // null: no name typed
        bool           defaultName;
    } cases[] = {{nullptr, true}, {L"MyKerb", false}};
    for (const auto& c : cases)
    {
        loadRoadsWithKerbs();
        writeSuggestions({{"ann (Ann Lee)", "site.dgn, Default", "ROADS.Kerbs", "Kerb2"}});
        std::string  name, symbology, expectedName;
        std::wstring shownName, shownSymbology;
        hostTesting::pushModalStep(SUGGEST_DIALOGID_Review, [&](MSDialog*) {
            // The name is typed before the symbology is confirmed, since the confirmation is the
            // moment when a default name could replace it.
            if (c.typed)
            {
                EXPECT_TRUE(hostTesting::setItemValue(SUGGEST_DIALOGID_Review, RTYPE_Text,
                                                      CONFORMCOMMANDS_ITEM_SuggestName, c.typed));
            }
            // Queued before the button press because the criteria dialog opens within it. It is
            // confirmed unchanged, so the name follows from the symbology the feature already has.
            hostTesting::pushModalStep(CHANGECRITERIA_DIALOGID,
                                       [](MSDialog*) { hostTesting::closeDialog(CHANGECRITERIA_DIALOGID, ACTIONBUTTON_OK); });
            EXPECT_TRUE(hostTesting::pressButton(SUGGEST_DIALOGID_Review, SUGGEST_ITEM_Symbology));
            const auto* s = static_cast<SUGGESTED_FEATURE_INFO*>(qxList_getMemberByIndex(toolsSuggestFeature_getReviewList(), 1));
            name = s->cNameA;
            symbology = s->cSymbologyA;
            char fallback[256] = "";
            // The expected default is worked out from the same feature after the confirmation,
            // which avoids fixing its text in the test.
            featureDefaults_getNameA(s->pFeature, fallback, true);
            expectedName = c.defaultName ? fallback : "MyKerb";
            shownName = item(RTYPE_Text, CONFORMCOMMANDS_ITEM_SuggestName);
            shownSymbology = item(RTYPE_MLText, CONFORMCOMMANDS_ITEM_SuggestSymbology);
            hostTesting::closeDialog(SUGGEST_DIALOGID_Review, ACTIONBUTTON_CANCEL);
        });
        EXPECT_EQ(QX_ERROR, toolsSuggestFeature_openReview());
        // Guards the comparison that follows: two empty names would be equal and prove nothing.
        EXPECT_FALSE(expectedName.empty());
        EXPECT_EQ(expectedName, name);
        EXPECT_EQ(std::wstring(name.begin(), name.end()), shownName);
        // rebuilt on one line, the way the suggest side stores it
        EXPECT_EQ(std::string::npos, symbology.find('\n'));
        // The member's text is narrow and the dialog's is wide, so it is widened character by
        // character, which is enough for ASCII content.
        EXPECT_EQ(std::wstring(symbology.begin(), symbology.end()), shownSymbology);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
    }
}

} // namespace ftmtest
