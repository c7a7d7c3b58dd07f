/* Writing a feature onto an element, in the model or as a descriptor, through the
   element-symbology writers. */
#include "toolsSet.h"
#include <cstring>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>
#include "conformDisplay.h"
#include "dialog.h"
#include "featureActiveSettings.h"
#include "featureForest.h"
#include "featureKeyinBuild.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "featureTypes.h"
#include "fteDialogAccess.h"
#include "mainUtility.h"
#include "mdlInput.h"
#include "mdlLocate.h"
#include "mdlOutput.h"
#include "mdlState.h"
#include "mdlSystem.h"
#include "comSymbRead.h"
#include "qxData.h"
#include "qxTChar.h"
#include "toolsLocate.h"
#include "toolsServices.h"
#include "comSymbWrite.h"
#include "conformEngine.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "qxDialogMsgBox.h"
#include "qxDgnFile.h"
#include "qxElm.h"
#include "qxLevel.h"
#include "msapiCell.h"
#include "mdlElement.h"
#include "scan.h"

namespace {

// Copies symbology between features, elements and the active settings. The Set key-ins store a
// mode in gSettings and queue one command, which reads the mode and starts either a data-point
// tool or a locate tool. The locate tools hand the element to toolsSet_elementAndFeature, which
// changes the selected features or passes the element on to toolsSet_setElementByFeature. That
// function writes to the file and its sibling writes to a descriptor in memory; both fill a
// QXLIB_SYMBOLOGYWRITE request, through which the write callbacks also report back. The file
// writer lends out conform state held in gSettings during the write and puts it back afterwards.
const wchar_t kNotRewritten[] = L"WARNING: The element could not be rewritten. Please ensure that the active "
                                L"design file is not opened as read-only.";

// Turns on the feature's level in the conform window, so that a freshly written element does not
// vanish on a hidden level. A feature that does not check its level, or a level name that finds no
// id, changes nothing.
void showLevel(const QXLIB_SYMBOLOGYDIALOG* feature, DgnModelRefP model)
{
    if (!feature->checks.iLevel)
        return;
    SYMB_FIELD_WIDE_VAR(name, feature->required.cLevelNameA);
    unsigned id = 0;
    if (qxLevel_getIdFromNameExt(&id, name.s, model, nullptr, true, true) == QX_SUCCESS)
        qxLevel_setLevelDisplayed(model, gSettings.dialog.conform.iWindow, id, true);
}

/* The annotation scale a rewritten cell keeps or loses by the feature's option; the cell's
   position afterwards. */
UInt32 settleAnnotationScale(UInt32 pos, DgnModelRefP model, const QXLIB_SYMBOLOGYDIALOG* feature)
{
    ElementRefP ref = dgnModel_findElemByFilePos(mdlModelRef_getDgnModel(model), pos, true);
    if (!ref || elementRef_getElementType(ref) != CELL_HEADER_ELM)
        return pos;
    double     scale = 0;
    const bool hasScale = msapiCell_getAnnotationScale(&scale, ref, model) == 0;
    // With the option at 1 an existing scale is kept as it is, whatever its value, and only a cell
    // without one gets the model's scale. Any other option value removes the scale.
    if (feature->required.iAnnotationScaleOn == 1)
    {
        if (hasScale)
            return pos;
        return msapiCell_setAnnotationScale(
            ref, model, 1, qxDgnFile_getAnnotationScale(model, !gSettings.config.bDrawingScaleAnnoLock));
    }
    if (!hasScale)
        return pos;
    // The position is unsigned, so the error code is compared after the same cast; on failure the
    // cell is still at its old position.
    const UInt32 now = msapiCell_deleteAnnotationScale(ref, model);
    return now == UInt32(QX_ERROR) ? pos : now;
}

} // namespace

