// Drawing scales: the border sheets' scales, the multi-scale text and reference names.
#include <cstring>
#include <string>
#include "borderPlanFixture.h"
#include "host/testing.h"
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxDgnFile.h"
#include "toolsDrawingScale.h"

namespace {

// Checks the functions that read scales from attached border sheets, tidy a list of scales and
// name a reference. The border-sheet tests use the plan model of the base fixture; the others need
// no model and pass text buffers directly. Formatting also depends on two fields of the global
// gSettings, which those tests save and put back.
class BorderRef : public borderplan::BorderSheetPlan
{
};

// The return value is the number of matching sheets. The text is written for two or more, emptied
// for one or none, and left alone when the list itself is empty. Without a match the scale keeps
// the caller's -1.
TEST_F(BorderRef, EverySheetCountsTheLastGivesTheScale)
{
    const struct
    {
        const TChar* list;
        int          count;
        double       scale;
        std::string  multi;
    } cases[] = {
        {TEXT("A?-sheet.dgn"), 2, 100.0, scaleText(50) + ", " + scaleText(100)},
        {TEXT("A1-sheet.dgn"), 1, 50.0, ""},   // one sheet: no multi-scale text
        {TEXT("other.dgn"), 0, -1.0, ""},
        {TEXT(""), 0, -1.0, "untouched"},
    };
    for (const auto& c : cases)
    {
        double scale = -1.0;
        char   multi[256];
        std::strcpy(multi, "untouched");
        EXPECT_EQ(c.count, toolsDrawingScale_readBorderRef(&scale, multi, c.list, plan)) << c.multi;
        EXPECT_DOUBLE_EQ(c.scale, scale) << c.multi;
        EXPECT_EQ(c.multi, std::string(multi));
    }
    double scale = -1.0;
    // The multi-scale text is optional, so null is accepted; a null model simply has no sheets.
    EXPECT_EQ(2, toolsDrawingScale_readBorderRef(&scale, nullptr, TEXT("A?-sheet.dgn"), plan));
    EXPECT_EQ(0, toolsDrawingScale_readBorderRef(&scale, nullptr, TEXT("A?-sheet.dgn"), nullptr));
}

// The active scale joins the list, which is then sorted, with repeated, negative and non-numeric
// items dropped: "100, 50 ,50,-3, abc" with 20 gives 20, 50, 100. Blanks separate items as commas
// do. The allowed values filter the list unless any value is permitted or none are given. The
// longest fraction sets the decimals for all, with five as the least.
TEST(MultiScales, Formatting)
{
    const struct
    {
        const char*  text;
        double       scale;
        UInt8        allowAny;
        bool         multi;
        const TChar* allowed;
        const char*  result;
    } cases[] = {
        {"1, 2", 2.5, 0, false, nullptr, "2.50000"},
        {"100, 50 ,50,-3, abc", 20, 1, true, nullptr, "20.00000, 50.00000, 100.00000"},
        {"2.5, 3 5", 1, 0, true, TEXT("1,2.5,5"), "1.00000, 2.50000, 5.00000"},
        {"2.5, 3 5", 1, 1, true, TEXT("1,2.5,5"), "1.00000, 2.50000, 3.00000, 5.00000"},
        {"2.5, 3", 1, 0, true, TEXT(""), "1.00000, 2.50000, 3.00000"},
        {"1, 2", 2, 0, true, nullptr, "1.00000, 2.00000"},
        {"1.1234567", 1, 1, true, nullptr, "1.0000000, 1.1234567"},
        {"", 4, 1, true, nullptr, "4.00000"},
    };
    const UInt8 saved = gSettings.config.bDrawingScaleDefaultOverride;
    for (const auto& c : cases)
    {
        char text[256];
        // The text is rewritten in place, so each case works on a copy with room for the longer
        // result.
        std::strcpy(text, c.text);
        gSettings.config.bDrawingScaleDefaultOverride = c.allowAny;
        toolsDrawingScale_formatMultiscales(text, c.scale, true, c.multi, c.allowed);
        EXPECT_STREQ(c.result, text) << c.text;
    }
    gSettings.config.bDrawingScaleDefaultOverride = 1;
    toolsDrawingScale_formatMultiscales(nullptr, 1, true, true, nullptr);   // nothing to write

    // a long list keeps the whole numbers that fit in the field's 255 characters
    std::string many, expected = "5.00000";
    // Once an item does not fit, later ones are left out too. Here "5.00000" takes 7 characters,
    // 10 to 90 take 10 each and 100 to 230 take 11 each, 251 in all; 240 would make 262.
    bool        full = false;
    for (int i = 1; i <= 40; ++i)
    {
        many += std::to_string(i * 10) + ",";
        const std::string item = ", " + std::to_string(i * 10) + ".00000";
        full = full || expected.size() + item.size() > 255;
        if (!full)
            expected += item;
    }
    char text[256];
    std::strcpy(text, many.c_str());
    toolsDrawingScale_formatMultiscales(text, 5, true, true, nullptr);
    EXPECT_LE(std::strlen(text), 255u);
    EXPECT_EQ(expected, std::string(text));
    gSettings.config.bDrawingScaleDefaultOverride = saved;
}

// 2.1234567 has seven decimals, so 2 is written as "2.0000000" even though it needs none itself.
TEST(MultiScales, PrecisionFollowsTheAllowedValues)
{
    TChar values[] = TEXT("1, 2.1234567,3");
    TChar* saved = gSettings.config.cDrawingScaleValuesP;
    gSettings.config.cDrawingScaleValuesP = values;
    EXPECT_EQ(7, toolsDrawingScale_getPrecision());
    char text[256] = "";
    toolsDrawingScale_formatMultiscales(text, 2, true, false, nullptr);
    EXPECT_STREQ("2.0000000", text);
    // Put back before the last check, which expects the usual five decimals, and before the local
    // array goes out of scope.
    gSettings.config.cDrawingScaleValuesP = saved;
    EXPECT_EQ(5, toolsDrawingScale_getPrecision());
}

// The model part is left out for an empty or null model name. A null file name or output array is
// an error.
TEST(RefDisplayName, FileAndModel)
{
    WChar out[512];
    ASSERT_EQ(0, toolsDrawingScale_getRefDisplayName(out, L"A1-sheet.dgn", L"Layout"));
    EXPECT_STREQ(L"Attach Ref: 'A1-sheet.dgn', Model: 'Layout'", out);
    ASSERT_EQ(0, toolsDrawingScale_getRefDisplayName(out, L"A1-sheet.dgn", L""));
    EXPECT_STREQ(L"Attach Ref: 'A1-sheet.dgn'", out);
    ASSERT_EQ(0, toolsDrawingScale_getRefDisplayName(out, L"A1-sheet.dgn", nullptr));
    EXPECT_STREQ(L"Attach Ref: 'A1-sheet.dgn'", out);
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_getRefDisplayName(out, nullptr, L"Layout"));
    EXPECT_EQ(QX_ERROR, toolsDrawingScale_getRefDisplayName(nullptr, L"A1-sheet.dgn", nullptr));
}

} // namespace
