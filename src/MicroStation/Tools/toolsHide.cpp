/* The Conform dialog's hide mode, and hiding the features that the drawing does not use. */
#include "toolsHide.h"
#include <cstdio>
#include <memory>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "featureCreate.h"
#include "featureElmTypes.h"
#include "mdlModelRef.h"
#include "mdlOutput.h"
#include "mdlSelect.h"
#include "mdlView.h"
#include "qxDialogMsgBox.h"
#include "scan.h"
#include "toolsDialog.h"
#include "toolsDisplay.h"
#include "toolsSelect.h"
#include "toolsToolbox.h"
#include "dialog.h"
#include "dialogListBox.h"
#include "featureForest.h"
#include "featureRecord.h"
#include "featureTables.h"
#include "mainSettings.h"

// Keeps two display choices in step with what is on screen: hiding unused features in the feature
// lists, and the Conform dialog's hide mode in a view. The first works through marks on the
// forest's records, which are cleared and, when hiding is on, set again before the lists are
// refilled. The second scans for matching elements into the selection set, hands that to the
// display set and sets the view flag for it. Both keep their state in gSettings, which is changed
// before anything is redrawn.
static int clearNotFound(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    featureFunc_setNotFound(feature, false);
    return 0;
}

/* Whether the Tools dialog or the editor or a Drafting dialog shows a feature list. */
static bool anyFeatureList()
{
    return toolsDialog_getListBoxP() || dialog_getFTEorDraftListBox(nullptr);
}

/* The Tools dialog's list and its hide toggle, which a key-in may have changed. */
static void refreshToolsDialog()
{
    // The lists may be shown by another dialog while the Tools dialog is closed; then there is
    // nothing to refresh here.
    if (MSDialog* db = toolsDialog_getDialogP())
    {
        toolsDialog_refreshListBox();
        mdlDialog_itemsSynch(db);
    }
}

int toolsHide_unusedOff()
{
    // Stored before the check for a list, so the choice holds even when no dialog shows one and
    // the call returns early.
    gSettings.dialog.tools.display.HideUnusedFeatures = 0;
    if (!anyFeatureList())
        return QX_SUCCESS;
    featureTable_modifyFeatureList(gSettings.featureForest, clearNotFound, nullptr);
    refreshToolsDialog();
    return dialog_refreshAllFeatureListBoxes();
}

int toolsHide_unusedOn()
{
    gSettings.dialog.tools.display.HideUnusedFeatures = 1;
    if (!anyFeatureList())
        return QX_SUCCESS;
    // Marks from an earlier pass go first, so that the check on the next line starts from a clean
    // forest and a feature that has come into use is not left hidden.
    featureTable_modifyFeatureList(gSettings.featureForest, clearNotFound, nullptr);
    featureTable_modifyFeatureList(gSettings.featureForest, featureFunc_checkNotFound, nullptr);
    refreshToolsDialog();
    // The refresh status is dropped here, whereas toolsHide_unusedOff returns it.
    dialog_refreshAllFeatureListBoxes();
    return QX_SUCCESS;
}

int toolsHide_showMatchingFeatures(QXLIB_SYMBOLOGYFEATURE* feature, DgnModelRefP model, bool allowRanges, int view)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    Int32                              components = 0;
    // The request carries the address of components, through which the scan's callback reports
    // what cannot be shown, so both must live until the scan returns.
    ToolsSelectMatchingS               request{true, &components};
    scan_processMatchingFeatures(feature, model, nullptr, conform.iClipFence != 0,
                                 gSettings.dialog.report.iClipReference != 0, false, allowRanges, 0, 0, nullptr,
                                 tools_selectMatchingElement, nullptr, false, &request);
    if (components > 0)
    {
        wchar_t brief[128];
        if (components == 1)
            std::swprintf(brief, 128, L"One component element cannot be displayed by Quillmarsh");
        else
            std::swprintf(brief, 128, L"%d component elements cannot be displayed by Quillmarsh", int(components));
        mdlOutput_messageCenter(OUTPUTMESSAGE_PRIORITY_Warning, brief,
                                L"Some elements selected to display are components of complex elements (such as text "
                                L"nodes and cells). These elements are not currently supported by Display Sets and "
                                L"are therefore not shown.",
                                OUTPUTMESSAGE_ALERT_Balloon);
    }
    // The display set takes its content from the selection set, so the selection may be freed only
    // after this call.
    mdlDisplaySet_addSelectionSet();
    if (!conform.bSelect)
        mdlSelect_freeAll();
    ViewFlags flags;
    // The flags are read first so that only the display-set bit changes. If the view's flags
    // cannot be read, the view is left as it is and the result is still QX_SUCCESS.
    if (mdlView_getFlags(&flags, view) == SUCCESS)
    {
        flags.words[0] |= TOOLSDISPLAY_VIEWFLAG_DISPLAYSET;
        mdlView_setFlags(&flags, view);
    }
    return QX_SUCCESS;
}

int toolsHide_toggle()
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    conform.iHideMode = conform.iHideMode ? 0 : 1;
    // The box only informs; the mode has already been flipped and the work goes on.
    if (toolsDisplay_checkForPellowin(true) == QX_ERROR)
        qxDialog_openMessageBox(MSGBOX_OK_119, TOOLSTOOLBOX_PELLOWIN_WARNING, MSGBOX_ICON_WARNING);

    auto feature = std::make_unique<QXLIB_SYMBOLOGYFEATURE>();
    featureDefine_featureFromSymbology(feature.get(), &conform.elementSymbology);
    // The scale is applied to the new feature's own symbology, so conform.elementSymbology stays
    // as read and a second toggle does not scale it twice.
    const DICTIONARY_SETTINGS_DRAWINGSCALE& scale = gSettings.dialog.tools.drawingScale;
    if (scale.UseScale)
        qxSymb_applyDrawingScale(&feature->dialog.required, scale.ActiveScale, false,
                                 conform.chooseCell.iApplyDrawingScale != 0, false);
    if (conform.iHideMode)
    {
        // The previous display set is emptied first, because the matches are added to it and older
        // ones would otherwise stay in view.
        toolsDisplay_clearDisplaySet(conform.iWindow, true, true);
        toolsHide_showMatchingFeatures(feature.get(), mdlModelRef_getActive(),
                                       gSettings.dialog.feature.scanType.iAllowRanges != 0, conform.iWindow);
        mdlView_updateSingle(conform.iWindow);
    }
    else
        toolsDisplay_clearDisplaySet(conform.iWindow, false, true);

    // Without an unmatched file position there is no element to show again, and only the dialog is
    // refreshed.
    const ConformPositionS& pos = gSettings.conformRun.position;
    if (pos.unmatchedFilePos)
        conform_showUnmatched(pos.unmatchedElementId, pos.unmatchedModel, &conform.elementSymbology,
                              conform.iZoomMode != 0, conform.dZoomFactor, conform.dMinimumRange, conform.iWindow,
                              conform.bSelect, conform.bHighlight, -1, &conform.iTimerHandle, pos.headerFilePos,
                              CONFORMDIALOG_ID);
    conformDialog_updateDialog();
    return QX_SUCCESS;
}

int toolsHide_clearHideMode(int, int flag)
{
    if (flag == 0)
        toolsDisplay_resetDisplay(false, true);
    return QX_SUCCESS;
}

void cmd_quillmarsh_conform_hide(const MSWChar*)
{
    toolsHide_toggle();
}
