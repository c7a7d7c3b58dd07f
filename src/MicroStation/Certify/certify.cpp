#include "certify.h"

static bool s_watermarksBlocked;

void certify_blockWatermarks()
{
    s_watermarksBlocked = true;
}

void certify_unblockWatermarks()
{
    s_watermarksBlocked = false;
}

bool certify_isWatermarkBlocked()
{
    return s_watermarksBlocked;
}
