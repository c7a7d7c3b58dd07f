// Range-string, tolerance, multi-scale and user-data matchers, and the weightings reader.
#include <cstdlib>
#include <cwchar>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "comConfig.h"
#include "comSymbMatchScore.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlLevel.h"
#include "mdlModelRef.h"
#include "mdlSystem.h"
#include "qxDgnFile.h"
#include "qxStringDynamic.h"
#include "common/tempFolder.h"

namespace {

namespace fs = std::filesystem;

// Members are separated by commas, and each is a number, a range with both ends included, or a
// name. Blanks around a member are ignored, so " 3 , 40-50 " accepts 45.
TEST(RangeStrings, ColourWeightAndStyle)
{
    struct C
    {
        const wchar_t* range;
        unsigned       colour;
        bool           match;
    };
    // Colour 255 matches through BG, while 11 and 0 fall just outside 1-10. 0xFFFFFFFF is the
    // value for ByLevel: the name finds it and the range 1-10 must not. An empty text matches
    // nothing.
    for (const C& c : {C{L"1-10,BG", 5, true}, C{L"1-10,BG", 255, true}, C{L"1-10,BG", 11, false},
                       C{L"1-10,BG", 0, false}, C{L" 3 , 40-50 ", 45, true}, C{L"ByLevel", 0xFFFFFFFFu, true},
                       C{L"1-10", 0xFFFFFFFFu, false}, C{L"", 5, false}})
        EXPECT_EQ(c.match, comSymb_matchColourInRangeString(c.range, c.colour)) << c.range << " : " << c.colour;
    EXPECT_FALSE(comSymb_matchColourInRangeString(nullptr, 5));

    EXPECT_TRUE(comSymb_matchWeightInRangeString(L"0-3,7", 2));
    EXPECT_TRUE(comSymb_matchWeightInRangeString(L"0-3,7", 7));
    EXPECT_FALSE(comSymb_matchWeightInRangeString(L"0-3,7", 5));
    // ByCell has its own value, one below that of ByLevel, and is recognised by name for weights
    // too.
    EXPECT_TRUE(comSymb_matchWeightInRangeString(L"ByCell,1", 0xFFFFFFFEu));

    struct S
    {
        const wchar_t* range;
        const wchar_t* style;
        bool           match;
    };
    // A style may be given by name or by number: "Dashed" fits Dash* and "1" lies in 0-2. Quotes
    // keep the comma inside a member, so "Dash, long" is one name and "Dash" alone does not fit
    // it. "(2) ByLevel" is matched by the plain name.
    for (const S& c : {S{L"Dash*,0-2", L"Dashed", true}, S{L"Dash*,0-2", L"1", true}, S{L"Dash*,0-2", L"5", false},
                       S{L"\"Dash, long\",3", L"Dash, long", true}, S{L"\"Dash, long\",3", L"Dash", false},
                       S{L"ByLevel", L"(2) ByLevel", true}})
        EXPECT_EQ(c.match, comSymb_matchStyleInRangeString(c.range, c.style)) << c.range << " : " << c.style;
    EXPECT_FALSE(comSymb_matchStyleInRangeString(L"0-7", nullptr));
}

// Answers are kept per range text and value; more pairs than are kept, asked again in
// another order, must give the first answers.
TEST(RangeStrings, RepeatedQuestionsGiveTheFirstAnswers)
{
    const wchar_t* ranges[] = {L"1-10,BG", L"20-200", L"5,7,9,100-120"};
    // Holds 3 * 300 = 900 answers, ordered by range text and then by colour.
    std::vector<bool> first;
    for (const wchar_t* r : ranges)
        for (unsigned c = 0; c < 300; ++c)
            first.push_back(comSymb_matchColourInRangeString(r, c));
    // Walking down from 900 with both loops reversed meets each pair at its own answer: the first
    // one asked again is range 2 with colour 299, stored at index 899.
    size_t i = first.size();
    for (int r = 2; r >= 0; --r)
        for (unsigned c = 300; c-- > 0;)
            EXPECT_EQ(first[--i], comSymb_matchColourInRangeString(ranges[r], c)) << ranges[r] << " : " << c;
    EXPECT_TRUE(comSymb_matchWeightInRangeString(L"1-10,BG", 5));   // same texts, another kind
    EXPECT_FALSE(comSymb_matchWeightInRangeString(L"1-10,BG", 31));
}

TEST(FreeTextLists, WildcardMembersAndTheirScores)
{
    int score = -1;
    EXPECT_TRUE(comSymb_matchStringInRangeString(L"Wall*, Door", L"Walls", 1, true, &score));
    EXPECT_EQ(100, score);
    // A failed match still reports how close the nearest member came, so the score is meaningful
    // when the result is false.
    EXPECT_FALSE(comSymb_matchStringInRangeString(L"Wall*, Door", L"Doors", 1, true, &score));
    EXPECT_EQ(80, score);   // "Door" against "Doors"
    // The flag before the score decides whether case counts: with false "wall*" accepts "Walls",
    // with true it does not.
    EXPECT_TRUE(comSymb_matchStringInRangeString(L"wall*", L"Walls", 1, false, nullptr));
    EXPECT_FALSE(comSymb_matchStringInRangeString(L"wall*", L"Walls", 1, true, nullptr));
    // The score still holds 80 at this point, so the 0 below shows that a null list resets it and
    // does not leave it alone.
    EXPECT_FALSE(comSymb_matchStringInRangeString(nullptr, L"Walls", 1, true, &score));
    EXPECT_EQ(0, score);

    // Of the two flags after the 1, the first lets the list be tried and the second makes case
    // count. Here case is ignored, so "ABC" equals "abc" and scores 100, although x* would not
    // fit.
    EXPECT_TRUE(comSymb_matchStringOrRangeString(L"ABC", L"x*", L"abc", 1, true, false, &score));
    EXPECT_EQ(100, score);
    // With case counting, "ABC" no longer equals "abc", but a* fits. A match through the list
    // scores 99, one below an equal text.
    EXPECT_TRUE(comSymb_matchStringOrRangeString(L"ABC", L"a*", L"abc", 1, true, true, &score));
    EXPECT_EQ(99, score);
    // The list is switched off and the texts differ in case, so nothing is left that could match.
    EXPECT_FALSE(comSymb_matchStringOrRangeString(L"ABC", L"a*", L"abc", 1, false, true, &score));
    EXPECT_FALSE(comSymb_matchStringOrRangeString(L"ABC", L"a*", nullptr, 1, true, true, &score));
    EXPECT_EQ(0, score);
}

TEST(UserData, ModesAndDifferenceTexts)
{
    // abc0 ends in a zero byte, which an equals test accepts as a terminator; the 'D' at the same
    // place in abcd is refused. The byte 1 in odd cannot be printed and appears as a dot in the
    // text.
    const unsigned char abc[] = {'A', 'B', 'C'}, abc0[] = {'A', 'B', 'C', 0}, abcd[] = {'A', 'B', 'C', 'D'};
    const unsigned char xabc[] = {'x', 'A', 'B', 'C'}, odd[] = {'A', 1, 'C'};
    struct U
    {
        const unsigned char* required;
        int                  requiredLength;
        const unsigned char* element;
        int                  elementLength;
        int                  mode;
        bool                 match;
        const wchar_t*       text;
    };
    // An element shorter than required is reported by its lengths in equals mode, but by the
    // wanted contents in contains and ends-with mode. Mode 7 is none of the four: it fails without
    // adding a text.
    const U cases[] = {
        {abc, 3, abc0, 4, COMSYMB_USERDATA_EQUALS, true, L""},
        {abc, 3, abc, 3, COMSYMB_USERDATA_EQUALS, true, L""},
        {abc, 3, abcd, 4, COMSYMB_USERDATA_EQUALS, false, L"Attribute (equals 'ABC')"},
        {abc, 3, xabc, 4, COMSYMB_USERDATA_EQUALS, false, L"Attribute (equals 'ABC')"},
        {abc, 3, abc, 2, COMSYMB_USERDATA_EQUALS, false, L"Attribute (length 3 vs 2)"},
        {abc, 3, xabc, 4, COMSYMB_USERDATA_CONTAINS, true, L""},
        {abcd, 4, abc, 3, COMSYMB_USERDATA_CONTAINS, false, L"Attribute (contains 'ABCD')"},
        {abc, 3, abcd, 4, COMSYMB_USERDATA_STARTSWITH, true, L""},
        {abc, 3, xabc, 4, COMSYMB_USERDATA_STARTSWITH, false, L"Attribute (starts with 'ABC')"},
        {abc, 3, xabc, 4, COMSYMB_USERDATA_ENDSWITH, true, L""},
        {abcd, 4, abc, 3, COMSYMB_USERDATA_ENDSWITH, false, L"Attribute (ends with 'ABCD')"},
        {odd, 3, abc, 3, COMSYMB_USERDATA_EQUALS, false, L"Attribute (equals 'A.C')"},
        {abc, 3, abcd, 4, 7, false, L""},
    };
    for (const U& c : cases)
    {
        // Starts as null and is filled by the call. It is freed in each pass, because texts are
        // appended and those of one case would otherwise run into the next.
        wchar_t* list = nullptr;
        EXPECT_EQ(c.match, comSymb_matchUserDataContents(c.required, c.requiredLength, c.element, c.elementLength,
                                                         c.mode, &list))
            << "mode " << c.mode << " " << c.text;
        // A match leaves nothing to report, so a null list is compared as an empty text.
        EXPECT_STREQ(c.text, list ? list : L"") << "mode " << c.mode;
        qxStringDynamic_freeW(&list);
    }
    EXPECT_FALSE(comSymb_matchUserDataContents(nullptr, 3, abc, 3, COMSYMB_USERDATA_EQUALS, nullptr));
}

TEST(UserData, LongDataIsCutAndDifferencesJoin)
{
    unsigned char required[30], element[30];
    for (int i = 0; i < 30; ++i)
        required[i] = element[i] = UInt8('a' + i % 26);
    // The two differ only in the last byte, far behind the part that is shown. The comparison must
    // therefore cover all 30 bytes, while the text stops after 21 letters and adds [etc].
    element[29] = '!';
    wchar_t* list = nullptr;
    EXPECT_FALSE(comSymb_matchUserDataContents(required, 30, element, 30, COMSYMB_USERDATA_EQUALS, &list));
    // The same list is passed again without freeing it, so the second difference is joined to the
    // first with a comma and a blank.
    EXPECT_FALSE(comSymb_matchUserDataContents(required, 3, element, 2, COMSYMB_USERDATA_EQUALS, &list));
    EXPECT_STREQ(L"Attribute (equals 'abcdefghijklmnopqrstu[etc]'), Attribute (length 3 vs 2)", list);
    qxStringDynamic_freeW(&list);
}

// An active drawing with the levels "Walls" (code 3) and "Roads" (code 7).
class Drawing : public ::testing::Test
{
protected:
    qmtest::TempFolder temp;
    // Initialised from temp, so temp has to stay declared before it.
    fs::path     dir = temp.path();
    DgnFileP     file = nullptr;
    DgnModelRefP model = nullptr;

