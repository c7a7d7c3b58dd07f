// Report rows: element and result rows written to the report file and the database table
// at once, the values both stores keep, and a rejected row inside a model's transaction.
#include <cmath>
#include <functional>
#include "db/dbFixture.h"
#include "disciplineFile.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"
#include "qxSymbology.h"
#include "qxTChar.h"
#include "reportFixture.h"
#include "reportLog.h"
#include "reportScan.h"
#include "featureCreate.h"
#include "qxList.h"
#include "batchArgs.h"
#include "dgnData.h"
#include "mdlParse.h"
#include "mdlResource.h"
#include "mdlSystem.h"

using namespace reporttest;

namespace
{

/* Text of the build's TChar kind. */
std::basic_string<TChar> T(const std::wstring& text)
{
    // Room for four TChar units per wide character plus a terminator: three characters get 13
    // units, of which 12 are offered to the conversion. The last unit stays zero, and returning
    // the data pointer builds the string up to the first zero, which drops the unused tail.
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out.data();
}

// The record is value-initialised, so colour, weight and the other fields not set here start at
// zero and tests change only what they need. The x value is in the file's own units; callers
// multiply by the units per master unit to get a chosen XCoord.
QXLIB_ELEMENTSYMBOLOGY line(double x)
{
    QXLIB_ELEMENTSYMBOLOGY s{};
    s.iElementType = 3;
    std::strcpy(s.cElementTypeNameA, "Line");
    std::strcpy(s.cLevelNameA, "Kerbs");
    std::strcpy(s.cLineStyleA, "0");
    s.origin.x = x;
    return s;
}

/* A design file with one model named "Bob's", and the row options the tests read. */
class RowsFixture
{
public:
    // The order matters: the model is created in the file, and the working reference needs both
    // the file and the model's id. EXPECT is used because the ASSERT macros return from the
    // function, which a constructor does not allow. The options go straight into the global
    // gSettings, so they replace whatever was set before this object was built.
    explicit RowsFixture(const fs::path& folder)
    {
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (folder / "plan.dgn").wstring().c_str(), false));
        ModelId id = 0;
        EXPECT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, file, L"Bob's", MODELTYPE_Normal, false, false));
        EXPECT_EQ(SUCCESS, mdlModelRef_createWorking(&model, file, id, false, false));
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.iDesignFileNameOpt = 1;
        r.detail.error.iFullDescription = 1;
        r.detail.error.iElementID = 1;
        r.detail.error.iXCoord = 1;
        r.summary.error.iFullDescription = 1;
        r.summary.feature.iFeatureName = 1;
        r.summary.feature.iFullPath = 1;
    }
    // The working reference is released before the file it was made from. A test that has already
    // freed the model sets the pointer to null, which skips the first step here.
    ~RowsFixture()
    {
        if (model)
            mdlModelRef_freeWorking(model);
        mdlDgnFileObj_free(&file);
    }
    DgnFileP file = nullptr;
    DgnModelRefP model = nullptr;
};

BATCH_PROCESS_Args argsFor(const wchar_t* report, const wchar_t* design, int* fileErrors)
{
    BATCH_PROCESS_Args args{};
    qxTChar_fromwcs(args.cReport, report, 63);
    std::swprintf(args.cDesignFile, 1024, L"%ls", design);
    // Only the pointer is kept: the caller's counter must outlive the returned arguments, and it
    // is the caller who reads the total from it after the logging calls.
    args.piFileErrors = fileErrors;
    return args;
}

class ReportRowsDb : public qmdb::DbTest
{
protected:
    std::unique_ptr<ReportSettings> settings;
    std::unique_ptr<RowsFixture> fixture;
    std::wstring report;

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or a fatal failure in the base class does not leave this function by itself, so
        // it is tested for here. The two pointers then stay null, and resetting them in TearDown
        // does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settings object comes first because the RowsFixture then writes its own report
        // options over gSettings. TearDown releases the two in the reverse order, before the base
        // class closes down.
        settings = std::make_unique<ReportSettings>(folder);
        gSettings.dialog.report.iType = 0;
        fixture = std::make_unique<RowsFixture>(folder);
        report = qmdb::uniqueName(L"r");
    }
    void TearDown() override
    {
        fixture.reset();
        settings.reset();
        DbTest::TearDown();
    }
    // The name is computed from the current value of report on each call. Assigning a new value to
    // report therefore moves create, fileRows and later queries to another set of tables.
    std::wstring name(int kind)
    {
        wchar_t table[REPORT_TABLE_NAME_SIZE];
        report_getReportName(table, report.c_str(), kind);
        return table;
    }
    /* Creates the kind's table and opens its document; the quoted name. */
    std::wstring create(int kind, int (*creator)(wchar_t**, const wchar_t*))
    {
        // Two forms of one name are needed: the bare one identifies the document, while the quoted
        // one goes into SQL statements. The quoted name is recorded before the table is created,
        // so it is on the list even when a later step fails.
        std::wstring table = name(kind), quoted = L"\"" + table + L"\"";
        tables.push_back(quoted);
        // The document is opened before the creator runs, as in the other tests here. The creator
        // also serves the document: the native tests pass it null for the SQL and still export
        // rows under its columns.
        EXPECT_EQ(0, reportXml_initDomRefAndRootNode(kind, table.data(), true));
        wchar_t* sql = nullptr;
        EXPECT_EQ(0, creator(&sql, quoted.c_str()));
        exec(sql);
        qxStringDynamic_freeW(&sql);
        return quoted;
    }
    // Rows written so far exist in the open document; the export puts them in a file, and reading
    // that file back checks what a user of the report would find. The path is built from the same
    // table name as the export.
    std::vector<std::vector<std::wstring>> fileRows(int kind)
    {
        EXPECT_EQ(0, reportXml_exportFile(name(kind).c_str(), document(kind), true));
        wchar_t path[MAXFILELENGTH];
        EXPECT_EQ(0, disciplineFile_buildReportFileName(path, name(kind).c_str(), L"xml", true));
        return readRows(path);
    }
};

