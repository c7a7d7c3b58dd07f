/* Date and time over the C runtime's local time. */
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>
#include "qxStringCat.h"
#include "qxStringMatch.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "winCrt.h"

#define TIME_TEXT_SIZE 40   /* a ctime text, with room for years past 9999 */

// The index is tm_mon, so January is 0. qxTime_getMonthFromString returns the index of the name it
// finds, so the order of the entries matters.
static const TChar* const kMonths[12] = {TEXT("Jan"), TEXT("Feb"), TEXT("Mar"), TEXT("Apr"), TEXT("May"), TEXT("Jun"),
                                         TEXT("Jul"), TEXT("Aug"), TEXT("Sep"), TEXT("Oct"), TEXT("Nov"), TEXT("Dec")};

/* Formats with the "C" locale's names whatever the process locale is; an ASCII format.
   Empty and false when the text does not fit. */
template <class C> static bool formatTime(C* out, size_t size, const char* format, const struct tm* t)
{
    // put_time wants its pattern in the stream's own character type, so the ASCII format is copied
    // across one character at a time. The loop stops at 31 characters to keep a place for the
    // terminator; a longer format would be cut there.
    C ownFormat[32];
    size_t n = 0;
    for (; format[n] && n + 1 < sizeof ownFormat / sizeof *ownFormat; ++n)
        ownFormat[n] = static_cast<C>(format[n]);
    ownFormat[n] = 0;
    std::basic_ostringstream<C> s;
    s.imbue(std::locale::classic());
    s << std::put_time(t, ownFormat);
    std::basic_string<C> text = s.str();
    // A text of exactly size characters is refused too, because the terminator needs a place: a
    // buffer of 40 takes at most 39.
    if (s.fail() || text.size() >= size)
    {
        out[0] = 0;
        return false;
    }
    std::char_traits<C>::copy(out, text.c_str(), text.size() + 1);
    return true;
}

/* The ctime form of a local time without its line feed ("Wed Jan 02 02:03:55 1980");
   empty when the time has no local form. */
template <class C> static C* timeText(C (&out)[TIME_TEXT_SIZE], time_t time)
{
    struct tm t;
    // Emptied first, so that a time localtime_s refuses does not leave the text of an earlier call
    // in the static buffer.
    out[0] = 0;
    if (localtime_s(&t, &time) == 0)
        formatTime(out, TIME_TEXT_SIZE, "%a %b %d %H:%M:%S %Y", &t);
    return out;
}

TChar* qxMisc_getAsciiTime(void)
{
    static TChar text[TIME_TEXT_SIZE];
    return timeText(text, time(nullptr));
}

char* qxMisc_getAsciiTimeA(void)
{
    static char text[TIME_TEXT_SIZE];
    return timeText(text, time(nullptr));
}

TChar* qxTime_getTimeAsString(time_t time)
{
    static TChar text[TIME_TEXT_SIZE];
    return timeText(text, time);
}

TChar* qxTime_getAsString(void)
{
    return qxTime_getTimeAsString(time(nullptr));
}

/*----------------------------------------------------------------------------------
  Dates from numbers
----------------------------------------------------------------------------------*/
static bool hourValid(int hour) { return hour >= 0 && hour <= 23; }
static bool minuteValid(int minute) { return minute >= 0 && minute <= 59; }
// The length of the month is not considered: day 31 passes for February as well.
static bool dayValid(int day) { return day >= 1 && day <= 31; }
static bool monthValid(int month) { return month >= 1 && month <= 12; }
/* 64-bit time reaches well past the four-digit years the texts are written for */
static bool yearValid(int year) { return year >= 1901 && year <= 9999; }

// Seconds have no parameter: they stay 0 or, with startFromNow, those of the present moment. A
// value out of range is skipped without an error, so the starting field remains. From the zeroed
// start a skipped day stays 0, which mktime takes as the last day of the month before.
int qxTime_buildTimeStruct(struct tm* time, const int* hour, const int* minute, const int* day, const int* month,
                           const int* year, bool startFromNow)
{
    if (!time)
        return QX_ERROR;
    *time = {};
    if (startFromNow)
    {
        time_t now = ::time(nullptr);
        localtime_s(time, &now);
    }
    if (hour && hourValid(*hour))
        time->tm_hour = *hour;
    if (minute && minuteValid(*minute))
        time->tm_min = *minute;
    if (day && dayValid(*day))
        time->tm_mday = *day;
    // struct tm counts months from 0 and years from 1900: month 12 is stored as 11, year 1980 as
    // 80.
    if (month && monthValid(*month))
        time->tm_mon = *month - 1;
    if (year && yearValid(*year))
        time->tm_year = *year - 1900;
    return QX_SUCCESS;
}

