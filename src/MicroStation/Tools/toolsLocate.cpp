/* The locate and match tools, their search masks and pre-locate filters, and the
   one-element pick. */
#include "toolsLocate.h"
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include "conformDisplay.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "draft.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureKeyinParse.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureText.h"
#include "featureTypes.h"
#include "fteDialog.h"
#include "fteDialogAccess.h"
#include "fteOptions.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlElement.h"
#include "mdlHeap.h"
#include "mdlInput.h"
#include "mdlLocate.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "comSymbRead.h"
#include "qxElm.h"
#include "qxTChar.h"
#include "toolsServices.h"
#include "toolsSuggestFeature.h"
#include "toolsToolbox.h"
#include "viewRep.h"
#include "watermark.h"
#include "watermarkRead.h"
#include "watermarkUserData.h"

namespace {

// Compares elements picked by a data point, or held in the selection set, with the features of the
// forest, and then identifies, adds or changes a feature. The key-ins store a mode in gSettings,
// start a modify command and then set the search mask and filter. The data point reaches
// locate_acceptFunc, which calls the function held in locateFunc for each element. Beside this,
// toolsLocate_selectOneElm reads one element and gives its symbology to a callback, which copies
// parts of it into a settings record. The variables at file scope link these steps, since the
// state and locate callbacks carry no context of their own.
constexpr int kCellMaskCount = 15;
constexpr int kAppendAfter = 12;   /* feature_addNew's paste mode: after the neighbour */

/* process-wide: they keep their last values */
ToolsLocateFunc       locateFunc = toolsLocate_matchElement;
// This flag and the next are the filter's settings: toolsLocate_setSearchType stores them and
// toolsLocate_preLocateFilter reads them on later locate calls.
bool                  allowOrphanCells = false;
bool                  skipSelectable = false;
// The first two entries must keep their places, because the cell searches switch a kind of cell
// off by zeroing entry 0 or 1.
int                   cellMask[kCellMaskCount] = {2, 35, 17, 7, 3, 4, 14, 12, 27, 16, 11, 15, 6, 33, 37};
ToolsLocateOneElmFunc oneElmCallback = nullptr;
// Handed to the callback as it came and not copied, so the record behind it must live until the
// pick is made or another pick replaces it.
void*                 oneElmSettings = nullptr;
int                   lastPercent = 0;

const wchar_t kNotSupported[] = L"This command is not yet supported.";

int& locateMode()
{
    return gSettings.dialog.feature.iLocateMode;
}

void locateQueueCommand(UInt64 number, int position = INPUTQ_EOQ)
{
    mdlInput_sendCommand(number, L"", position, gSettings.appTaskId, true);
}

void synchToolSettings()
{
    if (MSDialog* settings = mdlDialog_find(DIALOGID_ToolSettings, nullptr))
        mdlDialog_itemsSynch(settings);
}

void setStandardSearch()
{
    // Called before the mask and the filter are set, since it puts the locate settings back to
    // their defaults and would undo them.
    mdlLocate_init();
    toolsLocate_setSearchType(gSettings.supportedElementTypes, QX_SUPPORTED_ELEMENT_TYPES, true, false);
}

bool viewReportOpen()
{
    MSDialog* db = nullptr;
    return viewRep_getDialogItems(&db, nullptr, nullptr) == QX_SUCCESS && db;
}

/* Without a feature list to work on the tools fall back to find; only the View Report
   dialog, which has a list of another kind, is told so. */
void noListBox()
{
    // The mode is changed even when no message is shown, so the next locate starts as find.
    locateMode() = TOOLSLOCATE_MODE_Find;
    if (viewReportOpen())
    {
        mdlDialog_openMessageBox(MSGBOX_OK_97, kNotSupported, MSGBOX_ICON_INFORMATION);
        mdlState_startDefaultCommand();
    }
}

// Given to the modify commands as their reset function. Going through toolsLocate_locate means
// that a reset starts the tool in whatever mode is stored at that time.
void restartLocate()
{
    toolsLocate_locate();
}

/* The list a tool works on: that of the dialog it was started from, else the editor's or
   a Drafting dialog's; slot tells whose (DIALOGLIST_OWNER_FTE or a Drafting slot). */
RawItemHdr* toolListBox(int* slot)
{
    if (RawItemHdr* box = dialog_getLastToolRawItemP(slot))
        return box;
    return dialog_getFTEorDraftListBox(slot);
}

std::wstring fullPathName(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    TChar path[1024] = {};
    feature_buildFullPathName(path, feature, true, false);
    WChar wide[1024] = L"";
    // At most 1023 characters are converted into a zeroed buffer of 1024, so the result is
    // terminated even when the path is cut.
    qxTChar_towcs(wide, path, 1023);
    return wide;
}

/* The element under the tool, read: supported and selectable, else false. */
bool readLocated(MSElement* el, UInt32 filePos, DgnModelRefP model)
{
    // The order matters: position 0 is refused before the read, and the two later tests look at
    // el, which only a successful read fills.
    return filePos && mdlElement_read(el, model, filePos) == SUCCESS &&
           qxSymb_elmIsSupported(el, false, filePos, model, false) && comSymb_elmIsSelectable(el);
}

/* The element's symbology as the tools compare it, read with its whole descriptor. */
bool readSymbology(QXLIB_ELEMENTSYMBOLOGY* out, UInt32 filePos, DgnModelRefP model)
{
    MSElementDescr* dscr = nullptr;
    if (!mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) || !dscr)
        return false;
    // The descriptor belongs to this function, so the status is kept and the descriptor freed
    // before returning, whether or not the symbology could be read.
    const bool read = qxSymb_readFromElement(dscr, &dscr->el, filePos, model, out) == QX_SUCCESS;
    mdlElmdscr_freeAll(&dscr);
    return read;
}