TEST_P(ReportRowsDb, RowsInTheTableAndTheFile)
{
    std::wstring all = create(2, report_createDetailedErrorTable);
    std::wstring sum = create(4, report_createErrorSummaryTable);
    std::wstring fea = create(8, report_createFeatureSummaryTable);
    const std::basic_string<TChar> reportT = T(report);
    const TChar* r = reportT.c_str();
    // the longest file path a list row holds, with quotes: cut to 255 before the quotes are doubled
    std::wstring design(100, L'\'');
    // 100 apostrophes and 156 letters make 256 characters, one more than the column keeps, so the
    // cut drops one x. If the quotes were doubled before the cut, 200 quote marks and 55 letters
    // would be left, which is a stored text of only 155 characters.
    design += std::wstring(156, L'x');
    DgnModelRefP model = fixture->model;
    // The same unmatched result goes to the detailed table and to the summary. It has no element,
    // so its text comes from the name argument.
    for (int kind : {2, 4})
        EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(design).c_str(), nullptr, nullptr, 0, 0, model,
                                                T(L"NO BORDER SHEET").c_str(), nullptr, 1, nullptr, nullptr, kind));
    // The number of file units in one master unit, or 1 when the model reports none. Multiplying
    // the x value by it makes the expected coordinate independent of the new model's units.
    const double perMaster = qxDgnFile_getUnitsByModel(model) > 0 ? qxDgnFile_getUnitsByModel(model) : 1;
    QXLIB_ELEMENTSYMBOLOGY element = line(1234.56789 * perMaster);
    EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(L"a.dgn").c_str(), &element, nullptr, 7, 1099511627776ull, model,
                                            nullptr, nullptr, 1, nullptr, nullptr, 2));
    // Kind 8 takes the full feature path and a count of 3. The Feature column is checked to hold
    // only the last part, Kerb, while Full_Name keeps the whole path.
    EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(L"a.dgn").c_str(), &element, nullptr, 7, 9, model,
                                            T(L"ROADS.Kerbs.Kerb").c_str(), nullptr, 3, T(L"kerb line").c_str(),
                                            nullptr, 8));
    // a result row without a name has no statement
    EXPECT_EQ(32768, reportLog_unmatchedFeature(r, T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, model, nullptr, nullptr,
                                                1, nullptr, nullptr, 2));

    const std::wstring cut(design.substr(0, 255));
    // Design_File, Model_Name, Reference_Logical_Name, Full_Description, XCoord, Element_ID
    auto stored = rows(L"SELECT Design_File, Model_Name, Reference_Logical_Name, Full_Description, XCoord, "
                       L"Element_ID FROM " +
                       all + L" ORDER BY Design_File;");
    // Three calls were made for kind 2, but the nameless one was refused, so two rows are
    // expected. The checks below rely on the apostrophe row sorting ahead of a.dgn.
    ASSERT_EQ(2u, stored.size());
    EXPECT_EQ(cut, stored[0][0]);
    EXPECT_EQ(L"Bob's", stored[0][1]);
    EXPECT_EQ(L"NO BORDER SHEET", stored[0][3]);
    // 1234.56789 is expected as 1234.568, so the coordinate is kept to three decimals. The id in
    // the next check is 2 to the power 40, which would be lost if it passed through 32 bits.
    EXPECT_NEAR(1234.568, std::stod(stored[1][4]), 1e-9);
    EXPECT_EQ(L"1099511627776", stored[1][5]);
    EXPECT_FALSE(stored[1][3].empty()); // the element's own description

    auto summary = rows(L"SELECT Full_Description, Num_Errors FROM " + sum + L";");
    ASSERT_EQ(1u, summary.size());
    EXPECT_EQ((std::vector<std::wstring>{L"NO BORDER SHEET", L"1"}), summary[0]);
    auto features = rows(L"SELECT Feature, Full_Name, Num_Found FROM " + fea + L";");
    ASSERT_EQ(1u, features.size());
    EXPECT_EQ((std::vector<std::wstring>{L"Kerb", L"ROADS.Kerbs.Kerb", L"3"}), features[0]);

    // the file holds the same rows, its texts as given: the apostrophes single, uncut
    auto file = fileRows(2);
    ASSERT_EQ(2u, file.size());
    EXPECT_EQ(design, file[0][0]);
    EXPECT_EQ(L"Bob's", file[0][1]);
    EXPECT_EQ(L"NO BORDER SHEET", file[0][3]);
    // Element_ID is the last of the enabled columns, which is why back() finds it. The file's rows
    // are in the order they were written, so the element row is second.
    EXPECT_EQ(L"1099511627776", file[1].back());
    auto fileFeatures = fileRows(8);
    ASSERT_EQ(1u, fileFeatures.size());
    // Three columns come before Feature in this file, which puts the name at index 3, the full
    // path at 4 and the count at 5.
    EXPECT_EQ(L"Kerb", fileFeatures[0][3]);
    EXPECT_EQ(L"ROADS.Kerbs.Kerb", fileFeatures[0][4]);
    EXPECT_EQ(L"3", fileFeatures[0][5]);
}

// Writes three rows between the begin and end of a model, the middle one to a table that does not
// exist. PostgreSQL refuses further statements in a transaction after an error until it is rolled
// back, wholly or to a savepoint, so the third row tests that the writer recovers and the first
// that the recovery does not discard earlier work.
TEST_P(ReportRowsDb, ARejectedRowLeavesTheModelsOtherRows)
{
    // Adds the Symbology column, which holds the names FIRST and SECOND and is what the final
    // query reads. It must be on before the table is created, since the options decide the
    // columns.
    gSettings.dialog.report.detail.error.iSymbologyDescription = 1;
    std::wstring all = create(2, report_createDetailedErrorTable);
    // no error-summary table: its row is refused
    hostTesting::clearMessageBoxes();
    // The refusal is looked for among the message boxes, so the run is made graphical for these
    // calls. The graphics mode is put back as soon as the model's rows are ended.
    gSettings.iNonGraphical = 0;
    const bool graphics = gSettings.graphicsMode;
    gSettings.graphicsMode = true;
    const std::basic_string<TChar> reportT = T(report);
    const TChar* r = reportT.c_str();
    DgnModelRefP model = fixture->model;
    ASSERT_EQ(0, reportLog_beginModelRows());
    EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, model, T(L"FIRST").c_str(),
                                            nullptr, 1, nullptr, nullptr, 2));
    EXPECT_NE(0, reportLog_unmatchedFeature(r, T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, model, T(L"LOST").c_str(),
                                            nullptr, 1, nullptr, nullptr, 4));
    EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, model, T(L"SECOND").c_str(),
                                            nullptr, 1, nullptr, nullptr, 2));
    EXPECT_EQ(0, reportLog_endModelRows());
    gSettings.graphicsMode = graphics;

    bool logged = false;
    const std::wstring heading = L"ERROR: Couldn't append to report table '" + name(4) + L"' using SQL:\n'INSERT INTO";
    // Only the start of the text is compared, up to the opening of the INSERT statement. The
    // search goes through the whole list because other boxes may have been raised as well.
    for (const auto& box : hostTesting::messageBoxes())
        logged = logged || box.text.find(heading) == 0;
    EXPECT_TRUE(logged);
    hostTesting::clearMessageBoxes();
    auto stored = rows(L"SELECT Symbology FROM " + all + L" ORDER BY Symbology;");
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"FIRST"}, {L"SECOND"}}), stored);
}

