// Rows inserted into a database table: texts with apostrophes stored and read back as
// they were, and a failing INSERT reported with its status.
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "../db/dbFixture.h"
#include "featureKeyinBuild.h"
#include "ftmIO.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "qxFeature.h"

namespace rowexportdbtest {

using namespace qmdb;
using Feature = QXLIB_SYMBOLOGYFEATURE;

// Exports a three-node feature tree into a database table through ftmIO_exportFeatureList and
// reads the rows back with plain SQL. The fixture turns database writing on and sends errors to
// message boxes, so a test judges an export by its status, the stored rows and the boxes left
// behind. A test creates its table from this column list before exporting, or passes a unique name
// with no table behind it to make the INSERT fail. Write mode, boxes, events and progress are
// shared by the whole process, so they are cleared or put back around the tests. The last test
// leaves exporting aside and looks tables up by name.
const wchar_t* const kColumns =
    L"Feature VARCHAR(255), Description VARCHAR(255), Flags INTEGER, Type INTEGER, Id INTEGER, ParentId INTEGER, "
    L"Match_Types VARCHAR(255), Special_Flags INTEGER, ElmType_Info VARCHAR(2000), Extra_Info VARCHAR(2000), "
    L"UserKeyin1 VARCHAR(2000), UserKeyin2 VARCHAR(2000), UserKeyin3 VARCHAR(2000), UserKeyin4 VARCHAR(2000)";

class RowExport : public DbTest
{
protected:
    // The base fixture goes first here and last in TearDown, so the changed settings lie wholly
    // within the life of the database connection.
    void SetUp() override
    {
        DbTest::SetUp();
        // The value returned for 0 is kept, because TearDown passes it back to restore the mode
        // the process had before the test.
        previousMode_ = ftmIO_isDBWrite(0);
        ftmIO_isDBWrite(1);
        // The tests count boxes or expect none at all, so one left over from an earlier test would
        // make them fail.
        hostTesting::clearMessageBoxes();
        gSettings.graphicsMode = true;   // errors shown as boxes
    }
    void TearDown() override
    {
        ftmIO_isDBWrite(previousMode_);
        gSettings.graphicsMode = false;
        DbTest::TearDown();
    }
    // a table root with one group holding a cell feature of each awkward text
    std::unique_ptr<Feature[]> tree()
    {
        // The nodes point at each other inside this one array, so it has to outlive any export
        // that walks them. Returning the unique_ptr moves the pointer and not the nodes, which
        // keeps the links valid. make_unique value-initialises the array, so a field not set below
        // does not hold leftover memory.
        auto nodes = std::make_unique<Feature[]>(3);
        Feature &root = nodes[0], &group = nodes[1], &kerb = nodes[2];
        root.iFlags = group.iFlags = QXFEATURE_FLAG_Group;
        std::strcpy(root.dialog.cNameA, "Roads");
        std::strcpy(group.dialog.cNameA, "Kerbs 'n' edges");
        // The links run both ways, parent to first child and child to parent, and form a single
        // chain: root, group, kerb. Exporting from the root therefore writes three rows, the
        // number the tests below rely on.
        root.pFirstChild = &group;
        group.pParent = &root;
        group.pFirstChild = &kerb;
        kerb.pParent = &group;
        // The root keeps its initial Id, which has to sort before 1. With ORDER BY Id the group is
        // then row 1 and the kerb row 2, the indexes used when the rows are checked.
        group.iId = 1;
        kerb.iId = 2;
        kerb.dialog.iType = QXFEATURE_TYPE_Cell;
        kerb.dialog.iCustomKeyinOrder = QXFEATURE_KEYIN_ORDER_LAST;
        kerb.dialog.required.iElementType = 2;
        kerb.dialog.required.iGraphicCell = 1;
        std::strcpy(kerb.dialog.cNameA, "O'Brien's kerb");
        std::strcpy(kerb.dialog.cDescrA, "Kerb's edge");
        // A composite column takes a value together with its check flag, so flag and text are set
        // in pairs: the model name goes to ElmType_Info and the level range to Extra_Info.
        kerb.dialog.checks.iModelName = 1;
        std::strcpy(kerb.dialog.required.cModelNameA, "it's*");
        kerb.dialog.checks.iLevelRange = 1;
        std::strcpy(kerb.dialog.cLevelRangeA, "O'B*");
        // The line break at the end is deliberate: the stored key-in is expected to stop at the
        // semicolon.
        std::strcpy(kerb.dialog.cKeyinA, "place cell 'kerb';\n");
        return nodes;
    }
    int previousMode_ = 2;
};

TEST_P(RowExport, ApostrophesStoredUnchanged)
{
    const std::wstring t = table(L"Kerbs", kColumns);
    auto nodes = tree();
    ASSERT_EQ(0, ftmIO_exportFeatureList(&nodes[0], t.c_str()));
    auto stored = rows(L"SELECT Feature, Description, ElmType_Info, Extra_Info, UserKeyin1, Type FROM " + t +
                       L" ORDER BY Id;");
    // An ASSERT, because the lines below index rows 1 and 2 and would read past the end of a
    // shorter result.
    ASSERT_EQ(3u, stored.size());
    EXPECT_EQ(L"Kerbs 'n' edges", stored[1][0]);
    EXPECT_EQ(L"O'Brien's kerb", stored[2][0]);
    EXPECT_EQ(L"Kerb's edge", stored[2][1]);
    // The composite text wraps the name in double quotes and ends with a semicolon, so it*s
    // apostrophe needs no escaping in the column: it's* becomes Model="it's*"; and nothing is
    // doubled.
    EXPECT_EQ(L"Model=\"it's*\";", stored[2][2]);
    EXPECT_EQ(L"range:lv=O'B*;regex=0;", stored[2][3]);
    EXPECT_EQ(L"place cell 'kerb';", stored[2][4]);

    // The stored text goes back through the parser into an empty feature, which shows that the
    // quotes are taken off again and the apostrophe survives both directions.
    auto back = std::make_unique<Feature>();
    ASSERT_EQ(0, ftmIO_parseElmTypeInfo(stored[2][2].c_str(), back.get()));
    EXPECT_STREQ("it's*", back->dialog.required.cModelNameA);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_P(RowExport, FailingInsertReportedWithItsStatus)
{
    auto nodes = tree();
    // uniqueName gives a name without creating a table, so the INSERT for the root row already
    // fails.
    const std::wstring missing = uniqueName(L"Missing");
    const int status = ftmIO_exportFeatureList(&nodes[0], missing.c_str());
    EXPECT_NE(0, status);
    const std::string driverText = errorText(status);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());   // the walk stops at the first failure
    // The start of the box text is compared exactly and the driver's own message is looked for
    // anywhere in it, since that wording belongs to the driver.
    const std::wstring heading = L"ERROR: Couldn't export table '" + missing + L"'";
    EXPECT_EQ(heading, hostTesting::messageBoxes().back().text.substr(0, heading.size()));
    // Searching for an empty string succeeds at position 0, so without this check the next line
    // would pass even if the status had no text.
    ASSERT_FALSE(driverText.empty());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes().back().text.find(wide(driverText)));
}

