/* Drafting menu functions the pick and the open command call before the menus exist. */
#include "draftDialog.h"
#include "mainUtility.h"

int draftDialog_open(QXLIB_SYMBOLOGYFEATURE*)
{
    mainUtility_logNotAvailable(TEXT("draftDialog_open"));
    return QX_ERROR;
}

void draftDialog_redockWindows(int, int)
{
    mainUtility_logNotAvailable(TEXT("draftDialog_redockWindows"));
}
