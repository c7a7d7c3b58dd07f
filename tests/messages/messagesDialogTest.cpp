// The mailbox dialog over a native discipline: its rows, reading, composing, sending,
// deleting and discarding, and writing the changed mailboxes back when it closes without
// losing what others delivered meanwhile.
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "common/tempFolder.h"
#include "host/testing.h"
#include "mainHooks.h"
#include "mainSettings.h"
#include "mdlCExpr.h"
#include "mdlDialog.h"
#include "mdlListModel.h"
#include "messages/messagesFixture.h"
#include "qxDialogMsgBox.h"
#include "qxList.h"
#include "toolsMessagesDialog.h"

// The application's dialog resources, defined with C linkage elsewhere in the program. The fixture
// attaches them so that the real dialog can be opened.
extern "C" const MdlResourceTable mdlAppResources;

namespace messagesdialogtest {

using messagestest::expectSame;
using messagestest::Mailbox;
using messagestest::message;
using messagestest::stored;

/* 14 November 2023 22:13:20 UTC */
constexpr Int64 kSent = 1700000000;

// One list row as the user sees it, all cells as display text, so that status names and date
// formats are tested along with the data.
struct Row
{
    std::wstring status, user, text, date;
    // Taken from the first cell. The rows test expects 3 for messages shown as New and 2 for the
    // others.
    int          font;
};

// Drives the real dialog as bob of the discipline Roads, with the mailboxes in a folder of the
// test's own. Tests act through the static helpers below, then compare three things: the rows
// shown, the flags in gSettings and what is stored.
class MailboxDialog : public ::testing::Test
{
protected:
    // Shared by all tests of the class, because the application is attached once and then merely
    // made current again.
    static inline MdlDescP app = nullptr;
    qmtest::TempFolder         temp;
    DICTIONARY_SETTINGS_LOGIN  savedLogin = gSettings.login;
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    bool                       savedGraphics = gSettings.graphicsMode;
    // Just the pointer is saved here, unlike the copied structures above. SetUp therefore installs
    // a list of its own instead of changing the existing one.
    QXLIB_LINKEDLISTNODE*      savedUsers = gSettings.usersList;

    // The time zone is fixed first, since the rows show local time and the expected texts are in
    // UTC. tzset makes the C library take up the changed TZ.
    static void SetUpTestSuite()
    {
        setenv("TZ", "UTC", 1);
        tzset();
        // SetUpTestSuite can run again in one process, for example when the tests are repeated,
        // and the application must not be attached twice.
        if (!app)
        {
            app = hostTesting::attachApplication(L"MESSAGESTEST", &mdlAppResources);
            mainHooks_publishHooks();
            SymbolSet* set = mdlCExpression_initializeSet(VISIBILITY_DIALOG_BOX, 0, true);
            // Makes gSettings known to the host by name, so that expressions in the dialog can
            // reach the same structure the tests read and write.
            mdlDialog_publishComplexVariable(set, "DICTIONARY_SETTINGS", "gSettings", &gSettings);
        }
    }
    void SetUp() override
    {
        hostTesting::setCurrentApplication(app);
        std::wcscpy(gSettings.config.cDisciplinesDirW, temp.path().wstring().c_str());
        std::strcpy(gSettings.login.Discipline, "Roads");
        std::strcpy(gSettings.login.User, "bob");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.login.bDisciplineLoggedIn = true;
        gSettings.login.bDatabaseConnected = false;
        gSettings.graphicsMode = true;
        // A fresh list with three users. The tests choose recipients by row and count on this
        // order: alice 0, bob 1, carol 2.
        gSettings.usersList = qxList_create(sizeof(UserProfile), 0, 0, 0);
        for (const char* login : {"alice", "bob", "carol"})
        {
            UserProfile user{};
            std::strcpy(user.cLoginA, login);
            std::strcpy(user.cFullNameA, login);
            qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &user);
        }
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        // A test that failed halfway can leave the dialog open. It is closed before anything is
        // restored, because closing writes changed mailboxes back and must still find the
        // temporary folder, the login and the users list.
        if (mdlDialog_find(TOOLSMESSAGES_DIALOGID, nullptr))
            hostTesting::closeDialog(TOOLSMESSAGES_DIALOGID, ACTIONBUTTON_CANCEL);
        // Destroys the test's own list through the shared pointer. Putting the saved pointer back
        // first would destroy the list that was there before the test.
        qxList_destroy(&gSettings.usersList);
        gSettings.usersList = savedUsers;
        gSettings.login = savedLogin;
        gSettings.config = savedConfig;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }

