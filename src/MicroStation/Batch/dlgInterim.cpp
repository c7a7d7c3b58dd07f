/* Interim entries until the batch report module lands. */
#include "batchReport.h"
#include "mainUtility.h"

void substDialog_updateRowSummary(ListModel*)
{
    mainUtility_logNotAvailable(TEXT("substDialog_updateRowSummary"));
}
