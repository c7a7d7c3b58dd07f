/* The conform engine: one scan per command, from where the last stop left the run to the
   next element that matches no loaded feature. */
#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include "comConfig.h"
#include "comLog.h"
#include "comSymbWrite.h"
#include "comSymbRead.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "conformGlobal.h"
#include "conformTrack.h"
#include "errorMsg.h"
#include "featureEdit.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlFence.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlModelRef.h"
#include "mdlResource.h"
#include "mdlSystem.h"
#include "mdlTcb.h"
#include "mdlView.h"
#include "qxCell.h"
#include "qxClip.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "qxScan.h"
#include "qxSelect.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "qxView.h"
#include "scan.h"
#include "toolsDisplay.h"
#include "toolsDrawingScale.h"
#include "toolsFence.h"
#include "toolsServices.h"

#define ENGINE_STOP        QX_ERROR             /* the callback stopped at an unmatched element */
#define ENGINE_ABORTED     MDLERR_SCANABORTED   /* the callback met a confirmed abort */
#define CMD_CONFORM_SCANAREA 0x03180F0000000000ULL
#define ICONID_DrawingScale  39915
#define ENGINE_SUMMARY_CHARS 512

namespace {

/* the last element the callback saw; lives for the process */
UInt64 sLastSeenId;
UInt32 sLastSeenPos;

/* the running scan's position state, what it reads and whether its abort was confirmed */
ConformPositionS  sNoPosition;
ConformPositionS* sPosition = &sNoPosition;
UInt32                  sReadOptions = QXSYMB_READ_ALL;
QXLIB_SYMBOLOGYFEATURE* sScopeForest;   /* the forest the reads of a scan serve */
QXLIB_ELEMENTSYMBOLOGY* sStoppedRecord;  /* where a stop's element is read whole */
bool              sAborted;
/* The host's messages and abort key are looked at from the first element of each scan on,
   then once every kHostPace elements: each look costs as much as a plain element's other
   checks, and 64 elements take well under a millisecond. */
constexpr unsigned kHostPace = 64;
unsigned          sHostPaceLeft;
int               sShownPercent = -1;
UInt64            sProgressAt;   /* the first position whose percent passes the one shown */

/* The walk's place inside the outermost element: the offset the next descriptor has (its
   header is 0), and that of the one being checked. Kept as the walk goes, since searching
   the header for each component made a large complex element cost its components squared. */
int sNextOffset;
int sCheckedOffset;

/* the descriptor and its components at every depth */
int treeSize(const MSElementDescr* d)
{
    int n = 1;
    for (const MSElementDescr* c = d->h.firstElem; c; c = c->h.next)
        n += treeSize(c);
    return n;
}

/* Moves the running offset past a component and all it holds when its turn ends, unless the
   walk of its components already did (or the walk stopped, after which no offset is read):
   counting what a large component holds at every resume cost it its size. */
struct PassComponent
{
    const MSElementDescr* component;
    int                   offset;
    bool                  settled = false;
    ~PassComponent()
    {
        if (!settled)
            sNextOffset = offset + treeSize(component);
    }
};

/* ---- the element a stop lies inside, kept for the resume --------------------------------- */

/* An element on the way from the outermost header (offset 0) down to a stop, with its offset
   in the walk. */
struct PathStep
{
    MSElementDescr* dscr;
    int             offset;
};

/* The conform run's scan context while it runs (its stops keep their element), else null. */
ConformGetNextErrorS* sKeepingContext;

/* The path of the last stop, innermost first, gathered as the stop unwinds the walk. */
std::vector<PathStep> sStopPath;

/* The outermost element of the last stop inside a complex element, copied whole, with the
   path to the stop: the next resume walks on from the stop in it instead of having the scan
   read the element again and pass over every component before the stop, which made an
   element whose every component stops cost its size squared. It serves only while the
   model's change count says no element of the model was written, deleted, undone or loaded
   since, the resume is at the same stop, and the scan still hands out the element. */
struct KeptElement
{
    MSElementDescr*       dscr = nullptr;
    DgnModelRefP          model = nullptr;
    UInt64                changeCount = 0;
    UInt32                topPos = 0;
    std::vector<PathStep> path;   // outermost first, the stop last
    bool                  uniqueIds = false;
};
KeptElement sKept;

/* While the kept element is walked: the step of the path whose components the walk enters
   next (the walk starts them at the next step); 0 otherwise. */
size_t sResumeStep;

void dropKept()
{
    mdlElmdscr_freeAll(&sKept.dscr);
    sKept.path.clear();
}

void collectIds(const MSElementDescr* d, std::vector<UInt64>& ids)
{
    for (; d; d = d->h.next)
    {
        ids.push_back(mdlElement_getID(&d->el));
        collectIds(d->h.firstElem, ids);
    }
}

/* Adds the steps from the target up to d (innermost first) when the target lies in d's tree;
   next is d's offset and moves past every element looked at. */
bool branchTo(MSElementDescr* d, const MSElementDescr* target, int& next)
{
    const int at = next++;
    bool      found = d == target;
    for (MSElementDescr* c = d->h.firstElem; c && !found; c = c->h.next)
        found = branchTo(c, target, next);
    if (found)
        sStopPath.push_back({d, at});
    return found;
}

/* the symbology of a cell's components while conform_matchCellComponents walks them */
QXLIB_ELEMENTSYMBOLOGY sComponentSymbology;

/* A run's number, new at each start from the top: what one run's scans keep serves only
   its own resumes. */
unsigned sRunSerial;

/* Whether a feature of the forest checks a cell checksum; in a forest scope that took up
   a stop's lists, the answer of the scope that made them. */
bool forestChecksCells(QXLIB_SYMBOLOGYFEATURE* forest)
{
    static QXLIB_SYMBOLOGYFEATURE* known;
    static unsigned                serial;
    static bool                    checks;
    const unsigned                 now = comSymb_getForestScopeSerial();
    if (!now || now != serial || forest != known)
    {
        checks = comSymb_forestChecksCells(forest);
        known = forest;
        serial = now;
    }
    return checks;
}

/* The settings the checks read, as the last scan saw them, and a number that changes when
   they do: compared in place, not copied for every scan. */
struct SeenSettings
{
    DICTIONARY_SETTINGS_CONFIG       config;
    DICTIONARY_SETTINGS_SCANTYPE     scanType;
    DICTIONARY_SETTINGS_DRAWINGSCALE drawingScale;
    Int32                            supported[QX_SUPPORTED_ELEMENT_TYPES];
};

unsigned settingsSerial()
{
    static auto     seen = std::make_unique<SeenSettings>();
    static unsigned serial;
    const auto      same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    if (serial && same(seen->config, gSettings.config) && same(seen->scanType, gSettings.dialog.conform.scanType) &&
        same(seen->drawingScale, gSettings.dialog.tools.drawingScale) &&
        same(seen->supported, gSettings.supportedElementTypes))
        return serial;
    seen->config = gSettings.config;
    seen->scanType = gSettings.dialog.conform.scanType;
    seen->drawingScale = gSettings.dialog.tools.drawingScale;
    std::memcpy(seen->supported, gSettings.supportedElementTypes, sizeof seen->supported);
    return ++serial;
}

/* What the match lists a scan keeps for its resumes rest on besides the forests' features
   (feature_getForestGeneration): the run, the forest, the model and its file, and the
   settings the checks read. */
struct ResumeKey
{
    unsigned                      run, settings;
    const QXLIB_SYMBOLOGYFEATURE* forest;
    DgnModelRefP                  model;
    DgnFileP                      file;
};

ResumeKey resumeKey(const QXLIB_SYMBOLOGYFEATURE* forest, DgnModelRefP model)
{
    ResumeKey key;
    std::memset(&key, 0, sizeof key);   /* compared byte by byte, padding too */
    key.run = sRunSerial;
    key.settings = settingsSerial();
    key.forest = forest;
    key.model = model;
    key.file = model ? mdlModelRef_getDgnFile(model) : nullptr;
    return key;
}

bool abortConfirmed()
{
    if (!sAborted && mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), true))
        sAborted = true;
    return sAborted;
}

bool isIgnoreListMember(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    const Int32 group = gSettings.conformRun.ignoreGroupId;
    return group > 0 && feature->pParent && feature->pParent->iId == group;
}

