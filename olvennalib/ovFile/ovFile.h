/* File and drive tests of the maker library. */
#pragma once
#include <wchar.h>

/* 1 when a Windows file search finds anything (file or folder) for the name (wildcards allowed). */
int ovFile_fileExists(const char* name);
/* 1 when the drive of the root is a remote (network) drive. */
int ovFile_isDeviceRemote(const wchar_t* root);
