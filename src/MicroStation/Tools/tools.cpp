/* Process-wide tool services: the global fence clip, clip tests, the fence element buffer,
   select by features, show by selection and zoom to elements. */
#include "tools.h"
#include <cmath>
#include <cwchar>
#include "clipBorder.h"
#include "featureEdit.h"
#include "featureForest.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlHeap.h"
#include "mdlLocate.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "qxElm.h"
#include "qxSelect.h"
#include "qxView.h"
#include "toolsDisplay.h"
#include "toolsFence.h"

/* ---- the global fence clip and the clip tests ------------------------------------------- */

namespace {

/* released at process exit by its destructor */
ClipVectorPtr s_globalFenceClip;
// There is one buffer for the whole process. toolsFence_getFenceElm hands out its address, so what
// one user writes here is what the next one finds.
MSElement     s_fenceElement;

} // namespace

int tools_getGlobalFenceClip(int mode)
{
    // The mode is set first so that tools_getFenceClip below runs with it in force. The old clip
    // is dropped before the new one is asked for, so after a failure no stale clip stays behind
    // and tools_isElemInsideGlobalFenceClip accepts every element.
    tools_setActiveFenceMode(mode);
    tools_freeGlobalFenceClip();
    s_globalFenceClip = tools_getFenceClip();
    return s_globalFenceClip.IsValid() ? QX_SUCCESS : QX_ERROR;
}

ClipVectorPtr tools_getGlobalFenceClipDescrP()
{
    return s_globalFenceClip;
}

int tools_freeGlobalFenceClip()
{
    tools_freeFenceClip(&s_globalFenceClip);
    return QX_SUCCESS;
}

int tools_freeFenceClip(ClipVectorPtr* clip)
{
    if (!clip || !clip->IsValid())
        return QX_ERROR;
    // The contents are freed while the reference still leads to them. The null assigned next makes
    // a second call return QX_ERROR instead of freeing the same clip twice.
    qxClip_free(clip);
    *clip = nullptr;
    return QX_SUCCESS;
}

bool tools_isElemInsideClipArray(MSElementDescr* dscr, const ClipVectorPtr* clips, int count, bool acceptOverlap,
                                 DgnModelRefP model)
{
    if (!dscr || !clips || count <= 0)
        return true;
    for (int i = 0; i < count; ++i)
    {
        // An empty entry restricts nothing, and one failed clip is enough to refuse the element:
        // with the clips A, null and B it has to pass both A and B.
        if (!clips[i].IsValid() || qxClip_isElemInside(dscr, &clips[i], acceptOverlap, nullptr, model))
            continue;
        /* the host tests by the geometry or the range; an element with neither cannot be
           tested and is not taken for outside */
        DRange3d range;
        // Only the status matters, the range itself is not used. Without a range the failed test
        // is ignored and the loop goes on to the next clip.
        if (mdlElement_extractRange(&range, &dscr->el) == SUCCESS)
            return false;
    }
    return true;
}

bool tools_isElemInsideGlobalFenceClip(MSElementDescr* dscr)
{
    if (!dscr || !s_globalFenceClip.IsValid())
        return true;
    return tools_isElemInsideClipArray(dscr, &s_globalFenceClip, 1, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) != 0,
                                       mdlModelRef_getActive());
}

MSElement* toolsFence_getFenceElm()
{
    return &s_fenceElement;
}

/* ---- select by features ------------------------------------------------------------------ */

int toolsDisplay_selectElementCallback(QXLIB_SYMBOLOGYFEATURE*, MSElementDescr* element, UInt64 elementId,
                                       DgnModelRefP model, int, va_list args)
{
    // The cast of differences holds only because toolsDisplay_modifyFuncByModel stores its
    // TOOLS_SELECTBYFEATURES there. Another scan that uses this callback has to fill the field
    // with the same type.
    const FEATURE_MATCHSCAN_ARGS* scan = va_arg(args, const FEATURE_MATCHSCAN_ARGS*);
    const auto* context = scan ? static_cast<const TOOLS_SELECTBYFEATURES*>(scan->differences) : nullptr;
    if (!context)
        return 0;
    /* the match scan knows no border areas: they are applied here */
    if (context->borderClips && context->borderClips->count > 0 && element &&
        !qxClip_isElmDescrInsideAnyClipArray(element, context->borderClips, 0, 0, model, true))
        return 0;
    // Counted after the border test but before the file position is looked up, so a component
    // without a position still counts. The counter is not reset here, so its total grows over all
    // models walked with the same context.
    if (context->complexCount && element && qxElm_isComplexComponent(element))
        ++*context->complexCount;
    UInt32 filePos = 0;
    if (qxElm_getFilePosFromElmIDAndModel(&filePos, elementId, model) != QX_SUCCESS)
        return 0;
    if (context->select)
        mdlSelect_addElement(filePos, model, false);
    else
        mdlSelect_removeElement(filePos, model, false);
    return 0;
}

