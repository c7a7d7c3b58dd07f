/* Writing a feature onto an element descriptor through the element-symbology writer. */
#include "toolsSet.h"
#include <cstring>
#include "comSymbWrite.h"
#include "featureElmTypes.h"
#include "featureSymbField.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "qxDialogMsgBox.h"
#include "qxLevel.h"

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
            qxDialog_openMessageBox(-97,
                                    L"WARNING: The element could not be rewritten. Please ensure that the active "
                                    L"design file is not opened as read-only.",
                                    MSGBOX_ICON_WARNING);
    }
    else if (request.bWritten)
    {
        if (feature->checks.iLevel)
        {
            SYMB_FIELD_WIDE_VAR(name, feature->required.cLevelNameA);
            unsigned id = 0;
            if (qxLevel_getIdFromNameExt(&id, name.s, model, nullptr, true, true) == QX_SUCCESS)
                qxLevel_setLevelDisplayed(model, gSettings.dialog.conform.iWindow, id, true);
        }
        if (done)
            *done = true;
    }
    if (applyDrawingScale)
        feature->required = saved;
    return status;
}
