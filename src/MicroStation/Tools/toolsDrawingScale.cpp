/* Drawing scales: border sheets, the multi-scale text, the scale in use and where it came
   from. */
#include "toolsDrawingScale.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxMath.h"
#include "qxStringAsList.h"
#include "qxDgnFile.h"
#include "qxTChar.h"
#include "conformEngine.h"
#include "dgnData.h"
#include "errorMsg.h"
#include "mdlInput.h"
#include "mdlListModel.h"
#include "mdlScale.h"
#include "mdlSystem.h"
#include "qxConfig.h"
#include "qxData.h"
#include "qxDialogMsgBox.h"
#include "qxFile.h"
#include "qxListModel.h"
#include "loginDialog.h"
#include "draftDialog.h"

#define BORDERSHEET_WILDCARD_LEVEL 3

bool toolsDrawingScale_isBorderRefByModel(DgnModelRefP model, const TChar* borderSheets)
{
    if (!model || !borderSheets)
        return false;
    wchar_t name[QXDGNFILE_DISPLAYNAME_SIZE + 1];
    if (qxDgnFile_getDisplayName(name, model, false, false) != QX_SUCCESS)
        return false;
    /* the list is a configured file list and may be long */
    size_t length = qxTChar_strlen(borderSheets);
    std::vector<wchar_t> list(length + 1, L'\0');
    qxTChar_towcs(list.data(), borderSheets, length);
    return qxDgnFile_isFileNameModelNameInList(name, list.data(), BORDERSHEET_WILDCARD_LEVEL);
}

namespace {

constexpr size_t kMultiSize = 256;
constexpr int    kMinPrecision = 5;
constexpr int    kMaxScales = 32;

int borderRefVisit(DgnModelRefP ref, va_list args)
{
    const TChar* borderSheets = va_arg(args, const TChar*);
    double*      scale = va_arg(args, double*);
    char*        multi = va_arg(args, char*);
    int*         count = va_arg(args, int*);
    if (!toolsDrawingScale_isBorderRefByModel(ref, borderSheets))
        return QX_SUCCESS;
    double found = 0;
    if (mdlModelRef_isReference(ref))
    {
        if (qxRefFile_getDoubleParams(&found, REFERENCE_SCALE, ref) != QX_SUCCESS)
            return QX_SUCCESS;
    }
    else if (mdlModelRef_isActiveModel(ref))
        found = 1.0;
    else
        return QX_SUCCESS;
    *scale = found;
    ++*count;
    if (multi)
    {
        const size_t used = strlen(multi);
        snprintf(multi + used, kMultiSize - used, "%s%.*lf", used ? ", " : "", qxDgnFile_getNumDecPlaces() + 2, found);
    }
    return QX_SUCCESS;
}

/* Characters after the '.' up to a blank or comma, at most 15. */
int decimalsOf(const char* number)
{
    const char* dot = strchr(number, '.');
    if (!dot)
        return 0;
    int n = 0;
    for (const char* p = dot + 1; *p && *p != ' ' && *p != ',' && n < 15; ++p)
        ++n;
    return n;
}

/* The longest decimal part of the members of a comma or blank list. */
int longestDecimals(const char* list)
{
    int longest = 0;
    for (const char* p = list; *p;)
    {
        p += strspn(p, " ,");
        if (!*p)
            break;
        longest = std::max(longest, decimalsOf(p));
        p += strcspn(p, " ,");
    }
    return longest;
}

std::string narrowOf(const TChar* text)
{
    std::vector<char> out(qxTChar_strlen(text) * 4 + 1, '\0');
    qxTChar_sprintfToA(out.data(), TEXT("%s"), text);
    return out.data();
}

/* In the scale combo's list under _QUILLMARSH_DRAWINGSCALE_USE_DEFAULT, else in the allowed
   values when there are any; with neither every value is allowed. */
bool isAllowed(double value, const TChar* allowedValues, double tolerance)
{
    if (gSettings.config.iDrawingScaleUseDefault)
    {
        if (ListModel* list = toolsDrawingScale_getScaleListModel())
            return qxListModel_findDoubleAsString(list, value, 0, 1, -1, 1, tolerance) != nullptr;
    }
    else if (allowedValues && *allowedValues)
        return qxStringAsList_findDouble(value, allowedValues, TEXT(","), tolerance) >= 0;
    return true;
}

} // namespace

int toolsDrawingScale_readBorderRef(double* scale, char* multi, const TChar* borderSheets, DgnModelRefP model)
{
    if (!model || !borderSheets || !*borderSheets)
        return 0;
    if (multi)
        multi[0] = 0;
    double ignored = 0;
    int    count = 0;
    qxDgnFile_processRefModels(borderRefVisit, model, 0, borderSheets, scale ? scale : &ignored, multi, &count);
    if (multi && count <= 1)
        multi[0] = 0;
    return count;
}

int toolsDrawingScale_getLongestDecimal(const TChar*, const TChar* member, int, va_list args)
{
    int* longest = va_arg(args, int*);
    if (member && longest)
        *longest = std::max(*longest, decimalsOf(narrowOf(member).c_str()));
    return 0;
}

