// Numeric range lists: single members, bit masks, normal forms, counting and finding,
// matching against mixed lists, and decimal lists on a drawing with known units.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>
#include "host/test_dgn_fixture.h"
#include "host/testingWin.h"
#include "qxString.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"

namespace {

using TString = std::basic_string<TChar>;

// Both ends start at INT_MIN, and 3-7 passes with that start, so INT_MIN sets no bound here. A row
// that expects INT_MIN expects no number to have been read for that end.
TEST(RangeMembers, SingleNumberOrRange)
{
    // The flag named single decides whether a lone number is acceptable: with it false, "3" is
    // refused although its low end still comes back as 3. In "-5-10" the first minus is a sign and
    // the second separates the ends, giving -5 and 10.
    struct { const TChar* text; bool single, valid; int low, high; bool range; } cases[] = {
        {TEXT("3"), true, true, 3, 3, false},
        {TEXT("3"), false, false, 3, 3, false},
        {TEXT("3-7"), true, true, 3, 7, true},
        {TEXT(" 3 - 7 "), true, true, 3, 7, true},
        {TEXT("-5-10"), true, true, -5, 10, true},
        {TEXT("-10--5"), true, true, -10, -5, true},
        {TEXT("-5"), true, true, -5, -5, false},
        {TEXT("a-5"), true, false, INT_MIN, INT_MIN, false},
        {TEXT("3-x"), true, false, 3, INT_MIN, false},
        {TEXT(""), true, false, INT_MIN, INT_MIN, false},
    };
    for (const auto& c : cases)
    {
        int low = INT_MIN, high = INT_MIN;
        // Starts true so that a false result must have been written by the call.
        bool range = true;
        EXPECT_EQ(c.valid, qxStringMatch_isValidNumericRange(c.text, c.single, &low, &high, &range)) << c.text;
        EXPECT_EQ(c.low, low) << c.text;
        // The low end is checked even for a refused member ("3-x" leaves 3), but the high end is
        // pinned only for valid ones.
        if (c.valid)
        {
            EXPECT_EQ(c.high, high) << c.text;
        }
        EXPECT_EQ(c.range, range) << c.text;
    }
    // A range written backwards is refused here, while the mask builder below takes 9-7 as 7-9.
    // All three output pointers may be null.
    EXPECT_FALSE(qxStringMatch_isValidNumericRange(TEXT("7-3"), true, nullptr, nullptr, nullptr));
    EXPECT_FALSE(qxStringMatch_isValidNumericRange(nullptr, true, nullptr, nullptr, nullptr));
    // an enclosing range passed in: the member must end inside it
    int low = 0, high = 10;
    EXPECT_TRUE(qxStringMatch_isValidNumericRange(TEXT("3-7"), true, &low, &high, nullptr));
    EXPECT_EQ(3, low);
    EXPECT_EQ(7, high);
    // The passing call replaced 0 and 10 with 3 and 7, so the enclosing range has to be set again.
    // 12 then lies past 10, the call fails, and high keeps the caller's 10.
    low = 0, high = 10;
    EXPECT_FALSE(qxStringMatch_isValidNumericRange(TEXT("3-12"), true, &low, &high, nullptr));
    EXPECT_EQ(10, high);
}

// Lists the set bits in ascending order, counting from the lowest bit of the first byte: bit i is
// bit i % 8 of byte i / 8. 0xE0 gives 5, 6 and 7.
std::vector<int> bitsOf(const UInt8* mask, int bytes)
{
    std::vector<int> v;
    for (int i = 0; i < 8 * bytes; ++i)
        if (mask[i / 8] >> (i % 8) & 1)
            v.push_back(i);
    return v;
}

TEST(RangeMasks, ListToMaskAndBack)
{
    // Filled with ones, so a bit that the builder fails to clear shows up in the result.
    UInt8 mask[2] = {0xFF, 0xFF};
    // The last two arguments are the mask's size in bytes and the number that bit 0 stands for.
    // Two bytes at base 1 cover 1 to 16 and number n sets bit n - 1, so the list gives the bytes
    // 0xD7 and 0x01.
    ASSERT_EQ(0, qxString_buildBitMaskFromString(mask, TEXT("5, 1-3, 9-7"), 2, 1));
    // numbers 1, 2, 3, 5, 7, 8, 9 at base 1
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 6, 7, 8}), bitsOf(mask, 2));
    // Old text in the buffer shows that the result replaces it and is not appended.
    TChar text[64] = TEXT("old");
    ASSERT_EQ(0, qxString_buildStringFromBitMask(text, mask, 2, 1));
    EXPECT_EQ(TString(TEXT("1-3,5,7-9")), TString(text));

    // None of these sets a bit at base 1 in one byte, which covers 1 to 8: 0-5 and 0 begin below
    // the base, 12 lies beyond the last bit, "3-" has no upper end and x is no number. The call
    // still returns 0, so success does not mean that something was set.
    for (const TChar* list : {TEXT("0-5"), TEXT("3-"), TEXT("12"), TEXT("0"), TEXT("x")})
    {
        UInt8 one = 0xFF;
        ASSERT_EQ(0, qxString_buildBitMaskFromString(&one, list, 1, 1));
        EXPECT_EQ(0, one) << list;
    }
    // a range running past the mask sets up to its last bit
    UInt8 one = 0;
    // 6 maps to bit 5 and the byte ends at bit 7, so 0x20 + 0x40 + 0x80 = 0xE0.
    qxString_buildBitMaskFromString(&one, TEXT("6-20"), 1, 1);
    EXPECT_EQ(0xE0, one);

    // Two neighbouring numbers are already written as a range, not as "5,6".
    UInt8 pair[1] = {0x60};   // bits 5 and 6
    qxString_buildStringFromBitMask(text, pair, 1, 0);
    EXPECT_EQ(TString(TEXT("5-6")), TString(text));
    UInt8 none[2] = {0, 0};
    qxString_buildStringFromBitMask(text, none, 2, 0);
    EXPECT_EQ(TString(), TString(text));
    EXPECT_EQ(QX_ERROR, qxString_buildBitMaskFromString(nullptr, TEXT("1"), 1, 0));
    EXPECT_EQ(QX_ERROR, qxString_buildStringFromBitMask(text, nullptr, 1, 0));
}

