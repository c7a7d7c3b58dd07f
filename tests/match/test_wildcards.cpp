// The wildcard matcher at every level, its helpers, help texts and search-and-replace.
#include <algorithm>
#include <string>
#include <gtest/gtest.h>
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "qxStringMatchTesting.h"
#include "qxStringMatchWildcards.h"

namespace {

// Checks the wildcard matcher through tables that pair a pattern, a text and a level with the
// expected answer. The level decides which characters are special: none at 0, * and ? from 1,
// bracket sets from 2, | and comma lists at 3, and regular expressions at 4 and 5. Status and
// answer are compared separately, because a text that does not match is still a successful call
// with status 0. Further tests use a compile counter to show that expressions are kept between
// calls, and cover the helpers, replacing by wildcards with its length limit, and patterns that
// would be slow if every choice were retried.
struct Case { int level; const TChar* pattern; const TChar* text; bool cs; bool matched; int status; };

// For failure messages: each character is cut to one byte, so letters beyond ASCII would not come
// out readable.
std::string narrow(const TChar* t)
{
    std::string s;
    for (; *t; ++t)
        s += static_cast<char>(*t);
    return s;
}

TEST(Wildcards, MatcherTable)
{
    // Neighbouring rows often differ in one point, to show where a rule begins or ends. At level 3
    // a single | allows at most one character and || at most two, so ABBC fails the first and fits
    // the second. In [AB*,XY]Q the star inside the list takes the rest of the text, which leaves
    // nothing for the Q. A comma right after the bracket makes the list a plain set that includes
    // the comma. Level 7 still accepts | and ?, and at -1 the pattern a* fits an empty text but
    // not ab.
    const Case cases[] = {
        {0, TEXT("abc"), TEXT("ABC"), false, true, 0},   {0, TEXT("abc"), TEXT("ABC"), true, false, 0},
        {0, TEXT("abc"), TEXT("abcd"), false, false, 0}, {0, TEXT("a*"), TEXT("ab"), true, false, 0},
        {1, TEXT("A?C"), TEXT("ABC"), true, true, 0},    {1, TEXT("A?C"), TEXT("A-C"), true, true, 0},
        {1, TEXT("A?C"), TEXT("A C"), true, true, 0},    {1, TEXT("A?"), TEXT("A"), true, false, 0},
        {1, TEXT("A*"), TEXT("A"), true, true, 0},       {1, TEXT("A*"), TEXT("ABC"), true, true, 0},
        {1, TEXT("*C"), TEXT("ABC"), true, true, 0},     {1, TEXT("*C"), TEXT("ABD"), true, false, 0},
        {1, TEXT("a*c"), TEXT("ABC"), false, true, 0},   {1, TEXT("a*c"), TEXT("ABC"), true, false, 0},
        {1, TEXT("[A]"), TEXT("[A]"), true, true, 0},    {1, TEXT("[A]"), TEXT("A"), true, false, 0},
        {1, TEXT("A|C"), TEXT("A|C"), true, true, 0},    {1, TEXT("A|C"), TEXT("AC"), true, false, 0},
        {1, TEXT("*.dgn"), TEXT("plan.DGN"), false, true, 0}, {1, TEXT("a*b*c"), TEXT("axxbyyc"), true, true, 0},
        {2, TEXT("[ABC]1"), TEXT("B1"), true, true, 0},  {2, TEXT("[ABC]1"), TEXT("D1"), true, false, 0},
        {2, TEXT("[A-C]x"), TEXT("Bx"), true, true, 0},  {2, TEXT("[C-A]x"), TEXT("Bx"), true, true, 0},
        {2, TEXT("[^0-9]"), TEXT("A"), true, true, 0},   {2, TEXT("[^0-9]"), TEXT("5"), true, false, 0},
        {2, TEXT("[^0-9][a-c]"), TEXT("Ab"), true, true, 0}, {2, TEXT("[^0-9][a-c]"), TEXT("5b"), true, false, 0},
        {2, TEXT("[a-c]"), TEXT("B"), false, true, 0},   {2, TEXT("[a-c]"), TEXT("B"), true, false, 0},
        {2, TEXT("[AB"), TEXT("xB"), true, true, 0},     // no closing bracket: one character, the next pattern character passed over
        {3, TEXT("A|C"), TEXT("AC"), true, true, 0},     {3, TEXT("A|C"), TEXT("ABC"), true, true, 0},
        {3, TEXT("A|C"), TEXT("ABBC"), true, false, 0},  {3, TEXT("A||C"), TEXT("AC"), true, true, 0},
        {3, TEXT("A||C"), TEXT("ABC"), true, true, 0},   {3, TEXT("A||C"), TEXT("ABBC"), true, true, 0},
        {3, TEXT("A|"), TEXT("A"), true, true, 0},       {3, TEXT("A|"), TEXT("AB"), true, true, 0},
        {3, TEXT("A|"), TEXT("ABC"), true, false, 0},
        {3, TEXT("[ABC,DEF]1"), TEXT("ABC1"), true, true, 0}, {3, TEXT("[ABC,DEF]1"), TEXT("DEF1"), true, true, 0},
        {3, TEXT("[ABC,DEF]1"), TEXT("GHI1"), true, false, 0}, {3, TEXT("[AB*,XY]"), TEXT("ABzzz"), true, true, 0},
        {3, TEXT("[AB*,XY]Q"), TEXT("ABzQ"), true, false, 0}, {3, TEXT("[,AB]"), TEXT(","), true, true, 0},
        {3, TEXT("[,AB]"), TEXT("B"), true, true, 0},    {3, TEXT("[,AB]"), TEXT("C"), true, false, 0},
        {3, TEXT("[[A-C]1,XY]z"), TEXT("B1z"), true, true, 0},
        {3, TEXT("[^AB,CD]x"), TEXT("Ex"), true, true, 0}, {3, TEXT("[^AB,CD]x"), TEXT("ABx"), true, false, 0},
        {4, TEXT("^ab+c$"), TEXT("abbbc"), true, true, 0}, {4, TEXT("b"), TEXT("abc"), true, true, 0},
        {4, TEXT("^ABC$"), TEXT("abc"), false, true, 0},  {4, TEXT("(a"), TEXT("a"), true, false, 0x8000},
        {5, TEXT("^a(b|c)d$"), TEXT("acd"), true, true, 0}, {5, TEXT("^\\d+$"), TEXT("123"), true, true, 0},
        {5, TEXT("^x$"), TEXT("y"), true, false, 0},
        {7, TEXT("A|C"), TEXT("ABC"), true, true, 0},    {7, TEXT("A?C"), TEXT("ABC"), true, true, 0},
        {-1, TEXT("abc"), TEXT("abc"), true, true, 0},   {-1, TEXT("a*"), TEXT(""), true, true, 0},
        {-1, TEXT("a*"), TEXT("ab"), true, false, 0},
    };
    for (const Case& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that returns without setting it
        // fails the row.
        bool matched = !c.matched;
        int st = qxStringMatch_withWildcards(&matched, c.pattern, c.text, c.level, c.cs);
        EXPECT_EQ(c.status, st) << c.level << " " << narrow(c.pattern) << " / " << narrow(c.text);
        EXPECT_EQ(c.matched, matched) << c.level << " " << narrow(c.pattern) << " / " << narrow(c.text);
    }
    bool m = false;
    // Level 5 passes on the error code of the expression compiler, whose value is not fixed here,
    // so the test asks just for non-zero. Level 4 reports a broken pattern as 0x8000, as the "(a"
    // row shows.
    EXPECT_NE(0, qxStringMatch_withWildcards(&m, TEXT("a("), TEXT("a"), 5, true));   // the POSIX compile code
    EXPECT_EQ(0x8000, qxStringMatch_withWildcards(nullptr, TEXT("a"), TEXT("a"), 1, true));
    EXPECT_EQ(0x8000, qxStringMatch_withWildcards(&m, nullptr, TEXT("a"), 1, true));
    EXPECT_EQ(0, qxStringMatch_withWildcardsA(&m, "*.DWG", "x.dwg", 1, false));
    EXPECT_TRUE(m);
    // The 8-bit form takes UTF-8: the two bytes of the accented letter in the pattern have to meet
    // the same two in the text. The pattern has no $ and so fits the start of a longer word.
    EXPECT_EQ(0, qxStringMatch_withWildcardsA(&m, "^r\xC3\xA9s", "r\xC3\xA9seau", 4, true));
    EXPECT_TRUE(m);
    EXPECT_EQ(0, qxStringMatch_withWildcards(&m, TEXT("^r\u00e9seau$"), TEXT("R\u00c9SEAU"), 4, false));
    EXPECT_TRUE(m);   // the pattern reaches the engine as UTF-8, so letters beyond ASCII fold
}

TEST(Wildcards, CompiledPatternsAreReused)
{
    // The counter runs on through the whole program, so the test compares differences. The
    // patterns carry "_cached" to keep them apart from those of other tests; one that had been
    // compiled earlier would make the difference too small.
    size_t before = qxStringMatch_testCompileCount();
    for (int i = 0; i < 10000; ++i)
    {
        bool m = false;
        // The text alternates so that a kept expression has to give both answers: odd rounds match
        // and even ones do not. ASSERT ends the test at the first failure, which avoids thousands
        // of messages.
        ASSERT_EQ(0, qxStringMatch_withWildcards(&m, TEXT("^L[0-9]+_cached$"), i % 2 ? TEXT("L12_cached") : TEXT("X"), 4, true));
        ASSERT_EQ(i % 2 == 1, m);
        // A pattern that does not compile is remembered as well. Without that, each round would
        // try it again and the count would rise by 10001 instead of 2.
        ASSERT_EQ(0x8000, qxStringMatch_withWildcards(&m, TEXT("(unclosed_cached"), TEXT("x"), 4, true));
        ASSERT_FALSE(m);
    }
    EXPECT_EQ(before + 2, qxStringMatch_testCompileCount());
}

// a forest holds far more distinct patterns than a handful: each is compiled once however
// the elements interleave them
TEST(Wildcards, ManyPatternsInTurnAreEachCompiledOnce)
{
    const int patterns = 300;
    size_t before = qxStringMatch_testCompileCount();
    // The middle round uses level 5 and the other two level 4. The last round therefore comes back
    // to expressions that were followed by hundreds of others, which a small store would have
    // dropped by then.
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < patterns; ++i)
        {
            TChar pattern[32], text[32];
            qxTChar_sprintf(pattern, TEXT("^DOOR_%d_many[0-9]*$"), i);
            qxTChar_sprintf(text, TEXT("DOOR_%d_many7"), i);
            bool m = false;
            ASSERT_EQ(0, qxStringMatch_withWildcards(&m, pattern, text, round % 2 ? 5 : 4, false));
            ASSERT_TRUE(m) << i;
            // A second text for the same pattern must not add to the count. "DOOR_x" fits none of
            // the patterns, since they all need a number after the underscore.
            ASSERT_EQ(0, qxStringMatch_withWildcards(&m, pattern, TEXT("DOOR_x"), round % 2 ? 5 : 4, false));
            ASSERT_FALSE(m) << i;
        }
    // The factor of 2 is for the two levels: the same pattern text is compiled separately for 4
    // and 5, which makes 600 in all. Three rounds without reuse between them would give at least
    // 900.
    EXPECT_EQ(before + 2 * patterns, qxStringMatch_testCompileCount());
}