int toolsDrawingScale_longestDecimalInRow(ListModel*, ListRow* row, void*, va_list args)
{
    int* longest = va_arg(args, int*);
    const ListCell* cell = row ? mdlListRow_getCellAtIndex(row, 1) : nullptr;
    const MSWChar*  value = cell ? mdlListCell_getStringValue(cell) : nullptr;
    if (value && longest)
    {
        char narrow[64] = "";
        qxData_wideToCp1252Field(narrow, sizeof narrow, value);
        *longest = std::max(*longest, decimalsOf(narrow));
    }
    return 0;
}

int toolsDrawingScale_getPrecision()
{
    int longest = kMinPrecision;
    if (gSettings.config.iDrawingScaleUseDefault)
    {
        if (ListModel* list = toolsDrawingScale_getScaleListModel())
            qxListModel_processMembersByRow(toolsDrawingScale_longestDecimalInRow, list, 0, -1, &longest);
    }
    else if (const TChar* values = gSettings.config.cDrawingScaleValuesP)
        qxStringAsList_processMembers(toolsDrawingScale_getLongestDecimal, values, TEXT(","), &longest);
    return longest;
}

void toolsDrawingScale_formatMultiscales(char* text, double scale, bool /*useScale*/, bool multi,
                                         const TChar* allowedValues)
{
    if (!text)
        return;
    const bool allowAnyValue = gSettings.config.bDrawingScaleDefaultOverride != 0;
    const int precision = toolsDrawingScale_getPrecision();
    if (!multi)
    {
        snprintf(text, kMultiSize, "%.*lf", precision, scale);
        return;
    }
    char scaleText[64];
    snprintf(scaleText, sizeof scaleText, "%lf", scale);
    qxMath_trimDoubleAsAString(scaleText, 0);
    const int    d = std::max({precision, longestDecimals(text), decimalsOf(scaleText)});
    const double tolerance = d <= 0 ? 0.01 : 1.0 / std::pow(10.0, d + 1);

    std::vector<double> values;
    for (const char* p = text; *p && int(values.size()) < kMaxScales;)
    {
        p += strspn(p, " ,");
        if (!*p)
            break;
        const size_t length = strcspn(p, " ,");
        const std::string token(p, std::min<size_t>(length, 63));
        p += length;
        const double value = atof(token.c_str());
        if (value <= 0)
            continue;
        if (!allowAnyValue && !isAllowed(value, allowedValues, tolerance))
            continue;
        values.push_back(value);
    }
    if (std::none_of(values.begin(), values.end(), [&](double v) { return std::fabs(v - scale) <= tolerance; }))
        values.push_back(scale);
    mdlUtil_sortDoubles(values.data(), int(values.size()), true);

    std::string out;
    double      previous = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0 && std::fabs(values[i] - previous) <= tolerance)
            continue;
        previous = values[i];
        char item[80];
        snprintf(item, sizeof item, "%s%.*lf", out.empty() ? "" : ", ", d, values[i]);
        // whole numbers only: the field holds kMultiSize - 1 characters
        if (out.size() + strlen(item) >= kMultiSize)
            break;
        out += item;
    }
    snprintf(text, kMultiSize, "%s", out.c_str());
}

int toolsDrawingScale_getRefDisplayName(WChar* out, const WChar* file, const WChar* model)
{
    if (!out || !file)
        return QX_ERROR;
    constexpr size_t size = 512;
    int used = swprintf(out, size, L"%ls '%ls'", L"Attach Ref:", file);
    if (used < 0)
        used = int(wcsnlen(out, size));
    if (model && *model && size_t(used) < size)
        swprintf(out + used, size - used, L", %ls '%ls'", L"Model:", model);
    out[size - 1] = 0;
    return QX_SUCCESS;
}

namespace {

constexpr Int32 kDialogConform = 30, kDialogReport = 32, kDialogEditor = 1;
constexpr Int32 kConformScaleCombo = 38121;

template <typename F> void forItem(MSDialog* db, Int32 id, F f)
{
    for (int i = 0, n = mdlDialog_itemGetCount(db); i < n; ++i)
        if (DialogItem* item = mdlDialog_itemGetByIndex(db, i); item && item->id == id)
            f(i, item);
}

void enable(MSDialog* db, Int32 id, bool on)
{
    forItem(db, id, [&](int i, DialogItem*) { mdlDialog_itemSetEnabledState(db, i, on, false); });
}

void show(MSDialog* db, Int32 id, bool on)
{
    forItem(db, id, [&](int i, DialogItem*) { on ? mdlDialog_itemShow(db, i, false) : mdlDialog_itemHide(db, i, false); });
}

bool anyValueAllowed() { return gSettings.config.bDrawingScaleDefaultOverride != 0; }

bool bordersListed()
{
    const TChar* list = gSettings.config.cBorderSheetsP;
    return list && *list;
}

void updateItems(MSDialog* db);

} // namespace

int toolsDrawingScale_publishDrawingScale(double scale)
{
    wchar_t text[64];
    std::swprintf(text, 64, L"%.5lf", scale);
    qxConfig_defineCfgVarW(L"QUILLMARSH_DRAWING_SCALE", text, CFGVAR_LEVEL_User);
    return 0;
}

