/* The discipline manager's dialogs: Manage Disciplines (58), the modal Discipline Settings
   (59) and the modal new-discipline dialog (98), the state they share in
   gSettings.dialog.disciplines, the helpers that rebuild and enable them, and their hooks.
   Statuses 0 or QX_ERROR. */
#pragma once
#include "qxTypes.h"

struct MSDialog;
struct RawItemHdr;
struct MdlResourceEntry;

#define DISCIPLINEDIALOG_ID_Manager  58
#define DISCIPLINEDIALOG_ID_Settings 59
#define DISCIPLINEDIALOG_ID_New      98

/* hooks */
#define DISCIPLINEDIALOG_HOOK_Generic  0xa058
#define DISCIPLINEDIALOG_HOOK_ListBox  0xa059
#define DISCIPLINEDIALOG_HOOK_NewCombo 0xa12b
#define DISCIPLINEDIALOG_HOOK_Settings 0xa12c

/* the manager's items */
#define DISCIPLINEDIALOG_ITEM_List        36811
#define DISCIPLINEDIALOG_ITEM_New         34486
#define DISCIPLINEDIALOG_ITEM_Delete      34487
#define DISCIPLINEDIALOG_ITEM_Rename      34489
#define DISCIPLINEDIALOG_ITEM_Settings    34496
#define DISCIPLINEDIALOG_ITEM_MenuBar     33410
#define DISCIPLINEDIALOG_MENU_Options     33598
#define DISCIPLINEDIALOG_MENU_CreateCfg   33808

/* the settings dialog's items */
#define DISCIPLINEDIALOG_ITEM_OK          34454
#define DISCIPLINEDIALOG_ITEM_Cancel      34455
#define DISCIPLINEDIALOG_ITEM_ExploreDsn  34456
#define DISCIPLINEDIALOG_ITEM_DataSources 34137
#define DISCIPLINEDIALOG_ITEM_ExploreDir  34457
#define DISCIPLINEDIALOG_ITEM_Database    40155
#define DISCIPLINEDIALOG_ITEM_Native      40156
#define DISCIPLINEDIALOG_ITEM_ReadOnly    40157
#define DISCIPLINEDIALOG_ITEM_ModeTables  40169
#define DISCIPLINEDIALOG_ITEM_ModeReports 40170
#define DISCIPLINEDIALOG_ITEM_Name        36363
#define DISCIPLINEDIALOG_ITEM_BorderFile  36366
#define DISCIPLINEDIALOG_ITEM_BorderModel 38038
#define DISCIPLINEDIALOG_ITEM_MasterUnit  38041
#define DISCIPLINEDIALOG_ITEM_SubUnit     38042
#define DISCIPLINEDIALOG_ITEM_Scale       38654
#define DISCIPLINEDIALOG_ITEM_Borders     36812   /* to 36814 */
#define DISCIPLINEDIALOG_ITEM_Help        40405
#define DISCIPLINEDIALOG_ITEM_EditCfgText 34083
#define DISCIPLINEDIALOG_ITEM_EditCfgPref 34193

/* the new-discipline dialog's items (the name is 36363 as above) */
#define DISCIPLINEDIALOG_ITEM_CopyFrom    38130
#define DISCIPLINEDIALOG_DEFAULT_CONFIG   L"<Default Configuration>"
#define DISCIPLINEDIALOG_ICON_Default     39160

extern const MdlResourceEntry disciplineDialog_resources[];
extern const int              disciplineDialog_resourceCount;

/* The open Manage Disciplines (58) or Discipline Settings (59) dialog, or null. */
MSDialog* disciplineDialog_getManagerDialogP();
MSDialog* disciplineDialog_getDialogP();

/* Fills the manager state for mode 1 (reporting: the report disciplines folder, the
   reporting discipline, the report File DSN path, no settings) or any other value (feature
   tables: the disciplines folder, the login's discipline, the File DSN path). */
void disciplineDialog_initManager(int mode);

/* Rebuilds the list box's model with disciplines_buildListModel (folder, lockedList,
   activeName in and out, activeType out may be null, noDisciplineName, fileDsnPath), keeps
   the selected row and column (row 0 when the old row is past the end) and scrolls to it.
   QX_ERROR for a null item, a list box without model, or the build's failure (the list
   box then keeps its old model). */
int disciplineDialog_rebuildListModel(RawItemHdr* listBox, const wchar_t* folder, const wchar_t* lockedList,
                                      char* activeName, int* activeType, const char* noDisciplineName,
                                      const wchar_t* fileDsnPath);

/* When the manager is open: re-reads _QUILLMARSH_FILEDSN_DIR (trimmed) into the settings
   and the state's File DSN path, rebuilds the list and updates the buttons. QX_ERROR when
   the manager or its list box is missing. */
int disciplineDialog_refreshManager();

/* The manager's menu toggle from the create-configuration prompt setting; the list box and
   the new button enabled for administrators only, delete, rename and settings only for
   administrators with a selected row. Nothing for a null dialog. */
void disciplineDialog_updateMgr(MSDialog* manager);

/* The settings dialog's OK enabled only while the edited discipline is modified; items
   synchronised. QX_ERROR for a null dialog. */
int disciplineDialog_update(MSDialog* settings);

/* Fills the border-model combo from the edited discipline's border file: the models of a
   design file (border kind 0) or the cells of a cell library, the first taken as the model
   name. A file of no known CAD kind, a reference file of another class or a library that is
   no cell library is reported (box -119) and gives QX_ERROR; a reference file not of
   version 8 sets the model name "Default" and gives QX_ERROR. */
int disciplineDialog_updateCells(RawItemHdr* modelCombo);

/* Zeroes the edited discipline. */
void disciplineDialog_setDefaults();

/* Hooks. */
void disciplineHooks_generic(void* message);
void disciplineHooks_listBox(void* message);
void disciplineHooks_newDiscipline(void* message);
void disciplineHooks_editDialog(void* message);

/* The focus help of a settings dialog item ("Unknown dialog item." for another). */
const wchar_t* disciplineHooks_helpText(Int32 itemId);
