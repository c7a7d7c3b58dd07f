/*
 * Brings the add-in up inside MicroStation, from the host's call of MdlMain to the commands queued
 * for after the load. Nearly all state sits in the global gSettings: mainStartup_setDefaults
 * zeroes and fills it, mainStartup_parseCommandLine adds the run mode, and the later steps read
 * the server configuration, users and standards into it and decide on a login. The order matters,
 * because each step reads what an earlier one stored. Steps that cannot run during the load are
 * queued as commands. A missing client or another loaded version ends the sequence early, with an
 * unload queued for one of the two.
 */
#include <cassert>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>
#include <cwchar>
#include "comConfig.h"
#include "comLog.h"
#include "errorMsg.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mainUtility.h"
#include "mdlCExpr.h"
#include "mdlCallbacks.h"
#include "mdlClipboard.h"
#include "mdlCnv.h"
#include "mdlColor.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlNativeWindow.h"
#include "mdlOutput.h"
#include "mdlParse.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "msConfiguration.h"
#include "comSymbRead.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "login.h"
#include "report.h"
#include "qxConfig.h"
#include "qxStringDynamic.h"
#include "qxDB.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxList.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "serverConfig.h"
#include "serverSetup.h"
#include "settingsXml.h"
#include "standard.h"
#include "disciplineFile.h"
#include "disciplines.h"
#include "fDict.h"
#include "fileDictNames.h"
#include "repFile.h"
#include "menu.h"
#include "users.h"
#include "winBase.h"
#include "winCrt.h"

// The same name opens and closes the section, and each return from MdlMain has to close it, the
// failing ones included.
#define STARTUP_LOG_SECTION TEXT("Quillmarsh Startup Log")

/* The add-in's version as the host reads it. */
extern "C" const VersionNumber mdlAppVersion = {8, 0, 1, 69};

// outChars counts characters with the terminator and must be at least 1. Longer text is cut: with
// outChars 4, "abcdef" is stored as "abc".
static void copyWide(MSWChar* out, size_t outChars, const WString& text)
{
    wcsncpy(out, text.c_str(), outChars - 1);
    // wcsncpy writes no terminator when the text fills the whole count, so it is set here in any
    // case.
    out[outChars - 1] = 0;
}

#define LOG_FILE_VAR L"QUILLMARSH_LOG_FILE"

// The job path from "-ij", empty when none was given. mainStartup_parseCommandLine clears and
// fills it, and readStartupJob reads it later in the same start-up.
static MSWChar s_startupJob[MAXFILELENGTH];

// Returns the static buffer itself, never null. Callers test the first character for "no job" and
// must not free the pointer; its content changes if the command line is parsed again.
const MSWChar* mainStartup_getStartupJob()
{
    return s_startupJob;
}

