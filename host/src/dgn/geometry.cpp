/* Plane geometry, stroking of linear and curved elements, grouped holes. */
#include <cmath>
#include <vector>
#include "dgn/dgnInternal.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlGeometry.h"
#include "mdlHeap.h"

using namespace dgn;

namespace {

// Turns raw element records into outlines of points, and has plane geometry and the building of
// cells with holes beside it. Stroking reads coordinates at fixed byte offsets that depend on the
// record's 3-D flag, 24 bytes a point in 3-D and 16 in 2-D, after checking the record's size.
// Complex elements recurse into their components, which append to one shared vector;
// mdlElmdscr_stroke then copies that vector into a block from the MDL heap. Grouped holes rest on
// one property bit, clear on the first component and set on the later ones.
bool recordIs3D(const UInt8* p) { return (rd16(p + 40) & ELMPROP_3D) != 0; }

DPoint3d pointAt(const UInt8* p, bool d3)
{
    return {rdDouble(p), rdDouble(p + 8), d3 ? rdDouble(p + 16) : 0.0};
}

/* the rotation stored as a quaternion (3-D) or an angle (2-D) */
RotMatrix rotationAt(const UInt8* p, bool d3)
{
    RotMatrix m{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    if (!d3)
    {
        double a = rdDouble(p);
        // Only the upper left block changes, so z is kept; an angle of pi/2 turns the x axis onto
        // the y axis.
        m.form3d[0][0] = std::cos(a), m.form3d[0][1] = -std::sin(a);
        m.form3d[1][0] = std::sin(a), m.form3d[1][1] = std::cos(a);
        return m;
    }
    // The quaternion is stored with w first and used as read, so it has to be of unit length to
    // give a pure rotation; w = 1 with the rest 0 gives the identity.
    double w = rdDouble(p), x = rdDouble(p + 8), y = rdDouble(p + 16), z = rdDouble(p + 24);
    m.form3d[0][0] = 1 - 2 * (y * y + z * z), m.form3d[0][1] = 2 * (x * y - w * z), m.form3d[0][2] = 2 * (x * z + w * y);
    m.form3d[1][0] = 2 * (x * y + w * z), m.form3d[1][1] = 1 - 2 * (x * x + z * z), m.form3d[1][2] = 2 * (y * z - w * x);
    m.form3d[2][0] = 2 * (x * z - w * y), m.form3d[2][1] = 2 * (y * z + w * x), m.form3d[2][2] = 1 - 2 * (x * x + y * y);
    return m;
}

bool isClosedType(int type) { return type == SHAPE_ELM || type == CMPLX_SHAPE_ELM || type == ELLIPSE_ELM; }

// Appends n + 1 points, both ends included. The parameter t is applied to the axes before the
// rotation, so with unequal axes it is not the polar angle of the point.
void strokeCurve(std::vector<DPoint3d>& out, const DPoint3d& c, const RotMatrix& m, double a, double b, double start,
                 double sweep, double tolerance)
{
    double r = std::fmax(std::fabs(a), std::fabs(b));
    double step = msGeomConst_pi / 36;
    // The step is the angle whose chord strays from the larger radius by the tolerance, at most 45
    // degrees. With r = 10 and a tolerance of 0.1, acos(0.99) is about 0.1415, the step about
    // 0.283 and a full turn takes 23 chords. Without a tolerance, or with one not below r, the
    // step stays at 5 degrees.
    if (tolerance > 0 && r > tolerance)
        step = std::fmin(step * 9, 2 * std::acos(1 - tolerance / r));
    int n = int(std::ceil(std::fabs(sweep) / step));
    // A zero sweep still gives one chord, and a tiny tolerance cannot ask for more than 100000.
    n = n < 1 ? 1 : (n > 100000 ? 100000 : n);
    for (int i = 0; i <= n; ++i)
    {
        double t = start + sweep * i / n;
        double u = a * std::cos(t), v = b * std::sin(t);
        out.push_back({c.x + m.form3d[0][0] * u + m.form3d[0][1] * v, c.y + m.form3d[1][0] * u + m.form3d[1][1] * v,
                       c.z + m.form3d[2][0] * u + m.form3d[2][1] * v});
    }
    if (std::fabs(sweep) >= msGeomConst_2pi)
        out.back() = out.front();
}

/* appends the element's points; false for a type without an outline */
bool strokeInto(std::vector<DPoint3d>& out, const MSElementDescr* d, double tolerance)
{
    const UInt8* p = d->el.bytes;
    UInt32 bytes = mdlElement_size(&d->el);
    bool d3 = recordIs3D(p);
    int ps = d3 ? 24 : 16;
    switch (rd16(p))
    {
    case LINE_ELM:
        if (bytes < 104u + 2 * ps)
            return false;
        out.push_back(pointAt(p + 104, d3));
        out.push_back(pointAt(p + 104 + ps, d3));
        return true;
    case LINE_STRING_ELM:
    case SHAPE_ELM:
    {
        // A record too short to hold the count takes n as 0 and then still fails the 112-byte
        // test. The product below is 64 bits wide, so a huge count cannot wrap round and pass.
        UInt32 n = bytes >= 108 ? rd32(p + 104) : 0;
        if (bytes < 112 + UInt64(n) * ps)
            return false;
        for (UInt32 i = 0; i < n; ++i)
            out.push_back(pointAt(p + 112 + i * ps, d3));
        return true;
    }
    case ARC_ELM:
        if (bytes < mdlElement_fixedSize(ARC_ELM, d3))
            return false;
        // The centre follows the rotation at byte 136, which takes four doubles in 3-D and one in
        // 2-D, hence 168 or 144.
        strokeCurve(out, pointAt(p + (d3 ? 168 : 144), d3), rotationAt(p + 136, d3), rdDouble(p + 120),
                    rdDouble(p + 128), rdDouble(p + 104), rdDouble(p + 112), tolerance);
        return true;
    case ELLIPSE_ELM:
        if (bytes < mdlElement_fixedSize(ELLIPSE_ELM, d3))
            return false;
        // An ellipse stores no start and sweep, so its axes, rotation and centre lie 16 bytes
        // earlier than those of an arc.
        strokeCurve(out, pointAt(p + (d3 ? 152 : 128), d3), rotationAt(p + 120, d3), rdDouble(p + 104),
                    rdDouble(p + 112), 0, msGeomConst_2pi, tolerance);
        return true;
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM:
        for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        {
            size_t before = out.size();
            // One component that cannot be stroked fails the whole chain; points already appended
            // stay in the vector, which mdlElmdscr_stroke then discards.
            if (!strokeInto(out, c, tolerance))
                return false;
            /* a component starts where the one before ended */
            if (before > 0 && out.size() > before && out[before].x == out[before - 1].x &&
                out[before].y == out[before - 1].y && out[before].z == out[before - 1].z)
                out.erase(out.begin() + long(before));
        }
        return true;
    default:
        return false;
    }
}

bool isHole(const MSElementDescr* d) { return (rd16(d->el.bytes + 40) & ELMPROP_SOLIDHOLE) != 0; }

void setHole(MSElementDescr* d, bool hole)
{
    UInt16 props = rd16(d->el.bytes + 40);
    wr16(d->el.bytes + 40, UInt16(hole ? props | ELMPROP_SOLIDHOLE : props & ~ELMPROP_SOLIDHOLE));
}

} // namespace

// Solves for the parameter t along s1 in x and y and takes z from s1 alone. As t is not limited to
// 0 to 1, the segments count as endless lines: (0,0)-(2,0) and (5,-1)-(5,1) give t = 2.5 and the
// point (5,0).
StatusInt mdlVec_intersect(DPoint3d* intersection, const DSegment3d* s1, const DSegment3d* s2)
{
    if (!intersection || !s1 || !s2)
        return MDLERR_BADARG;
    double d1x = s1->point[1].x - s1->point[0].x, d1y = s1->point[1].y - s1->point[0].y;
    double d2x = s2->point[1].x - s2->point[0].x, d2y = s2->point[1].y - s2->point[0].y;
    double det = d1x * d2y - d1y * d2x;
    double scale = std::hypot(d1x, d1y) * std::hypot(d2x, d2y);
    // The determinant over both lengths is the sine of the angle between the segments, so the test
    // for parallels does not depend on the units. A segment without length in x and y is refused
    // too.
    if (scale == 0 || std::fabs(det) <= 1e-14 * scale)
        return ERROR;
    double ex = s2->point[0].x - s1->point[0].x, ey = s2->point[0].y - s1->point[0].y;
    double t = (ex * d2y - ey * d2x) / det;
    intersection->x = s1->point[0].x + t * d1x;
    intersection->y = s1->point[0].y + t * d1y;
    intersection->z = s1->point[0].z + t * (s1->point[1].z - s1->point[0].z);
    return SUCCESS;
}

// Returns 1 inside, 0 on an edge and -1 outside or for bad arguments. It counts the edges crossed
// by a ray from the point toward positive x, an odd number meaning inside. The last vertex is
// joined to the first, so the caller need not repeat it.
int mdlPolygon_pointInsideXY(const DPoint3d* pt, const DPoint3d* v, int count, double tolerance)
{
    if (!pt || !v || count < 3)
        return -1;
    bool inside = false;
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const DPoint3d& a = v[j];
        const DPoint3d& b = v[i];
        /* on the edge a-b within the tolerance */
        double ex = b.x - a.x, ey = b.y - a.y;
        double len2 = ex * ex + ey * ey;
        double t = len2 > 0 ? ((pt->x - a.x) * ex + (pt->y - a.y) * ey) / len2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        if (std::hypot(pt->x - (a.x + t * ex), pt->y - (a.y + t * ey)) <= tolerance)
            return 0;
        // An end at exactly the point's height counts as not above, so an outline passing upward
        // or downward through a vertex on the ray is counted once. Horizontal edges fail this
        // test, which keeps ey from being 0 in the division.
        if ((a.y > pt->y) != (b.y > pt->y) && pt->x < a.x + (pt->y - a.y) * ex / ey)
            inside = !inside;
    }
    return inside ? 1 : -1;
}

