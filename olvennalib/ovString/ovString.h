/* String helpers of the maker library: bounded copies and appends, case-insensitive
   comparison and search, classification, replacing, trimming, truncating and the
   comparison of logical names. Functions without a suffix take 8-bit text. */
#pragma once
#include <cstddef>
#include <wchar.h>

/* copies and appends */
int  ovString_copyNA(char* output, const char* text, int n);
int  ovString_copyNW(wchar_t* output, const wchar_t* text, int n);
int  ovString_catSizedV(char* output, int n, const char* format, ...);
int  ovStringCat_padWithChars(char* text, char fill, int count, int bufferSize);

/* comparison and search */
int  ovString_cmpNoCaseNA(const char* a, const char* b, int n);
int  ovString_cmpNoCaseNW(const wchar_t* a, const wchar_t* b, int n);
int  ovString_cmpNoCaseA(const char* a, const char* b);
int  ovString_cmpNoCaseW(const wchar_t* a, const wchar_t* b);
int  ovString_cmpPrefixNoCaseA(const char* text, const char* prefix);
int  ovString_cmpSuffixNoCaseNA(const char* a, const char* b, int n);
int  ovString_cmpSuffixNoCaseNW(const wchar_t* a, const wchar_t* b, int n);
int  ovString_cmpSuffixNoCase(const char* text, const char* suffix);
char*    ovString_strNoCaseNA(const char* text, const char* sought, int n);
wchar_t* ovString_strNoCaseNW(const wchar_t* text, const wchar_t* sought, int n);
char*    ovString_strNoCaseA(const char* text, const char* sought);
wchar_t* ovString_strNoCaseW(const wchar_t* text, const wchar_t* sought);
char*    ovString_findSubString(const char* text, const char* set);
int  ovString_CompareLogicalNames2(const char* pattern, const char* name, bool split, char separator, bool caseSensitive);
int  ovString_CompareLogicalNames(const char* pattern, const char* name, bool split, char separator);

/* classification: 1 or 0 */
int  ovString_isAlpha(const char* text, bool all);
int  ovString_isAlphaNumeric(const char* text, bool all);
int  ovString_isNumericExtA(const char* text, bool all, bool allowPoint, bool allowLeadingMinus);
int  ovString_isNumericExtW(const wchar_t* text, bool all, bool allowPoint, bool allowLeadingMinus);
int  ovString_isDigitsA(const char* text, bool all);
int  ovString_isDigitsW(const wchar_t* text, bool all);
int  ovString_isPrintable(const char* text, bool all);

/* changing texts */
int  ovString_replace(char* output, const char* input, const char* sought, const char* replacement, int outputSize, bool caseSensitive);
int  ovString_replaceCharsA(char* output, const char* input, const char* set, const char* replacement, bool control);
int  ovString_replaceCharsW(wchar_t* output, const wchar_t* input, const wchar_t* set, const wchar_t* replacement, bool control);
int  ovString_spaceToUnderscoreA(char* text);
int  ovString_spaceToUnderscoreW(wchar_t* text);
void ovString_TrimLeadingWhiteSpace(char* text);
void ovString_TrimTrailingWhiteSpace(char* text);
int  ovString_symbolsToAlpha(char* output, const char* input, int mode);
int  ovString_truncate(char* output, const char* input, const char* suffix, int maxLength);
void FilterNonANSIWChar(wchar_t* text);
/* 8-bit text is Windows-1252, never the C runtime's locale: a character's byte ('?' for a
   character the code page lacks) and a byte's character. */
unsigned char ovString_toCp1252(wchar_t c);
wchar_t       ovString_fromCp1252(unsigned char b);
wchar_t ovWChar_towlower(wint_t c);
