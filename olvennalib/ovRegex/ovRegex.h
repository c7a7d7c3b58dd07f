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
/* The same for a wide subject, converted to UTF-8 (the host's conversion, never the C
   runtime's locale). */
int            ovRegex_matchStringW(OVREGEX_Handle handle, const wchar_t* subject);
void           ovRegex_destroy(OVREGEX_Handle handle);
}
