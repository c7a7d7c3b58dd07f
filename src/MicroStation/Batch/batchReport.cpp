/* The report and certify run over the report's design-file list: rights, output folders,
   marker cells and the scan period are settled first, then the report tables, the batch
   loop with the report's per-model function, the totals and the exports. */
#include "batchReport.h"
#include <algorithm>
#include <cstdarg>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>
#include "batchProcess.h"
#include "batchReportTables.h"
#include "certify.h"
#include "certifyCmd.h"
#include "disciplineFile.h"
#include "errorMsg.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "marker.h"
#include "mdlDialog.h"
#include "mdlFence.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxFile.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "reportDialog.h"
#include "reportExport.h"
#include "reportFile.h"
#include "reportLog.h"
#include "reportNames.h"
#include "reportOpts.h"
#include "reportRun.h"
#include "reportTables.h"
#include "reportXml.h"
#include "scan.h"
#include "toolsDrawingScale.h"
#include "users.h"
#include "watermarkRead.h"
#include "winCrt.h"

namespace batchgenerate {

constexpr int BOX_CONFIRM = -13, BOX_INFO = -97, BOX_QUESTION = -112, BOX_WARNING = -119;
constexpr int STAT_WATERMARKS_SKIPPED = 4, STAT_REFERENCE_ERRORS = 10, STAT_MISSING_MARKERS = 17;
constexpr int REPORT_KINDS[] = {REPORT_TABLE_Info,         REPORT_TABLE_Design,       REPORT_TABLE_AllErrors,
                                REPORT_TABLE_ErrorSummary, REPORT_TABLE_FeatureSummary, REPORT_TABLE_Watermarks,
                                REPORT_TABLE_SearchReplace, REPORT_TABLE_MatchList,   REPORT_TABLE_MatchSummary};

bool graphical()
{
    return gSettings.graphicsMode && !gSettings.iNonGraphical;
}

template <size_t Size>
std::wstring fromField(const char (&field)[Size])
{
    WChar out[Size];
    qxData_wideFromCp1252Field(out, Size, field, Size);
    return out;
}

template <size_t Size>
void toField(char (&field)[Size], const std::wstring& text)
{
    std::vector<TChar> t(4 * text.size() + 1, 0);
    qxTChar_fromwcs(t.data(), text.c_str(), t.size() - 1);
    qxData_textToCp1252Field(field, Size, t.data());
}

std::wstring wideOf(const TChar* text)
{
    if (!text)
        return std::wstring();
    std::vector<WChar> out(qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

std::vector<TChar> tcharOf(const std::wstring& text)
{
    std::vector<TChar> out(4 * text.size() + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

std::wstring formatted(const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(1024);
    for (;;)
    {
        va_list args;
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0)
            return std::wstring(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

std::wstring elapsed(double seconds)
{
    TChar text[256] = {};
    qxTime_formatTimeElapsed(text, 256, seconds);
    return wideOf(text);
}

/* Asks a question whose answer OK goes on (default OK in a non-graphical run). */
bool confirmed(const std::wstring& text, int boxId, int icon)
{
    return errorMsg_logMessage(tcharOf(text).data(), boxId, icon, true) == ACTIONBUTTON_OK;
}

/* What the run switched off or must put back at its end. */
struct RunState
{
    bool    periodSwitchedOff = false;
    bool    documentsOpen = false;
    int     status = QX_SUCCESS;   /* the report's tables could not be made: nothing is written */
    bool    rowsFailed = false;    /* a drawing's work failed (said as it happened) */
    bool    documentsFailed = false;
    bool    staging = false;       /* native: the run's files go in place together at its end */
    bool    tablesStaged = false;  /* database: the run's tables replace the stored ones at its end */
    bool    hadLibrary = false;
    WChar   library[MAXFILELENGTH] = L"";   /* a host path, whole: a cut one could not be attached again */
    wchar_t report[256] = L"";

    void rememberLibrary() { hadLibrary = qxCell_getActiveLibraryN(library, MAXFILELENGTH) == QX_SUCCESS; }

    void restoreLibrary() const
    {
        WChar now[MAXFILELENGTH] = L"";
        const bool attached = qxCell_getActiveLibraryN(now, MAXFILELENGTH) == QX_SUCCESS;
        if (!hadLibrary)
        {
            if (attached)
                qxCell_detachLibrary();
        }
        else if (!attached || std::wcscmp(now, library) != 0)
            qxCell_attachLibrary(nullptr, library, nullptr, false, false);
    }
};

/* Step 4: a certify run with an active scan period may certify the whole file instead.
   False when the user cancelled. */
bool settleScanPeriod(bool quiet, RunState& state)
{
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    Int32& disabled = gSettings.dialog.prompts.disabled.iScanPeriodDefined;
    if (!gSettings.dialog.report.iCertify || !period.bActiveDate1 || !period.bAllow || !graphical() || quiet ||
        disabled)
        return true;
    const int answer = qxDialogMsgBox_yesNoRetryToggleCancel(
        &disabled, L"Quillmarsh Reporting Prompt",
        L"WARNING: The scan period mode is currently enabled. Do you wish to certify only the portion of the file "
        L"that is in the scan period?\n\nPress 'Yes' to continue certification within the scan period, 'No' to "
        L"temporarily disable the scan period and certify the entire file, or 'Cancel' to abort the certification.",
        L"Yes", L"No", nullptr, L"Do not show me again.", 0);
    if (answer == ACTIONBUTTON_CANCEL)
        return false;
    if (answer == ACTIONBUTTON_NO)
    {
        period.bActiveDate1 = false;
        state.periodSwitchedOff = true;
    }
    return true;
}

/* Step 5: the watermark report needs the Certify right; certifying needs the user's marker
   and watermark cells. False when the user chose not to go on. */
bool settleWatermarks(bool quiet)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    if (!report.iWaterMarks)
        return true;
    const UserProfile& user = gSettings.currentUser;
    if (!(user.iRights & USERS_RIGHT_PlaceCertifyMarkers))
    {
        if (graphical())
        {
            if (!quiet &&
                !confirmed(L"You do not currently have the privilege to generate a Watermark report (the 'Certify' "
                           L"privilege is required).\n\nContact your Quillmarsh Server Administrator to be granted "
                           L"this privilege.\n\nContinue with Report?",
                           BOX_QUESTION, MSGBOX_ICON_WARNING))
                return false;
        }
        else
            errorMsg_logInfo(TEXT("WARNING: Watermark report disabled - the user does not have the 'Watermark' ")
                             TEXT("privilege."));
        report.iWaterMarks = 0;
        return true;
    }
    const std::vector<TChar> marker = tcharOf(fromField(user.cCertifyMarkerCellA));
    const std::vector<TChar> watermark = tcharOf(fromField(user.cWatermarkCellA));
    const std::vector<TChar> library = tcharOf(fromField(user.cWatermarkCellLibA));
    if (report.iCertify)
    {
        if (!graphical() && !qxDgnFile_getActiveModel())
            return true;
        const bool found = marker_findLibCells(marker.data(), watermark.data(), library.data(), true);
        marker_testForMarkerCell(found ? 1 : 0);
        if (!found && graphical() && !quiet &&
            !confirmed(L"Do you wish to continue with the certification?", BOX_CONFIRM, MSGBOX_ICON_WARNING))
            return false;
        return true;
    }
    const bool found = marker_findLibCells(marker.data(), watermark.data(), library.data(), false);
    marker_testForMarkerCell(!watermark[0] || found ? 1 : 0);
    return true;
}

/* Step 6: an output switched on without a folder is switched off, or the run ends. */
bool settleOutputFolders()
{
    DICTIONARY_SETTINGS_REPORT_FILE& file = gSettings.dialog.report.file;
    const wchar_t* question = gSettings.dialog.report.iCertify ? L"Do you wish to continue with the certification?"
                                                                : L"Do you wish to continue with the report?";
    struct Output
    {
        Int32&         on;
        const char*    folder;
        const wchar_t* kind;
    } outputs[] = {{file.iOutputText, file.cTXTDirA, L"Text"},
                   {file.iOutputCSV, file.cCSVDirA, L"CSV"},
                   {file.iOutputXML, file.cXMLDirA, L"XML"}};
    for (Output& o : outputs)
    {
        if (!o.on || o.folder[0])
            continue;
        if (errorMsg_logMessageV(BOX_CONFIRM, MSGBOX_ICON_QUESTION, true,
                                 TEXT("%ls output has been disabled as no output path has been defined in the ")
                                 TEXT("'Advanced Options' dialog.\n\n%ls"),
                                 o.kind, question) != ACTIONBUTTON_OK)
            return false;
        o.on = 0;
    }
    return true;
}

/* Step 7: the run needs a view showing the title block. */
bool anyViewOpen()
{
    for (int view = 0; view < MAX_VIEWS; ++view)
        if (mdlView_isActive(view))
            return true;
    errorMsg_logMessage(TEXT("ERROR: No views are open. Quillmarsh needs to have at least one view open showing the ")
                        TEXT("title-block in the correct orientation, prior to running a report."),
                        BOX_INFO, MSGBOX_ICON_CRITICAL, true);
    return false;
}

/* Step 8: the custom checks, the report number from the report-name list and the report
   name's checks. False when the run does not go on. */
bool prepareReport(RunState& state)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    reportOpts_insertCustomCommands(nullptr, gSettings.config.cReportCustomCommandsP, report.design.customCmds,
                                    &report.design.iNumCustomCmds, REPORT_CUSTOM_COMMANDS_MAX);
    reportOpts_disableUndefinedColumns();
    MSDialog* dialog = nullptr;
    reportDialog_getItems(&dialog, nullptr, nullptr);
    if (DialogItem* combo = dialog ? mdlDialog_itemGetByTypeAndId(dialog, RTYPE_ComboBox, REPORTNAMES_COMBO_ID, 0)
                                   : nullptr)
        if (ListModel* names = mdlDialog_comboBoxGetListModelP(combo->rawItemP))
            reportNames_updateReportNumFromName(names);

    std::wstring name = fromField(report.cReportNameA);
    std::wmemcpy(state.report, name.c_str(), std::min(name.size() + 1, std::size(state.report) - 1));
    state.report[std::size(state.report) - 1] = 0;
    const std::wstring database = fromField(report.cDatabaseNameA);
    const std::wstring fileDsnDirs = wideOf(gSettings.config.cFileDsnDirP);
    const std::wstring reportDsnDirs = wideOf(gSettings.config.cReportFileDsnDirP);
    const int answer =
        batch_processPrepare(L"", state.report, database.c_str(), fileDsnDirs.c_str(), reportDsnDirs.c_str());
    toField(report.cReportNameA, state.report);   /* blanks made underscores, a long name cut */
    return answer == ACTIONBUTTON_OK;
}

/* The run's report documents, under the report name the run settled: the information
   document keeps the rows of its file, the others start empty. Made only for a run that
   goes ahead, so that a run that stops early leaves a stored report as it was. */
void openDocuments(RunState& state)
{
    for (int kind : REPORT_KINDS)
    {
        wchar_t table[REPORT_TABLE_NAME_SIZE];
        report_getReportName(table, state.report, kind);
        reportXml_initDomRefAndRootNode(kind, table, kind != REPORT_TABLE_Info);
    }
    state.documentsOpen = true;
}

/* Step 12's writing of the documents: the four a run always has, the others when chosen. */
void writeDocuments(RunState& state)
{
    const DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    if (!state.documentsOpen || (report.iType != 1 && !report.file.iOutputXML))
        return;
    const struct
    {
        int  kind;
        bool chosen;
    } documents[] = {{REPORT_TABLE_Design, true},
                     {REPORT_TABLE_MatchList, true},
                     {REPORT_TABLE_MatchSummary, true},
                     {REPORT_TABLE_SearchReplace, true},
                     {REPORT_TABLE_FeatureSummary, report.iFeatureSummary != 0},
                     {REPORT_TABLE_ErrorSummary, report.iErrorSummary != 0},
                     {REPORT_TABLE_AllErrors, report.iAllErrors != 0},
                     {REPORT_TABLE_Watermarks, report.iWaterMarks != 0}};
    for (const auto& d : documents)
    {
        CXmlDom**  dom = nullptr;
        CXmlNode** root = nullptr;
        CXmlNode** allRows = nullptr;
        wchar_t    table[REPORT_TABLE_NAME_SIZE];
        report_getReportName(table, state.report, d.kind);
        if (!d.chosen)
        {
            /* an earlier run's file of a table this run does not fill goes, now that the
               run's own files are written; a staged run's with its commit, so that a run
               that fails keeps it */
            wchar_t path[MAXFILELENGTH];
            if (state.status == QX_SUCCESS && state.staging)
                reportXml_removeAtCommit(table);
            else if (state.status == QX_SUCCESS &&
                     disciplineFile_buildReportFileName(path, table, L"xml", report.iType == 0) == QX_SUCCESS &&
                     qxFile_existsW(path))
                _wremove(path);
            continue;
        }
        if (reportXml_getDomRefAndRootNode(d.kind, &dom, &root, &allRows) != QX_SUCCESS || !*dom)
            continue;
        if (reportXml_exportFile(table, *dom, report.iType == 0) != QX_SUCCESS)
        {
            errorMsg_logInfoV(TEXT("ERROR: The report file of table '%ls' could not be written."), table);
            state.documentsFailed = true;
        }
    }
}

/* The run's totals. */
struct Totals
{
    int    errors = 0, passed = 0, conformed = 0, failed = 0, processed = 0;
    double seconds = 0;
};

/* Step 10's text. */
std::wstring summaryText(const Totals& t, const ScanStatisticsS& statistics)
{
    const DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    std::wstring text;
    if (!report.iFeatureSummary && !report.iErrorSummary && !report.iAllErrors && !report.design.iNumElmsPassed &&
        !report.design.iNumElmsFailed)
    {
        text = formatted(L"Number of files processed: %d", t.processed) + L"\n\n" +
               formatted(L"Total time to process all files: %ls", elapsed(t.seconds).c_str()) + L"\n\n";
        if (t.conformed > 2 && t.processed > 0)
            text += formatted(L"Average checking time per file: %ls", elapsed(t.seconds / t.processed).c_str());
        return text;
    }
    const int  checked = t.errors + t.passed;
    const bool fence = gSettings.dialog.conform.iClipFence && mdlFence_isDefined();
    text = formatted(L"Total number of %lselements checked = %d\nTotal number of errors = %d\nNumber of files "
                     L"conformed = %d of %d\n",
                     fence ? L"fence " : L"", checked, t.errors, t.conformed, t.conformed + t.failed);
    /* those missing when the job was read, and those the run could not open or finish */
    const int notChecked = gSettings.reportJob.iDesignsSkipped + statistics.counts[SCAN_STAT_SKIPPED];
    if (notChecked > 0)
        text += formatted(L"Number of files not checked = %d\n", notChecked);
    if (statistics.counts[STAT_REFERENCE_ERRORS] > 0)
        text += formatted(L"Errors found in Ref files = %d\n", statistics.counts[STAT_REFERENCE_ERRORS]);
    if (report.iCertify || report.iWaterMarks)
    {
        if (statistics.counts[STAT_WATERMARKS_SKIPPED] > 0)
            text += formatted(L"Number of watermarks skipped = %d\n", statistics.counts[STAT_WATERMARKS_SKIPPED]);
        if (statistics.counts[STAT_MISSING_MARKERS] > 0)
            text += formatted(L"Number of missing marker cells = %d\n", statistics.counts[STAT_MISSING_MARKERS]);
    }
    const int average = checked > 0 ? int(Int64(t.passed) * 100 / checked) : 100;
    return text + formatted(L"\nAverage conformance to standard: %d%%", average);
}

/* Steps 9 and 10: the tables, the loop, the totals. A report whose tables could not be
   made is not a run: it has no summary, no index entry and no documents. */
void runBatch(bool quiet, RunState& state, ScanStatisticsS& statistics)
{
    DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    /* the earlier run's report stays whole until this one's is */
    if (report.iType == 1)
    {
        reportXml_beginStaging(state.report);
        state.staging = true;
    }
    else if (report.iType == 0)
    {
        report_beginTableStaging(state.report);
        state.tablesStaged = true;
    }
    reportLog_clearFailures();
    openDocuments(state);
    wchar_t      date[BATCH_ACTION_DATE_SIZE] = L"";
    std::wstring userReport = fromField(report.cUserReportNameA);
    Totals       totals;
    state.status = batch_createReportTables(state.report, date, report.iErrorSummary, report.iFeatureSummary,
                                            report.iAllErrors, report.iWaterMarks, false, false, false, quiet);
    if (state.status != QX_SUCCESS)
    {
        /* an overwrite the user cancelled has said all there is to say */
        const std::wstring why = batch_reportTablesFailure();
        if (!why.empty())
            errorMsg_logMessageV(BOX_WARNING, MSGBOX_ICON_CRITICAL, true,
                                 TEXT("ERROR: The report '%ls' (%ls) was not created: %ls."), userReport.c_str(),
                                 state.report, why.c_str());
        state.documentsOpen = false;
        return;
    }
    const std::wstring plotShapes = wideOf(gSettings.config.cBorderSheetsPlotShapeP);
    const std::time_t  start = std::time(nullptr);
    state.rowsFailed =
        batch_process(state.report, userReport.c_str(), nullptr, plotShapes.c_str(), &totals.errors, &totals.passed,
                      &totals.conformed, &totals.failed, &totals.processed, report_processModelsFunc, true, false,
                      false, false, nullptr, nullptr, &statistics) != QX_SUCCESS;
    totals.seconds = double(std::time(nullptr) - start);

    if (!quiet)
        errorMsg_logMessage(tcharOf(summaryText(totals, statistics)).data(), BOX_WARNING, MSGBOX_ICON_INFORMATION,
                            true);
    std::wstring user = report_currentUserName();
    /* a report missing rows is not stored over the earlier one */
    if (const wchar_t* lost = state.tablesStaged ? reportLog_failedTable() : nullptr)
    {
        errorMsg_logInfoV(TEXT("ERROR: The report '%ls' could not be stored: rows of table '%ls' could not be ")
                          TEXT("written. The earlier report was kept."),
                          state.report, lost);
        state.documentsFailed = true;
    }
    else if (report_updateInfoTable(state.report, userReport.data(), date, user.data(), totals.errors,
                                    totals.passed) != QX_SUCCESS)
    {
        errorMsg_logInfoV(TEXT("ERROR: The information of report '%ls' could not be written."), state.report);
        state.documentsFailed = true;
    }

    if (report.iCertify && gSettings.config.bWatermarksInstantInvalidate)
    {
        report.iCertify = 0;
        wchar_t active[MAXFILELENGTH] = L"";
        if (qxDgnFile_getActiveDgnName(active, true) == QX_SUCCESS)
            certify_checkFileModified(active);
    }
    else
        watermarkRead_findValidWatermarks();
}

/* Steps 4 to 10. */
void run(bool quiet, RunState& state, ScanStatisticsS& statistics)
{
    if (!settleScanPeriod(quiet, state) || !settleWatermarks(quiet) || !settleOutputFolders() || !anyViewOpen() ||
        !prepareReport(state))
        return;
    runBatch(quiet, state, statistics);
}

/* Step 12. */
int finish(RunState& state)
{
    batch_cleanup();
    /* a run that did not commit its tables leaves none of them */
    if (state.tablesStaged)
        report_abandonTableStaging();
    writeDocuments(state);
    if (state.staging)
    {
        if (state.status == QX_SUCCESS && !state.documentsFailed)
            state.documentsFailed = reportXml_commitStaging() != QX_SUCCESS;
        else
            reportXml_abandonStaging();
    }
    for (int kind : REPORT_KINDS)
        reportXMl_destroyDomRefAndRootNode(kind);
    if (state.status == QX_SUCCESS)
        reportFile_exportReports(&gSettings.dialog.report);

    gSettings.dialog.report.iCertify = 0;
    certify_restoreScanSettings();
    if (state.periodSwitchedOff)
        gSettings.dialog.conform.period.bActiveDate1 = true;
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    if (conform.biClipFenceCleared)
    {
        conform.iClipFence = 1;
        conform.biClipFenceCleared = false;
    }
    if (DgnModelRefP active = qxDgnFile_getActiveModel())
    {
        double scale = 0;
        char   multi[256] = "";
        toolsDrawingScale_get(&scale, multi, gSettings.config.cBorderSheetsP, false, active);
    }
    return reportDialog_update();
}

/* The status of the last report run: not 0 when its report could not be created. */
int sLastStatus = QX_SUCCESS;

} // namespace batchgenerate

int batch_report_generate(bool quiet)
{
    using namespace batchgenerate;
    ScanStatisticsS statistics{};
    scan_clearStats(&statistics);
    featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Temporary);
    gSettings.dialog.report.biAbortReport = false;

    RunState state;
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Report))
        errorMsg_noPrivilege(TEXT("Create Reports"));
    else
    {
        state.rememberLibrary();
        run(quiet, state, statistics);
        state.restoreLibrary();
    }
    const int updated = finish(state);
    sLastStatus = state.status != QX_SUCCESS ? state.status
                  : state.rowsFailed || state.documentsFailed ? QX_ERROR
                                                              : QX_SUCCESS;
    return updated;
}

int batch_runUnattended(const MSWChar* jobFile)
{
    if (!jobFile)
        return QX_ERROR;
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    if (reportFile_numRows(reportFile_getList()) == 0)
    {
        errorMsg_logInfo(TEXT("ERROR: No design files to report on."));
        return QX_ERROR;
    }
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Report))
    {
        errorMsg_noPrivilege(TEXT("Reporting"));
        return QX_ERROR;
    }
    if (gSettings.jobUserCertify || gSettings.dialog.report.iCertify)
    {
        errorMsg_logInfo(TEXT("<<< Begin batch certify >>>"));
        certify_cmd(false);
        errorMsg_logInfo(TEXT("<<< End batch certify >>>"));
    }
    else
    {
        errorMsg_logInfo(TEXT("<<< Begin batch report >>>"));
        batchgenerate::sLastStatus = QX_SUCCESS;
        report_generate(0);
        errorMsg_logInfo(TEXT("<<< End batch report >>>"));
        return batchgenerate::sLastStatus;
    }
    return QX_SUCCESS;
}
