/* The feature picker: dialog 64 over the forest, its OK rule and its two item hooks. */
#include "toolsFeature.h"
#include <climits>
#include "dialog.h"
#include "dialogListBox.h"
#include "dialogResources.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "mainSettings.h"
#include "mdlListModel.h"
#include "qxData.h"

namespace {

/* what the open picker shows; overwritten by each call */
struct PickerRecord
{
    // What the OK rule in toolsDialog_updateFeatureSelect checks; defaultTitle gets the same
    // values for its wording.
    bool          oneSelection, allowGroups, allowFeatures;
    int           listMode;
    MSWChar       title[128];
    // Both filters are kept as the caller's pointers and read again at each refill, so the values
    // must stay alive until the modal call returns.
    const int*    typeFilter;
    const UInt32* flagFilter;
    // Code page 1252 bytes, converted from and to wide text at the edges: 31 characters and the
    // terminator.
    char          filterText[TOOLSFEATURE_FILTER_CHARS + 1];
    // Only the starting mode: refreshList reads the active Drafting filter, into which
    // toolsFeature_selectFeature copies this value.
    int           filterMode;
    bool          showSeparateMenus, keepGroups, showDropdownContents;
};

// One record for the whole program, so only one picker can be open at a time; the hooks have no
// other way to reach the options of the call.
PickerRecord s_picker;
/* the filter mode of the last picker closed with OK; -1 before one was: the Drafting one */
int s_rememberedFilterMode = -1;

// The clear button shares the hook of the filter text, which tells the two apart by item id. It
// ends at 232 + 50 = 282, flush with the list box at 6 + 276.
const DialogItemRsc pickerItems[] = {
    {RTYPE_Text, TOOLSFEATURE_ITEM_FilterText, {6, 6, 220, 12}, L"Filter:", nullptr, TOOLSFEATURE_HOOK_FilterText,
     0, 0, nullptr, 0},
    {RTYPE_PushButton, TOOLSFEATURE_ITEM_ClearFilter, {232, 6, 50, 12}, L"Clear", nullptr,
     TOOLSFEATURE_HOOK_FilterText, 0, 0, nullptr, 0},
    {RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, {6, 24, 276, 220}, nullptr, nullptr, TOOLSFEATURE_HOOK_ListBox, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, ITEMID_OK, {60, 252, 60, 14}, L"OK", nullptr, 0, 0, ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, ITEMID_Cancel, {168, 252, 60, 14}, L"Cancel", nullptr, 0, 0, ACTIONBUTTON_CANCEL, nullptr, 0},
};

/* the focus is tracked so that the clear-filter key-in finds the picker */
const DialogBoxRsc pickerDialog = {TOOLSFEATURE_DIALOGID, L"Select a Feature", HOOKID_TrackFocus, 0, {0, 0, 288, 272},
                                   pickerItems, int(sizeof pickerItems / sizeof pickerItems[0])};

// Gives -1 for a null dialog or an absent item, so callers test for >= 0 before they use the
// index.
int itemIndexOf(MSDialog* db, UInt32 type, Int32 id)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr;
    return item ? item->itemIndex : -1;
}

// For the filter handlers, whose messages carry the text item or the button and not the list box.
RawItemHdr* pickerListBox(MSDialog* db)
{
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, TOOLSFEATURE_ITEM_ListBox, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}

/* the list from the forest with the picker's options, keeping the selection */
void refreshList(RawItemHdr* listBox)
{
    // A null type or flag filter becomes the full mask. The filter mode comes from the global
    // setting, so a change made while the picker is open counts at the next refill.
    const PickerRecord& p = s_picker;
    dialog_refreshFeatureListBox(listBox, gSettings.featureForest, p.listMode,
                                 p.flagFilter ? *p.flagFilter : FEATURELIST_MASK_ALL,
                                 p.typeFilter ? UInt32(*p.typeFilter) : FEATURELIST_MASK_ALL, p.filterText,
                                 gSettings.dialog.draft.iActiveFilter, p.showSeparateMenus, p.keepGroups, false,
                                 p.showDropdownContents);
}

const MSWChar* defaultTitle(bool allowFeatures, bool oneSelection)
{
    // Features win when both kinds are allowed: allowFeatures and allowGroups with several
    // selections give "Select Features".
    if (allowFeatures)
        return oneSelection ? L"Select a Feature" : L"Select Features";
    return oneSelection ? L"Select a Group" : L"Select Groups";
}

