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
