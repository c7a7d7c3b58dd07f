/* The host's event callbacks other than the element write and the unload: design files,
   models, levels, references, fence, colour map, workspace, undo, change tracking and the
   input monitor, with the fence items of the Conform dialog. */
#include <cstring>
#include <cwchar>
#include "branding.h"
#include "comLog.h"
#include "conformEngine.h"
#include "conformDialog.h"
#include "conformOptions.h"
#include "certify.h"
#include "dialog.h"
#include "dialogClose.h"
#include "draftFeature.h"
#include "draftState.h"
#include "featureActiveSettings.h"
#include "featureDraftChain.h"
#include "comSymbRead.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialogAccess.h"
#include "ftm.h"
#include "fteSymbologyPickers.h"
#include "colourTable.h"
#include "comSymbCellCache.h"
#include "mainHooks.h"
#include "menu.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCallbacks.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlFence.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "newHisto.h"
#include "qxConfig.h"
#include "qxDgnFile.h"
#include "qxDialogMsgBox.h"
#include "mdlFile.h"
#include <string>
#include <vector>
#include "featureRecord.h"
#include "mdlLevel.h"
#include "msConfiguration.h"
#include "report.h"
#include "reportDialog.h"
#include "reportRun.h"
#include "viewRep.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "qxMath.h"
#include "qxStringAsList.h"
#include "qxTChar.h"
#include "settingsXml.h"
#include "standard.h"
#include "toolsDrawingScale.h"
#include "toolsFence.h"
#include "toolsServices.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "winCrt.h"

#define DIALOGID_Report        32
#define DIALOGID_ViewReport    36
#define DIALOGID_ConformOptions 38

#define ITEMID_UseFence  35361
#define ITEMID_FenceMode 37074

// These command numbers go to the host through queue(), so the work behind them starts from the
// host's command queue and not inside the callback that asked for it.
#define CMD_HOST_FENCE_TOGGLE      0x030B000000000000ULL
#define CMD_TOOLS_REORDERWINDOWS   0x03111A0000000000ULL
#define CMD_DRAWINGSCALE_SAVE      0x03111C0100000000ULL
#define CMD_DRAWINGSCALE_DELETE    0x03111C0200000000ULL
#define CMD_DATABASE_CONNECT       0x0314010000000000ULL
#define CMD_DATABASE_DISCONNECT    0x0314020000000000ULL
#define CMD_DATABASE_AUTOLOGIN     0x0314090000000000ULL
#define CMD_CONFORM_COLOURTABLE    0x03181A0000000000ULL
#define CMD_SETTINGS_DRAWINGSCALE  0x0319030000000000ULL
#define CMD_WATERMARK_UPDATEALL    0x031E080000000000ULL

// Used when an undo compares the scale in use with the scale of the model, so that rounding
// differences do not trigger a new conform initialisation.
#define SCALE_TOLERANCE 0.01

// Puts a command in the host's queue instead of running it. Code after a call must not count on
// the command's effect, and where two commands are queued in a row their order is the order in
// which they are meant to take effect.
static void queue(UInt64 command)
{
    mdlDialog_cmdNumberQueue(true, command, nullptr, nullptr);
}

// The host finds a dialog by id only while it is open, so a null result means closed. Callers use
// this to skip work on dialogs that nobody is looking at.
static bool isOpen(Int32 dialogId)
{
    return mdlDialog_find(dialogId, nullptr) != nullptr;
}

static void refreshViewReport()
{
    if (isOpen(DIALOGID_ViewReport))
        viewRep_updateAllIcons();
}

static void refreshScanAreaItems()
{
    if (MSDialog* db = mdlDialog_find(DIALOGID_ConformOptions, nullptr))
        conformDialog_updateScanAreaItems(db);
}

// Copies the host's 256 colours of the active model into the settings. If the host cannot supply a
// table, the function returns false before the first write, so the earlier colours stay whole and
// are never half replaced.
bool mainHooks_readColourTable()
{
    RgbColorDef table[256];
    if (mdlColor_getColorTable(table, mdlModelRef_getActive()) != SUCCESS)
        return false;
    // A colour's index is not used directly as its place in the kept table;
    // mainSettings_colourTablePosition gives the place. Whatever reads gSettings.colourTable has
    // to apply the same mapping or it will pick up the wrong colour.
    for (unsigned colour = 0; colour < 256; ++colour)
        gSettings.colourTable[mainSettings_colourTablePosition(colour)] = table[colour];
    return true;
}

static void deriveWatermarkCross()
{
    watermark_setCrossSymbology(gSettings.config.cWatermarkCrossP, gSettings.config.bCheckShapesAsLinear != 0);
}

// True while a report run is opening and checking files. The callbacks here test it to leave out
// menus, prompts and dialog refreshes during a run, and to decide whether the job's tables may
// stand in for a missing brand.
static bool reportGenerating()
{
    return gSettings.dialog.report.bGenerating;
}

/* ---- the design file and the model ---- */

/* What belongs to the file being closed. */
static void resetForClosedFile()
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // A handle of zero means that no timer is set. The handle is cleared after the cancel, so a
    // second close finds nothing to cancel and no later code can cancel a timer that is already
    // gone.
    if (conform.iTimerHandle)
    {
        mdlSystem_cancelTimer(conform.iTimerHandle);
        conform.iTimerHandle = 0;
    }
    // The position in the conform run, the draft state, the transient watermark and the border
    // areas all refer to elements of the file that is closing. Keeping any of them would let the
    // next file be worked on with the old file's positions.
    gSettings.conformRun.position = {};
    draft_state = {};
    if (watermark_transient)
        watermark_destroyTransientElmDescr(&watermark_transient);
    conform_dropBorderAreas();
}

static void rebuildLevelText()
{
    // The level description is kept as Windows-1252 bytes in a fixed field, while the host side
    // works with wide text, so it is converted out, rebuilt for the active model under the default
    // level mode, and converted back. If the rebuild returns a nonzero status, both the field and
    // the summary keep their earlier content.
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    MSWChar text[512], current[512];
    qxData_wideFromCp1252Field(current, 512, conform.cLevelDescrA, sizeof conform.cLevelDescrA);
    int selected = 0, total = 0;
    if (dialog_levelStringSetByMode(mdlModelRef_getActive(), text, conform.iDefaultLevelMode, current, 512, &selected,
                                    &total) == 0)
    {
        qxData_wideToCp1252Field(conform.cLevelDescrA, sizeof conform.cLevelDescrA, text);
        /* the summary is wanted whatever the status says */
        char* summary = gSettings.conformRun.cLevelSummaryA;
        // The selected and total counts come from the rebuild just above, so the summary has to be
        // made after it and from the description as newly stored.
        qxLevel_getUserSummaryString(summary, conform.cLevelDescrA, sizeof gSettings.conformRun.cLevelSummaryA,
                                     selected, total);
    }
}

