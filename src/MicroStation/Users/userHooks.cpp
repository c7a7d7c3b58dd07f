/* The User Manager's hooks (the users list, the generic items, the password texts and the
   three combos), the focus help of its items and the resource of dialog 21. The password
   texts never echo: the host shows and records asterisks, and the typed text is replaced
   by asterisks as soon as its hash is taken. */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>
#include "dialog.h"
#include "dialogResources.h"
#include "disciplines.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mathEncode.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxData.h"
#include "qxList.h"
#include "qxTChar.h"
#include "standard.h"
#include "toolsMessages.h"
#include "userManager.h"
#include "passwordVerifier.h"
#include "users.h"

namespace {

/* a text cut to the field; the fields are single-byte text */
template <size_t Size>
void uhCopy(char (&field)[Size], const char* text)
{
    // At most Size - 1 bytes are copied, which leaves room for the terminator: a 10-character text
    // in a char[8] field keeps its first 7 characters and gets the zero in field[7]. An empty text
    // copies nothing and leaves an empty field. Bytes after the terminator keep their old values.
    const size_t n = std::min(std::strlen(text), Size - 1);
    std::memcpy(field, text, n);
    field[n] = 0;
}

/* set when the password (0) or confirm (1) text gets the focus: the next key replaces
   the asterisks */
bool s_passwordEntered[2];

// One row of the focus help: a dialog item id and a literal that lives as long as the program, so
// callers can keep the pointer and must not free it.
struct UsersHelp
{
    Int32          item;
    const wchar_t* text;
};

// Both notes begin with a space because the compiler pastes them directly behind the sentence
// before them in the table.
#define UH_CELL_NOTE L" The name may contain nested configuration variables."
#define UH_LIB_NOTE                                                                                                   \
    L" The path may contain nested configuration variables, and the library's extension can be left out."

// usersHooks_getFocusHelp searches this table from the top and stops at the first match, so a
// second row with the same id would never be shown. The order of the rows has no other effect. The
// ids are plain numbers and have to agree with the ids of the dialog's items.
const UsersHelp kUsersHelp[] = {
    {34005, L"This button adds a new user to the list of allowed users. The new user copies the privileges of the "
            L"selected user, but not the password."},
    {34154, L"This buttons adds a new user group to the list of allowed users. Groups differ from normal users in that "
            L"they are shared by multiple people and thus do not require a full name or password."},
    {34007, L"This button deletes the selected user from the list of allowed users."},
    {34008, L"This button saves all changes to the users file and closes the window."},
    {34006, L"This button abandons all changes to the users and closes the window."},
    {36213, L"This field defines the login name of the currently selected user. The login must be unique."},
    {36214, L"This field defines the full name of the currently selected user."},
    {36215, L"This field defines the password for the currently selected user."},
    {36216, L"This field confirms the password for the currently selected user. The password is entered twice to avoid "
            L"unintended typing errors locking the user out of this account."},
    {35051, L"This toggle makes the user an administrator, with full control over standards, disciplines, server "
            L"settings, users and version upgrades."},
    {35046, L"This toggle allows the user to modify the CAD standard in the Feature Table Editor and the Feature Table "
            L"Manager."},
    {35047, L"This toggle allows the user to suggest new features from the Conform window and to export suggestions."},
    {35048, L"This toggle allows the user to use the Conform tool."},
    {35050, L"This toggle allows the user to run reports."},
    {35355, L"This toggle restricts the user to logging in to the disciplines listed."},
    {35053, L"This toggle fixes the user's reporting database to the one chosen."},
    {35350, L"This toggle allows the user to place certification marker cells."},
    {35105, L"This toggle allows the user to use the Drafting tool."},
    {35212, L"This toggle allows the user's password to be remembered from one session to the next."},
    {35268, L"This toggle allows the user to re-configure the server path and version, and to edit the client settings "
            L"and the menu file."},
    {35270, L"This toggle allows the user to certify drawings with a watermark cell."},
    {35276, L"This toggle allows the user to view the CAD standard."},
    {35280, L"This toggle locks the feature tables listed for the user; they are always loaded."},
    {35351, L"This toggle starts the Drafting menu when the user logs in."},
    {35352, L"This toggle defines whether the user is allowed to add other tables in addition to the tables that are "
            L"locked by the administrator. If this option is OFF, then the user can only use the locked tables and not "
            L"add additional feature tables to load."},
    {35353, L"This toggle allows the user to place digital signature marker cells."},
    {35354, L"This toggle allows the user to digitally sign drawings."},
    {35356, L"This toggle shows the certification watermark as a transient element, which is never plotted."},
    {35357, L"This toggle shows digital signatures as transient elements, which are never plotted."},
    {35324, L"This toggle allows the user to open the User Manager to view their privileges, change their password and "
            L"read their messages."},
    {35358, L"This toggle allows the user to brand unbranded drawings."},
    {35359, L"This toggle allows the user to remove or replace existing branding."},
    {35360, L"If ON, then the user will only be allowed to log in to the specified standard."},
    {38029, L"This list defines the discipline (feature database) of the user."},
    {36727, L"This field lists the disciplines the user is locked to, separated by commas."},
    {34138, L"This button chooses the disciplines the user is locked to."},
    {38030, L"This list defines the user's reporting database."},
    {38031, L"This list defines the standard the user is locked to."},
    {36722, L"This field lists the feature tables locked for the user, separated by commas."},
    {34081, L"This button chooses the feature tables locked for the user."},
    {36720, L"This field defines the certification marker cell." UH_CELL_NOTE},
    {36721, L"This field defines the watermark cell." UH_CELL_NOTE},
    {36723, L"This field defines the certification cell library." UH_LIB_NOTE},
    {39932, L"This button picks the certification marker cell from the certification cell library."},
    {39933, L"This button picks the watermark cell from the certification cell library."},
    {34108, L"This button browses for the certification cell library." UH_LIB_NOTE},
    {36725, L"This field defines the signature marker cell." UH_CELL_NOTE},
    {36726, L"This field defines the signature cell." UH_CELL_NOTE},
    {36724, L"This field defines the signature cell library." UH_LIB_NOTE},
    {39940, L"This button picks the signature marker cell from the signature cell library."},
    {39941, L"This button picks the signature cell from the signature cell library."},
    {34109, L"This button browses for the signature cell library." UH_LIB_NOTE},
    {34183, L"This button allows the administrator to view the Quillmarsh configuration variables."},
    {34082, L"This button allows the administrator to edit the default Quillmarsh menu file."},
    {34180, L"This button shows the message Inbox for the current user."},
    {34181, L"This button clears all of the local cached dictionary files for the current user."},
    {34182, L"This button clears all of the local settings files for the current user."},
    {34609, L"This button opens the standards window."},
    {34610, L"This button opens the disciplines window."},
    {36728, L"This field shows the number of new messages in your Inbox."},
    {42420, L"This tab defines the tools the user may use."},
    {42421, L"This tab defines the standard, disciplines and feature tables the user is locked to."},
    {42422, L"This tab defines the user's certification cells."},
    {42423, L"This tab defines the user's privileges."},
    {42424, L"This tab defines the user's digital signature cells."},
    {42426, L"This tab holds the tasks a user may run."},
    {42427, L"This tab defines the user's login name, full name and password."},
};

/* the buttons that run a key-in */
struct UsersButton
{
    // Matched against the item id when the button is created, in usersHooks_items.
    Int32  item;
    UInt64 command;
};
// Two buttons may share one command: the two marker pickers do, and so do the watermark and
// signature cell pickers, so the command number alone does not tell which tab it came from. A new
// command button needs a row here as well as an entry in usersItems that uses the generic items
// hook.
const UsersButton kUsersButtons[] = {
    {USERSDIALOG_ITEM_NewUser, 0x0313010000000000ULL},       {USERSDIALOG_ITEM_NewGroup, 0x03130f0000000000ULL},
    {USERSDIALOG_ITEM_Delete, 0x0313020000000000ULL},        {USERSDIALOG_ITEM_Save, 0x0313030000000000ULL},
    {USERSDIALOG_ITEM_Cancel, 0x0313040000000000ULL},        {USERSDIALOG_ITEM_ChooseTables, 0x0313050000000000ULL},
    {USERSDIALOG_ITEM_PickMarker, 0x0313060000000000ULL},    {USERSDIALOG_ITEM_PickWatermark, 0x0313070000000000ULL},
    {USERSDIALOG_ITEM_PickSigMarker, 0x0313060000000000ULL}, {USERSDIALOG_ITEM_PickSigCell, 0x0313070000000000ULL},
    {USERSDIALOG_ITEM_BrowseCertLib, 0x0313090000000000ULL}, {USERSDIALOG_ITEM_BrowseSigLib, 0x03130a0000000000ULL},
    {34082, 0x0313080000000000ULL},                          {34181, 0x0322020000000000ULL},
    {34182, 0x0322010000000000ULL},                          {34610, 0x0315010000000000ULL},
    {34609, 0x0325040000000000ULL},                          {34183, 0x0321040000000000ULL},
    {34137, 0x0314080000000000ULL},
};

// Widens a single-byte CP1252 text so that it can be passed to the login matching and message
// functions, which take wide text.
std::wstring uhWide(const char* text)
{
    // Each CP1252 byte becomes one wide character, so the byte count with the terminator is also
    // enough room for the result: "abc" needs 4 elements.
    const size_t bytes = std::strlen(text) + 1;
    std::wstring wide(bytes, L'\0');
    qxData_wideFromCp1252Field(wide.data(), bytes, text, bytes);
    // Drops the converted terminator and anything behind it, so that size() is the length of the
    // text: the 4 elements for "abc" become 3.
    wide.resize(std::wcslen(wide.c_str()));
    return wide;
}

/* The row being edited is the logged-in user's own: as stored, since the working copy's
   login may be the one just typed over it. */
bool uhEditingOwnProfile(MSDialog* db)
{
    // With nobody logged in there is no own profile, and an empty login must not be compared with
    // a profile whose login is empty too.
    if (!gSettings.login.User[0])
        return false;
    const std::wstring login = uhWide(gSettings.login.User);
    const UserProfile* stored = usersDialog_getStoredProfile(db);
    // Either match is enough. If "ann" is logged in and has just retyped her login as "anna", the
    // working copy no longer matches but the stored profile still does. If there is no stored
    // profile for the row, the working copy decides. The cast is needed only because the matching
    // function takes a non-const profile.
    return (stored && usersFunc_matchLoginName(const_cast<UserProfile*>(stored), login.c_str()) == 1) ||
           usersFunc_matchLoginName(&gSettings.login.editUser, login.c_str()) == 1;
}

// Records an edit in the dialog state. The flags are only raised here, so an edit to another
// user's row leaves an own-profile flag that was raised earlier as it is. Handlers call this
// before uhStoreAndUpdate, so the own-row test sees the stored profile as it was before the save.
void uhMarkChanged(MSDialog* db)
{
    DICTIONARY_SETTINGS_USERMANAGER& state = gSettings.dialog.users;
    state.bListModified = 1;
    if (uhEditingOwnProfile(db))
        state.bOwnProfileModified = 1;
}

// Last step of the edit handlers: the working copy must hold its final values before this call.
// The update gets false here, after an edit, while the list box hook passes true when a row is
// selected or the dialog opens.
void uhStoreAndUpdate(MSDialog* db)
{
    usersDialog_saveCurrentSettings(db);
    usersDialog_updateDialog(db, false);
}

// Takes the list model off a control that is going away and frees it. Anything that is not a list
// box is treated as a combo box, so only these two item types may be passed. A null item or a
// control without a model is left alone.
void uhDestroyModel(DialogItem* item)
{
    if (!item)
        return;
    ListModel* model = item->type == RTYPE_ListBox ? mdlDialog_listBoxGetListModelP(item->rawItemP)
                                                   : mdlDialog_comboBoxGetListModelP(item->rawItemP);
    if (!model)
        return;
    // The control is detached first, so that it never points to a model that has already been
    // freed.
    if (item->type == RTYPE_ListBox)
        mdlDialog_listBoxSetListModelP(item->rawItemP, nullptr, 0);
    else
        mdlDialog_comboBoxSetListModelP(item->rawItemP, nullptr);
    mdlListModel_destroy(model, true);
}

// Hands the model over to the combo, which keeps it until the next call replaces it or
// uhDestroyModel frees it. The caller must not destroy it afterwards.
void uhSetComboModel(DialogItem* item, ListModel* model)
{
    // The old model has to be fetched before the new one is attached, since the control holds only
    // one pointer. It is freed after the swap, and not at all when it is the same model, as the
    // combo would then be left with a freed one.
    ListModel* old = mdlDialog_comboBoxGetListModelP(item->rawItemP);
    mdlDialog_comboBoxSetListModelP(item->rawItemP, model);
    if (old && old != model)
        mdlListModel_destroy(old, true);
}

// Refreshes the choices of the discipline combo. It may be called at times when the dialog or the
// combo does not exist, and then does nothing.
void uhRebuildDisciplineCombo(MSDialog* db)
{
    DialogItem* combo = db ? mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, USERSDIALOG_ITEM_Discipline, 0) : nullptr;
    if (!combo)
        return;
    // Starting from null lets the failure branch tell whether a model was made before the rebuild
    // gave up.
    ListModel* model = nullptr;
    // Zero means success. On failure the combo keeps the model it had, and a half-built one is
    // freed here because nobody else holds it.
    if (usersDialog_rebuildDisciplinesCombo(&model) == 0)
        uhSetComboModel(combo, model);
    else if (model)
        mdlListModel_destroy(model, true);
}

