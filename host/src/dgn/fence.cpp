/* The fence, clip vectors and their inside tests; vertices of linear elements, shapes by
   handler and single-element drawing. */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>
#include "dgn/dgnInternal.h"
#include "host/testingFence.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlGeometry.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlView.h"

using namespace dgn;

namespace {

// Keeps the one current fence, tests elements against closed outlines, and splits or sorts
// elements by the side they lie on. A fence is set from an element or a shape, turned into a
// ClipVector together with the outside flag of tcb, and that clip then drives the inside test and
// the clipping. The fence outline and the reference boundaries are static data, while the fence's
// view and mode flags live in tcb, so the two have to be kept in step. The tests run in two
// dimensions: 3-D elements are first rotated into a view, and clipping refuses them. Vertex
// extraction, shape creation and single-element display at the end serve these steps and other
// callers.
struct Fence
{
    bool                  defined = false;
    bool                  byElement = false;
    MSElement             element;      /* the defining element's own record */
    std::vector<DPoint3d> points;       /* closed outline */
};

Fence& fence()
{
    static Fence f;
    return f;
}

// Boundaries are keyed by the model pointer itself, so an entry stays until it is replaced, erased
// with an empty outline or cleared by resetFence.
std::map<DgnModelRefP, std::vector<DPoint3d>>& refBoundaries()
{
    static std::map<DgnModelRefP, std::vector<DPoint3d>> all;
    return all;
}

Viewport* viewport(int view)
{
    // The viewports are static, so a returned pointer stays good for the whole run and callers
    // never free it. A number outside 0 to MAX_VIEWS - 1 gives null.
    static Viewport all[MAX_VIEWS] = {Viewport(0), Viewport(1), Viewport(2), Viewport(3),
                                      Viewport(4), Viewport(5), Viewport(6), Viewport(7)};
    return view >= 0 && view < MAX_VIEWS ? &all[view] : nullptr;
}

void closeOutline(std::vector<DPoint3d>& pts)
{
    // Edges are read as pairs of neighbouring points, so without the repeated first point the last
    // edge would be skipped. Only x and y are compared: ends that differ in z alone count as
    // closed. An outline that is already closed, or empty, is unchanged.
    if (!pts.empty() && (pts.front().x != pts.back().x || pts.front().y != pts.back().y))
        pts.push_back(pts.front());
}

/* the closed outline of a closed element; false when it is open or cannot be stroked */
bool strokeClosed(std::vector<DPoint3d>& outline, const MSElementDescr* dscr)
{
    if (!mdlElmdscr_isClosed(dscr))
        return false;
    DPoint3d* pts = nullptr;
    int n = 0;
    // Fewer than three points cannot enclose an area, so such a stroke counts as failure.
    bool ok = mdlElmdscr_stroke(&pts, &n, dscr, 0) == SUCCESS && n >= 3;
    if (ok)
    {
        outline.assign(pts, pts + n);
        closeOutline(outline);
    }
    // Reached after success and failure alike, which is why the result is held in ok instead of
    // returning early.
    dlmSystem_mdlFree(pts);
    return ok;
}

StatusInt defineFromElement(const MSElementDescr* dscr, int view)
{
    if (!dscr)
        return MDLERR_BADARG;
    // The outline is built in a local first, so an open element or a failed stroke leaves the
    // previous fence as it was.
    std::vector<DPoint3d> outline;
    if (!strokeClosed(outline, dscr))
        return MDLERR_BADELEMENT;
    Fence& f = fence();
    f.points = std::move(outline);
    f.defined = f.byElement = true;
    // Copies just the bytes the record occupies, as reported by mdlElement_size, not the whole
    // MSElement.
    std::memcpy(&f.element, &dscr->el, mdlElement_size(&dscr->el));
    tcb->fenceView = view;
    return SUCCESS;
}

/* ---- inside tests ---- */

double orient(const DPoint3d& a, const DPoint3d& b, const DPoint3d& c)
{
    // Twice the signed area of triangle abc: positive when c lies left of the line from a to b,
    // negative to the right, zero on it. For a (0,0), b (2,0), c (0,3) it is 2*3 - 0*0 = 6.
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool segmentsCross(const DPoint3d& a, const DPoint3d& b, const DPoint3d& c, const DPoint3d& d)
{
    // Each segment must have its ends strictly on opposite sides of the other. Touching at an end
    // or running along the same line makes a product zero and does not count as a crossing.
    return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
}

// Collects findings over all parts of an element; flags are only ever set, so one instance can be
// passed through the whole recursion. A point on the outline sets neither in nor out.
struct Sides
{
    bool any = false;    /* the element had geometry */
    bool in = false, out = false, cross = false;
};

/* a point as the view shows it: x and y along the view's axes */
DPoint3d toView(const RotMatrix& r, const DPoint3d& p)
{
    // The first two rows of the matrix give the view's x and y. Depth is dropped to 0, since the
    // tests that follow are planar.
    return {r.form3d[0][0] * p.x + r.form3d[0][1] * p.y + r.form3d[0][2] * p.z,
            r.form3d[1][0] * p.x + r.form3d[1][1] * p.y + r.form3d[1][2] * p.z, 0};
}

/* view is null for a 2-D element: its points are tested as they are */
void classifyPath(Sides& s, const DPoint3d* p, int n, const std::vector<DPoint3d>& poly, const RotMatrix* view)
{
    int pn = int(poly.size());
    DPoint3d prev{};
    for (int i = 0; i < n; ++i)
    {
        DPoint3d at = view ? toView(*view, p[i]) : p[i];
        int c = mdlPolygon_pointInsideXY(&at, poly.data(), pn, 1e-9);
        s.in |= c > 0;
        s.out |= c < 0;
        s.any = true;
        // Vertices alone miss a segment that passes right through the outline with both ends
        // outside, so each segment is also tested against each edge. Once a crossing is found the
        // edge loop is skipped.
        if (i > 0)
            for (int j = 1; j < pn && !s.cross; ++j)
                s.cross = segmentsCross(prev, at, poly[j - 1], poly[j]);
        prev = at;
    }
}

/* the element's range as a box in the plane the outline lies in */
void rangeBox(DPoint3d box[5], const DRange3d& r, const RotMatrix* view)
{
    double x0 = r.low.x, y0 = r.low.y, x1 = r.high.x, y1 = r.high.y;
    if (view)
    {
        // Starting from reversed infinities lets the first corner set all four limits. All eight
        // corners are needed because a rotation can make any of them the extreme one.
        x0 = y0 = HUGE_VAL, x1 = y1 = -HUGE_VAL;
        for (int k = 0; k < 8; ++k)
        {
            // The three bits of k choose low or high for x, y and z: k = 5 is binary 101, so it
            // takes high x, low y and high z.
            DPoint3d corner{k & 1 ? r.high.x : r.low.x, k & 2 ? r.high.y : r.low.y, k & 4 ? r.high.z : r.low.z};
            DPoint3d v = toView(*view, corner);
            x0 = std::fmin(x0, v.x), y0 = std::fmin(y0, v.y), x1 = std::fmax(x1, v.x), y1 = std::fmax(y1, v.y);
        }
    }
    box[0] = {x0, y0, 0}, box[1] = {x1, y0, 0}, box[2] = {x1, y1, 0}, box[3] = {x0, y1, 0}, box[4] = {x0, y0, 0};
}

void classify(Sides& s, const MSElementDescr* d, const std::vector<DPoint3d>& poly, const RotMatrix* view)
{
    // A descriptor with children is judged by its children alone, not by its own header. B-spline
    // poles and knots are passed over because they define the curve and do not lie on it in
    // general.
    if (d->h.firstElem)
    {
        for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        {
            int type = mdlElement_getType(&c->el);
            if (type != BSPLINE_POLE_ELM && type != BSPLINE_KNOT_ELM)
                classify(s, c, poly, view);
        }
        return;
    }
    // An element without graphics leaves Sides untouched; if nothing else adds geometry, any stays
    // false and the element is rejected.
    if (!(d->el.ehdr.flags & ELMHDR_GRAPHIC))
        return;
    DPoint3d* pts = nullptr;
    int n = 0;
    if (mdlElmdscr_stroke(&pts, &n, d, 0) == SUCCESS && n > 0)
        classifyPath(s, pts, n, poly, view);
    else
    {
        // An element that cannot be stroked is judged by its range. The box is already in view
        // coordinates, so classifyPath gets a null view; passing the matrix again would rotate it
        // twice.
        DPoint3d box[5];
        rangeBox(box, d->el.hdr.dhdr.range, view);
        classifyPath(s, box, 5, poly, nullptr);
    }
    dlmSystem_mdlFree(pts);
}

bool is3D(const MSElement& el)
{
    // The display header is read only after the graphic flag shows that the record has one, so a
    // non-graphic element counts as 2-D.
    return (el.ehdr.flags & ELMHDR_GRAPHIC) && (el.hdr.dhdr.props & ELMPROP_3D);
}

/* Splits a path at its crossings with the outline; each run of pieces on one side becomes
   one line string, appended to that side's chain. */
StatusInt cutPath(MSElementDescr** inside, MSElementDescr** outside, const MSElement& templ,
                  const std::vector<DPoint3d>& path, const ClipVector& clip)
{
    const std::vector<DPoint3d>& poly = clip.GetPoints();
    // First pass: cut becomes the path with a point added at each crossing, so that every piece
    // between neighbours lies on one side.
    std::vector<DPoint3d> cut{path.front()};
    for (size_t i = 1; i < path.size(); ++i)
    {
        const DPoint3d& a = path[i - 1];
        const DPoint3d& b = path[i];
        std::vector<double> at;
        for (size_t j = 1; j < poly.size(); ++j)
        {
            const DPoint3d& c = poly[j - 1];
            const DPoint3d& d = poly[j];
            double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
            // Parallel segments have no single crossing point, and the divisions below would be by
            // zero.
            if (den == 0)
                continue;
            // t is the position along the path piece and u along the outline edge. For a (0,0), b
            // (10,0), c (4,-5), d (4,5): den = 100, t = 40/100 = 0.4, u = 50/100 = 0.5, giving a
            // cut at (4,0).
            double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
            double u = ((c.x - a.x) * (b.y - a.y) - (c.y - a.y) * (b.x - a.x)) / den;
            // Ends of the path piece are left out because the path's own vertices are added
            // anyway.
            if (t > 0 && t < 1 && u >= 0 && u <= 1)
                at.push_back(t);
        }
        // Crossings are found in outline order but must be added in the order they occur along the
        // piece, or the path would double back. z is interpolated along with x and y.
        std::sort(at.begin(), at.end());
        for (double t : at)
            cut.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)});
        cut.push_back(b);
    }
    // Second pass: neighbouring pieces on the same side are gathered in run, and flush writes them
    // out as one line string when the side changes.
    std::vector<DPoint3d> run;
    bool runInside = false;
    auto flush = [&]() -> StatusInt {
        if (run.size() < 2)
            return SUCCESS;
        MSElementDescr** side = runInside ? inside : outside;
        // A caller that passes null for a side does not want its pieces; they are dropped, but the
        // run is still cleared below.
        if (side)
        {
            MSElement el;
            if (StatusInt st = mdlLineString_create(&el, &templ, run.data(), int(run.size())))
                return st;
            MSElementDescr* d = nullptr;
            if (StatusInt st = mdlElmdscr_new(&d, nullptr, &el))
                return st;
            if (*side)
                mdlElmdscr_addToChain(*side, d);
            else
                *side = d;
        }
        run.clear();
        return SUCCESS;
    };
    for (size_t i = 1; i < cut.size(); ++i)
    {
        // The midpoint decides the side because the ends may lie on the outline, where PointInside
        // is true for either mode. With cuts at x = 0, 4 and 10 the midpoints are 2 and 7, one on
        // each side of an outline edge at x = 4.
        DPoint3d mid{(cut[i - 1].x + cut[i].x) / 2, (cut[i - 1].y + cut[i].y) / 2, 0};
        bool in = clip.PointInside(mid);
        if (!run.empty() && in != runInside)
            if (StatusInt st = flush())
                return st;
        // A new run begins with the point where the last one ended, so the pieces on both sides
        // meet at the cut.
        if (run.empty())
            run.push_back(cut[i - 1]);
        runInside = in;
        run.push_back(cut[i]);
    }
    // The last run has no change of side after it and must be written here.
    return flush();
}

} // namespace

