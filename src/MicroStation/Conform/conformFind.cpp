#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "comSymbRead.h"
#include "conformFind.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxElm.h"
#include "qxScan.h"
#include "qxSelect.h"
#include "qxTChar.h"
#include "scan.h"
#include "toolsFence.h"

#define FIND_MATCHED QX_ERROR   /* a callback's result that stops the host scan */
#define FIND_ABORTED MDLERR_SCANABORTED
#define FIND_CELLNAME_CHARS 512

/* the outermost position the find callback visited last; lives for the process */
static UInt32 lastVisitedPos;
/* the last find ended at the user's abort */
static bool findAborted;

bool conformFind_aborted() { return findAborted; }

int conformFind_setActiveSearchParams(ConformGetNextErrorS* context, DgnModelRefP model,
                                      QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_ELEMENTSYMBOLOGY* symbology,
                                      UInt32* resumePos, UInt32 endPos, UInt32* foundPos, UInt64 lastFoundId,
                                      UInt32 lastComponentOffset, bool ranges, bool useFence, bool,
                                      bool, bool selectionFilter, bool selectionInvert, bool completionBar,
                                      double tolerance, double errorScale)
{
    if (!context)
        return QX_ERROR;
    *context = ConformGetNextErrorS{};
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    context->firstGraphicPos = first;
    context->lastGraphicPos = last;
    context->scanPosition = resumePos;
    context->endPosition = endPos;
    context->foundPosition = foundPos;
    context->lastFoundId = lastFoundId;
    context->foundComponentOffset = lastComponentOffset;
    context->selectionFilter = selectionFilter;
    context->selectionInvert = selectionInvert;
    context->allowRanges = ranges;
    context->completionBar = completionBar;
    context->errorTolerance = tolerance;
    context->errorScale = errorScale;
    context->featureList = feature;
    context->symbology = symbology;
    if (useFence && mdlFence_isDefined())
        context->fenceClip = toolsFence_getClipByMode(gSettings.dialog.feature.iFenceMode);
    return QX_SUCCESS;
}

int conformFind_elmByFeature(ScanCriteria* iterator, UInt32* resumePos, DgnModelRefP model)
{
    if (!iterator)
        return 0;
    findAborted = false;
    if (resumePos && *resumePos)
    {
        UInt32 at = *resumePos;
        qxScan_initialiseAtFilePos(iterator, model, &at);
    }
    mdlSystem_extendedAbortEnable(true);
    mdlScanCriteria_setExtendedAbortTest(iterator, true);
    int st = mdlScanCriteria_scan(iterator, nullptr, nullptr, nullptr);
    mdlSystem_extendedAbortEnable(false);
    if (st == MDLERR_SCANABORTED)
        findAborted = true;
    return st == FIND_MATCHED ? BUFF_FULL : st;
}

/* ---- the find callback ---------------------------------------------------------------- */

namespace {

/* What the find does with an element of a type. */
struct TypeRule
{
    bool check = true;
    bool descend = true;
    bool orphanCell = false;   /* checked without the area tests */
};

TypeRule typeRule(const MSElementDescr* dscr)
{
    TypeRule rule;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    switch (mdlElement_getType(&dscr->el))
    {
    case CELL_HEADER_ELM:
    case SHAREDCELL_DEF_ELM:
    {
        bool isCell = mdlElement_getType(&dscr->el) == CELL_HEADER_ELM;
        MSWChar name[FIND_CELLNAME_CHARS] = L"";
        mdlCell_extractName(name, FIND_CELLNAME_CHARS, &dscr->el);
        if (!name[0])
        {
            rule.orphanCell = true;
            break;
        }
        if ((isCell && !config.bCheckCells) || (!isCell && !config.bCheckSharedCellDef))
            return {false, false, false};
        rule.descend = config.bAllowUnknownConformingCells || config.bCheckCellComponents;
        break;
    }
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM:
    case TEXT_NODE_ELM:
        rule.descend = config.bCheckComplexComponents != 0;
        break;
    case 18: case 19: case 23: case 24: case 27: case 105:
        rule.descend = false;
        break;
    default:
        break;
    }
    return rule;
}

/* The outermost element's position and the walk-order offset of the element inside it. */
struct Where
{
    UInt32 topPos = 0;
    UInt32 offset = 0;
};

bool isCandidate(const ConformGetNextErrorS* ctx, UInt64 id, const Where& where)
{
    /* resumed at the element found last: what lies before its found component was seen */
    bool sameOuter = ctx->lastFoundId && ctx->scanPosition && where.topPos == *ctx->scanPosition;
    if (sameOuter && where.offset < ctx->foundComponentOffset)
        return false;
    return ctx->includeLastFound || id != ctx->lastFoundId;
}

bool insideArea(ConformGetNextErrorS* ctx, MSElementDescr* dscr, const Where& where, DgnModelRefP model)
{
    if (ctx->fenceClip.IsValid())
    {
        if (mdlElement_getType(&dscr->el) == SHAREDCELL_DEF_ELM)
            return false;
        if (!qxClip_isElemInside(dscr, &ctx->fenceClip, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) != 0, nullptr, model))
            return false;
    }
    if (ctx->selectionFilter && qxSelect_isElementSelected(where.topPos, model) == ctx->selectionInvert)
        return false;
    return true;
}

