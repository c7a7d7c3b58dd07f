#include "admin.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "server.h"

bool admin_loginGate()
{
    return loginDialog_loggedIn() || server_openConnectDialog() == QX_SUCCESS;
}

bool admin_rightGate(UInt32 right, const TChar* name)
{
    if (gSettings.currentUser.iRights & right)
        return true;
    errorMsg_noPrivilege(name);
    return false;
}
