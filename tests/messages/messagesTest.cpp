// Mailboxes of a native discipline: their names, the .message file as stored, reading and
// rewriting whole mailboxes and counting an Inbox's new messages.
#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/resource.h>
#include <gtest/gtest.h>
#include "common/faultSweep.h"
#include "common/hazardTexts.h"
#include "common/tempFolder.h"
#include "disciplineFile.h"
#include "qxFileLock.h"
#include "host/testing.h"
#include "host/testingWin.h"
#include "messages/messagesFixture.h"
#include "mainSettings.h"

namespace messagestest {

namespace fs = std::filesystem;

class NativeMailbox : public ::testing::Test
{
protected:
    qmtest::TempFolder        temp;
    DICTIONARY_SETTINGS_LOGIN savedLogin = gSettings.login;
    DICTIONARY_SETTINGS_CONFIG savedConfig = gSettings.config;
    bool                      savedGraphics = gSettings.graphicsMode;
    fs::path                  discipline = temp.path() / "Roads";

    void SetUp() override
    {
        std::wcscpy(gSettings.config.cDisciplinesDirW, temp.path().wstring().c_str());
        std::strcpy(gSettings.login.Discipline, "Roads");
        gSettings.login.Type = STORAGE_MODE_DICTIONARY;
        gSettings.graphicsMode = true;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }
    void TearDown() override
    {
        gSettings.login = savedLogin;
        gSettings.config = savedConfig;
        gSettings.graphicsMode = savedGraphics;
        hostTesting::clearMessageBoxes();
        hostTesting::clearAnswers();
    }

