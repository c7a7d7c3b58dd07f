/*
 * Finds the elements of a model that match one given feature, by two routes. conformFind_byFeature
 * runs a single scan on the caller's own position variables, while conformFind_bySelection takes
 * its feature from the caller, the selected feature or a View Report row, keeps its place in
 * gSettings.conformRun.position and can show the hit. Both pass a ConformGetNextErrorS to
 * conformFind_scanCallbackFunc, whose depth-first walk filters, reads and matches elements and
 * stops the host scan at the first match. A search resumes from three values that belong together:
 * the outermost element's file position, the id found last and the component offset inside that
 * outermost element.
 */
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
#include <cwctype>
#include <memory>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "errorMsg.h"
#include "mdlHeap.h"
#include "featureCreate.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureText.h"
#include "mdlInput.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "qxConfig.h"
#include "qxDialogMsgBox.h"
#include "qxFileSearch.h"
#include "toolsDrawingScale.h"
#include "viewRep.h"

#define FIND_MATCHED QX_ERROR   /* a callback's result that stops the host scan */
// Differs from FIND_MATCHED so that conformFind_elmByFeature does not take an abort for a match.
#define FIND_ABORTED MDLERR_SCANABORTED
#define FIND_CELLNAME_CHARS 512

/* the outermost position the find callback visited last; lives for the process */
static UInt32 lastVisitedPos;
/* the percentage the find reported last; a new search reports again from its start */
static int shownPercent = -1;
/* The find by feature under way that tells its progress in the Conform dialog's message;
   the other scans through the find callback (the cell walks of the model-wide checks) leave
   that message alone. */
static const ConformGetNextErrorS* progressInMessage;
/* the last find ended at the user's abort */
static bool findAborted;

// Tells an abort from a search that ran to its end, since both give the caller no element. Holds
// until the next conformFind_elmByFeature, which clears it at its start.
bool conformFind_aborted() { return findAborted; }

// Prepares the context for one scan. It overwrites the whole context, so whatever the caller sets
// besides these arguments, such as includeLastFound, must be set afterwards. QX_ERROR only for a
// null context. The two unnamed flags have no effect here.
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
    // The graphic range of the model is the scale for the progress percentage; lastGraphicPos
    // stands in when endPos is 0.
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    context->firstGraphicPos = first;
    context->lastGraphicPos = last;
    // Kept as a pointer: isCandidate compares against the value during the scan and found() writes
    // the new position through it. The caller's variable must therefore live as long as the scan.
    // The same holds for foundPos.
    context->scanPosition = resumePos;
    context->endPosition = endPos;
    context->foundPosition = foundPos;
    context->lastFoundId = lastFoundId;
    context->foundComponentOffset = lastComponentOffset;
    context->selectionFilter = selectionFilter;
    context->selectionInvert = selectionInvert;
    context->allowRanges = ranges;
    context->completionBar = completionBar;
    shownPercent = -1;
    context->errorTolerance = tolerance;
    context->errorScale = errorScale;
    context->featureList = feature;
    context->symbology = symbology;
    // Without a defined fence the clip stays invalid and insideArea lets the whole model through,
    // even when useFence is set.
    if (useFence && mdlFence_isDefined())
        context->fenceClip = toolsFence_getClipByMode(gSettings.dialog.feature.iFenceMode);
    return QX_SUCCESS;
}

// Runs the prepared iterator to its next stop. BUFF_FULL means the callback stopped at a match;
// other results are passed on as the host scan gave them. A null iterator counts as nothing found.
int conformFind_elmByFeature(ScanCriteria* iterator, UInt32* resumePos, DgnModelRefP model)
{
    if (!iterator)
        return 0;
    findAborted = false;
    if (resumePos && *resumePos)
    {
        // The scan gets a copy, because isCandidate still needs the caller's resume position
        // unchanged while the elements are visited.
        UInt32 at = *resumePos;
        qxScan_initialiseAtFilePos(iterator, model, &at);
    }
    // The extended abort is switched on just for the duration of the scan and must be switched off
    // again on the way out, whatever the scan's result.
    mdlSystem_extendedAbortEnable(true);
    mdlScanCriteria_setExtendedAbortTest(iterator, true);
    int st = mdlScanCriteria_scan(iterator, nullptr, nullptr, nullptr);
    mdlSystem_extendedAbortEnable(false);
    if (st == MDLERR_SCANABORTED)
        findAborted = true;
    // FIND_MATCHED has the value of QX_ERROR, so it is translated here; callers can then test for
    // a match without mistaking it for a failure.
    return st == FIND_MATCHED ? BUFF_FULL : st;
}

/* ---- the find callback ---------------------------------------------------------------- */

