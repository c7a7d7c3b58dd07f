/*
 * Scores how closely an element's value resembles a required one, from 0 to 100, for texts,
 * colours, weights, line styles and numbers. Numeric kinds reduce to a distance over a fixed
 * range, while texts go through stages: equality, containment, a cheap count of shared characters,
 * then a search for common pieces. Where a value is ByLevel, the level's own value is compared in
 * its place, usually at nine tenths of the score. Nothing is kept between calls; the colour table
 * in the settings is the one outside state read, and only for scores by RGB.
 */
#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>
#include "comSymbMatchScore.h"
#include "featureSymbText.h"
#include "mainSettings.h"
#include "qxStringToken.h"
#include "qxWChar.h"

// Both markers serve weights as well as colours: comSymbMatch_getWeightScore tests against the
// same two values.
#define COLOUR_BYLEVEL 0xFFFFFFFFu
#define COLOUR_BYCELL  0xFFFFFFFEu
#define MEMBER_MAX     511

/* Distances are taken in 64 bits and every score clamped, so that far-off values (extended
   colours against indexes, weights out of range) rank last instead of wrapping to the top. */
static int clampScore(Int64 score)
{
    // The limits are tested in 64 bits before the cast, so a large negative score cannot turn
    // positive on narrowing to int.
    return score < 0 ? 0 : score > 100 ? 100 : int(score);
}

/* (range - |a - b|) * 100 / range */
static Int64 closeness(Int64 a, Int64 b, Int64 range)
{
    // Weights 3 and 5 over 32 give (32 - 2) * 100 / 32 = 93. A distance beyond the range gives a
    // negative result, which callers must clamp, and range must not be 0.
    Int64 d = a > b ? a - b : b - a;
    return (range - d) * 100 / range;
}

/* x 0.9, truncated; done in integers so that 90 stays 81 */
static Int64 levelShare(Int64 score)
{
    return score < 0 ? score : score * 9 / 10;
}

/* ---- string score ---- */

static bool sameChar(wchar_t a, wchar_t b, bool caseSensitive)
{
    return a == b || (!caseSensitive && std::towlower(a) == std::towlower(b));
}

/* first position of needle[0..n) in hay[0..hayLength), or npos */
static size_t findPiece(const wchar_t* hay, size_t hayLength, const wchar_t* needle, size_t n, bool caseSensitive)
{
    // An empty needle counts as not found, unlike std::wstring::find, which would report position
    // 0.
    if (n == 0 || n > hayLength)
        return std::wstring::npos;
    for (size_t i = 0; i + n <= hayLength; ++i)
    {
        size_t k = 0;
        while (k < n && sameChar(hay[i + k], needle[k], caseSensitive))
            ++k;
        if (k == n)
            return i;
    }
    return std::wstring::npos;
}

/* The text with every character lowered: a case-blind comparison of two lowered texts
   is a plain one (towlower(a) == towlower(b) holds when a == b), and lowering once spares
   a towlower per character pair compared. */
static std::wstring lowered(const wchar_t* text, size_t n)
{
    std::wstring out(text, n);
    for (wchar_t& c : out)
        c = wchar_t(std::towlower(c));
    return out;
}

/* The longest pieces of the shorter text found in the longer, each struck from both. */
static Int64 commonPiecesScore(const wchar_t* longer, size_t nL, const wchar_t* shorter, bool caseSensitive)
{
    // Both are working copies, since found pieces are erased from them; nL stays the original
    // length and remains the divisor at the end.
    std::wstring l = caseSensitive ? std::wstring(longer, nL) : lowered(longer, nL);
    std::wstring s = caseSensitive ? std::wstring(shorter) : lowered(shorter, std::wcslen(shorter));
    Int64 sum = 0, pieces = 0;
    while (!s.empty())
    {
        size_t bestStart = 0, bestLen = 0;
        // The search stops once the rest of s is no longer than the best piece so far. Among
        // pieces of equal length the first one wins.
        for (size_t i = 0; i < s.size() && s.size() - i > bestLen; ++i)
        {
            size_t len = 0;
            while (i + len < s.size() && findPiece(l.c_str(), l.size(), s.c_str() + i, len + 1, true) != std::wstring::npos)
                ++len;
            if (len > bestLen)
            {
                bestLen = len;
                bestStart = i;
            }
        }
        // No shared character is left. Any other pass erases at least one character from s, so the
        // loop ends.
        if (bestLen == 0)
            break;
        // The piece must leave l first, because bestStart and bestLen point into s as it still
        // stands. Erasing joins the text on either side, so a later piece can span the gap.
        l.erase(findPiece(l.c_str(), l.size(), s.c_str() + bestStart, bestLen, true), bestLen);
        s.erase(bestStart, bestLen);
        sum += Int64(bestLen);
        ++pieces;
    }
    // Each piece after the first costs one character. "ABCD" against "ABXD" shares "AB" and "D":
    // (3 - 1) * 100 / 4 = 50.
    return pieces ? (sum - (pieces - 1)) * 100 / Int64(nL) : 0;
}

