/* The feature table editor's dialog: the item states for the selection and the working
   copy, its menus, its layout, its option dialogs, committing the working copy, the
   read-only state and the ranges test of its use-ranges toggle. */
#pragma once
#include "qxFeature.h"
#include "qxTypes.h"

struct MSDialog;
struct RawItemHdr;

/* items of the editor (dialog 1) */
#define FTEDIALOG_ITEM_Insert          38810
#define FTEDIALOG_ITEM_InsertGroup     38811
#define FTEDIALOG_ITEM_Cut             38813
#define FTEDIALOG_ITEM_Delete          38831
#define FTEDIALOG_ITEM_Copy            38832
#define FTEDIALOG_ITEM_Paste           38833
#define FTEDIALOG_ITEM_Undo            38821
#define FTEDIALOG_ITEM_SelectBy        38820
#define FTEDIALOG_ITEM_SelectByStop    38852
#define FTEDIALOG_ITEM_Sort            38834
#define FTEDIALOG_ITEM_MoveButtons     42100
#define FTEDIALOG_ITEM_FilterBox       40327
#define FTEDIALOG_ITEM_FilterMode      55000
#define FTEDIALOG_ITEM_FilterText      36434
#define FTEDIALOG_ITEM_FilterClear     39966
#define FTEDIALOG_ITEM_PanelBox        40325
#define FTEDIALOG_ITEM_Description     36653
#define FTEDIALOG_ITEM_Options         38814
#define FTEDIALOG_ITEM_Type            38000
#define FTEDIALOG_ITEM_LevelCheck      35013
#define FTEDIALOG_ITEM_Level           38007
#define FTEDIALOG_ITEM_LevelNumber     36203
#define FTEDIALOG_ITEM_ColourCheck     35010
#define FTEDIALOG_ITEM_Colour          38008
#define FTEDIALOG_ITEM_StyleCheck      35012
#define FTEDIALOG_ITEM_Style           38010
#define FTEDIALOG_ITEM_WeightCheck     35011
#define FTEDIALOG_ITEM_Weight          38009
#define FTEDIALOG_ITEM_DraftBox        40326
#define FTEDIALOG_ITEM_SeparateMenu    35262
#define FTEDIALOG_ITEM_Hide            35107
#define FTEDIALOG_ITEM_HideMode        37060
#define FTEDIALOG_ITEM_Dropdown        35108
#define FTEDIALOG_ITEM_Hint            40430
/* items of the option dialogs */
#define FTEDIALOG_ITEM_KeyinText       40401
#define FTEDIALOG_ITEM_KeyinLine       38659
#define FTEDIALOG_ITEM_KeyinPlace      37055
#define FTEDIALOG_ITEM_AnnotationLock  35343
#define FTEDIALOG_ITEM_AnnotationScale 37189

/* option dialogs by feature type */
#define FTEDIALOG_OPTS_Cell          2
#define FTEDIALOG_OPTS_Text          3
#define FTEDIALOG_OPTS_Linear        4
#define FTEDIALOG_OPTS_Shape         5
#define FTEDIALOG_OPTS_Note          6
#define FTEDIALOG_OPTS_3DObject      7
#define FTEDIALOG_OPTS_LinearShapes  8
#define FTEDIALOG_OPTS_Command       9
#define FTEDIALOG_OPTS_Hatch         10
#define FTEDIALOG_OPTS_AnyElement    11
#define FTEDIALOG_OPTS_Dimension     48

/* Opens the option dialog of the working copy's type for the feature selected in the
   editor (none for a group or a Separator) and starts the host's default command. 0. */
int fteDialog_showOptions();

/* Recomputes the items of the editor, an option dialog, the change-criteria prompt or the
   multi-set dialog for the selection and the working copy; with reload the working copy is
   first refreshed from the last selected feature. */
void fteDialog_updateItems(MSDialog* dialog, bool reload);

/* Enables and marks the editor's menu entries (menu bar and pop-up menu) for the
   selection, the permission and the prompt switches. Nothing without a dialog. */
void fteDialog_updateMenuBar(MSDialog* dialog);

/* Lays the editor out for a new size in pixels. 0; nothing happens without its list. */
int fteDialog_resize(MSDialog* dialog, int width, int height);

/* Whether the editor was opened read-only (a table's lock could not be taken). With a
   value, stores it first. */
bool fteDialog_openedReadOnly(const UInt8* value);

/* Whether any range check that the feature type uses is on: level, colour, weight or
   style for every type; also the cell scale ranges for Cell; font, text width, text
   height and text style for Text; text width, text height, text style and dimension
   style for Dimension and Note. False for null. */
bool fteDialog_anyRangesOn(const QXLIB_SYMBOLOGYDIALOG* settings);

/* Empties the editor's list filter and refills its list. 0. */
int fteDialog_clearFilter();

/* Commits the working copy into the first selected feature (with the permission) and
   refreshes the lists and the editor. 0, also when nothing is selected. */
int fteDialog_saveChanges();

/* The first open option dialog of the editor, or null; tabPageId (may be null) receives
   the active page of its tab list. */
MSDialog* fteDialog_getFeatureOptions(int* tabPageId);

/* Chooses the working copy's cell (or the hatch's pattern cell) with the cell selector.
   0, the selector's error code, or QX_ERROR when editing is not allowed. */
int fteDialog_browseCell();

/* Whether the dialog is the editor. */
bool fteDialog_isFTEDBP(MSDialog* dialog);
/* The editor's tree while it has one, else its list box, else null. */
RawItemHdr* fteDialog_getTreeOrListBoxP();
/* -1 when a < b, 1 when a > b, else 0. */
int fteDialog_sortColumnByNumber(double a, double b);
/* Copies the whole settings record into the feature. 0; QX_ERROR when either is missing. */
int fteDialog_copyDialogToFeature(QXLIB_SYMBOLOGYFEATURE* feature, const QXLIB_SYMBOLOGYDIALOG* settings);
