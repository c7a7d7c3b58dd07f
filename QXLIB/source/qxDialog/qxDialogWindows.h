/* Closing, reopening and finding dialogs, group boxes and lock icons. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"
#include "qxStringMatchWildcards.h"

/* Closes the open dialog of that id: 0, or 32768 when it is not open. */
int       qxDialog_close(int dialogId);
/* Closes the dialog when open, then opens it again; with onlyIfOpen a closed dialog stays
   closed (null). The opened dialog. */
MSDialog* qxDialog_reopen(int dialogId, bool onlyIfOpen);
/* Synchronises the items of the tool-settings dialog; 32768 when it is not open. */
int       qxDialog_syncToolSettings();
/* The first open dialog whose title matches the pattern at the level, case counting. */
MSDialog* qxDialog_findByTitle(const TChar* pattern, QXSTRING_WILDCARD_Level level);
/* The first item from startIndex on of that type; null when none. */
DialogItem* qxDialog_itemFindByType(MSDialog* db, UInt32 itemType, int startIndex);
/* Places the group box groupBoxId around the item (looked up by type and id when null),
   margin (pixels) around it; 32768 without a dialog, 0 when the item is not found, else the
   status of the move. */
int qxDialog_drawGroupBoxAroundItem(MSDialog* db, DialogItem* item, UInt32 itemType, UInt32 itemId,
                                    UInt32 groupBoxId, const Point2d* margin);
/* Draws the lock icon of the item: palette holds at least 11 colours (0 and 10 used). */
int qxDialog_drawLock(MSDialog* db, const MSColorDescr* palette, const IconRsc* icon, const IconRsc* lockedIcon,
                      DialogItem* item, bool locked, bool visible, bool highlighted, bool framed);
