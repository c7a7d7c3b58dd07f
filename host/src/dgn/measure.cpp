/* Area properties of closed elements from their stroked outlines. */
#include <cmath>
#include "dgn/dgnInternal.h"
#include "mdlHeap.h"
#include "mdlMeasure.h"

namespace {

// Measures closed outlines (perimeter, area, centroid) and paths (length, centroid) from points
// stroked to the caller's tolerance. The area path feeds each outline through addOutline, which
// adds signed sums to one shared Sums; dividing by the area waits until the end, so that holes are
// already subtracted. The linear path keeps its own length-weighted sums. Both write the caller's
// outputs after the last check, so a failure leaves them untouched.
struct Sums
{
    double perimeter = 0, area = 0, cx = 0, cy = 0;
    double z = 0;
    bool   haveZ = false;
};

/* adds the outline's signed area and first moments (holes count against the solid) */
StatusInt addOutline(Sums& s, const MSElementDescr* d, double tolerance, bool hole)
{
    if (!mdlElmdscr_isClosed(d))
        return MDLERR_BADARG;
    DPoint3d* pts = nullptr;
    int n = 0;
    if (StatusInt st = mdlElmdscr_stroke(&pts, &n, d, tolerance))
        return st;
    // Here a is twice the signed area, mx and my six times the first moments. The square (0,0)
    // (2,0) (2,2) (0,2) gives a = 8 and mx = 24, hence area 4 and centroid x = 24 / 6 / 4 = 1.
    double a = 0, mx = 0, my = 0;
    for (int i = 0; i < n; ++i)
    {
        const DPoint3d& p = pts[i];
        // The modulo joins the last point to the first; if the stroke already repeats the first
        // point, that extra edge adds zero.
        const DPoint3d& q = pts[(i + 1) % n];
        double cross = p.x * q.y - q.x * p.y;
        a += cross;
        mx += (p.x + q.x) * cross;
        my += (p.y + q.y) * cross;
        s.perimeter += std::hypot(q.x - p.x, q.y - p.y);
    }
    if (n > 0 && !s.haveZ)
        s.z = pts[0].z, s.haveZ = true;
    dlmSystem_mdlFree(pts);
    /* each outline counts with its own orientation made positive */
    double sign = (a < 0 ? -1.0 : 1.0) * (hole ? -1.0 : 1.0);
    s.area += sign * a / 2;
    s.cx += sign * mx / 6;
    s.cy += sign * my / 6;
    return SUCCESS;
}

} // namespace

StatusInt mdlMeasure_areaProperties(double* perimeter, double* area, DPoint3d* centroid, const MSElementDescr* dscr,
                                    double tolerance)
{
    if (!dscr)
        return MDLERR_BADARG;
    Sums s;
    if (mdlElmdscr_isGroupedHole(dscr))
    {
        for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
            if (StatusInt st = addOutline(s, c, tolerance, c != dscr->h.firstElem))
                return st;
    }
    else if (StatusInt st = addOutline(s, dscr, tolerance, false))
        return st;
    // Written as a negation so that a NaN area is refused too.
    if (!(std::fabs(s.area) > 0))
        return MDLERR_BADARG;
    if (perimeter) *perimeter = s.perimeter;
    if (area) *area = s.area;
    if (centroid) *centroid = {s.cx / s.area, s.cy / s.area, s.z};
    return SUCCESS;
}

StatusInt mdlMeasure_linearProperties(double* length, DPoint3d* centroid, const MSElementDescr* dscr,
                                      double tolerance)
{
    if (!dscr)
        return MDLERR_BADARG;
    DPoint3d* pts = nullptr;
    int n = 0;
    if (mdlElmdscr_stroke(&pts, &n, dscr, tolerance) != SUCCESS)
    {
        dlmSystem_mdlFree(pts);
        return MDLERR_BADARG;
    }
    double total = 0, mx = 0, my = 0, mz = 0;
    for (int i = 1; i < n; ++i)
    {
        const DPoint3d& p = pts[i - 1];
        const DPoint3d& q = pts[i];
        double l = std::sqrt((q.x - p.x) * (q.x - p.x) + (q.y - p.y) * (q.y - p.y) + (q.z - p.z) * (q.z - p.z));
        total += l;
        // Each segment counts at its midpoint, weighted by its length.
        mx += l * (p.x + q.x) / 2;
        my += l * (p.y + q.y) / 2;
        mz += l * (p.z + q.z) / 2;
    }
    dlmSystem_mdlFree(pts);
    if (!(total > 0))
        return MDLERR_BADARG;
    if (length) *length = total;
    if (centroid) *centroid = {mx / total, my / total, mz / total};
    return SUCCESS;
}
