/* Highlighting of elements, as the locate tools leave it. */
#pragma once
#include "DgnPlatform.h"

/* highlights the element until mdlLocate_clearHilited; MDLERR_BADARG for a null ref */
StatusInt mdlLocate_hiliteElement(ElementRefP ref, DgnModelRefP model);
/* clears every highlight */
void      mdlLocate_clearHilited(bool redraw);
