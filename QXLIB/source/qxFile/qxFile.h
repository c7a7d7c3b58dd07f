/* File streams: null-safe wrappers of the C runtime's stream functions over Windows
   paths, and line and formatted writers. Streams stay byte streams: text of the build's
   character is converted to and from the host's 8-bit code page at this boundary, so
   byte and text calls can be mixed on one stream. */
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include "qxTypes.h"

FILE*   qxFile_fopen(const TChar* path, const TChar* mode);
FILE*   qxFile_wfopen(const WChar* path, const WChar* mode);
int     qxFile_fclose(FILE* stream);
int     qxFile_wfclose(FILE* stream);
int     qxFile_feof(FILE* stream);
int     qxFile_fflush(FILE* stream);
int     qxFile_fgetc(FILE* stream);
UInt16  qxFile_fgetwc(FILE* stream);
TChar*  qxFile_fgets(TChar* buffer, int count, FILE* stream);
size_t  qxFile_fread(void* buffer, size_t itemSize, size_t itemCount, FILE* stream);
size_t  qxFile_fwrite(const void* buffer, size_t itemSize, size_t itemCount, FILE* stream);
int     qxFile_fseek(FILE* stream, Int32 offset, int origin);
Int32   qxFile_ftell(FILE* stream);
int     qxFile_rewind(FILE* stream);
int     qxFile_removeDir(const TChar* folder);
int     qxFile_rename(const TChar* oldPath, const TChar* newPath);

/* One line of at most count - 1 characters; the line feed stays only when asked. */
TChar*  qxFile_readString(TChar* buffer, int count, FILE* stream, bool keepLineEnd);
WChar*  qxFile_readWString(WChar* buffer, int count, FILE* stream, bool keepLineEnd);
char*   qxFile_readStringA(char* buffer, int count, FILE* stream, bool keepLineEnd);
/* Line end: LF for writeString, CR LF for writeWString, unless the text ends in CR LF. */
int     qxFile_writeString(const TChar* text, FILE* stream, bool addLineEnd);
int     qxFile_writeWString(const WChar* text, FILE* stream, bool addLineEnd);
int     qxFile_vfprintfn(FILE* stream, const TChar* format, size_t size, va_list args);
int     qxFile_fprintf(FILE* stream, const TChar* format, ...);
int     qxFile_fprintfn(FILE* stream, int count, const TChar* format, ...);
/* Writes the formatted characters as 16-bit little-endian units; the characters written. */
int     qxFile_wfprintf(FILE* stream, const WChar* format, ...);

/* Paths: both separators are read, '/' is written, a leading "X:" is the device. */
/* Split into the given outputs (each may be null): 0; 32768, every given output empty, for
   an 8-bit form whose part does not fit its field whole (MAXDEVICELENGTH, MAXDIRLENGTH,
   MAXNAMELENGTH, MAXEXTENSIONLENGTH bytes; 256 bytes each for parseNameA). */
int     qxFile_parseName(const TChar* path, TChar* device, TChar* directory, TChar* name, TChar* extension);
int     qxFile_parseNameW(const WChar* path, WChar* device, WChar* directory, WChar* name, WChar* extension);
int     qxFile_parseNameA(const char* path, char* device, char* directory, char* name, char* extension);
/* The parts joined into out (MAXFILELENGTH; 256 bytes for the 8-bit form): 0; 32768, out
   empty, for a null out or a path out cannot hold whole. */
int     qxFile_buildName(TChar* out, const TChar* device, const TChar* directory, const TChar* name, const TChar* extension);
int     qxFile_buildNameW(WChar* out, const WChar* device, const WChar* directory, const WChar* name, const WChar* extension);
int     qxFile_buildNameA(char* out, const char* device, const char* directory, const char* name, const char* extension);
/* The first path, a separator, the second and, when asked, a final separator into out (size
   characters with the terminator; out may be the first path): 0; 32768, out untouched, when
   the whole path does not fit or out is null. */
int     qxFile_appendPaths(TChar* out, const TChar* first, const TChar* second, bool addFinalSeparator, size_t size);
int     qxFile_ensureLastDirSeparator(TChar* path);
int     qxFile_ensureLastDirSeparatorA(char* path);
int     qxFile_stripLastDirSeparator(TChar* path);
int     qxFile_getParentDir(TChar* out, const TChar* path, bool keepSeparator);
int     qxFile_getParentDirName(TChar* out, const TChar* path);
bool    qxFile_hasPath(const TChar* path);
bool    qxFile_isQuoted(const TChar* path);
bool    qxFile_unquote(TChar* path);

/* Folders. */
bool    qxFile_pathIsDirectory(const TChar* path);
int     qxFile_mkdir(const TChar* folder);
/* Through the host's macro language; a folder holding a quote or line break is refused. */
int     qxFile_VBAMakeDirectory(const TChar* folder);
int     qxFile_VBARemoveDirectory(const TChar* folder);

/* Names typed by users. */
const TChar* qxFile_containsIllegalChars(const TChar* name);
bool    qxFile_nameIsValidForWindows(const TChar* name, TChar* message, size_t size);
int     qxFile_sanitiseName(TChar* out, const TChar* name, TChar replacement);
/* Non-zero while the candidate name is taken. */
typedef int (*QXFILE_CopyNameTakenFunc)(const TChar* candidate, void* userData);
int     qxFile_getUniqueCopyFileName(TChar* out, const TChar* name, QXFILE_CopyNameTakenFunc taken, void* userData);

/* Searches and existence tests; temporary files, copying and removal. */
#include "qxFileSearch.h"
#include "qxFileTemp.h"
#include "qxFileCad.h"
#include "qxFileLock.h"
