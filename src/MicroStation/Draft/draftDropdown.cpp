/* Dropdown groups and their dialog (103). */
#include "draftDropdown.h"
#include <cwchar>
#include <cstring>
#include "dialogListBox.h"
#include "draft.h"
#include "draftDialog.h"
#include "draftState.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "mainSettings.h"
#include "mdlState.h"
#include "qxData.h"

namespace {

// Lets the user pick a feature through a chain of option buttons, each listing the members of the
// group picked in the one before, and drafts the feature the chain ends at. The chain is the path
// of feature ids in gSettings.dialog.draft.dropDown.iOptionsA, one per level, which outlives the
// dialog. draftDropdown_draft sets the active group before it opens the dialog, whose first option
// button then builds the levels from it. A later pick clears the path below it, refills the next
// level and drafts at once when it is no group. Commands set or clear the flag that admits
// features to the lists.
constexpr long kDropdownItemHook = DRAFTDROPDOWN_HOOK_Item;

// The levels lie 30 units apart, at y = 6 + 30 * level. Draft Again sits in the gap below level 0,
// which ends at 20, and above level 1, which starts at 36.
const DialogItemRsc s_dropdownItems[] = {
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 0, {6, 6, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 1, {6, 36, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 2, {6, 66, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 3, {6, 96, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 4, {6, 126, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 5, {6, 156, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 6, {6, 186, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + 7, {6, 216, 100, 14}, nullptr, nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_PushButton, DRAFTDROPDOWN_ITEM_DraftAgain, {6, 20, 60, 14}, L"Draft Again", nullptr, kDropdownItemHook, 0, 0, nullptr, 0},
    {RTYPE_Label, DRAFTDROPDOWN_ITEM_Edge, {94, 2, 6, 10}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// 124 by 66 is what ddRebuildLevels computes for one shown level with a width of 100: 100 + 24
// across and 30 * 1 + 36 down.
const DialogBoxRsc s_dropdownDialog = {DRAFTDROPDOWN_DIALOGID, L"Dropdown", DRAFTDROPDOWN_HOOK_Dialog, 0,
                                       {0, 0, 124, 66}, s_dropdownItems,
                                       int(sizeof s_dropdownItems / sizeof s_dropdownItems[0])};

/* flags of members never offered in the option buttons */
constexpr UInt32 kDropdownNotOffered = QXFEATURE_FLAG_HiddenInDraftAndConform | QXFEATURE_FLAG_NotInDropdown |
                               QXFEATURE_FLAG_HiddenInDraft;
constexpr UInt32 kDropdownDialogAttributes = 0x18240;
// Added to the width of a label's text, in dialog units, wherever a level's width is measured.
constexpr int kDropdownLabelPadding = 32;
// Also in dialog units; the dialog hook converts them to pixels before comparing.
constexpr int kDropdownMinWidth = 150, kDropdownMinHeight = 72;
// True only while ddRebuildLevels sets the window's extent. The dialog hook reads it to tell that
// call from a drag by the user.
bool ddSizingLevels = false;

// Returns a reference into the global settings, so an assignment through it changes the remembered
// path itself.
DICTIONARY_SETTINGS_DRAFT_DROPDOWN& ddPath()
{
    return gSettings.dialog.draft.dropDown;
}

bool ddIsSeparator(const QXLIB_SYMBOLOGYFEATURE* f)
{
    return f->dialog.iType == QXFEATURE_TYPE_Separator;
}

bool dropdownIsGroup(const QXLIB_SYMBOLOGYFEATURE* f)
{
    return (f->iFlags & QXFEATURE_FLAG_Group) != 0;
}

// The names are stored as CP1252 bytes, while the dialog items take wide text.
void ddLabelOf(MSWChar* out, size_t outChars, const QXLIB_SYMBOLOGYFEATURE* f)
{
    qxData_wideFromCp1252Field(out, outChars, f->dialog.cNameA, sizeof f->dialog.cNameA);
}

/* the picked feature becomes the one being drafted */
void ddMakeActive(const QXLIB_SYMBOLOGYFEATURE* f)
{
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // strncpy adds no terminator when the source fills the space, hence the explicit zero after
    // each copy. Longer names and key-ins are cut.
    std::strncpy(draft.cActiveFeatureNameA, f->dialog.cNameA, sizeof draft.cActiveFeatureNameA - 1);
    draft.cActiveFeatureNameA[sizeof draft.cActiveFeatureNameA - 1] = 0;
    std::strncpy(draft.cActiveKeyinA, f->dialog.cKeyinA, sizeof draft.cActiveKeyinA - 1);
    draft.cActiveKeyinA[sizeof draft.cActiveKeyinA - 1] = 0;
    draft.iActiveFeatureID = f->iId;
}

// Null when the dialog has no such item; the loops over the levels then pass over that level.
RawItemHdr* ddLevelItem(MSDialog* db, int level)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_OptionButton, DRAFTDROPDOWN_ITEM_FirstLevel + level, 0);
    return item ? item->rawItemP : nullptr;
}

void ddEnableDraftAgain(MSDialog* db, bool enabled)
{
    // draftDropdown_draft opens no dialog for a group without members and passes null here.
    if (!db)
        return;
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_PushButton, DRAFTDROPDOWN_ITEM_DraftAgain, 0))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

/* the position of the entry holding id, -1 when none does */
int ddPositionOf(RawItemHdr* button, int id)
{
    int count = mdlDialog_optionButtonGetItemCount(button);
    for (int i = 0; i < count; ++i)
    {
        Int32 value = 0;
        // Entries carry the feature id as their value, while the button's own value is a position,
        // so this translates one into the other.
        if (mdlDialog_optionButtonGetItem(button, i, nullptr, &value) == SUCCESS && value == id)
            return i;
    }
    return -1;
}

/* Each level shows its remembered member; the positions are kept per choice above. */
void ddShowRememberedChoices(MSDialog* db)
{
    // Position chosen one level up; level 0 has nothing above it and uses 0.
    int above = 0;
    for (int level = 0; level < DRAFTDROPDOWN_LEVELS; ++level)
    {
        RawItemHdr* button = ddLevelItem(db, level);
        if (!button)
            continue;
        int position = ddPositionOf(button, ddPath().iOptionsA[level]);
        // The first level without a match ends the walk, since the entries of deeper levels depend
        // on this choice.
        if (position < 0)
            break;
        MSValueDescr value{};
        value.formatType = FMT_LONG;
        value.value.lVal = position;
        mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, db, button->itemP->itemIndex);
        // With position 2 picked at level 0 and 1 at level 1, this stores 2 in [0][0] and 1 in
        // [1][2]. The test keeps a long list's position from indexing past the array.
        if (above < DRAFT_DROPDOWN_LISTS)
            ddPath().lastChoices.iOptionsA[level][above] = position;
        above = position;
    }
}

/* the widest entry of an option button that keeps its entries */
int ddWidthOfEntries(MSDialog* db, RawItemHdr* button)
{
    int width = 0, count = mdlDialog_optionButtonGetItemCount(button);
    for (int i = 0; i < count; ++i)
    {
        const MSWChar* label = nullptr;
        if (mdlDialog_optionButtonGetItem(button, i, &label, nullptr) == SUCCESS)
        {
            // Measured just as in draftDropdown_insertMenuItem, so that kept and refilled levels
            // can be compared for the widest.
            int w = mdlDialog_toDCoord(db, mdlDialog_fontStringWidth(db, label)) + kDropdownLabelPadding;
            if (w > width)
                width = w;
        }
    }
    return width;
}

/* Levels from firstRebuilt on get new entries: level 0 the group's members, level k those
   of the feature remembered at k-1. */
void ddRebuildLevels(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* root, int groupId, int firstRebuilt)
{
    // Two passes are needed: all shown buttons get the same width, which is known only after every
    // level has been filled or measured.
    int widest = 0, shown = 0;
    bool visible[DRAFTDROPDOWN_LEVELS] = {};
    for (int level = 0; level < DRAFTDROPDOWN_LEVELS; ++level)
    {
        RawItemHdr* button = ddLevelItem(db, level);
        if (!button)
            continue;
        int count;
        // A level above the change keeps its entries and its choice, but still counts towards the
        // common width and the height.
        if (level < firstRebuilt)
        {
            count = mdlDialog_optionButtonGetItemCount(button);
            int w = ddWidthOfEntries(db, button);
            if (w > widest)
                widest = w;
        }
        else
        {
            mdlDialog_optionButtonDeleteAllItems(button);
            // A level whose predecessor has no remembered feature gets parent 0, stays empty and
            // is hidden. After a group is picked at level 0 with the rest cleared, level 1 is
            // filled from it and level 2 onwards disappears.
            int parentId = level == 0 ? groupId : ddPath().iOptionsA[level - 1];
            count = parentId > 0 ? draftDropdown_insertMenuItem(db, button, level, root, parentId, &widest) : 0;
        }
        visible[level] = count > 0;
        shown += count > 0;
    }
    for (int level = 0; level < DRAFTDROPDOWN_LEVELS; ++level)
    {
        RawItemHdr* button = ddLevelItem(db, level);
        if (!button)
            continue;
        int index = button->itemP->itemIndex;
        if (!visible[level])
        {
            mdlDialog_itemHide(db, index, false);
            continue;
        }
        // Copied from the item so that only the width changes and the position stays.
        Sextent extent = button->itemP->extent;
        extent.width = Int16(widest);
        mdlDialog_itemSetExtent(db, index, &extent, false);
        mdlDialog_itemShow(db, index, false);
    }
    if (DialogItem* edge = mdlDialog_itemGetByTypeAndId(db, RTYPE_Label, DRAFTDROPDOWN_ITEM_Edge, 0))
    {
        Sextent extent = edge->extent;
        // Keeps the label 6 units inside the buttons' width, as in the resource, where 100 - 6
        // gives 94.
        extent.x = Int16(widest - 6);
        mdlDialog_itemSetExtent(db, edge->itemIndex, &extent, false);
    }
    BSIRect rect{};
    mdlWindow_extentGet(&rect, db);
    // The corner is the last pixel inside the window, hence the - 1. Two shown levels give a
    // height of 30 * 2 + 36 = 96 dialog units.
    rect.corner.x = rect.origin.x + mdlDialog_toPixels(db, widest + 24) - 1;
    rect.corner.y = rect.origin.y + mdlDialog_toPixels(db, 30 * shown + 36) - 1;
    /* the minimum is for the user's drags, not for the size the levels need */
    ddSizingLevels = true;
    mdlWindow_extentSet(db, &rect);
    ddSizingLevels = false;
}

/* The dialog opened for the active group: a path that starts under this group stays
   remembered, so picking the group again drafts the same leaf; another group's path is
   forgotten. */
void ddRebuildForActiveGroup(MSDialog* db)
{
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    int groupId = gSettings.dialog.draft.iActiveFeatureID;
    QXLIB_SYMBOLOGYFEATURE* first = ddPath().iOptionsA[0] > 0 ? feature_getById(forest, ddPath().iOptionsA[0]) : nullptr;
    // Only the first remembered feature is checked, and it must be a direct member of the active
    // group.
    if (!first || !first->pParent || first->pParent->iId != groupId)
    {
        // Item 0 stands for no changed level, so the whole path is cleared and every level
        // rebuilt.
        draftDropdown_rebuildOptionItems(db, forest, groupId, 0);
        return;
    }
    // Called directly, because draftDropdown_rebuildOptionItems would zero the path that is to be
    // kept here.
    ddRebuildLevels(db, forest, groupId, 0);
    ddShowRememberedChoices(db);
}

/* follows the remembered path from the level while its features are groups */
QXLIB_SYMBOLOGYFEATURE* ddLeafFrom(QXLIB_SYMBOLOGYFEATURE* forest, int level)
{
    QXLIB_SYMBOLOGYFEATURE* f = nullptr;
    for (; level < DRAFTDROPDOWN_LEVELS; ++level)
    {
        int id = ddPath().iOptionsA[level];
        f = id > 0 ? feature_getById(forest, id) : nullptr;
        // Null covers two cases: the path stops at a group with nothing picked below it, or it
        // names a feature that is not found. A path still on a group at the last level gives null
        // as well.
        if (!f || !dropdownIsGroup(f))
            return f;
    }
    return nullptr;
}

// The old chain is cleared before the new feature is made active and drafted. The leaf must not be
// null.
int ddDraftLeaf(MSDialog* window, QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYFEATURE* leaf)
{
    draftState_clearChain();
    ddMakeActive(leaf);
    const DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    return draft_callByFeature(window, root, leaf, draft.cActiveFeatureNameA, draft.cActiveKeyinA, leaf->iId);
}

} // namespace

const MdlResourceEntry draftDropdown_resources[] = {
    {RTYPE_DialogBox, DRAFTDROPDOWN_DIALOGID, &s_dropdownDialog, sizeof(DialogBoxRsc)}};
const int draftDropdown_resourceCount = 1;

// Changes the feature and, with recurse, everything below it. A null feature gives QX_ERROR, which
// is also how an unknown id reaches the caller.
int draftDropdown_setFlag(QXLIB_SYMBOLOGYFEATURE* feature, int mode, bool recurse)
{
    if (!feature)
        return QX_ERROR;
    // Any mode other than set or toggle clears the flag.
    bool on = mode == DRAFTDROPDOWN_Set || (mode == DRAFTDROPDOWN_Toggle && !(feature->iFlags & QXFEATURE_FLAG_Dropdown));
    if (on)
        feature->iFlags |= QXFEATURE_FLAG_Dropdown;
    else
        feature->iFlags &= ~UInt32(QXFEATURE_FLAG_Dropdown);
    if (!recurse || !dropdownIsGroup(feature))
        return QX_SUCCESS;
    // The toggle is decided once, at the top, and passed down as set or clear. A group without the
    // flag whose members are mixed thus ends with all of them set, where toggling each would only
    // swap them.
    int newMode = on ? DRAFTDROPDOWN_Set : DRAFTDROPDOWN_Clear;
    for (QXLIB_SYMBOLOGYFEATURE* m = feature->pFirstChild; m; m = m->pNext)
        if (int status = draftDropdown_setFlag(m, newMode, true))
            return status;
    return QX_SUCCESS;
}

int draftDropdown_command(const MSWChar* argument, int mode, bool recurse)
{
    int status = QX_SUCCESS;
    // Null, empty or non-numeric text gives 0, which selects the list box branch.
    long id = argument ? std::wcstol(argument, nullptr, 10) : 0;
    if (id != 0)
        status = draftDropdown_setFlag(feature_getById(gSettings.featureForest, int(id)), mode, recurse);
    else if (MSDialog* db = gSettings.dialog.draft.pDialog)
    {
        int slot = draftDialog_getSlot(db);
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0);
        // The selection counts only while the dialog holds a slot and that slot shows its list
        // box.
        if (slot >= 0 && item && gSettings.dialog.draft.dialog[slot].iListBox)
        {
            RawItemHdr* box = item->rawItemP;
            int columns = mdlDialog_listBoxGetNumColumns(box);
            bool found = false;
            int row = -1, col = -1, last = -1;
            /* the first selection each time; a row that will not deselect ends the walk */
            while (status == QX_SUCCESS && mdlDialog_listBoxGetNextSelection(&found, &row, &col, box) == SUCCESS &&
                   found && row != last)
            {
                last = row;
                // Deselecting the row across all its columns makes the next search find the
                // following selection. The list box therefore ends with nothing selected unless an
                // error stops the walk.
                mdlDialog_listBoxSelectCells(box, row, row, 0, columns > 0 ? columns - 1 : 0, false, false);
                status = draftDropdown_setFlag(featureListBox_getFeatureByRow(box, row), mode, recurse);
                // Back to -1, so that the next search starts from the top again.
                row = col = -1;
            }
        }
    }
    // Queued whatever the status, since some features may have changed before an error stopped the
    // walk.
    mdlDialog_cmdNumberQueue(false, DRAFTDROPDOWN_CMD_RebuildMenus, nullptr, nullptr);
    return status;
}

// The result tells whether a dialog was open.
bool draftDropdown_closeDialog()
{
    MSDialog* db = mdlDialog_find(DRAFTDROPDOWN_DIALOGID, nullptr);
    if (!db)
        return false;
    mdlWindow_close(db, 0);
    return true;
}

// Follows the remembered path like ddLeafFrom, but stricter: each feature must still carry the
// dropdown flag, and each id is looked up in the list of the group found one level up. A path that
// breaks either rule gives null.
QXLIB_SYMBOLOGYFEATURE* draftDropdown_getLastChild(QXLIB_SYMBOLOGYFEATURE* list, int depth)
{
    if (!list || depth < 0 || depth >= DRAFTDROPDOWN_LEVELS)
        return nullptr;
    int id = ddPath().iOptionsA[depth];
    QXLIB_SYMBOLOGYFEATURE* f = id > 0 ? feature_getById(list, id) : nullptr;
    if (!f || !(f->iFlags & QXFEATURE_FLAG_Dropdown))
        return nullptr;
    return dropdownIsGroup(f) ? draftDropdown_getLastChild(f->pFirstChild, depth + 1) : f;
}

// Appends the parent's direct members and returns how many went in; 0 makes the caller hide the
// level. The button is not emptied here, so the caller does that first.
int draftDropdown_insertMenuItem(MSDialog* db, RawItemHdr* optionButton, int, QXLIB_SYMBOLOGYFEATURE* root,
                                 int parentId, int* width)
{
    QXLIB_SYMBOLOGYFEATURE* parent = feature_getById(root, parentId);
    if (!parent || !optionButton)
        return 0;
    int count = 0;
    for (QXLIB_SYMBOLOGYFEATURE* m = parent->pFirstChild; m; m = m->pNext)
    {
        // Separators, members without the dropdown flag and members hidden by one of the
        // kDropdownNotOffered flags are left out.
        if (ddIsSeparator(m) || !(m->iFlags & QXFEATURE_FLAG_Dropdown) || (m->iFlags & kDropdownNotOffered))
            continue;
        MSWChar label[sizeof m->dialog.cNameA];
        ddLabelOf(label, sizeof m->dialog.cNameA, m);
        // The feature id becomes the entry's value, which later turns a picked position back into
        // a feature. A failed insert ends the list, and the count covers those already in.
        if (mdlDialog_optionButtonInsertItem(optionButton, label, m->iId, -1) != SUCCESS)
            break;
        ++count;
        int w = mdlDialog_toDCoord(db, mdlDialog_fontStringWidth(db, label)) + kDropdownLabelPadding;
        // Only ever raised, so one variable passed through several levels ends up with the widest
        // label of them all.
        if (width && w > *width)
            *width = w;
    }
    return count;
}

// changedItem is the id of the option button that changed, or 0 to start over. An id outside the
// levels gives QX_ERROR before anything is cleared.
int draftDropdown_rebuildOptionItems(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* root, int groupId, int changedItem)
{
    if (!db)
        return QX_ERROR;
    int changedLevel = changedItem ? changedItem - DRAFTDROPDOWN_ITEM_FirstLevel : -1;
    if (changedItem && (changedLevel < 0 || changedLevel >= DRAFTDROPDOWN_LEVELS))
        return QX_ERROR;
    // A new choice makes those below it meaningless. A change at level 1 keeps levels 0 and 1 and
    // forgets level 2 onwards; with no changed item the level is -1, so clearing starts at 0.
    for (int level = changedLevel + 1; level < DRAFTDROPDOWN_LEVELS; ++level)
        ddPath().iOptionsA[level] = 0;
    /* an unknown group rebuilds no level and gets the empty size */
    ddRebuildLevels(db, root, feature_getById(root, groupId) ? groupId : 0, changedLevel + 1);
    return QX_SUCCESS;
}

int draftDropdown_resize(MSDialog*, int, int)
{
    return QX_SUCCESS;
}

int draftDropdown_draft(MSDialog* draftDialog, QXLIB_SYMBOLOGYFEATURE* group, DRAFT_DIALOG_SETTINGS* slot)
{
    if (!group)
        return QX_ERROR;
    // The old dialog goes first, because the levels are built for the active group when a dialog
    // is opened.
    draftDropdown_closeDialog();
    MSDialog* dropdown = nullptr;
    if (group->pFirstChild)
    {
        /* the dialog builds its levels for the active group */
        gSettings.dialog.draft.iActiveFeatureID = group->iId;
        dropdown = mdlDialog_open(0, DRAFTDROPDOWN_DIALOGID);
        if (!dropdown)
            return QX_ERROR;
    }
    draftState_clearChain();
    // Looked up only after the dialog is open, since opening it forgets a path that belongs to
    // another group.
    QXLIB_SYMBOLOGYFEATURE* leaf = draftDropdown_getLastChild(group->pFirstChild, 0);
    if (!leaf)
    {
        // Nothing is remembered to draft yet: the dialog stays open for a pick and Draft Again is
        // disabled meanwhile.
        mdlState_startDefaultCommand();
        ddEnableDraftAgain(dropdown, false);
        return QX_SUCCESS;
    }
    if (ddIsSeparator(leaf))
        return QX_SUCCESS;
    // The slot keeps its root feature as an integer, so it is cast back to a pointer here; without
    // a slot or a root the whole forest is used.
    QXLIB_SYMBOLOGYFEATURE* root = slot ? reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(slot->runData))
                                        : nullptr;
    if (!root)
        root = gSettings.featureForest;
    // Replaces the group, made active above for the dialog's sake, by the leaf that is really
    // drafted.
    ddMakeActive(leaf);
    const DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    int status = draft_callByFeature(draftDialog, root, leaf, draft.cActiveFeatureNameA, draft.cActiveKeyinA, leaf->iId);
    ddEnableDraftAgain(dropdown, true);
    return status;
}

// Drafts the remembered leaf again, and only while the dropdown dialog is open. An unfinished path
// or a separator gives QX_ERROR and leaves the active feature as it was.
int draftDropdown_draftCurrent()
{
    MSDialog* db = mdlDialog_find(DRAFTDROPDOWN_DIALOGID, nullptr);
    if (!db)
        return QX_ERROR;
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    QXLIB_SYMBOLOGYFEATURE* f = ddLeafFrom(forest, 0);
    if (!f || ddIsSeparator(f))
        return QX_ERROR;
    return ddDraftLeaf(db, forest, f);
}

void draftDropdownHook_item(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    MSDialog* db = message->db;
    Int32 itemId = message->dialogItemP ? message->dialogItemP->id : 0;
    int level = itemId - DRAFTDROPDOWN_ITEM_FirstLevel;
    // The type is tested as well as the id, so that a push button or label is never taken for a
    // level.
    bool isLevel = message->dialogItemP && message->dialogItemP->type == RTYPE_OptionButton && level >= 0 &&
                   level < DRAFTDROPDOWN_LEVELS;
    QXLIB_SYMBOLOGYFEATURE* forest = gSettings.featureForest;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_STATECHANGED:
    {
        if (!isLevel)
            break;
        RawItemHdr* button = message->dialogItemP->rawItemP;
        int format = 0;
        MSValueDescr value{};
        Int32 id = 0;
        // The button's value is the position of the entry, which the second call translates into
        // the feature id.
        if (mdlDialog_itemGetValue(&format, &value, nullptr, db, message->dialogItemP->itemIndex, 0) != SUCCESS ||
            mdlDialog_optionButtonGetItem(button, int(value.value.lVal), nullptr, &id) != SUCCESS)
            break;
        // Stored before the rebuild, which fills the next level from this very entry.
        ddPath().iOptionsA[level] = id;
        QXLIB_SYMBOLOGYFEATURE* chosen = feature_getById(forest, id);
        if (chosen && chosen->pParent)
            draftDropdown_rebuildOptionItems(db, forest, chosen->pParent->iId, itemId);
        // With the deeper levels cleared by the rebuild, a picked group yields null and waits for
        // a further pick, while a plain feature is drafted straight away.
        QXLIB_SYMBOLOGYFEATURE* leaf = ddLeafFrom(forest, level);
        if (leaf && !ddIsSeparator(leaf))
        {
            ddEnableDraftAgain(db, true);
            ddDraftLeaf(db, forest, leaf);
        }
        else
            ddEnableDraftAgain(db, false);
        // Sets the buttons to the path again and records the picked position under the choice
        // above it.
        ddShowRememberedChoices(db);
        break;
    }
    case DITEM_MESSAGE_INIT:
        // Other items send this message too; reacting to the first level alone builds the levels
        // once per dialog.
        if (itemId == DRAFTDROPDOWN_ITEM_FirstLevel)
            ddRebuildForActiveGroup(db);
        break;
    case DITEM_MESSAGE_DESTROY:
    case DITEM_MESSAGE_BUTTON:
    case DITEM_MESSAGE_BEFOREPOPUP:
        break;
    default:
        message->msgUnderstood = false;
    }
}

void draftDropdownHook_dialog(DialogMessage* message)
{
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // Adds to the attributes the dialog already has instead of replacing them.
        mdlDialog_attributesSet(message->db, mdlDialog_attributesGet(message->db) | kDropdownDialogAttributes);
        break;
    case DIALOG_MESSAGE_DESTROY:
        /* a chain waiting on the dropdown's leaf ends with the dialog */
        draft_state.postPlacePending = false;
        draft_state.onResetPending = false;
        draft_state.watchSymbology = 0;
        break;
    case DIALOG_MESSAGE_RESIZE:
        if (message->u.resize.whichCorners != 4)
            message->u.resize.forceCompleteRedraw = 1;
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
    {
        // Leaves before handled is set, so the computed size goes through even when it is below
        // the minimum.
        if (ddSizingLevels)
            break;
        // The proposed sizes are in pixels, so the minimum is converted for this dialog before the
        // comparison.
        int minWidth = mdlDialog_toPixels(message->db, kDropdownMinWidth);
        int minHeight = mdlDialog_toPixels(message->db, kDropdownMinHeight);
        if (message->u.windowMoving.newWidth < minWidth)
            message->u.windowMoving.newWidth = minWidth;
        if (message->u.windowMoving.newHeight < minHeight)
            message->u.windowMoving.newHeight = minHeight;
        message->u.windowMoving.handled = true;
        break;
    }
    case DIALOG_MESSAGE_INIT:
    case DIALOG_MESSAGE_FOCUSIN:
        break;
    default:
        message->msgUnderstood = false;
    }
}

