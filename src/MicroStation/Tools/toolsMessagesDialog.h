/* The mailbox dialog (81) of the messages between users: its resource, the in-memory
   Inbox, Sent and Drafts of the logged-in user, the message being composed, the helpers
   that fill and enable the dialog, its hooks and the mailbox key-in. Changes made in the
   dialog reach the stores when it closes, merged with what others stored meanwhile. */
#pragma once
#include "qxTypes.h"

struct MSDialog;
struct RawItemHdr;
struct MdlResourceEntry;
struct QXLIB_LINKEDLISTNODE;

#define TOOLSMESSAGES_DIALOGID          81

/* hooks */
#define TOOLSMESSAGES_HOOK_ListBox      0xa104
#define TOOLSMESSAGES_HOOK_Items        0xa105
#define TOOLSMESSAGES_HOOK_Dialog       0xa106

/* items */
#define TOOLSMESSAGES_ITEM_List         36824
#define TOOLSMESSAGES_ITEM_Mailbox      37176
#define TOOLSMESSAGES_ITEM_New          34163
#define TOOLSMESSAGES_ITEM_Delete       34164
#define TOOLSMESSAGES_ITEM_Send         34165
#define TOOLSMESSAGES_ITEM_Discard      34166
#define TOOLSMESSAGES_ITEM_To           34167
#define TOOLSMESSAGES_ITEM_Text         40414

/* the font of a New row, and of the others */
#define TOOLSMESSAGES_FONT_New          3
#define TOOLSMESSAGES_FONT_Other        2

extern const MdlResourceEntry toolsMessagesDialog_resources[];
extern const int              toolsMessagesDialog_resourceCount;

/* Brings the open dialog to the front; else clears the compose record and the Messages
   values, reads the logged-in user's three mailboxes and opens the dialog. */
void toolsMessagesDialog_show();

/* The in-memory mailbox shown (by Mailbox), or null while the dialog is closed. */
QXLIB_LINKEDLISTNODE* toolsMessagesDialog_getCurrentMailbox();

/* A new four-column model of the list's messages replaces the list box's model: status
   ("New" for New and Draft, "Read", "Sent"), sender (Inbox) or recipients, the text (line
   breaks as "; " when under 80 characters), the send date ("%x  %H:%M", local time); font
   3 for a New row, else 2. QX_ERROR for a null argument or a model that cannot be made. */
int toolsMessagesDialog_rebuildListModel(RawItemHdr* listBox, int mailbox, QXLIB_LINKEDLISTNODE* list);

/* Sets the heading of column 1: "Sender" for the Inbox, else "Recipient". */
int toolsMessagesDialog_rebuiltListBox(RawItemHdr* listBox, int mailbox);

/* Enables the items for composing (Discard, To, Send with recipients, the text) or for
   reading (the list, the mailbox, New and Delete). */
void toolsMessagesDialog_update(MSDialog* db);

/* Shows the selected message: copied into the compose record and its text shown; a New
   Inbox message becomes Read with the read date now (InboxModified). */
void toolsMessagesDialog_updateBySelection(MSDialog* db);

/* Ends composing: the compose record's sender and recipients and the text item emptied,
   the selected row kept. */
void toolsMessagesDialog_clear(MSDialog* db);

/* Hooks: the dialog (0xa106), its buttons and mailbox option button (0xa105) and its list
   box (0xa104). */
void toolsMessagesHooks_dialog(void* message);
void toolsMessagesHooks_items(void* message);
void toolsMessagesHooks_listBox(void* message);

/* Key-in 0x031a080000000000: the mailbox dialog when a user is logged in. */
void cmd_quillmarsh_dialog_messages(const MSWChar* unparsed);
