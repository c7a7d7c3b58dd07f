/*
 * Selects or deselects the elements of the active model that match the features picked in a list
 * box. One scan and one match context serve the whole run, and the context is set anew before each
 * feature. The scan position lives in the global conformRun settings, so two searches cannot run
 * side by side. Features inside a group are reached through a variadic callback, which finds the
 * context through a file-wide pointer.
 */
#include "fteFind.h"
#include "conformFind.h"
#include "featureElmTypes.h"
#include "featureForest.h"
#include "featureListBox.h"
#include "featureRecord.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "qxClip.h"
#include "qxConformContext.h"
#include "qxScan.h"
#include "qxSelect.h"
#include "scan.h"
#include "toolsServices.h"

namespace {

/* The search a list-box find is running: one scan, one context, set again for each feature. */
struct FteFindSearch
{
    // The scan is created with the address of this member, so the object must stay where it is for
    // as long as the scan exists.
    ConformGetNextErrorS context{};
    DgnModelRefP         model = nullptr;
    ScanCriteria*        scan = nullptr;
    bool                 useRanges = false;
};
// Set only while fte_findAndSelectByListBox runs; it points to a local variable of that function
// and must be null again before it returns.
FteFindSearch* s_fteFindSearch = nullptr;

// Points the context at another feature and puts the scan back to the start. Without the reset, a
// feature would be searched only from where the previous one stopped.
void fteFindSetContext(FteFindSearch& search, QXLIB_SYMBOLOGYFEATURE* feature)
{
    ConformPositionS& pos = gSettings.conformRun.position;
    conformFind_setActiveSearchParams(&search.context, search.model, feature, nullptr, &pos.resumeFilePos,
                                      gSettings.conformRun.endFilePos, &pos.unmatchedFilePos, 0, 0, search.useRanges,
                                      true, false, false, false, false, false, comSymb_getGlobalErrorUors(),
                                      tools_getErrorScale(search.model));
    /* the scan is shared by every feature: each one starts at the first graphic element */
    pos.resumeFilePos = search.context.firstGraphicPos;
    mdlScanCriteria_setStartFilePos(search.scan, search.context.firstGraphicPos);
}

} // namespace

// Goes on from the current scan position, so the context has to be set for this feature
// beforehand. Finding no element is a success; only an abort gives QX_ERROR.
int fte_findAndSelectOneFeature(QXLIB_SYMBOLOGYFEATURE* feature, ScanCriteria* scan, DgnModelRefP model, bool,
                                bool select)
{
    if (!feature || !scan)
        return QX_ERROR;
    ConformPositionS& pos = gSettings.conformRun.position;
    while (conformFind_elmByFeature(scan, &pos.resumeFilePos, model) == BUFF_FULL)
    {
        // Despite its name, this position is used as that of the element just found. It is copied
        // before any other call can change it.
        const UInt32    at = pos.unmatchedFilePos;
        MSElementDescr* element = nullptr;
        if (!mdlElmdscr_read(&element, at, model, 0, nullptr) || !element)
            continue;
        const bool selected = mdlSelect_isElementSelected(at, model);
        // Acts only if the state has to change: an element already selected is not added twice,
        // and one that is not selected is not removed.
        if (selected && !select)
            qxSelect_removeElement(at, model, true);
        else if (!selected && select)
            qxSelect_addElement(at, model, true);
        mdlElmdscr_freeAll(&element);
    }
    return conformFind_aborted() ? QX_ERROR : QX_SUCCESS;
}

int fte_findAndSelectOneFeatureVAList(QXLIB_SYMBOLOGYFEATURE* feature, va_list args)
{
    if (!feature)
        return QX_ERROR;
    va_list own;
    // Reading from a copy leaves the caller's list at its start, so it can be passed on again for
    // the next feature.
    va_copy(own, args);
    // Type and order must match the arguments given in fte_findAndSelectByListBox: scan, model,
    // then two ints. Bools travel as int through a variadic call.
    ScanCriteria* scan = va_arg(own, ScanCriteria*);
    DgnModelRefP  model = va_arg(own, DgnModelRefP);
    const bool    useRanges = va_arg(own, int) != 0;
    const bool    select = va_arg(own, int) != 0;
    va_end(own);
    if (!scan)
        return QX_ERROR;
    /* a group has no elements of its own: the walk reaches its features */
    if (feature_isGroup(feature))
        return QX_SUCCESS;
    // Only the running search's own scan gets its context set here; with another scan the caller
    // must have prepared it.
    if (s_fteFindSearch && s_fteFindSearch->scan == scan)
        fteFindSetContext(*s_fteFindSearch, feature);
    return fte_findAndSelectOneFeature(feature, scan, model, useRanges, select);
}

int fte_findAndSelectOneFeatureV(QXLIB_SYMBOLOGYFEATURE* feature, ...)
{
    if (!feature)
        return QX_ERROR;
    va_list args;
    va_start(args, feature);
    const int status = fte_findAndSelectOneFeatureVAList(feature, args);
    va_end(args);
    return status;
}

int fte_findAndSelectByListBox(RawItemHdr* listBox, bool useRanges, bool select)
{
    DgnModelRefP model = mdlModelRef_getActive();
    if (!listBox || !model)
        return QX_ERROR;
    ConformPositionS& pos = gSettings.conformRun.position;
    pos.resumeFilePos = 0;
    // A separate variable, because its address is passed and model is still needed unchanged.
    DgnModelRefP endModel = model;
    gSettings.conformRun.endFilePos = mdlElement_getFilePos(FILEPOS_EOF, &endModel);

    FteFindSearch search;
    search.model = model;
    search.useRanges = useRanges;
    search.scan = qxScan_createScanElmDSPIterator(model, nullptr, nullptr, nullptr, nullptr, 0, nullptr,
                                                  QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), false,
                                                  conformFind_scanCallbackFunc, &search.context);
    if (!search.scan)
        return QX_ERROR;
    scan_setAllElementsExceptRaster(search.scan);
    s_fteFindSearch = &search;

    bool aborted = false, stopped = false;
    for (int row = -1; !stopped;)
    {
        const int before = row;
        const int id = featureListBox_getNextSelectedId(listBox, nullptr, nullptr, &row);
        // A row that has not moved, or a negative id with a negative row, ends the loop. A
        // negative id on a valid row is only skipped, like an id the forest does not know.
        if (row == before || (id < 0 && row < 0))
            break;
        QXLIB_SYMBOLOGYFEATURE* feature = id >= 0 ? feature_getById(gSettings.featureForest, id) : nullptr;
        if (!feature)
            continue;
        if (feature_isGroup(feature))
        {
            /* an abort inside a group ends the whole search */
            stopped = feature->pFirstChild &&
                      featureTable_modifyFeatureListV(fte_findAndSelectOneFeatureVAList, feature->pFirstChild,
                                                      search.scan, model, int(useRanges), int(select)) != nullptr;
            aborted = aborted || stopped;
        }
        else
        {
            /* an abort ends only this feature's search */
            fteFindSetContext(search, feature);
            if (fte_findAndSelectOneFeature(feature, search.scan, model, useRanges, select) != QX_SUCCESS)
                aborted = true;
        }
    }

    // Cleared before the scan and the local search go away, so that later calls find no stale
    // context.
    s_fteFindSearch = nullptr;
    qxScan_destroyScanItem(&search.scan);
    search.context.fenceClip = nullptr;
    qxClip_freeClipArray(&search.context.clipArray);
    return aborted ? QX_ERROR : QX_SUCCESS;
}
