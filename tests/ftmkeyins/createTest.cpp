// Creating, renaming and deleting tables from the Manager, in the native store.
#include "ftmKeyinsFixture.h"

namespace ftmkeyinstest {

// Drives the Manager's create, modify, cancel and delete key-ins against the .dict files of one
// discipline and checks the files, the rows and the message boxes. The shared state is
// ftmEditMode: the create key-in asks for the kind of table while the mode is None, but confirms
// the typed name while it is Create or Modify. An accepted name returns the mode to None, and a
// refused one leaves it as it was. Tests therefore set the mode or start the edit first, then type
// a name, then run the key-in.
class CreateNative : public Keyins
{
protected:
    void SetUp() override
    {
        // The base is set up before the tables are written into its store. They are listed by
        // name, so BUILDINGS is row 0 and ROADS is row 1 in the tests below.
        Keyins::SetUp();
        writeTable("BUILDINGS", 1);
        writeTable("ROADS", 2);
    }
    fs::path dict(const char* name) { return disciplines / "Roads" / (std::string(name) + ".dict"); }
};

// The two answers differ in their last flag: with false the mode stays None, with true the edit
// begins.
TEST_F(CreateNative, TheStartOffersTheKindOfTable)
{
    std::vector<std::wstring> shown;
    inManager([&] {
        answerRadio(0, false, false, &shown);
        cmd_quillmarsh_ftm_create(nullptr);
        EXPECT_EQ(FTM_EDIT_None, ftmEditMode);

        answerRadio(0, false, true);
        // A name left in the field from before must not become the new table's: starting the edit
        // has to blank it and reset the version to 0.0.
        typeName("LEFTOVER");
        cmd_quillmarsh_ftm_create(nullptr);
        EXPECT_EQ(FTM_EDIT_Create, ftmEditMode);
        EXPECT_STREQ("", gSettings.dialog.ftm.selected.cShortNameA);
        EXPECT_STREQ("0.0", gSettings.dialog.ftm.selected.cVersionA);
        EXPECT_STREQ("VORNEL=False", gSettings.dialog.ftm.selected.cIsVORNELA);
    });
    // Only the first answer was handed the vector, so one text is expected although the question
    // was put twice.
    ASSERT_EQ(1u, shown.size());
    EXPECT_EQ(0u, shown[0].find(L"Create New Table\nYou can choose to either create a new empty table"));
}

// The first three names are refused and change nothing, so they can share one store; RAIL comes
// last because it adds a table. "roads" is refused although the store holds "ROADS": names are
// compared without regard to case.
TEST_F(CreateNative, AConfirmedNameIsCheckedThenCreated)
{
    struct Case
    {
        const char*    name;
        int            box;
        const wchar_t* text;   // its start; null: no box, the table is made
    } cases[] = {
        {"", -97, L"Please enter a name for the table you wish to create."},
        {"Roads East", -119, L"Table Name 'Roads East' is invalid.\n\nFeature Table names can not contain a space."},
        {"roads", -119, L"WARNING: Feature table 'roads' already exists."},
        {"RAIL", 0, nullptr},
    };
    inManager([&] {
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            hostTesting::clearMessageBoxes();
            // Without this the key-in would ask for the kind of table instead of confirming the
            // name, as RAIL and every new session start from None.
            ftmEditMode = FTM_EDIT_Create;
            typeName(c.name);
            cmd_quillmarsh_ftm_create(nullptr);
            if (c.text)
            {
                ASSERT_EQ(1u, hostTesting::messageBoxes().size());
                EXPECT_EQ(c.box, hostTesting::messageBoxes()[0].id);
                EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(c.text))
                    << hostTesting::toUtf8(hostTesting::messageBoxes()[0].text);
                // A refusal keeps the edit open, so another name can be typed without starting
                // again.
                EXPECT_EQ(FTM_EDIT_Create, ftmEditMode);
            }
            else
            {
                EXPECT_TRUE(hostTesting::messageBoxes().empty());
                EXPECT_EQ(FTM_EDIT_None, ftmEditMode);
                EXPECT_TRUE(fs::exists(dict("RAIL")));
                // The star marks the selected row: the new table is selected at once, in its
                // sorted place between the two old ones.
                EXPECT_EQ("BUILDINGS,RAIL*,ROADS", managerRows());
                EXPECT_EQ(3, gSettings.dialog.ftm.iNumTables);
            }
        }
    });
}

// A name is stored made fit for a table ("RAIL-2" as "RAIL#2"): a second name that becomes
// the same is refused as existing, not saved over the first table.
TEST_F(CreateNative, ANameThatBecomesAnExistingTablesIsRefused)
{
    inManager([&] {
        ftmEditMode = FTM_EDIT_Create;
        typeName("RAIL-2");
        cmd_quillmarsh_ftm_create(nullptr);
        ASSERT_EQ(FTM_EDIT_None, ftmEditMode);
        ASSERT_TRUE(fs::exists(dict("RAIL#2")));
        std::ofstream(dict("RAIL#2"), std::ios::app) << "";   // its bytes are compared below
        const auto before = fs::file_size(dict("RAIL#2"));
        for (const char* again : {"RAIL.2", "RAIL-2"})
        {
            SCOPED_TRACE(again);
            hostTesting::clearMessageBoxes();
            ftmEditMode = FTM_EDIT_Create;
            typeName(again);
            cmd_quillmarsh_ftm_create(nullptr);
            // The box names the table as stored, not as typed: both "RAIL.2" and "RAIL-2" are
            // reported as 'RAIL#2'. The check for an existing table therefore has to come after
            // the name is made fit.
            EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Feature table 'RAIL#2' already exists."}, boxTexts());
            EXPECT_EQ(FTM_EDIT_Create, ftmEditMode);
            EXPECT_EQ(before, fs::file_size(dict("RAIL#2")));
        }
    });
}

