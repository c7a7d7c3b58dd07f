/* Numeric helpers: 32/64-bit and point conversions, sorts, integer lists, tolerant
   comparisons with a readable difference, bit extraction and bit masks, rounding, and
   doubles as text with the user's decimal separator. Checksums are in mathEncode.h. */
#pragma once
#include <cstddef>
#include "DgnPlatform.h"
#include "qxTypes.h"
#include "mathEncode.h"
#include "qxMathElmChecksum.h"
#include "qxMathElmDscrChecksum.h"

/* The comparison qxMath_matchIntByOperator applies to (a, b); other values match nothing. */
enum QXMATH_LOGIC_Operator : int
{
    QXMATH_LOGIC_LessThan         = 0,
    QXMATH_LOGIC_LessThanOrEqual  = 1,
    QXMATH_LOGIC_Equal            = 2,
    QXMATH_LOGIC_GreaterOrEqual   = 3,
    QXMATH_LOGIC_GreaterThan      = 4,
};

/* Operation codes of qxMath_setBitMask. Bit n is bit n % 8 of byte n / 8. */
#define QXMATH_BITMASK_SetAll       1
#define QXMATH_BITMASK_ClearAll     2
#define QXMATH_BITMASK_Set          3
#define QXMATH_BITMASK_Clear        4
#define QXMATH_BITMASK_Toggle       5
#define QXMATH_BITMASK_Test         6   /* 0 when set, 32768 when clear */
#define QXMATH_BITMASK_InvertAll    7
#define QXMATH_BITMASK_AnySet       8   /* 0 when any bit is set, else 32768 */
#define QXMATH_BITMASK_Lowest       9   /* index of the lowest set bit, -1 for none */
#define QXMATH_BITMASK_Highest      10  /* index of the highest set bit, -1 for none */

/* Modes of qxMathSort_bubbleSortDPoint3d. */
#define QXMATHSORT_XAscending   1
#define QXMATHSORT_XDescending  2
#define QXMATHSORT_YAscending   4
#define QXMATHSORT_YDescending  8
#define QXMATHSORT_ZAscending   16
#define QXMATHSORT_ZDescending  32

/* Comparison texts hold at most this many characters with the terminator. */
#define QXMATH_COMPARE_TEXT 128

/* Brings the angle into -360..360 (360 and -360 stay); also returns it. */
double qxMathConvert_normaliseAngleDeg(double* degrees);

int  qxMath_convert32BitTo64Bit(UInt64* out, UInt32 low, UInt32 high);
int  qxMath_convert64BitTo32Bit(UInt32 out[2], UInt64 value);
/* "%.0lf" of the value's double (exact up to 2^53); out holds 21 characters. */
int  qxMath_convert64BitToStringA(WChar* out, Int64 value);
void qxMath_convertDPoint2dTo3d(DPoint3d* out, const DPoint2d* in, int count);

/* Stable: equal coordinates are never swapped; an unknown mode leaves the points. */
int qxMathSort_bubbleSortDPoint3d(DPoint3d* points, int count, int mode);
int qxMathSort_libQuickSortDoubles(double* values, int count, bool descending);

/* Integer lists on the host's heap: values above 0 only. When the list cannot grow it is
   freed and the pointer and count cleared. */
int  qxMath_addIntToList(int** list, int value, int* count);
bool qxMath_isIntInList(const int* list, int count, int value);
int  qxMath_freeIntList(int** list, int* count);   /* the count stays */

bool qxMath_compareDoubles(double a, double b, double tolerance);
/* a and b in master units of the active model, tolerance a percentage of |b|; when they
   differ and text is given, it receives the difference (QXMATH_COMPARE_TEXT). */
bool qxMath_compareDoublesAsMaster(double a, double b, double percent, WChar* text);
/* Tolerance in UORs of the model; a and b in master units unless valuesInUors. */
bool qxMath_compareDoublesWithinUOR(double a, double b, DgnModelRefP model, double tolerance, WChar* text,
                                    bool valuesInUors);
bool qxMath_matchIntByOperator(int a, QXMATH_LOGIC_Operator op, int b);

/* Bits low to high (inclusive), shifted down to bit 0. */
UInt8  qxMath_extractBitsFromByte(UInt8 value, int lowBit, int highBit);
UInt32 qxMath_extractBitsFromLong(UInt32 value, int lowBit, int highBit);
int    qxMath_setBitMask(unsigned bit, UInt8* mask, size_t bytes, int operation);

/* Rounds half up to n + 1 decimal places. */
double qxMath_roundToDecimalPlaces(double x, int n);

/* Doubles as text with the user's decimal separator. decimals >= 0: that many decimals;
   below 0: that many significant figures. Trailing zeros are trimmed down to minDecimals
   and a separator left at the end is removed. out holds the text (up to 383 characters). */
int qxMath_formatDoubleAsString(WChar* out, double x, int minDecimals, int decimals);
int qxMath_formatDoubleToSigFigsAsString(WChar* out, double x, int figures);
/* Trims the trailing zeros of a number text to at least minDecimals decimals (adding the
   separator and zeros when missing); the buffer has room for minDecimals + 1 more. */
int qxMath_trimDoubleAsTString(TChar* number, int minDecimals);
int qxMath_trimDoubleAsAString(char* number, int minDecimals);

/* Radians between the directions first-to-second and second-to-third (0 to pi); 0 when
   either has no length. */
double qxMath_angleBetweenThreePoints(const DPoint3d* first, const DPoint3d* second, const DPoint3d* third);

/* The user's decimal separator into out (4 characters), "." when Windows reports none. */
int qxMisc_getLocaleDecimalSeparator(WChar* out);