void countMatch(const QXLIB_SYMBOLOGYFEATURE* feature, ScanStatisticsS* stats)
{
    if (!stats)
        return;
    if (isIgnoreListMember(feature))
    {
        ++stats->counts[SCAN_STAT_IGNORED];
        ++stats->counts[SCAN_STAT_UNMATCHED];
    }
    else
        ++stats->counts[SCAN_STAT_MATCHED];
}

bool isInvisibleGraphic(const MSElement* el)
{
    return (el->ehdr.flags & ELMHDR_GRAPHIC) && (el->hdr.dhdr.props & ELMPROP_INVISIBLE);
}

QXLIB_SYMBOLOGYFEATURE* firstMatch(QXLIB_SYMBOLOGYFEATURE* features, const QXLIB_ELEMENTSYMBOLOGY* symbology,
                                   bool allowRanges, const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale,
                                   double tolerance, double errorScale, DgnModelRefP model)
{
    static const DICTIONARY_SETTINGS_DRAWINGSCALE unscaled{};
    return comSymb_findMatchingFeatureAtScale(features, symbology, allowRanges, tolerance, errorScale, model,
                                              drawingScale ? drawingScale : &unscaled);
}

/* ---- the component walk of a cell ------------------------------------------------------- */

struct CellWalk
{
    MSElementDescr*         cell;
    QXLIB_SYMBOLOGYFEATURE*                 features;
    bool                                    allowRanges;
    const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale;
    double                                  tolerance, errorScale;
    ScanStatisticsS*        stats;
    UInt64                  unmatchedId;
};

/* 1 leaves a header's components out, QX_ERROR ends the walk at an unmatched component */
int matchComponent(MSElement*, void* userData, DgnModelRefP model, MSElementDescr* dscr)
{
    CellWalk* walk = static_cast<CellWalk*>(userData);
    if (dscr == walk->cell)
        return 0;
    const UInt32 filePos = dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : 0;
    if (!qxSymb_elmIsSupported(&dscr->el, true, filePos, model, false) || isInvisibleGraphic(&dscr->el))
        return dscr->h.isHeader ? 1 : 0;
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    const bool cell = mdlElement_getType(&dscr->el) == CELL_HEADER_ELM;
    qxSymb_readFromElementExt(dscr, &dscr->el, filePos, model, &sComponentSymbology, sReadOptions);
    if (QXLIB_SYMBOLOGYFEATURE* hit = firstMatch(walk->features, &sComponentSymbology, walk->allowRanges,
                                                 walk->drawingScale, walk->tolerance, walk->errorScale, model))
    {
        if (isIgnoreListMember(hit))
            countMatch(hit, walk->stats);
        return cell && !config.bCheckCellComponents ? 1 : 0;
    }
    if (cell && (qxElm_isOrphanCell(&dscr->el) || config.bAllowUnknownConformingCells || config.bCheckCellComponents))
        return 0;
    walk->unmatchedId = mdlElement_getID(&dscr->el);
    return QX_ERROR;
}

/* ---- the callback's walk --------------------------------------------------------------- */

struct Marks
{
    bool checked = true;
    bool descended = true;
    bool orphan = false;
};

/* The kind rules; false when the element is skipped whole. */
bool applyKindRules(const ComSymbElementFacts& facts, Marks& marks)
{
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    switch (facts.type)
    {
    case CELL_HEADER_ELM:
        if (facts.orphan)
        {
            marks.orphan = true;
            return true;
        }
        if (!config.bCheckCells)
            return false;
        marks.descended = config.bAllowUnknownConformingCells || config.bCheckCellComponents;
        return true;
    case SHAREDCELL_DEF_ELM:
        if (!config.bCheckSharedCellDef)
            return false;
        marks.descended = config.bAllowUnknownConformingCells || config.bCheckCellComponents;
        return true;
    case TEXT_NODE_ELM:
    case CMPLX_STRING_ELM:
    case CMPLX_SHAPE_ELM:
        marks.descended = config.bCheckComplexComponents != 0;
        return true;
    case 18: case 19: case 23: case 24: case 27: case 105:
        marks.descended = false;
        return true;
    default:
        return true;
    }
}

bool insideAreas(ConformGetNextErrorS* ctx, MSElementDescr* dscr, int type, UInt32 topPos, UInt32 headerPos,
                 DgnModelRefP model)
{
    if (ctx->fenceClip.IsValid())
    {
        if (type == SHAREDCELL_DEF_ELM ||
            !qxClip_isElemInside(dscr, &ctx->fenceClip, (tcb->flags & TCB_FLAGS_FENCE_OVERLAP) != 0, nullptr, model))
            return false;
    }
    else
    {
        if (ctx->borderClip && !qxClip_isElemInside(dscr, ctx->borderClip, true, nullptr, model))
            return false;
        if (ctx->clipArray.count > 0 &&
            !qxClip_isElmDescrInsideAnyClipArray(dscr, &ctx->clipArray, 0, headerPos, model, true))
            return false;
    }
    /* the selection filter holds with or without a fence */
    if (ctx->selectionFilter && qxSelect_isElementSelected(topPos, model) == ctx->selectionInvert)
        return false;
    return true;
}

/* Control elements before the first graphic one: only shared cell definitions and their
   plain components stay. */
bool keptBeforeGraphics(MSElementDescr* dscr, int type, UInt32 filePos, DgnModelRefP model)
{
    if (type == 96)
        return false;
    if (type == SHAREDCELL_DEF_ELM)
        return true;
    const bool component = dscr->h.myHeader != nullptr;
    if (!component || dscr->h.isHeader || (dscr->el.ehdr.flags & ELMHDR_BIT26))
        return false;
    const UInt32 headerPos = mdlElement_getHeaderFilePos(filePos, model);
    if (!headerPos)
        return false;
    MSElement header;
    if (mdlElement_read(&header, model, headerPos) != SUCCESS)
        return false;
    return mdlElement_getType(&header) != SHAREDCELL_DEF_ELM || gSettings.config.bCheckSharedCellDef;
}

/* The first position whose percent passes `shown` (the percent never falls as the position
   rises), past every position when none does: found once per percent shown, so that an
   element costs a comparison, not a division. */
UInt64 firstPositionPast(int shown, UInt32 first, UInt32 last)
{
    const auto past = [&](UInt64 p) {
        return p > UINT32_MAX || int(qxDgnFile_getFilePercProgress(UInt32(p), first, last)) > shown;
    };
    if (shown >= 100)
        return UInt64(UINT32_MAX) + 1;
    /* the percent's own rule turned round, taken when the rule says so; else a search */
    if (shown >= 0 && shown < 100 && first < last)
    {
        const UInt64 at = first + (UInt64(shown + 1) * (last - first) + 99) / 100;
        if (past(at) && !past(at - 1))
            return at;
    }
    UInt64 low = 0, high = UInt64(UINT32_MAX) + 1;
    while (low < high)
    {
        const UInt64 mid = low + (high - low) / 2;
        if (past(mid))
            high = mid;
        else
            low = mid + 1;
    }
    return low;
}

void showProgress(ConformGetNextErrorS* ctx, UInt32 topPos)
{
    if (topPos < sProgressAt)
        return;
    const int percent = int(qxDgnFile_getFilePercProgress(topPos, ctx->firstGraphicPos, ctx->lastGraphicPos));
    sProgressAt = firstPositionPast(percent, ctx->firstGraphicPos, ctx->lastGraphicPos);
    if (percent <= sShownPercent)
        return;
    sShownPercent = percent;
    if (ctx->completionBar)
    {
        if (qxDialog_statusGetCompletionBarDBSP())
            qxDialog_statusUpdateCompletionBar(nullptr, percent);
        return;
    }
    WChar text[64];
    std::swprintf(text, 64, L"Scanning file... %d%%", percent);
    conformDialog_displayMLText(text);
}

int componentOffset(ConformGetNextErrorS* ctx, MSElementDescr* dscr, DgnModelRefP model)
{
    if (!ctx->outerHeader || ctx->outerHeader == dscr)
        return 0;
    int offset = -1;
    if (ctx->idMap)
        offset = qxElmdscr_getOffsetFromIDMap(mdlElement_getID(&dscr->el), ctx->idMap, ctx->idMapCount, 0);
    if (offset < 0)
        offset = qxElmdscr_componentOffset(ctx->outerHeader, dscr, model);
    return offset > 0 ? offset : 0;
}

