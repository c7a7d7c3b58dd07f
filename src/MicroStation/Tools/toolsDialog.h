/* The Tools dialog (display options of the conform run). */
#pragma once
#include "mdlDialog.h"

#define TOOLSDIALOG_ID 31

/* The Tools dialog when it is open, else null. */
MSDialog* toolsDialog_getDialogP(void);
