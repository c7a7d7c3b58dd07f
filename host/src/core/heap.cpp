#include <cstdlib>
#include <cstring>
#include "mdlHeap.h"

void* dlmSystem_mdlMalloc(size_t size)
{
    return std::malloc(size ? size : 1);
}

void* dlmSystem_mdlCalloc(size_t count, size_t size)
{
    if (count == 0 || size == 0)
        return std::calloc(1, 1);
    return std::calloc(count, size);
}

void* dlmSystem_mdlRealloc(void* block, size_t size)
{
    /* realloc leaves the old block alone when it fails, as callers rely on */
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
