/* What the handles of threads and processes point to, so that CloseHandle frees either
   and a call given the other kind can tell. */
#pragma once

struct KernelObject
{
    virtual ~KernelObject() = default;
};
