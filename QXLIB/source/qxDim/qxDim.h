/* Dimension elements: the font of their text. */
#pragma once
#include "mdlDimStyle.h"
#include "qxTypes.h"

/* The name (into name, which must hold it) and, when type is given, the kind of the
   dimension's text font: the font of its text parameters, else of the text of its first
   segment. QX_SUCCESS when a font was found, QX_ERROR otherwise. */
int qxDim_getFontNameAndType(const MSElement* dim, DgnModelRefP model, WChar* name, int* type);

/* Gives the dimension's text the font through its own style (font and font switch set, the
   style applied to the record in place). The result says nothing: always QX_ERROR. */
int qxDim_setFont(MSElement* dim, DgnModelRefP model, UInt32 font);
