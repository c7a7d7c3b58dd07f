/* Structural edits of the feature forest: linking, deleting, moving and copying. */
#include "featureEdit.h"
#include <cstring>
#include <cwchar>
#include <memory>
#include <new>
#include <string>
#include <vector>
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureKeyinParse.h"
#include "featureRecord.h"
#include "featureSymbField.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "qxData.h"
#include "winCrt.h"
#include "qxStringArray.h"
#include "qxStringDynamic.h"
#include "toolsServices.h"

// Edits a forest of features held as doubly linked sibling chains, where each node also points to
// its parent and its first child. Structural changes come down to two steps, unlinking a record
// and splicing a chain in at an anchor, and moving, pasting and deleting are built on them. Copies
// grow under a temporary root and find their parents by id, so ids must be unique in the source
// and a parent must be copied before its children. The callbacks taking a record and a data
// pointer are handed to list walkers and report failure with a non-zero result. The flags
// Selected, Flagged and SpecialOps carry state from one walk to the next, so the order of the
// walks matters.
typedef QXLIB_SYMBOLOGYFEATURE Feature;

// Stamps the new parent on the chain's own level only. Deeper nodes keep their parents, which
// travel with them.
static void setChainParent(Feature* chain, Feature* parent, int parentId)
{
    for (Feature* node = chain; node; node = node->pNext)
    {
        node->pParent = parent;
        node->iParentId = parentId;
    }
}

/* links chain..last between prev and next (either may be null) */
static void linkBetween(Feature* prev, Feature* chain, Feature* last, Feature* next)
{
    // chain and last must be the two ends of one linked run, as the links inside it are not
    // touched. The parent's pFirstChild is not updated here either: a caller that passes a null
    // prev under a parent has to do that itself.
    chain->pPrevious = prev;
    if (prev)
        prev->pNext = chain;
    last->pNext = next;
    if (next)
        next->pPrevious = last;
}

// Splices the chain, with all siblings that follow its head, into one of three places: the end of
// list's chain for a null anchor, the children of a group anchor, or next to the anchor when it is
// no group or FEATURE_PASTE_BESIDE is set. The chain must already be detached, because its old
// neighbours are not told that it left. A null list is an error, a null chain is nothing to do.
int feature_pasteChainByFeature(Feature* list, Feature* chain, Feature* anchor, int pasteFlags, bool renumber)
{
    feature_noteForestChanged();
    if (!list)
        return QX_ERROR;
    if (!chain)
        return 0;

    Feature* last = feature_getLastSibling(chain);
    bool before = (pasteFlags & FEATURE_PASTE_BEFORE) != 0;

    if (!anchor)
    {
        Feature* tail = feature_getLastSibling(list);
        // The parent is taken from the tail, so list may be a chain at any depth and not just the
        // top one.
        setChainParent(chain, tail->pParent, tail->iParentId);
        linkBetween(tail, chain, last, nullptr);
    }
    else if (feature_isGroup(anchor) && !(pasteFlags & FEATURE_PASTE_BESIDE))
    {
        // The children store the group's present id, so after a paste without renumbering they are
        // only right if the group already had its final id.
        setChainParent(chain, anchor, anchor->iId);
        Feature* first = anchor->pFirstChild;
        if (!first)
        {
            linkBetween(nullptr, chain, last, nullptr);
            anchor->pFirstChild = chain;
        }
        else if (before)
        {
            // The chain becomes the head of the group, so pFirstChild has to follow. Otherwise a
            // walk from the group would start at the old first child and miss the pasted records.
            linkBetween(nullptr, chain, last, first);
            anchor->pFirstChild = chain;
        }
        else
            linkBetween(feature_getLastSibling(first), chain, last, nullptr);
    }
    else
    {
        // the caller's head would be left pointing into the middle of the top chain
        if (before && !anchor->pParent && !anchor->pPrevious)
            return QX_ERROR;
        Feature* parent = anchor->pParent;
        setChainParent(chain, parent, anchor->iParentId);
        if (before)
        {
            linkBetween(anchor->pPrevious, chain, last, anchor);
            // When the anchor headed its group, the group must now start at the pasted chain. The
            // top level has no such pointer, which is why pasting before its first record was
            // refused above.
            if (parent && parent->pFirstChild == anchor)
                parent->pFirstChild = chain;
        }
        else
            linkBetween(anchor, chain, last, anchor->pNext);
    }

    // Ids are refreshed on request only. featureFunc_pasteFeature, for one, passes false and
    // numbers the list itself once its temporary root is gone.
    if (renumber)
        featureTable_addListIds(list);
    return 0;
}

// Looks the anchor up by id. A lookup that gives null takes the null-anchor path, which appends
// the chain to the end of the list. Unlike the version by feature, a null list counts here as
// nothing to do and gives 0.
int feature_pasteChainById(Feature* list, Feature* chain, int anchorId, int pasteFlags, bool renumber)
{
    if (!list || !chain)
        return 0;
    return feature_pasteChainByFeature(list, chain, feature_getById(list, anchorId), pasteFlags, renumber);
}

// Takes the record with its whole subtree out of its chain and closes the gap. pFirstChild and
// iParentId stay as they were. A head pointer held by a caller is not known here, so whoever
// detaches the first top-level record must move that pointer on, as featureTable_destroyChain
// does.
int feature_detachFeature(Feature* record)
{
    feature_noteForestChanged();
    if (!record)
        return QX_ERROR;
    // Has to run before the links are cleared below, since both the parent and the next sibling
    // are read from the record.
    if (record->pParent && record->pParent->pFirstChild == record)
        record->pParent->pFirstChild = record->pNext;
    if (record->pPrevious)
        record->pPrevious->pNext = record->pNext;
    if (record->pNext)
        record->pNext->pPrevious = record->pPrevious;
    // The cleared pNext is what lets freeSubtree free this record without its former siblings, and
    // feature_moveFeature paste it alone.
    record->pNext = record->pPrevious = record->pParent = nullptr;
    return 0;
}

/*----------------------------------------------------------------------------------
  Destroying and deleting
----------------------------------------------------------------------------------*/
/* 1 while the user wants to be asked before a non-empty group goes */
static int s_promptMultiDelete = 0;