TEST_P(RowExport, NothingWrittenWithoutATableOrInFileMode)
{
    auto nodes = tree();
    // An empty or null table name counts as nothing to do: the result is 0 and no box appears.
    EXPECT_EQ(0, ftmIO_exportFeature(&nodes[2], L""));
    EXPECT_EQ(0, ftmIO_exportFeature(&nodes[2], nullptr));
    // In mode 2 the export returns 0 although the table does not exist. The same call in mode 1
    // fails in the test above, so success here shows that no INSERT was tried.
    ftmIO_isDBWrite(2);
    EXPECT_EQ(0, ftmIO_exportFeatureList(&nodes[0], uniqueName(L"Missing").c_str()));
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_P(RowExport, ProgressMovesWithEachRowWritten)
{
    // The bar gets whole percentages, and only when the number has grown. Three rows of 3 give 33,
    // 66 and 100; three rows of 300 give 0, 0 and 1, so the bar moves once, to 1.
    struct Case
    {
        const char*       name;
        int               total;
        bool              tableExists;
        Int32             count;
        std::vector<long> shown;   // percentages the bar showed
    } const cases[] = {
        {"three rows of three", 3, true, 3, {33, 66, 100}},
        {"three rows of three hundred: the whole percentage never grows", 300, true, 3, {1}},
        {"a total of one moves nothing", 1, true, 3, {}},
        {"a failed row is not counted", 3, false, 0, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::wstring t = c.tableExists ? table(L"Progress", kColumns) : uniqueName(L"Missing");
        auto nodes = tree();
        ftmIO_startProgress(c.total, mdlDialog_completionBarOpen(L"Exporting"));
        // Cleared after the bar is opened and before the export, so that the events collected
        // below come from the rows alone.
        hostTesting::clearEvents();
        // The status is not checked here, because the case without a table is meant to fail.
        ftmIO_exportFeatureList(&nodes[0], t.c_str());
        // Rows written are counted whatever the announced total: 3 for totals of 3, 300 and 1. The
        // count starts afresh for each case and stays at 0 when the INSERT fails.
        EXPECT_EQ(c.count, gSettings.dialog.ftm.selected.iNumFeatures);
        std::vector<long> shown;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::CompletionBar)
                shown.push_back(e.value);
        EXPECT_EQ(c.shown, shown);
        ftmIO_endProgress();
        // Ending the progress must add a bar event with the value -2 as the last one and let go of
        // the bar pointer. The ASSERT guards back(), which is undefined on an empty list.
        ASSERT_FALSE(hostTesting::events().empty());
        EXPECT_EQ(hostTesting::HostEvent::CompletionBar, hostTesting::events().back().kind);
        EXPECT_EQ(-2, hostTesting::events().back().value);
        EXPECT_EQ(nullptr, ftmIO_getProgress()->bar);
        hostTesting::clearMessageBoxes();
    }
}

// names with blanks, full stops, ";", quotes and apostrophes, in the key-in and in the
// composite columns, read back from the database row as they were
TEST_P(RowExport, NamesWithBlanksAndQuotesReadBack)
{
    const std::wstring t = table(L"Names", kColumns);
    auto nodes = tree();
    Feature& text = nodes[2];
    const char* const levelName = "Road Edge. No; \"7\" O'B";
    const char* const fontName = "Times New Roman 1.5; \"B\"";
    // The kerb node becomes a text feature. Its type number, 17, is also the index into iElmTypes,
    // so the two have to agree.
    text.dialog.iType = QXFEATURE_TYPE_Text;
    text.dialog.required.iElementType = 17;
    text.dialog.checks.iElmTypes[17] = 1;
    text.dialog.checks.iLevel = 1;
    std::strcpy(text.dialog.required.cLevelNameA, levelName);
    text.dialog.checks.iTextFont = 1;
    std::strcpy(text.dialog.required.cFontNameA, fontName);
    // The same awkward level name is used for the level range, so it passes through Extra_Info as
    // well as ElmType_Info.
    std::strcpy(text.dialog.cLevelRangeA, levelName);
    // The key-in from tree() is wiped first, so the text compared at the end is what the builder
    // makes from the fields above. It has to be built before the export, which stores it.
    text.dialog.cKeyinA[0] = 0;
    ASSERT_EQ(0, featureKeyin_getKeyinFromDialog(&text.dialog, text.dialog.cKeyinA));
    ASSERT_EQ(0, ftmIO_exportFeatureList(&nodes[0], t.c_str()));

    // This order numbers the columns three times over: in the SELECT, in the stored row and in the
    // SQL data built from it. A new column has to be added here and in both uses of 14 below.
    static const wchar_t* const names[] = {L"Feature", L"Description", L"Flags", L"Type", L"Id", L"ParentId",
                                           L"Match_Types", L"Special_Flags", L"ElmType_Info", L"Extra_Info",
                                           L"UserKeyin1", L"UserKeyin2", L"UserKeyin3", L"UserKeyin4"};
    std::wstring select = L"SELECT ";
    for (const wchar_t* name : names)
        select += std::wstring(name) + (name == names[13] ? L" " : L", ");
    auto stored = rows(select + L"FROM " + t + L" WHERE Id = 2;");
    ASSERT_EQ(1u, stored.size());
    MS_sqlda row{};
    ASSERT_EQ(0, fDict_allocSqlData(&row, 14));
    for (int i = 0; i < 14; ++i)
        ASSERT_EQ(0, fDict_allocSqlString(&row, names[i], stored[0][size_t(i)].c_str(), i));
    auto back = std::make_unique<Feature>();
    // An EXPECT rather than an ASSERT, so that a failed conversion still reaches the line that
    // frees the row. The fields checked afterwards are arrays inside the feature and do not depend
    // on the row.
    EXPECT_EQ(0, ftmIO_copyFeatureFromDB(back.get(), &row, nullptr, nullptr, nullptr));
    fDict_freeSqlData(&row, true);
    EXPECT_EQ(QXFEATURE_TYPE_Text, back->dialog.iType);
    EXPECT_STREQ(levelName, back->dialog.required.cLevelNameA);
    EXPECT_STREQ(fontName, back->dialog.required.cFontNameA);
    EXPECT_STREQ(levelName, back->dialog.cLevelRangeA);
    EXPECT_STREQ(text.dialog.cKeyinA, back->dialog.cKeyinA);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_P(RowExport, TableFoundInTheDatabaseStore)
{
    // The login is shared by the process and this fixture does not restore it, so the test does so
    // itself. The checks in between are EXPECTs, which let a failing test reach the restoring
    // line.
    const DICTIONARY_SETTINGS_LOGIN saved = gSettings.login;
    gSettings.login.Type = STORAGE_MODE_DATABASE;
    gSettings.login.bDatabaseConnected = true;
    const std::wstring t = table(L"Kerbs", kColumns);
    EXPECT_TRUE(ftmIO_findTable(hostTesting::toUtf8(t).c_str(), false));
    EXPECT_FALSE(ftmIO_findTable(hostTesting::toUtf8(uniqueName(L"Missing")).c_str(), false));
    // the table list names a feature table by its short name
    const std::wstring listed = table(L"Listed", kColumns);
    // After the rename no table carries the short name. Looking it up with true still finds Table_
    // plus the name, while false takes the name literally and finds nothing.
    exec(L"ALTER TABLE " + listed + L" RENAME TO Table_" + listed + L";");
    // The renamed table is entered in the fixture's list under the name it now has in the
    // database.
    tables.push_back(L"Table_" + listed);
    EXPECT_TRUE(ftmIO_findTable(hostTesting::toUtf8(listed).c_str(), true));
    EXPECT_FALSE(ftmIO_findTable(hostTesting::toUtf8(listed).c_str(), false));
    gSettings.login = saved;
}

// Parameterised tests run only when instantiated; this line runs every test of the suite against
// SQLite, and a further driver would be one more entry in Values.
INSTANTIATE_TEST_SUITE_P(Drivers, RowExport, ::testing::Values(Driver::SQLite), driverLabel);

} // namespace rowexportdbtest
