/* Feature list boxes of the editor and the Drafting dialogs. */
#include "dialogListBox.h"
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>
#include "featureListBox.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"
#include "mdlListModel.h"

// The slot stores the dialog pointer as an integer, and 0 becomes null. The pointer may outlive
// its window, so callers check it with mdlWindow_isValid or compare it with one already checked.
static MSDialog* slotDialog(int slot)
{
    return reinterpret_cast<MSDialog*>(static_cast<uintptr_t>(gSettings.dialog.draft.dialog[slot].runDialog));
}

static RawItemHdr* itemOf(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

// Sets both results together, so that a null list with no owner is always reported as slot -1.
static RawItemHdr* noList(int* slot)
{
    if (slot)
        *slot = DIALOGLIST_OWNER_NONE;
    return nullptr;
}

RawItemHdr* dialog_getFTEorDraftListBox(int* slot)
{
    if (RawItemHdr* editor = fteDialog_getListBoxP())
    {
        if (slot)
            *slot = DIALOGLIST_OWNER_FTE;
        return editor;
    }
    for (int i = 0; i < DRAFT_DIALOG_SLOTS; ++i)
    {
        MSDialog* db = slotDialog(i);
        if (!db || !mdlWindow_isValid(db))
            continue;
        if (slot)
            *slot = i;
        // The slot is already set here, so a dialog without the list box gives null with a valid
        // index; callers must test the pointer.
        return itemOf(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX);
    }
    return noList(slot);
}

RawItemHdr* dialog_getLastToolRawItemP(int* slot)
{
    MSDialog* last = gSettings.dialog.pLastToolDialog;
    // The recorded dialog may have been closed since, so it is validated before it is compared
    // with the editor and the slots.
    if (!last || !mdlWindow_isValid(last))
        return noList(slot);
    if (last == fteDialog_getDBP())
    {
        if (slot)
            *slot = DIALOGLIST_OWNER_FTE;
        return fteDialog_getListBoxP();
    }
    for (int i = 0; i < DRAFT_DIALOG_SLOTS; ++i)
    {
        if (slotDialog(i) != last)
            continue;
        if (slot)
            *slot = i;
        if (gSettings.dialog.draft.dialog[i].iUseTree)
            return itemOf(last, RTYPE_Tree, DRAFTDIALOG_TREE);
        return itemOf(last, RTYPE_ListBox, DRAFTDIALOG_LISTBOX);
    }
    return noList(slot);
}

int dialog_refreshFeatureListBox(RawItemHdr* listBox, QXLIB_SYMBOLOGYFEATURE* forest, int mode, UInt32 flagFilter,
                                 UInt32 typeMask, const char* filterText, int filterFields, bool showSeparateMenus,
                                 bool keepGroups, bool renumber, bool showDropdownContents)
{
    if (!listBox)
        return QX_ERROR;
    /* features are only compared, never read: one may have gone since the last fill */
    std::vector<const QXLIB_SYMBOLOGYFEATURE*> selected;
    bool found = false;
    int row = -1, col = INT_MAX;
    while (mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        // The column is reset past the last one, so the search goes on in the next row and a row
        // with several selected cells is taken once.
        col = INT_MAX;
        selected.push_back(featureListBox_getFeatureByRow(listBox, row));
    }
    int top = 0;
    // The top row must be read before the refill, which can change the scroll position.
    mdlDialog_listBoxGetDisplayRange(&top, nullptr, nullptr, nullptr, listBox);
    int status = featureListBox_update(forest, listBox, mode, flagFilter, typeMask, filterText, filterFields,
                                       showSeparateMenus, keepGroups, renumber, showDropdownContents);
    // After a failed refill neither selection nor scroll position is restored.
    if (status != 0)
        return status;
    int rows = mdlListModel_getRowCount(mdlDialog_listBoxGetListModelP(listBox));
    for (int r = 0; r < rows && !selected.empty(); ++r)
    {
        const QXLIB_SYMBOLOGYFEATURE* feature = featureListBox_getFeatureByRow(listBox, r);
        // Rows without a feature are skipped, since a null collected above would otherwise match
        // them all. A feature that is no longer listed simply stays unselected.
        if (feature && std::find(selected.begin(), selected.end(), feature) != selected.end())
            mdlDialog_listBoxSelectCells(listBox, r, r, 0, INT_MAX, true, false);
    }
    // Scrolling comes last, so that selecting rows cannot move the list away from the restored
    // position.
    mdlDialog_listBoxSetTopRow(listBox, top);
    return 0;
}
