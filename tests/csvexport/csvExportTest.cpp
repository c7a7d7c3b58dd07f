// The CSV/ASCII export: the cells of a row, the header line, which features the walk
// writes, cascade numbers, files read back through the import's reader, the retry on a
// file that cannot be written and the export command.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "common/faultSweep.h"
#include "common/forestFixture.h"
#include "featureTables.h"
#include "featureSymbText.h"
#include "featureTypes.h"
#include "fileCSV.h"
#include "fileCSVPreview.h"
#include "ftmDialog.h"
#include "host/test_dgn_fixture.h"
#include "host/testing.h"
#include "host/testingLaunch.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlColor.h"
#include "mdlColorTable.h"
#include "mdlDialog.h"
#include "mdlLevel.h"
#include "qxList.h"
#include "qxTextFile.h"
#include "users.h"

// The application's resource table, defined outside this file; SetUpTestSuite hands its entries to
// the attached test application.
extern "C" const MdlResourceTable mdlAppResources;

namespace csvexporttest {

namespace fs = std::filesystem;
using foresttest::Feature;
using foresttest::Forest;
using Options = DICTIONARY_SETTINGS_EXPORTDIALOG;

// the first feature of that name in walk order, or null
const Feature* named(Feature* head, const char* name)
{
    // The pair carries the wanted name in and the found node out through the walk's single data
    // pointer. The callback returns 0 at each node and the walk goes on after a match, so the test
    // for an empty second half is what keeps the first match.
    std::pair<const char*, const Feature*> want(name, nullptr);
    featureTable_modifyFeatureList(head, [](Feature* node, void* data) {
        auto* w = static_cast<std::pair<const char*, const Feature*>*>(data);
        if (!w->second && std::strcmp(node->dialog.cNameA, w->first) == 0)
            w->second = node;
        return 0;
    }, &want);
    return want.second;
}

// Opened as binary, so a carriage return would stay in the line and show up in a comparison. A
// newline at the end of the file gives no extra empty line, and a file that cannot be opened gives
// no lines.
std::vector<std::string> readLines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Adds a feature of element type 3 that matches on type, level and colour. Each value has its own
// check switch, and the export leaves a cell empty when the switch is off, so both are set
// together.
Feature* linear(Feature* parent, const char* name, const char* level, UInt32 colour, UInt32 flags = 0)
{
    Feature* n = Forest::add(parent, name, flags);
    QXLIB_SYMBOLOGYDIALOG& d = n->dialog;
    d.required.iElementType = 3;
    d.checks.iElmTypes[3] = 1;
    d.checks.iLevel = 1;
    std::strcpy(d.required.cLevelNameA, level);
    d.checks.iColour = 1;
    d.required.iColour = colour;
    return n;
}

// ROADS: Road, Kerbs(Kerb, Kerb Dashed hidden in drafting), Sign hidden in all;
// BUILDINGS: Walls(Wall by level), Door. Colour 4 and level CL's colour 5 have their own
// table entries.
class CsvExport : public dgntest::DgnFixture, protected qmlog::LogFolder
{
protected:
    // Shared by all tests, the derived fixtures included, because the application is attached only
    // once in the process.
    static inline MdlDescP        app = nullptr;
    static inline MdlResourceTable table{};

    Forest   forest;
    Feature *roads = nullptr, *buildings = nullptr;
    Feature *road = nullptr, *kerbs = nullptr, *kerb = nullptr, *dashed = nullptr, *sign = nullptr, *wall = nullptr;

    DICTIONARY_SETTINGS saved{};   // the parts the tests change, restored after
    RgbColorDef         savedColours[256];

    static void SetUpTestSuite()
    {
        // Runs again for each fixture derived from this one; the guard keeps the application and
        // the hooks from being set up twice.
        if (!app)
        {
            // The application is given the address of this table, so it is a static member and not
            // a local variable.
            table = {mdlAppResources.entries, mdlAppResources.count};
            app = hostTesting::attachApplication(L"CSVEXPORTTEST", &table);
            mainHooks_publishHooks();
        }
    }
    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        openLogFolder();
        hostTesting::setCurrentApplication(app);
        hostTesting::clearMessageBoxes();
        // Only these two dialog blocks of the saved settings are filled, and TearDown copies only
        // these back. A test that changes another setting has to restore it itself.
        saved.dialog.exportDialog = gSettings.dialog.exportDialog;
        saved.dialog.importDialog = gSettings.dialog.importDialog;
        std::memcpy(savedColours, gSettings.colourTable, sizeof savedColours);
        gSettings.dialog.exportDialog = Options{};
        gSettings.graphicsMode = true;
        gSettings.iNonGraphical = 0;

