/* File names, file finding and copying. Both separators are accepted; '/' is written;
   a leading "X:" is kept as the device. */
#pragma once
#include "mdlTypes.h"
#include "mdlStringList.h"

#define FILEATTR_READONLY  0x01
#define FILEATTR_DIRECTORY 0x02

#define FF_FILES   0
#define FF_FOLDERS 2

/* One entry of a file search. */
struct findfileinfo
{
    MSWChar name[256];     /* name with extension, without folder */
    UInt32  attributes;    /* FILEATTR_* */
    UInt32  time;          /* second | minute << 8 | hour << 16 */
    UInt32  date;          /* day | month << 8 | year << 16 */
    UInt32  size;          /* bytes */
};

/* Splits a path: device ("C:"), folder with its trailing separator, name, extension
   without the dot. Outputs may be null; each is cut to its MAX*LENGTH. */
void      mdlFile_parseName(const MSWChar* path, MSWChar* device, MSWChar* directory,
                            MSWChar* name, MSWChar* extension);
/* Joins the parts (each may be null); out holds MAXFILELENGTH characters. */
void      mdlFile_buildName(MSWChar* out, const MSWChar* device, const MSWChar* directory,
                            const MSWChar* name, const MSWChar* extension);
/* Removes every level of enclosing double quotes in place; true when any was removed. */
bool      mdlFile_unquoteString(MSWChar* text);
/* Encloses the text in double quotes in place, an inner quote doubled, so that it stays one
   argument of a command line; text holds maxChars characters with the terminator.
   MDLERR_BADARG for a null text or when the quoted text does not fit (text unchanged). */
StatusInt mdlFile_quoteString(MSWChar* text, int maxChars);
/* FILEATTR_* of an existing file or folder; MDLERR_NOSUCHFILE when there is none. */
StatusInt mdlFile_getFileAttributes(const MSWChar* path, UInt32* attributes);
/* Finds name (default extension added when it has none) as given, then in each folder of
   the ";"-list pathList, or of the value of the configuration variable it names. */
StatusInt mdlFile_find(WString* found, const MSWChar* name, const MSWChar* pathList, const MSWChar* defaultExt);
/* Every entry matching the pattern (wildcards * and ? in the last part, ignoring case);
   FF_FOLDERS lists folders. The block comes from the host heap; the caller frees it. */
StatusInt mdlFile_findFiles(findfileinfo** list, int* count, const MSWChar* pattern, int flags);
/* A ";"-list of files and patterns to a list of the full paths of existing files; returns
   the number found (the list is null when none). */
int       mdlFileList_fromString(StringListP* list, const MSWChar* text);
StatusInt mdlFile_copy(const MSWChar* destination, const MSWChar* source);
/* The full path of relative against base (a folder, or a file whose folder is used). */
StatusInt mdlFile_resolveRelativePath(MSWChar* out, int maxChars, const MSWChar* relative, const MSWChar* base);
/* fullPath made relative to the folder base; fullPath itself when it is not below base. */
StatusInt mdlFile_findRelativePath(MSWChar* out, int maxChars, const MSWChar* fullPath, const MSWChar* base);
/* The path shortened for display to at most maxLength characters (out holds maxLength + 1):
   the leading characters, "..." and the last separator with the file name; "..." and the
   path's last characters when the file name alone is too long. A path that fits is
   copied. SUCCESS; MDLERR_BADARG for a null argument or maxLength below 4. */
StatusInt mdlFile_abbreviateName(MSWChar* out, const MSWChar* path, int maxLength);

/* File watching: a list of files whose size and modification time are compared with what
   they were when added (or last reported). A missing file can be watched; its appearing
   or going is a change too. */
typedef struct MdlFileWatchList* MdlFileWatchListP;
#define FILEWATCH_SIZE  0x01
#define FILEWATCH_TIME  0x02
#define FILEWATCH_EXIST 0x04
/* Called once per changed file with what changed (FILEWATCH_*). */
typedef void (*MdlFileWatchFunc)(const MSWChar* path, int changes, void* userData);
/* Null when no list can be made. */
MdlFileWatchListP mdlFile_createWatchList();
/* Adds the path; a path already watched takes its present state as the new base. */
StatusInt mdlFile_updateWatchList(MdlFileWatchListP list, const MSWChar* path);
/* Reports each watched file changed since the last question (callback may be null) and
   takes its state as the new base; the number of changed files. */
int       mdlFile_getWatchedFileChanges(MdlFileWatchListP list, MdlFileWatchFunc callback, void* userData);
void      mdlFile_freeWatchList(MdlFileWatchListP list);
