/* Messages between the users of a discipline: the message record, the mailbox names and
   reading and writing whole mailboxes in either store of the logged-in discipline: a
   database discipline keeps a table per mailbox, a native one a file <mailbox>.message in
   the discipline's folder. Status 0, or QX_ERROR unless a function says otherwise. */
#pragma once
#include <string>
#include <vector>
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;

/* TOOLS_MESSAGE_STATUS */
#define TOOLS_MESSAGE_STATUS_New   0
#define TOOLS_MESSAGE_STATUS_Read  1
#define TOOLS_MESSAGE_STATUS_Sent  2
#define TOOLS_MESSAGE_STATUS_Draft 3

/* TOOLS_MAILBOX */
#define TOOLS_MAILBOX_Inbox  0
#define TOOLS_MAILBOX_Sent   1
#define TOOLS_MAILBOX_Drafts 2

/* characters of a mailbox name with its terminator */
#define TOOLS_MESSAGES_NAME_CHARS 32

/* One message; texts are Windows-1252, zero terminated. Dates are seconds since 1970 (0:
   none); the stores keep their low 32 bits, read back as unsigned. */
struct TOOLS_MESSAGE
{
    char  from[256];     /* sender's login */
    char  to[256];       /* recipients' logins, ','-separated */
    char  text[1024];    /* line breaks kept */
    Int32 status;        /* TOOLS_MESSAGE_STATUS_* */
    Int32 mailbox;       /* TOOLS_MAILBOX_*, set when read */
    Int64 sendDate;
    Int64 readDate;
    Int32 displayType;
};

/* "Msg_Inbox_", "Msg_Sent_" or (any other mailbox) "Msg_Drafts_" and the owner's login, made
   a table name by the database layer (at most 31 characters); out holds
   TOOLS_MESSAGES_NAME_CHARS. The same name is the table and the file name. */
int toolsMessages_getDBTableName(wchar_t* out, int mailbox, const wchar_t* user);

/* Appends the user's mailbox to a list of TOOLS_MESSAGE members, in stored order; the user
   text of each record goes into from (Inbox) or to (the others), the owner into the other.
   QX_ERROR when the file or table is missing or the file is empty; else 0 or the failing
   status. A native text line keeps at most 1022 characters; a user text is read whole
   (its 255 characters). */
int toolsMessages_importAllMessages(QXLIB_LINKEDLISTNODE* list, const wchar_t* user, int mailbox);

/* Replaces the user's stored mailbox with the list's messages, each with its own status,
   dates and display type: the file is deleted, or the table emptied (created when
   missing), then every message stored in order up to the first failure. 0 for a null
   argument; else 0 or the failing status. A native file is not written (QX_ERROR, told in
   the message centre) when a sender or recipient text holds a line break. */
int toolsMessages_exportAllMessages(QXLIB_LINKEDLISTNODE* list, int mailbox, const wchar_t* user);

/* A recipient list: the logins ','-separated, a login holding a ',' or a '"' or outer
   blanks in double quotes with inner ones doubled. Put writes the logins that fit whole
   into to (size bytes with the terminator) and returns those that did not, in order;
   split gives the logins of a list back, blanks around an unquoted one dropped, empty
   ones skipped (lists written before quoting read as they always did). */
std::vector<std::wstring> toolsMessages_putLogins(char* to, size_t size, const std::vector<std::wstring>& logins);
std::vector<std::string>  toolsMessages_splitLogins(const char* to);

/* The number of messages of that status in the user's Inbox; 0 for a null name or an
   Inbox that cannot be read. */
int toolsMessages_getNumMsgsByStatus(const wchar_t* user, int status);

/* Sends the message: status New and the send date now, then stored in the Inbox of every
   login of its ','-separated to list with from as sender (a missing table is created
   first). A failed store does not stop the others; a table that cannot be created stops
   the walk with its status. With keepSentCopy the status becomes Sent and the sender's
   Sent mailbox gets one message per recipient, all of them in one store or none (an ERROR
   then says the sent copies were not kept). The last failure, or 0. */
int toolsMessages_sendMessage(TOOLS_MESSAGE* message, bool keepSentCopy);

/* Sends as above from the mailbox dialog and updates its in-memory mailboxes: a sender
   among the recipients gets a copy in inbox (InboxModified), and a Sent copy goes into
   sent (SentModified). The status of the last list insertion. */
int toolsMessages_sendMessageFromDialog(TOOLS_MESSAGE* message, QXLIB_LINKEDLISTNODE* inbox,
                                        QXLIB_LINKEDLISTNODE* sent);

/* Marks the in-memory mailbox as to be written back (InboxModified, SentModified or, for
   any other value, DraftModified). */
void toolsMessages_setModifiedMailBox(int mailbox, bool modified);

/* The recipient chooser over the users list, starting from the logins in to; on OK the
   chosen logins, ','-separated, replace to (at most size bytes with the terminator).
   0 on OK, QX_ERROR on Cancel or failure. */
int toolsMessages_browseForUsers(char* to, size_t size);

/* Writes the user's mailbox back as a dialog changed it, over what others stored since it
   was read: loaded is the mailbox as read, list as it is now. The stored mailbox is read
   again; messages match by user text, send date and text. Those the dialog deleted go,
   those it kept take its copy (read marks and dates), those stored meanwhile stay, and the
   dialog's new ones (drafts, sent copies) are added at the end. 0 for a null list; else 0
   or the failing status (a stored mailbox that cannot be read whole is not written). */
int toolsMessages_mergeAllMessages(QXLIB_LINKEDLISTNODE* list, QXLIB_LINKEDLISTNODE* loaded, int mailbox,
                                   const wchar_t* user);
