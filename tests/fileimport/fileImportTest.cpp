// The editor's import commands over the ROADS and BUILDINGS tables: who may import, how a
// file is found or chosen, what a cancel refreshes, where the new features land and which
// table is marked modified.
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/roadsAndBuildings.h"
#include "fDict.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fileHooks.h"
#include "fileImport.h"
#include "fileImportReaders.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "users.h"

extern "C" const MdlResourceTable mdlAppResources;

namespace fileimporttest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// The editor's dialog with its list box, for as long as the add-in's resources have none.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 160}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};

// Builds the resource list on the first call and returns the same vector afterwards. The fixture
// keeps a raw pointer to its elements, so the vector has to stay alive and unchanged for the whole
// run.
const std::vector<MdlResourceEntry>& resources()
{
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        bool hasEditor = false;
        // The entries are searched by type and id, so the stand-alone editor dialog is added just
        // when the add-in brings none. Adding it regardless would give two dialogs with one id.
        for (const MdlResourceEntry& e : v)
            hasEditor = hasEditor || (e.type == RTYPE_DialogBox && e.id == FTEDIALOG_ID);
        if (!hasEditor)
            v.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        return v;
    }();
    return all;
}

std::wstring wide(const fs::path& p) { return p.wstring(); }

// Logged in with the edit right, a graphical run, both tables loaded and the editor open.
class FileImport : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    // These are static because the application is attached once and shared by the tests.
    // SetUpTestSuite runs again for the derived ImportOptions suite, and the null check on app
    // keeps it from attaching and publishing a second time.
    static inline MdlDescP app = nullptr;
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        if (!app)
        {
            table = {resources().data(), int(resources().size())};
            app = hostTesting::attachApplication(L"FILEIMPORTTEST", &table);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
            // the option dialogs' items are bound to the settings record
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            ASSERT_EQ(SUCCESS, mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings));
        }
    }
    // The order matters. The log folder comes first because the dictionary folder is made inside
    // its temporary directory, the old forest and table list are saved before loadTables, and the
    // editor is opened before the tables are initialised for it.
    void SetUp() override
    {
        openLogFolder();
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        loadTables();
        // These four values let an import through. The test of refused imports changes the login
        // or the rights and adds the read-only states, one barrier at a time.
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        savedImport = gSettings.dialog.importDialog;
        gSettings.lastImportFile[0] = 0;
        std::strcpy(gSettings.dialog.feature.cLastShortNameListA, "ROADS,BUILDINGS");

        dictFolder = temp->path() / "dict";
        fs::create_directories(dictFolder);
        // The variable's value ends in a slash, and the chooser test expects the start folder with
        // that same slash.
        define(L"_QUILLMARSH_DICT_DIR", wide(dictFolder) + L"/");
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
    }
    void loadTables() { editortables::load(forest); }
    void unloadTables() { editortables::unload(forest); }
    // Undoes SetUp roughly backwards. The editor's rows are freed and its dialogs closed while the
    // tables still exist, and the global list and forest pointers are put back once the test's own
    // tables are unloaded.
    void TearDown() override
    {
        editortables::freeEditorRows();
        // closing asks to export changed tables, and a refused export keeps the editor open
        featureTable_setModifiedAllTables(gSettings.tableList, false);
        // The guess dialog 116 can be opened from 115, so it is closed before it, and the editor
        // goes last. A dialog that was not opened is not found and is skipped.
        for (Int32 id : {116, 115, FTEDIALOG_ID})
            if (MSDialog* db = mdlDialog_find(id, nullptr))
                mdlWindow_close(db, 0);
        hostTesting::clearScript();
        gSettings.dialog.importDialog = savedImport;
        gSettings.dialog.feature.cLastShortNameListA[0] = 0;
        gSettings.lastImportFile[0] = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = false;
        // The read-only state is passed through a pointer, so a zero variable is needed to make
        // the editor writable again after a case that passed 1.
        UInt8 writable = 0;
        fteDialog_openedReadOnly(&writable);
        gSettings.dialog.ftm.biOpenReadOnly = false;
        unloadTables();
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        closeLogFolder();
    }

    Feature* find(const char* name) const { return editortables::find(forest.head, name); }
    void select(const char* name) { editortables::select(forest.head, name); }
    bool modified(const char* table) const { return editortables::modified(table); }
    // a dictionary file of one table holding the features named
    void writeDictionary(const fs::path& path, std::vector<const char*> names)
    {
        // The features are built in a forest of their own, so writing a dictionary leaves the
        // loaded tables as they are. The forest lasts until the function returns, by which time
        // the file has been saved.
        Forest source;
        Feature* root = source.table("IMPORTED");
        for (const char* name : names)
            roadsandbuildings::linear(root, name, "NEW", 1, 0, nullptr);
        source.renumber();
        FEATURE_TABLE_INFO info{};
        info.pRoot = root;
        std::strcpy(info.cShortNameA, "IMPORTED");
        ASSERT_EQ(0, fDict_saveDictionary(&info, wide(path).c_str(), "Test", 4));
    }
    // Looks through the events recorded since they were last cleared. A test that asks about a
    // second import has to call clearEvents first, or an earlier chooser still counts.
    bool choserOpened() const
    {
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::FileChooser)
                return true;
        return false;
    }
    // Gives the forest as text: children stand in brackets after their parent and siblings are
    // separated by commas. Comparing one string therefore checks names, order and nesting
    // together.
    std::string shape() const { return foresttest::chainShape(forest.head); }
    std::wstring editorTitle() const
    {
        MSWChar title[256] = L"";
        mdlWindow_titleGet(title, 256, fteDialog_getDBP());
        return title;
    }

    Forest forest;
    Feature* savedForest = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
    DICTIONARY_SETTINGS_IMPORTDIALOG savedImport{};
    fs::path dictFolder;
};

