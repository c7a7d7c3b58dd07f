#include "fileCSV.h"
#include "mainUtility.h"

int fileCSV_exportFile(const char* /*path*/, QXLIB_SYMBOLOGYFEATURE* /*root*/, bool /*allTables*/,
                       const char* /*separator*/, const char* /*qualifier*/, const int* /*fieldTypes*/,
                       const int* /*widths*/, int /*columns*/, bool /*header*/,
                       const DICTIONARY_SETTINGS_EXPORTDIALOG* /*options*/)
{
    mainUtility_logNotAvailable(TEXT("fileCSV_exportFile"));
    return QX_ERROR;
}

int fileCSV_importCommand(const MSWChar* /*argument*/)
{
    mainUtility_logNotAvailable(TEXT("fileCSV_importCommand"));
    return QX_ERROR;
}

int fileCSV_importRun(const MSWChar* /*argument*/)
{
    mainUtility_logNotAvailable(TEXT("fileCSV_importRun"));
    return QX_ERROR;
}
