// The HTTP client against loopback servers: what goes out, what comes back, and that every
// request ends (a body cut short, a trickling server, an oversized body, an unknown CA).
#include <gtest/gtest.h>
#include <cstdlib>
#include <chrono>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include "common/httpTestServer.h"
#include "common/tempFolder.h"
#include "host/testingHttp.h"
#include "httpClient.h"

namespace {

// Widens one byte to one wchar_t with no decoding, so it suits the ASCII loopback URLs it is given
// here and not UTF-8 text.
std::wstring wide(const std::string& s)
{
    return std::wstring(s.begin(), s.end());
}

// Reads in binary mode so that the bytes compare exactly with the body that was sent. A file that
// cannot be opened gives an empty string, not an error.
std::string readFile(const std::filesystem::path& p)
{
    std::ifstream      in(p, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The environment's proxy is the client's fallback: none here, and as it was afterwards.
class HttpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : proxyVariables)
        {
            const char* v = std::getenv(name);
            // The text is copied into a std::string before unsetenv, which may invalidate the
            // pointer getenv returned. A variable that was not set is recorded as nullopt, which
            // keeps it apart from one set to empty text.
            saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            ::unsetenv(name);
        }
    }
    void TearDown() override
    {
        // Saved values are written back with overwrite on, because a test may have set the same
        // variable: AFailedSendTriesTheEnvironmentsProxy sets http_proxy to its own server.
        for (auto& [name, value] : saved)
            if (value)
                ::setenv(name, value->c_str(), 1);
        hostTesting::setHttpTestCa("");
    }

    // Environment names are case-sensitive on POSIX, so the lower-case and upper-case spellings
    // are separate variables and both have to be cleared.
    static constexpr const char* proxyVariables[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY",
                                                     "no_proxy",   "NO_PROXY"};
    // Filled by SetUp and read by TearDown. The names point at the literals of proxyVariables, so
    // the pairs need not own them.
    std::vector<std::pair<const char*, std::optional<std::string>>> saved;
    qmtest::TempFolder                                             temp;
};

TEST_F(HttpClientTest, VerbsAreMatchedWithoutCaseAndOthersRefusedUnsent)
{
    qmtest::HttpTestServer server;
    // The flag sent is both the result expected of send and whether a request may reach the
    // server. The method is null in the rows where nothing goes out and is read only when sent is
    // true.
    struct Case { const wchar_t* verb; bool sent; const char* method; } cases[] = {
        {L"get", true, "GET"},
        {L"Post", true, "POST"},
        {L"PUT", false, nullptr},
        {L"GETX", false, nullptr},
    };
    for (const Case& c : cases)
    {
        // The server outlives the four cases, so an answer is queued just for a verb that will use
        // it and none is left over for the next case.
        if (c.sent)
            server.answer(qmtest::httpResponse(200, "ok"));
        // The request list grows over the cases, so the checks compare with the count taken here:
        // for "Post" it is 1 before and must be 2 afterwards.
        size_t     before = server.requests().size();
        HttpClient client(wide(server.url("/v")));
        bool       result = client.send(c.verb, true);
        EXPECT_EQ(c.sent, result) << c.verb;
        if (c.sent)
        {
            // A fatal check, because back() on an empty list would be undefined.
            ASSERT_EQ(before + 1, server.requests().size()) << c.verb;
            // The verb went in as "get" or "Post" and has to arrive in upper case.
            EXPECT_EQ(c.method, server.requests().back().method);
            EXPECT_EQ(L"200", client.statusCode());
        }
        else
        {
            EXPECT_EQ(before, server.requests().size()) << c.verb << ": nothing may go out";
            EXPECT_EQ(87u, client.errorCode());
        }
    }
}

