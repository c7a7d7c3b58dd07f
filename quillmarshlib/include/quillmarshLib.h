/* The feature-table database library: creates feature tables and synchronises the feature
   tables of two databases, through the maker library's ODBC layer. Static inside the 64-bit
   add-in; a shared library beside the 32-bit one, whose entry points are imported by name. */
#pragma once
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Creates the feature table (tableName: the full database name as the database lists it,
   unquoted: the library quotes it) and its unique index on Id. 0, or the failure code of the
   creation or of the index; errorText (512 wide characters) then gets the driver's text. */
int featureTableDB_createFeatureTableW(const wchar_t* tableName, const wchar_t* longTextType, wchar_t* errorText);
/* The 8-bit form; errorText holds 512 characters. */
int featureTableDB_createFeatureTableA(const char* tableName, const char* longTextType, char* errorText);
/* Renames a feature table (names unquoted, as the database lists them) and keeps its
   unique index on Id under the new table's name: ALTER TABLE ... RENAME TO where the
   driver's SQL has it, else a copy under the new name and the old table dropped. A name
   already taken is refused. 0 or the failure code; errorText (512 wide characters, may
   be null) then gets the text. */
int featureTableDB_renameFeatureTableW(const wchar_t* newName, const wchar_t* oldName, const wchar_t* longTextType,
                                       wchar_t* errorText);

/* Copies the feature tables ("Table_" + short name) and their history tables ("iTable_" + short
   name) of the source database into the destination, each under a new name first and put in
   place of the destination's table only once whole; the first failure ends the run, tables
   copied before it stay. Lists: short names separated by ',' or ';', any case; an empty or
   null include list includes all. message (at least 512 wide characters) always gets the
   result text. 0 or the failure code; the destination is left attached. */
int featureTableMgr_synchroniseByConnectString(const wchar_t* sourceConnect, const wchar_t* destinationConnect,
                                               const wchar_t* includeTables, const wchar_t* excludeTables,
                                               const wchar_t* longTextType, wchar_t* message);
/* The same between two File DSNs ("FileDSN=<path>"). */
int featureTableMgr_synchroniseDatabasesW(const wchar_t* sourceDsnPath, const wchar_t* destinationDsnPath,
                                          const wchar_t* includeTables, const wchar_t* excludeTables,
                                          const wchar_t* longTextType, wchar_t* message);
/* The 8-bit form; message holds 512 characters and gets the text cut there, never inside a
   character. */
int featureTableMgr_synchroniseDatabasesA(const char* sourceDsnPath, const char* destinationDsnPath,
                                          const char* includeTables, const char* excludeTables,
                                          const char* longTextType, char* message);

#ifdef __cplusplus
}
#endif
