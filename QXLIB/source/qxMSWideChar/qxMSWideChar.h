/* Copies between the host's two wide text types and their UTF-8 forms. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

/* SIZE_MAX for a null pointer, the same array on both sides or n = 0. */
size_t qxMSWideChar_fromMSWChar(MSWideChar* dest, const MSWChar* source, size_t n);
/* Skips a leading byte-order mark; size counts the terminator. */
size_t qxMSWideChar_toMSWChar(MSWChar* dest, const MSWideChar* source, size_t size);
size_t qxMSWideChar_fromUTF8(MSWideChar* dest, const char* source, size_t n);
int    qxMSWideChar_toUTF8(char* dest, const MSWideChar* source);
