/* The host's clipboard formats. */
#pragma once
#include "mdlTypes.h"

/* The id of a named clipboard format, registered on first use; the same name (any case)
   gives the same id for the life of the host. Ids start at 0xC000 as the platform's do.
   0 for a null or empty name. */
UInt32 mdlClipboard_registerClipboardFormat(const MSWChar* formatName);
