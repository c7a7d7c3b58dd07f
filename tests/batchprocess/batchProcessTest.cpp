// The batch loop over a design-file list built by hand, with a per-model function that
// records what it was handed: rows opened in turn, totals, files that do not open, rows
// without a file, the end of a run on an abort or a failing row, reference rows in report
// and command runs, the output file's header, the report name checks and the VBA list.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include "batchProcess.h"
#include "batchReportTables.h"
#include "common/forestFixture.h"
#include "common/tempFolder.h"
#include "host/testing.h"
#include "host/testingVba.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlModelRef.h"
#include "mdlStringList.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "reports/reportFixture.h"
#include "reportFile.h"
#include "reportTables.h"
#include "scan.h"

namespace {

namespace fs = std::filesystem;

/* One call of the per-model function. */
struct Call
{
    std::wstring model;     // the visited model's file name and model name
    std::wstring row;       // the record's design-file text
    std::wstring master;    // the record's master file (file part)
    // Minus one for a row that is a master, even though the list stores 0 in that row's reference
    // field; the attachment's id for a reference row.
    Int64        reference;
    // Zero-based row in the list. Rows that call nothing still take up a position.
    int          position;
    int          count;
    std::wstring levels;
};

/* What the per-model function does for a row's design-file text. */
struct Behaviour
{
    // Added on each call, not once for a row, so a row that visits three models adds them three
    // times.
    int  errors = 0, passed = 0;
    // Returned from the per-model function; any value but 0 makes the row a failed one.
    int  result = 0;
    bool abort = false;
};

// Globals, because the per-model function is handed to the batch as a plain function and has no
// fixture to write to. SetUp empties both before each test.
std::vector<Call>                   gCalls;
// Keyed by the row's text exactly as it stands in the list, including a ", Plan" suffix. A text
// without an entry gets a default one on lookup: no counts, result 0, no abort.
std::map<std::wstring, Behaviour>   gBehaviour;

// Drops the folder, so that expected values do not depend on where the temporary folder lies.
std::wstring fileName(const wchar_t* path)
{
    return fs::path(path).filename().wstring();
}

// Stands in for the real check. It records the call first, then applies the behaviour chosen for
// the row, so a call that fails or aborts is still found in gCalls.
int recordModel(DgnModelRefP model, BATCH_PROCESS_Args** args)
{
    BATCH_PROCESS_Args* a = *args;
    wchar_t file[QXDGNFILE_FILENAME_SIZE] = L"", name[QXDGNFILE_MODELNAME_SIZE] = L"";
    qxDgnFile_getFileNameAndModelName(file, name, model);
    // The texts are copied into strings here, so the record does not depend on the argument block
    // after the call returns.
    gCalls.push_back({fileName(file) + L"," + name, a->cDesignFile, fileName(a->cMasterFileName), a->iReferenceId,
                      a->iListPosition, a->iListCount, a->cLevels});
    // Looked up by the row's text and not by the visited model: the references of c.dgn act as
    // c.dgn was told to.
    const Behaviour b = gBehaviour[a->cDesignFile];
    a->iNumErrors += UInt32(b.errors);
    a->iNumPassed += UInt32(b.passed);
    // The two pointers are optional and are tested before use; the totals above are members of the
    // block itself.
    if (a->piFileErrors)
        *a->piFileErrors += b.errors;
    if (a->piModels)
        ++*a->piModels;
    // Raised after the counts are added, so the model that asks for the abort still counts in the
    // totals.
    if (b.abort)
        hostTesting::raiseAbort();
    return b.result;
}

/* One row of the list: display text, level text, master row (-1 for a master) and
   reference id. */
struct Row
{
    std::wstring display;
    std::wstring levels = L"<ALL>";
    // Zero-based row of the master within the same list.
    Int64        master = -1;
    Int64        reference = 0;
};

// Runs batch_process over small files in a temporary folder. A test fills gBehaviour, builds a
// list with makeList, calls run and then reads gCalls, the counters and the message log. SetUp and
// TearDown bracket each test because gSettings and the host's abort flag are shared by the whole
// process.
class BatchLoop : public ::testing::Test
{
protected:
    // Declaration order matters: dir is initialised from temp, and report from dir. Destruction
    // goes the other way, so the folder outlives what was built on it.
    qmtest::TempFolder                   temp;
    fs::path                             dir = temp.path();
    reporttest::ReportSettings           report{dir / "reports"};
    std::unique_ptr<reporttest::MessageLog>          messages;
    foresttest::Forest                   forest;
    // The saved values are taken while the fixture is constructed, before SetUp overwrites the
    // settings.
    QXLIB_SYMBOLOGYFEATURE*              savedForest = gSettings.featureForest;
    Int32                                savedNesting = gSettings.config.iReportRefsNestLevel;
    TChar*                               savedMvba = gSettings.config.cReportCustomMvbaP;
    DICTIONARY_SETTINGS_CONFORM          savedConform = gSettings.dialog.conform;
    // Owned by the fixture. makeList overwrites the pointer without freeing it, so a test that
    // builds several lists destroys the old one first, and a test that gives the list away sets
    // this to null.
    StringListP                          list = nullptr;
    // Filled by the run through pointers. The test that compares them after several runs sets them
    // to 0 before each one.
    int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
    ScanStatisticsS stats{};

