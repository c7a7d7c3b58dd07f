/* Windows processes: the calling process's id, and whether a process of this computer
   with a given id still runs. */
#pragma once
#include "winBase.h"
#include "winThread.h"   /* CloseHandle */

#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u
#define STILL_ACTIVE                      259u

DWORD  GetCurrentProcessId();
/* A handle of the process with the id (access and inheritance are not consulted), closed
   by CloseHandle; null with ERROR_INVALID_PARAMETER when no process has the id, or
   ERROR_ACCESS_DENIED when one does that the caller may not open (another user's). */
HANDLE OpenProcess(DWORD access, BOOL inheritHandle, DWORD processId);
/* STILL_ACTIVE while the process runs; once it has ended, 0 (its status is not kept),
   even before its parent has collected it. FALSE (ERROR_INVALID_HANDLE) for a null handle
   or one of a thread. */
BOOL   GetExitCodeProcess(HANDLE process, DWORD* exitCode);
