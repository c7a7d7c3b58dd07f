/* The loaded feature tables: the loaded-tables list beside the forest, modified marks,
   identity strings and content checksums for branding, sorting of sibling chains and the
   hide and dropdown settings of groups. List members are FEATURE_TABLE_INFO records;
   status 0 or 32768. */
#pragma once
#include "DgnPlatform.h"
#include "qxFeature.h"
#include "qxFeatureTable.h"
#include "qxTypes.h"

struct QXLIB_LINKEDLISTNODE;
struct DICTIONARY_SETTINGS;

/* sort keys of featureTable_compareForSort */
#define FEATURETABLE_SORT_Name        0
#define FEATURETABLE_SORT_Type        1
#define FEATURETABLE_SORT_LevelName   4
#define FEATURETABLE_SORT_Description 5

/* hide modes of featureTable_setHidden */
#define FEATURETABLE_HIDE_ShortMenu 0
#define FEATURETABLE_HIDE_Draft     1
#define FEATURETABLE_HIDE_DraftAndConform 2

/* ---- lookups and folders ---- */
/* the member whose short name equals name ignoring case, or null */
FEATURE_TABLE_INFO* ftm_findTableByName(QXLIB_LINKEDLISTNODE* list, const wchar_t* name);
/* false for a name that could leave the discipline folder ("/", "\\", ":", "..", control
   characters) or an empty one; such a name is logged */
bool featureTable_isSafeTableName(const char* name);
/* The path (MAXFILELENGTH characters) of the table's file name.extension in the active
   folder of the discipline (null: the logged-in one); QX_ERROR, with nothing written, for
   a name that fails featureTable_isSafeTableName, and with path empty for a path longer
   than MAXFILELENGTH - 1 characters (reported). */
int  featureTable_getDictionaryPath(TChar* path, const char* tableName, const wchar_t* extension,
                                    const wchar_t* disciplineName);

/* ---- loading ---- */
/* Loads the tables of the comma list names (blanks around a name ignored) into the forest
   and the list (both created when missing; with reload both are destroyed first). A table
   already listed is only marked selected; another gets a record filled from its store's
   header, is imported and then appended to the list. The first failure stops the loop.
   Afterwards the Drafting menu and the editor are refreshed and the forest renumbered.
   Returns the status of the last table handled; QX_ERROR for empty names, and at a name
   longer than a table's name holds or one that cannot name a file (logged). In database
   mode the record comes from the table's history rows (server_getSingleTableInfoA). */
int  featureTable_importTableFromList(QXLIB_SYMBOLOGYFEATURE** forest, QXLIB_LINKEDLISTNODE** list, const char* names,
                                      const wchar_t* dataSource, const wchar_t* discipline, int serverImport,
                                      bool reload);
/* Builds the table's tree under a new root (the record's root is replaced, not freed)
   and hangs it after the forest's last root, or makes it the forest when that is empty.
   Dictionary folder (storageMode STORAGE_MODE_DICTIONARY): the discipline's name.dict;
   a missing file is reported ("ERROR: Couldn't find Feature Dictionary") and refused.
   The per-user cache copy is read instead when its modified line is not empty and equals
   the dictionary's; otherwise the dictionary is read and the cache copy written anew.
   Any other storageMode: the database table's rows (server_importFeatureTable, which reads
   the cache copy while it is current) and its status. */
int  featureTable_importTable(FEATURE_TABLE_INFO* info, QXLIB_SYMBOLOGYFEATURE** forest, const wchar_t* dataSource,
                              const wchar_t* discipline, int storageMode, int serverImport, int serverHistory);

/* ---- backup ---- */
/* Copies the table's dictionary into the discipline's "Backup" folder: "<name>_<n+1>"
   after the highest numbered backup, the oldest overwritten when there are more than
   _QUILLMARSH_TABLE_BACKUP_MAX, the table's own name when that is 0 or less. Database
   mode only makes sure of the folder. QX_ERROR, with nothing copied or removed, when a
   path of the backup would be longer than its buffer (reported), the folder cannot be
   made or the table's file is missing; else the copy's status. */
int  featureTable_backup(const char* tableName, bool removeOriginal);

/* ---- forest and list ---- */
/* A fresh forest of one root named name; the first table's record is kept (count 0, the
   new root) as the only member when there was a list. */
int  featureTable_initList(DICTIONARY_SETTINGS* settings, const WChar* name);
/* Destroys the forest; with reload starts again from the former first root's name. */
int  featureTable_flush(DICTIONARY_SETTINGS* settings, bool reload);

