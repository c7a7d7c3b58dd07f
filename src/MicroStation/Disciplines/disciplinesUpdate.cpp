#include "disciplinesUpdate.h"
#include "mainUtility.h"

UpdateDownloadState disciplines_updateDownload = {{}, {}, 0, nullptr, true, 0, 0};

bool disciplines_updateHttpStart(const wchar_t* /*url*/, const wchar_t* /*proxy*/)
{
    mainUtility_logNotAvailable(TEXT("disciplines_updateHttpStart"));
    return false;
}
