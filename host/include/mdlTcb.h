/* The terminal control block: the host's session record that applications read directly. */
#pragma once
#include "DgnPlatform.h"
#include "mdlTypes.h"

#define TCB_FLAGS_NOPROMPT  0x100   /* prompts are not shown */
#define TCB_FLAGS_NOMESSAGE 0x200   /* command messages are not shown */
#define TCB_FLAGS_FENCE_OVERLAP 0x8000     /* fence overlap mode: elements crossing the fence count */
#define TCB_FLAGS_HOSTSTATE     0x400000   /* a host state applications follow; its meaning is the host's */
#define TCB_FENCE_OUTSIDE       0x800000   /* fenceFlags: the fence selects what lies outside it */
#define TCB_FENCE_CLIP          0x200      /* fenceFlags: the clip lock, elements crossing the fence are cut */

/* cellToolFlags: tool flag 2 (interactive placement) and its three-bit field; the meaning
   of the field's values is the host's */
#define TCB_CELLTOOL_INTERACTIVE 0x2
#define TCB_CELLTOOL_FIELD       0x1c000
#define TCB_CELLTOOL_FIELD_SHIFT 14

struct Tcb
{
    DRange3d designRange;   /* low and high corners of the design plane */
    int      ndices;        /* 2 in a two-dimensional design, else 3 */
    UInt32   flags;
    MSWChar  edFillChar = L'_';   /* shown in the empty places of enter-data fields */
    int      lstvw = 0;             /* the current view index, which view commands take */
    UInt32   lockFlags = 0;         /* the first settings flags word: locks (hatch options at bits 25, 28, 29) */
    UInt32   extLockFlags = 0;      /* the second settings flags word: extended locks (bits 9 and 18) */
    int      fenceView = 0;         /* the view the fence belongs to */
    UInt32   fenceFlags = 0;        /* fence modes: TCB_FENCE_OUTSIDE, TCB_FENCE_CLIP */
    UInt32   textNodeNumber = 0;    /* the number the next text node gets (raised by each new node) */
    UInt32   toolSettingsFlags = 0; /* the tool settings' flags: 0x400 and the three-bit field 0x3800 */
    UInt32   cellToolFlags = 0;     /* interactive cell placement: TCB_CELLTOOL_* */
};

extern Tcb* tcb;
