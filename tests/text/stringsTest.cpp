// The text-character wrappers' null rules and the in-place string helpers.
#include <clocale>
#include <cstring>
#include <gtest/gtest.h>
#include "mdlHeap.h"
#include "qxString.h"
#include "qxStringDynamic.h"
#include "qxTChar.h"
#include "textTest.h"

// Checks the basic text-character wrappers and the helpers that edit a text in place: null
// handling, copies, conversions between 8-bit, wide and UTF-8 text, heap duplicates, tokens and
// small edits. Most inputs are ASCII, so the same expectations hold in both builds; results that
// exist only for wide characters are compiled under QX_WIDE_TEXT. Conversion and copy results are
// character counts, which leave out the terminator except in the UTF-8 pair.
TEST(Strings, NullArgumentsFollowTheirRules)
{
    TChar dest[8] = TEXT("keep");
    // Comparing with null gives 0, the same as equality, so a caller that must tell them apart has
    // to test for null first.
    EXPECT_EQ(qxTChar_strcmp(nullptr, TEXT("x")), 0);
    EXPECT_EQ(qxTChar_strcmp(TEXT("x"), nullptr), 0);
    EXPECT_EQ(qxTChar_strcmpi(nullptr, TEXT("x")), 0);
    EXPECT_EQ(qxTChar_strncmp(TEXT("x"), nullptr, 3), 0);
    EXPECT_EQ(qxTChar_strlen(nullptr), 0u);
    // A null source makes the copies return null or 0 instead of the destination, and the
    // destination keeps its text.
    EXPECT_EQ(qxTChar_strcpy(dest, nullptr), nullptr);
    EXPECT_EQ(qxTChar_strcat(dest, nullptr), nullptr);
    EXPECT_EQ(qxTChar_strncpy(dest, nullptr, 3), nullptr);
    EXPECT_EQ(qxTChar_copyN(dest, nullptr, 3), 0u);
    EXPECT_EQ(TString(dest), TEXT("keep"));
    EXPECT_EQ(qxTChar_strdup(nullptr), nullptr);
    EXPECT_EQ(qxTChar_frommbs(nullptr, "abc", 4), 0u);
}

// 8-bit fields are Windows-1252 in every build, whatever the C runtime's locale (UTF-8 in
// the tests): the wide build converts them so, the 8-bit build keeps their bytes
TEST(Strings, EightBitTextIsWindows1252)
{
    // The literal before "e" is closed because a hex escape takes in every hex digit that follows,
    // and 'e' is one. The bytes 0x80, 0x8C and 0x9F are there because Windows-1252 and Latin-1
    // differ on them.
    const struct { const char* bytes; const wchar_t* wide; } cases[] = {
        {"Gr\xF6\xDF" "e", L"Gr\u00f6\u00dfe"},
        {"R\xE9seau", L"R\u00e9seau"},
        {"\x80 \x8C\x9F", L"\u20ac \u0152\u0178"},
    };
    for (const auto& c : cases)
    {
        TChar t[32] = {};
        // One byte gives one character, so the count equals the byte length. The limit 31 leaves
        // the last element of 32 for the terminator.
        EXPECT_EQ(std::strlen(c.bytes), qxTChar_frommbs(t, c.bytes, 31));
        char back[32] = {};
        EXPECT_EQ(std::strlen(c.bytes), qxTChar_tombs(back, t, 31));
        // Converting there and back must give the same bytes in either build.
        EXPECT_STREQ(c.bytes, back);
#if QX_WIDE_TEXT
        EXPECT_STREQ(c.wide, t);
#endif
    }
#if QX_WIDE_TEXT
    char unknown[8] = {};
    // The Greek letter has no byte in Windows-1252 and becomes '?', which still counts as one
    // character.
    EXPECT_EQ(2u, qxTChar_tombs(unknown, L"\u03a9x", 7));
    EXPECT_STREQ("?x", unknown);
#endif
    // the locale is the product's for text only
    EXPECT_EQ(nullptr, qxTChar_setlocale(LC_NUMERIC, TEXT("de_DE.UTF-8")));
    // A request to change these categories is answered with null.
    EXPECT_EQ(nullptr, qxTChar_setlocale(LC_CTYPE, TEXT("")));
    EXPECT_EQ(nullptr, qxTChar_setlocale(LC_ALL, TEXT("")));
    // A null name only asks for the current locale. The check comes first because the next line
    // builds a string from the result.
    ASSERT_NE(nullptr, qxTChar_setlocale(LC_NUMERIC, nullptr));
    EXPECT_EQ(TString(TEXT("C")), TString(qxTChar_setlocale(LC_NUMERIC, nullptr)));
}

