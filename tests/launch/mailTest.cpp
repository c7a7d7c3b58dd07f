// Mailing a file to the support mailbox through the stand-in's outbox.
#include "launchFixture.h"
#include "ovMAPI.h"

namespace {

// A mail shows up in two places: the host's list of requests, and a message file in the outbox
// folder once it is really sent. The tests compare the two counts.
struct MailTest : LaunchTest
{
    std::vector<std::string> outbox()
    {
        std::vector<std::string> files;
        // Iterating over a folder that does not exist throws, so a missing outbox counts as empty.
        if (std::filesystem::exists(hostTesting::outboxFolder()))
            for (const auto& e : std::filesystem::directory_iterator(hostTesting::outboxFolder()))
                files.push_back(e.path().string());
        return files;
    }
};

// The scripted answer stands for the user's choice in the send dialog. Answer 0 sends; 1 gives the
// same result 0 but writes no message; 2 and 3 give -1.
TEST_F(MailTest, SendDialogAnswers)
{
    std::string report = (dir / "report.txt").string();
    std::ofstream(report) << "QM_A=1\n";
    struct Case
    {
        int  answer;      // -1: none scripted (sent)
        int  result;
        bool written;
    } cases[] = {{-1, 0, true}, {0, 0, true}, {1, 0, false}, {3, -1, false}, {2, -1, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.answer);
        // Both places are emptied, since each row expects exactly one request and at most one
        // file.
        std::filesystem::remove_all(hostTesting::outboxFolder());
        hostTesting::clearMails();
        // The -1 must not reach the cast, which would turn it into a huge unsigned answer.
        if (c.answer >= 0)
            hostTesting::pushMailDialogAnswer(static_cast<unsigned>(c.answer));
        EXPECT_EQ(c.result, ovMAPI_sendFileToMailRecipient(nullptr, report.c_str(), "Crash report", "See attached."));
        // The request is on record whatever the answer was.
        ASSERT_EQ(1u, hostTesting::mails().size());
        EXPECT_EQ(c.written ? 1u : 0u, outbox().size());
    }
}

TEST_F(MailTest, MessageFileHoldsSubjectBodyRecipientAndAttachment)
{
    std::string report = (dir / "report.txt").string();
    std::ofstream(report) << "QM_A=1\n";
    ASSERT_EQ(0, ovMAPI_sendFileToMailRecipient(nullptr, report.c_str(), "Crash report", "See attached.\nThanks"));
    std::vector<std::string> files = outbox();
    ASSERT_EQ(1u, files.size());
    EXPECT_EQ(files[0], hostTesting::mails().at(0).messageFile);
    std::string m = read(files[0]);
    // The CR LF at both ends ties the text to one complete header line.
    EXPECT_NE(std::string::npos, m.find("\r\nTo: \"Quillmarsh Support\" <support@quillmarsh.example>\r\n"));
    EXPECT_NE(std::string::npos, m.find("\r\nSubject: Crash report\r\n"));
    // The body went in with a bare line feed and is expected with CR LF, also at its end. The
    // doubled CR LF is the blank line between headers and body.
    EXPECT_NE(std::string::npos, m.find("\r\n\r\nSee attached.\r\nThanks\r\n"));
    // The header names the file without its folder.
    EXPECT_NE(std::string::npos, m.find("Content-Disposition: attachment; filename=\"report.txt\"\r\n"));
    EXPECT_NE(std::string::npos, m.find("\r\n\r\nUU1fQT0xCg==\r\n"));   // "QM_A=1\n"
}

TEST_F(MailTest, FailuresGiveMinusOneAndSendNothing)
{
    std::string report = (dir / "report.txt").string();
    std::ofstream(report) << "x";
    EXPECT_EQ(-1, ovMAPI_sendFileToMailRecipient(nullptr, "", "s", "t"));
    EXPECT_EQ(-1, ovMAPI_sendFileToMailRecipient(nullptr, nullptr, "s", "t"));
    // An empty or null path fails before a request is made.
    EXPECT_TRUE(hostTesting::mails().empty());
    // the attachment cannot be read
    EXPECT_EQ(-1, ovMAPI_sendFileToMailRecipient(nullptr, (dir / "missing.txt").c_str(), "s", "t"));
    // no mail system on this machine
    hostTesting::setMailSystemInstalled(false);
    EXPECT_EQ(-1, ovMAPI_sendFileToMailRecipient(nullptr, report.c_str(), "s", "t"));
    // The list was empty above, so just one of the last two failures got as far as a request.
    EXPECT_EQ(1u, hostTesting::mails().size());
    EXPECT_TRUE(outbox().empty());
}

} // namespace

TEST_F(MailTest, LongPathsAndSubjectsGoWhole)
{
    // 271 characters was the old buffer's limit: a longer path was cut and named another file
    for (size_t length : {size_t(271), size_t(272), size_t(400)})
    {
        SCOPED_TRACE(length);
        std::filesystem::remove_all(hostTesting::outboxFolder());
        // The length in the folder's name gives each round a tree of its own.
        std::string folder = (dir / ("l" + std::to_string(length))).string() + "/";
        // Parts of 99 letters and a slash are added while more than 101 characters are left, which
        // leaves 2 to 101 for the file's name and keeps the single names short enough for the file
        // system. The subtraction is unsigned, so the temporary path must be shorter than the
        // length asked for.
        while (length - folder.size() > 101)
            folder += std::string(99, 'd') + "/";
        const std::string path = folder + std::string(length - folder.size(), 'x');
        std::filesystem::create_directories(folder);
        std::ofstream(path) << "QM_A=1\n";
        // Output to a stream that failed to open is dropped, so a cut that falls on a folder needs
        // no special case.
        if (length > 271)
            std::ofstream(path.substr(0, 271)) << "other";   // the cut path's file, when it can be one
        const std::string subject = "S" + std::string(length - 1, 's');
        ASSERT_EQ(0, ovMAPI_sendFileToMailRecipient(nullptr, path.c_str(), subject.c_str(), "t"));
        std::vector<std::string> files = outbox();
        ASSERT_EQ(1u, files.size());
        std::string m = read(files[0]);
        // A subject of 400 characters is expected on a single header line, neither cut nor folded.
        EXPECT_NE(std::string::npos, m.find("\r\nSubject: " + subject + "\r\n"));
        // The file at the cut path holds "other", so finding this text shows which of the two was
        // attached.
        EXPECT_NE(std::string::npos, m.find("\r\n\r\nUU1fQT0xCg==\r\n")) << "the named file is attached";
    }
}
