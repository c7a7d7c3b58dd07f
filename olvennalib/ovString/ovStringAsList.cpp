/*
 * Finds a number in a delimited list by cutting one blank-trimmed entry at a time into a local
 * buffer and converting it; overloads pick the character type for one shared template.
 */
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include "ovStringAsList.h"
#include "ovStringList.h"

namespace {

const int kScan = 64;

double toNumber(const char* s) { return std::atof(s); }
double toNumber(const wchar_t* s) { return std::wcstod(s, nullptr); }

int token(char* t, const char* s, const char* sep)
{
    return ovString_getTokenSizedA(t, s, " ", " ", nullptr, sep, nullptr, kScan);
}

int token(wchar_t* t, const wchar_t* s, const wchar_t* sep)
{
    return ovString_getTokenSizedW(t, s, L" ", L" ", nullptr, sep, nullptr, kScan);
}

template <class C> int findDouble(double value, const C* list, const C* separators, double tolerance)
{
    if (!list || !separators)
        return -1;
    // The extra character holds the terminator after kScan scanned characters.
    C entry[kScan + 1];
    int offset = 0;
    for (int n; (n = token(entry, list + offset, separators)) > 0;)
    {
        offset += n;
        // The comparison is strict, so a tolerance of 0 matches nothing; 2.5 in "1.5;2.5;3"
        // returns 4 + 4 = 8.
        if (std::fabs(toNumber(entry) - value) < tolerance)
            return offset;
    }
    return -1;
}

} // namespace

int ovStringAsList_findDoubleA(double value, const char* list, const char* separators, double tolerance)
{
    return findDouble(value, list, separators, tolerance);
}

int ovStringAsList_findDoubleW(double value, const wchar_t* list, const wchar_t* separators, double tolerance)
{
    return findDouble(value, list, separators, tolerance);
}
