/* File streams over the Windows C runtime's wide file functions. */
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "mdlCnv.h"
#include "winCrt.h"
#include "qxTChar.h"
#include "qxFile.h"

/*----------------------------------------------------------------------------------
  Text at the stream boundary: wide text is 8-bit text of the host's code page on disk
----------------------------------------------------------------------------------*/
static std::string toBytes(const WChar* text, size_t n)
{
    // Room for four bytes a character and the terminator. The converter's count includes the
    // terminator, hence the minus 1: "abc" gets 13 bytes of room, 4 are written, and 3 remain. A
    // count of 0 or less gives an empty string.
    std::string out(n * 4 + 1, '\0');
    int written = mdlCnv_convertUnicodeToMultibyte(text, static_cast<int>(n), out.data(), static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return out;
}

static std::wstring fromBytes(const char* bytes, size_t n)
{
    // One wide unit per byte is enough room, since a multibyte character takes at least as many
    // bytes as it gives units; the extra one is for the terminator, which is cut off again below.
    std::wstring out(n + 1, L'\0');
    int written = mdlCnv_convertMultibyteToUnicode(bytes, static_cast<int>(n), out.data(), static_cast<int>(out.size()));
    out.resize(written > 0 ? static_cast<size_t>(written - 1) : 0);
    return out;
}

#if !QX_WIDE_TEXT
// Narrow paths are widened through the host's code page, so both builds open, rename and remove
// through the same wide functions.
static std::wstring widePath(const char* path)
{
    return fromBytes(path, std::strlen(path));
}
#endif

/* One line as fgets reads it, at most max characters of text: bytes up to and with the
   line feed, stopping before the byte that would start character max + 1. Null when the
   stream is at its end and nothing was read. */
static bool readLineBytes(FILE* stream, int maxChars, std::string& bytes)
{
    bytes.clear();
    int chars = 0;
    for (;;)
    {
        int c = std::fgetc(stream);
        if (c == EOF)
            return !bytes.empty();
        // Bytes of the form 10xxxxxx continue a character and are not counted. With maxChars 2,
        // the bytes 61 C3 A9 0A give chars 1, 2, 2, and the line feed is then pushed back for the
        // next read.
        bool starts = (c & 0xC0) != 0x80;
        if (starts && chars == maxChars)
        {
            // The byte belongs to the next read. With maxChars 0 this happens at once, and the
            // result is an empty line rather than the end of the stream.
            std::ungetc(c, stream);
            return true;
        }
        chars += starts;
        bytes.push_back(static_cast<char>(c));
        if (c == '\n')
            return true;
    }
}

static WChar* readLineW(WChar* buffer, int count, FILE* stream)
{
    if (!buffer || !stream || count <= 0)
        return nullptr;
    std::string bytes;
    if (!readLineBytes(stream, count - 1, bytes))
        return nullptr;
    std::wstring line = fromBytes(bytes.data(), bytes.size());
    // Characters were counted by their lead bytes, but one of them can convert to two wide units,
    // so the copy is bounded again by the buffer.
    size_t n = std::min(line.size(), static_cast<size_t>(count - 1));
    std::wmemcpy(buffer, line.data(), n);
    buffer[n] = 0;
    return buffer;
}

static TChar* readLineT(TChar* buffer, int count, FILE* stream)
{
#if QX_WIDE_TEXT
    return readLineW(buffer, count, stream);
#else
    return buffer && stream ? std::fgets(buffer, count, stream) : nullptr;
#endif
}

/* Writes bytes as fputws reports it: 0 written, -1 failed. */
static int put(const std::string& bytes, FILE* stream)
{
    // A short write counts as a failure; empty text succeeds without writing anything.
    return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() ? 0 : -1;
}

static int putT(const TChar* text, size_t n, FILE* stream)
{
#if QX_WIDE_TEXT
    return put(toBytes(text, n), stream);
#else
    return put(std::string(text, n), stream);
#endif
}

/*----------------------------------------------------------------------------------
  Stream wrappers
----------------------------------------------------------------------------------*/
FILE* qxFile_wfopen(const WChar* path, const WChar* mode)
{
    if (!path || !mode)
        return nullptr;
    return _wfopen(path, mode);
}

FILE* qxFile_fopen(const TChar* path, const TChar* mode)
{
    if (!path || !mode)
        return nullptr;
#if QX_WIDE_TEXT
    return _wfopen(path, mode);
#else
    return _wfopen(widePath(path).c_str(), widePath(mode).c_str());
#endif
}

int qxFile_fclose(FILE* stream) { return std::fclose(stream); }
int qxFile_wfclose(FILE* stream) { return std::fclose(stream); }
int qxFile_feof(FILE* stream) { return stream ? std::feof(stream) : 0; }
int qxFile_fflush(FILE* stream) { return stream ? std::fflush(stream) : 0; }
int qxFile_fgetc(FILE* stream) { return stream ? std::fgetc(stream) : 0; }

UInt16 qxFile_fgetwc(FILE* stream)
{
    if (!stream)
        return 0;
    std::string bytes;
    int c = std::fgetc(stream);
    // The end of the stream has a value of its own, apart from the 0 for a null stream or a failed
    // conversion.
    if (c == EOF)
        return 0xFFFF;   /* WEOF in 16 bits */
    bytes.push_back(static_cast<char>(c));
    /* the rest of a UTF-8 sequence */
    int more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
    // The lead byte tells how many bytes follow: E2 matches the E0 pattern, so two more are read,
    // and E2 82 AC is converted as one character.
    while (more-- > 0)
    {
        int next = std::fgetc(stream);
        if (next == EOF || (next & 0xC0) != 0x80)
        {
            // A byte that does not continue the sequence starts the next character, so it goes
            // back to the stream.
            if (next != EOF)
                std::ungetc(next, stream);
            break;
        }
        bytes.push_back(static_cast<char>(next));
    }
    std::wstring w = fromBytes(bytes.data(), bytes.size());
    return w.empty() ? 0 : static_cast<UInt16>(w[0]);
}

TChar* qxFile_fgets(TChar* buffer, int count, FILE* stream)
{
    return readLineT(buffer, count, stream);
}

size_t qxFile_fread(void* buffer, size_t itemSize, size_t itemCount, FILE* stream)
{
    return buffer && stream ? std::fread(buffer, itemSize, itemCount, stream) : 0;
}

size_t qxFile_fwrite(const void* buffer, size_t itemSize, size_t itemCount, FILE* stream)
{
    return buffer && stream ? std::fwrite(buffer, itemSize, itemCount, stream) : 0;
}

int qxFile_fseek(FILE* stream, Int32 offset, int origin)
{
    return stream ? std::fseek(stream, offset, origin) : 0;
}

Int32 qxFile_ftell(FILE* stream)
{
    // The C runtime's long has 32 bits on Windows, so the cast loses nothing; -1 for a failure
    // passes through.
    return stream ? static_cast<Int32>(std::ftell(stream)) : 0;
}

int qxFile_rewind(FILE* stream)
{
    std::rewind(stream);
    return 0;
}

int qxFile_removeDir(const TChar* folder)
{
#if QX_WIDE_TEXT
    return _wrmdir(folder);
#else
    return _wrmdir(widePath(folder).c_str());
#endif
}

int qxFile_rename(const TChar* oldPath, const TChar* newPath)
{
#if QX_WIDE_TEXT
    return _wrename(oldPath, newPath);
#else
    return _wrename(widePath(oldPath).c_str(), widePath(newPath).c_str());
#endif
}

/*----------------------------------------------------------------------------------
  Lines and formatted output
----------------------------------------------------------------------------------*/
template <class Ch>
static Ch* trimLineFeed(Ch* line, bool keepLineEnd)
{
    // A null line passes through, so callers still see the end of the stream. Only the line feed
    // goes: "ab\r\n" becomes "ab\r". A line cut short by a full buffer has no line feed and stays
    // whole.
    if (line && !keepLineEnd)
    {
        size_t n = std::char_traits<Ch>::length(line);
        if (n && line[n - 1] == '\n')
            line[n - 1] = 0;
    }
    return line;
}

TChar* qxFile_readString(TChar* buffer, int count, FILE* stream, bool keepLineEnd)
{
    if (!buffer || !stream)
        return nullptr;
    // Emptied before the read, so that at the end of the stream the buffer holds an empty string
    // besides the null result.
    buffer[0] = 0;
    return trimLineFeed(readLineT(buffer, count, stream), keepLineEnd);
}

WChar* qxFile_readWString(WChar* buffer, int count, FILE* stream, bool keepLineEnd)
{
    if (!buffer || !stream)
        return nullptr;
    buffer[0] = 0;
    return trimLineFeed(readLineW(buffer, count, stream), keepLineEnd);
}

char* qxFile_readStringA(char* buffer, int count, FILE* stream, bool keepLineEnd)
{
    if (!buffer || !stream || count == 0)
        return nullptr;
    // Bytes arrive unconverted here in either build, so count is in bytes.
    buffer[0] = 0;
    return trimLineFeed(std::fgets(buffer, count, stream), keepLineEnd);
}

template <class Ch>
static bool endsInCrLf(const Ch* text, size_t n)
{
    return n >= 2 && text[n - 2] == '\r' && text[n - 1] == '\n';
}

// Empty text writes nothing, not even the line end. A text ending in a lone line feed does not
// count as ended and gets another one.
int qxFile_writeString(const TChar* text, FILE* stream, bool addLineEnd)
{
    if (!text || !*text || !stream)
        return 0;
    size_t n = std::char_traits<TChar>::length(text);
    int r = putT(text, n, stream);
    if (addLineEnd && !endsInCrLf(text, n))
        r = put("\n", stream);
    return r;
}

int qxFile_writeWString(const WChar* text, FILE* stream, bool addLineEnd)
{
    if (!text || !*text || !stream)
        return 0;
    size_t n = std::wcslen(text);
    int r = put(toBytes(text, n), stream);
    if (addLineEnd && !endsInCrLf(text, n))
        r = put("\r\n", stream);
    return r;
}

// size bounds the formatted text with its terminator. The result is 0 for written as well as for
// nothing to write, and -1 when the stream takes less than the whole text.
int qxFile_vfprintfn(FILE* stream, const TChar* format, size_t size, va_list args)
{
    if (!stream || !format || size == 0)
        return 0;
    TChar local[1022];
    std::vector<TChar> heap;
    TChar* text = local;
    // Short texts are formatted on the stack; from 1022 characters on a heap buffer one larger
    // than the bound is used.
    if (size >= 1022)
    {
        heap.resize(size + 1);
        text = heap.data();
    }
    int n = qxTChar_vsnprintf(text, size, format, args);
    if (n <= 0)
        return 0;
    // The length is measured on the text itself, so exactly what stands before the terminator is
    // written.
    return putT(text, std::char_traits<TChar>::length(text), stream);
}

/* Formats the whole text: its length + 1 as the bound. */
static int formatWhole(FILE* stream, const TChar* format, va_list args)
{
    va_list count;
    // Counting uses up an argument list, so it runs on a copy and args stays fresh for the
    // formatting. For "ab%d" with 7 the count is 3 and the bound passed on is 4.
    va_copy(count, args);
    int length = qxTChar_vscprintf(format, count);
    va_end(count);
    return length < 0 ? 0 : qxFile_vfprintfn(stream, format, static_cast<size_t>(length) + 1, args);
}

int qxFile_fprintf(FILE* stream, const TChar* format, ...)
{
    if (!stream || !format)
        return 0;
    va_list args;
    va_start(args, format);
    int r = formatWhole(stream, format, args);
    va_end(args);
    return r;
}

// Writes the same text as qxFile_fprintf; the count has no influence on it, and the result is 0
// whatever the write gave.
int qxFile_fprintfn(FILE* stream, int /*count*/, const TChar* format, ...)
{
    if (!stream || !format)
        return 0;
    va_list args;
    va_start(args, format);
    formatWhole(stream, format, args);
    va_end(args);
    return 0;
}

// Bypasses the code page conversion of the other writers: units go out as they are, without a byte
// order mark or an added line end. Longer text is cut to the fixed buffer.
int qxFile_wfprintf(FILE* stream, const WChar* format, ...)
{
    if (!stream || !format)
        return 0;
    WChar text[4096];
    va_list args;
    va_start(args, format);
    int n = qxTChar_vswprintfW(text, 4096, format, args);
    va_end(args);
    if (n < 0)
        n = static_cast<int>(std::wcslen(text));   /* cut at 4095 characters */
    std::string units;
    units.reserve(static_cast<size_t>(n) * 2);
    // Low byte first: 0x20AC is stored as AC 20.
    auto unit = [&units](UInt32 u) {
        units.push_back(static_cast<char>(u & 0xFF));
        units.push_back(static_cast<char>((u >> 8) & 0xFF));
    };
    for (int i = 0; i < n; ++i)
    {
        UInt32 c = static_cast<UInt32>(text[i]);
        // Applies where a wide character has 32 bits; a 16-bit one already holds surrogates and
        // goes out unit by unit. 0x1F600 less 0x10000 is 0xF600: its upper bits give D83D and its
        // lower ten bits DE00.
        if (c >= 0x10000 && c <= 0x10FFFF)
        {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        else
            unit(c);
    }
    std::fwrite(units.data(), 1, units.size(), stream);
    // Counts the formatted characters, not bytes or surrogate units, and does not depend on how
    // much the stream accepted.
    return n;
}
