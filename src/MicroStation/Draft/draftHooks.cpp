/* The Drafting dialogs' hooks. */
#include "draftHooks.h"
#include <cstdint>
#include <cstring>
#include <cwchar>
#include "comLog.h"
#include "conformDisplay.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "draft.h"
#include "draftByRanges.h"
#include "draftDialog.h"
#include "draftDialogAccess.h"
#include "draftDropdown.h"
#include "draftState.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "mdlOutput.h"
#include "mdlState.h"
#include "qxData.h"
#include "qxDebug.h"
#include "qxMisc.h"
#include "qxTime.h"

namespace {

// Dock positions that dhDockedExtent treats as a horizontal menu bar, which may not share a tab.
constexpr int kDraftHookDockTop = 3, kDraftHookDockBottom = 4;
constexpr int kDraftHookResizeKeepContent = 4;
constexpr int kDraftHookTraceChars = 1024;
/* heights (dialog units) the parts add in the adaptive layout */
constexpr int kDraftHookToolBoxHeight = 31, kDraftHookListBoxMinHeight = 41, kDraftHookListBoxComfort = 1200;
// The list width is in dialog units and goes through mdlDialog_toPixels; the reply width is
// compared with the window's width as it is.
constexpr int kDraftHookMinListWidth = 48, kDraftHookMinReplyWidth = 72;

// One trace shared by all Drafting dialogs. dhTraceBegin opens it with the first traced message,
// and the destruction of any one of the dialogs closes it.
FILE* s_draftDialogTrace = nullptr;

DICTIONARY_SETTINGS_DRAFT& dhDraftSettings()
{
    return gSettings.dialog.draft;
}

// Null when the dialog has no slot in the settings, so callers must test the result before they
// use it.
DRAFT_DIALOG_SETTINGS* dhSlotOf(MSDialog* db)
{
    int slot = draftDialog_getSlot(db);
    return slot >= 0 ? &dhDraftSettings().dialog[slot] : nullptr;
}

// The slot keeps its root as an integer, hence the cast through uintptr_t. A slot without a root
// of its own, or no slot at all, means the whole feature forest.
QXLIB_SYMBOLOGYFEATURE* dhRootOf(const DRAFT_DIALOG_SETTINGS* slot)
{
    auto* root = slot ? reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(slot->runData)) : nullptr;
    return root ? root : gSettings.featureForest;
}

/* the dialog the user last touched: key-ins act on it */
void dhMakeCurrent(MSDialog* db)
{
    // A dialog without a slot still becomes pDialog, but iActiveArrayIndex then keeps its previous
    // value and is not set to a negative one, because it serves as an index into the dialog array.
    int slot = draftDialog_getSlot(db);
    dhDraftSettings().pDialog = db;
    if (slot >= 0)
        dhDraftSettings().iActiveArrayIndex = slot;
}

void dhMakeActive(const QXLIB_SYMBOLOGYFEATURE* f)
{
    DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    // strncpy writes no terminator when the source fills the field, so the last byte is set by
    // hand here and for the key-in below. Longer text is cut.
    std::strncpy(draft.cActiveFeatureNameA, f->dialog.cNameA, sizeof draft.cActiveFeatureNameA - 1);
    draft.cActiveFeatureNameA[sizeof draft.cActiveFeatureNameA - 1] = 0;
    std::strncpy(draft.cActiveKeyinA, f->dialog.cKeyinA, sizeof draft.cActiveKeyinA - 1);
    draft.cActiveKeyinA[sizeof draft.cActiveKeyinA - 1] = 0;
    draft.iActiveFeatureID = f->iId;
}

int dhDraftPicked(MSDialog* db, QXLIB_SYMBOLOGYFEATURE* root, QXLIB_SYMBOLOGYFEATURE* f)
{
    // The chain left by an earlier pick is dropped first. The call below then gets the copies
    // dhMakeActive has just stored in the settings, not the feature's own fields.
    draftState_clearChain();
    dhMakeActive(f);
    const DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    return draft_callByFeature(db, root, f, draft.cActiveFeatureNameA, draft.cActiveKeyinA, f->iId);
}

void dhRefreshEditor(const char* filter, int mode)
{
    // Without a list box from the feature editor there is nothing to refresh, so callers need not
    // check whether the editor is open.
    if (RawItemHdr* editor = fteDialog_getListBoxP())
        dialog_refreshFeatureListBox(editor, gSettings.featureForest, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                     FEATURELIST_MASK_ALL, filter, mode, true, true, true, true);
}

void dhQueue(UInt64 command)
{
    // The command goes into the host's queue and is not run here, so a hook can ask for a menu
    // rebuild while it is still handling a message from those menus.
    mdlDialog_cmdNumberQueue(false, command, nullptr, nullptr);
}

bool dhIsDraftingDialogId(Int32 id)
{
    return id >= DRAFTDIALOG_FIRST_ID && id <= DRAFTDIALOG_LAST_ID;
}

/* ---- the diagnostic trace ---- */

