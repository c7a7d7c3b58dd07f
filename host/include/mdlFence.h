/* The fence and clip vectors. A fence is one closed outline in the design plane (x and y),
   defined by an element or by points, belonging to a view (tcb->fenceView); its outside
   mode is bit 23 of tcb->fenceFlags. A clip vector is the fence's outline taken as a
   reference-counted object; the inside tests work on 2-D polygons and 2-D records. */
#pragma once
#include <vector>
#include "BeTextFile.h"
#include "DgnPlatform.h"
#include "mdlTcb.h"

/* ---- views as the fence manager sees them ---- */
class Viewport
{
public:
    int GetViewNumber() const { return m_view; }
    explicit Viewport(int view) : m_view(view) {}
private:
    int m_view;
};
typedef Viewport* ViewportP;

class FenceManager
{
public:
    static FenceManager& GetManager();
    /* The fence from a closed element (shape, complex shape, ellipse, closed B-spline
       curve) in the viewport's view: its stroked outline, the element kept. MDLERR_BADARG
       for a null argument, MDLERR_BADELEMENT for an open element or one that cannot be
       stroked (the fence stays as it was). */
    StatusInt DefineByElement(const MSElementDescr* dscr, ViewportP viewport);
    /* the viewport of the fence view (tcb->fenceView); null outside 0..7 */
    ViewportP GetFenceViewport();
    bool      IsActive();
    /* true when the fence was defined from an element (mdlFence_fromElement or
       DefineByElement) */
    bool      IsDefinedByElem();
    /* a copy of the defining element; MDLERR_NOTFOUND when the fence has none */
    StatusInt GetFenceElem(MSElement* out);
    /* the outline, closed (the first point repeated at the end); MDLERR_NOTFOUND without
       a fence */
    StatusInt GetFencePoints(std::vector<DPoint3d>& points);
};

/* true while a fence is defined */
bool      mdlFence_isDefined();
/* As DefineByElement in the fence view. */
StatusInt mdlFence_fromElement(const MSElementDescr* dscr, DgnModelRefP model);
/* The fence from a shape's vertices (defined by points, not by the element); MDLERR_BADARG
   for null or another type than a shape. */
StatusInt mdlFence_fromShape(const MSElement* shape);
/* No fence after it; erase is recorded nowhere (nothing is drawn). */
StatusInt mdlFence_clear(bool erase);

/* ---- clip vectors ---- */
/* The clip-volume passes of CreateFromElement; the stand-in clips in x and y only, so every
   pass keeps the area of the outline. */
enum ClipVolumePass
{
    ClipVolumePass_None    = 0,
    ClipVolumePass_InsideForward = 1,
    ClipVolumePass_InsideBackward = 2,
    ClipVolumePass_Outside = 3,
    ClipVolumePass_Inside  = 4,
};
struct DynamicViewSettings;   /* not modelled: always null here */

class ClipVector;
typedef RefCountedPtr<ClipVector> ClipVectorPtr;

class ClipVector : public RefCountedBase
{
public:
    ClipVector(std::vector<DPoint3d> outline, bool outside) : m_points(std::move(outline)), m_outside(outside) {}
    /* An inside clip from the outline of a closed 2-D element (shape, complex shape,
       ellipse, closed B-spline curve), stroked as the fence is. Null for a null or open
       element, a 3-D one (callers flatten it first) or one that cannot be stroked. The
       model, viewport, pass, view settings and the last flag take no part here. */
    static ClipVectorPtr CreateFromElement(const MSElementDescr* dscr, DgnModelRefP model, ViewportP viewport,
                                           ClipVolumePass pass, const DynamicViewSettings* viewSettings,
                                           bool displayCut);
    /* the closed outline (z as given; only x and y take part) */
    const std::vector<DPoint3d>& GetPoints() const { return m_points; }
    /* true for a clip of the area outside the outline */
    bool IsOutside() const { return m_outside; }
    /* Whether the point lies in the clip's area in x and y: inside the outline (outside it
       for an outside clip); points within the tolerance of the outline count for both. */
    bool PointInside(const DPoint3d& point, double onTolerance = 1.0e-8) const;
private:
    std::vector<DPoint3d> m_points;
    bool                  m_outside;
};

/* The fence as a clip (its outside mode from tcb->fenceFlags at the time of the call);
   MDLERR_NOTFOUND without a fence, MDLERR_BADARG for null. */
StatusInt mdlClip_getFence(ClipVectorPtr* clip);
/* Whether the element lies in the clip, in x and y. The element's geometry: its stroked
   outline (mdlElmdscr_stroke), else its range rectangle; a header's is its components'
   (B-spline poles and knots below a header are no geometry of their own and are skipped).
   The element overlaps when it has geometry on both sides of the outline or crosses it;
   *overlap (may be null) is set on every call. Inside: wholly on the clip's side (inside
   the outline, or outside it for an outside clip), or overlapping when acceptOverlap.
   A 3-D element is tested as the view the clip is seen in shows it (element and outline
   turned by the view's rotation; a closed view shows the top); a 2-D element as it lies.
   A null argument or an empty clip: false. */
bool      mdlClip_isElemInside(bool* overlap, const MSElementDescr* dscr, const ClipVector* clip, int view,
                               bool acceptOverlap);
/* Cuts the element by the clip at the active clip mode: the part in the clip's area to
   *inside, the rest to *outside (each a new descriptor chain or null; either may be null to
   drop that part). An element wholly on one side goes whole to that side. An element
   crossing the outline: with the clip lock (TCB_FENCE_CLIP) off it goes whole to *inside
   when the overlap lock (TCB_FLAGS_FENCE_OVERLAP) is on, else to *outside; with the clip
   lock on lines and line strings are cut at the outline into line strings (one chain of
   pieces a side). MDLERR_BADARG for a null element or clip or a 3-D element,
   MDLERR_BADELEMENT for a crossing element of another type under the clip lock (nothing
   is returned then). */
StatusInt mdlClip_element(MSElementDescr** inside, MSElementDescr** outside, const MSElementDescr* dscr,
                          DgnModelRefP model, const ClipVector* clip, int view);
/* The clip boundary of a reference attachment (hostTesting::setRefBoundary); MDLERR_NOTFOUND
   when the reference has none, MDLERR_BADARG for null arguments. */
StatusInt mdlClip_getRefBoundary(ClipVectorPtr* clip, DgnModelRefP model, int view);