TEST_F(HttpClientTest, UrlsWithoutAServerAnswerAsTheCallerCanTell)
{
    // not crackable: sent, but no status; an empty URL is an error of its own
    HttpClient bad(L"ftp://127.0.0.1/x");
    // A true result does not mean that the server answered. The caller has to look at the status,
    // empty here, and at the error code, which is not zero.
    EXPECT_TRUE(bad.send(L"GET", true));
    EXPECT_EQ(L"", bad.statusCode());
    EXPECT_NE(0u, bad.errorCode());

    HttpClient empty(L"");
    EXPECT_FALSE(empty.send(L"GET", true));
    EXPECT_EQ(3u, empty.errorCode());

    // nobody listening: three attempts, then false
    unsigned port;
    {
        // This server is opened just to learn a port number. It is destroyed at the end of the
        // block, so the client below finds no listener on that port.
        qmtest::HttpTestServer closed;
        port = closed.port();
    }
    // The send counter is shared by the tests and keeps growing, so the number of attempts is the
    // difference around the call.
    unsigned   before = hostTesting::httpSendCount();
    HttpClient none(L"http://127.0.0.1:" + std::to_wstring(port) + L"/x");
    EXPECT_FALSE(none.send(L"GET", true));
    EXPECT_EQ(3u, hostTesting::httpSendCount() - before);
    EXPECT_EQ(L"", none.statusCode());
}

TEST_F(HttpClientTest, BodiesArriveWholeOrNotAtAll)
{
    std::string big(50000, '\0');
    // Byte i is (7i + 3) mod 256: 3, 10, 17 and so on. As 7 is odd, the pattern runs through all
    // 256 values before it repeats, NUL and line ends among them, so a body shifted by a few bytes
    // or translated as text would not match.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    qmtest::HttpAnswer cut = qmtest::httpResponse(200, big.substr(0, 1000));
    // The header announces 5000 bytes while 1000 follow. The 20 characters replaced are exactly
    // "Content-Length: 1000"; if they were not found, replace would throw.
    cut.bytes.replace(cut.bytes.find("Content-Length: 1000"), 20, "Content-Length: 5000");

    // An empty body and a failed transfer both expect no bytes and no file, so ok is what tells
    // them apart. A cap of 0 leaves the client's limits alone; with 40000 the 50000-byte body has
    // to be refused whole, not shortened.
    struct Case { const char* name; qmtest::HttpAnswer answer; bool ok; std::string body; unsigned cap; } cases[] = {
        {"50000 bytes grow the buffer", qmtest::httpResponse(200, big), true, big, 0},
        {"empty body", qmtest::httpResponse(200, ""), true, "", 0},
        {"cut short", cut, false, "", 0},
        {"past the size cap", qmtest::httpResponse(200, big), false, "", 40000},
    };
    for (Case& c : cases)
    {
        qmtest::HttpTestServer server;
        server.answer(c.answer);
        HttpClient client(wide(server.url("/b")));
        if (c.cap)
            client.setLimits(HttpClient::DEFAULT_DEADLINE_MS, c.cap);
        EXPECT_EQ(c.ok, client.send(L"GET", true)) << c.name;
        // The length is passed explicitly because the big body holds NULs, the first at index 219
        // (7 * 219 + 3 = 1536 = 6 * 256), where a C string would end.
        EXPECT_EQ(c.body, std::string(reinterpret_cast<const char*>(client.body()), client.bodyLength())) << c.name;

        auto file = temp / "body.bin";
        // Saving reports false and creates no file when there is nothing to write, even after a
        // successful request with an empty body.
        EXPECT_EQ(!c.body.empty(), client.saveBodyToFile(file.wstring())) << c.name;
        EXPECT_EQ(!c.body.empty(), std::filesystem::exists(file)) << c.name;
        if (!c.body.empty())
        {
            EXPECT_EQ(c.body, readFile(file)) << c.name;
        }
        // The cases share one file name, so a file left here would make the next case's exists
        // check see it. Removing a missing file is not an error.
        std::filesystem::remove(file);
    }
}

