/* Hints of the feature option dialogs: the focus help of every option item, shown in the
   multi-line text item 40430 of the dialog the item sits in, and the hints that depend on
   a value of the editor's working copy (symbologyDialog).

   A hint that is not found, or a value outside its hint table, leaves item 40430 as it
   was. Item types are the host's four-character codes (first letter most significant). */
#pragma once
#include "mdlDialog.h"
#include "qxTypes.h"

/* the hint area of the editor and its option dialogs */
#define FTEOPTSHOOK_ITEM_Hint 40430

/* item types of the option dialogs that the host's headers do not name */
#define FTEOPTSHOOK_TYPE_ColourPicker QM_FOURCC('c', 'P', 'c', 'k')
#define FTEOPTSHOOK_TYPE_LevelPicker  QM_FOURCC('l', 'P', 'c', 'k')
#define FTEOPTSHOOK_TYPE_ButtonGroup  QM_FOURCC('b', 'G', 'r', 'p')
#define FTEOPTSHOOK_TYPE_PushButtonX  QM_FOURCC('p', 'B', 't', 'X')
#define FTEOPTSHOOK_TYPE_Icon         QM_FOURCC('I', 'c', 'o', 'n')
#define FTEOPTSHOOK_TYPE_IconCmd      QM_FOURCC('i', 'C', 'm', 'd')
#define FTEOPTSHOOK_TYPE_IconCmdX     QM_FOURCC('i', 'C', 'm', 'X')

/* Shows the focus help of the item (type, id) in item 40430 of the dialog. An item type
   with no help shows the unimplemented-item line, a toggle with no help the
   undocumented-item line; other unknown items show nothing. 0; nothing for a null dialog. */
int fteOptsHook_showFocusHelp(MSDialog* dialog, UInt32 itemType, Int32 itemId);

/* The hint of a text origin mode (0, 1, 2, 4); nothing for other modes or a null dialog. */
int fteOptsHook_displayTextDraftOriginModeHint(MSDialog* dialog, int mode);
/* The hint of a text placement method (0 to 4). */
int fteOptsHook_displayTextPlaceMethodHint(MSDialog* dialog, int method);
/* The hint of a cell origin mode (0 to 4). */
int fteOptsHook_setCellDraftOriginModeHint(MSDialog* dialog, int mode);
/* The hint of a cell placement mode (0 to 5). */
int fteOptsHooks_setCellPlaceMethodHint(MSDialog* dialog, int mode);
/* The hint of the working copy's cell choice method (0 to 3). */
int fteOptsHook_displayCellChooseMethodHint(MSDialog* dialog);
/* The lead text (may be null), then the expressions allowed at the wildcard level;
   nothing when they cannot be listed. */
int fteOptsHook_setRegExHint(MSDialog* dialog, const TChar* leadText, int level);

/* Append the opening and the text of the working copy's wait command action, on-reset
   command action or wait command type to the growing string (null: nothing). The caller
   shows and frees it. 0; QX_ERROR for a null handle or a value outside the table. */
int fteOptsHook_setWaitCommandComboHint(TChar** hint);
int fteOptsHook_setResetCmdComboHint(TChar** hint);
int fteOptsHook_setWaitCommandTypeComboHint(TChar** hint);

/* The hint of text item 36718 (wait command) or 36719 (on-reset command) for the working
   copy's action: the user key-in for action 1, else the next feature. */
int fteOptsHook_showCommandTextHint(MSDialog* dialog, Int32 itemId);