// Frees a node, its descendants and all siblings after it. Recursion goes down through the
// children while siblings are handled by the loop, so stack use grows with the nesting depth and
// not with the length of a chain.
static void freeChain(Feature* chain)
{
    while (chain)
    {
        // Read before the node is freed, as the link is gone with it.
        Feature* next = chain->pNext;
        freeChain(chain->pFirstChild);
        dlmSystem_mdlFree(chain);
        chain = next;
    }
}

static void freeSubtree(Feature* record)
{
    // Must come first: freeChain follows pNext, so freeing a record that is still linked would
    // take the siblings after it as well.
    feature_detachFeature(record);
    freeChain(record);
}

// Frees everything from *head on, siblings included, without unlinking *head from a parent or
// previous sibling, so it suits the start of a free-standing chain. An empty list gives 0.
int featureTable_destroyList(Feature** head)
{
    feature_noteForestChanged();
    if (!head)
        return QX_ERROR;
    freeChain(*head);
    *head = nullptr;
    return 0;
}

int featureTable_destroyChain(Feature** head, Feature* record)
{
    feature_noteForestChanged();
    // Membership is checked first, so a record of some other list is refused rather than unlinked
    // from there.
    if (!head || !record || !featureTable_containsFeature(*head, record))
        return QX_ERROR;
    // Moves the caller's head on while the record can still be read. With the chain A, B, C and A
    // going, the head becomes B; with A alone it becomes null.
    if (*head == record)
        *head = record->pNext;
    freeSubtree(record);
    return 0;
}

// Asks about one group. The tick for not asking again counts only together with OK; a cancelled
// box changes nothing.
static bool confirmGroupDelete(const Feature* group)
{
    SYMB_FIELD_WIDE_VAR(name, group->dialog.cNameA);
    std::wstring text = L"WARNING: Group:\n'";
    text += name.s;
    text += L"'\nis not empty. Do you wish to delete all features and sub-groups within this group?";
    bool dontShow = false;
    int answer = mdlDialog_openChoiceBox(MSGBOX_OKCANCEL_TOGGLE_1304, L"Quillmarsh Delete Operation", text.c_str(),
                                         nullptr, nullptr, L"Do not show me again.", &dontShow,
                                         MSGBOX_ICON_WARNING);
    if (answer != ACTIONBUTTON_OK)
        return false;
    // The flag is shared by the whole walk, so the remaining groups of the delete in progress are
    // not asked about either.
    if (dontShow)
        s_promptMultiDelete = 0;
    return true;
}

/* every non-empty group of the subtree asked in tree order while the prompt flag is 1;
   false at the first refusal */
static bool confirmSubtreeDelete(const Feature* record)
{
    // The box comes last in the condition, so it opens only for a group that has children and only
    // while the flag is exactly 1.
    if (feature_isGroup(record) && record->pFirstChild && s_promptMultiDelete == 1 && !confirmGroupDelete(record))
        return false;
    for (const Feature* child = record->pFirstChild; child; child = child->pNext)
        if (!confirmSubtreeDelete(child))
            return false;
    return true;
}

// Deletes the record and its subtree once each needed answer is in. It has no head pointer to
// adjust, so a caller whose list starts at this record must take the next one beforehand.
int featureFunc_delete(Feature* record)
{
    feature_noteForestChanged();
    if (!record)
        return QX_ERROR;
    /* all answers first: a refusal further down must leave the whole subtree in place */
    if (!confirmSubtreeDelete(record))
        return QX_ERROR;
    freeSubtree(record);
    return 0;
}

int feature_deleteById(Feature* list, int id)
{
    Feature* record = feature_getById(list, id);
    return record ? featureFunc_delete(record) : QX_ERROR;
}

static int deleteQuietly(Feature* record, void*)
{
    freeSubtree(record);
    return 0;
}

static int clearFlags(Feature* record, void* mask)
{
    return featureFunc_clearFlag(record, *static_cast<const UInt32*>(mask));
}

// Removes the records that carry the mask, without questions, then takes the mask off those that
// remain. The order matters: the flags choose what is deleted, so clearing them first would leave
// nothing to find.
int featureList_deleteAndClearByFlag(Feature* list, UInt32 mask)
{
    feature_noteForestChanged();
    if (!list)
        return QX_ERROR;
    featureTable_modifyFeaturesByFlag(list, deleteQuietly, nullptr, true, mask);
    featureTable_modifyFeatureList(list, clearFlags, &mask);
    return 0;
}

// Getter and setter in one. With set false it returns the current flag and ignores value; with set
// true it stores value and returns 0, not the previous setting.
int feature_promptMultiDeleteFlag(int value, bool set)
{
    if (!set)
        return s_promptMultiDelete;
    s_promptMultiDelete = value;
    return 0;
}

/*----------------------------------------------------------------------------------
  Moving
----------------------------------------------------------------------------------*/
int feature_moveFeature(Feature* list, Feature* record, Feature* anchor, int pasteFlags)
{
    // The anchor must not lie inside the record's own subtree: detaching takes that subtree along,
    // and the paste would then link the record below itself.
    feature_noteForestChanged();
    if (!list || !record || !anchor || record == anchor)
        return QX_ERROR;
    // Cuts the record off from the siblings after it, since the paste moves a whole chain.
    feature_detachFeature(record);
    return feature_pasteChainByFeature(list, record, anchor, pasteFlags, true);
}

