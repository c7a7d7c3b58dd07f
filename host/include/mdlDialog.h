/* The host's message boxes. */
#pragma once
#include "mdlTypes.h"

/* Actions a message box returns. */
#define ACTIONBUTTON_OK     3
#define ACTIONBUTTON_CANCEL 4
#define ACTIONBUTTON_YES    6
#define ACTIONBUTTON_NO     7

/* Icons. */
#define MSGBOX_ICON_INFORMATION 1
#define MSGBOX_ICON_QUESTION    2
#define MSGBOX_ICON_WARNING     3
#define MSGBOX_ICON_CRITICAL    4

/* Message-box dialog ids and their buttons. */
#define MSGBOX_OK_97            (-97)    /* OK */
#define MSGBOX_OKCANCEL_100     (-100)   /* OK, Cancel */
#define MSGBOX_OKCANCEL_112     (-112)   /* OK, Cancel */
#define MSGBOX_YESNOCANCEL_113  (-113)   /* Yes, No, Cancel */
#define MSGBOX_OK_119           (-119)   /* OK */
#define MSGBOX_OK_120           (-120)   /* OK */
#define MSGBOX_YESNO_121        (-121)   /* Yes, No */
#define MSGBOX_OKCANCEL_13      (-13)    /* OK, Cancel */

/* Shows a message box and returns the action of the button pressed. */
int mdlDialog_openMessageBox(int dialogId, const MSWChar* text, int icon);

/* Titled boxes with a toggle and, for -1302, radio choices. */
#define MSGBOX_OKCANCEL_TOGGLE_1301 (-1301)   /* OK ("Yes"), Cancel ("No"), a toggle */
#define MSGBOX_RADIO_TOGGLE_1302    (-1302)   /* OK, Cancel, radio choices, a toggle */
#define MSGBOX_OKCANCEL_TOGGLE_1304 (-1304)   /* OK, Cancel, a toggle */
/* Shows a titled box; choices (null-terminated texts, or null) pick one into *choice,
   which holds the preset; toggleLabel (or null) shows a toggle whose state is in *toggle
   before and after. Returns the action of the button pressed. */
int mdlDialog_openChoiceBox(int dialogId, const MSWChar* title, const MSWChar* text, const MSWChar* const* choices,
                            int* choice, const MSWChar* toggleLabel, bool* toggle, int icon);

/* ==== The dialog manager (headless) ================================================= */
#include "mdlResource.h"

struct MSDialog;
struct TreeNode;
typedef MSDialog MSWindow;
struct ListModel;
struct TreeModel;
struct StringList;
struct RawItemHdr;

/* Item types. */
#define RTYPE_Text          QM_FOURCC('d', 'T', 'x', 't')
#define RTYPE_MLText        QM_FOURCC('m', 'T', 'x', 't')
#define RTYPE_ToggleButton  QM_FOURCC('t', 'B', 't', 'n')
#define RTYPE_RadioButton   QM_FOURCC('r', 'B', 't', 'n')
#define RTYPE_PushButton    QM_FOURCC('p', 'B', 't', 'n')
#define RTYPE_ListBox       QM_FOURCC('l', 'B', 'o', 'x')
#define RTYPE_ComboBox      QM_FOURCC('c', 'm', 'b', 'x')
#define RTYPE_OptionButton  QM_FOURCC('o', 'B', 't', 'n')
#define RTYPE_Label         QM_FOURCC('l', 'a', 'b', 'l')
#define RTYPE_ScrollBar     QM_FOURCC('s', 'B', 'a', 'r')
#define RTYPE_Tree          QM_FOURCC('T', 'r', 'e', 'e')
#define RTYPE_Separator     QM_FOURCC('s', 'e', 'p', 'r')
#define RTYPE_Generic       QM_FOURCC('g', 'n', 'r', 'c')
#define RTYPE_GroupBox      QM_FOURCC('g', 'B', 'o', 'x')
#define RTYPE_TabPageList   QM_FOURCC('t', 'b', 'P', 'L')
#define RTYPE_TabPage       QM_FOURCC('t', 'b', 'P', 'g')
#define RTYPE_MenuBar       QM_FOURCC('m', 'B', 'a', 'r')
#define RTYPE_PulldownMenu  QM_FOURCC('p', 'd', 'M', 'I')
/* a row of buttons of which one is down: its state is the index of that button */
#define RTYPE_ButtonGroup   QM_FOURCC('b', 'G', 'r', 'p')

/* Host dialogs. */
#define DIALOGID_ToolSettings (-79)
#define DIALOGID_StatusBar    (-400)
#define DIALOGID_CommandWindow (-2)   /* open once its menu bar is asked for */

struct Sextent { Int16 x, y, width, height; };
struct Point2d { int x, y; };
struct BSIRect { Point2d origin, corner; };

/* An item of a dialog resource. */
struct DialogItemRsc
{
    UInt32         type;
    Int32          id;
    Sextent        extent;
    const MSWChar* label;
    const char*    accessStr;   /* C expression of the bound variable, or null */
    long           hookId;      /* 0: none */
    UInt32         attributes;
    Int32          onValue;     /* radio buttons: the value meaning "on"; tab-page lists: first page id */
    const MSWChar* const* options;   /* option buttons and combo boxes: texts; null-terminated */
    Int32          parentId;    /* items of a tab page: the page's id; 0 otherwise */
};
struct DialogBoxRsc
{
    Int32               id;
    const MSWChar*      title;
    long                hookId;
    UInt32              attributes;
    Sextent             extent;
    const DialogItemRsc* items;
    int                 numItems;
};

/* Value descriptor formats. */
#define FMT_SHORT      2
#define FMT_LONG       3
#define FMT_DOUBLE     4
#define FMT_CHAR       5
#define FMT_USHORT     10
#define FMT_ULONG      11
#define FMT_DOUBLE8    16
#define FMT_INT64SLOT  17
#define FMT_POINTER    18
#define FMT_WSTRING    19
#define FMT_UINT64     20
struct MSValueDescr
{
    Int32 formatType;
    union
    {
        Int16          sVal;
        Int32          lVal;
        double         dVal;
        UInt8          cVal;
        UInt16         usVal;
        UInt32         ulVal;
        Int64          i64Val;
        UInt64         u64Val;
        void*          pVal;
        const MSWChar* wStr;
    } value;
    void* GetVoidPtr() const { return value.pVal; }
    void  SetVoidPtr(void* p) { formatType = FMT_POINTER; value.pVal = p; }
};
typedef MSValueDescr ValueDescr;

