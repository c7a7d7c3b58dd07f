/*
 * Puts the settings of a Conform run into words and drives the options page on which they are
 * edited. conformDialog_describeRun builds one sentence from the feature classes, the levels, the
 * period or area, and the scale. Item messages come in through conformHooks_items, whose handlers
 * read the changed values from gSettings, the state these functions share. Many changes restart
 * the checking with reinitialise, while conformDialog_updateScanAreaItems brings settings and
 * items back into agreement. The phrase and help tables are indexed by numeric settings, so the
 * order of their entries must match the values of those settings.
 */
#include "conformOptions.h"
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include "conformDialog.h"
#include "conformDisplay.h"
#include "conformEngine.h"
#include "dialog.h"
#include "ftm.h"
#include "newHisto.h"
#include "qxDialogMsgBox.h"
#include "qxStringDynamic.h"
#include "reportDialog.h"
#include "toolsDialog.h"
#include "winCrt.h"
#include "clipBorder.h"
#include "comConfig.h"
#include "featureElmTypes.h"
#include "mdlFence.h"
#include "mdlModelRef.h"
#include "mdlTcb.h"
#include "qxClip.h"
#include "qxData.h"
#include "qxStringAsList.h"
#include "qxStringFixed.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"
#include "qxTime.h"
#include "toolsFence.h"

namespace {

/* Phrases of one period end by mode, before and after; today has one for both. */
struct PeriodPhrase
{
    const TChar* before;
    const TChar* after;
};

// The index is the period mode, in the same order as kModeTexts, so a mode added to one table
// needs an entry at the same place in the other. A mode past the end is described by an empty
// text.
const PeriodPhrase kPeriodPhrases[] = {
    {TEXT("before"), TEXT("after")},
    {TEXT("before V8 conversion at"), TEXT("after V8 conversion at")},
    {TEXT("before today"), TEXT("before today")},
    {TEXT("before first watermark certification at"), TEXT("after first watermark certification at")},
    {TEXT("before last watermark certification at"), TEXT("after last watermark certification at")},
    {TEXT("before first watermark invalidation at"), TEXT("after first watermark invalidation at")},
    {TEXT("before last certification invalidation at"), TEXT("after last certification invalidation at")},
    {TEXT("before first digitally signing at"), TEXT("after first digital signature at")},
    {TEXT("before last digital signature at"), TEXT("after last digital signature at")},
    {TEXT("before first digital signature invalidation at"), TEXT("after first digital signature invalidation at")},
    {TEXT("before last digital signature invalidation at"), TEXT("after last digital signature invalidation at")},
};

// Index of the "today" entry above. It selects the bracketed form of the phrase and marks the mode
// that cannot be combined with "after".
constexpr int kModeToday = 2;

/* "midnight on 10-Mar-2020" or "14:30 on 10-Mar-2020". */
void buildTimeText(TChar* out, size_t size, const DICTIONARY_SETTINGS_DATE& date)
{
    TChar time[64] = {};
    TChar day[64] = {};
    // Both parts must be 0: 00:30 goes through the hour and minute builder and is not called
    // midnight.
    if (date.iHour == 0 && date.iMin == 0)
        qxTChar_strncpy(time, TEXT("midnight"), 63);
    else
        qxTime_buildHourMinString(time, date.iHour, date.iMin);
    qxTime_buildDateString(day, date.iDay, date.iMonth, date.iYear);
    qxTChar_snprintf(out, size - 1, TEXT("%s on %s"), time, day);
}

// A class that the configuration does not check counts as on, because the user cannot choose it.
// With text checking off and the other classes ticked, the run is still described as "all".
// Linear, shape, dimension, leader and hatch have no such switch and must be on themselves.
bool allClassesOn(const DICTIONARY_SETTINGS& s)
{
    const DICTIONARY_SETTINGS_SCANTYPE& t = s.dialog.conform.scanType;
    const DICTIONARY_SETTINGS_CONFIG&   c = s.config;
    return t.iLinear && t.iShape && t.iDim && t.iLeader && t.iHatch && (t.iText || !c.bCheckText) &&
           (t.iTags || !c.bCheckTags) && (t.iCells || !c.bCheckCells) && (t.iSolid || !c.bCheck3dObjects);
}

// Mode 0 means the levels shown in a view and mode 1 all levels. Any other mode describes the list
// held in cLevelDescrA.
void describeLevels(TChar* out, size_t size)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    if (conform.iDefaultLevelMode == 0)
    {
        // lstvw counts views from 0, while the user sees them numbered from 1.
        qxTChar_snprintf(out, size - 1, TEXT("all levels displayed in view %d"), tcb->lstvw + 1);
        return;
    }
    if (conform.iDefaultLevelMode == 1)
    {
        qxTChar_snprintf(out, size - 1, TEXT("all levels"));
        return;
    }
    // The level field may fill its array without a terminator, so its length is taken with strnlen
    // and the text is converted into a zeroed buffer of twice that size.
    TChar levels[sizeof conform.cLevelDescrA * 2] = {};
    qxData_textFromCp1252Field(levels, sizeof levels / sizeof *levels, conform.cLevelDescrA,
                               strnlen(conform.cLevelDescrA, sizeof conform.cLevelDescrA));
    // Numeric range lists need their own count, because one comma-separated part such as 1-5
    // stands for several levels. Lists of names are counted by their commas.
    const int count = qxStringAsList_isNumericRange(levels, nullptr)
                          ? qxStringAsList_countAllMembersOfIntRangeList(levels, TEXT(","), nullptr, nullptr, TEXT(" "))
                          : qxStringAsList_getCount(levels, TEXT(","), nullptr, false);
    // The list itself is quoted only while it is short. Six levels, or three whose names make up
    // 70 characters, are given as a number instead.
    if (count > 5 || qxTChar_strlen(levels) > 64)
        qxTChar_snprintf(out, size - 1, TEXT("%d selected levels"), count);
    else
        qxTChar_snprintf(out, size - 1, TEXT("levels: '%s'"), levels);
}

