/*
 * Converts text between 8-bit, UTF-8 and host-wide forms and compares 8-bit text with wide text.
 * The Mono conversions share hostConvert, which handles termination and empty input for both
 * directions. UTF-8 is decoded here one character at a time, while encoding goes through
 * Utf8String. The mixed comparisons all end in compareN, the whole-text ones after settling the
 * lengths first.
 */
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "WString.h"
#include "qxMSWChar.h"
#include "qxString.h"
#include "qxTChar.h"
#include "winCrt.h"

/* A host conversion of the whole source: the character at r - 1 is the terminator (r
   counts it); a null source or n = 0 empties the destination. */
template <class Out, class In>
static int hostConvert(Out* dest, const In* source, int n, int (*convert)(const In*, int, Out*, int))
{
    if (!dest)
        return 0;
    if (!source || n == 0)
    {
        // Written even for n = 0, so dest must hold at least one character.
        dest[0] = 0;
        return 0;
    }
    int r = convert(source, -1, dest, n);
    // A negative r adds no terminator and goes back to the caller as it is.
    if (r > 0)
        dest[r - 1] = 0;
    else if (r == 0)
        dest[0] = 0;
    return r;
}

int qxMSWChar_fromMonoN(MSWChar* dest, const char* source, int n)
{
    return hostConvert(dest, source, n, mdlCnv_convertMultibyteToUnicode);
}

int qxMSWChar_fromMono(MSWChar* dest, const char* source)
{
    // The size is taken from source alone, so dest must hold strlen(source) + 1 characters.
    return dest && source ? qxMSWChar_fromMonoN(dest, source, static_cast<int>(strlen(source) + 1)) : 0;
}

int qxMSWChar_toMonoN(char* dest, const MSWChar* source, int n)
{
    return hostConvert(dest, source, n, mdlCnv_convertUnicodeToMultibyte);
}

int qxMSWChar_toMono(char* dest, const MSWChar* source)
{
    return dest && source ? qxMSWChar_toMonoN(dest, source, static_cast<int>(wcslen(source) + 1)) : 0;
}

/* One UTF-8 character; false for anything that is not UTF-8 (overlong forms and
   surrogates included). */
static bool decodeUtf8(const unsigned char*& p, MSWChar* out)
{
    unsigned char b = *p;
    char32_t c;
    int extra;
    if (b < 0x80) { c = b; extra = 0; }
    else if ((b & 0xE0) == 0xC0) { c = b & 0x1F; extra = 1; }
    else if ((b & 0xF0) == 0xE0) { c = b & 0x0F; extra = 2; }
    else if ((b & 0xF8) == 0xF0) { c = b & 0x07; extra = 3; }
    else return false;
    for (int k = 1; k <= extra; ++k)
    {
        // The text's terminator fails this test too, so a sequence cut short by the end of the
        // text is never read past it.
        if ((p[k] & 0xC0) != 0x80)
            return false;
        // Each further byte adds six bits: E2 82 AC starts as 2, becomes 0x82, then 0x20AC.
        c = (c << 6) | (p[k] & 0x3F);
    }
    // Smallest code that needs this many further bytes: C0 80 decodes to 0, below 0x80, and is
    // refused as overlong.
    static const char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return false;
    *out = static_cast<MSWChar>(c);
    p += extra + 1;
    return true;
}

// Here n limits characters, not bytes, and leaves out the terminator: a text cut at n puts its
// zero in dest[n].
size_t qxMSWChar_fromUTF8(MSWChar* dest, const char* source, size_t n)
{
    if (!dest || !source)
        return 0;
    // A character takes at least one byte, so this limit never cuts the text.
    size_t whole = strlen(source) + 1;
    if (n == 0 || n > whole)
        n = whole;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(source);
    size_t count = 0;
    while (count < n && *p)
    {
        if (!decodeUtf8(p, dest + count))
        {
            dest[0] = 0;
            return static_cast<size_t>(-1);
        }
        ++count;
    }
    dest[count] = 0;
    return count;
}

