#include "disciplineFile.h"
#include "featureTables.h"
#include "mainSettings.h"
#include "mainUtility.h"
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