static bool startsWithNoCase(const MSWChar* text, const MSWChar* prefix)
{
    // Only as many characters as the prefix has are compared, so whatever follows the switch is
    // ignored here. A text shorter than the prefix differs at its terminator and does not match.
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

/* A design file named on the command line is opened; the host's own program never is. */
static void openNamedFile(const MSWChar* argument)
{
    // The argument may be any text the host passes on, so a name that qxFile_find cannot find is
    // dropped without a message.
    TChar name[MAXFILELENGTH], found[MAXFILELENGTH];
    qxTChar_fromwcs(name, argument, MAXFILELENGTH - 1);
    if (qxFile_find(found, name, nullptr, nullptr) != 0)
        return;
    WChar path[MAXFILELENGTH], base[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    qxTChar_towcs(path, found, MAXFILELENGTH - 1);
    mdlFile_parseName(path, nullptr, nullptr, base, extension);
    if (wcscmp(base, L"MicroStation") == 0 && wcscmp(extension, L"exe") == 0)
        return;
    // An existing file that is not a design file is passed over in the same way.
    if (mdlFile_checkDesignFile(path) == SUCCESS)
        mdlSystem_newDesignFile(path);
}

// argv[0] is the add-in's path, argv[1] the host's start keyword, and the add-in's own arguments
// begin at argv[2]. With two entries or fewer nothing is read and the run counts as graphical. The
// result is 0 in every case, even for arguments that led to nothing.
int mainStartup_parseCommandLine(int argc, const MSWChar* argv[])
{
    gSettings.graphicsMode = true;
    s_startupJob[0] = 0;
    if (argv && argc > 2)
    {
        // The settings file may have brought in a 1 from an earlier run. With arguments present,
        // only "-icertify" on this command line turns it on.
        gSettings.dialog.report.iCertify = 0;
        if (argv[1] && wcscmp(argv[1], L"MS_INITAPPS") == 0)
            gSettings.graphicsMode = false;
        for (int i = 2; i < argc; ++i)
        {
            const MSWChar* argument = argv[i];
            if (!argument || !*argument)
                continue;
            // The value is joined to its switch without a space, so 3 characters are skipped:
            // "-ijC:\jobs\a.repjob" stores "C:\jobs\a.repjob". If a switch is repeated, the last
            // one holds. The three prefixes differ by their third character, so the order of the
            // tests does not matter.
            if (startsWithNoCase(argument, L"-ij"))
                copyWide(s_startupJob, MAXFILELENGTH, argument + 3);
            else if (startsWithNoCase(argument, L"-il"))
                qxConfig_defineCfgVarW(LOG_FILE_VAR, argument + 3, CFGVAR_LEVEL_User);
            else if (startsWithNoCase(argument, L"-icertify"))
                gSettings.dialog.report.iCertify = 1;
            else
                openNamedFile(argument);
        }
    }
    // Set only after the loop has settled graphicsMode, so that the two values agree.
    gSettings.iNonGraphical = gSettings.graphicsMode ? 0 : 1;
    return 0;
}

#define STANDARD_NAME_VAR    L"QUILLMARSH_STANDARD_NAME"
#define STANDARD_NAME_UNNAMED "(Unnamed)"
#define PRODUCT_NAME         L"Quillmarsh"
#define RIGHT_CONFIGURE      0x400u

/* A start-up log line with the running step number (the format's first %d); a null
   counter logs nothing. */
template <typename... Args> static void logStep(Int32* step, const TChar* format, Args... args)
{
    // The counter moves on only when a line is written: a step of 4 logs "4) ..." and leaves 5, so
    // the log shows no gaps. The other arguments go into a printf-style call as they are, so they
    // must be plain numbers or TChar pointers that match the format. Wide or 8-bit text has to
    // pass through LogText first.
    if (!step)
        return;
    comLog_message(true, 0, format, *step, args...);
    ++*step;
}

// Runs on a record already zeroed by mainStartup_setDefaults, so a slot field not named here stays
// 0.
static void setDraftSlotDefaults(DRAFT_DIALOG_SETTINGS& slot)
{
    slot.iMenuBar = slot.iToolsMenu = slot.iListBox = slot.iToolBox = slot.iSymbology = 1;
    slot.iDockHeight = 31;
    slot.iWinWidth = 180;
    slot.iWinHeight = 16;
    // All 32 bits are set, so neither mask leaves anything out.
    slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0xFFFFFFFF;
    slot.iLocateFilterTools = slot.iFeatureTypeFilterTools = slot.iStringFilterTools = 1;
}

/* an 8-bit text default; every default fits its field */
template <size_t N> static void setText(char (&field)[N], const char* text)
{
    // N comes from the array itself, so a plain pointer does not compile. strcpy writes the text
    // and its terminator without looking at N, and the assert is gone in a build with NDEBUG, so
    // the caller has to know that the text fits: "Untitled" needs a field of at least 9.
    assert(std::strlen(text) < N);
    std::strcpy(field, text);
}

// Sets just the values that differ from the zeroed record, with a few zeros written out for
// clarity. Like the other set...Defaults functions it has to run before the settings file is
// loaded, or it would overwrite the user's saved choices.
static void setConformDefaults(DICTIONARY_SETTINGS_CONFORM& conform)
{
    conform.bZoom = conform.bFlash = true;
    conform.bHighlight = conform.bSelect = false;
    conform.dZoomFactor = 50.0;
    conform.dMinimumRange = 25.0;
    setText(conform.cLevelDescrA, "<ALL>");
    conform.iClipFence = 1;
    conform.iRestrictSort = 1;
    conform.iSortMatches = 25;
    conform.iDefaultLevelMode = 1;
    conform.iAutoFixTagValues = 1;

    DICTIONARY_SETTINGS_PERIOD& period = conform.period;
    period.iMode1 = 1;
    period.iMode2 = 6;
    period.iSegment1 = 1;
    period.iOperator = 2;
    period.iOrSelector = 1;
    period.date1 = DICTIONARY_SETTINGS_DATE{0, 0, 0, 11, 9, 2015};
    period.date2 = DICTIONARY_SETTINGS_DATE{0, 0, 0, 8, 4, 2016};

    DICTIONARY_SETTINGS_CONFORM_DISPLAY& display = conform.display;
    display.iScoreMethod = 2;
    display.iPromptCellSettings = 1;
    display.iDisplayPreview = true;
    display.biPromptDuplicateCellLibs = true;
    display.iTabOptions = 7;

    conform.filter.iShowFeatures = 1;
    DICTIONARY_SETTINGS_SCANTYPE& scan = conform.scanType;
    scan.iLinear = scan.iShape = scan.iText = scan.iCells = scan.iDim = scan.iTags = scan.iHatch = 1;
    scan.iLeader = scan.iSolid = scan.iAllowRanges = scan.iFixRangesMode = 1;
    scan.iToggleAll = 0;
    conform.balloon.sListRowMode = 1;
    conform.balloon.sPreviewMode = 5;
}

static void setReportDefaults(DICTIONARY_SETTINGS_REPORT& report)
{
    setText(report.cUserReportNameA, "Untitled");
    report.iClipReference = 1;
    report.iErrorSummary = 1;
    report.iReportType = 1;
    report.options.biDisplayIcons = true;
    report.watermarkOpts.iReplaceWaterMark = 1;

    DICTIONARY_SETTINGS_REPORT_DBCOLUMNS& columns = report.dbColumns;
    setText(columns.cAllErrorsA, "Design_File, Symbology, XCoord, YCoord, FilePos");
    setText(columns.cErrorSummaryA, "Design_File, Symbology, Number_Errors");
    setText(columns.cFeatureSummaryA, "Design_File, Feature, Symbology, Num_Features");
    setText(columns.cWatermarksA, "Design_File, Action_Date, User_Name, Feature_Tables, Watermark_Status");

    DICTIONARY_SETTINGS_REPORT_SQLQUERY& sql = report.sqlQuery;
    // The nine fields are passed as bare pointers, so report_defaultSQL is given no field size. A
    // default query that grows must be checked against the field's declaration.
    for (char* query : {sql.cInfoA, sql.cAllErrorsA, sql.cDesignA, sql.cErrorSummaryA, sql.cFeatureSummaryA,
                        sql.cWatermarksA, sql.cSearchReplaceA, sql.cMatchListA, sql.cMatchSummaryA})
        report_defaultSQL(query);

    DICTIONARY_SETTINGS_REPORT_DESIGN& design = report.design;
    // The loop goes over the addresses of the columns to show. A column added to the record but
    // not to this list keeps the 0 of the cleared record and is off by default; the same holds for
    // the three lists below.
    for (Int32* column : {&design.iMSLevel, &design.iMasterUnits, &design.iSubUnits, &design.iMasterUnitsLabel,
                          &design.iSubUnitsLabel, &design.iRefScale, &design.iDgnScale, &design.iActiveDiscipline,
                          &design.iActiveFeatureTables, &design.iBrandedDiscipline, &design.iBrandedFeatureTables,
                          &design.iMissingRefFiles, &design.iNumDesignModels, &design.iNumSheetModels})
        *column = 1;
    // The commands and their count are reset together, so that a count of 0 does not stand beside
    // old entries.
    std::memset(design.customCmds, 0, sizeof design.customCmds);
    design.iNumCustomCmds = 0;

    DICTIONARY_SETTINGS_REPORT_SUMMARY_ERROR& error = report.summary.error;
    for (Int32* column : {&error.iFeatureType, &error.iElementLevel, &error.iTextSize, &error.iCellName,
                          &error.iTextFont, &error.iTextStyle, &error.iDimStyle, &error.iDimScale, &error.iLineStyle,
                          &error.iLineColour, &error.iLineWeight, &error.iPartialDescription})
        *column = 1;
    error.groupBy = DICTIONARY_SETTINGS_REPORT_GROUPBY{1, 5.0};

    DICTIONARY_SETTINGS_REPORT_SUMMARY_FEATURE& feature = report.summary.feature;
    for (Int32* column : {&feature.iFeatureType, &feature.iElementLevel, &feature.iTextSize, &feature.iCellName,
                          &feature.iTextFont, &feature.iTextStyle, &feature.iDimStyle, &feature.iDimScale,
                          &feature.iLineStyle, &feature.iLineColour, &feature.iLineWeight, &feature.iPartialDescription,
                          &feature.iFullPath})
        *column = 1;
    feature.groupBy = DICTIONARY_SETTINGS_REPORT_GROUPBY{1, 5.0};

    DICTIONARY_SETTINGS_REPORT_DETAIL_ERROR& detail = report.detail.error;
    for (Int32* column : {&detail.iFeatureType, &detail.iElementLevel, &detail.iLineColour, &detail.iLineWeight,
                          &detail.iLineStyle, &detail.iTextSize, &detail.iCellName, &detail.iTextStyle,
                          &detail.iDimStyle, &detail.iDimScale, &detail.iTextFont, &detail.iPartialDescription,
                          &detail.iElementID})
        *column = 1;
}

static void setDraftDefaults(DICTIONARY_SETTINGS_DRAFT& draft)
{
    draft.iActiveMenuType = 1;
    draft.iActiveFilter = 3;
    draft.biSingleClickActivate = 1;
    draft.docking.biPromptShowAgain = true;
    DICTIONARY_SETTINGS_DRAFT_CHOOSECELL& cells = draft.chooseCell;
    cells.iActiveFilter = 3;
    cells.iUserCellSize = 64;
    cells.iCellSelectorMode = 1;
    cells.iSaveSettingsUnique = 1;
    cells.iShowFilter = 1;
    cells.iShowCellLib = 1;
    // Every slot begins alike; the saved file can then give each its own size and position.
    for (DRAFT_DIALOG_SETTINGS& slot : draft.dialog)
        setDraftSlotDefaults(slot);
}

static void setImportDefaults(DICTIONARY_SETTINGS_IMPORTDIALOG& import)
{
    setText(import.cSeparatorA, "{Comma}");
    setText(import.cTextQualifierA, "\"");
    setText(import.cCommentSymbolsA, "#");
    setText(import.cCharEncodingA, "UTF-8");
    import.dNumColumns = 8.0;
    import.dPreviewLines = 30.0;
    import.wildcardLevel = 3;
    import.biGuessFeatureType = true;
    // Each column starts as its own source: column 0 gets type 2 and index 0, column 3 gets type 5
    // and index 3, all with width 10. IMPORT_COLUMNS_MAX must not exceed the size of any of the
    // three arrays.
    for (Int32 i = 0; i < IMPORT_COLUMNS_MAX; ++i)
    {
        import.iFieldTypesA[i] = i + 2;
        import.iColWidthsA[i] = 10;
        import.iColumnIndexA[i] = i;
    }

    DICTIONARY_SETTINGS_IMPORT_DGNLIB& dgnlib = import.dgnlib;
    dgnlib.iDefaultFeatureType = 10;
    dgnlib.iDefaultFeatureName = 2;
    dgnlib.biImportLevels = dgnlib.biImportTextStyles = dgnlib.biImportDimensionStyles = true;
    dgnlib.biByLevelColour = dgnlib.biByLevelStyle = dgnlib.biByLevelWeight = true;

    DICTIONARY_SETTINGS_IMPORT_GUESS& guess = import.guessFeatureType;
    guess.iLevelMatchOpt = 2;
    // Five kinds start on and three off. The word lists below are filled for all eight, so a kind
    // the user turns on later already has its words.
    guess.biCell = guess.biLinear = guess.biText = guess.biDim = guess.bi3DObject = true;
    guess.biHatch = guess.biNote = guess.biAnyType = false;
    // Each list is one string with commas between the words and no spaces after them.
    DICTIONARY_SETTINGS_IMPORT_GUESS_STRINGS& words = guess.strings;
    setText(words.cCellA, "Cell,Symbol");
    setText(words.cLinearA, "Line,Linear,Linework,Shape,Contour");
    setText(words.cTextA, "Text,Anno,Annotation");
    setText(words.cDimA, "Dimension");
    setText(words.cHatchA, "Hatch");
    setText(words.cNoteA, "Note,Leaders");
    setText(words.c3DObjectA, "3D,Solid");
    setText(words.cAnyTypeA, "Any");
}

/* Values a saved file may change. */
static void setDefaultsBeforeFile()
{
    // A provisional value: the settings file may replace it, and settleAutoLogin overwrites both
    // when the user may not choose.
    gSettings.login.AutoLogin = gSettings.config.bAutoLoginDefaultValue;

    DICTIONARY_SETTINGS_DIALOG& dialog = gSettings.dialog;
    dialog.feature.iLocateMode = 1;
    dialog.feature.dDefaultScale = 1.0;
    dialog.feature.iTextSizeLock = 1;
    dialog.feature.iCellScaleLock = 1;
    dialog.feature.keyin.bGetCoords = true;
    dialog.ftm.iAutoIncrementRevision = 1;

    dialog.tools.iQuillmarshToolbox = 1;
    dialog.tools.drawingScale.UseScale = true;
    dialog.tools.drawingScale.ActiveScale = 1.0;
    dialog.tools.drawingScale.ScaleFromDgn = 1.0;
    dialog.tools.selectFeature.FilterType = 3;
    dialog.tools.regex.WildcardMode = 3;

    dialog.fte.iLastWinWidth = 360;
    dialog.fte.iLastWinHeight = 243;
    dialog.fte.filter.iFilterType = 3;
    dialog.fte.balloon.sListRowMode = 2;

    setConformDefaults(dialog.conform);
    setReportDefaults(dialog.report);
    dialog.viewReport.iModifiedRows = 2;
    dialog.batchProcess.commands.iSearchForAction = 2;
    dialog.batchProcess.commands.iReplaceWithAction = 7;
    dialog.histo.iShowWatermarks = 1;
    dialog.histo.iShowScanPeriod = 1;
    setDraftDefaults(dialog.draft);

    DICTIONARY_SETTINGS_EXPORTDIALOG& exports = dialog.exportDialog;
    exports.iGroups = exports.iRanges = exports.iHiddenInDraft = exports.iExcelFormat = exports.iOpenFile = true;
    setImportDefaults(dialog.importDialog);

    dialog.install.iClientInstall = 1;
    dialog.install.bCheckServerUpdates = dialog.install.bCheckClientUpdates = true;
    // Prompts the user has switched off are counted as saved choices, so the clearing belongs
    // here, before the file is loaded, and not among the per-run values.
    std::memset(&dialog.prompts.disabled, 0, sizeof dialog.prompts.disabled);
    dialog.prompts.enabled = DICTIONARY_SETTINGS_PROMPTS_ENABLED{1, 1, 1};
}

/* Values of this run that a saved file must not carry over. */
static void setPerRunValues()
{
    gSettings.login.bDatabaseConnected = false;
    gSettings.login.bDisciplineLoggedIn = false;

    DICTIONARY_SETTINGS_DIALOG& dialog = gSettings.dialog;
    // An address is good only in the process that made it, so each of these pointers starts at
    // null whatever the loaded record held. A new run-time pointer in the settings record needs a
    // line here too.
    dialog.pLastToolDialog = nullptr;
    dialog.feature.find.pStartDialog = dialog.feature.find.pPreviousStartDialog = nullptr;
    dialog.tools.pToolsDialog = nullptr;
    dialog.feature.pStringList = nullptr;
    dialog.feature.pWorkingList = nullptr;
    dialog.ftm.pTableList = nullptr;
    dialog.fte.pRunDialog = nullptr;
    dialog.fte.pRunData = nullptr;
    dialog.conform.pCallbackData = nullptr;
    dialog.report.pRunList = nullptr;
    dialog.report.pDesignFileList = nullptr;
    dialog.viewReport.pRunData = nullptr;
    dialog.draft.pDialog = nullptr;
    dialog.draft.chooseCell.pRunData = nullptr;

    dialog.tools.regex.Result[0] = 0;
    dialog.tools.display.HideUnusedFeatures = 0;
    dialog.feature.iMoveDirection = -1;
    dialog.feature.keyin.iKeyinTools = 5;

    DICTIONARY_SETTINGS_CONFORM& conform = dialog.conform;
    // Handles of the host, like pointers, mean nothing in a later run.
    conform.iTimerHandle = 0;
    conform.iSelectionSet = 0;
    conform.filter.biOn = true;
    conform.chooseCell.cCellNameA[0] = 0;
    conform.chooseCell.cCellDescrA[0] = 0;
    conform.chooseCell.cFilterStringA[0] = 0;
    conform.balloon.lastShowTime = 0;
    conform.balloon.sRunWidth = 300;
    conform.balloon.sRunHeight = 500;

    dialog.report.bGenerating = false;
    dialog.viewReport.lastMousePtS[0] = dialog.viewReport.lastMousePtS[1] = 0;
    dialog.viewReport.cNameFilterA[0] = 0;
    dialog.batchProcess.commands.iSearchForMatch = 0;
    dialog.batchProcess.commands.iReplaceWithMatch = 0;

    DICTIONARY_SETTINGS_DRAFT& draft = dialog.draft;
    draft.iActivateIcon = 1;
    draft.iActiveFeatureID = -1;
    draft.iActiveMenuPlacement = 0;
    draft.iActiveArrayIndex = 0;
    draft.cActiveFeatureNameA[0] = 0;
    draft.cActiveKeyinA[0] = 0;
    for (DRAFT_DIALOG_SETTINGS& slot : draft.dialog)
    {
        // setDraftSlotDefaults has already set these masks, but the file loaded in between may
        // have narrowed them. The other slot values it set, such as dock height and window size,
        // are left as the file gave them.
        slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0xFFFFFFFF;
        slot.runDialog = 0;
        slot.runItem = 0;
        slot.runData = 0;
    }

    /* the configuration variables are read later in the start-up and replace these */
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    config.iReportMaxLoggable = 50;
    config.bReportPromptMaxLog = 1;
    config.bCheckCells = 1;
    config.bCheckText = 1;
    config.bDraftByRanges = 1;
    config.bCopyDataFields = 1;
    config.cDrawingScaleDefaultValueA[0] = 0;
    setText(config.cBilingualTextLanguage1A, "French");
    setText(config.cBilingualTextLanguage2A, "English");
    config.dMaxErrorScale = 0.0;
    config.bDrawingScaleDefaultOverride = 1;
    config.bClipToPlotBoundary = 0;
    /* today's checks hold until the configuration reader sets these too */
    config.bCheckAttachedTags = 1;
    config.bCellCaching = 1;
    config.iWildcardType = 3;
    // iClearByAttribCount says how many leading entries of clearByAttribIds are filled, so the two
    // have to change together.
    config.clearByAttribIds[0] = 22224;
    config.iClearByAttribCount = 1;
    config.dMinMuErrorScale = 0.001;
}

/* The dialogs' palette from the active colour table, its first entries the host's menu
   colours; and the product's copy of that table. */
static void setColours()
{
    // Has to run after gSettings is cleared, since the palette pointer is kept there. The palette
    // belongs to the add-in until mainStartup_freeDefaults destroys it; if it cannot be created,
    // the pointer stays null and the start-up goes on.
    mainHooks_readColourTable();
    RgbColorDef table[256] = {};
    bool haveTable = mdlColor_getColorTable(table, mdlModelRef_getActive()) == SUCCESS;

    gSettings.colourPalette = mdlColorPal_create(256);
    if (!gSettings.colourPalette)
        return;
    // Without a colour table the loop does not run at all, so the palette is not filled with the
    // black of the zeroed array.
    for (int i = 0; haveTable && i < 256; ++i)
        mdlColorPal_setColor(gSettings.colourPalette, i, &table[i]);
    // Comes after the table's colours because it overwrites the first MENU_COLORS of them. Where
    // the host gives no menu colour for an index, the table's colour stays.
    for (int i = 0; i < MENU_COLORS; ++i)
    {
        RgbColorDef menu;
        if (mdlColor_getMenuColor(&menu, i) == SUCCESS)
            mdlColorPal_setColor(gSettings.colourPalette, i, &menu);
    }
}

#define ICONID_Unlocked (-4902)
#define ICONID_Locked   (-4901)

// Builds the record in layers: zeros, fixed defaults, the saved file, then the values of this run,
// each layer replacing the one before. A settings file that fails to load is only logged, and the
// result is 0 in any case. appPath may be null, which leaves the path and folder empty; step may
// be null, which keeps these lines out of the log.
int mainStartup_setDefaults(const MSWChar* appPath, Int32* step)
{
    /* the log settings were read before the record's defaults and stay */
    const DICTIONARY_SETTINGS_LOG log = gSettings.log;
    // Clears the bytes without releasing anything, so pointers the record holds are lost. Call
    // mainStartup_freeDefaults before setting the defaults a second time. It also means the record
    // may hold only plain data, no members with constructors.
    std::memset(&gSettings, 0, sizeof gSettings);
    gSettings.log = log;
    logStep(step, TEXT("%d) Setting default values"));

    MdlDescP self = mdlSystem_getCurrMdlDesc();
    qxMisc_getMdlAppVersionNumber(self, &gSettings.appVersion);
    qxMisc_getVersionNumbers(&gSettings.productVersion);
    // The size is divided by the character size because copyWide counts characters, not bytes.
    if (const MSWChar* taskId = mdlSystem_getMdlTaskID(self))
        copyWide(gSettings.appTaskId, sizeof gSettings.appTaskId / sizeof(MSWChar), taskId);

    // The length is that of the destination, so gDefaultSupportedElementTypes must be at least as
    // large as the field.
    std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                sizeof gSettings.supportedElementTypes);
    featureTable_setModifiedAllTables(gSettings.tableList, false);
    setColours();

    const MSWorkSpaceManager& workspaces = MSWorkSpaceManager::GetManager();
    copyWide(gSettings.workspaceName, 256, workspaces.GetActiveWorkSpaceName());
    copyWide(gSettings.worksetName, 256, workspaces.GetActiveWorkSetName());
    // The log takes TChar text, so the wide names are converted once more just for the line below.
    TChar workspace[256], workset[256];
    qxTChar_fromwcs(workspace, gSettings.workspaceName, 256);
    qxTChar_fromwcs(workset, gSettings.worksetName, 256);
    logStep(step, TEXT("%d) Current workspace: '%s', workset: '%s'"), workspace, workset);

    if (appPath)
    {
        copyWide(gSettings.appPath, 1024, appPath);
        MSWChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH];
        // Splitting off the name and joining only device and directory gives the add-in's folder:
        // "C:\apps\tool.ma" becomes "C:\apps\".
        mdlFile_parseName(gSettings.appPath, device, directory, nullptr, nullptr);
        mdlFile_buildName(gSettings.appDir, device, directory, nullptr, nullptr);
    }

    setDefaultsBeforeFile();
    /* the file's values replace the defaults; the per-run values below replace the file's */
    if (main_loadSettingsFile(step) != 0)
        logStep(step, TEXT("%d) Error loading existing settings file, using default values"));
    setPerRunValues();

    // Checked only after the file is loaded, so that a saved standard name wins. The placeholder
    // keeps the configuration variable below from being defined with no value.
    if (!gSettings.login.cStandardA[0])
        std::strcpy(gSettings.login.cStandardA, STANDARD_NAME_UNNAMED);
    // In Windows-1252 one byte is one character, so an array with as many wide characters as the
    // field has bytes holds any name in it.
    WChar standard[sizeof gSettings.login.cStandardA];
    qxData_wideFromCp1252Field(standard, sizeof gSettings.login.cStandardA, gSettings.login.cStandardA,
                               sizeof gSettings.login.cStandardA);
    /* at the level where a standard lock and a report job's standard replace it */
    qxConfig_defineCfgVarW(STANDARD_NAME_VAR, standard, CFGVAR_LEVEL_Application);

    // Loading needs the resource file that MdlMain opened earlier. Both icons belong to the record
    // until mainStartup_freeDefaults frees them.
    gSettings.dialog.feature.pUnlockedIcon = mdlResource_load(0, RTYPE_Icon, ICONID_Unlocked);
    gSettings.dialog.feature.pLockedIcon = mdlResource_load(0, RTYPE_Icon, ICONID_Locked);

    // Added with OR, so rights that are already in the record stay.
    gSettings.currentUser.iRights |= RIGHT_CONFIGURE;
    copyWide(gSettings.productName, sizeof gSettings.productName / sizeof(MSWChar), PRODUCT_NAME);
    gSettings.tableList = nullptr;
    return 0;
}