namespace {

/* What the find does with an element of a type. */
struct TypeRule
{
    // False leaves the element itself unmatched; the descend flag decides separately about its
    // components.
    bool check = true;
    bool descend = true;
    bool orphanCell = false;   /* checked without the area tests */
};

// Derives from the element's type and the configuration whether the element is matched itself and
// whether its components are visited. Types without a case keep the defaults: matched and, if a
// header, descended into.
TypeRule typeRule(const MSElementDescr* dscr)
{
    TypeRule rule;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    switch (mdlElement_getType(&dscr->el))
    {
    case CELL_HEADER_ELM:
    case SHAREDCELL_DEF_ELM:
    {
        // Ordinary cells and shared cell definitions share this branch but obey different
        // switches, bCheckCells and bCheckSharedCellDef.
        bool isCell = mdlElement_getType(&dscr->el) == CELL_HEADER_ELM;
        MSWChar name[FIND_CELLNAME_CHARS] = L"";
        mdlCell_extractName(name, FIND_CELLNAME_CHARS, &dscr->el);
        // A cell without a name is matched and descended into whatever the cell switches say,
        // because this test comes before them.
        if (!name[0])
        {
            rule.orphanCell = true;
            break;
        }
        // A named cell whose kind is switched off is passed over with all it contains: neither it
        // nor its components are matched.
        if ((isCell && !config.bCheckCells) || (!isCell && !config.bCheckSharedCellDef))
            return {false, false, false};
        // One of the two settings is enough to open the cell. With both off, a named cell is
        // matched as a whole and its components are left out.
        rule.descend = config.bAllowUnknownConformingCells || config.bCheckCellComponents;
        break;
    }
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM:
    case TEXT_NODE_ELM:
        rule.descend = config.bCheckComplexComponents != 0;
        break;
    // Elements of these types are matched as a whole; their components are not visited.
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
    // For an outermost element the offset stays 0; for a component topPos is still the position of
    // the outermost element, as the component is addressed by its offset within it.
    UInt32 topPos = 0;
    UInt32 offset = 0;
};

// Says whether the element lies past the point where the last find stopped. Example: the last hit
// was the component at offset 5 of the outer element at the resume position. Offsets 0 to 4 are
// refused by the offset test, 5 by its id, and 6 is the first candidate. With includeLastFound
// set, 5 qualifies again.
bool isCandidate(const ConformGetNextErrorS* ctx, UInt64 id, const Where& where)
{
    /* resumed at the element found last: what lies before its found component was seen */
    bool sameOuter = ctx->lastFoundId && ctx->scanPosition && where.topPos == *ctx->scanPosition;
    // Offsets can only be compared within the same outermost element; in a later one even offset 0
    // is new.
    if (sameOuter && where.offset < ctx->foundComponentOffset)
        return false;
    return ctx->includeLastFound || id != ctx->lastFoundId;
}

// Applies the fence and the selection filter. A header refused here takes its components with it,
// since visitChain goes on to the next sibling.
bool insideArea(ConformGetNextErrorS* ctx, MSElementDescr* dscr, const Where& where, DgnModelRefP model)
{
    if (ctx->fenceClip.IsValid())
    {
        // While a fence is in use, a shared cell definition is never a hit.
        if (mdlElement_getType(&dscr->el) == SHAREDCELL_DEF_ELM)
            return false;
        // With the fence's overlap flag set in the tcb, the clip test is asked to accept elements
        // that are partly inside.
        if (!qxClip_isElemInside(dscr, &ctx->fenceClip, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) != 0, nullptr, model))
            return false;
    }
    // The selection is looked up by the outermost position, so a component counts as selected when
    // its outermost element is. Equality is the reason to refuse: with invert false an unselected
    // element gives false == false and is dropped; with invert true a selected one gives true ==
    // true and is dropped.
    if (ctx->selectionFilter && qxSelect_isElementSelected(where.topPos, model) == ctx->selectionInvert)
        return false;
    return true;
}

/* In the completion bar when the caller keeps one, else in the Conform dialog's message. */
void reportProgress(ConformGetNextErrorS* ctx, UInt32 position)
{
    // With a completion bar, progress needs that bar to be open; without one, only the context
    // registered by conformFind_byFeature may write to the dialog's message.
    if (ctx->completionBar ? !qxDialog_statusGetCompletionBarDBSP() : ctx != progressInMessage)
        return;
    UInt32 end = ctx->endPosition ? ctx->endPosition : ctx->lastGraphicPos;
    const int percent = int(qxDgnFile_getFilePercProgress(position, ctx->firstGraphicPos, end));
    // Only a changed percentage is shown, so the many elements that fall within one percent cost
    // no redraw.
    if (percent == shownPercent)
        return;
    shownPercent = percent;
    if (ctx->completionBar)
        qxDialog_statusUpdateCompletionBar(nullptr, percent);
    else
    {
        wchar_t text[64];
        std::swprintf(text, sizeof text / sizeof text[0], L"Changing all matching elements... %d%%", percent);
        conformDialog_displayMLText(text);
    }
    // Lets the host handle waiting messages, so that the new text or bar can be painted while the
    // scan is running.
    mdlSystem_pumpMessages();
}

/* Reads, types and matches one element: true on a match (counted). */
bool matches(ConformGetNextErrorS* ctx, MSElementDescr* dscr, UInt32 filePos, DgnModelRefP model)
{
    QXLIB_SYMBOLOGYFEATURE* feature = ctx->featureList;
    // The element type is tested first, because it needs no symbology to be read and rules out
    // elements that cannot match.
    if (!feature_canMatchElementType(feature, mdlElement_getType(&dscr->el)))
        return false;
    // Scratch storage for searches whose caller wants no symbology. It is static, so its content
    // holds only until the next call overwrites it.
    static QXLIB_ELEMENTSYMBOLOGY own;
    QXLIB_ELEMENTSYMBOLOGY* sym = ctx->symbology ? ctx->symbology : &own;
    // Cleared for each element, so that no value read from the one before can take part in the
    // match.
    std::memset(sym, 0, sizeof *sym);
    if (qxSymb_readFromElement(dscr, &dscr->el, filePos, model, sym) != QX_SUCCESS)
        return false;
    bool linear = gSettings.config.bCheckShapesAsLinear != 0;
    if (!feature_typesAreCompatible(feature->dialog.iType, feature_getFeatureTypeBySym(sym), linear))
        return false;
    // Counted only after the type tests, so the scanned figure covers elements of a fitting type,
    // not everything the walk visits.
    ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_SCANNED];
    // The scale is 1.0 and the scale list null unless comSymb_getActiveScale fills them; the match
    // is told of a list only when there is one.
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

// Records a hit. The resume position becomes the outermost element itself, not the one after it,
// so the next search enters the same element again and isCandidate leaves out what was already
// seen.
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
    // For every element the order is: abort, place, candidate test, invisibility, area, match,
    // components. The element itself is matched before its components, so a matching header is
    // reported before anything inside it.
    for (MSElementDescr* dscr = chain; dscr; dscr = dscr->h.next)
    {
        if (mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), gSettings.graphicsMode))
        {
            findAborted = true;
            return FIND_ABORTED;
        }
        // Only elements without a header of their own set outerHeader. Nested chains keep the
        // outermost one, which component offsets are counted from.
        bool component = dscr->h.myHeader != nullptr;
        if (!component)
        {
            ctx->outerHeader = dscr->h.isHeader ? dscr : nullptr;
            lastVisitedPos = topPos;
        }
        Where where{topPos, 0};
        if (component && ctx->outerHeader)
        {
            // An offset of zero or below is stored as 0, because the field is unsigned and a
            // negative value would turn into a very large offset.
            int offset = qxElmdscr_componentOffset(ctx->outerHeader, dscr, model);
            where.offset = offset > 0 ? UInt32(offset) : 0;
        }
        UInt64 id = mdlElement_getID(&dscr->el);
        bool candidate = isCandidate(ctx, id, where);
        // An element that is no candidate still goes through the rule and area tests, because one
        // of its components may be the place where the search has to go on.
        TypeRule rule = typeRule(dscr);
        if (candidate)
            reportProgress(ctx, topPos);
        // Only for elements with the graphic flag is the invisible property looked at. An
        // invisible header is skipped together with its components.
        if ((dscr->el.ehdr.flags & ELMHDR_GRAPHIC) && (dscr->el.hdr.dhdr.props & ELMPROP_INVISIBLE))
            continue;
        // A cell without a name has no area test of its own; the components inside it are still
        // tested one by one.
        if (!rule.orphanCell && !insideArea(ctx, dscr, where, model))
            continue;
        // A component is passed with file position 0, since the position at hand belongs to its
        // outermost element.
        if (candidate && rule.check && matches(ctx, dscr, component ? 0 : topPos, model))
        {
            found(ctx, id, where);
            return FIND_MATCHED;
        }
        if (!dscr->h.isHeader || !rule.descend)
            continue;
        // A candidate header lies at or past the resume point, so everything inside it does too
        // and no offset filter is needed. The components then go to conformFind_componentCallback,
        // which reports a hit through unmatchedElementId; that field is cleared first so that an
        // older id is not taken for a new hit.
        if (candidate)
        {
            /* a header that did not match: its components one by one */
            ctx->unmatchedElementId = 0;
            qxElm_modifyElementDescrV(&dscr->h.firstElem, model, 0, conformFind_componentCallback, ctx, topPos);
            if (ctx->unmatchedElementId)
            {
                // This first stores the header's offset; the lines below replace it with the
                // offset of the component that matched. Without that, the next search would take
                // components between the header and the hit for new ones.
                found(ctx, ctx->unmatchedElementId, where);
                MSElementDescr* hit = qxElm_findByIDInElmDescr(ctx->outerHeader, ctx->lastFoundId);
                int offset = hit ? qxElmdscr_componentOffset(ctx->outerHeader, hit, model) : 0;
                ctx->foundComponentOffset = offset > 0 ? UInt32(offset) : 0;
                return FIND_MATCHED;
            }
            // The components have just been walked by the callback, so the recursion below must
            // not visit them again.
            continue;
        }
        // A header that is no candidate is entered by recursion, where each component gets its own
        // offset test. This is how a search resumed inside a complex element goes on behind its
        // last hit.
        if (int st = visitChain(ctx, dscr->h.firstElem, topPos, model))
            return st;
    }
    return 0;
}

} // namespace

