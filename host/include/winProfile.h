/* INI profile strings on real INI files; a bare file name lies in the Windows folder. */
#pragma once
#include "winBase.h"

/* Sections and keys ignore case. A null section lists the section names, a null key the
   section's keys (each terminated, the list ended by an extra terminator). The value is
   cut to size - 1 characters; the result is the characters copied. */
DWORD GetPrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                               wchar_t* out, DWORD size, const wchar_t* file);
/* A null value removes the key, a null key the section. FALSE with GetLastError on failure. */
BOOL WritePrivateProfileStringW(const wchar_t* section, const wchar_t* key, const wchar_t* value, const wchar_t* file);
