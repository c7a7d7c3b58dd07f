#include "toolsDialog.h"

MSDialog* toolsDialog_getDialogP(void)
{
    return mdlDialog_find(TOOLSDIALOG_ID, nullptr);
}