// Matches one component for visitChain. The extra arguments must be read in the order in which
// visitChain passes them, the context and then the outermost position; a change to one side needs
// the same change to the other.
int conformFind_componentCallback(MSElementDescr* dscr, DgnModelRefP model, MSElementDescr*, va_list args)
{
    ConformGetNextErrorS* ctx = va_arg(args, ConformGetNextErrorS*);
    UInt32 topPos = va_arg(args, UInt32);
    if (!ctx || !dscr)
        return 0;
    UInt64 id = mdlElement_getID(&dscr->el);
    // The id is the only resume test here, because visitChain uses this callback just for headers
    // that passed the offset test.
    if (!ctx->includeLastFound && id == ctx->lastFoundId)
        return 0;
    if ((dscr->el.ehdr.flags & ELMHDR_GRAPHIC) && (dscr->el.hdr.dhdr.props & ELMPROP_INVISIBLE))
        return 0;
    if (!insideArea(ctx, dscr, Where{topPos, 0}, model) || !matches(ctx, dscr, 0, model))
        return 0;
    // Sets the id alone. The caller knows the outer header and completes the record with position
    // and offset through found().
    ctx->unmatchedElementId = id;
    return FIND_MATCHED;
}

// Entry from the host scan. FIND_MATCHED from the walk ends the scan, 0 lets it go on to the next
// element; without a context, descriptor or feature the element is passed over.
int conformFind_scanCallbackFunc(MSElementDescr* dscr, void* userData, ScanCriteria*)
{
    ConformGetNextErrorS* ctx = static_cast<ConformGetNextErrorS*>(userData);
    if (!ctx || !dscr || !ctx->featureList)
        return 0;
    // All that the walk finds below this descriptor is recorded under this one file position; it
    // is 0 when the descriptor has no element reference.
    UInt32 topPos = dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : 0;
    int st = visitChain(ctx, dscr, topPos, dscr->h.dgnModelRef);
    // The header pointer leads into this call's descriptor, so it must not be left in the context
    // after the call.
    ctx->outerHeader = nullptr;
    return st;
}

/* ---- find by feature -------------------------------------------------------------------- */

std::wstring conformFind_wideOfField(const char* field, size_t bytes)
{
    // One character more than the field holds, which leaves room for a terminator when the field
    // is filled to its last byte.
    std::vector<TChar> text(bytes + 1);
    qxData_textFromCp1252Field(text.data(), text.size(), field, bytes);
    std::wstring out(text.size(), L'\0');
    out.resize(qxTChar_towcs(out.data(), text.data(), out.size() - 1));
    return out;
}

/* A level range of numbers ("1-5,7"), which names no level. */
static bool isNumericRange(const char* range)
{
    // Example: "1-5, 7" passes character by character and is numeric, while "A1-A5" fails at its
    // first letter. An empty text would pass as well; the caller rules that out beforehand.
    for (const char* c = range; *c; ++c)
        if (!std::strchr("0123456789-, ", *c))
            return false;
    return true;
}

// Gives the level names to filter the scan by. A range, when ranges are allowed and the feature
// checks one, takes precedence over a required level name. A range such as "1-5,7" gives an empty
// result, while one that holds names is returned as text.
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

// Finds the next element that matches the feature and returns its id, or 0 for none, an abort, a
// null feature or a group. On a match the resume position, last id and component offset are
// updated together, so passing the same variables again continues the search. Without a match the
// last id and the offset keep their values.
UInt64 conformFind_byFeature(QXLIB_SYMBOLOGYFEATURE* feature, QXLIB_ELEMENTSYMBOLOGY* symbology, DgnModelRefP model,
                             UInt32* resumePos, UInt32 endPos, UInt32* currentPos, UInt32*, UInt64* lastFoundId,
                             UInt32* componentOffset, bool ranges, bool useFence, bool refBoundary, bool border,
                             bool selectionFilter, bool selectionInvert, bool completionBar, bool includeLastFound,
                             double tolerance, double errorScale)
{
    if (!feature || (feature->iFlags & QXFEATURE_FLAG_Group))
        return 0;
    std::wstring levels = conformFind_levelFilter(feature, ranges);
    // The iterator is created with scan_setByGlobalDialog, which works on this global feature, so
    // it has to be set before the iterator is.
    scan_setGlobalDialog(feature);
    ConformGetNextErrorS ctx{};
    conformFind_setActiveSearchParams(&ctx, model, feature, symbology, resumePos, endPos, currentPos,
                                      lastFoundId ? *lastFoundId : 0, componentOffset ? *componentOffset : 0, ranges,
                                      useFence, refBoundary, border, selectionFilter, selectionInvert, completionBar,
                                      tolerance, errorScale);
    // Must follow the call above, which resets the whole context.
    ctx.includeLastFound = includeLastFound;
    std::wstring ignored = scan_ignoredLevelNames();
    ScanCriteria* iterator = qxScan_createScanElmDSPIterator(
        model, nullptr, levels.c_str(), ignored.c_str(), nullptr, 0, scan_setByGlobalDialog,
        QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), false, conformFind_scanCallbackFunc, &ctx);
    UInt64 foundId = 0;
    // Registers this context as the one allowed to write to the dialog's message. It is the
    // address of a local variable, so it is withdrawn straight after the scan.
    progressInMessage = completionBar ? nullptr : &ctx;
    const int scanned = iterator ? conformFind_elmByFeature(iterator, resumePos, model) : 0;
    progressInMessage = nullptr;
    if (scanned == BUFF_FULL)
    {
        foundId = ctx.unmatchedElementId;
        if (lastFoundId)
            *lastFoundId = ctx.lastFoundId;
        if (componentOffset)
            *componentOffset = ctx.foundComponentOffset;
    }
    // The iterator holds a pointer to the local context and goes first; the context's clips are
    // released after it.
    qxScan_destroyScanItem(&iterator);
    ctx.fenceClip = nullptr;
    qxClip_freeClipArray(&ctx.clipArray);
    return foundId;
}