TEST_P(ReportRowsDb, MissingReferencesInTheTableAndTheDocument)
{
    // With 0 the rows carry no model or reference name, so a design row here is just the file name
    // and the count of missing references.
    gSettings.dialog.report.iDesignFileNameOpt = 0;
    gSettings.dialog.report.design.iMissingRefFiles = 1;
    std::wstring dgn = create(16, report_createDesignTable);
    int errors = 0;
    BATCH_PROCESS_Args args = argsFor(report.c_str(), L"O'Neil.dgn", &errors);
    // The row is logged while iNumMissingRefs is still 0, and the count becomes known only
    // afterwards. The update has to change that row in place: one row with 4 is expected in both
    // the table and the document, not a second row, and the apostrophe in the file name must
    // survive both steps.
    ASSERT_EQ(0, report_logDesignFile(&args, fixture->model, fixture->model, 1, nullptr, 0));
    args.iNumMissingRefs = 4;
    EXPECT_EQ(0, reportLog_updateMissingRefs(&args));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"O'Neil.dgn", L"4"}}),
              rows(L"SELECT Design_File, Num_Missing_Refs FROM " + dgn + L";"));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"O'Neil.dgn", L"4"}}), fileRows(16));
}

// Writes one set of rows twice, first each on its own and then inside a model, and compares
// complete tables and files. The plain pass is the reference, so a value that is formatted,
// rounded or cut differently by the model's statements shows up as a difference. A refused row is
// tested at the end on the second report.
TEST_P(ReportRowsDb, AModelsRowsMatchRowsWrittenOneByOne)
{
    // every attribute column on: the values of each kind go through the model's statements
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = gSettings.dialog.report.detail.error;
    for (Int32* option : {&e.iFeatureType, &e.iElementType, &e.iElementLevel, &e.iLineColour, &e.iLineWeight,
                          &e.iLineStyle, &e.iTextSize, &e.iCellName, &e.iTextStyle, &e.iDimStyle, &e.iDimScale,
                          &e.iTextHeight, &e.iTextFont, &e.iSymbologyDescription, &e.iFullDescription,
                          &e.iPartialDescription, &e.iXCoord, &e.iYCoord, &e.iFilePos, &e.iElementID,
                          &e.iComponentCount})
        *option = 1;
    // Summary rows are told apart by symbology and level here. The kerb and the wall differ in
    // both, so the two rows written for kind 4 stay two rows.
    gSettings.dialog.report.summary.error.iSymbologyDescription = 1;
    gSettings.dialog.report.summary.error.iElementLevel = 1;
    DgnModelRefP model = fixture->model;
    const double perMaster = qxDgnFile_getUnitsByModel(model) > 0 ? qxDgnFile_getUnitsByModel(model) : 1;
    // The coordinates are chosen for their formatting: 1000.0005 lies halfway between two values
    // of three decimals, -2.25 is negative, and 1e200 is far longer than usual. The two kerbs
    // share their symbology and differ only in position.
    QXLIB_ELEMENTSYMBOLOGY kerb = line(1000.0005 * perMaster), sameKerb = line(-2.25 * perMaster),
                           wall = line(0.125 * perMaster), far = line(1e200 * perMaster);
    kerb.iColour = sameKerb.iColour = 3;
    std::strcpy(wall.cLevelNameA, "Walls");
    std::strcpy(wall.cLineStyleA, "2");
    wall.iWeight = 4;
    // 150 apostrophes and 150 letters, 300 characters in all, so the cut to 255 leaves 105
    // letters. Written into an SQL literal, with its quotes doubled, the cut text takes 405
    // characters.
    std::wstring longDesign(150, L'\'');
    longDesign += std::wstring(150, L'x');

    // The lambda reads report when it is called, not when it is defined, so the second pass writes
    // to the second report. The converted name is held in a local because r points into it.
    auto writeRows = [&] {
        const std::basic_string<TChar> reportT = T(report);
        const TChar* r = reportT.c_str();
        struct Row
        {
            const QXLIB_ELEMENTSYMBOLOGY* element;
            const wchar_t*                design;
            const wchar_t*                name;
            UInt32                        filePos;
            UInt64                        id;
            int                           kind;
        } const list[] = {
            {&kerb, L"O'Neil\nplan.dgn", nullptr, 1, 1099511627776ull, 2},
            {&sameKerb, L"plan.dgn", nullptr, 2, 2, 2},
            {&wall, longDesign.c_str(), nullptr, 3, 3, 2},
            {&kerb, L"plan.dgn", L"ROADS.Kerbs.Kerb", 4, 4, 2},
            {nullptr, L"plan.dgn", L"NO BORDER SHEET", 5, 5, 2},
            {&far, L"plan.dgn", nullptr, 9, 9, 2},   // a coordinate of 201 digits
            {&kerb, L"plan.dgn", nullptr, 0, 0, 4},
            {&wall, L"plan.dgn", nullptr, 0, 0, 4},
            {&kerb, L"plan.dgn", nullptr, 6, 0, 128},
            {&sameKerb, L"plan.dgn", nullptr, 7, 0, 128},
        };
        // Each T() result is a temporary that lives until the end of the complete call expression,
        // including the one inside the conditional. Storing its c_str() in a variable beforehand
        // would leave a dangling pointer.
        for (const Row& row : list)
            EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(row.design).c_str(), row.element, nullptr, row.filePos, row.id,
                                                    model, row.name ? T(row.name).c_str() : nullptr, nullptr, 1,
                                                    T(L"Kerb*").c_str(), nullptr, row.kind));
        if (!isPg())   // beyond a signed 64-bit id: PostgreSQL's BIGINT refuses it either way
        {
            EXPECT_EQ(0, reportLog_unmatchedFeature(r, T(L"plan.dgn").c_str(), &wall, nullptr, 8, ~0ull, model,
                                                    nullptr, nullptr, 1, nullptr, nullptr, 2));
        }
    };
    struct Written
    {
        std::vector<std::vector<std::vector<std::wstring>>> tables, files;
    };
    // The match list differs from the other kinds: the creator's SQL is freed without being run,
    // and the table is made from the statement of report_fixedTableSQL. The name is copied before
    // the document is opened because that function takes a writable buffer, while the original is
    // still needed for the quoted form.
    auto createMatchList = [&] {
        const std::wstring table = name(128), quoted = L"\"" + table + L"\"";
        tables.push_back(quoted);
        std::wstring opened = table;
        EXPECT_EQ(0, reportXml_initDomRefAndRootNode(128, opened.data(), true));
        wchar_t* sql = nullptr;
        EXPECT_EQ(0, report_createMatchListTable(&sql, quoted.c_str()));
        qxStringDynamic_freeW(&sql);
        EXPECT_EQ(0, report_fixedTableSQL(&sql, quoted.c_str(), 128));
        // The pointer is null again after the free above, so it stays null if no statement is
        // produced; the fallback keeps exec from receiving a null pointer.
        exec(sql ? sql : L"");
        qxStringDynamic_freeW(&sql);
        return quoted;
    };
    // The tables are created before the model begins and read after it has ended, so the
    // transaction covers only the inserts and the queries see their final outcome.
    auto writeReport = [&](bool inModel) {
        Written out;
        const std::wstring tablesOf[] = {create(2, report_createDetailedErrorTable),
                                         create(4, report_createErrorSummaryTable), createMatchList()};
        if (inModel)
        {
            EXPECT_EQ(0, reportLog_beginModelRows());
        }
        writeRows();
        if (inModel)
        {
            EXPECT_EQ(0, reportLog_endModelRows());
        }
        // There is no ORDER BY, so the later comparison expects both passes to return their rows
        // in the same order as well as with the same values.
        for (const std::wstring& table : tablesOf)
            out.tables.push_back(rows(L"SELECT * FROM " + table + L";"));
        for (int kind : {2, 4, 128})
            out.files.push_back(fileRows(kind));
        return out;
    };
    const Written oneByOne = writeReport(false);
    // From here on name() refers to the second report. The queries and the refused row further
    // down therefore work on the tables written inside a model.
    report = qmdb::uniqueName(L"m");
    const Written inModel = writeReport(true);
    // Six of the listed rows have kind 2. The seventh is the one with the largest unsigned id,
    // which is written only when the driver is not PostgreSQL. Checking the counts first keeps two
    // empty results from passing as equal.
    ASSERT_EQ(isPg() ? 6u : 7u, oneByOne.tables[0].size());
    EXPECT_EQ(2u, oneByOne.tables[1].size());
    EXPECT_EQ(2u, oneByOne.tables[2].size());
    EXPECT_EQ(oneByOne.tables, inModel.tables);
    EXPECT_EQ(oneByOne.files, inModel.files);
    const auto farRow = rows(L"SELECT XCoord FROM \"" + name(2) + L"\" WHERE FilePos = 9;");
    ASSERT_EQ(1u, farRow.size());
    // Dividing by 1e200 first makes this a relative check. At that size neighbouring doubles lie
    // enormously far apart, so a fixed tolerance on the value itself would only accept an exact
    // match.
    EXPECT_NEAR(1.0, std::stod(farRow[0][0]) / 1e200, 1e-12);

    // a row refused inside the model is logged with its statement written out
    hostTesting::clearMessageBoxes();
    gSettings.iNonGraphical = 0;
    const bool graphics = gSettings.graphicsMode;
    gSettings.graphicsMode = true;
    // Clearing the options shortens the column list of the next INSERT to the few that are named
    // in the expected message. The table was created with the full set, so the columns left out of
    // the statement simply receive no value.
    e = DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR{};
    e.iSymbologyDescription = e.iFilePos = e.iElementID = 1;
    const std::wstring table = name(2);
    ASSERT_EQ(0, reportLog_beginModelRows());
    EXPECT_EQ(0, reportLog_unmatchedFeature(T(report).c_str(), T(L"a.dgn").c_str(), nullptr, nullptr, 5, 6, model,
                                            T(L"KEPT").c_str(), nullptr, 1, nullptr, nullptr, 2));
    // Armed after the KEPT row and disarmed straight after the refused one, so that only the LOST'
    // ROW insert meets the forced failure and no later statement is affected.
    qxDBWin_testFailStatement(table.c_str(), 1);
    EXPECT_NE(0, reportLog_unmatchedFeature(T(report).c_str(), T(L"a.dgn").c_str(), nullptr, nullptr, 5, 6, model,
                                            T(L"LOST' ROW").c_str(), nullptr, 1, nullptr, nullptr, 2));
    qxDBWin_testFailStatement(nullptr, 0);
    EXPECT_EQ(0, reportLog_endModelRows());
    gSettings.graphicsMode = graphics;
    // The message must show the values in place, as a complete statement that could be run:
    // numbers bare, texts in quotes, and each apostrophe doubled, so Bob's appears as 'Bob''s'.
    // The missing reference name appears as an empty text.
    const std::wstring logged = L"ERROR: Couldn't append to report table '" + table + L"' using SQL:\n'INSERT INTO \"" +
                                table +
                                L"\" (Design_File, Model_Name, Reference_Logical_Name, FilePos, Element_ID, "
                                L"Symbology) VALUES ('a.dgn', 'Bob''s', '', 5, 6, 'LOST'' ROW');'";
    bool found = false;
    for (const auto& box : hostTesting::messageBoxes())
        found = found || box.text.find(logged) == 0;
    EXPECT_TRUE(found) << hostTesting::toUtf8(logged);
    hostTesting::clearMessageBoxes();
    // One more row than the first pass stored: KEPT was added and the refused row was not. That
    // gives 8, or 7 with PostgreSQL.
    EXPECT_EQ(oneByOne.tables[0].size() + 1, rows(L"SELECT * FROM \"" + table + L"\";").size());
}

