/* Report job files. */
#include "repFile.h"
#include "mainUtility.h"

int repFile_readReportJobFile(const MSWChar* /*path*/)
{
    mainUtility_logNotAvailable(TEXT("repFile_readReportJobFile"));
    return QX_ERROR;
}

int repFile_executeKeyinFile(const MSWChar* /*path*/)
{
    mainUtility_logNotAvailable(TEXT("repFile_executeKeyinFile"));
    return QX_ERROR;
}