int toolsDrawingScale_setScale(double scale, bool send)
{
    if (!(scale > 0))
        return QX_ERROR;
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    const int decimals = anyValueAllowed() ? qxDgnFile_getNumDecPlaces() + 2 : toolsDrawingScale_getPrecision();
    std::snprintf(ds.cActiveScale, sizeof ds.cActiveScale, "%.*lf", decimals, scale);
    std::snprintf(ds.cCurrentScale, sizeof ds.cCurrentScale, "%.*lf", decimals, scale);
    ds.ActiveScale = std::atof(ds.cActiveScale);
    toolsDrawingScale_publishDrawingScale(scale);
    const char* command = gSettings.config.cDrawingScaleCommandA;
    if (send && command[0])
    {
        wchar_t keyin[sizeof gSettings.config.cDrawingScaleCommandA + 1];
        qxData_wideFromCp1252Field(keyin, sizeof keyin / sizeof *keyin, command, sizeof gSettings.config.cDrawingScaleCommandA);
        mdlInput_sendKeyin(keyin, 0, INPUTQ_EOQ, nullptr);
    }
    if (MSDialog* conform = mdlDialog_find(kDialogConform, nullptr))
    {
        if (DialogItem* combo = mdlDialog_itemGetByTypeAndId(conform, RTYPE_ComboBox, kConformScaleCombo, 0))
        {
            ListModel* old = mdlDialog_comboBoxGetListModelP(combo->rawItemP);
            mdlDialog_comboBoxSetListModelP(combo->rawItemP, conform_buildActiveScaleListModel());
            if (old)
                mdlListModel_destroy(old, true);
        }
        mdlDialog_itemsSynch(conform);
    }
    return 0;
}

int toolsDrawingScale_save(double scale)
{
    if (!(scale > 0))
    {
        toolsDrawingScale_updateDialog(toolsDrawingScale_getDialog());
        return QX_ERROR;
    }
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    dgnData_storeDrawingScaleInDGN(scale);
    ds.DrawingScaleSource = 0;
    ds.ScaleFromDgn = scale;
    ds.UseScale = 1;
    int status = toolsDrawingScale_setScale(scale, true);
    toolsDrawingScale_updateDialog(toolsDrawingScale_getDialog());
    return status;
}

MSDialog* toolsDrawingScale_getDialog(void)
{
    for (Int32 id : {TOOLSDRAWINGSCALE_DIALOGID, kDialogConform, kDialogReport, kDialogEditor})
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            return db;
    /* the stand-in's dialogs hold no embedded drawing-scale panel, so the dialog found
       shows the items itself */
    return draftDialog_get(true);
}

ListModel* toolsDrawingScale_getScaleListModel(void)
{
    for (Int32 id : {TOOLSDRAWINGSCALE_DIALOGID, kDialogConform})
        if (MSDialog* db = mdlDialog_find(id, nullptr))
            if (DialogItem* combo = mdlDialog_itemGetByTypeAndId(db, RTYPE_ComboBox, TOOLSDS_ITEM_ScaleCombo, 0))
                return mdlDialog_comboBoxGetListModelP(combo->rawItemP);
    return nullptr;
}

int toolsDrawingScale_updateDialog(MSDialog* db)
{
    if (!db)
        return QX_ERROR;
    /* the synchronisation at its end reaches the scale combo's hook, which updates again */
    static bool updating = false;
    if (updating)
        return 0;
    updating = true;
    updateItems(db);
    updating = false;
    return 0;
}

namespace {

void updateItems(MSDialog* db)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    switch (ds.DrawingScaleSource)
    {
    case 0:
        toolsDrawingScale_setScale(ds.ScaleFromDgn > 0 ? ds.ScaleFromDgn : ds.ActiveScale, false);
        break;
    case 1:
        toolsDrawingScale_setScale(ds.ScaleFromAnnS, false);
        break;
    case 2:
        toolsDrawingScale_setScale(ds.ScaleFromRef, false);
        break;
    default:
        break;
    }
    const bool fromDgn = ds.DrawingScaleSource == 0;
    const bool use = ds.UseScale != 0;
    enable(db, TOOLSDS_ITEM_SaveScale, fromDgn && use && ds.ActiveScale > 0 && ds.ScaleFromDgn == 0);
    enable(db, TOOLSDS_ITEM_DeleteScale, fromDgn && use && ds.ScaleFromDgn > 0);

    UInt32 info = 2;
    if (anyValueAllowed())
        info |= 0x10;
    if (!(anyValueAllowed() && fromDgn && use && ds.ScaleFromDgn == 0))
        info |= 1;
    forItem(db, TOOLSDS_ITEM_ScaleCombo, [&](int, DialogItem* item) { mdlDialog_comboBoxSetInfo(item->rawItemP, &info, false); });

