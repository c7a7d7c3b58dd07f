/* The feature table editor's dialog: its option dialogs. */
#pragma once

/* Opens the option dialog of the working copy's type for the selected feature. Not
   available in this version: logs the line naming itself and returns QX_ERROR. */
int fteDialog_showOptions();
