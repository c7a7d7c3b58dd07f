// Opening the editor and undoing every change since, and saving the loaded tables and the
// selection as dictionary files.
#include "fDict.h"
#include "fteCommandsFixture.h"
#include "fteResources.h"
#include "ftmDialog.h"

namespace ftecommandstest {

using FteTables = FteCommands;

// Checks three things in turn: a user without the viewing right gets a warning and no dialog, a
// read-only request opens a reduced editor, and a second request either raises or closes the open
// one.
TEST_F(FteTables, OpeningTheEditorByRightAndReadOnlyRequest)
{
    // The fixture's editor is closed first, since a request would otherwise meet an open dialog
    // instead of opening one.
    closeEditor();
    gSettings.currentUser.iRights = USERS_RIGHT_Drafting;
    fte_openEditor(L"");
    EXPECT_EQ(nullptr, fteDialog_getDBP());
    ASSERT_EQ(1u, boxTexts().size());
    // A find result of 0 means that the text begins with these words; the rest of the message is
    // left open.
    EXPECT_EQ(0u, boxTexts()[0].find(L"WARNING: You do not currently have the required 'View Feature Tables' "
                                     L"privilege."));

    // with tables loaded a read-only request opens at once, without the edit menus
    gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    fte_openEditor(L"1");
    MSDialog* opened = fteDialog_getDBP();
    ASSERT_NE(nullptr, opened);
    // Passing null only reads the state; a pointer to a value sets it.
    EXPECT_TRUE(fteDialog_openedReadOnly(nullptr));
    // The editor has two menu bars, the visible one and the one behind the popup menu, and
    // read-only mode has to strip both.
    RawItemHdr* bar = mdlDialog_itemGetByTypeAndId(opened, RTYPE_MenuBar, FTEDIALOG_ITEM_MenuBar, 0)->rawItemP;
    RawItemHdr* popup = mdlDialog_itemGetByTypeAndId(opened, RTYPE_MenuBar, FTEDIALOG_ITEM_PopupMenuBar, 0)->rawItemP;
    for (Int32 menu : {FTEDIALOG_MENU_Edit, FTEDIALOG_MENU_Table, FTEDIALOG_MENU_Options})
        EXPECT_EQ(nullptr, mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, menu)) << menu;
    EXPECT_NE(nullptr, mdlDialog_menuBarFindMenu(bar, RTYPE_PulldownMenu, FTEDIALOG_MENU_View));
    EXPECT_EQ(nullptr, mdlDialog_menuBarFindMenu(popup, RTYPE_PulldownMenu, FTEDIALOG_MENU_Rows));
    EXPECT_GT(mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(fteDialog_getListBoxP())), 0);

    // the same state again comes to the front; the other state closes it
    fte_openEditor(L" 1");
    EXPECT_EQ(opened, fteDialog_getDBP());
    // An empty argument asks for editing. That differs from the open read-only state, so the
    // editor is closed and not opened again in the same call.
    fte_openEditor(L"");
    EXPECT_EQ(nullptr, fteDialog_getDBP());
}

// The edits touch both tables: Centre Line is deleted from ROADS and a copy of Kerb is pasted into
// BUILDINGS. A cancelled undo must keep them, a confirmed one must bring back tree, numbering and
// table roots.
TEST_F(FteTables, UndoAllPutsBackTheForestOfTheOpening)
{
    const std::string opened = shape();
    fte_openEditor(L"");   // the editor, open for editing already, comes to the front
    ASSERT_EQ(editor, fteDialog_getDBP());
    select({"Centre Line"});
    fte_deleteRows(L"");
    select({"Kerb"});
    fte_copyRows(L"");
    select({"BUILDINGS"});
    fte_pasteRows(L"");
    const std::string edited = shape();
    // If the edits had changed nothing, the comparison after the undo would prove nothing.
    ASSERT_NE(opened, edited);

    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    fte_undoAllChanges(L"");
    EXPECT_EQ(edited, shape());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-13, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"WARNING: This will undo ALL changes made to the active feature tables since they were opened.\n\n"
              L"Are you sure you wish to proceed?",
              hostTesting::messageBoxes()[0].text);

    // Door is selected so that BUILDINGS is the selected feature's table, which decides the marks
    // checked at the end. No answer is queued this time, so the host's default reply confirms the
    // undo.
    select({"Door"});
    fte_undoAllChanges(L"");
    EXPECT_EQ(opened, shape());
    int expected = 0;
    // Each visited feature must carry the next number, counting from 0 with the roots included.
    // The counter travels through the void pointer because the callback captures nothing.
    featureTable_modifyFeatureList(gSettings.featureForest, [](Feature* f, void* next) {
        EXPECT_EQ((*static_cast<int*>(next))++, f->iId) << f->dialog.cNameA;
        return 0;
    }, &expected);
    // The table list holds its own root pointers, which must match the roots of the restored
    // forest.
    EXPECT_EQ(gSettings.featureForest, table(1)->pRoot);
    EXPECT_EQ(gSettings.featureForest->pNext, table(2)->pRoot);
    EXPECT_EQ(nullptr, gSettings.featureForest->pParent);
    EXPECT_EQ("ROADS", modifiedTables()) << "the selected feature's table is unmarked";
    EXPECT_NE(nullptr, find("Kerb Return"));
}

