// Mailboxes of a database discipline: one table per mailbox, on every driver.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "db/dbFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "messages/messagesFixture.h"

namespace messagesdbtest {

using namespace qmdb;

using messagestest::expectSame;
using messagestest::Mailbox;
using messagestest::message;

// Runs the message functions against a real table on each driver. They take no storage argument,
// so the fixture steers them through gSettings, which is shared by the whole test program and has
// to be put back afterwards.
class DatabaseMailbox : public DbTest
{
protected:
    // These initialisers run when the fixture is constructed, before SetUp changes the settings,
    // so they hold the values to go back to.
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    bool                      savedGraphics = gSettings.graphicsMode;

    void SetUp() override
    {
        DbTest::SetUp();
        // A skip or fatal failure in the base returns from the base's SetUp alone, so it has to be
        // asked for here. TearDown still runs after this return and restores the saved values,
        // which are then unchanged.
        if (IsSkipped() || HasFatalFailure())
            return;
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        gSettings.login.bDatabaseConnected = true;
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
        // A failure armed for a statement that was never reached would still be waiting. It is
        // disarmed first, before the base class cleans up and before another test starts.
        qxDBWin_testFailStatement(nullptr, 0);
        gSettings.login = savedLogin;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::clearMessageBoxes();
        DbTest::TearDown();
    }

    /* a login of this test alone; its three mailbox tables are dropped afterwards */
    std::wstring login(const wchar_t* stem)
    {
        std::wstring user = uniqueName(stem);
        // The tables are listed for dropping before they exist, because the code under test
        // creates them, partly as a side effect of sending. A test that stops halfway is covered
        // as well.
        for (int mailbox : {TOOLS_MAILBOX_Inbox, TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
            tables.push_back(quoted(name(mailbox, user)));
        return user;
    }
    // Asks the product for the name instead of repeating its naming rule, so these tests follow a
    // change of that rule.
    static std::wstring name(int mailbox, const std::wstring& user)
    {
        wchar_t out[TOOLS_MESSAGES_NAME_CHARS];
        toolsMessages_getDBTableName(out, mailbox, user.c_str());
        return out;
    }
    // Builds a delimited SQL identifier: a quote inside the name is doubled so that it doesn't end
    // the identifier. A table called a"b becomes "a""b".
    static std::wstring quoted(const std::wstring& table)
    {
        std::wstring out = L"\"";
        for (wchar_t c : table)
            out += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
        return out + L"\"";
    }
};

// Goes out through export and back through import, then looks at the raw column as well, since an
// error made the same way in both directions would cancel out in the round trip.
TEST_P(DatabaseMailbox, MessagesRoundTripWithTheirLineBreaksAndApostrophes)
{
    const std::wstring bob = login(L"bob");
    const std::string owner = hostTesting::toUtf8(bob);
    const std::vector<TOOLS_MESSAGE> messages = {
        message("alice", "", "Meet at 10\nBring the 'old' plans", TOOLS_MESSAGE_STATUS_New, 1700000000),
        message("o'neil", "", "two\n\nbreaks", TOOLS_MESSAGE_STATUS_Read, 1700000100, 1700000200, 3),
    };
    Mailbox out(messages);
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    Mailbox in;
    ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, bob.c_str(), TOOLS_MAILBOX_Inbox));
    std::vector<TOOLS_MESSAGE> got = in.messages();
    ASSERT_EQ(2u, got.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        TOOLS_MESSAGE expected = messages[i];
        // The messages go out without a recipient. On reading an Inbox the recipient is the
        // mailbox's owner, so the expected copy gets that login before the comparison.
        std::strcpy(expected.to, owner.c_str());
        expectSame(expected, got[i]);
        EXPECT_EQ(TOOLS_MAILBOX_Inbox, got[i].mailbox);
    }
    // stored one line a message, the line break as the pair \n
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"Meet at 10\\nBring the 'old' plans"}, {L"two\\n\\nbreaks"}}),
              rows(L"SELECT Message FROM " + quoted(name(TOOLS_MAILBOX_Inbox, bob)) + L" ORDER BY Send_Date;"));
}

