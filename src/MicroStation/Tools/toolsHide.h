/* Hiding the features that the drawing does not use. */
#pragma once

/* Switches the hiding off; when the editor or a Drafting dialog shows a feature list, the
   forest's not-found marks are cleared and those lists are filled again. 0, or the first
   failing refresh's status. */
int toolsHide_unusedOff();
