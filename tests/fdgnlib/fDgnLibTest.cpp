// The DGN library imports over the ROADS and BUILDINGS tables: levels of one or several
// libraries as groups of level features, and a library's element-template tree as groups
// and features whose symbology is the templates'.
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/tempFolder.h"
#include "fDgnLib.h"
#include "fElementTemplate.h"
#include "featureTables.h"
#include "fileHooks.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "host/testingWin.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDialogMsgBox.h"
#include "users.h"

// Runs the level and template imports against library files that the tests write themselves, then
// compares the children of ROADS, flattened to a string, with the expected shape. The fixture puts
// login, options and tables into the global gSettings before a test and restores or resets them
// afterwards. library() writes a design file with levels; templateLibrary() takes such a file
// through its text form to add template lines. The imports run dialogs and choosers to their end
// inside the call, so a test queues its answers first and calls the import after. Template import
// has two sets of tests, chosen by QM_HOST_V8I.
extern "C" const MdlResourceTable mdlAppResources;

namespace fdgnlibtest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// The editor's dialog, for as long as the add-in's resources have none.
const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 160}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
// Has the id that SetUp opens and one list box, the item on which selectRow changes the selection
// during the tests.
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};

// Gives the add-in's resource entries, with kEditor added only where they hold no editor dialog.
// The vector is static because the resource table keeps a bare pointer to its data, which must
// stay valid after the call.
const std::vector<MdlResourceEntry>& resources()
{
    static const std::vector<MdlResourceEntry> all = [] {
        std::vector<MdlResourceEntry> v(mdlAppResources.entries, mdlAppResources.entries + mdlAppResources.count);
        // A dialog of the add-in's own wins: the copy is returned unchanged, so the id never gets
        // a second entry from here.
        for (const MdlResourceEntry& e : v)
            if (e.type == RTYPE_DialogBox && e.id == FTEDIALOG_ID)
                return v;
        v.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        return v;
    }();
    return all;
}

struct LevelSpec
{
    const wchar_t* name;
    // Passed to mdlLevel_create as the level's code; the tests give the levels within one library
    // different codes.
    UInt32         code;
    const wchar_t* description;   // null: none set
};

// Logged in with the edit right, both tables loaded, the editor open with nothing selected.
class DgnLibImport : public ::testing::Test
{
protected:
    static inline MdlDescP app = nullptr;
    // Static because attachApplication is given its address; a table local to the set-up function
    // would be gone when the tests run.
    static inline MdlResourceTable table{};

    static void SetUpTestSuite()
    {
        // The suite's set-up can run more than once in a process, for instance when the tests are
        // repeated. The guard keeps the application from being attached and its hooks and commands
        // published a second time.
        if (!app)
        {
            // Filled before attachApplication, which is handed this table; the hooks and commands
            // are published only once the application exists.
            table = {resources().data(), int(resources().size())};
            app = hostTesting::attachApplication(L"FDGNLIBTEST", &table);
            mainHooks_publishHooks();
            mainUtility_publishCommands();
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        hostTesting::clearWinMessageBoxes();
        // These three copies are taken before the tables are loaded and the options changed below,
        // so TearDown can put back what was there before the test.
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        savedImport = gSettings.dialog.importDialog;
        editortables::load(forest);
        // The import needs the edit right: CancellingTheOptionsImportsNothing sets the rights to 0
        // and gets QX_ERROR.
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.lastImportFile[0] = 0;
        // A reference into gSettings, so the assignments below change the global options.
        // savedImport already holds the earlier values.
        DICTIONARY_SETTINGS_IMPORT_DGNLIB& o = gSettings.dialog.importDialog.dgnlib;
        o.iDefaultFeatureType = QXFEATURE_TYPE_AnyElement;
        // With 2 a level feature takes the level's description as its name, or the level's name
        // where there is no description: KERB-LIB becomes "Kerb line", CL-LIB stays "CL-LIB".
        o.iDefaultFeatureName = 2;
        o.biImportLevels = o.biByLevelColour = o.biByLevelStyle = o.biByLevelWeight = true;
        // the editor locks the tables as it opens: in this test's own folder, apart from other runs
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"_QUILLMARSH_DISCIPLINE_DICT_DIR",
                                                     temp.path().wstring().c_str(), CFGVAR_LEVEL_User));
        // Opened only after the tables are loaded and the lock folder is defined, since opening it
        // locks the tables in that folder.
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
    }
    void TearDown() override
    {
        // The editor's rows go first, then the dialog, and the tables only later, the reverse of
        // the order in which SetUp brought them up.
        editortables::freeEditorRows();
        // The dialog can be absent here: TearDown also runs when an assertion in SetUp fails
        // before or at the opening of the editor.
        if (MSDialog* db = mdlDialog_find(FTEDIALOG_ID, nullptr))
            mdlWindow_close(db, 0);
        mdlSystem_deleteCfgVar(L"_QUILLMARSH_DISCIPLINE_DICT_DIR");
        hostTesting::clearScript();
        gSettings.dialog.importDialog = savedImport;
        gSettings.lastImportFile[0] = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = false;
        editortables::unload(forest);
        // The saved pointers go back after unload, so the unloading still works on the state this
        // test used.
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
    }

