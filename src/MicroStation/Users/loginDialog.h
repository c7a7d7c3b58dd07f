/* The login state as every command that needs a login tests it, and the login dialog. */
#pragma once
#include "mdlResource.h"

/* The login dialog: its id, items, hooks and the action of its disconnect button. */
#define LOGINDIALOG_ID                 20
#define LOGINDIALOG_ITEM_User          36211   /* text: the login name, when groups are not allowed */
#define LOGINDIALOG_ITEM_Group         38076   /* combo: the group logins, when groups are allowed */
#define LOGINDIALOG_ITEM_Password      36212
#define LOGINDIALOG_ITEM_Standard      38040
#define LOGINDIALOG_ITEM_Discipline    38039   /* column 1: the storage type text */
#define LOGINDIALOG_ITEM_StorePassword 35211
#define LOGINDIALOG_ITEM_Configure     34072
#define LOGINDIALOG_ITEM_LoggedInIcon  39943
#define LOGINDIALOG_ITEM_OK            (-3)
#define LOGINDIALOG_ITEM_Disconnect    (-8)
#define LOGINDIALOG_HOOK_Items         0xa036
#define LOGINDIALOG_HOOK_Text          0xa02e
#define LOGINDIALOG_ACTION_Disconnect  7

/* The dialog's resource, registered with the add-in's. */
extern const MdlResourceEntry loginDialog_resources[];
extern const int              loginDialog_resourceCount;

/* True while a native discipline is logged in or a database is connected. */
bool loginDialog_loggedIn();

struct MSDialog;
/* Rebuilds the login dialog's standards combo with the list of standards (extra text as
   for the standard list). Not available in this version: logs so and gives QX_ERROR. */
int loginDialog_buildStandardsCombo(MSDialog* db, const wchar_t* extra);
