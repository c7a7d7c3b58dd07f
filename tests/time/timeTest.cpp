// Date and time: time texts, dates from numbers, the date-and-time record, elapsed
// times and scan periods, in a zone without and one with daylight saving.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <gtest/gtest.h>
#include "qxTChar.h"
#include "qxTime.h"

namespace {

// In a POSIX zone text the number is what must be added to local time to reach UTC, so zones east
// of Greenwich carry a minus sign.
const char* kPlainZone = "XST-3";                        // UTC+3 all year
// M3.2.0 is the second Sunday of March and M11.1.0 the first Sunday of November, both at the
// default 02:00 local time. In 2024 they fall on 10 March and 3 November, the two change days used
// further down.
const char* kSummerZone = "EST5EDT,M3.2.0,M11.1.0";      // daylight saving from March to November

void setZone(const char* zone)
{
    // The 1 overwrites a zone set earlier, which tests that change zones inside a loop depend on.
    setenv("TZ", zone, 1);
    // localtime_r is not required to look at TZ again by itself, so without this call a conversion
    // could still use the previous zone.
    tzset();
}

// A fixed zone in which it is now noon: the tests that read the clock twice then stay
// twelve hours away from a change of day or year.
void setZoneAtNoon()
{
    // The remainder is the UTC time of day in seconds, and the difference to 43200 is the offset
    // that moves it to noon. At 01:30:15 UTC it is 5415, so east is 37785, or 10:29:45 ahead of
    // UTC.
    const long east = 43200 - static_cast<long>(time(nullptr) % 86400);
    const long size = std::labs(east);
    char zone[32];
    // The sign is turned round because POSIX counts westward: 37785 seconds east becomes
    // QST-10:29:45. The size is split from its absolute value, so the minutes and seconds do not
    // carry a sign of their own.
    std::snprintf(zone, sizeof zone, "QST%c%02ld:%02ld:%02ld", east >= 0 ? '-' : '+', size / 3600, size / 60 % 60,
                  size % 60);
    setZone(zone);
}

// Every test starts in the plain zone, and TZ is removed afterwards so that a zone chosen in one
// test does not reach the next. A test that needs another zone calls setZone itself.
struct TimeTest : ::testing::Test
{
    void SetUp() override { setZone(kPlainZone); }
    void TearDown() override
    {
        unsetenv("TZ");
        tzset();
    }
};

// Seconds since 1970 of a UTC date and time.
time_t utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    // Zeroing also clears the daylight saving flag and the fields that are not set below.
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    // timegm reads the fields as UTC whatever TZ says, so expected values stay independent of the
    // zone under test. mktime would shift them with each setZone.
    return timegm(&t);
}

// Wrapping both sides in a string makes EXPECT_EQ compare characters; two bare pointers would be
// compared by address. The argument must not be null.
std::basic_string<TChar> t(const TChar* s) { return s; }