public:
    Feature* find(const char* name) const { return editortables::find(forest.head, name); }

protected:
    // a library file of those levels (beside the host's own "Default")
    fs::path library(const char* name, std::initializer_list<LevelSpec> levels)
    {
        const fs::path path = temp.path() / name;
        DgnFileP file = nullptr;
        // EXPECT rather than ASSERT throughout, because an ASSERT can only leave a function that
        // returns void, and this one returns the path.
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_create(&file, path.wstring().c_str(), true));
        DgnModelRefP root = nullptr;
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, file, 0));
        for (const LevelSpec& l : levels)
        {
            LevelId id = 0;
            EXPECT_EQ(SUCCESS, mdlLevel_create(root, l.name, l.code, &id));
            // A null description is never set, not even as an empty text, which lets a test cover
            // the fallback to the level's name.
            if (l.description)
            {
                EXPECT_EQ(SUCCESS, mdlLevel_setDescription(root, id, l.description));
            }
        }
        // Saved before the file object is freed, since the import later reads the library from
        // disk by its path.
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_save(file));
        mdlDgnFileObj_free(&file);
        return path;
    }
    // a library whose text form has these lines added (element templates)
    fs::path templateLibrary(const char* name, const std::string& lines)
    {
        // An intermediate file that gives a valid text form to add to; only the file converted
        // from the extended text is returned. A later call in the same test overwrites both
        // intermediates.
        const fs::path dgn = library("plain.dgn", {});
        const fs::path text = temp.path() / "plain.dgn.txt";
        std::string error;
        EXPECT_EQ(SUCCESS, hostTesting::convertDesignFile(dgn.string(), text.string(), &error)) << error;
        // The stream is a temporary, closed at the end of this statement, so the added lines are
        // on disk before the conversion below reads the file.
        std::ofstream(text, std::ios::app) << lines;
        const fs::path path = temp.path() / name;
        EXPECT_EQ(SUCCESS, hostTesting::convertDesignFile(text.string(), path.string(), &error)) << error;
        return path;
    }
    // dialog 115 answered with OK
    static void confirmOptions()
    {
        // Only queues the answer. It must come before the import, which does not return to the
        // test while the options dialog is open.
        hostTesting::pushModalStep(FILEHOOKS_DIALOGID_DgnLibOptions, [](MSDialog*) {
            hostTesting::closeDialog(FILEHOOKS_DIALOGID_DgnLibOptions, ACTIONBUTTON_OK);
        });
    }
    int importLevels(const fs::path& path)
    {
        confirmOptions();
        return fDgnLib_importLevels(path.wstring().c_str());
    }
    // what follows ROADS' own features in it
    std::string addedToRoads() const
    {
        const Feature* roads = forest.head;
        // none
        const std::string own = "Kerbs(Kerb,Kerb Dashed),Centre Line";
        const std::string all = foresttest::chainShape(roads->pFirstChild, roads);
        // Cuts off ROADS' own 35 characters and the comma after them, so "...,Centre Line,Site"
        // gives "Site". With nothing added the length is 35, and std::min keeps substr(36) from
        // throwing and yields an empty string. A leading "!" marks that the own features
        // themselves changed, so such a result matches no expected shape.
        return all.compare(0, own.size(), own) == 0 ? all.substr(std::min(all.size(), own.size() + 1)) : "!" + all;
    }
    void select(const char* name) { editortables::select(forest.head, name); }

    // Belongs to one test object, so library files written by one test are not found by the next.
    qmtest::TempFolder temp;
    Forest             forest;
    Feature*           savedForest = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
    DICTIONARY_SETTINGS_IMPORTDIALOG savedImport{};
};

