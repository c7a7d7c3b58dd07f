/* Drawing the history graph: axes, the line or bar chart, scan-period and watermark marks. */
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include "comConfig.h"
#include "mainSettings.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlModelRef.h"
#include "newHisto.h"
#include "newHistoInternal.h"
#include "qxDgnFile.h"
#include "watermarkUserData.h"
#include "winCrt.h"

/* palette entries */
#define HISTO_COLOUR_AXES      0
#define HISTO_COLOUR_LINE      1
#define HISTO_COLOUR_BARS      3
// Marks entries older than the cut-off time, and also the scan end bound and an invalidated
// watermark. HISTO_COLOUR_MARK is the counterpart for a scan start and a placed watermark.
#define HISTO_COLOUR_OLD       4
#define HISTO_COLOUR_MARK      14
#define HISTO_CELL_NAME        512
#define HISTO_SAME_TIME        30   /* seconds: one point, drawn as a circle */

namespace {

// The data area in pixels: the chart item's rectangle less the margins for labels. newHisto_draw
// fills it before anything is drawn, and px turns dialog units into pixels for margins, ticks and
// offsets.
struct Plot
{
    MSDialog* db;
    int       left, top, right, bottom, width, height;
    int       px(int dcoord) const { return mdlDialog_toPixels(db, dcoord); }
};

struct TimeAxis
{
    int         level, code;
    double      major;        /* seconds */
    // Can be fractional: a major interval of one month holds 30.4375 days.
    double      perMajor;     /* minor ticks per major interval */
    long long   n;            /* major intervals */
    double      start;        /* the first time rounded down to a major interval */
    double      minor;        /* whole seconds */
    // Whole minor intervals on the axis, the fraction dropped: 6 months of 30.4375 days give 182,
    // not 182.625. It is also the number of bars.
    long long   minorCount;
    const char* line1;
    const char* line2;        /* null: one line */
};

// The axis covers step * ticks entries; code goes to the iYInterval setting.
struct CountAxis
{
    long step;
    int  ticks, code;
};

/* the first row of the level table that applies (floor: the stored level) */
TimeAxis timeAxisFor(double first, double last, int floor)
{
    const long long s = (long long)(last - first);
    // Y and M start at 1 and use average lengths (365.25 and 30.4375 days), while D and H are
    // whole days and hours elapsed.
    const long long Y = 1 + s / 31557600, M = 1 + s / 2629800, D = s / 86400, H = s / 3600;
    TimeAxis a{};
    auto set = [&a](int level, int code, double major, long long n, double m, const char* l1, const char* l2) {
        a.level = level;
        a.code = code;
        a.major = major;
        a.n = n;
        a.perMajor = m;
        a.line1 = l1;
        a.line2 = l2;
    };
    // Rows run from coarse to fine, so the order of the tests matters. A row applies when the span
    // is long enough or the floor demands it, so a floor up to 14 is never undercut. Three days
    // with floor 0 give Y = 1, M = 1, D = 3, H = 72: the first match is H >= 60, level 6, with
    // daily major intervals, n = 5 and four minor ticks each.
    if (Y > 25 || floor > 13)
        set(14, 12, 126230400, std::max(Y / 4 + 1, 2LL), 4, "%Y", nullptr);
    else if (Y > 10 || floor > 12)
        set(13, 12, 63115200, Y / 2 + 1, 2, "%Y", nullptr);
    else if (Y > 5 || floor > 11)
        set(12, 11, 31557600, M / 12 + 1, 4, "%b %Y", nullptr);
    else if (M > 30)
        set(12, 9, 31557600, Y + 1, 12, "%b %Y", nullptr);
    else if (M > 12 || floor > 10)
        set(11, 9, 7889400, M / 3 + 1, 3, "%d %b", "%Y");
    else if (D >= 280 || floor > 9)
        set(10, 8, 7257600, (D + 1) / 84 + 1, 3, "%d %b", "%Y");
    else if (D >= 140 || floor > 8)
        set(9, 6, 2629800, M + 1, 30.4375, "%d %b", "%Y");
    else if (D >= 70 || floor > 7)
        set(8, 7, 2419200, (D + 1) / 28 + 1, 4, "%d %b", "%Y");
    else if (D > 9 || floor > 6)
        set(7, 6, 604800, (D + 1) / 7 + 1, 7, "%d %b", "%Y");
    else if (H >= 60 || floor > 5)
        set(6, 5, 86400, D + 2, 4, "%a %H:%M", "%d %b %y");
    else if (H > 9 || floor > 4)
        set(5, 4, 21600, (H + 1) / 6 + 1, 6, "%a %H:%M", "%d %b %y");
    else if (s > 3600 || floor > 3)
        set(4, 3, 3600, H + 2, 6, "%H:%M:%S", "%d %b %y");
    else if (s > 600 || floor > 2)
        set(3, 2, 600, s / 600 + 1, 10, "%H:%M:%S", "%d %b %y");
    else if (s > 60 || floor > 1)
        set(2, 1, 60, s / 60 + 1, 6, "%H:%M:%S", "%d %b %y");
    else
        set(1, 0, 10, s / 10 + 1, 10, "%H:%M:%S", "%d %b %y");
    const long long major = (long long)a.major;
    const long long firstWhole = (long long)first;
    // Rounds down to a multiple of the major interval counted from 1970: 1000 with major 600
    // becomes 600. Adding major before the second remainder keeps a negative time rounding down
    // too, as % alone would give a negative remainder.
    a.start = double(firstWhole - ((firstWhole % major) + major) % major);
    // Rounding the start down can leave the last time beyond the end. From 59 to 121 with major 60
    // the table gives n = 2, but the axis starts at 0 and ends at 120, so n becomes 3.
    while (a.start + double(a.n) * a.major < last)
        ++a.n;
    a.n = std::max(a.n, 2LL);
    // Must follow the final n, otherwise intervals added above would get no minor ticks or bars.
    a.minorCount = (long long)(double(a.n) * a.perMajor);
    a.minor = double((long long)(a.major / a.perMajor));
    return a;
}

// Picks step and ticks so that the axis top is never below v. For 250000 the step is 350000 /
// 100000 * 10000 = 30000 in integer arithmetic, and ten ticks reach 300000; for 60 the top is 10 *
// 10 = 100. v must not be negative.
CountAxis countAxisFor(long v)
{
    if (v >= 100001) return {(v + 100000) / 100000 * 10000, 10, 11};
    if (v >= 10001)  return {(v + 10000) / 10000 * 1000, 10, 10};
    if (v >= 5000)   return {1000, 10, 10};
    if (v >= 2000)   return {1000, 5, 9};
    if (v >= 1000)   return {200, 10, 8};
    if (v >= 500)    return {100, 10, 7};
    if (v >= 200)    return {100, 5, 6};
    if (v >= 100)    return {20, 10, 5};
    if (v >= 50)     return {10, 10, 4};
    if (v >= 20)     return {10, 5, 3};
    if (v >= 10)     return {2, 10, 2};
    if (v >= 5)      return {1, 10, 1};
    return {1, 5, 0};
}

// Maps times and counts to pixels for all drawing functions. time must be set before x is used and
// count before y, since both divide by the axis extent. Neither clamps, so callers deal with
// values outside the axes themselves.
struct Chart
{
    Plot      plot;
    TimeAxis  time;
    CountAxis count;

