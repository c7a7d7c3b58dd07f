// The administrator's scan period: its two variables with their warnings, the validation,
// and the time windows of the dates.
#include <ctime>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>
#include "comConfig.h"
#include "host/testing.h"
#include "host/testingDgn.h"
#include "msConfiguration.h"
#include "wmread/wmreadFixture.h"

namespace scanperiodtest {

// Builds the text a test expects when one value of the settings variable is out of range. The
// argument is the value's place in the list counted from 1, so 2039 in "1,0,0,10,3,2039,..." is
// argument 6. The tests compare the whole string, so a change of the wording in the reader has to
// be made here too.
std::wstring rangeWarning(const wchar_t* name, int argument, int value, int lowest, int highest)
{
    wchar_t text[512];
    std::swprintf(text, 512,
                  L"WARNING: The current %ls specified by the administrator in the configuration variable "
                  L"'_QUILLMARSH_SCANPERIOD_SETTINGS' (argument %d) is set to %d, which is not valid. The valid range "
                  L"for this variable is from %d to %d.\n\nThe scan period will be disabled until this setting is "
                  L"corrected.",
                  name, argument, value, lowest, highest);
    return text;
}

/* milliseconds of a local day's start with daylight saving off */
double dayStart(int year, int month, int day)
{
    struct tm t = {};
    // struct tm counts years from 1900 and months from 0, so 10 March 2020 goes in as 120, 2 and
    // 10.
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    // Zero makes mktime read the fields as standard time even on a summer date, where the result
    // then falls one hour after midnight on the wall clock.
    t.tm_isdst = 0;
    return double(mktime(&t)) * 1000.0;
}

// Whole seconds only, so the value is at or a little behind the real clock. Taken before a call,
// it is a lower bound for a window end that the call sets to the present.
double nowMs() { return double(time(nullptr)) * 1000.0; }

/* The settings record's period, preset so that what a read leaves alone shows. */
struct ScanPeriod : ::testing::Test
{
    static constexpr const wchar_t* kSettings = L"_QUILLMARSH_SCANPERIOD_SETTINGS";
    static constexpr const wchar_t* kValue = L"_QUILLMARSH_SCANPERIOD_VALUE";
    DICTIONARY_SETTINGS saved;

    void SetUp() override
    {
        // The read writes into the global settings, so the whole record is copied here and put
        // back in TearDown; otherwise one test's period would leak into the next.
        saved = gSettings;
        gSettings.graphicsMode = true;
        reset();
    }
    /* a fresh case: no variables, no boxes, the preset period */
    void reset()
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        DICTIONARY_SETTINGS_PERIOD& p = period();
        // The preset must differ from what a read writes. Both dates are on, so a false flag
        // afterwards was switched off by the read, and mode 4 differs from the modes 0 and 1 that
        // the value variable sets.
        p = {};
        p.bActiveDate1 = p.bActiveDate2 = true;
        p.iSegment1 = p.iSegment2 = 1;
        p.iMode1 = p.iMode2 = 4;
    }
    void TearDown() override
    {
        hostTesting::resetCfgVars();
        hostTesting::clearMessageBoxes();
        gSettings = saved;
    }
    // Returns a reference into the live settings, so a test sees what the read wrote without
    // fetching anything again. Copy it where an earlier state is needed.
    static DICTIONARY_SETTINGS_PERIOD& period() { return gSettings.dialog.conform.period; }
    static void define(const wchar_t* name, const wchar_t* value)
    {
        // A fatal assertion leaves only this helper, not the test that called it, and it compiles
        // only in a function that returns void.
        ASSERT_EQ(SUCCESS, hostTesting::defineCfgVar(name, value, CFGVAR_LEVEL_User));
    }
    // Collects the texts of the boxes raised since the last reset, in their order, and checks each
    // box's id on the way. The id check is not fatal, so the list is complete even when one id is
    // wrong.
    static std::vector<std::wstring> shown()
    {
        std::vector<std::wstring> texts;
        for (const auto& box : hostTesting::messageBoxes())
        {
            EXPECT_EQ(-119, box.id);
            texts.push_back(box.text);
        }
        return texts;
    }
};

} // namespace scanperiodtest

