/* Transforms, descriptor replacement, copying descriptors between models with a copy
   context, and a placed cell's component levels. */
#include <cmath>
#include <cstring>
#include <map>
#include "dgn/dgnInternal.h"
#include "mdlCell.h"
#include "mdlCopyContext.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlParams.h"
#include "mdlTMatrix.h"

using namespace dgn;

/* ---- rotations and transforms ---- */

bool mdlRMatrix_getInverse(RotMatrix* out, const RotMatrix* in)
{
    if (!out)
        return false;
    // The identity is what the caller gets on a null or singular input, together with false.
    RotMatrix r{};
    for (int i = 0; i < 3; ++i)
        r.form3d[i][i] = 1.0;
    if (!in)
    {
        *out = r;
        return false;
    }
    const double(*m)[3] = in->form3d;
    double c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            // Cyclic indices give each cofactor its sign without a separate factor: for i = 0, j =
            // 1 the product is m[1][2] * m[2][0] - m[1][0] * m[2][2].
            int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    if (std::fabs(det) < 1e-300)
    {
        *out = r;
        return false;
    }
    // The inverse is the transposed cofactor matrix over the determinant, hence c[j][i]. The
    // result is gathered in r, so out and in may be the same matrix.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.form3d[i][j] = c[j][i] / det;
    *out = r;
    return true;
}

void mdlTMatrix_getIdentity(Transform* out)
{
    if (!out)
        return;
    std::memset(out, 0, sizeof *out);
    for (int i = 0; i < 3; ++i)
        out->form3d[i][i] = 1.0;
}

// Multiplies from the left, over all four columns, so the existing translation is rotated or
// scaled along with the axes. The local copy lets callers pass the same transform as input and
// output.
static void applyLinear(Transform* out, const Transform* in, const double l[3][3])
{
    Transform t;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            t.form3d[i][j] = l[i][0] * in->form3d[0][j] + l[i][1] * in->form3d[1][j] + l[i][2] * in->form3d[2][j];
    *out = t;
}

void mdlTMatrix_rotateByRMatrix(Transform* out, const Transform* in, const RotMatrix* rotation)
{
    if (!out || !in || !rotation)
        return;
    applyLinear(out, in, rotation->form3d);
}

void mdlTMatrix_scale(Transform* out, const Transform* in, double xScale, double yScale, double zScale)
{
    if (!out || !in)
        return;
    const double l[3][3] = {{xScale, 0, 0}, {0, yScale, 0}, {0, 0, zScale}};
    applyLinear(out, in, l);
}

// Chooses the translation so that the given point maps to itself, replacing whatever translation
// was there. With a scale of 2 about x = 3 the translation is 3 - 6 = -3, and 3 maps to 6 - 3 = 3.
// The linear part must therefore be set before this call.
void mdlTMatrix_setOrigin(Transform* transform, const DPoint3d* origin)
{
    if (!transform || !origin)
        return;
    const double o[3] = {origin->x, origin->y, origin->z};
    for (int i = 0; i < 3; ++i)
        transform->form3d[i][3] = o[i] - (transform->form3d[i][0] * o[0] + transform->form3d[i][1] * o[1] +
                                          transform->form3d[i][2] * o[2]);
}

void mdlTMatrix_transformPoint(DPoint3d* point, const Transform* t)
{
    if (!point || !t)
        return;
    // All three inputs are saved first, since each output coordinate needs the old x, y and z.
    const double p[3] = {point->x, point->y, point->z};
    double r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = t->form3d[i][0] * p[0] + t->form3d[i][1] * p[1] + t->form3d[i][2] * p[2] + t->form3d[i][3];
    *point = {r[0], r[1], r[2]};
}

/* ---- replacing a descriptor in its chain ---- */

StatusInt mdlElmdscr_replaceDscr(MSElementDescr** oldDscr, MSElementDescr* newDscr)
{
    // The newcomer must stand alone, because its sibling links are about to be overwritten and a
    // chain hanging on it would be lost. On success it belongs to the chain and the old descriptor
    // is gone; on a bad argument nothing changes.
    if (!oldDscr || !*oldDscr || !newDscr || newDscr->h.next || newDscr->h.previous)
        return MDLERR_BADARG;
    MSElementDescr* old = *oldDscr;
    newDscr->h.previous = old->h.previous;
    newDscr->h.next = old->h.next;
    newDscr->h.myHeader = old->h.myHeader;
    // A model already set on the new descriptor wins over the old one's.
    if (!newDscr->h.dgnModelRef)
        newDscr->h.dgnModelRef = old->h.dgnModelRef;
    if (old->h.previous)
        old->h.previous->h.next = newDscr;
    if (old->h.next)
        old->h.next->h.previous = newDscr;
    // When the replaced element was the first component, the header's own pointer has to follow,
    // as no previous sibling leads to it.
    if (old->h.myHeader && old->h.myHeader->h.firstElem == old)
        old->h.myHeader->h.firstElem = newDscr;
    /* a component keeps the complex bit of the place it takes */
    UInt16 flags = rd16(newDscr->el.bytes + 2);
    if (old->h.myHeader)
        flags |= ELMHDR_COMPLEX;
    else
        flags &= UInt16(~ELMHDR_COMPLEX);
    wr16(newDscr->el.bytes + 2, flags);
    // The links are cut before the release, so that freeing the old descriptor has no path to its
    // former neighbours, which now belong to the new one.
    old->h.next = old->h.previous = old->h.myHeader = nullptr;
    mdlElmdscr_freeAll(&old);
    *oldDscr = newDscr;
    return SUCCESS;
}

