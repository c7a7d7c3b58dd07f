/* Starting programs and opening documents through the shell, the system's message texts
   and the thread's COM initialisation. */
#pragma once
#include <cstdarg>
#include "winShell.h"

typedef HMODULE HINSTANCE;

#define SEE_MASK_NOCLOSEPROCESS 0x00000040
#define SEE_MASK_NOASYNC        0x00000100   /* return only once the request is handed over */
#define SEE_MASK_ASYNCOK        0x00100000   /* the execution may go on in the background */

#define SW_HIDE       0
#define SW_SHOWNORMAL 1

/* hInstApp after a refusal (above 32 after success). */
#define SE_ERR_FNF     2
#define SE_ERR_PNF     3
#define SE_ERR_NOASSOC 31

#define ERROR_NOT_SUPPORTED   50L
#define ERROR_NO_ASSOCIATION  1155L
#define ERROR_MR_MID_NOT_FOUND 317L

struct SHELLEXECUTEINFOW
{
    DWORD          cbSize;
    DWORD          fMask;
    HWND           hwnd;
    const wchar_t* lpVerb;        /* null or "open" */
    const wchar_t* lpFile;
    const wchar_t* lpParameters;  /* split by the Windows command-line rule */
    const wchar_t* lpDirectory;   /* null: the process's current folder */
    int            nShow;
    HINSTANCE      hInstApp;
    void*          lpIDList;
    const wchar_t* lpClass;
    HANDLE         hkeyClass;
    DWORD          dwHotKey;
    HANDLE         hIcon;
    HANDLE         hProcess;      /* never set: nothing waits for the program */
};

/* Carries out "open" on the file: a program is started with the parameters as its
   arguments, a ".BAT" or ".CMD" file is run by the batch runner line by line, "cmd.exe"
   /C or /K runs the rest of its parameters as one command line, "explorer" opens a
   folder, another file or a folder is opened with the desktop's opener. Nothing goes
   through a shell and nothing is waited for. FALSE with ERROR_FILE_NOT_FOUND for a
   missing file or program, ERROR_NO_ASSOCIATION for another verb. */
BOOL ShellExecuteExW(SHELLEXECUTEINFOW* info);

#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_SYSTEM    0x00001000
#define LANG_NEUTRAL    0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(primary, sub) ((DWORD)(((sub) << 10) | (primary)))

/* The system's text for an error code (English, ending in CR LF) in at most size
   characters with the terminator; the characters written, or 0 (ERROR_MR_MID_NOT_FOUND
   for an unknown code, ERROR_INSUFFICIENT_BUFFER when it does not fit). Only
   FORMAT_MESSAGE_FROM_SYSTEM is read. */
DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                     wchar_t* buffer, DWORD size, va_list* arguments);

#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_DISABLE_OLE1DDE   0x4
#define S_FALSE ((HRESULT)1L)
/* S_OK on the thread's first call, S_FALSE after; nothing else changes. */
HRESULT CoInitializeEx(void* reserved, DWORD coInit);
