/* Numeric range lists kept in caller-owned arrays: lowest and highest number, the normal
   forms of integer, mixed and decimal lists, and decimal ranges read and written. */
#include <algorithm>
#include <cstring>
#include <cwctype>
#include <type_traits>
#include <string>
#include <utility>
#include <vector>
#include "mdl.h"
#include "qxData.h"
#include "qxDgnFile.h"
#include "qxMath.h"
#include "qxString.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"

using TString = std::basic_string<TChar>;
using Traits = std::char_traits<TChar>;

/* 8-bit lists are stored text (Windows-1252), worked on in the build's text */
static TString toT(const char* a)
{
    size_t n = std::strlen(a);
    TString t(4 * n + 1, 0);   /* an 8-bit build's host text takes up to 4 bytes a character */
    t.resize(qxData_textFromCp1252Field(t.data(), t.size(), a, n + 1));
    return t;
}

/* writes the text and its terminator only, at most bytes in all */
static void fromT(char* a, const TChar* t, size_t bytes)
{
    std::string field(bytes, '\0');
    size_t n = qxData_textToCp1252Field(field.data(), bytes, t);
    std::memcpy(a, field.data(), n + 1);
}

/* The ends of an integer member: a number, or two numbers joined by "-" (ordered); false
   for anything else, a member ending in "-" included. */
static bool memberEnds(const TChar* m, int* lo, int* hi)
{
    if (qxStringMatch_isNumeric(m, true, false, true))
    {
        *lo = *hi = qxTChar_atol(m);
        return true;
    }
    size_t p = m[0] == TEXT('-') ? 1 : 0;
    while (m[p] >= TEXT('0') && m[p] <= TEXT('9'))
        ++p;
    if (m[p] != TEXT('-') || !m[p + 1])
        return false;
    int a = qxTChar_atol(m), b = qxTChar_atol(m + p + 1);
    *lo = a < b ? a : b;
    *hi = a < b ? b : a;
    return true;
}

int qxStringFixed_listFindNumericRangeLowHigh(const TChar* list, int* low, int* high)
{
    if (low)
        *low = 0;
    if (high)
        *high = 0;
    if (!list)
        return QX_SUCCESS;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    bool first = true;
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenN(m, list + pos, nullptr, nullptr, TEXT(" "), TEXT(","), nullptr, 0);
        if (used == 0)
            break;
        pos += size_t(used);
        if (qxTChar_strlen(m) > 63)
            m[63] = 0;
        int lo, hi;
        if (!*m || !memberEnds(m, &lo, &hi))
            continue;
        if (low && (first || lo < *low))
            *low = lo;
        if (high && (first || hi > *high))
            *high = hi;
        first = false;
    }
    return QX_SUCCESS;
}

int qxStringFixed_listFindNumericRangeLow(const TChar* list)
{
    int low = 0;
    qxStringFixed_listFindNumericRangeLowHigh(list, &low, nullptr);
    return low;
}

int qxStringFixed_listFindNumericRangeHigh(const TChar* list)
{
    int high = 0;
    qxStringFixed_listFindNumericRangeLowHigh(list, nullptr, &high);
    return high;
}

/* the integer list in normal form through a mask of bytes with the base; empty when the
   mask cannot be had */
static TString normalForm(const TChar* list, int bytes, int base)
{
    auto* mask = static_cast<UInt8*>(dlmSystem_mdlCalloc(size_t(bytes), 1));
    if (!mask)
        return TString();
    qxString_buildBitMaskFromString(mask, list, bytes, base);
    /* at most every other bit set, each number up to 11 characters and a separator */
    TString text(size_t(bytes) * 8 * 12 + 2, 0);
    qxString_buildStringFromBitMask(text.data(), mask, bytes, base);
    dlmSystem_mdlFree(mask);
    text.resize(qxTChar_strlen(text.c_str()));
    return text;
}

using BitRun = std::pair<unsigned long long, unsigned long long>;

/* The normal form is made from the members' runs, not from a mask: the span of the numbers
   may be billions wide. */
int qxStringFixed_listFormatNumericRange(TChar* list, int low, int high)
{
    if (!list)
        return QX_ERROR;
    if (low == 0 && high == 0)
        qxStringFixed_listFindNumericRangeLowHigh(list, &low, &high);
    if (high < low)
        std::swap(low, high);
    /* the mask the list would be read into: whole bytes from low */
    unsigned long long bits = (static_cast<unsigned long long>(static_cast<long long>(high) - low) + 8) / 8 * 8;
    std::vector<BitRun> runs;
    qxString_walkBitMaskRuns(list, bits, low, [](unsigned long long first, unsigned long long last, void* user) {
        static_cast<std::vector<BitRun>*>(user)->push_back({first, last});
    }, &runs);
    std::sort(runs.begin(), runs.end());
    TString text;
    TChar number[48];
    for (size_t i = 0; i < runs.size();)
    {
        unsigned long long first = runs[i].first, last = runs[i].second;
        for (++i; i < runs.size() && runs[i].first <= last + 1; ++i)
            last = std::max(last, runs[i].second);
        if (!text.empty())
            text += TEXT(',');
        qxTChar_sprintf(number, TEXT("%lld"), static_cast<long long>(first) + low);
        text += number;
        if (last > first)
        {
            qxTChar_sprintf(number, TEXT("-%lld"), static_cast<long long>(last) + low);
            text += number;
        }
    }
    /* in place, as the mask's text was: the caller's array holds the normal form */
    Traits::copy(list, text.c_str(), text.size() + 1);
    return QX_SUCCESS;
}

