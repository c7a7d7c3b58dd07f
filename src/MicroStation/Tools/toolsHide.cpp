/* Hiding the features that the drawing does not use. */
#include "toolsHide.h"
#include <cstdint>
#include "dialogListBox.h"
#include "draftDialogAccess.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "fteDialogAccess.h"
#include "mainSettings.h"

static int clearNotFound(QXLIB_SYMBOLOGYFEATURE* feature, void*)
{
    featureFunc_setNotFound(feature, false);
    return 0;
}

static int firstFailure(int status, int next)
{
    return status != QX_SUCCESS ? status : next;
}

/* every open Drafting dialog's list, with that dialog's own filters */
static int refreshDraftLists()
{
    int status = QX_SUCCESS;
    for (int i = 0; i < DRAFT_DIALOG_SLOTS; ++i)
    {
        auto* db = reinterpret_cast<MSDialog*>(static_cast<uintptr_t>(gSettings.dialog.draft.dialog[i].runDialog));
        if (!db || !mdlWindow_isValid(db))
            continue;
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0);
        if (!item)
            continue;
        status = firstFailure(status, dialog_refreshFeatureListBox(
                                          item->rawItemP, gSettings.featureForest, FEATURELIST_MODE_Draft,
                                          *draftDialog_getFlagFilterP(i), *draftDialog_getFeatureTypeMaskP(i),
                                          draftDialog_getFilterString(i), draftDialog_getFilterMode(i), false, true,
                                          false, false));
    }
    return status;
}

int toolsHide_unusedOff()
{
    gSettings.dialog.tools.display.HideUnusedFeatures = 0;
    if (!dialog_getFTEorDraftListBox(nullptr))
        return QX_SUCCESS;
    featureTable_modifyFeatureList(gSettings.featureForest, clearNotFound, nullptr);
    int status = QX_SUCCESS;
    if (RawItemHdr* editor = fteDialog_getListBoxP())
    {
        const DICTIONARY_SETTINGS_FTE_FILTER& filter = gSettings.dialog.fte.filter;
        status = dialog_refreshFeatureListBox(editor, gSettings.featureForest, FEATURELIST_MODE_Editor,
                                              FEATURELIST_MASK_ALL, FEATURELIST_MASK_ALL, filter.cStringFilterA,
                                              filter.iFilterType, true, true, true, true);
    }
    return firstFailure(status, refreshDraftLists());
}
