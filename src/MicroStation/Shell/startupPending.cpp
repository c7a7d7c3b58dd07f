/* Stand-ins for services being written alongside the start-up, enough to run it. */
#include <cstring>
#include <cwchar>
#include <string>
#include "comLog.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlFile.h"
#include "mdlHeap.h"
#include "qxConfig.h"
#include "qxTChar.h"
#include "startupPending.h"

// Answers the start-up's questions about the client installation, the menu paths and the folders
// of standards and disciplines. The client check reads configuration variables and writes numbered
// log lines through a step counter its caller owns. Services with nothing to do here log that they
// are not available and return QX_ERROR. The folder tests share two helpers, one joining a folder
// and a name, the other asking for the directory attribute.
static void pendingLogStep(Int32* step, const TChar* format, const TChar* a = nullptr, const TChar* b = nullptr)
{
    if (!step)
        return;
    comLog_message(true, 0, format, *step, a, b);
    ++*step;
}

int serverConfig_checkForClientInstall(void*, Int32* step)
{
    TChar value[256];
    bool configured = qxConfig_exists(TEXT("QUILLMARSH_CLIENT_DIR")) && qxConfig_exists(TEXT("QUILLMARSH_SERVER_DIR")) &&
                      qxConfig_exists(TEXT("QUILLMARSH_CLIENT_BIN_PATH"));
    if (configured)
    {
        for (const TChar* name : {TEXT("QUILLMARSH_CLIENT_DIR"), TEXT("QUILLMARSH_SERVER_DIR"),
                                  TEXT("QUILLMARSH_CLIENT_BIN_PATH")})
        {
            // The variable exists, yet reading it can still fail; it is then logged as empty
            // instead of showing the text left by the variable before it.
            if (qxConfig_getString(name, value, 255) != 0)
                value[0] = 0;
            pendingLogStep(step, TEXT("%d) *** %s = %s"), name, value);
        }
        pendingLogStep(step, TEXT("%d) *** No reconfiguration required"));
        return 0;
    }
    if (mdlDialog_openMessageBox(-13, L"Quillmarsh client has not been configured for this installation of MicroStation.\n"
                                      L"Do it now?", 2) == 4)
        return QX_ERROR;
    mainUtility_logNotAvailable(TEXT("serverConfig_configure"));
    return QX_ERROR;
}

int serverSetup_checkForUpdates(bool, Int32*)
{
    mainUtility_logNotAvailable(TEXT("serverSetup_checkForUpdates"));
    return QX_ERROR;
}

int repFile_readReportJobFile(const wchar_t*)
{
    mainUtility_logNotAvailable(TEXT("repFile_readReportJobFile"));
    return QX_ERROR;
}

int menu_getPath(char* menuPath, char* templatePath, const char* variable)
{
    if (menuPath)
        menuPath[0] = 0;
    if (templatePath)
        templatePath[0] = 0;
    if (menuPath && variable)
        qxConfig_getStringA(variable, menuPath, 511);
    return QX_ERROR;
}

int menu_removeStartupVars()
{
    mainUtility_logNotAvailable(TEXT("menu_removeStartupVars"));
    return QX_ERROR;
}

static bool pendingIsFolder(const std::wstring& path)
{
    UInt32 attributes = 0;
    return mdlFile_getFileAttributes(path.c_str(), &attributes) == SUCCESS && (attributes & FILEATTR_DIRECTORY);
}

static std::wstring pendingBelow(const MSWChar* folder, const wchar_t* name)
{
    std::wstring path = folder;
    // "D:/std" and "D:/std/" both give "D:/std/Civil" for "Civil"; an empty folder gives the bare
    // name.
    if (!path.empty() && path.back() != L'/' && path.back() != L'\\')
        path += L'/';
    return path + name;
}

int standard_countStandards(const wchar_t* folder)
{
    if (!folder || !*folder)
        return 0;
    findfileinfo* list = nullptr;
    int count = 0;
    if (mdlFile_findFiles(&list, &count, pendingBelow(folder, L"*").c_str(), FF_FOLDERS) != SUCCESS)
        return 0;
    int standards = 0;
    // A folder search can also return "." and "..": five entries including both count as three
    // standards.
    for (int i = 0; i < count; ++i)
        if (std::wcscmp(list[i].name, L".") != 0 && std::wcscmp(list[i].name, L"..") != 0)
            ++standards;
    dlmSystem_mdlFree(list);
    return standards;
}

bool standard_dirExists(const wchar_t* standard)
{
    // An empty name is refused before joining, since the joined path would be the standards folder
    // itself and would pass the test.
    return standard && *standard && pendingIsFolder(pendingBelow(gSettings.config.cStandardsDirW, standard));
}

bool disciplineFile_dirExists(const wchar_t* name)
{
    return name && *name && pendingIsFolder(pendingBelow(gSettings.config.cDisciplinesDirW, name));
}
