#include "newHisto.h"
#include "comConfig.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlDialog.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxDialogWindows.h"
#include "qxElm.h"
#include "qxScan.h"

void newHisto_closeDialog()
{
    qxDialog_close(NEWHISTO_DIALOGID);
}

int newHisto_draw(MSDialog*, int, int*, int*, int)
{
    mainUtility_logNotAvailable(TEXT("newHisto_draw"));
    return QX_ERROR;
}

/* ---- selecting by scan period ------------------------------------------------------------ */

#define HISTO_TICKS_PER_SECOND  60
#define HISTO_QUESTION_SECONDS  22
#define HISTO_ELEMENT_INFO_BOX  (-79)   /* the host's element information box */

namespace {

struct PeriodBounds
{
    double start1 = 0, end1 = 0, start2 = 0, end2 = 0;
    bool   joined = false;
};

bool isInside(const PeriodBounds& bounds, double modified)
{
    const DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    return qxDgnFile_isWithinScanPeriod(modified, bounds.start1, bounds.end1, bounds.start2, bounds.end2,
                                        period.bActiveDate2, bounds.joined, period.iOperator, period.iOrSelector);
}

/* Asked once, after the time has passed: false when the user does not want to go on. */
bool keepGoing(UInt32 startTicks, unsigned percent, bool* asked)
{
    if (*asked || mdlSystem_getTicks() - startTicks <= HISTO_QUESTION_SECONDS * HISTO_TICKS_PER_SECOND)
        return true;
    *asked = true;
    return qxDialog_openMessageBoxV(MSGBOX_OKCANCEL_112, MSGBOX_ICON_QUESTION,
                                    L"%ld seconds have elapsed and the selection process is %d%% complete.\n\n"
                                    L"Do you wish to continue?",
                                    long(HISTO_QUESTION_SECONDS), int(percent)) == ACTIONBUTTON_OK;
}

} // namespace

void newHisto_selectWithinScanPeriod(bool select, bool inside)
{
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    if (!period.bActiveDate1)
        return;
    DgnModelRefP model = mdlModelRef_getActive();
    PeriodBounds bounds;
    comConfig_getScanPeriodTimes(&bounds.start1, &bounds.end1, &bounds.start2, &bounds.end2, model, period.iSegment1,
                                 period.iSegment2, period.iMode1, period.iMode2, period.iOperator, period.iOrSelector,
                                 &period.date1, &period.date2, period.bActiveDate2, &bounds.joined);
    if (!model || !mdlModelRef_getDgnModel(model))
        return;

    const bool ownBar = !qxDialog_statusGetCompletionBarDBSP();
    if (ownBar)
        qxDialog_statusOpenCompletionBar(TEXT("Selecting elements..."));
    qxDialog_close(HISTO_ELEMENT_INFO_BOX);
    const UInt32 startTicks = mdlSystem_getTicks();

    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    mdlSystem_extendedAbortEnable(true);
    ScanCriteria* criteria = qxScan_createScanItem(model, nullptr, nullptr, nullptr, nullptr, first, nullptr, false,
                                                   QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), true);
    UInt32   position = first;
    unsigned shown = 0;
    bool     asked = false;
    if (criteria && (!first || qxScan_initialiseAtFilePos(criteria, model, &position) == QX_SUCCESS))
        for (;;)
        {
            unsigned found = 0;
            int      count = 1;
            if (qxScan_scanByScanItem(criteria, &found, sizeof found, &count, &position) != BUFF_FULL)
                break;
            mdlSystem_pumpMessages();
            const unsigned percent = qxDgnFile_getFilePercProgress(found, first, last);
            if (percent > shown)
            {
                shown = percent;
                qxDialog_statusUpdateCompletionBar(nullptr, int(percent));
            }
            if (!keepGoing(startTicks, percent, &asked) ||
                mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), gSettings.graphicsMode))
                break;
            MSElementDescr* dscr = nullptr;
            if (!mdlElmdscr_read(&dscr, found, model, 0, nullptr))
                break;
            const bool graphic = (dscr->el.ehdr.flags & ELMHDR_GRAPHIC) && !(dscr->el.hdr.dhdr.props & ELMPROP_INVISIBLE);
            if (graphic && isInside(bounds, qxElmdscr_getLastModifiedTime(dscr)) == inside)
            {
                if (select)
                    mdlSelect_addElement(found, model, false);
                else
                    mdlSelect_removeElement(found, model, false);
            }
            mdlElmdscr_freeAll(&dscr);
        }
    qxScan_destroyScanItem(&criteria);
    if (ownBar)
        qxDialog_statusCloseCompletionBar();
    mdlSystem_extendedAbortEnable(false);
}
