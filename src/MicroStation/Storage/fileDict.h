/* Feature tables of a native discipline folder: the table list, the cache's dates and
   maintenance, exporting and deleting a table. Statuses: 0, or QX_ERROR. */
#pragma once
#include <cstdarg>
#include "mdlStringList.h"
#include "qxFeatureTable.h"

struct QXLIB_LINKEDLISTNODE;

/* what the date outputs hold while a table has no cache copy */
#define FILEDICT_NO_CACHE_FILE "[Cache file not found]"

/* Both outputs (128 characters) become "[Cache file not found]", or the cache file's
   created and modified lines; headerChecksum may be null. */
int fileDict_getCacheDates(char* created, char* modified, const wchar_t* databaseName,
                           const wchar_t* disciplineName, const wchar_t* tableName, UInt32* headerChecksum);
/* Fills the record from the header of tableName.dict in the discipline's folder. */
int fileDict_getSingleTableInfoA(FEATURE_TABLE_INFO* info, const char* tableName, const wchar_t* disciplineName);
/* One record per "*.dict" of the login's discipline folder, in the order found, less the
   excluded tables (";" or "," list, any case); biLocked for the names of lockedTables
   ("," list, any case). Either list may be null. The list is emptied first. */
int fileDict_readFeatureTableList(QXLIB_LINKEDLISTNODE* list, int* count, const char* lockedTables,
                                  const wchar_t* disciplineName, const char* excludedTables);

/* Deletes the table's cache file; with tell the user is shown which. QX_ERROR when there
   was none to delete, or for a table name that cannot name a file. */
int fileDict_deleteCache(const wchar_t* userName, const wchar_t* databaseName, const wchar_t* disciplineName,
                         int storageMode, const wchar_t* tableName, bool tell);
/* qxStringAsList_processMembers callback: deletes the member table's cache file of the
   login's discipline and storage mode. Further arguments: const wchar_t* userName,
   const wchar_t* databaseName, int tell. Always 0, so the walk goes on. */
int fileDict_deleteCacheByTableList(const TChar* list, const TChar* tableName, int index, va_list args);
/* Removes the cache folder of the login's discipline or database with everything in it
   and tells the counts. QX_ERROR without a word when there is no such folder, else the
   removal's status. */
int fileDict_deleteAllCacheFiles();
/* Moves tableName.dict of the login's discipline into its Backup folder and returns that
   status. A missing file is not a failure: 0, and the reason in message (messageChars with
   the terminator; a longer reason is cut there). */
int fileDict_deleteFeatureTable(const char* tableName, TChar* message, size_t messageChars);

/* Writes the table to tableName.dict of the discipline's folder, stamped modified now by
   userName, after backing up the old file, and refreshes its cache copy. A failed write
   leaves the table marked modified. The save's status. */
int fileDict_exportTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const char* userName,
                         const wchar_t* disciplineName);

/* The question after a failed save of a dictionary to path, as errorMsg_askRetry asks it
   (-112, warning): 4 gives up. */
int fileDict_askSaveRetry(int* asked, const wchar_t* path);

/* Key-in: writes the selected table as a dictionary file to the key-in's path, else to
   the first table's name in _QUILLMARSH_DICT_DIR. Always 0. */
int cmd_quillmarsh_file_save(const MSWChar* keyin);

/* The copy of the forest kept while the tables are edited, put back when the user
   discards the changes: keep replaces an earlier copy (QX_ERROR without a forest or
   memory); free drops it. */
int  file_keepForestCopy();
void file_freeForestCopy();
/* Makes the kept copy the forest in place of the present one (top parents cleared, ids
   renumbered, the loaded tables pointed at its roots) and drops it; false, with nothing
   changed, when no copy is kept. */
bool file_restoreForestCopy();
/* Before the loaded tables are closed or reloaded: with nothing modified, true without a
   question; without the edit right the changes are dropped (flagged and temporary
   features deleted), true; otherwise "Export changes to the Feature Tables:" asks: Yes
   exports the modified tables (true when that succeeded), No restores the kept copy (or
   discards the forest, starting it again with reload), Cancel gives false. The kept copy
   is freed in every case. */
bool file_fileClose(bool reload);
