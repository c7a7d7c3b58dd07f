/* Drawing scales from border sheets. */
#include "toolsDrawingScale.h"
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>
#include "mainSettings.h"
#include "mdlModelRef.h"
#include "qxMath.h"
#include "qxStringAsList.h"
#include "qxDgnFile.h"
#include "qxTChar.h"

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

int toolsDrawingScale_getPrecision()
{
    int precision = kMinPrecision;
    // the scale combo's list is not consulted here: the drawing-scale dialog is not built
    const TChar* values = gSettings.config.cDrawingScaleValuesP;
    if (!gSettings.config.iDrawingScaleUseDefault && values)
        precision = std::max(precision, longestDecimals(narrowOf(values).c_str()));
    return precision;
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
        if (!allowAnyValue && allowedValues && *allowedValues &&
            qxStringAsList_findDouble(value, allowedValues, TEXT(","), tolerance) < 0)
            continue;
        values.push_back(value);
    }
    if (std::none_of(values.begin(), values.end(), [&](double v) { return std::fabs(v - scale) <= tolerance; }))
        values.push_back(scale);
    std::sort(values.begin(), values.end());

    std::string out;
    double      previous = 0;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i > 0 && std::fabs(values[i] - previous) <= tolerance)
            continue;
        previous = values[i];
        char item[80];
        snprintf(item, sizeof item, "%s%.*lf", out.empty() ? "" : ", ", d, values[i]);
        if (out.size() + strlen(item) >= 512)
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
