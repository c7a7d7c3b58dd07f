/* Clip arrays (scan-border areas), inside tests against one clip or any clip of an array,
   zooming to an array's area, clips from closed elements through the host fence, and the
   view flags used while a view shows clipped results. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "qxFeature.h"
#include "qxTypes.h"

/* One scan-border area. It begins with its clip, so a pointer to an entry serves wherever
   a held clip is expected. */
struct QXP_Clip_Array_Entry
{
    ClipVectorPtr           clip;       /* one reference held */
    UInt64                  elementId;  /* the border element */
    UInt32                  filePos;    /* its outermost parent's position; 0 when unknown */
    DgnModelRefP            modelRef;
    QXLIB_SYMBOLOGYFEATURE* feature;    /* not owned */
};

/* Zero-initialised by its owner; entries is a host-heap block of count entries. */
struct QXP_Clip_Array_Struct
{
    QXP_Clip_Array_Entry* entries;
    int                   count;
};

/* A new zeroed entry at the end of the array; null for a null array or when it cannot grow
   (it stays as it was). */
QXP_Clip_Array_Entry* qxClip_addEntry(QXP_Clip_Array_Struct* array);
/* A new entry whose clip comes from the element (qxElm_getClipRegion): that call's status;
   32768 for a null array or element or when the array cannot grow (it stays as it was). */
int  qxClip_addElmToClipArray(QXP_Clip_Array_Struct* array, MSElementDescr* dscr, bool outside);
/* Releases every entry's clip and the block; the array is empty after. 0, 32768 for null. */
int  qxClip_freeClipArray(QXP_Clip_Array_Struct* array);
/* Whether the element is (part of) a border element of the array or lies in any entry's
   area. key: the element's outermost file position, 0 for none. A 3-D element is tested in
   its 2-D form; one that has none by its range, and one whose range cannot be read either
   counts as inside (an element that cannot be tested is not taken for outside). */
bool qxClip_isElmDescrInsideAnyClipArray(MSElementDescr* dscr, QXP_Clip_Array_Struct* array, UInt32 unused,
                                         UInt32 key, DgnModelRefP model, bool acceptOverlap);
/* The host's inside test against a held clip (an entry or a ClipVectorPtr) in the fence
   view: true when inside and overlap is accepted or the element does not overlap; the
   overlap flag is copied to *overlap (may be null) only when the host finds it inside. */
bool qxClip_isElemInside(MSElementDescr* dscr, const ClipVectorPtr* clip, bool acceptOverlap, bool* overlap,
                         DgnModelRefP model);
/* Every component passes the single-clip test (B-spline poles and knots count as inside);
   overlap is accepted exactly when whollyInside is false. */
bool qxClip_isCellInside(MSElementDescr* dscr, const ClipVectorPtr* clip, bool whollyInside, bool* overlap,
                         DgnModelRefP model, bool unused);
/* Turns the view on, fits it to the area of all entries and reports in the message centre
   when that area is too small to zoom in to; 0. */
int  qxClip_zoomToClipArray(QXP_Clip_Array_Struct* array, double zoom, double minimum, int view);
/* The clip boundary of a reference attachment: the host's status. */
int  qxClip_getRefBoundary(ClipVectorPtr* clip, DgnModelRefP model, int view);
/* Clips are released by their holders: 0 for a handle, 32768 for null. */
int  qxClip_free(const ClipVectorPtr* clip);
/* on: the view's flags set for clipped results; off: the flags saved by "on" restored.
   Whether the flags are changed at present. One view at a time. */
bool qxClip_setViewParamsForClip(int view, bool on);

/* A clip from a closed element through the host fence, in or outside it; an earlier fence
   is restored afterwards. 0 or the host's status; 32768 for a null argument. */
int  qxElm_getClipRegion(MSElementDescr* dscr, ClipVectorPtr* clip, bool outside);
/* The active fence as a shape element; nothing written without a fence. */
void qxElm_setElmFromActiveFence(MSElement* out);
