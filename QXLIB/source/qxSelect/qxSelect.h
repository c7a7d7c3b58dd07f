/* The host's selection set, by file position and model or by element ref. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* the host's status; display is passed on */
int  qxSelect_addElement(unsigned filePos, DgnModelRefP model, bool display);
int  qxSelect_removeElement(unsigned filePos, DgnModelRefP model, bool display);
bool qxSelect_isElementSelected(unsigned filePos, DgnModelRefP model);

/* through the host's selection-set manager; the flag is not used */
int  qxSelect_addByElementRef(ElementRefP ref, DgnModelRefP model, bool display);
int  qxSelect_removeByElementRef(ElementRefP ref, DgnModelRefP model, bool display);
/* true when the selection set is active and holds the element */
bool qxSelect_isSelectedByElementRef(ElementRefP ref, DgnModelRefP model);

/* Adds (add) or removes element i at positions[i] of models[i], each without display;
   QX_ERROR for a missing array or a count below 1, else 0. */
int  qxSelect_setElements(unsigned positions[], DgnModelRefP models[], int count, bool add);
