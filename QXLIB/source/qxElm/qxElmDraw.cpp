/*
 * Hands a descriptor to the host for display, or previews it from the top inside a dialog
 * rectangle. A named cell is first built into a descriptor and then takes the same path: view
 * flags are prepared, the range from qxElm_getRange is widened into a drawing box, and the host
 * draws it. A cell built here is also freed here.
 */
#include <cmath>
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxElmGeometry.h"

int qxElmdscr_display(MSElementDescr* dscr, DgnModelRefP model, int drawMode)
{
    if (!dscr)
        return QX_ERROR;
    mdlElmdscr_display(dscr, model, drawMode);
    return QX_SUCCESS;
}

/* the view's flags with the switches an element preview needs */
static ViewFlags previewFlags(const MSElementDescr* dscr, int view)
{
    ViewFlags flags{};
    // These two bits are set only when the view's flags cannot be read; the bits below are added
    // in either case.
    if (mdlView_getFlags(&flags, view) != SUCCESS)
        flags.words[0] |= 1u << 3 | 1u << 16;
    flags.words[0] |= 1u << 4 | 1u << 6 | 1u << 7 | 1u << 12 | 1u << 13;
    flags.words[1] |= 1u << 18 | 1u << 19;
    if (mdlElement_getType(&dscr->el) == TEXT_NODE_ELM && !dscr->h.firstElem)
        flags.words[0] |= 1u << 5;
    return flags;
}

int qxElm_drawToWindow(MSElementDescr* dscr, DgnModelRefP model, MSDialog* dialog, const BSIRect* rect, bool, bool,
                       int view)
{
    if (!dialog || !dscr)
        return QX_ERROR;
    ViewFlags flags = previewFlags(dscr, view);
    DRange3d range;
    qxElm_getRange(dscr, &range, model, false);
    const double low[3] = {range.low.x, range.low.y, range.low.z};
    const double high[3] = {range.high.x, range.high.y, range.high.z};
    double origin[3], extent[3];
    for (int axis = 0; axis < 3; ++axis)
    {
        extent[axis] = 1.05 * std::fmax(10.0, high[axis] - low[axis]);
        // The box stays centred on the range: x from 0 to 100 gives extent 105 and origin -2.5,
        // and a flat z at 0 gives extent 10.5 and origin -5.25, so no axis has zero depth.
        origin[axis] = (low[axis] + high[axis]) / 2 - extent[axis] / 2;
    }
    const RotMatrix top{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    DPoint3d windowOrigin{origin[0], origin[1], origin[2]}, windowExtent{extent[0], extent[1], extent[2]};
    return mdlElmdscr_displayToWindow(dialog, rect, &flags, dscr, &top, &windowOrigin, &windowExtent, false, -1);
}

int qxElm_drawCellToWindow(MSElementDescr* dscr, MSDialog* dialog, const BSIRect* rect, const WChar* cellName,
                           const DPoint3d*, const RotMatrix* rotation, const DPoint3d* scale, bool unused, bool threeD,
                           int view)
{
    if (!dialog || (!dscr && (!cellName || !*cellName)))
        return QX_ERROR;
    MSElementDescr* built = nullptr;
    if (!dscr)
    {
        if (int st = qxCell_getElmDscr(&built, cellName, nullptr, scale, rotation, 0, false, false, true))
            return st;
        dscr = built;
    }
    DgnModelRefP model = dscr->h.dgnModelRef ? dscr->h.dgnModelRef : mdlModelRef_getActive();
    int st = qxElm_drawToWindow(dscr, model, dialog, rect, unused, threeD, view);
    // built is still null when the caller passed a descriptor, so the caller keeps ownership of
    // its own.
    mdlElmdscr_freeAll(&built);
    return st;
}
