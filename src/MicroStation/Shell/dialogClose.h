/* Closing the product's windows together. */
#pragma once

/* Closes the option windows, the history graph, the product's message boxes and the
   secondary dialogs (82, 38, 39, 41, 46, 40); with closeMain also the main dialogs (1, 30,
   32, 34, 21, 23, 58); with closeDraft the Drafting dialogs and their cell selector. */
void dialog_closeAllWindows(bool closeMain, bool closeDraft);

/* Closes the open feature-type option dialogs. With keepMatching the ones that belong to
   the editor's working copy (its type, while a feature that is no group is selected in the
   editor) are synchronised instead; when that closed any other, the editor shows its
   options again. */
void dialog_closeOptionWindows(bool keepMatching);
