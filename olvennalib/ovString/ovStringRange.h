/* Integer lists as byte-array bit masks ("1-3,5,7-9"; bit i stands for base + i) and the
   check of one range text against a window. The fixed-buffer and list forms of number
   ranges are declared in ovStringFixed.h and ovStringAsList.h. */
#pragma once
#include <wchar.h>

extern "C" {

/* Clears the mask, then sets the bits of the list's numbers and ranges ("5, 1-3");
   numbers outside the mask and ranges written high-low set nothing. */
int ovString_buildBitMaskFromStringA(unsigned char* mask, const char* text, int byteCount, int base);
int ovString_buildBitMaskFromStringW(unsigned char* mask, const wchar_t* text, int byteCount, int base);
/* Writes the set bits as "1-3,5,7-9"; the output must hold the text for the mask (the
   wide form at most 1024 characters). */
int ovString_buildStringFromBitMaskA(char* output, const unsigned char* mask, int byteCount, int base);
int ovString_buildStringFromBitMaskW(wchar_t* output, const unsigned char* mask, int byteCount, int base);

/* Reads "n", "n-m", "-n", "-n--m" (blanks ignored). *lower keeps an incoming value above
   the lower number; an upper number past an incoming window (lower < upper) gives 0.
   A single number gives 1 only when allowSingle is set. */
int ovString_isValidNumericRangeA(const char* text, bool allowSingle, int* lower, int* upper, bool* isRange);
int ovString_isValidNumericRangeW(const wchar_t* text, bool allowSingle, int* lower, int* upper, bool* isRange);

}
