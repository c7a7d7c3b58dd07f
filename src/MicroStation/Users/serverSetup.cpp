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
#include "qxMisc.h"
#include "mdlHeap.h"
#include <cwctype>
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

int serverSetup_getDefaultServerMenuFile(char* out, const char* dirVariable, const char* dir, const char* name)
{
    if (!out)
        return 0;
    if (!name)
        name = "";
    if (dirVariable && qxConfig_getStringA(dirVariable, nullptr, 0) == QX_SUCCESS)
        std::snprintf(out, SERVERSETUP_MAX_PATH + 1, "$(%s)Menus\\%s.menu", dirVariable, name);
    else
        std::snprintf(out, SERVERSETUP_MAX_PATH + 1, "%sMenus\\%s.menu", dir ? dir : "", name);
    return 0;
}

int serverSetup_getApplConfigFile(wchar_t* out)
{
    if (!out)
        return 0;
    out[0] = 0;
    TChar expanded[SERVERSETUP_MAX_PATH + 1];
    if (qxConfig_expandN(expanded, TEXT("$(_USTN_APPL)Quillmarsh.cfg"), SERVERSETUP_MAX_PATH) == QX_SUCCESS)
        qxTChar_towcs(out, expanded, SERVERSETUP_MAX_PATH);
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

/* ---- program folders and versions ---- */

static bool setupIsSeparator(wchar_t c)
{
    return c == L'/' || c == L'\\';
}

/* the host's platform name, wide */
static std::wstring setupPlatform()
{
    wchar_t platform[MAX_PATH];
    qxTChar_towcs(platform, qxMisc_getMSFormatString(false), MAX_PATH - 1);
    return platform;
}

/* folder/bin/<platform>/ with one separator after the folder */
static std::wstring setupVersionsFolder(const wchar_t* folder)
{
    std::wstring path = folder ? folder : L"";
    if (!path.empty() && !setupIsSeparator(path.back()))
        path += L'/';
    return path + L"bin/" + setupPlatform() + L"/";
}

static void setupCopyOut(wchar_t* out, const std::wstring& text, size_t maxChars)
{
    size_t length = std::min(text.size(), maxChars);
    std::wmemcpy(out, text.c_str(), length);
    out[length] = 0;
}

static bool setupFolderExists(const wchar_t* folder)
{
    TChar path[SERVERSETUP_MAX_VALUE + 1];
    qxTChar_fromwcs(path, folder, SERVERSETUP_MAX_VALUE);
    return qxFile_dirExists(path);
}

int serverSetup_getDefaultServerBinPath(wchar_t* out, const wchar_t* serverDir)
{
    if (!out)
        return QX_ERROR;
    if (qxConfig_getStringW(L"QUILLMARSH_SERVER_BIN_PATH", out, SERVERSETUP_MAX_VALUE) == QX_SUCCESS && out[0] &&
        setupFolderExists(out))
        return QX_ERROR;
    std::wstring folder = setupVersionsFolder(serverDir);
    wchar_t version[SERVERSETUP_MAX_VALUE + 1] = L"";
    int status = serverSetup_getDefaultVersionName(version, L"_QUILLMARSH_SERVER_VERSION", nullptr, folder.c_str());
    if (status == QX_SUCCESS && version[0])
        folder += std::wstring(version) + L"/";
    setupCopyOut(out, folder, SERVERSETUP_MAX_VALUE);
    return status;
}

int serverSetup_getDefaultClientBinPath(wchar_t* out, const wchar_t* clientDir)
{
    if (!out)
        return QX_ERROR;
    std::wstring folder = setupVersionsFolder(clientDir);
    wchar_t version[SERVERSETUP_MAX_VALUE + 1] = L"";
    int status = serverSetup_getDefaultVersionName(version, L"_QUILLMARSH_CLIENT_VERSION", nullptr, folder.c_str());
    if (status == QX_SUCCESS && version[0])
        folder += std::wstring(version) + L"/";
    setupCopyOut(out, folder, SERVERSETUP_MAX_PATH);
    return status;
}

int serverSetup_getDefaultVersionName(wchar_t* out, const wchar_t* variable, const wchar_t* binPath,
                                      const wchar_t* versionsFolder)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (variable && qxConfig_getStringW(variable, out, SERVERSETUP_MAX_VALUE) == QX_SUCCESS && out[0])
        return QX_SUCCESS;
    out[0] = 0;
    if (binPath)
        return serverSetup_getDefaultVersionNameFromBinPath(out, binPath);
    if (versionsFolder)
        return serverSetup_getHighestVersionName(out, versionsFolder);
    return QX_ERROR;
}

int serverSetup_getDefaultVersionNameFromBinPath(wchar_t* out, const wchar_t* binPath)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    std::wstring path = binPath ? binPath : L"";
    while (!path.empty() && setupIsSeparator(path.back()))
        path.pop_back();
    size_t start = path.size();
    while (start > 0 && !setupIsSeparator(path[start - 1]) && path[start - 1] != L':')
        --start;
    if (start == path.size())
        return QX_ERROR;
    setupCopyOut(out, path.substr(start), SERVERSETUP_MAX_VALUE);
    return QX_SUCCESS;
}

int serverSetup_getHighestVersionName(wchar_t* out, const wchar_t* folder)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!folder)
        return QX_ERROR;
    std::wstring pattern = folder;
    if (!pattern.empty() && !setupIsSeparator(pattern.back()))
        pattern += L'/';
    pattern += L'*';
    findfileinfo* records = nullptr;
    int count = 0;
    long highest = 0;
    if (mdlFile_findFiles(&records, &count, pattern.c_str(), FF_FOLDERS) == SUCCESS)
        for (int i = 0; i < count; i++)
        {
            if (!(records[i].attributes & FILEATTR_DIRECTORY))
                continue;
            /* "9a" counts as 9; "." and ".." as nothing */
            long number = std::wcstol(records[i].name, nullptr, 10);
            if (std::iswdigit(records[i].name[0]) && number > highest)
                highest = number;
        }
    dlmSystem_mdlFree(records);
    if (highest <= 0)
        return QX_ERROR;
    std::swprintf(out, SERVERSETUP_MAX_VALUE + 1, L"%ld", highest);
    return QX_SUCCESS;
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
