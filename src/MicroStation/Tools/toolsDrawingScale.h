/* Drawing scales read from border sheets: which models are border sheets. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* Whether the model's plain display name ("file" or "file, model") is named by the
   border-sheet list, a ";" list of file or "file,model" patterns at wildcard level 3.
   False for a null model or list. */
bool toolsDrawingScale_isBorderRefByModel(DgnModelRefP model, const TChar* borderSheets);
