// The maker library's tokenizer, lists, growing strings and fixed-buffer lists.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "ovStringAsList.h"
#include "ovStringDynamic.h"
#include "ovStringFixed.h"
#include "ovStringList.h"

namespace {

// Splits strings into tokens, searches and compares lists, and appends to strings that grow or
// have a fixed size. The tokenizer returns how many characters it used, and a caller moves on by
// that number until it is 0. Growing strings are reached through the address of a pointer, which
// starts as null, may change with each append and is null again after the free. Fixed buffers are
// edited in place, and a refused append or cut must leave the text as it was.
struct Tok { std::string token; int count; };

// Collects tokens by advancing the source by the count of each call. The result includes the final
// token with count 0, which is why the expected texts end in "[]0 ".
std::vector<Tok> tokensA(const char* source, const char* skip, const char* trim, const char* separators,
                         const char* quotes = nullptr, int limit = 0, const char* stop = nullptr, const char* drop = nullptr)
{
    std::vector<Tok> out;
    char buf[256];
    // The limit on rounds ends the loop even if the count never reaches 0.
    for (int guard = 0; guard < 20; ++guard)
    {
        // The tokenizer takes the drop set before the separators and the stop set after them, an
        // order that differs from this helper's own parameters.
        int n = ovString_getTokenSizedExtA(buf, source, skip, trim, drop, separators, stop, quotes, limit);
        out.push_back({buf, n});
        if (n == 0)
            break;
        source += n;
    }
    return out;
}

std::string show(const std::vector<Tok>& t)
{
    std::string s;
    for (const Tok& x : t)
        s += "[" + x.token + "]" + std::to_string(x.count) + " ";
    return s;
}

TEST(OvStringToken, TableOfShapes)
{
    // The number after each token is the characters used, not its length: "  ab , cd" gives [ab]6
    // for two skipped blanks, two letters, a trimmed blank and the comma. An empty entry still
    // uses its separator and returns 1, which tells it from the end of the text. A trailing
    // separator opens no further entry. A token cut by the limit uses no separator, so the next
    // call continues with the following letter.
    struct Case { const char* source; const char* skip; const char* trim; const char* sep; const char* quotes; int limit;
                  const char* stop; const char* drop; const char* expected; } cases[] = {
        {"  ab , cd", " ", " ", ",", nullptr, 0, nullptr, nullptr, "[ab]6 [cd]3 []0 "},
        {"a,,b", nullptr, nullptr, ",", nullptr, 0, nullptr, nullptr, "[a]2 []1 [b]1 []0 "},
        {"ab,", nullptr, nullptr, ",", nullptr, 0, nullptr, nullptr, "[ab]3 []0 "},
        {"abcdef", nullptr, nullptr, ",", nullptr, 3, nullptr, nullptr, "[abc]3 [def]3 []0 "},
        {"\"a,b\",c", nullptr, nullptr, ",", "\"", 0, nullptr, nullptr, "[a,b]6 [c]1 []0 "},
        {"abc\ndef", nullptr, nullptr, ",", nullptr, 0, "\n", nullptr, "[abc]3 []0 "},      // stop: not consumed
        {"a-b-c,d", nullptr, nullptr, ",", nullptr, 0, nullptr, "-", "[abc]6 [d]1 []0 "},   // drop: consumed, not copied
        {"\"x-y\"-z", nullptr, nullptr, ",", "\"", 0, nullptr, "-", "[x-yz]7 []0 "},         // no drop inside quotes
        {",;x", nullptr, nullptr, ",;", nullptr, 0, ";", nullptr, "[]1 []1 [x]1 []0 "},      // separator wins over stop
        {"", " ", " ", ",", nullptr, 0, nullptr, nullptr, "[]0 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, show(tokensA(c.source, c.skip, c.trim, c.sep, c.quotes, c.limit, c.stop, c.drop))) << c.source;

    wchar_t w[16];
    EXPECT_EQ(6, ovString_getTokenW(w, L"  ab , cd", L" ", L" ", nullptr, L",", nullptr));
    EXPECT_STREQ(L"ab", w);
    EXPECT_EQ(0, ovString_getTokenA(nullptr, nullptr, nullptr, nullptr, nullptr, ",", nullptr));
}

TEST(OvStringList, SizeEntriesMembershipAndComparison)
{
    // Empty entries count towards the size, though the tokenizer returns no text for them.
    EXPECT_EQ(3, ovString_listGetSize("a,,b", ",", nullptr));
    EXPECT_EQ(2, ovString_listGetSize("\"a,b\",c", ",", "\""));
    EXPECT_EQ(0, ovString_listGetSize(nullptr, ",", nullptr));
    EXPECT_STREQ("c", ovString_listGetEntryA("a,b,c", ",", nullptr, 2));
    EXPECT_EQ(nullptr, ovString_listGetEntryA("a,b,", ",", nullptr, 2));
    // The result points to the rest of the list from that entry on, not to the entry alone. Entry
    // 1 is empty here, so the rest begins with its separator.
    EXPECT_STREQ(L",b", ovString_listGetEntryW(L"a,,b", L",", nullptr, 1));
    EXPECT_EQ(3, ovString_countCharsA("x;y;z", ";"));
    // Pieces are counted rather than separators, and the trailing one opens no new piece: "x;y;"
    // gives 2, and "x;y;z" gives 3.
    EXPECT_EQ(2, ovString_countCharsW(L"x;y;", L";"));

    EXPECT_EQ(1, ovString_listIsMemberA("Roads, Rail ,Water", "rail", ",", " ", 1));
    EXPECT_EQ(0, ovString_listIsMemberA("Roads, Rail ,Water", "rail", ",", " ", 0));
    EXPECT_EQ(1, ovString_listIsMemberExt("\"a,b\";c", "a,b", ";", " ", "\"", 0));
    // Each character of the separator text separates by itself, so one list can mix commas and
    // semicolons.
    EXPECT_EQ(1, ovString_listIsMemberW(L"T1; Stra\u00dfe,T3", L"stra\u00dfe", L",;", L" ", 1));
    EXPECT_EQ(0, ovString_listIsMemberW(L"T1;T2", nullptr, L",;", L" ", 1));

    // In fixed order the second list may be longer: "A" against "A, B" passes, but the reverse
    // fails. With any order allowed, the extra entry makes the lists differ. Empty entries are
    // skipped, so "A,,B" equals "A, B".
    struct Case { const char* a; const char* b; int anyOrder; int expected; } same[] = {
        {"A, B", "A, C", 0, 0}, {"A, B", "B, A", 1, 1}, {"A", "A, B", 1, 0}, {"A", "A, B", 0, 1},
        {"A,,B", "A, B", 0, 1}, {"", "A", 0, 0}, {"A, B", "A", 0, 0},
    };
    for (const Case& c : same)
        EXPECT_EQ(c.expected, ovString_listsAreSame(c.a, c.b, ",", " ", 0, c.anyOrder)) << c.a << " / " << c.b << " " << c.anyOrder;
}

TEST(OvStringList, FindDoubleAndConversions)
{
    // A hit returns the offset just after the matching entry and its separator, and a miss returns
    // -1. 2.49 is within 0.05 of 2.5, whereas 2.4 in the next check is 0.1 away.
    EXPECT_EQ(11, ovStringAsList_findDoubleA(2.5, "1.0, 2.49 , 7", ",", 0.05));   // past " 2.49 ,"
    EXPECT_EQ(-1, ovStringAsList_findDoubleA(2.5, "1.0, 2.4, 7", ",", 0.05));
    EXPECT_EQ(4, ovStringAsList_findDoubleW(1.0, L"1.0;2", L";", 1e-9));
    EXPECT_EQ(-1, ovStringAsList_findDoubleW(1.0, nullptr, L";", 1));

    // Windows-1252 whatever the C runtime's locale (UTF-8 here): one byte a character
    const struct { const wchar_t* wide; const char* bytes; } conversions[] = {
        {L"T\u00e9l\u00e9com", "T\xE9l\xE9" "com"},
        {L"\u20ac 5, \u0152uvre", "\x80 5, \x8Cuvre"},
        {L"\u03a9 \u4e2d", "? ?"},   // not in the code page
    };
    for (const auto& c : conversions)
    {
        char* a = ovString_dupWToA(c.wide);
        ASSERT_NE(nullptr, a);
        EXPECT_STREQ(c.bytes, a);
        // The duplicate is handed back to the library's own free call, not to free or delete.
        ovString_freeDupA(a);
        // The buffer is zeroed so that the comparison does not depend on the copy writing a
        // terminator; further down the test adds one itself at the returned length.
        char fixed[32] = {};
        EXPECT_EQ(int(std::strlen(c.bytes)), ovString_copyWToA(fixed, c.wide));
        EXPECT_STREQ(c.bytes, fixed);
    }
    EXPECT_EQ(nullptr, ovString_dupWToA(nullptr));
    char buf[16];
    int n = ovString_copyWToA(buf, L"abc");
    buf[n] = 0;
    EXPECT_STREQ("abc", buf);
}

// Appending the string, or a tail of it, to itself: the block may move under the text.
TEST(OvStringDynamic, AppendsItselfWhileGrowing)
{
    char*       s = nullptr;
    std::string expected = "0123456789abcdefghijklmnopqrstuvwxyz";
    ASSERT_EQ(0, ovStringDynamic_addA(&s, expected.c_str()));
    std::vector<void*> blockers;   // keep the heap busy so that growing moves the block
    for (int round = 0; round < 6; ++round)
    {
        blockers.push_back(std::malloc(64));
        // A third of the way in, the source points inside the block that is about to grow. In the
        // first round 36 characters with a tail from 12 become 60, and the second append doubles
        // them to 120.
        const size_t tail = std::strlen(s) / 3;
        expected += expected.substr(tail);
        ASSERT_EQ(0, ovStringDynamic_addA(&s, s + tail));
        expected += expected;
        ASSERT_EQ(0, ovStringDynamic_addA(&s, s));
        ASSERT_EQ(expected, std::string(s)) << round;
    }
    ovStringDynamic_freeA(&s);
    wchar_t* w = nullptr;
    std::wstring wide = L"0123456789abcdefghijklmnopqrstuvwxyz";
    ASSERT_EQ(0, ovStringDynamic_addW(&w, wide.c_str()));
    for (int round = 0; round < 6; ++round)
    {
        blockers.push_back(std::malloc(64));
        wide += wide;
        ASSERT_EQ(0, ovStringDynamic_addW(&w, w));
        ASSERT_EQ(wide, std::wstring(w)) << round;
    }
    ovStringDynamic_freeW(&w);
    // The blockers are released after the last append; freeing them earlier would open gaps for
    // the string to grow into.
    for (void* b : blockers)
        std::free(b);
}

TEST(OvStringDynamic, AppendFormatAndFree)
{
    char* s = nullptr;
    EXPECT_EQ(0, ovStringDynamic_addA(&s, "ab"));
    EXPECT_EQ(0, ovStringDynamic_addA(&s, "cd"));
    EXPECT_EQ(0, ovStringDynamic_addV(&s, "-%d", 42));
    EXPECT_STREQ("abcd-42", s);
    // A format that yields no text is an error and leaves the string alone, in contrast to the
    // plain append further down, which accepts an empty text.
    EXPECT_EQ(0x8000, ovStringDynamic_addV(&s, "%s", ""));   // nothing formatted
    EXPECT_STREQ("abcd-42", s);
    // a formatted text of any length is added whole (1023 characters was the old limit)
    for (size_t length : {size_t(1023), size_t(1024), size_t(5000)})
    {
        char* t = nullptr;
        const std::string value(length, 'v');
        EXPECT_EQ(0, ovStringDynamic_addV(&t, "%s", value.c_str()));
        EXPECT_EQ(value, std::string(t)) << length;
        ovStringDynamic_freeA(&t);
    }
    EXPECT_EQ(0x8000, ovStringDynamic_addA(&s, nullptr));
    EXPECT_EQ(0, ovStringDynamic_freeA(&s));
    EXPECT_EQ(nullptr, s);
    // Freeing cleared the pointer, so the repeat is refused.
    EXPECT_EQ(0x8000, ovStringDynamic_freeA(&s));

    wchar_t* w = nullptr;
    // Appending an empty text to a null string still allocates, which gives the caller a valid
    // empty string.
    EXPECT_EQ(0, ovStringDynamic_addW(&w, L""));
    ASSERT_NE(nullptr, w);
    EXPECT_STREQ(L"", w);
    ovStringDynamic_freeW(&w);
}

TEST(OvStringFixed, AppendCapitalisesAndSeparates)
{
    // The first item is capitalised because the list is empty; later items keep their case and get
    // ", " in front. After a line break neither happens, so "third" follows directly.
    char list[64] = "";
    EXPECT_EQ(0, ovStringFixed_listAppendA(list, "first"));
    EXPECT_EQ(0, ovStringFixed_listAppendA(list, "second %d", 2));
    EXPECT_STREQ("First, second 2", list);
    std::strcat(list, "\n");
    ovStringFixed_listAppendA(list, "third");
    EXPECT_STREQ("First, second 2\nthird", list);
    // Through a char pointer the array's length is no longer part of the type the call sees.
    char* p = list;
    EXPECT_EQ(0, ovStringFixed_listAppendExtA(p, "; ", 0, ""));   // an empty item: separator only
    EXPECT_STREQ("First, second 2\nthird; ", list);
    EXPECT_EQ(0x8000, ovStringFixed_listAppendExtA(p, "; ", 0, nullptr));

    wchar_t wl[32] = L"";
    // The l in %ls matters: in wide format functions a plain %s means a narrow string on some
    // platforms and a wide one on others.
    ovStringFixed_listAppendW(wl, L"%ls", L"alpha");
    ovStringFixed_listAppendW(wl, L"beta");
    EXPECT_STREQ(L"Alpha, beta", wl);
}

// An item goes in whole or not at all: one that does not fit, or is over 1023
// characters, fails and leaves the list as it was.
TEST(OvStringFixed, AppendFitsOrFails)
{
    char small[8] = "abc";
    EXPECT_EQ(0x8000, ovStringFixed_listAppendA(small, "%s", "defghijklmnop"));
    EXPECT_STREQ("abc", small);
    // "abc" and ", " and "de" make 7 characters, which with the terminator fill the 8 bytes
    // exactly.
    EXPECT_EQ(0, ovStringFixed_listAppendA(small, "%s", "de"));   // 7 characters and the terminator
    EXPECT_STREQ("abc, de", small);
    wchar_t wsmall[6] = L"x";
    EXPECT_EQ(0x8000, ovStringFixed_listAppendExtW(wsmall, L"|", 0, L"%ls", L"yyyyyyyy"));
    EXPECT_STREQ(L"x", wsmall);

    const std::string longA(1024, 'a');
    const std::wstring longW(1024, L'w');
    // These lengths sit on either side of the item limit: 1023 must go in whole and 1024 must be
    // refused.
    for (size_t n : {size_t(1023), size_t(1024)})
    {
        SCOPED_TRACE(n);
        std::vector<char> a(4096, 0);
        std::vector<wchar_t> w(4096, 0);
        std::strcpy(a.data(), "x");
        std::wcscpy(w.data(), L"x");
        // Passing pointers instead of arrays leaves the call without a buffer size, so the item
        // limit alone decides here. The 4096 elements leave ample room for both lengths.
        char* pa = a.data();
        wchar_t* pw = w.data();
        const int expected = n <= 1023 ? 0 : 0x8000;
        EXPECT_EQ(expected, ovStringFixed_listAppendA(pa, "%s", longA.substr(0, n).c_str()));
        EXPECT_EQ(expected, ovStringFixed_listAppendW(pw, L"%ls", longW.substr(0, n).c_str()));
        // A successful append adds the ", " after the x, so 1023 gives 1026 characters; a refused
        // one leaves the x alone.
        EXPECT_EQ(n <= 1023 ? n + 3 : 1, std::strlen(a.data()));
        EXPECT_EQ(n <= 1023 ? n + 3 : 1, std::wcslen(w.data()));
    }
}

TEST(OvStringFixed, TruncateCutsOnlyBetweenEntries)
{
    // The maximum counts the suffix but not the terminator, and the cut falls at the last
    // separator that leaves room for the suffix. With 16 and "..." there is room for 13
    // characters, so "alpha, beta" stays and the result has 14. "abcd..." shows the exact fit at
    // 7. A null suffix adds nothing, so the full maximum is left for entries.
    struct Case { const char* in; const char* suffix; int max; const char* quotes; int status; const char* out; } cases[] = {
        {"alpha, beta, gamma", "...", 16, nullptr, 0, "alpha, beta..."},
        {"alpha, beta, gamma", "...", 18, nullptr, 0x8000, "alpha, beta, gamma"},   // already fits
        {"alpha, beta, gamma", "...", 3, nullptr, 0x8000, "alpha, beta, gamma"},    // maximum below 4
        {"alphabetagamma", "...", 8, nullptr, 0x8000, "alphabetagamma"},            // nothing to cut at
        {"\"a,b,c,d\",e,f", "..", 12, "\"", 0, "\"a,b,c,d\".."},                    // never inside quotes
        {"\"a,b,c,d\",e", "...", 6, "\"", 0x8000, "\"a,b,c,d\",e"},                  // the quoted entry alone is too long
        {"abcdefgh,i", "...", 4, nullptr, 0x8000, "abcdefgh,i"},                   // the first entry alone is too long
        {"abcd,efgh,i", "...", 7, nullptr, 0, "abcd..."},
        {"a,b,c", nullptr, 4, nullptr, 0, "a,b"},
    };
    for (const Case& c : cases)
    {
        char buf[64];
        // The copy lets the loop also check that a refused cut leaves the text unchanged.
        std::strcpy(buf, c.in);
        EXPECT_EQ(c.status, ovStringFixed_listTruncateBySeparatorExtA(buf, c.suffix, ',', c.max, c.quotes)) << c.in << " " << c.max;
        EXPECT_STREQ(c.out, buf) << c.in << " " << c.max;
    }
    wchar_t w[32] = L"alpha, beta, gamma";
    // The short form takes no suffix or quotes and appends "..." by itself.
    EXPECT_EQ(0, ovStringFixed_listTruncateBySeparatorW(w, L',', 16));
    EXPECT_STREQ(L"alpha, beta...", w);
}

} // namespace
