/* File and drive tests of the maker library. */
#pragma once
#include <wchar.h>

/* 1 when a Windows file search finds anything (file or folder) for the name (wildcards allowed). */
int ovFile_fileExists(const char* name);
/* 1 when the drive of the root is a remote (network) drive. */
int ovFile_isDeviceRemote(const wchar_t* root);
/* 1 when the file is a compound file whose root holds the storage "Dgn-Md" (a version 8
   design file); 0 otherwise or for a null path. */
int ovFile_isV8Dgn(const char* path);
/* The same for a wide path, read as it is. */
int ovFile_isV8DgnW(const wchar_t* path);