/* Yes to "Abort processing?" once the abort key was pressed. */
bool abortAnswered()
{
    return mainUtility_handleUserAbort(TEXT("Abort processing?"), true);
}

void readWatermarkAccept(DPoint3d*, int)
{
    UInt32       filePos = 0;
    DgnModelRefP model = nullptr;
    if (mdlLocate_getCurrElement(&filePos, &model) == SUCCESS)
    {
        // watermarkUserData_free releases what the record holds and the unique_ptr the record
        // itself, so the free call has to come while info still exists.
        auto info = std::make_unique<WATERMARK_INFO>();
        watermarkRead_showDialog(info.get(), filePos, model);
        watermarkUserData_free(info.get());
    }
    // Runs whether or not an element was found, so the tool stays active for the next pick.
    mdlState_restartCurrentCommand();
}

void readOneElementAccept(DPoint3d* point, int view)
{
    toolsLocate_readOneElement(point, view);
}

/* Mode 0 with a match: the feature's row, or why it cannot be shown. */
int identifyMatch(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_SYMBOLOGYFEATURE* match, bool single)
{
    // A single pick and an element from a selection set use different alert values, for a set can
    // bring one message for each element.
    const int          alert = single ? 2 : 0;
    const std::wstring name = fullPathName(match);
    // Selecting the row doubles as the test of whether the feature can be shown. A failure is
    // explained to the user and still gives 0, so a run over a selection set goes on.
    if (featureListBox_selectRowByFeature(forest, match, false, true, 0, true) != QX_SUCCESS)
    {
        std::wstring brief, detail;
        if (toolsSuggestFeature_isInSuggestedList(match))
        {
            brief = L"The matching feature is currently in the Suggestion List and can not be shown.";
            detail = L"The matching feature '" + name +
                     L"' can not be shown in the list box, because it is in the Suggested Feature list and has "
                     L"not yet been approved by a CAD administrator.";
        }
        else
        {
            brief = L"The matching feature is hidden by the CAD administrator.";
            detail = L"The matching feature:\n '" + name +
                     L"'\ncan not be shown in the list box, because it is flagged as a hidden feature by the CAD "
                     L"Administrator.";
        }
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief.c_str(), detail.c_str(), alert);
        return 0;
    }
    const std::wstring brief = L"Feature: '" + name + L"'";
    std::wstring       detail = brief;
    // Short first lines are padded. The fixed text takes 11 characters, so names of up to 18
    // characters are affected: 'Wall' makes 15 characters and becomes 41 with the 26 spaces.
    if (detail.size() < 30)
        detail.append(26, L' ');
    // Starts as null and may stay so; text that is handed back must be released with
    // dlmSystem_mdlFree once it has been appended.
    wchar_t* description = nullptr;
    featureText_getFullDescription(&description, &match->dialog, L"\n", 0, false, true, 0, false, false, false);
    detail += L"\n";
    if (description)
        detail += description;
    dlmSystem_mdlFree(description);
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief.c_str(), detail.c_str(), alert);
    // Drafting starts only from a single pick with the option on, so a run over a selection set
    // does not start it.
    if (!single || !gSettings.dialog.tools.iDraftOnIdentify)
        return 0;
    DICTIONARY_SETTINGS_DRAFT& draft = gSettings.dialog.draft;
    // The copy takes the full length of the draft setting, so the feature's name array must be at
    // least that long. The terminator is set afterwards in case the name fills the field.
    std::memcpy(draft.cActiveFeatureNameA, match->dialog.cNameA, sizeof draft.cActiveFeatureNameA);
    draft.cActiveFeatureNameA[sizeof draft.cActiveFeatureNameA - 1] = 0;
    std::strncpy(draft.cActiveKeyinA, match->dialog.cKeyinA, sizeof draft.cActiveKeyinA - 1);
    draft.cActiveKeyinA[sizeof draft.cActiveKeyinA - 1] = 0;
    draft.iActiveFeatureID = match->iId;
    return draft_callByFeature(nullptr, forest, match, draft.cActiveFeatureNameA, draft.cActiveKeyinA, match->iId);
}

