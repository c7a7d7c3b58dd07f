// Exporting a feature tree into its database table and importing it back: a new table and
// its history, the cache copy used while current, an export that fails part-way leaving
// the old table and history as they were, and the id map of a large import.
#include <cwctype>
#include "serverFixture.h"
#include "winCrt.h"

namespace servertest {

class ServerExport : public ServerTest
{
};

TEST_P(ServerExport, NewTableIsWrittenAndLoadsBack)
{
    const std::wstring name = shortName(L"Rd");
    Forest forest;
    Feature* root = roads(forest, name);
    FEATURE_TABLE_INFO info = record(name);
    info.biModified = 1;
    ASSERT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
    EXPECT_EQ(0, info.biModified);
    EXPECT_EQ(5, info.iNumFeatures);   // the root row and four features
    EXPECT_EQ(5u, rowCount(L"Table_" + name));
    const std::string modified = info.cModifiedA;
    EXPECT_NE(std::string::npos, modified.find(" by jo.")) << modified;
    // a new history's first row holds the action, the export follows as row 2
    auto h = history(name);
    ASSERT_EQ(2u, h.size());
    EXPECT_EQ((std::vector<std::wstring>{L"2", L"jo", L"Export", L"5", L"1.0", L"VORNEL=False"}), h[1]);
    EXPECT_EQ(L"1", h[0][0]);

    // without a cache copy the rows are read, the root row skipped, and the cache written
    wchar_t cache[MAXFILELENGTH];
    fDict_getCachePath(cache, L"jo", L"Standards", nullptr, STORAGE_MODE_DATABASE, name.c_str(), L"DICT", false);
    fs::remove(cache);
    ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                  utf8(name).c_str(), L"Standards", nullptr, 0, true));
    const std::vector<std::string> loaded = walk(gSettings.featureForest);
    EXPECT_EQ(walk(root), loaded);
    EXPECT_TRUE(fs::exists(cache));
    auto* listed = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, 1));
    ASSERT_NE(nullptr, listed);
    EXPECT_STREQ(info.cModifiedA, listed->cModifiedA);
    EXPECT_EQ(5, listed->iNumFeatures);

    // with a current cache copy no row is read
    exec(L"DELETE FROM " + sqlName(L"Table_" + name) + L";");
    ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                  utf8(name).c_str(), L"Standards", nullptr, 0, true));
    EXPECT_EQ(loaded, walk(gSettings.featureForest));

    // another export's history row makes the copy stale: the (now empty) table is read
    ASSERT_EQ(0, server_updateInfoTable((L"iTable_" + name).c_str(), L"Export", L"1.0", L"ann", L"Later", 1,
                                        L"VORNEL=False"));
    ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                  utf8(name).c_str(), L"Standards", nullptr, 0, true));
    EXPECT_EQ(1u, walk(gSettings.featureForest).size());
}

TEST_P(ServerExport, NamesOfTwentyFiveCharactersAreNotFoundAgain)
{
    std::wstring name = shortName(L"Long");
    name += std::wstring(25 - name.size(), L'x');
    tables.push_back(sqlName(L"Table_" + name.substr(0, 24)));
    tables.push_back(sqlName(L"iTable_" + name.substr(0, 24)));
    Forest forest;
    Feature* root = roads(forest, name);
    FEATURE_TABLE_INFO info = record(name);
    ASSERT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
    EXPECT_TRUE(exists(L"Table_" + name.substr(0, 24)));

    Forest target;
    Feature* into = target.table("into");
    EXPECT_EQ(QX_ERROR, server_importFeatureTable(&info, L"Other", nullptr, STORAGE_MODE_DATABASE, into, false, false));
    EXPECT_TRUE(boxShown((L"ERROR: Couldn't import Feature Table '" + name +
                          L"'. The table could not be found in the database.\n\nCheck that the table name is under 25 "
                          L"characters")
                             .c_str()));
}