// Turns a direction into an anchor and paste flags, always among the record's own siblings.
// Top-level records stay where they are. The result is 0 whether or not something moved; the sign
// of a move is that SpecialOps is set and Selected is cleared.
int featureFunc_moveFeature(Feature* record, va_list args)
{
    feature_noteForestChanged();
    const int direction = va_arg(args, int);
    if (!record || !record->pParent)
        return 0;
    Feature* anchor = nullptr;
    int flags = FEATURE_PASTE_BESIDE;
    switch (direction)
    {
    // In the group A, B, C, D, moving C to the top takes A as anchor and pastes before it, giving
    // C, A, B, D.
    case FEATURE_MOVE_TOP:
        anchor = record->pParent->pFirstChild;
        flags |= FEATURE_PASTE_BEFORE;
        break;
    case FEATURE_MOVE_UP:
        anchor = record->pPrevious;
        flags |= FEATURE_PASTE_BEFORE;
        break;
    case FEATURE_MOVE_DOWN:
        anchor = record->pNext;
        // Steps over selected followers. In the group A, B, C with B selected, moving A down first
        // looks at B, goes on to C and puts A after it. If all followers are selected, the last
        // one is the anchor.
        while (anchor && anchor->pNext && featureFunc_checkFlag(anchor, QXFEATURE_FLAG_Selected))
            anchor = anchor->pNext;
        break;
    case FEATURE_MOVE_BOTTOM:
        anchor = record->pNext ? feature_getLastSibling(record) : nullptr;
        break;
    default:
        return 0;
    }
    // Covers the edges: the first record has no previous one to move up past and is its own anchor
    // for the top, while the last one has no next.
    if (!anchor || anchor == record)
        return 0;
    // The paste uses the list for renumbering, so it has to be the head of the top chain. Without
    // a loaded forest it is found by climbing from the record.
    Feature* list = gSettings.featureForest ? gSettings.featureForest : feature_getFirstSibling(feature_getTopParent(record));
    if (feature_moveFeature(list, record, anchor, flags) == 0)
    {
        // Swapping the marks lets feature_moveSelections tell moved records from those that were
        // held, and keeps a moved record from being treated as a selected neighbour.
        featureFunc_setSelected(record, false);
        featureFunc_setSpecialOps(record, true);
    }
    return 0;
}

/*----------------------------------------------------------------------------------
  Copying
----------------------------------------------------------------------------------*/
/* a copy of source with its flags under the target record whose id is parentId */
static Feature* addCopyUnder(Feature* target, const Feature* source, int parentId)
{
    Feature* copy = feature_addNew(target, &source->dialog, parentId, source->iFlags);
    if (copy)
    {
        // The source's id is put back over whatever the new record has, because the copies of its
        // children will look for their parent under that id.
        copy->iId = source->iId;
        copy->iParentId = parentId;
    }
    return copy;
}

// Copies one record without its children. The source parent's id finds the parent's copy because
// addCopyUnder keeps source ids; a top-level record goes under id 0.
int featureFunc_copyFeature(Feature* source, void* targetList)
{
    feature_noteForestChanged();
    auto* target = static_cast<Feature*>(targetList);
    if (!source || !target)
        return QX_ERROR;
    return addCopyUnder(target, source, source->pParent ? source->pParent->iId : 0) ? 0 : QX_ERROR;
}

static Feature* newRootNamedLike(const Feature* record)
{
    Feature* root = featureTable_createList(nullptr);
    // Copies the whole fixed-size field, so no terminator is needed in it.
    if (root)
        std::memcpy(root->dialog.cNameA, record->dialog.cNameA, sizeof root->dialog.cNameA);
    return root;
}

// Copies the record and its descendants, but not its siblings, under a new root. The caller owns
// the result and gives it to featureTable_destroyList, after taking out what it wants to keep, as
// featureFunc_pasteFeature does.
Feature* feature_copyChain(Feature* record)
{
    if (!record)
        return nullptr;
    Feature* root = newRootNamedLike(record);
    if (!root)
        return nullptr;
    // the top copy hangs from the root; its descendants find their parents by the source ids
    Feature* top = addCopyUnder(root, record, 0);
    bool failed = !top;
    if (top)
    {
        top->iParentId = 0;
        // The walk starts at the children because starting at the record would bring in its
        // siblings. The record itself has been copied already, so its children find their parent.
        if (record->pFirstChild && featureTable_modifyFeatureList(record->pFirstChild, featureFunc_copyFeature, root))
            failed = true;
    }
    if (failed)
    {
        // A partial copy is of no use to the caller, so the root goes with everything made so far.
        featureTable_destroyList(&root);
        return nullptr;
    }
    return root;
}

// What the copying walk needs at each record: where the copies go, and which source parent the top
// level of the copy used to share.
struct SiblingCopy
{
    Feature*       root;
    const Feature* topParent;
};

static int copyUnderSourceParent(Feature* source, void* data)
{
    auto* copy = static_cast<SiblingCopy*>(data);
    // The common parent is not part of the copy, so its id would find nothing there, or the wrong
    // record. Its children are put under id 0 instead, and deeper records use their parent's id.
    const int parentId = source->pParent == copy->topParent ? 0 : source->pParent->iId;
    return addCopyUnder(copy->root, source, parentId) ? 0 : QX_ERROR;
}

Feature* feature_copyChainWithSiblings(Feature* record)
{
    if (!record)
        return nullptr;
    int last = 0;   // the record gets 1
    // Renumbers the source itself, not the copy: parents are found by id during the walk below, so
    // the ids must be unique first. Callers see the new ids in their own records.
    featureTable_modifyFeatureList(record, featureFunc_addId, &last);
    SiblingCopy copy{newRootNamedLike(record), record->pParent};
    if (!copy.root)
        return nullptr;
    if (featureTable_modifyFeatureList(record, copyUnderSourceParent, &copy))
    {
        featureTable_destroyList(&copy.root);
        return nullptr;
    }
    // The copies carried the source's ids until now to resolve their parents. Only when all are in
    // place can they be given ids of their own.
    featureTable_addListIds(copy.root);
    return copy.root;
}

// Copies one record, without its children, into another list. The arguments must come in this
// order: target list, anchor, paste mode. With an anchor the copy is placed relative to it;
// otherwise the source parent's id decides and the paste mode is ignored.
int featureFunc_copyFeatureBetweenTables(Feature* source, va_list args)
{
    feature_noteForestChanged();
    Feature* target = va_arg(args, Feature*);
    Feature* anchor = va_arg(args, Feature*);
    const int pasteMode = va_arg(args, int);
    if (!source || !target)
        return QX_ERROR;
    Feature* copy = anchor ? feature_addNewExt(target, &source->dialog, anchor, pasteMode, source->iFlags)
                           : feature_addNew(target, &source->dialog, source->pParent ? source->pParent->iId : 0,
                                            source->iFlags);
    if (!copy)
        return QX_ERROR;
    // The source's id is not kept here, and the target is renumbered after each copy, so ids read
    // from it before the call may no longer hold.
    featureTable_addListIds(target);
    return 0;
}

