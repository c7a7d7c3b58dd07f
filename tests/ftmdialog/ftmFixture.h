// An active drawing, a native login to the discipline Roads of the standard Main (its
// folders in the test's own folder), the add-in's resources and hooks, and helpers to brand
// the drawing and to list the store's tables as the Manager gets them.
#pragma once
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "comConfig.h"
#include "dgnData.h"
#include "fDict.h"
#include "featureEdit.h"
#include "featureRecord.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "qxFeatureTable.h"
#include "qxList.h"
#include "users.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace ftmtest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// gSettings is one global record that the dialog code reads and writes, so a test could leak state
// into the next. The login, user and version are copied when the fixture is constructed, before
// SetUp overwrites them, and TearDown puts them back after freeing the lists.
class ManagerFixture : public dgntest::DgnFixture
{
protected:
    fs::path                  server = dir / "server";
    fs::path                  disciplines = server / "Standards" / "Main" / "Disciplines";
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    UserProfile               savedUser = gSettings.currentUser;
    VersionNumber             savedVersion = gSettings.appVersion;
    // The record that writeTable fills points into these trees, so they have to live at least
    // until the dictionary is saved.
    Forest                    written;   // trees of the tables as written

    static MdlDescP app()
    {
        // Attached once for the whole test program: later calls return the same descriptor, so
        // neither the hooks nor gSettings are published a second time.
        static MdlDescP attached = [] {
            MdlDescP a = hostTesting::attachApplication(L"FTMDIALOGTEST", &mdlAppResources);
            EXPECT_EQ(SUCCESS, mainHooks_publishHooks());
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Dialog items reach their values by expressions on gSettings, which the host can
            // resolve only once the variable is in the symbol set for dialogs.
            EXPECT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
            return a;
        }();
        return attached;
    }

    void SetUp() override
    {
        DgnFixture::SetUp();
        hostTesting::setCurrentApplication(app());
        fs::create_directories(disciplines / "Roads");
        // Earlier definitions go before new ones are made, and readConfig comes after all of them,
        // because it takes the variables into gSettings as they are at that moment.
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"QUILLMARSH_SERVER_DIR", server.wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_STANDARD_NAME", L"Main", CFGVAR_LEVEL_Application);
        hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", (dir / "cache").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"QUILLMARSH_LOG_FILE_DIR", dir.wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"APPDATA", (dir / "appdata").wstring().c_str(), CFGVAR_LEVEL_User);
        readConfig();
        gSettings.appVersion = {8, 0, 1, 69};
        gSettings.login = DICTIONARY_SETTINGS_LOGIN{};
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.login.bDisciplineLoggedIn = true;
        std::strcpy(gSettings.login.Discipline, "Roads");
        std::strcpy(gSettings.login.cStandardA, "Main");
        std::strcpy(gSettings.login.User, "jo");
        gSettings.currentUser = UserProfile{};
        std::strcpy(gSettings.currentUser.cLoginA, "jo");
        std::strcpy(gSettings.currentUser.cFullNameA, "Jo Smith");
        gSettings.graphicsMode = true;
        gSettings.dialog.ftm = DICTIONARY_SETTINGS_FTM{};
        gSettings.dialog.feature.cLastShortNameListA[0] = 0;
        gSettings.dialog.tools.prompts.disabled.ConfirmFeatureTables = 0;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearScript();
    }
    void TearDown() override
    {
        // Index 0 is asked for again after each close until no dialog is left. The dialogs go
        // first, while the lists behind their rows still exist.
        while (MSDialog* db = mdlDialog_getByIndex(0))
            mdlWindow_close(db, 0);
        qxList_destroy(&gSettings.dialog.ftm.pTableList);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        comConfig_freeVariables(&gSettings);
        gSettings.config.cStandardsDirW[0] = gSettings.config.cDisciplinesDirW[0] = 0;
        gSettings.login = savedLogin;
        gSettings.currentUser = savedUser;
        gSettings.appVersion = savedVersion;
        gSettings.graphicsMode = false;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
        hostTesting::clearScript();
        hostTesting::resetCfgVars();
        DgnFixture::TearDown();
    }

