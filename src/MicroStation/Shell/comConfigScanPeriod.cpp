/* The administrator's scan period: its two variables, their validation and the time
   windows that element modification times are tested against. */
#include <algorithm>
#include <cassert>
#include <cstring>
#include <ctime>
#include <utility>
#include "comConfig.h"
#include "errorMsg.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlScan.h"
#include "qxConfig.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "watermarkRead.h"
#include "watermarkUserData.h"

// Reads the scan period from two configuration variables, checks it, and turns its dates into
// start and end times in milliseconds. The single-date variable is read first and the 14-member
// one second, so the latter overrides the former when it is set. A rejected setting shows in the
// cleared flags bActiveDate1 and bActiveDate2. Computing the windows is a separate step: it begins
// with the span from 0 to now and lets the dates in use move the bounds, rewriting a date with the
// moment used.
#define SCANPERIOD_SETTINGS_VAR  TEXT("_QUILLMARSH_SCANPERIOD_SETTINGS")
#define SCANPERIOD_VALUE_VAR     TEXT("_QUILLMARSH_SCANPERIOD_VALUE")
// Must match the indices read from v in readSettingsVariable and the argument numbers shown in
// warnings, which run one ahead: v[3] is argument 4.
#define SCANPERIOD_SETTINGS_COUNT 14
#define SCANPERIOD_LAST_YEAR     2038
#define SCANPERIOD_LAST_MODE     10

#define WATERMARK_SIGNATURE_FLAG 0x08

/*----------------------------------------------------------------------------------
  Validation
----------------------------------------------------------------------------------*/
struct PeriodCheck
{
    const TChar* name;
    int          argument;
    Int32        value;
    int          lowest, highest;
    // False lets values under lowest through: month 0 passes, day 0 fails, and month 13 and day 32
    // both fail.
    bool         lowerBoundTested;
};

static bool failsCheck(const PeriodCheck& check)
{
    return check.value > check.highest || (check.lowerBoundTested && check.value < check.lowest);
}

static void showCheckFailure(const PeriodCheck& check)
{
    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                         TEXT("WARNING: The current %s specified by the administrator in the configuration variable "
                              "'%s' (argument %d) is set to %d, which is not valid. The valid range for this "
                              "variable is from %d to %d.\n\nThe scan period will be disabled until this setting is "
                              "corrected."),
                         check.name, SCANPERIOD_SETTINGS_VAR, check.argument, check.value, check.lowest,
                         check.highest);
}

/* the first failing check, shown; false when one failed */
static bool passesChecks(const PeriodCheck* checks, size_t count)
{
    // Stopping at the first failure keeps it to one warning box per group.
    for (size_t i = 0; i < count; ++i)
        if (failsCheck(checks[i]))
        {
            showCheckFailure(checks[i]);
            return false;
        }
    return true;
}

