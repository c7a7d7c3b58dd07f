/* WinHTTP over libcurl: one synchronous request at a time per request handle. The request
   goes out at WinHttpSendRequest (connection made; a body announced by a "Content-Length"
   header is written with WinHttpWriteData), the headers arrive at WinHttpReceiveResponse,
   the body in pieces through WinHttpQueryDataAvailable and WinHttpReadData. TLS
   certificates and host names are always checked (tests add a CA with
   hostTesting::setHttpTestCa); the security flags are refused. A "Proxy-Authorization"
   header goes to the proxy only (on the CONNECT of an HTTPS request too), never to the
   origin server, and is dropped when no proxy is used. */
#pragma once
#include "winBase.h"

typedef void*          HINTERNET;
typedef unsigned short INTERNET_PORT;
typedef int            INTERNET_SCHEME;

#define INTERNET_SCHEME_HTTP  1
#define INTERNET_SCHEME_HTTPS 2
#define INTERNET_DEFAULT_PORT 0

#define WINHTTP_ACCESS_TYPE_DEFAULT_PROXY 0
#define WINHTTP_ACCESS_TYPE_NO_PROXY      1
#define WINHTTP_ACCESS_TYPE_NAMED_PROXY   3
#define WINHTTP_NO_PROXY_NAME             nullptr
#define WINHTTP_NO_PROXY_BYPASS           nullptr
#define WINHTTP_NO_REFERER                nullptr
#define WINHTTP_DEFAULT_ACCEPT_TYPES      nullptr
#define WINHTTP_NO_ADDITIONAL_HEADERS     nullptr
#define WINHTTP_NO_REQUEST_DATA           nullptr
#define WINHTTP_NO_HEADER_INDEX           nullptr
#define WINHTTP_HEADER_NAME_BY_INDEX      nullptr
#define WINHTTP_FLAG_SECURE               0x00800000

#define WINHTTP_ADDREQ_FLAG_ADD                     0x20000000
#define WINHTTP_ADDREQ_FLAG_REPLACE                 0x80000000
#define WINHTTP_ADDREQ_FLAG_COALESCE_WITH_SEMICOLON 0x01000000

#define WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT 7   /* whole headers, milliseconds */
#define WINHTTP_OPTION_SECURITY_FLAGS           31
#define WINHTTP_OPTION_PROXY                    38
#define WINHTTP_OPTION_DISABLE_FEATURE          63
#define WINHTTP_DISABLE_REDIRECTS               0x00000002

#define SECURITY_FLAG_IGNORE_UNKNOWN_CA        0x00000100
#define SECURITY_FLAG_IGNORE_CERT_DATE_INVALID 0x00002000
#define SECURITY_FLAG_IGNORE_CERT_CN_INVALID   0x00001000

#define WINHTTP_QUERY_CONTENT_LENGTH 5
#define WINHTTP_QUERY_STATUS_CODE    19

#define WINHTTP_AUTOPROXY_AUTO_DETECT     0x00000001
#define WINHTTP_AUTOPROXY_CONFIG_URL      0x00000002
#define WINHTTP_AUTO_DETECT_TYPE_DHCP     0x00000001
#define WINHTTP_AUTO_DETECT_TYPE_DNS_A    0x00000002

#define ERROR_WINHTTP_TIMEOUT                 12002
#define ERROR_WINHTTP_INVALID_URL             12005
#define ERROR_WINHTTP_UNRECOGNIZED_SCHEME     12006
#define ERROR_WINHTTP_NAME_NOT_RESOLVED       12007
#define ERROR_WINHTTP_INVALID_OPTION          12009
#define ERROR_WINHTTP_OPERATION_CANCELLED     12017
#define ERROR_WINHTTP_INCORRECT_HANDLE_STATE  12019
#define ERROR_WINHTTP_CANNOT_CONNECT          12029
#define ERROR_WINHTTP_CONNECTION_ERROR        12030
#define ERROR_WINHTTP_HEADER_NOT_FOUND        12150
#define ERROR_WINHTTP_INVALID_SERVER_RESPONSE 12152
#define ERROR_WINHTTP_AUTODETECTION_FAILED    12180
#define ERROR_WINHTTP_SECURE_FAILURE          12175

struct URL_COMPONENTS
{
    DWORD           dwStructSize;
    wchar_t*        lpszScheme;
    DWORD           dwSchemeLength;
    INTERNET_SCHEME nScheme;
    wchar_t*        lpszHostName;
    DWORD           dwHostNameLength;
    INTERNET_PORT   nPort;
    wchar_t*        lpszUserName;
    DWORD           dwUserNameLength;
    wchar_t*        lpszPassword;
    DWORD           dwPasswordLength;
    wchar_t*        lpszUrlPath;
    DWORD           dwUrlPathLength;
    wchar_t*        lpszExtraInfo;
    DWORD           dwExtraInfoLength;
};