    const bool multi = ds.MultiScale != 0;
    const bool multiFromDgn = ds.MultiScalesFromDgn[0] != 0;
    UInt16     textAttributes = 4;
    if (ds.MultiScaleSource == 0)
    {
        enable(db, TOOLSDS_ITEM_SaveMulti, multi && ds.MultiScales[0] && !multiFromDgn);
        enable(db, TOOLSDS_ITEM_DeleteMulti, multi && multiFromDgn);
        if (multiFromDgn)
            std::memcpy(ds.MultiScales, ds.MultiScalesFromDgn, sizeof ds.MultiScales);
        if (!(multi && multiFromDgn))
            textAttributes = 0;
    }
    else if (ds.MultiScaleSource == 2 && ds.MultiScalesFromRef[0])
        std::memcpy(ds.MultiScales, ds.MultiScalesFromRef, sizeof ds.MultiScales);
    enable(db, TOOLSDS_ITEM_MultiText, multi);
    forItem(db, TOOLSDS_ITEM_MultiText, [&](int, DialogItem* item) {
        mdlDialog_textSetInfo(item->rawItemP, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &textAttributes, nullptr, false);
    });

    const bool borders = bordersListed();
    enable(db, TOOLSDS_ITEM_FromRef, ds.ScaleFromRef > 0 && use && borders && ds.ScaleFromDgn == 0);
    enable(db, TOOLSDS_ITEM_FromDgn, use);
    enable(db, TOOLSDS_ITEM_FromAnnS, use && ds.ScaleFromAnnS > 0 && ds.ScaleFromDgn == 0);
    enable(db, TOOLSDS_ITEM_MultiFromRef, ds.ScaleFromRef > 0 && multi && borders && !multiFromDgn);
    enable(db, TOOLSDS_ITEM_MultiFromDgn, multi);

    toolsDrawingScale_formatMultiscales(ds.MultiScales, ds.ActiveScale, use, multi, gSettings.config.cDrawingScaleValuesP);

    const bool ownDialog = mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr) == db;
    const bool multiShown = multi && ds.MultiScales[0];
    const bool expanded = ds.ExpandedMenu || multiShown || !ownDialog;
    if (multiShown)
        ds.ExpandedMenu = 1;
    show(db, TOOLSDS_ITEM_Expand, !expanded);
    enable(db, TOOLSDS_ITEM_Shrink, !multiShown);
    for (Int32 id : {TOOLSDS_ITEM_MultiGroup, TOOLSDS_ITEM_MultiToggle, TOOLSDS_ITEM_SaveMulti, TOOLSDS_ITEM_MultiFromRef, TOOLSDS_ITEM_MultiFromDgn,
                     TOOLSDS_ITEM_DeleteMulti})
        show(db, id, expanded);
    show(db, TOOLSDS_ITEM_MultiText, expanded && multi);
    show(db, TOOLSDS_ITEM_ScaleCombo, use);
    if (ownDialog)
    {
        BSIRect extent{};
        mdlWindow_extentGet(&extent, db);
        extent.corner.x = extent.origin.x + mdlDialog_toPixels(db, 378);
        extent.corner.y = extent.origin.y + mdlDialog_toPixels(db, expanded ? 282 : 99);
        mdlWindow_extentSet(db, &extent);
    }
    mdlDialog_itemsSynch(db);
}

} // namespace

/* ---- finding the drawing scale ---------------------------------------------------------- */

namespace {

const wchar_t kNoBorderSheetWarning[] =
    L"WARNING: No standard border sheets are attached to the current design file. Please set the active "
    L"drawing scale manually and save it to the design file.";

void setActiveText(const char* text)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    std::snprintf(ds.cActiveScale, sizeof ds.cActiveScale, "%s", text);
}

/* The text before the first comma of the allowed list, blanks trimmed. */
std::string firstAllowed(const std::string& values)
{
    std::string first = values.substr(0, values.find(','));
    const size_t begin = first.find_first_not_of(' ');
    const size_t end = first.find_last_not_of(' ');
    return begin == std::string::npos ? std::string() : first.substr(begin, end - begin + 1);
}

double defaultScale()
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    const int    precision = toolsDrawingScale_getPrecision();
    const double tolerance = precision <= 0 ? 0.01 : 1.0 / std::pow(10.0, precision);
    for (double found : {ds.ScaleFromDgn, ds.ScaleFromRef, ds.ScaleFromCell, ds.ScaleFromAnnS})
        if (found > 0)
            return found;
    const char* fallback = gSettings.config.cDrawingScaleDefaultValueA;
    if (gSettings.config.iDrawingScaleUseDefault)
    {
        ListModel* list = toolsDrawingScale_getScaleListModel();
        if (ListRow* row = list ? mdlListModel_getRowAtIndex(list, 0) : nullptr)
            if (const MSWChar* first = mdlListCell_getStringValue(mdlListRow_getCellAtIndex(row, 1)))
                qxData_wideToCp1252Field(ds.cActiveScale, sizeof ds.cActiveScale, first);
        if (fallback[0] &&
            (!list || anyValueAllowed() ||
             qxListModel_findDoubleAsString(list, std::atof(fallback), 0, 1, -1, 1, tolerance)))
            setActiveText(fallback);
        return std::atof(ds.cActiveScale);
    }
    const TChar* values = gSettings.config.cDrawingScaleValuesP;
    if (!values || !*values)
        return 1.0;
    if (fallback[0] && anyValueAllowed())
        setActiveText(fallback);
    /* the error scale is 0 by default, which would never find a listed default */
    else if (fallback[0] && qxStringAsList_findDouble(std::atof(fallback), values, TEXT(","), tolerance) >= 0)
        setActiveText(fallback);
    else
        setActiveText(firstAllowed(narrowOf(values)).c_str());
    return std::atof(ds.cActiveScale);
}

} // namespace

