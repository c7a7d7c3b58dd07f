// The crash report: its mail in the stand-in's outbox, the listing it attaches, the box it shows.
#include "launch/launchFixture.h"
#include "qxSystem.h"
#include "toolsCrash.h"

namespace {

// Each character adds six bits, and a byte is taken off as soon as eight are waiting. "TWFu"
// brings the count to 6, 12, 10 and 8 and yields "Man". Bits left at the end, fewer than eight,
// are padding and are dropped.
std::string decodeBase64(const std::string& text)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Old bits are pushed out at the top while long text is read; with an unsigned type this is
    // well defined, and the mask below picks out the current byte.
    unsigned bits = 0;
    int count = 0;
    for (char c : text)
    {
        size_t v = alphabet.find(c);
        // Line breaks and the closing "=" are not in the alphabet and are passed over.
        if (v == std::string::npos)
            continue;
        bits = (bits << 6) | static_cast<unsigned>(v);
        if ((count += 6) >= 8)
        {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

/* The text part, quoted-printable decoded. */
std::string decodedBody(const std::string& message)
{
    // The search includes the blank line, so this header must be the last one of its part.
    size_t at = message.find("Content-Transfer-Encoding: quoted-printable\r\n\r\n");
    if (at == std::string::npos)
        return std::string();
    at = message.find("\r\n\r\n", at) + 4;
    // The part ends at the line break before the next boundary, so that break is not counted as
    // body. A body line starting with "--" would end it too early.
    std::string encoded = message.substr(at, message.find("\r\n--", at) - at), out;
    for (size_t i = 0; i < encoded.size(); ++i)
    {
        // "=3D" stands for one character given in hex, here "=" itself, while "=" before a line
        // break only joins two lines and leaves nothing behind. Both take three characters: two
        // are skipped here and one by the loop.
        if (encoded[i] != '=')
            out += encoded[i];
        else if (encoded.compare(i + 1, 2, "\r\n") == 0)
            i += 2;
        else
        {
            out += static_cast<char>(std::stoi(encoded.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    return out;
}

struct CrashReportTest : LaunchTest
{
    void SetUp() override
    {
        // The base fixture is set up first, then the message boxes are emptied, because the tests
        // count them.
        LaunchTest::SetUp();
        hostTesting::clearMessageBoxes();
        // These three variables supply the platform, version and system lines that expectedBody
        // spells out.
        define(L"_ENGINENAME", L"MicroStation");
        define(L"_USTN_PRODUCT_FULLMARKETINGNAME", L"MicroStation CONNECT Edition");
        define(L"OS", L"Linux");
    }
    static void define(const wchar_t* name, const wchar_t* value)
    {
        // A failed ASSERT leaves only this function; the test is marked as failed but runs on.
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value, CFGVAR_LEVEL_User));
    }
    std::vector<std::string> outbox()
    {
        std::vector<std::string> files;
        // The folder may not exist before the first mail, and a directory_iterator on a missing
        // folder would throw.
        if (std::filesystem::exists(hostTesting::outboxFolder()))
            for (const auto& e : std::filesystem::directory_iterator(hostTesting::outboxFolder()))
                files.push_back(e.path().string());
        return files;
    }
    /* The one message of the outbox. */
    std::string message()
    {
        std::vector<std::string> files = outbox();
        // EXPECT is used because ASSERT cannot leave a function that returns a value. With an
        // empty outbox the caller gets an empty string and fails on its own check.
        EXPECT_EQ(1u, files.size());
        return files.empty() ? std::string() : read(files[0]);
    }
    /* The listing the message carries. */
    static std::string attachment(const std::string& message)
    {
        size_t at = message.find("Content-Disposition: attachment");
        if (at == std::string::npos)
            return std::string();
        size_t start = message.find("\r\n\r\n", at) + 4;
        return decodeBase64(message.substr(start, message.find("\r\n--", start) - start));
    }
    static std::string expectedBody(const std::string& reasonLine)
    {
        // The name differs from machine to machine, so it is asked for at run time and not written
        // into the expected text.
        char computer[256] = "";
        qxSystem_getComputerName(computer);
        return std::string("Computer=") + computer +
               "\r\nCAD Platform=MicroStation\r\nPlatform Version=MicroStation CONNECT Edition\r\n"
               "Operating System=Linux\r\n" + reasonLine;
    }
    /* The files left in the temporary folder. */
    size_t temporaryFiles()
    {
        size_t n = 0;
        // Subfolders are searched too, but only regular files count, so an empty folder left
        // behind does not matter.
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir / "tmp"))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }
};

TEST_F(CrashReportTest, MailAndBoxCarryTheBodyWithOrWithoutReason)
{
    struct Case
    {
        const wchar_t* reason;
        std::string    reasonLine;
    } cases[] = {{L"test", "Reason=test\r\n"}, {nullptr, ""}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.reasonLine);
        // Outbox, mail list and message boxes are emptied for each case, since the checks below
        // expect exactly one of each.
        std::filesystem::remove_all(hostTesting::outboxFolder());
        hostTesting::clearMails();
        hostTesting::clearMessageBoxes();
        tools_generateCrashReportEmail(c.reason);

        std::string body = expectedBody(c.reasonLine);
        ASSERT_EQ(1u, hostTesting::mails().size());
        EXPECT_EQ("Quillmarsh crash report", hostTesting::mails()[0].subject);
        std::string m = message();
        EXPECT_NE(std::string::npos, m.find("\r\nSubject: Quillmarsh crash report\r\n"));
        EXPECT_EQ(body, decodedBody(m)) << m;
        // Only the start of the file name is fixed; the rest is left open.
        EXPECT_NE(std::string::npos, m.find("Content-Disposition: attachment; filename=\"_QX_"));

        ASSERT_EQ(1u, hostTesting::messageBoxes().size());
        const hostTesting::MessageBoxRecord& box = hostTesting::messageBoxes()[0];
        EXPECT_EQ(-120, box.id);
        // The box must end with the same body that the mail carries, so that a user can copy it by
        // hand.
        EXPECT_EQ(L"A new email will be created with the crash report data included will opened using the 'sendto' "
                  L"MAPI protocol.\nIf your current email software does not support this directive, you will need "
                  L"to send an email manually and include the details as shown below using copy/paste. This info "
                  L"helps us to improve Quillmarsh:\n\n" + W(body),
                  box.text);
    }
}

TEST_F(CrashReportTest, LongBodyIsCutAt2047Characters)
{
    // The reason alone is longer than the limit, so the cut falls inside it, whatever the length
    // of the computer name.
    std::wstring reason(3000, L'r');
    tools_generateCrashReportEmail(reason.c_str());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    const std::wstring& text = hostTesting::messageBoxes()[0].text;
    // The limit covers the body, not the introduction before it, so counting starts at the body's
    // first line.
    size_t start = text.find(L"Computer=");
    ASSERT_NE(std::wstring::npos, start);
    EXPECT_EQ(2047u, text.size() - start);
    // Mail and box must be cut at the same place.
    EXPECT_EQ(text.substr(start), W(decodedBody(message())));
}

TEST_F(CrashReportTest, ListingHoldsProductVariablesWithoutSecrets)
{
    // The rows cover three rules. A name must begin with the product prefix, with or without a
    // leading underscore. Names that speak of passwords, keys, tokens or credentials are left out
    // in any letter case, yet KEYIN must not be taken for KEY. Login data inside an address is
    // removed up to the last "@" before the path, so "s3cr@t" goes as a whole while "docs/x@y" and
    // a plain mail address stay.
    struct Variable
    {
        const wchar_t* name;
        const wchar_t* value;
        const char*    listed;   // the value as listed, null: not listed at all
    } variables[] = {
        {L"_QUILLMARSH_WILDCARD_TYPE", L"3", "3"},
        {L"QUILLMARSH_CACHE_DIR", L"/var/cache/qm/", "/var/cache/qm/"},
        {L"_QUILLMARSH_CERTIFY_PREWATERMARK_KEYIN", L"fit view", "fit view"},
        {L"_QUILLMARSH_PROXY", L"http://u:p@proxy:8080", "http://proxy:8080"},
        {L"_QUILLMARSH_SERVERS", L"pg://admin:s3cr@t@db:5432/qm;http://docs/x@y", "pg://db:5432/qm;http://docs/x@y"},
        {L"_QUILLMARSH_MAIL", L"someone@example.org", "someone@example.org"},
        {L"_QUILLMARSH_DB_PASSWORD", L"hunter2", nullptr},
        {L"QUILLMARSH_API_KEY", L"abc123", nullptr},
        {L"_QUILLMARSH_Token", L"t0k", nullptr},
        {L"_QUILLMARSH_CREDENTIALS_FILE", L"/home/u/creds", nullptr},
        {L"_QUILLMARSH_PWD_HINT", L"pw", nullptr},
        {L"OTHER_SETTING", L"outside", nullptr},
        {L"XQUILLMARSH_A", L"outside2", nullptr},
    };
    for (const Variable& v : variables)
        define(v.name, v.value);
    size_t before = temporaryFiles();
    tools_generateCrashReportEmail(L"test");

    std::string listing = attachment(message());
    ASSERT_FALSE(listing.empty());
    for (const Variable& v : variables)
    {
        std::string name = N(T(std::string(v.name, v.name + wcslen(v.name))).c_str());
        SCOPED_TRACE(name);
        // The blank after the name keeps a longer name with the same beginning from matching.
        size_t line = listing.find(name + " ");
        // A name may also turn up inside another one, as QUILLMARSH_ does in _QUILLMARSH_, so only
        // a hit at the start of a line counts.
        bool atLineStart = line != std::string::npos && (line == 0 || listing[line - 1] == '\n');
        EXPECT_EQ(v.listed != nullptr, atLineStart) << listing;
        if (v.listed && atLineStart)
        {
            std::string rest = listing.substr(line, listing.find('\n', line) - line);
            // The value is compared from "= " to the end of the line, which leaves the padding
            // after the name free.
            EXPECT_EQ("= " + std::string(v.listed), rest.substr(rest.find("= "))) << rest;
        }
    }
    // The whole listing is searched, so a secret is also found if it appears under another name or
    // as part of a value.
    for (const char* secret : {"hunter2", "abc123", "t0k", ":p@", "s3cr", "outside"})
        EXPECT_EQ(std::string::npos, listing.find(secret)) << secret;
    // The listing is written to a temporary file for the attachment, and it must be gone after
    // sending.
    EXPECT_EQ(before, temporaryFiles());
}

TEST_F(CrashReportTest, FailedMailStillShowsBodyAndRemovesListing)
{
    // With no mail system nothing reaches the outbox, so the box is the only place where the user
    // can still get the report.
    hostTesting::setMailSystemInstalled(false);
    size_t before = temporaryFiles();
    tools_generateCrashReportEmail(L"test");
    EXPECT_TRUE(outbox().empty());
    ASSERT_EQ(1u, hostTesting::messageBoxes().size());
    EXPECT_NE(std::wstring::npos, hostTesting::messageBoxes()[0].text.find(L"Reason=test\r\n"));
    // Removing the listing must not depend on the mail having been sent.
    EXPECT_EQ(before, temporaryFiles());
}

} // namespace
