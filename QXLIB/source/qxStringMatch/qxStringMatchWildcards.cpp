/*
 * Matches texts against wildcard patterns whose syntax grows with a level, and builds search,
 * expansion and replacement on that match. Calls enter through withWildcards, which sends the Perl
 * and Posix levels to a regular expression engine and the other levels to a matcher of its own.
 * The engine path keeps compiled patterns in one cache per character type, shared by all calls.
 * The own matcher passes from matchFull to matchAt, which tries a plain comparison and then walk;
 * walk comes back through attempt for the rest of a pattern behind a '*' or '|'. Replacement
 * repeatedly expands the first wildcard of what is left of the pattern and carries the rest of the
 * text to the next round.
 */
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <memory>
#include <pcre2posix.h>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include "ovRegex.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxWChar.h"
#include "qxStringMatch.h"
#include "qxStringMatchTesting.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxTChar.h"
#include "winCrt.h"

namespace {

template <class C> using Traits = std::char_traits<C>;

const size_t kWork = 256;   /* set text, alternatives and text pieces: at most 255 characters */

/* Upper-casing of the C runtime's "C" locale: only a to z change. */
template <class C> C upper(C c) { return c >= C('a') && c <= C('z') ? static_cast<C>(c - C('a') + C('A')) : c; }

template <class C> bool same(C a, C b, bool cs) { return cs ? a == b : upper(a) == upper(b); }

/* Range bounds compare as signed values for 8-bit text (bytes from 128 sort below ASCII). */
[[maybe_unused]] inline long code(char c) { return static_cast<signed char>(c); }
[[maybe_unused]] inline long code(wchar_t c) { return static_cast<long>(c); }

// The levels are lower limits, so these characters also count as wildcards on the regular
// expression levels. An opening bracket is not reported here; isRegEx looks for it separately.
bool isWild(wchar_t c, int level) { return ((c == L'*' || c == L'?') && level >= 1) || (c == L'|' && level >= 3); }
bool isWild(char c, int level) { return isWild(static_cast<wchar_t>(static_cast<unsigned char>(c)), level); }

// Tells whether the pattern holds a character with a special meaning on this level. matchAt relies
// on a false result to replace matching by a plain comparison, so a new special character in walk
// has to be added here too.
template <class C> bool isRegEx(const C* p, int level)
{
    if (!p)
        return false;
    static const char kRegex[] = "\\^.$({+-";
    for (const C* s = p; *s; ++s)
    {
        if (isWild(*s, level))
            return true;
        // The test for the first position comes before s[-1] is read, so nothing in front of the
        // pattern is touched.
        if (level > 1 && *s == C('[') && (s == p || s[-1] != C('\\')))
            return true;
        // The range test must come before the cast: a wide character such as 0x0124 would be cut
        // to 0x24 and be taken for '$'.
        if (level > 3 && *s > 0 && *s < 128 && std::strchr(kRegex, static_cast<char>(*s)))
            return true;
    }
    return false;
}

// The result is the number of input characters used up, by which walk advances to the next
// alternative; zero or less ends the list.
[[maybe_unused]] int tokenN(wchar_t* o, const wchar_t* i, const wchar_t* sep, int n) { return qxStringToken_getWTokenN(o, i, nullptr, nullptr, nullptr, sep, nullptr, n); }
int tokenN(char* o, const char* i, const char* sep, int n) { return qxStringToken_getATokenN(o, i, nullptr, nullptr, nullptr, sep, nullptr, n); }

/* ---- levels 4 and 5: compiled patterns are kept, since matching runs per element and a
   feature forest can hold many patterns; results are those of compiling on every call. ---- */

template <class C> struct Compiled
{
    // A compiled pattern owns its engine handles. Failed compilations are kept as well, with their
    // status, so that a bad pattern is not compiled again on each call.
    int                  level = -1;
    bool                 caseSensitive = false;
    std::basic_string<C> pattern;
    int                  status = 0;        /* what compiling gave */
    OVREGEX_Handle       perl = nullptr;
    regex_t              posix{};
    // Set only after regcomp succeeded, because only then is there something for regfree to
    // release.
    bool                 hasPosix = false;

    Compiled() = default;
    // A copy would hold the same handles and release them a second time.
    Compiled(const Compiled&) = delete;
    Compiled& operator=(const Compiled&) = delete;
    ~Compiled() { release(); }

    // Clears the marks after freeing, so a further call, for instance from the destructor, finds
    // nothing left to free.
    void release()
    {
        if (perl)
            ovRegex_destroy(perl);
        if (hasPosix)
            regfree(&posix);
        perl = nullptr;
        hasPosix = false;
        level = -1;
    }
};

// Finding and adding work as a pair: find leaves its key in key_, and slot stores the new entry
// under that key. No other find may come between the two.
template <class C> class PatternCache
{
public:
    Compiled<C>* find(int level, bool cs, const C* pattern)
    {
        // One leading character holds both level and case, so equal patterns with other settings
        // stay apart: level 4 gives '8' or '9', level 5 gives ':' or ';'.
        key_.assign(1, C('0' + level * 2 + (cs ? 1 : 0)));
        key_ += pattern;
        auto it = entries_.find(key_);
        return it == entries_.end() ? nullptr : it->second.get();
    }

    /* a new entry for the pattern find was last asked for */
    Compiled<C>* slot()
    {
        // Clearing destroys the compiled patterns too, so a pointer from find or slot may be used
        // only until the next slot call. matchRegex is done with its pointer before another
        // pattern can be compiled.
        if (entries_.size() >= kMost)
            entries_.clear();   /* bounds a run over ever new patterns */
        return (entries_[key_] = std::make_unique<Compiled<C>>()).get();
    }

private:
    static const size_t kMost = 4096;
    std::unordered_map<std::basic_string<C>, std::unique_ptr<Compiled<C>>> entries_;
    std::basic_string<C> key_;   /* level, case and pattern */
};

template <class C> PatternCache<C>& cache()
{
    static PatternCache<C> c;
    return c;
}

/* The pattern and subject as the engines read them: UTF-8 for wide text, 8-bit text as it is. */
[[maybe_unused]] std::string engineText(const wchar_t* w)
{
    // UTF-8 needs at most four bytes for a character, so the buffer holds the whole text and its
    // terminator. A failed conversion gives an empty string.
    size_t n = wcslen(w);
    std::string s(4 * n + 4, '\0');
    int used = qxWChar_toUTF8(s.data(), w, static_cast<int>(s.size()));
    s.resize(used > 0 ? std::strlen(s.c_str()) : 0);
    return s;
}
std::string engineText(const char* a) { return a; }

// Counts runs of the engine's compiler, failed ones included; a pattern found in the cache does
// not add to it.
size_t gCompiles = 0;

// Returns the kept entry or compiles and stores a new one. The result is not null even when
// compiling fails; callers must look at status before using a handle.
template <class C> Compiled<C>* compile(int level, bool cs, const C* pattern)
{
    if (Compiled<C>* hit = cache<C>().find(level, cs, pattern))
        return hit;
    Compiled<C>* e = cache<C>().slot();
    e->level = level;
    e->caseSensitive = cs;
    e->pattern = pattern;
    std::string p = engineText(pattern);
    ++gCompiles;
    if (level == QXSTRING_WILDCARD_Perl)
    {
        e->perl = ovRegex_create(p.c_str(), cs ? 0 : 1, 0, nullptr);
        e->status = e->perl ? QX_SUCCESS : QX_ERROR;
    }
    else
    {
        e->status = regcomp(&e->posix, p.c_str(), cs ? 0 : REG_ICASE);
        e->hasPosix = e->status == 0;
    }
    return e;
}

/* The subject as the engine reads it, on the stack for names of ordinary length. */
[[maybe_unused]] const char* engineSubject(const wchar_t* text, char* local, size_t localSize, std::string& heap)
{
    // The same bound as for patterns. With the 1024 bytes matchRegex provides, 255 wide characters
    // need exactly 4 * 255 + 4 = 1024 and stay on the stack, while 256 go to the heap string.
    size_t need = 4 * wcslen(text) + 4;
    char* out = local;
    if (need > localSize)
    {
        heap.resize(need);
        out = heap.data();
        localSize = need;
    }
    // After a failed conversion the buffer is made an empty subject, so the engine does not read
    // undefined bytes.
    if (qxWChar_toUTF8(out, text, static_cast<int>(localSize)) <= 0)
        out[0] = 0;
    return out;
}
const char* engineSubject(const char* text, char*, size_t, std::string&) { return text; }

// Returns a status and puts the match into *matched. A pattern that did not compile gives its
// compile status with *matched false, whereas a text that does not match is still a success.
template <class C> int matchRegex(bool* matched, const C* pattern, const C* text, int level, bool cs)
{
    *matched = false;
    Compiled<C>* e = compile(level, cs, pattern);
    if (e->status != 0)
        return e->status;
    // The subject may point into either of these two buffers, so both have to live until the
    // engine has finished.
    char local[1024];
    std::string heap;
    const char* subject = engineSubject(text, local, sizeof local, heap);
    if (level == QXSTRING_WILDCARD_Perl)
        *matched = ovRegex_matchString(e->perl, subject) == 1;
    else
    {
        // The positions are not read afterwards; only the return value decides. regexec also
        // accepts an occurrence inside the subject, so a match of the whole text needs ^ and $ in
        // the pattern.
        regmatch_t positions[45];
        *matched = regexec(&e->posix, subject, 45, positions, 0) == 0;
    }
    return QX_SUCCESS;
}

/* ---- levels 0 to 3 ---- */

/* One match of a pattern against a text. A '*' or '|' tries the rest of the pattern at many
   places of the text; once such tries nest, the same rest is reached again through other
   choices, so the places where it failed are remembered (else the work grows exponentially
   with the number of wildcards). */
template <class C> struct Memo
{
    // Both pointers are borrowed and must outlive the memo. Places are kept as offsets from them,
    // so a memo serves one pair of pattern and text at one level and case setting.
    const C*                   pattern;
    const C*                   text;
    size_t                     patternLength;
    size_t                     textLength;
    int                        depth = 0;   /* tries entered */
    std::unordered_set<size_t> failed;

    Memo(const C* p, const C* t)
        : pattern(p), text(t), patternLength(Traits<C>::length(p)), textLength(Traits<C>::length(t)) {}
};

template <class C> bool matchFull(const C* pattern, const C* text, int level, bool cs);
template <class C> bool matchAt(Memo<C>& memo, const C* p, const C* t, int level, bool cs);

/* One try of the rest of the pattern at a place of the text. */
template <class C> bool attempt(Memo<C>& memo, const C* p, const C* t, int level, bool cs)
{
    if (memo.depth == 0)
    {
        ++memo.depth;   /* the first tries are all different places: nothing to remember */
        bool matched = matchAt(memo, p, t, level, cs);
        --memo.depth;
        return matched;
    }
    // Numbers each pair of pattern and text offsets uniquely. A row has textLength + 1 places
    // because a try may also start at the terminator: with a text of 5 characters, pattern offset
    // 2 and text offset 3 give 2 * 6 + 3 = 15.
    size_t key = static_cast<size_t>(p - memo.pattern) * (memo.textLength + 1) + static_cast<size_t>(t - memo.text);
    if (memo.failed.count(key))
        return false;
    ++memo.depth;
    bool matched = matchAt(memo, p, t, level, cs);
    --memo.depth;
    // Only failures are worth keeping, since walk returns at once when a try succeeds.
    if (!matched)
        memo.failed.insert(key);
    return matched;
}

/* Characters an alternative without * and | stands for. */
template <class C> size_t fixedLength(const C* alt)
{
    size_t n = Traits<C>::length(alt), length = 0, open = 0;
    for (size_t i = 0; i < n; ++i)
    {
        C c = alt[i];
        // A leading '^' is a mark and not a character of the text, so it is not counted.
        if (i == 0 && c == C('^'))
            continue;
        if (c == C('['))
        {
            ++open;
            continue;
        }
        if (c == C(']'))
        {
            if (open == 0)
                break;
            --open;
            continue;
        }
        ++length;
    }
    // A range between letters or digits was counted as three characters but stands for one. For
    // "[A-Z]12" the first loop counts 5, and taking off 2 leaves 3.
    for (size_t i = 1; i + 1 < n; ++i)
    {
        // isalnum is defined only for values of an unsigned char and EOF, so negative and large
        // characters are sorted out before the call.
        auto alnum = [](C x) { return x > 0 && x < 128 && std::isalnum(static_cast<int>(x)); };
        if (alt[i] == C('-') && alnum(alt[i - 1]) && alnum(alt[i + 1]) && length >= 2)
            length -= 2;
    }
    return length;
}

template <class C> bool hasStarOrBar(const C* s)
{
    for (; *s; ++s)
        if (*s == C('*') || *s == C('|'))
            return true;
    return false;
}

/* Whether text[0 .. n) matches the pattern as a whole text. */
template <class C> bool matchPiece(const C* pattern, const C* text, size_t n, int level, bool cs)
{
    // The matcher reads up to a terminator, so the piece is copied to get one at its end;
    // otherwise the text behind the piece would count as well.
    C piece[kWork];
    if (n >= kWork)
        n = kWork - 1;
    Traits<C>::copy(piece, text, n);
    piece[n] = 0;
    return matchFull(pattern, piece, level, cs);
}

// Goes through pattern and text side by side. Fixed characters, '?' and sets use up text directly,
// while '*' and '|' hand the rest of the pattern to attempt. At the end of the pattern the text
// must be used up too, unless the last element allows more.
template <class C> bool walk(Memo<C>& memo, const C* p, const C* t, int level, bool cs)
{
    // True while the element just handled lets any remaining text follow. With "AB*" on "ABCD" the
    // walk ends with "CD" unread, and this flag makes it a match. It is cleared for each new
    // pattern element, so a '*' further left has no effect on the end.
    bool restMayFollow = false;
    while (*p)
    {
        if (level >= 1)
            restMayFollow = false;
        C c = *p;
        if (level < 0)
        {
            ++p;   /* every pattern character is a no-op */
            continue;
        }
        if (level == 0)
        {
            // Exact whatever cs says: texts that differ only in case were already accepted by the
            // comparison in matchAt.
            if (*t != c)
                return false;
            ++t;
            ++p;
            continue;
        }
        if (c == C('?'))
        {
            if (!*t)
                return false;
            ++t;
            ++p;
            continue;
        }
        if (c == C('|') && level >= 3)
        {
            // A '|' at the end takes one character if there is one, and the final test then wants
            // the text used up: "AB|" matches "AB" and "ABC" but not "ABCD".
            if (!p[1])
            {
                if (*t)
                    ++t;
                ++p;
                break;
            }
            // Several bars in a row multiply the tries, so a cheaper necessary condition is tested
            // first: the part behind them must match with a single '*' in their place. For "||AB"
            // that is "*AB", and a text that does not end in AB fails here without trying each
            // bar.
            size_t run = 0;
            while (p[run] == C('|') && p[run + 1])
                ++run;
            const C* after = p + run;
            if (run > 1 && after[0] && after[1])
            {
                std::basic_string<C> starred(1, C('*'));
                starred += after;
                if (!matchFull(starred.c_str(), t, level, cs))
                    return false;
            }
            // First the bar stands for nothing; only if the rest fails that way does it use up one
            // character below.
            if (attempt(memo, p + 1, t, level, cs))
                return true;
            if (!*t)
                return false;
            ++t;
            ++p;
            continue;
        }
        if (c == C('*'))
        {
            restMayFollow = true;
            ++p;
            if (!*p)
                continue;
            // The terminator is tried as well before the loop ends, because the rest may match an
            // empty text, for example when it is another '*'.
            for (const C* s = t;; ++s)
            {
                if (attempt(memo, p, s, level, cs))
                    return true;
                if (!*s)
                    break;
            }
            return false;
        }
        if (c == C('[') && level >= 2)
        {
            const C* open = p;
            ++p;
            bool negate = false;
            if (*p == C('^'))
            {
                negate = true;
                ++p;
            }
            // Counts nested brackets, so that an alternative may contain a set of its own: in
            // "[[A-C]X,DEF]" the set ends at the last bracket, not at the one behind C.
            const C* close = p;
            for (int depth = 1; *close; ++close)
            {
                if (*close == C('['))
                    ++depth;
                else if (*close == C(']') && --depth == 0)
                    break;
            }
            if (!*close)
            {
                /* no closing bracket: "[" stands for one character and the next pattern character is passed over */
                if (!*t)
                    return false;
                ++t;
                p = open[1] ? open + 2 : open + 1;
                continue;
            }
            C set[kWork];
            size_t setLength = static_cast<size_t>(close - p) < kWork - 1 ? static_cast<size_t>(close - p) : kWork - 1;
            Traits<C>::copy(set, p, setLength);
            set[setLength] = 0;
            p = close + 1;

            // A comma separates alternatives only from level 3 on and only when the set does not
            // begin with one. In "[,A]", or on level 2, it is an ordinary member.
            const C* comma = Traits<C>::find(set, setLength, C(','));
            if (level >= 3 && comma && comma != set)
            {
                size_t remaining = Traits<C>::length(t);
                bool found = false;
                size_t taken = 0;
                C alt[kWork];
                static const C sep[] = {C(','), C(0)};
                const C* s = set;
                // Alternatives are tried in the order written, and the first that fits decides how
                // much text is used. For "[ABC,DEF]X" on "DEFX", ABC fails on the piece "DEF",
                // then DEF fits, three characters are taken and X is compared next.
                for (int n; !found && (n = tokenN(alt, s, sep, static_cast<int>(kWork - 1))) > 0; s += n)
                {
                    if (!*alt)
                        continue;
                    if (!hasStarOrBar(alt))
                    {
                        size_t need = fixedLength(alt);
                        if (need <= remaining && matchPiece(alt, t, need, level, cs))
                        {
                            found = true;
                            taken = need;
                        }
                        continue;
                    }
                    // With a '*' or '|' the length is open, so pieces are tried from the longest
                    // down to one character. The longest fit wins, and an empty piece is never
                    // tried.
                    for (size_t len = remaining; len >= 1 && !found; --len)
                        if (matchPiece(alt, t, len, level, cs))
                        {
                            found = true;
                            taken = len;
                            size_t altLength = Traits<C>::length(alt);
                            if (alt[altLength - 1] == C('*'))
                                restMayFollow = true;
                        }
                }
                if (negate)
                {
                    /* a negated set of alternatives stands for one character that starts none of them */
                    if (found || !*t)
                        return false;
                    ++t;
                    continue;
                }
                if (!found)
                    return false;
                t += taken;
                // The flag was cleared at the start of this round, so it can be true here only
                // through an alternative that ends in '*'.
                if (restMayFollow && !*p)
                    return true;
                continue;
            }

            if (!*t)
                return false;
            bool holds = false;
            for (size_t i = 0; i < setLength && !holds; ++i)
            {
                C s = set[i];
                // A hyphen is a range sign only between two members; at either end of the set it
                // stands for itself. The lower bound has already been tested as a single member
                // one step earlier.
                if (s == C('-') && i > 0 && i + 1 < setLength)
                {
                    C lo = set[i - 1], hi = set[i + 1], x = *t;
                    if (!cs)
                    {
                        lo = upper(lo);
                        hi = upper(hi);
                        x = upper(x);
                    }
                    // Bounds may be given in either order: "[C-A]" accepts the same characters as
                    // "[A-C]". The swap follows the upper-casing, so it sees the values that are
                    // compared.
                    if (code(lo) > code(hi))
                        std::swap(lo, hi);
                    holds = code(x) >= code(lo) && code(x) <= code(hi);
                    ++i;   /* the upper bound is not tested again on its own */
                    continue;
                }
                // A wildcard inside a set accepts whatever character is there, so "[A?]" holds for
                // each one.
                holds = s == C('*') || s == C('?') || s == C('|') || same(s, *t, cs);
            }
            // One test for both kinds: a plain set fails when no member holds, a negated one when
            // some member does.
            if (holds == negate)
                return false;
            ++t;
            continue;
        }
        if (!*t || !same(c, *t, cs))
            return false;
        ++t;
        ++p;
    }
    return restMayFollow || !*t;
}

template <class C> bool equalWhole(const C* a, const C* b, bool cs)
{
    for (; *a && *b; ++a, ++b)
        if (cs ? *a != *b : upper(*a) != upper(*b))
            return false;
    return *a == *b;
}

[[maybe_unused]] bool equalNoCase(const wchar_t* a, const wchar_t* b) { return _wcsicmp(a, b) == 0; }
bool equalNoCase(const char* a, const char* b) { return qxStringMatch_cmpNoCaseA(a, b) == 0; }

/* The matcher on levels up to 3 and beyond 5 from a place of the memo's pattern and text,
   shortcut included. */
template <class C> bool matchAt(Memo<C>& memo, const C* p, const C* t, int level, bool cs)
{
    size_t left = memo.textLength - static_cast<size_t>(t - memo.text);
    // The remaining lengths are compared first, as that is cheap and makes both comparisons end
    // together. A failed shortcut is not yet a mismatch, since walk decides then. On level 0 this
    // is the place where case is ignored.
    if (level <= 3 && memo.patternLength - static_cast<size_t>(p - memo.pattern) == left && !isRegEx(p, level) &&
        (cs ? Traits<C>::compare(p, t, left) == 0 : equalNoCase(p, t)))
        return true;
    return walk(memo, p, t, level, cs);
}

/* A match of its own: a new pattern or text. */
template <class C> bool matchFull(const C* pattern, const C* text, int level, bool cs)
{
    // Starts with an empty memo, because failures noted for another pattern or text would mean
    // other places here.
    Memo<C> memo(pattern, text);
    return matchAt(memo, pattern, text, level, cs);
}

// The return value tells whether the question could be answered, *matched what the answer is: a
// text that does not match gives QX_SUCCESS and false. With a null argument *matched is not
// written, so callers should preset it.
template <class C> int withWildcards(bool* matched, const C* pattern, const C* text, int level, bool cs)
{
    if (!matched || !pattern || !text)
        return QX_ERROR;
    if (level == QXSTRING_WILDCARD_Perl || level == QXSTRING_WILDCARD_Posix)
        return matchRegex(matched, pattern, text, level, cs);
    *matched = matchFull(pattern, text, level, cs);
    return QX_SUCCESS;
}

} // namespace

