// Features made from CAD files and cell libraries, over the ROADS and BUILDINGS tables with
// the editor open: which symbologies become features, where they land, the drawing scale,
// the naming and matching options of cell libraries, and the refusals.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/roadsAndBuildings.h"
#include "fDesign.h"
#include "featureListBox.h"
#include "featureTables.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "host/testing.h"
#include "host/testingCell.h"
#include "host/testingDgn.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCell.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "qxDialogMsgBox.h"
#include "users.h"

// Checks how drawings and cell libraries are turned into features. The fixture loads the two
// tables, opens the editor and points MS_CELL at a temporary folder. Its helpers write the input,
// either a drawing converted from text or a library built through the host's file calls, and queue
// the answers to dialogs, which must be done before the command that shows them. A test then runs
// an import and reads the children added under ROADS or under the selected group, often importing
// again to see that nothing more is added. The settings it changes are shared through gSettings
// and set back afterwards.
extern "C" const MdlResourceTable mdlAppResources;

namespace fdesigntest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// Built from the source folder set at compile time, so the tests do not depend on the working
// directory.
const fs::path kExamples = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples";

const DialogItemRsc kEditorItems[] = {
    {RTYPE_ListBox, FTEDIALOG_LISTBOX, {5, 5, 200, 160}, L"Features", nullptr, 0, 0, 0, nullptr, 0}};
const DialogBoxRsc kEditor = {FTEDIALOG_ID, L"Feature Table Editor", 0, 0, {0, 0, 300, 200}, kEditorItems, 1};

// Fills the list on the first call and returns the same table afterwards. Both are static because
// the host is handed their addresses.
const MdlResourceTable* resourcesWithEditor()
{
    static std::vector<MdlResourceEntry> entries;
    static MdlResourceTable              table{};
    if (entries.empty())
    {
        bool hasEditor = false;
        for (int i = 0; i < mdlAppResources.count; ++i)
        {
            entries.push_back(mdlAppResources.entries[i]);
            hasEditor |= mdlAppResources.entries[i].type == RTYPE_DialogBox && mdlAppResources.entries[i].id == FTEDIALOG_ID;
        }
        if (!hasEditor)
            entries.push_back({RTYPE_DialogBox, FTEDIALOG_ID, &kEditor, sizeof kEditor});
        // Taken after the last push_back, because a growing vector may move its elements and leave
        // this pointer dangling.
        table = {entries.data(), int(entries.size())};
    }
    return &table;
}

// A drawing in text form: the levels of the end-to-end drawing (FOO is 69) and one 3-D
// model holding the element lines given.
std::string drawingText(const std::vector<std::string>& elements)
{
    // Elements refer to a level by its id, here 64, 65 or 69, not by its code. With 10 UORs to the
    // millimetre and 1000 millimetres to the metre, a metre is 10000 UORs, so a text height of
    // 30000 is 3 metres. The header lines come first, as the elements use the levels and the model
    // they define.
    std::string text =
        "dgn-text 1\n"
        "file next-id=100 default-model=0 three-d=1 created=134418437240000000 last-saved=134418437240000000\n"
        "level id=64 code=0 name=\"Default\" description=\"\" color=0 style=0 weight=0 displayed=1 used=0 view-off=0\n"
        "level id=65 code=10 name=\"KERB\" description=\"\" color=0 style=0 weight=0 displayed=1 used=1 view-off=0\n"
        "level id=69 code=14 name=\"FOO\" description=\"\" color=0 style=0 weight=0 displayed=1 used=1 view-off=0\n"
        "model id=0 name=\"Default\" description=\"\" type=0 cell=0 three-d=1\n"
        "units master=\"m\" sub=\"mm\" uor-per-sub=10 sub-per-master=1000 origin=0,0,0 precision=104 annotation=0 "
        "annotation-scale=1\n";
    for (const std::string& e : elements)
        text += e + "\n";
    return text;
}

// a line on FOO of that colour
std::string fooLine(int id, int colour)
{
    // Just the id and the colour vary, so two lines of the same colour have the same symbology
    // although they are different elements.
    return "element type=3 flags=0x1000 level=69 id=" + std::to_string(id) +
           " time=1797370124256 ggroup=0 props=0x800 style=0 weight=0 color=" + std::to_string(colour) +
           " range=0,0,0,1000,0,0 points=0,0,0;1000,0,0";
}