// The first limit that applies wins: fence, then selection set, then border sheets. An empty out
// marks that nothing has been written, so a border search that fails still ends in "in the active
// model".
void describeArea(TChar* out, size_t size)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_CONFIG&  config = gSettings.config;
    out[0] = 0;
    // The fence setting alone is not enough. If no fence is defined, the next limits are tried.
    if (conform.iClipFence && mdlFence_isDefined())
    {
        const int mode = tools_getActiveFenceMode();
        const bool outside = (tcb->fenceFlags & TCB_FENCE_OUTSIDE) != 0;
        const bool overlap = mode == TOOLSFENCE_MODE_OVERLAP || mode == TOOLSFENCE_MODE_VOID_OVERLAP;
        // Gives, for instance, "outside and overlapping the active fence"; without overlap the
        // middle part is empty.
        qxTChar_snprintf(out, size - 1, TEXT("%s %sthe active fence"), outside ? TEXT("outside") : TEXT("inside"),
                         overlap ? TEXT("and overlapping ") : TEXT(""));
    }
    else if (conform.iSelectionSet)
        qxTChar_snprintf(out, size - 1, TEXT("%cif%c%s"), TEXT(' '), TEXT(' '),
                         conform.iSelectionSetInvert ? TEXT("deselected") : TEXT("selected"));
    else if (config.cBorderSheetsPlotShapeP && *config.cBorderSheetsPlotShapeP &&
             (config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside))
    {
        // Starts zeroed and is released below whether or not the search succeeds.
        QXP_Clip_Array_Struct borders{};
        if (clipBorder_findAll(&borders, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                               config.bBorderSheetsPlotShapeExists, nullptr) == QX_SUCCESS)
        {
            if (borders.count == 1)
                qxTChar_snprintf(out, size - 1, TEXT("inside the active scan border"));
            else
                qxTChar_snprintf(out, size - 1, TEXT("inside %d active scan borders"), borders.count);
        }
        clipBorder_freeClipArray(&borders);
    }
    if (!out[0])
        qxTChar_snprintf(out, size - 1, TEXT("in the active model"));
}

}  // namespace

// out carries no size, so the caller must provide room for the names of all classes;
// conformDialog_describeRun passes 256 characters. With no class on, out is empty and the result
// is still QX_SUCCESS.
int conformDialog_describeScanTypes(TChar* out, const DICTIONARY_SETTINGS* settings)
{
    if (!out || !settings)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_SCANTYPE& t = settings->dialog.conform.scanType;
    const DICTIONARY_SETTINGS_CONFIG&   c = settings->config;
    // The order here is the order of the names in the text. Cells, text and tags need both the
    // user's toggle and the configuration's switch.
    const struct
    {
        bool         on;
        const TChar* name;
    } classes[] = {
        {t.iCells && c.bCheckCells, TEXT("Cells")}, {t.iLinear != 0, TEXT("Linear")},
        {t.iShape != 0, TEXT("Shapes")},            {t.iText && c.bCheckText, TEXT("Text")},
        {t.iDim != 0, TEXT("Dimensions")},          {t.iTags && c.bCheckTags, TEXT("Tags")},
        {t.iHatch != 0, TEXT("Hatches")},           {t.iLeader != 0, TEXT("Leaders")},
        {t.iSolid != 0, TEXT("Solids")},
    };
    // The names are appended to what out already holds, so it has to start empty.
    out[0] = 0;
    for (const auto& cls : classes)
        if (cls.on)
            qxStringFixed_listAppend(out, TEXT("%s"), cls.name);
    return QX_SUCCESS;
}

// out must hold CONFORMOPTIONS_PERIOD_SIZE characters. Mode 0 with after set and "14:30 on
// 10-Mar-2020" gives "after 14:30 on 10-Mar-2020"; mode 2 gives "before today (14:30 on
// 10-Mar-2020)" whatever after is. An unknown mode is no error and leaves out empty.
int conformDialog_describePeriodPoint(TChar* out, bool after, int mode, const TChar* timeText)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (mode < 0 || mode >= int(sizeof kPeriodPhrases / sizeof *kPeriodPhrases))
        return QX_SUCCESS;
    const TChar* phrase = after ? kPeriodPhrases[mode].after : kPeriodPhrases[mode].before;
    qxTChar_snprintf(out, CONFORMOPTIONS_PERIOD_SIZE - 1, mode == kModeToday ? TEXT("%s (%s)") : TEXT("%s %s"), phrase,
                     timeText ? timeText : TEXT(""));
    return QX_SUCCESS;
}

