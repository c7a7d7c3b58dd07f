/* The mailbox dialog: resource, in-memory mailboxes, helpers, hooks and key-in. */
#include "toolsMessagesDialog.h"
#include <cstring>
#include <ctime>
#include <cwchar>
#include <string>
#include <vector>
#include "admin.h"
#include "errorMsg.h"
#include "loginDialog.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "mdlResource.h"
#include "qxData.h"
#include "qxList.h"
#include "qxTChar.h"
#include "toolsMessages.h"
#include "winCrt.h"

/* ---- resources ---- */

#define TM_VALUES "gSettings.dialog.tools.messages."
// Works only on a true array: given a pointer it would divide the pointer's size. The int cast
// fits the count fields of the resource structs.
#define TM_COUNT(items) int(sizeof(items) / sizeof(items[0]))
// Buttons share one row at y 238, 60 wide, and one hook that tells them apart by id. The x values
// used below step by 66, leaving a gap of 6.
#define TM_BUTTON(id, x, label) \
    {RTYPE_PushButton, id, {x, 238, 60, 14}, label, nullptr, TOOLSMESSAGES_HOOK_Items, 0, 0, nullptr, 0}

// The order must follow the TOOLS_MAILBOX_ values, because the chosen position is stored in the
// Mailbox setting and then used as an index: Drafts is third here and has value 2. The null entry
// ends the list.
static const MSWChar* const kMailboxNames[] = {L"Inbox", L"Sent", L"Drafts", nullptr};

