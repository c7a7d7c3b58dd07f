/* Number search, range lists and value matching in delimited lists of the maker library. */
#pragma once
#include <wchar.h>

extern "C" {
/* The offset just past the first entry whose number lies within tolerance of value
   (and its separator), or -1. */
int ovStringAsList_findDoubleA(double value, const char* list, const char* separators, double tolerance);
int ovStringAsList_findDoubleW(double value, const wchar_t* list, const wchar_t* separators, double tolerance);
/* 1 when the text (blanks and tabs aside) is not empty and holds only digits, '.', ','
   and '-'; *hasRange is set when a ',' or '-' occurs. */
int ovStringAsList_isNumericRange(const char* text, bool* hasRange);
/* 1 when value lies in one of the list's number ranges (the range found is stored in
   *lower and *upper, which also bound each entry on the way in) or matches one of its
   other entries as a wildcard pattern at level. */
int ovStringAsList_matchStringInAlphaNumericRangeA(const char* list, const char* value, int level, const char* skip,
                                                   const char* trim, const char* drop, const char* separators,
                                                   const char* quotes, int* lower, int* upper, bool* isRange,
                                                   bool caseSensitive);
int ovStringAsList_matchStringInAlphaNumericRangeW(const wchar_t* list, const wchar_t* value, int level,
                                                   const wchar_t* skip, const wchar_t* trim, const wchar_t* drop,
                                                   const wchar_t* separators, const wchar_t* quotes, int* lower,
                                                   int* upper, bool* isRange, bool caseSensitive);
}