    // Stores a mailbox directly, without the dialog. An export replaces what was there, so a test
    // can call this again to start a new round, also with an empty list.
    static void put(const wchar_t* user, int mailbox, const std::vector<TOOLS_MESSAGE>& messages)
    {
        Mailbox box(messages);
        ASSERT_EQ(0, toolsMessages_exportAllMessages(box.list, mailbox, user));
    }
    // Opens the dialog through the key-in command, as a user would, and returns null when the
    // command opened none.
    static MSDialog* open()
    {
        cmd_quillmarsh_dialog_messages(L"");
        return mdlDialog_find(TOOLSMESSAGES_DIALOGID, nullptr);
    }
    // Cancel is the dialog's ordinary way out here: it still writes the changed mailboxes back,
    // and many tests look at the stored messages right after it.
    static void close() { ASSERT_TRUE(hostTesting::closeDialog(TOOLSMESSAGES_DIALOGID, ACTIONBUTTON_CANCEL)); }
    // Looked up anew on each call, since a test may close the dialog and open another between two
    // uses.
    static RawItemHdr* listBox()
    {
        DialogItem* item = mdlDialog_itemGetByTypeAndId(mdlDialog_find(TOOLSMESSAGES_DIALOGID, nullptr), RTYPE_ListBox,
                                                        TOOLSMESSAGES_ITEM_List, 0);
        return item ? item->rawItemP : nullptr;
    }
    static std::vector<Row> rows()
    {
        std::vector<Row> out;
        ListModel* model = mdlDialog_listBoxGetListModelP(listBox());
        for (int r = 0; model && r < mdlListModel_getRowCount(model); ++r)
        {
            ListRow* row = mdlListModel_getRowAtIndex(model, r);
            // A cell without display text counts as empty, because a std::wstring must not be
            // built from a null pointer.
            auto text = [&](int c) {
                const MSWChar* shown = mdlListCell_getDisplayText(mdlListRow_getCellAtIndex(row, c));
                return std::wstring(shown ? shown : L"");
            };
            out.push_back({text(0), text(1), text(2), text(3), mdlListCell_getFont(mdlListRow_getCellAtIndex(row, 0))});
        }
        return out;
    }
    // Starting from row and column -1 asks for the first selected cell. The result is its row, or
    // -1 when nothing is selected.
    static int selected()
    {
        bool found = false;
        int row = -1, col = -1;
        mdlDialog_listBoxGetNextSelection(&found, &row, &col, listBox());
        return found ? row : -1;
    }
    // Goes through the host's test interface instead of changing the list directly, so that the
    // dialog reacts to the selection, for instance by marking a new message as read.
    static void select(int row)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::selectRow(TOOLSMESSAGES_DIALOGID, RTYPE_ListBox, TOOLSMESSAGES_ITEM_List, row, false,
                                           &error))
            << error;
    }
    static void press(Int32 item)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::pressButton(TOOLSMESSAGES_DIALOGID, item, &error)) << error;
    }
    static void type(const std::wstring& text)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(TOOLSMESSAGES_DIALOGID, RTYPE_MLText, TOOLSMESSAGES_ITEM_Text, text, &error))
            << error;
    }
    // Chooses the mailbox by the name shown on the option button, which replaces the rows and
    // retitles the user column.
    static void showMailbox(const wchar_t* name)
    {
        std::string error;
        ASSERT_TRUE(hostTesting::setItemValue(TOOLSMESSAGES_DIALOGID, RTYPE_OptionButton, TOOLSMESSAGES_ITEM_Mailbox,
                                              name, &error))
            << error;
    }
    static bool enabled(UInt32 type, Int32 id)
    {
        MSDialog* db = mdlDialog_find(TOOLSMESSAGES_DIALOGID, nullptr);
        DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
        // An item that isn't in the dialog gives the same answer as a disabled one.
        return item && mdlDialog_itemGetEnabledState(db, item->itemIndex);
    }
    /* New, then the recipient chooser answered with the rows of the users list */
    static void compose(std::vector<int> recipients)
    {
        // The answer has to be queued before New is pressed, because the press does not return
        // until the modal chooser has been dealt with. The lambda holds its own copy of the rows
        // for that later call.
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [recipients](MSDialog* box) {
            DialogItem* list = mdlDialog_itemGetByTypeAndId(box, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
            ASSERT_NE(nullptr, list);
            // Clears rows 0 to 2 before choosing, so the result is exactly the rows asked for,
            // whatever was selected when the chooser opened.
            mdlDialog_listBoxSelectCells(list->rawItemP, 0, 2, 0, 2, false, false);
            for (int row : recipients)
                mdlDialog_listBoxSelectCells(list->rawItemP, row, row, 0, 2, true, false);
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK));
        });
        press(TOOLSMESSAGES_ITEM_New);
    }
};

