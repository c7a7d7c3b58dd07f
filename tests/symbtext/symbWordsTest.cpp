// Value texts that need no design file: ByLevel/ByCell words, normalisers, classes, frames,
// line spacing, user-data kinds and the words that mean no style.
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include "featureSymbText.h"
#include "qxSymbology.h"

// The word counts at the start or the end of the text, in either case, but not in the middle: x
// ByLevel y matches nothing. No separator is needed, as ByLevelByLevel shows. Null and empty texts
// are neither ByLevel nor ByCell.
TEST(SymbWords, ByLevelAndByCellBeginOrEndTheText)
{
    struct Case
    {
        const wchar_t* text;
        bool           byLevel, byCell;
    } cases[] = {
        {L"bylevel", true, false},        {L"BYCELL", false, true},          {L"(3) ByLevel", true, false},
        {L"(STYLE) ByLevel", true, false}, {L"ByLevel 3", true, false},      {L"x ByLevel y", false, false},
        {L"Not ByCell here", false, false}, {L"", false, false},             {L"ByLevelByLevel", true, false},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.byLevel, comSymb_isByLevel(c.text)) << c.text;
        EXPECT_EQ(c.byCell, comSymb_isByCell(c.text)) << c.text;
    }
    EXPECT_FALSE(comSymb_isByLevel(nullptr));
    EXPECT_FALSE(comSymb_isByCell(nullptr));
}

// The value is what follows the opening parenthesis, up to the closing one or, if that is missing,
// to the end of the text. Without parentheses the result is an empty string and still a success.
TEST(SymbWords, ValueInFrontOfByLevel)
{
    struct Case
    {
        const wchar_t *text, *value;
    } cases[] = {{L"(3) ByLevel", L"3"}, {L"(Dash) ByLevel", L"Dash"}, {L"ByLevel", L""}, {L"(open", L"open"}};
    for (const Case& c : cases)
    {
        wchar_t out[32] = L"junk";
        EXPECT_EQ(0, comSymb_getByLevelValueFromString(out, c.text));
        EXPECT_STREQ(c.value, out) << c.text;
    }
    // A null output buffer is accepted.
    EXPECT_EQ(0, comSymb_getByLevelValueFromString(nullptr, L"(3) ByLevel"));
}