using scanperiodtest::ScanPeriod;

// Each case defines the settings variable afresh and checks three results: the one warning or
// none, and whether each date is still active. A fault in the count, in the form or in the first
// date switches both dates off, while a fault from the eighth value on leaves the first date
// working.
TEST_F(ScanPeriod, SettingsVariableWarnings)
{
    struct Case
    {
        const wchar_t* value;
        std::wstring   warning;   // empty: none
        bool           first, second;
    } cases[] = {
        {L"1,0,0,10,3,2020,0,0,0,0,1,1,2020",
         L"WARNING: The value of configuration variable '_QUILLMARSH_SCANPERIOD_SETTINGS' is meant to consist of 14 "
         L"integer values, but 13 were supplied.\n\nThe scan period will be disabled until this setting is corrected.",
         false, false},
        {L"1,0,0,10,3,2039,0,0,0,0,1,1,2020,0",
         scanperiodtest::rangeWarning(L"Scan Period Year", 6, 2039, 1970, 2038), false, false},
        {L"1,0,0,0,3,2020,0,0,0,0,1,1,2020,0", scanperiodtest::rangeWarning(L"Scan Period Day", 4, 0, 1, 31), false,
         false},
        {L"1,2,0,1,3,2020,1,0,0,0,1,1,2020,0", scanperiodtest::rangeWarning(L"Scan Period Segment", 2, 2, 0, 1), false,
         false},
        // only the first failure is told
        {L"1,0,11,1,13,2020,0,0,0,0,1,1,2020,0", scanperiodtest::rangeWarning(L"Scan Period Mode", 3, 11, 0, 10),
         false, false},
        // month and year are tested at their top only
        {L"1,0,0,10,0,1960,0,0,0,0,1,1,2020,0", L"", true, false},
        // a bad second date switches only the second off
        {L"1,0,0,10,3,2020,1,3,0,0,1,1,2020,0", scanperiodtest::rangeWarning(L"Scan Period Operator", 8, 3, 0, 2), true,
         false},
        {L"1,0,0,10,3,2020,1,0,0,0,32,1,2020,0", scanperiodtest::rangeWarning(L"Scan Period Day", 11, 32, 1, 31), true,
         false},
        {L"1,0,0,10,3,2020,1,0,0,0,1,1,2020,2",
         scanperiodtest::rangeWarning(L"Scan Period 'Or' Selector", 14, 2, 0, 1), true, false},
        {L"1,0,0,10,3,2020,1,2,1,3,1,1,2020,1", L"", true, true},
        {L" 1 ,\t0, 0,10,3,2020,0,0,0,0,1,1,2020,0 ", L"", true, false},
        {L"1,0,zero,10,3,2020,0,0,0,0,1,1,2020,0",
         L"WARNING: The current scan period variable '_QUILLMARSH_SCANPERIOD_SETTINGS' has not been defined correctly. "
         L"It is currently set to: '1,0,zero,10,3,2020,0,0,0,0,1,1,2020,0'.",
         false, false},
        {L"0,0,0,10,3,2020,0,0,0,0,1,1,2020,0", L"", false, false},
    };
    for (const Case& c : cases)
    {
        // Without this the flags switched off and the boxes shown by the previous case would still
        // be there and decide this one.
        reset();
        define(kSettings, c.value);
        // The status is 0 even for a refused setting; the refusal shows only in the flags and the
        // message box.
        EXPECT_EQ(0, comConfig_readScanPeriodVariables(&gSettings));
        auto texts = shown();
        // A list of no or one text lets a single comparison catch a missing warning, a wrong one
        // and a surplus one.
        std::vector<std::wstring> expected;
        if (!c.warning.empty())
            expected.push_back(c.warning);
        EXPECT_EQ(expected, texts) << c.value;
        EXPECT_EQ(c.first, period().bActiveDate1) << c.value;
        EXPECT_EQ(c.second, period().bActiveDate2) << c.value;
    }
}

