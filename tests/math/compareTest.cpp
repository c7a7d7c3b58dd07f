// Tolerant comparisons in a drawing's units (10000 UORs per metre, the default model).
#include <gtest/gtest.h>
#include "host/test_dgn_fixture.h"
#include "qxMath.h"

using MathCompare = dgntest::DgnFixture;

// Each row holds two values, a tolerance and the label expected when they differ. Values in UORs
// are compared as they stand: 100 against 300 is 200 UORs, which at 10000 per metre reads 0.020m.
// When one value is 0 the other is printed unscaled, so 5 gives 5.000m and not 0.0005m.
TEST_F(MathCompare, WithinUorTexts)
{
    struct Case
    {
        double a, b, tolerance;
        bool inUors;
        bool same;
        const wchar_t* text;
    } cases[] = {
        {100, 101, 0, true, false, L"1 UOR"},
        {100, 102, 0, true, false, L"2 UORs"},
        {100, 100.5, 0, true, false, L"0.500 UORs"},
        {100, 300, 0, true, false, L" 0.020m"},    // above a hundredth of a metre: in metres
        {0, 5, 0, true, false, L" 5.000m"},
        {7, 0, 0, true, false, L" 7.000m"},
        {100, 100.4, 0.5, true, true, L"untouched"},
        {1.0, 1.5, 0, false, false, L" 0.500m"},    // metres scaled to UORs first
        {1.0, 1.00004, 1, false, true, L"untouched"},
    };
    for (const Case& c : cases)
    {
        // Preset so that a match shows the label buffer is left alone.
        wchar_t text[QXMATH_COMPARE_TEXT] = L"untouched";
        EXPECT_EQ(c.same, qxMath_compareDoublesWithinUOR(c.a, c.b, model3d, c.tolerance, text, c.inUors)) << c.a << " " << c.b;
        EXPECT_STREQ(c.text, text) << c.a << " " << c.b;
    }
    // The label is optional: a null buffer still gets the result.
    EXPECT_FALSE(qxMath_compareDoublesWithinUOR(100, 101, model3d, 0, nullptr, true));
    wchar_t text[QXMATH_COMPARE_TEXT];
    EXPECT_FALSE(qxMath_compareDoublesWithinUOR(0, 2, nullptr, 0, text, true));   // no model: no label
    EXPECT_STREQ(L" 2.000MU", text);
}

TEST_F(MathCompare, AsMasterTexts)
{
    // The percentage is taken of the second value: 10 against 12 is 2/12, shown as 17%, and 1
    // against 0.0005 is 0.9995/0.0005, far over 1000 %. The 0.0001 m in the row with 100000 is one
    // UOR, hence 1.000PU.
    struct Case
    {
        double a, b, percent;
        bool same;
        const wchar_t* text;
    } cases[] = {
        {10, 10.05, 1, true, L"untouched"},
        {10, 12, 1, false, L"17%"},
        {10, 10.2, 1, false, L"1.961%"},
        {0, 3, 1, false, L" 3.000m"},
        {5, 0, 1, false, L" 5.000m"},
        {1, 0.0005, 1, false, L"-1m"},            // over 1000 %: the difference in metres
        {100000, 100000.0001, 0, false, L" 1.000PU"},
        {-10, 10, 0, true, L"untouched"},         // magnitudes are compared
    };
    for (const Case& c : cases)
    {
        wchar_t text[QXMATH_COMPARE_TEXT] = L"untouched";
        EXPECT_EQ(c.same, qxMath_compareDoublesAsMaster(c.a, c.b, c.percent, text)) << c.a << " " << c.b;
        EXPECT_STREQ(c.text, text) << c.a << " " << c.b;
    }
}
