// Report names and numbers: default names from templates with macros, internal names,
// the number taken from the user's report name, and the list of reports rebuilt from the
// index or, without one, from the information tables.
#include "db/dbFixture.h"
#include <cwctype>
#include "reports/reportFixture.h"
#include <cstring>
#include "mdlListModel.h"
#include "mdlStringList.h"
#include "qxDB.h"
#include "reportNames.h"
#include "reportXml.h"

namespace {

using reporttest::ReportSettings;

/* The current user and an active drawing "Bypass Plan.dgn", restored afterwards. */
class ReportNames : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    ReportSettings     settings{temp.path()};
    UserProfile        savedUser = gSettings.currentUser;

    void SetUp() override
    {
        hostTesting::resetCfgVars();
        std::strcpy(gSettings.currentUser.cFullNameA, "john smith");
        DgnFileP file = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (temp.path() / "Bypass Plan.dgn").wstring().c_str(), true));
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
    }
    void TearDown() override
    {
        mdlSystem_closeDesignFile();
        gSettings.currentUser = savedUser;
        hostTesting::resetCfgVars();
    }

    /* adds a report to the native index as a run does */
    static void indexed(const wchar_t* name, int number)
    {
        std::wstring n = name, user = L"jo", date = L"d";
        ASSERT_EQ(0, reportsTable_addEntry(n.data(), user.data(), date.data(), number));
    }
};

TEST_F(ReportNames, DefaultNamesReplaceEachMacroOnce)
{
    ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(L"QM_AREA", L"North", 6));
    struct Case { const char* templateText; size_t max; bool output; const char* want; } cases[] = {
        {"$$USERINITIALS$$-$$USERINITIALS$$", 255, false, "Js-$$USERINITIALS$$"},
        {"$$CURRENTFILE$$", 255, false, "Bypass Plan"},
        {"$$USERFULLNAME$$/$$USERFIRSTNAME$$/$$CURRENTMODEL$$", 255, false, "john smith/John/Default"},
        {"Report $(QM_AREA)", 255, false, "Report $(QM_AREA)"},   // the report name expands no variables
        {"", 255, false, ""},
        {"Untitled", 4, false, "Unti"},
        {"$(QM_AREA) $$USERINITIALS$$", 255, true, "North Js"},
        {"Plain", 255, true, "Plain"},
    };
    for (const Case& c : cases)
    {
        char out[256] = "?";
        const int status = c.output ? reportNames_getDefaultReportOutputName(out, c.templateText, c.max)
                                    : reportNames_getDefaultReportName(out, c.templateText, c.max);
        EXPECT_EQ(0, status) << c.templateText;
        EXPECT_STREQ(c.want, out) << c.templateText;
    }
    char out[8];
    EXPECT_EQ(QX_ERROR, reportNames_getDefaultReportName(out, nullptr, 7));
    EXPECT_EQ(QX_ERROR, reportNames_getDefaultReportOutputName(nullptr, "x", 7));
}

TEST_F(ReportNames, InternalNameAndTheNumberOfTheUsersName)
{
    indexed(L"Roads", 4);
    ListModel* names = reportNames_createModel();
    reportNames_addEntry(names, L"Roads", L"jo", L"d", 4);
    reportNames_addEntry(names, L"Legacy", L"jo", L"d", -3);

    char internal[256] = "";
    struct Internal { const char* name; Int64 number; const char* want; } internals[] = {
        {nullptr, 7, "7"}, {"Mine", 0, "0"}, {"Mine", -3, "Mine"}, {nullptr, -1, "5"}, {"", -1, "5"},
    };
    for (const Internal& c : internals)
    {
        EXPECT_EQ(0, reportNames_getInternalName(internal, c.name, c.number));
        EXPECT_STREQ(c.want, internal) << (c.name ? c.name : "(null)") << " " << c.number;
    }

    struct Case { const char* user; const char* want; } cases[] = {
        {"Roads", "4"},     // listed: its number
        {"Legacy", "Legacy"},   // a negative number: the name itself
        {"Kerbs", "5"},     // not listed: the next free number
        {"", "kept"},       // no name: nothing changes
    };
    for (const Case& c : cases)
    {
        std::strcpy(gSettings.dialog.report.cUserReportNameA, c.user);
        std::strcpy(gSettings.dialog.report.cReportNameA, "kept");
        EXPECT_EQ(0, reportNames_updateReportNumFromName(names));
        EXPECT_STREQ(c.want, gSettings.dialog.report.cReportNameA) << c.user;
    }
    wchar_t name[256];
    long number = 0;
    EXPECT_EQ(0, reportNames_getEntryByRow(names, name, nullptr, nullptr, &number, 1));
    EXPECT_STREQ(L"Legacy", name);
    EXPECT_EQ(-3, number);
    EXPECT_EQ(QX_ERROR, reportNames_getEntryByRow(names, name, nullptr, nullptr, nullptr, 2));
    mdlListModel_destroy(names, true);
}