// Joins one or two period points into a phrase, such as "after midnight on 1-Mar-2020 until before
// today (14:30 on 10-Mar-2020)". out must hold CONFORMOPTIONS_PERIOD_SIZE characters. With the
// first period off it is left empty and the result is QX_SUCCESS.
int conformDialog_describeScanPeriod(TChar* out, DgnModelRefP model, int segment1, int segment2, int mode1,
                                     int mode2, int op, int orSelector, DICTIONARY_SETTINGS_DATE* date1,
                                     DICTIONARY_SETTINGS_DATE* date2, bool firstOn, bool secondOn)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    // Both dates are required even when the second period is off, because both pointers go to
    // comConfig_getScanPeriodTimes.
    if (!firstOn || !date1 || !date2)
        return QX_SUCCESS;
    double start1 = 0, end1 = 0, start2 = 0, end2 = 0;
    bool   joined = false;
    // Called before the dates are put into words because it receives them through writable
    // pointers. The times it returns are not used for the text.
    comConfig_getScanPeriodTimes(&start1, &end1, &start2, &end2, model, segment1, segment2, mode1, mode2, op,
                                 orSelector, date1, date2, secondOn, &joined);

    TChar timeText[128];
    buildTimeText(timeText, sizeof timeText / sizeof *timeText, *date1);
    TChar first[CONFORMOPTIONS_PERIOD_SIZE];
    conformDialog_describePeriodPoint(first, segment1 != 0, mode1, timeText);
    if (!secondOn)
    {
        qxTChar_strncpy(out, first, CONFORMOPTIONS_PERIOD_SIZE - 1);
        out[CONFORMOPTIONS_PERIOD_SIZE - 1] = 0;
        return QX_SUCCESS;
    }
    // The same numbering as kOperatorTexts: 0 is or, 1 is and, 2 is until. Any other value also
    // reads as "or" here.
    const TChar* joiner = op == 2 ? TEXT("until") : op == 1 ? TEXT("and") : TEXT("or");
    // Appends in place. The limit is what is left of the buffer, so with 30 characters in use it
    // is CONFORMOPTIONS_PERIOD_SIZE - 31.
    qxTChar_snprintf(first + qxTChar_strlen(first), CONFORMOPTIONS_PERIOD_SIZE - 1 - qxTChar_strlen(first), TEXT(" %s"),
                     joiner);
    // timeText can be used again, since the first time has already been copied into first.
    buildTimeText(timeText, sizeof timeText / sizeof *timeText, *date2);
    TChar second[CONFORMOPTIONS_PERIOD_SIZE];
    conformDialog_describePeriodPoint(second, segment2 != 0, mode2, timeText);
    qxTChar_snprintf(out, CONFORMOPTIONS_PERIOD_SIZE - 1, TEXT("%s %s"), first, second);
    // Only "or" leaves open which of the two periods counts, so only it gets the closing words.
    if (op == 0)
    {
        const size_t used = qxTChar_strlen(out);
        qxTChar_snprintf(out + used, CONFORMOPTIONS_PERIOD_SIZE - 1 - used, TEXT(" %s"),
                         orSelector ? TEXT("whichever is last") : TEXT("whichever is first"));
    }
    return QX_SUCCESS;
}

// Typical result: "Conforming all features on all levels in the active model at active scale
// 1.000." out must hold CONFORMOPTIONS_DESCRIBE_SIZE wide characters.
int conformDialog_describeRun(WChar* out)
{
    if (!out)
        return QX_ERROR;
    TChar classes[256] = {};
    if (allClassesOn(gSettings))
        qxTChar_strncpy(classes, TEXT("all"), 255);
    else
    {
        conformDialog_describeScanTypes(classes, &gSettings);
        // Keeps the sentence readable when no class is on: "Conforming no features on ...".
        if (!classes[0])
            qxTChar_strncpy(classes, TEXT("no"), 255);
    }
    TChar levels[256] = {};
    describeLevels(levels, sizeof levels / sizeof *levels);

    TChar area[CONFORMOPTIONS_PERIOD_SIZE] = {};
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    // An active first period takes the place of the area in the sentence, so a fence, selection
    // set or border is not mentioned then.
    if (period.bActiveDate1)
        conformDialog_describeScanPeriod(area, mdlModelRef_getActive(), period.iSegment1, period.iSegment2, period.iMode1,
                                         period.iMode2, period.iOperator, period.iOrSelector, &period.date1,
                                         &period.date2, true, period.bActiveDate2);
    else
        describeArea(area, sizeof area / sizeof *area);

    // These values stand if the call below sets nothing: a scale of 1 and no second line about
    // alternative scales.
    double         scale = 1.0;
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(&scale, &multiScales);
    // A scale of 50 appears as '50.00000', in quotes. With UseScale off, or within 0.001 of 1 as
    // with 1.0005, the text is a plain 1.000.
    TChar scaleText[64];
    // a scale of 1 is no drawing scale
    if (gSettings.dialog.tools.drawingScale.UseScale && std::fabs(scale - 1.0) > 0.001)
        qxTChar_snprintf(scaleText, 63, TEXT("'%.5lf'"), scale);
    else
        qxTChar_strncpy(scaleText, TEXT("1.000"), 63);

    TChar text[CONFORMOPTIONS_DESCRIBE_SIZE];
    qxTChar_snprintf(text, CONFORMOPTIONS_DESCRIBE_SIZE - 1, TEXT("Conforming %s features on %s %s at active scale %s."),
                     classes, levels, area, scaleText);
    const size_t used = qxTChar_strlen(text);
    if (multiScales)
        qxTChar_snprintf(text + used, CONFORMOPTIONS_DESCRIBE_SIZE - 1 - used,
                         TEXT("\nAlternative scales of '%ls' are also allowed."), multiScales);
    // The terminator is written explicitly, as the conversion is told of one character less than
    // out holds.
    qxTChar_towcs(out, text, CONFORMOPTIONS_DESCRIBE_SIZE - 1);
    out[CONFORMOPTIONS_DESCRIBE_SIZE - 1] = 0;
    return QX_SUCCESS;
}

/* ---- the options page ------------------------------------------------------------------ */

