/* Writing a feature onto an element, in the model or as a descriptor, through the
   element-symbology writers. */
#include "toolsSet.h"
#include <cstring>
#include <memory>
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

const wchar_t kNotRewritten[] = L"WARNING: The element could not be rewritten. Please ensure that the active "
                                L"design file is not opened as read-only.";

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
    if (feature->required.iAnnotationScaleOn == 1)
    {
        if (hasScale)
            return pos;
        return msapiCell_setAnnotationScale(
            ref, model, 1, qxDgnFile_getAnnotationScale(model, !gSettings.config.bDrawingScaleAnnoLock));
    }
    if (!hasScale)
        return pos;
    const UInt32 now = msapiCell_deleteAnnotationScale(ref, model);
    return now == UInt32(QX_ERROR) ? pos : now;
}

} // namespace

UInt32 toolsSet_setElementByFeature(QXLIB_SYMBOLOGYDIALOG* feature, QXLIB_ELEMENTSYMBOLOGY* element,
                                    bool applyDrawingScale, double scale, UInt32* position, UInt32 filePos,
                                    UInt64 elementId, UInt32* newPos, UInt32* secondPos, bool interactive,
                                    int fixRangesMode, bool* processed, UInt8 noLevelCreation, UInt8* inOut,
                                    UInt8 option, UInt8* result)
{
    if (!feature || !element)
        return 0;
    ConformPositionS& state = gSettings.conformRun.position;
    const ConformPositionS saved = state;
    UInt32 localNew = 0, localSecond = 0;
    if (!newPos)
        newPos = &localNew;
    if (!secondPos)
        secondPos = &localSecond;

    /* the caller's feature is never scaled: the writer gets a scaled copy */
    auto copy = std::make_unique<QXLIB_SYMBOLOGYDIALOG>(*feature);
    if (applyDrawingScale)
        qxSymb_applyDrawingScale(&copy->required, scale, true, copy->checks.iAnnotationCell != 0, true);

    QXLIB_SYMBOLOGYWRITE request;
    std::memset(&request, 0, sizeof request);
    request.pFeature = copy.get();
    request.pElementSymbology = element;
    request.iFilePos = filePos;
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
        if (qxElm_getComplexFlag(&el))
        {
            const UInt32    header = mdlElement_getHeaderFilePos(filePos, model);
            MSElementDescr* dscr = nullptr;
            UInt32          after = 0;
            if (header && mdlElmdscr_read(&dscr, header, model, 0, &after) && dscr)
            {
                complexWriter = true;
                ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_COMPLEXCHANGED];
                state.headerFilePos = header;
                state.resumeFilePos = after;
                /* the conform writer finds the component by the symbology it had */
                QXLIB_ELEMENTSYMBOLOGY& searched = gSettings.dialog.conform.elementSymbology;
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
        if (!complexWriter)
            written = UInt32(mdlModify_elementSingle(model, filePos, MODIFY_ORIG, MODIFY_REQUEST_ONLYONE,
                                                     qxSymb_writeToElement, &request, 0));
        if (result)
            *result = request.bCancelled;
        if (!written)
            request.bWritten = 0;
        if (interactive && !request.bWritten && !request.bCancelled && !request.bMessageShown)
            qxDialog_openMessageBox(-97, kNotRewritten, MSGBOX_ICON_WARNING);
        else if (request.bWritten)
        {
            if (copy->iType == QXFEATURE_TYPE_Cell && copy->checks.iAnnotationScale && !noLevelCreation)
                written = settleAnnotationScale(written, model, copy.get());
            if (!complexWriter)
                ++gSettings.dialog.tools.scanStats.counts[SCAN_STAT_CHANGED];
            if (written != filePos)
            {
                *newPos = written;
                if (position && *secondPos)
                    *position = *secondPos;
            }
            MSElement check;
            if (*newPos && mdlElement_read(&check, model, *newPos) == SUCCESS)
                conform_validateWrittenElm(&check, *newPos);
            if (processed)
                *processed = true;
            showLevel(copy.get(), model);
        }
    }
    state = saved;
    if (inOut)
        *inOut = request.bCellChosen;
    return request.bWritten ? written : 0;
}

int toolsSet_setElmdscrByFeature(MSElementDescr** descr, UInt64, DgnModelRefP model, QXLIB_SYMBOLOGYDIALOG* feature,
                                 QXLIB_ELEMENTSYMBOLOGY* element, bool applyDrawingScale, double scale, bool interactive,
                                 int fixRangesMode, bool* done, UInt8 noLevelCreation, UInt8* inOut)
{
    if (!descr || !*descr || !feature || !element)
        return ERROR;
    /* the caller's feature is scaled only while it is written */
    QXLIB_ELEMENTSYMBOLOGY saved;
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