int qxTime_buildDateString(TChar* buffer, int day, int month, int year)
{
    if (!buffer)
        return QX_ERROR;
    if (!dayValid(day) || !monthValid(month) || !yearValid(year))
    {
        // The longest result is 51 characters (16 of prefix, three numbers of up to 11, two
        // dashes), so it fits. The caller still gets QX_SUCCESS; only the text tells that the date
        // was refused.
        qxTChar_snprintf(buffer, 63, TEXT("<INVALID DATE>: %d-%d-%d"), year, month, day);
        return QX_SUCCESS;
    }
    /* formatted as given: 31 February stays 31-Feb */
    struct tm t = {};
    t.tm_mday = day;
    t.tm_mon = month - 1;
    t.tm_year = year - 1900;
    formatTime(buffer, 64, "%d-%b-%Y", &t);
    return QX_SUCCESS;
}

int qxTime_buildHourMinString(TChar* buffer, int hour, int minute)
{
    if (!buffer)
        return QX_ERROR;
    struct tm t;
    // An hour or minute out of range keeps the present one: at 14:05, hour 25 with minute 30 gives
    // "14:30".
    qxTime_buildTimeStruct(&t, &hour, &minute, nullptr, nullptr, nullptr, true);
    formatTime(buffer, 64, "%H:%M", &t);
    return QX_SUCCESS;
}

void qxTime_buildDateAndTimeStructFromTimeT(QXLIB_TIME_AND_DATE* record, time_t time)
{
    struct tm t;
    // When the time has no local form the record keeps its old contents, and the caller is not
    // told.
    if (!record || localtime_s(&t, &time) != 0)
        return;
    record->iSec = t.tm_sec;
    record->iMin = t.tm_min;
    record->iHour = t.tm_hour;
    record->iDay = t.tm_mday;
    record->iMonth = t.tm_mon + 1;
    record->iYear = t.tm_year + 1900;
}

time_t qxTime_getTimeTFromDateAndTimeStruct(const QXLIB_TIME_AND_DATE* record)
{
    if (!record)
        return 0;
    struct tm t;
    // iSec is not passed on, so a record of 02:03:55 gives the time of 02:03:00.
    qxTime_buildTimeStruct(&t, &record->iHour, &record->iMin, &record->iDay, &record->iMonth, &record->iYear, false);
    // With 0 mktime reads the hour as standard time, even for a summer date. A record filled from
    // a summer time therefore comes back later by the daylight saving shift.
    t.tm_isdst = 0;
    return mktime(&t);
}

double qxTime_getDoubleFromTime(time_t time)
{
    return static_cast<double>(time) * 1000.0;
}

time_t qxTime_getFromDouble(double hostTime)
{
    // Milliseconds are dropped towards zero: 1999 gives 1 second. Infinities and NaN survive the
    // division and are caught by the next test, before a conversion to an integer could be
    // undefined.
    double seconds = std::trunc(hostTime / 1000.0);
    if (!std::isfinite(seconds))
        return 0;
    // The remainder by 2 to the 32nd keeps the sign of its operand, so a negative one is moved up
    // into the unsigned range before the cast: -1000 ms becomes -1, then 4294967295. Past the top
    // it wraps: 4294967297 seconds become 1.
    double reduced = std::fmod(seconds, 4294967296.0);
    if (reduced < 0)
        reduced += 4294967296.0;
    return static_cast<time_t>(static_cast<UInt32>(reduced));
}

time_t qxTime_getFromFileInfo(const findfileinfo* info)
{
    if (!info)
        return time(nullptr);
    // Both numbers are packed by bytes, the smallest unit lowest. A time of 0x00020337 is
    // 02:03:55; a date of 0x07BC0102 is year 1980 (0x7BC), month 1, day 2.
    struct tm t = {};
    t.tm_sec = static_cast<int>(info->time & 0xFF);
    t.tm_min = static_cast<int>((info->time >> 8) & 0xFF);
    t.tm_hour = static_cast<int>((info->time >> 16) & 0xFF);
    t.tm_mday = static_cast<int>(info->date & 0xFF);
    t.tm_mon = static_cast<int>((info->date >> 8) & 0xFF) - 1;
    t.tm_year = static_cast<int>(info->date >> 16) - 1900;
    /* the host lists local times as they were, so summer times convert back exactly */
    t.tm_isdst = -1;
    return mktime(&t);
}