/* ---- find by selection ------------------------------------------------------------------- */

#define FIND_REPORT_DIALOG      36   /* the View Report dialog shows a report row's element */
// Size of each of the row's text buffers. viewRep_getSelectedFromReport is called without a size
// argument, so this value must not be made smaller than what that function writes.
#define FIND_ROW_TEXT_CHARS     1024
#define FIND_DESCRIPTION_CHARS  1023
#define FIND_CMD_REPORT_OPTIONS 0x0316060500000000ULL

namespace {

/* The View Report row a find was handed. */
struct ReportRow
{
    // True once a row was read. The symbology is then either a loaded feature in feature or, with
    // hasSymbology, the copy in record; with neither, the row is only shown.
    bool                    taken = false;
    QXLIB_SYMBOLOGYFEATURE* feature = nullptr;
    QXLIB_SYMBOLOGYFEATURE  record{};
    int                     filePos = 0;
    Int64                   elementId = 0;
    wchar_t                 errorText[FIND_ROW_TEXT_CHARS] = L"";
    wchar_t                 designFile[FIND_ROW_TEXT_CHARS] = L"";
    wchar_t                 model[FIND_ROW_TEXT_CHARS] = L"";
    wchar_t                 reference[FIND_ROW_TEXT_CHARS] = L"";
    bool                    hasSymbology = false, symbologyGiven = false, fromColumns = false;
};

/* The arguments of one find by selection, as the caller gave them. */
struct SelectionFind
{
    // The fields are filled by position in conformFind_bySelection, so their order has to stay the
    // same as in the list there.
    UInt32                  startPos, endPos;
    UInt64*                 lastFoundId;
    UInt32*                 componentOffset;
    bool                    ranges, useFence, refBoundary, border, selectionFilter, selectionInvert;
    bool                    selectedFeature, selectedFeatureToo, fromReport, interactive;
    bool*                   foundFromReport;
    bool                    progress;
    int*                    reportRow;
    QXLIB_SYMBOLOGYFEATURE* feature;
    double                  tolerance, errorScale;
    bool                    skipConforming, includeLastFound;
};

std::wstring wideOf(const char* text) { return conformFind_wideOfField(text, std::strlen(text)); }

std::wstring describeLines(const QXLIB_SYMBOLOGYDIALOG& settings)
{
    wchar_t* text = nullptr;
    // The text is allocated by the callee and released through dlmSystem_mdlFree, after it was
    // copied into the string.
    featureText_getFullDescription(&text, &settings, L"\n", 0, false, true, 0, false, false, false);
    std::wstring out = text ? text : L"";
    dlmSystem_mdlFree(text);
    return out;
}

void messageCentre(const std::wstring& brief)
{
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Info, brief.c_str(), nullptr, false);
}

/* The loaded feature the symbology matches, or null. */
QXLIB_SYMBOLOGYFEATURE* loadedMatch(const QXLIB_ELEMENTSYMBOLOGY& sym, const SelectionFind& find, DgnModelRefP model)
{
    // Uses the tolerance and error scale of the find itself, so for a report row it works with the
    // values findBySelection put in their place.
    return comSymb_findMatchingFeatureAtScale(gSettings.featureForest, &sym, find.ranges, find.tolerance,
                                              find.errorScale, model);
}

bool readSymbology(MSElementDescr* dscr, UInt32 filePos, DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* sym)
{
    std::memset(sym, 0, sizeof *sym);
    return qxSymb_readFromElement(dscr, &dscr->el, filePos, model, sym) == QX_SUCCESS;
}

std::vector<TChar> tcharOf(const std::wstring& text)
{
    // Allows for four TChar units per wide character plus the terminator.
    std::vector<TChar> out(text.size() * 4 + 1, 0);
    qxTChar_fromwcs(out.data(), text.c_str(), out.size() - 1);
    return out;
}

std::wstring wideOfT(const TChar* text)
{
    std::wstring out(qxTChar_strlen(text) + 1, L'\0');
    out.resize(qxTChar_towcs(out.data(), text, out.size() - 1));
    return out;
}

bool fileExists(const std::wstring& path) { return qxFile_exists(tcharOf(path).data()); }

/* A row's design file as it lies on disk: a shortened path ("...") is searched for, a
   relative one is looked for under MS_DEF, then _DGNDIR. False when none is found. */
bool locateDesignFile(std::wstring* file)
{
    // The path is changed only when the file turns up somewhere else; on failure the caller still
    // has the text it passed in and can show it in a message.
    if (fileExists(*file))
        return true;
    if (file->find(L"...") != std::wstring::npos)
    {
        std::vector<TChar> found(MAXFILELENGTH + 1, 0);
        // A shortened path is settled here for good: when the search fails, the folders below are
        // not tried.
        if (qxFile_findByCompactedPath(found.data(), tcharOf(*file).data()) != QX_SUCCESS || !qxFile_exists(found.data()))
            return false;
        *file = wideOfT(found.data());
        return true;
    }
    for (const TChar* variable : {TEXT("MS_DEF"), TEXT("_DGNDIR")})
    {
        std::vector<TChar> folder(MAXFILELENGTH + 1, 0);
        // An unset or empty variable is skipped. This also guarantees that joined has a last
        // character to look at.
        if (qxConfig_getAndExpandN(folder.data(), variable, MAXFILELENGTH) != QX_SUCCESS || !folder[0])
            continue;
        std::wstring joined = wideOfT(folder.data());
        if (joined.back() != L'/' && joined.back() != L'\\')
            joined += L'/';
        // Example: the folder "C:/dgn" and the file "site/a.dgn" are tried as "C:/dgn/site/a.dgn".
        joined += *file;
        if (fileExists(joined))
        {
            *file = joined;
            return true;
        }
    }
    return false;
}

