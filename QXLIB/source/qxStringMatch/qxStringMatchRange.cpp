/* One whole number or range "a-b" of a numeric range list. */
#include <string>
#include "qxStringMatch.h"
#include "qxStringToken.h"
#include "qxTChar.h"

using TString = std::basic_string<TChar>;

/* the next "-"-separated token, blanks skipped and trimmed, at most 63 characters */
static TString nextToken(const TChar* text, size_t& pos, TChar* scratch)
{
    int used = qxStringToken_getTTokenN(scratch, text + pos, TEXT(" "), TEXT(" "), nullptr, TEXT("-"), nullptr, 0);
    pos += size_t(used);
    TString t(used > 0 ? scratch : TEXT(""));
    if (t.size() > 63)
        t.resize(63);
    return t;
}

bool qxStringMatch_isValidNumericRange(const TChar* text, bool singleAllowed, int* low, int* high, bool* isRange)
{
    if (!text)
        return false;
    TString scratch(qxTChar_strlen(text) + 1, 0);
    size_t pos = 0;
    TString first = nextToken(text, pos, scratch.data());
    TString second = nextToken(text, pos, scratch.data());
    TString third = nextToken(text, pos, scratch.data());
    bool hasSecond = true;
    if (first.empty() && !second.empty())
    {
        /* a leading minus: the second token is the first number */
        first = TEXT("-") + second;
        if (third.empty())
        {
            TString fourth = nextToken(text, pos, scratch.data());
            hasSecond = !fourth.empty();
            second = TEXT("-") + fourth;
        }
        else
            second = third;
    }
    else
        hasSecond = !second.empty();

    if (isRange)
        *isRange = false;
    if (!qxStringMatch_isNumeric(first.c_str(), true, false, true))
        return false;
    int lo = qxTChar_atol(first.c_str());
    int lowIn = low ? *low : 0;
    if (low && lo >= lowIn)
        *low = lo;
    if (!hasSecond)
    {
        if (high)
            *high = lo;
        return singleAllowed;
    }
    if (!qxStringMatch_isNumeric(second.c_str(), true, false, true))
        return false;
    int hi = qxTChar_atol(second.c_str());
    if (isRange)
        *isRange = true;
    bool result = lo <= hi;
    if (high)
    {
        /* an incoming high above the incoming low is an enclosing range */
        if (*high > lowIn)
        {
            result = hi <= *high;
            if (result)
                *high = hi;
        }
        else
        {
            result = true;
            *high = hi;
        }
    }
    return result;
}