// A failure part-way leaves the old table and history as they were, the table still marked
// modified, the cache copy as the database has it (the next load shows no edit the
// database never stored) and a backup of the edits beside it, named in a box. On a driver
// that cannot undo DDL the rows go to a new table first, and the old table steps aside
// until the new one has its name: a failure at either rename keeps the old table.
// PostgreSQL refuses a key-in longer than its VARCHAR(10) columns; SQLite keeps any
// length, so the hook refuses that row there.
TEST_P(ServerExport, AFailedExportChangesNothing)
{
    struct Case { const char* what; bool ddl; const wchar_t* failing; } const cases[] = {
        {"a row", true, L"Kerb Dashed"},
        {"a row, without DDL in transactions", false, L"Kerb Dashed"},
        {"the old table stepping aside", false, L"RENAME TO \"oTable_"},
        {"the new table taking the name", false, L"RENAME TO \"Table_"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::wstring name = shortName(L"Fail");
        Forest forest;
        Feature* root = roads(forest, name);
        FEATURE_TABLE_INFO info = record(name);
        ASSERT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
        const auto tableBefore = rows(L"SELECT Id, Feature FROM " + sqlName(L"Table_" + name) + L" ORDER BY Id;");
        const auto historyBefore = history(name);
        const std::vector<std::string> stored = walk(root);

        Forest::add(root, "New one");
        Feature* dashed = root->pFirstChild->pFirstChild->pNext;
        ASSERT_STREQ("Kerb Dashed", dashed->dialog.cNameA);
        std::strcpy(dashed->dialog.cKeyinA, "place line constrained with a long key-in");
        info.biModified = 1;
        hostTesting::clearMessageBoxes();
        qxDBWin_testSetDDLInTransaction(c.ddl ? -1 : 0);
        const bool byDriver = isPg() && std::wcscmp(c.failing, L"Kerb Dashed") == 0;
        if (byDriver)
            hostTesting::defineCfgVar(L"_QUILLMARSH_SQL_LONG_STRING", L"VARCHAR(10)", CFGVAR_LEVEL_User);
        else
            qxDBWin_testFailStatement(c.failing, 1);

        EXPECT_NE(0, server_exportTable(&info, root, "jo", L"Standards"));
        mdlSystem_deleteCfgVar(L"_QUILLMARSH_SQL_LONG_STRING");
        qxDBWin_testFailStatement(nullptr, 0);
        qxDBWin_testSetDDLInTransaction(-1);
        EXPECT_EQ(tableBefore, rows(L"SELECT Id, Feature FROM " + sqlName(L"Table_" + name) + L" ORDER BY Id;"));
        EXPECT_EQ(historyBefore, history(name));
        EXPECT_FALSE(exists(L"xTable_" + name));
        EXPECT_FALSE(exists(L"oTable_" + name));
        EXPECT_EQ(1, info.biModified);
        EXPECT_TRUE(boxShown(L"A backup dictionary file has been created in:"));

        // the next load gives the stored rows; the backup beside the cache copy the edits
        ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                      utf8(name).c_str(), L"Standards", nullptr, 0, true));
        EXPECT_EQ(stored, walk(gSettings.featureForest));
        wchar_t cache[MAXFILELENGTH];
        fDict_getCachePath(cache, L"jo", L"Standards", nullptr, STORAGE_MODE_DATABASE, name.c_str(), L"DICT", false);
        const fs::path backup = fs::path(cache).parent_path() / "Backup" / fs::path(cache).filename();
        Forest loaded;
        Feature* into = loaded.table(utf8(name).c_str());
        ASSERT_EQ(0, fDict_loadDictionary(into, 0, backup.wstring().c_str(), nullptr, nullptr, nullptr));
        EXPECT_EQ(walk(root).size(), walk(into).size());

        // the same export without the fault goes through, also by the swap
        qxDBWin_testSetDDLInTransaction(c.ddl ? -1 : 0);
        EXPECT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
        qxDBWin_testSetDDLInTransaction(-1);
        EXPECT_EQ(6u, rowCount(L"Table_" + name));
        EXPECT_EQ(historyBefore.size() + 1, history(name).size());
        EXPECT_FALSE(exists(L"xTable_" + name));
        EXPECT_FALSE(exists(L"oTable_" + name));
        EXPECT_EQ(0, info.biModified);
    }
}