TEST_P(ReportRowsDb, ARowAfterTheConnectionWasRenewedIsStillStored)
{
    gSettings.dialog.report.detail.error.iSymbologyDescription = 1;
    const std::wstring all = create(2, report_createDetailedErrorTable);
    const std::basic_string<TChar> reportT = T(report);
    // Returns the status instead of checking it, so that each call below states its own
    // expectation. The name given here ends up in the Symbology column.
    auto write = [&](const wchar_t* name) {
        return reportLog_unmatchedFeature(reportT.c_str(), T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, fixture->model,
                                          T(name).c_str(), nullptr, 1, nullptr, nullptr, 2);
    };
    ASSERT_EQ(0, reportLog_beginModelRows());
    EXPECT_EQ(0, write(L"BEFORE"));
    // the model's transaction and its statements go with the connection
    qxDBWin_disconnectDatabase();
    // BEFORE was not yet committed when the connection closed, so it is gone from the database.
    // The model was not ended, though, and the writer may still hold statements made on the old
    // connection.
    ASSERT_EQ(0, qxDBWin_attachDatabaseW(connect.c_str()));
    // The first row on the new connection has to be stored, not just reported as stored, and LAST
    // then shows that writing goes on normally. The query below expects exactly these two.
    EXPECT_EQ(0, write(L"AFTER"));
    EXPECT_EQ(0, write(L"LAST"));
    // The status is not checked, because the transaction opened at the beginning no longer exists.
    // What counts is that both later rows can be read afterwards.
    reportLog_endModelRows();
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"AFTER"}, {L"LAST"}}),
              rows(L"SELECT Symbology FROM " + all + L" ORDER BY Symbology;"));
}

