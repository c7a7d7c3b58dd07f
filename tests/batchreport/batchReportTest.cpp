// The report run over the design-file list on the six-element drawing of the main road, into
// native report files: the summary and the information row, the checks that end a run
// before any table is made (a stored report stays as it was), the watermark report without
// the right, the scan period of a certify run, and the unattended run after an automatic
// login.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "tests/common/conformRunFixture.h"
#include "tests/common/faultSweep.h"
#include "batch.h"
#include "batchProcess.h"
#include "certifyCmd.h"
#include "db/dbFixture.h"
#include "marker.h"
#include "reportTables.h"
#include "host/testingCell.h"
#include "mdlParams.h"
#include "mdlStringList.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxDB.h"
#include "qxDialogMsgBox.h"
#include "qxMSWChar.h"
#include "qxTChar.h"
#include "reportDialog.h"
#include "reportFile.h"
#include "substDialog.h"
#include "reports/reportFixture.h"
#include "users.h"

namespace conformenginetest {

namespace {

/* Messages of a non-graphical run (the message log turns line breaks into blanks). */
class MessageLog
{
public:
    explicit MessageLog(const fs::path& file) : path(file)
    {
        saved = gSettings.log.pMessageLog;
        gSettings.log.pMessageLog = std::fopen(path.string().c_str(), "w+");
    }
    ~MessageLog()
    {
        if (gSettings.log.pMessageLog)
            std::fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = saved;
    }
    std::string text() const
    {
        std::fflush(gSettings.log.pMessageLog);
        return reporttest::readFile(path);
    }

private:
    fs::path path;
    FILE*    saved;
};

class BatchReport : public EngineRun
{
public:
    // the run's questions are the product's own boxes besides the Conform dialog
    static void SetUpTestSuite()
    {
        static std::vector<MdlResourceEntry> entries = [] {
            std::vector<MdlResourceEntry> all(conformDialog_resources,
                                              conformDialog_resources + conformDialog_resourceCount);
            all.insert(all.end(), QXLIB_DIALOG_msgBoxResources,
                       QXLIB_DIALOG_msgBoxResources + QXLIB_DIALOG_msgBoxResourceCount);
            return all;
        }();
        static const MdlResourceTable table = {entries.data(), int(entries.size())};
        if (!app)
        {
            app = hostTesting::attachApplication(L"BATCHREPORTTEST", &table);
            hostTesting::setCurrentApplication(app);
            mdlDialog_hookPublish(1, kHooks);
        }
    }

    std::unique_ptr<reporttest::ReportSettings> settings;
    std::unique_ptr<MessageLog>                 messages;
    fs::path                                    reports;

    void SetUp() override
    {
        EngineRun::SetUp();
        if (HasFatalFailure())
            return;
        settings = std::make_unique<reporttest::ReportSettings>(dir / "reports");
        reports = dir / "reports" / "Rep";
        messages = std::make_unique<MessageLog>(dir / "messages.log");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;   // no batch log table on a server
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
        r.iAllErrors = 1;
        std::strcpy(r.cReportNameA, "7");
        std::strcpy(r.cUserReportNameA, "Roads");
        reportFile_setList(drawingList());
    }

    // a design-file list of the drawing itself
    StringListP drawingList() const
    {
        StringListP list = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
        long row = 0;
        mdlStringList_insertMember(&row, list, -1, 2);
        mdlStringList_setMember(list, row, path.c_str(), nullptr);
        mdlStringList_setMember(list, row + 1, L"<ALL>", nullptr);
        mdlStringList_setInfoFieldInt64(list, row, 4, -1);
        return list;
    }

    void TearDown() override
    {
        reportFile_destroyList();
        hostTesting::resetViews();
        marker_testForMarkerCell(0);
        messages.reset();
        settings.reset();
        EngineRun::TearDown();
    }

    void graphicalRun() { gSettings.iNonGraphical = 0; }

    // the six elements of the main road: the run finds two errors among them
    void drawMainRoad()
    {
        addLine(kerb, 3, 2);
        addLine(cl, 0, 0);
        addLine(kerb, 3, 4);
        addDoor();
        addText(L"Main St", text);
        addShape(foo);
    }

    fs::path file(const wchar_t* table) const { return reports / (std::wstring(table) + L"_7.xml"); }

    // the text of the first box of that id, "<none>" when there was none
    static std::wstring box(int id)
    {
        for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
            if (b.id == id)
                return b.text;
        return L"<none>";
    }
    static bool summaryShown()
    {
        for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
            if (b.text.find(L"Average conformance") != std::wstring::npos ||
                b.text.find(L"Number of files processed") != std::wstring::npos)
                return true;
        return false;
    }
    // a fresh report folder
    void clearReports()
    {
        fs::remove_all(reports);
        fs::create_directories(reports);
    }

    // The Commands batch over copies of the drawing (each given a drawing scale and saved
    // by the run). The drawing itself stays the active file; the copies are laid afresh by
    // prepareCommandBatch.
    void setUpCommandBatch()
    {
        drawMainRoad();
        ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
        chooseBatchPage(false);
    }

    // The Commands page, or the Search/Replace page that renames the road in each copy
    // (one text a drawing, a row in each of the three search tables).
    static void chooseBatchPage(bool searchPage)
    {
        gSettings.dialog.batchProcess = DICTIONARY_SETTINGS_BATCHPROCESS{};
        gSettings.dialog.batchProcess.iLastTabPage = searchPage ? REPORTDIALOG_PAGE_Replace : REPORTDIALOG_PAGE_Batch;
        DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
        c.iCommandType = 0;
        std::strcpy(c.cCommandFileA, "50");
        ListModel* substitutions = substDialog_getListModel(true);
        mdlListModel_empty(substitutions, true);
        if (!searchPage)
            return;
        c.iSubstitutions = 1;
        c.substitutions.iWildcards = 1;
        c.iSearchForMatch = 3;   // texts of any symbology
        gSettings.dialog.tools.searchFeature = QXLIB_SYMBOLOGYDIALOG{};
        ListRow* row = mdlListRow_create(substitutions);
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 0), L"1");
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 1), L"Main*");
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 2), L"High*");
        mdlListModel_addRow(substitutions, row);
    }

    void prepareCommandBatch()
    {
        StringListP list = mdlStringList_create(0, REPORTFILE_INFO_FIELDS);
        for (const char* name : {"a.dgn", "b.dgn"})
        {
            fs::copy_file(dir / "drawing.dgn", dir / name, fs::copy_options::overwrite_existing);
            long at = 0;
            mdlStringList_insertMember(&at, list, -1, 2);
            mdlStringList_setMember(list, at, (dir / name).wstring().c_str(), nullptr);
            mdlStringList_setMember(list, at + 1, L"<ALL>", nullptr);
            mdlStringList_setInfoFieldInt64(list, at, 4, -1);
        }
        reportFile_setList(list);
        hostTesting::clearAnswers();
        hostTesting::pushAnswer(ACTIONBUTTON_OK);   // the confirmation
    }

    // the drawing of the batch a logged file call saves, "" for the report's own calls
    static std::string drawingOf(const std::string& call)
    {
        if (call.rfind("statement ", 0) == 0)   // a report row naming the drawing
            return std::string();
        for (const char* name : {"a.dgn", "b.dgn"})
            if (call.find("/" + std::string(name)) != std::string::npos)
                return name;
        return std::string();
    }
};

