/* The feature forest: walks, renumbering, lookups, path names and navigation over the
   loaded tables' trees. A list is a node with its following siblings and all their
   descendants; walk order is pre-order (a node, its child chain, then its next sibling)
   and never goes left of or above the starting node. A non-zero callback result stops a
   walk, which then returns the node it stopped at. */
#pragma once
#include <cstdarg>
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxSymbology.h"
#include "qxTypes.h"

struct UserProfile;

typedef int (*FeatureWalkFunc)(QXLIB_SYMBOLOGYFEATURE* node, void* userData);
typedef int (*FeatureWalkVAFunc)(QXLIB_SYMBOLOGYFEATURE* node, va_list args);

/* ---- changes ---- */
/* A number that changes whenever a feature node is made, freed, linked elsewhere or has
   its record or group flag rewritten by the functions that do so (tables loaded, unloaded
   and sorted, features added, pasted, moved and deleted, a linked feature given defaults):
   what was worked out of a forest under one number holds while the number stays. Code
   that edits a linked node's record by hand, or through a function given only its record,
   calls feature_noteForestChanged after it. */
unsigned feature_getForestGeneration();
void     feature_noteForestChanged();
/* feature_noteForestChanged when the node is linked (a forest's feature has a parent, a
   table a neighbour or a child): a record being made is noted when it is linked. */
void     feature_noteNodeChanged(const QXLIB_SYMBOLOGYFEATURE* node);

/* ---- walks ---- */
/* The callback must not unlink nodes; null when the walk ended. */
QXLIB_SYMBOLOGYFEATURE* featureTable_modifyFeatureList(QXLIB_SYMBOLOGYFEATURE* list, FeatureWalkFunc callback,
                                                       void* userData);
/* Each callback gets its own copy of the further arguments; null for a null list or callback. */
QXLIB_SYMBOLOGYFEATURE* featureTable_modifyFeatureListV(FeatureWalkVAFunc callback, QXLIB_SYMBOLOGYFEATURE* list,
                                                        ...);
QXLIB_SYMBOLOGYFEATURE* featureTable_modifyFeatureListVAList(FeatureWalkVAFunc callback,
                                                             QXLIB_SYMBOLOGYFEATURE* list, va_list args);
/* Calls back only for nodes whose flags share a bit with mask. The next sibling is taken
   before the visit, so with childrenFirst (post-order) the callback may unlink or free
   the node. */
QXLIB_SYMBOLOGYFEATURE* featureTable_modifyFeaturesByFlag(QXLIB_SYMBOLOGYFEATURE* list, FeatureWalkFunc callback,
                                                          void* userData, bool childrenFirst, UInt32 mask);
QXLIB_SYMBOLOGYFEATURE* featureTable_modifyFeaturesByFlagV(QXLIB_SYMBOLOGYFEATURE* list, FeatureWalkVAFunc callback,
                                                           bool childrenFirst, UInt32 mask, ...);
QXLIB_SYMBOLOGYFEATURE* featureTable_modifyFeaturesByFlagVAList(QXLIB_SYMBOLOGYFEATURE* list,
                                                                FeatureWalkVAFunc callback, bool childrenFirst,
                                                                UInt32 mask, va_list args);

/* ---- renumbering and counting ---- */
/* Ids 0, 1, ... in walk order, each iParentId its parent's new id; returns null. */
QXLIB_SYMBOLOGYFEATURE* featureTable_addListIds(QXLIB_SYMBOLOGYFEATURE* list);
/* nodes in walk order minus one; -1 for a null list */
int  featureTable_getListSize(QXLIB_SYMBOLOGYFEATURE* list);
bool featureTable_isEmpty(const QXLIB_SYMBOLOGYFEATURE* list);
QXLIB_SYMBOLOGYFEATURE* featureTable_findFirstByFlag(QXLIB_SYMBOLOGYFEATURE* list, UInt32 mask);
bool featureTable_containsFeature(QXLIB_SYMBOLOGYFEATURE* list, const QXLIB_SYMBOLOGYFEATURE* node);

/* ---- lookups ---- */
/* null for id -1 */
QXLIB_SYMBOLOGYFEATURE* feature_getById(QXLIB_SYMBOLOGYFEATURE* list, int id);
/* The path compares ignoring case, the node's own name exactly. */
QXLIB_SYMBOLOGYFEATURE* feature_getByFullName(QXLIB_SYMBOLOGYFEATURE* list, const TChar* fullName, bool withRoot,
                                              bool escaped);
/* Path ignoring case, and the settings match the element at the active model's drawing
   scale and tolerances. */
QXLIB_SYMBOLOGYFEATURE* feature_getByFullNameMatchingSym(QXLIB_SYMBOLOGYFEATURE* list, const TChar* fullName,
                                                         bool withRoot, bool escaped,
                                                         const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges);
/* The first sibling named exactly tableName; unless fromHere, from the head of the top chain. */
QXLIB_SYMBOLOGYFEATURE* featureTable_findByTableName(QXLIB_SYMBOLOGYFEATURE* list, const TChar* tableName,
                                                     bool fromHere);
QXLIB_SYMBOLOGYFEATURE* featureTable_getSuggestionTable(QXLIB_SYMBOLOGYFEATURE* list);