// The mailbox button is tied to a setting by its access string. The list and the text have none,
// so code in this file fills and reads them. The list box has its own hook, and the text item has
// no hook.
static const DialogItemRsc kMessageItems[] = {
    {RTYPE_OptionButton, TOOLSMESSAGES_ITEM_Mailbox, {6, 4, 100, 12}, L"Mailbox:", TM_VALUES "Mailbox",
     TOOLSMESSAGES_HOOK_Items, 0, 0, kMailboxNames, 0},
    {RTYPE_ListBox, TOOLSMESSAGES_ITEM_List, {6, 20, 388, 120}, nullptr, nullptr, TOOLSMESSAGES_HOOK_ListBox, 0, 0,
     nullptr, 0},
    {RTYPE_MLText, TOOLSMESSAGES_ITEM_Text, {6, 146, 388, 86}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    TM_BUTTON(TOOLSMESSAGES_ITEM_New, 6, L"New"),
    TM_BUTTON(TOOLSMESSAGES_ITEM_To, 72, L"To..."),
    TM_BUTTON(TOOLSMESSAGES_ITEM_Send, 138, L"Send"),
    TM_BUTTON(TOOLSMESSAGES_ITEM_Discard, 204, L"Discard"),
    TM_BUTTON(TOOLSMESSAGES_ITEM_Delete, 270, L"Delete"),
};

static const DialogBoxRsc kMessagesBox = {TOOLSMESSAGES_DIALOGID, L"Messages", TOOLSMESSAGES_HOOK_Dialog, 0,
                                          {0, 0, 400, 258}, kMessageItems, TM_COUNT(kMessageItems)};

const MdlResourceEntry toolsMessagesDialog_resources[] = {
    {RTYPE_DialogBox, TOOLSMESSAGES_DIALOGID, &kMessagesBox, sizeof(DialogBoxRsc)},
};
const int toolsMessagesDialog_resourceCount = TM_COUNT(toolsMessagesDialog_resources);

/* ---- state ---- */

namespace {

// Size of both list arrays; the TOOLS_MAILBOX_ values 0 to 2 are their indexes, so a new mailbox
// needs a higher count here and a name in kMailboxNames.
constexpr int kMailboxes = 3;
// The text field of TOOLS_MESSAGE without its terminator: 1024 - 1.
constexpr size_t kTextChars = 1023;
/* the text a list row shows with its line breaks as "; " */
constexpr size_t kPreviewChars = 80;

/* the mailboxes as the dialog shows and changes them, and as they were read */
QXLIB_LINKEDLISTNODE* s_mailbox[kMailboxes];
// Kept unchanged while the dialog is open, since the merge on closing compares against it to tell
// what the dialog deleted from what others added.
QXLIB_LINKEDLISTNODE* s_loaded[kMailboxes];
// Holds the message being written or the last one selected. An empty recipient field in it keeps
// Send disabled.
TOOLS_MESSAGE         s_compose;

DICTIONARY_SETTINGS_TOOLS_MESSAGES& values() { return gSettings.dialog.tools.messages; }

// The setting is checked before it serves as an array index; a value outside 0 to 2 falls back to
// the Inbox.
int shownMailbox()
{
    const Int32 shown = values().Mailbox;
    return shown >= 0 && shown < kMailboxes ? shown : TOOLS_MAILBOX_Inbox;
}

// Matches toolsMessages_setModifiedMailBox: a value that is neither Inbox nor Sent means the
// Drafts flag.
bool modified(int mailbox)
{
    return mailbox == TOOLS_MAILBOX_Inbox  ? values().InboxModified
           : mailbox == TOOLS_MAILBOX_Sent ? values().SentModified
                                           : values().DraftModified;
}

// Windows-1252 uses one byte per character, so the byte length plus a terminator is room enough
// for the wide text.
std::wstring tmWide(const char* text)
{
    std::vector<WChar> wide(std::strlen(text) + 1);
    qxData_wideFromCp1252Field(wide.data(), wide.size(), text, wide.size());
    return wide.data();
}

std::wstring loginWide() { return tmWide(gSettings.login.User); }

// A null dialog gives a null item, so the helpers built on this do nothing when there is no
// dialog.
DialogItem* tmItem(MSDialog* db, UInt32 type, Int32 id) { return db ? mdlDialog_itemGetByTypeAndId(db, type, id, 0) : nullptr; }

RawItemHdr* listBoxOf(MSDialog* db)
{
    DialogItem* item = tmItem(db, RTYPE_ListBox, TOOLSMESSAGES_ITEM_List);
    return item ? item->rawItemP : nullptr;
}

// Rows count from 0 and -1 means no selection. List members are addressed from 1, so callers pass
// row + 1 to the qxList functions.
int selectedRow(RawItemHdr* listBox)
{
    bool found = false;
    int row = -1, col = -1;
    if (!listBox || mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox) != SUCCESS || !found)
        return -1;
    return row;
}

// Deselects all rows first, so that a single row stays selected. A row of -1 therefore just clears
// the selection. The row count comes from the list model, so the model must be in place before
// this is called.
void selectRow(RawItemHdr* listBox, int row)
{
    const int columns = mdlDialog_listBoxGetNumColumns(listBox);
    ListModel* model = mdlDialog_listBoxGetListModelP(listBox);
    const int rows = model ? mdlListModel_getRowCount(model) : 0;
    if (rows > 0)
        mdlDialog_listBoxSelectCells(listBox, 0, rows - 1, 0, columns - 1, false, false);
    if (row >= 0)
        mdlDialog_listBoxSelectCells(listBox, row, row, 0, columns - 1, true, true);
}

/* the text of item 40414, at most 1023 characters */
void readText(MSDialog* db, char* text)
{
    // Emptied first, so that a missing item or a failed read leaves an empty text rather than the
    // previous one.
    text[0] = 0;
    DialogItem* item = tmItem(db, RTYPE_MLText, TOOLSMESSAGES_ITEM_Text);
    if (!item)
        return;
    // One element more than the length passed to the read, zero filled, so the text stays
    // terminated even at the full 1023 characters.
    std::vector<MSWChar> wide(kTextChars + 1, 0);
    if (mdlDialog_itemGetValue(nullptr, nullptr, wide.data(), db, item->itemIndex, int(kTextChars)) == SUCCESS)
        qxData_wideToCp1252Field(text, kTextChars + 1, wide.data());
}

void showText(MSDialog* db, const char* text)
{
    if (DialogItem* item = tmItem(db, RTYPE_MLText, TOOLSMESSAGES_ITEM_Text))
        mdlDialog_itemSetStringValue(db, item->itemIndex, tmWide(text).c_str());
}

void setEnabled(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    if (DialogItem* item = tmItem(db, type, id))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// A draft is labelled New, like an unread message; an unknown status gives an empty cell.
const wchar_t* statusText(Int32 status)
{
    switch (status)
    {
    case TOOLS_MESSAGE_STATUS_New:
    case TOOLS_MESSAGE_STATUS_Draft: return L"New";
    case TOOLS_MESSAGE_STATUS_Read: return L"Read";
    case TOOLS_MESSAGE_STATUS_Sent: return L"Sent";
    default: return L"";
    }
}

bool shownAsNew(Int32 status) { return status == TOOLS_MESSAGE_STATUS_New || status == TOOLS_MESSAGE_STATUS_Draft; }

// Line breaks are replaced only in texts shorter than 80 characters: "Hi" and "Bob" on two lines
// become "Hi; Bob". A text of 80 or more is returned unchanged.
std::wstring preview(const char* text)
{
    std::wstring wide = tmWide(text);
    if (wide.size() >= kPreviewChars)
        return wide;
    std::wstring out;
    for (wchar_t c : wide)
        if (c == L'\n')
            out += L"; ";
        else
            out += c;
    return out;
}

// A date of 0 means none and gives an empty cell instead of 1970. Other dates are shown in local
// time, with the day in the locale's format.
std::wstring dateText(Int64 sendDate)
{
    if (!sendDate)
        return L"";
    std::time_t when = static_cast<std::time_t>(sendDate);
    std::tm local{};
    localtime_s(&local, &when);
    wchar_t out[128] = L"";
    std::wcsftime(out, 128, L"%x  %H:%M", &local);
    return out;
}

// Fills the four cells of a row, both for a new model and to refresh one row after its status
// changed. The second cell names the other party: the sender in the Inbox, the recipients
// elsewhere. It must agree with the title set by toolsMessagesDialog_rebuiltListBox.
void fillRow(ListRow* row, const TOOLS_MESSAGE& m, int mailbox)
{
    const std::wstring cells[4] = {statusText(m.status), tmWide(mailbox == TOOLS_MAILBOX_Inbox ? m.from : m.to),
                                   preview(m.text), dateText(m.sendDate)};
    const int font = shownAsNew(m.status) ? TOOLSMESSAGES_FONT_New : TOOLSMESSAGES_FONT_Other;
    for (int c = 0; c < 4; ++c)
    {
        ListCell* cell = mdlListRow_getCellAtIndex(row, c);
        mdlListCell_setStringValue(cell, cells[c].c_str(), true);
        mdlListCell_setFont(cell, font);
    }
}

/* the compose record saved as a Draft in the in-memory Drafts */
void saveDraft()
{
    // Works on a copy, so the compose record keeps its own status and mailbox. The caller must
    // have put the typed text into the record first, as the text item does not write to it.
    TOOLS_MESSAGE draft = s_compose;
    draft.status = TOOLS_MESSAGE_STATUS_Draft;
    draft.mailbox = TOOLS_MAILBOX_Drafts;
    if (s_mailbox[TOOLS_MAILBOX_Drafts])
        qxList_insertAfterMemberIndex(s_mailbox[TOOLS_MAILBOX_Drafts], -1, 1, &draft);
    // Without the flag, writeBack would skip Drafts and the draft would be lost on closing.
    toolsMessages_setModifiedMailBox(TOOLS_MAILBOX_Drafts, true);
}

void freeMailboxes()
{
    for (int i = 0; i < kMailboxes; ++i)
    {
        if (s_mailbox[i])
            qxList_destroy(&s_mailbox[i]);
        if (s_loaded[i])
            qxList_destroy(&s_loaded[i]);
    }
}

/* the mailbox list of the shown mailbox made again, the row selected */
void showMailbox(MSDialog* db, int row)
{
    // The model is replaced before the row is selected, because selectRow counts the rows of the
    // model now in the list box.
    RawItemHdr* listBox = listBoxOf(db);
    const int mailbox = shownMailbox();
    toolsMessagesDialog_rebuiltListBox(listBox, mailbox);
    toolsMessagesDialog_rebuildListModel(listBox, mailbox, s_mailbox[mailbox]);
    selectRow(listBox, row);
}

void startComposing(MSDialog* db)
{
    values().Compose = true;
    // The sender is set from the login here because toolsMessagesDialog_clear empties it, and a
    // selected message brings its own.
    qxData_wideToCp1252Field(s_compose.from, sizeof s_compose.from, loginWide().c_str());
    RawItemHdr* listBox = listBoxOf(db);
    // In Drafts with a row selected, New means go on with that draft:
    // toolsMessagesDialog_updateBySelection has copied it, so recipients and text must not be
    // cleared. The draft stays in its list until it is sent.
    if (shownMailbox() == TOOLS_MAILBOX_Drafts && selectedRow(listBox) >= 0)
    {
        /* the selected draft is in the compose record already */
        mdlDialog_itemsSynch(db);
        toolsMessagesDialog_update(db);
        return;
    }
    s_compose.to[0] = 0;
    s_compose.text[0] = 0;
    showText(db, "");
    // The result is not needed: after Cancel the recipients are still empty, so the update below
    // leaves Send disabled until To... supplies some.
    toolsMessages_browseForUsers(s_compose.to, 255);
    mdlDialog_itemsSynch(db);
    toolsMessagesDialog_update(db);
}

void deleteSelected(MSDialog* db)
{
    RawItemHdr* listBox = listBoxOf(db);
    const int row = selectedRow(listBox);
    const int mailbox = shownMailbox();
    QXLIB_LINKEDLISTNODE* list = s_mailbox[mailbox];
    if (row >= 0 && list && row < qxList_getSize(list))
    {
        // Only the in-memory list changes now; the flag makes writeBack carry the deletion to the
        // store when the dialog closes.
        toolsMessages_setModifiedMailBox(mailbox, true);
        // Row 0 is member 1, hence the + 1.
        qxList_deleteMemberByIndex(list, 1, row + 1);
        if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        {
            mdlListModel_removeRowAtIndex(model, row);
            mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
            const int rows = mdlListModel_getRowCount(model);
            // The selection stays at the same position, or moves to the new last row. Deleting row
            // 2 of 3 leaves 2 rows and selects row 1; deleting the only row gives -1, no
            // selection.
            selectRow(listBox, row < rows ? row : rows - 1);
        }
    }
    toolsMessagesDialog_clear(db);
    toolsMessagesDialog_update(db);
}

void send(MSDialog* db)
{
    if (!s_compose.to[0])
    {
        toolsMessagesDialog_update(db);
        return;
    }
    // The typed text exists only in the dialog item until this read, so it has to come before the
    // blank check and the sending.
    readText(db, s_compose.text);
    if (!s_compose.text[0])
    {
        errorMsg_logMessage(TEXT("WARNING: The message body is blank. Type your message into the text field below ")
                                TEXT("before clicking 'Send'."),
                            MSGBOX_OK_97, MSGBOX_ICON_WARNING, true);
        toolsMessagesDialog_update(db);
        return;
    }
    // On a failure status the function returns with the compose state untouched, so the recipients
    // and text are still there.
    if (toolsMessages_sendMessageFromDialog(&s_compose, s_mailbox[TOOLS_MAILBOX_Inbox], s_mailbox[TOOLS_MAILBOX_Sent]) !=
        QX_SUCCESS)
    {
        toolsMessagesDialog_update(db);
        return;
    }
    RawItemHdr* listBox = listBoxOf(db);
    const int row = selectedRow(listBox);
    // List and mailbox button are disabled while composing, so a row still selected in Drafts is
    // the draft that composing began with.
    if (shownMailbox() == TOOLS_MAILBOX_Drafts && row >= 0)
    {
        /* the draft went out */
        qxList_deleteMemberByIndex(s_mailbox[TOOLS_MAILBOX_Drafts], 1, row + 1);
        toolsMessages_setModifiedMailBox(TOOLS_MAILBOX_Drafts, true);
        // Keeps the position, or steps back one if the last draft went. With a single draft, row 0
        // is not below size 0, so -1 leaves nothing selected.
        showMailbox(db, row < qxList_getSize(s_mailbox[TOOLS_MAILBOX_Drafts]) ? row : row - 1);
    }
    toolsMessages_setModifiedMailBox(TOOLS_MAILBOX_Sent, true);
    toolsMessagesDialog_clear(db);
    toolsMessagesDialog_update(db);
}

void discard(MSDialog* db)
{
    // The question is asked only while composing; otherwise there is nothing unsent and the dialog
    // is just cleared.
    if (values().Compose)
    {
        const int answer = errorMsg_logMessage(TEXT("Save unsent message to Drafts mailbox?"), MSGBOX_YESNO_121,
                                               MSGBOX_ICON_QUESTION, true);
        /* a non-graphical run answers 3 for its default yes */
        if (answer == ACTIONBUTTON_YES || answer == ACTIONBUTTON_OK)
        {
            // Must come before saveDraft, which copies the record and not the dialog item.
            readText(db, s_compose.text);
            saveDraft();
        }
    }
    toolsMessagesDialog_clear(db);
    toolsMessagesDialog_update(db);
}

/* every changed mailbox back to the store, over what others stored meanwhile */
void writeBack()
{
    // Unchanged mailboxes are skipped, so their stored form is not rewritten. Both sets of lists
    // must still exist here, so freeMailboxes comes afterwards.
    const std::wstring user = loginWide();
    for (int mailbox = 0; mailbox < kMailboxes; ++mailbox)
        if (modified(mailbox) && s_mailbox[mailbox])
            toolsMessages_mergeAllMessages(s_mailbox[mailbox], s_loaded[mailbox], mailbox, user.c_str());
}

} // namespace

/* ---- helpers ---- */

void toolsMessagesDialog_show()
{
    // There is one set of mailboxes for one dialog. If it is already open it is only raised, since
    // reading again would throw away changes not yet written.
    if (MSDialog* open = mdlDialog_find(TOOLSMESSAGES_DIALOGID, nullptr))
    {
        mdlWindow_toFront(open);
        return;
    }
    s_compose = TOOLS_MESSAGE{};
    values().Mailbox = TOOLS_MAILBOX_Inbox;
    // The flags live in the settings and outlast the dialog, so they are reset before the
    // mailboxes are read again.
    values().InboxModified = values().SentModified = values().DraftModified = false;
    values().Compose = false;
    values().NoPromptOnLogin = 0;
    freeMailboxes();
    const std::wstring user = loginWide();
    for (int mailbox = 0; mailbox < kMailboxes; ++mailbox)
    {
        s_mailbox[mailbox] = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
        s_loaded[mailbox] = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
        if (!s_mailbox[mailbox] || !s_loaded[mailbox])
        {
            freeMailboxes();
            return;
        }
        /* a missing mailbox reads as an empty one */
        toolsMessages_importAllMessages(s_mailbox[mailbox], user.c_str(), mailbox);
        // The second list is filled right after reading, before the dialog can change anything, so
        // it holds the mailbox as it was read.
        QXLIB_LINKEDLISTNODE* last = nullptr;
        for (QXLIB_LINKEDLISTNODE* node = s_mailbox[mailbox]->next; node; node = node->next)
            qxList_appendMember(s_loaded[mailbox], &last, node->member);
    }
    // Opened only once the lists are filled, because the list box's create message builds its rows
    // from them.
    MSDialog* db = mdlDialog_open(0, TOOLSMESSAGES_DIALOGID);
    if (!db)
    {
        freeMailboxes();
        return;
    }
    toolsMessagesDialog_update(db);
}

// Returns the dialog's own list, not a copy. The caller must not free it or keep it past the
// closing of the dialog; it is null if the mailboxes were never read.
QXLIB_LINKEDLISTNODE* toolsMessagesDialog_getCurrentMailbox()
{
    return s_mailbox[shownMailbox()];
}

// Builds the complete model before touching the list box, so a failure returns QX_ERROR with the
// old rows still shown.
int toolsMessagesDialog_rebuildListModel(RawItemHdr* listBox, int mailbox, QXLIB_LINKEDLISTNODE* list)
{
    if (!listBox || !list)
        return QX_ERROR;
    // Four columns, as many as fillRow writes: status, other party, text and date.
    ListModel* model = mdlListModel_create(4);
    if (!model)
        return QX_ERROR;
    for (QXLIB_LINKEDLISTNODE* node = list->next; node; node = node->next)
    {
        ListRow* row = mdlListRow_create(model);
        if (!row)
        {
            mdlListModel_destroy(model, true);
            return QX_ERROR;
        }
        fillRow(row, *static_cast<const TOOLS_MESSAGE*>(node->member), mailbox);
        mdlListModel_addRow(model, row);
    }
    // The old model is fetched before the swap and destroyed after it, so the list box never
    // points to a destroyed model.
    ListModel* old = mdlDialog_listBoxGetListModelP(listBox);
    mdlDialog_listBoxSetListModelP(listBox, model, 4);
    if (old && old != model)
        mdlListModel_destroy(old, true);
    return QX_SUCCESS;
}

// Column 1 is the second one, counted from 0 like the cells in fillRow.
int toolsMessagesDialog_rebuiltListBox(RawItemHdr* listBox, int mailbox)
{
    if (!listBox)
        return QX_ERROR;
    return mdlDialog_listBoxSetColumnTitle(listBox, 1, mailbox == TOOLS_MAILBOX_Inbox ? L"Sender" : L"Recipient");
}

// The Compose setting alone splits the dialog into two states: reading, with list, mailbox, New
// and Delete enabled, and composing, with text, To... and Discard. Disabling the list while
// composing keeps a selection from overwriting the compose record. Call this after each change of
// Compose or of the recipients.
void toolsMessagesDialog_update(MSDialog* db)
{
    if (!db)
        return;
    const bool composing = values().Compose;
    setEnabled(db, RTYPE_ListBox, TOOLSMESSAGES_ITEM_List, !composing);
    setEnabled(db, RTYPE_OptionButton, TOOLSMESSAGES_ITEM_Mailbox, !composing);
    setEnabled(db, RTYPE_PushButton, TOOLSMESSAGES_ITEM_New, !composing);
    setEnabled(db, RTYPE_PushButton, TOOLSMESSAGES_ITEM_Delete, !composing);
    setEnabled(db, RTYPE_PushButton, TOOLSMESSAGES_ITEM_Discard, composing);
    setEnabled(db, RTYPE_PushButton, TOOLSMESSAGES_ITEM_To, composing);
    setEnabled(db, RTYPE_PushButton, TOOLSMESSAGES_ITEM_Send, composing && s_compose.to[0]);
    /* the text is read-only while reading */
    setEnabled(db, RTYPE_MLText, TOOLSMESSAGES_ITEM_Text, composing);
}

void toolsMessagesDialog_updateBySelection(MSDialog* db)
{
    RawItemHdr* listBox = listBoxOf(db);
    const int row = selectedRow(listBox);
    const int mailbox = shownMailbox();
    QXLIB_LINKEDLISTNODE* list = s_mailbox[mailbox];
    // No selection or no such member gives null, and the compose record and shown text then stay
    // as they are.
    auto* message = row >= 0 && list ? static_cast<TOOLS_MESSAGE*>(qxList_getMemberByIndex(list, row + 1)) : nullptr;
    if (!message)
        return;
    // Only an unread Inbox message is marked. Selecting it again finds the status Read, so the
    // read date remains that of the first reading.
    if (message->status == TOOLS_MESSAGE_STATUS_New && mailbox == TOOLS_MAILBOX_Inbox)
    {
        message->status = TOOLS_MESSAGE_STATUS_Read;
        message->readDate = static_cast<Int64>(std::time(nullptr));
        toolsMessages_setModifiedMailBox(TOOLS_MAILBOX_Inbox, true);
        // Only the affected row is refilled, which changes its status text and its font; the model
        // stays in place.
        if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
            if (ListRow* shown = mdlListModel_getRowAtIndex(model, row))
                fillRow(shown, *message, mailbox);
        mdlDialog_listBoxNRowsChangedRedraw(listBox, true);
        selectRow(listBox, row);
    }
    // A copy, so later edits do not reach the list. It is also what lets New continue a selected
    // draft.
    s_compose = *message;
    showText(db, s_compose.text);
}

// Leaves composing and blanks recipients, sender and the text item. The text inside the record
// stays, and is replaced by the next selection, read or new message. Enabled states are not
// changed here, so a caller that leaves composing must call toolsMessagesDialog_update afterwards.
void toolsMessagesDialog_clear(MSDialog* db)
{
    values().Compose = false;
    s_compose.from[0] = 0;
    s_compose.to[0] = 0;
    showText(db, "");
    RawItemHdr* listBox = listBoxOf(db);
    selectRow(listBox, selectedRow(listBox));
    if (db)
        mdlDialog_itemsSynch(db);
}

/* ---- hooks ---- */

void toolsMessagesHooks_dialog(void* message)
{
    auto* dm = static_cast<DialogMessage*>(message);
    dm->msgUnderstood = true;
    switch (dm->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
    case DIALOG_MESSAGE_DESTROY:
        break;
    case DIALOG_MESSAGE_BEFOREDESTROY:
        // Done before the dialog is destroyed, while the text item can still be read. The order
        // matters: text into the record, record into Drafts, lists to the store, then the lists
        // freed. An unsent message is saved as a draft here without asking.
        readText(dm->db, s_compose.text);
        if (values().Compose)
            saveDraft();
        writeBack();
        freeMailboxes();
        adminDialog_updateAdminDialog();
        break;
    default:
        dm->msgUnderstood = false;
        break;
    }
}

void toolsMessagesHooks_items(void* message)
{
    auto* im = static_cast<DialogItemMessage*>(message);
    im->msgUnderstood = true;
    MSDialog* db = im->db;
    switch (im->messageType)
    {
    case DITEM_MESSAGE_BUTTON:
        // Acts on the release of the button only, so one click does not run the action twice.
        if (im->u.button.buttonTrans != BUTTONTRANS_UP || im->dialogItemP->type != RTYPE_PushButton)
            break;
        switch (im->dialogItemP->id)
        {
        case TOOLSMESSAGES_ITEM_New: startComposing(db); break;
        case TOOLSMESSAGES_ITEM_To:
            // The chooser starts from the recipients already in the record, so this adds to or
            // changes them; on Cancel they stay.
            toolsMessages_browseForUsers(s_compose.to, 255);
            mdlDialog_itemsSynch(db);
            toolsMessagesDialog_update(db);
            break;
        case TOOLSMESSAGES_ITEM_Delete: deleteSelected(db); break;
        case TOOLSMESSAGES_ITEM_Send: send(db); break;
        case TOOLSMESSAGES_ITEM_Discard: discard(db); break;
        default: toolsMessagesDialog_update(db); break;
        }
        break;
    case DITEM_MESSAGE_STATECHANGED:
        if (im->dialogItemP->id == TOOLSMESSAGES_ITEM_Mailbox)
        {
            // Clears the text of the mailbox just left before the new one is shown with its first
            // row selected.
            toolsMessagesDialog_clear(db);
            showMailbox(db, 0);
            mdlDialog_itemsSynch(db);
        }
        break;
    case DITEM_MESSAGE_DESTROY:
    case DITEM_MESSAGE_SYNCHRONIZE:
        break;
    default:
        im->msgUnderstood = false;
        break;
    }
}

void toolsMessagesHooks_listBox(void* message)
{
    auto* im = static_cast<DialogItemMessage*>(message);
    im->msgUnderstood = true;
    RawItemHdr* listBox = im->dialogItemP ? im->dialogItemP->rawItemP : nullptr;
    switch (im->messageType)
    {
    case DITEM_MESSAGE_CREATE:
        showMailbox(im->db, 0);
        mdlDialog_listBoxSetTopRow(listBox, 0);
        break;
    case DITEM_MESSAGE_DESTROY:
        // The model is detached first and then destroyed, so the list box is not left with a
        // pointer to freed memory.
        if (ListModel* model = mdlDialog_listBoxGetListModelP(listBox))
        {
            mdlDialog_listBoxSetListModelP(listBox, nullptr, 4);
            mdlListModel_destroy(model, true);
        }
        break;
    case DITEM_MESSAGE_BUTTON:
        break;
    case DITEM_MESSAGE_STATECHANGED:
        toolsMessagesDialog_updateBySelection(im->db);
        adminDialog_updateAdminDialog();
        break;
    case DITEM_MESSAGE_INIT:
        // The create message selected the first row, and its message is shown here. If that is an
        // unread Inbox message, opening the dialog therefore marks it as read.
        toolsMessagesDialog_updateBySelection(im->db);
        break;
    default:
        im->msgUnderstood = false;
        break;
    }
}

/* ---- key-in ---- */

void cmd_quillmarsh_dialog_messages(const MSWChar*)
{
    // Mailboxes are named after the login, so without one the key-in does nothing.
    if (loginDialog_loggedIn())
        toolsMessagesDialog_show();
}
