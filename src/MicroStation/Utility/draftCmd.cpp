#include "draftCmd.h"
#include "mainUtility.h"

void draftCmd_freeURDSLDec()
{
    mainUtility_logNotAvailable(TEXT("draftCmd_freeURDSLDec"));
}
