/* The batch loop: each row of the batch design-file list is opened in turn and handed to
   a per-model function (a report run's or a batch command's), its counts are summed, the
   file is certified when the run asks, and the design file active before the run is
   active again at its end. */
#include "batchProcess.h"
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "batchActiveFile.h"
#include "batch.h"
#include "batchReportTables.h"
#include "certify.h"
#include "clipBorder.h"
#include "comLog.h"
#include "errorMsg.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureText.h"
#include "featureTypes.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlBasic.h"
#include "mdlVBA.h"
#include "mdlView.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDB.h"
#include "qxDBUtils.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxMathElmChecksum.h"
#include "qxMisc.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "qxTextFile.h"
#include "qxTime.h"
#include "qxView.h"
#include "reportDialog.h"
#include "reportFile.h"
#include "reportLog.h"
#include "reportNames.h"
#include "reportRun.h"
#include "reportTables.h"
#include "reportXml.h"
#include "scan.h"
#include "dialog.h"
#include "toolsDrawingScale.h"
#include "users.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "winCrt.h"

namespace batchrun {

/* Report names are kept short enough for every database's table names. */
constexpr size_t REPORT_NAME_MAX = 20;
// Counts characters without the terminator: batch_loadVbaProjects passes it as the limit for one
// project name and makes its buffer one element longer.
constexpr int    VBA_PROJECT_MAX = 255;
constexpr int    LEVELS_MAX = 511;
constexpr int    LANGUAGE_MAX = 63;
constexpr int    DIALOGID_REPORT = 32;
/* The walk kind that visits the model and its references, found or not: a report run
   checks the master and writes rows for references that are missing. */
constexpr int    WALK_MODEL_AND_REFERENCES = 5;
constexpr int    BOX_INFO = -97, BOX_QUESTION = -112, BOX_WARNING = -119;
constexpr int    ICON_QUESTION = 2, ICON_WARNING = 3, ICON_CRITICAL = 4;
// Indexes into ScanStatisticsS::counts that certifyRow raises through countStat.
constexpr int    STAT_WATERMARKS_SKIPPED = 4, STAT_REFERENCE_ERRORS = 10, STAT_MISSING_MARKERS = 17;
// Both command numbers are queued by refreshReportStore when the reporting store can be reached in
// no other way.
constexpr UInt64 CMD_DATABASE_DISCONNECT = 0x0314020000000000ULL;
constexpr UInt64 CMD_DATABASE_CONNECT = 0x0314010000000000ULL;
constexpr const char* PRODUCT_BANNER = "Quillmarsh : Version 8.01.69 MicroStation   (English)";

// Gives an empty string for null, so callers can pass optional settings without a test of their
// own.
std::wstring wideOf(const TChar* text)
{
    if (!text)
        return std::wstring();
    // The vector is zero-filled and one element longer than the limit given to the converter, so
    // the result is terminated even when the conversion fills the whole limit.
    std::vector<WChar> out(qxTChar_strlen(text) + 1, 0);
    qxTChar_towcs(out.data(), text, out.size() - 1);
    return out.data();
}

// Widens byte by byte without a code page; null gives an empty string.
std::wstring wideOfA(const char* text)
{
    std::wstring out;
    // The cast keeps bytes above 127 from turning negative where char is signed: byte 0xE9 becomes
    // 0x00E9, not a sign-extended value.
    for (; text && *text; ++text)
        out += wchar_t(static_cast<unsigned char>(*text));
    return out;
}

// Gives a zero-terminated buffer that the caller can hand on as a plain TChar pointer while the
// vector lives. Null and empty text both give one zero element, so data() is never null.
std::vector<TChar> tcharOf(const WChar* text)
{
    const size_t n = text ? std::wcslen(text) : 0;
    // Four elements are reserved for each wide character, since one may need several TChars, plus
    // one for the terminator: a text of 3 characters gets 13.
    std::vector<TChar> out(4 * n + 1, 0);
    if (n)
        qxTChar_fromwcs(out.data(), text, out.size() - 1);
    return out;
}

/* Copies a text into a fixed field (null: empty); false, the field empty, for a text
   longer than the field holds. */
bool copyW(WChar* field, size_t size, const WChar* text)
{
    // Emptied before any test, so that a refused text leaves an empty field and not the old
    // content.
    field[0] = 0;
    if (!text)
        return true;
    // The terminator needs a place too: a field of 256 elements takes 255 characters and refuses
    // 256.
    if (std::wcslen(text) >= size)
        return false;
    std::wcscpy(field, text);
    return true;
}

// The TChar counterpart of copyW with the same contract: null empties the field and succeeds, and
// a text that is too long is refused and leaves it empty.
bool copyT(TChar* field, size_t size, const WChar* text)
{
    std::memset(field, 0, size * sizeof(TChar));
    if (!text)
        return true;
    const std::vector<TChar> whole = tcharOf(text);
    // The length is measured after the conversion, because the converted text can have more units
    // than the wide text had characters.
    if (qxTChar_strlen(whole.data()) >= size)
        return false;
    std::memcpy(field, whole.data(), (qxTChar_strlen(whole.data()) + 1) * sizeof(TChar));
    return true;
}

bool graphical()
{
    // Both settings have to agree: graphics mode on and the non-graphical switch off.
    // batch_process asks this before it loads feature tables without an active model.
    return gSettings.graphicsMode && !gSettings.iNonGraphical;
}

bool databaseMode()
{
    // Type 0 keeps its tables in a database, which must be attached before a row's per-model
    // function runs. Type 1 is the one that run() stages as files.
    return gSettings.dialog.report.iType == 0;
}

// Adds to one counter and ignores a null record, so callers that keep no statistics need no test.
// The counter must be a valid index, as it is not checked here.
void countStat(ScanStatisticsS* statistics, int counter, int by = 1)
{
    if (statistics)
        statistics->counts[counter] += by;
}

/* The Report dialog shows the report name and the list of reports. */
void synchReportDialog()
{
    if (MSDialog* db = mdlDialog_find(DIALOGID_REPORT, nullptr))
        mdlDialog_itemsSynch(db);
}

/* The walk hands each model to the row's per-model function with the row's record. */
int callForModel(DgnModelRefP model, va_list args)
{
    // The arguments must be read in the order and with the types in which batch_processDesignFile
    // puts them at the end of its qxDgnFile_processRefModelsExt call: first the function, then the
    // address of the record pointer. A change at one place needs the same change at the other.
    BATCH_ProcessModelFunc func = va_arg(args, BATCH_ProcessModelFunc);
    BATCH_PROCESS_Args**   record = va_arg(args, BATCH_PROCESS_Args**);
    return func(model, record);
}

/* The configured reference nesting as the host's iteration depth (direct references
   only: 0; every level: -1). Nesting 1 is the direct references, as is 0. */
int walkDepth()
{
    const int nesting = gSettings.config.iReportRefsNestLevel;
    if (nesting < 0)
        return -1;
    // The host counts the levels below the direct references: nesting 3 gives depth 2, while 1 and
    // 0 both give 0.
    return nesting > 0 ? nesting - 1 : 0;
}

using ActiveFile = BatchActiveFile;

/* The output file's header lines. */
void writeOutputHeader(QXTextFile* out)
{
    const std::wstring time = wideOf(qxMisc_getAsciiTime());
    // The banner is narrow and the time is wide, hence %hs beside %ls: these name the width
    // outright and do not depend on what TChar is.
    qxTextFile_putStringV(out,
                          TEXT("#\r\n# Batch Output file exported from %hs on %ls\r\n#\r\n# NOTE: New-line characters ")
                          TEXT("for text nodes will be replaced with the two characters '\\n'\r\n#\r\n"),
                          PRODUCT_BANNER, time.c_str());
    qxTextFile_putString(out, TEXT("# Columns:"), 0);
    // A language name longer than 63 characters is cut in the column line; the setting itself is
    // not touched.
    std::wstring first = wideOfA(gSettings.config.cBilingualTextLanguage1A).substr(0, LANGUAGE_MAX);
    std::wstring second = wideOfA(gSettings.config.cBilingualTextLanguage2A).substr(0, LANGUAGE_MAX);
    qxTextFile_putStringV(out, TEXT("# Design File, %ls, %ls, Feature, Symbology, Graphic Group, X, Y, Z"), first.c_str(),
                          second.c_str());
}

/* The batch output file: written beside the earlier export, which it replaces only whole
   (the translators' file is imported back over the drawings' texts). */
struct OutputFile
{
    // State of one export, handed from openOutputFile through the rows to finishOutputFile. The
    // rows write into this stream, which belongs to the temporary file and not to the file at
    // path.
    QXTextFile   file{};
    std::wstring path;
    // The name of the file beside the output file. openBeside empties it again after a failed
    // attempt, so no name is kept of a file that was removed.
    WChar        temporary[MAXFILELENGTH] = L"";
};

/* A new file beside the output file, open for writing; false with nothing left beside. */
bool openBeside(OutputFile& out)
{
    // An empty name counts as a failure even when the call reports success, since there would be
    // nothing to open.
    if (qxFile_getTemporaryBesideW(out.temporary, out.path.c_str()) != QX_SUCCESS || !out.temporary[0])
        return false;
    /* only a stream's close tells whether the writes it held back were made */
    if (qxTextFile_open(&out.file, tcharOf(out.temporary).data(), QXTEXTFILE_WRITE) == QX_SUCCESS &&
        out.file.stream)
        return true;
    // The stream is closed before the file is removed, because Windows does not normally delete a
    // file that is still open.
    qxTextFile_close(&out.file);
    _wremove(out.temporary);
    out.temporary[0] = 0;
    return false;
}

/* Opens the output file, asking again while it cannot be opened; false ends the run. */
bool openOutputFile(OutputFile& out, const WChar* path)
{
    // The path must not be null, as it is read at once; batch_process comes here just for a
    // non-null output file. An empty path is refused without an attempt to open anything.
    if (!*path)
    {
        errorMsg_logMessage(TEXT("ERROR: No output file name has been defined.\n\nYou must define the output file ")
                            TEXT("path and name prior to beginning the export process."),
                            BOX_WARNING, ICON_CRITICAL, false);
        return false;
    }
    out.path = path;
    // Each round makes a new temporary file, so the user can close the other application and retry
    // as often as needed. Any answer but OK gives up.
    while (!openBeside(out))
    {
        const int answer = errorMsg_logMessageV(BOX_QUESTION, ICON_CRITICAL, false,
                                                TEXT("ERROR: Couldn't open file for output:\n\n '%ls'\n\nThe file may ")
                                                TEXT("currently be in use by another application or user.\n\nRetry?"),
                                                path);
        if (answer != ACTIONBUTTON_OK)
            return false;
    }
    // Written once, after the attempt that succeeded, so retries leave no second header.
    writeOutputHeader(&out.file);
    return true;
}

/* Closes the output file and puts it in the earlier export's place when every line went
   in; false (logged, the earlier export as it was) when it could not be written or put in
   place. */
bool finishOutputFile(OutputFile& out)
{
    // The order matters: the close pushes out the buffered lines and reports whether they were
    // written, and just then may the temporary file replace the earlier export. When the close
    // fails, the second call is not made.
    if (qxTextFile_close(&out.file) == QX_SUCCESS &&
        qxFile_replaceWithTemporaryW(out.path.c_str(), out.temporary, false) == QX_SUCCESS)
        return true;
    // Reached when either the close or the replacement failed, so the temporary file does not stay
    // behind beside the export.
    _wremove(out.temporary);
    errorMsg_logInfoV(TEXT("ERROR: Couldn't write the batch output file '%ls': it was left as it was before the run."),
                      out.path.c_str());
    return false;
}

/* A row's level string, or the active model's from the conform settings when empty. */
std::wstring rowLevels(const WChar* levels)
{
    if (levels && *levels)
        return levels;   /* whole: the row refuses a text longer than it holds */
    // Zero-filled and one element longer than LEVELS_MAX, the same size that is passed to the call
    // below; if the call writes nothing the row gets an empty level text.
    WChar built[LEVELS_MAX + 1] = L"";
    const std::wstring text = wideOfA(gSettings.dialog.conform.cLevelDescrA);
    dialog_levelStringSetByMode(qxDgnFile_getActiveModel(), built, gSettings.dialog.conform.iDefaultLevelMode,
                                text.c_str(), LEVELS_MAX + 1, nullptr, nullptr);
    return built;
}

/* At the end of a run: the list of reports is rebuilt from the reporting store, which a
   database run attaches again when a row left it; when that fails the connection is
   made afresh. */
void refreshReportStore()
{
    // May be null when the Report dialog is not open; the list of reports is rebuilt with whatever
    // was found.
    MSDialog* report = mdlDialog_find(DIALOGID_REPORT, nullptr);
    // Without a database there is nothing to attach, so the list is rebuilt straight away.
    if (!databaseMode())
    {
        reportNames_buildReportNames(report);
        synchReportDialog();
        return;
    }
    const std::wstring database = wideOfA(gSettings.dialog.report.cDatabaseNameA);
    // The store is still attached, so a second attach is avoided. An empty database name never
    // counts as attached and goes on to the attempt below.
    if (!database.empty() && qxDB_isDBActive(database.c_str()))
    {
        reportNames_buildReportNames(report);
        synchReportDialog();
        return;
    }
    const TChar*      list = gSettings.config.cReportFileDsnDirP;
    // Room for four bytes per TChar and the terminator. A setting that is null gives an empty
    // folder list, not a null pointer.
    std::vector<char> dirs(4 * (list ? qxTChar_strlen(list) : 0) + 1, 0);
    if (list)
        qxData_textToCp1252Field(dirs.data(), dirs.size(), list);
    if (qxDB_attachDatabaseA(gSettings.dialog.report.cDatabaseNameA, dirs.data()) == QX_SUCCESS)
    {
        reportNames_buildReportNames(report);
        synchReportDialog();
        return;
    }
    // The disconnect is queued before the connect. The list of reports is not rebuilt on this
    // path, since the store is not attached when this function returns.
    mdlDialog_cmdNumberQueue(false, CMD_DATABASE_DISCONNECT, nullptr, nullptr);
    mdlDialog_cmdNumberQueue(false, CMD_DATABASE_CONNECT, nullptr, nullptr);
}

/* The loaded feature tables as a comma list. */
std::wstring loadedTables()
{
    // The name list is allocated for the caller, so it is copied into a string of its own before
    // it is freed.
    char*        names = featureTableInfo_buildNamesFromList(gSettings.tableList);
    std::wstring out = wideOfA(names);
    qxStringDynamic_freeA(&names);
    return out;
}

/* The newest valid watermark of the active model, or null. */
const WATERMARK_INFO* newestWatermark()
{
    // Gives a pointer into the shared watermark array, not a copy: use it before the array is
    // filled again for another file.
    const WATERMARK_INFO* newest = nullptr;
    // The count is also capped by the array size, so a larger count cannot lead past the end.
    // Slots without a file position are passed over, and of two watermarks with the same time the
    // earlier slot wins.
    for (int i = 0; i < watermark_numActive && i < WATERMARK_ARRAY_MAX; ++i)
        if (watermark_active[i].filePos &&
            (!newest || watermark_active[i].info.certificationTime > newest->certificationTime))
            newest = &watermark_active[i].info;
    return newest;
}

/* The options of a certification from the current settings. */
void currentChecksumOptions(QXLIB_CHECKSUMOPTIONS* options)
{
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // The flags go by position. The attribute ids and the two font checks come from the
    // configuration; the other values are fixed here, so a file certified without an earlier
    // watermark gets the same choice whichever page started the run.
    watermark_setChecksumOptions(options, c.clearByAttribIds, c.iClearByAttribCount, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0,
                                 c.bWatermarksCheckFontNums, c.bWatermarksCheckFontNames, 0, 0, 0, 0, 0, 0, 0);
}

/* Certifies or verifies the row's file after its models were reported. */
int certifyRow(BATCH_PROCESS_Args* context, bool plotShapeFailed, const WChar* designFile, const WChar* masterFile,
               Int64 referenceId, ScanStatisticsS* statistics)
{
    const DICTIONARY_SETTINGS_REPORT& report = gSettings.dialog.report;
    // The record's count and the plot shape flag both matter: either one keeps the file from being
    // certified, though it is still passed to certify_processFile below.
    const bool failed = context->iNumErrors > 0 || plotShapeFailed;
    // Adds the number of errors, not one per file: a file with 3 errors raises the counter by 3.
    if (context->iNumErrors > 0)
        countStat(statistics, STAT_REFERENCE_ERRORS, int(context->iNumErrors));

    /* A file without a valid watermark is certified with the current settings; a replaced
       watermark would be too, once marker cells are searched for (they are not yet, so
       the newest watermark's own options hold whenever there is one). */
    QXLIB_CHECKSUMOPTIONS     checksum{};
    const WATERMARK_INFO*     newest = newestWatermark();
    WATERMARK_CERTIFY_OPTIONS options;
    if (newest)
    {
        // The file is compared under the options stored with its watermark. Under the current
        // settings an unchanged file could give another checksum once those settings had changed.
        watermarkInfo_getChecksumOptions(&checksum, newest);   /* the options it was certified with */
        options.markersLeftOut = watermarkInfo_isChecksumMarkers(newest);   // true when they were left out
        // The sense turns round here: the watermark says that raster frames were included, the
        // option says that they are ignored. The attachments on the next line follow the same
        // rule, while the remaining options are copied as they are.
        options.rasterFramesIgnored = !watermarkInfo_isChecksumRasterFrames(newest);
        options.rasterAttachmentsIgnored = !watermarkInfo_isChecksumRasterAttachments(newest);
        options.ignoreGeorefs = watermarkInfo_isIgnoreGeorefs(newest);
        options.checkUndisplayedRefs = watermarkInfo_isCheckUndisplayedRefs(newest);
        options.ignoreClipped = watermarkInfo_isIgnoreClipped(newest);
        options.ignoreExtracted = watermarkInfo_isIgnoreExtractedModels(newest);
        options.ignoreHidden = watermarkInfo_isIgnoreHiddenModels(newest);
    }
    else
    {
        currentChecksumOptions(&checksum);
        // Both raster options follow the one dialog setting: frames and attachments are ignored
        // when it is zero. Options not set in this branch keep the defaults of their type.
        options.rasterFramesIgnored = options.rasterAttachmentsIgnored = !report.watermarkOpts.iCertifyRasterRefs;
    }
    // Set after both branches, so references and design settings follow the dialog even when the
    // other options come from a watermark.
    options.references = report.watermarkOpts.iCertifyRefFiles != 0;
    options.designSettings = report.watermarkOpts.iCertifyMetaData != 0;
    // Legacy nesting means -1 whatever level is configured. The level is passed as configured
    // here, without the shift that walkDepth makes for the host's walk.
    const int nesting = gSettings.config.bReportRefsLegacyNesting ? -1 : gSettings.config.iReportRefsNestLevel;

    std::vector<TChar>   tables = tcharOf(context->cFeatureTables);
    CERTIFY_RUN_SETTINGS run{gSettings.config.cWatermarkCellExclusionsP, gSettings.config.cCheckIgnoredLevelsP,
                             gSettings.config.cReportIgnoredRefFilesP};
    TChar                text[CERTIFY_REPORT_TEXT_CHARS] = TEXT("");
    int                  watermarks = 0, skipped = 0, markers = 0;
    comLog_beginLog(TEXT("Certification"), 0);
    // The two conditions around iCertify are exact opposites. With iCertify on and no errors they
    // are true and false; with iCertify on and 2 errors, or with iCertify off, they are false and
    // true. Thus a file with errors is never handed over for certification.
    const int status = certify_processFile(
        designFile, masterFile, context, text, 0, nullptr, &gSettings.currentUser, tables.data(), &run,
        gSettings.config.cWatermarkCellExclusionsP, report.iCertify && !failed, !report.iCertify || failed,
        report.watermarkOpts.iReplaceWaterMark != 0, &options, nesting, &checksum, 0, &gSettings.dialog.conform.period,
        nullptr, &watermarks, &skipped, &markers);
    comLog_endLog(TEXT("Certification"), 0);
    countStat(statistics, STAT_WATERMARKS_SKIPPED, skipped);
    // Counts a file that has neither a watermark nor a marker. Reference rows, whose id is 0 or
    // more, are left out of this counter.
    if (referenceId < 0 && !watermarks && !markers)
        countStat(statistics, STAT_MISSING_MARKERS);
    return status;
}


/* The projects _QUILLMARSH_REPORT_CUSTOM_MVBA names, loaded or unloaded; none named: nothing. */
void customVbaProjects(bool load)
{
    // A null setting and an empty one are treated alike, so neither reaches batch_loadVbaProjects.
    if (gSettings.config.cReportCustomMvbaP && *gSettings.config.cReportCustomMvbaP)
        batch_loadVbaProjects(wideOf(gSettings.config.cReportCustomMvbaP).c_str(), load);
}

} // namespace batchrun

