/*
 * Measures elements: corner points, united ranges, point-in-area tests and centroids, plus a
 * guarded transform. Ranges come from what the elements store, but qxElm_getRange walks the chain
 * with a callback that builds boxes for texts and shared cells from their points and gathers the
 * union in one DRange3d. Area tests and centroids stroke the outline into a point array, test
 * against that polygon and free the array.
 */
#include <cmath>
#include "mdlCell.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlIntersect.h"
#include "mdlMeasure.h"
#include "mdlModelRef.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxMath.h"
#include "qxMisc.h"
#include "qxPoly.h"
#include "qxText.h"
#include "qxVec.h"

/* the view whose text boxes count; the stand-in's texts lie in their own plane in every view */
static const int RANGE_VIEW = 0;

static int corner(const MSElement* el, DPoint3d* out, bool high)
{
    DRange3d range;
    if (!el || !out || mdlElement_extractRange(&range, el) != SUCCESS)
        return QX_ERROR;
    *out = high ? range.high : range.low;
    return QX_SUCCESS;
}

static int corner(MSElementDescr* dscr, DPoint3d* out, bool high)
{
    if (!dscr || !out)
        return QX_ERROR;
    if (mdlElement_getType(&dscr->el) == CELL_HEADER_ELM)
    {
        // This changes the descriptor passed in, so asking for a cell's corner is not a pure read.
        DgnModelRefP active = mdlModelRef_getActive();
        mdlElmdscr_validate(dscr, active);
        mdlCell_setRange(dscr, active);
    }
    return corner(&dscr->el, out, high);
}

int qxElm_getLow(MSElementDescr* dscr, DPoint3d* low) { return corner(dscr, low, false); }
int qxElm_getLow(const MSElement* el, DPoint3d* low) { return corner(el, low, false); }
int qxElm_getHigh(MSElementDescr* dscr, DPoint3d* high) { return corner(dscr, high, true); }
int qxElm_getHigh(const MSElement* el, DPoint3d* high) { return corner(el, high, true); }

/* the box of the points: smallest and largest of each axis */
static DRange3d boxOf(DPoint3d* points, int count)
{
    DRange3d box;
    // Each sort reorders the whole array by one axis, so its ends hold that axis's limits: x
    // values 3, 1, 2 become 1, 2, 3 and give low 1 and high 3. The caller's point order is lost,
    // and count must be at least 1.
    qxMathSort_bubbleSortDPoint3d(points, count, QXMATHSORT_XAscending);
    box.low.x = points[0].x, box.high.x = points[count - 1].x;
    qxMathSort_bubbleSortDPoint3d(points, count, QXMATHSORT_YAscending);
    box.low.y = points[0].y, box.high.y = points[count - 1].y;
    qxMathSort_bubbleSortDPoint3d(points, count, QXMATHSORT_ZAscending);
    box.low.z = points[0].z, box.high.z = points[count - 1].z;
    return box;
}

/* a point-sized box, or one reaching outside the design plane in x or y, is not trusted */
static bool boxUsable(const DRange3d& box)
{
    double dx = box.high.x - box.low.x, dy = box.high.y - box.low.y, dz = box.high.z - box.low.z;
    if (dx * dx + dy * dy + dz * dz == 0)
        return false;
    DPoint3d low, high;
    qxMisc_getDesignPlane(&low, &high);
    return box.low.x >= low.x && box.high.x <= high.x && box.low.y >= low.y && box.high.y <= high.y;
}

int qxElm_getRangeCallback(MSElement* el, void* userData, DgnModelRefP model, MSElementDescr*)
{
    auto* range = static_cast<DRange3d*>(userData);
    // Skipped elements report success, because another result would stop the walk or keep it out
    // of a header's components.
    if (!el || !range || !qxElm_isVisibleType(mdlElement_getType(el)) || !(el->ehdr.flags & ELMHDR_GRAPHIC))
        return QX_SUCCESS;
    DPoint3d points[8];
    int count = 0;
    switch (mdlElement_getType(el))
    {
    case TEXT_ELM:
        if (int st = qxText_extractShape(points, nullptr, el, model, RANGE_VIEW))
            return st;
        count = 4;
        break;
    case SHARED_CELL_ELM:
        if (int st = mdlSharedCell_extract(nullptr, points, nullptr, nullptr, nullptr, nullptr, 0, el, model))
            return st;
        count = 8;
        break;
    default:
        break;
    }
    DRange3d contribution;
    if (count)
        contribution = boxOf(points, count);
    // The box is tested only when points were extracted, and the stored range then overwrites a
    // rejected one. An element with neither adds nothing and the walk goes on.
    if ((!count || !boxUsable(contribution)) && mdlElement_extractRange(&contribution, el) != SUCCESS)
        return QX_SUCCESS;
    qxVec_getOuterLimits(range, &contribution, false);
    return QX_SUCCESS;
}