/* The stop: the position state names the element, and an interactive run ranks its
   candidates. */
int stopAt(ConformGetNextErrorS* ctx, MSElementDescr* dscr, UInt32 filePos, DgnModelRefP model, UInt64 componentId)
{
    ConformPositionS& pos = *sPosition;
    pos.unmatchedModel = model;
    ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_UNMATCHED];
    pos.unmatchedFilePos = filePos;
    MSElementDescr* stopped = dscr;
    UInt64          id = mdlElement_getID(&dscr->el);
    if (componentId)
    {
        id = componentId;
        if (MSElementDescr* component = qxElm_findByIDInElmDescr(dscr, componentId))
        {
            stopped = component;
            const UInt32 at = component->h.elementRef ? elementRef_getFilePos(component->h.elementRef) : 0;
            qxSymb_readFromElementExt(component, &component->el, at, model, ctx->symbology, sReadOptions);
            if (!ctx->outerHeader)
                ctx->outerHeader = dscr;
        }
    }
    pos.unmatchedElementId = pos.lastStoppedElementId = id;
    if (sKeepingContext == ctx)
    {
        sStopPath.clear();
        int next = sCheckedOffset;
        branchTo(dscr, stopped, next);
    }
    /* the element being walked has its offset at hand; a component found inside it is
       looked for */
    if (stopped == dscr)
        pos.componentOffset = dscr->h.myHeader && ctx->outerHeader && ctx->outerHeader != dscr
                                  ? UInt32(sCheckedOffset)
                                  : 0;
    else
        pos.componentOffset = UInt32(componentOffset(ctx, stopped, model));
    if (ctx->interactive)
    {
        QXLIB_LINKEDLISTNODE*& list = gSettings.conformRun.candidateList;
        flatList_destroyList(&list);
        const UInt32 at = stopped->h.elementRef ? elementRef_getFilePos(stopped->h.elementRef) : filePos;
        list = flatList_createList(ctx->featureList, feature_getFeatureTypeByElm(stopped, at, model));
        const bool       advanced = gSettings.dialog.conform.display.iScoreMethod == 2;
        FLATLIST_SCORING scoring;   /* what every member's weighted score shares of the element */
        if (advanced)
            flatList_beginScoring(&scoring, ctx->symbology);
        for (QXLIB_LINKEDLISTNODE* n = list ? list->next : nullptr; n; n = n->next)
        {
            QXLIB_FLATFEATURE* member = static_cast<QXLIB_FLATFEATURE*>(n->member);
            if (advanced)
                flatListFunc_getAdvancedMatchScoreFor(member, &scoring);
            else
                flatListFunc_getMatchScore(member, ctx->symbology);
        }
        /* the rows outlive the stop, and the forest may change while the run waits */
        flatList_keepList(&list);
    }
    if (!ctx->unmatchedElementId)
        ctx->unmatchedElementId = id;
    return ENGINE_STOP;
}

/* The first matches of the run's plain elements by their raw symbology words, so that an
   element like one met before is neither read nor searched. Only a match answered by a
   known start alone is kept: it rests on the element's type, level name, colour and RGB,
   weight, style text, closure and (empty) cell name. The key gives the type (and with it the
   closure of the types taken), colour, weight and level; the level's name holds while the
   reader's names epoch does. The RGB and style text rest on the model's colour and style
   tables, which each scan scope reads afresh: they are kept with the answer and compared
   once per entry and scope, so that a run resumed at its stops goes on with what it kept.
   Elements with linkages, which may change what the read gives, are left out. An unmatched
   element is always read, so a stop's record is its own. */
class MatchMemo
{
public:
    static constexpr size_t kStyleBytes = 9;
    static constexpr UInt32 kColours = 256, kStyles = 8;
    struct Key
    {
        UInt32 type, level, colour, weight;
        Int32  style;
        bool   operator==(const Key&) const = default;
    };
    /* what the element's colour and style give in the scope */
    struct Symbology
    {
        UInt8 rgb[3];
        char  style[kStyleBytes];   /* the text, zeros after it */
        bool  operator==(const Symbology&) const = default;
    };

    /* the element's key; false for an element the memo does not take */
    static bool keyOf(const ComSymbElementFacts& facts, Key& key)
    {
        switch (facts.type)
        {
        /* a dimension's own reading writes none of those fields */
        case LINE_ELM: case LINE_STRING_ELM: case SHAPE_ELM: case ELLIPSE_ELM: case ARC_ELM: case DIMENSION_ELM:
            break;
        default: return false;
        }
        const MSElement& el = facts.descriptor->el;
        /* an index colour and a standard style: their values are checked once per scope */
        if (qxElm_hasAttributes(&el) || el.hdr.dhdr.color >= kColours || UInt32(el.hdr.dhdr.style) >= kStyles)
            return false;
        key.type = el.ehdr.type;
        key.level = el.ehdr.level;
        key.colour = el.hdr.dhdr.color;
        key.weight = el.hdr.dhdr.weight;
        key.style = el.hdr.dhdr.style;
        return true;
    }
    /* false for a style text too long to keep */
    static bool symbologyOf(const UInt8* rgb, const char* style, size_t bytes, Symbology& out)
    {
        const size_t n = strnlen(style, std::min(bytes, sizeof out.style));
        if (n == sizeof out.style)
            return false;
        std::memcpy(out.rgb, rgb, sizeof out.rgb);
        std::memset(out.style, 0, sizeof out.style);
        std::memcpy(out.style, style, n);
        return true;
    }

    /* what every answer kept rests on besides its key and symbology; a change drops them
       all. Asked per element: the epochs may move inside a scope. */
    void holdFor(QXLIB_SYMBOLOGYFEATURE* features, DgnModelRefP model, bool allowRanges)
    {
        const Stamp now{features,
                        model,
                        comSymb_getForestScopeSerial(),
                        comSymb_getKeptNamesEpoch(model),
                        comSymb_getStartsEpoch(),
                        gSettings.config.iWildcardType,
                        allowRanges,
                        gSettings.config.bCheckRgbColourMatch != 0};
        if (now == stamp_)
            return;
        stamp_ = now;
        /* what a scope gave is the model's: checked again */
        for (ScopeColour& c : colours_)
            c.scope = 0;
        for (ScopeStyle& st : styles_)
            st.scope = 0;
        if (++generation_ == 0)
        {
            for (Entry& e : entries_)
                e.generation = 0;
            generation_ = 1;
        }
    }
    bool usable() const { return stamp_.forest && stamp_.names && stamp_.starts; }

    /* the key's entry in the table */
    static size_t slot(const Key& key)
    {
        const UInt64 h = (UInt64(key.type) | UInt64(key.level) << 32) * 0x9E3779B97F4A7C15u ^
                         (UInt64(key.colour) | UInt64(key.weight) << 32) * 0xC2B2AE3D27D4EB4Fu ^
                         UInt64(UInt32(key.style)) * 0x165667B19E3779F9u;
        return size_t((h ^ h >> 29) * 0x9E3779B97F4A7C15u >> (64 - kBits));
    }
    /* the entry at the slot fetched ahead: the table is larger than the first-level cache,
       and a walk's own reading pushes an entry out before its key comes round again */
    void fetch(size_t at) const { __builtin_prefetch(&entries_[at]); }
    /* the answer kept for the key at its slot; in a scope it was not checked in yet, only
       when the scope's RGB of its colour and text of its style are those it was kept with
       (read by symbology(out) from the element when the scope has not given them yet) */
    template <class Read> QXLIB_SYMBOLOGYFEATURE* find(const Key& key, size_t at, unsigned scope, Read symbology)
    {
        Entry& e = entries_[at];
        if (e.generation != generation_ || !(e.key == key))
            return nullptr;
        if (e.scope != scope)
        {
            ScopeColour& colour = colours_[key.colour];
            ScopeStyle&  style = styles_[key.style];
            if (colour.scope != scope || style.scope != scope)
            {
                Symbology now;
                if (!symbology(now))
                    return nullptr;
                noteScope(key, now, scope);
            }
            if (std::memcmp(colour.rgb, e.symbology.rgb, sizeof colour.rgb) != 0 ||
                std::memcmp(style.text, e.symbology.style, sizeof style.text) != 0)
                return nullptr;
            e.scope = scope;
        }
        return e.feature;
    }
    void keep(const Key& key, size_t at, const Symbology& symbology, unsigned scope, QXLIB_SYMBOLOGYFEATURE* feature)
    {
        noteScope(key, symbology, scope);
        Entry& e = entries_[at];
        e.key = key;
        e.symbology = symbology;
        e.scope = scope;
        e.feature = feature;
        e.generation = generation_;
    }

private:
    struct ScopeColour
    {
        unsigned scope = 0;
        UInt8    rgb[3] = {};
    };
    struct ScopeStyle
    {
        unsigned scope = 0;
        char     text[kStyleBytes] = {};
    };
    void noteScope(const Key& key, const Symbology& now, unsigned scope)
    {
        ScopeColour& colour = colours_[key.colour];
        ScopeStyle&  style = styles_[key.style];
        colour.scope = style.scope = scope;
        std::memcpy(colour.rgb, now.rgb, sizeof colour.rgb);
        std::memcpy(style.text, now.style, sizeof style.text);
    }
    struct Stamp
    {
        const QXLIB_SYMBOLOGYFEATURE* features = nullptr;
        DgnModelRefP                  model = nullptr;
        unsigned                      forest = 0, names = 0;
        UInt32                        starts = 0;
        int                           wildcards = 0;
        bool                          ranges = false, rgb = false;
        bool operator==(const Stamp&) const = default;
    };
    struct Entry
    {
        Key                     key{};
        unsigned                generation = 0, scope = 0;
        Symbology               symbology{};
        QXLIB_SYMBOLOGYFEATURE* feature = nullptr;
    };
    static_assert(sizeof(Entry) == 48);
    static constexpr int kBits = 12;
    Stamp              stamp_;
    unsigned           generation_ = 1;
    ScopeColour        colours_[kColours];
    ScopeStyle         styles_[kStyles];
    std::vector<Entry> entries_ = std::vector<Entry>(size_t(1) << kBits);
};

