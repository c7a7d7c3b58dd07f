/* Elements and element descriptors: ranges, centroids, areas, transforms, symbology and
   drawing. Status: 0, or QX_ERROR (32768), else the host's status. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

struct BSIRect;
struct MSDialog;

/* The low or high corner of the element's stored range; a cell descriptor is revalidated and
   its range recomputed first (in the active model). QX_ERROR for null or no range. */
int  qxElm_getLow(MSElementDescr* dscr, DPoint3d* low);
int  qxElm_getLow(const MSElement* el, DPoint3d* low);
int  qxElm_getHigh(MSElementDescr* dscr, DPoint3d* high);
int  qxElm_getHigh(const MSElement* el, DPoint3d* high);
/* The union of the ranges of the chain's visible graphic elements: a text by its text box, a
   shared cell by its origin and shape, each unless that box is a point or reaches outside
   the design plane, when the stored range counts; everything else by its stored range.
   The walk's status (a failing text box stops it), or QX_ERROR when nothing was united. */
int  qxElm_getRange(MSElementDescr* dscr, DRange3d* range, DgnModelRefP model, bool unused);
/* the walk's callback of qxElm_getRange: unites one element into the DRange3d of userData */
int  qxElm_getRangeCallback(MSElement* el, void* userData, DgnModelRefP model, MSElementDescr* dscr);
/* The area centroid of a closed element; when it falls outside the outline (a C shape), x
   moves midway between the first two crossings of the horizontal line through it. An open
   element gives the middle of its range and QX_ERROR. */
int  qxElm_getCentroid(DPoint3d* centroid, MSElementDescr* dscr);
/* true when the point lies inside a closed element; for a grouped hole inside its solid and
   in none of its holes */
bool qxElm_pointInArea(const DPoint3d* point, MSElementDescr* dscr);
/* the chain through the transform (mdlElmdscr_transform); 0 for null arguments */
int  qxElm_transform(MSElementDescr** chain, const Transform* transform);

/* Writes the given values (null: left as it is) onto every element of the chain: the level
   (not onto cells), fill on or off and the fill colour (on the first descriptor, a grouped
   hole's solid), colour, weight and style (not onto B-spline poles and knots; a multi-line's
   line and cap definitions instead of its header). Without a chain the element is changed
   the same way. Always 0. */
int  qxElm_setSymbology(MSElementDescr** chain, MSElement* el, const UInt32* colour, const UInt32* weight,
                        const Int32* style, const LevelId* level, const UInt32* fillColour, const int* fill);

/* mdlElmdscr_display in the drawing mode; 0, QX_ERROR for null */
int  qxElmdscr_display(MSElementDescr* dscr, DgnModelRefP model, int drawMode);
/* Draws the descriptor into the rectangle of the dialog as a top view around its range
   (each axis 1.05 times the larger of 10 and the range's size), with the view's flags and
   the drawing switches of element previews. The 3-D request does not change the drawing.
   The host's status; QX_ERROR for a null dialog or descriptor. */
int  qxElm_drawToWindow(MSElementDescr* dscr, DgnModelRefP model, MSDialog* dialog, const BSIRect* rect, bool unused,
                        bool threeD, int view);
/* The same for the descriptor or, when it is null, the named cell built at the origin with
   the rotation and scale (true scale), freed afterwards; over the descriptor's own model
   (the active one when it has none). QX_ERROR for a null dialog or neither descriptor nor
   name; the cell builder's status when it fails. */
int  qxElm_drawCellToWindow(MSElementDescr* dscr, MSDialog* dialog, const BSIRect* rect, const WChar* cellName,
                            const DPoint3d* point, const RotMatrix* rotation, const DPoint3d* scale, bool unused,
                            bool threeD, int view);
