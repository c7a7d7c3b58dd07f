/* Scan borders and the clip arrays made from them. */
#include "clipBorder.h"
#include <cstdarg>
#include <cwchar>
#include <utility>
#include "comLog.h"
#include "featureForest.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlMeasure.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "mdlTMatrix.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxElmGeometry.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "scan.h"
#include "toolsDrawingScale.h"

// Longest feature name taken from the list, in characters; buffers are declared one larger for the
// terminator.
#define CLIPBORDER_NAME_SIZE           511
#define CLIPBORDER_CENTROID_TOLERANCE  0.1
/* the active model and every reference below it */
#define CLIPBORDER_MODELS              5

// The buffer behind message must hold CLIPBORDER_MESSAGE_SIZE characters, since that limit is used
// whatever the caller allocated. A null message makes the call do nothing, so callers need not
// test for it.
static void putMessage(WChar* message, const WChar* format, ...)
{
    if (!message)
        return;
    va_list args;
    va_start(args, format);
    std::vswprintf(message, CLIPBORDER_MESSAGE_SIZE, format, args);
    va_end(args);
}

/* ---- collecting ---- */

static int addBorderFromScan(QXLIB_SYMBOLOGYFEATURE* feature, MSElementDescr* dscr, UInt64, DgnModelRefP model, int,
                             va_list args)
{
    // The single extra argument that collectInModel puts at the end of its scan call arrives here.
    auto* array = va_arg(args, QXP_Clip_Array_Struct*);
    return clipBorder_addBorder(array, dscr, model, feature);
}

// Reads its arguments in exactly the order in which collectBorders passes them, so the two lists
// must be changed together. The flag travels as an int because a bool is promoted when passed
// through variable arguments.
static int collectInModel(DgnModelRefP model, va_list args)
{
    auto* feature = va_arg(args, QXLIB_SYMBOLOGYFEATURE*);
    auto* array = va_arg(args, QXP_Clip_Array_Struct*);
    const TChar* borderSheets = va_arg(args, const TChar*);
    bool onlyInBorderSheets = va_arg(args, int) != 0;
    // The restriction needs both the flag and a non-empty list; with the flag set but no list,
    // each visited model is searched. A model that is passed over still reports success, as does
    // one without borders.
    if (onlyInBorderSheets && borderSheets && borderSheets[0] &&
        !toolsDrawingScale_isBorderRefByModel(model, borderSheets))
        return QX_SUCCESS;
    /* a model whose scan cannot be made has no borders; the others are still searched */
    scan_processMatchingFeatures(feature, model, nullptr, false, false, false, true, 0, 0, nullptr, addBorderFromScan,
                                 nullptr, false, array);
    return QX_SUCCESS;
}

// Success is judged by the array's count, not by the walk's result. That works because
// clipBorder_findAll empties the array first and stops at the first feature that adds an entry, so
// a count above 0 belongs to this feature.
static int collectBorders(QXP_Clip_Array_Struct* array, QXLIB_SYMBOLOGYFEATURE* feature, const TChar* borderSheets,
                          bool onlyInBorderSheets)
{
    mdlSystem_extendedAbortEnable(true);
    qxDgnFile_processRefModels(collectInModel, mdlModelRef_getActive(), CLIPBORDER_MODELS, feature, array,
                               borderSheets, int(onlyInBorderSheets));
    return array->count > 0 ? QX_SUCCESS : QX_ERROR;
}

