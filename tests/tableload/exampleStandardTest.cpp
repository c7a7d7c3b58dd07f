// The example standard: examples/standard/Example holds ROADS and BUILDINGS as the writer
// writes them today, and the loaders read them back as they were built.
//
// To write the example files again (after a change to the tables or to the dictionary
// format), run from the build folder:
//   bin/tableload_tests --gtest_also_run_disabled_tests --gtest_filter=ExampleStandard.DISABLED_Write
#include <cstring>
#include <string>
#include <vector>
#include "tableLoadFixture.h"

namespace tableloadtest {

// Built from the source folder given at compile time, so the tests find the examples from whatever
// folder they are run in.
const fs::path kStandard = fs::path(QM_TEST_SOURCE_DIR) / ".." / ".." / "examples" / "standard";
// The order is that of the roots made by roadsandbuildings::build. writeExampleTables steps
// through both side by side, so a name out of order would be saved with the other table's
// features.
const char* const kTables[] = {"ROADS", "BUILDINGS"};

// both tables into folder, as they are kept in the example standard
void writeExampleTables(const fs::path& folder)
{
    Forest tables;
    roadsandbuildings::build(tables);
    Feature* root = tables.head;
    for (const char* name : kTables)
    {
        FEATURE_TABLE_INFO info{};
        std::strcpy(info.cShortNameA, name);
        std::snprintf(info.cDescrA, sizeof info.cDescrA, "Example %s features", name);
        // Created and modified lines are fixed texts. With the real time in them no two runs would
        // write the same bytes, and the comparison with the stored files would fail.
        std::strcpy(info.cCreatedA, "Mon Dec 14 09:00:00 2026 by quillmarsh.");
        std::strcpy(info.cModifiedA, "Mon Dec 14 09:00:00 2026 by quillmarsh.");
        std::strcpy(info.cVersionA, "1.0");
        std::strcpy(info.cIsVORNELA, "VORNEL=False");
        info.pRoot = root;
        fs::create_directories(folder);
        const fs::path path = folder / (std::string(name) + ".dict");
        // A failing ASSERT leaves only this function, not the test that called it.
        ASSERT_EQ(0, fDict_saveDictionary(&info, path.wstring().c_str(), "Quillmarsh examples", FDICT_FORMAT));
        root = root->pNext;
    }
}

// The DISABLED_ prefix keeps this out of normal runs, as it overwrites the example files in the
// source tree.
TEST(ExampleStandard, DISABLED_Write)
{
    writeExampleTables(kStandard / "Example");
}

// A suite name of its own, because googletest does not let TEST and TEST_F share one suite.
class ExampleStandardLoad : public TableLoad
{
};

TEST_F(ExampleStandardLoad, FilesAreWhatTheWriterWritesToday)
{
    writeExampleTables(dir / "now");
    for (const char* name : kTables)
    {
        const std::string file = std::string(name) + ".dict";
        // Compares byte for byte, so any change in what the writer puts out shows up here, even
        // one that the loaders would not notice.
        EXPECT_EQ(slurp(dir / "now" / file), slurp(kStandard / "Example" / file))
            << file << " is stale: write the examples again (see the top of this file)";
    }
}

TEST_F(ExampleStandardLoad, LoadersReadBothTables)
{
    // SetUp pointed the loaders at the temporary Standards folder; these two lines turn them to
    // the stored examples instead. TearDown puts the login back and empties the folder.
    std::wcscpy(gSettings.config.cDisciplinesDirW, kStandard.wstring().c_str());
    std::strcpy(gSettings.login.Discipline, "Example");
    ASSERT_EQ(0, featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, "ROADS,BUILDINGS",
                                                  nullptr, L"Example", 0, false));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    // The ids run on from one table to the next, so BUILDINGS follows the last feature of ROADS as
    // 5. The cases below look features up by these ids.
    EXPECT_EQ((std::vector<std::string>{"ROADS 0", "Kerbs 1", "Kerb 2", "Kerb Dashed 3", "Centre Line 4",
                                        "BUILDINGS 5", "Door 6", "Label 7"}),
              walk());
    ASSERT_EQ(2u, listed().size());
    EXPECT_STREQ("Example ROADS features", listed()[0]->cDescrA);
    EXPECT_STREQ("1.0", listed()[1]->cVersionA);

    // every feature comes back with the settings it was built with
    struct Case
    {
        int         id;
        int         type;
        const char* level;
        int         checkColour;
        UInt32      colour;
        // An empty style means that the style check must be off, and required.cLineStyleA is then
        // not compared.
        const char* style;   // "": not checked
    } const cases[] = {
        {2, QXFEATURE_TYPE_Linear, "KERB", 1, 3, ""},  {3, QXFEATURE_TYPE_Linear, "KERB", 1, 3, "2"},
        {4, QXFEATURE_TYPE_Linear, "CL", 0, 0, ""},    {6, QXFEATURE_TYPE_Cell, "DOORS", 0, 0, ""},
        {7, QXFEATURE_TYPE_Text, "TEXT", 0, 0, ""},
    };
    for (const Case& c : cases)
    {
        Feature* f = feature_getById(gSettings.featureForest, c.id);
        ASSERT_NE(nullptr, f) << c.id;
        // Names the feature in each failure message below, where the id alone would say little.
        SCOPED_TRACE(f->dialog.cNameA);
        EXPECT_EQ(c.type, f->dialog.iType);
        EXPECT_EQ(1, f->dialog.checks.iLevel);
        EXPECT_STREQ(c.level, f->dialog.required.cLevelNameA);
        EXPECT_EQ(c.checkColour, f->dialog.checks.iColour);
        EXPECT_EQ(c.colour, f->dialog.required.iColour);
        EXPECT_EQ(c.style[0] != 0, f->dialog.checks.iStyle != 0);
        if (c.style[0])
        {
            EXPECT_STREQ(c.style, f->dialog.required.cLineStyleA);
        }
    }
    EXPECT_STREQ("DOOR*", feature_getById(gSettings.featureForest, 6)->dialog.required.cCellNameA);
    EXPECT_STREQ("STD", feature_getById(gSettings.featureForest, 7)->dialog.required.cTextStyleA);
    EXPECT_TRUE(feature_isGroup(feature_getById(gSettings.featureForest, 1)));
}