TEST_F(ScanPeriod, SettingsFillTheBlockInOrder)
{
    // The values in order are: first date active, segment, mode, day, month, year; then second
    // date active, operator, segment, mode, day, month, year; then the "or" selector. So 3,4,2005
    // is 3 April 2005, and the operator is the eighth value although it stands before the second
    // date's own segment.
    define(kSettings, L"1,1,2,3,4,2005,1,2,0,10,6,7,2008,1");
    EXPECT_EQ(0, comConfig_readScanPeriodVariables(&gSettings));
    const DICTIONARY_SETTINGS_PERIOD& p = period();
    EXPECT_TRUE(p.bActiveDate1 && p.bActiveDate2);
    EXPECT_EQ(1, p.iSegment1);
    EXPECT_EQ(2, p.iMode1);
    EXPECT_EQ(3, p.date1.iDay);
    EXPECT_EQ(4, p.date1.iMonth);
    EXPECT_EQ(2005, p.date1.iYear);
    EXPECT_EQ(2, p.iOperator);
    EXPECT_EQ(0, p.iSegment2);
    EXPECT_EQ(10, p.iMode2);
    EXPECT_EQ(6, p.date2.iDay);
    EXPECT_EQ(7, p.date2.iMonth);
    EXPECT_EQ(2008, p.date2.iYear);
    EXPECT_EQ(1, p.iOrSelector);
    EXPECT_TRUE(shown().empty());
}

TEST_F(ScanPeriod, ValueVariable)
{
    // The variable holds a code followed by day, month and year. The code sets segment and mode
    // together: 0 gives 0 and 0, 2 gives 1 and 0, 5 gives 0 and 1, 8 gives 1 and 1. Code 1 gives 1
    // and 0 and also clears the second date's pair, and code 3 leaves the preset 1 and 4 alone.
    struct Case
    {
        const wchar_t* value;
        bool           first;
        int            segment1, mode1, segment2, mode2;   // the preset is 1, 4, 1, 4
        bool           warned;
    } cases[] = {
        {L"1, 10, 3, 2020", true, 1, 0, 0, 0, false},
        {L"0, 10, 3, 2020", true, 0, 0, 1, 4, false},
        {L"2, 10, 3, 2020", true, 1, 0, 1, 4, false},
        {L"5, 10, 3, 2020", true, 0, 1, 1, 4, false},
        {L"8, 10, 3, 2020", true, 1, 1, 1, 4, false},
        {L"3, 10, 3, 2020", true, 1, 4, 1, 4, false},
        {L"1, 10, 13, 2020", false, 1, 4, 1, 4, true},
        {L"1, 10, 3", false, 1, 4, 1, 4, false},
    };
    for (const Case& c : cases)
    {
        reset();
        define(kValue, c.value);
        EXPECT_EQ(0, comConfig_readScanPeriodVariables(&gSettings));
        const DICTIONARY_SETTINGS_PERIOD& p = period();
        // A wrong month and a missing number both switch the date off, but only the month brings a
        // warning; "1, 10, 3" is dropped silently.
        EXPECT_EQ(c.first, p.bActiveDate1) << c.value;
        // The preset has the second date on, so in all eight cases, valid or not, the read itself
        // has turned it off.
        EXPECT_FALSE(p.bActiveDate2) << c.value;
        EXPECT_EQ(c.segment1, p.iSegment1) << c.value;
        EXPECT_EQ(c.mode1, p.iMode1) << c.value;
        EXPECT_EQ(c.segment2, p.iSegment2) << c.value;
        EXPECT_EQ(c.mode2, p.iMode2) << c.value;
        auto texts = shown();
        // Only the number of boxes matters here; the wording is compared once at the end of the
        // test.
        EXPECT_EQ(c.warned ? 1u : 0u, texts.size()) << c.value;
    }
    reset();
    // With 10 and 3 as the numbers, a swap of day and month would show: this is 10 March.
    define(kValue, L"1, 10, 3, 2020");
    comConfig_readScanPeriodVariables(&gSettings);
    EXPECT_EQ(10, period().date1.iDay);
    EXPECT_EQ(3, period().date1.iMonth);
    EXPECT_EQ(2020, period().date1.iYear);

    reset();
    // 2039 is one past the highest year the settings variable accepts too. The warning repeats the
    // refused date as it was given, without leading zeros.
    define(kValue, L"1, 10, 3, 2039");
    comConfig_readScanPeriodVariables(&gSettings);
    auto texts = shown();
    // Fatal, because the next check indexes the first text.
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(L"WARNING: The current scan period specified by the administrator is not valid. The current date is "
              L"set to:\n10/3/2039 (DD/MM/YYYY)\n\nThe scan date will be disabled until a correct date is entered.",
              texts[0]);
}