MatchMemo sMatchMemo;

/* The memo pays its checks in each scan scope before it answers: a scan that stops every few
   elements (as the report's does) would pay them for nothing. It is asked from the element
   after this many checked without a stop. */
constexpr unsigned kMemoAfterChecked = 32;
unsigned           sCheckedInScan;

/* Checks one element; ENGINE_STOP at an unmatched one. marks.descended tells the walk
   whether to go into its components. */
int checkElement(ConformGetNextErrorS* ctx, const ComSymbElementFacts& facts, UInt32 filePos, DgnModelRefP model,
                 Marks& marks)
{
    const DICTIONARY_SETTINGS_CONFIG& config = gSettings.config;
    MSElementDescr*                   dscr = facts.descriptor;
    const int                         type = facts.type;
    /* the memo's entry is fetched while the element's type is checked */
    MatchMemo::Key memoKey;
    size_t         memoSlot = 0;
    const bool     keyed =
        sCheckedInScan >= kMemoAfterChecked && ctx->featureList && MatchMemo::keyOf(facts, memoKey);
    if (keyed)
        sMatchMemo.fetch(memoSlot = MatchMemo::slot(memoKey));
    if (!comSymb_elmIsSupportedFacts(facts, true, filePos, model, false) || !comSymb_elmIsScannedForFacts(facts, model))
    {
        if (!marks.orphan)
            marks.descended = false;
        return 0;
    }
    QXLIB_ELEMENTSYMBOLOGY* symbology = ctx->symbology;
    const bool              allowRanges = gSettings.dialog.conform.scanType.iAllowRanges != 0;
    /* Nothing to match and an owner that reads each stop itself: the record would only be
       read again, but for a cell's flags when unknown cells may conform (its pattern test). */
    const bool unread = ctx->ownerReadsStops && !ctx->featureList && !ctx->interactive &&
                        !(type == CELL_HEADER_ELM && config.bAllowUnknownConformingCells);
    /* a cell's checksums cost more than the rest of its reading: read only when a feature
       its search may compare checks one, or for its candidates at a stop */
    bool sumsLeft = !unread && type == CELL_HEADER_ELM && !(sReadOptions & QXSYMB_READ_NOCELLCHECKSUMS);
    bool memo = false;
    if (sCheckedInScan < kMemoAfterChecked)
        ++sCheckedInScan;
    else
        memo = !unread && keyed;
    unsigned                scope = 0;
    QXLIB_SYMBOLOGYFEATURE* hit = nullptr;
    if (memo)
    {
        sMatchMemo.holdFor(ctx->featureList, model, allowRanges);
        memo = sMatchMemo.usable();
    }
    if (memo)
    {
        scope = comSymb_getScanScopeSerial();
        hit = sMatchMemo.find(memoKey, memoSlot, scope, [&](MatchMemo::Symbology& now) {
            UInt32 colour = 0, weight = 0;
            UInt8  rgb[3] = {};
            char   style[sizeof symbology->cLineStyleA];
            return comSymb_readSymbologyFromElm(&colour, rgb, &weight, style, nullptr, nullptr, dscr, filePos,
                                                model) == QX_SUCCESS &&
                   MatchMemo::symbologyOf(rgb, style, sizeof style, now);
        });
    }
    if (!hit && !unread)
    {
        comSymb_readFromElementFacts(facts, filePos, model, symbology,
                                     sumsLeft ? sReadOptions | QXSYMB_READ_NOCELLCHECKSUMS : sReadOptions);
        if (sumsLeft && comSymb_firstMatchMayCompareCellChecksums(ctx->featureList, symbology, allowRanges, model))
        {
            comSymb_readCellChecksums(dscr, model, symbology, sReadOptions);
            sumsLeft = false;
        }
        hit = firstMatch(ctx->featureList, symbology, allowRanges, &gSettings.dialog.tools.drawingScale,
                         ctx->errorTolerance, ctx->errorScale, model);
        /* the read may have opened the scope's values (new level names): kept as they are now */
        MatchMemo::Symbology kept;
        if (memo && hit && comSymb_lastAnswerByStartKey() == comSymb_getStartsEpoch() &&
            MatchMemo::symbologyOf(symbology->rgbColour, symbology->cLineStyleA, sizeof symbology->cLineStyleA, kept))
        {
            sMatchMemo.holdFor(ctx->featureList, model, allowRanges);
            sMatchMemo.keep(memoKey, memoSlot, kept, scope, hit);
        }
    }
    const bool cellLike = type == CELL_HEADER_ELM || type == SHAREDCELL_DEF_ELM;
    if (hit)
    {
        const bool note = (symbology->iCellFlags & QXSYMB_CELL_NOTE) != 0;
        if (marks.orphan && !note)
            return 0;
        countMatch(hit, &gSettings.dialog.tools.scanStats);
        if (marks.orphan)
            marks.descended = false;
        else if (cellLike)
            marks.descended = config.bCheckCellComponents != 0;
        return 0;
    }
    if (type == CELL_HEADER_ELM)
    {
        if (sumsLeft)
            comSymb_readCellChecksums(dscr, model, symbology, sReadOptions);
        const bool pattern = config.bCheckPatterns && (symbology->iCellFlags & QXSYMB_CELL_ASSOCREGION);
        if (!config.bAllowUnknownConformingCells || pattern)
        {
            if (!marks.orphan)
                return stopAt(ctx, dscr, filePos, model, 0);
            marks.descended = true;
            return 0;
        }
        UInt64 componentId = 0;
        if (conform_matchCellComponents(dscr, model, filePos, ctx->featureList, allowRanges, ctx->errorTolerance,
                                        ctx->errorScale, &gSettings.dialog.tools.drawingScale,
                                        &gSettings.dialog.tools.scanStats, &componentId))
        {
            ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_MATCHED];
            marks.descended = false;
            return 0;
        }
        /* stopped there once: the orphan's components are then walked one by one */
        if (marks.orphan && componentId && componentId == sPosition->lastStoppedElementId)
            return 0;
        return stopAt(ctx, dscr, filePos, model, marks.orphan ? componentId : 0);
    }
    if (type == SHAREDCELL_DEF_ELM)
        return 0;
    return stopAt(ctx, dscr, filePos, model, 0);
}

