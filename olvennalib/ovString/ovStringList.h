/* The maker library's tokenizer, delimited lists and wide-to-8-bit copies. */
#pragma once
#include <wchar.h>

extern "C" {

/* One entry from the front of source; returns the characters consumed (0 at the end).
   Sets are texts whose characters form the set; null is the empty set. The token buffer
   (may be null) holds the scanned part and its terminator. */
int ovString_getTokenSizedA(char* token, const char* source, const char* skip, const char* trim, const char* drop,
                            const char* separators, const char* stop, int scanLimit);
int ovString_getTokenSizedW(wchar_t* token, const wchar_t* source, const wchar_t* skip, const wchar_t* trim,
                            const wchar_t* drop, const wchar_t* separators, const wchar_t* stop, int scanLimit);
int ovString_getTokenA(char* token, const char* source, const char* skip, const char* trim, const char* drop,
                       const char* separators, const char* stop);
int ovString_getTokenW(wchar_t* token, const wchar_t* source, const wchar_t* skip, const wchar_t* trim,
                       const wchar_t* drop, const wchar_t* separators, const wchar_t* stop);
int ovString_getTokenSizedExtA(char* token, const char* source, const char* skip, const char* trim, const char* drop,
                               const char* separators, const char* stop, const char* quotes, int scanLimit);
int ovString_getTokenSizedExtW(wchar_t* token, const wchar_t* source, const wchar_t* skip, const wchar_t* trim,
                               const wchar_t* drop, const wchar_t* separators, const wchar_t* stop,
                               const wchar_t* quotes, int scanLimit);
int ovString_getTokenExtA(char* token, const char* source, const char* skip, const char* trim, const char* drop,
                          const char* separators, const char* stop, const char* quotes);
int ovString_getTokenExtW(wchar_t* token, const wchar_t* source, const wchar_t* skip, const wchar_t* trim,
                          const wchar_t* drop, const wchar_t* separators, const wchar_t* stop, const wchar_t* quotes);

int            ovString_listGetSize(const char* list, const char* separators, const char* quotes);
const char*    ovString_listGetEntryA(const char* list, const char* separators, const char* quotes, int index);
const wchar_t* ovString_listGetEntryW(const wchar_t* list, const wchar_t* separators, const wchar_t* quotes, int index);
int ovString_listIsMemberExt(const char* list, const char* value, const char* separators, const char* blanks,
                             const char* quotes, int ignoreCase);
int ovString_listIsMemberA(const char* list, const char* value, const char* separators, const char* blanks, int ignoreCase);
int ovString_listIsMemberW(const wchar_t* list, const wchar_t* value, const wchar_t* separators,
                           const wchar_t* blanks, int ignoreCase);
int ovString_listsAreSame(const char* first, const char* second, const char* separators, const char* blanks,
                          int ignoreCase, int anyOrder);
int ovString_countCharsA(const char* text, const char* separators);
int ovString_countCharsW(const wchar_t* text, const wchar_t* separators);

/* A heap copy from the C runtime (release with ovString_freeDupA) in Windows-1252, one
   byte a character ('?' for one the code page lacks); null for null. */
char* ovString_dupWToA(const wchar_t* text);
void  ovString_freeDupA(char* text);
/* The wide text as Windows-1252 into wcslen(text) bytes of buffer; the caller terminates. */
int   ovString_copyWToA(char* buffer, const wchar_t* text);

}