// Reads by fixed positions, not by searching: in "Wed Jan 02 02:03:55 1980" the month stands at 4,
// the day at 8, the hour at 11, the minute at 14, the second at 17 and the year at 20. The weekday
// is ignored.
time_t qxTime_getFromString(const TChar* text)
{
    if (!text)
        return 0;
    size_t length = qxTChar_strlen(text);
    // The length test keeps a short text from being read past its end; a field that is not there
    // counts as 0. Each number ends at the first character that is not a digit, so no separator
    // has to be cut out.
    auto field = [&](size_t at) { return at < length ? static_cast<int>(qxTChar_atol(text + at)) : 0; };
    time_t now = time(nullptr);
    struct tm t;
    localtime_s(&t, &now);
    t.tm_mon = length > 4 ? qxTime_getMonthFromString(text + 4) : 0;
    t.tm_mday = field(8);
    t.tm_hour = field(11);
    t.tm_min = field(14);
    t.tm_sec = field(17);
    t.tm_year = field(20) - 1900;
    t.tm_isdst = -1;
    return mktime(&t);
}

int qxTime_getMonthFromString(const TChar* text)
{
    if (!text)
        return 0;
    for (int month = 0; month < 12; ++month)
        if (qxStringMatch_cmpPrefixNoCase(text, kMonths[month]) == 0)
            return month;
    // The same result as for January, so a caller cannot tell an unknown name from "Jan".
    return 0;
}

/* The first day of a month, normalised by the C runtime; false when it cannot make a time. */
static bool firstOfMonth(struct tm* t, int month, int year)
{
    // Subtracting in 64 bits keeps a year or month near INT_MIN from overflowing; only the lower
    // bound needs a test, since the values can only shrink.
    long long tmYear = static_cast<long long>(year) - 1900, tmMonth = static_cast<long long>(month) - 1;
    if (tmYear < INT_MIN || tmMonth < INT_MIN)
        return false;
    *t = {};
    t->tm_year = static_cast<int>(tmYear);
    t->tm_mon = static_cast<int>(tmMonth);
    t->tm_mday = 1;
    t->tm_isdst = -1;
    // mktime also returns -1 for the valid second before 1970, so errno decides whether it failed,
    // and it must be cleared first because success does not reset it. The call also normalises the
    // struct in place, which the callers then format: month 13 of 2009 becomes January 2010.
    errno = 0;
    return !(mktime(t) == static_cast<time_t>(-1) && errno != 0);
}

int qxTime_getMonthName(TChar* buffer, int month)
{
    if (!buffer)
        return QX_ERROR;
    struct tm t;
    // The year is not shown, so any fixed one serves; month 13 gives "January".
    if (!firstOfMonth(&t, month, 2009) || !formatTime(buffer, 256, "%B", &t))
    {
        qxTChar_strcpy(buffer, TEXT("Invalid Month"));
        return QX_ERROR;
    }
    return QX_SUCCESS;
}