/* An item of an open dialog. attributes bit 6 (0x40) is set while the item has the focus. */
struct DialogItem
{
    UInt32      type;
    Int32       id;
    int         itemIndex;
    Sextent     extent;
    BSIRect     rect;
    UInt32      attributes;
    RawItemHdr* rawItemP;
};
/* The host's per-item record that item functions take. */
struct RawItemHdr
{
    MSDialog*      ownerDialogP;
    DialogItem*    itemP;
    const char*    accessStr;
    const MSWChar* labelP;
    void*          userDataP;
};

/* Dialog messages. */
enum
{
    DIALOG_MESSAGE_CREATE = 0, DIALOG_MESSAGE_INIT = 1, DIALOG_MESSAGE_DESTROY = 2, DIALOG_MESSAGE_UPDATE = 3,
    DIALOG_MESSAGE_RESIZE = 4, DIALOG_MESSAGE_CALCSIZE = 5, DIALOG_MESSAGE_FONTCHANGED = 6, DIALOG_MESSAGE_SYNCH = 7,
    DIALOG_MESSAGE_BUTTON = 8, DIALOG_MESSAGE_KEYSTROKE = 9, DIALOG_MESSAGE_FOCUSIN = 10, DIALOG_MESSAGE_FOCUSOUT = 11,
    DIALOG_MESSAGE_ITEMFOCUSIN = 12, DIALOG_MESSAGE_ITEMFOCUSOUT = 13, DIALOG_MESSAGE_CHILDDESTROYED = 14,
    DIALOG_MESSAGE_ACTIONBUTTON = 15, DIALOG_MESSAGE_USER = 16, DIALOG_MESSAGE_ANOTHEROPENED = 17,
    DIALOG_MESSAGE_ANOTHERCLOSED = 18, DIALOG_MESSAGE_STATECHANGED = 19, DIALOG_MESSAGE_HIDE = 20,
    DIALOG_MESSAGE_MINIMIZE = 21, DIALOG_MESSAGE_MAXIMIZE = 22, DIALOG_MESSAGE_ACTIVATE = 23,
    DIALOG_MESSAGE_BEFOREDESTROY = 24, DIALOG_MESSAGE_PREBUTTON = 25, DIALOG_MESSAGE_DOCKEDEXTENT = 26,
    DIALOG_MESSAGE_WINDOWMOVING = 28, DIALOG_MESSAGE_BEFOREUNDOCK = 29, DIALOG_MESSAGE_SCREENCHANGE = 30,
    DIALOG_MESSAGE_ATTACH = 31, DIALOG_MESSAGE_CREATED = 32, DIALOG_MESSAGE_MOTION = 33,
    DIALOG_MESSAGE_MOUSEWHEEL = 34, DIALOG_MESSAGE_DETACH = 35, DIALOG_MESSAGE_DROPTARGET = 36,
    DIALOG_MESSAGE_TITLECHANGED = 37, DIALOG_MESSAGE_RESTORED = 38, DIALOG_MESSAGE_DOCKINGSTATE = 39,
    DIALOG_MESSAGE_AUTOHIDESTATE = 40, DIALOG_MESSAGE_HOOKRESOLVE = 49,
};
/* Item messages. */
enum
{
    DITEM_MESSAGE_CREATE = 50, DITEM_MESSAGE_DESTROY = 51, DITEM_MESSAGE_DRAW = 52, DITEM_MESSAGE_BUTTON = 54,
    DITEM_MESSAGE_SETSTATE = 55, DITEM_MESSAGE_KEYSTROKE = 59, DITEM_MESSAGE_FOCUSIN = 60,
    DITEM_MESSAGE_FOCUSOUT = 61, DITEM_MESSAGE_GETSTATE = 66, DITEM_MESSAGE_SYNCHRONIZE = 69,
    DITEM_MESSAGE_STATECHANGED = 71, DITEM_MESSAGE_INIT = 73, DITEM_MESSAGE_BALLOON = 76,
    DITEM_MESSAGE_BEFOREPOPUP = 81,   /* a combo box's list, or a tree's row (u.treeExpand), is about to open */
};
/* A key pressed in a list box (u.keystroke: the key code, control keys 1 to 26), and a
   combo box's value set from its variable. */
enum { DITEM_MESSAGE_KEYPRESS = 58, DITEM_MESSAGE_VALUESET = 56 };
/* Button numbers and transitions. */
#define DATAPNT_BUTTON 512
#define RESET_BUTTON   515
#define BUTTONTRANS_UP      1
#define BUTTONTRANS_DOWN    2
#define BUTTONTRANS_TIMEOUT 4
#define BUTTONTRANS_MOTION  8
#define BUTTONTRANS_CLICK   16
#define BUTTONTRANS_STARTDRAG 32

struct ButtonEvent
{
    int     buttonNumber;
    int     buttonTrans;
    UInt32  qualifierMask;
    int     clicked;        /* click count */
    UInt8   noDrag;         /* non-zero: no drag report */
    Int32   dragTime;
    Point2d pt;
};

struct DialogMessage
{
    int       messageType;
    MSDialog* db;
    Int32     dialogId;
    void*     userDataP;
    bool      msgUnderstood;
    union
    {
        /* interests: the messages the hook asks for beyond the usual ones (DIALOG_INTEREST_*) */
        struct { bool createFailed; UInt32 interests; } create;
        struct { int actionType; } actionButton;           /* ACTIONBUTTON: the action that closes */
        /* BEFOREDESTROY: set when the user closes the window, clear when a program does */
        struct { bool byUser; bool cancel; } beforeDestroy;   /* cancel: the hook keeps the dialog open */
        struct { int whichCorners; BSIRect oldContent, newContent; UInt8 forceCompleteRedraw; } resize;
        /* WINDOWMOVING: the size (pixels) the user drags to; a hook that adjusts it sets
           handled and the host takes the size back */
        struct { int whichCorners; int newWidth, newHeight; bool handled; } windowMoving;
        struct { int dockPosition; int extentFlag; int dockExtentX, dockExtentY; } dockedExtent;
        struct { int wheelDelta; int scrollIncrement; } mouseWheel;
        struct { int state; } dockingState;
        struct { int state; } autoHideState;
        struct { int type; void* dataP; } user;
        ButtonEvent preButton;
        /* BUTTON: a mouse button over the dialog (pt in dialog coordinates) */
        ButtonEvent button;
        struct { int keystroke; } keystroke;
    } u;
};

