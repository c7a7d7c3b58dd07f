// HTML reports: the exporter's presence, the job file handed to it and the output's name.
#include <gtest/gtest.h>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include "common/faultSweep.h"
#include "common/forestFixture.h"
#include "filedict/fileDictFixture.h"
#include "ftmHTML.h"
#include "host/testing.h"
#include "host/testingLaunch.h"
#include "mainSettings.h"
#include "qxList.h"

namespace ftmhtmltest {

namespace fs = std::filesystem;
using foresttest::Forest;

std::vector<std::string> lines(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// ROADS and WALLS loaded from the discipline folder's store, the exporter installed, the
// output folder named; the database "DSN=Streets".
class HtmlReport : public filedicttest::DisciplineFolder
{
protected:
    Forest forest;
    QXLIB_LINKEDLISTNODE* savedList = gSettings.tableList;
    QXLIB_SYMBOLOGYFEATURE* savedForest = gSettings.featureForest;
    VersionNumber savedProduct = gSettings.productVersion;
    fs::path exporter = dir / "bin" / "htmlexport", out = dir / "out";

    void SetUp() override
    {
        DisciplineFolder::SetUp();
        spill(exporter, "");
        hostTesting::defineCfgVar(L"_QUILLMARSH_HTMLEXPORT_EXEFILE", exporter.wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::defineCfgVar(L"_QUILLMARSH_HTMLEXPORT_OUTDIR", out.wstring().c_str(), CFGVAR_LEVEL_User);
        gSettings.productVersion = {10, 17, 2, 0};
        std::strcpy(gSettings.login.cDatabaseNameA, "DSN=Streets");
        gSettings.tableList = qxList_create(sizeof(FEATURE_TABLE_INFO), 0, 0, 0);
        for (const char* name : {"ROADS", "WALLS"})
        {
            FEATURE_TABLE_INFO info{};
            std::strcpy(info.cShortNameA, name);
            info.pRoot = forest.table(name);
            qxList_insertAfterMemberIndex(gSettings.tableList, -1, 1, &info);
        }
        gSettings.featureForest = forest.head;
        gSettings.graphicsMode = true;
        // the launcher's batch files go to a temporary folder of this test's own
        fs::create_directories(dir / "tmp");
        hostTesting::defineCfgVar(L"TEMP", (dir / "tmp").wstring().c_str(), CFGVAR_LEVEL_User);
        hostTesting::setLaunchRecordOnly(true);
        hostTesting::setLaunchRecording(true);
    }
    void TearDown() override
    {
        hostTesting::setLaunchRecording(false);
        hostTesting::setLaunchRecordOnly(false);
        qxList_destroy(&gSettings.tableList);
        gSettings.tableList = savedList;
        gSettings.featureForest = savedForest;
        gSettings.productVersion = savedProduct;
        DisciplineFolder::TearDown();
    }

    // every job file of the cache, as "folder/name"
    std::vector<std::string> jobFiles() const
    {
        std::vector<std::string> found;
        if (fs::exists(cacheRoot))
            for (const auto& entry : fs::recursive_directory_iterator(cacheRoot))
                if (entry.is_regular_file())
                    found.push_back(entry.path().parent_path().filename().string() + "/" +
                                    entry.path().filename().string());
        return found;
    }
    fs::path jobFile(const std::string& name) const
    {
        for (const auto& entry : fs::recursive_directory_iterator(cacheRoot))
            if (entry.path().filename() == name)
                return entry.path();
        return {};
    }
};

TEST_F(HtmlReport, AMissingExporterIsReportedAndNothingIsWritten)
{
    for (const fs::path& missing : {fs::path(), dir / "bin" / "nothing"})
    {
        hostTesting::clearMessageBoxes();
        hostTesting::defineCfgVar(L"_QUILLMARSH_HTMLEXPORT_EXEFILE", missing.wstring().c_str(), CFGVAR_LEVEL_User);
        EXPECT_EQ(QX_ERROR, ftm_exportHTMLReport("Roads", false, false, nullptr, false));
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(
                          L"ERROR: The HTML Exporting tool is not installed on this machine at:\n '" +
                          missing.wstring() + L"'.\n\n"));
        EXPECT_TRUE(jobFiles().empty());
    }
}

// The job file's lines: one a loaded table, naming the table's CSV file beside the job,
// and the exporter is started. Several tables make a report named after the database, or
// in file mode after the discipline.
TEST_F(HtmlReport, JobFileNamedAfterTheTableOrTheStore)
{
    struct Case
    {
        const char* tables;
        int mode;
        bool mergeCss;
        const char* job;
        std::string output;
        std::vector<std::string> csv;
    } cases[] = {
        {"Roads", STORAGE_MODE_DICTIONARY, false, "Roads.txt", "Roads.html", {"ROADS"}},
        {"Roads", STORAGE_MODE_DICTIONARY, true, "Roads.txt", "Roads.html", {"ROADS"}},
        {"\"Roads\" ; walls", STORAGE_MODE_DATABASE, false, "DSN=Streets.txt", "DSN=Streets.html", {"ROADS", "WALLS"}},
        {"Roads,Nope", STORAGE_MODE_DATABASE, false, "DSN=Streets.txt", "DSN=Streets.html", {"ROADS"}},   // Nope is passed over
        {"ROADS;WALLS", STORAGE_MODE_DICTIONARY, false, "Roads.txt", "Roads.html", {"ROADS", "WALLS"}},   // the discipline's
    };
    const int savedMode = gSettings.login.Type;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.tables);
        gSettings.login.Type = c.mode;
        fs::remove_all(cacheRoot);
        hostTesting::clearLaunches();
        EXPECT_EQ(0, ftm_exportHTMLReport(c.tables, false, false, nullptr, c.mergeCss));
        std::vector<std::string> files = {std::string("HTML Reports/") + c.job};
        for (const std::string& table : c.csv)
            files.push_back("HTML Reports/" + table + ".csv");
        std::sort(files.begin(), files.end());
        std::vector<std::string> found = jobFiles();
        std::sort(found.begin(), found.end());
        ASSERT_EQ(files, found);
        const fs::path folder = jobFile(c.job).parent_path();
        std::vector<std::string> expected = {",", ";", "\"", "8.00.01, 10.17.02"};
        for (const std::string& table : c.csv)
        {
            expected.push_back(table + ",,,,,0," + (folder / (table + ".csv")).string());
            // the exporter's fifteen columns; these tables hold no feature
            EXPECT_EQ(std::vector<std::string>{"Feature Name,Level,Colour,Colour (RGB),Weight,Line Style,Text Scale,"
                                               "Text Font,Line Spacing,Cell Name,Text Style,Dimension Style,Key-in,"
                                               "Feature Type,Line Style Scale,"},
                      lines(folder / (table + ".csv")));
        }
        expected.insert(expected.end(), {"img=noimages", "out=" + (out / c.output).string()});
        if (c.mergeCss)
            expected.push_back("css=embed");
        EXPECT_EQ(expected, lines(jobFile(c.job)));
        EXPECT_EQ(1u, hostTesting::launches().size());
    }
    hostTesting::clearLaunches();
    gSettings.login.Type = savedMode;
}

