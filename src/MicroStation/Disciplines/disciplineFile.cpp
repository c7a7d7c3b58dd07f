#include "disciplineFile.h"
#include <cwchar>
#include <iterator>
#include "errorMsg.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "qxData.h"
#include "qxFile.h"
#include "qxTChar.h"

bool disciplineFile_dirExists(const wchar_t* name)
{
    if (!name || !name[0])
        return false;
    wchar_t folder[MAXDIRLENGTH];
    if (disciplines_getActiveDir(folder, gSettings.config.cDisciplinesDirW, name) != QX_SUCCESS)
        return false;
    TChar path[MAXDIRLENGTH];
    qxTChar_fromwcs(path, folder, MAXDIRLENGTH - 1);
    return qxFile_dirExists(path);
}

int disciplineFile_buildFileName(wchar_t* out, const wchar_t* fileName, const wchar_t* extension)
{
    if (!out || !fileName)
        return QX_ERROR;
    out[0] = 0;
    const wchar_t* base = gSettings.config.cDisciplinesDirW;
    if (!base[0])
        return QX_ERROR;
    wchar_t discipline[sizeof gSettings.login.Discipline];
    qxData_wideFromCp1252Field(discipline, std::size(discipline), gSettings.login.Discipline,
                               sizeof gSettings.login.Discipline);
    size_t length = std::wcslen(base);
    bool separator = base[length - 1] != L'\\' && base[length - 1] != L'/';
    wchar_t folder[MAXFILELENGTH];
    std::swprintf(folder, MAXFILELENGTH, L"%ls%ls%ls", base, separator ? L"/" : L"", discipline);
    std::swprintf(out, MAXFILELENGTH, L"%ls/%ls%ls%ls", folder, fileName, extension ? L"." : L"",
                  extension ? extension : L"");

    TChar path[MAXFILELENGTH];
    qxTChar_fromwcs(path, folder, MAXFILELENGTH - 1);
    if (qxFile_ensurePathExists(path, true) == QX_SUCCESS)
        return QX_SUCCESS;
    errorMsg_logMessageV(-119, 4, true,
                         TEXT("ERROR: Couldn't create %ls folder at location:\n '%ls'\n\nPlease check that you have the ")
                         TEXT("necessary privileges to create folders in this location."),
                         L"Discipline", folder);
    return QX_ERROR;
}

int disciplineFile_promptForNew(wchar_t*, const wchar_t*, const wchar_t*, const char*, const wchar_t*, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForNew"));
    return QX_ERROR;
}

int disciplineFile_promptForNewConfig(void*, const wchar_t*, const char*, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_promptForNewConfig"));
    return QX_ERROR;
}

int disciplineFile_importDSNStringList(StringListP, bool)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_importDSNStringList"));
    return QX_ERROR;
}

int disciplineFile_importMDBStringList(StringListP)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_importMDBStringList"));
    return QX_ERROR;
}

int disciplineFile_importDICTStringList(StringListP)
{
    mainUtility_logNotAvailable(TEXT("disciplineFile_importDICTStringList"));
    return QX_ERROR;
}