/* The message's line, opened on first use at debug level 2; false when nothing is traced. */
bool dhTraceBegin(const DialogMessage* message)
{
    // Tested before the text is built, so that messages cost next to nothing while tracing is off.
    if (!comLog_isAtLevel(2))
        return false;
    TChar text[kDraftHookTraceChars];
    if (qxDebug_buildDialogHookMessage(text, kDraftHookTraceChars, message) != QX_SUCCESS)
        return false;
    // When the file cannot be opened the pointer stays null, this message goes untraced and the
    // next one tries again.
    if (!s_draftDialogTrace)
        s_draftDialogTrace = comLog_openLogFile(2, TEXT("Draft Dialog.log"));
    if (!s_draftDialogTrace)
        return false;
    // The line is left open without a line break; dhTraceEnd adds the finishing time and the
    // break. Call dhTraceEnd only after this function returned true, or an end time appears
    // without its start.
    comLog_print(s_draftDialogTrace, TEXT("%s> %s"), qxMisc_getAsciiTime(), text);
    return true;
}

void dhTraceEnd()
{
    // The file may be gone by now: handling DESTROY runs dhTraceClose between dhTraceBegin and
    // this call.
    if (s_draftDialogTrace)
        comLog_print(s_draftDialogTrace, TEXT(" <%s\n"), qxMisc_getAsciiTime());
}

void dhTraceClose()
{
    if (s_draftDialogTrace)
        comLog_closeLogFile(&s_draftDialogTrace);
}

/* ---- the dialog's messages ---- */

void dhRightButton(MSDialog* db, const ButtonEvent& button, DRAFT_DIALOG_SETTINGS* slot)
{
    if (button.buttonNumber != RESET_BUTTON)
        return;
    // Any transition other than the release only notes the slot's dock height as the active one.
    // The popup menu waits for the release.
    if (button.buttonTrans != BUTTONTRANS_UP)
    {
        if (slot)
            dhDraftSettings().iActiveDockHeight = slot->iDockHeight;
        return;
    }
    Point2d pt = button.pt;
    // A negative index means the pointer is over no item, which has a popup of its own. Over an
    // item of a type not listed below, menu stays 0 and nothing opens.
    int index = mdlDialog_findItemIndex(db, &pt);
    Int32 menu = 0;
    if (index < 0)
        menu = DRAFTHOOKS_POPUP_Empty;
    else if (DialogItem* item = mdlDialog_itemGetByIndex(db, index))
    {
        if ((item->type == RTYPE_Tree && item->id == DRAFTDIALOG_TREE) ||
            (item->type == RTYPE_ListBox && item->id == DRAFTDIALOG_LISTBOX))
            menu = DRAFTHOOKS_POPUP_List;
        else if (item->type == RTYPE_PushButton)
            menu = DRAFTHOOKS_POPUP_Toolbox;
    }
    if (menu)
        mdlDialog_popupMenuOpen(db, menu, &pt);
}

bool dhAnotherDraftingDialogOpen(MSDialog* db)
{
    // The dialog passed in is left out because it is the one being destroyed and the host may
    // still find it by its id.
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* other = mdlDialog_find(id, nullptr); other && other != db && mdlWindow_isValid(other))
            return true;
    return false;
}

void dhDestroyed(MSDialog* db, Int32 dialogId)
{
    if (DRAFT_DIALOG_SETTINGS* slot = dhSlotOf(db))
    {
        // The slot outlives its dialog, so the run fields are zeroed. With runData at 0, dhRootOf
        // falls back to the forest and does not follow a pointer that belonged to the closed
        // dialog.
        slot->runDialog = 0;
        slot->runItem = 0;
        slot->runData = 0;
    }
    DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    if (!draft.iSaveFilterString)
        draft.cActiveFilterStringA[0] = 0;
    // Only the current dialog gives up its place. When another Drafting dialog was touched last,
    // key-ins go on acting on that one.
    if (draft.pDialog == db)
    {
        draft.pDialog = nullptr;
        draft.iActiveArrayIndex = 0;
    }
    // The dropdown dialog serves all Drafting dialogs, so it is closed only together with the last
    // of them.
    if (!dhAnotherDraftingDialogOpen(db))
        draftDropdown_closeDialog();
    // The conform display stops only when this dialog owned it; one started from elsewhere keeps
    // running.
    if (conform_getOwnerDialogId() == dialogId)
    {
        conform_forgetOwnerDialog();
        conform_stop(false);
    }
    dialog_forgetFocusDialog(dialogId);
    draftByRangesHooks_close();
    mdlState_startDefaultCommand();
    dhTraceClose();
}

/* The user closed a torn-off group's dialog: the group goes back into its parent's menus. */
void dhClosedByUser(MSDialog* db)
{
    DRAFT_DIALOG_SETTINGS* slot = dhSlotOf(db);
    // Read directly and not through dhRootOf, whose fallback to the forest would hide that this
    // dialog has no root of its own. This has to run at BEFOREDESTROY, because dhDestroyed zeroes
    // runData.
    auto* root = slot ? reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(slot->runData)) : nullptr;
    if (!root || !(root->iFlags & QXFEATURE_FLAG_Group) || !root->pParent ||
        !(root->pParent->iFlags & QXFEATURE_FLAG_SeparateMenu))
        return;
    root->pParent->iFlags &= ~UInt32(QXFEATURE_FLAG_SeparateMenu);
    dhRefreshEditor(slot->cStringFilterA, slot->iActiveFilter);
    dhQueue(DRAFTHOOKS_CMD_RebuildMenus);
}