// Walks the list one project at a time and loads or unloads each. A project that fails does not
// stop the walk, and the result is that of the last project handled, so an earlier failure is not
// visible in it.
int batch_loadVbaProjects(const WChar* list, bool load)
{
    using namespace batchrun;
    if (!list)
        return QX_ERROR;
    // Stays an error when the list holds no project name at all.
    int          status = QX_ERROR;
    const WChar* p = list;
    WChar        project[VBA_PROJECT_MAX + 1];
    // The tokenizer returns how much of the text it used, and the pointer moves on by that amount;
    // zero or less ends the walk.
    for (int used; (used = qxStringToken_getCSV(project, p, L" \t", L" \t", nullptr, L";", nullptr, L"\"",
                                               VBA_PROJECT_MAX)) > 0;
         p += used)
    {
        // An empty name leaves the status alone. The continue still runs the loop's step, so the
        // pointer moves on and the walk cannot stand still.
        if (!project[0])
            continue;
        status = load ? mdlVBA_loadProject(nullptr, project, nullptr) : mdlVBA_unloadProject(project);
    }
    return status;
}

// Undoes the project loading that batch_processDesignFile does for its rows. run() calls it on
// each way out once batch_processPrepare has been called. It reports success even when a project
// could not be unloaded.
int batch_cleanup(void)
{
    using namespace batchrun;
    customVbaProjects(false);
    return QX_SUCCESS;
}