TEST(Strings, CopiesAndConversionsTable)
{
    TChar dest[16];
    // The limit leaves out the terminator, so 3 characters take 4 elements.
    EXPECT_EQ(qxTChar_copyN(dest, TEXT("abcdef"), 3), 3u);
    EXPECT_EQ(TString(dest), TEXT("abc"));
    EXPECT_EQ(qxTChar_copyN(dest, TEXT("ab"), 5), 2u);
    EXPECT_EQ(TString(dest), TEXT("ab"));
    // A limit of 0 still writes the terminator and so empties the destination.
    EXPECT_EQ(qxTChar_copyN(dest, TEXT("ab"), 0), 0u);
    EXPECT_EQ(TString(dest), TEXT(""));
    // the whole 8-bit source converts with its terminator
    std::fill(std::begin(dest), std::end(dest), TChar('#'));
    EXPECT_EQ(qxTChar_frommbs(dest, "abc", 10), 3u);
    EXPECT_EQ(TString(dest), TEXT("abc"));
    // The terminator is at position 3; the mark behind it shows that the rest is not padded up to
    // the limit of 10.
    EXPECT_EQ(dest[4], TChar('#'));
    char bytes[16];
    EXPECT_EQ(qxTChar_tombs(bytes, TEXT("xyz"), 16), 3u);
    EXPECT_STREQ(bytes, "xyz");
    WChar wide[16];
    // The source is cut to 4 characters, and a terminator follows them.
    EXPECT_EQ(qxTChar_towcs(wide, TEXT("abcdef"), 4), 4u);
    EXPECT_STREQ(wide, L"abcd");
    EXPECT_EQ(qxTChar_fromwcs(dest, L"wide", 10), 4u);
    EXPECT_EQ(TString(dest), TEXT("wide"));
    EXPECT_EQ(qxTChar_fromMSWideChar(dest, L"abc", 2), 2u);
    EXPECT_EQ(TString(dest), TEXT("ab"));
    // the host's conversions count the terminator
    EXPECT_EQ(qxTChar_toUTF8(bytes, TEXT("ab"), 16), 3);
    EXPECT_STREQ(bytes, "ab");
    // Two characters and the terminator make 3.
    EXPECT_EQ(qxTChar_fromUTF8(dest, "xy", 16), 3);
    EXPECT_EQ(TString(dest), TEXT("xy"));
}

TEST(Strings, HeapTextsComeFromTheHost)
{
    TChar* copy = qxTChar_strdup(TEXT("dup"));
    // The test stops here on null, because the lines below read the copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TString(copy), TEXT("dup"));
    // a duplicate is an ordinary growing string
    EXPECT_EQ(qxStringDynamic_add(&copy, TEXT("licate")), QX_SUCCESS);
    EXPECT_EQ(TString(copy), TEXT("duplicate"));
    // The string is released through the address of the pointer, in the way it was grown.
    EXPECT_EQ(qxStringDynamic_free(&copy), QX_SUCCESS);
    char* a = qxString_strdupA("bytes");
    EXPECT_STREQ(a, "bytes");
    // The 8-bit duplicate is released with the host's own function, not with free or delete.
    dlmSystem_mdlFree(a);
}

TEST(Strings, CaseAndTokens)
{
    TChar text[32] = TEXT("Road, Layer;Two");
    EXPECT_EQ(TString(qxTChar_strupr(text)), TEXT("ROAD, LAYER;TWO"));
    EXPECT_EQ(TString(qxTChar_strlwr(text)), TEXT("road, layer;two"));
    // Tokens are cut by writing into the text, so it has to be a writable array. Later calls pass
    // null to go on from the last place, and the comma and blank together count as one gap.
    EXPECT_EQ(TString(qxTChar_strtok(text, TEXT(", ;"))), TEXT("road"));
    EXPECT_EQ(TString(qxTChar_strtok(nullptr, TEXT(", ;"))), TEXT("layer"));
    EXPECT_EQ(TString(qxTChar_strtok(nullptr, TEXT(", ;"))), TEXT("two"));
    EXPECT_EQ(qxTChar_strtok(nullptr, TEXT(", ;")), nullptr);
    // Leading blanks are skipped and reading stops at the first character that is not a digit.
    EXPECT_EQ(qxTChar_atoi(TEXT("  -42x")), -42);
    // The value is larger than 32 bits can hold.
    EXPECT_EQ(qxTChar_atoi64(TEXT("9000000000")), 9000000000LL);
    EXPECT_DOUBLE_EQ(qxTChar_atof(TEXT("2.5")), 2.5);
}

TEST(Strings, FindCharsTriesTheSetInItsOwnOrder)
{
    const TChar* text = TEXT("a,b;c");
    // ';' stands first in the set, so its place at 3 is returned although the ',' at 1 comes
    // earlier in the text.
    EXPECT_EQ(qxString_findChars(text, TEXT(";,"), true), text + 3);
    EXPECT_EQ(qxString_findChars(text, TEXT(",;"), true), text + 1);
    const TChar* upper = TEXT("ABC");
    EXPECT_EQ(qxString_findChars(upper, TEXT("c"), false), upper + 2);
    EXPECT_EQ(qxString_findChars(upper, TEXT("c"), true), nullptr);
    EXPECT_EQ(qxString_findChars(nullptr, TEXT("c"), true), nullptr);
}

