// Bounded appends to fixed arrays.
#include <cstring>
#include <gtest/gtest.h>
#include "qxStringCat.h"
#include "qxTChar.h"
#include "textTest.h"

// Appends to and pads fixed arrays and checks that each function keeps within the size it is
// given. The tables run one call per row on a fresh copy of the starting text and compare both the
// returned number and the resulting text, since some functions return the length of the result,
// others the length the text would have needed. Calls after the tables cover null and zero
// arguments and the 8-bit and wide variants.
TEST(Buffers, SizedAppendKeepsTheLimit)
{
    struct Case
    {
        const TChar* dest;
        // Counts characters without the terminator: with 6, "abc" plus "defgh" stops at "abcdef".
        // The returned number is the length of the result.
        size_t limit;
        int result;
        const TChar* after;
    } cases[] = {
        {TEXT("abc"), 6, 6, TEXT("abcdef")},
        {TEXT("abc"), 20, 8, TEXT("abcdefgh")},
        {TEXT("12345678"), 6, 6, TEXT("123456")},   // a longer destination is cut
    };
    for (const Case& c : cases)
    {
        // Larger than each limit in the table, so an append that went too far would show up as a
        // wrong text.
        TChar buf[32];
        qxTChar_strcpy(buf, c.dest);
        EXPECT_EQ(qxStringCat_sized(buf, TEXT("defgh"), c.limit), c.result);
        EXPECT_EQ(TString(buf), c.after);
    }
    TChar buf[8] = TEXT("x");
    EXPECT_EQ(qxStringCat_sized(buf, nullptr, 6), QX_ERROR);
    EXPECT_EQ(qxStringCat_sized(buf, TEXT("y"), 0), QX_ERROR);
    char a[8] = "ab";
    EXPECT_EQ(qxStringCat_sizedA(a, "cdefgh", 4), 4);
    EXPECT_STREQ(a, "abcd");
}

TEST(Buffers, FormattedAppendStaysWithinTheArray)
{
    struct Case
    {
        // Both sizes include the terminator. A size of 10 leaves room for 9 characters, 4 after
        // "12345"; a scratch of 4 holds 3 characters of the formatted text.
        size_t size, scratch;
        const TChar* dest;
        // The full formatted length, 8, even where less is appended. Only the row whose text is
        // longer than the size returns the length it was cut to.
        int result;
        const TChar* after;
    } cases[] = {
        {10, 16, TEXT("12345"), 8, TEXT("12345abcd")},    // room for 4 of the 8
        {20, 4, TEXT("12345"), 8, TEXT("12345abc")},      // the scratch cuts to 3
        {10, 16, TEXT("123456789"), 8, TEXT("123456789")},  // already full
        {20, 300, TEXT(""), 8, TEXT("abcdefgh")},         // heap scratch
        {4, 16, TEXT("123456"), 4, TEXT("1234")},         // longer than the size: cut
    };
    for (const Case& c : cases)
    {
        TChar buf[32];
        qxTChar_strcpy(buf, c.dest);
        EXPECT_EQ(qxStringCat_sizedV(buf, c.size, c.scratch, TEXT("%s"), TEXT("abcdefgh")), c.result) << c.size << "/" << c.scratch;
        EXPECT_EQ(TString(buf), c.after) << c.size << "/" << c.scratch;
    }
    TChar buf[8] = TEXT("x");
    EXPECT_EQ(qxStringCat_sizedV(nullptr, 8, 4, TEXT("a")), QX_ERROR);
    EXPECT_EQ(qxStringCat_sizedV(buf, 0, 4, TEXT("a")), QX_ERROR);
    // An empty scratch is no error here: nothing is formatted and the text stays as it was.
    EXPECT_EQ(qxStringCat_sizedV(buf, 8, 0, TEXT("a")), 0);
    EXPECT_EQ(TString(buf), TEXT("x"));

    char a[10] = "12345";
    EXPECT_EQ(qxStringCat_sizedVA(a, 10, 16, "%s", "abcdefgh"), 8);
    EXPECT_STREQ(a, "12345abcd");
    char b[10] = "1";
    EXPECT_EQ(qxStringCat_sizedVA(b, 10, 4, "%d", 98765), 5);   // 8-bit scratch of 4 holds 3
    EXPECT_STREQ(b, "1987");

    WChar w[10] = L"12345";
    EXPECT_EQ(qxWChar_catSizedV(w, 10, 16, L"%s", L"abcdefgh"), 8);
    EXPECT_STREQ(w, L"12345abcd");
    WChar cut[10] = L"1";
    // The wide variant reports a text cut by its scratch as -1 instead of giving the full length,
    // but still appends what fitted.
    EXPECT_EQ(qxWChar_catSizedV(cut, 10, 4, L"%s", L"abcdefgh"), -1);   // its own formatting cut it
    EXPECT_STREQ(cut, L"1abc");
    WChar longer[10] = L"123456789";
    EXPECT_EQ(qxWChar_catSizedV(longer, 5, 4, L"x"), 0);
    EXPECT_STREQ(longer, L"12345");
    EXPECT_EQ(qxWChar_catSizedV(w, 10, 0, L"x"), QX_ERROR);
}

TEST(Buffers, Padding)
{
    TChar buf[16] = TEXT("abc");
    // Five are asked for, but 6 - 1 - 3 leaves room for 2. The second call finds the array full
    // and adds none.
    EXPECT_EQ(qxStringCat_padWithTChars(buf, TChar('-'), 5, 6), 2);
    EXPECT_EQ(TString(buf), TEXT("abc--"));
    EXPECT_EQ(qxStringCat_padWithTChars(buf, TChar('-'), 5, 6), 0);
    TChar fits[16] = TEXT("abc");
    EXPECT_EQ(qxStringCat_padWithTChars(fits, TChar('.'), 2, 16), 2);
    EXPECT_EQ(TString(fits), TEXT("abc.."));
    // a text that would fill the array exactly leaves room for its terminator
    TChar exact[6] = TEXT("abc");
    EXPECT_EQ(qxStringCat_padWithTChars(exact, TChar('-'), 3, 6), 2);
    EXPECT_EQ(TString(exact), TEXT("abc--"));
    // Without a buffer the requested count comes back unchanged.
    EXPECT_EQ(qxStringCat_padWithTChars(nullptr, TChar('-'), 3, 6), 3);

    char stars[8] = "abcdefg";
    // These variants write from the start of the array instead of appending. The last argument
    // decides whether a terminator follows; without it the rest of the old text remains.
    EXPECT_EQ(qxStringCat_padWithAChars(stars, '*', 3, true), 3);
    EXPECT_STREQ(stars, "***");
    char over[8] = "abcdefg";
    EXPECT_EQ(qxStringCat_padWithAChars(over, '*', 2, false), 2);
    EXPECT_STREQ(over, "**cdefg");
    WChar w[8] = L"";
    EXPECT_EQ(qxStringCat_padWithWChars(w, L'=', 4, true), 4);
    EXPECT_STREQ(w, L"====");
}
