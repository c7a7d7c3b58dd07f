#include <cstdlib>
#include <cstring>
#include "host/testingWin.h"
#include "mdlHeap.h"

namespace {
size_t gFailAbove = 0;   /* test hook: requests above this many bytes fail; 0 none */
bool refused(size_t bytes) { return gFailAbove && bytes > gFailAbove; }
}

namespace hostTesting {
void failAllocationsAbove(size_t bytes) { gFailAbove = bytes; }
}

void* dlmSystem_mdlMalloc(size_t size)
{
    if (refused(size))
        return nullptr;
    return std::malloc(size ? size : 1);
}

void* dlmSystem_mdlCalloc(size_t count, size_t size)
{
    if (count == 0 || size == 0)
        return std::calloc(1, 1);
    if (gFailAbove && count > gFailAbove / size)
        return nullptr;
    return std::calloc(count, size);
}

void* dlmSystem_mdlRealloc(void* block, size_t size)
{
    /* realloc leaves the old block alone when it fails, as callers rely on */
    if (refused(size))
        return nullptr;
    return std::realloc(block, size ? size : 1);
}

void dlmSystem_mdlFree(void* block)
{
    std::free(block);
}

MSWChar* dlmSystem_wcsdup(const MSWChar* text)
{
    if (!text)
        return nullptr;
    size_t n = wcslen(text) + 1;
    MSWChar* copy = static_cast<MSWChar*>(std::malloc(n * sizeof(MSWChar)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(MSWChar));
    return copy;
}