int toolsDrawingScale_init(void)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    const double scale = defaultScale();
    ds.ActiveScale = scale;
    std::snprintf(ds.cCurrentScale, sizeof ds.cCurrentScale, "%.5lf", scale);
    toolsDrawingScale_updateDialog(toolsDrawingScale_getDialog());
    toolsDrawingScale_publishDrawingScale(scale);
    return 0;
}

int toolsDrawingScale_get(double* scale, char* multi, const TChar* borderSheets, bool prompt, DgnModelRefP model)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    const double fallback = scale && *scale > 0 ? *scale : 1.0;
    ds.ScaleFromDgn = ds.ScaleFromRef = ds.ScaleFromCell = 0;
    ds.MultiScalesFromDgn[0] = ds.MultiScalesFromRef[0] = ds.MultiScalesFromCell[0] = 0;

    double stored = 0;
    if (model && dgnData_readDrawingScaleFromDGN(&stored, model) == QX_SUCCESS)
        ds.ScaleFromDgn = stored;
    WChar storedMulti[DGNDATA_MULTISCALE_MAX + 1] = L"";
    if (model && dgnData_readMultiScaleFromDGN(storedMulti, model) == QX_SUCCESS)
        qxData_wideToCp1252Field(ds.MultiScalesFromDgn, sizeof ds.MultiScalesFromDgn, storedMulti);
    toolsDrawingScale_readBorderRef(&ds.ScaleFromRef, ds.MultiScalesFromRef, borderSheets, model);
    ds.ScaleFromAnnS = 0;
    toolsDrawingScale_getAnnotationScale(&ds.ScaleFromAnnS, model);

    int    status = QX_SUCCESS;
    double found = fallback;
    if (ds.ScaleFromDgn > 0)
        found = ds.ScaleFromDgn, ds.DrawingScaleSource = 0;
    else if (ds.ScaleFromRef > 0)
        found = ds.ScaleFromRef, ds.DrawingScaleSource = 2;
    else if (ds.ScaleFromCell > 0)
        found = ds.ScaleFromCell, ds.DrawingScaleSource = 3;
    else if (ds.ScaleFromAnnS > 0)
        found = ds.ScaleFromAnnS, ds.DrawingScaleSource = 1;
    else
        status = QX_ERROR, ds.DrawingScaleSource = 0;
    if (scale)
        *scale = found;
    toolsDrawingScale_publishDrawingScale(found);

    if (multi)
    {
        const struct
        {
            const char* text;
            Int32       source;
        } sources[] = {{ds.MultiScalesFromDgn, 0}, {ds.MultiScalesFromRef, 2}, {ds.MultiScalesFromCell, 3}};
        const char* text = nullptr;
        for (const auto& s : sources)
            if (s.text[0])
            {
                text = s.text;
                ds.MultiScaleSource = s.source;
                break;
            }
        char formatted[kMultiSize] = "";
        if (text)
        {
            std::snprintf(formatted, sizeof formatted, "%s", text);
            ds.MultiScale = 1;
            toolsDrawingScale_formatMultiscales(formatted, found, ds.UseScale, true, gSettings.config.cDrawingScaleValuesP);
        }
        else
        {
            ds.MultiScaleSource = ds.MultiScale = 0;
            toolsDrawingScale_formatMultiscales(formatted, found, ds.UseScale, false, gSettings.config.cDrawingScaleValuesP);
        }
        std::snprintf(multi, kMultiSize, "%s", formatted);
    }

    if (status != QX_SUCCESS)
    {
        if (borderSheets && *borderSheets && ds.UseScale && !gSettings.config.bDrawingScaleAllowNone && prompt)
            qxDialog_openMessageBox(MSGBOX_OK_97, kNoBorderSheetWarning, MSGBOX_ICON_WARNING);
        toolsDrawingScale_init();
    }
    toolsDrawingScale_updateDialog(toolsDrawingScale_getDialog());
    return status;
}

int toolsDrawingScale_checkForScalePrompt(void)
{
    const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    bool promptOn = false;
    qxConfig_getBoolean(TEXT("_QUILLMARSH_PROMPT_DRAWINGSCALES"), &promptOn);
    if (!gSettings.graphicsMode || !loginDialog_loggedIn() || !promptOn || !ds.UseScale || ds.ScaleFromDgn != 0 ||
        ds.ScaleFromRef != 0 || ds.ScaleFromCell != 0)
        return QX_ERROR;
    if (!gSettings.config.bDrawingScaleAllowNone && bordersListed())
        qxDialog_openMessageBox(MSGBOX_OK_97, kNoBorderSheetWarning, MSGBOX_ICON_WARNING);
    mdlInput_sendCommand(TOOLSDRAWINGSCALE_CMD_SETTINGS, L"", INPUTQ_EOQ, nullptr, true);
    return QX_SUCCESS;
}

/* ---- the stored records ------------------------------------------------------------------ */