// Checks the report name and makes the reporting database available before any row is opened. The
// name is edited in place, so it must be a writable buffer and the caller has to use the text as
// it stands afterwards. The result is a button value: ACTIONBUTTON_OK to go on, anything else to
// stop.
int batch_processPrepare(const WChar* /*features*/, WChar* reportName, const WChar* databaseName,
                         const WChar* /*fileDsnDirs*/, const WChar* reportFileDsnDirs)
{
    using namespace batchrun;
    // Projects left from an earlier run are unloaded first, so the rows of this run load them
    // afresh.
    customVbaProjects(false);
    if (!reportName || !*reportName)
    {
        errorMsg_logMessage(TEXT("ERROR: No Report Name given.\n\nPlease enter a name for this report before ")
                            TEXT("continuing."),
                            BOX_INFO, ICON_CRITICAL, true);
        return ACTIONBUTTON_CANCEL;
    }
    if (std::wcschr(reportName, L' '))
    {
        const int answer = errorMsg_logMessageV(
            BOX_QUESTION, ICON_CRITICAL, true,
            TEXT("ERROR: '%ls' is an invalid report name.\n\nReport names can not contain a space.\n\nDo you wish to ")
            TEXT("continue with the report and have the spaces automatically converted to underscores?"),
            reportName);
        // Returns the user's own answer, with the name still unchanged.
        if (answer != ACTIONBUTTON_OK)
            return answer;
        for (WChar* c = reportName; *c; ++c)
            if (*c == L' ')
                *c = L'_';
        synchReportDialog();
    }
    // 20 characters pass and 21 are refused.
    if (std::wcslen(reportName) > REPORT_NAME_MAX)
    {
        errorMsg_logMessageV(BOX_WARNING, ICON_CRITICAL, true,
                             TEXT("ERROR: The report name: '%ls' is too long.\n\nReport names must be less than %d ")
                             TEXT("characters, in order to support all database applications."),
                             reportName, int(REPORT_NAME_MAX));
        // The name is cut although the run is refused: the caller stores the text back in the
        // settings, so the next attempt starts with a name of permitted length.
        reportName[REPORT_NAME_MAX] = 0;
        return ACTIONBUTTON_CANCEL;
    }
    // Runs after the length test, so the test sees the name with its underscores but before this
    // conversion.
    qxDBUtils_convertTableName(reportName);
    int result = ACTIONBUTTON_OK;
    // The attach is attempted when no name was given or that database is not active yet. A
    // database that is active already is left as it is.
    if (databaseMode() && !(databaseName && *databaseName && qxDB_isDBActive(databaseName)) &&
        qxDB_attachDatabase(databaseName ? databaseName : L"", reportFileDsnDirs) != QX_SUCCESS)
        result = ACTIONBUTTON_CANCEL;
    return result;
}

