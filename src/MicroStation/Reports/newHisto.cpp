/*
 * Collects the modification times of a design file's visible graphic elements, sorts them from
 * oldest to newest and presents them in a resizable chart dialog with texts about the file. The
 * entries live in one shared state: gathering fills it, the sort orders it, the texts read its two
 * ends, and closing the dialog or choosing other models empties it. Drawing is held off by a flag
 * until the data is sorted. A separate scan at the end selects or deselects elements by scan
 * period and does not use those entries.
 */
#include "newHisto.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include "comConfig.h"
#include "errorMsg.h"
#include "histo.h"
#include "mainSettings.h"
#include "mainUtility.h"
#include "mdlCnv.h"
#include "mdlDialog.h"
#include "mdlElement.h"
#include "mdlElmdscr.h"
#include "mdlModelRef.h"
#include "mdlSelect.h"
#include "mdlSystem.h"
#include "newHistoInternal.h"
#include "qxDgnFile.h"
#include "qxDialog.h"
#include "qxDialogMsgBox.h"
#include "qxDialogWindows.h"
#include "qxElm.h"
#include "qxScan.h"
#include "watermarkUserData.h"
#include "winBase.h"
#include "winCrt.h"
#include "winStorage.h"

#define HISTO_TICKS_PER_SECOND  60
#define HISTO_QUESTION_SECONDS  22
#define HISTO_ELEMENT_INFO_BOX  (-79)   /* the host's element information box */
#define HISTO_BOUNDED_PASSES    10
#define HISTO_SORT_BAR_MIN      10000   /* longer lists show the sort's progress */
#define HISTO_RESIZE_ATTRIBUTES 0x10040
#define HISTO_MIN_WIDTH         462     /* dialog units */
#define HISTO_MIN_HEIGHT        384
#define HISTO_PROPERTY_SIZE     HISTO_VALUE_SIZE

// The one state shared by gathering, drawing and the dialog hooks; it is built at the first call
// and lasts as long as the program.
HISTO_STATE& newHisto_state()
{
    static HISTO_STATE state;
    return state;
}

// Midnight of 1 January 2000 in local time: tm_year counts from 1900 and the month stays 0. In UTC
// that is 946684800. If mktime fails the result is 0, and since the times are unsigned no element
// then counts as older.
UInt32 newHisto_cutOffTime()
{
    std::tm midnight{};
    midnight.tm_year = 100;
    midnight.tm_mday = 1;
    midnight.tm_isdst = -1;
    const time_t at = std::mktime(&midnight);
    return at < 0 ? 0 : UInt32(at);
}

/* ---- gathering ---------------------------------------------------------------------------- */

namespace {

/* what one gathering reuses for every element */
struct Gathering
{
    HISTO_STATE&                    state;
    std::unique_ptr<MSElement>      element = std::make_unique<MSElement>();
    // Made at the first cell header and used again for later ones; its contents are freed after
    // each read.
    std::unique_ptr<WATERMARK_INFO> watermark;
};

// Appends the model's visible graphic elements to the shared entries in scan order, without
// clearing, so calls for several models add up in one list.
void gatherModel(Gathering& g, DgnModelRefP model)
{
    if (!model || !mdlModelRef_getDgnModel(model))
        return;
    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    ScanCriteria* criteria = qxScan_createScanItem(model, nullptr, nullptr, nullptr, nullptr, first, nullptr, false,
                                                   QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), true);
    UInt32 position = first;
    // The scan is moved to the first graphic element; when that position is 0 there is nothing to
    // move to and it starts as created.
    if (criteria && (!first || qxScan_initialiseAtFilePos(criteria, model, &position) == QX_SUCCESS))
        for (;;)
        {
            unsigned found = 0;
            int      count = 1;
            // The buffer has room for a single position, so BUFF_FULL is the sign that an element
            // was found; any other status ends the loop.
            if (qxScan_scanByScanItem(criteria, &found, sizeof found, &count, &position) != BUFF_FULL)
                break;
            MSElement& el = *g.element;
            if (mdlElement_read(&el, model, found) != SUCCESS)
                break;   /* an element that cannot be read ends this model */
            // Cells are examined before the visibility test below, so a hidden cell can still be
            // recorded as a watermark. Once the table is full the linkages are no longer read.
            if (g.state.watermarkCount < HISTO_MAX_WATERMARKS && mdlElement_getType(&el) == CELL_HEADER_ELM)
            {
                if (!g.watermark)
                    g.watermark = std::make_unique<WATERMARK_INFO>();
                int markerStatus = 0, hashStatus = 0;
                // The index stored is the number of entries so far in scan order: with 40 gathered
                // it is 40, the place this cell takes if it passes the test below.
                if (watermarkUserData_readLinkages(found, g.watermark.get(), nullptr, &markerStatus, model,
                                                   &hashStatus) == 0)
                    g.state.watermarks[g.state.watermarkCount++] = {Int32(g.state.entries.size()), found};
                watermarkUserData_free(g.watermark.get());
            }
            if (!(el.ehdr.flags & ELMHDR_GRAPHIC) || (el.hdr.dhdr.props & ELMPROP_INVISIBLE))
                continue;
            const double seconds = el.ehdr.lastModified / 1000.0;
            // Milliseconds become whole seconds: 946684800500 gives 946684800. Values outside the
            // range are clamped first, because converting such a double to UInt32 is undefined.
            const UInt32 modified = seconds <= 0 ? 0 : seconds >= 4294967295.0 ? 0xFFFFFFFFu : UInt32(seconds);
            g.state.entries.push_back({modified, found});
        }
    qxScan_destroyScanItem(&criteria);
}