struct DialogItemMessage
{
    int         messageType;
    MSDialog*   db;
    Int32       dialogId;
    DialogItem* dialogItemP;
    int         itemIndex;
    bool        msgUnderstood;
    union
    {
        struct { bool createFailed; } create;
        struct { bool initFailed; } init;
        struct { int reallyChanged; } stateChanged;
        ButtonEvent button;
        /* a sash released: the button event and its top (dialog units) before and after the drag */
        struct { ButtonEvent event; int start, end; } sash;
        struct { int keystroke; } keystroke;
        struct { bool hookHandled; MSValueDescr value; } value;
        /* the mouse in the item's pixels, the message time (ticks), and for a list box the
           row and column under the mouse (-1: none) */
        struct { Point2d pt; UInt32 time; int row, col; } balloon;
        /* a tree row the user expands: its displayed row and node, before it opens */
        struct { int row; TreeNode* node; } treeExpand;
        /* DITEM_MESSAGE_DRAG and DITEM_MESSAGE_DROP (mdlDataObject.h) */
        struct { int phase; struct MSDataObject* dataObject; UInt32 effects; } drag;
        struct { int phase; struct MSDataObject* dataObject; int dropIndex; bool accepted; UInt32 effect; } drop;
    } u;
};

/* Queues a command number with its text for the task (null: the current application);
   it runs after the current command, first in first out. CMD_MDL_UNLOAD unloads the task. */
StatusInt mdlDialog_cmdNumberQueue(int literal, UInt64 cmdNumber, const MSWChar* text, const MSWChar* taskId);

/* Hooks: a dialog hook takes a DialogMessage*, an item hook a DialogItemMessage*. */
typedef void (*PFDialogHook)(void* message);
struct DialogHookInfo
{
    long         hookId;
    PFDialogHook hookFunc;
};
/* Publishes hooks of the current application by id. */
StatusInt mdlDialog_hookPublish(int numHooks, const DialogHookInfo* hooks);

/* Dialogs. */
/* Opens the dialog of the current application's resources (or a host dialog), sends
   create and init; null when it has no resource or a hook refused creation. */
MSDialog*  mdlDialog_open(RscFileHandle rscFile, Int32 dialogId);
/* Runs the dialog modally: returns 0 and writes the action that closed it (3 OK, 4 Cancel,
   ...) to lastAction; MDLERR_NOTFOUND when it cannot be opened. */
StatusInt  mdlDialog_openModal(int* lastAction, RscFileHandle rscFile, Int32 dialogId);
MSDialog*  mdlDialog_find(Int32 dialogId, void* reserved);
/* Dialogs built one item at a time: mdlDialog_create makes the dialog of the resource (its
   hook hears CREATE and may refuse; the resource's own items are made) without showing
   it; mdlDialog_itemListLoadItem adds the item at index of an item-list resource of the
   dialog's application (the item hears CREATE, is synchronised and hears INIT);
   mdlWindow_show sends the dialog INIT and gives it the focus, once. Item loading:
   SUCCESS; MDLERR_NOTFOUND past the list's end or without the list; MDLERR_BADARG for a
   closed dialog; MDLERR_INSFMEMORY when the host refuses (hostTesting::failItemLoads). */
#define RTYPE_DItemList QM_FOURCC('d', 'I', 'L', 's')
struct DialogItemListRsc
{
    const DialogItemRsc* items;
    int                  numItems;
};
MSDialog*  mdlDialog_create(RscFileHandle rscFile, Int32 dialogId);
StatusInt  mdlDialog_itemListLoadItem(MSDialog* db, Int32 itemListId, int index);
StatusInt  mdlWindow_show(MSDialog* db);
/* Closes the window of a dialog: destroy messages go to the item hooks, then the dialog
   hook. A modal dialog answers its last action. */
StatusInt  mdlWindow_close(MSWindow* window, int mode);
StatusInt  mdlDialog_closeCommandQueue(MSDialog* db);
bool       mdlWindow_isValid(MSWindow* window);
Int32      mdlDialog_getDialogId(MSDialog* db);
void       mdlDialog_lastActionTypeSet(MSDialog* db, int action);
int        mdlDialog_lastActionTypeGet(MSDialog* db);
StatusInt  mdlDialog_actionButtonPress(MSDialog* db, int action);   /* sets the action and closes */
StatusInt  mdlWindow_titleSet(MSWindow* window, const MSWChar* title);
/* Lets the host lay out its docked windows again; recorded (HostEvent::AreaOrganized). */
void       mdlWindow_organizeApplicationArea();
StatusInt  mdlWindow_titleGet(MSWChar* title, int maxChars, MSWindow* window);
void*      mdlDialog_getUserDataP(MSDialog* db);
void       mdlDialog_setUserDataP(MSDialog* db, void* userData);
/* User messages of the status bar (DIALOGID_StatusBar) around a completion bar: the
   text first (a StatusBarTextMsg), then the bar shown, and hidden again. Every user
   message is recorded. */
#define STATUSBAR_MSG_TEXT     (-10603)
#define STATUSBAR_MSG_BARSHOW  (-10601)
#define STATUSBAR_MSG_BARHIDE  10601
struct StatusBarTextMsg
{
    Int32          reserved;   /* 0 */
    const MSWChar* text;
};
/* Sends a user message (DIALOG_MESSAGE_USER) to the dialog hook. */
StatusInt  mdlDialog_hookDialogSendUserMsg(MSDialog* db, int type, void* data);
/* Open dialogs in the order they opened; index from 0; null past the end. */
MSDialog*  mdlDialog_getByIndex(int index);
StatusInt  mdlWindow_extentSet(MSWindow* window, const BSIRect* extent);
StatusInt  mdlWindow_extentGet(BSIRect* extent, MSWindow* window);
/* The dialog's attribute word (from its resource until set). */
StatusInt  mdlDialog_attributesSet(MSDialog* db, UInt32 attributes);
UInt32     mdlDialog_attributesGet(MSDialog* db);