struct WINHTTP_PROXY_INFO
{
    DWORD    dwAccessType;
    wchar_t* lpszProxy;
    wchar_t* lpszProxyBypass;
};

struct WINHTTP_CURRENT_USER_IE_PROXY_CONFIG
{
    BOOL     fAutoDetect;
    wchar_t* lpszAutoConfigUrl;
    wchar_t* lpszProxy;
    wchar_t* lpszProxyBypass;
};

struct WINHTTP_AUTOPROXY_OPTIONS
{
    DWORD          dwFlags;
    DWORD          dwAutoDetectFlags;
    const wchar_t* lpszAutoConfigUrl;
    void*          lpvReserved;
    DWORD          dwReserved;
    BOOL           fAutoLogonIfChallenged;
};

HINTERNET WinHttpOpen(const wchar_t* agent, DWORD accessType, const wchar_t* proxyName, const wchar_t* proxyBypass,
                      DWORD flags);
/* resolve, connect, send, receive in milliseconds; 0: no limit. Send and receive bound a
   stall (no byte moving), not the whole transfer. */
BOOL      WinHttpSetTimeouts(HINTERNET handle, int resolveMs, int connectMs, int sendMs, int receiveMs);
/* Components with a buffer (pointer and length in characters) are copied with their
   terminator; ERROR_INSUFFICIENT_BUFFER when one does not fit, ERROR_WINHTTP_INVALID_URL
   or ERROR_WINHTTP_UNRECOGNIZED_SCHEME for a URL that is not http:// or https://. */
BOOL      WinHttpCrackUrl(const wchar_t* url, DWORD urlLength, DWORD flags, URL_COMPONENTS* components);
HINTERNET WinHttpConnect(HINTERNET session, const wchar_t* server, INTERNET_PORT port, DWORD reserved);
HINTERNET WinHttpOpenRequest(HINTERNET connection, const wchar_t* verb, const wchar_t* objectName,
                             const wchar_t* version, const wchar_t* referrer, const wchar_t** acceptTypes,
                             DWORD flags);
BOOL      WinHttpSetOption(HINTERNET handle, DWORD option, void* buffer, DWORD bufferLength);
/* length (DWORD)-1: up to the terminator. */
BOOL      WinHttpAddRequestHeaders(HINTERNET request, const wchar_t* headers, DWORD length, DWORD modifiers);
BOOL      WinHttpSendRequest(HINTERNET request, const wchar_t* headers, DWORD headersLength, void* optional,
                             DWORD optionalLength, DWORD totalLength, uintptr_t context);
BOOL      WinHttpWriteData(HINTERNET request, const void* buffer, DWORD length, DWORD* written);
BOOL      WinHttpReceiveResponse(HINTERNET request, void* reserved);
/* WINHTTP_QUERY_STATUS_CODE or WINHTTP_QUERY_CONTENT_LENGTH as text; a null buffer or a
   short one gives ERROR_INSUFFICIENT_BUFFER with the bytes needed in *bufferLength. */
BOOL      WinHttpQueryHeaders(HINTERNET request, DWORD infoLevel, const wchar_t* name, void* buffer,
                              DWORD* bufferLength, DWORD* index);
/* Waits (at most the receive time-out) until bytes are ready; 0 at the end of the body.
   Fails (ERROR_WINHTTP_CONNECTION_ERROR, ERROR_WINHTTP_TIMEOUT) when the body ends early. */
BOOL      WinHttpQueryDataAvailable(HINTERNET request, DWORD* available);
BOOL      WinHttpReadData(HINTERNET request, void* buffer, DWORD toRead, DWORD* read);
BOOL      WinHttpCloseHandle(HINTERNET handle);
/* The environment's proxy (https_proxy, http_proxy, no_proxy, in either case); no
   automatic configuration. Strings are freed with GlobalFree. */
BOOL      WinHttpGetIEProxyConfigForCurrentUser(WINHTTP_CURRENT_USER_IE_PROXY_CONFIG* config);
/* Automatic proxy discovery does not exist here: ERROR_WINHTTP_AUTODETECTION_FAILED. */
BOOL      WinHttpGetProxyForUrl(HINTERNET session, const wchar_t* url, WINHTTP_AUTOPROXY_OPTIONS* options,
                                WINHTTP_PROXY_INFO* info);

/* Memory handed out by the system (the proxy strings above). */
void*     GlobalFree(void* memory);

/* Interlocked operations on a 32-bit value: the value before (exchange) or after (increment). */
LONG      InterlockedExchange(volatile LONG* target, LONG value);
LONG      InterlockedIncrement(volatile LONG* target);
