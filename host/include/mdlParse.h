/* Command tables and key-ins. */
#pragma once
#include "mdlTypes.h"

/* One command of a command table: its number, whose bytes from the top are the levels
   of the key-in tree, and its words, one per level, separated by blanks
   ({0x0318070000000000ULL, L"QUILLMARSH CONFORM CHANGE"}). */
struct CmdTableEntry
{
    UInt64         number;
    const MSWChar* words;
};
/* A command table resource (type RTYPE_CommandTable): its name and its commands. */
struct CmdTableRsc
{
    const MSWChar*       name;
    const CmdTableEntry* entries;
    int                  count;
};

/* Loads the command table of that name from the current application's resources.
   MDLERR_NOTFOUND when there is none, MDLERR_BADARG when its words and numbers disagree. */
StatusInt mdlParse_loadCommandTable(const MSWChar* name);
/* The full key-in of a command number of a task (null: the current one) followed by a
   blank and the text when it is not empty; at most maxChars characters with the
   terminator. MDLERR_NOTFOUND when the number has no words. */
StatusInt mdlParse_reconstructFullKeyin(MSWChar* out, int maxChars, const MSWChar* taskId, UInt64 cmdNumber, const MSWChar* text);
