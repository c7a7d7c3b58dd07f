// Bounded and unbounded formatting, the Windows format conventions, 8-bit output.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "qxMSWChar.h"
#include "qxStringCat.h"
#include "qxTChar.h"
#include "textTest.h"

// Checks the formatting functions by comparing the returned length, the stored text and, where a
// write could run on, marker characters behind it. The two static helpers turn a variadic call
// into a va_list, so that the first test can reach the functions that take one. The tests share no
// state and need no order among themselves. Texts in TEXT() follow the build's character type. The
// return contracts differ from function to function: the length needed, the length stored, -1 or a
// status, and the expectations keep them apart.
static int callVsnprintf(TChar* dest, size_t n, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    // The result waits in r because va_end has to run before the function returns.
    int r = qxTChar_vsnprintf(dest, n, format, args);
    va_end(args);
    return r;
}

static int callVscprintf(const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxTChar_vscprintf(format, args);
    va_end(args);
    return r;
}

TEST(Format, BoundedFormattingRules)
{
    struct Case
    {
        // n leaves out the terminator: with n = 4 the text "ab12" fills positions 0 to 3 and the
        // zero goes to position 4, so a destination needs n + 1 elements.
        size_t n;
        int result;
        const TChar* text;
    } cases[] = {
        {4, 6, TEXT("ab12")},     // cut: the first n characters, the needed length
        {6, 6, TEXT("ab1234")},                                  // exactly n
        {20, 6, TEXT("ab1234")},
    };
    for (const Case& c : cases)
    {
        TChar buf[32];
        // The '#' fill makes untouched positions recognisable for the check behind the terminator.
        std::fill(std::begin(buf), std::end(buf), TChar('#'));
        EXPECT_EQ(callVsnprintf(buf, c.n, TEXT("ab%d"), 1234), c.result) << c.n;
        EXPECT_EQ(TString(buf), c.text) << c.n;
        EXPECT_EQ(buf[qxTChar_strlen(c.text) + 1], TChar('#')) << "nothing written past the terminator, n=" << c.n;
    }
    TChar buf[8] = {TChar('x'), 0};
    // With no room at all the va_list form gives -1 and leaves the buffer alone, while the
    // variadic form below answers 0 for a zero size, a null destination or a null format.
    EXPECT_EQ(callVsnprintf(buf, 0, TEXT("abc")), -1);
    EXPECT_EQ(TString(buf), TEXT("x"));
    EXPECT_EQ(qxTChar_snprintf(buf, 0, TEXT("abc")), 0);
    EXPECT_EQ(qxTChar_snprintf(nullptr, 5, TEXT("abc")), 0);
    EXPECT_EQ(qxTChar_snprintf(buf, 5, nullptr), 0);
    EXPECT_EQ(qxTChar_scprintf(TEXT("%d-%d"), 12, 345), 6);
    EXPECT_EQ(qxTChar_scprintf(nullptr), -1);
    // a long text is counted past any scratch
    TString longText = repeatT(5000, TChar('z'));
    EXPECT_EQ(callVscprintf(TEXT("<%s>"), longText.c_str()), 5002);
    // The full length, 5000 + 2, comes back although only three characters and the terminator are
    // stored.
    EXPECT_EQ(callVsnprintf(buf, 3, TEXT("<%s>"), longText.c_str()), 5002);
    EXPECT_EQ(TString(buf), TEXT("<zz"));
}

TEST(Format, TFormatReadsPercentSAsATText)
{
    TChar buf[64];
    // Precision 2 cuts "xyz" to "xy" and width 5 pads it with three blanks, so the length is 1 + 3
    // + 1 + 1 + 1 + 5 + 1 = 13.
    EXPECT_EQ(qxTChar_snprintf(buf, 63, TEXT("[%s|%c|%5.2s]"), TEXT("abc"), TChar('d'), TEXT("xyz")), 13);
    EXPECT_EQ(TString(buf), TEXT("[abc|d|   xy]"));
    EXPECT_EQ(qxTChar_sprintf(buf, TEXT("%s=%d%%"), TEXT("rate"), 5), 7);
    EXPECT_EQ(TString(buf), TEXT("rate=5%"));
}