// Writes the feature to an element of the active model and returns the position the modify call
// gave, or 0 when nothing was written. A null feature or element also gives 0, before any output
// argument is touched.
UInt32 toolsSet_setElementByFeature(QXLIB_SYMBOLOGYDIALOG* feature, QXLIB_ELEMENTSYMBOLOGY* element,
                                    bool applyDrawingScale, double scale, UInt32* position, UInt32 filePos,
                                    UInt64 elementId, UInt32* newPos, UInt32* secondPos, bool interactive,
                                    int fixRangesMode, bool* processed, UInt8 noLevelCreation, UInt8* inOut,
                                    UInt8 option, UInt8* result)
{
    if (!feature || !element)
        return 0;
    ConformPositionS& state = gSettings.conformRun.position;
    // The write callbacks share this global position record. It is copied here and put back before
    // the final return, so the values set below last only for this call.
    const ConformPositionS saved = state;
    UInt32 localNew = 0, localSecond = 0;
    // Local stand-by variables replace null output pointers, so the code below can dereference
    // both without testing them again.
    if (!newPos)
        newPos = &localNew;
    if (!secondPos)
        secondPos = &localSecond;

    /* the caller's feature is never scaled: the writer gets a scaled copy */
    auto copy = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(*feature);
    if (applyDrawingScale)
        qxSymb_applyDrawingScale(&copy->required, scale, true, copy->checks.iAnnotationCell != 0, true);

    QXLIB_SYMBOLOGYWRITE request;
    // Zeroing matters: bCancelled and bMessageShown are tested after the write and must read 0
    // unless a callback set them.
    std::memset(&request, 0, sizeof request);
    request.pFeature = copy.get();
    request.pElementSymbology = element;
    request.iFilePos = filePos;
    // Starts at 1 and stays so unless a callback clears it or the modify call returns position 0.
    request.bWritten = 1;
    request.bInteractive = interactive ? 1 : 0;
    request.iWriteMode = UInt32(fixRangesMode);
    request.bRepeatChoice = option;
    request.bCellChosen = inOut ? *inOut : 0;
    request.bSilent = noLevelCreation;
    request.iElementId = elementId;

    DgnModelRefP model = mdlModelRef_getActive();
    UInt32       written = 0;
    MSElement    el;
    // A zero position or a failed read skips the whole write: no message appears, processed and
    // result stay untouched, and the function returns 0 because written is still 0.
    if (filePos && mdlElement_read(&el, model, filePos) == SUCCESS)
    {
        UInt64 id = mdlElement_getID(&el);
        state.unmatchedFilePos = filePos;
        if (elementId && id != elementId)
            if (ElementRefP other = dgnModel_findElemByID(mdlModelRef_getDgnModel(model), elementId))
            {
                MSElement byId;
                if (mdlElement_read(&byId, model, elementRef_getFilePos(other)) == SUCCESS)
                {
                    el = byId;
                    id = elementId;
                }
            }
        state.unmatchedElementId = id;
        request.iElementId = id;
        bool complexWriter = false;
        // A component of a complex element is written by way of its header, so that the modify
        // call walks the whole element and conform_writeSymOnMatch picks the component. If the
        // header is not found or cannot be read, complexWriter stays false and the single-element
        // write below is used instead.
        if (qxElm_getComplexFlag(&el))
        {
            const UInt32    header = mdlElement_getHeaderFilePos(filePos, model);
            MSElementDescr* dscr = nullptr;
            UInt32          after = 0;
            // The descriptor itself is not modified. Reading it proves that the complex element is
            // readable and yields the position kept as resumeFilePos; it is freed once the write
            // is done.
            if (header && mdlElmdscr_read(&dscr, header, model, 0, &after) && dscr)
            {
                complexWriter = true;
                ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_COMPLEXCHANGED];
                state.headerFilePos = header;
                state.resumeFilePos = after;
                /* the conform writer finds the component by the symbology it had */
                QXLIB_ELEMENTSYMBOLOGY& searched = gSettings.dialog.conform.elementSymbology;
                // The global symbology is overwritten for the duration of the write, so its former
                // content is held here and copied back straight after. When the caller passed that
                // very global as element, no copy is needed.
                auto keptSymbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(searched);
                if (element != &searched)
                    searched = *element;
                written = UInt32(mdlModify_elementSingle(model, header, MODIFY_ORIG, MODIFY_REQUEST_HEADERS,
                                                         conform_writeSymOnMatch, &request, 0));
                state.resumeFilePos = after;
                searched = *keptSymbology;
                mdlElmdscr_freeAll(&dscr);
            }
        }
        // Tests complexWriter and not the element's complex flag, so a component whose header
        // could not be read still gets written, on its own.
        if (!complexWriter)
            written = UInt32(mdlModify_elementSingle(model, filePos, MODIFY_ORIG, MODIFY_REQUEST_ONLYONE,
                                                     qxSymb_writeToElement, &request, 0));
        if (result)
            *result = request.bCancelled;
        // Brings the flag into line with a failed modify call, because the message, the follow-up
        // steps and the return value all depend on bWritten.
        if (!written)
            request.bWritten = 0;
        // The warning is held back when the user cancelled or the writer has already shown a
        // message, so one failure does not produce two boxes.
        if (interactive && !request.bWritten && !request.bCancelled && !request.bMessageShown)
            qxDialog_openMessageBox(-97, kNotRewritten, MSGBOX_ICON_WARNING);
        else if (request.bWritten)
        {
            // Done after the symbology write because it needs the cell at its new position.
            // Changing the scale may move the cell again, hence written is replaced. A call with
            // noLevelCreation set leaves the scale alone.
            if (copy->iType == QXFEATURE_TYPE_Cell && copy->checks.iAnnotationScale && !noLevelCreation)
                written = settleAnnotationScale(written, model, copy.get());
            // Complex elements were already counted under SCAN_STAT_COMPLEXCHANGED before their
            // write; counting them here too would enter them twice.
            if (!complexWriter)
                ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_CHANGED];
            // Reports a new position only if it differs from the one passed in. For a component at
            // 4100 whose header at 4000 is rewritten in place, written is 4000, so newPos becomes
            // 4000 although nothing moved.
            if (written != filePos)
            {
                *newPos = written;
                if (position && *secondPos)
                    *position = *secondPos;
            }
            // Reads the element back from the file for validation. An element written in place
            // leaves a newPos of 0 as it was, and the check is then skipped.
            MSElement check;
            if (*newPos && mdlElement_read(&check, model, *newPos) == SUCCESS)
                conform_validateWrittenElm(&check, *newPos);
            if (processed)
                *processed = true;
            showLevel(copy.get(), model);
        }
    }
    state = saved;
    // Hands the cell choice back even if nothing was written, so a caller that passes the same
    // variable again starts the next element with it.
    if (inOut)
        *inOut = request.bCellChosen;
    return request.bWritten ? written : 0;
}

