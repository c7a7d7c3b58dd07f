#include "conformOptions.h"
#include <cmath>
#include <cstring>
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

constexpr int kModeToday = 2;

/* "midnight on 10-Mar-2020" or "14:30 on 10-Mar-2020". */
void buildTimeText(TChar* out, size_t size, const DICTIONARY_SETTINGS_DATE& date)
{
    TChar time[64] = {};
    TChar day[64] = {};
    if (date.iHour == 0 && date.iMin == 0)
        qxTChar_strncpy(time, TEXT("midnight"), 63);
    else
        qxTime_buildHourMinString(time, date.iHour, date.iMin);
    qxTime_buildDateString(day, date.iDay, date.iMonth, date.iYear);
    qxTChar_snprintf(out, size, TEXT("%s on %s"), time, day);
}

bool allClassesOn(const DICTIONARY_SETTINGS& s)
{
    const DICTIONARY_SETTINGS_SCANTYPE& t = s.dialog.conform.scanType;
    const DICTIONARY_SETTINGS_CONFIG&   c = s.config;
    return t.iLinear && t.iShape && t.iDim && t.iLeader && t.iHatch && (t.iText || !c.bCheckText) &&
           (t.iTags || !c.bCheckTags) && (t.iCells || !c.bCheckCells) && (t.iSolid || !c.bCheck3dObjects);
}

void describeLevels(TChar* out, size_t size)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    if (conform.iDefaultLevelMode == 0)
    {
        qxTChar_snprintf(out, size, TEXT("all levels displayed in view %d"), tcb->lstvw + 1);
        return;
    }
    if (conform.iDefaultLevelMode == 1)
    {
        qxTChar_snprintf(out, size, TEXT("all levels"));
        return;
    }
    TChar levels[sizeof conform.cLevelDescrA * 2] = {};
    qxData_textFromCp1252Field(levels, sizeof levels / sizeof *levels, conform.cLevelDescrA,
                               strnlen(conform.cLevelDescrA, sizeof conform.cLevelDescrA));
    const int count = qxStringAsList_isNumericRange(levels, nullptr)
                          ? qxStringAsList_countAllMembersOfIntRangeList(levels, TEXT(","), nullptr, nullptr, TEXT(" "))
                          : qxStringAsList_getCount(levels, TEXT(","), nullptr, false);
    if (count > 5 || qxTChar_strlen(levels) > 64)
        qxTChar_snprintf(out, size, TEXT("%d selected levels"), count);
    else
        qxTChar_snprintf(out, size, TEXT("levels: '%s'"), levels);
}

void describeArea(TChar* out, size_t size)
{
    const DICTIONARY_SETTINGS_CONFORM& conform = gSettings.dialog.conform;
    const DICTIONARY_SETTINGS_CONFIG&  config = gSettings.config;
    out[0] = 0;
    if (conform.iClipFence && mdlFence_isDefined())
    {
        const int mode = tools_getActiveFenceMode();
        const bool outside = (tcb->fenceFlags & TCB_FENCE_OUTSIDE) != 0;
        const bool overlap = mode == TOOLSFENCE_MODE_OVERLAP || mode == TOOLSFENCE_MODE_VOID_OVERLAP;
        qxTChar_snprintf(out, size, TEXT("%s %sthe active fence"), outside ? TEXT("outside") : TEXT("inside"),
                         overlap ? TEXT("and overlapping ") : TEXT(""));
    }
    else if (conform.iSelectionSet)
        qxTChar_snprintf(out, size, TEXT("%cif%c%s"), TEXT(' '), TEXT(' '),
                         conform.iSelectionSetInvert ? TEXT("deselected") : TEXT("selected"));
    else if (config.cBorderSheetsPlotShapeP && *config.cBorderSheetsPlotShapeP &&
             (config.bBorderSheetsIgnoreOutside || config.bBorderSheetsDisallowOutside))
    {
        QXP_Clip_Array_Struct borders{};
        if (clipBorder_findAll(&borders, config.cBorderSheetsPlotShapeP, config.cBorderSheetsP,
                               config.bBorderSheetsPlotShapeExists, nullptr) == QX_SUCCESS)
        {
            if (borders.count == 1)
                qxTChar_snprintf(out, size, TEXT("inside the active scan border"));
            else
                qxTChar_snprintf(out, size, TEXT("inside %d active scan borders"), borders.count);
        }
        clipBorder_freeClipArray(&borders);
    }
    if (!out[0])
        qxTChar_snprintf(out, size, TEXT("in the active model"));
}

}  // namespace

