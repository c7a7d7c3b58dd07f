/* The host's code-page conversions. The host's multibyte code page is UTF-8. */
#pragma once
#include "mdlTypes.h"

/* Converts mbLen bytes of mb (-1: up to its terminator) into at most maxChars wide
   units of out, always terminated. Returns the units written including the terminator,
   or a negative status for bad arguments. */
int mdlCnv_convertMultibyteToUnicode(const char* mb, int mbLen, MSWChar* out, int maxChars);

/* Converts wLen units of w (-1: up to its terminator) into at most maxBytes bytes of
   out, always terminated, never splitting a character. Returns the bytes written
   including the terminator, or a negative status for bad arguments. */
int mdlCnv_convertUnicodeToMultibyte(const MSWChar* w, int wLen, char* out, int maxBytes);

/* Doubles in design-file form: 8 bytes, IEEE 754, little-endian. The 8 bytes need not be
   aligned. */
void mdlCnv_doubleToFileFormat(void* fileFormat, const double* value);
void mdlCnv_doubleFromFileFormat(double* value, const void* fileFormat);
