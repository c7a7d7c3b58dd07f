/* The element history graph dialog, and selecting by the conform scan period. */
#pragma once

#define NEWHISTO_DIALOGID 92

/* Closes the history graph when it is open. */
void newHisto_closeDialog();

struct MSDialog;
/* Draws the chart into the dialog's chart item. Not available in this version: logs so and
   gives QX_ERROR. */
int newHisto_draw(MSDialog* dialog, int chartType, int* xMajor, int* xMinor, int allModels);

/* Adds to the selection set (select) or removes from it every visible graphic element of
   the active model whose modification time lies inside (inside) or outside the conform
   scan period. Nothing without an active period or a loaded model. The walk shows a
   completion bar, asks once after 22 seconds whether to go on, and stops at a confirmed
   abort; what was selected stays selected. */
void newHisto_selectWithinScanPeriod(bool select, bool inside);
