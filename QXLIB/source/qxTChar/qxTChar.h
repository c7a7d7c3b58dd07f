/* Text-character functions: the C library's string, conversion, formatting, memory, time
   and stdio functions for the build's text character, null-checked where that matters.
   Formats are read as the Windows C runtime reads them (see qxTypes.h). */
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <ctime>
#include <string>
#include <type_traits>
#include "qxTypes.h"

double        qxTChar_atof(const TChar* text);
/* replaces each character of fromChars by the text toChars first (a decimal comma read as
   a point); a plain conversion when either is null */
double        qxTChar_atofExt(const TChar* text, const TChar* fromChars, const TChar* toChars);
int           qxTChar_atoi(const TChar* text);
int           qxTChar_toi(const TChar* text);
Int32         qxTChar_atol(const TChar* text);
Int64         qxTChar_atoi64(const TChar* text);
long          qxTChar_strtol(const TChar* text, TChar** end, int base);
unsigned long qxTChar_strtoul(const TChar* text, TChar** end, int base);

size_t  qxTChar_strlen(const TChar* text);
TChar*  qxTChar_strcpy(TChar* dest, const TChar* source);
TChar*  qxTChar_strcat(TChar* dest, const TChar* source);
TChar*  qxTChar_strncpy(TChar* dest, const TChar* source, size_t n);
TChar*  qxTChar_strncat(TChar* dest, const TChar* source, size_t n);
size_t  qxTChar_copyN(TChar* dest, const TChar* source, size_t n);
/* Copy or fail, for a fixed-size destination a value must never be cut in: size counts the
   terminator. QX_SUCCESS with the whole source in dest; QX_ERROR, dest untouched, when the
   source does not fit (or an argument is null or size is 0). */
int     qxTChar_copyWhole(TChar* dest, size_t size, const TChar* source);
int     qxTChar_copyWholeA(char* dest, size_t size, const char* source);
int     qxTChar_copyWholeW(WChar* dest, size_t size, const WChar* source);
int     qxTChar_strcmp(const TChar* a, const TChar* b);
int     qxTChar_wcscmp(const TChar* a, const WChar* b);
int     qxTChar_strcmpi(const TChar* a, const TChar* b);
int     qxTChar_strncmp(const TChar* a, const TChar* b, size_t n);
TChar*  qxTChar_strchr(const TChar* text, TChar c);
TChar*  qxTChar_strrchr(const TChar* text, TChar c);
TChar*  qxTChar_strstr(const TChar* text, const TChar* sought);
size_t  qxTChar_strspn(const TChar* text, const TChar* set);
size_t  qxTChar_strcspn(const TChar* text, const TChar* set);
TChar*  qxTChar_strtok(TChar* text, const TChar* delimiters);
TChar*  qxTChar_strlwr(TChar* text);
TChar*  qxTChar_strupr(TChar* text);
TChar*  qxTChar_strdup(const TChar* text);
WChar*  qxTChar_wcsdup(const WChar* text);
TChar*  qxTChar_memcpy(TChar* dest, const TChar* source, size_t n);
TChar*  qxTChar_memset(TChar* dest, TChar c, size_t n);
void    qxTChar_memclr(TChar* dest, size_t n);

/* Formatting. qxTChar_vsprintf and the pointer forms of qxTChar_sprintf and
   qxTChar_sprintfToA write without a limit; qxTChar_sprintf and qxTChar_sprintfToA
   called on an array are bounded by the array (templates below) and cut like
   qxTChar_vsnprintf. */
int     qxTChar_vsprintf(TChar* dest, const TChar* format, va_list args);
int     qxTChar_snprintf(TChar* dest, size_t n, const TChar* format, ...);
int     qxTChar_vsnprintf(TChar* dest, size_t n, const TChar* format, va_list args);
int     qxTChar_vsnprintfA(char* dest, size_t size, const char* format, va_list args);
/* Format or fail: size counts the terminator. QX_SUCCESS with the whole text in dest;
   QX_ERROR, dest empty (size > 0), when the text does not fit or the format is bad. */
int     qxTChar_formatWhole(TChar* dest, size_t size, const TChar* format, ...);
int     qxTChar_formatWholeW(WChar* dest, size_t size, const WChar* format, ...);
/* The whole formatted text, however long, for a destination that can grow (messages,
   paths being built); empty on a format error. */
std::basic_string<TChar> qxTChar_formatString(const TChar* format, ...);
std::basic_string<TChar> qxTChar_vformatString(const TChar* format, va_list args);
int     qxTChar_scprintf(const TChar* format, ...);
int     qxTChar_vscprintf(const TChar* format, va_list args);
int     qxTChar_vscprintfA(const char* format, va_list args);
int     qxTChar_printf(const TChar* format, ...);
int     qxTChar_sscanf(const TChar* text, const TChar* format, ...);
/* 8-bit form of the formatted text; dest holds at most size bytes with the terminator
   (size 0: no limit, the caller's array must hold the text). */
