/* The feature table editor's dialog and list box. */
#include "fteDialogAccess.h"

MSDialog* fteDialog_getDBP()
{
    return mdlDialog_find(FTEDIALOG_ID, nullptr);
}

RawItemHdr* fteDialog_getListBoxP()
{
    MSDialog* db = fteDialog_getDBP();
    DialogItem* item = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ListBox, FTEDIALOG_LISTBOX, 0) : nullptr;
    return item ? item->rawItemP : nullptr;
}