TEST(Format, WideFormatWidthsFollowTheWindowsRuntime)
{
    WChar buf[64];
    // In a wide format %s and %ls take wide text, while %hs and %S take 8-bit text; %hc and %C
    // likewise take an 8-bit character. An argument of the other width would be misread.
    EXPECT_EQ(qxMSWChar_swprintf(buf, 64, L"%hs|%S|%ls|%s|%c|%hc|%C|%lc", "ab", "cd", L"ef", L"gh", L'i', 'j', 'k', L'l'), 19);
    EXPECT_STREQ(buf, L"ab|cd|ef|gh|i|j|k|l");
    // 8-bit text that is UTF-8 reads as its characters
    EXPECT_EQ(qxMSWChar_swprintf(buf, 64, L"%hs", "caf\xC3\xA9"), 4);
    // Five bytes give four characters, because C3 A9 together encode one.
    EXPECT_STREQ(buf, L"caf\u00E9");
    // a format longer than the stack translation goes through the heap
    std::wstring longFormat(600, L'.');
    longFormat += L"%s";
    // 600 dots and "end" make 603 characters, so 700 elements leave room for the terminator.
    std::vector<WChar> big(700);
    EXPECT_EQ(qxMSWChar_swprintf(big.data(), big.size(), longFormat.c_str(), L"end"), 603);
    EXPECT_EQ(std::wstring(big.data()).substr(600), L"end");
    // standard contract: a text that does not fit gives -1 and stays terminated
    EXPECT_EQ(qxMSWChar_swprintf(buf, 4, L"%s", L"abcdef"), -1);
    // The size counts the terminator here, so 4 leaves three characters, unlike the n of
    // qxTChar_vsnprintf.
    EXPECT_STREQ(buf, L"abc");
    EXPECT_EQ(qxMSWChar_swprintf(nullptr, 4, L"x"), 0);
    // the same reading through the wide bounded append
    WChar dest[32] = L">";
    // The result counts the appended characters only: 3 for "w-a", not 4 for the whole of ">w-a".
    EXPECT_EQ(qxWChar_catSizedV(dest, 32, 16, L"%s-%hs", L"w", "a"), 3);
    EXPECT_STREQ(dest, L">w-a");
}

TEST(Format, TranslationLeavesNonTextConversionsAlone)
{
    struct Case
    {
        // The format as the caller writes it; the next field is the form expected after
        // translation. The 'l' goes directly before the conversion letter, after flags, width and
        // precision, so "%-10.3s" becomes "%-10.3ls". In "%%s" the percent is escaped and the 's'
        // is plain text, so it stays.
        const WChar* windows;
        const WChar* glibc;
    } cases[] = {
        {L"plain text", L"plain text"},
        {L"%s %hs %ls %ws %S %lS", L"%ls %s %ls %ls %s %ls"},
        {L"%-10.3s|%*c", L"%-10.3ls|%*lc"},
        {L"%d %5.2f %lu %hd %x %p %%s", L"%d %5.2f %lu %hd %x %p %%s"},
        {L"%lld %zu %hhd %Lf", L"%lld %zu %hhd %Lf"},
    };
    for (const auto& c : cases)
    {
        QXTCHAR_WFORMAT f;
        const WChar* out = qxTChar_wformatOpen(&f, c.windows, false);
        // The translated text is read before f is closed, and f is closed before it is opened
        // again.
        EXPECT_STREQ(out, c.glibc);
        qxTChar_wformatClose(&f);
    }
    QXTCHAR_WFORMAT f;
    const WChar* noPercent = L"no conversions";
    // This compares addresses, so a copy with equal text would fail.
    EXPECT_EQ(qxTChar_wformatOpen(&f, noPercent, false), noPercent);   // the caller's own, untouched
    qxTChar_wformatClose(&f);
    // The last argument true selects the scanning rules, under which a bracket set also gets its
    // 'l'.
    EXPECT_STREQ(qxTChar_wformatOpen(&f, L"%[a-z]%5s", true), L"%l[a-z]%5ls");
    qxTChar_wformatClose(&f);
    // A ']' directly after '[' belongs to the set, so the set ends at the second one. The 'h' is
    // dropped because the plain form already means 8-bit text.
    EXPECT_STREQ(qxTChar_wformatOpen(&f, L"%h[]x]", true), L"%[]x]");
    qxTChar_wformatClose(&f);
}

TEST(Format, ScanReadsTTexts)
{
    TChar word[16];
    int number = 0;
    // %s stops at the blank, and the result counts the two values assigned.
    EXPECT_EQ(qxTChar_sscanf(TEXT("level 42"), TEXT("%s %d"), word, &number), 2);
    EXPECT_EQ(TString(word), TEXT("level"));
    EXPECT_EQ(number, 42);
    EXPECT_EQ(qxTChar_sscanf(nullptr, TEXT("%d"), &number), 0);
}