    std::string bytes(const char* file) const
    {
        std::ifstream in(discipline / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void write(const char* file, const std::string& content) const
    {
        fs::create_directories(discipline);
        std::ofstream(discipline / file, std::ios::binary) << content;
    }
    static std::string le(UInt32 v)
    {
        return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    }
};

TEST(MailboxNames, PrefixAndLoginMadeATableName)
{
    struct Case { int mailbox; const wchar_t* user; const wchar_t* name; } cases[] = {
        {TOOLS_MAILBOX_Inbox, L"ann", L"Msg_Inbox_ann"},
        {TOOLS_MAILBOX_Sent, L"ann", L"Msg_Sent_ann"},
        {TOOLS_MAILBOX_Drafts, L"ann", L"Msg_Drafts_ann"},
        {7, L"ann", L"Msg_Drafts_ann"},
        {TOOLS_MAILBOX_Inbox, L"Jo Smith", L"Msg_Inbox_Jo_Smith"},
        {TOOLS_MAILBOX_Inbox, L"o'neil", L"Msg_Inbox_oneil"},
        // no folder part survives, so a login cannot reach outside the discipline
        {TOOLS_MAILBOX_Inbox, L"../../x", L"Msg_Inbox_######x"},
        {TOOLS_MAILBOX_Drafts, L"abcdefghijklmnopqrstuvwxyz", L"Msg_Drafts_abcdefghijklmnopqrst"},
    };
    for (const Case& c : cases)
    {
        wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
        ASSERT_EQ(0, toolsMessages_getDBTableName(name, c.mailbox, c.user)) << c.name;
        EXPECT_STREQ(c.name, name);
    }
    wchar_t name[TOOLS_MESSAGES_NAME_CHARS];
    EXPECT_EQ(QX_ERROR, toolsMessages_getDBTableName(name, 0, nullptr));
    EXPECT_EQ(QX_ERROR, toolsMessages_getDBTableName(nullptr, 0, L"ann"));
}

// A mailbox's file stays in the discipline's folder: a login whose mailbox name a file
// name cannot hold gets no file anywhere.
TEST_F(NativeMailbox, AMailboxNameOutsideItsFolderIsRefused)
{
    for (const wchar_t* login : {L"c:bob", L"bob|x", L"a<b>"})
    {
        SCOPED_TRACE(hostTesting::toUtf8(login));
        Mailbox out({message("a", "", "hi", TOOLS_MESSAGE_STATUS_New)});
        EXPECT_EQ(QX_ERROR, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, login));
        Mailbox in;
        EXPECT_EQ(QX_ERROR, toolsMessages_importAllMessages(in.list, login, TOOLS_MAILBOX_Inbox));
    }
    EXPECT_FALSE(fs::exists(discipline) && !fs::is_empty(discipline));
}

TEST_F(NativeMailbox, AStoredRecordHasTheFileLayout)
{
    // text mode: every byte 10 of the record is written as 13, 10, also inside an integer
    Mailbox inbox({message("alice", "", "It's done\nsee 'A'", TOOLS_MESSAGE_STATUS_New, 0x5F000A0D, 0, 2)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(inbox.list, TOOLS_MAILBOX_Inbox, L"bob"));
    EXPECT_EQ(le(0) + "alice\r\n" + "It''s done\\nsee ''A''\r\n" + std::string("\x0D\x0D\x0A\x00\x5F", 5) + le(0) +
                  le(2),
              bytes("Msg_Inbox_bob.message"));
}

TEST_F(NativeMailbox, HandWrittenRecordsReadBack)
{
    // as a Windows client writes them: CR LF line ends, each byte 10 of an integer as 13, 10
    write("Msg_Sent_bob.message", le(2) + "carol,dave\r\n" + "a\\nb ''x''\r\n" + le(100) + le(200) + le(1) + le(1) +
                                      "erin\r\n" + "\r\n" + le(0xFFFFFFF0) + le(0) + le(0) + le(0) + "f\r\n" +
                                      "g\r\n" + std::string("\x0D\x0A\x01\x00\x00", 5) + le(0x1A) +
                                      std::string("\x0D\x0D\x0A\x00\x00", 5));
    Mailbox sent;
    ASSERT_EQ(0, toolsMessages_importAllMessages(sent.list, L"bob", TOOLS_MAILBOX_Sent));
    std::vector<TOOLS_MESSAGE> got = sent.messages();
    ASSERT_EQ(3u, got.size());
    expectSame(message("bob", "carol,dave", "a\nb 'x'", 2, 100, 200, 1), got[0]);
    // the low 32 bits of a date past 2038 read back unsigned
    expectSame(message("bob", "erin", "", 1, 0xFFFFFFF0, 0, 0), got[1]);
    // an integer holding byte 10, one holding 26 (no end of file) and one holding 13, 10
    expectSame(message("bob", "f", "g", 0, 0x0000010A, 0x1A, 0x0A0D), got[2]);
    EXPECT_EQ(TOOLS_MAILBOX_Sent, got[0].mailbox);
}

TEST_F(NativeMailbox, IntegersHoldingLineEndBytesRoundTrip)
{
    struct Case { Int64 sent, read; Int32 display; } cases[] = {
        {0x0A, 0x0D, 0x1A},
        {0x0A0D0A0D, 0x0D0A0D0A, 0x0A0A0A0A},
        {0x1A1A1A1A, 0x0D0D0D0D, 0x0D0A},
        {0xFFFFFF0A, 0x0A000000, 0},
    };
    std::vector<TOOLS_MESSAGE> messages;
    for (const Case& c : cases)
        messages.push_back(message("a", "bob", "x\ny", TOOLS_MESSAGE_STATUS_Read, c.sent, c.read, c.display));
    Mailbox out(messages);
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, L"bob"));
    // no bare line feed: a Windows client reads the file in text mode
    const std::string file = bytes("Msg_Inbox_bob.message");
    for (size_t i = 0; i < file.size(); ++i)
    {
        if (file[i] == '\n')
        {
            ASSERT_TRUE(i > 0 && file[i - 1] == '\r') << "byte " << i;
        }
    }
    Mailbox in;
    ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, L"bob", TOOLS_MAILBOX_Inbox));
    std::vector<TOOLS_MESSAGE> got = in.messages();
    ASSERT_EQ(messages.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
    {
        SCOPED_TRACE(i);
        expectSame(messages[i], got[i]);
    }
}

TEST_F(NativeMailbox, ALongTextIsKeptWhole)
{
    std::string text(600, 'x');
    text[100] = '\n';
    Mailbox out({message("a", "bob", text.c_str(), TOOLS_MESSAGE_STATUS_New, 5)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, L"bob"));
    Mailbox in;
    ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, L"bob", TOOLS_MAILBOX_Inbox));
    ASSERT_EQ(1u, in.messages().size());
    EXPECT_EQ(text, in.messages()[0].text);
}

