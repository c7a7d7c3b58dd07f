/* Tab pages: the active page of a tab-page list ('tbPL', its value is the page index) and
   the items on a page. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"

/* The list's value; -1 when the dialog, list or value is missing. */
int  qxTabPage_getActiveTabPageIndex(MSDialog* db, Int32 listId);
/* The id of the page at the active index; 0 when any step fails. */
int  qxTabPage_getActiveTabPageId(MSDialog* db, Int32 listId);
bool qxTabPage_isActive(MSDialog* db, Int32 listId, Int32 pageId);
/* Sets the list's value, its state and synchronises the dialog: the status of the value
   set; 32768 when the dialog, list or page is missing. */
int  qxTabPage_setActiveTabPageById(MSDialog* db, Int32 listId, Int32 pageId);
int  qxTabPage_setActiveTabPageByIndex(MSDialog* db, Int32 listId, int index);
DialogItem* qxTabPage_listGetPageByIndex(DialogItem* tabPageList, int index);
DialogItem* qxTabPage_itemGetByTypeAndId(DialogItem* tabPage, UInt32 type, Int32 id);
/* The page's multi-line text gets the text and is redrawn, then the dialog is
   synchronised; 32768 for a missing page, text or item. */
int  qxTabPage_setMLText(DialogItem* tabPage, Int32 id, const TChar* text);
/* Moves and resizes an item of the page as qxDialog_itemMoveAndResize does; each given
   value replaces its part. 32768 when the item is not on the page. */
int  qxTabPage_itemMoveAndResize(DialogItem* tabPage, Int32 id, UInt32 type, const Int16* x, const Int16* y,
                                 const Int16* width, const Int16* height);