TEST_F(MailboxDialog, TheRecipientChooserGivesTheChosenLogins)
{
    // An empty pick leaves the chooser as it opened, so the result then shows what was selected
    // from the start. The last row changes the selection to carol and cancels, and the list must
    // still say alice.
    struct Case { const char* start; std::vector<int> pick; bool cancel; int status; const char* to; } cases[] = {
        {"", {1, 2}, false, 0, "bob,carol"},
        // the logins already there start selected
        {"carol", {}, false, 0, "carol"},
        {"alice,carol", {}, false, 0, "alice,carol"},
        {"alice", {2}, true, QX_ERROR, "alice"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [&c](MSDialog* box) {
            // The buffer is longer than the title; comparing through c_str stops at the terminator
            // the host wrote.
            std::wstring title(128, L'\0');
            mdlWindow_titleGet(title.data(), 128, box);
            EXPECT_STREQ(L"Select Message Recipients", title.c_str());
            DialogItem* list = mdlDialog_itemGetByTypeAndId(box, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
            ASSERT_NE(nullptr, list);
            // Clearing here without a pick would wipe out the very preselection those rows are
            // meant to test.
            if (!c.pick.empty())
                mdlDialog_listBoxSelectCells(list->rawItemP, 0, 2, 0, 2, false, false);
            for (int row : c.pick)
                mdlDialog_listBoxSelectCells(list->rawItemP, row, row, 0, 2, true, false);
            ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect,
                                                 c.cancel ? QXLIB_ITEMID_MsgBoxCancel : QXLIB_ITEMID_MsgBoxOK));
        });
        char to[256];
        std::strcpy(to, c.start);
        EXPECT_EQ(c.status, toolsMessages_browseForUsers(to, 255));
        EXPECT_STREQ(c.to, to);
    }
}

