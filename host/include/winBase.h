/* Windows base services: error codes, files and folders, drives, the computer name and
   run-time binding of libraries. */
#pragma once
#include <cstdint>
#include <wchar.h>

/* The same types as unixODBC's, so both sets of headers can be used together. */
#ifndef BOOL
typedef int            BOOL;
#endif
typedef unsigned char  BOOLEAN;
typedef uint32_t       DWORD;   /* 32 bits, as on Windows */
typedef int32_t        LONG;
typedef int32_t        HRESULT;
typedef void*          HANDLE;
typedef void*          HWND;
typedef struct HINSTANCE__* HMODULE;
typedef void (*FARPROC)();

#ifndef TRUE
#define TRUE  1
#define FALSE 0
#endif
#define MAX_PATH 260
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

#define ERROR_SUCCESS          0L
#define ERROR_FILE_NOT_FOUND   2L
#define ERROR_PATH_NOT_FOUND   3L
#define ERROR_ACCESS_DENIED    5L
#define ERROR_INVALID_HANDLE   6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_NO_MORE_FILES    18L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_BAD_NETPATH      53L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_DISK_FULL        112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_LEVEL    124L
#define ERROR_PROC_NOT_FOUND   127L
#define ERROR_MOD_NOT_FOUND    126L
#define ERROR_MORE_DATA        234L
#define ERROR_NONE_MAPPED      1332L

DWORD GetLastError();
void  SetLastError(DWORD error);

/* 100-nanosecond intervals since 1 January 1601 (UTC). */
struct FILETIME
{
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

#define FILE_ATTRIBUTE_READONLY  0x01
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL    0x80
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400   /* a link: its own entry, not what it points to */

struct WIN32_FIND_DATAW
{
    DWORD    dwFileAttributes;
    FILETIME ftCreationTime;     /* the birth time where the file system keeps one, else the last write */
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD    nFileSizeHigh;
    DWORD    nFileSizeLow;
    wchar_t  cFileName[MAX_PATH];
    wchar_t  cAlternateFileName[14];
};

/* '*' and '?' in the last component, ignoring case; files and folders alike, in name
   order ("." and ".." as Windows lists them). INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND
   when nothing matches. */
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data);
BOOL   FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);   /* FALSE with ERROR_NO_MORE_FILES at the end */
BOOL   FindClose(HANDLE find);

#define DRIVE_UNKNOWN     0
#define DRIVE_NO_ROOT_DIR 1
#define DRIVE_FIXED       3
#define DRIVE_REMOTE      4
/* DRIVE_REMOTE when the folder lies on a network file system. */
unsigned GetDriveTypeW(const wchar_t* rootPath);

#define ERROR_ALREADY_EXISTS   183L
#define MOVEFILE_REPLACE_EXISTING 0x1
/* Renames a file or folder. An existing target is replaced only with
   MOVEFILE_REPLACE_EXISTING (else ERROR_ALREADY_EXISTS); within one folder the target then
   names either the old file or the new one at every moment. ERROR_SHARING_VIOLATION while
   another program holds either file. */
BOOL  MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags);
/* Replaces an existing file by another of the same folder, which takes the replaced file's
   name and keeps its permissions (and owner, where the process may set it); within one
   folder the name then holds either file at every moment. No backup file is made (backup
   must be null; flags and the reserved pointers are not consulted). ERROR_FILE_NOT_FOUND
   when the replaced file is missing, ERROR_SHARING_VIOLATION while another program holds
   either file. */
BOOL  ReplaceFileW(const wchar_t* replaced, const wchar_t* replacement, const wchar_t* backup, DWORD flags,
                   void* exclude, void* reserved);

BOOL  SetCurrentDirectoryW(const wchar_t* path);
/* Characters written without the terminator, or the size needed when size is too small. */
DWORD GetCurrentDirectoryW(DWORD size, wchar_t* buffer);
/* An existing path is its own short form; a missing one fails with ERROR_FILE_NOT_FOUND.
   Characters written, or the size needed with the terminator when size is too small. */
DWORD GetShortPathNameW(const wchar_t* longPath, wchar_t* shortPath, DWORD size);

enum COMPUTER_NAME_FORMAT { ComputerNameNetBIOS = 0, ComputerNameDnsHostname = 1 };
/* *size: characters in buffer; set to the length written, or to the size needed with
   ERROR_MORE_DATA. */
BOOL GetComputerNameExW(COMPUTER_NAME_FORMAT format, wchar_t* buffer, DWORD* size);

/* Libraries bound at run time: "odbccp32.dll" is the ODBC installer. */
HMODULE LoadLibraryW(const wchar_t* name);
FARPROC GetProcAddress(HMODULE module, const char* name);
BOOL    FreeLibrary(HMODULE module);
