#include "reportDialog.h"
#include "mainUtility.h"

int reportDialog_initialise(bool /*copyTables*/)
{
    mainUtility_logNotAvailable(TEXT("reportDialog_initialise"));
    return QX_ERROR;
}
