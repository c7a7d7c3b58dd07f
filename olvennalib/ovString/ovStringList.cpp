/*
 * Cuts delimited lists into entries and builds counting, indexing, membership and list comparison
 * on that one tokenizer. A call returns how many source characters it consumed, and callers
 * advance their pointer by that amount until it returns 0. Nothing is kept between calls, so the
 * caller's pointer is the whole position. The wide membership test first converts its arguments to
 * Windows-1252 and then runs the 8-bit code.
 */
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "ovString.h"
#include "ovStringList.h"
#include "winCrt.h"

namespace {

template <class C> size_t len(const C* s) { return std::char_traits<C>::length(s); }

// A null set contains nothing, which is how callers switch off a rule of the tokenizer.
template <class C> bool inSet(C c, const C* set)
{
    if (!set)
        return false;
    for (; *set; ++set)
        if (*set == c)
            return true;
    return false;
}

// Copies one entry to token and returns the characters consumed, including the separator. With ' '
// as skip and trim and ';' as separator, "  a b ;c" gives "a b" and returns 7. An empty entry
// still consumes its separator and returns 1, so 0 means that nothing was left to consume. A null
// token only measures.
template <class C>
int getToken(C* token, const C* source, const C* skip, const C* trim, const C* drop, const C* separators,
             const C* stop, const C* quotes, int scanLimit)
{
    if (!source)
        return 0;
    // The limit counts source characters, including skipped blanks and quotes, so the token never
    // gets more than scanLimit characters plus its terminator.
    size_t end = len(source);
    if (scanLimit > 0 && static_cast<size_t>(scanLimit) < end)
        end = static_cast<size_t>(scanLimit);
    size_t i = 0, out = 0;
    while (i < end && inSet(source[i], skip))
        ++i;
    bool quoted = false;
    while (i < end)
    {
        C c = source[i];
        // Quotes are tested first and never copied. Between them separators, stop and drop
        // characters are ordinary text, so "a;b" in quotes stays one entry.
        if (inSet(c, quotes))
        {
            quoted = !quoted;
            ++i;
            continue;
        }
        if (!quoted)
        {
            if (inSet(c, separators))
            {
                ++i;
                break;
            }
            // Unlike a separator, a stop character is not consumed: the next call sees it again
            // and returns 0 if it stands first.
            if (inSet(c, stop))
                break;
            if (inSet(c, drop))
            {
                ++i;
                continue;
            }
        }
        if (token)
            token[out] = c;
        ++out;
        ++i;
    }
    if (token)
    {
        token[out] = 0;
        // Trimming works on the copied text, after the quotes are gone, so it also removes
        // trailing characters that were quoted. The returned count is not affected.
        while (out > 0 && inSet(token[out - 1], trim))
            token[--out] = 0;
    }
    return static_cast<int>(i);
}

// Returns a pointer into the list itself, not a terminated entry: index 1 of "a;b;c" points at
// "b;c". Callers still have to cut the entry at its separator.
template <class C>
const C* listGetEntry(const C* list, const C* separators, const C* quotes, int index)
{
    if (!list || !separators || index < 0)
        return nullptr;
    const C* p = list;
    for (int i = 0; i < index; ++i)
    {
        int n = getToken<C>(nullptr, p, nullptr, nullptr, nullptr, separators, nullptr, quotes, 0);
        if (n == 0)
            return nullptr;
        p += n;
    }
    // Standing on the terminator means there is no such entry, so index 1 of "a;" is null.
    return *p ? p : nullptr;
}

// Empty entries count, but a trailing separator opens no new one: "a;;b" gives 3 and "a;b;" gives
// 2.
template <class C>
int countTokens(const C* text, const C* separators, const C* quotes)
{
    if (!text || !separators)
        return 0;
    int count = 0;
    for (int n; (n = getToken<C>(nullptr, text, nullptr, nullptr, nullptr, separators, nullptr, quotes, 0)) > 0; text += n)
        ++count;
    return count;
}

bool sameEntry(const char* a, const char* b, int ignoreCase)
{
    return (ignoreCase ? _stricmp(a, b) : std::strcmp(a, b)) == 0;
}

// Serves as the scan limit for entry buffers, which are one character larger for the terminator.
const int kEntryMax = 1023;

} // namespace

int ovString_getTokenSizedA(char* t, const char* s, const char* sk, const char* tr, const char* dr, const char* se, const char* st, int limit)
{
    return getToken<char>(t, s, sk, tr, dr, se, st, nullptr, limit);
}

int ovString_getTokenSizedW(wchar_t* t, const wchar_t* s, const wchar_t* sk, const wchar_t* tr, const wchar_t* dr,
                            const wchar_t* se, const wchar_t* st, int limit)
{
    return getToken<wchar_t>(t, s, sk, tr, dr, se, st, nullptr, limit);
}

// Without a limit the token buffer must be able to hold the longest possible entry, up to the
// whole source and its terminator.
int ovString_getTokenA(char* t, const char* s, const char* sk, const char* tr, const char* dr, const char* se, const char* st)
{
    return getToken<char>(t, s, sk, tr, dr, se, st, nullptr, 0);
}

int ovString_getTokenW(wchar_t* t, const wchar_t* s, const wchar_t* sk, const wchar_t* tr, const wchar_t* dr,
                       const wchar_t* se, const wchar_t* st)
{
    return getToken<wchar_t>(t, s, sk, tr, dr, se, st, nullptr, 0);
}

int ovString_getTokenSizedExtA(char* t, const char* s, const char* sk, const char* tr, const char* dr, const char* se,
                               const char* st, const char* q, int limit)
{
    return getToken<char>(t, s, sk, tr, dr, se, st, q, limit);
}