// a text of height 30000 UORs and a cell at scale 2, both on FOO
const std::vector<std::string> kSizedElements = {
    "element type=17 flags=0x1000 level=69 id=1 time=1797370124259 ggroup=0 props=0x800 style=0 weight=0 color=0 "
    "range=5,5,0,140005,30005,0 origin=5,5,0 font=0 width=20000 height=30000 rotation=1,0,0,0 just=2 text=\"Main St\"",
    "element type=2 flags=0x1000 level=69 id=2 time=1797370124258 ggroup=0 props=0x800 style=0 weight=0 color=0 "
    "range=0,0,0,2000,0,0 name=\"GATE\" origin=0,0,0 scale=2 rotation=1,0,0,0 {",
    "    element type=3 flags=0x1000 level=69 id=3 time=1797370124258 ggroup=0 props=0x800 style=0 weight=0 color=0 "
    "range=0,0,0,2000,0,0 points=0,0,0;2000,0,0",
    "}"};

// a cell model of a library: name, cell type (CELLTYPE_*) and description
struct CellSpec
{
    const wchar_t* name;
    int            cellType;
    const wchar_t* description;
};

// Works through the process-wide gSettings and the host's queues, so what a test leaves behind
// would reach the next one; SetUp and TearDown must stay paired.
class DesignImport : public ::testing::Test, protected qmlog::LogFolder
{
protected:
    static inline MdlDescP app = nullptr;

