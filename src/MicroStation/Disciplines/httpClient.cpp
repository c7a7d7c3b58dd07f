/*
 * Performs an HTTP request through WinHTTP and keeps the response body in memory until it is
 * saved. The setters only store the request's parts and limits; send opens the session, makes up
 * to three attempts and takes the status and, through readBody, the body, which saveBodyToFile
 * then writes out. Failures inside WinHTTP leave their reason in m_errorCode. A true from send
 * does not mean a good status: the caller has to check the status code, which may be empty.
 */
#include "httpClient.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include "winCrt.h"

namespace {

/* the buffers that pass a proxy or bypass list to WinHTTP */
const size_t PROXY_TEXT_MAX = 259;
const unsigned BODY_START_SIZE = 10240;

// Steady clock: a change of the system time cannot stretch or cut a deadline. Only differences
// between two values mean anything.
unsigned long long nowMs()
{
    return static_cast<unsigned long long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

bool equalNoCase(const std::wstring& a, const wchar_t* b)
{
    // Comparing the lengths first keeps the index inside both texts.
    size_t n = std::wcslen(b);
    if (a.size() != n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::towupper(a[i]) != std::towupper(b[i]))
            return false;
    return true;
}

/* A named proxy on the request; false (nothing set) for a text the buffers cannot hold. */
bool setNamedProxy(HINTERNET request, const wchar_t* proxy, const wchar_t* bypass)
{
    if (std::wcslen(proxy) > PROXY_TEXT_MAX || (bypass && std::wcslen(bypass) > PROXY_TEXT_MAX))
        return false;
    wchar_t proxyText[PROXY_TEXT_MAX + 1];
    wchar_t bypassText[PROXY_TEXT_MAX + 1] = L"";
    std::wcscpy(proxyText, proxy);
    if (bypass)
        std::wcscpy(bypassText, bypass);
    // The structure takes writable strings, hence the copies. A missing bypass list is passed as
    // null, not as an empty text.
    WINHTTP_PROXY_INFO info = {WINHTTP_ACCESS_TYPE_NAMED_PROXY, proxyText, bypass ? bypassText : nullptr};
    return WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info) != FALSE;
}

} // namespace

HttpClient::HttpClient(const std::wstring& url) : m_url(url) {}

// Only the session is left to close: send closes its request and connection handles itself.
HttpClient::~HttpClient()
{
    std::free(m_body);
    std::free(m_requestBody);
    if (m_session)
        WinHttpCloseHandle(m_session);
}

// Takes a copy, so the caller's buffer may go away after the call. A length of 0 still allocates
// one byte, as malloc(0) may give null and look like a failure. The former body is freed only once
// the copy exists.
bool HttpClient::setBody(const void* bytes, unsigned length)
{
    if (!bytes)
        return false;
    auto* copy = static_cast<unsigned char*>(std::malloc(length ? length : 1));
    if (!copy)
        return false;
    std::memcpy(copy, bytes, length);
    std::free(m_requestBody);
    m_requestBody = copy;
    m_requestBodyLength = length;
    return true;
}

bool HttpClient::setExtraHeaders(const std::wstring& text)
{
    m_extraHeaders = text;
    return true;
}

bool HttpClient::setProxy(const std::wstring& hostPort)
{
    m_proxy = hostPort;
    return true;
}

// Zero switches a limit off, though readBody still refuses a body above 0x7FFFFFFF bytes. The
// deadline covers a whole send, with all its attempts.
void HttpClient::setLimits(unsigned deadlineMs, unsigned maxBodyBytes)
{
    m_deadlineMs = deadlineMs;
    m_maxBodyBytes = maxBodyBytes;
}

