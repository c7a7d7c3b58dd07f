// A mailbox list owned by a test, a message made in one call, and two messages compared field by field.
#pragma once
#include <cstring>
#include <vector>
#include <gtest/gtest.h>
#include "qxList.h"
#include "toolsMessages.h"

namespace messagestest {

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
    Mailbox(const Mailbox&) = delete;
    Mailbox& operator=(const Mailbox&) = delete;
    std::vector<TOOLS_MESSAGE> messages() const
    {
        std::vector<TOOLS_MESSAGE> out;
        for (QXLIB_LINKEDLISTNODE* node = list->next; node; node = node->next)
            out.push_back(*static_cast<const TOOLS_MESSAGE*>(node->member));
        return out;
    }
};

} // namespace messagestest
