#include <cstring>
#include <cwchar>
#include "comConfig.h"
#include "comLog.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlCallbacks.h"
#include "mdlFile.h"
#include "mdlSystem.h"
#include "msConfiguration.h"
#include "featureTables.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxMisc.h"
#include "qxTChar.h"
#include "settingsXml.h"

#define STARTUP_LOG_SECTION TEXT("Quillmarsh Startup Log")

/* The add-in's version as the host reads it. */
extern "C" const VersionNumber mdlAppVersion = {8, 0, 1, 69};

void mainStartup_parseCommandLine(int argc, const MSWChar* argv[])
{
    bool graphics = true;
    if (argv && argc > 1 && argv[1] && wcscmp(argv[1], L"MS_INITAPPS") == 0)
        graphics = false;
    gSettings.graphicsMode = graphics;
    gSettings.iNonGraphical = graphics ? 0 : 1;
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

static void copyWide(MSWChar* out, size_t outChars, const WString& text)
{
    wcsncpy(out, text.c_str(), outChars - 1);
    out[outChars - 1] = 0;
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

/* Values a saved file may change. */
static void setDefaultsBeforeFile()
{
    DICTIONARY_SETTINGS_DIALOG& dialog = gSettings.dialog;
    dialog.tools.drawingScale.UseScale = true;
    dialog.tools.drawingScale.ActiveScale = 1.0;
    dialog.tools.drawingScale.ScaleFromDgn = 1.0;
    dialog.fte.filter.iFilterType = 3;
    dialog.conform.iAutoFixTagValues = 1;
    dialog.conform.display.iScoreMethod = 2;
    dialog.conform.display.iPromptCellSettings = 1;
    DICTIONARY_SETTINGS_SCANTYPE& scan = dialog.conform.scanType;
    scan.iLinear = scan.iShape = scan.iText = scan.iCells = scan.iDim = scan.iTags = scan.iHatch = 1;
    scan.iLeader = scan.iSolid = scan.iAllowRanges = scan.iFixRangesMode = 1;
    scan.iToggleAll = 0;
    dialog.draft.iActiveMenuType = 1;
    for (DRAFT_DIALOG_SETTINGS& slot : dialog.draft.dialog)
        setDraftSlotDefaults(slot);
}

/* Values of this run that a saved file must not carry over. */
static void setPerRunValues()
{
    gSettings.login.bDatabaseConnected = false;
    gSettings.login.bDisciplineLoggedIn = false;
    DICTIONARY_SETTINGS_DIALOG& dialog = gSettings.dialog;
    dialog.pLastToolDialog = nullptr;
    dialog.conform.chooseCell.cCellNameA[0] = 0;
    dialog.conform.chooseCell.cCellDescrA[0] = 0;
    dialog.conform.chooseCell.cFilterStringA[0] = 0;
    for (DRAFT_DIALOG_SETTINGS& slot : dialog.draft.dialog)
    {
        slot.ulFeatureTypeMask = slot.ulFeatureFlagMask = 0xFFFFFFFF;
        slot.runDialog = 0;
        slot.runItem = 0;
        slot.runData = 0;
    }
    /* the configuration variables are read later in the start-up and replace these */
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    config.bCopyDataFields = 1;
    config.bDraftByRanges = 1;
    config.bCheckAttachedTags = 1;
    config.bCellCaching = 1;
    config.iWildcardType = 3;
    config.clearByAttribIds[0] = 22224;
    config.iClearByAttribCount = 1;
    config.dMinMuErrorScale = 0.001;
}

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

    gSettings.currentUser.iRights |= RIGHT_CONFIGURE;
    copyWide(gSettings.productName, sizeof gSettings.productName / sizeof(MSWChar), PRODUCT_NAME);
    gSettings.tableList = nullptr;
    return 0;
}

/* The general log closes with each outermost section; the message log stays open until here. */
static bool mainStartup_unloadProgram(int /*reason*/)
{
    if (gSettings.log.pMessageLog)
    {
        qxFile_fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = nullptr;
    }
    return false;
}

extern "C" int MdlMain(int argc, const MSWChar* argv[])
{
    comLog_beginLog(STARTUP_LOG_SECTION, 0);
    qxConfig_getInteger(COMLOG_VAR_DEBUG_LEVEL, &gSettings.log.iDebugLevel);
    Int32 step = 1;
    mainStartup_setDefaults(argv && argc > 0 ? argv[0] : nullptr, &step);
    comConfig_getWeightings(&gSettings);
    mainStartup_parseCommandLine(argc, argv);
    SystemCallback::SetUnloadProgramFunction(mainStartup_unloadProgram);
    comLog_endLog(STARTUP_LOG_SECTION, 0);
    return 0;
}