// Fallback after a failed send: puts the current user's Internet Options proxy on the request for
// the next attempt. A configuration script takes precedence over a named proxy. If m_proxy is set,
// send puts it on the request again at the next attempt, so it replaces the choice made here.
void HttpClient::useInternetOptionsProxy(HINTERNET session, HINTERNET request)
{
    WINHTTP_CURRENT_USER_IE_PROXY_CONFIG config = {};
    if (!WinHttpGetIEProxyConfigForCurrentUser(&config))
    {
        m_errorCode = GetLastError();
        return;
    }
    if (config.lpszAutoConfigUrl)
    {
        WINHTTP_AUTOPROXY_OPTIONS options = {};
        options.dwFlags = WINHTTP_AUTOPROXY_AUTO_DETECT | WINHTTP_AUTOPROXY_CONFIG_URL;
        options.dwAutoDetectFlags = WINHTTP_AUTO_DETECT_TYPE_DHCP;
        options.lpszAutoConfigUrl = config.lpszAutoConfigUrl;
        options.fAutoLogonIfChallenged = TRUE;
        WINHTTP_PROXY_INFO info = {};
        if (WinHttpGetProxyForUrl(session, m_url.c_str(), &options, &info))
        {
            if (!WinHttpSetOption(request, WINHTTP_OPTION_PROXY, &info, sizeof info))
                m_errorCode = GetLastError();
            GlobalFree(info.lpszProxy);
            GlobalFree(info.lpszProxyBypass);
        }
        else
            m_errorCode = GetLastError();
    }
    else if (config.lpszProxy && !setNamedProxy(request, config.lpszProxy, config.lpszProxyBypass))
        m_errorCode = GetLastError();
    // WinHTTP leaves these strings to the caller to free. Those it did not set are null from the
    // initialisation, which GlobalFree accepts.
    GlobalFree(config.lpszAutoConfigUrl);
    GlobalFree(config.lpszProxy);
    GlobalFree(config.lpszProxyBypass);
}

/* The whole body, or false: a body cut short, one past the size cap or the deadline is never
   taken for a good one. */
bool HttpClient::readBody(HINTERNET request, unsigned long long startMs, bool& noMemory)
{
    // The body of an earlier send goes first, so a failure cannot leave it behind as the new one.
    std::free(m_body);
    m_body = nullptr;
    m_bodyLength = 0;
    unsigned capacity = BODY_START_SIZE;
    m_body = static_cast<unsigned char*>(std::calloc(capacity, 1));
    if (!m_body)
    {
        noMemory = true;
        return false;
    }
    for (;;)
    {
        // Looked at only between chunks, so a call that is waiting for data can overrun the
        // deadline by up to its own timeout.
        if (m_deadlineMs && nowMs() - startMs >= m_deadlineMs)
        {
            m_errorCode = ERROR_WINHTTP_TIMEOUT;
            return false;
        }
        DWORD ready = 0;
        if (!WinHttpQueryDataAvailable(request, &ready))
        {
            m_errorCode = GetLastError();
            return false;
        }
        // Zero bytes available marks the end of the body.
        if (ready == 0)
            break;
        // Added in 64 bits so the sum cannot wrap, and checked before the chunk is allocated. The
        // fixed upper limit also keeps ready + 1 and the unsigned body length in range.
        unsigned long long total = static_cast<unsigned long long>(m_bodyLength) + ready;
        if ((m_maxBodyBytes && total > m_maxBodyBytes) || total > 0x7FFFFFFFu)
        {
            m_errorCode = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        auto* chunk = static_cast<unsigned char*>(std::calloc(ready + 1, 1));
        if (!chunk)
        {
            noMemory = true;
            return false;
        }
        // Fewer bytes than announced may arrive, so only read, not ready, counts below.
        DWORD read = 0;
        if (!WinHttpReadData(request, chunk, ready, &read))
        {
            m_errorCode = GetLastError();
            std::free(chunk);
            return false;
        }
        // Doubles until the data fits: with 10240 bytes of room and 25000 needed, it grows to
        // 20480 and then 40960.
        if (m_bodyLength + read > capacity)
        {
            unsigned long long grown = capacity;
            while (grown < m_bodyLength + read)
                grown *= 2;
            auto* bigger = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(grown), 1));
            if (!bigger)
            {
                std::free(chunk);
                noMemory = true;
                return false;
            }
            std::memcpy(bigger, m_body, m_bodyLength);
            std::free(m_body);
            m_body = bigger;
            capacity = static_cast<unsigned>(grown);
        }
        std::memcpy(m_body + m_bodyLength, chunk, read);
        m_bodyLength += read;
        std::free(chunk);
    }
    /* a connection that closed early without the transport noticing */
    wchar_t lengthText[32];
    DWORD   size = sizeof lengthText;
    // A response without a Content-Length header skips this check. With one, the counts must
    // agree: 5000 announced and 4096 received is a failure.
    if (WinHttpQueryHeaders(request, WINHTTP_QUERY_CONTENT_LENGTH, nullptr, lengthText, &size, nullptr) &&
        std::wcstoull(lengthText, nullptr, 10) != m_bodyLength)
    {
        m_errorCode = ERROR_WINHTTP_CONNECTION_ERROR;
        return false;
    }
    return true;
}

