// The ROADS and BUILDINGS tables loaded and listed, a feature "Kerb Return" whose
// post-place chain names "ROADS.Kerbs.Kerb", a user logged in with the edit right, and the
// feature table editor open on them; _QUILLMARSH_DICT_DIR is the test's own folder.
#pragma once
#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "common/roadsAndBuildings.h"
#include "common/tempFolder.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "fileDict.h"
#include "fteCommands.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteResources.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlParse.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxList.h"
#include "users.h"

// Builds a known forest and table list, points gSettings at them and opens the real editor dialog,
// so that tests can drive commands through list rows. Members copy the global settings when the
// fixture is constructed, SetUp overwrites them, and TearDown closes the editor, releases the
// forest and puts the copies back. The static helpers read the current state through gSettings and
// the open dialog, not through the fixture's own members, so they keep working after a command has
// changed the tree.
extern "C" const MdlResourceTable mdlAppResources;

namespace ftecommandstest {

using foresttest::Feature;
using foresttest::Forest;
namespace fs = std::filesystem;

class FteCommands : public ::testing::Test
{
protected:
    // Shared by the whole suite: the application is attached once, and each SetUp makes it current
    // again.
    static inline MdlDescP app = nullptr;
    // Has to be declared before dir, which is initialised from its path; members are initialised
    // in order of declaration.
    qmtest::TempFolder temp;
    fs::path dir = temp.path();
    std::unique_ptr<Forest> forest;
    MSDialog* editor = nullptr;

    // These initialisers run at construction, before SetUp changes anything, so they hold the
    // values from before the test.
    Feature*              savedForest = gSettings.featureForest;
    QXLIB_LINKEDLISTNODE* savedList = gSettings.tableList;
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    UInt32 savedRights = gSettings.currentUser.iRights;
    bool   savedGraphics = gSettings.graphicsMode;
    Int32  savedNonGraphical = gSettings.iNonGraphical;
    Int32  savedClipboard = gSettings.dialog.fte.iClipboardOperation;
    DICTIONARY_SETTINGS_FTE_FILTER savedFilter = gSettings.dialog.fte.filter;
    // A copy of the whole dialog record, kept on the heap and written back in TearDown, because
    // commands may change the global one.
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> savedWorking = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(symbologyDialog);

    static void SetUpTestSuite()
    {
        if (!app)
        {
            // The application must be attached before the hooks and commands are published.
            app = hostTesting::attachApplication(L"FTECOMMANDSTEST", &mdlAppResources);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.dialog.fte.iClipboardOperation = 0;
        gSettings.dialog.fte.filter = DICTIONARY_SETTINGS_FTE_FILTER{};
        // The reset comes first, since it would otherwise remove the folder variable defined next.
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"_QUILLMARSH_DICT_DIR", dir.wstring().c_str(), CFGVAR_LEVEL_User);
        load();
        openEditor();
        // Cleared after the editor has opened, so boxes shown while opening don't count in a
        // test's expectations.
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // The editor goes first because its rows refer to features that unload() releases.
        closeEditor();
        file_freeForestCopy();
        unload();
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
        hostTesting::resetCfgVars();
        symbologyDialog = *savedWorking;
        // Restored only after unload(), which reads the current forest from gSettings and then
        // sets the pointer to null.
        gSettings.featureForest = savedForest;
        gSettings.tableList = savedList;
        gSettings.login = savedLogin;
        gSettings.currentUser.iRights = savedRights;
        gSettings.graphicsMode = savedGraphics;
        gSettings.iNonGraphical = savedNonGraphical;
        gSettings.dialog.fte.iClipboardOperation = savedClipboard;
        gSettings.dialog.fte.filter = savedFilter;
        // Turns off the dialog's read-only state so it doesn't carry over to the next test.
        UInt8 off = 0;
        fteDialog_openedReadOnly(&off);
    }

