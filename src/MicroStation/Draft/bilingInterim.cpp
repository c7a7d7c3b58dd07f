/* Interim: the draft key-ins' return-function accessor until that module provides it. */
#include "draftCmd.h"
#include "mainUtility.h"

DraftCmdReturnFunc draftCmd_getPrimitiveReturnFuncP()
{
    mainUtility_logNotAvailable(TEXT("draftCmd_getPrimitiveReturnFuncP"));
    return nullptr;
}