TEST(Wildcards, Helpers)
{
    // A backslash takes the special meaning from the bracket, so the text counts as plain. An
    // unclosed bracket still counts at level 2, while at level 1 brackets are ordinary characters.
    EXPECT_FALSE(qxStringMatch_isRegEx(TEXT("a\\[b"), 2));
    EXPECT_TRUE(qxStringMatch_isRegEx(TEXT("a[b"), 2));
    EXPECT_FALSE(qxStringMatch_isRegEx(TEXT("[b"), 1));
    // Pins the level at which a character becomes special: * from 1, | from 3, and the dot and
    // hyphen from 4. Level 2 gives the hyphen a meaning inside brackets, but alone it does not
    // make a text an expression.
    for (int level = 0; level <= 5; ++level)
    {
        EXPECT_EQ(level >= 4, qxStringMatch_isRegEx(TEXT("a.b"), level)) << level;
        EXPECT_EQ(level >= 4, qxStringMatch_isRegEx(TEXT("a-b"), level)) << level;
        EXPECT_EQ(level >= 3, qxStringMatch_charIsWildcard(TEXT('|'), level)) << level;
        EXPECT_EQ(level >= 1, qxStringMatch_charIsWildcard(TEXT('*'), level)) << level;
    }
    // The result points at the closing bracket of the range, not at its start: in a[]b[xy]z that
    // is index 7. The empty pair at index 1 is not a range and is passed over.
    const TChar* range = TEXT("a[]b[xy]z");
    EXPECT_EQ(range + 7, qxStringMatch_findFirstRange(range));
    EXPECT_EQ(nullptr, qxStringMatch_findFirstRange(TEXT("a[]b")));
    // The same text gives different places: at level 1 the | at index 2 is plain and the star at 4
    // is found, while at level 3 the | comes first.
    const TChar* w = TEXT("ab|c*");
    EXPECT_EQ(w + 4, qxStringMatch_findFirstWildCard(w, 1));
    EXPECT_EQ(w + 2, qxStringMatch_findFirstWildCard(w, 3));

    // The search tries later starting places in the text and returns a pointer into it, here past
    // the two x. AB?1 is found although more text follows the 1, so the pattern need not reach the
    // end.
    const TChar* text = TEXT("xxABC123");
    EXPECT_EQ(text + 2, qxStringMatch_findSubStringWithWildcards(text, TEXT("ABC*"), 1, true));
    EXPECT_EQ(text + 2, qxStringMatch_findSubStringWithWildcards(text, TEXT("AB?1"), 1, true));
    EXPECT_EQ(nullptr, qxStringMatch_findSubStringWithWildcards(text, TEXT("QQ*"), 1, true));

    TChar* hints = nullptr;
    EXPECT_EQ(0, qxStringMatch_buildWildcardHints(&hints, 3));
    // Copied so that the checks do not depend on the allocated string, which is freed and built
    // anew for the next level.
    std::basic_string<TChar> h = hints;
    std::basic_string<TChar> last = TEXT("[ABC,DEF] - Represents either the string ABC or DEF");
    EXPECT_EQ(last, h.substr(h.size() - last.size()));
    // Lines are separated by line feeds with none after the last, hence the one added to the
    // count.
    EXPECT_EQ(7u, static_cast<size_t>(std::count(h.begin(), h.end(), TEXT('\n'))) + 1);   // seven lines
    qxStringDynamic_free(&hints);
    EXPECT_EQ(0, qxStringMatch_buildWildcardHints(&hints, 5));
    h = hints;
    EXPECT_EQ(0u, h.find(TEXT("Enter any POSIX (extended) regular expression.\nFor examples and further details, see:\nhttp")));
    EXPECT_NE(std::basic_string<TChar>::npos, h.find(TEXT("\n\nNB: To match the RE")));
    qxStringDynamic_free(&hints);
    // No help text exists for level 6: the call is refused and leaves no string to free.
    EXPECT_EQ(0x8000, qxStringMatch_buildWildcardHints(&hints, 6));
    EXPECT_EQ(nullptr, hints);
}

