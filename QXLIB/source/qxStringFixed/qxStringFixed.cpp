/*
 * Appends one printf-style item to a separated list in a caller's array, through templates shared
 * by the TChar and 8-bit entry points. The item is formatted into a local buffer before the list
 * is written, so an argument may point into the list itself. The sized path then writes onto the
 * list directly and cuts characters at the array's end. The limited path builds the longer list in
 * a scratch, shortens it there and copies it back.
 */
#include <cctype>
#include <cstdio>
#include <cwctype>
#include <memory>
#include <string>
#include "mdlHeap.h"
#include "qxString.h"
#include "qxStringFixed.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"

namespace {

template <class C> using Traits = std::char_traits<C>;

const size_t kItem = 1024;     /* items are cut to 1023 characters */
const size_t kStack = 768;     /* bounded appends keep scratches up to this on the stack */

// The count leaves out the array's last element, where the callers put a terminator on a negative
// result.
int formatItem(TChar* item, const TChar* format, va_list args)
{
    return qxTChar_vsnprintf(item, kItem - 1, format, args);
}

#if QX_WIDE_TEXT
int formatItem(char* item, const char* format, va_list args)
{
    return qxTChar_vsnprintfA(item, kItem, format, args);
}
#endif

TChar upper(TChar c)
{
#if QX_WIDE_TEXT
    /* single-byte classification: only characters of one byte change */
    return c < 256 ? static_cast<TChar>(std::toupper(static_cast<int>(c))) : c;
#else
    return static_cast<TChar>(std::toupper(static_cast<unsigned char>(c)));
#endif
}

#if QX_WIDE_TEXT
// toupper is undefined for negative values other than EOF, which a signed char above 127 would
// give without the cast.
char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
#endif

/* Appends separator and item to dest; size is the array's size (0: no limit). */
template <class C> void appendItem(C* dest, size_t size, const C* separator, bool capitalise, C* item)
{
    size_t have = Traits<C>::length(dest);
    // Taken before the separator goes in: only the item that opens a list is capitalised.
    bool empty = have == 0;
    auto put = [&](const C* text) {
        size_t n = Traits<C>::length(text);
        // With size 10, list "abc" and separator ", ", the item "Defghij" has 9 - 5 = 4 characters
        // left, giving "abc, Defg". A list already filling the array gets 0, which keeps the
        // subtraction from wrapping.
        if (size && have + n > size - 1)
            n = size - 1 > have ? size - 1 - have : 0;
        Traits<C>::copy(dest + have, text, n);
        have += n;
        dest[have] = 0;
    };
    if (!empty && dest[have - 1] != C('\n') && separator)
        put(separator);
    if (capitalise && empty)
        item[0] = upper(item[0]);
    put(item);
}

template <class C>
int sizedV(C* dest, size_t size, const C* separator, bool capitalise, const C* format, va_list args)
{
    if (!dest || !format)
        return QX_ERROR;
    if (!*format)
        return QX_SUCCESS;
    C item[kItem];
    // A negative result counts as a cut item, not a failure: the buffer is closed and the append
    // goes on.
    if (formatItem(item, format, args) < 0)
        item[kItem - 1] = 0;
    appendItem(dest, size, separator, capitalise, item);
    return QX_SUCCESS;
}

int truncateAtRight(TChar* text, TChar separator, int limit)
{
#if QX_WIDE_TEXT
    return qxStringTruncate_atRightSeparatorExt(text, nullptr, separator, limit, nullptr);
#else
    return qxStringTruncate_atRightSeparatorAExt(text, nullptr, separator, limit, nullptr);
#endif
}

#if QX_WIDE_TEXT
int truncateAtRight(char* text, char separator, int limit)
{
    return qxStringTruncate_atRightSeparatorAExt(text, nullptr, separator, limit, nullptr);
}
#endif

size_t copyN(TChar* d, const TChar* s, size_t n) { return qxString_copyN(d, s, n); }
#if QX_WIDE_TEXT
size_t copyN(char* d, const char* s, size_t n) { return qxString_copyNA(d, s, n); }
#endif

template <class C>
int boundedV(C* dest, const C* separator, bool capitalise, const C* format, int limit, va_list args)
{
    // A null separator is refused here, unlike in sizedV, because its length and first character
    // are read below.
    if (!dest || !format || !separator)
        return QX_ERROR;
    if (!*format)
        return QX_SUCCESS;
    C item[kItem];
    if (formatItem(item, format, args) < 0)
        item[kItem - 1] = 0;
    size_t lim = limit > 0 ? static_cast<size_t>(limit) : 0;
    /* room for the kept list, the separator and the whole item */
    size_t need = lim + Traits<C>::length(separator) + Traits<C>::length(item) + 1;
    // Limit 200, separator ", " and a 20-character item need 223 and stay here; limit 700 with 100
    // characters needs 803 and goes to the heap.
    C stack[kStack];
    std::unique_ptr<C, void (*)(void*)> heap(nullptr, dlmSystem_mdlFree);
    C* work = stack;
    if (need > kStack)
    {
        heap.reset(static_cast<C*>(dlmSystem_mdlMalloc(need * sizeof(C))));
        if (!heap)
            return QX_ERROR;
        work = heap.get();
    }
    copyN(work, dest, lim);
    // Size 0 fits because the scratch already has room for everything; the limit comes afterwards,
    // so that whole items are dropped.
    appendItem(work, 0, separator, capitalise, item);
    truncateAtRight(work, separator[0], limit);
    copyN(dest, work, lim);
    return QX_SUCCESS;
}

} // namespace

int qxStringFixed_listAppendSizedV(TChar* dest, size_t size, const TChar* separator, bool capitalise,
                                   const TChar* format, va_list args)
{
    return sizedV(dest, size, separator, capitalise, format, args);
}

int qxStringFixed_listAppendASizedV(char* dest, size_t size, const char* separator, bool capitalise,
                                    const char* format, va_list args)
{
    return sizedV(dest, size, separator, capitalise, format, args);
}

// extra is the last named parameter, which va_start needs; its value changes nothing.
int qxStringFixed_listAppendExtN(TChar* dest, const TChar* separator, bool capitalise, const TChar* format, int limit,
                                 int extra, ...)
{
    va_list args;
    va_start(args, extra);
    int r = boundedV(dest, separator, capitalise, format, limit, args);
    va_end(args);
    return r;
}

int qxStringFixed_listAppendN(TChar* dest, const TChar* format, int limit, int extra, ...)
{
    va_list args;
    va_start(args, extra);
    int r = boundedV(dest, TEXT(", "), true, format, limit, args);
    va_end(args);
    return r;
}

int qxStringFixed_listAppendAExtN(char* dest, const char* separator, bool capitalise, const char* format, int limit,
                                  int extra, ...)
{
    va_list args;
    va_start(args, extra);
    int r = boundedV(dest, separator, capitalise, format, limit, args);
    va_end(args);
    return r;
}

int qxStringFixed_listAppendNA(char* dest, const char* format, int limit, int extra, ...)
{
    va_list args;
    va_start(args, extra);
    int r = boundedV(dest, ", ", true, format, limit, args);
    va_end(args);
    return r;
}
