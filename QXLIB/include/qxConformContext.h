/* The per-scan context of conform checking, shared by the conform engine, the find scans
   and report runs. Its owner zeroes it (value-initialises it) before each scan and hands its
   address to the host scan as user data. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "qxClip.h"
#include "qxFeature.h"
#include "qxSymbology.h"

struct ConformGetNextErrorS
{
    UInt64                  unmatchedElementId;   /* element the scan stopped at (find: the found id); 0 = none */
    MSElementDescr*         outerHeader;          /* outermost complex header while its components are walked */
    ClipVectorPtr           fenceClip;            /* when checking keeps to the fence; released by the owner */
    ClipVectorPtr*          borderClip;           /* one boundary clip (a reference's); null for none */
    QXP_Clip_Array_Struct   clipArray;            /* the scan-border areas; freed by the owner */
    QXLIB_SYMBOLOGYFEATURE* featureList;          /* first root of the forest (find: the feature searched) */
    QXLIB_ELEMENTSYMBOLOGY* symbology;            /* receives the current element's symbology */
    double                  errorTolerance;       /* UORs (find scans) */
    double                  errorScale;           /* find scans */
    bool                    interactive;          /* the run shows its stops */
    bool                    completionBar;        /* progress to the host's bar, not the Conform dialog */
    bool                    selectionFilter;      /* only selected elements */
    bool                    selectionInvert;      /* only unselected elements */
    bool                    allowRanges;          /* find scans: match range strings */
    bool                    includeLastFound;     /* find scans: the last found element may be found again */
    bool                    ownerReadsStops;      /* the owner reads each stopped element itself: without a
                                                     feature list the walk reads no record it does not decide by */
    double                  period1Start, period1End, period2Start, period2End;   /* host time values */
    UInt8                   periodFlag;           /* handed to the period test */
    UInt32                  firstGraphicPos, lastGraphicPos;
    Int32                   visited;              /* elements handed to the callback so far */
    Int32                   elementCount;         /* the model's graphic element count */
    UInt32*                 scanPosition;         /* find scans: the caller's scan position */
    UInt32*                 foundPosition;        /* find scans: receives the found outermost element's position */
    UInt32                  endPosition;          /* find scans: end of the progress */
    UInt32                  foundComponentOffset; /* find scans: in and out, offset inside the outermost element */
    UInt64                  lastFoundId;          /* find scans: in and out, the id found last */
    UInt64*                 idMap;                /* offset-by-id map of the complex element being walked */
    int                     idMapCount;           /* owned by the callback level that built it */
};
