/* WinHTTP over libcurl's multi interface, driven by the calling thread: each call runs the
   transfer only as far as the call needs (connected, request written, headers in, some
   body bytes ready). Nothing runs between calls. */
#include <curl/curl.h>
#include <algorithm>
#include <atomic>
#include <cwctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>
#include "core/hostUtil.h"
#include "host/testingHttp.h"
#include "winHttp.h"

namespace {

enum class Kind { session, connection, request };

// The kind lets handleAs check a handle before casting it. The virtual destructor lets
// WinHttpCloseHandle delete any sort through this base.
struct HttpHandle
{
    Kind kind;
    explicit HttpHandle(Kind k) : kind(k) {}
    virtual ~HttpHandle() = default;
};

// In milliseconds. Each new connection or request copies the values of its parent, so a later
// change on the parent does not reach it.
struct Timeouts
{
    int resolve = 0, connect = 60000, send = 30000, receive = 30000;
};

struct Session : HttpHandle
{
    Session() : HttpHandle(Kind::session) {}
    std::string agent;
    Timeouts    timeouts;
};

// Holds copies of the session's settings and no pointer to the session, which may therefore be
// closed first. Port 0 means the default of the scheme chosen by the request.
struct Connection : HttpHandle
{
    Connection() : HttpHandle(Kind::connection) {}
    std::string agent;
    Timeouts    timeouts;
    std::string host;
    unsigned    port = 0;
};

// Holds two groups of data: the settings, which survive from one send to the next, and the
// transfer, which reset() clears. The curl callbacks change the transfer from inside drive(), on
// the thread that made the call, so one request must not be used by two threads at once.
struct Request : HttpHandle
{
    Request() : HttpHandle(Kind::request) {}
    ~Request() override { reset(); }

    std::string agent;
    Timeouts    timeouts;
    std::string url;
    std::string verb;
    bool        secure = false;
    /* headers "Name: value", in the order given */
    std::vector<std::string> headers;
    std::string              proxy;    /* "host:port", or "http=..;https=.." lists */
    std::string              bypass;
    bool                     noRedirects       = false;
    unsigned                 headersDeadlineMs = 0;

    /* the transfer */
    CURL*              easy  = nullptr;
    // Used for a single transfer, because the multi interface can be run in small steps and left
    // between them.
    CURLM*             multi = nullptr;
    // curl keeps just the pointer to a header list, so both lists must live as long as the easy
    // handle uses them.
    curl_slist*        headerList = nullptr;
    curl_slist*        proxyHeaderList = nullptr;
    // All body bytes given so far. uploadSent counts those curl has taken, and uploadSize is the
    // full length announced to the server.
    std::string        upload;
    size_t             uploadSent = 0;
    size_t             uploadSize = 0;
    // Set when curl wanted body bytes and none were there; WinHttpWriteData then has to wake the
    // transfer.
    bool               readPaused = false;
    // Set when curl first asks for body bytes, which shows that the request headers are out.
    bool               readCalled = false;
    bool               done       = false;
    CURLcode           result     = CURLE_OK;
    // True once the headers of the final answer are in, not those of a tunnel, a followed redirect
    // or an interim answer.
    bool               headersDone = false;
    std::string        statusCode;
    std::string        contentLength;
    bool               location = false;
    // Body bytes received but not yet read by the caller; those before pendingOffset have been
    // read already.
    std::string        pending;
    size_t             pendingOffset = 0;
    std::chrono::steady_clock::time_point lastProgress;