int qxMSWChar_toUTF8(char* dest, int n, const MSWChar* source)
{
    if (!dest || !source || n <= 0)
        return 0;
    Utf8String utf8(source);
    // One byte is kept for the terminator. With n = 2 and a two-byte first character, k starts at
    // 1, meets a continuation byte and drops to 0, leaving dest empty.
    size_t k = utf8.size() < static_cast<size_t>(n - 1) ? utf8.size() : static_cast<size_t>(n - 1);
    /* cut between characters, never inside one */
    while (k > 0 && k < utf8.size() && (static_cast<unsigned char>(utf8[k]) & 0xC0) == 0x80)
        --k;
    memcpy(dest, utf8.data(), k);
    dest[k] = 0;
    return static_cast<int>(k);
}

MSWChar* qxMSWChar_mbsDup(const char* text)
{
    if (!text)
        return nullptr;
    WString wide;
    wide.AssignA(text);
    // The copy is needed because wide is destroyed on return.
    return dlmSystem_wcsdup(wide.c_str());
}

MSWChar* qxMSWChar_tcsDup(const TChar* text)
{
#if QX_WIDE_TEXT
    return text ? dlmSystem_wcsdup(text) : nullptr;
#else
    return qxMSWChar_mbsDup(text);
#endif
}

char* qxMSWChar_toMbsDup(const MSWChar* text)
{
    if (!text)
        return nullptr;
    AString bytes(text);
    return qxString_strdupA(bytes.c_str());
}

/* The 8-bit character signed, the wide one as a signed 16-bit value: a byte of 128 or
   more never equals the wide character of the same code. */
static int compareN(const char* a, const MSWChar* b, size_t n, bool ignoreCase)
{
    if (!a || !b)
        return -1;
    // Only the end of a or n stops the loop, so "ab" against "abc" with n = 3 gives 0. A shorter b
    // differs at its terminator, so it is not read further.
    for (size_t i = 0; i < n && a[i]; ++i)
    {
        int ca = static_cast<signed char>(a[i]);
        int cb = static_cast<Int16>(b[i]);
        if (ignoreCase)
        {
            // Negative values skip towupper, since the cast to wint_t would turn them into
            // unrelated codes.
            ca = ca >= 0 ? static_cast<int>(towupper(static_cast<wint_t>(ca))) : ca;
            cb = cb >= 0 ? static_cast<int>(towupper(static_cast<wint_t>(cb))) : cb;
        }
        if (ca != cb)
            return 1;
    }
    return 0;
}

static int compareWhole(const char* a, const MSWChar* b, bool ignoreCase)
{
    if (!a || !b)
        return -1;
    // Lengths come first because compareN alone would accept a as a mere prefix of b.
    size_t la = strlen(a), lb = wcslen(b);
    if (la != lb)
        return la < lb ? -1 : 1;
    return compareN(a, b, la, ignoreCase) == 0 ? 0 : 1;
}

int qxMSWChar_strcmp(const char* a, const MSWChar* b) { return compareWhole(a, b, false); }
int qxMSWChar_strcmpi(const char* a, const MSWChar* b) { return compareWhole(a, b, true); }
int qxMSWChar_strncmp(const char* a, const MSWChar* b, size_t n) { return compareN(a, b, n, false); }
int qxMSWChar_strncmpi(const char* a, const MSWChar* b, size_t n) { return compareN(a, b, n, true); }
int qxMSWChar_cmpi(const MSWChar* a, const MSWChar* b) { return _wcsicmp(a, b); }
// Leading blanks are skipped and reading stops at the first non-digit: "12ab" gives 12, no digits
// give 0.
int qxMSWChar_wtoi(const MSWChar* text) { return static_cast<int>(wcstol(text, nullptr, 10)); }

int qxMSWChar_swprintf(MSWChar* dest, size_t size, const MSWChar* format, ...)
{
    if (!dest || !format || size == 0)
        return 0;
    va_list args;
    va_start(args, format);
    int r = qxTChar_vswprintfW(dest, size, format, args);
    va_end(args);
    return r;
}
