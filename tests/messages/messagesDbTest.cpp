// Mailboxes of a database discipline: one table per mailbox, on every driver.
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "db/dbFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "qxList.h"
#include "toolsMessages.h"

namespace messagesdbtest {

using namespace qmdb;

struct DbMailbox
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
    DbMailbox() = default;
    explicit DbMailbox(const std::vector<TOOLS_MESSAGE>& messages)
    {
        for (const TOOLS_MESSAGE& m : messages)
            qxList_insertAfterMemberIndex(list, -1, 1, &m);
    }
    ~DbMailbox() { qxList_destroy(&list); }
    DbMailbox(const DbMailbox&) = delete;
    DbMailbox& operator=(const DbMailbox&) = delete;
    std::vector<TOOLS_MESSAGE> messages() const
    {
        std::vector<TOOLS_MESSAGE> out;
        for (QXLIB_LINKEDLISTNODE* node = list->next; node; node = node->next)
            out.push_back(*static_cast<const TOOLS_MESSAGE*>(node->member));
        return out;
    }
};

TOOLS_MESSAGE dbMessage(const char* from, const char* to, const char* text, int status, Int64 sent = 0,
                        Int64 read = 0, int displayType = 0)
{
    TOOLS_MESSAGE m{};
    std::strcpy(m.from, from);
    std::strcpy(m.to, to);
    std::strcpy(m.text, text);
    m.status = status;
    m.sendDate = sent;
    m.readDate = read;
    m.displayType = displayType;
    return m;
}

class DatabaseMailbox : public DbTest
{
protected:
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    bool                      savedGraphics = gSettings.graphicsMode;

    void SetUp() override
    {
        DbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gSettings.login.Type = STORAGE_MODE_DATABASE;
        gSettings.login.bDatabaseConnected = true;
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
    }
    void TearDown() override
    {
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
        for (int mailbox : {TOOLS_MAILBOX_Inbox, TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
            tables.push_back(quoted(name(mailbox, user)));
        return user;
    }
    static std::wstring name(int mailbox, const std::wstring& user)
    {
        wchar_t out[TOOLS_MESSAGES_NAME_CHARS];
        toolsMessages_getDBTableName(out, mailbox, user.c_str());
        return out;
    }
    static std::wstring quoted(const std::wstring& table)
    {
        std::wstring out = L"\"";
        for (wchar_t c : table)
            out += c == L'"' ? std::wstring(L"\"\"") : std::wstring(1, c);
        return out + L"\"";
    }
};

TEST_P(DatabaseMailbox, MessagesRoundTripWithTheirLineBreaksAndApostrophes)
{
    const std::wstring bob = login(L"bob");
    const std::string owner = hostTesting::toUtf8(bob);
    const std::vector<TOOLS_MESSAGE> messages = {
        dbMessage("alice", "", "Meet at 10\nBring the 'old' plans", TOOLS_MESSAGE_STATUS_New, 1700000000),
        dbMessage("o'neil", "", "two\n\nbreaks", TOOLS_MESSAGE_STATUS_Read, 1700000100, 1700000200, 3),
    };
    DbMailbox out(messages);
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    DbMailbox in;
    ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, bob.c_str(), TOOLS_MAILBOX_Inbox));
    std::vector<TOOLS_MESSAGE> got = in.messages();
    ASSERT_EQ(2u, got.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_STREQ(messages[i].from, got[i].from);
        EXPECT_EQ(owner, got[i].to);
        EXPECT_STREQ(messages[i].text, got[i].text);
        EXPECT_EQ(messages[i].status, got[i].status);
        EXPECT_EQ(messages[i].sendDate, got[i].sendDate);
        EXPECT_EQ(messages[i].readDate, got[i].readDate);
        EXPECT_EQ(messages[i].displayType, got[i].displayType);
        EXPECT_EQ(TOOLS_MAILBOX_Inbox, got[i].mailbox);
    }
    // stored one line a message, the line break as the pair \n
    EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"Meet at 10\\nBring the 'old' plans"}, {L"two\\n\\nbreaks"}}),
              rows(L"SELECT Message FROM " + quoted(name(TOOLS_MAILBOX_Inbox, bob)) + L" ORDER BY Send_Date;"));
}