int featureCopy_rangesText(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* source)
{
    if (!target || !source)
        return 0;
// sizeof takes the size of each field from the target, so fields of different lengths go through
// one macro and are copied whole, terminators included.
#define COPY_RANGE_(f) std::memcpy(target->f, source->f, sizeof target->f);
    COPY_RANGE_(cLevelRangeA) COPY_RANGE_(cColourRangeA) COPY_RANGE_(cWeightRangeA) COPY_RANGE_(cStyleRangeA)
    COPY_RANGE_(cCellXScaleRangeA) COPY_RANGE_(cCellYScaleRangeA) COPY_RANGE_(cCellZScaleRangeA)
    COPY_RANGE_(cFontRangeA) COPY_RANGE_(cTextWidthRangeA) COPY_RANGE_(cTextHeightRangeA)
    COPY_RANGE_(cTextStyleRangeA) COPY_RANGE_(cDimStyleRangeA)
#undef COPY_RANGE_
    target->iRangeWildcardLevel = source->iRangeWildcardLevel;
    return 0;
}

int featureCopy_rangesToggles(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* source)
{
    if (!target || !source)
        return 0;
    // Copied one by one because the same structure also holds settings such as iPostPlace, which
    // must stay the target's own.
    QXLIB_SYMBOLOGYCHECKS& t = target->checks;
    const QXLIB_SYMBOLOGYCHECKS& s = source->checks;
    t.iDraftByRanges = s.iDraftByRanges;
    t.iLevelRange = s.iLevelRange;
    t.iColourRange = s.iColourRange;
    t.iWeightRange = s.iWeightRange;
    t.iStyleRange = s.iStyleRange;
    t.iTextWidthRange = s.iTextWidthRange;
    t.iTextHeightRange = s.iTextHeightRange;
    t.iCellXScaleRange = s.iCellXScaleRange;
    t.iCellYScaleRange = s.iCellYScaleRange;
    t.iCellZScaleRange = s.iCellZScaleRange;
    t.biScaleLock = s.biScaleLock;
    return 0;
}

// Merges the source's options into the target in two ways: some fields are copied directly, the
// rest comes from parsing both key-ins joined together. Null arguments and incompatible types
// leave the target unchanged and still give 0.
int featureFunc_copyFeatureOptions(QXLIB_SYMBOLOGYDIALOG* target, const QXLIB_SYMBOLOGYDIALOG* source)
{
    const bool shapesAsLinear = gSettings.config.bCheckShapesAsLinear != 0;
    if (!target || !source || !feature_typesAreCompatible(target->iType, source->iType, shapesAsLinear))
        return 0;
    // The lengths are bounded by the field sizes, so a field filled to its end without a
    // terminator is read correctly.
    std::string keyin(target->cKeyinA, strnlen(target->cKeyinA, sizeof target->cKeyinA));
    keyin.append(source->cKeyinA, strnlen(source->cKeyinA, sizeof source->cKeyinA));
    // The wide buffer below holds FEATUREKEYIN_MAX characters and a terminator. The target's text
    // comes first, so what is cut from an overlong result is the end of the source's.
    if (keyin.size() > FEATUREKEYIN_MAX)
        keyin.resize(FEATUREKEYIN_MAX);

    QXLIB_ELEMENTSYMBOLOGY& t = target->required;
    const QXLIB_ELEMENTSYMBOLOGY& s = source->required;
    t.iDraftScaleMode = s.iDraftScaleMode;
    t.iCellScaleMode = s.iCellScaleMode;
    t.iAnnotationScaleOn = s.iAnnotationScaleOn;
    const Int32 placement = QXSYMB_CELL_ABSOLUTE | QXSYMB_CELL_RELATIVE;
    // Only the two placement bits come from the source. A target with RELATIVE and some other
    // flag, given a source with ABSOLUTE, ends with ABSOLUTE and its own other flag.
    t.iCellFlags = (t.iCellFlags & ~placement) | (s.iCellFlags & placement);
    std::memcpy(target->checks.iElmTypes, source->checks.iElmTypes, sizeof target->checks.iElmTypes);
    target->checks.iCellType = source->checks.iCellType;
    target->checks.iCellLibraryChecksum = source->checks.iCellLibraryChecksum;
    target->checks.iIgnoreItemTypes = source->checks.iIgnoreItemTypes;
    target->checks.iDataFieldCount = source->checks.iDataFieldCount;
    featureCopy_rangesText(target, source);
    featureCopy_rangesToggles(target, source);

    auto wide = std::unique_ptr<wchar_t[]>(new (std::nothrow) wchar_t[FEATUREKEYIN_MAX + 1]);
    if (!wide)
        return 0;
    symbText_fromField(wide.get(), FEATUREKEYIN_MAX + 1, keyin.c_str(), keyin.size());
    // Parses the joined text into the dialog fields, and the next call writes the key-in anew from
    // them, so that the stored text and the fields agree.
    featureKeyin_getDialogFromKeyin(target, wide.get(), shapesAsLinear, false, false, nullptr, nullptr);
    featureKeyin_getKeyinFromDialog(target, target->cKeyinA);
    return 0;
}

/*----------------------------------------------------------------------------------
  Chains and counts
----------------------------------------------------------------------------------*/
static bool chainsTo(const char* action, int mode, const TChar* fullName)
{
    // The action text names a feature only in this mode; in other modes it may be a plain key-in
    // that happens to look the same.
    if (mode != QXFEATURE_POSTPLACE_Feature || !action[0])
        return false;
    TChar name[256];
    // The stored name is text in code page 1252, so it is converted before the comparison, which
    // ignores case.
    qxData_textFromCp1252Field(name, 256, action, 254);
#if QX_WIDE_TEXT
    return _wcsicmp(name, fullName) == 0;
#else
    return _stricmp(name, fullName) == 0;
#endif
}

static std::wstring wideOf(const TChar* text)
{
#if QX_WIDE_TEXT
    return text;
#else
    // One wide character per byte, plus the terminator, is enough, as a multibyte character never
    // needs more units than it has bytes.
    std::wstring out(std::strlen(text) + 1, L'\0');
    mdlCnv_convertMultibyteToUnicode(text, -1, out.data(), int(out.size()));
    // Cuts the string at its terminator. Left at full size, it would carry null characters into
    // the messages built from it, and the text after them would not be shown.
    out.resize(std::wcslen(out.c_str()));
    return out;
#endif
}