    void SetUp() override
    {
        messages = std::make_unique<reporttest::MessageLog>(dir / "messages.log");
        gSettings.featureForest = forest.table("ROADS");   // tables are loaded: no table choice
        // Minus one follows references to every depth; 1 would stop at the direct ones.
        gSettings.config.iReportRefsNestLevel = -1;
        gSettings.config.cReportCustomMvbaP = nullptr;
        gSettings.dialog.conform.iDefaultLevelMode = 1;   // an empty level text: every level of the model
        gCalls.clear();
        gBehaviour.clear();
        // An abort request left standing would end the next run early.
        hostTesting::raiseAbort(false);
        hostTesting::clearVbaProjectCalls();
        // Each file is written after the ones it attaches. c.dgn attaches b.dgn, whose default
        // model attaches nested.dgn, so a report run on c.dgn visits c, b and nested. The Plan
        // model of b.dgn has no attachments and is visited alone.
        writeFile("a.dgn", {});
        writeFile("nested.dgn", {});
        writeFile("b.dgn", {L"Plan"}, {L"nested.dgn"});
        writeFile("c.dgn", {}, {L"b.dgn"});
        writeFile("start.dgn", {L"Sheet"});
        // Opened at a model other than the default one, so that a run which gave back the file but
        // not the model would be noticed.
        ASSERT_EQ(SUCCESS, mdlSystem_newDesignFileAndModel(path("start.dgn").c_str(), L"Sheet"));
    }

    void TearDown() override
    {
        // Null when a test has handed its list to the report or has not built one.
        if (list)
            mdlStringList_destroy(list);
        mdlSystem_closeDesignFile();
        hostTesting::raiseAbort(false);
        hostTesting::clearVbaProjectCalls();
        gSettings.featureForest = savedForest;
        gSettings.config.iReportRefsNestLevel = savedNesting;
        gSettings.config.cReportCustomMvbaP = savedMvba;
        gSettings.dialog.conform = savedConform;
        messages.reset();
    }

    std::wstring path(const char* name) const { return (dir / name).wstring(); }

