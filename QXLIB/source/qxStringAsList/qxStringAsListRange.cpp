/* Numeric range lists read in place: tests, counts, searches, integer arrays, matching
   against a mixed list, and decimal lists appended to and scaled. */
#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include "mdl.h"
#include "qxDgnFile.h"
#include "qxString.h"
#include "qxStringAsList.h"
#include "qxStringDynamic.h"
#include "qxStringFixed.h"
#include "qxStringMatch.h"
#include "qxStringMatchWildcards.h"
#include "qxStringToken.h"
#include "qxStringTruncate.h"
#include "qxTChar.h"

using TString = std::basic_string<TChar>;

// Looks at the characters only, not their order, and needs at least one digit. "3-5, 9" gives true
// with hasSeparators set, "12" gives true with it clear, and "-" gives false with it set, since
// the flag is written while the text is read.
template <class C> static bool isNumericRange(const C* text, bool* hasSeparators)
{
    if (hasSeparators)
        *hasSeparators = false;
    if (!text)
        return false;
    bool digit = false;
    for (; *text; ++text)
    {
        C c = *text;
        if (c >= C('0') && c <= C('9'))
            digit = true;
        else if (c == C(',') || c == C('-'))
        {
            if (hasSeparators)
                *hasSeparators = true;
        }
        else if (c != C(' ') && c != C('\t'))
            return false;
    }
    return digit;
}

bool qxStringAsList_isNumericRange(const TChar* text, bool* hasSeparators) { return isNumericRange(text, hasSeparators); }
bool qxStringAsList_isNumericRangeA(const char* text, bool* hasSeparators) { return isNumericRange(text, hasSeparators); }

/* a member checked on its own (a reversed range fails), then its ends */
static bool memberRange(const TChar* m, int* lo, int* hi)
{
    // lo and hi stay unwritten when this first check fails, so callers must test the result before
    // reading them.
    if (!qxStringMatch_isValidNumericRange(m, true, nullptr, nullptr, nullptr))
        return false;
    *lo = INT_MIN;
    *hi = INT_MIN;
    return qxStringMatch_isValidNumericRange(m, true, lo, hi, nullptr);
}

/* members up to the limit: the token cut there */
static void cut(TChar* m, size_t limit)
{
    if (qxTChar_strlen(m) > limit)
        m[limit] = 0;
}

// With "7-9, 2-4" the first member sets 7 and 9, then 2 lowers the start and 4 leaves the end
// alone, giving 2 and 9. The ends are written only when both pointers are given, and a false
// result can leave them holding those of earlier members.
bool qxStringAsList_isValidNumericRange(const TChar* list, int* low, int* high)
{
    if (!list || !*list)
        return false;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    bool first = true;
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenN(m, list + pos, TEXT(" "), TEXT(" "), nullptr, TEXT(","), nullptr, 0);
        if (used == 0)
            break;
        pos += size_t(used);
        cut(m, 255);
        // An empty member ends the reading without failing the list, and what follows it is not
        // checked.
        if (!*m)
            break;
        int lo, hi;
        if (!memberRange(m, &lo, &hi))
            return false;
        /* the true smallest start and largest end, whatever the members' order */
        if (low && high)
        {
            if (first || lo < *low)
                *low = lo;
            if (first || hi > *high)
                *high = hi;
        }
        first = false;
    }
    return true;
}

// Adds up range widths with both ends included, so "1-3,5" split at commas gives 3 + 1 = 4.
// Numbers shared by two members count twice, and an empty or invalid member ends the count with
// the sum so far.
int qxStringAsList_countAllMembersOfIntRangeList(const TChar* list, const TChar* separators, const TChar* quotes,
                                                 const TChar* skip, const TChar* trim)
{
    if (!list || !*list)
        return 0;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    /* widths summed wide: one range may already cover more numbers than an int holds */
    Int64 count = 0;
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenExt(m, list + pos, skip, trim, nullptr, separators, nullptr, quotes);
        if (used == 0)
            break;
        pos += size_t(used);
        cut(m, 255);
        int lo, hi;
        if (!*m || !memberRange(m, &lo, &hi))
            break;
        count += Int64(hi) - Int64(lo) + 1;
        // Tested after each member, so the sum is capped before the cast to int could lose
        // anything.
        if (count >= INT_MAX)
            return INT_MAX;
    }
    return int(count);
}

// Gives the offset in list where reading of the matching member began, not its ordinal, or -1 when
// none matches.
int qxStringAsList_findDouble(double value, const TChar* list, const TChar* separators, double tolerance)
{
    if (!list || !separators)
        return -1;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenN(m, list + pos, TEXT(" "), TEXT(" "), nullptr, separators, nullptr, 0);
        if (used == 0)
            return -1;
        cut(m, 63);
        // The comparison is strict, so a tolerance of 0 matches nothing. pos moves on only after
        // this test because it is the result.
        if (std::fabs(qxTChar_atof(m) - value) < tolerance)
            return int(pos);
        pos += size_t(used);
    }
}

// Each member fills one array entry, so ranges are not expanded. A full array ends the reading and
// the rest of the list is ignored; a largestCount of 0 or less stores nothing and gives QX_ERROR.
int qxStringAsList_readToIntegerArray(int* array, int* count, int largestCount, const TChar* list, const TChar* skip,
                                      const TChar* trim, const TChar* drop, const TChar* separators,
                                      const TChar* terminators, bool flag)
{
    // Cleared before the arguments are checked, so a refused call also reports 0.
    if (count)
        *count = 0;
    if (!array || !list || !flag)
        return QX_ERROR;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    int n = 0;
    /* never more than the caller's array holds */
    for (size_t pos = 0; n < largestCount;)
    {
        int used = qxStringToken_getTTokenN(m, list + pos, skip, trim, drop, separators, terminators, 0);
        if (used == 0)
            break;
        pos += size_t(used);
        cut(m, 31);
        array[n++] = qxTChar_atoi(m);
    }
    if (count)
        *count = n;
    return n > 0 ? QX_SUCCESS : QX_ERROR;
}