// Checks whether the record chains to the deleted feature, and asks what to do if it does. The
// answer is 0 to keep, 1 to remove the chain or 2 to abort, and only the abort returns an error.
// The deleted feature itself is not touched here: the counters in args tell the caller what was
// decided.
int featureFunc_checkDeletedChain(Feature* record, void* data)
{
    auto* args = static_cast<FEATURE_DELETECHAIN_ARGS*>(data);
    if (!record || !args || !args->deletedName)
        return 0;
    QXLIB_SYMBOLOGYDIALOG& d = record->dialog;
    const bool postPlace = chainsTo(d.cPostPlaceA, d.iPostPlaceMode, args->deletedName);
    const bool onReset = chainsTo(d.cOnResetA, d.iOnResetMode, args->deletedName);
    if (!postPlace && !onReset)
        return 0;

    // The caller's name is listed before the question, so it is in args->callers whatever the
    // answer, an abort included.
    TChar* caller = nullptr;
    feature_buildFullPathNameExt(&caller, record, true, true);
    qxStringArray_addString(caller ? caller : TEXT(""), &args->callers, &args->callerCount);

    int choice = args->choice;
    // A stored answer is reused only if it was given for all and is a real choice; a negative one
    // leads to the question again.
    if (!(args->forAll && choice >= 0))
    {
        std::wstring text = L"WARNING: The deleted feature:\n '" + wideOf(args->deletedName) +
                            L"'\nis part of a feature chain called by the feature:\n " +
                            wideOf(caller ? caller : TEXT("")) + L"\nHow do you wish to continue?";
        static const MSWChar* const choices[] = {
            L"Don't delete this feature",
            L"Delete the feature and remove the feature chain from all features that call it",
            L"Don't delete anything, abort the current delete operation", nullptr};
        choice = 0;
        bool forAll = false;
        int answer = mdlDialog_openChoiceBox(MSGBOX_RADIO_TOGGLE_1302, L"Quillmarsh Delete Feature", text.c_str(),
                                             choices, &choice, L"Do this for all deleted features", &forAll,
                                             MSGBOX_ICON_WARNING);
        if (answer != ACTIONBUTTON_OK)
            choice = -1;   // cancelled: the record stays as it is
        else if (forAll)
        {
            // A cancelled box never gets here, so only a confirmed choice is kept for the records
            // that follow.
            args->choice = choice;
            args->forAll = true;
        }
    }
    qxStringDynamic_free(&caller);

    switch (choice)
    {
    case 0:
        ++args->keptChains;
        return 0;
    case 1:
        // Only the action that names the deleted feature is emptied; if the other one leads
        // elsewhere it stays. The text and its toggle go together, so no action is left switched
        // on without a name.
        if (postPlace)
        {
            d.cPostPlaceA[0] = 0;
            d.checks.iPostPlace = 0;
        }
        if (onReset)
        {
            d.cOnResetA[0] = 0;
            d.checks.iOnReset = 0;
        }
        ++args->clearedChains;
        return 0;
    case 2:
        return QX_ERROR;
    // Reached with -1 after a cancelled box: the record stays and neither counter moves.
    default:
        return 0;
    }
}

int featureFunc_countByFlag(Feature* record, void* data)
{
    auto* args = static_cast<FEATURE_FLAGCOUNT_ARGS*>(data);
    // Separators count in neither number, so flagged and total can be compared to see whether
    // everything is flagged. Groups do count.
    if (!record || !args || record->dialog.iType == QXFEATURE_TYPE_Separator)
        return 0;
    ++args->total;
    if (featureFunc_checkFlag(record, args->mask))
        ++args->flagged;
    return 0;
}

int featureFunc_addFeatureToSelectionSet(Feature* feature, void* data)
{
    auto* args = static_cast<FEATURE_MATCHSCAN_ARGS*>(data);
    if (!feature || !args)
        return QX_ERROR;
    // A group is passed over with success, so it does not look like a failure to the walk.
    if (feature->iFlags & QXFEATURE_FLAG_Group)
        return 0;
    return scan_processMatchingFeatures(feature, args->model, nullptr, args->useFence, args->useRefClip, false,
                                        args->allowRanges, args->selectionFilter, args->selectionInvert, nullptr,
                                        args->callback, args->otherFeatures, args->excludeOtherMatches, args);
}

// Acts on the groups in the chain from record on. It neither climbs to the parents nor goes down
// into the children.
int featureFunc_setAllParentFoldersOpen(Feature* record, bool open)
{
    for (; record; record = record->pNext)
        if (feature_isGroup(record))
            featureFunc_setFolderOpen(record, open);
    return 0;
}

/*----------------------------------------------------------------------------------
  Pasting, moved paths, remapped chains and duplicates
----------------------------------------------------------------------------------*/
static int clearFlaggedMark(Feature* node, void*)
{
    return featureFunc_setFlagged(node, false);
}

// Pastes a copy of the source and its subtree at the anchor and may change the caller's anchor, so
// that several pastes in a row keep their order. The source is left in place; removing it after a
// cut is not done here.
int featureFunc_pasteFeature(Feature* source, void* anchorAddress)
{
    feature_noteForestChanged();
    auto** anchorP = static_cast<Feature**>(anchorAddress);
    if (!source || !anchorP || !*anchorP)
        return QX_ERROR;
    Feature* anchor = *anchorP;
    if (feature_isGroup(anchor))
        featureFunc_setFolderOpen(anchor, true);
    if (gSettings.dialog.fte.iClipboardOperation == 2)
        featureTable_setModifiedByFeature(gSettings.tableList, source, true);
    // The source's own mark stays and only its descendants lose theirs.
    if (source->pFirstChild)
        featureTable_modifyFeatureList(source->pFirstChild, clearFlaggedMark, nullptr);

    Feature* root = feature_copyChain(source);
    if (!root)
        return QX_ERROR;
    // Takes the copy out of the temporary root. With pFirstChild cleared, destroying the root
    // later frees the root alone and not the pasted records.
    Feature* copy = root->pFirstChild;
    root->pFirstChild = nullptr;
    featureTable_modifyFeatureList(copy, clearFlaggedMark, nullptr);

    int children = 0;
    // Stops at two, because the code below only tells apart none, one and more than one.
    for (const Feature* c = anchor->pFirstChild; c && children < 2; c = c->pNext)
        ++children;
    Feature* list = feature_getFirstSibling(feature_getTopParent(anchor));
    // Has to use the count taken before the paste, since afterwards the copy may itself be a child
    // of the anchor.
    const int status = feature_pasteChainByFeature(list, copy, anchor, children == 1 ? 9 : 12, false);
    if (status != 0)
        freeChain(copy);
    else if (children == 0)
        *anchorP = copy;   // the next paste lands after this one
    featureTable_destroyList(&root);
    // The paste was told not to renumber, so the ids are assigned here, for the anchor's whole
    // top-level list.
    featureTable_addListIds(list);
    return status;
}

