// The 8-bit range lists are stored text: Windows-1252 in and out, whatever the build's
// own 8-bit text is.
#include <cstring>
#include <gtest/gtest.h>
#include "qxStringFixed.h"

namespace {

TEST(RangeListWindows1252, NamesInAMixedListKeepTheirBytes)
{
    struct Case
    {
        const char* list;
        bool        numbersFirst;
        const char* normal;
    } cases[] = {
        {"3, \xd8, 2", true, "2-3, \xd8"},
        {"Stra\xdf" "e, 1, 2", false, "Stra\xdf" "e, 1-2"},
        {"\x80, 5", true, "5, \x80"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.list);
        char list[64];
        std::strcpy(list, c.list);
        EXPECT_EQ(0, qxStringFixed_listFormatAlphaNumericRangeA(list, 0, 10, c.numbersFirst, false, 64));
        EXPECT_STREQ(c.normal, list);
    }
}

} // namespace