// A table saved by a Windows editor has CR LF line ends, also where a LF byte stood in the
// counts: it loads as the original does (and without a word), to the byte when written again.
TEST_F(ExampleStandardLoad, ACrLfCopyLoadsAsTheOriginal)
{
    // the examples, and a table of ten features, whose count is a LF byte
    std::vector<fs::path> originals;
    for (const char* name : kTables)
        originals.push_back(kStandard / "Example" / (std::string(name) + ".dict"));
    Forest ten;
    Feature* root = ten.table("TEN");
    for (int i = 0; i < 10; ++i)
        Forest::add(root, ("F" + std::to_string(i)).c_str())->dialog.required.iElementType = 3;
    // Gives the ids after all ten features are in place and before the table is written.
    ten.renumber();
    writeTable(dir / "TEN.dict", "TEN", root, kModified);
    originals.push_back(dir / "TEN.dict");
    // the README's table written by hand, as its recipe writes it
    {
        std::string recipe;
        for (const char* line :
             {"Quillmarsh V4 Quillmarsh : Version 4.00.16 MicroStation   (English);21", "Walls of the site plan",
              "created by hand", "modified by hand", "My office", "Feature", "Description", "Flags", "Type", "Id",
              "ParentId", "Match_Types", "Special_Flags", "ElmType_Info", "Extra_Info", "UserKeyin1", "UserKeyin2",
              "UserKeyin3", "UserKeyin4", "1.0", "VORNEL=False;codepage=.1252;decimal=.", "0"})
            recipe += std::string(line) + "\n";
        // The length of 8 is needed: built from the literal alone, the string would end at its
        // first zero byte and the two counts would be lost.
        recipe += std::string("\016\000\000\000\003\000\000\000", 8);
        for (const char* line :
             {"Walls", "", "24", "0", "1", "0", "", "", "", "", "", "", "", "", "Outer wall", "Red, weight 2", "0", "3",
              "2", "1", "3,4", "16658", "", "", "lv=WALLS;co=1;wt=2;place line;", "", "", "", "Room", "Blue outline",
              "0", "6", "3", "1", "6", "16658", "", "", "lv=WALLS;co=4;place shape;", "", "", ""})
            recipe += std::string(line) + "\n";
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is read. Binary mode keeps the bytes as they are.
        std::ofstream(dir / "WALLS.dict", std::ios::binary) << recipe;
        originals.push_back(dir / "WALLS.dict");
    }

    // Loads a file into a fresh list and writes that list again under a fixed name and modified
    // line, so two results differ only in what was loaded. When the load fails nothing is written,
    // so the status has to be checked before the result is read.
    auto loadAndWrite = [&](const fs::path& from, const fs::path& to) {
        Feature* target = featureTable_createList(L"T");
        const int status = fDict_loadDictionary(target, 0, from.wstring().c_str(), nullptr, nullptr, nullptr);
        if (status == 0)
            writeTable(to, "T", target, kModified);
        featureTable_destroyList(&target);
        return status;
    };
    for (const fs::path& original : originals)
    {
        SCOPED_TRACE(original.filename().string());
        std::string crLf;
        // Doubles every LF byte, also those inside the binary counts, just as an editor would that
        // takes the file for text. A count of ten thereby grows by one byte, and all that follows
        // it shifts.
        for (char ch : slurp(original))
            crLf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
        const fs::path copy = dir / ("crlf-" + original.filename().string());
        std::ofstream(copy, std::ios::binary) << crLf;

        hostTesting::clearMessageBoxes();
        ASSERT_EQ(0, loadAndWrite(original, dir / "a.dict"));
        ASSERT_EQ(0, loadAndWrite(copy, dir / "b.dict"));
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
        // Comparing what was loaded and written again covers every stored setting without listing
        // the fields one by one.
        EXPECT_EQ(slurp(dir / "a.dict"), slurp(dir / "b.dict"));

        char descrA[256] = "", descrB[256] = "";
        // The counts start at different values, as does loaded below, so a call that leaves its
        // result untouched can't pass as equal.
        int countA = -1, countB = -2;
        fDict_getFileInfo(original.wstring().c_str(), descrA, nullptr, nullptr, nullptr, nullptr, nullptr, &countA,
                          nullptr, nullptr, nullptr, nullptr);
        fDict_getFileInfo(copy.wstring().c_str(), descrB, nullptr, nullptr, nullptr, nullptr, nullptr, &countB,
                          nullptr, nullptr, nullptr, nullptr);
        EXPECT_STREQ(descrA, descrB);
        EXPECT_EQ(countA, countB);
        // and every feature was read
        int loaded = -3;
        fDict_getFileInfo((dir / "b.dict").wstring().c_str(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                          &loaded, nullptr, nullptr, nullptr, nullptr);
        // The count in b.dict comes from the features that were really loaded from the copy, while
        // countA is what the original states. A load that stopped early without an error would
        // show here.
        EXPECT_EQ(countA, loaded);
    }
}

} // namespace tableloadtest