// Returns QX_SUCCESS when both dates are in use and valid. A valid first date on its own stays
// active but still gives QX_ERROR, so the flags in period, not the return value, tell which dates
// apply.
int comConfig_validateScanPeriodSettings(DICTIONARY_SETTINGS_PERIOD* period, DgnModelRefP /*model*/, int /*flag*/)
{
    if (!period || !period->bActiveDate1)
        return QX_ERROR;
    /* month and year were only ever tested against their upper bound */
    const PeriodCheck first[] = {
        {TEXT("Scan Period Segment"), 2, period->iSegment1, 0, 1, false},
        {TEXT("Scan Period Mode"), 3, period->iMode1, 0, SCANPERIOD_LAST_MODE, false},
        {TEXT("Scan Period Day"), 4, period->date1.iDay, 1, 31, true},
        {TEXT("Scan Period Month"), 5, period->date1.iMonth, 1, 12, false},
        {TEXT("Scan Period Year"), 6, period->date1.iYear, 1970, SCANPERIOD_LAST_YEAR, false},
    };
    if (!passesChecks(first, sizeof first / sizeof first[0]))
    {
        // The second date qualifies the first, so it does not stay active without it.
        period->bActiveDate1 = period->bActiveDate2 = false;
        return QX_ERROR;
    }
    if (!period->bActiveDate2)
        return QX_ERROR;
    const PeriodCheck second[] = {
        {TEXT("Scan Period Operator"), 8, period->iOperator, 0, 2, false},
        {TEXT("Scan Period Segment"), 9, period->iSegment2, 0, 1, false},
        {TEXT("Scan Period Mode"), 10, period->iMode2, 0, SCANPERIOD_LAST_MODE, false},
        {TEXT("Scan Period Day"), 11, period->date2.iDay, 1, 31, true},
        {TEXT("Scan Period Month"), 12, period->date2.iMonth, 1, 12, false},
        {TEXT("Scan Period Year"), 13, period->date2.iYear, 1970, SCANPERIOD_LAST_YEAR, false},
        {TEXT("Scan Period 'Or' Selector"), 14, period->iOrSelector, 0, 1, false},
    };
    if (!passesChecks(second, sizeof second / sizeof second[0]))
    {
        // The first date has passed by now and stays active.
        period->bActiveDate2 = false;
        return QX_ERROR;
    }
    period->bActiveDate2 = true;
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Time windows
----------------------------------------------------------------------------------*/
static void setDateFromTime(DICTIONARY_SETTINGS_DATE* date, time_t moment)
{
    QXLIB_TIME_AND_DATE local;
    qxTime_buildDateAndTimeStructFromTimeT(&local, moment);
    date->iSec = local.iSec;
    date->iMin = local.iMin;
    date->iHour = local.iHour;
    date->iDay = local.iDay;
    date->iMonth = local.iMonth;
    date->iYear = local.iYear;
}

/* host time of the model's first control (non-graphic) element; false when it has none */
static bool firstControlElementTime(double* modified, DgnModelRefP model)
{
    ScanCriteriaP criteria = mdlScanCriteria_create();
    if (!criteria)
        return false;
    bool found = false;
    MSElement el;
    if (mdlScanCriteria_setModel(criteria, model) == SUCCESS)
    {
        // Asks for file positions, one per scan call, which are then read back as elements.
        mdlScanCriteria_setReturnType(criteria, MSSCANCRIT_RETURN_FILEPOS, 1, false);
        for (;;)
        {
            UInt32 pos = 0, at = 0;
            int got = 1;
            int st = mdlScanCriteria_scan(criteria, &pos, &got, &at);
            if (got > 0 && mdlElement_read(&el, model, pos) == SUCCESS && !(el.ehdr.flags & ELMHDR_GRAPHIC))
            {
                *modified = el.ehdr.lastModified;
                found = true;
                break;
            }
            // BUFF_FULL means the one-entry buffer filled up and the scan can go on; other codes
            // end it.
            if (st != BUFF_FULL)
                break;
        }
    }
    mdlScanCriteria_free(criteria);
    return found;
}

/* The moment a watermark mode (3 to 10) refers to, in full milliseconds; false when no
   watermark qualifies. Ties keep the first watermark found. */
static bool watermarkMoment(double* moment, DgnModelRefP model, int mode)
{
    bool signatures = mode >= 7;
    // Modes 3 to 6 cover watermarks without the signature flag and 7 to 10 those with it, in the
    // same order: mode 8 gives (8 - 3) % 4 = 1, the latest placed signature.
    int kind = (mode - 3) % 4;   /* 0 earliest placed, 1 latest placed, 2 earliest invalidated, 3 latest */
    bool invalidation = kind >= 2, latest = kind % 2 == 1;
    WATERMARK_INFO* records = nullptr;
    int count = 0;
    watermarkRead_array(&records, &count, model, 0);
    bool found = false;
    for (int i = 0; i < count; ++i)
    {
        const WATERMARK_INFO& wm = records[i];
        // The masked bit is reduced to a bool first; compared as 8 against true it would never
        // match.
        if (((wm.optionWord & WATERMARK_SIGNATURE_FLAG) != 0) != signatures)
            continue;
        // A set that is still valid has no invalidation to date.
        if (invalidation && watermarkInfo_isSetValid(&wm))
            continue;
        double at = qxTime_getDoubleFromTime(static_cast<time_t>(invalidation ? wm.invalidationTime
                                                                              : wm.certificationTime));
        if (!found || (latest ? at > *moment : at < *moment))
            *moment = at;
        found = true;
    }
    watermarkRead_freeArray(records, count);
    return found;
}

/* The window of one date; the date is rewritten with the moment used. */
static void dateWindow(double* start, double* end, DgnModelRefP model, int segment, int mode,
                       DICTIONARY_SETTINGS_DATE* date)
{
    double moment = 0;
    switch (mode)
    {
    // Segment 0 works from the day's midnight, the other segment from 23:59:59.
    case 0:
        date->iHour = date->iMin = date->iSec = 0;
        if (segment == 0)
            qxTime_getPeriodFromSettings(start, end, 0, date->iYear, date->iMonth, date->iDay, 0, 0, 0);
        else
        {
            date->iHour = 23;
            date->iMin = date->iSec = 59;
            qxTime_getPeriodFromSettings(start, end, 2, date->iYear, date->iMonth, date->iDay, 0, 0, 0);
        }
        return;
    case 2:
    {
        // The day stored in date is replaced by today before its time is cleared.
        setDateFromTime(date, time(nullptr));
        date->iHour = date->iMin = date->iSec = 0;
        qxTime_getPeriodFromSettings(start, end, segment == 0 ? 0 : 4, date->iYear, date->iMonth, date->iDay, 0, 0,
                                     0);
        return;
    }
    case 1:
        // Without a control element, start and end keep what the caller set, the span from 0 to
        // now, and date is left alone.
        if (!firstControlElementTime(&moment, model))
            return;
        break;
    default:
        if (mode < 3 || mode > SCANPERIOD_LAST_MODE || !watermarkMoment(&moment, model, mode))
            return;
        break;
    }
    setDateFromTime(date, qxTime_getFromDouble(moment));
    // The bounds leave a gap round the moment itself: for 100000 the window ends at 99000 in
    // segment 0, or starts at 105000 otherwise. The opposite bound keeps the caller's value.
    if (segment == 0)
        *end = moment - 1000.0;
    else
        *start = moment + 5000.0;
}

int comConfig_getScanPeriodTimes(double* start1, double* end1, double* start2, double* end2, DgnModelRefP model,
                                 int segment1, int segment2, int mode1, int mode2, int op, int /*orSelector*/,
                                 DICTIONARY_SETTINGS_DATE* date1, DICTIONARY_SETTINGS_DATE* date2,
                                 bool secondInUse, bool* joined)
{
    assert(start1 && end1 && start2 && end2 && date1 && date2 && joined);
    // One clock reading serves both windows, so ends that no date moves agree exactly.
    double now = qxTime_getDoubleFromTime(time(nullptr));
    *start1 = *start2 = 0;
    *end1 = *end2 = now;
    *joined = false;

    dateWindow(start1, end1, model, segment1, mode1, date1);
    if (secondInUse)
        dateWindow(start2, end2, model, segment2, mode2, date2);

    // The two bounds can arrive in reverse order, and the swap restores start <= end before the
    // join below.
    if (*start1 > *end1)
        std::swap(*start1, *end1);
    if (secondInUse && *end2 != 0 && *start2 > *end2)
        std::swap(*start2, *end2);
    // The joined period runs from start1 to end2: 1000-4000 and 6000-9000 become 1000-9000. With
    // the second date unused, end2 is still now.
    if (op == 2)
    {
        *joined = true;
        *end1 = *end2;
    }
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  The two variables
----------------------------------------------------------------------------------*/
static void showSettingsCount(int count)
{
    errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                         TEXT("WARNING: The value of configuration variable '%s' is meant to consist of %d integer "
                              "values, but %d were supplied.\n\nThe scan period will be disabled until this setting "
                              "is corrected."),
                         SCANPERIOD_SETTINGS_VAR, SCANPERIOD_SETTINGS_COUNT, count);
}

static bool isBlank(TChar c) { return c == TEXT(' ') || c == TEXT('\t'); }

/* One ","-separated member: an optional sign and digits with blanks around it. */
static bool readMember(const TChar** cursor, int* value)
{
    // The cursor is moved on success alone: " -12 ,5" gives -12 and leaves it on the comma.
    const TChar* p = *cursor;
    while (isBlank(*p))
        ++p;
    bool negative = *p == TEXT('-');
    if (*p == TEXT('-') || *p == TEXT('+'))
        ++p;
    // At least one digit is required, so an empty member as in "1,,2" fails.
    if (*p < TEXT('0') || *p > TEXT('9'))
        return false;
    long long n = 0;
    while (*p >= TEXT('0') && *p <= TEXT('9'))
    {
        // Once n reaches 0x7FFFFFFF further digits are skipped without being added, so the 64-bit
        // n cannot overflow; "21474836479" ends as 2147483647.
        if (n < 0x7FFFFFFFLL)
            n = n * 10 + (*p - TEXT('0'));
        ++p;
    }
    while (isBlank(*p))
        ++p;
    // Rejects leftovers such as those in "1.5" or "12 3".
    if (*p != TEXT(',') && *p != 0)
        return false;
    *value = static_cast<int>(negative ? -std::min(n, 0x80000000LL) : std::min(n, 0x7FFFFFFFLL));
    *cursor = p;
    return true;
}

/* At most 14 members into values; false when a member is not an integer. */
static bool readIntegerList(const TChar* text, int* values, int* count)
{
    *count = 0;
    const TChar* p = text;
    while (*count < SCANPERIOD_SETTINGS_COUNT)
    {
        // A trailing comma after fewer than 14 members fails here, because the next member is
        // empty.
        if (!readMember(&p, &values[*count]))
            return false;
        ++*count;
        if (*p == 0)
            break;
        ++p;   /* the comma */
    }
    return true;
}

static void readSettingsVariable(DICTIONARY_SETTINGS_PERIOD* period)
{
    TChar text[512] = {};
    if (qxConfig_getStringExt(SCANPERIOD_SETTINGS_VAR, text, 511, TEXT("\"")) != QX_SUCCESS || !text[0])
        return;
    // Cleared before parsing, so a variable that is set but malformed leaves the period off,
    // including what the other variable switched on.
    period->bActiveDate1 = period->bActiveDate2 = false;
    int v[SCANPERIOD_SETTINGS_COUNT] = {};
    int count = 0;
    if (!readIntegerList(text, v, &count))
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                             TEXT("WARNING: The current scan period variable '%s' has not been defined correctly. It "
                                  "is currently set to: '%s'."),
                             SCANPERIOD_SETTINGS_VAR, text);
        return;
    }
    // A shorter list cannot be mapped to the fields, whose places are fixed.
    if (count != SCANPERIOD_SETTINGS_COUNT)
    {
        showSettingsCount(count);
        return;
    }
    period->bActiveDate1 = v[0] != 0;
    period->iSegment1 = v[1];
    period->iMode1 = v[2];
    period->date1.iDay = v[3];
    period->date1.iMonth = v[4];
    period->date1.iYear = v[5];
    period->bActiveDate2 = v[6] != 0;
    period->iOperator = v[7];
    period->iSegment2 = v[8];
    period->iMode2 = v[9];
    period->date2.iDay = v[10];
    period->date2.iMonth = v[11];
    period->date2.iYear = v[12];
    period->iOrSelector = v[13];
    // The result is dropped because the check clears the flags itself.
    comConfig_validateScanPeriodSettings(period, nullptr, 0);
}