int gatherRef(DgnModelRefP model, va_list args)
{
    va_list copy;
    // Reads from a copy, so the caller's argument list is not used up and can serve further
    // models.
    va_copy(copy, args);
    Gathering* g = va_arg(copy, Gathering*);
    va_end(copy);
    gatherModel(*g, model);
    return 0;
}

void gatherWithReferences(Gathering& g, DgnModelRefP model)
{
    if (gSettings.dialog.histo.iIncludeReferences)
        qxDgnFile_processRefModels(gatherRef, model, 5, &g);
    else
        gatherModel(g, model);
}

// Goes through gatherWithReferences, not gatherModel, so that "All Models" and "References" work
// together.
int gatherIndexedModel(const ModelIndexItem*, DgnModelRefP model, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    Gathering* g = va_arg(copy, Gathering*);
    va_end(copy);
    gatherWithReferences(*g, model);
    return 0;
}

void gather()
{
    HISTO_STATE& state = newHisto_state();
    // Starts from an empty list; without this a second gathering would count the elements twice.
    state.entries.clear();
    state.watermarkCount = 0;
    Gathering g{state, std::make_unique<MSElement>(), nullptr};
    DgnModelRefP active = mdlModelRef_getActive();
    if (gSettings.dialog.histo.iAllModels)
        qxDgnFile_processModels(gatherIndexedModel, active, &g);
    else
        gatherWithReferences(g, active);
    // Set even when nothing was found, which tells an empty file from one not yet gathered.
    state.gathered = true;
}

/* ---- sorting ------------------------------------------------------------------------------- */

bool older(const HISTO_ELEMENT& a, const HISTO_ELEMENT& b)
{
    // Strictly less, as std::sort requires. Equal times are therefore never exchanged in
    // boundedSort, which lets a pass without swaps end it.
    return a.modified < b.modified;
}

/* Passes of neighbour exchanges, ending after a pass without one or after `passes`. */
void boundedSort(std::vector<HISTO_ELEMENT>& entries, int passes)
{
    const bool bar = entries.size() > HISTO_SORT_BAR_MIN;
    if (bar)
        qxDialog_statusOpenCompletionBar(TEXT("Sorting elements... Press <RESET> to cancel"));
    mdlSystem_extendedAbortEnable(true);
    for (int pass = 0; pass < passes; ++pass)
    {
        // One pass carries the newest entry to the end, but moves an old one forward by a single
        // place: 5 3 4 1 becomes 3 4 1 5, then 3 1 4 5, then 1 3 4 5. With few passes the back of
        // the list is right sooner than the front.
        bool swapped = false;
        for (size_t i = 1; i < entries.size(); ++i)
            if (older(entries[i], entries[i - 1]))
            {
                std::swap(entries[i], entries[i - 1]);
                swapped = true;
            }
        // Each pass counts as an equal share: after the third of ten the bar stands at 30.
        if (bar)
            qxDialog_statusUpdateCompletionBar(nullptr, (pass + 1) * 100 / passes);
        // The swap test comes first, so a list already in order ends without the abort check. An
        // abort keeps the order reached so far.
        if (!swapped ||
            mainUtility_handleUserAbort(TEXT("Abort sorting of elements by modification dates?"), gSettings.graphicsMode))
            break;
    }
    mdlSystem_extendedAbortEnable(false);
    if (bar)
        qxDialog_statusCloseCompletionBar();
}

} // namespace

