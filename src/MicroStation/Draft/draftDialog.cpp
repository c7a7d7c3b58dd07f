#include "draftDialog.h"
#include <cstdint>
#include "conformDisplay.h"
#include "dialogListBox.h"
#include "draftDialogAccess.h"
#include "featureListBox.h"
#include "mainSettings.h"
#include "qxWindow.h"

MSDialog* draftDialog_firstOpen()
{
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            return db;
    return nullptr;
}

MSDialog* draftDialog_get(bool search)
{
    return search ? draftDialog_firstOpen() : nullptr;
}

void draftDialog_close(MSDialog* window)
{
    if (window)
    {
        /* closing one Drafting window also ends the conform run's stop */
        conform_stop(false);
        qxWindow_close(window);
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

int draftDialog_process(DraftDialogProcessFunc callback, QXLIB_SYMBOLOGYFEATURE* feature, int value, void* userData)
{
    if (!callback)
        return QX_ERROR;
    bool open = false;
    for (Int32 id = DRAFTDIALOG_FIRST_ID; id <= DRAFTDIALOG_LAST_ID; ++id)
    {
        /* looked up each time: a callback may close dialogs */
        MSDialog* db = mdlDialog_find(id, nullptr);
        if (!db)
            continue;
        open = true;
        if (int result = callback(db, id, feature, value, userData))
            return result;
    }
    return open ? 0 : QX_ERROR;
}

int draftDialog_getSlot(const MSDialog* db)
{
    for (int i = 0; db && i < DRAFT_DIALOG_SLOTS; ++i)
        if (reinterpret_cast<MSDialog*>(static_cast<uintptr_t>(gSettings.dialog.draft.dialog[i].runDialog)) == db)
            return i;
    return -1;
}

int draftDialog_refreshListBox(MSDialog* db, int, QXLIB_SYMBOLOGYFEATURE* root, int, void*)
{
    int slot = draftDialog_getSlot(db);
    if (slot < 0)
        return 0;
    const DRAFT_DIALOG_SETTINGS& settings = gSettings.dialog.draft.dialog[slot];
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, DRAFTDIALOG_LISTBOX, 0);
    if (!settings.iListBox || !item)
        return 0;
    if (!root)
        root = reinterpret_cast<QXLIB_SYMBOLOGYFEATURE*>(static_cast<uintptr_t>(settings.runData));
    /* torn-off groups have dialogs of their own */
    dialog_refreshFeatureListBox(item->rawItemP, root, FEATURELIST_MODE_Draft, settings.ulFeatureFlagMask,
                                 settings.ulFeatureTypeMask, draftDialog_getFilterString(slot),
                                 draftDialog_getFilterMode(slot), false, settings.iShowEmptyGroups != 0, false, false);
    return 0;
}
