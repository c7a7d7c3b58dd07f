/* Windows helpers of the maker library: special folders, names, folders, file times,
   window size and registry values. Wide texts are wchar_t, 8-bit texts the host's code
   page. Status: 0, 32768 for a missing argument or a failure seen here, else the Windows
   (or shell) status of the failing call. Folder outputs hold MAX_PATH characters, name
   outputs 256. */
#pragma once
#include <cstdint>
#include <wchar.h>
#include "ovStatus.h"

#define OVWINAPI_ERROR OV_ERROR

/* Shared and per-user application data, program files: copied only on success. */
long ovWinAPI_fileGetAllUsersAppDataPath(wchar_t* path);
long ovWinAPI_fileGetUserAppDataPath(wchar_t* path);
long ovWinAPI_fileGetProgramFilesPath(wchar_t* path);
/* The system folder; with native set, the Windows folder followed by "\Sysnative".
   0; the system's failure; OVWINAPI_ERROR (path empty) for a path that MAX_PATH does not hold. */
long ovWinAPI_fileGetSystem32AppDataPath(wchar_t* path, int native);
/* The computer's DNS host name; empty output on failure. */
int  ovWinAPI_getComputerNameA(char* name);
int  ovWinAPI_getComputerNameW(wchar_t* name);
/* The path without its last component (output may be the path), with a separator
   appended when asked; 32768 when nothing could be removed. */
int  ovWinAPI_getParentDir(wchar_t* output, const wchar_t* path, int addSeparator);
/* Creates the folder and every missing folder above it. */
int  ovWinAPI_makeDirectory(const wchar_t* path);
/* Windows' result: non-zero for success. */
int  ovWinAPI_setCurrentDirA(const char* path);
int  ovWinAPI_setCurrentDirW(const wchar_t* path);
/* New size, position kept, top of the Z order, owner order unchanged. */
int  ovWinAPI_resizeWindow(void* window, int width, int height);
/* Creation and last-write times of the first file matching the path, in seconds since
   1970 (UTC); 32768 when nothing matches or both outputs are null. */
int  ovWinAPI_getFileTimes(const wchar_t* path, int64_t* created, int64_t* modified);
/* A REG_SZ value into output (at most length - 1 characters, always terminated); values
   of other types are not copied. hive: "HKCR", "HKCC", "HKCU", "HKLM" or "HKU"; view 1
   the 32-bit registry, 2 the 64-bit one, else the process's own. */
int  ovWinAPI_readRegistryValue(wchar_t* output, const wchar_t* hive, const wchar_t* key, const wchar_t* name,
                                int length, int view);
