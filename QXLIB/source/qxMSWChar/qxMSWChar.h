/* 8-bit ("Mono") and host-wide text: conversions both ways, duplicating conversions,
   comparisons of an 8-bit text with a wide text, bounded wide formatting. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

int    qxMSWChar_fromMonoN(MSWChar* dest, const char* source, int n);
int    qxMSWChar_fromMono(MSWChar* dest, const char* source);
int    qxMSWChar_toMonoN(char* dest, const MSWChar* source, int n);
int    qxMSWChar_toMono(char* dest, const MSWChar* source);
/* UTF-8 whatever the locale; (size_t)-1 for a sequence that is not UTF-8. */
size_t qxMSWChar_fromUTF8(MSWChar* dest, const char* source, size_t n);
int    qxMSWChar_toUTF8(char* dest, int n, const MSWChar* source);
MSWChar* qxMSWChar_mbsDup(const char* text);
MSWChar* qxMSWChar_tcsDup(const TChar* text);
char*    qxMSWChar_toMbsDup(const MSWChar* text);
/* Not an ordering: 0 equal, -1 a shorter 8-bit text (or a null one), 1 otherwise. */
int    qxMSWChar_strcmp(const char* a, const MSWChar* b);
int    qxMSWChar_strcmpi(const char* a, const MSWChar* b);
int    qxMSWChar_strncmp(const char* a, const MSWChar* b, size_t n);
int    qxMSWChar_strncmpi(const char* a, const MSWChar* b, size_t n);
int    qxMSWChar_cmpi(const MSWChar* a, const MSWChar* b);
int    qxMSWChar_wtoi(const MSWChar* text);
int    qxMSWChar_swprintf(MSWChar* dest, size_t size, const MSWChar* format, ...);
