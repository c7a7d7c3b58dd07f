// Loading feature tables from a discipline folder: a comma list into the forest and the
// table list in its order, a missing dictionary stopping the load, names that cannot name
// a file, and the per-user cache copy read while its modified line is the dictionary's.
#include <cstring>
#include <string>
#include <vector>
#include "comConfig.h"
#include "standard.h"
#include "tableLoadFixture.h"

namespace tableloadtest {

const std::vector<std::string> kBothTables = {"ROADS 0",     "Kerbs 1",     "Kerb 2", "Kerb Dashed 3",
                                              "Centre Line 4", "BUILDINGS 5", "Door 6", "Label 7"};

TEST_F(TableLoad, CommaListLoadsEachTableInItsOrder)
{
    ASSERT_EQ(0, load("ROADS , BUILDINGS"));
    EXPECT_EQ(kBothTables, walk());
    Feature* roads = gSettings.featureForest;
    ASSERT_NE(nullptr, roads);
    ASSERT_NE(nullptr, roads->pNext);
    EXPECT_STREQ("The ROADS table", roads->dialog.cDescrA);
    EXPECT_STREQ("The BUILDINGS table", roads->pNext->dialog.cDescrA);
    EXPECT_EQ(nullptr, roads->pPrevious);
    EXPECT_EQ(roads, roads->pNext->pPrevious);

    const std::vector<FEATURE_TABLE_INFO*> tables = listed();
    ASSERT_EQ(2u, tables.size());
    EXPECT_STREQ("ROADS", tables[0]->cShortNameA);
    EXPECT_EQ(roads, tables[0]->pRoot);
    EXPECT_EQ(4, tables[0]->iNumFeatures);
    EXPECT_STREQ(kModified, tables[0]->cModifiedA);
    EXPECT_STREQ("BUILDINGS", tables[1]->cShortNameA);
    EXPECT_EQ(roads->pNext, tables[1]->pRoot);
    for (FEATURE_TABLE_INFO* t : tables)
        EXPECT_EQ(1, t->biSelected) << t->cShortNameA;

    Feature* door = feature_getById(roads, 6);
    ASSERT_NE(nullptr, door);
    EXPECT_EQ(QXFEATURE_TYPE_Cell, door->dialog.iType);
    EXPECT_STREQ("DOOR*", door->dialog.required.cCellNameA);
    EXPECT_EQ(roads->pNext, door->pParent);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());

    // a listed table is only selected again, never read twice
    tables[0]->biSelected = 0;
    ASSERT_EQ(0, load("roads"));
    EXPECT_EQ(kBothTables, walk());
    ASSERT_EQ(2u, listed().size());
    EXPECT_EQ(1, listed()[0]->biSelected);

    // a reload starts from nothing
    ASSERT_EQ(0, load("BUILDINGS", true));
    EXPECT_EQ((std::vector<std::string>{"BUILDINGS 0", "Door 1", "Label 2"}), walk());
    ASSERT_EQ(1u, listed().size());
    EXPECT_EQ(gSettings.featureForest, listed()[0]->pRoot);
}

// Nothing but the configuration names the disciplines folder: the variable as the start-up
// reads it, or its default, which follows the standard made active.
TEST_F(TableLoad, TheDisciplinesFolderIsTheVariables)
{
    const fs::path second = dir / "server" / "Standards" / "Second" / "Disciplines" / "Roads";
    fs::create_directories(second);
    fs::copy_file(discipline / "BUILDINGS.dict", second / "BUILDINGS.dict");
    struct Case
    {
        const char*  name;
        const char*  variable;   // the folder _QUILLMARSH_DISCIPLINES_DIR names, below dir; null: undefined
        const wchar_t* standard;  // made active after the start-up's read; null: none
        const char*  table;
        std::vector<std::string> loaded;   // empty: the load fails
    } const cases[] = {
        {"the variable", "Standards/", nullptr, "ROADS",
         {"ROADS 0", "Kerbs 1", "Kerb 2", "Kerb Dashed 3", "Centre Line 4"}},
        {"the variable naming the standard", "server/Standards/$(QUILLMARSH_STANDARD_NAME)/Disciplines/", L"Second",
         "BUILDINGS", {"BUILDINGS 0", "Door 1", "Label 2"}},
        {"the default follows the standard", nullptr, L"Second", "BUILDINGS", {"BUILDINGS 0", "Door 1", "Label 2"}},
        {"the default without the table", nullptr, L"Second", "ROADS", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", (dir / "server").wstring().c_str(), CFGVAR_LEVEL_User);
        if (c.variable)
            hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINES_DIR", (dir / c.variable).wstring().c_str(),
                                      CFGVAR_LEVEL_User);
        gSettings.config.cDisciplinesDirW[0] = 0;
        comConfig_getVariables(&gSettings);
        if (c.standard)
        {
            ASSERT_EQ(0, standard_setActive(c.standard));
        }

        EXPECT_EQ(c.loaded.empty() ? QX_ERROR : QX_SUCCESS, load(c.table));
        EXPECT_EQ(c.loaded, walk());
    }
    comConfig_freeVariables(&gSettings);
}

