/* Partial scores of a mismatch (0 to 100, 100 = equal) and the range-string, tolerance and
   user-data matchers that decide whether an element's value satisfies a feature. Pure
   functions of their arguments and the settings record (weightings, colour table). */
#pragma once
#include <string>
#include <vector>
#include "DgnPlatform.h"
#include "qxTypes.h"

/* ---- partial scores; "required" is the feature's value, "element" the element's ---- */

/* Similarity of two texts; 0 when either is null. */
int comSymbMatch_getStringScore(const wchar_t* required, const wchar_t* element, bool caseSensitive);
/* The best string score of the text against the members of the list (separator and quote
   characters as given, null: "," and none); 0 for an empty list or null arguments. */
int comSymbMatch_getBestListScore(const wchar_t* list, const wchar_t* text, bool caseSensitive,
                                  const wchar_t* separator, const wchar_t* quote);
/* Closeness of two colours: by RGB of the active colour table with useRgb, else by index
   distance. The level colours stand in for ByLevel values. */
int comSymbMatch_getColourScore(unsigned required, unsigned element, unsigned requiredLevelColour,
                                unsigned elementLevelColour, bool useRgb);
/* Closeness of two red-green-blue triples; 0 when either is null. */
int comSymbMatch_getRGBColourScore(const unsigned char* a, const unsigned char* b);
int comSymbMatch_getWeightScore(unsigned required, unsigned element, unsigned requiredLevelWeight,
                                unsigned elementLevelWeight);
/* Line styles as texts (a number 0-7, a custom name, "ByLevel", "ByCell"); the level style
   names stand in for ByLevel texts. 0 for a null style text. */
int comSymbMatch_getLineStyleScore(const wchar_t* required, const wchar_t* element, const wchar_t* requiredLevelStyle,
                                   const wchar_t* elementLevelStyle);
/* The smaller magnitude over the larger; 100 for equal values, 99 for opposite signs. */
int comSymbMatch_getDoubleScore(double a, double b);
/* Closeness of two numbers over a range (65536 for graphic groups, 256 for tag counts);
   100 for range 0. */
int comSymbMatch_getUIntScore(unsigned a, unsigned b, unsigned range);

/* ---- range strings: comma lists of values, ranges "a-b" and wildcard patterns ---- */

/* Equal line styles: equal texts without regard to case, or both ByLevel, or both ByCell. */
bool comSymbMatch_matchStyles(const wchar_t* a, const wchar_t* b);
/* A numeric range string is matched against the level's code in the model, any other
   against its canonical name. */
bool comSymb_matchLevelInRangeString(const wchar_t* range, const wchar_t* levelName, DgnModelRefP model);

/* While an element scope is open, what the comparisons need of a level (its texts for range
   strings, its symbology) is worked out once; scopes nest, the outermost one's end drops
   what was kept. Open one around the comparisons of one element with many features. */
void comSymb_beginElementScope();
void comSymb_endElementScope();
/* 0 outside a scope, else a number that differs for each outermost scope */
unsigned comSymb_getElementScopeSerial();
class ComSymbElementScope
{
public:
    ComSymbElementScope() { comSymb_beginElementScope(); }
    ~ComSymbElementScope() { comSymb_endElementScope(); }
    ComSymbElementScope(const ComSymbElementScope&) = delete;
    ComSymbElementScope& operator=(const ComSymbElementScope&) = delete;
};
/* The feature of an indexed forest that the first-match search is comparing (null when
   done): while it is set, the answers for its colour, weight and numbered style ranges are
   kept by the field's address and the value, without reading the field again, until
   comSymb_dropIndexedAnswers at the forest scope's end; the forest does not change in it. */
struct QXLIB_SYMBOLOGYDIALOG;
void comSymb_setIndexedFeature(const QXLIB_SYMBOLOGYDIALOG* feature);
void comSymb_dropIndexedAnswers();
/* The same for a test of a field of that feature against an element's text (of at most
   bytes bytes) under a variant of the test (a wildcard level): the answer kept (-1: none),
   and keeping one (texts longer than 40 bytes are not kept). */
int  comSymb_findIndexedTextAnswer(const char* field, int variant, const char* text, size_t bytes);
void comSymb_keepIndexedTextAnswer(const char* field, int variant, const char* text, size_t bytes, int answer);
/* The answer for the field and the element's text (the record's field, by its address) that
   the search knows already, found first until another feature is set. */