// This command and the two after it always recurse, so naming a group changes all its members too.
// Without an id they act on the list box selection.
void draftCmd_setDropdown(const MSWChar* unparsed)
{
    draftDropdown_command(unparsed, DRAFTDROPDOWN_Set, true);
}

void draftCmd_clearDropdown(const MSWChar* unparsed)
{
    draftDropdown_command(unparsed, DRAFTDROPDOWN_Clear, true);
}

void draftCmd_toggleDropdown(const MSWChar* unparsed)
{
    draftDropdown_command(unparsed, DRAFTDROPDOWN_Toggle, true);
}

// Any text after the command is ignored; the feature comes from the remembered path.
void draftCmd_draftDropdown(const MSWChar*)
{
    draftDropdown_draftCurrent();
}

void draftCmd_clearDropdownParent(const MSWChar* unparsed)
{
    // With an id this does the same as draftCmd_clearDropdown.
    if (unparsed && std::wcstol(unparsed, nullptr, 10) != 0)
    {
        draftDropdown_command(unparsed, DRAFTDROPDOWN_Clear, true);
        return;
    }
    // The feature remembered at level 0 is a member of the dropdown's group, so its parent is the
    // group to clear.
    int id = ddPath().iOptionsA[0];
    QXLIB_SYMBOLOGYFEATURE* f = id > 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
    MSWChar text[16] = L"";
    if (f && f->pParent && f->pParent->iId > 0)
        std::swprintf(text, 16, L"%d", f->pParent->iId);
    /* without a remembered parent there is nothing to clear: an empty text would mean the
       list-box selection */
    if (!text[0])
        return;
    draftDropdown_command(text, DRAFTDROPDOWN_Clear, true);
}
