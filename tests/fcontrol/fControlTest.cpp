// The control-file import over the ROADS and BUILDINGS tables: what each kind of line
// becomes, where the features land, and what the command reports.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/tempFolder.h"
#include "fControl.h"
#include "featureTables.h"
#include "fileImport.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "users.h"

namespace fcontroltest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// Logged in with the edit right, both tables loaded, the editor closed (the features go to
// the end of ROADS); the active drawing has the level WALL-EXT (code 12) and font 3.
class ControlImport : public ::testing::Test
{
protected:
    // Holds the drawing made in SetUp and the control file that write() produces.
    qmtest::TempFolder temp;
    Forest             forest;
    // These three keep the global settings that SetUp changes, so that TearDown can put them back
    // for other tests.
    Feature*           savedForest = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;
    UInt8              savedShapesAsLinear = 0;

    // The order matters: the drawing must be active before a level can be added to its active
    // model, and the old settings are saved before the tables are loaded.
    void SetUp() override
    {
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        LevelId id = 0;
        // Gives level code 12 a name to resolve to. The wall line below uses that code and expects
        // WALL-EXT.
        ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"WALL-EXT", 12, &id));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        savedShapesAsLinear = gSettings.config.bCheckShapesAsLinear;
        // Off, so that element type 6 makes a Shape feature and not a linear one.
        gSettings.config.bCheckShapesAsLinear = 0;
        editortables::load(forest);
        gSettings.login.bDisciplineLoggedIn = true;
        // The import is refused without this right, as the last test shows by clearing it.
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
    }
    // Undoes SetUp: the tables are unloaded before the old pointers are restored, and the drawing
    // is closed last. The last import path is cleared too, because a successful import writes it.
    void TearDown() override
    {
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.config.bCheckShapesAsLinear = savedShapesAsLinear;
        gSettings.lastImportFile[0] = 0;
        editortables::unload(forest);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        mdlSystem_closeDesignFile();
    }

    // Uses the same file name each time, so a new text replaces the one before.
    fs::path write(const std::string& text)
    {
        const fs::path path = temp.path() / "rules.ctl";
        // Binary mode keeps the line ends as written in the test. The stream is a temporary, so it
        // is closed and the file complete before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    int import(const std::string& text) { return fControl_importControlFile(write(text).wstring().c_str()); }

public:
    // Public because the check functions in the table call it through a ControlImport reference
    // from inside the derived test class, where a protected member could not be reached.
    Feature* find(const char* name) const { return editortables::find(forest.head, name); }

protected:
    // ROADS as it stands after its own Kerbs and Centre Line
    std::string addedToRoads() const
    {
        // The imported features are appended to ROADS, the first table in the forest, so its chain
        // should begin with the features it was loaded with.
        const Feature* roads = forest.head;
        const std::string own = "Kerbs(Kerb,Kerb Dashed),Centre Line";
        const std::string all = foresttest::chainShape(roads->pFirstChild, roads);
        // Cuts the table's own features and the comma after them: "Kerbs(Kerb,Kerb Dashed),Centre
        // Line,Walls" gives "Walls". When nothing was added, min() keeps the start at the end of
        // the text, where substr gives an empty string instead of throwing. If the beginning
        // itself has changed, the whole chain comes back behind a "!", so the comparison fails and
        // shows it.
        return all.compare(0, own.size(), own) == 0 ? all.substr(std::min(all.size(), own.size() + 1)) : "!" + all;
    }
};

// Looks for a part of the key-in, so whatever else the import puts around it does not matter.
bool keyinHas(const Feature* f, const char* text)
{
    return std::strstr(f->dialog.cKeyinA, text) != nullptr;
}

// Turns the array of ticks into the ticked numbers in rising order, so a test can compare them
// with a short list.
std::vector<int> elementTypes(const Feature* f)
{
    std::vector<int> types;
    for (int t = 0; t < QXFEATURE_ELMTYPES; ++t)
        if (f->dialog.checks.iElmTypes[t])
            types.push_back(t);
    return types;
}