int toolsDrawingScale_deleteScale(void)
{
    dgnData_deleteDrawingScaleInDGN();
    gSettings.dialog.tools.drawingScale.ScaleFromDgn = 0;
    if (MSDialog* db = toolsDrawingScale_getDialog())
        toolsDrawingScale_updateDialog(db);
    return QX_SUCCESS;
}

int toolsDrawingScale_saveMultiScale(const WChar* text)
{
    if (!text || !text[0])
        return QX_ERROR;
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    dgnData_storeMultiScaleInDGN(text);
    ds.MultiScale = 1;
    ds.MultiScaleSource = 0;
    qxData_wideToCp1252Field(ds.MultiScalesFromDgn, sizeof ds.MultiScalesFromDgn, text);
    if (std::strcmp(ds.MultiScales, ds.MultiScalesFromDgn) != 0)
        std::memcpy(ds.MultiScales, ds.MultiScalesFromDgn, sizeof ds.MultiScales);
    if (MSDialog* db = toolsDrawingScale_getDialog())
        toolsDrawingScale_updateDialog(db);
    return QX_SUCCESS;
}

int toolsDrawingscale_deleteMultiscale(void)
{
    dgnData_deleteMultiScaleInDGN();
    gSettings.dialog.tools.drawingScale.MultiScalesFromDgn[0] = 0;
    if (MSDialog* db = toolsDrawingScale_getDialog())
        toolsDrawingScale_updateDialog(db);
    return QX_SUCCESS;
}

int toolsDrawingScale_getMultiScaleFromDgn(char* text, DgnModelRefP model)
{
    if (!text)
        return 0;
    text[0] = 0;
    WChar stored[DGNDATA_MULTISCALE_MAX + 1] = L"";
    if (dgnData_readMultiScaleFromDGN(stored, model) != QX_SUCCESS)
        return 0;
    qxData_wideToCp1252Field(text, kMultiSize, stored);
    return text[0] ? 1 : 0;
}

int toolsDrawingScale_getAnnotationScale(double* scale, DgnModelRefP model)
{
    const double found = model ? qxDgnFile_getAnnotationScale(model, !gSettings.config.bDrawingScaleAnnoLock) : 0;
    if (scale)
        *scale = found;
    return found != 0 ? QX_SUCCESS : QX_ERROR;
}

/* ---- reference display names ------------------------------------------------------------- */

namespace {

/* The token from text to the next comma, blanks trimmed and single quotes removed, into out
   (at most limit characters); where the token ends. */
const WChar* readRefToken(const WChar* text, WChar* out, size_t limit)
{
    const WChar* end = std::wcschr(text, L',');
    if (!end)
        end = text + std::wcslen(text);
    std::wstring token;
    for (const WChar* p = text; p < end; ++p)
        if (*p != L'\'')
            token += *p;
    const size_t first = token.find_first_not_of(L" \t");
    const size_t last = token.find_last_not_of(L" \t");
    token = first == std::wstring::npos ? std::wstring() : token.substr(first, last - first + 1);
    if (out)
    {
        token.resize(std::min(token.size(), limit));
        std::wcscpy(out, token.c_str());
    }
    return end;
}

} // namespace

int toolsDrawingScale_setByRefDisplayName(const WChar* text, WChar* file, WChar* model)
{
    if (!text || !file)
        return QX_ERROR;
    file[0] = 0;
    static const WChar kPrefix[] = L"Attach Ref:";
    const size_t prefixLength = std::wcslen(kPrefix);
    if (std::wcslen(text) < prefixLength)
        return QX_SUCCESS;
    for (size_t i = 0; i < prefixLength; ++i)
        if (std::towlower(text[i]) != std::towlower(kPrefix[i]))
            return QX_SUCCESS;
    const WChar* after = readRefToken(std::wcschr(text, L':') + 1, file, TOOLSDRAWINGSCALE_REFNAME_CHARS);
    if (const WChar* modelLabel = std::wcsstr(after, L"Model:"))
        readRefToken(modelLabel + std::wcslen(L"Model:"), model, TOOLSDRAWINGSCALE_REFNAME_CHARS);
    return QX_SUCCESS;
}

/* ---- custom scales ----------------------------------------------------------------------- */

namespace {

constexpr int kCustomFieldChars = 63;
constexpr int kCustomLineChars = 512;

/* The field from *p up to the delimiter (or the end), blanks and tabs trimmed, at most
   kCustomFieldChars; *p moves past the delimiter. */
std::wstring customField(const WChar*& p, WChar delimiter)
{
    const WChar* end = std::wcschr(p, delimiter);
    if (!end)
        end = p + std::wcslen(p);
    std::wstring field(p, end);
    p = *end ? end + 1 : end;
    const size_t first = field.find_first_not_of(L" \t");
    const size_t last = field.find_last_not_of(L" \t");
    field = first == std::wstring::npos ? std::wstring() : field.substr(first, last - first + 1);
    if (field.size() > size_t(kCustomFieldChars))
        field.resize(kCustomFieldChars);
    return field;
}

void appendScaleRow(ListModel* list, const WChar* name, const WChar* value)
{
    ListRow* row = mdlListRow_create(list);
    if (!row)
        return;
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 0), name, true);
    mdlListCell_setStringValue(mdlListRow_getCellAtIndex(row, 1), value, true);
    mdlListModel_addRow(list, row);
}

} // namespace