    // The easy handle leaves the multi handle before either is freed, and the lists go after the
    // easy handle that used them. It also works on a request that was never sent, when all the
    // pointers are null.
    void reset()
    {
        if (multi && easy)
            curl_multi_remove_handle(multi, easy);
        if (easy)
            curl_easy_cleanup(easy);
        if (multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headerList);
        curl_slist_free_all(proxyHeaderList);
        easy = nullptr;
        multi = nullptr;
        headerList = proxyHeaderList = nullptr;
        upload.clear();
        uploadSent = uploadSize = 0;
        readPaused = readCalled = done = headersDone = false;
        result = CURLE_OK;
        statusCode.clear();
        contentLength.clear();
        location = false;
        pending.clear();
        pendingOffset = 0;
    }
};

// Guards the set of live handles, and not the use of an object after the lookup: a handle must not
// be closed while another thread is still in a call with it.
std::mutex                     gHandlesLock;
std::unordered_set<HttpHandle*> gHandles;
std::mutex                     gTestLock;
std::string                    gTestCa;
std::atomic<unsigned>          gSendCount{0};

template <class T> T* handleAs(HINTERNET handle, Kind kind)
{
    std::lock_guard<std::mutex> guard(gHandlesLock);
    auto* h = static_cast<HttpHandle*>(handle);
    // The set is asked before kind is read, because a closed handle points to freed memory. Its
    // address alone is enough for the lookup.
    if (!handle || !gHandles.count(h) || h->kind != kind)
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return static_cast<T*>(h);
}

HINTERNET registerHandle(HttpHandle* h)
{
    std::lock_guard<std::mutex> guard(gHandlesLock);
    gHandles.insert(h);
    return h;
}

// curl's global state has to be set up once before other curl calls. WinHttpOpen does it, and
// every request descends from a session.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // tolower is undefined for negative values, which plain char can hold for bytes
               // above 127; hence the casts.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Without a colon the whole line is the name.
std::string headerName(const std::string& line)
{
    return line.substr(0, line.find(':'));
}

std::string headerValue(const std::string& line)
{
    size_t colon = line.find(':');
    if (colon == std::string::npos)
        return {};
    // Skips the spaces after the colon; trailing ones stay. A header with nothing else after the
    // colon gives an empty value.
    size_t start = line.find_first_not_of(' ', colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
}

// The pointer leads into the vector, so it holds only until the headers are changed.
const std::string* findHeader(const std::vector<std::string>& headers, const char* name)
{
    for (const std::string& h : headers)
        if (equalNoCase(headerName(h), name))
            return &h;
    return nullptr;
}

DWORD errorOf(CURLcode code)
{
    switch (code)
    {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return ERROR_WINHTTP_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_WINHTTP_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_WINHTTP_TIMEOUT;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM: return ERROR_WINHTTP_SECURE_FAILURE;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_WINHTTP_INVALID_SERVER_RESPONSE;
    // Every code not listed, too many redirects among them, is reported as a plain connection
    // error.
    default: return ERROR_WINHTTP_CONNECTION_ERROR;
    }
}

/* The proxy for a scheme from "host:port" or "http=host:port;https=host:port". */
std::string proxyFor(const std::string& list, bool secure)
{
    // A list without "=" names one proxy for both schemes.
    if (list.find('=') == std::string::npos)
        return list;
    std::string wanted = secure ? "https=" : "http=";
    size_t      start = 0;
    while (start <= list.size())
    {
        size_t      end = list.find_first_of("; ", start);
        std::string item = list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // For a secure request, "http=a:80;https=b:81" passes over the first item and returns
        // "b:81". The "=" in the wanted text keeps "http=" from matching an "https=" item. If
        // nothing matches, the empty result means no proxy.
        if (item.compare(0, wanted.size(), wanted) == 0)
            return item.substr(wanted.size());
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return {};
}

// curl calls this for each header line of every answer in the exchange: a proxy's, interim ones,
// redirects and the final one. A status line starts a new record, and the blank line after the
// headers decides whether that answer was the final one.
size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto*       r = static_cast<Request*>(user);
    std::string line(data, size * count);
    r->lastProgress = std::chrono::steady_clock::now();
    // Without its line end, the line that closes the headers becomes empty, which the branch below
    // relies on.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    if (line.compare(0, 5, "HTTP/") == 0)
    {
        size_t sp = line.find(' ');
        // "HTTP/1.1 200 OK" gives "200".
        r->statusCode = sp == std::string::npos ? std::string() : line.substr(sp + 1, 3);
        // What an earlier answer in the chain said must not be taken for the present one.
        r->contentLength.clear();
        r->location = false;
    }
    else if (line.empty())
    {
        curl_off_t appConnect = 0;
        // This time stays 0 until the TLS handshake is finished, so on a secure request an answer
        // seen before then comes from the proxy.
        curl_easy_getinfo(r->easy, CURLINFO_APPCONNECT_TIME_T, &appConnect);
        bool tunnelAnswer = r->secure && appConnect == 0;   /* the proxy's answer to CONNECT */
        /* a redirect that curl follows is not the answer either */
        bool followed = !r->noRedirects && r->location && r->statusCode[0] == '3';
        // Codes from 100 to 199 are interim, with the real answer still to follow. A 3xx without a
        // Location, such as 304, is final even when redirects are followed.
        if (!tunnelAnswer && !followed && !r->statusCode.empty() && r->statusCode[0] != '1')
            r->headersDone = true;
    }
    else if (equalNoCase(headerName(line), "Content-Length"))
        r->contentLength = headerValue(line);
    else if (equalNoCase(headerName(line), "Location"))
        r->location = true;
    // Any other number would make curl abort the transfer.
    return size * count;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* r = static_cast<Request*>(user);
    r->lastProgress = std::chrono::steady_clock::now();
    // Once the caller has read everything, the buffer starts over, so it does not grow with the
    // whole length of the body.
    if (r->pendingOffset == r->pending.size())
    {
        r->pending.clear();
        r->pendingOffset = 0;
    }
    r->pending.append(data, size * count);
    return size * count;
}

// Feeds curl from upload. With 10 bytes announced and 4 given, it hands over 4 and then pauses;
// after WinHttpWriteData adds 6 more it hands those over, and a further call returns 0, the end of
// the body.
size_t onRead(char* buffer, size_t size, size_t count, void* user)
{
    auto* r = static_cast<Request*>(user);
    r->readCalled = true;
    r->lastProgress = std::chrono::steady_clock::now();
    size_t ready = r->upload.size() - r->uploadSent;
    if (ready == 0)
    {
        if (r->uploadSent >= r->uploadSize)
            return 0;
        // Returning 0 here would end the body early, so curl is told to wait until
        // WinHttpWriteData resumes it.
        r->readPaused = true;
        return CURL_READFUNC_PAUSE;
    }
    size_t n = std::min(ready, size * count);
    std::memcpy(buffer, r->upload.data() + r->uploadSent, n);
    r->uploadSent += n;
    return n;
}

/* Runs the transfer until ready() holds or it ends; stallMs bounds a time without any
   byte moving, totalMs (0: none) the whole wait. False with the error set when the
   transfer failed or timed out before ready() held. */
template <class Ready> bool drive(Request& r, Ready ready, int stallMs, unsigned totalMs)
{
    auto start = std::chrono::steady_clock::now();
    // The stall is counted from the start of this call, so time the caller spent between calls is
    // not held against the server.
    r.lastProgress = start;
    while (!ready())
    {
        // The transfer is over and the condition can no longer come true. That is an error even if
        // curl itself ended without one.
        if (r.done)
        {
            SetLastError(r.result == CURLE_OK ? ERROR_WINHTTP_CONNECTION_ERROR : errorOf(r.result));
            return false;
        }
        int running = 0;
        // The header, body and read callbacks run inside this call, and they change the fields
        // that ready() looks at.
        curl_multi_perform(r.multi, &running);
        int      queued = 0;
        CURLMsg* msg;
        while ((msg = curl_multi_info_read(r.multi, &queued)))
            if (msg->msg == CURLMSG_DONE)
            {
                r.done = true;
                r.result = msg->data.result;
            }
        // Tested again before the time-outs, so a condition met in this round wins over a limit
        // reached at the same moment.
        if (ready())
            break;
        if (r.done)
            continue;
        auto now = std::chrono::steady_clock::now();
        auto ms = [&](auto since) {
            return std::chrono::duration_cast<std::chrono::milliseconds>(now - since).count();
        };
        if ((stallMs > 0 && ms(r.lastProgress) >= stallMs) || (totalMs > 0 && ms(start) >= totalMs))
        {
            // Recording the time-out as the result makes later waits on this request fail at once
            // with the same error, unless what they wait for is already there.
            r.done = true;
            r.result = CURLE_OPERATION_TIMEDOUT;
            curl_multi_remove_handle(r.multi, r.easy);
            SetLastError(ERROR_WINHTTP_TIMEOUT);
            return false;
        }
        // Sleeps until a socket is active, but for 50 ms at most, so the limits above are checked
        // about that often.
        curl_multi_poll(r.multi, nullptr, 0, 50, nullptr);
    }
    return true;
}

// Allocated with malloc because the caller frees it through GlobalFree, which calls free. Returns
// null when memory runs out.
wchar_t* globalCopy(const std::wstring& text)
{
    auto* out = static_cast<wchar_t*>(std::malloc((text.size() + 1) * sizeof(wchar_t)));
    if (out)
        std::wmemcpy(out, text.c_str(), text.size() + 1);
    return out;
}

// The lower-case variable goes first, and an empty one counts as not set.
std::string environment(const char* lower, const char* upper)
{
    const char* v = std::getenv(lower);
    if (!v || !*v)
        v = std::getenv(upper);
    return v ? v : "";
}

/* "http://user@host:port/" → "host:port" */
std::string proxyHostPort(std::string value)
{
    size_t scheme = value.find("://");
    // The scheme has to go first, or the search for a slash below would stop at the ones in "://".
    if (scheme != std::string::npos)
        value.erase(0, scheme + 3);
    size_t at = value.rfind('@');
    if (at != std::string::npos)
        value.erase(0, at + 1);
    size_t slash = value.find('/');
    if (slash != std::string::npos)
        value.erase(slash);
    return value;
}

} // namespace

// The proxy arguments are not used; a request gets its proxy through WinHttpSetOption. A null
// agent becomes an empty one.
HINTERNET WinHttpOpen(const wchar_t* agent, DWORD /*accessType*/, const wchar_t* /*proxyName*/,
                      const wchar_t* /*proxyBypass*/, DWORD /*flags*/)
{
    globalInit();
    auto* s = new Session;
    s->agent = hostUtil::toUtf8(agent ? agent : L"");
    return registerHandle(s);
}

BOOL WinHttpSetTimeouts(HINTERNET handle, int resolveMs, int connectMs, int sendMs, int receiveMs)
{
    if (resolveMs < -1 || connectMs < -1 || sendMs < -1 || receiveMs < -1)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // -1 and 0 are both stored as 0, which gives drive() no stall limit.
    Timeouts t{std::max(resolveMs, 0), std::max(connectMs, 0), std::max(sendMs, 0), std::max(receiveMs, 0)};
    // handleAs asks for one kind, and all three are accepted here, so the same lookup is made by
    // hand. The lock is held until the values are stored.
    std::lock_guard<std::mutex> guard(gHandlesLock);
    auto* h = static_cast<HttpHandle*>(handle);
    if (!handle || !gHandles.count(h))
    {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (h->kind == Kind::session)
        static_cast<Session*>(h)->timeouts = t;
    else if (h->kind == Kind::connection)
        static_cast<Connection*>(h)->timeouts = t;
    else
        static_cast<Request*>(h)->timeouts = t;
    return TRUE;
}

BOOL WinHttpCrackUrl(const wchar_t* url, DWORD urlLength, DWORD /*flags*/, URL_COMPONENTS* c)
{
    if (!url || !c || c->dwStructSize != sizeof(URL_COMPONENTS))
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::wstring text = urlLength ? std::wstring(url, urlLength) : std::wstring(url);
    size_t       schemeEnd = text.find(L"://");
    if (schemeEnd == std::wstring::npos)
    {
        SetLastError(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return FALSE;
    }
    std::wstring scheme = text.substr(0, schemeEnd);
    std::wstring lower = scheme;
    for (wchar_t& ch : lower)
        ch = static_cast<wchar_t>(std::towlower(ch));
    INTERNET_SCHEME nScheme;
    INTERNET_PORT   port;
    if (lower == L"http")
        nScheme = INTERNET_SCHEME_HTTP, port = 80;
    else if (lower == L"https")
        nScheme = INTERNET_SCHEME_HTTPS, port = 443;
    else
    {
        SetLastError(ERROR_WINHTTP_UNRECOGNIZED_SCHEME);
        return FALSE;
    }
    size_t       authStart = schemeEnd + 3;
    // The host part ends at the first of these characters, so a query may follow the host without
    // a slash.
    size_t       pathStart = text.find_first_of(L"/?#", authStart);
    std::wstring authority = text.substr(authStart, pathStart == std::wstring::npos ? std::wstring::npos
                                                                                      : pathStart - authStart);
    std::wstring rest = pathStart == std::wstring::npos ? std::wstring() : text.substr(pathStart);
    std::wstring user, password;
    // The last "@" ends the credentials, so a password may contain one. The first ":" among them
    // divides user and password.
    size_t       at = authority.rfind(L'@');
    if (at != std::wstring::npos)
    {
        std::wstring cred = authority.substr(0, at);
        authority.erase(0, at + 1);
        size_t colon = cred.find(L':');
        user = cred.substr(0, colon);
        if (colon != std::wstring::npos)
            password = cred.substr(colon + 1);
    }
    std::wstring host = authority;
    size_t       bracket = authority.rfind(L']');
    size_t       colon = authority.rfind(L':');
    // A colon inside brackets belongs to an IPv6 address. In "[::1]" the last colon, at 2, lies
    // before the bracket at 4, so there is no port; in "[::1]:8080" the colon at 5 lies after it.
    if (colon != std::wstring::npos && (bracket == std::wstring::npos || colon > bracket))
    {
        std::wstring digits = authority.substr(colon + 1);
        host = authority.substr(0, colon);
        // "host:" without digits keeps the default port of the scheme.
        if (!digits.empty())
        {
            // At most five digits reach wcstoul, so the number stays small; 70000 is then refused
            // as too large.
            if (digits.size() > 5 || digits.find_first_not_of(L"0123456789") != std::wstring::npos ||
                std::wcstoul(digits.c_str(), nullptr, 10) > 65535)
            {
                SetLastError(ERROR_WINHTTP_INVALID_URL);
                return FALSE;
            }
            port = static_cast<INTERNET_PORT>(std::wcstoul(digits.c_str(), nullptr, 10));
        }
    }
    // The brackets are removed here, and WinHttpOpenRequest puts them back when the host contains
    // a colon.
    if (host.size() > 2 && host.front() == L'[' && host.back() == L']')
        host = host.substr(1, host.size() - 2);
    if (host.empty() || host.find_first_of(L" \t\r\n\"<>\\") != std::wstring::npos)
    {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return FALSE;
    }
    std::wstring path = rest, extra;
    size_t       query = rest.find_first_of(L"?#");
    // Query and fragment are split off only for a caller that asked for the extra part; otherwise
    // they stay in the path.
    if (c->dwExtraInfoLength && query != std::wstring::npos)
    {
        path = rest.substr(0, query);
        extra = rest.substr(query);
    }
    /* each component: a buffer to copy into, or a null pointer asking for a place in url */
    auto put = [&](wchar_t*& out, DWORD& length, const std::wstring& value, size_t offset) {
        // A length of 0 on entry means the caller does not want this part.
        if (!length)
            return true;
        if (!out)
        {
            // The pointer leads into the caller's own URL and has no terminator at the end of the
            // part, so the length must be used with it.
            out = const_cast<wchar_t*>(url) + offset;
            length = static_cast<DWORD>(value.size());
            return true;
        }
        // The buffer must hold the terminator too. "/a" with a length of 2 fails and sets 3, the
        // size needed; with 3 it succeeds and sets 2.
        if (value.size() + 1 > length)
        {
            length = static_cast<DWORD>(value.size() + 1);
            return false;
        }
        std::wmemcpy(out, value.c_str(), value.size() + 1);
        length = static_cast<DWORD>(value.size());
        return true;
    };
    size_t hostOffset = text.find(host, authStart);
    /* every part is given, even after one that does not fit */
    bool ok = put(c->lpszScheme, c->dwSchemeLength, scheme, 0);
    ok &= put(c->lpszHostName, c->dwHostNameLength, host, hostOffset);
    ok &= put(c->lpszUserName, c->dwUserNameLength, user, authStart);
    ok &= put(c->lpszPassword, c->dwPasswordLength, password, authStart + user.size() + 1);
    ok &= put(c->lpszUrlPath, c->dwUrlPathLength, path, pathStart == std::wstring::npos ? text.size() : pathStart);
    ok &= put(c->lpszExtraInfo, c->dwExtraInfoLength, extra, text.size() - extra.size());
    if (!ok)
    {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    c->nScheme = nScheme;
    c->nPort = port;
    return TRUE;
}

// Nothing is sent yet: the server name is just stored, so an unreachable one shows up in
// WinHttpSendRequest.
HINTERNET WinHttpConnect(HINTERNET session, const wchar_t* server, INTERNET_PORT port, DWORD /*reserved*/)
{
    auto* s = handleAs<Session>(session, Kind::session);
    if (!s)
        return nullptr;
    if (!server || !*server)
    {
        SetLastError(ERROR_WINHTTP_INVALID_URL);
        return nullptr;
    }
    auto* c = new Connection;
    c->agent = s->agent;
    c->timeouts = s->timeouts;
    c->host = hostUtil::toUtf8(server);
    c->port = port;
    return registerHandle(c);
}

HINTERNET WinHttpOpenRequest(HINTERNET connection, const wchar_t* verb, const wchar_t* objectName,
                             const wchar_t* /*version*/, const wchar_t* /*referrer*/, const wchar_t** /*acceptTypes*/,
                             DWORD flags)
{
    auto* c = handleAs<Connection>(connection, Kind::connection);
    if (!c)
        return nullptr;
    auto* r = new Request;
    r->agent = c->agent;
    r->timeouts = c->timeouts;
    r->verb = hostUtil::toUtf8(verb && *verb ? verb : L"GET");
    r->secure = (flags & WINHTTP_FLAG_SECURE) != 0;
    std::string path = hostUtil::toUtf8(objectName && *objectName ? objectName : L"/");
    if (path[0] != '/')
        path.insert(0, "/");
    std::string host = c->host.find(':') != std::string::npos ? "[" + c->host + "]" : c->host;
    unsigned    port = c->port ? c->port : (r->secure ? 443u : 80u);
    r->url = (r->secure ? "https://" : "http://") + host + ":" + std::to_string(port) + path;
    return registerHandle(r);
}

// Works on requests only. A break out of the switch means the buffer was missing or too small and
// leads to the common error at the end. What is set takes effect at the next send.
BOOL WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD bufferLength)
{
    auto* r = handleAs<Request>(handle, Kind::request);
    if (!r)
        return FALSE;
    switch (option)
    {
    case WINHTTP_OPTION_PROXY: {
        if (!buffer || bufferLength < sizeof(WINHTTP_PROXY_INFO))
            break;
        auto* info = static_cast<WINHTTP_PROXY_INFO*>(buffer);
        // Any other access type removes a proxy set earlier, so the request connects directly.
        if (info->dwAccessType == WINHTTP_ACCESS_TYPE_NAMED_PROXY)
        {
            r->proxy = hostUtil::toUtf8(info->lpszProxy ? info->lpszProxy : L"");
            r->bypass = hostUtil::toUtf8(info->lpszProxyBypass ? info->lpszProxyBypass : L"");
        }
        else
            r->proxy.clear(), r->bypass.clear();
        return TRUE;
    }
    case WINHTTP_OPTION_DISABLE_FEATURE:
        if (!buffer || bufferLength < sizeof(DWORD))
            break;
        // The flag can only be switched on; a later call without it leaves redirects disabled.
        if (*static_cast<DWORD*>(buffer) & WINHTTP_DISABLE_REDIRECTS)
            r->noRedirects = true;
        return TRUE;
    case WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT:
        if (!buffer || bufferLength < sizeof(DWORD))
            break;
        // Bounds the whole wait in one call of WinHttpReceiveResponse, however many bytes are
        // moving; 0 sets no bound.
        r->headersDeadlineMs = *static_cast<DWORD*>(buffer);
        return TRUE;
    case WINHTTP_OPTION_SECURITY_FLAGS:
        /* certificate checks cannot be turned off here */
        SetLastError(ERROR_WINHTTP_INVALID_OPTION);
        return FALSE;
    default:
        SetLastError(ERROR_WINHTTP_INVALID_OPTION);
        return FALSE;
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
}

// Takes one or more "Name: value" lines separated by CR LF; a length of -1 means a terminated
// string. Lines are stored as they are checked, so those before a faulty one stay on the request.
BOOL WinHttpAddRequestHeaders(HINTERNET request, const wchar_t* headers, DWORD length, DWORD modifiers)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    if (!headers)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::string text = hostUtil::toUtf8(length == static_cast<DWORD>(-1) ? std::wstring(headers)
                                                                          : std::wstring(headers, length));
    size_t start = 0;
    while (start < text.size())
    {
        size_t      end = text.find("\r\n", start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        start = end == std::string::npos ? text.size() : end + 2;
        if (line.empty())
            continue;
        // A lone CR or LF inside a line is refused, since it could begin a header of its own when
        // sent.
        if (line.find(':') == std::string::npos || line.find_first_of("\r\n") != std::string::npos)
        {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::string name = headerName(line);
        auto        existing = std::find_if(r->headers.begin(), r->headers.end(),
                                            [&](const std::string& h) { return equalNoCase(headerName(h), name); });
        // The first header of the same name is the one changed. Adding "Cookie: b=2" to "Cookie:
        // a=1" with the semicolon flag gives "Cookie: a=1; b=2"; the replace flag keeps just the
        // new value; with neither, a second line is added.
        if (existing == r->headers.end())
            r->headers.push_back(name + ": " + headerValue(line));
        else if (modifiers & WINHTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON)
            *existing += "; " + headerValue(line);
        else if (modifiers & WINHTTP_ADDREQ_FLAG_REPLACE)
            *existing = name + ": " + headerValue(line);
        else
            r->headers.push_back(name + ": " + headerValue(line));
    }
    return TRUE;
}

// Starts a fresh transfer from the stored settings and runs it until the connection stands or,
// with a body, until curl asks for the first bytes. WinHttpWriteData then supplies what is left of
// the body, and WinHttpReceiveResponse waits for the answer.
BOOL WinHttpSendRequest(HINTERNET request, const wchar_t* headers, DWORD headersLength, void* optional,
                        DWORD optionalLength, DWORD totalLength, uintptr_t /*context*/)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    // Added before the curl list is built below, so they go out with this send. They also stay on
    // the request for later ones.
    if (headers && headersLength && !WinHttpAddRequestHeaders(request, headers, headersLength, WINHTTP_ADDREQ_FLAG_ADD))
        return FALSE;
    ++gSendCount;
    // Drops the previous transfer and its answer, so the same request can be sent again.
    r->reset();
    r->easy = curl_easy_init();
    r->multi = curl_multi_init();
    if (!r->easy || !r->multi)
    {
        r->reset();
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    CURL* e = r->easy;
    if (optional && optionalLength)
        r->upload.assign(static_cast<const char*>(optional), optionalLength);
    const std::string* length = findHeader(r->headers, "Content-Length");
    // The total given by the caller goes first, then a Content-Length header, then the size of the
    // optional data. With 4 optional bytes and a total of 10, the other 6 must come through
    // WinHttpWriteData.
    r->uploadSize = totalLength ? totalLength
                                : length ? std::strtoul(headerValue(*length).c_str(), nullptr, 10) : r->upload.size();

    std::string proxy = proxyFor(r->proxy, r->secure);
    for (const std::string& h : r->headers)
    {
        // For https the credential goes on the proxy list, used for the CONNECT, and so stays out
        // of the request inside the tunnel. For http the proxy reads the request itself, so it
        // goes with the ordinary headers.
        bool proxyAuth = equalNoCase(headerName(h), "Proxy-Authorization");
        if (proxyAuth && proxy.empty())
            continue;   /* no proxy: the credential goes nowhere */
        if (proxyAuth && r->secure)
            r->proxyHeaderList = curl_slist_append(r->proxyHeaderList, h.c_str());
        else
            r->headerList = curl_slist_append(r->headerList, h.c_str());
    }
    // An empty Expect header stops curl from sending "Expect: 100-continue" and holding the body
    // back for an answer to it.
    r->headerList = curl_slist_append(r->headerList, "Expect:");

    curl_easy_setopt(e, CURLOPT_URL, r->url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this limit on redirects, a server could lead the transfer to another protocol.
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // Keeps curl from using signals for its time-outs, which would disturb a program with several
    // threads.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_USERAGENT, r->agent.c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, r->headerList);
    curl_easy_setopt(e, CURLOPT_HEADEROPT, CURLHEADER_SEPARATE);
    curl_easy_setopt(e, CURLOPT_PROXYHEADER, r->proxyHeaderList);
    // The empty string is deliberate: it switches proxies off, whereas leaving the option out
    // would let curl take one from the environment. curl copies the text, so the temporary may go.
    curl_easy_setopt(e, CURLOPT_PROXY, proxy.empty() ? "" : ("http://" + proxy).c_str());
    if (!r->bypass.empty())
    {
        std::string noProxy = r->bypass;
        // The Windows list is divided by semicolons, curl's by commas: "one;two" becomes
        // "one,two".
        std::replace(noProxy.begin(), noProxy.end(), ';', ',');
        curl_easy_setopt(e, CURLOPT_NOPROXY, noProxy.c_str());
    }
    // Must agree with the test of noRedirects in onHeader, which decides whether a redirect is the
    // final answer.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r->noRedirects ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    {
        std::lock_guard<std::mutex> guard(gTestLock);
        if (!gTestCa.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, gTestCa.c_str());
    }
    // With 0 the option is left alone, and curl's own default connect limit applies.
    if (r->timeouts.connect > 0)
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(r->timeouts.connect));
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, r);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, r);
    if (r->uploadSize)
    {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        // Knowing the length beforehand, curl sends it as the Content-Length and does not fall
        // back to chunks.
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->uploadSize));
        curl_easy_setopt(e, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(e, CURLOPT_READDATA, r);
    }
    else
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    // Replaces just the word in the request line; whether a body is sent was settled above. A PUT
    // with a body thus runs as a POST that says PUT.
    curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, r->verb.c_str());
    curl_multi_add_handle(r->multi, e);

