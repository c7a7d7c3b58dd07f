/* Crossings of two elements' outlines in a view. */
#include <algorithm>
#include <cmath>
#include "dgn/dgnInternal.h"
#include "mdlHeap.h"
#include "mdlIntersect.h"

namespace {

// Finds the points where the outlines of two elements cross as seen in a view. Both are stroked
// into chords, the chord ends are turned into the view, and crossings are sought in view x and y
// only. The parameters found then interpolate the unturned chords, so the results are in world
// coordinates, with a point on each element that may differ in depth. Outline owns a stroked block
// and gives it back to the MDL heap when it goes out of scope, on the early returns too.
struct Outline
{
    DPoint3d* world = nullptr;
    int       count = 0;
    ~Outline() { dlmSystem_mdlFree(world); }
};

DPoint3d inView(const RotMatrix* r, const DPoint3d& p)
{
    if (!r)
        return p;
    const auto& m = r->form3d;
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
            m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
}

DPoint3d along(const DPoint3d& a, const DPoint3d& b, double t)
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

/* the parameters on both segments where they cross in x and y; false for parallel ones or
   a crossing outside either */
bool cross(const DPoint3d& a, const DPoint3d& b, const DPoint3d& c, const DPoint3d& d, double* t, double* u)
{
    double ex = b.x - a.x, ey = b.y - a.y, fx = d.x - c.x, fy = d.y - c.y;
    double det = ex * fy - ey * fx;
    double scale = std::hypot(ex, ey) * std::hypot(fx, fy);
    // Chords that overlap along one line are parallel too and give no crossing, nor does a chord
    // that shrinks to a point in the view.
    if (scale == 0 || std::fabs(det) <= 1e-14 * scale)
        return false;
    double gx = c.x - a.x, gy = c.y - a.y;
    *t = (gx * fy - gy * fx) / det;
    *u = (gx * ey - gy * ex) / det;
    // The slack keeps a crossing at the joint of two chords from being lost to rounding; if both
    // chords report it, the caller's comparison with earlier points drops the second.
    const double eps = 1e-12;
    return *t >= -eps && *t <= 1 + eps && *u >= -eps && *u <= 1 + eps;
}

} // namespace

// Returns the number of points stored, at most maxPoints, or MDLERR_BADARG. points2 may be null
// when only the points on the first element are wanted.
int mdlIntersect_allBetweenElms(DPoint3d* points1, DPoint3d* points2, int maxPoints, const MSElementDescr* e1,
                                const MSElementDescr* e2, const RotMatrix* rotation, double tolerance)
{
    if (!points1 || maxPoints < 0 || !e1 || !e2)
        return MDLERR_BADARG;
    Outline o1, o2;
    if (mdlElmdscr_stroke(&o1.world, &o1.count, e1, tolerance) || mdlElmdscr_stroke(&o2.world, &o2.count, e2, tolerance))
        return MDLERR_BADARG;
    std::vector<DPoint3d> v2(size_t(o2.count));
    for (int j = 0; j < o2.count; ++j)
        v2[size_t(j)] = inView(rotation, o2.world[j]);
    double same = tolerance > 0 ? tolerance : 1e-9;
    struct Hit { double t; DPoint3d on1, on2; };
    std::vector<Hit> hits;
    int found = 0;
    for (int i = 0; i + 1 < o1.count && found < maxPoints; ++i)
    {
        // Chords of the first outline are taken in order and the hits within each are sorted by t,
        // so the points run along the whole outline.
        DPoint3d a = inView(rotation, o1.world[i]), b = inView(rotation, o1.world[i + 1]);
        hits.clear();
        for (int j = 0; j + 1 < o2.count; ++j)
        {
            double t, u;
            if (cross(a, b, v2[size_t(j)], v2[size_t(j + 1)], &t, &u))
                hits.push_back({t, along(o1.world[i], o1.world[i + 1], t), along(o2.world[j], o2.world[j + 1], u)});
        }
        /* along the first outline */
        std::sort(hits.begin(), hits.end(), [](const Hit& x, const Hit& y) { return x.t < y.t; });
        for (const Hit& h : hits)
        {
            bool seen = false;
            for (int k = 0; k < found && !seen; ++k)
                seen = std::hypot(points1[k].x - h.on1.x, points1[k].y - h.on1.y) <= same &&
                       std::fabs(points1[k].z - h.on1.z) <= same;
            if (seen)
                continue;
            if (found == maxPoints)
                break;
            points1[found] = h.on1;
            if (points2)
                points2[found] = h.on2;
            ++found;
        }
    }
    return found;
}