/* No match in a mode other than identify: a new feature (add), or the selected feature
   takes the element's settings. */
int addOrMatchInto(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_SYMBOLOGYFEATURE* insertion, RawItemHdr* listBox,
                   int slot, QXLIB_ELEMENTSYMBOLOGY& symbology, bool single)
{
    auto made = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    toolsLocate_featureFromElement(made.get(), &symbology);
    // Without a selected feature the forest itself is the place to insert; if that is null too,
    // add mode gives up below.
    QXLIB_SYMBOLOGYFEATURE* root = insertion ? insertion : forest;
    featureTable_setModifiedByFeature(gSettings.tableList, root, true);
    // A selected group is opened so that a feature added to it can be seen in the list.
    if (insertion && feature_isGroup(insertion))
        insertion->iFlags |= QXFEATURE_FLAG_FolderOpen;

    if (locateMode() == TOOLSLOCATE_MODE_Add)
    {
        if (!root)
            return 0;   /* no table to add to: the new record would belong nowhere */
        UInt32 flags = QXFEATURE_FLAG_AutoNamed;
        // A new feature is permanent only when it comes from the editor's own list and editing is
        // allowed. From a Drafting dialog's list, or without that right, it is marked temporary.
        if (slot != DIALOGLIST_OWNER_FTE || !tools_allowFeatureEdit())
            flags |= QXFEATURE_FLAG_Temporary;
        // The selected row is noted before the lists are refilled and stays -1 when there is none.
        int previous = -1;
        featureListBox_getSelectedId(listBox, nullptr, nullptr, &previous);
        made->dialog.cNameA[0] = 0;
        QXLIB_SYMBOLOGYFEATURE* added = feature_addNewExt(forest, &made->dialog, root, kAppendAfter, flags);
        dialog_refreshAllFeatureListBoxes();
        if (!added)
            return 0;
        // A single pick moves the selection to the new feature. During a selection set the earlier
        // row is selected again, so the following elements are added relative to the same row.
        if (single)
            featureListBox_selectRowByFeature(forest, added, false, true, 0, true);
        else if (previous >= 0)
            mdlDialog_listBoxSelectCells(listBox, previous, previous, 0, 0, true, true);
        return 0;
    }
    if (!insertion || feature_isGroup(insertion))
    {
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary,
                                L"The currently selected feature is a group. Groups can not be used with the match "
                                L"tool.",
                                nullptr, 0);
        return 0;
    }
    // The flag and the name are saved first, because the record may be overwritten as a whole
    // below. A name given by hand survives the match, while an automatic one is replaced by the
    // name made for the new settings.
    const bool autoNamed = (insertion->iFlags & QXFEATURE_FLAG_AutoNamed) != 0;
    char       name[sizeof insertion->dialog.cNameA];
    std::memcpy(name, insertion->dialog.cNameA, sizeof name);
    // With compatible types only the required symbology is taken over, and the feature keeps its
    // type and its other settings. Otherwise these would not suit the new type, and the whole
    // record is replaced.
    if (feature_typesAreCompatible(insertion->dialog.iType, made->dialog.iType,
                                   gSettings.config.bCheckShapesAsLinear != 0))
        insertion->dialog.required = made->dialog.required;
    else
        insertion->dialog = made->dialog;
    if (autoNamed)
        std::memcpy(insertion->dialog.cNameA, made->dialog.cNameA, sizeof name);
    else
        std::memcpy(insertion->dialog.cNameA, name, sizeof name);
    dialog_refreshAllFeatureListBoxes();
    return 0;
}

} // namespace

