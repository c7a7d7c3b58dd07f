/* Comparing colour tables (256 red, green and blue triples) with each other and with the
   standard tables configured as files. */
#pragma once
#include <cstddef>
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

/* ---- the colour-table check and fix ---- */

/* Checks the active colour table against the configured standard tables and attaches one
   when it is none of them (the check key-in). done is set when the active table is a
   standard one. 0 then; QX_ERROR when the model is read-only or a sheet, any table is
   allowed, none is configured, or whenever the active table was not a standard one (also
   after a standard one was attached). */
int colourTable_checkActive(bool* done);

/* Attaches the standard table file and, by _QUILLMARSH_PROMPT_COLOURTABLE_REMAP (0 keep, 2
   ask, else remap), keeps the element colour indexes or remaps every model's elements.
   previous: the colour table before (768 bytes). Outputs (each may be null): attached, the
   colours that differ, the elements remapped and the models processed. 0; QX_ERROR without
   a file or when the question is cancelled; the attach's status when it fails. */
int colourTable_attachStandard(const TChar* file, const unsigned char* previous, bool* attached, int* differing,
                               int* remapped, int* models);

/* Rewrites, in every model of the active file, the colour and fill colour indexes that
   change from the old table to the new one to the new table's nearest index, then opens
   the remembered file and model again. Outputs (each may be null): the colours that
   differ (0 to 254), the elements rewritten and the models processed. 0, also when the
   tables agree (nothing done). */
int colourTable_remapElements(const unsigned char* oldTable, const unsigned char* newTable, int* differing,
                              int* remapped, int* models);

/* The summary of an attach in out (size characters with the terminator). */
void colourTable_describeResult(MSWChar* out, size_t size, int differing, int remapped, int models);

/* Set while the attach has activated the default model of a sheet; the shell's
   model-change callback ignores model changes then. */
bool colourTable_isSwitchingModel(void);
void colourTable_setSwitchingModel(bool switching);

/* The check key-in: runs colourTable_checkActive. */
void cmd_quillmarsh_conform_checkcolourtable(const MSWChar* unparsed);