TEST(RangeLists, NormalFormOfIntegerLists)
{
    // With low and high both 0 the whole list is kept. Otherwise the span is rounded up to whole
    // bytes: 2 to 3 takes one byte, which reaches 9, so 4 and 5 survive while 1-3 is dropped for
    // starting at 1.
    struct { const TChar* in; int low, high; const TChar* out; } cases[] = {
        {TEXT("5, 1-3, 2, 4"), 0, 0, TEXT("1-5")},
        {TEXT("7, 1-3, 2, 9-12"), 0, 0, TEXT("1-3,7,9-12")},
        // a range starting below low goes whole; numbers up to the mask's end stay
        {TEXT("5, 1-3, 2, 4"), 2, 3, TEXT("2,4-5")},
        {TEXT("20, 1, 0"), 3, 1, TEXT("1")},         // ends exchanged: 1 to 3, one byte
    };
    for (const auto& c : cases)
    {
        // The list is rewritten in place, so each case needs a writable copy; the limit of 63
        // leaves room for the terminator.
        TChar list[64];
        qxString_copyN(list, c.in, 63);
        EXPECT_EQ(0, qxStringFixed_listFormatNumericRange(list, c.low, c.high));
        EXPECT_EQ(TString(c.out), TString(list)) << c.in;
    }
    // Integer lists are written with a bare comma, unlike the decimal lists further down, which
    // put a blank after it.
    char list8[32] = "7, 1-3, 2, 5";
    EXPECT_EQ(0, qxStringFixed_listFormatNumericRangeA(list8, 0, 0));
    EXPECT_STREQ("1-3,5,7", list8);
    EXPECT_EQ(QX_ERROR, qxStringFixed_listFormatNumericRange(nullptr, 0, 0));

    int low = -1, high = -1;
    // The ends are collected over all members, not taken from the first or last: both 5 and 700
    // come from the second range, around 100-300.
    EXPECT_EQ(0, qxStringFixed_listFindNumericRangeLowHigh(TEXT("100-300,5-700"), &low, &high));
    EXPECT_EQ(5, low);
    EXPECT_EQ(700, high);
    EXPECT_EQ(4, qxStringFixed_listFindNumericRangeLow(TEXT("9, 4-6, 8-")));
    EXPECT_EQ(9, qxStringFixed_listFindNumericRangeHigh(TEXT("9, 4-6, 8-")));
    EXPECT_EQ(0, qxStringFixed_listFindNumericRangeHigh(nullptr));
}

