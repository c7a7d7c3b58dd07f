// The maker library's integer ranges through bit masks, range checks and real-number lists.
#include <climits>
#include <cstring>
#include <gtest/gtest.h>
#include "ovStringAsList.h"
#include "ovStringFixed.h"
#include "ovStringRange.h"

namespace {

// Reads integer and real-number lists such as "1-3,5", rewrites them in order and checks values
// against them. The integer lists go through a bit mask, which sorts entries and merges neighbours
// as a side effect, while the real-number lists keep overlapping entries apart. Bounds are passed
// in and out through pointers, so the loops set them afresh for each case. Narrow calls carry the
// tables, and wide ones repeat a few of the same inputs.
TEST(OvRange, NumericListsThroughBitMasks)
{
    // Members become bits and the bits are written back as runs, so order and duplicates vanish:
    // in "7, 1-3, 2, 5" the 2 is already covered by 1-3. With base 1 and 8 bits the mask spans 1
    // to 8, which is why 9 drops out. A range is clipped to the mask, but a single number beyond
    // it sets nothing. Text without digits adds nothing alone, yet as the lower end of a range it
    // reads as 0.
    struct Case { const char* list; int base, bits; const char* expected; } cases[] = {
        {"7, 1-3, 2, 5", 0, 64, "1-3,5,7"},
        {"3-1, 4", 0, 64, "4"},              // a range written high-low sets nothing
        {"70, 5", 0, 64, "5"},               // outside the mask
        {"60-70", 0, 64, "60-63"},
        {"5, 1-3, 9", 1, 8, "1-3,5"},         // bit i is the number base + i
        {"1 0 , 1 1", 0, 16, "10-11"},        // blanks are dropped inside entries
        {"", 0, 8, ""},
        {"9-19,x", 0, 64, "9-19"},            // a member without '-' reads nothing of the one before
        {"3,x-5", 0, 64, "0-5"},
        {"4294967297, 2", 0, 64, "2"},        // a number past the int range does not wrap onto 1
        {"1-99999999999999999999999", 0, 8, "1-7"},
        {"99999999999999999999999999999999999999999999999999999999999999999999999999999999, 5", 0, 8, "5"},
    };
    for (const Case& c : cases)
    {
        // The list is rewritten in place, so the literal has to be copied into a writable buffer.
        char list[128];
        std::strcpy(list, c.list);
        EXPECT_EQ(0, ovStringFixed_listFormatNumericRangeA(list, c.base, c.bits)) << c.list;
        EXPECT_STREQ(c.expected, list) << c.list;
    }
    wchar_t w[64] = L"7, 1-3, 2, 5";
    EXPECT_EQ(0, ovStringFixed_listFormatNumericRangeW(w, 0, 64));
    EXPECT_STREQ(L"1-3,5,7", w);
    char list[16] = "1,2";
    // A base of -1 and a base equal to the bit count are both refused, and the list is left as it
    // was.
    EXPECT_EQ(0x8000, ovStringFixed_listFormatNumericRangeA(list, -1, 64));
    EXPECT_EQ(0x8000, ovStringFixed_listFormatNumericRangeA(list, 64, 64));
    EXPECT_EQ(0x8000, ovStringFixed_listFormatNumericRangeA(nullptr, 0, 64));
    EXPECT_STREQ("1,2", list);

    // The size here counts bytes, not bits as in the list formatter. With base 10, bits 0, 1 and 3
    // stand for 10, 11 and 13.
    unsigned char mask[2] = {0x0B, 0};   // bits 0, 1 and 3
    char text[64];
    EXPECT_EQ(0, ovString_buildStringFromBitMaskA(text, mask, 2, 10));
    EXPECT_STREQ("10-11,13", text);
    wchar_t wtext[64];
    EXPECT_EQ(0, ovString_buildStringFromBitMaskW(wtext, mask, 2, 10));
    EXPECT_STREQ(L"10-11,13", wtext);
    EXPECT_EQ(0x8000, ovString_buildStringFromBitMaskA(text, nullptr, 2, 0));

    unsigned char built[2] = {0xFF, 0xFF};   // cleared first
    EXPECT_EQ(0, ovString_buildBitMaskFromStringW(built, L"12, 0-2", 2, 0));
    EXPECT_EQ(0x07, built[0]);
    // 12 is bit 4 of the second byte, hence 0x10.
    EXPECT_EQ(0x10, built[1]);
    EXPECT_EQ(0x8000, ovString_buildBitMaskFromStringA(built, nullptr, 2, 0));
}

TEST(OvRange, RangeTextsAgainstAWindow)
{
    // The bounds go in as a window and come out as the range that was read. A lower end below the
    // window is raised to it and still passes, as "5-7" in 6 to 8 gives 6 to 7, but an upper end
    // above it fails and leaves the window's own. A window of 0, 0 does not limit "5-10". Bounds
    // can be written even on failure: "5-a" stores the 5 before the upper end turns out not to be
    // a number.
    struct Case { const char* text; bool allowSingle; int inLower, inUpper; int result, lower, upper; bool isRange; } cases[] = {
        {"5-10", true, 0, 0, 1, 5, 10, true},
        {" 3 - 7 ", true, 0, 0, 1, 3, 7, true},
        {"7", true, 0, 0, 1, 7, 7, false},
        {"7", false, 0, 0, 0, 7, 7, false},
        {"-10--5", true, -100, 0, 1, -10, -5, true},
        {"-5", true, -100, 0, 1, -5, -5, false},
        {"-5-3", true, -100, 0, 0, -5, 0, true},     // 3 passes the incoming window's upper end
        {"-5-3", true, -100, 10, 1, -5, 3, true},
        {"5-10", true, 6, 8, 0, 6, 8, true},          // the incoming lower stays when larger
        {"5-7", true, 6, 8, 1, 6, 7, true},
        {"a-5", true, 0, 0, 0, 0, 0, false},
        {"5-a", true, 0, 0, 0, 5, 0, false},
        {"", true, 0, 0, 0, 0, 0, false},
    };
    for (const Case& c : cases)
    {
        int lower = c.inLower, upper = c.inUpper;
        // The flag starts as the opposite of what is expected, so a call that never writes it is
        // caught.
        bool isRange = !c.isRange;
        EXPECT_EQ(c.result, ovString_isValidNumericRangeA(c.text, c.allowSingle, &lower, &upper, &isRange)) << c.text;
        EXPECT_EQ(c.lower, lower) << c.text;
        EXPECT_EQ(c.upper, upper) << c.text;
        EXPECT_EQ(c.isRange, isRange) << c.text;
    }
    // The three outputs are optional; the verdict does not depend on them.
    EXPECT_EQ(1, ovString_isValidNumericRangeA("3-7", false, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, ovString_isValidNumericRangeA("7-3", false, nullptr, nullptr, nullptr));
    EXPECT_EQ(0, ovString_isValidNumericRangeA(nullptr, true, nullptr, nullptr, nullptr));
    // The lower bound starts at INT_MIN so that the window cannot raise -10.
    int lower = INT_MIN, upper = 0;
    EXPECT_EQ(1, ovString_isValidNumericRangeW(L"-10--5", true, &lower, &upper, nullptr));
    EXPECT_EQ(-10, lower);
    EXPECT_EQ(-5, upper);

    bool hasRange = false;
    EXPECT_EQ(1, ovStringAsList_isNumericRange("1, 2 - 5", &hasRange));
    EXPECT_TRUE(hasRange);
    // Decimals count as numeric, and the flag set by the call before has to be reset to false.
    EXPECT_EQ(1, ovStringAsList_isNumericRange("1.5", &hasRange));
    EXPECT_FALSE(hasRange);
    EXPECT_EQ(0, ovStringAsList_isNumericRange("1a", &hasRange));
    EXPECT_EQ(0, ovStringAsList_isNumericRange(" \t", &hasRange));
    // Set to true so that the check below can tell a null list leaves the flag untouched.
    hasRange = true;
    EXPECT_EQ(0, ovStringAsList_isNumericRange(nullptr, &hasRange));
    EXPECT_TRUE(hasRange);
}

TEST(OvRange, ValuesAgainstRangesAndPatterns)
{
    // Entries are tried as number ranges and as wildcard patterns. A range hit reports the bounds
    // of the entry that matched, so 12 gives 10 and 20, while a pattern hit leaves both at 0 and
    // clears the flag. Case matters to the pattern entries: "abc" meets "A*" only with the
    // case-sensitive switch off.
    struct Case { const char* list; const char* value; bool caseSensitive; int result, lower, upper; bool isRange; } cases[] = {
        {"1-5, 10-20", "12", true, 1, 10, 20, true},
        {"1-5, 10-20", "7", true, 0, 0, 0, false},
        {"1-5, A*", "ABC", true, 1, 0, 0, false},
        {"1-5, A*", "abc", true, 0, 0, 0, false},
        {"1-5, A*", "abc", false, 1, 0, 0, false},
        {"A*, 4, 1-5", "3", true, 1, 1, 5, true},
        {"\"1,5\", 9", "1,5", true, 1, 0, 0, false},   // quoted entries keep their separators
    };
    for (const Case& c : cases)
    {
        int lower = 0, upper = 0;
        bool isRange = true;
        EXPECT_EQ(c.result, ovStringAsList_matchStringInAlphaNumericRangeA(c.list, c.value, 1, " ", " ", nullptr, ",", "\"",
                                                                           &lower, &upper, &isRange, c.caseSensitive))
            << c.list << " / " << c.value;
        EXPECT_EQ(c.lower, lower) << c.value;
        EXPECT_EQ(c.upper, upper) << c.value;
        EXPECT_EQ(c.isRange, isRange) << c.value;
    }
    int lower = 0, upper = 0;
    EXPECT_EQ(1, ovStringAsList_matchStringInAlphaNumericRangeW(L"1-5; 10-20", L"15", 1, L" ", L" ", nullptr, L";", nullptr,
                                                                &lower, &upper, nullptr, true));
    EXPECT_EQ(10, lower);
    EXPECT_EQ(20, upper);
    EXPECT_EQ(0, ovStringAsList_matchStringInAlphaNumericRangeA(nullptr, "1", 1, " ", " ", nullptr, ",", nullptr, nullptr,
                                                                nullptr, nullptr, true));
}

TEST(OvRange, RealNumberLists)
{
    // The return value counts the characters used, including the separator, so a caller can step
    // through a list by adding it: " 2.5 , 3" uses 6, up to and including the comma. In "-10--5"
    // the second dash separates and the third is a sign. Ends written high-low are swapped, so
    // "5-1" reads as 1 to 5.
    struct Read { const char* list; int consumed; double low, high; } reads[] = {
        {"-5", 2, -5, -5}, {"-10--5", 6, -10, -5}, {"-5-3", 4, -5, 3}, {"5-1", 3, 1, 5},
        {" 2.5 , 3", 6, 2.5, 2.5}, {"", 0, 0, 0},
    };
    for (const Read& r : reads)
    {
        double low = 0, high = 0;
        EXPECT_EQ(r.consumed, ovStringFixed_listReadDoubleRangeA(r.list, &low, &high)) << r.list;
        EXPECT_DOUBLE_EQ(r.low, low) << r.list;
        EXPECT_DOUBLE_EQ(r.high, high) << r.list;
    }
    double low = 0, high = 0;
    EXPECT_EQ(6, ovStringFixed_listReadDoubleRangeW(L"-10--5", &low, &high));
    EXPECT_DOUBLE_EQ(-10, low);
    EXPECT_DOUBLE_EQ(-5, high);

    // The buffer must start as an empty string, since entries are appended and ", " goes in before
    // all but the first.
    char list[128] = "";
    EXPECT_EQ(0, ovStringFixed_listAddDoubleRangeA(list, 1.0, 2.5, 2));
    EXPECT_EQ(0, ovStringFixed_listAddDoubleRangeA(list, 3, 3, 2));
    EXPECT_EQ(0, ovStringFixed_listAddDoubleRangeA(list, 5, 4, 1));   // not a range: low alone
    // The last argument is the number of decimals. Trailing zeros are trimmed down to one decimal,
    // so 2.5 at precision 2 stays 2.5, while precision 0 writes no point at all.
    EXPECT_EQ(0, ovStringFixed_listAddDoubleRangeA(list, 2, 7, 0));
    EXPECT_STREQ("1.0-2.5, 3.0, 5.0, 2-7", list);
    EXPECT_EQ(0x8000, ovStringFixed_listAddDoubleRangeA(nullptr, 1, 2, 2));
    wchar_t wlist[32] = L"";
    ovStringFixed_listAddDoubleRangeW(wlist, -2, -1.25, 3);
    EXPECT_STREQ(L"-2.0--1.25", wlist);

    // Entries are sorted by their low end, and one that lies wholly inside another is dropped: 3.0
    // and 2.0-3.0 both fall within 1.0-5.0. Reversed ends are put right first, so "-1--5" becomes
    // -5.0--1.0.
    struct Format { const char* list; const char* expected; } formats[] = {
        {"3.0, 1.0-5.0, 2.0-3.0, 0.5", "0.5, 1.0-5.0"},
        {"4-8, 1-5", "1.0-5.0, 4.0-8.0"},          // overlapping entries stay
        {"-1--5, -10", "-10.0, -5.0--1.0"},
        {"2, 2.001, 2-2", "2.0"},                   // equal once written at the precision
    };
    for (const Format& f : formats)
    {
        // Formatting can lengthen the text, as "4-8, 1-5" doubles from 8 to 16 characters, so the
        // buffer is far larger than the inputs.
        char text[512];
        std::strcpy(text, f.list);
        EXPECT_EQ(0, ovStringFixed_listFormatDoubleRangeA(text, 2)) << f.list;
        EXPECT_STREQ(f.expected, text) << f.list;
    }
    wchar_t wtext[64] = L"3.0, 1.0-5.0, 2.0-3.0, 0.5";
    EXPECT_EQ(0, ovStringFixed_listFormatDoubleRangeW(wtext, 2));
    EXPECT_STREQ(L"0.5, 1.0-5.0", wtext);
    // Nothing to format counts as success here, unlike adding to a null list, which fails.
    EXPECT_EQ(0, ovStringFixed_listFormatDoubleRangeA(nullptr, 2));
}

} // namespace