/* ---- modified marks ---- */
bool featureTable_areAnyModified(QXLIB_LINKEDLISTNODE* list);
/* 0 when at least one member was set */
int  featureTable_setModifiedAllTables(QXLIB_LINKEDLISTNODE* list, bool value);
/* the table named after the feature's top parent */
int  featureTable_setModifiedByFeature(QXLIB_LINKEDLISTNODE* list, QXLIB_SYMBOLOGYFEATURE* feature, bool value);
int  featureTable_setModifiedByTable(FEATURE_TABLE_INFO* info, bool value);
struct FeatureTableModifiedArgs
{
    QXLIB_LINKEDLISTNODE* list;
    bool                  value;
};
/* walk form; userData is a FeatureTableModifiedArgs */
int  featureFunc_setModifiedTable(QXLIB_SYMBOLOGYFEATURE* feature, void* userData);
/* While the editor's list exists: rebuilds the working copy's key-in text, gives it its
   default name when the selected feature is auto-named and not a group, and has the editor
   save it into that feature. The save's status; QX_ERROR while the editor is closed. */
int  featureTable_commitChange(QXLIB_SYMBOLOGYFEATURE* forest);

/* ---- checks against the active model ---- */
/* What one check found missing: the names, one a line and each once, and their count. */
struct FeatureTableMissing
{
    WChar*       names;   /* growing string; the caller frees it */
    int          count;
    DgnModelRefP model;   /* the model checked */
};
/* Walk callbacks over a FeatureTableMissing; always 0. */
int  featureFunc_checkLevelName(QXLIB_SYMBOLOGYFEATURE* feature, void* missing);
int  featureFunc_checkUDLMapped(QXLIB_SYMBOLOGYFEATURE* feature, void* missing);
int  featureFunc_checkFontMapped(QXLIB_SYMBOLOGYFEATURE* feature, void* missing);
/* Walk callback of the scan for unused features: a feature (not a group) that matches no
   element of the active model gets QXFEATURE_FLAG_NotFound. QX_ERROR, which stops the walk,
   when the user aborted the search; else 0. */
int  featureFunc_checkNotFound(QXLIB_SYMBOLOGYFEATURE* feature, void* unused);
/* The requested checks over every feature of the list; messages only when asked for and in
   graphical runs (levels in a box that may offer to create them, line styles and fonts in
   the message centre). Always 0. */
int  featureTable_checkFeatureTableMapping(QXLIB_SYMBOLOGYFEATURE* list, bool checkLevels, bool ignored1,
                                           bool checkLineStyles, bool checkFonts, bool ignored2, bool ignored3,
                                           bool showMessages, bool offerCreateLevels);

/* ---- names, strings, checksums ---- */
/* "Feature Table: '%s'", or "Feature Tables: '%s'" with the list cut at a "," so that the
   whole text fits buffer's size characters (with the terminator); a single name too long
   is cut. 0, or QX_ERROR for a missing argument or a size of 0 or less. */
int  featureTable_getAbbrevNameList(TChar* buffer, const TChar* names, int size);
/* all short names joined by ","; the caller frees it (qxStringDynamic_freeA) */
char* featureTableInfo_buildNamesFromList(QXLIB_LINKEDLISTNODE* list);
/* Appends name, version and modified text (and the checksum's 40 hex digits) to the
   growing strings given, separator ", ". */
int  featureTableInfo_getStrings(char** names, char** versions, char** modified, char** checksums,
                                 const FEATURE_TABLE_INFO* info);
/* every member named in the comma list filter (ignoring case; all for "" or "*") */
int  featureTableInfo_buildTableStringsFromList(QXLIB_LINKEDLISTNODE* list, const char* filter, char** names,
                                                char** versions, char** modified, char** checksums);
/* SHA-1 of the table's content: the short name, then every saved node below the root
   (depth, stored flags, settings image); Flagged and Temporary subtrees left out. */
int  featureTable_getChecksum(UInt32 digest[5], const FEATURE_TABLE_INFO* info);

/* ---- sorting ---- */
/* true when first must follow second; separators never move */
bool featureTable_compareForSort(const QXLIB_SYMBOLOGYFEATURE* first, const QXLIB_SYMBOLOGYFEATURE* second, int key);
/* Stable gnome sort of the sibling chain holding chain; the parent's first child (or, for
   the top chain, the forest head in gSettings) follows the new first node. */
int  featureTable_sortSiblings(QXLIB_SYMBOLOGYFEATURE* chain, int key);
/* all: every chain of the tree; else runs of adjacent selected siblings and every chain
   below a selected group */
int  featureTable_sortListInGroups(QXLIB_SYMBOLOGYFEATURE* chain, int key, bool all);

/* ---- hide and dropdown ---- */
int  featureTable_setDropdown(QXLIB_SYMBOLOGYFEATURE* feature, bool on, bool recursive);
int  featureTable_setHidden(QXLIB_SYMBOLOGYFEATURE* feature, bool hide, int mode, bool recursive);

/* ---- the editor's list and the last tool's selection ---- */
/* While the feature table editor is open: refills its list box from the forest with the
   editor's filter and titles it with the abbreviated loaded-table names. 0; 32768 while
   the editor is closed. */
int  featureTable_initialise();
/* The feature selected in the list of the dialog the last tool was started from; null,
   with a message, when nothing or a group is selected. */
QXLIB_SYMBOLOGYFEATURE* featureTable_getSelectedFeature(QXLIB_SYMBOLOGYFEATURE* forest);
