/* Interim bodies of the bilingual text module's placement handlers until that module lands. */
#include "draftCmd.h"
#include "mainUtility.h"
#include "qxTypes.h"

void draftText_predefinedDataPoint(DPoint3d*, int)
{
    mainUtility_logNotAvailable(TEXT("draftText_predefinedDataPoint"));
}

void draftText_predefinedReset()
{
    mainUtility_logNotAvailable(TEXT("draftText_predefinedReset"));
}

void draftText_predefinedDynamics(DPoint3d*, int, int)
{
    mainUtility_logNotAvailable(TEXT("draftText_predefinedDynamics"));
}

void draftText_predefinedCleanup()
{
    mainUtility_logNotAvailable(TEXT("draftText_predefinedCleanup"));
}