void toolsLocate_featureFromElement(QXLIB_SYMBOLOGYFEATURE* out, QXLIB_ELEMENTSYMBOLOGY* symbology)
{
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    // The scale is applied to the caller's symbology in place. A caller must not pass the same
    // record twice, or the element is scaled twice.
    if (scale.UseScale)
        qxSymb_applyDrawingScale(symbology, scale.ActiveScale, false,
                                 gSettings.dialog.conform.chooseCell.iApplyDrawingScale != 0, false);
    std::memset(out, 0, sizeof *out);
    out->dialog.required = *symbology;
    out->dialog.iType = feature_getFeatureTypeBySym(symbology);
    feature_setDefaultOptions(out, true, true, true, true, false, true);
    out->iFlags = QXFEATURE_FLAG_AutoNamed;
    // The name is made last because it is drawn from the finished record, with its type, symbology
    // and options.
    featureDefaults_getNameA(out, out->dialog.cNameA, true);
}

/* ---- key-ins ----------------------------------------------------------------------- */

int toolsLocate_locate()
{
    toolsFind_dropInvalidDialogs();
    conform_stop(false);
    locateFunc = toolsLocate_matchElement;
    int         slot = DIALOGLIST_OWNER_NONE;
    RawItemHdr* listBox = dialog_getFTEorDraftListBox(&slot);
    // A reference into the settings, so the fallback to find in the default branch is stored and
    // not just used here.
    int&        mode = locateMode();
    switch (mode)
    {
    case TOOLSLOCATE_MODE_Identify:
    case TOOLSLOCATE_MODE_Add:
        if (!listBox)
        {
            noListBox();
            return 0;
        }
        // Identify and find are handed on as commands of their own and return here; only add and
        // watermark mode go on to the search setup below.
        if (mode == TOOLSLOCATE_MODE_Identify)
        {
            locateQueueCommand(TOOLSLOCATE_CMD_Identify);
            return 0;
        }
        mdlState_startModifyCommand(restartLocate, locate_acceptFunc, nullptr, nullptr, nullptr, 8, 100, false, 1);
        break;
    case TOOLSLOCATE_MODE_Watermark:
        mdlState_startModifyCommand(nullptr, readWatermarkAccept, nullptr, nullptr, nullptr, 8, 100, false, 1);
        break;
    default:
        // A mode that no case knows is turned into find, which keeps the stored value within the
        // known range.
        mode = TOOLSLOCATE_MODE_Find;
        locateQueueCommand(TOOLSLOCATE_CMD_Find, INPUTQ_HEAD);
        return 0;
    }
    synchToolSettings();
    // The search is set up after the command has been started, as in toolsLocate_identify.
    mdlLocate_init();
    if (mode == TOOLSLOCATE_MODE_Watermark)
    {
        /* a watermark is a plain cell */
        cellMask[1] = 0;
        mdlLocate_noElemNoLocked();
        mdlLocate_setElemSearchMask(kCellMaskCount, cellMask);
        // This filter takes the place of the general one, so allowOrphanCells and skipSelectable
        // have no effect in watermark mode.
        mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(toolsLocate_cellPreLocateFilter));
    }
    else
        toolsLocate_setSearchType(gSettings.supportedElementTypes, QX_SUPPORTED_ELEMENT_TYPES, true, false);
    return 0;
}

int toolsLocate_identify()
{
    toolsFind_dropInvalidDialogs();
    // Checked before the mode is stored, so that the fallback to find made by noListBox stands.
    if (!dialog_getFTEorDraftListBox(nullptr))
    {
        noListBox();
        return 0;
    }
    locateMode() = TOOLSLOCATE_MODE_Identify;
    locateFunc = toolsLocate_matchElement;
    conform_stop(false);
    synchToolSettings();
    // On a reset toolsLocate_locate finds the identify mode and queues the identify command again.
    mdlState_startModifyCommand(restartLocate, locate_acceptFunc, nullptr, nullptr, nullptr, 8, 100, false, 1);
    setStandardSearch();
    return 0;
}

