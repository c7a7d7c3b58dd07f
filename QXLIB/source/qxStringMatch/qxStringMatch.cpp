/*
 * Compares, searches and tests text in the build's own width and in plain char. The shared logic
 * sits in templates that rely on overloads for case folding and length, and thin public functions
 * pick the character type; suffix comparison without case and the numeric tests go to ovString. No
 * state is kept between calls. Null is treated differently from group to group: some comparisons
 * answer 0, as if equal, others -1, so callers that may hold null must know which one they use.
 */
#include <cctype>
#include <climits>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include "mdlHeap.h"
#include "ovString.h"
#include "qxStringMatch.h"
#include "winCrt.h"

template <class C> static inline size_t lengthOf(const C* s) { return std::char_traits<C>::length(s); }
// The cast matters because toupper is undefined for negative values other than EOF: where char is
// signed, the byte 0xE4 would arrive as -28.
[[maybe_unused]] static inline int upperOf(char c) { return toupper(static_cast<unsigned char>(c)); }
[[maybe_unused]] static inline int upperOf(wchar_t c) { return static_cast<int>(towupper(static_cast<wint_t>(c))); }
[[maybe_unused]] static inline int lowerOf(wchar_t c) { return static_cast<int>(towlower(static_cast<wint_t>(c))); }
[[maybe_unused]] static inline int lowerOf(char c) { return tolower(static_cast<unsigned char>(c)); }
[[maybe_unused]] static inline int cNCaseCmp(const char* a, const char* b, size_t n) { return _strnicmp(a, b, n); }
[[maybe_unused]] static inline int cNCaseCmp(const wchar_t* a, const wchar_t* b, size_t n) { return _wcsnicmp(a, b, n); }
// The ovString functions take an int, and a count above INT_MAX could turn negative in a plain
// conversion.
static inline int clampInt(size_t n) { return n > INT_MAX ? INT_MAX : static_cast<int>(n); }

/* ---- comparisons ---- */

template <class C> static int cmpNoCase(const C* a, const C* b)
{
    // A null on either side reports 0, the same answer as for equal texts.
    if (!a || !b)
        return 0;
    size_t la = lengthOf(a), lb = lengthOf(b);
    // The longer length makes the comparison reach the shorter text's terminator: abc and abcd
    // differ at the fourth character, while a limit of 3 would call them equal.
    return cNCaseCmp(a, b, la > lb ? la : lb);
}

int qxStringMatch_cmpNoCase(const TChar* a, const TChar* b) { return cmpNoCase(a, b); }
int qxStringMatch_cmpNoCaseA(const char* a, const char* b) { return cmpNoCase(a, b); }
int qxStringMatch_cmpNoCaseN(const TChar* a, const TChar* b, size_t count) { return a && b ? cNCaseCmp(a, b, count) : 0; }
int qxStringMatch_cmpNoCaseNA(const char* a, const char* b, size_t count) { return a && b ? cNCaseCmp(a, b, count) : 0; }

template <class C> static int cmpPrefixNoCase(const C* text, const C* prefix)
{
    // Only as many characters as the prefix has are compared, so an empty prefix matches any text.
    return text && prefix ? cNCaseCmp(text, prefix, lengthOf(prefix)) : -1;
}

int qxStringMatch_cmpPrefixNoCase(const TChar* text, const TChar* prefix) { return cmpPrefixNoCase(text, prefix); }
int qxStringMatch_cmpPrefixNoCaseA(const char* text, const char* prefix) { return cmpPrefixNoCase(text, prefix); }

int qxStringMatch_cmpSuffixN(const TChar* a, const TChar* b, size_t count)
{
    if (!a || !b || count == 0)
        return -1;
    size_t la = lengthOf(a), lb = lengthOf(b);
    // A text no longer than count is compared whole. With count 4, report.txt and a.txt both
    // shrink to .txt and are equal.
    const TChar* ta = la > count ? a + la - count : a;
    const TChar* tb = lb > count ? b + lb - count : b;
#if QX_WIDE_TEXT
    return wcscmp(ta, tb);
#else
    return strcmp(ta, tb);
#endif
}

int qxStringMatch_cmpSuffixNoCaseN(const TChar* a, const TChar* b, size_t count)
{
#if QX_WIDE_TEXT
    return ovString_cmpSuffixNoCaseNW(a, b, clampInt(count));
#else
    return ovString_cmpSuffixNoCaseNA(a, b, clampInt(count));
#endif
}

int qxStringMatch_cmpSuffixNoCaseNA(const char* a, const char* b, size_t count)
{
    return ovString_cmpSuffixNoCaseNA(a, b, clampInt(count));
}