size_t qxStringMatch_testCompileCount()
{
    return gCompiles;
}

int qxStringMatch_withWildcards(bool* matched, const TChar* pattern, const TChar* text, int level, bool caseSensitive)
{
    return withWildcards(matched, pattern, text, level, caseSensitive);
}

int qxStringMatch_withWildcardsA(bool* matched, const char* pattern, const char* text, int level, bool caseSensitive)
{
    return withWildcards(matched, pattern, text, level, caseSensitive);
}

bool qxStringMatch_charIsWildcard(TChar c, int level)
{
    return isWild(c, level);
}

const TChar* qxStringMatch_findFirstWildCard(const TChar* text, int level)
{
    if (!text)
        return nullptr;
    for (; *text; ++text)
        if (isWild(*text, level))
            return text;
    return nullptr;
}

bool qxStringMatch_isRegEx(const TChar* pattern, int level) { return isRegEx(pattern, level); }
bool qxStringMatch_isRegExA(const char* pattern, int level) { return isRegEx(pattern, level); }

// Returns the closing bracket of the first non-empty pair, or null. For "A[BC]" the result points
// to offset 4. An empty "[]" is passed over, and of several opening brackets the latest counts.
const TChar* qxStringMatch_findFirstRange(const TChar* text)
{
    if (!text)
        return nullptr;
    const TChar* open = nullptr;
    for (const TChar* s = text; *s; ++s)
    {
        if (*s == TEXT('['))
            open = s;
        else if (*s == TEXT(']') && open && s - open > 1)
            return s;
    }
    return nullptr;
}