    static void SetUpTestSuite()
    {
        // The application is attached once and kept for the tests that follow.
        if (!app)
        {
            app = hostTesting::attachApplication(L"FDESIGNTEST", resourcesWithEditor());
            mainHooks_publishHooks();
        }
    }
    void SetUp() override
    {
        // Comes first, as the cells folder below lies inside the temporary folder this opens.
        openLogFolder();
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        hostTesting::clearEvents();
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        savedScale = gSettings.dialog.tools.drawingScale;
        // The element types are copied away and replaced by the defaults, so the outcome does not
        // hang on what was set before. The byte count comes from the saved array, so both global
        // arrays must have at least that size.
        std::memcpy(savedTypes, gSettings.supportedElementTypes, sizeof savedTypes);
        std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes, sizeof savedTypes);
        editortables::load(forest);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;
        gSettings.lastImportFile[0] = 0;
        cells = temp->path() / "cells";
        fs::create_directories(cells);
        // The folder exists before the variable names it. Libraries written here count as found
        // along the cell path; those written elsewhere bring up the question about their name.
        define(L"MS_CELL", cells.wstring() + L"/");
        // The tables and the login are in place before the editor opens, and the list is
        // initialised after that. If the dialog fails to open, TearDown still runs.
        ASSERT_NE(nullptr, mdlDialog_open(0, FTEDIALOG_ID));
        featureTable_initialise();
    }
    void TearDown() override
    {
        // The rows are freed while the dialog is still there; it is closed afterwards.
        editortables::freeEditorRows();
        if (MSDialog* db = mdlDialog_find(FTEDIALOG_ID, nullptr))
            mdlWindow_close(db, 0);
        hostTesting::clearScript();
        // Answers a test queued but did not use must not reach the next test.
        hostTesting::clearAnswers();
        // The libraries lie in the temporary folder, so the host lets go of them before
        // closeLogFolder.
        hostTesting::closeCellLibraries();
        gSettings.lastImportFile[0] = 0;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.graphicsMode = false;
        gSettings.dialog.tools.drawingScale = savedScale;
        std::memcpy(gSettings.supportedElementTypes, savedTypes, sizeof savedTypes);
        editortables::unload(forest);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        closeLogFolder();
    }

    // Gives a test fresh tables between two imports while the dialog stays open: the rows go
    // first, then the old forest, then the new one is loaded and listed. Feature pointers taken
    // before this call are no longer valid, so values needed later must be copied first, and a
    // selection has to be made after it.
    void reloadTables()
    {
        editortables::freeEditorRows();
        editortables::unload(forest);
        editortables::load(forest);
        featureTable_initialise();
    }

    // the design file of a text form written into the test's folder
    fs::path drawing(const std::string& name, const std::string& text)
    {
        const fs::path textPath = temp->path() / (name + ".txt"), path = temp->path() / name;
        // The temporary stream closes at the end of the statement, so the conversion reads a
        // complete file.
        std::ofstream(textPath) << text;
        std::string error;
        // An EXPECT, since a fatal assertion cannot be used in a function that returns a value.
        EXPECT_EQ(0, hostTesting::convertDesignFile(textPath.string(), path.string(), &error)) << error;
        return path;
    }

    // a V8 library: its default model is no cell, each spec a cell model holding a line string
    void writeLibrary(const fs::path& path, const std::vector<CellSpec>& specs)
    {
        // Called with no specs, this leaves a library holding just its default model, which is how
        // a library without cells is made. A failed ASSERT ends this helper but not the test that
        // called it.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        for (const CellSpec& s : specs)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, s.name, MODELTYPE_Normal, true, true));
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            ModelInfo info;
            // The model's information is read, changed in two fields and written back, so that the
            // other fields keep their values.
            ASSERT_EQ(SUCCESS, mdlModelRef_getModelInfo(&info, ref));
            std::wcsncpy(info.description, s.description, 511);
            info.cellType = s.cellType;
            ASSERT_EQ(SUCCESS, mdlModelRef_setModelInfo(ref, &info));
            DPoint3d pts[3] = {{0, 0, 0}, {10, 0, 0}, {10, 5, 0}};
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlLineString_create(&el, nullptr, pts, 3));
            // The call returns the new element's file position; 0 means it was not added.
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        // Freed after the save, so that the import opens the library from disk.
        mdlDgnFileObj_free(&f);
    }

    // an old-format library: its cells are cell-library headers (type 1) in the default model
    void writeOldLibrary(const fs::path& path, const std::vector<const wchar_t*>& names)
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        DgnModelRefP ref = nullptr;
        // All cells of an old library share the default model, whereas the newer form has a model
        // for each cell.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, mdlDgnFileObj_getDefaultModelId(f)));
        const DPoint3d origin{0, 0, 0};
        for (const wchar_t* name : names)
        {
            MSElement el;
            ASSERT_EQ(SUCCESS, mdlCell_create(&el, name, &origin, false));
            // mdlCell_create makes an ordinary cell header; changing the type turns it into a
            // library's cell header, which is what the old format is read by.
            el.ehdr.type = CELL_LIB_ELM;
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        // Saves over the same path in the V7 format, replacing the file created above.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_saveAs(f, path.wstring().c_str(), DGNFILE_FORMAT_V7));
        mdlDgnFileObj_free(&f);
    }

    std::string shape() const { return foresttest::chainShape(forest.head); }
    Feature* find(const char* name) const { return editortables::find(forest.head, name); }
    // ROADS is the head of the chain and BUILDINGS its next sibling.
    Feature* roads() const { return forest.head; }
    // the features after the ROADS table's own (Kerbs and Centre Line)
    std::vector<Feature*> addedToRoads() const
    {
        // Steps over the first two children by position, so it relies on new features being added
        // at the end. With Kerbs, Centre Line and X it returns X. Features added inside Kerbs are
        // not seen here; childrenOf finds those.
        std::vector<Feature*> out;
        int index = 0;
        for (Feature* n = roads()->pFirstChild; n; n = n->pNext)
            if (index++ >= 2)
                out.push_back(n);
        return out;
    }
    std::vector<Feature*> childrenOf(Feature* group) const
    {
        // Direct children, in chain order; deeper levels are not followed.
        std::vector<Feature*> out;
        for (Feature* n = group->pFirstChild; n; n = n->pNext)
            out.push_back(n);
        return out;
    }

    // the product's radio box answered by a user; its title and message kept in asked
    void answerRadio(int button, int radio, bool toggle)
    {
        // Queues one answer for one box, so a command showing two boxes needs two calls, made in
        // the order the boxes appear. The step runs after this function has returned, which is why
        // the arguments are captured by value.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxRadio, [=, this](MSDialog* db) {
            MSWChar title[256] = L"";
            mdlWindow_titleGet(title, 256, db);
            const MSWChar* message = QXLIB_DIALOG_msgBoxState.message;
            // Title and message are copied into strings while the box is open. A box without a
            // message is recorded with an empty text.
            asked.emplace_back(title, message ? message : L"");
            // The radio number counts from 0 and is added to the first button's id, so 1 picks the
            // second choice.
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + radio,
                                      L"1");
            // Set both ways, so the box's own default for the toggle does not matter.
            hostTesting::setItemValue(QXLIB_DIALOGID_MsgBoxRadio, RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1,
                                      toggle ? L"1" : L"0");
            // Pressing a button is what ends the box; any value other than OK presses Cancel.
            hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxRadio,
                                     button == ACTIONBUTTON_OK ? QXLIB_ITEMID_MsgBoxOK : QXLIB_ITEMID_MsgBoxCancel);
        });
    }

    // Title and message of the boxes answered, in order. It grows over the whole test, as
    // reloadTables does not empty it.
    std::vector<std::pair<std::wstring, std::wstring>> asked;
    Forest forest;
    Feature* savedForest = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
    DICTIONARY_SETTINGS_DRAWINGSCALE savedScale{};
    Int32 savedTypes[QX_SUPPORTED_ELEMENT_TYPES]{};
    fs::path cells;
};

