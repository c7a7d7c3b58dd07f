#include <cassert>
#include <cstring>
#include <cwchar>
#include "comConfig.h"
#include "comLog.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mainUtility.h"
#include "mdlCallbacks.h"
#include "mdlColor.h"
#include "mdlFile.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "msConfiguration.h"
#include "featureTables.h"
#include "report.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxFileSearch.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "settingsXml.h"
#include "winCrt.h"

#define STARTUP_LOG_SECTION TEXT("Quillmarsh Startup Log")

/* The add-in's version as the host reads it. */
extern "C" const VersionNumber mdlAppVersion = {8, 0, 1, 69};

static void copyWide(MSWChar* out, size_t outChars, const WString& text)
{
    wcsncpy(out, text.c_str(), outChars - 1);
    out[outChars - 1] = 0;
}

#define LOG_FILE_VAR L"QUILLMARSH_LOG_FILE"

static MSWChar s_startupJob[MAXFILELENGTH];

const MSWChar* mainStartup_getStartupJob()
{
    return s_startupJob;
}

static bool startsWithNoCase(const MSWChar* text, const MSWChar* prefix)
{
    return _wcsnicmp(text, prefix, wcslen(prefix)) == 0;
}

/* A design file named on the command line is opened; the host's own program never is. */
static void openNamedFile(const MSWChar* argument)
{
    TChar name[MAXFILELENGTH], found[MAXFILELENGTH];
    qxTChar_fromwcs(name, argument, MAXFILELENGTH - 1);
    if (qxFile_find(found, name, nullptr, nullptr) != 0)
        return;
    WChar path[MAXFILELENGTH], base[MAXNAMELENGTH], extension[MAXEXTENSIONLENGTH];
    qxTChar_towcs(path, found, MAXFILELENGTH - 1);
    mdlFile_parseName(path, nullptr, nullptr, base, extension);
    if (wcscmp(base, L"MicroStation") == 0 && wcscmp(extension, L"exe") == 0)
        return;
    if (mdlFile_checkDesignFile(path) == SUCCESS)
        mdlSystem_newDesignFile(path);
}