// The To list is cut only between logins, so no cut login names somebody nobody chose;
// the sender is told who did not fit.
TEST_F(MailboxDialog, TheRecipientChooserCutsOnlyBetweenLoginsAndSaysWhoDidNotFit)
{
    // Each of these logins has 12 characters, 13 with its comma, which is what the split further
    // down is worked out from.
    for (int i = 1; i <= 25; ++i)
    {
        UserProfile user{};
        std::snprintf(user.cLoginA, sizeof user.cLoginA, "longlogin_%02d", i);
        qxList_insertAfterMemberIndex(gSettings.usersList, -1, 1, &user);
    }
    hostTesting::pushModalStep(QXLIB_DIALOGID_MsgBoxListSelect, [](MSDialog* box) {
        DialogItem* list = mdlDialog_itemGetByTypeAndId(box, RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, 0);
        ASSERT_NE(nullptr, list);
        // Rows 0 to 27 are the three users of the fixture and the 25 added here.
        mdlDialog_listBoxSelectCells(list->rawItemP, 0, 27, 0, 2, true, false);
        ASSERT_TRUE(hostTesting::pressButton(QXLIB_DIALOGID_MsgBoxListSelect, QXLIB_ITEMID_MsgBoxOK));
    });
    char to[256] = "";
    // The size passed is 255 and the warning speaks of 254 characters, so one place is kept for
    // the terminator.
    EXPECT_EQ(0, toolsMessages_browseForUsers(to, 255));
    std::string fitted = "alice,bob,carol";
    std::wstring left;
    for (int i = 1; i <= 25; ++i)
    {
        char login[16];
        std::snprintf(login, sizeof login, "longlogin_%02d", i);
        // "alice,bob,carol" takes 15 characters and 18 more logins take 18 * 13 = 234, together
        // 249. A nineteenth would make 262, over the limit of 254, so logins 19 to 25 are reported
        // as left out.
        if (i <= 18)
            fitted += std::string(",") + login;
        else
            left += L"\n " + hostTesting::fromUtf8(login);
    }
    EXPECT_EQ(fitted, to);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(L"WARNING: The To list holds 254 characters at most. These recipients did not fit and were left out:" +
                  left + L"\n\nPlease send them a message of their own.",
              hostTesting::messageBoxes()[0].text);
}

TEST_F(MailboxDialog, RowsShowStatusUserTextAndDate)
{
    // The statuses include two that don't belong in an Inbox: a draft, which is shown as New, and
    // the unknown value 9, which gets an empty status cell. The third text has 81 characters, too
    // long for its line break to be replaced.
    put(L"bob", TOOLS_MAILBOX_Inbox,
        {message("alice", "", "first", TOOLS_MESSAGE_STATUS_Read, kSent, kSent + 60),
         message("carol", "", "two\nlines", TOOLS_MESSAGE_STATUS_New, kSent + 3600),
         message("dave", "", (std::string(79, 'a') + "\nb").c_str(), TOOLS_MESSAGE_STATUS_Draft),
         message("erin", "", "odd", 9, kSent)});
    put(L"bob", TOOLS_MAILBOX_Sent, {message("", "alice,carol", "sent one", TOOLS_MESSAGE_STATUS_Sent, kSent)});
    ASSERT_NE(nullptr, open());
    const std::vector<Row> inbox = rows();
    ASSERT_EQ(4u, inbox.size());
    // The line break in the short text is shown as "; ". The dates follow from kSent, 22:13 UTC,
    // and one hour later for carol's message.
    struct Case { Row row; } cases[] = {
        {{L"Read", L"alice", L"first", L"11/14/23  22:13", 2}},
        {{L"New", L"carol", L"two; lines", L"11/14/23  23:13", 3}},
        // 80 characters and more are shown as they are; no send date, no date
        {{L"New", L"dave", std::wstring(79, L'a') + L"\nb", L"", 3}},
        {{L"", L"erin", L"odd", L"11/14/23  22:13", 2}},
    };
    for (size_t i = 0; i < inbox.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(cases[i].row.status, inbox[i].status);
        EXPECT_EQ(cases[i].row.user, inbox[i].user);
        EXPECT_EQ(cases[i].row.text, inbox[i].text);
        EXPECT_EQ(cases[i].row.date, inbox[i].date);
        EXPECT_EQ(cases[i].row.font, inbox[i].font);
    }
    // The second column names the other party, so its title has to change with the mailbox: the
    // sender in the Inbox, the recipient in Sent.
    EXPECT_STREQ(L"Sender", mdlDialog_listBoxGetColumnTitle(listBox(), 1));

    showMailbox(L"Sent");
    ASSERT_EQ(1u, rows().size());
    EXPECT_EQ(L"Sent", rows()[0].status);
    EXPECT_EQ(L"alice,carol", rows()[0].user);
    EXPECT_STREQ(L"Recipient", mdlDialog_listBoxGetColumnTitle(listBox(), 1));
    // Changing the mailbox selects its first row, whatever was selected in the one before.
    EXPECT_EQ(0, selected());
}

