// Which feature tables a design file gets when it opens while a report runs: the brand's,
// else the report job's; an interactive opening keeps the tables that are loaded.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "cmdFtm.h"
#include "dgnData.h"
#include "featureTables.h"
#include "ftmdialog/ftmFixture.h"
#include "log/logFixture.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCallbacks.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"

namespace mainhooks_report {

// The tests call mainHooks_newDesignFile and judge it by what it leaves in the global gSettings,
// in General.log and in the design's brand. Since gSettings outlives a test, the report settings
// are reset around each one.
class ReportTables : public ftmtest::ManagerFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first because the table writer and the server and disciplines
        // folders used below come from it.
        ManagerFixture::SetUp();
        writeTable("ROADS");
        writeTable("BUILDINGS");
        // a job of the standard Other loads from that standard's disciplines
        const std::filesystem::path other = server / "Standards" / "Other" / "Disciplines" / "Roads";
        // copy_file does not create parent folders, so the whole chain has to exist before the
        // dictionary is copied.
        std::filesystem::create_directories(other);
        std::filesystem::copy_file(disciplines / "Roads" / "ROADS.dict", other / "ROADS.dict");
        // Assigning a value-initialised struct resets the whole job at once, including fields like
        // bSkipTableLoading that a single test sets.
        gSettings.reportJob = DICTIONARY_SETTINGS_REPORTJOB{};
        gSettings.iNonGraphical = 0;
    }
    void TearDown() override
    {
        // TearDown also runs when a failed ASSERT has left a test body early, so a report flag set
        // midway cannot reach the next test.
        gSettings.reportJob = DICTIONARY_SETTINGS_REPORTJOB{};
        gSettings.dialog.report.bGenerating = false;
        gSettings.iNonGraphical = 0;
        ManagerFixture::TearDown();
    }

    std::string generalLog() const { return qmlog::readFile(dir / "General.log"); }

    // the tables loaded as the state and the forest have them
    static std::string loaded()
    {
        // Joins the sibling roots with commas behind the remembered name list. With ROADS loaded
        // the result is "ROADS / ROADS", with nothing loaded it is " / ". Comparing both halves
        // catches a name list that no longer agrees with the forest.
        std::string roots;
        for (ftmtest::Feature* root = gSettings.featureForest; root; root = root->pNext)
            roots += std::string(roots.empty() ? "" : ",") + root->dialog.cNameA;
        return std::string(gSettings.dialog.feature.cLastShortNameListA) + " / " + roots;
    }
    // loaded as the user loads them, by the load key-in
    static void loadBefore(const char* tables)
    {
        // An empty list means the case starts without tables, so the key-in is not called at all.
        if (!tables[0])
            return;
        cmd_quillmarsh_ftm_load(hostTesting::fromUtf8(tables).c_str());
        ASSERT_STREQ(tables, gSettings.dialog.feature.cLastShortNameListA);
    }
};