// Releases what mainStartup_setDefaults made: the palette and the two icons. The pointers are
// cleared afterwards because gSettings outlives them and other code could still reach them through
// it.
void mainStartup_freeDefaults()
{
    mdlColorPal_destroy(gSettings.colourPalette);
    gSettings.colourPalette = nullptr;
    mdlResource_free(gSettings.dialog.feature.pUnlockedIcon);
    mdlResource_free(gSettings.dialog.feature.pLockedIcon);
    gSettings.dialog.feature.pUnlockedIcon = gSettings.dialog.feature.pLockedIcon = nullptr;
}


/* ---- the start-up sequence ---- */

double main_markerScale = 1.0;

// The same version is written three times: here, in mdlAppVersion and inside the text of
// BATCH_BANNER. All three have to be changed together, or the host, the log and the batch report
// will disagree.
#define VERSION_RELEASE  8
#define VERSION_MAJOR    0
#define VERSION_MINOR    1
#define VERSION_SUBMINOR 69
#define BATCH_BANNER TEXT("Quillmarsh : Version 8.01.69 MicroStation   (English)")
#define COMMAND_TABLE L"QUILLMARSH"
#define CLIPBOARD_FORMAT_FTE L"Quillmarsh FTE Listbox"

// The first six of these numbers go through queueCommand. CMD_QUIET_AUTOSTART is different:
// mainStartup_checkOtherCopyLoaded sends it to the task of an earlier version.
#define CMD_DATABASE_USERS          0x0314050000000000ULL
#define CMD_STANDARD_EMPTY          0x0325060000000000ULL
#define CMD_DATABASE_AUTOLOGIN      0x0314090000000000ULL
#define CMD_WATERMARK_UNBLOCK       0x031E0D0000000000ULL
#define CMD_WATERMARK_UPDATEALL     0x031E080000000000ULL
#define CMD_TOOLS_REORDERALLWINDOWS 0x03111A0000000000ULL
#define CMD_QUIET_AUTOSTART         0x0309000000000000ULL