TEST_F(BatchReport, TheSummaryGivesTheConformanceOfWhatWasCheckedAndTheInformationRowTheTotals)
{
    struct Case
    {
        const char*  name;
        bool         draw;
        std::wstring summary;
    } cases[] = {
        // the drawing is empty first, then holds the six elements
        {"nothing checked", false,
         L"Total number of elements checked = 0\nTotal number of errors = 0\nNumber of files conformed = 1 of 1\n"
         L"\nAverage conformance to standard: 100%"},
        {"two of six elements in error", true,
         L"Total number of elements checked = 6\nTotal number of errors = 2\nNumber of files conformed = 0 of 1\n"
         L"\nAverage conformance to standard: 66%"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graphicalRun();
        clearReports();
        if (c.draw)
            drawMainRoad();
        hostTesting::clearMessageBoxes();
        batch_report_generate(false);

        EXPECT_EQ(c.summary, box(-119));
        // the information row holds the run's totals, the all-errors file a row per error
        const auto info = reporttest::readRows(file(L"Report_Inf"));
        ASSERT_EQ(1u, info.size());
        EXPECT_EQ((std::vector<std::wstring>{c.draw ? L"2" : L"0", c.draw ? L"4" : L"0"}),
                  (std::vector<std::wstring>{info[0].at(5), info[0].at(6)}));
        EXPECT_EQ(c.draw ? 2u : 0u, reporttest::readRows(file(L"Report_All")).size());
        EXPECT_EQ(1u, reporttest::readRows(file(L"Report_Dgn")).size());
    }
}

TEST_F(BatchReport, WithoutChosenTablesTheSummaryCountsFilesAndTime)
{
    graphicalRun();
    gSettings.dialog.report.iAllErrors = 0;
    drawMainRoad();
    hostTesting::clearMessageBoxes();
    batch_report_generate(false);
    EXPECT_TRUE(beginsWith(box(-119), L"Number of files processed: 1\n\nTotal time to process all files: "))
        << hostTesting::toUtf8(box(-119));
}

TEST_F(BatchReport, QuietRunShowsNoSummary)
{
    graphicalRun();
    drawMainRoad();
    hostTesting::clearMessageBoxes();
    batch_report_generate(true);
    EXPECT_EQ(L"<none>", box(-119));
    EXPECT_EQ(2u, reporttest::readRows(file(L"Report_All")).size());
}

// A report folder that cannot be written to: the run says once that the report was not
// created and why, writes no summary and no files, and fails.
TEST_F(BatchReport, AReportThatCannotBeCreatedIsNotSummarisedAsARun)
{
    drawMainRoad();
    fs::remove_all(reports);
    reporttest::writeFile(reports, "not a folder");
    hostTesting::clearMessageBoxes();
    EXPECT_NE(0, batch_runUnattended(L"job.repjob"));
    const std::string log = messages->text();
    EXPECT_NE(std::string::npos, log.find("ERROR: The report 'Roads' (7) was not created: its information file "
                                          "'Report_Inf_7' could not be written."))
        << log;
    EXPECT_EQ(std::string::npos, log.find("Average conformance")) << log;
    EXPECT_EQ("not a folder", reporttest::readFile(reports));
    // the information file's save gave up once; no document tried after it
    const size_t retry = log.find("Retry?");
    EXPECT_NE(std::string::npos, retry) << log;
    EXPECT_EQ(std::string::npos, log.find("Retry?", retry + 1)) << log;
}

// The same run into a report database on each driver: its tables hold the run's rows and
// its information row the totals.
class BatchReportDatabase : public BatchReport, public ::testing::WithParamInterface<qmdb::Driver>
{
public:
    TChar*                   savedDirs = gSettings.config.cReportFileDsnDirP;
    std::basic_string<TChar> dirs;
    std::wstring             report;
    std::unique_ptr<qmdb::ServerTableLock> lock;   // the run ends by rebuilding the shared report index

    void SetUp() override
    {
        BatchReport::SetUp();
        if (HasFatalFailure())
            return;
        if (GetParam() != qmdb::Driver::SQLite)
            lock = std::make_unique<qmdb::ServerTableLock>("Reports_Table");
        if (GetParam() != qmdb::Driver::SQLite && qmdb::pgConnect(GetParam()).empty())
        {
            if (qmdb::env("QM_PG_REQUIRED") && std::string(qmdb::env("QM_PG_REQUIRED")) == "1")
                FAIL() << "QM_PG_REQUIRED=1 but QM_PG_HOST is not set";
            GTEST_SKIP() << "no PostgreSQL server (QM_PG_HOST unset)";
        }
        reporttest::writeFile(dir / "Rep.dsn", qmdb::fileDsnText(GetParam(), dir / "report.db"));
        dirs = dir.string<TChar>();
        gSettings.config.cReportFileDsnDirP = dirs.data();
        gSettings.dialog.report.iType = 0;
        // a server's tables are shared by the tests running at the same time
        report = qmdb::uniqueName(L"b");
        std::snprintf(gSettings.dialog.report.cReportNameA, sizeof gSettings.dialog.report.cReportNameA, "%s",
                      hostTesting::toUtf8(report).c_str());
    }

    void TearDown() override
    {
        if (qxDB_isConnected())
        {
            for (int kind : reporttest::kAllKinds)
                qmdb::dropEitherSpelling(L"\"" + table(kind) + L"\"");
            qxDB_disconnectDatabase();
        }
        gSettings.config.cReportFileDsnDirP = savedDirs;
        BatchReport::TearDown();
    }

    /* the shared index as the run names it: its spelling is whichever another test left */
    static std::wstring sharedIndex() { return report_sqlTableName(L"Reports_Table"); }

    std::wstring table(int kind) const
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE];
        report_getReportName(name, report.c_str(), kind);
        return name;
    }

    // the report database, attached as the run attaches it
    void attach() const
    {
        if (!qxDB_isConnected())
            ASSERT_EQ(0, qxDB_attachDatabase(L"Rep", dir.wstring().c_str()));
    }

    // the report's tables as the server names them, staged ones too
    std::vector<std::wstring> reportTables() const
    {
        std::vector<std::wstring> out;
        StringListP listed = nullptr;
        if (qxDB_describeDatabase(&listed) != 0)
            return out;
        for (long i = 0; i < mdlStringList_size(listed); ++i)
        {
            MSWChar* t = nullptr;
            mdlStringList_getMember(&t, nullptr, listed, i);
            if (t && lower(t).find(lower(report)) != std::wstring::npos)
                out.push_back(t);
        }
        mdlStringList_destroy(listed);
        return out;
    }

    // what the database holds of the report: each of its tables with its rows, and its
    // entries in the index, the clock's dates masked
    void storedReport(qmtest::Snapshot& out) const
    {
        attach();
        const auto text = [](std::vector<std::vector<std::wstring>> rows) {
            std::sort(rows.begin(), rows.end());
            std::wstring joined;
            for (const auto& row : rows)
            {
                for (const std::wstring& value : row)
                    joined += value + L"|";
                joined += L"\n";
            }
            return qmtest::maskDates(hostTesting::toUtf8(joined));
        };
        for (const std::wstring& t : reportTables())
            out["table " + hostTesting::toUtf8(t)] = text(select(L"SELECT * FROM \"" + t + L"\";"));
        if (qxDB_findTable(L"Reports_Table"))
            out["index"] = text(select(L"SELECT Report_Number, Report_Name, User_Name, Action_Date FROM " +
                                       sharedIndex() + L" WHERE Report_Name = '" + report + L"';"));
    }

    // the database without the report: its tables and its entries in the index gone
    void forgetReport() const
    {
        attach();
        for (const std::wstring& t : reportTables())
            qxDB_processSQL((L"DROP TABLE \"" + t + L"\";").c_str());
        if (qxDB_findTable(L"Reports_Table"))
            qxDB_processSQL((L"DELETE FROM " + sharedIndex() + L" WHERE Report_Name = '" + report + L"';").c_str());
    }

    static std::wstring lower(std::wstring text)
    {
        for (wchar_t& c : text)
            c = wchar_t(std::towlower(c));
        return text;
    }

    static std::vector<std::vector<std::wstring>> select(const std::wstring& sql)
    {
        std::vector<std::vector<std::wstring>> out;
        UInt16 id = 0;
        EXPECT_EQ(0, qxDB_openCursorWithID(&id, sql.c_str())) << hostTesting::toUtf8(sql);
        MS_sqldaW row{};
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

TEST_P(BatchReportDatabase, TheTablesHoldTheRowsAndTheInformationRowTheTotals)
{
    drawMainRoad();
    batch_report_generate(false);
    ASSERT_TRUE(qxDB_isConnected());
    using Rows = std::vector<std::vector<std::wstring>>;
    EXPECT_EQ((Rows{{L"2"}}), select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_AllErrors) + L";"));
    EXPECT_EQ((Rows{{L"1"}}), select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_Design) + L";"));
    EXPECT_EQ((Rows{{L"2", L"4"}}),
              select(L"SELECT Num_Errors, Num_Passed FROM " + table(REPORT_TABLE_Info) + L";"));
    EXPECT_NE(std::string::npos, messages->text().find("Average conformance to standard: 66%")) << messages->text();
}

