/* Structural edits of the feature forest. */
#pragma once
#include <cstdarg>
#include "qxFeature.h"
#include "qxTypes.h"
#include "scan.h"

/* Paste flags: before the anchor (or as a group's first children), beside a group anchor
   instead of into it. Callers pass 12 for after the anchor (or as its last children). */
#define FEATURE_PASTE_BEFORE 0x1
#define FEATURE_PASTE_BESIDE 0x2

/* Links chain (a record, its next siblings and their children) into the tree at anchor, or
   after the last top node without one; renumber renumbers the whole list. 0; 32768 for a
   null list; a null chain does nothing. */
int feature_pasteChainByFeature(QXLIB_SYMBOLOGYFEATURE* list, QXLIB_SYMBOLOGYFEATURE* chain,
                                QXLIB_SYMBOLOGYFEATURE* anchor, int pasteFlags, bool renumber);
/* the same with the anchor found by id; 0 when the list or chain is null */
int feature_pasteChainById(QXLIB_SYMBOLOGYFEATURE* list, QXLIB_SYMBOLOGYFEATURE* chain, int anchorId,
                           int pasteFlags, bool renumber);

/* ---- linking ---- */
/* Unlinks the record from its siblings and parent; its own children stay with it. 0; 32768 for null. */
int feature_detachFeature(QXLIB_SYMBOLOGYFEATURE* record);

/* ---- destroying and deleting ---- */
/* Frees the chain at *head with all descendants and nulls *head. 0; 32768 for a null address. */
int featureTable_destroyList(QXLIB_SYMBOLOGYFEATURE** head);
/* Frees the record with its children when it belongs to the list at *head, moving *head on
   when it was the head. 0; 32768 when it does not belong or an argument is null. */
int featureTable_destroyChain(QXLIB_SYMBOLOGYFEATURE** head, QXLIB_SYMBOLOGYFEATURE* record);
/* Deletes the record and its descendants; every non-empty group of the subtree asks first
   (box -1304) while the multi-delete prompt flag is 1, and nothing is deleted until all have
   been answered. 0; QX_ERROR for null or when the user declines any of them. */
int featureFunc_delete(QXLIB_SYMBOLOGYFEATURE* record);
int feature_deleteById(QXLIB_SYMBOLOGYFEATURE* list, int id);
/* Deletes, children first, the records sharing a bit with mask, then clears those bits on
   the rest. 0; 32768 for a null list. */
int featureList_deleteAndClearByFlag(QXLIB_SYMBOLOGYFEATURE* list, UInt32 mask);
/* set: stores value as the prompt flag and returns 0; otherwise returns the flag. */
int feature_promptMultiDeleteFlag(int value, bool set);

/* ---- moving ---- */
#define FEATURE_MOVE_TOP    2500
#define FEATURE_MOVE_UP     2501
#define FEATURE_MOVE_DOWN   2502
#define FEATURE_MOVE_BOTTOM 2503
/* Detaches the record and pastes it at the anchor, renumbering the list. 0; 32768 for a
   missing argument or when record is the anchor. */
int feature_moveFeature(QXLIB_SYMBOLOGYFEATURE* list, QXLIB_SYMBOLOGYFEATURE* record,
                        QXLIB_SYMBOLOGYFEATURE* anchor, int pasteFlags);
/* Walk callback, (int direction): moves the record within its group, then clears its
   selected flag and sets its special-operations flag. Always 0. */
int featureFunc_moveFeature(QXLIB_SYMBOLOGYFEATURE* record, va_list args);

/* ---- copying ---- */
/* Walk callback, target list: adds a copy under the target record whose id is the source
   parent's id, keeping the source's flags, id and parent id. 0; 32768 when the add fails. */
int featureFunc_copyFeature(QXLIB_SYMBOLOGYFEATURE* source, void* targetList);
/* A new table root named like the record holding a deep copy of it; null on failure. */
QXLIB_SYMBOLOGYFEATURE* feature_copyChain(QXLIB_SYMBOLOGYFEATURE* record);
/* The same for the record with its following siblings; the source is renumbered from 1 at
   the record and the copy renumbered. Null on failure. */
