/* Numeric helpers. */
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include "mdlCnv.h"
#include "mdlHeap.h"
#include "mdlModelRef.h"
#include "winLocale.h"
#include "qxDgnFile.h"
#include "qxMath.h"

/*----------------------------------------------------------------------------------
  Conversions
----------------------------------------------------------------------------------*/
double qxMathConvert_normaliseAngleDeg(double* degrees)
{
    if (!degrees)
        return 0;
    double d = *degrees;
    // Infinities and NaN are returned as they came and *degrees is left alone, since fmod would
    // turn an infinity into NaN.
    if (!std::isfinite(d))
        return d;
    /* the result of subtracting (adding) 360 while above 360 (below -360), in one step */
    if (d > 360)
    {
        // fmod keeps the sign of d, so the remainder is from 0 up to just below 360. A remainder
        // of 0 is lifted to 360, because repeated subtraction would stop there: 725 gives 5, but
        // 720 gives 360, not 0.
        d = std::fmod(d, 360.0);
        if (d <= 0)
            d += 360;
    }
    else if (d < -360)
    {
        // The mirror case: -725 gives -5 and -720 gives -360. Values already within -360 to 360
        // pass through, so -90 stays negative.
        d = std::fmod(d, 360.0);
        if (d >= 0)
            d -= 360;
    }
    *degrees = d;
    return d;
}

int qxMath_convert32BitTo64Bit(UInt64* out, UInt32 low, UInt32 high)
{
    if (!out)
        return QX_ERROR;
    *out = static_cast<UInt64>(low) + (static_cast<UInt64>(high) << 32);
    return QX_SUCCESS;
}

int qxMath_convert64BitTo32Bit(UInt32 out[2], UInt64 value)
{
    if (!out)
        return QX_ERROR;
    // The low word comes first, matching the low, high argument order of
    // qxMath_convert32BitTo64Bit: 0x0000000100000002 gives {2, 1}.
    out[0] = static_cast<UInt32>(value);
    out[1] = static_cast<UInt32>(value >> 32);
    return QX_SUCCESS;
}

int qxMath_convert64BitToStringA(WChar* out, Int64 value)
{
    if (!out)
        return QX_ERROR;
    // The caller's buffer must hold 21 units: sign, 19 digits and terminator for the most negative
    // value. The value passes through a double, so the digits are exact for magnitudes up to 2^53.
    std::swprintf(out, 21, L"%.0lf", static_cast<double>(value));
    return QX_SUCCESS;
}

void qxMath_convertDPoint2dTo3d(DPoint3d* out, const DPoint2d* in, int count)
{
    if (!out || !in)
        return;
    for (int i = 0; i < count; ++i)
        out[i] = DPoint3d{in[i].x, in[i].y, 0.0};
}

/*----------------------------------------------------------------------------------
  Sorts
----------------------------------------------------------------------------------*/
int qxMathSort_bubbleSortDPoint3d(DPoint3d* points, int count, int mode)
{
    if (!points || count < 2)
        return QX_SUCCESS;
    double DPoint3d::*axis;
    bool descending;
    // The modes are separate powers of two but are matched as whole values, so a combination such
    // as 1 + 4 sorts nothing and still reports success.
    switch (mode)
    {
    case 1: axis = &DPoint3d::x, descending = false; break;
    case 2: axis = &DPoint3d::x, descending = true; break;
    case 4: axis = &DPoint3d::y, descending = false; break;
    case 8: axis = &DPoint3d::y, descending = true; break;
    case 16: axis = &DPoint3d::z, descending = false; break;
    case 32: axis = &DPoint3d::z, descending = true; break;
    default: return QX_SUCCESS;
    }
    for (bool swapped = true; swapped;)
    {
        swapped = false;
        for (int i = 0; i + 1 < count; ++i)
        {
            double a = points[i].*axis, b = points[i + 1].*axis;
            // The comparison must stay strict. Equal coordinates are then not swapped, which keeps
            // their original order and lets the outer loop end; swapping equals would set swapped
            // on each pass forever.
            if (descending ? a < b : a > b)
            {
                DPoint3d t = points[i];
                points[i] = points[i + 1];
                points[i + 1] = t;
                swapped = true;
            }
        }
    }
    return QX_SUCCESS;
}

