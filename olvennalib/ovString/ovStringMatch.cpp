/*
 * Matches texts against wildcard patterns in narrow and wide characters, and uses such patterns to
 * find, extract and rewrite parts of a narrow text. matchText compares plainly below level 1 and
 * otherwise runs a Matcher, which walks pattern and text side by side and recurses at '*', '|' and
 * sets. ovString_findSubStringWithWildcards asks for a whole match before it searches for a
 * partial one; expand measures from its answer what the first wildcard covers, and the functions
 * that write an output buffer copy that piece. No state outlives a call, as the remembered
 * failures belong to one Matcher.
 */
#include <algorithm>
#include <cctype>
#include <cstring>
#include <cwchar>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_set>
#include "ovString.h"
#include "ovStringList.h"
#include "ovStringMatch.h"
#include "ovStatus.h"

namespace {
const int kSubPatternMax = 255;
// The output buffer of ovString_replaceWithWildcards must hold 512 characters, since the
// terminator comes on top of these 511.
const size_t kReplaceMax = 511;

// toupper is undefined for negative values other than EOF, so the char passes through unsigned
// char first. The result follows the C locale.
inline int upper(char c) { return toupper(static_cast<unsigned char>(c)); }
/* the wide matcher folds ASCII only, so it does not depend on the locale */
inline int upper(wchar_t c) { return c >= L'a' && c <= L'z' ? c - L'a' + L'A' : static_cast<int>(c); }

template <class C> bool isAlnumAscii(C c)
{
    return (c >= C('0') && c <= C('9')) || (c >= C('a') && c <= C('z')) || (c >= C('A') && c <= C('Z'));
}

inline int token(char* t, const char* s) { return ovString_getTokenSizedA(t, s, nullptr, nullptr, nullptr, ",", nullptr, kSubPatternMax); }
inline int token(wchar_t* t, const wchar_t* s) { return ovString_getTokenSizedW(t, s, nullptr, nullptr, nullptr, L",", nullptr, kSubPatternMax); }

// Counts plain characters up to the end or an unmatched ']', then takes 2 off if the first '-'
// stands between letters or digits. "A[B-D]E" counts A, B, -, D and E as 5 and gives 3.
template <class C> int subStringLen(const C* text, int* start)
{
    if (!text)
        return 0;
    int s = start ? *start : 0;
    if (text[s] == C('^'))
    {
        ++s;
        if (start)
            *start = s;
    }
    int count = 0, depth = 0;
    for (const C* p = text + s; *p; ++p)
    {
        if (*p == C('['))
            ++depth;
        else if (*p == C(']'))
        {
            if (depth == 0)
                break;
            --depth;
        }
        else
            ++count;
    }
    /* a letter-or-digit range stands for one character */
    if (text[0])
        for (const C* d = text + 1; *d; ++d)
            if (*d == C('-'))
            {
                if (isAlnumAscii(d[-1]) && isAlnumAscii(d[1]))
                    count -= 2;
                break;
            }
    return count;
}

/* One match over pattern [p, pe) and text [t, te): level and case flag are fixed for the
   whole match, the plus rules only until the first '*' or '|'. A '*' or '|' tries the rest
   of the pattern at many places of the text; once such tries nest, the same rest is reached
   again through other choices, so the places where it failed are remembered (else the work
   grows exponentially with the number of wildcards). */
template <class C> struct Matcher
{
    int level;
    bool caseSensitive;
    const C* pattern = nullptr;   /* where the remembered places count from */
    const C* text = nullptr;
    size_t textLength = 0;
    mutable int depth = 0;        /* tries entered */
    mutable std::unordered_set<size_t> failed;
    static constexpr size_t bodyMax = std::is_same_v<C, char> ? 255 : 511;

    Matcher(int level, bool caseSensitive) : level(level), caseSensitive(caseSensitive) {}

    // Sets the origin that attempt measures its keys from, so a match must start here and not in
    // match.
    bool run(const C* p, const C* pe, const C* t, const C* te, bool plus)
    {
        pattern = p;
        text = t;
        textLength = static_cast<size_t>(te - t);
        return match(p, pe, t, te, plus);
    }

    /* One try of the rest of the pattern at a place of the text (the plus rules are over). */
    bool attempt(const C* p, const C* pe, const C* t, const C* te) const
    {
        if (depth == 0)
        {
            ++depth;   /* the first tries are all different places: nothing to remember */
            bool matched = match(p, pe, t, te, false);
            --depth;
            return matched;
        }
        // Each pair of pattern and text position gets its own number, because the text offset runs
        // from 0 to textLength. With a text of 4 characters, pattern offset 2 and text offset 3
        // give 2 * 5 + 3 = 13.
        size_t key = static_cast<size_t>(p - pattern) * (textLength + 1) + static_cast<size_t>(t - text);
        // The pair alone decides the outcome: pe, te, level and case flag stay the same within one
        // Matcher, and plus is false in each attempt.
        if (failed.count(key))
            return false;
        ++depth;
        bool matched = match(p, pe, t, te, false);
        --depth;
        if (!matched)
            failed.insert(key);
        return matched;
    }

    /* A sub-pattern against a piece of the text: a match of its own. */
    bool matchPiece(const C* p, const C* pe, const C* t, const C* te) const
    {
        // The piece needs its own Matcher because its pattern lives in another buffer and its text
        // ends elsewhere, so keys of the two would mix.
        Matcher<C> piece{level, caseSensitive};
        return piece.run(p, pe, t, te, false);
    }

    bool same(C a, C b) const { return caseSensitive ? a == b : upper(a) == upper(b); }

    // Succeeds only if pattern and text end together, so a pattern is anchored at both ends. A
    // wildcard that can take several lengths, or a closed set, hands on the rest of the pattern
    // and returns its answer. "A*C" against "ABC" takes A, tries C at B and fails, then tries it
    // at C and succeeds.
    bool match(const C* p, const C* pe, const C* t, const C* te, bool plus) const
    {
        while (p < pe)
        {
            C c = *p;
            if (c == C('*'))
            {
                if (++p == pe)
                    return true;
                for (const C* s = t;; ++s)
                {
                    // The try comes before the end test because the rest may also fit the empty
                    // text at te, as "A**" does with "A".
                    if (attempt(p, pe, s, te))
                        return true;
                    if (s == te)
                        return false;
                }
            }
            if (c == C('?'))
            {
                if (t == te || !isAlnumAscii(*t))
                    return false;
                ++p, ++t;
                continue;
            }
            if (c == C('|') && level >= 3)
            {
                ++p;
                if (attempt(p, pe, t, te))
                    return true;
                return t < te && attempt(p, pe, t + 1, te);
            }
            if (c == C('[') && level >= 2)
                if (const C* close = findClose(p, pe))
                    return matchSet(p, close, pe, t, te, plus);
            if (t == te || !same(c, *t))
                return false;
            ++p, ++t;
        }
        return t == te;
    }

    // Skips nested pairs: in "[A[BC],D]" the first ']' only brings depth back to 0, and the second
    // is returned.
    static const C* findClose(const C* open, const C* pe)
    {
        int depth = 0;
        for (const C* q = open + 1; q < pe; ++q)
        {
            if (*q == C('['))
                ++depth;
            else if (*q == C(']') && depth-- == 0)
                return q;
        }
        return nullptr;
    }

    bool isMember(const C* b, size_t n, C c, bool plus) const
    {
        for (size_t i = 0; i < n;)
        {
            if (plus && (b[i] == C('*') || b[i] == C('?') || b[i] == C('|')))
                return true;
            if (i + 2 < n && b[i + 1] == C('-'))
            {
                int x = b[i], y = b[i + 2], v = c;
                if (!caseSensitive)
                    x = upper(b[i]), y = upper(b[i + 2]), v = upper(c);
                // Either order of the ends works, so "C-A" holds the same characters as "A-C".
                // With case ignored, both ends and the character are folded first.
                if (v >= std::min(x, y) && v <= std::max(x, y))
                    return true;
                i += 3;
                continue;
            }
            if (same(b[i], c))
                return true;
            ++i;
        }
        return false;
    }

    bool matchSet(const C* open, const C* close, const C* pe, const C* t, const C* te, bool plus) const
    {
        // "[^]" has an empty body and accepts any one character, while "[]" accepts none.
        bool negated = open + 1 < close && open[1] == C('^');
        const C* body = open + (negated ? 2 : 1);
        size_t n = std::min(static_cast<size_t>(close - body), bodyMax);
        const C* rest = close + 1;
        if (level >= 3 && n >= 2 && std::find(body + 1, body + n, C(',')) != body + n)
            return matchAlternatives(body, n, negated, rest, pe, t, te, plus);
        // One test serves both kinds of set: a plain set fails on a non-member, a negated one on a
        // member, and both fail at the end of the text.
        if (t == te || isMember(body, n, *t, plus) == negated)
            return false;
        return match(rest, pe, t + 1, te, plus);
    }

    /* The first sub-pattern that fits is taken for good: no later one is tried when the
       rest of the pattern then fails. */
    bool matchAlternatives(const C* body, size_t n, bool negated, const C* rest, const C* pe, const C* t, const C* te,
                           bool plus) const
    {
        C list[bodyMax + 1];
        std::char_traits<C>::copy(list, body, n);
        list[n] = 0;
        C sub[kSubPatternMax + 1];
        size_t avail = static_cast<size_t>(te - t);
        for (const C* src = list; int k = token(sub, src); src += k)
        {
            size_t length = std::char_traits<C>::length(sub);
            const C* se = sub + length;
            // A sub-pattern with '*' or '|' can cover pieces of different lengths, so the sizes
            // are tried below; any other is tried at one length.
            bool open = std::find<const C*>(sub, se, C('*')) != se || std::find<const C*>(sub, se, C('|')) != se;
            if (!open)
            {
                size_t want = length;
                if constexpr (std::is_same_v<C, char>)
                    if (plus)
                        want = static_cast<size_t>(std::max(0, subStringLen(sub, nullptr)));
                // With "[AB,CD]E" against "CDE", AB fails on the first two characters, CD fits
                // them, and E is then matched at offset 2. Testing want against avail first keeps
                // t + want within the text.
                if (want <= avail && matchPiece(sub, se, t, t + want))
                    return match(rest, pe, t + want, te, plus);
                continue;
            }
            // Longest piece first, down to one character: a sub-pattern with '*' or '|' takes no
            // empty piece here.
            for (size_t m = avail; m >= 1; --m)
                if (matchPiece(sub, se, t, t + m))
                {
                    if (rest == pe && sub[length - 1] == C('*'))
                        return true;
                    return match(rest, pe, t + m, te, plus);
                }
        }
        return negated && t < te && match(rest, pe, t + 1, te, plus);
    }
};

template <class C> int matchText(const C* pattern, const C* text, int level, bool caseSensitive, bool plus)
{
    if (!pattern || !text)
        return 0;
    using T = std::char_traits<C>;
    size_t pl = T::length(pattern), tl = T::length(text);
    if (level < 1)
        return pl == tl && T::compare(pattern, text, pl) == 0;
    Matcher<C> m{level, caseSensitive};
    return m.run(pattern, pattern + pl, text, text + tl, plus) ? 1 : 0;
}

/* What the pattern's first wildcard stands for in text: from and count. */
int expand(const char* pattern, const char* text, int level, const char** from, size_t* count)
{
    const char* at = ovString_findSubStringWithWildcards(text, pattern, level);
    const char* wild = std::strpbrk(pattern, "?*");
    if (!at || !wild)
        return OV_ERROR;
    /* only level 1 holds one text character a pattern character before the wildcard */
    size_t prefix = std::min(static_cast<size_t>(wild - pattern), std::strlen(at));
    *from = at + prefix;
    size_t left = std::strlen(*from);
    size_t n = 0;
    if (level == 1 && *wild == '?')
        n = 1;
    else if (level == 1)
    {
        // For pattern "A*C*" and text "ABBCD" the star starts at "BBCD"; "C*" first fits when n is
        // 2, so the piece is "BB".
        if (at == text && matchText(pattern, text, 1, true, false))
        {
            /* the whole text matches: '*' takes what the matcher gives it, so that the
               wildcards behind it keep their own share */
            while (n < left && !matchText(wild + 1, *from + n, 1, true, false))
                ++n;
        }
        else
        {
            size_t segment = std::strcspn(wild + 1, "?*");
            n = left > segment ? left - segment : 0;
        }
    }
    *count = std::min(n, left);
    return 0;
}

} // namespace

