// A mailbox list owned by a test, a message made in one call, and two messages compared field by field.
#pragma once
#include <cstring>
#include <ctime>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testing.h"
#include "qxList.h"
#include "toolsMessages.h"

namespace messagestest {

// Builds messages, stores them in a list that frees itself, and checks what sending leaves in each
// mailbox. A test fills a Mailbox from a vector, hands its list to the export or import calls, and
// takes the result back as plain copies. Reading a stored mailbox goes through a temporary
// Mailbox, and the delivery check rests on that reading. Message fields not passed in start at
// zero, and strings are copied without a length check, so callers must keep them within the
// fields.
inline TOOLS_MESSAGE message(const char* from, const char* to, const char* text, int status, Int64 sent = 0,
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

// Leaves the mailbox field uncompared, so tests that care about it check it themselves. A mismatch
// does not stop the later comparisons.
inline void expectSame(const TOOLS_MESSAGE& expected, const TOOLS_MESSAGE& actual)
{
    EXPECT_STREQ(expected.from, actual.from);
    EXPECT_STREQ(expected.to, actual.to);
    EXPECT_STREQ(expected.text, actual.text);
    EXPECT_EQ(expected.status, actual.status);
    EXPECT_EQ(expected.sendDate, actual.sendDate);
    EXPECT_EQ(expected.readDate, actual.readDate);
    EXPECT_EQ(expected.displayType, actual.displayType);
}

struct Mailbox
{
    QXLIB_LINKEDLISTNODE* list = qxList_create(sizeof(TOOLS_MESSAGE), 0, 0, 0);
    Mailbox() = default;
    explicit Mailbox(const std::vector<TOOLS_MESSAGE>& messages)
    {
        for (const TOOLS_MESSAGE& m : messages)
            qxList_insertAfterMemberIndex(list, -1, 1, &m);
    }
    ~Mailbox() { qxList_destroy(&list); }
    // The destructor destroys the list, so a copy sharing the pointer would destroy it twice.
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;
    std::vector<TOOLS_MESSAGE> messages() const
    {
        std::vector<TOOLS_MESSAGE> out;
        // The head node carries no message, so reading starts at the node after it.
        for (QXLIB_LINKEDLISTNODE* node = list->next; node; node = node->next)
            out.push_back(*static_cast<const TOOLS_MESSAGE*>(node->member));
        return out;
    }
};

inline std::vector<TOOLS_MESSAGE> stored(const std::wstring& user, int mailbox)
{
    Mailbox box;
    // The status is ignored: a mailbox without a file gives an empty vector, and one cut short
    // gives the records read before the cut.
    toolsMessages_importAllMessages(box.list, user.c_str(), mailbox);
    return box.messages();
}

/* alice sends one message to bob and carol keeping sent copies: each Inbox gets it once
   from alice, alice's Sent gets one copy per recipient in the order of the list. */
inline void expectSentToBoth(const std::wstring& alice, const std::wstring& bob, const std::wstring& carol)
{
    auto narrow = [](const std::wstring& login) { return hostTesting::toUtf8(login); };
    const std::string from = narrow(alice), to = narrow(bob) + "," + narrow(carol);
    // Draft, 77 and 5 differ from the New, 0 and 0 expected on delivery, so values carried over
    // unchanged would fail the checks below.
    TOOLS_MESSAGE m = message(from.c_str(), to.c_str(), "Plans moved\nit's 10 now", TOOLS_MESSAGE_STATUS_Draft, 0, 77, 5);
    // Send dates come from the clock, so they are checked against a range taken around the call.
    const Int64 before = std::time(nullptr);
    ASSERT_EQ(0, toolsMessages_sendMessage(&m, true));
    const Int64 after = std::time(nullptr);
    for (const std::wstring* recipient : {&bob, &carol})
    {
        const std::vector<TOOLS_MESSAGE> inbox = stored(*recipient, TOOLS_MAILBOX_Inbox);
        // Stops this function before inbox[0] is read from an empty vector.
        ASSERT_EQ(1u, inbox.size());
        EXPECT_EQ(from, inbox[0].from);
        EXPECT_STREQ("Plans moved\nit's 10 now", inbox[0].text);
        EXPECT_EQ(TOOLS_MESSAGE_STATUS_New, inbox[0].status);
        EXPECT_GE(inbox[0].sendDate, before);
        EXPECT_LE(inbox[0].sendDate, after);
        EXPECT_EQ(0, inbox[0].readDate);
        EXPECT_EQ(0, inbox[0].displayType);
    }
    const std::vector<TOOLS_MESSAGE> sent = stored(alice, TOOLS_MAILBOX_Sent);
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(narrow(bob), sent[0].to);
    EXPECT_EQ(narrow(carol), sent[1].to);
    for (const TOOLS_MESSAGE& copy : sent)
    {
        EXPECT_EQ(TOOLS_MESSAGE_STATUS_Sent, copy.status);
        EXPECT_GE(copy.sendDate, before);
    }
    // nobody else's mailbox changed
    EXPECT_TRUE(stored(alice, TOOLS_MAILBOX_Inbox).empty());
    EXPECT_TRUE(stored(bob, TOOLS_MAILBOX_Sent).empty());
}

} // namespace messagestest
