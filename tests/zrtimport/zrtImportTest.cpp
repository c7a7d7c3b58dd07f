// The utility's control-file import over the ROADS and BUILDINGS tables: what each line
// becomes, its labels, groups, and the follow-up links by ZRT ID.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/editorTables.h"
#include "common/tempFolder.h"
#include "featureTables.h"
#include "fileZRTControl.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "users.h"

namespace zrtimporttest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;

// Logged in with the edit right, both tables loaded, the editor closed (the features go to
// the end of ROADS); the drawing has LIGHTS (code 12), LABELS (code 5) and font 3.
class ZrtImport : public ::testing::Test
{
protected:
    // Holds the drawing and the control files that read() writes, so a test leaves its files in
    // this folder alone.
    qmtest::TempFolder    temp;
    Forest                forest;
    // The two global pointers as they stood before the test; TearDown puts them back so that
    // gSettings does not keep pointing at this fixture's forest.
    Feature*              savedForest = nullptr;
    QXLIB_LINKEDLISTNODE* savedList = nullptr;

    // The order matters: the levels are created in the active model, so the new drawing has to be
    // made active first, and the global pointers are saved before the tables are loaded.
    void SetUp() override
    {
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "drawing.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"LIGHTS", 12, &id));
        ASSERT_EQ(SUCCESS, mdlLevel_create(mdlModelRef_getActive(), L"LABELS", 5, &id));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_addTableEntry(file, DGNTABLE_Font, 3, L"Engineering", nullptr, 0));
        savedForest = gSettings.featureForest;
        savedList = gSettings.tableList;
        editortables::load(forest);
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        gSettings.graphicsMode = true;
        // Starts the test with an empty record, so a later count of message boxes covers the
        // import and not the setup.
        hostTesting::clearMessageBoxes();
    }
    // Undoes SetUp in a workable order: the tables are unloaded while the settings still refer to
    // them, then the saved pointers go back, and the drawing is closed last.
    void TearDown() override
    {
        gSettings.graphicsMode = false;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        gSettings.lastImportFile[0] = 0;
        hostTesting::clearAnswers();
        editortables::unload(forest);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        mdlSystem_closeDesignFile();
    }
    // Writes the text as a control file and imports it straight through the reader, bypassing the
    // command and its file question. The tests that expect a follow-up to a linked feature pass
    // mode 0.
    int read(const std::string& text, int mode)
    {
        const fs::path path = temp.path() / "lights.ctl";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the reader opens the file. Binary mode keeps "\n" as a single byte on every
        // platform.
        std::ofstream(path, std::ios::binary) << text;
        return fileZRTControl_readControlFile(&gSettings, path.wstring().c_str(), mode);
    }
    Feature* find(const char* name) const { return editortables::find(forest.head, name); }
    // ROADS as it stands after its own Kerbs and Centre Line
    std::string added() const
    {
        // In these shape strings commas separate neighbours and brackets hold a group's children.
        const std::string own = "Kerbs(Kerb,Kerb Dashed),Centre Line";
        const std::string all = foresttest::chainShape(forest.head->pFirstChild, forest.head);
        // Skips the 35 characters of own and the comma after them. With nothing added there is no
        // comma, and substr(36) on 35 characters would throw, so min caps the start and the result
        // is empty. If the original features were changed, the "!" makes the comparison fail and
        // shows the whole chain.
        return all.compare(0, own.size(), own) == 0 ? all.substr(std::min(all.size(), own.size() + 1)) : "!" + all;
    }
    // Copies just the bytes in use, as ints so that a failed comparison prints numbers. A length
    // of 0 gives an empty vector.
    static std::vector<int> userData(const Feature* f)
    {
        const QXLIB_ELEMENTSYMBOLOGY& r = f->dialog.required;
        return std::vector<int>(r.cUserData, r.cUserData + r.iUserDataLength);
    }
};