/* ---- levels ---- */

TEST_F(DgnLibImport, LevelsBecomeAGroupNamedAfterTheLibrary)
{
    // The library holds three levels, because the host adds "Default" itself. One of the other two
    // has a description and one has none, which covers both ways of naming. The group takes the
    // file name without its extension.
    const fs::path path = library("Site Levels.dgnlib", {{L"KERB-LIB", 31, L"Kerb line"}, {L"CL-LIB", 32, nullptr}});
    ASSERT_EQ(QX_SUCCESS, importLevels(path));
    EXPECT_EQ("Site Levels(Default,Kerb line,CL-LIB)", addedToRoads());
    const Feature* group = find("Site Levels");
    // Compares the whole flag word, so a group left selected would fail here as well as one that
    // is closed.
    EXPECT_EQ(UInt32(QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen), group->iFlags);
    for (const Feature* f = group->pFirstChild; f; f = f->pNext)
    {
        SCOPED_TRACE(f->dialog.cNameA);
        EXPECT_EQ(0u, f->iFlags & QXFEATURE_FLAG_Selected) << "the selections are cleared after the import";
        EXPECT_EQ(QXFEATURE_TYPE_AnyElement, f->dialog.iType);
        EXPECT_EQ(1, f->dialog.checks.iLevel);
        EXPECT_EQ(COLOR_BYLEVEL, f->dialog.required.iColour);
        EXPECT_EQ(1, f->dialog.checks.iColour);
        EXPECT_EQ(WEIGHT_BYLEVEL, f->dialog.required.iWeight);
        EXPECT_STREQ("ByLevel", f->dialog.required.cLineStyleA);
    }
    // The feature is named by the description, yet the level it requires must still be the level's
    // real name.
    EXPECT_STREQ("KERB-LIB", find("Kerb line")->dialog.required.cLevelNameA);
    EXPECT_STREQ("", find("CL-LIB")->dialog.cDescrA) << "no description carried from the level before";
    EXPECT_TRUE(editortables::modified("ROADS"));
    EXPECT_STREQ(path.wstring().c_str(), gSettings.lastImportFile);
}

// Imports one library under the three naming choices, with the by-level colour switched as well,
// and looks at the KERB-LIB feature each time.
TEST_F(DgnLibImport, NamingAndByLevelOptionsShapeEachLevelFeature)
{
    struct Case
    {
        const char* label;
        int         naming;
        bool        byLevelColour;
        const char* shape;
        // The expected value after masking with QXFEATURE_FLAG_AutoNamed: the flag itself or 0.
        UInt32      autoNamed;     // of the KERB-LIB feature
        const char* description;   // of the KERB-LIB feature
    };
    // When the description becomes the name (2), the feature's description stays empty; with the
    // other choices it keeps "Kerb line". The last case has no shape because its generated names
    // are not fixed by this test.
    const Case cases[] = {
        {"level names", 1, true, "Levels(Default,KERB-LIB)", 0, "Kerb line"},
        {"descriptions where there are", 2, false, "Levels(Default,Kerb line)", 0, ""},
        {"default names", 0, true, nullptr, QXFEATURE_FLAG_AutoNamed, "Kerb line"},
    };
    const fs::path path = library("Levels.dgnlib", {{L"KERB-LIB", 31, L"Kerb line"}});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Fresh tables for each case. Levels that an earlier case brought in would be skipped,
        // leaving an empty group as in ASecondImportOfTheSameLevelsAddsAnEmptyGroup.
        editortables::unload(forest);
        editortables::load(forest);
        featureTable_initialise();
        // a refilled list may keep a row selected: the levels go to the end
        ASSERT_TRUE(hostTesting::selectRow(FTEDIALOG_ID, RTYPE_ListBox, FTEDIALOG_LISTBOX, -1));
        gSettings.dialog.importDialog.dgnlib.iDefaultFeatureName = c.naming;
        gSettings.dialog.importDialog.dgnlib.biByLevelColour = c.byLevelColour;
        ASSERT_EQ(QX_SUCCESS, importLevels(path));
        if (c.shape)
        {
            EXPECT_EQ(c.shape, addedToRoads());
        }
        // Found by position, since its name differs between cases: "Default" comes first and
        // KERB-LIB follows it.
        const Feature* kerb = find("Levels")->pFirstChild->pNext;
        ASSERT_NE(nullptr, kerb);
        EXPECT_EQ(c.autoNamed, kerb->iFlags & QXFEATURE_FLAG_AutoNamed);
        EXPECT_STREQ(c.description, kerb->dialog.cDescrA);
        EXPECT_EQ(c.byLevelColour ? 1 : 0, kerb->dialog.checks.iColour);
    }
}