TEST_F(MailboxDialog, ANewInboxMessageSelectedIsReadAndStoredOnlyOnClose)
{
    put(L"bob", TOOLS_MAILBOX_Inbox,
        {message("alice", "", "old", TOOLS_MESSAGE_STATUS_Read, kSent, kSent + 1),
         message("carol", "", "news", TOOLS_MESSAGE_STATUS_New, kSent)});
    ASSERT_NE(nullptr, open());
    // Opening by itself is not a change. A flag set already here would have the Inbox written back
    // although nobody had read or deleted anything.
    EXPECT_FALSE(gSettings.dialog.tools.messages.InboxModified);
    // Taken before the selection, so the read date stored later can't be earlier. The exact second
    // is left open.
    const Int64 before = std::time(nullptr);
    select(1);
    EXPECT_EQ(L"Read", rows()[1].status);
    EXPECT_EQ(2, rows()[1].font);
    EXPECT_EQ(1, selected());
    std::wstring text;
    ASSERT_TRUE(hostTesting::getItemValue(&text, TOOLSMESSAGES_DIALOGID, RTYPE_MLText, TOOLSMESSAGES_ITEM_Text));
    EXPECT_EQ(L"news", text);
    EXPECT_TRUE(gSettings.dialog.tools.messages.InboxModified);
    // The row shows Read while the stored message is still New: until the dialog closes, the
    // change exists just in its own list and the modified flag.
    EXPECT_EQ(TOOLS_MESSAGE_STATUS_New, stored(L"bob", TOOLS_MAILBOX_Inbox)[1].status);

    close();
    const std::vector<TOOLS_MESSAGE> after = stored(L"bob", TOOLS_MAILBOX_Inbox);
    ASSERT_EQ(2u, after.size());
    EXPECT_EQ(TOOLS_MESSAGE_STATUS_Read, after[1].status);
    EXPECT_GE(after[1].readDate, before);
    // The message that was already read keeps its old read date, although the whole mailbox was
    // written back.
    expectSame(message("alice", "bob", "old", TOOLS_MESSAGE_STATUS_Read, kSent, kSent + 1), after[0]);
}

TEST_F(MailboxDialog, ComposingEnablesTheComposeItemsAndClosingKeepsADraftWithoutAsking)
{
    ASSERT_NE(nullptr, open());
    EXPECT_TRUE(enabled(RTYPE_PushButton, TOOLSMESSAGES_ITEM_New));
    EXPECT_FALSE(enabled(RTYPE_PushButton, TOOLSMESSAGES_ITEM_Send));
    EXPECT_FALSE(enabled(RTYPE_MLText, TOOLSMESSAGES_ITEM_Text));
    // Rows 0 and 2 are alice and carol. From here on the list and the mailbox choice are locked,
    // so the text being written can't be replaced by selecting another message.
    compose({0, 2});
    EXPECT_TRUE(gSettings.dialog.tools.messages.Compose);
    EXPECT_FALSE(enabled(RTYPE_ListBox, TOOLSMESSAGES_ITEM_List));
    EXPECT_FALSE(enabled(RTYPE_OptionButton, TOOLSMESSAGES_ITEM_Mailbox));
    EXPECT_FALSE(enabled(RTYPE_PushButton, TOOLSMESSAGES_ITEM_New));
    EXPECT_FALSE(enabled(RTYPE_PushButton, TOOLSMESSAGES_ITEM_Delete));
    EXPECT_TRUE(enabled(RTYPE_PushButton, TOOLSMESSAGES_ITEM_Send));
    EXPECT_TRUE(enabled(RTYPE_PushButton, TOOLSMESSAGES_ITEM_Discard));
    EXPECT_TRUE(enabled(RTYPE_MLText, TOOLSMESSAGES_ITEM_Text));
    type(L"half written\nto finish");
    // No answer has been queued, as none should be asked for. Unlike Discard, closing while
    // composing keeps the text as a draft without a question.
    close();
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
    const std::vector<TOOLS_MESSAGE> drafts = stored(L"bob", TOOLS_MAILBOX_Drafts);
    ASSERT_EQ(1u, drafts.size());
    // The draft keeps its line break and both recipients, and it has no send date yet.
    expectSame(message("bob", "alice,carol", "half written\nto finish", TOOLS_MESSAGE_STATUS_Draft), drafts[0]);
}

