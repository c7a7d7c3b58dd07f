/* The product's access to the host's dialog manager. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"

/* ---- file choosers ---- */
/* Opens the host's file chooser on the record and copies the chosen path (at most
   MAXFILELENGTH characters) to out. With an id and the flags 4128, the folder that the
   user preferences keep under the id becomes the default folder. 0, or 32768 when the
   user cancels or an argument is missing. */
int qxDialog_requestFileExt(WChar* out, FileOpenParams* params);
/* The same, opening on out's present text and taking the remembered folder for the
   flags 4128 whatever the id; a chosen name without extension gets the extension of the
   default name pattern when that has one without wildcards. The buffer is unchanged on
   a cancel. */
int qxDialog_requestSingleFileExt(WChar* out, FileOpenParams* params);
/* One file: filterList is comma-separated, its first item the default name pattern;
   remember keeps the folder in the user preferences under the id (flags 4128, else 16).
   0, or 32768 for a null output or a cancel. */
int qxDialog_requestSingleFile(WChar* out, const WChar* defaultFile, const WChar* filterList,
                               const WChar* title, bool remember, int id);
/* The same with a default folder. */
int qxDialog_requestSingleFileWithDir(WChar* out, const WChar* defaultFile, const WChar* filterList,
                                      const WChar* defaultDir, const WChar* title, bool remember, int id);
/* The host's folder chooser opened at the start folder: 0 with the folder copied to out when
   it ends with OK (3); 32768 otherwise (out unchanged). */
int qxDialog_requestSingleDir(WChar* out, const WChar* startFolder, const WChar* title, int unused);
/* The host's file chooser with the caller's record (defaultName, when given, as its default
   file): the host's status, the path copied on success; 0 when out is null. */
int qxDialog_fileOpenWithParams(WChar* out, const WChar* defaultName, FileOpenParams* params);

/* ---- dialogs ---- */
/* Items are named by id and the host's four-character type; most functions take the id
   first, those that say "type, id" the type first. Status: 0, 0x8000 for a null dialog,
   a null required argument or a missing item, else the host's status. */
MSDialog* qxDialog_find(Int32 dialogId);
/* The open dialog brought to the front, else newly opened (null when the host fails). */
MSDialog* qxDialog_open(Int32 dialogId);
MSDialog* qxDialog_getToolSettings();
/* Docked, or auto-hidden expanded or collapsed. */
bool      qxDialog_isNETDocked(MSDialog* db);
int       qxDialog_setNETDockable(MSWindow* window, bool dockable);
/* The window's extent in pixels; a dockable dialog sizes its docking parent. */
int       qxDialog_setSize(MSDialog* db, int width, int height);
/* Moves each side in by dx and dy (negative values grow the rectangle). */
void      qxDialog_rectInset(BSIRect* rect, int dx, int dy);
/* Writes each size that has a pointer; 0. */
int       qxDialog_getScreenSize(int* width, int* height, int screen);
void      qxDialog_syncRibbon();

/* ---- item values ---- */
/* The item's text, at most size characters (text holds size + 1): a longer one is cut, so a
   caller that needs it whole asks with room for one more and checks the length. */
