/* The Drafting menu's dialogs, host dialogs 400 to 429. */
#pragma once
#include "mdlDialog.h"

#define DRAFTDIALOG_FIRST_ID 400
#define DRAFTDIALOG_LAST_ID  429

/* The open Drafting dialog of the lowest id, or null. */
MSDialog* draftDialog_firstOpen();
/* Without a window: closes the open Drafting dialogs one after another until none is left
   or one stays open (a dialog that is busy in its own hook closes only afterwards).
   A given window is not handled yet: the line naming this function is logged and nothing
   is closed. */
void draftDialog_close(MSDialog* window);