// Sending has two halves at different times: the recipient's Inbox is written at once, while the
// sender's copy waits in the dialog until it closes.
TEST_F(MailboxDialog, SendingDeliversAtOnceAndKeepsTheSentCopyOnClose)
{
    ASSERT_NE(nullptr, open());
    compose({0});
    // an empty body is refused with a warning
    press(TOOLSMESSAGES_ITEM_Send);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-97, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(MSGBOX_ICON_WARNING, hostTesting::messageBoxes()[0].icon);
    EXPECT_EQ(L"WARNING: The message body is blank. Type your message into the text field below before clicking "
              L"'Send'.",
              hostTesting::messageBoxes()[0].text);
    EXPECT_TRUE(stored(L"alice", TOOLS_MAILBOX_Inbox).empty());
    // After the refusal the user is still composing, so the text can be typed and sent without
    // choosing the recipients again.
    EXPECT_TRUE(gSettings.dialog.tools.messages.Compose);

    type(L"lunch?");
    press(TOOLSMESSAGES_ITEM_Send);
    EXPECT_FALSE(gSettings.dialog.tools.messages.Compose);
    const std::vector<TOOLS_MESSAGE> delivered = stored(L"alice", TOOLS_MAILBOX_Inbox);
    ASSERT_EQ(1u, delivered.size());
    EXPECT_STREQ("bob", delivered[0].from);
    EXPECT_STREQ("lunch?", delivered[0].text);
    // Nothing is in the stored Sent mailbox yet, although alice already has the message.
    EXPECT_TRUE(stored(L"bob", TOOLS_MAILBOX_Sent).empty());
    close();
    const std::vector<TOOLS_MESSAGE> sent = stored(L"bob", TOOLS_MAILBOX_Sent);
    ASSERT_EQ(1u, sent.size());
    EXPECT_STREQ("alice", sent[0].to);
    EXPECT_EQ(TOOLS_MESSAGE_STATUS_Sent, sent[0].status);
    // Both copies carry the same send date, although they were stored at different moments.
    EXPECT_EQ(delivered[0].sendDate, sent[0].sendDate);
}

// Two drafts, of which the second is sent, so the test also notices if the wrong one is taken out
// or both are.
TEST_F(MailboxDialog, SendingADraftTakesItOutOfDrafts)
{
    put(L"bob", TOOLS_MAILBOX_Drafts,
        {message("bob", "carol", "first draft", TOOLS_MESSAGE_STATUS_Draft),
         message("bob", "alice", "second draft", TOOLS_MESSAGE_STATUS_Draft)});
    ASSERT_NE(nullptr, open());
    showMailbox(L"Drafts");
    select(1);
    press(TOOLSMESSAGES_ITEM_New);   // edits the selected draft, no chooser
    type(L"second draft, done");
    press(TOOLSMESSAGES_ITEM_Send);
    // The draft leaves the list as soon as it is sent; the stored mailbox is compared after
    // closing.
    ASSERT_EQ(1u, rows().size());
    EXPECT_EQ(L"first draft", rows()[0].text);
    ASSERT_EQ(1u, stored(L"alice", TOOLS_MAILBOX_Inbox).size());
    EXPECT_STREQ("second draft, done", stored(L"alice", TOOLS_MAILBOX_Inbox)[0].text);
    close();
    const std::vector<TOOLS_MESSAGE> drafts = stored(L"bob", TOOLS_MAILBOX_Drafts);
    ASSERT_EQ(1u, drafts.size());
    EXPECT_STREQ("first draft", drafts[0].text);
}