typedef std::basic_string<TChar> TString;

/* full name with root, escaped */
static TString fullNameOf(const Feature* record)
{
    TChar* name = nullptr;
    feature_buildFullPathNameExt(&name, record, true, true);
    // The text is copied before its buffer is freed; a missing name becomes an empty string.
    TString out = name ? name : TEXT("");
    qxStringDynamic_free(&name);
    return out;
}

static bool sameText(const TChar* a, const TChar* b)
{
#if QX_WIDE_TEXT
    return _wcsicmp(a, b) == 0;
#else
    return _stricmp(a, b) == 0;
#endif
}

/* "." then the record's name with its dots doubled */
static TString escapedComponent(const Feature* record)
{
    TChar name[256];
    qxData_textFromCp1252Field(name, 256, record->dialog.cNameA, 254);
    TString out(1, TEXT('.'));
    for (const TChar* c = name; *c; ++c)
    {
        out += *c;
        // Doubling keeps dots inside a name apart from separators. A record named A.B gives
        // ".A..B", in which lastSeparator sees only the first dot as a separator.
        if (*c == TEXT('.'))
            out += TEXT('.');
    }
    return out;
}

/* Adds oldPath with the record's path after the paste beside it, unless it is there already;
   false when adding fails. */
static bool addMovedPath(FEATURE_MOVEDPATHS_ARGS* args, const Feature* record, const TString& oldPath)
{
    // The first entry for an old path wins, and finding it again counts as success.
    if (qxStringArray_findString(nullptr, oldPath.c_str(), args->oldPaths, args->oldCount, false))
        return true;
    // flagged ancestors are pasted with the record: their names follow the target's, outermost first
    TString tail;
    // Climbing meets the innermost group first, so each name is put in front. For a record in Sub,
    // itself in Top, both flagged, the tail is ".Top.Sub", which follows the target's full name.
    for (const Feature* a = record->pParent; a && featureFunc_checkFlag(a, QXFEATURE_FLAG_Flagged); a = a->pParent)
        tail = escapedComponent(a) + tail;
    const TString newPath = fullNameOf(args->target) + tail;
    // The two arrays run in parallel: featureFunc_remapChainedFeature finds an index in the old
    // paths and uses it in the new ones, so entries must be added in pairs.
    return qxStringArray_addString(oldPath.c_str(), &args->oldPaths, &args->oldCount) == 0 &&
           qxStringArray_addString(newPath.c_str(), &args->newPaths, &args->newCount) == 0;
}

int featureFunc_collectMovedPaths(Feature* record, void* data)
{
    auto* args = static_cast<FEATURE_MOVEDPATHS_ARGS*>(data);
    if (!record || !args || !args->target)
        return QX_ERROR;
    if (feature_isGroup(record))
    {
        // The children go first. A feature directly in a flagged group records that group's old
        // path with the group's own name in the new one, and addMovedPath then keeps this entry
        // over the one offered by the group below.
        for (Feature* child = record->pFirstChild; child; child = child->pNext)
            if (featureFunc_collectMovedPaths(child, args) != 0)
                return QX_ERROR;
        return addMovedPath(args, record, fullNameOf(record)) ? 0 : QX_ERROR;
    }
    // A top-level feature has no folder whose path could change.
    if (!record->pParent)
        return 0;
    // A feature records the path of its folder, not its own, because the remapping splits the name
    // off a chained path and looks up the rest.
    return addMovedPath(args, record, fullNameOf(record->pParent)) ? 0 : QX_ERROR;
}

/* Position of the last single "." of an escaped full name (".." pairs skipped), npos when none. */
static size_t lastSeparator(const TString& text)
{
    size_t last = TString::npos;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (text[i] != TEXT('.'))
            continue;
        // Pairs are taken from the left. In "A..B.C" the dots at 1 and 2 form a pair and the
        // result is 4; in "A...B" the third dot, at 3, is the separator after a name ending in a
        // dot.
        if (i + 1 < text.size() && text[i + 1] == TEXT('.'))
            ++i;
        else
            last = i;
    }
    return last;
}

static bool featureExists(Feature* list, const TChar* fullName)
{
    return feature_getByFullName(list, fullName, true, true) || feature_getByFullName(list, fullName, false, true);
}

static bool askRemap(FEATURE_REMAPCHAIN_ARGS* args, const TString& chained, const TString& moved, const TString& caller)
{
    // Consent for all answers the later questions too. A refusal is never remembered, so it holds
    // for one record only.
    if (args->remapAll)
        return true;
    const std::wstring text = L"The chained feature:\n '" + wideOf(chained.c_str()) + L"'\nis now located at:\n '" +
                              wideOf(moved.c_str()) + L"'\n\nDo you wish to automatically update feature:\n '" +
                              wideOf(caller.c_str()) +
                              L"'\n with the new location?\n\nNote: If the location is not automatically remapped "
                              L"now, then you will need to manually update it feature from the 'Drafting Settings' "
                              L"tab of the Feature Options dialog.";
    bool forAll = false;
    if (mdlDialog_openChoiceBox(MSGBOX_OKCANCEL_TOGGLE_1301, L"Quillmarsh", text.c_str(), nullptr, nullptr,
                                L"Do this for all currently loaded features", &forAll, MSGBOX_ICON_QUESTION) !=
        ACTIONBUTTON_OK)
        return false;
    if (forAll)
        args->remapAll = true;
    return true;
}

