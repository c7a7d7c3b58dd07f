/* Report row writers. */
#include "reportLog.h"
#include "mainUtility.h"
#include <string>
#include "mainSettings.h"
#include "mdlDialog.h"
#include "qxDialogMsgBox.h"

int reportLog_unmatchedFeature(void*, const TChar*, const QXLIB_ELEMENTSYMBOLOGY*, const void*, UInt32, UInt64,
                               DgnModelRefP, const TChar*, const TChar*, int, const TChar*, const TChar*, int)
{
    mainUtility_logNotAvailable(TEXT("reportLog_unmatchedFeature"));
    return QX_ERROR;
}

int report_checkMaxLoggable(QXLIB_LINKEDLISTNODE*, const wchar_t* reportName)
{
    Int32& disabled = gSettings.dialog.prompts.disabled.iMaxLoggableErrors;
    if (!gSettings.graphicsMode || gSettings.iNonGraphical || disabled || !gSettings.config.bReportPromptMaxLog ||
        gSettings.dialog.report.iNumEntries < gSettings.config.iReportMaxLoggable)
        return QX_SUCCESS;
    std::wstring text = L"WARNING: There are " + std::to_wstring(gSettings.dialog.report.iNumEntries) +
                        L" entries to write to the report: '" + (reportName ? reportName : L"") +
                        L"'\nDo you wish to continue?";
    return qxDialogMsgBox_promptOKCancel(&disabled, L"Maximum Loggable Report Entries Reached", text.c_str(),
                                         L"Do not show me again.", nullptr, nullptr, 0) == ACTIONBUTTON_OK
               ? QX_SUCCESS
               : QX_ERROR;
}
