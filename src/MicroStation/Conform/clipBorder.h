/* Scan borders: the areas of a drawing that conform checks are restricted to, found as the
   shapes of named border features in the border sheets or the model, each made a clip in a
   clip array; and two tests of such an array against a clip. */
#pragma once
#include "DgnPlatform.h"
#include "mdlFence.h"
#include "qxClip.h"
#include "qxFeature.h"
#include "qxTypes.h"

/* The result text of clipBorder_findAll holds this many characters with the terminator. */
#define CLIPBORDER_MESSAGE_SIZE 256

/* Empties the array and fills it from the first feature of the ";" list of full feature
   names (items trimmed, double quotes as quotes, at most 511 characters; an empty item ends
   the list) whose elements yield at least one border. Models searched: the active model and
   its references; with onlyInBorderSheets and a border-sheet list only the models the list
   names. 0 when the array has entries, else QX_ERROR. message (may be null) gets "Found scan
   border '<name>'", "Found <n> scan borders for '<name>'", "No scan border found" (features
   were found, none had a border) or "Scan border feature not found". */
int  clipBorder_findAll(QXP_Clip_Array_Struct* array, const TChar* featureNames, const TChar* borderSheets,
                        bool onlyInBorderSheets, WChar* message);
/* Frees the array's entries (qxClip_freeClipArray). */
int  clipBorder_freeClipArray(QXP_Clip_Array_Struct* array);

/* Adds one border entry for the element found in the model by the feature: the element is
   enlarged about the centroid of its path by the border error scale (when not 1 and above
   0), made 2-D when it is 3-D, and its outline becomes the entry's clip; the entry keeps the
   element's id, its outermost parent's position, the model and the feature. The fence hook is
   off meanwhile. Always 0 (an array that cannot grow gets no entry), so a scan goes on. */
int  clipBorder_addBorder(QXP_Clip_Array_Struct* array, const MSElementDescr* dscr, DgnModelRefP model,
                          QXLIB_SYMBOLOGYFEATURE* feature);

/* True when every border element of the array that can be read has both corners of its
   range in the clip, and at least one was read. The caller's clip reference is ended (*clip
   is null after). False without a clip. */
bool clipBorder_areElementsInsideClip(QXP_Clip_Array_Struct* array, ClipVectorPtr* clip, void* spare);
/* True when some border element of the array lies in the clip (overlap not counted). The
   caller's clip reference is ended. False without a clip. */
bool clipBorder_isPlotBoundaryInsideClip(QXP_Clip_Array_Struct* array, ClipVectorPtr* clip, DgnModelRefP model);