// Each case clears what the one before left, loads its earlier tables, prepares brand and job,
// opens the file once, and then compares the loaded tables, the log and the login.
TEST_F(ReportTables, AReportRunFallsBackOnTheJobsTables)
{
    const std::string design = hostTesting::toUtf8(path);
    struct Case
    {
        const char* name;
        // generating becomes bGenerating, graphical sets two opposite settings, and brandFails
        // stores a brand whose database does not exist.
        bool        generating, graphical, brandFails;
        const char* before;        // tables loaded when the file opens
        const char* jobTables;
        const char* jobStandard;
        const char* after;         // "names / roots"
        // Lines that must occur somewhere in the log; their order is not checked and further lines
        // are allowed. An empty list asks for the opposite: the word "tables" must not occur.
        std::vector<std::string> logged;
        const char* database = nullptr;   // the job's tables are in this database, not in the discipline
    } cases[] = {
        {"no tables and no brand", true, true, false, "", "ROADS", "", "ROADS / ROADS",
         {"Couldn't load branded tables from discipline 'Roads', for design file: '" + design + "'",
          "Restoring feature tables defined by the report job: 'ROADS' for design file '" + design + "'"}},
        {"interactive opening", false, true, false, "BUILDINGS", "ROADS", "", "BUILDINGS / BUILDINGS", {}},
        {"the brand's tables loaded", true, false, false, "BUILDINGS", "ROADS", "", "BUILDINGS / BUILDINGS",
         {"Loading branded tables 'BUILDINGS' from discipline 'Roads' for design '" + design + "'"}},
        {"no tables, no brand, no job tables", true, true, false, "", "", "", " / ",
         {"WARNING: No tables defined in Report Job file and no branding present in the design file: '" + design +
          "'. No features will be defined for checking."}},
        {"a brand that fails, batch run", true, false, true, "BUILDINGS", "ROADS", "Other", "ROADS / ROADS",
         {"Report job is switching current standard to 'Other'.",
          "Loading feature tables 'ROADS' from discipline 'Roads' from Report Job file for design file: '" + design + "'",
          "No branding on design '" + design + "'. Using last defined tables 'ROADS' from discipline 'Roads'"}},
        {"a brand that fails, no job tables", true, false, true, "", "", "", " / ",
         {"No branding on design '" + design +
          "' and no active feature tables have been loaded or defined in this Report Job file."}},
        {"a job table that is missing", true, true, false, "", "RAIL", "", " / ",
         {"WARNING: One or more tables failed to load from feature table list: 'RAIL'"}},
        {"a job database that cannot be attached", true, false, true, "", "ROADS", "", " / ",
         {"Switching to feature table database: 'NoSuchJobDatabase'",
          "Connection to database 'NoSuchJobDatabase' failed.",
          "WARNING: One or more tables failed to load from feature table list: 'ROADS'"},
         "NoSuchJobDatabase"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The forest, the table list and the name list go together. If one stayed, the next case
        // would start with names and roots that disagree.
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        gSettings.dialog.feature.cLastShortNameListA[0] = 0;   // nothing loaded yet
        // The case with the job standard 'Other' changes the login's standard, so it is set back
        // to let the following cases start from 'Main'.
        std::strcpy(gSettings.login.cStandardA, "Main");
        // The log is removed before the earlier tables are loaded, so what the load key-in writes
        // is searched too. In the interactive case, neither the key-in for BUILDINGS nor the
        // opening may log the word "tables".
        std::filesystem::remove(dir / "General.log");
        loadBefore(c.before);
        // Removes a brand stored by an earlier case. Unless brandFails is set, the file then opens
        // without one; the case named after the brand's tables expects the BUILDINGS loaded
        // beforehand to stay.
        dgnData_deleteAllDisciplineDataInDGN();
        if (c.brandFails)
        {
            // Storing succeeds although the database does not exist, so the failure comes up when
            // the file is opened. The brand names RAIL, which no case expects among the loaded
            // tables.
            ASSERT_EQ(0, dgnData_storeDisciplineInDGN(nullptr, nullptr, L"NoSuchDatabase", L"RAIL", nullptr, nullptr,
                                                      nullptr));
        }
        gSettings.dialog.report.bGenerating = c.generating;
        gSettings.graphicsMode = c.graphical;
        // Both settings describe the same run and are set together, so a case cannot be graphical
        // by one and a batch run by the other.
        gSettings.iNonGraphical = !c.graphical;
        DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
        // Starts from dictionary storage, so that finding the database type after the opening
        // proves that the job switched it.
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        job.iStoreKind = c.database ? STORAGE_MODE_DATABASE : STORAGE_MODE_DICTIONARY;
        // The store name follows the store kind: a database name for the database case, otherwise
        // the discipline 'Roads'.
        std::strcpy(job.cStoreNameA, c.database ? c.database : "Roads");
        std::strcpy(job.cFeatureTablesA, c.jobTables);
        std::strcpy(job.cStandardNameA, c.jobStandard);

        mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);

        EXPECT_EQ(c.after, loaded());
        std::string log = generalLog();
        for (const std::string& line : c.logged)
        {
            // A substring search, so text around the expected line does not matter. The full log
            // is printed on failure.
            EXPECT_NE(std::string::npos, log.find(line)) << line << "\n" << log;
        }
        if (c.logged.empty())
        {
            EXPECT_EQ(std::string::npos, log.find("tables")) << log;
        }
        // Checked just for a job that names a standard, because an empty name must not be compared
        // with the login's 'Main'.
        if (c.jobStandard[0])
        {
            EXPECT_STREQ(c.jobStandard, gSettings.login.cStandardA);
        }
        if (c.database)
        {
            // The login stays on the job's database even though attaching it failed and no tables
            // were loaded.
            EXPECT_EQ(STORAGE_MODE_DATABASE, gSettings.login.Type);
            EXPECT_STREQ(c.database, gSettings.login.cDatabaseNameA);
        }
        if (std::strcmp(c.after, "ROADS / ROADS") == 0)
        {
            EXPECT_STREQ("ROADS", gSettings.dialog.feature.cLastShortNameListA);
        }
    }
}

