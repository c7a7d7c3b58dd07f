#include "disciplinesUpdate.h"
#include "mainUtility.h"

UpdateDownloadState disciplines_updateDownload = {nullptr, true};

bool disciplines_updateHttpStart(const wchar_t* /*url*/, const wchar_t* /*proxy*/)
{
    mainUtility_logNotAvailable(TEXT("disciplines_updateHttpStart"));
    return false;
}
