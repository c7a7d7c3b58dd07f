/* Number search in a delimited list of the maker library. */
#pragma once
#include <wchar.h>

extern "C" {
/* The offset just past the first entry whose number lies within tolerance of value
   (and its separator), or -1. */
int ovStringAsList_findDoubleA(double value, const char* list, const char* separators, double tolerance);
int ovStringAsList_findDoubleW(double value, const wchar_t* list, const wchar_t* separators, double tolerance);
}
