/* Dialog helpers over the host's dialog manager. */
#pragma once
#include "qxTypes.h"

/* The host's file dialog for one file (save mode when asked): the chosen path, at most
   MAXFILELENGTH characters, in path. filterList is comma-separated, its first entry the
   default filter; option is the dialog's id. 0 when a file was chosen, QX_ERROR for a
   missing path buffer or when the user cancels. */
int qxDialog_requestSingleFile(WChar* path, const WChar* defaultFolder, const WChar* filterList,
                               const WChar* title, bool save, int option);