static void resyncEditorLevel()
{
    // Looks up the level named in the feature editor again in the active model, because a level id
    // is only good for its own model while the name carries over. Without an open editor there is
    // nothing to bring into line.
    if (!isOpen(FTEDIALOG_ID))
        return;
    LevelId level = 0;
    TChar t[512];
    MSWChar name[512];
    qxTChar_frommbs(t, symbologyDialog.required.cLevelNameA, 511);
    qxTChar_towcs(name, t, 511);
    bool found = mdlLevel_getIdFromName(&level, mdlModelRef_getActive(), LEVEL_NULL_ID, name) == SUCCESS;
    // A name the model does not have is passed on as a null pointer and not as id 0, so the
    // receiver can tell "no such level" from a real id.
    unsigned id = level;
    fteHooks_syncV8SymbologyByLevel(mdlModelRef_getActive(), found ? &id : nullptr, true);
}

/* The parts of a model change that are not the report's. */
static void refreshForNewModel()
{
    // Runs for a newly opened file or a newly activated model, but not in a report run, where
    // prompts and queued commands would get in the way of the batch. Menu and scale come first,
    // then watermarks, the colour table prompt and the report dialog.
    dialogMenu_updateQXPMainMenu();
    char multi[256] = "";
    double scale = 0;
    // A status of zero means that the model yielded a scale; anything else leads to the check
    // whether the user should be asked for one. The scale itself is not used here, only the
    // status.
    if (toolsDrawingScale_get(&scale, multi, gSettings.config.cBorderSheetsP, false, mdlModelRef_getActive()) != 0)
        toolsDrawingScale_checkForScalePrompt();
    // The count of active watermarks belongs to the model just left, so it restarts at zero before
    // an update for the new model is queued.
    watermark_numActive = 0;
    if (gSettings.graphicsMode)
    {
        // The block is set together with the queued update. If another model change arrives while
        // the block still stands, the test fails and no second update is queued behind the first.
        if (!watermark_checkWatermarkUpdateAllBlocked())
        {
            watermark_blockWatermarkUpdateAll();
            queue(CMD_WATERMARK_UPDATEALL);
        }
        const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
        // The colour table command is queued only if the prompt is switched on, the colour table
        // code is not itself switching models, not every table is allowed, and a non-empty list of
        // tables is configured. The test for a model switch keeps that code from triggering its
        // own prompt.
        if (config.bPromptColourTableOnFileOpen && !colourTable_isSwitchingModel() && !config.bAllowAnyColourTable &&
            config.cColourTablesP && config.cColourTablesP[0])
            queue(CMD_CONFORM_COLOURTABLE);
    }
    reportDialog_update();
    // A report locked to the active file follows the user to the new model, except during a
    // multi-file find, which changes models on its own account.
    if (gSettings.dialog.report.biLockActiveFile && !gSettings.dialog.tools.scan.biInMultiFind)
        report_replaceWithModel(mdlModelRef_getActive());
}

/* ---- the tables of a report run ---- */

static std::wstring fromField(const char* field, size_t size)
{
    // Turns a fixed Windows-1252 field into a wide string. The buffer has one element more than
    // the field has bytes and starts out zeroed, so a field filled to its last byte still ends in
    // a terminator: 32 bytes give 33 elements. The result stops at the first zero character.
    std::vector<WChar> wide(size + 1, 0);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), field, size);
    return wide.data();
}
// The size comes from sizeof, so the argument must be the character array itself. With a pointer,
// sizeof would give the size of the pointer and cut the text to a few characters.
#define FROM_FIELD(field) fromField(field, sizeof field)

// Formats one line and appends it to the log, opening and closing the log for each call so that no
// handle stays open between callbacks. The arguments go through a variable argument list, so a
// std::wstring has to be passed as c_str() to match %ls.
template <typename... Args>
static void logReport(const wchar_t* format, Args... args)
{
    wchar_t text[COMLOG_MAX_TEXT];
    std::swprintf(text, COMLOG_MAX_TEXT, format, args...);
    // Four units are reserved for each wide character, plus the terminator, because one character
    // can need several bytes in a multibyte build. A text of 10 characters gets 41 units, of which
    // 40 may be filled.
    std::vector<TChar> t(4 * std::wcslen(text) + 1, 0);
    qxTChar_fromwcs(t.data(), text, t.size() - 1);
    FILE* log = comLog_openLogFile(0, nullptr);
    comLog_print(log, TEXT("%s\n"), t.data());
    comLog_closeLogFile(&log);
}

// The name to show in log lines. A change of model brings no file name, so a null or empty
// argument falls back on the file of the active model.
static std::wstring designName(const MSWChar* fileName)
{
    if (fileName && fileName[0])
        return fileName;
    MSWChar name[MAXFILELENGTH] = L"";
    mdlModelRef_getFileName(mdlModelRef_getActive(), name, MAXFILELENGTH);
    return name;
}

static bool databaseStore(Int32 kind)
{
    return kind == STORAGE_MODE_DATABASE;
}

/* the login's store as the logs name it */
static std::wstring loginStoreName()
{
    // The login keeps the database name and the discipline in separate fields, and Type decides
    // which of them counts. Reading the other one would name a store that is not in use.
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    return databaseStore(login.Type) ? FROM_FIELD(login.cDatabaseNameA) : FROM_FIELD(login.Discipline);
}

static const wchar_t* storeWord(Int32 kind)
{
    return databaseStore(kind) ? L"database" : L"discipline";
}

static void logNoBranding(const std::wstring& design)
{
    // Chooses its message by the list of loaded tables, so it has to be called after any attempt
    // to load the job's tables. Called earlier, it would name the tables of the previous design.
    std::wstring loaded = FROM_FIELD(gSettings.dialog.feature.cLastShortNameListA);
    if (loaded.empty())
        logReport(L"No branding on design '%ls' and no active feature tables have been loaded or defined in this Report "
                  L"Job file.",
                  design.c_str());
    else
        logReport(L"No branding on design '%ls'. Using last defined tables '%ls' from %ls '%ls'", design.c_str(),
                  loaded.c_str(), storeWord(gSettings.login.Type), loginStoreName().c_str());
}