// Spans of billions of numbers: the ends may lie anywhere in the int range.
TEST(RangeLists, NormalFormOfWideSpans)
{
    // The widest row runs from -2147483648 to 2147483647, a difference of 4294967295 that does not
    // fit in an int. One bit per number would take 512 MB there, so both the arithmetic and the
    // storage matter. In the fourth row 2000000000 is absorbed by the range, while 3 stays apart
    // because 4 is missing.
    struct { const TChar* in; int low, high; const TChar* out; } cases[] = {
        {TEXT("2000000000, 1, 2"), 0, 0, TEXT("1-2,2000000000")},
        {TEXT("2000000000, -2000000000"), 0, 0, TEXT("-2000000000,2000000000")},
        {TEXT("-2000000000,2000000000"), 0, 0, TEXT("-2000000000,2000000000")},
        {TEXT("5-2000000000, 3, 2000000000"), 0, 0, TEXT("3,5-2000000000")},
        {TEXT("2147483647, -2147483648, 0"), 0, 0, TEXT("-2147483648,0,2147483647")},
        {TEXT("3, 1-2000000000"), 10, 11, TEXT("")},        // the range starts below low: dropped whole
        {TEXT("12, 10-2000000000"), 10, 11, TEXT("10-17")}, // cut at the mask's end
    };
    for (const auto& c : cases)
    {
        TChar list[64];
        qxString_copyN(list, c.in, 63);
        EXPECT_EQ(0, qxStringFixed_listFormatNumericRange(list, c.low, c.high));
        EXPECT_EQ(TString(c.out), TString(list)) << c.in;
    }
}

// A leading minus is the first number's sign; the next minus separates the ends.
TEST(RangeLists, NegativeDecimalRanges)
{
    // The used column counts the characters consumed, including blanks and the separator after the
    // member: "-2.5, 7" uses four for the number and one for the comma. Ends come back in
    // ascending order, so 5--3 gives -3 and 5. A lone minus is consumed and reads as 0.
    struct { const TChar* list; int used; double low, high; } cases[] = {
        {TEXT("-1"), 2, -1, -1},         {TEXT("-10--5"), 6, -10, -5},  {TEXT("-5-3"), 4, -5, 3},
        {TEXT("5--3"), 4, -3, 5},        {TEXT("3-1"), 3, 1, 3},        {TEXT("-2.5, 7"), 5, -2.5, -2.5},
        {TEXT(" - 4 "), 5, -4, -4},      {TEXT("-"), 1, 0, 0},
    };
    for (const auto& c : cases)
    {
        // No row expects 99, so an end left unwritten fails the comparison.
        double low = 99, high = 99;
        EXPECT_EQ(c.used, qxStringFixed_listReadDoubleRange(c.list, &low, &high, false, nullptr)) << c.list;
        EXPECT_DOUBLE_EQ(c.low, low) << c.list;
        EXPECT_DOUBLE_EQ(c.high, high) << c.list;
    }
}