    /* a file with "Default" and the given models; its default model attaches the files */
    void writeFile(const char* name, const std::vector<const wchar_t*>& models,
                   const std::vector<const wchar_t*>& refs = {})
    {
        // Creating the file also gives it its default model, which is why only the extra models
        // are made below. The helper returns nothing because the ASSERT macros need a void
        // function.
        DgnFileP f = nullptr;
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&f, path(name).c_str(), true));
        for (const wchar_t* m : models)
        {
            ModelId id = 0;
            ASSERT_EQ(SUCCESS, mdlDgnFileObj_createModel(&id, f, m, MODELTYPE_Normal, true, false));
        }
        DgnModelRefP root = nullptr;
        // Id 0 is the default model. The attachments hang on it alone, so they are met only when a
        // row opens that model.
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_loadModelById(&root, f, 0));
        for (const wchar_t* file : refs)
        {
            // Attached by bare file name, without the folder.
            DgnModelRefP ref = nullptr;
            mdlRefFile_attach(&ref, root, file, nullptr, nullptr, nullptr, 1.0, 0);
        }
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_save(f));
        mdlDgnFileObj_free(&f);
    }

    // A row takes two neighbouring members: the display text, then the level text. The master row
    // and the reference id are info fields 4 and 5 of the first member, so row 2 starts at member
    // 4. The positions the batch reports count rows, not members.
    void makeList(const std::vector<Row>& rows)
    {
        // Eight info fields for each member, which leaves room for fields 4 and 5 set below.
        list = mdlStringList_create(0, 8);
        for (const Row& r : rows)
        {
            long at = 0;
            // Minus one appends, and at receives the index of the first of the two new members.
            ASSERT_EQ(SUCCESS, mdlStringList_insertMember(&at, list, -1, 2));
            mdlStringList_setMember(list, at, r.display.c_str(), nullptr);
            mdlStringList_setMember(list, at + 1, r.levels.c_str(), nullptr);
            mdlStringList_setInfoFieldInt64(list, at, 4, r.master);
            mdlStringList_setInfoFieldInt64(list, at, 5, r.reference);
        }
    }

    // One flag switches between a report run and a command run, which are passed as opposites.
    // With list null the batch turns to the report's own list. A null outputFile means no output
    // file, whereas an empty name is an error.
    int run(bool reportRun, bool processRefs = false, const wchar_t* outputFile = nullptr)
    {
        return batch_process(L"7", L"Roads", list, L"", &errors, &passed, &conformed, &failed, &third, recordModel,
                             reportRun, false, !reportRun, processRefs, nullptr, outputFile, &stats);
    }

    std::vector<std::wstring> visited() const
    {
        std::vector<std::wstring> out;
        for (const Call& c : gCalls)
            out.push_back(c.model);
        return out;
    }

    // Names the file and model that are active now, to show that a run gave back what was active
    // before it.
    static std::wstring activeFile()
    {
        wchar_t file[MAXFILELENGTH] = L"", model[QXDGNFILE_MODELNAME_SIZE] = L"";
        qxDgnFile_getFileNameAndModelName(file, model, mdlModelRef_getActive());
        return fileName(file) + L"," + model;
    }
};

TEST_F(BatchLoop, RowsAreOpenedInTurnAndTheirCountsSummed)
{
    const std::wstring a = path("a.dgn"), b = path("b.dgn") + L", Plan", c = path("c.dgn");
    const std::wstring missing = path("missing.dgn");
    // Five rows: a plain file, a named model with an empty level text, a file that does not exist,
    // a row without a name, and a file with references.
    makeList({{a}, {b, L""}, {missing}, {L""}, {c, L"1-5"}});
    gBehaviour[a] = {2, 3};
    gBehaviour[b] = {0, 5};
    gBehaviour[c] = {0, 1};
    gSettings.dialog.report.iAllErrors = 0;

    EXPECT_EQ(0, run(true));

    // masters and their references, in row order; the failed and the empty rows call nothing
    EXPECT_EQ((std::vector<std::wstring>{L"a.dgn,Default", L"b.dgn,Plan", L"c.dgn,Default", L"b.dgn,Default",
                                         L"nested.dgn,Default"}),
              visited());
    ASSERT_EQ(5u, gCalls.size());
    EXPECT_EQ(0, gCalls[0].position);
    EXPECT_EQ(5, gCalls[0].count);
    // The third call comes from the fifth row: the two rows that call nothing keep their places in
    // the numbering.
    EXPECT_EQ(4, gCalls[2].position);
    EXPECT_EQ(L"1-5", gCalls[2].levels);
    EXPECT_NE(L"", gCalls[1].levels);   // an empty level text is completed for the run

    const std::string log = messages->text();
    EXPECT_NE(std::string::npos,
              log.find("WARNING: Missing design file name at row 3 of Batch Report. This row will be skipped."))
        << log;
    // (the message log writes a message's line breaks as blanks)
    EXPECT_NE(std::string::npos,
              log.find("WARNING: Could not open design file: '" + hostTesting::toUtf8(missing) + "'.  Ensure the "
                       "path is correct and that the file is a valid design file."))
        << log;

    // a failed, b and c conformed, the missing file neither; c's count comes from each model
    EXPECT_EQ(2, errors);
    // That is 11: 3 from a.dgn, 5 from the Plan model, and 1 from each of the three models visited
    // for c.dgn.
    EXPECT_EQ(3 + 5 + 3 * 1, passed);
    EXPECT_EQ(5, third);
    EXPECT_EQ(1, failed);
    EXPECT_EQ(2, conformed);
    // One, although two rows of the list call nothing.
    EXPECT_EQ(1, stats.counts[SCAN_STAT_SKIPPED]);

    // the file and model active before the run are active again, prompts and the run flag off
    EXPECT_EQ(L"start.dgn,Sheet", activeFile());
    EXPECT_FALSE(gSettings.dialog.report.bGenerating);
}