const char* const kTables = "ROADS(Kerbs(Kerb,Kerb Dashed),Centre Line),BUILDINGS(Door,Label)";

// The end-to-end drawing against its own tables: only the symbologies no feature covers
// become features, and a second import finds them covered.
TEST_F(DesignImport, OnlyUncoveredSymbologiesBecomeFeaturesOnce)
{
    const fs::path path = drawing("mainroad.dgn", [] {
        std::ifstream in(kExamples / "mainroad.dgn.txt");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }());
    ASSERT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, path.wstring().c_str()));

    // the door cell "door_1" is no "DOOR*": names compare with case
    const std::vector<Feature*> added = addedToRoads();
    // The order counts below: the features stand in the order the import added them, a line, a
    // cell and a shape.
    ASSERT_EQ(3u, added.size()) << shape();
    EXPECT_EQ(QXFEATURE_TYPE_Linear, added[0]->dialog.iType);
    EXPECT_STREQ("KERB", added[0]->dialog.required.cLevelNameA);
    EXPECT_EQ(4u, added[0]->dialog.required.iWeight);
    EXPECT_EQ(QXFEATURE_TYPE_Cell, added[1]->dialog.iType);
    EXPECT_STREQ("door_1", added[1]->dialog.required.cCellNameA);
    EXPECT_EQ(QXFEATURE_TYPE_Shape, added[2]->dialog.iType);
    EXPECT_STREQ("FOO", added[2]->dialog.required.cLevelNameA);
    for (Feature* f : added)
    {
        // The import marks names it made up itself, which sets them apart from names given by a
        // user or a library.
        EXPECT_TRUE(f->iFlags & QXFEATURE_FLAG_AutoNamed);
        EXPECT_NE('\0', f->dialog.cKeyinA[0]) << "the key-in text is built";
    }
    EXPECT_STREQ("BUILDINGS", roads()->pNext->dialog.cNameA);
    EXPECT_EQ(2u, childrenOf(roads()->pNext).size()) << "Door and Label matched their elements";

    // The features made by the first import must cover their own elements, so the shape stays the
    // same the second time.
    const std::string once = shape();
    ASSERT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, path.wstring().c_str()));
    EXPECT_EQ(once, shape());
}

