/* Lists of items ("a, b, c") in caller-owned fixed arrays. The unbounded forms write
   without a limit when given a pointer (the array must hold the result) and are bounded
   by the array when given one; the N forms keep the list within a length limit by
   dropping whole items from its end. */
#pragma once
#include <cstdarg>
#include <cstddef>
#include <type_traits>
#include "DgnPlatform.h"
#include "qxTypes.h"

/* size: the destination's array size (0: unknown, no limit). */
int qxStringFixed_listAppendSizedV(TChar* dest, size_t size, const TChar* separator, bool capitalise,
                                   const TChar* format, va_list args);
int qxStringFixed_listAppendASizedV(char* dest, size_t size, const char* separator, bool capitalise,
                                    const char* format, va_list args);

inline int qxStringFixed_listAppendExtV(TChar* dest, const TChar* separator, bool capitalise, const TChar* format, va_list args)
{
    return qxStringFixed_listAppendSizedV(dest, 0, separator, capitalise, format, args);
}

inline int qxStringFixed_listAppendAExtV(char* dest, const char* separator, bool capitalise, const char* format, va_list args)
{
    return qxStringFixed_listAppendASizedV(dest, 0, separator, capitalise, format, args);
}

/* limit: the largest length the list may reach; extra: the caller's room estimate for
   the separator and the item (the scratch is sized to what is really appended). */
int qxStringFixed_listAppendExtN(TChar* dest, const TChar* separator, bool capitalise, const TChar* format, int limit,
                                 int extra, ...);
int qxStringFixed_listAppendN(TChar* dest, const TChar* format, int limit, int extra, ...);
int qxStringFixed_listAppendAExtN(char* dest, const char* separator, bool capitalise, const char* format, int limit,
                                  int extra, ...);
int qxStringFixed_listAppendNA(char* dest, const char* format, int limit, int extra, ...);

template <typename D> constexpr bool qxIsPointerDest = !std::is_array_v<std::remove_reference_t<D>>;

#define QXSTRINGFIXED_FORMS(CharT, NAME, SIZED)                                                                     \
    template <typename D>                                                                                             \
        requires(std::is_convertible_v<D, CharT*> && qxIsPointerDest<D>)                                             \
    inline int NAME##Ext(D&& dest, const CharT* separator, bool capitalise, const CharT* format, ...)                \
    {                                                                                                                 \
        va_list args;                                                                                                 \
        va_start(args, format);                                                                                       \
        int r = SIZED(dest, 0, separator, capitalise, format, args);                                                 \
        va_end(args);                                                                                                 \
        return r;                                                                                                     \
    }                                                                                                                 \
    template <size_t N>                                                                                               \
    inline int NAME##Ext(CharT (&dest)[N], const CharT* separator, bool capitalise, const CharT* format, ...)         \
    {                                                                                                                 \
        va_list args;                                                                                                 \
        va_start(args, format);                                                                                       \
        int r = SIZED(dest, N, separator, capitalise, format, args);                                                 \
        va_end(args);                                                                                                 \
        return r;                                                                                                     \
    }                                                                                                                 \
    template <typename D>                                                                                             \
        requires(std::is_convertible_v<D, CharT*> && qxIsPointerDest<D>)                                             \
    inline int NAME(D&& dest, const CharT* format, ...)                                                              \
    {                                                                                                                 \
        static const CharT sep[] = {CharT(','), CharT(' '), CharT(0)};                                               \
        va_list args;                                                                                                 \
        va_start(args, format);                                                                                       \
        int r = SIZED(dest, 0, sep, true, format, args);                                                             \
        va_end(args);                                                                                                 \
        return r;                                                                                                     \
    }                                                                                                                 \
    template <size_t N>                                                                                               \
    inline int NAME(CharT (&dest)[N], const CharT* format, ...)                                                      \
    {                                                                                                                 \
        static const CharT sep[] = {CharT(','), CharT(' '), CharT(0)};                                               \
        va_list args;                                                                                                 \
        va_start(args, format);                                                                                       \
        int r = SIZED(dest, N, sep, true, format, args);                                                             \
        va_end(args);                                                                                                 \
        return r;                                                                                                     \
    }

QXSTRINGFIXED_FORMS(TChar, qxStringFixed_listAppend, qxStringFixed_listAppendSizedV)
QXSTRINGFIXED_FORMS(char, qxStringFixed_listAppendA, qxStringFixed_listAppendASizedV)
#undef QXSTRINGFIXED_FORMS

/* Numeric range lists ("1-3,5,7-9"; decimal lists "1.5, 2-3.25"). Integer members are
   whole numbers or two joined by "-"; blanks are dropped. */
/* the smallest and largest number of an integer list (0 for none); always 0 */
int qxStringFixed_listFindNumericRangeLowHigh(const TChar* list, int* low, int* high);
int qxStringFixed_listFindNumericRangeLow(const TChar* list);
int qxStringFixed_listFindNumericRangeHigh(const TChar* list);
/* rewrites the integer list in place, ascending and merged, numbers below low dropped
   (low and high 0: the list's own); any span of numbers, with work bounded by the list */
int qxStringFixed_listFormatNumericRange(TChar* list, int low, int high);
int qxStringFixed_listFormatNumericRangeA(char* list, int low, int high);
/* numbers and ranges from low to high merged, other members kept once (ignoring case),
   numbers first or last; the result cut to the array's size */
int qxStringFixed_listFormatAlphaNumericRange(TChar* list, int low, int high, bool numbersFirst, bool ignored, int size);
int qxStringFixed_listFormatAlphaNumericRangeA(char* list, int low, int high, bool numbersFirst, bool ignored, int size);
/* The first decimal range of the list (distances in the active model's working units with
   units, scaled from the model's units to the active model's); the characters read, 0 at
   the end. A leading minus is the first number's sign; the next minus separates the ends. */
int qxStringFixed_listReadDoubleRange(const TChar* list, double* low, double* high, bool units, DgnModelRefP model);
/* appends "low" (low not below high) or "low-high"; the array holds the result */
int qxStringFixed_listAddDoubleRange(TChar* list, double low, double high, int decimals, bool units);
/* canonical, sorted by low ends, ranges inside an earlier one dropped; within 511 characters.
   The 8-bit form keeps the whole entries that fit size bytes with the terminator. */
int qxStringFixed_listFormatDoubleRange(TChar* list, bool units);
int qxStringFixed_listFormatDoubleRangeA(char* list, bool units, size_t size);