int toolsDisplay_modifyFuncByModel(DgnModelRefP model, va_list args)
{
    auto* context = va_arg(args, TOOLS_SELECTBYFEATURES*);
    if (!context || !context->root)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    QXP_Clip_Array_Struct borders{};
    // With neither flag set, borders stays zeroed; its count of 0 makes the callback skip the
    // border test.
    if (config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside)
        clipBorder_findAll(&borders, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                           config.bBorderSheetsPlotShapeExists, nullptr);
    // borders lives in this call's frame, so the context may point to it only during the scan. The
    // pointer is set back to null below, before the clips are freed, because the caller's context
    // outlives this call.
    context->borderClips = &borders;
    /* the scan takes the fence clip in the tools' fence mode itself */
    FEATURE_MATCHSCAN_ARGS scan{};
    scan.model = model;
    scan.differences = context;
    scan.useFence = gSettings.dialog.conform.iClipFence != 0;
    scan.allowRanges = gSettings.dialog.conform.scanType.iAllowRanges != 0;
    scan.callback = toolsDisplay_selectElementCallback;
    // The callback reads &scan back with va_arg as a FEATURE_MATCHSCAN_ARGS*, so the type passed
    // here and the type read there must change together.
    featureTable_modifyFeaturesByFlag(context->root, featureFunc_addFeatureToSelectionSet, &scan, false,
                                      QXFEATURE_FLAG_Selected);
    context->borderClips = nullptr;
    clipBorder_freeClipArray(&borders);
    return QX_SUCCESS;
}

int tools_selectElm(TOOLS_ELEMENTPOSITION* element, bool select)
{
    if (!element)
        return QX_SUCCESS;
    if (select)
        qxSelect_addElement(element->filePos, element->model, true);
    else
        qxSelect_removeElement(element->filePos, element->model, true);
    return QX_SUCCESS;
}

/* ---- show by selection ------------------------------------------------------------------- */

namespace {

// The state of the single flash that can run at a time. The timer gets its address as argument, so
// it must outlive the call that starts the flash. A timerHandle of 0 stands for no timer, null
// arrays for nothing held.
struct ShowBySelectionRecord
{
    UInt32*       positions;   /* host heap, freed by the last tick */
    DgnModelRefP* models;      /* parallel to positions */
    int           count;
    int           ticksLeft;
    int           timerHandle;
};

ShowBySelectionRecord s_showRecord;
// The phase of the flash, toggled once per tick for the whole set, so that all its elements light
// up and go dark together.
bool                  s_flashOn;

// Clearing the pointers and the count keeps a later tick or a new flash from reading or freeing
// the same arrays again.
void freeShownElements(ShowBySelectionRecord& record)
{
    dlmSystem_mdlFree(record.positions);
    dlmSystem_mdlFree(record.models);
    record.positions = nullptr;
    record.models = nullptr;
    record.count = 0;
}

} // namespace

int tools_showBySelection(bool zoom, double zoomPercentage, double minimumZoom, int view, int flashTicks)
{
    ShowBySelectionRecord& record = s_showRecord;
    UInt32*       positions = nullptr;
    DgnModelRefP* models = nullptr;
    int           count = 0;
    if (mdlSelect_returnPositions(&positions, &models, &count) != SUCCESS || count <= 0)
    {
        dlmSystem_mdlFree(positions);
        dlmSystem_mdlFree(models);
        return QX_ERROR;
    }
    /* a flash still running gives way: its timer and arrays would be lost otherwise */
    if (record.timerHandle > 0)
        mdlSystem_cancelTimer(record.timerHandle);
    freeShownElements(record);
    record.timerHandle = 0;
    // From here on the record owns both arrays. The local pointers stay usable for the zoom below,
    // which only reads them.
    record.positions = positions;
    record.models = models;
    record.count = count;
    record.ticksLeft = flashTicks;

    // The set is emptied only after its positions have been taken; the other way round there would
    // be nothing to flash or to restore.
    mdlSelect_freeAll();
    if (zoom)
        tools_zoomToElements(view, positions, models, count, zoomPercentage, minimumZoom);
    // The handle is received in the record, where a later tools_showBySelection finds it to cancel
    // a flash that is still running.
    mdlSystem_setTimerFunction(&record.timerHandle, TOOLS_SHOWBYSELECTION_PERIOD, tools_showBySelectionTimer, &record,
                               true);
    return QX_SUCCESS;
}

