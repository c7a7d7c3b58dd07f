/* Clip arrays, inside tests, zooming to clipped areas and clips through the host fence. */
#include "qxClip.h"
#include <cstring>
#include <cwchar>
#include <new>
#include <vector>
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlGeometry.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "qxElm.h"
#include "qxVec.h"
#include "qxView.h"

#define CLIP_MESSAGE_PRIORITY 11

/* the view flags of clipped results: one view at a time */
static ViewFlags sSavedViewFlags;
static bool      sViewFlagsChanged = false;

static bool is3DElement(const MSElement* el)
{
    return (el->ehdr.flags & ELMHDR_GRAPHIC) && (el->hdr.dhdr.props & ELMPROP_3D);
}

// Grows the array by exactly one entry in a new block, so pointers returned by earlier calls are
// dead after each call that succeeds. With two entries it allocates three, moves entries 0 and 1
// across, constructs entry 2 and sets count to 3. When memory runs out the array is unchanged.
QXP_Clip_Array_Entry* qxClip_addEntry(QXP_Clip_Array_Struct* array)
{
    if (!array)
        return nullptr;
    int count = array->entries && array->count > 0 ? array->count : 0;
    auto* grown = static_cast<QXP_Clip_Array_Entry*>(dlmSystem_mdlCalloc(size_t(count) + 1, sizeof(QXP_Clip_Array_Entry)));
    if (!grown)
        return nullptr;
    for (int i = 0; i < count; ++i)
    {
        // An entry holds a ClipVectorPtr, so it is moved by constructor and the old one destroyed
        // by hand: the raw host blocks run neither.
        new (&grown[i]) QXP_Clip_Array_Entry(std::move(array->entries[i]));
        array->entries[i].~QXP_Clip_Array_Entry();
    }
    new (&grown[count]) QXP_Clip_Array_Entry{};
    dlmSystem_mdlFree(array->entries);
    array->entries = grown;
    array->count = count + 1;
    return &grown[count];
}

int qxClip_addElmToClipArray(QXP_Clip_Array_Struct* array, MSElementDescr* dscr, bool outside)
{
    if (!array || !dscr)
        return QX_ERROR;
    // The entry is added before its clip is made and stays in the array when that fails; the
    // inside test further down passes over a clip that is not valid.
    QXP_Clip_Array_Entry* entry = qxClip_addEntry(array);
    if (!entry)
        return QX_ERROR;
    return qxElm_getClipRegion(dscr, &entry->clip, outside);
}

int qxClip_freeClipArray(QXP_Clip_Array_Struct* array)
{
    if (!array)
        return QX_ERROR;
    // The host's free returns memory without running destructors, so they are called first to let
    // each clip go. The struct itself stays with the caller, empty and ready for new entries.
    for (int i = 0; array->entries && i < array->count; ++i)
        array->entries[i].~QXP_Clip_Array_Entry();
    dlmSystem_mdlFree(array->entries);
    array->entries = nullptr;
    array->count = 0;
    return QX_SUCCESS;
}

bool qxClip_isElemInside(MSElementDescr* dscr, const ClipVectorPtr* clip, bool acceptOverlap, bool* overlap,
                         DgnModelRefP)
{
    if (!dscr || !clip)
        return false;
    bool crosses = false;
    // The test runs in the view of the current fence. When it says outside, overlap is left
    // unwritten.
    if (!mdlClip_isElemInside(&crosses, dscr, clip->get(), tcb->fenceView, acceptOverlap))
        return false;
    if (overlap)
        *overlap = crosses;
    return acceptOverlap || !crosses;
}

/* The element's range as a 2-D shape, for an element whose own 2-D copy cannot be made;
   null when even that fails. */