// Brings paths to one form for comparison only: "c:\Dgn\a.dgn" becomes "C:/DGN/A.DGN". It does not
// resolve relative parts, so two spellings of one file with ".." still differ.
std::wstring normalisedPath(std::wstring path)
{
    for (wchar_t& c : path)
        c = c == L'\\' ? L'/' : wchar_t(std::towupper(c));
    return path;
}

bool isActiveFile(const std::wstring& file)
{
    wchar_t active[MAXFILELENGTH + 1] = L"";
    qxDgnFile_getFileNameFromModel(active, mdlModelRef_getActive());
    return normalisedPath(active) == normalisedPath(file);
}

// Borrows the path form, so besides case it also ignores the difference between slash and
// backslash.
bool sameTextNoCase(const wchar_t* a, const wchar_t* b) { return normalisedPath(a) == normalisedPath(b); }

/* The last element of the header's subtree in walk order. */
MSElementDescr* lastDescendant(MSElementDescr* header)
{
    // Goes to the last child again and again until an element has no children. Example: for a
    // header with A and B, where B holds C and D, the way is A, B, C, D and the result is D. A
    // header without components is its own result.
    MSElementDescr* last = header;
    while (last->h.isHeader && last->h.firstElem)
    {
        last = last->h.firstElem;
        while (last->h.next)
            last = last->h.next;
    }
    return last;
}

/* The scan of one find: set up over the model for the feature. */
class FeatureScan
{
public:
    // The iterator is given the address of ctx_, so the object must stay where it was built and
    // must not be copied. The feature is held by pointer and has to outlive the object.
    FeatureScan(DgnModelRefP model, QXLIB_SYMBOLOGYFEATURE* feature) : model_(model), feature_(feature)
    {
        std::wstring ignored = scan_ignoredLevelNames();
        iterator_ = qxScan_createScanElmDSPIterator(model, nullptr, nullptr, ignored.c_str(), nullptr, 0, nullptr,
                                                    QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), false,
                                                    conformFind_scanCallbackFunc, &ctx_);
        if (iterator_)
        {
            scan_setElementsByFeature(iterator_, model, feature);
            // Cell headers are scanned whatever the feature's type, because a match inside a cell
            // is reached only through its header.
            qxScan_addElementTypeToScan(iterator_, model, CELL_HEADER_ELM);
        }
    }
    ~FeatureScan()
    {
        qxScan_destroyScanItem(&iterator_);
        ctx_.fenceClip = nullptr;
    }
    bool valid() const { return iterator_ != nullptr; }

    /* The next match from the run's resume position: the run's position then holds it. */
    bool next(const SelectionFind& find, UInt32 endPos, bool includeLastFound, QXLIB_ELEMENTSYMBOLOGY* sym)
    {
        // The scan works directly on the run's position: found() writes resumeFilePos and
        // unmatchedFilePos through these pointers. The last id and the offset go in by value and
        // are copied back only after a match.
        ConformPositionS& pos = gSettings.conformRun.position;
        conformFind_setActiveSearchParams(&ctx_, model_, feature_, sym, &pos.resumeFilePos, endPos,
                                          &pos.unmatchedFilePos, pos.lastStoppedElementId, pos.componentOffset,
                                          find.ranges, find.useFence, find.refBoundary, find.border,
                                          find.selectionFilter, find.selectionInvert, find.progress, find.tolerance,
                                          find.errorScale);
        // Set on every call, since the preparation above has just reset it.
        ctx_.includeLastFound = includeLastFound;
        if (conformFind_elmByFeature(iterator_, &pos.resumeFilePos, model_) != BUFF_FULL || !ctx_.unmatchedElementId)
            return false;
        pos.unmatchedElementId = ctx_.unmatchedElementId;
        pos.lastStoppedElementId = ctx_.lastFoundId;
        pos.componentOffset = ctx_.foundComponentOffset;
        // Cleared because the hit may be an outermost element; noteHeaderPosition works out the
        // value for the hit that is finally kept.
        pos.headerFilePos = 0;
        return true;
    }

private:
    DgnModelRefP            model_;
    QXLIB_SYMBOLOGYFEATURE* feature_;
    ConformGetNextErrorS    ctx_{};
    ScanCriteria*           iterator_ = nullptr;
};

enum class Conforming { Show, Skip };

/* An element that also matches a loaded feature: shown or skipped by the user's standing
   choice, or by the answer to the question. */
Conforming askShowConforming(UInt32 filePos, const QXLIB_SYMBOLOGYFEATURE* loaded)
{
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    // A reference to the stored setting, so the assignment after the dialog changes the user's
    // standing choice.
    bool& dontShow = d.viewReport.biDontShowConformingElms;
    if (d.prompts.disabled.iDisplayConformingElms)
        return dontShow ? Conforming::Skip : Conforming::Show;
    char name[FIND_ROW_TEXT_CHARS] = "";
    feature_buildFullPathNameA(name, loaded, true, false);
    // Twice the size of the name buffer, which leaves room for the sentence around the name.
    wchar_t text[2 * FIND_ROW_TEXT_CHARS];
    std::swprintf(text, sizeof text / sizeof *text,
                  L"A matching element was found at file position %d that also matches defined feature:\n '%ls'.\n\n"
                  L"Display this element?",
                  int(filePos), wideOf(name).c_str());
    static const MSWChar* const choices[] = {L"Show matching elements that also conform",
                                             L"Skip matching elements that also conform", nullptr};
    // The index follows the order of the choices: 0 shows, 1 skips. The dialog opens with the
    // choice made last.
    int  choice = dontShow ? 1 : 0;
    bool doNotShow = false;
    int  answer = mdlDialog_openChoiceBox(MSGBOX_RADIO_TOGGLE_1302, L"Show Conforming Features?", text, choices,
                                          &choice, L"Do not show this message in the future.", &doNotShow,
                                          MSGBOX_ICON_QUESTION);
    // Closing the dialog other than with OK shows this element and leaves both stored settings as
    // they were.
    if (answer != ACTIONBUTTON_OK)
        return Conforming::Show;
    dontShow = choice == 1;
    d.prompts.disabled.iDisplayConformingElms = doNotShow;
    return dontShow ? Conforming::Skip : Conforming::Show;
}

/* Whether a component's header makes the find pass the component by: a header the find
   does not check on its own, or a checked one (no orphan cell) that matches a loaded feature. */
