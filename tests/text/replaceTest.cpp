// Replacing and escaping text, and the maker library's string utilities.
#include <cstring>
#include <gtest/gtest.h>
#include "ovString.h"
#include "qxString.h"
#include "qxTChar.h"
#include "textTest.h"

// Checks replacing, escaping and trimming of text in two families of functions, qxString and
// ovString, whose rules on limits and failures differ. The tables pair a source with its expected
// output and status, and many cases also check what the output holds after a failure. Some calls
// use the same buffer as source and destination, so growth in place is covered too. The ovString
// functions report failure as 32768 where the qxString ones give QX_ERROR.
TEST(Replace, CharactersTable)
{
    struct Case
    {
        const TChar* source;
        // The set may be null when only control characters are to be replaced.
        const TChar* set;
        // Each matching character is replaced by the whole text, so a tab becomes "<>". Null works
        // like an empty text and removes the character.
        const TChar* replacement;
        // When true, control characters are replaced as well as the set; 0x7F counts as one.
        bool control;
        const TChar* result;
    } cases[] = {
        {TEXT("1,5"), TEXT(","), TEXT("."), false, TEXT("1.5")},
        {TEXT("1,5"), TEXT(","), TEXT(""), false, TEXT("15")},
        {TEXT("1,5"), TEXT(","), nullptr, false, TEXT("15")},
        {TEXT("a\tb\x7F"), nullptr, TEXT("<>"), true, TEXT("a<>b<>")},
        {TEXT("a,b"), TEXT(","), TEXT("-=-"), false, TEXT("a-=-b")},
    };
    for (const Case& c : cases)
    {
        TChar out[32];
        EXPECT_EQ(qxString_replaceChars(out, c.source, c.set, c.replacement, c.control), QX_SUCCESS);
        EXPECT_EQ(TString(out), c.result);
    }
    TChar out[8] = TEXT("keep");
    // An empty source is an error, and the output keeps what it held.
    EXPECT_EQ(qxString_replaceChars(out, TEXT(""), TEXT(","), TEXT("."), false), QX_ERROR);
    EXPECT_EQ(TString(out), TEXT("keep"));
    // in place, longer than the stack scratch
    TString commas(400, TChar(','));
    // 400 commas grow to 400 * 3 = 1200 characters, so the buffer is sized for the result and not
    // for the source.
    std::vector<TChar> big(1300);
    qxTChar_strcpy(big.data(), commas.c_str());
    EXPECT_EQ(qxString_replaceChars(big.data(), big.data(), TEXT(","), TEXT("abc"), false), QX_SUCCESS);
    EXPECT_EQ(qxTChar_strlen(big.data()), 1200u);
    char a[8];
    EXPECT_EQ(qxString_replaceCharsA(a, "x;y", ";", "", false), QX_SUCCESS);
    EXPECT_STREQ(a, "xy");
}