// A row's drawing is opened by its whole name, up to the longest a display name holds,
// in a report run (through its master) and in a command run.
TEST_F(BatchLoop, ARowsDrawingIsOpenedByItsWholeName)
{
    // File systems commonly limit a single name to 255 characters, so the length is shared between
    // a folder of 100 and the file name.
    const std::string folder(100, 'd');
    fs::create_directories(dir / folder);
    // The two lengths lie on either side of the size of a file name buffer: one fits with its
    // terminator, the other is one character too long.
    for (size_t length : {size_t(QXDGNFILE_FILENAME_SIZE - 1), size_t(QXDGNFILE_FILENAME_SIZE)})
    {
        // What is left for the name after the folder, two separators and ".dgn". With a temporary
        // folder of 30 characters and a length of 256 that is 256 - 30 - 1 - 100 - 1 - 4 = 120.
        const size_t named = length - dir.wstring().size() - 1 - folder.size() - 1 - 4;
        // The repeated letter is 'e' for an even length and 'f' for an odd one, so the two
        // drawings differ from their first letter and cannot be taken for each other if a name is
        // cut.
        const std::string name = folder + "/" + std::string(named, char('e' + length % 2)) + ".dgn";
        writeFile(name.c_str(), {});
        const std::wstring drawing = path(name.c_str());
        // Guards the arithmetic above: with a wrong length the test would no longer probe the
        // limit.
        ASSERT_EQ(length, drawing.size());
        for (bool reportRun : {true, false})
        {
            SCOPED_TRACE(std::to_string(length) + (reportRun ? " report run" : " command run"));
            gCalls.clear();
            stats = ScanStatisticsS{};
            if (list)
                mdlStringList_destroy(list);
            makeList({{drawing}});
            EXPECT_EQ(0, run(reportRun));
            ASSERT_EQ(1u, gCalls.size());
            // the model of the drawing that was opened (the host names its file cut at 255)
            EXPECT_EQ(0u, gCalls[0].model.find(fileName(drawing.c_str()).substr(0, named - 1)));
            // The record carries the master's name in full, so this comparison is exact, unlike
            // the one on the model's file name.
            EXPECT_EQ(fileName(drawing.c_str()), gCalls[0].master);
            EXPECT_EQ(0, stats.counts[SCAN_STAT_SKIPPED]);
        }
    }
}

// A row's level text is run whole or the row is not run: one longer than a row holds
// fails the row, named in the log, rather than checking against levels cut short.
TEST_F(BatchLoop, ARowsLevelTextLongerThanARowHoldsFailsTheRow)
{
    const std::wstring a = path("a.dgn");
    // 511 characters are the most a row takes; 512 is the first length refused.
    for (size_t length : {size_t(511), size_t(512)})
    {
        SCOPED_TRACE(length);
        std::wstring levels;
        // The pairs overshoot and are then cut to one less than the length. For 511 the loop stops
        // at 512, the cut leaves 510 and the "2" makes 511. That only "2" stands at the very end,
        // so a text cut short would show.
        while (levels.size() < length)
            levels += L"1,";
        levels.resize(length - 1);
        levels += L"2";
        if (list)
            mdlStringList_destroy(list);
        list = nullptr;
        makeList({{a, levels}});
        gCalls.clear();
        stats = {};
        if (length == 511)
        {
            EXPECT_EQ(0, run(false));
            ASSERT_EQ(1u, gCalls.size());
            EXPECT_EQ(levels, gCalls[0].levels);
            EXPECT_EQ(0, stats.counts[SCAN_STAT_SKIPPED]);
        }
        else
        {
            // The only row of the list failed, so the whole run reports an error and the per-model
            // function is not reached.
            EXPECT_EQ(QX_ERROR, run(false));
            EXPECT_TRUE(gCalls.empty());
            EXPECT_EQ(1, stats.counts[SCAN_STAT_SKIPPED]);
            const std::string log = messages->text();
            EXPECT_NE(std::string::npos, log.find("WARNING: The levels text of the row for '" +
                                                  hostTesting::toUtf8(a) + "' is longer than a batch row holds"))
                << log;
        }
    }
}

