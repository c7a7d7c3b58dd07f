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
