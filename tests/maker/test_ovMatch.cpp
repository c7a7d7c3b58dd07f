// The maker library's wildcard matcher and its level-1 helpers.
#include <string>
#include <gtest/gtest.h>
#include "ovStringMatch.h"

namespace {

// Copies char by char without decoding, which is right for ASCII only. Tests with other letters
// use wide literals instead.
std::wstring widen(const char* s) { return std::wstring(s, s + std::char_traits<char>::length(s)); }

// Runs every row through the plain, the ExtA and the ExtW matcher, which must agree, so a change
// to one width shows up here.
TEST(OvMatch, PatternLanguageInEveryWidth)
{
    // Level 0 compares literally, and case counts there even with caseSensitive false. Level 1
    // adds '?' and '*', where '?' takes the 1 in "A1C" but not a hyphen, a blank or nothing. Level
    // 2 adds sets, in which a range may run backwards. Level 3 adds '|' for at most one character,
    // so "A|C" fits "AC" and "AxC" but not "AxxC", and comma-separated sub-patterns within
    // brackets. Level 6 still reads '|' this way.
    struct Case { int level; bool caseSensitive; const char* pattern; const char* text; int expected; } cases[] = {
        {1, true, "A?C", "A1C", 1}, {1, true, "A?C", "A-C", 0}, {1, true, "A?C", "A C", 0}, {1, true, "A?C", "AC", 0},
        {1, true, "A*C", "AC", 1}, {1, true, "A*C", "AxyzC", 1}, {1, true, "A*C", "AxyzCx", 0}, {1, true, "A*", "A", 1},
        {1, true, "*A*B", "xxAyyB", 1}, {1, true, "*A*B", "xxAyyBz", 0},
        {1, false, "a?c", "ABC", 1}, {1, true, "a?c", "ABC", 0},
        {1, true, "[A]", "A", 0}, {1, true, "[A]", "[A]", 1},                 // sets start at level 2
        {0, false, "ABC", "abc", 0}, {0, true, "A*C", "A*C", 1}, {0, true, "A*C", "AxC", 0},
        {2, true, "[A-C]", "B", 1}, {2, true, "[C-A]", "B", 1}, {2, true, "[A-C]", "D", 0},
        {2, false, "[a-c]", "B", 1}, {2, true, "[a-c]", "B", 0},
        {2, true, "[^ABC]", "D", 1}, {2, true, "[^ABC]", "A", 0}, {2, true, "[^A][B]", "xB", 1},
        {2, true, "[[A]]", "A", 1}, {2, true, "[A-]", "-", 1}, {2, true, "[]", "A", 0}, {2, true, "[?]", "?", 1},
        {2, true, "[?]", "!", 0}, {2, true, "A[B", "A[B", 1}, {2, true, "A[B", "AxB", 0},   // unclosed '[' is a character
        {2, true, "[^A", "[^A", 1},
        {3, true, "A|C", "AC", 1}, {3, true, "A|C", "AxC", 1}, {3, true, "A|C", "AxxC", 0}, {3, true, "A||C", "AxxC", 1},
        {3, true, "A|", "A", 1}, {3, true, "A|", "Ax", 1}, {3, true, "A|", "Axx", 0},
        {2, true, "A|C", "AxC", 0}, {2, true, "A|C", "A|C", 1}, {6, true, "A|C", "AxC", 1},
        {3, true, "x[AB,CD]y", "xCDy", 1}, {3, true, "x[AB,CD]y", "xABy", 1}, {3, true, "x[AB,CD]y", "xEFy", 0},
        {2, true, "x[AB,CD]y", "xCDy", 0}, {3, true, "x[A*,B]", "xAzz", 1}, {3, true, "x[A|,B]y", "xAzy", 1},
        {3, true, "[^AB,CD]", "E", 1}, {3, true, "[^AB,CD]", "EF", 0},
        {1, true, "", "", 1}, {1, true, "", "A", 0}, {0, true, "", "", 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ovString_matchWithWildcards(c.pattern, c.text, c.level, c.caseSensitive))
            << c.level << " " << c.pattern << " / " << c.text;
        EXPECT_EQ(c.expected, ovString_matchWithWildcardsExtA(c.pattern, c.text, c.level, c.caseSensitive)) << c.pattern;
        // The wide form gets the same pattern and text through widen, so the table must stay
        // ASCII.
        EXPECT_EQ(c.expected, ovString_matchWithWildcardsExtW(widen(c.pattern).c_str(), widen(c.text).c_str(), c.level,
                                                              c.caseSensitive))
            << c.level << " " << c.pattern << " / " << c.text;
    }
    // A null pattern or a null text counts as no match.
    EXPECT_EQ(0, ovString_matchWithWildcards(nullptr, "A", 1, true));
    EXPECT_EQ(0, ovString_matchWithWildcardsExtW(L"A", nullptr, 1, true));
    EXPECT_EQ(0, ovString_matchWithWildcardsExtW(L"\u00e9", L"\u00c9", 1, false));   // case folding is ASCII only
    // '?' refuses the accented letter in the same way as it refuses the hyphen in the table.
    EXPECT_EQ(0, ovString_matchWithWildcardsExtW(L"?", L"\u00e9", 1, true));
}

// Patterns with many wildcards against long texts: each place of the rest of the pattern is
// tried once, so these finish at once (they ran for minutes when every choice was retried).
TEST(OvMatch, ManyWildcardsStayFast)
{
    // The 40 equal letters give a pattern of many stars a huge number of ways to split the text.
    // The added 'b' decides whether the pattern's last letter can be found.
    const std::string as(40, 'a'), asb = as + "b", xasb = "x" + asb;
    // The rows expecting 0 are the hardest, because a mismatch is certain only after all splits
    // are ruled out. In the last row the first sub-pattern fails for lack of a 'c' and the second,
    // "*b", must still be tried. The texts are held by reference, so the strings above have to
    // outlive the table.
    struct Case { int level; const char* pattern; const std::string& text; int expected; } cases[] = {
        {1, "*a*a*a*a*a*a*a*a*a*a*a*b", as, 0},
        {1, "*a*a*a*a*a*a*a*a*a*a*a*b", asb, 1},
        {1, "**a**a**a**a**a**a**a**a**a**a**a**c", asb, 0},
        {1, "*?*?*?*?*?*?*?*?*?*?*?*b", as, 0},
        {2, "*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*c", asb, 0},
        {2, "*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*[ab]*b", asb, 1},
        {3, "*a|*a|*a|*a|*a|*a|*a|*a|*a|*a|*a|*c", asb, 0},
        {3, "*a*a*a*a*a*a*a*a*a*a*a*[b,c]", asb, 1},
        {3, "x[*a*a*a*a*a*a*a*a*a*a*a*c,*b]", xasb, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.expected, ovString_matchWithWildcardsExtA(c.pattern, c.text.c_str(), c.level, true))
            << c.level << " " << c.pattern;
        EXPECT_EQ(c.expected, ovString_matchWithWildcardsExtW(widen(c.pattern).c_str(), widen(c.text.c_str()).c_str(),
                                                              c.level, true))
            << c.level << " " << c.pattern;
        // The plus form is held to the same results, as these patterns use no set that it reads
        // differently.
        EXPECT_EQ(c.expected, ovString_matchWithWildcardsPlus(c.pattern, c.text.c_str(), c.level, true)) << c.pattern;
    }
}

// Compares the plus form with the base form on the same input at level 3; the two columns differ
// where the plus form reads a set more widely.
TEST(OvMatch, PlusFormWidensSetsUpToTheFirstStar)
{
    // In the plus form a '?', '*' or '|' inside a set stands for any character. "[?]" therefore
    // accepts "!", and "[^*]" excludes everything, so "A" fails there while the base form accepts
    // it. In "*[?]" the leading star brings back the base reading and "!" is refused.
    struct Case { const char* pattern; const char* text; int plus; int base; } cases[] = {
        {"[?]", "!", 1, 0}, {"[?]", "?", 1, 1}, {"[^*]", "A", 0, 1}, {"[A|]", "#", 1, 0},
        {"*[?]", "!", 0, 0},                       // behind a '*' the base rules apply
        {"x[[A-C]D,Q]y", "xBDy", 1, 0},           // a range in a sub-pattern counts as one character
        {"x[[A-C]D,Q]y", "xQy", 1, 1},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.plus, ovString_matchWithWildcardsPlus(c.pattern, c.text, 3, true)) << c.pattern << " / " << c.text;
        EXPECT_EQ(c.base, ovString_matchWithWildcards(c.pattern, c.text, 3, true)) << c.pattern << " / " << c.text;
    }
}