namespace conformoptions {

struct HelpText
{
    Int32          id;
    const MSWChar* text;
};

// Holds the items whose help is the same in every state. Those whose text depends on the current
// choice have a case of their own in helpText and never reach this table.
const HelpText kHelpTexts[] = {
    {CONFORMOPTIONS_ITEM_SetLevels, L"Opens the Set Levels dialog box."},
    {CONFORMOPTIONS_ITEM_ShowBorder, L"Shows the first instance of the defined border sheet in all attached design files."},
    {CONFORMOPTIONS_ITEM_FileHistory, L"This opens the File History dialog, which displays the history of elements added "
                                      L"to the current model in a line chart."},
    {CONFORMOPTIONS_ITEM_Period1, L"If ON, Conform will only check elements within the selected time period"},
    {CONFORMOPTIONS_ITEM_Period2, L"If ON, then a second time period can be defined to limit the Confom scan to"},
    {CONFORMOPTIONS_ITEM_ScanBorders,
     L"If ON, then Conform will restrict the scan area of the design file to the defined border shape."},
    {CONFORMOPTIONS_ITEM_AllowRanges,
     L"If ON, then features will be allowed to have a range of levels, colours, weights and styles; as defined in the "
     L"'Allowed Ranges' tab of the feature options. If it is OFF, then features must be a perfect match to the "
     L"criteria defined in the feature tables."},
    {CONFORMOPTIONS_ITEM_SelectionSet, L"If ON, Conform will only check elements within the current selection set."},
    {CONFORMOPTIONS_ITEM_ScalePerFile, L"If ON, then the active drawing scale will be applied to each design file."},
    {CONFORMOPTIONS_ITEM_Linear, L"If ON, Conform will check linear elements (lines, line strings, curves strings, arcs, "
                                L"complex chains, and B-spline curves)."},
    {CONFORMOPTIONS_ITEM_Shapes,
     L"If ON, Conform will check shape elements (shapes, complex shapes, ellipses and B-spline shapes)."},
    {CONFORMOPTIONS_ITEM_Text, L"If ON, Conform will check text elements (text and text nodes)."},
    {CONFORMOPTIONS_ITEM_Cells, L"If ON, Conform will check cell elements (normal cells, shared cell definitions and "
                               L"shared cell instances)."},
    {CONFORMOPTIONS_ITEM_Dimensions, L"If ON, Conform will check Dimension elements."},
    {CONFORMOPTIONS_ITEM_Tags, L"If ON, Conform will check tag (attribute) elements."},
    {CONFORMOPTIONS_ITEM_Leaders, L"If ON, Conform will check Leader Line elements."},
    {CONFORMOPTIONS_ITEM_Hatches, L"If ON, Conform will check Hatched shape elements."},
    {CONFORMOPTIONS_ITEM_Solids,
     L"If ON, Conform will check 3D solid elements (cones, slabs, smart solids, surfaces, etc)."},
    {CONFORMOPTIONS_ITEM_AllClasses, L"The option toggles the on/off status of all scan feature type toggles."},
    {CONFORMOPTIONS_ITEM_Levels, L"Defines what levels are currently chosen to Conform on."},
    {CONFORMOPTIONS_ITEM_BorderName, L"Defines the name of the border feature used."},
    {CONFORMOPTIONS_ITEM_Day1, L"Defines the day of the scan."},
    {CONFORMOPTIONS_ITEM_Day2, L"Defines the day of the scan."},
    {CONFORMOPTIONS_ITEM_Year1, L"Defines the year of the scan."},
    {CONFORMOPTIONS_ITEM_Year2, L"Defines the year of the scan."},
    {CONFORMOPTIONS_ITEM_DefaultLevels, L"Defines what levels are scanned on by default."},
    {CONFORMOPTIONS_ITEM_Month1, L"Defines the month of the scan."},
    {CONFORMOPTIONS_ITEM_Month2, L"Defines the month of the scan."},
    {CONFORMOPTIONS_ITEM_WhichPeriod,
     L"This option defines which of the two times periods to use.\n'Whichever comes first' will choose which of the "
     L"two time periods begins earlier than the other.\n'Whichever comes last' will preference the scan period that "
     L"begins later. This may vary from file to based on the date of V8 conversion, certification, etc."},
    {CONFORMOPTIONS_ITEM_ActiveScale, L"Opens the Active Drawing Scale dialog box."},
};

// Indexed by iFixRangesMode; helpText maps values above 2 to the last entry.
const MSWChar* const kFixRangesTexts[] = {
    L"Automatic' means that elements automatically have their symbology changed to match the Drafting criteria.",
    L"The 'Never Fix Ranges' option means that elements with ranges are left as-is, unless there is a conformance "
    L"mismatch with the ranged value",
    L"The 'On Conform Change' option means that elements will have their symbology changed to match the chosen feature "
    L"when the user presses 'Change' or 'Change All' on an unmatched element, regardless of whether that criteria was "
    L"non-conforming.",
};

// Indexed by iMode1 and iMode2, in the order of kPeriodPhrases.
const MSWChar* const kModeTexts[] = {
    L"This Date' allows the user to define a date (starting after midnight) to define the beginning or end of the scan "
    L"period.",
    L"V8 Conversion' automatically calculates a time and date 30 seconds before or after the DGN file was converted to "
    L"V8 format. If the file was created new from a V8 seed, then it is the file creation time that is used.",
    L"Today' means that the current time and date will be automatically substituted in.",
    L"First Certified' means that the time and date of the creation of the first certification watermark will be "
    L"automatically used for the scan period.",
    L"Last Certified' means that the time and date of the creation of the last certification watermark will be "
    L"automatically used for the scan period. This will only differ from the 'First Certified' option if there are "
    L"multiple watermarks in the design file placed by different users.",
    L"First Certify Invalidated' means that the time and date of invalidation (single or double-cross) of the first "
    L"certification watermark will be automatically used for the scan period.",
    L"Last Certify Invalidated' means that the time and date of invalidation (single or double-cross) of the last "
    L"certification watermark will be automatically used for the scan period. This will only differ from the 'First "
    L"Invalidated' option if there are multiple watermarks in the design file placed by different users.",
    L"First Digitally Signed' means that the time and date of the creation of the first digital signature will be "
    L"automatically used for the scan period.",
    L"Last Digitally Signed' means that the time and date of the creation of the last digital signature will be "
    L"automatically used for the scan period. This will only differ from the 'First Signed' option if there are "
    L"multiple signatures in the design file placed by different users.",
    L"First Signature Invalidated' means that the time and date of invalidation (single or double-cross) of the first "
    L"digital signature will be automatically used for the scan period.",
    L"Last Signature Invalidated' means that the time and date of invalidation (single or double-cross) of the last "
    L"digital signature will be automatically used for the scan period. This will only differ from the 'First "
    L"Signature Invalidated' option if there are multiple signatures in the design file placed by different users.",
};

// Indexed by iOperator, with the values that conformDialog_describeScanPeriod receives as op.
const MSWChar* const kOperatorTexts[] = {
    L"Or' splits the two defined time periods into separate optional times, only one of which will be used.",
    L"And' joins the two defined dates into one contiguous time period for which elements must satisfy both time "
    L"periods.",
    L"Until' joins the two defined dates into one contiguous time period, starting at the first date and ending at the "
    L"second date.",
};

// N is deduced from the table, so the bound follows its length. The sign is tested before the
// cast, since a negative choice would turn into a huge size_t. Choice 3 of the three operator
// texts gives an empty string.
template <size_t N>
const MSWChar* choiceText(const MSWChar* const (&texts)[N], int choice)
{
    return choice >= 0 && size_t(choice) < N ? texts[choice] : L"";
}

/* "<lead>\n<text of the choice>"; a choice outside the table leaves the lead and its line feed. */
template <size_t N>
std::wstring withChoice(const MSWChar* lead, const MSWChar* const (&texts)[N], int choice)
{
    return std::wstring(lead) + L"\n" + choiceText(texts, choice);
}

/* The focus help of the item; empty for items without one. */
std::wstring helpText(Int32 id)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_PERIOD&  period = conform.period;
    const MSWChar* lead = L"This option helps to define the time period to use when scanning elements by modification date.\n";
    switch (id)
    {
    case CONFORMOPTIONS_ITEM_FixRanges:
    {
        // every mode from 2 up is "on conform change"
        const int mode = conform.scanType.iFixRangesMode;
        // A negative mode shows the introduction alone; a mode of 5 uses entry 2.
        return std::wstring(L"Defines how elements that Conform allows (due to symbology ranges) are treated .\n") +
               (mode < 0 ? L"" : kFixRangesTexts[mode > 2 ? 2 : mode]);
    }
    case CONFORMOPTIONS_ITEM_Segment1:
    case CONFORMOPTIONS_ITEM_Segment2:
    {
        // Only 0 and 1 have a text. Another value returns an empty string, and then showHelp
        // displays nothing new.
        const int segment = id == CONFORMOPTIONS_ITEM_Segment1 ? period.iSegment1 : period.iSegment2;
        if (segment == 0)
            return std::wstring(lead) + L"'Before' means to search anything before the given date and time.";
        if (segment == 1)
            return std::wstring(lead) + L"'After' means to search for elements modified after this date and time.";
        return L"";
    }
    case CONFORMOPTIONS_ITEM_Mode1:
        return withChoice(L"This option defines the first scanning period mode.", kModeTexts, period.iMode1);
    case CONFORMOPTIONS_ITEM_Mode2:
        return withChoice(L"This option defines the second scanning period mode.", kModeTexts, period.iMode2);
    case CONFORMOPTIONS_ITEM_Operator:
        return withChoice(L"This option defines the logical operator joining the two scanning periods.", kOperatorTexts,
                          period.iOperator);
    default:
        for (const HelpText& h : kHelpTexts)
            if (h.id == id)
                return h.text;
        return L"";
    }
}

