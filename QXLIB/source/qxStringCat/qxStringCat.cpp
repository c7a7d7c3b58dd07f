/*
 * Appends text in place to character arrays the caller owns, cutting it to the room given. The
 * 8-bit and TChar appends share templates, and the public functions pick the character type and
 * the formatter. A formatted append measures the destination, formats into a scratch on the stack
 * or the heap, copies what fits and frees a heap scratch. It returns the formatter's result, while
 * the plain append returns the new length and the TChar padding the number of characters added.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include "mdlHeap.h"
#include "qxStringCat.h"
#include "qxTChar.h"

template <class C> static inline size_t lengthOf(const C* s) { return std::char_traits<C>::length(s); }

// limit leaves out the terminator. With limit 8, 5 characters in dest and 5 in text, 3 are copied,
// the terminator goes to index 8 and 8 is returned.
template <class C> static int catSized(C* dest, const C* text, size_t limit)
{
    if (!dest || !text || limit == 0)
        return QX_ERROR;
    size_t d = lengthOf(dest), t = lengthOf(text);
    if (d + t < limit)
    {
        std::char_traits<C>::copy(dest + d, text, t + 1);
        return static_cast<int>(d + t);
    }
    // The text has at least limit - d characters here, so the copy cannot read past its end.
    if (d < limit)
        std::char_traits<C>::copy(dest + d, text, limit - d);
    dest[limit] = 0;   /* a longer destination is cut too */
    return static_cast<int>(limit);
}

int qxStringCat_sized(TChar* dest, const TChar* text, size_t limit) { return catSized(dest, text, limit); }
int qxStringCat_sizedA(char* dest, const char* text, size_t limit) { return catSized(dest, text, limit); }

/* Appends what the array of size characters (with the terminator) still has room for. */
template <class C> static void appendInRoom(C* dest, size_t len, size_t size, const C* text)
{
    // This also keeps the unsigned size - 1 - len below from wrapping round.
    if (len + 1 >= size)
        return;
    size_t room = size - 1 - len, t = lengthOf(text);
    size_t k = t < room ? t : room;
    std::char_traits<C>::copy(dest + len, text, k);
    dest[len + k] = 0;
}

// Both formatters get the one signature that catFormatted calls through.
static int formatT(TChar* dest, size_t n, const TChar* format, va_list args) { return qxTChar_vsnprintf(dest, n, format, args); }
static int formatA(char* dest, size_t n, const char* format, va_list args) { return vsnprintf(dest, n, format, args); }

/* The formatted bounded append; a T scratch holds scratchSize characters and its
   terminator, an 8-bit one scratchSize bytes with the terminator. */
template <class C>
static int catFormatted(C* dest, size_t size, size_t scratchSize, const C* format, va_list args, size_t stackLimit,
                        int (*formatter)(C*, size_t, const C*, va_list))
{
    if (!dest || !format || size == 0)
        return 0;
    size_t len = lengthOf(dest);
    if (len > size)
    {
        dest[size] = 0;
        return static_cast<int>(size);
    }
    if (scratchSize == 0)
        return 0;
    C local[257];
    // Formatting into a scratch lets an argument point into dest, which stays unchanged until the
    // text is complete.
    C* scratch = scratchSize <= stackLimit ? local : static_cast<C*>(dlmSystem_mdlMalloc((scratchSize + 1) * sizeof(C)));
    if (!scratch)
        return 0;
    int r = formatter(scratch, scratchSize, format, args);
    // A failed format appends nothing, and its negative result is still returned.
    if (r < 0)
        scratch[0] = 0;
    else if (static_cast<size_t>(r) > scratchSize)
        scratch[scratchSize - 1] = 0;
    appendInRoom(dest, len, size, scratch);
    if (scratch != local)
        dlmSystem_mdlFree(scratch);
    return r;
}

int qxStringCat_sizedVAList(TChar* dest, size_t size, size_t scratchSize, const TChar* format, va_list args)
{
    return catFormatted(dest, size, scratchSize, format, args, 255, formatT);
}

int qxStringCat_sizedV(TChar* dest, size_t size, size_t scratchSize, const TChar* format, ...)
{
    // Refused arguments give QX_ERROR here but 0 from the va_list form.
    if (!dest || !format || size == 0)
        return QX_ERROR;
    va_list args;
    va_start(args, format);
    int r = qxStringCat_sizedVAList(dest, size, scratchSize, format, args);
    va_end(args);
    return r;
}

int qxStringCat_sizedAVAList(char* dest, size_t size, size_t scratchSize, const char* format, va_list args)
{
    return catFormatted(dest, size, scratchSize, format, args, 255, formatA);
}

int qxStringCat_sizedVA(char* dest, size_t size, size_t scratchSize, const char* format, ...)
{
    if (!dest || !format || size == 0)
        return QX_ERROR;
    va_list args;
    va_start(args, format);
    int r = qxStringCat_sizedAVAList(dest, size, scratchSize, format, args);
    va_end(args);
    return r;
}

int qxWChar_catSizedV(WChar* dest, size_t size, size_t scratchSize, const WChar* format, ...)
{
    if (!dest || !format || size == 0 || scratchSize == 0)
        return QX_ERROR;
    size_t len = wcslen(dest);
    if (len > size)
    {
        dest[size] = 0;
        return 0;
    }
    WChar local[256];
    // This scratch has exactly scratchSize elements with no spare one, so the stack array serves
    // up to 256.
    WChar* scratch = scratchSize <= 256 ? local : static_cast<WChar*>(dlmSystem_mdlMalloc(scratchSize * sizeof(WChar)));
    if (!scratch)
        return 0;
    va_list args;
    va_start(args, format);
    int r = qxTChar_vswprintfW(scratch, scratchSize, format, args);
    va_end(args);
    appendInRoom(dest, len, size, scratch);
    if (scratch != local)
        dlmSystem_mdlFree(scratch);
    return r;
}

int qxStringCat_padWithTChars(TChar* dest, TChar c, int n, int size)
{
    if (!dest)
        return n;
    int len = static_cast<int>(lengthOf(dest));
    /* only what fits with the terminator */
    int k = len + n >= size ? size - 1 - len : n;
    if (k <= 0)
        return 0;
    std::char_traits<TChar>::assign(dest + len, static_cast<size_t>(k), c);
    dest[len + k] = 0;
    return k;
}

// With terminate set, dest needs room for n + 1 characters; without it, whatever stood from
// position n on remains. The result is n in either case.
template <class C> static int padWith(C* dest, C c, int n, bool terminate)
{
    if (!dest || n <= 0)
        return n;
    std::char_traits<C>::assign(dest, static_cast<size_t>(n), c);
    if (terminate)
        dest[n] = 0;
    return n;
}

int qxStringCat_padWithAChars(char* dest, char c, int n, bool terminate) { return padWith(dest, c, n, terminate); }
int qxStringCat_padWithWChars(WChar* dest, WChar c, int n, bool terminate) { return padWith(dest, c, n, terminate); }
