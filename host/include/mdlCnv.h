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

/* ---- distances in the active model's units ----
   A distance is held in units of resolution (UORs). The working units: master units, sub
   units (uorPerSub UORs each) and positional units (UORs); the model's linear precision
   code says how a distance is written: 100 + d master units ("12.50"), 200 + d master and
   sub units ("12:500.00"), 300 + d master, sub and positional units ("12:500:0.0"), d the
   decimals of the last part. Without an active model a UOR is a master unit. */
/* the nearest whole number, halves away from zero */
long   mdlCnv_roundDoubleToLong(double value);
double mdlCnv_uorsToMasterUnits(double uors);
double mdlCnv_uorsToSubUnits(double uors);
double mdlCnv_masterUnitsToUors(double masterUnits);
double mdlCnv_subUnitsToUors(double subUnits);
/* Reads "MU", "MU:SU" or "MU:SU:PU" (an empty part is 0, a leading sign applies to the
   whole; blanks around are skipped) into UORs. ERROR for any other text. */
StatusInt mdlString_toUors(double* uors, const MSWChar* text);
/* Writes UORs in the working-unit form of the linear precision; out holds 64 units (the
   text is cut at 63). */
StatusInt mdlString_fromUors(MSWChar* out, double uors);
/* Writes a point (UORs) as two blanks and its coordinates in the form of mdlString_fromUors,
   separated by commas: x,y in a two-dimensional active design (tcb->ndices 2), else x,y,z;
   out holds 200 units. */
struct DPoint3d;
StatusInt mdlString_fromPoint(MSWChar* out, const DPoint3d* point);

/* ---- host times (milliseconds since 1970) as text, in local time ---- */
#define CNV_MILLIS_DATE 0   /* "YYYY-MM-DD" */
#define CNV_MILLIS_TIME 1   /* "HH:MM:SS" */
/* Writes the time in the form into out (maxChars units with the terminator: 11 for a
   date, 9 for a time). SUCCESS; ERROR (out empty when it has room) for a null out, too
   little room, an unknown form or a time that is not a number or lies outside the years
   1 to 9999. */
StatusInt mdlCnv_millisToString(MSWChar* out, int maxChars, double millis, int form);
