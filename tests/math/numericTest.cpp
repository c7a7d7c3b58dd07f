// Numeric helpers: conversions, sorts, integer lists, bits, rounding, numbers as text.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "host/testingWin.h"
#include "mdlHeap.h"
#include "winLocale.h"
#include "qxMath.h"

using TString = std::basic_string<TChar>;

TEST(NumericConvert, AnglesAnd64BitValues)
{
    // Whole turns are taken off and the sign is kept, so 725 gives 5 and -725 gives -5. An exact
    // multiple of 360 ends at 360 and not at 0.
    struct { double in, out; } angles[] = {{725, 5}, {-725, -5}, {360, 360}, {-360, -360}, {720, 360}, {361, 1}, {10, 10}};
    for (auto a : angles)
    {
        // The function changes the angle in place and also returns it, so both are checked.
        double d = a.in;
        EXPECT_DOUBLE_EQ(a.out, qxMathConvert_normaliseAngleDeg(&d)) << a.in;
        EXPECT_DOUBLE_EQ(a.out, d) << a.in;
    }

    WChar text[32];
    // The value passes through a double, which has 53 bits for the number: 2^53 + 1 comes out as
    // 2^53. INT64_MIN is a power of two and so stays exact.
    EXPECT_EQ(0, qxMath_convert64BitToStringA(text, (Int64{1} << 53) + 1));
    EXPECT_STREQ(L"9007199254740992", text);
    qxMath_convert64BitToStringA(text, INT64_MIN);
    EXPECT_STREQ(L"-9223372036854775808", text);

    UInt64 v = 0;
    // The low word comes first, in the arguments here and in words[0] below.
    EXPECT_EQ(0, qxMath_convert32BitTo64Bit(&v, 0x89ABCDEF, 0x01234567));
    EXPECT_EQ(0x0123456789ABCDEFull, v);
    UInt32 words[2];
    EXPECT_EQ(0, qxMath_convert64BitTo32Bit(words, v));
    EXPECT_EQ(0x89ABCDEFu, words[0]);
    EXPECT_EQ(0x01234567u, words[1]);
    EXPECT_EQ(32768, qxMath_convert32BitTo64Bit(nullptr, 1, 2));
    EXPECT_EQ(32768, qxMath_convert64BitTo32Bit(nullptr, 1));

    DPoint2d flat[2] = {{1, 2}, {3, 4}};
    // Filled with 9 so that the zero z below must have been written by the conversion.
    DPoint3d solid[2] = {{9, 9, 9}, {9, 9, 9}};
    qxMath_convertDPoint2dTo3d(solid, flat, 2);
    EXPECT_EQ(3, solid[1].x);
    EXPECT_EQ(4, solid[1].y);
    EXPECT_EQ(0, solid[1].z);
}

TEST(NumericSort, BubbleSortByModeIsStable)
{
    const std::vector<DPoint3d> points = {{3, 1, 0}, {1, 2, 5}, {2, 1, 4}, {1, 3, 1}};
    // Sorts a fresh copy for each mode and returns a short key per point. The key is y * 10 + z
    // because two points share y = 1; z tells them apart as 10 and 14.
    auto sorted = [&](int mode) {
        std::vector<DPoint3d> p = points;
        EXPECT_EQ(0, qxMathSort_bubbleSortDPoint3d(p.data(), static_cast<int>(p.size()), mode));
        std::vector<double> order;   // y identifies each point in these cases
        for (auto& q : p)
            order.push_back(q.y * 10 + q.z);
        return order;
    };
    EXPECT_EQ((std::vector<double>{25, 31, 14, 10}), sorted(1));   // x ascending, equal x keep order
    EXPECT_EQ((std::vector<double>{10, 14, 25, 31}), sorted(2));
    EXPECT_EQ((std::vector<double>{10, 14, 25, 31}), sorted(4));   // y ascending, 1 before 1 as given
    EXPECT_EQ((std::vector<double>{31, 25, 10, 14}), sorted(8));
    // 16 and 32 sort by z, up and down: the z values 0, 1, 4, 5 belong to the keys 10, 31, 14, 25.
    EXPECT_EQ((std::vector<double>{10, 31, 14, 25}), sorted(16));
    EXPECT_EQ((std::vector<double>{25, 14, 31, 10}), sorted(32));
    // The mode is matched as a whole number and not as flags, so 3 does not mean 1 and 2 together.
    // The call still returns 0.
    EXPECT_EQ((std::vector<double>{10, 25, 14, 31}), sorted(3));   // unknown mode: unchanged
}