/* The job's tables from its store; on success they are the loaded tables. */
static void loadJobTables()
{
    // Imports the job's table list into the feature forest and the table list. A job without
    // tables returns at once and leaves the login and the loaded tables as they were.
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    std::wstring tables = FROM_FIELD(job.cFeatureTablesA);
    if (tables.empty())
        return;
    std::wstring store = FROM_FIELD(job.cStoreNameA);
    bool database = databaseStore(job.iStoreKind);
    gSettings.login.Type = job.iStoreKind;
    // Exactly one of the two store names is passed, and the other is null: the database for a
    // database store, the discipline for a dictionary store.
    if (featureTable_importTableFromList(&gSettings.featureForest, &gSettings.tableList, job.cFeatureTablesA,
                                         database ? store.c_str() : nullptr, database ? nullptr : store.c_str(),
                                         gSettings.iNonGraphical, true) != QX_SUCCESS)
    {
        logReport(L"WARNING: One or more tables failed to load from feature table list: '%ls'", tables.c_str());
        return;
    }
    // The list of loaded tables is replaced only after a successful import, because other code
    // takes it as the record of what is loaded. After a failure it still holds its earlier value.
    DICTIONARY_SETTINGS_FEATURE& feature = gSettings.dialog.feature;
    std::snprintf(feature.cLastShortNameListA, sizeof feature.cLastShortNameListA, "%s", job.cFeatureTablesA);
}

static void warnNoJobTables(const std::wstring& design)
{
    logReport(L"WARNING: No tables defined in Report Job file and no branding present in the design file: '%ls'. No "
              L"features will be defined for checking.",
              design.c_str());
}

/* The brand gave no tables: the job's, as the job defined them. */
static void restoreJobTables(const std::wstring& design)
{
    // Used when a brand was read but left no tables loaded. A job that has no tables either gets a
    // warning, since the check would then run without features; otherwise the job's list is
    // imported from the job's store.
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    if (!job.cFeatureTablesA[0])
    {
        warnNoJobTables(design);
        return;
    }
    logReport(L"Restoring feature tables defined by the report job: '%ls' for design file '%ls'",
              FROM_FIELD(job.cFeatureTablesA).c_str(), design.c_str());
    loadJobTables();
}

/* The job's standard and store become the login's. */
static void switchToJobStore()
{
    // Prepares the login for the job's tables and clears the list of loaded tables whenever the
    // store really changes. The caller compares that list with the job's, so an emptied list
    // forces a load, while an untouched one may let the caller skip it.
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    DICTIONARY_SETTINGS_FEATURE& feature = gSettings.dialog.feature;
    std::wstring standard = FROM_FIELD(job.cStandardNameA);
    // An empty standard in the job means "keep the current one". The comparison ignores case, so a
    // difference in capitals alone does not cause a switch.
    if (!standard.empty() && _stricmp(job.cStandardNameA, login.cStandardA) != 0)
    {
        if (gSettings.iNonGraphical)
            logReport(L"Report job is switching current standard to '%ls'.", standard.c_str());
        standard_setActive(standard.c_str());
    }
    std::wstring store = FROM_FIELD(job.cStoreNameA);
    if (databaseStore(job.iStoreKind))
    {
        // When the job's database is already active, the function returns before the list of
        // loaded tables is cleared, which lets the caller recognise tables it need not load again.
        if (qxDB_isDBActive(store.c_str()))
            return;
        login.Type = STORAGE_MODE_DATABASE;
        feature.cLastShortNameListA[0] = 0;
        std::strcpy(login.cDatabaseNameA, job.cStoreNameA);
        logReport(L"Switching to feature table database: '%ls'", store.c_str());
        // The search path stays empty when no DSN folder is configured, and the database is then
        // attached with that empty path. A failed attach is logged and the run goes on.
        std::wstring searchPath;
        if (const TChar* folders = gSettings.config.cFileDsnDirP)
        {
            std::vector<WChar> wide(4 * qxTChar_strlen(folders) + 1, 0);
            qxTChar_towcs(wide.data(), folders, wide.size() - 1);
            searchPath = wide.data();
        }
        if (qxDB_attachDatabase(store.c_str(), searchPath.c_str()) != QX_SUCCESS)
            logReport(L"Connection to database '%ls' failed.", store.c_str());
        return;
    }
    login.Type = STORAGE_MODE_DICTIONARY;
    // The same discipline keeps the list of loaded tables; a different one clears it, because
    // equally named tables of another discipline may have other content.
    if (std::strcmp(login.Discipline, job.cStoreNameA) != 0)
    {
        std::strcpy(login.Discipline, job.cStoreNameA);
        feature.cLastShortNameListA[0] = 0;
    }
}

/* The design has no brand that could be applied: the job's tables, unless already loaded. */
static void jobTablesForUnbranded(const std::wstring& design)
{
    // Falls back on the job's tables for a design without a usable brand. Without tables in the
    // job nothing is switched, so whatever was loaded last stays in force, and a non-graphical run
    // says so in the log.
    const DICTIONARY_SETTINGS_REPORTJOB& job = gSettings.reportJob;
    if (!job.cFeatureTablesA[0])
    {
        if (gSettings.iNonGraphical)
            logNoBranding(design);
        return;
    }
    switchToJobStore();
    // Only an interactive run may keep tables that already match the job's list. A non-graphical
    // run loads them again for every unbranded design, so an earlier design's tables cannot carry
    // over by name alone.
    bool loaded = !gSettings.iNonGraphical && qxStringAsList_matchA(gSettings.dialog.feature.cLastShortNameListA,
                                                                    job.cFeatureTablesA, ",", " \t", true, false);
    if (!loaded)
    {
        if (gSettings.iNonGraphical)
            logReport(L"Loading feature tables '%ls' from discipline '%ls' from Report Job file for design file: '%ls'",
                      FROM_FIELD(job.cFeatureTablesA).c_str(), FROM_FIELD(job.cStoreNameA).c_str(), design.c_str());
        loadJobTables();
    }
    if (gSettings.iNonGraphical)
    {
        logNoBranding(design);
        return;
    }
    // Tables may have been replaced under an open feature editor, so its items are synchronised,
    // and the report options are refreshed to show the same state.
    if (MSDialog* editor = fteDialog_getDBP())
        mdlDialog_itemsSynch(editor);
    reportOpts_updateDialog();
}

