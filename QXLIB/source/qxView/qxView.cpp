/*
 * Sets what the host's views show. The functions that zoom to an element switch the view on, get
 * the element's range and hand it to one shared routine, which has the window set and then redraws
 * the view. The window is worked out in the view's own axes: the rotation is read first, and the
 * area and the design plane are turned by it before the host gets the range. Fitting all models
 * takes a separate path, where a callback collects the models into a host list.
 */
#include <cmath>
#include <cstdarg>
#include <vector>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "qxElmGeometry.h"
#include "qxMisc.h"
#include "qxView.h"

#define QX_VIEW_FIT_ALL        0
#define QX_VIEW_ELEMENT_BYTES  131072
#define QX_VIEW_POINT          2
#define QX_VIEW_BELOW_MINIMUM  1

int qxView_getRMatrix(RotMatrix* out, int view)
{
    // begin and end must stay paired, so that the transform current before the call is current
    // again after it. Starting from identity keeps that earlier transform out of the matrix read
    // back.
    mdlCurrTrans_begin();
    mdlCurrTrans_identity();
    mdlCurrTrans_rotateByView(view);
    mdlCurrTrans_getRotMatrix(out);
    mdlCurrTrans_end();
    return QX_SUCCESS;
}

static int addModel(DgnModelRefP model, va_list args)
{
    va_list copy;
    // The list is read through a copy, so the caller's va_list stays unread and can be passed to
    // this callback again for the next model.
    va_copy(copy, args);
    ModelRefList* list = va_arg(copy, ModelRefList*);
    va_end(copy);
    mdlModelRefList_add(list, model);
    return QX_SUCCESS;
}

int qxView_fitAllModels(int view)
{
    ModelRefList* list = nullptr;
    if (mdlModelRefList_create(&list) != SUCCESS || !list)
        return QX_ERROR;
    // The list travels as the extra argument that addModel picks up.
    qxDgnFile_processRefModels(addModel, mdlModelRef_getActive(), 5, list);
    int st = mdlView_fitToModelRefList(list, QX_VIEW_FIT_ALL, view);
    mdlModelRefList_free(&list);
    return st;
}

static DPoint3d rotate(const RotMatrix& m, const DPoint3d& p)
{
    return {m.form3d[0][0] * p.x + m.form3d[0][1] * p.y + m.form3d[0][2] * p.z,
            m.form3d[1][0] * p.x + m.form3d[1][1] * p.y + m.form3d[1][2] * p.z,
            m.form3d[2][0] * p.x + m.form3d[2][1] * p.y + m.form3d[2][2] * p.z};
}

int qxView_windowArea(const DPoint3d* low, const DPoint3d* high, double zoom, double minimum, int view)
{
    if (!low || !high)
        return QX_ERROR;
    if (zoom < 0)
        zoom = 1;
    if (minimum < 1)
        minimum = 1;
    RotMatrix rot{};
    qxView_getRMatrix(&rot, view);
    DPoint3d planeLow{}, planeHigh{};
    qxMisc_getDesignPlane(&planeLow, &planeHigh);
    DPoint3d pl = rotate(rot, planeLow), ph = rotate(rot, planeHigh);
    // Turning the corners can swap which of them is the deeper, so the two depths are sorted
    // again.
    double depthLow = std::fmin(pl.z, ph.z), depthHigh = std::fmax(pl.z, ph.z);

    DPoint3d lo = rotate(rot, *low);
    DPoint3d diag = rotate(rot, {high->x - low->x, high->y - low->y, high->z - low->z});
    double* lo3[3] = {&lo.x, &lo.y, &lo.z};
    double d3[3] = {diag.x, diag.y, diag.z};
    DRange3d range{};
    double* rl[3] = {&range.low.x, &range.low.y, &range.low.z};
    double* rh[3] = {&range.high.x, &range.high.y, &range.high.z};
    // A turned diagonal can run backwards along an axis, and the start then moves to its lower
    // end. With a start of 10, a diagonal of -4 and a zoom of 0.5, from is 6, size is 4 and the
    // range becomes 4 to 12.
    for (int i = 0; i < 3; ++i)
    {
        double from = d3[i] < 0 ? *lo3[i] + d3[i] : *lo3[i];
        double size = std::fabs(d3[i]);
        if (size < minimum)
            size = minimum;
        *rl[i] = from - size * zoom;
        *rh[i] = from + size + size * zoom;
    }
    // The centre is taken before the depth is widened, so it keeps the depth of the area and not
    // that of the design plane.
    DPoint3d centre{range.low.x + (range.high.x - range.low.x) / 2, range.low.y + (range.high.y - range.low.y) / 2,
                    range.low.z + (range.high.z - range.low.z) / 2};
    range.low.z = std::fmin(range.low.z, depthLow);
    range.high.z = std::fmax(range.high.z, depthHigh);
    mdlView_fitToRange(&range, FITVIEW_NOMARGIN, view);
    mdlView_setWindowCenter(&centre, view);
    return QX_ERROR;
}