static int compareAscending(const void* a, const void* b)
{
    if (!a || !b)
        return 0;
    double x = *static_cast<const double*>(a), y = *static_cast<const double*>(b);
    // The sign comes from comparisons, not from a subtraction, because a difference such as 0.5
    // would become 0 as an int and make the two values look equal.
    return x < y ? -1 : x > y ? 1 : 0;
}

static int compareDescending(const void* a, const void* b) { return compareAscending(b, a); }

int qxMathSort_libQuickSortDoubles(double* values, int count, bool descending)
{
    if (!values || count < 1)
        return QX_ERROR;
    std::qsort(values, static_cast<size_t>(count), sizeof(double), descending ? compareDescending : compareAscending);
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Integer lists
----------------------------------------------------------------------------------*/
int qxMath_addIntToList(int** list, int value, int* count)
{
    // Only positive values are accepted, so 0 and negative numbers never enter a list built here.
    if (!list || !count || value <= 0 || *count < 0)
        return QX_ERROR;
    // The new block is kept apart from *list until it is known to be good, so that a failed call
    // still has the old block to free. The list grows by one element per call, with no spare
    // capacity.
    int* grown = static_cast<int*>(dlmSystem_mdlRealloc(*list, (static_cast<size_t>(*count) + 1) * sizeof(int)));
    if (!grown)
    {
        /* the caller starts over */
        dlmSystem_mdlFree(*list);
        *list = nullptr;
        *count = 0;
        return QX_ERROR;
    }
    grown[(*count)++] = value;
    *list = grown;
    return QX_SUCCESS;
}

bool qxMath_isIntInList(const int* list, int count, int value)
{
    if (!list)
        return false;
    for (int i = 0; i < count; ++i)
        if (list[i] == value)
            return true;
    return false;
}

// The count is not changed, so a caller that reuses the list must set it to 0 before the next
// qxMath_addIntToList, which writes at index *count. A second call finds a null list and returns
// QX_ERROR without freeing again.
int qxMath_freeIntList(int** list, int* count)
{
    (void)count;
    if (!list || !*list)
        return QX_ERROR;
    dlmSystem_mdlFree(*list);
    *list = nullptr;
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Tolerant comparisons
----------------------------------------------------------------------------------*/
bool qxMath_compareDoubles(double a, double b, double tolerance)
{
    // The limit itself counts as equal. A NaN on either side gives false, and so do two equal
    // infinities, whose difference is NaN.
    return std::fabs(a - b) <= tolerance;
}

/* The master-unit label of a model, "MU" when it cannot be read. */
static void masterLabel(WChar label[32], DgnModelRefP model)
{
    label[0] = 0;
    if (qxDgnFile_getUnits(label, nullptr, nullptr, nullptr, model) != QX_SUCCESS || !label[0])
        std::wcscpy(label, L"MU");
}

static double roundHalfUp(double x) { return std::floor(x + 0.5); }

bool qxMath_compareDoublesAsMaster(double a, double b, double percent, WChar* text)
{
    double uors = qxDgnFile_getUors();
    // Only magnitudes are compared, so 5 and -5 match. The tolerance is a percentage of b, not of
    // a: swapping the arguments can change the result, and b = 0 matches only a = 0.
    double A = std::fabs(a) * uors, B = std::fabs(b) * uors;
    double tolerance = std::fabs(b) * uors * percent / 100;
    if (std::fabs(A - B) <= tolerance)
        return true;
    if (!text)
        return false;

    WChar label[32];
    masterLabel(label, mdlModelRef_getActive());
    // Rounding to whole UORs makes anything below half a UOR count as zero. The text then shows
    // the other value in full, and the division by B below cannot meet a zero.
    A = roundHalfUp(A), B = roundHalfUp(B);
    if (A == 0)
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%6.3f%ls", b, label);
    else if (B == 0)
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%6.3f%ls", a, label);
    else
    {
        // The difference relative to B picks the form of the text. A = 1030 and B = 1000 give p =
        // 3 and "3.000%"; above 5 the decimals are dropped, above 1000 the signed difference is
        // written in master units, and below 0.001 it is written in UORs.
        double p = std::fabs((A - B) / B) * 100;
        if (p < 0.001)
            std::swprintf(text, QXMATH_COMPARE_TEXT, L"%6.3fPU", B - A);
        else if (p > 1000)
            std::swprintf(text, QXMATH_COMPARE_TEXT, L"%.0f%ls", (B - A) / uors, label);
        else if (p > 5)
            std::swprintf(text, QXMATH_COMPARE_TEXT, L"%2.0f%%", p);
        else
            std::swprintf(text, QXMATH_COMPARE_TEXT, L"%5.3f%%", p);
    }
    return false;
}

bool qxMath_compareDoublesWithinUOR(double a, double b, DgnModelRefP model, double tolerance, WChar* text,
                                    bool valuesInUors)
{
    /* the model's UORs per master unit both convert the values and judge the difference */
    double scale = qxDgnFile_getUnitsByModel(model);
    // Both values are brought to UORs, the unit in which the tolerance is given. Unlike
    // qxMath_compareDoublesAsMaster, signs count here.
    double A = valuesInUors ? a : a * scale;
    double B = valuesInUors ? b : b * scale;
    double d = std::fabs(A - B);
    if (d <= tolerance)
        return true;
    if (!text)
        return false;

    WChar label[32];
    masterLabel(label, model);
    if (a == 0)
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%6.3f%ls", b, label);
    else if (b == 0)
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%6.3f%ls", a, label);
    else if (100 * d > scale)
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%6.3f%ls", d / scale, label);
    else if (d < 1)
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%.3f UOR%ls", d, L"s");
    else
        std::swprintf(text, QXMATH_COMPARE_TEXT, L"%.0f UOR%ls", d, d == 1 ? L"" : L"s");
    return false;
}

bool qxMath_matchIntByOperator(int a, QXMATH_LOGIC_Operator op, int b)
{
    switch (op)
    {
    case QXMATH_LOGIC_LessThan: return a < b;
    case QXMATH_LOGIC_LessThanOrEqual: return a <= b;
    case QXMATH_LOGIC_Equal: return a == b;
    case QXMATH_LOGIC_GreaterOrEqual: return a >= b;
    case QXMATH_LOGIC_GreaterThan: return a > b;
    default: return false;
    }
}

/*----------------------------------------------------------------------------------
  Bits
----------------------------------------------------------------------------------*/
static UInt32 extractBits(UInt32 value, int width, int lowBit, int highBit)
{
    if (lowBit < 0)
        lowBit = 0;
    if (highBit >= width)
        highBit = width - 1;
    // After both limits are clamped, a range lying wholly outside the value is empty and gives 0.
    // This also keeps the shift by lowBit below the width.
    if (highBit < lowBit)
        return 0;
    // The mask is built in 64 bits because a full 32-bit range shifts by 32, which is undefined
    // for a 32-bit operand. For value 0xB4 and bits 2 to 5, the mask is 0xF and the result 0xD.
    UInt64 mask = (UInt64{1} << (highBit - lowBit + 1)) - 1;
    return static_cast<UInt32>((value >> lowBit) & mask);
}

UInt8 qxMath_extractBitsFromByte(UInt8 value, int lowBit, int highBit)
{
    return static_cast<UInt8>(extractBits(value, 8, lowBit, highBit));
}

UInt32 qxMath_extractBitsFromLong(UInt32 value, int lowBit, int highBit)
{
    return extractBits(value, 32, lowBit, highBit);
}

int qxMath_setBitMask(unsigned bit, UInt8* mask, size_t bytes, int operation)
{
    if (!mask || bytes == 0)
        return QX_ERROR;
    // These operations work on the whole mask and ignore bit, so they must come before the range
    // check on it.
    switch (operation)
    {
    case QXMATH_BITMASK_SetAll: std::memset(mask, 0xFF, bytes); return QX_SUCCESS;
    case QXMATH_BITMASK_ClearAll: std::memset(mask, 0, bytes); return QX_SUCCESS;
    case QXMATH_BITMASK_InvertAll:
        for (size_t i = 0; i < bytes; ++i)
            mask[i] = static_cast<UInt8>(~mask[i]);
        return QX_SUCCESS;
    case QXMATH_BITMASK_AnySet:
        // The answer is a status, not a truth value: QX_SUCCESS when some bit is set, QX_ERROR
        // when none is.
        for (size_t i = 0; i < bytes; ++i)
            if (mask[i])
                return QX_SUCCESS;
        return QX_ERROR;
    case QXMATH_BITMASK_Lowest:
        // Bit 0 is the lowest bit of mask[0]. For the bytes 0x00, 0x14 the lowest set bit is 8 + 2
        // = 10 and the highest 8 + 4 = 12.
        for (size_t i = 0; i < bytes; ++i)
            for (int b = 0; b < 8; ++b)
                if (mask[i] & (1u << b))
                    return static_cast<int>(i * 8 + b);
        return -1;
    case QXMATH_BITMASK_Highest:
        // The decrement sits in the condition because i is unsigned: the loop body still sees
        // index 0, and the test ends the loop before a wrapped index is used.
        for (size_t i = bytes; i-- > 0;)
            for (int b = 7; b >= 0; --b)
                if (mask[i] & (1u << b))
                    return static_cast<int>(i * 8 + b);
        return -1;
    default: break;
    }
    if (bit / 8 >= bytes)
        return QX_ERROR;
    UInt8& byte = mask[bit / 8];
    UInt8 m = static_cast<UInt8>(1u << (bit % 8));
    switch (operation)
    {
    case QXMATH_BITMASK_Set: byte |= m; break;
    case QXMATH_BITMASK_Clear: byte &= static_cast<UInt8>(~m); break;
    case QXMATH_BITMASK_Toggle: byte ^= m; break;
    case QXMATH_BITMASK_Test: return (byte & m) ? QX_SUCCESS : QX_ERROR;
    default: break;
    }
    return QX_SUCCESS;
}

double qxMath_roundToDecimalPlaces(double x, int n)
{
    // The result keeps n + 1 decimals: for n = 1, f is 100 and 1.237 becomes floor(124.2) / 100 =
    // 1.24. Halves go up, for negative values towards zero.
    double f = std::pow(10.0, n + 1);
    return std::floor(x * f + 0.5) / f;
}

/*----------------------------------------------------------------------------------
  Doubles as text
----------------------------------------------------------------------------------*/
int qxMisc_getLocaleDecimalSeparator(WChar* out)
{
    if (!out)
        return QX_ERROR;
    // The output must have room for 4 units, terminator included. A failed query and an empty
    // separator both fall back to a point.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, out, 4) == 0 || !out[0])
        std::wcscpy(out, L".");
    return QX_SUCCESS;
}

static WChar decimalSeparator()
{
    WChar separator[4];
    qxMisc_getLocaleDecimalSeparator(separator);
    return separator[0];
}

/* Trailing zeros cut down to minDecimals after the separator, or the separator and zeros
   added; the separator may be several units (an 8-bit form of a wide character). */
template <class Ch>
static void trimNumber(Ch* text, int minDecimals, const Ch* sep, size_t sepLen)
{
    size_t len = std::char_traits<Ch>::length(text);
    size_t first = 0, last = len;
    while (first < len && text[first] == ' ')
        ++first;
    while (last > first && text[last - 1] == ' ')
        --last;

    size_t at = std::string::npos;
    for (size_t i = first; i + sepLen <= last && at == std::string::npos; ++i)
        if (std::char_traits<Ch>::compare(text + i, sep, sepLen) == 0)
            at = i;
    if (at != std::string::npos)
    {
        // This loop cannot reach the integer's own zeros, because it stops at the separator at the
        // latest: "100.00" becomes "100.".
        while (len > 0 && text[len - 1] == '0')
            --len;
    }
    else
    {
        // Without a separator the zeros belong to the integer and must stay, so the text is moved
        // to the front without its blanks and a separator is added. With two decimals wanted, "
        // 100 " becomes "100.00", so the buffer needs room for the separator and the added zeros.
        std::char_traits<Ch>::move(text, text + first, last - first);
        len = last - first;
        at = len;
        std::char_traits<Ch>::copy(text + len, sep, sepLen);
        len += sepLen;
    }
    for (size_t decimals = len - (at + sepLen); decimals < static_cast<size_t>(minDecimals > 0 ? minDecimals : 0);
         ++decimals)
        text[len++] = '0';
    text[len] = 0;
}

int qxMath_trimDoubleAsTString(TChar* number, int minDecimals)
{
    if (!number)
        return QX_ERROR;
#if QX_WIDE_TEXT
    WChar sep = decimalSeparator();
    trimNumber(number, minDecimals, &sep, 1);
    return QX_SUCCESS;
#else
    return qxMath_trimDoubleAsAString(number, minDecimals);
#endif
}

int qxMath_trimDoubleAsAString(char* number, int minDecimals)
{
    if (!number)
        return QX_ERROR;
    WChar wide[2] = {decimalSeparator(), 0};
    char sep[8];
    int n = mdlCnv_convertUnicodeToMultibyte(wide, 1, sep, sizeof sep);
    // The count n is taken to include the terminator, so 1 or less means that no separator byte
    // was produced; a point with n = 2 takes its place.
    if (n <= 1)
        sep[0] = '.', n = 2;
    trimNumber(number, minDecimals, sep, static_cast<size_t>(n - 1));
    return QX_SUCCESS;
}

/* "%.*f" with the user's separator in place of the C runtime's. */
static void formatFixed(WChar* out, double x, int decimals, WChar sep)
{
    // The largest double has 309 digits before the separator, so the buffer leaves room for about
    // 70 decimals; snprintf cuts off anything beyond. The caller's out must hold the same text.
    char digits[384];
    std::snprintf(digits, sizeof digits, "%.*f", decimals, x);
    char runtimeSep = std::localeconv()->decimal_point[0];
    size_t i = 0;
    for (; digits[i]; ++i)
        out[i] = digits[i] == runtimeSep ? sep : static_cast<WChar>(static_cast<unsigned char>(digits[i]));
    out[i] = 0;
}

static int sigFigDecimals(double x, int figures)
{
    figures = std::abs(figures);
    double l = std::log10(std::fabs(x));
    // The cast truncates towards zero: 123.4 gives e = 2 and 0.00123 gives e = -2. With 4 figures
    // that makes 2 and 6 decimals, "123.40" and "0.001230". When e exceeds figures, one decimal is
    // used.
    int e = std::isfinite(l) ? static_cast<int>(l) : 0;   /* 0 (and inf, nan): decimals = figures */
    return figures >= e ? std::abs(e - figures) : 1;
}

int qxMath_formatDoubleToSigFigsAsString(WChar* out, double x, int figures)
{
    if (!out)
        return QX_ERROR;
    formatFixed(out, x, sigFigDecimals(x, figures), decimalSeparator());
    return QX_SUCCESS;
}

int qxMath_formatDoubleAsString(WChar* out, double x, int minDecimals, int decimals)
{
    if (!out)
        return QX_ERROR;
    WChar sep = decimalSeparator();
    // A negative decimals is a figure count for sigFigDecimals, which takes its absolute value.
    formatFixed(out, x, decimals >= 0 ? decimals : sigFigDecimals(x, decimals), sep);
    trimNumber(out, minDecimals, &sep, 1);
    size_t len = std::wcslen(out);
    // trimNumber leaves a bare separator when no decimals remain, so it is dropped here: 2 with
    // three decimals and minDecimals 0 goes from "2.000" to "2." to "2".
    if (len > 0 && out[len - 1] == sep)
        out[len - 1] = 0;
    return QX_SUCCESS;
}

/*----------------------------------------------------------------------------------
  Geometry
----------------------------------------------------------------------------------*/
double qxMath_angleBetweenThreePoints(const DPoint3d* first, const DPoint3d* second, const DPoint3d* third)
{
    if (!first || !second || !third)
        return 0;
    // Both vectors run along the path, first to second and second to third, so the result is the
    // turn at the second point: 0 when the path goes straight on, pi when it doubles back.
    double ux = second->x - first->x, uy = second->y - first->y, uz = second->z - first->z;
    double vx = third->x - second->x, vy = third->y - second->y, vz = third->z - second->z;
    // Coinciding neighbours leave a direction undefined, and the angle is then reported as 0.
    if ((ux == 0 && uy == 0 && uz == 0) || (vx == 0 && vy == 0 && vz == 0))
        return 0;
    double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
    // The length of the cross product and the dot product give an unsigned angle from 0 to pi in
    // radians, without normalising the vectors and without the precision acos loses near 0 and pi.
    // The points (0,0,0), (1,0,0), (1,1,0) give atan2(1, 0), a quarter turn.
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), ux * vx + uy * vy + uz * vz);
}