// Writes the feature into a descriptor in memory and returns the modify status; the element id is
// not used. Null arguments give ERROR, where the file version gives 0. Whether something was
// really written is told by done, since a SUCCESS with bWritten cleared leaves done untouched.
int toolsSet_setElmdscrByFeature(MSElementDescr** descr, UInt64, DgnModelRefP model, QXLIB_SYMBOLOGYDIALOG* feature,
                                 QXLIB_ELEMENTSYMBOLOGY* element, bool applyDrawingScale, double scale, bool interactive,
                                 int fixRangesMode, bool* done, UInt8 noLevelCreation, UInt8* inOut)
{
    if (!descr || !*descr || !feature || !element)
        return ERROR;
    /* the caller's feature is scaled only while it is written */
    QXLIB_ELEMENTSYMBOLOGY saved;
    // saved is filled only when scaling is asked for, and the restore at the end tests the same
    // flag. A return added between the two would leave the caller's feature scaled, and a second
    // call would scale it again.
    if (applyDrawingScale)
    {
        saved = feature->required;
        qxSymb_applyDrawingScale(&feature->required, scale, true, feature->checks.iAnnotationCell != 0, true);
    }
    QXLIB_SYMBOLOGYWRITE request;
    std::memset(&request, 0, sizeof request);
    request.pFeature = feature;
    request.pElementSymbology = element;
    request.bWritten = 1;
    request.bInteractive = interactive ? 1 : 0;
    request.iWriteMode = UInt32(fixRangesMode);
    request.bCellChosen = inOut ? *inOut : 0;
    request.bSilent = noLevelCreation;
    int status = mdlModify_elementDescr(descr, model, 0, MODIFY_REQUEST_HEADERS, qxSymb_writeToElement, &request, 0);
    if (status != SUCCESS)
    {
        if (interactive && !request.bMessageShown)
            qxDialog_openMessageBox(-97, kNotRewritten, MSGBOX_ICON_WARNING);
    }
    else if (request.bWritten)
    {
        showLevel(feature, model);
        if (done)
            *done = true;
    }
    if (applyDrawingScale)
        feature->required = saved;
    return status;
}

/* ---- the Set tools ------------------------------------------------------------------- */

