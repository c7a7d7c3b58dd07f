/* The message-box dialogs: every item a box may need, placed by the layout at run time. */
#include "qxDialogMsgBox.h"

// Each item macro gives a type, an id, a rectangle, a label and, in sixth place, a hook id, or
// zero where the item names none. The rectangle is x, y, width and height, as the separator shows:
// {6, 60, 400, 2} starts at y 60 and is 2 high.
#define MSG  {RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage, {12, 6, 330, 42}, nullptr, nullptr, 0, 0, 0, nullptr, 0}
#define ICON {RTYPE_Generic, QXLIB_ITEMID_MsgBoxIcon, {6, 6, 32, 32}, nullptr, nullptr, QXLIB_HOOKID_MsgBoxItems, 0, 0, nullptr, 0}
#define SEPR {RTYPE_Separator, QXLIB_ITEMID_MsgBoxSeparator, {6, 60, 400, 2}, nullptr, nullptr, 0, 0, 0, nullptr, 0}
// OK and Cancel hold a standard action in eighth place and share their hook with the icon and the
// custom buttons.
#define OK   {RTYPE_PushButton, QXLIB_ITEMID_MsgBoxOK, {18, 70, 60, 14}, L"OK", nullptr, QXLIB_HOOKID_MsgBoxItems, 0, ACTIONBUTTON_OK, nullptr, 0}
#define CANCEL {RTYPE_PushButton, QXLIB_ITEMID_MsgBoxCancel, {102, 70, 60, 14}, L"Cancel", nullptr, QXLIB_HOOKID_MsgBoxItems, 0, ACTIONBUTTON_CANCEL, nullptr, 0}
// Ids run on from the first, so TOGGLE(2) is QXLIB_ITEMID_MsgBoxToggle1 + 2, and the header must
// keep those ids consecutive. Toggles and radios all start on one rectangle, so they overlap until
// the layout moves them.
#define TOGGLE(n) {RTYPE_ToggleButton, QXLIB_ITEMID_MsgBoxToggle1 + (n), {18, 50, 300, 12}, nullptr, nullptr, 0, 0, 0, nullptr, 0}
// The index also goes in eighth place, where OK and Cancel hold their action.
#define RADIO(n) {RTYPE_RadioButton, QXLIB_ITEMID_MsgBoxRadio1 + (n), {18, 50, 300, 12}, nullptr, nullptr, 0, 0, (n), nullptr, 0}
#define BUTTON(n) {RTYPE_PushButton, QXLIB_ITEMID_MsgBoxButton1 + (n), {18, 70, 60, 14}, nullptr, nullptr, QXLIB_HOOKID_MsgBoxItems, 0, 0, nullptr, 0}
#define LIST {RTYPE_ListBox, QXLIB_ITEMID_MsgBoxListBox, {12, 50, 300, 72}, nullptr, nullptr, QXLIB_HOOKID_MsgBoxListBox, 0, 0, nullptr, 0}
// Takes a whole id because it serves the selection buttons and the QXLIB_ITEMID_MsgBoxButton1
// range alike; here those ids go to the list box hook, not the one BUTTON names. The y of 126 lies
// 4 below the list, which ends at 50 + 72 = 122.
#define LISTBUTTON(id) {RTYPE_PushButton, (id), {12, 126, 60, 14}, nullptr, nullptr, QXLIB_HOOKID_MsgBoxListBox, 0, 0, nullptr, 0}
#define FIELD {RTYPE_Text, QXLIB_ITEMID_MsgBoxTextField, {80, 50, 150, 12}, nullptr, nullptr, QXLIB_HOOKID_MsgBoxListBox, 0, 0, nullptr, 0}
// Needs a real array: a pointer would compile too, but give a wrong count.
#define COUNT(items) int(sizeof(items) / sizeof(items[0]))

