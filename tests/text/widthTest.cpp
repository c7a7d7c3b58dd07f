// Conversions between 8-bit, host-wide and text characters, and the wide helpers.
#include <cstring>
#include <gtest/gtest.h>
#include "mdlHeap.h"
#include "qxMSWChar.h"
#include "qxMSWideChar.h"
#include "qxWChar.h"
#include "textTest.h"

// The result is no sort order: any differing character gives 1, even "abc" against "abd", where c
// comes before d. -1 means that the 8-bit text ended first or is null. The functions therefore
// suit tests for equality, not sorting.
TEST(Width, EightBitAgainstWideComparisonsTable)
{
    struct Case
    {
        const char* a;
        const MSWChar* b;
        int result;
    } cases[] = {
        {"abc", L"abc", 0}, {"abc", L"ab", 1}, {"abc", L"abcd", -1}, {"abc", L"abd", 1}, {nullptr, L"abc", -1},
    };
    // The message needs its own word for null, since a null char pointer must not be streamed.
    for (const Case& c : cases)
        EXPECT_EQ(qxMSWChar_strcmp(c.a, c.b), c.result) << (c.a ? c.a : "null");
    EXPECT_EQ(qxMSWChar_strcmpi("ABC", L"abc"), 0);
    EXPECT_EQ(qxMSWChar_strcmpi("ABC", L"abd"), 1);
    // a byte of 128 or more never equals the wide character of the same code
    EXPECT_EQ(qxMSWChar_strncmp("\xE9", L"\u00E9", 1), 1);
    EXPECT_EQ(qxMSWChar_strncmp("ab", L"abc", 5), 0);   // the 8-bit text's end decides
    EXPECT_EQ(qxMSWChar_strncmp("abX", L"abY", 2), 0);
    EXPECT_EQ(qxMSWChar_strncmpi("aBx", L"Aby", 2), 0);
    EXPECT_EQ(qxMSWChar_cmpi(L"Level", L"LEVEL"), 0);
    EXPECT_EQ(qxMSWChar_wtoi(L"-17"), -17);
}

// These conversions count the terminator in their result: four characters give 5, whether the
// accented one came as a single byte or as two bytes of UTF-8.
TEST(Width, HostConversions)
{
    MSWChar wide[16];
    // 8-bit text written on Windows (not UTF-8) still reads
    EXPECT_EQ(qxMSWChar_fromMono(wide, "caf\xE9"), 5);
    EXPECT_STREQ(wide, L"caf\u00E9");
    EXPECT_EQ(qxMSWChar_fromMono(wide, "caf\xC3\xA9"), 5);
    EXPECT_STREQ(wide, L"caf\u00E9");
    // The limit includes the terminator, so 4 leaves room for three characters.
    EXPECT_EQ(qxMSWChar_fromMonoN(wide, "abcdef", 4), 4);
    EXPECT_STREQ(wide, L"abc");
    // A null source empties the target and gives 0; a null target gives 0 as well.
    EXPECT_EQ(qxMSWChar_fromMonoN(wide, nullptr, 4), 0);
    EXPECT_STREQ(wide, L"");
    EXPECT_EQ(qxMSWChar_fromMonoN(nullptr, "a", 4), 0);

    char bytes[16];
    EXPECT_EQ(qxMSWChar_toMonoN(bytes, L"caf\u00E9", 16), 6);
    EXPECT_STREQ(bytes, "caf\xC3\xA9");
    EXPECT_EQ(qxMSWChar_toMono(bytes, L"abc"), 4);
    EXPECT_STREQ(bytes, "abc");

    // The choice is made per sequence, not for the whole text: the valid pair reads as UTF-8 and
    // the lone byte at the end as a single character.
    MSWChar* dup = qxMSWChar_mbsDup("\xC3\xA9t\xE9");
    EXPECT_STREQ(dup, L"\u00E9t\u00E9");
    // The duplicates come from the MDL heap and have to go back through its own free function, not
    // free or delete.
    dlmSystem_mdlFree(dup);
    // The way back writes UTF-8 throughout, so the single byte of the source returns as two.
    char* back = qxMSWChar_toMbsDup(L"\u00E9t\u00E9");
    EXPECT_STREQ(back, "\xC3\xA9t\xC3\xA9");
    dlmSystem_mdlFree(back);
    MSWChar* t = qxMSWChar_tcsDup(TEXT("text"));
    EXPECT_STREQ(t, L"text");
    dlmSystem_mdlFree(t);
    EXPECT_EQ(qxMSWChar_mbsDup(nullptr), nullptr);
    EXPECT_EQ(qxMSWChar_toMbsDup(nullptr), nullptr);
}