int toolsLocate_add()
{
    toolsFind_dropInvalidDialogs();
    // Only the mode is stored here. Whether there is a feature list to add to is checked when the
    // queued locate command runs.
    locateMode() = TOOLSLOCATE_MODE_Add;
    locateQueueCommand(TOOLSLOCATE_CMD_Locate);
    return 0;
}

int toolsLocate_find()
{
    toolsFind_dropInvalidDialogs();
    // Stored before the dialogs are synchronised, so that the tool settings show the new mode.
    locateMode() = TOOLSLOCATE_MODE_Find;
    conform_stop(false);
    synchToolSettings();
    locateQueueCommand(TOOLSLOCATE_CMD_Locate);
    return 0;
}

void cmd_quillmarsh_tools_locate(const MSWChar*)
{
    toolsLocate_locate();
}

void cmd_quillmarsh_tools_match_add(const MSWChar*)
{
    toolsLocate_add();
}

void cmd_quillmarsh_tools_match_identify(const MSWChar*)
{
    toolsLocate_identify();
}

void cmd_quillmarsh_tools_match_find(const MSWChar*)
{
    toolsLocate_find();
}

/* ---- the data point ---------------------------------------------------------------- */

void locate_acceptFunc(DPoint3d*, int)
{
    UInt32*       positions = nullptr;
    DgnModelRefP* models = nullptr;
    int           count = 0;
    // A selection set takes precedence over the element under the cursor. The two arrays are
    // allocated for the caller and freed after the loop.
    if (mdlSelect_returnPositions(&positions, &models, &count) == SUCCESS && count > 0)
    {
        mdlSystem_extendedAbortEnable(true);
        MSDialog* bar = nullptr;
        // Small sets run without a bar; bar then stays null, which is why each use below tests it.
        if (count >= TOOLSLOCATE_BAR_FROM)
            bar = mdlDialog_completionBarOpen(L"Processing selection set... Press <RESET> to cancel");
        lastPercent = 0;
        for (int i = 0; i < count; ++i)
        {
            // A result other than 0 ends the run. This exit and the abort use break and not
            // return, so that the arrays, the bar and the abort setting are still cleaned up.
            if (locateFunc && locateFunc(gSettings.featureForest, positions[i], models[i], false) != 0)
                break;
            mdlSystem_pumpMessages();
            if (mainUtility_handleUserAbort(TEXT("Abort processing selection set?"), true))
                break;
            // The bar is redrawn only when the whole percentage rises, so at most 100 times. With
            // 300 elements the first two give 0 and the third gives 3 * 100 / 300 = 1, the first
            // update.
            const int percent = (i + 1) * 100 / count;
            if (bar && percent > lastPercent)
            {
                lastPercent = percent;
                mdlDialog_completionBarUpdate(bar, nullptr, percent);
            }
        }
        dlmSystem_mdlFree(positions);
        dlmSystem_mdlFree(models);
        if (bar)
            mdlDialog_completionBarClose(bar);
        mdlSystem_extendedAbortEnable(false);
        // After a selection set the tool ends, whereas a single pick leaves it active for the next
        // data point.
        mdlState_startDefaultCommand();
    }
    else
    {
        UInt32       filePos = 0;
        DgnModelRefP model = nullptr;
        if (mdlLocate_getCurrElement(&filePos, &model) == SUCCESS && locateFunc)
            locateFunc(gSettings.featureForest, filePos, model, true);
    }
    // The list is looked up again after the matching, which may have refilled it or moved its
    // selection. The editor's items are then updated and the selected row is scrolled to the top.
    int         slot = DIALOGLIST_OWNER_NONE;
    RawItemHdr* listBox = toolListBox(&slot);
    int         row = -1;
    if (listBox && featureListBox_getSelectedId(listBox, nullptr, nullptr, &row) >= 0)
    {
        if (MSDialog* editor = fteDialog_getDBP())
            fteDialog_updateItems(editor, false);
        if (row >= 0)
            mdlDialog_listBoxSetTopRow(listBox, row);
    }
    mdlLocate_restart(false);
}