// The loaded tables before any import. A test that expects nothing to be read compares the shape
// with this string.
const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

TEST_F(FileImport, WithoutLoginEditRightOrWritableEditorNothingIsAskedOrRead)
{
    writeDictionary(dictFolder / "NEW.dict", {"New A"});
    struct Case
    {
        const char* label;
        bool        loggedIn;
        UInt32      rights;
        UInt8       editorReadOnly;
        bool        managerReadOnly;
    };
    // Each row has one barrier and leaves the other three conditions open, so a refusal can be put
    // down to that barrier alone. The loop sets all four values each time, and nothing carries
    // over from the row before.
    const Case cases[] = {
        {"not logged in", false, USERS_RIGHT_EditStandard, 0, false},
        {"no edit right", true, USERS_RIGHT_ViewStandard, 0, false},
        {"editor read-only (a locked table)", true, USERS_RIGHT_EditStandard, 1, false},
        {"manager read-only", true, USERS_RIGHT_EditStandard, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        hostTesting::clearEvents();
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        gSettings.currentUser.iRights = c.rights;
        UInt8 readOnly = c.editorReadOnly;
        fteDialog_openedReadOnly(&readOnly);
        gSettings.dialog.ftm.biOpenReadOnly = c.managerReadOnly;
        // The answer is queued although no chooser should appear. If a check were missing, the
        // import would get a readable file and the changed shape would show it.
        hostTesting::pushFileAnswer(wide(dictFolder / "NEW.dict"));

        EXPECT_EQ(QX_ERROR, fDict_importDictionary(L"NEW.dict"));
        EXPECT_EQ(QX_ERROR, fDesign_importDesignFile(nullptr));
        EXPECT_FALSE(choserOpened());
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        EXPECT_EQ(kTables, shape());
        EXPECT_FALSE(modified("ROADS"));
        EXPECT_EQ(L"", std::wstring(gSettings.lastImportFile));
        // Drops the answer that was not used, so it cannot serve the chooser of a later case.
        hostTesting::clearScript();
    }
}

TEST_F(FileImport, AnArgumentFoundInTheDictionaryFolderIsReadWithoutADialog)
{
    writeDictionary(dictFolder / "ONLY.dict", {"New A", "New B"});
    ASSERT_FALSE(fs::exists("ONLY.dict"));   // found only through the folder's variable

    // The command goes through the host's queue with the file name as its argument, so this also
    // covers the way from the published command to the import, which a direct call would skip.
    mdlDialog_cmdNumberQueue(1, 0x030F080500000000ULL, L"ONLY.dict", nullptr);
    hostTesting::runQueue();

    EXPECT_FALSE(choserOpened());
    EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,New A,New B),BUILDINGS(Door,Label)", shape());
    // Both sides are compared as paths, element by element, so a doubled separator between folder
    // and name makes no difference.
    EXPECT_EQ(fs::path(gSettings.lastImportFile), dictFolder / "ONLY.dict");
    EXPECT_TRUE(modified("ROADS"));
    EXPECT_FALSE(modified("BUILDINGS"));

    // a name the folder does not hold goes to the chooser
    hostTesting::clearEvents();
    // No answer is queued, so the chooser ends without a file and the import reports an error. The
    // events were cleared just before, which makes the chooser found here the one from this call.
    EXPECT_EQ(QX_ERROR, fDict_importDictionary(L"MISSING.dict"));
    EXPECT_TRUE(choserOpened());
}