TEST_F(ScanPeriod, UndefinedOrEmptyVariablesChangeNothing)
{
    // A copy and not a reference, since period() returns the very record the read may change.
    DICTIONARY_SETTINGS_PERIOD before = period();
    // The first pass leaves both variables undefined and the second defines them. Nothing is reset
    // in between, so null has to come first. The cast gives both list entries one type, without
    // which the loop's list could not be deduced.
    for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L""})
    {
        if (value)
        {
            define(kValue, value);
            define(kSettings, value);
        }
        EXPECT_EQ(0, comConfig_readScanPeriodVariables(&gSettings));
        EXPECT_TRUE(period().bActiveDate1 == before.bActiveDate1 && period().bActiveDate2 == before.bActiveDate2 &&
                    period().iMode1 == before.iMode1 && period().iSegment2 == before.iSegment2);
    }
    EXPECT_TRUE(shown().empty());
    // Without a settings record the call reports 0x8000 instead of 0.
    EXPECT_EQ(0x8000, comConfig_readScanPeriodVariables(nullptr));
}

TEST_F(ScanPeriod, ValidationNeedsTheFirstDate)
{
    DICTIONARY_SETTINGS_PERIOD p = {};
    // The date's fields start with the three for the time of day, followed by day, month and year,
    // so this is 1 January 2020 for both dates.
    p.date1 = p.date2 = {0, 0, 0, 1, 1, 2020};
    EXPECT_EQ(0x8000, comConfig_validateScanPeriodSettings(&p, nullptr, 0));   // neither in use
    p.bActiveDate1 = true;
    EXPECT_EQ(0x8000, comConfig_validateScanPeriodSettings(&p, nullptr, 0));   // the second not in use
    // The refusal for the unused second date must not switch the first date off.
    EXPECT_TRUE(p.bActiveDate1);
    p.bActiveDate2 = true;
    EXPECT_EQ(0, comConfig_validateScanPeriodSettings(&p, nullptr, 0));
    EXPECT_TRUE(p.bActiveDate1 && p.bActiveDate2);
    EXPECT_TRUE(shown().empty());
    EXPECT_EQ(0x8000, comConfig_validateScanPeriodSettings(nullptr, nullptr, 0));
}

/* ---- the windows ---- */

namespace scanperiodtest {

struct Window
{
    // Zero is a valid start, so the preset is -1: a time the call did not write can be told from a
    // window that begins in 1970.
    double start1 = -1, end1 = -1, start2 = -1, end2 = -1;
    bool   joined = false;
    DICTIONARY_SETTINGS_DATE date1 = {}, date2 = {};
};

// Runs the window calculation and returns all it wrote. The arguments here go date by date, while
// the call takes both segments first and then both modes; keep that in mind when adding one. The
// status is checked here, so every test that uses the helper also expects success.
Window windows(DgnModelRefP model, int segment1, int mode1, DICTIONARY_SETTINGS_DATE date1, bool second = false,
               int segment2 = 0, int mode2 = 0, DICTIONARY_SETTINGS_DATE date2 = {}, int op = 0)
{
    Window w;
    // The call changes the dates it is given, for instance to the last second of the day, so they
    // are stored in the result where the tests can read them.
    w.date1 = date1;
    w.date2 = date2;
    EXPECT_EQ(0, comConfig_getScanPeriodTimes(&w.start1, &w.end1, &w.start2, &w.end2, model, segment1, segment2,
                                              mode1, mode2, op, 0, &w.date1, &w.date2, second, &w.joined));
    return w;
}

/* a watermark cell with the times (seconds since 1970), validity and signature flag */
struct Placed
{
    UInt32 certified;
    // Filled for valid watermarks as well, where the calculation must ignore it.
    UInt32 invalidated;
    bool   valid;
    bool   signature;
};

// Built on the watermark fixture and not on ScanPeriod, so the period preset and the clearing of
// variables and boxes do not apply to these tests.
class PeriodDrawing : public wmtest::Watermarks
{
protected:
    // Adds one cell carrying two linkages, the info record with the placing time and the extra
    // record with the time of invalidation. The chained writes are the byte layout of the records,
    // so their order and widths must stay as they are.
    UInt32 addWatermark(const Placed& w)
    {
        // a version without the digest records, so the info record alone reads
        wmtest::Linkage info(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_INFO, 420);
        info.u32(7).u32(0x1234).u32(w.certified).str("Ann").str("Roads").u16(w.valid ? 1 : 2);
        // The two flag words differ in the single bit 0x0008, which marks a signature.
        info.u16(w.signature ? 0x0689 : 0x0681).u16(1).u32(0).str("PC1").u32(0).u32(0);
        wmtest::Linkage extra(WATERMARK_LINKAGE_ID, WATERMARK_SUBTYPE_EXTRA, 60413);
        extra.u32(w.invalidated).u32(0).u32(0).u8(255).u32(0).str("8.01.69");
        return addCell({info.done(), extra.done()});
    }
};

} // namespace scanperiodtest