TEST(Wildcards, SearchAndReplace)
{
    // The wildcards of the replacement are filled in order with what those of the pattern matched:
    // for L?-* on L7-Road the ? holds 7 and the * holds Road, giving Level7_Road. The second star
    // in X** has no partner, so the status is 0x8000 although out holds Xbc. Text that does not
    // match also gives 0x8000 but is copied unchanged. A regular expression at level 4 gives
    // status 0 and the text as it was.
    struct Replace { const TChar* text; const TChar* pattern; const TChar* replacement; int level; int status; const TChar* out; } cases[] = {
        {TEXT("ABC123"), TEXT("ABC*"), TEXT("XYZ*"), 1, 0, TEXT("XYZ123")},
        {TEXT("ABD"), TEXT("ABC*"), TEXT("XYZ*"), 1, 0x8000, TEXT("ABD")},
        {TEXT("Abc"), TEXT("A*"), TEXT("X**"), 1, 0x8000, TEXT("Xbc")},
        {TEXT("L7-Road"), TEXT("L?-*"), TEXT("Level?_*"), 1, 0, TEXT("Level7_Road")},
        {TEXT("abc"), TEXT("abc"), TEXT("xyz"), 0, 0, TEXT("xyz")},
        {TEXT("abc"), TEXT("^a"), TEXT("x"), 4, 0, TEXT("abc")},
        // sets and alternatives give a wildcard no place of its own: the text is kept
        {TEXT("A1"), TEXT("[AB]*"), TEXT("[AB]*"), 2, 0, TEXT("A1")},
        {TEXT("A1"), TEXT("[AB]*"), TEXT("[AB]*"), 3, 0, TEXT("A1")},
        {TEXT("AxC"), TEXT("A|C"), TEXT("A|C"), 3, 0, TEXT("AxC")},
        {TEXT("B77"), TEXT("[A-C]?7"), TEXT("Z?"), 2, 0, TEXT("B77")},
    };
    for (const Replace& c : cases)
    {
        TChar out[512];
        EXPECT_EQ(c.status, qxStringMatch_replaceWithWildcards(c.text, out, c.pattern, c.replacement, c.level, true)) << narrow(c.text);
        EXPECT_STREQ(c.out, out);
    }
    // Filled beforehand to show that a refused call empties out and does not leave the earlier
    // text in it.
    TChar out[512] = TEXT("x");
    EXPECT_EQ(0x8000, qxStringMatch_replaceWithWildcards(nullptr, out, TEXT("a"), TEXT("b"), 1, true));
    EXPECT_STREQ(TEXT(""), out);

    // a result longer than the 511 characters out holds is refused, not cut into another text
    typedef std::basic_string<TChar> TString;
    const TString half(255, TChar('h'));
    const TString text = TEXT("A") + half;
    // Each limit is tested from both sides. The text is A and 255 characters, so B, the 255 the
    // star took and 255 more make 511, which fits with the terminator; BC instead of B makes 512.
    // Level 0 reaches the same limit without wildcards. The last row shows that keeping the text
    // is no exception: 512 characters are refused there too.
    struct Long { TString text, pattern, replacement; int level; int status; TString out; } longs[] = {
        {text, TEXT("A*"), TEXT("B*") + half, 1, 0, TEXT("B") + half + half},   // 511: whole
        {text, TEXT("A*"), TEXT("BC*") + half, 1, 0x8000, TString()},          // 512: refused
        {text, text, TString(511, TChar('r')), 0, 0, TString(511, TChar('r'))},
        {text, text, TString(512, TChar('r')), 0, 0x8000, TString()},
        {TString(512, TChar('t')), TEXT("[t]*"), TEXT("x"), 2, 0x8000, TString()},   // the text kept
    };
    for (const Long& c : longs)
    {
        // Names the row by the length of its replacement, since the strings are too long to tell
        // apart in a message.
        SCOPED_TRACE(c.replacement.size());
        TChar longOut[512];
        EXPECT_EQ(c.status, qxStringMatch_replaceWithWildcards(c.text.c_str(), longOut, c.pattern.c_str(),
                                                               c.replacement.c_str(), c.level, true));
        EXPECT_EQ(c.out, longOut);
    }

    // the rest stays inside the text, also where the pattern before the wildcard is longer
    struct Expand { const TChar* pattern; const TChar* text; int level; int status; const TChar* out; size_t rest; } expansions[] = {
        {TEXT("AB*9"), TEXT("xABcde9"), 1, 0, TEXT("cde"), 6},
        {TEXT("AB?"), TEXT("ABC"), 1, 0, TEXT("C"), 3},
        {TEXT("[AB]*"), TEXT("A1"), 2, 0, TEXT(""), 2},
        {TEXT("[AB]*"), TEXT("A1"), 3, 0, TEXT(""), 2},
        {TEXT("[A-Z][0-9]?"), TEXT("B7x"), 2, 0, TEXT(""), 3},
        {TEXT("^A.*"), TEXT("AB"), 4, 0, TEXT(""), 2},
        {TEXT("AB"), TEXT("AB"), 1, 0x8000, TEXT(""), 0},
    };
    for (const Expand& e : expansions)
    {
        std::basic_string<TChar> text = e.text;   // on the heap, so a read past it is seen
        const TChar* rest = nullptr;
        EXPECT_EQ(e.status, qxStringMatch_expandFirstWildcard(out, e.pattern, text.c_str(), &rest, e.level, true))
            << narrow(e.pattern);
        EXPECT_STREQ(e.out, out) << narrow(e.pattern);
        // The row without a wildcard fails with 0x8000, and its rest value of 0 is a filler that
        // is not compared.
        if (e.status == 0)
        {
            EXPECT_EQ(text.c_str() + e.rest, rest) << narrow(e.pattern);
        }
    }
}