int qxStringMatch_cmpSuffixNoCase(const TChar* text, const TChar* suffix)
{
    // Using the suffix's own length as the count turns the comparison of two endings into a test
    // of whether text ends with suffix.
    return text && suffix ? qxStringMatch_cmpSuffixNoCaseN(text, suffix, lengthOf(suffix)) : -1;
}

int qxStringMatch_cmpSuffixNoCaseA(const char* text, const char* suffix)
{
    return text && suffix ? qxStringMatch_cmpSuffixNoCaseNA(text, suffix, strlen(suffix)) : -1;
}

static inline bool isWhite(TChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int qxStringMatch_cmpNoWhiteSpace(const TChar* a, const TChar* b, bool caseSensitive, size_t count)
{
    if (!a || !b)
        return 0;
    // count limits the characters compared and not those skipped, so white space does not use it
    // up.
    for (size_t i = 0; i < count; ++i)
    {
        // Skipping comes before the terminator is looked at, so trailing blanks do not count
        // either: "a b " equals "ab".
        while (isWhite(*a))
            ++a;
        while (isWhite(*b))
            ++b;
        int ca = caseSensitive ? static_cast<int>(*a) : lowerOf(*a);
        int cb = caseSensitive ? static_cast<int>(*b) : lowerOf(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        // Both texts end here, as the characters were just found equal; going on would read past
        // the terminators.
        if (!ca)
            break;
        ++a, ++b;
    }
    return 0;
}

/* ---- searches ---- */

/* The first occurrence of sought[0, ls) within text[0, lt), exact or ignoring case. */
template <class C> static C* findIn(const C* text, size_t lt, const C* sought, size_t ls, bool caseSensitive)
{
    // Written as a sum because lt - ls would wrap around for unsigned sizes when the sought text
    // is longer. An empty sought text is found at the start.
    for (size_t i = 0; i + ls <= lt; ++i)
    {
        size_t k = 0;
        if (caseSensitive)
            while (k < ls && text[i + k] == sought[k])
                ++k;
        else
            while (k < ls && upperOf(text[i + k]) == upperOf(sought[k]))
                ++k;
        if (k == ls)
            return const_cast<C*>(text + i);
    }
    return nullptr;
}

template <class C> static C* findStringNI(const C* text, const C* sought, size_t count)
{
    if (!text || !sought || count == 0)
        return nullptr;
    size_t lt = lengthOf(text), ls = lengthOf(sought);
    if (lt < ls)
        return nullptr;
    // The whole match must lie within the first count characters: cd is not found in abcdef with a
    // count of 3.
    return findIn(text, lt < count ? lt : count, sought, ls, false);
}

TChar* qxStringMatch_findStringNI(const TChar* text, const TChar* sought, size_t count) { return findStringNI(text, sought, count); }
char* qxStringMatch_findStringNAI(const char* text, const char* sought, size_t count) { return findStringNI(text, sought, count); }

TChar* qxStringMatch_findTStringI(const TChar* text, const TChar* sought)
{
    // An empty text gives a count of 0 and therefore null, even when the sought text is empty too.
    return text && sought ? findStringNI(text, sought, lengthOf(text)) : nullptr;
}

char* qxStringMatch_findAStringI(const char* text, const char* sought)
{
    return text && sought ? findStringNI(text, sought, strlen(text)) : nullptr;
}

TChar* qxStringMatch_findStringExt(const TChar* text, const TChar* sought, size_t textCount, size_t soughtCount, bool caseSensitive)
{
    if (!text || !sought || textCount == 0 || soughtCount == 0)
        return nullptr;
    size_t lt = lengthOf(text), ls = lengthOf(sought);
    // Both counts are upper limits; a count beyond the terminator is cut to the real length, so
    // neither text is read past its end.
    return findIn(text, lt < textCount ? lt : textCount, sought, ls < soughtCount ? ls : soughtCount, caseSensitive);
}

// Finds the first character of text that occurs anywhere in set; set is not looked for as a whole.
TChar* qxStringMatch_findSubString(const TChar* text, const TChar* set)
{
    if (!text || !set)
        return nullptr;
#if QX_WIDE_TEXT
    return const_cast<TChar*>(wcspbrk(text, set));
#else
    return const_cast<TChar*>(strpbrk(text, set));
#endif
}

/* ---- tests ---- */

template <class Pred> static bool allOrAny(const TChar* text, bool all, Pred counts)
{
    // An empty text fails here for both values of all, so a caller that wants another answer must
    // handle it first.
    if (!text || !*text)
        return false;
    for (; *text; ++text)
    {
        bool c = counts(*text);
        // With all set, the first character that fails settles the answer as false; without it,
        // the first one that passes settles it as true. Reaching the end means nothing decided
        // earlier, and the result is all itself.
        if (c != all)
            return c;
    }
    return all;
}

// Going through the unsigned type keeps high codes small: a signed char holding 0x84 gives 132 and
// not a huge number, which the range tests need.
static inline UInt32 codeOf(TChar c) { return static_cast<UInt32>(static_cast<std::make_unsigned_t<TChar>>(c)); }
static inline bool isLetter(TChar c)
{
    UInt32 u = codeOf(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= 128 && u <= 165);
}

bool qxStringMatch_isAlpha(const TChar* text, bool all) { return allOrAny(text, all, isLetter); }

bool qxStringMatch_isAlphaA(const char* text, bool all) { return ovString_isAlpha(text, all) != 0; }

bool qxStringMatch_isAlphaNumeric(const TChar* text, bool all)
{
    return allOrAny(text, all, [](TChar c) { return isLetter(c) || (c >= '0' && c <= '9'); });
}

bool qxStringMatch_isNumeric(const TChar* text, bool all, bool allowPoint, bool allowLeadingMinus)
{
#if QX_WIDE_TEXT
    return ovString_isNumericExtW(text, all, allowPoint, allowLeadingMinus) != 0;
#else
    return ovString_isNumericExtA(text, all, allowPoint, allowLeadingMinus) != 0;
#endif
}

bool qxStringMatch_isNumericW(const WChar* text, bool all, bool allowPoint, bool allowLeadingMinus)
{
    return ovString_isNumericExtW(text, all, allowPoint, allowLeadingMinus) != 0;
}

bool qxStringMatch_isNumericA(const char* text, bool all, bool allowPoint, bool allowLeadingMinus)
{
    return ovString_isNumericExtA(text, all, allowPoint, allowLeadingMinus) != 0;
}

bool qxStringMatch_isPrintable(const TChar* text, bool all)
{
    // Here an empty text answers with all, where allOrAny would answer false.
    if (!text || !*text)
        return all;
    return allOrAny(text, all, [](TChar c) {
        UInt32 u = codeOf(c);
        return !(u < 32 || u == 127 || u == 255);
    });
}

bool qxStringMatch_isQuoted(const TChar* text, const TChar* quotes)
{
    if (!text || !quotes || !*quotes)
        return false;
    size_t len = lengthOf(text);
    TChar q = quotes[0];
    // Only the first character of quotes is considered. One quote is required at each end with
    // something else beside it, so "a" passes while "" and ""a"" do not.
    return len > 2 && text[0] == q && text[len - 1] == q && text[1] != q && text[len - 2] != q;
}

int qxStringMatch_calcLevenshteinDistance(const TChar* a, const TChar* b)
{
    size_t la = a ? lengthOf(a) : 0, lb = b ? lengthOf(b) : 0;
    // Null counts as empty, and the distance to an empty text is the length of the other: every
    // character has to be added.
    if (la == 0 || lb == 0)
        return static_cast<int>(la > lb ? la : lb);
    /* two rows of the table are enough for its last cell */
    unsigned* prev = static_cast<unsigned*>(dlmSystem_mdlMalloc((lb + 1) * sizeof(unsigned)));
    unsigned* row = static_cast<unsigned*>(dlmSystem_mdlMalloc((lb + 1) * sizeof(unsigned)));
    // Either allocation may have failed alone, so both pointers are released before -1 is
    // returned, a value no real distance has.
    if (!prev || !row)
    {
        dlmSystem_mdlFree(prev);
        dlmSystem_mdlFree(row);
        return -1;
    }
    // The row for an empty start of a: reaching the first j characters of b takes j insertions.
    for (size_t j = 0; j <= lb; ++j)
        prev[j] = static_cast<unsigned>(j);
    for (size_t i = 1; i <= la; ++i)
    {
        row[0] = static_cast<unsigned>(i);
        for (size_t j = 1; j <= lb; ++j)
        {
            if (a[i - 1] == b[j - 1])
                row[j] = prev[j - 1];
            else
            {
                // The cheapest of deleting, inserting and replacing, plus one. For cat and cut at
                // the second letters, the neighbours are 1, 1 and 0 on the diagonal, so the cell
                // becomes 1.
                unsigned m = prev[j] < row[j - 1] ? prev[j] : row[j - 1];
                row[j] = 1 + (prev[j - 1] < m ? prev[j - 1] : m);
            }
        }
        // The rows trade places, so the finished one serves as prev in the next round and the
        // older one is overwritten. After the last round the result is therefore in prev.
        unsigned* t = prev;
        prev = row;
        row = t;
    }
    int result = static_cast<int>(prev[lb]);
    dlmSystem_mdlFree(prev);
    dlmSystem_mdlFree(row);
    return result;
}