    int x(double t) const
    {
        // With a width of 500 and five daily intervals, a time two days after the start lies 200
        // pixels right of the left edge.
        return plot.left + int((t - time.start) * plot.width / (double(time.n) * time.major));
    }
    int y(double c) const
    {
        // Subtracts from bottom because pixel rows grow downwards while counts grow upwards.
        return plot.bottom - int(c * plot.height / (double(count.ticks) * double(count.step)));
    }
};

void line(MSDialog* db, int x1, int y1, int x2, int y2)
{
    const Point2d points[2] = {{x1, y1}, {x2, y2}};
    mdlWindow_lineDraw(db, points, 2);
}

// The setting stays in force for later line calls, so a function that needs another colour or
// weight has to call this first; drawLineChart relies on it to avoid setting the pen for each
// segment.
void pen(MSDialog* db, int colour, int weight)
{
    mdlWindow_lineStyleSet(db, colour);
    mdlWindow_lineWeightSet(db, weight);
}

std::wstring wideOf(const char* text)
{
    std::wstring out;
    // Widens byte by byte. The cast to unsigned char keeps bytes above 127 from being
    // sign-extended into wrong wide characters.
    for (const char* c = text; *c; ++c)
        out += wchar_t(static_cast<unsigned char>(*c));
    return out;
}

int textWidth(MSDialog* db, const std::wstring& text)
{
    return mdlDialog_fontStringWidth(db, text.c_str());
}

int textHeight(MSDialog* db)
{
    return mdlDialog_toPixels(db, mdlDialog_fontGetHeight(db));
}

/* a text whose box has its top left corner at (left, top) */
void text(MSDialog* db, const std::wstring& value, int left, int top, int colour)
{
    // The drawing call gets a point one text height below the requested top, so callers can work
    // with the top edge of the box.
    const Point2d origin{left, top + textHeight(db)};
    mdlWindow_textDraw(db, value.c_str(), &origin, colour, nullptr);
}

// Formats in local time and drops fractions of a second. The result must fit the 64-byte buffer,
// including its terminator.
std::wstring timeText(const char* format, double seconds)
{
    const time_t at = time_t(seconds);
    std::tm      t{};
    localtime_s(&t, &at);
    char out[64] = "";
    std::strftime(out, sizeof out, format, &t);
    return wideOf(out);
}

void drawAxes(const Chart& c)
{
    MSDialog*   db = c.plot.db;
    const Plot& p = c.plot;
    pen(db, HISTO_COLOUR_AXES, 1);
    line(db, p.left, p.bottom, p.right, p.bottom);
    line(db, p.left, p.bottom, p.left, p.top);
    const TimeAxis& t = c.time;
    // Stops before n, so the right end of the axis carries neither tick nor label; the count axis
    // below leaves out its top value likewise.
    for (long long k = 0; k < t.n; ++k)
    {
        const int x = p.left + int(k * p.width / t.n);
        line(db, x, p.bottom, x, p.bottom + p.px(9));
        const double at = t.start + double(k) * t.major;
        std::wstring label = timeText(t.line1, at);
        text(db, label, x - textWidth(db, label) / 2, p.bottom + p.px(18), HISTO_COLOUR_AXES);
        if (t.line2)
        {
            label = timeText(t.line2, at);
            text(db, label, x - textWidth(db, label) / 2, p.bottom + p.px(30), HISTO_COLOUR_AXES);
        }
    }
    // Divides by the unrounded number of minor ticks rather than minorCount. For 6 months that is
    // 182.625; dividing by 182 would shift the day ticks gradually away from the positions
    // Chart::x gives.
    const double minorTicks = double(t.n) * t.perMajor;
    for (long long k = 0; k < t.minorCount; ++k)
    {
        const int x = p.left + int(double(k) * p.width / minorTicks);
        line(db, x, p.bottom, x, p.bottom + p.px(3));
    }
    for (int k = 0; k < c.count.ticks; ++k)
    {
        const int y = p.bottom - k * p.height / c.count.ticks;
        line(db, p.left - p.px(6), y, p.left, y);
        // Tick k stands for k * step entries, so the labels start at 0 on the time axis.
        const std::wstring label = std::to_wstring(long(k) * c.count.step);
        text(db, label, p.left - p.px(12) - textWidth(db, label), y - p.px(6), HISTO_COLOUR_AXES);
    }
}

// The scan period as the chart needs it: seconds for placing marks and stretching the axis,
// milliseconds for the test of each entry. Only the first boundCount values of bounds are used for
// drawing.
struct Period
{
    bool   shown = false;
    double bounds[4] = {0, 0, 0, 0};   /* start1, end1, start2, end2 in seconds */
    int    boundCount = 2;
    double msBounds[4] = {0, 0, 0, 0};
    bool   joined = false;
};

// Returns a period with shown false when the setting is off or the first date is inactive; the
// bounds then stay 0 and must not be used.
Period periodOf()
{
    Period                      out;
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    if (!gSettings.dialog.histo.iShowScanPeriod || !period.bActiveDate1)
        return out;
    out.shown = true;
    double* ms = out.msBounds;
    comConfig_getScanPeriodTimes(&ms[0], &ms[1], &ms[2], &ms[3], mdlModelRef_getActive(), period.iSegment1,
                                 period.iSegment2, period.iMode1, period.iMode2, period.iOperator, period.iOrSelector,
                                 &period.date1, &period.date2, period.bActiveDate2, &out.joined);
    // The second pair counts only if the second date is active and the two periods were not joined
    // into one.
    out.boundCount = period.bActiveDate2 && !out.joined ? 4 : 2;
    for (int i = 0; i < 4; ++i)
        out.bounds[i] = ms[i] / 1000.0;
    return out;
}

// Draws a vertical line, a dated label and an arrow for each bound that falls on the visible axis.
void drawPeriodMarks(const Chart& c, const Period& period, double firstEntry)
{
    MSDialog*   db = c.plot.db;
    const Plot& p = c.plot;
    const DICTIONARY_SETTINGS_PERIOD& settings = gSettings.dialog.conform.period;
    const double now = double(std::time(nullptr));
    const double until = firstEntry + double(c.time.minorCount) * c.time.minor;
    const int    height = textHeight(db);
    int          marks = 0;
    for (int i = 0; i < period.boundCount; ++i)
    {
        const double bound = period.bounds[i];
        // Skips bounds at or before the axis start, bounds not yet past, and those beyond the
        // minor intervals counted from the first entry, as Chart::x would place some of them
        // outside the plot.
        if (bound <= c.time.start || bound >= now || bound >= until)
            continue;
        // The segment setting of the pair decides between start and end, not the position of the
        // bound within the pair.
        const bool isStart = (i < 2 ? settings.iSegment1 : settings.iSegment2) != 0;
        const int  colour = isStart ? HISTO_COLOUR_MARK : HISTO_COLOUR_OLD;
        const int  x = c.x(bound);
        pen(db, colour, 2);
        line(db, x, p.bottom, x, p.top);

        // The label shows the date from the settings, not the computed bound: date1 for the first
        // pair, date2 for the second.
        const DICTIONARY_SETTINGS_DATE& date = i < 2 ? settings.date1 : settings.date2;
        std::tm day{};
        day.tm_year = date.iYear - 1900;
        day.tm_mon = date.iMonth - 1;
        day.tm_mday = date.iDay;
        // Noon, with daylight saving left for mktime to determine, keeps an hour's shift from
        // moving the label to a neighbouring day.
        day.tm_hour = 12;
        day.tm_isdst = -1;
        const std::wstring label = (isStart ? L"Scan Start: " : L"Scan End: ") + timeText("%d %b %Y", double(std::mktime(&day)));
        const int width = textWidth(db, label);
        // Centred on the mark by default; near the left edge the label starts at the mark, and
        // where it would pass the right edge it ends there.
        int left = x - width / 2;
        if (x - p.left < width)
            left = x;
        else if (x + width / 2 > p.right)
            left = x - width;
        // Each mark already drawn lifts the next label by 12 pixels, so close bounds do not write
        // over each other. Skipped bounds take up no row.
        const int top = p.top - 12 - 12 * marks - height;
        text(db, label, left, top, HISTO_COLOUR_AXES);

        // The arrow points right, into the period, for a start and left for an end; back sets the
        // two head strokes behind the tip.
        const int arrowY = top + 32, tip = isStart ? x + 16 : x - 16, back = isStart ? -4 : 4;
        pen(db, colour, 1);
        line(db, x, arrowY, tip, arrowY);
        line(db, tip, arrowY, tip + back, arrowY - 4);
        line(db, tip, arrowY, tip + back, arrowY + 4);
        ++marks;
    }
}

// Draws the running total: entry k, counted from 0, is plotted at height k + 1. The list must be
// sorted by time and must not be empty, as its first and last entries are read at once.
void drawLineChart(const Chart& c, const std::vector<HISTO_ELEMENT>& entries, UInt32 cutOff)
{
    MSDialog* db = c.plot.db;
    // Entries this close together would give no readable curve, so one circle at the total count
    // stands for them. The subtraction is done in double to avoid unsigned wrap-around.
    if (double(entries.back().modified) - double(entries.front().modified) <= HISTO_SAME_TIME)
    {
        pen(db, HISTO_COLOUR_LINE, 1);
        const Point2d centre{c.x(entries.front().modified), c.y(double(entries.size()))};
        mdlWindow_circleDraw(db, &centre, c.plot.px(4));
        return;
    }
    // No palette entry has this value, so the first segment drawn sets the pen.
    int     colour = -1;
    Point2d previous{c.x(entries[0].modified), c.y(1)};
    for (size_t k = 1; k < entries.size(); ++k)
    {
        const Point2d point{c.x(entries[k].modified), c.y(double(k + 1))};
        // In a large list many entries share a pixel; skipping them saves drawing calls without
        // changing the line.
        if (point.x == previous.x && point.y == previous.y)
            continue;
        const int wanted = entries[k].modified < cutOff ? HISTO_COLOUR_OLD : HISTO_COLOUR_LINE;
        if (wanted != colour)
        {
            pen(db, wanted, 1);
            colour = wanted;
        }
        line(db, previous.x, previous.y, point.x, point.y);
        previous = point;
    }
}

/* entries per minor interval from `from`, and the latest time in each */
void countIntervals(std::vector<long>* counts, std::vector<UInt32>* latest, const std::vector<HISTO_ELEMENT>& entries,
                    double from, double minor, size_t intervals)
{
    // Sized and zeroed before the check below, so a rejected interval still leaves vectors of the
    // expected length.
    counts->assign(intervals, 0);
    latest->assign(intervals, 0);
    if (!intervals || minor <= 0)
        return;
    for (const HISTO_ELEMENT& e : entries)
    {
        const double at = (double(e.modified) - from) / minor;
        // Times before from go into the first interval and times past the end into the last, so no
        // entry is lost. With from 1000 and minor 60, time 1130 gives 2.17 and lands in interval
        // 2. The negative case is tested before the cast, which is undefined for such values.
        const size_t i = at < 0 ? 0 : std::min(size_t(at), intervals - 1);
        ++(*counts)[i];
        (*latest)[i] = std::max((*latest)[i], e.modified);
    }
}

void drawBarChart(const Chart& c, const std::vector<long>& counts, const std::vector<UInt32>& latest, UInt32 cutOff)
{
    MSDialog* db = c.plot.db;
    for (size_t i = 0; i < counts.size(); ++i)
    {
        if (!counts[i])
            continue;
        const double a = c.time.start + double(i) * c.time.minor;
        // From the top of the count down to the time axis, one minor interval wide. The bar takes
        // the old colour only if even its latest entry lies before the cut-off.
        BSIRect bar{{c.x(a), c.y(double(counts[i]))}, {c.x(a + c.time.minor), c.plot.bottom}};
        mdlWindow_rectFill(db, &bar, latest[i] < cutOff ? HISTO_COLOUR_OLD : HISTO_COLOUR_BARS);
        pen(db, HISTO_COLOUR_AXES, 2);
        mdlWindow_rectDraw(db, &bar);
    }
}

/* a label beside a mark at (x, y), joined to it by a leader */
void markLabel(const Chart& c, const std::wstring& label, int x, int y, int across, int down, bool above)
{
    MSDialog* db = c.plot.db;
    const int width = textWidth(db, label), height = textHeight(db);
    int left = x + across;
    // Moves the label to the other side of the mark when it would run past the right edge; the
    // leader below then joins its right end instead of its left.
    if (left + width > c.plot.right)
        left = x - across - width;
    const int top = above ? y - down - height : y + down;
    text(db, label, left, top, HISTO_COLOUR_AXES);
    pen(db, HISTO_COLOUR_AXES, 1);
    line(db, x, y, left < x ? left + width : left, top + height / 2);
}

// Circles the time each watermark was certified and, if its set is no longer valid, the time its
// cell was last modified. Needs a non-empty entry list.
void drawWatermarks(const Chart& c, const HISTO_STATE& state, bool lineChart)
{
    MSDialog*                       db = c.plot.db;
    DgnModelRefP                    model = mdlModelRef_getActive();
    // One info and one element buffer serve all watermarks, so info is freed on each way out of
    // the loop body before the next read fills it again.
    std::unique_ptr<WATERMARK_INFO> info = std::make_unique<WATERMARK_INFO>();
    auto                            element = std::make_unique<MSElement>();
    const double                    firstEntry = state.entries.front().modified;
    for (int i = 0; i < state.watermarkCount; ++i)
    {
        const HISTO_WATERMARK& w = state.watermarks[i];
        int markerStatus = 0, hashStatus = 0;
        if (watermarkUserData_readLinkages(w.filePos, info.get(), nullptr, &markerStatus, model, &hashStatus) != 0)
        {
            watermarkUserData_free(info.get());
            continue;
        }
        MSWChar name[HISTO_CELL_NAME] = L"";
        double  cellModified = 0;
        // If the read fails, the name stays empty and the time 0, which puts an invalidation mark
        // at the left edge.
        if (mdlElement_read(element.get(), model, w.filePos) == SUCCESS)
        {
            mdlCell_extractName(name, HISTO_CELL_NAME, element.get());
            cellModified = element->ehdr.lastModified / 1000.0;
        }
        const double certified = double(info->certificationTime);
        // A certification no later than the first entry is pinned to the left edge, since its own
        // position could lie outside the plot.
        const int    x = firstEntry >= certified ? c.plot.left : c.x(certified);
        // On the line chart the mark sits at the height the curve has for entry index, hence the +
        // 1 as in drawLineChart; on the bar chart it sits at count 1, just above the axis, and its
        // labels go upwards.
        const int    y = lineChart ? c.y(double(w.index + 1)) : c.y(1);
        // Grows with each watermark so that labels of neighbouring marks are staggered.
        const int    offset = c.plot.px(24 + 12 * i);
        const bool   several = state.watermarkCount > 1;

        pen(db, HISTO_COLOUR_MARK, 2);
        Point2d centre{x, y};
        mdlWindow_circleDraw(db, &centre, c.plot.px(5));
        markLabel(c, several ? L"Watermark '" + std::wstring(name) + L"' placed" : L"Watermark placed", x, y, offset,
                  offset, !lineChart);

        if (!watermarkInfo_isSetValid(info.get()))
        {
            centre.x = firstEntry >= cellModified ? c.plot.left : c.x(cellModified);
            pen(db, HISTO_COLOUR_OLD, 2);
            mdlWindow_circleDraw(db, &centre, c.plot.px(5));
            markLabel(c, several ? L"Watermark '" + std::wstring(name) + L"' invalidated" : L"Watermark invalidated",
                      centre.x, y, c.plot.px(12 + 18 * i), offset + c.plot.px(12), !lineChart);
        }
        watermarkUserData_free(info.get());
    }
}

void showPeriodItems(MSDialog* db, bool shown)
{
    const struct { UInt32 type; Int32 id; } items[] = {{RTYPE_ToggleButton, NEWHISTO_ITEM_ShowPeriod},
                                                        {RTYPE_Text, NEWHISTO_ITEM_InPeriod}};
    for (const auto& i : items)
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, i.type, i.id, 0))
        {
            if (shown)
                mdlDialog_itemShow(db, item->itemIndex, false);
            else
                mdlDialog_itemHide(db, item->itemIndex, false);
        }
}

} // namespace