// The length is the number of characters a set's content stands for: "[A-C]D" gives 2, one for the
// range and one for the D.
TEST(OvMatch, SubStringLenCharsAndWildcards)
{
    int start = 0;
    EXPECT_EQ(2, ovString_matchWithWildcardsSubStringLen("[A-C]D", nullptr));
    // The '^' is not counted, and start receives the position behind it. Callers that do not need
    // the position pass null.
    EXPECT_EQ(2, ovString_matchWithWildcardsSubStringLen("^AB", &start));
    EXPECT_EQ(1, start);
    // Counting stops at the closing bracket, so the CD behind it adds nothing.
    EXPECT_EQ(2, ovString_matchWithWildcardsSubStringLen("AB]CD", nullptr));
    EXPECT_EQ(3, ovString_matchWithWildcardsSubStringLen("A-.", nullptr));   // not a letter-or-digit range
    EXPECT_EQ(0, ovString_matchWithWildcardsSubStringLen(nullptr, nullptr));

    EXPECT_EQ(1, ovString_matchChar('a', 'A', false));
    EXPECT_EQ(0, ovString_matchChar('a', 'A', true));
    EXPECT_EQ(1, ovString_charIsWildCard('*', 1));
    // The helpers know the wildcards of level 1 alone: at level 2 even '*' is not reported, and
    // the search below finds nothing.
    EXPECT_EQ(0, ovString_charIsWildCard('*', 2));
    EXPECT_EQ(0, ovString_charIsWildCard('[', 1));
    const char* p = "AB?C*";
    // The result points into the string passed in, here at the '?' with index 2, and not at the
    // later '*'.
    EXPECT_EQ(p + 2, ovString_findFirstWildCard(p, 1));
    EXPECT_EQ(nullptr, ovString_findFirstWildCard(p, 2));
}