// Runs one row: fills the record, opens the file, prepares its views and borders, calls the
// per-model function and, for a report run, certifies. QX_SUCCESS does not prove that the file was
// worked on: a reference row left out and a file that cannot be opened also return it and show up
// in the SCAN_STAT_SKIPPED counter. BATCH_ABORTED means that the per-model function asked for the
// batch to end.
int batch_processDesignFile(const WChar* databaseName, const WChar* fileDsnDirs, const WChar* reportFileDsnDirs,
                            const WChar* designFile, const WChar* levels, const WChar* featureTables,
                            const WChar* reportName, const WChar* userReportName, int* errors, int* passed,
                            int* third, const WChar* masterFile, const WChar* plotShapes, Int64 referenceId,
                            BATCH_ProcessModelFunc func, bool certify, bool reportRun, bool searchRun,
                            bool commandsRun, bool processRefs, QXTextFile* outputFile, ScanStatisticsS* statistics,
                            int rowNumber, int rowCount)
{
    using namespace batchrun;
    // The other texts may be null, since copyW and copyT turn null into an empty field.
    if (!designFile || !levels || !featureTables || !reportName || !func)
        return QX_ERROR;
    // A row without a master is its own master, so the code below can use the master fields
    // without a test.
    if (!masterFile || !*masterFile)
        masterFile = designFile;

    // Owned by this call and freed on each return, so a per-model function must not keep a pointer
    // to it. The plain pointer beside it exists because those functions take the address of a
    // record pointer.
    auto                record = std::make_unique<BATCH_PROCESS_Args>();
    BATCH_PROCESS_Args* context = record.get();
    /* the row's texts whole or the row is not run: a cut design file or level text would
       report against another */
    const char* tooLong = !copyW(context->cReportDatabase, std::size(context->cReportDatabase), databaseName)
                              ? "reporting database"
                          : !copyW(context->cReportDsnDir, std::size(context->cReportDsnDir), reportFileDsnDirs)
                              ? "File DSN folders"
                          : !copyW(context->cDesignFile, std::size(context->cDesignFile), designFile) ? "design file"
                          : !copyW(context->cLevels, std::size(context->cLevels), levels)             ? "levels"
                          : !copyT(context->cReport, std::size(context->cReport), reportName)          ? "report"
                          : !copyT(context->cReportName, std::size(context->cReportName), userReportName)
                              ? "report name"
                          : !copyW(context->cMasterFile, std::size(context->cMasterFile), masterFile) ? "master file"
                          : !copyW(context->cFileDsnDir, std::size(context->cFileDsnDir), fileDsnDirs)
                              ? "File DSN folders"
                          : !copyW(context->cFeatureTables, std::size(context->cFeatureTables), featureTables)
                              ? "feature tables"
                          : !copyW(context->cPlotShapes, std::size(context->cPlotShapes), plotShapes) ? "plot shapes"
                                                                                                       : nullptr;
    // The chain above stops at the first text that does not fit. Later fields are then not filled,
    // which does no harm as the record is dropped here.
    if (tooLong)
    {
        errorMsg_logInfoV(TEXT("WARNING: The %") QX_PRI_A TEXT(" text of the row for '%ls' is longer than a batch ")
                              TEXT("row holds; the row is not processed."),
                          tooLong, designFile);
        // Counted here, before the error is returned; batch_process compares this counter before
        // and after the call and so does not count the row twice.
        countStat(statistics, SCAN_STAT_SKIPPED);
        return QX_ERROR;
    }
    // The record holds the caller's own counters, not copies. What a per-model function adds
    // through these pointers is in the caller's totals without any step at the end.
    context->piFileErrors = errors;
    context->piModels = third;
    /* the parser writes a terminator after its longest file and model */
    wchar_t rowFile[QXDGNFILE_FILENAME_SIZE + 1] = L"", masterPath[QXDGNFILE_FILENAME_SIZE + 1] = L"";
    wchar_t rowModel[QXDGNFILE_MODELNAME_SIZE + 1] = L"", masterModel[QXDGNFILE_MODELNAME_SIZE + 1] = L"";
    // A display name carries a file and a model; they are taken apart because opening needs them
    // separately, while the record keeps the whole name as well.
    reportFile_splitDisplayName(designFile, rowFile, rowModel);
    reportFile_splitDisplayName(masterFile, masterPath, masterModel);
    copyW(context->cFileName, std::size(context->cFileName), rowFile);
    copyW(context->cMasterFileName, std::size(context->cMasterFileName), masterPath);
    context->bCertify = certify;
    context->iListPosition = rowNumber;
    context->iListCount = rowCount;
    context->iReferenceId = referenceId;
    context->pOutputFile = outputFile;
    context->bReportRun = reportRun;
    context->bCommandsRun = commandsRun;
    context->bSearchRun = searchRun;
    context->bProcessRefs = processRefs;
    context->pStatistics = statistics;
    // Loaded before the per-model function can run and not unloaded here. The projects stay loaded
    // across the rows until batch_cleanup.
    customVbaProjects(true);

    /* A report run reaches references through their master; a command run works on the
       row's own file, a reference row only when asked to. */
    const bool referenceRow = referenceId >= 0;
    if (!reportRun && referenceRow && !processRefs)
    {
        // Left out by choice, not by failure: the row counts as skipped, and success keeps
        // batch_process from adding it to the failed rows.
        countStat(statistics, SCAN_STAT_SKIPPED);
        return QX_SUCCESS;
    }
    // For a row ref.dgn whose master is plan.dgn, a report run opens plan.dgn and reaches the
    // reference from there, while a command run opens ref.dgn itself.
    const wchar_t* file = reportRun ? context->cMasterFileName : context->cFileName;
    const wchar_t* model = reportRun ? masterModel : rowModel;
    // A file and model that are active already are not opened again, so consecutive rows on the
    // same master share one opening.
    if (!qxDgnFile_isActive(file, model) && qxDgnFile_openDesignAndModel(file, model) != QX_SUCCESS)
    {
        if (*model)
            errorMsg_logInfoV(TEXT("WARNING: Could not open the model: '%ls' in design file: '%ls'.\n\nEnsure the ")
                              TEXT("path is correct and that the file is a valid design file."),
                              model, file);
        else
            errorMsg_logInfoV(TEXT("WARNING: Could not open design file: '%ls'.\n\nEnsure the path is correct and ")
                              TEXT("that the file is a valid design file."),
                              file);
        // One file that cannot be opened does not fail the batch: it is logged and counted as
        // skipped, and batch_process then counts it neither as conformed nor as failed.
        countStat(statistics, SCAN_STAT_SKIPPED);
        return QX_SUCCESS;
    }
    // Tested again for each row, since an earlier row can have left the reporting database after
    // batch_processPrepare attached it.
    if (databaseMode() && !(databaseName && *databaseName && qxDB_isDBActive(databaseName)) &&
        qxDB_attachDatabase(databaseName ? databaseName : L"", reportFileDsnDirs) != QX_SUCCESS)
    {
        countStat(statistics, SCAN_STAT_SKIPPED);
        return QX_ERROR;
    }

    // Taken after the opening, so it refers to this row's model and not to the one that was active
    // before.
    DgnModelRefP          active = qxDgnFile_getActiveModel();
    // Zeroed at once, because the array is freed below even when no border search was made.
    QXP_Clip_Array_Struct clips{};
    bool                  plotShapeFailed = false;
    // Scale, views, plot shapes and watermarks are prepared for rows that stand for a file of
    // their own, not for reference rows.
    if (!referenceRow)
    {
        const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
        if (!c.bReportRefsScaleIndependent)
        {
            double scale = 0;
            char   multi[256] = "";
            // The scale values themselves are not used afterwards; what counts is whether the
            // drawing has a scale, which the record carries to the per-model function.
            if (toolsDrawingScale_get(&scale, multi, c.cBorderSheetsP, false, active) != QX_SUCCESS)
                context->iScaleStatus = QX_ERROR;
        }
        qxView_fitAllModels(0);
        mdlView_updateSingle(0);
        if (plotShapes && *plotShapes &&
            (c.bBorderSheetsIgnoreOutside || c.bBorderSheetsDisallowOutside || c.bBorderSheetsPlotShapeExists))
        {
            std::vector<TChar> shapes = tcharOf(plotShapes);
            // A search that finds no border is an error just when the configuration demands a plot
            // shape. With one of the other two border settings alone, the row goes on without
            // complaint.
            if (clipBorder_findAll(&clips, shapes.data(), c.cBorderSheetsP, true, nullptr) != QX_SUCCESS &&
                c.bBorderSheetsPlotShapeExists)
            {
                plotShapeFailed = true;
                // Raised in the caller's counter and in the record: the first decides whether
                // batch_process calls the file failed, the second keeps certifyRow from certifying
                // it.
                if (errors)
                    ++*errors;
                ++context->iNumErrors;
                // A command or search run counts the error but writes no row. A report run writes
                // it to the full list and to the summary, each under its own setting.
                if (reportRun)
                {
                    std::vector<TChar> design = tcharOf(context->cDesignFile);
                    const TChar*       text = TEXT("PLOT BORDER ELEMENT NOT FOUND");
                    if (gSettings.dialog.report.iAllErrors)
                        reportLog_unmatchedFeature(context->cReport, design.data(), nullptr, nullptr, 0, 0, active,
                                                   text, nullptr, 1, nullptr, nullptr, REPORT_TABLE_AllErrors);
                    if (gSettings.dialog.report.iErrorSummary)
                        reportLog_unmatchedFeature(context->cReport, design.data(), nullptr, nullptr, 0, 0, active,
                                                   text, nullptr, 1, nullptr, nullptr, REPORT_TABLE_ErrorSummary);
                }
            }
        }
        watermarkRead_findValidWatermarks();
    }

    // Must be matched by the call with true further down; no return may be placed between the two,
    // or the prompts stay off.
    qxMisc_displayMSPrompts(false);
    // The walk over the models is made when one of the two checks asks for it. The counts are in
    // the record before the per-model function is called.
    if (gSettings.dialog.report.design.iNumDesignModels || gSettings.dialog.report.design.iNumSheetModels)
    {
        int designModels = 0, sheetModels = 0;
        qxDgnFile_processModels(reportLog_countModelTypes, active, &designModels, &sheetModels);
        context->iNumDesignModels = UInt32(designModels);
        context->iNumSheetModels = UInt32(sheetModels);
    }

    int status = QX_SUCCESS;
    if (!reportRun)
    {
        /* the active model alone; only a failure that ends the batch is handed on */
        status = func(active, &context) == QX_ERROR ? QX_ERROR : QX_SUCCESS;
        // Counts a file as soon as its function has been called, whatever the function returned.
        countStat(statistics, SCAN_STAT_FILES);
    }
    else
    {
        const int depth = walkDepth();
        // The two last arguments are the ones callForModel takes back out, in this order.
        status = qxDgnFile_processRefModelsExt(callForModel, active, WALK_MODEL_AND_REFERENCES, unsigned(depth), func,
                                               &context);
        // Waits for the end of the walk, because the number of missing references is not complete
        // before.
        if (gSettings.dialog.report.design.iMissingRefFiles && context->iNumMissingRefs > 0)
            reportLog_updateMissingRefs(context);
    }

    // Added before the abort test, so an interrupted row still contributes what it had passed.
    if (passed)
        *passed += int(context->iNumPassed);
    qxMisc_displayMSPrompts(true);
    clipBorder_freeClipArray(&clips);
    // Tested once the prompts are back and the clip array is freed, and before certification, so
    // an interrupted file is never certified.
    if (context->bAbort)
        return BATCH_ABORTED;

    // A file is certified or verified after a report walk that succeeded, with watermarks switched
    // on. From here on the row's result is that of the certification.
    if (!reportRun || status != QX_SUCCESS || context->bAbort || !gSettings.dialog.report.iWaterMarks)
        return status;
    return certifyRow(context, plotShapeFailed, designFile, masterFile, referenceId, statistics);
}

