/* The CSV import preview (dialog 111: the first lines of the file split by the import
   settings, a field-type row and, for fixed widths, a width row), the column list
   (dialog 110) shared with the CSV export and the ODBC import, their hooks, and the CSV
   settings file that keeps the import settings apart from the settings record.

   Settings texts are Windows-1252. Statuses: QX_SUCCESS, or QX_ERROR. */
#pragma once
#include "mdlDialog.h"
#include "mdlResource.h"
#include "qxTypes.h"

struct ListModel;

#define FILECSV_DIALOGID_ColumnList 110
#define FILECSV_DIALOGID_Preview    111

#define FILECSV_HOOKID_Items   0xa042   /* fileHooks_importCSVItems */
#define FILECSV_HOOKID_ListBox 0xa06e   /* fileHooks_importCSVListBox */
#define FILECSV_HOOKID_Dialog  0xa14a   /* fileHooks_importCSVDialog, dialog 111 */
/* the ODBC import's item hook, which owns the column-count spin box of dialog 110 */
#define FILECSV_HOOKID_ODBCItems 0xa053

#define FILECSV_CMD_LoadSettings 0x030F0A0100000000ULL
#define FILECSV_CMD_SaveSettings 0x030F0B0100000000ULL
#define FILECSV_CMD_ImportRun    0x030F080400000000ULL

#define FILECSV_ITEM_PreviewList   36808   /* dialog 111 */
#define FILECSV_ITEM_ColumnList    36830   /* dialog 110 */
#define FILECSV_ITEM_Qualifier     38047   /* combo: cTextQualifierA */
#define FILECSV_ITEM_WidthSpin     38670   /* one spin box a column, told apart by their order */
#define FILECSV_ITEM_ImportButton  34051
#define FILECSV_ITEM_ColumnCount   38652   /* spin box of dialog 110: dNumColumns */
#define FILECSV_ITEM_FieldTypeEdit 38120   /* cell editor: cActiveFieldTypeA */
#define FILECSV_ITEM_WidthEdit     36549   /* cell editors 36549 + column: iColWidthsA[column] */
/* the other items bound to the import settings */
#define FILECSV_ITEM_Separator     38045
#define FILECSV_ITEM_Comment       38046
#define FILECSV_ITEM_Encoding      38048
#define FILECSV_ITEM_SkipChars     36540
#define FILECSV_ITEM_SkipLines     38671
#define FILECSV_ITEM_NumColumns    38672
#define FILECSV_ITEM_PreviewLines  38673
#define FILECSV_ITEM_Wildcard      38674

/* the smallest preview dialog, in dialog units */
#define FILECSV_PREVIEW_MIN_WIDTH  762
#define FILECSV_PREVIEW_MIN_HEIGHT 288

/* Fills list 36808 of the open preview dialog from the file at path: the header rows,
   then up to dPreviewLines lines after skipLines, cut into cells by the settings texts
   separator ("{Fixed Width}": by widths), qualifier and comment, skipChars dropped from
   the cells; "UTF-8" as encoding reads UTF-8, anything else Windows-1252. fieldTypes
   (IMPORT_COLUMNS_MAX entries) is updated: a type repeated in a later column, and the
   type of every column past the widest line, becomes 0. A file that does not open shows
   the error in the host's error field and counts one column. Always QX_ERROR (the
   import itself comes later); at once without dialog, list or path. */
int fileCSV_importPreview(MSDialog* db, const MSWChar* path, const char* separator, const char* qualifier,
                          const char* skipChars, const char* comment, double skipLines, Int32* fieldTypes,
                          const Int32* widths, int rangesWildcardLevel, const char* encoding);
/* The preview's header rows at the top of model: with an empty separator and widths, a
   row of width cells (editors 36549 + column), and above it the field-type row (editor
   38120) showing each column's type name, both on palette colour 8; then a row of "-".
   columns is clamped to the arrays. */
int fileCSV_insertPreviewHeaderRows(MSDialog* db, ListModel* model, RawItemHdr* listBox, const Int32* fieldTypes,
                                    int columns, const char* separator, const Int32* widths);
/* Fixed width ("{Fixed Width}" exactly): the qualifier becomes "{none}" and combo 38047 is
   disabled, else enabled; the k-th spin box 38670 is shown for k up to dNumColumns in
   fixed width, hidden otherwise; then the items are synchronised. */
void fileCSV_importPreviewUpdateDialog(MSDialog* db);

/* Item hook 0xa042 of dialogs 110, 111, 112 and 113. */
void fileHooks_importCSVItems(DialogItemMessage* message);
/* List-box hook 0xa06e of lists 36808 and 36830: a model on creation, freed on destroy. */
void fileHooks_importCSVListBox(DialogItemMessage* message);
/* Dialog hook 0xa14a of dialog 111: the saved size at start, a size never below the
   minimum while dragged (stored as the saved size). */
void fileHooks_importCSVDialog(DialogMessage* message);

/* The ODBC import dialog (112): the i-th field-type (38037) and source-column (38036)
   combo boxes, i from 0 to 16, shown when dNumColumns is above i, hidden otherwise. */
void fileHooks_showODBCColumnPairs(MSDialog* db);

/* Rows from columns on are removed; rows up to columns - 1 are appended, each with the
   field-type editor and its column's type name; existing rows keep their text. */
int  fileHooks_fillFieldTypeList(ListModel* model, int columns, const Int32* fieldTypes);
/* Refills list 36830 of the dialog (when it has one with a model) from the settings. */
void fileHooks_refreshFieldTypeList(MSDialog* db);
/* Fits list 36808 and moves the buttons for a dialog size in pixels. */
void fileHooks_layoutImportCSVDialog(MSDialog* db, int width, int height);

/* The settings-file commands: the argument when it names an existing file (load) or is
   not empty (save), else a file chooser. Nothing without a login and the feature-edit
   right. Load: an unloadable file changes nothing; missing attributes leave their
   setting; at most IMPORT_COLUMNS_MAX columns are read; an open preview is reopened on
   the last imported file. Save: the file is replaced only once the new one is whole; an
   existing file keeps its permissions.
   0, or QX_ERROR (cancel, no right, a file that does not load or save). */
int fileCSV_loadSettings(const MSWChar* argument);
int fileCSV_saveSettings(const MSWChar* argument);
void cmd_quillmarsh_file_csvsettings_load(const MSWChar* unparsed);
void cmd_quillmarsh_file_csvsettings_save(const MSWChar* unparsed);

extern const MdlResourceEntry fileCSVPreview_resources[];
extern const int              fileCSVPreview_resourceCount;
