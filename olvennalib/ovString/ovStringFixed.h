/* The maker library's lists in caller-owned fixed buffers. Wide formats follow the C
   library's convention (%ls for a wide string). A pointer destination must hold the
   result; an array destination is bounded by its size. */
#pragma once
#include <cstdarg>
#include <cstddef>
#include <type_traits>
#include <wchar.h>

/* Appends the separator (unless the list is empty or ends in a line feed) and the
   formatted item to list, which holds at most size - 1 characters (size 0: no limit).
   0 when appended whole; 32768 with the list unchanged for a null list or format, an item
   over 1023 characters, or separator and item not fitting in size. */
int ovStringFixed_listAppendSizedExtVA(char* list, size_t size, const char* separator, int capitalise,
                                       const char* format, va_list args);
int ovStringFixed_listAppendSizedExtVW(wchar_t* list, size_t size, const wchar_t* separator, int capitalise,
                                       const wchar_t* format, va_list args);

inline int ovStringFixed_listAppendExtVA(char* list, const char* separator, int capitalise, const char* format, va_list args)
{
    return ovStringFixed_listAppendSizedExtVA(list, 0, separator, capitalise, format, args);
}

inline int ovStringFixed_listAppendExtVW(wchar_t* list, const wchar_t* separator, int capitalise, const wchar_t* format,
                                         va_list args)
{
    return ovStringFixed_listAppendSizedExtVW(list, 0, separator, capitalise, format, args);
}

template <typename C> constexpr bool ovIsListPointer = !std::is_array_v<std::remove_reference_t<C>>;

#define OV_LIST_APPEND_FORMS(CharT, SUFFIX)                                                                       \
    template <typename D>                                                                                           \
        requires(std::is_convertible_v<D, CharT*> && ovIsListPointer<D>)                                           \
    inline int ovStringFixed_listAppendExt##SUFFIX(D&& list, const CharT* separator, int capitalise,              \
                                                   const CharT* format, ...)                                        \
    {                                                                                                               \
        va_list args;                                                                                               \
        va_start(args, format);                                                                                     \
        int r = ovStringFixed_listAppendSizedExtV##SUFFIX(list, 0, separator, capitalise, format, args);          \
        va_end(args);                                                                                               \
        return r;                                                                                                   \
    }                                                                                                               \
    template <size_t N>                                                                                             \
    inline int ovStringFixed_listAppendExt##SUFFIX(CharT (&list)[N], const CharT* separator, int capitalise,      \
                                                   const CharT* format, ...)                                        \
    {                                                                                                               \
        va_list args;                                                                                               \
        va_start(args, format);                                                                                     \
        int r = ovStringFixed_listAppendSizedExtV##SUFFIX(list, N, separator, capitalise, format, args);          \
        va_end(args);                                                                                               \
        return r;                                                                                                   \
    }

OV_LIST_APPEND_FORMS(char, A)
OV_LIST_APPEND_FORMS(wchar_t, W)
#undef OV_LIST_APPEND_FORMS

/* The separator ", " and a capital first letter. */
template <typename D>
    requires(std::is_convertible_v<D, char*> && ovIsListPointer<D>)
inline int ovStringFixed_listAppendA(D&& list, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = ovStringFixed_listAppendSizedExtVA(list, 0, ", ", 1, format, args);
    va_end(args);
    return r;
}

template <size_t N>
inline int ovStringFixed_listAppendA(char (&list)[N], const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = ovStringFixed_listAppendSizedExtVA(list, N, ", ", 1, format, args);
    va_end(args);
    return r;
}

template <typename D>
    requires(std::is_convertible_v<D, wchar_t*> && ovIsListPointer<D>)
inline int ovStringFixed_listAppendW(D&& list, const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = ovStringFixed_listAppendSizedExtVW(list, 0, L", ", 1, format, args);
    va_end(args);
    return r;
}

template <size_t N>
inline int ovStringFixed_listAppendW(wchar_t (&list)[N], const wchar_t* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = ovStringFixed_listAppendSizedExtVW(list, N, L", ", 1, format, args);
    va_end(args);
    return r;
}

/* Shortens the list at its separators (outside quotes) until it and the suffix fit in
   maxLength, then writes the suffix at the cut. 0 when cut to fit; 32768 with the list
   unchanged when it is null, maxLength is below 4, the list already fits, or no cut
   leaves it within maxLength (its first entry alone is too long, or it has no
   separator). Only whole entries are ever removed. */
extern "C" {
int ovStringFixed_listTruncateBySeparatorExtA(char* list, const char* suffix, char separator, int maxLength, const char* quotes);
int ovStringFixed_listTruncateBySeparatorExtW(wchar_t* list, const wchar_t* suffix, wchar_t separator, int maxLength,
                                              const wchar_t* quotes);
int ovStringFixed_listTruncateBySeparatorA(char* list, char separator, int maxLength);
int ovStringFixed_listTruncateBySeparatorW(wchar_t* list, wchar_t separator, int maxLength);
}

/* Number ranges in fixed buffers. */
extern "C" {
/* Normalises an integer list in place through a mask of bits bits ("7, 1-3, 2, 5" →
   "1-3,5,7"); the buffer must hold the normalised text. */
int ovStringFixed_listFormatNumericRangeA(char* list, int base, int bits);
int ovStringFixed_listFormatNumericRangeW(wchar_t* list, int base, int bits);
/* Reads the first entry of a real-number list ("-10--5, 3"): returns the characters
   consumed, 0 at the end. */
int ovStringFixed_listReadDoubleRangeA(const char* list, double* low, double* high);
int ovStringFixed_listReadDoubleRangeW(const wchar_t* list, double* low, double* high);
/* Appends "low-high" (or "low" alone) after ", ", each at precision and trimmed to at
   least one decimal. */
int ovStringFixed_listAddDoubleRangeA(char* list, double low, double high, int precision);
int ovStringFixed_listAddDoubleRangeW(wchar_t* list, double low, double high, int precision);
/* Rewrites a real-number list (at most 511 characters) sorted by low values, without
   entries that lie inside an earlier one. */
int ovStringFixed_listFormatDoubleRangeA(char* list, int precision);
int ovStringFixed_listFormatDoubleRangeW(wchar_t* list, int precision);
}