// The create key-in also confirms a rename, with the mode at Modify. The new name is checked
// against all tables, the renamed one included, so "Roads" for ROADS counts as taken.
TEST_F(CreateNative, ARenameMustChangeTheNameAndDropsBothCaches)
{
    const fs::path caches = dir / "cache";
    inManager([&] {
        selectRow(1);
        ASSERT_STREQ("ROADS", gSettings.dialog.ftm.selected.cShortNameA);
        cmd_quillmarsh_ftm_modify(nullptr);
        EXPECT_EQ(FTM_EDIT_Modify, ftmEditMode);
        EXPECT_STREQ("ROADS", gSettings.dialog.ftm.selected.cShortNameA);

        typeName("Roads");   // only the case changed
        cmd_quillmarsh_ftm_create(nullptr);
        EXPECT_EQ(std::vector<std::wstring>{L"WARNING: Feature table 'Roads' already exists."}, boxTexts());
        EXPECT_EQ(FTM_EDIT_Modify, ftmEditMode);

        // both names have a cache file
        wchar_t path[MAXFILELENGTH];
        for (const wchar_t* name : {L"ROADS", L"STREETS"})
        {
            fDict_getCachePath(path, L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, name, L"DICT", true);
            std::ofstream(fs::path(path)) << "cache";
            ASSERT_TRUE(fs::exists(path));
        }
        // Drops the refusal of "Roads", so that the empty list below speaks for the second rename
        // alone.
        hostTesting::clearMessageBoxes();
        typeName("STREETS");
        cmd_quillmarsh_ftm_create(nullptr);
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        EXPECT_EQ(FTM_EDIT_None, ftmEditMode);
        EXPECT_FALSE(fs::exists(dict("ROADS")));
        EXPECT_TRUE(fs::exists(dict("STREETS")));
        EXPECT_EQ("BUILDINGS,STREETS*", managerRows());
        // The old name's cache belongs to a table that is gone, and one already lying under the
        // new name does not hold the renamed table. Either could be read in place of the store's
        // file, so neither may remain.
        for (const wchar_t* name : {L"ROADS", L"STREETS"})
        {
            fDict_getCachePath(path, L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, name, L"DICT", false);
            EXPECT_FALSE(fs::exists(path)) << hostTesting::toUtf8(name);
        }
    });
}

TEST_F(CreateNative, CancelEndsTheEditAndTheEditNeedsTheRight)
{
    inManager([&] {
        ftmEditMode = FTM_EDIT_Create;
        cmd_quillmarsh_ftm_cancel(nullptr);
        EXPECT_EQ(FTM_EDIT_None, ftmEditMode);

        // With no rights both key-ins do nothing and show no box; the mode is the only sign that
        // no edit began.
        gSettings.currentUser.iRights = 0;
        cmd_quillmarsh_ftm_create(nullptr);
        cmd_quillmarsh_ftm_modify(nullptr);
        EXPECT_EQ(FTM_EDIT_None, ftmEditMode);
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
    });
    // with the Manager closed nothing starts
    cmd_quillmarsh_ftm_create(nullptr);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(CreateNative, DeleteAsksThenSelectsTheRowInTheDeletedOnesPlace)
{
    // A third table leaves two rows after the first deletion, so that the selection can be tested
    // both in the middle and at the end of the list.
    writeTable("RAIL", 1);
    const std::wstring question = L"Delete Feature Table 'BUILDINGS' ?\n\nNote that this operation can not be undone.";
    inManager([&] {
        ASSERT_EQ("BUILDINGS,RAIL,ROADS", managerRows());
        selectRow(0);
        // Each answer is queued before the key-in that asks for it. Cancel must leave the file in
        // place, and the same row is then deleted with OK without being selected again.
        hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
        cmd_quillmarsh_ftm_delete(nullptr);
        EXPECT_TRUE(fs::exists(dict("BUILDINGS")));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(-13, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(question, hostTesting::messageBoxes()[0].text);

        hostTesting::pushAnswer(ACTIONBUTTON_OK);
        cmd_quillmarsh_ftm_delete(nullptr);
        EXPECT_FALSE(fs::exists(dict("BUILDINGS")));
        // RAIL has moved up from row 1 to row 0, the place of the deleted BUILDINGS, and takes the
        // selection.
        EXPECT_EQ("RAIL*,ROADS", managerRows());

        selectRow(1);   // the last row: the new last row is selected
        hostTesting::pushAnswer(ACTIONBUTTON_OK);
        cmd_quillmarsh_ftm_delete(nullptr);
        EXPECT_EQ("RAIL*", managerRows());
        EXPECT_EQ(1, gSettings.dialog.ftm.iNumTables);
    });
}

} // namespace ftmkeyinstest