// Reads the element, looks for a feature that matches it and then acts by mode. The result steers
// the loop in locate_acceptFunc: 0 goes on to the next element, anything else stops the run.
int toolsLocate_matchElement(QXLIB_SYMBOLOGYFEATURE* forest, UInt32 filePos, DgnModelRefP model, bool single)
{
    // Each return below must switch this off again, as all of them do.
    mdlSystem_extendedAbortEnable(true);
    int         slot = DIALOGLIST_OWNER_NONE;
    RawItemHdr* listBox = toolListBox(&slot);
    MSElement   el;
    int         status = 0;
    // An element that cannot be used is passed over with 0, so it does not stop a selection set.
    if (!listBox || !readLocated(&el, filePos, model))
    {
        mdlSystem_extendedAbortEnable(false);
        return 0;
    }
    const int               mode = locateMode();
    QXLIB_SYMBOLOGYFEATURE* selected = featureListBox_getSelectedFeature(listBox, nullptr);
    // Identify needs no selected feature, add can use the root of the table and other modes cannot
    // go on. QX_ERROR ends the run over a selection set, so the message appears once and not for
    // each element.
    if (!selected && mode != TOOLSLOCATE_MODE_Identify)
    {
        if (mode != TOOLSLOCATE_MODE_Add)
        {
            mdlDialog_openMessageBox(MSGBOX_OK_97, L"No feature currently selected", MSGBOX_ICON_INFORMATION);
            mdlSystem_extendedAbortEnable(false);
            return QX_ERROR;
        }
        // Without a forest the question is skipped; addOrMatchInto then has no root and adds
        // nothing.
        if (forest &&
            mdlDialog_openMessageBox(MSGBOX_OKCANCEL_13,
                                     L"No feature is currently selected to define the insertion point.\n\nSelect "
                                     L"'OK' to paste the new features into the root of the feature table, otherwise "
                                     L"'Cancel' to abort inserting new features.",
                                     MSGBOX_ICON_QUESTION) != ACTIONBUTTON_OK)
        {
            mdlSystem_extendedAbortEnable(false);
            return QX_ERROR;
        }
    }
    auto symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    if (!readSymbology(symbology.get(), filePos, model))
    {
        mdlSystem_extendedAbortEnable(false);
        return 0;
    }
    // Add mode compares with ranges whatever the option says, so an element that lies within the
    // range of an existing feature is not added as a new one.
    const bool ranges = mode == TOOLSLOCATE_MODE_Add || gSettings.dialog.conform.scanType.iAllowRanges;
    // The search uses the symbology as read. The drawing scale is applied to it later, in
    // toolsLocate_featureFromElement, and only when a feature is made from the element.
    QXLIB_SYMBOLOGYFEATURE* match = comSymb_findMatchingFeatureAtScale(
        forest, symbology.get(), ranges, comSymb_getGlobalErrorUors(), tools_getErrorScale(model), model);
    if (match)
    {
        // A match means there is nothing to add. The user is told so only for a single pick, since
        // a selection set could bring one box for each element.
        if (mode == TOOLSLOCATE_MODE_Add)
        {
            if (single)
            {
                const std::wstring text = L"This element already matches feature:\n'" + fullPathName(match) + L"'";
                mdlDialog_openMessageBox(MSGBOX_OK_97, text.c_str(), MSGBOX_ICON_INFORMATION);
            }
        }
        else if (mode == TOOLSLOCATE_MODE_Identify)
            status = identifyMatch(forest, match, single);
    }
    else if (mode == TOOLSLOCATE_MODE_Identify)
    {
        if (single)
            mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning,
                                    L"This element does not match any of the features in the currently loaded Feature "
                                    L"Tables.",
                                    nullptr, 2);
    }
    else
        status = addOrMatchInto(forest, selected, listBox, slot, *symbology, single);
    // Asked after the work on this element is done, so an abort does not undo it but replaces the
    // status and stops the run.
    if (abortAnswered())
        status = QX_ERROR;
    mdlSystem_extendedAbortEnable(false);
    return status;
}

void toolsLocate_setLocateFuncP(ToolsLocateFunc function)
{
    // Null is accepted and makes data points do nothing, as locate_acceptFunc tests for it. The
    // function holds until toolsLocate_locate or toolsLocate_identify puts
    // toolsLocate_matchElement back.
    locateFunc = function;
}

ToolsLocateFunc toolsLocate_getLocateFuncP()
{
    return locateFunc;
}

/* ---- the one-element pick ------------------------------------------------------------ */

bool toolsLocate_selectOneElm(ToolsLocateOneElmFunc callback, void* settings, int promptNumber)
{
    toolsFind_dropInvalidDialogs();
    // Stored before the command starts, since its data point reads both. A second call replaces
    // the callback and settings of a pick still waiting.
    oneElmCallback = callback;
    oneElmSettings = settings;
    mdlState_startModifyCommand(nullptr, readOneElementAccept, nullptr, nullptr, nullptr, 8, promptNumber, false, 1);
    setStandardSearch();
    return true;
}