// Leaves the shared entries in ascending order of time, which the texts depend on. On Cancel they
// are released and QX_ERROR is returned; after Yes the order may be incomplete, yet the result is
// QX_SUCCESS.
int newHisto_gatherAndSort()
{
    gather();
    std::vector<HISTO_ELEMENT>& entries = newHisto_state().entries;
    if (entries.size() > NEWHISTO_LARGE_DATASET)
    {
        const int answer = errorMsg_logMessage(
            TEXT("WARNING: The current dataset is very large. Sorting all of the data could take a very long time and ")
            TEXT("may appear to hang MicroStation. Do you wish to proceed with the graph using minimally sorted ")
            TEXT("data?\n\nNote: if you click 'Yes', then the chart will not be entirely accurate for modified ")
            TEXT("elements. Clicking 'No' will attempt to sort the entire dataset and make take a long time. ")
            TEXT("Clicking 'Cancel' will abort the chart creation."),
            MSGBOX_YESNOCANCEL_113, MSGBOX_ICON_WARNING, true);
        if (answer == ACTIONBUTTON_CANCEL)
        {
            newHisto_releaseAll();
            return QX_ERROR;
        }
        if (answer == ACTIONBUTTON_YES)
        {
            boundedSort(entries, HISTO_BOUNDED_PASSES);
            return QX_SUCCESS;
        }
    }
    // Reached for lists within the limit and for large ones when the user asked for the complete
    // sort.
    std::sort(entries.begin(), entries.end(), older);
    return QX_SUCCESS;
}

void newHisto_releaseAll()
{
    HISTO_STATE& state = newHisto_state();
    // Swapping with a temporary gives the memory back; clear() alone would keep the capacity of a
    // large list.
    std::vector<HISTO_ELEMENT>().swap(state.entries);
    state.watermarkCount = 0;
    state.gathered = false;
}

// Mode 0 forbids drawing and 1 permits it. Another value, such as the 2 used by the hooks, changes
// nothing and just asks. The result is the setting after the call.
int newHisto_allowDraw(int mode)
{
    HISTO_STATE& state = newHisto_state();
    if (mode == 0 || mode == 1)
        state.allowDraw = mode == 1;
    return state.allowDraw ? 1 : 0;
}

void newHisto_closeDialog()
{
    qxDialog_close(NEWHISTO_DIALOGID);
}

/* ---- the file's times ------------------------------------------------------------------------ */

namespace {

void setFromTm(HISTO_FILETIME* out, const std::tm& t)
{
    *out = {Int16(t.tm_year + 1900), Int16(t.tm_mon + 1), Int16(t.tm_wday), Int16(t.tm_mday), Int16(t.tm_hour),
            Int16(t.tm_min), Int16(t.tm_sec), 0};
}

/* a document property holding hour, minute, second, milliseconds, day, month and year */
bool readPropertyTime(HISTO_FILETIME* out, const char* path, const char* name)
{
    // Changes out only when all seven numbers were read, so a missing or odd property leaves the
    // caller's value alone.
    char text[HISTO_PROPERTY_SIZE];
    if (!histo_getV8Prop(path, name, text))
        return false;
    for (char* c = text; *c; ++c)
        if (*c == ':' || *c == '/')
            *c = ' ';
    int v[7];
    // With the separators blanked, "14:05:09:120 3/7/2021" reads as 14 5 9 120 3 7 2021: time and
    // milliseconds first, then day, month and year. The day of the week is not in the text and is
    // stored as 0.
    if (std::sscanf(text, "%d %d %d %d %d %d %d", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]) != 7)
        return false;
    *out = {Int16(v[6]), Int16(v[5]), 0, Int16(v[4]), Int16(v[0]), Int16(v[1]), Int16(v[2]), Int16(v[3])};
    return true;
}

// Converts UTC to local time. On failure out is left as it was, which for readFileTimes means all
// zero.
bool localFromFileTime(HISTO_FILETIME* out, const FILETIME& time)
{
    FILETIME   local{};
    SYSTEMTIME t{};
    if (!FileTimeToLocalFileTime(&time, &local) || !FileTimeToSystemTime(&local, &t))
        return false;
    *out = {Int16(t.wYear), Int16(t.wMonth), Int16(t.wDayOfWeek), Int16(t.wDay), Int16(t.wHour), Int16(t.wMinute),
            Int16(t.wSecond), Int16(t.wMilliseconds)};
    return true;
}

/* Created and last saved from the document properties; without "Created" both from the
   file system, without "Last Saved" the modification is now. */