/* Items. */
DialogItem* mdlDialog_itemGetByTypeAndId(MSDialog* db, UInt32 type, Int32 id, int startIndex);
DialogItem* mdlDialog_itemGetByIndex(MSDialog* db, int index);
int         mdlDialog_itemGetCount(MSDialog* db);
StatusInt   mdlDialog_itemGetValue(int* formatType, MSValueDescr* value, MSWChar* text, MSDialog* db, int itemIndex, int maxChars);
StatusInt   mdlDialog_itemSetValue(int* changed, int formatType, const MSValueDescr* value, const MSWChar* text, MSDialog* db, int itemIndex);
StatusInt   mdlDialog_itemSetStringValue(MSDialog* db, int itemIndex, const MSWChar* text);
/* Stores the item's value into its bound variable; changed: 1 when the variable changed. */
StatusInt   mdlDialog_itemSetState(int* changed, MSDialog* db, int itemIndex);
/* Reads the item's value from its bound variable. */
StatusInt   mdlDialog_itemSynch(MSDialog* db, int itemIndex);
StatusInt   mdlDialog_itemsSynch(MSDialog* db);
StatusInt   mdlDialog_itemSetEnabledState(MSDialog* db, int itemIndex, bool enabled, bool redraw);
bool        mdlDialog_itemGetEnabledState(MSDialog* db, int itemIndex);
/* The colour an item's text is drawn in; null for the normal colour. MDLERR_BADARG without
   the item. */
struct MSColorDescr;
StatusInt   mdlDialog_itemSetTextColor(MSDialog* db, int itemIndex, const MSColorDescr* colour);
const MSColorDescr* mdlDialog_itemGetTextColor(MSDialog* db, int itemIndex);
StatusInt   mdlDialog_itemHide(MSDialog* db, int itemIndex, bool redraw);
StatusInt   mdlDialog_itemShow(MSDialog* db, int itemIndex, bool redraw);
bool        mdlDialog_itemIsVisible(MSDialog* db, int itemIndex);
StatusInt   mdlDialog_itemSetLabel(MSDialog* db, int itemIndex, const MSWChar* label);
StatusInt   mdlDialog_itemSetExtent(MSDialog* db, int itemIndex, const Sextent* extent, bool redraw);
StatusInt   mdlDialog_itemDrawEx(MSDialog* db, int itemIndex, int mode);
StatusInt   mdlDialog_focusItemIndexSet(MSDialog* db, int itemIndex, bool flag);
int         mdlDialog_focusItemIndexGet(MSDialog* db);
StatusInt   mdlDialog_rItemBalloonTextSet(RawItemHdr* rawItem, const MSWChar* text, bool disabledOnly);
/* Push buttons: the command number queued when pressed, and the icon. */
StatusInt   mdlDialog_pushButtonSetInfo(RawItemHdr* rawItem, UInt64 cmdNumber, int cmdSource, bool redraw);
StatusInt   mdlDialog_pushButtonSetIcon(RawItemHdr* rawItem, UInt32 iconType, Int32 iconId, MdlDescP owner, bool redraw);
StatusInt   mdlDialog_pushButtonSetDefault(RawItemHdr* rawItem, bool isDefault);
/* Presses a push button as a click does: its hook hears BUTTON, its command number is
   queued, an action button closes the dialog. MDLERR_BADARG for another item. */
StatusInt   mdlDialog_pushButtonPress(MSDialog* db, int itemIndex);
/* Option buttons. */
StatusInt   mdlDialog_optionButtonSetEnabled(RawItemHdr* rawItem, int index, bool enabled);
/* Entries made at run time: a label and a value each (a resource's entries have their
   index as value); the item's state is the position of the entry shown. Insert at index
   (-1 or past the end: at the end); deleting all shows position 0. MDLERR_BADARG for an
   item that is no option button, a null label or a position it lacks. */
StatusInt   mdlDialog_optionButtonInsertItem(RawItemHdr* rawItem, const MSWChar* label, Int32 value, int index);
StatusInt   mdlDialog_optionButtonDeleteAllItems(RawItemHdr* rawItem);
int         mdlDialog_optionButtonGetItemCount(RawItemHdr* rawItem);
StatusInt   mdlDialog_optionButtonGetItem(RawItemHdr* rawItem, int index, const MSWChar** label, Int32* value);
/* List boxes and combo boxes show a list model or a string list; the caller keeps owning it
   (and destroys it, typically on DITEM_MESSAGE_DESTROY). */
StatusInt   mdlDialog_listBoxSetListModelP(RawItemHdr* rawItem, ListModel* model, int numColumns);
ListModel*  mdlDialog_listBoxGetListModelP(RawItemHdr* rawItem);
StatusInt   mdlDialog_listBoxSetStrListP(RawItemHdr* rawItem, StringList* list, int numColumns);
StringList* mdlDialog_listBoxGetStrListP(RawItemHdr* rawItem);
/* The columns the list box shows (members per row of a string list); 0 for another item. */
int         mdlDialog_listBoxGetNumColumns(RawItemHdr* rawItem);
StatusInt   mdlDialog_listBoxSelectCells(RawItemHdr* rawItem, int startRow, int endRow, int startCol, int endCol, bool select, bool redraw);
bool        mdlDialog_listBoxCellIsSelected(RawItemHdr* rawItem, int row, int col);
/* The next selected cell after (row, col); start with row -1. found false at the end. */
StatusInt   mdlDialog_listBoxGetNextSelection(bool* found, int* row, int* col, RawItemHdr* rawItem);
StatusInt   mdlDialog_listBoxNRowsChangedRedraw(RawItemHdr* rawItem, bool redraw);
StatusInt   mdlDialog_listBoxSetColumnTitle(RawItemHdr* rawItem, int column, const MSWChar* title);
/* The heading set for the column, or null. */
const MSWChar* mdlDialog_listBoxGetColumnTitle(RawItemHdr* rawItem, int column);
/* Column widths in dialog coordinates, kept per list box; a column past the ones shown is
   MDLERR_BADARG (get: -1); a width never set reads 0. */
StatusInt   mdlDialog_listBoxSetColumnWidth(RawItemHdr* rawItem, int column, int width);
/* The column the list box sorts its rows on (-1: none, the start); recorded only: the
   stand-in shows rows in the model's order. MDLERR_BADARG for a column it lacks. */