#define BATCH_NEEDS_AUTOLOGIN                                                                                         \
    TEXT("ERROR: Auto-Login must be activated to run in batch mode. Please set this toggle 'ON' in the Quillmarsh ")  \
    TEXT("menu in MicroStation before attempting to run batch mode again.\n")
#define NO_USERS_MESSAGE                                                                                              \
    L"No users have been created for this installation of Quillmarsh. The User Manager dialog box will now open.\n\n" \
    L"* Use the 'New' button to add users. You can add new users at any time provided you are logged in as a "       \
    L"Quillmarsh Administrator.\n\n* You should have at least one Administrator who has full control privileges."

// The handle has a meaning only while s_resourceFileOpen is true; openResourceFile sets the two
// together.
static RscFileHandle s_resourceFile;
static bool          s_resourceFileOpen;
static char          s_menuPath[MENU_PATH_CHARS], s_menuTemplatePath[MENU_TEMPLATE_CHARS];

// May be called at any time and more than once: the flag turns it into a no-op when the file never
// opened or is already closed.
void mainStartup_closeResourceFile()
{
    if (!s_resourceFileOpen)
        return;
    mdlResource_closeFile(s_resourceFile);
    s_resourceFileOpen = false;
}

/* A wide or 8-bit text in the log's characters. */
struct LogText
{
    // Used as a temporary inside a log call, LogText(x).text lasts until the whole call has ended,
    // which is enough. A pointer kept from such a temporary dangles on the next line; text needed
    // longer takes a named object, as in countStandards. Null input gives an empty text.
    TChar text[MAXFILELENGTH];
    explicit LogText(const WChar* wide) { qxTChar_fromwcs(text, wide ? wide : L"", MAXFILELENGTH - 1); }
    explicit LogText(const char* narrow)
    {
        /* the settings' 8-bit fields are Windows-1252 */
        narrow = narrow ? narrow : "";
        // The extra 1 counts the terminator as part of the source field.
        qxData_textFromCp1252Field(text, MAXFILELENGTH, narrow, std::strlen(narrow) + 1);
    }
};

// The unload is queued, not done at once, because the caller's code is still running when the
// add-in unloads itself. The task can also be that of an earlier version.
static void queueUnload(const MSWChar* task)
{
    mdlDialog_cmdNumberQueue(false, CMD_MDL_UNLOAD, nullptr, task);
}

// The command runs from the host's queue, not inside this call, so a caller cannot count on its
// effect in the next line. It carries no argument text.
static void queueCommand(UInt64 command)
{
    mdlDialog_cmdNumberQueue(true, command, nullptr, nullptr);
}

static const MSWChar* ownTask()
{
    return mdlSystem_getMdlTaskID(nullptr);
}

/* The first token of text up to a separator, a double-quoted token taken whole, cut to
   outSize - 1 bytes. */
static void firstToken(char* out, size_t outSize, const char* text, const char* separators)
{
    size_t n = 0;
    const char* p = text;
    // The test for the terminator must come first, because strchr also finds the 0 that ends the
    // separators.
    while (*p && std::strchr(separators, *p))
        ++p;
    bool quoted = false;
    for (; *p; ++p)
    {
        // A quote switches the state and is not copied, and while it is open separators count as
        // text. With ",;" the text "East, West";North gives East, West. An unclosed quote takes
        // everything to the end.
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && std::strchr(separators, *p))
            break;
        else if (n + 1 < outSize)
            out[n++] = *p;
    }
    // n never passes outSize - 1, so there is always room for the terminator. Text with no token
    // gives an empty string; outSize must be at least 1.
    out[n] = 0;
}

