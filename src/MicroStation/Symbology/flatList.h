/* The candidate list: the features that could apply to an unmatched element, each with
   its score for that element. */
#pragma once
#include "comSymbMatch.h"
#include "qxFeature.h"
#include "qxSymbology.h"
#include "qxList.h"
#include "qxTypes.h"

/* One candidate: the feature's settings and flags, its score for the current element, its
   id and its parent group's settings in the forest (null without a parent; valid only while
   that group stays loaded), and its list's round of cell-library lookups
   (comSymbMatch_beginLookupRound; 0: none). The settings are the forest's own while the list
   borrows them (dialog points into the feature, ownCopy null), and the list's copy once it is
   kept (flatList_keepList: dialog is ownCopy). */
struct QXLIB_FLATFEATURE
{
    const QXLIB_SYMBOLOGYDIALOG* dialog;
    UInt32                       iFlags;
    QXLIB_MATCHSCORE             score;
    Int32                        iId;
    QXLIB_SYMBOLOGYDIALOG*       pParentDialog;
    unsigned                     iLookupRound;
    QXLIB_SYMBOLOGYDIALOG*       ownCopy;
};

/* Score methods 0 and 1: one match or one mismatch per checked attribute of the member's
   settings against the element, no partial scores; iScore becomes 0. A group, or a member
   whose type does not suit the element, scores all zero; null arguments leave it as it
   is. Always 0 (a list-member callback). */
int flatListFunc_getMatchScore(QXLIB_FLATFEATURE* member, const QXLIB_ELEMENTSYMBOLOGY* element);

/* What flatList_insertFeature needs: the list, the element's feature type (-1: all) and
   the list's round of lookups (0: none). */
struct FLATLIST_INSERTCONTEXT
{
    QXLIB_LINKEDLISTNODE* list;
    int                   elmFeatureType;
    unsigned              lookupRound;
};

/* What flatListFunc_countMatches needs: the flags a member must share (0: any), the
   element's feature type and the counter it increments. */
struct FLATLIST_COUNTCONTEXT
{
    UInt32 flagMask;
    int    elmFeatureType;
    int*   counter;
};

/* Every candidate of the forest from root (the first table) for the element's feature type
   (-1: every type), newest first: the reverse of the walk order. The members borrow their
   features' settings: the list is for the call that builds it, which must not change the
   forest while it reads the list; one that outlives the call is kept first (flatList_keepList
   or flatList_createKeptList). Begins a round of cell-library lookups for the list's scores,
   which search each library once for the list. Null when the list cannot be created. */
QXLIB_LINKEDLISTNODE* flatList_createList(QXLIB_SYMBOLOGYFEATURE* root, int elmFeatureType);
/* Gives every borrowing member of *list its own copy of the settings, once: editing,
   renaming, deleting or unloading a feature later changes nothing in the list. On a failed
   copy the list is destroyed (null) and QX_ERROR returned; else 0 (also for a null list). */
int flatList_keepList(QXLIB_LINKEDLISTNODE** list);
/* flatList_createList, then flatList_keepList: a list to hold beyond the call. */
QXLIB_LINKEDLISTNODE* flatList_createKeptList(QXLIB_SYMBOLOGYFEATURE* root, int elmFeatureType);
/* Destroys the list and its members' copies and clears the pointer. */
void flatList_destroyList(QXLIB_LINKEDLISTNODE** list);
/* Frees the member nodes destroyed lists left for the next list; the add-in's unload. */
void flatList_freeSpareNodes();
/* null for a null list or an id no member has */
QXLIB_FLATFEATURE* flatList_getMemberById(QXLIB_LINKEDLISTNODE* list, int id);
/* Walk callback of flatList_createList (context: FLATLIST_INSERTCONTEXT*): 0 to go on,
   32768 on a null argument or a failed insertion. */
int flatList_insertFeature(QXLIB_SYMBOLOGYFEATURE* feature, void* context);
/* The list keeps its build order; nothing to do. */
void flatList_sortLinear();
/* Member release callback of qxList's ...Ext deletions: frees a kept member's copy. */
void flatListFunc_releaseMember(void* member);
/* member lookup callback */
bool flatListFunc_matchId(QXLIB_FLATFEATURE* member, const int* id);
/* Counts a member that suits the element type (its own type tested first) and shares a
   flag with a non-zero mask. 0. */
int flatListFunc_countMatches(QXLIB_FLATFEATURE* member, FLATLIST_COUNTCONTEXT* context);
/* Score method 2: the weighted comparison of the member's settings with the element. 0. */
int flatListFunc_getAdvancedMatchScore(QXLIB_FLATFEATURE* member, const QXLIB_ELEMENTSYMBOLOGY* element);
/* What the weighted scores of a list's members against one element share, worked out once
   by flatList_beginScoring: the element's feature type, the comparison's settings and the
   element's side (comSymb_beginElementSide). For one pass over a list: the settings, the
   record, the level table and the active model must not change while it is in use. */
struct FLATLIST_SCORING
{
    const QXLIB_ELEMENTSYMBOLOGY* element;
    int                           elmFeatureType;
    DgnModelRefP                  model;
    double                        scale, tolerance, errorScale;
    const wchar_t*                multiScales;
    bool                          useRanges;
    ComSymbElementSide            side;
};
/* element may be null (nothing is scored then). */
void flatList_beginScoring(FLATLIST_SCORING* scoring, const QXLIB_ELEMENTSYMBOLOGY* element);
/* flatListFunc_getAdvancedMatchScore of the scoring's element, the same score. 0. */
int flatListFunc_getAdvancedMatchScoreFor(QXLIB_FLATFEATURE* member, FLATLIST_SCORING* scoring);
/* set: stores the given values (each may be null); else reads them back. */
void flatListFunc_getOrSetScale(UInt8* flagA, UInt8* flagB, double* scale, bool set);

/* The candidate list box's score text for a method (0, 1, 2; anything else ""): into out
   of size characters. */
void flatList_formatScore(TChar* out, size_t size, const QXLIB_MATCHSCORE* score, int scoreMethod);
