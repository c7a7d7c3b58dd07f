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
/* Fails (EACCES) while the file is open, as Windows refuses it; a stream of this process
   that holds the file with _SH_DENYWR for writing may remove it (see _wfsopen). */
int      _wremove(const wchar_t* path);
int      _wrename(const wchar_t* from, const wchar_t* to);
/* The absolute form of a path as the file system names it (here the mapped Linux path),
   at most maxLength characters with the terminator; absPath, or null when it does not fit. */
wchar_t* _wfullpath(wchar_t* absPath, const wchar_t* relPath, size_t maxLength);
int      _wrmdir(const wchar_t* path);
int      _wmkdir(const wchar_t* path);
/* pmode as _wsopen_s's: _S_IREAD | _S_IWRITE leaves a file only its owner may read and
   write (0600) and a folder only its owner may use (0700); without _S_IWRITE the owner
   may not write. 0, or -1 with errno set. */
int      _wchmod(const wchar_t* path, int pmode);
/* mode 0 exists, 2 writable, 4 readable, 6 both; 0 or -1 */
int      _waccess(const wchar_t* path, int mode);
/* The environment's value, or null; valid until the next call for the same name. */
wchar_t* _wgetenv(const wchar_t* name);
/* "NAME=value" sets the variable in the process environment (the text is copied);
   "NAME=" removes it. 0 or -1. */
int      _putenv(const char* entry);

/* Low-level opens with the Windows flag values. _O_CREAT | _O_EXCL fails (EEXIST) when the
   file exists, so one caller alone can claim a name. pmode _S_IREAD | _S_IWRITE makes a
   file only its owner may read and write (0600). */
#define _O_RDONLY  0x0000
#define _O_WRONLY  0x0001
#define _O_RDWR    0x0002
#define _O_APPEND  0x0008
#define _O_CREAT   0x0100
#define _O_TRUNC   0x0200
#define _O_EXCL    0x0400
#define _O_TEXT    0x4000
#define _O_BINARY  0x8000
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
/* stand-in: refuse a symbolic link as the last part of the path (ELOOP), as opening the
   link itself rather than its target does on Windows */
#define _O_NOFOLLOW 0x00800000
#define _S_IWRITE  0x0080
#define _S_IREAD   0x0100
/* 0 with the descriptor in *fd, else the error number (*fd is -1). _SH_DENYWR holds the
   file as _wfsopen does (the lock taken before anything is written; a file it creates is
   readable by others); the other sharing modes are accepted and not enforced, but an open
   for writing of a file another open holds fails with EACCES. */
int      _wsopen_s(int* fd, const wchar_t* path, int oflag, int shflag, int pmode);
int      _close(int fd);
/* A stream over an open descriptor (mode as _wfopen's; closing the stream closes it). */
FILE*    _wfdopen(int fd, const wchar_t* mode);

/* Opens with a sharing mode. _SH_DENYWR holds the file for the stream's life: while it is
   open, another open for writing or appending (in this process or another) and the
   removal of the file by anybody else fail with EACCES; reading stays allowed. The
   stream reads bytes as they are; "w" empties the file only once it holds it. EACCES
   when another open holds it already. _SH_DENYNO is _wfopen; other modes EINVAL. */
FILE*    _wfsopen(const wchar_t* path, const wchar_t* mode, int shflag);

/* ---- text, time and locale functions of the C runtime ---- */
#include <ctime>
typedef int errno_t;

/* Compares without case, each character lowered as the current locale lowers it; the
   result's sign as wcscmp's. The n forms compare at most n characters. */
int      _wcsicmp(const wchar_t* a, const wchar_t* b);
int      _wcsnicmp(const wchar_t* a, const wchar_t* b, size_t n);
int      _stricmp(const char* a, const char* b);
int      _strnicmp(const char* a, const char* b, size_t n);

/* The local time of *time into *result; 0, or EINVAL for a null argument or a time the
   calendar cannot hold (*result is then all -1). */
errno_t  localtime_s(struct tm* result, const time_t* time);

/* Locale objects for the _l functions. A locale made by _create_locale is the process's
   own until _free_locale; null when the name is unknown. */
typedef struct qmCrtLocale* _locale_t;
_locale_t _create_locale(int category, const char* name);
void      _free_locale(_locale_t locale);
double    _wcstod_l(const wchar_t* text, wchar_t** end, _locale_t locale);

/* Per-thread locales: after _configthreadlocale(_ENABLE_PER_THREAD_LOCALE) this thread's
   _wsetlocale changes this thread alone; _DISABLE_PER_THREAD_LOCALE puts the thread back
   on the process's locale. Returns the mode before the call (0 queries), -1 for a bad
   argument. */
#define _ENABLE_PER_THREAD_LOCALE  0x1
#define _DISABLE_PER_THREAD_LOCALE 0x2
int       _configthreadlocale(int mode);
/* Sets (name given) or reads (null) a category of the locale in force on this thread; the
   category's name, or null when the name is unknown. The text stays valid until the next
   call on this thread. */
wchar_t*  _wsetlocale(int category, const wchar_t* name);
