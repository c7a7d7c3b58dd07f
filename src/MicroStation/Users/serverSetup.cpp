/* Names of the client's and the server's configuration files, and the default folders of
   an installation. */
#include "serverSetup.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "mainUtility.h"
#include "ovWinAPI.h"
#include "qxConfig.h"
#include "qxFile.h"
#include "qxTChar.h"
#include "winBase.h"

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

/* ---- default folders ---- */

#define SERVERSETUP_VENDOR_FOLDER L"Olvenna Software/"

/* folder and tail with one separator between them, cut to size characters with the
   terminator; out may be folder */
static void setupJoinFolder(wchar_t* out, size_t size, const wchar_t* folder, const wchar_t* tail)
{
    if (size == 0)
        return;
    std::wstring joined = folder ? folder : L"";
    if (!joined.empty() && joined.back() != L'/' && joined.back() != L'\\')
        joined += L'/';
    joined += tail;
    joined.resize(std::min(joined.size(), size - 1));
    std::wmemcpy(out, joined.c_str(), joined.size() + 1);
}

/* an environment variable's value that is not empty, at most MAX_PATH - 1 characters */
static bool setupEnvFolder(wchar_t* out, const wchar_t* name)
{
    return qxConfig_getStringW(name, out, MAX_PATH - 1) == QX_SUCCESS && out[0];
}

int serverSetup_getDefaultUserAppDataPath(wchar_t* out)
{
    if (!out)
        return 0;
    if (ovWinAPI_fileGetUserAppDataPath(out) == 0 || setupEnvFolder(out, L"APPDATA"))
        return 0;
    return serverSetup_getDefaultAllUsersAppDataPath(out);
}

int serverSetup_getDefaultAllUsersAppDataPath(wchar_t* out)
{
    if (!out || ovWinAPI_fileGetAllUsersAppDataPath(out) == 0)
        return 0;
    if (setupEnvFolder(out, L"ALLUSERSPROFILE"))
        setupJoinFolder(out, MAX_PATH, out, L"Application Data");
    else
        setupJoinFolder(out, MAX_PATH, L"C:/Documents and Settings/All Users/Application Data", L"");
    return 0;
}

int serverSetup_getDefaultQuillmarshPath(wchar_t* out, int size)
{
    if (!out || size <= 0)
        return 0;
    wchar_t programFiles[MAX_PATH];
    if (ovWinAPI_fileGetProgramFilesPath(programFiles) != 0 && !setupEnvFolder(programFiles, L"ProgramFiles"))
        std::wcscpy(programFiles, L"C:/Program Files");
    setupJoinFolder(out, static_cast<size_t>(size), programFiles, SERVERSETUP_VENDOR_FOLDER L"Quillmarsh/");
    return 0;
}

int serverSetup_getDefaultServerPath(wchar_t* out, const wchar_t* productPath, int size)
{
    if (!out || size <= 0)
        return 0;
    setupJoinFolder(out, static_cast<size_t>(size), productPath, L"");
    return 0;
}

int serverSetup_getDefaultClientPath(wchar_t* out, int size)
{
    if (!out || size <= 0)
        return 0;
    wchar_t appData[MAX_PATH];
    serverSetup_getDefaultUserAppDataPath(appData);
    setupJoinFolder(out, static_cast<size_t>(size), appData, SERVERSETUP_VENDOR_FOLDER L"Quillmarsh Client/");
    return 0;
}

int serverSetup_checkForUpdates(bool /*force*/, Int32* /*step*/)
{
    mainUtility_logNotAvailable(TEXT("serverSetup_checkForUpdates"));
    return QX_ERROR;
}

bool serverSetup_compareFileInfo(const findfileinfo* a, const findfileinfo* b)
{
    if (!a || !b)
        return false;
    if (a->date > b->date || (a->time > b->time && a->date >= b->date))
        return true;
    return a->size != b->size;
}
