// The table of suggested features: found in the forest, read from the store or created
// there, reloaded with only the user's own suggestions, and unloaded.
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "ftm.h"
#include "ftmFixture.h"
#include "toolsSuggestFeature.h"

namespace ftmtest {

// The tests write a dictionary file with writeSuggestions(), let the toolsSuggestFeature functions
// load it into gSettings, then compare two views that must agree: tops() for the trees in the
// forest and listed() for the records in the table list. A table loaded or removed in only one of
// them shows up as a difference between the two.
class Suggestions : public ManagerFixture
{
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        gSettings.config.bFeaturesShowSuggested = 0;
        // Left set by an earlier test, this flag would make the loaded table be used without a
        // look at the store.
        gSettings.conformRun.bFeaturesAdded = false;
    }
    void TearDown() override
    {
        gSettings.conformRun.bFeaturesAdded = false;
        ManagerFixture::TearDown();
    }
    int      exports = 0;
    // The discipline folder is the one that the tests name with L"Roads" in their calls, so the
    // code under test reads and creates this same file.
    fs::path tableFile() const { return disciplines / "Roads" / "Suggested_Features.dict"; }

    // the store's table: a suggestion below each user group given; each write is a new
    // export (its modified text differs)
    void writeSuggestions(const std::vector<const char*>& users)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, "Suggested_Features");
        // The counter fills the seconds: the first write says 11:00:00, the second 11:00:01.
        // Without it two writes in one test would carry the same modified text.
        std::snprintf(info.cModifiedA, sizeof info.cModifiedA, "Tue Jan 06 11:00:%02d 2026 by bo.", exports++);
        std::strcpy(info.cVersionA, "0.3");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        info.pRoot = written.table("Suggested_Features");
        for (const char* user : users)
        {
            // Three nested groups, user, drawing and location, hold one feature, the same for
            // every user. The tests tell suggestions apart by the user group alone.
            Feature* location = Forest::group(Forest::group(Forest::group(info.pRoot, user), "a.dgn"), "ROADS.Kerbs");
            Forest::add(location, "New kerb");
        }
        featureTable_addListIds(info.pRoot);   // the writer keeps the tree by ids
        ASSERT_EQ(0, fDict_saveDictionary(&info, tableFile().wstring().c_str(), "Acme", FDICT_FORMAT));
    }
    // Tables are siblings at the top of the forest, so following pNext from the head gives their
    // names in order.
    static std::vector<std::string> tops()
    {
        std::vector<std::string> names;
        for (Feature* f = gSettings.featureForest; f; f = f->pNext)
            names.push_back(f->dialog.cNameA);
        return names;
    }
    static std::vector<std::string> listed()
    {
        std::vector<std::string> names;
        // Members count from 1 up to and including the size. The list pointer is tested in the
        // condition, so a missing list gives no names.
        for (int i = 1; gSettings.tableList && i <= qxList_getSize(gSettings.tableList); ++i)
            names.push_back(static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i))->cShortNameA);
        return names;
    }
    static std::vector<std::string> userGroups(const Feature* root)
    {
        std::vector<std::string> names;
        for (Feature* f = root ? root->pFirstChild : nullptr; f; f = f->pNext)
            names.push_back(f->dialog.cNameA);
        return names;
    }
    static FEATURE_TABLE_INFO* record() { return ftm_findTableByName(gSettings.tableList, L"Suggested_Features"); }
};

TEST_F(Suggestions, CreatedInTheStoreWhenMissing)
{
    loadRoads();
    // With either the forest or the list missing the call returns null and must not create
    // anything; the check after these two calls confirms that the store is still without the
    // table.
    EXPECT_EQ(nullptr, toolsSuggestFeature_getOrCreateSuggestionTable(nullptr, &gSettings.tableList, L"", L"Roads"));
    EXPECT_EQ(nullptr, toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, nullptr, L"", L"Roads"));
    ASSERT_FALSE(toolsSuggestFeature_findFeatureTable());

    Feature* root =
        toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"", L"Roads");
    ASSERT_TRUE(root);
    EXPECT_TRUE(fs::exists(tableFile()));
    EXPECT_TRUE(toolsSuggestFeature_findFeatureTable());
    EXPECT_EQ((std::vector<std::string>{"ROADS", "Suggested_Features"}), tops());
    EXPECT_TRUE(featureFunc_checkFlag(root, QXFEATURE_FLAG_HiddenInDraftAndConform));
    FEATURE_TABLE_INFO* info = record();
    ASSERT_TRUE(info);
    // The record must point at the very tree that was put into the forest, not at a copy of it.
    EXPECT_EQ(root, info->pRoot);
    EXPECT_STREQ("0.0", info->cVersionA);
    EXPECT_STREQ("VORNEL=False", info->cIsVORNELA);
    const std::string created = info->cCreatedA;
    // The text before the user's name holds the time of creation and varies, so only the tail is
    // compared: " by Jo Smith." has 13 characters.
    EXPECT_EQ(" by Jo Smith.", created.substr(created.size() - 13)) << created;
    EXPECT_EQ(created, info->cModifiedA);

    // while the conform run adds to it, the loaded table is the one used
    gSettings.conformRun.bFeaturesAdded = true;
    // The same pointer shows that the tree wasn't replaced, and the list below that no second
    // record was added. Reading again here would lose what the run had added but not yet stored.
    EXPECT_EQ(root,
              toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"", L"Roads"));
    EXPECT_EQ((std::vector<std::string>{"ROADS", "Suggested_Features"}), listed());
}

