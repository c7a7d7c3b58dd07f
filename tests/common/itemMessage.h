// An item message as the host sends it to an item's hook, for tests that call hooks
// directly.
#pragma once
#include "mdlDialog.h"

namespace qmtest {

// The message for the item of the type and id (no item: a null item and index -1), marked
// understood as the host marks it before calling the hook.
inline DialogItemMessage itemMessage(MSDialog* db, UInt32 type, Int32 itemId, int messageType)
{
    DialogItemMessage m{};
    m.messageType = messageType;
    m.db = db;
    m.dialogId = db ? mdlDialog_getDialogId(db) : 0;
    m.dialogItemP = mdlDialog_itemGetByTypeAndId(db, type, itemId, 0);
    m.itemIndex = m.dialogItemP ? m.dialogItemP->itemIndex : -1;
    m.msgUnderstood = true;
    return m;
}

} // namespace qmtest
