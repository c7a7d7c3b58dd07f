/* The feature table editor's dialog and its feature list box, while the editor is open. */
#pragma once
#include "mdlDialog.h"

#define FTEDIALOG_ID        1
#define FTEDIALOG_LISTBOX   36800
#define FTEDIALOG_TREE      57002

/* the open editor, or null */
MSDialog*   fteDialog_getDBP();
/* its feature list box, or null while the editor is closed */
RawItemHdr* fteDialog_getListBoxP();