static const DialogItemRsc pushButtons[] = {MSG, ICON, SEPR, BUTTON(0), BUTTON(1), BUTTON(2), BUTTON(3)};
static const DialogItemRsc pushButtonsModal[] = {MSG, ICON, SEPR, BUTTON(0), BUTTON(1), BUTTON(2), BUTTON(3), CANCEL};
static const DialogItemRsc radios[] = {MSG, ICON, RADIO(0), RADIO(1), RADIO(2), RADIO(3), TOGGLE(0), SEPR, OK, CANCEL};
// The message is written out because it is 450 wide here, against 330 in MSG.
static const DialogItemRsc text[] = {
    {RTYPE_MLText, QXLIB_ITEMID_MsgBoxMessage, {12, 6, 450, 42}, nullptr, nullptr, 0, 0, 0, nullptr, 0},
    ICON, FIELD, TOGGLE(0), SEPR, OK, CANCEL};
static const DialogItemRsc listSelect[] = {MSG, ICON, LIST, LISTBUTTON(QXLIB_ITEMID_MsgBoxSelectAll),
                                           LISTBUTTON(QXLIB_ITEMID_MsgBoxSelectNone), LISTBUTTON(QXLIB_ITEMID_MsgBoxInvert),
                                           TOGGLE(0), SEPR, OK, CANCEL};
static const DialogItemRsc yesNo[] = {MSG, ICON, TOGGLE(0), SEPR, BUTTON(0), BUTTON(1), BUTTON(2), OK, CANCEL};
static const DialogItemRsc toggles[] = {MSG, ICON, TOGGLE(0), TOGGLE(1), TOGGLE(2), TOGGLE(3), SEPR, OK, CANCEL};
static const DialogItemRsc listModify[] = {MSG, ICON, LIST, LISTBUTTON(QXLIB_ITEMID_MsgBoxSelectAll),
                                           LISTBUTTON(QXLIB_ITEMID_MsgBoxSelectNone), LISTBUTTON(QXLIB_ITEMID_MsgBoxInvert),
                                           LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1), LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1 + 1),
                                           LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1 + 2), LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1 + 3),
                                           SEPR};
// Repeats listModify and adds a toggle, OK and Cancel, so a change to the list part belongs in
// both arrays.
static const DialogItemRsc listModifyOK[] = {MSG, ICON, LIST, LISTBUTTON(QXLIB_ITEMID_MsgBoxSelectAll),
                                             LISTBUTTON(QXLIB_ITEMID_MsgBoxSelectNone), LISTBUTTON(QXLIB_ITEMID_MsgBoxInvert),
                                             LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1), LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1 + 1),
                                             LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1 + 2), LISTBUTTON(QXLIB_ITEMID_MsgBoxButton1 + 3),
                                             TOGGLE(0), SEPR, OK, CANCEL};

// The 378 by 120 size is only a start: the separator alone reaches x 406, and the layout sizes the
// dialog later. Pass the array's own name as items, since COUNT is applied to it.
#define BOX(id, items) {(id), L"", QXLIB_HOOKID_MsgBox, 0, {0, 0, 378, 120}, items, COUNT(items)}
static const DialogBoxRsc boxes[] = {
    BOX(QXLIB_DIALOGID_MsgBoxPushButtons, pushButtons),  BOX(QXLIB_DIALOGID_MsgBoxRadio, radios),
    BOX(QXLIB_DIALOGID_MsgBoxText, text),                BOX(QXLIB_DIALOGID_MsgBoxListSelect, listSelect),
    BOX(QXLIB_DIALOGID_MsgBoxYesNoCancel, yesNo),        BOX(QXLIB_DIALOGID_MsgBoxToggles, toggles),
    BOX(QXLIB_DIALOGID_MsgBoxListModify, listModify),    BOX(QXLIB_DIALOGID_MsgBoxListModifyOK, listModifyOK),
    BOX(QXLIB_DIALOGID_MsgBoxPushButtonsModal, pushButtonsModal),
};

// Reads the id from the box itself, so entry and box cannot disagree. A tenth box needs its BOX
// line and an ENTRY(9) here; the count below then follows.
#define ENTRY(n) {RTYPE_DialogBox, boxes[n].id, &boxes[n], sizeof(DialogBoxRsc)}
const MdlResourceEntry QXLIB_DIALOG_msgBoxResources[] = {ENTRY(0), ENTRY(1), ENTRY(2), ENTRY(3), ENTRY(4),
                                                          ENTRY(5), ENTRY(6), ENTRY(7), ENTRY(8)};
const int QXLIB_DIALOG_msgBoxResourceCount = COUNT(QXLIB_DIALOG_msgBoxResources);