// For an item without help no call is made, so a text displayed earlier is not replaced from here.
void showHelp(MSDialog* db, Int32 id)
{
    const std::wstring text = helpText(id);
    if (!text.empty())
        dialog_displayFocusMLText(db, text.c_str());
}

/* Conform checking starts again for the loaded tables. */
void reinitialise()
{
    // The builder fills four strings and this function frees all four, though only the names are
    // passed on. They are freed after conform_initialise, which reads the names.
    char *names = nullptr, *versions = nullptr, *modified = nullptr, *checksums = nullptr;
    ftm_buildSelectedTablesString(gSettings.tableList, &names, &versions, &modified, &checksums);
    conform_initialise(names);
    qxStringDynamic_freeA(&names);
    qxStringDynamic_freeA(&versions);
    qxStringDynamic_freeA(&modified);
    qxStringDynamic_freeA(&checksums);
}

// The list is filled before the dialog is updated, so the update works on the new rows.
void refillMatches()
{
    conform_showMatches();
    conformDialog_updateDialog();
}

// Does nothing unless the history chart is open and allows drawing. The two intervals are passed
// by address, so drawing can change the stored settings.
void redrawHistory()
{
    MSDialog* chart = mdlDialog_find(NEWHISTO_DIALOGID, nullptr);
    if (chart && newHisto_allowDraw(2))
    {
        DICTIONARY_SETTINGS_HISTO& histo = gSettings.dialog.histo;
        newHisto_draw(chart, histo.iChartType, &histo.iXMajorInterval, &histo.iXMinorInterval, histo.iAllModels);
    }
}

// Common path of the period items. Updating the items also normalises the first date and validates
// the period, so the chart is drawn last, from the settled values.
void periodChanged(MSDialog* db)
{
    reinitialise();
    conformDialog_updateScanAreaItems(db);
    redrawHistory();
}

// An item that the dialog does not hold is skipped. The enabled state is set for hidden items too,
// so it already fits when they are shown again.
void setItem(MSDialog* db, UInt32 type, Int32 id, bool shown, bool enabled)
{
    DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0);
    if (!item)
        return;
    if (shown)
        mdlDialog_itemShow(db, item->itemIndex, false);
    else
        mdlDialog_itemHide(db, item->itemIndex, false);
    mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

// Leaves visibility alone; setItem is for items that also come and go.
void enableItem(MSDialog* db, UInt32 type, Int32 id, bool enabled)
{
    if (DialogItem* item = mdlDialog_itemGetByTypeAndId(db, type, id, 0))
        mdlDialog_itemSetEnabledState(db, item->itemIndex, enabled, false);
}