/* The comparison of a feature with an element; false for groups, commands and separators.
   scaleList (used only with useScaleList) is the list of further drawing scales that sizes
   may match. flags and score may be null. */
bool feature_matchBySymbology(const QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                              bool useRanges, bool useScale, double scale, double tolerance, double errorScale,
                              bool useScaleList, const wchar_t* scaleList, QXLIB_SYMBOLOGYCHECKS* flags,
                              QXLIB_MATCHSCORE* score, DgnModelRefP model);
/* Whether feature_matchBySymbology can match an element of the type at all. */
bool feature_canMatchElementType(const QXLIB_SYMBOLOGYFEATURE* feature, int elementType);
bool feature_getSymbologyDifferences(const QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                                     bool useRanges, bool useScale, double scale, double tolerance,
                                     double errorScale, bool useScaleList, const wchar_t* scaleList,
                                     wchar_t** differences, bool stopAtFirst, DgnModelRefP model);
/* Walk form: (const QXLIB_ELEMENTSYMBOLOGY*, int useRanges, int useScale, double scale,
   double tolerance, double errorScale, int useScaleList, const wchar_t* scaleList,
   QXLIB_SYMBOLOGYCHECKS* flags, DgnModelRefP model); 32768 on a match. */
int feature_matchBySymbologyVAList(QXLIB_SYMBOLOGYFEATURE* feature, va_list args);

/* ---- path names ---- */
/* Appends ancestors' and the node's names joined by "." (the root's only withRoot; a
   "." in a name written ".." when escaped). */
int feature_buildFullPathNameExt(TChar** out, const QXLIB_SYMBOLOGYFEATURE* node, bool withRoot, bool escaped);
int feature_buildFullPathNameAExt(char** out, const QXLIB_SYMBOLOGYFEATURE* node, bool withRoot, bool escaped);
/* Into a buffer of size characters; too long a name is shortened around "...". */
int feature_buildFullPathNameN(TChar* out, const QXLIB_SYMBOLOGYFEATURE* node, bool withRoot, bool escaped,
                               int size);
int feature_buildFullPathNameAN(char* out, const QXLIB_SYMBOLOGYFEATURE* node, bool withRoot, bool escaped,
                                int size);
/* size 1023 */
int feature_buildFullPathName(TChar* out, const QXLIB_SYMBOLOGYFEATURE* node, bool withRoot, bool escaped);
int feature_buildFullPathNameA(char* out, const QXLIB_SYMBOLOGYFEATURE* node, bool withRoot, bool escaped);
/* At the last single "."; either output may be null (each holds the full name's length).
   0 when an output was written, else 32768. */
int feature_splitNameAndPath(TChar* name, TChar* path, const TChar* fullName, bool escaped);
/* out := path "." name; escape doubles the dots in the name, no escape drops every "..". */
int feature_buildNameAndPath(TChar** out, const TChar* name, const TChar* path, bool escape);

/* ---- navigation ---- */
QXLIB_SYMBOLOGYFEATURE* feature_getFirstSibling(QXLIB_SYMBOLOGYFEATURE* node);
QXLIB_SYMBOLOGYFEATURE* feature_getLastSibling(QXLIB_SYMBOLOGYFEATURE* node);
/* the last node in walk order of the list starting at node */
QXLIB_SYMBOLOGYFEATURE* feature_getLastChild(QXLIB_SYMBOLOGYFEATURE* node);
QXLIB_SYMBOLOGYFEATURE* feature_getTopParent(QXLIB_SYMBOLOGYFEATURE* node);
/* False with the warning in message (when given; it holds 2048) when the feature checks
   the model name and the model's display name is not in its template list. */
bool feature_isAllowedInModel(const QXLIB_SYMBOLOGYFEATURE* feature, DgnModelRefP model, TChar* message);

/* ---- walk callbacks ---- */
int featureFunc_addId(QXLIB_SYMBOLOGYFEATURE* node, void* counter);        /* int* counter */
int featureFunc_countId(QXLIB_SYMBOLOGYFEATURE* node, void* counter);      /* int* counter */
int featureFunc_matchFeature(QXLIB_SYMBOLOGYFEATURE* node, void* target);  /* the node sought */
int featureFunc_matchFeatureId(QXLIB_SYMBOLOGYFEATURE* node, void* id);    /* const int* id */
/* (const TChar* fullName, int withRoot, int escaped) */
int featureFunc_matchFullName(QXLIB_SYMBOLOGYFEATURE* node, va_list args);
/* (const TChar* fullName, int withRoot, int escaped, const QXLIB_ELEMENTSYMBOLOGY*, int useRanges) */
int featureFunc_matchFullNameAndSymbology(QXLIB_SYMBOLOGYFEATURE* node, va_list args);
bool featureFunc_isFeatureHiddenByUser(const QXLIB_SYMBOLOGYFEATURE* node, const UserProfile* user,
                                       bool showHidden);
int featureFunc_debugFeature(QXLIB_SYMBOLOGYFEATURE* node, void* userData);
int featureTable_debugFeatureList(QXLIB_SYMBOLOGYFEATURE* list);