// Levels already in the table are skipped, but the group is still made and neither merged with nor
// renamed after the first. The second "Site" has no brackets in the shape because it has no
// children.
TEST_F(DgnLibImport, ASecondImportOfTheSameLevelsAddsAnEmptyGroup)
{
    const fs::path path = library("Site.dgnlib", {{L"KERB-LIB", 31, L"Kerb line"}});
    ASSERT_EQ(QX_SUCCESS, importLevels(path));
    ASSERT_EQ(QX_SUCCESS, importLevels(path));
    EXPECT_EQ("Site(Default,Kerb line),Site", addedToRoads());
}

// The import is not rolled back when a later library fails: the first one's group stays, the table
// counts as modified and the call still reports failure.
TEST_F(DgnLibImport, SeveralLibrariesStopAtOneThatCannotBeOpened)
{
    const fs::path first = library("First.dgnlib", {{L"A-LIB", 41, nullptr}});
    const fs::path missing = temp.path() / "Missing.dgnlib";
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [](MSDialog*) {
        hostTesting::setItemValue(59001, RTYPE_RadioButton, 59401, L"1");
        hostTesting::pressButton(59001, 60000);
    });
    hostTesting::pushFileListAnswer({first.wstring(), missing.wstring()});
    confirmOptions();
    // Drops messages from the set-up, so the last one recorded below comes from this import.
    hostTesting::clearMessageBoxes();
    EXPECT_NE(QX_SUCCESS, fDgnLib_importLevels(L""));
    EXPECT_EQ("First(Default,A-LIB)", addedToRoads());
    // Differs from a successful import, after which LevelsBecomeAGroupNamedAfterTheLibrary expects
    // the selection to be cleared.
    EXPECT_EQ(QXFEATURE_FLAG_Selected, find("A-LIB")->iFlags & QXFEATURE_FLAG_Selected)
        << "the libraries read before keep their selection";
    // what was added is a change of the table, to be saved or given up like any other
    EXPECT_TRUE(editortables::modified("ROADS"));
    ASSERT_FALSE(hostTesting::messageBoxes().empty());
    const std::wstring said = hostTesting::messageBoxes().back().text;
    EXPECT_NE(std::wstring::npos, said.find(missing.wstring())) << hostTesting::toUtf8(said);
    EXPECT_NE(std::wstring::npos, said.find(L"The levels of the libraries before it were imported."))
        << hostTesting::toUtf8(said);
}

