/* The database or discipline session of the logged-in user. */
#include "server.h"
#include "dialogClose.h"
#include "draftDialog.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlSystem.h"
#include "qxDB.h"
#include "qxDialog.h"
#include "qxDialogWindows.h"
#include "users.h"

/* the product dialogs that need a login */
#define SERVER_DIALOGID_FeatureTableEditor 1
#define SERVER_DIALOGID_Conform            30
#define SERVER_DIALOGID_Report             32
#define SERVER_DIALOGID_WatermarkToolbox   250

void server_disconnectDatabase()
{
    /* TODO(login dialog): close the product toolbox it remembers */
    for (int dialogId : {SERVER_DIALOGID_FeatureTableEditor, SERVER_DIALOGID_Conform, SERVER_DIALOGID_Report,
                         SERVER_DIALOGID_WatermarkToolbox})
        qxDialog_close(dialogId);
    draftDialog_close(nullptr);
    dialog_closeAllWindows(true, true);

    featureTable_flush(&gSettings, true);

    if (gSettings.login.bDatabaseConnected)
    {
        qxDB_disconnectDatabase();
        mdlSystem_deleteCfgVar(L"QUILLMARSH_CURRENT_DATABASE");
    }
    else
        mdlSystem_deleteCfgVar(L"QUILLMARSH_CURRENT_DISCIPLINE");
    mdlSystem_deleteCfgVar(L"QUILLMARSH_CURRENT_USER");

    /* the next login chooses from the users file as it is now */
    users_readConfigDefinedPasswordFile(&gSettings);
    gSettings.login.bDatabaseConnected = false;
    gSettings.login.bDisciplineLoggedIn = false;

    qxDialog_syncRibbon();
    /* TODO(login dialog): its disconnect button opens the login loop again from here */
}

int server_openConnectDialog()
{
    mainUtility_logNotAvailable(TEXT("server_openConnectDialog"));
    return QX_ERROR;
}