// Runs the rows of a list in which two members make up one row. The total pointers may be null and
// are added to, not reset, so the caller sets them to zero. The result is QX_ERROR when a row
// failed, when the output file could not be opened or when it could not be written.
int batch_process(const WChar* reportName, const WChar* userReportName, StringListP list, const WChar* plotShapes,
                  int* errorsTotal, int* passedTotal, int* filesConformed, int* filesFailed, int* thirdTotal,
                  BATCH_ProcessModelFunc func, bool reportRun, bool searchRun, bool commandsRun, bool processRefs,
                  const WChar* /*inputFile*/, const WChar* outputFile, ScanStatisticsS* statistics)
{
    using namespace batchrun;
    // Stands in when the caller passes no statistics, because the loop itself relies on the skip
    // counter to tell which rows were checked.
    ScanStatisticsS  ownStatistics{};
    ScanStatisticsS* stats = statistics ? statistics : &ownStatistics;
    // Clears the dialog's own record, not the one passed in; run() clears that before the call.
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    ActiveFile before;
    // Has to come before the first row is opened, since reopen at the end goes back to what was
    // active here.
    before.remember();
    mdlSystem_extendedAbortEnable(true);
    // Value 2 asks for the state without being one of the two settings used below. Just the call
    // that found the prompts unblocked blocks them and releases them at the end, so a run started
    // inside another does not lift the outer block early.
    const bool blockedHere = !report_blockMSPrompts(2);
    if (blockedHere)
    {
        report_blockMSPrompts(1);
        gSettings.dialog.report.bGenerating = true;
    }

    // Tables that are loaded already are kept. Otherwise they are fetched before the rows, as the
    // list of table names built below goes to each of them.
    if (!gSettings.featureForest && (graphical() || qxDgnFile_getActiveModel()))
        ftm_checkFeatureTable(L"Feature Table Manager: Report Tables", false, true, true, false, 0, 0, true, false);

    OutputFile out;
    bool       outputOpen = false;
    bool       run = true;
    // A failed opening clears run but does not return: the loop is passed over and the restoring
    // steps at the end still take place.
    if (outputFile)
        run = outputOpen = openOutputFile(out, outputFile);

    /* no list given: the report's list, built for the active model when there is none;
       a list built for this run goes with it */
    bool listBuiltHere = false;
    if (run && !list)
    {
        // Noted before the list is built, as afterwards one that existed earlier could not be told
        // from a new one.
        listBuiltHere = !reportFile_getList();
        reportHooks_initModelStringList(nullptr, nullptr, qxDgnFile_getActiveModel());
        list = reportFile_getList();
    }

    // Copies made once and kept for the whole loop, so every row gets the same texts even if a row
    // changes the settings behind them.
    const std::wstring database = wideOfA(gSettings.dialog.report.cDatabaseNameA);
    const std::wstring fileDsnDirs = wideOf(gSettings.config.cFileDsnDirP);
    const std::wstring reportDsnDirs = wideOf(gSettings.config.cReportFileDsnDirP);
    const std::wstring report = reportName ? reportName : L"";
    const std::wstring userReport = userReportName ? userReportName : L"";
    const std::wstring tables = loadedTables();
    const long         members = list ? mdlStringList_size(list) : 0;
    // Six members give 3 rows: the even member holds the design file, the odd one after it the
    // levels.
    const int          rows = int(members / 2);
    int                failedRows = 0;
    for (long i = 0; run && i < members; i += 2)
    {
        MSWChar*   text = nullptr;
        InfoField* fields = nullptr;
        if (mdlStringList_getMember(&text, &fields, list, i) != SUCCESS)
            break;
        const int row = int(i / 2);
        // Such a row is reported and passed over; it raises neither the skip counter nor the
        // number of failed rows.
        if (!text || !*text)
        {
            errorMsg_logMessageV(BOX_WARNING, ICON_WARNING, true,
                                 TEXT("WARNING: Missing design file name at row %d of Batch Report. This row will ")
                                 TEXT("be skipped."),
                                 row);
            continue;
        }
        const std::wstring designFile = text;
        // -1 stands for none. A row that names no master row keeps both values, is its own master
        // and is not treated as a reference.
        Int64              masterRow = -1, referenceId = -1;
        mdlStringList_getInfoFieldInt64(&masterRow, list, i, 4);
        std::wstring masterFile = designFile;
        if (masterRow >= 0)
        {
            mdlStringList_getInfoFieldInt64(&referenceId, list, i, 5);
            MSWChar*   master = nullptr;
            InfoField* masterFields = nullptr;
            // The field holds a row number, while the list is addressed by member: master row 3 is
            // member 6. If that member cannot be read, the row's own file remains the master.
            if (mdlStringList_getMember(&master, &masterFields, list, long(2 * masterRow)) == SUCCESS && master)
                masterFile = master;
        }
        MSWChar*   levelText = nullptr;
        InfoField* levelFields = nullptr;
        mdlStringList_getMember(&levelText, &levelFields, list, i + 1);
        const std::wstring levels = rowLevels(levelText);

        // Fresh for each row, since the verdict on the file rests on its own errors and not on the
        // running total.
        int       errors = 0, passed = 0, third = 0;
        // Remembered because a skipped row can return success; a counter that has moved is the
        // sign that the file was not checked.
        const int skippedBefore = stats->counts[SCAN_STAT_SKIPPED];
        const int status = batch_processDesignFile(
            database.c_str(), fileDsnDirs.c_str(), reportDsnDirs.c_str(), designFile.c_str(), levels.c_str(),
            tables.c_str(), report.c_str(), userReport.c_str(), &errors, &passed, &third, masterFile.c_str(), plotShapes,
            referenceId, func, gSettings.dialog.report.iCertify != 0, reportRun, searchRun, commandsRun, processRefs,
            outputOpen ? &out.file : nullptr, stats, row, rows);

        if (errorsTotal)
            *errorsTotal += errors;
        if (passedTotal)
            *passedTotal += passed;
        if (thirdTotal)
            *thirdTotal += third;
        /* a drawing whose work failed is not checked; the batch goes on with the next */
        const bool aborted = status == BATCH_ABORTED || mdlSystem_extendedAbortRequested();
        if (status != QX_SUCCESS && !aborted)
        {
            ++failedRows;
            // Raises the counter when the row failed without doing so itself. A row refused for a
            // long text has already moved it, say from 2 to 3, and stays at 3.
            if (stats->counts[SCAN_STAT_SKIPPED] == skippedBefore)
                countStat(stats, SCAN_STAT_SKIPPED);
        }
        /* a file that was not checked is neither conformed nor failed */
        const bool checked = stats->counts[SCAN_STAT_SKIPPED] == skippedBefore;
        if (reportRun && checked)
        {
            // One error is enough to put the file under failed. A null counter is left out.
            int* tally = errors > 0 ? filesFailed : filesConformed;
            if (tally)
                ++*tally;
        }
        else if (!reportRun && filesConformed)
            *filesConformed = stats->counts[SCAN_STAT_CHANGED];
        // Comes last, so the totals of the interrupted row have been added before the loop ends.
        if (aborted)
            break;
    }

    bool outputWritten = true;
    if (outputOpen && !finishOutputFile(out))
    {
        outputWritten = false;
        // The error goes into the statistics as well as the result, so it is part of what run()
        // records for the report.
        countStat(stats, SCAN_STAT_ERRORS);
    }
    mdlSystem_extendedAbortEnable(false);
    // Still inside the prompt block, which is released after it, and before the report store is
    // refreshed. It runs even when no row was processed.
    before.reopen();
    if (blockedHere)
    {
        report_blockMSPrompts(0);
        gSettings.dialog.report.bGenerating = false;
    }
    if (listBuiltHere)
        reportFile_destroyList();
    refreshReportStore();
    // One failed row makes the whole batch an error, though the others were processed. An abort by
    // itself does not add to this number.
    if (failedRows > 0)
    {
        errorMsg_logInfoV(TEXT("ERROR: %d of %d design files were not processed completely."), failedRows, rows);
        return QX_ERROR;
    }
    return run && outputWritten ? QX_SUCCESS : QX_ERROR;
}