/* 0 when the chain exists, was remapped or stays unresolved; 32768 when the user said No */
static int remapChain(Feature* record, char* action, int mode, FEATURE_REMAPCHAIN_ARGS* args, bool* unresolved)
{
    if (mode != QXFEATURE_POSTPLACE_Feature || !action[0])
        return 0;
    TChar chained[256];
    qxData_textFromCp1252Field(chained, 256, action, 254);
    Feature* list = feature_getFirstSibling(feature_getTopParent(record));
    // A name that still resolves is left alone, even if its folder is among the moved paths.
    if (featureExists(list, chained))
        return 0;

    const TString full = chained;
    const size_t  dot = lastSeparator(full);
    if (dot == TString::npos)
    {
        *unresolved = true;
        return 0;
    }
    const TString name = full.substr(dot + 1);
    // Tries the folder of the chained feature, then each folder above it. For "R.G.S.F" the name
    // is F and the paths tried are "R.G.S", "R.G" and "R".
    for (TString path = full.substr(0, dot); !path.empty();)
    {
        int index = -1;
        if (qxStringArray_findString(&index, path.c_str(), args->oldPaths, args->count, false))
        {
            const TString moved = TString(args->newPaths[index]) + TEXT('.') + name;
            // A match further up leaves out the folders in between: if "R.G" was found for
            // "R.G.S.F", the candidate is the new path followed by ".F". It is therefore used only
            // if such a feature exists. If not, the search ends and the chain counts as
            // unresolved.
            if (!featureExists(list, moved.c_str()))
                break;
            if (!askRemap(args, full, moved, fullNameOf(record)))
                return QX_ERROR;
            featureTable_setModifiedByFeature(gSettings.tableList, record, true);
            // The whole field is cleared first, so nothing of a longer old name stays behind the
            // new one.
            std::memset(action, 0, 254);
            qxData_textToCp1252Field(action, 254, moved.c_str());
            // The stored key-in still holds the old name, so it is written again from the changed
            // fields.
            featureKeyin_getKeyinFromDialog(&record->dialog, record->dialog.cKeyinA);
            return 0;
        }
        // Without a further separator the path becomes empty, which ends the loop.
        const size_t up = lastSeparator(path);
        path = up == TString::npos ? TString() : path.substr(0, up);
    }
    *unresolved = true;
    return 0;
}

int featureFunc_remapChainedFeature(Feature* record, void* data)
{
    feature_noteForestChanged();
    auto* args = static_cast<FEATURE_REMAPCHAIN_ARGS*>(data);
    if (!record || !args)
        return 0;
    QXLIB_SYMBOLOGYDIALOG& d = record->dialog;
    bool unresolved = false;
    // A refusal for the post-place chain returns at once, so the on-reset chain is not looked at
    // and the record is not listed as unresolved.
    if (remapChain(record, d.cPostPlaceA, d.iPostPlaceMode, args, &unresolved) != 0 ||
        remapChain(record, d.cOnResetA, d.iOnResetMode, args, &unresolved) != 0)
        return QX_ERROR;
    // Listed once, even if both chains failed to resolve.
    if (unresolved)
        qxStringArray_addString(fullNameOf(record).c_str(), &args->unresolved, &args->unresolvedCount);
    return 0;
}

static bool isCommand(const Feature* record)
{
    return record->dialog.iType == QXFEATURE_TYPE_Command;
}

/* Yes flags the other; 32768 for Cancel */
static int askDuplicate(Feature* other, const std::wstring& text)
{
    // Yes only marks the record; nothing is deleted here, so the walk in progress keeps its nodes.
    switch (mdlDialog_openMessageBox(MSGBOX_YESNOCANCEL_113, text.c_str(), MSGBOX_ICON_QUESTION))
    {
    case ACTIONBUTTON_YES:
        featureFunc_setFlagged(other, true);
        return 0;
    case ACTIONBUTTON_NO:
        return 0;
    default:
        return QX_ERROR;
    }
}

// Compares one list record, other, with the feature passed as data and decides whether other goes.
// Same symbology and name: flagged without asking. Same symbology, different names: the user is
// asked, but commands are kept. Same name only: commands are flagged, for the rest the user is
// asked. It is always other that gets the mark. The id comparison that keeps a feature from
// matching itself relies on unique ids.
int featureFunc_mergeComparison(Feature* other, void* data)
{
    auto* feature = static_cast<Feature*>(data);
    // a flagged feature is already going: comparing it again could flag its twin as well
    if (!other || !feature || feature_isGroup(other) || other->iId == feature->iId ||
        featureFunc_checkFlag(other, QXFEATURE_FLAG_Flagged) || featureFunc_checkFlag(feature, QXFEATURE_FLAG_Flagged))
        return 0;
    DgnModelRefP model = mdlModelRef_getActive();
    const bool matches = feature_matchBySymbology(feature, &other->dialog.required, true, false, 1.0,
                                                  comSymb_getGlobalErrorUors(), tools_getErrorScale(model), false,
                                                  nullptr, nullptr, nullptr, model);
    const TString otherName = fullNameOf(other);
    const TString featureName = fullNameOf(feature);
    const bool sameName = sameText(otherName.c_str(), featureName.c_str());
    const bool command = isCommand(other) || isCommand(feature);
    if (matches)
    {
        if (sameName)
            return featureFunc_setFlagged(other, true);
        if (command)
            return 0;
        return askDuplicate(other, L"Feature:\n'" + wideOf(otherName.c_str()) + L"'\nmatches the symbology of feature:\n'" +
                                       wideOf(featureName.c_str()) + L"'.\n\nDo you wish to remove feature:\n '" +
                                       wideOf(otherName.c_str()) + L"' ?");
    }
    if (!sameName)
        return 0;
    if (command)
        return featureFunc_setFlagged(other, true);
    return askDuplicate(other, L"There are two features named:\n'" + wideOf(otherName.c_str()) +
                                   L"'\n\nDo you wish to delete one of them?");
}

// The outer half of the comparison: runs the whole table against one feature. When called for each
// feature of that table, a pair comes up both ways round, which is why featureFunc_mergeComparison
// leaves out records already flagged.
int featureFunc_compareSymbology(Feature* feature, void* table)
{
    if (!feature || !table || feature_isGroup(feature) || feature->dialog.iType == QXFEATURE_TYPE_Separator)
        return 0;
    return featureTable_modifyFeatureList(static_cast<Feature*>(table), featureFunc_mergeComparison, feature) ? QX_ERROR
                                                                                                              : 0;
}