// Searching, expanding and replacing build on wildcards, so a pattern without one is refused by
// the first two, while replacing accepts it at level 0.
TEST(OvMatch, FindExpandAndReplace)
{
    const char* text = "xxABCyy";
    EXPECT_EQ(text, ovString_findSubStringWithWildcards(text, "xx*", 1));      // whole match
    EXPECT_EQ(text + 2, ovString_findSubStringWithWildcards(text, "AB*y", 1));
    // The match may end before the text does: "B?y" covers "BCy" and leaves the last y over.
    EXPECT_EQ(text + 3, ovString_findSubStringWithWildcards(text, "B?y", 1));
    EXPECT_EQ(nullptr, ovString_findSubStringWithWildcards(text, "B?C", 1));
    EXPECT_EQ(nullptr, ovString_findSubStringWithWildcards(text, "AB*y", 2));
    // "ABC" does stand in the text, but without a wildcard in the pattern the search returns null.
    EXPECT_EQ(nullptr, ovString_findSubStringWithWildcards(text, "ABC", 1));

    // out receives what the first wildcard stood for and rest points at the text behind it: "A*-*"
    // on "Ab-cd" gives "b" and "-cd". The pattern may start inside the text, as "B*" does in
    // "ABCD". Without a wildcard or a match the status is 0x8000 and out is empty.
    struct Expand { const char* pattern; const char* text; int status; const char* out; const char* rest; } expands[] = {
        {"A*C", "AxyzC", 0, "xyz", "C"}, {"A?C", "A1C", 0, "1", "C"}, {"B*", "ABCD", 0, "CD", ""},
        {"A*-*", "Ab-cd", 0, "b", "-cd"}, {"ABC", "ABC", 0x8000, "", nullptr}, {"Q*", "ABC", 0x8000, "", nullptr},
    };
    for (const Expand& e : expands)
    {
        // Filled with "old" beforehand, so an empty result proves that the function cleared the
        // buffer itself.
        char out[64] = "old";
        const char* rest = nullptr;
        EXPECT_EQ(e.status, ovString_expandFirstWildcard(out, e.pattern, e.text, &rest, 1)) << e.pattern;
        EXPECT_STREQ(e.out, out) << e.pattern;
        // A null in the table means that the place behind the wildcard is not checked for a
        // refused call.
        if (e.rest)
        {
            EXPECT_STREQ(e.rest, rest) << e.pattern;
        }
    }

    // beyond level 1 nothing expands, and the place behind the pattern's start stays inside the text
    struct Beyond { const char* pattern; const char* text; int level; size_t rest; } beyond[] = {
        {"[AB]*", "A1", 2, 2}, {"[AB]*", "A1", 3, 2}, {"[A-Z][0-9]?", "B7x", 2, 3},
    };
    for (const Beyond& b : beyond)
    {
        std::string text = b.text;   // on the heap, so a read past it is seen
        char out[64] = "old";
        const char* rest = nullptr;
        // Status 0 with an empty out: the pattern is accepted, yet no wildcard text is delivered.
        EXPECT_EQ(0, ovString_expandFirstWildcard(out, b.pattern, text.c_str(), &rest, b.level)) << b.pattern;
        EXPECT_STREQ("", out) << b.pattern;
        // Compares addresses, not contents. For "[A-Z][0-9]?" on "B7x" the place is offset 3, the
        // terminator of the text.
        EXPECT_EQ(text.c_str() + b.rest, rest) << b.pattern;
    }

    // The template's wildcards take the expansions in order: "A*-*" on "Ab-cd" yields "b" and
    // "cd", and "*_*" turns them into "b_cd". When the template has one wildcard too many, the
    // status is 0x8000 but the part already built, "x+", stays in out. At level 0 a matching text
    // is replaced by the template as a whole.
    struct Replace { const char* text; const char* pattern; const char* templ; int level; int status; const char* out; } replaces[] = {
        {"AxyzC", "A*C", "B*D", 1, 0, "BxyzD"},
        {"Ab-cd", "A*-*", "*_*", 1, 0, "b_cd"},
        {"A1C", "A?C", "?.txt", 1, 0, "1.txt"},
        {"AxC", "A*C", "*+*", 1, 0x8000, "x+"},       // more wildcards in the template than in the pattern
        {"ABC", "ABC", "new", 0, 0, "new"},
        {"AxC", "A*D", "B*", 1, 0x8000, ""},
        {"AxC", "A[x]C", "B*", 2, 0x8000, ""},
    };
    for (const Replace& r : replaces)
    {
        // 512 characters hold the longest accepted result, 511, and its terminator.
        char out[512] = "old";
        EXPECT_EQ(r.status, ovString_replaceWithWildcards(r.text, out, r.pattern, r.templ, r.level)) << r.pattern;
        EXPECT_STREQ(r.out, out) << r.pattern;
    }

    // a result is whole up to 511 characters, else refused: cut, it names another text
    struct Boundary { std::string text, pattern, templ; int level; size_t length; int status; } bounds[] = {
        {"A" + std::string(511, 'x'), "A*", "*", 1, 511, 0},
        {"A" + std::string(512, 'x'), "A*", "*", 1, 0, 0x8000},
        {"A" + std::string(600, 'x'), "A*", "*", 1, 0, 0x8000},
        {"A" + std::string(255, 'x') + "B" + std::string(255, 'y'), "A*B*", "*-*", 1, 511, 0},
        {"A" + std::string(255, 'x') + "B" + std::string(256, 'y'), "A*B*", "*-*", 1, 0, 0x8000},   // two expansions together
        {"A" + std::string(510, 'x'), "A*", "B*", 1, 511, 0},
        {"A" + std::string(510, 'x'), "A*", "B*C", 1, 0, 0x8000},           // the template's own letter tips it over
        {"ABC", "ABC", std::string(511, 'n'), 0, 511, 0},
        {"ABC", "ABC", std::string(512, 'n'), 0, 0, 0x8000},
    };
    // The limit applies to the finished result, not to a single expansion: 255 x, a hyphen and 255
    // y make 511 and pass, and one more y makes 512 and is refused. Likewise "B*C" around 510 x
    // comes to 512.
    for (const Boundary& b : bounds)
    {
        // Prints sizes instead of the texts, which run to hundreds of characters.
        SCOPED_TRACE(testing::Message() << b.text.size() << " " << b.templ.size() << " level " << b.level);
        char out[512] = "old";
        EXPECT_EQ(b.status, ovString_replaceWithWildcards(b.text.c_str(), out, b.pattern.c_str(), b.templ.c_str(), b.level));
        // A refused call must leave length 0, so neither the old content nor a shortened result
        // remains in the buffer.
        EXPECT_EQ(b.length, std::char_traits<char>::length(out));
    }
}

} // namespace
