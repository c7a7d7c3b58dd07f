/* Date and time over the C runtime's local time (64-bit time_t): time texts, dates built
   from numbers, the date-and-time record, elapsed-time wording, file-listing times and
   the millisecond windows of scan periods. Month names are those of the "C" locale. */
#pragma once
#include <cstddef>
#include <ctime>
#include "mdlFile.h"
#include "qxTypes.h"

/* A broken-down local date and time: month 1 to 12, full year. */
typedef struct QXLIB_TIME_AND_DATE
{
    Int32 iSec;
    Int32 iMin;
    Int32 iHour;
    Int32 iDay;
    Int32 iMonth;
    Int32 iYear;
} QXLIB_TIME_AND_DATE;

/* The time text: "Wed Jan 02 02:03:55 1980" (ctime without its line feed). Each function
   returns its own static buffer, which its next call overwrites; qxTime_getAsString
   returns that of qxTime_getTimeAsString. */
TChar*  qxMisc_getAsciiTime(void);
char*   qxMisc_getAsciiTimeA(void);
TChar*  qxTime_getAsString(void);
TChar*  qxTime_getTimeAsString(time_t time);

/* The record starts as now (startFromNow) or all zero; each given value in range
   (hour 0-23, minute 0-59, day 1-31, month 1-12, year 1901-9999) replaces its field. */
int     qxTime_buildTimeStruct(struct tm* time, const int* hour, const int* minute, const int* day,
                               const int* month, const int* year, bool startFromNow);
/* buffer: 64 characters. "%d-%b-%Y", or "<INVALID DATE>: year-month-day". */
int     qxTime_buildDateString(TChar* buffer, int day, int month, int year);
/* buffer: 64 characters. "%H:%M" of today at that hour and minute. */
int     qxTime_buildHourMinString(TChar* buffer, int hour, int minute);
void    qxTime_buildDateAndTimeStructFromTimeT(QXLIB_TIME_AND_DATE* record, time_t time);
/* Local time with daylight saving off, at the minute; fields out of range count as 0. */
time_t  qxTime_getTimeTFromDateAndTimeStruct(const QXLIB_TIME_AND_DATE* record);
/* Host times are milliseconds since 1970. */
double  qxTime_getDoubleFromTime(time_t time);
/* Whole seconds, reduced to an unsigned 32-bit number. */
time_t  qxTime_getFromDouble(double hostTime);
/* The entry's local date and time (daylight saving as it was then); now for null. */
time_t  qxTime_getFromFileInfo(const findfileinfo* info);
/* Reads the time text back; 0 for null. */
time_t  qxTime_getFromString(const TChar* text);
/* 0 to 11 for a text starting with a month abbreviation in any case; else 0. */
int     qxTime_getMonthFromString(const TChar* text);
/* buffer: 256 characters. A month outside 1-12 carries into the year. */
int     qxTime_getMonthName(TChar* buffer, int month);
int     qxTime_getMonthYearString(TChar* buffer, int month, int year);
int     qxTime_formatTimeElapsed(TChar* buffer, size_t size, double seconds);

/* Scan periods: mode 0 to 8 and a date (and time for modes 5 to 7) as milliseconds
   since 1970, the date read as local time with daylight saving off:
   0 [0, day - 1 ms], 1 [day, next day - 1 ms], 2 [next day, now], 3 [0, next day - 1 ms],
   4 [day, now], 5 [0, moment - 1 s], 6 [moment + 5 s, now], 7 [0, moment], 8 [day, now]. */
int     qxTime_getPeriodFromSettings(double* start, double* end, int mode, int year, int month, int day,
                                     int hour, int minute, int second);
/* The date and time of the bound the mode was made from; outputs may be null. */
int     qxTime_getSettingsFromPeriod(time_t start, time_t end, int mode, int* year, int* month, int* day,
                                     int* hour, int* minute, int* second);
