/* Entering and editing texts against allowed patterns. */
#pragma once
#include "qxTypes.h"

/* Edits a list of patterns (members joined with separator) in the shared editable list box
   "Allowed String Patterns" with its New, Delete and Modify buttons. text is a dynamic
   string (qxStringDynamic handle); on OK it receives the edited list, cut to at most 255
   characters at a whole member, and 0 is returned; otherwise QX_ERROR and text unchanged. */
int toolsEnterText_editStringPatterns(TChar** text, TChar separator, int wildcardLevel);
