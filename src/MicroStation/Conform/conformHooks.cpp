/* Hooks of the Conform dialog (dialog 30) and of its Differences window (dialog 85). */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include "conformByRanges.h"
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "dialog.h"
#include "dialogClose.h"
#include "featureCreate.h"
#include "featureEdit.h"
#include "featureTables.h"
#include "flatList.h"
#include "ftm.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlHeap.h"
#include "mdlListModel.h"
#include "qxData.h"
#include "qxList.h"
#include "qxStringDynamic.h"
#include "toolsDrawingScale.h"
#include "toolsSuggestFeature.h"
#include "users.h"

namespace conformhooks {

constexpr int    kCornerNoLayout = 4;   /* a corner value that needs no new layout */
constexpr Int32  kQuestionBox = -121;
const WChar* const kExportQuestion = L"Do you wish to export the added features to the database?";

// Set only after the page list has been given its stored page, and cleared when the list is
// destroyed. Until it is set, a set-state message is refused, so a value arriving during set-up
// cannot overwrite the page kept in the settings.
bool sPagesSetUp = false;     /* the preview page list has shown its stored page */
// Set by each get-state answer and used up by the next state change, so one answer allows one
// dialog update.
bool sPageAnswered = false;   /* the page list was told the stored page */

/* the size in pixels raised to the minimum in dialog units */
void raiseToMinimum(MSDialog* db, int& width, int& height, int minWidth, int minHeight)
{
    // The current size is in pixels and the minimum in dialog units, so the minimum is converted
    // before comparing. If 258 units come to 300 pixels, a width of 280 becomes 300 and a width of
    // 350 stays.
    width = std::max(width, mdlDialog_toPixels(db, minWidth));
    height = std::max(height, mdlDialog_toPixels(db, minHeight));
}

/* The unsaved suggestions go; every other table stays as it is, edits and modified marks
   included, for the editor's own close to offer. */
void dropUnsavedSuggestions()
{
    if (gSettings.config.bFeaturesShowSuggested)
        toolsSuggestFeature_reloadIfRequired(&gSettings.featureForest, &gSettings.tableList, false);
    else
        toolsSuggestFeature_unload(&gSettings.featureForest, &gSettings.tableList);
}

/* the end of the dialog's run, when its list goes */
void endRun(RawItemHdr* list)
{
    // The run is stopped before the list model and the candidate list are destroyed below, so it
    // is not left working on freed rows.
    conform_stop(true);
    if (ListModel* model = mdlDialog_listBoxGetListModelP(list))
    {
        // Detached before it is destroyed, so the list box never points to a freed model.
        mdlDialog_listBoxSetListModelP(list, nullptr, 2);
        mdlListModel_destroy(model, true);
    }
    flatList_destroyList(&gSettings.conformRun.candidateList);
    // The flagged and temporary features leave the forest before the export below reads it.
    featureList_deleteAndClearByFlag(gSettings.featureForest, QXFEATURE_FLAG_Flagged | QXFEATURE_FLAG_Temporary);
    // Modified tables raise the question too, even when this run added no feature.
    if (gSettings.conformRun.bFeaturesAdded || featureTable_areAnyModified(gSettings.tableList))
    {
        const bool yes = mdlDialog_openMessageBox(kQuestionBox, kExportQuestion, MSGBOX_ICON_QUESTION) ==
                         ACTIONBUTTON_YES;
        // The export is tried only after a Yes. A failed export ends the same way as any other
        // answer: the unsaved suggestions are dropped. After a successful one they stay loaded.
        if (!yes || ftm_exportSuggestionsTable(gSettings.featureForest) != QX_SUCCESS)
            dropUnsavedSuggestions();
    }
    // Cleared whatever the answer was, so the next run does not ask again on account of features
    // added in this one.
    gSettings.conformRun.bFeaturesAdded = false;
    dialog_closeAllWindows(true, false);
    feature_promptMultiDeleteFlag(0, true);
    dialog_refreshAllFeatureListBoxes();
}

/* the child of parent named name (8-bit), or null */
QXLIB_SYMBOLOGYFEATURE* childNamed(QXLIB_SYMBOLOGYFEATURE* parent, const char* name)
{
    // Looks at direct children only and compares the stored bytes exactly, so case matters; the
    // first match wins. A null parent gives an empty loop and so null.
    for (QXLIB_SYMBOLOGYFEATURE* child = parent ? parent->pFirstChild : nullptr; child; child = child->pNext)
        if (std::strcmp(child->dialog.cNameA, name) == 0)
            return child;
    return nullptr;
}

/* the group of that name under parent, made when missing; null when it cannot be made */
QXLIB_SYMBOLOGYFEATURE* groupUnder(QXLIB_SYMBOLOGYFEATURE** forest, QXLIB_SYMBOLOGYFEATURE* parent, const WChar* name)
{
    auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>();
    // Converted before the search, so the lookup compares the same bytes that a new group would
    // store. A second suggestion for the same model therefore finds the first one's group instead
    // of making another.
    qxData_wideToCp1252Field(dialog->cNameA, sizeof dialog->cNameA, name);
    if (QXLIB_SYMBOLOGYFEATURE* found = childNamed(parent, dialog->cNameA))
        return found;
    return feature_addNewUnderFeature(*forest, dialog.get(), parent, QXFEATURE_FLAG_Group | QXFEATURE_FLAG_FolderOpen);
}

void trackFocus(DialogMessage* message)
{
    // The message is marked understood after the tracker has run, whatever the tracker left in
    // that field.
    dialog_trackFocusHook(message);
    message->msgUnderstood = true;
}

/* Window moving, shared by both windows: raised to the minimum size, laid out and stored,
   the adjusted size handed back; a move that asks for no layout is left to the host. */
void windowMoving(DialogMessage* message, int minWidth, int minHeight, void (*layout)(MSDialog*, int, int),
                  Int32& storedWidth, Int32& storedHeight)
{
    // Returns before anything is written, so the stored size keeps its last laid-out value.
    if (message->u.windowMoving.whichCorners == kCornerNoLayout)
    {
        message->msgUnderstood = false;
        return;
    }
    // These are references into the message, so raising them to the minimum is also what hands the
    // adjusted size back to the host.
    int& width = message->u.windowMoving.newWidth;
    int& height = message->u.windowMoving.newHeight;
    raiseToMinimum(message->db, width, height, minWidth, minHeight);
    // Laid out only after the raise, so the layout never gets less than the minimum, and the size
    // stored below is the one actually laid out.
    layout(message->db, width, height);
    storedWidth = width;
    storedHeight = height;
    message->u.windowMoving.handled = true;
}

} // namespace conformhooks