int toolsLocate_readOneElement(DPoint3d*, int)
{
    UInt32       filePos = 0;
    DgnModelRefP model = nullptr;
    MSElement    el;
    // Stays QX_ERROR unless an element was found, could be read and a callback is set; then the
    // callback's own status is returned.
    int          status = QX_ERROR;
    if (mdlLocate_getCurrElement(&filePos, &model) == SUCCESS && readLocated(&el, filePos, model))
    {
        auto symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        if (readSymbology(symbology.get(), filePos, model) && oneElmCallback)
            status = oneElmCallback(oneElmSettings, symbology.get(), filePos, model);
    }
    // The pick is for one element only, so the tool ends here whatever the outcome.
    mdlState_startDefaultCommand();
    return status;
}

int toolsLocate_readTags(QXLIB_SYMBOLOGYDIALOG* settings)
{
    // The settings record is written only when the element is picked, so it must outlive this
    // call.
    toolsLocate_selectOneElm(toolsLocate_readTagsCallback, settings, 27);
    return 0;
}

int toolsLocate_readUserDataAttribute(QXLIB_SYMBOLOGYDIALOG* settings)
{
    toolsLocate_selectOneElm(toolsLocate_readUserDataCallback, settings, 27);
    return 0;
}

int toolsLocate_readTagsCallback(void* record, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32, DgnModelRefP model)
{
    auto* settings = static_cast<QXLIB_SYMBOLOGYDIALOG*>(record);
    if (!settings || !symbology || !gSettings.config.bCheckAttachedTags)
        return 0;
    if (!(symbology->dTagSetCount > 0))
    {
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, L"Element is not tagged",
                                L"The selected element does have any attached tags.", 2);
        // The command is queued and not called, because toolsLocate_readOneElement starts the
        // default command as soon as this callback returns. The user can then pick another
        // element.
        mdlInput_sendCommand(FTEOPTIONS_CMD_ReadTags, L"", INPUTQ_EOQ, gSettings.appTaskId, true);
        return 0;
    }
    QXLIB_ELEMENTSYMBOLOGY& to = settings->required;
    const QXLIB_SYMBOLOGYCHECKS& on = settings->checks;
    // Only the parts whose check is switched on are taken from the element; the others keep what
    // the record held.
    if (on.biTagCount)
    {
        to.dTagSetCount = symbology->dTagSetCount;
        to.iTagSetCountOperator = static_cast<QXMATH_LOGIC_Operator>(2);
    }
    if (on.biTagSets)
        std::memcpy(to.cTagSetsA, symbology->cTagSetsA, sizeof to.cTagSetsA);
    if (on.biTags)
        std::memcpy(to.cTagNamesA, symbology->cTagNamesA, sizeof to.cTagNamesA);
    if (on.biTagSymbology)
    {
        // Emptied first, so that an element without a tag key-in, or whose key-in matches no
        // feature, does not leave an older path behind.
        to.cTagSymbologyA[0] = 0;
        auto keyed = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
        // The key-in is turned into symbology, the feature matching that symbology is looked up,
        // and its full path, limited to 255, is what the record stores.
        if (symbology->cTagKeyinA[0] &&
            featureDefine_symbologyFromKeyin(keyed.get(), symbology->cTagKeyinA, 3,
                                             gSettings.config.bCheckShapesAsLinear != 0) == QX_SUCCESS)
        {
            const bool ranges = gSettings.dialog.conform.scanType.iAllowRanges != 0;
            if (QXLIB_SYMBOLOGYFEATURE* match = comSymb_findMatchingFeatureAtScale(
                    gSettings.featureForest, keyed.get(), ranges, comSymb_getGlobalErrorUors(),
                    tools_getErrorScale(model), model))
                feature_buildFullPathNameAN(to.cTagSymbologyA, match, true, false, 255);
        }
    }
    if (on.biTagValues)
    {
        // strncpy writes no terminator when the text fills the space, so the one at index 511 is
        // set by hand and longer text is cut to 511 characters.
        std::strncpy(to.cTagValuesA, symbology->cTagValuesA, 511);
        to.cTagValuesA[511] = 0;
    }
    featureTable_commitChange(gSettings.featureForest);
    return 0;
}