// Where the features land and which table is marked follow the editor's selection.
TEST_F(FileImport, ImportedFeaturesLandAtTheSelectionAndMarkItsTable)
{
    writeDictionary(dictFolder / "NEW.dict", {"New A", "New B"});
    struct Case
    {
        const char* selected;   // null: no row selected
        const char* shape;
        const char* modifiedTable;
        const char* untouchedTable;
    };
    // With no selection the features go to the end of the first table. A selected feature without
    // children, such as Kerb, gets them right behind it as siblings, so New A and New B come
    // before Kerb Dashed. A selected group such as Kerbs takes them as its last children. Door
    // shows that the selection also decides the table.
    const Case cases[] = {
        {nullptr, "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,New A,New B),BUILDINGS(Door,Label)", "ROADS",
         "BUILDINGS"},
        {"Kerb", "ROADS(Kerbs(Kerb,New A,New B,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)", "ROADS",
         "BUILDINGS"},
        {"Kerbs", "ROADS(Kerbs(Kerb,Kerb Dashed,New A,New B),Centre Line),BUILDINGS(Door,Label)", "ROADS",
         "BUILDINGS"},
        {"Door", "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,New A,New B,Label)", "BUILDINGS",
         "ROADS"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected ? c.selected : "nothing selected");
        // The previous case has added features and marked a table, so the tables are loaded
        // afresh. The editor is then initialised over the new ones before a row can be selected in
        // it.
        unloadTables();
        loadTables();
        featureTable_initialise();
        if (c.selected)
            select(c.selected);
        else
            ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
        hostTesting::pushFileAnswer(wide(dictFolder / "NEW.dict"));

        // An empty argument names no file, so the import turns to the chooser and takes the queued
        // answer.
        EXPECT_EQ(0, fDict_importDictionary(L""));
        EXPECT_EQ(c.shape, shape());
        EXPECT_TRUE(modified(c.modifiedTable));
        EXPECT_FALSE(modified(c.untouchedTable));
        EXPECT_EQ(fs::path(gSettings.lastImportFile), dictFolder / "NEW.dict");
    }
}

