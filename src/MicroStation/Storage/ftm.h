/* Feature Table Manager lookups over the loaded-tables list (FEATURE_TABLE_INFO members)
   and the rows the table pickers show. */
#pragma once
#include <string>
#include "mdlResource.h"
#include "mdlStringList.h"
#include "qxTypes.h"
#include "qxFeature.h"
#include "qxFeatureTable.h"

struct QXLIB_LINKEDLISTNODE;

/* icons of a table picker row */
#define FTM_ICON_Locked  (-4901)   /* the host's lock */
#define FTM_ICON_Branded 39948     /* ours: the table is branded in the active model */
/* told when the brand record could not be stored in the active model (a read-only file) */
#define FTM_BRAND_FAILED                                                                                        \
    TEXT("ERROR: The active design file could not be branded. Please ensure that it is not opened as read-only.")
/* info fields of a picker row: six, the icon in the third, the row kind in the fourth */
#define FTM_ROW_INFOFIELDS 6
#define FTM_ROW_Icon       2
#define FTM_ROW_Kind       3
#define FTM_ROWKIND_Plain  24
#define FTM_ROWKIND_Icon   8

/* true when the record's short name (Windows-1252) equals name in any case; false for a
   null argument */
bool ftm_compareTableNames(const FEATURE_TABLE_INFO* info, const wchar_t* name);
/* the list node whose member is the table of that name, or null */
QXLIB_LINKEDLISTNODE* ftm_findTableNodeByName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name);
/* the root feature of the table of that name, or null (also while it is only listed) */
QXLIB_SYMBOLOGYFEATURE* ftm_findFeatureListByTableName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name);
/* Appends a picker row for the table: the branded icon when brandedTables names it, else
   the lock when lockedTables names it (both comma lists, blanks trimmed, any case; either
   may be null). QX_ERROR for a null list or name, or when the host refuses the row. */
int ftm_insertTableName(StringListP list, const wchar_t* name, const char* lockedTables, const char* brandedTables);

/* A table's description for sorting picker rows: false when it cannot be read. */
typedef bool (*FTM_DescribeFunc)(const std::wstring& name, std::string& description, void* context);
/* Sorts the picker rows from index first on, stably: by name (case-sensitive), or with
   byDescription by the descriptions describe gives, in unsigned byte order; a row whose
   description cannot be read compares equal to any other. */
void ftm_sortTableRows(StringListP list, long first, bool byDescription, FTM_DescribeFunc describe, void* context);

/* ---- operations on the tables of the current store (gSettings.login.Type) ---- */
/* Statuses: 0 (QX_SUCCESS), or QX_ERROR unless a store's own failure is passed on. */

#define FTM_TABLE_NAME_MAX       24   /* longest short name every database accepts */
#define FTM_SUGGESTED_FEATURES   "Suggested_Features"
#define FTM_DIALOGID_Version     60   /* asks the version an export writes */
#define FTM_VERSION_ITEM_Major   36601
#define FTM_VERSION_ITEM_Minor   36602
extern const MdlResourceEntry ftm_resources[];
extern const int              ftm_resourceCount;

/* True when name may name a new table; otherwise false with the reason (a message box
   text, at most messageChars) in message. reservedNames: "," or ";" list, blanks trimmed,
   any case (may be null). A null name or message: false, nothing written. */
bool ftm_isValidTableName(const char* name, const char* reservedNames, TChar* message, size_t messageChars);

/* The created and modified texts ("<ctime date> by <full name>."): the date before " by "
   (found in any case, blanks and tabs trimmed) and the user after it up to "." or a tab,
   each at most 128 characters with the terminator. QX_ERROR for a null argument. */
int ftm_splitCreateString(char* userOut, char* dateOut, const char* text);
int ftm_splitModifyString(char* userOut, char* dateOut, const char* text);

/* Dictionary-versions text: "<name>: v<version>" or "<name>: [Unspecified Version]", items
   joined by ",\n". Add appends one item when the result fits in max characters with the
   terminator; otherwise cuts text back to its last "," within max - 1 and gives QX_ERROR. */
int ftm_addTableToDictVerDescription(char* text, int max, const FEATURE_TABLE_INFO* info);
/* every selected table of the list; out holds max characters (at most 2048 are used).
   0; QX_ERROR when the items that follow the last one that fits are left out (each item
   is whole or absent) */
int ftm_buildSelectedDictVersString(QXLIB_LINKEDLISTNODE* list, char* out, int max);
/* the loaded tables (gSettings.tableList), the same way */
int ftm_getCurrentDictVersions(wchar_t* out, int max);

/* Marks selected every record named in the comma list names (any case) and, when
   allowedNames is given and _QUILLMARSH_ALLOWED_TABLE_NAMES is not empty, in allowedNames
   too; others keep their mark. 0 when one was selected; QX_ERROR also for a null list. */
int ftm_setSelectedTablesFromString(QXLIB_LINKEDLISTNODE* list, const char* names, const char* allowedNames);
/* The four brand texts (names, versions, modified texts, checksums) of the selected
   records, growing strings the caller frees. QX_ERROR when none is selected. */
