/* Names of the client's and the server's configuration files. */
#include "serverSetup.h"
#include <cstdio>
#include <cstring>
#include "qxConfig.h"
#include "qxFile.h"
#include "qxTChar.h"

int serverSetup_getClientConfigFile(char* out, const char* clientDir)
{
    if (!out)
        return 0;
    char expression[2 * SERVERSETUP_MAX_PATH + 64];
    if (clientDir)
    {
        /* room for the separator the folder may lack */
        char folder[SERVERSETUP_MAX_PATH + 1];
        std::snprintf(folder, SERVERSETUP_MAX_PATH, "%s", clientDir);
        if (folder[0])
            qxFile_ensureLastDirSeparatorA(folder);
        std::snprintf(expression, sizeof expression, "%sConfig\\$(%s).cfg", folder, SERVERSETUP_CURRENT_PLATFORM_VAR);
    }
    else
        std::snprintf(expression, sizeof expression, "$(%s)Config\\$(%s).cfg", SERVERSETUP_CLIENT_DIR_VAR,
                      SERVERSETUP_CURRENT_PLATFORM_VAR);
    qxConfig_expandNA(out, expression, SERVERSETUP_MAX_PATH);
    return 0;
}

int serverSetup_getDefaultServerConfigFile(char* out, const char* dirVariable, const char* dir, const char* name)
{
    if (!out)
        return 0;
    if (!name)
        name = "";
    if (dirVariable && qxConfig_getStringA(dirVariable, nullptr, 0) == QX_SUCCESS)
        std::snprintf(out, SERVERSETUP_MAX_PATH + 1, "$(%s)Config\\%s.cfg", dirVariable, name);
    else
        std::snprintf(out, SERVERSETUP_MAX_PATH + 1, "%sConfig\\%s.cfg", dir ? dir : "", name);
    return 0;
}
