/* Test hooks of views, transients, windows and file choosers used by dialog utilities.
   Only tests and the runner call these; product code never does. */
#pragma once
#include <string>
#include <utility>
#include <vector>
#include "DgnPlatform.h"
#include "mdlDialog.h"

struct TransDescr;

namespace hostTesting {

/* What the host did to a view since the last clear. */
struct ViewRecord
{
    int      turnedOn = 0;
    int      fits = 0;
    DRange3d fitRange{};
    int      fitOptions = -1;
    int      fitModels = 0;   /* models of the last list fit, 0 for a range fit */
    DPoint3d centre{};
    int      updates = 0;
};
ViewRecord viewRecord(int view);
void       clearViewRecords();

/* A transient shown in the views, kept until the process ends or mdlTransient_free. */
TransDescr* makeTransient();
bool        transientShown(TransDescr* transient);
/* Sets made and not freed yet. */
size_t      transientCount();
std::vector<std::pair<TransDescr*, bool>> transientEraseCalls();
/* The descriptors mdlTransient_addElemDescr put into a set, in order, with the view mask
   each was added for (viewMask may be null); null past the end. */
size_t      transientElementCount(TransDescr* transient);
const MSElementDescr* transientElement(TransDescr* transient, size_t index, int* viewMask);

/* Docking: the last dock of each window (position, priority) and undocks. */
struct DockRecord
{
    MSDialog* window;
    bool      docked;     /* false: an undock */
    int       position;
    int       priority;
    Point2d   origin;     /* undock: where the window floats */
    int       width = 0;  /* dock: the width asked for, 0 none */
};
const std::vector<DockRecord>& dockRecords();
void clearDockRecords();
/* Docks the window at a position (1 left, 2 right, 3 top, 4 bottom) as the user would. */
void dockWindow(MSDialog* window, int position);
/* The cache name the product gave the window (mdlDialog_setCacheName), "" when none. */
std::wstring cacheName(MSDialog* window);
/* The answer of mdlWindow_getUIArea for the screen; null restores the default (the whole
   screen, as mdlWindow_screenSizeGet gives it). */
void setUIArea(int screen, const BSIRect* area);
/* The user types one character into a text item (or a combo box's text): backspace (8)
   takes the last character off, any other is added; then DITEM_MESSAGE_KEYSTROKE goes to
   the item's hook. The bound variable changes only when the hook stores the item. False
   with a message for a missing item. */
bool typeKey(Int32 dialogId, UInt32 itemType, Int32 itemId, wchar_t key, std::string* error = nullptr);

/* Clipped RGB drawings (mdlWindow_rgbDataDrawClipped) with the pixels drawn. */
struct PictureDrawing
{
    Int32              dialogId;
    BSIRect            rect;
    int                rowLength;
    bool               clipped;
    BSIRect            clip;
    std::vector<UInt8> pixels;   /* rows of rowLength: all red, then green, then blue */
};
const std::vector<PictureDrawing>& pictureDrawings();
void clearPictureDrawings();

/* Filled rectangles (mdlWindow_rectFill) with their colour (WINDOW_COLOR_BACKGROUND: the
   window's background). */
struct RectFill
{
    Int32   dialogId;
    BSIRect rect;
    int     colour;
};
const std::vector<RectFill>& rectFills();
/* Shapes drawn into windows, in order: lines (mdlWindow_lineDraw: the points), circles
   (centre as points[0] and radius), frames (mdlWindow_rectDraw), filled rectangles
   (mdlWindow_rectFill) and texts with the extent they cover; colour is the palette index
   (WINDOW_COLOR_BACKGROUND: the window's background). */
struct WindowShape
{
    enum Kind { Line, Circle, Frame, Fill, Text } kind;
    Int32                dialogId;
    int                  colour;
    int                  weight;
    std::vector<Point2d> points;
    int                  radius = 0;
    BSIRect              rect{};     /* frame, fill, and a text's extent */
    std::wstring         text;
};
const std::vector<WindowShape>& windowShapes();
void clearWindowShapes();
/* Balloons shown (mdlWindow_balloonShow). */
struct BalloonRecord
{
    Int32        dialogId;
    Point2d      pt;
    std::wstring text;
};
const std::vector<BalloonRecord>& balloons();
/* forgets both records */
void clearBalloonsAndFills();

/* The mouse rests on an item: DITEM_MESSAGE_BALLOON at pt (the item's pixels) with the
   time; a list box gets the row under the mouse (its top row plus pt.y over the row
   height) and column 0, -1 past the last row. False with a message for a missing item. */
bool requestBalloon(Int32 dialogId, UInt32 itemType, Int32 itemId, Point2d pt, UInt32 time,
                    std::string* error = nullptr);
/* A single click released on any item (DITEM_MESSAGE_BUTTON); false with a message for a
   missing item. */
bool clickItem(Int32 dialogId, UInt32 itemType, Int32 itemId, std::string* error = nullptr);

/* What a user sees of a menu and a push button: whether the pull-down menu, or its item
   at the index, can be chosen (false for a missing one; an item of a disabled menu counts
   as disabled), and whether the push button is the default (false for another item). */
bool menuIsEnabled(MenuRef* menu);
/* A menu bar's pull-downs in bar order (cascades false) or its cascading sub-menus (true),
   and a menu's id and label. */
std::vector<MenuRef*> menuBarMenus(RawItemHdr* menuBar, bool cascades);
Int32        menuId(MenuRef* menu);
std::wstring menuLabel(MenuRef* menu);
/* mdlDialog_itemListLoadItem refuses every load after this many more (-1: none refused). */
void failItemLoads(int afterLoads);
/* The user expands a row of a tree item (its displayed row): the tree's hook hears
   DITEM_MESSAGE_BEFOREPOPUP with the row and node first, then the node opens. False with a
   message for a missing dialog, item or row. */
bool expandTreeRow(Int32 dialogId, Int32 itemId, int row, std::string* error = nullptr);
/* The height mdlDialog_fontGetHeight gives for every dialog; 0 restores the host's own. */
void setDialogFontHeight(int height);
bool menuItemIsEnabled(MenuRef* menu, int itemIndex);
bool pushButtonIsDefault(RawItemHdr* rawItem);

/* The user releases the right button (RESET_BUTTON) at pt (dialog coordinates) over the
   dialog: DIALOG_MESSAGE_BUTTON goes to its hook. False with a message for a closed dialog. */
bool releaseRightButton(Int32 dialogId, Point2d pt, std::string* error = nullptr);
/* The pop-up menu open now (0: none) and the user's choice of its item by search id: the
   menu closes and the item's command number is queued. False with a message when no
   pop-up is open or it has no such item. */
Int32 openPopupMenu();
bool  choosePopupMenuItem(Int32 searchId, std::string* error = nullptr);
/* The user drops files and folders on the host: the handlers run newest first; true when
   one took the drop. */
bool dropFiles(const std::vector<std::wstring>& paths);

/* The user drags the selected rows of a list box onto an item and lets go before the row
   dropIndex (-1: past the last row): DITEM_MESSAGE_DRAG starts at the list, the target
   hears DITEM_MESSAGE_DROP over it and, when it accepts, the drop; the drag ends at the
   list. True when the target took the drop; false with a message for a missing item or a
   drag the list refused. */
bool dragListRows(Int32 dialogId, Int32 listId, Int32 targetDialogId, UInt32 targetType, Int32 targetId,
                  int dropIndex, std::string* error = nullptr);
/* Another program's data object dropped on an item before the row dropIndex; true when
   the item accepted it. */
bool dropDataObject(Int32 dialogId, UInt32 itemType, Int32 itemId, struct MSDataObject* dataObject, int dropIndex,
                    std::string* error = nullptr);

/* View windows in the window walk (ids -1000 - view), closed together; and the front window. */
MSWindow* openViewWindow(int view);
void      closeViewWindows();
MSWindow* frontWindow();
/* The balloon text an item was given (mdlDialog_rItemBalloonTextSet); empty when none. */
std::wstring itemBalloonText(MSDialog* db, UInt32 itemType, Int32 itemId);

/* Whether an entry of an option button may be chosen (false for another item or entry). */
bool optionEntryEnabled(RawItemHdr* rawItem, int index);
/* The maximum a text or spin box was given (mdlDialog_textSetInfo); empty when none. */
std::wstring textMaximum(RawItemHdr* rawItem);

} // namespace hostTesting
