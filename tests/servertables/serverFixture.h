// Feature tables of a database store on every driver: the login is the database store of
// user jo with a cache and a log folder of the test's own; short names are unique to the
// process and every table made under them is dropped afterwards (quoted, since quoted
// names keep their case).
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "db/dbFixture.h"
#include "fDict.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "featureTables.h"
#include "ftmIO.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlSystem.h"
#include "qxList.h"
#include "server.h"

namespace servertest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;
using namespace qmdb;

inline std::wstring sqlName(const std::wstring& name)
{
    std::wstring out = L"\"";
    for (wchar_t c : name)
        out += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
    return out + L"\"";
}

inline std::string utf8(const std::wstring& text) { return hostTesting::toUtf8(text); }

class ServerTest : public DbTest
{
protected:
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    UserProfile               savedUser = gSettings.currentUser;
    VersionNumber             savedVersion = gSettings.appVersion;
    DICTIONARY_SETTINGS_FTM_SELECTED savedSelected = gSettings.dialog.ftm.selected;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (folder / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", folder.wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.appVersion = {8, 0, 1, 69};
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        gSettings.login.bDatabaseConnected = true;
        std::strcpy(gSettings.login.User, "jo");
        std::strcpy(gSettings.currentUser.cFullNameA, "Jo Bloggs");
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        qxDBWin_testFailStatement(nullptr, 0);
        qxDBWin_testSetDDLInTransaction(-1);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        gSettings.log = DICTIONARY_SETTINGS_LOG{};
        gSettings.login = savedLogin;
        gSettings.currentUser = savedUser;
        gSettings.appVersion = savedVersion;
        gSettings.dialog.ftm.selected = savedSelected;
        gSettings.graphicsMode = false;
        DbTest::TearDown();
    }

    /* a unique short name; every table it names is dropped afterwards */
    std::wstring shortName(const wchar_t* stem)
    {
        std::wstring name = uniqueName(stem);
        for (const wchar_t* prefix : {L"Table_", L"iTable_", L"_Table_", L"xTable_", L"oTable_"})
            tables.push_back(sqlName(prefix + name));
        return name;
    }
    std::vector<std::vector<std::wstring>> history(const std::wstring& name)
    {
        return rows(L"SELECT Report_Number, User_Name, Action, Num_Features, Table_Version, Table_Info FROM " +
                    sqlName(L"iTable_" + name) + L" ORDER BY Report_Number;");
    }
    size_t rowCount(const std::wstring& table) { return rows(L"SELECT Id FROM " + sqlName(table) + L";").size(); }
    bool exists(const std::wstring& table) { return qxDBWin_findTableW(table.c_str()) == 1; }

    /* a record of the short name, version 1.0, not VORNEL */
    static FEATURE_TABLE_INFO record(const std::wstring& name)
    {
        FEATURE_TABLE_INFO info{};
        std::snprintf(info.cShortNameA, sizeof info.cShortNameA, "%s", utf8(name).c_str());
        std::strcpy(info.cVersionA, "1.0");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        return info;
    }
    /* a table root with a Kerbs group of two lines and a centre line */
    static Feature* roads(Forest& forest, const std::wstring& name)
    {
        Feature* root = forest.table(utf8(name).c_str());
        Feature* kerbs = Forest::group(root, "Kerbs");
        Forest::add(kerbs, "Kerb");
        Forest::add(kerbs, "Kerb Dashed");
        Forest::add(root, "Centre Line");
        forest.renumber();
        return root;
    }
    /* every node below and with the root as "name id parent" */
    static std::vector<std::string> walk(Feature* root)
    {
        std::vector<std::string> nodes;
        Feature* following = root->pNext;
        root->pNext = nullptr;
        featureTable_modifyFeatureList(root, [](Feature* node, void* out) {
            static_cast<std::vector<std::string>*>(out)->push_back(
                std::string(node->dialog.cNameA) + " " + std::to_string(node->iId) + " " +
                (node->pParent ? node->pParent->dialog.cNameA : "-"));
            return 0;
        }, &nodes);
        root->pNext = following;
        return nodes;
    }
    static bool boxShown(const wchar_t* start)
    {
        for (const auto& box : hostTesting::messageBoxes())
            if (box.text.find(start) != std::wstring::npos)
                return true;
        return false;
    }
};

#define QM_SERVER_DRIVERS ::testing::Values(qmdb::Driver::SQLite, qmdb::Driver::PgAnsi, qmdb::Driver::PgUnicode)

} // namespace servertest
