/* The ODBC table import: dialog 112 chooses a data source (a File DSN of the standard or
   the login's database), a table, a WHERE clause and, for each mapped column, its source
   column and field type; the rows then become features through the CSV import's
   attribute reader. Statuses: QX_SUCCESS, or QX_ERROR (or the database layer's status). */
#pragma once
#include <string>
#include "fileImportReaders.h"
#include "mdlDialog.h"
#include "qxFeature.h"
#include "qxTypes.h"

#define FODBC_DIALOGID_Import 112
#define FODBC_HOOKID_Items    0xa053   /* fileHooks_importODBCItems */

#define FODBC_ITEM_DataSource  38034
#define FODBC_ITEM_Table       38035
#define FODBC_ITEM_Column      38036   /* one a mapped column, told apart by their order */
#define FODBC_ITEM_FieldType   38037   /* likewise */
#define FODBC_ITEM_WhereClause 38038
#define FODBC_PAIRS            17

/* Login required (no edit right otherwise: the rows would change locked tables). Runs
   dialog 112; OK reads the table into the forest and marks the selected feature's table
   (else the first) modified; the login's database is attached again afterwards. 0, or
   QX_ERROR (no login or right, the dialog cancelled or not opened, the read failed). */
int fODBC_importTable();

/* Reads the rows of the settings' table of the attached data source (cWhereClauseA
   appended) into a temporary tree pasted at the editor's selection. The query's failure
   is reported (box -119) and returned; a table the data source does not list or a clause
   with ';' outside quotes is reported the same way and sends nothing (QX_ERROR). */
int fODBC_readTable(DICTIONARY_SETTINGS* settings, QXLIB_SYMBOLOGYFEATURE* forest);

/* "SELECT * FROM table[ WHERE clause];": the table must be one the attached data source
   lists; it is written as is when made of letters, digits and '_', quoted otherwise. A
   clause holding ';' outside single or double quotes is refused. QX_ERROR, query
   untouched, when refused. */
int fODBC_buildQuery(std::wstring* query, const WChar* table, const WChar* whereClause);

/* Item hook 0xa053 of dialog 112 and of the column-count spin box of dialog 110. */
void fileHooks_importODBCItems(DialogItemMessage* message);

extern const MdlResourceEntry fODBC_resources[];
extern const int              fODBC_resourceCount;
