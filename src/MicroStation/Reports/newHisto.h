/* The element history graph dialog. */
#pragma once

#define NEWHISTO_DIALOGID 92

/* Closes the history graph when it is open. */
void newHisto_closeDialog();
