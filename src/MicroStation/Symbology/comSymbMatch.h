/* The whole comparison of a feature's required symbology with an element's: attribute by
   attribute in a fixed order, with optional difference texts, difference flags, weighted
   score and stop at the first difference. */
#pragma once
#include <cstddef>
#include <cstring>
#include "DgnPlatform.h"
#include "comSymbKept.h"
#include "qxFeature.h"
#include "qxLineStyle.h"
#include "qxSymbology.h"

bool comSymb_match(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                   double tolerance, double errorScale, const wchar_t* multiScales, wchar_t** differences,
                   bool useRanges, QXLIB_SYMBOLOGYCHECKS* flags, bool stopAtFirst, QXLIB_MATCHSCORE* score,
                   DgnModelRefP model);

/* A level's colour, weight and line-style name; 0 and empty when not found. */
struct ComSymbLevelSymbology
{
    UInt32  colour, weight;
    wchar_t style[QXLINESTYLE_NAME_MAX + 1];
};

/* What the scores of many features against one element share, worked out once for the
   element (comSymb_beginElementSide): its level and cell names as kept answers are found by,
   and its level's symbology, read at the first score that needs it. For one pass of scores:
   the record, the level table and the model must not change while it is in use. */
struct ComSymbElementSide
{
    const QXLIB_ELEMENTSYMBOLOGY* element = nullptr;
    ComSymbKeptText               levelName, cellName;
    DgnModelRefP                  levelModel = nullptr;   /* the model its level was read in */
    bool                          levelRead = false;
    ComSymbLevelSymbology         level{};
};
void comSymb_beginElementSide(ComSymbElementSide* side, const QXLIB_ELEMENTSYMBOLOGY* element);

/* comSymb_match of the side's element with a score alone (no differences or flags, no stop
   at the first difference): the same score, without working out again what the side holds.
   False for a null argument. */
bool comSymb_matchScored(const QXLIB_SYMBOLOGYDIALOG* feature, ComSymbElementSide* side, double scale,
                         double tolerance, double errorScale, const wchar_t* multiScales, bool useRanges,
                         QXLIB_MATCHSCORE* score, DgnModelRefP model);

/* comSymb_match as a first-match search asks it (no differences, flags or score; stop at
   the first difference), for a feature the caller found to admit the element's type and
   level (comSymb_admitsElementType, comSymb_admitsLevel with the same useRanges and model):
   those two are not asked again. */
bool comSymb_matchAdmitted(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, double scale,
                           double tolerance, double errorScale, const wchar_t* multiScales, bool useRanges,
                           DgnModelRefP model);

/* What a first-match search keeps of a feature (its colour, weight and numbered style
   checks) to pass over one whose colour, weight or numbered style differs without reading
   the feature; kept while the feature does not change. A linear, shape, text or dimension
   feature that checks nothing else is answered by it alone. One cache line with the search's pointer:
   the range answers asked for small values are kept in it as bits (asked, taken). */
struct ComSymbMatchDigest
{
    const QXLIB_SYMBOLOGYDIALOG* feature = nullptr;   /* its range fields, read when asked */
    UInt32 colour = 0, weight = 0;
    UInt64 colourAsked = 0, colourTaken = 0;   /* colour indexes below 64 */
    UInt32 weightAsked = 0, weightTaken = 0;   /* weights below 32 */
    UInt16 styleAsked = 0, styleTaken = 0;     /* style numbers below 16 */
    UInt8  rgb[3] = {0, 0, 0};
    char   style[4] = {0};                     /* the required style when a number */
    bool   checksColour : 1 = false, checksWeight : 1 = false;
    bool   checksStyle : 1 = false;    /* the required style is a number */
    bool   styleChecked : 1 = false;   /* its style check is on (numbered or not) */
    bool   gfxExempt : 1 = false;      /* a graphic cell is not compared by colour, weight and style */
    bool   colourRange : 1 = false, weightRange : 1 = false, styleRange : 1 = false;   /* checked */
    bool   whole : 1 = false;          /* the feature checks nothing the digest does not hold */
    bool   closedOnly : 1 = false;     /* a shape feature: an open element differs */
    bool   checksCellSums : 1 = false; /* it checks a cell's library or level checksum */
    bool   cellByName : 1 = false;     /* a cell feature checking no more than the cell name, colour,
                                          weight and style (comSymb_digestKeyDecides) */
};
void comSymb_makeMatchDigest(ComSymbMatchDigest* out, const QXLIB_SYMBOLOGYDIALOG* feature);

