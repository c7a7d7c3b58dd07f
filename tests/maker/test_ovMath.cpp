// The maker library's number helpers, buffers and time texts.
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <gtest/gtest.h>
#include "ovMath.h"
#include "ovMisc.h"

namespace {

// Feeds number helpers, buffer calls and time texts fixed inputs and compares what comes back with
// results worked out by hand. A return of 0x8000 marks a refused call, but 0 depends on the
// helper: success for the list calls, "not equal" for the distance comparison. Larger groups of
// inputs sit in tables whose loops print the inputs on failure. Order matters where state carries
// over: the bit mask passes from row to row, and the integer list and the buffer are created,
// grown and released in sequence.
TEST(OvMath, CompareDistancesAsMasterUnits)
{
    // Both distances are scaled by 1000 and rounded before they are compared, and the percentage
    // is taken of b. For 10.0 and 10.05 that gives 50 / 10050, about 0.498%, which is within 1%,
    // so the result is 1 and the text stays empty. A null label falls back to MU.
    struct Case { double a, b, percentage; const char* label; int result; const char* text; } cases[] = {
        {10.0, 10.5, 1, nullptr, 0, "4.762%"},     // R = 500 / 10500 * 100
        {0.0004, 2.0, 1, nullptr, 0, " 2.000MU"},  // a rounds to 0 positional units
        {2.0, 0.0004, 1, "m", 0, " 2.000m"},
        {10.0, 20.0, 1, nullptr, 0, "50%"},
        {100.0, 0.05, 1, nullptr, 0, "-100MU"},    // R above 1000: the difference in master units
        {1000.0, 1000.001, 0, nullptr, 0, " 1.000PU"},
        {10.0, 10.05, 1, nullptr, 1, ""},
        {10.0, 10.0004, 0, nullptr, 1, ""},         // equal once rounded to positional units
    };
    for (const Case& c : cases)
    {
        char text[128] = "";
        EXPECT_EQ(c.result, ovMath_compareDoublesAsMasterA(c.a, c.b, c.percentage, text, c.label, 1000)) << c.a << " " << c.b;
        EXPECT_STREQ(c.text, text) << c.a << " " << c.b;
    }
    wchar_t w[128] = L"";
    EXPECT_EQ(0, ovMath_compareDoublesAsMasterW(0.0004, 2.0, 1, w, L"ft", 1000));
    EXPECT_STREQ(L" 2.000ft", w);
    // A null text buffer is allowed, for callers that want the verdict alone.
    EXPECT_EQ(0, ovMath_compareDoublesAsMasterW(10.0, 10.5, 1, nullptr, nullptr, 1000));

    EXPECT_TRUE(ovMath_compareDoubles(1.0, 1.05, 0.1));
    // A difference equal to the tolerance still counts as equal. 1.0, 1.5 and 0.5 are exact in
    // binary, so rounding cannot tip this case.
    EXPECT_TRUE(ovMath_compareDoubles(1.0, 1.5, 0.5));
    EXPECT_FALSE(ovMath_compareDoubles(1.0, 1.2, 0.1));
}

TEST(OvMath, BitMaskOperations)
{
    // One mask serves the whole table, so each row starts from the bytes the row before left and
    // the rows cannot be reordered.
    unsigned char mask[2] = {0, 0};
    // Bit n lives in byte n / 8, so setting bit 9 gives 0x02 in the second byte. With bits 2 and 9
    // set, operation 9 returns the lowest, 2, and operation 10 the highest, 9; both return -1 on
    // an empty mask. Operation 5 flips a bit: it clears bit 2 but sets bit 15. An unknown
    // operation changes nothing, yet the bit number is still checked, so 99 with bit 16 fails.
    struct Step { int operation, bit, result; unsigned char low, high; } steps[] = {
        {9, 0, -1, 0, 0}, {10, 0, -1, 0, 0}, {8, 0, 0x8000, 0, 0},
        {3, 9, 0, 0, 0x02}, {3, 2, 0, 0x04, 0x02}, {6, 9, 0, 0x04, 0x02}, {6, 8, 0x8000, 0x04, 0x02},
        {9, 0, 2, 0x04, 0x02}, {10, 0, 9, 0x04, 0x02}, {8, 0, 0, 0x04, 0x02},
        {5, 2, 0, 0, 0x02}, {4, 9, 0, 0, 0}, {5, 15, 0, 0, 0x80},
        {3, 16, 0x8000, 0, 0x80}, {-7, 3, 0, 0, 0x80}, {99, 16, 0x8000, 0, 0x80}, {3, -1, 0x8000, 0, 0x80},
        {7, 0, 0, 0xFF, 0x7F}, {1, 0, 0, 0xFF, 0xFF}, {2, 0, 0, 0, 0},
    };
    for (const Step& s : steps)
    {
        EXPECT_EQ(s.result, ovMath_setBitMask(s.bit, mask, 2, s.operation)) << s.operation << " " << s.bit;
        EXPECT_EQ(s.low, mask[0]) << s.operation << " " << s.bit;
        EXPECT_EQ(s.high, mask[1]) << s.operation << " " << s.bit;
    }
    unsigned char one = 0;
    // A one-byte mask ends at bit 7, so bit 8 must fail without touching the byte.
    EXPECT_EQ(0x8000, ovMath_setBitMask(8, &one, 1, 3));
    EXPECT_EQ(0, one);
    EXPECT_EQ(0x8000, ovMath_setBitMask(0, nullptr, 1, 1));
    EXPECT_EQ(0x8000, ovMath_setBitMask(0, &one, 0, 1));

    // 0xB4 is 10110100; shifted right by 2 and cut to four bits it leaves 1101, which is 13.
    EXPECT_EQ(13, ovMath_extractBitsFromByte(0xB4, 2, 5));
    EXPECT_EQ(0xFF, ovMath_extractBitsFromByte(0x1FF, 0, 7));
    EXPECT_EQ(1u, ovMath_extractBitsFromLong(0x80000000u, 31, 31));
    EXPECT_EQ(0x0F000000u, ovMath_extractBitsFromLong(0xF0000000u, 4, 31));
    // The full 32-bit width is the edge case, because shifting a 32-bit value by 32 to build the
    // mask would be undefined in C++.
    EXPECT_EQ(0xFFFFFFFFu, ovMath_extractBitsFromLong(0xFFFFFFFFu, 0, 31));
}

TEST(OvMath, IntegerLists)
{
    // The list starts as null and the add call allocates it, updating both the pointer and the
    // count.
    int* list = nullptr;
    int count = 0;
    EXPECT_EQ(0, ovMath_addIntToList(&list, 5, &count));
    EXPECT_EQ(0, ovMath_addIntToList(&list, 7, &count));
    ASSERT_EQ(2, count);
    int* before = list;
    // Zero and negative values are refused before the list changes, so the pointer and the count
    // must both stay as they were.
    EXPECT_EQ(0x8000, ovMath_addIntToList(&list, 0, &count));
    EXPECT_EQ(0x8000, ovMath_addIntToList(&list, -1, &count));
    EXPECT_EQ(before, list);
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, ovMath_isIntInList(list, count, 7));
    // The count bounds the search: 7 is the second entry, so a count of 1 does not reach it.
    EXPECT_EQ(0, ovMath_isIntInList(list, 1, 7));
    EXPECT_EQ(0, ovMath_freeIntList(&list));
    EXPECT_EQ(nullptr, list);
    // The first free set the pointer to null, which lets a second free fail instead of releasing
    // the block twice.
    EXPECT_EQ(0x8000, ovMath_freeIntList(&list));
}

