#include "toolsDisplay.h"
#include "conformDialog.h"
#include "mainSettings.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "mdlView.h"
#include "qxElm.h"

double toolsDisplay_getZoomFactor(double percentage)
{
    return percentage > 0 ? 100.0 / percentage - 1.0 : 1.0;
}

void toolsDisplay_clearDisplaySet(int view, bool freeSelection, bool update)
{
    if (freeSelection)
        mdlSelect_freeAll();
    if (!mdlModelRef_getActive())
        return;
    mdlDisplaySet_clear();
    ViewFlags flags;
    if (mdlView_getFlags(&flags, view) == SUCCESS)
    {
        flags.words[0] &= ~UInt32(TOOLSDISPLAY_VIEWFLAG_DISPLAYSET);
        mdlView_setFlags(&flags, view);
    }
    if (update)
        mdlView_updateSingle(gSettings.dialog.conform.iWindow);
}

int toolsDisplay_cancelTimer(int* timerHandle, UInt64 elementId, DgnModelRefP model)
{
    if (timerHandle && *timerHandle > 0)
    {
        mdlSystem_cancelTimer(*timerHandle);
        *timerHandle = 0;
    }
    if (!elementId || !model)
        return QX_SUCCESS;
    UInt32 filePos = 0;
    if (qxElm_getFilePosFromElmIDAndModel(&filePos, elementId, model) != QX_SUCCESS || !filePos)
        return QX_SUCCESS;
    MSElementDescr* dscr = nullptr;
    if (mdlElmdscr_read(&dscr, filePos, model, 0, nullptr) && dscr)
    {
        // the flash may have left it highlighted
        mdlElmdscr_display(dscr, model, DRAW_MODE_Normal);
        mdlElmdscr_freeAll(&dscr);
    }
    return QX_SUCCESS;
}

void toolsDisplay_resetDisplay(bool freeSelection, bool update)
{
    gSettings.dialog.conform.iHideMode = 0;
    toolsDisplay_clearDisplaySet(gSettings.dialog.conform.iWindow, freeSelection, update);
    /* a refresh already under way ignores this call */
    conformDialog_updateDialog();
}