// The mirror image of the Inbox: here the recipients are stored as one comma-separated value, and
// the sender, left blank on the way out, comes back as the mailbox's owner.
TEST_P(DatabaseMailbox, SentAndDraftsKeepTheRecipients)
{
    const std::wstring ann = login(L"ann");
    for (int mailbox : {TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
    {
        Mailbox out({message("", "bob,carol", "hi", mailbox == TOOLS_MAILBOX_Sent ? 2 : 3, 5)});
        ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, mailbox, ann.c_str())) << mailbox;
        EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"bob,carol"}}),
                  rows(L"SELECT Message_To FROM " + quoted(name(mailbox, ann)) + L";"));
        Mailbox in;
        ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, ann.c_str(), mailbox));
        ASSERT_EQ(1u, in.messages().size());
        EXPECT_STREQ("bob,carol", in.messages()[0].to);
        EXPECT_EQ(hostTesting::toUtf8(ann), in.messages()[0].from);
    }
}

// Follows one mailbox from no table, through three messages, to an empty table. The first and last
// states both count as 0 new messages, but importing tells them apart: QX_ERROR without a table,
// success and an empty list with one.
TEST_P(DatabaseMailbox, WritingBackReplacesTheRowsAndCountsFollow)
{
    const std::wstring bob = login(L"bob");
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));
    Mailbox missing;
    EXPECT_EQ(QX_ERROR, toolsMessages_importAllMessages(missing.list, bob.c_str(), TOOLS_MAILBOX_Inbox));

    Mailbox three({message("a", "", "1", 0), message("b", "", "2", 1), message("c", "", "3", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    // The second export is the point of this step. Statuses 0, 1 and 0 make two new messages, and
    // rows added to the old ones instead of replacing them would make four.
    ASSERT_EQ(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    EXPECT_EQ(2, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));

    Mailbox none;
    // Exporting an empty list still has to clear the earlier rows. Skipping the write because
    // there is nothing to insert would leave the three messages in place.
    ASSERT_EQ(0, toolsMessages_exportAllMessages(none.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    Mailbox empty;
    EXPECT_EQ(0, toolsMessages_importAllMessages(empty.list, bob.c_str(), TOOLS_MAILBOX_Inbox));
    EXPECT_TRUE(empty.messages().empty());
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));
}

TEST_P(DatabaseMailbox, ALoginHoldingAQuoteStaysInsideTheTableName)
{
    // If the quote in this login ended the table name, the rest would be read as SQL. The export,
    // the count and the untouched second table together show that it remains part of the name.
    const std::wstring odd = login(L"x\";DROP");
    const std::wstring victim = table(L"victim", L"Id INT");
    Mailbox out({message("a", "", "1", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, odd.c_str()));
    EXPECT_EQ(1, toolsMessages_getNumMsgsByStatus(odd.c_str(), TOOLS_MESSAGE_STATUS_New));
    EXPECT_EQ(1, qxDBWin_findTableW(victim.c_str()));
}

TEST_P(DatabaseMailbox, AFailedInsertIsReportedAndStopsTheRewrite)
{
    const std::wstring bob = login(L"bob");
    Mailbox three({message("a", "", "1", 0), message("b", "", "2", 0), message("c", "", "3", 0)});
    // The count picks the second matching statement: message a is stored, b fails and c must not
    // be tried. One new message is therefore left; two would mean that the loop had gone on after
    // the failure.
    qxDBWin_testFailStatement(L"INSERT INTO", 2);
    EXPECT_NE(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    EXPECT_EQ(1, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring& text = hostTesting::messageBoxes()[0].text;
    // Finding the text at position 0 compares just the beginning, so the values in the statement
    // are not pinned down here.
    EXPECT_EQ(0u, text.find(L"ERROR: Couldn't insert into table '" + name(TOOLS_MAILBOX_Inbox, bob) +
                            L"' using SQL statement:\n'INSERT INTO ")) << hostTesting::toUtf8(text);
}

TEST_P(DatabaseMailbox, ATableThatCannotBeCreatedIsShown)
{
    const std::wstring bob = login(L"bob");
    Mailbox one({message("a", "", "1", 0)});
    // Just the first CREATE TABLE fails, and the export has to give up there with a single message
    // box instead of going on to insert into a table that isn't there.
    qxDBWin_testFailStatement(L"CREATE TABLE", 1);
    EXPECT_NE(0, toolsMessages_exportAllMessages(one.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(0u, box.text.find(L"ERROR: Couldn't create table '" + name(TOOLS_MAILBOX_Inbox, bob) +
                                L"' using SQL:\n'CREATE TABLE ")) << hostTesting::toUtf8(box.text);
}

TEST_P(DatabaseMailbox, SendingCreatesMissingInboxesAndKeepsSentCopies)
{
    const std::wstring alice = login(L"alice"), bob = login(L"bob"), carol = login(L"carol");
    // Establishes that bob has no Inbox beforehand, so the delivery checked next must have created
    // it.
    EXPECT_FALSE(qxDBWin_findTableW(quoted(name(TOOLS_MAILBOX_Inbox, bob)).c_str()));
    messagestest::expectSentToBoth(alice, bob, carol);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_P(DatabaseMailbox, AnInboxThatCannotBeCreatedStopsTheSending)
{
    const std::wstring alice = login(L"alice"), bob = login(L"bob"), carol = login(L"carol");
    const std::string to = hostTesting::toUtf8(bob) + "," + hostTesting::toUtf8(carol);
    TOOLS_MESSAGE m = message(hostTesting::toUtf8(alice).c_str(), to.c_str(), "hi", 0);
    // Bob comes first in the recipient list, so the first table to be created is his Inbox.
    // Carol's and the Sent table would follow, and their absence at the end shows where the
    // sending stopped.
    qxDBWin_testFailStatement(L"CREATE TABLE", 1);
    EXPECT_NE(0, toolsMessages_sendMessage(&m, true));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_EQ(-119, hostTesting::messageBoxes()[0].id);
    EXPECT_EQ(0u, hostTesting::messageBoxes()[0].text.find(L"ERROR: Couldn't create table '" +
                                                           name(TOOLS_MAILBOX_Inbox, bob) + L"' using SQL:\n'CREATE TABLE "));
    // the walk stopped at bob: carol's Inbox and alice's Sent were not made
    EXPECT_FALSE(qxDBWin_findTableW(quoted(name(TOOLS_MAILBOX_Inbox, carol)).c_str()));
    EXPECT_FALSE(qxDBWin_findTableW(quoted(name(TOOLS_MAILBOX_Sent, alice)).c_str()));
}

// The sender's Sent copies go in together: an insert that fails on any of them leaves
// none, and the send says it failed; the recipients have the message.
TEST_P(DatabaseMailbox, SentCopiesAreKeptAllOrNone)
{
    // Inserts 1 and 2 deliver to bob and carol, 3 and 4 write alice's Sent copies. With 4 failing,
    // copy 3 is already in the table and has to be taken back out.
    for (const int failing : {3, 4})   // the first or the second Sent copy
    {
        SCOPED_TRACE(failing);
        // New logins in each round, so that the counts of 1 below are not mixed with what the
        // round before delivered.
        const std::wstring alice = login(L"alice"), bob = login(L"bob"), carol = login(L"carol");
        const std::string to = hostTesting::toUtf8(bob) + "," + hostTesting::toUtf8(carol);
        TOOLS_MESSAGE m = message(hostTesting::toUtf8(alice).c_str(), to.c_str(), "hi", 0);
        qxDBWin_testFailStatement(L"INSERT INTO", failing);
        EXPECT_NE(0, toolsMessages_sendMessage(&m, true));
        // Disarmed before reading back, so that the checks look at the stored rows with no failure
        // pending.
        qxDBWin_testFailStatement(nullptr, 0);
        EXPECT_TRUE(messagestest::stored(alice, TOOLS_MAILBOX_Sent).empty());
        EXPECT_EQ(1u, messagestest::stored(bob, TOOLS_MAILBOX_Inbox).size());
        EXPECT_EQ(1u, messagestest::stored(carol, TOOLS_MAILBOX_Inbox).size());
    }
}

// The column holds 255 characters as stored, which can be fewer as read. 253 letters and a line
// break take 253 + 2 = 255 and fit; 254 letters and a line break would take 256, so the break is
// dropped whole.
TEST_P(DatabaseMailbox, ALongTextIsCutToTheColumn)
{
    const std::wstring bob = login(L"bob");
    struct Case { std::string text; std::string read; } cases[] = {
        {std::string(600, 'x'), std::string(255, 'x')},
        // a line break is stored as two characters and never split
        {std::string(254, 'y') + "\nz", std::string(254, 'y')},
        {std::string(253, 'y') + "\nz", std::string(253, 'y') + "\n"},
        // apostrophes are doubled after the cut, so they still fit
        {std::string(300, '\''), std::string(255, '\'')},
        // a backslash is stored as a pair too, and never split
        {std::string(254, 'y') + "\\z", std::string(254, 'y')},
        {std::string(253, 'y') + "\\n", std::string(253, 'y') + "\\"},
    };
    for (const Case& c : cases)
    {
        // The same Inbox serves all rows: each export replaces the message before it, which is why
        // exactly one is expected back.
        Mailbox out({message("a", "", c.text.c_str(), 0, 9)});
        ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, bob.c_str())) << c.read.size();
        const std::vector<TOOLS_MESSAGE> got = messagestest::stored(bob, TOOLS_MAILBOX_Inbox);
        ASSERT_EQ(1u, got.size());
        EXPECT_EQ(c.read, got[0].text);
    }
}

TEST_P(DatabaseMailbox, AMessageToOneselfIsWrittenBackOnceThoughTheColumnCutIt)
{
    const std::wstring bob = login(L"bob"), carol = login(L"carol");
    const std::string me = hostTesting::toUtf8(bob);
    // 304 characters in the dialog, 255 in the table, so the two copies of this message differ in
    // their text from the moment it is sent.
    const std::string text = std::string(300, 'x') + "\nend";
    TOOLS_MESSAGE m = message(me.c_str(), (hostTesting::toUtf8(carol) + "," + me).c_str(), text.c_str(), 0);
    Mailbox loaded, inbox, sent;
    ASSERT_EQ(0, toolsMessages_sendMessageFromDialog(&m, inbox.list, sent.list));
    ASSERT_EQ(1u, inbox.messages().size());
    EXPECT_EQ(text, inbox.messages()[0].text);   // the dialog's copy is whole
    ASSERT_EQ(1u, sent.messages().size());
    EXPECT_EQ(TOOLS_MESSAGE_STATUS_Sent, sent.messages()[0].status);

    // read in the dialog, then written back: the stored (cut) copy is that message
    static_cast<TOOLS_MESSAGE*>(inbox.list->next->member)->status = TOOLS_MESSAGE_STATUS_Read;
    // The loaded list is empty, as if the Inbox had held nothing when the dialog opened. The merge
    // must see that the stored 255 characters and the dialog's 304 are one message; a plain
    // comparison of the texts would leave bob with two.
    ASSERT_EQ(0, toolsMessages_mergeAllMessages(inbox.list, loaded.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    const std::vector<TOOLS_MESSAGE> stored = messagestest::stored(bob, TOOLS_MAILBOX_Inbox);
    ASSERT_EQ(1u, stored.size());
    EXPECT_EQ(TOOLS_MESSAGE_STATUS_Read, stored[0].status);
    EXPECT_EQ(std::string(255, 'x'), stored[0].text);
    // Writing bob's Inbox back must not deliver to the other recipient again.
    EXPECT_EQ(1u, messagestest::stored(carol, TOOLS_MAILBOX_Inbox).size());
}

// Each TEST_P above runs once per driver in the list, with driverLabel supplying the suffix of the
// test's name.
INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseMailbox, QM_DB_DRIVERS, driverLabel);

} // namespace messagesdbtest