void dhDockedExtent(DialogMessage* message, DRAFT_DIALOG_SETTINGS* slot)
{
    MSDialog* db = message->db;
    int position = message->u.dockedExtent.dockPosition;
    const bool topOrBottom = position == kDraftHookDockTop || position == kDraftHookDockBottom;
    /* a menu bar docked across the top or bottom cannot share a tab */
    mdlWindow_setTabDockable(db, !topOrBottom);
    // The dialogs are brought to the front only for a window really docked at the top or bottom,
    // and only when the configuration asks for it.
    if (topOrBottom && mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING && gSettings.config.bToolsReorderAllWindows)
        dhQueue(DRAFTHOOKS_CMD_DialogsToFront);
    message->u.dockedExtent.dockExtentX = slot ? slot->iMenuBarWidth : 0;
    // One and a half font heights in whole numbers: a font height of 12 gives 18, and 11 gives 16.
    message->u.dockedExtent.dockExtentY = mdlDialog_fontGetHeight(db) * 3 / 2;
    message->u.dockedExtent.extentFlag = 2;
}

/* Heights (dialog units) of the switched-on parts: comfortable d and minimum g. */
void dhPartHeights(const DRAFT_DIALOG_SETTINGS& s, int fontHeight, int* comfort, int* minimum)
{
    // With a font height of 12 the menu bar takes int(18 + 7.8) = 25. Adding the tool box makes
    // both heights 56; adding the list box as well gives a minimum of 97 and a comfort of 1256.
    // Without a list box the two heights are equal.
    int bar = s.iMenuBar ? int(1.5 * fontHeight + 7.8) : 0;
    *comfort = *minimum = bar;
    if (s.iToolBox)
    {
        *comfort += kDraftHookToolBoxHeight;
        *minimum += kDraftHookToolBoxHeight;
    }
    if (s.iListBox)
    {
        *comfort += kDraftHookListBoxComfort;
        *minimum += kDraftHookListBoxMinHeight;
    }
}

