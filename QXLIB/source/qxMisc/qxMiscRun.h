/* Running outside programs: a command through a temporary batch file (by the host's
   "DOS" key-in or the maker library's launcher), a command line whose program is looked
   up first, and the explorer on a folder or a selected file. Status: 0, 32768
   (QX_ERROR), or the launcher's Windows error code. */
#pragma once
#include "qxTypes.h"

/* Writes "@echo off" and the command (a blank and the arguments when given) into a new
   temporary ".BAT" file, left in the temporary folder, and runs it: through the host's
   key-in "DOS \"<file>\"" when waiting (synchronised: it returns when the programs have
   ended) or asked to (queued), 0; else through the launcher without console, flag passed
   on, which does not wait. */
int qxMisc_startExternalApplication(const TChar* command, const TChar* arguments, bool wait, bool throughKeyin, int flag);
/* The same without the key-in route. */
int qxMisc_runExecutable(const TChar* command, const TChar* arguments, bool wait);
/* The line's variables expanded, its first token (quotes removed) must be a file found;
   then the whole line is started. message (may be null, 1024 characters) receives a
   warning when the program is not found or does not start. */
int qxMisc_runProgram(const TChar* commandLine, bool wait, TChar* message);
/* "explorer" on the folder, or with the file selected ("/E,/SELECT,"); the path is
   quoted, one holding a double quote (or too long for a 511-character command) gives
   32768. An empty or null path opens the explorer alone. */
int qxMisc_openInExplorer(const TChar* path);