// False means bad arguments, no session or no whole body. True means that a response arrived
// whole, whatever its status, or that the URL could not be split or the request not opened, which
// leaves the status empty.
bool HttpClient::send(const std::wstring& verbText, bool disableRedirects)
{
    if (m_url.empty())
    {
        m_errorCode = ERROR_PATH_NOT_FOUND;
        return false;
    }
    const wchar_t* verb = equalNoCase(verbText, L"GET") ? L"GET" : equalNoCase(verbText, L"POST") ? L"POST" : nullptr;
    if (!verb)
    {
        m_errorCode = ERROR_INVALID_PARAMETER;
        return false;
    }
    /* a proxy text cut to the buffer would send the request somewhere else */
    if (m_proxy.size() > PROXY_TEXT_MAX)
    {
        m_errorCode = ERROR_INVALID_PARAMETER;
        return false;
    }
    unsigned long long startMs = nowMs();
    // The session is kept for later sends and closed by the destructor.
    if (!m_session)
    {
        m_session = WinHttpOpen(m_userAgent.c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
        if (!m_session)
        {
            m_errorCode = GetLastError();
            return false;
        }
    }
    if (!WinHttpSetTimeouts(m_session, m_resolveTimeout, m_connectTimeout, m_sendTimeout, m_receiveTimeout))
        m_errorCode = GetLastError();

    m_statusCode.clear();
    // Room for 259 and 1299 characters and a terminator; a URL whose host or path is longer makes
    // WinHttpCrackUrl fail.
    wchar_t        hostName[260];
    wchar_t        urlPath[1300];
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    // A null pointer with a non-zero length asks for the scheme's place in m_url instead of a
    // copy; host and path are copied into the buffers above.
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    parts.lpszHostName = hostName;
    parts.dwHostNameLength = 260;
    parts.lpszUrlPath = urlPath;
    parts.dwUrlPathLength = 1300;
    if (!WinHttpCrackUrl(m_url.c_str(), static_cast<DWORD>(m_url.size()), 0, &parts))
    {
        m_errorCode = GetLastError();
        return true;   /* no response: the caller goes by the empty status */
    }
    m_host = hostName;
    bool      secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    HINTERNET connection = WinHttpConnect(m_session, hostName, parts.nPort, 0);
    HINTERNET request = connection ? WinHttpOpenRequest(connection, verb, urlPath, nullptr, WINHTTP_NO_REFERER,
                                                        WINHTTP_DEFAULT_ACCEPT_TYPES, secure ? WINHTTP_FLAG_SECURE : 0)
                                   : nullptr;
    if (!request)
    {
        m_errorCode = GetLastError();
        if (connection)
            WinHttpCloseHandle(connection);
        return true;
    }
    /* certificate errors are never ignored (m_requireValidCertificate): no security flags */

    bool succeeded = false, noMemory = false;
    // Another attempt follows only when sending or receiving the response fails; a passed deadline
    // or a broken body ends the loop.
    for (int attempt = 0; attempt < 3 && !succeeded && !noMemory; ++attempt)
    {
        if (m_deadlineMs && nowMs() - startMs >= m_deadlineMs)
        {
            m_errorCode = ERROR_WINHTTP_TIMEOUT;
            break;
        }
        /* the headers stay on the request: added again they would be coalesced twice */
        if (attempt == 0 && !m_extraHeaders.empty() &&
            !WinHttpAddRequestHeaders(request, m_extraHeaders.c_str(), static_cast<DWORD>(m_extraHeaders.size()),
                                      WINHTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON))
            m_errorCode = GetLastError();
        if (!m_proxy.empty() && !setNamedProxy(request, m_proxy.c_str(), nullptr))
            m_errorCode = GetLastError();
        if (disableRedirects)
        {
            DWORD feature = WINHTTP_DISABLE_REDIRECTS;
            if (!WinHttpSetOption(request, WINHTTP_OPTION_DISABLE_FEATURE, &feature, sizeof feature))
                m_errorCode = GetLastError();
        }
        if (m_deadlineMs)
        {
            /* the headers too must come within what is left of the deadline */
            DWORD left = static_cast<DWORD>(m_deadlineMs - (nowMs() - startMs));
            // With a deadline of 15000 ms and 4000 ms already spent on an earlier attempt, left is
            // 11000.
            WinHttpSetOption(request, WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &left, sizeof left);
        }
        if (!WinHttpSendRequest(request, WINHTTP_NO_ADDITIONAL_HEADERS, 0, WINHTTP_NO_REQUEST_DATA, 0, 0, 0))
        {
            m_errorCode = GetLastError();
            // The same request handle is used again, so the proxy set here applies to the next
            // attempt.
            useInternetOptionsProxy(m_session, request);
            continue;
        }
        if (m_requestBody)
        {
            DWORD written = 0;
            if (!WinHttpWriteData(request, m_requestBody, m_requestBodyLength, &written))
                m_errorCode = GetLastError();
        }
        if (!WinHttpReceiveResponse(request, nullptr))
        {
            m_errorCode = GetLastError();
            continue;
        }
        DWORD size = 0;
        // Asked first without a buffer, only to learn the size, which comes back in bytes; the
        // expected outcome is ERROR_INSUFFICIENT_BUFFER.
        WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE, WINHTTP_HEADER_NAME_BY_INDEX, nullptr, &size,
                            WINHTTP_NO_HEADER_INDEX);
        if (GetLastError() == ERROR_INSUFFICIENT_BUFFER && size)
        {
            // "200" with its terminator takes 8 bytes, so 5 characters are reserved; assigning
            // through c_str() drops the surplus zeros.
            std::wstring status(size / sizeof(wchar_t) + 1, L'\0');
            if (WinHttpQueryHeaders(request, WINHTTP_QUERY_STATUS_CODE, WINHTTP_HEADER_NAME_BY_INDEX, &status[0],
                                    &size, WINHTTP_NO_HEADER_INDEX))
                m_statusCode = status.c_str();
            else
                m_errorCode = GetLastError();
        }
        // The status code read above stays set, but send returns false.
        if (!readBody(request, startMs, noMemory))
        {
            /* a body that did not arrive whole is no body */
            std::free(m_body);
            m_body = nullptr;
            m_bodyLength = 0;
            break;
        }
        succeeded = true;
    }
    WinHttpCloseHandle(request);
    WinHttpCloseHandle(connection);
    return succeeded && !noMemory;
}

// An empty body is refused, so it cannot replace an existing file with an empty one.
bool HttpClient::saveBodyToFile(const std::wstring& path) const
{
    if (!m_body || m_bodyLength == 0 || path.empty())
        return false;
    /* written beside the target and renamed over it: an old copy stays whole until then */
    std::wstring temporary = path + L".part";
    FILE*        file = _wfopen(temporary.c_str(), L"wb");
    if (!file)
        return false;
    bool written = std::fwrite(m_body, 1, m_bodyLength, file) == m_bodyLength;
    // fclose writes out what is still buffered, so its result counts too. It stands first in the
    // expression so that the file is closed even after a failed write, before it is renamed or
    // removed.
    written = std::fclose(file) == 0 && written;
    if (!written || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING))
    {
        _wremove(temporary.c_str());
        return false;
    }
    return true;
}
