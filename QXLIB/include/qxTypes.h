/* Text types of the utility library.
   T is the build's text character: wide in the 64-bit flavours, 8-bit in the V8i flavours.
   W is always wide text and A always 8-bit text.

   Format strings are written as the Windows C runtime reads them. In a wide (T or W)
   format, %s and %c take text of the format's own width (wide), %hs/%hc 8-bit text,
   %ls/%lc (and %ws/%wc) wide text, %S/%C the other width (8-bit). glibc reads %s in a
   wide format as 8-bit, so the library's functions that format with a wide format
   translate it first (qxTChar_wformatOpen; no work for a format without '%'). 8-bit
   formats read the same in both runtimes (%s 8-bit, %S and %ls wide) and are passed on
   unchanged. Integer sizes are written in C99 form (%lld, %zu); %I64 is not read. */
#pragma once
#include "mdlTypes.h"

typedef wchar_t WChar;
typedef char    AChar;

#if QX_WIDE_TEXT
typedef wchar_t TChar;
#define QX_WIDEN_(s) L##s
#define TEXT(s) QX_WIDEN_(s)
#define QX_PRI_T "ls"          /* printf conversion of a T string: "%" QX_PRI_T */
#else
typedef char TChar;
#define TEXT(s) s
#define QX_PRI_T "s"
#endif

#define QX_PRI_W "ls"          /* a wide string in any printf */
#define QX_PRI_A "hs"          /* an 8-bit string in any printf */
#define QX_FMT_T "%" QX_PRI_T

/* Status values of the utility library. */
#define QX_SUCCESS 0
#define QX_ERROR   0x8000