/* ---- copy contexts ---- */

struct CopyContext
{
    // These defaults also serve callers that pass no context: level ids and graphic groups stay as
    // they are, and the copy is written to the destination.
    int  levelHandling = COPYCONTEXT_LEVEL_KeepIds;
    bool newGraphicGroups = false, newNodes = false, modelFromDescr = false, write = true;
};

StatusInt mdlCopyContext_create(CopyContextP* context)
{
    if (!context)
        return MDLERR_BADARG;
    *context = new CopyContext;
    return SUCCESS;
}

void mdlCopyContext_free(CopyContextP* context)
{
    if (!context)
        return;
    delete *context;
    *context = nullptr;
}

StatusInt mdlCopyContext_setLevelHandling(CopyContextP context, int mode)
{
    // An unknown mode is refused and the earlier setting stays in force.
    if (!context || (mode != COPYCONTEXT_LEVEL_KeepIds && mode != COPYCONTEXT_LEVEL_ByName))
        return MDLERR_BADARG;
    context->levelHandling = mode;
    return SUCCESS;
}

// Expands to one setter for each switch, so they share the same null check and status.
#define COPYCONTEXT_SWITCH(fn, member)              \
    StatusInt fn(CopyContextP context, bool on)     \
    {                                               \
        if (!context)                               \
            return MDLERR_BADARG;                   \
        context->member = on;                       \
        return SUCCESS;                             \
    }
COPYCONTEXT_SWITCH(mdlCopyContext_setNewGraphicGroups, newGraphicGroups)
COPYCONTEXT_SWITCH(mdlCopyContext_setNewNodes, newNodes)
COPYCONTEXT_SWITCH(mdlCopyContext_setModelFromDescr, modelFromDescr)
COPYCONTEXT_SWITCH(mdlCopyContext_setWriteElements, write)

namespace {

// The state of a single copy call. Both maps last for the whole descriptor tree, so elements that
// shared a level or graphic group before the copy still share one after it, while a later call
// starts with empty maps.
struct CopyRun
{
    DgnModelRefP                source, destination;
    const CopyContext&          context;
    std::map<LevelId, LevelId>  levels;
    std::map<UInt32, UInt32>    groups;
};

bool graphic(const MSElementDescr* d) { return (rd16(d->el.bytes + 2) & ELMHDR_GRAPHIC) != 0; }

// Translates a level id by name: reuse the pairing found earlier in this run, else look the name
// up in the destination, else copy the level there. The id is rewritten in place; on an error it
// keeps its old value.
StatusInt mapLevel(CopyRun& run, LevelId* id)
{
    if (*id == LEVEL_NULL_ID)
        return SUCCESS;
    auto known = run.levels.find(*id);
    if (known != run.levels.end())
        return *id = known->second, SUCCESS;
    MSWChar name[512];
    if (mdlLevel_getName(name, 512, run.source, *id) != SUCCESS)
        return SUCCESS;   /* a level the source does not know stays as it is */
    LevelId target = LEVEL_NULL_ID;
    if (mdlLevel_getIdFromName(&target, run.destination, LEVEL_NULL_ID, name) != SUCCESS)
        if (StatusInt st = mdlLevel_copyLevel(&target, run.destination, run.source, *id, nullptr))
            return st;
    // Remembered under the old id, so this must come before the id is overwritten.
    run.levels[*id] = target;
    *id = target;
    return SUCCESS;
}

// Walks a sibling chain and descends into each element's components; an element without components
// ends the recursion at once, because a null chain returns success.
StatusInt copyOne(CopyRun& run, MSElementDescr* d)
{
    for (; d; d = d->h.next)
    {
        d->h.dgnModelRef = run.destination;
        // The duplicate is no longer the source element, so its reference to that element is
        // dropped.
        d->h.elementRef = nullptr;
        if (graphic(d))
        {
            if (run.context.levelHandling == COPYCONTEXT_LEVEL_ByName && run.source)
            {
                LevelId level = rd32(d->el.bytes + 12);
                if (StatusInt st = mapLevel(run, &level))
                    return st;
                wr32(d->el.bytes + 12, level);
            }
            UInt32 group = rd32(d->el.bytes + 32);
            // Group 0 is left alone. The first element of a group advances the active graphic
            // group and records the new number; later elements with the same old number take it
            // from the map. Three elements in group 7 thus advance the counter once.
            if (run.context.newGraphicGroups && group)
            {
                auto g = run.groups.find(group);
                if (g == run.groups.end())
                {
                    mdlParams_advanceGraphicGroup();
                    g = run.groups.emplace(group, mdlParams_getActiveGraphicGroup()).first;
                }
                wr32(d->el.bytes + 32, g->second);
            }
        }
        if (StatusInt st = copyOne(run, d->h.firstElem))
            return st;
    }
    return SUCCESS;
}

} // namespace