int ovString_matchWithWildcards(const char* pattern, const char* text, int level, bool caseSensitive)
{
    return matchText(pattern, text, level, caseSensitive, false);
}

int ovString_matchWithWildcardsExtA(const char* pattern, const char* text, int level, bool caseSensitive)
{
    return matchText(pattern, text, level, caseSensitive, false);
}

int ovString_matchWithWildcardsExtW(const wchar_t* pattern, const wchar_t* text, int level, bool caseSensitive)
{
    return matchText(pattern, text, level, caseSensitive, false);
}

int ovString_matchWithWildcardsPlus(const char* pattern, const char* text, int level, bool caseSensitive)
{
    return matchText(pattern, text, level, caseSensitive, true);
}

int ovString_matchWithWildcardsSubStringLen(const char* body, int* start)
{
    return subStringLen(body, start);
}

int ovString_matchChar(char a, char b, bool caseSensitive)
{
    return caseSensitive ? a == b : upper(a) == upper(b);
}

int ovString_charIsWildCard(char c, int level)
{
    return level == 1 && (c == '?' || c == '*');
}

const char* ovString_findFirstWildCard(const char* text, int level)
{
    if (!text || level != 1)
        return nullptr;
    for (; *text; ++text)
        if (ovString_charIsWildCard(*text, level))
            return text;
    return nullptr;
}

