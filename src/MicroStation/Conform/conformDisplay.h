/* The display of the element a conform run stopped at: select, zoom, highlight and a
   repeating timer that blinks it until the run moves on or the Conform dialog closes. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct QXLIB_ELEMENTSYMBOLOGY;

#define CONFORM_DIALOG_ID        30
#define CONFORM_FLASH_PERIOD     20

/* Shows the element of that id in model in the view (0 to 7). A null timer handle shows
   it without flashing; flashCount -1 flashes until stopped. headerFilePos is the outermost
   header of a complex component (0: none). Returns 0, also when the element is gone. */
int conform_showUnmatched(UInt64 elementId, DgnModelRefP model, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                          bool zoom, double zoomFactor, double minimumRange, int view, bool select,
                          bool highlight, int flashCount, int* timerHandle, UInt32 headerFilePos,
                          int ownerDialogId);

/* The repeating timer's function; arg carries the element id. */
void conform_flashTimerCallback(void* arg, int timerHandle);

/* Refills the Conform dialog's matches list: the ranked candidates of the current stop, or
   the fix choices of a pending model-wide check; nothing when the dialog is not open. */
void conform_showMatches(void);

/* Ends the display of the current stop and forgets its position. */
void conform_clearDisplay(void);
/* As conform_clearDisplay, first emptying the selection set when freeSelection is set. */
void conform_stop(bool freeSelection);
/* The dialog the shown stop belongs to (0: none), and forgetting it when that dialog goes. */
int  conform_getOwnerDialogId(void);
void conform_forgetOwnerDialog(void);