namespace {

const wchar_t kGroupForSet[] =
    L"The currently selected feature is a group. Groups can not be used with the 'Set' tools.";

int& settingsMode()
{
    return gSettings.dialog.feature.iSettingsMode;
}

// Appends the Set command to the end of the input queue instead of starting the tool directly. The
// command reads the mode when its turn comes, so a key-in must store the mode before calling this.
void queueSetTool()
{
    mdlInput_sendCommand(TOOLSSET_CMD_Set, L"", INPUTQ_EOQ, gSettings.appTaskId, true);
}

/* The selected features of the editor's list, in list order. */
std::vector<QXLIB_SYMBOLOGYFEATURE*> selectedFeatures()
{
    std::vector<QXLIB_SYMBOLOGYFEATURE*> out;
    RawItemHdr*                          box = fteDialog_getListBoxP();
    if (!box)
        return out;
    // The row starts at -1, before the first one, and each call moves it on to the next selected
    // row. A negative id or row ends the loop; rows without a feature are skipped.
    int row = -1;
    while (featureListBox_getNextSelectedId(box, nullptr, nullptr, &row) >= 0 && row >= 0)
        if (QXLIB_SYMBOLOGYFEATURE* f = featureListBox_getFeatureByRow(box, row))
            out.push_back(f);
    return out;
}

std::wstring pathOf(const QXLIB_SYMBOLOGYFEATURE* feature)
{
    TChar path[1024] = {};
    feature_buildFullPathName(path, feature, true, false);
    WChar wide[1024] = L"";
    // At most 1023 characters are converted, which leaves the last place of the buffer for the
    // terminating null.
    qxTChar_towcs(wide, path, 1023);
    return wide;
}

// Makes the selected feature's settings the active ones; the position of the data point does not
// matter. With no selection or a group it returns early and leaves the tool running, so the user
// can pick a feature and click again.
void activeFromFeaturePoint(DPoint3d*, int)
{
    QXLIB_SYMBOLOGYFEATURE* feature = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr);
    if (!feature)
        return;
    if (feature_isGroup(feature))
    {
        qxDialog_openMessageBox(MSGBOX_OK_97, L"The selected item is a group. Please select a feature.",
                                MSGBOX_ICON_INFORMATION);
        return;
    }
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    featureSettings_setActive(&feature->dialog, scale.UseScale, scale.ActiveScale);
    const std::wstring text = L"Active Settings set for '" + pathOf(feature) + L"'";
    mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Temporary, text.c_str(), nullptr, 0);
    mdlState_startDefaultCommand();
}

// Copies the active settings into each selected feature. Declining the question changes nothing
// and keeps the tool running, while a group among the selection is reported and skipped and the
// rest are still done.
void featureFromActivePoint(DPoint3d*, int)
{
    const std::vector<QXLIB_SYMBOLOGYFEATURE*> features = selectedFeatures();
    // Asks only for several features: with 3 selected the question names 3, with 1 the settings
    // are applied at once.
    if (features.size() > 1)
    {
        WChar text[128];
        std::swprintf(text, 128, L"Apply Active Settings to selected features (%d) ?", int(features.size()));
        if (qxDialog_openMessageBox(MSGBOX_OKCANCEL_13, text, MSGBOX_ICON_QUESTION) != ACTIONBUTTON_OK)
            return;
    }
    for (QXLIB_SYMBOLOGYFEATURE* feature : features)
    {
        if (feature_isGroup(feature))
        {
            TChar narrow[512] = {};
            // The name field is read by its size as well as by content, and 511 characters leave
            // room for the null in the 512 buffer.
            qxData_textFromCp1252Field(narrow, 511, feature->dialog.cNameA, sizeof feature->dialog.cNameA);
            WChar name[512] = L"";
            qxTChar_towcs(name, narrow, 511);
            const std::wstring text =
                std::wstring(L"The selected item '") + name + L"' is a group. Please select a feature.";
            qxDialog_openMessageBox(MSGBOX_OK_97, text.c_str(), MSGBOX_ICON_INFORMATION);
            continue;
        }
        featureTable_setModifiedByFeature(gSettings.tableList, feature, true);
        feature_getActiveSettings(feature, true, 0);
    }
    dialog_refreshAllFeatureListBoxes();
    mdlState_startDefaultCommand();
}

// Both element modes register the same function and differ here only in the message shown;
// toolsSet_elementAndFeature reads the mode again to tell them apart.
void startLocateTool(int commandMessage)
{
    toolsLocate_setLocateFuncP(toolsSet_elementAndFeature);
    mdlState_startModifyCommand(nullptr, locate_acceptFunc, nullptr, nullptr, nullptr, commandMessage, 100, false,
                                1);
}

