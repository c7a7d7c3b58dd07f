/* Integers ('Intg', 4 bytes) and 8-bit texts ('Chr#') kept under a caller's id in the
   host's user-preference resource file; each call opens the file and closes it again. */
#pragma once
#include <cstddef>
#include "qxTypes.h"

/* 0 with the value, 32768 when the file cannot be opened or the resource is missing. */
int qxUserPref_LoadIntUserPrefResource(int* out, int id);
/* The text copied with at most size bytes, the buffer's last byte 0; 0 or 32768. */
int qxUserPref_LoadStringUserPrefResource(char* buffer, size_t size, int id);
/* Overwrites the stored integer or adds it; the host's status (32768 when the file
   cannot be opened). */
int qxUserPref_SaveIntUserPrefResource(int value, int id);
/* Writes at most size bytes of the text (terminator included) into the stored resource,
   which grows first when the text is longer; else adds a resource of size bytes. */
int qxUserPref_SaveStringUserPrefResource(const char* text, size_t size, int id);
