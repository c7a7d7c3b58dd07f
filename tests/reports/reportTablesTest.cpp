// Report table names and creators: the statement of each kind, its ColumnNames in the
// native file, the name columns, custom-check columns, and the statements on every driver.
#include "db/dbFixture.h"
#include "qxStringDynamic.h"
#include "reportFixture.h"

using namespace reporttest;

namespace {

// A creator puts its statement through the first argument and returns 0, or 32768 when it refuses.
// A null first argument asks for the native form, where the columns go into the kind's open
// document instead.
typedef int (*Creator)(wchar_t**, const wchar_t*);

// Ties a kind's number to the calls that give its columns, so one loop can put the same checks to
// every entry of kKinds.
struct Kind
{
    int      kind;
    // Used for the native columns of every entry here, and for the database statement only where
    // fixed is false.
    Creator  create;
    bool     fixed;   /* database form from report_fixedTableSQL */
};

// Tests pick entries by position: 0 is design, 1 detailed errors, 2 error summary, 3 feature
// summary and 6 the match list. Add new entries at the end, or those tests check another kind.
// Kind 1 has no entry, so loops over this table leave the information table out.
const Kind kKinds[] = {
    {16, report_createDesignTable, false},       {2, report_createDetailedErrorTable, false},
    {4, report_createErrorSummaryTable, false},  {8, report_createFeatureSummaryTable, false},
    {32, report_createWatermarkTable, true},     {64, report_createSearchReplaceTable, true},
    {128, report_createMatchListTable, true},    {256, report_createMatchSummaryTable, true},
};

/* The statement a creator (or the fixed form) gives for the kind. */
std::wstring statement(const Kind& k, const wchar_t* table)
{
    wchar_t* sql = nullptr;
    // The fixed kinds must go through report_fixedTableSQL, since their creators return 0 without
    // building a statement.
    int status = k.fixed ? report_fixedTableSQL(&sql, table, k.kind) : k.create(&sql, table);
    EXPECT_EQ(0, status);
    // The text is copied before the buffer is freed. A null statement becomes an empty string, so
    // a comparison fails with a readable message instead of reading through null.
    std::wstring text = sql ? sql : L"";
    qxStringDynamic_freeW(&sql);
    return text;
}

/* Every optional column of every kind on. */
void allOptionsOn()
{
    DICTIONARY_SETTINGS_REPORT& r = gSettings.dialog.report;
    // Treats a run of neighbouring Int32 members as an array that starts at the named one. This
    // holds only while the options stay contiguous and of that type.
    auto on = [](Int32* first, size_t count) { std::fill(first, first + count, 1); };
    // The counts must follow the settings structures: one too small leaves the last columns
    // untested, one too large writes into whatever comes after the run.
    on(&r.design.iMSLevel, 22);
    on(&r.detail.error.iFeatureType, 21);
    on(&r.summary.error.iFeatureType, 17);
    on(&r.summary.feature.iFeatureName, 20);
}

class ReportTables : public ::testing::Test
{
protected:
    // Declared before settings, because members are built in this order and settings takes its
    // path.
    qmtest::TempFolder temp;
    ReportSettings     settings{temp.path()};