    /* connected (and the tunnel and TLS made); with a body, the headers are written */
    auto connected = [r] {
        if (r->uploadSize)
            return r->readCalled;
        // Each of these times is 0 until its phase is finished. A secure request is connected only
        // when the TLS handshake is done as well.
        curl_off_t connect = 0, appConnect = 0;
        curl_easy_getinfo(r->easy, CURLINFO_CONNECT_TIME_T, &connect);
        curl_easy_getinfo(r->easy, CURLINFO_APPCONNECT_TIME_T, &appConnect);
        return (connect > 0 && (!r->secure || appConnect > 0)) || r->headersDone;
    };
    /* the connect time-out is curl's; this bounds what follows it */
    int stall = r->timeouts.connect > 0 ? r->timeouts.connect + std::max(r->timeouts.send, 0) : 0;
    // With the default time-outs the stall limit is 60000 + 30000 = 90000 ms. A connect time-out
    // of 0 gives no limit here.
    if (!drive(*r, connected, stall, 0))
        return FALSE;
    return TRUE;
}

// Adds body bytes after WinHttpSendRequest and runs the transfer until curl has taken them all or
// the server has answered.
BOOL WinHttpWriteData(HINTERNET request, const void* buffer, DWORD length, DWORD* written)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    if (!r->easy || (!buffer && length))
    {
        SetLastError(r->easy ? ERROR_INVALID_PARAMETER : ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    size_t room = r->uploadSize > r->upload.size() ? r->uploadSize - r->upload.size() : 0;
    // Takes no more than the announced size leaves open: with 10 announced and 8 given, an offer
    // of 5 stores 2 and reports 2.
    size_t n = std::min<size_t>(length, room);
    r->upload.append(static_cast<const char*>(buffer), n);
    if (written)
        *written = static_cast<DWORD>(n);
    if (r->readPaused)
    {
        // Cleared before the resume, because curl may run callbacks inside curl_easy_pause, and
        // onRead may set it again.
        r->readPaused = false;
        curl_easy_pause(r->easy, CURLPAUSE_CONT);
    }
    size_t target = r->upload.size();
    // A server may answer before it has read the whole body, so finished headers end the wait too.
    return drive(*r, [r, target] { return r->uploadSent >= target || r->headersDone; }, r->timeouts.send, 0)
               ? TRUE
               : FALSE;
}

// The receive time-out bounds a silence, the headers deadline the whole wait. All announced body
// bytes should be written first: with some missing the upload stays paused, and the server may go
// on waiting for them.
BOOL WinHttpReceiveResponse(HINTERNET request, void* /*reserved*/)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    if (!r->easy)
    {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    return drive(*r, [r] { return r->headersDone; }, r->timeouts.receive, r->headersDeadlineMs) ? TRUE : FALSE;
}

// Answers two questions, the status code and the content length, both as text; any other gives
// header not found.
BOOL WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, const wchar_t* /*name*/, void* buffer,
                         DWORD* bufferLength, DWORD* /*index*/)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    if (!bufferLength)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!r->headersDone)
    {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    std::string value;
    if (infoLevel == WINHTTP_QUERY_STATUS_CODE)
        value = r->statusCode;
    else if (infoLevel == WINHTTP_QUERY_CONTENT_LENGTH && !r->contentLength.empty())
        value = r->contentLength;
    else
    {
        SetLastError(ERROR_WINHTTP_HEADER_NOT_FOUND);
        return FALSE;
    }
    std::wstring wide = hostUtil::fromUtf8(value);
    // Sizes are in bytes. With a wchar_t of 4 bytes, "200" needs 16 with its terminator, and
    // success reports 12 without it.
    DWORD        needed = static_cast<DWORD>((wide.size() + 1) * sizeof(wchar_t));
    if (!buffer || *bufferLength < needed)
    {
        *bufferLength = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, wide.c_str(), needed);
    *bufferLength = needed - sizeof(wchar_t);
    return TRUE;
}

