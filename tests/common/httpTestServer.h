// Loopback HTTP servers for tests: an origin server on 127.0.0.1 (plain, or TLS with a
// certificate from a CA the test makes) that records every raw request and answers from a
// script, and a forwarding proxy (absolute-form requests and CONNECT tunnels) that records
// what it receives and strips Proxy-* headers before passing a request on. Connections are
// served one after another on the server's own thread; the destructor stops it.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace qmtest {

struct HttpRequest
{
    std::string raw;      // request line, headers and body as received
    std::string method;
    std::string target;   // as on the request line ("/x", "http://h:p/x", "h:p")
    std::string headers;  // the header lines, each ending "\r\n"
    std::string body;
    // value of the first header of that name (any case), trimmed; empty when none
    std::string header(const std::string& name) const;
    bool        hasHeader(const std::string& name) const;
};

struct HttpAnswer
{
    std::string bytes;          // sent as they stand, then the connection is closed
    unsigned    trickleMs = 0;  // > 0: one byte every trickleMs milliseconds
    size_t      trickleFrom = 0; // bytes sent at once before the trickle starts
    bool        never = false;  // send nothing and hold the connection until the server stops
};

// A whole response with Content-Length and "Connection: close".
HttpAnswer httpResponse(int status, const std::string& body, const std::string& extraHeaders = "");

// A CA and a server certificate it signed for 127.0.0.1 and localhost, both PEM.
struct TestCertificates
{
    std::string caPem;
    std::string serverCertPem;
    std::string serverKeyPem;
    // writes caPem to path (for the stand-in's test CA hook)
    void writeCa(const std::string& path) const;
};
TestCertificates makeTestCertificates(const std::string& caName = "Quillmarsh test CA");

class HttpTestServer
{
public:
    enum class Role { origin, proxy };
    // certificates: TLS origin with that server certificate; null: plain
    explicit HttpTestServer(Role role = Role::origin, const TestCertificates* certificates = nullptr);
    ~HttpTestServer();
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    unsigned short port() const { return m_port; }
    // "http://127.0.0.1:<port><path>" ("https" for a TLS server)
    std::string url(const std::string& path) const;
    // "127.0.0.1:<port>"
    std::string hostPort() const;

    // Origin: answers in order; past the last, the script (if any), else a 404.
    void answer(const HttpAnswer& a);
    void script(std::function<HttpAnswer(const HttpRequest&)> s);

    std::vector<HttpRequest> requests() const;
    unsigned                 connections() const { return m_connections; }

private:
    struct Impl;
    void run();
    void serve(int fd);
    void serveProxy(int fd);

    Role                                       m_role;
    std::unique_ptr<Impl>                      m_impl;
    int                                        m_listen = -1;
    unsigned short                             m_port = 0;
    std::atomic<bool>                          m_stop{false};
    std::atomic<unsigned>                      m_connections{0};
    mutable std::mutex                         m_lock;
    std::vector<HttpRequest>                   m_requests;
    std::vector<HttpAnswer>                    m_answers;
    size_t                                     m_nextAnswer = 0;
    std::function<HttpAnswer(const HttpRequest&)> m_script;
    std::thread                                m_thread;
};

} // namespace qmtest
