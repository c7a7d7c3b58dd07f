/* The version lists and buttons of the client configuration dialog (dialog 47). */
#pragma once
#include "mdlDialog.h"

#define CONFIGVERSION_HOOKID_VersionCombo 0xa076

#define CONFIGVERSION_ITEM_ServerVersion 38057   /* combo: the server's version folders */
#define CONFIGVERSION_ITEM_ClientVersion 38058   /* combo: the client's version folders */
#define CONFIGVERSION_ITEM_OK            34453
#define CONFIGVERSION_ITEM_AutoStart     35588
#define CONFIGVERSION_ITEM_FirstToggle   35586   /* 35586 to 35589: the client's switches */
#define CONFIGVERSION_ITEM_LastToggle    35589

/* The hook of the dialog's version combos, switches and closing buttons: a combo is filled
   on creation with the sub-folders of the folder above QUILLMARSH_SERVER_BIN_PATH (server)
   or QUILLMARSH_CLIENT_BIN_PATH (client), an empty server list being reported (box -119);
   OK (34453) and Cancel (-4) end the dialog with their action; a changed switch or client
   version marks the configuration changed and updates the dialog; the auto-start switch is
   enabled only while _USTN_FIRSTDGNFILE is unlocked at the application level or below;
   focus shows the administration help. Other messages are not handled. */
void configVersion_versionComboHook(DialogItemMessage* message);

/* Whether the dialog's values were changed since the mark was last cleared. */
bool configVersion_isChanged();
void configVersion_setChanged(bool changed);