void readFileTimes(HISTO_FILETIME* created, HISTO_FILETIME* modified)
{
    *created = *modified = HISTO_FILETIME{};
    MSWChar path[MAXFILELENGTH] = L"";
    mdlModelRef_getFileName(mdlModelRef_getActive(), path, MAXFILELENGTH);
    // Allows four bytes for each wide character of the path.
    char pathA[MAXFILELENGTH * 4] = "";
    mdlCnv_convertUnicodeToMultibyte(path, -1, pathA, int(sizeof pathA));
    if (!readPropertyTime(created, pathA, "Created"))
    {
        WIN32_FIND_DATAW found{};
        HANDLE           find = *path ? FindFirstFileW(path, &found) : INVALID_HANDLE_VALUE;
        // If the file cannot be found, or the model has no path, both times stay zero.
        if (find != INVALID_HANDLE_VALUE)
        {
            // The search handle can be closed at once, since the times are already in found.
            FindClose(find);
            localFromFileTime(created, found.ftCreationTime);
            localFromFileTime(modified, found.ftLastWriteTime);
        }
        return;
    }
    if (!readPropertyTime(modified, pathA, "Last Saved"))
    {
        const time_t now = std::time(nullptr);
        std::tm      t{};
        localtime_s(&t, &now);
        setFromTm(modified, t);
    }
}

// Turns the stored calendar numbers back into the ranges of std::tm: year 2021 becomes 121 and
// July becomes 6. The -1 leaves it to mktime to work out daylight saving for that date.
std::tm tmOf(const HISTO_FILETIME& f)
{
    std::tm t{};
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_isdst = -1;
    return t;
}

std::tm localOf(UInt32 seconds)
{
    const time_t at = time_t(seconds);
    std::tm      t{};
    localtime_s(&t, &at);
    return t;
}

/* "On <date> at <time>" into a 256-byte text */
void writeOn(char* out, const char* format, std::tm t)
{
    // The format must hold two %s, the date first: "On %s at %s" gives "On 03 Jul 2021 at
    // 14:05:09". The tm is a copy, so mktime can adjust it without touching the caller's.
    char date[64] = "", time[64] = "";
    std::mktime(&t);   /* fills the day of week and month names' fields */
    std::strftime(date, sizeof date, "%d %b %Y", &t);
    std::strftime(time, sizeof time, "%H:%M:%S", &t);
    std::snprintf(out, 256, format, date, time);
}

} // namespace

int newHisto_getFileCreateAndModifiedTime(long long* created, long long* modified)
{
    HISTO_FILETIME c{}, m{};
    readFileTimes(&c, &m);
    std::tm tc = tmOf(c), tm = tmOf(m);
    const time_t atCreated = std::mktime(&tc), atModified = std::mktime(&tm);
    if (created)
        *created = atCreated;
    if (modified)
        *modified = atModified;
    // Both outputs are written before this check, so on QX_ERROR either of them may be -1.
    return atCreated == time_t(-1) || atModified == time_t(-1) ? QX_ERROR : QX_SUCCESS;
}

/* ---- texts --------------------------------------------------------------------------------- */

void histo_dialogUpdate(MSDialog* dialog)
{
    // The texts go into the settings that the dialog's items name as their access strings, and the
    // synch at the end brings them on screen. With a null dialog the settings are still refreshed.
    DICTIONARY_SETTINGS_HISTO& histo = gSettings.dialog.histo;
    HISTO_STATE&               state = newHisto_state();
    HISTO_FILETIME             modified{};
    readFileTimes(&state.created, &modified);

    const int format = mdlDgnFileObj_getOriginalFormat(mdlModelRef_getDgnFile(mdlModelRef_getActive()));
    const char* creation = format == DGNFILE_FORMAT_V7    ? "On %s at %s from a MicroStation v7 design or seed file"
                           : format == DGNFILE_FORMAT_DWG ? "On %s at %s from an AutoCAD DWG/DXF file or seed"
                                                          : "On %s at %s from a MicroStation v8 seed file";
    writeOn(histo.cCreationDateA, creation, tmOf(state.created));
    writeOn(histo.cModifyDateA, "On %s at %s", tmOf(modified));

    const std::vector<HISTO_ELEMENT>& entries = state.entries;
    size_t notWritten = 0;
    if (!entries.empty())
    {
        // The first and last entries stand for the oldest and newest times, which holds because
        // the list is sorted ascending.
        writeOn(histo.cFirstElmCreateDateA, "On %s at %s", localOf(entries.front().modified));
        writeOn(histo.cLastElmModifyDateA, "On %s at %s", localOf(entries.back().modified));
        const UInt32 cutOff = newHisto_cutOffTime();
        // Stops at the first entry from the cut-off on, relying on the same order. With 50 older
        // entries out of 200 the text reads "50 (25.00% of all elements, shown in red)".
        while (notWritten < entries.size() && entries[notWritten].modified < cutOff)
            ++notWritten;
        std::snprintf(histo.cElmsNotWrittenA, sizeof histo.cElmsNotWrittenA,
                      "%d (%.2lf%% of all elements, shown in red)", int(notWritten),
                      double(notWritten) * 100.0 / double(entries.size()));
    }
    else
        histo.cFirstElmCreateDateA[0] = histo.cLastElmModifyDateA[0] = histo.cElmsNotWrittenA[0] = 0;
    histo.iTotalElmCount = Int32(entries.size());
    if (!dialog)
        return;
    // The count of old elements is shown only when there is at least one.
    if (DialogItem* text = mdlDialog_itemGetByTypeAndId(dialog, RTYPE_Text, NEWHISTO_ITEM_NotWritten, 0))
    {
        if (notWritten >= 1)
            mdlDialog_itemShow(dialog, text->itemIndex, false);
        else
            mdlDialog_itemHide(dialog, text->itemIndex, false);
    }
    mdlDialog_itemsSynch(dialog);
}