StatusInt mdlElmdscr_stroke(DPoint3d** points, int* count, const MSElementDescr* dscr, double tolerance)
{
    if (!points || !count || !dscr)
        return MDLERR_BADARG;
    *points = nullptr;
    *count = 0;
    std::vector<DPoint3d> out;
    if (!strokeInto(out, dscr, tolerance))
        return MDLERR_BADARG;
    // An outline without points is a success with a null pointer and a count of 0; otherwise the
    // caller owns the block and frees it with dlmSystem_mdlFree.
    if (out.empty())
        return SUCCESS;
    auto* block = static_cast<DPoint3d*>(dlmSystem_mdlMalloc(out.size() * sizeof(DPoint3d)));
    if (!block)
        return MDLERR_INSFMEMORY;
    std::memcpy(block, out.data(), out.size() * sizeof(DPoint3d));
    *points = block;
    *count = int(out.size());
    return SUCCESS;
}

// Needs a cell of at least two closed components, the first solid and the later ones holes. A
// closed B-spline curve does not count here.
bool mdlElmdscr_isGroupedHole(const MSElementDescr* dscr)
{
    if (!dscr || mdlElement_getType(&dscr->el) != CELL_HEADER_ELM || !dscr->h.firstElem ||
        !dscr->h.firstElem->h.next)
        return false;
    for (const MSElementDescr* c = dscr->h.firstElem; c; c = c->h.next)
        if (!isClosedType(mdlElement_getType(&c->el)) || isHole(c) != (c != dscr->h.firstElem))
            return false;
    return true;
}

