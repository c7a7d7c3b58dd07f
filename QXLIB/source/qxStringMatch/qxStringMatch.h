/* Null-safe comparisons, case-insensitive searches, tests of what a text consists of
   and the edit distance. Comparisons order like the C library's (0 equal). */
#pragma once
#include <cstddef>
#include "qxTypes.h"

int  qxStringMatch_cmpNoCase(const TChar* a, const TChar* b);
int  qxStringMatch_cmpNoCaseA(const char* a, const char* b);
int  qxStringMatch_cmpNoCaseN(const TChar* a, const TChar* b, size_t count);
int  qxStringMatch_cmpNoCaseNA(const char* a, const char* b, size_t count);
int  qxStringMatch_cmpPrefixNoCase(const TChar* text, const TChar* prefix);
int  qxStringMatch_cmpPrefixNoCaseA(const char* text, const char* prefix);
int  qxStringMatch_cmpSuffixN(const TChar* a, const TChar* b, size_t count);
int  qxStringMatch_cmpSuffixNoCaseN(const TChar* a, const TChar* b, size_t count);
int  qxStringMatch_cmpSuffixNoCaseNA(const char* a, const char* b, size_t count);
int  qxStringMatch_cmpSuffixNoCase(const TChar* text, const TChar* suffix);
int  qxStringMatch_cmpSuffixNoCaseA(const char* text, const char* suffix);
/* Compares with blanks, tabs, carriage returns and line feeds left out. */
int  qxStringMatch_cmpNoWhiteSpace(const TChar* a, const TChar* b, bool caseSensitive, size_t count);

TChar* qxStringMatch_findStringNI(const TChar* text, const TChar* sought, size_t count);
char*  qxStringMatch_findStringNAI(const char* text, const char* sought, size_t count);
TChar* qxStringMatch_findTStringI(const TChar* text, const TChar* sought);
char*  qxStringMatch_findAStringI(const char* text, const char* sought);
TChar* qxStringMatch_findStringExt(const TChar* text, const TChar* sought, size_t textCount, size_t soughtCount, bool caseSensitive);
TChar* qxStringMatch_findSubString(const TChar* text, const TChar* set);

bool qxStringMatch_isAlpha(const TChar* text, bool all);
bool qxStringMatch_isAlphaA(const char* text, bool all);
bool qxStringMatch_isAlphaNumeric(const TChar* text, bool all);
bool qxStringMatch_isNumeric(const TChar* text, bool all, bool allowPoint, bool allowLeadingMinus);
bool qxStringMatch_isNumericW(const WChar* text, bool all, bool allowPoint, bool allowLeadingMinus);
bool qxStringMatch_isNumericA(const char* text, bool all, bool allowPoint, bool allowLeadingMinus);
/* A whole number or a range "a-b" (blanks allowed, either end may be negative); low and
   high are in/out bounds (see the range lists); a single number is valid when allowed. */
bool qxStringMatch_isValidNumericRange(const TChar* text, bool singleAllowed, int* low, int* high, bool* isRange);
bool qxStringMatch_isPrintable(const TChar* text, bool all);
bool qxStringMatch_isQuoted(const TChar* text, const TChar* quotes);
int  qxStringMatch_calcLevenshteinDistance(const TChar* a, const TChar* b);