// The stored report belongs to the user of its first run, which a report job's built-in user
// sets. Another user may rewrite it only as an administrator or as a built-in user the
// installation allows; a refused run is not a run: no summary, no new information row, no
// change of the index, a failure for the unattended run.
TEST_P(BatchReportDatabase, TheReportBelongsToTheRunsUserAndOnlyTheExemptRewriteIt)
{
    const UserProfile savedUser = gSettings.currentUser;
    const bool        savedGraphics = gSettings.graphicsMode;
    gSettings.graphicsMode = false;   // built-in users log in only to a non-graphical run
    std::snprintf(gSettings.dialog.report.cUserReportNameA, sizeof gSettings.dialog.report.cUserReportNameA, "%s",
                  hostTesting::toUtf8(report).c_str());
    auto runAs = [](const char* fullName, UInt32 rights, bool builtin, const wchar_t* allowed) {
        std::strcpy(gSettings.login.User, "Checkers");   // the group of the auto-login
        std::snprintf(gSettings.currentUser.cFullNameA, sizeof gSettings.currentUser.cFullNameA, "%s", fullName);
        gSettings.currentUser.iRights = rights;
        gSettings.jobUserReport = builtin;
        hostTesting::resetCfgVars();
        hostTesting::defineCfgVar(L"_QUILLMARSH_BATCH_ALLOW_BUILTIN_USERS", allowed, 6);
    };
    using Rows = std::vector<std::vector<std::wstring>>;
    const std::wstring info = L"SELECT User_Name, Action FROM " + table(REPORT_TABLE_Info) + L" ORDER BY Report_Number;";
    drawMainRoad();
    runAs("API Report", USERS_RIGHT_Report, true, L"1");
    batch_report_generate(true);
    ASSERT_EQ((Rows{{L"API Report", L"Created"}}), select(info));
    const std::wstring index = L"SELECT User_Name, Action_Date FROM " + sharedIndex() + L" WHERE Report_Name = '" + report + L"';";
    const Rows created = select(index);
    ASSERT_EQ(1u, created.size());
    EXPECT_EQ(L"API Report", created[0][0]);

    struct Case
    {
        const char*    what;
        const char*    user;
        UInt32         rights;
        bool           builtin;
        const wchar_t* allowed;
        bool           rewritten;
    } cases[] = {
        {"another user", "ann", USERS_RIGHT_Report, false, L"1", false},
        {"a built-in user the installation does not allow", "API Signing", USERS_RIGHT_Report, true, L"0", false},
        {"an administrator", "boss", USERS_RIGHT_Report | USERS_RIGHT_Administrator, false, L"0", true},
        {"a built-in user the installation allows", "API Signing", USERS_RIGHT_Report, true, L"1", true},
    };
    Rows expected = select(info);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        runAs(c.user, c.rights, c.builtin, c.allowed);
        const Rows indexBefore = select(index);
        const size_t logged = messages->text().size();
        const int    status = batch_runUnattended(L"job.repjob");
        const std::string log = messages->text().substr(logged);
        if (c.rewritten)
        {
            EXPECT_EQ(0, status);
            expected.push_back({hostTesting::fromUtf8(c.user), L"Rewritten"});
            EXPECT_NE(std::string::npos, log.find("Average conformance")) << log;
            EXPECT_EQ((Rows{{hostTesting::fromUtf8(c.user)}}),
                      select(L"SELECT User_Name FROM " + sharedIndex() + L" WHERE Report_Name = '" + report + L"';"));
        }
        else
        {
            EXPECT_NE(0, status);
            EXPECT_NE(std::string::npos,
                      log.find("ERROR: The report '" + hostTesting::toUtf8(report) + "' (" + hostTesting::toUtf8(report) +
                               ") was not created: it belongs to user 'API Report'."))
                << log;
            EXPECT_EQ(std::string::npos, log.find("Average conformance")) << log;
            EXPECT_EQ(indexBefore, select(index));
        }
        EXPECT_EQ(expected, select(info));
        EXPECT_EQ((Rows{{L"2"}}), select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_AllErrors) + L";"));
    }
    hostTesting::resetCfgVars();
    gSettings.jobUserReport = false;
    gSettings.graphicsMode = savedGraphics;
    gSettings.currentUser = savedUser;
}

// A rerun keeps only the tables it fills, as a native rerun keeps only its files.
TEST_P(BatchReportDatabase, ARerunDropsTheTablesOfTheEarlierRunItDoesNotFill)
{
    drawMainRoad();
    gSettings.dialog.report.iFeatureSummary = 1;
    batch_report_generate(true);
    const std::wstring features = table(REPORT_TABLE_FeatureSummary);
    ASSERT_TRUE(qxDB_findTable(features.c_str()));
    gSettings.dialog.report.iFeatureSummary = 0;
    batch_report_generate(true);
    EXPECT_FALSE(qxDB_findTable(features.c_str()));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"2"}}),
              select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_AllErrors) + L";"));
}