StatusInt   mdlDialog_listBoxSetSortColumn(RawItemHdr* rawItem, int column);
int         mdlDialog_listBoxGetSortColumn(RawItemHdr* rawItem);
int         mdlDialog_listBoxGetColumnWidth(RawItemHdr* rawItem, int column);
/* Columns of a list box showing a list model: a new column before column (-1 or past the
   last: at the end) with its width (dialog units), the most characters a cell shows, the
   host's column flags (recorded) and a title; a deleted column takes its width, flags and
   title along. MDLERR_BADARG for another item or a column the box lacks. */
StatusInt   mdlDialog_listBoxInsertColumn(RawItemHdr* rawItem, int column, int width, int maxChars, UInt32 flags,
                                          const MSWChar* title);
StatusInt   mdlDialog_listBoxDeleteColumn(RawItemHdr* rawItem, int column);
/* The flags given when the column was inserted; 0 for a column without any. */
UInt32      mdlDialog_listBoxGetColumnFlags(RawItemHdr* rawItem, int column);
/* The comparison a click on the column's title sorts the model's rows with (null: none). */
struct ListRow;
typedef int (*ListModelCompareFunc)(ListModel* model, ListRow* a, ListRow* b, bool ascending, int column);
StatusInt   mdlDialog_listBoxSetColumnSortFunction(RawItemHdr* rawItem, int column, ListModelCompareFunc compare);
ListModelCompareFunc mdlDialog_listBoxGetColumnSortFunction(RawItemHdr* rawItem, int column);
/* The cells shown: from the top row down as many rows as the item's height holds
   (HOST_LIST_ROW_HEIGHT a row), ending at the last row; every column. An empty list shows
   rows 0 to -1. */
StatusInt   mdlDialog_listBoxGetDisplayRange(int* topRow, int* bottomRow, int* leftCol, int* rightCol, RawItemHdr* rawItem);
/* Scrolls the row to the top (kept within the rows there are) and redraws. */
StatusInt   mdlDialog_listBoxSetTopRow(RawItemHdr* rawItem, int row);
/* The cell under a point of the list box (pixels from its top left corner, the top row
   first): SUCCESS with its row and column, MDLERR_NOTFOUND when no cell lies there. */
StatusInt   mdlDialog_listBoxGetCellAtPoint(int* row, int* col, RawItemHdr* rawItem, const Point2d* pt);
/* The cell the user is editing: SUCCESS with its row and column, MDLERR_NOTFOUND when none. */
StatusInt   mdlDialog_listBoxGetEditCell(int* row, int* col, RawItemHdr* rawItem);
/* Cells enabled or disabled: a list model's cells themselves, a string list's in the box. */
StatusInt   mdlDialog_listBoxEnableCells(RawItemHdr* rawItem, int startRow, int endRow, int startCol, int endCol, bool enable, bool redraw);
bool        mdlDialog_listBoxCellIsEnabled(RawItemHdr* rawItem, int row, int col);
StatusInt   mdlDialog_comboBoxSetListModelP(RawItemHdr* rawItem, ListModel* model);
ListModel*  mdlDialog_comboBoxGetListModelP(RawItemHdr* rawItem);
StatusInt   mdlDialog_comboBoxSetStrListP(RawItemHdr* rawItem, StringList* list, int numColumns);
StringList* mdlDialog_comboBoxGetStrListP(RawItemHdr* rawItem);
/* Tree items show a tree model; the caller keeps owning it. */
StatusInt   mdlDialog_treeSetTreeModelP(RawItemHdr* rawItem, TreeModel* model);
TreeModel*  mdlDialog_treeGetTreeModelP(RawItemHdr* rawItem);
/* Tab-page lists: the pages are the list's TabPage items; value = active page index. */
DialogItem* mdlDialog_tabPageListGetPageByIndex(RawItemHdr* tabPageList, int index);
int         mdlDialog_tabPageListGetPageCount(RawItemHdr* tabPageList);

/* Menus: a menu bar item holds pull-down menus of items found by search id. */
struct MenuItemRsc
{
    Int32          searchId;
    const MSWChar* label;
    UInt64         cmdNumber;   /* queued when chosen; 0: none */
};
struct PulldownMenuRsc
{
    Int32              id;
    const MSWChar*     label;
    const MenuItemRsc* items;
    int                numItems;
};
struct MenuRef;
MenuRef*  mdlDialog_menuBarFindMenu(RawItemHdr* menuBar, UInt32 menuType, Int32 menuId);
StatusInt mdlDialog_menuBarInsertMenu(RawItemHdr* menuBar, const PulldownMenuRsc* menu, int position);
StatusInt mdlDialog_menuBarDeleteMenu(RawItemHdr* menuBar, UInt32 menuType, Int32 menuId);
/* A cascading sub-menu of the bar: found by id like its pull-downs but not shown on the bar
   itself; items whose subMenuId names it open it. MDLERR_BADARG for no menu bar or an id
   the bar already holds. */
StatusInt mdlDialog_menuBarInsertSubMenu(RawItemHdr* menuBar, const PulldownMenuRsc* menu);
/* Items in the menu; 0 for null. */
int       mdlDialog_menuGetItemCount(MenuRef* menu);
/* The command window's menu bar (a host dialog of its own). */
RawItemHdr* mdlDialog_menuBarGetCmdWinMenuBar();
/* The pull-down menus shown on the bar, in their order (sub-menus that items open are not
   among them): how many, and the index-th (null out of range). */
int       mdlDialog_menuBarGetMenuCount(RawItemHdr* menuBar);
MenuRef*  mdlDialog_menuBarGetMenuByIndex(RawItemHdr* menuBar, int index);
/* A menu's id and title ("" when none); either may be null. MDLERR_BADARG for no menu. */
StatusInt mdlDialog_menuGetInfo(MenuRef* menu, Int32* menuId, const MSWChar** label);
/* The task that owns an item ("" for the host's own items); valid while the item is.
   MDLERR_BADARG for an item the menu does not have. */
StatusInt mdlDialog_textPDMItemGetTaskId(MenuRef* menu, int itemIndex, const MSWChar** taskId);
StatusInt mdlDialog_menuSetEnabled(MenuRef* menu, bool enabled);
/* Items by search id: -1 when missing. */
int       mdlDialog_menuBarFindItem(MenuRef* menu, Int32 searchId);
StatusInt mdlDialog_textPDMItemSetEnabled(MenuRef* menu, int itemIndex, bool enabled);
StatusInt mdlDialog_textPDMItemSetMark(MenuRef* menu, int itemIndex, int mark);   /* 1 none, 2 check */
int       mdlDialog_textPDMItemGetMark(MenuRef* menu, int itemIndex);
StatusInt mdlDialog_textPDMItemSetLabel(MenuRef* menu, int itemIndex, const MSWChar* label);
/* One text item inserted into a menu; absent attributes are 0 or null. A chosen item
   with a hook id calls that item hook of its task with DITEM_MESSAGE_BUTTON (the command
   window's menu bar as the item) after the selection is set; then its command number,
   when it has one, is queued. */