// Works in a fixed order: the period bounds can widen the time axis, that axis sets the bar
// intervals, their counts set the count axis, and only then can anything be placed.
int newHisto_draw(MSDialog* dialog, int chartType, int* xMajor, int* xMinor, int)
{
    if (!dialog)
        return QX_ERROR;
    HISTO_STATE& state = newHisto_state();
    int          status = QX_ERROR;
    if (!state.gathered)
    {
        status = newHisto_gatherAndSort();
        if (status != QX_SUCCESS)
            return status;
    }
    DialogItem* item = mdlDialog_itemGetByTypeAndId(dialog, RTYPE_Generic, NEWHISTO_ITEM_Chart, 0);
    if (!item)
        return status;

    DICTIONARY_SETTINGS_HISTO& histo = gSettings.dialog.histo;
    const Period               period = periodOf();
    Chart                      c{};
    Plot&                      p = c.plot;
    p.db = dialog;
    // Leaves 48 units on the left for the count labels, 6 on the right, and 48 below for ticks and
    // up to two lines of time text.
    p.left = item->rect.origin.x + p.px(48);
    p.width = item->rect.corner.x - item->rect.origin.x - p.px(54);
    p.height = item->rect.corner.y - item->rect.origin.y - p.px(48);
    p.top = item->rect.origin.y;
    // Makes room above the plot for the scan labels.
    if (period.shown)
    {
        p.top += p.px(24);
        p.height -= p.px(24);
    }
    p.bottom = p.top + p.height;
    p.right = p.left + p.width;
    // Raised only after bottom and right are computed; an item smaller than its margins then still
    // gets a positive scale instead of a mirrored one.
    p.width = std::max(p.width, 1);
    p.height = std::max(p.height, 1);

    BSIRect area = item->rect;
    mdlWindow_rectFill(dialog, &area, WINDOW_COLOR_BACKGROUND);
    const std::vector<HISTO_ELEMENT>& entries = state.entries;
    // Bare axes only. Returning here protects the front and back calls below; the caller's level
    // and label code stay unchanged.
    if (entries.empty())
    {
        pen(dialog, HISTO_COLOUR_AXES, 1);
        line(dialog, p.left, p.bottom, p.right, p.bottom);
        line(dialog, p.left, p.bottom, p.left, p.top);
        showPeriodItems(dialog, gSettings.dialog.conform.period.bActiveDate1);
        mdlDialog_itemsSynch(dialog);
        return status;
    }

    double first = entries.front().modified, last = entries.back().modified;
    const double now = double(std::time(nullptr));
    if (period.shown)
    {
        histo.iTotalElmsInScanRange = 0;
        for (int i = 0; i < period.boundCount; ++i)
        {
            const double b = period.bounds[i];
            // Widens the axis to show the period's bounds, but a bound of 0 or less does not pull
            // it back to 1970, and one in the future does not extend it.
            if (b > 0 && b < first)
                first = b;
            if (b < now && b > last)
                last = b;
        }
    }
    // The level written back acts as the floor if the caller passes the same variable again, so
    // the axis then keeps at least this coarseness until the caller lowers the value. A null
    // pointer means no floor.
    c.time = timeAxisFor(first, last, xMajor ? *xMajor : 0);
    if (xMajor)
        *xMajor = c.time.level;
    if (xMinor)
        *xMinor = c.time.code;

    const bool          lineChart = chartType != 0;
    const UInt32        cutOff = newHisto_cutOffTime();
    std::vector<long>   counts;
    std::vector<UInt32> latest;
    // The line chart ends at the total number of entries, so that sets its scale; bars need only
    // the fullest interval.
    long                largest = long(entries.size());
    if (!lineChart)
    {
        /* the scale counts intervals from the first entry, the bars from the axis start */
        countIntervals(&counts, &latest, entries, entries.front().modified, c.time.minor, size_t(c.time.minorCount));
        largest = counts.empty() ? 0 : *std::max_element(counts.begin(), counts.end());
        countIntervals(&counts, &latest, entries, c.time.start, c.time.minor, size_t(c.time.minorCount));
    }
    c.count = countAxisFor(largest);
    histo.iYInterval = c.count.code;

    // Later drawing covers earlier: axes first, then period marks, the data, and watermarks on
    // top.
    drawAxes(c);
    if (period.shown)
        drawPeriodMarks(c, period, entries.front().modified);
    if (lineChart)
        drawLineChart(c, entries, cutOff);
    else
        drawBarChart(c, counts, latest, cutOff);
    if (period.shown)
    {
        const DICTIONARY_SETTINGS_PERIOD& settings = gSettings.dialog.conform.period;
        const double*                     ms = period.msBounds;
        // Entry times are in seconds and the bounds passed here in milliseconds, hence the factor.
        // The counter was reset above, so redrawing does not add to an old total.
        for (const HISTO_ELEMENT& e : entries)
            if (qxDgnFile_isWithinScanPeriod(double(e.modified) * 1000.0, ms[0], ms[1], ms[2], ms[3],
                                             settings.bActiveDate2, period.joined, settings.iOperator,
                                             settings.iOrSelector))
                ++histo.iTotalElmsInScanRange;
    }
    if (histo.iShowWatermarks)
        drawWatermarks(c, state, lineChart);
    // Depends on the active date alone, not on iShowScanPeriod, so the toggle stays visible after
    // the user switches the period display off.
    showPeriodItems(dialog, gSettings.dialog.conform.period.bActiveDate1);
    // Comes last so that the items pick up the interval code and the scan total written during
    // this draw.
    mdlDialog_itemsSynch(dialog);
    return status;
}