// Tables an interrupted run left without its information table belong to no report: the
// next run under that number replaces them rather than failing on them.
TEST_P(BatchReportDatabase, TablesLeftWithoutTheirInformationTableAreReplaced)
{
    drawMainRoad();
    batch_report_generate(true);
    ASSERT_EQ(0, qxDB_processSQL((L"DROP TABLE " + table(REPORT_TABLE_Info) + L";").c_str()));
    ASSERT_TRUE(qxDB_findTable((L"\"" + table(REPORT_TABLE_Design) + L"\"").c_str()));
    batch_report_generate(true);
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"2"}}),
              select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_AllErrors) + L";"));
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"1"}}),
              select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_Info) + L";"));
}

// A rerun whose statement fails, while it makes its tables or when it puts them in place,
// says which table it could not write and fails; the earlier report (its tables with their
// rows, its information rows, its entry in the index) is as it was, and no table of the
// failed run is left.
TEST_P(BatchReportDatabase, ARerunThatFailsKeepsTheEarlierReport)
{
    drawMainRoad();
    std::snprintf(gSettings.dialog.report.cUserReportNameA, sizeof gSettings.dialog.report.cUserReportNameA, "%s",
                  hostTesting::toUtf8(report).c_str());
    ASSERT_EQ(QX_SUCCESS, batch_runUnattended(L"job.repjob"));
    qmtest::Snapshot earlier;
    storedReport(earlier);
    ASSERT_TRUE(earlier.count("index"));
    const std::string name = hostTesting::toUtf8(report);
    const struct
    {
        const char*    what;
        const wchar_t* statement;
        std::string    logged;
    } cases[] = {
        {"a table of the run cannot be made", L"CREATE TABLE",
         "was not created: table 'Report_Dgn_" + name + "' could not be created"},
        {"a table cannot take its name", L"RENAME TO",
         "ERROR: The report '" + name + "' could not be stored: table 'Report_"},
        {"the information row cannot take the counts", L"Num_Errors =",
         "ERROR: The report '" + name + "' could not be stored: table 'Report_Inf_" + name + "' could not be written"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const size_t logged = messages->text().size();
        qxDBWin_testFailStatement(c.statement, 1);
        const int status = batch_runUnattended(L"job.repjob");
        qxDBWin_testFailStatement(nullptr, 0);
        const std::string log = messages->text().substr(logged);
        EXPECT_NE(QX_SUCCESS, status);
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        qmtest::Snapshot now;
        storedReport(now);
        EXPECT_TRUE(now == earlier) << qmtest::describe(earlier, now);
    }
}

// The run swept over the stand-in's injected faults, statements and file calls: a first
// run into a database without the report (on SQLite one without any table) and a rerun
// over the earlier run's report either store the whole report or say they failed and
// leave each table with its rows as they found it; ended at any call, the next run finds
// the old report or the new one, never a mix, and leaves none of the run's tables beside.
TEST_P(BatchReportDatabase, EveryWriteOfADatabaseRunSurvivesItsFailureAndItsInterruption)
{
    // the two server drivers send the same statements; one of them is swept
    if (GetParam() == qmdb::Driver::PgAnsi)
        GTEST_SKIP() << "swept with the Unicode driver";
    drawMainRoad();
    gSettings.dialog.report.iErrorSummary = 1;
    std::snprintf(gSettings.dialog.report.cUserReportNameA, sizeof gSettings.dialog.report.cUserReportNameA, "%s",
                  hostTesting::toUtf8(report).c_str());
    const bool      sqlite = GetParam() == qmdb::Driver::SQLite;
    // a child ended at a call is a process gone, not the system: the file need not reach
    // the disk at each commit
    if (sqlite)
        reporttest::writeFile(dir / "Rep.dsn", qmdb::fileDsnText(GetParam(), dir / "report.db") + "SyncPragma=OFF\n");
    const fs::path  database = dir / "report.db", earlierDatabase = dir / "earlier.db";
    const auto      job = [] { return batch_runUnattended(L"job.repjob") == QX_SUCCESS; };
    // each run connects afresh: a child ended at a call must not share the parent's connection
    const auto fresh = [&] {
        if (!sqlite)
            forgetReport();
        qxDB_disconnectDatabase();
        fs::remove(dir / "report.db-journal");
        fs::remove(database);
    };
    fresh();
    ASSERT_TRUE(job());
    qxDB_disconnectDatabase();
    if (sqlite)
        fs::copy_file(database, earlierDatabase, fs::copy_options::overwrite_existing);
    // the earlier report: its database file, or on the server a run of its own
    const auto earlier = [&] {
        if (sqlite)
        {
            qxDB_disconnectDatabase();
            fs::remove(dir / "report.db-journal");
            fs::copy_file(earlierDatabase, database, fs::copy_options::overwrite_existing);
            return;
        }
        fresh();
        job();
        qxDB_disconnectDatabase();
    };
    const std::vector<fs::path> watched = {dir / "reports"};
    qmtest::SweepJob jobs[] = {
        {"first run", watched, fresh, job},
        {"rerun", watched, earlier, job},
    };
    for (qmtest::SweepJob& swept : jobs)
    {
        swept.appends = true;
        swept.tables = [this](qmtest::Snapshot& out) { storedReport(out); };
        qmtest::sweep(swept);
    }
}

/* The Commands batch with its report in the database. */
class BatchCommandDatabase : public BatchReportDatabase
{
public:
    void SetUp() override
    {
        BatchReportDatabase::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        std::snprintf(gSettings.dialog.report.cUserReportNameA, sizeof gSettings.dialog.report.cUserReportNameA, "%s",
                      hostTesting::toUtf8(report).c_str());
        setUpCommandBatch();
    }
};

// The Commands batch swept over the report database's statements and the drawings' saves,
// on the Commands page and on the Search/Replace page (its three search tables): a first
// run and a rerun over the earlier run's report either store the whole report or say they
// failed and leave each table with its rows as they found it, or, when a drawing failed,
// store the report of the run with that drawing failed; ended at any call, the next run
// finds the old report or the new one and none of the run's tables beside.
TEST_P(BatchCommandDatabase, EveryWriteOfTheCommandsBatchsReportSurvivesItsFailureAndItsInterruption)
{
    if (GetParam() == qmdb::Driver::PgAnsi)
        GTEST_SKIP() << "swept with the Unicode driver";
    const bool sqlite = GetParam() == qmdb::Driver::SQLite;
    if (sqlite)
        reporttest::writeFile(dir / "Rep.dsn", qmdb::fileDsnText(GetParam(), dir / "report.db") + "SyncPragma=OFF\n");
    const fs::path database = dir / "report.db", earlierDatabase = dir / "earlier.db";
    const auto     job = [this] {
        prepareCommandBatch();
        return batch_process_command() == QX_SUCCESS;
    };
    const auto fresh = [&] {
        if (!sqlite)
            forgetReport();
        qxDB_disconnectDatabase();
        fs::remove(dir / "report.db-journal");
        fs::remove(database);
    };
    const std::vector<fs::path> watched = {dir / "reports"};
    for (const bool searchPage : {false, true})
    {
        SCOPED_TRACE(searchPage ? "Search/Replace page" : "Commands page");
        chooseBatchPage(searchPage);
        fresh();
        ASSERT_TRUE(job());
        using Rows = std::vector<std::vector<std::wstring>>;
        ASSERT_EQ((Rows{{L"2"}}), select(L"SELECT COUNT(*) FROM " + table(REPORT_TABLE_Design) + L";"));
        if (searchPage)
            for (int kind : {REPORT_TABLE_SearchReplace, REPORT_TABLE_MatchList, REPORT_TABLE_MatchSummary})
                ASSERT_EQ((Rows{{L"2"}}), select(L"SELECT COUNT(*) FROM " + table(kind) + L";")) << kind;
        qxDB_disconnectDatabase();
        if (sqlite)
            fs::copy_file(database, earlierDatabase, fs::copy_options::overwrite_existing);
        const auto earlier = [&] {
            if (sqlite)
            {
                qxDB_disconnectDatabase();
                fs::remove(dir / "report.db-journal");
                fs::copy_file(earlierDatabase, database, fs::copy_options::overwrite_existing);
                return;
            }
            fresh();
            job();
            qxDB_disconnectDatabase();
        };
        qmtest::SweepJob jobs[] = {
            {"first run", watched, fresh, job},
            {"rerun", watched, earlier, job},
        };
        for (qmtest::SweepJob& swept : jobs)
        {
            swept.appends = true;
            // the drawings' saves too (a drawing that fails is counted in the report of the
            // run), on one driver: the server's statements are the same whatever failed
            swept.kinds = sqlite ? hostTesting::FaultAll : hostTesting::FaultStatement;
            swept.itemOf = drawingOf;
            swept.tables = [this](qmtest::Snapshot& out) { storedReport(out); };
            qmtest::sweep(swept);
        }
    }
}

// A drawing whose save fails is counted in the report of the run, which either storage
// stores: the run fails and says which drawing, the information row counts the error, and
// the design table holds the drawing that was done.
TEST_P(BatchCommandDatabase, ADrawingThatFailsIsCountedInTheStoredReportInEitherStorage)
{
    if (GetParam() == qmdb::Driver::PgAnsi)
        GTEST_SKIP() << "the same statements as the Unicode driver";
    using Rows = std::vector<std::vector<std::wstring>>;
    const auto run = [this](unsigned long nth) {
        prepareCommandBatch();
        hostTesting::armFaults(nth, hostTesting::Fault::DiskFull, hostTesting::FaultFiles);
        const int                      status = batch_process_command();
        const std::vector<std::string> calls = hostTesting::faultLog();
        hostTesting::disarmFaults();
        return std::pair{status, calls};
    };
    const auto nativeFile = [this](int kind) { return reports / (table(kind) + L".xml"); };
    for (const int storage : {0, 1})
    {
        SCOPED_TRACE(storage ? "native" : "database");
        gSettings.dialog.report.iType = storage;
        const auto [done, calls] = run(0);
        ASSERT_EQ(QX_SUCCESS, done);
        const auto save = std::find_if(calls.begin(), calls.end(),
                                       [](const std::string& call) { return drawingOf(call) == "b.dgn"; });
        ASSERT_NE(calls.end(), save);
        clearReports();
        forgetReport();
        const size_t logged = messages->text().size();
        EXPECT_NE(QX_SUCCESS, run(static_cast<unsigned long>(save - calls.begin()) + 1).first);
        const std::string log = messages->text().substr(logged);
        EXPECT_NE(std::string::npos, log.find("ERROR: The design file '" + (dir / "b.dgn").string() +
                                              "' could not be saved"))
            << log;
        Rows info, designs;
        if (storage == 0)
        {
            info = select(L"SELECT Num_Errors FROM " + table(REPORT_TABLE_Info) + L";");
            designs = select(L"SELECT Design_File FROM " + table(REPORT_TABLE_Design) + L";");
        }
        else
        {
            for (const auto& row : reporttest::readRows(nativeFile(REPORT_TABLE_Info)))
                info.push_back({row.at(5)});
            for (const auto& row : reporttest::readRows(nativeFile(REPORT_TABLE_Design)))
                designs.push_back({row.at(0)});
        }
        EXPECT_EQ((Rows{{L"1"}}), info);
        EXPECT_EQ((Rows{{(dir / "a.dgn").wstring()}}), designs);
    }
}

// A Commands page run over the report of a Search/Replace page run keeps only the tables it
// fills in either storage: the three search tables of the earlier run go with its commit.
TEST_P(BatchCommandDatabase, ARerunKeepsOnlyTheTablesItFillsInEitherStorage)
{
    if (GetParam() == qmdb::Driver::PgAnsi)
        GTEST_SKIP() << "the same statements as the Unicode driver";
    const int searchKinds[] = {REPORT_TABLE_SearchReplace, REPORT_TABLE_MatchList, REPORT_TABLE_MatchSummary};
    for (const int storage : {0, 1})
    {
        SCOPED_TRACE(storage ? "native" : "database");
        gSettings.dialog.report.iType = storage;
        const auto stored = [&](int kind) {
            return storage ? fs::exists(reports / (table(kind) + L".xml"))
                           : qxDB_findTable((L"\"" + table(kind) + L"\"").c_str());
        };
        clearReports();
        forgetReport();
        chooseBatchPage(true);
        prepareCommandBatch();
        ASSERT_EQ(QX_SUCCESS, batch_process_command());
        for (int kind : searchKinds)
            ASSERT_TRUE(stored(kind)) << kind;
        chooseBatchPage(false);
        prepareCommandBatch();
        ASSERT_EQ(QX_SUCCESS, batch_process_command());
        attach();
        for (int kind : searchKinds)
            EXPECT_FALSE(stored(kind)) << kind;
        EXPECT_TRUE(stored(REPORT_TABLE_Design));
    }
}

INSTANTIATE_TEST_SUITE_P(Drivers, BatchCommandDatabase,
                         ::testing::Values(qmdb::Driver::SQLite, qmdb::Driver::PgAnsi, qmdb::Driver::PgUnicode),
                         qmdb::driverLabel);

INSTANTIATE_TEST_SUITE_P(Drivers, BatchReportDatabase,
                         ::testing::Values(qmdb::Driver::SQLite, qmdb::Driver::PgAnsi, qmdb::Driver::PgUnicode),
                         qmdb::driverLabel);

// Each check ends the run before a table is made; a report stored under the same number
// keeps its files.
TEST_F(BatchReport, ARunStoppedBeforeItsTablesLeavesTheStoredReport)
{
    struct Case
    {
        const char*  name;
        void (*arrange)();
        int          boxId;
        std::wstring text;
    } cases[] = {
        {"no Create Reports right", [] { gSettings.currentUser.iRights = 0; }, -119,
         L"WARNING: You do not currently have the required 'Create Reports' privilege.\n\nContact your Quillmarsh "
         L"Server Administrator to be granted this privilege."},
        {"no view open",
         [] {
             for (int view = 0; view < MAX_VIEWS; ++view)
                 hostTesting::setView(view, false, nullptr, nullptr);
         },
         -97,
         L"ERROR: No views are open. Quillmarsh needs to have at least one view open showing the title-block in the "
         L"correct orientation, prior to running a report."},
        {"text output without a folder, cancelled",
         [] {
             gSettings.dialog.report.file.iOutputText = 1;
             hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
         },
         -13,
         L"Text output has been disabled as no output path has been defined in the 'Advanced Options' dialog.\n\n"
         L"Do you wish to continue with the report?"},
    };
    const std::string stored = "<ECSchema><AllRows><Row><Design_File>kept</Design_File></Row></AllRows></ECSchema>";
    drawMainRoad();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graphicalRun();
        gSettings.currentUser.iRights = USERS_RIGHT_Report;
        reporttest::writeFile(file(L"Report_Dgn"), stored);
        reporttest::writeFile(file(L"Report_All"), stored);
        hostTesting::clearMessageBoxes();
        c.arrange();

        batch_report_generate(false);
        EXPECT_EQ(c.text, box(c.boxId));
        EXPECT_FALSE(summaryShown());
        EXPECT_FALSE(fs::exists(file(L"Report_Inf")));
        EXPECT_EQ(stored, reporttest::readFile(file(L"Report_Dgn")));
        EXPECT_EQ(stored, reporttest::readFile(file(L"Report_All")));
        hostTesting::resetViews();
        hostTesting::clearAnswers();
    }
    // the cancelled output stays switched on for the next run
    EXPECT_EQ(1, gSettings.dialog.report.file.iOutputText);
}

