/*
 * Supplies number helpers that keep no state between calls. Distance comparison runs in two
 * stages: compareAsMaster decides in positional units how two values differ, then
 * describeDifference turns that verdict into narrow or wide text through the put overloads. One
 * template likewise trims number texts of both widths. Integer lists live on the C heap while
 * their count stays with the caller, so pointer and count must be passed together and kept in
 * step.
 */
#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "ovMath.h"
#include "ovStatus.h"

namespace {
const size_t kDiffText = 128;

/* How two distances differ, as one of the texts of compareDoublesAsMaster. */
enum class Diff { Equal, OfB, OfA, Units, Large, Percent, SmallPercent };

// Leaves *value alone for Equal. With a 20, b 21 and 1000 units, iA is 20000 and iB 21000, so R is
// 1000 / 21000, or 4.762 percent, and the verdict is SmallPercent.
Diff compareAsMaster(double a, double b, double percentage, double units, double* value)
{
    double A = a * units, B = b * units, T = B * percentage * 0.01;
    double iA = std::floor(A + 0.5), iB = std::floor(B + 0.5), iT = std::floor(T + 0.5);
    // Either test is enough: with percentage 0, the distances 1.0004 and 1.0 at 1000 units both
    // round to 1000 and so agree.
    if (std::fabs(iA - iB) <= iT || std::fabs(A - B) <= T)
        return Diff::Equal;
    if (iA == 0)
        return *value = b, Diff::OfB;
    // Besides choosing the text, this keeps a zero iB out of the division below.
    if (iB == 0)
        return *value = a, Diff::OfA;
    double R = std::fabs((iA - iB) / iB) * 100.0;
    // Such a ratio is too small for three decimals of percent, so the signed count of units is
    // given: 3 units in 1000000 are 0.0003 percent.
    if (R < 0.001)
        return *value = iB - iA, Diff::Units;
    if (R > 1000)
        return *value = (iB - iA) / units, Diff::Large;
    *value = R;
    return R > 5 ? Diff::Percent : Diff::SmallPercent;
}

/* Each format takes the value and the label; those without %s ignore the label. */
void put(char* out, const char* format, const wchar_t*, double v, const char* label)
{
    std::snprintf(out, kDiffText, format, v, label);
}
void put(wchar_t* out, const char*, const wchar_t* format, double v, const wchar_t* label)
{
    std::swprintf(out, kDiffText, format, v, label);
}

// The verdict does not depend on text: a null text still gets 1 or 0, just without a description.
template <class C> int describeDifference(double a, double b, double percentage, C* text, const C* label, double units)
{
    double v = 0;
    Diff d = compareAsMaster(a, b, percentage, units, &v);
    if (d == Diff::Equal)
        return 1;
    if (!text)
        return 0;
    switch (d)
    {
    case Diff::OfA:
    case Diff::OfB: put(text, "%6.3f%.63s", L"%6.3f%.63ls", v, label); break;
    case Diff::Units: put(text, "%6.3fPU", L"%6.3fPU", v, label); break;
    case Diff::Large: put(text, "%.0f%.63s", L"%.0f%.63ls", v, label); break;
    case Diff::Percent: put(text, "%2.0f%%", L"%2.0f%%", v, label); break;
    default: put(text, "%5.3f%%", L"%5.3f%%", v, label); break;
    }
    return 0;
}

// "  2.5000 " with minDecimals 3 is cut to "2.5" and padded to "2.500"; "3.000" with 0 keeps its
// point and becomes "3.". A text without a point loses its blanks and gets no padding.
template <class C> int trimDouble(C* text, int minDecimals)
{
    if (!text || !*text)
        return OV_ERROR;
    using T = std::char_traits<C>;
    size_t start = 0, length = T::length(text);
    while (text[start] == C(' '))
        ++start;
    length -= start;
    T::move(text, text + start, length);
    while (length > 0 && text[length - 1] == C(' '))
        --length;
    const C* point = T::find(text, length, C('.'));
    if (point)
    {
        // only the mantissa's zeros go: "1.50e10" keeps its exponent whole
        size_t mantissa = static_cast<size_t>(point - text) + 1;
        while (mantissa < length && text[mantissa] != C('e') && text[mantissa] != C('E'))
            ++mantissa;
        // The exponent is set aside because the padding below may write over the place where it
        // stands.
        std::basic_string<C> exponent(text + mantissa, length - mantissa);
        length = mantissa;
        // The point itself stops this loop, so it needs no lower bound.
        while (text[length - 1] == C('0'))
            --length;
        // The signed comparison makes a negative minDecimals add nothing.
        for (size_t decimals = length - static_cast<size_t>(point - text) - 1; static_cast<int>(decimals) < minDecimals; ++decimals)
            text[length++] = C('0');
        T::copy(text + length, exponent.data(), exponent.size());
        length += exponent.size();
    }
    text[length] = 0;
    return 0;
}

bool bitIsSet(const unsigned char* mask, long bit) { return (mask[bit / 8] >> (bit % 8)) & 1; }

} // namespace

