// The feature-edit permission and the key-in that saves the selected table.
#include <gtest/gtest.h>
#include "fileDictFixture.h"
#include "fDict.h"
#include "fileDict.h"
#include "fteDialog.h"
#include "qxList.h"
#include "toolsServices.h"
#include "users.h"

namespace filesavetest {

using filedicttest::DisciplineFolder;
namespace fs = std::filesystem;

TEST(FeatureEditPermission, TheRightAndNeitherReadOnlyOption)
{
    UInt32 savedRights = gSettings.currentUser.iRights;
    // The edit right is needed whatever other rights are held: an administrator without it is
    // refused. Either read-only option is enough to refuse a user who has it.
    struct Case { UInt32 rights; UInt8 managerReadOnly; UInt8 editorReadOnly; bool allowed; } cases[] = {
        {USERS_RIGHT_EditStandard, 0, 0, true},
        {USERS_RIGHT_EditStandard | USERS_RIGHT_Administrator, 0, 0, true},
        {USERS_RIGHT_Administrator | USERS_RIGHT_ViewStandard, 0, 0, false},
        {USERS_RIGHT_EditStandard, 1, 0, false},
        {USERS_RIGHT_EditStandard, 0, 1, false},
    };
    for (const Case& c : cases)
    {
        gSettings.currentUser.iRights = c.rights;
        gSettings.dialog.ftm.biOpenReadOnly = c.managerReadOnly;
        // The two options are set in different ways: the manager's is a field of the settings,
        // while the editor's is passed by address through this call.
        fteDialog_openedReadOnly(&c.editorReadOnly);
        EXPECT_EQ(c.allowed, tools_allowFeatureEdit()) << c.rights << " " << int(c.managerReadOnly) << " "
                                                       << int(c.editorReadOnly);
    }
    // The editor's option outlives the test, so it is switched off here; left at 1 by the last
    // case, it would refuse edits in the tests that follow.
    UInt8 off = 0;
    fteDialog_openedReadOnly(&off);
    gSettings.dialog.ftm.biOpenReadOnly = 0;
    gSettings.currentUser.iRights = savedRights;
}

// logged in with the edit right; ROADS loaded and selected
struct FileSave : DisciplineFolder
{
    UInt32 savedRights = gSettings.currentUser.iRights;
    DICTIONARY_SETTINGS_FTM_SELECTED savedSelected = gSettings.dialog.ftm.selected;
    QXLIB_LINKEDLISTNODE* savedList = gSettings.tableList;
    QXLIB_SYMBOLOGYFEATURE* savedForest = gSettings.featureForest;
    FEATURE_TABLE_INFO roads{};

    void SetUp() override
    {
        // The base has to come first: it resets the configuration variables, which would wipe the
        // dictionary folder defined at the end of this function.
        DisciplineFolder::SetUp();
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        roads = tableInfo("ROADS", "Roads", "Tue Jan 06 11:00:00 2026 by bo.", 3, forest);
        // Marked as modified so that a test can see whether a save clears the mark.
        roads.biModified = 1;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &roads);
        // The list's record and the forest setting refer to the same root, so the selected table
        // is also the loaded one.
        gSettings.featureForest = roads.pRoot;
        gSettings.dialog.ftm.selected = {};
        // Lower case against "ROADS" in the list: the save has to match the names in any case, and
        // the file is still called ROADS.dict.
        std::strcpy(gSettings.dialog.ftm.selected.cShortNameA, "roads");
        // Differs from the description in the list's record, so the saved file shows which of the
        // two was used.
        std::strcpy(gSettings.dialog.ftm.selected.cDescrA, "Selected roads");
        hostTesting::defineCfgVar(L"_QUILLMARSH_DICT_DIR", discipline.wstring().c_str(), CFGVAR_LEVEL_User);
    }
    void TearDown() override
    {
        // Runs while the global still points to the test's own list; the earlier list is put back
        // afterwards. The base's TearDown comes last and restores the login, including the
        // logged-in mark set here.
        qxList_destroy(&gSettings.tableList);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        gSettings.dialog.ftm.selected = savedSelected;
        gSettings.currentUser.iRights = savedRights;
        DisciplineFolder::TearDown();
    }
    int featuresIn(const fs::path& path)
    {
        // Starts at -1, so a file that gives no count is not taken for a table with no features.
        int count = -1;
        fDict_getFileInfo(path.wstring().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                          nullptr, nullptr, nullptr, nullptr);
        return count;
    }
};

