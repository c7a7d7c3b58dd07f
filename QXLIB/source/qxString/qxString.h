/* Editing and measuring texts in place: bounded copies, counting, deleting, trimming,
   quotes, symbols to letters, finding one of a set; replacing and escaping. */
#pragma once
#include <cstdarg>
#include <cstddef>
#include "qxTypes.h"

size_t qxString_copyN(TChar* dest, const TChar* source, size_t n);
size_t qxString_copyNA(char* dest, const char* source, size_t n);
size_t qxString_copyNW(WChar* dest, const WChar* source, size_t n);
size_t qxString_countChars(const TChar* text, const TChar* set);
size_t qxString_countCharsA(const char* text, const char* set);
size_t qxString_countTrailingDigits(const TChar* text);
size_t qxString_delete(TChar* text, int position, size_t n);
TChar* qxString_findChars(const TChar* text, const TChar* set, bool caseSensitive);
void   qxString_TrimLeadingWhiteSpace(TChar* text);
void   qxString_TrimTrailingWhiteSpace(TChar* text);
int    qxString_stripOuterQuotes(TChar* text);
int    qxString_stripOuterQuotesA(char* text);
int    qxString_spaceToUnderscore(TChar* text);
int    qxString_spaceToUnderscoreA(char* text);
char*  qxString_strdupA(const char* text);
size_t qxString_symbolsToAlpha(TChar* dest, const TChar* source, bool extended);
int    qxString_vsscanf(const char* text, const char* format, va_list args);

/* Replacing: the destination may be the source's own array. The character replacements
   take no size (the caller's array holds the result); the text replacements keep the
   destination within n characters and the terminator. */
int qxString_replaceChars(TChar* dest, const TChar* source, const TChar* set, const TChar* replacement, bool control);
int qxString_replaceCharsA(char* dest, const char* source, const char* set, const char* replacement, bool control);
int qxString_replaceString(TChar* dest, const TChar* source, const TChar* sought, const TChar* replacement, size_t n, bool caseSensitive);
int qxString_replaceStringA(char* dest, const char* source, const char* sought, const char* replacement, size_t n, bool caseSensitive);
int qxString_replaceStringOnce(TChar* dest, const TChar* source, const TChar* sought, const TChar* replacement, size_t n, bool caseSensitive);
int qxString_replaceIterative(TChar* dest, const TChar* source, const TChar* sought, const TChar* replacement, size_t n, bool caseSensitive);
int qxString_escapeDos(TChar* text);
int qxString_escapeHtml(TChar* text);
int qxString_buildMailTo(TChar* dest, size_t n, const TChar* to, const TChar* cc, const TChar* bcc, const TChar* subject, const TChar* body);

/* Numbers and distances as text. A number text holds at most 255 characters; the other
   destinations have no size: the caller's array holds the result (64 characters do). */
/* groups the integer digits by three with the separator (a sign stays in front) and keeps
   the decimals; an integer part of 3 digits or fewer leaves the text as it is */
void qxString_formatNumberWithSeparator(TChar* number, TChar separator, int decimals);
/* a distance in UORs (master units with fromMaster) as the active model writes it; the
   model's accuracy is raised to the decimals for the call; decimals >= 0 trims the zeros */
void qxString_fromUors(TChar* dest, double value, bool fromMaster, int decimals);
/* a distance text in the active model's working units to UORs (master units with toMaster) */
void qxString_toUors(double* value, const TChar* text, bool toMaster);
/* form 0 "UORS", 1 "MU:SU", 2 "MU:SU:PU", the last part with the decimals */
int  qxString_uorToWorkingUnit(TChar* dest, double value, int form, int decimals);
/* "major.minor.build": parts not in the text stay 0; 0x8000 without a major part */
int  qxString_splitVersionNumber(const TChar* text, const TChar* separators, int* major, int* minor, int* build);

/* Integer range lists ("1-3,5,7-9") and bit masks of size bytes: bit i (bit i % 8 of byte
   i / 8) stands for base + i. Numbers outside the mask and ranges starting below the base
   set nothing. The list written has no size: the caller's array holds it. */
int qxString_buildBitMaskFromString(UInt8* mask, const TChar* list, int size, int base);
int qxString_buildStringFromBitMask(TChar* dest, const UInt8* mask, int size, int base);
/* The runs of bits a list sets in a mask of bits bits, read as the mask builder reads them:
   run(first, last, user) for each member that sets any; no mask is needed. */
typedef void (*QXSTRING_BitRunFunc)(unsigned long long first, unsigned long long last, void* user);
int qxString_walkBitMaskRuns(const TChar* list, unsigned long long bits, int base, QXSTRING_BitRunFunc run, void* user);