// Runs each TEST_P above once per driver in the list; without this line they would have no
// parameters to run with. Where the drivers differ, the tests ask isPg().
INSTANTIATE_TEST_SUITE_P(Drivers, ReportRowsDb, QM_DB_DRIVERS, qmdb::driverLabel);

class ReportRowsNative : public ::testing::Test
{
protected:
    // Declaration order is construction order: the folder must exist before the settings and the
    // design file use its path, and the fixture's options must be written after the settings
    // object is built. Destruction runs backwards, so the folder goes last.
    qmtest::TempFolder temp;
    ReportSettings settings{temp.path()};
    RowsFixture fixture{temp.path()};

    std::vector<std::vector<std::wstring>> fileRows(const wchar_t* table, int kind)
    {
        EXPECT_EQ(0, reportXml_exportFile(table, document(kind), false));
        return readRows(temp.path() / "Rep" / (std::wstring(table) + L".xml"));
    }
};

TEST_F(ReportRowsNative, WritersAndTheirStatuses)
{
    // The ending 7 must match the report name passed to the writers below. They receive only "7"
    // and a kind, and work out from these which of the open documents gets the row.
    std::wstring all = L"Report_All_7", wat = L"Report_Wat_7", sch = L"Report_Sch_7";
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(2, all.data(), true));
    ASSERT_EQ(0, report_createDetailedErrorTable(nullptr, all.c_str()));
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(32, wat.data(), true));
    ASSERT_EQ(0, report_createWatermarkTable(nullptr, wat.c_str()));
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(64, sch.data(), true));
    ASSERT_EQ(0, report_createSearchReplaceTable(nullptr, sch.c_str()));
    DgnModelRefP model = fixture.model;
    QXLIB_ELEMENTSYMBOLOGY element = line(0);

    // Without a report name the call fails with 32768, and nothing is added: the only row later
    // found for kind 2 is the one from the next call.
    EXPECT_EQ(32768, reportLog_unmatchedFeature(nullptr, T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, model,
                                                T(L"X").c_str(), nullptr, 1, nullptr, nullptr, 2));
    EXPECT_EQ(0, reportLog_unmatchedFeature(T(L"7").c_str(), T(L"a.dgn").c_str(), nullptr, nullptr, 0, 0, model,
                                            T(L"NO SCALE DEFINED").c_str(), nullptr, 1, nullptr, nullptr, 2));
    // search-replace rows need an element and the search marker
    int marker = 1;
    // Both calls return 0, but only the one with the marker adds a row. The file shows this: it
    // holds a single row with the count 2, so a zero status alone does not mean that something was
    // written.
    EXPECT_EQ(0, reportLog_unmatchedFeature(T(L"7").c_str(), T(L"a.dgn").c_str(), &element, nullptr, 0, 0, model,
                                            T(L"A").c_str(), T(L"B").c_str(), 1, T(L"s").c_str(), T(L"t").c_str(), 64));
    EXPECT_EQ(0, reportLog_unmatchedFeature(T(L"7").c_str(), T(L"a.dgn").c_str(), &element, &marker, 0, 0, model,
                                            T(L"A").c_str(), T(L"B").c_str(), 2, T(L"s").c_str(), T(L"t").c_str(), 64));
    // certification: 0 after the row is added (not a failure), a missing argument fails
    EXPECT_EQ(0, report_logCertification(L"7", L"a.dgn", L"Certified", nullptr));
    EXPECT_EQ(32768, report_logCertification(L"7", L"a.dgn", nullptr, nullptr));

    auto errors = fileRows(all.c_str(), 2);
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ(L"Bob's", errors[0][1]);
    EXPECT_EQ(L"NO SCALE DEFINED", errors[0][3]);
    auto search = fileRows(sch.c_str(), 64);
    ASSERT_EQ(1u, search.size());
    // The call gave no reference, and that column reads as <null>. After it come the two names,
    // the two search texts and the count, in the order shown.
    EXPECT_EQ((std::vector<std::wstring>{L"a.dgn", L"Bob's", L"<null>", L"A", L"B", L"s", L"t", L"2"}), search[0]);
    auto marks = fileRows(wat.c_str(), 32);
    ASSERT_EQ(1u, marks.size());
    EXPECT_EQ(L"jo", marks[0][4]);
    EXPECT_EQ(L"Certified", marks[0][6]);
}

// Whole numbers in a row's columns read as the printf forms of their types did: an id past
// the signed range as the negative number "%lld" made of it, a file position past it as "%d"
// did, colours and weights as "%u".
TEST_F(ReportRowsNative, WholeNumbersReadAsTheirPrintfForms)
{
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = gSettings.dialog.report.detail.error;
    // Starts from an empty set of options so that the attribute columns are exactly the four
    // number columns checked below.
    e = DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR{};
    e.iElementID = e.iFilePos = e.iLineColour = e.iLineWeight = 1;
    std::wstring all = L"Report_All_7";
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(2, all.data(), true));
    ASSERT_EQ(0, report_createDetailedErrorTable(nullptr, all.c_str()));
    // The values sit on both sides of the signed limits. The file position 2147483648 must read as
    // -2147483648 and 4294967295 as -1; the id 9223372036854775813 is 2 to the power 63 plus 5 and
    // must read as -9223372036854775803. Colours stay unsigned, so 4294967295 is shown as it is.
    const struct
    {
        UInt64 id;
        UInt32 filePos, colour;
    } cases[] = {{0, 0, 0},
                 {9, 10, 254},
                 {1234567890123ull, 2147483647u, 255},
                 {9223372036854775807ull, 2147483648u, 4294967295u},
                 {9223372036854775813ull, 4294967295u, 1000000},
                 {18446744073709551615ull, 99, 7}};
    QXLIB_ELEMENTSYMBOLOGY element = line(0);
    for (const auto& c : cases)
    {
        element.iColour = c.colour;
        // A third of the colour, so that a mix-up of the two columns shows in all cases but the
        // first: colour 254 gives weight 84, and 4294967295 gives 1431655765.
        element.iWeight = c.colour / 3;
        EXPECT_EQ(0, reportLog_unmatchedFeature(T(L"7").c_str(), T(L"a.dgn").c_str(), &element, nullptr, c.filePos,
                                                c.id, fixture.model, T(L"X").c_str(), nullptr, 1, nullptr, nullptr, 2));
    }
    const auto rows = fileRows(all.c_str(), 2);
    ASSERT_EQ(std::size(cases), rows.size());
    // The column names come from the exported file itself, so this has to follow the export in
    // fileRows. Looking columns up by name keeps the test independent of their order.
    const std::vector<Column> columns = templateColumns(temp.path() / "Rep" / (all + L".xml"));
    auto at = [&](const wchar_t* name) {
        for (size_t i = 0; i < columns.size(); ++i)
            if (columns[i].name == name)
                return i;
        // A missing column is recorded as a failure, and index 0 is returned so that the remaining
        // checks still run on a valid position.
        ADD_FAILURE() << "no column";
        return size_t(0);
    };
    // Passes the value on through variable arguments, where the type must match the form exactly.
    // That is why the callers cast the id and the file position to signed types before using
    // "%lld" and "%d".
    auto printed = [](const char* form, auto value) {
        char text[64];
        std::snprintf(text, sizeof text, form, value);
        return std::wstring(text, text + std::strlen(text));
    };
    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(printed("%lld", static_cast<long long>(c.id)), rows[i].at(at(L"Element_ID")));
        EXPECT_EQ(printed("%d", static_cast<int>(c.filePos)), rows[i].at(at(L"FilePos")));
        EXPECT_EQ(printed("%u", c.colour), rows[i].at(at(L"Line_Colour")));
        EXPECT_EQ(printed("%u", c.colour / 3), rows[i].at(at(L"Line_Weight")));
    }
}

