/* Number helpers of the maker library: growing integer lists, bit fields and byte-array
   bit masks, comparison of reals and of distances in working units, a point sort and
   the trimming of number texts. */
#pragma once
#include <cstdint>
#include <wchar.h>
#include "DgnPlatform.h"

extern "C" {

/* Integer lists from the C runtime's allocator; the caller keeps the count. */
int  ovMath_addIntToList(int** list, int value, int* count);
int  ovMath_isIntInList(const int* list, int count, int value);
int  ovMath_freeIntList(int** list);

/* Bits low..high (inclusive) shifted down to bit 0. */
int          ovMath_extractBitsFromByte(int value, int low, int high);
unsigned int ovMath_extractBitsFromLong(unsigned int value, int low, int high);

/* Bit n of a mask lives in byte n / 8 at 1 << (n % 8). Operations: 1 set all, 2 clear
   all, 3 set, 4 clear, 5 invert, 6 test (0 set, 32768 clear), 7 invert all, 8 any set
   (0 yes, 32768 no), 9 lowest set bit, 10 highest set bit (-1 for none). */
int  ovMath_setBitMask(int bit, unsigned char* mask, int byteCount, int operation);

bool ovMath_compareDoubles(double a, double b, double tolerance);
/* 1 when distances a and b (master units) agree within percentage of b at the given
   positional units per master unit; otherwise 0 and, when text is given (128
   characters), the difference as "4.762%", " 2.000MU", "  3.000PU" or "12MU". */
int  ovMath_compareDoublesAsMasterA(double a, double b, double percentage, char* text, const char* label,
                                    double unitsPerMaster);
int  ovMath_compareDoublesAsMasterW(double a, double b, double percentage, wchar_t* text, const wchar_t* label,
                                    double unitsPerMaster);

/* Keys: 1 x up, 2 x down, 4 y up, 8 y down, 16 z up, 32 z down; stable. */
int  ovMath_sortPoints(DPoint3d* points, int count, int key);

/* Trims blanks and trailing decimal zeros in place, then pads to minDecimals decimals
   (the text must have room for them). */
int  ovMath_trimDoubleAsStringA(char* text, int minDecimals);
int  ovMath_trimDoubleAsStringW(wchar_t* text, int minDecimals);
/* The decimal digits of |value|, without a sign. */
int  ovMath_convert64BitToStringA(char* output, int64_t value);

}
