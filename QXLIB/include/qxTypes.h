/* Text types of the utility library.
   T is the build's text character: wide in the 64-bit flavours, 8-bit in the V8i flavours.
   W is always wide text and A always 8-bit text. */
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
#define QX_PRI_A "s"           /* an 8-bit string in any printf */
#define QX_FMT_T "%" QX_PRI_T

/* Status values of the utility library. */
#define QX_SUCCESS 0
#define QX_ERROR   0x8000
