/* Case-blind comparison of wide texts, judged as _wcsicmp and _wcsnicmp judge them, for the
   key-in and column names a load compares a score of times per row: every locale folds
   the ASCII letters as ASCII does, but for the capital I of the Turkic ones, so only a
   pair holding that or a non-ASCII character asks the locale. */
#pragma once
#include <cstddef>
#include <cwctype>

inline bool noCase_sameChar(wchar_t a, wchar_t b)
{
    if (a == b)
        return true;
    auto plain = [](wchar_t ch) { return unsigned(ch) < 0x80 && ch != L'I'; };
    auto fold = [](wchar_t ch) { return ch >= L'A' && ch <= L'Z' ? wchar_t(ch + (L'a' - L'A')) : ch; };
    if (plain(a) && plain(b))
        return fold(a) == fold(b);
    return std::towlower(wint_t(a)) == std::towlower(wint_t(b));
}

/* _wcsicmp(a, b) == 0 */
inline bool noCase_equal(const wchar_t* a, const wchar_t* b)
{
    for (;; ++a, ++b)
    {
        if (!noCase_sameChar(*a, *b))
            return false;
        if (!*a)
            return true;
    }
}

/* _wcsnicmp(a, b, n) == 0 */
inline bool noCase_equalN(const wchar_t* a, const wchar_t* b, size_t n)
{
    for (; n > 0; --n, ++a, ++b)
    {
        if (!noCase_sameChar(*a, *b))
            return false;
        if (!*a)
            return true;
    }
    return true;
}

/* _wcsnicmp(text, prefix, wcslen(prefix)) == 0 */
inline bool noCase_startsWith(const wchar_t* text, const wchar_t* prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!noCase_sameChar(*text, *prefix))
            return false;
    return true;
}