int walkChain(ConformGetNextErrorS* ctx, MSElementDescr* chain, UInt32 topPos, DgnModelRefP model)
{
    ConformPositionS&                   pos = *sPosition;
    const DICTIONARY_SETTINGS_CONFORM&  conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_CONFIG&   config = gSettings.config;
    for (MSElementDescr* dscr = chain; dscr; dscr = dscr->h.next)
    {
        ++ctx->visited;
        /* what the rules, the tests and the reading ask of the element, read once */
        ComSymbElementFacts facts;
        feature_readElementFacts(&facts, dscr, model);
        facts.stored = dscr->h.elementRef != nullptr;
        const int    type = facts.type;
        const UInt64 id = mdlElement_getID(&dscr->el);
        const bool   component = dscr->h.myHeader != nullptr;
        /* the callback's element is at the position it gave */
        const UInt32 filePos = !component && dscr == chain ? topPos
                               : dscr->h.elementRef   ? elementRef_getFilePos(dscr->h.elementRef)
                                                      : topPos;
        if (sHostPaceLeft == 0)
        {
            if (abortConfirmed())
                return ENGINE_ABORTED;
            mdlSystem_pumpMessages();
            sHostPaceLeft = kHostPace;
        }
        --sHostPaceLeft;
        const UInt32 previousPos = sLastSeenPos;
        sLastSeenId = id;
        sLastSeenPos = topPos;
        /* components keep the position of their outermost element: the resume test is by it */
        if (!component)
        {
            ctx->outerHeader = nullptr;
            if (topPos > pos.resumeFilePos || topPos > previousPos)
                pos.componentOffset = 0;
        }
        const int offset = component ? sNextOffset : 0;
        std::optional<PassComponent> passed;
        if (component)
        {
            passed.emplace(PassComponent{dscr, offset});
            sNextOffset = offset + 1;   // its own components follow it
        }
        if (topPos > gSettings.conformRun.endFilePos)
        {
            DgnModelRefP at = model;
            gSettings.conformRun.endFilePos = mdlElement_getFilePos(FILEPOS_EOF, &at);
        }
        /* resuming inside the element that holds the stop: its outermost header is offset 0
           of the walk and is passed over with the components up to the stop, so that it
           neither stops nor counts again */
        const bool resumed = (pos.componentOffset && (!component || UInt32(offset) <= pos.componentOffset)) ||
                             (pos.lastStoppedElementId && id == pos.lastStoppedElementId);
        Marks marks;
        if (conform.period.bActiveDate1 &&
            !qxDgnFile_isWithinScanPeriod(qxElmdscr_getLastModifiedTime(dscr), ctx->period1Start, ctx->period1End,
                                          ctx->period2Start, ctx->period2End, conform.period.bActiveDate2,
                                          ctx->periodFlag != 0, conform.period.iOperator,
                                          conform.period.iOrSelector))
        {
            marks.checked = marks.descended = false;
            if (!resumed)
                ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_OUTSIDEPERIOD];
        }
        pos.headerFilePos = component ? topPos : dscr->h.isHeader ? filePos : 0;
        if (!applyKindRules(facts, marks))
            continue;
        if (isInvisibleGraphic(&dscr->el))
            marks.checked = marks.descended = false;
        if (!resumed)
        {
            if (marks.checked && !insideAreas(ctx, dscr, type, topPos, pos.headerFilePos, model))
                marks.checked = marks.descended = false;
            if (topPos < ctx->firstGraphicPos && !keptBeforeGraphics(dscr, type, filePos, model))
                marks.checked = marks.descended = false;
            showProgress(ctx, topPos);
            if (type == SHARED_CELL_ELM && config.bCheckSharedCellDef && config.bAllowUnknownConformingCells)
                marks.checked = false;
            sCheckedOffset = offset;
            if (marks.checked)
                if (int st = checkElement(ctx, facts, filePos, model, marks))
                {
                    if (passed)
                        passed->settled = true;
                    return st;
                }
        }
        if (!marks.descended || !dscr->h.isHeader || !dscr->h.firstElem)
            continue;
        if (!component)
        {
            ctx->outerHeader = dscr;
            sNextOffset = 1;
        }
        MSElementDescr* first = dscr->h.firstElem;
        if (sResumeStep && sResumeStep < sKept.path.size() && sKept.path[sResumeStep - 1].dscr == dscr)
        {
            /* walking on from a stop in the kept element: what comes before the stop's branch
               was passed over at the stop, and would be again */
            first = sKept.path[sResumeStep].dscr;
            sNextOffset = sKept.path[sResumeStep].offset;
            ++sResumeStep;
        }
        const int st = walkChain(ctx, first, topPos, model);
        if (passed)
            passed->settled = true;
        if (st)
        {
            if (st == ENGINE_STOP && sKeepingContext == ctx)
                sStopPath.push_back({dscr, offset});
            if (!ctx->unmatchedElementId)
                ctx->unmatchedElementId = id;
            return st;
        }
    }
    return 0;
}

/* "1", "2.5": the shortest "%lf" text of a scale */
void formatScale(MSWChar* out, size_t size, double scale)
{
    std::swprintf(out, size, L"%lf", scale);
    if (std::wcschr(out, L'.'))
    {
        size_t end = std::wcslen(out);
        while (end > 0 && out[end - 1] == L'0')
            out[--end] = 0;
        if (end > 0 && out[end - 1] == L'.')
            out[--end] = 0;
    }
}

bool isNumericRange(const wchar_t* text)
{
    if (!text || !*text)
        return false;
    if (std::wcscmp(text, L"<ALL>") == 0 || std::wcscmp(text, L"<NONE>") == 0)
        return true;
    for (const wchar_t* c = text; *c; ++c)
        if (!std::wcschr(L"0123456789-, ", *c))
            return false;
    return true;
}

/* The scan's levels from the run's level text: names go to the scan as they are; a numeric
   range is of level codes (as the dialog and the key-ins store it) and becomes a mask of
   their ids; every level (no text, "<ALL>") also holds the levels the level table lacks, so
   that an element on such a level is checked and stops as unmatched rather than passing unseen.
   The ignored levels are then taken out of the mask here: the scan's own exclusion keeps only
   the table's levels. */
BitMask* runLevelMask(DgnModelRefP model, const wchar_t* levels, const std::wstring& ignored,
                      const wchar_t** levelNames, const wchar_t** excluded)
{
    *levelNames = levels;
    *excluded = ignored.c_str();
    BitMask* mask = nullptr;
    if (!levels || !*levels || std::wcscmp(levels, L"<ALL>") == 0)
    {
        *levelNames = nullptr;
        if (ignored.empty() || mdlBitMask_create(&mask, true) != SUCCESS)
            return nullptr;
    }
    else if (isNumericRange(levels))
    {
        // the dialog and the key-ins store level codes; the scan's mask is over level ids
        wchar_t* ids = nullptr;
        qxLevel_convertCodeToIDString(&ids, levels, model, QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType),
                                      true);
        mask = qxLevel_createLevelIDMask(model, false, false, false);
        // codes that name no level select nothing
        const int built = mask ? qxLevel_buildMaskFromRangeString(ids ? ids : L"<NONE>", mask, 1) : QX_ERROR;
        qxStringDynamic_freeW(&ids);
        if (built != QX_SUCCESS)
        {
            qxLevel_destroyLevelMask(&mask);
            return nullptr;
        }
        *levelNames = nullptr;
        if (ignored.empty())
            return mask;
    }
    else
        return nullptr;
    if (BitMask* named = qxLevel_createLevelIDMask(model, false, false, false))
    {
        qxLevel_buildIDMaskFromNames(ignored.c_str(), named, model,
                                     QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType));
        mdlBitMask_operation(mask, named, BITMASK_ANDNOT);
        qxLevel_destroyLevelMask(&named);
        *excluded = nullptr;
    }
    return mask;
}

void appendCount(WChar* text, size_t size, const wchar_t* format, int count)
{
    if (count <= 0)
        return;
    size_t used = std::wcslen(text);
    std::swprintf(text + used, size - used, format, count);
}

