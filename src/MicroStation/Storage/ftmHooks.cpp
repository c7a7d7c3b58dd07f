/* Hooks of the Feature Table Manager's items (dialog 22) and of the synchronisation
   dialog's combo boxes (dialog 93). The table list's hook is beside the dialog. */
#include <vector>
#include "ftmDialog.h"
#include "mainSettings.h"
#include "mdlStringList.h"
#include "qxData.h"
#include "qxStringList.h"

namespace {

/* The key-ins dialog 22's push buttons send. */
struct ButtonCommand
{
    Int32  itemId;
    UInt64 cmdNumber;
};
// Only the buttons listed here get a command from this code. A new push button that sends a key-in
// needs a row, or bindCommand passes it over without a message.
const ButtonCommand s_buttonCommands[] = {
    {FTMDIALOG_ITEM_Create, 0x0312010000000000ULL},     {FTMDIALOG_ITEM_Rename, 0x0312080000000000ULL},
    {FTMDIALOG_ITEM_Delete, 0x0312020000000000ULL},     {FTMDIALOG_ITEM_EditCancel, 0x0312060000000000ULL},
    {FTMDIALOG_ITEM_Explore, 0x03120B0000000000ULL},    {FTMDIALOG_ITEM_Brand, 0x03120E0000000000ULL},
    {FTMDIALOG_ITEM_Unbrand, 0x03120F0000000000ULL},
};

// Runs on the item's create message, so the command is bound before the first press. Items of
// another type and ids outside the table are left as they are.
void bindCommand(DialogItemMessage* message)
{
    DialogItem* item = message->dialogItemP;
    if (!item || item->type != RTYPE_PushButton)
        return;
    for (const ButtonCommand& button : s_buttonCommands)
        if (button.itemId == item->id)
            mdlDialog_pushButtonSetInfo(item->rawItemP, button.cmdNumber, 0, false);
}

// Fills just an empty field, so a database name already in the settings survives the dialog being
// opened again. The copy is cut to the field's size and terminated.
void takeConnectedIfEmpty(char* field, size_t size)
{
    if (!field[0])
        std::snprintf(field, size, "%s", gSettings.login.cDatabaseNameA);
}

} // namespace

void ftmHooks_generic(DialogItemMessage* message)
{
    // Set first and taken back in the default branch, so a new case counts as handled without more
    // code.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        /* the resource's command numbers: the stand-in's items are bound when made */
        bindCommand(message);
        break;
    case DITEM_MESSAGE_BUTTON:
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // Passing false refreshes the texts and items but leaves the table rows alone.
        if (message->u.stateChanged.reallyChanged)
            ftmDialog_updateDialog(message->db, false);
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void ftmHooks_syncComboBox(DialogItemMessage* message)
{
    RawItemHdr* combo = message->dialogItemP ? message->dialogItemP->rawItemP : nullptr;
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_CREATE:
    {
        DICTIONARY_SETTINGS_FTM_SYNC& sync = gSettings.dialog.ftm.sync;
        const DICTIONARY_SETTINGS_LOGIN& login = gSettings.login;
        std::vector<TChar> connected(sizeof login.cDatabaseNameA * 4 + 1);
        qxData_textFromCp1252Field(connected.data(), connected.size(), login.cDatabaseNameA,
                                   sizeof login.cDatabaseNameA);
        StringListP names = nullptr;
        // On success the combo box holds the list until the destroy message. A list made by a
        // failed call is given to nobody, so it must be destroyed here.
        if (qxStringList_createFromPath(&names, gSettings.config.cFileDsnDirP, connected.data(), true) ==
                QX_SUCCESS &&
            names)
            mdlDialog_comboBoxSetStrListP(combo, names, 1);
        else if (names)
            mdlStringList_destroy(names);
        // Both names have to be in the settings before itemsSynch, which brings the items in line
        // with them.
        takeConnectedIfEmpty(sync.cSourceDatabaseA, sizeof sync.cSourceDatabaseA);
        takeConnectedIfEmpty(sync.cDestDatabaseA, sizeof sync.cDestDatabaseA);
        mdlDialog_itemsSynch(message->db);
        break;
    }
    case DITEM_MESSAGE_DESTROY:
        // The list is detached before it is destroyed, so the combo box is not left pointing at
        // freed rows.
        if (StringListP names = mdlDialog_comboBoxGetStrListP(combo))
        {
            mdlDialog_comboBoxSetStrListP(combo, nullptr, 1);
            mdlStringList_destroy(names);
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
    case DITEM_MESSAGE_INIT:
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}