/* The size the user drags the dialog to decides which parts fit. */
void dhWindowMoving(DialogMessage* message, DRAFT_DIALOG_SETTINGS* slot)
{
    // Works in steps that depend on each other: fix the width and round the height, choose the
    // short or full tool bar, compare the height with what the parts need, answer the host, then
    // lay the items out. w and h are pixels, while font and part heights are dialog units and must
    // be converted before they are compared.
    MSDialog* db = message->db;
    DRAFT_DIALOG_SETTINGS& s = *slot;
    int w = message->u.windowMoving.newWidth, h = message->u.windowMoving.newHeight;
    int c = mdlDialog_fontGetHeight(db);
    bool changed = false;
    if (mdlWindow_dockStateGet(db) != WINDOW_DOCKSTATE_FLOATING || mdlWindow_dockPositionGet(db) != 0)
    {
        // A docked dialog starts from the menu bar alone, with its width taken from the bar and
        // not from the drag. The height test further down can still switch parts on when there is
        // room.
        s.iMenuBar = 1;
        s.iListBox = s.iToolBox = s.iSymbology = 0;
        w = s.iMenuBarWidth + 3 * c / 4;
    }
    if (s.iListBox)
    {
        int row = mdlDialog_toPixels(db, c);
        // Rounds the height up to whole rows: with 16-pixel rows, 250 becomes (250 + 15) / 16 * 16
        // = 256. The test keeps a row height of 0 out of the division.
        if (row > 0)
            h = (h + row - 1) / row * row;
        if (w < mdlDialog_toPixels(db, kDraftHookMinListWidth))
            w = mdlDialog_toPixels(db, kDraftHookMinListWidth);
    }
    if (s.iToolBox)
    {
        int shortBefore = s.iShortToolBar;
        if (s.iShortToolBar || !s.iLocateFilterTools)
        {
            // Cleared before measuring because the width function is given the slot, so the full
            // tool bar is what gets compared. With locate filter tools the two limits differ to
            // stop flicker: if the full width is 200 and a unit is one pixel, a short bar grows
            // back from 212 on, while a full one shrinks only below 152.
            s.iShortToolBar = 0;
            if (mdlDialog_toPixels(db, draftDialog_getToolBoxWidth(&s) + 12) > w)
                s.iShortToolBar = 1;
        }
        else if (w < mdlDialog_toPixels(db, draftDialog_getToolBoxWidth(&s) - 48))
            s.iShortToolBar = 1;
        changed = changed || shortBefore != s.iShortToolBar;
    }
    int comfort = 0, minimum = 0;
    dhPartHeights(s, c, &comfort, &minimum);
    // Too low for the parts that are on. At most one part is dropped per message: the list box if
    // it is on together with another part, otherwise the tool box if the menu bar remains. A part
    // standing alone is kept, and the height is raised to its minimum.
    if (h < mdlDialog_toPixels(db, minimum))
    {
        if (!s.iListBox)
        {
            if (s.iMenuBar && s.iToolBox)
            {
                s.iToolBox = 0;
                changed = true;
            }
        }
        else if (s.iMenuBar || s.iToolBox)
        {
            s.iListBox = 0;
            changed = true;
        }
        // Measured again because a part may have gone. With all three parts on, a font height of
        // 12 and one pixel per unit, a height of 84 is below 97; the list box goes, and the new
        // minimum of 56 becomes the height.
        dhPartHeights(s, c, &comfort, &minimum);
        h = mdlDialog_toPixels(db, minimum);
    }
    else if (h > mdlDialog_toPixels(db, comfort))
    {
        // Room to spare, so parts come back, the tool box first. From a menu bar of 25, a height
        // of 56 brings the tool box, and 97 brings the list box too, since comfort has grown to 56
        // by then. The list box needs only its minimum height of 41 to return.
        if (!s.iToolBox && mdlDialog_toPixels(db, comfort + kDraftHookToolBoxHeight) <= h)
        {
            s.iToolBox = 1;
            comfort += kDraftHookToolBoxHeight;
            changed = true;
        }
        if (!s.iListBox && mdlDialog_toPixels(db, comfort + kDraftHookListBoxMinHeight) <= h)
        {
            s.iListBox = 1;
            changed = true;
        }
    }
    message->u.windowMoving.newWidth = w < kDraftHookMinReplyWidth ? kDraftHookMinReplyWidth : w;
    message->u.windowMoving.newHeight = h;
    message->u.windowMoving.handled = true;
    // The slot gets the new size before the dialog is updated and laid out from it.
    s.iWinWidth = w;
    s.iWinHeight = h;
    draftDialog_update(db);
    // The slot's iListBox flag governs whichever of the two it uses, the tree or the list box;
    // iUseTree only selects the item to show or hide.
    Int32 listId = s.iUseTree ? DRAFTDIALOG_TREE : DRAFTDIALOG_LISTBOX;
    if (DialogItem* list = mdlDialog_itemGetByTypeAndId(db, s.iUseTree ? RTYPE_Tree : RTYPE_ListBox, listId, 0))
    {
        if (s.iListBox)
            mdlDialog_itemShow(db, list->itemIndex, false);
        else
            mdlDialog_itemHide(db, list->itemIndex, false);
    }
    draftDialog_resize(db, w, h, false);
    if (changed)
    {
        // Without the string filter tools, or with the short tool bar, the filter text is dropped
        // from both the shared settings and the slot, so that the refresh below does not go on
        // filtering by it.
        if (!s.iStringFilterTools || s.iShortToolBar)
        {
            dhDraftSettings().cActiveFilterStringA[0] = 0;
            s.cStringFilterA[0] = 0;
        }
        draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
    }
}

void dhHandleDialog(DialogMessage* message)
{
    MSDialog* db = message->db;
    // Looked up once for all messages and possibly null. The cases below either test it or pass it
    // to a function that does.
    DRAFT_DIALOG_SETTINGS* slot = dhSlotOf(db);
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // The attributes are added to those the dialog already has. The interest set next asks the
        // host for the DOCKEDEXTENT messages handled further down.
        mdlDialog_attributesSet(db, mdlDialog_attributesGet(db) | DRAFTHOOKS_DIALOG_ATTRIBUTES);
        message->u.create.interests |= DIALOG_INTEREST_DockedExtent;
        return;
    case DIALOG_MESSAGE_INIT:
        dhMakeCurrent(db);
        return;
    case DIALOG_MESSAGE_BEFOREUNDOCK:
        dhMakeCurrent(db);
        // Undocking gives back the tab docking that dhDockedExtent takes away at the top and
        // bottom, provided the slot allows it.
        if (slot && slot->iNETDockable)
            mdlWindow_setTabDockable(db, true);
        draftDialog_update(db);
        return;
    case DIALOG_MESSAGE_DOCKINGSTATE:
        dhMakeCurrent(db);
        if (slot && message->u.dockingState.state == 2)
            mdlWindow_setTabDockable(db, slot->iNETDockable != 0);
        return;
    case DIALOG_MESSAGE_RESIZE:
        dhMakeCurrent(db);
        if (message->u.resize.whichCorners != kDraftHookResizeKeepContent)
            message->u.resize.forceCompleteRedraw = 1;
        return;
    case DIALOG_MESSAGE_FOCUSIN:
        dhMakeCurrent(db);
        dialog_trackFocusHook(message);
        return;
    case DIALOG_MESSAGE_PREBUTTON:
        dhMakeCurrent(db);
        dhRightButton(db, message->u.preButton, slot);
        return;
    case DIALOG_MESSAGE_BUTTON:
        dhRightButton(db, message->u.button, slot);
        return;
    case DIALOG_MESSAGE_DOCKEDEXTENT:
        dhMakeCurrent(db);
        dhDockedExtent(message, slot);
        return;
    case DIALOG_MESSAGE_WINDOWMOVING:
        dhMakeCurrent(db);
        if (slot)
            dhWindowMoving(message, slot);
        return;
    case DIALOG_MESSAGE_BEFOREDESTROY:
        // Only a close by the user puts a torn-off group back. When a program closes the dialog,
        // the group's flag stays as it is.
        if (message->u.beforeDestroy.byUser)
            dhClosedByUser(db);
        return;
    case DIALOG_MESSAGE_DESTROY:
        dhDestroyed(db, message->dialogId);
        return;
    case DIALOG_MESSAGE_AUTOHIDESTATE:
        return;
    default:
        // draftHooks_dialog sets msgUnderstood to true beforehand, so a message without a case
        // must take it back here for the host to treat it as unhandled.
        message->msgUnderstood = false;
    }
}