/* Mode 2 for one feature: its settings from the element. */
void featureFromElement(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_ELEMENTSYMBOLOGY& read)
{
    featureTable_setModifiedByFeature(gSettings.tableList, feature, true);
    // toolsLocate_featureFromElement takes a pointer it may write through, so it gets a copy and
    // the caller's symbology stays unchanged.
    auto symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(read);
    auto made = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    toolsLocate_featureFromElement(made.get(), symbology.get());
    // The key-in has to be rebuilt before the branches below, because both copy it into the
    // feature.
    featureKeyin_getKeyinFromDialog(&made->dialog, made->dialog.cKeyinA);
    const bool autoNamed = (feature->iFlags & QXFEATURE_FLAG_AutoNamed) != 0;
    // With compatible types only the required settings and the key-in are taken over, so the
    // feature keeps its own type and checks. Otherwise the whole dialog record is replaced. In
    // both cases a name changes only if it was generated automatically.
    if (feature_typesAreCompatible(feature->dialog.iType, made->dialog.iType,
                                   gSettings.config.bCheckShapesAsLinear != 0))
    {
        feature->dialog.required = made->dialog.required;
        std::memcpy(feature->dialog.cKeyinA, made->dialog.cKeyinA, sizeof feature->dialog.cKeyinA);
        if (autoNamed)
            std::memcpy(feature->dialog.cNameA, made->dialog.cNameA, sizeof feature->dialog.cNameA);
        return;
    }
    /* the name is kept whole, whatever its length */
    char name[sizeof feature->dialog.cNameA];
    std::memcpy(name, feature->dialog.cNameA, sizeof name);
    feature->dialog = made->dialog;
    if (!autoNamed)
        std::memcpy(feature->dialog.cNameA, name, sizeof name);
}

} // namespace

// Starts the tool for the stored mode. It first stops a running conform, and without an open
// editor it falls back to the default command, since the tools work on the selection in the
// editor's list.
void cmd_quillmarsh_tools_set(const MSWChar*)
{
    conform_stop(false);
    if (!fteDialog_getDBP())
    {
        mdlState_startDefaultCommand();
        return;
    }
    int& mode = settingsMode();
    // The two modes that change features need the edit permission. The mode is a reference into
    // gSettings, so the fallback is stored and the tool settings synchronised at the end show it.
    if ((mode == TOOLSSET_MODE_FeatureFromActive || mode == TOOLSSET_MODE_FeatureFromElement) &&
        !tools_allowFeatureEdit())
        mode = TOOLSSET_MODE_ActiveFromFeature;
    // The two data-point tools start only with a selected feature; the locate tools start without
    // one, as their selection is read when an element is accepted.
    const bool selected = featureListBox_getSelectedFeature(fteDialog_getListBoxP(), nullptr) != nullptr;
    switch (mode)
    {
    case TOOLSSET_MODE_ActiveFromFeature:
        if (selected)
            mdlState_startPrimitive(activeFromFeaturePoint, nullptr, 23, 100);
        break;
    case TOOLSSET_MODE_FeatureFromActive:
        if (selected)
            mdlState_startPrimitive(featureFromActivePoint, nullptr, 25, 100);
        break;
    case TOOLSSET_MODE_FeatureFromElement:
        startLocateTool(16);
        break;
    case TOOLSSET_MODE_ElementFromFeature:
        startLocateTool(24);
        break;
    default:
        break;
    }
    // The locate logic is initialised before the search types are set, so that the supported types
    // are what the started tool searches for.
    mdlLocate_init();
    toolsLocate_setSearchType(gSettings.supportedElementTypes, QX_SUPPORTED_ELEMENT_TYPES, false, false);
    if (MSDialog* settings = mdlDialog_find(DIALOGID_ToolSettings, nullptr))
        mdlDialog_itemsSynch(settings);
}

void cmd_quillmarsh_tools_set_activefromfeature(const MSWChar*)
{
    settingsMode() = TOOLSSET_MODE_ActiveFromFeature;
    queueSetTool();
}

void cmd_quillmarsh_tools_set_featurefromactive(const MSWChar*)
{
    settingsMode() = TOOLSSET_MODE_FeatureFromActive;
    queueSetTool();
}

void cmd_quillmarsh_tools_set_featurefromelement(const MSWChar*)
{
    settingsMode() = TOOLSSET_MODE_FeatureFromElement;
    queueSetTool();
}