/* ---- the Batch Process command ---- */

namespace batchcommand {

using batchrun::wideOf;
using batchrun::BOX_QUESTION;
using batchrun::BOX_WARNING;
using batchrun::ICON_CRITICAL;
using batchrun::ICON_QUESTION;

constexpr int COMMAND_FILE_MAX = 255;

// The size is taken from the array type, so this accepts fixed fields and no plain pointers. In
// Cp1252 one byte is one character, so a wide buffer of the same size is large enough.
template <size_t Size>
std::wstring fromField(const char (&field)[Size])
{
    WChar out[Size];
    qxData_wideFromCp1252Field(out, Size, field, Size);
    return out;
}

// Formats into a buffer that doubles until the text fits: 1024, 2048, 4096 and so on. vswprintf
// does not tell the size it needs, it just returns a negative number when the buffer is too small.
std::wstring formatted(const wchar_t* format, ...)
{
    std::vector<wchar_t> buffer(1024);
    for (;;)
    {
        va_list args;
        // Started anew in each round, because a va_list that has been used for one formatting
        // cannot be used for the next.
        va_start(args, format);
        const int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (n >= 0)
            return std::wstring(buffer.data(), size_t(n));
        buffer.resize(buffer.size() * 2);
    }
}

/* A check that failed: the box ends the command. */
bool refuse(const std::wstring& text)
{
    // Returning false lets a check write its refusal as one return statement.
    qxDialog_openMessageBox(BOX_WARNING, text.c_str(), ICON_CRITICAL);
    return false;
}

/* The text without the one pair of double quotes around it. */
std::wstring unquoted(std::wstring text)
{
    // The length test keeps a single quote character from being taken as both ends. Just the outer
    // pair goes: two pairs around a name leave one.
    if (text.size() >= 2 && text.front() == L'"' && text.back() == L'"')
        return text.substr(1, text.size() - 2);
    return text;
}

/* The symbology of a search or replacement record as the confirmation describes it. */
std::wstring describe(const QXLIB_SYMBOLOGYDIALOG& record)
{
    auto feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    // The description works on a feature, so the dialog record is first turned into one; the
    // record itself is not changed.
    featureDefine_featureFromDialog(feature.get(), &record);
    std::vector<wchar_t> text(FEATURETEXT_SHORT_MAX + 1, 0);
    featureText_getSymbologyDescription(text.data(), feature.get(), true, true);
    return text.data();
}

/* What a search or replace action names. */
const wchar_t* actionName(int action)
{
    // Every value but 0 and 1 gives the bilingual wording.
    switch (action)
    {
    case 0: return L"text (Type 17) and text nodes (Type 7)";
    case 1: return L"Cells";
    default: return L"Bilingual Text";
    }
}

/* Steps 3 to 5 for the Search/Replace page: false when a check refused or the user did
   not confirm. */
bool confirmSearchReplace()
{
    // Taken by reference: the types and masks set below go into the settings that the run then
    // searches with. They stay there even when a check refuses or the user declines.
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    QXLIB_SYMBOLOGYDIALOG&              search = gSettings.dialog.tools.searchFeature;
    QXLIB_SYMBOLOGYDIALOG&              replace = gSettings.dialog.tools.replaceFeature;
    const bool                          shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;

    search.iType = c.iSearchForAction == 1 ? QXFEATURE_TYPE_Cell : QXFEATURE_TYPE_Text;
    std::wstring matchText;
    if (c.iSearchForMatch != 0)
    {
        // Choice 3 derives the type mask from the searched kind; the other non-zero choices keep
        // the mask the record already has.
        if (c.iSearchForMatch == 3)
            featureDefaults_setElmTypeMask(&search, search.iType, shapesAsLinear);
        matchText = formatted(L"%ls:\n\n%ls\n\n", L"matching this symbology", describe(search).c_str());
    }
    else
    {
        // no symbology is checked, but the searched kind still is: an empty type mask
        // would match nothing
        std::memset(&search.checks, 0, sizeof search.checks);
        featureDefaults_setElmTypeMask(&search, search.iType, shapesAsLinear);
        matchText = L"matching all elements";
    }
    replace.iType = c.iReplaceWithAction == 1 ? QXFEATURE_TYPE_Cell : QXFEATURE_TYPE_Text;
    std::wstring replaceText = L"with the same symbology.";
    // Zero leaves the symbology as it is, which matters to the test for nothing to do further
    // down.
    if (c.iReplaceWithMatch != 0)
    {
        if (c.iReplaceWithMatch == 3)
            featureDefaults_setElmTypeMask(&replace, replace.iType, shapesAsLinear);
        replaceText = formatted(L"%ls:\n\n%ls\n", L"matching this symbology", describe(replace).c_str());
    }
    const wchar_t* substText =
        c.iSubstitutions ? L"Substitutions will also be allowed." : L"No substitutions will be made.";

    ListModel* substitutions = substDialog_getListModel(false);
    // Text replaced by text with the same symbology and no substitutions would change nothing.
    if (c.iReplaceWithAction == 0 && c.iReplaceWithMatch == 0 && !c.iSubstitutions)
        return refuse(L"Operation Aborted: There is nothing to do!\n\nYou need to specify either a change in "
                      L"symbology or text/cell substitutions.");
    // An export, action 7, replaces nothing and may therefore run with the toggle on and an empty
    // list.
    if (c.iSubstitutions && c.iReplaceWithAction != 7 &&
        (!substitutions || mdlListModel_getRowCount(substitutions) == 0))
        return refuse(L"Operation Aborted: The 'Substitutions' toggle is ON, but no substitutions have been defined.");
    if (c.iSearchForAction == 6 && !c.cInputFileA[0])
        return refuse(L"Operation Aborted: No input file has been defined.");

    const wchar_t* proceed = L"Do you wish to continue?";
    std::wstring   text;
    // Import is tested first, because with it the replacement settings have no part in the
    // wording. Export comes next, and an ordinary replacement is what remains.
    if (c.iSearchForAction == 6)
        text = formatted(L"This will import Bilingual Text from the existing file named:\n\n'%ls'.\n\n%ls",
                         fromField(c.cInputFileA).c_str(), proceed);
    else if (c.iReplaceWithAction == 7)
        text = formatted(L"This will search for %ls %ls and output the %ls to a new file named:\n\n'%ls'.\n\n%ls",
                         actionName(c.iSearchForAction), matchText.c_str(), actionName(2),
                         fromField(c.cOutputFileA).c_str(), proceed);
    else
        text = formatted(L"This will search for %ls %ls and replace it with %ls %ls %ls\n\n%ls",
                         actionName(c.iSearchForAction), matchText.c_str(), actionName(c.iReplaceWithAction),
                         replaceText.c_str(), substText, proceed);
    return qxDialog_openMessageBox(BOX_QUESTION, text.c_str(), ICON_QUESTION) == ACTIONBUTTON_OK;
}

/* Step 6 for the Commands page: false when the field is refused or the user did not
   confirm. */
bool confirmCommand()
{
    // Nothing is changed here: the field is checked according to the command type and then shown
    // to the user for confirmation.
    const DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    const std::wstring                        field = fromField(c.cCommandFileA);
    const std::vector<TChar>                  fieldT = batchrun::tcharOf(field.c_str());
    std::wstring                              text;
    switch (c.iCommandType)
    {
    case 0:
        // The text must be numeric and its value not zero, so '0.0' is refused although it is a
        // number.
        if (!qxStringMatch_isNumeric(fieldT.data(), true, true, false) || std::wcstod(field.c_str(), nullptr) == 0)
            return refuse(L"You must enter a valid number greater than zero in the Drawing Scale text-field.");
        text = formatted(L"This will set the active drawing scale of all design files in the list-box with the "
                         L"scale: '%ls'",
                         field.c_str());
        break;
    case 1:
        text = L"This will delete the active drawing scale setting in all design files in the list-box.";
        break;
    case 2:
        // Just an empty field is refused here; the single scales are not looked at.
        if (field.empty())
            return refuse(L"You must enter one or more numbers greater than zero in the Multi-scale text-field.");
        text = formatted(L"This will set the active multi-scale of all design files in the list-box with the "
                         L"scales: '%ls'",
                         field.c_str());
        break;
    case 3:
        text = L"This will delete the active multi-scale of all design files in the list-box.";
        break;
    case 4:
        if (field.empty())
            return refuse(L"You must enter one or more feature tables to brand the design files with.");
        // The store behind the tables depends on the login, so the box names either the discipline
        // or the database.
        if (gSettings.login.Type == STORAGE_MODE_DICTIONARY)
            text = formatted(L"This will brand all design files in the list-box with the following settings:\n\n "
                             L"Discipline: '%ls'\n\n Feature tables: '%ls'",
                             fromField(gSettings.login.Discipline).c_str(), field.c_str());
        else
            text = formatted(L"This will brand all design files in the list-box with the following settings:\n\n "
                             L"Database: '%ls'\n\n Feature tables: '%ls'",
                             fromField(gSettings.login.cDatabaseNameA).c_str(), field.c_str());
        break;
    case 5:
        text = L"This will unbrand all design files in the list-box.";
        break;
    case 6:
        if (field.empty())
            return refuse(L"You must enter a valid key-in in the text-field.");
        text = formatted(L"This will execute a key-in on every design file in the list-box. The key-in to execute "
                         L"is:\n\n '%ls'",
                         field.c_str());
        break;
    case 7:
    {
        /* a name holding a quote cannot be quoted again for the host's "@" key-in */
        const std::wstring       file = unquoted(field);
        const std::vector<TChar> fileT = batchrun::tcharOf(file.c_str());
        // The file is looked for without its outer quotes, but the confirmation shows the field as
        // it was typed.
        if (file.empty() || file.find(L'"') != std::wstring::npos || !qxFile_exists(fileT.data()))
            return refuse(L"You must enter a valid key-in file in the text-field.");
        text = formatted(L"This will execute a key-in file on every design file in the list-box. The key-in file "
                         L"to execute is:\n\n '%ls'",
                         field.c_str());
        break;
    }
    case 8:
        // A test of the form alone: the parts of the specification are not asked for, hence the
        // null pointers.
        if (field.empty() || mdlVBA_parseMacroSpecification(field.c_str(), nullptr, nullptr, nullptr, nullptr) != SUCCESS)
            return refuse(L"You must enter a valid VBA macro in the text-field. The correct format for a macro "
                          L"is:\n\n [ProjectName]ModuleName.MacroName Arguments\n\nwhere 'ProjectName', "
                          L"'ModuleName' and 'Arguments' are all optional. Examples include:\n\nMyMacro\n"
                          L"[MyProject]MyModule.MyMacro");
        text = formatted(L"This will execute a VBA Macro on every design file in the list-box. The VBA macro to "
                         L"execute is:\n\n '%ls'",
                         field.c_str());
        break;
#if defined(QM_HOST_V8I)
    // Exists in builds for the V8i host; elsewhere type 9 ends in the default branch.
    case 9:
        if (field.empty() || mdlBasic_getMacroInfo(field.c_str(), nullptr) != SUCCESS)
            return refuse(L"You must enter a valid MicroStation BASIC macro in the text-field. The correct format "
                          L"for a BASIC macro is:\n\n MacroName\nor\n DriveName:\\DirectoryName\\FileName.BAS");
        text = formatted(L"This will execute a MicroStation BASIC Macro on every design file in the list-box. The "
                         L"BASIC macro to execute is:\n\n '%ls'",
                         field.c_str());
        break;
#endif
    default:
        // An unknown type stops the command without a box.
        return false;
    }
    return qxDialog_openMessageBox(BOX_QUESTION, text.c_str(), ICON_QUESTION) == ACTIONBUTTON_OK;
}

/* The Report dialog's page shown now; without the dialog the page last shown. */
Int32 activePage()
{
    MSDialog* db = mdlDialog_find(REPORTDIALOG_ID, nullptr);
    if (DialogItem* tabs = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, REPORTDIALOG_ITEM_Tabs, 0) : nullptr)
    {
        MSValueDescr value{};
        int          format = 0;
        int          index = 0;
        // The format tells which member of the union was filled. If the value cannot be read, the
        // index stays 0 and the first page is taken.
        if (mdlDialog_itemGetValue(&format, &value, nullptr, db, tabs->itemIndex, 0) == SUCCESS)
            index = format == FMT_LONG ? value.value.lVal : int(value.value.i64Val);
        // The tab gives a position, while the callers compare page ids, so the position is looked
        // up in the page list.
        if (DialogItem* page = mdlDialog_tabPageListGetPageByIndex(tabs->rawItemP, index))
            return page->id;
    }
    return gSettings.dialog.batchProcess.iLastTabPage;
}