// Waits until some body bytes are there or the transfer has ended well. Success with 0 bytes
// available therefore marks the end of the body.
BOOL WinHttpQueryDataAvailable(HINTERNET request, DWORD* available)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    if (!r->headersDone)
    {
        SetLastError(ERROR_WINHTTP_INCORRECT_HANDLE_STATE);
        return FALSE;
    }
    bool ok = drive(*r, [r] { return r->pendingOffset < r->pending.size() || (r->done && r->result == CURLE_OK); },
                    r->timeouts.receive, 0);
    if (!ok)
        return FALSE;
    // Capped so that the size fits the 32-bit result; the rest is reported by later calls.
    if (available)
        *available = static_cast<DWORD>(std::min<size_t>(r->pending.size() - r->pendingOffset, 0x7FFFFFFF));
    return TRUE;
}

BOOL WinHttpReadData(HINTERNET request, void* buffer, DWORD toRead, DWORD* read)
{
    auto* r = handleAs<Request>(request, Kind::request);
    if (!r)
        return FALSE;
    if (!buffer && toRead)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (r->pendingOffset == r->pending.size() && !r->done && r->headersDone &&
        !WinHttpQueryDataAvailable(request, nullptr))
        return FALSE;
    // Gives what is waiting and does not wait to fill the buffer: with 3 bytes there and 10 asked
    // for, 3 are copied.
    size_t n = std::min<size_t>(toRead, r->pending.size() - r->pendingOffset);
    std::memcpy(buffer, r->pending.data() + r->pendingOffset, n);
    // Moving the offset avoids shifting the bytes that are left; onBody empties the buffer once
    // all are read.
    r->pendingOffset += n;
    if (read)
        *read = static_cast<DWORD>(n);
    return TRUE;
}