    void SetUp() override
    {
        ASSERT_EQ(SUCCESS, mdlDgnFileObj_create(&file, (dir / "drawing.dgn").wstring().c_str(), true));
        // The file must be active before mdlModelRef_getActive is asked, and the levels are then
        // created in that model.
        ASSERT_EQ(SUCCESS, mdlSystem_setActiveDesignFile(file, 0));
        model = mdlModelRef_getActive();
        // The second level overwrites the first one's id; the tests refer to levels by name and
        // need neither.
        LevelId id = 0;
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Walls", 3, &id));
        ASSERT_EQ(SUCCESS, mdlLevel_create(model, L"Roads", 7, &id));
    }
    // TearDown runs before the members are destroyed, so the drawing is closed before temp goes
    // away.
    void TearDown() override { mdlSystem_closeDesignFile(); }
};

TEST_F(Drawing, LevelRangesTestCodesWhenNumericElseNames)
{
    struct L
    {
        const wchar_t* range;
        const wchar_t* level;
        bool           match;
    };
    // With "1-5" the level's code is tested: Walls has 3 and fits, Roads has 7 and does not.
    // "Wal*" goes by the name. For "Walls,1-5" Roads fails either way, as neither its name nor its
    // code fits.
    for (const L& c : {L{L"1-5", L"Walls", true}, L{L"1-5", L"Roads", false}, L{L"2,7", L"Roads", true},
                       L{L"Wal*", L"Walls", true}, L{L"Wal*", L"Roads", false}, L{L"3", L"Walls", true},
                       L{L"Walls,1-5", L"Roads", false}, L{L"", L"Walls", false}})
        EXPECT_EQ(c.match, comSymb_matchLevelInRangeString(c.range, c.level, model)) << c.range << " : " << c.level;
    EXPECT_FALSE(comSymb_matchLevelInRangeString(nullptr, L"Walls", model));
    EXPECT_FALSE(comSymb_matchLevelInRangeString(L"1-5", nullptr, model));
}

TEST_F(Drawing, DoubleRangesWithErrorScaleAndTolerance)
{
    int score = -1;
    EXPECT_TRUE(comSymb_matchOneDoubleInRange(2.7, L"1.5-2.5", 0, 0.1, model, &score, false));   // 2.5 + 0.27
    EXPECT_EQ(99, score);
    // The margin is a tenth of the value, here 0.28, so the upper end reaches 2.78 and 2.8 lies
    // just outside. 2.5 / 2.8 is 0.892, which gives 89.
    EXPECT_FALSE(comSymb_matchOneDoubleInRange(2.8, L"1.5-2.5", 0, 0.1, model, &score, false));
    EXPECT_EQ(89, score);   // 2.5 / 2.8
    EXPECT_FALSE(comSymb_matchOneDoubleInRange(1, L"2-3", 0, 0, model, &score, false));
    EXPECT_EQ(50, score);   // 1 / 2
    EXPECT_TRUE(comSymb_matchOneDoubleInRange(4, L"1.5-2.5, 4", 0, 0, model, &score, false));
    // Against the range the score would be 2.5 / 5 = 50, against the single value 4 / 5 = 80. The
    // higher one is kept.
    EXPECT_FALSE(comSymb_matchOneDoubleInRange(5, L"1.5-2.5, 4", 0, 0, model, &score, false));
    EXPECT_EQ(80, score);   // the best member: 4 against 5
    EXPECT_FALSE(comSymb_matchOneDoubleInRange(5, nullptr, 0, 0, model, &score, false));
    EXPECT_EQ(0, score);

    // a tolerance in storage units widens the range by that many units of the model
    double units = qxDgnFile_getUnitsByModel(model);
    // The lines below divide by this number to turn storage units into units of the model: 5 over
    // the end is within the tolerance of 10, 20 is not.
    ASSERT_GT(units, 0);
    EXPECT_TRUE(comSymb_matchOneDoubleInRange(2 + 5 / units, L"1-2", 10, 0, model, nullptr, false));
    EXPECT_FALSE(comSymb_matchOneDoubleInRange(2 + 20 / units, L"1-2", 10, 0, model, nullptr, false));
}

// A mirrored cell's scale "-1" is the single value -1, not the range -1 to 1.
TEST_F(Drawing, NegativeValuesAndRanges)
{
    struct C
    {
        double         value;
        const wchar_t* range;
        bool           match;
    };
    // A minus at the start of a number is its sign, and one after a number separates the ends:
    // "-10--5" runs from -10 to -5 and "-5-3" from -5 to 3. "2, -2" is two single values, so 0
    // does not fit.
    for (const C& c : {C{-1, L"-1", true}, C{-0.5, L"-1", false}, C{1, L"-1", false}, C{-7, L"-10--5", true},
                       C{0, L"-10--5", false}, C{7, L"-10--5", false}, C{0, L"-5-3", true}, C{4, L"-5-3", false},
                       C{-2, L"2, -2", true}, C{0, L"2, -2", false}})
        EXPECT_EQ(c.match, comSymb_matchOneDoubleInRange(c.value, c.range, 0, 0, model, nullptr, false))
            << c.value << " in " << c.range;
}

TEST_F(Drawing, MultiScalesSkipMembersThatAreNotPositive)
{
    int score = -1;
    // scale 10 is not 1, so only the list's scales would be tried: none of them counts
    EXPECT_FALSE(comSymb_matchOneDoubleInRangeWithMultiScale(20, L"1.5-2.5", L"0,abc,-2", 10, 0, 0, model, &score,
                                                             false));
    // The quotes around 10 are taken off, and the members 0 and abc are passed over. 20 / 10 = 2
    // lies within 1.5-2.5, and a match by range scores 99.
    EXPECT_TRUE(comSymb_matchOneDoubleInRangeWithMultiScale(20, L"1.5-2.5", L"0, abc, \"10\"", 10, 0, 0, model,
                                                            &score, false));
    EXPECT_EQ(99, score);
    // without a list the value is divided by the scale
    EXPECT_TRUE(comSymb_matchOneDoubleInRangeWithMultiScale(20, L"1.5-2.5", L"", 10, 0, 0, model, &score, false));

    EXPECT_FALSE(comSymb_matchTwoDoublesWithMultiscale(20, 2, L"0,abc,-2", 0, 0, model, 10, &score, false));
    // Scale 5 gives 4, which fails, but scale 10 gives exactly 2. One fitting scale is enough, and
    // an equal value scores 100.
    EXPECT_TRUE(comSymb_matchTwoDoublesWithMultiscale(20, 2, L"5,10", 0, 0, model, 10, &score, false));
    EXPECT_EQ(100, score);
    EXPECT_FALSE(comSymb_matchTwoDoublesWithMultiscale(20, 2, L"5,8", 0, 0, model, 10, &score, false));
    EXPECT_EQ(80, score);   // the best scale: 20 / 8 = 2.5 against 2
    EXPECT_TRUE(comSymb_matchTwoDoublesWithMultiscale(2, 2, L"5", 0, 0, model, 1, &score, false));   // v itself at scale 1
}

TEST_F(Drawing, FullSizeTest)
{
    int score = -1;
    wchar_t text[64] = L"";
    // The first value is divided by the scale and compared with the second: 4 / 2 = 2. On a match
    // the text stays empty.
    EXPECT_TRUE(comSymb_matchTwoDoublesInRangeWithMultiScale(4, 2, nullptr, 2, nullptr, 0, 0, text, false, &score, model));
    EXPECT_EQ(100, score);
    EXPECT_STREQ(L"", text);
    EXPECT_TRUE(comSymb_matchTwoDoublesInRangeWithMultiScale(2, 2, nullptr, 0, nullptr, 0, 0, text, false, &score,
                                                             model));   // scale 0 is 1
    // 5 / 2 = 2.5 is not the required 2 but lies within the range, which is enough and scores 99.
    EXPECT_TRUE(comSymb_matchTwoDoublesInRangeWithMultiScale(5, 2, L"2.4-2.6", 2, nullptr, 0, 0, text, false, &score,
                                                             model));
    EXPECT_EQ(99, score);
    // The list's scale is used in place of the 1: 30 / 15 = 2.
    EXPECT_TRUE(comSymb_matchTwoDoublesInRangeWithMultiScale(30, 2, nullptr, 1, L"15", 0, 0, text, false, &score,
                                                             model));
    // 7 / 2 = 3.5 meets neither the required 2 nor the range, so the required value is written to
    // text for the report.
    EXPECT_FALSE(comSymb_matchTwoDoublesInRangeWithMultiScale(7, 2, L"2.4-2.6", 2, nullptr, 0, 0, text, false, &score,
                                                              model));
    EXPECT_STREQ(L"2.000", text);
    EXPECT_GT(score, 0);
    EXPECT_LT(score, 100);
}

TEST_F(Drawing, ValuesInStorageUnits)
{
    double uors = qxDgnFile_getUors();
    ASSERT_GT(uors, 0);
    int score = -1;
    // relative comparison in percent of the required value, whatever the units
    EXPECT_TRUE(comSymb_matchTwoDoublesByModel(102 * uors, 100 * uors, 0, 5, model, nullptr, &score, true));
    EXPECT_EQ(98, score);
    EXPECT_FALSE(comSymb_matchTwoDoublesByModel(102 * uors, 100 * uors, 0, 1, model, nullptr, &score, true));
    // absolute tolerance in storage units
    EXPECT_TRUE(comSymb_matchTwoDoublesByModel(100 * uors + 4, 100 * uors, 5, 0, model, nullptr, nullptr, true));
    EXPECT_FALSE(comSymb_matchTwoDoublesByModel(100 * uors + 6, 100 * uors, 5, 0, model, nullptr, nullptr, true));
    // the required value is shown in master units
    wchar_t text[64] = L"";
    EXPECT_FALSE(comSymb_matchTwoDoublesInRangeWithMultiScale(7 * uors, 2 * uors, nullptr, 1, nullptr, 0, 0, text, true,
                                                              &score, model));
    // Only the first character is compared, which leaves the number format open.
    EXPECT_EQ(L'2', text[0]) << text;
}

TEST(Weightings, LowByteOfEachVariableAndZeroWhenUnset)
{
    DICTIONARY_SETTINGS* settings = new DICTIONARY_SETTINGS{};
    // Filled with a value that no variable sets, so a slot that is merely left alone does not pass
    // for one set to zero.
    for (signed char& w : settings->config.weighting)
        w = 42;
    hostTesting::defineCfgVar(L"_QUILLMARSH_WEIGHTING_LEVEL_NAME", L"-2", CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"_QUILLMARSH_WEIGHTING_COLOUR", L"3", CFGVAR_LEVEL_User);
    // Only the low byte is kept, as a signed number: 255 becomes -1 and 256 becomes 0. The quotes
    // around the 5 below are ignored.
    hostTesting::defineCfgVar(L"_QUILLMARSH_WEIGHTING_WEIGHT", L"255", CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"_QUILLMARSH_WEIGHTING_STYLE", L"256", CFGVAR_LEVEL_User);
    hostTesting::defineCfgVar(L"_QUILLMARSH_WEIGHTING_DIMENSIONSTYLE", L"\"5\"", CFGVAR_LEVEL_User);
    EXPECT_EQ(QX_SUCCESS, comConfig_getWeightings(settings));
    // Level name, colour, weight and style fill slots 0 to 3 and dimension style slot 7. Slots
    // without a variable, such as 4 to 6, must come back as 0.
    const signed char expected[QXWEIGHTING_COUNT] = {-2, 3, -1, 0, 0, 0, 0, 5};
    for (int i = 0; i < QXWEIGHTING_COUNT; ++i)
        EXPECT_EQ(expected[i], settings->config.weighting[i]) << "slot " << i;
    // The variables are not part of settings and would stay defined for later tests, so they are
    // removed by name.
    for (const wchar_t* name : {L"_QUILLMARSH_WEIGHTING_LEVEL_NAME", L"_QUILLMARSH_WEIGHTING_COLOUR",
                                L"_QUILLMARSH_WEIGHTING_WEIGHT", L"_QUILLMARSH_WEIGHTING_STYLE",
                                L"_QUILLMARSH_WEIGHTING_DIMENSIONSTYLE"})
        mdlSystem_deleteCfgVar(name);
    EXPECT_EQ(QX_ERROR, comConfig_getWeightings(nullptr));
    delete settings;
}

}  // namespace