TEST(RangeLists, TestingCountingAndFinding)
{
    // The second output tells whether a separator was met, independently of the result: "-" is no
    // numeric range but still reports one. A decimal point is enough to refuse "1.5".
    struct { const TChar* text; bool result, separators; } ranges[] = {
        {TEXT("1-5, 7"), true, true}, {TEXT("12"), true, false}, {TEXT("1.5"), false, false},
        {TEXT(" \t"), false, false},  {TEXT("-"), false, true},  {TEXT(""), false, false},
    };
    for (const auto& c : ranges)
    {
        // Starts as the opposite of the expected value, so the call must write it even for an
        // empty text.
        bool flag = !c.separators;
        EXPECT_EQ(c.result, qxStringAsList_isNumericRange(c.text, &flag)) << c.text;
        EXPECT_EQ(c.separators, flag) << c.text;
    }
    EXPECT_TRUE(qxStringAsList_isNumericRangeA("1-5, 7", nullptr));

    // One bad member spoils the whole list: a reversed range or a word makes it invalid even after
    // a good 1-5.
    struct { const TChar* list; bool valid; int low, high; } lists[] = {
        {TEXT("1-5, 7"), true, 1, 7},
        {TEXT("10-12, 3, -4"), true, -4, 12},   // the true ends, members in any order
        {TEXT("1-5, 7-3"), false, 0, 0},
        {TEXT("1-5, x"), false, 0, 0},
        {TEXT(""), false, 0, 0},
    };
    for (const auto& c : lists)
    {
        int low = 99, high = 99;
        EXPECT_EQ(c.valid, qxStringAsList_isValidNumericRange(c.list, &low, &high)) << c.list;
        if (c.valid)
        {
            EXPECT_EQ(c.low, low) << c.list;
            EXPECT_EQ(c.high, high) << c.list;
        }
    }

    // Five numbers from 1-5 and one from 7. In the next two calls counting ends at the first empty
    // or reversed member, so the 7 behind it is not added.
    EXPECT_EQ(6, qxStringAsList_countAllMembersOfIntRangeList(TEXT("1-5,7"), TEXT(","), nullptr, TEXT(" "), TEXT(" ")));
    EXPECT_EQ(5, qxStringAsList_countAllMembersOfIntRangeList(TEXT("1-5,,7"), TEXT(","), nullptr, TEXT(" "), TEXT(" ")));
    EXPECT_EQ(1, qxStringAsList_countAllMembersOfIntRangeList(TEXT("2, 9-3, 7"), TEXT(","), nullptr, TEXT(" "), TEXT(" ")));
    EXPECT_EQ(0, qxStringAsList_countAllMembersOfIntRangeList(nullptr, TEXT(","), nullptr, nullptr, nullptr));
    // counts past an int's reach stop at its largest value instead of wrapping
    const struct
    {
        const TChar* list;
        int          count;
    } wide[] = {
        {TEXT("0-2147483646"), INT_MAX},
        {TEXT("0-2147483647"), INT_MAX},
        {TEXT("0-1000000000, 0-1000000000, 0-1000000000"), INT_MAX},
        {TEXT("1-1000000000, 1-1000000000"), 2000000000},
    };
    // 0-2147483646 holds exactly INT_MAX numbers and the next row one more. Three ranges of
    // 1000000001 add up to 3000000003 and are capped too, while two of 1000000000 still fit.
    for (const auto& c : wide)
        EXPECT_EQ(c.count, qxStringAsList_countAllMembersOfIntRangeList(c.list, TEXT(","), nullptr, TEXT(" "), TEXT(" ")));

    // the position where the second member's reading began
    EXPECT_EQ(4, qxStringAsList_findDouble(2.0, TEXT("1.5, 2.001, 3"), TEXT(","), 0.01));
    EXPECT_EQ(0, qxStringAsList_findDouble(1.5, TEXT("1.5, 2.001, 3"), TEXT(","), 0.01));
    EXPECT_EQ(-1, qxStringAsList_findDouble(2.0, TEXT("1.5, 2.1, 3"), TEXT(","), 0.01));
    EXPECT_EQ(-1, qxStringAsList_findDouble(2.0, TEXT("2"), nullptr, 0.01));
}

