/* Windows locale information. */
#pragma once
#include <wchar.h>

typedef unsigned long LCID;
typedef unsigned long LCTYPE;

#define LOCALE_USER_DEFAULT 0x0400
#define LOCALE_SDECIMAL     0x000E   /* decimal separator, at most 4 characters with the terminator */

/* Writes the information with its terminator into data (at most size characters) and
   returns the characters written; with size 0 returns the characters needed. 0 when the
   type is unknown or data is too small. The user's locale is the environment's
   (LC_NUMERIC, else LANG); a locale without the information, or none, reads as "C". */
int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int size);

/* Code pages: Windows numbers (1252, 437, 65001 for UTF-8, 28591 to 28605 for ISO-8859,
   ...). */
typedef unsigned int UINT;
#define CP_UTF8 65001

/* Whether text in the code page can be converted here. */
int IsValidCodePage(UINT codePage);
/* Converts bytes of text in the code page (bytes -1: up to and with its terminator) to
   wide text; a byte sequence the code page does not define becomes U+FFFD. Returns the
   characters written, or with chars 0 the characters needed; 0 when the code page is not
   known, an argument is bad or wide is too small. flags must be 0. */
int MultiByteToWideChar(UINT codePage, unsigned long flags, const char* text, int bytes, wchar_t* wide, int chars);
