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
    TChar**                   selection;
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
    bool    textTooLong;   /* OK pressed on a text longer than textValue holds: not taken */
    /* custom buttons */
    QXLIB_DIALOG_PushButton button[4];
    /* radios */
    Int32   radioValue;
    MSWChar radioLabel[4][QXLIB_MSGBOX_LABEL_CHARS];
    /* housekeeping */
    bool  hooksPublished;
    void* iconResource;
    /* the radio left on when the radio box closed, also by Cancel (radioValue: only by OK) */
    Int32 radioValueAtClose;
};

/* The dialog resources of the message boxes, for the application's resource table. */
extern const MdlResourceEntry QXLIB_DIALOG_msgBoxResources[];
extern const int              QXLIB_DIALOG_msgBoxResourceCount;

/* The one state of every message box (zero at load). */
extern QXLIB_DIALOG_MsgBoxState QXLIB_DIALOG_msgBoxState;

/* ---- the host's message box ---- */
/* The host's answer (3 OK, 4 Cancel, 6 Yes, 7 No). */
int qxDialog_openMessageBox(int dialogId, const MSWChar* text, int iconType);
/* The same with a printf-style text; 0 for a null format or a text that cannot be made. */
int qxDialog_openMessageBoxV(int dialogId, int iconType, const WChar* format, ...);

/* ---- the product's boxes; in/out pointers may be null ---- */
int qxDialogMsgBox_radioOKCancel(Int32* radioValue, Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                 const MSWChar* radio1, const MSWChar* radio2, const MSWChar* radio3,
                                 const MSWChar* radio4, const MSWChar* toggleLabel, Int32 iconId);
int qxDialogMsgBox_promptOKCancel(Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                  const MSWChar* toggleLabel, const MSWChar* unused1, const MSWChar* unused2, Int32 iconId);
/* value: a buffer of at least 512 characters. The value is never cut: OK on a typed text
   longer than 511 characters warns and answers Cancel (4), the value as it was. */
int qxDialogMsgBox_textOKCancel(MSWChar* value, Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                const MSWChar* fieldLabel, const MSWChar* minimum, const MSWChar* maximum,
                                const MSWChar* displayFormat, const MSWChar* internalFormat,
                                const MSWChar* toggleLabel, Int32 iconId);
int qxDialogMsgBox_toggleOKCancel(Int32* toggle1, Int32* toggle2, Int32* toggle3, Int32* toggle4, const MSWChar* title,
                                  const MSWChar* message, const MSWChar* label1, const MSWChar* label2,
                                  const MSWChar* label3, const MSWChar* label4, Int32 iconId);
int qxDialogMsgBox_yesNoRetryToggleCancel(Int32* toggleValue, const MSWChar* title, const MSWChar* message,
                                          const MSWChar* button1, const MSWChar* button2, const MSWChar* button3,
                                          const MSWChar* toggleLabel, Int32 iconId);
/* 4 without opening when there is no model or it has no rows. */
int qxDialogMsgBox_listBoxSelectOKCancel(TChar** selection, const MSWChar* separator, const MSWChar* quote,
                                         ListModel** model, Int32* toggleValue, const MSWChar* message,
                                         const MSWChar* title, const MSWChar* listLabel, const MSWChar* columnTitles,
                                         const MSWChar* toggleLabel, bool multiSelect, bool allNone,
                                         const Int32* columnWidths, Int32 selectionColumn, Int32 iconId);
/* 3 without opening when there is no model or it has no rows. */
int qxDialogMsgBox_listBoxModifyOKCancel(TChar** selection, const MSWChar* separator, const MSWChar* quote,
                                         ListModel** model, Int32* toggleValue, const MSWChar* message,
                                         const MSWChar* title, const QXLIB_DIALOG_PushButton* button1,
                                         const QXLIB_DIALOG_PushButton* button2, const QXLIB_DIALOG_PushButton* button3,
                                         const QXLIB_DIALOG_PushButton* button4, QXLIB_DIALOG_ItemCallback itemCallback,
                                         const MSWChar* listLabel, const MSWChar* columnTitles,
                                         const MSWChar* toggleLabel, bool multiSelect, bool allNone,
                                         const Int32* columnWidths, Int32 selectionColumn, Int32 iconId);
/* Modeless; takes over the model (destroyed when the box closes). Null when there is no
   model or it has no rows. */
MSDialog* qxDialogMsgBox_listBoxModify(TChar** selection, const MSWChar* separator, const MSWChar* quote,
                                       ListModel* model, const MSWChar* message, const MSWChar* title,
                                       const QXLIB_DIALOG_PushButton* button1, const QXLIB_DIALOG_PushButton* button2,
                                       const QXLIB_DIALOG_PushButton* button3, const QXLIB_DIALOG_PushButton* button4,
                                       QXLIB_DIALOG_ItemCallback itemCallback, const MSWChar* listLabel,
                                       const MSWChar* columnTitles, bool multiSelect, bool allNone,
                                       const Int32* columnWidths, Int32 selectionColumn, Int32 iconId);
MSDialog* qxDialogMsgBox_nonModal(const MSWChar* title, const MSWChar* message, const QXLIB_DIALOG_PushButton* button1,
                                  const QXLIB_DIALOG_PushButton* button2, const QXLIB_DIALOG_PushButton* button3,
                                  const QXLIB_DIALOG_PushButton* button4, Int32 iconId);
/* The host's status of the modal run (0 when shown). */
int qxDialogMsgBox_pushButtonModal(const MSWChar* title, const MSWChar* message, const QXLIB_DIALOG_PushButton* button1,
                                   const QXLIB_DIALOG_PushButton* button2, const QXLIB_DIALOG_PushButton* button3,
                                   const QXLIB_DIALOG_PushButton* button4, Int32 iconId);
void qxDialogMsgBox_initPushButton(QXLIB_DIALOG_PushButton* button, const MSWChar* label, UInt64 cmdNumber,
                                   QXLIB_DIALOG_ItemCallback activate, Int32 cmdSource, UInt32 iconType, Int32 iconId,
                                   MdlDescP owner);
MSDialog* qxDialogMsgBox_findNonModal();
bool      qxDialogMsgBox_closeAllNonModals();
/* Open modal boxes close with Cancel. */
bool      qxDialogMsgBox_closeAllModals();
bool      qxDialogMsgBox_closeAll();
