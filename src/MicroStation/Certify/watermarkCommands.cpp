#include "mainHooks.h"
#include "watermarkCommands.h"

void cmd_quillmarsh_watermark_unblockinvalidation(const MSWChar* /*unparsed*/)
{
    mainHooks_setBlockUpdateWatermarksFromHooks(false);
}