QXLIB_SYMBOLOGYFEATURE* feature_copyChainWithSiblings(QXLIB_SYMBOLOGYFEATURE* record);
/* Walk callback, (QXLIB_SYMBOLOGYFEATURE* target, QXLIB_SYMBOLOGYFEATURE* anchor, int pasteMode):
   adds a copy at the anchor, or without one under the target record whose id is the source
   parent's id, and renumbers the target. 0; 32768 when the add fails. */
int featureFunc_copyFeatureBetweenTables(QXLIB_SYMBOLOGYFEATURE* source, va_list args);
/* For compatible types: appends the source's key-in text, copies its cell, element-type,
   range and data-field options, reparses and rebuilds the key-in text. Always 0. */
int featureFunc_copyFeatureOptions(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* source);
/* the twelve range strings and iRangeWildcardLevel */
int featureCopy_rangesText(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* source);
/* the range switches except text style, font and dimension style */
int featureCopy_rangesToggles(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* source);

/* ---- chains and counts ---- */
/* The argument of featureFunc_checkDeletedChain. choice -1 until one is remembered. */
struct FEATURE_DELETECHAIN_ARGS
{
    const TChar* deletedName;     /* full name (with root, escaped) of the feature deleted */
    int          choice;          /* remembered: 0 keep, 1 clear the chain, 2 abort */
    bool         forAll;          /* "Do this for all deleted features" */
    int          keptChains;
    int          clearedChains;
    TChar**      callers;         /* full names of the records that chain to it */
    int          callerCount;
};
/* Walk callback, FEATURE_DELETECHAIN_ARGS*: a record whose post-place or on-reset action
   names the deleted feature is collected and, as the user chooses (box -1302), kept or
   cleared; 32768 when the user aborts the delete. */
int featureFunc_checkDeletedChain(QXLIB_SYMBOLOGYFEATURE* record, void* args);

struct FEATURE_FLAGCOUNT_ARGS
{
    int    total;
    int    flagged;
    UInt32 mask;
};
/* Walk callback, FEATURE_FLAGCOUNT_ARGS*: counts records other than separators. */
int featureFunc_countByFlag(QXLIB_SYMBOLOGYFEATURE* record, void* args);
/* The options of featureFunc_addFeatureToSelectionSet, handed to scan_processMatchingFeatures;
   the callback receives this record as its one extra argument. */
struct FEATURE_MATCHSCAN_ARGS
{
    DgnModelRefP            model;
    void*                   differences;     /* the caller's difference output, for the callback */
    bool                    useFence, useRefClip, allowRanges;
    int                     selectionFilter, selectionInvert;
    ScanFeatureFunc         callback;
    QXLIB_SYMBOLOGYFEATURE* otherFeatures;   /* may be null */
    bool                    excludeOtherMatches;
};
/* Walk callback, FEATURE_MATCHSCAN_ARGS*: runs the scan of the elements matching a feature
   that is not a group; the scan's result (0 for a group). */
int featureFunc_addFeatureToSelectionSet(QXLIB_SYMBOLOGYFEATURE* feature, void* args);
/* Sets or clears the folder-open flag of every group of the chain from the record on. 0. */
int featureFunc_setAllParentFoldersOpen(QXLIB_SYMBOLOGYFEATURE* record, bool open);

/* ---- pasting, moved paths, remapped chains and duplicates ---- */
/* Walk callback, QXLIB_SYMBOLOGYFEATURE** anchor: pastes a deep copy of the source at the
   anchor (last child of a group with two or more children, first child of a group with
   one, else after the anchor, which then becomes the copy) and renumbers the forest.
   The paste status; 32768 for a missing argument or a failed copy. */
int featureFunc_pasteFeature(QXLIB_SYMBOLOGYFEATURE* source, void* anchor);

/* The argument of featureFunc_collectMovedPaths: old paths (full names with root, escaped)
   and the new path beside each, and where the moved records are pasted. */