TEST_F(HttpClientTest, ATricklingServerMeetsTheDeadline)
{
    // a byte now and then: never a stall, never an end; in the headers or in the body
    std::string body(200, 'x');
    // The size of the whole answer less its body gives the length of the headers with their
    // closing blank line.
    size_t      headerLength = qmtest::httpResponse(200, body).bytes.size() - body.size();
    // From 0 the headers themselves trickle. From headerLength + 10 the headers and ten body bytes
    // come at once, and the remaining 190 bytes at 20 ms apiece would need about 3.8 seconds, far
    // beyond the 600 ms deadline.
    for (size_t trickleFrom : {size_t(0), headerLength + 10})
    {
        qmtest::HttpTestServer server;
        qmtest::HttpAnswer     slow = qmtest::httpResponse(200, body);
        slow.trickleMs = 20;
        slow.trickleFrom = trickleFrom;
        server.answer(slow);
        HttpClient client(wide(server.url("/slow")));
        client.setLimits(600, 0);
        auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(client.send(L"GET", true)) << trickleFrom;
        // Three seconds leave room for a slow machine, yet stay below the 3.8 seconds that the
        // trickled body would take to finish.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3)) << trickleFrom;
        // What had arrived before the deadline is discarded, although in the second case the
        // headers were complete.
        EXPECT_EQ(0u, client.bodyLength()) << trickleFrom;
        EXPECT_EQ(1u, server.requests().size()) << trickleFrom << ": the deadline ends the attempts too";
    }
}

TEST_F(HttpClientTest, AFailedSendTriesTheEnvironmentsProxy)
{
    qmtest::HttpTestServer proxy(qmtest::HttpTestServer::Role::proxy);
    ::setenv("http_proxy", ("http://" + proxy.hostPort() + "/").c_str(), 1);
    unsigned   before = hostTesting::httpSendCount();
    // The .invalid domain is reserved and does not resolve, so the direct attempt fails at the
    // name lookup without leaving the machine.
    HttpClient client(L"http://update.invalid/list");
    EXPECT_TRUE(client.send(L"GET", true));
    EXPECT_EQ(2u, hostTesting::httpSendCount() - before) << "directly, then through the proxy";
    ASSERT_EQ(1u, proxy.requests().size());
    // A proxy is sent the whole URL as the request target, where an origin server would be sent
    // just the path /list.
    EXPECT_EQ(0u, proxy.requests()[0].target.find("http://update.invalid")) << proxy.requests()[0].target;
    EXPECT_EQ(L"502", client.statusCode()) << "the loopback proxy reaches no other host";
}

TEST_F(HttpClientTest, HttpsNeedsACertificateFromATrustedCa)
{
    qmtest::TestCertificates certificates = qmtest::makeTestCertificates();
    // A second, unrelated CA. The server presents the first set in each case, so what varies is
    // the CA that the client is told to trust.
    qmtest::TestCertificates stranger = qmtest::makeTestCertificates("Someone else");
    auto                     ours = temp / "ca.pem";
    auto                     theirs = temp / "other.pem";
    certificates.writeCa(ours.string());
    stranger.writeCa(theirs.string());

    struct Case { const char* name; std::string ca; bool answered; } cases[] = {
        {"system CAs only", "", false},
        {"another CA", theirs.string(), false},
        {"the test CA", ours.string(), true},
    };
    for (const Case& c : cases)
    {
        qmtest::HttpTestServer server(qmtest::HttpTestServer::Role::origin, &certificates);
        server.answer(qmtest::httpResponse(200, "secret"));
        hostTesting::setHttpTestCa(c.ca);
        HttpClient client(wide(server.url("/s")));
        // The result is not looked at: the status and the server's request count below tell
        // whether the exchange took place.
        client.send(L"GET", true);
        EXPECT_EQ(c.answered ? L"200" : L"", client.statusCode()) << c.name;
        EXPECT_EQ(c.answered ? 1u : 0u, server.requests().size()) << c.name << ": no request before the handshake";
    }
}

} // namespace
