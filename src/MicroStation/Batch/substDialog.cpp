#include "substDialog.h"
#include "mainUtility.h"

void substDialog_updateRowSummary(ListModel* /*listModel*/)
{
    mainUtility_logNotAvailable(TEXT("substDialog_updateRowSummary"));
}
