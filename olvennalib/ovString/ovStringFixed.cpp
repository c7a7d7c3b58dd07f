/*
 * Appends formatted items to separated lists in the caller's buffer and shortens such lists at a
 * separator. Narrow and wide entry points forward to two shared templates, with the format
 * overloads choosing the matching C library call. Both templates finish their checks before the
 * first write, so a refused call leaves the list as it was.
 */
#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>
#include "ovStringFixed.h"
#include "ovStatus.h"

namespace {
int format(char* out, size_t size, const char* f, va_list args) { return std::vsnprintf(out, size, f, args); }
int format(wchar_t* out, size_t size, const wchar_t* f, va_list args) { return std::vswprintf(out, size, f, args); }

template <class C>
int append(C* list, size_t size, const C* separator, int capitalise, const C* fmt, va_list args)
{
    if (!list || !fmt)
        return OV_ERROR;
    using T = std::char_traits<C>;
    size_t have = T::length(list);
    bool wasEmpty = have == 0;
    // An empty list, a trailing line feed or a null separator gives length 0, which also turns the
    // separator copy below into a no-op.
    const size_t separatorLength = !wasEmpty && list[have - 1] != C('\n') && separator ? T::length(separator) : 0;
    C item[1024];
    item[0] = 0;
    if (*fmt)
    {
        /* an item over 1023 characters, or a bad format, is refused rather than cut or dropped */
        const int n = format(item, 1024, fmt, args);
        // Both tests are needed: vsnprintf reports the full length of a text that was cut, while
        // vswprintf returns a negative number when the text does not fit.
        if (n < 0 || n > 1023)
            return OV_ERROR;
    }
    const size_t itemLength = T::length(item);
    /* the separator and the item go in whole or not at all */
    if (size && have + separatorLength + itemLength > size - 1)
        return OV_ERROR;
    T::copy(list + have, separator ? separator : item, separatorLength);
    have += separatorLength;
    // Only the first item of a list is capitalised, and only for the letters a to z.
    if (capitalise && wasEmpty && item[0] >= C('a') && item[0] <= C('z'))
        item[0] = static_cast<C>(item[0] - C('a') + C('A'));
    T::copy(list + have, item, itemLength);
    list[have + itemLength] = 0;
    return 0;
}

// The suffix is counted before the cut is chosen: "one,two,three" with maxLength 10 and "..." has
// limit 7 and cuts at 3 and 7, so it becomes "one,two...", exactly 10 characters.
template <class C>
int truncate(C* list, const C* suffix, C separator, int maxLength, const C* quotes)
{
    using T = std::char_traits<C>;
    if (!list || maxLength < 4)
        return OV_ERROR;
    size_t length = T::length(list);
    if (length <= static_cast<size_t>(maxLength))
        return OV_ERROR;
    size_t suffixLength = suffix ? T::length(suffix) : 0;
    size_t limit = static_cast<size_t>(maxLength) > suffixLength ? static_cast<size_t>(maxLength) - suffixLength : 0;
    /* separators outside quotes are the only places where one entry ends and the next begins */
    std::vector<size_t> cuts;
    bool quoted = false;
    for (size_t i = 0; i < length; ++i)
    {
        // Each character in quotes toggles the same state, so an opening quote may be closed by a
        // different one from the set.
        bool isQuote = false;
        for (const C* q = quotes; q && *q; ++q)
            isQuote = isQuote || *q == list[i];
        if (isQuote)
            quoted = !quoted;
        else if (!quoted && list[i] == separator)
            cuts.push_back(i);
    }
    if (cuts.empty())
        return OV_ERROR;
    /* the last cut that leaves room for the suffix; a first entry too long even alone
       cannot be shortened at a separator, and the list is left as it was */
    size_t cut = 0;
    bool   fits = false;
    // Cuts are in ascending order, so the last one accepted is the largest and keeps the most
    // entries.
    for (size_t c : cuts)
        if (c <= limit)
            cut = c, fits = true;
    if (!fits)
        return OV_ERROR;
    if (suffix)
        T::copy(list + cut, suffix, suffixLength);
    list[cut + suffixLength] = 0;
    return 0;
}

} // namespace

int ovStringFixed_listAppendSizedExtVA(char* list, size_t size, const char* separator, int capitalise, const char* f, va_list args)
{
    return append(list, size, separator, capitalise, f, args);
}

int ovStringFixed_listAppendSizedExtVW(wchar_t* list, size_t size, const wchar_t* separator, int capitalise,
                                       const wchar_t* f, va_list args)
{
    return append(list, size, separator, capitalise, f, args);
}

int ovStringFixed_listTruncateBySeparatorExtA(char* list, const char* suffix, char separator, int maxLength, const char* quotes)
{
    return truncate(list, suffix, separator, maxLength, quotes);
}

int ovStringFixed_listTruncateBySeparatorExtW(wchar_t* list, const wchar_t* suffix, wchar_t separator, int maxLength,
                                              const wchar_t* quotes)
{
    return truncate(list, suffix, separator, maxLength, quotes);
}

int ovStringFixed_listTruncateBySeparatorA(char* list, char separator, int maxLength)
{
    // The cast gives the null a character type; template deduction fails on a plain nullptr here.
    return truncate(list, "...", separator, maxLength, static_cast<const char*>(nullptr));
}

int ovStringFixed_listTruncateBySeparatorW(wchar_t* list, wchar_t separator, int maxLength)
{
    return truncate(list, L"...", separator, maxLength, static_cast<const wchar_t*>(nullptr));
}
