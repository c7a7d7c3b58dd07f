/* The database or discipline session of the logged-in user. */
#include "server.h"
#include "dialogClose.h"
#include "draftDialog.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "login.h"
#include "loginDialog.h"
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
    loginDialog_closeToolbox();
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
    /* the login dialog's disconnect button logs out and offers the login again */
    if (login_isReopenRequested())
        server_openConnectDialog();
}
