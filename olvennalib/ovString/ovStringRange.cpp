/*
 * Converts number lists between text and other forms: bit masks, integer limits and real-number
 * ranges. The work sits in templates over the character type, and overloads of one name pick the
 * narrow or wide library call, so the exported A and W pairs share their code. Integer lists are
 * normalised by a round trip through a bit mask, real-number lists by reading, sorting and
 * rewriting their entries. The list loops follow one pattern: a reader returns the characters
 * consumed, the loop advances by that count, and 0 ends it.
 */
#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "DgnPlatform.h"
#include "ovMath.h"
#include "ovString.h"
#include "ovStringAsList.h"
#include "ovStringFixed.h"
#include "ovStringList.h"
#include "ovStringMatch.h"
#include "ovStringRange.h"
#include "ovStatus.h"

namespace {
const int kEntryMax = 255;        /* mask and real-number list entries */
const size_t kDoubleListMax = 512; /* a normalised real-number list and its terminator */
// The wide mask text is first built in a narrow buffer of this length, so it ends after the last
// whole entry within 1024 characters.
const size_t kWideMaskText = 1024;

/* ---- width-specific C runtime and library calls ---- */

int token(char* t, const char* s, const char* skip, const char* drop, const char* sep, int limit)
{
    return ovString_getTokenSizedA(t, s, skip, skip, drop, sep, nullptr, limit);
}
int token(wchar_t* t, const wchar_t* s, const wchar_t* skip, const wchar_t* drop, const wchar_t* sep, int limit)
{
    return ovString_getTokenSizedW(t, s, skip, skip, drop, sep, nullptr, limit);
}

template <class C> constexpr const C* lit(const char* a, const wchar_t* w)
{
    if constexpr (sizeof(C) == 1)
        return a;
    else
        return w;
}
// Works only inside a template whose character type is called C, because it expands to lit<C>.
#define L_(s) lit<C>(s, L##s)

int tokenExt(char* t, const char* s, const char* skip, const char* trim, const char* drop, const char* sep,
             const char* quotes, int limit)
{
    return ovString_getTokenSizedExtA(t, s, skip, trim, drop, sep, nullptr, quotes, limit);
}
int tokenExt(wchar_t* t, const wchar_t* s, const wchar_t* skip, const wchar_t* trim, const wchar_t* drop,
             const wchar_t* sep, const wchar_t* quotes, int limit)
{
    return ovString_getTokenSizedExtW(t, s, skip, trim, drop, sep, nullptr, quotes, limit);
}

/* A number of any length: beyond the int range it stays at the range's end rather than
   wrapping onto a small number. */
int clampToInt(long long v) { return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX)); }
// strtoll stops at the ends of its own range and the clamp then narrows to int: "4294967297"
// becomes INT_MAX, where a cast would give 1. Text without a leading number gives 0.
int toInt(const char* s) { return clampToInt(std::strtoll(s, nullptr, 10)); }
int toInt(const wchar_t* s) { return clampToInt(std::wcstoll(s, nullptr, 10)); }
// Reads up to the first character that cannot continue the number, so "1.5-2.5" gives 1.5;
// readDoubleRange relies on this.
double toDouble(const char* s) { return std::atof(s); }
double toDouble(const wchar_t* s) { return std::wcstod(s, nullptr); }
bool isDigits(const char* s) { return ovString_isDigitsA(s, true); }
bool isDigits(const wchar_t* s) { return ovString_isDigitsW(s, true); }
bool isNumericExt(const char* s) { return ovString_isNumericExtA(s, true, false, true); }
bool isNumericExt(const wchar_t* s) { return ovString_isNumericExtW(s, true, false, true); }
int trimDouble(char* s) { return ovMath_trimDoubleAsStringA(s, 1); }
int trimDouble(wchar_t* s) { return ovMath_trimDoubleAsStringW(s, 1); }
int formatNumber(char* out, size_t size, int precision, double v) { return std::snprintf(out, size, "%.*f", precision, v); }
int formatNumber(wchar_t* out, size_t size, int precision, double v) { return std::swprintf(out, size, L"%.*f", precision, v); }
int matchPattern(const char* p, const char* t, int level, bool cs) { return ovString_matchWithWildcardsExtA(p, t, level, cs); }
int matchPattern(const wchar_t* p, const wchar_t* t, int level, bool cs) { return ovString_matchWithWildcardsExtW(p, t, level, cs); }