TEST(NumericSort, QuickSortDoubles)
{
    std::vector<double> v = {3.5, -1, 2, 10, 2};
    EXPECT_EQ(0, qxMathSort_libQuickSortDoubles(v.data(), 5, false));
    EXPECT_EQ((std::vector<double>{-1, 2, 2, 3.5, 10}), v);
    // The last argument turns the order to descending.
    EXPECT_EQ(0, qxMathSort_libQuickSortDoubles(v.data(), 5, true));
    EXPECT_EQ((std::vector<double>{10, 3.5, 2, 2, -1}), v);
    EXPECT_EQ(32768, qxMathSort_libQuickSortDoubles(v.data(), 0, false));
    EXPECT_EQ(32768, qxMathSort_libQuickSortDoubles(nullptr, 3, false));
}

TEST(NumericIntList, AddFindFree)
{
    // The list starts as a null pointer with a count of 0, and the first add supplies the storage.
    // Duplicates are kept, so 4, 9, 4 makes three entries.
    int* list = nullptr;
    int count = 0;
    for (int v : {4, 9, 4})
        EXPECT_EQ(0, qxMath_addIntToList(&list, v, &count));
    // Zero and negative numbers are refused, and the count stays at 3.
    EXPECT_EQ(32768, qxMath_addIntToList(&list, 0, &count));
    EXPECT_EQ(32768, qxMath_addIntToList(&list, -3, &count));
    ASSERT_EQ(3, count);
    EXPECT_EQ(9, list[1]);
    EXPECT_TRUE(qxMath_isIntInList(list, count, 9));
    EXPECT_FALSE(qxMath_isIntInList(list, 1, 9));   // only the first count entries
    EXPECT_FALSE(qxMath_isIntInList(list, 0, 4));
    EXPECT_EQ(0, qxMath_freeIntList(&list, &count));
    EXPECT_EQ(nullptr, list);
    EXPECT_EQ(3, count);   // the count stays
    // The first free set the pointer to null, so a second one reports an error instead of freeing
    // twice.
    EXPECT_EQ(32768, qxMath_freeIntList(&list, &count));
}

TEST(NumericCompare, DoublesAndOperators)
{
    // In binary 1.05 - 1.0 is slightly more than 0.05, so the tolerance needs the extra 1e-12.
    EXPECT_TRUE(qxMath_compareDoubles(1.0, 1.05, 0.05 + 1e-12));
    EXPECT_FALSE(qxMath_compareDoubles(1.0, 1.2, 0.1));
    // Equal operands fail for codes 0 and 4 and pass for 1, 2 and 3. A code outside the set, such
    // as 7 or -1, gives false whatever the operands.
    struct { int a, op, b; bool result; } ops[] = {
        {3, 0, 4, true}, {4, 0, 4, false}, {4, 1, 4, true}, {3, 4, 2, true}, {4, 4, 4, false}, {3, 2, 3, true},
        {3, 2, 4, false}, {4, 3, 4, true}, {5, 4, 4, true}, {3, 7, 4, false}, {3, -1, 3, false},
    };
    for (auto o : ops)
        EXPECT_EQ(o.result, qxMath_matchIntByOperator(o.a, static_cast<QXMATH_LOGIC_Operator>(o.op), o.b))
            << o.a << " op " << o.op << " " << o.b;
}

