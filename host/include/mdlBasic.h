/* The older hosts' BASIC macros: only the check of a macro name exists here. */
#pragma once
#include "mdlTypes.h"

#if defined(QM_HOST_V8I)
/* Whether name is a BASIC macro the host can find: a bare macro name (letters, digits and
   '_', not starting with a digit), or the path of an existing file with the extension
   ".bas" (any case). fullPath (may be null, MAXFILELENGTH characters) gets the name as
   given. SUCCESS, MDLERR_BADARG for a null or malformed name, MDLERR_NOSUCHFILE for a
   path that is not there. */
StatusInt mdlBasic_getMacroInfo(const MSWChar* name, MSWChar* fullPath);
#endif
