#include "disciplines.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "qxConfig.h"
#include "qxTChar.h"

int disciplines_load(const wchar_t* /*name*/, UserProfile* /*user*/)
{
    mainUtility_logNotAvailable(TEXT("disciplines_load"));
    return QX_ERROR;
}

void discipline_readDisciplinesDir()
{
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    TChar                       folder[256] = {};
    qxConfig_getStringExt(TEXT("_QUILLMARSH_DISCIPLINES_DIR"), folder, 255, TEXT("\""));
    qxTChar_towcs(config.cDisciplinesDirW, folder, 255);
    config.cDisciplinesDirW[255] = 0;
}

void discipline_rereadConfigVariables()
{
    DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    discipline_readDisciplinesDir();
    qxConfig_free(config.cReportFileDsnDirP);
    config.cReportFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_REPORT_FILEDSN_DIR"), true);
    qxConfig_free(config.cFileDsnDirP);
    config.cFileDsnDirP = qxConfig_getExpandedCfgVarFileList(TEXT("_QUILLMARSH_FILEDSN_DIR"), true);
}

void disciplineDialog_refreshManager()
{
    mainUtility_logNotAvailable(TEXT("disciplineDialog_refreshManager"));
}

void disciplineDialog_updateMgr()
{
    mainUtility_logNotAvailable(TEXT("disciplineDialog_updateMgr"));
}
