/* The Conform dialog's services for the conform run. */
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformOptions.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "qxTChar.h"

MSDialog* conformDialog_get(void)
{
    return mdlDialog_find(CONFORMDIALOG_ID, nullptr);
}

int conformDialog_getMatchesPtrs(MSDialog** dialog, DialogItem** listItem, ListModel** listModel)
{
    MSDialog* db = conformDialog_get();
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, CONFORMDIALOG_ITEM_Matches, 0) : nullptr;
    if (!item)
        return QX_ERROR;
    if (dialog)
        *dialog = db;
    if (listItem)
        *listItem = item;
    if (listModel)
        *listModel = mdlDialog_listBoxGetListModelP(item->rawItemP);
    return 0;
}

void conformDialog_displayMLText(const WChar* text)
{
    MSDialog* db = text ? conformDialog_get() : nullptr;
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_MLText, CONFORMDIALOG_ITEM_Message, 0) : nullptr;
    if (!item)
        return;
    mdlDialog_itemSetStringValue(db, item->itemIndex, text);
    mdlDialog_itemsSynch(db);
}

void conformDialog_initialiseMLText(void)
{
    WChar description[CONFORMOPTIONS_DESCRIBE_SIZE];
    conformDialog_describeRun(description);
    WChar text[CONFORMOPTIONS_DESCRIBE_SIZE + 32];
    swprintf(text, sizeof text / sizeof text[0], L"Press <Start> to begin.\n\n%ls", description);
    conformDialog_displayMLText(text);
}

/* provisional: the dialog share replaces this with the full refresh */
void conformDialog_updateDialog(void)
{
    if (MSDialog* db = conformDialog_get())
        mdlDialog_itemsSynch(db);
}