/* The add-in's own resource file, read-write if it can be, else read-only. */
static bool openResourceFile(Int32* step)
{
    // Read-write is tried first because the resources may be saved to; read-only is enough for
    // loading dialogs and icons, so it costs just a warning. If both fail, the messages and the
    // queued unload are already done here, and the caller only has to stop.
    if (mdlResource_openFile(&s_resourceFile, nullptr, RSC_READWRITE) != SUCCESS)
    {
        comLog_message(true, 0, TEXT("Warning: Unable to open Quillmarsh resource file for saving. Trying read-only access."));
        if (mdlResource_openFile(&s_resourceFile, nullptr, RSC_READONLY) != SUCCESS)
        {
            comLog_message(true, 0, TEXT("Error: Unable to open app resource file for reading, unloading Quillmarsh."));
            mdlOutput_error(L"Unable to load Quillmarsh resources");
            mdlOutput_message(L"Quillmarsh unloaded");
            queueUnload(ownTask());
            return false;
        }
    }
    s_resourceFileOpen = true;
    logStep(step, TEXT("%d) Resource open"));
    return true;
}

/* The dialog variables, into one symbol set seen by dialogs, calculator and debugger. */
static void publishVariables(Int32* step)
{
    SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX | VISIBILITY_CALCULATOR | VISIBILITY_DEBUGGER,
                                                  0, true);
    if (!set)
    {
        logStep(step, TEXT("%d) Cexpression failed %d"), mdlErrno);
        /* the host unloads the add-in once the start-up has returned */
        queueUnload(ownTask());
        return;
    }
    // Dialogs reach these variables through the addresses given here, so only objects that live as
    // long as the add-in may be published. Clearing gSettings later in the start-up does no harm,
    // since the object stays where it is. The type name has to match the one in the published
    // description of the record.
    mdlDialog_publishComplexVariable(set, "QXLIB_SYMBOLOGYDIALOG", "symbologyDialog", &symbologyDialog);
    mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
    mdlDialog_publishBasicVariable(set, CEXPR_TYPE_DOUBLE, "main_markerScale", &main_markerScale);
}

/* The host's event callbacks, in the order the host is to know them. */
static void registerCallbacks()
{
    // Registered only once it is settled that the add-in stays loaded, so a start that ends early
    // leaves no callback behind. Up to then the host does not call these hooks, and code that
    // needs one has to call it directly.
    SystemCallback::SetUnloadProgramFunction(mainHooks_unload);
    SystemCallback::SetReloadProgramFunction(mainHooks_reload);
    SystemCallback::SetNewDesignFileFunction(mainHooks_newDesignFile);
    SystemCallback::SetFenceChangedFunction(mainHooks_systemFenceChanged);
    SystemCallback::SetElmDscrToFileFunction(mainHooks_elmDSPWritten);
    SystemCallback::SetColorMapChangeFunction(mainHooks_colourTableChanged);
    InputCallback::SetPreprocessKeyinFunction(mainHooks_preprocessKeyin);
    InputCallback::SetMonitorFunction(mainHooks_monitorFunc, MONITOR_FILTER_ALL);
    SystemCallback::SetReferenceAttachedFunction(mainHooks_refAttached);
    SystemCallback::SetReferenceDetachedFunction(mainHooks_refDetached);
    SystemCallback::SetReferenceModifiedFunction(mainHooks_refModified);
    SystemCallback::SetModelChangeFunction(mainHooks_modelChanged);
    SystemCallback::SetLevelChangeFunction(mainHooks_levelChange);
    comSymb_setLevelEventsHeard(true);   /* the level and reference hooks drop the names kept */
    SystemCallback::SetWorkspaceChangedFunction(mainHooks_workspaceChanged);
    SystemCallback::SetDgnCacheFillFunction(mainHooks_dgnCacheFill);
    SystemCallback::SetDgnCacheFilledFunction(mainHooks_dgnCacheFilled);
    ChangeTrackCallback::AddUndoRedoFinishedFunction(mainHooks_undoCommand);
    ChangeTrackCallback::AddChangedFunction(mainHooks_changeTrackChanged);
    SystemCallback::SetCompressDgnFileFunction(mainHooks_compressDesignFile);
}

/* The administration and version files of the server, and the product's variables. */
static void readServerConfiguration(Int32* step)
{
    // Works out three server paths in turn, then reads the files and looks for updates. If any
    // path cannot be formed the function returns at once, so the update check is left out as well.
    char defaultFile[SERVERSETUP_MAX_PATH + 1], configFile[SERVERSETUP_MAX_PATH + 1];
    /* a default that cannot be named whole is no default */
    const bool named = serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR, nullptr,
                                                              "Global Configuration") == 0;
    if (qxConfig_getExpandedWithDefaultA(configFile, "_QUILLMARSH_CONFIG_FILE", named ? defaultFile : nullptr, nullptr,
                                         CFGVAR_LEVEL_User, false, false, false, SERVERSETUP_MAX_PATH) != 0)
        return;
    logStep(step, TEXT("%d) Config file will be read from '%s'"), LogText(configFile).text);

    /* a server file that cannot be named whole is not read, never another one (logged) */
    char versionFile[SERVERSETUP_MAX_PATH + 1], templateFile[SERVERSETUP_MAX_PATH + 1];
    // defaultFile is only a work buffer used for all three names. Each result has been expanded
    // into its own array before the next name is built.
    if (serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR, nullptr, "Version") != 0 ||
        serverSetup_expandPath(versionFile, defaultFile) != 0)
        return;
    logStep(step, TEXT("%d) Version file will be read from '%s'"), LogText(versionFile).text);
    if (serverSetup_getDefaultServerConfigFile(defaultFile, SERVERSETUP_SERVER_DIR_VAR, nullptr,
                                               "Bentley_Platforms_Template") != 0 ||
        serverSetup_expandPath(templateFile, defaultFile) != 0)
        return;

    WChar config[MAXFILELENGTH], version[MAXFILELENGTH], templ[MAXFILELENGTH];
    // 8-bit fields, as the readers above write them
    qxData_wideFromCp1252Field(config, MAXFILELENGTH, configFile, sizeof configFile);
    qxData_wideFromCp1252Field(version, MAXFILELENGTH, versionFile, sizeof versionFile);
    qxData_wideFromCp1252Field(templ, MAXFILELENGTH, templateFile, sizeof templateFile);
    if (serverConfig_readAdminConfig(config, version, templ, step) == 0)
        logStep(step, TEXT("%d) Config file read successfully"));
    logStep(step, TEXT("%d) Checking for server updates"));
    // Runs whether or not the configuration was read, so a damaged configuration file does not
    // block a server update.
    serverSetup_checkForUpdates(false, step);
    logStep(step, TEXT("%d) Server update check complete"));
}

/* The users file. Only a missing file in a graphical run makes this user the
   administrator who creates the first users; a file that exists but cannot be read grants
   nothing. True when users exist. */
static bool readUsers(Int32* step)
{
    // Has three outcomes: the list was read; the file exists but is unreadable; the file is
    // absent. In the last two a new empty list is made, so later code finds a list in place of a
    // half-read one. The caller needs the result to choose between a login and the first set-up.
    logStep(step, TEXT("%d) Reading password file"));
    if (users_readConfigDefinedPasswordFile(&gSettings) == 0)
    {
        logStep(step, TEXT("%d) Password file read successfully. %d users defined."),
                qxList_getSize(gSettings.usersList));
        return true;
    }
    bool fileExists = users_getFileState()->kind != USERS_FILE_Absent;
    logStep(step, TEXT("%d) Password file could not be read, creating new user list"));
    // The failed read may have left a partly filled list, which is destroyed before the new one
    // takes its place.
    if (gSettings.usersList)
        qxList_destroy(&gSettings.usersList);
    if (fileExists)
        logStep(step, TEXT("%d) ERROR: The password file exists but could not be read; no user has been given the "
                           "Administrator right"));
    else if (gSettings.graphicsMode)
    {
        // Granted just for this case: no file at all and someone at the screen. A batch run
        // without a users file gets no extra right and no message box.
        gSettings.currentUser.iRights |= USERS_RIGHT_Administrator;
        mdlDialog_openMessageBox(-120, NO_USERS_MESSAGE, MSGBOX_ICON_INFORMATION);
    }
    gSettings.usersList = qxList_create(sizeof(UserProfile), 2, 0, 0);
    // Queued after the list is created, because the command opens the User Manager that works on
    // it.
    if (!fileExists && gSettings.graphicsMode)
        queueCommand(CMD_DATABASE_USERS);
    return false;
}