        RgbColorDef colours[256];
        // A grey ramp where entry i is i, i, i. Entries 4 and 5 then get colours with three
        // different bytes, so a wrong entry or swapped channels would show in the RGB cells as
        // something other than 12ABCD or FE0180.
        for (int i = 0; i < 256; ++i)
            colours[i] = {UInt8(i), UInt8(i), UInt8(i)};
        colours[4] = {0x12, 0xAB, 0xCD};
        colours[5] = {0xFE, 0x01, 0x80};
        ASSERT_EQ(SUCCESS, mdlColor_attachColorTable(colours, L"test"));
        LevelId cl = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model3d, L"CL", 2, &cl));
        const UInt32 five = 5;
        // Gives level CL colour 5. The Wall feature is ByLevel on that level, so its RGB cell has
        // to be looked up through the level to reach entry 5.
        ASSERT_EQ(SUCCESS, mdlLevel_setSymbology(model3d, cl, &five, nullptr, nullptr));

        roads = forest.table("ROADS");
        road = linear(roads, "Road", "TRANSPORT", 3);
        // The quotes in the description are there to be doubled by the writer and undone by the
        // reader.
        std::strcpy(road->dialog.cDescrA, "a \"b\"");
        kerbs = Forest::group(roads, "Kerbs");
        kerb = linear(kerbs, "Kerb", "KERB", 4);
        kerb->dialog.checks.iWeight = 1;
        kerb->dialog.required.iWeight = 2;
        // The range matches the level name, so a cell may show KERB alone, KERB [KERB*], or the
        // two in separate columns, depending on the options.
        std::strcpy(kerb->dialog.cLevelRangeA, "KERB*");
        kerb->dialog.checks.iLevelRange = 1;
        dashed = linear(kerbs, "Kerb Dashed", "KERB", 3, QXFEATURE_FLAG_HiddenInDraft);
        dashed->dialog.checks.iStyle = 1;
        std::strcpy(dashed->dialog.required.cLineStyleA, "2");
        sign = Forest::add(roads, "Sign", QXFEATURE_FLAG_HiddenInDraftAndConform, QXFEATURE_TYPE_Cell);
        // X and Z are checked but Y is not. The scale 1, 2, 3 must therefore be written without
        // its 2, as "X=1.000000 Z=3.000000 ".
        sign->dialog.checks.iCellXScale = sign->dialog.checks.iCellZScale = 1;
        sign->dialog.required.scale = {1, 2, 3};
        buildings = forest.table("BUILDINGS");
        wall = linear(Forest::group(buildings, "Walls"), "Wall", "CL", COLOR_BYLEVEL);
        linear(buildings, "Door", "DOORS", 1);
        // Numbers the nodes in walk order from 0: ROADS 0, Road 1, Kerbs 2, Kerb 3, Kerb Dashed 4,
        // Sign 5, BUILDINGS 6, Walls 7, Wall 8, Door 9. The expected id, parent and cascade cells
        // rest on this, so a feature added in between shifts them.
        forest.renumber();
    }
    void TearDown() override
    {
        // Answers and dialog steps that a failed test did not use up would otherwise be played to
        // the next one.
        hostTesting::clearScript();
        hostTesting::clearAnswers();
        gSettings.dialog.exportDialog = saved.dialog.exportDialog;
        gSettings.dialog.importDialog = saved.dialog.importDialog;
        // row() reads the drawing's colours into this global table, so the earlier contents are
        // put back.
        std::memcpy(gSettings.colourTable, savedColours, sizeof savedColours);
        gSettings.graphicsMode = false;
        gSettings.iNonGraphical = 0;
        closeLogFolder();
        dgntest::DgnFixture::TearDown();
    }

    fs::path out(const char* name = "out.csv") const { return dir / name; }

    // Exports through the public function and returns the file's lines. The arrays in types and
    // widths run in parallel, one entry a column; an empty separator together with widths gives
    // fixed-width columns.
    std::vector<std::string> exportLines(std::vector<int> types, const Options& options, Feature* from,
                                         bool allTables, const char* separator = ",", const int* widths = nullptr,
                                         bool header = false)
    {
        const fs::path path = out();
        // An export that fails then leaves no file, and the lines of an earlier call cannot pass
        // for its result.
        fs::remove(path);
        EXPECT_EQ(QX_SUCCESS, fileCSV_exportFile(path.string().c_str(), from, allTables, separator, "\"", types.data(),
                                                 widths, int(types.size()), header, &options));
        return readLines(path);
    }

    // one feature's row through the row writer
    std::string row(const Feature* feature, std::vector<int> types, const Options& options, const char* separator,
                    const int* widths)
    {
        const fs::path path = out("row.csv");
        // Copies the path character by character into the program's own character type, one for
        // one, which holds as long as the path is plain ASCII.
        const std::basic_string<TChar> tPath(path.native().begin(), path.native().end());
        QXTextFile file{};
        EXPECT_EQ(QX_SUCCESS, qxTextFile_open(&file, tPath.c_str(), QXTEXTFILE_WRITE));
        // Fills gSettings.colourTable from the attached colour table. It has to come before the
        // row is written, because the writer takes that table as an argument for the RGB cells.
        EXPECT_TRUE(mainHooks_readColourTable());
        EXPECT_EQ(QX_SUCCESS, fileCSV_writeFeatureRow(feature, &file, separator, "\"", types.data(), widths,
                                                      int(types.size()), &options, gSettings.colourTable));
        // Closed before reading, so that buffered text has reached the file.
        qxTextFile_close(&file);
        const std::vector<std::string> lines = readLines(path);
        // The marker keeps a feature that was skipped apart from one whose row is an empty line.
        return lines.empty() ? "<no row>" : lines[0];
    }

    // the features of a file read back by the import's reader, under a table of their own
    void readBack(Forest& back, const fs::path& path, std::vector<int> types, const char* separator,
                  const int* widths)
    {
        // The reader hangs what it finds below an existing table, so the root has to be made
        // first.
        back.table("BACK");
        EXPECT_EQ(QX_SUCCESS, fileCSV_importReadCSVFile(back.head, path.wstring().c_str(), int(types.size()),
                                                        separator, "\"", "", "{none}", 1, types.data(), widths, 0, 0,
                                                        nullptr));
    }
};

