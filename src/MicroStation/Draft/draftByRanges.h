/* The Drafting menu's by-ranges dialog (dialog 101). */
#pragma once

#define DRAFT_DIALOGID_ByRanges 101

/* Closes dialog 101 when it is open. */
void draftByRangesHooks_close();
