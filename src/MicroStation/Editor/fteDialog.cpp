#include "fteDialog.h"
#include "mainUtility.h"

int fteDialog_showOptions()
{
    mainUtility_logNotAvailable(TEXT("fteDialog_showOptions"));
    return QX_ERROR;
}
