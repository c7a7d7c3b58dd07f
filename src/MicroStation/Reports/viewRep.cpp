#include "viewRep.h"
#include "mainUtility.h"

int viewRep_updateAllIcons()
{
    mainUtility_logNotAvailable(TEXT("viewRep_updateAllIcons"));
    return QX_ERROR;
}