struct FEATURE_MOVEDPATHS_ARGS
{
    TChar**                 oldPaths;
    int                     oldCount;
    TChar**                 newPaths;
    int                     newCount;
    QXLIB_SYMBOLOGYFEATURE* target;
};
/* Walk callback, FEATURE_MOVEDPATHS_ARGS*: adds the path a moved record's chains may name
   (a group's contents first, then the group) with its path after the paste. 0; 32768 when
   a path cannot be added. */
int featureFunc_collectMovedPaths(QXLIB_SYMBOLOGYFEATURE* record, void* args);

/* The argument of featureFunc_remapChainedFeature. */
struct FEATURE_REMAPCHAIN_ARGS
{
    TChar* const* oldPaths;
    TChar* const* newPaths;
    int           count;
    bool          remapAll;          /* "Do this for all currently loaded features" with Yes */
    TChar**       unresolved;        /* full names of records whose chain stays unresolved */
    int           unresolvedCount;
};
/* Walk callback, FEATURE_REMAPCHAIN_ARGS*: a post-place or on-reset chain to a feature that
   no longer exists is pointed at its moved place once the user agrees (box -1301); 32768
   when the user answers No, which stops the walk. */
int featureFunc_remapChainedFeature(QXLIB_SYMBOLOGYFEATURE* record, void* args);

/* Walk callback, the head of the table walked (QXLIB_SYMBOLOGYFEATURE*): compares a feature
   that is no group or separator with every record there (featureFunc_mergeComparison);
   non-zero when the user stopped that walk. */
int featureFunc_compareSymbology(QXLIB_SYMBOLOGYFEATURE* feature, void* table);
/* Walk callback, the feature compared (QXLIB_SYMBOLOGYFEATURE*): flags the other record as a
   duplicate. Same full name: at once when the symbology matches too or either is a command,
   else after Yes at box -113. Matching symbology under another name: after Yes, never for
   a command. 32768 when the user cancels. */
int featureFunc_mergeComparison(QXLIB_SYMBOLOGYFEATURE* other, void* feature);

/* ---- selections ---- */
struct RawItemHdr;
/* Marks the features of the list box's selected rows selected and copies every selected
   record of the forest, in walk order, into target (featureFunc_copyFeature); then clears
   the list box's selection. 0; 32768 when the list box has no selection. */
int featureTable_createFromSelections(QXLIB_SYMBOLOGYFEATURE* target, void* ignored, RawItemHdr* listBox);
struct MSDialog;
/* Moves the features of the list box's selected rows within their groups (a FEATURE_MOVE_*
   direction), children first; marks the table of every moved feature modified, refreshes
   every feature list, selects the same features and rows again and, while a row is still
   selected, updates the editor's items. The special-operations flag is clear before and
   after. 0; QX_ERROR for a null list box. */
int feature_moveSelections(MSDialog* editor, RawItemHdr* listBox, int direction);

/* ---- the options dialog ---- */
struct MSDialog;
/* Puts the key-in text (8-bit, as features keep it) into the dialog's multi-line text item
   40401 with the cursor at its end and synchronises the dialog. 0; 32768 without the dialog
   or the item. */
int feature_setMLText(MSDialog* dialog, const char* text);

/* ---- features onto elements ---- */
/* Reads the element at filePos of the model (its component with the id componentId when
   not 0), and writes the feature onto it when the two feature types are compatible, at the
   drawing scale in use. 0 when the element was changed; 1 when it could not be read or its
   type does not take the feature (nothing tried); QX_ERROR when the write failed. */
int feature_writeToElement(QXLIB_SYMBOLOGYDIALOG* settings, UInt32 filePos, UInt64 componentId, DgnModelRefP model,
                           bool interactive);
/* Changes every selected element of the active model to the feature, taking it out of the
   selection set, with its user data and tags when the feature checks user data; a failed
   rewrite asks whether to go on, and the user may abort between elements. The counts go to
   the message centre. Nothing without a selection set. Always 0. */
int feature_setBySelection(QXLIB_SYMBOLOGYDIALOG* settings);
