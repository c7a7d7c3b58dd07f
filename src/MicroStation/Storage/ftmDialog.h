/* The Feature Table Manager dialog (dialog 22): choosing the tables to load, without the
   dialog when the brand, the user's locks, a single table or the loaded tables decide. */
#pragma once
#include "mdlDialog.h"

#include "mdlResource.h"
#include "qxList.h"
#include "qxTChar.h"

#define FTMDIALOG_ID              22
#define FTMDIALOG_HOOK_ListBox    0xa033
#define FTMDIALOG_HOOK_Generic    0xa052
#define FTMDIALOG_HOOK_SyncCombo  0xa07e
#define FTMSYNCDIALOG_ID          93    /* the two databases of a synchronisation */
#define FTMHTMLDIALOG_ID          114   /* the HTML export options */

/* items of dialog 22 */
#define FTMDIALOG_ITEM_TableList    36802   /* list box of the store's tables */
#define FTMDIALOG_ITEM_Create       34009   /* "~OK" during an edit */
#define FTMDIALOG_ITEM_EditCancel   34012   /* shown during an edit */
#define FTMDIALOG_ITEM_Explore      34136
#define FTMDIALOG_ITEM_Rename       34010
#define FTMDIALOG_ITEM_Select       34011   /* ends the dialog with OK */
#define FTMDIALOG_ITEM_Delete       34071
#define FTMDIALOG_ITEM_Properties   34105
#define FTMDIALOG_ITEM_Brand        34142
#define FTMDIALOG_ITEM_Unbrand      34143
#define FTMDIALOG_ITEM_Cancel       (-4)
#define FTMDIALOG_ITEM_OK           (-3)   /* dialogs 93 and 114 */
#define FTMDIALOG_ITEM_AutoBrand    35284
#define FTMDIALOG_ITEM_OrderBy      35282
#define FTMDIALOG_ITEM_DatabaseText 36220
#define FTMDIALOG_ITEM_BrandedText  36221
#define FTMDIALOG_ITEM_Versions     36249
#define FTMDIALOG_ITEM_Vornel       36386
#define FTMDIALOG_ITEM_MenuBar      33408

/* menus of the menu bar and their items named by the refresh */
#define FTMDIALOG_MENU_Tables       33563
#define FTMDIALOG_MENU_Options      33571
#define FTMDIALOG_MENU_Admin        33572
#define FTMDIALOG_MENUITEM_CreateFromDict   33781
#define FTMDIALOG_MENUITEM_ImportDicts      33782
#define FTMDIALOG_MENUITEM_CleanMatchTypes  33784
#define FTMDIALOG_MENUITEM_Suggested        33785
#define FTMDIALOG_MENUITEM_MergeCss         33786
#define FTMDIALOG_MENUITEM_Confirm          33887

/* combo boxes of dialog 93 */
#define FTMSYNCDIALOG_ITEM_Source   38069
#define FTMSYNCDIALOG_ITEM_Dest     38074

/* ftmEditMode */
#define FTM_EDIT_None        0
#define FTM_EDIT_Create      1
#define FTM_EDIT_Modify      2
#define FTM_EDIT_StartModify (-1)   /* inside the modify key-in, before the create key-in runs */

/* answers of ftmDialog_open */
#define FTMDIALOG_Chosen    3
#define FTMDIALOG_NotChosen 4

/* The Manager's edit state (FTM_EDIT_*), moved by its key-ins; 1 or more turns dialog 22
   into an edit form. */
extern Int32 ftmEditMode;
/* Switches that let a refresh select the user's locked tables (with the locked-tables
   right) or the brand's tables for a user who is no administrator; no code sets them. */
extern UInt8 ftmSelectBranded, ftmSelectLocked;

/* The resource tables of dialogs 22, 93 and 114, for the application's resources. */
extern const MdlResourceEntry ftmDialog_resources[];
extern const int              ftmDialog_resourceCount;

/* Hook of the table list (0xa033): fills the rows on create (the last loaded tables
   selected, and with the locked-tables right the locked and branded ones), refreshes on a
   change, presses 34011 on a double click, and reads the chosen rows into the records'
   biSelected when it goes. */
void ftmHooks_listBox(DialogItemMessage* message);
/* Hook of dialog 22's other items (0xa052): a change refreshes the dialog. */
void ftmHooks_generic(DialogItemMessage* message);
/* Hook of dialog 93's combo boxes (0xa07e): the File DSN names (or the connected
   database) as rows; an empty choice takes the connected database. */
void ftmHooks_syncComboBox(DialogItemMessage* message);

/* Chooses the tables of gSettings.dialog.ftm.pTableList (biSelected set on the chosen
   records): without the dialog when manageMode is off, autoSelect on and the brand, the
   locks, a store of one table or the loaded tables decide; else dialog 22, modal, titled
   title (null keeps the previous title). After OK the model may be branded automatically
   unless noAutoBrand. FTMDIALOG_Chosen when tables were chosen, else FTMDIALOG_NotChosen.
   reserved1 and reserved2 have no effect. */
int ftmDialog_open(const wchar_t* title, bool manageMode, bool autoSelect, int reserved1, int reserved2,
                   bool noAutoBrand);

/* Refreshes the status texts (cDatabaseStringA, cBrandedTablesStringA) and the selected
   tables' versions text and, for a dialog, its items by the edit state; outside an edit
   recreateList also rebuilds the rows. Always 0. */
int ftmDialog_updateDialog(MSDialog* dialog, bool recreateList);

/* Rebuilds the rows of the store's tables in listBox (storage mode and orderBy decide),
   keeping the selected rows and showing the previously selected one at the top; nothing
   for a null list box. lockedTables and brandedTables: comma lists (Windows-1252) whose
   rows get the lock or brand icon, or null. */
void ftmDialog_recreateListBox(RawItemHdr* listBox, const char* lockedTables, const char* brandedTables);

/* The short names of the records of list whose biSelected is set, joined by "," and
   appended to *out (a growing text the caller frees with qxStringDynamic_free); count,
   when given, gets their number. QX_SUCCESS when at least one is selected; QX_ERROR
   when none is, or the dialog is not open, or out or list is null. */
int ftmDialog_getSelectionsString(TChar** out, int* count, QXLIB_LINKEDLISTNODE* list);

/* Fills an empty string list of listBox with the store's rows (the icons of lockedTables
   and brandedTables, the disallowed tables left out, orderBy) and tells the list box its
   rows changed; for a user who is no administrator with an allowed list, only the allowed
   rows stay enabled. The list hook's create and the rebuild share it. */
void ftmDialog_fillRows(RawItemHdr* listBox, const char* lockedTables, const char* brandedTables);

/* the open dialog 22, or null */
MSDialog* ftmDialog_find();
/* the list box of the open dialog 22, or null */
RawItemHdr* ftmDialog_getListBox();

/* While set, the list box's own change messages do not start another refresh. */
void ftmDialog_blockUpdate(bool flag);
bool ftmDialog_isUpdateBlocked();

/* Whether the dialog was opened for managing tables (the last ftmDialog_open's manageMode). */
bool ftmDialog_isManageMode();