/* Native storage: the run's documents (the design table's, and the search tables' on the
   Search/Replace page) saved beside the stored report's files for the commit, and freed;
   the files of the tables the run does not fill go at the commit, as their tables do in
   a database. False, with an ERROR naming the table, when a document could not be saved. */
bool saveDocuments(const wchar_t* report, bool searchPage)
{
    bool saved = true;
    // Each table kind is one bit, so the loop shifts from one kind to the next and relies on all
    // kinds in the range being neighbouring bits.
    for (int kind = REPORT_TABLE_AllErrors; kind <= REPORT_TABLE_MatchSummary; kind <<= 1)
    {
        wchar_t    table[REPORT_TABLE_NAME_SIZE];
        const bool filled = kind == REPORT_TABLE_Design ||
                            (searchPage && (kind == REPORT_TABLE_SearchReplace || kind == REPORT_TABLE_MatchList ||
                                            kind == REPORT_TABLE_MatchSummary));
        // After the first failure the remaining kinds are passed over, as run() then abandons the
        // staging and none of the files would be kept.
        if (!saved || report_getReportName(table, report, kind) != QX_SUCCESS)
            continue;
        if (!filled)
        {
            // The removal waits for the commit, so an abandoned run leaves the earlier report's
            // files in place.
            reportXml_removeAtCommit(table);
            continue;
        }
        CXmlDom**  dom = nullptr;
        CXmlNode** root = nullptr;
        CXmlNode** allRows = nullptr;
        // A kind without a document is not an error: nothing is written for it and the loop goes
        // on.
        if (reportXml_getDomRefAndRootNode(kind, &dom, &root, &allRows) == QX_SUCCESS && *dom &&
            reportXml_exportFile(table, *dom, false) != QX_SUCCESS)
        {
            errorMsg_logInfoV(TEXT("ERROR: The report '%ls' could not be stored: its file of table '%ls' could not ")
                              TEXT("be written. The earlier report was kept."),
                              report, table);
            saved = false;
        }
        reportXMl_destroyDomRefAndRootNode(kind);
    }
    return saved;
}

