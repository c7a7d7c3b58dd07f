/* Watermark key-ins. */
#pragma once
#include "mdlTypes.h"

/* Lets the host callbacks start watermark work again (queued at the end of the start-up). */
void cmd_quillmarsh_watermark_unblockinvalidation(const MSWChar* unparsed);
/* Rebuilds the table of the active model's valid watermarks that element writes watch. */
void cmd_quillmarsh_tools_findvalidwatermarks(const MSWChar* unparsed);
/* Updates all watermarks after edits (queued by the host callbacks and at start-up). */
void cmd_quillmarsh_watermark_updateall(const MSWChar* unparsed);