/* A selection-set scan and the display mode 'Select' exclude each other. */
void selectionSetChanged()
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // Only a selection set switched on while 'Select' is active is a conflict. Switching it off
    // passes over the message and the commands.
    if (conform.iSelectionSet && conform.bSelect)
    {
        qxDialog_openMessageBox(-97,
                                L"Scan by selection set is not compatible with the 'Select' mode in the display "
                                L"options. The display mode will now be switched from 'Select' to 'Flash'.",
                                MSGBOX_ICON_WARNING);
        // Both commands are only queued, so the code below cannot count on their effect yet.
        mdlDialog_cmdNumberQueue(true, 0x03111D0200000000ULL, nullptr, nullptr);
        mdlDialog_cmdNumberQueue(true, 0x031A030000000000ULL, nullptr, nullptr);
    }
    // The tools dialog may be closed; then only the checking is restarted.
    if (MSDialog* tools = toolsDialog_getDialogP())
        if (DialogItem* toggle =
                mdlDialog_itemGetByTypeAndId(tools, RTYPE_ToggleButton, CONFORMOPTIONS_TOOLS_ITEM_SelectMode, 0))
        {
            if (conform.iSelectionSet)
            {
                // Setting the value changes what the toggle shows, and setting the state carries
                // it to the variable behind it, so the two calls belong together in this order.
                MSValueDescr off{};
                off.formatType = FMT_LONG;
                off.value.lVal = 0;
                mdlDialog_itemSetValue(nullptr, FMT_LONG, &off, nullptr, tools, toggle->itemIndex);
                mdlDialog_itemSetState(nullptr, tools, toggle->itemIndex);
            }
            // Ending the selection-set scan makes the toggle available again, but does not turn
            // 'Select' back on.
            mdlDialog_itemSetEnabledState(tools, toggle->itemIndex, !conform.iSelectionSet, true);
        }
    reinitialise();
}

// Copies the "all" toggle to each class, and a class that the configuration does not check stays
// off. With tag checking disabled, switching all on leaves iTags at 0, which allClassesOn still
// accepts as all.
void allClassesChanged(MSDialog* db)
{
    DICTIONARY_SETTINGS_SCANTYPE&     t = gSettings.dialog.conform.scanType;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;
    // Reduced to 0 or 1, so the class settings do not inherit some other nonzero value.
    const Int32 on = t.iToggleAll ? 1 : 0;
    t.iLinear = t.iShape = t.iDim = t.iHatch = t.iLeader = on;
    t.iText = on && c.bCheckText;
    t.iCells = on && c.bCheckCells;
    t.iTags = on && c.bCheckTags;
    t.iSolid = on && c.bCheck3dObjects;
    reinitialise();
    // The class settings were written directly, so the toggles have to be told to show them.
    mdlDialog_itemsSynch(db);
}

// Turns the chosen level mode into a level string and stores it in cLevelDescrA, which
// describeLevels reads. If the levels cannot be resolved the field keeps its old text, but the
// checking is restarted all the same.
void defaultLevelsChanged(MSDialog* db)
{
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    // Much of a long level string may not fit the settings field, so it is built here at full
    // length and shortened afterwards. Cutting "10,11,120" at eight characters would leave level
    // 12; cutting at the comma leaves "10,11".
    MSWChar text[768] = L"";
    // As many wide characters as the field has bytes, enough for one per byte of the Windows-1252
    // text.
    MSWChar given[sizeof conform.cLevelDescrA] = L"";
    qxData_wideFromCp1252Field(given, sizeof conform.cLevelDescrA, conform.cLevelDescrA,
                               strnlen(conform.cLevelDescrA, sizeof conform.cLevelDescrA));
    // the record's field has no room behind the level string for its summary
    if (dialog_levelStringSetByMode(mdlModelRef_getActive(), text, conform.iDefaultLevelMode, given, 768, nullptr,
                                    nullptr) == QX_SUCCESS)
    {
        // whole members only: a code cut short names another level
        qxStringTruncate_atRightSeparatorExt(text, L"", L',', int(sizeof conform.cLevelDescrA - 1), L"\"");
        qxData_wideToCp1252Field(conform.cLevelDescrA, sizeof conform.cLevelDescrA, text);
    }
    reinitialise();
    mdlDialog_itemsSynch(db);
}

/* The first date as the C library reads it: 31 February is 3 March; an impossible date is
   today. */
void normaliseFirstDate(DICTIONARY_SETTINGS_DATE& date)
{
    std::tm t{};
    t.tm_mday = date.iDay;
    // The C library counts months from 0 and years from 1900. 31 February 2023 goes in as day 31
    // of month 1 in year 123 and comes out as 3 March; in the leap year 2024 it becomes 2 March.
    t.tm_mon = date.iMonth - 1;
    t.tm_year = date.iYear - 1900;
    t.tm_hour = 12;   // away from a daylight-saving change at midnight
    // Lets the library work out whether daylight saving applies on that day.
    t.tm_isdst = -1;
    std::time_t when = std::mktime(&t);
    if (when == std::time_t(-1))
        when = std::time(nullptr);
    std::tm local{};
    // The Microsoft form of the call, with the result first; standard C has the arguments the
    // other way round.
    localtime_s(&local, &when);
    // Only day, month and year are written back. The hour and minute in the setting stay as they
    // were, so noon does not leak into the period.
    date.iDay = local.tm_mday;
    date.iMonth = local.tm_mon + 1;
    date.iYear = local.tm_year + 1900;
}

} // namespace conformoptions