    // Gives the columns a kind has in the native store by going through a whole file: open the
    // slot, let the creator add the columns, export, close the slot, then read the column template
    // back from disk.
    std::vector<Column> nativeColumns(const Kind& k)
    {
        // The kind's number in the name gives each kind a file of its own. Asking again for the
        // same kind replaces that file, so a test can change options between calls.
        std::wstring table = L"Report_X_" + std::to_wstring(k.kind);
        EXPECT_EQ(0, reportXml_initDomRefAndRootNode(k.kind, table.data(), true));
        EXPECT_EQ(0, k.create(nullptr, table.c_str()));   // native: no statement
        // Has to come before the slot is destroyed, as the document it saves is fetched from that
        // slot.
        EXPECT_EQ(0, reportXml_exportFile(table.c_str(), document(k.kind), false));
        reportXMl_destroyDomRefAndRootNode(k.kind);
        return templateColumns(temp.path() / "Rep" / (table + L".xml"));
    }
};

TEST_F(ReportTables, NamesOfTheNineKinds)
{
    // A valid kind is a single bit from 1 to 256. The refused ones are 3 (two bits at once), 0,
    // 512 (the bit after the last) and -1.
    const std::pair<int, const wchar_t*> cases[] = {
        {1, L"Report_Inf_7"}, {2, L"Report_All_7"}, {4, L"Report_Sum_7"}, {8, L"Report_Fea_7"},
        {16, L"Report_Dgn_7"}, {32, L"Report_Wat_7"}, {64, L"Report_Sch_7"}, {128, L"Report_MtL_7"},
        {256, L"Report_MtS_7"}, {3, nullptr}, {0, nullptr}, {512, nullptr}, {-1, nullptr},
    };
    for (const auto& [kind, expected] : cases)
    {
        wchar_t name[REPORT_TABLE_NAME_SIZE] = L"";
        EXPECT_EQ(expected ? 0 : 32768, report_getReportName(name, L"7", kind)) << kind;
        if (expected)
        {
            EXPECT_STREQ(expected, name);
        }
    }
    wchar_t name[REPORT_TABLE_NAME_SIZE];
    // a longer internal name is cut to the size, the text ended within it
    const std::wstring longName(REPORT_TABLE_NAME_SIZE, L'x');
    // Filled with a visible character so that a terminator left by an earlier call cannot pass for
    // one written by this call.
    std::wmemset(name, L'?', REPORT_TABLE_NAME_SIZE);
    EXPECT_EQ(0, report_getReportName(name, longName.c_str(), 2));
    // The prefix takes 11 characters and the terminator one, so REPORT_TABLE_NAME_SIZE - 12
    // characters of the internal name remain.
    EXPECT_EQ(L"Report_All_" + longName.substr(0, REPORT_TABLE_NAME_SIZE - 12), std::wstring(name));
    EXPECT_EQ(32768, report_getReportName(nullptr, L"7", 1));
    EXPECT_EQ(32768, report_getReportName(name, nullptr, 1));
}

TEST_F(ReportTables, NoOptionalColumnGivesTheBareStatements)
{
    // The expected text is compared whole, so it also pins the spacing, the closing semicolon and
    // the absence of any optional column.
    EXPECT_EQ(L"CREATE TABLE Report_Dgn_7 (Design_File VARCHAR(255));", statement(kKinds[0], L"Report_Dgn_7"));
    EXPECT_EQ(L"CREATE TABLE Report_Sum_7 (Design_File VARCHAR(255), Num_Errors INTEGER);",
              statement(kKinds[2], L"Report_Sum_7"));
    EXPECT_EQ(L"CREATE TABLE Report_Fea_7 (Design_File VARCHAR(255), Num_Found INTEGER);",
              statement(kKinds[3], L"Report_Fea_7"));
    // the fixed creators build no statement; a null table name builds nothing
    wchar_t* sql = nullptr;
    // One pointer goes through every call without being freed, which works only because none of
    // them may set it; the null check after the loop proves that.
    for (const Kind& k : kKinds)
    {
        EXPECT_EQ(32768, k.create(&sql, nullptr));
        if (k.fixed)
        {
            EXPECT_EQ(0, k.create(&sql, L"T"));
        }
    }
    EXPECT_EQ(nullptr, sql);
    // Kind 16 has its own creator and no fixed statement, so the fixed form refuses it.
    EXPECT_EQ(32768, report_fixedTableSQL(&sql, L"T", 16));
}

TEST_F(ReportTables, NameColumnsFollowDesignFileInEveryKindAndBothStores)
{
    for (int option : {0, 1, 2, 3, 4})
    {
        gSettings.dialog.report.iDesignFileNameOpt = option;
        // Options 1, 2 and 3 add the two name columns; 0 and 4 leave them out.
        const bool names = option != 0 && option != 4;
        for (const Kind& k : kKinds)
        {
            SCOPED_TRACE("option " + std::to_string(option) + " kind " + std::to_string(k.kind));
            std::wstring sql = statement(k, L"T");
            // Matches from the opening bracket, so the name columns must come straight after
            // Design_File and in this order.
            EXPECT_EQ(names, sql.find(L"(Design_File VARCHAR(255), Model_Name VARCHAR(255), "
                                      L"Reference_Logical_Name VARCHAR(255)") != std::wstring::npos)
                << hostTesting::toUtf8(sql);
            // With the names off, the check above would also pass if the column stood elsewhere;
            // this one finds it at any place.
            EXPECT_EQ(names, sql.find(L"Model_Name") != std::wstring::npos);
            std::vector<Column> columns = nativeColumns(k);
            // Stops the test before the indexing below can run past a short list.
            ASSERT_GE(columns.size(), names ? 3u : 1u);
            EXPECT_EQ(L"Design_File", columns[0].name);
            if (names)
            {
                EXPECT_EQ(L"Model_Name", columns[1].name);
                EXPECT_EQ(L"Reference_Logical_Name", columns[2].name);
            }
            else if (columns.size() > 1)
            {
                EXPECT_NE(L"Model_Name", columns[1].name);
            }
        }
    }
}

TEST_F(ReportTables, NativeColumnListsEndWithTheCounts)
{
    std::vector<Column> summary = nativeColumns(kKinds[2]);
    EXPECT_EQ((std::vector<Column>{{L"Design_File", 0}, {L"Num_Errors", 0}}), summary);

    // Set in the opposite order to the expected columns: the creator decides the column order, and
    // the count stays last.
    gSettings.dialog.report.summary.error.iComponentCount = 1;
    gSettings.dialog.report.summary.error.iFeatureType = 1;
    summary = nativeColumns(kKinds[2]);
    EXPECT_EQ((std::vector<Column>{{L"Design_File", 0}, {L"Feature_Type", 0}, {L"Components", 0}, {L"Num_Errors", 0}}),
              summary);

    gSettings.dialog.report.summary.feature.iFullPath = 1;
    gSettings.dialog.report.summary.feature.iFeatureName = 1;
    EXPECT_EQ((std::vector<Column>{{L"Design_File", 0}, {L"Feature", 0}, {L"Full_Name", 0}, {L"Num_Found", 0}}),
              nativeColumns(kKinds[3]));

    // No option is set for the match list, as its columns do not depend on the settings.
    EXPECT_EQ((std::vector<Column>{{L"Design_File", 0}, {L"Symbology", 0}, {L"XCoord", 0}, {L"YCoord", 0},
                                   {L"Search_For", 0}, {L"FilePos", 0}}),
              nativeColumns(kKinds[6]));
}

TEST_F(ReportTables, CustomChecksInTheNativeFile)
{
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    // Column types 0, 1, 2 and 3 come back as ColumnType 6, 4, 2 and 1. The disabled check gives
    // no column. Spaces, brackets, slashes and similar marks each become one underscore, so "Cost
    // (a/b)" turns into Cost__a_b_, while a colon is kept.
    const struct { Int32 enabled; const char* name; Int32 type; } checks[] = {
        {1, "Cost (a/b)", 2}, {0, "Off", 1}, {1, "A:B", 0}, {1, "n.*&%{}!^-+=\\x", 1}, {1, "Note", 3},
    };
    for (const auto& c : checks)
    {
        // iNumCustomCmds counts the slots in use, so the disabled check takes one too and must be
        // skipped by its iEnabled.
        REPORT_CUSTOM_Command& cmd = d.customCmds[d.iNumCustomCmds++];
        cmd.iEnabled = c.enabled;
        std::strcpy(cmd.cColumnNameA, c.name);
        cmd.iColumnType = c.type;
    }
    d.iNumElmsPassed = 1;
    EXPECT_EQ((std::vector<Column>{{L"Design_File", 0}, {L"Num_Passed", 0}, {L"Cost__a_b_", 2}, {L"A:B", 6},
                                   {L"n____________x", 4}, {L"Note", 1}}),
              nativeColumns(kKinds[0]));
}

/* The statements on each driver ------------------------------------------------------ */

class ReportTablesDb : public qmdb::DbTest
{
protected:
    // Held by pointer because the folder it needs is ready only once the base SetUp has run.
    std::unique_ptr<ReportSettings> settings;
    void SetUp() override
    {
        DbTest::SetUp();
        settings = std::make_unique<ReportSettings>(folder);
        // Type 0 selects the database store.
        gSettings.dialog.report.iType = 0;
    }
    void TearDown() override
    {
        // Torn down in reverse order of SetUp, while the base class still has its folder.
        settings.reset();
        DbTest::TearDown();
    }
    std::wstring quoted(const std::wstring& name)
    {
        std::wstring table = qmdb::uniqueName(name.c_str());
        // The quotes keep the name's case on PostgreSQL, which folds unquoted identifiers to lower
        // case. The list and the caller get the same quoted spelling.
        std::wstring q = L"\"" + table + L"\"";
        tables.push_back(q);
        return q;
    }
};

TEST_P(ReportTablesDb, EveryStatementRunsAndTakesItsRows)
{
    // The widest statements are run here, so a column name or type that one driver rejects shows
    // up in exec.
    allOptionsOn();
    gSettings.dialog.report.iDesignFileNameOpt = 1;
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    // The second name ends in a newline, which the expected identifier no longer has; its space
    // becomes an underscore and its quote marks are doubled.
    const struct { const char* name; Int32 type; } checks[] = {{"Cost (a/b)", 2}, {"Bob's \"x\"\n", 0}, {"A:B", 1}};
    for (const auto& c : checks)
    {
        REPORT_CUSTOM_Command& cmd = d.customCmds[d.iNumCustomCmds++];
        cmd.iEnabled = 1;
        std::strcpy(cmd.cColumnNameA, c.name);
        cmd.iColumnType = c.type;
    }
    for (const Kind& k : kKinds)
    {
        std::wstring table = quoted(L"k" + std::to_wstring(k.kind));
        std::wstring sql = statement(k, table.c_str());
        SCOPED_TRACE(hostTesting::toUtf8(sql));
        exec(sql);
        // Selecting from the new table shows that it exists under the quoted name and starts
        // without rows.
        EXPECT_EQ(0u, rows(L"SELECT * FROM " + table + L";").size());
    }
    // the custom columns are quoted identifiers; the names' quote marks stay inside them
    std::wstring design = statement(kKinds[0], L"T");
    EXPECT_NE(std::wstring::npos, design.find(L"\"Cost__a_b_\" REAL")) << hostTesting::toUtf8(design);
    EXPECT_NE(std::wstring::npos, design.find(L"\"Bob's_\"\"x\"\"\" ")) << hostTesting::toUtf8(design);
    EXPECT_NE(std::wstring::npos, design.find(L"\"A:B\" INTEGER"));

    // the values the rows carry: pass/fail as 0 or 1, element ids above 32 bits
    std::wstring dgn = quoted(L"dgn");
    exec(statement(kKinds[0], dgn.c_str()));
    exec(L"INSERT INTO " + dgn + L" (Design_File, Valid_Border, \"Bob's_\"\"x\"\"\", \"Cost__a_b_\") "
         L"VALUES ('a.dgn', 1, 0, 2.5);");
    auto stored = rows(L"SELECT Valid_Border, \"Cost__a_b_\" FROM " + dgn + L";");
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(L"1", stored[0][0]);
    // Compared as a number because drivers may write a REAL differently; 2.5 is exact in binary,
    // so equality is sound.
    EXPECT_EQ(2.5, std::stod(stored[0][1]));
    std::wstring all = quoted(L"all");
    exec(statement(kKinds[1], all.c_str()));
    // 1099511627776 is 2 to the 40th, which a 32-bit column could not hold.
    exec(L"INSERT INTO " + all + L" (Design_File, Element_ID) VALUES ('a.dgn', 1099511627776);");
    EXPECT_EQ(L"1099511627776", rows(L"SELECT Element_ID FROM " + all + L";").at(0).at(0));
}

TEST_P(ReportTablesDb, ACustomColumnNameWithAControlCharacterIsRefused)
{
    DICTIONARY_SETTINGS_REPORT_DESIGN& d = gSettings.dialog.report.design;
    d.iNumCustomCmds = 1;
    d.customCmds[0].iEnabled = 1;
    // The tab stands inside the name, unlike the trailing newline accepted in the test above.
    std::strcpy(d.customCmds[0].cColumnNameA, "a\tb");
    wchar_t* sql = nullptr;
    EXPECT_EQ(32768, report_createDesignTable(&sql, L"T"));
    qxStringDynamic_freeW(&sql);
}

// Runs each TEST_P of ReportTablesDb once per driver, with the driver's label in the test name.
INSTANTIATE_TEST_SUITE_P(Drivers, ReportTablesDb, QM_DB_DRIVERS, qmdb::driverLabel);

} // namespace
