/* The host's heap. Every block the host hands out is freed with dlmSystem_mdlFree. */
#pragma once
#include "mdlTypes.h"

void*    dlmSystem_mdlMalloc(size_t size);
void*    dlmSystem_mdlCalloc(size_t count, size_t size);          /* zero-filled */
void*    dlmSystem_mdlRealloc(void* block, size_t size);          /* null on failure, the block kept */
void     dlmSystem_mdlFree(void* block);
MSWChar* dlmSystem_wcsdup(const MSWChar* text);                   /* null for null */

/* Bytes of a block: from offset, so many. */
struct DlmHeapRange
{
    size_t offset, bytes;
};
/* A hint that these ranges of a block (ascending) are about to be written: where the block is
   one of the zeroed record-size blocks and the system can, their pages are made present now,
   one call a run of adjacent pages, which costs less than a fault a page. The block's bytes
   stay as they are; otherwise it does nothing. */
void dlmSystem_mdlWillWrite(void* block, const DlmHeapRange* ranges, size_t count);