TEST_F(MailboxDialog, DeletingSelectsTheSameRowOrTheOneBefore)
{
    // From a, b, c: deleting row 2 leaves no row 2, so row 1 is selected. Deleting row 0 moves b
    // up into row 0, and deleting row 1 moves c up into row 1, so there the number stays the same.
    struct Case { int select; int selectedAfter; const char* left; } cases[] = {
        {2, 1, "ab"},
        {0, 0, "bc"},
        {1, 1, "ac"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.select);
        // Each round restores all three messages, because closing the dialog at the end of the
        // round before stored what was left.
        put(L"bob", TOOLS_MAILBOX_Sent,
            {message("", "x", "a", TOOLS_MESSAGE_STATUS_Sent, kSent), message("", "x", "b", TOOLS_MESSAGE_STATUS_Sent, kSent),
             message("", "x", "c", TOOLS_MESSAGE_STATUS_Sent, kSent)});
        ASSERT_NE(nullptr, open());
        showMailbox(L"Sent");
        select(c.select);
        press(TOOLSMESSAGES_ITEM_Delete);
        EXPECT_EQ(c.selectedAfter, selected());
        EXPECT_TRUE(gSettings.dialog.tools.messages.SentModified);
        close();
        // The remaining texts joined in stored order, so "ac" stands for both the right messages
        // and the right sequence.
        std::string left;
        for (const TOOLS_MESSAGE& m : stored(L"bob", TOOLS_MAILBOX_Sent))
            left += m.text;
        EXPECT_EQ(c.left, left);
    }
}

