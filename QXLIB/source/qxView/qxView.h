/* Views: rotation, fitting and zooming to an area or an element; transients. */
#pragma once
#include "qxTypes.h"
#include "DgnPlatform.h"
#include "mdlView.h"

/* The view's rotation through the host's current-transform stack; 0. */
int qxView_getRMatrix(RotMatrix* out, int view);
/* Fits the view to the active model and all its references: the host's fit status; 32768
   when the list of models cannot be made. */
int qxView_fitAllModels(int view);
/* Zooms the view to the area between low and high grown by zoom times its size on each
   axis (each size at least minimum), the depth the design plane's; always 32768. */
int qxView_windowArea(const DPoint3d* low, const DPoint3d* high, double zoom, double minimum, int view);
/* Zoom to an element's range: 2 when the range is a point, 1 when its diagonal is shorter
   than the minimum, else qxView_windowArea's result; the view is switched on first and
   updated after. 32768 for a missing element. */
int qxView_windowElement(const MSElement* el, double zoom, double minimum, int view, int unused);
int qxView_windowElmDescrP(MSElementDescr* dscr, double zoom, double minimum, int view, DgnModelRefP model);
/* The element read through its ref (at most 131072 bytes); 32768 when it has no range. */
int qxView_windowElemRef(ElementRefP ref, double zoom, double minimum, int view, int unused);

/* The host's transient erase; 0. */
int qxTransient_eraseDisplay(TransDescrP transient, bool eraseAll);