/* The custom checks' key-in: defines the variable it is given from what the test set. */
std::wstring gCheckResult, gCheckMessage;
void checkHandler(const MSWChar* unparsed)
{
    // The rest of the key-in is the name of the variable to define. Leading spaces are removed
    // because they would become part of the name; a null pointer counts as an empty text. A result
    // takes precedence over a message, and with both empty nothing is defined, which is how a
    // check without an answer is produced.
    std::wstring variable(unparsed ? unparsed : L"");
    variable.erase(0, variable.find_first_not_of(L' '));
    if (!gCheckResult.empty())
        mdlSystem_defineCfgVar(variable.c_str(), gCheckResult.c_str(), 0);
    else if (!gCheckMessage.empty())
        mdlSystem_defineCfgVar(L"_QUILLMARSH_REPORT_CUSTOM_MESSAGE", gCheckMessage.c_str(), 0);
}

MdlDescP checkApp()
{
    // The tables are static because the attached application refers to them by address beyond this
    // call. The command number here must equal the one registered with checkHandler below, since
    // it is what links the key-in ROWCHECK RUN to the function.
    static const CmdTableEntry commands[] = {{0x0301000000000000ULL, L"ROWCHECK RUN"}};
    static const CmdTableRsc table{L"ROWCHECKS", commands, 1};
    static const MdlResourceEntry entries[] = {{RTYPE_CommandTable, 1, &table, 0}};
    static const MdlResourceTable resources{entries, 1};
    static MdlDescP app = []
    {
        MdlDescP a = hostTesting::attachApplication(L"ROWCHECKS", &resources);
        EXPECT_EQ(SUCCESS, mdlParse_loadCommandTable(L"ROWCHECKS"));
        // The entry with a null handler ends the list.
        static const MdlCommandNumber numbers[] = {{checkHandler, 0x0301000000000000ULL}, {nullptr, 0}};
        EXPECT_EQ(SUCCESS, mdlSystem_registerCommandNumbers(numbers));
        return a;
    }();
    return app;
}

TEST_F(ReportRowsNative, DesignFileRowsAndCustomChecks)
{
    // The checks run their key-in through the current application, so the one that owns ROWCHECK
    // RUN is made current before any row is logged.
    hostTesting::setCurrentApplication(checkApp());
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    r.iDesignFileNameOpt = 0;
    r.iAllErrors = r.iErrorSummary = 1;
    r.design.iRefScale = r.design.iDgnScale = r.design.iNumElmsFailed = 1;
    r.summary.error.iSymbologyDescription = 1;
    r.detail.error.iSymbologyDescription = 1;
    gSettings.config.iWildcardType = 4;
    struct Check
    {
        const char* name;
        Int32 type;
        const char* keyin;
        const char* templ;
    };
    // One check for each column type. For the answer 2.5, types 1 and 0 show 2 while types 2 and 3
    // show 2.5. Cost has two templates separated by a semicolon: the first is not a valid
    // expression, the second accepts 2.5. Flag's template needs a leading A, so it fails for each
    // answer used here.
    const Check checks[] = {
        {"Count", 1, "ROWCHECK RUN", ""},
        {"Cost", 2, "ROWCHECK RUN", "(;2.*"},
        {"Note", 3, "ROWCHECK RUN", ""},
        {"Flag", 0, "ROWCHECK RUN", "A.*"},
    };
    for (const Check& c : checks)
    {
        // Each command is placed at the current count, which then grows by one, so the check
        // columns follow the fixed ones in the order of this list.
        REPORT_CUSTOM_Command& cmd = r.design.customCmds[r.design.iNumCustomCmds++];
        cmd.iEnabled = 1;
        std::strcpy(cmd.cColumnNameA, c.name);
        std::strcpy(cmd.cKeyinA, c.keyin);
        std::strcpy(cmd.cTemplateA, c.templ);
        cmd.iColumnType = c.type;
    }
    std::wstring dgn = L"Report_Dgn_7", all = L"Report_All_7", sum = L"Report_Sum_7";
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(16, dgn.data(), true));
    ASSERT_EQ(0, report_createDesignTable(nullptr, dgn.c_str()));
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(2, all.data(), true));
    ASSERT_EQ(0, report_createDetailedErrorTable(nullptr, all.c_str()));
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(4, sum.data(), true));
    ASSERT_EQ(0, report_createErrorSummaryTable(nullptr, sum.c_str()));

    // every check's key-in gives the same answer: first results, then a message only, then nothing
    int errors = 0;
    BATCH_PROCESS_Args args = argsFor(L"7", L"a.dgn", &errors);
    // The same arguments serve all three calls, so this count grows as checks fail: 5 before the
    // first row, 6 before the second once Flag has failed, and 8 before the third after Flag and
    // Cost both failed.
    args.iNumErrors = 5;
    gCheckResult = L"2.5";
    ASSERT_EQ(0, report_logDesignFile(&args, fixture.model, fixture.model, 50, nullptr, 0));
    gCheckResult.clear();
    gCheckMessage = L"see notes";
    // The scale is also given as a text, and the row shows that text, 1:50, in place of the
    // number. The first call has no text and shows 50.000.
    ASSERT_EQ(0, report_logDesignFile(&args, fixture.model, fixture.model, 1, L"1:50", 0));
    WString left;
    EXPECT_NE(SUCCESS, mdlSystem_getCfgVar(&left, L"_QUILLMARSH_REPORT_CUSTOM_MESSAGE")); // read and deleted
    gCheckMessage.clear();
    ASSERT_EQ(0, report_logDesignFile(&args, fixture.model, fixture.model, 1, nullptr, 0));

    auto design = fileRows(dgn.c_str(), 16);
    ASSERT_EQ(3u, design.size());
    // Design_File, Ref_Scale, Drawing_Scale, Num_Errors, Count, Cost, Note, Flag
    EXPECT_EQ((std::vector<std::wstring>{L"a.dgn", L"1.000", L"50.000", L"5", L"2", L"2.5", L"2.5", L"2"}), design[0]);
    // a message goes to the file for every type; Num_Errors is taken before the checks count
    EXPECT_EQ((std::vector<std::wstring>{L"a.dgn", L"1.000", L"1:50", L"6", L"see notes", L"see notes", L"see notes",
                                         L"see notes"}),
              design[1]);
    // neither: no value, and no message left from the model before
    EXPECT_EQ(
        (std::vector<std::wstring>{L"a.dgn", L"1.000", L"1.000", L"8", L"<null>", L"<null>", L"<null>", L"<null>"}),
        design[2]);
    EXPECT_EQ(1 + 2 + 2, errors); // Flag each time; Cost once it has no result

    // the unusable first template of Cost is reported as template 1, each time; Flag fails "A.*"
    std::vector<std::wstring> symbologies;
    auto errorRows = fileRows(all.c_str(), 2);
    for (const auto& row : errorRows)
        symbologies.push_back(row.at(1)); // Symbology
    EXPECT_EQ(L"INVALID REQUIRED VALUE FOR COMMAND 'Cost' TEMPLATE 1", symbologies.at(0));
    EXPECT_EQ(L"FAILED DESIGN FILE TEST: 'Flag'", symbologies.at(1));
    // Three reports of the unusable template, one per call, plus the five failed checks counted in
    // errors. The summary has the same number of rows.
    EXPECT_EQ(8u, symbologies.size());
    EXPECT_EQ(8u, fileRows(sum.c_str(), 4).size());
}

