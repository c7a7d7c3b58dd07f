/* Feature dictionary files: the per-user cache folder and the files kept in it. */
#pragma once
#include "qxTypes.h"

/* Writes the path (MAXFILELENGTH characters) of the file tableName.extension in the
   per-user cache folder, or the folder itself (ending in a separator) without a table
   name: QUILLMARSH_CACHE_DIR, else the application-data folder with the host platform;
   then the add-in's version folder and the discipline (dictionary store) or the database
   name (database store). The user name is not part of the path. With create the folders
   are made. 0 when the file (or the folder) exists, else non-zero; the path is written
   either way, except when it does not fit MAXFILELENGTH characters with the terminator:
   then it is empty, nothing is made and the status is non-zero. */
int fDict_getCachePath(wchar_t* path, const wchar_t* userName, const wchar_t* databaseName,
                       const wchar_t* disciplineName, int storageMode, const wchar_t* tableName,
                       const wchar_t* extension, bool create);

#include <cstdio>
#include <string>
#include "qxFeature.h"
#include "qxFeatureTable.h"
#include "mdlStringList.h"

struct DICTIONARY_SETTINGS;

/* ---- The dictionary file: one feature table as a text header guarded by a CRC-32, the
   column and feature counts as two 32-bit little-endian integers, fourteen lines a feature
   and a closing running CRC-32. Statuses: 0, or QX_ERROR. ---- */

#define FDICT_FORMAT          4
/* the product line's banner after "Quillmarsh V%d " */
#define FDICT_BANNER "Quillmarsh : Version 8.01.69 MicroStation   (English)"
#define FDICT_HEADER_LINES    21
/* formats 2 and 3: at least the description, dates and company before the checksum line */
#define FDICT_OLD_HEADER_LINES 5

/* Writes the table whose root is info->pRoot to path, in the given format (always 4),
   leaving the row codec in file mode. The count is of every node under the root (callers
   clear the flagged marks first). A line break in a header text is written as a blank.
   The file is written beside the old one and renamed over it once whole, so a failed save
   leaves the old file as it was. QX_ERROR when the record or path is missing or the file
   cannot be written. */
int fDict_saveDictionary(const FEATURE_TABLE_INFO* info, const wchar_t* path, const char* companyName, int format);
/* Whether a VORNEL text ("TRUE", or beginning "VORNEL=TRUE", any case) says true. */
bool fDict_isVornelText(const char* text);
/* Writes text (null: only the line feed) and "\n" to the open output, chains those bytes
   into the running checksum and appends them to collected when given. QX_ERROR when no
   output is open. */
int fDict_writeColumn(const char* text, std::string* collected);
/* Reads the header of an open file; every output may be null. productLine is line 1 with
   its line feed; a version line with a negative number gives no version text. Sizes: productLine 256,
   version 64, vornel 14, codePage 64, decimal 8. *headerText (lines 2 to 21 with their
   line feeds) is allocated with malloc for the caller to free. QX_ERROR for a file that is
   not a dictionary, also for a format 2 to 4 whose line 1 claims fewer header lines than
   that format has. */
int fDict_readDictHeader(FILE* file, char* productLine, int* format, int* columnCount, int* featureCount,
                         wchar_t** headerText, int* headerLines, char* version, char* vornel,
                         char* codePage, char* decimal, UInt32* headerChecksum);
/* Reads the file and pastes its features under target at positionId (paste mode 12, ids
   renumbered from the file's root 0). A file older than the minimum version (any of the
   three may be null: no minimum) is refused silently. A missing file, a foreign or
   damaged header, a later format, old raw records of an unknown size or rows cut short
   are reported and refused; a missing,
   unreadable or wrong final checksum asks whether to load the file anyway (no in a
   non-graphical run). 0, or QX_ERROR with nothing pasted. */
int fDict_loadDictionary(QXLIB_SYMBOLOGYFEATURE* target, int positionId, const wchar_t* path,
                         const int* minMajor, const int* minMinor, const int* minBuild);
/* "%d.%d" into text (64 characters). */
void fDict_buildDictVersion(char* text, int major, int minor);
/* The two numbers of a version text; QX_ERROR when they cannot be read. */
int fDict_splitDictVersion(const char* text, int* major, int* minor);
/* A raw record of an earlier format into a feature; QX_ERROR (with a message) for a size
   that is not known. */
int fDict_copyOldFeature(QXLIB_SYMBOLOGYFEATURE* feature, const void* raw, int size, int format);
/* The file's header values; every output may be null. descr, created and modified are
   read in the code page the file names into Windows-1252. Sizes: descr, created, modified
   256; productLine 256; version, codePage 64; vornel 14; decimal 8. QX_ERROR when the file
   cannot be opened or is not a dictionary. */
int fDict_getFileInfo(const wchar_t* path, char* descr, char* created, char* modified, char* productLine,
                      int* format, char* version, int* featureCount, char* vornel, char* codePage,
                      char* decimal, UInt32* headerChecksum);

/* ---- The per-user cache ---- */

/* Writes the table as a format-4 dictionary into the cache folder, creating folders. A
   record without a root takes the loaded table of its short name. */
int fDict_saveCacheFile(const FEATURE_TABLE_INFO* info, const wchar_t* databaseName);
/* After a failed export: the tree saved as the table's cache copy and, when that worked,
   a box naming the cache folder for the Feature Table Editor's import. */
int fDict_saveBackupCopy(const FEATURE_TABLE_INFO* info, const wchar_t* databaseName);
/* After a failed database export: the record's tree saved in the "Backup" folder beside the
   table's cache copy (same file name), leaving the cache copy as the database has it, and
   when that worked the same box. QX_ERROR without a root or for a name that cannot name a
   file. */
int fDict_saveBackupBesideCache(const FEATURE_TABLE_INFO* info, const wchar_t* databaseName);
/* Clears the flagged mark of the root and every feature below it: the writers count
   flagged features but never write them. */
void fDict_clearFlaggedMarks(QXLIB_SYMBOLOGYFEATURE* root);
/* Loads the table's cache copy under target at position 0 (minimum version 8.1.36). */
int fDict_loadCacheFile(QXLIB_SYMBOLOGYFEATURE* target, const wchar_t* databaseName, const wchar_t* tableName);
/* Fills the host string list with picker rows (ftm_insertTableName with the locked and
   branded lists) for the "*.dict" of the discipline's active folder under disciplinesDir,
   never "Suggested_Features" nor the excluded tables ("," or ";" list, any case), then
   sorts the whole list by name, or with byDescription by the tables' descriptions in
   byte order. Always 0. */
int fDict_copyFilesToSLP(StringListP list, const char* lockedTables, const char* brandedTables,
                         const char* excludedTables, bool byDescription, const wchar_t* disciplinesDir,
                         const wchar_t* disciplineName);
/* Puts the table's name and, when tableName.dict is found in _QUILLMARSH_DICT_DIR and its
   header reads, its header values into settings->dialog.ftm.selected (the three header
   texts not with skipTexts); the feature count is added to iNumFeatures. QX_ERROR for a
   missing record or name, else 0 (also for a missing or unreadable file). */
int fDict_getSingleFileInfo(DICTIONARY_SETTINGS* settings, const char* tableName, bool skipTexts);