int mainStartup_parseCommandLine(int argc, const MSWChar* argv[])
{
    gSettings.graphicsMode = true;
    s_startupJob[0] = 0;
    if (argv && argc > 2)
    {
        gSettings.dialog.report.iCertify = 0;
        if (argv[1] && wcscmp(argv[1], L"MS_INITAPPS") == 0)
            gSettings.graphicsMode = false;
        for (int i = 2; i < argc; ++i)
        {
            const MSWChar* argument = argv[i];
            if (!argument || !*argument)
                continue;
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
    gSettings.iNonGraphical = gSettings.graphicsMode ? 0 : 1;
    return 0;
}

#define STANDARD_NAME_VAR    L"QUILLMARSH_STANDARD_NAME"
#define STANDARD_NAME_UNNAMED "(Unnamed)"
#define PRODUCT_NAME         L"Quillmarsh"
#define RIGHT_CONFIGURE      0x400u

/* A start-up log line with the running step number; a null counter logs nothing. */
static void logStep(Int32* step, const TChar* format, const TChar* a = nullptr, const TChar* b = nullptr)
{
    if (!step)
        return;
    comLog_message(true, 0, format, *step, a, b);
    ++*step;
}

static void setDraftSlotDefaults(DRAFT_DIALOG_SETTINGS& slot)
{
    slot.iMenuBar = slot.iToolsMenu = slot.iListBox = slot.iToolBox = slot.iSymbology = 1;
    slot.iDockHeight = 31;
    slot.iWinWidth = 180;
    slot.iWinHeight = 16;
    slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0xFFFFFFFF;
    slot.iLocateFilterTools = slot.iFeatureTypeFilterTools = slot.iStringFilterTools = 1;
}

/* an 8-bit text default; every default fits its field */
template <size_t N> static void setText(char (&field)[N], const char* text)
{
    assert(std::strlen(text) < N);
    std::strcpy(field, text);
}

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
    for (char* query : {sql.cInfoA, sql.cAllErrorsA, sql.cDesignA, sql.cErrorSummaryA, sql.cFeatureSummaryA,
                        sql.cWatermarksA, sql.cSearchReplaceA, sql.cMatchListA, sql.cMatchSummaryA})
        report_defaultSQL(query);

    DICTIONARY_SETTINGS_REPORT_DESIGN& design = report.design;
    for (Int32* column : {&design.iMSLevel, &design.iMasterUnits, &design.iSubUnits, &design.iMasterUnitsLabel,
                          &design.iSubUnitsLabel, &design.iRefScale, &design.iDgnScale, &design.iActiveDiscipline,
                          &design.iActiveFeatureTables, &design.iBrandedDiscipline, &design.iBrandedFeatureTables,
                          &design.iMissingRefFiles, &design.iNumDesignModels, &design.iNumSheetModels})
        *column = 1;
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
    guess.biCell = guess.biLinear = guess.biText = guess.biDim = guess.bi3DObject = true;
    guess.biHatch = guess.biNote = guess.biAnyType = false;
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
    std::memset(&dialog.prompts.disabled, 0, sizeof dialog.prompts.disabled);
    dialog.prompts.enabled = DICTIONARY_SETTINGS_PROMPTS_ENABLED{1, 1, 1};
}

/* Values of this run that a saved file must not carry over. */
static void setPerRunValues()
{
    gSettings.login.bDatabaseConnected = false;
    gSettings.login.bDisciplineLoggedIn = false;

    DICTIONARY_SETTINGS_DIALOG& dialog = gSettings.dialog;
    dialog.pLastToolDialog = nullptr;
    dialog.tools.pToolsDialog = nullptr;
    dialog.feature.pStringList = nullptr;
    dialog.feature.pWorkingList = nullptr;
    dialog.ftm.pTableList = nullptr;
    dialog.fte.pRunDialog = nullptr;
    dialog.fte.pRunData = nullptr;
    dialog.conform.pCallbackData = nullptr;
    dialog.report.pRunList = nullptr;
    dialog.viewReport.pRunData = nullptr;
    dialog.draft.pDialog = nullptr;
    dialog.draft.chooseCell.pRunData = nullptr;

    dialog.tools.regex.Result[0] = 0;
    dialog.tools.display.HideUnusedFeatures = 0;
    dialog.feature.iMoveDirection = -1;
    dialog.feature.keyin.iKeyinTools = 5;

    DICTIONARY_SETTINGS_CONFORM& conform = dialog.conform;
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
    config.clearByAttribIds[0] = 22224;
    config.iClearByAttribCount = 1;
    config.dMinMuErrorScale = 0.001;
}

/* The dialogs' palette from the active colour table, its first entries the host's menu
   colours; and the product's copy of that table. */
static void setColours()
{
    RgbColorDef table[256] = {};
    bool haveTable = mdlColor_getColorTable(table, mdlModelRef_getActive()) == SUCCESS;
    if (haveTable)
        for (unsigned colour = 0; colour < 256; ++colour)
            gSettings.colourTable[mainSettings_colourTablePosition(colour)] = table[colour];

    gSettings.colourPalette = mdlColorPal_create(256);
    if (!gSettings.colourPalette)
        return;
    for (int i = 0; haveTable && i < 256; ++i)
        mdlColorPal_setColor(gSettings.colourPalette, i, &table[i]);
    for (int i = 0; i < MENU_COLORS; ++i)
    {
        RgbColorDef menu;
        if (mdlColor_getMenuColor(&menu, i) == SUCCESS)
            mdlColorPal_setColor(gSettings.colourPalette, i, &menu);
    }
}

#define ICONID_Unlocked (-4902)
#define ICONID_Locked   (-4901)

int mainStartup_setDefaults(const MSWChar* appPath, Int32* step)
{
    /* the log settings were read before the record's defaults and stay */
    const DICTIONARY_SETTINGS_LOG log = gSettings.log;
    std::memset(&gSettings, 0, sizeof gSettings);
    gSettings.log = log;
    logStep(step, TEXT("%d) Setting default values"));

    MdlDescP self = mdlSystem_getCurrMdlDesc();
    qxMisc_getMdlAppVersionNumber(self, &gSettings.appVersion);
    qxMisc_getVersionNumbers(&gSettings.productVersion);
    if (const MSWChar* taskId = mdlSystem_getMdlTaskID(self))
        copyWide(gSettings.appTaskId, sizeof gSettings.appTaskId / sizeof(MSWChar), taskId);

    std::memcpy(gSettings.supportedElementTypes, gDefaultSupportedElementTypes,
                sizeof gSettings.supportedElementTypes);
    featureTable_setModifiedAllTables(gSettings.tableList, false);
    setColours();

    const MSWorkSpaceManager& workspaces = MSWorkSpaceManager::GetManager();
    copyWide(gSettings.workspaceName, 256, workspaces.GetActiveWorkSpaceName());
    copyWide(gSettings.worksetName, 256, workspaces.GetActiveWorkSetName());
    TChar workspace[256], workset[256];
    qxTChar_fromwcs(workspace, gSettings.workspaceName, 256);
    qxTChar_fromwcs(workset, gSettings.worksetName, 256);
    logStep(step, TEXT("%d) Current workspace: '%s', workset: '%s'"), workspace, workset);

    if (appPath)
    {
        copyWide(gSettings.appPath, 1024, appPath);
        MSWChar device[MAXDEVICELENGTH], directory[MAXDIRLENGTH];
        mdlFile_parseName(gSettings.appPath, device, directory, nullptr, nullptr);
        mdlFile_buildName(gSettings.appDir, device, directory, nullptr, nullptr);
    }

    setDefaultsBeforeFile();
    /* the file's values replace the defaults; the per-run values below replace the file's */
    if (main_loadSettingsFile(step) != 0)
        logStep(step, TEXT("%d) Error loading existing settings file, using default values"));
    setPerRunValues();

    if (!gSettings.login.cStandardA[0])
        std::strcpy(gSettings.login.cStandardA, STANDARD_NAME_UNNAMED);
    WChar standard[sizeof gSettings.login.cStandardA];
    qxData_wideFromCp1252Field(standard, sizeof gSettings.login.cStandardA, gSettings.login.cStandardA,
                               sizeof gSettings.login.cStandardA);
    qxConfig_defineCfgVarW(STANDARD_NAME_VAR, standard, CFGVAR_LEVEL_User);

    gSettings.dialog.feature.pUnlockedIcon = mdlResource_load(0, RTYPE_Icon, ICONID_Unlocked);
    gSettings.dialog.feature.pLockedIcon = mdlResource_load(0, RTYPE_Icon, ICONID_Locked);

    gSettings.currentUser.iRights |= RIGHT_CONFIGURE;
    copyWide(gSettings.productName, sizeof gSettings.productName / sizeof(MSWChar), PRODUCT_NAME);
    gSettings.tableList = nullptr;
    return 0;
}

void mainStartup_freeDefaults()
{
    mdlColorPal_destroy(gSettings.colourPalette);
    gSettings.colourPalette = nullptr;
    mdlResource_free(gSettings.dialog.feature.pUnlockedIcon);
    mdlResource_free(gSettings.dialog.feature.pLockedIcon);
    gSettings.dialog.feature.pUnlockedIcon = gSettings.dialog.feature.pLockedIcon = nullptr;
}

extern "C" int MdlMain(int argc, const MSWChar* argv[])
{
    comLog_beginLog(STARTUP_LOG_SECTION, 0);
    qxConfig_getInteger(COMLOG_VAR_DEBUG_LEVEL, &gSettings.log.iDebugLevel);
    Int32 step = 1;
    mainHooks_publishHooks();
    mainUtility_publishCommands();
    mainStartup_setDefaults(argv && argc > 0 ? argv[0] : nullptr, &step);
    comConfig_getWeightings(&gSettings);
    mainStartup_parseCommandLine(argc, argv);
    mainUtility_setFenceHookEnabled(true);
    SystemCallback::SetUnloadProgramFunction(mainHooks_unload);
    comLog_endLog(STARTUP_LOG_SECTION, 0);
    return 0;
}