// Imports one text per row into freshly loaded tables and compares the resulting chain, then lets
// the row's own check look at the dialog fields.
TEST_F(ControlImport, EachKindOfLineBecomesItsGroupOrFeature)
{
    struct Case
    {
        const char*                          label;
        std::string                          text;
        std::string                          shape;   // what follows Centre Line in ROADS
        // May be left null when the chain alone says enough, as in the last two rows.
        std::function<void(ControlImport&)>  check;
    };
    // In the nested row, the block from +START_X to +end_x drops the feature SKIP01 but still
    // creates the group Kept, and the end matches its start despite the different case. Closing
    // brackets lead back to the group outside, so AFTER01 lands in Outer and TOP01 beside it.
    const Case cases[] = {
        {"a group, its comment cut", "(Walls ; comment\n)\n", "Walls", [](ControlImport& t) {
             EXPECT_TRUE(feature_isGroup(t.find("Walls")));
         }},
        {"a linear feature with its symbology and one element type",
         "WALL01,u=12,3,2,0,,,,,,4,,,,,,:External wall\n", "External wall", [](ControlImport& t) {
             // Found by the description after the colon, which replaces the code WALL01 as the
             // name. Lines without a description keep their code.
             const Feature* f = t.find("External wall");
             const QXLIB_SYMBOLOGYDIALOG& d = f->dialog;
             EXPECT_EQ(QXFEATURE_TYPE_Linear, d.iType);
             EXPECT_STREQ("WALL-EXT", d.required.cLevelNameA);
             EXPECT_EQ(1, d.checks.iLevel);
             EXPECT_EQ(3u, d.required.iColour);
             EXPECT_EQ(1, d.checks.iColour);
             EXPECT_EQ(2u, d.required.iWeight);
             EXPECT_EQ(1, d.checks.iWeight);
             EXPECT_STREQ("0", d.required.cLineStyleA);
             EXPECT_EQ(1, d.checks.iStyle);
             // A plain number in the element type field ticks that type alone. Compare the "+6"
             // row, where several stay ticked.
             EXPECT_EQ(std::vector<int>{4}, elementTypes(f));
             EXPECT_EQ(0u, f->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
         }},
        {"a fitted text", "TXT01,10,1,0,0,,,3,2.5,2.0,17F\n", "TXT01", [](ControlImport& t) {
             const Feature* f = t.find("TXT01");
             const QXLIB_SYMBOLOGYDIALOG& d = f->dialog;
             EXPECT_EQ(QXFEATURE_TYPE_Text, d.iType);
             // Font number 3 from the line is resolved through the drawing's font table, where
             // SetUp entered Engineering.
             EXPECT_STREQ("Engineering", d.required.cFontNameA);
             EXPECT_EQ(1, d.checks.iTextFont);
             EXPECT_DOUBLE_EQ(2.5, d.required.dTextHeight);
             EXPECT_DOUBLE_EQ(2.0, d.required.dTextWidth);
             EXPECT_EQ(1, d.checks.iTextHeight);
             EXPECT_EQ(1, d.checks.iTextWidth);
             // The F in 17F selects the fitted placement, while the number before it still ticks
             // element type 17.
             EXPECT_TRUE(keyinHas(f, "place dialogtext fitted")) << d.cKeyinA;
             EXPECT_EQ(std::vector<int>{17}, elementTypes(f));
         }},
        {"a relative cell", "CEL01,5,2,1,0,NORTH,1.0,,,,2P\n", "CEL01", [](ControlImport& t) {
             const Feature* f = t.find("CEL01");
             const QXLIB_SYMBOLOGYDIALOG& d = f->dialog;
             EXPECT_EQ(QXFEATURE_TYPE_Cell, d.iType);
             EXPECT_STREQ("NORTH", d.required.cCellNameA);
             EXPECT_EQ(1, d.checks.iCellName);
             EXPECT_DOUBLE_EQ(1.0, d.required.scale.x);
             EXPECT_DOUBLE_EQ(1.0, d.required.scale.y);
             EXPECT_DOUBLE_EQ(1.0, d.required.scale.z);
             // The line holds a single scale, 1.0, which fills x, y and z and switches on a check
             // for each, so the three add up to 3.
             EXPECT_EQ(3, d.checks.iCellXScale + d.checks.iCellYScale + d.checks.iCellZScale);
             // The P in 2P selects the relative placement.
             EXPECT_TRUE(keyinHas(f, "place cell relative")) << d.cKeyinA;
         }},
        {"wildcard fields and a font number beyond the fonts", "ANY01,1*,1+2,*,,,,65336\n", "ANY01",
         [](ControlImport& t) {
             // The fields "1*", "1+2" and "*" name no single value, so their checks stay off. Font
             // 65336 is not among the drawing's fonts and likewise leaves the name empty and
             // unchecked.
             const QXLIB_SYMBOLOGYDIALOG& d = t.find("ANY01")->dialog;
             EXPECT_EQ(0, d.checks.iLevel);
             EXPECT_EQ(0, d.checks.iColour);
             EXPECT_EQ(0, d.checks.iWeight);
             EXPECT_EQ(0, d.checks.iTextFont);
             EXPECT_STREQ("", d.required.cFontNameA);
         }},
        {"a hidden description", "HID01,12:*Hidden text:more\n", "*Hidden text", [](ControlImport& t) {
             // The leading '*' sets the flag and stays part of the name. The text after the second
             // colon is dropped from it.
             EXPECT_EQ(QXFEATURE_FLAG_HiddenInShortMenu,
                       t.find("*Hidden text")->iFlags & QXFEATURE_FLAG_HiddenInShortMenu);
         }},
        {"a '+' element type keeps the type's own element types", "SHP01,,,,,,,,,,+6\n", "SHP01",
         [](ControlImport& t) {
             const Feature* f = t.find("SHP01");
             EXPECT_EQ(QXFEATURE_TYPE_Shape, f->dialog.iType);
             EXPECT_GT(elementTypes(f).size(), 1u);
         }},
        {"a key-in that names no placement makes a command", "CMD01,,,,,,,,,,,\"fit view\"\n", "CMD01",
         [](ControlImport& t) {
             // The quoted key-in names no placement, which is what makes this feature a Command.
             const Feature* f = t.find("CMD01");
             EXPECT_EQ(QXFEATURE_TYPE_Command, f->dialog.iType);
             EXPECT_TRUE(keyinHas(f, "fit view")) << f->dialog.cKeyinA;
         }},
        {"nested groups, closing brackets, a separator and a skipped block",
         // a separator's default name is a blank
         "{Outer\n(Inner\nIN01,1\n)\n-\n+START_X\nSKIP01,1\n(Kept\n)\n+end_x\nAFTER01,1\n}\nTOP01,1\n",
         "Outer(Inner(IN01), ,Kept,AFTER01),TOP01", nullptr},
        {"':' before a bracket, other ':' lines and key lines are no features",
         ":(Colon group\n:)\n:just a note\n+MENU_NAME Walls\n| all comment\n", "Colon group", nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        // Loads the tables afresh for each row. Otherwise the features of earlier rows would still
        // follow Centre Line and appear in the chain.
        editortables::unload(forest);
        editortables::load(forest);
        ASSERT_EQ(QX_SUCCESS, import(c.text));
        EXPECT_EQ(c.shape, addedToRoads());
        if (c.check)
            c.check(*this);
    }
}

// Compares a good import with a path that does not exist. The good one marks ROADS as modified and
// remembers the path of the file.
TEST_F(ControlImport, AReadFileIsReportedAndMarksItsTableAFileThatCannotBeOpenedAddsNothing)
{
    EXPECT_EQ(QX_SUCCESS, import("LINE01,1\n"));
    EXPECT_TRUE(editortables::modified("ROADS"));
    EXPECT_NE(nullptr, find("LINE01"));
    EXPECT_STREQ((temp.path() / "rules.ctl").wstring().c_str(), gSettings.lastImportFile);

    // Reloading removes LINE01 and the modified mark, so the checks below can only be upset by the
    // failed read.
    editortables::unload(forest);
    editortables::load(forest);
    const std::string before = foresttest::chainShape(forest.head);
    // Calls the reading step directly with a missing file. It must report an error and leave both
    // the chain and the modified mark untouched.
    EXPECT_EQ(QX_ERROR, fControl_readControlFile(&gSettings, (temp.path() / "missing.ctl").wstring().c_str()));
    EXPECT_EQ(before, foresttest::chainShape(forest.head));
    EXPECT_FALSE(editortables::modified("ROADS"));
}

// The login flag from SetUp stays on, so the missing edit right is the one thing that differs.
TEST_F(ControlImport, WithoutTheRightToEditNothingIsRead)
{
    gSettings.currentUser.iRights = 0;
    // The same line imports well in the test above, so the error here comes from the right and not
    // from the text.
    EXPECT_EQ(QX_ERROR, import("LINE01,1\n"));
    EXPECT_EQ(nullptr, find("LINE01"));
}

} // namespace fcontroltest