/* ---- list box and tree ---- */

QXLIB_SYMBOLOGYFEATURE* dhSelectedFeature(RawItemHdr* listBox, int* count)
{
    bool found = false;
    int row = -1, col = -1, first = -1, n = 0;
    // row and col carry the position from one call to the next, so they must start at -1 and stay
    // untouched in the loop. Only cells of column 0 count, which makes each selected row count
    // once however many of its cells are selected.
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        if (col != 0)
            continue;
        if (first < 0)
            first = row;
        ++n;
    }
    if (count)
        *count = n;
    // With several rows selected the first one found supplies the feature, while count still tells
    // the caller how many there are.
    return first >= 0 ? featureListBox_getFeatureByRow(listBox, first) : nullptr;
}

// For an empty group the result is false although all comes back true, so all means something only
// when the function returns true.
bool dhHasDropdownMembers(const QXLIB_SYMBOLOGYFEATURE* group, bool* all)
{
    bool any = false;
    *all = true;
    for (const QXLIB_SYMBOLOGYFEATURE* m = group->pFirstChild; m; m = m->pNext)
    {
        bool dropdown = (m->iFlags & QXFEATURE_FLAG_Dropdown) != 0;
        any = any || dropdown;
        *all = *all && dropdown;
    }
    return any;
}

void dhActivate(MSDialog* db, RawItemHdr* listBox, DRAFT_DIALOG_SETTINGS* slot)
{
    QXLIB_SYMBOLOGYFEATURE* f = dhSelectedFeature(listBox, nullptr);
    if (!f)
        return;
    if (feature_isGroup(f))
    {
        bool all = false;
        // A dropdown group drafts its remembered leaf at once. If every member is a dropdown
        // member that is the whole action; with mixed members the folder also opens or closes, so
        // that the others can be reached. A dropdown group without such members only opens or
        // closes.
        if (feature_isDropdown(f) && dhHasDropdownMembers(f, &all))
        {
            dhMakeActive(f);
            draftDropdown_draft(db, f, slot);
            if (all)
                return;
        }
        // The open state belongs to the feature itself, which the Drafting lists and the editor
        // share, so both are refreshed after the change.
        f->iFlags ^= QXFEATURE_FLAG_FolderOpen;
        draftDialog_process(draftDialog_refreshListBox, nullptr, 0, nullptr);
        int index = dhDraftSettings().iActiveArrayIndex;
        dhRefreshEditor(draftDialog_getFilterString(index), draftDialog_getFilterMode(index));
        return;
    }
    // A separator can be selected but has nothing to draft.
    if (f->dialog.iType != QXFEATURE_TYPE_Separator)
        dhDraftPicked(db, dhRootOf(slot), f);
}

void dhClearSelection(RawItemHdr* listBox)
{
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    int rows = model ? mdlListModel_getRowCount(model) : 0;
    // An empty list is skipped, as its last row would be -1.
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, 0, false, true);
}

void dhBalloonOf(DialogItemMessage* message, QXLIB_SYMBOLOGYFEATURE* f)
{
    if (!f)
        return;
    // Code page 1252 turns each byte into one wide character, so a buffer with as many characters
    // as the field has bytes always suffices.
    MSWChar text[sizeof f->dialog.cDescrA];
    qxData_wideFromCp1252Field(text, sizeof f->dialog.cDescrA, f->dialog.cDescrA, sizeof f->dialog.cDescrA);
    mdlDialog_rItemBalloonTextSet(message->dialogItemP->rawItemP, text, false);
}

} // namespace

void draftHooks_dialog(DialogMessage* message)
{
    // The trace line is opened before the message is handled and finished afterwards, so its two
    // times show how long the handling took.
    bool traced = dhTraceBegin(message);
    qxDebug_showDialogMessageFL("draftHooks", __LINE__, message);
    message->msgUnderstood = true;
    dhHandleDialog(message);
    if (traced)
        dhTraceEnd();
}

