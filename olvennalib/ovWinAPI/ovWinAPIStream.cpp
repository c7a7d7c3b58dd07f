/* Streams over the Windows C runtime's files, with their own good, end and failed state. */
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "mdlCnv.h"
#include "winCrt.h"
#include "ovWinAPIStream.h"

#include "ovWinAPI.h"

/* Wide characters are converted here, byte by byte, so that the file stays a byte stream. */
struct OVWINAPI_STREAM
{
    FILE*     file;
    bool      atEnd = false;    /* a read reached the end of the file */
    bool      failed = false;   /* stays failed: reads give nothing */
    long      pushedBack = -1;  /* the character a full line buffer could not take */
    mbstate_t readState{};
    bool      append = false;   /* every write goes to the end, wherever reading stands */
    bool      crlf = false;     /* a text stream the runtime hands over untranslated */
};

/* The C library's mode for a mode text: the two-character forms first, then the letters. */
static bool cMode(const std::wstring& mode, std::wstring& out)
{
    if (mode.find(L"r+") != std::wstring::npos)
        out = L"r+";
    else if (mode.find(L"w+") != std::wstring::npos)
        out = L"w+";
    else if (mode.find(L"a+") != std::wstring::npos)
        out = L"a+";
    else
    {
        bool r = mode.find(L'r') != std::wstring::npos, w = mode.find(L'w') != std::wstring::npos,
             a = mode.find(L'a') != std::wstring::npos;
        if (w)
            out = r ? L"w+" : L"w";
        else if (a)
            out = r ? L"a+" : L"a";
        else if (r)
            out = L"r";
        else
            return false;
    }
    out += mode.find(L'b') != std::wstring::npos ? L"b" : L"t";
    return true;
}

static int openStream(OVWINAPI_HANDLE* handle, const wchar_t* name, const wchar_t* mode)
{
    std::wstring m;
    if (!handle || !name || !mode || !cMode(mode, m))
        return OVWINAPI_ERROR;
    FILE* file = _wfopen(name, m.c_str());
    if (!file)
        return OVWINAPI_ERROR;
    *handle = new OVWINAPI_STREAM{file};
    (*handle)->append = m[0] == L'a';
    // the runtime translates line ends only for text opened to read alone
    (*handle)->crlf = m.size() == 3 && m[1] == L'+' && m[2] == L't';
    return 0;
}

static std::wstring widen(const char* text)
{
    size_t n = std::strlen(text) + 1;
    std::wstring out(n, L'\0');
    int written = mdlCnv_convertMultibyteToUnicode(text, -1, out.data(), static_cast<int>(n));
    out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return out;
}

extern "C" int ovWinAPI_fopen(OVWINAPI_HANDLE* handle, const char* name, const char* mode)
{
    if (!name || !mode)
        return OVWINAPI_ERROR;
    return openStream(handle, widen(name).c_str(), widen(mode).c_str());
}

extern "C" int ovWinAPI_wfopen(OVWINAPI_HANDLE* handle, const wchar_t* name, const wchar_t* mode)
{
    return openStream(handle, name, mode);
}

extern "C" int ovWinAPI_fclose(OVWINAPI_HANDLE* handle)
{
    if (handle && *handle)
    {
        std::fclose((*handle)->file);
        delete *handle;
        *handle = nullptr;
    }
    return 0;
}

extern "C" int ovWinAPI_wfclose(OVWINAPI_HANDLE* handle)
{
    return ovWinAPI_fclose(handle);
}

/* The next byte, a CR LF pair of a text stream read as its LF; EOF at the end. */
static int nextByte(OVWINAPI_STREAM* s)
{
    int c = std::fgetc(s->file);
    if (c == '\r' && s->crlf)
    {
        int next = std::fgetc(s->file);
        if (next == '\n')
            return next;
        if (next != EOF)
            std::ungetc(next, s->file);
    }
    return c;
}

/* The next character of either width, -1 at the end. */
static long getChar(OVWINAPI_STREAM* s, char*)
{
    int c = nextByte(s);
    return c == EOF ? -1 : c;
}

static long getChar(OVWINAPI_STREAM* s, wchar_t*)
{
    for (;;)
    {
        int c = nextByte(s);
        if (c == EOF)
            return -1;
        char byte = static_cast<char>(c);
        wchar_t w;
        size_t n = std::mbrtowc(&w, &byte, 1, &s->readState);
        if (n == static_cast<size_t>(-2))
            continue;   /* more bytes of this character */
        if (n == static_cast<size_t>(-1))
        {
            s->readState = mbstate_t{};
            return c;   /* not in the code page: the byte as it is */
        }
        return w;
    }
}