// The texts of a symbology are kept while a model's rows are written, by the record but for
// the element's place (position, user origin, range, header with its id, time): elements
// that differ in a field a text reads get their own texts, those that differ in their place
// alone show the same. The rows equal rows written with nothing kept, both from records
// and from a scan's list, whose entries share a packed symbology but for their place.
TEST_F(ReportRowsNative, KeptTextsFollowEveryFieldATextReads)
{
    // Leaves on only the columns whose contents are texts made from the symbology. A position or
    // id column would make each pair of rows differ and hide whether the texts do.
    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& e = gSettings.dialog.report.detail.error;
    e = DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR{};
    e.iFeatureType = e.iSymbologyDescription = e.iFullDescription = e.iPartialDescription = 1;
    DgnModelRefP model = fixture.model;

    QXLIB_ELEMENTSYMBOLOGY text = line(0);
    text.iElementType = 17;
    std::strcpy(text.cElementTypeNameA, "Text");
    std::strcpy(text.cFontNameA, "Romans");
    text.dTextWidth = text.dTextHeight = 2.5;
    QXLIB_ELEMENTSYMBOLOGY cell = line(0);
    cell.iElementType = 2;
    cell.iGraphicCell = 1;
    std::strcpy(cell.cElementTypeNameA, "Cell");
    std::strcpy(cell.cCellNameA, "DOOR");
    // Each case gives two elements: the base and a copy that is moved and then changed.
    // textsDiffer says whether their rows must differ, and only the last case, where nothing but
    // the place changes, expects equal rows.
    struct Case
    {
        const char*                                  what;
        const QXLIB_ELEMENTSYMBOLOGY*                base;
        std::function<void(QXLIB_ELEMENTSYMBOLOGY&)> change;
        bool                                         textsDiffer;
    };
    const QXLIB_ELEMENTSYMBOLOGY kerb = line(0);
    const Case cases[] = {
        {"level", &kerb, [](auto& r) { std::strcpy(r.cLevelNameA, "Walls"); }, true},
        {"colour", &kerb, [](auto& r) { r.iColour = 3; }, true},
        {"weight", &kerb, [](auto& r) { r.iWeight = 4; }, true},
        {"line style", &kerb, [](auto& r) { std::strcpy(r.cLineStyleA, "2"); }, true},
        {"closed", &kerb, [](auto& r) { r.iElementType = 6; r.bOpen = 0; r.iFilled = 1; }, true},
        {"font", &text, [](auto& r) { std::strcpy(r.cFontNameA, "Arial"); }, true},
        {"text height", &text, [](auto& r) { r.dTextHeight = 5; }, true},
        {"cell name", &cell, [](auto& r) { std::strcpy(r.cCellNameA, "WINDOW"); }, true},
        {"place alone", &kerb, [](auto&) {}, false},
    };
    /* every element after its base is elsewhere, with another id and time */
    auto moved = [](const QXLIB_ELEMENTSYMBOLOGY& base, int i) {
        QXLIB_ELEMENTSYMBOLOGY r = base;
        r.origin = r.userOrigin = DPoint3d{100.0 * i, 7, 0};
        r.rangeLow = DPoint3d{100.0 * i - 1, 6, 0};
        r.rangeHigh = DPoint3d{100.0 * i + 1, 8, 0};
        // Alters one byte among positions 8 to 15 of the header, to a value that is not zero:
        // element 1 sets byte 9 to 2, element 8 sets byte 8 to 9.
        r.elmHeader[8 + i % 8] = UInt8(i + 1);
        r.dLastModified = 1000.0 + i;
        return r;
    };
    std::vector<QXLIB_ELEMENTSYMBOLOGY> elements;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        elements.push_back(*cases[i].base);
        elements.push_back(moved(*cases[i].base, int(i) + 1));
        // The change is applied after the move, so these elements differ from their base in place
        // and in one further aspect. Base and variant of case i end up at positions 2i and 2i + 1,
        // which the pair checks rely on.
        cases[i].change(elements.back());
    }

    const wchar_t* names[] = {L"Report_All_1", L"Report_All_2", L"Report_All_3", L"Report_All_4"};
    auto open = [&](int n) {
        // The previous document of kind 2 has to be closed first, as the four passes use the same
        // kind. Each pass has its own table name and so its own file. An ASSERT in here leaves
        // only the lambda, not the test.
        reportXMl_destroyDomRefAndRootNode(2);
        std::wstring table = names[n - 1];
        ASSERT_EQ(0, reportXml_initDomRefAndRootNode(2, table.data(), true));
        ASSERT_EQ(0, report_createDetailedErrorTable(nullptr, table.c_str()));
    };
    auto write = [&](const std::wstring& report, const QXLIB_ELEMENTSYMBOLOGY& r) {
        EXPECT_EQ(0, reportLog_unmatchedFeature(T(report).c_str(), T(L"a.dgn").c_str(), &r, nullptr, 1, 1, model,
                                                nullptr, nullptr, 1, nullptr, nullptr, 2));
    };
    // from records: with nothing kept, then kept
    open(1);
    for (const auto& r : elements)
        write(L"1", r);
    const auto plain = fileRows(names[0], 2);
    open(2);
    ASSERT_TRUE(reportLog_beginSymbologyTexts());
    // The first call returned true and owns the kept texts, so a single end call follows. A nested
    // caller that gets false must leave the ending to the owner, or texts would be dropped in the
    // middle of its work.
    EXPECT_FALSE(reportLog_beginSymbologyTexts());   // kept already: not this caller's to end
    for (const auto& r : elements)
        write(L"2", r);
    reportLog_endSymbologyTexts();
    ASSERT_EQ(elements.size(), plain.size());
    EXPECT_EQ(plain, fileRows(names[1], 2));
    // Comparing with the plain rows shows that keeping texts changes nothing; this loop shows that
    // the cases are real ones. If a changed field did not alter the plain text, a wrongly reused
    // text would go unnoticed.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].textsDiffer, plain[2 * i] != plain[2 * i + 1]) << cases[i].what;

    // from a list of individual errors, whose entries keep their symbologies packed: its
    // rows show the feature each element makes, as written on their own
    open(3);
    // One feature object is refilled for each element. The row is written from its required
    // symbology, not from the original record, because the list pass shows that form; comparing
    // with the original could report differences that do not come from the list.
    auto feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(REPORT_LIST_Entry), 0, 0, 0);
    for (const auto& r : elements)
    {
        featureDefine_featureFromSymbology(feature.get(), &r);
        write(L"3", feature->dialog.required);
        ASSERT_EQ(0, report_addFeatureToList(list, &r, nullptr, 1, 1, model, 1, 2, false, 1.0, nullptr, nullptr));
    }
    const auto fromFeatures = fileRows(names[2], 2);
    open(4);
    // The list callback has no other parameters for these, so report name, design file, kind and
    // model travel in the context. The name 4 selects the document opened just above.
    REPORT_WRITER_Context context{};
    std::wcscpy(context.report, L"4");
    std::wcscpy(context.designFile, L"a.dgn");
    context.kind = 2;
    context.model = model;
    gSettings.dialog.report.iNumEntries = qxList_getSize(list);
    gSettings.dialog.report.bResetCounter = true;
    // The texts are kept for exactly the walk through the list, and the list is destroyed only
    // after the walk has ended.
    ASSERT_TRUE(reportLog_beginSymbologyTexts());
    qxList_processMembers(list, report_logFeatureFunc, &context);
    reportLog_endSymbologyTexts();
    report_destroyList(&list);
    EXPECT_EQ(fromFeatures, fileRows(names[3], 2));
    ASSERT_EQ(elements.size(), fromFeatures.size());
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].textsDiffer, fromFeatures[2 * i] != fromFeatures[2 * i + 1]) << cases[i].what;
}