int comSymbMatch_getStringScore(const wchar_t* required, const wchar_t* element, bool caseSensitive)
{
    if (!required || !element)
        return 0;
    size_t nR = std::wcslen(required), nE = std::wcslen(element);
    const wchar_t* longer = nE > nR ? element : required;
    const wchar_t* shorter = nE > nR ? required : element;
    size_t nL = nE > nR ? nE : nR, nS = nE > nR ? nR : nE;
    if (nL == nS)
    {
        // Two empty texts end here with 100, before anything divides by their length.
        if (std::wcscmp(required, element) == 0)
            return 100;
        // A difference of case alone costs one point even when caseSensitive is set.
        if (qxWChar_cmpi(required, element) == 0)
            return 99;
        return clampScore(commonPiecesScore(longer, nL, shorter, caseSensitive));
    }
    // Keeps nS from being 0 in the division further down.
    if (nS == 0)
        return 0;
    const std::wstring lowLonger = lowered(longer, nL), lowShorter = lowered(shorter, nS);
    // Containment ignores case whatever caseSensitive says, and scores the share of the longer
    // text covered: "line" in "OUTLINE" gives 4 * 100 / 7 = 57.
    if (findPiece(lowLonger.c_str(), nL, lowShorter.c_str(), nS, true) != std::wstring::npos)
        return clampScore(Int64(nS) * 100 / Int64(nL));
    std::wstring   copy = caseSensitive ? std::wstring(longer, nL) : lowLonger;
    const wchar_t* wanted = caseSensitive ? shorter : lowShorter.c_str();
    Int64 found = 0;
    for (size_t i = 0; i < nS; ++i)
    {
        for (wchar_t& c : copy)
            if (c != 0x08 && c == wanted[i])
            {
                c = 0x08;   /* struck out: not found twice */
                ++found;
                break;
            }
    }
    // With a fifth or less of the shorter text's characters found, in any order, the costlier
    // piece search is skipped. One of 5 characters found against a text of 10 scores 50 / 10 = 5.
    if (found * 100 / Int64(nS) <= 20)
        return clampScore(found * 50 / Int64(nL));
    return clampScore(commonPiecesScore(longer, nL, shorter, caseSensitive));
}

int comSymbMatch_getBestListScore(const wchar_t* list, const wchar_t* text, bool caseSensitive,
                                  const wchar_t* separator, const wchar_t* quote)
{
    if (!list || !text)
        return 0;
    wchar_t member[MEMBER_MAX + 1];
    int best = 0;
    for (const wchar_t* p = list;;)
    {
        int used = qxStringToken_getCSV(member, p, L" ", L" ", nullptr, separator ? separator : L",", nullptr, quote,
                                        MEMBER_MAX);
        // Besides ending the list, this ensures that p moves forward on each pass.
        if (used <= 0)
            break;
        p += used;
        int score = comSymbMatch_getStringScore(member, text, caseSensitive);
        if (score > best)
            best = score;
    }
    return best;
}

/* ---- colours, weights, styles ---- */

int comSymbMatch_getRGBColourScore(const unsigned char* a, const unsigned char* b)
{
    if (!a || !b)
        return 0;
    Int64 d = 0;
    for (int i = 0; i < 3; ++i)
        d += a[i] > b[i] ? a[i] - b[i] : b[i] - a[i];
    // The summed difference is at most 765, so black against white still scores 100 - 99 = 1. A
    // sum up to 7 truncates to no loss at all.
    return clampScore(100 - d * 100 / 768);
}

/* the active colour table's triple for a colour; every value from 255 on reads the background */
static const unsigned char* tableRgb(unsigned colour)
{
    // Callers read three bytes from the returned address, so the other two components must
    // directly follow red in the entry.
    const RgbColorDef& entry = gSettings.colourTable[mainSettings_colourTablePosition(colour)];
    return &entry.red;
}

int comSymbMatch_getColourScore(unsigned required, unsigned element, unsigned requiredLevelColour,
                                unsigned elementLevelColour, bool useRgb)
{
    bool cell = required == COLOUR_BYCELL || element == COLOUR_BYCELL;
    bool reqByLevel = required == COLOUR_BYLEVEL, elmByLevel = element == COLOUR_BYLEVEL;
    if (useRgb)
    {
        // Identical raw values score 100 before any level colour is looked at, two ByLevel values
        // included.
        if (required == element)
            return 100;
        // A level colour of 255 or more is not substituted; the ByLevel marker then stays and
        // reads the background entry.
        unsigned r = reqByLevel && requiredLevelColour < 255 ? requiredLevelColour : required;
        unsigned e = elmByLevel && elementLevelColour < 255 ? elementLevelColour : element;
        if (cell)
            return 50;
        Int64 score = comSymbMatch_getRGBColourScore(tableRgb(r), tableRgb(e));
        return clampScore(reqByLevel || elmByLevel ? levelShare(score) : score);
    }
    if (cell)
        return 50;
    if (reqByLevel)
        return clampScore(levelShare(closeness(requiredLevelColour, element, 256)));
    if (elmByLevel)
        return clampScore(levelShare(closeness(required, elementLevelColour, 256)));
    return clampScore(closeness(required, element, 256));
}

