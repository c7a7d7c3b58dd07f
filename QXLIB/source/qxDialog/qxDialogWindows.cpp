/*
 * Works on open dialogs through the mdlDialog and mdlWindow calls: finds them by id or title,
 * closes, reopens or refreshes them, and finds, frames or paints single items. No state is kept
 * between calls, so a dialog is looked up afresh or passed in by the caller. Functions returning
 * int report QX_ERROR for a missing dialog, while those returning a pointer give null when nothing
 * is found.
 */
#include <cwchar>
#include "qxDialog.h"
#include "qxDialogWindows.h"
#include "qxStringMatchWildcards.h"
#include "qxTChar.h"
#include "qxWindow.h"

int qxDialog_close(int dialogId)
{
    MSDialog* db = mdlDialog_find(dialogId, nullptr);
    if (!db)
        return QX_ERROR;
    qxWindow_close(db);
    return QX_SUCCESS;
}

// An open dialog is closed first, so the caller gets a newly opened one and must drop pointers to
// the old one and its items. With onlyIfOpen set, a dialog that is not open stays closed and null
// is returned.
MSDialog* qxDialog_reopen(int dialogId, bool onlyIfOpen)
{
    if (MSDialog* db = mdlDialog_find(dialogId, nullptr))
        qxWindow_close(db);
    else if (onlyIfOpen)
        return nullptr;
    return mdlDialog_open(0, dialogId);
}

int qxDialog_syncToolSettings()
{
    MSDialog* db = mdlDialog_find(DIALOGID_ToolSettings, nullptr);
    return db ? mdlDialog_itemsSynch(db) : QX_ERROR;
}

MSDialog* qxDialog_findByTitle(const TChar* pattern, QXSTRING_WILDCARD_Level level)
{
    if (!pattern)
        return nullptr;
    // The converted title gets four TChars per wide character, because one character may need
    // several in a multibyte encoding.
    MSWChar title[WINDOW_MAX_TITLE + 1];
    TChar text[WINDOW_MAX_TITLE * 4 + 1];
    for (int i = 0; MSDialog* db = mdlDialog_getByIndex(i); ++i)
    {
        // A window whose title cannot be read is skipped, so the search still reaches those after
        // it.
        if (mdlWindow_titleGet(title, WINDOW_MAX_TITLE + 1, db) != SUCCESS)
            continue;
        qxTChar_fromwcs(text, title, WINDOW_MAX_TITLE * 4);
        bool matched = false;
        if (qxStringMatch_withWildcards(&matched, pattern, text, level, true) == QX_SUCCESS && matched)
            return db;
    }
    return nullptr;
}

// The search includes startIndex itself, so pass the last hit's index plus one to go on; a
// negative start counts as 0.
DialogItem* qxDialog_itemFindByType(MSDialog* db, UInt32 itemType, int startIndex)
{
    if (!db)
        return nullptr;
    for (int i = startIndex < 0 ? 0 : startIndex; DialogItem* item = mdlDialog_itemGetByIndex(db, i); ++i)
        if (item->type == itemType)
            return item;
    return nullptr;
}

int qxDialog_drawGroupBoxAroundItem(MSDialog* db, DialogItem* item, UInt32 itemType, UInt32 itemId,
                                    UInt32 groupBoxId, const Point2d* margin)
{
    if (!db)
        return QX_ERROR;
    if (!item)
        item = mdlDialog_itemGetByTypeAndId(db, itemType, Int32(itemId), 0);
    // A missing item counts as success and leaves the group box untouched.
    if (!item)
        return QX_SUCCESS;
    int x = item->rect.origin.x, y = item->rect.origin.y;
    // The corner is inclusive: x from 10 to 19 is 10 wide.
    int width = item->rect.corner.x - item->rect.origin.x + 1;
    int height = item->rect.corner.y - item->rect.origin.y + 1;
    if (margin)
    {
        // The margin is in the units of the item's rectangle and is added on both sides. With x
        // from 10 to 19 and a margin of 3, the box starts at 7 and is 16 wide, ending at 22.
        x -= margin->x;
        y -= margin->y;
        width += 2 * margin->x;
        height += 2 * margin->y;
    }
    Int16 dx = Int16(mdlDialog_toDCoord(db, x)), dy = Int16(mdlDialog_toDCoord(db, y));
    Int16 dw = Int16(mdlDialog_toDCoord(db, width)), dh = Int16(mdlDialog_toDCoord(db, height));
    return qxDialog_itemMoveAndResize(db, Int32(groupBoxId), RTYPE_GroupBox, &dx, &dy, &dw, &dh);
}

// The first two values index the caller's palette, which therefore needs at least 11 entries when
// highlighted is set.
#define QX_LOCK_COLOUR       0
#define QX_LOCK_HIGHLIGHT    10
#define QX_LOCK_EDGE_INSET   2
#define QX_LOCK_MODE_PLAIN   0
#define QX_LOCK_MODE_HILITE  3

int qxDialog_drawLock(MSDialog* db, const MSColorDescr* palette, const IconRsc* icon, const IconRsc* lockedIcon,
                      DialogItem* item, bool locked, bool visible, bool highlighted, bool framed)
{
    // Only the icon for the current state must exist; the other may be null.
    const IconRsc* shown = locked ? lockedIcon : icon;
    if (!db || !palette || !item || !shown)
        return QX_ERROR;
    const MSColorDescr background{.background = true};
    const BSIRect& area = item->rect;
    Point2d offset{0, 0};
    if (framed)
    {
        mdlWindow_lineStyleSet(db, visible ? palette[QX_LOCK_COLOUR].paletteIndex : WINDOW_COLOR_BACKGROUND);
        mdlWindow_rectDraw(db, &area);
        // Sets the icon near the right edge, centred in height. An area 100 by 20 with a 16 by 16
        // icon gives x 100 - 16 - 2 = 82 and y (20 - 16) / 2 = 2.
        offset.x = area.corner.x - area.origin.x + 1 - shown->width - QX_LOCK_EDGE_INSET;
        offset.y = (area.corner.y - area.origin.y + 1 - shown->height) / 2;
    }
    if (!visible)
    {
        mdlWindow_rectFill(db, &area, WINDOW_COLOR_BACKGROUND);
        return QX_SUCCESS;
    }
    const MSColorDescr& ink = palette[highlighted ? QX_LOCK_HIGHLIGHT : QX_LOCK_COLOUR];
    qxDialogItem_drawIcon(db, shown, item, &ink, &background, framed ? &offset : nullptr,
                          highlighted ? QX_LOCK_MODE_HILITE : QX_LOCK_MODE_PLAIN);
    return QX_SUCCESS;
}
