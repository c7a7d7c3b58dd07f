/* The tools' display of elements in the views: the display set, flash timers and the zoom
   margin. */
#pragma once
#include "DgnPlatform.h"

/* The view flag (first word) that shows only the display set. */
#define TOOLSDISPLAY_VIEWFLAG_DISPLAYSET 0x200000

/* What a zoom to an element too small to fill the view tells: the brief text, the detail
   for a point and the detail for a range below the minimum (its length and the minimum,
   in UORs). */
#define TOOLSDISPLAY_ZOOM_BRIEF  L"Element is at the minimum zoom threshhold."
#define TOOLSDISPLAY_ZOOM_POINT  L"The current element has zero size."
#define TOOLSDISPLAY_ZOOM_SMALL                                                                                   \
    L"The currently located element has a range of %.0lf UORs, which is smaller than the Quillmarsh's current " \
    L"minimum zoom threshold (%.0lf UORs). To see the element closer, decrease the minimum zoom threshold in "  \
    L"the Display Options window."

/* The margin factor of a zoom percentage: 100 / p - 1 for p above 0 (50 gives 1, 100
   gives 0), else 1. */
double toolsDisplay_getZoomFactor(double percentage);

/* Empties the selection set when freeSelection; then, with an active model, empties the
   host's display set, clears the display-set flag of the view and, when update, redraws the
   conform view. */
void toolsDisplay_clearDisplaySet(int view, bool freeSelection, bool update);

/* Cancels the timer when *timerHandle is above 0 and zeroes the handle; then draws the
   element of the id in the model normally when it still exists. Always 0. */
int toolsDisplay_cancelTimer(int* timerHandle, UInt64 elementId, DgnModelRefP model);

/* Ends the tools display mode: the Conform dialog's hide mode goes, the display set of
   the conform view is cleared (freeSelection, update as for toolsDisplay_clearDisplaySet)
   and the Conform dialog is refreshed. */
void toolsDisplay_resetDisplay(bool freeSelection, bool update);