TEST(NumericBits, ExtractAndMasks)
{
    // Both bit numbers are inclusive and count from the lowest bit: 0xB4 is 10110100, and its bits
    // 2 to 5 are 1101, which is 13.
    EXPECT_EQ(13, qxMath_extractBitsFromByte(0xB4, 2, 5));
    EXPECT_EQ(0xB4, qxMath_extractBitsFromByte(0xB4, 0, 7));
    // The full width is the edge case: a mask made by shifting a 32-bit value by 32 places would
    // be undefined in C++.
    EXPECT_EQ(0xDEADBEEFu, qxMath_extractBitsFromLong(0xDEADBEEF, 0, 31));
    EXPECT_EQ(0xDEADu, qxMath_extractBitsFromLong(0xDEADBEEF, 16, 31));

    struct Case
    {
        // Bit 0 is the lowest bit of the first byte, so {0x00, 0x10} has bit 8 + 4 = 12 set.
        std::vector<UInt8> mask;
        unsigned bit;
        int op;
        // What the result means depends on the code. 9 and 10 return the number of the lowest and
        // highest set bit, or -1 if there is none. 6 (is this bit set) and 8 (is there a set bit)
        // answer 0 for yes and 32768 for no. For the codes that change the mask, 32768 means the
        // bit lies outside it, as bit 16 does in two bytes.
        int result;
        std::vector<UInt8> after;
    } cases[] = {
        {{0x00, 0x10}, 0, 9, 12, {0x00, 0x10}},
        {{0x01, 0x00}, 0, 10, 0, {0x01, 0x00}},
        {{0x81, 0x40}, 0, 10, 14, {0x81, 0x40}},
        {{0x00, 0x00}, 0, 9, -1, {0x00, 0x00}},
        {{0x00, 0x00}, 0, 10, -1, {0x00, 0x00}},
        {{0x00, 0x00}, 16, 3, 32768, {0x00, 0x00}},
        {{0x00, 0x00}, 15, 3, 0, {0x00, 0x80}},
        {{0xFF, 0xFF}, 9, 4, 0, {0xFF, 0xFD}},
        {{0x00, 0x01}, 8, 5, 0, {0x00, 0x00}},
        {{0x00, 0x01}, 8, 6, 0, {0x00, 0x01}},
        {{0x00, 0x01}, 9, 6, 32768, {0x00, 0x01}},
        {{0x0F, 0x00}, 0, 7, 0, {0xF0, 0xFF}},
        {{0x0F, 0x00}, 0, 1, 0, {0xFF, 0xFF}},
        {{0x0F, 0x00}, 0, 2, 0, {0x00, 0x00}},
        {{0x00, 0x00}, 0, 8, 32768, {0x00, 0x00}},
        {{0x00, 0x02}, 0, 8, 0, {0x00, 0x02}},
        {{0x00, 0x02}, 3, 11, 0, {0x00, 0x02}},      // unknown code, valid bit: nothing
        {{0x00, 0x02}, 99, 11, 32768, {0x00, 0x02}},
    };
    for (Case& c : cases)
    {
        EXPECT_EQ(c.result, qxMath_setBitMask(c.bit, c.mask.data(), c.mask.size(), c.op)) << "code " << c.op;
        // Compared for queries and refused calls too, since those must leave the mask as it was.
        EXPECT_EQ(c.after, c.mask) << "code " << c.op;
    }
    UInt8 one = 0;
    EXPECT_EQ(32768, qxMath_setBitMask(0, nullptr, 1, 3));
    EXPECT_EQ(32768, qxMath_setBitMask(0, &one, 0, 3));
}

TEST(NumericRound, ToOneMorePlaceThanAsked)
{
    EXPECT_DOUBLE_EQ(1.235, qxMath_roundToDecimalPlaces(1.2345, 2));
    EXPECT_DOUBLE_EQ(2.5, qxMath_roundToDecimalPlaces(2.45, 0));
    // -1.25 lies halfway between -1.3 and -1.2, and a half goes towards the larger number, not
    // away from zero.
    EXPECT_DOUBLE_EQ(-1.2, qxMath_roundToDecimalPlaces(-1.25, 0));   // half up
}