struct TextPDMItemInsert
{
    const MSWChar* label;           /* shown as given */
    int            mnemonic;        /* 0: none */
    Int32          searchId;
    long           hookId;
    Int32          itemArg;
    const MSWChar* commandString;
    Int32          subMenuId;       /* 0: none */
    bool           separator;
    const MSWChar* taskId;          /* the owner; null: the current application */
    UInt32         iconType;
    Int32          iconId;          /* 0: no icon */
    UInt64         cmdNumber;       /* queued when chosen; 0: none */
    Int64          value;           /* the caller's value, read back with the item */
    int            mark;            /* 0 or 1 none, 2 check */
};
/* Inserts after the item with the index (-1 or past the end: at the end). SUCCESS, or
   MDLERR_BADARG, MDLERR_NOTLOADED for an unknown task, MDLERR_INSFMEMORY when the host
   refuses (hostTesting::failMenuItemInserts). */
StatusInt mdlDialog_textPDMItemIns(MenuRef* menu, int afterIndex, const TextPDMItemInsert* item);
/* What an item holds; the texts stay valid until the menu changes. */
struct TextPDMItemInfo
{
    const MSWChar* label;
    int            mnemonic;
    Int32          searchId;
    long           hookId;
    Int32          itemArg;
    const MSWChar* commandString;   /* "" when none */
    Int32          subMenuId;
    bool           separator;
    bool           enabled;
    int            mark;
    UInt32         iconType;
    Int32          iconId;
    UInt64         cmdNumber;
    Int64          value;
};
StatusInt mdlDialog_textPDMItemGetInfo(MenuRef* menu, int itemIndex, TextPDMItemInfo* info);
/* The menu and search id of the item last chosen in the menu bar; MDLERR_NOTFOUND when
   none was. */
StatusInt mdlDialog_menuBarGetSelection(RawItemHdr* menuBar, MenuRef** menu, Int32* searchId);

/* Completion bars: updates and closes are recorded. */
MSDialog* mdlDialog_completionBarOpen(const MSWChar* text);
StatusInt mdlDialog_completionBarUpdate(MSDialog* db, const MSWChar* text, int percent);
StatusInt mdlDialog_completionBarClose(MSDialog* db);

/* File and folder choosers: answered from the script (hostTesting::pushFileAnswer). */
#define FILEOPEN_REMEMBER_FOLDER 4128
struct FileOpenParams
{
    int            openFlags;
    const MSWChar* defaultFile;
    const MSWChar* defaultFilter;   /* name pattern, "*.dgn" */
    const MSWChar* filterList;
    const MSWChar* defaultDir;
    const MSWChar* title;
    Int32          dialogId;
};
/* 0 and the chosen path (at most MAXFILELENGTH characters) written, or 1 when cancelled. */
StatusInt mdlDialog_fileOpenExt(MSWChar* fileName, const FileOpenParams* params);
StatusInt mdlDialog_fileCreateExt(MSWChar* fileName, const FileOpenParams* params);
/* A folder: 3 (OK) with the folder written, else 4. */
int       mdlDialog_folderOpen(MSWChar* folder, const MSWChar* startFolder, const MSWChar* title);
/* The same as a picker of the given dialog id. */
int       mdlDialog_folderOpenExt(MSWChar* folder, Int32 dialogId, const MSWChar* startFolder, const MSWChar* title);
/* Several files of one pattern ("*.dict") from startFolder: 3 (OK) with *files a new
   string list of their paths (the caller frees it), else 4 and *files null. */
int       mdlDialog_fileListOpen(StringList** files, Int32 dialogId, const MSWChar* title, const MSWChar* filterName,
                                 const MSWChar* pattern, const MSWChar* startFolder);

/* Geometry: the index of the visible item whose extent holds the point (dialog
   coordinates), -1 when none. */
int       mdlDialog_findItemIndex(MSDialog* db, const Point2d* point);
/* A combo box (resource or info attribute) whose bound variable is a number: the index of
   the list member shown, -1 for a text the list does not hold. */
#define COMBOATTR_INDEXISVALUE 0x00000100
/* Combo-box and text information: a null argument leaves that setting as it is. */
StatusInt mdlDialog_comboBoxSetInfo(RawItemHdr* rawItem, const UInt32* attributes, bool redraw);
StatusInt mdlDialog_comboBoxGetInfo(UInt32* attributes, RawItemHdr* rawItem);
StatusInt mdlDialog_textSetInfo(RawItemHdr* rawItem, const int* maxSize, const MSWChar* formatToDisplay,
                                const MSWChar* formatToInternal, const MSWChar* minimum, const MSWChar* maximum,
                                const bool* minimumSet, const bool* maximumSet, const UInt16* attributes,
                                const int* justification, bool redraw);
StatusInt mdlDialog_textGetInfo(int* maxSize, UInt16* attributes, int* justification, RawItemHdr* rawItem);
/* Every dialog uses one font of this height (dialog coordinates). */
#define HOST_DIALOG_FONT_HEIGHT 14
int       mdlDialog_fontGetHeight(MSDialog* db);

/* Text metrics: one fixed font; widths in pixels, HOST_PIXELS_PER_DCOORD pixels to the
   dialog coordinate (host/README.md lists the character widths). */
#define HOST_PIXELS_PER_DCOORD 2
int       mdlDialog_fontStringWidth(MSDialog* db, const MSWChar* text);
int       mdlDialog_toDCoord(MSDialog* db, int pixels);
int       mdlDialog_toPixels(MSDialog* db, int dcoord);
/* Multi-line texts wrap words at the item's width (and at line feeds): the row and column
   of a character. Rows shown set the item's height (HOST_DIALOG_FONT_HEIGHT a row). */
