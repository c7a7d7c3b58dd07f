#include "comConfig.h"
#include "comSymbWriteDim.h"
#include "dialogClose.h"
#include "dialogResources.h"
#include "dialogText.h"
#include "draftChooseCell.h"
#include "draftCmd.h"
#include "featureEdit.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mainStartup.h"
#include "mdlDialog.h"
#include "mdlState.h"
#include "mdlStringList.h"
#include "menu.h"
#include "qxDialog.h"
#include "qxFile.h"
#include "qxList.h"
#include "qxMisc.h"
#include "server.h"
#include "settingsXml.h"
#include "watermark.h"

/* ---- the dialog-hook table ---- */

/* Every dialog hook of the add-in under its id; each later module adds its own lines. */
static const DialogHookInfo s_hooks[] = {
    {HOOKID_TextPrompt, dialogText_promptHook},
};

int mainHooks_publishHooks()
{
    return mdlDialog_hookPublish(int(sizeof s_hooks / sizeof s_hooks[0]), s_hooks);
}

/* ---- the watermark block ---- */

static bool s_blockUpdateWatermarks;

void mainHooks_setBlockUpdateWatermarksFromHooks(bool block)
{
    s_blockUpdateWatermarks = block;
}

bool mainHooks_checkBlockUpdateWatermarksFromHooks()
{
    return s_blockUpdateWatermarks;
}

/* ---- unload ---- */

/* what the record holds on the heap; each is cleared once freed */
static void freeRecordMembers()
{
    if (gSettings.featureForest)
        featureTable_destroyList(&gSettings.featureForest);
    if (gSettings.dialog.feature.pStringList)
    {
        mdlStringList_destroy(gSettings.dialog.feature.pStringList);
        gSettings.dialog.feature.pStringList = nullptr;
    }
    if (gSettings.tableList)
        qxList_destroy(&gSettings.tableList);
    if (watermark_transient)
        watermark_destroyTransientElmDescr(&watermark_transient);
    /* the dialogs' palette and the two icons */
    mainStartup_freeDefaults();
    draftChooseCell_freeAllImages();
}

bool mainHooks_unload(int /*reason*/)
{
    qxMisc_displayMSPrompts(true);
    dialog_closeAllWindows(true, true);
    freeRecordMembers();
    main_saveSettingsFile();
    server_disconnectDatabase();

    /* the general log closes with each outermost section; the message log stays open until here */
    if (gSettings.log.pMessageLog)
    {
        qxFile_fclose(gSettings.log.pMessageLog);
        gSettings.log.pMessageLog = nullptr;
    }

    /* TODO(config): undefine and free the product's variables here (comConfig_undefineVariables,
       comConfig_freeVariables) */
    comSymbWrite_resetDimScale();
    draftCmd_freeURDSLDec();
    menu_removeMainMenu(MENUID_Quillmarsh);

    mdlState_startDefaultCommand();
    qxDialog_syncRibbon();
    mdlWindow_organizeApplicationArea();
    /* TODO(disciplines): wait for the discipline-update worker here, at most 30 s, then
       delete its update manager */
    return false;
}