void draftHooks_listBox(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    MSDialog*   db = message->db;
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    if (!listBox)
    {
        message->msgUnderstood = false;
        return;
    }
    DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        /* the dialog being built has just set the slot */
        int index = draft.iActiveArrayIndex >= 0 && draft.iActiveArrayIndex < DRAFT_DIALOG_SLOTS ? draft.iActiveArrayIndex : 0;
        // The slot comes from the active index and not from the dialog. An index outside the array
        // falls back to slot 0, so the access stays within bounds.
        DRAFT_DIALOG_SETTINGS& s = draft.dialog[index];
        featureListBox_update(dhRootOf(&s), listBox, FEATURELIST_MODE_Draft, s.ulFeatureFlagMask, s.ulFeatureTypeMask,
                              draftDialog_getFilterString(index), draftDialog_getFilterMode(index), false,
                              s.iShowEmptyGroups != 0, false, false);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        {
            // The model is detached before it is destroyed, so the list box never points at freed
            // rows.
            mdlDialog_listBoxSetListModelP(listBox, nullptr, 1);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
    {
        dhMakeCurrent(db);
        const ButtonEvent& b = message->u.button;
        bool singleClickMode = draft.biSingleClickActivate == 1;
        // A double click always activates. A single click does so only in single-click mode and
        // without a qualifier key, which leaves qualified clicks free for selecting.
        bool activation = b.buttonTrans == BUTTONTRANS_UP &&
                          (b.clicked == 2 || (singleClickMode && b.clicked == 1 && b.qualifierMask == 0));
        if (!activation)
            break;
        dhActivate(db, listBox, dhSlotOf(db));
        // Activating can run commands that close this dialog, so the window is checked again
        // before its list box is touched.
        if (singleClickMode && mdlWindow_isValid(db))
            dhClearSelection(listBox);
        break;
    }
    case DITEM_MESSAGE_STATECHANGED:
    {
        dhMakeCurrent(db);
        if (!message->u.stateChanged.reallyChanged)
            break;
        int count = 0;
        QXLIB_SYMBOLOGYFEATURE* f = dhSelectedFeature(listBox, &count);
        // When nothing is selected, the last active id is kept.
        if (f)
            draft.iActiveFeatureID = f->iId;
        // The feature is looked up again by its id under this dialog's own root. If it is not
        // found there, or nothing is selected, the update gets null along with the count.
        QXLIB_SYMBOLOGYFEATURE* inRoot = f ? feature_getById(dhRootOf(dhSlotOf(db)), f->iId) : nullptr;
        draftDialog_updateByFeature(db, inRoot, draft.iActiveMenuType, count);
        break;
    }
    case DITEM_MESSAGE_INIT:
        draftDialog_updateByFeature(db, nullptr, draft.iActiveMenuType, 0);
        break;
    case DITEM_MESSAGE_BALLOON:
        // A negative row means that the pointer is over no row.
        if (message->u.balloon.row >= 0)
            dhBalloonOf(message, featureListBox_getFeatureByRow(listBox, message->u.balloon.row));
        break;
    default:
        message->msgUnderstood = false;
    }
}

void draftHooks_tree(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    MSDialog*   db = message->db;
    RawItemHdr* tree = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    if (!tree)
    {
        message->msgUnderstood = false;
        return;
    }
    // Done for every tree message, CREATE included, so the active index already points at this
    // dialog's slot, if it has one, when the model is built below.
    dhMakeCurrent(db);
    DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        int index = draft.iActiveArrayIndex >= 0 && draft.iActiveArrayIndex < DRAFT_DIALOG_SLOTS ? draft.iActiveArrayIndex : 0;
        // A slot that shows the list box leaves its tree item without a model.
        if (!draft.dialog[index].iUseTree || !gSettings.featureForest)
            break;
        TreeModel* model = mdlTreeModel_create(1);
        TreeNode*  top = draftDialog_addTreeRoot(model, gSettings.featureForest);
        if (!top)
        {
            // Without a top row the model is never attached to the tree, so the DESTROY case would
            // not find it; it has to be released here.
            if (model)
                mdlTreeModel_destroy(model);
            break;
        }
        draftDialog_fillTreeNode(db, top);
        mdlTreeNode_expand(top, true);
        // Attached only once the top row is filled and expanded. From here on the DESTROY case is
        // responsible for releasing the model.
        mdlDialog_treeSetTreeModelP(tree, model);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        if (TreeModel* model = mdlDialog_treeGetTreeModelP(tree))
        {
            mdlDialog_treeSetTreeModelP(tree, nullptr);
            mdlTreeModel_destroy(model);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        mdlDialog_itemsSynch(db);
        break;
    case DITEM_MESSAGE_INIT:
        draftDialog_updateByFeature(db, nullptr, draft.iActiveMenuType, 0);
        break;
    case DITEM_MESSAGE_BALLOON:
    {
        TreeNode* node = mdlTreeModel_getDisplayedNodeAtIndex(mdlDialog_treeGetTreeModelP(tree), message->u.balloon.row);
        Int64     held = 0;
        // Info field 0 of a row's first cell holds the feature's address as a 64-bit integer,
        // which is turned back into a pointer here.
        if (node && mdlListCell_getInfoFieldInt64(mdlTreeNode_getCellAtIndex(node, 0), 0, &held) == SUCCESS)
            dhBalloonOf(message, reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(held)));
        break;
    }
    case DITEM_MESSAGE_BEFOREPOPUP:
    {
        /* a group row the fill left for later is filled as the user first opens it */
        TreeNode* node = message->u.treeExpand.node;
        Int32     filled = 0;
        if (node)
        {
            // The marker tells whether the row has its members already. Only an unfilled row is
            // filled, so opening a group again does not add them twice.
            mdlListCell_getInfoField(mdlTreeNode_getCellAtIndex(node, 0), DRAFTDIALOG_TREE_INFO_Filled, &filled);
            if (!filled)
                draftDialog_fillTreeNode(db, node);
        }
        break;
    }
    default:
        message->msgUnderstood = false;
    }
}