TEST_F(ReportRowsNative, TheBrandNamesTheDisciplineUnlessItsAutoloadIsOff)
{
    ModelId id = 0;
    ASSERT_EQ(SUCCESS, mdlDgnFileObj_findModelIDByName(fixture.file, &id, L"Bob's"));
    // Makes the fixture's file the active one, because the discipline is stored below without
    // naming a file. The model is then taken from the host, not from the fixture's working
    // reference.
    ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(fixture.file, id));
    DgnModelRefP active = mdlModelRef_getActive();
    ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"Main", L"Roads", nullptr, L"BUILDINGS", nullptr, nullptr, nullptr));
    // The login settings are copied as a whole, since the test overwrites the discipline in them.
    // Both this copy and the autoload flag are put back before the rows are checked, so a failing
    // check cannot leave them changed.
    const DICTIONARY_SETTINGS_LOGIN login = gSettings.login;
    const UInt8 autoloadOff = gSettings.config.bBrandingDisableAutoload;
    std::strcpy(gSettings.login.Discipline, "Mine");
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    d.iActiveDiscipline = d.iActiveFeatureTables = d.iBrandedDiscipline = 1;
    std::wstring dgn = L"Report_Dgn_7";
    ASSERT_EQ(0, reportXml_initDomRefAndRootNode(16, dgn.data(), true));
    ASSERT_EQ(0, report_createDesignTable(nullptr, dgn.c_str()));
    BATCH_PROCESS_Args args = argsFor(L"7", L"a.dgn", nullptr);
    // The same model is logged twice. With autoload on, the discipline column shows the brand's
    // Roads; with it off, it shows Mine from the login. The branded column reads Roads both times,
    // as it reports what the file holds.
    for (UInt8 off : {0, 1})
    {
        gSettings.config.bBrandingDisableAutoload = off;
        EXPECT_EQ(0, report_logDesignFile(&args, active, active, 1, nullptr, 0));
    }
    gSettings.config.bBrandingDisableAutoload = autoloadOff;
    gSettings.login = login;
    // the active file is the host's now: it frees it on closing
    mdlModelRef_freeWorking(fixture.model);
    // Cleared so that the fixture's destructor does not free the reference a second time. The file
    // pointer is cleared below for the same reason, after the host has closed the file.
    fixture.model = nullptr;
    mdlSystem_closeDesignFile();
    fixture.file = nullptr;
    auto rows = fileRows(dgn.c_str(), 16);
    ASSERT_EQ(2u, rows.size());
    // Design_File, Model_Name, Reference_Logical_Name, Feature_Discipline, Feature_Tables, Branded_Discipline
    EXPECT_EQ(L"Roads", rows[0][3]);
    EXPECT_EQ(L"BUILDINGS", rows[0][4]);
    EXPECT_EQ(L"Roads", rows[0][5]);
    EXPECT_EQ(L"Mine", rows[1][3]);
    EXPECT_EQ(L"Roads", rows[1][5]);
}

} // namespace
