/* Lock files: a shared file is locked for editing by a lock file beside it (its name with
   the extension "lock") that names the holder in the lines "USER=", "COMPUTER=" and
   "DATE=". The holder keeps the lock file open, and so held against writers and removal,
   until it releases it; a lock file nobody holds was left behind and is taken over. */
#pragma once
#include <cstdio>
#include "qxTypes.h"

typedef enum QXFILE_LOCKFILE_Status
{
    QXFILE_LOCKFILE_Free   = 0,   /* a lock file nobody holds */
    QXFILE_LOCKFILE_Locked = 1,   /* somebody holds it */
    QXFILE_LOCKFILE_None   = 2    /* no lock file (also for a null path) */
} QXFILE_LOCKFILE_Status;

/* A path of over 256 characters, or with a file name of 256 or more, has no lock to take. */
/* The lock of the file at path; Locked when its lock name cannot be made. Each output (may
   be null) holds 1024 characters and receives the lock file's value whenever the file
   could be read. */
QXFILE_LOCKFILE_Status qxFile_checkLockFile(const TChar* path, WChar* user, WChar* computer, WChar* date);
/* Takes the lock: a left-behind lock file is removed silently; one held by somebody else
   gives null at once, or, interactive, asks to retry until Cancel. Null user or computer
   is written "<UNKNOWN>". The open stream of the new lock file, held until
   qxFile_deleteLockFile, or null (also, with a message when interactive, when the lock
   name cannot be made). */
FILE* qxFile_createLockFile(const TChar* path, const TChar* user, const TChar* computer, bool interactive);
/* Releases the lock: deletes the lock file (asking to retry while it cannot be), then
   closes *stream and sets it null. 0 when a lock file was deleted, else 32768 (also when
   the lock name cannot be made). */
int   qxFile_deleteLockFile(FILE** stream, const TChar* path);