// A checked attribute that differs makes a feature of its own; the same symbology again does
// not; a selected group takes the new features.
TEST_F(DesignImport, EachDistinctSymbologyOnceUnderTheSelection)
{
    struct Case
    {
        const char*      label;
        const char*      selected;   // null: nothing selected
        std::vector<int> colours;
        std::vector<unsigned> expected;
    };
    // In the first case the third line finds colour 1 covered by the feature the first line made,
    // so 1, 2, 1 gives two features. The last case repeats colours 1 and 2 with a group selected,
    // and expects them inside it.
    const Case cases[] = {
        {"two colours, the first again", nullptr, {1, 2, 1}, {1, 2}},
        {"one colour three times", nullptr, {5, 5, 5}, {5}},
        {"into the selected group", "Kerbs", {1, 2}, {1, 2}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Without fresh tables the features of an earlier case would cover the same colours, and
        // the later case would add nothing.
        reloadTables();
        std::vector<std::string> lines;
        for (size_t i = 0; i < c.colours.size(); ++i)
            lines.push_back(fooLine(int(i) + 1, c.colours[i]));
        const fs::path path = drawing("lines.dgn", drawingText(lines));
        // Selected after the reload, which replaces the features and the rows.
        if (c.selected)
            editortables::select(forest.head, c.selected);
        ASSERT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, path.wstring().c_str()));
        std::vector<Feature*> added = addedToRoads();
        if (c.selected)
        {
            added = childrenOf(find(c.selected));
            // Kerb and Kerb Dashed stand first, and the new features follow them.
            added.erase(added.begin(), added.begin() + 2);   // the group's own two kerbs
        }
        std::vector<unsigned> colours;
        // Collected in chain order, so the comparison checks the order as well as the number.
        for (Feature* f : added)
            colours.push_back(f->dialog.required.iColour);
        EXPECT_EQ(c.expected, colours) << shape();
    }
}

// With the drawing scale in use, the features hold the sizes at scale 1, so the elements
// drawn at that scale match them on the next import.
TEST_F(DesignImport, TheDrawingScaleIsTakenOutOfTheNewSizes)
{
    const fs::path path = drawing("sized.dgn", drawingText(kSizedElements));
    // The first import, with the scale off, supplies the sizes the scaled import is measured
    // against.
    gSettings.dialog.tools.drawingScale.UseScale = false;
    ASSERT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, path.wstring().c_str()));
    std::vector<Feature*> plain = addedToRoads();
    ASSERT_EQ(2u, plain.size()) << shape();
    // Copied as numbers, because reloadTables makes the pointers in plain invalid.
    const double textHeight = plain[0]->dialog.required.dTextHeight;
    const double cellScale = plain[1]->dialog.required.scale.x;
    EXPECT_EQ(QXFEATURE_TYPE_Text, plain[0]->dialog.iType);
    EXPECT_EQ(QXFEATURE_TYPE_Cell, plain[1]->dialog.iType);
    EXPECT_GT(textHeight, 0);

    reloadTables();
    gSettings.dialog.tools.drawingScale.UseScale = true;
    // TearDown puts the saved scale back, so the change ends with this test.
    gSettings.dialog.tools.drawingScale.ActiveScale = 2;
    ASSERT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, path.wstring().c_str()));
    std::vector<Feature*> scaled = addedToRoads();
    ASSERT_EQ(2u, scaled.size()) << shape();
    // Sizes are divided by the active scale: at 2, a height of 3 is stored as 1.5. The cell's
    // scale factor is treated the same way.
    EXPECT_DOUBLE_EQ(textHeight / 2, scaled[0]->dialog.required.dTextHeight);
    EXPECT_DOUBLE_EQ(cellScale / 2, scaled[1]->dialog.required.scale.x);

    const std::string once = shape();
    // The scale is still on. The stored sizes have to be multiplied by it again when matching, or
    // the elements would look uncovered and be added a second time.
    ASSERT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, path.wstring().c_str()));
    EXPECT_EQ(once, shape());
}