TEST_F(Suggestions, ReadFromTheStoreAfresh)
{
    loadRoads();
    writeSuggestions({"jo (Jo Smith)"});
    Feature* first =
        toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"", L"Roads");
    ASSERT_TRUE(first);
    EXPECT_EQ((std::vector<std::string>{"jo (Jo Smith)"}), userGroups(first));

    // another user's suggestion arrives: a new conform run reads the table again, once
    writeSuggestions({"jo (Jo Smith)", "ann (Ann Lee)"});
    // Only the pointer returned here is used from now on, since the second read replaces the tree
    // that the first one belongs to.
    Feature* again =
        toolsSuggestFeature_getOrCreateSuggestionTable(&gSettings.featureForest, &gSettings.tableList, L"", L"Roads");
    EXPECT_EQ((std::vector<std::string>{"jo (Jo Smith)", "ann (Ann Lee)"}), userGroups(again));
    // The table still appears once in the forest and once in the list: the new read took the place
    // of the old and wasn't added beside it.
    EXPECT_EQ((std::vector<std::string>{"ROADS", "Suggested_Features"}), tops());
    EXPECT_EQ((std::vector<std::string>{"ROADS", "Suggested_Features"}), listed());
}

TEST_F(Suggestions, ReloadKeepsTheUsersOwnWhenAsked)
{
    // "JO" is a bare login in capitals with no full name behind it. It must match user jo just as
    // "jo (Jo Smith)" does, so the own-only case keeps the first and third groups.
    writeSuggestions({"jo (Jo Smith)", "ann (Ann Lee)", "JO"});
    const struct
    {
        bool                     ownOnly;
        std::vector<std::string> groups;
    } cases[] = {
        {true, {"jo (Jo Smith)", "JO"}},
        {false, {"jo (Jo Smith)", "ann (Ann Lee)", "JO"}},
    };
    for (const auto& c : cases)
    {
        // Loaded again for each case, because the end of the loop destroys both the forest and the
        // list.
        loadRoads();
        Feature* root = toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, c.ownOnly);
        ASSERT_TRUE(root);
        EXPECT_EQ(c.groups, userGroups(root)) << c.ownOnly;
        EXPECT_TRUE(featureFunc_checkFlag(root, QXFEATURE_FLAG_HiddenInDraftAndConform));
        EXPECT_EQ((std::vector<std::string>{"ROADS", "Suggested_Features"}), tops());
        EXPECT_EQ((std::vector<std::string>{"ROADS", "Suggested_Features"}), listed());
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
    }
}

TEST_F(Suggestions, ReloadIntoAnEmptyForestLeavesOnlyTheSuggestions)
{
    writeSuggestions({"jo (Jo Smith)"});
    // A forest holding nothing but a placeholder tree named EMPTY, with a record of that name in
    // the list. The reload has to remove both, not put the suggestions next to them.
    gSettings.featureForest = featureTable_createList(L"EMPTY");
    gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
    FEATURE_TABLE_INFO other{};
    std::strcpy(other.cShortNameA, "EMPTY");
    qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &other);

    Feature* root = toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false);
    ASSERT_TRUE(root);
    // The head of the forest itself changes here, which is why the functions take the address of
    // the pointer.
    EXPECT_EQ(root, gSettings.featureForest);
    EXPECT_EQ((std::vector<std::string>{"Suggested_Features"}), tops());
    EXPECT_EQ((std::vector<std::string>{"Suggested_Features"}), listed());
    EXPECT_EQ(root, record()->pRoot);
}

TEST_F(Suggestions, NothingToReloadLeavesNoSuggestionTree)
{
    loadRoads();
    writeSuggestions({"ann (Ann Lee)"});
    // Loads Ann's suggestion first, so that the next call has a tree and a record to remove;
    // starting without them, the check would prove little.
    ASSERT_TRUE(toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false));

    // only others' suggestions: nothing of the user's to show
    EXPECT_EQ(nullptr, toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, true));
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), tops());
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), listed());

    // the store's table gone
    toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false);
    fs::remove(tableFile());
    EXPECT_EQ(nullptr, toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false));
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), tops());
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), listed());
}

TEST_F(Suggestions, UnloadTellsWhetherATreeWasLoaded)
{
    loadRoads();
    writeSuggestions({"jo (Jo Smith)"});
    ASSERT_TRUE(toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false));
    // Success means that a tree was found and taken out; its record goes with it and ROADS is
    // untouched.
    EXPECT_EQ(QX_SUCCESS, toolsSuggestFeature_unload(&gSettings.featureForest, &gSettings.tableList));
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), tops());
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), listed());

    // a listed record without its tree goes too
    FEATURE_TABLE_INFO listedOnly{};
    std::strcpy(listedOnly.cShortNameA, "Suggested_Features");
    qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &listedOnly);
    // The result speaks only of the tree: with none loaded it is QX_ERROR, although the stray
    // record was removed from the list. Callers can't take the error to mean that nothing changed.
    EXPECT_EQ(QX_ERROR, toolsSuggestFeature_unload(&gSettings.featureForest, &gSettings.tableList));
    EXPECT_EQ((std::vector<std::string>{"ROADS"}), listed());
    EXPECT_EQ(QX_ERROR, toolsSuggestFeature_unload(nullptr, &gSettings.tableList));
}

} // namespace ftmtest
