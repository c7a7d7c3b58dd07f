/* Helpers private to the stand-in host. */
#pragma once
#include <string>
#include "mdlTypes.h"

namespace hostUtil {

/* A surrogate or a value past U+10FFFF is written as U+FFFD. */
std::string  toUtf8(const MSWChar* text);
std::string  toUtf8(const std::wstring& text);
/* UTF-8 of length characters into out, which has room for all of it (4 * length bytes
   always is); not terminated. The bytes written. */
size_t       toUtf8(char* out, const wchar_t* text, size_t length);
std::wstring fromUtf8(const char* text);
wchar_t      fromCp1252(unsigned char byte);
/* The Windows-1252 byte of a character; '?' for one outside the code page. */
unsigned char toCp1252(wchar_t c);
std::wstring fromUtf8(const std::string& text);

inline bool isSeparator(MSWChar c) { return c == L'/' || c == L'\\'; }
/* Length of a leading "X:" device (2) or 0. */
size_t deviceLength(const std::wstring& path);
/* A host path as a Linux path: separators become '/'; a drive is resolved through the
   drive table ("C:\temp" is the temporary folder; an unmapped drive is the root). */
std::string nativePath(const std::wstring& path);
void        mapDrive(wchar_t letter, const std::string& folder);   /* empty folder: unmap */
/* Separators become '/'; the device is kept. */
std::wstring normalizeSeparators(std::wstring path);
/* '*' and '?' matching, ignoring case. */
bool wildcardMatchNoCase(const MSWChar* pattern, const MSWChar* text);
bool hasWildcard(const std::wstring& text);
/* Copies at most max - 1 characters and the terminator; nothing for a null out. */
void copyOut(MSWChar* out, size_t max, const std::wstring& text);
/* Splits a ";"-list; double quotes group and are removed, blanks trimmed, empty items dropped. */
std::wstring trim(const std::wstring& text);

/* Files in use, as Windows sees them: held by another program (a test says which), or
   open in this process. A held file cannot be written, replaced or removed; an open one
   cannot be removed. Native paths. */
bool heldByAnotherProgram(const std::string& native);
bool inUse(const std::string& native);

} // namespace hostUtil
