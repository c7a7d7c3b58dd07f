/* One HTTP request over WinHTTP: a URL, optional extra headers, a request body and a named
   proxy; a failed send is tried up to three times, with the proxy of the user's Internet
   options as fallback. The status and the body are kept; the body can be saved to a file.
   One object per request, used by one thread. */
#pragma once
#include <string>
#include "winHttp.h"

class HttpClient
{
public:
    explicit HttpClient(const std::wstring& url);
    ~HttpClient();
    HttpClient(const HttpClient&)            = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /* Replaces the request body with a copy; false for a null pointer or no memory. */
    bool setBody(const void* bytes, unsigned length);
    /* "\r\n"-separated headers with a trailing "\r\n". */
    bool setExtraHeaders(const std::wstring& text);
    /* Named proxy "host:port"; empty: none. */
    bool setProxy(const std::wstring& hostPort);
    /* Every request ends: deadlineMs bounds the whole request (0: no bound), maxBodyBytes
       the response body (0: no bound); a request past either fails. */
    void setLimits(unsigned deadlineMs, unsigned maxBodyBytes);

    /* "GET" or "POST" in any case. True with an empty statusCode when no connection or
       request could be made; false when no attempt got a whole response. */
    bool send(const std::wstring& verb, bool disableRedirects);

    std::wstring statusCode() const { return m_statusCode; }
    /* False (and no file) for an empty body or a file that cannot be written. */
    bool saveBodyToFile(const std::wstring& path) const;

    DWORD                errorCode() const { return m_errorCode; }
    const unsigned char* body() const { return m_body; }
    unsigned             bodyLength() const { return m_bodyLength; }
    const std::wstring&  host() const { return m_host; }

    enum : unsigned
    {
        DEFAULT_DEADLINE_MS = 300000,          /* five minutes for one request */
        DEFAULT_MAX_BODY    = 512u << 20,      /* discipline archives stay far below */
    };

private:
    bool readBody(HINTERNET request, unsigned long long startMs, bool& noMemory);
    void useInternetOptionsProxy(HINTERNET session, HINTERNET request);

    HINTERNET      m_session = nullptr;
    /* TLS certificates are always checked: the stand-in has no way to turn that off */
    const bool     m_requireValidCertificate = true;
    std::wstring   m_url;
    std::wstring   m_host;
    std::wstring   m_statusCode;
    unsigned char* m_body              = nullptr;
    unsigned       m_bodyLength        = 0;
    unsigned char* m_requestBody       = nullptr;
    unsigned       m_requestBodyLength = 0;
    std::wstring   m_extraHeaders;
    std::wstring   m_proxy;
    DWORD          m_errorCode = 0;
    std::wstring   m_userAgent = L"WinHttpClient";
    int            m_resolveTimeout = 0, m_connectTimeout = 10000, m_sendTimeout = 10000, m_receiveTimeout = 10000;
    unsigned       m_deadlineMs   = DEFAULT_DEADLINE_MS;
    unsigned       m_maxBodyBytes = DEFAULT_MAX_BODY;
};
