#include "reportDialog.h"
#include "mainUtility.h"

int reportDialog_initialise(bool /*copyTables*/)
{
    mainUtility_logNotAvailable(TEXT("reportDialog_initialise"));
    return QX_ERROR;
}

int reportDialog_getItems(MSDialog**, RawItemHdr**, StringList**)
{
    mainUtility_logNotAvailable(TEXT("reportDialog_getItems"));
    return QX_ERROR;
}

int reportDialog_update()
{
    mainUtility_logNotAvailable(TEXT("reportDialog_update"));
    return QX_ERROR;
}

