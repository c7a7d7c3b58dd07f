/* The Tools dialog (31). */
#include "toolsDialog.h"
#include "dialogListBox.h"
#include "featureListBox.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "qxDialog.h"
#include "toolsHide.h"
#include "toolsToolbox.h"

namespace {

#define TD_CONFORM "gSettings.dialog.conform."
#define TD_ITEM(type, id, x, y, w, label, access) \
    {type, id, {x, y, w, 12}, label, access, TOOLSDIALOG_HOOK_Items, 0, 0, nullptr, 0}

const DialogItemRsc kToolsItems[] = {
    TD_ITEM(RTYPE_ToggleButton, TOOLSDIALOG_ITEM_Flash, 6, 6, 70, L"Flash", TD_CONFORM "bFlash"),
    TD_ITEM(RTYPE_ToggleButton, TOOLSDIALOG_ITEM_Highlight, 80, 6, 70, L"Highlight", TD_CONFORM "bHighlight"),
    TD_ITEM(RTYPE_ToggleButton, TOOLSDIALOG_ITEM_Select, 154, 6, 70, L"Select", TD_CONFORM "bSelect"),
    TD_ITEM(RTYPE_ToggleButton, TOOLSDIALOG_ITEM_Zoom, 6, 22, 70, L"Zoom", TD_CONFORM "bZoom"),
    TD_ITEM(RTYPE_ToggleButton, TOOLSDIALOG_ITEM_HideUnused, 80, 22, 144, L"Hide Unused Features",
            "gSettings.dialog.tools.display.HideUnusedFeatures"),
    {RTYPE_ListBox, TOOLSDIALOG_ITEM_List, {6, 40, 218, 150}, L"Features", nullptr, TOOLSDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
};
const DialogBoxRsc kToolsDialog = {TOOLSDIALOG_ID, L"Quillmarsh Tools", 0, 0, {0, 0, 230, 196}, kToolsItems,
                                   int(sizeof kToolsItems / sizeof kToolsItems[0])};

#undef TD_ITEM
#undef TD_CONFORM

/* every feature the editor would list, unfiltered */
int fillList(RawItemHdr* listBox)
{
    return dialog_refreshFeatureListBox(listBox, gSettings.featureForest, FEATURELIST_MODE_Editor,
                                        FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL, nullptr, 0, true, true, false,
                                        true);
}

void dropList(RawItemHdr* listBox)
{
    if (ListModel* rows = mdlDialog_listBoxGetListModelP(listBox))
    {
        mdlDialog_listBoxSetListModelP(listBox, nullptr, 1);
        mdlListModel_destroy(rows, true);
    }
}

/* The select mode and a selection-set scan exclude each other. */
void enableSelectMode(MSDialog* db, int itemIndex)
{
    mdlDialog_itemSetEnabledState(db, itemIndex, !gSettings.dialog.conform.iSelectionSet, false);
}

void toggleChanged(MSDialog* db, Int32 id)
{
    switch (id)
    {
    case TOOLSDIALOG_ITEM_Flash:
        cmd_quillmarsh_tools_displaymode_flash(L"");
        break;
    case TOOLSDIALOG_ITEM_Highlight:
        cmd_quillmarsh_tools_displaymode_highlight(L"");
        break;
    case TOOLSDIALOG_ITEM_Select:
        cmd_quillmarsh_tools_displaymode_select(L"");
        break;
    case TOOLSDIALOG_ITEM_HideUnused:
        /* the toggle wrote the flag; the lists follow it */
        if (gSettings.dialog.tools.display.HideUnusedFeatures)
            toolsHide_unusedOn();
        else
            toolsHide_unusedOff();
        break;
    default:
        return;
    }
    mdlDialog_itemsSynch(db);
}

} // namespace

const MdlResourceEntry toolsDialog_resources[] = {
    {RTYPE_DialogBox, TOOLSDIALOG_ID, &kToolsDialog, sizeof(DialogBoxRsc)},
};
const int toolsDialog_resourceCount = int(sizeof toolsDialog_resources / sizeof toolsDialog_resources[0]);

MSDialog* toolsDialog_getDialogP(void)
{
    return mdlDialog_find(TOOLSDIALOG_ID, nullptr);
}

RawItemHdr* toolsDialog_getListBoxP(void)
{
    MSDialog* db = toolsDialog_getDialogP();
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, TOOLSDIALOG_ITEM_List, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

int toolsDialog_refreshListBox(void)
{
    RawItemHdr* listBox = toolsDialog_getListBoxP();
    return listBox ? fillList(listBox) : QX_ERROR;
}

void toolsDialog_itemHook(DialogItemMessage* message)
{
    DialogItem* item = message->dialogItemP;
    message->msgUnderstood = true;
    if (!item)
    {
        message->msgUnderstood = false;
        return;
    }
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item->id == TOOLSDIALOG_ITEM_List)
            fillList(item->rawItemP);
        break;
    case DITEM_MESSAGE_INIT:
    case DITEM_MESSAGE_SYNCHRONIZE:
        if (item->id == TOOLSDIALOG_ITEM_Select)
            enableSelectMode(message->db, message->itemIndex);
        else
            message->msgUnderstood = false;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (message->u.stateChanged.reallyChanged)
            toggleChanged(message->db, item->id);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (item->id == TOOLSDIALOG_ITEM_List)
            dropList(item->rawItemP);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
