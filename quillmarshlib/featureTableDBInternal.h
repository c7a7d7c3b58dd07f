/* Helpers shared by the library's own sources: names for statements and text conversion at
   the 8-bit entry points. Not exported from the shared build. */
#pragma once
#include <string>

#pragma GCC visibility push(hidden)

/* The name between the connected driver's identifier quotes, a quote inside doubled. False
   (and out untouched) for an empty name, one holding a control character, or a driver
   that quotes no identifiers. */
bool ftdb_quoteName(std::wstring& out, const std::wstring& name);
/* The same with a quote character known already (0: none, false) */
bool ftdb_quoteNameWith(std::wstring& out, const std::wstring& name, wchar_t quote);

/* 8-bit text (the host's code page) to wide, at most maxChars characters (-1: all); null
   reads as "". */
std::wstring ftdb_wide(const char* text, int maxChars);
/* Wide text into an 8-bit buffer of size bytes, terminated, never splitting a character. */
void ftdb_narrow(char* out, int size, const wchar_t* text);

#pragma GCC visibility pop