// The imported file is remembered by its whole path (the CSV preview reads it again by that
// name); a path the field cannot hold is refused and reported before anything is read.
TEST_F(FileImport, TheLastFileKeepsItsWholePathOrTheReaderRefusesIt)
{
    // a dictionary in folders of 200 characters whose path has the given length
    const auto dictionaryOf = [&](size_t length) {
        fs::path path = dictFolder;
        // A folder adds 201 characters with its separator, and folders are added while more than
        // 208 remain. With 209 left, one folder leaves 8: a separator, two letters n and the five
        // characters of the extension. The file name thus stays at 207 characters or fewer, within
        // the usual limit of 255 for one name.
        while (length - path.native().size() > 208)
            path /= std::string(200, 'd');
        fs::create_directories(path);
        return path / (std::string(length - path.native().size() - 1 - 5, 'n') + ".dict");
    };
    // The field holds MAXFILELENGTH characters including the closing zero, so the longest path
    // that fits is one shorter. With the 1024 seen in the message, 1023 characters are read and
    // 1024 are refused.
    const struct
    {
        const char* name;
        size_t      length;
        bool        read;
    } cases[] = {{"a path that fits exactly", MAXFILELENGTH - 1, true}, {"one over", MAXFILELENGTH, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path path = dictionaryOf(c.length);
        // Makes sure the helper hit the length exactly; one character off would move both cases
        // away from the limit they are meant to probe.
        ASSERT_EQ(c.length, path.native().size());
        writeDictionary(path, {"New A"});
        unloadTables();
        loadTables();
        featureTable_initialise();
        ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
        // The first case stores its path here, so the field is emptied to let the refused case
        // show that nothing was written.
        gSettings.lastImportFile[0] = 0;
        hostTesting::clearMessageBoxes();
        const std::wstring given = wide(path);
        if (c.read)
        {
            EXPECT_EQ(0, fDict_importDictionary(given.c_str()));
            EXPECT_EQ("ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line,New A),BUILDINGS(Door,Label)", shape());
            EXPECT_EQ(given, std::wstring(gSettings.lastImportFile));
            EXPECT_TRUE(hostTesting::messageBoxes().empty());
            continue;
        }
        // The long path goes straight to the reader, which makes the length check itself visible:
        // an error, one message, and neither the tables nor the remembered file changed.
        EXPECT_EQ(QX_ERROR, fDict_readFeatureDictionary(&gSettings, given.c_str()));
        EXPECT_EQ(kTables, shape());
        EXPECT_EQ(L"", std::wstring(gSettings.lastImportFile));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        // A position of zero means that the message starts with this text; whatever follows it is
        // not compared.
        EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"ERROR: The file's path is too long: 1024 characters, at most 1023."))
            << hostTesting::messageBoxes()[0].text;
    }
}