// Each text is checked in both directions under the zone of its row. In the first row 23:03:55 UTC
// plus three hours is 02:03:55 on the next day, so weekday and date have to move along with the
// hour.
TEST_F(TimeTest, TimeTextIsTheCtimeFormAndReadsBack)
{
    struct Case { const char* zone; time_t time; const TChar* text; };
    const Case cases[] = {
        {kPlainZone, utc(1980, 1, 1, 23, 3, 55), TEXT("Wed Jan 02 02:03:55 1980")},
        {kPlainZone, utc(2038, 6, 30, 21, 0, 0), TEXT("Thu Jul 01 00:00:00 2038")},   // past 32-bit time
        {kSummerZone, utc(2024, 7, 4, 16, 30, 9), TEXT("Thu Jul 04 12:30:09 2024")},  // daylight saving
        {kSummerZone, utc(2024, 12, 24, 17, 0, 0), TEXT("Tue Dec 24 12:00:00 2024")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        setZone(c.zone);
        const TChar* text = qxTime_getTimeAsString(c.time);
        EXPECT_EQ(t(c.text), t(text));
        // The ctime form is 24 characters long once its closing line break is left off.
        EXPECT_EQ(24u, qxTChar_strlen(text));
        // Reading back has to find out by itself whether daylight saving applies: 12:30:09 in July
        // is four hours behind UTC, 12:00:00 in December five.
        EXPECT_EQ(c.time, qxTime_getFromString(text));
    }
    EXPECT_EQ(0, qxTime_getFromString(nullptr));
}

TEST_F(TimeTest, CurrentTimeTextsReadBackToNow)
{
    // Without this, a run at midnight could give the texts below different dates and fail the
    // comparison of their first 11 characters.
    setZoneAtNoon();
    time_t before = time(nullptr);
    std::basic_string<TChar> text = qxMisc_getAsciiTime();
    std::string textA = qxMisc_getAsciiTimeA();
    std::basic_string<TChar> fromTime = qxTime_getAsString();
    time_t after = time(nullptr);
    ASSERT_EQ(24u, text.size());
    ASSERT_EQ(24u, textA.size());
    time_t read = qxTime_getFromString(text.c_str());
    // The clock moves on during the test, so the value read back is held between two readings
    // instead of being compared with one. Whole seconds are enough because the text holds no
    // fractions.
    EXPECT_GE(read, before);
    EXPECT_LE(read, after);
    // Only weekday, month and day are compared, as in "Wed Jan 02 "; the clock part may differ by
    // a second between the two calls.
    EXPECT_EQ(text.substr(0, 11), fromTime.substr(0, 11));
    EXPECT_EQ(textA[4], static_cast<char>(text[4]));
}

TEST_F(TimeTest, DateStrings)
{
    // The fields run day, month, year like the arguments of the call, while the invalid text
    // prints them as year, month, day. The rows fix the limits: years 1901 and 9999 pass, 1900 and
    // 10000 do not, and a day is not checked against the length of its month.
    struct Case { int day, month, year; const TChar* text; };
    const Case cases[] = {
        {31, 2, 2023, TEXT("31-Feb-2023")},   // not normalised
        {1, 1, 2038, TEXT("01-Jan-2038")},
        {5, 12, 9999, TEXT("05-Dec-9999")},
        {1, 1, 1901, TEXT("01-Jan-1901")},
        {31, 2, 10000, TEXT("<INVALID DATE>: 10000-2-31")},
        {1, 1, 1900, TEXT("<INVALID DATE>: 1900-1-1")},
        {0, 3, 2020, TEXT("<INVALID DATE>: 2020-3-0")},
        {1, 13, 2020, TEXT("<INVALID DATE>: 2020-13-1")},
    };
    for (const Case& c : cases)
    {
        TChar buffer[64] = {};
        // The result is 0 for invalid dates too. A caller can recognise them by the text alone,
        // since only the null buffer below gives QX_ERROR.
        EXPECT_EQ(0, qxTime_buildDateString(buffer, c.day, c.month, c.year));
        EXPECT_EQ(t(c.text), t(buffer));
    }
    EXPECT_EQ(QX_ERROR, qxTime_buildDateString(nullptr, 1, 1, 2000));

    TChar hm[64];
    EXPECT_EQ(0, qxTime_buildHourMinString(hm, 7, 5));
    EXPECT_EQ(t(TEXT("07:05")), t(hm));
    EXPECT_EQ(0, qxTime_buildHourMinString(hm, 23, 59));
    EXPECT_EQ(t(TEXT("23:59")), t(hm));
}

TEST_F(TimeTest, TimeStructTakesOnlyValuesInRange)
{
    struct tm tm;
    // The hour is the one value out of range here; the other fields must still be taken over.
    int hour = 24, minute = 30, day = 15, month = 2, year = 2040;
    EXPECT_EQ(0, qxTime_buildTimeStruct(&tm, &hour, &minute, &day, &month, &year, false));
    EXPECT_EQ(0, tm.tm_hour);          // 24 is not an hour
    EXPECT_EQ(30, tm.tm_min);
    EXPECT_EQ(15, tm.tm_mday);
    // struct tm counts months from 0 and years from 1900, so month 2 becomes 1 and year 2040
    // becomes 140.
    EXPECT_EQ(1, tm.tm_mon);
    EXPECT_EQ(140, tm.tm_year);
    year = 1900;
    setZoneAtNoon();
    // The year 1900 is refused, and with true as last argument the current local year stands in
    // its place. Had 1900 been accepted, tm_year would be 0. Null pointers are allowed for the
    // other fields.
    EXPECT_EQ(0, qxTime_buildTimeStruct(&tm, nullptr, nullptr, nullptr, nullptr, &year, true));
    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    EXPECT_EQ(local.tm_year, tm.tm_year);
    EXPECT_EQ(QX_ERROR, qxTime_buildTimeStruct(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, true));
}

TEST_F(TimeTest, ElapsedTimeWording)
{
    struct Case { double seconds; const TChar* text; };
    // The total is split from the largest unit down: 90061 is 86400 + 3600 + 60 + 1. Units that
    // are zero are left out, and names take an "s" from two on. The rows also fix the decimals:
    // two for 0.5, one for 5.26, none for 42.4 or for the 5.4 seconds left of 3725.4.
    const Case cases[] = {
        {61, TEXT("1 min, 1.0 sec.")},
        {0.5, TEXT("0.50 sec.")},
        {3725.4, TEXT("1 hour, 2 mins, 5 sec.")},
        {1.0, TEXT("1.0 sec.")},
        {5.26, TEXT("5.3 sec.")},
        {42.4, TEXT("42 sec.")},
        {90061, TEXT("1 day, 1 hour, 1 min, 1.0 sec.")},
        {2 * 86400 + 2 * 3600 + 120 + 3.3, TEXT("2 days, 2 hours, 2 mins, 3 sec.")},
    };
    for (const Case& c : cases)
    {
        TChar buffer[128];
        EXPECT_EQ(0, qxTime_formatTimeElapsed(buffer, 128, c.seconds));
        EXPECT_EQ(t(c.text), t(buffer));
    }
    TChar small[10];
    // Ten characters leave room for nine and the terminator, so the text is cut after "1 hour, 2"
    // and does not run past the buffer.
    qxTime_formatTimeElapsed(small, 10, 3725.4);
    EXPECT_EQ(t(TEXT("1 hour, 2")), t(small));
}

TEST_F(TimeTest, MonthsAndMonthNames)
{
    struct Case { const TChar* text; int month; };
    // Three letters decide, in upper or lower case, and what follows them is ignored. Months count
    // from 0 here, so text that is not recognised gives the same 0 as January and a caller cannot
    // tell the two apart.
    const Case cases[] = {{TEXT("december"), 11}, {TEXT("Jan"), 0}, {TEXT("FEBRUARY"), 1}, {TEXT("Sep 1"), 8},
                          {TEXT("xyz"), 0}, {TEXT("De"), 0}, {TEXT(""), 0}, {nullptr, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(c.month, qxTime_getMonthFromString(c.text));

    TChar name[256];
    // Unlike qxTime_getMonthFromString, this call counts months from 1: 2 is February. Month 0
    // falls back to December in the same way as 13 runs on to January.
    EXPECT_EQ(0, qxTime_getMonthName(name, 2));
    EXPECT_EQ(t(TEXT("February")), t(name));
    EXPECT_EQ(0, qxTime_getMonthName(name, 13));   // carried into the next year
    EXPECT_EQ(t(TEXT("January")), t(name));
    EXPECT_EQ(0, qxTime_getMonthName(name, 0));
    EXPECT_EQ(t(TEXT("December")), t(name));
    EXPECT_EQ(QX_ERROR, qxTime_getMonthName(nullptr, 1));

    EXPECT_EQ(0, qxTime_getMonthYearString(name, 2, 2024));
    EXPECT_EQ(t(TEXT("February 2024")), t(name));
    EXPECT_EQ(0, qxTime_getMonthYearString(name, 13, 2038));
    EXPECT_EQ(t(TEXT("January 2039")), t(name));
    // These values cannot be carried into a year that can be represented. The result is still 0
    // and the failure shows in the text only.
    EXPECT_EQ(0, qxTime_getMonthYearString(name, INT_MAX, INT_MAX));
    EXPECT_EQ(t(TEXT("Invalid Date")), t(name));
    EXPECT_EQ(QX_ERROR, qxTime_getMonthYearString(nullptr, 1, 2000));
}

TEST_F(TimeTest, HostTimes)
{
    // Host times are milliseconds held in a double. The fraction of a second is cut off, not
    // rounded: 1500 gives 1.
    EXPECT_EQ(1, qxTime_getFromDouble(1500.0));
    EXPECT_EQ(1000000000, qxTime_getFromDouble(1e12 + 999));
    // 4294967296 * 1000 + 5000 ms is 4294967301 seconds; taking away 2^32 leaves 5. By the same
    // reduction -1 second below becomes 4294967295.
    EXPECT_EQ(5, qxTime_getFromDouble(4294967296.0 * 1000 + 5000));   // reduced to 32 bits
    EXPECT_EQ(4294967295, qxTime_getFromDouble(-1000.0));
    EXPECT_EQ(0, qxTime_getFromDouble(std::nan("")));
    EXPECT_EQ(5000.0, qxTime_getDoubleFromTime(5));
}

TEST_F(TimeTest, RecordConvertsBackAtTheMinuteInStandardTime)
{
    // back differs from time by the dropped seconds and, for a summer time, by the hour: 12:30
    // local in July is read five hours behind UTC instead of four, which gives 17:30.
    struct Case { const char* zone; time_t time; time_t back; };
    const Case cases[] = {
        {kPlainZone, utc(2024, 7, 4, 16, 30, 9), utc(2024, 7, 4, 16, 30, 0)},
        {kPlainZone, utc(2050, 1, 1, 0, 0, 59), utc(2050, 1, 1, 0, 0, 0)},
        {kSummerZone, utc(2024, 12, 24, 17, 5, 30), utc(2024, 12, 24, 17, 5, 0)},
        // a summer time is read back as standard time: one hour later
        {kSummerZone, utc(2024, 7, 4, 16, 30, 9), utc(2024, 7, 4, 17, 30, 0)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.zone);
        setZone(c.zone);
        QXLIB_TIME_AND_DATE record = {};
        qxTime_buildDateAndTimeStructFromTimeT(&record, c.time);
        EXPECT_EQ(c.back, qxTime_getTimeTFromDateAndTimeStruct(&record));
    }
    setZone(kPlainZone);
    QXLIB_TIME_AND_DATE record = {};
    qxTime_buildDateAndTimeStructFromTimeT(&record, utc(2024, 7, 4, 16, 30, 9));
    // The record holds the calendar year and a month counted from 1, not the offsets of struct tm.
    // It does keep the seconds, so they are lost only on the way back.
    EXPECT_EQ(2024, record.iYear);
    EXPECT_EQ(7, record.iMonth);
    EXPECT_EQ(4, record.iDay);
    EXPECT_EQ(19, record.iHour);
    EXPECT_EQ(30, record.iMin);
    EXPECT_EQ(9, record.iSec);
    record.iHour = 24;   // out of range: hour 0
    // 4 July 00:30 at UTC+3 is 3 July 21:30 UTC; the record's 9 seconds are dropped.
    EXPECT_EQ(utc(2024, 7, 3, 21, 30, 0), qxTime_getTimeTFromDateAndTimeStruct(&record));
    EXPECT_EQ(0, qxTime_getTimeTFromDateAndTimeStruct(nullptr));
}

TEST_F(TimeTest, FileListingTimes)
{
    setZone(kSummerZone);
    findfileinfo info = {};
    // The day lies in the low byte, the month in the next and the year from bit 16 up. The time is
    // packed alike, with second, minute and hour.
    info.date = 4u | 7u << 8 | 2024u << 16;
    info.time = 9u | 30u << 8 | 12u << 16;
    // The packed fields are local time with daylight saving applied: 12:30:09 is 16:30:09 UTC in
    // July and 17:30:09 in December.
    EXPECT_EQ(utc(2024, 7, 4, 16, 30, 9), qxTime_getFromFileInfo(&info));
    info.date = 24u | 12u << 8 | 2024u << 16;
    EXPECT_EQ(utc(2024, 12, 24, 17, 30, 9), qxTime_getFromFileInfo(&info));
    time_t now = time(nullptr);
    // Null stands for the current time. The clock is read twice, so one second of difference is
    // allowed.
    EXPECT_LE(std::abs(static_cast<long>(qxTime_getFromFileInfo(nullptr) - now)), 1);
}

TEST_F(TimeTest, PeriodFromSettings)
{
    const double day = utc(2023, 3, 14, 21) * 1000.0;   // 15 March 2023, 00:00 at UTC+3
    const double next = day + 86400000.0;
    const double moment = utc(2023, 3, 15, 7, 20, 30) * 1000.0;   // 10:20:30 local
    // Bounds are milliseconds since 1970. A start of 0 leaves the period open at its beginning,
    // and an end of -1 is this table's mark for "up to now", which the loop checks as a range.
    struct Case { int mode; double start, end; };
    const Case cases[] = {
        {0, 0, day - 1},
        {1, day, next - 1},
        {2, next, -1},
        {3, 0, next - 1},
        {4, day, -1},
        {5, 0, moment - 1000},
        {6, moment + 5000, -1},
        {7, 0, moment},
        {8, day, -1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        // No row expects 7, so a bound that the call fails to write is noticed.
        double start = 7, end = 7;
        double before = time(nullptr) * 1000.0;
        EXPECT_EQ(0, qxTime_getPeriodFromSettings(&start, &end, c.mode, 2023, 3, 15, 10, 20, 30));
        EXPECT_EQ(c.start, start);
        if (c.end >= 0)
            EXPECT_EQ(c.end, end);
        else
        {
            EXPECT_GE(end, before);   // now
            EXPECT_LE(end, time(nullptr) * 1000.0);
        }
    }
    // mode 1 holds the day, both bounds included; mode 0 ends just before it
    double start, end, before0, end0;
    qxTime_getPeriodFromSettings(&start, &end, 1, 2023, 12, 31, 0, 0, 0);
    EXPECT_EQ(utc(2023, 12, 30, 21) * 1000.0, start);
    // The last millisecond of the day is included, hence the 999 after 20:59:59 UTC, which is
    // 23:59:59 local.
    EXPECT_EQ(utc(2023, 12, 31, 20, 59, 59) * 1000.0 + 999, end);
    qxTime_getPeriodFromSettings(&before0, &end0, 0, 2023, 12, 31, 0, 0, 0);
    EXPECT_EQ(start - 1, end0);

    EXPECT_EQ(QX_ERROR, qxTime_getPeriodFromSettings(&start, &end, 9, 2023, 1, 1, 0, 0, 0));
    EXPECT_EQ(QX_ERROR, qxTime_getPeriodFromSettings(&start, &end, -1, 2023, 1, 1, 0, 0, 0));
    start = end = 7;
    EXPECT_EQ(0, qxTime_getPeriodFromSettings(&start, nullptr, 1, 2023, 1, 1, 0, 0, 0));
    // With one bound pointer null nothing is written, not even the other bound, although the
    // result is 0.
    EXPECT_EQ(7, start);
}

// a day in summer time starts at local midnight, as a winter day does: an element changed
// at 00:30 falls inside it
TEST_F(TimeTest, PeriodOfADayInSummerTime)
{
    setZone(kSummerZone);
    // Midnight is given in UTC for each day. On the two change days the clock moves at 02:00, so
    // midnight still has the old offset: UTC-5 on 10 March, UTC-4 on 3 November.
    struct Case { const char* what; int month, day; time_t midnight; } cases[] = {
        {"summer", 7, 15, utc(2024, 7, 15, 4)},     // UTC-4
        {"winter", 1, 15, utc(2024, 1, 15, 5)},     // UTC-5
        {"the day summer time starts", 3, 10, utc(2024, 3, 10, 5)},
        {"the day summer time ends", 11, 3, utc(2024, 11, 3, 4)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        double start = 0, end = 0;
        ASSERT_EQ(0, qxTime_getPeriodFromSettings(&start, &end, 1, 2024, c.month, c.day, 0, 0, 0));
        EXPECT_EQ(c.midnight * 1000.0, start);
        const double halfPastMidnight = (c.midnight + 1800) * 1000.0;
        EXPECT_TRUE(start <= halfPastMidnight && halfPastMidnight <= end);
        // the moment of modes 5 to 7 is read the same way: 00:30 local
        ASSERT_EQ(0, qxTime_getPeriodFromSettings(&start, &end, 7, 2024, c.month, c.day, 0, 30, 0));
        EXPECT_EQ(halfPastMidnight, end);
    }
}

TEST_F(TimeTest, SettingsFromPeriodCarryIntoThePreviousMonth)
{
    // Mode 2 starts at the midnight after the chosen day, so reading it must go one day back: 28
    // February 2023 gives a start of 1 March. In 2024 the same step must land on 29 February.
    // Modes 4 and 8 start on the day itself and are read unchanged.
    struct Case { int mode; int year, month, day; int readYear, readMonth, readDay; };
    const Case cases[] = {
        {2, 2023, 2, 28, 2023, 2, 28},
        {2, 2024, 2, 29, 2024, 2, 29},
        {2, 2023, 12, 31, 2023, 12, 31},
        {2, 2023, 3, 31, 2023, 3, 31},
        {4, 2023, 3, 1, 2023, 3, 1},
        {8, 2038, 1, 19, 2038, 1, 19},
    };
    for (const Case& c : cases)
    {
        // Mode and day are joined in one number for the trace: mode 2 and day 28 show as 228.
        SCOPED_TRACE(c.mode * 100 + c.day);
        double start, end;
        ASSERT_EQ(0, qxTime_getPeriodFromSettings(&start, &end, c.mode, c.year, c.month, c.day, 0, 0, 0));
        // The -1 proves that the hour is really written as 0. Fields that are not wanted may be
        // null, as minute and second are here.
        int year = 0, month = 0, day = 0, hour = -1;
        EXPECT_EQ(0, qxTime_getSettingsFromPeriod(qxTime_getFromDouble(start), qxTime_getFromDouble(end), c.mode,
                                                  &year, &month, &day, &hour, nullptr, nullptr));
        EXPECT_EQ(c.readYear, year);
        EXPECT_EQ(c.readMonth, month);
        EXPECT_EQ(c.readDay, day);
        EXPECT_EQ(0, hour);
    }
    // modes 1 and 3 read the end bound, a day back; 5 and 7 take it as it is
    const time_t endBound = utc(2023, 2, 28, 21);   // 1 March 00:00 local
    int year, month, day, hour, minute, second;
    EXPECT_EQ(0, qxTime_getSettingsFromPeriod(0, endBound, 1, &year, &month, &day, &hour, &minute, &second));
    EXPECT_EQ(2023, year);
    EXPECT_EQ(2, month);
    EXPECT_EQ(28, day);
    // 21:00 UTC on 31 December is local midnight of 1 January 2024, so the step back has to cross
    // the year as well.
    EXPECT_EQ(0, qxTime_getSettingsFromPeriod(0, utc(2023, 12, 31, 21), 3, &year, &month, &day, nullptr, nullptr, nullptr));
    EXPECT_EQ(2023, year);
    EXPECT_EQ(12, month);
    EXPECT_EQ(31, day);
    EXPECT_EQ(0, qxTime_getSettingsFromPeriod(0, utc(2023, 3, 15, 7, 20, 30), 5, &year, &month, &day, &hour, &minute, &second));
    EXPECT_EQ(15, day);
    EXPECT_EQ(10, hour);
    EXPECT_EQ(20, minute);
    EXPECT_EQ(30, second);
    EXPECT_EQ(QX_ERROR, qxTime_getSettingsFromPeriod(0, 0, 9, &year, nullptr, nullptr, nullptr, nullptr, nullptr));
}

} // namespace