void showSummary(const QXP_Clip_Array_Struct* clipArray)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_CONFIG&  config = gSettings.config;
    const Int32*                       counts = gSettings.dialog.tools.scanStats.counts;
    const wchar_t*                     end = L"End of design file.";
    if (conform.iSelectionSet)
        end = L"End of selection.";
    else if (conform.period.bActiveDate1)
        end = L"End of scan period.";
    else if (conform.iClipFence && mdlFence_isDefined())
        end = L"End of Fence scan.";
    else if (config.cBorderSheetsPlotShapeP && *config.cBorderSheetsPlotShapeP && clipArray && clipArray->count > 0 &&
             (config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside))
        end = L"End of scan boundary";
    WChar text[ENGINE_SUMMARY_CHARS];
    std::swprintf(text, ENGINE_SUMMARY_CHARS, L"%ls\n\n%d unmatched feature(s)\n%d changed\n%d ignored\n", end,
                  counts[SCAN_STAT_UNMATCHED], counts[SCAN_STAT_CHANGED], counts[SCAN_STAT_IGNORED]);
    appendCount(text, ENGINE_SUMMARY_CHARS, L"%d added to the table\n", counts[SCAN_STAT_ADDED]);
    appendCount(text, ENGINE_SUMMARY_CHARS, L"%d dropped\n", counts[SCAN_STAT_DROPPED]);
    appendCount(text, ENGINE_SUMMARY_CHARS, L"%d deleted\n", counts[SCAN_STAT_DELETED]);
    appendCount(text, ENGINE_SUMMARY_CHARS, L"%d outside scan period\n", counts[SCAN_STAT_OUTSIDEPERIOD]);
    conformDialog_displayMLText(text);
}

bool anyScanType()
{
    const DICTIONARY_SETTINGS_SCANTYPE& on = gSettings.dialog.conform.scanType;
    return on.iCells || on.iLinear || on.iShape || on.iText || on.iDim || on.iLeader || on.iHatch || on.iSolid ||
           on.iTags;
}

/* The stopped element read again, whole, as outside the scan's scope (with the model's
   values the scope keeps): its record then serves the description and the commands as
   well. */
void readStoppedElement(const ConformPositionS& pos, DgnModelRefP model, QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    MSElementDescr* dscr = nullptr;
    const UInt32    at = pos.headerFilePos ? pos.headerFilePos : pos.unmatchedFilePos;
    /* a stop inside a complex element has just kept it, as a read would give it */
    const bool kept = sKept.dscr && sKept.topPos == at && sKept.model == model;
    if (kept)
        dscr = sKept.dscr;
    else if (!mdlElmdscr_read(&dscr, at, model, 0, nullptr) || !dscr)
        return;
    MSElementDescr* element = nullptr;
    if (kept && sKept.uniqueIds && mdlElement_getID(&sKept.path.back().dscr->el) == pos.unmatchedElementId)
        element = sKept.path.back().dscr;
    else
        element = qxElm_findByIDInElmDescr(dscr, pos.unmatchedElementId);
    if (element)
    {
        const UInt32 filePos = element->h.elementRef ? elementRef_getFilePos(element->h.elementRef) : at;
        comSymb_readWholeFromElement(element, &element->el, filePos, model, symbology, sReadOptions);
    }
    if (!kept)
        mdlElmdscr_freeAll(&dscr);
}

/* After a stop of the conform run: the stop's element kept when the stop lies inside it (the
   path is then the walk's, outermost first), else whatever was kept dropped. */
void keepStop(MSElementDescr* top, UInt32 topPos, DgnModelRefP model)
{
    std::vector<PathStep>& path = sStopPath;
    std::reverse(path.begin(), path.end());
    const ConformPositionS& pos = *sPosition;
    UInt64                  changes = 0;
    if (path.size() < 2 || path.front().dscr != top || path.front().offset != 0 || pos.componentOffset == 0 ||
        UInt32(path.back().offset) != pos.componentOffset ||
        dgnModel_getChangeCount(mdlModelRef_getDgnModel(model), &changes) != SUCCESS)
    {
        dropKept();
        return;
    }
    if (top != sKept.dscr)
    {
        dropKept();
        MSElementDescr* copy = nullptr;
        if (mdlElmdscr_duplicate(&copy, top) != SUCCESS || !copy)
            return;
        /* the path's elements in the copy: the same places among their siblings */
        MSElementDescr* original = top;
        MSElementDescr* inCopy = copy;
        path.front().dscr = copy;
        for (size_t i = 1; i < path.size(); ++i)
        {
            MSElementDescr* o = original->h.firstElem;
            MSElementDescr* c = inCopy->h.firstElem;
            while (o && c && o != path[i].dscr)
                o = o->h.next, c = c->h.next;
            if (!o || !c)
            {
                mdlElmdscr_freeAll(&copy);
                return;
            }
            original = o;
            inCopy = path[i].dscr = c;
        }
        std::vector<UInt64> ids;
        collectIds(copy, ids);
        std::sort(ids.begin(), ids.end());
        sKept.uniqueIds = std::adjacent_find(ids.begin(), ids.end()) == ids.end();
        sKept.dscr = copy;
    }
    sKept.path.swap(path);
    sKept.model = model;
    sKept.changeCount = changes;
    sKept.topPos = topPos;
}

/* Whether the resume walks on in the kept element: the same model, unchanged, the resume at
   the kept stop, the walk about to take the stop's offset as its own (it does not when an
   element before the stop was walked since), and the scan handing out the element next as
   it would read it (a level or type left out since passes it over). Past the element the
   scan then stands where reading it would have left it. Else the kept element is dropped. */
bool keptServes(ScanCriteria* criteria, const ConformPositionS& pos, DgnModelRefP model)
{
    if (!sKeepingContext || !sKept.dscr)
        return false;
    UInt64 changes = 0;
    if (sKept.model != model || pos.resumeFilePos != sKept.topPos || !pos.componentOffset ||
        pos.componentOffset != UInt32(sKept.path.back().offset) || sLastSeenPos < sKept.topPos ||
        dgnModel_getChangeCount(mdlModelRef_getDgnModel(model), &changes) != SUCCESS ||
        changes != sKept.changeCount)
    {
        dropKept();
        return false;
    }
    const UInt32 start = mdlScanCriteria_getFilePos(criteria);
    UInt32       found = 0, reached = 0;
    int          count = 1;
    mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
    const int st = mdlScanCriteria_scan(criteria, &found, &count, &reached);
    mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_ITERATE_ELMDSCR, 0, false);
    if (st == BUFF_FULL && count == 1 && found == sKept.topPos)
        return true;
    mdlScanCriteria_setStartFilePos(criteria, start);
    dropKept();
    return false;
}

/* The kept element walked on from its stop, as the scan's callback would walk it. */
int walkKept(ScanCriteria* criteria)
{
    sResumeStep = 1;
    const int st = conformCallback_elmDscr(sKept.dscr, sKeepingContext, criteria);
    sResumeStep = 0;
    return st;
}

} // namespace

/* ---- the scan -------------------------------------------------------------------------- */

int conformCallback_elmDscr(MSElementDescr* dscr, void* userData, ScanCriteria*)
{
    ConformGetNextErrorS* ctx = static_cast<ConformGetNextErrorS*>(userData);
    if (!ctx || !dscr)
        return 0;
    const UInt32 topPos = dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : 0;
    const int    st = walkChain(ctx, dscr, topPos, dscr->h.dgnModelRef);
    if (st == ENGINE_STOP && ctx == sKeepingContext)
        keepStop(dscr, topPos, dscr->h.dgnModelRef);
    return st;
}