void setTitle(MSDialog* db)
{
    if (db && s_picker.title[0])
        mdlWindow_titleSet(db, s_picker.title);
}

void destroyRows(RawItemHdr* listBox)
{
    // The model is taken off the list box before it is destroyed, so that the item never points at
    // freed rows. A list box without a model is left alone.
    if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
    {
        mdlDialog_listBoxSetListModelP(listBox, nullptr, 1);
        mdlListModel_destroy(model, true);
    }
}

/* a double click: a group opens or closes, a feature other than a separator chooses */
void doubleClick(MSDialog* db, RawItemHdr* listBox)
{
    // The row's pointer is looked up in the forest before anything is read through it, because a
    // row may outlive its feature.
    QXLIB_SYMBOLOGYFEATURE* feature = featureListBox_getSelectedFeature(listBox, nullptr);
    if (!feature || !featureTable_containsFeature(gSettings.featureForest, feature))
        return;
    if (feature_isGroup(feature))
    {
        // The open state lives in the feature itself, so the other feature lists are refreshed
        // too. The picker's list is then refilled with its own options, and OK is judged again on
        // the selection that remains.
        feature->iFlags ^= QXFEATURE_FLAG_FolderOpen;
        dialog_refreshAllFeatureListBoxes();
        refreshList(listBox);
        toolsDialog_updateFeatureSelect(db, listBox);
        return;
    }
    if (feature->dialog.iType == QXFEATURE_TYPE_Separator)
        return;
    // Goes through the OK button and its enabled state, so a double click can't get round the
    // selection rule: in a picker for groups only, one on a feature does nothing.
    const int ok = itemIndexOf(db, RTYPE_PushButton, ITEMID_OK);
    if (ok >= 0 && mdlDialog_itemGetEnabledState(db, ok))
        mdlDialog_pushButtonPress(db, ok);
}

void showDescription(DialogItemMessage* message, RawItemHdr* listBox)
{
    // One wide character per byte of the description is enough, as code page 1252 has single-byte
    // characters. A row without a living feature gives an empty balloon text.
    const QXLIB_SYMBOLOGYFEATURE* feature = featureListBox_getFeatureByRow(listBox, message->u.balloon.row);
    MSWChar text[sizeof feature->dialog.cDescrA] = {};
    if (feature && featureTable_containsFeature(gSettings.featureForest, feature))
        qxData_wideFromCp1252Field(text, sizeof text / sizeof text[0], feature->dialog.cDescrA,
                                   sizeof feature->dialog.cDescrA);
    mdlWindow_balloonShow(message->db, &message->u.balloon.pt, text);
}

} // namespace

const MdlResourceEntry toolsFeature_resources[] = {
    {RTYPE_DialogBox, TOOLSFEATURE_DIALOGID, &pickerDialog, sizeof(DialogBoxRsc)}};
const int toolsFeature_resourceCount = 1;