TEST(RangeLists, IntegerArraysStayInsideTheCallersArray)
{
    // The calls below are told of fewer or exactly as many slots as exist. With a limit of 2 the
    // third element must keep its -1, and the surplus members are left out without an error.
    int array[3] = {-1, -1, -1};
    int count = -1;
    EXPECT_EQ(0, qxStringAsList_readToIntegerArray(array, &count, 2, TEXT("1,2,3,4"), TEXT(" "), TEXT(" "), nullptr,
                                                   TEXT(","), nullptr, true));
    EXPECT_EQ(2, count);
    EXPECT_EQ(1, array[0]);
    EXPECT_EQ(2, array[1]);
    EXPECT_EQ(-1, array[2]);
    // The empty member takes a slot as 0 instead of being skipped, so 7, 0 and 9 fill the three
    // slots and 5 is not stored.
    EXPECT_EQ(0, qxStringAsList_readToIntegerArray(array, &count, 3, TEXT(" 7x, ,9;5"), TEXT(" "), TEXT(" "), nullptr,
                                                   TEXT(","), TEXT(";"), true));
    EXPECT_EQ(3, count);
    EXPECT_EQ(7, array[0]);   // the leading digits
    EXPECT_EQ(0, array[1]);   // an empty member
    EXPECT_EQ(9, array[2]);
    // An empty list is an error, and the count is set to 0 instead of keeping the 3 from the call
    // before.
    EXPECT_EQ(QX_ERROR, qxStringAsList_readToIntegerArray(array, &count, 3, TEXT(""), nullptr, nullptr, nullptr,
                                                          TEXT(","), nullptr, true));
    EXPECT_EQ(0, count);
    EXPECT_EQ(QX_ERROR, qxStringAsList_readToIntegerArray(array, &count, 3, TEXT("1"), nullptr, nullptr, nullptr,
                                                          TEXT(","), nullptr, false));
    EXPECT_EQ(QX_ERROR, qxStringAsList_readToIntegerArray(nullptr, &count, 3, TEXT("1"), nullptr, nullptr, nullptr,
                                                          TEXT(","), nullptr, true));
}

TEST(RangeLists, MatchingAgainstAMixedList)
{
    // The list mixes a wildcard, a range and a number. A hit in 5-9 returns the range's ends, not
    // the text's own value; a hit on 20 returns 20 twice with range false; a hit on A* leaves both
    // ends at 0.
    struct { const TChar* text; bool matched; int low, high; bool range; } cases[] = {
        {TEXT("7"), true, 5, 9, true},
        {TEXT("Abc"), true, 0, 0, false},
        {TEXT("12"), false, 0, 0, false},
        {TEXT("xyz"), false, 0, 0, false},
        {TEXT("20"), true, 20, 20, false},
    };
    for (const auto& c : cases)
    {
        int low = 0, high = 0;
        bool range = false;
        EXPECT_EQ(c.matched, qxStringAsList_matchStringInAlphaNumericRange(TEXT("A*,5-9, 20"), c.text, 1, TEXT(" "),
                                                                          TEXT(" "), nullptr, TEXT(","), nullptr, &low,
                                                                          &high, &range, false))
            << c.text;
        if (c.matched)
        {
            EXPECT_EQ(c.low, low) << c.text;
            EXPECT_EQ(c.high, high) << c.text;
            EXPECT_EQ(c.range, range) << c.text;
        }
    }
    EXPECT_FALSE(qxStringAsList_matchStringInAlphaNumericRange(nullptr, TEXT("7"), 1, nullptr, nullptr, nullptr,
                                                               TEXT(","), nullptr, nullptr, nullptr, nullptr, false));
}

// Decimal lists depend on the host's decimal separator and, for working units, on the drawing's
// model, so these tests run on an open drawing with the separator fixed to a point.
class DecimalRanges : public dgntest::DgnFixture
{
protected:
    void SetUp() override
    {
        dgntest::DgnFixture::SetUp();
        hostTesting::setDecimalSeparator(std::wstring(L"."));
    }
    void TearDown() override
    {
        // The separator belongs to the host, not to this fixture, so it is released here to keep
        // it from reaching later tests.
        hostTesting::setDecimalSeparator(std::nullopt);
        dgntest::DgnFixture::TearDown();
    }
};