TEST_F(FileImport, AReaderThatFailsLeavesTheTablesUnmarked)
{
    // The temporary stream is destroyed at the end of this statement, which closes the file, so
    // the text is on disk before the import reads it.
    std::ofstream(dictFolder / "BROKEN.dict", std::ios::binary) << "not a dictionary\n";
    writeDictionary(dictFolder / "OLD.DCT", {"New A"});   // the legacy reader's turn, whatever it holds
    for (const char* name : {"BROKEN.dict", "OLD.DCT"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(QX_ERROR, fDict_importDictionary(hostTesting::fromUtf8(name).c_str()));
        EXPECT_EQ(kTables, shape());
        EXPECT_FALSE(modified("ROADS"));
        // The file is remembered even though reading it failed. That differs from a path that is
        // too long, where the field stays empty.
        EXPECT_EQ(fs::path(gSettings.lastImportFile), dictFolder / name);
    }
    // the legacy reader found no dictionary layout in it
    EXPECT_EQ(L"ERROR:\nThis file is not a valid Kestrand Dictionary.", hostTesting::messageBoxes().back().text);
}

// A cancelled chooser: the format's chooser was shown, nothing is read, and the editor is
// re-initialised (its title rebuilt) or only its list refreshed, as the format says.
TEST_F(FileImport, ACancelledChooserShowsTheFormatsChooserAndRefreshes)
{
    // These variables supply start folders: the sidebar import begins in the first and the steel
    // import in the second. The dictionary import takes its own from the variable defined in
    // SetUp.
    define(L"MS_APPMEN", L"/menus/");
    define(L"MS_DATA", L"/data/");
    using Body = int (*)(const MSWChar*);
    struct Case
    {
        const char*    label;
        Body           body;
        const wchar_t* title;
        Int32          dialogId;
        const wchar_t* defaultFilter;
        // A string object rather than a pointer, because the dictionary's start folder is put
        // together at run time and has to live as long as the table of cases.
        std::wstring   startFolder;
        bool           reinitialises;
    };
    const Case cases[] = {
        {"BarMenu", fBarMenu_importMdfFile, L"Import Barmenu Definition File", -28028, L"*.mdf", L"", true},
        {"control", fControl_importControlFile, L"Import Enforcer Control File", -28025, L"*.ctl", L"", true},
        {"CAD file", fDesign_importDesignFile, L"Import CAD File", -101, L"*.dgn", L"", false},
        {"dictionary", fDict_importDictionary, L"Import Quillmarsh Dictionary File", -28012, L"*.dict",
         wide(dictFolder) + L"/", true},
        {"GDM", fGDMAscii_importGDMAsciiFile, L"Import GDM Ascii Rules File", -28022, L"*.txt", L"", false},
        {"Geopak", fGeopak_importTextFile, L"Import Geopak D&C Mgr Text File", -28026, L"*.txt", L"", false},
        {"SiteMenu", fSiteMenu_importTextFile, L"Import SiteMenu File", -28027, L"*.lst", L"", false},
        {"J/Check", fileJCheck_importRGLFile, L"Import J/Check RGL Rules File", -28029, L"*.rgl", L"", false},
        {"sidebar", fSideBar_importSbmFile, L"Import Sidebar Menu", -28034, L"*.sbm", L"/menus/", false},
        {"steel", fSteel_importSteelFile, L"Import Steel Definitions File", 0, L"*.stf", L"/data/", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        hostTesting::clearEvents();
        // The title serves as a marker. Re-initialising the editor builds a new title and the
        // marker is gone, while refreshing just the list leaves it in place.
        mdlWindow_titleSet(fteDialog_getDBP(), L"before");

        // The name matches no file, so the import falls back to the chooser, and with no answer
        // queued the chooser counts as cancelled.
        EXPECT_EQ(QX_ERROR, c.body(L"NOT-THERE.xyz"));
        ASSERT_TRUE(choserOpened());
        const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
        EXPECT_EQ(c.title, chooser.title);
        EXPECT_EQ(c.dialogId, chooser.dialogId);
        EXPECT_EQ(c.defaultFilter, chooser.defaultFilter);
        EXPECT_EQ(c.startFolder, chooser.defaultDir);
        EXPECT_EQ(c.reinitialises, editorTitle() != L"before");
        EXPECT_EQ(kTables, shape());
        EXPECT_EQ(L"", std::wstring(gSettings.lastImportFile));
    }

    // the steel tables' own variable, when defined, takes the place of MS_DATA
    define(L"STEEL_TBL", L"/steel/");
    // A null argument leads to the chooser just as an unknown name does. MS_DATA is still defined
    // here, so the result shows which of the two variables wins.
    EXPECT_EQ(QX_ERROR, fSteel_importSteelFile(nullptr));
    EXPECT_EQ(L"/steel/", hostTesting::lastFileChooser().defaultDir);
}

// The CAD file import searches, and starts its chooser, beside the active drawing.
TEST_F(FileImport, TheCadFileImportLooksBesideTheActiveDrawing)
{
    const fs::path folder = temp->path() / "drawings";
    fs::create_directories(folder);
    DgnFileP file = nullptr;
    // The active drawing supplies the folder. It has to be created and made active before the
    // import, which is given a bare name without any folder.
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, wide(folder / "active.dgn").c_str(), true));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    std::ofstream(folder / "site.dgn") << "not a drawing";

    fDesign_importDesignFile(L"site.dgn");   // read by name, whatever the reader makes of it
    EXPECT_FALSE(choserOpened());
    // The remembered path has the drawing's folder in front, which shows where the bare name was
    // found.
    EXPECT_EQ(fs::path(gSettings.lastImportFile), folder / "site.dgn");
    EXPECT_EQ(kTables, shape());

    EXPECT_EQ(QX_ERROR, fDesign_importDesignFile(L"elsewhere.dgn"));
    EXPECT_TRUE(choserOpened());
    // Joining an empty name adds a trailing separator. The chooser's folder ends in one, and as
    // paths a folder with and without it are not equal.
    EXPECT_EQ(fs::path(hostTesting::lastFileChooser().defaultDir), folder / "");
    // The active drawing is shared host state; left open, it would change where the CAD import of
    // a later test looks and starts.
    mdlSystem_closeDesignFile();
}

TEST_F(FileImport, TheSettingsManagerImportOnlySaysItIsGone)
{
    // The argument names a file, yet no chooser opens and nothing is read: the command has just
    // the message to show.
    mdlDialog_cmdNumberQueue(1, 0x030F080900000000ULL, L"old.stg", nullptr);
    hostTesting::runQueue();
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(L"MicroStation Settings Manager files have been deprecated in MicroStation XM onwards. To import "
              L"this file type you will need to use a version of Quillmarsh prior to v8.",
              box.text);
    EXPECT_FALSE(choserOpened());
    EXPECT_EQ(QX_ERROR, fSettingsManager_reportDeprecated());
    EXPECT_EQ(kTables, shape());
}