/* The brand was applied: the tables it loaded, else the job's. */
static void jobTablesForBranded(const std::wstring& design)
{
    // The brand's own load has filled the list of loaded tables by now, so an empty list means
    // that the brand named tables which did not arrive. The job's tables then take their place;
    // otherwise the branded tables stand, and a non-graphical run logs them.
    std::wstring loaded = FROM_FIELD(gSettings.dialog.feature.cLastShortNameListA);
    const wchar_t* store = storeWord(gSettings.login.Type);
    if (loaded.empty())
    {
        logReport(L"Couldn't load branded tables from %ls '%ls', for design file: '%ls'", store,
                  loginStoreName().c_str(), design.c_str());
        restoreJobTables(design);
    }
    else if (gSettings.iNonGraphical)
        logReport(L"Loading branded tables '%ls' from %ls '%ls' for design '%ls'", loaded.c_str(), store,
                  loginStoreName().c_str(), design.c_str());
}

/* A certifying run brands the model with the tables it checks it against. */
static void rebrandWithLoadedTables()
{
    // The old brands are removed before the new one is written, so the model ends up with only the
    // currently loaded tables as its brand.
    const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
    ftm_unbrandAll();
    ftm_brandSelected(gSettings.tableList, FROM_FIELD(login.cStandardA).c_str(), FROM_FIELD(login.cDatabaseNameA).c_str(),
                      FROM_FIELD(login.Discipline).c_str(), !gSettings.iNonGraphical);
}

/* The tables of the new model: its brand, unless the editor is working on them or a report
   command loads them itself; a report run falls back on its job's tables. */
static void chooseTables(const MSWChar* fileName)
{
    // Leaves the loaded tables alone when the job asks for that, or when the feature editor is
    // open and the user may edit features. Loading a brand in that second case would replace the
    // tables being edited.
    if (gSettings.reportJob.bSkipTableLoading || (isOpen(FTEDIALOG_ID) && tools_allowFeatureEdit()))
        return;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    // The override needs the configuration, the report setting and a report context, which is a
    // running report or an open report dialog. With both settings on but no run and a closed
    // dialog, the value is false and the brand is loaded as usual.
    bool brandingOverridden = config.bBrandingOverride && gSettings.dialog.report.biBrandingOverride &&
                              (reportGenerating() || isOpen(DIALOGID_Report));
    if (config.bBrandingDisableAutoload || brandingOverridden)
    {
        if (gSettings.dialog.report.iCertify && config.bBrandingCertify)
            rebrandWithLoadedTables();
        return;
    }
    bool notAvailable = false;
    /* the brand's rename rules apply; what is missing is said when the tables are checked */
    int status = branding_loadFromModel(mdlModelRef_getActive(), false, true, false, &notAvailable);
    // Outside a report run the result of the brand is accepted as it is, loaded or not. Only a run
    // goes on to look for substitute tables in its job.
    if (!reportGenerating())
        return;
    if (status == QX_SUCCESS)
        jobTablesForBranded(designName(fileName));
    else
        jobTablesForUnbranded(designName(fileName));
}

// Common path for opening a file and for changing the active model. A close only resets state, a
// completed opening does the full refresh, and any other reason is ignored. The file name serves
// only the log lines and may be null.
void mainHooks_loadModelTables(const MSWChar* fileName, int reason)
{
    if (reason == SYSTEM_NEWFILE_CLOSE)
    {
        resetForClosedFile();
        return;
    }
    if (reason != SYSTEM_NEWFILE_COMPLETE)
        return;

    // Windows are closed and the old border areas dropped before anything is rebuilt, so no dialog
    // goes on showing values of the model just left.
    dialog_closeAllWindows(false, false);
    conform_dropBorderAreas();
    rebuildLevelText();
    conform_initialise(gSettings.dialog.feature.cLastShortNameListA);
    resyncEditorLevel();
    if (!reportGenerating())
        refreshForNewModel();
    deriveWatermarkCross();
    toolsDrawingScale_init();
    chooseTables(fileName);
    // A draft dialog exists only if the pointer is set. It is initialised after the tables have
    // been chosen, because it draws on features that the choice may have replaced.
    if (gSettings.dialog.draft.pDialog)
        draft_initialise();
    mainHooks_readColourTable();
    refreshViewReport();
    // The reordering is queued, so it takes place once the dialogs touched above have reached
    // their final state.
    if (gSettings.config.bToolsReorderAllWindows)
        queue(CMD_TOOLS_REORDERWINDOWS);
}

/* ---- the product's DGN library ---- */

#define DGNLIB_NAME        L"Quillmarsh.dgnlib"
// The path keeps its variable unexpanded. This form is written to the user configuration, so the
// entry stays right if the server directory moves; only the search for the library uses the
// expanded form.
#define DGNLIB_PATH        L"$(QUILLMARSH_SERVER_DIR)/DgnLibs/Quillmarsh.dgnlib"
#define DGNLIB_LIST_VAR    L"MS_GUIDGNLIBLIST"
#define USER_CFG_VAR       L"_USTN_USERCFG"
#define CMD_RUN_PROGRAM    0x0306000000000000ULL
// The values follow the order of the radio buttons in the prompt: 0 ignores the matter, 1 adds the
// library and 2 opens the configuration file. The choice starts at 0, so an OK without a selection
// changes nothing.
#define DGNLIB_CHOICE_ADD  1
#define DGNLIB_CHOICE_OPEN 2

#define DGNLIB_NOT_DEFINED                                                                                            \
    L"WARNING: The location of the 'Quillmarsh.dgnlib' file is not currently defined in the MicroStation "           \
    L"configuration variable 'MS_GUIDGNLIBLIST'."
#define DGNLIB_NO_RIBBON L"Without this file, the Quillmarsh ribbon will not appear."

// Leaves the caller's string untouched when the variable is not defined, so the returned flag and
// not an empty string tells that it is missing.
static bool readVariable(std::wstring* value, const MSWChar* name)
{
    WString text;
    if (mdlSystem_getCfgVar(&text, name) != SUCCESS)
        return false;
    *value = text.c_str();
    return true;
}

