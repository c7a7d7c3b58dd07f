// The host's time texts and abbreviated file names.
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include "mdlCnv.h"
#include "mdlFile.h"

namespace {

// Times are local: the tests run in UTC and put the zone back.
class TimeText : public ::testing::Test
{
protected:
    std::string zone;
    // Tells an unset TZ from one set to an empty text, since TearDown must put the two back
    // differently.
    bool        hadZone = false;

    void SetUp() override
    {
        if (const char* z = std::getenv("TZ"))
        {
            // Copied at once, because the setenv below may overwrite or free what getenv points
            // to.
            zone = z;
            hadZone = true;
        }
        setenv("TZ", "UTC", 1);
        // The C library reads TZ again here; without this call local times could still follow the
        // old zone.
        tzset();
    }
    void TearDown() override
    {
        if (hadZone)
            setenv("TZ", zone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
};

TEST_F(TimeText, DateAndTimeOfDay)
{
    struct C
    {
        double         millis;
        const wchar_t* date;
        const wchar_t* time;
    };
    // Milliseconds are rounded down to whole seconds, before 1970 too: -1 falls in the last second
    // of 1969, where cutting towards zero would give 1970-01-01 00:00:00.
    const C cases[] = {
        {0, L"1970-01-01", L"00:00:00"},
        {86399999, L"1970-01-01", L"23:59:59"},   // the last millisecond stays in its day
        {1700000000000.0, L"2023-11-14", L"22:13:20"},
        {-1, L"1969-12-31", L"23:59:59"},
        {951782400000.0, L"2000-02-29", L"00:00:00"},
    };
    for (const C& c : cases)
    {
        wchar_t out[16] = L"x";
        ASSERT_EQ(SUCCESS, mdlCnv_millisToString(out, 16, c.millis, CNV_MILLIS_DATE));
        EXPECT_EQ(std::wstring(c.date), out);
        ASSERT_EQ(SUCCESS, mdlCnv_millisToString(out, 16, c.millis, CNV_MILLIS_TIME));
        EXPECT_EQ(std::wstring(c.time), out);
    }
}

TEST_F(TimeText, RefusesWhatItCannotWrite)
{
    wchar_t out[16] = L"x";
    // A date needs 10 characters and a terminator, so 10 is one too few, while the 8 characters of
    // a time just fit in 9. The refused call also empties the buffer.
    EXPECT_EQ(ERROR, mdlCnv_millisToString(out, 10, 0, CNV_MILLIS_DATE));   // no room for the terminator
    EXPECT_EQ(L'\0', out[0]);
    EXPECT_EQ(SUCCESS, mdlCnv_millisToString(out, 9, 0, CNV_MILLIS_TIME));
    EXPECT_EQ(ERROR, mdlCnv_millisToString(out, 16, 0, 7));
    EXPECT_EQ(ERROR, mdlCnv_millisToString(out, 16, NAN, CNV_MILLIS_DATE));
    EXPECT_EQ(ERROR, mdlCnv_millisToString(out, 16, 1e300, CNV_MILLIS_DATE));
    EXPECT_EQ(ERROR, mdlCnv_millisToString(nullptr, 16, 0, CNV_MILLIS_DATE));
}

TEST(AbbreviatedName, KeepsTheFileNameWhenItCan)
{
    struct C
    {
        const wchar_t* path;
        int            length;
        const wchar_t* shown;
    };
    // In the second row the name with its separator takes 12 of the 20 places and the dots 3,
    // which leaves 5 for the start, C:/st. The path's own kind of slash is kept.
    const C cases[] = {
        {L"C:/cells/lib.cel", 20, L"C:/cells/lib.cel"},   // fits
        {L"C:/standards/cells/library.cel", 20, L"C:/st.../library.cel"},
        {L"C:\\standards\\cells\\library.cel", 20, L"C:\\st...\\library.cel"},
        {L"/a/a_very_long_library_name.cel", 20, L"..._library_name.cel"},   // the name alone is too long
        {L"no_folder_but_a_long_name.cel", 20, L"...t_a_long_name.cel"},
        {L"", 20, L""},
    };
    for (const C& c : cases)
    {
        wchar_t out[64] = L"x";
        ASSERT_EQ(SUCCESS, mdlFile_abbreviateName(out, c.path, c.length));
        EXPECT_EQ(std::wstring(c.shown), out);
        EXPECT_LE(std::wcslen(out), size_t(c.length));
    }
    wchar_t out[8];
    // A length of 3 has room for the dots but for no part of the name.
    EXPECT_NE(SUCCESS, mdlFile_abbreviateName(out, L"C:/x.cel", 3));
    EXPECT_NE(SUCCESS, mdlFile_abbreviateName(nullptr, L"C:/x.cel", 20));
    EXPECT_NE(SUCCESS, mdlFile_abbreviateName(out, nullptr, 20));
}

} // namespace
