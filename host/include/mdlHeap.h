/* The host's heap. Every block the host hands out is freed with dlmSystem_mdlFree. */
#pragma once
#include "mdlTypes.h"

void*    dlmSystem_mdlMalloc(size_t size);
void*    dlmSystem_mdlCalloc(size_t count, size_t size);          /* zero-filled */
void*    dlmSystem_mdlRealloc(void* block, size_t size);          /* null on failure, the block kept */
void     dlmSystem_mdlFree(void* block);
MSWChar* dlmSystem_wcsdup(const MSWChar* text);                   /* null for null */