    // the product's variables as the start-up reads them, with those given defined first
    static void readConfig(const std::vector<std::pair<const wchar_t*, const wchar_t*>>& defines = {})
    {
        for (const auto& [name, value] : defines)
            hostTesting::defineCfgVar(name, value, CFGVAR_LEVEL_User);
        // Freed before the record is zeroed, since afterwards the pointers to the old values would
        // be lost.
        comConfig_freeVariables(&gSettings);
        gSettings.config = DICTIONARY_SETTINGS_CONFIG{};   // a switch not defined keeps its value
        comConfig_getVariables(&gSettings);
    }

    // a dictionary of count features in the discipline Roads
    void writeTable(const char* name, int count = 2)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::strcpy(info.cCreatedA, "Mon Jan 05 10:00:00 2026 by ann.");
        std::strcpy(info.cModifiedA, "Tue Jan 06 11:00:00 2026 by bo.");
        std::strcpy(info.cVersionA, "1.0");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        info.pRoot = written.table(name);
        for (int i = 0; i < count; ++i)
            Forest::add(info.pRoot, ("F" + std::to_string(i)).c_str());
        const fs::path path = disciplines / "Roads" / (std::string(name) + ".dict");
        // A failure here ends writeTable only; the test goes on without the dictionary.
        ASSERT_EQ(0, fDict_saveDictionary(&info, path.wstring().c_str(), "Acme", FDICT_FORMAT));
    }

    // the Manager's list of the store's tables (not read from the store: given here)
    static void storeTables(const std::vector<std::string>& names, const std::vector<std::string>& locked = {})
    {
        qxList_destroy(&gSettings.dialog.ftm.pTableList);
        gSettings.dialog.ftm.pTableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        // Gives the tables 1, 2, 3 features and so on, whatever their dictionaries hold, so a
        // table's count is its place in names.
        int features = 1;
        for (const std::string& name : names)
        {
            FEATURE_TABLE_INFO info{};
            std::snprintf(info.cShortNameA, sizeof info.cShortNameA, "%s", name.c_str());
            info.iNumFeatures = features++;
            for (const std::string& l : locked)
                info.biLocked |= l == name;
            // The index -1 adds at the end, so the records keep the order of names and the row
            // numbers in the tests match it.
            qxList_insertAfterMemberIndex(gSettings.dialog.ftm.pTableList, -1, 1, &info);
        }
        gSettings.dialog.ftm.iNumTables = int(names.size());
    }
    // Goes by biSelected in the records, not by the rows of the list box, so it also works after
    // the dialog has closed. The index runs from 1 to the size, and a null list gives an empty
    // string.
    static std::string chosen()
    {
        std::string names;
        QXLIB_LINKEDLISTNODE* list = gSettings.dialog.ftm.pTableList;
        for (int i = 1; list && i <= qxList_getSize(list); ++i)
        {
            auto* info = static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(list, i));
            if (info->biSelected)
                names += (names.empty() ? "" : ",") + std::string(info->cShortNameA);
        }
        return names;
    }
    // ROADS loaded, with one feature
    static void loadRoads()
    {
        // The forest and the table record share one tree: pRoot is the root of the forest. Whoever
        // unloads ROADS must therefore clear both, as TearDown and the table test of the choice
        // do.
        gSettings.featureForest = featureTable_createList(L"ROADS");
        Forest::add(gSettings.featureForest, "Kerb");
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, "ROADS");
        info.pRoot = gSettings.featureForest;
        qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
    }
    // The tests give either a discipline or a database and leave the other empty. A failed store
    // ends this helper only, so the test goes on without the brand.
    static void brand(const wchar_t* standard, const wchar_t* discipline, const wchar_t* database,
                      const wchar_t* tables)
    {
        ASSERT_EQ(0, dgnData_storeDisciplineInDGN(standard, discipline, database, tables, L"", L"", L""));
    }
};

} // namespace ftmtest
