/* The product's own watermark edits: while they run, the element-written callback leaves
   watermarks alone. */
#pragma once

void certify_blockWatermarks();
void certify_unblockWatermarks();
bool certify_isWatermarkBlocked();
