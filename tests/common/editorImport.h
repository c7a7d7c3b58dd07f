/* A fixture for the editor's file importers: logged in with the edit right, the ROADS and
   BUILDINGS tables loaded, the editor open with nothing selected; the import settings and
   the tables are put back afterwards. Files are written into the test's own folder. */
#pragma once
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "editorTables.h"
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
#include "roadsAndBuildings.h"
#include "users.h"

// Entries of this table are copied by resources() into a vector of its own, so the test can add
// one and leave the add-in's table as it is.
extern "C" const MdlResourceTable mdlAppResources;

namespace editorimport {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

/* The editor's dialog, for as long as the add-in's resources have none. */
inline const std::vector<MdlResourceEntry>& resources()
{
    // Static like kEditor below: the resource entry keeps only a pointer to kEditor, and kEditor
    // one to kItems, so both must outlive the call.
    static const DialogItemRsc kItems[] = {
        {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 160}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
    static const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kItems, 1};
    // Built on the first call and not changed afterwards, so the data() pointer that
    // SetUpTestSuite stores in the table stays valid.
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        // When the add-in's resources already hold a dialog box with this id, theirs is used and
        // no second entry with the same type and id is added.
        for (const MdlResourceEntry& e : v)
            if (e.type == RTYPE_DialogBox && e.id == FTEDIALOG_ID)
                return v;
        v.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        return v;
    }();
    return all;
}

inline const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

// The application is attached once for the process, while SetUp and TearDown run around each test.
// SetUp saves the global settings before it replaces them, and TearDown closes the dialogs first,
// then frees the tables, then puts the saved values back.
class EditorImport : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP        app = nullptr;
    // Passed by address when the application is attached, so it is static and lives as long as the
    // process.
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        // Googletest calls this once for each suite built on the fixture; the shared app pointer
        // keeps the later suites from attaching and publishing again.
        if (!app)
        {
            table = {resources().data(), int(resources().size())};
            app = hostTesting::attachApplication(L"EDITORIMPORTTEST", &table);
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
        hostTesting::clearAnswers();
        // These copies must be taken before editortables::load below, which overwrites both the
        // forest and the table list in gSettings.
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        savedImport = gSettings.dialog.importDialog;
        savedShapesAsLinear = gSettings.config.bCheckShapesAsLinear;
        gSettings.config.bCheckShapesAsLinear = 0;
        editortables::load(forest);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.lastImportFile[0] = 0;
        std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS,BUILDINGS");
        // Opened only when the tables, the login and the rights are in place. A null result ends
        // SetUp here, before featureTable_initialise runs without an editor.
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
    }
    void TearDown() override
    {
        // Has to come while the editor is still open, because it reaches the rows through the
        // editor's list box.
        editortables::freeEditorRows();
        // closing asks to export changed tables, and a refused export keeps the editor open
        featureTable_setModifiedAllTables(gSettings.tableList, false);
        // Dialogs a test has listed are closed before the editor itself; an id that is not open is
        // passed over.
        for (Int32 id : closeOnExit)
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        if (MSDialog* db = mdlDialog_find(FTEDIALOG_ID, nullptr))
            mdlWindow_close(db, 0);
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        gSettings.dialog.importDialog = savedImport;
        gSettings.config.bCheckShapesAsLinear = savedShapesAsLinear;
        gSettings.dialog.feature.cLastShortNameListA[0] = 0;
        gSettings.lastImportFile[0] = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = false;
        UInt8 writable = 0;
        fteDialog_openedReadOnly(&writable);
        // Destroys whatever list gSettings.tableList points to, so the saved pointers go back only
        // after it. The other way round would destroy the saved list and leave the test's own
        // behind.
        editortables::unload(forest);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        closeLogFolder();
    }

public:
    Feature* find(const char* name) const { return editortables::find(forest.head, name); }
    void     select(const char* name) { editortables::select(forest.head, name); }
    // Row -1 stands for no row. A failed ASSERT leaves only this helper, so the test body goes on
    // with the failure recorded.
    void     selectNothing() { ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1)); }
    bool     modified(const char* name) const { return editortables::modified(name); }
    std::string shape() const { return foresttest::chainShape(forest.head); }
    fs::path write(const char* name, const std::string& text)
    {
        // Binary mode keeps the line ends exactly as the test gives them. The unnamed stream
        // closes at the end of its statement, so the file is complete when the path is returned.
        const fs::path path = temp->path() / name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
protected:
    /* the texts of the message boxes shown so far */
    static std::vector<std::wstring> boxTexts()
    {
        std::vector<std::wstring> out;
        for (const hostTesting::MessageBoxRecord& m : hostTesting::messageBoxes())
            out.push_back(m.text);
        return out;
    }

    // Owns the features that gSettings.featureForest points to during a test; unload sets its head
    // to null, so the destructor frees nothing twice.
    Forest                           forest;
    std::vector<Int32>               closeOnExit;
    Feature*                         savedForest = nullptr;
    QXLIB_LINKEDLISTNODE*            savedList = nullptr;
    DICTIONARY_SETTINGS_IMPORTDIALOG savedImport{};
    UInt8                            savedShapesAsLinear = 0;
};

} // namespace editorimport
