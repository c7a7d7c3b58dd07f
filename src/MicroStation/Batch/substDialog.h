/* The batch substitutions dialog: search-and-replace text pairs applied by batch runs. */
#pragma once
#include "DgnPlatform.h"

struct ListModel;
struct MSDialog;
struct RawItemHdr;
struct DialogMessage;
struct DialogItemMessage;

#define SUBSTDIALOG_ID               63
#define SUBSTDIALOG_ITEM_List        36816
#define SUBSTDIALOG_ITEM_Insert      34114
#define SUBSTDIALOG_ITEM_Delete      34115
#define SUBSTDIALOG_ITEM_Enabled     35384
#define SUBSTDIALOG_ITEM_CaseSens    35383
#define SUBSTDIALOG_ITEM_Search      36391
#define SUBSTDIALOG_ITEM_Replace     36392
#define SUBSTDIALOG_ITEM_Wildcards   37095
#define SUBSTDIALOG_ITEM_File        34208
#define SUBSTDIALOG_ITEM_Hints       40423
#define SUBSTDIALOG_HOOK_Dialog      0xa118
#define SUBSTDIALOG_HOOK_ListBox     0xa061
#define SUBSTDIALOG_HOOK_Items       0xa062
#define SUBSTDIALOG_COLUMNS          5
#define SUBSTDIALOG_MIN_WIDTH        300
#define SUBSTDIALOG_MIN_HEIGHT       396

/* Writes the summary of the substitutions ("One substitution defined", "%d substitutions
   defined") from the list model's rows, else the dialog's list box's, else the kept list's,
   and refreshes the Report dialog. */
void substDialog_updateRowSummary(ListModel* listModel);

/* The substitution list (5 columns: enabled, search text, replace text, wildcard type,
   case-sensitive), kept for the life of the add-in; made on first use when create is set,
   else null until then. */
ListModel* substDialog_getListModel(bool create);

/* ---- the Substitutions dialog (63) ---- */

/* The open dialog and its list box (either out may be null): QX_ERROR when the dialog is not
   open; a missing list box is QX_ERROR only when no dialog was asked for. */
int  substDialog_getItems(MSDialog** dialog, RawItemHdr** listBox);
/* The editing fields into the selected row, the items' states and the summary. */
int  substDialog_update();
/* The check before the dialog closes (mode above 0): false when an answer stops it, or for
   a null list or a mode not above 0. */
bool substDialog_checkStrings(ListModel* listModel, int mode);
/* Lays the dialog out for a width and height (dialog units); 0. */
int  substDialog_resize(MSDialog* db, int width, int height);

/* Substitutions files: a TXT extension (any case) has the commented header and ", " between
   values, any other ","; reading takes ",", so both forms load. A value holding a quote, a
   separator, '#' or an outer blank is quoted with inner quotes doubled. The file is written
   beside and renamed over the old one. QX_SUCCESS, or QX_ERROR when the file cannot be
   written or a value holds a line break (the old file then stays as it was). */
int  substDialog_saveToFile(ListModel* listModel, const MSWChar* path);
/* Appends the file's rows to the list; rows get their icons. */
int  substDialog_loadFromFile(ListModel* listModel, const MSWChar* path);

void substDialogHooks_dialog(DialogMessage* message);
void substDialogHooks_listBox(DialogItemMessage* message);
void substDialogHooks_items(DialogItemMessage* message);

void cmd_quillmarsh_batch_definesubstitutions(const MSWChar* unparsed);
void cmd_quillmarsh_batch_substitutions_editinsert(const MSWChar* unparsed);
void cmd_quillmarsh_batch_substitutions_editdelete(const MSWChar* unparsed);
void cmd_quillmarsh_batch_substitutions_fileopen(const MSWChar* unparsed);
void cmd_quillmarsh_batch_substitutions_filesaveas(const MSWChar* unparsed);
void cmd_quillmarsh_batch_substitutions_fileedit(const MSWChar* unparsed);
void cmd_quillmarsh_batch_substitutions_fileinsert(const MSWChar* unparsed);

extern const struct MdlResourceEntry* const substDialog_resources;
extern const int                            substDialog_resourceCount;
