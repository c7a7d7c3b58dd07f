/* Text elements and fonts. */
#pragma once
#include "mdlText.h"
#include "qxTypes.h"

/* Reads a text element (every output may be null): the text, at most 255 characters
   (text holds 256), and with edParams its enter-data fields, whose array the caller frees
   with dlmSystem_mdlFree. 0, the host's status, or QX_ERROR for a missing element. */
int qxText_extractWide(MSWChar* text, DPoint3d* origin, DPoint3d* userOrigin, RotMatrix* rotation,
                       TextSizeParam* size, TextParamWide* params, TextEDParam* edParams, const MSElement* el);
/* the font of that number in the model's file; null when none */
DgnFontCP qxText_getFontByNumber(int number, DgnModelRefP model);
/* With an active model and a font of that number in the model's file: its name and 0;
   otherwise the number ("%d") and QX_ERROR. The buffer must hold the font's name. */
int qxText_getFontNameFromNum(WChar* name, int number, DgnModelRefP model);
/* As qxText_getFontNameFromNum, the number also for a font without a name; type is not
   used. */
int qxText_getFontNameFromNumAndModel(WChar* name, int number, int type, DgnModelRefP model);