int clipBorder_findAll(QXP_Clip_Array_Struct* array, const TChar* featureNames, const TChar* borderSheets,
                       bool onlyInBorderSheets, WChar* message)
{
    if (!array)
        return QX_ERROR;
    qxClip_freeClipArray(array);
    bool anyFeature = false;
    for (const TChar* p = featureNames; p && *p;)
    {
        TChar item[CLIPBORDER_NAME_SIZE + 1];
        // The return value is the number of characters consumed, by which p moves on to the next
        // item; 0 or less ends the loop.
        int used = qxStringToken_getTTokenExtN(item, p, TEXT(" \t"), TEXT(" \t"), nullptr, TEXT(";"), nullptr,
                                               TEXT("\""), CLIPBORDER_NAME_SIZE);
        if (used <= 0)
            break;
        p += used;
        comLog_message(false, 2, TEXT("Search for Feature: '%s'"), item);
        // An empty item ends the search, so in "A;;B" the feature B is not looked up.
        if (!item[0])
            break;
        QXLIB_SYMBOLOGYFEATURE* feature = feature_getByFullName(gSettings.featureForest, item, true, true);
        if (!feature)
        {
            // Provisional text: a later feature that yields borders, or the closing message after
            // the loop, overwrites it.
            putMessage(message, L"Scan border feature not found");
            continue;
        }
        anyFeature = true;
        if (collectBorders(array, feature, borderSheets, onlyInBorderSheets) == QX_SUCCESS)
        {
            WChar name[CLIPBORDER_NAME_SIZE + 1];
            qxTChar_towcs(name, item, CLIPBORDER_NAME_SIZE);
            if (array->count == 1)
                putMessage(message, L"Found scan border '%ls'", name);
            else
                putMessage(message, L"Found %d scan borders for '%ls'", array->count, name);
            return QX_SUCCESS;
        }
    }
    // anyFeature separates a list in which no name could be resolved from one whose features exist
    // but have no border elements.
    putMessage(message, anyFeature ? L"No scan border found" : L"Scan border feature not found");
    return QX_ERROR;
}

int clipBorder_freeClipArray(QXP_Clip_Array_Struct* array)
{
    return qxClip_freeClipArray(array);
}

/* ---- the entries ---- */

/* the element enlarged by the factor about the centroid of its path; unchanged when the
   centroid cannot be had */
static void enlarge(MSElementDescr** dscr, double factor)
{
    DPoint3d centroid;
    if (mdlMeasure_linearProperties(nullptr, &centroid, *dscr, CLIPBORDER_CENTROID_TOLERANCE) != SUCCESS)
        return;
    // The scale is built first and then anchored at the centroid, which keeps its place. With the
    // centroid at x = 100 and a factor of 1.1, a point at x = 110 moves to 111.
    Transform t;
    mdlTMatrix_getIdentity(&t);
    mdlTMatrix_scale(&t, &t, factor, factor, factor);
    mdlTMatrix_setOrigin(&t, &centroid);
    mdlElmdscr_transform(dscr, &t);
}

// Gives the file position of the top-level element that holds the id, because a border may be a
// component inside a cell or other complex element. 0 means not found, and readBorder relies on
// that.
static UInt32 outermostPosition(UInt64 id, DgnModelRefP model)
{
    ElementRefP ref = nullptr;
    if (qxElmRef_getFromIDAndModel(&ref, id, model) != QX_SUCCESS)
        return 0;
    return elementRef_getFilePos(elementRef_getOutermostParent(ref));
}

int clipBorder_addBorder(QXP_Clip_Array_Struct* array, const MSElementDescr* dscr, DgnModelRefP model,
                         QXLIB_SYMBOLOGYFEATURE* feature)
{
    if (!dscr)
        return QX_SUCCESS;
    // The entry is taken before its clip is built, so it counts as a found border even when no
    // shape could be made and its clip stays unset.
    QXP_Clip_Array_Entry* entry = qxClip_addEntry(array);
    if (!entry)
        return QX_SUCCESS;
    // There is no return between here and the call that turns the hook on again; a new early exit
    // in between would leave it off.
    mainUtility_setFenceHookEnabled(false);

    MSElementDescr* shape = nullptr;
    // Works on a copy, because scaling and flattening would otherwise alter the descriptor that
    // the caller passed as const.
    mdlElmdscr_duplicateSingle(&shape, dscr);
    double factor = gSettings.config.dBorderSheetsErrorScale;
    if (shape && factor != 1 && factor > 0)
        enlarge(&shape, factor);
    if (shape && (shape->el.hdr.dhdr.props & ELMPROP_3D))
    {
        MSElementDescr* flat = nullptr;
        // When the conversion fails, the 3-D shape is kept and used for the clip.
        if (mdlElmdscr_convertTo2D(&flat, shape, model) == SUCCESS)
        {
            mdlElmdscr_freeAll(&shape);
            shape = flat;
        }
    }
    if (shape)
        entry->clip = ClipVector::CreateFromElement(shape, model, nullptr, ClipVolumePass_Inside, nullptr, true);
    // The id comes from the original element, not the scaled copy, so that readBorder can find the
    // element in its model later.
    entry->elementId = mdlElement_getID(&dscr->el);
    entry->filePos = outermostPosition(entry->elementId, model);
    entry->modelRef = model;
    entry->feature = feature;

    mainUtility_setFenceHookEnabled(true);
    mdlElmdscr_freeAll(&shape);
    return QX_SUCCESS;
}