static void readValueVariable(DICTIONARY_SETTINGS_PERIOD* period)
{
    TChar text[256] = {};
    if (qxConfig_getStringExt(SCANPERIOD_VALUE_VAR, text, 255, TEXT("\"")) != QX_SUCCESS || !text[0])
        return;
    period->bActiveDate1 = period->bActiveDate2 = false;
    unsigned mode = 0, day = 0, month = 0, year = 0;
    // A text with fewer than four numbers leaves both dates off without a warning. %u turns "-1"
    // into a very large number, which the upper limits below then reject for day, month and year.
    if (qxTChar_sscanf(text, TEXT("%u, %u, %u, %u"), &mode, &day, &month, &year) < 4)
        return;
    // Stored before the range test; a rejected date stays in the fields with its flag off.
    period->date1.iDay = static_cast<Int32>(day);
    period->date1.iMonth = static_cast<Int32>(month);
    period->date1.iYear = static_cast<Int32>(year);
    if (year > SCANPERIOD_LAST_YEAR || month > 12 || day > 31)
    {
        errorMsg_logMessageV(-119, MSGBOX_ICON_WARNING, false,
                             TEXT("WARNING: The current scan period specified by the administrator is not valid. The "
                                  "current date is set to:\n%d/%d/%d (DD/MM/YYYY)\n\nThe scan date will be disabled "
                                  "until a correct date is entered."),
                             static_cast<int>(day), static_cast<int>(month), static_cast<int>(year));
        return;
    }
    period->bActiveDate1 = true;
    /* the legacy single value stood for a fixed day or the model's own control time */
    switch (mode)
    {
    case 0: period->iSegment1 = 0; period->iMode1 = 0; break;
    // The second segment and mode are preset too, though bActiveDate2 remains false.
    case 1:
        period->iSegment1 = 1;
        period->iMode1 = 0;
        period->iSegment2 = 0;
        period->iMode2 = 0;
        break;
    case 2: period->iSegment1 = 1; period->iMode1 = 0; break;
    // 5 to 8 refer to the control element's time: with "5, 1, 1, 2020" the window ends one second
    // before that time, and dateWindow then replaces the given day by it, provided the model has
    // such an element.
    case 5:
    case 7: period->iSegment1 = 0; period->iMode1 = 1; break;
    case 6:
    case 8: period->iSegment1 = 1; period->iMode1 = 1; break;
    // Other numbers keep the segment and mode that period already held, with the first date
    // active.
    default: break;
    }
}

int comConfig_readScanPeriodVariables(DICTIONARY_SETTINGS* settings)
{
    if (!settings)
        return QX_ERROR;
    DICTIONARY_SETTINGS_PERIOD* period = &settings->dialog.conform.period;
    // The order matters: the 14-member variable, when set, clears both flags before filling them,
    // and so replaces this result.
    readValueVariable(period);
    readSettingsVariable(period);
    return QX_SUCCESS;
}
