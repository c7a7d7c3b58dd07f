/* Comparing colour tables (256 red, green and blue triples) with each other and with the
   standard tables configured as files. */
#pragma once
#include "DgnPlatform.h"
#include "qxTypes.h"

/* What a configured table is compared with: the table, per-name scores (indexed by the
   name's position in the list; may be null) and whether to stop at the first difference. */
struct COLOURTABLE_MatchContext
{
    const unsigned char* table;   /* 768 bytes */
    int*                 scores;
    bool                 stopAtFirst;
};

/* Finds the table file named (default extension .tbl) along _USTN_PROJECTDATA, reads it and
   compares it with the context's table over 256 entries; the score goes to
   scores[position]. True when equal; false when the file is missing or unreadable. */
bool colourTable_matchFile(const TChar* name, int position, COLOURTABLE_MatchContext* context);

/* Compares the entries from 0 (from 1 while the active model is a sheet) to count - 2; the
   last entry, the background, is left out. differences (may be null) counts the differing
   entries; score (may be null) gets the sum of the entries' colour scores over count. True
   when no compared entry differs. */
bool colourTable_compare(const unsigned char* a, const unsigned char* b, int count, int* differences, int* score,
                         bool stopAtFirst);