/* ---- tests against a clip ---- */

/* The entry's border element read from its model (*read holds what was read and is freed
   by the caller); null when it cannot be found or read. */
static MSElementDescr* readBorder(MSElementDescr** read, const QXP_Clip_Array_Entry& entry)
{
    *read = nullptr;
    UInt32 pos = outermostPosition(entry.elementId, entry.modelRef);
    if (!pos || !mdlElmdscr_readToMaster(read, pos, entry.modelRef, 0, nullptr) || !*read)
        return nullptr;
    // The result points into *read, so it must not be used once the caller has freed that
    // descriptor.
    return qxElm_findByIDInElmDescr(*read, entry.elementId);
}

/* the caller's reference, which the tests end */
static ClipVectorPtr takeClip(ClipVectorPtr* clip)
{
    if (!clip)
        return nullptr;
    // Moving the reference out and clearing the caller's pointer happens before the tests check
    // anything else, so *clip is null after them even when they return early.
    ClipVectorPtr held = std::move(*clip);
    *clip = nullptr;
    return held;
}

bool clipBorder_areElementsInsideClip(QXP_Clip_Array_Struct* array, ClipVectorPtr* clip, void*)
{
    ClipVectorPtr held = takeClip(clip);
    if (!held.IsValid() || !array)
        return false;
    // Keeps an array without a readable border from counting as inside merely because no corner
    // failed.
    bool anyRead = false;
    for (int i = 0; array->entries && i < array->count; ++i)
    {
        const QXP_Clip_Array_Entry& entry = array->entries[i];
        if (!entry.elementId)
            continue;
        MSElementDescr* read = nullptr;
        MSElementDescr* border = readBorder(&read, entry);
        DRange3d range;
        // The range is copied out before the descriptor is freed, which also lets the corner test
        // below return without any cleanup.
        bool readable = border && qxElm_getRange(border, &range, entry.modelRef, false) == QX_SUCCESS;
        mdlElmdscr_freeAll(&read);
        if (!readable)
            continue;
        anyRead = true;
        if (!held->PointInside(range.low) || !held->PointInside(range.high))
            return false;
    }
    return anyRead;
}

bool clipBorder_isPlotBoundaryInsideClip(QXP_Clip_Array_Struct* array, ClipVectorPtr* clip, DgnModelRefP model)
{
    ClipVectorPtr held = takeClip(clip);
    if (!held.IsValid() || !array)
        return false;
    bool inside = false;
    // The loop condition ends the search at the first border found inside.
    for (int i = 0; array->entries && i < array->count && !inside; ++i)
    {
        MSElementDescr* read = nullptr;
        MSElementDescr* border = readBorder(&read, array->entries[i]);
        /* clips test plan forms */
        MSElementDescr* flat = nullptr;
        if (border && (border->el.hdr.dhdr.props & ELMPROP_3D) &&
            mdlElmdscr_convertTo2D(&flat, border, array->entries[i].modelRef) == SUCCESS)
            border = flat;
        // border may point into either flat or read, so both are freed after this test and not
        // before.
        inside = border && qxClip_isElemInside(border, &held, false, nullptr, model);
        mdlElmdscr_freeAll(&flat);
        mdlElmdscr_freeAll(&read);
    }
    return inside;
}