// Entry point for the messages of the dialog's items. Each handler relies on the setting behind
// the item being up to date, as none of them takes the new value from the message.
void conformHooks_items(DialogItemMessage* message)
{
    using namespace conformoptions;
    // Assumed understood; the branches that do not handle a message take this back.
    message->msgUnderstood = true;
    MSDialog*   db = message->db;
    DialogItem* item = message->dialogItemP;
    // A message without an item gets id 0.
    const Int32 id = item ? item->id : 0;
    DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    switch (message->messageType)
    {
    case DITEM_MESSAGE_KEYSTROKE:
        // Only the filter reacts to single keys; for other items the keystroke is handed back as
        // not understood.
        if (id != CONFORMDIALOG_ITEM_Filter)
        {
            message->msgUnderstood = false;
            break;
        }
        // Carries the typed text to the setting first, since refilling the list before that would
        // use the filter as it was one key earlier.
        mdlDialog_itemSetState(nullptr, db, message->itemIndex);
        refillMatches();
        break;
    case DITEM_MESSAGE_FOCUSIN:
        showHelp(db, id);
        break;
    case DITEM_MESSAGE_SYNCHRONIZE:
        // The filter can be used only when both the filter setting and the active filter are on.
        if (id == CONFORMDIALOG_ITEM_Filter)
            mdlDialog_itemSetEnabledState(db, message->itemIndex,
                                          conform.filter.biOn && gSettings.dialog.draft.iActiveFilter, false);
        break;
    case DITEM_MESSAGE_STATECHANGED:
        // A change message without a real change is taken as handled but does no work, which
        // avoids restarting the checking for nothing.
        if (!message->u.stateChanged.reallyChanged)
            break;
        switch (id)
        {
        case CONFORMOPTIONS_ITEM_ScanBorders:
            reinitialise();
            conformDialog_updateScanAreaItems(db);
            break;
        case CONFORMOPTIONS_ITEM_Toggle35106:
        // Changes only which items are available, so the checking is not restarted.
        case CONFORMOPTIONS_ITEM_AllowRanges:
            conformDialog_updateScanAreaItems(db);
            break;
        case CONFORMOPTIONS_ITEM_SelectionSet:
            selectionSetChanged();
            break;
        case CONFORMOPTIONS_ITEM_Linear:
        case CONFORMOPTIONS_ITEM_Shapes:
        case CONFORMOPTIONS_ITEM_Text:
        case CONFORMOPTIONS_ITEM_Cells:
        case CONFORMOPTIONS_ITEM_Dimensions:
        case CONFORMOPTIONS_ITEM_Tags:
        case CONFORMOPTIONS_ITEM_Leaders:
        case CONFORMOPTIONS_ITEM_Hatches:
        case CONFORMOPTIONS_ITEM_Solids:
            reinitialise();
            break;
        case CONFORMOPTIONS_ITEM_AllClasses:
            allClassesChanged(db);
            break;
        case CONFORMOPTIONS_ITEM_Period1:
        case CONFORMOPTIONS_ITEM_Period2:
        case CONFORMOPTIONS_ITEM_Day1:
        case CONFORMOPTIONS_ITEM_Day2:
        case CONFORMOPTIONS_ITEM_Year1:
        case CONFORMOPTIONS_ITEM_Year2:
            periodChanged(db);
            break;
        case CONFORMOPTIONS_ITEM_DefaultLevels:
            defaultLevelsChanged(db);
            break;
        case CONFORMOPTIONS_ITEM_ListChoice:
        case CONFORMDIALOG_ITEM_ListShow:
            refillMatches();
            break;
        // The help of this popup depends on the choice, so it is shown again after the change and
        // not just when the focus arrives.
        case CONFORMOPTIONS_ITEM_FixRanges:
            mdlDialog_focusItemIndexSet(db, message->itemIndex, false);
            showHelp(db, id);
            break;
        case CONFORMOPTIONS_ITEM_Segment1:
        case CONFORMOPTIONS_ITEM_Segment2:
        case CONFORMOPTIONS_ITEM_Month1:
        case CONFORMOPTIONS_ITEM_Month2:
        case CONFORMOPTIONS_ITEM_Mode1:
        case CONFORMOPTIONS_ITEM_Mode2:
        case CONFORMOPTIONS_ITEM_Operator:
        case CONFORMOPTIONS_ITEM_WhichPeriod:
        {
            // Either item can complete the forbidden pair, so both are tested: choosing "after"
            // while the mode is today, or today while "after" is set, puts iSegment1 back to 0.
            // This comes before periodChanged, so the restarted checking already sees the
            // corrected value.
            DICTIONARY_SETTINGS_PERIOD& period = conform.period;
            // today has no "after"
            if (period.bActiveDate1 && (id == CONFORMOPTIONS_ITEM_Segment1 || id == CONFORMOPTIONS_ITEM_Mode1) &&
                period.iSegment1 == 1 && period.iMode1 == kModeToday)
                period.iSegment1 = 0;
            periodChanged(db);
            mdlDialog_focusItemIndexSet(db, message->itemIndex, false);
            showHelp(db, id);
            mdlDialog_itemsSynch(db);
            break;
        }
        default:
            // Turning to another page refreshes the items; a change of any other unlisted item is
            // left to the dialog manager.
            if (item && item->type == RTYPE_TabPageList)
                conformDialog_updateScanAreaItems(db);
            else
                message->msgUnderstood = false;
            break;
        }
        break;
    default:
        message->msgUnderstood = false;
        break;
    }
}