// A backslash the user typed is stored escaped, so one before an "n" is no line break; a
// file written before backslashes were escaped reads as it did where that is unambiguous.
TEST_F(NativeMailbox, ABackslashBeforeAnNStaysText)
{
    const char* text = "see C:\\new\\notes\\\nnext line \\";
    Mailbox out({message("a", "bob", text, TOOLS_MESSAGE_STATUS_New, 5)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, TOOLS_MAILBOX_Inbox, L"bob"));
    EXPECT_NE(std::string::npos, bytes("Msg_Inbox_bob.message").find("see C:\\\\new\\\\notes\\\\\\nnext line \\\\\r\n"));
    Mailbox in;
    ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, L"bob", TOOLS_MAILBOX_Inbox));
    ASSERT_EQ(1u, in.messages().size());
    EXPECT_STREQ(text, in.messages()[0].text);

    // an older file: a pair \n is a line break, a backslash before anything else is text
    write("Msg_Inbox_ann.message", le(0) + "x\r\n" + "one\\ntwo C:\\temp \\\r\n" + le(1) + le(0) + le(0));
    Mailbox old;
    ASSERT_EQ(0, toolsMessages_importAllMessages(old.list, L"ann", TOOLS_MAILBOX_Inbox));
    ASSERT_EQ(1u, old.messages().size());
    EXPECT_STREQ("one\ntwo C:\\temp \\", old.messages()[0].text);
}

// A message longer than a mailbox line keeps is cut for its recipients: the sender's
// message centre says so; one that fits says nothing.
TEST_F(NativeMailbox, ACutMessageIsReportedToTheSender)
{
    struct Case
    {
        std::string text;
        std::wstring note;
    } cases[] = {
        {std::string(100, 'x'), L""},
        // apostrophes are doubled in the file, so 600 of them do not fit its 1022 characters
        {std::string(600, '\''), L"The message to 'bob' was cut to its first 511 characters, as much as a mailbox keeps."},
        // a backslash is stored as a pair, which is never split
        {std::string(1021, 'x') + "\\", L"The message to 'bob' was cut to its first 1021 characters, as much as a mailbox keeps."},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text.size());
        fs::remove_all(discipline);
        hostTesting::clearEvents();
        TOOLS_MESSAGE m = message("alice", "bob", c.text.c_str(), 0);
        ASSERT_EQ(0, toolsMessages_sendMessage(&m, false));
        std::wstring note;
        for (const hostTesting::HostEvent& e : hostTesting::events())
            if (e.kind == hostTesting::HostEvent::MessageCentre)
                note = e.text;
        EXPECT_EQ(c.note, note);
        const std::vector<TOOLS_MESSAGE> inbox = stored(L"bob", TOOLS_MAILBOX_Inbox);
        ASSERT_EQ(1u, inbox.size());
        EXPECT_EQ(c.note.empty() ? c.text : c.text.substr(0, c.text[0] == '\'' ? 511 : 1021), inbox[0].text);
    }
}

TEST_F(NativeMailbox, MessagesRoundTripInEveryMailbox)
{
    const std::vector<TOOLS_MESSAGE> messages = {
        message("alice", "bob,carol", "Meet at 10\nBring the 'old' plans", TOOLS_MESSAGE_STATUS_New, 1700000000),
        message("carol", "bob", "Zo\xEB's caf\xE9", TOOLS_MESSAGE_STATUS_Read, 1700000100, 1700000200, 3),
        message("dave", "bob", "line one\n\nline three\n", TOOLS_MESSAGE_STATUS_Draft, 0x0D0A0D0A),
    };
    for (int mailbox : {TOOLS_MAILBOX_Inbox, TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
    {
        // the user column is the sender in an Inbox and the recipients elsewhere; the owner fills the other
        std::vector<TOOLS_MESSAGE> expected = messages;
        for (TOOLS_MESSAGE& m : expected)
            std::strcpy(mailbox == TOOLS_MAILBOX_Inbox ? m.to : m.from, "bob");
        Mailbox out(messages);
        ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, mailbox, L"bob")) << mailbox;
        Mailbox in;
        ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, L"bob", mailbox)) << mailbox;
        std::vector<TOOLS_MESSAGE> got = in.messages();
        ASSERT_EQ(expected.size(), got.size()) << mailbox;
        for (size_t i = 0; i < got.size(); ++i)
        {
            SCOPED_TRACE(std::to_string(mailbox) + "/" + std::to_string(i));
            expectSame(expected[i], got[i]);
            EXPECT_EQ(mailbox, got[i].mailbox);
        }
    }
}

/* Property: any message text (line breaks, backslashes, both quotes, '#', ';', ',', outer
   blanks, non-ASCII letters) and any sender or recipient list comes back from a native
   mailbox, or the export refuses the mailbox and leaves the stored one as it was. A user
   line holds no line break. */