TEST(OvMath, SortPointsByOneCoordinate)
{
    // The x values double as labels, so the order of the points can be read as text even when y or
    // z is the sort key.
    auto xs = [](const DPoint3d* p, int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += std::to_string(static_cast<int>(p[i].x)) + " ";
        return s;
    };
    DPoint3d byX[] = {{1, 0, 0}, {3, 0, 0}, {2, 0, 0}};
    EXPECT_EQ(0, ovMath_sortPoints(byX, 3, 2));
    EXPECT_EQ("3 2 1 ", xs(byX, 3));
    DPoint3d byY[] = {{1, 0, 0}, {2, 0, 0}, {3, -1, 0}, {4, 0, 0}};
    ovMath_sortPoints(byY, 4, 4);
    EXPECT_EQ("3 1 2 4 ", xs(byY, 4));   // equal keys keep their order
    DPoint3d byZ[] = {{1, 0, 5}, {2, 0, 9}, {3, 0, 7}};
    ovMath_sortPoints(byZ, 3, 32);
    EXPECT_EQ("2 3 1 ", xs(byZ, 3));
    // Selector 3 leaves the order alone; a sort by x would have given 1 2 3 or 3 2 1.
    ovMath_sortPoints(byZ, 3, 3);
    EXPECT_EQ("2 3 1 ", xs(byZ, 3));
}