using scanperiodtest::PeriodDrawing;

TEST_F(ScanPeriod, FixedDayAndToday)
{
    using scanperiodtest::dayStart;
    double before = scanperiodtest::nowMs();
    // Segment 1 means after the date, and the whole day counts as the date: the time of day passed
    // in is ignored, and 10 March 2020 opens the window at the start of 11 March. The end is the
    // present, hence a comparison with the clock read beforehand.
    auto after = scanperiodtest::windows(nullptr, 1, 0, {12, 30, 8, 10, 3, 2020});
    EXPECT_EQ(dayStart(2020, 3, 11), after.start1);
    EXPECT_GE(after.end1, before);
    EXPECT_EQ(23, after.date1.iHour);
    EXPECT_EQ(59, after.date1.iMin);
    EXPECT_EQ(59, after.date1.iSec);
    EXPECT_FALSE(after.joined);
    EXPECT_EQ(0, after.start2);   // the unused second window stays whole

    // Segment 0 means before the date: the window runs from 0 to one millisecond before 10 March,
    // and the date comes back set to the start of its day.
    auto beforeDay = scanperiodtest::windows(nullptr, 0, 0, {12, 30, 8, 10, 3, 2020});
    EXPECT_EQ(0, beforeDay.start1);
    EXPECT_EQ(dayStart(2020, 3, 10) - 1, beforeDay.end1);
    EXPECT_EQ(0, beforeDay.date1.iHour + beforeDay.date1.iMin + beforeDay.date1.iSec);

    time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    // Mode 2 takes today and ignores the date passed in, filling it for display. Unlike a fixed
    // day, today itself belongs to the window after it, so the start is this day's and not the
    // next one's.
    auto today = scanperiodtest::windows(nullptr, 1, 2, {});
    EXPECT_EQ(dayStart(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), today.start1);
    EXPECT_EQ(local.tm_mday, today.date1.iDay);
    EXPECT_EQ(local.tm_year + 1900, today.date1.iYear);
    auto beforeToday = scanperiodtest::windows(nullptr, 0, 2, {});
    // The windows before and after today meet without a gap or an overlap.
    EXPECT_EQ(today.start1 - 1, beforeToday.end1);
}

TEST_F(ScanPeriod, OperatorTwoJoinsTheDates)
{
    // After 1 January and before 1 June become one window, from the start of 2 January to one
    // millisecond before 1 June. The first window takes over the second one's end.
    auto w = scanperiodtest::windows(nullptr, 1, 0, {0, 0, 0, 1, 1, 2020}, true, 0, 0, {0, 0, 0, 1, 6, 2020}, 2);
    EXPECT_TRUE(w.joined);
    EXPECT_EQ(scanperiodtest::dayStart(2020, 1, 2), w.start1);
    EXPECT_EQ(scanperiodtest::dayStart(2020, 6, 1) - 1, w.end1);
    EXPECT_EQ(w.end2, w.end1);

    // With operator 1 the same dates stay two windows: the first runs on to the present and so
    // ends later than the second, which stops before 1 June 2020.
    auto apart = scanperiodtest::windows(nullptr, 1, 0, {0, 0, 0, 1, 1, 2020}, true, 0, 0, {0, 0, 0, 1, 6, 2020}, 1);
    EXPECT_FALSE(apart.joined);
    EXPECT_GT(apart.end1, apart.end2);
}

