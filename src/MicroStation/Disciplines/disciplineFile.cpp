#include "disciplineFile.h"
#include "featureTables.h"
#include "mainSettings.h"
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