ListModel* toolsDrawingScale_readFromUnitsFile(void)
{
    TChar path[MAXFILELENGTH] = TEXT("");
    if (qxConfig_getString(TEXT("MS_CUSTOMSCALEDEF"), path, MAXFILELENGTH - 1) != QX_SUCCESS || !path[0])
        return nullptr;
    FILE* file = qxFile_fopen(path, TEXT("r"));
    if (!file)
        return nullptr;
    ListModel* list = mdlListModel_create(2);
    if (!list)
    {
        qxFile_fclose(file);
        return nullptr;
    }
    WChar system[16];
    std::swprintf(system, 16, L"%d", mdlModelRef_getMasterUnitSystem(mdlModelRef_getActive()));
    const ScaleCollection scales(system);

    TChar line[kCustomLineChars];
    while (qxFile_fgets(line, kCustomLineChars, file))
    {
        const size_t length = qxTChar_strlen(line);
        if (length > 0 && line[length - 1] == TEXT('\n'))
            line[length - 1] = 0;
        else
        {
            /* a longer line is cut: its rest is no line of its own */
            int c;
            while ((c = qxFile_fgetc(file)) != EOF && c != '\n')
                ;
        }
        if (line[0] == TEXT('#'))
            continue;
        WChar wide[kCustomLineChars];
        qxTChar_towcs(wide, line, kCustomLineChars - 1);
        if (WChar* comment = std::wcschr(wide, L'#'))
            *comment = 0;
        const WChar* p = wide;
        std::wstring name = customField(p, L';');
        const std::wstring value = customField(p, L':');
        customField(p, L';');
        const std::wstring units = customField(p, L';');
        if (units.find(system[0]) == std::wstring::npos)
            continue;
        if (name == L"_[SYSTEM]_")
        {
            const ScaleDefinition* named = scales.FindByFactor(std::wcstod(value.c_str(), nullptr));
            if (!named)
                continue;
            name = named->GetName();
        }
        appendScaleRow(list, name.c_str(), value.c_str());
    }
    qxFile_fclose(file);
    return list;
}

/* ---- asking to save changes -------------------------------------------------------------- */

int toolsDrawingScale_promptToSaveChanges(void)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    if (!ds.UseScale)
        return QX_SUCCESS;
    if (ds.DrawingScaleSource == 0 && ds.ScaleFromDgn == 0 && ds.ScaleFromRef > 0 && ds.ActiveScale != ds.ScaleFromRef)
    {
        if (qxDialog_openMessageBoxV(MSGBOX_OKCANCEL_112, MSGBOX_ICON_QUESTION,
                                     L"Do you wish to save your changes to the active drawing scale?\n\nIf you choose "
                                     L"'Cancel', then the drawing scale will default to the border sheet scale of "
                                     L"%lf.\n\nSave the changes?",
                                     ds.ScaleFromRef) == ACTIONBUTTON_OK)
            mdlInput_sendCommand(TOOLSDRAWINGSCALE_CMD_SAVESCALE, L"", INPUTQ_EOQ, nullptr, true);
        else
            toolsDrawingScale_setScale(ds.ScaleFromRef, false);
    }
    if (ds.MultiScaleSource == 0 && !ds.MultiScalesFromDgn[0] && ds.MultiScalesFromRef[0] &&
        std::strcmp(ds.MultiScales, ds.MultiScalesFromRef) != 0)
    {
        WChar fromRef[kMultiSize];
        qxData_wideFromCp1252Field(fromRef, kMultiSize, ds.MultiScalesFromRef, sizeof ds.MultiScalesFromRef);
        if (qxDialog_openMessageBoxV(MSGBOX_OKCANCEL_112, MSGBOX_ICON_QUESTION,
                                     L"Do you wish to save your changes to the active multi-scales?\n\nIf you choose "
                                     L"'Cancel', then the multi-scales will default to the allowed border sheet "
                                     L"scales of '%ls'.\n\nSave the changes?",
                                     fromRef) == ACTIONBUTTON_OK)
            mdlInput_sendCommand(TOOLSDRAWINGSCALE_CMD_SAVEMULTISCALE, L"", INPUTQ_EOQ, nullptr, true);
        else
            std::memcpy(ds.MultiScales, ds.MultiScalesFromRef, sizeof ds.MultiScales);
    }
    return QX_SUCCESS;
}

/* ---- the key-ins ------------------------------------------------------------------------- */

