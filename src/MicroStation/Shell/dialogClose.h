/* Closing the product's windows together. */
#pragma once

/* Closes the option windows, the history graph, the product's message boxes and the
   secondary dialogs; with closeMain also the main dialogs, with closeDraft the Drafting
   dialogs. */
void dialog_closeAllWindows(bool closeMain, bool closeDraft);