bool headerPassesComponent(MSElementDescr* header, DgnModelRefP model, const SelectionFind& find)
{
    TypeRule rule = typeRule(header);
    if (!rule.check)
        return true;
    // An orphan cell is never a reason to pass by its component; only a header that can conform by
    // itself is.
    if (rule.orphanCell)
        return false;
    QXLIB_ELEMENTSYMBOLOGY sym;
    // An unreadable header counts as not matching, so its component is still shown.
    return readSymbology(header, 0, model, &sym) && loadedMatch(sym, find, model);
}

/* Moves the run's position past the header, so that the next find starts after it. */
void skipHeader(MSElementDescr* outer, MSElementDescr* header, DgnModelRefP model)
{
    // Marks the last descendant as the element found last. Example: for a header at offset 3 with
    // components at 4, 5 and 6, the offset becomes 6; the next search refuses 0 to 5 by offset and
    // 6 by its id, and goes on at 7. This works only when that search runs without
    // includeLastFound.
    ConformPositionS& pos = gSettings.conformRun.position;
    MSElementDescr*   last = lastDescendant(header);
    int offset = qxElmdscr_componentOffset(outer, last, model);
    pos.lastStoppedElementId = mdlElement_getID(&last->el);
    pos.componentOffset = offset > 0 ? UInt32(offset) : 0;
}

void reportConformingProgress(const SelectionFind& find, UInt32 firstPos, UInt32 endPos, unsigned* shown)
{
    if (!find.progress)
        return;
    unsigned percent = qxDgnFile_getFilePercProgress(gSettings.conformRun.position.unmatchedFilePos, firstPos, endPos);
    // The bar only moves forward: a percentage equal to or below the one shown is dropped, also
    // when the position found does not advance.
    if (percent <= *shown)
        return;
    *shown = percent;
    TChar text[128];
    qxTChar_snprintf(text, 127, TEXT("Conforming %d matches..."),
                    int(gSettings.dialog.tools.scanStats.counts[SCAN_STAT_FOUND]));
    qxDialog_statusUpdateCompletionBar(text, int(percent));
}

/* The skip-conforming test of the element found: Skip moves the run's position on past
   what is to be passed by. */
Conforming judgeFound(const SelectionFind& find, bool featureFromReport, DgnModelRefP model)
{
    ConformPositionS& pos = gSettings.conformRun.position;
    MSElementDescr*   outer = nullptr;
    // An element that cannot be read again cannot be judged, so it is shown rather than silently
    // dropped.
    if (!mdlElmdscr_read(&outer, pos.unmatchedFilePos, model, 0, nullptr))
        return Conforming::Show;
    Conforming verdict = Conforming::Show;
    MSElementDescr* element = qxElm_findByIDInElmDescr(outer, pos.unmatchedElementId);
    QXLIB_ELEMENTSYMBOLOGY sym;
    if (element && readSymbology(element, element == outer ? pos.unmatchedFilePos : 0, model, &sym))
    {
        // For a feature from a report row the comparison with the loaded features is left out and
        // only the header test remains.
        QXLIB_SYMBOLOGYFEATURE* loaded = featureFromReport ? nullptr : loadedMatch(sym, find, model);
        // When the element matches a loaded feature the position need not be moved: the next
        // search refuses the element by its id. The header case below has to jump over all the
        // header's components.
        if (loaded)
            verdict = askShowConforming(pos.unmatchedFilePos, loaded);
        else if (element->h.myHeader && headerPassesComponent(element->h.myHeader, model, find))
        {
            skipHeader(outer, element->h.myHeader, model);
            verdict = Conforming::Skip;
        }
    }
    if (element && element != outer)
        pos.headerFilePos = pos.unmatchedFilePos;
    // Frees the whole tree; element points into it and must not be used after this.
    mdlElmdscr_freeAll(&outer);
    return verdict;
}

/* Opens the row's design file when it is not the active one. QX_ERROR when it cannot be
   found or opened (the find ends), 0 when the find goes on in the active file, 1 when the
   file was opened (the find runs again there). */
int openRowDesignFile(const ReportRow& row)
{
    wchar_t file[FIND_ROW_TEXT_CHARS] = L"", model[FIND_ROW_TEXT_CHARS] = L"";
    qxDgnFile_splitFileNameModelName(row.designFile, file, model);
    // A model named in the row's own column wins over one split off the file name. wcsncpy fills
    // the rest with zeros, so nothing of a longer earlier name remains.
    if (row.model[0])
        std::wcsncpy(model, row.model, FIND_ROW_TEXT_CHARS - 1);
    std::wstring path = file;
    if (!locateDesignFile(&path))
    {
        qxDialog_openMessageBoxV(MSGBOX_OKCANCEL_112, MSGBOX_ICON_WARNING,
                                 L"WARNING: Can't locate design file from shortened path:\n '%ls'.\n\n"
                                 L"You will need to manually open the design file.",
                                 file);
        return QX_ERROR;
    }
    if (isActiveFile(path))
        return 0;
    if (qxDgnFile_openDesignAndModel(path.c_str(), model[0] ? model : nullptr) != QX_SUCCESS)
    {
        /* the row's element is in that file: the active one has another at its position */
        errorMsg_logInfoV(TEXT("WARNING: '%ls is not a valid design file. This file will be skipped."), path.c_str());
        return QX_ERROR;
    }
    return 1;
}

// Reports word this error for one element or for several; both forms are accepted, in any case.
bool isOutsideBorderText(const wchar_t* text)
{
    return sameTextNoCase(text, L"ELEMENT OUTSIDE BORDER SHAPE") ||
           sameTextNoCase(text, L"ELEMENTS OUTSIDE BORDER SHAPE");
}

/* The report row without a feature: its element is shown with a feature made from it, and
   the row's error text leads to its remedy. True when the row's element was read. */