TEST_F(DecimalRanges, NormalForms)
{
    // 6-8 disappears inside 5-10, but 1 and 2-3 are not joined as integers would be, since
    // decimals lie between 1 and 2.
    TChar list[512] = TEXT("5-10, 1, 6-8, 2-3");
    EXPECT_EQ(0, qxStringFixed_listFormatDoubleRange(list, false));
    EXPECT_EQ(TString(TEXT("1, 2-3, 5-10")), TString(list));
    // 7-3 is turned into 3-7 and the members are sorted by their low ends. 6-7 is dropped because
    // another range covers it; ranges that only overlap are not merged.
    qxString_copyN(list, TEXT("4-7.5, 1.25, 5-9, 6-7, 7-3"), 511);
    qxStringFixed_listFormatDoubleRange(list, false);
    // overlapping ranges stay; 6-7 and 3-7 lie inside earlier ones
    EXPECT_EQ(TString(TEXT("1.25, 3-7, 4-7.5, 5-9")), TString(list));
    char list8[512] = "2, 1-1.5";
    EXPECT_EQ(0, qxStringFixed_listFormatDoubleRangeA(list8, false, sizeof list8));
    EXPECT_STREQ("1-1.5, 2", list8);

    // Numbers follow the integer rules, so 3 and 1-2 become 1-3, and b is dropped as a repeat of
    // B. The flag only decides which group is written first.
    struct { bool numbersFirst; const TChar* out; } mixed[] = {{true, TEXT("1-3, B")}, {false, TEXT("B, 1-3")}};
    for (const auto& c : mixed)
    {
        TChar text[64] = TEXT("3, B, 1-2, b");
        EXPECT_EQ(0, qxStringFixed_listFormatAlphaNumericRange(text, 0, 100, c.numbersFirst, false, 64));
        EXPECT_EQ(TString(c.out), TString(text));
    }
    TChar text[64] = TEXT("3, B");
    // Here the limits must be ascending and not negative: equal limits or a low of -1 are errors,
    // whereas the integer formatter accepts 0, 0 and exchanged ends.
    EXPECT_EQ(QX_ERROR, qxStringFixed_listFormatAlphaNumericRange(text, 5, 5, true, false, 64));
    EXPECT_EQ(QX_ERROR, qxStringFixed_listFormatAlphaNumericRange(text, -1, 5, true, false, 64));
    // The input fills all 8 bytes, terminator included. The lone letter comes back in upper case.
    char text8[8] = "3, a, 2";
    EXPECT_EQ(0, qxStringFixed_listFormatAlphaNumericRangeA(text8, 0, 10, true, false, 8));
    EXPECT_STREQ("2-3, A", text8);
}

// The 8-bit form writes its whole normal form within the destination, or fails and leaves
// the list as it was: no range is dropped unseen.
TEST_F(DecimalRanges, EightBitNormalFormFitsItsDestinationOrFails)
{
    std::string many;
    // Builds a list of 850 characters, far beyond the 24 bytes its case allows.
    for (int i = 1; i <= 120; ++i)
        many += (i > 1 ? ", " : "") + std::to_string(i) + ".25";
    // The size must cover the terminator: "1-2, 3, 10-20" has 13 characters, so 13 bytes fail and
    // 14 succeed.
    struct { std::string in; size_t size; int status; const char* out; } cases[] = {
        {"3, 1-2", 16, 0, "1-2, 3"},
        {"3, 1-2, 10-20", 13, QX_ERROR, "3, 1-2, 10-20"},
        {"3, 1-2, 10-20", 14, 0, "1-2, 3, 10-20"},
        {"3, 1-2", 3, QX_ERROR, "3, 1-2"},
        {"250.125-300, 1.5", 256, 0, "1.5, 250.125-300"},
        {many, 24, QX_ERROR, many.c_str()},
    };
    for (const auto& c : cases)
    {
        // The 600 marker bytes behind the list catch a write past the destination inside memory
        // that the test owns.
        std::vector<char> field(c.in.size() + 600, '#');
        std::memcpy(field.data(), c.in.c_str(), c.in.size() + 1);
        EXPECT_EQ(c.status, qxStringFixed_listFormatDoubleRangeA(field.data(), false, c.size)) << c.in;
        EXPECT_STREQ(c.out, field.data()) << c.in;
        // Bytes within the stated size or the original text may differ from the marker, so the
        // check begins after the longer of the two.
        EXPECT_TRUE(std::all_of(field.begin() + std::max(c.size, c.in.size() + 1), field.end(),
                                [](char b) { return b == '#'; }))
            << c.in << ": written past " << c.size;
    }
}

