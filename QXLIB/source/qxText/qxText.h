/* Text elements and fonts. */
#pragma once
#include "mdlText.h"
#include "qxTypes.h"

/* Reads a text element (every output may be null): the text, at most 255 characters
   (text holds 256), and with edParams its enter-data fields, whose array the caller frees
   with dlmSystem_mdlFree. 0, the host's status, or QX_ERROR for a missing element. */
int qxText_extractWide(MSWChar* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                       TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el);
#include "qxTextFont.h"