/* ---- the menu bar ---- */

namespace {

constexpr Int32 kDraftHookIconTearOff = 39916, kDraftHookIconHide = 39917;

// Compares only the beginning, because the labels go on with the group's name: "Tear off 'Walls'"
// matches the head "Tear off '". A null label matches nothing.
bool dhLabelStarts(const MSWChar* label, const MSWChar* head)
{
    return label && std::wcsncmp(label, head, std::wcslen(head)) == 0;
}

/* A group's edit item: toggles the flag, refills the editor's list and rebuilds the menus. */
void dhToggleGroupFlag(QXLIB_SYMBOLOGYFEATURE* group, UInt32 flag)
{
    // Flipping the bit lets the same menu item switch the state on and off again.
    group->iFlags ^= flag;
    const DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
    dhRefreshEditor(filter.cStringFilterA, filter.iFilterType);
    dhQueue(DRAFTHOOKS_CMD_RebuildMenus);
}

} // namespace

void draftHooks_pulldownButton(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    if (message->messageType != DITEM_MESSAGE_BUTTON || !message->dialogItemP ||
        message->u.button.buttonNumber != DATAPNT_BUTTON)
    {
        message->msgUnderstood = false;
        return;
    }
    MSDialog* db = message->db;
    MenuRef*  menu = nullptr;
    Int32     searchId = 0;
    TextPDMItemInfo info{};
    // When the selection or its item cannot be read, the hook returns with the message still
    // marked as understood and changes nothing.
    if (mdlDialog_menuBarGetSelection(message->dialogItemP->rawItemP, &menu, &searchId) != SUCCESS ||
        mdlDialog_textPDMItemGetInfo(menu, mdlDialog_menuBarFindItem(menu, searchId), &info) != SUCCESS)
        return;
    DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    DRAFT_DIALOG_SETTINGS*     slot = dhSlotOf(db);
    QXLIB_SYMBOLOGYFEATURE*    root = dhRootOf(slot);
    if (info.commandString && info.commandString[0])
    {
        /* a feature's item carries its key-in text; a cut one would draft another feature */
        const MSWChar* label = info.label ? info.label : L"";
        // The fields also need a terminator, hence >=: a field of 32 bytes holds a text of 31.
        // Both texts are checked before anything changes, so a refused pick leaves the current
        // chain and active feature alone.
        if (std::wcslen(label) >= sizeof draft.cActiveFeatureNameA ||
            std::wcslen(info.commandString) >= sizeof draft.cActiveKeyinA)
        {
            mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Error,
                                    L"Not drafted: the feature's name or key-in is longer than drafting holds",
                                    label, OUTPUTMESSAGE_ALERT_None);
            return;
        }
        draftState_clearChain();
        qxData_wideToCp1252Field(draft.cActiveFeatureNameA, sizeof draft.cActiveFeatureNameA, label);
        qxData_wideToCp1252Field(draft.cActiveKeyinA, sizeof draft.cActiveKeyinA, info.commandString);
        draft.iActiveFeatureID = info.itemArg;
        // Can be null when the id is not under this dialog's root. The call therefore also gets
        // the name, the key-in and the id taken from the menu item.
        QXLIB_SYMBOLOGYFEATURE* f = feature_getById(root, info.itemArg);
        draft_callByFeature(db, root, f, draft.cActiveFeatureNameA, draft.cActiveKeyinA, info.itemArg);
        return;
    }
    // An item without a key-in belongs to a group, whose id it carries. The group is sought in the
    // whole forest, not just under this dialog's root.
    QXLIB_SYMBOLOGYFEATURE* group = feature_getById(gSettings.featureForest, info.itemArg);
    if (!group || !(group->iFlags & QXFEATURE_FLAG_Group))
        return;
    dhMakeActive(group);
    if (info.iconId == kDraftHookIconTearOff || dhLabelStarts(info.label, L"Tear off '"))
        dhToggleGroupFlag(group, QXFEATURE_FLAG_SeparateMenu);
    else if (info.iconId == kDraftHookIconHide || dhLabelStarts(info.label, L"Hide group '"))
        dhToggleGroupFlag(group, QXFEATURE_FLAG_HiddenInShortMenu);
    else if (dhLabelStarts(info.label, L"Convert to Dropdown") || dhLabelStarts(info.label, L"Toggle Dropdown"))
    {
        // The group's flag flips once and the members take over its result rather than flipping on
        // their own: if the group was off and one member on, all of them end up on.
        draftDropdown_setFlag(group, DRAFTDROPDOWN_Toggle, true);
        dhQueue(DRAFTHOOKS_CMD_RebuildMenus);
    }
    else if (feature_isDropdown(group))
        draftDropdown_draft(db, group, slot);
}