/* What the digest tells of comSymb_matchAdmitted of its feature and the element. */
enum class ComSymbDigestAnswer
{
    Differs,   /* it would be false */
    Matches,   /* it would be true: the feature need not be read */
    Compare,   /* it has to be asked */
};
/* Differs for the colour, the weight, a numbered style (and, of a whole digest, an open
   element of a shape feature); Matches only for a whole digest whose checks all pass;
   gfxCell is feature_isGfxCell of the element. */
ComSymbDigestAnswer comSymb_digestAnswer(ComSymbMatchDigest& digest, const QXLIB_ELEMENTSYMBOLOGY* element,
                                         bool useRanges, bool gfxCell);
/* The colour an element's must equal, with the RGB switch off, for comSymb_digestAnswer with
   useRanges not to be Differs; COMSYMB_DIGEST_ANYCOLOUR when the digest does not decide by
   it alone. Kept beside a list of digests, it passes over the features of
   other colours without reading their digests. */
#define COMSYMB_DIGEST_ANYCOLOUR 0xFFFFFFFFu
UInt32 comSymb_digestColourIndex(const ComSymbMatchDigest& digest, bool useRanges);
/* False only when comSymb_matchAdmitted of the feature would be false. */
bool comSymb_digestMayMatch(ComSymbMatchDigest& digest, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                            bool gfxCell);

/* All that comSymb_digestAnswer reads of an element and the settings: elements of equal keys
   get equal answers from every digest, so a search may keep an answer by key. */
struct ComSymbDigestKey
{
    UInt32 colour = 0, weight = 0;
    UInt8  rgb[3] = {0, 0, 0};
    UInt8  flags = 0;          /* open, graphic cell, RGB switch */
    char   style[4] = {0};     /* a numbered style, or a mark for any other text */
};
static_assert(sizeof(ComSymbDigestKey) == 16, "a digest key is two words");
/* the digest key's flags, and its mark for a style text other than a number */
constexpr UInt8 kComSymbKeyOpen = 1, kComSymbKeyGfxCell = 2, kComSymbKeyRgbSwitch = 4;
constexpr char  kComSymbKeyOtherStyle = '\x7F';
/* The style bytes of a digest key (little-endian) for a style text whose first four bytes are
   not zero: the mark of another text, or false for a number, which a key does not hold. */
bool comSymb_longStyleKeyWord(UInt64* word, const char* style, size_t bytes);
/* The element's digest key, rgbSwitch the RGB colour-match setting. False when the element's
   answers cannot be kept by key (a numbered style of more digits than a digest holds, asked
   every time). Inline: made for every element a search meets. */