const char* ovString_findSubStringWithWildcards(const char* text, const char* pattern, int level)
{
    if (!text || !pattern)
        return nullptr;
    // A whole match counts at each level and wins over a partial one. The search below needs a
    // level 1 wildcard and checks the pattern only up to its second one.
    if (ovString_matchWithWildcards(pattern, text, level, true))
        return text;
    const char* wild = ovString_findFirstWildCard(pattern, level);
    if (!wild)
        return nullptr;
    std::string_view prefix(pattern, static_cast<size_t>(wild - pattern));
    std::string_view segment(wild + 1, std::strcspn(wild + 1, "?*"));
    for (std::string_view rest(text); !rest.empty(); rest.remove_prefix(1))
    {
        if (!rest.starts_with(prefix))
            continue;
        std::string_view after = rest.substr(prefix.size());
        // after must hold a character before substr(1) is useful. "B?D" in "ABCDE" fits at B:
        // behind it lies "CDE", past the C the segment D follows, and "BCDE" is returned.
        if (*wild == '?' ? !after.empty() && after.substr(1).starts_with(segment) : after.find(segment) != std::string_view::npos)
            return rest.data();
    }
    return nullptr;
}

// output needs room for the longest piece, at most the length of text, and a terminator. It must
// not overlap the inputs, as it is cleared before they are read. A failed expansion leaves it
// empty and *rest unchanged.
int ovString_expandFirstWildcard(char* output, const char* pattern, const char* text, const char** rest, int level)
{
    if (!output || !pattern || !text)
        return OV_ERROR;
    *output = 0;
    const char* from;
    size_t count;
    if (expand(pattern, text, level, &from, &count) != 0)
        return OV_ERROR;
    std::memcpy(output, from, count);
    output[count] = 0;
    if (rest)
        *rest = from + count;
    return 0;
}