int qxDialog_itemGetValueChar(TChar* text, size_t size, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemGetValueMSWChar(MSWChar* text, size_t size, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemGetValueInt(int* value, MSDialog* db, Int32 id, UInt32 type);
/* Any item's value as text (qxMisc_getStringFromValueDescr); an item without access
   string gives a "<No access string...>" text and 0x8000. */
int qxDialog_itemGetValueAsString(TChar* text, size_t size, MSDialog* db, UInt32 type, Int32 id);
int qxDialog_itemSetValueChar(const TChar* text, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSetValueMSWChar(const MSWChar* text, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSetValueTChar(const TChar* text, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSetValueAChar(const char* text, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSetValueInt(Int32 value, MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSetValueDouble(double value, MSDialog* db, Int32 id, UInt32 type);
/* Stores the item into its bound variable: 1 when the variable changed, else 0. */
int qxDialog_itemApply(MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSetState(MSDialog* db, Int32 id, UInt32 type);
int qxDialog_itemSync(MSDialog* db, Int32 id, UInt32 type);
/* Sets the item to its access string's value as a double. */
int qxDialog_spinBoxSync(RawItemHdr* item);

/* ---- item geometry and state ---- */
/* A text item (dTxt) reports x and y one larger than the host keeps. */
DialogItem* qxDialog_itemGetExtent(MSDialog* db, Int32 id, UInt32 type, Sextent* extent);
int qxDialog_itemMove(MSDialog* db, Int32 id, UInt32 type, const Int16* x, const Int16* y);
int qxDialog_itemResize(MSDialog* db, Int32 id, UInt32 type, const Int16* width, const Int16* height);
int qxDialog_itemMoveAndResize(MSDialog* db, Int32 id, UInt32 type, const Int16* x, const Int16* y,
                               const Int16* width, const Int16* height);
DialogItem* qxDialog_itemGetByCoord(MSDialog* db, const Point2d* point);
/* The n-th item (from 1) of that type and id; null when there are fewer. */
DialogItem* qxDialog_itemGetDuplicated(MSDialog* db, UInt32 type, Int32 id, int n);
int  qxDialog_itemVisible(MSDialog* db, Int32 id, UInt32 type, bool show);
int  qxDialog_itemVisibleExt(MSDialog* db, UInt32 type, Int32 id, bool show, int startIndex);
int  qxDialog_itemEnable(MSDialog* db, Int32 id, UInt32 type, bool enabled);
bool qxDialog_itemHasFocus(MSDialog* db, Int32 id, UInt32 type);
int  qxDialog_itemSetFocus(MSDialog* db, Int32 id, UInt32 type, bool flag);
int  qxDialog_itemRedraw(MSDialog* db, Int32 id, UInt32 type);
DialogItem* qxDialog_itemSetLabel(MSDialog* db, UInt32 type, Int32 id, const TChar* label);
int  qxDialog_labelRedraw(MSDialog* db, Int32 id, const TChar* label);
int  qxDialog_itemSetDisabledBalloonText(MSDialog* db, UInt32 type, Int32 id, const TChar* text);
int  qxDialog_rItemBalloonTextSet(RawItemHdr* item, const MSWChar* text, bool disabledOnly);
DialogItem* qxDialog_pushButtonSetDefault(MSDialog* db, Int32 id, bool isDefault);
int  qxDialog_pushButtonSetIcon(RawItemHdr* item, UInt32 iconType, Int32 iconId, MdlDescP owner, bool redraw);
DialogItem* qxDialog_optionSetEnabled(MSDialog* db, Int32 id, int index, bool enabled);
DialogItem* qxDialog_comboSetAttribs(MSDialog* db, Int32 id, UInt32 attributes);
DialogItem* qxDialog_textSetAttribs(MSDialog* db, Int32 id, UInt16 attributes);
/* mdlDialog_textSetInfo on the text item, its arguments after the item. */
int qxDialog_textSetInfo(MSDialog* db, Int32 id, const int* maxSize, const MSWChar* formatToDisplay,
                         const MSWChar* formatToInternal, const MSWChar* minimum, const MSWChar* maximum,
                         const bool* minimumSet, const bool* maximumSet, const UInt16* attributes,
                         const int* justification, bool redraw);

/* ---- multi-line texts (mTxt) ---- */
int qxDialog_getMLText(MSDialog* db, Int32 id, TChar* text, size_t size);
int qxDialog_getMLTextA(MSDialog* db, Int32 id, char* text, size_t size);
/* Appends the text to the growing string. */
int qxDialog_getMLTextDynamic(MSDialog* db, Int32 id, TChar** text);
/* Sets the text, then synchronises every item of the dialog. */
int qxDialog_setMLText(MSDialog* db, Int32 id, const TChar* text);
int qxDialog_setMLTextA(MSDialog* db, Int32 id, const char* text);

/* ---- menus (null bar: the command window's where allowed) ---- */
int qxDialog_menuEnable(RawItemHdr* menuBar, UInt32 menuType, Int32 menuId, bool enabled);
int qxDialog_menuPDItemEnable(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, bool enabled);
int qxDialog_setPulldownMenuMark(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, bool flag);
int qxDialog_menuPDItemSetLabel(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, const TChar* label);
int qxDialog_pulldownMenuItemEnable(RawItemHdr* menuBar, Int32 menuId, Int32 searchId, bool enabled);

/* ---- the completion bar: one for the process; open it only while none is remembered ---- */
void      qxDialog_statusOpenCompletionBar(const TChar* text);
void      qxDialog_statusUpdateCompletionBar(const TChar* text, int percent);
void      qxDialog_statusCloseCompletionBar();
MSDialog* qxDialog_statusGetCompletionBarDBSP();

/* ---- drawing ---- */
int qxDialogItem_drawIcon(MSDialog* db, const IconRsc* icon, DialogItem* item, const MSColorDescr* foreground,
                          const MSColorDescr* background, const Point2d* offset, int iconFlags);
/* Draws the image file that the configuration variable names into the rectangle; the
   caller keeps the RGB buffer and its size between calls (freed with the host heap). */
int qxDialog_drawImageInWindow(UInt8** buffer, Point2d* size, MSWindow* window, const BSIRect* rect,
                               const TChar* cfgVarName, bool border);

/* ---- host value descriptors ---- */
int   qxMisc_getStringFromValueDescr(TChar* text, size_t size, const MSValueDescr* value);
void* qxValueDescr_getVoidPtr(const MSValueDescr* value);
void  qxValueDescr_setVoidPtr(MSValueDescr* value, void* pointer);