TEST(Format, SprintfIntoAnArrayIsBoundedByTheArray)
{
    // the C library's wide formatting is not watched by the sanitizers: a guard behind
    // the array shows any write past it
    TString text = repeatT(600, TChar('m'));
    // One struct keeps the guard directly behind the array. An unbounded write would need 601
    // elements and so spill 89 of them into the 128 of the guard.
    struct
    {
        TChar message[512];
        TChar guard[128];
    } buf;
    std::fill(std::begin(buf.guard), std::end(buf.guard), TChar('#'));
    // The array's size comes from its type, not from an argument. The full length 600 is returned
    // although 511 characters and the terminator are kept.
    EXPECT_EQ(qxTChar_sprintf(buf.message, TEXT("%s"), text.c_str()), 600);
    EXPECT_EQ(qxTChar_strlen(buf.message), 511u);
    EXPECT_EQ(TString(buf.guard, 128), repeatT(128, TChar('#')));
    // a pointer destination keeps the unbounded contract
    std::vector<TChar> heap(700);
    // A plain pointer carries no size, so the caller must provide the room: 602 elements here, out
    // of 700.
    TChar* p = heap.data();
    EXPECT_EQ(qxTChar_sprintf(p, TEXT("%s!"), text.c_str()), 601);
    EXPECT_EQ(qxTChar_strlen(p), 601u);
    TChar* none = nullptr;
    EXPECT_EQ(qxTChar_sprintf(none, TEXT("x")), 0);
}

TEST(Format, SprintfToAConvertsAndIsBoundedByAnArray)
{
    char out[16];
    // The format and its text arguments are T characters; only the result is 8-bit.
    EXPECT_EQ(qxTChar_sprintfToA(out, TEXT("%s=%d"), TEXT("n"), 3), 3);
    EXPECT_STREQ(out, "n=3");
#if QX_WIDE_TEXT
    EXPECT_EQ(qxTChar_sprintfToA(out, TEXT("%s"), L"\u00E9t\u00E9"), 3);
    EXPECT_STREQ(out, "\xE9t\xE9");   // 8-bit text is Windows-1252
#endif
    EXPECT_EQ(qxTChar_sprintfToA(out, TEXT("%s"), TEXT("")), 0);
    EXPECT_STREQ(out, "");
    // longer than the 512-character scratch, into an array too small for it
    TString text = repeatT(600, TChar('q'));
    struct
    {
        char small[512];
        char guard[64];
    } a;
    memset(a.guard, '#', sizeof a.guard);
    // The result is again the uncut length, while the array keeps 511 bytes and a terminator.
    EXPECT_EQ(qxTChar_sprintfToA(a.small, TEXT("%s"), text.c_str()), 600);
    EXPECT_EQ(strlen(a.small), 511u);
    EXPECT_EQ(std::string(a.guard, 64), std::string(64, '#'));
    std::vector<char> heap(700);
    char* p = heap.data();
    // Through a pointer all 600 characters arrive, so the length of the scratch does not limit the
    // text.
    EXPECT_EQ(qxTChar_sprintfToA(p, TEXT("%s"), text.c_str()), 600);
    EXPECT_EQ(strlen(p), 600u);
    char* none = nullptr;
    EXPECT_EQ(qxTChar_sprintfToA(none, TEXT("x")), 0);
}

TEST(Format, CatSizedVCutsTheWhole)
{
    TChar buf[16] = TEXT("abc");
    // The limit 6 applies to the old and new text together: "abc" and "12345" would make 8
    // characters and are cut to "abc123". The result is the length after the cut, not the 8
    // needed.
    EXPECT_EQ(qxTChar_catSizedV(buf, 6, 0, TEXT("%d"), 12345), 6);
    EXPECT_EQ(TString(buf), TEXT("abc123"));
    EXPECT_EQ(qxTChar_catSizedV(buf, 10, 0, TEXT("%s"), TEXT("de")), 8);
    EXPECT_EQ(TString(buf), TEXT("abc123de"));
}

TEST(Format, PrintfWritesBytesAndStrftimeReportsNoRoom)
{
    testing::internal::CaptureStdout();
    int written = qxTChar_printf(TEXT("%s=%d\n"), TEXT("caf\u00E9"), 1);
    // Buffered output has to be flushed before the capture is read, or it could be missing.
    fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "caf\xC3\xA9=1\n");
    // In the wide build this is 7 characters for 8 bytes of output, so the expectation is computed
    // from the text instead of written as a number.
    EXPECT_EQ(written, static_cast<int>(TString(TEXT("caf\u00E9=1\n")).size()));   // in T characters

    struct tm when = {};
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026.
    when.tm_year = 126;
    when.tm_mon = 11;
    when.tm_mday = 14;
    TChar buf[16];
    EXPECT_EQ(qxTChar_strftime(buf, 16, TEXT("%Y-%m-%d"), &when), 10u);
    EXPECT_EQ(TString(buf), TEXT("2026-12-14"));
    // Ten characters do not fit into 5 elements; only the result is checked, since the C standard
    // leaves the buffer's contents open in that case.
    EXPECT_EQ(qxTChar_strftime(buf, 5, TEXT("%Y-%m-%d"), &when), 0u);
}

