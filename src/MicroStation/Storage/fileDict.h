/* Feature tables of a native discipline folder: the table list, the cache's dates and
   maintenance, exporting and deleting a table. Statuses: 0, or QX_ERROR. */
#pragma once
#include "qxFeatureTable.h"

/* Both outputs (128 characters) become "[Cache file not found]", or the cache file's
   created and modified lines; headerChecksum may be null. */
int fileDict_getCacheDates(char* created, char* modified, const wchar_t* databaseName,
                           const wchar_t* disciplineName, const wchar_t* tableName, UInt32* headerChecksum);
/* Fills the record from the header of tableName.dict in the discipline's folder. */
int fileDict_getSingleTableInfoA(FEATURE_TABLE_INFO* info, const char* tableName, const wchar_t* disciplineName);