static MSElementDescr* flatRangeBox(const MSElementDescr* dscr, DgnModelRefP model)
{
    DRange3d r;
    MSElement shape;
    if (mdlElement_extractRange(&r, &dscr->el) != SUCCESS)
        return nullptr;
    DPoint3d box[5] = {{r.low.x, r.low.y, 0}, {r.high.x, r.low.y, 0}, {r.high.x, r.high.y, 0},
                       {r.low.x, r.high.y, 0}, {r.low.x, r.low.y, 0}};
    MSElementDescr* made = nullptr;
    if (mdlShape_create(&shape, nullptr, box, 5, 0) != SUCCESS || mdlElmdscr_new(&made, nullptr, &shape) != SUCCESS)
        return nullptr;
    // A 2-D result is ready as it is; a 3-D one needs a converted copy, and the box is freed
    // whether that works or not. The caller frees what is returned.
    if (!is3DElement(&made->el))
        return made;
    MSElementDescr* flat = nullptr;
    if (mdlElmdscr_convertTo2D(&flat, made, model) != SUCCESS)
        flat = nullptr;
    mdlElmdscr_freeAll(&made);
    return flat;
}

bool qxClip_isElmDescrInsideAnyClipArray(MSElementDescr* dscr, QXP_Clip_Array_Struct* array, UInt32, UInt32 key,
                                         DgnModelRefP model, bool acceptOverlap)
{
    if (!array || !dscr || array->count <= 0 || !array->entries)
        return false;
    bool complexPart = dscr->el.ehdr.flags & (ELMHDR_COMPLEX | ELMHDR_COMPLEX_HEADER);
    ElementId id = mdlElement_getID(&dscr->el);
    bool threeD = is3DElement(&dscr->el);
    MSElementDescr* flat = nullptr;   /* the 2-D copy, made once when a clip needs it */
    bool triedFlat = false;
    bool inside = false;
    for (int i = 0; i < array->count && !inside; ++i)
    {
        const QXP_Clip_Array_Entry& entry = array->entries[i];
        bool sameModel = mdlModelRef_areSame(model, entry.modelRef);
        // The tests go from cheap to costly. An entry's own border, known by file position for
        // complex parts or by element ID, counts as inside without a clip test, and both ways need
        // the same model. A key of 0 matches nothing.
        if (key != 0 && complexPart && sameModel && key == entry.filePos)
            inside = true;
        else if (sameModel && id == entry.elementId)
            inside = true;
        else if (entry.clip.IsValid())
        {
            MSElementDescr* tested = dscr;
            if (threeD)
            {
                /* an element without a 2-D form is tested by its range; one that cannot be
                   tested at all is not taken for outside (callers offer to delete those) */
                if (!triedFlat && mdlElmdscr_convertTo2D(&flat, dscr, model) != SUCCESS)
                    flat = flatRangeBox(dscr, model);
                triedFlat = true;
                tested = flat;
            }
            inside = !tested || qxClip_isElemInside(tested, &entry.clip, acceptOverlap, nullptr, model);
        }
    }
    mdlElmdscr_freeAll(&flat);
    return inside;
}

namespace {
// Carries the arguments of qxClip_isCellInside through the host's void pointer; it lives on that
// function's stack for the length of the walk.
struct CellClipTest
{
    const ClipVectorPtr* clip;
    bool                 acceptOverlap;
    bool*                overlap;
    DgnModelRefP         model;
};
} // namespace

static int cellComponentInside(MSElementDescr* dscr, void* params, int, UInt32, MSElementDescr*)
{
    int type = mdlElement_getType(&dscr->el);
    // Poles and knots are data of a curve, not drawn parts, so they cannot make the cell count as
    // outside.
    if (type == BSPLINE_POLE_ELM || type == BSPLINE_KNOT_ELM)
        return 0;
    auto* test = static_cast<CellClipTest*>(params);
    // The walk's result is compared with 0 by the caller, so QX_ERROR from one component is enough
    // to make the cell not inside.
    return qxClip_isElemInside(dscr, test->clip, test->acceptOverlap, test->overlap, test->model) ? 0 : QX_ERROR;
}

bool qxClip_isCellInside(MSElementDescr* dscr, const ClipVectorPtr* clip, bool whollyInside, bool* overlap,
                         DgnModelRefP model, bool)
{
    if (!dscr || !clip)
        return false;
    CellClipTest test{clip, !whollyInside, overlap, model};
    return mdlElmdscr_operation(dscr, cellComponentInside, &test, ELMD_ELEMENT) == 0;
}

