// Comparisons, searches, classification and the edit distance.
#include <gtest/gtest.h>
#include "qxStringMatch.h"
#include "textTest.h"

// Checks text comparison, searching, classification and edit distance against fixed examples,
// mostly in T characters with a few 8-bit and wide variants. Comparisons follow the strcmp
// convention, searches return a pointer into the searched text or null, and classifications take a
// flag that asks for all characters or for just one. The tests are independent and change no text.
TEST(Match, ComparisonsTable)
{
    EXPECT_EQ(qxStringMatch_cmpNoCase(TEXT("Level"), TEXT("LEVEL")), 0);
    // A null text also gives 0 here, so 0 alone does not prove a match; the prefix and suffix
    // forms answer -1 instead.
    EXPECT_EQ(qxStringMatch_cmpNoCase(nullptr, TEXT("LEVEL")), 0);
    EXPECT_NE(qxStringMatch_cmpNoCase(TEXT("abc"), TEXT("abcd")), 0);
    EXPECT_LT(qxStringMatch_cmpNoCase(TEXT("abc"), TEXT("ABD")), 0);
    EXPECT_EQ(qxStringMatch_cmpNoCaseA("Level", "lEVEL"), 0);
    EXPECT_EQ(qxStringMatch_cmpNoCaseN(TEXT("Levels"), TEXT("LEVEL"), 5), 0);

    EXPECT_EQ(qxStringMatch_cmpPrefixNoCase(TEXT("Copy of X"), TEXT("copy of ")), 0);
    EXPECT_EQ(qxStringMatch_cmpPrefixNoCase(nullptr, TEXT("copy of ")), -1);
    EXPECT_NE(qxStringMatch_cmpPrefixNoCase(TEXT("Cop"), TEXT("copy of ")), 0);

    EXPECT_EQ(qxStringMatch_cmpSuffixNoCase(TEXT("Plan.DGN"), TEXT(".dgn")), 0);
    EXPECT_NE(qxStringMatch_cmpSuffixNoCase(TEXT("Plan.DGN"), TEXT(".dwg")), 0);
    EXPECT_EQ(qxStringMatch_cmpSuffixNoCaseA("Plan.DGN", ".dgn"), 0);
    EXPECT_EQ(qxStringMatch_cmpSuffixNoCase(nullptr, TEXT(".dgn")), -1);
    // A count of 0 gives -1 even for equal texts.
    EXPECT_EQ(qxStringMatch_cmpSuffixN(TEXT("ab"), TEXT("ab"), 0), -1);
    // Only the last 4 characters count, and their case matters: ".dgn" matches ".dgn" but not
    // ".DGN".
    EXPECT_EQ(qxStringMatch_cmpSuffixN(TEXT("xx.dgn"), TEXT("y.dgn"), 4), 0);
    EXPECT_NE(qxStringMatch_cmpSuffixN(TEXT("xx.dgn"), TEXT("y.DGN"), 4), 0);

    // The count covers the characters left once white space is skipped: 3 reaches past the blank
    // and the tab to 'c'.
    EXPECT_EQ(qxStringMatch_cmpNoWhiteSpace(TEXT("a b\tc"), TEXT("abc"), true, 3), 0);
    EXPECT_EQ(qxStringMatch_cmpNoWhiteSpace(TEXT("A b\r\nC"), TEXT("abc"), false, 10), 0);
    EXPECT_NE(qxStringMatch_cmpNoWhiteSpace(TEXT("A b"), TEXT("ab"), true, 10), 0);
    // Two characters, 'a' and 'b', are compared on both sides, so the differing third is not
    // reached.
    EXPECT_EQ(qxStringMatch_cmpNoWhiteSpace(TEXT("abX"), TEXT("a bY"), true, 2), 0);
}

TEST(Match, SearchesPointIntoTheText)
{
    const TChar* text = TEXT("Road Layer");
    EXPECT_EQ(qxStringMatch_findTStringI(text, TEXT("LAYER")), text + 5);
    EXPECT_EQ(qxStringMatch_findTStringI(TEXT("ab"), TEXT("abc")), nullptr);
    EXPECT_EQ(qxStringMatch_findStringNI(text, TEXT("layer"), 7), nullptr);   // not within the first 7
    // The match occupies positions 5 to 9, so 10 is the smallest limit that finds it.
    EXPECT_EQ(qxStringMatch_findStringNI(text, TEXT("layer"), 10), text + 5);
    const char* a = "Road Layer";
    EXPECT_EQ(qxStringMatch_findAStringI(a, "ROAD"), a);
    // The first number limits the text and the second the sought text, so only "layer" out of
    // "layers" has to match.
    EXPECT_EQ(qxStringMatch_findStringExt(text, TEXT("layers"), 10, 5, false), text + 5);
    EXPECT_EQ(qxStringMatch_findStringExt(text, TEXT("layer"), 10, 5, true), nullptr);
    // The argument works as a set of characters. The earliest hit in the text wins: 'L' at 5 comes
    // before 'y' at 7.
    EXPECT_EQ(qxStringMatch_findSubString(text, TEXT("xyL")), text + 5);
}

