// A report run end to end: the main road's six elements through the batch loop, the
// per-model checks and the element scan, into native report files and into each database.
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "tests/common/conformRunFixture.h"
#include "batchProcess.h"
#include "batchReportTables.h"
#include "db/dbFixture.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "reportRun.h"
#include "reportTables.h"
#include "reports/reportFixture.h"

namespace conformenginetest {

namespace {

// Native keeps the report in files and opens no database; the other three each map to a qmdb
// driver in SetUp.
enum class Store { Native, SQLite, PgAnsi, PgUnicode };

// The returned text becomes part of each test's name, so it must be unique and made of letters and
// digits. PgUnicode is the default branch, which gives every path a return.
std::string storeLabel(const ::testing::TestParamInfo<Store>& info)
{
    switch (info.param)
    {
    case Store::Native: return "Native";
    case Store::SQLite: return "SQLite";
    case Store::PgAnsi: return "PgAnsi";
    default: return "PgUnicode";
    }
}

using Rows = std::vector<std::vector<std::wstring>>;

// Each test runs once per Store. SetUp picks the report name and, for a database store, the File
// DSN, the attached database and the list of tables to drop. The tests fill the report through the
// batch, and rows() reads it back in one form whatever the store, so most expectations are shared.
class ReportEndToEnd : public EngineRun, public ::testing::WithParamInterface<Store>
{
public:
    std::unique_ptr<reporttest::ReportSettings> settings;
    std::wstring connect, report, dsnDir;
    // Taken while the fixture is constructed, before SetUp repoints the global, so TearDown can
    // put it back even after an early return.
    TChar* savedDsnDir = gSettings.config.cReportFileDsnDirP;
    // Owns the characters the global File DSN folder pointer refers to, so it must not be changed
    // or destroyed while the global still points here.
    std::basic_string<TChar> dsnDirT;
    // Quoted table names, filled as the last step of SetUp. After a skip or an early failure it is
    // still empty and TearDown drops nothing.
    std::vector<std::wstring> dropped;
    std::unique_ptr<qmdb::ServerTableLock> lock;   // the run ends by rebuilding the shared report index

    bool database() const { return GetParam() != Store::Native; }

    void SetUp() override
    {
        EngineRun::SetUp();
        // A fatal failure in the base SetUp returns only from that call, so it has to be checked
        // here before its members are used.
        if (HasFatalFailure())
            return;
        settings = std::make_unique<reporttest::ReportSettings>(dir / "reports");
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        // The tests select MSLevel, Element_ID and the error and pass counts, so the options for
        // these are on in every run.
        r.iAllErrors = r.iErrorSummary = 1;
        r.design.iNumElmsPassed = r.design.iNumElmsFailed = 1;
        r.detail.error.iElementLevel = r.detail.error.iElementID = 1;
        r.summary.error.iElementLevel = 1;
        // A fixed name is enough for native files in the test's own folder. A database store
        // replaces it below with a unique one, since a server is shared between runs.
        report = L"7";
        if (!database())
            return;
        const qmdb::Driver driver = GetParam() == Store::SQLite ? qmdb::Driver::SQLite
                                  : GetParam() == Store::PgAnsi ? qmdb::Driver::PgAnsi
                                                                : qmdb::Driver::PgUnicode;
        // SQLite needs no server. For PostgreSQL an empty connection string means none is
        // configured: the test is skipped, unless QM_PG_REQUIRED is exactly "1", which makes it a
        // failure. Both macros return from SetUp.
        if (driver != qmdb::Driver::SQLite && qmdb::pgConnect(driver).empty())
        {
            if (qmdb::env("QM_PG_REQUIRED") && std::string(qmdb::env("QM_PG_REQUIRED")) == "1")
                FAIL() << "QM_PG_REQUIRED=1 but QM_PG_HOST is not set";
            GTEST_SKIP() << "no PostgreSQL server (QM_PG_HOST unset)";
        }
        // Held until the fixture is destroyed, which is after TearDown, so the tables are also
        // dropped under the lock. SQLite has its own file in the test folder and needs none.
        if (driver != qmdb::Driver::SQLite)
            lock = std::make_unique<qmdb::ServerTableLock>("Reports_Table");
        // the reporting database through its File DSN
        reporttest::writeFile(dir / "Rep.dsn", qmdb::fileDsnText(driver, dir / "report.db"));
        dsnDirT = dir.string<TChar>();
        gSettings.config.cReportFileDsnDirP = dsnDirT.data();
        // Type 0 stores the report in the database.
        r.iType = 0;
        std::strcpy(r.cDatabaseNameA, "Rep");
        ASSERT_EQ(0, qxDB_attachDatabase(L"Rep", dir.wstring().c_str()));
        // The unique name has to be set before the loop, because table() builds each name from it.
        report = qmdb::uniqueName(L"e");
        for (int kind : reporttest::kAllKinds)
            dropped.push_back(L"\"" + table(kind) + L"\"");
    }