TEST_F(FileSave, TheSelectedTableToTheDictionaryFolderOrTheKeyinsPath)
{
    // An empty key-in saves to the folder in _QUILLMARSH_DICT_DIR under the table's name.
    EXPECT_EQ(0, cmd_quillmarsh_file_save(L""));
    EXPECT_EQ(3, featuresIn(discipline / "ROADS.dict"));
    char descr[256];
    fDict_getFileInfo((discipline / "ROADS.dict").wstring().c_str(), descr, nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_STREQ("Selected roads", descr);   // the selected record's texts
    // The key-in's text starts with a blank, which must be dropped for the file to appear at the
    // plain path.
    EXPECT_EQ(0, cmd_quillmarsh_file_save((L" " + (dir / "out.dict").wstring()).c_str()));
    EXPECT_EQ(3, featuresIn(dir / "out.dict"));
    // List positions count from 1, so this is the ROADS record added in SetUp.
    auto* kept = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, 1));
    EXPECT_EQ(1, kept->biModified);   // the marks stay as they were
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(FileSave, NothingWithoutTheRightOrATable)
{
    gSettings.graphicsMode = true;
    // Two refusals follow, one for the missing right and one for the missing login. The key-in
    // returns 0 both times and shows no box, so the absent file is what proves that nothing was
    // saved.
    gSettings.currentUser.iRights = USERS_RIGHT_ViewStandard;
    EXPECT_EQ(0, cmd_quillmarsh_file_save(L""));
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    gSettings.login.bDisciplineLoggedIn = false;
    EXPECT_EQ(0, cmd_quillmarsh_file_save(L""));
    EXPECT_FALSE(fs::exists(discipline / "ROADS.dict"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    gSettings.login.bDisciplineLoggedIn = true;
    // With right and login in place but no table of this name in the list, the user is told; the
    // returned status is still 0.
    std::strcpy(gSettings.dialog.ftm.selected.cShortNameA, "WALLS");
    EXPECT_EQ(0, cmd_quillmarsh_file_save(L""));
    EXPECT_FALSE(fs::exists(discipline / "ROADS.dict"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"Couldn't save dictionary file: the current feature table is empty.",
              hostTesting::messageBoxes()[0].text);
}

TEST_F(FileSave, AFailingSaveIsRetriedUntilCancelled)
{
    gSettings.graphicsMode = true;
    // A plain file stands where the path needs a folder, so the save cannot succeed however often
    // it is tried.
    spill(dir / "blocked", "");
    const fs::path path = dir / "blocked" / "out.dict";
    // The answers are used in order. The first box gets 3 and the save is tried again; that fails
    // too, and the second box gets 4, which ends the loop. Two failures therefore give two boxes.
    hostTesting::pushAnswer(3);   // OK: retry
    hostTesting::pushAnswer(4);   // Cancel
    EXPECT_EQ(0, cmd_quillmarsh_file_save(path.wstring().c_str()));
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    for (const auto& box : hostTesting::messageBoxes())
    {
        EXPECT_EQ(-112, box.id);
        // Position 0 checks how the text begins; whatever follows the quoted path is left open.
        EXPECT_EQ(0u, box.text.find(L"WARNING: The dictionary file could not be saved:\n\n'" + path.wstring() + L"'"));
    }
}

} // namespace filesavetest