int qxStringMatch_buildWildcardHints(TChar** handle, int level)
{
    // This check also guards the switch below, whose default branch may therefore assume level 4
    // or 5.
    if (!handle || level < 0 || level > 5)
        return QX_ERROR;
    static const TChar* const kLevel1 = TEXT("? - Represents any single letter or number\n* - Represents zero or more characters");
    static const TChar* const kLevel2 = TEXT("\n| - Represents either zero or one character\n"
                                             "[ABC] - Represents a subset of allowed characters (A, B or C)\n"
                                             "[A-Z] - Represents a range of allowed characters (from A to Z)\n"
                                             "[^A-Z] - Represents a range of disallowed characters (from A to Z)");
    static const TChar* const kLevel3 = TEXT("\n[ABC,DEF] - Represents either the string ABC or DEF");
    /* Reference pages for the two regular-expression syntaxes. */
    static const TChar* const kPerlPage = TEXT("https://en.wikipedia.org/wiki/Perl_Compatible_Regular_Expressions");
    static const TChar* const kPosixPage = TEXT("https://en.wikipedia.org/wiki/Regular_expression#POSIX_extended");
    switch (level)
    {
    case 0:
        return qxStringDynamic_add(handle, TEXT("No wildcards allowed"));
    case 1:
        return qxStringDynamic_add(handle, kLevel1);
    case 2:
    case 3:
    {
        int st = qxStringDynamic_add(handle, kLevel1);
        // Each part is appended only if the one before succeeded; after a failure the string may
        // hold the first parts.
        if (st == QX_SUCCESS)
            st = qxStringDynamic_add(handle, kLevel2);
        if (st == QX_SUCCESS && level == 3)
            st = qxStringDynamic_add(handle, kLevel3);
        return st;
    }
    default:
        // Each argument needs its own %s in the format, so a new hint line has to be added in both
        // places.
        return qxStringDynamic_addV(handle,
            TEXT("%s\n%s\n%s\n\n%s\n\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n%s\n"),
            level == 4 ? TEXT("Enter any Perl regular expression.") : TEXT("Enter any POSIX (extended) regular expression."),
            TEXT("For examples and further details, see:"),
            level == 4 ? kPerlPage : kPosixPage,
            TEXT("NB: To match the RE with the entire string, start the expression with ^ and end it with $."),
            TEXT("? - Matches the preceding character 0 or 1 times only, e.g. 'colou?r' will match 'colour' or 'color'."),
            TEXT("* - Matches the preceding character 0 or more times, e.g. fre*d will match 'frd', 'fred', 'freed', etc."),
            TEXT("+ - Matches the previous character 1 or more times, e.g. fre+d will match 'fred', 'freed', 'freeed', etc."),
            TEXT("{n} - Matches the preceding character, or character range, n times exactly."),
            TEXT("{n,m} - Matches the preceding character at least n times but not more than m times."),
            TEXT("{n,} - Matches the preceding character at least n times."),
            TEXT("[A-Z] - Represents a range of allowed characters (from A to Z)"),
            TEXT("[ABC] - Represents a subset of allowed characters (A, B or C)"),
            TEXT("^ - Outside square brackets matches only at the beginning of the target string."),
            TEXT("$ - Match only at the end of the target string."),
            TEXT(". - Matches any character(s) in this position."),
            TEXT("() - Used to form a discrete group, e.g. '(ABC|DEF)' will match either 'ABC' or 'DEF'"),
            TEXT("| - Match left OR right values, e.g. 'gr(a|e)y' will match 'gray' or 'grey'."),
            TEXT("[:digit:] - Only the digits 0 to 9"),
            TEXT("[:alnum:] - Any alphanumeric character 0-9 OR A-Z or a-z."),
            TEXT("[:alpha:] - Any alpha character A-Z or a-z."),
            TEXT("[:space:] - Any whitespace characters (space, tab, NL, FF, VT, CR)."));
    }
}

