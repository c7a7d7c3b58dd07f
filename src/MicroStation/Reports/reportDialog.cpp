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

int reportOpts_updateDialog()
{
    mainUtility_logNotAvailable(TEXT("reportOpts_updateDialog"));
    return QX_ERROR;
}

int reportOpts_setWatermarkSettings(MSDialog*)
{
    mainUtility_logNotAvailable(TEXT("reportOpts_setWatermarkSettings"));
    return QX_ERROR;
}