int qxStringFixed_listFormatNumericRangeA(char* list, int low, int high)
{
    if (!list)
        return QX_ERROR;
    /* the normal form is never longer than the list it comes from */
    size_t bytes = std::strlen(list) + 1;
    TString t = toT(list);
    t.resize(t.size() + 1 < 64 ? 64 : t.size() + 1, 0);
    int status = qxStringFixed_listFormatNumericRange(t.data(), low, high);
    fromT(list, t.c_str(), bytes);
    return status;
}

using UTChar = std::make_unsigned_t<TChar>;

static bool sameIgnoringCase(const TString& a, const TChar* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::towlower(wint_t(UTChar(a[i]))) != std::towlower(wint_t(UTChar(b[i]))))
            return false;
    return i == a.size() && !b[i];
}

int qxStringFixed_listFormatAlphaNumericRange(TChar* list, int low, int high, bool numbersFirst, bool, int size)
{
    if (!list || low < 0 || low >= high)
        return QX_ERROR;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    TChar* numeric = nullptr;
    TChar* alpha = nullptr;
    std::vector<TString> names;   /* kept once, ignoring case */
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenExt(m, list + pos, TEXT(" "), TEXT(" "), nullptr, TEXT(","), nullptr, TEXT("\""));
        if (used == 0)
            break;
        pos += size_t(used);
        if (!*m)
            continue;
        int lead = qxTChar_atol(m);
        if (lead >= low && lead <= high && qxStringAsList_isValidNumericRange(m, nullptr, nullptr))
            qxStringDynamic_listAppendV(&numeric, TEXT("%s"), m);
        else if (std::none_of(names.begin(), names.end(),
                              [m](const TString& n) { return sameIgnoringCase(n, m); }))
        {
            names.emplace_back(m);
            /* a name the list reader would split or trim goes in quotes, its own doubled */
            const size_t n = qxTChar_strlen(m);
            TString text = m;
            if (qxTChar_strchr(m, TEXT(',')) || qxTChar_strchr(m, TEXT('"')) || m[0] == TEXT(' ') || m[n - 1] == TEXT(' '))
            {
                text = TEXT("\"");
                for (const TChar* c = m; *c; ++c)
                    text.append(*c == TEXT('"') ? 2 : 1, *c);
                text += TEXT("\"");
            }
            qxStringDynamic_listAppendV(&alpha, TEXT("%s"), text.c_str());
        }
    }
    TChar* normal = nullptr;
    if (numeric)
    {
        TString text = normalForm(numeric, (high + 7) / 8, low);
        if (!text.empty())
            qxStringDynamic_add(&normal, text.c_str());
        qxStringDynamic_free(&numeric);
    }
    TChar* first = numbersFirst ? normal : alpha;
    TChar* second = numbersFirst ? alpha : normal;
    if (!first)
        std::swap(first, second);
    if (first && second)
        qxStringDynamic_listAppendV(&first, TEXT("%s"), second);
    /* the whole list or none of it: a member cut or left out would be lost unseen */
    int status = QX_SUCCESS;
    if (first && size > 0 && qxTChar_strlen(first) < size_t(size))
        qxString_copyN(list, first, size_t(size - 1));
    else if (first)
        status = QX_ERROR;
    qxStringDynamic_free(&first);
    qxStringDynamic_free(&second);
    return status;
}

int qxStringFixed_listFormatAlphaNumericRangeA(char* list, int low, int high, bool numbersFirst, bool ignored, int size)
{
    if (!list)
        return QX_ERROR;
    TString t = toT(list);
    t.resize(size_t(size > 0 ? size : 0) + t.size() + 1, 0);
    int status = qxStringFixed_listFormatAlphaNumericRange(t.data(), low, high, numbersFirst, ignored, size);
    if (status == QX_SUCCESS && size > 0)
        fromT(list, t.c_str(), size_t(size));
    return status;
}

/* one end of a decimal range: a distance in the active model's units, or a number */
static double readEnd(const TChar* text, bool units, DgnModelRefP model)
{
    if (!units)
        return qxTChar_atof(text);
    double v = 0;
    qxString_toUors(&v, text, false);
    if (model && !mdlModelRef_isActiveModel(model))
    {
        double active = mdlModelRef_getUorPerMaster(mdlModelRef_getActive());
        if (active != 0)
            v *= mdlModelRef_getUorPerMaster(model) / active;
    }
    return v;
}