TEST_F(BatchReport, AnOutputWithoutAFolderIsSwitchedOffWhenTheUserGoesOn)
{
    graphicalRun();
    drawMainRoad();
    gSettings.dialog.report.file.iOutputCSV = 1;
    gSettings.dialog.report.iCertify = 0;
    hostTesting::pushAnswer(ACTIONBUTTON_OK);
    batch_report_generate(false);
    EXPECT_EQ(0, gSettings.dialog.report.file.iOutputCSV);
    EXPECT_EQ(2u, reporttest::readRows(file(L"Report_All")).size());
}

TEST_F(BatchReport, AWatermarkReportWithoutTheRightIsDroppedInANonGraphicalRunAndTheRestRuns)
{
    drawMainRoad();
    gSettings.dialog.report.iWaterMarks = 1;
    batch_report_generate(false);

    EXPECT_NE(std::string::npos, messages->text().find("WARNING: Watermark report disabled - the user does not have "
                                                       "the 'Watermark' privilege."))
        << messages->text();
    EXPECT_EQ(0, gSettings.dialog.report.iWaterMarks);
    EXPECT_EQ(2u, reporttest::readRows(file(L"Report_All")).size());
    EXPECT_EQ(1u, reporttest::readRows(file(L"Report_Dgn")).size());
    EXPECT_FALSE(fs::exists(file(L"Report_Wat")));
    EXPECT_NE(std::string::npos, messages->text().find("Average conformance to standard: 66%"));
}