TEST(Format, WholeCopiesAndFormatsFitOrFailWithoutACut)
{
    // size counts the terminator: a text of size - 1 characters fits, one more fails
    struct Case
    {
        const TChar* text;
        size_t size;
        bool fits;
    } cases[] = {
        {TEXT("abcd"), 5, true},
        {TEXT("abcde"), 5, false},
        {TEXT(""), 1, true},
        {TEXT("a"), 1, false},
        {TEXT("abc"), 40, true},
    };
    for (const Case& c : cases)
    {
        // The trace shows the size as a row of that many '#' characters.
        SCOPED_TRACE(TString(c.text) + TEXT(" in ") + TString(c.size, TChar('#')));
        TChar buf[48];
        std::fill(std::begin(buf), std::end(buf), TChar('#'));
        // The field starts as size - 1 marks and a terminator, so a refused copy that touched it
        // would show.
        buf[c.size - 1] = 0;
        const TString before(buf);
        EXPECT_EQ(c.fits ? QX_SUCCESS : QX_ERROR, qxTChar_copyWhole(buf, c.size, c.text));
        EXPECT_EQ(c.fits ? TString(c.text) : before, TString(buf)) << "a refused copy leaves the field as it was";
        EXPECT_EQ(buf[c.size], TChar('#'));

        // Unlike the copy, a refused format empties the field.
        EXPECT_EQ(c.fits ? QX_SUCCESS : QX_ERROR, qxTChar_formatWhole(buf, c.size, TEXT("%s"), c.text));
        EXPECT_EQ(c.fits ? TString(c.text) : TString(), TString(buf)) << "a refused format leaves no part of the text";
        EXPECT_EQ(buf[c.size], TChar('#'));

        char bufA[48];
        // The texts are plain ASCII, so converting element by element keeps each character.
        std::string a(c.text, c.text + qxTChar_strlen(c.text));
        std::strcpy(bufA, "old");
        EXPECT_EQ(c.fits ? QX_SUCCESS : QX_ERROR, qxTChar_copyWholeA(bufA, c.size, a.c_str()));
        EXPECT_EQ(c.fits ? a : std::string("old"), std::string(bufA));

        WChar bufW[48];
        std::wstring w(c.text, c.text + qxTChar_strlen(c.text));
        std::wcscpy(bufW, L"old");
        EXPECT_EQ(c.fits ? QX_SUCCESS : QX_ERROR, qxTChar_copyWholeW(bufW, c.size, w.c_str()));
        EXPECT_EQ(c.fits ? w : std::wstring(L"old"), std::wstring(bufW));
        EXPECT_EQ(c.fits ? QX_SUCCESS : QX_ERROR, qxTChar_formatWholeW(bufW, c.size, L"%ls", w.c_str()));
        EXPECT_EQ(c.fits ? w : std::wstring(), std::wstring(bufW));
    }
    TChar buf[4] = {TChar('x'), 0};
    // Even an empty text needs one element for its terminator, so size 0 is refused.
    EXPECT_EQ(QX_ERROR, qxTChar_copyWhole(buf, 0, TEXT("")));
    EXPECT_EQ(QX_ERROR, qxTChar_copyWhole(buf, 4, nullptr));
    EXPECT_EQ(TString(TEXT("x")), TString(buf));
    // a growing destination takes any length
    for (size_t length : {size_t(0), size_t(383), size_t(384), size_t(5000)})
        EXPECT_EQ(TEXT("<") + repeatT(length, TChar('z')) + TEXT(">"),
                  qxTChar_formatString(TEXT("<%s>"), repeatT(length, TChar('z')).c_str()))
            << length;
    EXPECT_EQ(TString(), qxTChar_formatString(nullptr));
    // a number that needs more room than the field has
    EXPECT_EQ(QX_ERROR, qxTChar_formatWhole(buf, 4, TEXT("%d"), 1234));
    // Three digits and the terminator fill the four elements exactly.
    EXPECT_EQ(QX_SUCCESS, qxTChar_formatWhole(buf, 4, TEXT("%d"), 123));
    EXPECT_EQ(TString(TEXT("123")), TString(buf));
}