int qxStringFixed_listReadDoubleRange(const TChar* list, double* low, double* high, bool units, DgnModelRefP model)
{
    if (!list || !low || !high || !*list)
        return 0;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    int used = qxStringToken_getTTokenN(m, list, nullptr, nullptr, TEXT(" "), TEXT(","), nullptr, 0);
    if (used == 0)
        return 0;
    if (qxTChar_strlen(m) > 255)
        m[255] = 0;
    /* a leading minus belongs to the first number: the ends are separated by the next one */
    TChar* minus = qxTChar_strchr(m[0] == TEXT('-') ? m + 1 : m, TEXT('-'));
    TString lowText(m, minus && minus != m ? size_t(minus - m) : qxTChar_strlen(m));
    *low = readEnd(lowText.c_str(), units, model);
    *high = minus && minus[1] ? readEnd(minus + 1, units, model) : *low;
    if (*high < *low)
        std::swap(*low, *high);
    return used;
}

/* an end as text: the host's distance form trimmed to one decimal, or the number with the
   decimals; out holds 64 characters */
static void endText(TChar* out, double v, int decimals, bool units)
{
    if (units)
    {
        MSWChar w[64];
        if (mdlString_fromUors(w, v) != SUCCESS)
            w[0] = 0;
#if QX_WIDE_TEXT
        qxString_copyN(out, w, 61);
#else
        mdlCnv_convertUnicodeToMultibyte(w, -1, out, 62);
#endif
        qxMath_trimDoubleAsTString(out, 1);
        return;
    }
    WChar w[384];
    qxMath_formatDoubleAsString(w, v, 0, decimals);
#if QX_WIDE_TEXT
    qxString_copyN(out, w, 63);
#else
    mdlCnv_convertUnicodeToMultibyte(w, -1, out, 64);
#endif
}

int qxStringFixed_listAddDoubleRange(TChar* list, double low, double high, int decimals, bool units)
{
    if (!list)
        return QX_ERROR;
    TChar a[64], b[64];
    endText(a, low, decimals, units);
    if (!(low < high))
        return qxStringFixed_listAppend(list, TEXT("%s"), a);
    endText(b, high, decimals, units);
    return qxStringFixed_listAppendExt(list, TEXT(", "), false, TEXT("%s-%s"), a, b);
}

/* the list's normal form, whole */
static TString doubleRangeNormalForm(const TChar* list, bool units)
{
    int decimals = qxDgnFile_getNumDecPlaces() + 2;
    DgnModelRefP active = mdlModelRef_getActive();
    std::vector<DPoint3d> ranges;
    TChar canonical[160];
    for (size_t pos = 0;;)
    {
        double lo, hi;
        int used = qxStringFixed_listReadDoubleRange(list + pos, &lo, &hi, units, active);
        if (used == 0)
            break;
        pos += size_t(used);
        /* each range as its canonical text reads it back */
        canonical[0] = 0;
        qxStringFixed_listAddDoubleRange(canonical, lo, hi, decimals, units);
        qxStringFixed_listReadDoubleRange(canonical, &lo, &hi, units, active);
        ranges.push_back({lo, hi, 0});
    }
    if (ranges.empty())
        return TString(list);
    qxMathSort_bubbleSortDPoint3d(ranges.data(), int(ranges.size()), QXMATHSORT_XAscending);
    std::vector<bool> removed(ranges.size(), false);
    for (size_t i = 0; i < ranges.size(); ++i)
        for (size_t j = i + 1; j < ranges.size(); ++j)
            if (!removed[j] && ranges[j].x >= ranges[i].x && ranges[j].y <= ranges[i].y)
                removed[j] = true;
    TString text(ranges.size() * 160 + 1, 0);
    for (size_t i = 0; i < ranges.size(); ++i)
        if (!removed[i])
            qxStringFixed_listAddDoubleRange(text.data(), ranges[i].x, ranges[i].y, decimals, units);
    text.resize(qxTChar_strlen(text.c_str()));
    return text;
}

int qxStringFixed_listFormatDoubleRange(TChar* list, bool units)
{
    if (!list)
        return QX_SUCCESS;
    TString text = doubleRangeNormalForm(list, units);
    if (text.size() > 511)
        return QX_ERROR;   /* the list stays as it was rather than lose ranges */
    qxString_copyN(list, text.c_str(), 511);
    return QX_SUCCESS;
}

int qxStringFixed_listFormatDoubleRangeA(char* list, bool units, size_t size)
{
    if (!list || size == 0)
        return QX_SUCCESS;
    TString t = toT(list);
    if (t.empty() && *list)
        return QX_ERROR;
    TString text = doubleRangeNormalForm(t.c_str(), units);
    /* the whole normal form within the destination and the 511 characters of the wide form,
       or the list stays as it was: a range left out would be lost unseen */
    size_t limit = std::min<size_t>(size, 512) - 1;
    std::string bytes(4 * text.size() + 1, '\0');
    fromT(bytes.data(), text.c_str(), bytes.size());
    if (text.size() > limit || std::strlen(bytes.c_str()) > limit)
        return QX_ERROR;
    std::memcpy(list, bytes.c_str(), std::strlen(bytes.c_str()) + 1);
    return QX_SUCCESS;
}