TEST_F(DgnLibImport, TheActiveLibrariesAreListedAndTheirFolderStartsTheChooser)
{
    const fs::path first = library("First.dgnlib", {{L"A-LIB", 41, nullptr}});
    const fs::path second = library("Second.dgnlib", {{L"B-LIB", 42, nullptr}});
    // The blank after the semicolon is deliberate: the rows compared below must be the bare paths,
    // with no leading space.
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"MS_DGNLIBLIST",
                                                 (first.wstring() + L"; " + second.wstring()).c_str(),
                                                 CFGVAR_LEVEL_User));
    // Queues one answer to the question of where the libraries come from. The step runs later and
    // holds only the pointer, which stays valid because the callers pass string literals.
    auto choose = [](const wchar_t* radio) {
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [radio](MSDialog*) {
            hostTesting::setItemValue(59001, RTYPE_RadioButton, std::wcstol(radio, nullptr, 10), L"1");
            hostTesting::pressButton(59001, QXLIB_ITEMID_MsgBoxOK);
        });
    };

    choose(L"59402");   // the active libraries: the second row only
    // The step fills this by reference, which works because the step runs inside the import call
    // below, while rows still exists.
    std::vector<std::wstring> rows;
    // Copies the rows while the dialog is open, then picks row 1, counted from 0, so that only
    // Second.dgnlib is imported.
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&rows](MSDialog* db) {
        RawItemHdr* box = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0)->rawItemP;
        ListModel* model = mdlDialog_listBoxGetListModelP(box);
        for (int r = 0; r < mdlListModel_getRowCount(model); ++r)
        {
            const MSWChar* text =
                mdlListCell_getStringValue(mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(model, r), 0));
            // A cell may give no text, and a std::wstring must not be built from a null pointer.
            rows.push_back(text ? text : L"");
        }
        ASSERT_TRUE(hostTesting::selectRow(QXLIB_DIALOGID_MsgBoxListSelect, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 1));
        hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK);
    });
    confirmOptions();
    ASSERT_EQ(QX_SUCCESS, fDgnLib_importLevels(nullptr));
    EXPECT_EQ((std::vector<std::wstring>{first.wstring(), second.wstring()}), rows);
    EXPECT_EQ("Second(Default,B-LIB)", addedToRoads());

    // No answer is queued for the options dialog this time, as the import ends at the cancelled
    // chooser. What counts is the recorded start folder.
    choose(L"59400");   // browse for one, from the first library's folder
    hostTesting::pushFileAnswer(L"");
    EXPECT_NE(QX_SUCCESS, fDgnLib_importLevels(nullptr));
    const hostTesting::FileChooserRecord& chooser = hostTesting::lastFileChooser();
    EXPECT_EQ(L"Import DGNLIB File", chooser.title);
    EXPECT_EQ(-202, chooser.dialogId);
    // A trailing slash is dropped, so the comparison does not depend on whether the chooser was
    // given one.
    std::wstring folder = chooser.defaultDir;
    if (!folder.empty() && folder.back() == L'/')
        folder.pop_back();
    EXPECT_EQ(temp.path().wstring(), folder);
    EXPECT_EQ("Second(Default,B-LIB)", addedToRoads());
    // TearDown deletes only the dictionary folder's variable, so this test removes the one it
    // defined; later tests would otherwise see its library list.
    mdlSystem_deleteCfgVar(L"MS_DGNLIBLIST");
}

// Cancelling the options counts as success with nothing added, whereas cancelling the file chooser
// in the test above does not return QX_SUCCESS. Without the edit right the same call gives
// QX_ERROR.
TEST_F(DgnLibImport, CancellingTheOptionsImportsNothing)
{
    const fs::path path = library("Site.dgnlib", {{L"KERB-LIB", 31, nullptr}});
    hostTesting::pushModalStep(FILEHOOKS_DIALOGID_DgnLibOptions, [](MSDialog*) {
        hostTesting::closeDialog(FILEHOOKS_DIALOGID_DgnLibOptions, ACTIONBUTTON_CANCEL);
    });
    EXPECT_EQ(QX_SUCCESS, fDgnLib_importLevels(path.wstring().c_str()));
    EXPECT_EQ("", addedToRoads());
    gSettings.currentUser.iRights = 0;
    EXPECT_EQ(QX_ERROR, fDgnLib_importLevels(path.wstring().c_str()));
}

/* ---- element templates ---- */