template <class Ch>
static long nextChar(OVWINAPI_STREAM* s)
{
    if (s->pushedBack >= 0)
    {
        long c = s->pushedBack;
        s->pushedBack = -1;
        return c;
    }
    return getChar(s, static_cast<Ch*>(nullptr));
}

/* Wide text as bytes of the C runtime's current code page. */
static std::string narrow(const wchar_t* text, size_t n)
{
    std::string out;
    out.reserve(n);
    mbstate_t state{};
    char bytes[MB_LEN_MAX];
    for (size_t i = 0; i < n; ++i)
    {
        size_t k = std::wcrtomb(bytes, text[i], &state);
        if (k == static_cast<size_t>(-1))
        {
            out += '?';
            state = mbstate_t{};
        }
        else
            out.append(bytes, k);
    }
    return out;
}

/* One line up to a line feed (consumed, not stored), at most max characters. A line that
   does not fit fails the stream. Null when nothing was read. */
template <class Ch>
static Ch* readLine(Ch* buffer, int max, OVWINAPI_STREAM* s, bool* endedByLineFeed)
{
    *endedByLineFeed = false;
    if (s->failed)
        return nullptr;
    int n = 0;
    for (;;)
    {
        long c = nextChar<Ch>(s);
        if (c < 0)
        {
            s->atEnd = true;
            break;
        }
        if (c == '\n')
        {
            *endedByLineFeed = true;
            break;
        }
        if (n >= max)
        {
            s->pushedBack = c;
            s->failed = true;
            break;
        }
        buffer[n++] = static_cast<Ch>(c);
    }
    if (max >= 0)
        buffer[n] = 0;
    if (n == 0 && !*endedByLineFeed)
    {
        s->failed = true;
        return nullptr;
    }
    return buffer;
}

extern "C" int ovWinAPI_fgetc(OVWINAPI_HANDLE stream)
{
    if (!stream)
        return 0;
    if (stream->failed)
        return -1;
    long c = nextChar<char>(stream);
    if (c < 0)
        stream->atEnd = stream->failed = true;
    return static_cast<int>(c);
}

extern "C" wchar_t ovWinAPI_fgetwc(OVWINAPI_HANDLE stream)
{
    if (!stream || stream->failed)
        return 0;
    long c = nextChar<wchar_t>(stream);
    if (c < 0)
    {
        stream->atEnd = stream->failed = true;
        return 0;
    }
    return static_cast<wchar_t>(c);
}

extern "C" char* ovWinAPI_fgets(char* buffer, int size, OVWINAPI_HANDLE stream)
{
    if (!stream || !buffer)
        return buffer;
    if (size < 1)
        return nullptr;   // no room even for the terminator: nothing is read
    bool lf;
    return readLine(buffer, size - 1, stream, &lf);
}

template <class Ch>
static Ch* readString(Ch* buffer, int size, OVWINAPI_HANDLE stream, int keepLineFeed)
{
    if (!stream || !buffer)
        return buffer;
    if (size < 2)
    {
        // no room for a character and a line feed: nothing is read, the buffer ends here
        if (size == 1)
            buffer[0] = 0;
        return nullptr;
    }
    bool lf;
    Ch* line = readLine(buffer, size - 2, stream, &lf);
    if (line && keepLineFeed && lf)
    {
        size_t n = std::char_traits<Ch>::length(line);
        line[n] = '\n';
        line[n + 1] = 0;
    }
    return line;
}

extern "C" char* ovWinAPI_readString(char* buffer, int size, OVWINAPI_HANDLE stream, int keepLineFeed)
{
    return readString(buffer, size, stream, keepLineFeed);
}

extern "C" wchar_t* ovWinAPI_readWString(wchar_t* buffer, int size, OVWINAPI_HANDLE stream, int keepLineFeed)
{
    return readString(buffer, size, stream, keepLineFeed);
}

extern "C" size_t ovWinAPI_fread(void* buffer, size_t itemSize, size_t itemCount, OVWINAPI_HANDLE stream)
{
    if (!stream || !buffer || stream->failed || stream->atEnd)
        return 0;
    size_t want = itemSize * itemCount;
    size_t got = std::fread(buffer, 1, want, stream->file);
    if (got < want)
        stream->atEnd = stream->failed = true;
    return got;
}