TEST(Replace, TextsTable)
{
    struct Case
    {
        const TChar* source;
        const TChar* sought;
        const TChar* replacement;
        // The limit leaves out the terminator and cuts the finished text: "aYYbYYc" with 4 becomes
        // "aYYb", still a success.
        size_t n;
        bool caseSensitive;
        // QX_ERROR means that nothing was replaced, through no match or an empty sought text; the
        // source is copied to the output all the same.
        int status;
        const TChar* result;
    } cases[] = {
        {TEXT("aXbXc"), TEXT("X"), TEXT("YY"), 64, true, QX_SUCCESS, TEXT("aYYbYYc")},
        {TEXT("aXbXc"), TEXT("x"), TEXT("YY"), 64, false, QX_SUCCESS, TEXT("aYYbYYc")},
        {TEXT("aXbXc"), TEXT("x"), TEXT("YY"), 64, true, QX_ERROR, TEXT("aXbXc")},
        {TEXT("aXbXc"), TEXT("Z"), TEXT("YY"), 64, true, QX_ERROR, TEXT("aXbXc")},
        {TEXT("aXbXc"), TEXT("X"), TEXT("YY"), 4, true, QX_SUCCESS, TEXT("aYYb")},
        {TEXT("aXbXc"), TEXT(""), TEXT("YY"), 64, true, QX_ERROR, TEXT("aXbXc")},
    };
    for (const Case& c : cases)
    {
        TChar out[64];
        EXPECT_EQ(qxString_replaceString(out, c.source, c.sought, c.replacement, c.n, c.caseSensitive), c.status);
        EXPECT_EQ(TString(out), c.result);
    }
    char a[16] = "one two one";
    // The limit 15 leaves the last of the 16 elements for the terminator.
    EXPECT_EQ(qxString_replaceStringA(a, a, "one", "1", 15, true), QX_SUCCESS);
    EXPECT_STREQ(a, "1 two 1");

    TChar out[16];
    EXPECT_EQ(qxString_replaceStringOnce(out, TEXT("aXbX"), TEXT("X"), TEXT("Y"), 15, true), QX_SUCCESS);
    EXPECT_EQ(TString(out), TEXT("aYbX"));
    // Here the limit refuses instead of cutting: "aYYbX" has 5 characters and would have to stay
    // below 5. The output then receives the unchanged source.
    EXPECT_EQ(qxString_replaceStringOnce(out, TEXT("aXbX"), TEXT("X"), TEXT("YY"), 5, true), QX_ERROR);
    EXPECT_EQ(TString(out), TEXT("aXbX"));   // the new length would reach n
    TChar same[16] = TEXT("abcabc");
    // Case is ignored, and only the first "bc" is replaced.
    EXPECT_EQ(qxString_replaceStringOnce(same, same, TEXT("BC"), TEXT("-"), 15, false), QX_SUCCESS);
    EXPECT_EQ(TString(same), TEXT("a-abc"));

    // The result is searched again until nothing matches: "aaab" becomes "aab", then "ab".
    EXPECT_EQ(qxString_replaceIterative(out, TEXT("aaab"), TEXT("aa"), TEXT("a"), 15, true), QX_SUCCESS);
    EXPECT_EQ(TString(out), TEXT("ab"));
    // A replacement that contains the sought text would match again without end, so it is refused.
    EXPECT_EQ(qxString_replaceIterative(out, TEXT("aaab"), TEXT("a"), TEXT("ba"), 15, true), QX_ERROR);
    // With case ignored, "A" counts as containing "a" and is refused for the same reason.
    EXPECT_EQ(qxString_replaceIterative(out, TEXT("aaab"), TEXT("a"), TEXT("A"), 15, false), QX_ERROR);
    EXPECT_EQ(qxString_replaceIterative(out, TEXT("aaab"), TEXT(""), TEXT("x"), 15, true), QX_ERROR);
    EXPECT_EQ(qxString_replaceIterative(out, TEXT("abc"), TEXT("z"), TEXT("y"), 15, true), QX_ERROR);
}