int conformDialog_describeScanTypes(TChar* out, const DICTIONARY_SETTINGS* settings)
{
    if (!out || !settings)
        return QX_ERROR;
    const DICTIONARY_SETTINGS_SCANTYPE& t = settings->dialog.conform.scanType;
    const DICTIONARY_SETTINGS_CONFIG&   c = settings->config;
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
    out[0] = 0;
    for (const auto& cls : classes)
        if (cls.on)
            qxStringFixed_listAppend(out, TEXT("%s"), cls.name);
    return QX_SUCCESS;
}

int conformDialog_describePeriodPoint(TChar* out, bool after, int mode, const TChar* timeText)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (mode < 0 || mode >= int(sizeof kPeriodPhrases / sizeof *kPeriodPhrases))
        return QX_SUCCESS;
    const TChar* phrase = after ? kPeriodPhrases[mode].after : kPeriodPhrases[mode].before;
    qxTChar_snprintf(out, CONFORMOPTIONS_PERIOD_SIZE, mode == kModeToday ? TEXT("%s (%s)") : TEXT("%s %s"), phrase,
                     timeText ? timeText : TEXT(""));
    return QX_SUCCESS;
}

int conformDialog_describeScanPeriod(TChar* out, DgnModelRefP model, int segment1, int segment2, int mode1,
                                     int mode2, int op, int orSelector, DICTIONARY_SETTINGS_DATE* date1,
                                     DICTIONARY_SETTINGS_DATE* date2, bool firstOn, bool secondOn)
{
    if (!out)
        return QX_ERROR;
    out[0] = 0;
    if (!firstOn || !date1 || !date2)
        return QX_SUCCESS;
    double start1 = 0, end1 = 0, start2 = 0, end2 = 0;
    bool   joined = false;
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
    const TChar* joiner = op == 2 ? TEXT("until") : op == 1 ? TEXT("and") : TEXT("or");
    qxTChar_snprintf(first + qxTChar_strlen(first), CONFORMOPTIONS_PERIOD_SIZE - qxTChar_strlen(first), TEXT(" %s"),
                     joiner);
    buildTimeText(timeText, sizeof timeText / sizeof *timeText, *date2);
    TChar second[CONFORMOPTIONS_PERIOD_SIZE];
    conformDialog_describePeriodPoint(second, segment2 != 0, mode2, timeText);
    qxTChar_snprintf(out, CONFORMOPTIONS_PERIOD_SIZE, TEXT("%s %s"), first, second);
    if (op == 0)
    {
        const size_t used = qxTChar_strlen(out);
        qxTChar_snprintf(out + used, CONFORMOPTIONS_PERIOD_SIZE - used, TEXT(" %s"),
                         orSelector ? TEXT("whichever is last") : TEXT("whichever is first"));
    }
    return QX_SUCCESS;
}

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
        if (!classes[0])
            qxTChar_strncpy(classes, TEXT("no"), 255);
    }
    TChar levels[256] = {};
    describeLevels(levels, sizeof levels / sizeof *levels);

    TChar area[CONFORMOPTIONS_PERIOD_SIZE] = {};
    DICTIONARY_SETTINGS_PERIOD& period = gSettings.dialog.conform.period;
    if (period.bActiveDate1)
        conformDialog_describeScanPeriod(area, mdlModelRef_getActive(), period.iSegment1, period.iSegment2, period.iMode1,
                                         period.iMode2, period.iOperator, period.iOrSelector, &period.date1,
                                         &period.date2, true, period.bActiveDate2);
    else
        describeArea(area, sizeof area / sizeof *area);

    double         scale = 1.0;
    const wchar_t* multiScales = nullptr;
    comSymb_getActiveScale(&scale, &multiScales);
    TChar scaleText[64];
    // a scale of 1 is no drawing scale
    if (gSettings.dialog.tools.drawingScale.UseScale && std::fabs(scale - 1.0) > 0.001)
        qxTChar_snprintf(scaleText, 64, TEXT("'%.5lf'"), scale);
    else
        qxTChar_strncpy(scaleText, TEXT("1.000"), 63);

    TChar text[CONFORMOPTIONS_DESCRIBE_SIZE];
    qxTChar_snprintf(text, CONFORMOPTIONS_DESCRIBE_SIZE, TEXT("Conforming %s features on %s %s at active scale %s."),
                     classes, levels, area, scaleText);
    const size_t used = qxTChar_strlen(text);
    if (multiScales)
        qxTChar_snprintf(text + used, CONFORMOPTIONS_DESCRIBE_SIZE - used,
                         TEXT("\nAlternative scales of '%ls' are also allowed."), multiScales);
    qxTChar_towcs(out, text, CONFORMOPTIONS_DESCRIBE_SIZE - 1);
    out[CONFORMOPTIONS_DESCRIBE_SIZE - 1] = 0;
    return QX_SUCCESS;
}
