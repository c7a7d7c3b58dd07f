#include "loginDialog.h"
#include "mainSettings.h"

bool loginDialog_loggedIn()
{
    return gSettings.login.bDatabaseConnected || gSettings.login.bDisciplineLoggedIn;
}