TEST_F(BatchLoop, WithoutAListTheReportsListRunsBuiltForTheActiveModelWhenThereIsNone)
{
    // none yet: built for the active model, run, and gone with the run
    ASSERT_EQ(nullptr, reportFile_getList());
    // The fixture's list is still null here, so run passes no list at all.
    EXPECT_EQ(0, run(true));
    EXPECT_EQ((std::vector<std::wstring>{L"start.dgn,Sheet"}), visited());
    EXPECT_EQ(nullptr, reportFile_getList());

    // the report's own list is run as it is and kept
    makeList({{path("a.dgn")}});
    // The report takes the list over. The fixture's pointer is cleared so that TearDown does not
    // destroy it a second time; reportFile_destroyList at the end of the test does it.
    reportFile_setList(list);
    StringListP own = list;
    list = nullptr;
    gCalls.clear();
    EXPECT_EQ(0, run(true));
    EXPECT_EQ((std::vector<std::wstring>{L"a.dgn,Default"}), visited());
    // The same pointer, so the run neither replaced the report's list nor destroyed it.
    EXPECT_EQ(own, reportFile_getList());
    reportFile_destroyList();
}

// The second of three rows either returns an error or requests an abort. An error leaves the third
// row to run and shows in the status and the skipped count. An abort keeps the third row from
// being opened, yet the run returns 0 and counts nothing as skipped.
TEST_F(BatchLoop, AFailingRowIsCountedAndTheRunGoesOnAnAbortRequestEndsItAfterThatRow)
{
    const std::wstring a = path("a.dgn"), b = path("b.dgn") + L", Plan", c = path("c.dgn");
    struct Case
    {
        const char*               name;
        // Applied to the b.dgn row, the middle one.
        Behaviour                 second;
        std::vector<std::wstring> visited;
        int                       status, skipped, third;
    } cases[] = {{"per-model failure", {1, 0, QX_ERROR, false},
                  {L"a.dgn,Default", L"b.dgn,Plan", L"c.dgn,Default"}, QX_ERROR, 1, 3},
                 {"abort request", {1, 0, 0, true}, {L"a.dgn,Default", L"b.dgn,Plan"}, 0, 0, 2}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        if (list)
            mdlStringList_destroy(list);
        list = nullptr;
        makeList({{a}, {b}, {c}});
        gCalls.clear();
        errors = passed = conformed = failed = third = 0;
        stats = {};
        // One error here and one from the second row make the 2 expected below; c.dgn has no entry
        // and adds none.
        gBehaviour[a] = {1, 0};
        gBehaviour[b] = k.second;
        EXPECT_EQ(k.status, run(false));
        EXPECT_EQ(k.visited, visited());
        EXPECT_EQ(2, errors);   // the rows done keep their counts
        EXPECT_EQ(k.third, third);
        EXPECT_EQ(k.skipped, stats.counts[SCAN_STAT_SKIPPED]);   // the failed row was not checked
        if (k.status)
            EXPECT_NE(std::string::npos,
                      messages->text().find("ERROR: 1 of 3 design files were not processed completely."));
        EXPECT_EQ(L"start.dgn,Sheet", activeFile());
    }
}