// Accepts positive values only. The list grows by one element per call, and a null *list starts a
// new one because realloc then allocates.
int ovMath_addIntToList(int** list, int value, int* count)
{
    if (!list || !count || value <= 0 || *count < 0)
        return OV_ERROR;
    int* grown = static_cast<int*>(std::realloc(*list, (static_cast<size_t>(*count) + 1) * sizeof(int)));
    if (!grown)
    {
        // realloc left the old block in place, so it is released here; the caller gets a null list
        // while *count keeps its old value.
        std::free(*list);
        *list = nullptr;
        return OV_ERROR;
    }
    grown[(*count)++] = value;
    *list = grown;
    return 0;
}

int ovMath_isIntInList(const int* list, int count, int value)
{
    // A null list holds nothing, and a negative count is treated as an empty list.
    if (!list)
        return 0;
    return std::find(list, list + std::max(count, 0), value) != list + std::max(count, 0);
}

int ovMath_freeIntList(int** list)
{
    if (!list || !*list)
        return OV_ERROR;
    std::free(*list);
    *list = nullptr;
    return 0;
}

// Bits above 7 are cut off first: 0xB4 with low 2 and high 5 gives 1101 in binary, which is 13.
int ovMath_extractBitsFromByte(int value, int low, int high)
{
    return static_cast<int>(ovMath_extractBitsFromLong(static_cast<unsigned int>(value) & 0xFFu, low, std::min(high, 7)));
}

unsigned int ovMath_extractBitsFromLong(unsigned int value, int low, int high)
{
    high = std::min(high, 31);
    if (low < 0 || low > high)
        return 0;
    unsigned int shifted = value >> low;
    int width = high - low + 1;
    // A 32-bit field needs no mask, and shifting 1u by 32 would be undefined.
    return width >= 32 ? shifted : shifted & ((1u << width) - 1u);
}

// Operations 1, 2 and 7 to 10 treat the whole mask and ignore bit, so they are settled before bit
// is checked. The others touch one bit: bit 10 is value 4 in byte 1.
int ovMath_setBitMask(int bit, unsigned char* mask, int byteCount, int operation)
{
    if (!mask || byteCount <= 0)
        return OV_ERROR;
    long bits = 8L * byteCount;
    switch (operation)
    {
    case 1: std::memset(mask, 0xFF, static_cast<size_t>(byteCount)); return 0;
    case 2: std::memset(mask, 0, static_cast<size_t>(byteCount)); return 0;
    case 7:
        for (int i = 0; i < byteCount; ++i)
            mask[i] = static_cast<unsigned char>(~mask[i]);
        return 0;
    case 8: return std::any_of(mask, mask + byteCount, [](unsigned char b) { return b != 0; }) ? 0 : OV_ERROR;
    case 9:
        for (long i = 0; i < bits; ++i)
            if (bitIsSet(mask, i))
                return static_cast<int>(i);
        return -1;
    case 10:
        for (long i = bits - 1; i >= 0; --i)
            if (bitIsSet(mask, i))
                return static_cast<int>(i);
        return -1;
    }
    if (bit < 0 || bit >= bits)
        return OV_ERROR;
    unsigned char& byte = mask[bit / 8];
    unsigned char value = static_cast<unsigned char>(1u << (bit % 8));
    switch (operation)
    {
    case 3: byte |= value; break;
    case 4: byte &= static_cast<unsigned char>(~value); break;
    case 5: byte ^= value; break;
    case 6: return (byte & value) ? 0 : OV_ERROR;
    }
    return 0;
}

bool ovMath_compareDoubles(double a, double b, double tolerance)
{
    // A difference equal to the tolerance still agrees. Written as a negation, the test also gives
    // true when a NaN is involved.
    return !(tolerance < std::fabs(a - b));
}

int ovMath_compareDoublesAsMasterA(double a, double b, double percentage, char* text, const char* label,
                                   double unitsPerMaster)
{
    return describeDifference(a, b, percentage, text, label ? label : "MU", unitsPerMaster);
}

int ovMath_compareDoublesAsMasterW(double a, double b, double percentage, wchar_t* text, const wchar_t* label,
                                   double unitsPerMaster)
{
    return describeDifference(a, b, percentage, text, label ? label : L"MU", unitsPerMaster);
}

int ovMath_sortPoints(DPoint3d* points, int count, int key)
{
    if (!points || count < 2)
        return 0;
    double DPoint3d::*axis;
    switch (key)
    {
    case 1: case 2: axis = &DPoint3d::x; break;
    case 4: case 8: axis = &DPoint3d::y; break;
    case 16: case 32: axis = &DPoint3d::z; break;
    // An unknown key leaves the points as they are and still reports 0.
    default: return 0;
    }
    bool descending = key == 2 || key == 8 || key == 32;
    std::stable_sort(points, points + count, [=](const DPoint3d& p, const DPoint3d& q) {
        // Descending order swaps the comparison rather than reversing the result, so points with
        // equal coordinates keep their order both ways.
        return descending ? p.*axis > q.*axis : p.*axis < q.*axis;
    });
    return 0;
}

int ovMath_trimDoubleAsStringA(char* text, int minDecimals)
{
    return trimDouble(text, minDecimals);
}

int ovMath_trimDoubleAsStringW(wchar_t* text, int minDecimals)
{
    return trimDouble(text, minDecimals);
}

int ovMath_convert64BitToStringA(char* output, int64_t value)
{
    if (!output)
        return OV_ERROR;
    // Negating in unsigned arithmetic avoids overflow for the lowest value, which prints as
    // 9223372036854775808.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::sprintf(output, "%" PRIu64, magnitude);
    return 0;
}
