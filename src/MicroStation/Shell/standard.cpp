#include "standard.h"
#include <cwchar>
#include "mainSettings.h"
#include "qxFile.h"
#include "qxTChar.h"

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
