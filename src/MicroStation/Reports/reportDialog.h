/* The report dialog. */
#pragma once

/* Refreshes the report dialog after the loaded tables changed (copyTables: the report's
   table list becomes a copy of the loaded tables). Not available in this version: logs
   so and gives QX_ERROR. */
int reportDialog_initialise(bool copyTables);

struct MSDialog;
struct RawItemHdr;
struct StringList;
/* The open report dialog, its design-file list box and that list's string list (each out
   may be null). Not available in this version: logs so and gives QX_ERROR, as when the
   dialog is not open. */
int reportDialog_getItems(MSDialog** dialog, RawItemHdr** listBox, StringList** list);

/* Refreshes the report dialog for the active model. Always QX_ERROR for now. */
int reportDialog_update();

#include "DgnPlatform.h"
/* reportHooks_initModelStringList and the design-file list */
#include "reportFile.h"
/* the report options dialog */
#include "reportOpts.h"
