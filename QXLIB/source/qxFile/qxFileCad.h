/* CAD file kinds from a file's first bytes, the creation time of a version 8 design file,
   and the host's colour-table files. */
#pragma once
#include <cstdio>
#include "mdlColor.h"
#include "qxTypes.h"

/* Kinds reported by qxFile_getCADFileType. */
#define QXFILE_CAD_DESIGNFILE  1   /* version 8 (compound file) or 7 (element records) */
#define QXFILE_CAD_DWG         2   /* version 15, 18, 21, 22 (newer than 21); 0 for 16, 17, 19, 20 */
#define QXFILE_CAD_DXF         3   /* version 0 */
#define QXFILE_CAD_CELLLIBRARY 4   /* version 7 */

/* Kinds reported by qxFile_checkDesignFile. */
#define QXFILE_V7_DESIGNFILE  1
#define QXFILE_V7_CELLLIBRARY 2

/* Every output may be null and is set to 0 first; 0 when the kind was recognised. */
int  qxFile_getCADFileType(const TChar* path, int* kind, int* version, bool* threeD);
/* The same for a wide path, read as it is (never through the 8-bit code page). */
int  qxFile_getCADFileTypeW(const WChar* path, int* kind, int* version, bool* threeD);
/* A version 7 design file or cell library on a stream at the file's start. */
int  qxFile_checkDesignFile(FILE* stream, bool* threeD, int* kind);
/* The host's verdict; the last two arguments are not used. */
bool qxFile_validDesignFile(const TChar* path, bool* unused, bool unusedFlag);
bool qxFile_isAutoCADVersionSupported(int kind, int version);
/* Found along MS_CELL (default extension ".CEL") and of a kind the host attaches. */
bool qxFile_canAttachCellLibrary(const TChar* name);
/* The same for a wide name: a path outside the 8-bit code page is found and read whole. */
bool qxFile_canAttachCellLibraryW(const WChar* name);
/* From the file's "Created" property (local time); non-zero when read, else every output 0. */
int  qxFile_getFileCreationTime(const TChar* path, int* year, int* month, int* day, int* hour,
                                int* minute, int* second, int* millisecond);
/* 256 entries of red, green and blue bytes. */
int  qxFile_readColourTableToRGBArray(RgbColorDef* table, const TChar* path);
/* Read with the maker library's reader and attached to the active design file under the
   path's name without folder and extension. */
int  qxFile_attachColourTable(const TChar* path);