int comSymbMatch_getWeightScore(unsigned required, unsigned element, unsigned requiredLevelWeight,
                                unsigned elementLevelWeight)
{
    if (required == COLOUR_BYCELL || element == COLOUR_BYCELL)
        return 50;
    bool reqByLevel = required == COLOUR_BYLEVEL, elmByLevel = element == COLOUR_BYLEVEL;
    // With both sides ByLevel the level weights are compared at full score; the tenth is lost only
    // when one side alone is ByLevel.
    if (reqByLevel && elmByLevel)
        return clampScore(closeness(requiredLevelWeight, elementLevelWeight, 32));
    if (reqByLevel)
        return clampScore(levelShare(closeness(requiredLevelWeight, element, 32)));
    if (elmByLevel)
        return clampScore(levelShare(closeness(required, elementLevelWeight, 32)));
    return clampScore(closeness(required, element, 32));
}

static Int64 styleNumber(const wchar_t* style)
{
    // The call's result is not checked, so n starts at 0 in case nothing is written to it.
    unsigned n = 0;
    qxSymb_getStyleFromString(&n, style);
    return n;
}

int comSymbMatch_getLineStyleScore(const wchar_t* required, const wchar_t* element, const wchar_t* requiredLevelStyle,
                                   const wchar_t* elementLevelStyle)
{
    if (!required || !element)
        return 0;
    const wchar_t* lr = requiredLevelStyle ? requiredLevelStyle : L"";
    const wchar_t* le = elementLevelStyle ? elementLevelStyle : L"";
    bool reqByLevel = comSymb_isByLevel(required), elmByLevel = comSymb_isByLevel(element);
    if (qxSymb_isCustomLineStyle(required))
    {
        if (qxSymb_isCustomLineStyle(element))
            return comSymbMatch_getStringScore(required, element, true);
        if (elmByLevel && qxSymb_isCustomLineStyle(le))
            return clampScore(levelShare(comSymbMatch_getStringScore(required, le, true)));
        return 0;
    }
    if (qxSymb_isCustomLineStyle(element))
        return 0;
    // Custom styles have returned by now, so a custom name against ByCell scores 0, not 50.
    if (comSymb_isByCell(required) || comSymb_isByCell(element))
        return 50;
    bool lrCustom = qxSymb_isCustomLineStyle(lr), leCustom = qxSymb_isCustomLineStyle(le);
    if (reqByLevel && elmByLevel)
    {
        if (lrCustom && leCustom)
            return comSymbMatch_getStringScore(lr, le, true);
        if (lrCustom || leCustom)
            return 0;
        // Level styles 1 and 3 give (8 - 2) * 100 / 8 = 75; with only one side ByLevel the same
        // distance would give 67.
        return clampScore(closeness(styleNumber(lr), styleNumber(le), 8));
    }
    if (reqByLevel)
        return lrCustom ? 0 : clampScore(levelShare(closeness(styleNumber(lr), styleNumber(element), 8)));
    if (elmByLevel)
        return leCustom ? 0 : clampScore(levelShare(closeness(styleNumber(required), styleNumber(le), 8)));
    return clampScore(closeness(styleNumber(required), styleNumber(element), 8));
}

/* ---- numbers ---- */

int comSymbMatch_getDoubleScore(double a, double b)
{
    // The tolerance is absolute and comes before the zero test, so 0 against 0.000001 scores 100.
    if (std::fabs(a - b) < 0.00001)
        return 100;
    if (a == 0 || b == 0)
        return 0;
    double ma = std::fabs(a), mb = std::fabs(b);
    if (ma == mb)
        return 99;
    // Signs no longer count here: -3 against 4 scores 75, as 3 against 4 does.
    double ratio = (ma < mb ? ma / mb : mb / ma) * 100;
    return ratio > 0 ? clampScore(Int64(ratio)) : 0;   /* NaN of two infinities too */
}

int comSymbMatch_getUIntScore(unsigned a, unsigned b, unsigned range)
{
    // Also keeps closeness from dividing by zero.
    if (range == 0)
        return 100;
    return clampScore(closeness(a, b, range));
}

bool comSymbMatch_matchStyles(const wchar_t* a, const wchar_t* b)
{
    if (!a || !b)
        return false;
    // The keyword tests let two texts match that are both recognised as ByLevel, or both as
    // ByCell, though spelled differently.
    return qxWChar_cmpi(a, b) == 0 || (comSymb_isByLevel(a) && comSymb_isByLevel(b)) ||
           (comSymb_isByCell(a) && comSymb_isByCell(b));
}