int ovString_replaceWithWildcards(const char* text, char* output, const char* pattern, const char* templ, int level)
{
    if (output)
        *output = 0;
    if (!text || !output || !pattern || !templ || !ovString_matchWithWildcards(pattern, text, level, true))
        return OV_ERROR;
    if (level > 1)
        return OV_ERROR;
    std::string built;
    int status = 0;
    if (level < 1)
        built = templ;
    // Pattern and text move past each piece in step, and the kind of wildcard in the template does
    // not matter. For "A?-*", "AB-CD" and the template "*_?", the star takes "B", then "-*" and
    // "-CD" remain and '?' takes "CD", giving "B_CD".
    for (const char* c = templ; level == 1 && *c; ++c)
    {
        if (*c != '?' && *c != '*')
        {
            built += *c;
            continue;
        }
        const char* from;
        size_t count;
        if (expand(pattern, text, 1, &from, &count) != 0)
        {
            // A template with more wildcards than the pattern ends here; the part built so far is
            // still copied out beside the error.
            status = OV_ERROR;
            break;
        }
        built.append(from, count);
        // expand succeeded, so the pattern has a wildcard and the search cannot return null.
        pattern = ovString_findFirstWildCard(pattern, 1) + 1;
        text = from + count;
    }
    /* a result cut to the output would be another name: whole or refused */
    if (built.size() > kReplaceMax)
        return OV_ERROR;
    std::memcpy(output, built.c_str(), built.size() + 1);
    return status;
}