// A history row that cannot be written leaves the rows stored: the export succeeds, the
// failure is shown, and the next load reads the rows from the database (the cache copy's
// modified line is not the history's latest).
TEST_P(ServerExport, AHistoryRowThatCannotBeWrittenKeepsTheRows)
{
    for (bool ddl : {true, false})
    {
        SCOPED_TRACE(ddl ? "DDL in transactions" : "by the swap");
        const std::wstring name = shortName(L"Hist");
        Forest forest;
        Feature* root = roads(forest, name);
        FEATURE_TABLE_INFO info = record(name);
        ASSERT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
        const auto historyBefore = history(name);

        Forest::add(root, "New one");
        info.biModified = 1;
        hostTesting::clearMessageBoxes();
        qxDBWin_testSetDDLInTransaction(ddl ? -1 : 0);
        qxDBWin_testFailStatement(L"'Export'", 1);   // the second form fails on its User column
        EXPECT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
        qxDBWin_testFailStatement(nullptr, 0);
        qxDBWin_testSetDDLInTransaction(-1);

        EXPECT_EQ(6u, rowCount(L"Table_" + name));
        EXPECT_EQ(historyBefore, history(name));
        EXPECT_EQ(0, info.biModified);
        EXPECT_TRUE(boxShown((L"ERROR: Couldn't update Info table 'iTable_" + name + L"'").c_str()));
        ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList,
                                                      utf8(name).c_str(), L"Standards", nullptr, 0, true));
        EXPECT_EQ(walk(root), walk(gSettings.featureForest));
    }
}

// Tables an earlier writer created unquoted: a case-folding server (PostgreSQL) lists
// them in lower case. They are found, read, rewritten under the spelling they have (so
// the earlier writer's unquoted statements still reach them) and renamed.
TEST_P(ServerExport, TablesCreatedUnquotedAreFoundUnderTheirSpelling)
{
    const std::wstring source = shortName(L"Src"), name = shortName(L"Fold"), moved = shortName(L"Moved");
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(wint_t(c)));
    tables.push_back(sqlName(L"table_" + lower));
    tables.push_back(sqlName(L"itable_" + lower));
    Forest forest;
    Feature* root = roads(forest, source);
    FEATURE_TABLE_INFO sourceInfo = record(source);
    ASSERT_EQ(0, server_exportTable(&sourceInfo, root, "jo", L"Standards"));
    exec(L"CREATE TABLE Table_" + name + L" AS SELECT * FROM " + sqlName(L"Table_" + source) + L";");
    exec(L"CREATE TABLE iTable_" + name + L" AS SELECT * FROM " + sqlName(L"iTable_" + source) + L";");
    auto spellings = [&](const std::wstring& table) {
        std::vector<std::wstring> found;
        wchar_t** names = nullptr;
        int count = 0;
        if (qxDBWin_describeDatabaseW(&names, &count))
        {
            for (int i = 0; i < count; ++i)
                if (_wcsicmp(names[i], table.c_str()) == 0)
                    found.push_back(names[i]);
            qxDBWin_freeStringsArrayW(names, count);
        }
        return found;
    };
    const std::vector<std::wstring> written = spellings(L"Table_" + name);
    ASSERT_EQ(1u, written.size());
    if (isPg())
    {
        EXPECT_EQ(L"table_" + lower, written[0]);
    }

    FEATURE_TABLE_INFO info = record(name);
    ASSERT_TRUE(server_findFeatureTable(name.c_str()));
    FEATURE_TABLE_INFO read{};
    ASSERT_EQ(0, server_readTableInfo(&read, nullptr, utf8(name).c_str(), nullptr));
    EXPECT_EQ(5, read.iNumFeatures);
    Forest loaded;
    Feature* into = loaded.table(utf8(name).c_str());
    ASSERT_EQ(0, server_importFeatureTable(&info, L"Elsewhere", nullptr, STORAGE_MODE_DATABASE, into, false, false));
    std::strcpy(into->dialog.cNameA, root->dialog.cNameA);   // the trees compared below their roots
    EXPECT_EQ(walk(root), walk(into));

    // rewritten, also by the swap, under the spelling it had, its history appended
    for (int ddl : {-1, 0})
    {
        Forest::add(into, "New one");
        qxDBWin_testSetDDLInTransaction(ddl);
        EXPECT_EQ(0, server_exportTable(&info, into, "jo", L"Standards"));
        qxDBWin_testSetDDLInTransaction(-1);
        EXPECT_EQ(written, spellings(L"Table_" + name));
        EXPECT_EQ(walk(into).size(), rows(L"SELECT Id FROM Table_" + name + L";").size());
    }
    EXPECT_EQ(4u, rows(L"SELECT Report_Number FROM iTable_" + name + L";").size());   // the two copied and two exports

    ASSERT_EQ(0, server_renameFeatureTable((L"Table_" + moved).c_str(), (L"Table_" + name).c_str(), nullptr, L"Moved"));
    EXPECT_TRUE(spellings(L"Table_" + name).empty());
    EXPECT_TRUE(spellings(L"iTable_" + name).empty());
    EXPECT_EQ(walk(into).size(), rowCount(L"Table_" + moved));
    EXPECT_EQ(L"Moved", history(moved)[0][2]);
}