TEST(Match, ClassificationTable)
{
    struct Numeric
    {
        const TChar* text;
        // With all set, every character must be a digit or an allowed sign; otherwise one digit is
        // enough, as in "x1". An allowed minus may stand anywhere, so "1-2" passes.
        bool all, point, minus, result;
    } numerics[] = {
        {TEXT("-12.5"), true, true, true, true},
        {TEXT("-12.5"), true, false, true, false},
        {TEXT("1-2"), true, false, true, false},
        {TEXT("x1"), false, false, false, true},
        {TEXT(""), false, true, true, false},
    };
    for (const Numeric& n : numerics)
        EXPECT_EQ(qxStringMatch_isNumeric(n.text, n.all, n.point, n.minus), n.result) << TString(n.text).size();
    EXPECT_TRUE(qxStringMatch_isNumericA("-3", true, false, true));
    EXPECT_TRUE(qxStringMatch_isNumericW(L"3.0", true, true, false));

    // An empty text passes when all characters are asked for and fails when one is needed.
    EXPECT_TRUE(qxStringMatch_isPrintable(TEXT(""), true));
    EXPECT_FALSE(qxStringMatch_isPrintable(TEXT(""), false));
    EXPECT_FALSE(qxStringMatch_isPrintable(TEXT("a\tb"), true));
    EXPECT_TRUE(qxStringMatch_isPrintable(TEXT("\ta"), false));

    EXPECT_TRUE(qxStringMatch_isAlpha(TEXT("Abc"), true));
    EXPECT_FALSE(qxStringMatch_isAlpha(TEXT("Ab1"), true));
    EXPECT_TRUE(qxStringMatch_isAlpha(TEXT("1b"), false));
    EXPECT_FALSE(qxStringMatch_isAlpha(TEXT(""), false));
    EXPECT_TRUE(qxStringMatch_isAlphaNumeric(TEXT("Ab1"), true));
    EXPECT_FALSE(qxStringMatch_isAlphaA("a\xE9", true));
#if QX_WIDE_TEXT
    EXPECT_TRUE(qxStringMatch_isAlpha(L"\u00A5", true));    // 165 counts as a letter
    EXPECT_FALSE(qxStringMatch_isAlpha(L"\u00A6", true));
#endif

    // Exactly one quote must stand at each end with text between them, so doubled quotes and an
    // empty pair fail.
    EXPECT_FALSE(qxStringMatch_isQuoted(TEXT("\"\"\""), TEXT("\"")));
    EXPECT_TRUE(qxStringMatch_isQuoted(TEXT("\"word\""), TEXT("\"")));
    EXPECT_FALSE(qxStringMatch_isQuoted(TEXT("\"\"word\"\""), TEXT("\"")));
    EXPECT_FALSE(qxStringMatch_isQuoted(TEXT("\"\""), TEXT("\"")));
}

TEST(Match, EditDistance)
{
    // Dropping 'f' and adding 'n' makes two edits.
    EXPECT_EQ(qxStringMatch_calcLevenshteinDistance(TEXT("flaw"), TEXT("lawn")), 2);
    EXPECT_EQ(qxStringMatch_calcLevenshteinDistance(TEXT(""), TEXT("abc")), 3);
    // Two substitutions, 'k' to 's' and 'e' to 'i', and an added 'g' make three.
    EXPECT_EQ(qxStringMatch_calcLevenshteinDistance(TEXT("kitten"), TEXT("sitting")), 3);
    EXPECT_EQ(qxStringMatch_calcLevenshteinDistance(TEXT("same"), TEXT("same")), 0);
#if QX_WIDE_TEXT
    // An accented letter is one character that differs from its base letter, so this takes two
    // substitutions.
    EXPECT_EQ(qxStringMatch_calcLevenshteinDistance(L"\u00E9t\u00E9", L"ete"), 2);
#endif
}
