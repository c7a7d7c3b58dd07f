/* Starting a program or opening a document through the shell, and quoting an 8-bit path
   for a command line. */
#pragma once
#include <wchar.h>
#include "winBase.h"

/* Starts the program or opens the document; arguments may be null. With console the
   program runs under "cmd.exe" ("/C", or "/K" when waiting); flag is not used. Nothing
   waits for the program. 0 when the shell accepted the request, else the Windows error
   code with its system text in errorText (256 characters, may be null); 32768 for a
   null path. */
int qxFile_launchApplication(const wchar_t* program, const wchar_t* arguments, int console, int wait, int flag,
                             HWND parent, wchar_t* errorText);

/* Without perComponent: a path holding a blank becomes one double-quoted text (its own
   double quotes dropped), any other is copied. The console line above and the host's
   "DOS" key-in put a path in by this rule. With perComponent: each "\"-separated
   component holding a blank is quoted (C:\"Program Files"\app.exe); a trailing "\" is
   dropped. out may be path. 0, or 32768 for a null argument or an empty path. */
int qxFile_quotePathA(char* out, const char* path, int perComponent);
/* The same rule, whole path, for wide text: out holds outChars characters with the
   terminator. 0, or OV_ERROR for a null argument, an empty path or too little room. */
int qxFile_quotePathW(wchar_t* out, size_t outChars, const wchar_t* path);