// Writes the Inbox line into the buffer that the mailbox text is bound to. It does not redraw
// anything: the caller has to synchronize the items afterwards.
void uhMailbox()
{
    char* text = gSettings.dialog.users.cMailboxA;
    const size_t size = sizeof gSettings.dialog.users.cMailboxA;
    // Only messages with the status New are counted. Counts of 0 and 1 have their own wording, and
    // every other count goes through the plural form, so 5 gives "You have 5 new messages in your
    // Inbox."
    const int count = toolsMessages_getNumMsgsByStatus(uhWide(gSettings.login.User).c_str(), TOOLS_MESSAGE_STATUS_New);
    if (count == 0)
        std::snprintf(text, size, "There are no new messages in your Inbox.");
    else if (count == 1)
        std::snprintf(text, size, "You have 1 new message in your Inbox.");
    else
        std::snprintf(text, size, "You have %d new messages in your Inbox.", count);
}

// A message without an item gives id 0, which has no row in the help table, so the focus help is
// then cleared.
int uhItemId(const DialogItemMessage* m)
{
    return m->dialogItemP ? m->dialogItemP->id : 0;
}

} // namespace

// Returns null for an item without help text; the returned text belongs to the table.
const wchar_t* usersHooks_getFocusHelp(Int32 itemId)
{
    for (const UsersHelp& help : kUsersHelp)
        if (help.item == itemId)
            return help.text;
    return nullptr;
}