void reportProgress(ConformGetNextErrorS* ctx, UInt32 position)
{
    static unsigned shown;
    if (!ctx->completionBar || !qxDialog_statusGetCompletionBarDBSP())
        return;
    UInt32 end = ctx->endPosition ? ctx->endPosition : ctx->lastGraphicPos;
    unsigned percent = qxDgnFile_getFilePercProgress(position, ctx->firstGraphicPos, end);
    if (percent == shown)
        return;
    shown = percent;
    qxDialog_statusUpdateCompletionBar(nullptr, int(percent));
    mdlSystem_pumpMessages();
}

/* Reads, types and matches one element: true on a match (counted). */
bool matches(ConformGetNextErrorS* ctx, MSElementDescr* dscr, UInt32 filePos, DgnModelRefP model)
{
    QXLIB_SYMBOLOGYFEATURE* feature = ctx->featureList;
    if (!feature_canMatchElementType(feature, mdlElement_getType(&dscr->el)))
        return false;
    static QXLIB_ELEMENTSYMBOLOGY own;
    QXLIB_ELEMENTSYMBOLOGY* sym = ctx->symbology ? ctx->symbology : &own;
    std::memset(sym, 0, sizeof *sym);
    if (qxSymb_readFromElement(dscr, &dscr->el, filePos, model, sym) != QX_SUCCESS)
        return false;
    bool linear = gSettings.config.bCheckShapesAsLinear != 0;
    if (!feature_typesAreCompatible(feature->dialog.iType, feature_getFeatureTypeBySym(sym), linear))
        return false;
    ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_SCANNED];
    double scale = 1.0;
    const wchar_t* scales = nullptr;
    comSymb_getActiveScale(&scale, &scales);
    if (!feature_matchBySymbology(feature, sym, ctx->allowRanges, gSettings.dialog.tools.drawingScale.UseScale,
                                  scale, ctx->errorTolerance, ctx->errorScale, scales != nullptr, scales, nullptr,
                                  nullptr, model))
        return false;
    ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_FOUND];
    return true;
}

void found(ConformGetNextErrorS* ctx, UInt64 id, const Where& where)
{
    ctx->unmatchedElementId = id;
    ctx->lastFoundId = id;
    ctx->foundComponentOffset = where.offset;
    if (ctx->foundPosition)
        *ctx->foundPosition = where.topPos;
    if (ctx->scanPosition)
        *ctx->scanPosition = where.topPos;
}

/* The element and its following siblings, depth first; FIND_MATCHED on a match. */
int visitChain(ConformGetNextErrorS* ctx, MSElementDescr* chain, UInt32 topPos, DgnModelRefP model)
{
    for (MSElementDescr* dscr = chain; dscr; dscr = dscr->h.next)
    {
        if (mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), gSettings.graphicsMode))
        {
            findAborted = true;
            return FIND_ABORTED;
        }
        bool component = dscr->h.myHeader != nullptr;
        if (!component)
        {
            ctx->outerHeader = dscr->h.isHeader ? dscr : nullptr;
            lastVisitedPos = topPos;
        }
        Where where{topPos, 0};
        if (component && ctx->outerHeader)
        {
            int offset = qxElmdscr_componentOffset(ctx->outerHeader, dscr, model);
            where.offset = offset > 0 ? UInt32(offset) : 0;
        }
        UInt64 id = mdlElement_getID(&dscr->el);
        bool candidate = isCandidate(ctx, id, where);
        TypeRule rule = typeRule(dscr);
        if (candidate)
            reportProgress(ctx, topPos);
        if ((dscr->el.ehdr.flags & ELMHDR_GRAPHIC) && (dscr->el.hdr.dhdr.props & ELMPROP_INVISIBLE))
            continue;
        if (!rule.orphanCell && !insideArea(ctx, dscr, where, model))
            continue;
        if (candidate && rule.check && matches(ctx, dscr, component ? 0 : topPos, model))
        {
            found(ctx, id, where);
            return FIND_MATCHED;
        }
        if (!dscr->h.isHeader || !rule.descend)
            continue;
        if (candidate)
        {
            /* a header that did not match: its components one by one */
            ctx->unmatchedElementId = 0;
            qxElm_modifyElementDescrV(&dscr->h.firstElem, model, 0, conformFind_componentCallback, ctx, topPos);
            if (ctx->unmatchedElementId)
            {
                found(ctx, ctx->unmatchedElementId, where);
                MSElementDescr* hit = qxElm_findByIDInElmDescr(ctx->outerHeader, ctx->lastFoundId);
                int offset = hit ? qxElmdscr_componentOffset(ctx->outerHeader, hit, model) : 0;
                ctx->foundComponentOffset = offset > 0 ? UInt32(offset) : 0;
                return FIND_MATCHED;
            }
            continue;
        }
        if (int st = visitChain(ctx, dscr->h.firstElem, topPos, model))
            return st;
    }
    return 0;
}

} // namespace