TEST_P(DatabaseMailbox, SentAndDraftsKeepTheRecipients)
{
    const std::wstring ann = login(L"ann");
    for (int mailbox : {TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
    {
        DbMailbox out({dbMessage("", "bob,carol", "hi", mailbox == TOOLS_MAILBOX_Sent ? 2 : 3, 5)});
        ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, mailbox, ann.c_str())) << mailbox;
        EXPECT_EQ((std::vector<std::vector<std::wstring>>{{L"bob,carol"}}),
                  rows(L"SELECT Message_To FROM " + quoted(name(mailbox, ann)) + L";"));
        DbMailbox in;
        ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, ann.c_str(), mailbox));
        ASSERT_EQ(1u, in.messages().size());
        EXPECT_STREQ("bob,carol", in.messages()[0].to);
        EXPECT_EQ(hostTesting::toUtf8(ann), in.messages()[0].from);
    }
}

TEST_P(DatabaseMailbox, WritingBackReplacesTheRowsAndCountsFollow)
{
    const std::wstring bob = login(L"bob");
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));
    DbMailbox missing;
    EXPECT_EQ(QX_ERROR, toolsMessages_importAllMessages(missing.list, bob.c_str(), TOOLS_MAILBOX_Inbox));

    DbMailbox three({dbMessage("a", "", "1", 0), dbMessage("b", "", "2", 1), dbMessage("c", "", "3", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    ASSERT_EQ(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    EXPECT_EQ(2, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));

    DbMailbox none;
    ASSERT_EQ(0, toolsMessages_exportAllMessages(none.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    DbMailbox empty;
    EXPECT_EQ(0, toolsMessages_importAllMessages(empty.list, bob.c_str(), TOOLS_MAILBOX_Inbox));
    EXPECT_TRUE(empty.messages().empty());
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));
}

TEST_P(DatabaseMailbox, ALoginHoldingAQuoteStaysInsideTheTableName)
{
    const std::wstring odd = login(L"x\";DROP");
    const std::wstring victim = table(L"victim", L"Id INT");
    DbMailbox out({dbMessage("a", "", "1", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, odd.c_str()));
    EXPECT_EQ(1, toolsMessages_getNumMsgsByStatus(odd.c_str(), TOOLS_MESSAGE_STATUS_New));
    EXPECT_EQ(1, qxDBWin_findTableW(victim.c_str()));
}

TEST_P(DatabaseMailbox, AFailedInsertIsReportedAndStopsTheRewrite)
{
    const std::wstring bob = login(L"bob");
    DbMailbox three({dbMessage("a", "", "1", 0), dbMessage("b", "", "2", 0), dbMessage("c", "", "3", 0)});
    qxDBWin_testFailStatement(L"INSERT INTO", 2);
    EXPECT_NE(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    EXPECT_EQ(1, toolsMessages_getNumMsgsByStatus(bob.c_str(), TOOLS_MESSAGE_STATUS_New));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring& text = hostTesting::messageBoxes()[0].text;
    EXPECT_EQ(0u, text.find(L"ERROR: Couldn't insert into table '" + name(TOOLS_MAILBOX_Inbox, bob) +
                            L"' using SQL statement:\n'INSERT INTO ")) << hostTesting::toUtf8(text);
}

TEST_P(DatabaseMailbox, ATableThatCannotBeCreatedIsShown)
{
    const std::wstring bob = login(L"bob");
    DbMailbox one({dbMessage("a", "", "1", 0)});
    qxDBWin_testFailStatement(L"CREATE TABLE", 1);
    EXPECT_NE(0, toolsMessages_exportAllMessages(one.list, TOOLS_MAILBOX_Inbox, bob.c_str()));
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(0u, box.text.find(L"ERROR: Couldn't create table '" + name(TOOLS_MAILBOX_Inbox, bob) +
                                L"' using SQL:\n'CREATE TABLE ")) << hostTesting::toUtf8(box.text);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DatabaseMailbox, QM_DB_DRIVERS, driverLabel);

} // namespace messagesdbtest