/* Steps 9 and 10 inside the undo group: QX_SUCCESS when every drawing was done and the
   report stored, or the import placed its texts (a cancelled run counts as done). */
int run(bool searchPage)
{
    DICTIONARY_SETTINGS_BATCH_COMMANDS& c = gSettings.dialog.batchProcess.commands;
    DICTIONARY_SETTINGS_REPORT&         report = gSettings.dialog.report;
    const std::wstring                  database = fromField(report.cDatabaseNameA);
    const std::wstring                  fileDsnDirs = wideOf(gSettings.config.cFileDsnDirP);
    const std::wstring                  reportDsnDirs = wideOf(gSettings.config.cReportFileDsnDirP);
    ScanStatisticsS                     statistics{};
    scan_clearStats(&statistics);

    // An import makes no report, so it returns before the name is checked, the staging begun or
    // any projects loaded.
    if (searchPage && c.iSearchForAction == 6)
    {
        const int imported = batch_importBilingualText(fromField(c.cInputFileA).c_str(), database.c_str(),
                                                       fileDsnDirs.c_str(), &statistics);
        scan_showStats(&statistics, false);
        return imported == QX_SUCCESS ? QX_SUCCESS : QX_ERROR;
    }

    // A working copy as long as the settings field, because batch_processPrepare edits the name in
    // place.
    WChar reportName[std::size(report.cReportNameA)];
    qxData_wideFromCp1252Field(reportName, std::size(reportName), report.cReportNameA, sizeof report.cReportNameA);
    const int prepared = batch_processPrepare(batchrun::loadedTables().c_str(), reportName, database.c_str(),
                                              fileDsnDirs.c_str(), reportDsnDirs.c_str());
    // Written back even when the preparation refused, so the settings hold the converted or
    // shortened name.
    qxData_textToCp1252Field(report.cReportNameA, sizeof report.cReportNameA,
                             batchrun::tcharOf(reportName).data());
    if (prepared != ACTIONBUTTON_OK)
    {
        // Stopping at this point counts as done, not as a failure. Staging has not begun yet, so
        // there is nothing to abandon.
        batch_cleanup();
        return QX_SUCCESS;
    }

    /* the earlier run's tables or files stay whole until this run's are stored */
    const bool staged = report.iType == 0;
    const bool filesStaged = report.iType == 1;
    // Begun before the tables are created, so that creating them does not touch the earlier
    // report.
    if (staged)
        report_beginTableStaging(reportName);
    else if (filesStaged)
        reportXml_beginStaging(reportName);
    // The failed table is asked for after the run, so a failure left from an earlier run would
    // otherwise keep this report from being stored.
    reportLog_clearFailures();
    wchar_t            date[BATCH_ACTION_DATE_SIZE] = L"";
    std::wstring       userReport = fromField(report.cUserReportNameA);
    const bool         exporting = searchPage && c.iReplaceWithAction == 7;
    const std::wstring output = fromField(c.cOutputFileA);
    if (batch_createReportTables(reportName, date, false, false, false, false, searchPage, searchPage, searchPage,
                                 false) != QX_SUCCESS)
    {
        /* a report that could not be made keeps its index entry; a cancelled overwrite
           has said all there is to say */
        const std::wstring why = batch_reportTablesFailure();
        if (!why.empty())
            errorMsg_logMessageV(BOX_WARNING, ICON_CRITICAL, true,
                                 TEXT("ERROR: The report '%ls' (%ls) was not created: %ls."), userReport.c_str(),
                                 reportName, why.c_str());
        // Each way out after staging has begun must end it; this early one does so for whichever
        // kind was started.
        if (staged)
            report_abandonTableStaging();
        if (filesStaged)
            reportXml_abandonStaging();
        batch_cleanup();
        return QX_ERROR;
    }
    /* a drawing that failed fails the run, and the report of the run counts it */
    int processed = QX_SUCCESS;
    {
        int errors = 0, passed = 0, conformed = 0, failed = 0, third = 0;
        // The null list makes batch_process take the report's own list, and null plot shapes leave
        // out the border search. The search and command flags are opposites, so exactly one of
        // them is set, and the report flag is false for both.
        processed = batch_process(reportName, userReport.c_str(), nullptr, nullptr, &errors, &passed, &conformed,
                                  &failed, &third, commandFunc_processModelsFunc, false, searchPage, !searchPage,
                                  c.iProcessReferenceFiles != 0, fromField(c.cInputFileA).c_str(),
                                  exporting ? output.c_str() : nullptr, &statistics);
        scan_showStats(&statistics, searchPage);
        // By now batch_process has closed the output file, so it can be opened for the workbook.
        if (exporting)
            commandFunc_openXLSFileFromSeed(output.c_str(),
                                            fromField(gSettings.config.cBilingualTextTemplateFileA).c_str());
    }
    std::wstring user = report_currentUserName();
    // The chain below stops at the first failure. The information on the report is thus written
    // just when no document failed and no table lost rows.
    int          stored = QX_SUCCESS;
    /* a report missing rows is not stored over the earlier one */
    if (filesStaged && !saveDocuments(reportName, searchPage))
        stored = QX_ERROR;
    else if (const wchar_t* lost = staged ? reportLog_failedTable() : nullptr)
    {
        errorMsg_logInfoV(TEXT("ERROR: The report '%ls' could not be stored: rows of table '%ls' could not be ")
                          TEXT("written. The earlier report was kept."),
                          reportName, lost);
        stored = QX_ERROR;
    }
    else if (report_updateInfoTable(reportName, userReport.data(), date, user.data(),
                                    statistics.counts[SCAN_STAT_ERRORS],
                                    statistics.counts[SCAN_STAT_IMPORTED] + statistics.counts[SCAN_STAT_EXPORTED]) !=
             QX_SUCCESS)
    {
        errorMsg_logInfoV(TEXT("ERROR: The information of report '%ls' could not be written."), reportName);
        stored = QX_ERROR;
    }
    /* a run that did not commit its tables leaves none of them */
    if (staged)
        report_abandonTableStaging();
    /* a report that could not be stored whole keeps the earlier report's files */
    if (filesStaged)
    {
        // The commit can fail too, so its result becomes the result of storing.
        if (stored == QX_SUCCESS)
            stored = reportXml_commitStaging();
        else
            reportXml_abandonStaging();
    }
    batch_cleanup();
    // Two separate outcomes meet here: a failed drawing gives an error even when its report was
    // stored.
    return processed == QX_SUCCESS ? stored : QX_ERROR;
}

} // namespace batchcommand

// Checks the right, finds the page, asks for confirmation and then runs. A missing right, another
// page and a declined box all return QX_SUCCESS, so QX_ERROR always comes from the run itself.
int batch_process_command(void)
{
    using namespace batchcommand;
    if (!(gSettings.currentUser.iRights & USERS_RIGHT_Report))
    {
        errorMsg_noPrivilege(TEXT("Create Reports"));
        return QX_SUCCESS;
    }
    const Int32 page = activePage();
    if (page != REPORTDIALOG_PAGE_Batch && page != REPORTDIALOG_PAGE_Replace)
        return QX_SUCCESS;
    // From here on one flag separates the two pages: it picks the confirmation and goes to run()
    // to choose between search and command.
    const bool searchPage = page == REPORTDIALOG_PAGE_Replace;
    if (!(searchPage ? confirmSearchReplace() : confirmCommand()))
        return QX_SUCCESS;

    // The marks and the group enclose the whole run, so its changes are grouped for undo and kept
    // apart from what the user does before and after. run() reports failures by its return value,
    // so the group is closed after a failed run as well.
    mdlUndo_mark();
    mdlUndo_startGroup();
    const int status = run(searchPage);
    mdlUndo_endGroup();
    mdlUndo_mark();
    return status;
}

void cmd_quillmarsh_batch_process(const MSWChar* /*unparsed*/)
{
    // The key-in takes no arguments, and the status is dropped because the messages have been
    // shown by then.
    batch_process_command();
}