TEST_F(NativeMailbox, AnyFieldsComeBackOrTheMailboxIsRefused)
{
    qmtest::HazardTexts texts(29);
    const std::vector<std::wstring> bodies = texts.batch(60, true), users = texts.batch(60, true);
    auto cp1252 = [](const std::wstring& wide) {
        std::string out;
        for (wchar_t c : wide)
            out += char(c);   // the generator's letters are all below 256
        return out;
    };
    Mailbox kept({message("a", "", "kept", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(kept.list, TOOLS_MAILBOX_Sent, L"bob"));
    for (size_t i = 0; i < bodies.size(); ++i)
    {
        const std::string body = cp1252(bodies[i]) + (i % 3 ? "\\n\\" : ""), user = cp1252(users[i]);
        const std::string what = testing::PrintToString(user) + " / " + testing::PrintToString(body);
        for (int mailbox : {TOOLS_MAILBOX_Inbox, TOOLS_MAILBOX_Sent})
        {
            const char* file = mailbox == TOOLS_MAILBOX_Inbox ? "Msg_Inbox_bob.message" : "Msg_Sent_bob.message";
            const std::string before = bytes(file);
            TOOLS_MESSAGE m = message(mailbox == TOOLS_MAILBOX_Inbox ? user.c_str() : "bob",
                                      mailbox == TOOLS_MAILBOX_Inbox ? "bob" : user.c_str(), body.c_str(), 1, 1700000000);
            Mailbox out({m});
            const int status = toolsMessages_exportAllMessages(out.list, mailbox, L"bob");
            if (user.find_first_of("\r\n") != std::string::npos)
            {
                EXPECT_EQ(QX_ERROR, status) << what;
                EXPECT_EQ(before, bytes(file)) << what;
                continue;
            }
            ASSERT_EQ(0, status) << what;
            const std::vector<TOOLS_MESSAGE> got = stored(L"bob", mailbox);
            ASSERT_EQ(1u, got.size()) << what;
            EXPECT_STREQ(m.from, got[0].from) << what;
            EXPECT_STREQ(m.to, got[0].to) << what;
            EXPECT_STREQ(m.text, got[0].text) << what;
        }
    }
}

/* Property: any logins (commas, both quotes, outer blanks, '#', ';', non-ASCII letters) put
   into a recipient list come back from it in order; a list written before reads as it
   always did; a message sent to a login holding a comma reaches that login. */
TEST_F(NativeMailbox, AnyRecipientListComesBack)
{
    qmtest::HazardTexts texts(31);
    const std::vector<std::wstring> logins = texts.batch(90, false);
    for (size_t i = 0; i + 3 <= logins.size(); i += 3)
    {
        const std::vector<std::wstring> chosen(logins.begin() + long(i), logins.begin() + long(i) + 3);
        char to[256];
        EXPECT_TRUE(toolsMessages_putLogins(to, sizeof to, chosen).empty());
        std::vector<std::wstring> back;
        for (const std::string& login : toolsMessages_splitLogins(to))
        {
            back.emplace_back();
            for (char c : login)
                back.back() += wchar_t(static_cast<unsigned char>(c));   // the generator's letters are Latin-1
        }
        EXPECT_EQ(chosen, back) << to;
    }
    EXPECT_EQ((std::vector<std::string>{"carol", "dave", "e f"}), toolsMessages_splitLogins(" carol,dave , ,e f"));

    char to[256];
    ASSERT_TRUE(toolsMessages_putLogins(to, sizeof to, {L"Smith, J", L"bob"}).empty());
    TOOLS_MESSAGE m = message("alice", to, "hello", TOOLS_MESSAGE_STATUS_Draft);
    ASSERT_EQ(0, toolsMessages_sendMessage(&m, false));
    for (const wchar_t* login : {L"Smith, J", L"bob"})
        EXPECT_EQ(1u, stored(login, TOOLS_MAILBOX_Inbox).size()) << hostTesting::toUtf8(login);
}

TEST_F(NativeMailbox, WritingBackReplacesTheMailbox)
{
    Mailbox three({message("a", "", "1", 0), message("b", "", "2", 0), message("c", "", "3", 1)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, L"bob"));
    ASSERT_EQ(0, toolsMessages_exportAllMessages(three.list, TOOLS_MAILBOX_Inbox, L"bob"));
    Mailbox again;
    ASSERT_EQ(0, toolsMessages_importAllMessages(again.list, L"bob", TOOLS_MAILBOX_Inbox));
    EXPECT_EQ(3u, again.messages().size());

    Mailbox one({message("d", "", "4", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(one.list, TOOLS_MAILBOX_Inbox, L"bob"));
    Mailbox after;
    ASSERT_EQ(0, toolsMessages_importAllMessages(after.list, L"bob", TOOLS_MAILBOX_Inbox));
    ASSERT_EQ(1u, after.messages().size());
    EXPECT_STREQ("4", after.messages()[0].text);

    // an empty list leaves no file, which reads as an empty mailbox
    Mailbox none;
    ASSERT_EQ(0, toolsMessages_exportAllMessages(none.list, TOOLS_MAILBOX_Inbox, L"bob"));
    EXPECT_FALSE(fs::exists(discipline / "Msg_Inbox_bob.message"));
    EXPECT_EQ(0, toolsMessages_exportAllMessages(nullptr, TOOLS_MAILBOX_Inbox, L"bob"));
}

TEST_F(NativeMailbox, AFailedRewriteKeepsTheStoredMailbox)
{
    std::vector<TOOLS_MESSAGE> many;
    for (int i = 0; i < 40; ++i)
        many.push_back(message("a", "", std::string(200, char('a' + i % 26)).c_str(), 0, 100 + i));
    Mailbox stored(many);
    ASSERT_EQ(0, toolsMessages_exportAllMessages(stored.list, TOOLS_MAILBOX_Inbox, L"bob"));
    const std::string before = bytes("Msg_Inbox_bob.message");
    ASSERT_GT(before.size(), 8192u);

    Mailbox changed({message("z", "", "only this", 0)});
    many.push_back(message("b", "", std::string(300, 'q').c_str(), 0, 999));
    Mailbox longer(many);
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    rlimit small = saved;
    small.rlim_cur = 4096;
    const auto handler = std::signal(SIGXFSZ, SIG_IGN);   // the write fails instead
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    const int status = toolsMessages_exportAllMessages(longer.list, TOOLS_MAILBOX_Inbox, L"bob");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, handler);

    EXPECT_EQ(QX_ERROR, status);
    EXPECT_TRUE(bytes("Msg_Inbox_bob.message") == before) << "the stored mailbox changed";
    EXPECT_EQ(1, std::distance(fs::directory_iterator(discipline), fs::directory_iterator()))
        << "a temporary file was left";
    ASSERT_EQ(0, toolsMessages_exportAllMessages(changed.list, TOOLS_MAILBOX_Inbox, L"bob"));
    Mailbox after;
    ASSERT_EQ(0, toolsMessages_importAllMessages(after.list, L"bob", TOOLS_MAILBOX_Inbox));
    ASSERT_EQ(1u, after.messages().size());
}

TEST_F(NativeMailbox, AMailboxAnotherProgramHoldsIsNotAppendedTo)
{
    Mailbox two({message("a", "", "1", 0), message("b", "", "2", 0)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(two.list, TOOLS_MAILBOX_Inbox, L"bob"));
    const fs::path file = discipline / "Msg_Inbox_bob.message";
    hostTesting::setFileHeld(file.wstring(), true);
    EXPECT_EQ(QX_ERROR, toolsMessages_exportAllMessages(two.list, TOOLS_MAILBOX_Inbox, L"bob"));
    hostTesting::setFileHeld(file.wstring(), false);
    Mailbox after;
    ASSERT_EQ(0, toolsMessages_importAllMessages(after.list, L"bob", TOOLS_MAILBOX_Inbox));
    EXPECT_EQ(2u, after.messages().size());
}

TEST_F(NativeMailbox, UnreadableMailboxes)
{
    struct Case { const char* what; std::string content; int status; size_t read; } cases[] = {
        {"missing", "", QX_ERROR, 0},
        {"empty", "", QX_ERROR, 0},
        {"cut inside the second record", le(0) + "a\n1\n" + le(0) + le(0) + le(0) + le(0) + "b\n2\n" + le(0),
         QX_ERROR, 1},
    };
    for (const Case& c : cases)
    {
        if (std::string(c.what) != "missing")
            write("Msg_Inbox_bob.message", c.content);
        Mailbox inbox;
        EXPECT_EQ(c.status, toolsMessages_importAllMessages(inbox.list, L"bob", TOOLS_MAILBOX_Inbox)) << c.what;
        EXPECT_EQ(c.read, inbox.messages().size()) << c.what;
    }
}

// The recipients of a Sent or Drafts message come back whole: a list of 255 characters,
// and one whose apostrophes, doubled in the file, make its line longer than that.
TEST_F(NativeMailbox, ARecipientListComesBackWhole)
{
    std::string longest;
    for (int i = 0; longest.size() < 255; ++i)
        longest += (longest.empty() ? "" : ",") + std::string("crew") + char('a' + i % 26);
    longest.resize(255);
    std::string apostrophes;
    for (int i = 0; i < 40; ++i)
        apostrophes += (apostrophes.empty() ? "" : ",") + std::string("o'") + char('a' + i % 26) + "'x";
    ASSERT_GT(apostrophes.size() + std::count(apostrophes.begin(), apostrophes.end(), '\''), 254u);
    for (int mailbox : {TOOLS_MAILBOX_Sent, TOOLS_MAILBOX_Drafts})
        for (const std::string& to : {longest, apostrophes})
        {
            SCOPED_TRACE(std::to_string(mailbox) + " " + to);
            Mailbox out({message("bob", to.c_str(), "hello", TOOLS_MESSAGE_STATUS_Sent, 5)});
            ASSERT_EQ(0, toolsMessages_exportAllMessages(out.list, mailbox, L"bob"));
            Mailbox in;
            ASSERT_EQ(0, toolsMessages_importAllMessages(in.list, L"bob", mailbox));
            ASSERT_EQ(1u, in.messages().size());
            EXPECT_EQ(to, in.messages()[0].to);
        }
}

TEST_F(NativeMailbox, ALongLineIsCutWithoutLosingTheRecordsAfterIt)
{
    const std::string sender(300, 's'), text(1100, 't');
    write("Msg_Inbox_bob.message", le(0) + sender + "\n" + text + "\n" + le(5) + le(6) + le(7) + le(1) + "x\ny\n" +
                                       le(8) + le(9) + le(0));
    Mailbox inbox;
    ASSERT_EQ(0, toolsMessages_importAllMessages(inbox.list, L"bob", TOOLS_MAILBOX_Inbox));
    std::vector<TOOLS_MESSAGE> got = inbox.messages();
    ASSERT_EQ(2u, got.size());
    EXPECT_EQ(std::string(255, 's'), got[0].from);   // all its field holds
    EXPECT_EQ(std::string(1022, 't'), got[0].text);
    EXPECT_EQ(7, got[0].displayType);
    expectSame(message("x", "bob", "y", 1, 8, 9, 0), got[1]);
}

TEST_F(NativeMailbox, NewMessagesOfTheInboxAreCounted)
{
    Mailbox inbox({message("a", "", "1", TOOLS_MESSAGE_STATUS_New), message("b", "", "2", TOOLS_MESSAGE_STATUS_Read),
                   message("c", "", "3", TOOLS_MESSAGE_STATUS_New), message("d", "", "4", TOOLS_MESSAGE_STATUS_New)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(inbox.list, TOOLS_MAILBOX_Inbox, L"bob"));
    // other mailboxes and other users do not count
    Mailbox drafts({message("bob", "a", "x", TOOLS_MESSAGE_STATUS_New)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(drafts.list, TOOLS_MAILBOX_Drafts, L"bob"));
    ASSERT_EQ(0, toolsMessages_exportAllMessages(drafts.list, TOOLS_MAILBOX_Inbox, L"ann"));

    EXPECT_EQ(3, toolsMessages_getNumMsgsByStatus(L"bob", TOOLS_MESSAGE_STATUS_New));
    EXPECT_EQ(1, toolsMessages_getNumMsgsByStatus(L"bob", TOOLS_MESSAGE_STATUS_Read));
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(L"carol", TOOLS_MESSAGE_STATUS_New));
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(nullptr, TOOLS_MESSAGE_STATUS_New));
}

TEST_F(NativeMailbox, AMailboxThatCannotBeReadWholeIsNotWrittenOver)
{
    // another client is still appending its record: writing back now would drop it
    const std::string file = le(0) + "a\r\n1\r\n" + le(0) + le(0) + le(0) + le(0) + "b\r\n";
    write("Msg_Inbox_bob.message", file);
    Mailbox loaded({message("a", "bob", "1", TOOLS_MESSAGE_STATUS_New)});
    Mailbox edited({message("a", "bob", "1", TOOLS_MESSAGE_STATUS_Read, 0, 5)});
    EXPECT_EQ(QX_ERROR, toolsMessages_mergeAllMessages(edited.list, loaded.list, TOOLS_MAILBOX_Inbox, L"bob"));
    EXPECT_EQ(file, bytes("Msg_Inbox_bob.message"));
}

// ---- sending ----

TEST_F(NativeMailbox, SendingDeliversToEachRecipientAndKeepsSentCopies)
{
    expectSentToBoth(L"alice", L"bob", L"carol");
}

TEST_F(NativeMailbox, SendingSkipsBlanksAndEmptyEntriesOfTheList)
{
    TOOLS_MESSAGE m = message("alice", " bob ,, carol", "hi", 0);
    ASSERT_EQ(0, toolsMessages_sendMessage(&m, false));
    EXPECT_EQ(1u, stored(L"bob", TOOLS_MAILBOX_Inbox).size());
    EXPECT_EQ(1u, stored(L"carol", TOOLS_MAILBOX_Inbox).size());
    EXPECT_FALSE(fs::exists(discipline / "Msg_Sent_alice.message"));
    EXPECT_FALSE(fs::exists(discipline / "Msg_Inbox_.message"));
}

// A delivery and a read-modify-write take the mailbox's lock file, as a table's editor
// does: while another holds it, nothing is written, and the sender is told.
TEST_F(NativeMailbox, ALockedMailboxIsNotChanged)
{
    Mailbox first({message("a", "bob", "1", TOOLS_MESSAGE_STATUS_New, 5)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(first.list, TOOLS_MAILBOX_Inbox, L"bob"));
    const std::string before = bytes("Msg_Inbox_bob.message");
    const std::string mailbox = (discipline / "Msg_Inbox_bob.message").string();
    std::vector<TChar> path(mailbox.begin(), mailbox.end());
    path.push_back(0);
    FILE* held = qxFile_createLockFile(path.data(), TEXT("carol"), TEXT("pc2"), false);
    ASSERT_NE(nullptr, held);

    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);   // no retry
    TOOLS_MESSAGE m = message("alice", "bob", "2", 0);
    EXPECT_EQ(QX_ERROR, toolsMessages_sendMessage(&m, false));
    hostTesting::pushAnswer(ACTIONBUTTON_CANCEL);
    Mailbox loaded({message("a", "bob", "1", TOOLS_MESSAGE_STATUS_New, 5)});
    Mailbox edited({message("a", "bob", "1", TOOLS_MESSAGE_STATUS_Read, 5, 6)});
    EXPECT_EQ(QX_ERROR, toolsMessages_mergeAllMessages(edited.list, loaded.list, TOOLS_MAILBOX_Inbox, L"bob"));
    EXPECT_EQ(before, bytes("Msg_Inbox_bob.message"));
    const auto& boxes = hostTesting::messageBoxes();
    ASSERT_EQ(4u, boxes.size());
    EXPECT_NE(std::wstring::npos, boxes[0].text.find(L"is currently locked by another user"));
    EXPECT_EQ(L"ERROR: The mailbox:\n '" + (discipline / "Msg_Inbox_bob.message").wstring() +
                  L"'\nis locked by another user, so it was not changed.\n\nPlease try again later.",
              boxes[1].text);

    // released: both go through and leave no lock behind
    ASSERT_EQ(0, qxFile_deleteLockFile(&held, path.data()));
    EXPECT_EQ(0, toolsMessages_sendMessage(&m, false));
    EXPECT_EQ(0, toolsMessages_mergeAllMessages(edited.list, loaded.list, TOOLS_MAILBOX_Inbox, L"bob"));
    const std::vector<TOOLS_MESSAGE> inbox = stored(L"bob", TOOLS_MAILBOX_Inbox);
    ASSERT_EQ(2u, inbox.size());
    EXPECT_EQ(TOOLS_MESSAGE_STATUS_Read, inbox[0].status);
    EXPECT_STREQ("2", inbox[1].text);
    EXPECT_FALSE(fs::exists(discipline / "Msg_Inbox_bob.lock"));
}

// Delivery swept over the stand-in's injected faults: to one recipient, and to two (each
// mailbox is then old or new: a failed store does not stop the others), with the sender's
// Sent copies (both in or neither).
// A failure leaves each mailbox as it was or with the whole message, and nothing beside.
// Ended at each call, the next delivery finds each mailbox old or new and leaves nothing
// beside; it adds its message again where the ended one had stored it. The send date is
// the clock's, so two runs differ there.
TEST_F(NativeMailbox, EveryWriteOfADeliverySurvivesItsFailureAndItsInterruption)
{
    gSettings.graphicsMode = false;   // nothing is retried
    Mailbox first({message("a", "bob", "1", TOOLS_MESSAGE_STATUS_New, 5)});
    ASSERT_EQ(0, toolsMessages_exportAllMessages(first.list, TOOLS_MAILBOX_Inbox, L"bob"));
    const std::vector<fs::path> watched = {discipline};
    const qmtest::Snapshot earlier = qmtest::snapshot(watched, false);
    const Int64 start = std::time(nullptr);
    const auto masked = [start](const std::string& bytes) {
        std::string out = bytes;
        for (Int64 t = start; t <= std::time(nullptr); ++t)
        {
            std::string date;
            for (char c : le(UInt32(t)))
                date += c == '\n' ? std::string("\r\n") : std::string(1, c);
            for (size_t at = out.find(date); at != std::string::npos; at = out.find(date, at + 1))
                out.replace(at, date.size(), "<date>");
        }
        return out;
    };
    const auto send = [](const char* to, bool sentCopies) {
        TOOLS_MESSAGE m = message("alice", to, "Plans moved", TOOLS_MESSAGE_STATUS_Draft);
        return toolsMessages_sendMessage(&m, sentCopies) == 0;
    };
    qmtest::SweepJob jobs[] = {
        {"to one", watched, [&] { qmtest::restore(watched, earlier); }, [&] { return send("bob", false); }},
        {"to two", watched, [&] { qmtest::restore(watched, earlier); }, [&] { return send("bob,carol", false); }},
        // the sender's Sent mailbox gets both copies or neither
        {"to two with sent copies", watched, [&] { qmtest::restore(watched, earlier); },
         [&] { return send("bob,carol", true); }},
    };
    for (qmtest::SweepJob& job : jobs)
    {
        job.perFile = std::string(job.name) != "to one";
        job.appends = true;
        job.masked = masked;
        EXPECT_GT(qmtest::sweep(job), 1u);
    }
}

// ---- the discipline folder ----

TEST_F(NativeMailbox, TheDisciplineFolderIsMadeWhenMissing)
{
    wchar_t path[MAXFILELENGTH];
    ASSERT_EQ(0, disciplineFile_buildFileName(path, L"Msg_Inbox_bob", L"message"));
    EXPECT_EQ((discipline / "Msg_Inbox_bob.message").wstring(), path);
    EXPECT_TRUE(fs::is_directory(discipline));
    ASSERT_EQ(0, disciplineFile_buildFileName(path, L"notes", nullptr));
    EXPECT_EQ((discipline / "notes").wstring(), path);
    EXPECT_TRUE(hostTesting::messageBoxes().empty());
}

TEST_F(NativeMailbox, AFolderThatCannotBeMadeIsReportedAndThePathStillGiven)
{
    std::ofstream(discipline) << "a file where the folder belongs";
    wchar_t path[MAXFILELENGTH];
    EXPECT_EQ(QX_ERROR, disciplineFile_buildFileName(path, L"Msg_Inbox_bob", L"message"));
    EXPECT_EQ((discipline / "Msg_Inbox_bob.message").wstring(), path);
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
    EXPECT_EQ(-119, box.id);
    EXPECT_EQ(4, box.icon);
    EXPECT_EQ(L"ERROR: Couldn't create Discipline folder at location:\n '" + discipline.wstring() +
                  L"'\n\nPlease check that you have the necessary privileges to create folders in this location.",
              box.text);
    // and nothing can be stored or counted there
    Mailbox one({message("a", "", "1", 0)});
    EXPECT_EQ(QX_ERROR, toolsMessages_exportAllMessages(one.list, TOOLS_MAILBOX_Inbox, L"bob"));
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(L"bob", TOOLS_MESSAGE_STATUS_New));
}

TEST_F(NativeMailbox, NoDisciplinesFolderMakesNothing)
{
    gSettings.config.cDisciplinesDirW[0] = 0;
    wchar_t path[MAXFILELENGTH];
    EXPECT_EQ(QX_ERROR, disciplineFile_buildFileName(path, L"Msg_Inbox_bob", L"message"));
    EXPECT_FALSE(fs::exists("Roads"));
    EXPECT_EQ(0, toolsMessages_getNumMsgsByStatus(L"bob", TOOLS_MESSAGE_STATUS_New));
}

} // namespace messagestest