// The rows of a large table go in through the id map and are renumbered once; the tree is
// the one that hanging each row in by a search over the renumbered tree gives.
TEST_P(ServerExport, ALargeImportBuildsTheTreeOfRowByRowImport)
{
    const std::wstring name = shortName(L"Big");
    Forest forest;
    Feature* root = forest.table(utf8(name).c_str());
    for (int g = 0; g < 100; ++g)
    {
        Feature* group = Forest::group(root, ("Group " + std::to_string(g)).c_str());
        Feature* inner = Forest::group(group, "Inner");
        for (int i = 0; i < 48; ++i)
            Forest::add(i % 2 ? inner : group, ("F" + std::to_string(g) + "_" + std::to_string(i)).c_str());
    }
    forest.renumber();
    FEATURE_TABLE_INFO info = record(name);
    ASSERT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
    ASSERT_EQ(5001u, rowCount(L"Table_" + name));

    Forest once, perRow;
    Feature* intoOnce = once.table(utf8(name).c_str());
    ASSERT_EQ(0, server_importFeatureTable(&info, L"Elsewhere", nullptr, STORAGE_MODE_DATABASE, intoOnce, false, false));
    Feature* intoPerRow = perRow.table(utf8(name).c_str());
    UInt16 id = 0;
    ASSERT_EQ(0, qxDBWin_openCursorWithIDW(&id, (L"SELECT * FROM " + sqlName(L"Table_" + name) + L" ORDER BY Id;").c_str()));
    MS_sqldaW row{};
    qxDBWin_fetchRowByIDW(&row, id);   // the root row
    while (qxDBWin_fetchRowByIDW(&row, id))
        ASSERT_NE(nullptr, ftmIO_importFeature(intoPerRow, &row, nullptr));
    qxDBWin_freeSQLDADescriptorW(&row);
    qxDBWin_closeCursorWithID(id);

    const std::vector<std::string> expected = walk(root);
    EXPECT_EQ(expected, walk(intoPerRow));
    EXPECT_EQ(expected, walk(intoOnce));
}

INSTANTIATE_TEST_SUITE_P(Drivers, ServerExport, QM_SERVER_DRIVERS, driverLabel);

} // namespace servertest
