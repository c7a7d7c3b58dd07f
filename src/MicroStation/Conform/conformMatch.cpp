/* The match key-in of the Conform dialog. */
#include "conformMatch.h"
#include <string>
#include "comSymbRead.h"
#include "conformDialog.h"
#include "featureElmTypes.h"
#include "featureRecord.h"
#include "featureTypes.h"
#include "flatList.h"
#include "mainSettings.h"
#include "mdlElmdscr.h"
#include "mdlListModel.h"
#include "mdlLocate.h"
#include "qxDialogMsgBox.h"
#include "qxTChar.h"
#include "toolsServices.h"

namespace conformmatch {

/* The row whose first cell holds the candidate id, or -1. */
int rowOfCandidate(ListModel* listModel, Int32 id)
{
    // A null model ends the loop before its first call, so it gives -1 just as an unknown id does.
    for (int i = 0; listModel && i < mdlListModel_getRowCount(listModel); ++i)
    {
        Int32 info = 0;
        ListCell* cell = mdlListRow_getCellAtIndex(mdlListModel_getRowAtIndex(listModel, i), 0);
        if (cell && mdlListCell_getInfoField(cell, 0, &info) == SUCCESS && info == id)
            return i;
    }
    return -1;
}

} // namespace conformmatch

// A feature that is no candidate and one of an incompatible type get the same message. A return of
// 0 does not prove a selection: it is also given when the matches list cannot be reached or holds
// no row for the candidate. Null arguments give QX_ERROR without a message.
int conformDialog_selectMatchingFeature(QXLIB_LINKEDLISTNODE* candidates, const QXLIB_SYMBOLOGYFEATURE* feature,
                                        const QXLIB_ELEMENTSYMBOLOGY* located,
                                        const QXLIB_ELEMENTSYMBOLOGY* unmatched, bool shapesAsLinear)
{
    if (!feature || !located || !unmatched)
        return QX_ERROR;
    const int locatedType = feature_getFeatureType(located->iElementType, located->bOpen != 0);
    const int unmatchedType = feature_getFeatureType(unmatched->iElementType, unmatched->bOpen != 0);
    QXLIB_FLATFEATURE* member = flatList_getMemberById(candidates, feature->iId);
    if (!member || !feature_typesAreCompatible(locatedType, unmatchedType, shapesAsLinear))
    {
        const TChar* name = feature_getFeatureTypeName(unmatchedType);
        // The limit of 63 leaves the last of the 64 zeroed characters as terminator.
        WChar typeName[64] = L"";
        qxTChar_towcs(typeName, name ? name : TEXT(""), 63);
        const std::wstring text = L"The chosen feature must be a " + std::wstring(typeName) + L" feature.";
        qxDialog_openMessageBox(-97, text.c_str(), MSGBOX_ICON_WARNING);
        return QX_ERROR;
    }
    DialogItem* item = nullptr;
    ListModel*  listModel = nullptr;
    if (conformDialog_getMatchesPtrs(nullptr, &item, &listModel) != QX_SUCCESS)
        return 0;
    const int row = conformmatch::rowOfCandidate(listModel, member->iId);
    if (row < 0)
        return 0;
    RawItemHdr* raw = item->rawItemP;
    const int   rows = mdlListModel_getRowCount(listModel);
    const int   lastColumn = mdlListModel_getColumnCount(listModel) - 1;
    // The old selection is cleared first, so that just the one row ends up selected. Row and
    // column ends are inclusive, hence the counts less one.
    mdlDialog_listBoxSelectCells(raw, 0, rows - 1, 0, lastColumn, false, false);
    mdlDialog_listBoxSelectCells(raw, row, row, 0, lastColumn, true, true);
    mdlDialog_listBoxSetTopRow(raw, row);
    return 0;
}

// Read, support test, selectable test, symbology and feature search run in that order, and the
// first failure ends the chain. Of these steps only a failed search shows a message; the others
// just leave QX_ERROR.
int conformDialog_matchLocatedElement(QXLIB_SYMBOLOGYFEATURE* root, QXLIB_LINKEDLISTNODE* candidates, UInt32 filePos,
                                      DgnModelRefP model)
{
    int             status = QX_ERROR;
    MSElementDescr* dscr = nullptr;
    // The later tests use dscr->el, so they rely on && to skip them when nothing was read.
    if (mdlElmdscr_read(&dscr, filePos, model, false, nullptr) && qxSymb_elmIsSupported(&dscr->el, true, filePos, model, false) &&
        comSymb_elmIsSelectable(&dscr->el))
    {
        QXLIB_ELEMENTSYMBOLOGY symbology{};
        if (qxSymb_readFromElement(dscr, &dscr->el, filePos, model, &symbology) == QX_SUCCESS)
        {
            DICTIONARY_SETTINGS_DIALOG& d = gSettings.dialog;
            // The feature settings take over the Conform dialog's choice before the search, so
            // they agree with the value passed to it.
            d.feature.scanType.iAllowRanges = d.conform.scanType.iAllowRanges;
            const QXLIB_SYMBOLOGYFEATURE* match =
                comSymb_findMatchingFeatureAtScale(root, &symbology, d.conform.scanType.iAllowRanges != 0,
                                                   comSymb_getGlobalErrorUors(), tools_getErrorScale(model), model);
            if (match)
                status = conformDialog_selectMatchingFeature(candidates, match, &symbology, &d.conform.elementSymbology,
                                                             gSettings.config.bCheckShapesAsLinear != 0);
            else
                qxDialog_openMessageBox(-97, L"This element does not match any entries in the loaded Feature Tables.",
                                        MSGBOX_ICON_WARNING);
        }
    }
    // Failures come through here too, so the descriptor is freed and the locate restarted whatever
    // the outcome.
    mdlElmdscr_freeAll(&dscr);
    mdlLocate_restart(false);
    return status;
}

// Point and view are not used: the element is the locate's current one. Without one, the function
// returns and does not restart the locate itself. The status of the match is dropped, as its
// messages have already told the user.
void conformDialog_matchCallback(DPoint3d*, int)
{
    UInt32       filePos = 0;
    DgnModelRefP model = nullptr;
    if (mdlLocate_getCurrElement(&filePos, &model) != SUCCESS)
        return;
    conformDialog_matchLocatedElement(gSettings.featureForest, gSettings.conformRun.candidateList, filePos, model);
}