// On success the result holds the solid and the holes, or is the solid itself when there are no
// holes. The types are checked before a flag is changed, so a wrong type leaves the elements as
// they came.
StatusInt mdlElmdscr_createShapeWithHoles(MSElementDescr** out, MSElementDescr* solid, MSElementDescr* holes)
{
    if (!out || !solid || !isClosedType(mdlElement_getType(&solid->el)))
        return MDLERR_BADARG;
    for (const MSElementDescr* h = holes; h; h = h->h.next)
        if (!isClosedType(mdlElement_getType(&h->el)))
            return MDLERR_BADARG;
    setHole(solid, false);
    if (!holes)
    {
        *out = solid;
        return SUCCESS;
    }
    MSElement cell;
    DRange3d range;
    mdlElement_extractRange(&range, &solid->el);
    StatusInt status = mdlCell_create(&cell, nullptr, &range.low, false);
    MSElementDescr* header = nullptr;
    if (status == SUCCESS)
        status = mdlElmdscr_new(&header, nullptr, &cell);
    if (status != SUCCESS)
        return status;
    // The holes are marked only once the header exists, so a failure above leaves their flags
    // unchanged.
    for (MSElementDescr* h = holes; h; h = h->h.next)
        setHole(h, true);
    mdlElmdscr_appendDscr(header, solid);
    mdlElmdscr_appendDscr(header, holes);
    mdlElmdscr_validate(header, nullptr);
    *out = header;
    return SUCCESS;
}

StatusInt mdlComplexChain_createHeader(MSElement* out, bool closed, int fillMode)
{
    // The open case goes to the overload with two arguments, not back into this function.
    return closed ? mdlComplexShape_createHeader(out, fillMode) : mdlComplexChain_createHeader(out, fillMode);
}
