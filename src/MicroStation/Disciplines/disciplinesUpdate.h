/* The download of the list of disciplines that can be updated: one worker thread of the
   add-in's own, whose state its start, its poll timer and the unload share. */
#pragma once
#include <atomic>
#include "winBase.h"

struct UpdateDownloadState
{
    HANDLE            worker;   /* the worker thread, or null */
    std::atomic<bool> done;     /* clear only while the worker runs */
};

extern UpdateDownloadState disciplines_updateDownload;

/* Starts the download of the list of disciplines from url through proxy (may be empty):
   true when the worker runs. Not available in this version: logs so and gives false. */
bool disciplines_updateHttpStart(const wchar_t* url, const wchar_t* proxy);
