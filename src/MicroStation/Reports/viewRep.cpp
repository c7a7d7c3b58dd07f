#include "viewRep.h"
#include "mainUtility.h"

int viewRep_getSelectedFromReport(QXLIB_SYMBOLOGYFEATURE**, QXLIB_SYMBOLOGYFEATURE*, int*, Int64*, wchar_t*,
                                  wchar_t*, wchar_t*, wchar_t*, bool*, bool*, bool*, int*)
{
    mainUtility_logNotAvailable(TEXT("viewRep_getSelectedFromReport"));
    return QX_ERROR;
}

int viewRep_updateAllIcons()
{
    mainUtility_logNotAvailable(TEXT("viewRep_updateAllIcons"));
    return QX_ERROR;
}