int ftm_buildSelectedTablesString(QXLIB_LINKEDLISTNODE* list, char** names, char** versions, char** modified,
                                  char** checksums);
/* Points every record at the forest's root of its name; QX_ERROR for an empty forest or a
   root whose record is missing (the walk stops there). */
int ftm_resetFeaturesTablePtrs(QXLIB_SYMBOLOGYFEATURE* forest, QXLIB_LINKEDLISTNODE* list);

/* The table list of the current store (database: fileDsnDirs and databaseName; folder:
   disciplineName), less the excluded tables. */
int ftm_readFeatureTableList(QXLIB_LINKEDLISTNODE* list, int* count, const char* lockedTables,
                             const wchar_t* databaseName, const wchar_t* fileDsnDirs,
                             const wchar_t* disciplineName, const char* excludedTables);
/* Reads gSettings.dialog.ftm.pTableList (made anew) and its length iNumTables from the
   current store: the user's locked tables marked, the disallowed tables left out. QX_ERROR
   when the list cannot be made, else the read's status. */
int ftm_rereadManagerList();
/* Writes one table to the current store. */
int ftm_exportTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* root, const char* userName,
                    const wchar_t* databaseName, const wchar_t* disciplineName);
/* Writes the loaded tables (only the modified ones with onlyModified) back to their store,
   asking each table's version with askVersion while _QUILLMARSH_USEDICTVERSIONING is on,
   then renumbers the forest. QX_ERROR (nothing written) without a login or the edit right;
   else the status of the last export. */
int ftm_exportAllTables(QXLIB_LINKEDLISTNODE* list, QXLIB_SYMBOLOGYFEATURE* forest, bool onlyModified,
                        bool askVersion);
/* Writes the suggested features (rights bit 0x4). */
int ftm_exportSuggestionsTable(QXLIB_SYMBOLOGYFEATURE* forest);

/* An empty table: a format-4 dictionary file in the discipline folder, or "Table_" and
   "iTable_" tables with the first history row in the database. */
int ftm_createNewFeatureTable(const char* name, const char* description, const char* version, const char* userName,
                              const char* date, int numFeatures, const char* vornelText);
/* Creates the record's table and writes its tree into it; the creation's status. */
int ftm_createAndExportNewFeatureTable(FEATURE_TABLE_INFO* info, const char* createdBy, const char* createdDate,
                                       const char* modifiedBy, const char* modifiedDate, const char* userName,
                                       const wchar_t* databaseName, const wchar_t* disciplineName);
/* Renames a table of the current store; null names: 0. A missing dictionary file or a
   failed rename is shown and refused. */
int ftm_renameFeatureTable(const char* newName, const char* oldName, const char* description);
/* The feature count the store records for the table; 0 when unknown. */
int ftm_getNumTableRows(const char* name);

/* Stores the brand of the selected tables in the active model (rights bit 0x4000000);
   ftm_unbrandAll removes it (0x8000000). */
int ftm_brandSelected(QXLIB_LINKEDLISTNODE* list, const wchar_t* standardName, const wchar_t* databaseName,
                      const wchar_t* disciplineName, bool showMessages);
int ftm_unbrandAll();

/* Synchronises two standards databases named as File DSNs of _QUILLMARSH_FILEDSN_DIR;
   names that are none do nothing (0). tables: "," or ";" list. */
int ftm_synchroniseDatabases(const wchar_t* sourceName, const wchar_t* destinationName, const wchar_t* tables);

/* The gate every user of feature tables passes: applies the active model's brand, offers
   the review of suggested features, lets the user (or the brand, locks, a single table or
   the loaded tables) choose tables through the Manager and loads them into
   gSettings.featureForest and gSettings.tableList; a loaded table whose store reports the
   same modified text is kept as it is. title null: "Feature Table Manager: Select
   Tables". reportProblems and reportSwitch go to the brand check and the table import;
   loadLocked also loads a locked user's locked tables. 0 when loaded; QX_ERROR when the
   choice was cancelled, an import failed or VORNEL and other tables were mixed. */
int ftm_checkFeatureTable(const wchar_t* title, bool manageMode, bool autoSelect, bool reportProblems,
                          bool reportSwitch, int reserved1, int reserved2, bool loadLocked, bool noAutoBrand);

/* Asks for a dictionary file (in _QUILLMARSH_DICT_DIR) and reads it into a new root that
   becomes the record's tree; the record is refilled from the file's header and named
   after the file. A cancelled choice gives its status; a file that cannot be read is
   shown. forest is not consulted: the caller hangs the root where it belongs. */
int ftm_createTableFromDict(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE* forest);
/* Fills the record (short name kept) from the dictionary file's header and reads the file
   into a new root of the short name that becomes the record's tree. A header that cannot
   be read is shown ("ERROR: Unable to load ...", host box boxId) and its status returned. */
int ftm_readDictionaryIntoRecord(FEATURE_TABLE_INFO* info, const wchar_t* path, int boxId);
