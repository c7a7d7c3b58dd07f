/* Report row writers. */
#include "reportLog.h"
#include "mainUtility.h"

int reportLog_unmatchedFeature(void*, const TChar*, const QXLIB_ELEMENTSYMBOLOGY*, const void*, UInt32, UInt64,
                               DgnModelRefP, const TChar*, const TChar*, int, const TChar*, const TChar*, int)
{
    mainUtility_logNotAvailable(TEXT("reportLog_unmatchedFeature"));
    return QX_ERROR;
}
