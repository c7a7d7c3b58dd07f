/* The Drafting dialogs' settings slots (gSettings.dialog.draft.dialog, 0 to 29) and the
   menu type they share. An index outside the slots gives null or 0. */
#pragma once
#include "mdlTypes.h"

/* true in the short menu (iActiveMenuType 0), where short-menu hidden features go */
bool    draftDialog_isDraftMenuType();
UInt32* draftDialog_getFlagFilterP(int index);
UInt32* draftDialog_getFeatureTypeMaskP(int index);
/* the slot's filter string, null when it is empty */
char*   draftDialog_getFilterString(int index);
/* the fields the filter string is looked for in (name 1, description 2, level 4,
   parent's level 16) */
int     draftDialog_getFilterMode(int index);