/* the border element's range in master units; false when it cannot be read or found */
static bool borderRange(DRange3d* range, const QXP_Clip_Array_Entry& entry)
{
    MSElementDescr* read = nullptr;
    bool found = false;
    if (mdlElmdscr_readToMaster(&read, entry.filePos, entry.modelRef, 0, nullptr) && read)
    {
        // The descriptor read at filePos may hold the border as a component, so the border is
        // looked up in it by ID.
        MSElementDescr* border = qxElm_findByIDInElmDescr(read, entry.elementId);
        if (border && mdlElement_extractRange(range, &border->el) == SUCCESS)
        {
            // z has no meaning in a 2-D range, so it is set to 0 before ranges are joined.
            if (!is3DElement(&border->el))
                range->low.z = range->high.z = 0;
            found = true;
        }
    }
    mdlElmdscr_freeAll(&read);
    return found;
}

int qxClip_zoomToClipArray(QXP_Clip_Array_Struct* array, double zoom, double minimum, int view)
{
    if (!array)
        return QX_SUCCESS;
    DRange3d area{};
    bool any = false;
    for (int i = 0; array->entries && i < array->count; ++i)
    {
        DRange3d range;
        if (array->entries[i].filePos == 0 || !borderRange(&range, array->entries[i]))
            continue;
        // The first range is copied, not joined: area starts as zeros, and joining x from 100 to
        // 200 with that would stretch it to 0 to 200.
        if (any)
            qxVec_getOuterLimits(&area, &range, false);
        else
            area = range;
        any = true;
    }
    /* no area to show: the view stays as it is */
    if (!any)
        return QX_SUCCESS;
    if (!mdlView_isActive(view))
        mdlView_turnOn(view);
    qxView_windowArea(&area.low, &area.high, zoom, minimum, view);

    // A flat area of 300 by 400 has a diagonal of 500: a minimum of 1000 brings the threshold
    // message, a minimum of 200 an empty one. A diagonal of 0 is caught first, whatever the
    // minimum.
    double diagonal = mdlVec_distance(&area.low, &area.high);
    if (diagonal == 0)
        mdlOutput_messageCenter(CLIP_MESSAGE_PRIORITY, L"Clipping area too small to zoom in to.",
                                L"The clipping area is currently set to an infinitely small point. You can not zoom in further.",
                                0);
    else if (minimum > diagonal)
    {
        wchar_t detail[400];
        std::swprintf(detail, sizeof detail / sizeof detail[0],
                      L"The clipping area has a range of %.0lf UORs, but the minimum zoom threshold is currently set to "
                      L"%.0lf. To see the area closer, decrease the minimum zoom threshold in the Display options.",
                      diagonal, minimum);
        mdlOutput_messageCenter(CLIP_MESSAGE_PRIORITY, L"Clipping area too small to zoom in to.", detail, 0);
    }
    else
        mdlOutput_messageCenter(CLIP_MESSAGE_PRIORITY, L"", nullptr, 0);
    mdlView_updateSingle(view);
    return QX_SUCCESS;
}

int qxClip_getRefBoundary(ClipVectorPtr* clip, DgnModelRefP model, int view)
{
    return mdlClip_getRefBoundary(clip, model, view);
}

int qxClip_free(const ClipVectorPtr* clip)
{
    return clip ? QX_SUCCESS : QX_ERROR;
}

bool qxClip_setViewParamsForClip(int view, bool on)
{
    if (on)
    {
        ViewFlags current;
        if (mdlView_getFlags(&current, view) != SUCCESS)
            return sViewFlagsChanged;
        sSavedViewFlags = current;
        ViewFlags work = current;
        work.words[0] |= (1u << 5) | (1u << 12) | (1u << 13) | (1u << 4);
        work.words[0] &= ~(1u << 1);
        work.words[1] &= ~(1u << 12);
        // A view that already has these flags is not redrawn, and this call then marks nothing for
        // putting back.
        if (std::memcmp(&work, &current, sizeof work) != 0)
        {
            sViewFlagsChanged = true;
            mdlView_setFlags(&work, view);
            mdlView_updateSingle(view);
        }
    }
    else if (sViewFlagsChanged)
    {
        // The saved flags carry no view number, so the off call has to name the same view as the
        // on call.
        mdlView_setFlags(&sSavedViewFlags, view);
        mdlView_updateSingle(view);
        sViewFlagsChanged = false;
    }
    return sViewFlagsChanged;
}

