/* INI profile strings (8-bit texts); a bare file name lies in the Windows folder. */
#pragma once

/* The value, or the default, cut to size - 1 characters; the count copied. 32768 for a
   null output or default. */
int ovProfile_getProfileString(const char* section, const char* key, const char* defaultValue, char* output,
                               int size, const char* file);
/* 0, or the Windows error; 32768 for a null key or value (nothing is deleted through it). */
int ovProfile_writeProfileString(const char* section, const char* key, const char* value, const char* file);
