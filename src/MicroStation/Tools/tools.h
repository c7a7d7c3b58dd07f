/* Process-wide tool services: the global fence clip and the clip tests that restrict scans,
   the fence element buffer, selecting the elements that match chosen features, showing the
   selection set by flashing it, and zooming a view to elements. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "qxClip.h"
#include "qxFeature.h"

/* The period of the show-by-selection timer, in host time units. */
#define TOOLS_SHOWBYSELECTION_PERIOD 20

/* ---- the global fence clip ---- */
/* Sets the fence mode, drops the previous global fence clip and takes the current fence
   clip in its place. 0 when one was obtained, else QX_ERROR (no global clip then). */
int           tools_getGlobalFenceClip(int mode);
/* A new reference to the global fence clip; null when there is none. */
ClipVectorPtr tools_getGlobalFenceClipDescrP();
/* Drops the global fence clip. Always 0. */
int           tools_freeGlobalFenceClip();
/* Frees the clip's contents and releases the reference, which is null after. 0, or
   QX_ERROR for a null or empty reference. */
int           tools_freeFenceClip(ClipVectorPtr* clip);

/* ---- clip tests ---- */
/* Whether the element lies in every non-null clip of the array (overlap accepted with
   acceptOverlap). True for a null descriptor or array or a count of 0 or less. An element
   the host cannot test against a clip is not taken for outside it. */
bool tools_isElemInsideClipArray(MSElementDescr* dscr, const ClipVectorPtr* clips, int count, bool acceptOverlap,
                                 DgnModelRefP model);
/* Whether the element lies in the global fence clip of the active model, overlap by the
   host's overlap lock; true without a descriptor or a global fence clip. */
bool tools_isElemInsideGlobalFenceClip(MSElementDescr* dscr);

/* The fence element buffer its users fill with the active fence's shape. */
MSElement* toolsFence_getFenceElm();

/* ---- select by features ---- */
/* The context of selecting by features: toolsDisplay_modifyFuncByModel takes it behind the
   model, and the element callback reaches it through FEATURE_MATCHSCAN_ARGS::differences. */
struct TOOLS_SELECTBYFEATURES
{
    QXLIB_SYMBOLOGYFEATURE* root;           /* the tree whose selected features (flag 0x80) are used */
    bool                    select;         /* add to the selection set, else remove */
    Int32*                  complexCount;   /* counts the complex components met; may be null */
    QXP_Clip_Array_Struct*  borderClips;    /* the model's border areas while it is walked; null: none */
};
/* The element callback of the match scan (ScanFeatureFunc); args: the scan's
   FEATURE_MATCHSCAN_ARGS*, whose differences is a TOOLS_SELECTBYFEATURES*. Counts a complex
   component, then adds the element to (or removes it from) the selection set without
   redraw; an element outside the context's border areas or without a file position is
   skipped. Always 0, so the scan goes on. */
int toolsDisplay_selectElementCallback(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* element, UInt64 elementId,
                                       DgnModelRefP model, int unused, va_list args);
/* The per-model function of qxDgnFile_processRefModels; args: a TOOLS_SELECTBYFEATURES*.
   Selects (or unselects) in the model the elements matching every selected feature of the
   root, within the fence (iClipFence) and the border areas (either border-sheet outside
   flag). 0, or QX_ERROR for a null context or root. */
int toolsDisplay_modifyFuncByModel(DgnModelRefP model, va_list args);

/* One element of the selection set. */
struct TOOLS_ELEMENTPOSITION
{
    UInt32       filePos;
    DgnModelRefP model;
};
/* Adds (select) or removes the element with redraw. Always 0. */
int tools_selectElm(TOOLS_ELEMENTPOSITION* element, bool select);

/* ---- show by selection ---- */
/* Takes the selection set aside, empties it, zooms the view to its elements when zoom is
   set, and flashes them every TOOLS_SHOWBYSELECTION_PERIOD units for flashTicks ticks (0 or
   less: one tick); the last tick restores the selection set. 0, or QX_ERROR when the set is
   empty (no timer then). */
int  tools_showBySelection(bool zoom, double zoomPercentage, double minimumZoom, int view, int flashTicks);
/* The timer function of tools_showBySelection (its record as argument). */
void tools_showBySelectionTimer(void* record, int timerHandle);

/* Windows the view to the union of the elements' ranges (master units; z 0 for 2-D
   elements), with the margin of the zoom percentage and the minimum size, and tells in the
   temporary message when that range is below the minimum; unreadable elements are skipped.
   0, or QX_ERROR without positions, models or a readable element. */
int tools_zoomToElements(int view, const UInt32* positions, const DgnModelRefP* models, int count,
                         double zoomPercentage, double minimumZoom);