const char* const kTemplates =
    "template-group id=1 parent=0 name=\"Roads\"\n"
    "template id=2 parent=1 name=\"Kerb\"\n"
    "template-param node=2 kind=level name=\"KERB\"\n"
    "template-param node=2 kind=color value=5\n"
    "template-param node=2 kind=color value=-1\n"
    "template-param node=2 kind=color value=7\n"
    "template-param node=2 kind=style value=2147483647\n"
    "template-group id=3 parent=1 name=\"Inner\"\n"
    "template id=4 parent=3 name=\"Filled cell\"\n"
    "template-param node=4 kind=fill value=1\n"
    "template-param node=4 kind=fill-color value=4\n"
    "template-param node=4 kind=cell name=\"NORTH\"\n"
    "template id=5 parent=0 name=\"North arrow\"\n"
    "template-param node=5 kind=cell name=\"NORTH\"\n"
    "template-param node=5 kind=cell-scale value=2\n"
    "template id=6 parent=0 name=\"Heading\"\n"
    "template-param node=6 kind=text font=3 width=1 height=2.5 spacing=0 slant=0 overrides=4\n"
    "template id=7 parent=0 name=\"Hatched\"\n"
    "template-param node=7 kind=hatch modifiers=5 scale=0 space1=2000 space2=4000 angle1=0 angle2=0\n"
    "template id=8 parent=0 name=\"Bare\" instance=0\n";

// Searches depth first, the node itself before its children, and returns the first match or null.
// "Filled cell" is reached through the root, then "Roads", then "Inner".
ElementTemplateNodeCP templateNamed(ElementTemplateNodeCP node, const wchar_t* name)
{
    if (!node)
        return nullptr;
    if (std::wcscmp(mdlElementTemplate_getName(node), name) == 0)
        return node;
    for (int i = 0; i < mdlElementTemplate_getChildCount(node); ++i)
        if (ElementTemplateNodeCP hit = templateNamed(mdlElementTemplate_getChild(node, i), name))
            return hit;
    return nullptr;
}

// Reads single templates without importing them. Where a template has several kinds of parameter,
// one of them decides the feature type: "Filled cell" has both fill and cell and becomes a shape.
TEST_F(DgnLibImport, ATemplateGivesTheSettingsOfItsFirstKindOfParameter)
{
    const fs::path path = templateLibrary("Templates.dgnlib", kTemplates);
    // read on its own, a template takes units from the active model: the library here
    DgnFileP file = nullptr;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_open(&file, path.wstring().c_str(), true));
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    ElementTemplateNodeCP root = mdlElementTemplate_getTreeRoot(file);
    ASSERT_NE(nullptr, root);
    const double uors = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
    // With one unit per master unit the hatch check could not tell a converted spacing from a raw
    // one, since 2000 / 1 is still 2000.
    ASSERT_GT(uors, 1.0);

    struct Case
    {
        const wchar_t*                                   name;
        int                                              type;
        // A std::function rather than a plain function pointer, because the hatch check captures
        // uors.
        std::function<void(const QXLIB_SYMBOLOGYDIALOG&)> check;
    };
    // Of Kerb's colours 5, -1 and 7, the first becomes the required colour and the others the
    // range "ByLevel,7", with -1 read as ByLevel; the style 2147483647 is read as ByLevel too.
    // Heading gives font, width and height, but with overrides=4 only the height is checked. Hatch
    // spacings are stored in units of resolution, so 2000 becomes 2000 / uors.
    const Case cases[] = {
        {L"Kerb", QXFEATURE_TYPE_AnyElement, [](const QXLIB_SYMBOLOGYDIALOG& d) {
             EXPECT_STREQ("KERB", d.required.cLevelNameA);
             EXPECT_EQ(5u, d.required.iColour);
             EXPECT_STREQ("ByLevel,7", d.cColourRangeA);
             EXPECT_EQ(1, d.checks.iColourRange);
             EXPECT_EQ(1, d.checks.iDraftByRanges);
             EXPECT_STREQ("ByLevel", d.required.cLineStyleA);
             EXPECT_EQ(1, d.checks.iStyle);
         }},
        {L"Filled cell", QXFEATURE_TYPE_Shape, [](const QXLIB_SYMBOLOGYDIALOG& d) {
             EXPECT_EQ(1, d.required.iFilled);
             EXPECT_EQ(4, d.required.iFillColour);
             EXPECT_EQ(1, d.checks.iFillColour);
             EXPECT_EQ(0, d.checks.iCellName) << "fill wins over the cell";
         }},
        {L"North arrow", QXFEATURE_TYPE_Cell, [](const QXLIB_SYMBOLOGYDIALOG& d) {
             EXPECT_STREQ("NORTH", d.required.cCellNameA);
             EXPECT_DOUBLE_EQ(2.0, d.required.scale.x);
             EXPECT_DOUBLE_EQ(2.0, d.required.scale.z);
             EXPECT_EQ(3, d.checks.iCellXScale + d.checks.iCellYScale + d.checks.iCellZScale);
             EXPECT_EQ(1, d.checks.iCellType);
         }},
        {L"Heading", QXFEATURE_TYPE_Text, [](const QXLIB_SYMBOLOGYDIALOG& d) {
             EXPECT_EQ(1, d.checks.iTextHeight);
             EXPECT_DOUBLE_EQ(2.5, d.required.dTextHeight);
             EXPECT_EQ(0, d.checks.iTextWidth);
             EXPECT_EQ(0, d.checks.iTextFont);
         }},
        {L"Hatched", QXFEATURE_TYPE_Hatch, [uors](const QXLIB_SYMBOLOGYDIALOG& d) {
             EXPECT_DOUBLE_EQ(2000 / uors, d.required.dHatchSpacing);
             EXPECT_DOUBLE_EQ(4000 / uors, d.required.dHatchSpacing2);
             EXPECT_EQ(1, d.checks.biHatchSpacing);
         }},
        {L"Bare", QXFEATURE_TYPE_Cell, [](const QXLIB_SYMBOLOGYDIALOG& d) {
             EXPECT_STREQ("Bare", d.cNameA) << "a template without an instance has its name only";
             EXPECT_EQ(0, d.checks.iLevel);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name, c.name + std::wcslen(c.name)));
        ElementTemplateNodeCP node = templateNamed(root, c.name);
        ASSERT_NE(nullptr, node);
        QXLIB_SYMBOLOGYDIALOG settings;
        // Filled with a non-zero pattern so that a member the reader forgets to set shows up. On
        // zeroed memory, checks such as a zero iLevel would pass even if the reader never cleared
        // it.
        std::memset(&settings, 0x5a, sizeof settings);
        EXPECT_EQ(1, fElementTemplate_readTemplate(&settings, node));
        EXPECT_EQ(c.type, settings.iType);
        c.check(settings);
    }
    mdlSystem_closeDesignFile();
}