// A certify run with an active scan period asks whether to keep it; the period is on again
// after the run whatever the answer.
TEST_F(BatchReport, TheScanPeriodOfACertifyRunIsBackOnAfterTheRun)
{
    struct Case
    {
        const char* name;
        int         answer;
        bool        runs;
    } cases[] = {{"No: the whole file", ACTIONBUTTON_NO, true}, {"Cancel: nothing", ACTIONBUTTON_CANCEL, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        graphicalRun();
        fs::remove(file(L"Report_Inf"));
        DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
        period.bAllow = period.bActiveDate1 = true;
        gSettings.dialog.report.iCertify = 1;
        const int answer = c.answer;
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxYesNoCancel, [answer](MSDialog*) {
            hostTesting::closeDialog(QXLIB_DIALOGID_MsgBoxYesNoCancel, answer);
        });
        hostTesting::clearEvents();
        batch_report_generate(false);

        EXPECT_TRUE(period.bActiveDate1);
        EXPECT_EQ(0, gSettings.dialog.report.iCertify) << "certify mode is left off";
        EXPECT_EQ(c.runs, fs::exists(file(L"Report_Inf")));
    }
}

/* the run's signature-cell check attaches its own library; the user's is given back after,
   however long its path */
TEST_F(BatchReport, TheUsersCellLibraryIsActiveAfterTheRunWhateverItsPathsLength)
{
    auto library = [](const fs::path& path) {
        fs::create_directories(path.parent_path());
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path.wstring().c_str(), true));
        ModelId id = 0;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, L"SIGN", MODELTYPE_Normal, false, true));
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    };
    const fs::path cells = dir / "cells";
    library(cells / "sig.cel");
    hostTesting::defineCfgVar(L"MS_CELL", (cells.wstring() + L"/").c_str(), CFGVAR_LEVEL_User);
    TChar names[8], libraries[8];
    qxTChar_fromwcs(names, L"SIGN", 7);
    qxTChar_fromwcs(libraries, L"sig", 7);
    DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    c.bCheckCells = c.bCheckSignatureCell = 1;
    c.cSignatureCellCellsP = names;
    c.cSignatureCellCellLibsP = libraries;

    for (const fs::path& user : {dir / "short.cel", dir / std::wstring(150, L'c') / std::wstring(120, L'l') / "long.cel"})
    {
        SCOPED_TRACE(user.string());
        library(user);
        ASSERT_EQ(QX_SUCCESS, qxCell_attachLibrary(nullptr, user.wstring().c_str(), nullptr, false, false));
        batch_report_generate(true);
        WString active;
        ActiveParams::GetValue(active, ACTIVEPARAM_CELLLIB);
        EXPECT_EQ(user.wstring(), std::wstring(active.c_str()));
    }
    c.bCheckCells = c.bCheckSignatureCell = 0;
    c.cSignatureCellCellsP = c.cSignatureCellCellLibsP = nullptr;
    qxCell_detachLibrary();
    hostTesting::closeCellLibraries();
}

TEST_F(BatchReport, TheUnattendedRunNeedsDesignFilesAndTheRightAndLogsItsBounds)
{
    struct Case
    {
        const char* name;
        bool        emptyList;
        UInt32      rights;
        bool        certify;
        int         result;
        std::string logged;
        bool        runs;
    } cases[] = {
        {"empty list", true, USERS_RIGHT_Report, false, QX_ERROR, "ERROR: No design files to report on.", false},
        {"no Reporting right", false, 0, false, QX_ERROR,
         "WARNING: You do not currently have the required 'Reporting' privilege.", false},
        {"report", false, USERS_RIGHT_Report, false, 0, "<<< Begin batch report >>>", true},
        {"certify", false, USERS_RIGHT_Report, true, 0, "<<< Begin batch certify >>>", false},
    };
    drawMainRoad();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fs::remove(file(L"Report_Inf"));
        messages.reset();
        messages = std::make_unique<MessageLog>(dir / (std::string(c.name) + ".log"));
        reportFile_setList(c.emptyList ? mdlStringList_create(0, REPORTFILE_INFO_FIELDS) : drawingList());
        gSettings.currentUser.iRights = c.rights;
        gSettings.jobUserCertify = c.certify;
        gSettings.dialog.tools.scanStats.counts[SCAN_STAT_MATCHED] = 9;

        EXPECT_EQ(c.result, batch_runUnattended(L"job.repjob"));
        const std::string log = messages->text();
        EXPECT_NE(std::string::npos, log.find(c.logged)) << log;
        EXPECT_EQ(c.runs, fs::exists(file(L"Report_Inf")));
        EXPECT_EQ(0, count(SCAN_STAT_MATCHED) == 9) << "the conform counters are cleared";
        if (c.runs)
        {
            const size_t begin = log.find("<<< Begin batch report >>>"), average = log.find("Average conformance");
            const size_t end = log.find("<<< End batch report >>>");
            EXPECT_TRUE(begin < average && average < end && end != std::string::npos) << log;
        }
        if (c.certify)
        {
            EXPECT_NE(std::string::npos, log.find("<<< End batch certify >>>")) << log;
        }
    }
    gSettings.jobUserCertify = false;
    EXPECT_EQ(QX_ERROR, batch_runUnattended(nullptr));
}