// Names in a mixed list: one holding the separator or a quote is quoted and stays one
// name; a list with no room for its normal form fails and stays as it was.
TEST_F(DecimalRanges, NameListsKeepEveryNameWhole)
{
    // Inside quotes a doubled quote stands for one quote and is written back doubled. The last
    // list is already in order but needs 19 bytes, so 12 must fail.
    struct { const char* in; int size; int status; const char* out; } cases[] = {
        {"\"Title, Large\", 2, Body", 64, 0, "2, \"Title, Large\", Body"},
        {"\"Say \"\"hi\"\"\", 1", 64, 0, "1, \"Say \"\"hi\"\"\""},
        {"Alpha, Beta, Gamma", 12, QX_ERROR, "Alpha, Beta, Gamma"},
    };
    for (const auto& c : cases)
    {
        char list[64];
        std::strcpy(list, c.in);
        EXPECT_EQ(c.status, qxStringFixed_listFormatAlphaNumericRangeA(list, 0, 255, true, false, c.size)) << c.in;
        EXPECT_STREQ(c.out, list) << c.in;
    }
}

TEST_F(DecimalRanges, ScalingReadingAndWriting)
{
    TChar list[64] = TEXT("1-2, 5");
    EXPECT_EQ(0, qxStringAsList_fixedScaleDoubleRange(list, 64, 10, false));
    EXPECT_EQ(TString(TEXT("10-20, 50")), TString(list));
    // too small: whole ranges dropped from the end, the count of characters dropped
    TChar small[64] = TEXT("1-2, 5");
    // The full result "10-20, 50" needs 10 bytes and only 8 are allowed. Dropping ", 50" removes
    // four characters, which is the return value; refused arguments give -1, so they cannot be
    // mistaken for a count.
    EXPECT_EQ(4, qxStringAsList_fixedScaleDoubleRange(small, 8, 10, false));
    EXPECT_EQ(TString(TEXT("10-20")), TString(small));
    EXPECT_EQ(-1, qxStringAsList_fixedScaleDoubleRange(list, 64, 0, false));
    EXPECT_EQ(-1, qxStringAsList_fixedScaleDoubleRange(list, 0, 2, false));
    char list8[16] = "0.5-1";
    EXPECT_EQ(0, qxStringAsList_fixedScaleDoubleRangeA(list8, 16, 3, false));
    EXPECT_STREQ("1.5-3", list8);

    // working units: 10 UORs a millimetre, 1000 millimetres a metre
    double low = 0, high = 0;
    // 2 metres are 2 * 1000 * 10 = 20000 units and 1:500 is 1500 millimetres, or 15000, so the
    // ends are exchanged. The 8 characters include the comma.
    EXPECT_EQ(8, qxStringFixed_listReadDoubleRange(TEXT("2-1:500,7"), &low, &high, true, model3d));
    EXPECT_DOUBLE_EQ(15000, low);
    EXPECT_DOUBLE_EQ(20000, high);
    EXPECT_EQ(0, qxStringFixed_listReadDoubleRange(TEXT(""), &low, &high, false, nullptr));
    TChar units[64] = TEXT("1-2");
    EXPECT_EQ(0, qxStringAsList_fixedScaleDoubleRange(units, 64, 2, true));
    EXPECT_EQ(TString(TEXT("2.0-4.0")), TString(units));

    // Starts null: the first call creates the string and the second extends it through the same
    // handle, so the caller must free it. Equal ends are written as one number, and 3.126 is
    // rounded to two decimals.
    TChar* grown = nullptr;
    EXPECT_EQ(QX_ERROR, qxStringAsList_dynamicAddDoubleRange(nullptr, 1, 2, 2, false));
    qxStringAsList_dynamicAddDoubleRange(&grown, 1.5, 1.5, 2, false);
    qxStringAsList_dynamicAddDoubleRange(&grown, 2, 3.126, 2, false);
    EXPECT_EQ(TString(TEXT("1.5, 2-3.13")), TString(grown));
    qxStringDynamic_free(&grown);
    TChar fixed[64] = TEXT("");
    // With the high end below the low one only the first value is written, hence "4". Adding
    // appends as it goes, without sorting or merging, so 1-4 follows although it covers 4.
    qxStringFixed_listAddDoubleRange(fixed, 4, 1, 2, false);
    qxStringFixed_listAddDoubleRange(fixed, 1, 4, 2, false);
    EXPECT_EQ(TString(TEXT("4, 1-4")), TString(fixed));
}

} // namespace
