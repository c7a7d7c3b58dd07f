// The maker library's regular-expression wrapper.
#include <gtest/gtest.h>
#include "ovRegex.h"

namespace {

// Compiles patterns into handles, matches narrow and wide subjects against them and destroys the
// handles. Patterns and narrow subjects are UTF-8, and a match may start anywhere unless the
// pattern is anchored. Bad input gives a null handle or no match.
TEST(OvRegex, MatchesAnywhereWithAndWithoutCase)
{
    // Case folding maps one letter to one letter, so the sharp s does not match "SS". Its literal
    // is split because the e after it would be read as another hex digit.
    struct Case { const char* pattern; int caseless; const char* subject; int expected; } cases[] = {
        {"ab+c", 0, "xabbbcx", 1}, {"ab+c", 0, "abc", 1}, {"ab+c", 0, "ac", 0},
        {"ABC", 1, "abc", 1}, {"ABC", 0, "abc", 0},
        {"^Stra\xC3\x9F" "e$", 1, "STRASSE", 0}, {"^\xC3\xA9t\xC3\xA9$", 1, "\xC3\x89T\xC3\x89", 1},   // UTF-8 letters fold
        {"a.c", 0, "a\xC3\xA9" "c", 1},   // one character, two bytes
    };
    for (const Case& c : cases)
    {
        OVREGEX_Handle h = ovRegex_create(c.pattern, c.caseless, 0, nullptr);
        ASSERT_NE(nullptr, h) << c.pattern;
        EXPECT_EQ(c.expected, ovRegex_matchString(h, c.subject)) << c.pattern << " / " << c.subject;
        ovRegex_destroy(h);
    }
}

TEST(OvRegex, WideSubjectsAndFailures)
{
    OVREGEX_Handle h = ovRegex_create("^r\xC3\xA9seau [0-9]+$", 0, 0, nullptr);
    ASSERT_NE(nullptr, h);
    EXPECT_EQ(1, ovRegex_matchStringW(h, L"r\u00e9seau 12"));
    EXPECT_EQ(0, ovRegex_matchStringW(h, L"reseau 12"));
    EXPECT_EQ(0, ovRegex_matchStringW(h, nullptr));
    EXPECT_EQ(0, ovRegex_matchString(h, nullptr));
    EXPECT_EQ(0, ovRegex_matchString(h, "r\xE9seau 1"));   // not UTF-8: an error, so no match
    ovRegex_destroy(h);
    ovRegex_destroy(nullptr);

    char error[256] = "";
    // The pattern does not compile, so there is no handle to destroy, just a message in the
    // buffer.
    EXPECT_EQ(nullptr, ovRegex_create("(a", 0, 0, error));
    EXPECT_NE('\0', error[0]);
    EXPECT_EQ(nullptr, ovRegex_create(nullptr, 0, 0, error));
    EXPECT_EQ(0, ovRegex_matchString(nullptr, "x"));
}

} // namespace
