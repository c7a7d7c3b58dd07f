/* OlvennaLib's own buffered file streams, named after the C library's stdio functions.
   8-bit streams read and write bytes; wide streams read and write wide characters as
   bytes of the C runtime's current code page. Text mode reads CR LF as LF.
   A line longer than the caller's buffer fails the stream: later reads give nothing.
   Formats are the C library's (%ls for a wide string in a wide format). */
#pragma once
#include <cstdarg>
#include <cstddef>
#include <cwchar>

struct OVWINAPI_STREAM;
typedef OVWINAPI_STREAM* OVWINAPI_HANDLE;

extern "C" {

/* 0 with the handle stored; 32768 when the name is null or the file cannot be opened. */
int      ovWinAPI_fopen(OVWINAPI_HANDLE* handle, const char* name, const char* mode);
int      ovWinAPI_fclose(OVWINAPI_HANDLE* handle);
int      ovWinAPI_fgetc(OVWINAPI_HANDLE stream);
char*    ovWinAPI_fgets(char* buffer, int size, OVWINAPI_HANDLE stream);
char*    ovWinAPI_readString(char* buffer, int size, OVWINAPI_HANDLE stream, int keepLineFeed);
size_t   ovWinAPI_fread(void* buffer, size_t itemSize, size_t itemCount, OVWINAPI_HANDLE stream);
size_t   ovWinAPI_fwrite(const void* data, size_t itemSize, size_t itemCount, OVWINAPI_HANDLE stream);
long     ovWinAPI_writeString(const char* text, OVWINAPI_HANDLE stream, int lineEnd);
int      ovWinAPI_fprintfn(OVWINAPI_HANDLE stream, int size, const char* format, ...);
int      ovWinAPI_vfprintfn(OVWINAPI_HANDLE stream, int size, const char* format, va_list args);
int      ovWinAPI_fseek(OVWINAPI_HANDLE stream, long offset, int origin);
long     ovWinAPI_ftell(OVWINAPI_HANDLE stream);

int      ovWinAPI_wfopen(OVWINAPI_HANDLE* handle, const wchar_t* name, const wchar_t* mode);
int      ovWinAPI_wfclose(OVWINAPI_HANDLE* handle);
wchar_t  ovWinAPI_fgetwc(OVWINAPI_HANDLE stream);
wchar_t* ovWinAPI_readWString(wchar_t* buffer, int size, OVWINAPI_HANDLE stream, int keepLineFeed);
long     ovWinAPI_writeWString(const wchar_t* text, OVWINAPI_HANDLE stream, int lineEnd);
int      ovWinAPI_wvfprintfn(OVWINAPI_HANDLE stream, int size, const wchar_t* format, va_list args);

int      ovWinAPI_feof(OVWINAPI_HANDLE stream);
int      ovWinAPI_fflush(OVWINAPI_HANDLE stream);

}
