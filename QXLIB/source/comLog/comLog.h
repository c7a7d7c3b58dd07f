/* The general log and secondary log files.
   The general log is written in named sections: the first comLog_beginLog opens the file,
   a nested one interrupts the open section, and the comLog_endLog that closes the first
   section closes the file. Secondary logs are separate files in the same folder. Every
   line and banner has a level (0 to 2) and is written only when the debug level in
   gSettings is at least that level. Status: 0, or 32768. */
#pragma once
#include <cstdio>
#include "qxTypes.h"

/* The folder of every log file, with its default, and the debug level. */
#define COMLOG_VAR_LOG_FOLDER  TEXT("QUILLMARSH_LOG_FILE_DIR")
#define COMLOG_VAR_DEBUG_LEVEL TEXT("_QUILLMARSH_LOG_FILE_DEBUGLEVEL")
#define COMLOG_DEFAULT_LOG_FOLDER TEXT("$(APPDATA)\\Olvenna Software\\Quillmarsh Client\\Log Files")

/* Texts are limited to this many characters (comLog_message: longer when its format is). */
#define COMLOG_MAX_TEXT 4096

int   comLog_beginLog(const TChar* section, int level);
int   comLog_endLog(const TChar* section, int level);
/* With time: "time> text\n"; without: the text alone (continues a line). */
int   comLog_message(bool withTime, int level, const TChar* format, ...);

/* A secondary log in the log folder (null name: the general log's file name), opened for
   appending, emptied when it has grown past the size limit; null when the debug level is
   below the level or it cannot be opened. */
FILE* comLog_openLogFile(int level, const TChar* logName);
/* Whether texts of the level are written (the debug level is at least the level). */
bool  comLog_isAtLevel(int level);
void  comLog_closeLogFile(FILE** stream);
/* Formatted text of at most COMLOG_MAX_TEXT characters, flushed; a null stream is ignored. */
void  comLog_printAtLevel(FILE* stream, int level, const TChar* format, ...);
void  comLog_print(FILE* stream, const TChar* format, ...);

/* The log folder joined with the name's base name and extension ("log" when it has none).
   out holds MAXFILELENGTH characters. */
int   comLog_buildLogFileName(TChar* out, const TChar* logName);
/* Opens the named log, writes one text as comLog_message does, and closes it. */
int   comLog_appendToNamedLog(const TChar* logName, int level, bool withTime, const TChar* format, ...);
