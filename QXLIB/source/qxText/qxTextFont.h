/* Fonts by number and by name. */
#pragma once
#include "mdlFont.h"
#include "qxTypes.h"

/* the font of that number in the model's file; null when none */
DgnFontCP qxText_getFontByNumber(int number, DgnModelRefP model);
/* With an active model and a font of that number in the model's file: its name and 0;
   otherwise the number ("%d") and QX_ERROR. The buffer must hold the font's name. */
int qxText_getFontNameFromNum(WChar* name, int number, DgnModelRefP model);
/* As qxText_getFontNameFromNum, the number also for a font without a name; type is not
   used. */
int qxText_getFontNameFromNumAndModel(WChar* name, int number, int type, DgnModelRefP model);