/* The library found: the user chooses to add it to the user configuration or to review it. */
static void offerToAddLibrary(const std::wstring& oldList)
{
    std::wstring message = std::wstring(DGNLIB_NOT_DEFINED) + L"\n\n" + DGNLIB_NO_RIBBON + L"\n\n" +
                           L"Do you wish to rewrite the user configuration file to automatically include this file?";
    Int32 choice = 0, doNotShow = gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt;
    int answer = qxDialogMsgBox_radioOKCancel(
        &choice, &doNotShow, L"Quillmarsh", message.c_str(), L"Ignore this for now",
        L"Add Quillmarsh.dgnlib to the active User Configuration File automatically (restart required)",
        L"Open the active User Configuration File for manual review", nullptr, L"Do not show me again.", 0);
    // The tick for not showing the prompt again is stored before the answer is examined, so it
    // also counts when the user presses Cancel.
    gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt = doNotShow;
    std::wstring userCfg;
    if (answer != ACTIONBUTTON_OK || !readVariable(&userCfg, USER_CFG_VAR))
        return;
    // The library is appended to the existing list, so the user's own entries remain. A list of
    // "a.dgnlib" becomes "a.dgnlib;$(QUILLMARSH_SERVER_DIR)/DgnLibs/Quillmarsh.dgnlib".
    if (choice == DGNLIB_CHOICE_ADD)
        mdlSystem_rewriteCfgVarFile(userCfg.c_str(), DGNLIB_LIST_VAR, (oldList + L";" + DGNLIB_PATH).c_str());
    else if (choice == DGNLIB_CHOICE_OPEN)
        mdlDialog_cmdNumberQueue(true, CMD_RUN_PROGRAM, (L"\"" + userCfg + L"\"").c_str(), nullptr);
}

/* The library is not where it should be: the user is told where to look. */
static void reportMissingLibrary(const std::wstring& expanded)
{
    WChar text[4096];
    std::swprintf(text, 4096,
                  L"%ls\n"
                  L"This file is provided with Quillmarsh and usually located in the server path:\n '%ls'\n\nwhich "
                  L"currently expands to:\n '%ls'\n\n%ls\n\nPlease check that Quillmarsh has been installed and "
                  L"configured correctly.",
                  DGNLIB_NOT_DEFINED, DGNLIB_PATH, expanded.c_str(), DGNLIB_NO_RIBBON);
    // This prompt shares its switch with the offer to add the library, so declining one for good
    // silences both.
    Int32 doNotShow = gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt;
    qxDialogMsgBox_promptOKCancel(&doNotShow, L"Quillmarsh", text, L"Do not show me again.", nullptr, nullptr, 0);
    gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt = doNotShow;
}

/* Every opening offers the product's DGN library until it is configured or the user
   declines for good. */
static void offerDgnLibrary()
{
    // Ends quietly if either variable is undefined or the path cannot be expanded, since there is
    // then neither a list to extend nor a place to search. Otherwise the existence of the file
    // decides between the offer to add it and the message that it is missing.
    if (gSettings.dialog.prompts.disabled.iConnectDGNLIBPrompt || qxDgnFile_dgnLibExists(DGNLIB_NAME))
        return;
    std::wstring list, server;
    WString expanded;
    if (!readVariable(&list, DGNLIB_LIST_VAR) || !readVariable(&server, L"QUILLMARSH_SERVER_DIR") ||
        msMacro_expandMacroExpression(&expanded, DGNLIB_PATH, 1) != SUCCESS)
        return;
    WString found;
    if (mdlFile_find(&found, expanded.c_str(), nullptr, nullptr) == SUCCESS)
        offerToAddLibrary(list);
    else
        reportMissingLibrary(expanded.c_str());
}

// Handles each stage of opening and closing a file. Up to completion the watermark block is on,
// and it also makes mainHooks_modelChanged return early, so models activated during the opening do
// not load tables a first time before the completed stage does.
void mainHooks_newDesignFile(const MSWChar* fileName, int reason)
{
    comSymb_dropKeptLevelNames();   /* another file's levels, perhaps at the same addresses */
    if (reason != SYSTEM_NEWFILE_COMPLETE)
    {
        mainHooks_setBlockUpdateWatermarksFromHooks(true);
        mainHooks_loadModelTables(fileName, reason);
        return;
    }
    mainHooks_setBlockUpdateWatermarksFromHooks(false);
    char menuPath[MENU_PATH_CHARS] = "", templatePath[MENU_TEMPLATE_CHARS] = "";
    menu_getPath(menuPath, templatePath, "QUILLMARSH_MENU_FILE");
    // Menus and the library prompt are for a user at the screen. A report run opens file after
    // file and skips both.
    if (!reportGenerating())
    {
        menu_loadMenu(menuPath, templatePath, "QUILLMARSH_MENU_FILE");
        offerDgnLibrary();
    }
    // The tables have to be loaded before the mapping check, because the check works on the
    // feature forest that the load fills.
    mainHooks_loadModelTables(fileName, SYSTEM_NEWFILE_COMPLETE);
    featureTable_checkFeatureTableMapping(gSettings.featureForest, false, false, true, true, false, false,
                                          gSettings.graphicsMode, false);
}

void mainHooks_modelChanged(DgnModelRefP /*model*/, int changeType)
{
    // The kept names and index are dropped before any test, so they go even for changes that are
    // otherwise ignored or blocked. Stale entries would give wrong matches later without any
    // error.
    comSymb_dropKeptForestIndex();
    comSymb_dropKeptLevelNames();
    if (changeType != MODEL_CHANGE_ACTIVE || mainHooks_checkBlockUpdateWatermarksFromHooks())
        return;
    // A change of the active model is treated like a completed opening. The null file name makes
    // the log helpers ask the host for the name.
    mainHooks_loadModelTables(nullptr, SYSTEM_NEWFILE_COMPLETE);
    featureTable_checkFeatureTableMapping(gSettings.featureForest, false, false, true, true, false, false,
                                          gSettings.graphicsMode, false);
}

void mainHooks_levelChange(DgnModelRefP /*model*/, UInt32 /*levelId*/, int changeType)
{
    comSymb_dropKeptForestIndex();   /* a conform run's kept match lists know levels by name */
    comSymb_dropKeptLevelNames();    /* and the reader the names by id */
    comSymbMatch_beginLookupRound(); /* and a list scored again must not reuse its level facts */
    // Every kind of level change invalidates the caches above, but only an attribute change alters
    // what the open dialogs show, so the rest ends here.
    if (changeType != LEVEL_CHANGE_ATTRIBUTE)
        return;
    if (isOpen(FTEDIALOG_ID))
    {
        resyncEditorLevel();
        featureTable_initialise();
    }
    refreshViewReport();
}

