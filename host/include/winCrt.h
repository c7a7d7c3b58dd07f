/* The Windows C runtime's wide file functions. Paths go through the host's path mapping
   (either separator; a drive resolved through the drive table; "C:\temp" is the
   temporary folder). */
#pragma once
#include <cstdio>
#include <wchar.h>

/* Modes as Windows reads them: r, w, a, '+', 't' text (the default), 'b' binary, and an
   optional trailing ", ccs=ENCODING" (wide output is UTF-8 here). Reading in text mode
   gives every CR LF pair as LF; update modes and writing see the bytes as they are. Null with errno set on failure. */
FILE*    _wfopen(const wchar_t* path, const wchar_t* mode);
int      _wremove(const wchar_t* path);
int      _wrename(const wchar_t* from, const wchar_t* to);
int      _wrmdir(const wchar_t* path);
int      _wmkdir(const wchar_t* path);
/* mode 0 exists, 2 writable, 4 readable, 6 both; 0 or -1 */
int      _waccess(const wchar_t* path, int mode);
/* The environment's value, or null; valid until the next call for the same name. */
wchar_t* _wgetenv(const wchar_t* name);
/* "NAME=value" sets the variable in the process environment (the text is copied);
   "NAME=" removes it. 0 or -1. */
int      _putenv(const char* entry);