// Values outside a range move to its nearest end instead of failing: colour 1000 becomes 256,
// weight 40 becomes 31, style 9 becomes 7, and negative values become 0. Colour 256 is itself
// valid.
TEST(SymbWords, NormalisersClampIntoTheirRanges)
{
    struct Case
    {
        // A function pointer lets one table drive all three normalisers, which share the same
        // signature.
        int (*f)(int);
        int in, out;
    } cases[] = {{comSymb_normaliseColour, 1000, 256}, {comSymb_normaliseColour, -5, 0},
                 {comSymb_normaliseColour, 256, 256},  {comSymb_normaliseWeight, 40, 31},
                 {comSymb_normaliseWeight, -1, 0},     {comSymb_normaliseStyle, 9, 7},
                 {comSymb_normaliseStyle, 3, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(c.out, c.f(c.in)) << c.in;
}

// The digits 0 to 7 are the standard styles. The text decides, not its number: 07 counts as custom
// although it reads as 7. An empty or null text and the ByLevel and ByCell words are not custom.
TEST(SymbWords, CustomLineStyles)
{
    struct Case
    {
        const wchar_t* style;
        bool           custom;
    } cases[] = {{L"7", false}, {L"0", false}, {L"8", true},        {L"07", true},    {L"12", true},
                 {L"Dash", true}, {L"", false}, {L"ByLevel", false}, {L"(0) ByLevel", false}, {L"BYCELL", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.custom, qxSymb_isCustomLineStyle(c.style)) << c.style;
    EXPECT_FALSE(qxSymb_isCustomLineStyle(nullptr));
    // The integer form knows no ByLevel. It calls 0x7FFFFFFF custom, the number that
    // qxSymb_getStyleFromString returns for ByLevel, whereas the text form answers false for the
    // word itself.
    EXPECT_TRUE(comSymb_isCustomLineStyleByInt(0x7FFFFFFF));
    EXPECT_TRUE(comSymb_isCustomLineStyleByInt(unsigned(-1)));
    EXPECT_FALSE(comSymb_isCustomLineStyleByInt(7));
}

// ByLevel and ByCell become special codes, which differ between weight and style: -1 and -2
// against 0x7FFFFFFF and 0x7FFFFFFE. A value in front of ByLevel is ignored, so (4) ByLevel gives
// -1, not 4. Otherwise the leading digits count: 3 thick gives 3, and Dash gives 0, still with
// success.
TEST(SymbWords, NumbersReadFromWeightAndStyleTexts)
{
    struct Case
    {
        const wchar_t* text;
        int            weight;
        unsigned       style;
    } cases[] = {{L"ByLevel", -1, 0x7FFFFFFF}, {L"(4) ByLevel", -1, 0x7FFFFFFF}, {L"ByCell", -2, 0x7FFFFFFE},
                 {L"12", 12, 12},              {L"3 thick", 3, 3},              {L"Dash", 0, 0}};
    for (const Case& c : cases)
    {
        // 99 is no expected result, so a value that was never written shows up.
        int weight = 99;
        unsigned style = 99;
        EXPECT_EQ(0, qxSymb_getWeightFromString(&weight, c.text));
        EXPECT_EQ(0, qxSymb_getStyleFromString(&style, c.text));
        EXPECT_EQ(c.weight, weight) << c.text;
        EXPECT_EQ(c.style, style) << c.text;
    }
    // On a null text the caller's value is left alone.
    int weight = 5;
    EXPECT_EQ(QX_ERROR, qxSymb_getWeightFromString(&weight, nullptr));
    EXPECT_EQ(5, weight);
}

// Unlike the functions that are given a level, these drop the value: (3) bylevel becomes plain
// ByLevel, spelled in the standard way. Other style names pass through, cut to 63 characters.
TEST(SymbWords, WeightAndStyleTextsWithoutTheLevelValue)
{
    wchar_t out[80];
    struct Case
    {
        int            weight;
        const wchar_t* text;
    } weights[] = {{-1, L"ByLevel"}, {-2, L"ByCell"}, {0, L"0"}, {31, L"31"}};
    for (const Case& c : weights)
    {
        EXPECT_EQ(0, qxSymb_getWeightAsString(out, c.weight));
        EXPECT_STREQ(c.text, out);
    }
    // The null expected text in the last case marks this name, whose expected result is its first
    // 63 characters.
    const std::wstring longName(100, L'x');
    struct StyleCase
    {
        const wchar_t *in, *out;
    } styles[] = {{L"(3) bylevel", L"ByLevel"}, {L"BYCELL", L"ByCell"}, {L"Dash", L"Dash"}, {longName.c_str(), nullptr}};
    for (const StyleCase& c : styles)
    {
        EXPECT_EQ(0, qxSymb_getStyleAsString(out, c.in));
        EXPECT_EQ(c.out ? std::wstring(c.out) : longName.substr(0, 63), out);
    }
    char outA[80];
    EXPECT_EQ(0, qxSymb_getStyleAsStringA(outA, "(2) ByLevel"));
    EXPECT_STREQ("ByLevel", outA);
    // The temporary string lives until the end of the statement, so its pointer is valid during
    // the call.
    EXPECT_EQ(0, qxSymb_getStyleAsStringA(outA, std::string(70, 'y').c_str()));
    EXPECT_EQ(std::string(63, 'y'), outA);
    EXPECT_EQ(QX_ERROR, qxSymb_getStyleAsString(out, nullptr));
}

// Leading spaces are skipped and the name ends at the next space, so a style name that contains a
// space loses its second part. ByLevel and ByCell come out in their standard spelling.
TEST(SymbWords, StyleNameIsTheFirstWord)
{
    struct Case
    {
        const char *in, *out;
    } cases[] = {{"Dash  ByLevel", "Dash"}, {"  bylevel (3)", "ByLevel"}, {"BYCELL", "ByCell"}, {"", ""}};
    for (const Case& c : cases)
    {
        char out[64] = "junk";
        EXPECT_EQ(0, qxSymb_getStyleNameFromStringExt(out, c.in));
        EXPECT_STREQ(c.out, out) << c.in;
    }
}

TEST(SymbWords, ClassesFramesAndLineSpacing)
{
    // Starts empty, so the text Primary proves that an unknown class writes the default name even
    // though the call returns an error.
    wchar_t out[40] = L"";
    EXPECT_EQ(QX_ERROR, qxSymb_getClassAsString(out, 9));
    EXPECT_STREQ(L"Primary", out);
    EXPECT_EQ(0, qxSymb_getClassAsString(out, 6));
    EXPECT_STREQ(L"Construction Rule", out);
    // Class names match without regard to case but only as a whole: Patterns is refused, and the
    // number keeps the 5 from the call before.
    int cls = 32768;
    EXPECT_EQ(0, qxSymb_getClassFromString(&cls, L"pattern"));
    EXPECT_EQ(5, cls);
    EXPECT_EQ(QX_ERROR, qxSymb_getClassFromString(&cls, L"Patterns"));
    EXPECT_EQ(5, cls);

    int frame = 3;
    EXPECT_EQ(0, comSymb_getMLTextFrameNumFromName(&frame, L"hexagon"));
    EXPECT_EQ(6, frame);
    // An unknown frame name is no error. It resets the number to 0, the frame called None.
    EXPECT_EQ(0, comSymb_getMLTextFrameNumFromName(&frame, L"Star"));
    EXPECT_EQ(0, frame);
    // Numbers outside the list, here 11 and -1, give the same name as 0.
    for (int value : {11, -1, 0})
    {
        EXPECT_EQ(0, comSymb_getMLTextFrameNameFromNum(out, value));
        EXPECT_STREQ(L"None", out);
    }
    EXPECT_EQ(0, comSymb_getMLTextFrameNameFromNum(out, 7));
    EXPECT_STREQ(L"Rotated Hexagon", out);

    EXPECT_EQ(0, comSymbName_getLineSpaceNameFromType(out, 2));
    EXPECT_STREQ(L"From Line Top", out);
    EXPECT_EQ(0, comSymbName_getLineSpaceNameFromType(out, 4));
    EXPECT_STREQ(L"From Line Top", out);   // nothing written
    // The type 0 stands for an unknown or null name as well, so callers can't tell these apart.
    EXPECT_EQ(3, comSymbName_getLineSpaceTypeFromName(L"at least"));
    EXPECT_EQ(0, comSymbName_getLineSpaceTypeFromName(L"Double"));
    EXPECT_EQ(0, comSymbName_getLineSpaceTypeFromName(nullptr));
}

TEST(SymbWords, UserDataKinds)
{
    // Kind and third-party type are separate mappings. 31575 has a kind but no third-party type,
    // while 48904 has the third-party type 20343 but no kind. Both leave the third-party name
    // empty.
    struct Case
    {
        int            signature, kind, thirdParty;
        const wchar_t *name, *thirdName;
    } cases[] = {
        {20299, 1, 20299, L"Geopak", L"Geopak"},       {22185, 2, 22185, L"InRoads", L"InRoads"},
        {20343, 3, 20343, L"Triforma", L"Triforma"},   {31575, 4, 0, L"Brennoch", L""},
        {48904, 0, 20343, L"User Defined", L""},       {12345, 0, 0, L"User Defined", L""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(c.kind, comSymb_getUserDataTypeFromSig(c.signature)) << c.signature;
        EXPECT_EQ(c.thirdParty, comSymb_getThirdPartyType(c.signature)) << c.signature;
        EXPECT_STREQ(c.name, comSymb_getUserDataNameFromType(c.signature));
        wchar_t third[32] = L"junk";
        comSymb_get3rdPartyNameFromType(third, c.signature);
        EXPECT_STREQ(c.thirdName, third);
        // Only a nonzero kind can be turned back into its signature, since 48904 and 12345 both
        // map to 0.
        if (c.kind)
        {
            EXPECT_EQ(c.signature, comSymb_getUserDataSigFromType(c.kind));
        }
    }
    EXPECT_EQ(0, comSymb_getUserDataSigFromType(5));
    EXPECT_EQ(22185, comSymb_get3rdPartyTypeFromName(L"INROADS"));
    EXPECT_EQ(0, comSymb_get3rdPartyTypeFromName(L"Brennoch"));
    EXPECT_EQ(0, comSymb_get3rdPartyTypeFromName(nullptr));
}

TEST(SymbWords, ReservedLinkageSignaturesAreNotUserDefined)
{
    // Several values sit on either side of a border: 20356 is free and 20357 reserved, 22530
    // reserved and 22531 free, 48383 free and 48384 reserved, 48895 reserved and 48896 free. A
    // change to the ranges should keep these pairs apart.
    for (unsigned sig : {0u, 63u, 20357u, 21000u, 22530u, 22544u, 31225u, 32980u, 45086u, 48384u, 48895u})
        EXPECT_FALSE(comSymb_isAttribUserDefined(sig)) << sig;
    for (unsigned sig : {1u, 20356u, 22531u, 48383u, 48896u, 48904u, 20299u})
        EXPECT_TRUE(comSymb_isAttribUserDefined(sig)) << sig;
}

TEST(SymbWords, UserDataFoundUpToTheFirstEmptySlot)
{
    static QXLIB_ELEMENTSYMBOLOGY record;
    // Zero marks an empty slot, so slot 2, which is never filled, ends the search before slot 3.
    std::memset(&record, 0, sizeof record);
    record.iLinkageIds[0] = 20299;
    record.iLinkageIds[1] = 22185;
    record.iLinkageIds[3] = 31575;   // after the empty slot: not seen
    // The result is the slot's index, with -1 for not found. Index 0 is therefore a valid hit and
    // must not be read as false.
    EXPECT_EQ(1, comSymb_findUserDataBySignature(&record, 22185));
    EXPECT_EQ(-1, comSymb_findUserDataBySignature(&record, 31575));
    EXPECT_EQ(-1, comSymb_findUserDataBySignature(nullptr, 20299));
}

// None must be the whole word, in either case, with or without angle brackets: None2 is an
// ordinary name. Empty and null texts also mean no style.
TEST(SymbWords, WordsThatMeanNoStyle)
{
    struct Case
    {
        const char* style;
        bool        text, dim;
    } cases[] = {{"Style (none)", true, true}, {"<none>", true, true}, {"NONE", true, true},
                 {"", true, true},             {"Standard", false, false}, {"None2", false, false}};
    for (const Case& c : cases)
    {
        // Widening character by character is enough here because the test texts are plain ASCII.
        std::wstring wide(c.style, c.style + std::strlen(c.style));
        EXPECT_EQ(c.text, comSymb_textStyleIsNone(wide.c_str())) << c.style;
        EXPECT_EQ(c.text, comSymb_textStyleIsNoneA(c.style)) << c.style;
        EXPECT_EQ(c.dim, comSymb_dimStyleIsNone(wide.c_str())) << c.style;
    }
    EXPECT_TRUE(comSymb_textStyleIsNone(nullptr));
    EXPECT_TRUE(comSymb_dimStyleIsNone(nullptr));
}