// The list holds c.dgn and, as a reference row, b.dgn attached to it. In a report run the second
// row opens c.dgn again and walks it once more, so the whole chain appears twice: six calls at
// every depth, four when nesting stops at direct references. A plain command run skips the row,
// and one that processes references visits b.dgn but not nested.dgn.
TEST_F(BatchLoop, AReferenceRowOpensItsMasterInAReportRunAndIsSkippedByACommandRun)
{
    const std::wstring c = path("c.dgn"), b = path("b.dgn");
    struct Case
    {
        const char*               name;
        bool                      reportRun, processRefs;
        int                       nesting;
        std::vector<std::wstring> visited;
        int                       skipped;
    } cases[] = {
        {"command run", false, false, -1, {L"c.dgn,Default"}, 1},
        {"command run over references", false, true, -1, {L"c.dgn,Default", L"b.dgn,Default"}, 0},
        {"report run, every level", true, false, -1,
         {L"c.dgn,Default", L"b.dgn,Default", L"nested.dgn,Default", L"c.dgn,Default", L"b.dgn,Default",
          L"nested.dgn,Default"},
         0},
        {"report run, direct references", true, false, 1,
         {L"c.dgn,Default", L"b.dgn,Default", L"c.dgn,Default", L"b.dgn,Default"}, 0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        if (list)
            mdlStringList_destroy(list);
        list = nullptr;
        // The second row points to row 0 as its master and carries 7 as its reference id, which
        // must come back in the record.
        makeList({{c}, {b, L"<ALL>", 0, 7}});
        gCalls.clear();
        stats = ScanStatisticsS{};
        gSettings.config.iReportRefsNestLevel = k.nesting;
        EXPECT_EQ(0, run(k.reportRun, k.processRefs));
        EXPECT_EQ(k.visited, visited());
        EXPECT_EQ(k.skipped, stats.counts[SCAN_STAT_SKIPPED]);
        if (k.reportRun)
        {
            // the reference row's record names its own row, its master and its attachment
            ASSERT_FALSE(gCalls.empty());
            // The last call belongs to the reference row. Its row text is still b.dgn, although
            // the master it was opened through is c.dgn.
            const Call& last = gCalls.back();
            EXPECT_EQ(b, last.row);
            EXPECT_EQ(L"c.dgn", last.master);
            EXPECT_EQ(7, last.reference);
            EXPECT_EQ(-1, gCalls.front().reference);
        }
    }
}

// The missing shape is counted once for each master, on top of what the per-model function counts.
// Only these errors reach the tables, since recordModel adds to counters and writes no rows.
TEST_F(BatchLoop, AMissingPlotShapeIsAnErrorOfTheFileAndAResultRowOfTheReport)
{
    // Saved by hand, because the fixture does not keep this setting.
    const UInt8 savedExists = gSettings.config.bBorderSheetsPlotShapeExists;
    gSettings.config.bBorderSheetsPlotShapeExists = 1;
    // Switched on for both tables, whose Full_Description column is read below.
    gSettings.dialog.report.detail.error.iFullDescription = gSettings.dialog.report.summary.error.iFullDescription = 1;
    wchar_t date[BATCH_ACTION_DATE_SIZE] = L"";
    // The tables have to exist before the run can add its rows to them.
    ASSERT_EQ(0, batch_createReportTables(L"7", date, true, false, true, false, false, false, false, true));
    gSettings.dialog.report.iAllErrors = gSettings.dialog.report.iErrorSummary = 1;
    const std::wstring a = path("a.dgn"), c = path("c.dgn");
    makeList({{a}, {c}});
    gBehaviour[c] = {1, 0};
    // Called directly, because run passes an empty fourth argument and this test needs its own
    // text there.
    EXPECT_EQ(0, batch_process(L"7", L"Roads", list, L"PLOT SHAPES", &errors, &passed, &conformed, &failed, &third,
                               recordModel, true, false, false, false, nullptr, nullptr, &stats));
    gSettings.config.bBorderSheetsPlotShapeExists = savedExists;
    // That is 5: c.dgn visits three models with one error each, and each of the two masters lacks
    // the shape.
    EXPECT_EQ(2 + 3 * 1, errors);   // one for each master, one for each of c's models
    // a.dgn fails as well, though its per-model function reported nothing.
    EXPECT_EQ(2, failed);
    EXPECT_EQ(0, conformed);

    for (int kind : {REPORT_TABLE_AllErrors, REPORT_TABLE_ErrorSummary})
    {
        SCOPED_TRACE(kind);
        const std::wstring table = kind == REPORT_TABLE_AllErrors ? L"Report_All_7" : L"Report_Sum_7";
        ASSERT_EQ(0, reportXml_exportFile(table.c_str(), reporttest::document(kind), false));
        const fs::path file = dir / "reports" / "Rep" / (table + L".xml");
        const auto     columns = reporttest::templateColumns(file);
        // The column count serves as "not found", which the two ASSERT_LT checks below rule out
        // before the indexes are used.
        size_t         design = columns.size(), text = columns.size();
        for (size_t i = 0; i < columns.size(); ++i)
        {
            if (columns[i].name == L"Design_File")
                design = i;
            if (columns[i].name == L"Full_Description")
                text = i;
        }
        ASSERT_LT(design, columns.size());
        ASSERT_LT(text, columns.size());
        const auto rows = reporttest::readRows(file);
        ASSERT_EQ(2u, rows.size());
        EXPECT_EQ(a, rows[0][design]);
        EXPECT_EQ(c, rows[1][design]);
        for (const auto& row : rows)
            EXPECT_EQ(L"PLOT BORDER ELEMENT NOT FOUND", row[text]);
    }
}

TEST_F(BatchLoop, AReportingDatabaseThatCannotBeAttachedFailsEachRowAndReconnectsAfterwards)
{
    // Type 0 keeps the report in a database rather than in native files.
    gSettings.dialog.report.iType = 0;
    std::strcpy(gSettings.dialog.report.cDatabaseNameA, "NoSuchReportDatabase");
    makeList({{path("a.dgn")}, {path("c.dgn")}});
    // Leaves only the events of this run to be searched for queued commands.
    hostTesting::clearEvents();
    EXPECT_EQ(QX_ERROR, run(true));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_EQ(2, stats.counts[SCAN_STAT_SKIPPED]);   // neither row was checked
    EXPECT_EQ(0, conformed + failed);
    std::vector<UInt64> queued;
    for (const auto& e : hostTesting::events())
        if (e.kind == hostTesting::HostEvent::CommandQueued)
            queued.push_back(e.number);
    // Both the commands and their order are fixed: exactly these two, as queued by the run.
    EXPECT_EQ((std::vector<UInt64>{0x0314020000000000ULL, 0x0314010000000000ULL}), queued);
    // The queued commands are carried out before the active file is checked.
    hostTesting::runQueue();
    hostTesting::clearEvents();
    EXPECT_EQ(L"start.dgn,Sheet", activeFile());

    // preparing such a run stops it too
    wchar_t name[32] = L"Roads";
    EXPECT_EQ(ACTIONBUTTON_CANCEL, batch_processPrepare(L"ROADS", name, L"NoSuchReportDatabase", L"", L""));
}

// A first run writes the file and still processes its row. With an empty name the run ends before
// any model is visited, logs the reason and gives back the active file.
TEST_F(BatchLoop, TheOutputFileStartsWithItsHeaderAndAnEmptyNameEndsTheRun)
{
    makeList({{path("a.dgn")}});
    const std::wstring out = path("export.txt");
    EXPECT_EQ(0, run(false, false, out.c_str()));
    const std::string text = reporttest::readFile(out);
    EXPECT_EQ(0u, text.find("#\r\n# Batch Output file exported from Quillmarsh : Version 8.01.69 MicroStation   "
                            "(English) on "))
        << text;
    EXPECT_NE(std::string::npos, text.find("\r\n#\r\n# NOTE: New-line characters for text nodes will be replaced "
                                           "with the two characters '\\n'\r\n#\r\n"));
    // The column block ends its lines with a bare line feed, unlike the header above with its
    // carriage returns. The two language names come from the settings, so the expected text is put
    // together from them.
    const std::string columns = "# Columns:\n# Design File, " + std::string(gSettings.config.cBilingualTextLanguage1A) +
                                ", " + gSettings.config.cBilingualTextLanguage2A +
                                ", Feature, Symbology, Graphic Group, X, Y, Z\n";
    EXPECT_NE(std::string::npos, text.find(columns)) << text;
    EXPECT_EQ(1u, gCalls.size());

    gCalls.clear();
    EXPECT_EQ(QX_ERROR, run(false, false, L""));
    EXPECT_TRUE(gCalls.empty());
    EXPECT_NE(std::string::npos, messages->text().find("ERROR: No output file name has been defined."));
    EXPECT_EQ(L"start.dgn,Sheet", activeFile());
}

TEST_F(BatchLoop, CustomProjectsAreLoadedForEveryRowAndUnloadedByTheCleanUp)
{
    // The setting points straight into this buffer, which has to live until the run and the
    // clean-up are done; TearDown puts the old pointer back. The copy takes the terminator along,
    // since sizeof counts it.
    std::vector<TChar> projects(32, 0);
    std::memcpy(projects.data(), TEXT("One;Two"), sizeof(TEXT("One;Two")));
    gSettings.config.cReportCustomMvbaP = projects.data();
    makeList({{path("a.dgn")}, {path("c.dgn")}});
    EXPECT_EQ(0, run(false));
    EXPECT_EQ(0, batch_cleanup());
    std::vector<std::pair<bool, std::wstring>> calls;
    for (const auto& r : hostTesting::vbaProjectCalls())
        calls.push_back({r.load, r.project});
    // Two rows with two projects give four loads, in list order for each row. The clean-up then
    // unloads each project once, not once for each load.
    EXPECT_EQ((std::vector<std::pair<bool, std::wstring>>{
                  {true, L"One"}, {true, L"Two"}, {true, L"One"}, {true, L"Two"}, {false, L"One"}, {false, L"Two"}}),
              calls);
}

// Blanks around a name are trimmed, and a semicolon inside quotes does not split. Names that
// cannot be loaded do not stop the walk: all three of the first list are tried though the result
// is an error. A list that yields no name at all gives a different error and makes no call.
TEST(BatchVbaProjects, TheListIsSplitAtSemicolonsWithQuotesAndBlanksAndEmptyMembersSkipped)
{
    struct Case
    {
        const wchar_t*            list;
        int                       result;
        std::vector<std::wstring> projects;
    } cases[] = {
        {L" First ; \"Se;cond\" ;; Third", MDLERR_NOTLOADED, {L"First", L"Se;cond", L"Third"}},
        {L"Only", MDLERR_NOTLOADED, {L"Only"}},
        {L"", QX_ERROR, {}},
        {L" ; ;", QX_ERROR, {}},
        {nullptr, QX_ERROR, {}},
    };
    // Loading and unloading share the splitting, so the same names and results are expected of
    // both.
    for (bool load : {true, false})
        for (const Case& k : cases)
        {
            SCOPED_TRACE(k.list ? hostTesting::toUtf8(k.list) : "null");
            hostTesting::clearVbaProjectCalls();
            EXPECT_EQ(k.result, batch_loadVbaProjects(k.list, load));
            std::vector<std::wstring> names;
            for (const auto& r : hostTesting::vbaProjectCalls())
            {
                EXPECT_EQ(load, r.load);
                names.push_back(r.project);
            }
            EXPECT_EQ(k.projects, names);
        }
    hostTesting::clearVbaProjectCalls();
}

// Runs the name checks as a graphical session, where questions appear as message boxes answered
// from a script. Answers and recorded boxes are cleared on both sides of a test, so that neither
// leaks into another.
class BatchPrepare : public ::testing::Test
{
protected:
    qmtest::TempFolder         temp;
    reporttest::ReportSettings report{temp.path()};
    bool                       savedGraphics = gSettings.graphicsMode;

    void SetUp() override
    {
        gSettings.graphicsMode = true;   // the questions are answered from the script
        gSettings.iNonGraphical = 0;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        gSettings.graphicsMode = savedGraphics;
        hostTesting::clearAnswers();
        hostTesting::clearMessageBoxes();
    }
};

// Twenty characters pass. Twenty-one are cut to twenty in the buffer, but the run is still
// refused. Blanks become underscores only when the user agrees; on Cancel the name stays as typed.
// A dot turns into '#' without a question.
TEST_F(BatchPrepare, ReportNamesAreCheckedAndMadeTableNames)
{
    const std::wstring tooLong =
        L"ERROR: The report name: 'ABCDEFGHIJKLMNOPQRSTU' is too long.\n\nReport names must be less than 20 characters, "
        L"in order to support all database applications.";
    const std::wstring blank = L"ERROR: 'my report' is an invalid report name.\n\nReport names can not contain a "
                               L"space.\n\nDo you wish to continue with the report and have the spaces automatically "
                               L"converted to underscores?";
    const std::wstring empty = L"ERROR: No Report Name given.\n\nPlease enter a name for this report before continuing.";
    struct Case
    {
        std::wstring name;
        int          answer;   // scripted answer to the one box, 0 for none
        int          result;
        std::wstring after;
        int          box;      // the box shown, 0 for none
        std::wstring text;
    } cases[] = {
        {L"ABCDEFGHIJKLMNOPQRST", 0, 3, L"ABCDEFGHIJKLMNOPQRST", 0, L""},
        {L"ABCDEFGHIJKLMNOPQRSTU", 0, 4, L"ABCDEFGHIJKLMNOPQRST", -119, tooLong},
        {L"my report", ACTIONBUTTON_OK, 3, L"my_report", -112, blank},
        {L"my report", ACTIONBUTTON_CANCEL, 4, L"my report", -112, blank},
        {L"", 0, 4, L"", -97, empty},
        {L"a.b", 0, 3, L"a#b", 0, L""},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(hostTesting::toUtf8(k.name) + " answered " + std::to_string(k.answer));
        hostTesting::clearMessageBoxes();
        // Scripted only when a box is expected, so no answer is left over for the next case.
        if (k.answer)
            hostTesting::pushAnswer(k.answer);
        // Read and rewritten in place by the call, hence an array and not the case's own string.
        wchar_t name[64];
        std::wcscpy(name, k.name.c_str());
        EXPECT_EQ(k.result, batch_processPrepare(L"ROADS", name, L"Rep", L"", L""));
        EXPECT_EQ(k.after, name);
        const auto& boxes = hostTesting::messageBoxes();
        // Exactly one box or none: a second question would fail here before its text is looked at.
        ASSERT_EQ(k.box ? 1u : 0u, boxes.size());
        if (k.box)
        {
            EXPECT_EQ(k.box, boxes[0].id);
            EXPECT_EQ(k.text, boxes[0].text);
        }
    }
}

} // namespace