void comSymb_setIndexedTextAnswer(const char* field, int variant, const char* text, int answer);
/* Whether range answers and level texts are kept (the default); turned off only to compare
   results with and without. */
void comSymb_setMatchCaching(bool on);
bool comSymb_isMatchCaching();
/* The same tests of a feature's 8-bit range field (Windows-1252, as records hold it) and,
   for levels, the element's 8-bit level name: while caching, the answers are kept per field
   and value, and the element's level texts per element scope. */
bool comSymb_matchLevelInRangeField(const char* range, size_t rangeBytes, const char* levelName, size_t levelBytes,
                                    DgnModelRefP model);
/* What lets a first-match index find the features a level can pass without asking each:
   the range field's members (upper-cased ASCII), a member "NAME*" as NAME followed by "*";
   a level passes exactly when its name is one of the NAMEs or starts with one followed by
   "*", case aside. An empty list for a range nothing passes; false when the field is not
   a plain list of names, each ending in at most one "*". */
bool comSymb_levelRangePrefixes(const char* range, size_t rangeBytes, std::vector<std::string>* prefixes);
/* The element's level name as a level range by name tests it, upper-cased ASCII; false when
   it is empty or holds other characters. */
bool comSymb_testedLevelKey(const char* levelName, size_t levelBytes, DgnModelRefP model, std::string* key);
bool comSymb_matchColourInRangeField(const char* range, size_t bytes, unsigned colour);
bool comSymb_matchWeightInRangeField(const char* range, size_t bytes, unsigned weight);
/* The element's line-style text (as comSymb_matchStyleInRangeString takes it): answers for
   numbered styles are kept per field and number. */
bool comSymb_matchStyleInRangeField(const char* range, size_t bytes, const wchar_t* style);
/* Colour 255 is tested as "BG". */
bool comSymb_matchColourInRangeString(const wchar_t* range, unsigned colour);
bool comSymb_matchWeightInRangeString(const wchar_t* range, unsigned weight);
bool comSymb_matchStyleInRangeString(const wchar_t* range, const wchar_t* style);

/* A member of the list (wildcard patterns at the level) matches the text: score 100. Else
   false with the best string score of the members. score may be null. */
bool comSymb_matchStringInRangeString(const wchar_t* list, const wchar_t* text, int wildcardLevel, bool caseSensitive,
                                      int* score);
/* The element text equals the required text (100), or, with useRanges, matches the range
   list (99). */
bool comSymb_matchStringOrRangeString(const wchar_t* required, const wchar_t* range, const wchar_t* element,
                                      int wildcardLevel, bool useRanges, bool caseSensitive, int* score);

/* ---- sizes: tolerance in storage units when the error scale is 0, else relative (percent) ---- */

/* text (may be null) receives the difference when the values differ. */
bool comSymb_matchTwoDoublesByModel(double element, double required, double tolerance, double errorScale,
                                    DgnModelRefP model, wchar_t* text, int* score, bool inStorageUnits);
bool comSymb_matchOneDoubleInRange(double element, const wchar_t* range, double tolerance, double errorScale,
                                   DgnModelRefP model, int* score, bool inStorageUnits);
bool comSymb_matchOneDoubleInRangeWithMultiScale(double element, const wchar_t* range, const wchar_t* multiScales,
                                                 double scale, double tolerance, double errorScale,
                                                 DgnModelRefP model, int* score, bool inStorageUnits);
bool comSymb_matchTwoDoublesWithMultiscale(double element, double required, const wchar_t* multiScales,
                                           double tolerance, double errorScale, DgnModelRefP model, double scale,
                                           int* score, bool inStorageUnits);
/* The whole size test; on failure text (may be null) receives the required value. */
bool comSymb_matchTwoDoublesInRangeWithMultiScale(double element, double required, const wchar_t* range, double scale,
                                                  const wchar_t* multiScales, double tolerance, double errorScale,
                                                  wchar_t* text, bool inStorageUnits, int* score, DgnModelRefP model);

/* ---- user data (attribute linkage contents) ---- */

/* Match modes of the required data. */
#define COMSYMB_USERDATA_EQUALS     0
#define COMSYMB_USERDATA_CONTAINS   1
#define COMSYMB_USERDATA_STARTSWITH 2
#define COMSYMB_USERDATA_ENDSWITH   3

/* The element's data satisfies the required data under the mode; on failure a difference
   text is appended to the list (may be null). */
bool comSymb_matchUserDataContents(const unsigned char* required, int requiredLength, const unsigned char* element,
                                   int elementLength, int matchMode, wchar_t** differences);