TEST(Strings, EditingHelpersTable)
{
    struct Case
    {
        const TChar* before;
        int position;
        size_t n;
        // The number really removed: from position 2 of "abcdef" only 4 characters are left, so
        // asking for 10 gives 4. A negative position, one at the end or a count of 0 removes
        // nothing.
        size_t removed;
        const TChar* after;
    } deletes[] = {
        {TEXT("abcdef"), 2, 10, 4, TEXT("ab")},
        {TEXT("abcdef"), 1, 2, 2, TEXT("adef")},
        {TEXT("abcdef"), 6, 1, 0, TEXT("abcdef")},
        {TEXT("abcdef"), -1, 1, 0, TEXT("abcdef")},
        {TEXT("abcdef"), 0, 0, 0, TEXT("abcdef")},
    };
    for (const Case& c : deletes)
    {
        TChar text[16];
        qxTChar_strcpy(text, c.before);
        EXPECT_EQ(qxString_delete(text, c.position, c.n), c.removed) << c.position;
        EXPECT_EQ(TString(text), c.after) << c.position;
    }

    // Quotes are removed in pairs, one from each end, until an end has none: two layers around "x"
    // both go. A lone quote cannot be both ends and stays, as does a quote on one side only.
    struct Quote
    {
        const TChar* before;
        const TChar* after;
    } quotes[] = {
        {TEXT("\""), TEXT("\"")},
        {TEXT("\"\""), TEXT("")},
        {TEXT("\"a\"b\""), TEXT("a\"b")},
        {TEXT("\"\"x\"\""), TEXT("x")},
        {TEXT("x\""), TEXT("x\"")},
    };
    for (const Quote& q : quotes)
    {
        TChar text[16];
        qxTChar_strcpy(text, q.before);
        EXPECT_EQ(qxString_stripOuterQuotes(text), 0);
        EXPECT_EQ(TString(text), q.after);
    }

    TChar text[32] = TEXT(" \t a b \t ");
    // The trims work on one end each, so the blank between the letters stays.
    qxString_TrimLeadingWhiteSpace(text);
    EXPECT_EQ(TString(text), TEXT("a b \t "));
    qxString_TrimTrailingWhiteSpace(text);
    EXPECT_EQ(TString(text), TEXT("a b"));
    EXPECT_EQ(qxString_spaceToUnderscore(text), QX_SUCCESS);
    EXPECT_EQ(TString(text), TEXT("a_b"));
    TChar empty[2] = TEXT("");
    // An empty text is reported as an error.
    EXPECT_EQ(qxString_spaceToUnderscore(empty), QX_ERROR);

    EXPECT_EQ(qxString_countChars(TEXT("a,b;c,d"), TEXT(",;")), 3u);
    // Each character of the set is counted on its own, so a repeated one counts twice: 3 letters
    // times 2 entries give 6.
    EXPECT_EQ(qxString_countChars(TEXT("aaa"), TEXT("aa")), 6u);
    EXPECT_EQ(qxString_countTrailingDigits(TEXT("ab12")), 2u);
    // A text made of digits alone is counted to its start.
    EXPECT_EQ(qxString_countTrailingDigits(TEXT("12")), 2u);
    EXPECT_EQ(qxString_countTrailingDigits(TEXT("ab")), 0u);
}

TEST(Strings, SymbolsToAlpha)
{
    TChar out[32];
    // The result is the length of the output, which can be longer than the source: "5' 3\"" has 5
    // characters and gives 7.
    EXPECT_EQ(qxString_symbolsToAlpha(out, TEXT("5' 3\""), false), 7u);
    EXPECT_EQ(TString(out), TEXT("5ft 3in"));
    EXPECT_EQ(qxString_symbolsToAlpha(out, TEXT("a\tb"), false), 3u);
    EXPECT_EQ(TString(out), TEXT("a?b"));
    // Control characters become '?' with either value of the flag.
    EXPECT_EQ(qxString_symbolsToAlpha(out, TEXT("a\x7F"), true), 2u);
    EXPECT_EQ(TString(out), TEXT("a?"));
#if QX_WIDE_TEXT
    EXPECT_EQ(qxString_symbolsToAlpha(out, L"\u0416", true), 1u);
    EXPECT_EQ(TString(out), L"\u0416");
    // The flag decides about characters outside ASCII: true keeps this letter, false replaces it.
    EXPECT_EQ(qxString_symbolsToAlpha(out, L"\u0416", false), 1u);
    EXPECT_EQ(TString(out), L"?");
#endif
}
