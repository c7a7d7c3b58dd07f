/*
 * Shortens texts to a given length and marks the gap with an ellipsis, cutting at the start,
 * middle or end, or at a separator so that whole list items remain. Templates hold the logic for
 * both character widths and the public functions mostly check arguments and forward. Two length
 * conventions meet here: the size of the simple and atSeparator forms counts the terminator, while
 * maxLength in the others does not. The forms that cut at the right separator edit the text in
 * place; the rest write to out.
 */
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "mdlHeap.h"
#include "qxMSWChar.h"
#include "qxStringTruncate.h"

namespace {

template <class C> using Traits = std::char_traits<C>;

template <class C> size_t len(const C* s) { return s ? Traits<C>::length(s) : 0; }

// Returns -1 for unusable arguments, 0 when the text fits and is copied whole, and otherwise the
// length of the shortened text.
template <class C> int simple(C* out, const C* text, const C* ellipsis, int size, int align)
{
    if (!out || !text)
        return -1;
    size_t e = len(ellipsis), n = len(text);
    // The ellipsis and the terminator must both fit, which also keeps the subtraction for keep
    // from wrapping below zero.
    if (size <= 0 || e >= static_cast<size_t>(size))
        return -1;
    if (n < static_cast<size_t>(size))
    {
        Traits<C>::move(out, text, n + 1);
        return 0;
    }
    // For ABCDEFGHIJKL with size 10 and "...", keep is 6: Start gives ...GHIJKL, Middle ABC...JKL
    // and End ABCDEF... . An odd keep loses one character in Middle, since both halves are rounded
    // down.
    size_t keep = static_cast<size_t>(size) - e - 1;
    std::basic_string<C> s;
    switch (align)
    {
    case QXSTRING_TRUNCATE_Start:
        // With a null ellipsis e is 0; &s[0] merely gives append a valid pointer to take nothing
        // from.
        s.append(ellipsis ? ellipsis : &s[0], e).append(text + n - keep, keep);
        break;
    case QXSTRING_TRUNCATE_Middle:
        s.append(text, keep / 2).append(ellipsis ? ellipsis : &s[0], e).append(text + n - keep / 2, keep / 2);
        break;
    case QXSTRING_TRUNCATE_End:
        s.append(text, keep).append(ellipsis ? ellipsis : &s[0], e);
        break;
    default:
        return 0;   /* an unknown alignment writes nothing */
    }
    Traits<C>::copy(out, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

// Separators matter only for middle alignment; start and end go straight to the plain cut, along
// with its return values.
template <class C> int atSeparator(C* out, const C* text, const C* ellipsis, C separator, int size, int align)
{
    if (!out || !text)
        return -1;
    size_t e = len(ellipsis), n = len(text);
    if (size <= 0 || e >= static_cast<size_t>(size))
        return -1;
    if (align == QXSTRING_TRUNCATE_Start || align == QXSTRING_TRUNCATE_End)
        return simple(out, text, ellipsis, size, align);
    // A text that fits returns its length here, where simple returns 0.
    if (n < static_cast<size_t>(size))
    {
        Traits<C>::move(out, text, n + 1);
        return static_cast<int>(n);
    }
    const C* first = Traits<C>::find(text, n, separator);
    if (!first)
        return simple(out, text, ellipsis, size, align);
    // With two or more separators there is no single shorter side to drop, so the middle is cut.
    if (Traits<C>::find(first + 1, n - static_cast<size_t>(first - text) - 1, separator))
        return simple(out, text, ellipsis, size, QXSTRING_TRUNCATE_Middle);
    std::basic_string<C> head(text, first), tail(first);   /* the tail keeps its separator */
    std::basic_string<C> dots(ellipsis ? ellipsis : tail.c_str(), e);
    std::basic_string<C> s;
    // Drops the shorter side if the longer one fits with the ellipsis. With size 16,
    // longfilename.dwg split at the dot gives longfilename..., and abc/longfilename split at the
    // slash gives ...longfilename. Sides of equal size, or a longer side that does not fit, get
    // the middle cut.
    if (tail.size() < head.size() && e + head.size() < static_cast<size_t>(size))
        s = head + dots;
    else if (head.size() < tail.size() && e + tail.size() - 1 < static_cast<size_t>(size))
        s = dots + tail.substr(1);
    else
        return simple(out, text, ellipsis, size, QXSTRING_TRUNCATE_Middle);
    Traits<C>::copy(out, s.c_str(), s.size() + 1);
    return static_cast<int>(s.size());
}

// out needs maxLength + 1 characters. A maximum below 4 returns 0 and leaves out unwritten.
template <class C> int right(C* out, const C* text, const C* ellipsis, int maxLength)
{
    if (!out || !text || maxLength < 4)
        return 0;
    // Spelled out by character because one string literal cannot serve both widths. Here a null
    // ellipsis means three dots, while simple takes it as none.
    static const C kDots[] = {C('.'), C('.'), C('.'), C(0)};
    if (!ellipsis)
        ellipsis = kDots;
    size_t n = len(text), m = static_cast<size_t>(maxLength);
    if (n <= m)
    {
        Traits<C>::move(out, text, n + 1);
        return static_cast<int>(n);
    }
    Traits<C>::move(out, text, m);
    // The ellipsis overwrites the last e characters already copied: ABCDEFGH with maximum 6
    // becomes ABCDEF and then ABC... .
    size_t e = len(ellipsis) < m ? len(ellipsis) : m;
    Traits<C>::copy(out + m - e, ellipsis, e);
    out[m] = 0;
    return static_cast<int>(m);
}

// Expects a text longer than maxLength, which the callers check first.
template <class C> int atRightSeparator(C* text, const C* ellipsis, C separator, int maxLength, const C* quotes)
{
    size_t e = len(ellipsis);
    size_t n = len(text);
    size_t m = static_cast<size_t>(maxLength);
    size_t limit = m > e ? m - e : 0;
    size_t cut = n;
    bool atSeparator = false;
    // Removes items from the right until the rest and the ellipsis fit. For one;two;three with
    // maximum 10 the limit is 7: the cut at the second separator leaves one;two, and the result is
    // one;two... .
    while (n > limit)
    {
        const C* last = nullptr;
        for (size_t i = n; i-- > 0;)
            if (text[i] == separator)
            {
                last = text + i;
                break;
            }
        // A single item longer than the limit has no separator left to cut at, so the cut falls
        // inside it.
        if (!last)
        {
            cut = limit;
            atSeparator = false;
            break;
        }
        size_t pos = static_cast<size_t>(last - text);
        size_t quoteCount = 0;
        for (size_t i = pos; i < n; ++i)
            for (const C* q = quotes; q && *q; ++q)
                quoteCount += text[i] == *q;
        // The terminator moves with every cut, so n remains the length of text.
        text[pos] = 0;
        n = pos;
        // An odd number of quotes in the removed piece means it began inside quotes. In a;"b;c"
        // the piece ;c" holds one quote, so the text is cut back to the opening quote and then to
        // the separator before it, leaving a.
        if (quoteCount % 2 == 1)
        {
            /* the separator lay inside a quoted item: the whole item goes */
            const C* open = nullptr;
            for (size_t i = n; i-- > 0;)
                if (text[i] == quotes[0])
                {
                    open = text + i;
                    break;
                }
            if (open)
            {
                size_t o = static_cast<size_t>(open - text);
                text[o] = 0;
                n = o;
                for (size_t i = n; i-- > 0;)
                    if (text[i] == separator)
                    {
                        text[i] = 0;
                        n = i;
                        break;
                    }
            }
        }
        cut = n;
        atSeparator = true;
    }
    if (ellipsis && e > 0)
    {
        /* the text was longer than maxLength, so cut + ellipsis stays within its buffer */
        size_t rest = atSeparator ? 0 : len(text) - cut;
        if (rest < limit)
        {
            Traits<C>::copy(text + cut, ellipsis, e);
            text[cut + e] = 0;
        }
    }
    return 0;
}

} // namespace

int qxStringTruncate_simple(TChar* o, const TChar* t, const TChar* e, int s, int a) { return simple(o, t, e, s, a); }
int qxStringTruncate_simpleA(char* o, const char* t, const char* e, int s, int a) { return simple(o, t, e, s, a); }

// The unnamed text and number parameters have no influence on the result.
int qxStringTruncate_atSeparator(TChar* o, const TChar* t, const TChar* e, TChar sep, int s, const TChar*, int, int a)
{
    return atSeparator(o, t, e, sep, s, a);
}

int qxStringTruncate_atSeparatorA(char* o, const char* t, const char* e, char sep, int s, const char*, int, int a)
{
    return atSeparator(o, t, e, sep, s, a);
}

int qxStringTruncate_right(TChar* o, const TChar* t, const TChar* e, int m) { return right(o, t, e, m); }
int qxStringTruncate_rightA(char* o, const char* t, const char* e, int m) { return right(o, t, e, m); }

int qxStringTruncate_atRightSeparatorExt(WChar* text, const WChar* ellipsis, WChar separator, int maxLength,
                                         const WChar* quotes)
{
    if (!text || maxLength < 4)
        return QX_ERROR;
    if (wcslen(text) <= static_cast<size_t>(maxLength))
        return QX_SUCCESS;
    return atRightSeparator(text, ellipsis, separator, maxLength, quotes);
}

// A text that already fits stays unchanged and gives QX_ERROR here, where the wide form gives
// QX_SUCCESS.
int qxStringTruncate_atRightSeparatorAExt(char* text, const char* ellipsis, char separator, int maxLength,
                                          const char* quotes)
{
    if (!text || maxLength < 4 || std::strlen(text) <= static_cast<size_t>(maxLength))
        return QX_ERROR;
    return atRightSeparator(text, ellipsis, separator, maxLength, quotes);
}

int qxStringTruncate_atRightSeparator(WChar* text, WChar separator, int maxLength)
{
    return qxStringTruncate_atRightSeparatorExt(text, L"...", separator, maxLength, nullptr);
}

int qxStringTruncate_atRightSeparatorA(char* text, char separator, int maxLength)
{
    if (!text)
        return QX_ERROR;
    size_t n = std::strlen(text);
    if (maxLength >= 0 && n <= static_cast<size_t>(maxLength))
        return QX_SUCCESS;
    std::vector<WChar> original(n + 1), wide(n + 1);
    qxMSWChar_fromMonoN(original.data(), text, static_cast<int>(n + 1));
    // The cast through unsigned char prevents sign extension. A separator with the high bit set is
    // then converted like the text, so that the two compare equal.
    WChar sep[2] = {static_cast<WChar>(static_cast<unsigned char>(separator)), 0};
    if (separator & 0x80)
        qxMSWChar_fromMonoN(sep, std::string(1, separator).c_str(), 2);
    /* shortened by characters, measured in bytes: a character of several bytes takes
       more of the maximum, so the wide maximum shrinks until the 8-bit text fits */
    std::string out(n + 1, '\0');
    const size_t characters = wcslen(original.data());
    // A text of few enough characters but too many bytes starts one below its own length, as the
    // wide call would return it unchanged otherwise. With 10 characters in 14 bytes and maximum
    // 12, m starts at 9.
    int m = characters > static_cast<size_t>(maxLength) ? maxLength : static_cast<int>(characters) - 1;
    for (;; --m)
    {
        // Each try starts from the full text because the wide call edits its buffer in place.
        std::copy(original.begin(), original.end(), wide.begin());
        const int status = qxStringTruncate_atRightSeparator(wide.data(), sep[0], m);
        // Ends the loop when m falls below 4; text has not been touched by then.
        if (status != QX_SUCCESS)
            return status;
        qxMSWChar_toMonoN(out.data(), wide.data(), static_cast<int>(n + 1));
        const size_t bytes = std::strlen(out.c_str());
        if (bytes <= static_cast<size_t>(maxLength))
            break;
    }
    std::memcpy(text, out.c_str(), std::strlen(out.c_str()) + 1);
    return QX_SUCCESS;
}
