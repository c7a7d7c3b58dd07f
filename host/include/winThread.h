/* Windows threads: a thread of the application's own, waiting for it and closing its
   handle. Under the manual clock (hostTesting::setTicks) a wait with a time-out does not
   sleep: a thread that has not ended moves the clock on by the time-out, as a pause does,
   and the wait then times out unless the thread ended meanwhile. */
#pragma once
#include <cstddef>
#include "winBase.h"

typedef DWORD (*LPTHREAD_START_ROUTINE)(void* parameter);

#define INFINITE       0xFFFFFFFFu
#define WAIT_OBJECT_0  0x00000000u
#define WAIT_TIMEOUT   0x00000102u
#define WAIT_FAILED    0xFFFFFFFFu

/* Starts start(parameter) on a thread of its own; security, stack size and flags are
   ignored. Null (ERROR_NOT_ENOUGH_MEMORY) when no thread can be made. */
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter, DWORD flags,
                    DWORD* threadId);
/* WAIT_OBJECT_0 once the thread has ended, WAIT_TIMEOUT after the milliseconds (INFINITE:
   none), WAIT_FAILED (ERROR_INVALID_HANDLE) for a null handle or one not of a thread. */
DWORD  WaitForSingleObject(HANDLE handle, DWORD milliseconds);
/* Forgets the handle, a thread's or a process's (winProcess.h); a thread still running
   goes on. */
BOOL   CloseHandle(HANDLE handle);