StatusInt mdlElmdscr_copy(MSElementDescr** dscr, DgnModelRefP source, DgnModelRefP destination, CopyContextP context)
{
    if (!dscr || !*dscr)
        return MDLERR_BADARG;
    static const CopyContext plain;
    const CopyContext& ctx = context ? *context : plain;
    // With this switch on, the model recorded in the descriptor overrides the source argument,
    // which matters for the level lookup by name.
    if (ctx.modelFromDescr && (*dscr)->h.dgnModelRef)
        source = (*dscr)->h.dgnModelRef;
    if (!destination)
        destination = mdlModelRef_getActive();
    // All changes are made on a duplicate, so an error leaves the caller's descriptor as it was.
    MSElementDescr* copy = nullptr;
    if (StatusInt st = mdlElmdscr_duplicate(&copy, *dscr))
        return st;
    CopyRun run{source, destination, ctx, {}, {}};
    if (StatusInt st = copyOne(run, copy))
    {
        mdlElmdscr_freeAll(&copy);
        return st;
    }
    // After writing, the in-memory copy is discarded and read back from its new position, so the
    // caller receives the element as the destination holds it. Position 0 counts as a failed
    // write.
    if (ctx.write)
    {
        UInt32 pos = mdlElmdscr_addByModelRef(copy, destination);
        mdlElmdscr_freeAll(&copy);
        if (!pos || !mdlElmdscr_read(&copy, pos, destination, 0, nullptr))
            return MDLERR_READONLY;
    }
    // The caller's descriptor is released only now that its replacement is complete.
    mdlElmdscr_freeAll(dscr);
    *dscr = copy;
    return SUCCESS;
}

/* ---- a placed cell's levels ---- */

namespace {

/* the level's code in the model, else in the library's table (components straight from it) */
bool levelCode(UInt32* code, LevelId id, DgnModelRefP model, DgnFileP library)
{
    if (mdlLevel_getCode(code, model, id) == SUCCESS)
        return true;
    if (!library)
        return false;
    // The library's levels are reached through a temporary working model, which is released
    // whether or not the code was found.
    DgnModelRefP lib = nullptr;
    ModelId first = 0;
    bool found = false;
    if (mdlModelRef_createWorking(&lib, library, first, false, false) == SUCCESS)
    {
        found = mdlLevel_getCode(code, lib, id) == SUCCESS;
        mdlModelRef_freeWorking(lib);
    }
    return found;
}

// Collects the elements whose level may be changed, in depth-first order: simple elements as they
// are met, a graphic header after its components. Elements without the graphic bit are left out,
// but their components are still searched.
void graphicComponents(MSElementDescr* d, std::vector<MSElementDescr*>& out)
{
    for (; d; d = d->h.next)
    {
        if (graphic(d) && !d->h.firstElem)
            out.push_back(d);
        graphicComponents(d->h.firstElem, out);
        if (d->h.firstElem && graphic(d))
            out.push_back(d);   /* nested headers follow their components' level */
    }
}

} // namespace