int qxElm_getRange(MSElementDescr* dscr, DRange3d* range, DgnModelRefP model, bool)
{
    if (!range)
        return QX_ERROR;
    qxVec_getOuterLimits(range, nullptr, true);
    int st = qxElm_modifyElementDescr(&dscr, model, 0, qxElm_getRangeCallback, range);
    // After a walk that stopped early, range still holds what was united before the stop. If
    // nothing was united, QX_ERROR replaces the walk's status, even a success.
    return qxVec_isOuterLimits(range) ? QX_ERROR : st;
}

/* the stroked outline of a closed element contains the point */
static bool outlineHolds(const DPoint3d* point, const MSElementDescr* dscr)
{
    if (!mdlElmdscr_isClosed(dscr))
        return false;
    DPoint3d* points = nullptr;
    int count = 0;
    if (mdlElmdscr_stroke(&points, &count, dscr, 1.0) != SUCCESS)
        return false;
    bool inside = qxPoly_pointInPolygon(point, count, points);
    dlmSystem_mdlFree(points);
    return inside;
}

bool qxElm_pointInArea(const DPoint3d* point, MSElementDescr* dscr)
{
    if (!point || !dscr)
        return false;
    if (!mdlElmdscr_isGroupedHole(dscr))
        return outlineHolds(point, dscr);
    /* a member is a whole element: the stroke reads its own components, never its siblings */
    const MSElementDescr* solid = dscr->h.firstElem;
    if (!outlineHolds(point, solid))
        return false;
    // The components after the solid are the holes; lying inside one of them is enough to exclude
    // the point.
    for (const MSElementDescr* hole = solid->h.next; hole; hole = hole->h.next)
        if (outlineHolds(point, hole))
            return false;
    return true;
}

/* x midway between the first two crossings of the horizontal line through the point */
static void moveIntoOutline(DPoint3d* centroid, const MSElementDescr* dscr)
{
    const double reach = 2147483648.0;
    DPoint3d ends[2] = {{-reach, centroid->y, 0}, {reach, centroid->y, 0}};
    auto* line = static_cast<MSElement*>(dlmSystem_mdlMalloc(sizeof(MSElement)));
    MSElementDescr* lineDscr = nullptr;
    if (line && mdlLine_create(line, nullptr, ends) == SUCCESS && mdlElmdscr_new(&lineDscr, nullptr, line) == SUCCESS)
    {
        DPoint3d crossings[20];
        int n = mdlIntersect_allBetweenElms(crossings, nullptr, 20, dscr, lineDscr, nullptr, 1.0);
        if (n >= 2)
        {
            // Sorted by x, the first two crossings bound the leftmost stretch of the outline on
            // this line: for a C open to the right and crossed at 0 and 2, x becomes 1. With fewer
            // than two crossings the centroid keeps its measured place.
            qxMathSort_bubbleSortDPoint3d(crossings, n, QXMATHSORT_XAscending);
            centroid->x = (crossings[0].x + crossings[1].x) / 2;
        }
    }
    mdlElmdscr_freeAll(&lineDscr);
    dlmSystem_mdlFree(line);
}

int qxElm_getCentroid(DPoint3d* centroid, MSElementDescr* dscr)
{
    if (!centroid || !dscr)
        return QX_ERROR;
    if (!mdlElmdscr_isClosed(dscr))
    {
        DRange3d range;
        if (mdlElement_extractRange(&range, &dscr->el) == SUCCESS)
            qxVec_getMidPoint(centroid, &range.low, &range.high);
        // The middle of the range is only a substitute, so the error is returned even when
        // centroid was filled.
        return QX_ERROR;
    }
    if (int st = mdlMeasure_areaProperties(nullptr, nullptr, centroid, dscr, 1.0))
        return st;
    DPoint3d* points = nullptr;
    int count = 0;
    // If the outline cannot be stroked, the measured centroid is kept unchecked and still counts
    // as success.
    if (mdlElmdscr_stroke(&points, &count, dscr, 1.0) == SUCCESS && !qxPoly_pointInPolygon(centroid, count, points))
        moveIntoOutline(centroid, dscr);
    dlmSystem_mdlFree(points);
    return QX_SUCCESS;
}

int qxElm_transform(MSElementDescr** chain, const Transform* transform)
{
    // Having nothing to transform counts as success, unlike the null checks of the corner and
    // centroid functions.
    if (!chain || !*chain || !transform)
        return QX_SUCCESS;
    return mdlElmdscr_transform(chain, transform);
}
