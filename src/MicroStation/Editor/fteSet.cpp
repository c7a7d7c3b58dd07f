#include "fteSet.h"
#include "mainUtility.h"

int fteSet_getSymbology(QXLIB_SYMBOLOGYDIALOG* /*settings*/, FTE_MULTISET_FLAGS /*flags*/)
{
    mainUtility_logNotAvailable(TEXT("fteSet_getSymbology"));
    return QX_ERROR;
}

int fteSet_multiSetSymbology(QXLIB_SYMBOLOGYFEATURE* /*forest*/, FTE_MULTISET_FLAGS /*switches*/)
{
    mainUtility_logNotAvailable(TEXT("fteSet_multiSetSymbology"));
    return QX_ERROR;
}