TEST_F(CsvExport, CellsOfARow)
{
    // A column of width w holds w - 1 characters. With width 10 the six characters of "Road" in
    // its quotes are padded to 9, and with width 8 TRANSPORT is cut to TRANSPO.
    const int tenAndEight[] = {10, 8};
    struct Case
    {
        const char*                  what;
        const Feature*               feature;
        std::vector<int>             types;
        // Changes a fresh set of options, so each case states only the switches it differs by.
        std::function<void(Options&)> set;
        std::string                  expected;
        const char*                  separator = ",";
        const int*                   widths = nullptr;
    };
    const auto none = [](Options&) {};
    const Case cases[] = {
        {"name, level, colour", road, {2, 4, 5}, none, "\"Road\",TRANSPORT,3"},
        {"a quote in the description doubled", road, {3}, none, "\"a \"\"b\"\"\""},
        {"weight", kerb, {6}, none, "2"},
        {"unchecked cells", road, {6, 7, 12, 16, 42}, none, ",,,,"},
        {"full name with the table", kerb, {2}, [](Options& o) { o.iFullNames = o.iTableName = true; },
         "\"ROADS.Kerbs.Kerb\""},
        {"full name without the table", kerb, {2}, [](Options& o) { o.iFullNames = true; }, "\"Kerbs.Kerb\""},
        {"level with its range", kerb, {4}, [](Options& o) { o.iRanges = true; }, "KERB [KERB*]"},
        {"ranges off", kerb, {4, 35}, none, "KERB,"},
        {"a range column takes the range", kerb, {4, 35}, [](Options& o) { o.iRanges = true; }, "KERB,KERB*"},
        {"cell scale X and Z", sign, {16}, [](Options& o) { o.iHiddenInAll = true; }, "X=1.000000 Z=3.000000 "},
        {"RGB of colour 4", kerb, {33}, none, "12ABCD"},
        {"RGB of ByLevel: the level's colour", wall, {33}, none, "FE0180"},
        {"ByLevel as it is", wall, {5}, none, "ByLevel"},
        {"ByLevel with the level's value", wall, {5, 33}, [](Options& o) { o.iByLevelValues = true; },
         "(5) ByLevel,FE0180"},
        {"ids", kerb, {24, 25, 26}, none, "3,2,3-2"},
        {"cascade", kerb, {34}, none, "0.2.3"},
        {"tab separated", road, {2, 4}, none, "\"Road\"\tTRANSPORT", "\t"},
        {"fixed width: cells padded or cut to width - 1", road, {2, 4}, none, "\"Road\"   TRANSPO", "", tenAndEight},
        {"no row for a group without iGroups", kerbs, {2}, none, "<no row>"},
        {"a group row with iGroups", kerbs, {2, 18}, [](Options& o) { o.iGroups = true; }, "\"Kerbs\","},
        {"no row for a feature hidden in drafting", dashed, {2}, none, "<no row>"},
        {"a feature hidden in drafting with its switch", dashed, {2, 7},
         [](Options& o) { o.iHiddenInDraft = true; }, "\"Kerb Dashed\",2"},
        {"no row for a feature hidden in all", sign, {2}, [](Options& o) { o.iHiddenInDraft = true; }, "<no row>"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Starts with all switches off for each case, so no option carries over from the one
        // before.
        Options options{};
        c.set(options);
        EXPECT_EQ(c.expected, row(c.feature, c.types, options, c.separator, c.widths));
    }
}

// Cells the import would read otherwise are quoted, key-ins are whole, a cell feature's
// type is one the import reads as Cell.
TEST_F(CsvExport, CellsAreWrittenAsTheImportReadsThemBack)
{
    // Each case changes one feature and names the columns to look at. The expected text shows when
    // quotes are needed: digits alone would read as a number and # as the start of a comment,
    // while TRANS goes out bare.
    struct Case
    {
        const char*                                 what;
        std::vector<int>                            types;
        std::function<void(QXLIB_SYMBOLOGYDIALOG&)> set;
        std::string                                 expected;
    };
    auto level = [](const char* name) {
        return [=](QXLIB_SYMBOLOGYDIALOG& d) { std::strcpy(d.required.cLevelNameA, name); };
    };
    // 607 characters, so a buffer of 512 on the way would cut it and the comparison would fail.
    const std::string longKeyin = "mytool " + std::string(600, 'k');
    const Case cases[] = {
        {"the bytes of a UTF-16 mark first", {4}, level("\xFF\xFEx"), "\"\xFF\xFEx\""},
        {"a level name of digits", {4}, level("10"), "\"10\""},
        {"the comment symbol", {4}, level("TRANS#1"), "\"TRANS#1\""},
        {"blanks at an end", {4}, level(" A"), "\" A\""},
        {"an apostrophe", {4}, level("O'BRIEN"), "\"O'BRIEN\""},
        {"a plain name as it is", {4}, level("TRANS"), "TRANS"},
        {"a key-in over 511 characters whole", {27},
         [&](QXLIB_SYMBOLOGYDIALOG& d) { std::strcpy(d.cKeyinA, longKeyin.c_str()); }, "\"" + longKeyin + "\""},
        {"a cell feature's type", {18}, [](QXLIB_SYMBOLOGYDIALOG& d) { d.iType = QXFEATURE_TYPE_Cell; }, "Cell"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new tree for each case, so that what one case sets is not seen by the next.
        Forest f;
        Feature* n = linear(f.table("T"), "F", "L", 3);
        c.set(n->dialog);
        EXPECT_EQ(c.expected, row(n, c.types, Options{}, ",", nullptr));
    }
}

TEST_F(CsvExport, KeyinOnOneLineAndTagCount)
{
    // The line break has to vanish, since a row is one line. Nothing takes its place: TRANSPORT
    // and co=3 end up side by side.
    std::strcpy(road->dialog.cKeyinA, "lv=TRANSPORT\r\nco=3");
    road->dialog.checks.biTagCount = 1;
    // Operator 3 is written as >=, directly followed by the count, which gives >=2.
    road->dialog.required.iTagSetCountOperator = QXMATH_LOGIC_Operator(3);
    road->dialog.required.dTagSetCount = 2;
    EXPECT_EQ("\"lv=TRANSPORTco=3\",>=2", row(road, {27, 31}, Options{}, ",", nullptr));
}

TEST_F(CsvExport, HeaderLine)
{
    // Names follow the same rule as cells: Feature Name is cut to 9 characters for width 10, and
    // Level is padded to 7 for width 8.
    const int tenAndEight[] = {10, 8, 8};
    struct Case
    {
        std::vector<int> types;
        const char*      separator;
        const int*       widths;
        std::string      expected;
    } cases[] = {
        {{2, 4, 5}, ",", nullptr, "Feature Name,Level,Colour,"},
        {{2, 0, 4}, ",", nullptr, "Feature Name,,Level,"},   // type 0: the empty name
        {{2, 1, 4}, ",", nullptr, "Feature Name,Level,"},    // type 1 has none: left out
        {{2, 4}, "", tenAndEight, "Feature N" "Level  "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const std::vector<std::string> lines = exportLines(c.types, Options{}, roads, false, c.separator, c.widths,
                                                           true);
        // Stops here when nothing was written, since the next line reads the first element.
        ASSERT_FALSE(lines.empty());
        // The header puts a separator after each name, the last one too, whereas a row has
        // separators only between its cells. The round trips below rely on this when they split
        // the header.
        EXPECT_EQ(c.expected, lines[0]);
    }
}

// Three things decide what is written: whether the walk goes on to the following tables, whether
// the table's own row is wanted, and whether groups and hidden features are. Order matters, as the
// names are compared as a list in walk order.
TEST_F(CsvExport, WhichFeaturesTheWalkWrites)
{
    struct Case
    {
        const char*              what;
        bool                     allTables, tableName, groups, hidden;
        std::vector<std::string> names;
    } cases[] = {
        {"both tables' groups and features, no root row", true, false, true, false,
         {"Road", "Kerbs", "Kerb", "Walls", "Wall", "Door"}},
        {"with the tables' own rows", true, true, true, false,
         {"ROADS", "Road", "Kerbs", "Kerb", "BUILDINGS", "Walls", "Wall", "Door"}},
        {"one table with its row", false, true, true, false, {"ROADS", "Road", "Kerbs", "Kerb"}},
        {"one table below its root", false, false, true, false, {"Road", "Kerbs", "Kerb"}},
        {"no groups, hidden ones too", true, false, false, true,
         {"Road", "Kerb", "Kerb Dashed", "Sign", "Wall", "Door"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Options options{};
        options.iTableName = c.tableName;
        options.iGroups = c.groups;
        // Both hiding switches are set together: Kerb Dashed depends on the one for drafting and
        // Sign on the one for all.
        options.iHiddenInDraft = options.iHiddenInAll = c.hidden;
        std::vector<std::string> expected, names;
        for (const std::string& name : c.names)
            expected.push_back("\"" + name + "\"");
        // the name cells (rows of names alone also carry their flags)
        for (const std::string& line : exportLines({2}, options, roads, c.allTables))
            names.push_back(line.substr(0, line.rfind('"') + 1));
        EXPECT_EQ(expected, names);
        EXPECT_EQ(buildings, roads->pNext);   // the cut for one table is mended
    }
}

TEST_F(CsvExport, CascadeNumbers)
{
    Forest f;
    Feature* root = f.table("T");
    Feature* group = Forest::group(root, "G");
    Feature* feature = Forest::add(group, "F");
    // The ids are set by hand and renumber is not called, so the numbers in the result can only
    // come from these fields. The root keeps 0.
    group->iId = 3;
    feature->iId = 7;
    char out[FILECSV_CASCADE_MAX] = "x";
    struct Case
    {
        const Feature* node;
        const char*    expected;
    } cases[] = {{feature, "0.3.7"}, {group, "0.3."}, {root, "0."}};
    // The number runs from the root down, with a dot between the ids. A feature ends with its own
    // id, 0.3.7, while a group or table ends with a dot, 0.3. or 0., which tells the two apart.
    for (const Case& c : cases)
    {
        EXPECT_EQ(QX_SUCCESS, fileCSV_buildCascadeNumber(out, c.node));
        EXPECT_STREQ(c.expected, out);
    }
    // On null the buffer must be emptied, or the caller would go on with the number of the node
    // before.
    EXPECT_EQ(QX_ERROR, fileCSV_buildCascadeNumber(out, nullptr));
    EXPECT_STREQ("", out);
}

// The reader's fixed widths take width - 1 characters a column: an export with the same
// widths reads back whatever the lengths of its cells.
TEST_F(CsvExport, FixedWidthReadsBackWithTheSameWidths)
{
    const int widths[] = {10, 8};
    const std::vector<int> types = {2, 4};
    // The export is told of fixed widths by the empty separator, the import by its setting {Fixed
    // Width}; both get the same widths.
    exportLines(types, Options{}, buildings, false, "", widths, true);
    Forest back;
    readBack(back, out(), types, "{Fixed Width}", widths);
    // Groups are off in these options, so Walls has no row and its feature Wall comes back
    // directly under the table.
    ASSERT_EQ("BACK(Wall,Door)", foresttest::chainShape(back.head));
    EXPECT_STREQ("CL", back.head->pFirstChild->dialog.required.cLevelNameA);
    EXPECT_STREQ("DOORS", back.head->pFirstChild->pNext->dialog.required.cLevelNameA);
}

TEST_F(CsvExport, CommaExportReadsBackAsTheSameFeatures)
{
    const std::vector<int> types = {2, 3, 4, 5, 6, 7, 16, 23, 24, 25};
    Options options{};
    // Without these switches the group Kerbs, Kerb Dashed and Sign would have no rows, and there
    // would be nothing to compare them with.
    options.iGroups = options.iHiddenInDraft = options.iHiddenInAll = true;
    exportLines(types, options, roads, false, ",", nullptr, true);
    Forest back;
    readBack(back, out(), types, "{Comma}", nullptr);
    // Only ROADS was exported, so none of BUILDINGS may appear. The nesting has to be rebuilt by
    // the reader from the id and parent id columns among the types.
    ASSERT_EQ("BACK(Road,Kerbs(Kerb,Kerb Dashed),Sign)", foresttest::chainShape(back.head));
    for (const Feature* original : {road, kerb, dashed, sign})
    {
        SCOPED_TRACE(original->dialog.cNameA);
        const Feature* read = named(back.head, original->dialog.cNameA);
        ASSERT_NE(nullptr, read);
        const QXLIB_SYMBOLOGYDIALOG &a = original->dialog, &b = read->dialog;
        EXPECT_STREQ(a.cDescrA, b.cDescrA);
        // what is checked, and its value (an unchecked one gets the reader's defaults)
        EXPECT_EQ(a.checks.iLevel, b.checks.iLevel);
        EXPECT_EQ(a.checks.iColour, b.checks.iColour);
        EXPECT_EQ(a.checks.iWeight, b.checks.iWeight);
        EXPECT_EQ(a.checks.iStyle, b.checks.iStyle);
        EXPECT_EQ(a.checks.iCellXScale, b.checks.iCellXScale);
        EXPECT_EQ(a.checks.iCellZScale, b.checks.iCellZScale);
        if (a.checks.iLevel)
        {
            EXPECT_STREQ(a.required.cLevelNameA, b.required.cLevelNameA);
        }
        if (a.checks.iColour)
        {
            EXPECT_EQ(a.required.iColour, b.required.iColour);
        }
        if (a.checks.iWeight)
        {
            EXPECT_EQ(a.required.iWeight, b.required.iWeight);
        }
        if (a.checks.iStyle)
        {
            EXPECT_STREQ(a.required.cLineStyleA, b.required.cLineStyleA);
        }
        if (a.checks.iCellZScale)
        {
            EXPECT_EQ(a.required.scale.z, b.required.scale.z);
        }
        // Only the hiding bits are compared; the masks leave the other flags out.
        EXPECT_EQ(original->iFlags & QXFEATURE_FLAG_Hidden, read->iFlags & QXFEATURE_FLAG_Hidden);
    }
}

// The export takes the old file's place with its permissions, or a new file's, and
// leaves nothing beside.
TEST_F(CsvExport, ReplacesTheOldFileAndLeavesNothingBeside)
{
    // umask can be read only by setting it, so it is set to 0 and put back at once. With a mask of
    // 022 a new file is expected to get 0666 & ~022 = 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct Case
    {
        const char* what;
        int         before;   // -1: no file
        int         after;
    } cases[] = {
        {"a shared file", 0644, 0644},
        {"a group's file", 0640, 0640},
        {"a new file", -1, int(0666 & ~mask)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(out());
        if (c.before >= 0)
        {
            qmlog::writeFile(out(), "old\n");
            // Set explicitly after writing, since the mode of a freshly written file depends on
            // the umask.
            fs::permissions(out(), fs::perms(c.before));
        }
        Options options{};
        const std::vector<int> types = {2};
        EXPECT_EQ(QX_SUCCESS, fileCSV_exportFile(out().string().c_str(), buildings, false, ",", "\"", types.data(),
                                                 nullptr, 1, false, &options));
        // No header was asked for, so these two rows are the whole file and the old text must be
        // gone. A row with nothing but a name also gets its flags, here 0.
        EXPECT_EQ((std::vector<std::string>{"\"Wall\",0", "\"Door\",0"}), readLines(out()));
        EXPECT_EQ(fs::perms(c.after), fs::status(out()).permissions() & fs::perms::mask);
        // Counts temporary files left in the folder, whatever name they were given before their
        // extension.
        int files = 0;
        for (const auto& entry : fs::directory_iterator(dir))
            files += entry.path().extension() == ".tmp" ? 1 : 0;
        EXPECT_EQ(0, files);
    }
}

// The export swept over the stand-in's injected faults, over an old file and as a new
// one: the whole new file, or the old one with nothing beside it; ended at each call, the
// next export finds old or new and leaves nothing beside.
TEST_F(CsvExport, EveryWriteOfAnExportSurvivesItsFailureAndItsInterruption)
{
    // A folder of its own is watched, so other files that the fixture keeps in dir stay out of the
    // comparison.
    fs::create_directories(dir / "out");
    const fs::path file = dir / "out" / "export.csv";
    const std::vector<fs::path> watched = {dir / "out"};
    const std::vector<int> types = {2};
    // The work that the sweep repeats. It returns true only for a successful export, so that a
    // failure reported to the caller can be told from one that went unnoticed.
    const auto exportFile = [&] {
        Options options{};
        return fileCSV_exportFile(file.string().c_str(), buildings, false, ",", "\"", types.data(), nullptr, 1, false,
                                  &options) == QX_SUCCESS;
    };
    // Each job pairs a starting state with the export. Restoring puts the folder back to exactly
    // that state, one old file or none, before the export is tried again.
    qmtest::SweepJob jobs[] = {
        {"over an old file", watched, [&] { qmtest::restore(watched, {{file.string(), "old\n"}}); }, exportFile},
        {"a new file", watched, [&] { qmtest::restore(watched, {}); }, exportFile},
    };
    for (qmtest::SweepJob& job : jobs)
        qmtest::sweep(job);
}

TEST_F(CsvExport, OpenedAfterwardsWhenAsked)
{
    // the launcher's batch files go to a temporary folder of this test's own
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"TEMP", dir.wstring().c_str(), CFGVAR_LEVEL_User));
    hostTesting::setLaunchRecordOnly(true);
    // Launches are noted from here on, so the commands can be looked at below.
    hostTesting::setLaunchRecording(true);
    const std::vector<int> types = {2};
    for (bool open : {false, true})
    {
        SCOPED_TRACE(open);
        // The list would otherwise still hold launches from the round before.
        hostTesting::clearLaunches();
        Options options{};
        options.iOpenFile = open;
        EXPECT_EQ(QX_SUCCESS, fileCSV_exportFile(out().string().c_str(), buildings, false, ",", "\"", types.data(),
                                                 nullptr, 1, false, &options));
        bool named = false;
        // Looks for the file's path within any argument of any recorded command, so the test does
        // not depend on how the launcher splits its work into commands.
        for (const auto& launch : hostTesting::launches())
            for (const auto& command : launch.commands)
                for (const std::string& argument : command)
                    named = named || argument.find(out().string()) != std::string::npos;
        // Checked both ways: the path must turn up when opening was asked for and must not when it
        // was not.
        EXPECT_EQ(open, named);
    }
    hostTesting::setLaunchRecording(false);
    hostTesting::setLaunchRecordOnly(false);
}

// A file that cannot be written asks to retry; a non-graphical run gives up at once.
TEST_F(CsvExport, AFileThatCannotBeWrittenIsRetriedOrGivenUp)
{
    // The folder is not there, so opening fails for every user. A file made read-only would still
    // open for an administrator.
    const fs::path path = dir / "missing" / "out.csv";
    const std::wstring question = L"ERROR: Couldn't open file for output:\n\n '" + path.wstring() +
                                  L"'\n\nThe file may currently be in use by another application or user.\n\nRetry?";
    struct Case
    {
        const char*      what;
        bool             nonGraphical;
        // One answer is used for each box. OK leads to another attempt and so to a second box,
        // which is why OK followed by Cancel needs two, and why the batch run, which shows none,
        // is given none.
        std::vector<int> answers;
        size_t           boxes;
    } cases[] = {
        {"Cancel gives up", false, {ACTIONBUTTON_CANCEL}, 1},
        {"OK tries again", false, {ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL}, 2},
        {"a batch run asks no one", true, {}, 0},
    };
    const std::vector<int> types = {2};
    Options options{};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        hostTesting::clearMessageBoxes();
        // Has to be set before the export, as it decides between asking and giving up at once.
        gSettings.iNonGraphical = c.nonGraphical;
        for (int answer : c.answers)
            hostTesting::pushAnswer(answer);
        EXPECT_EQ(QX_ERROR, fileCSV_exportFile(path.string().c_str(), roads, true, ",", "\"", types.data(), nullptr,
                                               1, true, &options));
        const auto& boxes = hostTesting::messageBoxes();
        ASSERT_EQ(c.boxes, boxes.size());
        for (const auto& box : boxes)
        {
            EXPECT_EQ(-112, box.id);
            EXPECT_EQ(4, box.icon);
            EXPECT_EQ(question, box.text);
        }
        EXPECT_FALSE(fs::exists(path));
    }
    ASSERT_NE(nullptr, gSettings.log.pMessageLog);
    // The log is written through a buffered stream that is still open, so its text has to be
    // flushed before the file is read from disk.
    std::fflush(gSettings.log.pMessageLog);
    EXPECT_NE(std::string::npos, qmlog::readFile(folder / "Error Messages.log").find("Couldn't open file for output"));
}

TEST_F(CsvExport, NullArguments)
{
    const std::vector<int> types = {2};
    Options options{};
    const std::string path = out().string();
    // Each of the three calls has one null argument and is valid otherwise, so every check is
    // reached by itself. None of them may have made the file.
    EXPECT_EQ(QX_ERROR, fileCSV_exportFile(nullptr, roads, true, ",", "\"", types.data(), nullptr, 1, true, &options));
    EXPECT_EQ(QX_ERROR, fileCSV_exportFile(path.c_str(), nullptr, true, ",", "\"", types.data(), nullptr, 1, true,
                                           &options));
    EXPECT_EQ(QX_ERROR, fileCSV_exportFile(path.c_str(), roads, true, ",", "\"", types.data(), nullptr, 1, true,
                                           nullptr));
    EXPECT_FALSE(fs::exists(out()));
}

/* ---- round trips: export, import, export ---- */

// Exports the table, reads the file back into a table of its own and exports that, rounds
// times; the files in order (the first is the original's).
class CsvRoundTrip : public CsvExport
{
protected:
    UInt8 savedShapesAsLinear = 0;

    void SetUp() override
    {
        CsvExport::SetUp();
        savedShapesAsLinear = gSettings.config.bCheckShapesAsLinear;
        // Switched off for the whole fixture and restored in TearDown, so that the round trips do
        // not depend on what an earlier test left in the settings.
        gSettings.config.bCheckShapesAsLinear = 0;
    }
    void TearDown() override
    {
        gSettings.config.bCheckShapesAsLinear = savedShapesAsLinear;
        CsvExport::TearDown();
    }

    // How a round exports and imports: the import's defaults (comment "#", UTF-8) unless
    // told otherwise.
    struct RoundSettings
    {
        // The separator is stated twice, once as the export writes it and once as the import names
        // it. The two have to be changed together, as "," with {Comma} or a tab with {Tab}.
        const char* separator = ",";          // the export's character
        const char* separatorText = "{Comma}";  // the import's setting
        const char* comment = "{none}";
        const char* encoding = nullptr;
        int         wildcardLevel = 3;
        bool        groups = false;
    };

    std::vector<std::string> rounds(Feature* table, const std::vector<int>& types, int count)
    {
        return rounds(table, types, count, RoundSettings{});
    }

    // The import reads the columns the header names, as its format guess does.
    std::vector<std::string> rounds(Feature* table, const std::vector<int>& types, int count,
                                    const RoundSettings& how)
    {
        // With ranges on, a cell can carry both a name and its range, as in "My Dim-2 [My Dim-2]",
        // and both have to survive the way back.
        Options options{};
        options.iRanges = true;
        options.iGroups = how.groups;
        std::strcpy(gSettings.dialog.importDialog.cCommentSymbolsA, how.comment);
        std::vector<std::string> files;
        Feature* from = table;
        // Counts from 0 up to and including count, so there is one export more than there are
        // imports: a count of 3 gives four files, and files[0] is that of the original table.
        for (int round = 0; round <= count; ++round)
        {
            const fs::path path = out();
            EXPECT_EQ(QX_SUCCESS, fileCSV_exportFile(path.string().c_str(), from, false, how.separator, "\"",
                                                     types.data(), nullptr, int(types.size()), true, &options));
            // The text is kept in memory, because each round writes over the same path.
            files.push_back(qmlog::readFile(path));
            // The last export is only compared, so it is not read back.
            if (round == count)
                break;
            std::vector<int> read;
            const std::string& file = files.back();
            const std::string header = file.substr(0, file.find('\n'));
            // Takes the text before each separator as one column name. The header ends with a
            // separator, so the last name is found too: "Feature Name,Level," gives two columns. A
            // type without a header name gives no column here.
            for (size_t at = 0, end; (end = header.find(how.separator, at)) != std::string::npos; at = end + 1)
                read.push_back(fileHooks_getFieldTypeByName(header.substr(at, end - at).c_str()));
            // The tree stays in this member because the next round exports from it, and because
            // tests look into it after the call. Held by pointer, it does not move when the vector
            // grows.
            back.emplace_back(std::make_unique<Forest>());
            back.back()->table("BACK");
            EXPECT_EQ(QX_SUCCESS, fileCSV_importReadCSVFile(back.back()->head, path.wstring().c_str(),
                                                            int(read.size()), how.separatorText, "\"", "",
                                                            how.comment, 1, read.data(), nullptr, 0,
                                                            how.wildcardLevel, how.encoding));
            from = back.back()->head;
        }
        return files;
    }
    // the tables read back, in order
    std::vector<std::unique_ptr<Forest>> back;
};

// a feature of the type with that type's default match types
Feature* typed(Feature* table, const char* name, int type, int elementType)
{
    Feature* n = Forest::add(table, name, 0, type);
    // Fills the match types that belong to the feature's type. Without them the element type
    // column would lack the list that the import gives such a feature, and the second file would
    // differ from the first.
    featureDefaults_setElmTypeMask(&n->dialog, type, false);
    n->dialog.required.iElementType = elementType;
    return n;
}

TEST_F(CsvRoundTrip, NamesMatchTypesKeyinsAndJustificationComeBackAsTheyWent)
{
    Forest f;
    Feature* t = f.table("T");
    Feature* styles = typed(t, "Styles", QXFEATURE_TYPE_Linear, 4);
    QXLIB_SYMBOLOGYDIALOG& d = styles->dialog;
    // a name that is no plain word is its own range, as the import reads it
    auto styleName = [](char* name, char* range, Int32& check, Int32& rangeSwitch, const char* text) {
        std::strcpy(name, text);
        std::strcpy(range, text);
        // Sets the check for the value and the switch for its range together; with one of them
        // missing, the cell would not hold both parts.
        check = rangeSwitch = 1;
    };
    styleName(d.required.cDimStyleA, d.cDimStyleRangeA, d.checks.iDimStyle, d.checks.iDimStyleRange, "My Dim-2");
    styleName(d.required.cFontNameA, d.cFontRangeA, d.checks.iTextFont, d.checks.iFontRange, "Arial+Bold");
    d.checks.iDraftByRanges = 1;
    QXLIB_SYMBOLOGYDIALOG& mono = typed(t, "Other font", QXFEATURE_TYPE_Linear, 4)->dialog;
    styleName(mono.required.cFontNameA, mono.cFontRangeA, mono.checks.iTextFont, mono.checks.iFontRange, "Mono *");
    mono.checks.iDraftByRanges = 1;
    Feature* text = typed(t, "Label", QXFEATURE_TYPE_Text, 17);
    text->dialog.checks.iTextJust = 1;
    text->dialog.required.iTextJustification = 7;
    Feature* corner = typed(t, "Corner", QXFEATURE_TYPE_Text, 17);
    corner->dialog.checks.iTextJust = 1;   // LT is 0
    std::strcpy(typed(t, "Quote", QXFEATURE_TYPE_Linear, 4)->dialog.cKeyinA, "\"a;b");
    // The lone quote opens a string that never closes, so the semicolons after it must not be
    // taken for the ends of statements, and the cell's own quoting has to survive as well.
    std::strcpy(typed(t, "Quote 2", QXFEATURE_TYPE_Linear, 4)->dialog.cKeyinA, "x \"y;z;");
    // the others with the key-in the import gives a feature of their type without one
    for (Feature* n = t->pFirstChild; n; n = n->pNext)
        if (!n->dialog.cKeyinA[0])
            std::strcpy(n->dialog.cKeyinA, n->dialog.iType == QXFEATURE_TYPE_Text ? "place dialogtext icon;"
                                                                                   : "place smartline;");
    f.renumber();

    const std::vector<int> types = {2, 12, 13, 20, 22, 27};
    const std::vector<std::string> files = rounds(t, types, 3);
    // Compared in neighbouring pairs, so a failure tells in which round the text first changed.
    EXPECT_EQ(files[0], files[1]);
    EXPECT_EQ(files[1], files[2]);
    EXPECT_EQ(files[2], files[3]);
    // The row shows name and range for font and dimension style, an empty cell for the unchecked
    // justification, and the element type with its match types. The list 3-4,11-12,16,27 holds
    // commas, which is why that cell is quoted.
    EXPECT_NE(std::string::npos, files[0].find("\"Styles\",Arial+Bold [Arial+Bold],,My Dim-2 [My Dim-2],"
                                               "\"4 [3-4,11-12,16,27]\""))
        << files[0];
    EXPECT_NE(std::string::npos, files[0].find("\"Label\",,CC,")) << files[0];
    // Justification 0 is a real value, LT. It must be written because its check is on, and not be
    // taken for an unset field.
    EXPECT_NE(std::string::npos, files[0].find("\"Corner\",,LT,")) << files[0];

    // Equal files alone do not show where the values went, so the first tree read back is looked
    // at field by field.
    const Feature* read = named(back[0]->head, "Styles");
    ASSERT_NE(nullptr, read);
    EXPECT_STREQ("My Dim-2", read->dialog.required.cDimStyleA);
    EXPECT_STREQ("My Dim-2", read->dialog.cDimStyleRangeA);
    EXPECT_STREQ("Arial+Bold", read->dialog.required.cFontNameA);
    // 27 is the last entry of the match list in the cell, so it is set only if the whole list was
    // read.
    EXPECT_EQ(1, read->dialog.checks.iElmTypes[27]);
    EXPECT_EQ(QXFEATURE_TYPE_Linear, read->dialog.iType);
    read = named(back[0]->head, "Label");
    ASSERT_NE(nullptr, read);
    EXPECT_EQ(1, read->dialog.checks.iTextJust);
    EXPECT_EQ(7, read->dialog.required.iTextJustification);
}

// Random tables: exported and read back three times with the import's defaults, the file
// stays the first one. The texts hold what troubles a cell: quotes, separators, "#", line
// breaks, apostrophes and blanks at the ends, characters outside ASCII, digits alone;
// features of every kind (cells with their type, groups, features of no value), true
// colours, key-ins longer than 511 characters; comma or tab separated, wildcard level 0
// or 3.
TEST_F(CsvRoundTrip, RandomTablesSurviveThreeRounds)
{
    // The justification values the random tables may use. The row is not without gaps: 15, 17, 19,
    // 21 and 23 are left out.
    static const int kJust[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 18, 20, 22, 24};
    // each with the key-in the editor gives that type; a text feature's own would also
    // carry its font ("ft=..."), so it keeps one of the lone-quote key-ins
    struct Kind
    {
        int         type, elementType;
        const char* keyin;
    };
    static const Kind kKinds[] = {{QXFEATURE_TYPE_Linear, 4, "place smartline;"},
                                  {QXFEATURE_TYPE_Shape, 6, "place shape;"},
                                  {QXFEATURE_TYPE_Text, 17, "note \""},
                                  {QXFEATURE_TYPE_Cell, 2, "place cell icon;"}};
    // key-ins with lone quotes, or the type's own; one far longer than 511 characters
    const std::string longKeyin = "note \"" + std::string(700, 'k') + ";end";
    const char* const kKeyins[] = {nullptr,       "\"a;b",  "x \"y;z;", "place text \"Hello", "note \"",
                                   "a\"\"b \";c", longKeyin.c_str(), "lv=A"};
    // without symbology: the key-in rebuilt on import would carry it ("co=3;...")
    const std::vector<int> keyinColumns = {2, 3, 8, 12, 13, 18, 20, 22, 27};
    const std::vector<int> symbologyColumns = {2, 3, 4, 5, 7, 15, 17, 18, 28, 29, 30, 32};
    static const char* const kColours[] = {"3", "10,20,30", "200,0,7", "ByLevel"};

    // The seed fixes each table, and the trace names it, so a failing table can be made again by
    // running that seed alone. With another standard library the same seed may give other tables,
    // as the distribution's results are not laid down by the language standard.
    for (unsigned seed = 1; seed <= 40; ++seed)
    {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // A number from 0 to n - 1, so pick(2) is a coin toss and pick(4) == 0 happens in about a
        // quarter of the cases. It needs n of at least 1.
        auto pick = [&random](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
        // text of the alphabet; trimmed of blanks unless ends are wanted
        auto words = [&](const char* alphabet, int most, bool ends = false) {
            // From 1 to most characters, never an empty text. The lengths passed by the callers
            // keep the texts within the fields they are copied into.
            const int n = 1 + pick(most);
            std::string w;
            for (int i = 0; i < n; ++i)
                w += alphabet[pick(int(std::strlen(alphabet)))];
            if (ends)
                return w;
            const size_t a = w.find_first_not_of(' '), b = w.find_last_not_of(' ');
            // A text of blanks only would be trimmed to nothing, so it becomes "x"; names
            // therefore always have a character.
            return a == std::string::npos ? std::string("x") : w.substr(a, b - a + 1);
        };
        auto alphaNumeric = [](const std::string& w) {
            for (char c : w)
                if (!std::isalnum(static_cast<unsigned char>(c)))
                    return false;
            return true;
        };

        RoundSettings how;
        how.comment = "#";
        how.encoding = "UTF-8";
        how.groups = true;
        // The export's character and the import's setting change as a pair; {Comma} for both is
        // the default.
        if (pick(2))
            how.separator = "\t", how.separatorText = "{Tab}";
        const bool symbology = pick(2) != 0;
        // Wildcard level 0 is used only with the symbology columns. The key-in tables keep level
        // 3, on which the ranges set for their fonts and dimension styles rely.
        if (symbology && pick(2))
            how.wildcardLevel = 0;
        const bool w0 = how.wildcardLevel == 0;

        Forest f;
        Feature* t = f.table("T");
        Feature* parent = t;
        const int count = 1 + pick(8);
        for (int i = 0; i < count; ++i)
        {
            if (pick(4) == 0)
            {
                // The new group becomes the parent of the features that follow, until the next
                // group. Groups themselves go under the table, so the tree is never deeper than
                // table, group and feature.
                parent = Forest::group(t, words("Gr p#'\xE9", 8).c_str());
                continue;
            }
            const Kind& kind = kKinds[pick(4)];
            Feature* n = typed(parent, words("AbC z-*+\",1#'\xE9", 12).c_str(), kind.type, kind.elementType);
            QXLIB_SYMBOLOGYDIALOG& d = n->dialog;
            // Fixes the place of the user's own statement behind the generated ones, which matches
            // the order of the key-ins built below.
            d.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
            std::strcpy(d.cDescrA, words("de f,\"\n-#'\xE9", 20, true).c_str());
            if (symbology)
            {
                QXLIB_SYMBOLOGYCHECKS& k = d.checks;
                QXLIB_ELEMENTSYMBOLOGY& r = d.required;
                // The check is tossed separately from the value, which is filled in either way, so
                // many features hold a value that is not checked.
                k.iLevel = pick(2);
                // a level of digits is a name; wildcard level 0 makes any other text a range
                const std::string level = pick(3) == 0 ? words("0123456789", 3)
                                          : w0         ? words("Lv1", 8)
                                                       : words("Lv 1,#\"\n\xE9", 10, true);
                std::strcpy(r.cLevelNameA, level.c_str());
                k.iColour = pick(2);
                unsigned colour = 0;
                const std::string colourText = kColours[pick(int(std::size(kColours)))];
                const std::wstring wide(colourText.begin(), colourText.end());
                // Fills both the colour number and the RGB bytes from one text, so the two agree.
                // The text is plain ASCII, so copying it character by character into a wide string
                // is enough.
                qxSymb_getColourFromString(&colour, r.rgbColour, wide.c_str());
                r.iColour = colour;
                k.iStyle = pick(2);
                std::strcpy(r.cLineStyleA, w0 ? "2" : words("St 1#\n", 8, true).c_str());
                if (kind.type == QXFEATURE_TYPE_Cell)
                {
                    k.iCellName = pick(2);
                    std::strcpy(r.cCellNameA, words("Ce l'#\xE9", 10, true).c_str());
                    k.iCellLibrary = pick(2);
                    std::strcpy(r.cCellLibraryA, words("li b.\\#", 10, true).c_str());
                }
                k.biTagSets = pick(2);
                std::strcpy(r.cTagSetsA, words("Ts,#\n", 8).c_str());
                k.biTags = pick(2);
                std::strcpy(r.cTagNamesA, words("Td 'x'", 8).c_str());
                k.biTagValues = pick(2);
                std::strcpy(r.cTagValuesA, words("Tv;1", 8).c_str());
                k.biTagSymbology = pick(2);
                std::strcpy(r.cTagSymbologyA, words("Tf \"#", 8).c_str());
                if (pick(4) == 0)
                    k = QXLIB_SYMBOLOGYCHECKS{};   // a feature of no value cell: its row is its name
                // The rest of the loop sets fonts, dimension styles and key-ins, none of which is
                // among the symbology columns.
                continue;
            }
            d.checks.iTextStyle = pick(2);
            std::strcpy(d.required.cTextStyleA, words("Ts 1-", 8).c_str());
            // a name that is no plain word is its own range, as the import reads it
            const std::string dim = words("Dm 2-*+", 10), font = words("Fo 3-*+", 10);
            d.checks.iDimStyle = pick(2);
            std::strcpy(d.required.cDimStyleA, dim.c_str());
            d.checks.iTextFont = pick(2);
            std::strcpy(d.required.cFontNameA, font.c_str());
            // A name like Dm2 is a plain word and gets no range. D-2 is not, so it is stored as
            // its own range too, with the switches that go with it.
            if (!alphaNumeric(dim))
            {
                std::strcpy(d.cDimStyleRangeA, dim.c_str());
                d.checks.iDimStyleRange = d.checks.iDraftByRanges = 1;
            }
            if (!alphaNumeric(font))
            {
                std::strcpy(d.cFontRangeA, font.c_str());
                d.checks.iFontRange = d.checks.iDraftByRanges = 1;
            }
            d.checks.iTextJust = pick(2);
            d.required.iTextJustification = kJust[pick(int(std::size(kJust)))];
            const char* keyin = kKeyins[pick(int(std::size(kKeyins)))];
            std::strcpy(d.cKeyinA, keyin ? keyin : kind.keyin);
            // the user's statement ("fit view") after the generated ones, as the editor
            // keeps it
            if (keyin && std::strcmp(keyin, "lv=A") == 0)
                std::strcpy(d.cKeyinA, kind.type == QXFEATURE_TYPE_Cell
                                           ? (std::string("lv=A;") + kind.keyin + "fit view;").c_str()
                                           : kind.keyin);
        }
        f.renumber();

        const std::vector<std::string> files = rounds(t, symbology ? symbologyColumns : keyinColumns, 3, how);
        // Each later file is compared with the first, so a slow drift over several rounds is
        // caught as well as a change in one.
        for (size_t round = 1; round < files.size(); ++round)
            EXPECT_EQ(files[0], files[round]) << "round " << round;
        // Frees the trees of this seed, so that those of forty tables do not pile up.
        back.clear();
    }
}

// The command: the chooser, the column list and the options; the hierarchy columns write
// the group rows whatever the option says.
class CsvExportCommand : public CsvExport
{
protected:
    QXLIB_SYMBOLOGYFEATURE* savedForest = nullptr;

    void SetUp() override
    {
        CsvExport::SetUp();
        savedForest = gSettings.featureForest;
        // The command takes no table as an argument, so it has to find the test's tree through the
        // settings. The former pointer is put back afterwards, before the tree goes with the
        // fixture.
        gSettings.featureForest = forest.head;
        gSettings.login.bDisciplineLoggedIn = true;
        // Together with the login this lets the command run; the case "no login" below shows that
        // it writes nothing without it.
        gSettings.currentUser.iRights = USERS_RIGHT_EditStandard;
        DICTIONARY_SETTINGS_IMPORTDIALOG& s = gSettings.dialog.importDialog;
        std::strcpy(s.cSeparatorA, "{Comma}");
        // Two columns are asked for, the name and the parent id. The count has to agree with the
        // entries filled in below it.
        s.dNumColumns = 2;
        s.iFieldTypesA[0] = FILECSV_FIELD_FeatureName;
        s.iFieldTypesA[1] = FILECSV_FIELD_ParentID;
    }
    void TearDown() override
    {
        gSettings.featureForest = savedForest;
        gSettings.login.bDisciplineLoggedIn = false;
        gSettings.currentUser.iRights = 0;
        CsvExport::TearDown();
    }
    // Queues a step that closes the given dialog with the given button once it opens. It has to be
    // called before the command, which does not return while a modal dialog is open.
    static void closeWith(Int32 dialogId, int action)
    {
        hostTesting::pushModalStep(dialogId, [=](MSDialog*) { hostTesting::closeDialog(dialogId, action); });
    }
};

TEST_F(CsvExportCommand, AParentIdColumnWritesTheGroupRows)
{
    // Queued in the order in which the command asks: the file, then the column list, then the
    // options.
    hostTesting::pushFileAnswer(out().wstring());
    closeWith(FILECSV_DIALOGID_ColumnList, ACTIONBUTTON_OK);
    closeWith(FTMHTMLDIALOG_ID, ACTIONBUTTON_OK);
    fileCSV_exportCommand(L"");
    // The expected file has a third column, Feature Flags, which was not chosen: it holds 24 for a
    // group and 0 for a feature. The parent ids follow the fixture's numbering, so Kerb has 2 for
    // Kerbs, and Walls and Door have 6 for BUILDINGS.
    EXPECT_EQ(L"Export ASCII-text / CSV file", hostTesting::lastFileChooser().title);
    // features of no value cell carry their flags, so that they do not read back as groups
    EXPECT_EQ((std::vector<std::string>{"Feature Name,Parent ID,Feature Flags,", "\"Road\",0,0", "\"Kerbs\",0,24",
                                        "\"Kerb\",2,0", "\"Walls\",6,24", "\"Wall\",7,0", "\"Door\",6,0"}),
              readLines(out()));
    EXPECT_FALSE(gSettings.dialog.exportDialog.iGroups);   // the user's option stays
}

TEST_F(CsvExportCommand, NothingIsWrittenWithoutTheRightOrOnACancel)
{
    struct Case
    {
        const char* what;
        bool        loggedIn;
        int         columnList, options;
    } cases[] = {
        {"no login", false, ACTIONBUTTON_OK, ACTIONBUTTON_OK},
        {"column list cancelled", true, ACTIONBUTTON_CANCEL, ACTIONBUTTON_OK},
        {"options cancelled", true, ACTIONBUTTON_OK, ACTIONBUTTON_CANCEL},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A case that ends early leaves steps behind: when the column list is cancelled, the step
        // for the options is not played. They must not reach the next case.
        hostTesting::clearScript();
        gSettings.login.bDisciplineLoggedIn = c.loggedIn;
        // Without a login nothing is queued, since the command is expected to end before it asks
        // for anything.
        if (c.loggedIn)
        {
            hostTesting::pushFileAnswer(out().wstring());
            closeWith(FILECSV_DIALOGID_ColumnList, c.columnList);
            closeWith(FTMHTMLDIALOG_ID, c.options);
        }
        fileCSV_exportCommand(L"");
        EXPECT_FALSE(fs::exists(out()));
    }
}

} // namespace csvexporttest