/* The folder of a file's path, empty without one. */
static std::wstring folderOf(const std::wstring& path)
{
    const size_t cut = path.find_last_of(L"/\\");
    return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

/* The folders the product saves its own files into: settings, users file, each
   discipline's tables and the login's table cache. */
static std::vector<std::wstring> ownFolders()
{
    // Collects the folders without touching them. A source that is not configured adds nothing,
    // and a folder can appear twice when two files share it.
    std::vector<std::wstring> folders;
    MSWChar path[MAXFILELENGTH] = L"";
    if (settingsXml_buildPath(path) == 0)
        folders.push_back(folderOf(path));
    users_getConfiguredFilePath(path, MAXFILELENGTH);
    if (path[0])
        folders.push_back(folderOf(path));
    /* read here: the login, not the start-up, makes the folder the session's */
    TChar variable[256] = {};
    qxConfig_getStringExt(TEXT("_QUILLMARSH_DISCIPLINES_DIR"), variable, 255, TEXT("\""));
    MSWChar folder[256] = L"";
    qxTChar_towcs(folder, variable, 255);
    std::wstring disciplines = folder;
    if (!disciplines.empty())
    {
        if (disciplines.back() != L'/' && disciplines.back() != L'\\')
            disciplines += L'/';
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW((disciplines + L"*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE)
        {
            do
            {
                wchar_t active[MAXDIRLENGTH];
                // Takes plain discipline folders only, leaving out files, names that are not
                // allowed and the scratch folders of an installation. What is added is the
                // discipline's active folder, where its tables are, not the folder found by the
                // search.
                if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && disciplines_isSafeName(data.cFileName) &&
                    !disciplines_isInstallScratch(data.cFileName) &&
                    disciplines_getActiveDir(active, folder, data.cFileName) == QX_SUCCESS)
                    folders.push_back(active);
            } while (FindNextFileW(find, &data));
            // Only a search that succeeded has a handle to close, so this stays inside the test.
            FindClose(find);
        }
    }
    if (gSettings.login.User[0])
    {
        // The cache folder depends on the user, so settleUserGroup must have run by now: it can
        // put a group into an empty User field.
        const std::wstring user = fileDict_wideName(gSettings.login.User);
        if (fDict_getCachePath(path, user.c_str(), nullptr, nullptr, gSettings.login.Type, nullptr, nullptr, false) ==
            QX_SUCCESS)
            folders.push_back(path);
    }
    return folders;
}

/* What saves of ended runs of this computer left beside the product's files (a run
   killed between writing and renaming) goes now, not only at the next save of each. */
static void clearLeftBehind(Int32* step)
{
    // An empty name is no known folder and is never handed on, so nothing is removed from some
    // unintended place.
    for (const std::wstring& folder : ownFolders())
        if (!folder.empty())
            qxFile_removeTemporariesLeftBehindW(folder.c_str());
    logStep(step, TEXT("%d) Files left by ended runs cleared"));
}

/* The product's icons join the host's icon resource files. */
static void addIconResources()
{
    /* the host's list holds other applications' icon files too: read and written whole */
    TChar* list = nullptr;
    if (qxConfig_getStringDynamicP(&list, TEXT("MS_ICONRSCLIST")) != QX_SUCCESS)
        qxStringDynamic_free(&list);
    std::basic_string<TChar> value = list ? list : TEXT("");
    qxStringDynamic_free(&list);
    // The lower-case copy serves only the search, so an entry written in any case is found and not
    // added twice. The list itself keeps its spelling, since it is written back for the other
    // applications too.
    std::basic_string<TChar> lower = value;
    qxTChar_strlwr(lower.data());
    if (qxTChar_strstr(lower.c_str(), TEXT("quillmarshicons.rsc")))
        return;
    // The variable stays unexpanded in the list, to be resolved when the host reads it: "a.rsc"
    // becomes "a.rsc;$(QUILLMARSH_CLIENT_BIN_PATH)QuillmarshIcons.rsc".
    value += TEXT(";$(QUILLMARSH_CLIENT_BIN_PATH)QuillmarshIcons.rsc");
    qxConfig_defineCfgVar(TEXT("MS_ICONRSCLIST"), value.c_str(), CFGVAR_LEVEL_Application);
}

/* The auto-login value, the user's own or the administrator's. */
static void settleAutoLogin(Int32* step)
{
    // Has to run after readServerConfiguration and before decideLogin. When users may choose, the
    // value from their settings file stands as it is.
    if (gSettings.config.bAutoLoginUserDefined)
        logStep(step, TEXT("%d) User-defined Auto-login is enabled. The current autologin value is set to %s."),
                gSettings.login.AutoLogin ? TEXT("True") : TEXT("False"));
    else
    {
        // Replaces whatever the user's settings file held, so an old personal choice has no effect
        // once the administrator takes control.
        gSettings.login.AutoLogin = gSettings.config.bAutoLoginDefaultValue;
        logStep(step, TEXT("%d) User-defined Auto-login has been disabled. The default autologin value is locked to %s."),
                gSettings.login.AutoLogin ? TEXT("True") : TEXT("False"));
    }
}

/* True when standards exist (or are not counted because no users exist). */
static bool countStandards(Int32* step, bool usersExist)
{
    // Converted once by name, because the log lines below need it on every path.
    const LogText folder(gSettings.config.cStandardsDirW);
    if (!usersExist)
    {
        // Without users the folder is not searched: 0 is logged, and true keeps decideLogin from
        // taking the case for a missing standard. It tests for users first anyway.
        logStep(step, TEXT("%d) Found %d Standards defined in '%s'"), 0, folder.text);
        return true;
    }
    int count = standard_countStandards(gSettings.config.cStandardsDirW);
    if (count)
    {
        logStep(step, TEXT("%d) Found %d Standards defined in '%s'"), count, folder.text);
        return true;
    }
    // A standard lock counts as a standard even when the folder shows none; prepareAutoLogin
    // checks later whether the locked one can be found.
    if (gSettings.config.cLockStandardNameA[0])
    {
        logStep(step, TEXT("%d) No standards were found in the path: '%s', however the standard lock is set to '%s'"),
                folder.text, LogText(gSettings.config.cLockStandardNameA).text);
        return true;
    }
    // Saved names would point at a standard that is no longer there, so both are set back to the
    // placeholder before the command is queued.
    setText(gSettings.login.cStandardA, STANDARD_NAME_UNNAMED);
    setText(gSettings.login.Discipline, STANDARD_NAME_UNNAMED);
    queueCommand(CMD_STANDARD_EMPTY);
    logStep(step, TEXT("%d) No standards were found in the path: '%s'"), folder.text);
    return false;
}

/* The job named by "-ij". */
static void readStartupJob(Int32* step)
{
    const MSWChar* job = mainStartup_getStartupJob();
    if (!job[0])
    {
        logStep(step, TEXT("%d) No predefined startup jobs"));
        return;
    }
    TChar project[256], user[256];
    if (qxConfig_getCurrentMSWorkspace(user, project, nullptr, 256, false) == 0)
    {
        errorMsg_logInfoV(TEXT("Active Workspace Project: '%s'. User Configuration: '%s'"), project, user);
        logStep(step, TEXT("%d) Active Workspace Project : '%s'. User Configuration : '%s'"), project, user);
    }
    else
        logStep(step, TEXT("%d) WARNING: Error reading active workspace name"));

    WChar extension[MAXEXTENSIONLENGTH];
    mdlFile_parseName(job, nullptr, nullptr, nullptr, extension);
    // Only a report job is read here. A job with any other extension is just noted in the log, and
    // its path stays available through mainStartup_getStartupJob.
    if (wcscmp(extension, L"repjob") == 0)
    {
        logStep(step, TEXT("%d) Reading Report Job file at '%s'"), LogText(job).text);
        repFile_readReportJobFile(job);
    }
    else
        logStep(step, TEXT("%d) Job file defined for startup: '%s'"), LogText(job).text);
}

/* A group login in place of the last user. */
static void settleUserGroup(Int32* step)
{
    // A group is used only if three things hold: groups are allowed, a current group is set, and
    // no individual user is remembered from the last login. The remembered user goes before the
    // group.
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    if (!config.bUsersAllowGroups || !config.cUsersCurrentGroupA[0])
    {
        logStep(step, TEXT("%d) No active user group defined"));
        return;
    }
    if (gSettings.login.User[0])
    {
        logStep(step, TEXT("%d) Last login was for an individual user"));
        return;
    }
    logStep(step, TEXT("%d) Setting active user group as '%s'"), LogText(config.cUsersCurrentGroupA).text);
    // With a semicolon the value is a list and its first entry is taken: "Design;Survey" gives
    // "Design", and "A,B;C" gives "A". Without one the whole value is a single name, and a comma
    // in it is kept.
    if (std::strchr(config.cUsersCurrentGroupA, ';'))
        firstToken(gSettings.login.User, sizeof gSettings.login.User, config.cUsersCurrentGroupA, ",;");
    else
    {
        std::strncpy(gSettings.login.User, config.cUsersCurrentGroupA, sizeof gSettings.login.User - 1);
        gSettings.login.User[sizeof gSettings.login.User - 1] = 0;
    }
}

/* The locks, then an auto-login when the standard and discipline exist. */
static void prepareAutoLogin(Int32* step)
{
    char standardLock[256], disciplineLock[256];
    // Blanks end the name, so a locked name with spaces has to be quoted in the configuration:
    // "Road Works" in quotes is taken whole, without them only Road is left.
    firstToken(disciplineLock, sizeof disciplineLock, gSettings.config.cLockDisciplineNameA, " \t");
    firstToken(standardLock, sizeof standardLock, gSettings.config.cLockStandardNameA, " \t");
    if (standardLock[0])
    {
        // The lock replaces the standard of the last login, and the variable is then defined again
        // over the value mainStartup_setDefaults gave it. This must come before the disciplines
        // folder is read, since that folder can depend on the variable.
        setText(gSettings.login.cStandardA, standardLock);
        WChar standard[256];
        qxData_wideFromCp1252Field(standard, 256, gSettings.login.cStandardA, sizeof gSettings.login.cStandardA);
        qxConfig_defineCfgVarW(STANDARD_NAME_VAR, standard, CFGVAR_LEVEL_Application);
        /* its default names the standard */
        discipline_readDisciplinesDir();
        logStep(step, TEXT("%d) Standard '%s' locked by configuration. Discipline path is now: '%s'"),
                LogText(standardLock).text, LogText(gSettings.config.cDisciplinesDirW).text);
    }
    else
        logStep(step, TEXT("%d) Standard is user-definable."));
    if (disciplineLock[0])
    {
        // Tested before the lock overwrites the name: the login type is set only if there was no
        // discipline before, and otherwise the type already stored is kept.
        if (!gSettings.login.Discipline[0])
            gSettings.login.Type = 1;
        setText(gSettings.login.Discipline, disciplineLock);
        logStep(step, TEXT("%d) Discipline '%s' locked by configuration."), LogText(disciplineLock).text);
    }
    else
        logStep(step, TEXT("%d) Discipline is user-definable."));

    // These are the names now in force, whether they come from a lock or from the last login, so
    // both cases go through the same checks.
    WChar standard[256], discipline[256];
    qxData_wideFromCp1252Field(standard, 256, gSettings.login.cStandardA, sizeof gSettings.login.cStandardA);
    qxData_wideFromCp1252Field(discipline, 256, gSettings.login.Discipline, sizeof gSettings.login.Discipline);
    // Only the names' folders are checked here; the login itself is left to the queued command. If
    // either folder is missing, nothing is queued and the user has to log in by hand.
    if (!standard_dirExists(standard))
    {
        logStep(step, TEXT("%d) Standard '%s' could not be located, disabling auto-login."), LogText(standard).text);
        return;
    }
    logStep(step, TEXT("%d) Standard '%s' has been located"), LogText(standard).text);
    if (disciplineFile_dirExists(discipline))
    {
        logStep(step, TEXT("%d) Discipline '%s' has been located, queueing auto-login"), LogText(discipline).text);
        queueCommand(CMD_DATABASE_AUTOLOGIN);
    }
    else
        logStep(step, TEXT("%d) Discipline '%s' could not be located, disabling auto-login."),
                LogText(discipline).text);
}

/* Whether to log in now: the first case that matches decides. */
static void decideLogin(Int32* step, bool usersExist, bool standardsExist)
{
    // Without users or without standards no login is tried, and a batch run reports that it needs
    // one. A graphical run with auto-login off returns quietly and waits for the user. All that
    // remain go to prepareAutoLogin, including a batch run with auto-login off, since nobody is
    // there to log in by hand.
    bool graphical = gSettings.graphicsMode;
    if (!usersExist)
    {
        logStep(step, TEXT("%d) No users defined yet"));
        if (!graphical)
            errorMsg_logInfo(BATCH_NEEDS_AUTOLOGIN);
    }
    else if (!standardsExist)
    {
        if (!graphical)
        {
            logStep(step, TEXT("%d) Skipping login - MicroStation is not in Graphics mode"));
            errorMsg_logInfo(BATCH_NEEDS_AUTOLOGIN);
        }
        else if (gSettings.login.AutoLogin)
            logStep(step, TEXT("%d) Auto-login is not enabled - waiting for manual login"));
    }
    else if (graphical && !gSettings.login.AutoLogin)
        return;
    else
        prepareAutoLogin(step);
}

/* The deferred work once the host has the add-in loaded. */
static void queueDeferredWork(Int32* step)
{
    logStep(step, TEXT("%d) Read active scale of %.3lf"), gSettings.dialog.tools.drawingScale.ActiveScale);
    // The block is set at once, while the commands wait in the queue. Until the unblock command
    // runs, the hooks start no watermark updates; the full update queued behind it then does the
    // work in one go. Queued the other way round, the full update would come while the block still
    // holds.
    mainHooks_setBlockUpdateWatermarksFromHooks(true);
    queueCommand(CMD_WATERMARK_UNBLOCK);
    queueCommand(CMD_WATERMARK_UPDATEALL);
    mdlNativeWindow_initialize(PRODUCT_NAME);
    if (gSettings.config.bToolsReorderAllWindows)
    {
        logStep(step, TEXT("%d) Queueing window reordering"));
        queueCommand(CMD_TOOLS_REORDERALLWINDOWS);
    }
    else
        logStep(step, TEXT("%d) Skipping window reordering"));
    logStep(step, TEXT("%d) Queueing watermark and window updates"));
}

/* The log section, the locale, the log level and the version. */
static void beginStartup(const MSWChar* appPath)
{
    // The log comes first, so that the steps after it can report to it.
    comLog_beginLog(STARTUP_LOG_SECTION, 0);
    /* the user's locale for text (sorting, dates, money) only: numbers in settings, reports
       and key-ins keep a point, and 8-bit text is Windows-1252, never the locale's */
    _wsetlocale(LC_COLLATE, L"");
    _wsetlocale(LC_TIME, L"");
    _wsetlocale(LC_MONETARY, L"");
    _wsetlocale(LC_NUMERIC, L"C");
    comLog_message(true, 0, TEXT("Compiled Version %d.%d.%d.%d loaded from location '%s'"), VERSION_RELEASE,
                   VERSION_MAJOR, VERSION_MINOR, VERSION_SUBMINOR, LogText(appPath).text);

    // Stored in gSettings before the defaults are set, which is why mainStartup_setDefaults saves
    // the log settings around its clearing of the record.
    qxConfig_getInteger(COMLOG_VAR_DEBUG_LEVEL, &gSettings.log.iDebugLevel);
    comLog_message(true, 0, TEXT("Quillmarsh configuration log level is set to: %d\n"), gSettings.log.iDebugLevel);
    TChar expanded[MAXFILELENGTH];
    // A variable that is undefined or expands to nothing leaves no line in the log.
    if (qxConfig_expandN(expanded, TEXT("$(MS_MDLAPPS)"), MAXFILELENGTH - 1) == 0 && expanded[0])
        comLog_message(true, 0, TEXT("MS_MDLAPPS = '%s'"), expanded);
    if (qxConfig_expandN(expanded, TEXT("$(MS_MDL)"), MAXFILELENGTH - 1) == 0 && expanded[0])
        comLog_message(true, 0, TEXT("MS_MDL = '%s'"), expanded);

    const VersionNumber version = {VERSION_RELEASE, VERSION_MAJOR, VERSION_MINOR, VERSION_SUBMINOR};
    // Given to the host before mainStartup_setDefaults, which asks for the add-in's version and
    // stores it in gSettings.
    mdlSystem_setMdlAppVersionNumber(nullptr, &version);
}

static void endStartup(Int32* step)
{
    logStep(step, TEXT("%d) Completed load sequence for Quillmarsh v%d.%0d.%0d.%0d"), VERSION_RELEASE, VERSION_MAJOR,
            VERSION_MINOR, VERSION_SUBMINOR);
    comLog_endLog(STARTUP_LOG_SECTION, 0);
}

/* The batch run's reason for unloading, naming the installation variables it lacks. */
static std::wstring clientInstallError()
{
    // Adds only the variables that are not defined, for example "Not defined:
    // QUILLMARSH_SERVER_DIR, QUILLMARSH_LOG_FILE_DIR." If all four exist, the first sentence
    // stands alone and the cause lies elsewhere.
    std::wstring text = L"Error checking for client install, unloading....";
    std::wstring missing;
    for (const wchar_t* name : {L"QUILLMARSH_SERVER_DIR", L"QUILLMARSH_CLIENT_DIR", L"QUILLMARSH_CLIENT_BIN_PATH",
                                L"QUILLMARSH_LOG_FILE_DIR"})
    {
        TChar variable[64];
        qxTChar_fromwcs(variable, name, 63);
        if (!qxConfig_exists(variable))
            missing += (missing.empty() ? L"" : L", ") + std::wstring(name);
    }
    if (!missing.empty())
        text += L" Not defined: " + missing + L".";
    return text;
}

// The host's entry point. It returns QX_ERROR when the resources cannot be opened or a batch run
// lacks its client; in the other cases, even with an unload queued, it returns 0 and the queue
// does the rest.
extern "C" int MdlMain(int argc, const MSWChar* argv[])
{
    // Null when the host passes no arguments; the functions that receive it accept that.
    const MSWChar* appPath = argv && argc > 0 ? argv[0] : nullptr;
    Int32 step = 1;
    beginStartup(appPath);
    login_initialise();
    if (!openResourceFile(&step))
    {
        comLog_endLog(STARTUP_LOG_SECTION, 0);
        return QX_ERROR;
    }
    mdlParse_loadCommandTable(COMMAND_TABLE);
    logStep(&step, TEXT("%d) Command table loaded"));
    publishVariables(&step);
    mainHooks_publishHooks();
    mainUtility_publishCommands();
    logStep(&step, TEXT("%d) Commands and dialog hooks published"));

    // The defaults must come before the command line: they clear the whole record and would wipe
    // graphicsMode, iNonGraphical and iCertify if the order were turned round.
    mainStartup_setDefaults(appPath, &step);
    mainStartup_parseCommandLine(argc, argv);
    /* a drawing named on the command line opened before the open-file callback is known */
    mainHooks_readColourTable();
    logStep(&step, TEXT("%d) Default settings applied"));

    // Three kinds of result count here: an error ends the start-up in the block below, a scheduled
    // unload skips the remaining set-up, and any other value goes on.
    int client = serverConfig_checkForClientInstall(nullptr, &step);
    logStep(&step, TEXT("%d) Update check complete, returned %d"), client);
    if (client == QX_ERROR)
    {
        logStep(&step, TEXT("%d) Error checking for client install, unloading...."));
        // Called directly, because registerCallbacks has not run and the host does not know this
        // hook yet.
        mainHooks_unload(0);
        queueUnload(ownTask());
        comLog_endLog(STARTUP_LOG_SECTION, 0);
        /* a batch run cannot go on without its client: the host is told it failed */
        if (gSettings.graphicsMode)
            return 0;
        mdlOutput_error(clientInstallError().c_str());
        return QX_ERROR;
    }
    bool endedEarly = client == SERVERCONFIG_UNLOAD_SCHEDULED;
    if (endedEarly)
        logStep(&step, TEXT("%d) Unload has been scheduled"));

    // Asked even when an unload is already scheduled. A result other than 0 means that this add-in
    // is the one to go and its unload has been queued.
    if (mainStartup_checkOtherCopyLoaded() != 0)
        endedEarly = true;
    if (!endedEarly)
    {
        logStep(&step, TEXT("%d) Setting function hooks"));
        if (!gSettings.graphicsMode)
        {
            logStep(&step, TEXT("%d) Starting Quillmarsh in non-graphical mode"));
            errorMsg_logInfoV(TEXT("Batch report log created automatically by %s\n"), BATCH_BANNER);
        }
        registerCallbacks();
        mainUtility_setFenceHookEnabled(true);
        // The format's number is stored in gSettings, so it has to be registered after the record
        // has been cleared.
        gSettings.clipboardFormatFte = mdlClipboard_registerClipboardFormat(CLIPBOARD_FORMAT_FTE);

        // The order from here on follows what each step needs: the configuration gives the folders
        // and locks, then come users and standards, then the startup job and user group, and only
        // then the login decision that rests on all of them.
        readServerConfiguration(&step);
        bool usersExist = readUsers(&step);
        addIconResources();
        menu_getPath(s_menuPath, s_menuTemplatePath, "QUILLMARSH_MENU_FILE");
        settleAutoLogin(&step);
        bool standardsExist = countStandards(&step, usersExist);
        logStep(&step, TEXT("%d) Initialising ODBC drivers"));
        qxDB_initialiseDBDrivers(L"odbc");
        logStep(&step, TEXT("%d) ODBC drivers completed successfully"));
        readStartupJob(&step);
        settleUserGroup(&step);
        decideLogin(&step, usersExist, standardsExist);
        clearLeftBehind(&step);
        queueDeferredWork(&step);
    }
    endStartup(&step);
    return 0;
}

/* ---- another loaded version ---- */

/* The product's earlier applications, in the order they are looked for. */
static const struct
{
    // The task name is what the host knows the application by; the display name is what the user
    // sees in the choice dialog.
    const MSWChar* task;
    const MSWChar* display;
} s_earlierVersions[] = {
    {L"Kestrand_CE", L"Kestrand CE"},
    {L"Kestrand_PE", L"Kestrand PE"},
    {L"Kestrand_DE", L"Kestrand DE"},
    {L"Kestrand", L"Kestrand Server"},
};

/* Only the product's own start-up file goes, and only where the host's folder is known. */
static void removeOwnStartupFile()
{
    TChar folder[MAXFILELENGTH];
    // The variable is tested by itself as well, because an expansion can succeed without it and
    // leave "config\appl\", a path relative to whatever the current folder is.
    if (qxConfig_expandN(folder, TEXT("$(MSDIR)config\\appl\\"), MAXFILELENGTH - 1) != 0 || !qxConfig_exists(TEXT("MSDIR")))
        return;
    WChar wideFolder[MAXFILELENGTH], name[128], path[MAXFILELENGTH];
    qxTChar_towcs(wideFolder, folder, MAXFILELENGTH - 1);
    // Gives "Quillmarsh Startup" and with the extension "Quillmarsh Startup.cfg". The product name
    // comes from mainStartup_setDefaults, which must have run before.
    swprintf(name, 128, L"%ls Startup", gSettings.productName);
    mdlFile_buildName(path, nullptr, wideFolder, name, L"cfg");
    _wremove(path);
    menu_removeStartupVars();
}

// Settles which version stays when an earlier one is loaded. It returns 0 when this add-in may go
// on and QX_ERROR when it has queued its own unload, so the caller only has to skip the rest of
// the set-up.
int mainStartup_checkOtherCopyLoaded()
{
    const MSWChar* otherTask = nullptr;
    const MSWChar* otherName = nullptr;
    // The loop has no early exit, so if several are loaded the last in the table is taken: with
    // Kestrand_CE and Kestrand both present, Kestrand is the one offered and unloaded.
    for (const auto& earlier : s_earlierVersions)
        if (mdlSystem_findMdlDesc(earlier.task))
        {
            otherTask = earlier.task;
            otherName = earlier.display;
        }
    if (!otherTask)
        return 0;
    // Nobody can answer a dialog in a batch run, so the earlier version gives way without a
    // question.
    if (!gSettings.graphicsMode)
    {
        queueUnload(otherTask);
        return 0;
    }

    WChar message[512];
    swprintf(message, 512,
             L"%ls has detected another version of Quillmarsh already loaded.\n\nPlease choose which version you wish to use.",
             gSettings.productName);
    // Choice 0 is the first button, this product, and is selected at the start; 1 is the earlier
    // version.
    Int32 choice = 0, doNotShow = 0;
    int answer = qxDialogMsgBox_radioOKCancel(&choice, &doNotShow, L"Quillmarsh: Launch Options", message,
                                              gSettings.productName, otherName, nullptr, nullptr,
                                              L"Do not show this message in the future.", 0);
    // Closing the dialog without OK leaves the earlier version running and unloads this one. The
    // "do not show" box is ignored then, so the question comes again next time.
    if (answer != ACTIONBUTTON_OK)
    {
        queueUnload(ownTask());
        return QX_ERROR;
    }
    if (choice == 0)
    {
        /* the earlier version stops starting by itself, without a word */
        if (doNotShow)
            mdlInput_sendCommand(CMD_QUIET_AUTOSTART, L"QUIET", INPUTQ_EOQ, otherTask, true);
        // Queued after the quiet command above, which the earlier version can carry out only while
        // it is still loaded.
        queueUnload(otherTask);
        return 0;
    }
    // The user kept the earlier version. Only with the box ticked is this product's start-up file
    // removed as well, so that it no longer loads by itself and asks again.
    queueUnload(ownTask());
    if (doNotShow)
        removeOwnStartupFile();
    return QX_ERROR;
}
