#include "newHisto.h"
#include "qxDialogWindows.h"

void newHisto_closeDialog()
{
    qxDialog_close(NEWHISTO_DIALOGID);
}