TEST_F(PeriodDrawing, ModelControlElementTime)
{
    UInt32 pos = addLine({0, 0, 0}, {1, 1, 0});
    // This points at the record's own bytes in the model, so the edits below change the stored
    // element.
    MSElement* el = reinterpret_cast<MSElement*>(hostTesting::recordBytes(model3d, pos));
    ASSERT_NE(nullptr, el);
    // The line is turned into a non-graphic element, whose time of last change mode 1 then reads.
    el->ehdr.flags &= ~ELMHDR_GRAPHIC;
    const double t = 1583836200000.0;   // 10 March 2020 10:30 UTC
    el->ehdr.lastModified = t;

    auto after = scanperiodtest::windows(model3d, 1, 1, {});
    // The found moment is kept out on both sides by a margin: the window after it starts 5 seconds
    // later, and the window before it ends 1 second earlier.
    EXPECT_EQ(t + 5000, after.start1);
    auto before = scanperiodtest::windows(model3d, 0, 1, {});
    EXPECT_EQ(0, before.start1);
    EXPECT_EQ(t - 1000, before.end1);
    // The date handed back is filled from the found time. Year and month hold in every time zone,
    // which the day would not.
    EXPECT_EQ(2020, before.date1.iYear);
    EXPECT_EQ(3, before.date1.iMonth);
}

TEST_F(PeriodDrawing, WatermarkTimes)
{
    // 2^29 s apart: the two placing times agree in the low 32 bits of their milliseconds
    const UInt32 early = 100000000, late = early + (1u << 29);
    // 2^29 seconds are 125 times 2^32 milliseconds, so a comparison cut to 32 bits would take
    // early and late for equal. The late mark is placed first, so the first one found is not the
    // earliest.
    addWatermark({late, late + 50, true, false});
    addWatermark({early, early + 100, false, false});
    addWatermark({early + 10, late + 200, false, false});
    addWatermark({late + 300, late + 400, false, true});

    struct Case
    {
        // Odd modes look for the earliest moment and even ones for the latest. Mode 4 gives late
        // and not late + 300, because the signature is not counted among the certifications; mode
        // 3 gives early although that mark is no longer valid.
        int    mode;
        UInt32 moment;   // 0: no watermark qualifies
    } cases[] = {
        {3, early},       {4, late},        // placed, certifications
        {5, early + 100}, {6, late + 200},  // invalidated, certifications no longer valid
        {7, late + 300},  {8, late + 300},  // the one signature
        {9, late + 400},  {10, late + 400},
    };
    for (const Case& c : cases)
    {
        // Converted before multiplying, since these seconds in milliseconds do not fit in 32 bits.
        double t = double(c.moment) * 1000.0;
        auto before = scanperiodtest::windows(model3d, 0, c.mode, {});
        EXPECT_EQ(0, before.start1) << c.mode;
        EXPECT_EQ(t - 1000, before.end1) << c.mode;
        auto after = scanperiodtest::windows(model3d, 1, c.mode, {});
        EXPECT_EQ(t + 5000, after.start1) << c.mode;
    }
}

TEST_F(PeriodDrawing, NoWatermarkLeavesTheWholeWindow)
{
    addWatermark({100000000, 100000100, true, false});   // valid: never invalidated
    // These modes need an invalidated certification or a signature, and the one valid
    // certification is neither.
    for (int mode : {5, 6, 7, 9})
    {
        double before = scanperiodtest::nowMs();
        auto w = scanperiodtest::windows(model3d, 1, mode, {1, 2, 3, 4, 5, 2006});
        // Segment 1 would normally move the start, but with no moment found the window stays open
        // from 0 to the present.
        EXPECT_EQ(0, w.start1) << mode;
        EXPECT_GE(w.end1, before) << mode;
        EXPECT_EQ(2006, w.date1.iYear) << mode;   // nothing to show
    }
}
