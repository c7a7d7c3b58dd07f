/* Interim entries of the client configuration's helpers and prompts, until they land. */
#include "mainUtility.h"
#include "serverConfig.h"

// Each of these entries takes its caller's failure path: the two lookups empty the output buffer,
// when one is given, so that no unset text is read, then log the call and return QX_ERROR; the two
// prompts log and return false.
int serverSetup_getApplConfigFile(wchar_t* out)
{
    if (out)
        out[0] = 0;
    mainUtility_logNotAvailable(TEXT("serverSetup_getApplConfigFile"));
    return QX_ERROR;
}

int serverSetup_getHighestVersionName(wchar_t* out, const wchar_t* /*folder*/)
{
    if (out)
        out[0] = 0;
    mainUtility_logNotAvailable(TEXT("serverSetup_getHighestVersionName"));
    return QX_ERROR;
}

bool serverConfig_restartQXPRequiredMsgBox()
{
    mainUtility_logNotAvailable(TEXT("serverConfig_restartQXPRequiredMsgBox"));
    return false;
}

bool serverConfig_restartMSRequiredMsgBox()
{
    mainUtility_logNotAvailable(TEXT("serverConfig_restartMSRequiredMsgBox"));
    return false;
}
