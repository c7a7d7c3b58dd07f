/* Dialog services many features share: file browsers with fixed filters, the modal
   pickers of ranges and levels, level-range texts, list-box helpers and the About hooks. */
#pragma once
#include "DgnPlatform.h"
#include "dialogResources.h"
#include "mdlDialog.h"

/* a list box without one given, and the focus help of the editor */
#define DIALOG_DEFAULT_LISTBOX 36806
#define DIALOG_FOCUSHELP_ITEM  40405

#define HOOKID_AboutDialog  0xa068
#define HOOKID_AboutPicture 0xa067
#define HOOKID_TrackFocus   0xa07c

/* ---- file browsers: 0 with the chosen path in out (MAXFILELENGTH), QX_ERROR on cancel or
   without a buffer; out is left unchanged then ---- */

/* The caller's title, filter list ("*.x,Label [*.x],..."), default pattern, dialog id and flags. */
int dialog_browseForAnyFile(MSWChar* out, const MSWChar* title, const MSWChar* filterList,
                            const MSWChar* defaultFilter, Int32 dialogId, int flags);
/* Cell libraries: starts at out's expanded current value, else in MS_CELL; with attachName
   the chosen file becomes the library's attach name. */
int dialog_browseForCellLibrary(MSWChar* out, bool attachName);
/* Design files: starts at out's current value, else in folder (may be null); with shortName
   a chosen file that is found by its name alone in folder is returned as that name. */
int dialog_browseForDGNFile(MSWChar* out, const MSWChar* folder, bool shortName);
/* Comma separated or plain text files, with the caller's title, dialog id and flags. */
int dialog_browseForTextOrCSVFile(MSWChar* out, const MSWChar* title, Int32 dialogId, int flags);

/* ---- modal pickers: 0 on OK with the value copied back, QX_ERROR otherwise (the caller's
   value unchanged) ---- */

/* ranges: in at most 511 characters, out at most size - 1 (size counts the terminator) */
int dialog_getColourRanges(char* ranges, size_t size, int mode);
int dialog_getWeightRanges(char* ranges, size_t size, int mode);
int dialog_getStyleRanges(char* ranges, size_t size, int mode);
/* levels: 512 characters in and out */
int dialog_getLevelMap(MSWChar* levels, int mode);
/* Level names of the model (a growing ','-list, may be null on the way in); options: the
   names form and three flags of the level list. A text of level numbers is first turned into
   names, by codes when the model has levels of those codes, else by ids. selected and total
   (may be null) receive the chosen and listed levels. */
int dialog_getLevelNames(MSWChar** levels, DgnModelRefP model, const UInt8 options[4], int* selected, int* total);
/* Feature tables (a growing ','-list, may be null on the way in) of a database (storeKind
   0, attached first unless active; a failed attach returns its status) or of a discipline
   folder (storeKind 1); any other kind is QX_ERROR. */
int dialog_browseForFeatureTables(MSWChar** tables, const MSWChar* store, int storeKind, const MSWChar* discipline,
                                  const MSWChar* title);

/* The cell selector's exchange (dialog 49). */
struct DIALOG_CELLSELECTION
{
    MSWChar*       cellName;            /* in and out, 512 characters */
    MSWChar*       library;             /* in and out, 256 characters */
    bool           allowAnyLibrary, allowAnyCell;
    bool           allowXScale, allowYScale, allowZScale;
    int            drawingScaleMode;    /* 0 true scale on, 1 off, else trueScale as given */
    bool           trueScale;           /* in and out */
    bool           applyDrawingScale;   /* out */
    DPoint3d*      scale;               /* in and out; null: 1, 1, 1 and nothing back */
};
int dialog_getCellFromSelector(DIALOG_CELLSELECTION* selection);

/* ---- small helpers ---- */

/* Always false: the current standard is treated as writable. */
bool dialog_checkIfReadOnly();
/* Puts the text into a multi-line text item (the focus help 40405 for the second) and
   redraws it; QX_ERROR without the dialog, item or text. */
int  dialog_displayMLText(MSDialog* db, Int32 itemId, const MSWChar* text);
int  dialog_displayFocusMLText(MSDialog* db, const MSWChar* text);
/* True while dialog 1, 30 or 32 is open. */
bool dialog_findMainWindows();
/* The level list of the first open level dialog (33, 71, 72, 74, 59003), or null. */
RawItemHdr* dialog_getListBoxFromLevelList();
/* A level range text of the model in out (size characters): mode 0 the levels displayed in
   the active view, 1 all levels, 2 text as given. selected (may be null) receives the
   levels the text selects, total (may be null) the levels of the model. 0; QX_ERROR for an
   unknown mode or without out or model. */
int  dialog_levelStringSetByMode(DgnModelRefP model, MSWChar* out, int mode, const MSWChar* text, size_t size,
                                 int* selected, int* total);
/* Fills the list box from the text file (separators, column widths, display texts); the
   reader's status, QX_ERROR when the file does not open. */
int  dialog_listBoxImportTextFile(const MSWChar* path, RawItemHdr* listBox, const MSWChar* separators, int widths[],
                                  bool displayText);
/* "Please select a listbox row ... before continuing." with what the row is for, or none. */
void dialog_noListBoxRow(const MSWChar* what);
/* Refreshes the editor's feature list and every Drafting dialog's. 0 or the first failure. */
int  dialog_refreshAllFeatureListBoxes();
/* Fits a list box (36806 when null) to a new dialog width (dialog units) and height
   (pixels): its width, rows shown and column widths. QX_ERROR without dialog or list. */
int  dialog_resizeListBox(MSDialog* db, RawItemHdr* listBox, int width, int height);

/* The id of the dialog carrying HOOKID_TrackFocus that last had the focus; 0 for none. */
Int32 dialog_getLastFocusDialogId();
/* Forgets the dialog as the one that last had the focus (a dialog going away). */
void  dialog_forgetFocusDialog(Int32 dialogId);

/* ---- hooks ---- */
void aboutHooks_dialog(void* message);
void aboutHooks_picture(void* message);
void dialog_trackFocusHook(void* message);
