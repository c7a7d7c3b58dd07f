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