void tools_showBySelectionTimer(void* argument, int timerHandle)
{
    auto* record = static_cast<ShowBySelectionRecord*>(argument);
    // Starting from true ends the flash at this tick when the record or its arrays are missing, or
    // when ticksLeft is 0 or less.
    bool  last = true;
    if (record && record->positions && record->models)
    {
        // With ticksLeft at 3, the first tick leaves 2 and the second leaves 1, both with last
        // false; the third finds 1 and sets last.
        if (record->ticksLeft > 0)
            last = record->ticksLeft-- == 1;
        s_flashOn = !s_flashOn;
        for (int i = 0; i < record->count; ++i)
        {
            const UInt32 asked = record->positions[i];
            if (!asked)
                continue;
            DgnModelRefP    model = record->models[i];
            MSElementDescr* dscr = nullptr;
            UInt32          readAt = 0;
            // A descriptor read from another position than the one asked for is treated like a
            // failed read.
            if (!mdlElmdscr_read(&dscr, asked, model, 0, &readAt) || !dscr || readAt != asked)
            {
                /* the element is gone: nothing is left to flash */
                if (dscr)
                    mdlElmdscr_display(dscr, model, DRAW_MODE_Normal);
                mdlLocate_clearHilited(true);
                // One missing element ends the flash for the whole set: the elements after it in
                // this loop already take the last-tick path and lose their highlight.
                last = true;
            }
            else
            {
                // On the last tick the highlight is switched off whatever the phase, so no element
                // handled here stays lit when the flash ends on an "on" tick.
                qxElmRef_setPersistHilite(dscr->h.elementRef, model, s_flashOn && !last);
                if (last)
                    mdlElmdscr_display(dscr, model, DRAW_MODE_Normal);
            }
            mdlElmdscr_freeAll(&dscr);
        }
    }
    if (!last)
        return;
    if (timerHandle > 0)
        mdlSystem_cancelTimer(timerHandle);
    if (!record)
        return;
    // The handle is cleared so that a later flash does not cancel a timer that is already gone.
    // The selection is restored before freeShownElements, which releases the arrays it is restored
    // from.
    record->timerHandle = 0;
    if (record->positions && record->models)
        qxSelect_setElements(record->positions, record->models, record->count, true);
    freeShownElements(*record);
}

/* ---- zoom to elements -------------------------------------------------------------------- */

int tools_zoomToElements(int view, const UInt32* positions, const DgnModelRefP* models, int count,
                         double zoomPercentage, double minimumZoom)
{
    if (!positions || !models || count <= 0)
        return QX_ERROR;
    if (!mdlView_isActive(view))
        mdlView_turnOn(view);
    // The first readable range replaces this zeroed one instead of being merged with it, which
    // would pull the origin into the view. Ranges of 100 to 120 and 110 to 150 in x give 100 to
    // 150, not 0 to 150.
    DRange3d all{};
    bool     any = false;
    for (int i = 0; i < count; ++i)
    {
        MSElementDescr* dscr = nullptr;
        if (!positions[i] || !mdlElmdscr_readToMaster(&dscr, positions[i], models[i], 0, nullptr) || !dscr)
            continue;
        /* the header's own range: a shared cell's or an empty text node's walked range is
           not to be trusted */
        DRange3d range{};
        const bool read = mdlElement_extractRange(&range, &dscr->el) == SUCCESS;
        // Flattened so that z values of a 2-D element affect neither the window nor the diagonal
        // computed below.
        if (read && !mdlElement_is3D(&dscr->el))
            range.low.z = range.high.z = 0;
        mdlElmdscr_freeAll(&dscr);
        if (!read)
            continue;
        if (!any)
            all = range;
        else
        {
            all.low = {std::fmin(all.low.x, range.low.x), std::fmin(all.low.y, range.low.y),
                       std::fmin(all.low.z, range.low.z)};
            all.high = {std::fmax(all.high.x, range.high.x), std::fmax(all.high.y, range.high.y),
                        std::fmax(all.high.z, range.high.z)};
        }
        any = true;
    }
    if (!any)
        return QX_ERROR;
    qxView_windowArea(&all.low, &all.high, toolsDisplay_getZoomFactor(zoomPercentage), minimumZoom, view);
    const double dx = all.high.x - all.low.x, dy = all.high.y - all.low.y, dz = all.high.z - all.low.z;
    // The diagonal of the united range decides the message. A flat range of 3 by 4 gives 5, so a
    // minimumZoom of 10 brings the text with both numbers. A single point gives 0 and is tested
    // first, since 0 is also below any positive minimum.
    const double length = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (length == 0)
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, TOOLSDISPLAY_ZOOM_BRIEF, TOOLSDISPLAY_ZOOM_POINT,
                                OUTPUTMESSAGE_ALERT_None);
    else if (length < minimumZoom)
    {
        MSWChar detail[1024];
        std::swprintf(detail, 1024, TOOLSDISPLAY_ZOOM_SMALL, length, minimumZoom);
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, TOOLSDISPLAY_ZOOM_BRIEF, detail,
                                OUTPUTMESSAGE_ALERT_None);
    }
    else
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, L"", L"", OUTPUTMESSAGE_ALERT_None);
    mdlView_updateSingle(view);
    return QX_SUCCESS;
}