// Here the result leaves the terminator out, unlike the host conversions above. The reading is
// strict as well: one bad byte fails the whole text with -1 and empties the target.
TEST(Width, Utf8Conversions)
{
    MSWChar wide[16];
    EXPECT_EQ(qxMSWChar_fromUTF8(wide, "\xC3\xA9t\xC3\xA9", 0), 3u);   // n = 0: the whole source
    EXPECT_STREQ(wide, L"\u00E9t\u00E9");
    EXPECT_EQ(qxMSWChar_fromUTF8(wide, "abcdef", 2), 2u);
    EXPECT_STREQ(wide, L"ab");
    EXPECT_EQ(qxMSWChar_fromUTF8(wide, "caf\xE9", 0), static_cast<size_t>(-1));   // not UTF-8
    EXPECT_STREQ(wide, L"");
    EXPECT_EQ(qxMSWChar_fromUTF8(wide, "\xC0\xAF", 0), static_cast<size_t>(-1));  // overlong
    EXPECT_EQ(qxMSWideChar_fromUTF8(wide, "\xE2\x82\xAC", 0), 1u);
    EXPECT_STREQ(wide, L"\u20AC");

    char bytes[16];
    EXPECT_EQ(qxMSWChar_toUTF8(bytes, 16, L"\u00E9t\u00E9"), 5);
    EXPECT_STREQ(bytes, "\xC3\xA9t\xC3\xA9");
    // With a capacity of 3, the a, the two bytes of the accent and the terminator would need 4, so
    // the accent is dropped whole.
    EXPECT_EQ(qxMSWChar_toUTF8(bytes, 3, L"a\u00E9"), 1);   // never half a character
    EXPECT_STREQ(bytes, "a");
    EXPECT_EQ(qxMSWChar_toUTF8(nullptr, 3, L"a"), 0);
    // n is the source length + 1, in bytes
    EXPECT_EQ(qxMSWideChar_toUTF8(bytes, L"abc"), 3);
    EXPECT_STREQ(bytes, "abc");

    // The qxWChar pair counts the terminator again: one character gives 2, its two bytes give 3.
    EXPECT_EQ(qxWChar_fromUTF8(wide, "\xC3\xA9", 16), 2);
    EXPECT_STREQ(wide, L"\u00E9");
    EXPECT_EQ(qxWChar_toUTF8(bytes, L"\u00E9", 16), 3);
    EXPECT_STREQ(bytes, "\xC3\xA9");
}

// A leading byte order mark is not copied but still uses up the limit: with 3, the mark and two
// letters are read. Copying a buffer onto itself gives 0.
TEST(Width, HostWideCopies)
{
    MSWChar out[16];
    EXPECT_EQ(qxMSWideChar_toMSWChar(out, L"\uFEFFabc", 10), 3u);
    EXPECT_STREQ(out, L"abc");
    EXPECT_EQ(qxMSWideChar_toMSWChar(out, L"\uFEFFabc", 3), 2u);
    EXPECT_STREQ(out, L"ab");
    EXPECT_EQ(qxMSWideChar_toMSWChar(out, out, 3), 0u);
    EXPECT_EQ(qxMSWideChar_fromMSWChar(out, L"", 5), 0u);
    EXPECT_STREQ(out, L"");
    // The limit excludes the terminator, so the target needs room for one character more.
    EXPECT_EQ(qxMSWideChar_fromMSWChar(out, L"abcdef", 3), 3u);
    EXPECT_STREQ(out, L"abc");
    // SIZE_MAX marks a limit of 0 or a missing target; 0 is the regular result for an empty
    // source.
    EXPECT_EQ(qxMSWideChar_fromMSWChar(out, L"abc", 0), SIZE_MAX);
    EXPECT_EQ(qxMSWideChar_fromMSWChar(nullptr, L"abc", 3), SIZE_MAX);
}

TEST(Width, WideHelpers)
{
    WChar out[16] = L"old";
    // The terminator is written after the two characters; otherwise the d of "old" would still
    // follow them.
    EXPECT_EQ(qxWChar_ncpy(out, L"abcdef", 2), 2u);
    EXPECT_STREQ(out, L"ab");
    EXPECT_EQ(qxWChar_ncpy(out, nullptr, 2), 0u);
    WChar* dup = qxWChar_dup(L"copy");
    EXPECT_STREQ(dup, L"copy");
    dlmSystem_mdlFree(dup);
    EXPECT_EQ(qxWChar_dup(nullptr), nullptr);

    // Case is changed in place, so this has to be a writable array and not a pointer to a literal.
    WChar text[] = L"\u00C9cole Road";
    qxWChar_lwr(text);
    EXPECT_STREQ(text, L"\u00E9cole road");
    qxWChar_upr(text);
    EXPECT_STREQ(text, L"\u00C9COLE ROAD");
    EXPECT_EQ(qxWChar_cmpi(L"abc", L"ABC"), 0);
    EXPECT_EQ(qxWChar_ncmpi(L"abcX", L"ABCY", 3), 0);
    EXPECT_EQ(qxWChar_towlower(L'\u00C9'), L'\u00E9');

    const WChar* set = L"a,b;c";
    // The order of the wanted characters decides, not their place in the text: the semicolon is
    // listed first and is found at 3, although the comma stands at 1.
    EXPECT_EQ(qxWChar_findChars(set, L";,", true), set + 3);
    const WChar* accented = L"R\u00C9SUM\u00C9";
    // The last argument asks for an exact match. With false the small accented letter finds the
    // capital at 1; with true it finds nothing.
    EXPECT_EQ(qxWChar_findChars(accented, L"\u00E9", false), accented + 1);
    EXPECT_EQ(qxWChar_findChars(accented, L"\u00E9", true), nullptr);
}
