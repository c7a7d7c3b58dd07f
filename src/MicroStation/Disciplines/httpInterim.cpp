/*
 * Logs that the update dialog is unavailable and answers false.
 */
#include "disciplineInstall.h"
#include "mainUtility.h"

bool disciplines_showUpdateDialog(const std::wstring& /*availableFile*/)
{
    mainUtility_logNotAvailable(TEXT("disciplines_showUpdateDialog"));
    return false;
}
