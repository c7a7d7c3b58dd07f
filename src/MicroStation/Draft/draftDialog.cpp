#include "draftDialog.h"
#include "mainUtility.h"
#include "qxWindow.h"

MSDialog* draftDialog_firstOpen()
{
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            return db;
    return nullptr;
}

void draftDialog_close(MSDialog* window)
{
    if (window)
    {
        /* closing one window first stops the conform run, which is not here yet */
        mainUtility_logNotAvailable(TEXT("draftDialog_close"));
        return;
    }
    while (MSDialog* db = draftDialog_firstOpen())
    {
        qxWindow_close(db);
        /* a refusing dialog would be found first again, for ever */
        if (mdlWindow_isValid(db))
            break;
    }
}
