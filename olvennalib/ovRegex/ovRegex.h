/* Perl-style regular expressions behind an opaque handle (PCRE 8.x). */
#pragma once
#include <wchar.h>

typedef void* OVREGEX_Handle;

extern "C" {
/* Compiles a UTF-8 pattern; null on failure with the compiler's message in errorText
   (256 characters) when given. */
OVREGEX_Handle ovRegex_create(const char* pattern, int caseless, int extraOptions, char* errorText);
/* 1 when the pattern matches anywhere in the UTF-8 subject, else 0. */
int            ovRegex_matchString(OVREGEX_Handle handle, const char* subject);
/* The same for a wide subject, converted with the C runtime under its locale. */
int            ovRegex_matchStringW(OVREGEX_Handle handle, const wchar_t* subject);
void           ovRegex_destroy(OVREGEX_Handle handle);
}