/*----------------------------------------------------------------------------------
  The options dialog
----------------------------------------------------------------------------------*/
#define FEATURE_ITEM_KEYIN 40401

int feature_setMLText(MSDialog* dialog, const char* text)
{
    DialogItem* item = dialog ? mdlDialog_itemGetByTypeAndId(dialog, RTYPE_MLText, FEATURE_ITEM_KEYIN, 0) : nullptr;
    if (!item)
        return QX_ERROR;
    // A null text counts as empty, so it clears the item. The length is bounded in case the text
    // has no terminator within FEATUREKEYIN_MAX bytes.
    const size_t bytes = text ? strnlen(text, FEATUREKEYIN_MAX) : 0;
    std::wstring wide(bytes + 1, L'\0');
    symbText_fromField(wide.data(), wide.size(), text ? text : "", bytes);
    mdlDialog_itemSetStringValue(dialog, item->itemIndex, wide.c_str());
    mdlDialog_mlTextSetCursorPosition(dialog, item->itemIndex, -1);
    mdlDialog_itemsSynch(dialog);
    return 0;
}

// ---- selections ----
// Copying what a feature list shows selected.

#include "dialog.h"
#include "featureListBox.h"
#include "fteDialog.h"
#include "mdlListModel.h"

// Copies the records selected in the list box into target. Without a selection it returns an error
// before any flag or copy is made.
int featureTable_createFromSelections(Feature* target, void*, RawItemHdr* listBox)
{
    feature_noteForestChanged();
    bool found = false;
    int row = -1, col = -1;
    if (!listBox || mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
        return QX_ERROR;
    // Carries the selection over from the list box to the Selected flags, by which the next walk
    // picks the records to copy.
    featureListBox_getSelections(gSettings.featureForest, listBox, true, false);
    featureTable_modifyFeaturesByFlag(gSettings.featureForest, featureFunc_copyFeature, target, false,
                                      QXFEATURE_FLAG_Selected);
    int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(listBox));
    // An empty model would give -1 as the last row.
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, mdlDialog_listBoxGetNumColumns(listBox) - 1, false,
                                     true);
    return 0;
}

/* The selected records of the chain at list, each after its descendants; with
   lastSiblingFirst every sibling chain is taken from its end. */
static void collectSelected(Feature* list, bool lastSiblingFirst, std::vector<Feature*>& out)
{
    Feature* node = lastSiblingFirst ? feature_getLastSibling(list) : list;
    for (; node; node = lastSiblingFirst ? node->pPrevious : node->pNext)
    {
        collectSelected(node->pFirstChild, lastSiblingFirst, out);
        if (featureFunc_checkFlag(node, QXFEATURE_FLAG_Selected))
            out.push_back(node);
    }
}

static int moveOne(Feature* record, ...)
{
    // featureFunc_moveFeature takes its direction from a va_list, which only a variadic function
    // can supply.
    va_list args;
    va_start(args, record);
    const int status = featureFunc_moveFeature(record, args);
    va_end(args);
    return status;
}

static int setSelectedFlag(Feature* node, void*)
{
    return featureFunc_setSelected(node, true);
}

static int clearSpecialOps(Feature* node, void*)
{
    return featureFunc_setSpecialOps(node, false);
}

// Moves the selected records one step or to an end of their group. SpecialOps serves as the mark
// for moved: it is cleared at the start, set by each successful move, then used to mark tables as
// modified and to restore the selection, and cleared again at the end.
int feature_moveSelections(MSDialog* editor, RawItemHdr* listBox, int direction)
{
    feature_noteForestChanged();
    if (!listBox)
        return QX_ERROR;
    Feature* forest = gSettings.featureForest;
    featureTable_modifyFeatureList(forest, clearSpecialOps, nullptr);
    featureListBox_getSelections(forest, listBox, true, false);

    /* Moving to the top or down, the last of a run of selected siblings goes first, so
       the run keeps its order; the others are taken in the list's order. */
    const bool lastSiblingFirst = direction == FEATURE_MOVE_TOP || direction == FEATURE_MOVE_DOWN;
    // Collected in full before anything moves, because each move relinks the chain a walk would be
    // following. For A, B, C, D with B and C selected, moving down takes C first, giving A, B, D,
    // C, then B, giving A, D, B, C.
    std::vector<Feature*> selected;
    collectSelected(forest, lastSiblingFirst, selected);
    for (Feature* record : selected)
    {
        /* a selected neighbour that could not move (at the edge of its group) holds the
           rest of its run in place instead of being jumped over */
        Feature* ahead = direction == FEATURE_MOVE_UP     ? record->pPrevious
                         : direction == FEATURE_MOVE_DOWN ? record->pNext
                                                          : nullptr;
        // With A and B selected at the start of a group, moving up leaves A where it is, still
        // Selected and without SpecialOps. B then finds A ahead of it and is skipped; otherwise
        // the two would change places.
        if (ahead && featureFunc_checkFlag(ahead, QXFEATURE_FLAG_Selected) &&
            !featureFunc_checkFlag(ahead, QXFEATURE_FLAG_SpecialOps))
            continue;
        moveOne(record, direction);
    }

    FeatureTableModifiedArgs modified{gSettings.tableList, true};
    // Limited to records that moved, so a move with no effect marks no table as modified.
    featureTable_modifyFeaturesByFlag(forest, featureFunc_setModifiedTable, &modified, false,
                                      QXFEATURE_FLAG_SpecialOps);
    dialog_refreshAllFeatureListBoxes();
    // A move clears Selected, so it is set again from the SpecialOps mark. Records that were held
    // still have it. This must come before the selection is written back to the list box from the
    // flags.
    featureTable_modifyFeaturesByFlag(forest, setSelectedFlag, nullptr, false, QXFEATURE_FLAG_SpecialOps);
    featureListBox_setSelections(forest, listBox, true);
    if (featureListBox_getSelectedId(listBox, nullptr, nullptr, nullptr) != -1)
        fteDialog_updateItems(editor, false);
    // Takes the mark off again once the selection no longer depends on it.
    featureTable_modifyFeatureList(forest, clearSpecialOps, nullptr);
    return 0;
}
