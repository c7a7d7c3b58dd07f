// Writing the loaded tables back with their versions, and closing the loaded tables.
#include "ftmOpsFixture.h"
#include "featureRecord.h"
#include "ftmIO.h"

namespace ftmopstest {

using foresttest::Forest;

// Each test starts with ROADS loaded, its record at version 2.9 and marked modified. Exports are
// checked twice, in the record in memory and in the file of the store.
class FtmExport : public NativeStore
{
protected:
    void SetUp() override
    {
        NativeStore::SetUp();
        // Fatal on failure, because the lines below use the record of ROADS without checking it.
        ASSERT_EQ(0, load("ROADS"));
        std::strcpy(record(L"ROADS")->cVersionA, "2.9");
        record(L"ROADS")->biModified = true;
    }
    static void versioning(bool on)
    {
        hostTesting::defineCfgVar(L"_QUILLMARSH_USEDICTVERSIONING", on ? L"1" : L"0", CFGVAR_LEVEL_User);
    }
    static std::vector<int> boxIds()
    {
        std::vector<int> ids;
        for (const auto& box : hostTesting::messageBoxes())
            ids.push_back(box.id);
        return ids;
    }
};

TEST_F(FtmExport, AutoIncrementRaisesTheMinorVersionWithoutAsking)
{
    gSettings.dialog.ftm.iAutoIncrementRevision = 1;
    // the prompt is off with the versioning variable off, whatever the caller asks (an
    // unscripted version dialog would cancel the export)
    versioning(false);
    EXPECT_EQ(0, ftm_exportAllTables(gSettings.tableList, gSettings.featureForest, true, true));
    // The minor version is a whole number of its own and not a decimal: 2.9 is followed by 2.10,
    // not 3.0.
    EXPECT_STREQ("2.10", record(L"ROADS")->cVersionA);
    EXPECT_EQ("2.10", storedVersion("ROADS"));
    EXPECT_FALSE(record(L"ROADS")->biModified);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(FtmExport, AskedVersionsAreCheckedAgainstTheLastSaved)
{
    // One run of the version dialog: what is typed, how the questions are answered and what must
    // be written in the end.
    struct Case
    {
        const char* label;
        int         autoIncrement;
        int         major, minor;      /* typed into the dialog */
        std::vector<int> answers;      /* to the questions, in order */
        const wchar_t* question;       /* the question asked first, or null */
        const char* written;           /* null: the table is not written */
    };
    const wchar_t* smaller = L"WARNING: You have chosen a Version number that is smaller than the last saved Version. "
                             L"Are you sure you want to continue?";
    const wchar_t* same = L"WARNING: You have chosen to keep the Version number the same as the last saved Version. "
                          L"Are you sure you want to continue?";
    // Keeping 2.9 is questioned only with auto-increment on, a smaller version even with it off,
    // and a higher one not at all.
    const Case cases[] = {
        {"higher", 0, 3, 0, {}, nullptr, "3.0"},
        {"same without auto-increment", 0, 2, 9, {}, nullptr, "2.9"},
        {"same with auto-increment", 1, 2, 9, {ACTIONBUTTON_YES}, same, "2.9"},
        {"smaller, yes", 0, 2, 8, {ACTIONBUTTON_YES}, smaller, "2.8"},
        // no: the dialog comes back with the next minor version, which a second OK takes
        {"smaller, no", 0, 2, 8, {ACTIONBUTTON_NO}, smaller, "2.10"},
    };
    versioning(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Typed versions are compared with the record and not with the file: "smaller, yes" leaves
        // 2.8 in the file, yet typing 2.8 in the next case still counts as smaller, because the
        // record is back at 2.9.
        std::strcpy(record(L"ROADS")->cVersionA, "2.9");
        record(L"ROADS")->biModified = true;
        gSettings.dialog.ftm.iAutoIncrementRevision = c.autoIncrement;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        // Scripts the first version dialog; a step for a second one has to be queued after it.
        chooseVersion(c.major, c.minor);
        int proposed = -1;
        // Only the answer No brings the dialog back. This step notes the minor version it proposes
        // and accepts it unchanged.
        if (c.answers.size() == 1 && c.answers[0] == ACTIONBUTTON_NO)
            hostTesting::pushModalStep(FTM_DIALOGID_Version, [&proposed](MSDialog*) {
                proposed = gSettings.dialog.ftm.selected.iMinorVersion;
                hostTesting::pressButton(FTM_DIALOGID_Version, -3);
            });

        EXPECT_EQ(0, ftm_exportAllTables(gSettings.tableList, gSettings.featureForest, true, true));
        EXPECT_STREQ(c.written, record(L"ROADS")->cVersionA);
        EXPECT_EQ(c.written, storedVersion("ROADS"));
        if (c.question)
        {
            // Fatal on failure, since the first box is read by index right after.
            ASSERT_FALSE(hostTesting::messageBoxes().empty());
            EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(c.question, hostTesting::messageBoxes()[0].text);
        }
        else
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        if (proposed != -1)
        {
            // One above the 9 of the record, not above the 8 that was typed and turned down.
            EXPECT_EQ(10, proposed);
        }
    }
}

TEST_F(FtmExport, ACancelledVersionDialogWritesNothing)
{
    versioning(true);
    const std::string before = header(discipline / "ROADS.dict");
    // No step is queued for the version dialog, so it is cancelled. That is not an error: the
    // export returns 0, the file keeps its header and the table stays modified, ready for a later
    // export.
    EXPECT_EQ(0, ftm_exportAllTables(gSettings.tableList, gSettings.featureForest, true, true));
    EXPECT_EQ(before, header(discipline / "ROADS.dict"));
    EXPECT_TRUE(record(L"ROADS")->biModified);
}

TEST_F(FtmExport, RefusedWithoutTheEditRightAndRenumbersAfterwards)
{
    gSettings.currentUser.iRights = 0;
    // The two entry points differ without the right: ftm_exportAllTables reports an error, while
    // ftmIO_exportAllTables returns 0. The modified mark, still set, shows that the second wrote
    // nothing either.
    EXPECT_EQ(QX_ERROR, ftm_exportAllTables(gSettings.tableList, gSettings.featureForest, true, false));
    EXPECT_EQ(0, ftmIO_exportAllTables(gSettings.tableList, gSettings.featureForest, true, false));
    EXPECT_TRUE(record(L"ROADS")->biModified);

    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    // Spoils the ids of the roots, so the 0 expected for ROADS can only come from renumbering.
    for (Feature* f = gSettings.featureForest; f; f = f->pNext)
        f->iId = 99;
    EXPECT_EQ(0, ftmIO_exportAllTables(gSettings.tableList, gSettings.featureForest, true, false));
    EXPECT_FALSE(record(L"ROADS")->biModified);
    // The ids run through the forest from 0, a parent before its children.
    EXPECT_EQ((std::vector<std::string>{"ROADS 0", "Kerbs 1", "Kerb 2", "Kerb Dashed 3", "Centre Line 4"}), walk());
}

TEST_F(FtmExport, SuggestedFeaturesAreWrittenByThoseWhoMaySuggest)
{
    Feature* suggestions = featureTable_createList(L"Suggested_Features");
    Forest::add(suggestions, "Bollard");
    // Hung in as the root after ROADS, so the export has to find the suggestions inside the
    // forest.
    gSettings.featureForest->pNext = suggestions;
    const fs::path file = discipline / "Suggested_Features.dict";

    // The right to edit the standard does not include the right to suggest, so this is refused and
    // no file appears.
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    EXPECT_EQ(QX_ERROR, ftm_exportSuggestionsTable(gSettings.featureForest));
    EXPECT_FALSE(fs::exists(file));

    gSettings.currentUser.iRights = USERS_RIGHT_SuggestFeature;
    EXPECT_EQ(0, ftm_exportSuggestionsTable(gSettings.featureForest));
    int count = 0;
    header(file, nullptr, &count);
    // Only Bollard is counted; the root of the suggestions is not.
    EXPECT_EQ(1, count);
    // the suggestions were numbered on their own for the file; the forest's ids stay one run
    EXPECT_EQ((std::vector<std::string>{"ROADS 0", "Kerbs 1", "Kerb 2", "Kerb Dashed 3", "Centre Line 4",
                                        "Suggested_Features 5", "Bollard 6"}),
              walk());
}

// Starts with two loaded tables, so ROADS is the first root of the forest and BUILDINGS the one
// after it.
class FtmClose : public NativeStore
{
protected:
    void SetUp() override
    {
        NativeStore::SetUp();
        ASSERT_EQ(0, load("ROADS,BUILDINGS"));
    }
    // Looks only among the direct children of the first root, ROADS, and gives null when the name
    // is not there. The tests use that null to show that a feature is gone or renamed.
    static Feature* child(const char* name)
    {
        for (Feature* f = gSettings.featureForest->pFirstChild; f; f = f->pNext)
            if (std::strcmp(f->dialog.cNameA, name) == 0)
                return f;
        return nullptr;
    }
    // Renames a feature in ROADS only but marks both tables, so that the question has two names to
    // list. It needs "Centre Line" in place, so it works once per load.
    static void edit()
    {
        std::strcpy(child("Centre Line")->dialog.cNameA, "Centre Line Edited");
        record(L"ROADS")->biModified = true;
        record(L"BUILDINGS")->biModified = true;
    }
};

TEST_F(FtmClose, NothingModifiedClosesWithoutAQuestion)
{
    EXPECT_TRUE(file_fileClose(false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(FtmClose, WithoutTheEditRightChangesAreDropped)
{
    gSettings.currentUser.iRights = 0;
    // One feature is flagged and another temporary, to cover both kinds of mark.
    featureFunc_setFlagged(child("Kerbs"), true);
    featureFunc_setTemporary(child("Centre Line"), true);
    record(L"ROADS")->biModified = true;
    EXPECT_TRUE(file_fileClose(false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // The close goes through without a question: the modified mark is cleared and both marked
    // features are gone from the tree.
    EXPECT_FALSE(record(L"ROADS")->biModified);
    EXPECT_EQ(nullptr, child("Kerbs"));
    EXPECT_EQ(nullptr, child("Centre Line"));
}

TEST_F(FtmClose, TheQuestionNamesTheModifiedTables)
{
    struct Case { int answer; bool result; const char* centreLine; bool modified; };
    const Case cases[] = {
        {ACTIONBUTTON_CANCEL, false, "Centre Line Edited", true},
        {ACTIONBUTTON_NO, true, "Centre Line", false},       // the kept copy is back
        {ACTIONBUTTON_YES, true, "Centre Line Edited", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // The copy must be kept before the edit, because it is what the answer No puts back.
        ASSERT_EQ(0, file_keepForestCopy());
        edit();
        hostTesting::clearMessageBoxes();
        hostTesting::pushAnswer(c.answer);
        // Only Cancel returns false; the edit and the modified marks then stay as they were.
        EXPECT_EQ(c.result, file_fileClose(false));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(-113, hostTesting::messageBoxes()[0].id);
        // The tables are listed in the order they were loaded, one to a line.
        EXPECT_EQ(L"Export changes to the Feature Tables:\n ROADS\n BUILDINGS", hostTesting::messageBoxes()[0].text);
        EXPECT_NE(nullptr, child(c.centreLine));
        EXPECT_EQ(c.modified, bool(record(L"ROADS")->biModified));
        // every record points at a root of the forest
        EXPECT_EQ(gSettings.featureForest, record(L"ROADS")->pRoot);
        EXPECT_EQ(gSettings.featureForest->pNext, record(L"BUILDINGS")->pRoot);
        // Each answer leaves the forest in another state, so trees and records are both destroyed
        // and the tables loaded anew for the next case.
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        ASSERT_EQ(0, load("ROADS,BUILDINGS"));
    }
}

} // namespace ftmopstest