// Besides showing, hiding and enabling items, this changes settings: it switches off classes that
// are not allowed, normalises the first date and has the period validated. Call it after a change
// to any of these. A null dialog counts as success and changes nothing.
int conformDialog_updateScanAreaItems(MSDialog* db)
{
    using namespace conformoptions;
    if (!db)
        return QX_SUCCESS;
    DICTIONARY_SETTINGS_CONFORM&      conform = gSettings.dialog.conform;
    DICTIONARY_SETTINGS_SCANTYPE&     t = conform.scanType;
    const DICTIONARY_SETTINGS_CONFIG& c = gSettings.config;

    MSDialog* report = nullptr;
    // The third report page is hidden only when there are exactly three; index 2 is the third, as
    // pages count from 0.
    if (reportDialog_getItems(&report, nullptr, nullptr) == QX_SUCCESS && report)
        if (DialogItem* pages = mdlDialog_itemGetByTypeAndId(report, RTYPE_TabPageList, CONFORMOPTIONS_ITEM_ReportPages, 0))
            if (mdlDialog_tabPageListGetPageCount(pages->rawItemP) == 3)
                if (DialogItem* third = mdlDialog_tabPageListGetPageByIndex(pages->rawItemP, 2))
                    mdlDialog_itemHide(report, third->itemIndex, false);

    // on is a reference to the setting itself, so an assignment through the const entries of this
    // table still reaches gSettings: const fixes the reference, not the value it refers to.
    const struct
    {
        Int32& on;
        bool   allowed;
        Int32  item;
    } classes[] = {
        {t.iCells, c.bCheckCells != 0, CONFORMOPTIONS_ITEM_Cells},
        {t.iText, c.bCheckText != 0, CONFORMOPTIONS_ITEM_Text},
        {t.iTags, c.bCheckTags != 0, CONFORMOPTIONS_ITEM_Tags},
        {t.iSolid, c.bCheck3dObjects != 0, CONFORMOPTIONS_ITEM_Solids},
    };
    for (const auto& cls : classes)
    {
        // One way only: a class that becomes allowed again is enabled but stays off until the user
        // turns it on.
        if (!cls.allowed)
            cls.on = 0;
        enableItem(db, RTYPE_ToggleButton, cls.item, cls.allowed);
    }
    // Without allowed ranges there is nothing to fix, so the choice is greyed.
    enableItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_FixRanges, t.iAllowRanges != 0);

    std::wstring border = L"<Disabled>";
    bool         borderFound = false;
    // A fence in force takes precedence over the border sheets, as in describeArea, and the border
    // then reads "<Disabled>". The same text stands when no border is named or none is found.
    const bool   fenceInForce = mdlFence_isDefined() && conform.iClipFence;
    if (c.cBorderSheetsPlotShapeP && *c.cBorderSheetsPlotShapeP && !fenceInForce)
    {
        QXP_Clip_Array_Struct borders{};
        WChar                 found[CLIPBORDER_MESSAGE_SIZE] = L"";
        if (clipBorder_findAll(&borders, c.cBorderSheetsPlotShapeP, c.cBorderSheetsP,
                               c.bBorderSheetsPlotShapeExists != 0, found) == QX_SUCCESS)
        {
            border = found;
            borderFound = true;
        }
        clipBorder_freeClipArray(&borders);
    }
    // Shortens to at most 255 characters. The min is needed because resize would pad a shorter
    // text with null characters.
    border.resize(std::min(border.size(), size_t(255)));
    if (DialogItem* text = mdlDialog_itemGetByTypeAndId(db, RTYPE_Text, CONFORMOPTIONS_ITEM_BorderName, 0))
        mdlDialog_itemSetValue(nullptr, 0, nullptr, border.c_str(), db, text->itemIndex);
    enableItem(db, RTYPE_PushButton, CONFORMOPTIONS_ITEM_ShowBorder, borderFound);

    enableItem(db, RTYPE_Text, CONFORMOPTIONS_ITEM_DrawingScale, gSettings.dialog.tools.drawingScale.UseScale != 0);
    enableItem(db, RTYPE_Text, CONFORMOPTIONS_ITEM_RestrictSort, conform.iRestrictSort != 0);

    DICTIONARY_SETTINGS_PERIOD& period = conform.period;
    // a is whether periods may be used at all, p1 and p2 whether each is switched on. Broadly, p1
    // and p2 decide what is visible and a decides what can be changed, so with a off an active
    // period can still be read.
    const bool a = period.bAllow, p1 = period.bActiveDate1, p2 = period.bActiveDate2;
    const bool both = p1 && p2;
    enableItem(db, RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Period1, a);
    // The second period is offered only once the first is on. If p2 is still set while p1 is off,
    // both is false and the second row stays hidden.
    setItem(db, RTYPE_ToggleButton, CONFORMOPTIONS_ITEM_Period2, p1, a && p1);
    setItem(db, RTYPE_PushButton, CONFORMOPTIONS_ITEM_PeriodButton1, p1, p1);
    setItem(db, RTYPE_PushButton, CONFORMOPTIONS_ITEM_PeriodButton2, p1, p1);
    enableItem(db, RTYPE_GroupBox, CONFORMOPTIONS_ITEM_DateGroup1, p1);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Segment1, true, a && p1);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Mode1, p1, a && p1);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Operator, p1, a && both);
    // Choosing between the periods makes sense only for "or", operator 0; with "and" or "until"
    // the popup disappears.
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_WhichPeriod, a && both && period.iOperator == 0,
            a && both && period.iOperator == 0);
    // Only mode 0 takes its date from the user. With mode 2 the day, month and year remain visible
    // but greyed.
    const bool date1Editable = a && p1 && period.iMode1 == 0;
    setItem(db, RTYPE_Text, CONFORMOPTIONS_ITEM_Day1, p1, date1Editable);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Month1, p1, date1Editable);
    setItem(db, RTYPE_Text, CONFORMOPTIONS_ITEM_Year1, p1, date1Editable);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Segment2, both, a && both);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Mode2, both, a && both);
    const bool date2Editable = a && both && period.iMode2 == 0;
    setItem(db, RTYPE_Text, CONFORMOPTIONS_ITEM_Day2, both, date2Editable);
    setItem(db, RTYPE_OptionButton, CONFORMOPTIONS_ITEM_Month2, both, date2Editable);
    setItem(db, RTYPE_Text, CONFORMOPTIONS_ITEM_Year2, both, date2Editable);
    // The first date is normalised if it is the user's own or if periods are not allowed.
    // Otherwise, a date belonging to a computed mode is left alone.
    if (p1 && (!a || period.iMode1 == 0))
        normaliseFirstDate(period.date1);

    // Comes after the date has been made a real one and before the synchronisation, so the items
    // show the period as validation leaves it.
    comConfig_validateScanPeriodSettings(&period, mdlModelRef_getActive(), 0);
    mdlDialog_itemsSynch(db);
    return QX_SUCCESS;
}