/* ---- references ---- */

static bool isBorderSheet(DgnModelRefP model)
{
    return toolsDrawingScale_isBorderRefByModel(model, gSettings.config.cBorderSheetsP);
}

/* A question the user answers with OK. */
static bool askOk(const MSWChar* text)
{
    // Anything but OK counts as a refusal, including closing the box.
    return mdlDialog_openMessageBox(MSGBOX_OKCANCEL_13, text, MSGBOX_ICON_QUESTION) == ACTIONBUTTON_OK;
}

// Takes over the scale that the active model yields. If none is found, the current scale stays,
// since the zero used as a starting value must never be applied.
static void applyModelScale()
{
    char multi[256] = "";
    double scale = 0;
    if (toolsDrawingScale_get(&scale, multi, gSettings.config.cBorderSheetsP, false, mdlModelRef_getActive()) == 0)
        toolsDrawingScale_setScale(scale, true);
}

int mainHooks_refAttached(DgnModelRefP model)
{
    comSymb_dropKeptLevelNames();   /* an unknown level id may now name a reference's level */
    wchar_t text[1024];
    // Reading the description doubles as a test that the reference can be used. If it fails, only
    // the kept level names have been dropped.
    if (qxRefFile_getCMTStringParams(text, 1024, REFERENCE_DESCRIPTION, model) != 0)
        return 0;
    conform_dropBorderAreas();
    refreshScanAreaItems();
    if (!isBorderSheet(model))
        return 0;
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    // Asks only if the design file has a saved scale of its own that could now compete with the
    // attached border sheet. Deletion is queued ahead of the settings command, so the scale dialog
    // comes up after the saved scale is gone. The settings command follows whatever the answer.
    if (scale.DrawingScaleSource == 0 && scale.ScaleFromDgn > 0 && gSettings.config.bPromptRefAttached)
    {
        if (askOk(L"A standard border sheet has been attached. Do you wish to delete the saved scale for this "
                  L"design file?"))
            queue(CMD_DRAWINGSCALE_DELETE);
        queue(CMD_SETTINGS_DRAWINGSCALE);
    }
    // Runs immediately, before any command queued above, so the model's scale is applied at once
    // and the queued commands then work from it.
    applyModelScale();
    return 0;
}

int mainHooks_refDetached(DgnModelRefP model, const MSWChar* fileName)
{
    comSymb_dropKeptLevelNames();
    if (!fileName)
        return 0;
    conform_dropBorderAreas();
    refreshScanAreaItems();
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    // Detaching matters to the scale only if the scale in use came from a border sheet, which is
    // source 2 here. In all other cases the current scale stands.
    if (!isBorderSheet(model) || scale.DrawingScaleSource != 2)
        return 0;
    if (!gSettings.config.bPromptRefDetached)
    {
        toolsDrawingScale_init();
        return 0;
    }
    // With several scales in use there is no single value to save, so the question is left out:
    // the test comes first and short-circuits the message box.
    if (!scale.MultiScale && askOk(L"The standard border sheet has been detached. Do you wish to save the current "
                                   L"scale for this design file?"))
        queue(CMD_DRAWINGSCALE_SAVE);
    queue(CMD_SETTINGS_DRAWINGSCALE);
    return 0;
}

int mainHooks_refModified(DgnModelRefP /*oldAttachment*/, DgnModelRefP attachment)
{
    comSymb_dropKeptLevelNames();
    // A report run may touch references many times, so scale and dialogs are left alone during it.
    if (reportGenerating())
        return 0;
    conform_dropBorderAreas();
    if (gSettings.dialog.tools.drawingScale.DrawingScaleSource == 2 && gSettings.config.cBorderSheetsP)
    {
        // The configured list names border sheets as file and model together, so the attachment is
        // put into the form "sheet.dgn, Model" before the lookup. Two names of at most 1023
        // characters, the separator of 2 and the terminator need 2049 places, which fit in 2100.
        wchar_t file[1024] = L"", model[1024] = L"", name[2100];
        qxRefFile_getCMTStringParams(file, 1024, REFERENCE_FILENAME, attachment);
        qxRefFile_getCMTStringParams(model, 1024, REFERENCE_MODELNAME, attachment);
        std::swprintf(name, 2100, L"%ls, %ls", file, model);
        wchar_t list[4096];
        qxTChar_towcs(list, gSettings.config.cBorderSheetsP, 4095);
        if (qxDgnFile_isFileNameModelNameInList(name, list, 3))
        {
            if (gSettings.config.bPromptRefModified)
                queue(CMD_SETTINGS_DRAWINGSCALE);
            else
                applyModelScale();
        }
    }
    // Stands outside the scale test, because the scan area depends on the references even if no
    // border sheet is involved.
    if (MSDialog* db = mdlDialog_find(DIALOGID_ConformOptions, nullptr))
    {
        conformDialog_updateScanAreaItems(db);
        mdlDialog_itemsSynch(db);
    }
    return 0;
}

/* ---- fence ---- */

/* the product's open dialogs show the new fence mode */
static void synchOpenDialogs()
{
    for (Int32 id : {DIALOGID_ConformOptions, Int32(CONFORMDIALOG_ID), Int32(DIALOGID_Report)})
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            mdlDialog_itemsSynch(db);
}

// The border areas are dropped whether or not the fence hook is enabled; the toggle command is
// queued only when it is.
void mainHooks_systemFenceChanged()
{
    conform_dropBorderAreas();
    if (mainUtility_checkFenceHookEnabled())
        queue(CMD_HOST_FENCE_TOGGLE);
}