// The design is branded with BUILDINGS while ROADS is loaded. Opening it leaves the brand alone
// with iCertify 0 and rewrites it to ROADS with iCertify 1.
TEST_F(ReportTables, ACertifyingRunWithoutAutoloadBrandsTheModelWithTheLoadedTables)
{
    gSettings.currentUser.iRights = USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding;
    gSettings.config.bBrandingDisableAutoload = 1;
    gSettings.config.bBrandingCertify = 1;
    gSettings.dialog.report.bGenerating = true;
    // bBrandingCertify stays on in both passes, so the dialog's iCertify alone makes the
    // difference. Each pass stores the BUILDINGS brand afresh.
    for (Int32 certify : {0, 1})
    {
        SCOPED_TRACE(certify);
        featureTable_destroyList(&gSettings.featureForest);
        qxList_destroy(&gSettings.tableList);
        loadBefore("ROADS");
        dgnData_deleteAllDisciplineDataInDGN();
        ASSERT_EQ(0, dgnData_storeDisciplineInDGN(L"Main", L"Roads", nullptr, L"BUILDINGS", nullptr, nullptr, nullptr));
        gSettings.dialog.report.iCertify = certify;

        mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);

        // The read allocates the string and the caller releases it with dlmSystem_mdlFree. Output
        // arguments that are not needed are passed as null.
        WChar* tables = nullptr;
        ASSERT_EQ(0, dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, nullptr, nullptr, &tables, nullptr,
                                                   nullptr, nullptr, nullptr));
        // A null result becomes an empty string, because building a std::wstring from a null
        // pointer is undefined.
        EXPECT_EQ(certify ? L"ROADS" : L"BUILDINGS", std::wstring(tables ? tables : L""));
        dlmSystem_mdlFree(tables);
        EXPECT_EQ("ROADS / ROADS", loaded());   // the brand is not read
    }
    // TearDown of this class does not reset these three settings, so the test puts them back
    // itself.
    gSettings.config.bBrandingDisableAutoload = 0;
    gSettings.config.bBrandingCertify = 0;
    gSettings.dialog.report.iCertify = 0;
}

// opening a file applies the brand with its rename rules and keeps quiet about what is
// missing (the table check says it), in a graphical run too
TEST_F(ReportTables, OpeningABrandedFileRenamesAndTellsNothing)
{
    // The rule reads standard, discipline and table, then the new table name. A brand of Old,
    // Bridges and ROADS becomes BUILDINGS; one of Gone, Bridges and ROADS differs in the standard
    // and keeps its table.
    readConfig({{L"_QUILLMARSH_BRANDING_RENAME_TABLES", L"Old.Bridges.ROADS:BUILDINGS"}});
    gSettings.currentUser.iRights = USERS_RIGHT_Administrator | USERS_RIGHT_Brand | USERS_RIGHT_ModifyBranding;
    gSettings.graphicsMode = true;
    gSettings.iNonGraphical = 0;
    const struct
    {
        const wchar_t* standard;
        const char*    tablesAfter;
    } cases[] = {
        {L"Old", "BUILDINGS"},   // the rule applies: the brand names the login's standard and discipline
        {L"Gone", "ROADS"},      // it does not: the missing standard and discipline are not told
    };
    for (const auto& c : cases)
    {
        dgnData_deleteAllDisciplineDataInDGN();
        brand(c.standard, L"Bridges", L"", L"ROADS");
        // Cleared after branding, so that the boxes looked at below come from the opening alone.
        hostTesting::clearMessageBoxes();

        mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);

        // Other message boxes are allowed; what must not appear is one whose text speaks of
        // something "branded".
        for (const hostTesting::MessageBoxRecord& box : hostTesting::messageBoxes())
            EXPECT_EQ(std::wstring::npos, box.text.find(L"branded")) << hostTesting::toUtf8(box.text);
        WChar* tables = nullptr;
        // Reads the brand back from the model, which shows that the rename was written to the
        // design and not just applied in memory.
        ASSERT_EQ(0, dgnData_readDisciplineFromDGN(mdlModelRef_getActive(), nullptr, nullptr, nullptr, &tables,
                                                   nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(hostTesting::fromUtf8(c.tablesAfter), std::wstring(tables ? tables : L""));
        dlmSystem_mdlFree(tables);
        // The login keeps its own standard and discipline in both cases, although the brand named
        // Old or Gone and Bridges.
        EXPECT_STREQ("Main", gSettings.login.cStandardA);
        EXPECT_STREQ("Roads", gSettings.login.Discipline);
    }
}

// The job names ROADS, a table that exists and that the first case of the fallback test does load.
// With bSkipTableLoading set the same job must leave both the name list and the forest empty.
TEST_F(ReportTables, AReportCommandThatOpensFilesItselfLoadsNoTables)
{
    gSettings.dialog.report.bGenerating = true;
    gSettings.reportJob.bSkipTableLoading = true;
    gSettings.reportJob.iStoreKind = STORAGE_MODE_DICTIONARY;
    std::strcpy(gSettings.reportJob.cStoreNameA, "Roads");
    std::strcpy(gSettings.reportJob.cFeatureTablesA, "ROADS");

    mainHooks_newDesignFile(path.c_str(), SYSTEM_NEWFILE_COMPLETE);

    EXPECT_EQ(" / ", loaded());
}

} // namespace mainhooks_report