// The option dialogs 115 and 116 as the user drives them.
class ImportOptions : public FileImport
{
protected:
    // the start-up's values of what the dialogs show
    void SetUp() override
    {
        // The base class runs first because it saves the import settings. The values set
        // afterwards are then undone by its TearDown.
        FileImport::SetUp();
        DICTIONARY_SETTINGS_IMPORTDIALOG& import = gSettings.dialog.importDialog;
        import.dgnlib.biImportLevels = import.biGuessFeatureType = true;
        import.dgnlib.biByLevelColour = import.dgnlib.biByLevelStyle = import.dgnlib.biByLevelWeight = true;
        DICTIONARY_SETTINGS_IMPORT_GUESS& g = import.guessFeatureType;
        g.biCell = g.biLinear = g.biText = g.biDim = g.bi3DObject = true;
        g.biHatch = g.biNote = g.biAnyType = false;
        std::strcpy(g.strings.cCellA, "Cell,Symbol");
        std::strcpy(g.strings.cNoteA, "Note,Leaders");
        // Copied once all the values are set, so a test with several cases can return to this same
        // starting point between them.
        defaults = import;
    }
    static bool enabled(Int32 dialogId, UInt32 type, Int32 id)
    {
        MSDialog* db = mdlDialog_find(dialogId, nullptr);
        DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
        // A missing item is recorded as a failure and then reported as disabled. The comma makes
        // false the returned value, so a wrong id cannot pass unnoticed where a disabled item is
        // expected.
        if (!item)
            return ADD_FAILURE() << "no item " << id, false;
        return mdlDialog_itemGetEnabledState(db, item->itemIndex);
    }
    // Static, so the scripted dialog steps can call it without holding the fixture. A failed
    // assertion leaves just this function, and the calling test carries on.
    static void set(Int32 dialogId, UInt32 type, Int32 id, const wchar_t* value)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(dialogId, type, id, value, &error)) << error;
    }
    // Returns a reference into the live settings, so a check made after an edit reads what the
    // dialog wrote.
    DICTIONARY_SETTINGS_IMPORT_GUESS& guess() { return gSettings.dialog.importDialog.guessFeatureType; }

    DICTIONARY_SETTINGS_IMPORTDIALOG defaults{};
};

TEST_F(ImportOptions, LevelOptionsFollowTheLevelSwitchAndTheGuessButtonBothSwitches)
{
    struct Item
    {
        UInt32 type;
        Int32  id;
    };
    const Item levelItems[] = {{RTYPE_ComboBox, 38140},    {RTYPE_ComboBox, 38141},     {RTYPE_ToggleButton, 35686},
                               {RTYPE_ToggleButton, 35680}, {RTYPE_ToggleButton, 35682}};
    struct Step
    {
        const char*    label;
        Int32          toggle;   // 0: the dialog as opened
        const wchar_t* value;
        bool           levelsEnabled, guessButtonEnabled;
    };
    // The steps build on each other, since the dialog stays open. With levels on and guessing off,
    // the level items are enabled but the button is not, so the button needs both switches. Toggle
    // 35686 is itself one of the level items, which is why it is switched while levels are on.
    const Step steps[] = {
        {"opened with both on", 0, nullptr, true, true},
        {"levels off", 35685, L"off", false, false},
        {"levels on again", 35685, L"on", true, true},
        {"guess off", 35686, L"off", true, false},
        {"levels off, guess off", 35685, L"off", false, false},
    };
    ASSERT_NE(nullptr, mdlDialog_open(0, 115));
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.label);
        if (step.toggle)
            set(115, RTYPE_ToggleButton, step.toggle, step.value);
        for (const Item& item : levelItems)
            EXPECT_EQ(step.levelsEnabled, enabled(115, item.type, item.id)) << item.id;
        EXPECT_EQ(step.guessButtonEnabled, enabled(115, RTYPE_PushButton, 34509));
    }
    // The last step left both switches off, and the settings show it although the dialog was never
    // confirmed: the items write to them directly.
    EXPECT_FALSE(gSettings.dialog.importDialog.dgnlib.biImportLevels);
    EXPECT_FALSE(gSettings.dialog.importDialog.biGuessFeatureType);

    // opened again over those settings, the rules hold from the start
    mdlWindow_close(mdlDialog_find(115, nullptr), 0);
    ASSERT_NE(nullptr, mdlDialog_open(0, 115));
    EXPECT_FALSE(enabled(115, RTYPE_ComboBox, 38140));
    EXPECT_FALSE(enabled(115, RTYPE_PushButton, 34509));
}