TEST_F(ReportNames, BuildingTheListSetsAMissingUserReportName)
{
    // no index and no information files: "Untitled"
    reportNames_buildReportNames(nullptr);
    EXPECT_STREQ("Untitled", gSettings.dialog.report.cUserReportNameA);
    // the first report of the index; a name already given stays
    indexed(L"Roads", 2);
    indexed(L"Rail", 3);
    gSettings.dialog.report.cUserReportNameA[0] = 0;
    reportNames_buildReportNames(nullptr);
    EXPECT_STREQ("Roads", gSettings.dialog.report.cUserReportNameA);
    std::strcpy(gSettings.dialog.report.cUserReportNameA, "Mine");
    reportNames_buildReportNames(nullptr);
    EXPECT_STREQ("Mine", gSettings.dialog.report.cUserReportNameA);
}

/* A reporting database without its index: the list comes from the information tables. */
class ReportNamesDb : public qmdb::DbTest
{
protected:
    std::unique_ptr<ReportSettings>        settings;
    std::unique_ptr<qmdb::ServerTableLock> lock;
    TChar* savedDsnDir = gSettings.config.cReportFileDsnDirP;
    std::basic_string<TChar> dsnDir;

    void SetUp() override
    {
        if (GetParam() != qmdb::Driver::SQLite)
            lock = std::make_unique<qmdb::ServerTableLock>("Reports_Table");
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        settings = std::make_unique<ReportSettings>(folder);
        gSettings.dialog.report.iType = 0;
        std::strcpy(gSettings.dialog.report.cDatabaseNameA, "RepDb");
        tables = {L"\"Reports_Table\"", L"\"Report_Inf_4\""};
        for (const std::wstring& t : tables)
            qmdb::dropEitherSpelling(t);
        reporttest::writeFile(folder / "RepDb.dsn", qmdb::fileDsnText(GetParam(), folder / "test.db"));
        dsnDir = folder.string<TChar>();
        gSettings.config.cReportFileDsnDirP = dsnDir.data();
    }
    void TearDown() override
    {
        gSettings.config.cReportFileDsnDirP = savedDsnDir;
        settings.reset();
        DbTest::TearDown();
    }
};

TEST_P(ReportNamesDb, WithoutAnIndexTheListComesFromTheInformationTables)
{
    exec(L"CREATE TABLE \"Report_Inf_4\" (Report_Number INTEGER, User_Name VARCHAR(255), Action VARCHAR(255), "
         L"Action_Date VARCHAR(255));");
    exec(L"INSERT INTO \"Report_Inf_4\" VALUES (1, 'ann', 'Created', 'd4');");
    reportNames_buildReportNames(nullptr);
    // on a shared server other tests' information tables may be listed first
    if (!isPg())
    {
        EXPECT_STREQ("4", gSettings.dialog.report.cUserReportNameA);
    }
    // the index was made from the rebuilt list, the report's number unknown (-1); plain SQL
    // finds it
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"-1", L"4", L"ann", L"d4"}}),
              rows(L"SELECT Report_Number, Report_Name, User_Name, Action_Date FROM Reports_Table "
                   L"WHERE Report_Name = '4'"));
}

// An index made by a plain statement is read, whatever case the server keeps its name in,
// and no second index is made beside it.
std::wstring lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

TEST_P(ReportNamesDb, AnIndexMadeByAPlainStatementIsRead)
{
    exec(L"CREATE TABLE Reports_Table (Report_Number INTEGER, Report_Name VARCHAR(255), User_Name VARCHAR(255), "
         L"Action_Date VARCHAR(255));");
    exec(L"INSERT INTO Reports_Table VALUES (4, 'Rail', 'ann', 'd4');");
    gSettings.dialog.report.cUserReportNameA[0] = 0;
    reportNames_buildReportNames(nullptr);
    EXPECT_STREQ("Rail", gSettings.dialog.report.cUserReportNameA);
    long number = 0;
    std::wstring rail = L"Rail";
    EXPECT_EQ(0, reportsTable_getReportNumber(&number, rail.data()));
    EXPECT_EQ(4, number);
    StringListP listed = nullptr;
    ASSERT_EQ(0, qxDB_describeDatabase(&listed));
    int indexes = 0;
    for (long i = 0; i < mdlStringList_size(listed); ++i)
    {
        MSWChar* table = nullptr;
        mdlStringList_getMember(&table, nullptr, listed, i);
        indexes += table && lower(table) == L"reports_table";
    }
    mdlStringList_destroy(listed);
    EXPECT_EQ(1, indexes);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ReportNamesDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
