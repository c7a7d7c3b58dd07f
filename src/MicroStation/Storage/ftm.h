/* Feature Table Manager lookups over the loaded-tables list (FEATURE_TABLE_INFO members)
   and the rows the table pickers show. */
#pragma once
#include <string>
#include "mdlStringList.h"
#include "qxFeature.h"
#include "qxFeatureTable.h"

struct QXLIB_LINKEDLISTNODE;

/* icons of a table picker row */
#define FTM_ICON_Locked  (-4901)   /* the host's lock */
#define FTM_ICON_Branded 39948     /* ours: the table is branded in the active model */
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
