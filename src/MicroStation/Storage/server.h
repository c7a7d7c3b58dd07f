/* Feature tables of the standards database, and the session of the logged-in user.
   A feature table with the short name N lives in the connected database as "Table_N" (the
   rows) and "iTable_N" (its history; "_Table_N" in earlier databases). Every statement sends
   these names between the driver's identifier quotes and every text value quote-doubled.
   A table that exists is addressed as the catalogue spells it, found in any case (a server
   that folds unquoted names lists an earlier writer's Table_N as "table_n").
   Texts are wide unless the name ends in A; 8-bit texts and the records' names are
   Windows-1252. Statuses: 0, QX_ERROR, or the database layer's failure code. */
#pragma once
#include "mdlStringList.h"
#include "qxFeature.h"
#include "qxFeatureTable.h"

struct QXLIB_LINKEDLISTNODE;

#define SERVER_TABLE_NAME_CHARS  30   /* "Table_" + a short name of at most 24 */
#define SERVER_INFO_NAME_CHARS   31   /* "iTable_" + the same */
#define SERVER_SHORT_NAME_CHARS  31
#define SERVER_NO_INFO_TABLE     "[Information Table not found]"

/* Logs out: closes the product dialogs, empties the loaded tables (keeping the first
   table's name for the next), disconnects a database session, undefines the session's
   database or discipline variable and the current user, reads the users file again and
   clears the login flags; then, while the login dialog's disconnect button is handled, runs
   the login loop again. Never fails. */
void server_disconnectDatabase();

/* The modal login loop: shows the login dialog (20) until a login succeeds or the dialog
   is left another way. 0 once the user logged in; QX_ERROR when the user cancelled, the
   dialog could not open or the user disconnected from it. */
int server_openConnectDialog();

/* Names: "Table_" + shortName and "iTable_" + shortName, at most max characters (30 and
   31 when max is 0; out holds max + 1); the short name of a database name is the text
   after its first 6 characters, at most 31. Nothing is written for a null argument. 0. */
int  server_getDBTableName(wchar_t* out, const wchar_t* shortName, int max);
int  server_getDBInfoName(wchar_t* out, const wchar_t* shortName, int max);
int  server_getShortTableName(wchar_t* out, const wchar_t* dbName);
/* Whether the connected database holds "Table_" + shortName (cut to 31); false for null. */
bool server_findFeatureTable(const wchar_t* shortName);

/* An empty feature table (dbName: the full name), through the feature-table library with
   _QUILLMARSH_SQL_LONG_STRING as the long-text type, else in the 14-column all-VARCHAR(255)
   form; when both fail a box shows the statement and the driver's text. */
int  server_createFeatureTable(const wchar_t* dbName);
/* Creates the history table and writes its first row, the description as its action. A
   failed creation is shown in a box when showErrors is set. QX_ERROR for a null info name,
   user name or date. */
int  server_createInfoTable(const wchar_t* infoName, const wchar_t* description, const wchar_t* version,
                            const wchar_t* userName, const wchar_t* actionDate, int numFeatures,
                            const wchar_t* tableInfo, bool showErrors);
/* Appends one history row numbered the row count + 1. A missing history table is first
   taken over from its earlier name, else created (this row then follows as row 2); missing
   Table_Version and Table_Info columns are added first. QX_ERROR for a null info name,
   user name, date, action or table information. */
int  server_updateInfoTable(const wchar_t* infoName, const wchar_t* action, const wchar_t* version,
                            const wchar_t* userName, const wchar_t* actionDate, int numFeatures,
                            const wchar_t* tableInfo);

/* One table's history; every output may be null. description (256 characters) and created
   (128) come from the row with the lowest Report_Number; version (64), modified (128),
   actionDate (actionDateMax), numFeatures and tableInfo (256; empty when it holds a control
   character) from the highest; cacheModified (256) is the modified line of the table's
   cache copy. The version also goes to the Manager's selected record as major and minor.
   A table without rows gives empty outputs and 0; a history that cannot be read empties
   what it would have given and returns the failure. */
int  server_getSingleTableInfo(const wchar_t* shortName, const wchar_t* databaseName, wchar_t* description,
                               wchar_t* version, wchar_t* created, wchar_t* modified, wchar_t* cacheModified,
                               wchar_t* actionDate, int actionDateMax, int* numFeatures, wchar_t* tableInfo);
int  server_getSingleTableInfoA(const char* shortName, const char* databaseName, char* description, char* version,
                                char* created, char* modified, char* cacheModified, char* actionDate,
                                int actionDateMax, int* numFeatures, char* tableInfo);

/* Fills the record of one table from its history; biLocked when the comma list of locked
   tables names it (any case). A history that cannot be read gives the description
   "[Information Table not found]" and its failure. */
int  server_readTableInfo(FEATURE_TABLE_INFO* info, const wchar_t* databaseName, const char* shortName,
                          const char* lockedTables);
/* Every feature table with a readable history, in the driver's order, less the excluded
   ones (";" or "," list, any case), into the list (emptied first). Attaches databaseName
   through the File DSN search path first when both are given and it is not the active
   one; that attach's failure is returned. */
int  server_readFeatureTableList(QXLIB_LINKEDLISTNODE* list, int* count, const char* lockedTables,
                                 const wchar_t* databaseName, const wchar_t* fileDsnDirs,
                                 const char* excludedTables);
/* Appends a picker row per feature table (never "Suggested_Features" nor the excluded
   ones) and sorts the appended rows by name, or by their history's descriptions. 0. */
int  server_copyTablesToSLP(StringListP list, const char* lockedTables, const char* brandedTables,
                            const char* excludedTables, bool orderByDescription);

/* Loads the table's rows under root: from the cache copy while its modified line equals
   the history's, else from the database (the root row skipped), rewriting the cache; then
   the mapping checks (messages with reportMapping1, offering to create levels with
   reportMapping2). A missing table is reported. */
int  server_importFeatureTable(FEATURE_TABLE_INFO* info, const wchar_t* databaseName, const wchar_t* disciplineName,
                               int storageMode, QXLIB_SYMBOLOGYFEATURE* root, bool reportMapping1,
                               bool reportMapping2);
/* Rewrites the table from the tree: the drop, the creation and the rows succeed or fail
   together, then the "Export" history row is appended (a failure there is logged and leaves
   the rows stored). On success the record's modified text, count and root are set, its
   cache copy written and biModified cleared; on failure nothing in the database changed,
   biModified stays, the cache copy stays as the database has it and a backup of the tree
   is written beside it and named. */
int  server_exportTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const char* userName,
                        const wchar_t* databaseName);
/* Renames the table (when the names differ, case-sensitive; its unique index on Id kept)
   and its history table (unless the names differ only in case), and rewrites the
   description in history row 1; a table without history gets one. */
int  server_renameFeatureTable(const wchar_t* newDbName, const wchar_t* oldDbName, const wchar_t* longStringType,
                               const wchar_t* description);
/* Drops the history table (its failure ignored) and the feature table; errorText (512
   characters, may be null) receives the failure. */
int  server_deleteFeatureTable(const wchar_t* shortName, wchar_t* errorText);
/* The File DSN names (file names without folder and extension) of the ";" path list into
   *list; without any file, a new empty list (with defaultName first) when *list is null. */
int  server_createDSNStringList(StringListP* list, const wchar_t* dsnPaths, const wchar_t* defaultName);