int conform_getNextUnmatched(ScanCriteria* criteria, ConformPositionS* position, DgnModelRefP model,
                             QXP_Clip_Array_Struct* clipArray, bool interactive)
{
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    if (!criteria)
        return 0;
    ConformPositionS& pos = position ? *position : sNoPosition;
    sPosition = &pos;
    sAborted = false;
    sShownPercent = -1;
    sProgressAt = 0;
    sHostPaceLeft = 0;
    sCheckedInScan = 0;
    int code = BUFF_FULL;
    {
        /* the model's shared values and the forest's match lists hold for the whole scan;
           over a forest the reads leave out what none of its features compares */
        /* a run's resume takes up the match lists its last stop kept, and with them the
           scan scope's plan of the forest (so the forest scope opens first) */
        std::optional<ComSymbForestScope> forestScope;
        if (sScopeForest)
        {
            const ResumeKey key = resumeKey(sScopeForest, model);
            forestScope.emplace(&key, sizeof key);
        }
        else
            forestScope.emplace();
        std::optional<ComSymbScanScope> scanScope;
        if (sScopeForest)
        {
            scanScope.emplace(sScopeForest);
            sReadOptions = forestChecksCells(sScopeForest) ? QXSYMB_READ_ALL : QXSYMB_READ_NOCELLCHECKSUMS;
        }
        else
            scanScope.emplace();
        UInt32 at = pos.resumeFilePos;
        if (at && qxScan_initialiseAtFilePos(criteria, model, &at) != QX_SUCCESS)
            code = END_OF_DGN;
        bool inKept = code != END_OF_DGN && keptServes(criteria, pos, model);
        while (code != END_OF_DGN)
        {
            if (abortConfirmed())
            {
                gSettings.dialog.report.biAbortReport = true;
                code = END_OF_DGN;
                break;
            }
            UInt32 reached = pos.resumeFilePos;
            int    st = 0;
            if (inKept)
            {
                inKept = false;
                st = walkKept(criteria);
                if (!st)
                {
                    /* the element is done: the scan goes on after it */
                    mdlScanCriteria_setStartFilePos(criteria, sKept.topPos + 1);
                    dropKept();
                }
            }
            if (!st)
                st = qxScan_scanByScanItem(criteria, nullptr, 0, nullptr, &reached);
            pos.resumeFilePos = reached;
            if (st == ENGINE_STOP || st == END_OF_DGN)
            {
                code = st == ENGINE_STOP ? BUFF_FULL : END_OF_DGN;
                if (code == BUFF_FULL)
                {
                    comSymb_keepForestIndex();
                    if (sStoppedRecord)
                        readStoppedElement(pos, model, sStoppedRecord);
                }
                break;
            }
            if (st == MDLERR_BADELEMENT)
            {
                /* step over the bad record, one position at a time */
                if (reached >= last)
                {
                    code = st;
                    break;
                }
                pos.resumeFilePos = reached + 1;
                mdlScanCriteria_setStartFilePos(criteria, pos.resumeFilePos);
            }
        }
    }
    sPosition = &sNoPosition;
    if (code != END_OF_DGN)
        return 0;
    if (sKeepingContext)
        dropKept();
    pos.resumeFilePos = 0;
    if (interactive)
    {
        conform_stop(true);
        /* no stop is current: the candidates would outlive the features deleted below */
        flatList_destroyList(&gSettings.conformRun.candidateList);
        conform_showMatches();
        feature_promptMultiDeleteFlag(0, true);
        featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged);
        showSummary(clipArray);
    }
    pos.unmatchedFilePos = 0;
    pos.unmatchedElementId = 0;
    pos.lastStoppedElementId = 0;
    return 0;
}

int conform_findNextError(QXLIB_SYMBOLOGYFEATURE* features, DgnModelRefP model, ConformPositionS* position,
                          const WChar* levels, bool interactive)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const bool fence = conform.iClipFence && mdlFence_isDefined();
    if (fence)
        conform_setGlobalSettings(&gSettings, 1);
    else if (!position || !position->resumeFilePos)
    {
        if (int st = conform_checkGlobalSettings(&gSettings))
            return st;
    }

    const std::wstring     ignored = scan_ignoredLevelNames();
    const wchar_t*         levelNames = nullptr;
    const wchar_t*         excluded = nullptr;
    BitMask*               mask = runLevelMask(model, levels, ignored, &levelNames, &excluded);
    ConformGetNextErrorS   ctx{};
    ConformPositionS       local{};
    ConformPositionS*      pos = position ? position : &local;
    if (!pos->resumeFilePos)
        ++sRunSerial;
    ScanCriteria* scan = qxScan_createScanElmDSPIterator(
        model, nullptr, levelNames, excluded, mask, pos->resumeFilePos, scan_setLastSavedElementTypes,
        QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), false, conformCallback_elmDscr, &ctx);
    if (!scan)
    {
        qxLevel_destroyLevelMask(&mask);
        return 0;
    }

    if (fence)
        ctx.fenceClip = toolsFence_getClipByMode(gSettings.dialog.feature.iFenceMode);
    /* the run's cache owns the areas: the context only borrows them */
    if (QXP_Clip_Array_Struct* areas = conform_getBorderAreas(model))
        ctx.clipArray = *areas;
    DICTIONARY_SETTINGS_PERIOD& period = conform.period;
    if (period.bActiveDate1)
    {
        bool joined = false;
        comConfig_getScanPeriodTimes(&ctx.period1Start, &ctx.period1End, &ctx.period2Start, &ctx.period2End, model,
                                     period.iSegment1, period.iSegment2, period.iMode1, period.iMode2,
                                     period.iOperator, period.iOrSelector, &period.date1, &period.date2,
                                     period.bActiveDate2, &joined);
        ctx.periodFlag = joined;
    }
    ctx.visited = 0;
    /* counting walks the whole model: once a run, not at every resume */
    Int32& elementCount = gSettings.conformRun.elementCount;
    if (!pos->resumeFilePos)
        elementCount = Int32(dgnModel_getElementCount(mdlModelRef_getDgnModel(model), DGNMODEL_COUNT_GRAPHIC));
    ctx.elementCount = elementCount;
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    ctx.firstGraphicPos = first;
    ctx.lastGraphicPos = last;
    ctx.selectionFilter = conform.iSelectionSet != 0;
    ctx.selectionInvert = conform.iSelectionSetInvert != 0;
    ctx.featureList = features;
    ctx.symbology = &conform.elementSymbology;
    ctx.interactive = interactive;
    ctx.errorTolerance = comSymb_getGlobalErrorUors();
    ctx.errorScale = tools_getErrorScale(model);
    sScopeForest = features;
    sStoppedRecord = ctx.symbology;
    sKeepingContext = &ctx;

    conform_getNextUnmatched(scan, pos, model, &ctx.clipArray, interactive);
    sScopeForest = nullptr;
    sStoppedRecord = nullptr;
    sKeepingContext = nullptr;
    sReadOptions = QXSYMB_READ_ALL;

    if (ctx.unmatchedElementId > 0 && interactive)
    {
        conform_showMatches();
        conformDialog_updateDialog();
        conform_showUnmatched(pos->unmatchedElementId, model, &conform.elementSymbology, conform.bZoom,
                              conform.dZoomFactor, conform.dMinimumRange, conform.iWindow, conform.bSelect,
                              conform.bHighlight, -1, &conform.iTimerHandle, pos->headerFilePos,
                              CONFORMDIALOG_ID);
    }
    qxScan_destroyScanItem(&scan);
    ctx.fenceClip = nullptr;
    qxLevel_destroyLevelMask(&mask);
    return 0;
}

int conform_start(DgnModelRefP model)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    ConformPositionS&            pos = gSettings.conformRun.position;
    scan_clearStats(&gSettings.dialog.tools.scanStats);
    pos.resumeFilePos = pos.headerFilePos = 0;
    pos.unmatchedElementId = pos.lastStoppedElementId = 0;
    pos.componentOffset = pos.savedResumeFilePos = 0;
    DgnModelRefP at = model;
    gSettings.conformRun.endFilePos = mdlElement_getFilePos(FILEPOS_EOF, &at);
    conform.cDifferenceA[0] = 0;
    sLastSeenId = 0;
    sLastSeenPos = 0;
    conform_dropBorderAreas();

    toolsDisplay_resetDisplay(false, false);
    conform.iZoomMode = conform.bZoom ? 1 : 0;
    qxView_fitAllModels(tcb->lstvw);
    mdlView_updateSingle(tcb->lstvw);

    if (!anyScanType())
    {
        errorMsg_logMessage(TEXT("WARNING: No scan feature types defined.\n\nYou must scan for at least one type of ")
                                TEXT("feature (e.g. Cells, Linear, Text, etc)."),
                            -119, MSGBOX_ICON_WARNING, false);
        mdlInput_sendCommand(CMD_CONFORM_SCANAREA, L"", INPUTQ_EOQ, nullptr, true);
        return 0;
    }

    const int tracking = conform_createTrackingTable();
    gSettings.conformRun.runningDialogId = conformDialog_get() ? CONFORMDIALOG_ID : 0;

    WChar levels[sizeof conform.cLevelDescrA + 1];
    qxData_wideFromCp1252Field(levels, sizeof conform.cLevelDescrA + 1, conform.cLevelDescrA,
                               sizeof conform.cLevelDescrA);
    mdlSystem_extendedAbortEnable(true);
    conform_findNextError(gSettings.featureForest, model, &pos, levels, true);
    mdlSystem_extendedAbortEnable(false);
    return tracking;
}

