/*
 * Forwards three watermark key-ins, each by a single call, to the hook, reading and updating code;
 * the key-in's argument is ignored.
 */
#include "mainHooks.h"
#include "watermarkCommands.h"
#include "watermark.h"
#include "watermarkRead.h"

void cmd_quillmarsh_watermark_unblockinvalidation(const MSWChar* /*unparsed*/)
{
    mainHooks_setBlockUpdateWatermarksFromHooks(false);
}

void cmd_quillmarsh_tools_findvalidwatermarks(const MSWChar* /*unparsed*/)
{
    watermarkRead_findValidWatermarks();
}

void cmd_quillmarsh_watermark_updateall(const MSWChar* /*unparsed*/)
{
    watermark_updateAll();
}
