// Exporting a feature tree into its database table and importing it back: a new table and
// its history, the cache copy used while current, an export that fails part-way leaving
// the old table and history as they were, and the id map of a large import.
#include "serverFixture.h"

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
// modified, and a backup copy named in a box; on a driver that cannot undo DDL the rows go
// to a new table first. PostgreSQL refuses a key-in longer than its VARCHAR(10) columns;
// SQLite keeps any length, so the hook refuses that row there.
TEST_P(ServerExport, AFailedExportChangesNothing)
{
    struct Case { const char* what; bool ddl; const wchar_t* failing; } const cases[] = {
        {"a row", true, L"Kerb Dashed"},
        {"a row, without DDL in transactions", false, L"Kerb Dashed"},
        {"the history row", true, L"'Export'"},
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

        Forest::add(root, "New one");
        Feature* dashed = root->pFirstChild->pFirstChild->pNext;
        ASSERT_STREQ("Kerb Dashed", dashed->dialog.cNameA);
        std::strcpy(dashed->dialog.cKeyinA, "place line constrained with a long key-in");
        info.biModified = 1;
        hostTesting::clearMessageBoxes();
        qxDBWinTesting_setDDLInTransaction(c.ddl ? -1 : 0);
        const bool byDriver = isPg() && std::wcscmp(c.failing, L"Kerb Dashed") == 0;
        if (byDriver)
            hostTesting::defineCfgVar(L"_QUILLMARSH_SQL_LONG_STRING", L"VARCHAR(10)", CFGVAR_LEVEL_User);
        else
            qxDBWinTesting_failStatement(c.failing, 1);

        EXPECT_NE(0, server_exportTable(&info, root, "jo", L"Standards"));
        mdlSystem_deleteCfgVar(L"_QUILLMARSH_SQL_LONG_STRING");
        qxDBWinTesting_failStatement(nullptr, 0);
        qxDBWinTesting_setDDLInTransaction(-1);
        EXPECT_EQ(tableBefore, rows(L"SELECT Id, Feature FROM " + sqlName(L"Table_" + name) + L" ORDER BY Id;"));
        EXPECT_EQ(historyBefore, history(name));
        EXPECT_FALSE(exists(L"xTable_" + name));
        EXPECT_EQ(1, info.biModified);
        EXPECT_TRUE(boxShown(L"A backup dictionary file has been created in:"));

        // the same export without the fault goes through, also by the swap
        qxDBWinTesting_setDDLInTransaction(c.ddl ? -1 : 0);
        EXPECT_EQ(0, server_exportTable(&info, root, "jo", L"Standards"));
        qxDBWinTesting_setDDLInTransaction(-1);
        EXPECT_EQ(6u, rowCount(L"Table_" + name));
        EXPECT_EQ(historyBefore.size() + 1, history(name).size());
        EXPECT_FALSE(exists(L"xTable_" + name));
        EXPECT_EQ(0, info.biModified);
    }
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