// The range comes by value, so flattening it leaves the caller's alone. The diagonal is measured
// after flattening: a flat 3 by 4 range has 5, which gives status 1 with a minimum of 6. The
// window is set and the view redrawn for such small ranges too.
static int windowRange(DRange3d range, bool is3d, double zoom, double minimum, int view)
{
    if (!is3d)
        range.low.z = range.high.z = 0;
    double dx = range.high.x - range.low.x, dy = range.high.y - range.low.y, dz = range.high.z - range.low.z;
    double diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
    int st = qxView_windowArea(&range.low, &range.high, zoom, minimum, view);
    if (diagonal == 0)
        st = QX_VIEW_POINT;
    else if (diagonal < minimum)
        st = QX_VIEW_BELOW_MINIMUM;
    mdlView_updateSingle(view);
    return st;
}

static void switchOn(int view)
{
    if (!mdlView_isActive(view))
        mdlView_turnOn(view);
}

int qxView_windowElement(const MSElement* el, double zoom, double minimum, int view, int unused)
{
    (void)unused;
    if (!el)
        return QX_ERROR;
    switchOn(view);
    DRange3d range{};
    mdlElement_extractRange(&range, el);
    return windowRange(range, mdlElement_is3D(el), zoom, minimum, view);
}

int qxView_windowElmDescrP(MSElementDescr* dscr, double zoom, double minimum, int view, DgnModelRefP model)
{
    if (!dscr)
        return QX_ERROR;
    switchOn(view);
    DRange3d range{};
    qxElm_getRange(dscr, &range, model, false);
    return windowRange(range, mdlElement_is3D(&dscr->el), zoom, minimum, view);
}

int qxView_windowElemRef(ElementRefP ref, double zoom, double minimum, int view, int unused)
{
    (void)unused;
    if (!ref)
        return QX_ERROR;
    switchOn(view);
    // The buffer is on the heap because 131072 bytes would weigh heavily on the stack. The view is
    // already switched on here and stays on if the read fails.
    std::vector<UInt8> buffer(QX_VIEW_ELEMENT_BYTES);
    MSElement* el = reinterpret_cast<MSElement*>(buffer.data());
    if (elementRef_getElement(ref, el, QX_VIEW_ELEMENT_BYTES) <= 0)
        return QX_ERROR;
    DRange3d range{};
    mdlElement_extractRange(&range, el);
    /* the outer-limits range (low above high) stands for no range at all */
    if (range.low.x > range.high.x || range.low.y > range.high.y || range.low.z > range.high.z)
        return QX_ERROR;
    return windowRange(range, mdlElement_is3D(el), zoom, minimum, view);
}

int qxTransient_eraseDisplay(TransDescrP transient, bool eraseAll)
{
    mdlTransient_eraseDisplay(transient, eraseAll);
    return QX_SUCCESS;
}
