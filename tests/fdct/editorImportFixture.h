// The editor open over the ROADS and BUILDINGS tables, logged in with the edit right in a
// graphical run: what the importers of the File menu read into. Shared by the importer
// test areas.
#pragma once
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/roadsAndBuildings.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlParse.h"
#include "users.h"

// Builds the editing state an importer test runs in and takes it down again. The add-in's resource
// list, extended with a small editor dialog if it has none, is attached to the host once, and the
// hooks, commands and dialog variable are published with it. Before a test, the global settings
// about to change are saved, the two tables loaded, the login and mode fields set, and then the
// dialog is opened and the feature list initialised. Teardown runs roughly the reverse. All of it
// goes through the shared gSettings, so a new setting changed here needs its own restore.
extern "C" const MdlResourceTable mdlAppResources;

namespace editorimport {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

inline const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 160}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
inline const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};

// the add-in's resources, with the editor's dialog for as long as they have none
inline const std::vector<MdlResourceEntry>& resources()
{
    // The list lives for the whole run because the host's table points straight at its elements.
    // Adding entries after that pointer is taken could move them.
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        bool hasEditor = false;
        for (const MdlResourceEntry& e : v)
            hasEditor = hasEditor || (e.type == RTYPE_DialogBox && e.id == FTEDIALOG_ID);
        // The editor id must appear once, so the local dialog is added just when the add-in brings
        // none.
        if (!hasEditor)
            v.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        return v;
    }();
    return all;
}

// The tables' untouched shape: parentheses hold children, commas part siblings. Refusal tests
// compare against it.
inline const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

class EditorImport : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP         app = nullptr;
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        // The statics are shared by the suites derived from this fixture, so the null check keeps
        // a second suite from attaching the application again.
        if (!app)
        {
            // The table is static because its address goes to the host and must outlive this
            // function.
            table = {resources().data(), int(resources().size())};
            app = hostTesting::attachApplication(L"FIMPORTTEST", &table);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
            ASSERT_EQ(SUCCESS, mdlParse_loadCommandTable(L"QUILLMARSH"));
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
        }
    }
    void SetUp() override
    {
        openLogFolder();
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        // Saved before the load, so that teardown can put the earlier pointers back.
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        savedImport = gSettings.dialog.importDialog;
        editortables::load(forest);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.lastImportFile[0] = 0;
        std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS,BUILDINGS");
        // If this fails, the test body is skipped but TearDown still runs, which is why it looks
        // the dialog up before closing it.
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
    }
    void TearDown() override
    {
        editortables::freeEditorRows();
        if (MSDialog* db = mdlDialog_find(FTEDIALOG_ID, nullptr))
            mdlWindow_close(db, 0);
        hostTesting::clearScript();
        gSettings.dialog.importDialog = savedImport;
        gSettings.dialog.feature.cLastShortNameListA[0] = 0;
        gSettings.lastImportFile[0] = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = false;
        // The test's own forest is released before the saved pointers return to gSettings.
        editortables::unload(forest);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        closeLogFolder();
    }

    Feature* find(const char* name) const { return editortables::find(forest.head, name); }
    void     select(const char* name) { editortables::select(forest.head, name); }
    // Row -1 clears the selection.
    void     selectNothing() { ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1)); }
    bool     modified(const char* table) const { return editortables::modified(table); }
    std::string shape() const { return foresttest::chainShape(forest.head); }
    // the texts of the boxes shown so far
    static std::vector<std::wstring> boxTexts()
    {
        // Copies the texts, so the result outlasts a later clearMessageBoxes.
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            out.push_back(box.text);
        return out;
    }

    Forest                           forest;
    Feature*                         savedForest = nullptr;
    QXLIB_LINKEDLISTNODE*            savedList = nullptr;
    DICTIONARY_SETTINGS_IMPORTDIALOG savedImport{};
};

} // namespace editorimport
