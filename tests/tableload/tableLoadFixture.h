// A discipline folder Standards/Roads holding ROADS and BUILDINGS as dictionary files
// written by the writer, a per-user cache folder and a log folder, all in the test's own
// folder; the login is the dictionary store of discipline Roads. The loaded forest and
// list are gSettings' own and are freed after each test.
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>
#include "common/forestFixture.h"
#include "common/roadsAndBuildings.h"
#include "common/tempFolder.h"
#include "fDict.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureTables.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "qxFeatureTable.h"
#include "qxList.h"

namespace tableloadtest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// Whether a cache copy is used depends on its modified line being equal to the dictionary's. Tests
// use this one for both to get a match, and another line to make the copy stale.
inline const char* const kModified = "Tue Jan 06 11:00:00 2026 by bo.";

class TableLoad : public ::testing::Test
{
protected:
    qmtest::TempFolder        temp;
    // Members are initialised in the order they are declared, so temp has to stay above the paths
    // built from it.
    fs::path                  dir = temp.path(), discipline = dir / "Standards" / "Roads";
    // Copied while the fixture is constructed, before SetUp changes the login; the version below
    // likewise.
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    VersionNumber             savedVersion = gSettings.appVersion;
    // Owned by the fixture and apart from gSettings.featureForest, so a test can write a table
    // again after loading it.
    Forest                    source;   // the tables as written

    void SetUp() override
    {
        fs::create_directories(discipline);
        // Comes before the defines, which it would otherwise wipe out. With the cache and log
        // folders inside dir, a run leaves the user's own files alone.
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", dir.wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.appVersion = {8, 0, 1, 69};   // the add-in's own: cache folder "8.0"
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        std::strcpy(gSettings.login.Discipline, "Roads");
        std::strcpy(gSettings.login.User, "jo");
        // Names the folder above the disciplines; login.Discipline adds "Roads", which together
        // gives the folder the tables are written to.
        std::wcscpy(gSettings.config.cDisciplinesDirW, (dir / "Standards").wstring().c_str());
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
        roadsandbuildings::build(source);
        // The first root is ROADS and its pNext BUILDINGS, so build has to run before these two
        // lines.
        writeTable(discipline / "ROADS.dict", "ROADS", source.head, kModified);
        writeTable(discipline / "BUILDINGS.dict", "BUILDINGS", source.head->pNext, kModified);
    }
    void TearDown() override
    {
        // The loaded tables live in gSettings and outlast the fixture. Left there, they would be
        // listed already for the next test, and a load would only select them instead of reading
        // the files.
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.login = savedLogin;
        gSettings.appVersion = savedVersion;
        gSettings.graphicsMode = false;
        gSettings.config.cDisciplinesDirW[0] = 0;
    }

    static void writeTable(const fs::path& path, const char* name, Feature* root, const char* modified)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::snprintf(info.cDescrA, sizeof info.cDescrA, "The %s table", name);
        std::strcpy(info.cCreatedA, "Mon Jan 05 10:00:00 2026 by ann.");
        std::strcpy(info.cModifiedA, modified);
        std::strcpy(info.cVersionA, "1.0");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        info.pRoot = root;
        // Needed for cache copies, whose folder may not exist before the first load.
        fs::create_directories(path.parent_path());
        ASSERT_EQ(0, fDict_saveDictionary(&info, path.wstring().c_str(), "Acme", FDICT_FORMAT));
    }
    static int load(const char* names, bool reload = false)
    {
        // Adds to what is loaded already, unless reload is true, which starts again from an empty
        // forest.
        return featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, names, nullptr,
                                                L"Roads", 0, reload);
    }
    // every node of the forest as "name id"
    static std::vector<std::string> walk()
    {
        std::vector<std::string> nodes;
        // The lambda captures nothing, as it is passed as a plain function; the result vector
        // reaches it through the void* argument instead. Returning 0 lets the walk go on to the
        // next node.
        featureTable_modifyFeatureList(gSettings.featureForest, [](Feature* node, void* out) {
            static_cast<std::vector<std::string>*>(out)->push_back(std::string(node->dialog.cNameA) + " " +
                                                                   std::to_string(node->iId));
            return 0;
        }, &nodes);
        return nodes;
    }
    static std::vector<FEATURE_TABLE_INFO*> listed()
    {
        std::vector<FEATURE_TABLE_INFO*> records;
        // List members are counted from 1, so the last index is the size itself. Before the first
        // load there is no list, and the result is empty.
        for (int i = 1; gSettings.tableList && i <= qxList_getSize(gSettings.tableList); ++i)
            records.push_back(static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, i)));
        return records;
    }
    static fs::path cachePath(const wchar_t* table)
    {
        wchar_t path[MAXFILELENGTH];
        // The user and discipline repeat the login set in SetUp. Change them together, or this
        // path is no longer the one the loader uses.
        fDict_getCachePath(path, L"jo", nullptr, L"Roads", STORAGE_MODE_DICTIONARY, table, L"DICT", false);
        return fs::path(path);
    }
    static std::string slurp(const fs::path& path)
    {
        // Binary, so that line ends are compared as they stand in the file. A file that can't be
        // opened gives an empty string and no error.
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
};

} // namespace tableloadtest