int toolsFeature_selectFeature(QXLIB_SYMBOLOGYFEATURE* root, const MSWChar* title, bool allowFeatures,
                               bool allowGroups, bool oneSelection, int listMode, const int* typeFilter,
                               const UInt32* flagFilter, MSWChar* filterText, int* filterMode,
                               bool showSeparateMenus, bool keepGroups, bool showDropdownContents)
{
    /* nobody can answer the dialog */
    if (!gSettings.graphicsMode || gSettings.iNonGraphical)
        return QX_ERROR;

    // The list, the hooks and the membership tests all read the global forest, so root takes its
    // place while the dialog runs. The early return above comes before this swap; every later path
    // has to reach the restore at the end.
    QXLIB_SYMBOLOGYFEATURE* const forest = gSettings.featureForest;
    if (root)
        gSettings.featureForest = root;

    PickerRecord& p = s_picker;
    p = PickerRecord{};
    p.listMode = listMode;
    p.typeFilter = typeFilter;
    p.flagFilter = flagFilter;
    p.oneSelection = oneSelection;
    p.allowGroups = allowGroups;
    p.allowFeatures = allowFeatures;
    if (filterText)
    {
        // wcsncpy writes no terminator when the source fills the count; the extra zeroed element
        // supplies it. Of a 40-character text the first 31 are kept and cut[31] stays 0.
        MSWChar cut[TOOLSFEATURE_FILTER_CHARS + 1] = {};
        wcsncpy(cut, filterText, TOOLSFEATURE_FILTER_CHARS);
        qxData_wideToCp1252Field(p.filterText, sizeof p.filterText, cut);
    }
    // The caller's mode comes first, then the remembered one, then the active Drafting filter.
    // Mode 0 counts as remembered; only -1 means none.
    p.filterMode = filterMode ? *filterMode
                   : s_rememberedFilterMode >= 0 ? s_rememberedFilterMode : gSettings.dialog.draft.iActiveFilter;
    p.showSeparateMenus = showSeparateMenus;
    p.keepGroups = keepGroups;
    p.showDropdownContents = showDropdownContents;
    wcsncpy(p.title, title && title[0] ? title : defaultTitle(allowFeatures, oneSelection),
            sizeof p.title / sizeof p.title[0] - 1);

    const Int32 activeFilter = gSettings.dialog.draft.iActiveFilter;
    gSettings.dialog.draft.iActiveFilter = p.filterMode;

    // Old selected flags would otherwise be taken for choices of this picker. It has to follow the
    // root swap, so that the tree being shown is the one cleared.
    featureListBox_clearSelections(gSettings.featureForest);
    int  action = 0;
    bool ok = mdlDialog_openModal(&action, 0, TOOLSFEATURE_DIALOGID) == SUCCESS && action == ACTIONBUTTON_OK;
    dialog_forgetFocusDialog(TOOLSFEATURE_DIALOGID);
    // The caller's text and mode are written only after OK, so a cancel leaves both as they were.
    // The mode must be read here, before the active filter is put back below.
    if (ok)
    {
        if (filterMode)
            *filterMode = gSettings.dialog.draft.iActiveFilter;
        s_rememberedFilterMode = gSettings.dialog.draft.iActiveFilter;
        if (filterText)
            qxData_wideFromCp1252Field(filterText, TOOLSFEATURE_FILTER_CHARS + 1, p.filterText, sizeof p.filterText);
    }
    gSettings.dialog.draft.iActiveFilter = activeFilter;
    gSettings.featureForest = forest;
    return ok ? QX_SUCCESS : QX_ERROR;
}

QXLIB_SYMBOLOGYFEATURE* toolsFeature_getNextSelected(QXLIB_SYMBOLOGYDIALOG* settings, QXLIB_SYMBOLOGYFEATURE* root)
{
    // The flag is not cleared here: while the returned feature still carries it, a further call
    // with the same root finds the same one.
    QXLIB_SYMBOLOGYFEATURE* feature = featureTable_findFirstByFlag(root, QXFEATURE_FLAG_Selected);
    if (feature && settings)
        featureDefine_dialogFromFeature(settings, feature);
    return feature;
}

int toolsDialog_updateFeatureSelect(MSDialog* db, RawItemHdr* listBox)
{
    const int ok = itemIndexOf(db, RTYPE_PushButton, ITEMID_OK);
    if (ok < 0 || !listBox)
        return 0;
    int  selected = 0;
    bool allowed = true;
    bool found = false;
    // The search resumes behind this position. A column beyond the last one makes it go on with
    // the next row, so a row counts once however many of its columns are selected.
    int  row = -1, col = INT_MAX;
    while (allowed && mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) == SUCCESS && found)
    {
        col = INT_MAX;
        /* compared before it is read: a row may outlive its feature */
        const QXLIB_SYMBOLOGYFEATURE* feature = featureListBox_getFeatureByRow(listBox, row);
        // Stale rows neither count nor forbid; with nothing else selected the count stays 0 and OK
        // is disabled.
        if (!feature || !featureTable_containsFeature(gSettings.featureForest, feature))
            continue;
        ++selected;
        allowed = feature_isGroup(feature) ? s_picker.allowGroups : s_picker.allowFeatures;
    }
    // Two selected features give selected = 2, which passes only without one-selection mode. One
    // feature and one group in a picker for features only fail through allowed, which also ends
    // the loop early.
    const bool enable = allowed && selected > 0 && (!s_picker.oneSelection || selected == 1);
    mdlDialog_itemSetEnabledState(db, ok, enable, true);
    return 0;
}

