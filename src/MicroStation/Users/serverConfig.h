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

/* Configures the client through the client configuration dialog (47), or without it when
   silent until something needs an answer: writes the client configuration file, has the
   host process it, reads the server's administration configuration and brings the client's
   program files up to date; then the restart prompts. 0, SERVERCONFIG_UNLOAD_SCHEDULED when
   the host must be restarted, QX_ERROR when the user cancelled or the file cannot be made,
   or the host's status of processing the new file. */
int serverConfig_configure(bool silent);

/* Enables the client configuration dialog's version items by its settings (no local
   client: no automatic update, the server's version) and synchronises it; null: nothing. */
void serverConfig_updateDialog(MSDialog* dialog);

/* Tells that the new program files load at the host's next start; always false, so the
   caller's flag stays set. */
bool serverConfig_restartQXPRequiredMsgBox();
/* Asks to restart the host for changes made by hand; true when answered Yes. */
bool serverConfig_restartMSRequiredMsgBox();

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
