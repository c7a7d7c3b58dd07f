/* A preview element of a feature, sized from the active file's units of resolution. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"

/* A new element descriptor (the caller frees it) that shows the feature: the cell it places
   (its library, or cellLibrary when it names none), or a text node saying it is missing; a
   line, a shape, a linear dimension, a note dimension with its text, a text node or a cone
   by type. text (may be null or empty) is the text shown by Text and Note features. Null
   when nothing could be built or for a type without preview. */
MSElementDescr* feature_getPreviewElmDSP(QXLIB_SYMBOLOGYDIALOG* feature, const WChar* cellLibrary, const WChar* text);