int appendV(char* list, size_t size, const char* separator, int capitalise, const char* format, va_list args)
{
    return ovStringFixed_listAppendSizedExtVA(list, size, separator, capitalise, format, args);
}
int appendV(wchar_t* list, size_t size, const wchar_t* separator, int capitalise, const wchar_t* format, va_list args)
{
    return ovStringFixed_listAppendSizedExtVW(list, size, separator, capitalise, format, args);
}

// The appendV overloads take a va_list, so this wrapper packs plain arguments into one and lets
// the character type choose the overload.
template <class C> int appendSized(C* list, size_t size, const C* separator, int capitalise, const C* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = appendV(list, size, separator, capitalise, format, args);
    va_end(args);
    return r;
}

/* A number text: digits with an optional leading '-', at least one digit. */
template <class C> bool isNumber(const C* s)
{
    return *s && !(s[0] == C('-') && !s[1]) && isNumericExt(s);
}

/* ---- bit masks ---- */

template <class C> int buildMask(unsigned char* mask, const C* text, int byteCount, int base)
{
    if (!mask || !text || ovMath_setBitMask(0, mask, byteCount, 2) != 0)
        return OV_ERROR;
    // 64-bit arithmetic keeps 8 * byteCount and the later subtraction of base from overflowing for
    // any int.
    const long long bits = 8LL * byteCount;
    C entry[kEntryMax + 1];
    for (int n; (n = token(entry, text, nullptr, L_(" "), L_(","), kEntryMax)) > 0; text += n)
    {
        if (isDigits(entry))
        {
            long long bit = static_cast<long long>(toInt(entry)) - base;
            if (bit >= 0 && bit < bits)   /* outside the mask: ignored */
                ovMath_setBitMask(static_cast<int>(bit), mask, byteCount, 3);
            continue;
        }
        C* end = entry + std::char_traits<C>::length(entry);
        C* dash = std::find(entry, end, C('-'));
        // Without a dash the second number is read from an empty text and comes out as 0.
        const C* second = L_("");
        if (dash != end)
        {
            *dash = 0;
            second = dash + 1;
        }
        long long first = static_cast<long long>(toInt(entry)) - base, last = static_cast<long long>(toInt(second)) - base;
        // A descending pair such as "5-3" sets nothing.
        if (first >= last)
            continue;
        // Clamping to the mask also bounds the loop for huge numbers. With one byte and base 1,
        // "6-20" becomes 5 to 19 and sets bits 5, 6 and 7.
        for (long long bit = std::max(first, 0LL); bit <= std::min(last, bits - 1); ++bit)
            ovMath_setBitMask(static_cast<int>(bit), mask, byteCount, 3);
    }
    return 0;
}

/* Runs of set bits as "1-3,5"; size 0 is unbounded, else the text is cut whole entries
   short of size. */
void writeRuns(char* out, size_t size, const unsigned char* mask, int byteCount, int base)
{
    size_t length = 0;
    out[0] = 0;
    const long bits = 8L * byteCount;
    for (long bit = 0; bit < bits;)
    {
        // Bit 0 is the lowest bit of the first byte. With base 1 the byte 0x17 has bits 0, 1, 2
        // and 4 set and is written as "1-3,5".
        if (!((mask[bit / 8] >> (bit % 8)) & 1))
        {
            ++bit;
            continue;
        }
        long end = bit;
        while (end + 1 < bits && ((mask[(end + 1) / 8] >> ((end + 1) % 8)) & 1))
            ++end;
        char entry[40];
        int n = end == bit ? std::snprintf(entry, sizeof entry, "%s%ld", length ? "," : "", base + bit)
                           : std::snprintf(entry, sizeof entry, "%s%ld-%ld", length ? "," : "", base + bit, base + end);
        // n already counts the comma, and >= keeps a place for the terminator. The first entry
        // that does not fit ends the text, even if a later one is shorter.
        if (size && length + static_cast<size_t>(n) >= size)
            break;
        std::memcpy(out + length, entry, static_cast<size_t>(n) + 1);
        length += static_cast<size_t>(n);
        bit = end + 1;
    }
}

// Rewrites the list in place as sorted, merged runs: with base 0 and 8 bits, "3,1,2,2" becomes
// "1-3". The mask holds the whole list before the text is written, so one buffer can be both input
// and output.
template <class C> int formatNumericRange(C* list, int base, int bits)
{
    if (!list || base < 0 || base >= bits)
        return OV_ERROR;
    // Rounds up to whole bytes, so 10 bits take 2 bytes and numbers up to base + 15 are kept.
    int bytes = static_cast<int>((static_cast<long long>(bits) + 7) / 8);
    unsigned char* mask = static_cast<unsigned char*>(std::calloc(static_cast<size_t>(bytes), 1));
    if (!mask)
        return 0;
    if constexpr (sizeof(C) == 1)
    {
        ovString_buildBitMaskFromStringA(mask, list, bytes, base);
        ovString_buildStringFromBitMaskA(list, mask, bytes, base);
    }
    else
    {
        ovString_buildBitMaskFromStringW(mask, list, bytes, base);
        ovString_buildStringFromBitMaskW(list, mask, bytes, base);
    }
    std::free(mask);
    return 0;
}

