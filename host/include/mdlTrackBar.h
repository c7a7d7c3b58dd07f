/* The host's track bar: a long job run one step at a time under a progress window with a
   Cancel button. The host calls the step function until it returns true, then the end
   function; a user who presses Cancel and confirms the prompt gets the cancel function
   instead of further steps. Headless, the steps run at once inside the start. */
#pragma once
#include "mdlTypes.h"

typedef bool (*TrackBarStepFunc)(void);   /* true when the job is finished */
typedef void (*TrackBarEndFunc)(void);
typedef void (*TrackBarCancelFunc)(void);

/* Which fields of the control parameters an update takes. */
#define TRACKBAR_UPDATE_PERCENT 0x1
#define TRACKBAR_UPDATE_STATUS  0x2
#define TRACKBAR_UPDATE_TITLE   0x4
#define TRACKBAR_UPDATE_REDRAW  0x8

/* The caller keeps the record (and its text) alive while the bar runs. */
struct TrackBarControlParms
{
    UInt32         updateMask;
    int            percentComplete;   /* 0 to 100 */
    const MSWChar* statusText;        /* null: none */
};

/* Runs the job. MDLERR_BADARG for a null step function, ERROR while another bar runs;
   otherwise SUCCESS once the job ended (finished or cancelled). */
StatusInt mdlDialog_trackBarStartProcessing(TrackBarStepFunc step, TrackBarEndFunc end, TrackBarCancelFunc cancel,
                                            const MSWChar* cancelPrompt, TrackBarControlParms* parms,
                                            const MSWChar* title);
/* Shows the fields the mask names. MDLERR_NOTFOUND when no bar runs or parms is null. */
StatusInt mdlDialog_trackBarUpdateControlParms(const TrackBarControlParms* parms);
/* Closes the progress window; no further step runs. MDLERR_NOTFOUND when no bar runs. */
StatusInt mdlDialog_trackBarStopProcessing(void);
