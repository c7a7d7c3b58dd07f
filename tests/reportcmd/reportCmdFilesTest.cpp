// The report key-ins over design files on disk: finding a row's references again and
// choosing the design files of the list.
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "reportfile/reportFileFixture.h"
#include "reportCmd.h"
#include "reportRun.h"

namespace reportcmdfiles {

using reportfiletest::design;
using reportfiletest::reference;
using reportfiletest::ReportFileTest;
using reportfiletest::Row;

// The list holds the site, one stale reference and an unrelated file. Refreshing the site must
// drop the stale row, put in the references that resolve now and leave the unrelated row untouched
// behind them.
TEST_F(ReportFileTest, FindingReferencesAgainReplacesTheRowsOfThatFileOnly)
{
    writeSite();
    writeDgn("other.dgn");
    StringListP report = reportFile_createList();
    int         row = -1, count = 0;
    ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(report, path("site.dgn").c_str(), L"Default", L"<ALL>", false,
                                                        -1, nullptr, 2, nullptr, &row, nullptr, nullptr));
    // a reference the file no longer attaches
    ASSERT_EQ(0, reportFile_insertRefFile(report, 0, &count, false, L"/gone.dgn", nullptr, L"<ALL>", 99, 0, L"gone"));
    // This row goes in after the stale reference, so the refreshed references have to be inserted
    // between two files and cannot simply be appended.
    ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(report, path("other.dgn").c_str(), L"Default", L"<ALL>", false,
                                                        -1, nullptr, 2, nullptr, &row, nullptr, nullptr));
    const std::wstring other = path("other.dgn") + L", Default";

    // No list box is passed, so the file is found by the text of its row and not by a selection.
    EXPECT_EQ(0, reportCmd_findRefs(report, nullptr, site().c_str()));
    EXPECT_EQ((std::vector<Row>{design(site()), reference(L"B, b.dgn, Default", 20, 0),
                                reference(L"C, c.dgn, Default", 40, 0), design(other)}),
              rows(reportFile_getList()));
    // missing.dgn gets no row and is named in the warning instead. /gone.dgn is not mentioned,
    // because the site no longer attaches it.
    EXPECT_EQ(std::vector<std::wstring>{L"WARNING: The following reference files could not be found:\n\n"
                                        L"Referenced by file '" + site() + L"':\n * missing.dgn\n"},
              boxTexts());
    EXPECT_FALSE(report_blockMSPrompts(2));   // the host's prompts are back

    // a name that is no design-file row changes nothing
    hostTesting::clearMessageBoxes();
    // The rows are copied so that the failing call can be checked against the complete list, order
    // included.
    const std::vector<Row> before = rows(reportFile_getList());
    EXPECT_EQ(QX_ERROR, reportCmd_findRefs(reportFile_getList(), nullptr, L"/d/nowhere.dgn"));
    EXPECT_EQ(before, rows(reportFile_getList()));
    EXPECT_EQ(std::vector<std::wstring>{L"No design files selected."}, boxTexts());
}

TEST_F(ReportFileTest, ChoosingDesignFilesReplacesTheListAndUnlocksTheActiveFile)
{
    writeDgn("a.dgn");
    writeDgn("b.dgn");
    StringListP report = reportFile_createList();
    int         row = -1;
    ASSERT_EQ(0, reportFile_insertDgnFileByDgnAndModel(report, L"/d/old.dgn", nullptr, L"<ALL>", false, -1, nullptr, 2,
                                                        nullptr, &row, nullptr, nullptr));
    const std::vector<Row> old = rows(report);

    // cancelled: the list stays, the active file is no longer followed
    gSettings.dialog.report.biLockActiveFile = true;
    // An empty answer stands for a cancelled file chooser.
    hostTesting::pushFileListAnswer({});
    cmd_quillmarsh_report_file_selectdgns(nullptr);
    EXPECT_FALSE(gSettings.dialog.report.biLockActiveFile);
    EXPECT_EQ(old, rows(reportFile_getList()));
    EXPECT_EQ(L"Design Files to Process", hostTesting::lastFileChooser().title);

    hostTesting::pushFileListAnswer({path("a.dgn"), path("b.dgn")});
    cmd_quillmarsh_report_file_selectdgns(nullptr);
    // The old row is gone, not kept in front: choosing replaces the list, and the files stand in
    // the order they were chosen.
    EXPECT_EQ((std::vector<Row>{design(path("a.dgn") + L", Default"), design(path("b.dgn") + L", Default")}),
              rows(reportFile_getList()));
    // Neither the generating flag nor the block on the host's prompts may outlast the command.
    EXPECT_FALSE(gSettings.dialog.report.bGenerating);
    EXPECT_FALSE(report_blockMSPrompts(2));
}

} // namespace reportcmdfiles