/* ---- range texts ---- */

template <class C> int isValidRange(const C* text, bool allowSingle, int* lower, int* upper, bool* isRange)
{
    if (!text)
        return 0;
    constexpr int kPiece = sizeof(C) == 1 ? 63 : 127;
    // Splitting at '-' turns a minus sign into an empty piece, and four pieces are enough for two
    // negative numbers: "-5--2" gives "", "5", "" and "2", read as -5 and -2.
    C piece[4][kPiece + 1];
    int pieces = 0;
    for (int n; pieces < 4 && (n = token(piece[pieces], text, L_(" "), nullptr, L_("-"), kPiece)) > 0; text += n)
        ++pieces;
    /* a leading minus leaves an empty first piece; "-n--m" an empty third */
    C low[kPiece + 2] = {}, high[kPiece + 2] = {};
    bool hasHigh = false;
    auto negative = [](C* out, const C* digits) {
        out[0] = C('-');
        std::char_traits<C>::copy(out + 1, digits, std::char_traits<C>::length(digits) + 1);
    };
    // The count is tested first because pieces that were not read hold no defined text.
    if (pieces >= 2 && !piece[0][0] && piece[1][0])
    {
        negative(low, piece[1]);
        if ((hasHigh = pieces >= 3))
        {
            if (piece[2][0])
                std::char_traits<C>::copy(high, piece[2], std::char_traits<C>::length(piece[2]) + 1);
            else if (pieces == 4)
                negative(high, piece[3]);
        }
    }
    else
    {
        if (pieces >= 1)
            std::char_traits<C>::copy(low, piece[0], std::char_traits<C>::length(piece[0]) + 1);
        if ((hasHigh = pieces >= 2))
            std::char_traits<C>::copy(high, piece[1], std::char_traits<C>::length(piece[1]) + 1);
    }

    if (isRange)
        *isRange = false;
    if (!isNumber(low))
        return 0;
    int lowValue = toInt(low);
    int inLower = lower ? *lower : 0, inUpper = upper ? *upper : 0;
    // *lower only rises: with 4 passed in, "2-8" leaves it at 4.
    if (lower && inLower <= lowValue)
        *lower = lowValue;
    if (!hasHigh)
    {
        if (upper)
            *upper = lowValue;
        return allowSingle ? 1 : 0;
    }
    if (!isNumber(high))
        return 0;
    if (isRange)
        *isRange = true;
    int highValue = toInt(high);
    if (!upper)
        return highValue >= lowValue;
    // Limits apply only if the incoming lower is below the upper, so passing 0 and 0 sets none.
    // With 1 and 10, "3-12" is refused, though *lower has already become 3.
    if (inLower < inUpper && highValue > inUpper)
        return 0;
    *upper = highValue;
    return 1;
}

template <class C>
int matchInRange(const C* list, const C* value, int level, const C* skip, const C* trim, const C* drop,
                 const C* separators, const C* quotes, int* lower, int* upper, bool* isRange, bool caseSensitive)
{
    if (!list || !value)
        return 0;
    if (isRange)
        *isRange = false;
    bool numeric = isNumber(value);
    int number = numeric ? toInt(value) : 0;
    constexpr int kScan = sizeof(C) == 1 ? 512 : 1024;
    C entry[kScan + 1];
    for (int n; (n = tokenExt(entry, list, skip, trim, drop, separators, quotes, kScan)) > 0; list += n)
    {
        // Each entry works on fresh copies of the limits, because isValidRange can change them and
        // still refuse; the caller's values change only on a numeric match.
        int low = lower ? *lower : 0, high = upper ? *upper : 0;
        bool range = false;
        if (numeric && isValidRange(entry, true, &low, &high, &range))
        {
            // A number outside a numeric entry moves on without a pattern match. With value "7",
            // limits 0 and 0 and "1-5,7-9" split at commas, the first entry is passed over and the
            // second reports 7, 9 and a range.
            if (number < low || number > high)
                continue;
            if (lower)
                *lower = low;
            if (upper)
                *upper = high;
            if (isRange)
                *isRange = range;
            return 1;
        }
        // Reached when the value or the entry is not numeric: the entry then serves as the
        // pattern, the limits stay untouched and *isRange stays false.
        if (matchPattern(entry, value, level, caseSensitive))
            return 1;
    }
    return 0;
}

