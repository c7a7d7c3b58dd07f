/* The solid modeller's bodies: the stand-in makes cones and turns them into cone
   elements (type 23). */
#include <cmath>
#include <cstring>
#include <new>
#include "dgnInternal.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSolid.h"

// Keeps a cone as two radii, a height and a transform, and writes it out as a cone element with
// its axis ends and radii at fixed offsets. Bodies are in master units; conversion multiplies by
// the model's units of resolution. mdlCone_extract reads the same offsets back, in those finer
// units, so writer and reader must change together. A body stays the caller's after conversion and
// is released with mdlSolid_freeBody.
static void putPoint(UInt8* p, const DPoint3d& pt)
{
    wrDouble(p, pt.x);
    wrDouble(p + 8, pt.y);
    wrDouble(p + 16, pt.z);
}

struct SolidBody
{
    double   topRadius, baseRadius, height;
    Transform transform;
};

StatusInt mdlSolid_makeCone(SolidBody** body, double topRadius, double baseRadius, double height,
                            const Transform* transform)
{
    // One radius may be 0, which gives a pointed cone, but not both, and the height must be above
    // 0.
    if (!body || topRadius < 0 || baseRadius < 0 || (topRadius == 0 && baseRadius == 0) || height <= 0)
        return MDLERR_BADARG;
    Transform identity{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}}};
    *body = new (std::nothrow) SolidBody{topRadius, baseRadius, height, transform ? *transform : identity};
    return *body ? SUCCESS : MDLERR_INSFMEMORY;
}

void mdlSolid_freeBody(SolidBody* body)
{
    delete body;
}

// The fourth column is the translation, added after the 3 by 3 part has been applied.
static DPoint3d apply(const Transform& t, double x, double y, double z)
{
    return {t.form3d[0][0] * x + t.form3d[0][1] * y + t.form3d[0][2] * z + t.form3d[0][3],
            t.form3d[1][0] * x + t.form3d[1][1] * y + t.form3d[1][2] * z + t.form3d[1][3],
            t.form3d[2][0] * x + t.form3d[2][1] * y + t.form3d[2][2] * z + t.form3d[2][3]};
}

StatusInt mdlSolid_bodyToElement(MSElementDescr** out, const SolidBody* body, int, int, const MSElement* templateEl,
                                 DgnModelRefP model)
{
    if (!out || !body)
        return MDLERR_BADARG;
    DgnModel* m = modelOf(model);
    if (m && !m->is3D)
        return MDLERR_BADARG;   // cones live in 3-D models only
    const double uors = mdlModelRef_getUorPerMaster(model);
    // Falls back to 1 when the model gives no positive factor, which leaves the coordinates in the
    // body's own units.
    const double scale = uors > 0 ? uors : 1.0;
    // The axis runs along the body's local z, from the origin up to the height.
    DPoint3d base = apply(body->transform, 0, 0, 0);
    DPoint3d top = apply(body->transform, 0, 0, body->height);
    for (DPoint3d* p : {&base, &top})
        p->x *= scale, p->y *= scale, p->z *= scale;

    MSElement el;
    StatusInt st = mdlElement_createRecord(&el, CONE_ELM, true, true);
    if (st != SUCCESS)
        return st;
    UInt8* p = el.bytes;
    if (templateEl)
    {
        std::memcpy(p + 12, templateEl->bytes + 12, 4);   /* level */
        std::memcpy(p + 44, templateEl->bytes + 44, 12);  /* style, weight, colour */
    }
    putPoint(p + 104, base);
    putPoint(p + 128, top);
    wrDouble(p + 152, body->baseRadius * scale);
    wrDouble(p + 160, body->topRadius * scale);
    // The larger radius is added on every axis, which covers the cone at any tilt. An axis from
    // (0,0,0) to (0,0,10) with radius 2 gives (-2,-2,-2) to (2,2,12).
    const double r = std::fmax(body->baseRadius, body->topRadius) * scale;
    const DRange3d range{{std::fmin(base.x, top.x) - r, std::fmin(base.y, top.y) - r, std::fmin(base.z, top.z) - r},
                         {std::fmax(base.x, top.x) + r, std::fmax(base.y, top.y) + r, std::fmax(base.z, top.z) + r}};
    std::memcpy(p + 56, &range, sizeof range);
    return mdlElmdscr_new(out, nullptr, &el);
}

StatusInt mdlCone_extract(DPoint3d* base, DPoint3d* top, double* baseRadius, double* topRadius, const MSElement* el)
{
    if (!el || mdlElement_getType(el) != CONE_ELM)
        return MDLERR_BADARG;
    // The reads below go up to byte 168, so a record shorter than the fixed part is refused before
    // any output is written.
    if (mdlElement_size(el) < mdlElement_fixedSize(CONE_ELM, true))
        return MDLERR_BADELEMENT;
    const UInt8* p = el->bytes;
    if (base)
        *base = {rdDouble(p + 104), rdDouble(p + 112), rdDouble(p + 120)};
    if (top)
        *top = {rdDouble(p + 128), rdDouble(p + 136), rdDouble(p + 144)};
    if (baseRadius)
        *baseRadius = rdDouble(p + 152);
    if (topRadius)
        *topRadius = rdDouble(p + 160);
    return SUCCESS;
}