TEST(Replace, Escaping)
{
    // The escapes are written in place, so the array needs spare room: 10 characters grow to 12
    // here.
    TChar dos[32] = TEXT("50% & more");
    EXPECT_EQ(qxString_escapeDos(dos), 0);
    EXPECT_EQ(TString(dos), TEXT("50%% ^& more"));
    TChar html[64] = TEXT("a&b");
    EXPECT_EQ(qxString_escapeHtml(html), 0);
    EXPECT_EQ(TString(html), TEXT("a&ampb"));
    // One character can become three or more, so the 16 characters of this text grow to 32 in the
    // same array.
    TChar words[64] = TEXT("two words<'\">\\\r\n");
    qxString_escapeHtml(words);
    EXPECT_EQ(TString(words), TEXT("two%20words&lt%27%22&gt%5c%0d%0a"));
    EXPECT_EQ(qxString_escapeHtml(nullptr), 0);

    TChar link[128];
    EXPECT_EQ(qxString_buildMailTo(link, 127, nullptr, nullptr, nullptr, TEXT("Plan A"), nullptr), QX_SUCCESS);
    // Absent fields are left out. The subject is followed by '&' even when no field comes after
    // it.
    EXPECT_EQ(TString(link), TEXT("mailto:?subject=Plan%20A&"));
    EXPECT_EQ(qxString_buildMailTo(link, 127, TEXT("a@b.c"), TEXT("c@d"), nullptr, nullptr, TEXT("Hi there")), QX_SUCCESS);
    EXPECT_EQ(TString(link), TEXT("mailto:a@b.c?cc=c@d&body=Hi%20there"));
    // A link longer than the limit is cut to it and still reported as a success.
    EXPECT_EQ(qxString_buildMailTo(link, 10, TEXT("a@b.c"), nullptr, nullptr, nullptr, nullptr), QX_SUCCESS);
    EXPECT_EQ(TString(link), TEXT("mailto:a@b"));
    EXPECT_EQ(qxString_buildMailTo(nullptr, 10, nullptr, nullptr, nullptr, nullptr, nullptr), QX_ERROR);
    // an escaped field is cut to 1023 characters
    TString spaces(600, TChar(' '));
    std::vector<TChar> out(4096);
    // Each blank becomes the three characters "%20", so 600 of them would make 1800 without the
    // cut.
    qxString_buildMailTo(out.data(), 4095, nullptr, nullptr, nullptr, nullptr, spaces.c_str());
    EXPECT_EQ(qxTChar_strlen(out.data()), TString(TEXT("mailto:?body=")).size() + 1023);
}

TEST(MakerStrings, ReplaceInOutputOfSize)
{
    struct Case
    {
        const char* sought;
        const char* replacement;
        // The length after a step must stay below size. With 7, the first step gives 6 characters
        // and is kept, while the second would give 7 and is left out.
        int size;
        // 0 means that at least one step was made. 32768 in this table means none was, and the
        // output then holds a copy of the source.
        int status;
        const char* result;
    } cases[] = {
        {"X", "YY", 64, 0, "aYYbYYc"},
        {"X", "YY", 7, 0, "aYYbXc"},       // the second step would reach the size
        {"X", "YY", 6, 32768, "aXbXc"},    // not even the first fits
        {"Z", "YY", 64, 32768, "aXbXc"},
        {"x", "Y", 64, 0, "aYbYc"},        // case ignored
        {"x", "Xy", 64, 0, "aXybXyc"},     // the sought text in another case: replaced text is not searched again
        {"x", "Xy", 7, 0, "aXybXc"},       // ... and the size still stops it
        {"x", "bX", 64, 0, "abXbbXc"},
    };
    for (const Case& c : cases)
    {
        // The starting text shows whether a failing call copied the source or left the output
        // alone.
        char out[64] = "untouched";
        // Only the rows that seek a capital 'X' are case-sensitive.
        EXPECT_EQ(ovString_replace(out, "aXbXc", c.sought, c.replacement, c.size, c.sought[0] == 'X'), c.status) << c.size;
        EXPECT_STREQ(out, c.result) << c.size;
    }
    char out[16] = "untouched";
    // A replacement that contains the sought text, or equals it when case is ignored, is refused
    // before anything is written. This differs from the failing rows above, where the source is
    // copied.
    EXPECT_EQ(ovString_replace(out, "aXbXc", "X", "XX", 16, true), 32768);
    EXPECT_EQ(ovString_replace(out, "aXbXc", "X", "x", 16, false), 32768);
    EXPECT_STREQ(out, "untouched");

    char chars[16];
    EXPECT_EQ(ovString_replaceCharsA(chars, "1,5", ",", ".", false), 0);
    EXPECT_STREQ(chars, "1.5");
    EXPECT_EQ(ovString_replaceCharsA(chars, "1,5", ",", "", false), 0);
    EXPECT_STREQ(chars, "15");
    wchar_t wide[16];
    // With a null set and the flag true, only control characters are replaced.
    EXPECT_EQ(ovString_replaceCharsW(wide, L"a\tb", nullptr, L"_", true), 0);
    EXPECT_STREQ(wide, L"a_b");
    EXPECT_EQ(ovString_replaceCharsA(chars, "", ",", ".", false), 32768);
}