#if defined(QM_HOST_V8I)
// A usable library is offered, so the 0 and the unchanged table come from the host and not from a
// missing file.
TEST_F(DgnLibImport, TheV8iHostsImportNoTemplates)
{
    hostTesting::pushFileAnswer(templateLibrary("Templates.dgnlib", kTemplates).wstring());
    EXPECT_EQ(0, fElementTemplate_importDgnLib());
    EXPECT_EQ("", addedToRoads());
}
#else
// Covers where the imported tree lands. Top-level templates such as "North arrow" go straight to
// the insertion place, while template groups keep their nesting.
TEST_F(DgnLibImport, TheTemplateTreeBecomesGroupsAndFeaturesAtTheSelection)
{
    struct Case
    {
        const char* label;
        const char* selected;   // null: nothing
        const char* roads;      // ROADS' children
    };
    // "Kerb Dashed" cannot hold children, so the new nodes follow it inside "Kerbs", ahead of that
    // group's closing bracket in the shape; "Centre Line" stays last.
    const Case cases[] = {
        {"nothing selected: the end of the first table", nullptr,
         "Kerbs(Kerb,Kerb Dashed),Centre Line,Roads(Kerb,Inner(Filled cell)),North arrow,Heading,Hatched,Bare"},
        {"a feature that is no group: its group", "Kerb Dashed",
         "Kerbs(Kerb,Kerb Dashed,Roads(Kerb,Inner(Filled cell)),North arrow,Heading,Hatched,Bare),Centre Line"},
    };
    const fs::path path = templateLibrary("Templates.dgnlib", kTemplates);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Rows before tables, as in TearDown, and then fresh tables, so the second case does not
        // find the first one's groups.
        editortables::freeEditorRows();
        editortables::unload(forest);
        editortables::load(forest);
        featureTable_initialise();
        if (c.selected)
            select(c.selected);
        hostTesting::pushFileAnswer(path.wstring());
        EXPECT_NE(0, fElementTemplate_importDgnLib());
        const Feature* roads = forest.head;
        EXPECT_EQ(c.roads, foresttest::chainShape(roads->pFirstChild, roads));
        EXPECT_TRUE(editortables::modified("ROADS"));
        // the features' ids are walk positions again
        int expected = 0;
        // The callback captures nothing, so the counter travels through the void pointer. It is
        // compared before it is raised, which makes the first node's id 0, the next 1, and so on
        // through the walk.
        featureTable_modifyFeatureList(forest.head, [](Feature* node, void* next) {
            EXPECT_EQ(*static_cast<int*>(next), node->iId);
            ++*static_cast<int*>(next);
            return 0;
        }, &expected);
        // Reached through "Roads", because ROADS already has a "Kerb" of its own under "Kerbs" and
        // a search by name could return that one.
        const Feature* kerb = find("Roads")->pFirstChild;
        EXPECT_EQ(QXFEATURE_TYPE_AnyElement, kerb->dialog.iType);
        EXPECT_STREQ("ByLevel,7", kerb->dialog.cColourRangeA);
    }
    EXPECT_TRUE(hostTesting::winMessageBoxes().empty());
}

