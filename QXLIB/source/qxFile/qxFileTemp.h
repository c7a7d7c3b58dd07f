/* Temporary folder and file names, the shortest form of a path along a search path,
   copying and deleting files and folder trees, an output open that asks the user to
   retry, and waits for a file to appear or change (in host ticks, polled every 12).
   Path outputs hold MAXFILELENGTH characters unless a function says otherwise. */
#pragma once
#include <cstdio>
#include "qxTypes.h"

/* The bare name and extension when the search path (variables expanded) finds the file
   as the full path, else the full path and 32768. */
int   qxFile_getShortestPath(TChar* out, const TChar* fullPath, const TChar* searchPath);
/* The folder of TEMP, TMP or MS_TMP (then subFolder) with a trailing separator, then the
   file name; with mustBeWritable the file is created (or the folder tested for writing).
   32768 and an empty output when the whole path does not fit. */
int   qxFile_getTempFolder(TChar* out, const TChar* fileName, const TChar* subFolder, bool mustBeWritable);
/* A free name "_QX_nnn.ext" in the template's folder (or the temporary folder), claimed by
   creating it empty and readable by its owner only, so no other caller gets it. When all
   hundred are taken, those this process made and no longer uses are deleted and the names
   tried again; 32768 and an empty output when none is free, when the expanded template is
   longer than the 256 characters a path is split in, or when the whole name does not fit
   the output (nothing is claimed then). Files of other programs are never deleted. */
int   qxFile_getTemporaryFilename(TChar* out, const TChar* pathTemplate, const TChar* extension);
int   qxFile_getTemporaryFilenameA(char* out, const char* pathTemplate, const char* extension);
int   qxFile_getTemporaryFilenameW(WChar* out, const WChar* pathTemplate, const WChar* extension);
/* A free name beside path for its new content, "<name>.~qx<process>-<n>.<computer>.tmp"
   (the name cut to 64 characters), claimed by creating it empty and readable by its owner
   only. Names beside path that a process of this computer which no longer runs left (a
   save cut short) are deleted first; those of running processes and of other computers
   are never touched. 0, or 32768 with an empty output (no name in path, the folder takes
   no files). */
int   qxFile_getTemporaryBeside(TChar* out, const TChar* path);
int   qxFile_getTemporaryBesideW(WChar* out, const WChar* path);
/* Deletes in folder (with or without its closing separator) every name beside a file that
   a process of this computer which no longer runs left, as qxFile_getTemporaryBeside does
   for one file; any other file, and the names of running processes and of other
   computers, stay. For a start-up that clears what ended runs left. 0, or QX_ERROR for a
   null or empty folder. */
int   qxFile_removeTemporariesLeftBehindW(const WChar* folder);
/* Puts a file written beside path (a name of qxFile_getTemporaryBeside, readable by its
   owner only) in path's place as one step: an existing file's permissions (and owner,
   where the process may set it) pass to the new content; a new file gets those of a file
   the process creates there, or stays its owner's alone with privateWhenNew (a file that
   holds secrets), and appears only whole. 0, or QX_ERROR with path as it was; the
   temporary is left to the caller, who removes it (it may be gone already). */
int   qxFile_replaceWithTemporaryW(const WChar* path, const WChar* temporary, bool privateWhenNew);
/* Renames a file written beside path over it, replacing a file of that name in one step
   (a plain rename refuses an existing name). 0, or QX_ERROR with both files as they were
   and errno saying why (ENOENT, ENOSPC, EACCES). */
int   qxFile_renameOver(const TChar* from, const TChar* path);
int   qxFile_renameOverW(const WChar* from, const WChar* path);

/* The stream; while the open fails the user is asked to retry; null on Cancel. */
FILE* qxFile_fopenWithRetry(const TChar* path, const TChar* mode);
/* Copies a file, a pattern's matches or a folder tree (search flags 0 files, 2 folders).
   Counters may be null. The status of the last step; 32768 when either path (expanded) is
   longer than the 256 characters a path is split in. */
int   qxFile_copyExt(const TChar* destination, const TChar* source, int flags, bool interactive,
                     int* filesCopied, int* foldersMade, int* copiesCancelled);
int   qxFile_copy(const TChar* destination, const TChar* source, int flags, bool interactive);
/* Deletes the matches of a path or pattern, with flags 2 folder trees too. Counters may be null.
   32768 for a path longer than the 256 characters a path is split in. */
int   qxFile_remove(const TChar* path, int flags, bool interactive, int* filesDeleted, int* foldersDeleted);

/* 0 when the file exists (or the host reports a change of it) within timeout ticks.
   qxFile_waitForChange: 32768 at once for a path longer than 255 characters. */
int   qxFile_waitForCreation(const TChar* path, UInt32 timeout);
int   qxFile_waitForChange(const TChar* path, UInt32 timeout);