int qxTime_getMonthYearString(TChar* buffer, int month, int year)
{
    if (!buffer)
        return QX_ERROR;
    struct tm t;
    // Unlike in qxTime_getMonthName, a failure shows only in the text, not in the return value.
    if (!firstOfMonth(&t, month, year) || !formatTime(buffer, 256, "%B %Y", &t))
        qxTChar_strcpy(buffer, TEXT("Invalid Date"));
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Elapsed times
----------------------------------------------------------------------------------*/
#define ELAPSED_PIECE 128

// A count of 0 or less adds nothing. The trailing comma is right because qxTime_formatTimeElapsed
// always puts the seconds last.
static void appendPart(TChar* buffer, size_t size, int count, const TChar* one, const TChar* many)
{
    if (count == 1)
        qxStringCat_sizedV(buffer, size, ELAPSED_PIECE, TEXT("1 %s, "), one);
    else if (count > 1)
        qxStringCat_sizedV(buffer, size, ELAPSED_PIECE, TEXT("%d %s, "), count, many);
}

int qxTime_formatTimeElapsed(TChar* buffer, size_t size, double seconds)
{
    if (!buffer || size == 0)
        return QX_ERROR;
    buffer[0] = 0;
    // Each unit is taken out of what the larger one left. 93784 seconds are 1 day with 7384 left,
    // 2 hours with 184 left, 3 minutes with 4 left: "1 day, 2 hours, 3 mins, 4 sec."
    int days = static_cast<int>(seconds / 86400.0);
    double rest = seconds - days * 86400.0;
    int hours = static_cast<int>(rest / 3600.0);
    rest -= hours * 3600.0;
    int minutes = static_cast<int>(rest / 60.0);
    rest -= minutes * 60.0;
    appendPart(buffer, size, days, TEXT("day"), TEXT("days"));
    appendPart(buffer, size, hours, TEXT("hour"), TEXT("hours"));
    appendPart(buffer, size, minutes, TEXT("min"), TEXT("mins"));
    if (rest == 1.0)
    {
        qxStringCat_sizedV(buffer, size, ELAPSED_PIECE, TEXT("1.0 %s."), TEXT("sec"));
        return QX_SUCCESS;
    }
    const TChar* format = TEXT("%.0lf %s.");
    // Decimals are shown only when seconds stand alone, and fewer as they grow: 2.5 gives "2.50
    // sec.", 7.5 gives "7.5 sec.", 45.2 gives "45 sec."
    if (days == 0 && hours == 0 && minutes == 0)
        format = rest < 3.0 ? TEXT("%.2lf %s.") : rest < 10.0 ? TEXT("%.1lf %s.") : TEXT("%.0lf %s.");
    qxStringCat_sizedV(buffer, size, ELAPSED_PIECE, format, rest, TEXT("sec"));
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Scan periods
----------------------------------------------------------------------------------*/
/* A local date and time; the runtime decides whether summer time is in force then. */
static time_t standardTime(int year, int month, int day, int hour, int minute, int second)
{
    struct tm t = {};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    t.tm_isdst = -1;
    return mktime(&t);
}

int qxTime_getPeriodFromSettings(double* start, double* end, int mode, int year, int month, int day, int hour,
                                 int minute, int second)
{
    if (mode < 0 || mode > 8)
        return QX_ERROR;
    // The mode is judged before the pointers, so null outputs with a valid mode succeed and
    // nothing is written.
    if (!start || !end)
        return QX_SUCCESS;
    double now = qxTime_getDoubleFromTime(time(nullptr));
    double dayStart = qxTime_getDoubleFromTime(standardTime(year, month, day, 0, 0, 0));
    // The next midnight is found through the calendar instead of by adding 24 hours, so days on
    // which the clocks change keep their true length. mktime carries a day past the month's end:
    // 32 January is 1 February.
    double nextDay = qxTime_getDoubleFromTime(standardTime(year, month, day + 1, 0, 0, 0));
    time_t moment = standardTime(year, month, day, hour, minute, second);
    switch (mode)
    {
    case 0: *start = 0; *end = dayStart - 1; break;
    case 1: *start = dayStart; *end = nextDay - 1; break;
    case 2: *start = nextDay; *end = now; break;
    case 3: *start = 0; *end = nextDay - 1; break;
    case 4:
    case 8: *start = dayStart; *end = now; break;
    // The offsets of modes 5 and 6 are applied to whole seconds before the conversion, while the 1
    // taken off in modes 0, 1 and 3 is a millisecond.
    case 5: *start = 0; *end = qxTime_getDoubleFromTime(moment - 1); break;
    case 6: *start = qxTime_getDoubleFromTime(moment + 5); *end = now; break;
    case 7: *start = 0; *end = qxTime_getDoubleFromTime(moment); break;
    }
    return QX_SUCCESS;
}

// The month must be 1 to 12, as it indexes the table. 2000 and 2024 are leap years, 1900 is not.
static int daysInMonth(int year, int month)
{
    static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

int qxTime_getSettingsFromPeriod(time_t start, time_t end, int mode, int* year, int* month, int* day, int* hour,
                                 int* minute, int* second)
{
    if (mode < 0 || mode > 8)
        return QX_ERROR;
    // Indexed by mode: true where the date is read from the end of the period, because the start
    // is a fixed 0 or, in mode 1, the end is the bound used. The others end at the present, so
    // their start carries the date.
    static const bool kFromEnd[9] = {true, true, false, true, false, true, false, true, false};
    time_t from = kFromEnd[mode] ? end : start;
    struct tm t;
    if (localtime_s(&t, &from) != 0)
        return QX_ERROR;
    int y = t.tm_year + 1900, m = t.tm_mon + 1, d = t.tm_mday;
    /* modes 1 to 3 keep the bound after the day they were made for */
    if (mode >= 1 && mode <= 3 && --d < 1)
    {
        // The step back left the month: a mode 2 start on 1 March 2024 gives day 0, then February,
        // then day 29. From 1 January it goes on to 31 December of the year before. The time of
        // day is not changed.
        if (--m < 1)
        {
            m = 12;
            --y;
        }
        d = daysInMonth(y, m);
    }
    if (year)
        *year = y;
    if (month)
        *month = m;
    if (day)
        *day = d;
    if (hour)
        *hour = t.tm_hour;
    if (minute)
        *minute = t.tm_min;
    if (second)
        *second = t.tm_sec;
    return QX_SUCCESS;
}