TEST_F(ZrtImport, ShortLinesBecomeFeaturesWithTheirSymbologyAndZrtIds)
{
    // Fields run name, cell, level code, colour, weight, style, scale, angle, ZRT ID. The REVISION
    // line and the ":{" line add no feature, so eight are expected from ten lines.
    ASSERT_EQ(QX_SUCCESS, read("REVISION = 1, 2024\n"
                               "Edge,,12,3,2,0\n"
                               "Pole,POLE1,12,1,0,,2.5,45,1234\n"
                               "Cable,,12,,,DASHED,,,1234\n"
                               "Spare,,,,,,,,9999\n"
                               "None,,,,,,,,0\n"
                               "Macro,!MACRO,M1\n"
                               "Odd,!FOO,12\n"
                               "Arm,ARM1,12,,,,,p2\n"
                               ":{ not a group\n",
                               1));
    EXPECT_EQ("Edge,Pole,Cable,Spare,None,Macro,Odd,Arm", added());

    struct Case
    {
        const char*      name;
        int              type;
        int              elementType;
        std::vector<int> data;
    };
    // ZRT ID 1234 is 0x04D2 and is stored low byte first from byte 4: 0xD2, 0x04, since 4 * 256 +
    // 210 = 1234. Byte 8 is 0 for the cell and 1 for the line. A missing ID, 0 and 9999 leave no
    // user data. Odd's unknown command still gives an ordinary linear feature.
    const Case cases[] = {
        {"Edge", QXFEATURE_TYPE_Linear, LINE_STRING_ELM, {}},
        {"Pole", QXFEATURE_TYPE_Cell, CELL_HEADER_ELM, {8, 0, 0, 0, 0xD2, 0x04, 0, 0, 0, 0, 0, 0}},
        {"Cable", QXFEATURE_TYPE_Linear, LINE_STRING_ELM, {8, 0, 0, 0, 0xD2, 0x04, 0, 0, 1, 0, 0, 0}},
        {"Spare", QXFEATURE_TYPE_Linear, LINE_STRING_ELM, {}},
        {"None", QXFEATURE_TYPE_Linear, LINE_STRING_ELM, {}},
        {"Macro", QXFEATURE_TYPE_Command, 0, {}},
        {"Odd", QXFEATURE_TYPE_Linear, LINE_STRING_ELM, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Feature* f = find(c.name);
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(c.type, f->dialog.iType);
        EXPECT_EQ(c.elementType, f->dialog.required.iElementType);
        EXPECT_EQ(c.data, userData(f));
        // Both user data checks must be on exactly when there are bytes to compare.
        EXPECT_EQ(c.data.empty() ? 0 : 1, f->dialog.checks.iUserData);
        EXPECT_EQ(c.data.empty() ? 0 : 1, f->dialog.checks.iUserDataContents);
        // The Selected bit is masked out, so the comparison does not depend on which feature is
        // selected after the import.
        EXPECT_EQ(QXFEATURE_FLAG_Dropdown, f->iFlags & ~QXFEATURE_FLAG_Selected);
    }

    const QXLIB_SYMBOLOGYDIALOG& edge = find("Edge")->dialog;
    EXPECT_STREQ("LIGHTS", edge.required.cLevelNameA);
    EXPECT_EQ(1, edge.checks.iLevel);
    EXPECT_EQ(3u, edge.required.iColour);
    EXPECT_EQ(2u, edge.required.iWeight);
    EXPECT_STREQ("0", edge.required.cLineStyleA);
    // Comes to 1 when the three checks add up to 3, which for 0 or 1 flags means all of them are
    // on.
    EXPECT_EQ(1, edge.checks.iColour + edge.checks.iWeight + edge.checks.iStyle - 2);
    EXPECT_EQ(14, edge.biLinearPlaceCommand);
    EXPECT_STREQ("DASHED", find("Cable")->dialog.required.cLineStyleA);

    const QXLIB_SYMBOLOGYDIALOG& pole = find("Pole")->dialog;
    EXPECT_STREQ("POLE1", pole.required.cCellNameA);
    EXPECT_DOUBLE_EQ(2.5, pole.required.scale.y);
    EXPECT_EQ(1, pole.checks.iCellZScale);
    EXPECT_DOUBLE_EQ(45.0, pole.required.dAngleZ);
    EXPECT_EQ(QXFEATURE_CELLKIND_Active, pole.iCellKind);
    EXPECT_EQ(3, pole.biPlaceCellInteractive);

    EXPECT_NE(nullptr, std::strstr(find("Macro")->dialog.cKeyinA, "vba run M1;"));
    // The angle "p2" becomes a key-in instead of a fixed angle, which is why the angle check stays
    // off below.
    EXPECT_NE(nullptr, std::strstr(find("Arm")->dialog.cKeyinA, "active angle pt2;")) << find("Arm")->dialog.cKeyinA;
    EXPECT_EQ(0, find("Arm")->dialog.checks.iAngle);
    // Exactly one box for the whole import: "!FOO" is reported without failing the read, and
    // "!MACRO" and the ":{" line raise nothing.
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(L"Unsupported Control File special command '!FOO'", hostTesting::messageBoxes()[0].text);
}

TEST_F(ZrtImport, LabelsChainCopiesAndLandTextFollowTheirFeature)
{
    // long form: 9 ZRT ID, 10 link, 11 text, 12 ignored, 13 label option, 14 font, 15 size,
    // 16-20 label symbology and angle, 21 land text, 23 arms with 24-27
    ASSERT_EQ(QX_SUCCESS,
              read("Joint,cap ends 1,12,1,,,,,0\n"
                   "Size,,12,2,,,,,0,0,,,ISize,3,2.5,5,4,1,2,S\n"
                   "Lot,,12,2,,,,,0,0,,,Y,,,,,,,,Y,,Y,12,6,3,2\n",
                   3));
    // The chain copy goes before its feature; the label, land text and arms go after it, in that
    // order.
    EXPECT_EQ("Joint Chain,Joint,Size,Size Text,Lot,Lot Text,Lot Land Text,Lot Arms", added());

    const Feature* chain = find("Joint Chain");
    EXPECT_EQ(QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_HiddenInDraftAndConform, chain->iFlags & ~QXFEATURE_FLAG_Selected);
    EXPECT_EQ(3, chain->dialog.iPlaceCellOrigin);
    EXPECT_EQ(QXFEATURE_CELLKIND_Typed, find("Joint")->dialog.iCellKind);
    EXPECT_EQ(0, find("Joint")->dialog.iPlaceCellOrigin);

    const Feature* size = find("Size Text");
    EXPECT_EQ(QXFEATURE_TYPE_Text, size->dialog.iType);
    EXPECT_EQ(QXFEATURE_FLAG_Dropdown | QXFEATURE_FLAG_HiddenInDraft, size->iFlags & ~QXFEATURE_FLAG_Selected);
    // Needs at least two digits, with spaces and a dash optional between them: "100 - 150" and
    // "1250" match, "7" does not.
    EXPECT_STREQ("^[0-9]{1,5} *-? *[0-9]{1,5}$", size->dialog.required.cTextA);
    EXPECT_EQ(1, size->dialog.checks.iTextMatch);
    EXPECT_EQ(5, size->dialog.iTextWildcardLevel);
    EXPECT_EQ(2, size->dialog.biTextPlaceCommand);
    EXPECT_STREQ("LABELS", size->dialog.required.cLevelNameA);
    EXPECT_EQ(4, size->dialog.required.iTextColour);
    EXPECT_STREQ("Engineering", size->dialog.required.cFontNameA);
    EXPECT_DOUBLE_EQ(2.5, size->dialog.required.dTextHeight);
    // The S in field 20 asks for a flipped angle, which is again handled by the key-in.
    EXPECT_NE(nullptr, std::strstr(size->dialog.cKeyinA, "active angle FlipText;")) << size->dialog.cKeyinA;
    // the feature itself keeps no text settings
    EXPECT_EQ(0, find("Size")->dialog.checks.iTextFont);
    EXPECT_EQ(0, find("Size")->dialog.checks.iTextHeight);

    // Land text is a fixed string, so it is checked literally, without the pattern match and
    // wildcard level that the size label uses.
    const Feature* land = find("Lot Land Text");
    EXPECT_STREQ("SEE DETAIL A FOR LAND REQUIREMENTS", land->dialog.required.cTextA);
    EXPECT_EQ(1, land->dialog.checks.iTextString);
    EXPECT_EQ(0, land->dialog.checks.iTextMatch);
    EXPECT_EQ(0, land->dialog.iTextWildcardLevel);
    const Feature* arms = find("Lot Arms");
    EXPECT_EQ(QXFEATURE_TYPE_Linear, arms->dialog.iType);
    EXPECT_EQ(LINE_ELM, arms->dialog.required.iElementType);
    EXPECT_EQ(16, arms->dialog.biLinearPlaceCommand);
    // Colour 6 comes from field 25, not from the 2 in Lot's own colour field.
    EXPECT_EQ(6u, arms->dialog.required.iColour);
    // without an ID or a link drafting restarts after the label and on the arms' reset
    EXPECT_EQ(QXFEATURE_POSTPLACE_Restart, find("Lot Text")->dialog.iPostPlaceMode);
    EXPECT_EQ(QXFEATURE_POSTPLACE_Restart, arms->dialog.iOnResetMode);
}

TEST_F(ZrtImport, GroupLinesNestAndAClosingLineAtTheTopKeepsTheTop)
{
    // Both bracket kinds nest: A lands in Poles, ")" closes Poles and the first "}" closes Lights.
    // The second "}" has nothing left to close, so B is added beside Lights.
    ASSERT_EQ(QX_SUCCESS, read("{Lights\n(Poles\nA,,12\n)\n}\n}\nB,,12\n", 1));
    EXPECT_EQ("Lights(Poles(A)),B", added());
    EXPECT_EQ(QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Dropdown, find("Poles")->iFlags & ~QXFEATURE_FLAG_Selected);
}

TEST_F(ZrtImport, FeaturesFollowUpWithTheirLabelThenTheLinkedFeature)
{
    // Service (ID 100) links to Main (ID 200); Spare (9999) links to 100 without user data
    ASSERT_EQ(QX_SUCCESS, read("Service,SVC,12,1,,,,,100,200,,,Y\n"
                               "Main,,12,1,,,,,200,0\n"
                               "Spare,,12,1,,,,,9999,100\n",
                               0));
    // Service names ID 200 before the line for Main has been read, so a link has to work forwards
    // in the file too.
    EXPECT_EQ("Service,Service Text,Main,Spare", added());
    const Feature* service = find("Service");
    EXPECT_EQ(1, service->dialog.checks.iPostPlace);
    EXPECT_EQ(QXFEATURE_POSTPLACE_Feature, service->dialog.iPostPlaceMode);
    // The target is written as a dotted path from the table name; features inside a group also
    // carry the group's name.
    EXPECT_STREQ("ROADS.Service Text", service->dialog.cPostPlaceA);
    const Feature* label = find("Service Text");
    EXPECT_EQ(QXFEATURE_POSTPLACE_Feature, label->dialog.iPostPlaceMode);
    // The link to 200 sits on the label, not on Service, so drafting runs Service, Service Text,
    // Main.
    EXPECT_STREQ("ROADS.Main", label->dialog.cPostPlaceA);
    // Main links nowhere; Spare has no ZRT ID to look up
    EXPECT_EQ(0, find("Main")->dialog.checks.iPostPlace);
    EXPECT_EQ(0, find("Spare")->dialog.checks.iPostPlace);
    EXPECT_TRUE(userData(find("Spare")).empty());
}

TEST_F(ZrtImport, TheExampleControlFileLinksThePoleToItsCable)
{
    const fs::path example = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "zrt" / "control.ctl";
    ASSERT_EQ(QX_SUCCESS, fileZRTControl_readControlFile(&gSettings, example.wstring().c_str(), 0));
    EXPECT_EQ("Street Lights(Steel Pole,Steel Pole Text,Steel Pole Land Text),"
              "Cables(Service Cable,Service Cable Text,Service Cable Arms)",
              added());
    // The link moves to the last feature made from the pole's line: pole, text, land text, then
    // the cable in the other group.
    EXPECT_STREQ("ROADS.Street Lights.Steel Pole Text", find("Steel Pole")->dialog.cPostPlaceA);
    EXPECT_STREQ("ROADS.Street Lights.Steel Pole Land Text", find("Steel Pole Text")->dialog.cPostPlaceA);
    EXPECT_STREQ("ROADS.Cables.Service Cable", find("Steel Pole Land Text")->dialog.cPostPlaceA);
    EXPECT_EQ(QXFEATURE_TYPE_Cell, find("Steel Pole")->dialog.iType);
    EXPECT_EQ(QXFEATURE_CELLKIND_Active, find("Steel Pole")->dialog.iCellKind);
}

TEST_F(ZrtImport, TheCommandNeedsALoginWithTheEditRight)
{
    struct Case
    {
        bool   loggedIn;
        UInt32 rights;
    };
    // Each case breaks one condition and keeps the other, so neither the login nor the right is
    // enough alone.
    for (const Case c : {Case{false, USERS_RIGHT_EditStandard}, Case{true, 0}})
    {
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        gSettings.currentUser.iRights = c.rights;
        // Takes the shape of the whole forest, so a change in BUILDINGS would show as well.
        const std::string before = foresttest::chainShape(forest.head);
        EXPECT_EQ(QX_ERROR, fileZRTControl_importControlFile(1));
        EXPECT_EQ(before, foresttest::chainShape(forest.head));
        EXPECT_EQ(0, gSettings.lastImportFile[0]);
    }
    EXPECT_EQ(QX_ERROR, fileZRTControl_readControlFile(&gSettings, (temp.path() / "none.ctl").wstring().c_str(), 1));
}

// The chosen control file is kept whole as the last import file, however long its path.
TEST_F(ZrtImport, TheChosenFileIsKeptWholeAsTheLastImport)
{
    // 255 and 256 lie on either side of a 256 character limit; the last length leaves one place
    // for the terminating null in a buffer of MAXFILELENGTH.
    for (size_t length : {size_t(255), size_t(256), size_t(MAXFILELENGTH - 1)})
    {
        std::wstring path = temp.path().wstring() + L"/";
        // Adds folders of 200 characters, slash included, until at most 200 remain, which keeps
        // every added name short enough for usual file systems. From a start of 40 and a target of
        // 255, one folder gives 240 and the file name takes the last 15: 11 letters and ".ctl".
        while (path.size() + 200 < length)
            path += std::wstring(199, L'd') + L"/";
        path += std::wstring(length - path.size() - 4, L'n') + L".ctl";
        ASSERT_EQ(length, path.size());
        // Emptied on each pass, so a path kept by the previous one cannot satisfy the check.
        gSettings.lastImportFile[0] = 0;
        hostTesting::pushFileAnswer(path);
        // The result is ignored because no file is created at this path; the test looks at the
        // remembered name alone.
        fileZRTControl_importControlFile(1);
        EXPECT_EQ(path, std::wstring(gSettings.lastImportFile)) << length;
    }
}

} // namespace zrtimporttest