int     qxTChar_vsprintfToA(char* dest, size_t size, const TChar* format, va_list args);
size_t  qxTChar_strftime(TChar* dest, size_t n, const TChar* format, const struct tm* time);
TChar*  qxTChar_ctime(const Int64* time);
TChar*  qxTChar_fgets(TChar* dest, int n, FILE* stream);
int     qxTChar_fputs(const TChar* text, FILE* stream);
/* Reads any category (null locale); changes LC_COLLATE, LC_TIME or LC_MONETARY only: a
   change of LC_CTYPE, LC_NUMERIC or LC_ALL gives null and changes nothing. */
const TChar* qxTChar_setlocale(int category, const TChar* locale);

/* 8-bit text is Windows-1252 (one byte a character, '?' for a character the code page
   lacks), never the C runtime's locale: at most n characters of the source, terminated when
   n leaves room; the characters converted. */
size_t  qxTChar_frommbs(TChar* dest, const char* source, size_t n);
size_t  qxTChar_tombs(char* dest, const TChar* source, size_t n);
size_t  qxTChar_fromwcs(TChar* dest, const WChar* source, size_t n);
size_t  qxTChar_towcs(WChar* dest, const TChar* source, size_t n);
size_t  qxTChar_fromMSWideChar(TChar* dest, const MSWideChar* source, size_t n);
size_t  qxTChar_toMSWideChar(MSWideChar* dest, const TChar* source, size_t n);
int     qxTChar_fromUTF8(TChar* dest, const char* source, int n);
int     qxTChar_toUTF8(char* dest, const TChar* source, int n);
int     qxTChar_catSizedV(TChar* dest, size_t size, size_t ignored, const TChar* format, ...);

/* Wide formats are written as the Windows C runtime reads them: %s and %c take the
   format's own (wide) width, %hs/%hc 8-bit, %ls/%lc/%ws/%wc wide, %S/%C 8-bit.
   glibc reads %s in a wide format as 8-bit, so every wide format passes through this
   translation. Other conversions are passed on as they are. Formats up to
   QXTCHAR_WFORMAT_LOCAL - 1 characters are translated on the stack. */
#define QXTCHAR_WFORMAT_LOCAL 384
typedef struct QXTCHAR_WFORMAT
{
    const WChar* text;      /* the format glibc reads */
    WChar*       heap;      /* a long translation, released by qxTChar_wformatClose */
    WChar        local[QXTCHAR_WFORMAT_LOCAL];
} QXTCHAR_WFORMAT;
/* Returns the format glibc should read (the caller's own when nothing needs changing),
   or null when the format is null or a long translation could not be allocated. When
   scan is set the format is a scanf format (sets %[...] read as %s does). */
const WChar* qxTChar_wformatOpen(QXTCHAR_WFORMAT* f, const WChar* format, bool scan);
void         qxTChar_wformatClose(QXTCHAR_WFORMAT* f);

/* Wide formatting of a Windows-convention format, the standard vswprintf contract:
   size counts the terminator; -1 when the text was cut (dest then holds its first
   size - 1 characters, terminated) or on a format error. */
int     qxTChar_vswprintfW(WChar* dest, size_t size, const WChar* format, va_list args);
/* Characters the formatted wide text needs without the terminator; -1 on a format error. */
int     qxTChar_vscprintfW(const WChar* format, va_list args);

/* qxTChar_sprintf: a pointer destination is written without a limit (the caller's array
   must hold the text); an array destination is bounded by its size. */
template <typename D>
    requires(std::is_convertible_v<D, TChar*> && !std::is_array_v<std::remove_reference_t<D>>)
inline int qxTChar_sprintf(D&& dest, const TChar* format, ...)
{
    TChar* d = dest;
    if (!d)
        return 0;
    va_list args;
    va_start(args, format);
    int r = qxTChar_vsprintf(d, format, args);
    va_end(args);
    return r;
}

template <size_t N>
inline int qxTChar_sprintf(TChar (&dest)[N], const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxTChar_vsnprintf(dest, N - 1, format, args);
    va_end(args);
    return r;
}

template <typename D>
    requires(std::is_convertible_v<D, char*> && !std::is_array_v<std::remove_reference_t<D>>)
inline int qxTChar_sprintfToA(D&& dest, const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxTChar_vsprintfToA(dest, 0, format, args);
    va_end(args);
    return r;
}

template <size_t N>
inline int qxTChar_sprintfToA(char (&dest)[N], const TChar* format, ...)
{
    va_list args;
    va_start(args, format);
    int r = qxTChar_vsprintfToA(dest, N, format, args);
    va_end(args);
    return r;
}
