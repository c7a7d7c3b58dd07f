/* The Report dialog (dialog 32): its resource, its support functions and its hooks. The
   user assembles the design-file list there, picks the report name and the reporting store,
   sets the prompt switches and runs a report or a batch command. */
#pragma once
#include "mdlResource.h"
#include "mdlTypes.h"

#define REPORTDIALOG_ID                 32
#define REPORTDIALOG_HOOK_Dialog        0xa037
#define REPORTDIALOG_HOOK_ListBox       0xa035   /* the list box and the combo boxes */
#define REPORTDIALOG_ITEM_ListBox       36804
#define REPORTDIALOG_ITEM_ReportNames   38004
#define REPORTDIALOG_ITEM_DataSources   38005
#define REPORTDIALOG_ITEM_Disciplines   38006
#define REPORTDIALOG_ITEM_Title         36395
#define REPORTDIALOG_ITEM_Tables        36396   /* the loaded tables' display text */
#define REPORTDIALOG_ITEM_Override      35087   /* "Override Branding" */
#define REPORTDIALOG_ITEM_Group         36397   /* the group box below the list */
#define REPORTDIALOG_ITEM_Tabs          42321
#define REPORTDIALOG_PAGE_Report        42450
#define REPORTDIALOG_PAGE_Batch         42451
#define REPORTDIALOG_PAGE_Certify       42453
#define REPORTDIALOG_PAGE_Replace       42454
#define REPORTDIALOG_ITEM_MenuBar       33403
#define REPORTDIALOG_MENU_Prompts       33593
#define REPORTDIALOG_MENU_Options       33592
#define REPORTDIALOG_MENUITEM_Crossing  33810
#define REPORTDIALOG_POPUP_ListBox      33630
#define REPORTDIALOG_ITEM_Run           34118
#define REPORTDIALOG_ITEM_Generate      34119
#define REPORTDIALOG_ITEM_Command       36390   /* the batch page's command field */
#define REPORTDIALOG_ITEM_CommandBrowse 34117

/* Dialog attribute bits the create message sets. */
#define REPORTDIALOG_ATTRIBUTES 0x18248

/* The dialog's resources (the dialog and its list box's pop-up menu). */
extern const MdlResourceEntry* const reportDialog_resources;
extern const int                     reportDialog_resourceCount;

struct MSDialog;
struct RawItemHdr;
struct StringList;
struct DialogMessage;
struct DialogItemMessage;
struct FileDropInfo;
struct QXLIB_SYMBOLOGYFEATURE;

/* The open report dialog, its design-file list box and that list box's string list (each
   out may be null). QX_ERROR when the dialog, the list box or its list is missing. */
int reportDialog_getItems(MSDialog** dialog, RawItemHdr** listBox, StringList** list);

/* The column types of user report columns, in either direction:
     0 "BIT" 6 "Pass/Fail", 1 "INTEGER" 4 "Whole Number", 2 "REAL" 2 "Real Number",
     3 and any other "VARCHAR(255)" 1 "Text"; "DOUBLE" reads as 4 "Double precision number".
   Each out may be null; the texts are constants.
   getUserColumnType: 0 without setting anything for another SQL text, QX_ERROR for null. */
int reportDialog_getSQLColumnType(int* outSqlType, const char** outSqlText, const char** outUserText,
                                  int userType);
int reportDialog_getUserColumnType(int* outUserType, const char** outUserText, const char* sqlText);

/* The report job's table list becomes the comma list loaded (null: none). QX_ERROR, the
   job naming no tables and the user told, for a list longer than the job keeps. */
int reportDialog_setJobTables(const char* loaded);
/* After the loaded tables changed: with copyTables the report's table list becomes the
   loaded list (reportDialog_setJobTables, whose status is returned; else 0); the tables
   display text becomes the loaded list cut at a ',' to 90 characters; the open dialog is
   synchronised. */
int reportDialog_initialise(bool copyTables);

/* Lays the dialog out for a size in pixels. QX_ERROR for a null dialog. */
int reportDialog_resize(MSDialog* dialog, int width, int height);

/* Refreshes the open dialog: the pages' items, labels and run button, the branding
   toggle and the menu marks. QX_ERROR when the dialog is not open. */
int reportDialog_update();
/* Opens the symbology dialog over the record (level, colour, weight and line style offered);
   after OK the record takes what was set. 0 after OK; QX_ERROR for a null record or a cancel. */
struct QXLIB_SYMBOLOGYDIALOG;
int reportDialog_setSymbology(QXLIB_SYMBOLOGYDIALOG* feature);

/* The display text of the loaded tables (at most 255 characters). */
const char* reportDialog_getTablesText();

/* The hooks, and the drag-and-drop handler registered while the dialog is open. */
void reportHooks_dialog(DialogMessage* message);
void reportHooks_listBox(DialogItemMessage* message);
void reportHooks_fileDragAndDrop(FileDropInfo* drop);


#include "DgnPlatform.h"
/* reportHooks_initModelStringList and the design-file list */
#include "reportFile.h"
/* the report options dialog */
#include "reportOpts.h"