void conformHooks_dialog(DialogMessage* message)
{
    using namespace conformhooks;
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    MSDialog*                    db = message->db;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        mdlDialog_attributesSet(db, mdlDialog_attributesGet(db) | CONFORMDIALOG_ATTRIBUTES);
        // One missing dimension replaces both: a stored 300 by 0 becomes 240 by 480, not 300 by
        // 480.
        if (!conform.iLastWinWidth || !conform.iLastWinHeight)
        {
            conform.iLastWinWidth = 240;
            conform.iLastWinHeight = 480;
        }
        conform.iSashMinHeight = 264;
        conform.iSashMaxHeight = 204;
        break;
    case DIALOG_MESSAGE_INIT:
        conformDialog_initSize(db);
        break;
    case DIALOG_MESSAGE_DESTROY:
        // The run is stopped here only while it is still registered to this dialog; the id is then
        // cleared so that no run stays tied to a closed window.
        if (gSettings.conformRun.runningDialogId == CONFORMDIALOG_ID)
        {
            conform_stop(true);
            gSettings.conformRun.runningDialogId = 0;
        }
        dialog_forgetFocusDialog(CONFORMDIALOG_ID);
        // The filter text outlives the dialog only when the save-filter setting is on; otherwise
        // the next opening starts unfiltered.
        if (!gSettings.dialog.draft.iSaveFilterString)
            conform.filter.cFeatureStringA[0] = '\0';
        // The ranges window does not stay open without this dialog. When it is not open, the find
        // gives null and nothing is closed.
        if (MSDialog* byRanges = mdlDialog_find(CONFORM_DIALOGID_ByRanges, nullptr))
            mdlDialog_closeCommandQueue(byRanges);
        break;
    case DIALOG_MESSAGE_RESIZE:
        if (message->u.resize.whichCorners != kCornerNoLayout)
            message->u.resize.forceCompleteRedraw = 1;
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        trackFocus(message);
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        // The minimum height depends on the preview: 468 units with it and 348 without, so showing
        // it needs 120 more. The setting is read at each move, so a change takes effect at the
        // next one.
        windowMoving(message, 258, conform.display.iDisplayPreview ? 468 : 348, conformDialog_resize,
                     conform.iLastWinWidth, conform.iLastWinHeight);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void conformDiffsHooks_dialog(DialogMessage* message)
{
    using namespace conformhooks;
    DICTIONARY_SETTINGS_CONFORM_DIFFS& diffs = gSettings.dialog.conform.diffs;
    MSDialog*                          db = message->db;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        mdlDialog_attributesSet(db, mdlDialog_attributesGet(db) | CONFORMDIALOG_ATTRIBUTES);
        break;
    case DIALOG_MESSAGE_INIT:
    {
        // Stored sizes are already pixels and are used as they are; the defaults are dialog units
        // and have to be converted. If either stored value is zero, both defaults apply.
        int width = diffs.iLastWinWidth, height = diffs.iLastWinHeight;
        if (!width || !height)
        {
            width = mdlDialog_toPixels(db, 300);
            height = mdlDialog_toPixels(db, 384);
        }
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        // The corner is the last pixel inside the window, hence the minus one: an origin of 100
        // and a width of 300 give a corner of 399.
        extent.corner = {extent.origin.x + width - 1, extent.origin.y + height - 1};
        mdlWindow_extentSet(db, &extent);
        // The layout gets the local values, because the stored ones may still be zero; this hook
        // writes them only when the window is moved or sized.
        conformDiffsHooks_resize(db, width, height);
        break;
    }
    case DIALOG_MESSAGE_DESTROY:
        dialog_forgetFocusDialog(CONFORMDIALOG_ID_Differences);
        break;
    case DIALOG_MESSAGE_RESIZE:
        if (message->u.resize.whichCorners != kCornerNoLayout)
            message->u.resize.forceCompleteRedraw = 1;
        break;
    case DIALOG_MESSAGE_FOCUSIN:
        trackFocus(message);
        break;
    case DIALOG_MESSAGE_WINDOWMOVING:
        windowMoving(message, 240, 288, conformDiffsHooks_resize, diffs.iLastWinWidth, diffs.iLastWinHeight);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void conformHooks_listBox(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        // The list box holds this model until its destroy message, where endRun detaches and frees
        // it. Without a model the creation is reported as failed and nothing is attached.
        ListModel* model = mdlListModel_create(2);
        if (!model)
        {
            message->u.create.createFailed = true;
            break;
        }
        mdlDialog_listBoxSetListModelP(raw, model, 2);
        mdlDialog_listBoxNRowsChangedRedraw(raw, false);
        mdlDialog_listBoxSetTopRow(raw, 0);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        // The end of the run hangs on the list's destruction, because the matches live in the
        // list's model; the export question is therefore asked from here.
        conformhooks::endRun(raw);
        break;
    case DITEM_MESSAGE_BUTTON:
        // A double click acts as a press of the Change button, taken on the release of the second
        // click so that it fires once. Without that button nothing happens.
        if (message->u.button.buttonTrans == BUTTONTRANS_UP && message->u.button.clicked == 2)
            if (DialogItem* change =
                    mdlDialog_itemGetByTypeAndId(message->db, RTYPE_PushButton, CONFORMDIALOG_ITEM_Change, 0))
                mdlDialog_pushButtonPress(message->db, change->itemIndex);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:   // the list's sort set-up
        mdlDialog_listBoxSetSortColumn(raw, 0);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Selection changes raised while the dialog is being laid out are not the user's; handling
        // them would clear the chosen cell and mark the candidate as changed.
        if (gSettings.conformRun.bLayoutInProgress)
            break;
        // The cell choice belonged to the row selected before, so it is emptied before the update
        // below.
        gSettings.dialog.conform.chooseCell.cCellNameA[0] = '\0';
        gSettings.conformRun.bCandidateChanged = true;
        conformDialog_updateDialog();
        // The Differences window shows the selected row as well, so its two previews are redrawn
        // after the update, if the window is open.
        if (MSDialog* diffs = mdlDialog_find(CONFORMDIALOG_ID_Differences, nullptr))
            for (Int32 id : {CONFORMDIALOG_ITEM_PreviewChange, CONFORMDIALOG_ITEM_PreviewElement})
                if (DialogItem* preview = mdlDialog_itemGetByTypeAndId(diffs, RTYPE_Generic, id, 0))
                    mdlDialog_itemDrawEx(diffs, preview->itemIndex, 0);
        break;
    case DITEM_MESSAGE_BALLOON:
        conformDialog_listBalloon(message);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void conformHooks_sash(DialogItemMessage* message)
{
    // Only the release that ends a real move counts. Presses, drags and a release where the sash
    // started are left to the host.
    if (message->messageType != DITEM_MESSAGE_BUTTON || message->u.sash.event.buttonTrans != BUTTONTRANS_UP ||
        message->u.sash.start == message->u.sash.end)
    {
        message->msgUnderstood = false;
        return;
    }
    // the host resizes and the layout follows the sash
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    BSIRect                            extent{};
    mdlWindow_extentGet(&extent, message->db);
    extent.corner = {extent.origin.x + conform.iLastWinWidth - 1, extent.origin.y + conform.iLastWinHeight};
    mdlWindow_extentSet(message->db, &extent);
}

void conformHooks_tabPageList(DialogItemMessage* message)
{
    using namespace conformhooks;
    Int32& page = gSettings.dialog.conform.display.iLastTabPage;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_DESTROY:
        sPagesSetUp = false;
        break;
    case DITEM_MESSAGE_INIT:   // the page list's synchronise
    {
        MSValueDescr value{};
        value.formatType = FMT_LONG;
        value.value.lVal = page;
        // The value is set while sPagesSetUp is still false, so a set-state message arriving
        // during this call is refused and the stored page stays as it was.
        mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, message->db, message->itemIndex);
        mdlDialog_itemDrawEx(message->db, message->itemIndex, 0);
        sPagesSetUp = true;
        break;
    }
    case DITEM_MESSAGE_SETSTATE:
        if (!sPagesSetUp)
        {
            message->msgUnderstood = false;
            break;
        }
        page = message->u.value.value.value.lVal;
        break;
    case DITEM_MESSAGE_GETSTATE:
        message->u.value.value.formatType = FMT_LONG;
        message->u.value.value.value.lVal = page;
        message->u.value.hookHandled = true;
        sPageAnswered = true;
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Acts only after a get-state answer. For the sequence get, change, change, the first
        // change updates the dialog and the second is passed back as not understood.
        if (!sPageAnswered)
        {
            message->msgUnderstood = false;
            break;
        }
        sPageAnswered = false;
        conformDialog_updateDialog();
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void conformHooks_comboBox(DialogItemMessage* message)
{
    RawItemHdr* raw = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (id != CONFORMDIALOG_ITEM_ScaleCombo)
        {
            message->msgUnderstood = false;
            break;
        }
        // The model has to be attached before the synchronise, which needs its rows to show the
        // current scale.
        mdlDialog_comboBoxSetListModelP(raw, conform_buildActiveScaleListModel());
        mdlDialog_itemSynch(message->db, message->itemIndex);
        break;
    case DITEM_MESSAGE_DESTROY:
        if (ListModel* model = mdlDialog_comboBoxGetListModelP(raw))
        {
            mdlDialog_comboBoxSetListModelP(raw, nullptr);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        ListModel* model = mdlDialog_comboBoxGetListModelP(raw);
        // The row stays null when there is no model or the value did not really change, so the
        // costly restart below is skipped.
        ListRow*   row = model && message->u.stateChanged.reallyChanged
                             ? mdlListModel_getRowAtIndex(model, mdlDialog_comboBoxGetIndex(raw))
                             : nullptr;
        double     scale = 0;
        if (!row || mdlListCell_getDoubleValue(mdlListRow_getCellAtIndex(row, 0), &scale) != SUCCESS)
            break;
        // The scale is saved before the run is initialised again, so that the new run starts from
        // the new scale. The name list is built for this call and freed here afterwards.
        toolsDrawingScale_save(scale);
        char* names = featureTableInfo_buildNamesFromList(gSettings.tableList);
        conform_initialise(names);
        qxStringDynamic_freeA(&names);
        break;
    }
    case DITEM_MESSAGE_INIT:   // the drawing-scale items' synchronise
        if (id != CONFORMDIALOG_ITEM_DrawingScale)
        {
            message->msgUnderstood = false;
            break;
        }
        toolsDrawingScale_updateDialog(message->db);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void conformHooks_published(void* message)
{
    // served to dialogs and items alike: item messages are numbered from 50
    auto* dialogMessage = static_cast<DialogMessage*>(message);
    if (dialogMessage->messageType < DITEM_MESSAGE_CREATE)
        dialogMessage->msgUnderstood = false;
    else
        static_cast<DialogItemMessage*>(message)->msgUnderstood = false;
}

void conformDialog_clearStringFilter(bool clear)
{
    // With false the filter text stays and the matches are only shown again. When it is cleared,
    // that must come before the matches are rebuilt, or they would still follow the old text.
    if (clear)
        gSettings.dialog.conform.filter.cFeatureStringA[0] = '\0';
    conform_showMatches();
    conformDialog_updateDialog();
}

int conformDialog_addSuggestedFeature(const CONFORM_SUGGESTION* record, QXLIB_LINKEDLISTNODE** tables,
                                      const WChar* dataSource, QXLIB_SYMBOLOGYFEATURE** forest,
                                      const QXLIB_SYMBOLOGYDIALOG* settings)
{
    using namespace conformhooks;
    if (!record || !tables || !dataSource || !forest || !settings)
        return QX_ERROR;
    /* every name whole before anything is made: a cut name would file the feature under
       another group or name it wrongly */
    WChar user[360] = L"";
    // Without a login name the user text stays empty; it passes the length check and the user
    // level is left out of the tree.
    if (record->loginName[0])
        users_buildDisplayName(user, record->loginName, record->fullName, sizeof user / sizeof user[0]);
    // One byte is kept for the terminator. The code page uses one byte per character, so a wide
    // length can be compared with the field size: a field of 32 bytes would take 31 characters.
    const size_t nameMax = sizeof settings->cNameA - 1;
    for (const WChar* name : {static_cast<const WChar*>(user), record->modelName, record->tableName, record->name})
        if (std::char_traits<WChar>::length(name) > nameMax)
            return QX_ERROR;
    WChar folder[sizeof gSettings.login.Discipline];
    qxData_wideFromCp1252Field(folder, sizeof gSettings.login.Discipline, gSettings.login.Discipline,
                               sizeof gSettings.login.Discipline);
    QXLIB_SYMBOLOGYFEATURE* parent =
        toolsSuggestFeature_getOrCreateSuggestionTable(forest, tables, dataSource, folder);
    if (!parent)
        return QX_ERROR;
    // The path is built downwards, each group becoming the parent of the next: suggestion table,
    // user, model, table, then the feature. A failure part way returns an error and leaves the
    // groups already made in place.
    if (record->loginName[0] && !(parent = groupUnder(forest, parent, user)))
        return QX_ERROR;
    for (const WChar* name : {record->modelName, record->tableName})
        if (!(parent = groupUnder(forest, parent, name)))
            return QX_ERROR;
    // Works on a copy, so the caller's settings keep their own name and description while the new
    // feature takes all other values from them.
    auto dialog = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(*settings);
    qxData_wideToCp1252Field(dialog->cNameA, sizeof dialog->cNameA, record->name);
    qxData_wideToCp1252Field(dialog->cDescrA, 256, record->description);
    // Unlike the groups above, the feature is not looked up by name first; each call asks for a
    // new one.
    return feature_addNewUnderFeature(*forest, dialog.get(), parent, 0) ? QX_SUCCESS : QX_ERROR;
}

namespace conformhooks {

// Positions are in dialog units. The Feature column repeats the Element column 156 units to the
// right: 6 becomes 162, 12 becomes 168 and 13 becomes 169. Each preview sits just inside its inner
// frame, from 13 to 119 within 12 to 120, so drawing does not cover the frame. Move both columns
// together.
const DialogItemRsc kDiffsItems[] = {
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterL, {6, 6, 132, 306}, L"Element", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameOuterR, {162, 6, 132, 306}, L"Feature", nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerL, {12, 18, 108, 162}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_GroupBox, CONFORMDIALOG_ITEM_FrameInnerR, {168, 18, 108, 162}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewElement, {13, 21, 106, 156}, nullptr, nullptr, CONFORMDIALOG_HOOK_Generic,
     0, 0, nullptr, 0},
    {RTYPE_Generic, CONFORMDIALOG_ITEM_PreviewChange, {169, 21, 106, 156}, nullptr, nullptr, CONFORMDIALOG_HOOK_Generic,
     0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_ElementText, {12, 204, 108, 98}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_CandidateText, {168, 204, 108, 98}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    {RTYPE_MLText, CONFORMDIALOG_ITEM_DiffText, {12, 348, 276, 54}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
};
// The item count is taken from the array, so items can be added there without a change here. The
// 300 by 384 size matches the default used in the window's INIT message.
const DialogBoxRsc kDiffsDialog = {CONFORMDIALOG_ID_Differences, L"Differences", CONFORMDIALOG_HOOK_Diffs, 0,
                                   {0, 0, 300, 384}, kDiffsItems, int(sizeof kDiffsItems / sizeof kDiffsItems[0])};

} // namespace conformhooks

const MdlResourceEntry conformDiffs_resources[] = {
    {RTYPE_DialogBox, CONFORMDIALOG_ID_Differences, &conformhooks::kDiffsDialog, sizeof(DialogBoxRsc)}};
// Has to be kept equal to the number of entries above by hand.
const int conformDiffs_resourceCount = 1;
