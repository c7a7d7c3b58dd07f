/* The feature table editor's hooks and the menus they serve. */
#pragma once
#include "mdlTypes.h"

/* The editor's VORNEL menu, for the rest of its key-in. Not available in this version:
   logs the line naming itself and returns QX_ERROR. */
int fteHooks_processVORNELMenu(const MSWChar* unparsed);