StatusInt mdlDialog_mlTextGetLineCoords(int* line, int* column, MSDialog* db, int itemIndex, int charIndex);
StatusInt mdlDialog_mlTextSetInfo(MSDialog* db, int itemIndex, int rowsShown);
StatusInt mdlDialog_mlTextScrollToRow(MSDialog* db, int itemIndex, int row);
int       mdlDialog_mlTextGetTopRow(MSDialog* db, int itemIndex);
/* The insertion point of a multi-line text: a character index, -1 (or past the end) the end
   of its text. The get form gives -1 for an item that is no multi-line text; a text set
   later that is shorter pulls the point back to its end. */
StatusInt mdlDialog_mlTextSetCursorPosition(MSDialog* db, int itemIndex, int charIndex);
int       mdlDialog_mlTextGetCursorPosition(MSDialog* db, int itemIndex);
/* The highlighted characters of a multi-line text, [start, end) (cut to its text; empty at
   first). MDLERR_BADARG for an item that is no multi-line text or a reversed range. */
StatusInt mdlDialog_mlTextSetSelection(MSDialog* db, int itemIndex, int start, int end);
StatusInt mdlDialog_mlTextGetSelection(int* start, int* end, MSDialog* db, int itemIndex);
/* List boxes: rows shown set the item's height (HOST_LIST_ROW_HEIGHT a row). */
#define HOST_LIST_ROW_HEIGHT 12
StatusInt mdlDialog_listBoxSetRowsShown(RawItemHdr* rawItem, int rows);
/* The list box's attribute word (selection mode, grid, title row); recorded only: the
   headless list box selects as the tests drive it. MDLERR_BADARG for another item. */
StatusInt mdlDialog_listBoxSetInfo(RawItemHdr* rawItem, UInt32 attributes);

/* Windows: bringing to the front, docking, screens. */
#define WINDOW_DOCKSTATE_FLOATING          0
#define WINDOW_DOCKSTATE_DOCKED            1
#define WINDOW_DOCKSTATE_AUTOHIDE_EXPANDED 2
#define WINDOW_DOCKSTATE_AUTOHIDE_COLLAPSED 3
StatusInt mdlWindow_toFront(MSWindow* window);
int       mdlWindow_dockStateGet(MSWindow* window);
/* A dockable window sits in a docking frame of its own (mdlWindow_getDockingParent). */
StatusInt mdlWindow_setDockable(MSWindow* window, bool dockable);
bool      mdlWindow_isDockable(MSWindow* window);
MSWindow* mdlWindow_getDockingParent(MSWindow* window);
/* The window walk: null gives the back-most open window, else the one in front of it (null
   after the front one). Views are windows but no dialog boxes. */
MSWindow* mdlWindow_getNext(MSWindow* window);
bool      mdlWindow_isView(MSWindow* window);
bool      mdlWindow_isDialogBox(MSWindow* window);
/* The window the user last turned to (the keyboard focus); null when none is open. */
MSWindow* mdlWindow_getFocus();
/* The active tool's settings: opens the Tool Settings dialog (DIALOGID_ToolSettings) and
   puts the items of the current application's item list in place of its items, the
   application owning them meanwhile. MDLERR_NOTFOUND without that list. */
StatusInt mdlDialog_toolSettingsLoad(Int32 itemListId);
/* Size in pixels of a screen (0, 1, ...). */
StatusInt mdlWindow_screenSizeGet(int* width, int* height, int screen);

/* Colours of drawing calls: MSColorDescr (mdlColor.h), its palette index or background. */
#include "mdlColor.h"

/* Drawing: nothing is drawn; every call is recorded (hostTesting::events). The icon is
   clipped to clip when given. */
StatusInt mdlWindow_iconDraw(MSWindow* window, const IconRsc* icon, const BSIRect* rect, int mode,
                             const MSColorDescr* foreground, const MSColorDescr* background, const BSIRect* clip);
/* The line colour of later outlines. */
StatusInt mdlWindow_lineStyleSet(MSWindow* window, int colourIndex);
StatusInt mdlWindow_rectDraw(MSWindow* window, const BSIRect* rect);
StatusInt mdlWindow_rectFill(MSWindow* window, const BSIRect* rect, int colour);
StatusInt mdlWindow_rgbDataDraw(MSWindow* window, const BSIRect* rect, const UInt8* rgb, int rowLength);
/* Lines, circles and texts in a window's pixels. Lines, circles and outlines take the colour
   of the last mdlWindow_lineStyleSet and the weight of the last mdlWindow_lineWeightSet (1
   until set); a text takes its own palette index. Recorded with their colour and weight
   (hostTesting::windowShapes). MDLERR_BADARG for a closed window or a missing argument. */
StatusInt mdlWindow_lineWeightSet(MSWindow* window, int weight);
/* a polyline through count points (at least 2) */
StatusInt mdlWindow_lineDraw(MSWindow* window, const Point2d* points, int count);
StatusInt mdlWindow_circleDraw(MSWindow* window, const Point2d* centre, int radius);
/* The text in the dialog font with its left end on the baseline at origin; extent (may be
   null) receives the pixels it covers: mdlDialog_fontStringWidth wide and the font's height
   (in pixels) above the baseline. */
StatusInt mdlWindow_textDraw(MSWindow* window, const MSWChar* text, const Point2d* origin, int colourIndex,
                             BSIRect* extent);
/* Shows balloon help (an empty text shows none) at a point of the window's pixels;
   recorded (hostTesting::balloons). MDLERR_BADARG for a closed window or a null point. */
StatusInt mdlWindow_balloonShow(MSWindow* window, const Point2d* pt, const MSWChar* text);

/* Synchronises every open item that shows the value of a synonym id (-6310: the active
   text slant); recorded (hostTesting::synonymsSynched). */
StatusInt mdlDialog_synonymsSynch(Int32 synonymId);

/* ==== Tab pages, docking and clipped pictures ======================================== */
/* A colour index of line styles and filled rectangles meaning the window's background. */
#define WINDOW_COLOR_BACKGROUND (-1)
/* Titles of windows are at most this many characters. */
#define WINDOW_MAX_TITLE 1024
/* The item of that type and id on the tab page (an item whose parent is the page); null
   for a null page or none. */
DialogItem* mdlDialog_tabPageItemGetByTypeAndId(DialogItem* tabPage, UInt32 type, Int32 id);

/* A dialog hook that sets this interest on DIALOG_MESSAGE_CREATE hears
   DIALOG_MESSAGE_DOCKEDEXTENT (u.dockedExtent.dockPosition) whenever its window docks. */
