#include "fteHooks.h"
#include "mainUtility.h"

int fteHooks_processVORNELMenu(const MSWChar*)
{
    mainUtility_logNotAvailable(TEXT("fteHooks_processVORNELMenu"));
    return QX_ERROR;
}