TEST_F(ImportOptions, EachWordListFollowsItsTypeSwitch)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, 116));
    // the defaults: Hatch, Note and Any type off
    const bool defaults[FILEHOOKS_GUESS_TYPES] = {true, true, true, true, false, false, true, false};
    // The id arrays run in parallel: index i gives the text field, the button and the switch of
    // one type. Index 0 is Cell, 1 is Linear and 4 is Hatch, and the types that are off sit at 4,
    // 5 and 7.
    for (int i = 0; i < FILEHOOKS_GUESS_TYPES; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(defaults[i], enabled(116, RTYPE_Text, fileHooks_guessTextIds[i]));
        EXPECT_EQ(defaults[i], enabled(116, RTYPE_PushButton, fileHooks_guessButtonIds[i]));
    }
    set(116, RTYPE_ToggleButton, fileHooks_guessToggleIds[4], L"on");   // Hatch
    set(116, RTYPE_ToggleButton, fileHooks_guessToggleIds[0], L"off");  // Cell
    EXPECT_TRUE(guess().biHatch);
    // The ids are written out here to pin the arrays to the dialog: 36774 and 34514 belong to
    // index 4, 36770 and 34510 to index 0.
    EXPECT_TRUE(enabled(116, RTYPE_Text, 36774));
    EXPECT_TRUE(enabled(116, RTYPE_PushButton, 34514));
    EXPECT_FALSE(enabled(116, RTYPE_Text, 36770));
    EXPECT_FALSE(enabled(116, RTYPE_PushButton, 34510));
    EXPECT_TRUE(enabled(116, RTYPE_Text, 36771));   // Linear untouched
}

// Dialog 116 over the settings' own section or over a copy: what Cancel and OK leave where.
TEST_F(ImportOptions, GuessOptionsRunOverTheSettingsOrACopy)
{
    struct Case
    {
        const char* label;
        bool        foreign;
        int         action;
        int         status;
        const char* sectionWords;   // the Cell words in the settings afterwards
        const char* recordWords;    // and in the foreign record
    };
    // Over its own section the dialog edits the settings directly, so the new words stay even
    // after Cancel. With a foreign record the edit also ends up in the settings, but the record
    // receives it on OK alone and keeps Symbol after Cancel.
    const Case cases[] = {
        {"own, Cancel", false, ACTIONBUTTON_CANCEL, QX_ERROR, "Cell`Block", nullptr},
        {"own, OK", false, ACTIONBUTTON_OK, 0, "Cell`Block", nullptr},
        {"copy, Cancel", true, ACTIONBUTTON_CANCEL, QX_ERROR, "Cell`Block", "Symbol"},
        {"copy, OK", true, ACTIONBUTTON_OK, 0, "Cell`Block", "Cell`Block"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        gSettings.dialog.importDialog = defaults;
        DICTIONARY_SETTINGS_IMPORTDIALOG record = defaults;
        // Symbol differs from both the default words and the edited ones, so the final text tells
        // where it came from.
        std::strcpy(record.guessFeatureType.strings.cCellA, "Symbol");
        const int action = c.action;
        // The step is queued first because the call below runs the dialog modally: it returns once
        // this step has typed the words and closed the dialog.
        hostTesting::pushModalStep(116, [action](MSDialog*) {
            set(116, RTYPE_Text, 36770, L"Cell`Block");
            ASSERT_TRUE(hostTesting::closeDialog(116, action));
        });
        // A null pointer stands for the settings' own section, so one call covers both kinds of
        // case.
        EXPECT_EQ(c.status, fileHooks_editImportOptions(c.foreign ? &record : nullptr));
        EXPECT_STREQ(c.sectionWords, guess().strings.cCellA);
        if (c.recordWords)
        {
            EXPECT_STREQ(c.recordWords, record.guessFeatureType.strings.cCellA);
        }
        hostTesting::clearScript();
    }
}

TEST_F(ImportOptions, GuessOptionsCancelledFromTheLevelOptionsKeepWhatWasEdited)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, 115));
    bool ran = false;
    hostTesting::pushModalStep(116, [&ran](MSDialog*) {
        ran = true;
        set(116, RTYPE_ToggleButton, 35675, L"on");   // Note
        set(116, RTYPE_Text, 36776, L"Note`Leader`Callout");
        ASSERT_TRUE(hostTesting::closeDialog(116, ACTIONBUTTON_CANCEL));
    });
    // The button opens dialog 116, and the queued step has run by the time the press returns. That
    // is why a local flag can be captured by reference.
    ASSERT_TRUE(hostTesting::pressButton(115, 34509));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(guess().biNote);
    EXPECT_STREQ("Note`Leader`Callout", guess().strings.cNoteA);
    // Cancelling the guess options closes just that dialog; the level options they were opened
    // from stay open.
    EXPECT_NE(nullptr, mdlDialog_find(115, nullptr));
}