static void enableItem(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    // A dialog without the item is passed over in silence, which lets the same code serve dialogs
    // that hold only some of the fence items.
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// Brings the fence items into line with the host and returns whether a fence is defined. A null
// dialog is allowed and gives just that answer, without touching the settings.
bool mainHooks_findFenceButtons(MSDialog* db)
{
    bool fence = mdlFence_isDefined();
    if (!db)
        return fence;
    enableItem(db, RTYPE_ToggleButton, ITEMID_UseFence, fence);
    // The mode can be chosen only if a fence exists and its use is switched on. With a fence but
    // the toggle off, the toggle is enabled and the mode stays disabled.
    enableItem(db, RTYPE_OptionButton, ITEMID_FenceMode, fence && gSettings.dialog.conform.iClipFence);
    // The host's mode is copied into the settings before the items are synchronised, since the
    // synchronisation shows what the settings hold.
    gSettings.dialog.feature.iFenceMode = tools_getActiveFenceMode();
    mdlDialog_itemsSynch(db);
    return fence;
}

void mainHooks_toggleUseFence(DialogItemMessage* message)
{
    // Messages are claimed in advance, and the default branch gives the claim back, so the host
    // applies its own handling to all message types not listed. A new case therefore needs no line
    // of its own for this.
    message->msgUnderstood = true;
    DialogItem* item = message->dialogItemP;
    Int32 id = item ? item->id : 0;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_FOCUSIN:
        if (id == ITEMID_UseFence)
            dialog_displayFocusMLText(message->db,
                                      L"If ON, then Conform will restrict the scan area of the design file according "
                                      L"to the currently defined fence. This option is only available in 2D design "
                                      L"files.");
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The host also sends this message when the value stayed the same; initialising the
        // conform engine again for that would be wasted work.
        if (!message->u.stateChanged.reallyChanged)
            break;
        mainHooks_findFenceButtons(message->db);
        if (id == ITEMID_UseFence)
            conform_initialise(gSettings.dialog.feature.cLastShortNameListA);
        reportOpts_updateDialog();
        refreshScanAreaItems();
        break;
    case DITEM_MESSAGE_INIT:
        if (id == ITEMID_UseFence)
            mainHooks_findFenceButtons(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void mainHooks_toolsFenceMode(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_FOCUSIN:
        dialog_displayFocusMLText(message->db, L"Allows the user to choose the fence mode when restricting the scan "
                                               L"area of the design file by fence.");
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // The mode can be changed outside this dialog, so the host's value wins on
        // synchronisation. On a real change by the user the direction is reversed and the setting
        // is sent to the host.
        gSettings.dialog.feature.iFenceMode = tools_getActiveFenceMode();
        mdlDialog_itemsSynch(message->db);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (!message->u.stateChanged.reallyChanged)
            break;
        // The host gets the new mode first, then the open dialogs are synchronised, and the
        // conform engine starts afresh last. A dialog that reads the mode back from the host thus
        // finds the new one.
        tools_setActiveFenceMode(gSettings.dialog.feature.iFenceMode);
        synchOpenDialogs();
        conform_initialise(gSettings.dialog.feature.cLastShortNameListA);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* ---- colour map, workspace, undo ---- */

void mainHooks_colourTableChanged()
{
    // The active watermark settings are read first because the condition below tests them. An
    // update is queued only if instant updates are on, there are watermarks, and neither
    // certification nor an earlier update blocks it.
    watermarkRead_getActiveWMSettings();
    if (gSettings.config.bWatermarksInstantInvalidate && watermark_numActive > 0 && !certify_isWatermarkBlocked() &&
        !watermark_checkWatermarkUpdateAllBlocked() && watermark_activeSettings.designSettings)
        queue(CMD_WATERMARK_UPDATEALL);
    deriveWatermarkCross();
    mainHooks_readColourTable();
    refreshViewReport();
}

/* Replaces the kept name by the host's; true when it changed. */
static bool takeName(MSWChar* kept, const WString& now)
{
    // The kept buffer holds 256 characters. wcsncpy writes no terminator when the source fills the
    // count, so the last place is set to zero explicitly.
    if (std::wcscmp(kept, now.c_str()) == 0)
        return false;
    std::wcsncpy(kept, now.c_str(), 255);
    kept[255] = 0;
    return true;
}

static bool loggedIn()
{
    return gSettings.login.bDatabaseConnected || gSettings.login.bDisciplineLoggedIn;
}

void mainHooks_workspaceChanged()
{
    const MSWorkSpaceManager& workspaces = MSWorkSpaceManager::GetManager();
    bool changed = takeName(gSettings.workspaceName, workspaces.GetActiveWorkSpaceName());
    // takeName stands to the left of the || so that it runs in every case. In the opposite order,
    // a changed workspace would short-circuit it and leave the old workset name in place.
    changed = takeName(gSettings.worksetName, workspaces.GetActiveWorkSetName()) || changed;
    // The new names have been kept by now even when nobody is logged in, so a later event does not
    // report the same change again.
    if (!changed || !loggedIn())
        return;
    MSWChar path[1024];
    if (settingsXml_buildPath(path) == 0)
        main_loadSettingsFile(nullptr);
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    // A lock that the new workspace does not define is cleared, so the lock of the previous
    // workspace cannot linger. One byte less than the field is offered, which leaves room for the
    // terminator.
    if (qxConfig_getStringA("QUILLMARSH_LOCK_STANDARD_NAME", config.cLockStandardNameA,
                            sizeof config.cLockStandardNameA - 1) != 0)
        config.cLockStandardNameA[0] = 0;
    if (qxConfig_getStringA("QUILLMARSH_LOCK_DISCIPLINE_NAME", config.cLockDisciplineNameA,
                            sizeof config.cLockDisciplineNameA - 1) != 0)
        config.cLockDisciplineNameA[0] = 0;
    if (!config.cLockStandardNameA[0] && !config.cLockDisciplineNameA[0])
        return;
    // Both commands run later, the disconnect first. The login fields are overwritten straight
    // away, so the connect command finds the locked names in place.
    queue(CMD_DATABASE_DISCONNECT);
    if (config.cLockStandardNameA[0])
        std::strcpy(gSettings.login.cStandardA, config.cLockStandardNameA);
    if (config.cLockDisciplineNameA[0])
        std::strcpy(gSettings.login.Discipline, config.cLockDisciplineNameA);
    // The || binds more tightly than the conditional operator, so either automatic login or a
    // non-graphical session selects the automatic command, which suits a session where no one can
    // answer a login dialog.
    queue(gSettings.login.AutoLogin || gSettings.iNonGraphical ? CMD_DATABASE_AUTOLOGIN : CMD_DATABASE_CONNECT);
}

void mainHooks_undoCommand(bool /*isUndo*/)
{
    // Compares the scale in use with what the model yields after the undo, since an undo can bring
    // back or remove a stored scale without any other callback reporting it.
    double oldScale = 1.0;
    const wchar_t* multi = nullptr;
    comSymb_getActiveScale(&oldScale, &multi);
    // The text is copied before the model is read, so the comparison below does not depend on what
    // the pointer refers to by then.
    std::wstring oldMulti = multi ? multi : L"";
    bool hadMulti = multi != nullptr;

    /* a model without a scale of its own keeps the one it had */
    char newMulti[256] = "";
    // Starting from the old scale means that a lookup which finds nothing compares equal and
    // causes no initialisation.
    double newScale = oldScale;
    toolsDrawingScale_get(&newScale, newMulti, gSettings.config.cBorderSheetsP, false, mdlModelRef_getActive());
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    bool changed = scale.UseScale && !qxMath_compareDoubles(oldScale, newScale, SCALE_TOLERANCE);
    // The multiple scales are compared only if the plain scale has not already settled the matter
    // and several scales are or were in use. An empty new text counts as a change. Old "10,20"
    // against new "10,50" is a change; identical texts are not.
    if (!changed && (scale.MultiScale || hadMulti))
    {
        TChar t[256];
        wchar_t now[256];
        qxTChar_frommbs(t, newMulti, 255);
        qxTChar_towcs(now, t, 255);
        changed = !newMulti[0] || oldMulti != now;
    }
    if (changed)
        conform_initialise(nullptr);
    // The block set here makes further undo steps find it in place, so a quick series of them
    // queues one watermark update instead of one for each step.
    if (!mainHooks_checkBlockUpdateWatermarksFromHooks())
    {
        mainHooks_setBlockUpdateWatermarksFromHooks(true);
        queue(CMD_WATERMARK_UPDATEALL);
    }
    newHisto_closeDialog();
}

/* ---- change tracking and input ---- */

#define ELEMENT_PROPERTY_BYTE 40
#define ELEMENT_PROPERTY_SKIP 0x80

// Remembers the file position of the element last added and last modified, overall and for cells,
// linear elements and text. Deletions and other actions leave these records as they are.
void mainHooks_changeTrackChanged(MSElementDescr* newDscr, MSElementDescr* /*oldDscr*/, const ChangeTrackInfo* info,
                                  bool* /*cantBeUndone*/)
{
    if (!info || !newDscr)
        return;
    if (info->action != CHANGE_TRACK_ACTION_Add && info->action != CHANGE_TRACK_ACTION_Modify)
        return;
    MSElement* el = &newDscr->el;
    if (!qxSymb_elmIsSupported(el, false, 0, mdlModelRef_getActive(), false))
        return;
    // The flag is read straight from the raw bytes of the element, so this test relies on the
    // memory layout of MSElement. Elements with the flag set are never recorded.
    if (reinterpret_cast<const UInt8*>(el)[ELEMENT_PROPERTY_BYTE] & ELEMENT_PROPERTY_SKIP)
        return;
    UInt32 filePos = 0;
    // A position of zero is treated like a failed lookup, so it never gets into the records.
    if (qxElm_getFilePosFromElmIDAndModel(&filePos, mdlElement_getID(el), mdlModelRef_getActive()) != 0 || !filePos)
        return;
    int type = feature_getFeatureTypeByElm(newDscr, filePos, mdlModelRef_getActive());
    // The feature type serves as an index into the per-type arrays, so only these three values may
    // be used for it. Elements of other types still update the overall record.
    bool perType = type == QXFEATURE_TYPE_Cell || type == QXFEATURE_TYPE_Linear || type == QXFEATURE_TYPE_Text;
    DRAFT_LASTELEMENT& last = draft_lastElement;
    if (info->action == CHANGE_TRACK_ACTION_Add)
    {
        last.lastAdded = filePos;
        if (perType)
            last.lastAddedByType[type] = filePos;
    }
    else
    {
        last.lastModified = filePos;
        if (perType)
            last.lastModifiedByType[type] = filePos;
    }
    // File positions mean something only within their model, so the model is stored beside them.
    last.model = mdlModelRef_getActive();
}

static bool activeSettingsMatch(QXLIB_SYMBOLOGYFEATURE* feature)
{
    return featureSettings_compareActiveWithFeature(feature, nullptr, 0, mdlModelRef_getActive(), true, nullptr, nullptr);
}

// Watches the input queue for a reset and then runs the follow-up actions of the active draft
// feature. Each path returns 0, the same value as for input it does not handle.
int mainHooks_monitorFunc(const Inputq_element* element)
{
    if (!element || element->hdrType != INPUTQ_RESET)
        return 0;
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    if (draft_state.postPlacePending && draft.iActiveFeatureID > 0)
    {
        // The feature is looked up by id each time, because the tables may have been replaced
        // since it was activated. If it is gone, or the active settings no longer match it, the
        // pending action is dropped and no feature is active any more.
        QXLIB_SYMBOLOGYFEATURE* feature = feature_getById(gSettings.featureForest, draft.iActiveFeatureID);
        if (!feature || !activeSettingsMatch(feature))
        {
            draft_state.postPlacePending = false;
            draft.iActiveFeatureID = 0;
        }
        else if (feature->dialog.checks.iPostPlace)
        {
            // The flag is cleared before the action runs, so a reset arriving during the action
            // cannot start it a second time. A matching feature without a post-place action leaves
            // the flag as it is.
            draft_state.postPlacePending = false;
            featureDraft_runPostPlaceAction(feature, gSettings.featureForest, draft_state.firstChainId);
        }
    }
    // The id is tested again because the block above may have set it to zero. If it did not, one
    // reset can run both the post-place and the on-reset action, in that order.
    if (draft_state.onResetPending && draft.iActiveFeatureID > 0)
    {
        // Cleared in every case, unlike the post-place flag above, so one reset uses up the
        // request whether or not the feature has an on-reset action.
        draft_state.onResetPending = false;
        QXLIB_SYMBOLOGYFEATURE* feature = feature_getById(gSettings.featureForest, draft.iActiveFeatureID);
        if (!feature || !activeSettingsMatch(feature))
            draft.iActiveFeatureID = 0;
        else if (feature->dialog.checks.iOnReset)
            featureDraft_runOnResetAction(feature, gSettings.featureForest, draft_state.firstChainId);
    }
    return 0;
}

int mainHooks_preprocessKeyin(const MSWChar* /*keyin*/)
{
    return 0;
}

int mainHooks_compressDesignFile(const MSWChar* /*fileName*/, int compressType)
{
    if (compressType == 2)
        refreshViewReport();
    return 0;
}

void mainHooks_symbologyChanged() {}