// An item without help shows an empty text instead of nothing being done, because otherwise the
// help of the item that had the focus before would stay on display.
void usersHooks_displayFocusHelp(MSDialog* db, Int32 itemId)
{
    if (!db)
        return;
    const wchar_t* text = usersHooks_getFocusHelp(itemId);
    dialog_displayMLText(db, USERSDIALOG_ITEM_FocusHelp, text ? text : L"");
}

// Hook of the users list. Creation attaches a model filled from gSettings.usersList,
// initialization selects the logged-in user's row, a change of selection loads the chosen row into
// the dialog, and destruction frees the model.
void usersHooks_listBox(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    DialogItem* item = m->dialogItemP;
    switch (m->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item)
            if (ListModel* model = mdlListModel_create(3))
            {
                // The column count 3 has to be the same in the model's creation, in this fill and
                // in the attachment to the list box.
                usersDialog_buildListModelFromUsers(model, gSettings.usersList, 3);
                mdlDialog_listBoxSetListModelP(item->rawItemP, model, 3);
            }
        mdlDialog_itemsSynch(m->db);
        break;
    case DITEM_MESSAGE_DESTROY:
        uhDestroyModel(item);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        usersHooks_displayFocusHelp(m->db, uhItemId(m));
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The host also sends this message when the value stays the same; reloading the row then
        // would be wasted work.
        if (m->u.stateChanged.reallyChanged)
        {
            usersDialog_updateDialog(m->db, true);
            uhRebuildDisciplineCombo(m->db);
            // Comes last so that one redraw shows both the newly loaded fields and the rebuilt
            // discipline list.
            mdlDialog_itemsSynch(m->db);
        }
        break;
    case DITEM_MESSAGE_INIT:
    {
        if (!item)
            break;
        ListModel* model = mdlDialog_listBoxGetListModelP(item->rawItemP);
        // The first row is the fallback when nobody is logged in or the login is not in the list.
        int row = 0;
        if (gSettings.login.User[0])
        {
            const std::wstring login = uhWide(gSettings.login.User);
            const int size = qxList_getSize(gSettings.usersList);
            // List members are numbered from 1 and list box rows from 0, so a match on member 3
            // selects row 2. This relies on the model's rows standing in the same order as
            // gSettings.usersList.
            for (int i = 1; i <= size; ++i)
                if (auto* p = static_cast<UserProfile*>(qxList_getMemberByIndex(gSettings.usersList, i));
                    p && usersFunc_matchLoginName(p, login.c_str()) == 1)
                {
                    row = i - 1;
                    break;
                }
        }
        // With an empty list the row count is 0 and row 0 fails this test, so nothing is selected.
        if (model && row < mdlListModel_getRowCount(model))
        {
            // Keeps the last column index from going below 0: 3 columns select cells 0 to 2, and a
            // reported count of 0 still selects 0 to 0.
            const int columns = std::max(1, mdlDialog_listBoxGetNumColumns(item->rawItemP));
            mdlDialog_listBoxSelectCells(item->rawItemP, row, row, 0, columns - 1, true, false);
            mdlDialog_listBoxSetTopRow(item->rawItemP, row);
        }
        // The fields are loaded by a direct call, so the first display does not depend on the
        // selection above sending a state change.
        usersDialog_updateDialog(m->db, true);
        uhRebuildDisciplineCombo(m->db);
        // The Inbox line needs a user whose messages can be counted. It is filled before the
        // synchronization below, which brings the bound text to the screen.
        if (loginDialog_loggedIn())
            uhMailbox();
        mdlDialog_itemsSynch(m->db);
        break;
    }
    default:
        // Tells the dialog manager that the hook did not handle the message, so that it applies
        // its own default handling.
        m->msgUnderstood = false;
        break;
    }
}