bool showRowWithoutFeature(const ReportRow& row, UInt32 rowPos, const SelectionFind& find, DgnModelRefP model)
{
    ConformPositionS& pos = gSettings.conformRun.position;
    bool              read = false;
    if (rowPos)
    {
        MSElementDescr* outer = nullptr;
        if ((read = mdlElmdscr_read(&outer, rowPos, model, 0, nullptr) != 0))
        {
            // An id that is missing or not found in the tree falls back to the outermost element,
            // so the user still gets to see the place.
            MSElementDescr* element = row.elementId ? qxElm_findByIDInElmDescr(outer, UInt64(row.elementId)) : outer;
            if (!element)
                element = outer;
            pos.unmatchedFilePos = rowPos;
            pos.unmatchedElementId = pos.lastStoppedElementId = mdlElement_getID(&element->el);
            pos.headerFilePos = element != outer ? rowPos : 0;
            QXLIB_ELEMENTSYMBOLOGY sym;
            if (readSymbology(element, element == outer ? rowPos : 0, model, &sym))
            {
                QXLIB_SYMBOLOGYDIALOG settings{};
                featureDefine_dialogFromSymbology(&settings, &sym);
                std::wstring text = describeLines(settings);
                if (text.size() > FIND_DESCRIPTION_CHARS)
                {
                    // Cuts an overlong description at the last line break within the limit, so
                    // that it ends with a whole line; a text without one is cut at exactly 1023
                    // characters.
                    size_t cut = text.rfind(L'\n', FIND_DESCRIPTION_CHARS);
                    text.resize(cut == std::wstring::npos ? FIND_DESCRIPTION_CHARS : cut);
                }
                char* field = gSettings.dialog.conform.cFullFeatureNameA;
                qxData_wideToCp1252Field(field, sizeof gSettings.dialog.conform.cFullFeatureNameA, text.c_str());
            }
            // Freed before the display, which gets only ids and positions from here on.
            mdlElmdscr_freeAll(&outer);
            if (find.interactive)
            {
                const DICTIONARY_SETTINGS_CONFORM& c = gSettings.dialog.conform;
                conform_showUnmatched(pos.unmatchedElementId, model, nullptr, c.bZoom, c.dZoomFactor,
                                      c.dMinimumRange, c.iWindow, c.bSelect, c.bHighlight, -1,
                                      &gSettings.dialog.conform.iTimerHandle, pos.headerFilePos, FIND_REPORT_DIALOG);
                if (isOutsideBorderText(row.errorText))
                    messageCentre(L"Found element outside border shape");
            }
        }
    }
    if (!row.errorText[0])
        return read;
    // Such a row without a position has no single element to go to, so the user gets an
    // explanation instead.
    if (!rowPos && isOutsideBorderText(row.errorText))
    {
        const wchar_t* text =
            L"Elements outside the border can only be viewed or modified individually from the Error List report.";
        if (find.interactive)
            qxDialog_openMessageBox(MSGBOX_OK_97, text, MSGBOX_ICON_INFORMATION);
        else
            messageCentre(text);
    }
    // What follows opens dialogs or sends commands and is meant for interactive runs only.
    if (!find.interactive)
        return read;
    if (sameTextNoCase(row.errorText, L"INVALID DESIGN FILE NAME"))
        qxDialog_openMessageBox(MSGBOX_OK_119,
                                L"You will need to close this design file and rename it from Windows Explorer in "
                                L"order to fix this problem.",
                                MSGBOX_ICON_WARNING);
    else if (sameTextNoCase(row.errorText, L"NO SCALE DEFINED"))
        mdlInput_sendCommand(TOOLSDRAWINGSCALE_CMD_SETTINGS, L"", INPUTQ_EOQ, nullptr, true);
    else if (sameTextNoCase(row.errorText, L"PLOT BORDER ELEMENT NOT FOUND"))
        mdlInput_sendCommand(FIND_CMD_REPORT_OPTIONS, L"", INPUTQ_EOQ, nullptr, true);
    return read;
}

/* The report row's element as the element found: the run's position holds it. */
bool takeRowElement(UInt32 rowPos, Int64 elementId, DgnModelRefP model)
{
    // Makes the row's element the hit without any scan. Setting the resume position and last id as
    // well lets a later search continue behind it. False, with the position unchanged, when the
    // element cannot be read.
    ConformPositionS& pos = gSettings.conformRun.position;
    MSElementDescr*   outer = nullptr;
    if (!mdlElmdscr_read(&outer, rowPos, model, 0, nullptr))
        return false;
    MSElementDescr* element = elementId ? qxElm_findByIDInElmDescr(outer, UInt64(elementId)) : nullptr;
    if (!element)
        element = outer;
    pos.resumeFilePos = pos.unmatchedFilePos = rowPos;
    pos.unmatchedElementId = pos.lastStoppedElementId = mdlElement_getID(&element->el);
    mdlElmdscr_freeAll(&outer);
    return true;
}

/* Whether the run's current element is a component: its outermost element's position then
   is the header position. */
void noteHeaderPosition(DgnModelRefP model)
{
    ConformPositionS& pos = gSettings.conformRun.position;
    pos.headerFilePos = 0;
    MSElementDescr* outer = nullptr;
    if (!mdlElmdscr_read(&outer, pos.unmatchedFilePos, model, 0, nullptr))
        return;
    // A different id on the outermost element means that the hit is one of its components.
    if (mdlElement_getID(&outer->el) != pos.unmatchedElementId)
        pos.headerFilePos = pos.unmatchedFilePos;
    mdlElmdscr_freeAll(&outer);
}

void notFoundInModel(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    std::wstring type = wideOfT(feature_getFeatureTypeName(feature->dialog.iType));
    qxDialog_openMessageBoxV(
        MSGBOX_OK_120, MSGBOX_ICON_INFORMATION,
        L"A matching %ls feature was not found in the current model with these settings:\n%ls\n\nCheck the Info and "
        L"Design File Reports to make sure that:\na) The active Drawing Scale matches the reported scale\nb) The "
        L"report is up to date.\nc) The 'Allow Ranges' option is turned ON.\nd) There is no active fence to restrict "
        L"the search area.",
        type.c_str(), describeLines(feature->dialog).c_str());
}

