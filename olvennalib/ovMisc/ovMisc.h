/* Buffers that shrink to what memory allows, a test for all-zero data and time texts. */
#pragma once
#include <cstddef>
#include <wchar.h>

extern "C" {

/* As large a zero-filled buffer as memory allows, up to wanted, halving on failure and
   leaving 64 KB free; *obtained receives its size. Null for 0 or when nothing fits.
   Release with ovMisc_freeBuffer. */
void* ovMisc_callocBuffer(size_t wanted, size_t* obtained);
/* The same, resizing buffer; on null the old buffer is unchanged and still the caller's. */
void* ovMisc_reallocBuffer(void* buffer, size_t wanted, size_t* obtained);
int   ovMisc_freeBuffer(void** buffer);
int   ovMisc_isDataNull(const void* bytes, size_t count);

/* The local time as "Wed Jan 02 02:03:55 1980"; the next call overwrites it. */
const char*    ovMisc_getAsciiTimeA(void);
const wchar_t* ovMisc_getAsciiTimeW(void);
/* "March 2020": the full month name and the year under the current time locale, into
   an output of 256 bytes. */
int   ovMisc_buildTimeString(char* output, int month, int year);

}
