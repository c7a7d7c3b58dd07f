/* The change-criteria prompt: dialog 96 over the editor's working copy. */
#include "conformChangeCriteria.h"
#include "dialog.h"
#include "dialogResources.h"
#include "featureKeyinBuild.h"
#include "featureRecord.h"
#include "fteDialog.h"
#include "fteOptionResources.h"
#include "qxTabPage.h"
#include "mainSettings.h"

/* handed to the hooks for the one modal run */
static const MSWChar* s_title;
// Both pointers borrow the caller's strings. They are set just before the modal run and nulled
// right after it, so a hook must not keep them.
static const MSWChar* s_text;

// The tab page list starts empty; its pages depend on the feature type and are loaded while the
// dialog initialises.
static const DialogItemRsc changeCriteriaItems[] = {
    {RTYPE_TabPageList, CHANGECRITERIA_ITEM_TabPages, {6, 6, 388, 220}, nullptr, nullptr, CHANGECRITERIA_HOOK_TabPages,
     0, 0, nullptr, 0},
    {RTYPE_MLText, CHANGECRITERIA_ITEM_Text, {6, 232, 388, 48}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {110, 288, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {230, 288, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

static const DialogBoxRsc changeCriteriaDialog = {
    CHANGECRITERIA_DIALOGID, L"Change Criteria", CHANGECRITERIA_HOOK_Dialog, 0, {0, 0, 400, 308},
    changeCriteriaItems, int(sizeof changeCriteriaItems / sizeof changeCriteriaItems[0])};

const MdlResourceEntry conformChangeCriteria_resources[] = {
    {RTYPE_DialogBox, CHANGECRITERIA_DIALOGID, &changeCriteriaDialog, sizeof(DialogBoxRsc)}};
const int conformChangeCriteria_resourceCount = 1;

int conformChangeCriteria_getSymbology(QXLIB_SYMBOLOGYDIALOG* settings, const MSWChar* title, const MSWChar* text)
{
    // With the working copy itself passed in, a cancelled prompt would leave its edits in the
    // caller's settings, since nothing here restores symbologyDialog.
    if (!settings || settings == &symbologyDialog)
        return QX_ERROR;
    // The option pages edit this shared global, so its former content is lost even when the user
    // cancels; only the caller's own record stays as it was.
    symbologyDialog = *settings;
    s_title = title;
    s_text = text;
    int  action = 0;
    bool ok = mdlDialog_openModal(&action, 0, CHANGECRITERIA_DIALOGID) == SUCCESS && action == ACTIONBUTTON_OK;
    s_title = s_text = nullptr;
    if (!ok)
        return QX_ERROR;
    // The key-in text is rebuilt before the copy back, so that the caller gets a text that agrees
    // with the edited settings.
    featureKeyin_getKeyinFromDialog(&symbologyDialog, symbologyDialog.cKeyinA);
    *settings = symbologyDialog;
    return QX_SUCCESS;
}

/* The pages of the feature type, with the page shown first. */
static void changeCriteria_loadPages(MSDialog* db, int featureType)
{
    // Shape shares the linear pages. The last member is the index of the page shown first, not a
    // count of pages.
    static const struct
    {
        int   type;
        Int32 itemList;
        int   page;
    } kPages[] = {
        {QXFEATURE_TYPE_Cell, FTEOPTIONS_CRITERIA_Cell, 2},         {QXFEATURE_TYPE_Linear, FTEOPTIONS_CRITERIA_Linear, 2},
        {QXFEATURE_TYPE_Shape, FTEOPTIONS_CRITERIA_Linear, 2},      {QXFEATURE_TYPE_Text, FTEOPTIONS_CRITERIA_Text, 1},
        {QXFEATURE_TYPE_Dimension, FTEOPTIONS_CRITERIA_Dimension, 6}, {QXFEATURE_TYPE_Note, FTEOPTIONS_CRITERIA_Note, 6},
        {QXFEATURE_TYPE_Hatch, FTEOPTIONS_CRITERIA_Hatch, 1},       {QXFEATURE_TYPE_3DObject, FTEOPTIONS_CRITERIA_3DObject, 2},
    };
    for (const auto& p : kPages)
        if (p.type == featureType)
        {
            // The item list carries no count here: pages load from index 0 until one fails. With
            // three pages, 0, 1 and 2 succeed and 3 ends the loop. The active page is set
            // afterwards, when it exists.
            for (int i = 0; mdlDialog_itemListLoadItem(db, p.itemList, i) == SUCCESS; ++i)
                ;
            qxTabPage_setActiveTabPageByIndex(db, CHANGECRITERIA_ITEM_TabPages, p.page);
            return;
        }
}

void conformChangeCriteriaHooks_dialog(DialogMessage* message)
{
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        if (s_title)
            mdlWindow_titleSet(message->db, s_title);
        break;
    case DIALOG_MESSAGE_INIT:
        /* the option pages of each type are the feature table editor's; other types show
           the text alone */
        changeCriteria_loadPages(message->db, symbologyDialog.iType);
        // Runs after the pages are loaded, so that their items are there to be updated.
        fteDialog_updateItems(message->db, false);
        dialog_displayMLText(message->db, CHANGECRITERIA_ITEM_Text, s_text ? s_text : L"");
        break;
    case DIALOG_MESSAGE_DESTROY:
        // Cleared only while the id is still this dialog's own, so that another dialog's entry is
        // not wiped.
        if (gSettings.conformRun.runningDialogId == CHANGECRITERIA_DIALOGID)
            gSettings.conformRun.runningDialogId = 0;
        dialog_forgetFocusDialog(CHANGECRITERIA_DIALOGID);
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        dialog_trackFocusHook(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void conformChangeCriteriaHooks_tabPageList(DialogItemMessage* message)
{
    switch (message->messageType)
    {
    case DITEM_MESSAGE_STATECHANGED:
        fteDialog_updateItems(message->db, false);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
