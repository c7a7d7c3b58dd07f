/* The element history graph dialog. */
#pragma once

#define NEWHISTO_DIALOGID 92

/* Closes the history graph when it is open. */
void newHisto_closeDialog();

struct MSDialog;
/* Draws the chart into the dialog's chart item. Not available in this version: logs so and
   gives QX_ERROR. */
int newHisto_draw(MSDialog* dialog, int chartType, int* xMajor, int* xMinor, int allModels);