namespace {

/* Does the piece qualify behind a prefix occurrence for the given wildcard? */
bool pieceQualifies(const TChar* after, const std::basic_string<TChar>& piece, TChar wildcard)
{
    // Nothing fixed stands behind the wildcard, so the prefix alone decides.
    if (piece.empty())
        return true;
    size_t n = piece.size();
    // The length is checked first to keep the comparison from running past the terminator.
    auto at = [&](const TChar* s) { return Traits<TChar>::length(s) >= n && Traits<TChar>::compare(s, piece.c_str(), n) == 0; };
    if (wildcard == TEXT('?'))
        return *after && at(after + 1);
    if (wildcard == TEXT('*'))
    {
        for (const TChar* s = after; *s; ++s)
            if (at(s))
                return true;
        return false;
    }
    // The remaining wildcard is '|': the piece follows at once or after one character.
    return at(after) || (*after && at(after + 1));
}

} // namespace

// Returns the text itself on a whole match, otherwise the first place where the part up to the
// second wildcard fits. For "B?D" in "ABCDE" at level 1, the prefix "B" is found at offset 1 and
// "D" follows one character later, so the result points to "BCDE".
const TChar* qxStringMatch_findSubStringWithWildcards(const TChar* text, const TChar* pattern, int level, bool caseSensitive)
{
    if (!text || !pattern)
        return nullptr;
    bool whole = false;
    if (qxStringMatch_withWildcards(&whole, pattern, text, level, caseSensitive) == QX_SUCCESS && whole)
        return text;
    const TChar* wild = qxStringMatch_findFirstWildCard(pattern, level);
    // Without a wildcard only the whole match above can succeed; a plain pattern is not searched
    // for inside the text.
    if (!wild)
        return nullptr;
    std::basic_string<TChar> prefix(pattern, wild);
    const TChar* next = qxStringMatch_findFirstWildCard(wild + 1, level);
    std::basic_string<TChar> piece = next ? std::basic_string<TChar>(wild + 1, next) : std::basic_string<TChar>(wild + 1);
    size_t textLength = Traits<TChar>::length(text);
    // Written as a sum because textLength - prefix.size() would wrap around for a prefix longer
    // than the text.
    for (size_t i = 0; i + prefix.size() <= textLength; ++i)
        if (Traits<TChar>::compare(text + i, prefix.c_str(), prefix.size()) == 0 &&
            pieceQualifies(text + i + prefix.size(), piece, *wild))
            return text + i;
    return nullptr;
}

