/* Helpers that always work on wide text, whatever the build's text character.
   qxWChar_catSizedV is with the bounded appends (qxStringCat.h). */
#pragma once
#include <cstddef>
#include <cwchar>
#include "qxTypes.h"

WChar*  qxWChar_dup(const WChar* text);
size_t  qxWChar_ncpy(WChar* dest, const WChar* source, size_t n);
int     qxWChar_cmpi(const WChar* a, const WChar* b);
int     qxWChar_ncmpi(const WChar* a, const WChar* b, size_t n);
WChar   qxWChar_towlower(wint_t c);
void    qxWChar_lwr(WChar* text);
void    qxWChar_upr(WChar* text);
WChar*  qxWChar_findChars(const WChar* text, const WChar* set, bool caseSensitive);
int     qxWChar_fromUTF8(WChar* dest, const char* source, int n);
int     qxWChar_toUTF8(char* dest, const WChar* source, int n);
/* One token as the plain token reader reads it, looking at no more than n characters
   (0: all); the position where the next token begins (0 for a null source). */
int     qxWChar_getToken(WChar* dest, const WChar* source, const WChar* skip, const WChar* trim, const WChar* drop,
                         const WChar* separators, const WChar* terminators, int n);