// Shared hook of the push buttons, the rights toggles, the tab pages and the ordinary text fields.
// Text fields are bound to the working profile by their access strings, so for them a change only
// has to be marked and stored; toggles need their bit set first.
void usersHooks_items(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    DialogItem* item = m->dialogItemP;
    switch (m->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        // The command is given to the button once, at creation, after which a press needs no code
        // in this hook. Buttons that have no row in kUsersButtons are left as the resource defines
        // them.
        if (item && item->type == RTYPE_PushButton)
            for (const UsersButton& button : kUsersButtons)
                if (button.item == item->id)
                    mdlDialog_pushButtonSetInfo(item->rawItemP, button.command, 0, false);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        usersHooks_displayFocusHelp(m->db, uhItemId(m));
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (!m->u.stateChanged.reallyChanged || !item)
            break;
        /* the rights toggles are not bound: the bit follows the toggle */
        if (item->type == RTYPE_ToggleButton)
            for (int i = 0; i < usersDialog_rightToggleCount; ++i)
                if (usersDialog_rightToggles[i].item == item->id)
                {
                    // Zeroed so that the union holds no stray bits if the host fills in only part
                    // of it.
                    MSValueDescr value{};
                    int format = 0;
                    mdlDialog_itemGetValue(&format, &value, nullptr, m->db, item->itemIndex, 0);
                    // The format reported by the host tells which member of the union is valid:
                    // the long one for FMT_LONG, the 64-bit one for the other formats. Any nonzero
                    // value counts as on.
                    const bool on = (format == FMT_LONG ? value.value.lVal : value.value.i64Val) != 0;
                    UInt32& rights = gSettings.login.editUser.iRights;
                    // Only this toggle's bit changes. With rights 0101 and right 0100, on leaves
                    // 0101 and off gives 0001. The reference writes straight into the working
                    // profile, so the store below already picks up the new bit.
                    rights = on ? rights | usersDialog_rightToggles[i].right
                                : rights & ~usersDialog_rightToggles[i].right;
                }
        // Reached by the toggles after their bit is set and by the other items directly. Marking
        // comes before storing so that the own-profile test still sees the profile from before
        // this edit.
        uhMarkChanged(m->db);
        uhStoreAndUpdate(m->db);
        break;
    default:
        m->msgUnderstood = false;
        break;
    }
}