// A drawing gone before its turn is not checked, as one missing when the job was read.
TEST_F(BatchReport, TheSummaryCountsADrawingTheRunCouldNotOpenAsNotChecked)
{
    graphicalRun();
    drawMainRoad();
    StringListP list = drawingList();
    long row = 0;
    mdlStringList_insertMember(&row, list, -1, 2);
    mdlStringList_setMember(list, row, (dir / "gone.dgn").wstring().c_str(), nullptr);
    mdlStringList_setMember(list, row + 1, L"<ALL>", nullptr);
    mdlStringList_setInfoFieldInt64(list, row, 4, -1);
    reportFile_destroyList();
    reportFile_setList(list);
    gSettings.reportJob.iDesignsSkipped = 1;   // one more was missing when the job was read
    hostTesting::clearMessageBoxes();
    batch_report_generate(false);
    gSettings.reportJob.iDesignsSkipped = 0;
    std::wstring summary;
    for (const hostTesting::MessageBoxRecord& b : hostTesting::messageBoxes())
        if (b.text.find(L"Average conformance") != std::wstring::npos)
            summary = b.text;
    EXPECT_NE(std::wstring::npos, summary.find(L"Number of files conformed = 0 of 1\nNumber of files not checked = 2\n"))
        << hostTesting::toUtf8(summary);
}

// A certify run turns every element kind on and the selection set and watermark report
// off for its run only: the user's own switches are back after it.
TEST_F(BatchReport, ACertifyRunGivesBackTheScanSwitchesItOverrode)
{
    drawMainRoad();
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    conform.scanType = DICTIONARY_SETTINGS_SCANTYPE{};
    conform.scanType.iLinear = conform.scanType.iText = 1;
    conform.iSelectionSet = 1;
    gSettings.dialog.report.iWaterMarks = 0;
    const DICTIONARY_SETTINGS_SCANTYPE before = conform.scanType;
    gSettings.currentUser.iRights = USERS_RIGHT_Report | USERS_RIGHT_Certify | USERS_RIGHT_PlaceCertifyMarkers;
    ASSERT_EQ(QX_SUCCESS, certify_cmd(true));
    batch_report_generate(true);   // the report start it queued
    EXPECT_EQ(0, std::memcmp(&before, &conform.scanType, sizeof before)) << "the element kinds";
    EXPECT_EQ(1, conform.iSelectionSet);
    EXPECT_EQ(0, gSettings.dialog.report.iWaterMarks);
    EXPECT_EQ(0, gSettings.dialog.report.iCertify);
    conform.iSelectionSet = 0;
}

// The run swept over the stand-in's injected faults: a first run into an empty report
// folder and a rerun over an earlier run's files (one of them with a table this run does
// not fill) either write the whole report or say they failed and leave the folder as they
// found it; ended at any call, the next run finds the old report or the new one and leaves
// nothing beside it.
TEST_F(BatchReport, EveryWriteOfANativeRunSurvivesItsFailureAndItsInterruption)
{
    drawMainRoad();
    const std::vector<fs::path> watched = {dir / "reports"};
    // an earlier run with a table this run does not fill: its file goes with the commit
    gSettings.dialog.report.iFeatureSummary = 1;
    clearReports();
    ASSERT_EQ(QX_SUCCESS, batch_runUnattended(L"job.repjob"));
    ASSERT_TRUE(fs::exists(file(L"Report_Fea")));
    const qmtest::Snapshot withFeatures = qmtest::snapshot(watched, false);
    gSettings.dialog.report.iFeatureSummary = 0;
    gSettings.dialog.report.iErrorSummary = 1;
    clearReports();
    ASSERT_EQ(QX_SUCCESS, batch_runUnattended(L"job.repjob"));
    const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
    const auto job = [] { return batch_runUnattended(L"job.repjob") == QX_SUCCESS; };
    qmtest::SweepJob jobs[] = {
        {"first run", watched, [&] { clearReports(); }, job},
        {"rerun", watched, [&] { qmtest::restore(watched, earlier); }, job},
        {"rerun without a table the earlier run had", watched, [&] { qmtest::restore(watched, withFeatures); }, job},
    };
    for (qmtest::SweepJob& swept : jobs)
    {
        swept.appends = true;
        swept.recovers = true;
        swept.kinds = hostTesting::FaultFiles;
        qmtest::sweep(swept);
    }
}

// The Commands batch swept over the stand-in's injected faults with its report in files,
// on the Commands page and on the Search/Replace page (its three search tables): a first
// run and a rerun over the earlier run's files either write the whole report or say they
// failed and leave the folder as they found it, or, when a drawing failed, store the
// report of the run with that drawing failed; ended at any call, the next run finds the
// old report or the new one and leaves nothing beside it.
TEST_F(BatchReport, EveryWriteOfTheCommandsBatchsNativeReportSurvivesItsFailureAndItsInterruption)
{
    setUpCommandBatch();
    if (HasFatalFailure())
        return;
    const std::vector<fs::path> watched = {dir / "reports"};
    const auto job = [this] {
        prepareCommandBatch();
        return batch_process_command() == QX_SUCCESS;
    };
    // each page's earlier report
    qmtest::Snapshot earlier[2];
    for (const bool searchPage : {false, true})
    {
        SCOPED_TRACE(searchPage ? "Search/Replace page" : "Commands page");
        chooseBatchPage(searchPage);
        clearReports();
        ASSERT_TRUE(job());
        ASSERT_TRUE(fs::exists(file(L"Report_Inf"))) << "the run writes its report's files";
        EXPECT_EQ(2u, reporttest::readRows(file(L"Report_Dgn")).size()) << "a row a drawing";
        for (const wchar_t* table : {L"Report_Sch", L"Report_MtL", L"Report_MtS"})
            EXPECT_EQ(searchPage ? 2u : 0u, reporttest::readRows(file(table)).size())
                << hostTesting::toUtf8(table) << ": a row a drawing's renamed text";
        earlier[searchPage] = qmtest::snapshot(watched, false);
    }
    for (const bool searchPage : {false, true})
    {
        SCOPED_TRACE(searchPage ? "Search/Replace page" : "Commands page");
        chooseBatchPage(searchPage);
        std::vector<qmtest::SweepJob> jobs = {
            {"first run", watched, [&] { clearReports(); }, job},
            {"rerun", watched, [&] { qmtest::restore(watched, earlier[searchPage]); }, job},
        };
        // the search tables of the earlier report go with the commit
        if (!searchPage)
            jobs.push_back({"rerun over a Search/Replace report", watched,
                            [&] { qmtest::restore(watched, earlier[true]); }, job});
        for (qmtest::SweepJob& swept : jobs)
        {
            swept.appends = true;
            swept.recovers = true;
            swept.kinds = hostTesting::FaultFiles;
            swept.itemOf = drawingOf;
            qmtest::sweep(swept);
        }
    }
}