TEST_F(MailboxDialog, DiscardAsksWhetherToKeepTheText)
{
    struct Case { int answer; size_t drafts; } cases[] = {{ACTIONBUTTON_YES, 1}, {ACTIONBUTTON_NO, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Empties Drafts for the round, or the draft kept after Yes would still be there when No
        // is tried.
        put(L"bob", TOOLS_MAILBOX_Drafts, {});
        hostTesting::clearMessageBoxes();
        ASSERT_NE(nullptr, open());
        compose({2});
        type(L"maybe later");
        // Queued before the press, since the question is asked and answered while Discard is being
        // handled.
        hostTesting::pushAnswer(c.answer);
        press(TOOLSMESSAGES_ITEM_Discard);
        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        EXPECT_EQ(-121, hostTesting::messageBoxes()[0].id);
        EXPECT_EQ(MSGBOX_ICON_QUESTION, hostTesting::messageBoxes()[0].icon);
        EXPECT_EQ(L"Save unsent message to Drafts mailbox?", hostTesting::messageBoxes()[0].text);
        // Whatever the answer, composing is over and the field is empty. Otherwise closing would
        // find a half-written message and keep it as a draft, even after No.
        EXPECT_FALSE(gSettings.dialog.tools.messages.Compose);
        std::wstring text;
        hostTesting::getItemValue(&text, TOOLSMESSAGES_DIALOGID, RTYPE_MLText, TOOLSMESSAGES_ITEM_Text);
        EXPECT_EQ(L"", text);
        close();
        const std::vector<TOOLS_MESSAGE> drafts = stored(L"bob", TOOLS_MAILBOX_Drafts);
        ASSERT_EQ(c.drafts, drafts.size());
        if (c.drafts)
            expectSame(message("bob", "carol", "maybe later", TOOLS_MESSAGE_STATUS_Draft), drafts[0]);
    }
}

// On closing, the stored Inbox holds two messages that the dialog's list lacks: the one bob
// deleted, which must go, and the one carol sent meanwhile, which must stay. The dialog's list and
// the stored one alone can't tell them apart; it also takes knowing what was there on opening.
TEST_F(MailboxDialog, ClosingKeepsWhatOthersDeliveredMeanwhile)
{
    put(L"bob", TOOLS_MAILBOX_Inbox,
        {message("alice", "", "one", TOOLS_MESSAGE_STATUS_Read, kSent, kSent),
         message("alice", "", "two", TOOLS_MESSAGE_STATUS_New, kSent + 1),
         message("dave", "", "three", TOOLS_MESSAGE_STATUS_New, kSent + 2)});
    ASSERT_NE(nullptr, open());
    // Selecting reads the message. The first one was read before, so three states meet in the
    // merge: unchanged, changed and deleted.
    select(1);                       // read
    select(2);                       // read, then deleted
    press(TOOLSMESSAGES_ITEM_Delete);
    ASSERT_TRUE(gSettings.dialog.tools.messages.InboxModified);

    TOOLS_MESSAGE fromCarol = message("carol", "bob", "while you read", TOOLS_MESSAGE_STATUS_New);
    // Delivered straight to the stored Inbox while the dialog is open, so the dialog's own list
    // doesn't know of it.
    ASSERT_EQ(0, toolsMessages_sendMessage(&fromCarol, false));
    // bob writes to himself and alice: his Inbox gets the copy once
    compose({0, 1});
    type(L"note to self");
    // Sending stores a copy in bob's Inbox at once, and closing then writes that same Inbox back.
    // Were the two not recognised as one message, the note would appear twice.
    press(TOOLSMESSAGES_ITEM_Send);
    close();

    const std::vector<TOOLS_MESSAGE> inbox = stored(L"bob", TOOLS_MAILBOX_Inbox);
    std::vector<std::pair<std::string, int>> got;
    for (const TOOLS_MESSAGE& m : inbox)
        got.push_back({m.text, m.status});
    // Order and status are both checked: messages from before the opening first, then the later
    // ones in the order they arrived, still New because nobody selected them.
    EXPECT_EQ((std::vector<std::pair<std::string, int>>{{"one", TOOLS_MESSAGE_STATUS_Read},
                                                         {"two", TOOLS_MESSAGE_STATUS_Read},
                                                         {"while you read", TOOLS_MESSAGE_STATUS_New},
                                                         {"note to self", TOOLS_MESSAGE_STATUS_New}}),
              got);
    // Just the message read in this session gets a new read date; the one read earlier keeps
    // kSent.
    EXPECT_GT(inbox[1].readDate, 0);
    EXPECT_EQ(kSent, inbox[0].readDate);
}

TEST_F(MailboxDialog, TheKeyinNeedsALoginAndOpensOneDialog)
{
    // Without a login the command must open nothing, so open finds no dialog and returns null.
    gSettings.login.bDisciplineLoggedIn = false;
    EXPECT_EQ(nullptr, open());
    gSettings.login.bDisciplineLoggedIn = true;
    MSDialog* first = open();
    ASSERT_NE(nullptr, first);
    // Set by hand as a marker: a second dialog, or the first one initialised again, would reset
    // it.
    gSettings.dialog.tools.messages.InboxModified = true;
    EXPECT_EQ(first, open());
    // opened again it would have started over
    EXPECT_TRUE(gSettings.dialog.tools.messages.InboxModified);
    int count = 0;
    // The index runs over all open dialogs until the host returns null, and the comparison adds 1
    // for each one with this dialog's id.
    for (int i = 0; MSDialog* db = mdlDialog_getByIndex(i); ++i)
        count += mdlDialog_getDialogId(db) == TOOLSMESSAGES_DIALOGID;
    EXPECT_EQ(1, count);
}

} // namespace messagesdialogtest