// Writes what the first wildcard stands for to out and sets *rest to the text behind it. Out needs
// room for up to the length of the text and a terminator. On an error with valid arguments out is
// empty and *rest is not set.
int qxStringMatch_expandFirstWildcard(TChar* out, const TChar* pattern, const TChar* text, const TChar** rest,
                                      int level, bool caseSensitive)
{
    if (!out || !pattern || !text)
        return QX_ERROR;
    out[0] = 0;
    const TChar* wild = qxStringMatch_findFirstWildCard(pattern, level);
    const TChar* found = qxStringMatch_findSubStringWithWildcards(text, pattern, level, caseSensitive);
    if (!wild || !found)
        return QX_ERROR;
    size_t prefixLength = static_cast<size_t>(wild - pattern) + 1;   /* up to and including the wildcard */
    const TChar* next = qxStringMatch_findFirstWildCard(wild + 1, level);
    size_t pieceLength = next ? static_cast<size_t>(next - wild - 1) : Traits<TChar>::length(wild + 1);
    /* where the wildcard sits in the text: one text character a pattern character holds only
       at level 1, the one level that expands anything; elsewhere at most the text's end */
    const TChar* at = found + std::min(prefixLength - 1, Traits<TChar>::length(found));
    size_t count = 0;
    if (level == QXSTRING_WILDCARD_Simple)
    {
        // A '*' gets what is left after the characters before it and the piece behind it. For
        // "A*C" on "ABBC", prefixLength is 2 and pieceLength 1, so count is 4 - 1 - 2 + 1 = 2,
        // giving "BB". The condition keeps the unsigned subtraction from wrapping.
        size_t remaining = Traits<TChar>::length(found);
        if (*wild == TEXT('?'))
            count = *at ? 1 : 0;
        else if (*wild == TEXT('*') && remaining + 1 >= pieceLength + prefixLength)
            count = remaining - pieceLength - prefixLength + 1;
    }
    size_t available = Traits<TChar>::length(at);
    if (count > available)
        count = available;
    Traits<TChar>::copy(out, at, count);
    out[count] = 0;
    if (rest)
        *rest = at + count;
    return QX_SUCCESS;
}

