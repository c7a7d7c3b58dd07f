/* Whether a file is a design file the host can open. */
#pragma once
#include "mdlTypes.h"

/* Non-zero when the file opens as a design file (a compound file holding the "Dgn-Md" storage
   whose streams all read); 0 otherwise or for a null name. */
BoolInt mdlFile_validDesignFile(const MSWChar* fileName);