TEST(NumericGeometry, AngleBetweenThreePoints)
{
    // The angle is the change of direction from the first leg to the second, not the inner angle
    // at the middle point: going on straight gives 0 and turning back gives pi.
    DPoint3d o{0, 0, 0}, x{1, 0, 0}, xy{1, 1, 0}, back{0, 0, 0};
    EXPECT_NEAR(M_PI / 2, qxMath_angleBetweenThreePoints(&o, &x, &xy), 1e-12);
    EXPECT_NEAR(M_PI, qxMath_angleBetweenThreePoints(&o, &x, &back), 1e-12);
    DPoint3d far{5, 0, 0};
    EXPECT_NEAR(0, qxMath_angleBetweenThreePoints(&o, &x, &far), 1e-12);
    // With the first two points equal the first leg has no direction, and the result is exactly 0.
    EXPECT_EQ(0, qxMath_angleBetweenThreePoints(&o, &o, &x));
}

// Numbers as text, with the decimal separator the user's locale gives.
struct NumberText : ::testing::Test
{
    // Drops the separator a test has set, so that it does not leak into later tests.
    void TearDown() override { hostTesting::setDecimalSeparator(std::nullopt); }
};

TEST_F(NumberText, TrimToMinimumDecimals)
{
    // The text is padded as well as trimmed, and blanks around it go. With a minimum of 0 the
    // separator itself stays: "12.000" becomes "12.".
    struct { const char* in; int min; const char* out; } cases[] = {
        {"12.500", 1, "12.5"}, {"12.000", 1, "12.0"}, {"12", 2, "12.00"}, {"12.000", 0, "12."},
        {" 12 ", 1, "12.0"}, {"0.250", 3, "0.250"}, {"100.10", 0, "100.1"},
    };
    for (auto c : cases)
    {
        // The text can grow in place ("12" becomes "12.00"), so the buffer must be larger than the
        // input.
        char a[32];
        std::strcpy(a, c.in);
        EXPECT_EQ(0, qxMath_trimDoubleAsAString(a, c.min));
        EXPECT_STREQ(c.out, a) << c.in;
        TChar t[32];
        // The <= copies the terminator too.
        for (size_t i = 0; i <= std::strlen(c.in); ++i)
            t[i] = static_cast<TChar>(c.in[i]);
        EXPECT_EQ(0, qxMath_trimDoubleAsTString(t, c.min));
        EXPECT_EQ(TString(c.out, c.out + std::strlen(c.out)), TString(t)) << c.in;
    }
    EXPECT_EQ(32768, qxMath_trimDoubleAsAString(nullptr, 1));
    EXPECT_EQ(32768, qxMath_trimDoubleAsTString(nullptr, 1));
}

TEST_F(NumberText, FormatDecimalsAndSignificantFigures)
{
    // Negative decimals ask for significant figures: -4 turns 123.456 into 123.46, and -3 turns
    // 0.01234 into 0.0123. The minimum wins over a smaller number of decimals, so -2.5 with 2 and
    // 1 gives -2.50. Here a whole number with minimum 0 loses its separator, unlike in the trim
    // functions.
    struct { double x; int min, decimals; const wchar_t* out; } cases[] = {
        {12.0, 0, 3, L"12"}, {12.5, 1, 3, L"12.5"}, {12.0, 1, 3, L"12.0"}, {3.14159, 0, 2, L"3.14"},
        {123.456, 0, -4, L"123.46"}, {0.01234, 0, -3, L"0.0123"}, {-2.5, 2, 1, L"-2.50"},
    };
    for (auto c : cases)
    {
        WChar out[64];
        EXPECT_EQ(0, qxMath_formatDoubleAsString(out, c.x, c.min, c.decimals));
        EXPECT_STREQ(c.out, out) << c.x;
    }
    WChar out[64];
    EXPECT_EQ(0, qxMath_formatDoubleToSigFigsAsString(out, 123.456, 4));
    EXPECT_STREQ(L"123.46", out);
    EXPECT_EQ(0, qxMath_formatDoubleToSigFigsAsString(out, 0.01234, -3));   // figures as their absolute value
    EXPECT_STREQ(L"0.0123", out);
    // Zero has no first significant figure to count from; 3 figures then give three decimals.
    EXPECT_EQ(0, qxMath_formatDoubleToSigFigsAsString(out, 0, 3));
    EXPECT_STREQ(L"0.000", out);
    EXPECT_EQ(32768, qxMath_formatDoubleToSigFigsAsString(nullptr, 1, 3));
}

