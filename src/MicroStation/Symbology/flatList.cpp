/* The candidate list: building it from the feature forest, finding members, counting
   them, the weighted score and the score text. */
#include "flatList.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>
#include "comSymbCellCache.h"
#include "comSymbMatch.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxTChar.h"
#include "toolsServices.h"

/* The values behind flatListFunc_getOrSetScale: stored and given back only. */
static UInt8  gScaleFlagA = 0;
static UInt8  gScaleFlagB = 0;
static double gScale = 0;

static bool shapesAsLinear()
{
    return gSettings.config.bCheckShapesAsLinear != 0;
}

/* Member nodes of destroyed lists, each with its member block, chained by next for the next
   list: a run builds and destroys a list of every feature of the type per unmatched element,
   and a heap allocation and free per node and per member cost more than the node's score.
   At most as many as a large list holds are held. */
constexpr size_t             kMaxSpareNodes = 4096;
static QXLIB_LINKEDLISTNODE* gSpareNodes = nullptr;
static size_t                gSpareNodeCount = 0;

/* a member node as qxList would make it for a list of flatList_createList */
static bool isPlainMemberNode(const QXLIB_LINKEDLISTNODE* n)
{
    return n->member && !n->firstChild && n->memberSize == sizeof(QXLIB_FLATFEATURE) && n->flags == 0 &&
           n->userValue == 0;
}

/* a spare node linked after the head, its member's bytes left to the caller; null when none
   is spare */
static QXLIB_FLATFEATURE* insertSpareAfterHead(QXLIB_LINKEDLISTNODE* head)
{
    QXLIB_LINKEDLISTNODE* n = gSpareNodes;
    if (!n)
        return nullptr;
    gSpareNodes = n->next;
    --gSpareNodeCount;
    n->previous = head;
    n->next = head->next;
    if (head->next)
        head->next->previous = n;
    head->next = n;
    return static_cast<QXLIB_FLATFEATURE*>(n->member);
}

QXLIB_LINKEDLISTNODE* flatList_createList(QXLIB_SYMBOLOGYFEATURE* root, int elmFeatureType)
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(QXLIB_FLATFEATURE), 0, 0, 0);
    if (!list)
        return nullptr;
    FLATLIST_INSERTCONTEXT context{list, elmFeatureType, comSymbMatch_beginLookupRound()};
    featureTable_modifyFeatureList(root, flatList_insertFeature, &context);
    return list;
}

/* Copies a kept list gave back, for the next list kept: a run frees its stop's list and
   keeps the next one's, and the heap hands large freed blocks back to the system, so that
   fresh copies would fault in new pages every stop (they cost far more than the copying). At
   most as many as a large list holds are held. */
constexpr size_t kMaxSpareCopies = 2048;
static std::vector<std::unique_ptr<QXLIB_SYMBOLOGYDIALOG>> gSpareCopies;

static QXLIB_SYMBOLOGYDIALOG* newCopy(const QXLIB_SYMBOLOGYDIALOG& settings)
{
    if (gSpareCopies.empty())
        return new (std::nothrow) QXLIB_SYMBOLOGYDIALOG(settings);
    QXLIB_SYMBOLOGYDIALOG* copy = gSpareCopies.back().release();
    gSpareCopies.pop_back();
    std::memcpy(copy, &settings, sizeof settings);
    return copy;
}

void flatListFunc_releaseMember(void* member)
{
    if (!member)
        return;
    auto* m = static_cast<QXLIB_FLATFEATURE*>(member);
    std::unique_ptr<QXLIB_SYMBOLOGYDIALOG> copy(m->ownCopy);
    m->ownCopy = nullptr;
    if (copy && gSpareCopies.size() < kMaxSpareCopies)
        gSpareCopies.push_back(std::move(copy));
}

int flatList_keepList(QXLIB_LINKEDLISTNODE** list)
{
    if (!list || !*list)
        return 0;
    for (QXLIB_LINKEDLISTNODE* n = (*list)->next; n; n = n->next)
    {
        auto* member = static_cast<QXLIB_FLATFEATURE*>(n->member);
        if (!member || member->ownCopy)
            continue;
        member->ownCopy = newCopy(*member->dialog);
        if (!member->ownCopy)
        {
            /* a list partly borrowing must not outlive the call */
            flatList_destroyList(list);
            return QX_ERROR;
        }
        member->dialog = member->ownCopy;
    }
    return 0;
}