    void TearDown() override
    {
        // A skipped test or a failed attach gets here without a connection, and then there is
        // nothing to drop. The drops come before the disconnect because they need the connection.
        if (database() && qxDB_isConnected())
        {
            for (const std::wstring& t : dropped)
                qmdb::dropEitherSpelling(t);
            qxDB_disconnectDatabase();
        }
        // Put back before dsnDirT goes away with the fixture, or the global would dangle.
        gSettings.config.cReportFileDsnDirP = savedDsnDir;
        settings.reset();
        EngineRun::TearDown();
    }

    std::wstring table(int kind)
    {
        // Depends on the current value of report. The local buffer is copied into the returned
        // string.
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report.c_str(), kind);
        return name;
    }

    // every row of the kind's table, in the order written
    Rows rows(int kind, const std::wstring& columns)
    {
        // The columns argument is both the SQL select list and, for native files, a list to be
        // split here, so names must be separated by exactly a comma and one space.
        Rows out;
        if (!database())
        {
            const std::wstring name = table(kind);
            // The document of this kind is exported under the table's name first, and the file is
            // then read back.
            EXPECT_EQ(0, reportXml_exportFile(name.c_str(), reporttest::document(kind), false));
            Rows all = reporttest::readRows(dir / "reports" / "Rep" / (name + L".xml"));
            // pick the asked columns by the template's names
            auto cols = reporttest::templateColumns(dir / "reports" / "Rep" / (name + L".xml"));
            std::vector<size_t> pick;
            // For "MSLevel, Element_ID" the first pass finds the separator at 7, takes "MSLevel"
            // and moves to 9. The second finds none, takes the rest and ends the loop.
            for (size_t start = 0; start < columns.size();)
            {
                size_t end = columns.find(L", ", start);
                const std::wstring want = columns.substr(start, end == std::wstring::npos ? end : end - start);
                // An unknown name picks nothing, so the row comes out shorter than expected and
                // the comparison fails.
                for (size_t i = 0; i < cols.size(); ++i)
                    if (cols[i].name == want)
                        pick.push_back(i);
                start = end == std::wstring::npos ? columns.size() : end + 2;
            }
            for (const auto& row : all)
            {
                std::vector<std::wstring> values;
                // A row with too few cells gives a marker, which keeps a lost cell apart from an
                // empty one.
                for (size_t i : pick)
                    values.push_back(i < row.size() ? row[i] : L"<missing>");
                out.push_back(values);
            }
            return out;
        }
        UInt16 id = 0;
        // as plain SQL names the table
        const std::wstring select = L"SELECT " + columns + L" FROM " + table(kind) + L";";
        EXPECT_EQ(0, qxDB_openCursorWithID(&id, select.c_str())) << hostTesting::toUtf8(select);
        MS_sqldaW row{};
        // One descriptor serves every fetch and is freed once after the loop. A nonzero status
        // ends the rows, and a null value becomes "<null>" so it differs from an empty text.
        while (qxDB_fetchRowByID(&row, id) == 0)
        {
            std::vector<std::wstring> values;
            for (int i = 0; i < row.numColumns; ++i)
                values.push_back(row.value[i] ? row.value[i] : L"<null>");
            out.push_back(values);
        }
        qxDB_freeSQLDADescriptor(&row);
        qxDB_closeCursorByID(id);
        return out;
    }
};

// Of the six elements four match; the second kerb line and the shape on foo are the two errors.
// The ids of these two are kept to find them in the error rows.
TEST_P(ReportEndToEnd, TheMainRoadGivesTwoErrorRowsAndItsDesignRow)
{
    addLine(kerb, 3, 2);
    addLine(cl, 0, 0);
    const UInt32 heavy = addLine(kerb, 3, 4);
    addDoor();
    addText(L"Main St", text);
    const UInt32 shape = addShape(foo);

    // what the conform engine matches in this drawing
    runToEnd();
    // Read from the conform run before the batch starts, as an independent figure for the batch's
    // passed count.
    const Int32 matched = count(SCAN_STAT_MATCHED);
    ASSERT_EQ(4, matched);

    // Filled by the table creation and handed on to the info table update at the end.
    wchar_t date[BATCH_ACTION_DATE_SIZE] = L"";
    ASSERT_EQ(0, batch_createReportTables(report.c_str(), date, true, false, true, false, false, false, false, true));

    // One list row takes two strings, the drawing and "<ALL>". Inserting at -1 appends both and
    // gives the index of the first in row.
    StringListP list = mdlStringList_create(0, 8);
    long row = 0;
    ASSERT_EQ(SUCCESS, mdlStringList_insertMember(&row, list, -1, 2));
    mdlStringList_setMember(list, row, path.c_str(), nullptr);
    mdlStringList_setMember(list, row + 1, L"<ALL>", nullptr);
    mdlStringList_setInfoFieldInt64(list, row, 4, -1);
    int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
    ScanStatisticsS stats{};
    EXPECT_EQ(0, batch_process(report.c_str(), L"Roads", list, nullptr, &errors, &passed, &conformed, &failed, &third,
                               report_processModelsFunc, true, false, false, false, nullptr, nullptr, &stats));
    mdlStringList_destroy(list);
    // Two errors and four passed account for all six elements. The failed count is 1 although two
    // elements are wrong, so it does not count elements.
    EXPECT_EQ(2, errors);
    EXPECT_EQ(matched, passed);
    EXPECT_EQ(0, conformed);
    EXPECT_EQ(1, failed);

    // Kind 2 has a row per wrong element in drawing order, kind 4 a row per level with its count,
    // and kind 16 one row with the totals.
    EXPECT_EQ((Rows{{L"KERB", std::to_wstring(idAt(heavy))}, {L"FOO", std::to_wstring(idAt(shape))}}),
              rows(2, L"MSLevel, Element_ID"));
    EXPECT_EQ((Rows{{L"KERB", L"1"}, {L"FOO", L"1"}}), rows(4, L"MSLevel, Num_Errors"));
    EXPECT_EQ((Rows{{L"2", std::to_wstring(matched)}}), rows(16, L"Num_Errors, Num_Passed"));

    // Kept as strings of their own because the update is given writable pointers.
    std::wstring name = L"Roads", user = L"jo";
    EXPECT_EQ(0, report_updateInfoTable(report.data(), name.data(), date, user.data(), errors, passed));
    // The native info file is read directly, without the export step in rows(), so whole rows come
    // back and the two counts are picked by position, 5 and 6. With no row, at(0) throws instead
    // of reading past the end.
    Rows info = database() ? rows(1, L"Num_Errors, Num_Passed")
                           : Rows{reporttest::readRows(dir / "reports" / "Rep" / (table(1) + L".xml")).at(0)};
    if (!database())
        info = Rows{{info[0].at(5), info[0].at(6)}};
    EXPECT_EQ((Rows{{L"2", std::to_wstring(matched)}}), info);
}

// Runs the drawing's model "Default" as the one row of the report's list, into freshly made
// tables (the error summary and the individual errors, and the feature summary when asked).
void runDrawing(const std::wstring& report, const std::wstring& path, bool featureSummary)
{
    // A failed ASSERT here leaves only this helper, and the calling test goes on to its own
    // checks. The counters are filled but not looked at.
    wchar_t date[BATCH_ACTION_DATE_SIZE] = L"";
    ASSERT_EQ(0, batch_createReportTables(report.c_str(), date, true, featureSummary, true, false, false, false, false,
                                          true));
    StringListP list = mdlStringList_create(0, 8);
    long row = 0;
    ASSERT_EQ(SUCCESS, mdlStringList_insertMember(&row, list, -1, 2));
    mdlStringList_setMember(list, row, (path + L", Default").c_str(), nullptr);
    mdlStringList_setMember(list, row + 1, L"<ALL>", nullptr);
    mdlStringList_setInfoFieldInt64(list, row, 4, -1);
    int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
    ScanStatisticsS stats{};
    EXPECT_EQ(0, batch_process(report.c_str(), L"Roads", list, nullptr, &errors, &passed, &conformed, &failed, &third,
                               report_processModelsFunc, true, false, false, false, nullptr, nullptr, &stats));
    mdlStringList_destroy(list);
}

// Every table's Design_File holds the list row's name in the form the option asks for; the
// model and logical name have their own columns unless the form carries them.
TEST_P(ReportEndToEnd, TheDesignFileColumnsFollowTheNameOption)
{
    reporttest::MessageLog log(dir / "messages.log");   // a rerun over the stored report says so
    addLine(kerb, 3, 4);
    const std::wstring parent = dir.filename().wstring();
    // separate says whether the model and logical name are expected in columns of their own. Only
    // option 0 puts the model into the design text, as in "drawing.dgn, Default" after the folder.
    struct Case
    {
        int          option;
        std::wstring design;
        bool         separate;
    } cases[] = {
        {0, path + L", Default", false},
        {1, path, true},
        {2, L"drawing.dgn", true},
        {8, L".../" + parent + L"/drawing.dgn", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.option);
        gSettings.dialog.report.iDesignFileNameOpt = c.option;
        // The tables are made anew for each option under the same report name. Rows left from the
        // option before would break the one-row expectation.
        runDrawing(report, path, false);
        // a native file keeps the empty logical name as an empty element
        const Rows expected = c.separate ? Rows{{c.design, L"Default", database() ? L"" : L"<null>"}} : Rows{{c.design}};
        const std::wstring columns = c.separate ? L"Design_File, Model_Name, Reference_Logical_Name" : L"Design_File";
        // The single wrong line gives one row in each of these three tables.
        for (int kind : {REPORT_TABLE_Design, REPORT_TABLE_AllErrors, REPORT_TABLE_ErrorSummary})
            EXPECT_EQ(expected, rows(kind, columns)) << kind;
    }
}

// A drawing whose path holds a comma is reported on: its row's "path, model" is split at
// the comma that leaves the existing file, not at the first.
TEST_P(ReportEndToEnd, ADrawingWhosePathHoldsACommaIsReportedOn)
{
    addLine(kerb, 3, 4);
    // The list text becomes "a, b.dgn, Default" after the folder. Cut at the first comma it would
    // name a file "a", which does not exist.
    const std::wstring comma = (dir / "a, b.dgn").wstring();
    ASSERT_EQ(0, qxDgnFile_saveAs(comma.c_str(), model, DGNFILE_FORMAT_Current));
    gSettings.dialog.report.iDesignFileNameOpt = 1;
    runDrawing(report, comma, false);
    EXPECT_EQ((Rows{{comma, L"Default"}}), rows(REPORT_TABLE_Design, L"Design_File, Model_Name"));
    EXPECT_EQ(1u, rows(REPORT_TABLE_AllErrors, L"Design_File").size());
}

// A text's size in the summaries is its size in master units (the text is 2 by 3).
TEST_P(ReportEndToEnd, TextSizesAreInMasterUnits)
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    // The feature summary is asked for twice, in the settings here and as the argument that makes
    // its table.
    r.iFeatureSummary = 1;
    r.summary.feature.iTextSize = r.summary.feature.iTextHeight = 1;
    addText(L"Main St", text);
    runDrawing(report, path, true);
    // Width and height are written with four decimals, so 2 by 3 reads "2.0000 x 3.0000".
    EXPECT_EQ((Rows{{L"2.0000 x 3.0000", L"3.0000"}}), rows(REPORT_TABLE_FeatureSummary, L"Text_Size, Text_Height"));
}

INSTANTIATE_TEST_SUITE_P(Stores, ReportEndToEnd,
                         ::testing::Values(Store::Native, Store::SQLite, Store::PgAnsi, Store::PgUnicode), storeLabel);

} // namespace

} // namespace conformenginetest