// The word-list editor ending other than with OK changes nothing.
TEST_F(ImportOptions, AWordListNotConfirmedStaysAsItWas)
{
    ASSERT_NE(nullptr, mdlDialog_open(0, 116));
    // No step is queued for the word-list editor, so it ends without OK. The words keep even their
    // comma, which shows that the field was not rewritten.
    ASSERT_TRUE(hostTesting::pressButton(116, 34510));
    EXPECT_STREQ("Cell,Symbol", guess().strings.cCellA);
    EXPECT_FALSE(modified("ROADS"));
}

// OK in the word-list editor stores the edited words; a list the editor keeps whole but the
// field cannot hold loses its last word, never half of one.
TEST_F(ImportOptions, AConfirmedWordListIsStoredCutAtAWholeWord)
{
    const std::string w50(50, 'w');
    // Four words of 50 characters and three separators make 203. Adding a separator and the 51
    // characters of the new word gives 255, one more than the field holds, so that word is dropped
    // and the 203 characters remain.
    const std::string four = w50 + "`" + w50 + "`" + w50 + "`" + w50;
    struct Case
    {
        const char*  what;
        std::string  given;
        const wchar_t* added;
        std::string  stored;
    } const cases[] = {
        {"a word added", "Cell`Symbol", L"Block", "Cell`Symbol`Block"},
        {"255 characters into a 254-character field", four, L"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", four},
    };
    // The overflow depends on this exact length: with 50 characters the list would fit and nothing
    // would be cut.
    ASSERT_EQ(51u, std::wcslen(cases[1].added));
    ASSERT_NE(nullptr, mdlDialog_open(0, 116));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The words are written into the settings while dialog 116 is already open, so the button
        // has to take the list from there when it is pressed.
        std::strcpy(guess().strings.cCellA, c.given.c_str());
        bool opened = false;
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListModifyOK, [&](MSDialog* db) {
            opened = true;
            DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
            ASSERT_NE(nullptr, item);
            ListModel* m = mdlDialog_listBoxGetListModelP(item->rawItemP);
            // The row is created for the model, filled and then appended, so the new word becomes
            // the last of the list and is the one to go when the field is too short.
            ListRow*   row = mdlListRow_create(m);
            mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), c.added, true);
            mdlListModel_addRow(m, row);
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListModifyOK, QXLIB_ITEMID_MsgBoxOK);
        });
        ASSERT_TRUE(hostTesting::pressButton(116, 34510));
        // In the second case the stored words equal the given ones, so a word-list editor that
        // never opened would look just like a correct cut. The flag tells the two apart.
        EXPECT_TRUE(opened);
        EXPECT_EQ(c.stored, std::string(guess().strings.cCellA));
        hostTesting::clearScript();
    }
}

} // namespace fileimporttest
