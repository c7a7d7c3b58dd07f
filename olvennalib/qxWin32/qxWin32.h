/* Short (8.3) path names. */
#pragma once

/* The short form of the 8-bit path into output (260 bytes); empty output and the Windows
   error on failure; 32768 for a null argument. */
int qxWin32_getShortPathName(const char* longPath, char* output);