    // the tables as the fixture describes them, both listed and unmodified; extra tables
    // (name, feature names) follow them
    void load(const std::vector<std::pair<std::string, std::vector<std::string>>>& extra = {})
    {
        // Makes load() repeatable: a test can call it again with extra tables, and the forest from
        // SetUp is released first. An editor that is already open has to be reopened afterwards.
        unload();
        forest = std::make_unique<Forest>();
        roadsandbuildings::build(*forest);
        // The head is the ROADS root, so "Kerb Return" becomes the last child of ROADS, after
        // "Centre Line".
        Feature* kerbReturn = Forest::add(forest->head, "Kerb Return");
        kerbReturn->dialog.iPostPlaceMode = QXFEATURE_POSTPLACE_Feature;
        kerbReturn->dialog.checks.iPostPlace = 1;
        std::strcpy(kerbReturn->dialog.cPostPlaceA, "ROADS.Kerbs.Kerb");
        for (const auto& [table, features] : extra)
        {
            Feature* root = forest->table(table.c_str());
            for (const std::string& name : features)
                Forest::add(root, name.c_str());
        }
        // Numbering waits until the extra tables are linked, so that their nodes get ids too.
        forest->renumber();
        gSettings.featureForest = forest->head;
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        // Table roots are siblings, so following pNext from the head gives one list entry per
        // table.
        for (Feature* root = forest->head; root; root = root->pNext)
        {
            // Zeroed for each table, which leaves the modified mark clear; modifiedTables() relies
            // on that.
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, root->dialog.cNameA);
            std::strcpy(info.cDescrA, "Test table");
            std::strcpy(info.cVersionA, "1.0");
            std::strcpy(info.cIsVORNELA, "VORNEL=False");
            info.pRoot = root;
            // Index -1 appends, which keeps the list in the order of the roots.
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
    }
    void unload()
    {
        // Makes a second call, or one before the first load(), do nothing.
        if (!forest)
            return;
        // a command may have put another forest in place of the one built here
        forest->head = gSettings.featureForest;
        forest.reset();
        // Nothing may reach the released nodes through the settings, and the list goes too because
        // its entries point to those roots.
        gSettings.featureForest = nullptr;
        qxList_destroy(&gSettings.tableList);
    }
    void openEditor()
    {
        editor = mdlDialog_open(0, FTEDIALOG_ID);
        ASSERT_NE(nullptr, editor);
        // Fills the list box from the forest in gSettings, so a forest must be loaded before this
        // runs.
        featureTable_initialise();
    }
    void closeEditor()
    {
        // Asks the dialog code for the open window and doesn't use the editor member, because a
        // command may have closed the window already; then nothing is left to do.
        MSDialog* open = fteDialog_getDBP();
        if (!open)
            return;
        RawItemHdr* box = fteDialog_getListBoxP();
        if (ListModel* model = mdlDialog_listBoxGetListModelP(box))
        {
            // The model is detached before it is destroyed, so the list box never holds a pointer
            // to a destroyed model while the window closes.
            mdlDialog_listBoxSetListModelP(box, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
        mdlWindow_close(open, 0);
        editor = nullptr;
    }

    // Searches depth first and returns the first exact match. With duplicate names the earlier one
    // wins: after "Kerb" is copied to BUILDINGS, the result is still the one in ROADS.
    static Feature* findIn(Feature* list, const char* name)
    {
        for (Feature* f = list; f; f = f->pNext)
        {
            if (std::strcmp(f->dialog.cNameA, name) == 0)
                return f;
            if (Feature* inside = findIn(f->pFirstChild, name))
                return inside;
        }
        return nullptr;
    }
    static Feature* find(const char* name) { return findIn(gSettings.featureForest, name); }
    // selects exactly the rows of the named features, in the order given
    static void select(const std::vector<std::string>& names)
    {
        RawItemHdr* box = fteDialog_getListBoxP();
        ASSERT_NE(nullptr, box);
        const int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(box));
        // Deselects every row first; the calls in the loop then add one row each to the selection.
        mdlDialog_listBoxSelectCells(box, 0, rows - 1, 0, INT_MAX, false, false);
        for (const std::string& name : names)
        {
            int row = 0;
            // Stops at the first row with that name. Reaching the row count means the feature
            // isn't listed, and the assertion below reports its name.
            while (row < rows && featureListBox_getFeatureByRow(box, row)->dialog.cNameA != name)
                ++row;
            ASSERT_LT(row, rows) << name;
            mdlDialog_listBoxSelectCells(box, row, row, 0, INT_MAX, true, false);
        }
    }
    static std::vector<std::string> selectedNames()
    {
        std::vector<std::string> names;
        RawItemHdr* box = fteDialog_getListBoxP();
        bool found = false;
        // Starts before the first row, so that row 0 can be found as well.
        int row = -1, col = INT_MAX;
        while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, box) == SUCCESS && found)
        {
            const Feature* f = featureListBox_getFeatureByRow(box, row);
            names.push_back(f ? f->dialog.cNameA : "?");
            // Moves past the last column of the row just found, so the search goes on with the
            // next row and no row is listed twice.
            col = INT_MAX;
        }
        return names;
    }
    static std::vector<std::string> flaggedNames()
    {
        std::vector<std::string> names;
        // The lambda captures nothing, so it converts to the plain callback type; the vector
        // travels through the untyped argument. Names come out in walk order, parents before
        // children.
        featureTable_modifyFeatureList(gSettings.featureForest, [](Feature* f, void* out) {
            if (f->iFlags & QXFEATURE_FLAG_Flagged)
                static_cast<std::vector<std::string>*>(out)->push_back(f->dialog.cNameA);
            return 0;
        }, &names);
        return names;
    }
    static std::string shape() { return foresttest::chainShape(gSettings.featureForest); }
    // Indexes count from 1, in the order the tables were loaded: 1 is ROADS and 2 is BUILDINGS.
    static FEATURE_TABLE_INFO* table(int index)
    {
        return static_cast<FEATURE_TABLE_INFO*>(qxList_getMemberByIndex(gSettings.tableList, index));
    }
    static std::string modifiedTables()
    {
        std::string out;
        // Runs from 1 up to and including the size, to fit the indexes of table(). Two changed
        // tables give "ROADS,BUILDINGS", and none gives an empty string.
        for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
            if (table(i)->biModified)
                out += std::string(out.empty() ? "" : ",") + table(i)->cShortNameA;
        return out;
    }
    // Copies the texts, so the result outlasts a later clearing of the recorded boxes.
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
            texts.push_back(box.text);
        return texts;
    }
};

} // namespace ftecommandstest
