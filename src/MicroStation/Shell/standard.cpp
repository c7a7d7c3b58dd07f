#include "standard.h"
#include <cwchar>
#include "mainSettings.h"
#include "qxFile.h"
#include "qxTChar.h"
#include <cstring>
#include "qxConfig.h"
#include "qxData.h"
#include "mdlSystem.h"

int standard_countStandards(const wchar_t* folder)
{
    if (!folder || !folder[0])
        return 0;
    TChar path[MAXFILELENGTH];
    qxTChar_fromwcs(path, folder, MAXFILELENGTH - 1);
    return qxFile_countSubDirs(path);
}

bool standard_dirExists(const wchar_t* name)
{
    const wchar_t* standards = gSettings.config.cStandardsDirW;
    if (!name || !name[0] || !standards[0])
        return false;
    size_t length = std::wcslen(standards);
    bool separator = standards[length - 1] == L'\\' || standards[length - 1] == L'/';
    wchar_t folder[MAXFILELENGTH];
    std::swprintf(folder, MAXFILELENGTH, L"%ls%ls%ls", standards, separator ? L"" : L"/", name);
    TChar path[MAXFILELENGTH];
    qxTChar_fromwcs(path, folder, MAXFILELENGTH - 1);
    return qxFile_dirExists(path);
}

int standard_setActive(const wchar_t* name)
{
    if (!name || !name[0])
        return QX_ERROR;
    char nameA[sizeof gSettings.login.cStandardA];
    qxData_wideToCp1252Field(nameA, sizeof nameA, name);
    if (std::strcmp(nameA, gSettings.login.cStandardA) != 0)
    {
        std::strncpy(gSettings.login.cStandardA, nameA, sizeof gSettings.login.cStandardA - 1);
        gSettings.login.cStandardA[sizeof gSettings.login.cStandardA - 1] = 0;
    }
    /* picker entries, never a standard's name */
    if (std::wcscmp(name, L"[New...]") != 0 && std::wcscmp(name, L"[Edit...]") != 0)
        qxConfig_defineCfgVarW(L"QUILLMARSH_STANDARD_NAME", name, CFGVAR_LEVEL_Application);

    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    TChar folder[256] = {};
    qxConfig_getStringExt(TEXT("_QUILLMARSH_DISCIPLINES_DIR"), folder, 255, TEXT("\""));
    qxTChar_towcs(config.cDisciplinesDirW, folder, 255);
    config.cDisciplinesDirW[255] = 0;
    qxConfig_free(config.cFileDsnDirP);
    config.cFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
    return QX_SUCCESS;
}