void toolsFeatureHooks_listBox(DialogItemMessage* message)
{
    RawItemHdr* listBox = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        refreshList(listBox);
        break;
    case DITEM_MESSAGE_INIT:
        setTitle(message->db);
        toolsDialog_updateFeatureSelect(message->db, listBox);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        setTitle(message->db);
        break;
    case DITEM_MESSAGE_DESTROY:
        // The selection moves from the rows to the features before the rows go, and while root
        // still stands in for the forest. How the dialog was closed is not looked at, so callers
        // must go by the return value of toolsFeature_selectFeature.
        featureListBox_getSelections(gSettings.featureForest, listBox, true, false);
        destroyRows(listBox);
        break;
    case DITEM_MESSAGE_BUTTON:
        // Waits for the release of the second click.
        if (message->u.button.buttonTrans == BUTTONTRANS_UP && message->u.button.clicked == 2)
            doubleClick(message->db, listBox);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        toolsDialog_updateFeatureSelect(message->db, listBox);
        break;
    case DITEM_MESSAGE_BALLOON:
        showDescription(message, listBox);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

int toolsFeature_clearFilter(MSDialog* db)
{
    if (!db)
        return 0;
    // Emptied before the refill, because refreshList filters by this record and not by the text
    // item.
    s_picker.filterText[0] = 0;
    const int text = itemIndexOf(db, RTYPE_Text, TOOLSFEATURE_ITEM_FilterText);
    if (text >= 0)
        mdlDialog_itemSetStringValue(db, text, L"");
    mdlDialog_itemsSynch(db);
    RawItemHdr* listBox = pickerListBox(db);
    refreshList(listBox);
    toolsDialog_updateFeatureSelect(db, listBox);
    const int clear = itemIndexOf(db, RTYPE_PushButton, TOOLSFEATURE_ITEM_ClearFilter);
    if (clear >= 0)
        mdlDialog_itemSetEnabledState(db, clear, s_picker.filterText[0] != 0, true);
    return 0;
}

void toolsFeatureHooks_filterText(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    // Of the button's messages only the press is handled; the others are reported as not
    // understood.
    if (message->dialogItemP && message->dialogItemP->id == TOOLSFEATURE_ITEM_ClearFilter)
    {
        if (message->messageType == DITEM_MESSAGE_BUTTON)
            toolsFeature_clearFilter(message->db);
        else
            message->msgUnderstood = false;
        return;
    }
    switch (message->messageType)
    {
    case DITEM_MESSAGE_INIT:
    {
        // Shows the text the caller passed in, and enables the clear button only if there is
        // something to clear.
        MSWChar text[TOOLSFEATURE_FILTER_CHARS + 1] = {};
        qxData_wideFromCp1252Field(text, TOOLSFEATURE_FILTER_CHARS + 1, s_picker.filterText,
                                   sizeof s_picker.filterText);
        mdlDialog_itemSetStringValue(message->db, message->itemIndex, text);
        const int clear = itemIndexOf(message->db, RTYPE_PushButton, TOOLSFEATURE_ITEM_ClearFilter);
        if (clear >= 0)
            mdlDialog_itemSetEnabledState(message->db, clear, s_picker.filterText[0] != 0, true);
        break;
    }
    case DITEM_MESSAGE_STATECHANGED:
    {
        MSWChar text[TOOLSFEATURE_FILTER_CHARS + 1] = {};
        mdlDialog_itemGetValue(nullptr, nullptr, text, message->db, message->itemIndex, TOOLSFEATURE_FILTER_CHARS);
        // The record must hold the new text before the list is refilled. The refill can change the
        // selected rows, so OK is judged after it. Typing "ab" enables the clear button; deleting
        // both characters disables it.
        qxData_wideToCp1252Field(s_picker.filterText, sizeof s_picker.filterText, text);
        RawItemHdr* listBox = pickerListBox(message->db);
        refreshList(listBox);
        toolsDialog_updateFeatureSelect(message->db, listBox);
        const int clear = itemIndexOf(message->db, RTYPE_PushButton, TOOLSFEATURE_ITEM_ClearFilter);
        if (clear >= 0)
            mdlDialog_itemSetEnabledState(message->db, clear, s_picker.filterText[0] != 0, true);
        break;
    }
    default:
        message->msgUnderstood = false;
        break;
    }
}