namespace {

void updateScaleDialog()
{
    toolsDrawingScale_updateDialog(toolsDrawingScale_getDialog());
}

/* the key-in's text without surrounding blanks */
std::wstring keyinText(const MSWChar* unparsed)
{
    std::wstring text = unparsed ? unparsed : L"";
    const size_t first = text.find_first_not_of(L" \t");
    const size_t last = text.find_last_not_of(L" \t");
    return first == std::wstring::npos ? std::wstring() : text.substr(first, last - first + 1);
}

/* A positive number written whole ("50", "2.5") or as a ratio "1:50"; 0 for anything else. */
double keyinScale(const std::wstring& text)
{
    std::wstring number = text;
    const size_t colon = text.find(L':');
    if (colon != std::wstring::npos)
    {
        std::wstring one = keyinText(text.substr(0, colon).c_str());
        wchar_t*     end = nullptr;
        if (one.empty() || std::wcstod(one.c_str(), &end) != 1.0 || *end)
            return 0;
        number = keyinText(text.substr(colon + 1).c_str());
    }
    wchar_t*     end = nullptr;
    const double value = number.empty() ? 0 : std::wcstod(number.c_str(), &end);
    return end && !*end && std::isfinite(value) && value > 0 ? value : 0;
}

} // namespace

void cmd_quillmarsh_settings_drawingscale(const MSWChar*)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    if (MSDialog* db = mdlDialog_find(TOOLSDRAWINGSCALE_DIALOGID, nullptr))
        mdlWindow_toFront(db);
    else
        mdlDialog_open(0, TOOLSDRAWINGSCALE_DIALOGID);
    toolsDrawingScale_get(&ds.ActiveScale, ds.MultiScales, gSettings.config.cBorderSheetsP, false,
                          mdlModelRef_getActive());
}

void cmd_quillmarsh_tools_drawingscale_savescale(const MSWChar* unparsed)
{
    const std::wstring text = keyinText(unparsed);
    const double scale = text.empty() ? gSettings.dialog.tools.drawingScale.ActiveScale : keyinScale(text);
    if (scale <= 0 && !text.empty())
    {
        const std::wstring message =
            L"WARNING: '" + text + L"' is no drawing scale.\n\nGive the scale as a number (50) or as 1:N (1:50).";
        std::vector<TChar> t(4 * message.size() + 1);
        qxTChar_fromwcs(t.data(), message.c_str(), t.size() - 1);
        errorMsg_logMessage(t.data(), MSGBOX_OK_97, MSGBOX_ICON_WARNING, false);
        return;
    }
    toolsDrawingScale_save(scale);
}

void cmd_quillmarsh_tools_drawingscale_deletescale(const MSWChar*)
{
    toolsDrawingScale_deleteScale();
}

void cmd_quillmarsh_tools_drawingscale_savemultiscale(const MSWChar* unparsed)
{
    std::wstring text = keyinText(unparsed);
    if (text.empty())
    {
        const DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
        WChar multi[kMultiSize];
        qxData_wideFromCp1252Field(multi, kMultiSize, ds.MultiScales, sizeof ds.MultiScales);
        text = multi;
    }
    toolsDrawingScale_saveMultiScale(text.c_str());
}

void cmd_quillmarsh_tools_drawingscale_deletemultiscale(const MSWChar*)
{
    toolsDrawingscale_deleteMultiscale();
}

void cmd_quillmarsh_tools_drawingscale_fromdgn(const MSWChar*)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    double stored = 0;
    ds.ScaleFromDgn = dgnData_readDrawingScaleFromDGN(&stored, mdlModelRef_getActive()) == QX_SUCCESS ? stored : 0;
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_fromanns(const MSWChar*)
{
    toolsDrawingScale_getAnnotationScale(&gSettings.dialog.tools.drawingScale.ScaleFromAnnS, mdlModelRef_getActive());
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_fromref(const MSWChar*)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    DgnModelRefP model = mdlModelRef_getActive();
    toolsDrawingScale_getMultiScaleFromDgn(ds.MultiScalesFromDgn, model);
    ds.ScaleFromRef = 0;   // a sheet detached since keeps no scale
    toolsDrawingScale_readBorderRef(&ds.ScaleFromRef, nullptr, gSettings.config.cBorderSheetsP, model);
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_fromcell(const MSWChar*)
{
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_multifromdgn(const MSWChar*)
{
    toolsDrawingScale_getMultiScaleFromDgn(gSettings.dialog.tools.drawingScale.MultiScalesFromDgn,
                                           mdlModelRef_getActive());
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_multifromref(const MSWChar*)
{
    DICTIONARY_SETTINGS_DRAWINGSCALE& ds = gSettings.dialog.tools.drawingScale;
    ds.ScaleFromRef = 0;
    ds.MultiScalesFromRef[0] = 0;
    toolsDrawingScale_readBorderRef(&ds.ScaleFromRef, ds.MultiScalesFromRef, gSettings.config.cBorderSheetsP,
                                    mdlModelRef_getActive());
    /* one sheet gives no list: its scale alone is the list */
    if (!ds.MultiScalesFromRef[0] && ds.ScaleFromRef > 0)
        std::snprintf(ds.MultiScalesFromRef, sizeof ds.MultiScalesFromRef, "%.*lf", qxDgnFile_getNumDecPlaces() + 2,
                      ds.ScaleFromRef);
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_multifromcell(const MSWChar*)
{
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_expanddown(const MSWChar*)
{
    gSettings.dialog.tools.drawingScale.ExpandedMenu = true;
    updateScaleDialog();
}

void cmd_quillmarsh_tools_drawingscale_shrinkup(const MSWChar*)
{
    gSettings.dialog.tools.drawingScale.ExpandedMenu = false;
    updateScaleDialog();
}
