/* Colour tables attached to the active design file. */
#pragma once
#include "mdlColor.h"

/* Makes the 256 entries (red, green, blue) the active design file's colour table, known
   under the name given. MDLERR_BADARG for a null table or name, MDLERR_NOMODEL without an
   active design file. */
StatusInt mdlColor_attachColorTable(const RgbColorDef colorTable[256], const MSWChar* name);
