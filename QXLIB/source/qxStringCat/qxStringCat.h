/* Bounded appends to a caller's fixed array. qxStringCat_sized and qxStringCat_sizedA
   take a length limit (the array holds one more); the formatted appends and the
   padding take the array's size with the terminator. */
#pragma once
#include <cstdarg>
#include <cstddef>
#include "qxTypes.h"

int qxStringCat_sized(TChar* dest, const TChar* text, size_t limit);
int qxStringCat_sizedA(char* dest, const char* text, size_t limit);
/* scratchSize: the longest formatted text expected; the text is cut to it. */
int qxStringCat_sizedVAList(TChar* dest, size_t size, size_t scratchSize, const TChar* format, va_list args);
int qxStringCat_sizedV(TChar* dest, size_t size, size_t scratchSize, const TChar* format, ...);
int qxStringCat_sizedAVAList(char* dest, size_t size, size_t scratchSize, const char* format, va_list args);
int qxStringCat_sizedVA(char* dest, size_t size, size_t scratchSize, const char* format, ...);
int qxWChar_catSizedV(WChar* dest, size_t size, size_t scratchSize, const WChar* format, ...);
int qxStringCat_padWithTChars(TChar* dest, TChar c, int n, int size);
/* Fills positions 0 to n - 1 (not an append). */
int qxStringCat_padWithAChars(char* dest, char c, int n, bool terminate);
int qxStringCat_padWithWChars(WChar* dest, WChar c, int n, bool terminate);