StatusInt mdlCell_fixLevels(MSElementDescr* cell, DgnModelRefP model, LevelId baseLevel, bool relative,
                            DgnFileP library)
{
    if (!cell)
        return MDLERR_BADARG;
    int type = mdlElement_getType(&cell->el);
    if (type == SHARED_CELL_ELM)
        return SUCCESS;   /* an instance's components live in its definition */
    if (type != CELL_HEADER_ELM)
        return MDLERR_BADARG;
    if (mdlLevel_isValid(model, baseLevel) != SUCCESS)
        return MDLERR_NOTFOUND;
    // The cell header itself is not in the list; only what lies below it is changed.
    std::vector<MSElementDescr*> parts;
    graphicComponents(cell->h.firstElem, parts);
    // In absolute mode this is already the answer: each part goes to the base level.
    std::vector<LevelId> levels(parts.size(), baseLevel);
    if (relative)
    {
        // In relative mode the lowest component code lands on the base level and the others keep
        // their distance from it. With base code 10 and component codes 3 and 5, the results are
        // 10 and 12. The result must exist as a level in the model, or the call fails.
        UInt32 base = 0, lowest = 0xFFFFFFFFu;
        mdlLevel_getCode(&base, model, baseLevel);
        std::vector<UInt32> codes(parts.size());
        for (size_t i = 0; i < parts.size(); ++i)
        {
            if (!levelCode(&codes[i], rd32(parts[i]->el.bytes + 12), model, library))
                return MDLERR_NOTFOUND;
            lowest = std::min(lowest, codes[i]);
        }
        for (size_t i = 0; i < parts.size(); ++i)
            if (mdlLevel_getIdFromCode(&levels[i], model, base + (codes[i] - lowest)) != SUCCESS)
                return MDLERR_NOTFOUND;   /* nothing changed */
    }
    // Levels are written only after every lookup has succeeded, so a missing level cannot leave
    // the cell half changed.
    for (size_t i = 0; i < parts.size(); ++i)
        wr32(parts[i]->el.bytes + 12, levels[i]);
    return SUCCESS;
}

StatusInt mdlSharedCell_setRange(MSElementDescr* instance, DgnModelRefP model)
{
    if (!instance || mdlElement_getType(&instance->el) != SHARED_CELL_ELM)
        return MDLERR_BADARG;
    MSWChar name[16];
    DPoint3d origin, scale;
    RotMatrix rotation;
    SCOverride over;
    mdlSharedCell_extract(&origin, nullptr, &rotation, &scale, &over, name, 16, &instance->el, model);
    UInt32 pos = 0;
    DgnModelRefP dict = nullptr;
    if (mdlSharedCell_find(&pos, &dict, name, SHAREDCELL_SEARCH_ACTIVE) != SUCCESS)
        return MDLERR_NOTFOUND;
    MSElementDescr* def = nullptr;
    if (!mdlElmdscr_read(&def, pos, dict, 0, nullptr))
        return MDLERR_NOTFOUND;
    /* the definition's components' corners through the instance's placement */
    bool d3 = mdlElement_is3D(&instance->el), any = false;
    DRange3d r{};
    // Only the direct components are visited; for a nested header its own range box is used.
    for (MSElementDescr* c = def->h.firstElem; c; c = c->h.next)
    {
        if (!graphic(c))
            continue;
        const UInt8* lo = c->el.bytes + 56;
        // The three low bits of k pick the low or high value on x, y and z, the high ones lying 24
        // bytes further on: k = 5 gives high x, low y, high z. All eight corners are needed
        // because rotation can make any of them the extreme.
        for (int k = 0; k < 8; ++k)
        {
            DPoint3d p{rdDouble(lo + ((k & 1) ? 24 : 0)), rdDouble(lo + 8 + ((k & 2) ? 24 : 0)),
                       rdDouble(lo + 16 + ((k & 4) ? 24 : 0))};
            // Scale comes first, then rotation, then the origin; another order would give a
            // different box when the scales differ.
            DPoint3d s{p.x * scale.x, p.y * scale.y, p.z * scale.z};
            DPoint3d w{origin.x, origin.y, origin.z};
            const double v[3] = {s.x, s.y, s.z};
            w.x += rotation.form3d[0][0] * v[0] + rotation.form3d[0][1] * v[1] + rotation.form3d[0][2] * v[2];
            w.y += rotation.form3d[1][0] * v[0] + rotation.form3d[1][1] * v[1] + rotation.form3d[1][2] * v[2];
            w.z += rotation.form3d[2][0] * v[0] + rotation.form3d[2][1] * v[1] + rotation.form3d[2][2] * v[2];
            if (!d3)
                w.z = 0;
            // The first corner seeds both ends. Starting from the zeroed box would stretch the
            // range to the coordinate origin.
            if (!any)
                r.low = r.high = w, any = true;
            r.low = {std::min(r.low.x, w.x), std::min(r.low.y, w.y), std::min(r.low.z, w.z)};
            r.high = {std::max(r.high.x, w.x), std::max(r.high.y, w.y), std::max(r.high.z, w.z)};
        }
    }
    mdlElmdscr_freeAll(&def);
    // Without a graphic component the instance keeps its previous box.
    if (any)
    {
        UInt8* at = instance->el.bytes + 56;
        const double v[6] = {r.low.x, r.low.y, r.low.z, r.high.x, r.high.y, r.high.z};
        for (int i = 0; i < 6; ++i)
            wrDouble(at + 8 * i, v[i]);
    }
    return SUCCESS;
}