// A cache folder whose name Windows-1252 cannot hold still takes the table's CSV file where
// paths are wide; where they are 8-bit (Windows-1252) the export says why it cannot, once,
// instead of asking to retry a file "in use".
TEST_F(HtmlReport, ACacheFolderOutsideTheCodePageTakesTheTablesCsv)
{
    cacheRoot = dir / "cache \u03a9";   // UTF-8 on disk
    hostTesting::defineCfgVar(L"QUILLMARSH_CACHE_DIR", hostTesting::fromUtf8(cacheRoot.string()).c_str(),
                              CFGVAR_LEVEL_User);
    hostTesting::clearMessageBoxes();
    const bool wide = sizeof(TChar) > 1;
    EXPECT_EQ(wide ? 0 : QX_ERROR, ftm_exportHTMLReport("Roads", false, false, nullptr, false));
    if (wide)
    {
        const fs::path job = jobFile("Roads.txt");
        ASSERT_FALSE(job.empty());
        EXPECT_TRUE(fs::exists(job.parent_path() / "ROADS.csv"));
        EXPECT_TRUE(hostTesting::messageBoxes().empty());
    }
    else
    {
        EXPECT_TRUE(jobFile("ROADS.csv").empty());
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_NE(std::wstring::npos,
                  hostTesting::messageBoxes()[0].text.find(L"holds characters this version cannot use"));
    }
    EXPECT_EQ(wide ? 1u : 0u, hostTesting::launches().size());
}