/* ---- real-number lists ---- */

template <class C> int readDoubleRange(const C* list, double* low, double* high)
{
    if (!list || !low || !high || !*list)
        return 0;
    C entry[kEntryMax + 1];
    int n = token(entry, list, nullptr, L_(" "), L_(","), kEntryMax);
    double lo = toDouble(entry), hi = lo;
    /* a leading minus belongs to the first number: the separator is the first '-' after it */
    const C* from = entry + (entry[0] == C('-') ? 1 : 0);
    // In "-1.5--0.5" the search starts behind the first minus and finds the separator, so the
    // second number keeps its own minus and reads as -0.5.
    if (const C* dash = std::char_traits<C>::find(from, std::char_traits<C>::length(from), C('-')))
    {
        hi = toDouble(dash + 1);
        if (hi < lo)
            std::swap(lo, hi);
    }
    *low = lo;
    *high = hi;
    return n;
}

/* Appends one entry; with a size, an entry that does not fit whole is not appended. */
template <class C> int addDoubleRange(C* list, size_t size, double low, double high, int precision)
{
    if (!list)
        return OV_ERROR;
    // The largest double has 309 digits before the point; with sign, point and terminator that
    // leaves room for 40 decimals.
    constexpr size_t kNumber = 352;
    C a[kNumber], b[kNumber];
    formatNumber(a, kNumber, precision, low);
    trimDouble(a);
    bool range = low < high;
    if (range)
    {
        formatNumber(b, kNumber, precision, high);
        trimDouble(b);
    }
    using T = std::char_traits<C>;
    size_t have = T::length(list);
    // Two characters for ", " and one for the '-': adding "2.5" and "3" to a list that is not
    // empty needs 2 + 3 + 1 + 1 = 7. The size - 1 below leaves room for the terminator.
    size_t need = (have ? 2 : 0) + T::length(a) + (range ? 1 + T::length(b) : 0);
    if (size && have + need > size - 1)
        return OV_ERROR;
    return range ? appendSized(list, size, L_(", "), 0, lit<C>("%s-%s", L"%ls-%ls"), a, b)
                 : appendSized(list, size, L_(", "), 1, lit<C>("%s", L"%ls"), a);
}

template <class C> int formatDoubleRange(C* list, int precision)
{
    if (!list)
        return 0;
    // The first pass rewrites the entries at the given precision into a list of their own and
    // stops at the first one that does not fit.
    C once[kDoubleListMax] = {};
    double low, high;
    for (const C* s = list; int n = readDoubleRange(s, &low, &high); s += n)
        if (addDoubleRange(once, kDoubleListMax, low, high, precision) != 0)
            break;

    // A point stands for a range, x its low and y its high end. An entry takes at least one
    // character and the ", " between entries two, so 512 characters hold fewer than 256 entries.
    DPoint3d ranges[kDoubleListMax / 2];
    int count = 0;
    for (const C* s = once; count < static_cast<int>(kDoubleListMax / 2);)
    {
        // Reading the rewritten list compares values as printed: at precision 2, 1.001 and 1.002
        // both print as 1.00, and one is dropped.
        int n = readDoubleRange(s, &low, &high);
        if (!n)
            break;
        ranges[count++] = DPoint3d{low, high, 0};
        s += n;
    }
    // The sort must precede the filter, because an entry is tested only against those kept before
    // it.
    ovMath_sortPoints(ranges, count, 1);
    int kept = 0;
    for (int i = 0; i < count; ++i)
    {
        bool inside = false;
        // Only a range lying wholly inside a kept one goes. Once 1-5 is kept, 2-3 is dropped, but
        // 4-8 stays whole, since partial overlaps are not merged.
        for (int j = 0; j < kept && !inside; ++j)
            inside = ranges[i].x >= ranges[j].x && ranges[i].y <= ranges[j].y;
        if (!inside)
            ranges[kept++] = ranges[i];
    }

    C out[kDoubleListMax] = {};
    for (int i = 0; i < kept; ++i)
        addDoubleRange(out, kDoubleListMax, ranges[i].x, ranges[i].y, precision);
    // The result can be longer than the input, as a "," between entries becomes ", "; list needs
    // room for up to 512 characters with the terminator.
    std::char_traits<C>::copy(list, out, std::char_traits<C>::length(out) + 1);
    return 0;
}

} // namespace