void cmd_quillmarsh_tools_set_elementfromfeature(const MSWChar*)
{
    // This mode is not subject to the edit permission test, because it changes elements and leaves
    // the features as they are.
    settingsMode() = TOOLSSET_MODE_ElementFromFeature;
    queueSetTool();
}

// Handles one accepted element according to the mode, using the features selected in the list and
// ignoring the feature passed in. Returns 0 to go on, also for an element that is unreadable,
// unsupported or not selectable, and QX_ERROR after a refusal, a group that cannot be applied or a
// user abort.
int toolsSet_elementAndFeature(QXLIB_SYMBOLOGYFEATURE*, UInt32 filePos, DgnModelRefP model, bool single)
{
    // Stays on for the whole function, so every return below has to switch it off first.
    mdlSystem_extendedAbortEnable(true);
    MSElement el;
    if (!filePos || mdlElement_read(&el, model, filePos) != SUCCESS ||
        !qxSymb_elmIsSupported(&el, false, filePos, model, false) || !comSymb_elmIsSelectable(&el))
    {
        mdlSystem_extendedAbortEnable(false);
        return 0;
    }
    const int                                  mode = settingsMode();
    const std::vector<QXLIB_SYMBOLOGYFEATURE*> features = selectedFeatures();
    // One question covers all the features and comes before any is changed, so declining leaves
    // them all as they were.
    if (mode == TOOLSSET_MODE_FeatureFromElement && features.size() >= 2)
    {
        WChar text[128];
        std::swprintf(text, 128, L"Apply element symbology to (%d) selected features ?", int(features.size()));
        if (qxDialog_openMessageBox(MSGBOX_OKCANCEL_13, text, MSGBOX_ICON_QUESTION) != ACTIONBUTTON_OK)
        {
            dialog_noListBoxRow(nullptr);
            mdlSystem_extendedAbortEnable(false);
            return QX_ERROR;
        }
    }
    /* read once; each feature works on its own copy */
    auto            read = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>();
    MSElementDescr* dscr = nullptr;
    if (mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) && dscr)
    {
        qxSymb_readFromElement(dscr, &dscr->el, filePos, model, read.get());
        mdlElmdscr_freeAll(&dscr);
    }
    int status = 0;
    for (QXLIB_SYMBOLOGYFEATURE* feature : features)
    {
        auto symbology = std::make_unique<QXLIB_ELEMENTSYMBOLOGY>(*read);
        auto settings = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(feature->dialog);
        if (feature_isGroup(feature))
        {
            qxDialog_openMessageBox(MSGBOX_OK_97, kGroupForSet, MSGBOX_ICON_INFORMATION);
            // When features are being filled, a group is skipped and the others go on. When an
            // element is being written, a group ends the loop with an error, even if a usable
            // feature follows it.
            if (mode == TOOLSSET_MODE_FeatureFromElement)
                continue;
            dialog_refreshAllFeatureListBoxes();
            status = QX_ERROR;
            break;
        }
        if (mode == TOOLSSET_MODE_FeatureFromElement)
        {
            featureFromElement(feature, *symbology);
            continue;
        }
        const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
        bool  processed = false;
        UInt8 result = 0;
        // The feature and symbology passed are local copies. With single off the write is not
        // interactive and option is 1, so the writer's own warning stays silent.
        toolsSet_setElementByFeature(settings.get(), symbology.get(), scale.UseScale, scale.ActiveScale, nullptr,
                                     filePos, mdlElement_getID(&el), nullptr, nullptr, single,
                                     gSettings.dialog.conform.scanType.iFixRangesMode, &processed, 0, nullptr,
                                     single ? 0 : 1, &result);
        // Makes up for the warning suppressed in a non-interactive write, but not when result says
        // that the user cancelled.
        if (!single && !processed && !result)
            qxDialog_openMessageBox(MSGBOX_OK_97,
                                    L"Some elements could not be changed. Try each element individually to "
                                    L"determine what the problem is.",
                                    MSGBOX_ICON_WARNING);
        break;   /* an element takes one feature */
    }
    // Skipped after a group error, whose branch has already refreshed the lists. An abort
    // confirmed here becomes QX_ERROR, though the changes made so far remain.
    if (status == 0)
    {
        dialog_refreshAllFeatureListBoxes();
        if (mainUtility_handleUserAbort(TEXT("Abort processing?"), true))
            status = QX_ERROR;
    }
    mdlSystem_extendedAbortEnable(false);
    return status;
}
