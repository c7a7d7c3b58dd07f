/* The product's own message boxes: the state they are filled from and their dialog
   resources. */
#pragma once
#include "qxTypes.h"
#include "mdlDialog.h"
#include "mdlListModel.h"

/* Dialogs. */
#define QXLIB_DIALOGID_MsgBoxPushButtons      59000
#define QXLIB_DIALOGID_MsgBoxRadio            59001
#define QXLIB_DIALOGID_MsgBoxText             59002
#define QXLIB_DIALOGID_MsgBoxListSelect       59003
#define QXLIB_DIALOGID_MsgBoxYesNoCancel      59004
#define QXLIB_DIALOGID_MsgBoxToggles          59005
#define QXLIB_DIALOGID_MsgBoxListModify       59006
#define QXLIB_DIALOGID_MsgBoxListModifyOK     59007
#define QXLIB_DIALOGID_MsgBoxPushButtonsModal 59009

/* Items (the same ids in every box that has them). */
#define QXLIB_ITEMID_MsgBoxMessage    59300
#define QXLIB_ITEMID_MsgBoxRadio1     59400
#define QXLIB_ITEMID_MsgBoxIcon       59500
#define QXLIB_ITEMID_MsgBoxToggle1    59600
#define QXLIB_ITEMID_MsgBoxTextField  59700
#define QXLIB_ITEMID_MsgBoxListBox    59800
#define QXLIB_ITEMID_MsgBoxOK         60000
#define QXLIB_ITEMID_MsgBoxCancel     60001
#define QXLIB_ITEMID_MsgBoxSelectAll  60002
#define QXLIB_ITEMID_MsgBoxSelectNone 60003
#define QXLIB_ITEMID_MsgBoxInvert     60004
#define QXLIB_ITEMID_MsgBoxButton1    60005
#define QXLIB_ITEMID_MsgBoxSeparator  0

/* Hooks the resources attach. */
#define QXLIB_HOOKID_MsgBox         59100
#define QXLIB_HOOKID_MsgBoxItems    59200
#define QXLIB_HOOKID_MsgBoxListBox  59201
#define QXLIB_HOOKID_MsgBoxTree     59202

typedef void (*QXLIB_DIALOG_ItemCallback)(DialogItemMessage* message);

/* One custom push button; the label is not copied and must outlive the dialog's init. */
struct QXLIB_DIALOG_PushButton
{
    const MSWChar*            label;
    UInt64                    cmdNumber;
    QXLIB_DIALOG_ItemCallback activate;
    Int32                     cmdSource;
    UInt32                    iconType;
    Int32                     iconId;
    MdlDescP                  owner;
};

#define QXLIB_MSGBOX_LABEL_CHARS 256

/* The one process-wide state of the message boxes; each opening clears the blocks it uses. */
struct QXLIB_DIALOG_MsgBoxState
{
    /* common */
    MSWChar        title[QXLIB_MSGBOX_LABEL_CHARS];
    const MSWChar* message;
    Int32          iconId;
    /* toggles */
    Int32   toggleValue[4];
    MSWChar toggleLabel[4][QXLIB_MSGBOX_LABEL_CHARS];
    /* list */
    ListModel*                listModel;
    WChar**                   selection;
    QXLIB_DIALOG_ItemCallback itemCallback;
    const MSWChar*            listLabel;
    const MSWChar*            columnTitles;
    MSWChar                   separator[4];
    MSWChar                   quote[4];
    Int32                     numColumns;
    const Int32*              columnWidths;
    Int32                     selectionColumn;
    bool                      multiSelect;
    bool                      allNone;
    QXLIB_DIALOG_PushButton   listButton[4];
    /* text field */
    MSWChar textValue[512];
    MSWChar textLabel[QXLIB_MSGBOX_LABEL_CHARS];
    MSWChar textMinimum[32], textMaximum[32], textFormatDisplay[32], textFormatInternal[32];
    /* custom buttons */
    QXLIB_DIALOG_PushButton button[4];
    /* radios */
    Int32   radioValue;
    MSWChar radioLabel[4][QXLIB_MSGBOX_LABEL_CHARS];
    /* housekeeping */
    bool  hooksPublished;
    void* iconResource;
};

/* The dialog resources of the message boxes, for the application's resource table. */
extern const MdlResourceEntry QXLIB_DIALOG_msgBoxResources[];
extern const int              QXLIB_DIALOG_msgBoxResourceCount;