/* ---- opening --------------------------------------------------------------------------------- */

int newHisto_showDialog(int* chartType, int* xMajor, int* xMinor, int* yInterval)
{
    (void)chartType;
    (void)xMajor;
    (void)xMinor;
    (void)yInterval;
    // Keeps the chart's hook from drawing while the entries are being gathered and sorted, when
    // they are incomplete.
    newHisto_allowDraw(0);
    if (newHisto_gatherAndSort() != QX_SUCCESS)
    {
        // Cancelling is not treated as an error: the dialog is closed, drawing stays forbidden and
        // the caller gets QX_SUCCESS.
        newHisto_closeDialog();
        return QX_SUCCESS;
    }
    // Permitted before the dialog is opened, so that a draw message sent during opening is not
    // ignored.
    newHisto_allowDraw(1);
    if (MSDialog* db = qxDialog_open(NEWHISTO_DIALOGID))
        histo_dialogUpdate(db);
    return QX_SUCCESS;
}

void cmd_quillmarsh_tools_filehistory(const MSWChar*)
{
    DICTIONARY_SETTINGS_HISTO& histo = gSettings.dialog.histo;
    newHisto_showDialog(&histo.iChartType, &histo.iXMajorInterval, &histo.iXMinorInterval, &histo.iYInterval);
}

/* ---- the dialog ------------------------------------------------------------------------------- */

#define HS "gSettings.dialog.histo."

