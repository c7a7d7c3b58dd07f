/* File searches over the host's finder, and the existence tests built on them.
   Patterns and search paths may hold configuration variables; search paths are
   ";"-lists (double quotes group a member). Records come in host-heap blocks that the
   caller frees with dlmSystem_mdlFree; callers start counts at 0.
   Path outputs hold MAXFILELENGTH characters, folder outputs 256. */
#pragma once
#include <cstdio>
#include "mdlFile.h"
#include "qxTypes.h"

/* Search flags handed to the host: files, or folders (a trailing separator is dropped). */
#define QXFILE_FIND_FILES   0
#define QXFILE_FIND_FOLDERS 2

/* The name along the search path or variable (either may be null); an existing folder
   given without default extension is found as itself. found (MAXFILELENGTH) may be null.
   0; the host's status when nothing is found; 32768 for a null name or a found path
   longer than found holds (found empty). */
int  qxFile_find(TChar* found, const TChar* name, const TChar* searchPath, const TChar* defaultExt);
/* Every match of the pattern (its first token); a pattern with a variable is searched in
   each member of its expansion and the records joined. records may be null: count only. */
int  qxFile_findFiles(findfileinfo** records, int* count, const TChar* pattern, int flags);
/* Every match of the file pattern in each folder of the search path (or in the pattern's
   own folder). folders, when given, receives one growing string per record: the list
   member or folder it was found in: a string array of count growing strings, released
   with qxStringArray_free. Wildcards in the pattern's folder part are searched level by
   level when the plain search finds nothing. */
int  qxFile_findFilesExt(findfileinfo** records, TChar*** folders, int* count,
                         const TChar* searchPath, const TChar* filePattern, int flags);

/* The record whose name, from the pattern's first wildcard on, is the longest or largest
   number; the first record when none is numeric. */
findfileinfo* qxFile_findHighestNumberFileInfo(findfileinfo* records, const TChar* pattern, int count);
/* The record with the earliest date and then time; the first of equals. */
findfileinfo* qxFile_findOldestFileInfo(findfileinfo* records, int count);

/* Relative paths against the folders of a ";"-list variable. */
int  qxFile_findRelativePathByVariable(TChar* relative, TChar* folder, const TChar* fullPath,
                                       const TChar* variable, bool checkFolders);
/* The full path of relative against base into out (size with the terminator): 0; the host's
   status; 32768, out empty, for a missing argument or a path out cannot hold whole. */
int  qxFile_resolveRelativePath(TChar* out, int size, const TChar* relative, const TChar* base);
int  qxFile_resolveRelativePathByVariable(TChar* fullPath, TChar* folder, const TChar* relative,
                                          const TChar* variable);
/* A rooted path shortened with "..." found again on disk; out may be the path itself. */
int  qxFile_findByCompactedPath(TChar* out, const TChar* shortened);

/* Existence: true when the search finds an entry other than "." and "..". */
bool qxFile_matchProperties(const TChar* path, int flags);
bool qxFile_exists(const TChar* path);
bool qxFile_existsA(const char* path);
bool qxFile_existsW(const WChar* path);
/* a drive root ("X:/", "X:\\") by the host's attributes, which a search never lists */
bool qxFile_dirExists(const TChar* folder);
/* 0 when the folder exists; else 32768, or with create the folder and its parents made. */
int  qxFile_ensurePathExists(const TChar* folder, bool create);
int  qxFile_countSubDirs(const TChar* folder);
/* The first search record of the path (variables expanded); info may be null. */
bool qxFile_getInfo(const TChar* path, findfileinfo* info);
/* The path opened for writing ("w"), its folder made first; mode is required. */
FILE* qxFile_openCreate(const TChar* path, const TChar* mode);