// The index of stored reports stays locked from the run's change of it until the run's
// files are in place: another run changing it in between would lose its entry to this
// run's commit.
TEST_F(BatchReport, TheIndexStaysLockedUntilTheRunsIndexIsInPlace)
{
    drawMainRoad();
    clearReports();
    hostTesting::armFaults(0);
    const int status = batch_runUnattended(L"job.repjob");
    const std::vector<std::string> calls = hostTesting::faultLog();
    hostTesting::disarmFaults();
    ASSERT_EQ(QX_SUCCESS, status);
    const std::string index = (reports / "Reports_Table").string();
    size_t placed = calls.size(), unlocked = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].rfind("rename " + index + ".xml.new -> ", 0) == 0)
            placed = i;
        if (calls[i] == "remove " + index + ".lock")
            unlocked = i;
    }
    ASSERT_LT(placed, calls.size()) << "the index is put in place";
    ASSERT_LT(unlocked, calls.size()) << "the lock is released";
    EXPECT_LT(placed, unlocked);
}

typedef std::pair<UInt64, std::string> LiveCell;

/* The cells (normal or shared) of a saved drawing's default model, opened afresh; fails the
   test when two live elements share an element id. */
std::vector<LiveCell> liveCells(const fs::path& path)
{
    std::vector<LiveCell> out;
    DgnFileP              file = nullptr;
    DgnModelRefP          model = nullptr;
    if (mdlDgnFileObj_open(&file, path.wstring().c_str(), true) != SUCCESS ||
        mdlDgnFileObj_loadModelById(&model, file, 0) != SUCCESS)
    {
        ADD_FAILURE() << path << " does not open again";
        mdlDgnFileObj_free(&file);
        return out;
    }
    std::vector<UInt64> ids;
    ScanCriteriaP       criteria = mdlScanCriteria_create();
    mdlScanCriteria_setModel(criteria, model);
    mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
    for (;;)
    {
        UInt32 pos = 0, at = 0;
        int    got = 1;
        int    st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
        MSElement el;
        if (got > 0 && mdlElement_read(&el, model, pos) == SUCCESS)
        {
            ids.push_back(mdlElement_getID(&el));
            MSWChar name[QXCELL_NAME_SIZE] = L"";
            if (mdlCell_extractName(name, QXCELL_NAME_SIZE, &el) == SUCCESS)
            {
                char narrow[QXCELL_NAME_SIZE] = "";
                qxMSWChar_toMonoN(narrow, name, QXCELL_NAME_SIZE);
                out.emplace_back(ids.back(), narrow);
            }
        }
        if (st != BUFF_FULL)
            break;
    }
    mdlScanCriteria_free(criteria);
    mdlDgnFileObj_free(&file);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids.end(), std::adjacent_find(ids.begin(), ids.end())) << path << ": element ids repeat";
    std::sort(out.begin(), out.end());
    return out;
}

// Matching all elements checks no symbology but still searches only the chosen kind: in
// both drawings every text (or every cell) is renamed whatever its level or colour, each
// gets a Search/Replace row, and the other kind keeps its name though a row would rename it.
TEST_F(BatchReport, MatchingAllElementsRenamesEveryElementOfTheSearchedKind)
{
    struct Case
    {
        const char*              name;
        Int32                    searchFor;
        std::vector<std::string> present, absent;
        // the live cells of the reopened drawing: element id and name; a renamed cell is
        // placed afresh from the library in the old one's place and keeps its id
        std::vector<LiveCell> cells;
    } cases[] = {
        {"texts",
         0,
         {"High St", "High Ave", "door_1", "door_red"},
         {"Main St", "Main Ave", "gate_"},
         {{4, "door_1"}, {9, "door_red"}}},
        {"bilingual texts",
         2,
         {"High St", "High Ave", "door_1", "door_red"},
         {"Main St", "Main Ave", "gate_"},
         {{4, "door_1"}, {9, "door_red"}}},
        // the text form keeps the replaced cells as deleted records: the live ones tell
        {"cells", 1, {"Main St", "Main Ave"}, {"High "}, {{4, "gate_1"}, {9, "gate_red"}}},
    };
    drawMainRoad();
    addCell(L"door_red", foo, {lineElm(foo, 5, 3), lineElm(foo, 5, 3, 50)});
    {
        // a second text on another level and in another colour
        MSElement    el;
        const UInt32 pos = addText(L"Main Ave", foo);
        ASSERT_EQ(SUCCESS, mdlElement_read(&el, model, pos));
        UInt32 colour = 6, weight = 2;
        Int32  style = 0;
        mdlElement_setSymbology(&el, &colour, &weight, &style);
        ASSERT_NE(0u, mdlElement_rewriteByModelRef(&el, pos, model));
    }
    ASSERT_EQ(SUCCESS, mdlSystem_saveDesignFile());
    // a renamed cell is placed afresh from the library holding the new name
    const fs::path library = dir / "gates.cel";
    {
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, library.wstring().c_str(), true));
        for (const wchar_t* name : {L"gate_1", L"gate_red"})
        {
            ModelId      id = 0;
            DgnModelRefP ref = nullptr;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, name, MODELTYPE_Normal, true, true));
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&ref, f, id));
            MSElement el = lineElm(LEVEL_DEFAULT_LEVEL_ID, 0, 0);
            ASSERT_NE(0u, mdlElement_addByModelRef(&el, ref));
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }
    ASSERT_EQ(0, qxCell_attachLibrary(nullptr, library.wstring().c_str(), nullptr, false, false));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        clearReports();
        chooseBatchPage(true);
        DICTIONARY_SETTINGS_BATCH_COMMANDS& commands = gSettings.dialog.batchProcess.commands;
        commands.iSearchForMatch = 0;
        commands.iSearchForAction = c.searchFor;
        ListModel* substitutions = substDialog_getListModel(false);
        ListRow*   row = mdlListRow_create(substitutions);
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 0), L"1");
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 1), L"door*");
        mdlListCell_setDisplayText(mdlListRow_getCellAtIndex(row, 2), L"gate*");
        mdlListModel_addRow(substitutions, row);
        prepareCommandBatch();
        ASSERT_EQ(QX_SUCCESS, batch_process_command());

        // two elements a drawing, whatever their level or colour
        EXPECT_EQ(4u, reporttest::readRows(file(L"Report_Sch")).size()) << messages->text();
        for (const char* name : {"a.dgn", "b.dgn"})
        {
            SCOPED_TRACE(name);
            const fs::path text = dir / (std::string(name) + ".txt");
            std::string    error;
            ASSERT_EQ(SUCCESS, hostTesting::convertDesignFile((dir / name).string(), text.string(), &error)) << error;
            const std::string content = reporttest::readFile(text);
            for (const std::string& word : c.present)
                EXPECT_NE(std::string::npos, content.find(word)) << word;
            for (const std::string& word : c.absent)
                EXPECT_EQ(std::string::npos, content.find(word)) << word;
            EXPECT_EQ(c.cells, liveCells(dir / name));
        }
    }
    hostTesting::closeCellLibraries();
}

} // namespace

} // namespace conformenginetest