TEST(OvMath, TrimNumberTexts)
{
    // Zeros go from the end of the decimals until the minimum is left, and missing ones are added,
    // as in "2." with 3. A text without a point is left alone, and with a minimum of 0 the point
    // itself stays.
    struct Case { const char* text; int minDecimals; const char* expected; } cases[] = {
        {"1.2500", 1, "1.25"}, {"1.000", 1, "1.0"}, {"100", 1, "100"}, {"2.", 3, "2.000"},
        {"  3.50  ", 0, "3.5"}, {"1.000", 0, "1."}, {"-0.10", 3, "-0.100"},
        // an exponent is no decimal: its zeros stay
        {"1.5e10", 1, "1.5e10"}, {"1.500E+100", 1, "1.5E+100"}, {"2.0e-20", 2, "2.00e-20"}, {"1e10", 1, "1e10"},
    };
    for (const Case& c : cases)
    {
        // The text is edited in place and can grow, so the copy needs room beyond the input.
        char text[32];
        std::strcpy(text, c.text);
        EXPECT_EQ(0, ovMath_trimDoubleAsStringA(text, c.minDecimals)) << c.text;
        EXPECT_STREQ(c.expected, text) << c.text;
    }
    char empty[4] = "";
    EXPECT_EQ(0x8000, ovMath_trimDoubleAsStringA(empty, 1));
    wchar_t w[16] = L"1.2500";
    EXPECT_EQ(0, ovMath_trimDoubleAsStringW(w, 1));
    EXPECT_STREQ(L"1.25", w);
    wchar_t wideExponent[16] = L"3.10e100";
    EXPECT_EQ(0, ovMath_trimDoubleAsStringW(wideExponent, 0));
    EXPECT_STREQ(L"3.1e100", wideExponent);

    char digits[32];
    // The sign is dropped, and this value is the hard case: its magnitude is one more than
    // INT64_MAX, so negating it as a signed number would overflow.
    EXPECT_EQ(0, ovMath_convert64BitToStringA(digits, INT64_MIN));
    EXPECT_STREQ("9223372036854775808", digits);
    ovMath_convert64BitToStringA(digits, -42);
    EXPECT_STREQ("42", digits);
    EXPECT_EQ(0x8000, ovMath_convert64BitToStringA(nullptr, 1));
}

TEST(OvMisc, BuffersAndTimeTexts)
{
    size_t got = 0;
    char* buffer = static_cast<char*>(ovMisc_callocBuffer(1000, &got));
    ASSERT_NE(nullptr, buffer);
    EXPECT_EQ(1000u, got);
    EXPECT_EQ(1, ovMisc_isDataNull(buffer, got));
    std::strcpy(buffer, "kept");
    char* grown = static_cast<char*>(ovMisc_reallocBuffer(buffer, 4000, &got));
    ASSERT_NE(nullptr, grown);
    EXPECT_EQ(4000u, got);
    EXPECT_STREQ("kept", grown);
    EXPECT_EQ(0, ovMisc_isDataNull(grown, 4000));
    EXPECT_EQ(nullptr, ovMisc_reallocBuffer(grown, 0, &got));   // the old buffer is still ours
    // The free call takes the address of a void pointer and clears that one alone; grown keeps the
    // old address and must not be used afterwards.
    void* v = grown;
    EXPECT_EQ(0, ovMisc_freeBuffer(&v));
    EXPECT_EQ(nullptr, v);
    EXPECT_EQ(0x8000, ovMisc_freeBuffer(&v));
    EXPECT_EQ(nullptr, ovMisc_callocBuffer(0, &got));
    EXPECT_EQ(1, ovMisc_isDataNull(nullptr, 4));
    EXPECT_EQ(1, ovMisc_isDataNull("x", 0));

    std::string a = ovMisc_getAsciiTimeA();
    // The layout is "Www Mmm dd hh:mm:ss yyyy", 24 characters without the newline that asctime
    // adds.
    ASSERT_EQ(24u, a.size()) << a;
    EXPECT_EQ(' ', a[3]);
    EXPECT_EQ(':', a[13]);
    EXPECT_EQ(':', a[16]);
    std::wstring w = ovMisc_getAsciiTimeW();
    EXPECT_EQ(24u, w.size());
    // The clock is read twice, so the comparison stops after weekday, month and day, before the
    // time that may have moved on.
    EXPECT_EQ(std::wstring(a.begin(), a.begin() + 10), w.substr(0, 10));

    char month[256];
    EXPECT_EQ(0, ovMisc_buildTimeString(month, 3, 2020));
    EXPECT_STREQ("March 2020", month);
    EXPECT_EQ(0x8000, ovMisc_buildTimeString(nullptr, 3, 2020));
}

} // namespace