/* ---- fence ---- */

FenceManager& FenceManager::GetManager()
{
    static FenceManager manager;
    return manager;
}

// The viewport's number becomes the fence's view, whereas mdlFence_fromElement keeps the view
// already set in tcb.
StatusInt FenceManager::DefineByElement(const MSElementDescr* dscr, ViewportP vp)
{
    if (!vp)
        return MDLERR_BADARG;
    return defineFromElement(dscr, vp->GetViewNumber());
}

// Depends only on the view number in tcb, not on whether a fence is defined; a number out of range
// gives null.
ViewportP FenceManager::GetFenceViewport() { return viewport(tcb->fenceView); }
bool      FenceManager::IsActive() { return fence().defined; }
bool      FenceManager::IsDefinedByElem() { return fence().defined && fence().byElement; }

StatusInt FenceManager::GetFenceElem(MSElement* out)
{
    if (!out)
        return MDLERR_BADARG;
    // A fence made from a shape has no valid defining element, so it is reported as not found even
    // though its outline exists.
    if (!IsDefinedByElem())
        return MDLERR_NOTFOUND;
    std::memcpy(out, &fence().element, mdlElement_size(&fence().element));
    return SUCCESS;
}

StatusInt FenceManager::GetFencePoints(std::vector<DPoint3d>& points)
{
    if (!fence().defined)
        return MDLERR_NOTFOUND;
    points = fence().points;
    return SUCCESS;
}