int qxStringMatch_replaceWithWildcards(const TChar* text, TChar* out, const TChar* pattern, const TChar* replacement,
                                       int level, bool caseSensitive)
{
    if (!out)
        return QX_ERROR;
    bool matched = false;
    if (!text || !pattern || !replacement ||
        qxStringMatch_withWildcards(&matched, pattern, text, level, caseSensitive) != QX_SUCCESS)
    {
        out[0] = 0;
        return QX_ERROR;
    }
    // The size is not passed in, so callers must provide an out buffer of this many characters.
    const size_t kOut = 512;
    /* a result is whole or refused (out empty): cut, it would be another text or name */
    auto whole = [&](const TChar* result, int status) {
        if (qxTChar_copyWhole(out, kOut, result) == QX_SUCCESS)
            return status;
        out[0] = 0;
        return QX_ERROR;
    };
    if (!matched)
    {
        // Without a match the text itself goes to out, limited to leave room for the terminator,
        // and the error status tells the caller that nothing was replaced.
        qxString_copyN(out, text, kOut - 1);
        return QX_ERROR;
    }
    // Without wildcards a match covers the whole text, so the replacement is the complete result.
    if (level == QXSTRING_WILDCARD_None)
        return whole(replacement, QX_SUCCESS);
    if (level != QXSTRING_WILDCARD_Simple)
    {
        /* sets, alternatives and expressions give their wildcards no place of their own in
           the text: the text is kept */
        return whole(text, QX_SUCCESS);
    }
    std::basic_string<TChar> built;
    int status = QX_SUCCESS;
    const TChar* restPattern = pattern;
    const TChar* restText = text;
    TChar expansion[kOut];
    // Wildcards of the replacement take the expansions of the pattern's wildcards in order,
    // whatever their kind. For the text "ABCD", the pattern "?B*" and the replacement "*-?", the
    // first gets "A" and the second "CD", which gives "A-CD".
    for (const TChar* r = replacement; *r; ++r)
    {
        if (!qxStringMatch_charIsWildcard(*r, level))
        {
            built += *r;
            continue;
        }
        const TChar* wild = qxStringMatch_findFirstWildCard(restPattern, level);
        const TChar* after = nullptr;
        if (!wild || qxStringMatch_expandFirstWildcard(expansion, restPattern, restText, &after, level, caseSensitive) != QX_SUCCESS)
        {
            // Reached when the replacement has more wildcards than the pattern or the rest no
            // longer fits. What was built so far still goes to out, together with the error
            // status.
            status = QX_ERROR;
            break;
        }
        built += expansion;
        // Pattern and text must move on together, so that the next expansion compares the rest of
        // one with the rest of the other.
        restText = after;
        restPattern = wild + 1;
    }
    return whole(built.c_str(), status);
}
