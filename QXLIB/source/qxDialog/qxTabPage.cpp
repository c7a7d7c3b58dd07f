/*
 * Reads and sets which page of a tab-page list is active, and changes items on a page. The list's
 * value is a page index, so the functions that work with ids translate through
 * qxTabPage_listGetPageByIndex. Both setters make sure the page exists before setActiveIndex
 * writes the value. A tab page leads to its dialog through rawItemP->ownerDialogP.
 */
#include <string>
#include "qxDialog.h"
#include "qxTChar.h"
#include "qxTabPage.h"

static DialogItem* tabPageList(MSDialog* db, Int32 listId)
{
    return db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_TabPageList, listId, 0) : nullptr;
}

int qxTabPage_getActiveTabPageIndex(MSDialog* db, Int32 listId)
{
    DialogItem* list = tabPageList(db, listId);
    if (!list)
        return -1;
    int format = 0;
    MSValueDescr value{};
    // Only a value of format FMT_LONG is read as an index; lVal would be meaningless for another
    // format.
    if (mdlDialog_itemGetValue(&format, &value, nullptr, db, list->itemIndex, 0) != SUCCESS || format != FMT_LONG)
        return -1;
    return value.value.lVal;
}

int qxTabPage_getActiveTabPageId(MSDialog* db, Int32 listId)
{
    int index = qxTabPage_getActiveTabPageIndex(db, listId);
    if (index < 0)
        return 0;
    DialogItem* page = qxTabPage_listGetPageByIndex(tabPageList(db, listId), index);
    return page ? page->id : 0;
}

// Pass a non-zero pageId: a failed lookup gives 0, which would match an id of 0.
bool qxTabPage_isActive(MSDialog* db, Int32 listId, Int32 pageId)
{
    return qxTabPage_getActiveTabPageId(db, listId) == pageId;
}

static int setActiveIndex(MSDialog* db, DialogItem* list, int index)
{
    MSValueDescr value{};
    value.formatType = FMT_LONG;
    value.value.lVal = index;
    int st = mdlDialog_itemSetValue(nullptr, FMT_LONG, &value, nullptr, db, list->itemIndex);
    mdlDialog_itemSetState(nullptr, db, list->itemIndex);
    mdlDialog_itemsSynch(db);
    return st;
}

int qxTabPage_setActiveTabPageById(MSDialog* db, Int32 listId, Int32 pageId)
{
    DialogItem* list = tabPageList(db, listId);
    if (!list)
        return QX_ERROR;
    // No page count is needed: the first index without a page ends the loop, so an unknown id
    // gives QX_ERROR.
    for (int i = 0;; ++i)
    {
        DialogItem* page = qxTabPage_listGetPageByIndex(list, i);
        if (!page)
            return QX_ERROR;
        if (page->id == pageId)
            return setActiveIndex(db, list, i);
    }
}

int qxTabPage_setActiveTabPageByIndex(MSDialog* db, Int32 listId, int index)
{
    DialogItem* list = tabPageList(db, listId);
    if (!list || !qxTabPage_listGetPageByIndex(list, index))
        return QX_ERROR;
    return setActiveIndex(db, list, index);
}

DialogItem* qxTabPage_listGetPageByIndex(DialogItem* tabPageList, int index)
{
    return tabPageList ? mdlDialog_tabPageListGetPageByIndex(tabPageList->rawItemP, index) : nullptr;
}

DialogItem* qxTabPage_itemGetByTypeAndId(DialogItem* tabPage, UInt32 type, Int32 id)
{
    return tabPage ? mdlDialog_tabPageItemGetByTypeAndId(tabPage, type, id) : nullptr;
}

int qxTabPage_setMLText(DialogItem* tabPage, Int32 id, const TChar* text)
{
    DialogItem* item = qxTabPage_itemGetByTypeAndId(tabPage, RTYPE_MLText, id);
    if (!item || !text)
        return QX_ERROR;
    MSDialog* db = tabPage->rawItemP->ownerDialogP;
    // The extra character keeps the terminator: "abc" gives size 4, and at most 3 characters are
    // converted.
    std::wstring wide(qxTChar_strlen(text) + 1, L'\0');
    qxTChar_towcs(wide.data(), text, wide.size() - 1);
    int st = mdlDialog_itemSetStringValue(db, item->itemIndex, wide.c_str());
    mdlDialog_itemDrawEx(db, item->itemIndex, 0);
    mdlDialog_itemsSynch(db);
    return st;
}

int qxTabPage_itemMoveAndResize(DialogItem* tabPage, Int32 id, UInt32 type, const Int16* x, const Int16* y,
                                const Int16* width, const Int16* height)
{
    // The move below gets only the dialog, id and type, so this test is what ties the item to the
    // page.
    if (!qxTabPage_itemGetByTypeAndId(tabPage, type, id))
        return QX_ERROR;
    return qxDialog_itemMoveAndResize(tabPage->rawItemP->ownerDialogP, id, type, x, y, width, height);
}
