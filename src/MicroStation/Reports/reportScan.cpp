#include "reportScan.h"
#include "mainUtility.h"

int report_scanModel(DgnModelRefP, const TChar*, const TChar*, int*, UInt32*, UInt32*, ClipVectorPtr, ClipVectorPtr,
                     bool, bool*, const WChar*, const WChar*, int, int)
{
    mainUtility_logNotAvailable(TEXT("report_scanModel"));
    return 0;
}