namespace {

const MSWChar* const kChartTypes[] = {L"Bar Chart", L"Line Chart", nullptr};
const MSWChar* const kTimeScales[] = {L"Automatic", L"10 Seconds", L"1 Minute", L"10 Minutes", L"1 Hour",
                                      L"6 Hours", L"1 Day", L"1 Week", L"4 Weeks", L"1 Month", L"12 Weeks",
                                      L"3 Months", L"1 Year", L"2 Years", L"4 Years", nullptr};
const MSWChar* const kCountScales[] = {L"1 (5)", L"1 (10)", L"2 (10)", L"10 (5)", L"10 (10)", L"20 (10)",
                                       L"100 (5)", L"100 (10)", L"200 (10)", L"1000 (5)", L"1000 (10)",
                                       L"10000 (10)", nullptr};
const MSWChar* const kModels[] = {L"Active Model", L"All Models", nullptr};

#define HI NEWHISTO_HOOK_Item
/* extents are laid out again from the dialog's size (layoutItems) */
const DialogItemRsc kItems[] = {
    {RTYPE_Generic, NEWHISTO_ITEM_Chart, {12, 6, 438, 228}, nullptr, nullptr, HI, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_ChartType, {80, 240, 100, 12}, L"Chart:", HS "iChartType", HI, 0, 0,
     kChartTypes, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_XScale, {280, 240, 100, 12}, L"Time Scale:", HS "iXMajorInterval", HI, 0, 0,
     kTimeScales, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_YScale, {80, 264, 100, 12}, L"Count Scale:", HS "iYInterval", HI, 0, 0,
     kCountScales, 0},
    {RTYPE_ToggleButton, NEWHISTO_ITEM_ShowWatermark, {200, 264, 100, 12}, L"Show Watermarks", HS "iShowWatermarks",
     HI, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, NEWHISTO_ITEM_ShowPeriod, {320, 264, 100, 12}, L"Show Scan Period", HS "iShowScanPeriod", HI,
     0, 0, nullptr, 0},
    {RTYPE_Text, NEWHISTO_ITEM_Created, {120, 288, 330, 12}, L"Created:", HS "cCreationDateA", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, NEWHISTO_ITEM_FirstElement, {120, 306, 200, 12}, L"First Element Modified:",
     HS "cFirstElmCreateDateA", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, NEWHISTO_ITEM_Modified, {120, 324, 200, 12}, L"Last Saved:", HS "cModifyDateA", 0, 0, 0, nullptr, 0},
    {RTYPE_Text, NEWHISTO_ITEM_LastElement, {120, 342, 200, 12}, L"Last Element Modified:", HS "cLastElmModifyDateA",
     0, 0, 0, nullptr, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_AllModels, {330, 342, 60, 12}, nullptr, HS "iAllModels", HI, 0, 0, kModels, 0},
    {RTYPE_ToggleButton, NEWHISTO_ITEM_References, {396, 342, 60, 12}, L"References", HS "iIncludeReferences", HI, 0,
     0, nullptr, 0},
    {RTYPE_Text, NEWHISTO_ITEM_NotWritten, {120, 360, 200, 12}, L"Not Modified Since 2000:", HS "cElmsNotWrittenA", 0,
     0, 0, nullptr, 0},
    {RTYPE_Text, NEWHISTO_ITEM_InPeriod, {390, 360, 60, 12}, L"In Scan Period:", HS "iTotalElmsInScanRange", 0, 0, 0,
     nullptr, 0},
};

const DialogBoxRsc kDialog = {NEWHISTO_DIALOGID, L"File History", NEWHISTO_HOOK_Dialog, 0,
                              {0, 0, HISTO_MIN_WIDTH, HISTO_MIN_HEIGHT}, kItems, int(sizeof kItems / sizeof kItems[0])};

/* the rows of the layout: item, left, top from the bottom, width (0: keep) */
struct Place
{
    UInt32 type;
    Int32  id;
    int    left, fromBottom, width;
};
const Place kPlaces[] = {
    {RTYPE_OptionButton, NEWHISTO_ITEM_ChartType, 80, 144, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_XScale, 280, 144, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_YScale, 80, 120, 0},
    {RTYPE_ToggleButton, NEWHISTO_ITEM_ShowWatermark, 200, 120, 0},
    {RTYPE_ToggleButton, NEWHISTO_ITEM_ShowPeriod, 320, 120, 0},
    {RTYPE_Text, NEWHISTO_ITEM_Created, 120, 96, -1},
    {RTYPE_Text, NEWHISTO_ITEM_FirstElement, 120, 78, 0},
    {RTYPE_Text, NEWHISTO_ITEM_Modified, 120, 60, 0},
    {RTYPE_Text, NEWHISTO_ITEM_LastElement, 120, 42, 0},
    {RTYPE_OptionButton, NEWHISTO_ITEM_AllModels, 330, 42, 0},
    {RTYPE_ToggleButton, NEWHISTO_ITEM_References, 396, 42, 0},
    {RTYPE_Text, NEWHISTO_ITEM_NotWritten, 120, 24, 0},
    {RTYPE_Text, NEWHISTO_ITEM_InPeriod, 390, 24, 0},
};

/* W and H in dialog units */
void layoutItems(MSDialog* db, int width, int height)
{
    if (DialogItem* chart = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, NEWHISTO_ITEM_Chart, 0))
    {
        Sextent e = chart->extent;
        // At the minimum size of 462 by 384 this gives 438 by 228, the extent the chart has in
        // kItems. A very low dialog yields height 0, not a negative one.
        e.width = Int16(width - 24);
        e.height = Int16(std::max(0, height - 156));
        mdlDialog_itemSetExtent(db, chart->itemIndex, &e, false);
    }
    for (const Place& p : kPlaces)
        if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, p.type, p.id, 0))
        {
            Sextent e = item->extent;
            e.x = Int16(p.left);
            // Rows hold their distance from the bottom edge, so a taller dialog gives its extra
            // height to the chart: at height 384 the chart type sits at 384 - 144 = 240.
            e.y = Int16(height - p.fromBottom);
            // A negative width stretches the item to 12 units from the right edge: 462 - 12 - 120
            // = 330 for the creation text at minimum width.
            if (p.width < 0)
                e.width = Int16(std::max(0, width - 12 - p.left));
            mdlDialog_itemSetExtent(db, item->itemIndex, &e, false);
        }
}

void sizeDialog(MSDialog* db, int width, int height)
{
    BSIRect extent{};
    mdlWindow_extentGet(&extent, db);
    // Corners are inclusive, hence the -1: a width of 462 from x 100 ends at 561. The origin stays
    // where it is.
    extent.corner = {extent.origin.x + width - 1, extent.origin.y + height - 1};
    mdlWindow_extentSet(db, &extent);
}