TEST(MakerStrings, ComparisonsAndLogicalNames)
{
    EXPECT_EQ(ovString_cmpNoCaseA("", ""), 0);
    EXPECT_EQ(ovString_cmpNoCaseW(L"", L""), 0);
    EXPECT_EQ(ovString_cmpNoCaseA("Abc", "aBC"), 0);
    EXPECT_LT(ovString_cmpNoCaseA("abc", "abd"), 0);
    // A count of 0 gives -1 even for two empty texts, although the form without a count calls them
    // equal.
    EXPECT_EQ(ovString_cmpNoCaseNA("", "", 0), -1);
    EXPECT_EQ(ovString_cmpNoCaseNA("abcX", "ABCy", 3), 0);
    EXPECT_EQ(ovString_cmpPrefixNoCaseA("Level-12", "LEVEL"), 0);
    EXPECT_NE(ovString_cmpPrefixNoCaseA("Lev", "LEVEL"), 0);
    // An empty prefix does not count as a match.
    EXPECT_EQ(ovString_cmpPrefixNoCaseA("Lev", ""), -1);
    EXPECT_EQ(ovString_cmpSuffixNoCase("drawing.DGN", ".dgn"), 0);
    EXPECT_EQ(ovString_cmpSuffixNoCaseNW(L"a.DGN", L"b.dgn", 4), 0);
    const char* text = "Road Layer";
    EXPECT_EQ(ovString_strNoCaseA(text, "LAYER"), text + 5);
    // "Layer" ends at position 9, outside the first 7 characters.
    EXPECT_EQ(ovString_strNoCaseNA(text, "LAYER", 7), nullptr);

    struct Case
    {
        // A pattern must cover the whole name, so "AB" does not match "ABC". Blanks around it are
        // ignored, and a '*' may stand for nothing, as in "A**" against "A".
        const char* pattern;
        const char* name;
        // When true, the pattern is a list divided at the separator and one matching entry is
        // enough; otherwise ';' is an ordinary character.
        bool split;
        int result;
    } names[] = {
        {"A*C", "ABC", false, 1},
        {"A*C", "ABCDC", false, 0},   // the '*' stops at the first C
        {"A?C", "ABC", false, 1},
        {"X;A*", "AB", true, 1},
        {"X;A*", "AB", false, 0},
        {" AB* ", "ABCD", false, 1},
        {"A**", "A", false, 1},
        {"AB", "ABC", false, 0},
    };
    for (const Case& c : names)
        EXPECT_EQ(ovString_CompareLogicalNames(c.pattern, c.name, c.split, ';'), c.result) << c.pattern << " " << c.name;
    EXPECT_EQ(ovString_CompareLogicalNames("a*c", "ABC", false, ';'), 0);
    // The last argument false ignores case, which the shorter form above does not.
    EXPECT_EQ(ovString_CompareLogicalNames2("a*c", "ABC", false, ';', false), 1);
}

