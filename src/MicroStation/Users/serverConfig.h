/* The client installation check at start-up, the client configuration and reading the
   administration configuration of the server installation. */
#pragma once
#include "mdlDialog.h"
#include "qxTypes.h"

/* The check's or the configuration's status when the host must be restarted: the start-up
   unloads the add-in. */
#define SERVERCONFIG_UNLOAD_SCHEDULED 1

/* When the client folder, the server folder and the client program folder are all defined
   (and the two folders expand), logs the versions and folders with the running start-up
   step number and gives 0. Otherwise asks whether to configure the client (not when only the
   server folder is defined and _QUILLMARSH_SERVER_SHOWMSG_NOCLIENT is off or undefined);
   declining gives QX_ERROR, as it does in a non-graphical run, which never waits for the
   answer. Then the client is configured: its status comes back (SERVERCONFIG_UNLOAD_SCHEDULED
   included). Records the update switches and the folders in the installation settings. */
int serverConfig_checkForClientInstall(void* ignored, Int32* step);

/* Writes and processes the client configuration file, through the client configuration
   dialog unless silent. Not available in this version: logs so and gives QX_ERROR. */
int serverConfig_configure(bool silent);

/* Enables the client configuration dialog's version items by its settings and
   synchronises it; null: nothing. Not available in this version: logs so. */
void serverConfig_updateDialog(MSDialog* dialog);

/* Moves every user from the current server version (overwritten with the new one) to the
   new one: the server's version file, the client configuration file and the external
   configuration file are rewritten, a locked definition at a higher level is offered for
   rewriting or editing, and the client's program files are updated. With prompts on and
   quiet off it ends with a restart prompt. 0, or QX_ERROR for a null argument or a
   rewrite given up. */
int serverConfig_upgradeServerVersion(char* current, const char* newVersion, bool prompts, bool quiet);
/* Whether the server's INI file beside the administration file sets
   [Installer] AutoPatchServer=1: the upgrade then runs without asking. */
bool serverConfig_isAutoPatchServer();

/* Processes the administration file (copied from the template when it is missing) at the
   application level and the version file at the user level, logging each step with the
   running start-up step number (null: no numbered lines), then re-reads the product's
   variables. 0, QX_ERROR for a null file or when neither file is found or the copy fails, or
   the host's status of processing the administration file (the variables are not re-read
   then). */
int serverConfig_readAdminConfig(const wchar_t* configFile, const wchar_t* versionFile, const wchar_t* templateFile,
                                 Int32* step);

/* Looks for a newer server version and starts or queues its upgrade: 1 when it did, else 0.
   Asks the administrator unless the server's INI file asks for the upgrade itself. */
int serverConfig_checkForNewerServerVersions();

/* ---- the client configuration's helpers and prompts (cupd block) ---- */
/* "$(_USTN_APPL)Quillmarsh.cfg" expanded, at most 255 characters; always 0. */
int  serverSetup_getApplConfigFile(wchar_t* out);
/* The largest number the names of folder's sub-folders start with, as "%d"; QX_ERROR when
   none is above 0. */
int  serverSetup_getHighestVersionName(wchar_t* out, const wchar_t* folder);
/* The notice that the product loads its new version at the next start; false. */
bool serverConfig_restartQXPRequiredMsgBox();
/* The question whether to restart the host; true when answered Yes. */
bool serverConfig_restartMSRequiredMsgBox();