/* Runs a write and gives the advance of the file position. */
template <class Write>
static long advance(OVWINAPI_STREAM* s, Write write)
{
    // an appending write starts at the end, not where the last read stopped
    if (s->append)
        std::fseek(s->file, 0, SEEK_END);
    long before = std::ftell(s->file);
    write();
    long after = std::ftell(s->file);
    return before < 0 || after < before ? 0 : after - before;
}

extern "C" size_t ovWinAPI_fwrite(const void* data, size_t itemSize, size_t itemCount, OVWINAPI_HANDLE stream)
{
    if (!stream || !data)
        return 0;
    return static_cast<size_t>(advance(stream, [&] { std::fwrite(data, itemSize, itemCount, stream->file); }));
}

extern "C" long ovWinAPI_writeString(const char* text, OVWINAPI_HANDLE stream, int lineEnd)
{
    if (!text || !stream)
        return 0;
    return advance(stream, [&] {
        size_t n = std::strlen(text);
        std::fwrite(text, 1, n, stream->file);
        if (lineEnd && !(n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n'))
            std::fputc('\n', stream->file);
    });
}

extern "C" long ovWinAPI_writeWString(const wchar_t* text, OVWINAPI_HANDLE stream, int lineEnd)
{
    if (!text || !stream)
        return 0;
    return advance(stream, [&] {
        size_t n = std::wcslen(text);
        std::string bytes = narrow(text, n);
        if (lineEnd && !(n >= 2 && text[n - 2] == L'\r' && text[n - 1] == L'\n'))
            bytes += "\r\n";
        std::fwrite(bytes.data(), 1, bytes.size(), stream->file);
    });
}

extern "C" int ovWinAPI_vfprintfn(OVWINAPI_HANDLE stream, int /*size*/, const char* format, va_list args)
{
    if (!stream)
        return 0;
    if (!format)
        return OVWINAPI_ERROR;
    va_list copy;
    va_copy(copy, args);
    int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n < 0)
        return OVWINAPI_ERROR;
    std::vector<char> text(static_cast<size_t>(n) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    return std::fwrite(text.data(), 1, static_cast<size_t>(n), stream->file) == static_cast<size_t>(n) ? 0 : OVWINAPI_ERROR;
}

extern "C" int ovWinAPI_fprintfn(OVWINAPI_HANDLE stream, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int status = ovWinAPI_vfprintfn(stream, size, format, args);
    va_end(args);
    return status;
}

extern "C" int ovWinAPI_wvfprintfn(OVWINAPI_HANDLE stream, int /*size*/, const wchar_t* format, va_list args)
{
    if (!stream)
        return 0;
    if (!format)
        return OVWINAPI_ERROR;
    /* the wide formatter gives no length: grow until the text fits */
    std::vector<wchar_t> text(256);
    for (;;)
    {
        va_list copy;
        va_copy(copy, args);
        int n = std::vswprintf(text.data(), text.size(), format, copy);
        va_end(copy);
        if (n >= 0)
            break;
        if (text.size() >= (1u << 26))
            return OVWINAPI_ERROR;
        text.resize(text.size() * 4);
    }
    std::string bytes = narrow(text.data(), std::wcslen(text.data()));
    return std::fwrite(bytes.data(), 1, bytes.size(), stream->file) == bytes.size() ? 0 : OVWINAPI_ERROR;
}

extern "C" int ovWinAPI_fseek(OVWINAPI_HANDLE stream, long offset, int origin)
{
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    if (stream && origin >= 0 && origin <= 2 && !stream->failed)
    {
        stream->atEnd = false;
        stream->pushedBack = -1;
        stream->readState = mbstate_t{};
        std::fseek(stream->file, offset, whence[origin]);
    }
    return 0;
}

extern "C" long ovWinAPI_ftell(OVWINAPI_HANDLE stream)
{
    return stream ? std::ftell(stream->file) : 0;
}

extern "C" int ovWinAPI_feof(OVWINAPI_HANDLE stream)
{
    return stream && stream->atEnd ? 1 : 0;
}

extern "C" int ovWinAPI_fflush(OVWINAPI_HANDLE stream)
{
    if (stream)
        std::fflush(stream->file);
    return 0;
}