TEST(MakerStrings, EditsAndClassification)
{
    char out[32];
    // The limit includes the mark: three characters and the default "..." make 6. A text that fits
    // gets no mark.
    EXPECT_EQ(ovString_truncate(out, "abcdefghij", nullptr, 6), 6);
    EXPECT_STREQ(out, "abc...");
    EXPECT_EQ(ovString_truncate(out, "abc", nullptr, 6), 3);
    EXPECT_STREQ(out, "abc");
    EXPECT_EQ(ovString_truncate(out, "abcdefghij", "~", 5), 5);
    EXPECT_STREQ(out, "abcd~");
    // With a limit of 3 the mark alone would fill the output, and the result is 0.
    EXPECT_EQ(ovString_truncate(out, "abcdefghij", nullptr, 3), 0);

    EXPECT_EQ(ovString_symbolsToAlpha(out, "5' 6\"", 0), 7);
    EXPECT_STREQ(out, "5ft 6in");
    // With the flag set, the accented byte is kept, while the tab still becomes '?'.
    EXPECT_EQ(ovString_symbolsToAlpha(out, "\xE9\t", 1), 2);
    EXPECT_STREQ(out, "\xE9?");

    EXPECT_EQ(ovString_isNumericExtA("-12.5", true, true, true), 1);
    // A minus is accepted only in front here, whereas qxStringMatch_isNumeric also takes it inside
    // the number.
    EXPECT_EQ(ovString_isNumericExtA("1-2", true, true, true), 0);
    EXPECT_EQ(ovString_isDigitsW(L"123", true), 1);
    EXPECT_EQ(ovString_isAlpha("", false), 0);
    // With the flag false one printable character is enough; with true the 0x7F makes the text
    // fail.
    EXPECT_EQ(ovString_isPrintable("a\x7F", false), 1);
    EXPECT_EQ(ovString_isPrintable("a\x7F", true), 0);

    char copy[8];
    EXPECT_EQ(ovString_copyNA(copy, "abcdef", 3), 3);
    EXPECT_STREQ(copy, "abc");
    wchar_t wcopy[8];
    // The result is the number of characters copied, so a short source gives less than the limit.
    EXPECT_EQ(ovString_copyNW(wcopy, L"ab", 5), 2);
    EXPECT_STREQ(wcopy, L"ab");

    char cat[16] = "n=";
    // The result counts the two appended characters, not the length of "n=42" as qxTChar_catSizedV
    // would.
    EXPECT_EQ(ovString_catSizedV(cat, 8, "%d", 42), 2);
    EXPECT_STREQ(cat, "n=42");
    char pad[8] = "ab";
    // Ten are asked for, but size 8 leaves 8 - 1 - 2 = 5 places once the terminator and "ab" are
    // counted.
    EXPECT_EQ(ovStringCat_padWithChars(pad, '.', 10, 8), 5);
    EXPECT_STREQ(pad, "ab.....");
    EXPECT_LE(ovStringCat_padWithChars(pad, '.', 1, 8), 0);

    char blanks[16] = " \ta b\t ";
    ovString_TrimLeadingWhiteSpace(blanks);
    ovString_TrimTrailingWhiteSpace(blanks);
    EXPECT_STREQ(blanks, "a b");
    // The ends are trimmed first, so only the inner blank is left to become an underscore.
    EXPECT_EQ(ovString_spaceToUnderscoreA(blanks), 0);
    EXPECT_STREQ(blanks, "a_b");
}

TEST(MakerStrings, WideHelpers)
{
    // characters Windows-1252 cannot hold in one byte, and 248, become '~'
    wchar_t text[] = L"a\u20AC\u00F8\u4E2D\u00E9\u0081\u0080";
    FilterNonANSIWChar(text);
    // The euro sign stays because Windows-1252 has a byte for it, while the character U+0080 has
    // none and is replaced. Each character is exchanged one for one, so the length does not
    // change.
    EXPECT_STREQ(text, L"a\u20AC~~\u00E9\u0081~");
    FilterNonANSIWChar(nullptr);
    EXPECT_EQ(ovWChar_towlower(L'\u00C4'), L'\u00E4');
    EXPECT_EQ(ovWChar_towlower(L'Q'), L'q');
    EXPECT_EQ(ovWChar_towlower(0x10400), static_cast<wchar_t>(0x10400));   // beyond 16 bits: unchanged
}