void dialogInitialised(MSDialog* db)
{
    DICTIONARY_SETTINGS_HISTO& histo = gSettings.dialog.histo;
    // The stored size is in pixels. If either side is 0 both are set to the minimum, converted
    // from dialog units.
    if (!histo.iXWinSize || !histo.iYWinSize)
    {
        histo.iXWinSize = mdlDialog_toPixels(db, HISTO_MIN_WIDTH);
        histo.iYWinSize = mdlDialog_toPixels(db, HISTO_MIN_HEIGHT);
    }
    sizeDialog(db, histo.iXWinSize, histo.iYWinSize);
}

void dialogResized(DialogMessage* message)
{
    MSDialog* db = message->db;
    const BSIRect& content = message->u.resize.newContent;
    const int minWidth = mdlDialog_toPixels(db, HISTO_MIN_WIDTH), minHeight = mdlDialog_toPixels(db, HISTO_MIN_HEIGHT);
    int width = content.corner.x - content.origin.x + 1, height = content.corner.y - content.origin.y + 1;
    // Too small a size is neither laid out nor stored; the dialog is enlarged and this call ends.
    if (width < minWidth || height < minHeight)
    {
        /* the host comes back with the larger size */
        sizeDialog(db, std::max(width, minWidth), std::max(height, minHeight));
        return;
    }
    // The layout works in dialog units, while the settings keep pixels, the unit dialogInitialised
    // hands to sizeDialog at the next opening.
    layoutItems(db, mdlDialog_toDCoord(db, width), mdlDialog_toDCoord(db, height));
    gSettings.dialog.histo.iXWinSize = width;
    gSettings.dialog.histo.iYWinSize = height;
    /* the chart has a new size: drawn again (its hook draws only while drawing is allowed) */
    if (DialogItem* chart = mdlDialog_itemGetByTypeAndId(db, RTYPE_Generic, NEWHISTO_ITEM_Chart, 0))
        mdlDialog_itemDrawEx(db, chart->itemIndex, 0);
}

void redraw(MSDialog* db)
{
    DICTIONARY_SETTINGS_HISTO& histo = gSettings.dialog.histo;
    newHisto_draw(db, histo.iChartType, &histo.iXMajorInterval, &histo.iXMinorInterval, histo.iAllModels);
}

} // namespace

const MdlResourceEntry newHisto_resources[] = {
    {RTYPE_DialogBox, NEWHISTO_DIALOGID, &kDialog, sizeof(DialogBoxRsc)},
};
const int newHisto_resourceCount = int(sizeof newHisto_resources / sizeof newHisto_resources[0]);