int conformFind_componentCallback(MSElementDescr* dscr, DgnModelRefP model, MSElementDescr*, va_list args)
{
    ConformGetNextErrorS* ctx = va_arg(args, ConformGetNextErrorS*);
    UInt32 topPos = va_arg(args, UInt32);
    if (!ctx || !dscr)
        return 0;
    UInt64 id = mdlElement_getID(&dscr->el);
    if (!ctx->includeLastFound && id == ctx->lastFoundId)
        return 0;
    if ((dscr->el.ehdr.flags & ELMHDR_GRAPHIC) && (dscr->el.hdr.dhdr.props & ELMPROP_INVISIBLE))
        return 0;
    if (!insideArea(ctx, dscr, Where{topPos, 0}, model) || !matches(ctx, dscr, 0, model))
        return 0;
    ctx->unmatchedElementId = id;
    return FIND_MATCHED;
}

int conformFind_scanCallbackFunc(MSElementDescr* dscr, void* userData, ScanCriteria*)
{
    ConformGetNextErrorS* ctx = static_cast<ConformGetNextErrorS*>(userData);
    if (!ctx || !dscr || !ctx->featureList)
        return 0;
    UInt32 topPos = dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : 0;
    int st = visitChain(ctx, dscr, topPos, dscr->h.dgnModelRef);
    ctx->outerHeader = nullptr;
    return st;
}

/* ---- find by feature -------------------------------------------------------------------- */

std::wstring conformFind_wideOfField(const char* field, size_t bytes)
{
    std::vector<TChar> text(bytes + 1);
    qxData_textFromCp1252Field(text.data(), text.size(), field, bytes);
    std::wstring out(text.size(), L'\0');
    out.resize(qxTChar_towcs(out.data(), text.data(), out.size() - 1));
    return out;
}

/* A level range of numbers ("1-5,7"), which names no level. */
static bool isNumericRange(const char* range)
{
    for (const char* c = range; *c; ++c)
        if (!std::strchr("0123456789-, ", *c))
            return false;
    return true;
}

std::wstring conformFind_levelFilter(const QXLIB_SYMBOLOGYFEATURE* feature, bool ranges)
{
    const QXLIB_SYMBOLOGYDIALOG& settings = feature->dialog;
    if (ranges && settings.checks.iLevelRange && settings.cLevelRangeA[0])
        /* a numeric range is left to the match itself */
        return isNumericRange(settings.cLevelRangeA)
                   ? std::wstring()
                   : conformFind_wideOfField(settings.cLevelRangeA, sizeof settings.cLevelRangeA);
    if (settings.checks.iLevel == 1)
        return conformFind_wideOfField(settings.required.cLevelNameA, sizeof settings.required.cLevelNameA);
    return std::wstring();
}

UInt64 conformFind_byFeature(QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_ELEMENTSYMBOLOGY* symbology, DgnModelRefP model,
                             UInt32* resumePos, UInt32 endPos, UInt32* currentPos, UInt32*, UInt64* lastFoundId,
                             UInt32* componentOffset, bool ranges, bool useFence, bool refBoundary, bool border,
                             bool selectionFilter, bool selectionInvert, bool completionBar, bool includeLastFound,
                             double tolerance, double errorScale)
{
    if (!feature || (feature->iFlags & QXFEATURE_FLAG_Group))
        return 0;
    std::wstring levels = conformFind_levelFilter(feature, ranges);
    scan_setGlobalDialog(feature);
    ConformGetNextErrorS ctx{};
    conformFind_setActiveSearchParams(&ctx, model, feature, symbology, resumePos, endPos, currentPos,
                                      lastFoundId ? *lastFoundId : 0, componentOffset ? *componentOffset : 0, ranges,
                                      useFence, refBoundary, border, selectionFilter, selectionInvert, completionBar,
                                      tolerance, errorScale);
    ctx.includeLastFound = includeLastFound;
    std::wstring ignored = scan_ignoredLevelNames();
    ScanCriteria* iterator = qxScan_createScanElmDSPIterator(
        model, nullptr, levels.c_str(), ignored.c_str(), nullptr, 0, scan_setByGlobalDialog,
        QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), false, conformFind_scanCallbackFunc, &ctx);
    UInt64 foundId = 0;
    if (iterator && conformFind_elmByFeature(iterator, resumePos, model) == BUFF_FULL)
    {
        foundId = ctx.unmatchedElementId;
        if (lastFoundId)
            *lastFoundId = ctx.lastFoundId;
        if (componentOffset)
            *componentOffset = ctx.foundComponentOffset;
    }
    qxScan_destroyScanItem(&iterator);
    ctx.fenceClip = nullptr;
    qxClip_freeClipArray(&ctx.clipArray);
    return foundId;
}
