// Partial scores: each a table of required/element pairs and the score they earn.
#include <cstring>
#include <gtest/gtest.h>
#include "comSymbMatchScore.h"
#include "mainSettings.h"

namespace {

constexpr unsigned BYLEVEL = 0xFFFFFFFFu;
constexpr unsigned BYCELL = 0xFFFFFFFEu;

struct StringCase
{
    const wchar_t* required;
    const wchar_t* element;
    bool           caseSensitive;
    int            score;
};

TEST(StringScore, IdenticalCaseContainmentCommonPiecesAndEmpty)
{
    const StringCase cases[] = {
        {L"ABC", L"ABC", true, 100},
        {L"ABC", L"abc", true, 99},
        {L"ABC", L"abc", false, 99},
        {L"Walls", L"Wall", false, 80},        // containment: 4 x 100 / 5
        {L"Wall", L"WALLS", false, 80},        // either side may be the longer
        {L"abcd", L"abxy", true, 50},          // one common piece "ab"
        {L"abcdef", L"abXdeY", true, 50},      // pieces "ab", "de": (4 - 1) x 100 / 6
        {L"abcd", L"wxyz", true, 0},           // nothing in common
        {L"abcdefghij", L"zzzzza", true, 5},   // one character of six found: 1 x 50 / 10
        {L"", L"x", true, 0},
        {L"x", L"", true, 0},
        {L"", L"", true, 100},
        {nullptr, L"x", true, 0},
        {L"x", nullptr, true, 0},
    };
    for (const StringCase& c : cases)
        EXPECT_EQ(c.score, comSymbMatch_getStringScore(c.required, c.element, c.caseSensitive))
            << (c.required ? c.required : L"(null)") << " / " << (c.element ? c.element : L"(null)");
}

TEST(StringScore, CaseSensitivityDecidesTheCommonPieces)
{
    const StringCase cases[] = {
        // "ab" common case-blind, nothing case-sensitive
        {L"ABxx", L"abyy", false, 50},
        {L"ABxx", L"abyy", true, 0},
        // texts of different lengths: pieces "ab", "de" case-blind ((4 - 1) x 100 / 7), "d" alone case-sensitive
        {L"ABcdEF", L"abXdeYz", false, 42},
        {L"ABcdEF", L"abXdeYz", true, 7},
        // few characters found: "a" in "ABC..." only case-blind (1 x 50 / 10)
        {L"ABCDEFGHIJ", L"zzzzza", false, 5},
        {L"ABCDEFGHIJ", L"zzzzza", true, 0},
    };
    for (const StringCase& c : cases)
        EXPECT_EQ(c.score, comSymbMatch_getStringScore(c.required, c.element, c.caseSensitive))
            << c.required << " / " << c.element << (c.caseSensitive ? " case-sensitive" : " case-blind");
}

TEST(StringScore, BestListScoreTakesTheClosestMember)
{
    EXPECT_EQ(100, comSymbMatch_getBestListScore(L"Roads, Walls ,Doors", L"Walls", true, L",", L"\""));
    EXPECT_EQ(80, comSymbMatch_getBestListScore(L"Roads,\"Walls\"", L"Wall", true, L",", L"\""));
    EXPECT_EQ(0, comSymbMatch_getBestListScore(L"", L"Wall", true, L",", L"\""));
    EXPECT_EQ(0, comSymbMatch_getBestListScore(nullptr, L"Wall", true, L",", L"\""));
}

TEST(RgbScore, DistanceOverTheWholeCube)
{
    const unsigned char black[3] = {0, 0, 0}, white[3] = {255, 255, 255}, grey[3] = {128, 128, 128};
    EXPECT_EQ(1, comSymbMatch_getRGBColourScore(black, white));
    EXPECT_EQ(100, comSymbMatch_getRGBColourScore(grey, grey));
    EXPECT_EQ(50, comSymbMatch_getRGBColourScore(black, grey));   // 100 - 384 x 100 / 768
    EXPECT_EQ(0, comSymbMatch_getRGBColourScore(nullptr, grey));
}

// The active colour table: index i lives in entry i + 1, every other value in entry 0.
class ColourTable : public ::testing::Test
{
protected:
    RgbColorDef saved[256];
    void SetUp() override
    {
        std::memcpy(saved, gSettings.colourTable, sizeof saved);
        for (int i = 0; i < 256; ++i)
            gSettings.colourTable[i] = RgbColorDef{UInt8(i), UInt8(i), UInt8(i)};
        gSettings.colourTable[0] = RgbColorDef{255, 255, 255};
    }
    void TearDown() override { std::memcpy(gSettings.colourTable, saved, sizeof saved); }
};

struct ColourCase
{
    unsigned required, element, requiredLevel, elementLevel;
    bool     useRgb;
    int      score;
};

TEST_F(ColourTable, ColourScoresByRgbAndByIndex)
{
    const ColourCase cases[] = {
        {5, 5, 0, 0, true, 100},
        {BYCELL, 5, 0, 0, true, 50},
        {5, BYCELL, 0, 0, true, 50},
        // entries 6 and 11 (grey 6 and 11): 100 - 15 x 100 / 768 = 99 - 1
        {5, 10, 0, 0, true, 99},
        // ByLevel with level colour 5 against 10: the same distance, x 0.9
        {BYLEVEL, 10, 5, 0, true, 89},
        // 255 takes entry 0 (white) against entry 1 (grey 1): 100 - 762 x 100 / 768
        {255, 0, 0, 0, true, 1},
        {3, 5, 0, 0, false, 99},                // (256 - 2) x 100 / 256
        {0, 255, 0, 0, false, 0},               // (256 - 255) x 100 / 256
        {BYLEVEL, 5, 3, 0, false, 89},          // 99 x 0.9
        {5, BYLEVEL, 0, 3, false, 89},
        {BYCELL, 5, 0, 0, false, 50},
        // far-off values are clamped, not wrapped into huge scores
        {1000, 3, 0, 0, false, 0},
        {3, 1000, 0, 0, false, 0},
        {BYLEVEL, 3, 5000, 0, false, 0},
        {300, 301, 0, 0, false, 99},            // two extended values a step apart still rank close
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(c.score, comSymbMatch_getColourScore(c.required, c.element, c.requiredLevel, c.elementLevel, c.useRgb))
            << c.required << " / " << c.element << (c.useRgb ? " rgb" : " index");
}

struct WeightCase
{
    unsigned required, element, requiredLevel, elementLevel;
    int      score;
};

TEST(WeightScore, DistanceOverThirtyTwoWeights)
{
    const WeightCase cases[] = {
        {3, 5, 0, 0, 93},
        {5, 3, 0, 0, 93},
        {BYLEVEL, 5, 3, 0, 83},             // 93 x 0.9
        {5, BYLEVEL, 0, 3, 83},
        {BYLEVEL, BYLEVEL, 3, 5, 93},       // both ByLevel: the level weights, no discount
        {BYCELL, 5, 0, 0, 50},
        {0, 31, 0, 0, 3},
        {100, 2, 0, 0, 0},                  // out of range: clamped
        {2, 100, 0, 0, 0},
    };
    for (const WeightCase& c : cases)
        EXPECT_EQ(c.score, comSymbMatch_getWeightScore(c.required, c.element, c.requiredLevel, c.elementLevel))
            << c.required << " / " << c.element;
}

struct StyleCase
{
    const wchar_t* required;
    const wchar_t* element;
    const wchar_t* requiredLevel;
    const wchar_t* elementLevel;
    int            score;
};

TEST(LineStyleScore, StandardCustomAndLevelStyles)
{
    const StyleCase cases[] = {
        {L"0", L"7", L"", L"", 12},
        {L"3", L"3", L"", L"", 100},
        {L"Dashed", L"2", L"", L"", 0},
        {L"2", L"Dashed", L"", L"", 0},
        {L"Dashed", L"Dashed", L"", L"", 100},
        {L"Dashed", L"Dash", L"", L"", 66},                 // containment 4 x 100 / 6
        {L"Dashed", L"dashed", L"", L"", 99},
        {L"Dashed", L"ByLevel", L"", L"Dashed", 90},        // the element level's custom style x 0.9
        {L"Dashed", L"ByLevel", L"", L"2", 0},
        {L"ByCell", L"2", L"", L"", 50},
        {L"ByLevel", L"ByLevel", L"1", L"3", 75},           // the level numbers, no discount
        {L"ByLevel", L"ByLevel", L"Dashed", L"3", 0},
        {L"ByLevel", L"ByLevel", L"Dashed", L"Dashed", 100},
        {L"ByLevel", L"3", L"1", L"", 67},                  // 75 x 0.9
        {L"ByLevel", L"3", L"Dashed", L"", 0},
        {L"3", L"ByLevel", L"", L"1", 67},
        {L"3", L"ByLevel", L"", nullptr, 55},               // a missing level name reads as 0: 62 x 0.9
        {nullptr, L"3", L"", L"", 0},
        {L"3", nullptr, L"", L"", 0},
    };
    for (const StyleCase& c : cases)
        EXPECT_EQ(c.score, comSymbMatch_getLineStyleScore(c.required, c.element, c.requiredLevel, c.elementLevel))
            << (c.required ? c.required : L"(null)") << " / " << (c.element ? c.element : L"(null)");
}

TEST(NumberScores, DoublesAndUnsignedRanges)
{
    struct D
    {
        double a, b;
        int    score;
    };
    for (const D& c : {D{2, 4, 50}, D{4, 2, 50}, D{0, 3, 0}, D{3, 0, 0}, D{5, -5, 99}, D{1.000001, 1, 100},
                       D{-2, -4, 50}, D{1, 3, 33}})
        EXPECT_EQ(c.score, comSymbMatch_getDoubleScore(c.a, c.b)) << c.a << " / " << c.b;

    struct U
    {
        unsigned a, b, range;
        int      score;
    };
    for (const U& c : {U{0, 12345, 0, 100}, U{10, 20, 256, 96}, U{20, 10, 256, 96}, U{7, 7, 65536, 100},
                       U{0, 1000, 256, 0}, U{0, 0xFFFFFFFFu, 65536, 0}, U{0xFFFFFFFFu, 0, 256, 0}})
        EXPECT_EQ(c.score, comSymbMatch_getUIntScore(c.a, c.b, c.range)) << c.a << " / " << c.b << " over " << c.range;
}

TEST(StyleEquality, CaseByLevelAndByCell)
{
    EXPECT_TRUE(comSymbMatch_matchStyles(L"Dashed", L"DASHED"));
    EXPECT_TRUE(comSymbMatch_matchStyles(L"ByLevel", L"(2) ByLevel"));
    EXPECT_TRUE(comSymbMatch_matchStyles(L"BYCELL", L"ByCell"));
    EXPECT_FALSE(comSymbMatch_matchStyles(L"ByLevel", L"ByCell"));
    EXPECT_FALSE(comSymbMatch_matchStyles(L"2", L"3"));
    EXPECT_FALSE(comSymbMatch_matchStyles(nullptr, nullptr));
}

}  // namespace