TEST_F(HtmlReport, NothingWrittenWhenNoListedTableLoadsAndThePreviousReportStays)
{
    fs::create_directories(out);
    spill(out / "Nope.html", "previous report");
    EXPECT_EQ(QX_ERROR, ftm_exportHTMLReport("Nope", false, false, nullptr, false));
    EXPECT_TRUE(jobFiles().empty());
    EXPECT_TRUE(hostTesting::launches().empty());
    EXPECT_TRUE(fs::exists(out / "Nope.html"));
}

// A table line's field holding a comma or a quote is quoted, its quotes doubled; the
// others stay as they were.
TEST_F(HtmlReport, JobFileFieldsWithACommaOrAQuoteAreQuoted)
{
    const std::string saved = gSettings.currentUser.cFullNameA;
    struct Case { const char* user; std::string field; } cases[] = {
        {"Smith, J", "\"Smith, J\""}, {"J \"Jo\" Smith", "\"J \"\"Jo\"\" Smith\""}, {"Jo Smith", "Jo Smith"}};
    for (const Case& c : cases)
    {
        std::strcpy(gSettings.currentUser.cFullNameA, c.user);
        EXPECT_EQ(0, ftm_exportHTMLReport("Roads", false, false, nullptr, false));
        const fs::path job = jobFile("Roads.txt");
        EXPECT_EQ("ROADS,," + c.field + ",,,0," + (job.parent_path() / "ROADS.csv").string(), lines(job)[4]);
    }
    std::strcpy(gSettings.currentUser.cFullNameA, saved.c_str());
}

TEST_F(HtmlReport, TheOutputFileAskedForOrInAnotherFolderReplacesTheOldOne)
{
    // a cancelled dialog ends the export with its status
    hostTesting::pushFileAnswer(L"");
    EXPECT_NE(0, ftm_exportHTMLReport("Roads", true, false, nullptr, false));
    EXPECT_TRUE(jobFiles().empty());
    EXPECT_EQ(L"Export Feature Table to HTML", hostTesting::lastFileChooser().title);

    const fs::path chosen = dir / "chosen.html";
    spill(chosen, "old report");
    hostTesting::pushFileAnswer(chosen.wstring());
    EXPECT_EQ(0, ftm_exportHTMLReport("Roads", true, false, nullptr, false));
    EXPECT_EQ("out=" + chosen.string(), lines(jobFile("Roads.txt")).back());
    EXPECT_FALSE(fs::exists(chosen));

    const fs::path other = dir / "other";
    EXPECT_EQ(0, ftm_exportHTMLReport("Roads", false, false, other.wstring().c_str(), false));
    EXPECT_EQ("out=" + (other / "Roads.html").string(), lines(jobFile("Roads.txt")).back());
    EXPECT_TRUE(fs::is_directory(other));
}

// The export swept over the stand-in's injected faults, over an earlier report and its
// job: the job file and the tables' CSV files are the old ones or the new ones, nothing is
// left beside them, and the earlier report stays until the exporter starts.
TEST_F(HtmlReport, TheExportSurvivesAFailureAndAnInterruption)
{
    EXPECT_EQ(0, ftm_exportHTMLReport("Roads", false, false, nullptr, false));
    ASSERT_FALSE(jobFile("Roads.txt").empty());
    spill(jobFile("ROADS.csv"), "an earlier table\n");
    fs::create_directories(out);
    spill(out / "Roads.html", "an earlier report");
    const std::vector<fs::path> all = {cacheRoot, out}, cache = {cacheRoot};
    const qmtest::Snapshot found = qmtest::snapshot(all, false);
    const auto prepare = [&] { qmtest::restore(all, found); };
    const auto run = [] { return ftm_exportHTMLReport("Roads", false, false, nullptr, false) == 0; };
    qmtest::SweepJob jobs[] = {{"HTML report", all, prepare, run}, {"its job and tables", cache, prepare, run}};
    // the earlier report goes, as it should, once the new job is in place: a run ended there
    // leaves no report until the next run, which the check for lost files would flag
    jobs[0].interrupt = false;
    for (qmtest::SweepJob& job : jobs)
    {
        job.kinds = hostTesting::FaultFiles;
        job.perFile = true;   // the tables' CSV files are work files, each written whole on its own
        qmtest::sweep(job);
    }
}

} // namespace ftmhtmltest