// Hook of the password and confirm texts only; for any other item the message is passed back as
// not handled. Focus arms the replacement of the asterisks, the first key performs it, and the
// state change at the end of typing takes the hash and masks the text again.
void usersHooks_text(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    DialogItem* item = m->dialogItemP;
    if (!item || (item->id != USERSDIALOG_ITEM_Password && item->id != USERSDIALOG_ITEM_Confirm))
    {
        m->msgUnderstood = false;
        return;
    }
    DICTIONARY_SETTINGS_USERMANAGER& state = gSettings.dialog.users;
    // This one test picks the buffer, its size and its flag below, so the three always belong to
    // the same text.
    const bool password = item->id == USERSDIALOG_ITEM_Password;
    char* field = password ? state.cPasswordA : state.cConfirmPasswordA;
    const size_t fieldSize = password ? sizeof state.cPasswordA : sizeof state.cConfirmPasswordA;
    bool& entered = s_passwordEntered[password ? 0 : 1];
    switch (m->messageType)
    {
    case DITEM_MESSAGE_FOCUSIN:
        // The asterisks stay in place until a key is pressed, so merely tabbing through the text
        // does not empty it.
        entered = true;
        usersHooks_displayFocusHelp(m->db, item->id);
        break;
    case DITEM_MESSAGE_KEYSTROKE:
        if (entered)
        {
            /* the first key replaces the asterisks */
            entered = false;
            // Clears the whole buffer, not just its first byte, so no asterisk is left behind the
            // new first character.
            std::memset(field, 0, fieldSize);
            // The key is made into a one-character text because the conversion to CP1252 works on
            // zero-terminated text.
            const wchar_t key[2] = {wchar_t(m->u.keystroke.keystroke), 0};
            // Control keys only clear the asterisks: "a" leaves the field as "a", while backspace
            // (8) or another code below 32 leaves it empty.
            if (key[0] != 8 && key[0] >= 32)
                qxData_wideToCp1252Field(field, fieldSize, key);
            // The field was changed behind the host's back, so the item has to be redrawn from it.
            mdlDialog_itemSynch(m->db, item->itemIndex);
        }
        else
        {
            // Needed as an output argument; the answer is not used, since the state change message
            // reports the edit.
            int changed = 0;
            mdlDialog_itemSetState(&changed, m->db, item->itemIndex);
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
    {
        if (!m->u.stateChanged.reallyChanged)
            break;
        UserProfile& work = gSettings.login.editUser;
        // The hash and the length must be taken here, while the field still holds the typed text.
        // Further down it contains asterisks, which would give the same hash for all passwords of
        // equal length.
        const UInt32 hash = qxMath_encodeAString(field);
        const size_t length = std::strlen(field);
        if (password)
        {
            // A new password empties the confirm text, so the user sees that the confirmation has
            // to be typed again.
            std::memset(state.cConfirmPasswordA, 0, sizeof state.cConfirmPasswordA);
            work.iPasswordHash = hash;
            work.ulPasswordLength = length;
            // Gets the typed text itself and therefore has to run before the masking below.
            users_notePasswordTyped(&work, field);
        }
        else
            work.iConfirmHash = hash;
        /* the typed text is not kept once its hash is taken */
        std::memset(field, '*', std::min(length, fieldSize - 1));
        // The mask has as many asterisks as characters were typed, limited to the room before the
        // terminator: 6 characters give 6 asterisks and the zero in field[6].
        field[std::min(length, fieldSize - 1)] = 0;
        // The flags are set here instead of through uhMarkChanged because a change to one's own
        // password or confirmation also has to raise bOwnPasswordChanged.
        state.bListModified = 1;
        if (uhEditingOwnProfile(m->db))
            state.bOwnProfileModified = state.bOwnPasswordChanged = 1;
        // Runs after the masking, so the save and the refresh of the dialog find only asterisks in
        // the text field.
        uhStoreAndUpdate(m->db);
        break;
    }
    default:
        m->msgUnderstood = false;
        break;
    }
}

// Hook of the standard, discipline and report database combos, told apart by item id. Each gets
// its model at creation and loses it at destruction. The chosen text reaches the working profile
// through the access string; this hook adds the settings that depend on the choice.
void userHooks_comboBox(void* message)
{
    auto* m = static_cast<DialogItemMessage*>(message);
    DialogItem* item = m->dialogItemP;
    if (!item)
    {
        m->msgUnderstood = false;
        return;
    }
    UserProfile& work = gSettings.login.editUser;
    switch (m->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        if (item->id == USERSDIALOG_ITEM_Standard)
        {
            ListModel* model = nullptr;
            // A local copy, so that the list builder gets a writable buffer and cannot alter the
            // standard in the working profile.
            wchar_t active[256];
            std::swprintf(active, 256, L"%ls", uhWide(work.cStandardsA).c_str());
            if (standard_buildListModel(&model, gSettings.config.cStandardsDirW, nullptr, active, 0, 0, nullptr) == 0)
                uhSetComboModel(item, model);
        }
        else if (item->id == USERSDIALOG_ITEM_Discipline)
        {
            // A profile without a discipline starts with the one of the current login, and so does
            // an empty report database below. Both are filled in before the list is rebuilt, and
            // neither counts as an edit, as no changed flag is raised here.
            if (!work.cDisciplinesA[0])
                uhCopy(work.cDisciplinesA, gSettings.login.Discipline);
            if (!work.cReportDatabaseA[0])
                uhCopy(work.cReportDatabaseA, gSettings.login.Discipline);
            uhRebuildDisciplineCombo(m->db);
        }
        else if (item->id == USERSDIALOG_ITEM_ReportDb)
        {
            char folder[MAXFILELENGTH];
            // A conversion result of 0 leaves an empty folder text rather than whatever the
            // uninitialized buffer held.
            if (qxData_wideToCp1252Field(folder, sizeof folder, gSettings.config.cReportDisciplinesDirW) == 0)
                folder[0] = 0;
            std::wstring dsnPath;
            // Without a configured directory dsnPath stays empty, and the list builder below gets
            // an empty text instead of a null pointer.
            if (const TChar* path = gSettings.config.cReportFileDsnDirP)
            {
                // Sized generously at four wide characters for each source character, plus one: a
                // path of length 4 gets 17 elements, of which 16 are offered to the conversion.
                std::wstring wide(4 * qxTChar_strlen(path) + 1, L'\0');
                qxTChar_towcs(wide.data(), path, wide.size() - 1);
                // Assigning from c_str() stops at the first zero, which drops the unused rest of
                // the oversized buffer.
                dsnPath = wide.c_str();
            }
            /* the report dialog's own choice is only the list's starting point */
            char active[sizeof gSettings.dialog.report.cDatabaseNameA];
            uhCopy(active, gSettings.dialog.report.cDatabaseNameA);
            // Passed by address below, so a local copy keeps the report dialog's own type from
            // being changed.
            int type = gSettings.dialog.report.iType;
            ListModel* model = nullptr;
            // On success the combo takes over the model; after a failure it is freed here and the
            // combo keeps what it had.
            if (disciplines_buildListModel(&model, folder, "", active, &type, "[No Discipline]", dsnPath.c_str()) == 0)
                uhSetComboModel(item, model);
            else if (model)
                mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_DESTROY:
        uhDestroyModel(item);
        break;
    case DITEM_MESSAGE_FOCUSIN:
        usersHooks_displayFocusHelp(m->db, item->id);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (!m->u.stateChanged.reallyChanged)
            break;
        // Done before the branches below and before the store, so the own-profile test uses the
        // stored profile from before this change.
        uhMarkChanged(m->db);
        if (item->id == USERSDIALOG_ITEM_Standard)
        {
            // An emptied choice falls back to the standard of the current login, so the profile is
            // not left without a standard if the login has one.
            if (!work.cStandardsA[0])
                uhCopy(work.cStandardsA, gSettings.login.cStandardA);
            // The locked tables and the discipline were chosen under the previous standard, so
            // they are dropped together with the lock bit. This has to happen before the
            // discipline combo is rebuilt, so that the rebuild does not start from the old
            // discipline.
            work.iRights &= ~UInt32(USERS_RIGHT_LockFeatureTables);
            work.cLockedTablesA[0] = 0;
            work.cDisciplinesA[0] = 0;
            uhRebuildDisciplineCombo(m->db);
        }
        else if (item->id == USERSDIALOG_ITEM_Discipline)
        {
            work.iRights &= ~UInt32(USERS_RIGHT_LockFeatureTables);
            ListModel* model = mdlDialog_comboBoxGetListModelP(item->rawItemP);
            const int row = mdlDialog_comboBoxGetIndex(item->rawItemP);
            // The storage type comes from the selected row of the combo's model, not from the
            // discipline's name. Type 1 sets the native bit and any other result clears it, so the
            // bit never lingers from the previous choice.
            if (disciplines_getStorageTypeFromListModelRow(model, row) == 1)
                work.iRights |= USERS_RIGHT_NativeDiscipline;
            else
                work.iRights &= ~UInt32(USERS_RIGHT_NativeDiscipline);
        }
        // The report database combo has no branch of its own and comes straight here: its bound
        // field already holds the choice and only has to be stored.
        uhStoreAndUpdate(m->db);
        break;
    default:
        m->msgUnderstood = false;
        break;
    }
}

/* ---- dialog 21 ---- */

#define UE "gSettings.login.editUser."
// Adjacent literals are joined, so UM "cMailboxA" becomes "gSettings.dialog.users.cMailboxA". The
// host looks the variable up by this text, so the compiler does not notice when a field is renamed
// and the string is not.
#define UM "gSettings.dialog.users."
// For one-line items, all 12 units high. The last argument is the id of the tab page that the item
// sits on, or 0 for an item outside the tabs.
#define UH_ON_PAGE(type, id, x, y, w, label, access, hook, page) \
    {type, id, {x, y, w, 12}, label, access, hook, 0, 0, nullptr, page}
// The field is pasted onto the working profile's prefix, so it must be the exact name of a member
// of editUser, given as a literal.
#define UH_TEXT(id, y, label, field, page) \
    UH_ON_PAGE(RTYPE_Text, id, 90, y, 180, label, UE field, USERSHOOKS_HOOKID_Items, page)
// Toggles carry no access string. Their id must be listed in usersDialog_rightToggles, because
// usersHooks_items uses that table to find the bit to change.
#define UH_TOGGLE(id, x, y, label, page) \
    UH_ON_PAGE(RTYPE_ToggleButton, id, x, y, 150, label, nullptr, USERSHOOKS_HOOKID_Items, page)
// No access string or command is given here; usersHooks_items sets the command at creation from
// kUsersButtons.
#define UH_BUTTON(id, x, y, w, label, page) \
    {RTYPE_PushButton, id, {x, y, w, 14}, label, nullptr, USERSHOOKS_HOOKID_Items, 0, 0, nullptr, page}
// All pages share one rectangle and name the tab list as their parent, so they lie on top of each
// other and the tab list shows one at a time.
#define UH_PAGE(id, label) \
    {RTYPE_TabPage, id, {200, 20, 300, 200}, label, nullptr, USERSHOOKS_HOOKID_Items, 0, 0, nullptr, USERSDIALOG_ITEM_Tabs}

// The list, the New and Delete buttons, the focus help, Save and Cancel have page 0 and stay
// visible whichever tab is open. The discipline combo and the disciplines text are bound to the
// same field, cDisciplinesA, so a change in either one is a change to both.
static const DialogItemRsc usersItems[] = {
    {RTYPE_ListBox, USERSDIALOG_ITEM_List, {6, 6, 188, 180}, nullptr, nullptr, USERSHOOKS_HOOKID_ListBox, 0, 0, nullptr,
     0},
    UH_BUTTON(USERSDIALOG_ITEM_NewUser, 6, 190, 60, L"New User", 0),
    UH_BUTTON(USERSDIALOG_ITEM_NewGroup, 70, 190, 60, L"New Group", 0),
    UH_BUTTON(USERSDIALOG_ITEM_Delete, 134, 190, 60, L"Delete", 0),
    {RTYPE_TabPageList, USERSDIALOG_ITEM_Tabs, {200, 6, 300, 214}, nullptr, nullptr, 0, 0, USERSDIALOG_PAGE_Login,
     nullptr, 0},
    UH_PAGE(USERSDIALOG_PAGE_Login, L"Login Details"),
    UH_PAGE(USERSDIALOG_PAGE_Tools, L"Tools"),
    UH_PAGE(USERSDIALOG_PAGE_Privileges, L"Privileges"),
    UH_PAGE(USERSDIALOG_PAGE_Locked, L"Locked Settings"),
    UH_PAGE(USERSDIALOG_PAGE_Certify, L"Certification"),
    UH_PAGE(USERSDIALOG_PAGE_Signature, L"Digital Signature"),
    UH_PAGE(USERSDIALOG_PAGE_Tasks, L"User Tasks"),
    /* login details */
    UH_TEXT(USERSDIALOG_ITEM_Login, 30, L"Login:", "cLoginA", USERSDIALOG_PAGE_Login),
    UH_TEXT(USERSDIALOG_ITEM_FullName, 46, L"Full Name:", "cFullNameA", USERSDIALOG_PAGE_Login),
    {RTYPE_Text, USERSDIALOG_ITEM_Password, {290, 62, 180, 12}, L"Password:", UM "cPasswordA", USERSHOOKS_HOOKID_Text,
     TEXT_NOECHO, 0, nullptr, USERSDIALOG_PAGE_Login},
    {RTYPE_Text, USERSDIALOG_ITEM_Confirm, {290, 78, 180, 12}, L"Confirm Password:", UM "cConfirmPasswordA",
     USERSHOOKS_HOOKID_Text, TEXT_NOECHO, 0, nullptr, USERSDIALOG_PAGE_Login},
    /* tools */
    UH_TOGGLE(35051, 210, 30, L"Administrator", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35046, 210, 44, L"Edit Standard", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35276, 210, 58, L"View Standard", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35048, 210, 72, L"Conform", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35047, 210, 86, L"Suggest Features", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35050, 210, 100, L"Report", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35105, 210, 114, L"Drafting", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35351, 210, 128, L"Auto-start Drafting", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35324, 360, 30, L"User Manager", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35358, 360, 44, L"Brand", USERSDIALOG_PAGE_Tools),
    UH_TOGGLE(35359, 360, 58, L"Modify Branding", USERSDIALOG_PAGE_Tools),
    /* privileges */
    UH_TOGGLE(35212, 210, 30, L"Store Password", USERSDIALOG_PAGE_Privileges),
    UH_TOGGLE(35268, 210, 44, L"Configure", USERSDIALOG_PAGE_Privileges),
    /* locked settings */
    UH_TOGGLE(35360, 210, 30, L"Lock Standard", USERSDIALOG_PAGE_Locked),
    UH_ON_PAGE(RTYPE_ComboBox, USERSDIALOG_ITEM_Standard, 330, 30, 160, nullptr, UE "cStandardsA",
               USERSHOOKS_HOOKID_Combo, USERSDIALOG_PAGE_Locked),
    UH_TOGGLE(35355, 210, 46, L"Lock Disciplines", USERSDIALOG_PAGE_Locked),
    UH_ON_PAGE(RTYPE_ComboBox, USERSDIALOG_ITEM_Discipline, 330, 46, 160, nullptr, UE "cDisciplinesA",
               USERSHOOKS_HOOKID_Combo, USERSDIALOG_PAGE_Locked),
    UH_ON_PAGE(RTYPE_Text, USERSDIALOG_ITEM_Disciplines, 330, 62, 130, nullptr, UE "cDisciplinesA",
               USERSHOOKS_HOOKID_Items, USERSDIALOG_PAGE_Locked),
    UH_BUTTON(USERSDIALOG_ITEM_ChooseDisc, 464, 62, 26, L"...", USERSDIALOG_PAGE_Locked),
    UH_TOGGLE(35280, 210, 78, L"Lock Feature Tables", USERSDIALOG_PAGE_Locked),
    UH_ON_PAGE(RTYPE_Text, USERSDIALOG_ITEM_Tables, 330, 78, 130, nullptr, UE "cLockedTablesA",
               USERSHOOKS_HOOKID_Items, USERSDIALOG_PAGE_Locked),
    UH_BUTTON(USERSDIALOG_ITEM_ChooseTables, 464, 78, 26, L"...", USERSDIALOG_PAGE_Locked),
    UH_TOGGLE(35352, 210, 94, L"Add Other Tables", USERSDIALOG_PAGE_Locked),
    UH_TOGGLE(35053, 210, 110, L"Lock Report Database", USERSDIALOG_PAGE_Locked),
    UH_ON_PAGE(RTYPE_ComboBox, USERSDIALOG_ITEM_ReportDb, 330, 110, 160, nullptr, UE "cReportDatabaseA",
               USERSHOOKS_HOOKID_Combo, USERSDIALOG_PAGE_Locked),
    /* certification */
    UH_TOGGLE(35350, 210, 30, L"Place Certify Markers", USERSDIALOG_PAGE_Certify),
    UH_TOGGLE(35270, 210, 44, L"Certify", USERSDIALOG_PAGE_Certify),
    UH_TOGGLE(35356, 210, 58, L"Transient Watermark", USERSDIALOG_PAGE_Certify),
    UH_TEXT(USERSDIALOG_ITEM_CertMarker, 74, L"Marker Cell:", "cCertifyMarkerCellA", USERSDIALOG_PAGE_Certify),
    UH_BUTTON(USERSDIALOG_ITEM_PickMarker, 274, 74, 20, L"...", USERSDIALOG_PAGE_Certify),
    UH_TEXT(USERSDIALOG_ITEM_Watermark, 90, L"Watermark Cell:", "cWatermarkCellA", USERSDIALOG_PAGE_Certify),
    UH_BUTTON(USERSDIALOG_ITEM_PickWatermark, 274, 90, 20, L"...", USERSDIALOG_PAGE_Certify),
    UH_TEXT(USERSDIALOG_ITEM_CertLibrary, 106, L"Cell Library:", "cWatermarkCellLibA", USERSDIALOG_PAGE_Certify),
    UH_BUTTON(USERSDIALOG_ITEM_BrowseCertLib, 274, 106, 20, L"...", USERSDIALOG_PAGE_Certify),
    /* digital signature */
    UH_TOGGLE(35353, 210, 30, L"Place Signature Markers", USERSDIALOG_PAGE_Signature),
    UH_TOGGLE(35354, 210, 44, L"Sign", USERSDIALOG_PAGE_Signature),
    UH_TOGGLE(35357, 210, 58, L"Transient Signature", USERSDIALOG_PAGE_Signature),
    UH_TEXT(USERSDIALOG_ITEM_SigMarker, 74, L"Marker Cell:", "cSignatureMarkerCellA", USERSDIALOG_PAGE_Signature),
    UH_BUTTON(USERSDIALOG_ITEM_PickSigMarker, 274, 74, 20, L"...", USERSDIALOG_PAGE_Signature),
    UH_TEXT(USERSDIALOG_ITEM_SigCell, 90, L"Signature Cell:", "cSignatureCellA", USERSDIALOG_PAGE_Signature),
    UH_BUTTON(USERSDIALOG_ITEM_PickSigCell, 274, 90, 20, L"...", USERSDIALOG_PAGE_Signature),
    UH_TEXT(USERSDIALOG_ITEM_SigLibrary, 106, L"Cell Library:", "cSignatureCellLibA", USERSDIALOG_PAGE_Signature),
    UH_BUTTON(USERSDIALOG_ITEM_BrowseSigLib, 274, 106, 20, L"...", USERSDIALOG_PAGE_Signature),
    /* user tasks */
    UH_ON_PAGE(RTYPE_Text, USERSDIALOG_ITEM_Mailbox, 210, 30, 280, nullptr, UM "cMailboxA", USERSHOOKS_HOOKID_Items,
               USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34180, 210, 46, 120, L"Inbox", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34181, 210, 62, 120, L"Clear Cache", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34182, 210, 78, 120, L"Clear Settings", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34609, 210, 94, 120, L"Standards", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34610, 210, 110, 120, L"Disciplines", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34183, 340, 46, 120, L"Configuration", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34082, 340, 62, 120, L"Menu File", USERSDIALOG_PAGE_Tasks),
    UH_BUTTON(34137, 340, 78, 120, L"Data Sources", USERSDIALOG_PAGE_Tasks),
    {RTYPE_MLText, USERSDIALOG_ITEM_FocusHelp, {200, 224, 300, 40}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    UH_BUTTON(USERSDIALOG_ITEM_Save, 340, 270, 70, L"Save", 0),
    UH_BUTTON(USERSDIALOG_ITEM_Cancel, 420, 270, 70, L"Cancel", 0),
};

// The item count is computed from the array, so adding or removing an entry in usersItems needs no
// change here.
static const DialogBoxRsc usersBox = {USERSDIALOG_ID, L"User Manager", 0, 0, {0, 0, 506, 290}, usersItems,
                                      int(sizeof usersItems / sizeof usersItems[0])};

// Makes the dialog available under its resource type and id; the box and its items are static and
// stay valid while the program runs.
const MdlResourceEntry usersDialog_resources[] = {
    {RTYPE_DialogBox, USERSDIALOG_ID, &usersBox, sizeof(DialogBoxRsc)},
};
// Kept by hand: it has to grow with each entry added to usersDialog_resources.
const int usersDialog_resourceCount = 1;