int conform_initialise(const char* tableNames)
{
    conform_dropBorderAreas();
    MSDialog* db = conformDialog_get();
    if (!db)
        return 0;
    gSettings.conformRun.position.resumeFilePos = 0;
    conform_stop(true);
    conform_showMatches();
    conformDialog_updateDialog();
    if (DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, CONFORMDIALOG_ITEM_ScaleCombo, 0))
    {
        ListModel* old = mdlDialog_comboBoxGetListModelP(combo->rawItemP);
        mdlDialog_comboBoxSetListModelP(combo->rawItemP, conform_buildActiveScaleListModel());
        if (old)
            mdlListModel_destroy(old, true);
    }
    conformDialog_initialiseMLText();
    if (tableNames && *tableNames)
    {
        TChar names[1024], title[96];
        qxData_textFromCp1252Field(names, 1024, tableNames, std::strlen(tableNames));
        featureTable_getAbbrevNameList(title, names, 96);
        WChar wide[96];
        qxTChar_towcs(wide, title, 95);
        mdlWindow_titleSet(db, wide);
    }
    return 0;
}

bool conform_matchCellComponents(MSElementDescr* cell, DgnModelRefP model, UInt32, QXLIB_SYMBOLOGYFEATURE* features,
                                 bool allowRanges, double errorTolerance, double errorScale,
                                 const DICTIONARY_SETTINGS_DRAWINGSCALE* drawingScale, ScanStatisticsS* stats,
                                 UInt64* outId)
{
    if (!cell || !cell->h.firstElem)
        return false;
    CellWalk walk{cell, features, allowRanges, drawingScale, errorTolerance, errorScale, stats, 0};
    MSElementDescr* chain = cell;
    int st = qxElm_modifyElementDescr(&chain, model, 0, matchComponent, &walk);
    if (outId)
        *outId = walk.unmatchedId;
    return st != QX_ERROR;
}

namespace {

/* the component walk of change all: writing starts at the search component */
bool                   sWriting;
QXLIB_SYMBOLOGYFEATURE sSearchFeature;

void logLine(FILE* log, const TChar* format, ...)
{
    if (!log)
        return;
    TChar   text[512];
    va_list args;
    va_start(args, format);
    qxTChar_vsnprintf(text, 511, format, args);
    va_end(args);
    comLog_print(log, TEXT("%s> %s"), qxMisc_getAsciiTime(), text);
}

} // namespace

int conform_writeSymOnMatch(MSElement* element, void* request, DgnModelRefP model, MSElementDescr* dscr,
                            MSElementDescr** outDscr)
{
    if (!gSettings.conformRun.position.unmatchedElementId)
        return MODIFY_STATUS_ABORT;
    QXLIB_SYMBOLOGYWRITE* write = static_cast<QXLIB_SYMBOLOGYWRITE*>(request);
    assert(write && element);
    FILE* log = write->pLogFile;
    if (write->iComponentCount > 100)
    {
        if (!qxDialog_statusGetCompletionBarDBSP())
            qxDialog_statusOpenCompletionBar(TEXT("Processing large complex element..."));
        qxDialog_statusUpdateCompletionBar(nullptr, int(UInt64(write->iComponentsDone) * 100 / write->iComponentCount));
    }
    const UInt64 id = mdlElement_getID(element);
    const UInt32 filePos = dscr && dscr->h.elementRef ? elementRef_getFilePos(dscr->h.elementRef) : 0;
    if (id)
    {
        ++write->iComponentsDone;
        logLine(log, TEXT("Scanning inside complex element component: %d.\n"), int(write->iComponentsDone));
    }
    if (dscr && !dscr->h.myHeader)
    {
        sWriting = false;
        logLine(log, TEXT("Found head component at filepos: %d. Element ID: %llu\n"), int(filePos),
                (unsigned long long)id);
    }
    if (id && id == write->iElementId)
    {
        sWriting = true;
        featureDefine_featureFromSymbology(&sSearchFeature, &gSettings.dialog.conform.elementSymbology);
        logLine(log, TEXT("Found search component with Element ID: %llu.\n"), (unsigned long long)id);
    }
    int result = 0;
    if (sWriting)
    {
        qxSymb_readFromElement(dscr, element, filePos, model, &sComponentSymbology);
        if (feature_matchBySymbology(&sSearchFeature, &sComponentSymbology, false, false, 1.0,
                                     comSymb_getGlobalErrorUors(), tools_getErrorScale(model), false, nullptr,
                                     nullptr, nullptr, model))
        {
            logLine(log, TEXT("Found matching component for replacement Element ID: %llu.\n"),
                    (unsigned long long)id);
            result = qxSymb_writeToElement(element, write, model, dscr, outDscr);
            write->bRepeatChoice = 1;
            if (result & (MODIFY_STATUS_REPLACE | MODIFY_STATUS_REPLACEDSCR))
            {
                if (write->piChangedCount)
                    ++*write->piChangedCount;
                ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_SYMBWRITTEN];
                gSettings.conformRun.bChangeAllNoChange = false;
                gSettings.conformRun.bChangeAllChanged = true;
                result &= ~MODIFY_STATUS_ABORT;
            }
            else if (result)
                logLine(log, TEXT("WARNING: No change detected on write component for Element ID: %llu.\n"),
                        (unsigned long long)id);
        }
        else if (id == write->iElementId)
            logLine(log,
                    TEXT("WARNING: the feature at filepos %d, Element ID: %llu / %llu does not match the search ")
                        TEXT("symbology.\n"),
                    int(filePos), (unsigned long long)id, (unsigned long long)write->iElementId);
    }
    if (mainUtility_handleUserAbort(TEXT("Abort Change-All operation?"), true))
        return MODIFY_STATUS_ABORT;
    return result;
}

int conform_validateWrittenElm(MSElement* element, UInt32 filePos)
{
    if (!element || !(element->ehdr.flags & (ELMHDR_COMPLEX | ELMHDR_COMPLEX_HEADER)))
        return 0;
    DgnModelRefP    model = mdlModelRef_getActive();
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) || !dscr)
        return 0;
    MSElementDescr* copy = nullptr;
    if (mdlElmdscr_duplicate(&copy, dscr) == SUCCESS && copy)
    {
        mdlElmdscr_validate(copy, model);
        if (mdlElement_getType(&copy->el) == CELL_HEADER_ELM)
            qxCell_setRange(copy, model);
        mdlElmdscr_rewrite(copy, dscr, filePos);
        mdlElmdscr_freeAll(&copy);
    }
    mdlElmdscr_freeAll(&dscr);
    return 0;
}

ListModel* conform_buildActiveScaleListModel(void)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    const char*                       list = scale.cActiveScale;
    if (scale.MultiScale)
    {
        toolsDrawingScale_formatMultiscales(scale.MultiScales, scale.ActiveScale, scale.UseScale, true,
                                            gSettings.config.cDrawingScaleValuesP);
        list = scale.MultiScales;
    }
    ListModel* model = mdlListModel_create(1);
    if (!model)
        return nullptr;
    for (const char* at = list; at && *at;)
    {
        const char* comma = std::strchr(at, ',');
        const std::string member(at, comma ? size_t(comma - at) : std::strlen(at));
        at = comma ? comma + 1 : nullptr;
        if (member.find_first_not_of(' ') == std::string::npos)
            continue;
        const double value = std::atof(member.c_str());
        ListRow*     row = mdlListRow_create(model);
        ListCell*    cell = row ? mdlListRow_getCellAtIndex(row, 0) : nullptr;
        if (!cell)
            continue;
        MSWChar shown[64];
        formatScale(shown, 64, value);
        mdlListCell_setDoubleValue(cell, value);
        mdlListCell_setDisplayText(cell, shown);
        mdlListCell_setIcon(cell, RTYPE_Icon, ICONID_DrawingScale, mdlSystem_getCurrMdlDesc());
        mdlListModel_addRow(model, row);
    }
    return model;
}

int conform_firstSupportedCallback(MSElementDescr** dscr, UInt32 filePos, DgnModelRefP model, bool skip, int spare,
                                   ...)
{
    if (skip || !dscr || !*dscr)
        return 0;
    va_list args;
    va_start(args, spare);
    UInt32* found = va_arg(args, UInt32*);
    va_end(args);
    if (!found || !qxSymb_elmIsSupported(&(*dscr)->el, true, filePos, model, false))
        return 0;
    *found = filePos;
    return QX_ERROR;
}