QXLIB_LINKEDLISTNODE* flatList_createKeptList(QXLIB_SYMBOLOGYFEATURE* root, int elmFeatureType)
{
    QXLIB_LINKEDLISTNODE* list = flatList_createList(root, elmFeatureType);
    flatList_keepList(&list);
    return list;
}

void flatList_destroyList(QXLIB_LINKEDLISTNODE** list)
{
    if (!list)
        return;
    /* the plain member nodes after the head are kept for the next list; the head and
       whatever else a caller linked in are freed as qxList frees them */
    if (QXLIB_LINKEDLISTNODE* head = *list)
    {
        QXLIB_LINKEDLISTNODE* n = head->next;
        while (n && gSpareNodeCount < kMaxSpareNodes && isPlainMemberNode(n))
        {
            QXLIB_LINKEDLISTNODE* next = n->next;
            flatListFunc_releaseMember(n->member);
            n->previous = n->parent = nullptr;
            n->next = gSpareNodes;
            gSpareNodes = n;
            ++gSpareNodeCount;
            n = next;
        }
        head->next = n;
        if (n)
            n->previous = head;
    }
    qxList_destroyExt(list, flatListFunc_releaseMember);
}

void flatList_freeSpareNodes()
{
    while (QXLIB_LINKEDLISTNODE* n = gSpareNodes)
    {
        gSpareNodes = n->next;
        n->next = nullptr;
        qxList_freeNode(n);
    }
    gSpareNodeCount = 0;
}

/* qxList walks hand the head's empty member over too */
static int matchIdMember(void* member, void* id)
{
    return member && flatListFunc_matchId(static_cast<QXLIB_FLATFEATURE*>(member), static_cast<const int*>(id));
}

QXLIB_FLATFEATURE* flatList_getMemberById(QXLIB_LINKEDLISTNODE* list, int id)
{
    if (!list)
        return nullptr;
    return static_cast<QXLIB_FLATFEATURE*>(qxList_searchForData(list, matchIdMember, &id));
}

int flatList_insertFeature(QXLIB_SYMBOLOGYFEATURE* feature, void* context)
{
    auto* insert = static_cast<FLATLIST_INSERTCONTEXT*>(context);
    if (!feature || !insert || !insert->list)
        return QX_ERROR;
    const int type = feature->dialog.iType;
    if ((feature->iFlags & (QXFEATURE_FLAG_Group | QXFEATURE_FLAG_Flagged)) || type == QXFEATURE_TYPE_Command ||
        type == QXFEATURE_TYPE_Separator)
        return 0;
    if (insert->elmFeatureType != -1 && !feature_typesAreCompatible(insert->elmFeatureType, type, shapesAsLinear()))
        return 0;

    /* right after the head: the list ends up in the reverse of the walk order. The settings
       are borrowed, not copied: they are large, and most lists end with their call. */
    QXLIB_FLATFEATURE* member = nullptr;
    if (insert->list->memberSize == sizeof(QXLIB_FLATFEATURE) && insert->list->flags == QXLIST_FLAG_HEAD &&
        insert->list->userValue == 0)
        member = insertSpareAfterHead(insert->list);
    if (!member)
        member = static_cast<QXLIB_FLATFEATURE*>(qxList_insertUnfilledAfterMemberIndex(insert->list, 0));
    if (!member)
        return QX_ERROR;
    member->dialog = &feature->dialog;
    member->iFlags = feature->iFlags;
    member->score = QXLIB_MATCHSCORE{};
    member->iId = feature->iId;
    member->pParentDialog = feature->pParent ? &feature->pParent->dialog : nullptr;
    member->iLookupRound = insert->lookupRound;
    member->ownCopy = nullptr;
    return 0;
}

void flatList_sortLinear()
{
}

bool flatListFunc_matchId(QXLIB_FLATFEATURE* member, const int* id)
{
    return member && id && member->iId == *id;
}