bool mdlFence_isDefined() { return fence().defined; }

StatusInt mdlFence_fromElement(const MSElementDescr* dscr, DgnModelRefP)
{
    return defineFromElement(dscr, tcb->fenceView);
}

StatusInt mdlFence_fromShape(const MSElement* shape)
{
    if (!shape || mdlElement_getType(shape) != SHAPE_ELM)
        return MDLERR_BADARG;
    int n = 0;
    // The first call passes no points and only asks for the count, which then sizes the vector for
    // the second call. The fence is changed only after these checks pass.
    if (mdlLinear_extract(nullptr, &n, shape, nullptr) != SUCCESS || n < 3)
        return MDLERR_BADARG;
    Fence& f = fence();
    f.points.resize(size_t(n));
    mdlLinear_extract(f.points.data(), &n, shape, nullptr);
    closeOutline(f.points);
    f.defined = true;
    // Hides any record left from an earlier fence by element. The fence's view in tcb is not
    // changed here.
    f.byElement = false;
    return SUCCESS;
}

StatusInt mdlFence_clear(bool)
{
    // Only the fence itself is reset; the view and flags in tcb keep their values, unlike in
    // hostTesting::resetFence.
    fence() = Fence();
    return SUCCESS;
}

/* ---- clips ---- */

StatusInt mdlClip_getFence(ClipVectorPtr* clip)
{
    if (!clip)
        return MDLERR_BADARG;
    // The outside mode is taken from tcb at this moment, so changing the flag later does not alter
    // a clip already handed out.
    if (!fence().defined)
        return MDLERR_NOTFOUND;
    *clip = new ClipVector(fence().points, (tcb->fenceFlags & TCB_FENCE_OUTSIDE) != 0);
    return SUCCESS;
}