inline bool comSymb_makeDigestKey(ComSymbDigestKey* out, const QXLIB_ELEMENTSYMBOLOGY* element, bool gfxCell,
                                  bool rgbSwitch)
{
    /* made in two words and written whole: a key is read back a word at a time, and a word
       read over stores of its parts waits for them */
    static_assert(offsetof(ComSymbDigestKey, weight) == 4 && offsetof(ComSymbDigestKey, rgb) == 8 &&
                  offsetof(ComSymbDigestKey, flags) == 11 && offsetof(ComSymbDigestKey, style) == 12);
    /* A digest reads a style text only as a number of up to three digits, or as another text.
       Its first four bytes at once (little-endian, the first the lowest): the first zero byte
       ends it; a text of fewer bytes is a number when each is a digit, without a leading zero
       unless alone. */
    constexpr UInt32 ones = 0x01010101u, highs = 0x80808080u, zeros = 0x30303030u;
    UInt32           text;
    std::memcpy(&text, element->cLineStyleA, 4);
    const UInt32 ends = (text - ones) & ~text & highs;
    UInt64       style = 0;
    bool         held = true;
    if (!ends) [[unlikely]]
        held = comSymb_longStyleKeyWord(&style, element->cLineStyleA, sizeof element->cLineStyleA);
    else
    {
        const UInt32 within = ((ends & -ends) >> 7) - 1;   /* the bytes before the terminator */
        const UInt32 own = text & within;
        /* the bytes after it taken as '0': each byte a digit when neither below '0' nor, by
           adding 0x46, above '9' */
        const UInt32 padded = own | (zeros & ~within);
        const bool   digits = (((padded - zeros) | (padded + 0x46464646u)) & highs) == 0;
        const bool   leadingZero = (own & 0xFF) == '0' && within > 0xFF;
        style = own && digits && !leadingZero ? own : UInt8(kComSymbKeyOtherStyle);
    }
    const UInt64 first = UInt64(element->iColour) | UInt64(element->iWeight) << 32;
    const UInt64 flags = UInt64((element->bOpen ? kComSymbKeyOpen : 0) | (gfxCell ? kComSymbKeyGfxCell : 0) |
                                (rgbSwitch ? kComSymbKeyRgbSwitch : 0));
    const UInt64 second = UInt64(element->rgbColour[0]) | UInt64(element->rgbColour[1]) << 8 |
                          UInt64(element->rgbColour[2]) << 16 | flags << 24 | style << 32;
    std::memcpy(static_cast<void*>(out), &first, 8);
    std::memcpy(reinterpret_cast<char*>(out) + 8, &second, 8);
    return held;
}
/* Whether comSymb_matchAdmitted of the digest's cell feature reads nothing of an element
   whose digest key is key but that key, the element's type and its cell name: the feature
   checks no more than the cell name, colour, weight and style, and the key holds the
   element's style text whole, or the feature does not check it, or the element is a graphic
   cell, which is exempt from it. Elements of equal type, cell name and key then get the
   same answer from the feature. */
bool comSymb_digestKeyDecides(const ComSymbMatchDigest& digest, const ComSymbDigestKey& key);

/* What the cell comparison of a cell feature that checks the name gives for the element's
   name (at the settings' wildcard level): 0 a difference, by which comSymb_matchAdmitted is
   false; 1 the name matches; 2 the pattern cannot run (neither); -1 for a feature that does
   not check it. Asked while the feature is the indexed one (comSymb_setIndexedFeature): the
   answer is kept for the comparison that may follow. */
int comSymb_cellNameOutcome(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element);

/* Whether the feature compares elements of the type at all: a type it does not check is a
   mismatch before any attribute is compared. */
bool comSymb_admitsElementType(const QXLIB_SYMBOLOGYDIALOG* feature, int elementType);
/* Whether the element's level passes the feature's level check (by name, or with useRanges
   by its range), or the feature does not check levels. */
bool comSymb_admitsLevel(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element, bool useRanges,
                         DgnModelRefP model);

/* The element's tag values against the feature's required values. Every out argument may
   be null; setName and tagName hold TAG_NAME_MAX + 1 characters, value 512. */
bool comSymbMatch_tagValues(const QXLIB_SYMBOLOGYDIALOG* feature, const QXLIB_ELEMENTSYMBOLOGY* element,
                            wchar_t** differences, QXLIB_MATCHSCORE* score, bool stopAtFirst, DgnModelRefP rangeModel,
                            int* failureIndex, int* failureKind, int* entryCount, wchar_t* setName, wchar_t* tagName,
                            wchar_t* value, DgnModelRefP tagModel);

/* The element's tag key-in text against the feature named by requiredText (full path name
   in the loaded forest): false with "tag feature not found (...)" when it is missing, else
   the match of that feature against the symbology the key-in text defines; the inner
   differences are appended as "Tag symbology: (...)" and its score added to score. */
bool comSymbMatch_tagSymbology(const char* requiredText, const char* elementKeyin, wchar_t** differences,
                               double scale, double tolerance, double errorScale, const wchar_t* multiScales,
                               bool useRanges, QXLIB_MATCHSCORE* score, DgnModelRefP model);