int flatListFunc_countMatches(QXLIB_FLATFEATURE* member, FLATLIST_COUNTCONTEXT* context)
{
    if (!member || !context || !context->counter)
        return 0;
    if (!feature_typesAreCompatible(member->dialog->iType, context->elmFeatureType, shapesAsLinear()))
        return 0;
    if (context->flagMask && !(member->iFlags & context->flagMask))
        return 0;
    ++*context->counter;
    return 0;
}

void flatList_beginScoring(FLATLIST_SCORING* scoring, const QXLIB_ELEMENTSYMBOLOGY* element)
{
    scoring->element = element;
    scoring->elmFeatureType = element ? feature_getFeatureTypeBySym(element) : 0;
    scoring->model = mdlModelRef_getActive();
    scoring->scale = toolsDrawingScale_getEffective();
    scoring->tolerance = comSymb_getGlobalErrorUors();
    scoring->errorScale = tools_getErrorScale(scoring->model);
    scoring->multiScales = nullptr;
    comSymb_getActiveScale(nullptr, &scoring->multiScales);
    scoring->useRanges = gSettings.dialog.conform.scanType.iAllowRanges != 0;
    comSymb_beginElementSide(&scoring->side, element);
}

int flatListFunc_getAdvancedMatchScoreFor(QXLIB_FLATFEATURE* member, FLATLIST_SCORING* scoring)
{
    if (!member || !scoring || !scoring->element || (member->iFlags & QXFEATURE_FLAG_Group))
        return 0;
    member->score = QXLIB_MATCHSCORE{};
    if (!feature_typesAreCompatible(scoring->elmFeatureType, member->dialog->iType, shapesAsLinear()))
        return 0;
    ComSymbLookupRound round(member->iLookupRound);   /* the cell libraries searched once a list */
    comSymb_matchScored(member->dialog, &scoring->side, scoring->scale, scoring->tolerance, scoring->errorScale,
                        scoring->multiScales, scoring->useRanges, &member->score, scoring->model);
    return 0;
}

int flatListFunc_getAdvancedMatchScore(QXLIB_FLATFEATURE* member, const QXLIB_ELEMENTSYMBOLOGY* element)
{
    DgnModelRefP model = mdlModelRef_getActive();
    const double tolerance = comSymb_getGlobalErrorUors();
    const double errorScale = tools_getErrorScale(model);
    if (!member || !element || (member->iFlags & QXFEATURE_FLAG_Group))
        return 0;
    member->score = QXLIB_MATCHSCORE{};
    if (!feature_typesAreCompatible(feature_getFeatureTypeBySym(element), member->dialog->iType, shapesAsLinear()))
        return 0;
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(nullptr, &multiScales);
    ComSymbLookupRound round(member->iLookupRound);   /* the cell libraries searched once a list */
    /* the record given, which in a conform run is the examined element's record of the
       settings; comparing another record than the one typed above would mix two elements */
    comSymb_match(member->dialog, element, toolsDrawingScale_getEffective(),
                  tolerance, errorScale, multiScales, nullptr, gSettings.dialog.conform.scanType.iAllowRanges != 0,
                  nullptr, false, &member->score, model);
    return 0;
}

void flatListFunc_getOrSetScale(UInt8* flagA, UInt8* flagB, double* scale, bool set)
{
    if (set)
    {
        if (flagA)
            gScaleFlagA = *flagA;
        if (flagB)
            gScaleFlagB = *flagB;
        if (scale)
            gScale = *scale;
        return;
    }
    if (flagA)
        *flagA = gScaleFlagA;
    if (flagB)
        *flagB = gScaleFlagB;
    if (scale)
        *scale = gScale;
}

void flatList_formatScore(TChar* out, size_t size, const QXLIB_MATCHSCORE* score, int scoreMethod)
{
    if (!out || size == 0)
        return;
    out[0] = 0;
    if (!score)
        return;
    const int    counted = std::max(1, score->iMatches + score->iMismatches);
    const size_t room = size - 1;   /* characters before the terminator */
    switch (scoreMethod)
    {
    case 0:
        qxTChar_snprintf(out, room, TEXT("%02d"), score->iMatches);
        break;
    case 1:
        qxTChar_snprintf(out, room, TEXT("%02.0lf%%"), double(score->iMatches) / counted * 100);
        break;
    case 2:
        qxTChar_snprintf(out, room, TEXT("%3d%%"), score->iScore / counted);
        break;
    default:
        break;
    }
}
