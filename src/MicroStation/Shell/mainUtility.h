/* Small services of the shell used across the add-in: the user-abort prompt, the
   critical-error stop, the fence-hook flag, the command-number table and the
   per-user settings resource file. */
#pragma once
#include "qxTypes.h"

/* True when the user asked to abort a long operation. Without a request from the host:
   false. With one and ask false: true. With ask true the message is shown in a Yes/No box:
   Yes gives true; any other answer re-arms the host's abort detection and gives false. */
bool mainUtility_handleUserAbort(const TChar* message, bool ask);

/* For an allocation that failed: reports the text (when given) and ends the host process
   with exit status 1 through the host. Returns only when the host's exit does (a test's
   exit handler). */
void mainUtility_criticalError(const TChar* text);

/* The flag that lets the fence-changed callback queue the fence toggle. */
void mainUtility_setFenceHookEnabled(bool enabled);
bool mainUtility_checkFenceHookEnabled();

/* Registers the command-number table with the host; on failure logs
   "2) WARNING: Command table could not be published." and returns the host's status. */
int mainUtility_publishCommands();

/* The full path of the per-user settings resource file "Quillmarsh.rsc" (path holds 256
   characters; its folder is made when missing). 0 when the file exists, 1 when not,
   QX_ERROR when QUILLMARSH_CLIENT_DIR is undefined or the folder cannot be expanded or made. */
int main_locateSettingsRscFile(WChar* path);