BOOL WinHttpCloseHandle(HINTERNET handle)
{
    HttpHandle* h = static_cast<HttpHandle*>(handle);
    {
        std::lock_guard<std::mutex> guard(gHandlesLock);
        // Erasing under the lock lets just one of two closing calls succeed, and new lookups fail
        // from here on.
        if (!handle || !gHandles.erase(h))
        {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    // Deleted outside the lock, so shutting down a request's connection does not hold up calls on
    // other handles. Connections and requests made from this handle stay open and need their own
    // close.
    delete h;
    return TRUE;
}

// Builds the settings from the proxy variables of the environment, in the list form that proxyFor
// reads. With the same proxy for both schemes the list is plain "host:port"; with only one set,
// the scheme prefix leaves the other without a proxy.
BOOL WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config)
{
    if (!config)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *config = {};
    std::string http = proxyHostPort(environment("http_proxy", "HTTP_PROXY"));
    std::string https = proxyHostPort(environment("https_proxy", "HTTPS_PROXY"));
    std::string list;
    if (!http.empty() && !https.empty() && http != https)
        list = "http=" + http + ";https=" + https;
    else if (!http.empty() && https.empty())
        list = "http=" + http;
    else if (http.empty() && !https.empty())
        list = "https=" + https;
    else
        list = http;
    if (!list.empty())
    {
        // The caller owns both strings and frees them with GlobalFree. The bypass list is filled
        // in only when there is a proxy.
        config->lpszProxy = globalCopy(hostUtil::fromUtf8(list));
        std::string bypass = environment("no_proxy", "NO_PROXY");
        // Turns the commas of the environment into the semicolons of Windows; WinHttpSendRequest
        // turns them back for curl.
        std::replace(bypass.begin(), bypass.end(), ',', ';');
        if (!bypass.empty())
            config->lpszProxyBypass = globalCopy(hostUtil::fromUtf8(bypass));
    }
    return TRUE;
}

// There is no automatic proxy discovery: even a valid call fails, and the caller has to fall back
// on other proxy settings.
BOOL WinHttpGetProxyForUrl(HINTERNET session, const wchar_t* url, WINHTTP_AUTOPROXY_OPTIONS* options,
                           WINHTTP_PROXY_INFO* info)
{
    if (!handleAs<Session>(session, Kind::session))
        return FALSE;
    if (!url || !options || !info)
    {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    SetLastError(ERROR_WINHTTP_AUTODETECTION_FAILED);
    return FALSE;
}

// The counterpart of globalCopy, so it must go on using free. Null is the Windows result for
// success.
void* GlobalFree(void* memory)
{
    std::free(memory);
    return nullptr;
}

// Returns the value before the exchange, while InterlockedIncrement returns the value after the
// addition.
LONG InterlockedExchange(volatile LONG* target, LONG value)
{
    return __atomic_exchange_n(target, value, __ATOMIC_SEQ_CST);
}

LONG InterlockedIncrement(volatile LONG* target)
{
    return __atomic_add_fetch(target, 1, __ATOMIC_SEQ_CST);
}

namespace hostTesting {

// Read at each send, so it applies from the next one. It takes the place of curl's default
// certificate file, and an empty name restores that default.
void setHttpTestCa(const std::string& pemFile)
{
    std::lock_guard<std::mutex> guard(gTestLock);
    gTestCa = pemFile;
}

// Counts sends that were started, including those that failed later. The count is not reset, so a
// test has to compare two readings.
unsigned httpSendCount()
{
    return gSendCount;
}

} // namespace hostTesting
