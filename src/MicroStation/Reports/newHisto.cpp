#include "newHisto.h"
#include "mainUtility.h"
#include "qxDialogWindows.h"

void newHisto_closeDialog()
{
    qxDialog_close(NEWHISTO_DIALOGID);
}

int newHisto_draw(MSDialog*, int, int*, int*, int)
{
    mainUtility_logNotAvailable(TEXT("newHisto_draw"));
    return QX_ERROR;
}
