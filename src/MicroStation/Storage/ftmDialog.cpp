/* The Feature Table Manager dialog: choosing the tables to load. */
#include "ftmDialog.h"
#include "mainUtility.h"

static bool s_updateBlocked;
static bool s_manageMode;

int ftmDialog_open(const wchar_t* /*title*/, bool manageMode, bool /*autoSelect*/, int /*reserved1*/,
                   int /*reserved2*/, bool /*noAutoBrand*/)
{
    s_manageMode = manageMode;
    mainUtility_logNotAvailable(TEXT("ftmDialog_open"));
    return FTMDIALOG_NotChosen;
}

MSDialog* ftmDialog_find()
{
    return mdlDialog_find(FTMDIALOG_ID, nullptr);
}

RawItemHdr* ftmDialog_getListBox()
{
    MSDialog* dialog = ftmDialog_find();
    if (!dialog)
        return nullptr;
    DialogItem* item = mdlDialog_itemGetByTypeAndId(dialog, RTYPE_ListBox, FTMDIALOG_ITEM_TableList, 0);
    return item ? item->rawItemP : nullptr;
}

void ftmDialog_blockUpdate(bool flag)
{
    s_updateBlocked = flag;
}

bool ftmDialog_isUpdateBlocked()
{
    return s_updateBlocked;
}

bool ftmDialog_isManageMode()
{
    return s_manageMode;
}