#define DIALOG_INTEREST_DockedExtent 0x20000
/* The name under which the host keeps the window's place and size between sessions. */
StatusInt mdlDialog_setCacheName(MSDialog* db, const MSWChar* name);
/* The area of the screen (0, 1, ...) that the host's user interface leaves to windows, in
   pixels: 1 with the area written, 0 when the host cannot tell. */
int       mdlWindow_getUIArea(BSIRect* area, int screen);
/* Text items whose resource attributes hold this show '*' for each character of their text
   wherever the host shows or records it; the bound variable keeps the text. */
#define TEXT_NOECHO 0x100

/* Dock positions: 1 left, 2 right, 3 top, 4 bottom; 0 while floating. */
int       mdlWindow_dockPositionGet(MSWindow* window);
/* Whether the window docks as a tabbed pane (left or right, beside others) rather than at
   the top or bottom; false until set. MDLERR_BADARG for a closed window. */
StatusInt mdlWindow_setTabDockable(MSWindow* window, bool tabDockable);
bool      mdlWindow_isTabDockable(MSWindow* window);
/* Floats a docked window at the origin (global pixels); MDLERR_BADARG when not docked. */
StatusInt mdlWindow_undock(MSWindow* window, const Point2d* origin);
/* Docks a dockable or floating window at the position; a higher priority sits nearer
   the edge. MDLERR_BADARG for a position outside 1..4. */
StatusInt mdlWindow_dock(MSWindow* window, int position, int priority);
/* As mdlWindow_dock, the window taking the width (pixels) it asks for when docked at the
   top or bottom; 0 keeps its own width. */
StatusInt mdlWindow_dockWithWidth(MSWindow* window, int position, int priority, int width);

/* RGB data (rows of rowLength, each all red, then green, then blue) drawn into the rectangle
   and cut to clip when given; recorded with the pixels (hostTesting::pictureDrawings). */
StatusInt mdlWindow_rgbDataDrawClipped(MSWindow* window, const BSIRect* rect, const UInt8* rgb, int rowLength,
                                       int rows, const BSIRect* clip);
/* Bytes of an image buffer of that size: format 4 (IMAGEFORMAT_RGBSeparate) three planes of
   one byte a pixel; MDLERR_BADARG for another format or a size not above zero. */
#define IMAGEFORMAT_RGBSeparate 4
StatusInt mdlImage_getBufferSize(UInt32* bytes, const Point2d* size, int format);

/* ==== Combo boxes: tree models and the current row ====================================== */
/* A combo box may show a tree model (the caller keeps owning it): its rows are the root's
   children; a list model or string list set later takes its place. */
StatusInt  mdlDialog_comboBoxSetTreeModelP(RawItemHdr* rawItem, TreeModel* model);
TreeModel* mdlDialog_comboBoxGetTreeModelP(RawItemHdr* rawItem);
/* The row of the combo's list (list model rows, tree rows, or string-list rows of its
   columns) that is current: picked by the user or set; -1 when none (a new list has none). */
int       mdlDialog_comboBoxGetIndex(RawItemHdr* rawItem);
/* Makes the row current (-1: none); the combo then shows the row's first cell (display
   text, or the row's first member). With redraw the item is drawn (DITEM_MESSAGE_DRAW).
   MDLERR_BADARG for an item that is no combo box or a row the list does not have. */
StatusInt mdlDialog_comboBoxSetIndex(RawItemHdr* rawItem, int row, bool redraw);

/* ==== Tree items: selection ============================================================= */
/* The rows of a tree item are its model's shown nodes (mdlTreeModel_getDisplayedNodeAtIndex);
   cells are selected and walked as in list boxes. Showing another model clears the
   selection. MDLERR_BADARG for an item that is no tree. */
StatusInt mdlDialog_treeSelectCells(RawItemHdr* rawItem, int startRow, int endRow, int startCol, int endCol,
                                    bool select, bool redraw);
StatusInt mdlDialog_treeGetNextSelection(bool* found, int* row, int* col, RawItemHdr* rawItem);

/* A container panel item: hosts another dialog's items (cell editors of list rows). */
#define RTYPE_ContainerPanel QM_FOURCC('c', 'P', 'n', 'l')

/* ==== Pop-up menus and dropped files ===================================================== */
/* A pop-up menu is a PulldownMenuRsc resource of this type in the application's table. */
#define RTYPE_PopupMenu QM_FOURCC('p', 'o', 'p', 'M')
/* Opens the pop-up menu of the dialog's application at pt (dialog coordinates); it stays
   open until an item is chosen or another pop-up opens, and choosing an item queues its
   command number. Recorded (HostEvent::PopupMenu). MDLERR_BADARG for a closed dialog,
   MDLERR_NOTFOUND when the application has no such menu. */
StatusInt mdlDialog_popupMenuOpen(MSDialog* db, Int32 menuId, const Point2d* pt);

/* Files and folders dropped on the host's windows: handlers are called newest first; a
   handler that takes the drop sets handled, which the later ones see. */
struct FileDropInfo
{
    int                   numFiles;
    const MSWChar* const* files;   /* full paths */
    bool                  handled;
};
typedef void (*FileDropFunc)(FileDropInfo* drop);
/* Adds a handler of the current application (again: nothing); it goes when the
   application unloads. MDLERR_BADARG for null. */
StatusInt mdlDialog_fileDropHandlerAdd(FileDropFunc handler);
/* MDLERR_NOTFOUND when the handler was not added. */
StatusInt mdlDialog_fileDropHandlerRemove(FileDropFunc handler);

/* ==== Spin boxes ========================================================================= */
/* A number with up and down arrows: its value is read and written as a text item's. */
#define RTYPE_SpinBox QM_FOURCC('s', 'p', 'i', 'n')
/* Its limits and step (null: kept); the maximum is unset until one is given.
   MDLERR_BADARG for an item that is not a spin box. */
StatusInt mdlDialog_spinBoxSetInfo(RawItemHdr* rawItem, const double* minimum, const double* maximum,
                                   const double* increment, bool redraw);
/* maximumSet may be null; MDLERR_BADARG for an item that is not a spin box. */
StatusInt mdlDialog_spinBoxGetInfo(double* minimum, double* maximum, double* increment, bool* maximumSet,
                                   RawItemHdr* rawItem);