/* ---- filter text and filter-mode buttons ---- */

/* A filter-mode button outside the Drafting dialogs: the editor takes the mode as its
   list's filter type, the Conform dialog only enables its filter text by it. */
static void dhOtherFilterModeChanged(MSDialog* db, Int32 dialogId, Int32 itemId, Int32 mode)
{
    if (dialogId == FTEDIALOG_ID && itemId >= DRAFTHOOKS_ITEM_FilterModeFirst &&
        itemId <= DRAFTHOOKS_ITEM_FilterModeLast)
    {
        DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
        // Stored before the refresh, which reads the mode back from the filter settings. Mode 0
        // means no text filter, so the text field is disabled with it.
        filter.iFilterType = mode;
        if (RawItemHdr* list = fteDialog_getListBoxP())
            dialog_refreshFeatureListBox(list, gSettings.featureForest, FEATURELIST_MODE_Editor, FEATURELIST_MASK_ALL,
                                         FEATURELIST_MASK_ALL, filter.cStringFilterA, filter.iFilterType, true, true,
                                         true, true);
        if (DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, DRAFTHOOKS_ITEM_EditorFilterText, 0))
            mdlDialog_itemSetEnabledState(db, text->itemIndex, mode != 0, false);
    }
    else if (dialogId == DRAFTHOOKS_DIALOG_Conform)
    {
        // Here the text field needs both a non-zero mode and the dialog's own filter switch to be
        // on.
        if (DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, DRAFTHOOKS_ITEM_ConformFilterText, 0))
            mdlDialog_itemSetEnabledState(db, text->itemIndex, gSettings.dialog.conform.filter.biOn && mode != 0,
                                          false);
    }
}

void draftHooks_textHook(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    MSDialog*   db = message->db;
    DialogItem* item = message->dialogItemP;
    if (!item)
    {
        message->msgUnderstood = false;
        return;
    }
    DICTIONARY_SETTINGS_DRAFT& draft = dhDraftSettings();
    bool isFilterText = item->id == DRAFTHOOKS_ITEM_FilterText;
    // This range ends at the literal 599, while dhIsDraftingDialogId ends at DRAFTDIALOG_LAST_ID.
    // The filter text's state messages use this one, the mode buttons and keystrokes the other.
    bool inDrafting = message->dialogId >= DRAFTDIALOG_FIRST_ID && message->dialogId <= 599;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_KEYSTROKE:
        if (isFilterText && dhIsDraftingDialogId(message->dialogId))
        {
            int changed = 0;
            // Takes over the typed text at every keystroke, without waiting for the user to leave
            // the field.
            mdlDialog_itemSetState(&changed, db, item->itemIndex);
        }
        break;
    case DITEM_MESSAGE_INIT:
        if (isFilterText && inDrafting)
            mdlDialog_itemSetEnabledState(db, item->itemIndex, draft.iActiveFilter != 0, false);
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        bool modeButton = item->id == DRAFTHOOKS_ITEM_FilterMode ||
                          (item->id >= DRAFTHOOKS_ITEM_FilterModeFirst && item->id <= DRAFTHOOKS_ITEM_FilterModeLast);
        // Filter text and mode buttons of the Drafting dialogs go on to the code below. A mode
        // button elsewhere is passed on, and any other item ends here without effect.
        if (!((isFilterText && inDrafting) || (modeButton && dhIsDraftingDialogId(message->dialogId))))
        {
            if (modeButton)
                dhOtherFilterModeChanged(db, message->dialogId, item->id, draft.iActiveFilter);
            break;
        }
        int index = draftDialog_getSlot(db);
        if (index < 0)
            break;
        draft.iActiveArrayIndex = index;
        DRAFT_DIALOG_SETTINGS& s = draft.dialog[index];
        // The items edit settings shared by all Drafting dialogs; copying mode and text into the
        // slot gives each dialog a filter of its own. The copy takes as many bytes as the slot's
        // field holds, so the shared field must not be shorter, and the last byte is set in case
        // the text fills it.
        s.iActiveFilter = draft.iActiveFilter;
        std::memcpy(s.cStringFilterA, draft.cActiveFilterStringA, sizeof s.cStringFilterA);
        s.cStringFilterA[sizeof s.cStringFilterA - 1] = 0;
        if (DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, DRAFTHOOKS_ITEM_FilterText, 0))
            mdlDialog_itemSetEnabledState(db, text->itemIndex, s.iActiveFilter != 0, false);
        // Runs after the slot has the new mode and text, so the list is filled with the filter
        // just entered.
        draftDialog_refreshListBox(db, 0, nullptr, 0, nullptr);
        draftDialog_updateListBoxItems(db);
        break;
    }
    default:
        message->msgUnderstood = false;
    }
}