int toolsLocate_readUserDataCallback(void* record, QXLIB_ELEMENTSYMBOLOGY* symbology, UInt32, DgnModelRefP)
{
    auto* settings = static_cast<QXLIB_SYMBOLOGYDIALOG*>(record);
    if (!settings || !symbology)
        return 0;
    QXLIB_ELEMENTSYMBOLOGY& to = settings->required;
    // The attribute's id and its contents have separate checks, so either can be taken without the
    // other.
    if (settings->checks.iUserData)
        to.iAttributeId = symbology->iAttributeId;
    if (settings->checks.iUserDataContents)
    {
        // One byte less than the maximum is kept. A negative length counts as 0 and gives an empty
        // value.
        constexpr int kKept = QXSYMB_USERDATA_MAX - 1;
        const int     length = symbology->iUserDataLength < 0 ? 0 : symbology->iUserDataLength;
        const int     kept = length < kKept ? length : kKept;
        // The whole field is cleared first, so that nothing of a longer earlier value remains
        // behind the new one.
        std::memset(to.cUserData, 0, sizeof to.cUserData);
        std::memcpy(to.cUserData, symbology->cUserData, size_t(kept));
        to.iUserDataLength = kept;
        /* a cut value can only be matched by its start */
        to.iUserDataMatchMode = length < kKept ? QXSYMB_USERDATA_EQUALS : QXSYMB_USERDATA_STARTSWITH;
    }
    featureTable_commitChange(gSettings.featureForest);
    return 0;
}

/* ---- search masks and filters -------------------------------------------------------- */

void toolsLocate_setSearchType(const int* types, int count, bool allowOrphans, bool skipSelectableTest)
{
    // Clears the search mask and leaves out locked elements, so it has to come before the types
    // are set.
    mdlLocate_noElemNoLocked();
    mdlLocate_setElemSearchMask(count, types);
    allowOrphanCells = allowOrphans;
    skipSelectable = skipSelectableTest;
    mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(toolsLocate_preLocateFilter));
}

void toolsLocate_setForCellSearch(bool keepCells, bool keepSharedCells, bool cellSearch)
{
    // The shared mask itself is changed before it is handed over, and the zeroed entries then
    // match no element type.
    if (!keepCells)
        cellMask[0] = 0;
    if (!keepSharedCells)
        cellMask[1] = 0;
    mdlLocate_noElemNoLocked();
    mdlLocate_setElemSearchMask(kCellMaskCount, cellMask);
    // With cellSearch set no filter is installed here, and the pre-locate function is left as it
    // was.
    if (!cellSearch)
        mdlLocate_setFunction(LOCATE_PRELOCATE, reinterpret_cast<void*>(toolsLocate_cellPreLocateFilter));
}

static bool locatingFor(int action)
{
    return action == LOCATE_ACTION_Identify || action == LOCATE_ACTION_AutoLocate;
}

int toolsLocate_preLocateFilter(int action, MSElement* element, DgnModelRefP, UInt32, DPoint3d*, int)
{
    // Other locate actions, and calls without an element, are let through, so the filter narrows
    // down only the picking itself.
    if (!locatingFor(action) || !element)
        return LOCATE_ELEMENT_ACCEPT;
    // Both tests depend on the flags last stored by toolsLocate_setSearchType. With orphans
    // allowed and the selectable test skipped, each element that the mask lets through is
    // accepted.
    if (!allowOrphanCells && qxElm_isOrphanCell(element))
        return LOCATE_ELEMENT_REJECT;
    if (!skipSelectable && !comSymb_elmIsSelectable(element))
        return LOCATE_ELEMENT_REJECT;
    return LOCATE_ELEMENT_ACCEPT;
}

int toolsLocate_cellPreLocateFilter(int action, MSElement* element, DgnModelRefP, UInt32, DPoint3d*, int)
{
    if (!locatingFor(action) || !element)
        return LOCATE_ELEMENT_ACCEPT;
    const int type = mdlElement_getType(element);
    // Only normal and shared cells that are not orphans pass. Everything else is rejected here
    // although cellMask lists further types, and whether the element is selectable is not tested.
    if ((type == CELL_HEADER_ELM || type == SHARED_CELL_ELM) && !qxElm_isOrphanCell(element))
        return LOCATE_ELEMENT_ACCEPT;
    return LOCATE_ELEMENT_REJECT;
}
