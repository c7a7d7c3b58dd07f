#include "loginDialog.h"
#include "mainSettings.h"
#include "mainUtility.h"

bool loginDialog_loggedIn()
{
    return gSettings.login.bDatabaseConnected || gSettings.login.bDisciplineLoggedIn;
}

int loginDialog_buildStandardsCombo(MSDialog*, const wchar_t*)
{
    mainUtility_logNotAvailable(TEXT("loginDialog_buildStandardsCombo"));
    return QX_ERROR;
}
