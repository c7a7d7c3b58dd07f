/* The View Report dialog's functions the actions call, until the dialog's module has them. */
#include "mainUtility.h"
#include "viewRep.h"

void viewrep_updateDialog(MSDialog*)
{
    mainUtility_logNotAvailable(TEXT("viewrep_updateDialog"));
}