TEST_F(TableLoad, MissingDictionaryStopsTheLoadThere)
{
    EXPECT_EQ(QX_ERROR, load("ROADS,MISSING,BUILDINGS"));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes().back();
    EXPECT_EQ(-97, box.id);
    EXPECT_EQ(4, box.icon);
    const std::wstring head = L"ERROR: Couldn't find Feature Dictionary:\n '";
    EXPECT_EQ(head, box.text.substr(0, head.size()));
    EXPECT_EQ(L"Roads/MISSING.dict'", box.text.substr(box.text.size() - 19));
    // the tables before it stay loaded and listed
    EXPECT_EQ((std::vector<std::string>{"ROADS 0", "Kerbs 1", "Kerb 2", "Kerb Dashed 3", "Centre Line 4"}), walk());
    ASSERT_EQ(1u, listed().size());
    EXPECT_STREQ("ROADS", listed()[0]->cShortNameA);
}

TEST_F(TableLoad, RefusedBeforeAnyPathIsBuilt)
{
    struct Case
    {
        const char* name;
        const char* names;
    } const cases[] = {{"empty list", ""}, {"parent folder", "../Roads/ROADS"}, {"folder", "Roads\\ROADS"},
                       {"device", "C:ROADS"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(QX_ERROR, load(c.names));
        EXPECT_EQ(nullptr, gSettings.featureForest);
        EXPECT_TRUE(listed().empty());
    }
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_FALSE(fs::exists(dir / "cache"));
}

// A name is loaded whole or refused: one longer than a table's name holds is not taken as
// the table its first characters name.
TEST_F(TableLoad, ANameLongerThanATablesNameIsRefusedNotCut)
{
    const std::string longest(sizeof FEATURE_TABLE_INFO{}.cShortNameA - 1, 'T');
    writeTable(discipline / (longest + ".dict"), longest.c_str(), source.head, kModified);
    const struct
    {
        std::string names;
        bool        loaded;
    } cases[] = {{longest, true}, {longest + "X", false}, {"ROADS," + longest + "X", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.names);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        EXPECT_EQ(c.loaded ? QX_SUCCESS : QX_ERROR, load(c.names.c_str()));
        std::vector<std::string> names;
        for (const FEATURE_TABLE_INFO* t : listed())
            names.push_back(t->cShortNameA);
        EXPECT_EQ(c.loaded ? std::vector<std::string>{longest}
                           : c.names[0] == 'R' ? std::vector<std::string>{"ROADS"} : std::vector<std::string>{},
                  names);
    }
}

// Without a connected database the table is not found; the load stops there with nothing
// hung into the forest.
TEST_F(TableLoad, DatabaseTableNotFoundIsReported)
{
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    EXPECT_EQ(QX_ERROR, load("ROADS"));
    EXPECT_EQ(nullptr, gSettings.featureForest);
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes().back().text.find(
                                      L"ERROR: Couldn't import Feature Table 'ROADS'. The table could not be found"));
}

// A cache copy of ROADS holding one more feature, "From cache", stamped modified.
class TableCache : public TableLoad
{
protected:
    void writeCacheCopy(const char* modified)
    {
        Forest copy;
        Feature* root = copy.table("ROADS");
        Forest::add(root, "From cache");
        copy.renumber();
        writeTable(cachePath(L"ROADS"), "ROADS", root, modified);
    }
    static bool fromCache() { return feature_getById(gSettings.featureForest, 1) &&
                                     std::string(feature_getById(gSettings.featureForest, 1)->dialog.cNameA) ==
                                         "From cache"; }
};

TEST_F(TableCache, CopyReadWhileItsModifiedLineIsTheDictionarys)
{
    ASSERT_EQ(0, load("ROADS"));
    ASSERT_TRUE(fs::exists(cachePath(L"ROADS")));   // written after the dictionary was read
    EXPECT_FALSE(fromCache());

    writeCacheCopy(kModified);
    ASSERT_EQ(0, load("ROADS", true));
    EXPECT_TRUE(fromCache());

    // exported again: the dictionary is read and the copy written anew
    const char* exported = "Wed Jan 07 09:00:00 2026 by bo.";
    writeTable(discipline / "ROADS.dict", "ROADS", source.head, exported);
    ASSERT_EQ(0, load("ROADS", true));
    EXPECT_FALSE(fromCache());
    EXPECT_EQ(5u, walk().size());
    const std::string copy = slurp(cachePath(L"ROADS"));
    EXPECT_NE(std::string::npos, copy.find(std::string("\n") + exported + "\n"));
    EXPECT_EQ(std::string::npos, copy.find("From cache"));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(TableCache, CopyOfAnOlderVersionRefusedSilentlyAndRebuilt)
{
    writeCacheCopy(kModified);
    std::string bytes = slurp(cachePath(L"ROADS"));
    const size_t at = bytes.find("Version 8.01.69");
    ASSERT_NE(std::string::npos, at);
    bytes.replace(at, 15, "Version 8.01.35");
    std::ofstream(cachePath(L"ROADS"), std::ios::binary) << bytes;

    ASSERT_EQ(0, load("ROADS"));
    EXPECT_FALSE(fromCache());
    EXPECT_EQ(5u, walk().size());
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    const std::string rebuilt = slurp(cachePath(L"ROADS"));
    EXPECT_NE(std::string::npos, rebuilt.find("Version 8.01.69"));
    EXPECT_EQ(std::string::npos, rebuilt.find("From cache"));
}

TEST_F(TableCache, EmptyModifiedLinesNeverMatch)
{
    writeTable(discipline / "ROADS.dict", "ROADS", source.head, "");
    writeCacheCopy("");
    ASSERT_EQ(0, load("ROADS"));
    EXPECT_FALSE(fromCache());
}

} // namespace tableloadtest