// Settles the feature, gets the hit from the report row or by scanning, and shows it if
// interactive. QX_SUCCESS when an element was found or shown, else QX_ERROR. It calls itself once
// more when a report row leads into another design file.
int findBySelection(const SelectionFind& given)
{
    SelectionFind               find = given;
    DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
    ConformPositionS&           pos = gSettings.conformRun.position;
    // Kept because reading the row may change the caller's number; the second pass must read the
    // same row.
    const int                   rowOnEntry = find.reportRow ? *find.reportRow : -1;

    if (find.interactive)
        conform_stop(true);
    DgnModelRefP model = mdlModelRef_getActive();
    pos.unmatchedModel = model;
    pos.resumeFilePos = 0;
    DgnModelRefP eofModel = model;
    gSettings.conformRun.endFilePos = mdlElement_getFilePos(FILEPOS_EOF, &eofModel);
    // Stays set for the whole find, so every return below has to clear it first. A new early
    // return needs the same line.
    d.tools.scan.biInMultiFind = true;
    /* from the start nothing was found before: a last found id left by an earlier find would
       hide that element */
    pos.lastStoppedElementId = find.startPos && find.lastFoundId ? *find.lastFoundId : 0;
    pos.componentOffset = find.startPos && find.componentOffset ? *find.componentOffset : 0;
    unsigned firstPos = 0, lastPos = 0;
    qxDgnFile_getGraphicElmPos(model, &firstPos, &lastPos);
    d.conform.cFullFeatureNameA[0] = 0;
    if (find.foundFromReport)
        *find.foundFromReport = false;

    QXLIB_SYMBOLOGYFEATURE* feature = find.feature;
    // Order of precedence: the feature passed in, then the selected one, and only when neither
    // exists the report row.
    if (!feature && (find.selectedFeature || find.selectedFeatureToo))
        feature = featureTable_getSelectedFeature(gSettings.featureForest);
    // Declared before the scan and so destroyed after it. This matters because feature may point
    // to the record inside the row.
    auto   row = std::make_unique<ReportRow>();
    UInt32 rowPos = 0;
    if (!feature && find.fromReport)
    {
        row->taken = viewRep_getSelectedFromReport(&row->feature, &row->record, &row->filePos, &row->elementId,
                                                   row->errorText, row->designFile, row->model, row->reference,
                                                   &row->hasSymbology, &row->symbologyGiven, &row->fromColumns,
                                                   find.reportRow) == QX_SUCCESS;
        if (row->taken)
        {
            feature = row->feature ? row->feature : row->hasSymbology ? &row->record : nullptr;
            // A report row is matched without tolerance and with the error percentage of the
            // report settings, in place of the caller's values.
            find.tolerance = 0;
            find.errorScale = d.report.summary.error.groupBy.dErrorPerc;
            if (!find.endPos)
                find.endPos = lastPos;
            if (row->designFile[0])
            {
                int opened = openRowDesignFile(*row);
                if (opened != 0)
                {
                    d.tools.scan.biInMultiFind = false;
                    if (opened == QX_ERROR)
                        return QX_ERROR;
                    if (find.reportRow)
                        *find.reportRow = rowOnEntry;
                    SelectionFind again = given;
                    // The end position belongs to the file that was active before. With 0 the
                    // second pass takes the last graphic position of the new file.
                    again.endPos = 0;
                    return findBySelection(again);
                }
            }
            // The stored file position is preferred; the id is looked up only when the row has no
            // position above 0.
            rowPos = row->filePos > 0 ? UInt32(row->filePos) : 0;
            if (!rowPos && row->elementId)
                qxElm_getFilePosFromElmIDAndModel(&rowPos, UInt64(row->elementId), model);
        }
    }

    int result = QX_ERROR;
    if (!feature)
    {
        if (row->taken && showRowWithoutFeature(*row, rowPos, find, model))
            result = QX_SUCCESS;
        d.tools.scan.biInMultiFind = false;
        return result;
    }
    FeatureScan scan(model, feature);
    if (feature_isGroup(feature) || !scan.valid())
    {
        d.tools.scan.biInMultiFind = false;
        return QX_ERROR;
    }
    feature_buildFullPathNameA(d.conform.cFullFeatureNameA, feature, true, false);
    auto sym = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    bool found = false;
    // With a position known the row's element is taken directly, and neither the skip-conforming
    // test nor a scan takes place.
    if (rowPos)
    {
        found = takeRowElement(rowPos, row->elementId, model);
        if (found && find.foundFromReport)
            *find.foundFromReport = true;
    }
    else
    {
        pos.resumeFilePos = find.startPos;
        // The caller's includeLastFound counts for the first search only. The searches in the loop
        // pass false, otherwise the element just skipped would be found again without end.
        found = scan.next(find, find.endPos, find.includeLastFound, sym.get());
        unsigned shown = 0;
        while (find.skipConforming && found)
        {
            reportConformingProgress(find, firstPos, find.endPos ? find.endPos : lastPos, &shown);
            if (mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), gSettings.graphicsMode))
            {
                found = false;
                break;
            }
            // Show ends the loop with the hit in place; Skip has already moved the position where
            // needed.
            if (judgeFound(find, row->taken, model) == Conforming::Show)
                break;
            if (!(found = scan.next(find, find.endPos, false, sym.get())))
                pos.unmatchedFilePos = 0;
        }
        // Written back even when nothing was found, so the caller's values follow the run past
        // skipped elements too.
        if (find.lastFoundId)
            *find.lastFoundId = pos.lastStoppedElementId;
        if (find.componentOffset)
            *find.componentOffset = pos.componentOffset;
    }

    if (found)
    {
        noteHeaderPosition(model);
        result = QX_SUCCESS;
        if (find.interactive)
        {
            messageCentre(L"Found '" + wideOf(d.conform.cFullFeatureNameA) + L"'");
            const DICTIONARY_SETTINGS_CONFORM& c = d.conform;
            conform_showUnmatched(pos.unmatchedElementId, model, nullptr, c.bZoom, c.dZoomFactor, c.dMinimumRange,
                                  c.iWindow, c.bSelect, c.bHighlight, -1, &d.conform.iTimerHandle, pos.headerFilePos,
                                  row->taken ? FIND_REPORT_DIALOG : 0);
        }
    }
    else
    {
        if (find.interactive)
        {
            messageCentre(L"End of design file.");
            conform_stop(true);
        }
        // Only a search from the start of the model can say that there is no match; one that began
        // further on may have left matches behind it.
        if (find.skipConforming && !find.startPos)
            notFoundInModel(feature);
    }
    d.tools.scan.biInMultiFind = false;
    return result;
}

} // namespace

// The path search of the report rows for outside callers, with a null pointer answered by false.
bool conformFind_locateDesignFile(std::wstring* file)
{
    return file && locateDesignFile(file);
}

int conformFind_bySelection(UInt32 startPos, UInt32 endPos, UInt64* lastFoundId, UInt32* componentOffset,
                            bool ranges, bool useFence, bool refBoundary, bool border, bool selectionFilter,
                            bool selectionInvert, bool selectedFeature, bool selectedFeatureToo, bool fromReport,
                            bool interactive, bool* foundFromReport, bool progress, int* reportRow,
                            QXLIB_SYMBOLOGYFEATURE* feature, double tolerance, double errorScale,
                            bool skipConforming, bool includeLastFound)
{
    // The values are matched to the fields by position alone. Two neighbouring bools in the wrong
    // order would still compile, so a new argument must go in at the same place here and in
    // SelectionFind.
    return findBySelection({startPos, endPos, lastFoundId, componentOffset, ranges, useFence, refBoundary, border,
                            selectionFilter, selectionInvert, selectedFeature, selectedFeatureToo, fromReport,
                            interactive, foundFromReport, progress, reportRow, feature, tolerance, errorScale,
                            skipConforming, includeLastFound});
}
