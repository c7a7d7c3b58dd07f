/* The Drafting menu's by-ranges dialog: closing it on behalf of other tools. */
#include "draftByRanges.h"
#include "mdlDialog.h"

void draftByRangesHooks_close()
{
    if (MSDialog* db = mdlDialog_find(DRAFT_DIALOGID_ByRanges, nullptr))
        mdlDialog_closeCommandQueue(db);
}
