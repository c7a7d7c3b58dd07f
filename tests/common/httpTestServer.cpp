/*
 * Runs an HTTP server on a loopback port for tests, plain or over TLS, with certificates generated
 * on the spot. One background thread accepts connections and serves them one after another, one
 * request each. A request is read whole and recorded, then answered from the queued answers, the
 * script or a plain 404; in the proxy role it is passed on to another loopback port instead. The
 * queue, the script and the recorded requests are shared with the test's thread under m_lock.
 * Waiting loops look at m_stop, which the destructor sets before it joins the thread.
 */
#include "httpTestServer.h"
#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <chrono>
#include <fstream>
#include <stdexcept>

namespace qmtest {

namespace {

bool sameNoCase(const std::string& a, const std::string& b)
{
    // The sizes are compared first because this form of std::equal reads as many characters from b
    // as a has. The casts are needed because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string trimmed(const std::string& s)
{
    // A text of blanks alone gives npos and becomes empty. Otherwise e is the last character kept,
    // hence the + 1: " 12 " has b = 1 and e = 2, so two characters are taken.
    size_t b = s.find_first_not_of(" \t");
    size_t e = s.find_last_not_of(" \t");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string pemOf(int (*write)(BIO*, void*), void* object)
{
    BIO* bio = BIO_new(BIO_s_mem());
    write(bio, object);
    char*       data = nullptr;
    long        n = BIO_get_mem_data(bio, &data);
    // The data pointer refers to memory the BIO owns, so the bytes are copied before the BIO is
    // freed.
    std::string out(data, static_cast<size_t>(n));
    BIO_free(bio);
    return out;
}

// Values such as "hash" and "keyid:always" are worked out from the certificates in the context, so
// the subject's public key must be set before the call, and the issuer must already carry its key
// identifier. X509_add_ext stores a copy, which is why the extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext)
        throw std::runtime_error("certificate extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// Without an issuer the certificate is signed with its own key and marked as a CA; with one it
// becomes a server certificate signed by issuerKey. The caller owns the result.
X509* makeCert(EVP_PKEY* key, const char* commonName, X509* issuer, EVP_PKEY* issuerKey, long serial)
{
    X509* cert = X509_new();
    // The field counts from zero, so 2 means version 3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), serial);
    // Starts an hour in the past, so a small clock difference does not make the certificate not
    // yet valid; it ends 30 days from now.
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600L * 24 * 30);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    X509_set_issuer_name(cert, issuer ? X509_get_subject_name(issuer) : name);
    X509* signer = issuer ? issuer : cert;
    addExtension(cert, signer, NID_subject_key_identifier, "hash");
    if (!issuer)
    {
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        addExtension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    else
    {
        addExtension(cert, signer, NID_authority_key_identifier, "keyid:always");
        addExtension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        addExtension(cert, signer, NID_key_usage, "critical,digitalSignature,keyEncipherment");
        addExtension(cert, signer, NID_ext_key_usage, "serverAuth");
        // Clients match the host they connect to against these names, and an address needs an IP
        // entry. Both forms of the loopback host are covered.
        addExtension(cert, signer, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost");
    }
    // Signing comes last because the signature covers every field and extension set above.
    X509_sign(cert, issuer ? issuerKey : key, EVP_sha256());
    return cert;
}

// one accepted connection, plain or TLS
struct Conn
{
    int  fd = -1;
    SSL* ssl = nullptr;
    ~Conn()
    {
        // The TLS shutdown still writes to the socket, so it has to come before the descriptor is
        // closed.
        if (ssl)
        {
            SSL_shutdown(ssl);
            SSL_free(ssl);
        }
        if (fd >= 0)
            ::close(fd);
    }
    // > 0 bytes, 0 closed, -1 nothing within waitMs
    int read(char* buf, int n, int waitMs)
    {
        // Decrypted bytes may already wait inside the SSL object while the socket itself is
        // silent; polling first would then report nothing.
        if (ssl && SSL_pending(ssl) > 0)
            return SSL_read(ssl, buf, n);
        pollfd p{fd, POLLIN, 0};
        int    ready = ::poll(&p, 1, waitMs);
        if (ready <= 0)
            return -1;
        // A recv error of -1 is raised to 0, so a broken connection counts as closed and not as
        // nothing yet.
        if (!ssl)
            return static_cast<int>(std::max<ssize_t>(::recv(fd, buf, n, 0), 0));
        int got = SSL_read(ssl, buf, n);
        if (got > 0)
            return got;
        int err = SSL_get_error(ssl, got);
        // The socket had bytes, but not yet a whole piece of application data; the caller may try
        // again. Any other error ends the connection.
        return err == SSL_ERROR_WANT_READ || err == SSL_ERROR_WANT_WRITE ? -1 : 0;
    }
    bool write(const char* data, size_t n)
    {
        while (n)
        {
            // Either call may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a
            // vanished peer into an error return where SIGPIPE would end the test process.
            int sent = ssl ? SSL_write(ssl, data, static_cast<int>(n))
                           : static_cast<int>(::send(fd, data, n, MSG_NOSIGNAL));
            if (sent <= 0)
                return false;
            data += sent;
            n -= static_cast<size_t>(sent);
        }
        return true;
    }
};

// Reads one request (headers and a Content-Length body); false when the peer closed first
// or the server stops.
bool readRequest(Conn& c, const std::atomic<bool>& stop, HttpRequest& out)
{
    std::string data;
    char        buf[4096];
    size_t      headerEnd = std::string::npos;
    size_t      bodyLength = 0;
    while (!stop)
    {
        if (headerEnd == std::string::npos)
        {
            headerEnd = data.find("\r\n\r\n");
            if (headerEnd != std::string::npos)
            {
                HttpRequest probe;
                // The length runs from the first line end to headerEnd, which keeps the line break
                // of the last header. For "GET / HTTP/1.1", then "A: 1" and the blank line, the
                // line end is at 14 and headerEnd at 20: six characters from 16 give "A: 1" with
                // its break.
                probe.headers = data.substr(data.find("\r\n") + 2, headerEnd - data.find("\r\n"));
                std::string len = probe.header("Content-Length");
                bodyLength = len.empty() ? 0 : std::stoul(len);
            }
        }
        // The 4 is the blank line's two line breaks. Without a Content-Length the body length is 0
        // and the request is complete at the end of its headers.
        if (headerEnd != std::string::npos && data.size() >= headerEnd + 4 + bodyLength)
        {
            out.raw = data.substr(0, headerEnd + 4 + bodyLength);
            size_t lineEnd = data.find("\r\n");
            std::string line = data.substr(0, lineEnd);
            size_t      sp1 = line.find(' ');
            size_t      sp2 = line.find(' ', sp1 + 1);
            out.method = line.substr(0, sp1);
            // In "GET /x HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 give "/x".
            // With no second space the rest of the line is the target.
            out.target = line.substr(sp1 + 1, sp2 == std::string::npos ? std::string::npos : sp2 - sp1 - 1);
            out.headers = data.substr(lineEnd + 2, headerEnd + 2 - (lineEnd + 2));
            out.body = data.substr(headerEnd + 4, bodyLength);
            return true;
        }
        // The short wait returns -1 when nothing has come, which only leads back to the check of
        // stop.
        int got = c.read(buf, sizeof buf, 50);
        if (got == 0)
            return false;
        if (got > 0)
            data.append(buf, static_cast<size_t>(got));
    }
    return false;
}

int connectLoopback(unsigned short port)
{
    int         fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Gives -1 when nothing listens on the port; otherwise the caller has to close the descriptor.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
    {
        ::close(fd);
        return -1;
    }
    return fd;
}

// "http://127.0.0.1:1234/x" or "127.0.0.1:1234" → the port; 0 for another host
unsigned short loopbackPort(std::string target, std::string& path)
{
    size_t scheme = target.find("://");
    if (scheme != std::string::npos)
        target.erase(0, scheme + 3);
    // A CONNECT target has no slash: the path becomes "/" and the whole text is taken as host and
    // port.
    size_t slash = target.find('/');
    path = slash == std::string::npos ? "/" : target.substr(slash);
    std::string hostPort = target.substr(0, slash);
    size_t      colon = hostPort.rfind(':');
    std::string host = hostPort.substr(0, colon);
    // Any other host is turned down, so the proxy connects to nothing beyond this machine.
    if (host != "127.0.0.1" && host != "localhost")
        return 0;
    return colon == std::string::npos ? 80 : static_cast<unsigned short>(std::stoi(hostPort.substr(colon + 1)));
}

// Copies bytes both ways without looking at them, so TLS inside a CONNECT tunnel passes unchanged.
// It ends when either side closes, a send falls short or the server stops; closing the descriptors
// is left to the caller.
void relay(int a, int b, const std::atomic<bool>& stop)
{
    char buf[8192];
    while (!stop)
    {
        pollfd p[2] = {{a, POLLIN, 0}, {b, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0)
            continue;
        // Hang-ups and errors are read as well: recv then reports the end and the loop finishes,
        // where skipping them would make poll return at once again and again.
        for (int i = 0; i < 2; ++i)
            if (p[i].revents & (POLLIN | POLLHUP | POLLERR))
            {
                ssize_t n = ::recv(p[i].fd, buf, sizeof buf, 0);
                if (n <= 0 || ::send(p[1 - i].fd, buf, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    return;
            }
    }
}

} // namespace

struct HttpTestServer::Impl
{
    // Null for a plain server; url() and serve() go by this to choose between http and https.
    SSL_CTX* tls = nullptr;
    ~Impl()
    {
        if (tls)
            SSL_CTX_free(tls);
    }
};

// The first line with the name wins. A missing header and an empty one both give an empty text;
// hasHeader tells them apart.
std::string HttpRequest::header(const std::string& name) const
{
    size_t start = 0;
    while (start < headers.size())
    {
        size_t      end = headers.find("\r\n", start);
        std::string line = headers.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t      colon = line.find(':');
        if (colon != std::string::npos && sameNoCase(line.substr(0, colon), name))
            return trimmed(line.substr(colon + 1));
        if (end == std::string::npos)
            break;
        start = end + 2;
    }
    return {};
}

bool HttpRequest::hasHeader(const std::string& name) const
{
    // The line break put in front lets the first header match like the others. Since the key
    // starts with a line break too, "Host" is not found inside "X-Host" or in a value.
    std::string probe = "\r\n" + headers;
    for (char& ch : probe)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::string key = "\r\n" + name + ":";
    for (char& ch : key)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return probe.find(key) != std::string::npos;
}

// Each line in extraHeaders must end with its own line break, because the blank line that closes
// the headers follows directly.
HttpAnswer httpResponse(int status, const std::string& body, const std::string& extraHeaders)
{
    HttpAnswer a;
    a.bytes = "HTTP/1.1 " + std::to_string(status) + " Test\r\nContent-Length: " + std::to_string(body.size()) +
              "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
    return a;
}

void TestCertificates::writeCa(const std::string& path) const
{
    std::ofstream(path, std::ios::binary) << caPem;
}

// The CA signs the server certificate, so a client that trusts caPem accepts the server. The CA's
// private key is not handed out and is freed here, so no further certificate can be signed with
// it.
TestCertificates makeTestCertificates(const std::string& caName)
{
    EVP_PKEY* caKey = EVP_EC_gen("P-256");
    EVP_PKEY* serverKey = EVP_EC_gen("P-256");
    X509*     ca = makeCert(caKey, caName.c_str(), nullptr, nullptr, 1);
    X509*     server = makeCert(serverKey, "127.0.0.1", ca, caKey, 2);
    TestCertificates out;
    out.caPem = pemOf([](BIO* b, void* x) { return PEM_write_bio_X509(b, static_cast<X509*>(x)); }, ca);
    out.serverCertPem = pemOf([](BIO* b, void* x) { return PEM_write_bio_X509(b, static_cast<X509*>(x)); }, server);
    out.serverKeyPem = pemOf(
        [](BIO* b, void* k) {
            return PEM_write_bio_PrivateKey(b, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0, nullptr, nullptr);
        },
        serverKey);
    X509_free(ca);
    X509_free(server);
    EVP_PKEY_free(caKey);
    EVP_PKEY_free(serverKey);
    return out;
}

HttpTestServer::HttpTestServer(Role role, const TestCertificates* certificates)
    : m_role(role), m_impl(std::make_unique<Impl>())
{
    if (certificates)
    {
        m_impl->tls = SSL_CTX_new(TLS_server_method());
        // A length of -1 makes OpenSSL read up to the terminating null, which std::string's data()
        // has. The BIO refers to the text without copying it.
        BIO*      certBio = BIO_new_mem_buf(certificates->serverCertPem.data(), -1);
        BIO*      keyBio = BIO_new_mem_buf(certificates->serverKeyPem.data(), -1);
        X509*     cert = PEM_read_bio_X509(certBio, nullptr, nullptr, nullptr);
        EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
        // The context takes its own references to the certificate and the key, so both can be
        // released just below.
        SSL_CTX_use_certificate(m_impl->tls, cert);
        SSL_CTX_use_PrivateKey(m_impl->tls, key);
        X509_free(cert);
        EVP_PKEY_free(key);
        BIO_free(certBio);
        BIO_free(keyBio);
    }
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    // The port in the address is still 0, so the system picks a free one, and getsockname then
    // writes it back into a.
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        throw std::runtime_error("loopback server");
    m_port = ntohs(a.sin_port);
    // Started last, when the socket is already listening: a client may connect as soon as the
    // constructor returns, even before the thread first accepts.
    m_thread = std::thread([this] { run(); });
}

HttpTestServer::~HttpTestServer()
{
    // The flag must be set before the join, or run() would not end. The listening socket and the
    // TLS context go only after the thread that uses them.
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
    ::close(m_listen);
}

std::string HttpTestServer::url(const std::string& path) const
{
    return (m_impl->tls ? "https://" : "http://") + hostPort() + path;
}

std::string HttpTestServer::hostPort() const
{
    return "127.0.0.1:" + std::to_string(m_port);
}

// Answers are used in the order they were added, one per request, and may be added while the
// server runs.
void HttpTestServer::answer(const HttpAnswer& a)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_answers.push_back(a);
}

// Takes over once the queued answers are used up. The script is called on the server's thread with
// m_lock held, so it must not call answer(), script() or requests() on the same server.
void HttpTestServer::script(std::function<HttpAnswer(const HttpRequest&)> s)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_script = std::move(s);
}

std::vector<HttpRequest> HttpTestServer::requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Returns a copy, so the test can look through it while the thread goes on recording.
    return m_requests;
}

void HttpTestServer::run()
{
    while (!m_stop)
    {
        pollfd p{m_listen, POLLIN, 0};
        // Waits at most 50 ms at a time, since a blocking accept would not notice m_stop.
        if (::poll(&p, 1, 50) <= 0)
            continue;
        int fd = ::accept(m_listen, nullptr, nullptr);
        if (fd < 0)
            continue;
        // Counted before anything is read, so a connection whose handshake fails is counted though
        // it leaves no recorded request.
        ++m_connections;
        if (m_role == Role::proxy)
            serveProxy(fd);
        else
            serve(fd);
    }
}

void HttpTestServer::serve(int fd)
{
    Conn c;
    c.fd = fd;
    if (m_impl->tls)
    {
        c.ssl = SSL_new(m_impl->tls);
        SSL_set_fd(c.ssl, fd);
        // a client that refuses the certificate ends the handshake here
        pollfd p{fd, POLLIN, 0};
        // The wait for the client's first bytes is limited to 5 seconds, so a silent client does
        // not reach the blocking SSL_accept.
        if (::poll(&p, 1, 5000) <= 0 || SSL_accept(c.ssl) <= 0)
            return;
    }
    HttpRequest request;
    if (!readRequest(c, m_stop, request))
        return;
    HttpAnswer answer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Recorded before any answer is sent, so a client that has its answer can rely on finding
        // the request in requests().
        m_requests.push_back(request);
        if (m_nextAnswer < m_answers.size())
            answer = m_answers[m_nextAnswer++];
        else if (m_script)
            answer = m_script(request);
        else
            answer = httpResponse(404, "");
    }
    if (answer.never)
    {
        // Holds the connection open without a byte until the server stops, which lets a client run
        // into its timeout. No other connection is served meanwhile.
        while (!m_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return;
    }
    if (!answer.trickleMs)
    {
        c.write(answer.bytes.data(), answer.bytes.size());
        return;
    }
    // Bytes before trickleFrom go out at once, the rest one by one. With 100 bytes, trickleFrom 60
    // and trickleMs 10, the last 40 take about 400 ms. The minimum keeps substr within the text.
    size_t first = std::min(answer.trickleFrom, answer.bytes.size());
    if (!c.write(answer.bytes.data(), first))
        return;
    for (char ch : answer.bytes.substr(first))
    {
        if (m_stop || !c.write(&ch, 1))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(answer.trickleMs));
    }
}

void HttpTestServer::serveProxy(int fd)
{
    Conn c;
    // The Conn closes the client's descriptor on every return. Its ssl stays null, so the proxy
    // itself speaks plain HTTP even when certificates were given.
    c.fd = fd;
    HttpRequest request;
    if (!readRequest(c, m_stop, request))
        return;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_requests.push_back(request);
    }
    std::string    path;
    unsigned short port = loopbackPort(request.target, path);
    // A host turned down and a port nobody listens on both end as -1 and get the same 502 answer.
    int            upstream = port ? connectLoopback(port) : -1;
    if (upstream < 0)
    {
        std::string refused = "HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
        c.write(refused.data(), refused.size());
        return;
    }
    if (request.method == "CONNECT")
    {
        // From here on the client talks to the upstream server itself, and relay carries the
        // bytes.
        std::string ok = "HTTP/1.1 200 Connection established\r\n\r\n";
        c.write(ok.data(), ok.size());
    }
    else
    {
        // origin-form, the proxy's own headers removed, as a proxy passes a request on
        std::string out = request.method + " " + path + " HTTP/1.1\r\n";
        size_t      start = 0;
        while (start < request.headers.size())
        {
            // A line break is found each time, because readRequest keeps the one after the last
            // header.
            size_t      end = request.headers.find("\r\n", start);
            std::string line = request.headers.substr(start, end - start);
            start = end + 2;
            std::string name = line.substr(0, line.find(':'));
            if (line.empty() || sameNoCase(name.substr(0, std::min<size_t>(name.size(), 6)), "Proxy-") ||
                sameNoCase(name, "Connection"))
                continue;
            out += line + "\r\n";
        }
        // Asks the upstream server to close after its answer, which is what ends the relay below.
        out += "Connection: close\r\n\r\n" + request.body;
        if (::send(upstream, out.data(), out.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(out.size()))
        {
            ::close(upstream);
            return;
        }
    }
    relay(fd, upstream, m_stop);
    ::close(upstream);
}

} // namespace qmtest