class FteSaving : public FteCommands
{
protected:
    static int featuresIn(const fs::path& path)
    {
        // The count stays at -1 if no information comes back, so a file that was not written
        // differs from a dictionary without features.
        int count = -1;
        fDict_getFileInfo(path.wstring().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                          nullptr, nullptr, nullptr, nullptr);
        return count;
    }
    void markAllModified()
    {
        // Table positions count from 1, so the loop includes the list size itself.
        for (int i = 1; i <= qxList_getSize(gSettings.tableList); ++i)
            table(i)->biModified = 1;
    }
};

// Exporting several tables asks for a folder once and writes one file per table under its name. A
// table without a root is reported and stays modified, while the others are still written.
TEST_F(FteSaving, ThreeTablesToAFolderAndAnEmptyOne)
{
    struct Case
    {
        const char* what;
        bool        wallsLoaded;
        int         wallsFeatures;   // -1: no file
        const char* modified;
    } const cases[] = {
        {"three tables", true, 2, ""},
        {"WALLS listed without its tree", false, -1, "WALLS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        load({{"WALLS", {"Brick", "Block"}}});
        if (!c.wallsLoaded)
            table(3)->pRoot = nullptr;
        closeEditor();
        openEditor();
        // With all tables marked, the marks left after the export show which ones were not
        // written.
        markAllModified();
        hostTesting::clearMessageBoxes();
        // The case's name doubles as its folder, so it has to be unique and valid as a folder
        // name.
        const fs::path out = dir / c.what;
        fs::create_directories(out);
        hostTesting::pushFileAnswer(out.wstring());
        fte_exportDictionaries(L"");
        EXPECT_EQ(L"Quillmarsh Dictionary Output Directory", hostTesting::lastFileChooser().title);
        // The 5 are Kerbs, Kerb, Kerb Dashed, Centre Line and Kerb Return: a group counts as a
        // feature, the table root does not.
        EXPECT_EQ(5, featuresIn(out / "ROADS.dict"));
        EXPECT_EQ(2, featuresIn(out / "BUILDINGS.dict"));
        EXPECT_EQ(c.wallsFeatures, featuresIn(out / "WALLS.dict"));
        EXPECT_EQ(c.modified, modifiedTables());
        if (c.wallsLoaded)
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
        else
        {
            ASSERT_EQ(1u, hostTesting::messageBoxes().size());
            EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
            EXPECT_EQ(3, hostTesting::messageBoxes()[0].icon);
            EXPECT_EQ(L"Couldn't save dictionary file: the current feature table is empty.",
                      hostTesting::messageBoxes()[0].text);
        }
    }
}

// With a single table the export asks for a file instead of a folder. It offers ROADS.dict but
// must write to the answer, Chosen.dict. With the table list emptied it only shows a message.
TEST_F(FteSaving, OneTableIsOfferedUnderItsNameAndNoneIsTold)
{
    load({});
    closeEditor();
    Feature* buildings = gSettings.featureForest->pNext;
    gSettings.featureForest->pNext = nullptr;
    Forest::freeList(buildings);
    qxList_deleteMemberByIndex(gSettings.tableList, 1, 2);
    openEditor();
    table(1)->biModified = 1;
    hostTesting::pushFileAnswer((dir / "Chosen.dict").wstring());
    fte_exportDictionaries(L"");
    EXPECT_EQ((dir / "ROADS.dict").wstring(), hostTesting::lastFileChooser().defaultFile);
    EXPECT_EQ(L"Export as Feature Dictionary", hostTesting::lastFileChooser().title);
    EXPECT_EQ(5, featuresIn(dir / "Chosen.dict"));
    EXPECT_EQ("", modifiedTables());

    qxList_deleteAllMembers(gSettings.tableList);
    fte_exportDictionaries(L"");
    // This is the only box of the whole test, so the successful save before it raised none.
    EXPECT_EQ((std::vector<std::wstring>{L"No feature tables are currently loaded"}), boxTexts());
}

// OK in the failure box tries the same path again and Cancel gives up, which makes two boxes for
// two attempts. Giving up also ends the run for BUILDINGS, so both tables stay marked.
TEST_F(FteSaving, AFailedSaveCancelledKeepsTheTableModified)
{
    markAllModified();
    const fs::path unwritable = dir / "missing" / "ROADS.dict";   // its folder does not exist
    hostTesting::pushAnswer(ACTIONBUTTON_OK);       // retry once
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // then give up
    EXPECT_EQ(0, fte_fileSaveActive(gSettings.tableList, unwritable.wstring().c_str(), true));
    const auto& boxes = hostTesting::messageBoxes();
    ASSERT_EQ(2u, boxes.size());
    for (const auto& box : boxes)
    {
        EXPECT_EQ(-112, box.id);
        EXPECT_EQ(3, box.icon);
        EXPECT_EQ(0u, box.text.find(L"WARNING: The dictionary file could not be saved:\n\n'" + unwritable.wstring() +
                                    L"'\n\nCheck that the file is write enabled"));
    }
    EXPECT_FALSE(fs::exists(unwritable));
    EXPECT_EQ("ROADS,BUILDINGS", modifiedTables()) << "neither was written";
}

// The rows come from two tables but go into one new dictionary, named after ROADS with a number
// added.
TEST_F(FteSaving, TheSelectionAsANewDictionary)
{
    select({"Kerb", "Label"});
    const fs::path expected = dir / "ROADS_001.dict";
    hostTesting::pushFileAnswer(expected.wstring());
    fte_exportSelection(L"");
    EXPECT_EQ(expected.wstring(), hostTesting::lastFileChooser().defaultFile);
    EXPECT_EQ(L"Export Selection as Feature Dictionary", hostTesting::lastFileChooser().title);
    ASSERT_EQ(2, featuresIn(expected));
    // The file is read back into a forest of its own, so the loaded tables can still be compared
    // with their starting shape below.
    Forest loaded;
    Feature* root = loaded.table("ROADS_001");
    ASSERT_EQ(0, fDict_loadDictionary(root, 0, expected.wstring().c_str(), nullptr, nullptr, nullptr));
    // Kerb stands directly under the new root: its group Kerbs was not selected and is not carried
    // over.
    EXPECT_EQ("ROADS_001(Kerb,Label)", foresttest::chainShape(root));
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,Kerb Return),BUILDINGS(Door,Label)", shape());
    // Exporting a selection neither changes the source tables nor marks them.
    EXPECT_EQ("", modifiedTables());
}

} // namespace ftecommandstest

namespace ftecommandstest {

TEST_F(FteTables, HtmlReportOffersToExportChangedTablesFirst)
{
    // This mark is what brings up the question about exporting first.
    table(2)->biModified = 1;
    bool optionsShown = false;
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // no export first
    // Steps and answers are queued in advance because both dialogs open inside the report command.
    hostTesting::pushModalStep(FTMHTMLDIALOG_ID, [&](MSDialog*) {
        optionsShown = true;
        hostTesting::closeDialog(FTMHTMLDIALOG_ID, ACTIONBUTTON_CANCEL);
    });
    fte_exportHTMLReport(L"");
    EXPECT_TRUE(optionsShown) << "declining the export still goes on to the report's options";
    ASSERT_EQ(1u, hostTesting::messageBoxes().size()) << "the options cancelled: no CSS question";
    EXPECT_EQ(-112, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(2, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"One of the active Feature Tables has been modified. Do you wish to export the changes to the "
              L"database prior to generating the report?",
              hostTesting::messageBoxes()[0].text);
    // Nothing was exported, so the mark set at the start must still be there.
    EXPECT_EQ("BUILDINGS", modifiedTables());
}

} // namespace ftecommandstest