// Patterns with many wildcards against long texts: each place of the rest of the pattern is
// tried once, so these finish at once (they ran for minutes when every choice was retried).
TEST(Wildcards, ManyWildcardsStayFast)
{
    // A run of one letter gives each star many places to stop, and a last character that is
    // missing makes them all fail, which is the costliest case for a matcher that retries. asb
    // adds the b, so the same pattern can also be shown to match.
    const std::basic_string<TChar> as(40, TEXT('a'));
    const std::basic_string<TChar> asb = as + TEXT("b");
    // Covers the ways of taking a character that go with a star: a letter, ?, a set, | and a comma
    // list. No time is measured, so a matcher that became slow would show as a test that does not
    // finish. The text member is a reference, so the two strings above must outlive the table.
    struct Many { int level; const TChar* pattern; const std::basic_string<TChar>& text; bool matched; } cases[] = {
        {1, TEXT("*a*a*a*a*a*a*a*a*a*a*a*b"), as, false},
        {1, TEXT("*a*a*a*a*a*a*a*a*a*a*a*b"), asb, true},
        {1, TEXT("**a**a**a**a**a**a**a**a**a**a**a**c"), asb, false},
        {1, TEXT("*?*?*?*?*?*?*?*?*?*?*?*b"), as, false},
        {2, TEXT("*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*c"), asb, false},
        {2, TEXT("*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*b"), asb, true},
        {3, TEXT("*a|*a|*a|*a|*a|*a|*a|*a|*a|*a|*a|*c"), asb, false},
        {3, TEXT("*a*a*a*a*a*a*a*a*a*a*a*[b,c]"), asb, true},
    };
    for (const Many& c : cases)
    {
        bool matched = !c.matched;
        EXPECT_EQ(0, qxStringMatch_withWildcards(&matched, c.pattern, c.text.c_str(), c.level, true)) << narrow(c.pattern);
        EXPECT_EQ(c.matched, matched) << c.level << " " << narrow(c.pattern);
    }
}

} // namespace