// A file that does not open as a design file (a DWG: the host's conversion is not here)
// says so and adds nothing; a null path or record does nothing.
TEST_F(DesignImport, AFileThatDoesNotOpenIsReportedAndAddsNothing)
{
    const fs::path dwg = temp->path() / "site.dwg";
    std::ofstream(dwg) << "AC1032 not a design file";
    // The text is no drawing in spite of its extension, so the open fails and the message names
    // the full path.
    EXPECT_EQ(QX_ERROR, fDesign_readDesignFile(&gSettings, dwg.wstring().c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-97, box.id);
    EXPECT_EQ(L"ERROR: '" + dwg.wstring() + L"' is not a valid MicroStation design file.", box.text);
    EXPECT_EQ(kTables, shape());

    // A missing path or missing settings count as success with nothing to do, which is why the
    // number of boxes is still 1.
    EXPECT_EQ(QX_SUCCESS, fDesign_readDesignFile(&gSettings, nullptr));
    EXPECT_EQ(QX_SUCCESS, fDesign_readDesignFile(nullptr, dwg.wstring().c_str()));
    EXPECT_EQ(1u, hostTesting::messageBoxes().size());
}

// One feature a cell: the names each naming method gives, the cell type checks, and the old
// library format, whose headers always give default names.
TEST_F(DesignImport, CellLibrariesGiveAFeaturePerCell)
{
    const fs::path v8 = cells / "site.cel", old = cells / "old.cel";
    // The two cells differ in type, and the second has no description, which shows how an empty
    // one is handled when naming.
    writeLibrary(v8, {{L"NORTH", CELLTYPE_Graphic, L"North arrow"}, {L"PT", CELLTYPE_Point, L""}});
    writeOldLibrary(old, {L"OLDA", L"OLDB"});
    struct Case
    {
        const char*              label;
        fs::path                 library;
        int                      naming;
        std::vector<std::string> names;   // empty: default names, auto-named
    };
    // NORTH has a description and becomes "NORTH: North arrow"; PT has none and stays "PT",
    // without the colon. The old library ignores the request for cell names and falls back to
    // default ones, so its list is empty too.
    const Case cases[] = {
        {"cell name only", v8, FDESIGN_NAMING_CellName, {"NORTH", "PT"}},
        {"cell name and description", v8, FDESIGN_NAMING_CellDescription, {"NORTH: North arrow", "PT"}},
        {"default naming", v8, FDESIGN_NAMING_Default, {}},
        {"old library under cell name only", old, FDESIGN_NAMING_CellName, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Three cases read the same library, whose cells would otherwise be covered already.
        reloadTables();
        ASSERT_EQ(QX_SUCCESS,
                  fDesign_readCellLibrary(&gSettings, c.library.wstring().c_str(), 0, -1, false, c.naming, false));
        const std::vector<Feature*> added = addedToRoads();
        ASSERT_EQ(2u, added.size()) << shape();
        // Decides which cell names to expect and whether the type checks apply.
        const bool isOld = c.library == old;
        for (size_t i = 0; i < added.size(); ++i)
        {
            const QXLIB_SYMBOLOGYDIALOG& d = added[i]->dialog;
            EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
            EXPECT_EQ(CELL_HEADER_ELM, d.required.iElementType);
            // The cells come in the order they were written, so the index picks the name.
            EXPECT_STREQ(isOld ? (i ? "OLDB" : "OLDA") : (i ? "PT" : "NORTH"), d.required.cCellNameA);
            if (c.names.empty())
            {
                EXPECT_TRUE(added[i]->iFlags & QXFEATURE_FLAG_AutoNamed);
                EXPECT_NE('\0', d.cNameA[0]);
                // A default name must be present but differ from the cell's own name.
                EXPECT_STRNE(d.required.cCellNameA, d.cNameA);
            }
            else
            {
                EXPECT_FALSE(added[i]->iFlags & QXFEATURE_FLAG_AutoNamed);
                EXPECT_EQ(c.names[i], d.cNameA);
            }
            // The checks on cell name and cell type are looked at for the newer format alone.
            if (!isOld)
            {
                EXPECT_EQ(1, d.checks.iCellName);
                EXPECT_EQ(1, d.checks.iCellType);
                EXPECT_EQ(i ? 0 : 1, d.required.iGraphicCell) << "NORTH is a graphic cell, PT a point cell";
                // Both match options were passed as false, so the library takes no part in
                // matching.
                EXPECT_EQ(0, d.checks.iCellLibrary);
            }
        }
    }
}

// Matching on the library and on its definition set the library checks; a library without
// cells, or a file that is no library, adds nothing.
TEST_F(DesignImport, CellLibraryChecksAndRefusals)
{
    const fs::path v8 = cells / "site.cel", empty = cells / "empty.cel", bad = cells / "bad.cel";
    writeLibrary(v8, {{L"NORTH", CELLTYPE_Graphic, L""}});
    // No specs: a valid file with no cell in it.
    writeLibrary(empty, {});
    std::ofstream(bad) << "no cells here";

    // Both match options are on here, which sets the library check and the checksum check
    // together.
    ASSERT_EQ(QX_SUCCESS, fDesign_readCellLibrary(&gSettings, v8.wstring().c_str(), 0, -1, true,
                                                  FDESIGN_NAMING_CellName, true));
    const std::vector<Feature*> added = addedToRoads();
    ASSERT_EQ(1u, added.size());
    const QXLIB_SYMBOLOGYDIALOG& d = added[0]->dialog;
    EXPECT_EQ(1, d.checks.iCellLibrary);
    EXPECT_STREQ("site.cel", d.required.cCellLibraryA) << "found along MS_CELL: its bare name";
    EXPECT_EQ(1, d.checks.iCellLibraryChecksum);

    const std::string before = shape();
    // A library without cells and an empty path return an error without showing a box; a file that
    // cannot be read as a library, below, does show one.
    EXPECT_EQ(QX_ERROR, fDesign_readCellLibrary(&gSettings, empty.wstring().c_str(), 0, -1, false, 0, false));
    EXPECT_EQ(QX_ERROR, fDesign_readCellLibrary(&gSettings, L"", 0, -1, false, 0, false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    EXPECT_EQ(QX_ERROR, fDesign_readCellLibrary(&gSettings, bad.wstring().c_str(), 0, -1, false, 0, false));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring text = hostTesting::messageBoxes()[0].text;
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    // The beginning and the end of the message are compared and the words between them left open.
    EXPECT_EQ(0u, text.find(L"This file is not a valid ")) << hostTesting::toUtf8(text);
    EXPECT_NE(std::wstring::npos, text.find(L" cell library:\n\n '" + bad.wstring() + L"'"));
    EXPECT_EQ(before, shape());
}

// The command: a library named by the argument is read a feature a cell at once; chosen
// libraries read one feature a library give a Cell feature that chooses among the cells.
TEST_F(DesignImport, TheCommandReadsAnArgumentOrTheChosenLibraries)
{
    const fs::path north = cells / "northlib.cel";
    writeLibrary(north, {{L"NORTH", CELLTYPE_Graphic, L""}, {L"SOUTH", CELLTYPE_Graphic, L""}});

    // With a path given, no file chooser or option box is needed: the two cells become two
    // features straight away.
    EXPECT_EQ(QX_SUCCESS, fDesign_importCellLibraries(north.wstring().c_str()));
    EXPECT_EQ(2u, addedToRoads().size());
    EXPECT_EQ(fs::path(gSettings.lastImportFile), north);
    EXPECT_TRUE(editortables::modified("ROADS"));
    EXPECT_TRUE(asked.empty()) << "nothing asked";

    reloadTables();
    // The three answers are queued in the order the command asks: the files, the import options,
    // the naming.
    hostTesting::pushFileListAnswer({north.wstring()});
    answerRadio(ACTIONBUTTON_OK, 1, true);    // one feature per library, match on the library
    answerRadio(ACTIONBUTTON_OK, 1, false);   // the library's name only
    fDesign_importCellLibraries(nullptr);
    const std::vector<Feature*> added = addedToRoads();
    // The library holds two cells, yet one feature stands for it.
    ASSERT_EQ(1u, added.size()) << shape();
    const QXLIB_SYMBOLOGYDIALOG& d = added[0]->dialog;
    // The feature takes the file name without its extension, while the library field further down
    // keeps it.
    EXPECT_STREQ("northlib", d.cNameA);
    EXPECT_FALSE(added[0]->iFlags & QXFEATURE_FLAG_AutoNamed);
    EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
    EXPECT_EQ(1, d.checks.iCellLibrary);
    EXPECT_EQ(2, d.biChooseCellMode);
    // Matching on the library's name does not bring in the checksum check.
    EXPECT_EQ(0, d.checks.iCellLibraryChecksum);
    EXPECT_STREQ("northlib.cel", d.required.cCellLibraryA);
    EXPECT_TRUE(editortables::modified("ROADS"));
    // The first command asked nothing, so these two entries belong to the second.
    ASSERT_EQ(2u, asked.size());
    EXPECT_EQ(L"Cell Import Options", asked[0].first);
    EXPECT_EQ(L"Feature Naming Options", asked[1].first);
    // Joining an empty part adds the closing separator. Paths compare part by part, so the folder
    // without it would not be equal to the chooser's.
    EXPECT_EQ(fs::path(hostTesting::lastFileChooser().defaultDir), cells / "");

    // cancelling the options imports nothing
    reloadTables();
    hostTesting::pushFileListAnswer({north.wstring()});
    // One answer is enough, as cancelling the first box ends the command before the naming box.
    answerRadio(ACTIONBUTTON_CANCEL, 1, true);
    EXPECT_EQ(QX_ERROR, fDesign_importCellLibraries(nullptr));
    EXPECT_EQ(kTables, shape());
}

// Libraries outside MS_CELL: the question, its short or full name, and "Do not show me
// again." holding for the rest of that command only.
TEST_F(DesignImport, LibrariesOutsideTheCellPathAskOncePerCommand)
{
    // A sibling of the cells folder, so nothing in it is found along MS_CELL.
    const fs::path elsewhere = temp->path() / "elsewhere";
    fs::create_directories(elsewhere);
    const fs::path a = elsewhere / "a.cel", b = elsewhere / "b.cel";
    writeLibrary(a, {{L"A1", CELLTYPE_Graphic, L""}});
    writeLibrary(b, {{L"B1", CELLTYPE_Graphic, L""}});
    // Queues what comes before the question about the library's place: the files, one feature per
    // library, default naming. A test adds its answer to the question afterwards, so that it comes
    // last. Clearing the record makes the count of questions start from zero for this command.
    auto choose = [&](std::vector<std::wstring> chosen) {
        asked.clear();
        hostTesting::pushFileListAnswer(chosen);
        answerRadio(ACTIONBUTTON_OK, 1, true);    // one feature per library
        answerRadio(ACTIONBUTTON_OK, 0, false);   // default naming
    };
    // The option boxes are recorded in the same list, so the question is picked out by its title.
    auto questions = [this] {
        std::vector<std::wstring> texts;
        for (const auto& [title, text] : asked)
            if (title == L"Cell Library Import")
                texts.push_back(text);
        return texts;
    };

    choose({a.wstring(), b.wstring()});
    // Two libraries but one answer: the toggle keeps the question from coming up for b.cel, and
    // the short name chosen for a.cel is used for it too.
    answerRadio(ACTIONBUTTON_OK, 0, true);   // the shortened name, do not show me again
    fDesign_importCellLibraries(nullptr);
    std::vector<Feature*> added = addedToRoads();
    ASSERT_EQ(2u, added.size()) << shape();
    EXPECT_STREQ("a.cel", added[0]->dialog.required.cCellLibraryA);
    EXPECT_STREQ("b.cel", added[1]->dialog.required.cCellLibraryA);
    EXPECT_TRUE(added[0]->iFlags & QXFEATURE_FLAG_AutoNamed);
    // One question for two libraries shows that the toggle took effect.
    ASSERT_EQ(1u, questions().size());
    EXPECT_EQ(0u, questions()[0].find(L"The cell library 'a.cel' was not found in the current cell search path"));

    // the next command asks again; the full path is kept
    reloadTables();
    choose({b.wstring()});
    // The second choice keeps the full path, with the toggle left off.
    answerRadio(ACTIONBUTTON_OK, 1, false);
    fDesign_importCellLibraries(nullptr);
    added = addedToRoads();
    ASSERT_EQ(1u, added.size());
    // Asked again, so the toggle of the previous command was not carried over.
    EXPECT_EQ(1u, questions().size());
    EXPECT_EQ(fs::path(added[0]->dialog.required.cCellLibraryA), b);

    // cancelling the question ends the command
    reloadTables();
    choose({a.wstring(), b.wstring()});
    // Cancelling at a.cel also stops b.cel, so no feature is added and no second question appears.
    answerRadio(ACTIONBUTTON_CANCEL, 0, false);
    fDesign_importCellLibraries(nullptr);
    EXPECT_EQ(kTables, shape());
    EXPECT_EQ(1u, questions().size());
}

} // namespace fdesigntest