int ovString_buildBitMaskFromStringA(unsigned char* mask, const char* text, int byteCount, int base)
{
    return buildMask(mask, text, byteCount, base);
}

int ovString_buildBitMaskFromStringW(unsigned char* mask, const wchar_t* text, int byteCount, int base)
{
    return buildMask(mask, text, byteCount, base);
}

int ovString_buildStringFromBitMaskA(char* output, const unsigned char* mask, int byteCount, int base)
{
    if (!output || !mask)
        return OV_ERROR;
    // Size 0 means no limit, so output must have room for the whole text; a mask with every second
    // bit set gives the most entries.
    writeRuns(output, 0, mask, byteCount, base);
    return 0;
}

int ovString_buildStringFromBitMaskW(wchar_t* output, const unsigned char* mask, int byteCount, int base)
{
    if (!output || !mask)
        return OV_ERROR;
    char text[kWideMaskText + 1];
    writeRuns(text, sizeof text, mask, byteCount, base);
    size_t i = 0;
    for (; text[i]; ++i)
        output[i] = static_cast<wchar_t>(text[i]);   /* digits, '-' and ',' only */
    output[i] = 0;
    return 0;
}

int ovStringFixed_listFormatNumericRangeA(char* list, int base, int bits)
{
    return formatNumericRange(list, base, bits);
}

int ovStringFixed_listFormatNumericRangeW(wchar_t* list, int base, int bits)
{
    return formatNumericRange(list, base, bits);
}

// Checks characters, not structure: "1--,," passes, while an empty or blank text gives 0.
// *hasRange is set by a ',' as well as a '-', and can be true beside a result of 0, as for "1,x".
int ovStringAsList_isNumericRange(const char* text, bool* hasRange)
{
    if (!text)
        return 0;
    if (hasRange)
        *hasRange = false;
    bool any = false;
    for (; *text; ++text)
    {
        char c = *text;
        if (c == ' ' || c == '\t')
            continue;
        if (!((c >= '0' && c <= '9') || c == '.' || c == ',' || c == '-'))
            return 0;
        if (hasRange && (c == ',' || c == '-'))
            *hasRange = true;
        any = true;
    }
    return any;
}

// *lower and *upper are inputs as well as results, so they must hold values before the call.
int ovString_isValidNumericRangeA(const char* text, bool allowSingle, int* lower, int* upper, bool* isRange)
{
    return isValidRange(text, allowSingle, lower, upper, isRange);
}

int ovString_isValidNumericRangeW(const wchar_t* text, bool allowSingle, int* lower, int* upper, bool* isRange)
{
    return isValidRange(text, allowSingle, lower, upper, isRange);
}

int ovStringAsList_matchStringInAlphaNumericRangeA(const char* list, const char* value, int level, const char* skip,
                                                   const char* trim, const char* drop, const char* separators,
                                                   const char* quotes, int* lower, int* upper, bool* isRange,
                                                   bool caseSensitive)
{
    return matchInRange(list, value, level, skip, trim, drop, separators, quotes, lower, upper, isRange, caseSensitive);
}

int ovStringAsList_matchStringInAlphaNumericRangeW(const wchar_t* list, const wchar_t* value, int level,
                                                   const wchar_t* skip, const wchar_t* trim, const wchar_t* drop,
                                                   const wchar_t* separators, const wchar_t* quotes, int* lower,
                                                   int* upper, bool* isRange, bool caseSensitive)
{
    return matchInRange(list, value, level, skip, trim, drop, separators, quotes, lower, upper, isRange, caseSensitive);
}

int ovStringFixed_listReadDoubleRangeA(const char* list, double* low, double* high)
{
    return readDoubleRange(list, low, high);
}

int ovStringFixed_listReadDoubleRangeW(const wchar_t* list, double* low, double* high)
{
    return readDoubleRange(list, low, high);
}

int ovStringFixed_listAddDoubleRangeA(char* list, double low, double high, int precision)
{
    // Size 0 turns the length check off, so list must be a terminated text, empty at first, with
    // room for the new entry.
    return addDoubleRange(list, 0, low, high, precision);
}

int ovStringFixed_listAddDoubleRangeW(wchar_t* list, double low, double high, int precision)
{
    return addDoubleRange(list, 0, low, high, precision);
}

int ovStringFixed_listFormatDoubleRangeA(char* list, int precision)
{
    return formatDoubleRange(list, precision);
}

int ovStringFixed_listFormatDoubleRangeW(wchar_t* list, int precision)
{
    return formatDoubleRange(list, precision);
}