// Both ways to import nothing return 0, but only the library without templates is checked for a
// message.
TEST_F(DgnLibImport, ALibraryWithoutTemplatesSaysSoAndAddsNothing)
{
    hostTesting::pushFileAnswer(library("Levels only.dgnlib", {}).wstring());
    EXPECT_EQ(0, fElementTemplate_importDgnLib());
    // An ASSERT, because the next line takes element 0 and must not run on an empty list.
    ASSERT_EQ(1u, hostTesting::winMessageBoxes().size());
    const hostTesting::WinMessageBoxRecord& box = hostTesting::winMessageBoxes()[0];
    EXPECT_EQ(L"Element Templates", box.title);
    // Compared to the letter, so any change to this message has to be made here too.
    EXPECT_EQ(L"There is no element templates defined in this file.", box.text);
    EXPECT_EQ("", addedToRoads());

    hostTesting::pushFileAnswer(L"");
    EXPECT_EQ(0, fElementTemplate_importDgnLib()) << "a cancelled chooser";
}
#endif

} // namespace fdgnlibtest

namespace fdgnlibtest {

// Takes the templates from text to the binary form and back, then checks that the text form
// refuses lines that break the tree's rules.
TEST_F(DgnLibImport, TheTemplateTreeIsKeptInBothFormsOfADesignFile)
{
    const fs::path path = templateLibrary("Templates.dgnlib", kTemplates);
    const fs::path text = temp.path() / "again.txt";
    std::string error;
    ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(path.string(), text.string(), &error)) << error;
    std::ifstream in(text);
    std::string lines, line;
    // The first eight letters also match "template-group" and "template-param", so the three line
    // kinds are gathered in file order. getline drops the line end, which is added again for the
    // comparison.
    while (std::getline(in, line))
        if (line.compare(0, 8, "template") == 0)
            lines += line + "\n";
    // An exact comparison: lines added to kTemplates must use the order and number format the
    // converter writes, such as height=2.5, or this fails although the import works.
    EXPECT_EQ(kTemplates, lines);

    struct Bad
    {
        const char* label;
        const char* line;
    };
    // Each line breaks one rule against kTemplates: node 9 does not exist, node 2 is a template
    // and not a group, id 2 is already used, and the known kind is spelled "color".
    const Bad bad[] = {
        {"a parameter of no template", "template-param node=9 kind=color value=1\n"},
        {"a parent that is no group", "template id=9 parent=2 name=\"Under a template\"\n"},
        {"a taken id", "template id=2 parent=0 name=\"Again\"\n"},
        {"an unknown parameter", "template-param node=2 kind=colour value=1\n"},
    };
    for (const Bad& b : bad)
    {
        SCOPED_TRACE(b.label);
        std::ofstream(text, std::ios::app) << b.line;
        EXPECT_NE(SUCCESS, hostTesting::convertDesignFile(text.string(), (temp.path() / "bad.dgn").string(), &error));
        // Writes the text anew from the good library, which removes the bad line. If it stayed,
        // later cases would be refused because of it, whatever their own line did.
        ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile(path.string(), text.string(), &error)) << error;
    }
}

} // namespace fdgnlibtest