// Numeric text is compared with the members that are ranges; other text, and members that are no
// range, go to the wildcard match. For text "7" a member "10-20" is passed over without a wildcard
// try, then "5-9" matches and puts 5 and 9 in low and high.
bool qxStringAsList_matchStringInAlphaNumericRange(const TChar* list, const TChar* text, int level, const TChar* skip,
                                                   const TChar* trim, const TChar* drop, const TChar* separators,
                                                   const TChar* quotes, int* low, int* high, bool* isRange,
                                                   bool caseSensitive)
{
    if (!list || !text)
        return false;
    if (isRange)
        *isRange = false;
    bool numeric = qxStringMatch_isNumeric(text, true, false, true);
    int n = numeric ? qxTChar_atol(text) : 0;
    // Kept as copies because each member's check gets its own pair, and the caller's variables
    // change only on a range match.
    const int lowIn = low ? *low : 0, highIn = high ? *high : 0;
    TString member(qxTChar_strlen(list) + 1, 0);
    TChar* m = member.data();
    for (size_t pos = 0;;)
    {
        int used = qxStringToken_getTTokenExt(m, list + pos, skip, trim, drop, separators, nullptr, quotes);
        if (used == 0)
            return false;
        pos += size_t(used);
        cut(m, 511);
        if (numeric)
        {
            /* the caller's bounds, fresh for each member */
            int l = lowIn, h = highIn;
            if (qxStringMatch_isValidNumericRange(m, true, low ? &l : nullptr, high ? &h : nullptr, isRange))
            {
                int lo, hi;
                if (memberRange(m, &lo, &hi) && n >= lo && n <= hi)
                {
                    if (low)
                        *low = lo;
                    if (high)
                        *high = hi;
                    return true;
                }
                continue;
            }
        }
        bool matched = false;
        if (qxStringMatch_withWildcards(&matched, m, text, level, caseSensitive) == QX_SUCCESS && matched)
            return true;
    }
}

int qxStringAsList_dynamicAddDoubleRange(TChar** handle, double low, double high, int decimals, bool units)
{
    if (!handle)
        return QX_ERROR;
    TChar range[160] = {0};
    qxStringFixed_listAddDoubleRange(range, low, high, decimals, units);
    // Written as a negation so that equal, reversed and NaN values all take this branch, which
    // capitalises a leading letter; the other one does not. The "%s" keeps a percent sign in the
    // text from being read as a format.
    if (!(low < high))
        return qxStringDynamic_listAppendV(handle, TEXT("%s"), range);
    return qxStringDynamic_listAppendExtV(handle, TEXT(", "), nullptr, false, TEXT("%s"), range);
}

// Reading finishes before list is overwritten, because the scaled text, which may be longer, is
// built in a separate heap string. The result is the number of characters dropped to fit size, 0
// when all fits, or -1 for refused arguments.
int qxStringAsList_fixedScaleDoubleRange(TChar* list, int size, double factor, bool units)
{
    if (!list || size <= 0 || factor == 0)
        return -1;
    int decimals = qxDgnFile_getNumDecPlaces() + 2;
    DgnModelRefP active = mdlModelRef_getActive();
    TChar* scaled = nullptr;
    for (size_t pos = 0;;)
    {
        double lo, hi;
        int used = qxStringFixed_listReadDoubleRange(list + pos, &lo, &hi, units, active);
        if (used == 0)
            break;
        pos += size_t(used);
        qxStringAsList_dynamicAddDoubleRange(&scaled, lo * factor, hi * factor, decimals, units);
    }
    if (!scaled)
    {
        list[0] = 0;
        return 0;
    }
    int dropped = 0;
    size_t before = qxTChar_strlen(scaled);
    // size counts the terminator: with size 20, a text of 19 characters is kept whole and one of
    // 25 is cut.
    if (before > size_t(size - 1))
    {
#if QX_WIDE_TEXT
        qxStringTruncate_atRightSeparatorExt(scaled, nullptr, TEXT(','), size - 1, nullptr);
#else
        qxStringTruncate_atRightSeparatorAExt(scaled, nullptr, ',', size - 1, nullptr);
#endif
        // Cutting at a separator can remove more than the excess, so the count comes from
        // measuring again.
        dropped = int(before - qxTChar_strlen(scaled));
    }
    qxString_copyN(list, scaled, size_t(size - 1));
    qxStringDynamic_free(&scaled);
    return dropped;
}

int qxStringAsList_fixedScaleDoubleRangeA(char* list, int size, double factor, bool units)
{
    if (!list || size <= 0 || factor == 0)
        return -1;
#if QX_WIDE_TEXT
    size_t n = std::strlen(list) + 1;
    // The buffer must hold the converted text and also the size characters the scaling may write,
    // so the larger count is used.
    TString t(n > size_t(size) ? n : size_t(size), 0);
    mdlCnv_convertMultibyteToUnicode(list, -1, t.data(), int(t.size()));
    int dropped = qxStringAsList_fixedScaleDoubleRange(t.data(), size, factor, units);
    mdlCnv_convertUnicodeToMultibyte(t.c_str(), -1, list, size);
    return dropped;
#else
    return qxStringAsList_fixedScaleDoubleRange(list, size, factor, units);
#endif
}