bool mdlClip_isElemInside(bool* overlap, const MSElementDescr* dscr, const ClipVector* clip, int view, bool acceptOverlap)
{
    // Cleared before the checks so that the early returns also report no overlap.
    if (overlap)
        *overlap = false;
    if (!dscr || !clip || clip->GetPoints().size() < 3)
        return false;
    /* a 3-D element is tested as the fence's view shows it, the outline with it (a closed
       view: from the top) */
    Sides s;
    if (is3D(dscr->el))
    {
        RotMatrix rotation;
        if (mdlRMatrix_fromView(&rotation, view, true) != SUCCESS)
            rotation = RotMatrix{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
        std::vector<DPoint3d> outline;
        for (const DPoint3d& p : clip->GetPoints())
            outline.push_back(toView(rotation, p));
        classify(s, dscr, outline, &rotation);
    }
    else
        classify(s, dscr, clip->GetPoints(), nullptr);
    // Without geometry both in and out are false, which would otherwise pass as wholly inside in
    // either mode.
    if (!s.any)
        return false;
    // Crossing means a segment cuts the outline, or vertices lie on both sides, as can happen with
    // separate parts of a complex element. It is reported in overlap even when acceptOverlap is
    // false.
    bool crosses = s.cross || (s.in && s.out);
    if (overlap)
        *overlap = crosses;
    // Vertices on the outline set no flag, so touching does not spoil the result. For an outside
    // clip the wanted side is the exterior, so a vertex within the outline fails it.
    bool wholly = clip->IsOutside() ? !s.in && !s.cross : !s.out && !s.cross;
    return wholly || (crosses && acceptOverlap);
}

ClipVectorPtr ClipVector::CreateFromElement(const MSElementDescr* dscr, DgnModelRefP, ViewportP, ClipVolumePass,
                                            const DynamicViewSettings*, bool)
{
    std::vector<DPoint3d> outline;
    // The outline is used in plan, so 3-D elements are refused, as are open ones and those that
    // cannot be stroked. The result is null in these cases.
    if (!dscr || is3D(dscr->el) || !strokeClosed(outline, dscr))
        return nullptr;
    return new ClipVector(std::move(outline), false);
}

bool ClipVector::PointInside(const DPoint3d& point, double onTolerance) const
{
    if (m_points.size() < 3)
        return false;
    int side = mdlPolygon_pointInsideXY(&point, m_points.data(), int(m_points.size()), onTolerance);
    // A point on the outline, within the tolerance, is accepted in both modes. Otherwise the mode
    // flips the answer: an exterior point has side < 0, so it is accepted only when m_outside is
    // true.
    return side == 0 || (side > 0) != m_outside;
}

StatusInt mdlClip_element(MSElementDescr** inside, MSElementDescr** outside, const MSElementDescr* dscr,
                          DgnModelRefP, const ClipVector* clip, int view)
{
    // Both results start as null, since cutPath appends to a chain that already exists and begins
    // a new one only when the pointer is null.
    if (inside)
        *inside = nullptr;
    if (outside)
        *outside = nullptr;
    if (!dscr || !clip || is3D(dscr->el))
        return MDLERR_BADARG;
    bool crosses = false;
    // Overlap is not accepted here, so wholly and crosses keep the two cases apart for the choices
    // below.
    bool wholly = mdlClip_isElemInside(&crosses, dscr, clip, view, false);
    if (crosses && (tcb->fenceFlags & TCB_FENCE_CLIP))
    {
        int type = mdlElement_getType(&dscr->el);
        int n = 0;
        // Only lines and line strings can be split. With clipping on, any other element that
        // crosses gives MDLERR_BADELEMENT, but one that does not cross is still sorted whole.
        if ((type != LINE_ELM && type != LINE_STRING_ELM) || mdlLinear_extract(nullptr, &n, &dscr->el, nullptr) != SUCCESS)
            return MDLERR_BADELEMENT;
        std::vector<DPoint3d> path(static_cast<size_t>(n));
        mdlLinear_extract(path.data(), &n, &dscr->el, nullptr);
        StatusInt st = cutPath(inside, outside, dscr->el, path, *clip);
        // A failure part way may leave pieces already chained, so both chains are freed before the
        // status is returned.
        if (st != SUCCESS)
        {
            if (inside)
                mdlElmdscr_freeAll(inside);
            if (outside)
                mdlElmdscr_freeAll(outside);
        }
        return st;
    }
    // The element goes whole to one side. One that crosses goes inside only with the overlap flag
    // set, and otherwise outside. "Inside" means the side the clip accepts, so for an outside clip
    // it is the exterior.
    bool toInside = wholly || (crosses && (tcb->flags & TCB_FLAGS_FENCE_OVERLAP));
    MSElementDescr** side = toInside ? inside : outside;
    return side ? mdlElmdscr_duplicate(side, dscr) : SUCCESS;
}

StatusInt mdlClip_getRefBoundary(ClipVectorPtr* clip, DgnModelRefP model, int)
{
    if (!clip || !model)
        return MDLERR_BADARG;
    auto it = refBoundaries().find(model);
    if (it == refBoundaries().end())
        return MDLERR_NOTFOUND;
    *clip = new ClipVector(it->second, false);
    return SUCCESS;
}

namespace hostTesting {

void setRefBoundary(DgnModelRefP model, const std::vector<DPoint3d>& outline)
{
    // An empty outline removes the model's boundary, after which mdlClip_getRefBoundary reports
    // MDLERR_NOTFOUND for it.
    if (outline.empty())
        refBoundaries().erase(model);
    else
    {
        std::vector<DPoint3d> pts = outline;
        closeOutline(pts);
        refBoundaries()[model] = pts;
    }
}

void resetFence()
{
    fence() = Fence();
    refBoundaries().clear();
    tcb->fenceView = 0;
    tcb->fenceFlags = 0;
}

} // namespace hostTesting

/* ---- vertices, shapes, drawing ---- */

StatusInt mdlLinear_extract(DPoint3d* points, int* count, const MSElement* el, DgnModelRefP)
{
    // The count is output only and is not read as a capacity. Callers first pass null points to
    // learn it, then supply a buffer for that many; a null points argument is valid for this
    // reason.
    if (!el || !count)
        return MDLERR_BADARG;
    const UInt8* rec = el->bytes;
    int type = mdlElement_getType(el);
    bool d3 = (el->ehdr.flags & ELMHDR_GRAPHIC) && (el->hdr.dhdr.props & ELMPROP_3D);
    // A vertex takes two doubles in 2-D and three in 3-D, hence steps of 16 and 24 bytes.
    UInt32 step = d3 ? 24 : 16, bytes = mdlElement_size(el);
    UInt32 first = 0, n = 0;
    switch (type)
    {
    case LINE_ELM:
        first = 104, n = 2;
        break;
    case LINE_STRING_ELM: case SHAPE_ELM: case CURVE_ELM: case POINT_STRING_ELM:
        // The count stored at byte 104 may be read only once the record is known to reach the
        // first vertex at 112. A line has no such count: its two points start at 104.
        if (bytes < 112)
            return MDLERR_BADELEMENT;
        first = 112, n = rd32(rec + 104);
        break;
    default:
        return MDLERR_BADELEMENT;
    }
    if (bytes < first + n * step)
        return MDLERR_BADELEMENT;
    if (points)
        for (UInt32 i = 0; i < n; ++i)
        {
            const UInt8* p = rec + first + i * step;
            points[i] = {rdDouble(p), rdDouble(p + 8), d3 ? rdDouble(p + 16) : 0.0};
        }
    *count = int(n);
    return SUCCESS;
}

StatusInt ShapeHandler::CreateShapeElement(MSElement* out, const MSElement* templateEl, const DPoint3d* points,
                                           size_t count)
{
    if (!out || !points || count < 3)
        return MDLERR_BADARG;
    // Works on its own copy so that closing the outline does not touch the caller's array. Three
    // corners of a triangle become four points; a ring that is already closed keeps its count.
    std::vector<DPoint3d> pts(points, points + count);
    closeOutline(pts);
    return mdlShape_create(out, templateEl, pts.data(), int(pts.size()), 0);
}

void mdlElement_display(const MSElement* el, int drawMode)
{
    if (!el)
        return;
    // Display works on descriptors, so the element is wrapped in a temporary one, drawn in the
    // active model and freed again. If it cannot be wrapped, nothing is drawn and no error is
    // reported.
    MSElementDescr* d = nullptr;
    if (mdlElmdscr_new(&d, nullptr, el) != SUCCESS)
        return;
    mdlElmdscr_display(d, mdlModelRef_getActive(), drawMode);
    mdlElmdscr_freeAll(&d);
}

double mdlVec_distance(const DPoint3d* a, const DPoint3d* b)
{
    // A null point gives 0, which cannot be told apart from two equal points. The distance
    // includes z: a difference of (2,3,6) gives 7.
    if (!a || !b)
        return 0;
    return std::sqrt((a->x - b->x) * (a->x - b->x) + (a->y - b->y) * (a->y - b->y) + (a->z - b->z) * (a->z - b->z));
}
