/* Feature dictionary files: the per-user cache folder and the files kept in it. */
#pragma once
#include "qxTypes.h"

/* Writes the path (MAXFILELENGTH characters) of the file tableName.extension in the
   per-user cache folder, or the folder itself (ending in a separator) without a table
   name: QUILLMARSH_CACHE_DIR, else the application-data folder with the host platform;
   then the add-in's version folder and the discipline (dictionary store) or the database
   name (database store). The user name is not part of the path. With create the folders
   are made. 0 when the file (or the folder) exists, else non-zero; the path is written
   either way. */
int fDict_getCachePath(wchar_t* path, const wchar_t* userName, const wchar_t* databaseName,
                       const wchar_t* disciplineName, int storageMode, const wchar_t* tableName,
                       const wchar_t* extension, bool create);
