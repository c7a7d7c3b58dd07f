/* The View Report dialog (dialog 36): one table of a stored report in a list box, read
   from the reporting database by an editable SQL query or from a native report file; its
   resource, layout, list builder, cell icons, the list saved as text, its hooks and
   key-ins; and the rows the user selected in it. */
#pragma once
#include <cwchar>
#include "qxFeature.h"

#define VIEWREP_DIALOG_ID          36
#define VIEWREP_HOOK_Dialog        0xA03A
#define VIEWREP_HOOK_ListBox       0xA03C
#define VIEWREP_ITEM_ListBox       36806
#define VIEWREP_ITEM_SqlQuery      36241
#define VIEWREP_ITEM_Submit        34040
#define VIEWREP_ITEM_Group         40303
#define VIEWREP_ITEM_MenuBar       33405
#define VIEWREP_MENU_Options       33575
#define VIEWREP_MENUITEM_PromptConform     33800
#define VIEWREP_MENUITEM_PromptDrop        33801
#define VIEWREP_MENUITEM_PromptDelete      33802
#define VIEWREP_MENUITEM_PromptDisplay     33803
#define VIEWREP_MENUITEM_DontShowConformed 33804
#define VIEWREP_MENUITEM_Icons             33805
#define VIEWREP_POPUP_Row          33635
#define VIEWREP_ITEM_FirstKind     40111   /* the report-kind radio buttons 40111 to 40118 */
#define VIEWREP_ITEM_LastKind      40118

/* dialog attribute bits the create message asks for (resizable and the rest) */
#define VIEWREP_ATTRIBUTES         0x18248
/* the size the dialog starts at (dialog units) and its least size */
#define VIEWREP_DEFAULT_WIDTH      540
#define VIEWREP_DEFAULT_HEIGHT     300
#define VIEWREP_MIN_WIDTH          540
#define VIEWREP_MIN_HEIGHT         144
/* the host list box's row limit */
#define VIEWREP_MAX_ROWS           65535

/* the key-ins of the dialog */
#define VIEWREP_CMD_Open           0x0317010000000000ULL
#define VIEWREP_CMD_Submit         0x0317030000000000ULL
#define VIEWREP_CMD_SelectReport   0x0317040000000000ULL
#define VIEWREP_CMD_EditText       0x0317050000000000ULL
#define VIEWREP_CMD_ExportText     0x0317060000000000ULL
#define VIEWREP_CMD_HideSql        0x0317070000000000ULL
#define VIEWREP_CMD_ShowSql        0x0317080000000000ULL
#define VIEWREP_CMD_ToggleIcons    0x03170f0000000000ULL

/* icons of the application's own resources for flag columns */
#define VIEWREP_ICON_FlagOn        39007
#define VIEWREP_ICON_FlagOff       39008

struct MSDialog;
struct RawItemHdr;
struct ListModel;
struct ListCell;
struct MS_sqldaW;
struct DialogMessage;
struct DialogItemMessage;
struct MdlResourceEntry;

/* The dialog's resources (the dialog and its row pop-up menu). */
extern const MdlResourceEntry* const viewRep_resources;
extern const int                     viewRep_resourceCount;

/* The open dialog, its list box and the list box's model; each out may be null.
   QX_ERROR when any requested one is missing (the outs asked for are then untouched). */
int viewRep_getDialogItems(MSDialog** dialog, RawItemHdr** listBox, ListModel** model);

/* Lays the items out for a size in pixels. QX_ERROR for a null dialog. */
int viewRep_resizeDialog(MSDialog* dialog, int width, int height);

/* Shows or hides the SQL row (database mode with the query on), lays out at the saved size
   and sets the menu marks. QX_ERROR for a null dialog. */
int viewrep_updateDialog(MSDialog* dialog);

/* The kind's query template with every "<TABLE>" made the quoted table name, cut to
   size - 1 characters (8-bit text). QX_ERROR, query emptied, for an unknown kind, a null
   argument or a name the database cannot quote. */
int viewRep_getSqlQuery(char* query, int size, wchar_t* tableName, int kind);

/* Runs the dialog's query (or reads the native report file) and rebuilds the list box.
   QX_ERROR when the dialog is missing or the rows could not be read; the list is then
   left as it was unless the failure came while reading. */
int viewRep_submit();

/* Makes the list box's columns those of the descriptor: surplus ones deleted, missing ones
   inserted, titles the column names, flags by SQL type. QX_ERROR for a null argument or a
   column the host refuses. */
int viewrep_buildListBox(MS_sqldaW* columns, RawItemHdr* listBox);

/* Puts the symbology icon of the named column on the cell (none for an empty value or a
   column without one). QX_ERROR for a null cell or column name. */
int viewRep_setIconByColumnName(MSDialog* owner, ListCell* cell, wchar_t* columnName, wchar_t* value);

/* Writes the list to the file: ".txt" (any case) padded columns under a title line and
   a '-' rule, anything else ','-separated rows. QX_ERROR without the list or the file. */
int viewrep_saveReport(wchar_t* path);

/* The hooks. */
void viewRepHooks_dialog(DialogMessage* message);
void viewRepHooks_listBox(DialogItemMessage* message);

/* The dialog's key-ins. */
void viewRepCmd_open(const wchar_t* unparsed);
void viewRepCmd_selectReport(const wchar_t* unparsed);
void viewRepCmd_submit(const wchar_t* unparsed);
void viewRepCmd_editTextReport(const wchar_t* unparsed);
void viewRepCmd_exportText(const wchar_t* unparsed);
void viewRepCmd_hideSqlQuery(const wchar_t* unparsed);
void viewRepCmd_showSqlQuery(const wchar_t* unparsed);
void viewRepCmd_toggleIcons(const wchar_t* unparsed);

/* Reads the next selected row after *rowIndex (-1: the first) of the View Report dialog:
   its feature (or record, filled from the row's columns), the element's file position or id,
   the error text, the row's design file, model and reference, and the three symbology flags.
   0 when a row was read, else QX_ERROR. Without a selected row the row under the last
   remembered list point is read; without that "No report entry selected." is shown. */
int viewRep_getSelectedFromReport(QXLIB_SYMBOLOGYFEATURE** feature, QXLIB_SYMBOLOGYFEATURE* record, int* filePos,
                                  Int64* elementId, wchar_t* nameText, wchar_t* designFile, wchar_t* modelName,
                                  wchar_t* referenceName, bool* hasSymbology, bool* symbologyGiven,
                                  bool* fromColumns, int* rowIndex);

/* Applies the icons of every cell again (colour table or levels changed); QX_ERROR without the dialog. */
int viewRep_updateAllIcons();
