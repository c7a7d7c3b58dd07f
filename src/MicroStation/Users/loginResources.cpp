/* The login dialog's resource. Its item hooks keep the items in step with the users file. */
#include "loginDialog.h"
#include "mdlDialog.h"

#define LG "gSettings.login."
#define LOGIN_COUNT(items) int(sizeof(items) / sizeof(items[0]))

static const DialogItemRsc loginItems[] = {
    {RTYPE_Text, LOGINDIALOG_ITEM_User, {70, 6, 150, 12}, L"Login Name:", LG "User", LOGINDIALOG_HOOK_Text, 0, 0,
     nullptr, 0},
    {RTYPE_ComboBox, LOGINDIALOG_ITEM_Group, {70, 6, 150, 12}, L"Login Name:", LG "User", LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_Text, LOGINDIALOG_ITEM_Password, {70, 22, 150, 12}, L"Password:", LG "Password", LOGINDIALOG_HOOK_Text, 0,
     0, nullptr, 0},
    {RTYPE_ComboBox, LOGINDIALOG_ITEM_Standard, {70, 38, 150, 12}, L"Standard:", LG "cStandardA",
     LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_ComboBox, LOGINDIALOG_ITEM_Discipline, {70, 54, 150, 12}, L"Discipline:", LG "Discipline",
     LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_ToggleButton, LOGINDIALOG_ITEM_StorePassword, {70, 70, 150, 12}, L"Store Password", LG "StorePassword",
     LOGINDIALOG_HOOK_Items, 0, 0, nullptr, 0},
    {RTYPE_PushButton, LOGINDIALOG_ITEM_Configure, {6, 90, 60, 14}, L"Configure", nullptr, LOGINDIALOG_HOOK_Items, 0,
     0, nullptr, 0},
    {RTYPE_IconCmd, LOGINDIALOG_ITEM_LoggedInIcon, {226, 6, 12, 12}, nullptr, nullptr, LOGINDIALOG_HOOK_Items, 0, 0,
     nullptr, 0},
    {RTYPE_PushButton, LOGINDIALOG_ITEM_OK, {90, 90, 60, 14}, L"OK", nullptr, LOGINDIALOG_HOOK_Items, 0,
     ACTIONBUTTON_OK, nullptr, 0},
    {RTYPE_PushButton, LOGINDIALOG_ITEM_Disconnect, {170, 90, 70, 14}, L"Disconnect", nullptr, LOGINDIALOG_HOOK_Items,
     0, LOGINDIALOG_ACTION_Disconnect, nullptr, 0},
};

static const DialogBoxRsc loginBox = {LOGINDIALOG_ID, L"Quillmarsh Login", 0, 0, {0, 0, 246, 110}, loginItems,
                                      LOGIN_COUNT(loginItems)};

const MdlResourceEntry loginDialog_resources[] = {
    {RTYPE_DialogBox, LOGINDIALOG_ID, &loginBox, sizeof(DialogBoxRsc)},
};
const int loginDialog_resourceCount = LOGIN_COUNT(loginDialog_resources);