// Makes the clip by way of the host's fence: the current fence is saved, a fence is defined from
// the element, its clip is taken, and the old fence is put back. The status tells about the clip,
// not about putting the fence back.
int qxElm_getClipRegion(MSElementDescr* dscr, ClipVectorPtr* clip, bool outside)
{
    if (!dscr || !clip)
        return QX_ERROR;
    bool   hadFence = mdlFence_isDefined();
    int    oldView = tcb->fenceView;
    UInt32 oldOutside = tcb->fenceFlags & TCB_FENCE_OUTSIDE;
    MSElement oldShape;
    // Clearing the header is enough: if the fence cannot be copied, the type reads as 0 and the
    // check for SHAPE_ELM at the end skips the restore.
    std::memset(&oldShape, 0, sizeof oldShape.ehdr);
    if (hadFence)
        qxElm_setElmFromActiveFence(&oldShape);

    tcb->fenceView = tcb->lstvw;
    tcb->fenceFlags = outside ? tcb->fenceFlags | TCB_FENCE_OUTSIDE : tcb->fenceFlags & ~UInt32(TCB_FENCE_OUTSIDE);

    StatusInt status;
    if (mdlElement_getType(&dscr->el) == SHAPE_ELM)
    {
        FenceManager& fences = FenceManager::GetManager();
        status = fences.DefineByElement(dscr, fences.GetFenceViewport());
    }
    else if ((status = mdlFence_fromElement(dscr, dscr->h.dgnModelRef)) != SUCCESS)
    {
        /* an open element clips by its range rectangle */
        DRange3d r;
        MSElement shape;
        if ((status = mdlElement_extractRange(&r, &dscr->el)) == SUCCESS)
        {
            DPoint3d box[5] = {{r.low.x, r.low.y, r.low.z}, {r.high.x, r.low.y, r.low.z}, {r.high.x, r.high.y, r.low.z},
                               {r.low.x, r.high.y, r.low.z}, {r.low.x, r.low.y, r.low.z}};
            if ((status = mdlShape_create(&shape, nullptr, box, 5, 0)) == SUCCESS)
                status = mdlFence_fromShape(&shape);
        }
    }
    if (status == SUCCESS)
    {
        status = mdlClip_getFence(clip);
        mdlFence_clear(true);
        mdlElement_display(&dscr->el, DRAW_MODE_Normal);
    }

    if (hadFence)
    {
        // View and outside bit go back first, so the fence is redefined under its old settings;
        // the other flag bits stay as they are now.
        tcb->fenceView = oldView;
        tcb->fenceFlags = (tcb->fenceFlags & ~UInt32(TCB_FENCE_OUTSIDE)) | oldOutside;
        if (mdlElement_getType(&oldShape) == SHAPE_ELM)
            mdlFence_fromShape(&oldShape);
    }
    return status;
}

// out is left alone when there is no fence or its points cannot be had, so the caller has to
// prepare it, as qxElm_getClipRegion does by clearing the header.
void qxElm_setElmFromActiveFence(MSElement* out)
{
    if (!out || !mdlFence_isDefined())
        return;
    FenceManager& fences = FenceManager::GetManager();
    std::vector<DPoint3d> points;
    if (fences.IsDefinedByElem())
    {
        MSElement el;
        int count = 0;
        // The first extract asks just for the count, which sizes the array for the second; the
        // extra point keeps the array from being empty.
        if (fences.GetFenceElem(&el) != SUCCESS || mdlLinear_extract(nullptr, &count, &el, nullptr) != SUCCESS)
            return;
        points.resize(size_t(count) + 1);
        if (mdlLinear_extract(points.data(), &count, &el, nullptr) == SUCCESS)
            mdlShape_create(out, nullptr, points.data(), count, 0);
        return;
    }
    if (fences.GetFencePoints(points) != SUCCESS)
        return;
    MSElement shape;
    if (ShapeHandler::CreateShapeElement(&shape, nullptr, points.data(), points.size()) == SUCCESS)
        mdlShape_create(out, &shape, points.data(), int(points.size()), 0);
}