int ovString_getTokenSizedExtW(wchar_t* t, const wchar_t* s, const wchar_t* sk, const wchar_t* tr, const wchar_t* dr,
                               const wchar_t* se, const wchar_t* st, const wchar_t* q, int limit)
{
    return getToken<wchar_t>(t, s, sk, tr, dr, se, st, q, limit);
}

int ovString_getTokenExtA(char* t, const char* s, const char* sk, const char* tr, const char* dr, const char* se,
                          const char* st, const char* q)
{
    return getToken<char>(t, s, sk, tr, dr, se, st, q, 0);
}

int ovString_getTokenExtW(wchar_t* t, const wchar_t* s, const wchar_t* sk, const wchar_t* tr, const wchar_t* dr,
                          const wchar_t* se, const wchar_t* st, const wchar_t* q)
{
    return getToken<wchar_t>(t, s, sk, tr, dr, se, st, q, 0);
}

int ovString_listGetSize(const char* list, const char* separators, const char* quotes)
{
    return countTokens<char>(list, separators, quotes);
}

const char* ovString_listGetEntryA(const char* list, const char* separators, const char* quotes, int index)
{
    return listGetEntry<char>(list, separators, quotes, index);
}

const wchar_t* ovString_listGetEntryW(const wchar_t* list, const wchar_t* separators, const wchar_t* quotes, int index)
{
    return listGetEntry<wchar_t>(list, separators, quotes, index);
}

// Blanks and quotes are removed from the entries but not from value, so value must be passed
// without them. An empty value matches an empty entry, as in "a;;b", but not an empty list.
int ovString_listIsMemberExt(const char* list, const char* value, const char* separators, const char* blanks,
                             const char* quotes, int ignoreCase)
{
    if (!list || !value)
        return 0;
    char entry[kEntryMax + 1];
    for (int n; (n = getToken<char>(entry, list, blanks, blanks, nullptr, separators, nullptr, quotes, kEntryMax)) > 0; list += n)
        if (sameEntry(entry, value, ignoreCase))
            return 1;
    return 0;
}

int ovString_listIsMemberA(const char* list, const char* value, const char* separators, const char* blanks, int ignoreCase)
{
    return ovString_listIsMemberExt(list, value, separators, blanks, nullptr, ignoreCase);
}

int ovString_listIsMemberW(const wchar_t* list, const wchar_t* value, const wchar_t* separators,
                           const wchar_t* blanks, int ignoreCase)
{
    // A null argument stays null through the conversion, so a null list or value gives 0 and null
    // separators make the whole list one entry. The four copies are released whatever the result.
    char* l = ovString_dupWToA(list);
    char* v = ovString_dupWToA(value);
    char* s = ovString_dupWToA(separators);
    char* b = ovString_dupWToA(blanks);
    int result = ovString_listIsMemberExt(l, v, s, b, nullptr, ignoreCase);
    ovString_freeDupA(l);
    ovString_freeDupA(v);
    ovString_freeDupA(s);
    ovString_freeDupA(b);
    return result;
}

int ovString_listsAreSame(const char* first, const char* second, const char* separators, const char* blanks,
                          int ignoreCase, int anyOrder)
{
    if (!first || !second)
        return 0;
    char a[kEntryMax + 1], b[kEntryMax + 1];
    // Reads the next entry and moves the caller's pointer past it; false means the end of the
    // list.
    auto next = [&](const char*& p, char* entry) {
        int n = getToken<char>(entry, p, blanks, blanks, nullptr, separators, nullptr, nullptr, kEntryMax);
        p += n;
        return n > 0;
    };
    const char* p = first;
    if (!next(p, a))
        return 0;   /* a first list without any entry */
    if (!anyOrder)
    {
        const char* q = second;
        // The check above has already consumed the first entry, so the walk starts again from the
        // beginning.
        p = first;
        while (next(p, a))
        {
            if (!*a)
                continue;
            if (!next(q, b) || !sameEntry(a, b, ignoreCase))
                return 0;
        }
        return 1;
    }
    // Any order means membership in both directions. Repeats do not matter: "a;a;b" and "b;a" are
    // the same.
    for (p = first; next(p, a);)
        if (*a && !ovString_listIsMemberA(second, a, separators, blanks, ignoreCase))
            return 0;
    for (p = second; next(p, b);)
        if (*b && !ovString_listIsMemberA(first, b, separators, blanks, ignoreCase))
            return 0;
    return 1;
}

// The result is the number of entries between separators, not of characters: "ab;c" with ";" gives
// 2.
int ovString_countCharsA(const char* text, const char* separators)
{
    return countTokens<char>(text, separators, nullptr);
}

int ovString_countCharsW(const wchar_t* text, const wchar_t* separators)
{
    return countTokens<wchar_t>(text, separators, nullptr);
}

// Each wide character becomes exactly one byte, so n + 1 bytes are enough. The caller owns the
// copy and releases it with ovString_freeDupA, which pairs with the malloc here.
char* ovString_dupWToA(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const size_t n = wcslen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (!copy)
        return nullptr;
    for (size_t i = 0; i < n; ++i)
        copy[i] = static_cast<char>(ovString_toCp1252(text[i]));
    copy[n] = 0;
    return copy;
}

void ovString_freeDupA(char* text)
{
    std::free(text);
}

// Writes one byte per wide character and returns that number, or 0 when either pointer is null.
int ovString_copyWToA(char* buffer, const wchar_t* text)
{
    if (!buffer || !text)
        return 0;
    const size_t n = wcslen(text);
    for (size_t i = 0; i < n; ++i)
        buffer[i] = static_cast<char>(ovString_toCp1252(text[i]));
    return static_cast<int>(n);
}
