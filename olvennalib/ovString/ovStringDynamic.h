/* The maker library's growing heap strings: the handle is the address of the caller's
   text pointer, a null pointer is the empty text. Texts come from the C runtime. */
#pragma once
#include <wchar.h>

extern "C" {
int ovStringDynamic_addA(char** handle, const char* text);
int ovStringDynamic_addW(wchar_t** handle, const wchar_t* text);
int ovStringDynamic_addV(char** handle, const char* format, ...);
int ovStringDynamic_freeA(char** handle);
int ovStringDynamic_freeW(wchar_t** handle);
}