TEST_F(NumberText, UserSeparator)
{
    hostTesting::setDecimalSeparator(L",");
    WChar sep[4];
    EXPECT_EQ(0, qxMisc_getLocaleDecimalSeparator(sep));
    EXPECT_STREQ(L",", sep);

    char a[32] = "12,500";
    qxMath_trimDoubleAsAString(a, 1);
    EXPECT_STREQ("12,5", a);
    // The text therefore counts as having no decimals, and ",0" is added at its end.
    char b[32] = "12.500";   // a '.' is no separator here
    qxMath_trimDoubleAsAString(b, 1);
    EXPECT_STREQ("12.500,0", b);
    WChar out[64];
    qxMath_formatDoubleAsString(out, 12.5, 1, 3);
    EXPECT_STREQ(L"12,5", out);
    qxMath_formatDoubleAsString(out, 12.0, 0, 2);
    EXPECT_STREQ(L"12", out);

    hostTesting::setDecimalSeparator(L"\u066B");   // a separator of two bytes in 8-bit text
    // The literal is split because a hex escape takes all hex digits after it: "\xAB50" would be
    // read as one character.
    char c[32] = "7\xD9\xAB" "50";
    qxMath_trimDoubleAsAString(c, 0);
    EXPECT_STREQ("7\xD9\xAB" "5", c);
}

TEST_F(NumberText, SeparatorFromTheEnvironment)
{
    // Puts an environment variable back when the test ends, even after a failed check. The old
    // value is copied because setenv may invalidate the pointer from getenv, and the flag keeps an
    // unset variable apart from an empty one.
    struct Env
    {
        const char* name;
        std::string old;
        bool had;
        explicit Env(const char* n) : name(n), had(std::getenv(n) != nullptr) { if (had) old = std::getenv(n); }
        ~Env() { had ? setenv(name, old.c_str(), 1) : unsetenv(name); }
    } numeric("LC_NUMERIC"), lang("LANG");

    auto separator = [] {
        WChar s[4];
        qxMisc_getLocaleDecimalSeparator(s);
        return std::wstring(s);
    };
    unsetenv("LC_NUMERIC");
    unsetenv("LANG");
    EXPECT_EQ(L".", separator());
    setenv("LANG", "xx_NOWHERE.UTF-8", 1);   // a locale this machine lacks has no separator
    EXPECT_EQ(L".", separator());
    setenv("LC_NUMERIC", "C.UTF-8", 1);
    EXPECT_EQ(L".", separator());

    // a comma locale, where the machine has one
    locale_t de = newlocale(LC_NUMERIC_MASK, "de_DE.UTF-8", (locale_t)0);
    // LANG still names the unusable locale, so a comma here shows that LC_NUMERIC is asked first.
    setenv("LC_NUMERIC", "de_DE.UTF-8", 1);
    EXPECT_EQ(de ? L"," : L".", separator());
    if (de)
        freelocale(de);

    wchar_t small[1];
    EXPECT_EQ(0, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, small, 1));   // no room for the terminator
    // With size 0 the call returns the room needed: one character and the terminator.
    EXPECT_EQ(2, GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0));
}
