// The key-ins over a database store: creating, renaming and deleting tables, importing
// dictionaries with their history and cleaning match types, on each driver.
#include "ftmKeyinsFixture.h"

namespace ftmkeyinstest {

using servertest::utf8;

// Runs the Manager's key-ins against a database, where the table listed as X is stored as Table_X,
// and checks the result by querying the database directly. Tests that need the list work through
// inManager, with the edit mode and typed name steering create and rename as in the native store.
// Names come from the fixture's helpers, and rows are found by name or position in the
// comma-separated text of managerRows.
TEST_P(KeyinsDb, CreateAndRenameWorkOnTheTablesAndTheirHistory)
{
    const std::wstring old = table(L"Old"), created = shortName(L"New"), renamed = shortName(L"Ren");
    inManager([&] {
        ftmEditMode = FTM_EDIT_Create;
        typeName(utf8(created).c_str());
        cmd_quillmarsh_ftm_create(nullptr);
        EXPECT_EQ(FTM_EDIT_None, ftmEditMode);
        EXPECT_TRUE(exists(L"Table_" + created));

        const std::string all = managerRows();
        const size_t      at = all.find(utf8(created) + "*");
        // The star after the name shows that the new table is listed and also selected.
        EXPECT_NE(std::string::npos, at) << all;

        // rename the old table
        const std::string listed = all.substr(0, all.find(utf8(old)));
        // The commas before the old name give its row: in "A*,Old" the text before it is "A*,",
        // one comma, so row 1.
        selectRow(int(std::count(listed.begin(), listed.end(), ',')));
        cmd_quillmarsh_ftm_modify(nullptr);
        typeName(utf8(renamed).c_str());
        cmd_quillmarsh_ftm_create(nullptr);
        EXPECT_EQ(FTM_EDIT_None, ftmEditMode);
    });
    // The streamed text is evaluated only when the check fails, so at(0) is not reached while the
    // list is empty.
    EXPECT_TRUE(hostTesting::messageBoxes().empty()) << utf8(boxTexts().at(0));
    EXPECT_FALSE(exists(L"Table_" + old));
    EXPECT_TRUE(exists(L"Table_" + renamed));
}

TEST_P(KeyinsDb, AFailedDeleteShowsTheStoresText)
{
    const std::wstring name = table(L"Gone");
    inManager([&] {
        selectRow(0);
        ASSERT_EQ(utf8(name), gSettings.dialog.ftm.selected.cShortNameA);
        // Dropped after the Manager has listed it, so the row is still selected while its table no
        // longer exists.
        exec(L"DROP TABLE " + servertest::sqlName(L"Table_" + name) + L";");   // another user was quicker
        hostTesting::pushAnswer(ACTIONBUTTON_OK);
        cmd_quillmarsh_ftm_delete(nullptr);
    });
    // The first box is the delete question, the second the failure. Its wording comes from the
    // store, so only its being there is checked.
    ASSERT_EQ(2u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[1].id);
    EXPECT_FALSE(hostTesting::messageBoxes()[1].text.empty());
}

TEST_P(KeyinsDb, ImportedDictionariesGetBothHistoryRows)
{
    // two dictionary files; a third that is none
    foresttest::Forest forest;
    std::vector<std::wstring> paths;
    for (const wchar_t* stem : {L"ImpA", L"ImpB"})
    {
        const std::wstring name = shortName(stem);
        FEATURE_TABLE_INFO info = record(name);
        // The user in this line must reach the history as "Bo Day", without the date before it or
        // the full stop after it.
        std::strcpy(info.cModifiedA, "Tue Jan  6 11:00:00 2026 by Bo Day.");
        info.pRoot = roads(forest, name);
        paths.push_back((folder / (utf8(name) + ".dict")).wstring());
        ASSERT_EQ(0, fDict_saveDictionary(&info, paths.back().c_str(), "Acme", FDICT_FORMAT));
    }
    paths.push_back((folder / "bad.dict").wstring());
    std::ofstream(folder / "bad.dict") << "not a dictionary";

    inManager([&] {
        hostTesting::pushFileListAnswer(paths);
        cmd_quillmarsh_ftm_importdicts(nullptr);
    });
    EXPECT_EQ(287, hostTesting::lastFileChooser().dialogId);
    // Only the first two paths are dictionaries; the third must leave nothing but its error box.
    for (size_t i = 0; i < 2; ++i)
    {
        const std::wstring stem = fs::path(paths[i]).stem().wstring();
        SCOPED_TRACE(utf8(stem));
        const std::wstring imported = L"Table_" + stem;
        // Both names are added to the fixture's list before the first ASSERT that could end the
        // test.
        tables.push_back(servertest::sqlName(imported));
        tables.push_back(servertest::sqlName(L"iTable_" + stem));
        ASSERT_TRUE(exists(imported));
        const auto rows = history(stem);
        // Guards the indexes below. Column 1 holds the user and column 2 the text: the file's last
        // change keeps its own author, while the import is entered under Jo Bloggs.
        ASSERT_LE(3u, rows.size());   // the creation row first; the tree's export may follow
        EXPECT_EQ(L"Last modification before DICT export", rows[1][2]);
        EXPECT_EQ(L"Bo Day", rows[1][1]);
        EXPECT_EQ(L"Import from external DICT", rows[2][2]);
        EXPECT_EQ(L"Jo Bloggs", rows[2][1]);
        EXPECT_LT(0u, rowCount(imported));
    }
    const auto invalid = boxTexts(-97);
    // One box for the bad file and one for the total: a file that cannot be loaded is reported but
    // not counted.
    ASSERT_EQ(2u, invalid.size());
    EXPECT_EQ(0u, invalid[0].find(L"ERROR: Unable to load ")) << utf8(invalid[0]);
    EXPECT_EQ(L"Successfully imported 2 Dictionary Files.", invalid[1]);
}

// The row of type 17 starts with ",7,11-12,17,". Without the right it stays so and nothing is
// announced; with it the leading comma and the range 11-12 go, leaving "7,17,".
TEST_P(KeyinsDb, CleaningMatchTypesNeedsTheEditRight)
{
    const std::wstring name = table(L"Clean");
    const std::wstring quoted = servertest::sqlName(L"Table_" + name);
    exec(L"INSERT INTO " + quoted + L" (Id, Type, Match_Types) VALUES (1, 17, ',7,11-12,17,');");
    auto list = [&] { return rows(L"SELECT Match_Types FROM " + quoted + L" WHERE Id = 1;").at(0).at(0); };
    // The key-in reports its result to the message centre and not in a box, so the recorded events
    // are filtered for that kind.
    auto centre = [] {
        std::vector<std::wstring> texts;
        for (const auto& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                texts.push_back(e.text);
        return texts;
    };
    hostTesting::clearEvents();

    gSettings.currentUser.iRights = 0;
    cmd_quillmarsh_ftm_cleanmatchtypes(nullptr);
    EXPECT_EQ(L",7,11-12,17,", list());
    EXPECT_TRUE(centre().empty());

    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    cmd_quillmarsh_ftm_cleanmatchtypes(nullptr);
    EXPECT_EQ(L"7,17,", list());
    EXPECT_EQ(std::vector<std::wstring>{L"Quillmarsh: Cleaned 'Match_Types' for all tables in the current database."},
              centre());
}

// the Manager lists every table of the database: one database of its own
INSTANTIATE_TEST_SUITE_P(Drivers, KeyinsDb, ::testing::Values(qmdb::Driver::SQLite), qmdb::driverLabel);

} // namespace ftmkeyinstest