void histoHooks_dialogHook(DialogMessage* message)
{
    // Assumed handled; the default branch takes this back for message types not listed.
    message->msgUnderstood = true;
    switch (message->messageType)
    {
    case DIALOG_MESSAGE_CREATE:
        // The bits are added to the existing attributes, so those already set are kept.
        mdlDialog_attributesSet(message->db, mdlDialog_attributesGet(message->db) | HISTO_RESIZE_ATTRIBUTES);
        break;
    case DIALOG_MESSAGE_INIT:
        dialogInitialised(message->db);
        break;
    case DIALOG_MESSAGE_RESIZE:
        dialogResized(message);
        break;
    case DIALOG_MESSAGE_DESTROY:
        // The entries can be large and serve the dialog alone, so they go with it.
        newHisto_releaseAll();
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

void histoHooks_itemHook(DialogItemMessage* message)
{
    message->msgUnderstood = true;
    const Int32 id = message->dialogItemP ? message->dialogItemP->id : 0;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_DRAW:
        // Mode 2 only asks. The chart is the one item drawn here, and only once its data is ready.
        if (id == NEWHISTO_ITEM_Chart && newHisto_allowDraw(2))
            redraw(message->db);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // The entries belong to the former choice of models, so they are dropped and the gathered
        // mark is cleared before the redraw.
        if (id == NEWHISTO_ITEM_AllModels || id == NEWHISTO_ITEM_References)
            newHisto_releaseAll();
        if (newHisto_allowDraw(2))
        {
            // Drawing comes before the texts, so the counts and dates are taken from the entries
            // as they stand after it.
            redraw(message->db);
            histo_dialogUpdate(message->db);
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

/* ---- selecting by scan period ------------------------------------------------------------ */

namespace {

// The limits of the scan periods, worked out once before the scan and then used for every element
// tested.
struct PeriodBounds
{
    double start1 = 0, end1 = 0, start2 = 0, end2 = 0;
    bool   joined = false;
};

bool isInside(const PeriodBounds& bounds, double modified)
{
    const DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    return qxDgnFile_isWithinScanPeriod(modified, bounds.start1, bounds.end1, bounds.start2, bounds.end2,
                                        period.bActiveDate2, bounds.joined, period.iOperator, period.iOrSelector);
}

/* Asked once, after the time has passed: false when the user does not want to go on. */
bool keepGoing(UInt32 startTicks, unsigned percent, bool* asked)
{
    // The limit is 22 * 60 = 1320 ticks. The unsigned difference stays right if the tick counter
    // wraps. Once the question has been put, this returns true at once for the rest of the scan.
    if (*asked || mdlSystem_getTicks() - startTicks <= HISTO_QUESTION_SECONDS * HISTO_TICKS_PER_SECOND)
        return true;
    *asked = true;
    return qxDialog_openMessageBoxV(MSGBOX_OKCANCEL_112, MSGBOX_ICON_QUESTION,
                                    L"%ld seconds have elapsed and the selection process is %d%% complete.\n\n"
                                    L"Do you wish to continue?",
                                    long(HISTO_QUESTION_SECONDS), int(percent)) == ACTIONBUTTON_OK;
}

} // namespace

// The two flags combine: select with inside adds the elements in the period, select without inside
// adds those outside it, and select false removes the matching ones instead. Other elements keep
// their selection. Without an active first date nothing happens.
void newHisto_selectWithinScanPeriod(bool select, bool inside)
{
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    if (!period.bActiveDate1)
        return;
    DgnModelRefP model = mdlModelRef_getActive();
    PeriodBounds bounds;
    comConfig_getScanPeriodTimes(&bounds.start1, &bounds.end1, &bounds.start2, &bounds.end2, model, period.iSegment1,
                                 period.iSegment2, period.iMode1, period.iMode2, period.iOperator, period.iOrSelector,
                                 &period.date1, &period.date2, period.bActiveDate2, &bounds.joined);
    if (!model || !mdlModelRef_getDgnModel(model))
        return;

    // A bar that is already open belongs to a caller: it is updated here but not closed.
    const bool ownBar = !qxDialog_statusGetCompletionBarDBSP();
    if (ownBar)
        qxDialog_statusOpenCompletionBar(TEXT("Selecting elements..."));
    qxDialog_close(HISTO_ELEMENT_INFO_BOX);
    const UInt32 startTicks = mdlSystem_getTicks();

    unsigned first = 0, last = 0;
    qxDgnFile_getGraphicElmPos(model, &first, &last);
    mdlSystem_extendedAbortEnable(true);
    ScanCriteria* criteria = qxScan_createScanItem(model, nullptr, nullptr, nullptr, nullptr, first, nullptr, false,
                                                   QXSTRING_WILDCARD_Level(gSettings.config.iWildcardType), true);
    UInt32   position = first;
    unsigned shown = 0;
    bool     asked = false;
    if (criteria && (!first || qxScan_initialiseAtFilePos(criteria, model, &position) == QX_SUCCESS))
        for (;;)
        {
            unsigned found = 0;
            int      count = 1;
            if (qxScan_scanByScanItem(criteria, &found, sizeof found, &count, &position) != BUFF_FULL)
                break;
            mdlSystem_pumpMessages();
            const unsigned percent = qxDgnFile_getFilePercProgress(found, first, last);
            // The bar is touched only when the percentage rises, not for every element.
            if (percent > shown)
            {
                shown = percent;
                qxDialog_statusUpdateCompletionBar(nullptr, int(percent));
            }
            // Both checks come before the descriptor is read, so leaving here has nothing to free.
            // Elements handled so far keep their new selection state.
            if (!keepGoing(startTicks, percent, &asked) ||
                mainUtility_handleUserAbort(TEXT("Abort Scanning Design file ?"), gSettings.graphicsMode))
                break;
            MSElementDescr* dscr = nullptr;
            // As in gathering, an element that cannot be read ends the scan.
            if (!mdlElmdscr_read(&dscr, found, model, 0, nullptr))
                break;
            const bool graphic = (dscr->el.ehdr.flags & ELMHDR_GRAPHIC) && !(dscr->el.hdr.dhdr.props & ELMPROP_INVISIBLE);
            // Comparing with inside serves both directions: with inside false, an element outside
            // the period gives false == false and matches.
            if (graphic && isInside(bounds, qxElmdscr_getLastModifiedTime(dscr)) == inside)
            {
                if (select)
                    mdlSelect_addElement(found, model, false);
                else
                    mdlSelect_removeElement(found, model, false);
            }
            // Nothing between the read and this line leaves the loop, so each descriptor is freed
            // before the next is read.
            mdlElmdscr_freeAll(&dscr);
        }
    // Every way out of the loop arrives here, so the criteria, the bar opened above and the abort
    // setting are put back after an abort too.
    qxScan_destroyScanItem(&criteria);
    if (ownBar)
        qxDialog_statusCloseCompletionBar();
    mdlSystem_extendedAbortEnable(false);
}
